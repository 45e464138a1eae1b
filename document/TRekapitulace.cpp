#include "document/TRekapitulace.h"

#include "document/NumberText.h"
#include "document/TJmenoPrvku.h"
#include "document/TNodeList.h"
#include "document/TRecordTable.h"
#include "document/TRekapitulaceListener.h"
#include "document/XmlNodeAccess.h"

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstring>
#include <exception>
#include <functional>
#include <system_error>
#include <thread>

namespace {

using TJmeno = TJmenoPrvku::TJmeno;

/// Reads memory ahead of a walk that moves forward through it, so that the
/// next elements are in the cache when the walk reaches them: pugixml
/// allocates a parsed document's nodes in document order, and their names
/// and values point into the text in that order. The walk reads every item
/// of the file at each open, and it waits on memory, not on work.
class TCteniPredem {
public:
    void Pred(const void* at)
    {
        constexpr uintptr_t Distance = 4096, Width = 1536, Line = 64;
        const uintptr_t from = reinterpret_cast<uintptr_t>(at) + Distance;
        const uintptr_t to = from + Width;
        if (FDo < from || FDo > to)
            FDo = from; // the walk jumped: start again from here
        for (; FDo < to; FDo += Line)
            __builtin_prefetch(reinterpret_cast<const void*>(FDo));
    }

private:
    uintptr_t FDo = 0; // prefetched up to here
};

const void* Adresa(const pugi::xml_node& node)
{
    return node.internal_object();
}

bool PredAdresou(const void* a, const void* b)
{
    return std::less<const void*>()(a, b);
}

const std::vector<int> Zadne;

} // namespace

TRekapitulace::TRekapitulace() = default;
TRekapitulace::~TRekapitulace() = default;

void TRekapitulace::AddListener(TRekapitulaceListener* listener)
{
    FListeners.push_back(listener);
}

void TRekapitulace::RemoveListener(TRekapitulaceListener* listener)
{
    FListeners.erase(std::remove(FListeners.begin(), FListeners.end(), listener), FListeners.end());
}

void TRekapitulace::Vymaz()
{
    FRadky.clear();
    FKoreny.clear();
    FPoradi.clear();
    FRadekKlice.clear();
    FZaznamy.clear();
    FZaznamy.shrink_to_fit();
    FPolozkyVPoradi.clear();
    FPolozkyVPoradi.shrink_to_fit();
    FPodleAdres.clear();
    FPodleAdres.shrink_to_fit();
    FSazby = TCiselnikSazeb();
    FNedostatku = 0;
    FRejstrik.Vymaz();
    for (TRekapitulaceListener* listener : FListeners)
        listener->RekapitulaceSestavena(*this);
}

