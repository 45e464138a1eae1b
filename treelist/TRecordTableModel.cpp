/*
 * Shows a record table as a flat grid: one row per record, with a row mapped to its record through
 * FZaznamy and back through FRadky while a column is sorted, and unchanged while none is. The
 * table drives the model through its listener calls: a reload is bracketed by a model reset with a
 * fresh sort in between, and a changed record repaints only its own row, at whatever position the
 * last sort gave it. data answers each role from, in turn, the row mark Znacka, a computed column,
 * or the table's field formatted by the column's mask. Edits are not written here; setData hands
 * them to OnEdit.
 */
#include "treelist/TRecordTableModel.h"

#include "document/TCastka.h"
#include "document/TRecordTable.h"
#include "layouts/TRozvrzeni.h"
#include "treelist/TEditColour.h"
#include "treelist/TRazeniRadku.h"

#include <QLocale>
#include <numeric>

TRecordTableModel::TRecordTableModel(TRecordTable& table, QList<TColumn> columns, QObject* parent)
    : TRazenyModel(parent)
    , FTable(table)
    , FColumns(std::move(columns))
{
    // Resolved once, in column order, so FFields[i] is the field of FColumns[i]; computed columns
    // get an entry too, which only keeps the positions aligned.
    for (const TColumn& column : FColumns)
        FFields << FTable.FieldIndex(column.Field);
    FTable.AddListener(this);
}

TRecordTableModel::~TRecordTableModel()
{
    // After TableDestroyed, FTable refers to a destroyed object, so it must not be called.
    if (FTableAlive)
        FTable.RemoveListener(this);
}

void TRecordTableModel::TableDestroyed(const TRecordTable&)
{
    FTableAlive = false;
}

void TRecordTableModel::TableAboutToReload(const TRecordTable&)
{
    // Begun before the table's records change, so views drop their indexes while the old rows
    // still exist.
    beginResetModel();
}

void TRecordTableModel::TableReloaded(const TRecordTable&)
{
    // Sorted before endResetModel, so the views read rows in the new order.
    Serad();
    endResetModel();
}

void TRecordTableModel::RecordChanged(const TRecordTable&, int record)
{
    // Radek returns the record number unchanged while unsorted, so the row is checked against
    // rowCount before indexes are built.
    const int row = Radek(record);
    if (row >= 0 && row < rowCount())
        Q_EMIT dataChanged(index(row, 0), index(row, columnCount() - 1));
}

int TRecordTableModel::Zaznam(int row) const
{
    // Empty means the table's own order: row 3 is record 3. While sorted, a row outside the map
    // gives -1.
    if (FZaznamy.empty())
        return row;
    return row >= 0 && static_cast<size_t>(row) < FZaznamy.size() ? FZaznamy[static_cast<size_t>(row)] : -1;
}

int TRecordTableModel::Radek(int record) const
{
    if (FRadky.empty())
        return record;
    return record >= 0 && static_cast<size_t>(record) < FRadky.size() ? FRadky[static_cast<size_t>(record)] : -1;
}

QModelIndex TRecordTableModel::IndexZaznamu(int record, int column) const
{
    return index(Radek(record), column);
}

void TRecordTableModel::sort(int column, Qt::SortOrder order)
{
    Preusporadej(
        [&] {
            // Any column at or beyond columnCount, and -1 itself, ends up as -1: Serad then clears
            // both maps and the table's order returns.
            FRazeni = column < columnCount() ? column : -1;
            FSmer = order;
            Serad();
        },
        [this](int row) { return Zaznam(row); }, [this](int record) { return Radek(record); });
}

void TRecordTableModel::Serad()
{
    FZaznamy.clear();
    FRadky.clear();
    // No sort column, or no table left to read: both maps stay empty, which Zaznam and Radek read
    // as the table's order.
    if (FRazeni < 0 || !FTableAlive)
        return;
    const TColumn& column = FColumns[FRazeni];
    const int count = FTable.RecordCount();
    TRazeniRadku razeni(static_cast<size_t>(count));
    for (int record = 0; record < count; ++record) {
        QVariant value;
        if (column.Computed) {
            // A computed column sorts by SortRole where it gives a valid value, and by ValueRole
            // otherwise.
            value = column.Computed(record, SortRole);
            if (!value.isValid())
                value = column.Computed(record, ValueRole);
        } else {
            value = FTable.Value(record, FFields[FRazeni]);
        }
        // Numbers and booleans compare as numbers, a bool as 0 or 1; everything else, a null value
        // included, compares as its text.
        switch (value.typeId()) {
        case QMetaType::Double:
        case QMetaType::Int:
        case QMetaType::LongLong:
        case QMetaType::Bool:
            razeni.Cislo(static_cast<size_t>(record), value.toDouble());
            break;
        default:
            razeni.Text(static_cast<size_t>(record), value.toString());
        }
    }
    FZaznamy.resize(static_cast<size_t>(count));
    // Starts from the table's order 0..count-1 before razeni reorders it.
    std::iota(FZaznamy.begin(), FZaznamy.end(), 0);
    razeni.Serad(FZaznamy, FSmer == Qt::DescendingOrder);
    // FRadky is the inverse of FZaznamy: the order {2,0,1} gives FRadky {1,2,0}, so record 0 sits
    // in row 1.
    FRadky.resize(FZaznamy.size());
    for (size_t row = 0; row < FZaznamy.size(); ++row)
        FRadky[static_cast<size_t>(FZaznamy[row])] = static_cast<int>(row);
}

