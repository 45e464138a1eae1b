/*
 * Reads the text that names a price book. Without "://" it is a file path, kept as given. With a
 * postgresql or postgres scheme it is split into host, port, user, database, sslmode and a socket
 * folder. The text is refused with an ECenik when it is empty, padded with spaces, holds a
 * password, or has an unknown scheme, parameter or sslmode. MaHeslo finds a password and BezHesla
 * masks it, so every message the constructor throws shows only the masked text.
 */
#include "pricebook/TAdresaCeniku.h"

#include "pricebook/ECenik.h"
#include "pricebook/TCenik.h"

#include <QRegularExpression>
#include <QUrl>
#include <QUrlQuery>

QString TAdresaCeniku::Tvar()
{
    return QStringLiteral("postgresql://uživatel@server:5432/databáze?sslmode=require");
}

bool TAdresaCeniku::MaHeslo(const QString& text)
{
    const qsizetype zacatek = text.indexOf(QStringLiteral("://"));
    if (zacatek < 0)
        return false;
    QStringView autorita = QStringView(text).mid(zacatek + 3);
    for (const QChar konec : {u'/', u'?', u'#'})
        if (const qsizetype i = autorita.indexOf(konec); i >= 0)
            autorita = autorita.left(i);
    // The user part ends at the last "@", and a ":" before it separates a password; the port's ":"
    // comes after it and does not count, so "u@h:5432" has no password.
    const qsizetype zavinac = autorita.lastIndexOf(u'@');
    if (zavinac >= 0 && autorita.left(zavinac).contains(u':'))
        return true;
    // A parameter, spelt however libpq would still take it.
    static const QRegularExpression Parametr(QStringLiteral("[?&]\\s*password\\s*="),
                                             QRegularExpression::CaseInsensitiveOption);
    // Matched on the percent-decoded text, so "%70assword=" and "? PASSWORD =" are both found.
    return QUrl::fromPercentEncoding(text.toUtf8()).contains(Parametr);
}

QString TAdresaCeniku::BezHesla(const QString& text)
{
    QString bez = text;
    const qsizetype zacatek = bez.indexOf(QStringLiteral("://"));
    if (zacatek >= 0) {
        qsizetype konec = bez.size();
        for (const QChar c : {u'/', u'?', u'#'})
            if (const qsizetype i = bez.indexOf(c, zacatek + 3); i >= 0)
                konec = std::min(konec, i);
        // Searched backwards from the authority's end, so an "@" in the path or query is never
        // taken; the check zavinac > zacatek keeps it after the scheme.
        const qsizetype zavinac = bez.lastIndexOf(u'@', konec - 1);
        if (zavinac > zacatek) {
            const qsizetype dvojtecka = bez.indexOf(u':', zacatek + 3);
            if (dvojtecka >= 0 && dvojtecka < zavinac)
                bez.replace(dvojtecka + 1, zavinac - dvojtecka - 1, QStringLiteral("***"));
        }
    }
    static const QRegularExpression Parametr(QStringLiteral("([?&]\\s*password\\s*=)[^&#]*"),
                                             QRegularExpression::CaseInsensitiveOption);
    // Masks a password= value up to the next "&" or "#" and keeps the key:
    // "?password=x&sslmode=require" becomes "?password=***&sslmode=require".
    bez.replace(Parametr, QStringLiteral("\\1***"));
    return bez;
}