void TRekapitulace::Sestav(const pugi::xml_node& root, const TRecordTable& tree, const TNodeList& nodes)
{
    {
        // Emptied without a word: listeners hear of the build once, at its end.
        std::vector<TRekapitulaceListener*> listeners;
        listeners.swap(FListeners);
        Vymaz();
        listeners.swap(FListeners);
    }
    QHash<const void*, int> radekPrvku;
    SestavRadky(tree, nodes, radekPrvku);
    Projdi(root, radekPrvku);

    // Each row's own figures are in; every row adds its figures to its
    // parent's, children before parents.
    for (auto it = FPoradi.rbegin(); it != FPoradi.rend(); ++it) {
        const TRadek& radek = FRadky[static_cast<size_t>(*it)];
        if (radek.Rodic >= 0)
            PrictiRadek(FRadky[static_cast<size_t>(radek.Rodic)], radek);
    }

    // The items in tree order: by their part's place in the tree, and within
    // a part in document order, as the part's focus reads them.
    std::vector<int> mistoRadku(FRadky.size());
    for (size_t i = 0; i < FPoradi.size(); ++i)
        mistoRadku[static_cast<size_t>(FPoradi[i])] = static_cast<int>(i);
    std::vector<int> zacatky(FRadky.size() + 1, 0);
    for (const TZaznam& z : FZaznamy)
        if (z.Druh == dpPolozka)
            ++zacatky[static_cast<size_t>(mistoRadku[static_cast<size_t>(z.Radek)]) + 1];
    for (size_t i = 1; i < zacatky.size(); ++i)
        zacatky[i] += zacatky[i - 1];
    FPolozkyVPoradi.resize(static_cast<size_t>(zacatky.back()));
    for (size_t i = 0; i < FZaznamy.size(); ++i)
        if (FZaznamy[i].Druh == dpPolozka)
            FPolozkyVPoradi[static_cast<size_t>(zacatky[static_cast<size_t>(mistoRadku[static_cast<size_t>(FZaznamy[i].Radek)])]++)]
                = static_cast<int>(i);

    // An edit finds its record by the element's address; the walk mostly
    // meets elements in the order the parser allocated them.
    const bool serazeno = std::is_sorted(FZaznamy.begin(), FZaznamy.end(), [](const TZaznam& a, const TZaznam& b) {
        return PredAdresou(Adresa(a.Prvek), Adresa(b.Prvek));
    });
    if (!serazeno) {
        FPodleAdres.resize(FZaznamy.size());
        for (size_t i = 0; i < FZaznamy.size(); ++i)
            FPodleAdres[i] = static_cast<int>(i);
        std::sort(FPodleAdres.begin(), FPodleAdres.end(), [this](int a, int b) {
            return PredAdresou(Adresa(FZaznamy[static_cast<size_t>(a)].Prvek),
                               Adresa(FZaznamy[static_cast<size_t>(b)].Prvek));
        });
    }
    for (TRekapitulaceListener* listener : FListeners)
        listener->RekapitulaceSestavena(*this);
}

void TRekapitulace::SestavRadky(const TRecordTable& tree, const TNodeList& nodes, QHash<const void*, int>& radekPrvku)
{
    const int keyField = tree.FieldIndex(u"KeyID");
    const int parentField = tree.FieldIndex(u"ParentID");
    const int nodeField = tree.NodeField();
    const int count = tree.RecordCount();
    FRadky.resize(static_cast<size_t>(count));
    std::vector<QString> rodice(static_cast<size_t>(count));
    for (int r = 0; r < count; ++r) {
        TRadek& radek = FRadky[static_cast<size_t>(r)];
        radek.Klic = tree.Value(r, keyField).toString();
        rodice[static_cast<size_t>(r)] = tree.Value(r, parentField).toString();
        const int node = tree.Value(r, nodeField).toInt();
        const pugi::xml_node prvek = node >= 0 && node < nodes.Count() ? nodes.GetNode(node) : pugi::xml_node();
        switch (TJmenoPrvku::Urci(prvek.name())) {
        case TJmeno::Stavba:
            radek.Druh = TDruh::Stavba;
            break;
        case TJmeno::Objekt:
            radek.Druh = TDruh::Objekt;
            break;
        case TJmeno::Soupis:
            radek.Druh = TDruh::Soupis;
            break;
        default:
            radek.Druh = TDruh::Dil;
            break;
        }
        radek.Cislo = GetAttributeText(prvek, "Cislo");
        radek.Nazev = GetAttributeText(prvek, "Nazev");
        if (prvek)
            radekPrvku.insert(Adresa(prvek), r);
        if (!FRadekKlice.contains(radek.Klic)) // of equal keys, the first is the parent
            FRadekKlice.insert(radek.Klic, r);
    }
    // Parents as the tree finds them: by key, a row that is its own parent
    // at the top, and a circle cut where it closes.
    for (int r = 0; r < count; ++r) {
        const int rodic = FRadekKlice.value(rodice[static_cast<size_t>(r)], -1);
        FRadky[static_cast<size_t>(r)].Rodic = rodic == r ? -1 : rodic;
    }
    std::vector<char> stav(static_cast<size_t>(count), 0); // 0 unknown, 1 on the path, 2 reaches the top
    std::vector<int> cesta;
    for (int start = 0; start < count; ++start) {
        cesta.clear();
        int r = start;
        while (r >= 0 && stav[static_cast<size_t>(r)] == 0) {
            stav[static_cast<size_t>(r)] = 1;
            cesta.push_back(r);
            r = FRadky[static_cast<size_t>(r)].Rodic;
        }
        if (r >= 0 && stav[static_cast<size_t>(r)] == 1)
            FRadky[static_cast<size_t>(r)].Rodic = -1;
        for (int c : cesta)
            stav[static_cast<size_t>(c)] = 2;
    }
    for (int r = 0; r < count; ++r) {
        const int rodic = FRadky[static_cast<size_t>(r)].Rodic;
        (rodic < 0 ? FKoreny : FRadky[static_cast<size_t>(rodic)].Deti).push_back(r);
    }
    // Pre-order, without recursion.
    FPoradi.reserve(static_cast<size_t>(count));
    std::vector<std::pair<const std::vector<int>*, size_t>> stack{{&FKoreny, 0}};
    while (!stack.empty()) {
        auto& [deti, dalsi] = stack.back();
        if (dalsi == deti->size()) {
            stack.pop_back();
            continue;
        }
        const int r = (*deti)[dalsi++];
        FPoradi.push_back(r);
        stack.push_back({&FRadky[static_cast<size_t>(r)].Deti, 0});
    }
}

