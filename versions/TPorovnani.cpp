#include "versions/TPorovnani.h"

#include "document/TCastka.h"
#include "document/TKalkulaDokument.h"
#include "document/XmlNodeAccess.h"

#include <cstring>

namespace {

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
    if (!verze.Naklady) {
        r.Dil = verze.Cislo(p.Dil);
        r.Cislo = GetAttributeText(p.Element, "Cislo");
    }
    return r;
}

void Porovnej(const TParovani::TVerze& stara, const TParovani::TVerze& nova, const TParovani::TVysledek& pary,
              std::vector<TPorovnani::TRozdil>& rozdily)
{
    const bool naklady = nova.Naklady;
    for (size_t i = 0; i < nova.Prvky.size(); ++i) {
        const pugi::xml_node novy = nova.Prvky[i].Element;
        const int par = pary.ParNoveho[i];
        if (par < 0) {
            TPorovnani::TRozdil r
                = Misto(pary.NejednoznacnyNovy[i] ? TDruh::Nejednoznacna : TDruh::Pridana, nova, static_cast<int>(i));
            r.Novy = novy;
            r.NovaHodnota = GetAttributeText(novy, "Nazev");
            rozdily.push_back(std::move(r));
            continue;
        }
        const pugi::xml_node stary = stara.Prvky[static_cast<size_t>(pary.Pary[static_cast<size_t>(par)].Stary)].Element;
        TPorovnani::TRozdil misto = Misto(TDruh::Pridana, nova, static_cast<int>(i));
        misto.Stary = stary;
        misto.Novy = novy;
        if (misto.Uid.isEmpty())
            misto.Uid = GetAttributeText(stary, "UID");
        auto pridej = [&](TDruh druh, const QString& pred, const QString& po) {
            TPorovnani::TRozdil r = misto;
            r.Druh = druh;
            r.StaraHodnota = pred;
            r.NovaHodnota = po;
            rozdily.push_back(std::move(r));
        };
        auto atribut = [&](TDruh druh, const char* jmeno) {
            pridej(druh, GetAttributeText(stary, jmeno), GetAttributeText(novy, jmeno));
        };
        if (!naklady) {
            if (!TPorovnani::StejneCislo(stary, novy, "Mnozstvi"))
                atribut(TDruh::Mnozstvi, "Mnozstvi");
            if (std::strcmp(stary.attribute("MJ").value(), novy.attribute("MJ").value()) != 0)
                atribut(TDruh::MJ, "MJ");
        }
        if (std::strcmp(stary.attribute("Nazev").value(), novy.attribute("Nazev").value()) != 0)
            atribut(TDruh::Text, "Nazev");
        if (const QString pred = TPorovnani::PopisPolozky(stary, naklady), po = TPorovnani::PopisPolozky(novy, naklady);
            pred != po)
            pridej(TDruh::Text, pred, po);
        const char* cena = naklady ? "Cena" : "JCena";
        if (!TPorovnani::StejneCislo(stary, novy, cena))
            atribut(TDruh::Cena, cena);
    }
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

TPorovnani::TVysledek TPorovnani::Porovnej(TKalkulaDokument& stary, TKalkulaDokument& novy)
{
    TVysledek v;
    v.StarePolozky = TParovani::Polozky(stary);
    v.NovePolozky = TParovani::Polozky(novy);
    v.Polozky = TParovani::Sparuj(v.StarePolozky, v.NovePolozky);
    v.StareNaklady = TParovani::Naklady(stary);
    v.NoveNaklady = TParovani::Naklady(novy);
    v.Naklady = TParovani::Sparuj(v.StareNaklady, v.NoveNaklady);
    ::Porovnej(v.StarePolozky, v.NovePolozky, v.Polozky, v.Rozdily);
    ::Porovnej(v.StareNaklady, v.NoveNaklady, v.Naklady, v.Rozdily);
    return v;
}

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
    const char* textA = a.attribute(atribut).value();
    const char* textB = b.attribute(atribut).value();
    if (std::strcmp(textA, textB) == 0)
        return true;
    bool mimoA = false, mimoB = false;
    const TCastka castkaA = TCastka::ZTextu(textA, std::strlen(textA), nullptr, &mimoA);
    const TCastka castkaB = TCastka::ZTextu(textB, std::strlen(textB), nullptr, &mimoB);
    return !mimoA && !mimoB && castkaA == castkaB;
}
