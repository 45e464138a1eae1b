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
    if (!TCteniCisla::Precti(text, lokalne ? QLocale::system() : QLocale::c(), &cislo)) {
        *duvod = QStringLiteral("\"%1\" není číslo").arg(text);
        return false;
    }
    bool mimo = false;
    *procento = TCastka::ZCisla(cislo, &mimo);
    if (mimo || *procento != procento->Zaokrouhleno(4)) {
        *duvod = QStringLiteral("procento může mít nejvýš čtyři desetinná místa");
        return false;
    }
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
    for (const pugi::xml_node& polozka : polozky) {
        ++navrh->Polozek;
        bool mimo = false;
        const TCastka jcena = GetAttributeAmount(polozka, "JCena", &mimo);
        const TCastka cena = GetAttributeAmount(polozka, "Cena").Zaokrouhleno(2);
        navrh->Pred += cena;
        if (jcena.JeNula() && !mimo) {
            ++navrh->Neocenenych;
            navrh->Po += cena;
            continue;
        }
        TCastka soucin, nova;
        if (mimo || !TCastka::Krat(jcena, nasobitel, &soucin) || !TCastka::Krat(soucin.Zaokrouhleno(0), setina, &nova)) {
            *duvod = QStringLiteral("nová cena položky %1 (%2) by byla 10^15 nebo víc")
                         .arg(GetAttributeText(polozka, "Cislo"), GetAttributeText(polozka, "Nazev"));
            return false;
        }
        if (nova == jcena) { // nothing written: its price stays what is stored
            navrh->Po += cena;
            continue;
        }
        // The range of prices, and the item's price as the write will work it out.
        const char* mnozstvi = polozka.attribute("Mnozstvi").value();
        TCastka novaCena;
        QString proc;
        if (!TRozsahCen::CenaPolozky(nova.Cislo(), mnozstvi, std::strlen(mnozstvi), &novaCena, &proc)) {
            *duvod = QStringLiteral("novou cenu položky %1 (%2) nelze zapsat: %3")
                         .arg(GetAttributeText(polozka, "Cislo"), GetAttributeText(polozka, "Nazev"), proc);
            return false;
        }
        navrh->Po += novaCena.Zaokrouhleno(2);
        ++navrh->Zmenenych;
        navrh->Ceny.emplace_back(polozka, nova.Cislo());
    }
    return true;
}
