#include "pricebook/TCenik.h"

#include "document/TRejstrik.h"
#include "pricebook/ECenik.h"
#include "pricebook/TAdresaCeniku.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>
#include <QScopeGuard>
#include <QStandardPaths>
#include <QUrl>
#include <QUrlQuery>
#include <QUuid>
#include <QVariant>

#include <algorithm>
#include <memory>
#include <optional>
#include <sqlite3.h>
#include <set>
#include <tuple>

namespace {

QSqlDatabase Db(const QString& spojeni)
{
    return QSqlDatabase::database(spojeni, false);
}

/// What the database said, in words the user can act on, with the
/// database's own words after them. SQLite gives its result code,
/// PostgreSQL its SQLSTATE; a failed connect gives neither, only libpq's
/// text.
QString Duvod(const QSqlError& chyba, bool postgres, ECenik::TDruh& druh)
{
    QString text = chyba.databaseText().trimmed();
    if (text.isEmpty())
        text = chyba.driverText().trimmed();
    const QString kod = chyba.nativeErrorCode();
    const auto obsahuje = [&text](const char* slova) { return text.contains(QLatin1String(slova), Qt::CaseInsensitive); };
    const auto sPuvodnim = [&text](const QString& cesky) {
        return text.isEmpty() ? cesky : QStringLiteral("%1 (databáze: %2)").arg(cesky, text);
    };
    const QString zamceno = QStringLiteral("ceník právě používá jiný program a nepustil ho ani po stanovené době čekání; "
                                           "zkuste to za chvíli znovu");
    if (!postgres) {
        switch (kod.toInt() & 0xff) { // the primary code of an extended one
        case 5: // SQLITE_BUSY
        case 6: // SQLITE_LOCKED
            return sPuvodnim(zamceno);
        case 8: // SQLITE_READONLY
            return sPuvodnim(QStringLiteral("soubor ceníku je jen pro čtení"));
        case 10: // SQLITE_IOERR
            return sPuvodnim(QStringLiteral("disk ohlásil chybu při čtení nebo zápisu ceníku"));
        case 11: // SQLITE_CORRUPT
        case 26: // SQLITE_NOTADB
            return sPuvodnim(QStringLiteral("soubor ceníku je poškozený nebo to není ceník"));
        case 13: // SQLITE_FULL
            return sPuvodnim(QStringLiteral("na disku není místo"));
        case 14: // SQLITE_CANTOPEN
            return sPuvodnim(QStringLiteral("soubor ceníku nelze otevřít ani vytvořit (chybí složka nebo k ní nemáte přístup)"));
        default:
            break;
        }
        if (obsahuje("no such table") || obsahuje("no such column"))
            return sPuvodnim(QStringLiteral("soubor není ceník této podoby (chybí v něm tabulka nebo sloupec)"));
        if (obsahuje("already exists"))
            return sPuvodnim(QStringLiteral("ceník právě zakládá jiný program; zkuste to znovu"));
        return sPuvodnim(QStringLiteral("databáze ceníku ohlásila chybu"));
    }
    if (kod.startsWith(QLatin1String("28")) || obsahuje("authentication failed") ||
        (obsahuje("role") && obsahuje("does not exist"))) {
        druh = ECenik::TDruh::ChybneHeslo;
        return sPuvodnim(QStringLiteral("server odmítl přihlášení (chybné jméno nebo heslo)"));
    }
    if (obsahuje("no password supplied")) {
        druh = ECenik::TDruh::ChybiHeslo;
        return QStringLiteral("server žádá heslo");
    }
    if (kod == u"3D000" || (obsahuje("database") && obsahuje("does not exist")))
        return sPuvodnim(QStringLiteral("databáze ceníku na serveru neexistuje"));
    if (kod == u"42501")
        return sPuvodnim(QStringLiteral("k ceníku nemáte na serveru potřebná práva"));
    if (kod == u"53100")
        return sPuvodnim(QStringLiteral("na disku serveru není místo"));
    if (kod == u"55P03" || kod == u"40P01")
        return sPuvodnim(zamceno);
    if (kod == u"57014")
        return sPuvodnim(QStringLiteral("server nedokončil práci s ceníkem v stanovené době čekání (ceník nejspíš "
                                        "zamkl jiný program); zkuste to za chvíli znovu"));
    if (kod == u"42P01" || kod == u"42703")
        return sPuvodnim(QStringLiteral("databáze není ceník této podoby (chybí v ní tabulka nebo sloupec)"));
    if (kod == u"42P07" || kod == u"23505")
        return sPuvodnim(QStringLiteral("ceník právě zakládá nebo mění jiný program; zkuste to znovu"));
    if (obsahuje("SSL"))
        return QStringLiteral("šifrované spojení, které adresa ceníku žádá (sslmode), se nepodařilo navázat: %1").arg(text);
    if (kod.startsWith(QLatin1String("08")) || kod.startsWith(QLatin1String("57P")) ||
        obsahuje("server closed the connection") || obsahuje("no connection to the server") ||
        obsahuje("terminating connection"))
        return QStringLiteral("spojení se serverem se přerušilo"); // libpq's lines say no more

    if (kod.isEmpty() && (obsahuje("connection to server") || obsahuje("could not connect") ||
                          obsahuje("could not translate host name") || obsahuje("timeout expired")))
        return QStringLiteral("server ceníku neodpovídá (není spuštěn, nebo je adresa chybná)");
    return sPuvodnim(QStringLiteral("server ceníku ohlásil chybu"));
}

/// Our words first, then why.
[[noreturn]] void Selhalo(const QString& co, const QSqlError& chyba, bool postgres)
{
    ECenik::TDruh druh = ECenik::TDruh::Obecna;
    const QString duvod = Duvod(chyba, postgres, druh);
    throw ECenik(duvod.isEmpty() ? co : QStringLiteral("%1: %2").arg(co, duvod), druh);
}

/// "%" and "_" of the user's text match themselves in LIKE.
QString BezZastupnych(QString text)
{
    text.replace(u'\\', QStringLiteral("\\\\"));
    text.replace(u'%', QStringLiteral("\\%"));
    text.replace(u'_', QStringLiteral("\\_"));
    return text;
}

// A record is its price and the source it came with: the learn of one file
// by one user at one time is one source, kept once.
const char* const Vyber = "SELECT c.id, c.cislo, c.mj, c.nazev, c.jcena, c.obch_nazev, c.klic, z.datum, "
                          "z.stavba_cislo, z.stavba_nazev, z.soubor, z.uzivatel, c.nazev_slozeny "
                          "FROM ceny c JOIN zdroje z ON z.id = c.zdroj";

/// SQLite's own connection under the driver's: a hundred thousand records
/// go in and out through it without a variant for every value, which took
/// the driver longer than the database took for the work.
sqlite3* Sqlite(const QSqlDatabase& db)
{
    const QVariant handle = db.driver()->handle();
    if (handle.isValid() && qstrcmp(handle.typeName(), "sqlite3*") == 0)
        return *static_cast<sqlite3* const*>(handle.constData());
    return nullptr;
}

/// SQLite's failure as the driver would give it.
QSqlError ChybaSqlite(sqlite3* db)
{
    return QSqlError(QString(), QString::fromUtf8(sqlite3_errmsg(db)), QSqlError::StatementError,
                     QString::number(sqlite3_errcode(db)));
}

struct TUvolni {
    void operator()(sqlite3_stmt* prikaz) const { sqlite3_finalize(prikaz); }
};
using TPrikaz = std::unique_ptr<sqlite3_stmt, TUvolni>;

TPrikaz PripravSqlite(sqlite3* db, const QString& sql, const QString& co)
{
    sqlite3_stmt* prikaz = nullptr;
    if (sqlite3_prepare_v2(db, sql.toUtf8().constData(), -1, &prikaz, nullptr) != SQLITE_OK)
        Selhalo(co, ChybaSqlite(db), false);
    return TPrikaz(prikaz);
}

void VazText(sqlite3_stmt* prikaz, int i, const QString& text)
{
    const QByteArray utf8 = text.toUtf8();
    sqlite3_bind_text(prikaz, i, utf8.constData(), int(utf8.size()), SQLITE_TRANSIENT); // absent is empty, never NULL
}

/// The rows of a query, from SQLite's own statement or through the driver.
class TRadky {
public:
    TRadky(const QSqlDatabase& db, bool postgres, const QString& sql, const QVariantList& hodnoty, const QString& co)
        : FSqlite(postgres ? nullptr : Sqlite(db))
        , FCo(co)
        , FPostgres(postgres)
    {
        if (FSqlite) {
            FPrikaz = PripravSqlite(FSqlite, sql, co);
            for (int i = 0; i < hodnoty.size(); ++i) {
                if (hodnoty[i].typeId() == QMetaType::QString)
                    VazText(FPrikaz.get(), i + 1, hodnoty[i].toString());
                else
                    sqlite3_bind_int64(FPrikaz.get(), i + 1, hodnoty[i].toLongLong());
            }
            return;
        }
        FDotaz.emplace(db);
        FDotaz->setForwardOnly(true);
        if (!FDotaz->prepare(sql))
            Selhalo(co, FDotaz->lastError(), FPostgres);
        for (int i = 0; i < hodnoty.size(); ++i)
            FDotaz->bindValue(i, hodnoty[i]);
        if (!FDotaz->exec())
            Selhalo(co, FDotaz->lastError(), FPostgres);
    }

