/*
 * Works out which prices of the older version can be carried into the newer one, from a finished
 * pairing of both versions' items and costs, without changing either document. Navrhni sorts each
 * newer item into exactly one of the lists or into Polozky, and sums item prices before and after
 * the carry. Zapis hands only Polozky and Naklady to the document, and Zprava renders the counts
 * and lists. Both versions' attributes are read through Hodnoty and Castka, so old and new are
 * parsed alike.
 */
#include "versions/TPrevzetiCen.h"

#include "document/TKalkulaDokument.h"
#include "document/TRozsahCen.h"
#include "document/XmlNodeAccess.h"

#include <cstring>

namespace
{

// Builds the location from the version's numbers of the item's object, bill and part, plus its own
// Cislo attribute; Duvod stays empty, for the caller to set.
TPrevzetiCen::TBezCeny BezCeny(const TParovani::TVerze& verze, size_t index)
{
    const TParovani::TPrvek& p = verze.Prvky[index];
    return { p.Element,
        QStringList {
            verze.Cislo(p.Objekt), verze.Cislo(p.Soupis), verze.Cislo(p.Dil), GetAttributeText(p.Element, "Cislo") }
            .join(QStringLiteral(" / ")) };
}

/// An item's price as the totals count it: Cena rounded to 0.01.
TCastka CenaPolozky(const TCastka& cena)
{
    return cena.Zaokrouhleno(2);
}

/// The attributes the proposal reads, in one pass over the element's attributes.
struct THodnoty {
    const char* Mnozstvi = "";
    const char* MJ = "";
    const char* JCena = "";
    const char* Cena = "";
    const char* ObchNazev = "";
};

// Each of the five fields keeps the first attribute of its name; a missing attribute leaves the
// field at its initial "".
THodnoty Hodnoty(const pugi::xml_node& polozka)
{
    THodnoty h;
    for (pugi::xml_attribute a = polozka.first_attribute(); a; a = a.next_attribute()) {
        const char* jmeno = a.name();
        // By the first letter, so that an attribute costs one comparison.
        const char** cil = nullptr;
        // A name starting with any other letter, or an empty name (first char '\0'), matches no
        // case and leaves cil null.
        switch (jmeno[0]) {
        case 'M':
            cil = std::strcmp(jmeno, "Mnozstvi") == 0 ? &h.Mnozstvi : std::strcmp(jmeno, "MJ") == 0 ? &h.MJ : nullptr;
            break;
        case 'J':
            cil = std::strcmp(jmeno, "JCena") == 0 ? &h.JCena : nullptr;
            break;
        case 'C':
            cil = std::strcmp(jmeno, "Cena") == 0 ? &h.Cena : nullptr;
            break;
        case 'O':
            cil = std::strcmp(jmeno, "ObchNazev") == 0 ? &h.ObchNazev : nullptr;
            break;
        }
        if (cil && !**cil) // the first of a name, as attribute() finds it
            *cil = a.value();
    }
    return h;
}

/// An attribute value as the totals read it (GetAttributeAmount).
TCastka Castka(const char* text, bool* mimo = nullptr)
{
    // The mimo pointer is passed straight to ZTextu; Navrhni takes a set flag to mean the text
    // lies outside the range.
    return TCastka::ZTextu(text, std::strlen(text), nullptr, mimo);
}

} // namespace

