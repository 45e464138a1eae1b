/*
 * Implements an in-memory record table whose values sit in one flat vector, row after row. Append,
 * Clear and SetFiltered run inside a TReload bracket, so listeners hear one reload when the
 * outermost EndReload runs, which also raises the generation. Value writes outside a bracket
 * report one changed record. String values are cut to the field's size in code points, and
 * WholeText can recover the uncut text through a callback.
 */
#include "document/TRecordTable.h"

#include <cstring>

TRecordTable::TRecordTable(QString name, std::vector<TFieldDef> fields)
    : FName(std::move(name))
    , FFields(std::move(fields))
{
    // Keeps each field's UTF-8 name in field order so FieldIndexUtf8 compares raw bytes; if
    // several fields are named node in any letter case, the last one wins.
    for (const TFieldDef& field : FFields) {
        if (field.Name.compare(u"NODE", Qt::CaseInsensitive) == 0)
            FNodeField = static_cast<int>(FNamesUtf8.size());
        FNamesUtf8.push_back(field.Name.toUtf8());
    }
}

TRecordTable::~TRecordTable()
{
    // Walks a copy, so a listener that removes itself from TableDestroyed does not disturb the
    // loop.
    for (TRecordTableListener* listener : std::vector<TRecordTableListener*>(FListeners))
        listener->TableDestroyed(*this);
}

void TRecordTable::AddListener(TRecordTableListener* listener)
{
    FListeners.push_back(listener);
}

void TRecordTable::RemoveListener(TRecordTableListener* listener)
{
    std::erase(FListeners, listener);
}

void TRecordTable::BeginReload()
{
    if (FReloads++ == 0)
        for (TRecordTableListener* listener : FListeners)
            listener->TableAboutToReload(*this);
}

void TRecordTable::EndReload()
{
    // Nested EndReload calls return early; only the one that brings the count back to zero raises
    // the generation and notifies.
    if (--FReloads != 0)
        return;
    ++FGeneration;
    for (TRecordTableListener* listener : FListeners)
        listener->TableReloaded(*this);
}

void TRecordTable::Changed(int row)
{
    // Inside a bracket the change is covered by the coming TableReloaded, so no per-record notice
    // is sent.
    if (FReloads == 0)
        for (TRecordTableListener* listener : FListeners)
            listener->RecordChanged(*this, row);
}

void TRecordTable::SetFiltered(bool filtered)
{
    // The switch is reported as a reload even when the flag does not change.
    TReload reload(*this);
    FFiltered = filtered;
}

int TRecordTable::FieldIndexUtf8(const char* name, size_t length) const
{
    for (size_t i = 0; i < FNamesUtf8.size(); ++i) {
        const QByteArray& candidate = FNamesUtf8[i];
        if (static_cast<size_t>(candidate.size()) == length && std::memcmp(candidate.constData(), name, length) == 0)
            return static_cast<int>(i);
    }
    return -1;
}

int TRecordTable::FieldIndexUtf8(const char* name, size_t length, size_t place) const
{
    // Example: if the attribute at place 2 last resolved to field 5, the next element's attribute
    // at place 2 is compared with field 5 first and needs no scan when it matches.
    if (place < FFieldAtPlace.size()) {
        const int guess = FFieldAtPlace[place];
        if (guess >= 0) {
            const QByteArray& candidate = FNamesUtf8[static_cast<size_t>(guess)];
            if (static_cast<size_t>(candidate.size()) == length && std::memcmp(candidate.constData(), name, length) == 0)
                return guess;
        }
    } else if (place < 64) {
        // The cache only grows to cover places below 64; attributes at higher places are always
        // scanned.
        FFieldAtPlace.resize(place + 1, -1);
    }
    const int field = FieldIndexUtf8(name, length);
    // A miss leaves the cached guess as it was.
    if (field >= 0 && place < FFieldAtPlace.size())
        FFieldAtPlace[place] = field;
    return field;
}

int TRecordTable::FieldIndex(QStringView name) const
{
    for (size_t i = 0; i < FFields.size(); ++i)
        if (FFields[i].Name == name)
            return static_cast<int>(i);
    return -1;
}

bool TRecordTable::IsVisible(int row) const
{
    if (row < 0 || row >= RecordCount())
        return false;
    // With filtering on but no filter function, every record in range is visible.
    return !FFiltered || !FFilter || FFilter(*this, row);
}

