#include "document/TRecordTable.h"

TRecordTable::TRecordTable(QString name, std::vector<TFieldDef> fields)
    : FName(std::move(name))
    , FFields(std::move(fields))
{
    for (const TFieldDef& field : FFields)
        FNamesUtf8.push_back(field.Name.toUtf8());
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
    FRecords.emplace_back(FFields.size());
    FRecNo = RecordCount() - 1;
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
    FFiltered = false;
    FRecords.clear();
    FRecNo = -1;
}

QVariant TRecordTable::Value(int row, int field) const
{
    if (row < 0 || row >= RecordCount() || field < 0 || field >= static_cast<int>(FFields.size()))
        return {};
    return FRecords[static_cast<size_t>(row)][static_cast<size_t>(field)];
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
    QVariant& slot = FRecords[static_cast<size_t>(row)][static_cast<size_t>(field)];
    if (value.isNull())
        slot = QVariant();
    else if (def.Type == TFieldType::String)
        slot = CutToCodePoints(value.toString(), def.Size);
    else
        slot = value;
}

QString CutToCodePoints(const QString& text, int count)
{
    if (text.size() <= count)
        return text;
    qsizetype units = 0;
    for (int points = 0; points < count && units < text.size(); ++points)
        units += (text[units].isHighSurrogate() && units + 1 < text.size() && text[units + 1].isLowSurrogate()) ? 2 : 1;
    return text.left(units);
}
