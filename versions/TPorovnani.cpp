/*
 * Finds what changed between two versions of a bill. Sparuj reads the items and costs of both
 * documents and pairs them with TParovani. Porovnej then walks each pairing. For every newer
 * element it emits either an added or ambiguous entry, or one difference per changed field. It
 * then emits the unpaired older elements. Items are handled before costs, and all results go into
 * one vector.
 */
#include "versions/TPorovnani.h"

#include "document/TCastka.h"
#include "document/TKalkulaDokument.h"
#include "document/XmlNodeAccess.h"

#include <cstring>
#include <future>
#include <optional>
#include <tuple>
#include <utility>

namespace
{

using TDruh = TPorovnani::TDruh;

/// The fields of a difference that say where the element stands.
TPorovnani::TRozdil Misto(TDruh druh, const TParovani::TVerze& verze, int index)
{
    const TParovani::TPrvek& p = verze.Prvky[static_cast<size_t>(index)];
    TPorovnani::TRozdil r;
    r.Druh = druh;
    r.Naklad = verze.Naklady;
    r.Uid = GetAttributeText(p.Element, "UID");
    r.Objekt = verze.Cislo(p.Objekt);
    r.Soupis = verze.Cislo(p.Soupis);
    // A cost leaves Dil and Cislo empty, since its TPrvek has no part row and its element is not
    // read for a number.
    if (!verze.Naklady) {
        r.Dil = verze.Cislo(p.Dil);
        r.Cislo = GetAttributeText(p.Element, "Cislo");
    }
    return r;
}

/// The attributes the comparison reads, found in one pass over the element's
/// attributes rather than a search for each.
struct THodnoty {
    const char* Mnozstvi = "";
    const char* MJ = "";
    const char* Nazev = "";
    const char* Cena = "";
};

// Any attribute the element lacks stays "", so a missing value equals an empty one. If a name
// occurs twice, the later value wins. cena is "Cena" for a cost and "JCena" for an item.
THodnoty Hodnoty(const pugi::xml_node& prvek, const char* cena)
{
    THodnoty h;
    for (pugi::xml_attribute a = prvek.first_attribute(); a; a = a.next_attribute()) {
        const char* jmeno = a.name();
        // By the first letter, so that an attribute costs one comparison.
        if (jmeno[0] == 'M' && std::strcmp(jmeno, "Mnozstvi") == 0)
            h.Mnozstvi = a.value();
        else if (jmeno[0] == 'M' && std::strcmp(jmeno, "MJ") == 0)
            h.MJ = a.value();
        else if (jmeno[0] == 'N' && std::strcmp(jmeno, "Nazev") == 0)
            h.Nazev = a.value();
        else if (jmeno[0] == cena[0] && std::strcmp(jmeno, cena) == 0)
            h.Cena = a.value();
    }
    return h;
}

bool StejneCislo(const char* textA, const char* textB)
{
    // Equal texts need no parsing. Otherwise both are parsed as exact decimals, so "1.50" against
    // "1.5" parses to equal amounts and returns true. If either text is flagged out of range, the
    // result is false, because the texts already differ as written.
    if (std::strcmp(textA, textB) == 0)
        return true;
    bool mimoA = false, mimoB = false;
    const TCastka castkaA = TCastka::ZTextu(textA, std::strlen(textA), nullptr, &mimoA);
    const TCastka castkaB = TCastka::ZTextu(textB, std::strlen(textB), nullptr, &mimoB);
    return !mimoA && !mimoB && castkaA == castkaB;
}

/// The description's text as GetElementText reads it, without a copy.
const char* TextPopisu(const pugi::xml_node& popis)
{
    const pugi::xml_node text = popis.first_child();
    // Only the first child is read. A description whose first child is not text reads as "".
    return text.type() == pugi::node_pcdata || text.type() == pugi::node_cdata ? text.value() : "";
}

/// Whether the descriptions read the same, compared in the DOM: most pairs
/// do, and need no text built.
bool StejnyPopis(const pugi::xml_node& a, const pugi::xml_node& b, bool naklad)
{
    const char* jmeno = naklad ? "ONPOPIS" : "PPOPIS";
    auto dalsi = [&](pugi::xml_node n) {
        while (n && !NameIs(n, jmeno))
            n = n.next_sibling();
        return n;
    };
    // Descriptions are matched one to one in their order. If one element has more of them, the
    // loop ends with one side non-null and the result is false.
    pugi::xml_node pa = dalsi(a.first_child()), pb = dalsi(b.first_child());
    for (; pa && pb; pa = dalsi(pa.next_sibling()), pb = dalsi(pb.next_sibling()))
        if (std::strcmp(TextPopisu(pa), TextPopisu(pb)) != 0)
            return false;
    return !pa && !pb;
}

void Porovnej(const TParovani::TVerze& stara, const TParovani::TVerze& nova, const TParovani::TVysledek& pary,
    std::vector<TPorovnani::TRozdil>& rozdily)
{
    const bool naklady = nova.Naklady;
    for (size_t i = 0; i < nova.Prvky.size(); ++i) {
        const pugi::xml_node novy = nova.Prvky[i].Element;
        const int par = pary.ParNoveho[i];
        // An unpaired newer element is reported as ambiguous if some rule saw it among several
        // candidates, and as added otherwise. Its name is the new value.
        if (par < 0) {
            TPorovnani::TRozdil r
                = Misto(pary.NejednoznacnyNovy[i] ? TDruh::Nejednoznacna : TDruh::Pridana, nova, static_cast<int>(i));
            r.Novy = novy;
            r.NovaHodnota = GetAttributeText(novy, "Nazev");
            rozdily.push_back(std::move(r));
            continue;
        }
        const pugi::xml_node stary
            = stara.Prvky[static_cast<size_t>(pary.Pary[static_cast<size_t>(par)].Stary)].Element;
        // Where it stands is worked out for a pair that differs only.
        std::optional<TPorovnani::TRozdil> misto;
        auto pridej = [&](TDruh druh, const QString& pred, const QString& po) {
            // The location is built once per differing pair and copied for each further change.
            // Its Druh is overwritten in every copy, so Pridana here is only a placeholder. The
            // UID falls back to the older element's when the newer one has none.
            if (!misto) {
                misto = Misto(TDruh::Pridana, nova, static_cast<int>(i));
                misto->Stary = stary;
                misto->Novy = novy;
                if (misto->Uid.isEmpty())
                    misto->Uid = GetAttributeText(stary, "UID");
            }
            TPorovnani::TRozdil r = *misto;
            r.Druh = druh;
            r.StaraHodnota = pred;
            r.NovaHodnota = po;
            rozdily.push_back(std::move(r));
        };
        auto atribut = [&](TDruh druh, const char* pred, const char* po) {
            pridej(druh, QString::fromUtf8(pred), QString::fromUtf8(po));
        };
        const char* cena = naklady ? "Cena" : "JCena";
        const THodnoty a = Hodnoty(stary, cena), b = Hodnoty(novy, cena);
        // Quantity and MJ are compared for items only. Costs are compared on name, description and
        // price.
        if (!naklady) {
            if (!StejneCislo(a.Mnozstvi, b.Mnozstvi))
                atribut(TDruh::Mnozstvi, a.Mnozstvi, b.Mnozstvi);
            if (std::strcmp(a.MJ, b.MJ) != 0)
                atribut(TDruh::MJ, a.MJ, b.MJ);
        }
        if (std::strcmp(a.Nazev, b.Nazev) != 0)
            atribut(TDruh::Text, a.Nazev, b.Nazev);
        // The descriptions are joined into text only when the DOM comparison found a difference.
        if (!StejnyPopis(stary, novy, naklady))
            pridej(TDruh::Text, TPorovnani::PopisPolozky(stary, naklady), TPorovnani::PopisPolozky(novy, naklady));
        if (!StejneCislo(a.Cena, b.Cena))
            atribut(TDruh::Cena, a.Cena, b.Cena);
    }
    // Unpaired older elements come after all newer ones. Their location is taken from the older
    // version.
    for (size_t i = 0; i < stara.Prvky.size(); ++i) {
        if (pary.ParStareho[i] >= 0)
            continue;
        TPorovnani::TRozdil r
            = Misto(pary.NejednoznacnyStary[i] ? TDruh::Nejednoznacna : TDruh::Odebrana, stara, static_cast<int>(i));
        r.Stary = stara.Prvky[i].Element;
        r.StaraHodnota = GetAttributeText(r.Stary, "Nazev");
        rozdily.push_back(std::move(r));
    }
}

} // namespace

