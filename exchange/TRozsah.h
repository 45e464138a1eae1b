#pragma once

#include "document/TRekapitulace.h"

#include <QString>
#include <pugixml.hpp>
#include <vector>

class TKalkulaDokument;

/// What an export or a print covers: the whole construction, or one tree row
/// (a bill, say) with the rows below it; those rows in tree order and their
/// items, each with the part row whose focus reads it, in the order and with
/// the membership the totals and the completeness list have.
class TRozsah final {
public:
    struct TPolozka {
        pugi::xml_node Prvek;
        int Dil = -1; ///< the part's row in the tree table
    };

    /// The totals are built if they are not yet. radek -1: everything; a row
    /// that does not exist throws EVymena.
    explicit TRozsah(TKalkulaDokument& dokument, int radek = -1);

    int Radek() const { return FRadek; }
    const TRekapitulace& Rekapitulace() const { return FRekapitulace; }
    /// The rows covered, parents before children, as the tree shows them.
    const std::vector<int>& Radky() const { return FRadky; }
    /// The items of those rows' parts, part by part in tree order.
    const std::vector<TPolozka>& Polozky() const { return FPolozky; }
    bool Obsahuje(int radek) const;
    /// Depth below the covered top row (0 for it and for rows at the top).
    int Uroven(int radek) const;
    /// The covered rows whose parent is outside: the tops of the cover.
    std::vector<int> Koreny() const;

    /// The element of a tree row; empty when the row has none.
    pugi::xml_node Prvek(int radek) const;
    /// The construction's Cislo and Nazev, for headings.
    QString Stavba() const;
    /// The contractor's name (the subject that is neither the client nor the designer).
    QString Zhotovitel() const;
    /// The construction's subject of the client (Typ "OBJEDNATEL") or of the
    /// contractor (as the load files subjects: neither client nor designer);
    /// empty when it has none.
    pugi::xml_node Subjekt(bool zhotovitel) const;
    /// The currency of the file (the root's Mena), as written.
    QString Mena() const;
    /// "celá stavba", or the row's kind, Cislo and Nazev ("soupis 01 Stavební část").
    QString Popis() const;

    /// Cislo and Nazev joined with a space, either may be empty.
    static QString CisloANazev(const QString& cislo, const QString& nazev);

private:
    TKalkulaDokument& FDokument;
    const TRekapitulace& FRekapitulace;
    int FRadek;
    std::vector<int> FRadky;
    std::vector<char> FObsahuje; // by row
    std::vector<int> FUrovne; // by row
    std::vector<TPolozka> FPolozky;
};
