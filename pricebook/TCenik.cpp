#include "pricebook/TCenik.h"

#include "document/TRejstrik.h"
#include "pricebook/ECenik.h"

#include <QDir>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QStandardPaths>
#include <QUrl>
#include <QUrlQuery>
#include <QUuid>
#include <QVariant>

#include <algorithm>

namespace {

QSqlDatabase Db(const QString& spojeni)
{
    return QSqlDatabase::database(spojeni, false);
}

/// The database's own words after ours: they name the file or the server's reason.
[[noreturn]] void Selhalo(const QString& co, const QSqlError& chyba)
{
    QString duvod = chyba.databaseText().trimmed();
    if (duvod.isEmpty())
        duvod = chyba.driverText().trimmed();
    throw ECenik(QStringLiteral("%1: %2").arg(co, duvod));
}

QSqlQuery Dotaz(const QString& spojeni, const QString& sql)
{
    QSqlQuery q(Db(spojeni));
    if (!q.prepare(sql))
        Selhalo(QStringLiteral("Ceník nelze přečíst"), q.lastError());
    return q;
}

void Proved(QSqlQuery& q, const QString& co)
{
    if (!q.exec())
        Selhalo(co, q.lastError());
}

/// "%" and "_" of the user's text match themselves in LIKE.
QString BezZastupnych(QString text)
{
    text.replace(u'\\', QStringLiteral("\\\\"));
    text.replace(u'%', QStringLiteral("\\%"));
    text.replace(u'_', QStringLiteral("\\_"));
    return text;
}

TCenik::TZaznam Zaznam(const QSqlQuery& q)
{
    TCenik::TZaznam z;
    z.Cislo = q.value(0).toString();
    z.MJ = q.value(1).toString();
    z.Nazev = q.value(2).toString();
    z.JCena = q.value(3).toString();
    z.ObchNazev = q.value(4).toString();
    z.Datum = QDateTime::fromString(q.value(5).toString(), Qt::ISODate);
    z.StavbaCislo = q.value(6).toString();
    z.StavbaNazev = q.value(7).toString();
    z.Soubor = q.value(8).toString();
    z.Uzivatel = q.value(9).toString();
    z.Klic = q.value(10).toString();
    return z;
}

const char* const Sloupce = "cislo, mj, nazev, jcena, obch_nazev, datum, stavba_cislo, stavba_nazev, soubor, uzivatel, klic";

} // namespace

