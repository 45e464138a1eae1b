#pragma once

#include "document/TRecordTableListener.h"
#include "treelist/TRazenyModel.h"

#include <QIcon>
#include <QLocale>
#include <QList>
#include <functional>
#include <vector>

class TRecordTable;

/// A grid over a record table: one row per record, one column per listed
/// field, with display masks, display texts, images and the edit colour.
/// Follows the table by itself: reset once per reload of it, never row by
/// row, and a row repainted when a record's values change.
///
/// Sorted by a column, a row is no longer its record: Zaznam and Radek
/// translate, and whoever writes or focuses a record goes through them. The
/// order is made when the user sorts and when the table is read again, not
/// when a value changes: a row must not run away from the price just typed,
/// nor Enter skip to an item far from the one below.
class TRecordTableModel final : public TRazenyModel, public TRecordTableListener {
    Q_OBJECT

public:
    /// The stored value, unformatted.
    static constexpr int ValueRole = Qt::UserRole + 1;
    /// What a computed column sorts by, when its ValueRole is no number it
    /// should compare as (a price kept as its text).
    static constexpr int SortRole = Qt::UserRole + 2;
    /// A text field's text whole, as the document has it: the shown one is
    /// cut to the field's size. None for other columns.
    static constexpr int WholeTextRole = Qt::UserRole + 3;

    struct TColumn {
        QString Name;    ///< the column's own name (tvPolJCena)
        QString Field;   ///< the record field it shows
        QString Caption;
        int Decimals = -1;         ///< a number mask with grouping and this many decimals; -1: none
        bool EveryPlace = false;   ///< with Decimals: every decimal the value has, at least Decimals (a unit price)
        bool RightHeader = false;  ///< header (and cells) right-aligned
        bool Editable = false;
        bool Hidden = false;
        int Width = -1;            ///< -1: the view's default
        std::function<QString(const QVariant&)> DisplayText;
        std::function<QIcon(const QVariant&)> Image; ///< set: the cell shows only the image
        /// Set: the column shows no field of the table but what this gives
        /// for a record and a role (a value looked up elsewhere); never
        /// editable, nothing of it is written.
        std::function<QVariant(int record, int role)> Computed;
    };

    TRecordTableModel(TRecordTable& table, QList<TColumn> columns, QObject* parent = nullptr);
    ~TRecordTableModel() override;

    const QList<TColumn>& Columns() const { return FColumns; }
    int ColumnOf(const QString& name) const;
    TRecordTable& Table() const { return FTable; }
    /// Every row of a computed column shows anew: what it looks up changed.
    void RefreshColumn(int column);

    /// The record a row shows, and the row showing a record (-1 for none).
    /// The same number while the grid is not sorted.
    int Zaznam(int row) const;
    int Radek(int record) const;
    /// The cell of a record, wherever the order put its row.
    QModelIndex IndexZaznamu(int record, int column) const;
    /// The column sorted by, -1 for the table's own order.
    int RazenoPodle() const { return FRazeni; }

    /// The number text of a mask ",0.00;-,0.00": grouping and decimals in
    /// the user's number format.
    static QString FormatNumber(double value, int decimals, const QLocale& locale = QLocale::system());
    /// A unit price as its column shows it: every decimal it has, at least
    /// that many (845.125 as "845,125"), so that what a check names is what
    /// the cell shows.
    static QString FormatPrice(double value, int decimals, const QLocale& locale = QLocale::system());

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;
    /// Column -1 gives back the table's order. Equal values keep it too;
    /// texts compare as the user's language sorts them, numbers in them by
    /// value ("2" before "10"), empty ones first.
    void sort(int column, Qt::SortOrder order = Qt::AscendingOrder) override;

    /// Called by setData for an editable column: writes the value through
    /// (the record and the document); the model shows the record afterwards.
    std::function<void(int record, int column, const QVariant& value)> OnEdit;
    /// Set: a mark of the record's row (a background, a tooltip) over what
    /// its cells show, where it gives one; editable cells keep their colour.
    std::function<QVariant(int record, int role)> Znacka;

    // TRecordTableListener
    void TableAboutToReload(const TRecordTable& table) override;
    void TableReloaded(const TRecordTable& table) override;
    void RecordChanged(const TRecordTable& table, int record) override;
    void TableDestroyed(const TRecordTable& table) override;

private:
    /// The rows' records in the order sorted by; empty for the table's order.
    void Serad();

    TRecordTable& FTable;
    bool FTableAlive = true;
    QList<TColumn> FColumns;
    QList<int> FFields;
    int FRazeni = -1;
    Qt::SortOrder FSmer = Qt::AscendingOrder;
    std::vector<int> FZaznamy; // row -> record, empty while not sorted
    std::vector<int> FRadky; // record -> row
};
