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
        QSqlQuery q(QSqlDatabase::database(FCenik->Spojeni(), false));
        const QString blob = FCenik->Postgres() ? QStringLiteral("BYTEA") : QStringLiteral("BLOB");
        // The server's notice that the table is there already would reach
        // the terminal at every start.
        if (FCenik->Postgres())
            q.exec(QStringLiteral("SET client_min_messages TO warning"));
        if (!FCenik->JenCteni()
            && !q.exec(QStringLiteral("CREATE TABLE IF NOT EXISTS rozvrzeni (uzivatel TEXT NOT NULL, komponenta TEXT "
                                      "NOT NULL, dokument %1 NOT NULL, PRIMARY KEY (uzivatel, komponenta))")
                           .arg(blob)))
            qWarning("Rozvržení sloupců nelze v ceníku uchovat: %s", qPrintable(q.lastError().text()));
    } catch (const ECenik& e) {
        FCenik.reset();
        FSelhani = e.Druh();
        qWarning("Rozvržení sloupců se nenačte ani neuloží: %s", qPrintable(e.Zprava()));
    }
}

TUlozisteRozvrzeni::~TUlozisteRozvrzeni() = default;

QString TUlozisteRozvrzeni::UzivatelSystemu()
{
    if (const passwd* pw = getpwuid(getuid()); pw && pw->pw_name)
        return QString::fromLocal8Bit(pw->pw_name);
    return qEnvironmentVariable("USER");
}

QString TUlozisteRozvrzeni::Soubor(const QString& komponenta) const
{
    return QDir(FSlozka).filePath(komponenta + QStringLiteral(".rozvrzeni"));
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
    return UlozDokument(komponenta, rozvrzeni.Dokument());
}

QByteArray TUlozisteRozvrzeni::Dokument(const QString& komponenta) const
{
    if (!FCenik) {
        if (FSlozka.isEmpty())
            return {};
        QFile soubor(Soubor(komponenta));
        return soubor.open(QIODevice::ReadOnly) ? soubor.readAll() : QByteArray();
    }
    QSqlQuery q(QSqlDatabase::database(FCenik->Spojeni(), false));
    q.prepare(QStringLiteral("SELECT dokument FROM rozvrzeni WHERE uzivatel = ? AND komponenta = ?"));
    q.addBindValue(FUzivatel);
    q.addBindValue(komponenta);
    if (!q.exec()) {
        qWarning("Rozvržení sloupců %s nelze přečíst: %s", qPrintable(komponenta), qPrintable(q.lastError().text()));
        return {};
    }
    return q.next() ? q.value(0).toByteArray() : QByteArray();
}

bool TUlozisteRozvrzeni::UlozDokument(const QString& komponenta, const QByteArray& dokument)
{
    if (!FCenik) {
        if (FSlozka.isEmpty())
            return false;
        QDir().mkpath(FSlozka);
        // Whole or not at all: a window closed by a crash keeps the last layout.
        QSaveFile soubor(Soubor(komponenta));
        if (soubor.open(QIODevice::WriteOnly) && soubor.write(dokument) == dokument.size() && soubor.commit())
            return true;
        qWarning("Rozvržení sloupců %s nelze uložit: %s", qPrintable(komponenta), qPrintable(soubor.errorString()));
        return false;
    }
    QSqlQuery q(QSqlDatabase::database(FCenik->Spojeni(), false));
    q.prepare(QStringLiteral("INSERT INTO rozvrzeni (uzivatel, komponenta, dokument) VALUES (?, ?, ?) "
                             "ON CONFLICT (uzivatel, komponenta) DO UPDATE SET dokument = excluded.dokument"));
    q.addBindValue(FUzivatel);
    q.addBindValue(komponenta);
    q.addBindValue(dokument);
    if (q.exec())
        return true;
    qWarning("Rozvržení sloupců %s nelze uložit: %s", qPrintable(komponenta), qPrintable(q.lastError().text()));
    return false;
}
