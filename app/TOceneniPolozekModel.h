#pragma once

#include "document/TCastka.h"
#include "document/TRekapitulace.h"
#include "treelist/TRazenyModel.h"

#include <QItemSelection>
#include <functional>
#include <pugixml.hpp>
#include <vector>

/// The items of the whole construction or of one bill as one grid, to be
/// priced there: object, bill and part numbers, the item's place, number,
/// name, unit, quantity, unit price, price and trade name. A row is a
/// reference to the item's element; its cells are read from the element when
/// shown, so that 150,000 items cost a vector and the rows on screen. Unit
/// price and trade name are editable: setData hands them to OnEdit, which
/// writes them through the document.
///
/// A filter picks the rows shown from the same references: no cell text is
/// made for it, and items that change after it stay shown until it is
/// applied again. A sort orders them by a column when the user sorts and
/// when the filter is applied, not when a value changes: a row does not run
/// away from the price just typed.
class TOceneniPolozekModel final : public TRazenyModel {
    Q_OBJECT

public:
    enum TSloupec : int {
        skObjekt,
        skSoupis,
        skDil,
        skPoradi,
        skCislo,
        skNazev,
        skMJ,
        skMnozstvi,
        skJCena,
        skCena,
        skObchNazev,
        PocetSloupcu
    };

    /// One item: its element, its part's row in the tree table and its place
    /// among the part's items (the record of the part's grid).
    struct TPolozka {
        pugi::xml_node Prvek;
        int Dil = -1;
        int Poradi = -1;
    };

    /// What a selection adds up to: its items and the sum of their prices
    /// (Cena rounded to the cent, as the totals count it).
    struct TSoucet {
        int Polozek = 0;
        TCastka Cena;
        /// Items whose price is 10^15 or more, left out of the sum as the
        /// totals leave them out.
        int MimoRozsah = 0;
    };

    explicit TOceneniPolozekModel(QObject* parent = nullptr);

    /// Every item below the bill with that tree row, or of the whole
    /// construction for -1, in tree order; no filter. The totals must stay
    /// as they are while the model shows them (Vymaz when they go).
    void Nastav(const TRekapitulace& rekapitulace, int soupis);
    /// No rows (another file is opening).
    void Vymaz();
    /// The bill shown, -1 for the whole construction.
    int Soupis() const { return FSoupis; }

    /// Shows only the items without a unit price (JCena absent or 0, as the
    /// totals count them) when jenNeocenene, and only those that the search
    /// for the text finds (TRekapitulace::Hledej: number or words of the
    /// name, whatever the case and diacritics) when it has any word.
    void Filtruj(TRekapitulace& rekapitulace, bool jenNeocenene, const QString& text);
    /// Items in the construction or bill, shown or not.
    int PocetVsech() const { return static_cast<int>(FPolozky.size()); }

    /// The item of a shown row.
    const TPolozka& Polozka(int row) const
    {
        return FPolozky[static_cast<size_t>(FZobrazene[static_cast<size_t>(row)])];
    }
    /// The place of a shown row's item among all items (PocetVsech), and the
    /// shown row of the item at a place, -1 when it is not shown.
    int Misto(int row) const { return FZobrazene[static_cast<size_t>(row)]; }
    int RadekMista(int misto) const;
    /// Where to jump to see the row's item in its part.
    TRekapitulace::TNalez Nalez(int row) const;

    /// An item of the part with that tree row changed: its shown rows are
    /// painted again.
    void DilZmenen(int dil);

    /// The selected rows' count and the sum of their prices.
    TSoucet Soucet(const QItemSelection& vyber) const;

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;
    /// Column -1 gives back the tree order. Equal values keep it too; texts
    /// compare as the user's language sorts them, numbers by value.
    void sort(int column, Qt::SortOrder order = Qt::AscendingOrder) override;

    /// Called by setData for the unit price (a double) or the trade name (a
    /// text): writes it; the cells follow through DilZmenen.
    std::function<void(int row, int column, const QVariant& value)> OnEdit;

private:
    /// The shown row of the item at that place of FPolozky, or where it would
    /// be; while not sorted.
    int ZobrazenyOd(int index) const;
    /// FZobrazene in the order sorted by, and the rows of the places.
    void Serad();
    /// A cell's text as shown (a number with its mask).
    QVariant Zobrazeni(const TPolozka& p, int sloupec) const;

    const TRekapitulace* FRekapitulace = nullptr;
    int FSoupis = -1;
    std::vector<TPolozka> FPolozky; // in tree order
    std::vector<int> FZobrazene; // places in FPolozky, ascending while not sorted
    std::vector<int> FRadky; // per place its shown row, -1 when not shown
    int FRazeni = -1;
    Qt::SortOrder FSmer = Qt::AscendingOrder;
    /// Each tree row's items in FPolozky: a part's items stand together.
    std::vector<std::pair<int, int>> FDily;
};
