#include "versions/TParovani.h"

#include "document/TKalkulaDokument.h"
#include "document/TRejstrik.h"
#include "document/XmlNodeAccess.h"

#include <algorithm>
#include <cstring>
#include <deque>
#include <string_view>
#include <unordered_map>

namespace
{

using TDruh = TRekapitulace::TDruh;

// XML 1.0 holds no U+001F: parts of a key cannot run into each other.
constexpr char Oddelovac = '\x1f';

/// The numbers of the tree's rows, in UTF-8 for the keys.
std::vector<std::string> CislaUtf8(const TParovani::TVerze& verze)
{
    std::vector<std::string> cisla;
    cisla.reserve(verze.Cisla.size());
    for (const QString& c : verze.Cisla)
        cisla.push_back(c.toStdString());
    return cisla;
}

const std::string& CisloRadku(const std::vector<std::string>& cisla, int radek)
{
    static const std::string prazdne;
    return radek >= 0 && static_cast<size_t>(radek) < cisla.size() ? cisla[static_cast<size_t>(radek)] : prazdne;
}

/// The key of an item under one rule; empty: no key. A key of several parts
/// is built in the buffer; a UID is viewed where the document holds it.
using TKlic = std::string_view (*)(const TParovani::TPrvek&, const std::vector<std::string>&, std::string&);

std::string_view Spoj(std::initializer_list<std::string_view> casti, std::string& buffer)
{
    buffer.clear();
    for (const std::string_view cast : casti) {
        buffer.append(cast);
        buffer += Oddelovac;
    }
    return buffer;
}

std::string_view Atribut(const pugi::xml_node& prvek, const char* jmeno)
{
    return prvek.attribute(jmeno).value();
}

std::string_view KlicUid(const TParovani::TPrvek& p, const std::vector<std::string>&, std::string&)
{
    return Atribut(p.Element, "UID");
}

std::string_view KlicCisla(const TParovani::TPrvek& p, const std::vector<std::string>& cisla, std::string& buffer)
{
    const std::string_view cislo = Atribut(p.Element, "Cislo");
    if (cislo.empty())
        return {};
    return Spoj({ CisloRadku(cisla, p.Objekt), CisloRadku(cisla, p.Soupis), CisloRadku(cisla, p.Dil), cislo,
                    Atribut(p.Element, "MJ") },
        buffer);
}

std::string_view KlicNazvu(const TParovani::TPrvek& p, const std::vector<std::string>& cisla, std::string& buffer)
{
    const std::string nazev = TParovani::SlozenyNazev(p.Element.attribute("Nazev").value());
    if (nazev.empty())
        return {};
    return Spoj({ CisloRadku(cisla, p.Objekt), CisloRadku(cisla, p.Soupis), CisloRadku(cisla, p.Dil), nazev,
                    Atribut(p.Element, "MJ") },
        buffer);
}

std::string_view KlicNakladu(const TParovani::TPrvek& p, const std::vector<std::string>& cisla, std::string& buffer)
{
    const std::string nazev = TParovani::SlozenyNazev(p.Element.attribute("Nazev").value());
    if (nazev.empty())
        return {};
    return Spoj({ CisloRadku(cisla, p.Objekt), CisloRadku(cisla, p.Soupis), Atribut(p.Element, "Typ"), nazev }, buffer);
}

TParovani::TVerze Verze(TKalkulaDokument& dokument, bool naklady)
{
    const TRekapitulace& rekapitulace = dokument.Rekapitulace();
    TParovani::TVerze verze;
    verze.Naklady = naklady;
    verze.Cisla.reserve(static_cast<size_t>(rekapitulace.PocetRadku()));
    for (int radek = 0; radek < rekapitulace.PocetRadku(); ++radek)
        verze.Cisla.push_back(rekapitulace.Cislo(radek));
    // Rows' ancestors once per row, not once per item.
    std::vector<std::pair<int, int>> predci(static_cast<size_t>(rekapitulace.PocetRadku()), { -2, -2 });
    const std::vector<TRekapitulace::TNalez> nalezy = naklady ? rekapitulace.Naklady() : rekapitulace.Polozky();
    verze.Prvky.reserve(nalezy.size());
    for (const TRekapitulace::TNalez& n : nalezy) {
        TParovani::TPrvek prvek;
        prvek.Element = n.Polozka;
        if (n.Dil >= 0 && n.Dil < rekapitulace.PocetRadku()) {
            auto& p = predci[static_cast<size_t>(n.Dil)];
            if (p.first == -2)
                p = { rekapitulace.Predek(n.Dil, TDruh::Objekt), rekapitulace.Predek(n.Dil, TDruh::Soupis) };
            prvek.Objekt = p.first;
            prvek.Soupis = p.second;
            if (!naklady)
                prvek.Dil = n.Dil;
        }
        verze.Prvky.push_back(prvek);
    }
    return verze;
}

} // namespace

QString TParovani::TVerze::Cislo(int radek) const
{
    return radek >= 0 && static_cast<size_t>(radek) < Cisla.size() ? Cisla[static_cast<size_t>(radek)] : QString();
}

TParovani::TVerze TParovani::Polozky(TKalkulaDokument& dokument)
{
    return Verze(dokument, false);
}

TParovani::TVerze TParovani::Naklady(TKalkulaDokument& dokument)
{
    return Verze(dokument, true);
}

