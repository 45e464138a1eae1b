/*
 * Turns a bill's priced items into price-book records and, the other way, proposes unit prices for
 * a bill's items from the book's latest records. Zaznamy keeps only items whose JCena reads as an
 * amount other than 0. It stamps each record with the STAVBA element's number and name, the
 * absolute file path, the user and one UTC time for the whole batch, and keys it by a SHA-256 hash
 * of its file, place and item fields. Navrhni matches each item by number and unit, else by folded
 * name and unit. It collects one row per considered item, the match counts and the changed prices
 * ready to be written back.
 */
#include "pricebook/TCenikDokumentu.h"

#include "document/NumberText.h"
#include "document/TCastka.h"
#include "document/TKalkulaDokument.h"
#include "document/XmlNodeAccess.h"

#include <QCryptographicHash>
#include <QFileInfo>
#include <cstring>
#include <map>

namespace {

bool Ocenena(const pugi::xml_node& polozka)
{
    bool nenulova = false;
    // Only the nonzero flag that ZTextu reports through its third argument is used; the parsed
    // amount itself is dropped.
    const char* jcena = polozka.attribute("JCena").value();
    TCastka::ZTextu(jcena, std::strlen(jcena), &nenulova);
    return nenulova;
}

} // namespace

std::vector<TCenik::TZaznam> TCenikDokumentu::Zaznamy(TKalkulaDokument& dokument,
                                                       const std::vector<pugi::xml_node>& polozky)
{
    const pugi::xml_node stavba = dokument.Document().DocumentElement().child("STAVBA");
    // The path is made absolute, so the same file reached by different relative paths gives the
    // same Soubor and the same key.
    const QString soubor = QFileInfo(dokument.FileName()).absoluteFilePath();
    // USER is tried first, then USERNAME; with neither set, the user is empty.
    const QString uzivatel = qEnvironmentVariable("USER", qEnvironmentVariable("USERNAME"));
    // One time for the whole batch, so every record of one learn shares its Datum; the date cache
    // in Navrhni depends on that.
    const QDateTime ted = QDateTime::currentDateTimeUtc();
    std::vector<TCenik::TZaznam> zaznamy;
    // Only an upper bound: unpriced items are skipped.
    zaznamy.reserve(polozky.size());
    for (const pugi::xml_node& polozka : polozky) {
        if (!Ocenena(polozka))
            continue;
        TCenik::TZaznam z;
        z.Cislo = GetAttributeText(polozka, "Cislo");
        z.MJ = GetAttributeText(polozka, "MJ");
        z.Nazev = GetAttributeText(polozka, "Nazev");
        z.JCena = GetAttributeText(polozka, "JCena");
        z.ObchNazev = GetAttributeText(polozka, "ObchNazev");
        z.Datum = ted;
        z.StavbaCislo = GetAttributeText(stavba, "Cislo");
        z.StavbaNazev = GetAttributeText(stavba, "Nazev");
        z.Soubor = soubor;
        z.Uzivatel = uzivatel;
        // The same item of the same file at the same price is one record,
        // however often the file is learnt; its UID, or its place, names it.
        QString misto = GetAttributeText(polozka, "UID");
        if (misto.isEmpty())
            misto = GetAttributeText(polozka.parent(), "Cislo") + u'/' + GetAttributeText(polozka, "PoradoveCislo");
        // The newline keeps neighbouring fields apart, so Cislo "12" with MJ "3m" differs from
        // "123" with "m". JCena is part of the key, so a new price makes a new record. Datum is
        // not, so learning the same price again gives the same key.
        const QByteArray klic = QStringList{soubor, misto, z.Cislo, z.MJ, z.Nazev, z.JCena}.join(u'\n').toUtf8();
        // The 32-byte digest as 64 hex characters.
        z.Klic = QString::fromLatin1(QCryptographicHash::hash(klic, QCryptographicHash::Sha256).toHex());
        zaznamy.push_back(std::move(z));
    }
    return zaznamy;
}

TCenikDokumentu::TDoplneni TCenikDokumentu::Navrhni(TKalkulaDokument& dokument, const TCenik::TPosledni& posledni,
                                                    bool prepsat)
{
    TDoplneni doplneni;
    // A book's records come from few learns: each date is written once.
    std::map<QDateTime, QString> datumy;
    for (const TRekapitulace::TNalez& n : dokument.Rekapitulace().Polozky()) {
        // Without prepsat, only items the recapitulation marks as Neoceneno are considered.
        if (!prepsat && !n.Neoceneno)
            continue;
        TRadek radek;
        radek.Polozka = n.Polozka;
        radek.Puvodni = GetAttributeText(n.Polozka, "JCena");
        const QString cislo = GetAttributeText(n.Polozka, "Cislo");
        const QString mj = GetAttributeText(n.Polozka, "MJ");
        const TCenik::TZaznam* zaznam = nullptr;
        // A number match needs a non-empty Cislo and the same unit. The same number in another
        // unit falls through to the name.
        if (!cislo.isEmpty())
            if (const auto it = posledni.PodleCisla.find({cislo, mj}); it != posledni.PodleCisla.end()) {
                zaznam = &it->second;
                radek.Shoda = TShoda::Cislo;
            }
        if (!zaznam) {
            const std::string nazev = TCenik::SlozenyNazev(GetAttributeText(n.Polozka, "Nazev"));
            // An empty folded name never matches, even when the map holds an empty name.
            if (const auto it = posledni.PodleNazvu.find({nazev, mj}); !nazev.empty() && it != posledni.PodleNazvu.end()) {
                zaznam = &it->second;
                radek.Shoda = TShoda::Nazev;
            }
        }
        if (!zaznam) {
            // Unmatched items still get a row, with Shoda Nenalezeno and an empty Nova.
            ++doplneni.Nenalezeno;
            doplneni.Radky.push_back(std::move(radek));
            continue;
        }
        ++(radek.Shoda == TShoda::Cislo ? doplneni.PodleCisla : doplneni.PodleNazvu);
        radek.Nova = zaznam->JCena;
        // The date text is formatted once per distinct Datum, in local time, as day, month and
        // four-digit year without leading zeros.
        auto [datum, nove] = datumy.try_emplace(zaznam->Datum);
        if (nove)
            datum->second = zaznam->Datum.toLocalTime().toString(QStringLiteral("d. M. yyyy"));
        radek.Zdroj = QStringLiteral("%1 %2, %3").arg(zaznam->StavbaCislo, zaznam->StavbaNazev, datum->second);
        const QByteArray nova = zaznam->JCena.toUtf8();
        const QByteArray puvodni = radek.Puvodni.toUtf8();
        // Prices are compared as numbers read by TextNaCislo, not as texts. Only a changed price
        // goes into Ceny, but a matched row is listed either way.
        const double cena = TextNaCislo(nova.constData(), static_cast<size_t>(nova.size()), 0);
        if (cena != TextNaCislo(puvodni.constData(), static_cast<size_t>(puvodni.size()), 0)) {
            ++doplneni.Zmen;
            doplneni.Ceny.emplace_back(n.Polozka, cena);
        }
        doplneni.Radky.push_back(std::move(radek));
    }
    return doplneni;
}
