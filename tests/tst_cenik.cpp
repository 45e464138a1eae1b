// The price book's store, learning and filling: against an SQLite file, or,
// with KALKULA_PG_DIR set (the throwaway server CTest starts), against
// PostgreSQL with the same cases.

#include "TKnihaTestu.h"
#include "TRecordingDialogService.h"
#include "TTestFiles.h"
#include "document/TKalkulaDokument.h"
#include "document/XmlNodeAccess.h"
#include "pricebook/ECenik.h"
#include "pricebook/TAdresaCeniku.h"
#include "pricebook/TCenik.h"
#include "pricebook/TCenikDokumentu.h"

#include "app/TCenikController.h"
#include "app/TFrmNastaveniCeniku.h"
#include "app/TNastaveni.h"

#include <QCryptographicHash>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QStandardPaths>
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
    void anAddressIsReadByOneRule_data();
    void anAddressIsReadByOneRule();
    void thePricebookCommands();
    void findAndFillNeverMakeABook_data();
    void findAndFillNeverMakeABook();
    void aBookPriceTheBillCannotTakeIsNamed();
    void theWindowAndTheCommandsShareOneBook();
    void aTableLockGivesTheMessageWithinTheWait();
    void twoFirstLearnsAtOnceBothSucceed();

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
    QCOMPARE(cisla(QStringLiteral("*")), QStringList{});
    QCOMPARE(cisla(QStringLiteral("[h")), QStringList{});
    // One or two letters: the names that start with them (and numbers).
    QCOMPARE(cisla(QStringLiteral("ZD")), QStringList{"311231116"});
    QCOMPARE(cisla(QStringLiteral("p")), QStringList{"Příčka z tvárnic  Ytong"});
    QCOMPARE(cisla(QStringLiteral("ka")), QStringList{});
    QCOMPARE(cisla(QStringLiteral("13")), (QStringList{"131201101", "132201201"}));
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
        // In rollback mode, as a later program may leave it: the switch to
        // the log would be a change.
        if (FPostgres.isEmpty())
            QVERIFY(q.exec(QStringLiteral("PRAGMA journal_mode=DELETE")));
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
    if (FPostgres.isEmpty()) {
        QCOMPARE(Md5(kniha), pred);
        QVERIFY(!QFileInfo::exists(kniha + QStringLiteral("-wal")));
        // The commands too, the learn included.
        const TTestFiles::TRun run = TTestFiles::Run(QStringLiteral(KALKULA_CLI),
            {QStringLiteral("pricebook"), QStringLiteral("learn"), Soubor("ocenena.Kalkula", Ocenena),
             QStringLiteral("--book"), kniha});
        QCOMPARE(run.ExitCode, 1);
        QVERIFY2(run.Err.contains(QStringLiteral("verzi 7")), qPrintable(run.Err));
        QCOMPARE(Md5(kniha), pred);
    }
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
            QCOMPARE(e.Zprava(), QStringLiteral("Do ceníku nelze zapisovat: ceník právě používá jiný program a nepustil "
                                                "ho ani po stanovené době čekání; zkuste to za chvíli znovu (databáze: "
                                                "database is locked)"));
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