    bool Dalsi()
    {
        if (!FSqlite)
            return FDotaz->next();
        const int vysledek = sqlite3_step(FPrikaz.get());
        if (vysledek == SQLITE_ROW)
            return true;
        if (vysledek != SQLITE_DONE)
            Selhalo(FCo, ChybaSqlite(FSqlite), false);
        return false;
    }

    QString Text(int sloupec) const
    {
        if (!FSqlite)
            return FDotaz->value(sloupec).toString();
        const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(FPrikaz.get(), sloupec));
        return QString::fromUtf8(text, sqlite3_column_bytes(FPrikaz.get(), sloupec));
    }

    qint64 Cislo(int sloupec) const
    {
        return FSqlite ? sqlite3_column_int64(FPrikaz.get(), sloupec) : FDotaz->value(sloupec).toLongLong();
    }

    /// The record of the row (of the columns of Vyber), and its folded
    /// name. The records of one source follow each other: its date is
    /// read once.
    TCenik::TZaznam Zaznam(QString* slozeny = nullptr)
    {
        TCenik::TZaznam z;
        z.Id = Cislo(0);
        z.Cislo = Text(1);
        z.MJ = Text(2);
        z.Nazev = Text(3);
        z.JCena = Text(4);
        z.ObchNazev = Text(5);
        z.Klic = Text(6);
        const QString datum = Text(7);
        if (datum != FDatumText) {
            FDatumText = datum;
            FDatum = QDateTime::fromString(datum, Qt::ISODateWithMs);
        }
        z.Datum = FDatum;
        z.StavbaCislo = Text(8);
        z.StavbaNazev = Text(9);
        z.Soubor = Text(10);
        z.Uzivatel = Text(11);
        if (slozeny)
            *slozeny = Text(12);
        return z;
    }

private:
    sqlite3* FSqlite;
    TPrikaz FPrikaz;
    std::optional<QSqlQuery> FDotaz;
    QString FCo;
    bool FPostgres;
    QString FDatumText;
    QDateTime FDatum;
};

/// A text as a JSON string.
void PridejJson(QString& json, const QString& text)
{
    json += u'"';
    for (const QChar c : text) {
        if (c == u'"' || c == u'\\') {
            json += u'\\';
            json += c;
        } else if (c.unicode() < 0x20) {
            json += QStringLiteral("\\u%1").arg(c.unicode(), 4, 16, QLatin1Char('0'));
        } else {
            json += c;
        }
    }
    json += u'"';
}

/// The least text above every text that starts with the prefix, as both
/// databases compare (code points, bytes of UTF-8): a range an index finds.
QString ZaPredponou(const QString& predpona)
{
    return predpona + QChar::highSurrogate(0x10FFFF) + QChar::lowSurrogate(0x10FFFF);
}

} // namespace

TCenik::TCenik(const QString& uri)
    : TCenik(uri, TVolby())
{
}

