/*
 * Reads a surcharge or discount percentage and works out, without writing anything, what it would
 * do to a set of items. CtiProcento accepts a number of at most four places, above −100 and at
 * most 100 000. Navrhni computes each item's new unit price rounded to 0.01. It sorts the items
 * into unpriced, unwritable, kept and changed, sums their prices before and after, and fails
 * naming the first unwritable item. Its Ceny list holds the (item, new unit price) pairs to write.
 */
#include "pricing/TPrirazka.h"

#include "document/TCteniCisla.h"
#include "document/TRozsahCen.h"
#include "document/XmlNodeAccess.h"

#include <QLocale>
#include <cstring>

bool TPrirazka::CtiProcento(const QString& text, bool lokalne, TCastka* procento, QString* duvod)
{
    // As prices are read: typed in the user's number format, written on a
    // command line with a point.
    double cislo = 0;
    // A typed value follows the user's number format; a command-line value uses the C locale's
    // point.
    if (!TCteniCisla::Precti(text, lokalne ? QLocale::system() : QLocale::c(), &cislo)) {
        *duvod = QStringLiteral("\"%1\" není číslo").arg(text);
        return false;
    }
    bool mimo = false;
    *procento = TCastka::ZCisla(cislo, &mimo);
    // Out of range, or more than four places: 12.34567 does not equal its rounding to 12.3457.
    if (mimo || *procento != procento->Zaokrouhleno(4)) {
        *duvod = QStringLiteral("procento může mít nejvýš čtyři desetinná místa");
        return false;
    }
    // At −100 or below, the multiplier 100 + P would be 0 or negative.
    if (*procento <= TCastka::ZTextu(u"-100")) {
        *duvod = QStringLiteral("sleva musí být menší než 100 %");
        return false;
    }
    if (*procento > TCastka::ZTextu(u"100000")) {
        *duvod = QStringLiteral("přirážka může být nejvýš 100 000 %");
        return false;
    }
    return true;
}

bool TPrirazka::Navrhni(const std::vector<pugi::xml_node>& polozky, const TCastka& procento, TNavrh* navrh,
                        QString* duvod)
{
    // new = JCena × (100 + P) / 100 rounded to 0.01 = (JCena × (100 + P))
    // rounded to a whole number, / 100: the division is exact that way.
    const TCastka nasobitel = TCastka::ZTextu(u"100") + procento;
    const TCastka setina = TCastka::ZTextu(u"0.01");
    *navrh = TNavrh();
    const auto misto = [](const pugi::xml_node& polozka) {
        return QStringLiteral("položka %1 (%2)").arg(GetAttributeText(polozka, "Cislo"), GetAttributeText(polozka, "Nazev"));
    };
    for (const pugi::xml_node& polozka : polozky) {
        // Every item counts, including those later skipped.
        ++navrh->Polozek;
        bool mimo = false;
        const TCastka jcena = GetAttributeAmount(polozka, "JCena", &mimo);
        // Pred and Po sum the stored price rounded to 0.01, so an item that keeps its price adds
        // the same to both.
        const TCastka cena = GetAttributeAmount(polozka, "Cena").Zaokrouhleno(2);
        navrh->Pred += cena;
        // A zero that was read in range is unpriced and left alone; an out-of-range text goes on
        // to be unwritable.
        if (jcena.JeNula() && !mimo) {
            ++navrh->Neocenenych;
            navrh->Po += cena;
            continue;
        }
        TCastka soucin, nova;
        if (mimo || !TCastka::Krat(jcena, nasobitel, &soucin) || !TCastka::Krat(soucin.Zaokrouhleno(0), setina, &nova)) {
            navrh->Nezapsatelne.push_back({polozka, misto(polozka), QStringLiteral("nová cena by byla 10^15 nebo víc")});
            navrh->Po += cena;
            continue;
        }
        // A discount that rounds a price to 0 would unprice the item for
        // every check; one across 0 would turn a discount into a price.
        if (nova.JeNula() || (nova < TCastka()) != (jcena < TCastka())) {
            navrh->Ponechane.push_back({polozka, misto(polozka),
                                        nova.JeNula() ? QStringLiteral("sleva by cenu zaokrouhlila na 0")
                                                      : QStringLiteral("sleva by obrátila znaménko ceny")});
            navrh->Po += cena;
            continue;
        }
        // Worked: JCena 0.01 with P 20 gives 1.2, which rounds to 1, so the price stays 0.01.
        if (nova == jcena) { // nothing written: its price stays what is stored
            navrh->Po += cena;
            continue;
        }
        // The range of prices, and the item's price as the write will work it out.
        const char* mnozstvi = polozka.attribute("Mnozstvi").value();
        bool mnozstviMimo = false;
        const TCastka m = TCastka::ZTextu(mnozstvi, std::strlen(mnozstvi), nullptr, &mnozstviMimo);
        TCastka novaCena;
        QString proc = TRozsahCen::Duvod(nova.PresnyText());
        // Only the first reason is kept, checked in order: the price range, the quantity's places,
        // then the item price's size.
        if (proc.isEmpty() && !m.JePresna())
            proc = QStringLiteral("množství má více než %1 desetinných míst").arg(TCastka::Mist);
        else if (proc.isEmpty() && (mnozstviMimo || !TCastka::CenaPolozky(m, nova, &novaCena)))
            proc = QStringLiteral("cena položky (množství × cena za jednotku) by byla 10^15 nebo víc, mimo rozsah "
                                  "součtů");
        if (!proc.isEmpty()) {
            navrh->Nezapsatelne.push_back({polozka, misto(polozka), proc});
            navrh->Po += cena;
            continue;
        }
        // Po takes the new item price as CenaPolozky works it out, rounded to 0.01.
        navrh->Po += novaCena.Zaokrouhleno(2);
        ++navrh->Zmenenych;
        navrh->Ceny.emplace_back(polozka, nova);
    }
    // navrh is filled in full even on failure, so every list can still be shown. Only unwritable
    // items fail the proposal; kept items do not.
    if (!navrh->Nezapsatelne.empty()) {
        *duvod = QStringLiteral("novou cenu %1 nelze zapsat: %2")
                     .arg(navrh->Nezapsatelne.front().Misto, navrh->Nezapsatelne.front().Duvod);
        if (navrh->Nezapsatelne.size() > 1)
            *duvod += QStringLiteral(" (a %1 dalších)").arg(navrh->Nezapsatelne.size() - 1);
        return false;
    }
    return true;
}