/// Three walks in one: the load's (tree rows), a bill's focus (its costs)
/// and a part's focus (its items), each going below the elements it goes
/// below, so that every item and cost lands where its focus reads it.
struct TRekapitulace::TPruchod {
    struct TKrok {
        pugi::xml_node Dalsi;
        bool Strom;
        int Soupis;
        int Dil;
    };
    /// A part that is a tree row, left for a walk of its own: its items are
    /// the bulk of the file, and nothing outside it reads them.
    struct TOdlozenyDil {
        pugi::xml_node Prvni;
        int Radek;
        size_t Pred; // records of this walk before the part's
    };

    TPruchod(const QHash<const void*, int>& radekPrvku, bool odkladatDily)
        : RadekPrvku(radekPrvku)
        , OdkladatDily(odkladatDily)
    {
    }

    void Zpracuj(const pugi::xml_node& prvek, bool strom, int soupis, int dil)
    {
        const char* name = prvek.name();
        Uzly.Pred(prvek.internal_object());
        Text.Pred(name);
        const TJmeno j = TJmenoPrvku::Urci(name);
        if ((j == TJmeno::Polozka && dil >= 0) || (j == TJmeno::On && soupis >= 0)) {
            TZaznam& z = Zaznamy.emplace_back();
            z.Prvek = prvek;
            z.Radek = j == TJmeno::Polozka ? dil : soupis;
            Precti(prvek, j == TJmeno::Polozka, z, Sazby);
            if (!OdkladatDily) { // a part's walk: all its records go to its row
                Pricti(Soucet, z, 1);
                Nedostatku += Chybi(z) ? 1 : 0;
            }
        }
        const bool radkovy
            = strom && (j == TJmeno::Stavba || j == TJmeno::Objekt || j == TJmeno::Soupis || j == TJmeno::Dil);
        const int radek = radkovy ? RadekPrvku.value(Adresa(prvek), -1) : -1;
        const bool strom2 = strom && j != TJmeno::Dil && j != TJmeno::Polozka && j != TJmeno::Vymera
            && j != TJmeno::Zatrideni && j != TJmeno::On;
        const int soupis2 = j == TJmeno::Soupis && radek >= 0 ? radek
            : soupis >= 0 && j != TJmeno::Dil && j != TJmeno::Polozka && j != TJmeno::Vymera && j != TJmeno::Zatrideni
            ? soupis
            : -1;
        const int dil2 = j == TJmeno::Dil && radek >= 0 ? radek
            : dil >= 0 && j != TJmeno::Dil && j != TJmeno::Zatrideni && j != TJmeno::On && j != TJmeno::Vymera
            ? dil
            : -1;
        const pugi::xml_node first = prvek.first_child();
        if (!first || (!strom2 && soupis2 < 0 && dil2 < 0))
            return;
        // Below a part row only its items count (no tree rows, no bill).
        if (OdkladatDily && j == TJmeno::Dil && radek >= 0)
            Dily.push_back({first, dil2, Zaznamy.size()});
        else
            Zasobnik.push_back({first, strom2, soupis2, dil2});
    }