TCenik::TCenik(const QString& uri, const TVolby& volby)
    : FSpojeni(QStringLiteral("cenik-%1").arg(QUuid::createUuid().toString(QUuid::WithoutBraces)))
    , FCekaniMs(std::max(1, volby.CekaniMs))
{
    const TAdresaCeniku adresa(uri);
    FPostgres = adresa.Server();
    // One wait for the whole open, however many statements it takes.
    FLhuta = QDeadlineTimer(FCekaniMs);
    if (!FPostgres)
        OverSoubor(adresa.Cesta(), volby.Zalozit);
    QSqlDatabase db = QSqlDatabase::addDatabase(FPostgres ? QStringLiteral("QPSQL") : QStringLiteral("QSQLITE"), FSpojeni);
    if (!db.isValid()) {
        db = QSqlDatabase();
        QSqlDatabase::removeDatabase(FSpojeni);
        throw ECenik(QStringLiteral("Ovladač databáze pro ceník (%1) není nainstalován")
                         .arg(FPostgres ? QStringLiteral("PostgreSQL") : QStringLiteral("SQLite")));
    }
    if (FPostgres) {
        // The password is never part of the address: PostgreSQL's own
        // password file gives it, or the window for this session.
        db.setHostName(adresa.Hostitel());
        if (adresa.Port() > 0)
            db.setPort(adresa.Port());
        db.setUserName(adresa.Uzivatel());
        db.setPassword(volby.Heslo);
        db.setDatabaseName(adresa.Databaze());
        QStringList nastaveni{QStringLiteral("connect_timeout=%1").arg(std::max(2, volby.PripojeniS))};
        if (!adresa.Sslmode().isEmpty())
            nastaveni << QStringLiteral("sslmode=%1").arg(adresa.Sslmode());
        db.setConnectOptions(nastaveni.join(u';'));
    } else {
        const QFileInfo soubor(adresa.Cesta());
        if (volby.Zalozit)
            QDir().mkpath(soubor.absolutePath());
        FJenCteni = soubor.isFile() && (!soubor.isWritable() || !QFileInfo(soubor.absolutePath()).isWritable());
        if (FJenCteni) {
            // A book the user may only read (a company's copy on a read-only
            // share) still gives its prices: its log could not be made
            // beside it, so SQLite is told that nobody changes it.
            db.setDatabaseName(QStringLiteral("file:%1?immutable=1")
                                   .arg(QString::fromLatin1(QUrl::toPercentEncoding(soubor.absoluteFilePath(), "/"))));
            db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_URI;QSQLITE_OPEN_READONLY"));
        } else {
            db.setDatabaseName(adresa.Cesta());
        }
    }
    if (!db.open()) {
        const QSqlError chyba = db.lastError();
        db = QSqlDatabase();
        QSqlDatabase::removeDatabase(FSpojeni);
        Selhalo(FPostgres ? QStringLiteral("Ke sdílenému ceníku se nelze připojit")
                          : QStringLiteral("Ceník %1 nelze otevřít").arg(adresa.Zobrazeni()),
                chyba, FPostgres);
    }
    try {
        if (FPostgres) {
            // The server's chatter (a NOTICE that a table exists) is no
            // message for the user.
            QSqlQuery(db).exec(QStringLiteral("SET client_min_messages TO warning"));
        }
        Cekej(Zbyva());
        Priprav(volby.Zalozit);
        // From now on each wait of a statement is the stated one; a
        // statement itself may take as long as it needs.
        Cekej(FCekaniMs, false);
    } catch (...) {
        db.close();
        db = QSqlDatabase();
        QSqlDatabase::removeDatabase(FSpojeni);
        throw;
    }
}

TCenik::~TCenik()
{
    {
        QSqlDatabase db = Db(FSpojeni);
        db.close();
    }
    QSqlDatabase::removeDatabase(FSpojeni);
}

std::string TCenik::SlozenyNazev(const QString& nazev)
{
    const std::string slozeny = TRejstrik::Sloz(nazev);
    std::string nazevBezMezer;
    nazevBezMezer.reserve(slozeny.size());
    for (const char c : slozeny) {
        if (c == ' ' && (nazevBezMezer.empty() || nazevBezMezer.back() == ' '))
            continue;
        nazevBezMezer += c;
    }
    if (!nazevBezMezer.empty() && nazevBezMezer.back() == ' ')
        nazevBezMezer.pop_back();
    return nazevBezMezer;
}

QString TCenik::VychoziCesta()
{
    // The same folder for the window and the commands, whatever each calls
    // itself, and a name without spaces or quotes.
    const QString data = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    const QString cesta = QDir(data).filePath(QStringLiteral("kalkula/cenik.sqlite"));
    if (QFileInfo::exists(cesta))
        return cesta;
    // The window kept its book in a folder named after its title: the book
    // moves, with its log, or stays where it is in use when it cannot.
    const QDir stara(QDir(data).filePath(QStringLiteral("Prohlížeč souborů formátu \"Kalkula\"")));
    const QString stary = stara.filePath(QStringLiteral("cenik.sqlite"));
    if (!QFileInfo::exists(stary))
        return cesta;
    QDir().mkpath(QFileInfo(cesta).absolutePath());
    if (!QFile::rename(stary, cesta))
        return stary;
    for (const char* pripona : {"-wal", "-shm", "-journal"})
        if (QFileInfo::exists(stary + QLatin1String(pripona)))
            QFile::rename(stary + QLatin1String(pripona), cesta + QLatin1String(pripona));
    return cesta;
}

int TCenik::Zbyva() const
{
    return int(std::max<qint64>(1, FLhuta.remainingTime()));
}

void TCenik::Cekej(int ms, bool celyPrikaz) const
{
    QSqlDatabase db = Db(FSpojeni);
    if (sqlite3* sqlite = FPostgres ? nullptr : Sqlite(db)) {
        sqlite3_busy_timeout(sqlite, ms);
        return;
    }
    if (!FPostgres)
        return;
    // A lock held by another client (LOCK TABLE, another's schema) is
    // waited for this long; while opening, also the statement as a whole.
    QSqlQuery q(db);
    q.exec(QStringLiteral("SET lock_timeout = %1").arg(ms));
    q.exec(QStringLiteral("SET statement_timeout = %1").arg(celyPrikaz ? ms : 0));
}