TPorovnani::TVysledek TPorovnani::Sparuj(TKalkulaDokument& stary, TKalkulaDokument& novy)
{
    TVysledek v;
    // The two versions are read side by side: the older one's totals are
    // built on a thread of their own. Nothing else uses that document (the
    // window's listeners hear of the open one's only, on its thread).
    auto stara = std::async(std::launch::async, [&stary] {
        return std::pair{TParovani::Polozky(stary), TParovani::Naklady(stary)};
    });
    v.NovePolozky = TParovani::Polozky(novy);
    v.NoveNaklady = TParovani::Naklady(novy);
    std::tie(v.StarePolozky, v.StareNaklady) = stara.get();
    // Pairing starts only after both versions are fully read. Items pair with items and costs with
    // costs, because TParovani::Sparuj expects both versions to be of one kind.
    v.Polozky = TParovani::Sparuj(v.StarePolozky, v.NovePolozky);
    v.Naklady = TParovani::Sparuj(v.StareNaklady, v.NoveNaklady);
    return v;
}

TPorovnani::TVysledek TPorovnani::Porovnej(TKalkulaDokument& stary, TKalkulaDokument& novy)
{
    TVysledek v = Sparuj(stary, novy);
    // The newer item count is only a starting capacity. Costs and removals may push the list past
    // it.
    v.Rozdily.reserve(v.NovePolozky.Prvky.size());
    ::Porovnej(v.StarePolozky, v.NovePolozky, v.Polozky, v.Rozdily);
    ::Porovnej(v.StareNaklady, v.NoveNaklady, v.Naklady, v.Rozdily);
    return v;
}

