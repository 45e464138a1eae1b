#pragma once

class TRecordTable;

/// Hears of the changes of a record table, so that what shows it follows
/// without being told by whoever changed it: a reload (many records at once,
/// announced before and after) and a change of one record's values.
class TRecordTableListener {
public:
    virtual ~TRecordTableListener() = default;
    virtual void TableAboutToReload(const TRecordTable& table) = 0;
    virtual void TableReloaded(const TRecordTable& table) = 0;
    virtual void RecordChanged(const TRecordTable& table, int record) = 0;
    /// The table goes away before its listener: it must not be told to
    /// forget the listener afterwards.
    virtual void TableDestroyed(const TRecordTable& table) = 0;
};