void TCenik::OverSoubor(const QString& cesta, bool zalozit)
{
    const QFileInfo soubor(cesta);
    if (!soubor.exists()) {
        if (!zalozit)
            throw ECenik(QStringLiteral("Ceník %1 neexistuje (nic se nenaučil, nebo je cesta chybná); ceník založí "
                                        "příkaz learn nebo okno")
                             .arg(cesta));
        return;
    }
    if (!soubor.isFile())
        throw ECenik(QStringLiteral("Ceník %1 není soubor").arg(cesta));
    if (soubor.size() == 0) {
        if (!zalozit)
            throw ECenik(QStringLiteral("Soubor %1 je prázdný, není to ceník").arg(cesta));
        return;
    }
    // The version before anything else, on a connection that cannot write:
    // a book this program refuses stays byte for byte as it was (even the
    // journal mode is the writer's business).
    sqlite3* db = nullptr;
    // A book in a place the user may not write has no log beside it to
    // open: read as one nobody changes (as the book itself is then).
    const bool jenCteni = !soubor.isWritable() || !QFileInfo(soubor.absolutePath()).isWritable();
    const QByteArray nazev = jenCteni ? "file:" + QUrl::toPercentEncoding(soubor.absoluteFilePath(), "/") + "?immutable=1"
                                      : QFile::encodeName(soubor.absoluteFilePath());
    const auto zavri = qScopeGuard([&db] { sqlite3_close_v2(db); });
    const QString co = QStringLiteral("Ceník nelze přečíst");
    if (sqlite3_open_v2(nazev.constData(), &db, SQLITE_OPEN_READONLY | (jenCteni ? SQLITE_OPEN_URI : 0), nullptr)
        != SQLITE_OK)
        Selhalo(co, ChybaSqlite(db), false);
    sqlite3_busy_timeout(db, Zbyva());
    int verze = 0;
    {
        TPrikaz tabulka = PripravSqlite(db, QStringLiteral("SELECT COUNT(*) FROM sqlite_master WHERE type = 'table' AND "
                                                           "name = 'cenik_verze'"),
                                        co);
        const int krok = sqlite3_step(tabulka.get());
        if (krok != SQLITE_ROW)
            Selhalo(co, ChybaSqlite(db), false);
        if (sqlite3_column_int(tabulka.get(), 0) > 0) {
            TPrikaz v = PripravSqlite(db, QStringLiteral("SELECT verze FROM cenik_verze"), co);
            const int radek = sqlite3_step(v.get());
            if (radek == SQLITE_ROW)
                verze = sqlite3_column_int(v.get(), 0);
            else if (radek != SQLITE_DONE)
                Selhalo(co, ChybaSqlite(db), false);
        }
    }
    ZkontrolujVerzi(verze);
    if (verze == 0 && !zalozit)
        throw ECenik(QStringLiteral("Soubor %1 není ceník").arg(cesta));
}

void TCenik::ZkontrolujVerzi(int verze)
{
    if (verze > Verze)
        throw ECenik(QStringLiteral("Ceník má verzi %1, tento program zná jen verzi %2; nic v něm nebylo změněno. "
                                    "Použijte novější program.")
                         .arg(verze)
                         .arg(Verze));
}

/// A writing transaction that rolls back unless committed: every way out
/// of a learn, a delete or a schema step leaves the book as it was.
class TCenik::TTransakce final {
public:
    TTransakce(const TCenik& cenik, const QString& co, bool schema = false)
        : FCenik(cenik)
        , FCo(co)
    {
        FCenik.Zacni(co, schema);
        FOtevrena = true;
    }
    ~TTransakce()
    {
        if (FOtevrena)
            Db(FCenik.FSpojeni).rollback();
    }
    TTransakce(const TTransakce&) = delete;
    TTransakce& operator=(const TTransakce&) = delete;

    void Potvrd()
    {
        QSqlDatabase db = Db(FCenik.FSpojeni);
        FOtevrena = false;
        if (!db.commit()) {
            const QSqlError chyba = db.lastError();
            db.rollback();
            Selhalo(FCo, chyba, FCenik.FPostgres);
        }
    }

private:
    const TCenik& FCenik;
    QString FCo;
    bool FOtevrena = false;
};

void TCenik::Priprav(bool zalozit)
{
    QSqlDatabase db = Db(FSpojeni);
    QSqlQuery q(db);
    // The version first, outside a transaction: a book at this version
    // needs no writing, and a read-only one still gives its prices.
    auto verze = [&] {
        // Asked first: the server would tell every open that the table
        // exists. On the server the catalogue is read as a table: its
        // cache would not see the table another client created while
        // this one waited for the schema's lock.
        if (!q.exec(FPostgres ? QStringLiteral("SELECT EXISTS (SELECT 1 FROM pg_catalog.pg_class c JOIN "
                                               "pg_catalog.pg_namespace n ON n.oid = c.relnamespace WHERE "
                                               "c.relname = 'cenik_verze' AND n.nspname = current_schema())")
                              : QStringLiteral("SELECT COUNT(*) FROM sqlite_master WHERE type = 'table' AND "
                                               "name = 'cenik_verze'")))
            Selhalo(QStringLiteral("Ceník nelze přečíst"), q.lastError(), FPostgres);
        const bool existuje = q.next() && q.value(0).toBool();
        int v = 0;
        if (existuje) {
            if (!q.exec(QStringLiteral("SELECT verze FROM cenik_verze")))
                Selhalo(QStringLiteral("Ceník nelze přečíst"), q.lastError(), FPostgres);
            v = q.next() ? q.value(0).toInt() : 0;
        }
        // A statement left open keeps its read lock: this program's wish to
        // write next, against another one's holding the same book new and
        // not yet a log's, is a deadlock SQLite answers at once as busy.
        q.finish();
        return v;
    };
    int v = verze();
    ZkontrolujVerzi(v);
    if (v == 0 && !zalozit)
        throw ECenik(QStringLiteral("Databáze na serveru ještě nemá ceník (nic se nenaučila); ceník založí příkaz learn "
                                    "nebo okno"));
    if (!FPostgres && !FJenCteni) {
        // Only now, the version known to be ours. Readers and one writer at
        // once; a reader never waits for a learn.
        QSqlQuery wal(db);
        wal.exec(QStringLiteral("PRAGMA journal_mode=WAL"));
        // With the log, a commit is safe from a crash of the program
        // without waiting for the disk at every page; a learn of a whole
        // construction keeps its index pages in memory.
        wal.exec(QStringLiteral("PRAGMA synchronous=NORMAL"));
        wal.exec(QStringLiteral("PRAGMA cache_size=-65536"));
    }
    if (v < Verze) {
        // Another program may be creating or raising the same book: asked
        // again once this one may write (on a server, under a lock of its
        // own, as two creating the same tables at once collide).
        TTransakce transakce(*this, QStringLiteral("Ceník nelze připravit"), true);
        v = verze();
        ZkontrolujVerzi(v);
        if (v == 0) {
            VytvorVerzi2(q);
            v = 2;
        }
        // The numbered steps, each from its version to the next.
        using TKrok = void (TCenik::*)(QSqlQuery&);
        static const std::map<int, TKrok> Kroky{{1, &TCenik::PovysZVerze1}};
        for (; v < Verze; ++v) {
            const auto krok = Kroky.find(v);
            if (krok == Kroky.end())
                throw ECenik(QStringLiteral("Ceník verze %1 neumí tento program převést").arg(v));
            (this->*krok->second)(q);
        }
        for (const QString& prikaz : {QStringLiteral("DELETE FROM cenik_verze"),
                                      QStringLiteral("INSERT INTO cenik_verze (verze) VALUES (%1)").arg(Verze)})
            if (!q.exec(prikaz))
                Selhalo(QStringLiteral("Ceník nelze připravit"), q.lastError(), FPostgres);
        transakce.Potvrd();
    }
    if (!FPostgres) {
        if (!q.exec(QStringLiteral("SELECT COUNT(*) FROM sqlite_master WHERE name = 'nazvy_fts'")))
            Selhalo(QStringLiteral("Ceník nelze přečíst"), q.lastError(), FPostgres);
        FTrigramy = q.next() && q.value(0).toInt() > 0;
        q.finish();
    }
}

