/*
 * Converts the price book to and from a semicolon-separated text file. Exportuj reads every record
 * through TCenik::Projdi and writes a header row and then one row per record. Nacti reads the
 * header and matches its names to the columns, wherever they stand. It then checks every row and
 * either returns all the records or throws an ECenik that lists the bad rows. Importuj hands what
 * Nacti returns to TCenik::Pridej, so the book is touched only after the whole file has passed.
 */
#include "pricebook/TCenikCsv.h"

#include "document/EXmlError.h"
#include "document/TAtomicFile.h"
#include "document/TCsv.h"
#include "document/TCteniCsv.h"
#include "pricebook/ECenik.h"

#include <QCryptographicHash>
#include <QFile>
#include <array>
#include <optional>
#include <string>

namespace {

// The columns in the order of Zahlavi; sPocet is their count, and sKlic comes last so that
// OdvozenyKlic can hash every column before it.
enum TSloupec : int {
    sCislo,
    sMJ,
    sNazev,
    sJCena,
    sObchNazev,
    sDatum,
    sStavbaCislo,
    sStavbaNazev,
    sSoubor,
    sUzivatel,
    sKlic,
    sPocet
};

using TBunky = std::array<QString, sPocet>;

void PridejBunku(QByteArray& radek, const QString& text)
{
    const QByteArray utf8 = text.toUtf8();
    TCsv::PridejBunku(radek, std::string_view(utf8.constData(), static_cast<size_t>(utf8.size())));
}

// Every row gets all sPocet cells joined by ';' and ends with "\r\n", so an empty field still
// keeps its place.
void PridejRadek(QByteArray& radek, const TBunky& bunky)
{
    for (int s = 0; s < sPocet; ++s) {
        if (s > 0)
            radek.append(';');
        PridejBunku(radek, bunky[s]);
    }
    radek.append("\r\n");
}

// Only the ASCII digits 0 to 9 count, not digits of other scripts.
bool Cislice(QChar c)
{
    return c >= u'0' && c <= u'9';
}

/// The unit price as the book keeps it ("." as in the bill's file) from a
/// cell with a decimal comma or point, read as text, never as a binary
/// number; none when the cell is not a decimal number: a sign (a discount
/// is a negative price, which a learn keeps), digits with at most one
/// separator and an exponent, as the bill's file allows them, spaces around.
std::optional<QString> Cena(const QString& bunka)
{
    // The digit count covers both sides of the separator, so ",5" and "5." pass, but "-" or ","
    // alone does not. Example: " -1,5e3 " gives the sign, two digits and the exponent 3, so the
    // result is "-1.5e3".
    QString text = bunka.trimmed();
    const qsizetype n = text.size();
    qsizetype i = 0;
    if (i < n && (text[i] == u'+' || text[i] == u'-'))
        ++i;
    int cislic = 0;
    for (; i < n && Cislice(text[i]); ++i)
        ++cislic;
    if (i < n && (text[i] == u',' || text[i] == u'.'))
        for (++i; i < n && Cislice(text[i]); ++i)
            ++cislic;
    if (cislic == 0)
        return std::nullopt;
    if (i < n && (text[i] == u'e' || text[i] == u'E')) {
        ++i;
        if (i < n && (text[i] == u'+' || text[i] == u'-'))
            ++i;
        const qsizetype exponent = i;
        while (i < n && Cislice(text[i]))
            ++i;
        // An exponent mark with no digits after it ("1e", "1e+") is refused.
        if (i == exponent)
            return std::nullopt;
    }
    // Anything left over, such as a space inside the digits or a currency after them, makes the
    // cell not a price.
    if (i != n)
        return std::nullopt;
    // At most one separator passed the scan, so this only turns a decimal comma into the book's
    // point.
    text.replace(u',', u'.');
    return text;
}

/// The date of a cell: ISO 8601; a time without its zone is UTC, as the
/// export writes every time. None when the cell holds no such date.
std::optional<QDateTime> Datum(const QString& bunka)
{
    QDateTime datum = QDateTime::fromString(bunka.trimmed(), Qt::ISODateWithMs);
    if (!datum.isValid())
        return std::nullopt;
    // A zoneless time is read as local; keeping its clock reading as UTC makes 14:30 stay 14:30
    // UTC. A time with +02:00 at 14:30 becomes 12:30 UTC through toUTC.
    if (datum.timeSpec() == Qt::LocalTime)
        datum = QDateTime(datum.date(), datum.time(), Qt::UTC);
    return datum.toUTC();
}

/// The key of a row that has none: its cells, so that the same row imported
/// again is the same record.
QString OdvozenyKlic(const TBunky& bunky)
{
    // Each cell is prefixed with its byte length, so the cells "ab","c" and "a","bc" hash
    // differently. The price cell has already been normalised at this point, so "1,5" and "1.5"
    // give the same key.
    QByteArray obsah("csv");
    for (int s = 0; s < sKlic; ++s) {
        const QByteArray utf8 = bunky[s].toUtf8();
        obsah += '\n' + QByteArray::number(utf8.size()) + ':' + utf8;
    }
    return QString::fromLatin1(QCryptographicHash::hash(obsah, QCryptographicHash::Sha256).toHex());
}

/// A cell's text, the export's apostrophe taken off; false when its bytes
/// are not UTF-8.
bool Text(const std::string& bunka, QString& text)
{
    const std::string_view bajty = TCsv::BezApostrofu(bunka);
    text = QString::fromUtf8(bajty.data(), static_cast<qsizetype>(bajty.size()));
    // fromUtf8 replaces bytes it cannot decode, so re-encoding gives the original bytes back
    // exactly when they were valid UTF-8.
    const QByteArray zpet = text.toUtf8();
    return std::string_view(zpet.constData(), static_cast<size_t>(zpet.size())) == bajty;
}

} // namespace

