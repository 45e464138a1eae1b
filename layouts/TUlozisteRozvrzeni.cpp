#include "layouts/TUlozisteRozvrzeni.h"

#include "pricebook/ECenik.h"

#include <QDir>
#include <QFile>
#include <QSaveFile>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>
#include <QtDebug>

#include <unistd.h>
#include <pwd.h>

TUlozisteRozvrzeni::TUlozisteRozvrzeni(const QString& slozka)
    : FSlozka(slozka)
{
}

TUlozisteRozvrzeni::TUlozisteRozvrzeni(const QString& kniha, const TCenik::TVolby& volby, const QString& uzivatel)
    : FUzivatel(uzivatel)
{
    try {
        FCenik = std::make_unique<TCenik>(kniha, volby);
        // The book's own version stays as it is: a program without layouts
        // still opens the book, and the table is made on the first use.
        if (!FCenik->JenCteni())
            VytvorTabulku();
    } catch (const ECenik& e) {
        FCenik.reset();
        FSelhani = e.Druh();
        qWarning("Rozvržení sloupců se nenačte ani neuloží: %s", qPrintable(e.Zprava()));
    }
}

void TUlozisteRozvrzeni::VytvorTabulku()
{
    QSqlDatabase db = QSqlDatabase::database(FCenik->Spojeni(), false);
    QSqlQuery q(db);
    if (!FCenik->Postgres()) {
        if (!q.exec(QStringLiteral("CREATE TABLE IF NOT EXISTS rozvrzeni (uzivatel TEXT NOT NULL, komponenta TEXT "
                                   "NOT NULL, dokument BLOB NOT NULL, PRIMARY KEY (uzivatel, komponenta))")))
            qWarning("Rozvržení sloupců nelze v ceníku uchovat: %s", qPrintable(q.lastError().text()));
        return;
    }
    // The server's notice that the table is there already would reach
    // the terminal at every start.
    q.exec(QStringLiteral("SET client_min_messages TO warning"));
    // A row is the role's that wrote it, and only its: the policy binds
    // every role but a superuser, the table's owner too. A table of an
    // earlier program (keyed by the login name of the system, open to every
    // role) gets the policy from its owner; another role cannot change it
    // and keeps to its own rows by its queries alone. One program at a time
    // makes it: two first starts must not both create it.
    const QStringList kroky{
        QStringLiteral("SELECT pg_advisory_xact_lock(7345012)"),
        QStringLiteral("CREATE TABLE IF NOT EXISTS rozvrzeni (uzivatel TEXT NOT NULL DEFAULT current_user, "
                       "komponenta TEXT NOT NULL, dokument BYTEA NOT NULL, PRIMARY KEY (uzivatel, komponenta))"),
        QStringLiteral(
            "DO $$ BEGIN "
            "IF NOT EXISTS (SELECT 1 FROM pg_policies WHERE schemaname = current_schema() AND tablename = 'rozvrzeni' "
            "AND policyname = 'rozvrzeni_vlastni') THEN "
            "ALTER TABLE rozvrzeni ALTER COLUMN uzivatel SET DEFAULT current_user; "
            "ALTER TABLE rozvrzeni ENABLE ROW LEVEL SECURITY; "
            "ALTER TABLE rozvrzeni FORCE ROW LEVEL SECURITY; "
            "CREATE POLICY rozvrzeni_vlastni ON rozvrzeni USING (uzivatel = current_user) "
            "WITH CHECK (uzivatel = current_user); "
            "GRANT SELECT, INSERT, UPDATE, DELETE ON rozvrzeni TO PUBLIC; "
            "END IF; END $$"),
    };
    if (!db.transaction()) {
        qWarning("Rozvržení sloupců nelze v ceníku uchovat: %s", qPrintable(db.lastError().text()));
        return;
    }
    for (const QString& krok : kroky)
        if (!q.exec(krok)) {
            const QString chyba = q.lastError().text();
            db.rollback();
            // A table there already, whose policy only its owner may add.
            if (!q.exec(QStringLiteral("SELECT 1 FROM rozvrzeni LIMIT 0")))
                qWarning("Rozvržení sloupců nelze v ceníku uchovat: %s", qPrintable(chyba));
            return;
        }
    if (!db.commit())
        qWarning("Rozvržení sloupců nelze v ceníku uchovat: %s", qPrintable(db.lastError().text()));
}

TUlozisteRozvrzeni::~TUlozisteRozvrzeni() = default;

