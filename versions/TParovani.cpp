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

/// Whether two attribute lists are the same, in the same order; a top
/// element's place (PoradoveCislo) left out.
bool StejneAtributy(const pugi::xml_node& a, const pugi::xml_node& b, bool bezMista)
{
    pugi::xml_attribute x = a.first_attribute();
    pugi::xml_attribute y = b.first_attribute();
    const auto preskoc = [bezMista](pugi::xml_attribute& atribut) {
        while (bezMista && atribut && std::strcmp(atribut.name(), "PoradoveCislo") == 0)
            atribut = atribut.next_attribute();
    };
    for (preskoc(x), preskoc(y); x && y; x = x.next_attribute(), y = y.next_attribute(), preskoc(x), preskoc(y))
        if (std::strcmp(x.name(), y.name()) != 0 || std::strcmp(x.value(), y.value()) != 0)
            return false;
    return !x && !y;
}

/// The node after this one in document order within the root's subtree
/// (null after its last); hloubka follows the depth.
pugi::xml_node Dalsi(pugi::xml_node uzel, const pugi::xml_node& koren, int& hloubka)
{
    if (const pugi::xml_node dite = uzel.first_child()) {
        ++hloubka;
        return dite;
    }
    for (; uzel && uzel != koren; uzel = uzel.parent(), --hloubka)
        if (const pugi::xml_node dalsi = uzel.next_sibling())
            return dalsi;
    return {};
}

/// Whether the elements are alike in all they hold but their place: the
/// same attributes, the same nodes below. A walk, not a recursion: nothing
/// bounds how deep a file nests.
bool Stejne(const pugi::xml_node& a, const pugi::xml_node& b)
{
    if (!StejneAtributy(a, b, true))
        return false;
    int hloubkaA = 0;
    int hloubkaB = 0;
    pugi::xml_node c = Dalsi(a, a, hloubkaA);
    pugi::xml_node d = Dalsi(b, b, hloubkaB);
    for (; c && d; c = Dalsi(c, a, hloubkaA), d = Dalsi(d, b, hloubkaB))
        if (hloubkaA != hloubkaB || c.type() != d.type() || std::strcmp(c.name(), d.name()) != 0
            || std::strcmp(c.value(), d.value()) != 0 || !StejneAtributy(c, d, false))
            return false;
    return !c && !d;
}

/// Whether the version's elements at these indexes cannot be told apart.
bool Zamenitelne(const TParovani::TVerze& verze, const std::vector<size_t>& indexy)
{
    for (size_t k = 1; k < indexy.size(); ++k)
        if (!Stejne(verze.Prvky[indexy[0]].Element, verze.Prvky[indexy[k]].Element))
            return false;
    return true;
}

/// Whether each element of the one version is the same as the one in its
/// place among the other version's.
bool StejnePoPoradi(const TParovani::TVerze& a, const std::vector<size_t>& ia, const TParovani::TVerze& b,
                    const std::vector<size_t>& ib)
{
    for (size_t k = 0; k < ia.size(); ++k)
        if (!Stejne(a.Prvky[ia[k]].Element, b.Prvky[ib[k]].Element))
            return false;
    return true;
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
        // As many candidates on each side, and either none telling itself
        // from the others on its side (one item listed twice, in both
        // versions: any pairing gives the same) or each the same as the one
        // in its place on the other side: they pair in their order, which
        // shows no difference where another pairing would invent some. A
        // file compared with itself shows none.
        std::unordered_map<const TSkupina*, std::pair<std::vector<size_t>, std::vector<size_t>>> dvojcata;
        for (size_t i = 0; i < pocetStarych; ++i)
            if (const TSkupina* s = skupinaStareho[i]; s && s->Starych > 1 && s->Starych == s->Novych)
                dvojcata[s].first.push_back(i);
        for (size_t i = 0; i < pocetNovych; ++i)
            if (const TSkupina* s = skupinaNoveho[i]; s && s->Novych > 1 && s->Starych == s->Novych)
                dvojcata[s].second.push_back(i);
        for (const auto& [skupina, clenove] : dvojcata) {
            const auto& [stari, novi] = clenove;
            if (stari.size() != novi.size()
                || !((Zamenitelne(stara, stari) && Zamenitelne(nova, novi)) || StejnePoPoradi(stara, stari, nova, novi)))
                continue;
            for (size_t k = 0; k < stari.size(); ++k) {
                parNoveho[novi[k]] = { static_cast<int>(stari[k]), pravidlo };
                sparovanyStary[stari[k]] = 1;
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