void TstCenik::anAddressIsReadByOneRule_data()
{
    QTest::addColumn<QString>("adresa");
    QTest::addColumn<QString>("duvod"); // a part of the reason; empty: taken
    QTest::addColumn<QString>("hostitel"); // of a taken server's address
    QTest::newRow("mistyped scheme with a password") << QStringLiteral("pgsql://jan:tajne@server/firma")
                                                     << QStringLiteral("neznámý začátek „pgsql://“") << QString();
    QTest::newRow("scheme one letter short") << QStringLiteral("postgresq://jan@server/firma")
                                             << QStringLiteral("neznámý začátek") << QString();
    QTest::newRow("a file address") << QStringLiteral("file:///tmp/cenik.sqlite") << QStringLiteral("neznámý začátek")
                                    << QString();
    QTest::newRow("leading space") << QStringLiteral(" postgresql://jan@server/firma") << QStringLiteral("mezerou")
                                   << QString();
    QTest::newRow("trailing space in a path") << QStringLiteral("cenik.sqlite ") << QStringLiteral("mezerou") << QString();
    QTest::newRow("empty") << QString() << QStringLiteral("není zadán") << QString();
    QTest::newRow("password after the user") << QStringLiteral("postgresql://jan:tajne@server/firma")
                                             << QStringLiteral("~/.pgpass") << QString();
    QTest::newRow("password as a parameter") << QStringLiteral("postgres://jan@server/firma?password=tajne")
                                             << QStringLiteral("~/.pgpass") << QString();
    QTest::newRow("host= replacing the server") << QStringLiteral("postgresql://jan@server/firma?host=/tmp")
                                                << QStringLiteral("jiný") << QString();
    QTest::newRow("host= naming another server") << QStringLiteral("postgresql://jan@localhost/firma?host=jinam")
                                                 << QStringLiteral("složka soketu") << QString();
    QTest::newRow("unknown parameter") << QStringLiteral("postgresql://jan@server/firma?options=-cx")
                                       << QStringLiteral("neznámý nebo opakovaný parametr „options“") << QString();
    QTest::newRow("unknown sslmode") << QStringLiteral("postgresql://jan@server/firma?sslmode=ano")
                                     << QStringLiteral("neznámé sslmode") << QString();
    QTest::newRow("no database") << QStringLiteral("postgresql://jan@server") << QStringLiteral("chybí název databáze")
                                 << QString();
    QTest::newRow("server, port, sslmode") << QStringLiteral("postgresql://jan@server:5433/firma?sslmode=require")
                                           << QString() << QStringLiteral("server");
    QTest::newRow("a socket folder for localhost") << QStringLiteral("postgres://jan@localhost/firma?host=/run/pg")
                                                   << QString() << QStringLiteral("/run/pg");
    QTest::newRow("a path with spaces inside") << QStringLiteral("Moje ceny/cenik 1.sqlite") << QString() << QString();
}

void TstCenik::anAddressIsReadByOneRule()
{
    QFETCH(QString, adresa);
    QFETCH(QString, duvod);
    QFETCH(QString, hostitel);
    if (duvod.isEmpty()) {
        const TAdresaCeniku taken(adresa);
        QCOMPARE(taken.Server(), !hostitel.isEmpty());
        QCOMPARE(taken.Server() ? taken.Hostitel() : taken.Cesta(), taken.Server() ? hostitel : adresa);
        return;
    }
    // The book, the settings window and the commands refuse it alike,
    // never repeat a password, and make no file or folder of it.
    QTemporaryDir prazdna;
    const QString predtim = QDir::currentPath();
    QDir::setCurrent(prazdna.path());
    const auto zpet = qScopeGuard([&predtim] { QDir::setCurrent(predtim); });
    QString zprava;
    try {
        TCenik cenik(adresa);
        QFAIL("a refused address opened");
    } catch (const ECenik& e) {
        zprava = e.Zprava();
    }
    QVERIFY2(zprava.contains(duvod), qPrintable(zprava));
    QString okno;
    QVERIFY(!TFrmNastaveniCeniku::OverAdresu(adresa.isEmpty() ? QStringLiteral("x://") : adresa, &okno)
            || adresa.trimmed() != adresa);
    const TTestFiles::TRun run = TTestFiles::Run(QStringLiteral(KALKULA_CLI),
        {QStringLiteral("pricebook"), QStringLiteral("learn"), Soubor("ocenena.Kalkula", Ocenena),
         QStringLiteral("--book"), adresa});
    QCOMPARE(run.ExitCode, 1);
    QVERIFY2(run.Err.contains(duvod), qPrintable(run.Err));
    for (const QString& text : {zprava, okno, run.Out, run.Err})
        QVERIFY2(!text.contains(QStringLiteral("tajne")), qPrintable(text));
    QCOMPARE(QDir(prazdna.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden), QStringList());
}