    void Projdi()
    {
        while (!Zasobnik.empty()) {
            TKrok& krok = Zasobnik.back();
            if (!krok.Dalsi) {
                Zasobnik.pop_back();
                continue;
            }
            const pugi::xml_node node = krok.Dalsi;
            krok.Dalsi = node.next_sibling();
            if (node.type() == pugi::node_element)
                Zpracuj(node, krok.Strom, krok.Soupis, krok.Dil); // copies: the stack may move
        }
    }

    const QHash<const void*, int>& RadekPrvku;
    const bool OdkladatDily;
    std::vector<TZaznam> Zaznamy;
    TCiselnikSazeb Sazby;
    std::vector<TOdlozenyDil> Dily;
    std::vector<TKrok> Zasobnik;
    TCteniPredem Uzly, Text;
    // A part's walk: what its records add to its row, rates by this walk's numbers.
    TRadek Soucet;
    int Nedostatku = 0;
};

void TRekapitulace::Projdi(const pugi::xml_node& root, const QHash<const void*, int>& radekPrvku)
{
    if (root.type() != pugi::node_element)
        return;
    TPruchod hlavni(radekPrvku, true);
    hlavni.Zpracuj(root, true, -1, -1);
    hlavni.Projdi();

    // The parts walked side by side: the walk waits on memory, not on work,
    // and each core waits for its own.
    std::vector<TPruchod> dily;
    dily.reserve(hlavni.Dily.size());
    for (const TPruchod::TOdlozenyDil& dil : hlavni.Dily) {
        dily.emplace_back(radekPrvku, false);
        dily.back().Zasobnik.push_back({dil.Prvni, false, -1, dil.Radek});
    }
    std::atomic<size_t> dalsi{0};
    std::exception_ptr chyba;
    std::atomic_flag chybaZapsana;
    auto pracuj = [&] {
        try {
            for (size_t i; (i = dalsi++) < dily.size();)
                dily[i].Projdi();
        } catch (...) {
            dalsi = dily.size();
            if (!chybaZapsana.test_and_set())
                chyba = std::current_exception();
        }
    };
    const size_t jader = std::clamp<size_t>(std::thread::hardware_concurrency(), 1, 4);
    std::vector<std::thread> vlakna;
    for (size_t k = 1; k < std::min(jader, dily.size()); ++k) {
        try {
            vlakna.emplace_back(pracuj);
        } catch (const std::system_error&) {
            break; // no thread to be had: the walks left are this one's
        }
    }
    pracuj();
    for (std::thread& vlakno : vlakna)
        vlakno.join();
    if (chyba)
        std::rethrow_exception(chyba);

    // The records in document order, the rates numbered in the order met;
    // each record counted in its row, a part's all at once.
    size_t pocet = hlavni.Zaznamy.size();
    for (const TPruchod& dil : dily)
        pocet += dil.Zaznamy.size();
    FZaznamy.reserve(pocet);
    auto prevezmi = [this](TPruchod& pruchod, std::vector<int>& cisla, size_t od, size_t po) {
        cisla.resize(pruchod.Sazby.Hodnoty.size(), -2);
        auto cislo = [&](int mistni) -> int {
            int& c = cisla[static_cast<size_t>(mistni)];
            if (c == -2)
                c = FSazby.Index(pruchod.Sazby.Hodnoty[static_cast<size_t>(mistni)]);
            return c;
        };
        for (size_t i = od; i < po; ++i) {
            TZaznam z = pruchod.Zaznamy[i];
            if (z.Sazba >= 0)
                NastavSazbu(z, cislo(z.Sazba));
            if (pruchod.OdkladatDily) {
                Pricti(FRadky[static_cast<size_t>(z.Radek)], z, 1);
                FNedostatku += Chybi(z) ? 1 : 0;
            }
            FZaznamy.push_back(z);
        }
    };
    std::vector<int> cislaHlavni, cislaDilu;
    size_t od = 0;
    for (size_t d = 0; d < dily.size(); ++d) {
        prevezmi(hlavni, cislaHlavni, od, hlavni.Dily[d].Pred);
        od = hlavni.Dily[d].Pred;
        TPruchod& dil = dily[d];
        cislaDilu.clear();
        prevezmi(dil, cislaDilu, 0, dil.Zaznamy.size());
        // The part's sums under the document's rate numbers; a rate past
        // the numbers counts its records out of range.
        TRadek& radek = FRadky[static_cast<size_t>(hlavni.Dily[d].Radek)];
        std::map<int, TSazbaRadku> sazby;
        for (const auto& [mistni, hodnoty] : dil.Soucet.Sazby) {
            const int c = cislaDilu[static_cast<size_t>(mistni)];
            if (c >= 0) {
                sazby.emplace(c, hodnoty);
                continue;
            }
            dil.Soucet.MimoRozsah += hodnoty.Prvku;
            dil.Soucet.Polozky -= hodnoty.Zaklad;
        }
        dil.Soucet.Sazby = std::move(sazby);
        PrictiRadek(radek, dil.Soucet);
        FNedostatku += dil.Nedostatku;
    }
    prevezmi(hlavni, cislaHlavni, od, hlavni.Zaznamy.size());
}