std::string TParovani::SlozenyNazev(const char* utf8)
{
    std::string slozeny;
    TRejstrik::Sloz(utf8, std::strlen(utf8), slozeny);
    // Folding made every white space a space; spacing is no difference.
    std::erase(slozeny, ' ');
    return slozeny;
}

QString TParovani::NazevPravidla(TPravidlo pravidlo)
{
    switch (pravidlo) {
    case TPravidlo::Uid:
        return QStringLiteral("UID");
    case TPravidlo::Cislo:
        return QStringLiteral("číslo");
    case TPravidlo::Nazev:
        break;
    }
    return QStringLiteral("název");
}

TParovani::TVysledek TParovani::Sparuj(const TVerze& stara, const TVerze& nova)
{
    const size_t pocetStarych = stara.Prvky.size();
    const size_t pocetNovych = nova.Prvky.size();
    const std::vector<std::string> cislaStara = CislaUtf8(stara);
    const std::vector<std::string> cislaNova = CislaUtf8(nova);
    TVysledek vysledek;
    vysledek.ParStareho.assign(pocetStarych, -1);
    vysledek.ParNoveho.assign(pocetNovych, -1);
    vysledek.NejednoznacnyStary.assign(pocetStarych, 0);
    vysledek.NejednoznacnyNovy.assign(pocetNovych, 0);
    // Pairs found, by the newer item, so that they come out in its order.
    std::vector<std::pair<int, TPravidlo>> parNoveho(pocetNovych, { -1, TPravidlo::Uid });

    struct TSkupina {
        int Stary = -1;
        int Novy = -1;
        int Starych = 0;
        int Novych = 0;
    };
    const std::vector<std::pair<TKlic, TPravidlo>> pravidla = stara.Naklady
        ? std::vector<std::pair<TKlic, TPravidlo>> { { KlicUid, TPravidlo::Uid }, { KlicNakladu, TPravidlo::Nazev } }
        : std::vector<std::pair<TKlic, TPravidlo>> { { KlicUid, TPravidlo::Uid }, { KlicCisla, TPravidlo::Cislo },
              { KlicNazvu, TPravidlo::Nazev } };
    std::vector<char> sparovanyStary(pocetStarych, 0);
    for (const auto& [klicPrvku, pravidlo] : pravidla) {
        std::unordered_map<std::string_view, TSkupina> skupiny;
        skupiny.reserve(
            pocetStarych - static_cast<size_t>(std::count(sparovanyStary.begin(), sparovanyStary.end(), 1)));
        // Keys built in the buffer, kept while the map views them.
        std::deque<std::string> vlastni;
        std::string buffer;
        std::vector<TSkupina*> skupinaStareho(pocetStarych, nullptr);
        std::vector<TSkupina*> skupinaNoveho(pocetNovych, nullptr);
        for (size_t i = 0; i < pocetStarych; ++i) {
            if (sparovanyStary[i])
                continue;
            std::string_view klic = klicPrvku(stara.Prvky[i], cislaStara, buffer);
            if (klic.empty())
                continue;
            if (klic.data() == buffer.data())
                klic = vlastni.emplace_back(buffer);
            TSkupina& s = skupiny[klic];
            s.Stary = static_cast<int>(i);
            ++s.Starych;
            skupinaStareho[i] = &s; // elements of an unordered_map stay where they are
        }
        for (size_t i = 0; i < pocetNovych; ++i) {
            if (parNoveho[i].first >= 0)
                continue;
            const std::string_view klic = klicPrvku(nova.Prvky[i], cislaNova, buffer);
            if (klic.empty())
                continue;
            const auto s = skupiny.find(klic);
            if (s == skupiny.end())
                continue;
            s->second.Novy = static_cast<int>(i);
            ++s->second.Novych;
            skupinaNoveho[i] = &s->second;
        }
        for (auto& [klic, s] : skupiny) {
            if (s.Starych == 1 && s.Novych == 1) {
                parNoveho[static_cast<size_t>(s.Novy)] = { s.Stary, pravidlo };
                sparovanyStary[static_cast<size_t>(s.Stary)] = 1;
            }
        }
        auto nejednoznacna = [](const TSkupina* s) {
            return s && s->Starych > 0 && s->Novych > 0 && (s->Starych > 1 || s->Novych > 1);
        };
        for (size_t i = 0; i < pocetStarych; ++i)
            if (nejednoznacna(skupinaStareho[i]))
                vysledek.NejednoznacnyStary[i] = 1;
        for (size_t i = 0; i < pocetNovych; ++i)
            if (nejednoznacna(skupinaNoveho[i]))
                vysledek.NejednoznacnyNovy[i] = 1;
    }
    for (size_t i = 0; i < pocetNovych; ++i) {
        const auto [stary, pravidlo] = parNoveho[i];
        if (stary < 0)
            continue;
        vysledek.ParNoveho[i] = static_cast<int>(vysledek.Pary.size());
        vysledek.ParStareho[static_cast<size_t>(stary)] = static_cast<int>(vysledek.Pary.size());
        vysledek.Pary.push_back({ stary, static_cast<int>(i), pravidlo });
        vysledek.NejednoznacnyNovy[i] = 0;
        vysledek.NejednoznacnyStary[static_cast<size_t>(stary)] = 0;
    }
    return vysledek;
}
