/*
 * Gathers the cover sheet's data for a TRozsah: the construction, object and bill names from the
 * recapitulation, both subjects, the currency and the money per VAT rate. With one root row its
 * Soucty are taken as they are. With several roots the bases are merged per rate and each rate's
 * VAT is computed once on the merged base. NazevSazby and DatumCesky format a rate and a date for
 * the sheet.
 */
#include "exchange/TKryciList.h"

#include "document/XmlNodeAccess.h"
#include "exchange/TRozsah.h"

#include <map>

namespace {

TKryciList::TSubjekt Subjekt(const pugi::xml_node& prvek)
{
    TKryciList::TSubjekt s;
    s.Nazev = GetAttributeText(prvek, "Nazev");
    s.Adresa = GetAttributeText(prvek, "Adresa");
    s.Psc = GetAttributeText(prvek, "PSC");
    s.Misto = GetAttributeText(prvek, "Misto");
    s.Ico = GetAttributeText(prvek, "ICO");
    s.Dic = GetAttributeText(prvek, "DIC");
    return s;
}

TKryciList::TOznaceni Oznaceni(const TRekapitulace& rek, int radek)
{
    // A negative row leaves both Cislo and Nazev empty.
    if (radek < 0)
        return {};
    return {rek.Cislo(radek), rek.Nazev(radek)};
}

} // namespace

QString TKryciList::TSubjekt::CelaAdresa() const
{
    const QString obec = TRozsah::CisloANazev(Psc.trimmed(), Misto.trimmed());
    const QString ulice = Adresa.trimmed();
    // When either part is empty, the other stands alone without the comma.
    if (ulice.isEmpty() || obec.isEmpty())
        return ulice + obec;
    return ulice + QStringLiteral(", ") + obec;
}

TKryciList::TUdaje TKryciList::Sestav(const TRozsah& rozsah, const QDate& datum)
{
    const TRekapitulace& rek = rozsah.Rekapitulace();
    TUdaje u;
    u.Rozsah = rozsah.Popis();
    // The first Stavba row in Poradi order names the construction; without one, Stavba stays
    // empty.
    for (const int r : rek.Poradi())
        if (rek.Druh(r) == TRekapitulace::TDruh::Stavba) {
            u.Stavba = Oznaceni(rek, r);
            break;
        }
    // For a negative Radek, Objekt and Soupis stay empty.
    if (rozsah.Radek() >= 0) {
        u.Objekt = Oznaceni(rek, rek.Predek(rozsah.Radek(), TRekapitulace::TDruh::Objekt));
        u.Soupis = Oznaceni(rek, rek.Predek(rozsah.Radek(), TRekapitulace::TDruh::Soupis));
    }
    u.Objednatel = Subjekt(rozsah.Subjekt(false));
    u.Zhotovitel = Subjekt(rozsah.Subjekt(true));
    u.Datum = datum;
    u.Mena = rozsah.Mena();
    u.Radky = rozsah.Koreny();

    // One root: its Soucty are already rounded per rate, so they are copied unchanged.
    if (u.Radky.size() == 1) {
        const TRekapitulace::TSoucty s = rek.Soucty(u.Radky.front());
        u.Sazby = s.Sazby;
        u.Zaklad = s.Zaklad;
        u.Dph = s.Dph;
        u.Celkem = s.Celkem;
        u.MimoRozsah = s.MimoRozsah;
        return u;
    }
    // Top rows side by side (a file without one construction): one row of
    // them all, its VAT per rate rounded on the summed base. What the rows
    // left out stays left out; their VAT out of range is judged anew.
    std::map<TCastka, TCastka> zaklady;
    for (const int r : u.Radky) {
        const TRekapitulace::TSoucty s = rek.Soucty(r);
        u.MimoRozsah += s.MimoRozsah;
        for (const TRekapitulace::TSazba& sazba : s.Sazby) {
            zaklady[sazba.Sazba] += sazba.Zaklad;
            TCastka dph;
            if (!TCastka::Dph(sazba.Zaklad, sazba.Sazba, &dph))
                --u.MimoRozsah;
        }
    }
    // The map iterates by ascending rate, so Sazby come out ascending.
    for (const auto& [sazba, zaklad] : zaklady) {
        TRekapitulace::TSazba s{sazba, zaklad, TCastka()};
        if (!TCastka::Dph(zaklad, sazba, &s.Dph))
            ++u.MimoRozsah;
        u.Zaklad += s.Zaklad;
        u.Dph += s.Dph;
        u.Sazby.push_back(s);
    }
    u.Celkem = u.Zaklad + u.Dph;
    return u;
}

TKryciList::TUdaje TKryciList::Sestav(TKalkulaDokument& dokument, int radek, const QDate& datum)
{
    return Sestav(TRozsah(dokument, radek), datum);
}

QString TKryciList::NazevSazby(const TCastka& sazba)
{
    QString text = sazba.PresnyText();
    // "10.5" becomes "10,5", then a no-break space and "%" follow.
    text.replace(u'.', u',');
    return text + QStringLiteral("\u00A0%");
}

QString TKryciList::DatumCesky(const QDate& datum)
{
    // An invalid date gives an empty text; day and month have no leading zero.
    return datum.isValid() ? QStringLiteral("%1. %2. %3").arg(datum.day()).arg(datum.month()).arg(datum.year())
                           : QString();
}