void TCenik::Zacni(const QString& co, bool schema) const
{
    if (FJenCteni)
        throw ECenik(co + QStringLiteral(": soubor ceníku je jen pro čtení"));
    QSqlDatabase db = Db(FSpojeni);
    if (FPostgres) {
        if (!db.transaction())
            Selhalo(co, db.lastError(), FPostgres);
        if (!schema)
            return;
        // Creating or raising the schema one client at a time: the
        // server's catalogue takes two creating the same table at once as
        // a duplicate. Held to the transaction's end.
        QSqlQuery zamek(db);
        if (!zamek.exec(QStringLiteral("SELECT pg_advisory_xact_lock(%1)").arg(ZamekSchematu))) {
            const QSqlError chyba = zamek.lastError();
            db.rollback();
            Selhalo(co, chyba, FPostgres);
        }
        return;
    }
    // SQLite's reading transaction that then writes fails at once when
    // another program wrote meanwhile; one that writes from its start waits.
    QSqlQuery q(db);
    if (!q.exec(QStringLiteral("BEGIN IMMEDIATE")))
        Selhalo(co, q.lastError(), FPostgres);
}

void TCenik::VytvorVerzi2(QSqlQuery& q)
{
    const QString id = FPostgres ? QStringLiteral("id BIGSERIAL PRIMARY KEY") : QStringLiteral("id INTEGER PRIMARY KEY");
    // Numbers compare by code point on both, so that a prefix is a range
    // of the index.
    const QString kodovy = FPostgres ? QStringLiteral(" COLLATE \"C\"") : QString();
    const QStringList prikazy{
        QStringLiteral("CREATE TABLE IF NOT EXISTS cenik_verze (verze INTEGER NOT NULL)"),
        QStringLiteral("CREATE TABLE zdroje (%1, datum TEXT NOT NULL, stavba_cislo TEXT NOT NULL, "
                       "stavba_nazev TEXT NOT NULL, soubor TEXT NOT NULL, uzivatel TEXT NOT NULL)")
            .arg(id),
        QStringLiteral("CREATE TABLE ceny (%1, zdroj BIGINT NOT NULL REFERENCES zdroje (id), cislo TEXT%2 NOT NULL, "
                       "mj TEXT NOT NULL, nazev TEXT NOT NULL, nazev_slozeny TEXT NOT NULL, jcena TEXT NOT NULL, "
                       "obch_nazev TEXT NOT NULL, klic TEXT NOT NULL UNIQUE)")
            .arg(id, kodovy),
        QStringLiteral("CREATE INDEX ceny_cislo ON ceny (cislo, mj)"),
        QStringLiteral("CREATE INDEX ceny_nazev ON ceny (nazev_slozeny, mj)"),
        // A source goes with its last record; the server checks the
        // reference from every record at a delete.
        QStringLiteral("CREATE INDEX ceny_zdroj ON ceny (zdroj)"),
        // A search for a common word reads the newest sources first.
        QStringLiteral("CREATE INDEX zdroje_datum ON zdroje (datum)"),
        // The names once each: a search looks among them, not among every
        // price a name was ever given.
        QStringLiteral("CREATE TABLE nazvy (%1, slozeny TEXT NOT NULL UNIQUE)").arg(id),
    };
    for (const QString& prikaz : prikazy)
        if (!q.exec(prikaz))
            Selhalo(QStringLiteral("Ceník nelze připravit"), q.lastError(), FPostgres);
    // A search for part of a name uses an index of its triples of letters
    // where the database has one; without it, it reads every name.
    const QStringList trigramy =
        FPostgres ? QStringList{QStringLiteral("CREATE EXTENSION IF NOT EXISTS pg_trgm"),
                                QStringLiteral("CREATE INDEX nazvy_trigramy ON nazvy USING gin (slozeny gin_trgm_ops)")}
                  : QStringList{QStringLiteral("CREATE VIRTUAL TABLE nazvy_fts USING fts5(slozeny, content='nazvy', "
                                               "content_rowid='id', tokenize='trigram')"),
                                QStringLiteral("CREATE TRIGGER nazvy_pridany AFTER INSERT ON nazvy BEGIN "
                                               "INSERT INTO nazvy_fts (rowid, slozeny) VALUES (new.id, new.slozeny); END"),
                                QStringLiteral("CREATE TRIGGER nazvy_odebrany AFTER DELETE ON nazvy BEGIN "
                                               "INSERT INTO nazvy_fts (nazvy_fts, rowid, slozeny) "
                                               "VALUES ('delete', old.id, old.slozeny); END")};
    q.exec(QStringLiteral("SAVEPOINT trigramy"));
    bool vse = true;
    for (const QString& prikaz : trigramy)
        vse = vse && q.exec(prikaz);
    q.exec(vse ? QStringLiteral("RELEASE SAVEPOINT trigramy") : QStringLiteral("ROLLBACK TO SAVEPOINT trigramy"));
}

