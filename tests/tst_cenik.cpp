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

#include "app/TCenikController.h"
#include "app/TFrmNastaveniCeniku.h"
#include "app/TNastaveni.h"

#include <QCryptographicHash>
#include <QDirIterator>
#include <QProcess>
#include <QPushButton>
#include <QScopeGuard>
#include <QSettings>
#include <QFile>
#include <QFileInfo>
#include <QDir>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <algorithm>
#include <arpa/inet.h>
#include <atomic>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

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
    void aWordManyRecordsHaveGivesTheNewest();
    void twoLearnersAtOnceLoseNothing();
    void aNewBookReadWhileItIsMade();
    void aNewerSchemaIsRefusedAndLeftAlone();
    void aDamagedOrMissingBookIsToldInCzech();
    void sslmodeRequireIsHonoured();
    void aFirstSchemaBookIsRaised();
    void historyDeleteAndEveryRecord();
    void aLockedBookWaitsThenTellsAndKeepsItsPrices();
    void aReadOnlyBookGivesPricesButTakesNone();
    void theServerStoppedBetweenTwoCalls();
    void aPasswordIsAskedOnceAndNeverKept();

private:
    /// The book of the run: a fresh SQLite file, or the server's database emptied.
    QString Kniha();
    QString Soubor(const char* name, const char* xml);
    /// A connection of its own ("rucne") to the book, or with
    /// "postgresql://" to the server's first database.
    QSqlDatabase Rucne(const QString& kniha);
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

QSqlDatabase TstCenik::Rucne(const QString& kniha)
{
    QSqlDatabase db = QSqlDatabase::addDatabase(FPostgres.isEmpty() ? QStringLiteral("QSQLITE") : QStringLiteral("QPSQL"),
                                                QStringLiteral("rucne"));
    if (FPostgres.isEmpty()) {
        db.setDatabaseName(kniha);
    } else {
        db.setHostName(FPostgres);
        db.setPort(5433);
        db.setUserName(QStringLiteral("kalkula"));
        db.setDatabaseName(QStringLiteral("kalkula"));
    }
    if (!db.open())
        qFatal("cannot open the book by hand: %s", qPrintable(db.lastError().text()));
    return db;
}

QString TstCenik::Soubor(const char* name, const char* xml)
{
    const QString path = FKnihy.Soubor(QString::fromLatin1(name));
    if (!TTestFiles::WriteFile(path, xml))
        qFatal("cannot write %s", name);
    return path;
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
        const std::vector<TCenik::TZaznam> zaznamy = TCenikDokumentu::Zaznamy(ocenena, ocenena.Rekapitulace().PrvkyPolozek());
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
    QCOMPARE(cenik.Pridej(TCenikDokumentu::Zaznamy(ocenena, ocenena.Rekapitulace().PrvkyPolozek())), 4);
    QCOMPARE(cenik.Pridej(TCenikDokumentu::Zaznamy(ocenena, ocenena.Rekapitulace().PrvkyPolozek())), 0);
    QCOMPARE(cenik.Pocet(), qint64(4));
    // A price changed since is a new record, and the latest one fills.
    ocenena.ZapisJCenuPolozky(ocenena.Document().Dom().select_node("//POLOZKA[@UID='A']").node(), 420);
    QCOMPARE(cenik.Pridej(TCenikDokumentu::Zaznamy(ocenena, ocenena.Rekapitulace().PrvkyPolozek())), 1);
    QCOMPARE(cenik.Posledni().PodleCisla.at({QStringLiteral("131201101"), QStringLiteral("m3")}).JCena, QStringLiteral("420"));
}