QString TUlozisteRozvrzeni::UzivatelSystemu()
{
    if (const passwd* pw = getpwuid(getuid()); pw && pw->pw_name)
        return QString::fromLocal8Bit(pw->pw_name);
    return qEnvironmentVariable("USER");
}

QString TUlozisteRozvrzeni::Soubor(const QString& slozka, const QString& komponenta)
{
    return QDir(slozka).filePath(komponenta + QStringLiteral(".rozvrzeni"));
}

std::optional<TRozvrzeni> TUlozisteRozvrzeni::Nacti(const QString& komponenta) const
{
    const QByteArray dokument = Dokument(komponenta);
    if (dokument.isEmpty())
        return std::nullopt;
    QString chyba;
    std::optional<TRozvrzeni> rozvrzeni = TRozvrzeni::ZDokumentu(dokument, &chyba);
    if (!rozvrzeni)
        qWarning("Rozvržení sloupců %s bylo vynecháno: %s", qPrintable(komponenta), qPrintable(chyba));
    return rozvrzeni;
}

bool TUlozisteRozvrzeni::Uloz(const QString& komponenta, const TRozvrzeni& rozvrzeni)
{
    // What a later program wrote stays: this one would drop what it does not know.
    if (const QByteArray ulozeny = Dokument(komponenta); !ulozeny.isEmpty())
        if (const std::optional<TRozvrzeni> stary = TRozvrzeni::ZDokumentu(ulozeny); stary && stary->Novejsi)
            return true;
    if (!UlozDokument(komponenta, rozvrzeni.Dokument()))
        return false;
    if (FCenik && !FMistni.isEmpty())
        QFile::remove(Soubor(FMistni, komponenta));
    return true;
}

QByteArray TUlozisteRozvrzeni::Dokument(const QString& komponenta) const
{
    if (!FCenik) {
        if (FSlozka.isEmpty())
            return {};
        QFile soubor(Soubor(FSlozka, komponenta));
        return soubor.open(QIODevice::ReadOnly) ? soubor.readAll() : QByteArray();
    }
    QSqlQuery q(QSqlDatabase::database(FCenik->Spojeni(), false));
    if (FCenik->Postgres()) {
        q.prepare(QStringLiteral("SELECT dokument FROM rozvrzeni WHERE uzivatel = current_user AND komponenta = ?"));
    } else {
        q.prepare(QStringLiteral("SELECT dokument FROM rozvrzeni WHERE uzivatel = ? AND komponenta = ?"));
        q.addBindValue(FUzivatel);
    }
    q.addBindValue(komponenta);
    if (!q.exec()) {
        qWarning("Rozvržení sloupců %s nelze přečíst: %s", qPrintable(komponenta), qPrintable(q.lastError().text()));
        return {};
    }
    if (q.next())
        return q.value(0).toByteArray();
    // Kept in the folder while the book could not be reached.
    if (FMistni.isEmpty())
        return {};
    QFile mistni(Soubor(FMistni, komponenta));
    return mistni.open(QIODevice::ReadOnly) ? mistni.readAll() : QByteArray();
}

bool TUlozisteRozvrzeni::UlozDokument(const QString& komponenta, const QByteArray& dokument)
{
    if (!FCenik) {
        if (FSlozka.isEmpty())
            return false;
        QDir().mkpath(FSlozka);
        // Whole or not at all: a window closed by a crash keeps the last layout.
        QSaveFile soubor(Soubor(FSlozka, komponenta));
        if (soubor.open(QIODevice::WriteOnly) && soubor.write(dokument) == dokument.size() && soubor.commit())
            return true;
        qWarning("Rozvržení sloupců %s nelze uložit: %s", qPrintable(komponenta), qPrintable(soubor.errorString()));
        return false;
    }
    QSqlQuery q(QSqlDatabase::database(FCenik->Spojeni(), false));
    q.prepare(QStringLiteral("INSERT INTO rozvrzeni (uzivatel, komponenta, dokument) VALUES (%1, ?, ?) "
                             "ON CONFLICT (uzivatel, komponenta) DO UPDATE SET dokument = excluded.dokument")
                  .arg(FCenik->Postgres() ? QStringLiteral("current_user") : QStringLiteral("?")));
    if (!FCenik->Postgres())
        q.addBindValue(FUzivatel);
    q.addBindValue(komponenta);
    q.addBindValue(dokument);
    if (q.exec())
        return true;
    qWarning("Rozvržení sloupců %s nelze uložit: %s", qPrintable(komponenta), qPrintable(q.lastError().text()));
    return false;
}