void TstCenik::thePricebookCommands()
{
    const QString kniha = Kniha();
    const QString ocenena = Soubor("ocenena.Kalkula", Ocenena);
    const auto kalkula = [&kniha](QStringList argumenty) {
        argumenty.prepend(QStringLiteral("pricebook"));
        argumenty << QStringLiteral("--book") << kniha;
        return TTestFiles::Run(QStringLiteral(KALKULA_CLI), argumenty);
    };
    TTestFiles::TRun run = kalkula({QStringLiteral("learn"), ocenena});
    QCOMPARE(run.ExitCode, 0);
    QVERIFY2(run.Out.contains(QStringLiteral("nových cen v ceníku 4")), qPrintable(run.Out));
    QCOMPARE(run.Err, QString());
    run = kalkula({QStringLiteral("learn"), ocenena});
    QCOMPARE(run.ExitCode, 0);
    QVERIFY2(run.Out.contains(QStringLiteral("nových cen v ceníku 0")), qPrintable(run.Out));

    run = kalkula({QStringLiteral("find"), QStringLiteral("hloubeni")});
    QCOMPARE(run.ExitCode, 0);
    QCOMPARE(run.Out.count(u'\n'), 3); // the header and both
    QVERIFY(run.Out.contains(QStringLiteral("849.15")));

    // The next bill: what the book knows is filled, one item stays unpriced.
    const QString vyplnena = FKnihy.Soubor(QStringLiteral("vyplnena.Kalkula"));
    run = kalkula({QStringLiteral("fill"), Soubor("dalsi.Kalkula", Dalsi), QStringLiteral("-o"), vyplnena});
    QCOMPARE(run.ExitCode, 1);
    QVERIFY2(run.Out.contains(QStringLiteral("Podle čísla 3, podle názvu 1, nenalezeno 2")), qPrintable(run.Out));
    TKalkulaDokument dokument;
    dokument.OtevriSoubor(vyplnena);
    QCOMPARE(Atribut(dokument, "c", "JCena"), QStringLiteral("1234.5678"));
    QCOMPARE(Atribut(dokument, "f", "JCena"), QString());

    // A priced item keeps its price unless told otherwise.
    QByteArray jina = Ocenena;
    jina.replace("JCena=\"412.5\" Cena=\"825\"", "JCena=\"500\" Cena=\"1000\"");
    const QString zmenena = Soubor("zmenena.Kalkula", jina.constData());
    const QString vystup = FKnihy.Soubor(QStringLiteral("prepsana.Kalkula"));
    run = kalkula({QStringLiteral("fill"), zmenena, QStringLiteral("-o"), vystup});
    QVERIFY2(run.Out.contains(QStringLiteral("se nezapisuje")), qPrintable(run.Out));
    QVERIFY(!QFileInfo::exists(vystup));
    run = kalkula({QStringLiteral("fill"), zmenena, QStringLiteral("-o"), vystup, QStringLiteral("--overwrite")});
    QVERIFY2(run.Out.contains(QStringLiteral("Uloženo do")), qPrintable(run.Out));
    TKalkulaDokument prepsana;
    prepsana.OtevriSoubor(vystup);
    QCOMPARE(Atribut(prepsana, "A", "JCena"), QStringLiteral("412.5"));
}

void TstCenik::findAndFillNeverMakeABook_data()
{
    QTest::addColumn<QString>("prikaz");
    QTest::addColumn<QByteArray>("obsah"); // of the file there; null: no file
    QTest::addColumn<QString>("duvod");
    for (const char* prikaz : {"find", "fill"}) {
        QTest::addRow("%s, a missing book", prikaz) << QString::fromLatin1(prikaz) << QByteArray()
                                                    << QStringLiteral("neexistuje");
        QTest::addRow("%s, an empty file", prikaz) << QString::fromLatin1(prikaz) << QByteArray("")
                                                   << QStringLiteral("prázdný");
        QTest::addRow("%s, a text file", prikaz) << QString::fromLatin1(prikaz) << QByteArray("poznámky\n")
                                                 << QStringLiteral("není ceník");
    }
}