void TstCenik::findByNumberOrFoldedName()
{
    TRecordingDialogService dialogs;
    const QString kniha = Kniha();
    TKalkulaDokument ocenena;
    ocenena.OtevriSoubor(Soubor("ocenena.Kalkula", Ocenena));
    TCenik cenik(kniha);
    cenik.Pridej(TCenikDokumentu::Zaznamy(ocenena, ocenena.Rekapitulace().PrvkyPolozek()));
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

void TstCenik::aWordManyRecordsHaveGivesTheNewest()
{
    TRecordingDialogService dialogs;
    TCenik cenik(Kniha());
    // Six thousand prices of one kind of work, learnt on three days; the
    // oldest learnt last, as an imported book brings them.
    const QDateTime den(QDate(2026, 3, 2), QTime(7, 0), Qt::UTC);
    for (const int d : {1, 2, 0}) {
        std::vector<TCenik::TZaznam> zaznamy;
        for (int i = 0; i < 2000; ++i) {
            TCenik::TZaznam z;
            z.Cislo = QStringLiteral("8%1").arg(d * 2000 + i, 5, 10, QLatin1Char('0'));
            z.MJ = QStringLiteral("m3");
            z.Nazev = QStringLiteral("Beton základů C 25/30 č. %1").arg(i);
            z.JCena = QStringLiteral("3100");
            z.Datum = den.addDays(d);
            z.Klic = z.Cislo;
            zaznamy.push_back(z);
        }
        QCOMPARE(cenik.Pridej(zaznamy), 2000);
    }
    for (const QString& hledane : {QStringLiteral("BETON základů"), QStringLiteral("8")}) {
        const std::vector<TCenik::TZaznam> nalezene = cenik.Hledej(hledane, 150);
        QCOMPARE(nalezene.size(), size_t(150));
        for (const TCenik::TZaznam& z : nalezene)
            QCOMPARE(z.Datum, den.addDays(2)); // the newest day's, however learnt
        QVERIFY(std::is_sorted(nalezene.begin(), nalezene.end(),
                               [](const TCenik::TZaznam& a, const TCenik::TZaznam& b) { return a.Id > b.Id; }));
    }
    // A rarer one among them, by the indexes.
    QCOMPARE(cenik.Hledej(QStringLiteral("č. 1999")).size(), size_t(3));
}

void TstCenik::aNewBookReadWhileItIsMade()
{
    if (!FPostgres.isEmpty())
        QSKIP("SQLite's file made by its first program");
    TRecordingDialogService dialogs;
    // The window reads the book for its column while a learn makes it.
    for (int i = 0; i < 30; ++i) {
        const QString kniha = Kniha();
        TCenik::TZaznam z;
        z.Cislo = QStringLiteral("101");
        z.MJ = QStringLiteral("m3");
        z.JCena = QStringLiteral("1.5");
        z.Datum = QDateTime::currentDateTimeUtc();
        z.Klic = QStringLiteral("k");
        QString chyba;
        QThread* ctenar = QThread::create([&] {
            while (!QFileInfo::exists(kniha))
                QThread::yieldCurrentThread();
            try {
                TCenik(kniha).Posledni();
            } catch (const ECenik& e) {
                chyba = e.Zprava();
            }
        });
        ctenar->start();
        try {
            QCOMPARE(TCenik(kniha).Pridej({z}), 1);
        } catch (const ECenik& e) {
            QFAIL(qPrintable(e.Zprava()));
        }
        ctenar->wait();
        delete ctenar;
        QCOMPARE(chyba, QString());
    }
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
        QSqlDatabase db = Rucne(kniha);
        QSqlQuery q(db);
        QVERIFY(q.exec(QStringLiteral("UPDATE cenik_verze SET verze = 7")));
        db.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("rucne"));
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
            QCOMPARE(e.Zprava(), QStringLiteral("Ke sdílenému ceníku se nelze připojit: server ceníku neodpovídá (není "
                                                "spuštěn, nebo je adresa chybná)"));
        }
        // An sslmode that would carry more into the connection's text.
        try {
            TCenik cenik(QStringLiteral("postgresql://kalkula@localhost:5433/kalkula?sslmode=disable%20host=jinam&host=%1")
                             .arg(FPostgres));
            QFAIL("an sslmode with more in it was taken");
        } catch (const ECenik& e) {
            QVERIFY2(e.Zprava().contains(QStringLiteral("neznámé sslmode")), qPrintable(e.Zprava()));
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

void TstCenik::sslmodeRequireIsHonoured()
{
    // A server on TCP that, asked for TLS, answers that it has none (the
    // protocol's "N"): "require" must not go on without it. A socket is
    // never encrypted, so this needs no test server and runs with both.
    const int server = ::socket(AF_INET, SOCK_STREAM, 0);
    QVERIFY(server >= 0);
    sockaddr_in adresa{};
    adresa.sin_family = AF_INET;
    adresa.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t delka = sizeof adresa;
    QVERIFY(::bind(server, reinterpret_cast<sockaddr*>(&adresa), delka) == 0);
    QVERIFY(::listen(server, 4) == 0);
    QVERIFY(::getsockname(server, reinterpret_cast<sockaddr*>(&adresa), &delka) == 0);
    std::atomic<int> zadosti{0};
    QThread* vlakno = QThread::create([&] {
        // libpq tries once per address; answer every ask until the socket closes.
        for (;;) {
            const int klient = ::accept(server, nullptr, nullptr);
            if (klient < 0)
                return;
            char zadost[8];
            if (::recv(klient, zadost, sizeof zadost, MSG_WAITALL) == 8 && zadost[4] == 0x04 && zadost[5] == char(0xd2)) {
                ++zadosti;
                ::send(klient, "N", 1, 0);
            }
            ::close(klient);
        }
    });
    vlakno->start();
    const QString uri = QStringLiteral("postgresql://kalkula@127.0.0.1:%1/kalkula?sslmode=require").arg(ntohs(adresa.sin_port));
    try {
        TCenik cenik(uri);
        QFAIL("require went on without TLS");
    } catch (const ECenik& e) {
        QVERIFY2(e.Zprava().startsWith(QStringLiteral("Ke sdílenému ceníku se nelze připojit: šifrované spojení")),
                 qPrintable(e.Zprava()));
    }
    ::shutdown(server, SHUT_RDWR);
    ::close(server);
    vlakno->wait();
    delete vlakno;
    QVERIFY(zadosti > 0);
}

void TstCenik::aFirstSchemaBookIsRaised()
{
    TRecordingDialogService dialogs;
    const QString kniha = Kniha();
    {
        // A book as the first version of the program left it.
        QSqlDatabase db = Rucne(kniha);
        QSqlQuery q(db);
        const QString id = FPostgres.isEmpty() ? QStringLiteral("id INTEGER PRIMARY KEY AUTOINCREMENT")
                                               : QStringLiteral("id BIGSERIAL PRIMARY KEY");
        for (const QString& prikaz :
             {QStringLiteral("CREATE TABLE cenik_verze (verze INTEGER NOT NULL)"),
              QStringLiteral("CREATE TABLE ceny (%1, cislo TEXT NOT NULL, mj TEXT NOT NULL, nazev TEXT NOT NULL, "
                             "nazev_slozeny TEXT NOT NULL, jcena TEXT NOT NULL, obch_nazev TEXT NOT NULL, "
                             "datum TEXT NOT NULL, stavba_cislo TEXT NOT NULL, stavba_nazev TEXT NOT NULL, "
                             "soubor TEXT NOT NULL, uzivatel TEXT NOT NULL, klic TEXT NOT NULL UNIQUE)")
                  .arg(id),
              QStringLiteral("CREATE INDEX ceny_cislo ON ceny (cislo, mj)"),
              QStringLiteral("CREATE INDEX ceny_nazev ON ceny (nazev_slozeny, mj)"),
              QStringLiteral("INSERT INTO cenik_verze (verze) VALUES (1)"),
              QStringLiteral("INSERT INTO ceny (cislo, mj, nazev, nazev_slozeny, jcena, obch_nazev, datum, stavba_cislo, "
                             "stavba_nazev, soubor, uzivatel, klic) VALUES ('131201101', 'm3', 'Hloubení jam', "
                             "'hloubeni jam', '400.125', 'Bagr', '2025-03-01T08:00:00.000Z', '2025-007', 'Sklad', "
                             "'/stavby/sklad.Kalkula', 'novak', 'k1'), ('', 'kus', 'Dvířka  Revizní', "
                             "'dvirka revizni', '99.9', '', '2025-04-01T08:00:00.000Z', '2025-008', 'Dílna', "
                             "'/stavby/dilna.Kalkula', 'novak', 'k2')")})
            QVERIFY2(q.exec(prikaz), qPrintable(q.lastError().text()));
        db.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("rucne"));
    TCenik cenik(kniha);
    QCOMPARE(cenik.Pocet(), qint64(2));
    const TCenik::TPosledni posledni = cenik.Posledni();
    const TCenik::TZaznam& jam = posledni.PodleCisla.at({QStringLiteral("131201101"), QStringLiteral("m3")});
    QCOMPARE(jam.JCena, QStringLiteral("400.125"));
    QCOMPARE(jam.ObchNazev, QStringLiteral("Bagr"));
    QCOMPARE(jam.StavbaNazev, QStringLiteral("Sklad"));
    QCOMPARE(jam.Soubor, QStringLiteral("/stavby/sklad.Kalkula"));
    QCOMPARE(jam.Datum, QDateTime(QDate(2025, 3, 1), QTime(8, 0), Qt::UTC));
    QCOMPARE(posledni.PodleNazvu.at({"dvirka revizni", QStringLiteral("kus")}).JCena, QStringLiteral("99.9"));
    // Found by the new index of names, and its key still makes it one.
    QCOMPARE(cenik.Hledej(QStringLiteral("REVIZNÍ")).size(), size_t(1));
    TCenik::TZaznam znovu = jam;
    znovu.Datum = QDateTime::currentDateTimeUtc();
    QCOMPARE(cenik.Pridej({znovu}), 0);
    QCOMPARE(cenik.Pocet(), qint64(2));
}

void TstCenik::historyDeleteAndEveryRecord()
{
    TRecordingDialogService dialogs;
    const QString kniha = Kniha();
    TKalkulaDokument ocenena;
    ocenena.OtevriSoubor(Soubor("ocenena.Kalkula", Ocenena));
    TCenik cenik(kniha);
    QCOMPARE(cenik.Pridej(TCenikDokumentu::Zaznamy(ocenena, ocenena.Rekapitulace().PrvkyPolozek())), 4);
    QTest::qWait(5); // a later learn has a later date
    ocenena.ZapisJCenuPolozky(ocenena.Document().Dom().select_node("//POLOZKA[@UID='A']").node(), 420);
    ocenena.ZapisJCenuPolozky(ocenena.Document().Dom().select_node("//POLOZKA[@UID='D']").node(), 0.07);
    QCOMPARE(cenik.Pridej(TCenikDokumentu::Zaznamy(ocenena, ocenena.Rekapitulace().PrvkyPolozek())), 2);

    auto ceny = [](const std::vector<TCenik::TZaznam>& zaznamy) {
        QStringList c;
        for (const TCenik::TZaznam& z : zaznamy)
            c << z.JCena;
        return c;
    };
    const std::vector<TCenik::TZaznam> jam = cenik.Hledej(QStringLiteral("131201101"));
    QCOMPARE(ceny(jam), (QStringList{"420", "412.5"})); // newest first
    QCOMPARE(ceny(cenik.Historie(jam.back())), (QStringList{"420", "412.5"}));
    // Without a number, the history is the folded name's in the unit.
    TCenik::TZaznam pricka;
    pricka.Nazev = QStringLiteral("PŘÍČKA z tvárnic ytong");
    pricka.MJ = QStringLiteral("kus");
    QCOMPARE(ceny(cenik.Historie(pricka)), (QStringList{"0.07", "0.05"}));

    QCOMPARE(cenik.Smaz({jam.front().Id, 987654321}), 1);
    QCOMPARE(ceny(cenik.Historie(jam.back())), QStringList{"412.5"});
    QCOMPARE(cenik.Posledni().PodleCisla.at({QStringLiteral("131201101"), QStringLiteral("m3")}).JCena,
             QStringLiteral("412.5"));
    // A name whose every record went is found no more.
    std::vector<qint64> pricky;
    for (const TCenik::TZaznam& z : cenik.Historie(pricka))
        pricky.push_back(z.Id);
    QCOMPARE(cenik.Smaz(pricky), 2);
    QVERIFY(cenik.Hledej(QStringLiteral("ytong")).empty());

    QStringList vse;
    cenik.Projdi([&vse](const TCenik::TZaznam& z) { vse << z.Cislo + u' ' + z.JCena; });
    QCOMPARE(vse, (QStringList{"131201101 412.5", "132201201 849.15", "311231116 1234.5678"}));
    QCOMPARE(cenik.Pocet(), qint64(3));
}

void TstCenik::aLockedBookWaitsThenTellsAndKeepsItsPrices()
{
    if (!FPostgres.isEmpty())
        QSKIP("SQLite's lock of a file");
    TRecordingDialogService dialogs;
    const QString kniha = Kniha();
    TKalkulaDokument ocenena;
    ocenena.OtevriSoubor(Soubor("ocenena.Kalkula", Ocenena));
    const std::vector<TCenik::TZaznam> zaznamy = TCenikDokumentu::Zaznamy(ocenena, ocenena.Rekapitulace().PrvkyPolozek());
    { TCenik(kniha).Pridej({zaznamy[0]}); }
    // Another program holds the book in the middle of its write.
    QSqlDatabase jiny = Rucne(kniha);
    QSqlQuery zamek(jiny);
    QVERIFY(zamek.exec(QStringLiteral("BEGIN EXCLUSIVE")));
    QVERIFY(zamek.exec(QStringLiteral("DELETE FROM nazvy")));
    TCenik::TVolby volby;
    volby.CekaniMs = 200;
    {
        TCenik cenik(kniha, volby);
        try {
            cenik.Pridej(zaznamy);
            QFAIL("a locked book took a learn");
        } catch (const ECenik& e) {
            QCOMPARE(e.Zprava(), QStringLiteral("Do ceníku nelze zapisovat: ceník právě používá jiný program; zkuste to "
                                                "za chvíli znovu"));
        }
    }
    QVERIFY(zamek.exec(QStringLiteral("ROLLBACK")));
    jiny.close();
    jiny = QSqlDatabase();
    QSqlDatabase::removeDatabase(QStringLiteral("rucne"));
    // The lock gone, the same learn goes in whole, the first price once.
    TCenik cenik(kniha, volby);
    QCOMPARE(cenik.Pridej(zaznamy), 3);
    QCOMPARE(cenik.Pocet(), qint64(4));
}

void TstCenik::aReadOnlyBookGivesPricesButTakesNone()
{
    if (!FPostgres.isEmpty())
        QSKIP("an SQLite file");
    TRecordingDialogService dialogs;
    TKalkulaDokument ocenena;
    ocenena.OtevriSoubor(Soubor("ocenena.Kalkula", Ocenena));
    const std::vector<TCenik::TZaznam> zaznamy = TCenikDokumentu::Zaznamy(ocenena, ocenena.Rekapitulace().PrvkyPolozek());
    // A folder the user may only read: a read-only file system where the
    // system lets us mount one (root ignores the files' modes), else modes.
    const QString slozka = FKnihy.Soubor(QStringLiteral("jen-cteni"));
    QVERIFY(QDir().mkpath(slozka));
    const QString kniha = slozka + QStringLiteral("/cenik.sqlite");
    const bool root = ::geteuid() == 0;
    if (root && QProcess::execute(QStringLiteral("mount"), {"-t", "tmpfs", "-o", "size=4m", "tmpfs", slozka}) != 0)
        QSKIP("cannot mount a file system here");
    auto odpoj = qScopeGuard([&] {
        if (root)
            QProcess::execute(QStringLiteral("umount"), {slozka});
        else
            QFile::setPermissions(slozka, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    });
    { TCenik(kniha).Pridej(zaznamy); }
    if (root) {
        QCOMPARE(QProcess::execute(QStringLiteral("mount"), {"-o", "remount,ro", slozka}), 0);
    } else {
        QVERIFY(QFile::setPermissions(kniha, QFile::ReadOwner));
        QVERIFY(QFile::setPermissions(slozka, QFile::ReadOwner | QFile::ExeOwner));
    }
    const QByteArray pred = Md5(kniha);
    TCenik cenik(kniha);
    QVERIFY(cenik.JenCteni());
    QCOMPARE(cenik.Posledni().PodleCisla.size(), size_t(3));
    QCOMPARE(cenik.Hledej(QStringLiteral("ytong")).size(), size_t(1));
    try {
        cenik.Pridej(zaznamy);
        QFAIL("a read-only book took a learn");
    } catch (const ECenik& e) {
        QCOMPARE(e.Zprava(), QStringLiteral("Do ceníku nelze zapisovat: soubor ceníku je jen pro čtení"));
    }
    QVERIFY_THROWS_EXCEPTION(ECenik, cenik.Smaz({zaznamy.empty() ? 0 : 1}));
    QCOMPARE(Md5(kniha), pred);
}

void TstCenik::theServerStoppedBetweenTwoCalls()
{
    if (FPostgres.isEmpty())
        QSKIP("a server");
    TRecordingDialogService dialogs;
    const QString kniha = Kniha();
    TKalkulaDokument ocenena;
    ocenena.OtevriSoubor(Soubor("ocenena.Kalkula", Ocenena));
    const std::vector<TCenik::TZaznam> zaznamy = TCenikDokumentu::Zaznamy(ocenena, ocenena.Rekapitulace().PrvkyPolozek());
    const QString server = QStringLiteral(KALKULA_SOURCE_DIR "/tests/postgres/server.sh");
    TCenik cenik(kniha);
    QCOMPARE(cenik.Pridej({zaznamy[0]}), 1);
    QCOMPARE(QProcess::execute(server, {QStringLiteral("pause"), FPostgres}), 0);
    auto znovu = qScopeGuard([&] { QProcess::execute(server, {QStringLiteral("resume"), FPostgres}); });
    // The open book loses its server in the middle: the learn is refused whole.
    try {
        cenik.Pridej(zaznamy);
        QFAIL("a learn went to a stopped server");
    } catch (const ECenik& e) {
        QVERIFY2(e.Zprava().startsWith(QStringLiteral("Do ceníku nelze zapisovat: ")), qPrintable(e.Zprava()));
        QVERIFY2(!e.Zprava().contains(QStringLiteral("server closed")), qPrintable(e.Zprava()));
    }
    try {
        TCenik(kniha).Pocet();
        QFAIL("a stopped server answered");
    } catch (const ECenik& e) {
        QCOMPARE(e.Zprava(), QStringLiteral("Ke sdílenému ceníku se nelze připojit: server ceníku neodpovídá (není "
                                            "spuštěn, nebo je adresa chybná)"));
    }
    znovu.dismiss();
    QCOMPARE(QProcess::execute(server, {QStringLiteral("resume"), FPostgres}), 0);
    TCenik zpet(kniha);
    QCOMPARE(zpet.Pocet(), qint64(1));
    QCOMPARE(zpet.Pridej(zaznamy), 3);
}

void TstCenik::aPasswordIsAskedOnceAndNeverKept()
{
    if (FPostgres.isEmpty())
        QSKIP("a server");
    TRecordingDialogService dialogs;
    Kniha();
    {
        QSqlDatabase db = Rucne(QStringLiteral("postgresql://"));
        QSqlQuery q(db);
        q.exec(QStringLiteral("DROP DATABASE IF EXISTS kalkula_heslo"));
        q.exec(QStringLiteral("DROP ROLE IF EXISTS kalkula_heslo"));
        QVERIFY(q.exec(QStringLiteral("CREATE ROLE kalkula_heslo LOGIN PASSWORD 'tajné heslo'")));
        QVERIFY(q.exec(QStringLiteral("CREATE DATABASE kalkula_heslo OWNER kalkula_heslo")));
        db.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("rucne"));
    qputenv("PGPASSFILE", FKnihy.Soubor(QStringLiteral("zadny-pgpass")).toUtf8()); // no password file here
    const QString kniha = QStringLiteral("postgresql://kalkula_heslo@localhost:5433/kalkula_heslo?host=%1").arg(FPostgres);
    const QString ini = FKnihy.Soubor(QStringLiteral("nastaveni"));
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, ini);
    TNastaveni::Otevri()->setValue(QStringLiteral("Cenik/Kniha"), kniha);
    TCenikController::ZapomenHesla();

    // Without an answer, nothing opens and nothing is told.
    QVERIFY(!TCenikController::Otevri());
    QCOMPARE(dialogs.Passwords.size(), 1);
    QVERIFY(dialogs.Boxes.isEmpty());
    // A wrong one is asked again, the right one opens.
    dialogs.PasswordAnswers = {QStringLiteral("špatné"), QStringLiteral("tajné heslo")};
    std::unique_ptr<TCenik> cenik = TCenikController::Otevri();
    QVERIFY(cenik);
    QCOMPARE(dialogs.Passwords.size(), 3);
    QVERIFY2(dialogs.Passwords[2].second.startsWith(QStringLiteral("Server heslo odmítl.")),
             qPrintable(dialogs.Passwords[2].second));
    QVERIFY(dialogs.Passwords[2].second.contains(QStringLiteral("kalkula_heslo")));
    cenik.reset();
    // Kept for the session: not asked again.
    QVERIFY(TCenikController::Otevri());
    QCOMPARE(dialogs.Passwords.size(), 3);
    TCenikController::ZapomenHesla();
    // The settings' test of the connection asks as the work does, and keeps it.
    {
        TFrmNastaveniCeniku nastaveni;
        dialogs.PasswordAnswers = {QStringLiteral("tajné heslo")};
        nastaveni.findChild<QPushButton*>(QStringLiteral("btnVyzkouset"))->click();
        QCOMPARE(dialogs.Passwords.size(), 4);
        QCOMPARE(dialogs.Texts().last(), QStringLiteral("Ceník je dostupný, záznamů cen v něm: 0."));
        dialogs.Boxes.clear();
        QVERIFY(TCenikController::Otevri());
        QCOMPARE(dialogs.Passwords.size(), 4);
    }
    TCenikController::ZapomenHesla();
    // Never written: not in the settings, nowhere under the test's folder.
    QDirIterator soubory(FKnihy.Slozka(), QDir::Files, QDirIterator::Subdirectories);
    while (soubory.hasNext()) {
        QFile f(soubory.next());
        QVERIFY(f.open(QIODevice::ReadOnly));
        QVERIFY2(!f.readAll().contains("tajn"), qPrintable(f.fileName()));
    }
    QVERIFY(dialogs.Boxes.isEmpty());
}

QTEST_MAIN(TstCenik)
#include "tst_cenik.moc"
