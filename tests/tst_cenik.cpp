// The price book's store, learning and filling: against an SQLite file, or,
// with KALKULA_PG_DIR set (the throwaway server CTest starts), against
// PostgreSQL with the same cases.

#include "TKnihaTestu.h"
#include "TRecordingDialogService.h"
#include "TTestFiles.h"
#include "document/TKalkulaDokument.h"
#include "document/XmlNodeAccess.h"
#include "pricebook/ECenik.h"
#include "pricebook/TCenik.h"
#include "pricebook/TCenikDokumentu.h"

#include <QCryptographicHash>
#include <QFile>
#include <QDir>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

namespace {

// Prices of every shape a bill has: whole, cents, more places, a trade name;
// an unpriced item the book does not learn.
const char* const Ocenena = R"(<?xml version="1.0" encoding="UTF-8"?>
<Kalkula><STAVBA Cislo="2026-001" Nazev="Škola"><OBJEKT Cislo="SO 01"><SOUPIS Cislo="01"><DIL Cislo="1">
<POLOZKA PoradoveCislo="1" UID="A" Cislo="131201101" MJ="m3" Nazev="Hloubení jam" Mnozstvi="2" JCena="412.5" Cena="825"/>
<POLOZKA PoradoveCislo="2" UID="B" Cislo="132201201" MJ="m3" Nazev="Hloubení rýh" Mnozstvi="1.5" JCena="849.15" Cena="1273.725"/>
<POLOZKA PoradoveCislo="3" UID="C" Cislo="311231116" MJ="m3" Nazev="Zdivo" Mnozstvi="1" JCena="1234.5678" Cena="1234.5678" ObchNazev="Porotherm"/>
<POLOZKA PoradoveCislo="4" UID="D" MJ="kus" Nazev="Příčka z tvárnic  Ytong" Mnozstvi="3" JCena="0.05" Cena="0.15"/>
<POLOZKA PoradoveCislo="5" UID="E" Cislo="998011001" MJ="t" Nazev="Přesun hmot" Mnozstvi="1" JCena="0" Cena="0"/>
</DIL></SOUPIS></OBJEKT></STAVBA></Kalkula>
)";

// The next bill: the same numbers unpriced, a name written otherwise (case,
// diacritics, spacing), a number in another unit, an item the book lacks.
const char* const Dalsi = R"(<?xml version="1.0" encoding="UTF-8"?>
<Kalkula><STAVBA Cislo="2026-002" Nazev="Školka"><OBJEKT Cislo="SO 01"><SOUPIS Cislo="01"><DIL Cislo="1">
<POLOZKA PoradoveCislo="1" UID="a" Cislo="131201101" MJ="m3" Nazev="Hloubení jam" Mnozstvi="10"/>
<POLOZKA PoradoveCislo="2" UID="b" Cislo="132201201" MJ="m3" Nazev="Hloubení rýh" Mnozstvi="3" JCena="0" Cena="0"/>
<POLOZKA PoradoveCislo="3" UID="c" Cislo="311231116" MJ="m3" Nazev="Zdivo" Mnozstvi="1.5"/>
<POLOZKA PoradoveCislo="4" UID="d" MJ="kus" Nazev="PRICKA Z TVARNIC YTONG" Mnozstvi="7"/>
<POLOZKA PoradoveCislo="5" UID="e" Cislo="131201101" MJ="m2" Nazev="Jiná jednotka" Mnozstvi="1"/>
<POLOZKA PoradoveCislo="6" UID="f" Cislo="999" MJ="kus" Nazev="Neznámá" Mnozstvi="1"/>
</DIL></SOUPIS></OBJEKT></STAVBA></Kalkula>
)";

QByteArray Md5(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QCryptographicHash::hash(file.readAll(), QCryptographicHash::Md5).toHex();
}

} // namespace

class TstCenik : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init();
    void learnThenFillGivesEveryPriceExactly();
    void learningAgainAddsNothing();
    void findByNumberOrFoldedName();
    void twoLearnersAtOnceLoseNothing();
    void aNewerSchemaIsRefusedAndLeftAlone();
    void aDamagedOrMissingBookIsToldInCzech();

private:
    /// The book of the run: a fresh SQLite file, or the server's database emptied.
    QString Kniha();
    QString Soubor(const char* name, const char* xml);
    std::vector<pugi::xml_node> Polozky(TKalkulaDokument& dokument);
    QString Atribut(TKalkulaDokument& dokument, const char* uid, const char* name);

    TKnihaTestu FKnihy;
    QString FPostgres; // the server's socket folder, empty for SQLite
};

void TstCenik::init()
{
    FPostgres = FKnihy.Server();
}

QString TstCenik::Kniha()
{
    return FKnihy.Nova();
}

QString TstCenik::Soubor(const char* name, const char* xml)
{
    const QString path = FKnihy.Soubor(QString::fromLatin1(name));
    if (!TTestFiles::WriteFile(path, xml))
        qFatal("cannot write %s", name);
    return path;
}

