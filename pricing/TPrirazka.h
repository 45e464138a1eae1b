#pragma once

#include "document/TCastka.h"

#include <QString>
#include <pugixml.hpp>
#include <utility>
#include <vector>

/// A markup (or, negative, a discount) by percent on a set of items: every
/// priced unit price times (100 + P) / 100, rounded half away from zero to
/// 0.01; unpriced items stay unpriced. What it would write, with the sums
/// before and after, is worked out before anything is written.
class TPrirazka final {
public:
    struct TNavrh {
        /// The new unit prices, for TKalkulaDokument::ZapisJCenyPolozek.
        std::vector<std::pair<pugi::xml_node, double>> Ceny;
        int Polozek = 0; ///< the items given
        int Zmenenych = 0; ///< those whose unit price changes
        int Neocenenych = 0; ///< left without a price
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
    /// price would leave the range of prices (nothing to write then).
    static bool Navrhni(const std::vector<pugi::xml_node>& polozky, const TCastka& procento, TNavrh* navrh,
                        QString* duvod);
};