void TRecordTableModel::RefreshColumn(int column)
{
    // An empty table emits nothing, since index(rowCount() - 1, ...) would be invalid.
    if (column >= 0 && column < columnCount() && rowCount() > 0)
        Q_EMIT dataChanged(index(0, column), index(rowCount() - 1, column));
}

int TRecordTableModel::ColumnOf(const QString& name) const
{
    for (int i = 0; i < FColumns.size(); ++i)
        if (FColumns[i].Name == name)
            return i;
    return -1;
}

QString TRecordTableModel::FormatNumber(double value, int decimals, const QLocale& locale)
{
    // Rounded as the totals round, on the decimal the file wrote: the
    // double of "1273.725" lies below it and would show 1 273,72.
    bool mimoRozsah = false;
    const TCastka castka = TCastka::ZCisla(value, &mimoRozsah);
    if (!mimoRozsah)
        return castka.Lokalne(locale, decimals);
    // Only reached when the value does not fit TCastka. The sign is added by hand and dropped
    // where the digits round to zero: -0.001 with 2 decimals gives the zero text and no minus.
    const QString text = locale.toString(std::abs(value), 'f', decimals);
    // The negative part of the mask is "-" and the same digits.
    return value < 0 && text != locale.toString(0.0, 'f', decimals) ? u'-' + text : text;
}

QString TRecordTableModel::FormatPrice(double value, int decimals, const QLocale& locale)
{
    bool mimoRozsah = false;
    const TCastka castka = TCastka::ZCisla(value, &mimoRozsah);
    // Out of range, a price falls back to the fixed decimals of FormatNumber rather than every
    // decimal it has.
    return mimoRozsah ? FormatNumber(value, decimals, locale) : castka.LokalneCele(locale, decimals);
}

int TRecordTableModel::rowCount(const QModelIndex& parent) const
{
    // Flat: a valid parent has no children.
    return parent.isValid() ? 0 : FTable.RecordCount();
}

int TRecordTableModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : static_cast<int>(FColumns.size());
}

QVariant TRecordTableModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid())
        return {};
    const TColumn& column = FColumns[index.column()];
    const int record = Zaznam(index.row());
    // Tooltips come from the mark for every column, backgrounds only for non-editable ones; an
    // invalid mark falls through to the cell's own value.
    if (Znacka && (role == Qt::ToolTipRole || (role == Qt::BackgroundRole && !column.Editable)))
        if (QVariant znacka = Znacka(record, role); znacka.isValid())
            return znacka;
    // A computed column answers every role itself, so the alignment and edit colour below never
    // apply to it.
    if (column.Computed)
        return column.Computed(record, role);
    const QVariant value = FTable.Value(record, FFields[index.column()]);
    switch (role) {
    case Qt::DisplayRole:
        if (column.Image)
            return {}; // the letter itself is never shown
        if (column.DisplayText)
            return column.DisplayText(value);
        if (value.isNull())
            return {};
        // Checked after the null test, so a null field stays empty even under a mask; a bool
        // column with Decimals shows as a number.
        if (column.Decimals >= 0 && column.EveryPlace)
            return FormatPrice(value.toDouble(), column.Decimals);
        if (column.Decimals >= 0)
            return FormatNumber(value.toDouble(), column.Decimals);
        if (value.typeId() == QMetaType::Bool)
            return {}; // shown as a check box
        return value;
    case Qt::EditRole:
    case ValueRole:
        return value;
    case WholeTextRole:
        // Only a plain text field has a whole text; formatted or image columns give none.
        if (column.DisplayText || column.Image || value.typeId() != QMetaType::QString)
            return {};
        return FTable.WholeText(record, FFields[index.column()]);
    case Qt::CheckStateRole:
        if (value.typeId() == QMetaType::Bool)
            return value.toBool() ? Qt::Checked : Qt::Unchecked;
        return {};
    case Qt::DecorationRole:
        if (column.Image) {
            const QIcon icon = column.Image(value);
            if (!icon.isNull())
                return icon;
        }
        return {};
    case Qt::TextAlignmentRole:
        if (column.RightHeader)
            return QVariant(Qt::AlignRight | Qt::AlignVCenter);
        return {};
    case Qt::BackgroundRole:
        if (column.Editable)
            return TEditColour::Colour();
        return {};
    default:
        return {};
    }
}

QVariant TRecordTableModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || section < 0 || section >= FColumns.size())
        return {};
    if (role == Qt::DisplayRole)
        return FColumns[section].Caption;
    if (role == TRozvrzeni::JmenoSloupceRole)
        return FColumns[section].Name.isEmpty() ? FColumns[section].Field : FColumns[section].Name;
    if (role == Qt::TextAlignmentRole)
        return FColumns[section].RightHeader ? QVariant(Qt::AlignRight | Qt::AlignVCenter) : QVariant();
    return {};
}

Qt::ItemFlags TRecordTableModel::flags(const QModelIndex& index) const
{
    Qt::ItemFlags flags = QAbstractTableModel::flags(index);
    // Computed columns are never editable, whatever Editable says.
    if (index.isValid() && FColumns[index.column()].Editable && !FColumns[index.column()].Computed)
        flags |= Qt::ItemIsEditable;
    return flags;
}

bool TRecordTableModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    // Refused for any role but EditRole, and when no OnEdit is set, so a view then keeps its old
    // value.
    if (!index.isValid() || role != Qt::EditRole || !FColumns[index.column()].Editable || FColumns[index.column()].Computed
        || !OnEdit)
        return false;
    // The row is translated to its record, as rows differ from records while sorted.
    OnEdit(Zaznam(index.row()), index.column(), value); // the record's change repaints the row
    return true;
}
