#pragma once

#include <QString>
#include <pugixml.hpp>
#include <vector>

class TRekapitulace;

/// The items a command can work on, from the widest to the narrowest the
/// user pointed at: the whole construction, the focused row's bill, its
/// part, the rows picked in the items grid.
class TRozsahyPolozek final {
public:
    struct TRozsah {
        QString Popis;
        std::vector<pugi::xml_node> Polozky;
    };
    /// radek is the focused row of the tree (-1 for none); vybrane the
    /// grid's picked item rows, offered when two or more: one row is only
    /// the grid's cursor.
    static std::vector<TRozsah> Nabidka(const TRekapitulace& rekapitulace, int radek,
                                        std::vector<pugi::xml_node> vybrane);
};