TPrevzetiCen::TNavrh TPrevzetiCen::Navrhni(const TPorovnani::TVysledek& porovnani)
{
    TNavrh navrh;
    const TParovani::TVerze& stare = porovnani.StarePolozky;
    const TParovani::TVerze& nove = porovnani.NovePolozky;
    navrh.Polozek = static_cast<int>(nove.Prvky.size());
    for (size_t i = 0; i < nove.Prvky.size(); ++i) {
        const pugi::xml_node novy = nove.Prvky[i].Element;
        const THodnoty n = Hodnoty(novy);
        // Pred counts every newer item, paired or not; cenaPo starts equal, so an item that gets
        // no price adds the same amount to Po.
        const TCastka cenaPred = CenaPolozky(Castka(n.Cena));
        navrh.Pred += cenaPred;
        TCastka cenaPo = cenaPred;
        const int par = porovnani.Polozky.ParNoveho[i];
        // An unpaired item goes to Nejednoznacne when the pairing marked it ambiguous, otherwise
        // to BezParu.
        if (par < 0) {
            (porovnani.Polozky.NejednoznacnyNovy[i] ? navrh.Nejednoznacne : navrh.BezParu).push_back(BezCeny(nove, i));
        } else {
            const TParovani::TPar& p = porovnani.Polozky.Pary[static_cast<size_t>(par)];
            const THodnoty s = Hodnoty(stare.Prvky[static_cast<size_t>(p.Stary)].Element);
            ++navrh.Sparovanych;
            // PodlePravidla is indexed by the rule's enum value; Zprava reads indices 0, 1, 2 as
            // UID, number and name.
            ++navrh.PodlePravidla[static_cast<int>(p.Pravidlo)];
            bool mimo = false;
            const TCastka jcena = Castka(s.JCena, &mimo);
            // MJ is compared byte for byte, so "m2" and "m²" count as changed units.
            if (std::strcmp(s.MJ, n.MJ) != 0) {
                navrh.JinaMJ.push_back(BezCeny(nove, i));
            } else if (jcena.JeNula() && !mimo) {
                navrh.NeocenenePredtim.push_back(BezCeny(nove, i));
            } else {
                // What the write refuses is found here, before anything is
                // written, and named with its reason.
                const QString jcenaText = QString::fromUtf8(s.JCena);
                QString duvod = TRozsahCen::DuvodTextu(jcenaText);
                bool mnozstviMimo = false;
                const TCastka mnozstvi = Castka(n.Mnozstvi, &mnozstviMimo);
                TCastka soucin;
                // The checks run in order (price text, quantity precision, product range), and
                // only the first reason found is kept.
                if (duvod.isEmpty() && !mnozstvi.JePresna())
                    duvod = QStringLiteral("množství má více než %1 desetinných míst").arg(TCastka::Mist);
                else if (duvod.isEmpty() && (mnozstviMimo || !TCastka::CenaPolozky(mnozstvi, jcena, &soucin)))
                    duvod = QStringLiteral("cena položky (množství × cena za jednotku) by byla 10^15 nebo víc");
                if (!duvod.isEmpty()) {
                    TBezCeny b = BezCeny(nove, i);
                    b.Duvod = QStringLiteral("cenu %1 nelze zapsat: %2").arg(jcenaText, duvod);
                    navrh.Nezapsatelne.push_back(std::move(b));
                } else {
                    // An empty older trade name becomes a null QString, which leaves the newer
                    // item's name as it is.
                    navrh.Polozky.emplace_back(novy, jcenaText,
                                               *s.ObchNazev ? QString::fromUtf8(s.ObchNazev) : QString());
                    // The sum after, reckoned from the texts: what the write must give.
                    cenaPo = CenaPolozky(soucin);
                }
            }
        }
        navrh.Po += cenaPo;
    }
    navrh.Nakladu = static_cast<int>(porovnani.NoveNaklady.Prvky.size());
    for (size_t i = 0; i < porovnani.NoveNaklady.Prvky.size(); ++i) {
        // Unpaired costs are only counted, not listed.
        const int par = porovnani.Naklady.ParNoveho[i];
        if (par < 0) {
            ++navrh.NakladuBezParu;
            continue;
        }
        const pugi::xml_node stary
            = porovnani.StareNaklady.Prvky[static_cast<size_t>(porovnani.Naklady.Pary[static_cast<size_t>(par)].Stary)]
                  .Element;
        // An older cost without a Cena attribute is skipped: it is neither written nor listed, so
        // it shows only as the gap between Nakladu and the other cost counts.
        if (!stary.attribute("Cena"))
            continue;
        const pugi::xml_node novyNaklad = porovnani.NoveNaklady.Prvky[i].Element;
        const QString cena = GetAttributeText(stary, "Cena");
        // Costs get only the range check on the price text; there is no quantity to multiply.
        if (const QString duvod = TRozsahCen::DuvodTextu(cena); !duvod.isEmpty())
            navrh.Nezapsatelne.push_back({novyNaklad, QStringLiteral("náklad %1").arg(GetAttributeText(novyNaklad, "UID")),
                                          QStringLiteral("cenu %1 nelze zapsat: %2").arg(cena, duvod)});
        else
            navrh.Naklady.emplace_back(novyNaklad, cena);
    }
    return navrh;
}

int TPrevzetiCen::Zapis(TKalkulaDokument& novy, const TNavrh& navrh)
{
    // Nezapsatelne is not passed on, so the items in it stay untouched while the rest are written.
    return novy.ZapisPrevzateCeny(navrh.Polozky, navrh.Naklady);
}

QString TPrevzetiCen::TNavrh::Zprava(const QLocale& locale) const
{
    // Every count is taken from the proposal as it stands. The listed vectors give their sizes,
    // and "cena převzata" is the size of Polozky.
    QString text = QStringLiteral("Položek nové verze %1: spárováno %2 (podle UID %3, podle čísla %4, podle názvu %5), "
                                  "cena převzata %6; bez páru %7, nejednoznačných %8, se změněnou MJ %9, ")
                       .arg(Polozek)
                       .arg(Sparovanych)
                       .arg(PodlePravidla[0])
                       .arg(PodlePravidla[1])
                       .arg(PodlePravidla[2])
                       .arg(Polozky.size())
                       .arg(BezParu.size())
                       .arg(Nejednoznacne.size())
                       .arg(JinaMJ.size());
    text += QStringLiteral("ve staré verzi neoceněných %1. Nákladů %2: cena převzata %3, bez páru %4. "
                           "Cena položek před %5, po %6.\n")
                .arg(NeocenenePredtim.size())
                .arg(Nakladu)
                .arg(Naklady.size())
                .arg(NakladuBezParu)
                .arg(Pred.Lokalne(locale), Po.Lokalne(locale));
    // Each listed item becomes one line: the reason label, the location, and the item's Nazev with
    // its whitespace collapsed.
    auto seznam = [&](const std::vector<TBezCeny>& polozky, const QString& proc) {
        for (const TBezCeny& p : polozky)
            text += proc + QStringLiteral(": ") + p.Misto + QStringLiteral(" ")
                + GetAttributeText(p.Polozka, "Nazev").simplified() + u'\n';
    };
    seznam(BezParu, QStringLiteral("Bez páru"));
    seznam(Nejednoznacne, QStringLiteral("Nejednoznačná"));
    seznam(JinaMJ, QStringLiteral("Změněná MJ"));
    seznam(NeocenenePredtim, QStringLiteral("Neoceněná ve staré verzi"));
    // These lines also append the stored Duvod after the name.
    for (const TBezCeny& p : Nezapsatelne)
        text += QStringLiteral("Nelze zapsat: ") + p.Misto + QStringLiteral(" ")
            + GetAttributeText(p.Polozka, "Nazev").simplified() + QStringLiteral(": ") + p.Duvod + u'\n';
    return text;
}
