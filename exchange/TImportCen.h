#pragma once

#include <QLocale>
#include <QString>
#include <pugixml.hpp>
#include <vector>

class TKalkulaDokument;

/// Unit prices from a spreadsheet (XLSX, ODS or CSV) into the open file, in
/// two steps: Nacti reads the sheet and reports what would change without
/// writing anything; Zapis writes the report's changes through the same
/// write-back as typing, so Cena follows and every change is told to OnZmena.
///
/// The sheet's header row is found by its column names ("UID", "JCena",
/// "Objekt", "Soupis", "Dil", "PoradoveCislo", "Cislo"; letter case,
/// diacritics and spaces do not count, and "Cena/MJ" or "Jednotková cena"
/// name JCena too) in the first sheet that has one. A row is matched to its
/// item by UID; a row without a UID by its object's, bill's and part's Cislo
/// and the item's PoradoveCislo, with the item's Cislo, when the row has one,
/// as a check. The unit price is the cell's value (a formula's cached value
/// counts); a text is read as the price editor reads typed text, within the
/// range of TRozsahCen. An empty price cell sets nothing. Two rows that give
/// one item different prices write neither. A text our CSV export marked
/// with an apostrophe reads without it.
class TImportCen final {
public:
    /// A price the import would change.
    struct TZmenaCeny {
        pugi::xml_node Polozka;
        int Dil = -1; ///< the part's row in the tree table
        int Radek = 0; ///< the sheet's row, numbered as the spreadsheet shows it
        double Puvodni = 0; ///< JCena as the viewer reads it now (absent is 0)
        double Nova = 0;
    };
    /// A row that matches no item.
    struct TNesparovanyRadek {
        int Radek = 0;
        QString Oznaceni; ///< its UID, or its object, bill, part and PoradoveCislo
        QString Duvod;
    };
    /// A price cell that cannot be used, or one of two rows that give an item
    /// different prices. The report lists them by row.
    struct TChybnaBunka {
        int Radek = 0;
        QString Sloupec; ///< the column's letters
        QString Obsah; ///< what the cell holds, as text
        QString Duvod;
    };
    /// An item without a price once the changes are written.
    struct TNeocenenaPolozka {
        pugi::xml_node Polozka;
        int Dil = -1;
    };

    /// What Nacti found. The element handles belong to the document as it was
    /// loaded: drop the report when another file opens.
    struct TZprava {
        QString Sesit; ///< the file's path
        QString List; ///< the sheet the header was found in
        int RadekZahlavi = 0; ///< numbered as the spreadsheet shows it
        int Radku = 0; ///< rows below the header that hold anything
        int Sparovanych = 0; ///< rows matched to an item
        int BezZmeny = 0; ///< matched rows whose price is the item's already
        int BezCeny = 0; ///< matched rows with an empty price cell
        int Polozek = 0; ///< items in the file
        int PolozekBezRadku = 0; ///< items no row matched
        std::vector<TZmenaCeny> Zmeny;
        std::vector<TNesparovanyRadek> Nesparovane;
        std::vector<TChybnaBunka> Chyby;
        std::vector<TNeocenenaPolozka> Neocenene;
        /// Price texts a program printed from a binary double with 16 or 17
        /// digits ("89.90000000000001"), read as the shortest decimal of
        /// that double ("89.9"); Duvod says what was read.
        std::vector<TChybnaBunka> Dvojkove;

        /// Changes to a negative price (discounts), which the report names.
        int Zapornych() const;
        /// Rows are rejected (unmatched, a price that cannot be used, a
        /// conflict): writing the changes would price only part of the sheet,
        /// which the user has to ask for.
        bool Castecny() const;
    };

    /// Reads the sheet and matches it to the document's items; writes
    /// nothing. A sheet that cannot be read, or has no header row that names
    /// JCena and either UID or PoradoveCislo and Dil, throws EVymena with the
    /// reason in Czech. The locale reads prices typed as text.
    static TZprava Nacti(const QString& sheetPath, TKalkulaDokument& dokument, const QLocale& locale = QLocale());
    /// Writes every change of the report through ZapisJCenuPolozky, in the
    /// order of the sheet's rows; returns how many prices were written. A
    /// window wraps the call in one undo step.
    static int Zapis(TKalkulaDokument& dokument, const TZprava& zprava);
};