void TCenik::PovysZVerze1(QSqlQuery& q)
{
    // The first books kept the source on every record; they move into the
    // tables of version 2 in the same transaction, or stay as they were.
    for (const char* prikaz : {"DROP INDEX ceny_cislo", "DROP INDEX ceny_nazev", "ALTER TABLE ceny RENAME TO ceny_v1"})
        if (!q.exec(QLatin1String(prikaz)))
            Selhalo(QStringLiteral("Ceník nelze převést na novou verzi"), q.lastError(), FPostgres);
    VytvorVerzi2(q);
    const QStringList prikazy{
        QStringLiteral("INSERT INTO zdroje (datum, stavba_cislo, stavba_nazev, soubor, uzivatel) "
                       "SELECT DISTINCT datum, stavba_cislo, stavba_nazev, soubor, uzivatel FROM ceny_v1"),
        QStringLiteral("INSERT INTO ceny (zdroj, cislo, mj, nazev, nazev_slozeny, jcena, obch_nazev, klic) "
                       "SELECT z.id, v.cislo, v.mj, v.nazev, v.nazev_slozeny, v.jcena, v.obch_nazev, v.klic "
                       "FROM ceny_v1 v JOIN zdroje z ON z.datum = v.datum AND z.stavba_cislo = v.stavba_cislo AND "
                       "z.stavba_nazev = v.stavba_nazev AND z.soubor = v.soubor AND z.uzivatel = v.uzivatel "
                       "ORDER BY v.id"),
        QStringLiteral("INSERT INTO nazvy (slozeny) SELECT DISTINCT nazev_slozeny FROM ceny WHERE nazev_slozeny <> ''"),
        QStringLiteral("DROP TABLE ceny_v1"),
    };
    for (const QString& prikaz : prikazy)
        if (!q.exec(prikaz))
            Selhalo(QStringLiteral("Ceník nelze převést na novou verzi"), q.lastError(), FPostgres);
}

int TCenik::Pridej(const std::vector<TZaznam>& zaznamy)
{
    if (zaznamy.empty())
        return 0;
    QSqlDatabase db = Db(FSpojeni);
    const QString co = QStringLiteral("Do ceníku nelze zapisovat");
    // What needs no book is made before the book is locked: another
    // program's learn waits only for the writing.
    std::vector<QString> slozene;
    slozene.reserve(zaznamy.size());
    std::set<QString> noveNazvy;
    for (const TZaznam& z : zaznamy) {
        slozene.push_back(QString::fromStdString(SlozenyNazev(z.Nazev)));
        if (!slozene.back().isEmpty())
            noveNazvy.insert(slozene.back());
    }
    // The names go in in one statement: the index of letter triples writes
    // what it holds at every statement's end, and a statement per name
    // made a hundred thousand little pieces of it.
    QString nazvyJson;
    if (!FPostgres) {
        nazvyJson = u'[';
        for (const QString& n : noveNazvy) {
            if (nazvyJson.size() > 1)
                nazvyJson += u',';
            PridejJson(nazvyJson, n);
        }
        nazvyJson += u']';
    }
    TTransakce transakce(*this, co);
    int novych = 0;
    {
        auto priprav = [&](const QString& sql) {
            QSqlQuery q(db);
            if (!q.prepare(sql))
                Selhalo(co, q.lastError(), FPostgres);
            return q;
        };
        auto proved = [&](QSqlQuery& q) {
            if (!q.exec())
                Selhalo(co, q.lastError(), FPostgres);
        };
        // The sources, once each: one learn is one, an imported book brings its own.
        using TZdroj = std::tuple<QString, QString, QString, QString, QString>;
        std::map<TZdroj, qint64> zdroje;
        std::vector<qint64> zdrojZaznamu;
        zdrojZaznamu.reserve(zaznamy.size());
        std::vector<qint64> noveZdroje;
        QSqlQuery najdi = priprav(QStringLiteral("SELECT id FROM zdroje WHERE datum = ? AND stavba_cislo = ? AND "
                                                 "stavba_nazev = ? AND soubor = ? AND uzivatel = ?"));
        QSqlQuery zaloz = priprav(QStringLiteral("INSERT INTO zdroje (datum, stavba_cislo, stavba_nazev, soubor, uzivatel) "
                                                 "VALUES (?, ?, ?, ?, ?)%1")
                                      .arg(FPostgres ? QStringLiteral(" RETURNING id") : QString()));
        for (const TZaznam& z : zaznamy) {
            const TZdroj zdroj{z.Datum.toUTC().toString(Qt::ISODateWithMs), z.StavbaCislo, z.StavbaNazev,
                               z.Soubor, z.Uzivatel};
            auto [kde, nove] = zdroje.try_emplace(zdroj, 0);
            if (nove) {
                const QVariantList hodnoty{std::get<0>(zdroj), std::get<1>(zdroj), std::get<2>(zdroj),
                                           std::get<3>(zdroj), std::get<4>(zdroj)};
                for (int i = 0; i < hodnoty.size(); ++i)
                    najdi.bindValue(i, hodnoty[i].toString().isNull() ? QStringLiteral("") : hodnoty[i]);
                proved(najdi);
                if (najdi.next()) {
                    kde->second = najdi.value(0).toLongLong();
                } else {
                    for (int i = 0; i < hodnoty.size(); ++i)
                        zaloz.bindValue(i, hodnoty[i].toString().isNull() ? QStringLiteral("") : hodnoty[i]);
                    proved(zaloz);
                    kde->second = FPostgres && zaloz.next() ? zaloz.value(0).toLongLong() : zaloz.lastInsertId().toLongLong();
                    noveZdroje.push_back(kde->second);
                }
                najdi.finish();
            }
            zdrojZaznamu.push_back(kde->second);
        }

        const QString ceny = QStringLiteral("INSERT INTO ceny (zdroj, cislo, mj, nazev, nazev_slozeny, jcena, obch_nazev, klic) ");
        const QString nazvy = QStringLiteral("INSERT INTO nazvy (slozeny) ");
        if (sqlite3* sqlite = Sqlite(db)) {
            // A statement for a row is what SQLite does best.
            TPrikaz cena = PripravSqlite(sqlite, ceny + QStringLiteral("VALUES (?, ?, ?, ?, ?, ?, ?, ?) ON CONFLICT DO NOTHING"), co);
            for (size_t r = 0; r < zaznamy.size(); ++r) {
                const TZaznam& z = zaznamy[r];
                sqlite3_bind_int64(cena.get(), 1, zdrojZaznamu[r]);
                int i = 2;
                for (const QString* hodnota : std::initializer_list<const QString*>{&z.Cislo, &z.MJ, &z.Nazev, &slozene[r], &z.JCena, &z.ObchNazev, &z.Klic})
                    VazText(cena.get(), i++, *hodnota);
                if (sqlite3_step(cena.get()) != SQLITE_DONE)
                    Selhalo(co, ChybaSqlite(sqlite), false);
                novych += sqlite3_changes(sqlite);
                sqlite3_reset(cena.get());
            }
            TPrikaz nazev = PripravSqlite(sqlite, nazvy + QStringLiteral("SELECT value FROM json_each(?) WHERE true "
                                                                         "ON CONFLICT DO NOTHING"),
                                          co);
            VazText(nazev.get(), 1, nazvyJson);
            if (sqlite3_step(nazev.get()) != SQLITE_DONE)
                Selhalo(co, ChybaSqlite(sqlite), false);
        } else {
            // Many rows to a statement, and all of them one value: a server
            // answers each statement over the network, the driver takes its
            // time over every value, and a construction has a hundred
            // thousand prices. The server takes the rows apart.
            constexpr size_t Davka = 2048;
            const QString radky = QStringLiteral(" FROM jsonb_array_elements(CAST(? AS jsonb)) AS r (value) ON CONFLICT DO NOTHING");
            QSqlQuery cena = priprav(ceny + QStringLiteral("SELECT CAST(r.value->>0 AS bigint), r.value->>1, r.value->>2, "
                                                           "r.value->>3, r.value->>4, r.value->>5, r.value->>6, r.value->>7") +
                                     radky);
            QSqlQuery nazev = priprav(nazvy + QStringLiteral("SELECT r.value->>0") + radky);
            QString json;
            for (size_t od = 0; od < zaznamy.size(); od += Davka) {
                const size_t radku = std::min(Davka, zaznamy.size() - od);
                json = u'[';
                for (size_t r = od; r < od + radku; ++r) {
                    const TZaznam& z = zaznamy[r];
                    json += r == od ? QStringLiteral("[") : QStringLiteral(",[");
                    json += QString::number(zdrojZaznamu[r]);
                    for (const QString* hodnota : std::initializer_list<const QString*>{&z.Cislo, &z.MJ, &z.Nazev, &slozene[r], &z.JCena, &z.ObchNazev, &z.Klic}) {
                        json += u',';
                        PridejJson(json, *hodnota);
                    }
                    json += u']';
                }
                json += u']';
                cena.bindValue(0, json);
                proved(cena);
                novych += std::max(0, cena.numRowsAffected());
            }
            for (auto it = noveNazvy.begin(); it != noveNazvy.end();) {
                json = u'[';
                for (size_t r = 0; r < Davka && it != noveNazvy.end(); ++r, ++it) {
                    json += r == 0 ? QStringLiteral("[") : QStringLiteral(",[");
                    PridejJson(json, *it);
                    json += u']';
                }
                json += u']';
                nazev.bindValue(0, json);
                proved(nazev);
            }
        }
        // A learn of what the book had already leaves no source behind.
        if (!noveZdroje.empty()) {
            QSqlQuery prazdny = priprav(QStringLiteral("DELETE FROM zdroje WHERE id = ? AND NOT EXISTS "
                                                       "(SELECT 1 FROM ceny WHERE zdroj = ?)"));
            for (const qint64 id : noveZdroje) {
                prazdny.bindValue(0, id);
                prazdny.bindValue(1, id);
                proved(prazdny);
            }
        }
    }
    transakce.Potvrd();
    // The server plans by what it knows of the tables: after a large learn
    // into a young book, a search for one name read a million records
    // before it was told. Only the owner may; the others' are noted and
    // the server's own cleaner does it later.
    if (FPostgres && novych >= 10000)
        QSqlQuery(db).exec(QStringLiteral("ANALYZE ceny, nazvy, zdroje"));
    return novych;
}