const QStringList& TCenikCsv::Zahlavi()
{
    // Built once and shared by export and import. Its order must match TSloupec, and the import
    // compares these names without regard to case.
    static const QStringList zahlavi{
        QStringLiteral("Číslo"),         QStringLiteral("MJ"),           QStringLiteral("Název"),
        QStringLiteral("Jednotková cena"), QStringLiteral("Obchodní název"), QStringLiteral("Datum"),
        QStringLiteral("Číslo stavby"),  QStringLiteral("Název stavby"), QStringLiteral("Soubor"),
        QStringLiteral("Uživatel"),      QStringLiteral("Klíč")};
    return zahlavi;
}

qint64 TCenikCsv::Exportuj(const TCenik& cenik, const QString& cesta)
{
    qint64 zapsano = 0;
    try {
        // Commit is reached only after every row has been written. Anything thrown before it skips
        // the commit.
        TAtomicFile soubor(cesta);
        // The file starts with the same three bytes that Nacti skips on reading.
        QByteArray radek("\xEF\xBB\xBF");
        TBunky bunky;
        std::copy(Zahlavi().begin(), Zahlavi().end(), bunky.begin());
        PridejRadek(radek, bunky);
        soubor.Write(radek);
        cenik.Projdi([&](const TCenik::TZaznam& z) {
            QString cena = z.JCena;
            // The price is written with a decimal comma, which Cena accepts back. A record without
            // a valid date gets an empty cell, which the import reads as the time of import.
            cena.replace(u'.', u',');
            bunky = {z.Cislo,
                     z.MJ,
                     z.Nazev,
                     cena,
                     z.ObchNazev,
                     z.Datum.isValid() ? z.Datum.toUTC().toString(Qt::ISODateWithMs) : QString(),
                     z.StavbaCislo,
                     z.StavbaNazev,
                     z.Soubor,
                     z.Uzivatel,
                     z.Klic};
            radek.clear();
            PridejRadek(radek, bunky);
            soubor.Write(radek);
            ++zapsano;
        });
        soubor.Commit();
    } catch (const EXmlError& e) {
        throw ECenik(QStringLiteral("Soubor %1 nelze zapsat: %2").arg(cesta, e.Reason()));
    }
    return zapsano;
}