TCenik::TCenik(const QString& uri)
    : FSpojeni(QStringLiteral("cenik-%1").arg(QUuid::createUuid().toString(QUuid::WithoutBraces)))
{
    const QUrl url(uri);
    FPostgres = url.scheme() == u"postgresql" || url.scheme() == u"postgres";
    QSqlDatabase db = QSqlDatabase::addDatabase(FPostgres ? QStringLiteral("QPSQL") : QStringLiteral("QSQLITE"), FSpojeni);
    if (!db.isValid())
        throw ECenik(QStringLiteral("Ovladač databáze pro ceník (%1) není nainstalován")
                         .arg(FPostgres ? QStringLiteral("PostgreSQL") : QStringLiteral("SQLite")));
    if (FPostgres) {
        // The password is never part of what is kept: PostgreSQL's own
        // password file gives it (or the caller, for this session).
        db.setHostName(url.host());
        if (url.port() > 0)
            db.setPort(url.port());
        db.setUserName(url.userName());
        db.setPassword(url.password());
        db.setDatabaseName(url.path().mid(1));
        const QUrlQuery query(url);
        QStringList volby{QStringLiteral("connect_timeout=10")};
        if (query.hasQueryItem(QStringLiteral("sslmode")))
            volby << QStringLiteral("sslmode=%1").arg(query.queryItemValue(QStringLiteral("sslmode")));
        if (query.hasQueryItem(QStringLiteral("host"))) // a socket folder, as libpq takes it
            db.setHostName(query.queryItemValue(QStringLiteral("host")));
        db.setConnectOptions(volby.join(u';'));
    } else {
        const QString cesta = uri.startsWith(QStringLiteral("file://")) ? url.toLocalFile() : uri;
        QDir().mkpath(QFileInfo(cesta).absolutePath());
        db.setDatabaseName(cesta);
        // Another program learning into the same book waits its turn.
        db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=10000"));
    }
    if (!db.open()) {
        const QSqlError chyba = db.lastError();
        db = QSqlDatabase();
        QSqlDatabase::removeDatabase(FSpojeni);
        Selhalo(FPostgres ? QStringLiteral("Ke sdílenému ceníku se nelze připojit")
                          : QStringLiteral("Ceník %1 nelze otevřít").arg(uri),
                chyba);
    }
    try {
        Priprav();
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
    return QDir(QStandardPaths::writableLocation(QStandardPaths::AppDataLocation)).filePath(QStringLiteral("cenik.sqlite"));
}

void TCenik::Priprav()
{
    QSqlDatabase db = Db(FSpojeni);
    if (!FPostgres) {
        // Readers and one writer at once; a reader never waits for a learn.
        QSqlQuery wal(db);
        wal.exec(QStringLiteral("PRAGMA journal_mode=WAL"));
        // With the log, a commit is safe from a crash of the program
        // without waiting for the disk at every page; a learn of a whole
        // construction keeps its index pages in memory.
        wal.exec(QStringLiteral("PRAGMA synchronous=NORMAL"));
        wal.exec(QStringLiteral("PRAGMA cache_size=-65536"));
    }
    if (!db.transaction())
        Selhalo(QStringLiteral("Ceník nelze připravit"), db.lastError());
    try {
        QSqlQuery q(db);
        // Asked first: the server would tell every open that the table exists.
        if (!q.exec(FPostgres ? QStringLiteral("SELECT to_regclass('cenik_verze') IS NOT NULL")
                              : QStringLiteral("SELECT COUNT(*) FROM sqlite_master WHERE type = 'table' AND "
                                               "name = 'cenik_verze'")))
            Selhalo(QStringLiteral("Ceník nelze přečíst"), q.lastError());
        const bool existuje = q.next() && q.value(0).toBool();
        if (!existuje && !q.exec(QStringLiteral("CREATE TABLE IF NOT EXISTS cenik_verze (verze INTEGER NOT NULL)")))
            Selhalo(QStringLiteral("Ceník nelze připravit"), q.lastError());
        if (!q.exec(QStringLiteral("SELECT verze FROM cenik_verze")))
            Selhalo(QStringLiteral("Ceník nelze přečíst"), q.lastError());
        const int verze = q.next() ? q.value(0).toInt() : 0;
        if (verze > Verze)
            throw ECenik(QStringLiteral("Ceník má verzi %1, tento program zná jen verzi %2; nic v něm nebylo změněno. "
                                        "Použijte novější program.")
                             .arg(verze)
                             .arg(Verze));
        if (verze < 1) {
            const QString id = FPostgres ? QStringLiteral("id BIGSERIAL PRIMARY KEY")
                                         : QStringLiteral("id INTEGER PRIMARY KEY AUTOINCREMENT");
            const QStringList prikazy{
                QStringLiteral("CREATE TABLE ceny (%1, cislo TEXT NOT NULL, mj TEXT NOT NULL, nazev TEXT NOT NULL, "
                               "nazev_slozeny TEXT NOT NULL, jcena TEXT NOT NULL, obch_nazev TEXT NOT NULL, "
                               "datum TEXT NOT NULL, stavba_cislo TEXT NOT NULL, stavba_nazev TEXT NOT NULL, "
                               "soubor TEXT NOT NULL, uzivatel TEXT NOT NULL, klic TEXT NOT NULL UNIQUE)")
                    .arg(id),
                QStringLiteral("CREATE INDEX ceny_cislo ON ceny (cislo, mj)"),
                QStringLiteral("CREATE INDEX ceny_nazev ON ceny (nazev_slozeny, mj)"),
                QStringLiteral("DELETE FROM cenik_verze"),
                QStringLiteral("INSERT INTO cenik_verze (verze) VALUES (1)"),
            };
            for (const QString& prikaz : prikazy)
                if (!q.exec(prikaz))
                    Selhalo(QStringLiteral("Ceník nelze připravit"), q.lastError());
        }
    } catch (...) {
        db.rollback();
        throw;
    }
    if (!db.commit())
        Selhalo(QStringLiteral("Ceník nelze připravit"), db.lastError());
}

int TCenik::Pridej(const std::vector<TZaznam>& zaznamy)
{
    if (zaznamy.empty())
        return 0;
    QSqlDatabase db = Db(FSpojeni);
    if (!db.transaction())
        Selhalo(QStringLiteral("Do ceníku nelze zapisovat"), db.lastError());
    int novych = 0;
    try {
        // Many rows to a statement: a server answers each statement over the
        // network, and a construction has a hundred thousand prices.
        constexpr size_t Davka = 256;
        auto prikaz = [this](size_t radku) {
            QStringList hodnoty;
            for (size_t i = 0; i < radku; ++i)
                hodnoty << QStringLiteral("(?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)");
            return Dotaz(FSpojeni, QStringLiteral("INSERT INTO ceny (%1, nazev_slozeny) VALUES %2 ON CONFLICT (klic) DO NOTHING")
                                       .arg(QLatin1String(Sloupce), hodnoty.join(u',')));
        };
        QSqlQuery plna = prikaz(std::min(Davka, zaznamy.size()));
        for (size_t od = 0; od < zaznamy.size(); od += Davka) {
            const size_t radku = std::min(Davka, zaznamy.size() - od);
            QSqlQuery zbytek;
            QSqlQuery& q = radku == Davka || od == 0 ? plna : (zbytek = prikaz(radku));
            int i = 0;
            for (size_t r = od; r < od + radku; ++r) {
                const TZaznam& z = zaznamy[r];
                for (const QString& hodnota :
                     {z.Cislo, z.MJ, z.Nazev, z.JCena, z.ObchNazev, z.Datum.toUTC().toString(Qt::ISODateWithMs),
                      z.StavbaCislo, z.StavbaNazev, z.Soubor, z.Uzivatel, z.Klic,
                      QString::fromStdString(SlozenyNazev(z.Nazev))})
                    q.bindValue(i++, hodnota.isNull() ? QStringLiteral("") : hodnota); // absent is empty, never NULL
            }
            Proved(q, QStringLiteral("Do ceníku nelze zapisovat"));
            novych += std::max(0, q.numRowsAffected());
        }
    } catch (...) {
        db.rollback();
        throw;
    }
    if (!db.commit()) {
        const QSqlError chyba = db.lastError();
        db.rollback();
        Selhalo(QStringLiteral("Do ceníku nelze zapisovat"), chyba);
    }
    return novych;
}

TCenik::TPosledni TCenik::Posledni() const
{
    TPosledni posledni;
    QSqlQuery q = Dotaz(FSpojeni, QStringLiteral("SELECT %1, nazev_slozeny FROM ceny ORDER BY datum, id").arg(QLatin1String(Sloupce)));
    q.setForwardOnly(true);
    Proved(q, QStringLiteral("Ceník nelze přečíst"));
    // Oldest first: a later price of the same key takes the earlier one's place.
    while (q.next()) {
        const TZaznam z = Zaznam(q);
        if (!z.Cislo.isEmpty())
            posledni.PodleCisla[{z.Cislo, z.MJ}] = z;
        const std::string nazev = q.value(11).toString().toStdString();
        if (!nazev.empty())
            posledni.PodleNazvu[{nazev, z.MJ}] = z;
    }
    return posledni;
}

std::vector<TCenik::TZaznam> TCenik::Hledej(const QString& text, int limit) const
{
    std::vector<TZaznam> nalezene;
    const QString hledane = text.trimmed();
    if (hledane.isEmpty())
        return nalezene;
    QSqlQuery q = Dotaz(FSpojeni, QStringLiteral("SELECT %1 FROM ceny WHERE cislo LIKE ? ESCAPE '\\' OR nazev_slozeny "
                                                 "LIKE ? ESCAPE '\\' ORDER BY datum DESC, id DESC LIMIT ?")
                                      .arg(QLatin1String(Sloupce)));
    q.bindValue(0, BezZastupnych(hledane) + u'%');
    q.bindValue(1, u'%' + BezZastupnych(QString::fromStdString(SlozenyNazev(hledane))) + u'%');
    q.bindValue(2, limit);
    q.setForwardOnly(true);
    Proved(q, QStringLiteral("V ceníku nelze hledat"));
    while (q.next())
        nalezene.push_back(Zaznam(q));
    return nalezene;
}

qint64 TCenik::Pocet() const
{
    QSqlQuery q = Dotaz(FSpojeni, QStringLiteral("SELECT COUNT(*) FROM ceny"));
    Proved(q, QStringLiteral("Ceník nelze přečíst"));
    return q.next() ? q.value(0).toLongLong() : 0;
}