void TstCenik::findAndFillNeverMakeABook()
{
    QFETCH(QString, prikaz);
    QFETCH(QByteArray, obsah);
    QFETCH(QString, duvod);
    const QString slozka = FKnihy.Soubor(QStringLiteral("chybi-") + QString::number(qHash(QTest::currentDataTag())));
    const QString kniha = slozka + QStringLiteral("/cenik.sqlite");
    if (!obsah.isNull()) {
        QVERIFY(QDir().mkpath(slozka));
        QVERIFY(TTestFiles::WriteFile(kniha, obsah));
    }
    QStringList argumenty{QStringLiteral("pricebook"), prikaz};
    argumenty << (prikaz == u"find" ? QStringLiteral("x") : Soubor("dalsi.Kalkula", Dalsi));
    if (prikaz == u"fill")
        argumenty << QStringLiteral("-o") << FKnihy.Soubor(QStringLiteral("nikdy.Kalkula"));
    argumenty << QStringLiteral("--book") << kniha;
    const TTestFiles::TRun run = TTestFiles::Run(QStringLiteral(KALKULA_CLI), argumenty);
    QCOMPARE(run.ExitCode, 1);
    QVERIFY2(run.Err.contains(duvod), qPrintable(run.Err));
    QCOMPARE(QFileInfo::exists(slozka), !obsah.isNull());
    if (!obsah.isNull())
        QCOMPARE(TTestFiles::ReadFile(kniha), obsah);
    QVERIFY(!QFileInfo::exists(FKnihy.Soubor(QStringLiteral("nikdy.Kalkula"))));
    // An empty name is no book either, not a throw-away one.
    const TTestFiles::TRun prazdna = TTestFiles::Run(QStringLiteral(KALKULA_CLI),
        {QStringLiteral("pricebook"), QStringLiteral("learn"), Soubor("ocenena.Kalkula", Ocenena), QStringLiteral("--book"),
         QString()});
    QCOMPARE(prazdna.ExitCode, 1);
    QVERIFY2(prazdna.Err.contains(QStringLiteral("není zadán")), qPrintable(prazdna.Err));
}

void TstCenik::aBookPriceTheBillCannotTakeIsNamed()
{
    const QString kniha = Kniha();
    {
        TCenik cenik(kniha);
        std::vector<TCenik::TZaznam> zaznamy;
        // One the bill cannot hold, one it can.
        for (const auto& [cislo, cena] : {std::pair{"131201101", "1000000000000000"}, std::pair{"132201201", "849.15"}}) {
            TCenik::TZaznam z;
            z.Cislo = QString::fromLatin1(cislo);
            z.MJ = QStringLiteral("m3");
            z.Nazev = QStringLiteral("Hloubení");
            z.JCena = QString::fromLatin1(cena);
            z.Datum = QDateTime::currentDateTimeUtc();
            z.Klic = z.Cislo;
            zaznamy.push_back(z);
        }
        QCOMPARE(cenik.Pridej(zaznamy), 2);
    }
    const QString vystup = FKnihy.Soubor(QStringLiteral("velka.Kalkula"));
    const TTestFiles::TRun run = TTestFiles::Run(QStringLiteral(KALKULA_CLI),
        {QStringLiteral("pricebook"), QStringLiteral("fill"), Soubor("dalsi.Kalkula", Dalsi), QStringLiteral("-o"), vystup,
         QStringLiteral("--book"), kniha});
    QCOMPARE(run.ExitCode, 1); // not a crash
    QVERIFY2(run.Err.contains(QStringLiteral("131201101")) && run.Err.contains(QStringLiteral("nelze zapsat")),
             qPrintable(run.Err));
    // Nothing written unless asked for the rest.
    QVERIFY(!QFileInfo::exists(vystup));
    const TTestFiles::TRun partial = TTestFiles::Run(QStringLiteral(KALKULA_CLI),
        {QStringLiteral("pricebook"), QStringLiteral("fill"), Soubor("dalsi.Kalkula", Dalsi), QStringLiteral("-o"), vystup,
         QStringLiteral("--book"), kniha, QStringLiteral("--partial")});
    QCOMPARE(partial.ExitCode, 1);
    TKalkulaDokument dokument;
    dokument.OtevriSoubor(vystup);
    QCOMPARE(Atribut(dokument, "a", "JCena"), QString());
    QCOMPARE(Atribut(dokument, "b", "JCena"), QStringLiteral("849.15"));
}