std::vector<TCenik::TZaznam> TCenikCsv::Nacti(const QString& cesta)
{
    // Every refusal ends with this sentence. Nacti never writes to the book, and Importuj adds
    // records only after Nacti returns.
    const QString nic = QStringLiteral("Do ceníku nebylo nic přidáno.");
    QFile soubor(cesta);
    if (!soubor.open(QIODevice::ReadOnly))
        throw ECenik(QStringLiteral("Soubor %1 nelze otevřít: %2. %3").arg(cesta, soubor.errorString(), nic));
    if (soubor.peek(3) == "\xEF\xBB\xBF")
        soubor.read(3);
    // Up to 64 KiB are peeked, not consumed, so that TCsv::Oddelovac can pick the separator while
    // the reader still starts at the header.
    const QByteArray zacatek = soubor.peek(1 << 16);
    TCteniCsv cteni(soubor, TCsv::Oddelovac(std::string_view(zacatek.constData(), static_cast<size_t>(zacatek.size()))));
    const auto odmitnuti = [&](const QString& duvod) {
        return ECenik(QStringLiteral("Soubor %1 nelze importovat: %2. %3").arg(cesta, duvod, nic));
    };
    const auto neprecteny = [&](TCteniCsv::TStav stav) {
        return odmitnuti(stav == TCteniCsv::TStav::NeuzavreneUvozovky
                             ? QStringLiteral("řádek %1 otevírá uvozovky, které se do konce souboru neuzavřou")
                                   .arg(cteni.Radek())
                             : QStringLiteral("na řádku %1 následují za uzavírací uvozovkou další znaky; uvozovky "
                                              "uvnitř textu se píší zdvojené")
                                   .arg(cteni.Radek()));
    };

    // The header names the columns: a spreadsheet may have moved them.
    std::vector<std::string> bunky;
    TCteniCsv::TStav stav = cteni.DalsiZaznam(bunky);
    if (stav == TCteniCsv::TStav::Konec)
        throw odmitnuti(QStringLiteral("soubor je prázdný"));
    if (stav != TCteniCsv::TStav::Bunka)
        throw neprecteny(stav);
    // Maps each file column to its TSloupec, or to -1 for a column the import ignores.
    std::vector<int> sloupce(bunky.size(), -1);
    std::array<bool, sPocet> ma{};
    QStringList nezname;
    for (size_t i = 0; i < bunky.size(); ++i) {
        QString nazev;
        Text(bunky[i], nazev);
        nazev = nazev.trimmed();
        if (nazev.isEmpty())
            continue;
        // A backward linear search over the header names; s ends at -1 when none matches.
        qsizetype s = Zahlavi().size() - 1;
        while (s >= 0 && Zahlavi()[s].compare(nazev, Qt::CaseInsensitive) != 0)
            --s;
        // An unknown name and a second copy of a known one are refused alike. A blank header cell
        // is let through, but a filled cell under it later marks the row as bad.
        if (s < 0 || ma[s]) {
            nezname << QStringLiteral("„%1“").arg(nazev);
            continue;
        }
        ma[s] = true;
        sloupce[i] = static_cast<int>(s);
    }
    QStringList chybi;
    // Only these four columns are required; a missing optional column leaves its field empty.
    for (const int s : {sCislo, sMJ, sNazev, sJCena})
        if (!ma[s])
            chybi << QStringLiteral("„%1“").arg(Zahlavi()[s]);
    QStringList vady;
    if (!chybi.isEmpty())
        vady << QStringLiteral("chybí sloupce ") + chybi.join(QStringLiteral(", "));
    if (!nezname.isEmpty())
        vady << QStringLiteral("neznámé nebo opakované sloupce ") + nezname.join(QStringLiteral(", "));
    if (!vady.isEmpty())
        throw odmitnuti(QStringLiteral("první řádek není záhlaví ceníku (%1); export ceníku píše záhlaví %2")
                            .arg(vady.join(QStringLiteral("; ")), Zahlavi().join(u';')));

    // Every row is checked before any goes into the book.
    const QDateTime ted = QDateTime::currentDateTimeUtc();
    std::vector<TCenik::TZaznam> zaznamy;
    QStringList chyby;
    qint64 chybnych = 0;
    while ((stav = cteni.DalsiZaznam(bunky)) == TCteniCsv::TStav::Bunka) {
        TBunky hodnoty;
        bool prazdny = true;
        bool utf8 = true;
        bool navic = false;
        // Empty cells are skipped before the column check, so trailing separators beyond the
        // header do no harm.
        for (size_t i = 0; i < bunky.size(); ++i) {
            if (bunky[i].empty())
                continue;
            prazdny = false;
            if (i >= sloupce.size() || sloupce[i] < 0) {
                navic = true;
                continue;
            }
            // Text is called first, so every cell is still converted after one has failed.
            utf8 = Text(bunky[i], hodnoty[sloupce[i]]) && utf8;
        }
        if (prazdny)
            continue;
        QStringList duvody;
        if (!utf8)
            duvody << QStringLiteral("text není v kódování UTF-8");
        if (navic)
            duvody << QStringLiteral("vyplněná buňka mimo sloupce záhlaví");
        const std::optional<QString> cena = Cena(hodnoty[sJCena]);
        if (hodnoty[sJCena].trimmed().isEmpty())
            duvody << QStringLiteral("chybí jednotková cena");
        else if (!cena)
            duvody << QStringLiteral("jednotková cena „%1“ není desetinné číslo").arg(hodnoty[sJCena]);
        if (hodnoty[sCislo].trimmed().isEmpty() && hodnoty[sNazev].trimmed().isEmpty())
            duvody << QStringLiteral("chybí číslo i název položky");
        if (hodnoty[sMJ].trimmed().isEmpty())
            duvody << QStringLiteral("chybí měrná jednotka");
        // An empty date becomes ted, but the date cell itself stays empty, so the derived key of
        // the same row is unchanged on a later import.
        const std::optional<QDateTime> datum =
            hodnoty[sDatum].trimmed().isEmpty() ? std::optional<QDateTime>(ted) : Datum(hodnoty[sDatum]);
        if (!datum)
            duvody << QStringLiteral("datum „%1“ není ve tvaru ISO 8601 (například 2024-05-31T14:30:00Z)")
                          .arg(hodnoty[sDatum]);
        if (!duvody.isEmpty()) {
            // Every bad row is counted, but only the first UkazanychChyb are described.
            if (++chybnych <= UkazanychChyb)
                chyby << QStringLiteral("řádek %1: %2").arg(cteni.RadekZaznamu()).arg(duvody.join(QStringLiteral(", ")));
            continue;
        }
        // Once a row has failed, the later good rows are only checked, never built.
        if (chybnych > 0)
            continue; // nothing will be imported: the rest is only checked
        hodnoty[sJCena] = *cena;
        TCenik::TZaznam z;
        z.Cislo = hodnoty[sCislo];
        z.MJ = hodnoty[sMJ];
        z.Nazev = hodnoty[sNazev];
        z.JCena = hodnoty[sJCena];
        z.ObchNazev = hodnoty[sObchNazev];
        z.Datum = *datum;
        z.StavbaCislo = hodnoty[sStavbaCislo];
        z.StavbaNazev = hodnoty[sStavbaNazev];
        z.Soubor = hodnoty[sSoubor];
        z.Uzivatel = hodnoty[sUzivatel];
        z.Klic = hodnoty[sKlic].isEmpty() ? OdvozenyKlic(hodnoty) : hodnoty[sKlic];
        zaznamy.push_back(std::move(z));
    }
    // A quoting error stops the read with its own reason, even when bad rows were found before it.
    if (stav != TCteniCsv::TStav::Konec)
        throw neprecteny(stav);
    if (chybnych > 0) {
        if (chybnych > UkazanychChyb)
            chyby << QStringLiteral("… a další, chybných řádků je celkem %1").arg(chybnych);
        throw ECenik(QStringLiteral("Soubor %1 nelze importovat, tyto řádky jsou chybné:\n%2\n%3 Opravte je a "
                                    "importujte soubor znovu.")
                         .arg(cesta, chyby.join(u'\n'), nic));
    }
    return zaznamy;
}

// Precteno counts the rows read; Novych is lower when keys already in the book are skipped by
// Pridej.
TCenikCsv::TVysledek TCenikCsv::Importuj(TCenik& cenik, const QString& cesta)
{
    const std::vector<TCenik::TZaznam> zaznamy = Nacti(cesta);
    TVysledek vysledek;
    vysledek.Precteno = static_cast<qint64>(zaznamy.size());
    vysledek.Novych = cenik.Pridej(zaznamy);
    return vysledek;
}
