/*
 * Keeps book passwords in a function-local static hash keyed by the book's address string, and
 * asks the user for one through the dialog service. Looking up an unknown book gives an empty
 * string.
 */
#include "common/THeslaKnih.h"

#include "common/TDialogService.h"

#include <QHash>
#include <QUrl>

namespace {

QHash<QString, QString>& Hesla()
{
    static QHash<QString, QString> hesla;
    return hesla;
}

} // namespace

QString THeslaKnih::Heslo(const QString& kniha)
{
    return Hesla().value(kniha);
}

void THeslaKnih::Zapamatuj(const QString& kniha, const QString& heslo)
{
    if (!heslo.isEmpty())
        Hesla().insert(kniha, heslo);
}

void THeslaKnih::Zapomen(const QString& kniha)
{
    Hesla().remove(kniha);
}

void THeslaKnih::ZapomenVse()
{
    Hesla().clear();
}

QString THeslaKnih::ZeptejSe(const QString& kniha, bool odmitnuto)
{
    QUrl adresa(kniha);
    // The password part of the address is dropped, so the prompt shows the user name and the
    // address without its user info or query.
    adresa.setPassword(QString());
    return TDialogService::Instance().AskPassword(
        QStringLiteral("Sdílený ceník"),
        (odmitnuto ? QStringLiteral("Server heslo odmítl. ") : QString()) +
            QStringLiteral("Heslo uživatele %1 k ceníku %2:")
                .arg(adresa.userName(), adresa.toString(QUrl::RemoveUserInfo | QUrl::RemoveQuery)));
}