// Nejednoznacna and any value outside the enum fall through to the final return.
QString TPorovnani::Popis(TDruh druh)
{
    switch (druh) {
    case TDruh::Pridana:
        return QStringLiteral("Přidaná");
    case TDruh::Odebrana:
        return QStringLiteral("Odebraná");
    case TDruh::Mnozstvi:
        return QStringLiteral("Změněné množství");
    case TDruh::MJ:
        return QStringLiteral("Změněná MJ");
    case TDruh::Text:
        return QStringLiteral("Změněný text");
    case TDruh::Cena:
        return QStringLiteral("Jiná jednotková cena");
    case TDruh::Nejednoznacna:
        break;
    }
    return QStringLiteral("Nejednoznačná");
}

// Like Popis, any value not listed above ends as NEJEDNOZNACNA.
QString TPorovnani::Slovo(TDruh druh)
{
    switch (druh) {
    case TDruh::Pridana:
        return QStringLiteral("PRIDANA");
    case TDruh::Odebrana:
        return QStringLiteral("ODEBRANA");
    case TDruh::Mnozstvi:
        return QStringLiteral("MNOZSTVI");
    case TDruh::MJ:
        return QStringLiteral("MJ");
    case TDruh::Text:
        return QStringLiteral("TEXT");
    case TDruh::Cena:
        return QStringLiteral("CENA");
    case TDruh::Nejednoznacna:
        break;
    }
    return QStringLiteral("NEJEDNOZNACNA");
}

QString TPorovnani::PopisPolozky(const pugi::xml_node& prvek, bool naklad)
{
    const char* jmeno = naklad ? "ONPOPIS" : "PPOPIS";
    QString popis;
    bool prvni = true;
    // Descriptions are joined by '\n' with no trailing newline. An element without any description
    // gives an empty string.
    for (pugi::xml_node dite = prvek.first_child(); dite; dite = dite.next_sibling()) {
        if (!NameIs(dite, jmeno))
            continue;
        if (!prvni)
            popis += u'\n';
        popis += GetElementText(dite);
        prvni = false;
    }
    return popis;
}

bool TPorovnani::StejneCislo(const pugi::xml_node& a, const pugi::xml_node& b, const char* atribut)
{
    // A missing attribute reads as "", so two elements that both lack it compare equal on the
    // first strcmp.
    return ::StejneCislo(a.attribute(atribut).value(), b.attribute(atribut).value());
}