void TRekapitulace::Precti(const pugi::xml_node& prvek, bool polozka, TZaznam& zaznam, TCiselnikSazeb& sazby)
{
    // Files write the prices, the rate and the trade name last: read from
    // the last attribute back, an item is done after a third of its
    // attributes. Every item of the file is read at each open. (Names are
    // unique within an element, so the direction does not matter.)
    const char* sazba = nullptr;
    const char* jCena = nullptr;
    const char* cena = nullptr;
    const char* obchNazev = nullptr;
    const char* obchNazevAN = nullptr;
    const char* typ = nullptr;
    int missing = polozka ? 5 : 3;
    for (pugi::xml_attribute a = prvek.last_attribute(); a && missing > 0; a = a.previous_attribute()) {
        const char* name = a.name();
        const char** target = nullptr;
        switch (name[0]) {
        case 'C':
            target = std::strcmp(name, "Cena") == 0 ? &cena : nullptr;
            break;
        case 'J':
            target = polozka && std::strcmp(name, "JCena") == 0 ? &jCena : nullptr;
            break;
        case 'S':
            target = std::strcmp(name, "SazbaDPH") == 0 ? &sazba : nullptr;
            break;
        case 'O':
            target = !polozka                           ? nullptr
                : std::strcmp(name, "ObchNazev") == 0   ? &obchNazev
                : std::strcmp(name, "ObchNazevAN") == 0 ? &obchNazevAN
                                                        : nullptr;
            break;
        case 'T':
            target = !polozka && std::strcmp(name, "Typ") == 0 ? &typ : nullptr;
            break;
        default:
            break;
        }
        if (target) {
            *target = a.value();
            --missing;
        }
    }
    auto text = [](const char* value) { return value ? value : ""; };
    sazba = text(sazba);
    jCena = text(jCena);
    cena = text(cena);
    obchNazev = text(obchNazev);
    obchNazevAN = text(obchNazevAN);
    typ = text(typ);
    bool cenaMimo = false, sazbaMimo = false;
    // The money rule: an item or a cost counts its stored price rounded half
    // away from zero to the cent, so that every list adds up to its total.
    zaznam.Halere = TCastka::ZTextu(cena, std::strlen(cena), nullptr, &cenaMimo).Zaokrouhleno(2).Halere();
    const TCastka hodnotaSazby = TCastka::ZTextu(sazba, std::strlen(sazba), nullptr, &sazbaMimo);
    zaznam.Priznaky = 0;
    NastavSazbu(zaznam, cenaMimo || sazbaMimo ? -1 : sazby.Index(hodnotaSazby));
    if (polozka) {
        zaznam.Druh = dpPolozka;
        bool ocenena = false;
        TCastka::ZTextu(jCena, std::strlen(jCena), &ocenena);
        if (!ocenena)
            zaznam.Priznaky |= prNeoceneno;
        if (JePrazdnyText(obchNazev) && TextNaBool(obchNazevAN, std::strlen(obchNazevAN)))
            zaznam.Priznaky |= prBezObchNazvu;
    } else {
        zaznam.Druh = std::strcmp(typ, "VN") == 0 ? dpVedlejsiNaklad : dpOstatniNaklad;
    }
}