void TstCenik::theWindowAndTheCommandsShareOneBook()
{
    if (!FPostgres.isEmpty())
        QSKIP("the default book is a file");
    const QByteArray predtim = qgetenv("XDG_DATA_HOME");
    const auto zpet = qScopeGuard([&predtim] { qputenv("XDG_DATA_HOME", predtim); });
    QTemporaryDir data;
    qputenv("XDG_DATA_HOME", QFile::encodeName(data.path()));
    // The window's book of before, in a folder named after its title.
    const QString stara = data.filePath(QStringLiteral("Prohlížeč souborů formátu \"Kalkula\""));
    QVERIFY(QDir().mkpath(stara));
    {
        TCenik cenik(stara + QStringLiteral("/cenik.sqlite"));
        TCenik::TZaznam z;
        z.Cislo = QStringLiteral("1");
        z.MJ = QStringLiteral("m");
        z.JCena = QStringLiteral("7");
        z.Datum = QDateTime::currentDateTimeUtc();
        z.Klic = z.Cislo;
        QCOMPARE(cenik.Pridej({z}), 1);
    }
    const QString vychozi = TCenik::VychoziCesta();
    QCOMPARE(vychozi, data.filePath(QStringLiteral("kalkula/cenik.sqlite")));
    QCOMPARE(TCenikController::Kniha(), vychozi);
    QVERIFY(!QFileInfo::exists(stara + QStringLiteral("/cenik.sqlite")));
    QCOMPARE(TCenik(vychozi).Pocet(), qint64(1)); // moved, not lost
    const TTestFiles::TRun run = TTestFiles::Run(QStringLiteral(KALKULA_CLI),
        {QStringLiteral("pricebook"), QStringLiteral("learn"), Soubor("ocenena.Kalkula", Ocenena)});
    QCOMPARE(run.ExitCode, 0);
    QVERIFY2(run.Out.contains(vychozi), qPrintable(run.Out));
    QCOMPARE(TCenik(vychozi).Pocet(), qint64(5));
}

void TstCenik::aTableLockGivesTheMessageWithinTheWait()
{
    if (FPostgres.isEmpty())
        QSKIP("SQLite's lock is aLockedBookWaitsThenTellsAndKeepsItsPrices");
    const QString kniha = Kniha();
    { TCenik zalozeni(kniha); }
    QSqlDatabase db = Rucne(kniha);
    const auto zavri = qScopeGuard([&db] {
        db.rollback();
        db.close();
        db = QSqlDatabase();
        QSqlDatabase::removeDatabase(QStringLiteral("rucne"));
    });
    QVERIFY(db.transaction());
    QVERIFY(QSqlQuery(db).exec(QStringLiteral("LOCK TABLE ceny")));
    TCenik::TVolby volby;
    volby.CekaniMs = 1500;
    // Find, fill and learn each: the message, not a wait without end.
    const std::vector<std::function<void(TCenik&)>> cinnosti{
        [](TCenik& c) { c.Hledej(QStringLiteral("hloub")); },
        [](TCenik& c) { c.Posledni(); },
        [](TCenik& c) {
            TCenik::TZaznam z;
            z.Cislo = QStringLiteral("1");
            z.MJ = QStringLiteral("m");
            z.JCena = QStringLiteral("1");
            z.Datum = QDateTime::currentDateTimeUtc();
            z.Klic = z.Cislo;
            c.Pridej({z});
        }};
    for (const auto& cinnost : cinnosti) {
        QElapsedTimer hodiny;
        hodiny.start();
        try {
            TCenik cenik(kniha, volby);
            cinnost(cenik);
            QFAIL("a locked table was read");
        } catch (const ECenik& e) {
            QVERIFY2(e.Zprava().contains(QStringLiteral("jiný program")), qPrintable(e.Zprava()));
            QVERIFY2(e.Zprava().contains(QStringLiteral("databáze:")), qPrintable(e.Zprava()));
        }
        QVERIFY2(hodiny.elapsed() < 3 * volby.CekaniMs, qPrintable(QString::number(hodiny.elapsed())));
    }
}

void TstCenik::twoFirstLearnsAtOnceBothSucceed()
{
    const QString kniha = Kniha(); // empty: both create the schema
    std::atomic<int> start{0};
    QString chyby[2];
    auto uc = [&](int kdo) {
        try {
            ++start;
            while (start < 2)
                QThread::yieldCurrentThread();
            TCenik cenik(kniha);
            TCenik::TZaznam z;
            z.Cislo = QString::number(kdo);
            z.MJ = QStringLiteral("m");
            z.JCena = QStringLiteral("1");
            z.Datum = QDateTime::currentDateTimeUtc();
            z.Klic = z.Cislo;
            cenik.Pridej({z});
        } catch (const ECenik& e) {
            chyby[kdo] = e.Zprava();
        }
    };
    QThread* druhy = QThread::create([&] { uc(1); });
    druhy->start();
    uc(0);
    druhy->wait();
    delete druhy;
    QCOMPARE(chyby[0], QString());
    QCOMPARE(chyby[1], QString());
    QCOMPARE(TCenik(kniha).Pocet(), qint64(2));
}

QTEST_MAIN(TstCenik)
#include "tst_cenik.moc"
