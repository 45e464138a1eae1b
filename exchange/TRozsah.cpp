/*
 * Works out which tree rows and items an export or print covers, from the totals' pre-order walk.
 * The constructor makes one pass over Poradi to set a membership flag, a depth and the ordered row
 * list, then one pass over the totals' items to keep those whose part row is covered; the
 * remaining methods read these vectors or the document. The text helpers find the construction
 * row, its subjects and the file's currency for headings.
 */
#include "exchange/TRozsah.h"

#include "document/TKalkulaDokument.h"
#include "document/XmlNodeAccess.h"
#include "exchange/EVymena.h"

TRozsah::TRozsah(TKalkulaDokument& dokument, int radek)
    : FDokument(dokument)
    , FRekapitulace(dokument.Rekapitulace())
    , FRadek(radek)
{
    const int pocet = FRekapitulace.PocetRadku();
    // Valid rows run from -1 to pocet - 1; with five rows, 5 and -2 both throw.
    if (radek < -1 || radek >= pocet)
        throw EVymena(QStringLiteral("Řádek stromu %1 neexistuje.").arg(radek));
    // With radek -1 every row starts flagged, so the walk below keeps everything; otherwise
    // nothing is flagged until the chosen row is reached.
    FObsahuje.assign(static_cast<size_t>(pocet), radek < 0 ? 1 : 0);
    FUrovne.assign(static_cast<size_t>(pocet), 0);
    for (const int r : FRekapitulace.Poradi()) {
        const int rodic = FRekapitulace.Rodic(r);
        // Pre-order: a parent is decided before its children.
        if (r == radek)
            FObsahuje[static_cast<size_t>(r)] = 1;
        else if (radek >= 0 && rodic >= 0 && FObsahuje[static_cast<size_t>(rodic)])
            FObsahuje[static_cast<size_t>(r)] = 1;
        // A covered row with a covered parent sits one level below it; the chosen row and rows
        // without a parent stay at 0. Choosing row 3 with child 4 and grandchild 5 gives depths 0,
        // 1, 2.
        if (FObsahuje[static_cast<size_t>(r)] && r != radek && rodic >= 0 && FObsahuje[static_cast<size_t>(rodic)])
            FUrovne[static_cast<size_t>(r)] = FUrovne[static_cast<size_t>(rodic)] + 1;
        if (FObsahuje[static_cast<size_t>(r)])
            FRadky.push_back(r);
    }
    // The items as the totals walked them: the same membership and order.
    FRekapitulace.ProKazdouPolozku([this](const pugi::xml_node& prvek, int dil) {
        // dil indexes the membership flags directly, so each item's part row must be a row of the
        // tree.
        if (FObsahuje[static_cast<size_t>(dil)])
            FPolozky.push_back({prvek, dil});
    });
}

bool TRozsah::Obsahuje(int radek) const
{
    // -1, the parent of a top row, counts as outside, which Koreny relies on.
    return radek >= 0 && radek < static_cast<int>(FObsahuje.size()) && FObsahuje[static_cast<size_t>(radek)];
}

int TRozsah::Uroven(int radek) const
{
    return Obsahuje(radek) ? FUrovne[static_cast<size_t>(radek)] : 0;
}

std::vector<int> TRozsah::Koreny() const
{
    std::vector<int> koreny;
    // For one chosen row this yields just that row; for the whole construction, every row without
    // a parent.
    for (const int r : FRadky)
        if (!Obsahuje(FRekapitulace.Rodic(r)))
            koreny.push_back(r);
    return koreny;
}

pugi::xml_node TRozsah::Prvek(int radek) const
{
    TRecordTable& tree = FDokument.Tree();
    // A row outside the tree table or with a null node field gives an empty node rather than an
    // error.
    if (radek < 0 || radek >= tree.RecordCount())
        return {};
    const QVariant node = tree.Value(radek, tree.NodeField());
    return node.isNull() ? pugi::xml_node() : FDokument.NodeList().At(node.toInt());
}

QString TRozsah::Stavba() const
{
    // The first construction row in tree order supplies the heading; with none the result is
    // empty.
    for (const int r : FRekapitulace.Poradi())
        if (FRekapitulace.Druh(r) == TRekapitulace::TDruh::Stavba)
            return CisloANazev(FRekapitulace.Cislo(r), FRekapitulace.Nazev(r));
    return {};
}

QString TRozsah::Zhotovitel() const
{
    return GetAttributeText(Subjekt(true), "Nazev");
}

pugi::xml_node TRozsah::Subjekt(bool zhotovitel) const
{
    // Only the first construction row is searched; the break stops the walk after it even when it
    // has no matching subject.
    for (const int r : FRekapitulace.Poradi()) {
        if (FRekapitulace.Druh(r) != TRekapitulace::TDruh::Stavba)
            continue;
        for (pugi::xml_node child = Prvek(r).first_child(); child; child = child.next_sibling()) {
            if (!NameIs(child, "SUBJEKT"))
                continue;
            const QString typ = GetAttributeText(child, "Typ");
            // Contractor: the first SUBJEKT whose Typ is neither PROJEKTANT nor OBJEDNATEL;
            // client: the first whose Typ is OBJEDNATEL.
            if (zhotovitel ? typ != u"PROJEKTANT" && typ != u"OBJEDNATEL" : typ == u"OBJEDNATEL")
                return child;
        }
        break;
    }
    return {};
}

QString TRozsah::Mena() const
{
    return GetAttributeText(FDokument.Document().DocumentElement(), "Mena");
}

QString TRozsah::Popis() const
{
    if (FRadek < 0)
        return QStringLiteral("celá stavba");
    // The lower-cased kind name is joined to the row's number and name; when both of those are
    // empty, the kind stands alone.
    return CisloANazev(TRekapitulace::NazevDruhu(FRekapitulace.Druh(FRadek)).toLower(),
                       CisloANazev(FRekapitulace.Cislo(FRadek), FRekapitulace.Nazev(FRadek)));
}

QString TRozsah::CisloANazev(const QString& cislo, const QString& nazev)
{
    // ("01", "") gives "01", ("", "Zemní práce") gives "Zemní práce", and two empty strings give
    // an empty result.
    if (cislo.isEmpty())
        return nazev;
    return nazev.isEmpty() ? cislo : cislo + u' ' + nazev;
}
