#pragma once

#include <QString>
#include <pugixml.hpp>
#include <string>
#include <vector>

class TKalkulaDokument;

/// Pairs the items (or the costs) of an older and a newer version of a bill.
/// Items by three rules in turn, each over the items no earlier rule paired:
/// their UID where both have one; their place and number (object, bill and
/// part numbers, item number and MJ); their name folded (letter case,
/// diacritics and white space ignored) and MJ within the same part. Costs by
/// UID, then by their bill (object and bill numbers), kind (Typ) and folded
/// name. Items have no key for a rule when a part of the key is empty (no
/// UID, no number, no name).
///
/// A key with candidates on both sides and two or more on either side pairs
/// none of them: the rule cannot tell which is which. Unless it need not: as
/// many on each side, and either alike on each side (one item listed twice
/// in both versions) or each the same as the one in its place on the other,
/// they pair in their order. They stay for the later
/// rules, which may pair them when their own key is unambiguous (two items of
/// one catalogue number in a part are told apart by their names); an item
/// that ends unpaired after having been ambiguous under some rule is
/// ambiguous, not added or removed. Each step is a pass with a hash map:
/// linear in the items.
class TParovani final
{
public:
    enum class TPravidlo { Uid, Cislo, Nazev };

    /// An item or a cost of one version, where it stands.
    struct TPrvek {
        pugi::xml_node Element;
        int Objekt = -1; ///< the rows of the version's tree; -1 when none
        int Soupis = -1;
        int Dil = -1; ///< -1 for a cost
    };

    /// The items or the costs of one version, as its totals walked them
    /// (tree order), with the numbers (Cislo) of the tree's rows.
    struct TVerze {
        std::vector<TPrvek> Prvky;
        std::vector<QString> Cisla;
        bool Naklady = false;
        /// The number of a tree row; empty for -1.
        QString Cislo(int radek) const;
    };

    struct TPar {
        int Stary = -1; ///< indexes into the versions' Prvky
        int Novy = -1;
        TPravidlo Pravidlo = TPravidlo::Uid;
    };

    struct TVysledek {
        std::vector<TPar> Pary; ///< in the order of the newer version
        std::vector<int> ParStareho; ///< per item of the older version: its pair's index, -1 unpaired
        std::vector<int> ParNoveho;
        std::vector<char> NejednoznacnyStary; ///< unpaired and ambiguous under some rule
        std::vector<char> NejednoznacnyNovy;
    };

    /// The items of the open document (its totals are built if they are not).
    static TVerze Polozky(TKalkulaDokument& dokument);
    /// Its costs (ON), each with the bill whose totals count it.
    static TVerze Naklady(TKalkulaDokument& dokument);

    /// Pairs two versions of the same kind (items with items, costs with costs).
    static TVysledek Sparuj(const TVerze& stara, const TVerze& nova);

    /// A name folded for matching: lower case, no diacritics, no white space.
    static std::string SlozenyNazev(const char* utf8);
    /// The rule's name in Czech ("UID", "číslo", "název").
    static QString NazevPravidla(TPravidlo pravidlo);
};
