#pragma once

#include "document/TCastka.h"
#include "versions/TPorovnani.h"

#include <QLocale>
#include <QString>
#include <pugixml.hpp>
#include <tuple>
#include <utility>
#include <vector>

class TKalkulaDokument;

/// The prices of an older version of a bill carried over to the newer one:
/// every paired item gets the older one's unit price (JCena, its text) and
/// trade name, keeping its own quantity, Cena following exactly; every paired
/// cost gets the older one's Cena. Nothing is carried to an item whose MJ
/// changed (a price per m² is no price per m³), from an older item without a
/// price, or into an item without a pair or with an ambiguous one; those are
/// listed. An empty trade name of the older item leaves the newer one's.
/// What would be written is worked out first (Navrhni), then written as one
/// change (Zapis).
class TPrevzetiCen final
{
public:
    /// One item that gets nothing, where it stands in the newer version.
    struct TBezCeny {
        pugi::xml_node Polozka;
        QString Misto; ///< "objekt / soupis / díl / číslo položky"
        QString Duvod; ///< why its price cannot be written (Nezapsatelne)
    };

    struct TNavrh {
        /// What TKalkulaDokument::ZapisPrevzateCeny writes.
        std::vector<std::tuple<pugi::xml_node, QString, QString>> Polozky;
        std::vector<std::pair<pugi::xml_node, QString>> Naklady;
        int Polozek = 0; ///< the items of the newer version
        int Sparovanych = 0;
        int PodlePravidla[3] = { 0, 0, 0 }; ///< pairs by UID, number, name
        std::vector<TBezCeny> BezParu; ///< added items
        std::vector<TBezCeny> Nejednoznacne;
        std::vector<TBezCeny> JinaMJ;
        std::vector<TBezCeny> NeocenenePredtim; ///< the older item had no unit price
        /// Items and costs whose carried price the write refuses (the range
        /// of prices), with the reason; they are not in Polozky and Naklady,
        /// so the others can be written without them when asked.
        std::vector<TBezCeny> Nezapsatelne;
        int Nakladu = 0; ///< the costs of the newer version
        int NakladuBezParu = 0;
        /// The items' prices of the newer version (Cena rounded to 0.01, as
        /// the totals count them) before and after the carry.
        TCastka Pred;
        TCastka Po;
        /// The report in Czech: the counts, then a line per listed item; the
        /// sums in the locale's number format (the C locale: "1234.50").
        QString Zprava(const QLocale& locale = QLocale::c()) const;
    };

    static TNavrh Navrhni(const TPorovnani::TVysledek& porovnani);
    /// Writes the proposal into the newer document as one change; returns the
    /// elements changed. Throws the range notice (nothing written) as
    /// ZapisPrevzateCeny does.
    static int Zapis(TKalkulaDokument& novy, const TNavrh& navrh);
};
