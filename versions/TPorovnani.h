#pragma once

#include "versions/TParovani.h"

#include <QString>
#include <pugixml.hpp>
#include <vector>

class TKalkulaDokument;

/// What changed between an older and a newer version of a bill, item by item
/// and cost by cost, after TParovani paired them. Quantities and prices are
/// compared as exact decimals ("1.50" is "1.5"); texts (name, descriptions)
/// as written.
class TPorovnani final
{
public:
    enum class TDruh { Pridana, Odebrana, Mnozstvi, MJ, Text, Cena, Nejednoznacna };

    /// One difference: an item with several changes gives one per change.
    struct TRozdil {
        TDruh Druh = TDruh::Pridana;
        bool Naklad = false; ///< a cost (ON), not an item
        pugi::xml_node Stary; ///< the element in the older version; null when it has none
        pugi::xml_node Novy; ///< in the newer one
        QString Uid; ///< the newer element's UID, else the older one's
        /// Where it stands: object, bill and part numbers and the item's
        /// number, in the newer version (the older one for what was removed);
        /// a cost has no part or number.
        QString Objekt;
        QString Soupis;
        QString Dil;
        QString Cislo;
        /// The values as the files hold them: the quantity, MJ, name or
        /// description, unit price (a cost's Cena); the name for an added,
        /// removed or ambiguous one (on its side).
        QString StaraHodnota;
        QString NovaHodnota;
    };

    struct TVysledek {
        TParovani::TVerze StarePolozky;
        TParovani::TVerze NovePolozky;
        TParovani::TVysledek Polozky;
        TParovani::TVerze StareNaklady;
        TParovani::TVerze NoveNaklady;
        TParovani::TVysledek Naklady;
        /// Items first, in the newer version's order, then those only the older
        /// one has; then the costs so.
        std::vector<TRozdil> Rozdily;
    };

    /// Compares two open documents (their totals are built if they are not);
    /// writes nothing.
    /// The older document is read on another thread meanwhile: nothing may
    /// listen to its totals.
    static TVysledek Porovnej(TKalkulaDokument& stary, TKalkulaDokument& novy);
    /// Only pairs them: the result without its list of differences, enough
    /// for TPrevzetiCen.
    static TVysledek Sparuj(TKalkulaDokument& stary, TKalkulaDokument& novy);

    /// The kind as the window names it ("Přidaná", "Změněné množství", …).
    static QString Popis(TDruh druh);
    /// The kind as a word of the command's output (PRIDANA, MNOZSTVI, …).
    static QString Slovo(TDruh druh);
    /// Item descriptions (PPOPIS) as one text, a line each.
    static QString PopisPolozky(const pugi::xml_node& prvek, bool naklad);
    /// Whether two attribute values are the same number exactly; texts that
    /// are no number in range compare as written.
    static bool StejneCislo(const pugi::xml_node& a, const pugi::xml_node& b, const char* atribut);
};