TAdresaCeniku::TAdresaCeniku(const QString& text)
    : FText(text)
{
    if (text.isEmpty())
        throw ECenik(QStringLiteral("Ceník není zadán: zadejte cestu k souboru ceníku nebo adresu ve tvaru %1").arg(Tvar()));
    // Before anything repeats the text: a message must not show the password either.
    const QString zobrazena = BezHesla(text);
    // Surrounding spaces are refused rather than trimmed.
    if (text != text.trimmed())
        throw ECenik(QStringLiteral("Cesta nebo adresa ceníku „%1“ začíná nebo končí mezerou; zadejte ji bez mezer na "
                                    "okrajích")
                         .arg(zobrazena));
    const qsizetype oddelovac = text.indexOf(QStringLiteral("://"));
    if (oddelovac < 0) {
        FCesta = text;
        return;
    }
    const QString schema = text.left(oddelovac).toLower();
    if (schema != u"postgresql" && schema != u"postgres")
        throw ECenik(QStringLiteral("„%1“ není cesta k souboru ceníku ani adresa sdíleného ceníku (neznámý začátek "
                                    "„%2://“); sdílený ceník má adresu ve tvaru %3")
                         .arg(zobrazena, text.left(oddelovac), Tvar()));
    // Checked before QUrl parses the text, so no field ever holds the password.
    if (MaHeslo(text))
        throw ECenik(QStringLiteral("Adresa sdíleného ceníku „%1“ obsahuje heslo. Heslo do adresy nepatří (bylo by "
                                    "vidět v nastavení a ve výpisu procesů): zapište ho do souboru hesel PostgreSQL "
                                    "(~/.pgpass, řádek server:port:databáze:uživatel:heslo, práva 600), nebo ho "
                                    "zadejte, až se na něj okno zeptá, a adresu uveďte bez hesla")
                         .arg(zobrazena));
    const QUrl url(text, QUrl::StrictMode);
    // StrictMode refuses malformed percent-encoding and disallowed characters, and a fragment is
    // refused as well.
    if (!url.isValid() || !url.fragment().isEmpty())
        throw ECenik(QStringLiteral("„%1“ není platná adresa sdíleného ceníku; adresa má tvar %2").arg(zobrazena, Tvar()));
    FServer = true;
    FHostitel = url.host();
    // QUrl gives -1 for a missing port, which is stored as 0.
    FPort = std::max(0, url.port());
    FUzivatel = url.userName();
    // The path without its leading "/": "/db" gives "db", while "/" or "/a/b" is refused below.
    FDatabaze = url.path().mid(1);
    if (FDatabaze.isEmpty() || FDatabaze.contains(u'/'))
        throw ECenik(QStringLiteral("V adrese sdíleného ceníku „%1“ chybí název databáze; adresa má tvar %2")
                         .arg(zobrazena, Tvar()));
    static const QStringList Sslmody{QStringLiteral("disable"), QStringLiteral("allow"), QStringLiteral("prefer"),
                                     QStringLiteral("require"), QStringLiteral("verify-ca"), QStringLiteral("verify-full")};
    bool socket = false;
    // A key allowed only once falls through to the last branch the second time it appears: a
    // second sslmode finds FSslmode already set, and a second host finds socket already true.
    for (const auto& [klic, hodnota] : QUrlQuery(url).queryItems(QUrl::FullyDecoded)) {
        if (klic == u"sslmode" && FSslmode.isEmpty()) {
            // One of libpq's words, nothing more: the value goes into the
            // connection's text, where a space or ";" would set other things.
            if (!Sslmody.contains(hodnota))
                throw ECenik(QStringLiteral("Adresa sdíleného ceníku má neznámé sslmode „%1“ (známá: %2)")
                                 .arg(hodnota, Sslmody.join(QStringLiteral(", "))));
            FSslmode = hodnota;
        } else if (klic == u"host" && !socket) {
            // A socket folder on this machine, as libpq takes it: it may
            // stand for "localhost", never for another server.
            if (!hodnota.startsWith(u'/') || hodnota.contains(u',') || hodnota.contains(u';'))
                throw ECenik(QStringLiteral("Parametr host= adresy sdíleného ceníku „%1“ smí být jen složka soketu na "
                                            "tomto počítači (začíná „/“); server se píše za „@“")
                                 .arg(zobrazena));
            if (!FHostitel.isEmpty() && FHostitel != u"localhost")
                throw ECenik(QStringLiteral("Adresa sdíleného ceníku „%1“ uvádí server „%2“ a parametrem host= jiný; "
                                            "server se píše jen za „@“")
                                 .arg(zobrazena, FHostitel));
            FHostitel = hodnota;
            socket = true;
        } else {
            throw ECenik(QStringLiteral("Adresa sdíleného ceníku „%1“ má neznámý nebo opakovaný parametr „%2“ (známé: "
                                        "sslmode, host se složkou soketu)")
                             .arg(zobrazena, klic));
        }
    }
    if (FHostitel.isEmpty())
        throw ECenik(QStringLiteral("V adrese sdíleného ceníku „%1“ chybí server; adresa má tvar %2").arg(zobrazena, Tvar()));
}

TAdresaCeniku TAdresaCeniku::Vychozi()
{
    // Throws whatever the constructor throws for the default path.
    return TAdresaCeniku(TCenik::VychoziCesta());
}