std::vector<TCenik::TZaznam> TCenik::Vyber(const QString& podminka, const QVariantList& hodnoty, const QString& razeni,
                                           int limit) const
{
    QString sql = QLatin1String(::Vyber) + QStringLiteral(" WHERE ") + podminka + QStringLiteral(" ORDER BY ") + razeni;
    if (limit > 0)
        sql += QStringLiteral(" LIMIT %1").arg(limit);
    TRadky radky(Db(FSpojeni), FPostgres, sql, hodnoty, QStringLiteral("V ceníku nelze hledat"));
    std::vector<TZaznam> nalezene;
    while (radky.Dalsi())
        nalezene.push_back(radky.Zaznam());
    return nalezene;
}

TCenik::TPosledni TCenik::Posledni() const
{
    TPosledni posledni;
    TRadky radky(Db(FSpojeni), FPostgres, QLatin1String(::Vyber) + QStringLiteral(" ORDER BY z.datum DESC, c.id DESC"), {},
                 QStringLiteral("Ceník nelze přečíst"));
    // Newest first: the first price of a key is its latest, the older
    // ones are not even copied.
    QString slozeny;
    while (radky.Dalsi()) {
        TZaznam z = radky.Zaznam(&slozeny);
        const bool podleCisla = !z.Cislo.isEmpty() && !posledni.PodleCisla.contains({z.Cislo, z.MJ});
        std::string nazev = slozeny.toStdString();
        if (!nazev.empty() && !posledni.PodleNazvu.contains({nazev, z.MJ})) {
            if (podleCisla)
                posledni.PodleCisla.try_emplace({z.Cislo, z.MJ}, z);
            const QString mj = z.MJ;
            posledni.PodleNazvu.try_emplace({std::move(nazev), mj}, std::move(z));
        } else if (podleCisla) {
            const std::pair<QString, QString> klic{z.Cislo, z.MJ};
            posledni.PodleCisla.try_emplace(klic, std::move(z));
        }
    }
    return posledni;
}