std::vector<pugi::xml_node> TstCenik::Polozky(TKalkulaDokument& dokument)
{
    std::vector<pugi::xml_node> polozky;
    for (const TRekapitulace::TNalez& n : dokument.Rekapitulace().Polozky())
        polozky.push_back(n.Polozka);
    return polozky;
}

QString TstCenik::Atribut(TKalkulaDokument& dokument, const char* uid, const char* name)
{
    return GetAttributeText(
        dokument.Document().Dom().select_node(QStringLiteral("//POLOZKA[@UID='%1']").arg(QLatin1String(uid)).toUtf8().constData()).node(),
        name);
}

void TstCenik::learnThenFillGivesEveryPriceExactly()
{
    TRecordingDialogService dialogs;
    const QString kniha = Kniha();
    TKalkulaDokument ocenena;
    ocenena.OtevriSoubor(Soubor("ocenena.Kalkula", Ocenena));
    {
        TCenik cenik(kniha);
        const std::vector<TCenik::TZaznam> zaznamy = TCenikDokumentu::Zaznamy(ocenena, Polozky(ocenena));
        QCOMPARE(zaznamy.size(), size_t(4)); // E has no price
        QCOMPARE(cenik.Pridej(zaznamy), 4);
    }
    TKalkulaDokument dalsi;
    dalsi.OtevriSoubor(Soubor("dalsi.Kalkula", Dalsi));
    TCenik cenik(kniha);
    const TCenikDokumentu::TDoplneni doplneni = TCenikDokumentu::Navrhni(dalsi, cenik.Posledni(), false);
    QCOMPARE(doplneni.PodleCisla, 3);
    QCOMPARE(doplneni.PodleNazvu, 1);
    QCOMPARE(doplneni.Nenalezeno, 2); // another unit, an unknown number
    QCOMPARE(doplneni.Zmen, 4);
    int zmen = 0;
    dalsi.OnZmena = [&zmen](const TZmena&) { ++zmen; };
    QCOMPARE(dalsi.ZapisJCenyPolozek(doplneni.Ceny), 4);
    QCOMPARE(zmen, 1); // one step of undo
    // The file's texts, exactly, and the prices follow.
    QCOMPARE(Atribut(dalsi, "a", "JCena"), QStringLiteral("412.5"));
    QCOMPARE(Atribut(dalsi, "a", "Cena"), QStringLiteral("4125"));
    QCOMPARE(Atribut(dalsi, "b", "JCena"), QStringLiteral("849.15"));
    QCOMPARE(Atribut(dalsi, "b", "Cena"), QStringLiteral("2547.45"));
    QCOMPARE(Atribut(dalsi, "c", "JCena"), QStringLiteral("1234.5678"));
    QCOMPARE(Atribut(dalsi, "c", "Cena"), QStringLiteral("1851.8517"));
    QCOMPARE(Atribut(dalsi, "d", "JCena"), QStringLiteral("0.05"));
    QCOMPARE(Atribut(dalsi, "e", "JCena"), QString());
    QCOMPARE(Atribut(dalsi, "f", "JCena"), QString());
    QVERIFY(dialogs.Boxes.isEmpty());
}

void TstCenik::learningAgainAddsNothing()
{
    TRecordingDialogService dialogs;
    const QString kniha = Kniha();
    TKalkulaDokument ocenena;
    ocenena.OtevriSoubor(Soubor("ocenena.Kalkula", Ocenena));
    TCenik cenik(kniha);
    QCOMPARE(cenik.Pridej(TCenikDokumentu::Zaznamy(ocenena, Polozky(ocenena))), 4);
    QCOMPARE(cenik.Pridej(TCenikDokumentu::Zaznamy(ocenena, Polozky(ocenena))), 0);
    QCOMPARE(cenik.Pocet(), qint64(4));
    // A price changed since is a new record, and the latest one fills.
    ocenena.ZapisJCenuPolozky(ocenena.Document().Dom().select_node("//POLOZKA[@UID='A']").node(), 420);
    QCOMPARE(cenik.Pridej(TCenikDokumentu::Zaznamy(ocenena, Polozky(ocenena))), 1);
    QCOMPARE(cenik.Posledni().PodleCisla.at({QStringLiteral("131201101"), QStringLiteral("m3")}).JCena, QStringLiteral("420"));
}

void TstCenik::findByNumberOrFoldedName()
{
    TRecordingDialogService dialogs;
    const QString kniha = Kniha();
    TKalkulaDokument ocenena;
    ocenena.OtevriSoubor(Soubor("ocenena.Kalkula", Ocenena));
    TCenik cenik(kniha);
    cenik.Pridej(TCenikDokumentu::Zaznamy(ocenena, Polozky(ocenena)));
    auto cisla = [&](const QString& text) {
        QStringList nalezene;
        for (const TCenik::TZaznam& z : cenik.Hledej(text))
            nalezene << (z.Cislo.isEmpty() ? z.Nazev : z.Cislo);
        nalezene.sort();
        return nalezene;
    };
    QCOMPARE(cisla(QStringLiteral("1312")), QStringList{"131201101"});
    QCOMPARE(cisla(QStringLiteral("HLOUBENI")), (QStringList{"131201101", "132201201"}));
    QCOMPARE(cisla(QStringLiteral("tvárnic ytong")), QStringList{"Příčka z tvárnic  Ytong"});
    // The search's text is a value, never SQL or a pattern.
    QCOMPARE(cisla(QStringLiteral("%")), QStringList{});
    QCOMPARE(cisla(QStringLiteral("' OR 1=1 --")), QStringList{});
}