int TRekapitulace::TCiselnikSazeb::Index(const TCastka& sazba)
{
    // Nearly every item of a file has the rate of the one before.
    if (Posledni >= 0 && Hodnoty[static_cast<size_t>(Posledni)] == sazba)
        return Posledni;
    const auto found = Indexy.find(sazba);
    if (found != Indexy.end()) {
        Posledni = found->second;
    } else if (Hodnoty.size() >= (1u << 26)) {
        return -1; // more rates than a record can number: out of range
    } else {
        Hodnoty.push_back(sazba);
        Posledni = static_cast<int>(Hodnoty.size()) - 1;
        Indexy.emplace(sazba, Posledni);
    }
    return Posledni;
}

void TRekapitulace::NastavSazbu(TZaznam& zaznam, int sazba)
{
    zaznam.Sazba = sazba;
    if (sazba < 0) {
        zaznam.Priznaky |= prMimoRozsah;
        zaznam.Halere = 0;
    }
}

void TRekapitulace::Pricti(TRadek& radek, const TZaznam& z, int znamenko)
{
    if (z.Druh == dpPolozka) {
        radek.Polozek += znamenko;
        radek.Neocenenych += z.Priznaky & prNeoceneno ? znamenko : 0;
        radek.BezObchNazvu += z.Priznaky & prBezObchNazvu ? znamenko : 0;
    }
    if (z.Priznaky & prMimoRozsah) {
        radek.MimoRozsah += znamenko;
        return;
    }
    TCastka& suma = z.Druh == dpPolozka ? radek.Polozky
        : z.Druh == dpVedlejsiNaklad    ? radek.VedlejsiNaklady
                                        : radek.OstatniNaklady;
    TSazbaRadku& sazba = radek.Sazby[z.Sazba];
    const TCastka cena = TCastka::ZHaleru(z.Halere);
    if (znamenko > 0) {
        suma += cena;
        sazba.Zaklad += cena;
    } else {
        suma -= cena;
        sazba.Zaklad -= cena;
    }
    sazba.Prvku += znamenko;
    if (sazba.Prvku == 0)
        radek.Sazby.erase(z.Sazba);
}

void TRekapitulace::PrictiRadek(TRadek& cil, const TRadek& radek)
{
    cil.Polozky += radek.Polozky;
    cil.VedlejsiNaklady += radek.VedlejsiNaklady;
    cil.OstatniNaklady += radek.OstatniNaklady;
    for (const auto& [sazba, hodnoty] : radek.Sazby) {
        TSazbaRadku& s = cil.Sazby[sazba];
        s.Zaklad += hodnoty.Zaklad;
        s.Prvku += hodnoty.Prvku;
    }
    cil.Polozek += radek.Polozek;
    cil.Neocenenych += radek.Neocenenych;
    cil.BezObchNazvu += radek.BezObchNazvu;
    cil.MimoRozsah += radek.MimoRozsah;
}

int TRekapitulace::Zaznam(const pugi::xml_node& prvek) const
{
    const void* adresa = Adresa(prvek);
    if (!adresa)
        return -1;
    auto adresaZaznamu = [this](int i) { return Adresa(FZaznamy[static_cast<size_t>(i)].Prvek); };
    if (FPodleAdres.empty()) {
        const auto it = std::lower_bound(FZaznamy.begin(), FZaznamy.end(), adresa,
                                         [](const TZaznam& z, const void* a) { return PredAdresou(Adresa(z.Prvek), a); });
        return it != FZaznamy.end() && Adresa(it->Prvek) == adresa ? static_cast<int>(it - FZaznamy.begin()) : -1;
    }
    const auto it = std::lower_bound(FPodleAdres.begin(), FPodleAdres.end(), adresa,
                                     [&](int i, const void* a) { return PredAdresou(adresaZaznamu(i), a); });
    return it != FPodleAdres.end() && adresaZaznamu(*it) == adresa ? *it : -1;
}