int TRecordTable::VisibleCount() const
{
    if (!FFiltered || !FFilter)
        return RecordCount();
    int count = 0;
    for (int row = 0; row < RecordCount(); ++row)
        count += IsVisible(row) ? 1 : 0;
    return count;
}

void TRecordTable::Append()
{
    TReload reload(*this);
    // Resizing may move all stored values unless Reserve made room; the vector always holds FCount
    // rows of FFields.size() values.
    FValues.resize(FValues.size() + FFields.size());
    FRecNo = FCount++;
}

void TRecordTable::First()
{
    FRecNo = -1;
    for (int row = 0; row < RecordCount(); ++row) {
        if (IsVisible(row)) {
            FRecNo = row;
            return;
        }
    }
}

bool TRecordTable::MoveTo(int row)
{
    if (!IsVisible(row))
        return false;
    FRecNo = row;
    return true;
}

void TRecordTable::Clear()
{
    TReload reload(*this);
    FFiltered = false;
    FValues.clear();
    FCount = 0;
    FRecNo = -1;
}

QVariant TRecordTable::Value(int row, int field) const
{
    if (row < 0 || row >= RecordCount() || field < 0 || field >= static_cast<int>(FFields.size()))
        return {};
    // Example: with 4 fields, row 2 field 1 is slot 2 * 4 + 1 = 9.
    return FValues[static_cast<size_t>(row) * FFields.size() + static_cast<size_t>(field)];
}

QString TRecordTable::WholeText(int row, int field) const
{
    const QString text = Value(row, field).toString();
    if (!FWholeText || field < 0 || field >= static_cast<int>(FFields.size()))
        return text;
    const TFieldDef& def = FFields[static_cast<size_t>(field)];
    // Fewer units than the size: fewer code points too, nothing was cut.
    if (def.Type != TFieldType::String || text.size() < def.Size)
        return text;
    // A link gone stale leads to another element: its text is not this one's.
    const QString whole = FWholeText(row, field);
    return whole.startsWith(text) ? whole : text;
}

void TRecordTable::SetValue(int field, const QVariant& value)
{
    SetValue(FRecNo, field, value);
}

void TRecordTable::SetValue(int row, int field, const QVariant& value)
{
    if (row < 0 || row >= RecordCount() || field < 0 || field >= static_cast<int>(FFields.size()))
        return;
    const TFieldDef& def = FFields[static_cast<size_t>(field)];
    QVariant& slot = FValues[static_cast<size_t>(row) * FFields.size() + static_cast<size_t>(field)];
    // A null clears the field, a string field stores the value's text cut to Size code points, and
    // any other type is stored as given.
    if (value.isNull())
        slot = QVariant();
    else if (def.Type == TFieldType::String)
        slot = CutToCodePoints(value.toString(), def.Size);
    else
        slot = value;
    Changed(row);
}

void TRecordTable::SetText(int field, QString text)
{
    // Works only on the current record; with none (-1) the text is dropped.
    if (FRecNo < 0 || field < 0 || field >= static_cast<int>(FFields.size()))
        return;
    const TFieldDef& def = FFields[static_cast<size_t>(field)];
    // Example: Size 3 and the text "ab", a surrogate pair and "c" make 5 units, so it is cut to
    // "ab" and the pair, 4 units.
    if (def.Type == TFieldType::String && text.size() > def.Size)
        text = CutToCodePoints(text, def.Size);
    // Stores a QString even for a non-string field, where SetValue would keep the value's own
    // type.
    FValues[static_cast<size_t>(FRecNo) * FFields.size() + static_cast<size_t>(field)].setValue(std::move(text));
    Changed(FRecNo);
}

QString CutToCodePoints(const QString& text, int count)
{
    if (text.size() <= count)
        return text;
    qsizetype units = 0;
    // A high surrogate followed by a low one counts as one code point of two units; a lone
    // surrogate counts as one unit. Example: count 2 on "a", a pair and "b" keeps 3 units.
    for (int points = 0; points < count && units < text.size(); ++points)
        units += (text[units].isHighSurrogate() && units + 1 < text.size() && text[units + 1].isLowSurrogate()) ? 2 : 1;
    return text.left(units);
}