void TstCenik::twoLearnersAtOnceLoseNothing()
{
    TRecordingDialogService dialogs;
    const QString kniha = Kniha();
    { TCenik zalozeni(kniha); } // the schema once, as the first program would
    // Two programs, each its own connection, each learning a hundred bills.
    auto uc = [&](int kdo) {
        TCenik cenik(kniha);
        for (int i = 0; i < 100; ++i) {
            std::vector<TCenik::TZaznam> zaznamy;
            for (int j = 0; j < 5; ++j) {
                TCenik::TZaznam z;
                z.Cislo = QStringLiteral("%1-%2-%3").arg(kdo).arg(i).arg(j);
                z.MJ = QStringLiteral("m");
                z.JCena = QStringLiteral("1.5");
                z.Datum = QDateTime::currentDateTimeUtc();
                z.Klic = z.Cislo;
                zaznamy.push_back(z);
            }
            cenik.Pridej(zaznamy);
        }
    };
    QString chyba;
    QThread* druhy = QThread::create([&] {
        try {
            uc(2);
        } catch (const ECenik& e) {
            chyba = e.Zprava();
        }
    });
    druhy->start();
    uc(1);
    druhy->wait();
    delete druhy;
    QCOMPARE(chyba, QString());
    QCOMPARE(TCenik(kniha).Pocet(), qint64(1000));
}

void TstCenik::aNewerSchemaIsRefusedAndLeftAlone()
{
    TRecordingDialogService dialogs;
    const QString kniha = Kniha();
    { TCenik cenik(kniha); }
    {
        // A later program's book.
        QSqlDatabase db = QSqlDatabase::addDatabase(FPostgres.isEmpty() ? QStringLiteral("QSQLITE") : QStringLiteral("QPSQL"),
                                                    QStringLiteral("novejsi"));
        if (FPostgres.isEmpty()) {
            db.setDatabaseName(kniha);
        } else {
            db.setHostName(FPostgres);
            db.setPort(5433);
            db.setUserName(QStringLiteral("kalkula"));
            db.setDatabaseName(QStringLiteral("kalkula"));
        }
        QVERIFY(db.open());
        QSqlQuery q(db);
        QVERIFY(q.exec(QStringLiteral("UPDATE cenik_verze SET verze = 7")));
        db.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("novejsi"));
    const QByteArray pred = FPostgres.isEmpty() ? Md5(kniha) : QByteArray();
    try {
        TCenik cenik(kniha);
        QFAIL("a newer book opened");
    } catch (const ECenik& e) {
        QVERIFY2(e.Zprava().contains(QStringLiteral("verzi 7")), qPrintable(e.Zprava()));
    }
    if (FPostgres.isEmpty())
        QCOMPARE(Md5(kniha), pred);
}

void TstCenik::aDamagedOrMissingBookIsToldInCzech()
{
    if (!FPostgres.isEmpty()) {
        // A server that is not there: no socket in an empty folder.
        QTemporaryDir prazdna;
        try {
            TCenik cenik(QStringLiteral("postgresql://kalkula@localhost:5433/kalkula?host=%1").arg(prazdna.path()));
            QFAIL("a book without a server opened");
        } catch (const ECenik& e) {
            QVERIFY2(e.Zprava().startsWith(QStringLiteral("Ke sdílenému ceníku se nelze připojit")), qPrintable(e.Zprava()));
        }
        return;
    }
    const QString poskozena = FKnihy.Soubor(QStringLiteral("poskozena.sqlite"));
    QVERIFY(TTestFiles::WriteFile(poskozena, QByteArray(4096, 'x')));
    const QByteArray pred = Md5(poskozena);
    try {
        TCenik cenik(poskozena);
        QFAIL("a damaged book opened");
    } catch (const ECenik& e) {
        QVERIFY2(e.Zprava().startsWith(QStringLiteral("Ceník")), qPrintable(e.Zprava()));
    }
    QCOMPARE(Md5(poskozena), pred);
    // A folder where the book should be.
    QVERIFY(QDir().mkdir(FKnihy.Soubor(QStringLiteral("slozka.sqlite"))));
    QVERIFY_THROWS_EXCEPTION(ECenik, TCenik(FKnihy.Soubor(QStringLiteral("slozka.sqlite"))));
}

QTEST_GUILESS_MAIN(TstCenik)
#include "tst_cenik.moc"
