/*
 * Offers the item sets a command may work on, widest first: the whole construction, the focused
 * row's bill, the row itself when it is a part, and the grid's picked rows when two or more.
 */
#include "document/TRozsahyPolozek.h"

#include "document/TRekapitulace.h"

std::vector<TRozsahyPolozek::TRozsah> TRozsahyPolozek::Nabidka(const TRekapitulace& r, int radek,
                                                               std::vector<pugi::xml_node> vybrane)
{
    auto polozky = [&r](int row) { return r.PrvkyPolozek(row); };
    std::vector<TRozsah> rozsahy;
    rozsahy.push_back({QStringLiteral("Celá stavba"), polozky(-1)});
    // No focus (-1) offers only the whole construction and, when given, the picked rows.
    const int soupis = radek >= 0 ? r.Predek(radek, TRekapitulace::TDruh::Soupis) : -1;
    if (soupis >= 0)
        rozsahy.push_back({QStringLiteral("Soupis %1 %2").arg(r.Cislo(soupis), r.Nazev(soupis)).trimmed(), polozky(soupis)});
    if (radek >= 0 && r.Druh(radek) == TRekapitulace::TDruh::Dil)
        rozsahy.push_back({QStringLiteral("Díl %1 %2").arg(r.Cislo(radek), r.Nazev(radek)).trimmed(), polozky(radek)});
    if (vybrane.size() >= 2)
        rozsahy.push_back({QStringLiteral("Vybrané řádky položek (%1)").arg(vybrane.size()), std::move(vybrane)});
    return rozsahy;
}
