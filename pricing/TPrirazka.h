#pragma once

#include "document/TCastka.h"

#include <QString>
#include <pugixml.hpp>
#include <utility>
#include <vector>

/// A markup (or, negative, a discount) by percent on a set of items: every
/// priced unit price times (100 + P) / 100, rounded half away from zero to
/// 0.01; unpriced items stay unpriced, and an item that a discount would
/// round to 0 or across 0 is left as it was and named, never unpriced
/// silently. What it would write, with the sums before and after, is worked
/// out before anything is written.
class TPrirazka final {
public:
    /// An item left as it was or one whose new price cannot be written.
    struct TVynechana {
        pugi::xml_node Polozka;
        QString Misto; ///< "položka 12 (Beton)"
        QString Duvod;
    };
    struct TNavrh {
        /// The new unit prices, for TKalkulaDokument::ZapisJCenyPolozek.
        std::vector<std::pair<pugi::xml_node, TCastka>> Ceny;
        int Polozek = 0; ///< the items given
        int Zmenenych = 0; ///< those whose unit price changes
        int Neocenenych = 0; ///< left without a price
        /// Left as they were: the discount would round them to 0 or across 0.
        std::vector<TVynechana> Ponechane;
        /// Their new price cannot be written (the range of prices); the
        /// others can be written without them only when asked.
        std::vector<TVynechana> Nezapsatelne;
        /// The items' prices (Cena rounded to 0.01, as the totals count them)
        /// before and after.
        TCastka Pred;
        TCastka Po;
    };

    /// The percent as typed (the user's number format) or written ("7.5",
    /// "-3"): at most four decimal places, more than -100. False with the
    /// reason in Czech.
    static bool CtiProcento(const QString& text, bool lokalne, TCastka* procento, QString* duvod);
    /// The markup of the items; false with the reason in Czech when a new
    /// price would leave the range of prices: each such item is in
    /// Nezapsatelne and out of Ceny, so that the others can still be written
    /// when asked.
    static bool Navrhni(const std::vector<pugi::xml_node>& polozky, const TCastka& procento, TNavrh* navrh,
                        QString* duvod);
};