std::vector<TCenik::TZaznam> TCenik::Hledej(const QString& text, int limit) const
{
    const QString hledane = text.trimmed();
    if (hledane.isEmpty() || limit <= 0)
        return {};
    const QString slozeny = QString::fromStdString(SlozenyNazev(hledane));
    const QString co = QStringLiteral("V ceníku nelze hledat");
    // The names that contain the text, found among the names by the index
    // of their letter triples where there is one; a number by its prefix's
    // range.
    // One or two letters are in most names of a big book: they find the
    // names that start with them, by the names' own index (SQLite's GLOB
    // on its binary index, the server's letter triples, which keep a
    // name's start), as the help says.
    const bool kratky = slozeny.size() < NejkratsiCast;
    QString nazvy;
    QVariant vzor;
    if (kratky && !FPostgres) {
        nazvy = QStringLiteral("nazvy n WHERE n.slozeny GLOB ?");
        QString glob;
        for (const QChar c : slozeny)
            glob += c == u'*' || c == u'?' || c == u'[' ? QStringLiteral("[%1]").arg(c) : QString(c);
        vzor = glob + u'*';
    } else if (kratky) {
        nazvy = QStringLiteral("nazvy n WHERE n.slozeny LIKE ? ESCAPE '\\'");
        vzor = BezZastupnych(slozeny) + u'%';
    } else if (FTrigramy) {
        nazvy = QStringLiteral("nazvy_fts n WHERE n.slozeny MATCH ?");
        QString fraze = slozeny;
        vzor = u'"' + fraze.replace(u'"', QStringLiteral("\"\"")) + u'"';
    } else {
        nazvy = QStringLiteral("nazvy n WHERE n.slozeny LIKE ? ESCAPE '\\'");
        vzor = u'%' + BezZastupnych(slozeny) + u'%';
    }
    const QVariant vzorLike = (kratky ? QString() : QStringLiteral("%")) + BezZastupnych(slozeny) + u'%';
    const QString predpona = ZaPredponou(hledane);

    // A text few records have is found by the indexes and sorted; one that
    // half the book has would sort half the book for the newest two
    // hundred. Counted up to a bound, without building the whole set.
    constexpr int Mez = 5000;
    TRadky pocet(Db(FSpojeni), FPostgres,
                 QStringLiteral("SELECT (SELECT COUNT(*) FROM (SELECT 1 FROM ceny WHERE cislo >= ? AND cislo < ? LIMIT %1) a), "
                                "(SELECT COUNT(*) FROM (SELECT 1 FROM %2 AND EXISTS (SELECT 1 FROM ceny c WHERE "
                                "c.nazev_slozeny = n.slozeny) LIMIT %1) b)")
                     .arg(Mez)
                     .arg(nazvy),
                 {hledane, predpona, vzor}, co);
    const bool malo = pocet.Dalsi() && pocet.Cislo(0) + pocet.Cislo(1) < Mez;
    if (malo)
        return Vyber(QStringLiteral("c.id IN (SELECT id FROM ceny WHERE cislo >= ? AND cislo < ? UNION "
                                    "SELECT c2.id FROM ceny c2 WHERE c2.nazev_slozeny IN (SELECT n.slozeny FROM %1))")
                         .arg(nazvy),
                     {hledane, predpona, vzor}, QStringLiteral("z.datum DESC, c.id DESC"), limit);

    // Many: the newest sources first, each one's records by its index,
    // until there are enough.
    std::vector<TZaznam> nalezene;
    constexpr int Davka = 256;
    for (int od = 0; int(nalezene.size()) < limit; od += Davka) {
        TRadky zdroje(Db(FSpojeni), FPostgres,
                      QStringLiteral("SELECT id FROM zdroje ORDER BY datum DESC, id DESC LIMIT %1 OFFSET %2").arg(Davka).arg(od),
                      {}, co);
        std::vector<qint64> dalsi;
        while (zdroje.Dalsi())
            dalsi.push_back(zdroje.Cislo(0));
        for (size_t i = 0; i < dalsi.size() && int(nalezene.size()) < limit; ++i)
            for (TZaznam& z : Vyber(QStringLiteral("c.zdroj = ? AND ((c.cislo >= ? AND c.cislo < ?) OR "
                                                   "c.nazev_slozeny LIKE ? ESCAPE '\\')"),
                                   {dalsi[i], hledane, predpona, vzorLike}, QStringLiteral("c.id DESC"),
                                   limit - int(nalezene.size())))
                nalezene.push_back(std::move(z));
        if (dalsi.size() < size_t(Davka))
            break;
    }
    std::stable_sort(nalezene.begin(), nalezene.end(), [](const TZaznam& a, const TZaznam& b) {
        return a.Datum != b.Datum ? a.Datum > b.Datum : a.Id > b.Id;
    });
    return nalezene;
}

std::vector<TCenik::TZaznam> TCenik::Historie(const TZaznam& zaznam) const
{
    if (!zaznam.Cislo.isEmpty())
        return Vyber(QStringLiteral("c.cislo = ? AND c.mj = ?"), {zaznam.Cislo, zaznam.MJ},
                     QStringLiteral("z.datum DESC, c.id DESC"), 0);
    return Vyber(QStringLiteral("c.nazev_slozeny = ? AND c.mj = ? AND c.cislo = ''"),
                 {QString::fromStdString(SlozenyNazev(zaznam.Nazev)), zaznam.MJ},
                 QStringLiteral("z.datum DESC, c.id DESC"), 0);
}

int TCenik::Smaz(const std::vector<qint64>& id)
{
    if (id.empty())
        return 0;
    QSqlDatabase db = Db(FSpojeni);
    const QString co = QStringLiteral("Z ceníku nelze mazat");
    TTransakce transakce(*this, co);
    int smazano = 0;
    {
        QSqlQuery q(db);
        // A name no record has any more is no longer found.
        if (!q.prepare(QStringLiteral("DELETE FROM ceny WHERE id = ? RETURNING nazev_slozeny, zdroj")))
            Selhalo(co, q.lastError(), FPostgres);
        std::set<QString> nazvy;
        std::set<qint64> zdroje;
        for (const qint64 i : id) {
            q.bindValue(0, i);
            if (!q.exec())
                Selhalo(co, q.lastError(), FPostgres);
            while (q.next()) {
                ++smazano;
                nazvy.insert(q.value(0).toString());
                zdroje.insert(q.value(1).toLongLong());
            }
        }
        QSqlQuery nazev(db);
        nazev.prepare(QStringLiteral("DELETE FROM nazvy WHERE slozeny = ? AND NOT EXISTS "
                                     "(SELECT 1 FROM ceny WHERE nazev_slozeny = ?)"));
        for (const QString& n : nazvy) {
            nazev.bindValue(0, n);
            nazev.bindValue(1, n);
            if (!nazev.exec())
                Selhalo(co, nazev.lastError(), FPostgres);
        }
        QSqlQuery zdroj(db);
        zdroj.prepare(QStringLiteral("DELETE FROM zdroje WHERE id = ? AND NOT EXISTS (SELECT 1 FROM ceny WHERE zdroj = ?)"));
        for (const qint64 z : zdroje) {
            zdroj.bindValue(0, z);
            zdroj.bindValue(1, z);
            if (!zdroj.exec())
                Selhalo(co, zdroj.lastError(), FPostgres);
        }
    }
    transakce.Potvrd();
    return smazano;
}

void TCenik::Projdi(const std::function<void(const TZaznam&)>& zpracuj) const
{
    TRadky radky(Db(FSpojeni), FPostgres, QLatin1String(::Vyber) + QStringLiteral(" ORDER BY z.datum, c.id"), {},
                 QStringLiteral("Ceník nelze přečíst"));
    while (radky.Dalsi())
        zpracuj(radky.Zaznam());
}

qint64 TCenik::Pocet() const
{
    QSqlQuery q(Db(FSpojeni));
    if (!q.exec(QStringLiteral("SELECT COUNT(*) FROM ceny")))
        Selhalo(QStringLiteral("Ceník nelze přečíst"), q.lastError(), FPostgres);
    return q.next() ? q.value(0).toLongLong() : 0;
}
