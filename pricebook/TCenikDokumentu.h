#pragma once

#include "pricebook/TCenik.h"

#include <pugixml.hpp>
#include <utility>
#include <vector>

class TKalkulaDokument;

/// Between a bill and the price book: the records its priced items give the
/// book, and the prices the book gives its items.
class TCenikDokumentu final {
public:
    /// The priced items among these (a unit price other than 0) as records
    /// of the book, with the construction, the file, the user and now.
    static std::vector<TCenik::TZaznam> Zaznamy(TKalkulaDokument& dokument, const std::vector<pugi::xml_node>& polozky);

    enum class TShoda { Cislo, Nazev, Nenalezeno };
    struct TRadek {
        pugi::xml_node Polozka;
        TShoda Shoda = TShoda::Nenalezeno;
        QString Puvodni; ///< the item's JCena text
        QString Nova; ///< the book's price text, empty when not found
        QString Zdroj; ///< where the book had it: the construction and date
    };
    struct TDoplneni {
        std::vector<TRadek> Radky; ///< every item considered, in tree order
        int PodleCisla = 0;
        int PodleNazvu = 0;
        int Nenalezeno = 0;
        int Zmen = 0; ///< prices that would change
        /// The new unit prices, for TKalkulaDokument::ZapisJCenyPolozek.
        std::vector<std::pair<pugi::xml_node, double>> Ceny;
    };
    /// The book's latest price for each unpriced item (every item with
    /// prepsat): by number and unit, else by the folded name and unit.
    static TDoplneni Navrhni(TKalkulaDokument& dokument, const TCenik::TPosledni& posledni, bool prepsat);
};
