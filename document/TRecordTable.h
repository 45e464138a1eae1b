#pragma once

#include "document/TRecordTableListener.h"

#include <QString>
#include <QVariant>
#include <functional>
#include <vector>

enum class TFieldType { String, Memo, Integer, Float, Boolean };

/// One field of a record table; Size is the maximum length of a string field
/// in characters (code points).
struct TFieldDef {
    QString Name;
    TFieldType Type;
    int Size = 0;
};

/// An in-memory table of records with a fixed field list, a current record and
/// an optional record filter. A null value is an empty field. The document
/// stays the store of the data: a table only mirrors what is shown. Listeners
/// hear of every change: a reload bracketed by BeginReload/EndReload once for
/// all its records, an append, a clear or a filter change outside a bracket
/// as a reload of its own, and a value set outside a bracket as a change of
/// that record.
class TRecordTable final {
public:
    TRecordTable(QString name, std::vector<TFieldDef> fields);
    ~TRecordTable();
    TRecordTable(const TRecordTable&) = delete;
    TRecordTable& operator=(const TRecordTable&) = delete;

    void AddListener(TRecordTableListener* listener);
    void RemoveListener(TRecordTableListener* listener);
    /// Brackets many changes: listeners hear of them once, around the
    /// outermost bracket.
    void BeginReload();
    void EndReload();
    /// Counts the reloads that ended: what was built from the records (a
    /// lookup by element) is good while the count stays the same.
    quint64 Generation() const { return FGeneration; }
    /// A bracket for a scope.
    class TReload final {
    public:
        explicit TReload(TRecordTable& table)
            : FTable(table)
        {
            FTable.BeginReload();
        }
        ~TReload() { FTable.EndReload(); }
        TReload(const TReload&) = delete;
        TReload& operator=(const TReload&) = delete;

    private:
        TRecordTable& FTable;
    };

    QString Name() const { return FName; }
    const std::vector<TFieldDef>& Fields() const { return FFields; }
    /// Index of the field whose UTF-8 name is exactly these bytes, or -1.
    int FieldIndexUtf8(const char* name, size_t length) const;
    /// The same for the attribute at this place of its element: elements of
    /// one kind write their attributes in one order, so the field the last
    /// one had there is tried first.
    int FieldIndexUtf8(const char* name, size_t length, size_t place) const;
    /// Index of the node-list field ("node" in any letter case), or -1.
    int NodeField() const { return FNodeField; }
    /// Index of the field with exactly that name, or -1.
    int FieldIndex(QStringView name) const;

    /// Number of records, filtered or not.
    int RecordCount() const { return FCount; }
    /// True when the record passes the filter (always, with the filter off).
    bool IsVisible(int row) const;
    /// Number of records that pass the filter.
    int VisibleCount() const;

    /// Makes room for that many records in all, so that appending them does
    /// not move the ones already read.
    void Reserve(int records) { FValues.reserve(static_cast<size_t>(records) * FFields.size()); }
    /// Appends an empty record and makes it the current one.
    void Append();
    /// The current record, or -1 when there is none.
    int RecNo() const { return FRecNo; }
    /// Moves to the first visible record (-1 when none is visible).
    void First();
    /// Moves to the record; false when it is out of range or filtered out.
    bool MoveTo(int row);
    /// Deletes every record and switches the filter off.
    void Clear();

    QVariant Value(int row, int field) const;
    QVariant Value(int field) const { return Value(FRecNo, field); }
    QVariant Value(QStringView fieldName) const { return Value(FRecNo, FieldIndex(fieldName)); }
    /// Stores a value into the current record; a string or memo field takes
    /// text, cut to the field's size.
    void SetValue(int field, const QVariant& value);
    void SetValue(QStringView fieldName, const QVariant& value) { SetValue(FieldIndex(fieldName), value); }
    void SetValue(int row, int field, const QVariant& value);
    /// Stores a text into a string or memo field of the current record (cut to
    /// the field's size); the fast path of the readers.
    void SetText(int field, QString text);

    void SetFilter(std::function<bool(const TRecordTable&, int)> filter) { FFilter = std::move(filter); }
    /// Where a string longer than its field's size is read whole (the
    /// document's element of the record); none: the record's text is all.
    void SetWholeText(std::function<QString(int row, int field)> wholeText) { FWholeText = std::move(wholeText); }
    /// The field's text as the document has it, not cut to the field's size
    /// (an export writes it so); the record's text when it was not cut.
    QString WholeText(int row, int field) const;
    void SetFiltered(bool filtered);

private:
    void Changed(int row);

    QString FName;
    std::vector<TRecordTableListener*> FListeners;
    int FReloads = 0;
    quint64 FGeneration = 0;
    std::vector<TFieldDef> FFields;
    std::vector<QByteArray> FNamesUtf8;
    mutable std::vector<int> FFieldAtPlace; // FieldIndexUtf8's guesses by place
    int FNodeField = -1;
    // All records in one block, row by row: one allocation for many appends.
    std::vector<QVariant> FValues;
    int FCount = 0;
    int FRecNo = -1;
    std::function<bool(const TRecordTable&, int)> FFilter;
    std::function<QString(int row, int field)> FWholeText;
    bool FFiltered = false;
};

/// The text cut to at most count code points (a surrogate pair is one).
QString CutToCodePoints(const QString& text, int count);