bool TRekapitulace::PrvekZmenen(const pugi::xml_node& prvek)
{
    const int index = Zaznam(prvek);
    if (index < 0)
        return false;
    TZaznam& z = FZaznamy[static_cast<size_t>(index)];
    const TZaznam stary = z;
    Precti(prvek, z.Druh == dpPolozka, z, FSazby);
    if (z.Druh == dpPolozka && FRejstrik.Sestaven())
        FRejstrik.Obnov(static_cast<size_t>(index), prvek); // the trade name may read otherwise
    FNedostatku += (Chybi(z) ? 1 : 0) - (Chybi(stary) ? 1 : 0);
    for (int r = z.Radek; r >= 0; r = FRadky[static_cast<size_t>(r)].Rodic) {
        TRadek& radek = FRadky[static_cast<size_t>(r)];
        Pricti(radek, stary, -1);
        Pricti(radek, z, 1);
    }
    for (TRekapitulaceListener* listener : FListeners)
        listener->SouctyZmeneny(*this, z.Radek);
    return true;
}

const std::vector<int>& TRekapitulace::Deti(int radek) const
{
    if (radek < 0)
        return FKoreny;
    return radek < PocetRadku() ? FRadky[static_cast<size_t>(radek)].Deti : Zadne;
}

int TRekapitulace::Rodic(int radek) const
{
    return radek >= 0 && radek < PocetRadku() ? FRadky[static_cast<size_t>(radek)].Rodic : -1;
}

TRekapitulace::TDruh TRekapitulace::Druh(int radek) const
{
    return radek >= 0 && radek < PocetRadku() ? FRadky[static_cast<size_t>(radek)].Druh : TDruh::Dil;
}

QString TRekapitulace::Klic(int radek) const
{
    return radek >= 0 && radek < PocetRadku() ? FRadky[static_cast<size_t>(radek)].Klic : QString();
}

QString TRekapitulace::Cislo(int radek) const
{
    return radek >= 0 && radek < PocetRadku() ? FRadky[static_cast<size_t>(radek)].Cislo : QString();
}

QString TRekapitulace::Nazev(int radek) const
{
    return radek >= 0 && radek < PocetRadku() ? FRadky[static_cast<size_t>(radek)].Nazev : QString();
}

QString TRekapitulace::NazevDruhu(TDruh druh)
{
    switch (druh) {
    case TDruh::Stavba:
        return QStringLiteral("Stavba");
    case TDruh::Objekt:
        return QStringLiteral("Objekt");
    case TDruh::Soupis:
        return QStringLiteral("Soupis");
    case TDruh::Dil:
        break;
    }
    return QStringLiteral("Díl");
}

int TRekapitulace::Predek(int radek, TDruh druh) const
{
    // Parents come from keys, so a chain is at most as long as the rows.
    for (int r = radek, steps = 0; r >= 0 && r < PocetRadku() && steps <= PocetRadku(); r = Rodic(r), ++steps)
        if (FRadky[static_cast<size_t>(r)].Druh == druh)
            return r;
    return -1;
}

bool TRekapitulace::MimoRozsah(const pugi::xml_node& prvek) const
{
    const int index = Zaznam(prvek);
    return index >= 0 && (FZaznamy[static_cast<size_t>(index)].Priznaky & prMimoRozsah);
}

int TRekapitulace::Radek(const QString& klic) const
{
    return FRadekKlice.value(klic, -1);
}

TRekapitulace::TSoucty TRekapitulace::Soucty(int radek) const
{
    TSoucty s;
    if (radek < 0 || radek >= PocetRadku())
        return s;
    const TRadek& r = FRadky[static_cast<size_t>(radek)];
    s.Polozky = r.Polozky;
    s.VedlejsiNaklady = r.VedlejsiNaklady;
    s.OstatniNaklady = r.OstatniNaklady;
    s.Polozek = r.Polozek;
    s.Neocenenych = r.Neocenenych;
    s.BezObchNazvu = r.BezObchNazvu;
    s.MimoRozsah = r.MimoRozsah;
    for (const auto& [index, hodnoty] : r.Sazby) {
        TSazba sazba{FSazby.Hodnoty[static_cast<size_t>(index)], hodnoty.Zaklad, TCastka()};
        if (!TCastka::Dph(sazba.Zaklad, sazba.Sazba, &sazba.Dph))
            ++s.MimoRozsah;
        s.Zaklad += sazba.Zaklad;
        s.Dph += sazba.Dph;
        s.Sazby.push_back(sazba);
    }
    std::sort(s.Sazby.begin(), s.Sazby.end(), [](const TSazba& a, const TSazba& b) { return a.Sazba < b.Sazba; });
    s.Celkem = s.Zaklad + s.Dph;
    return s;
}

