#include "exchange/TRozsah.h"

#include "document/TJmenoPrvku.h"
#include "document/TKalkulaDokument.h"
#include "document/XmlNodeAccess.h"
#include "exchange/EVymena.h"

#include <QHash>

using TJmeno = TJmenoPrvku::TJmeno;

TRozsah::TRozsah(TKalkulaDokument& dokument, int radek)
    : FDokument(dokument)
    , FRekapitulace(dokument.Rekapitulace())
    , FRadek(radek)
{
    const int pocet = FRekapitulace.PocetRadku();
    if (radek < -1 || radek >= pocet)
        throw EVymena(QStringLiteral("Řádek stromu %1 neexistuje.").arg(radek));
    FObsahuje.assign(static_cast<size_t>(pocet), radek < 0 ? 1 : 0);
    FUrovne.assign(static_cast<size_t>(pocet), 0);
    for (const int r : FRekapitulace.Poradi()) {
        const int rodic = FRekapitulace.Rodic(r);
        // Pre-order: a parent is decided before its children.
        if (r == radek)
            FObsahuje[static_cast<size_t>(r)] = 1;
        else if (radek >= 0 && rodic >= 0 && FObsahuje[static_cast<size_t>(rodic)])
            FObsahuje[static_cast<size_t>(r)] = 1;
        if (FObsahuje[static_cast<size_t>(r)] && r != radek && rodic >= 0 && FObsahuje[static_cast<size_t>(rodic)])
            FUrovne[static_cast<size_t>(r)] = FUrovne[static_cast<size_t>(rodic)] + 1;
        if (FObsahuje[static_cast<size_t>(r)])
            FRadky.push_back(r);
    }
    NajdiPolozky(dokument);
}

void TRozsah::NajdiPolozky(TKalkulaDokument& dokument)
{
    // The walk of the totals, for items only: the load's walk goes below the
    // upper levels, a part's focus below the part and its items but not into
    // parts, classification, costs or quantity lines nested in it. An item
    // belongs to the row of the part element the load made a row of.
    QHash<const void*, int> radekPrvku;
    for (int r = 0; r < FRekapitulace.PocetRadku(); ++r)
        if (const pugi::xml_node prvek = Prvek(r))
            radekPrvku.insert(prvek.internal_object(), r);

    std::vector<std::vector<pugi::xml_node>> poDilech(static_cast<size_t>(FRekapitulace.PocetRadku()));
    struct TKrok {
        pugi::xml_node Dalsi;
        bool Strom;
        int Dil;
    };
    std::vector<TKrok> stack;
    auto zpracuj = [&](const pugi::xml_node& prvek, bool strom, int dil) {
        const TJmeno j = TJmenoPrvku::Urci(prvek.name());
        if (j == TJmeno::Polozka && dil >= 0 && FObsahuje[static_cast<size_t>(dil)])
            poDilech[static_cast<size_t>(dil)].push_back(prvek);
        const bool radkovy
            = strom && (j == TJmeno::Stavba || j == TJmeno::Objekt || j == TJmeno::Soupis || j == TJmeno::Dil);
        const int radek = radkovy ? radekPrvku.value(prvek.internal_object(), -1) : -1;
        const bool strom2 = strom && j != TJmeno::Dil && j != TJmeno::Polozka && j != TJmeno::Vymera
            && j != TJmeno::Zatrideni && j != TJmeno::On;
        const int dil2 = j == TJmeno::Dil && radek >= 0 ? radek
            : dil >= 0 && j != TJmeno::Dil && j != TJmeno::Zatrideni && j != TJmeno::On && j != TJmeno::Vymera
            ? dil
            : -1;
        const pugi::xml_node first = prvek.first_child();
        if (first && (strom2 || dil2 >= 0))
            stack.push_back({first, strom2, dil2});
    };
    const pugi::xml_node root = dokument.Document().DocumentElement();
    if (root.type() != pugi::node_element)
        return;
    zpracuj(root, true, -1);
    while (!stack.empty()) {
        TKrok& krok = stack.back();
        if (!krok.Dalsi) {
            stack.pop_back();
            continue;
        }
        const pugi::xml_node node = krok.Dalsi;
        krok.Dalsi = node.next_sibling();
        if (node.type() == pugi::node_element)
            zpracuj(node, krok.Strom, krok.Dil); // copies: the stack may move
    }
    size_t pocet = 0;
    for (const auto& polozky : poDilech)
        pocet += polozky.size();
    FPolozky.reserve(pocet);
    for (const int r : FRadky)
        for (const pugi::xml_node& prvek : poDilech[static_cast<size_t>(r)])
            FPolozky.push_back({prvek, r});
}

bool TRozsah::Obsahuje(int radek) const
{
    return radek >= 0 && radek < static_cast<int>(FObsahuje.size()) && FObsahuje[static_cast<size_t>(radek)];
}

int TRozsah::Uroven(int radek) const
{
    return Obsahuje(radek) ? FUrovne[static_cast<size_t>(radek)] : 0;
}

std::vector<int> TRozsah::Koreny() const
{
    std::vector<int> koreny;
    for (const int r : FRadky)
        if (!Obsahuje(FRekapitulace.Rodic(r)))
            koreny.push_back(r);
    return koreny;
}

pugi::xml_node TRozsah::Prvek(int radek) const
{
    TRecordTable& tree = FDokument.Tree();
    if (radek < 0 || radek >= tree.RecordCount())
        return {};
    const QVariant node = tree.Value(radek, tree.NodeField());
    return node.isNull() ? pugi::xml_node() : FDokument.NodeList().At(node.toInt());
}

QString TRozsah::Stavba() const
{
    for (const int r : FRekapitulace.Poradi())
        if (FRekapitulace.Druh(r) == TRekapitulace::TDruh::Stavba)
            return CisloANazev(FRekapitulace.Cislo(r), FRekapitulace.Nazev(r));
    return {};
}

QString TRozsah::Zhotovitel() const
{
    // As the load files subjects: what is neither client nor designer is the contractor.
    for (const int r : FRekapitulace.Poradi()) {
        if (FRekapitulace.Druh(r) != TRekapitulace::TDruh::Stavba)
            continue;
        for (pugi::xml_node child = Prvek(r).first_child(); child; child = child.next_sibling()) {
            if (!NameIs(child, "SUBJEKT"))
                continue;
            const QString typ = GetAttributeText(child, "Typ");
            if (typ != u"PROJEKTANT" && typ != u"OBJEDNATEL")
                return GetAttributeText(child, "Nazev");
        }
        break;
    }
    return {};
}

QString TRozsah::Popis() const
{
    if (FRadek < 0)
        return QStringLiteral("celá stavba");
    return CisloANazev(TRekapitulace::NazevDruhu(FRekapitulace.Druh(FRadek)).toLower(),
                       CisloANazev(FRekapitulace.Cislo(FRadek), FRekapitulace.Nazev(FRadek)));
}

QString TRozsah::CisloANazev(const QString& cislo, const QString& nazev)
{
    if (cislo.isEmpty())
        return nazev;
    return nazev.isEmpty() ? cislo : cislo + u' ' + nazev;
}