template <typename F> void TRekapitulace::ProPolozky(F f) const
{
    int dil = -1;
    int poradi = 0;
    for (const int index : FPolozkyVPoradi) {
        const TZaznam& z = FZaznamy[static_cast<size_t>(index)];
        if (z.Radek != dil) {
            dil = z.Radek;
            poradi = 0;
        }
        f(index, z, poradi++);
    }
}

std::vector<TRekapitulace::TNalez> TRekapitulace::Kontrola() const
{
    std::vector<TNalez> nalezy;
    nalezy.reserve(static_cast<size_t>(FNedostatku));
    ProPolozky([&](int, const TZaznam& z, int poradi) {
        if (Chybi(z))
            nalezy.push_back({z.Radek, FRadky[static_cast<size_t>(z.Radek)].Klic, poradi, z.Prvek,
                              (z.Priznaky & prNeoceneno) != 0, (z.Priznaky & prBezObchNazvu) != 0});
    });
    return nalezy;
}

std::vector<TRekapitulace::TNalez> TRekapitulace::Polozky(int radek) const
{
    // The rows at or below the row, by a walk down from it.
    std::vector<char> pod(FRadky.size(), radek < 0 ? 1 : 0);
    if (radek >= 0 && radek < PocetRadku()) {
        std::vector<int> cesta{radek};
        while (!cesta.empty()) {
            const int r = cesta.back();
            cesta.pop_back();
            pod[static_cast<size_t>(r)] = 1;
            for (const int dite : FRadky[static_cast<size_t>(r)].Deti)
                cesta.push_back(dite);
        }
    }
    std::vector<TNalez> nalezy;
    nalezy.reserve(radek < 0 ? FPolozkyVPoradi.size() : 0);
    ProPolozky([&](int, const TZaznam& z, int poradi) {
        if (pod[static_cast<size_t>(z.Radek)])
            nalezy.push_back({z.Radek, FRadky[static_cast<size_t>(z.Radek)].Klic, poradi, z.Prvek,
                              (z.Priznaky & prNeoceneno) != 0, (z.Priznaky & prBezObchNazvu) != 0});
    });
    return nalezy;
}

std::vector<pugi::xml_node> TRekapitulace::PrvkyPolozek(int radek) const
{
    std::vector<pugi::xml_node> prvky;
    for (const TNalez& n : Polozky(radek))
        prvky.push_back(n.Polozka);
    return prvky;
}

std::vector<TRekapitulace::TNalez> TRekapitulace::Naklady() const
{
    std::vector<TNalez> naklady;
    std::vector<int> poradi(FRadky.size(), 0);
    for (const TZaznam& z : FZaznamy)
        if (z.Druh != dpPolozka)
            naklady.push_back({z.Radek, FRadky[static_cast<size_t>(z.Radek)].Klic, poradi[static_cast<size_t>(z.Radek)]++,
                               z.Prvek, false, false});
    return naklady;
}

void TRekapitulace::PripravHledani()
{
    if (FRejstrik.Sestaven())
        return;
    std::vector<pugi::xml_node> polozky(FZaznamy.size());
    for (size_t i = 0; i < FZaznamy.size(); ++i)
        if (FZaznamy[i].Druh == dpPolozka)
            polozky[i] = FZaznamy[i].Prvek;
    FRejstrik.Sestav(polozky);
}

std::vector<TRekapitulace::TNalez> TRekapitulace::Hledej(const QString& dotaz)
{
    PripravHledani();
    const std::vector<char> nalezene = FRejstrik.Hledej(dotaz);
    std::vector<TNalez> nalezy;
    ProPolozky([&](int index, const TZaznam& z, int poradi) {
        if (nalezene[static_cast<size_t>(index)])
            nalezy.push_back({z.Radek, FRadky[static_cast<size_t>(z.Radek)].Klic, poradi, z.Prvek,
                              (z.Priznaky & prNeoceneno) != 0, (z.Priznaky & prBezObchNazvu) != 0});
    });
    return nalezy;
}
