#pragma once

#include "document/TRecordTableListener.h"

#include <QAbstractItemModel>
#include <QIcon>
#include <QList>
#include <QStringList>
#include <functional>
#include <vector>

class TRecordTable;

/// A tree over a record table by key and parent-key fields: a record whose
/// parent key matches no key is at the top level. Shows the records that pass
/// the table's filter. Follows the table by itself: built once per reload of
/// it, not row by row.
class TTreeTableModel final : public QAbstractItemModel, public TRecordTableListener {
    Q_OBJECT

public:
    struct TColumn {
        QString Field;
        QString Caption;
    };

    TTreeTableModel(TRecordTable& table, QString keyField, QString parentField, QList<TColumn> columns,
                    QObject* parent = nullptr);
    ~TTreeTableModel() override;

    /// The image of a record (null icon: none); set before the first reset.
    void SetImageProvider(std::function<QIcon(const TRecordTable&, int record)> provider);
    /// The column the images show in: the one the view draws the tree in,
    /// so that hiding the first column keeps them (0 unless set). The view
    /// repaints.
    void SetImageColumn(int column);
    int ImageColumn() const { return FImageColumn; }
    /// A second line under each node, from this field (empty: none).
    void SetPreviewField(const QString& field) { FPreviewField = field; }

    QModelIndex IndexOfRecord(int record, int column = 0) const;
    int RecordOf(const QModelIndex& index) const;
    const QList<TColumn>& Columns() const { return FColumns; }

    QModelIndex index(int row, int column, const QModelIndex& parent = {}) const override;
    QModelIndex parent(const QModelIndex& child) const override;
    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

    // TRecordTableListener
    void TableAboutToReload(const TRecordTable& table) override;
    void TableReloaded(const TRecordTable& table) override;
    void RecordChanged(const TRecordTable& table, int record) override;
    void TableDestroyed(const TRecordTable& table) override;

private:
    struct TNode {
        int Record = -1;
        int Parent = -1; // node index, -1 at the top level
        int Row = 0;     // row under its parent
        std::vector<int> Children;
    };

    void Build();

    TRecordTable& FTable;
    bool FTableAlive = true;
    QString FKeyField;
    QString FParentField;
    QList<TColumn> FColumns;
    std::vector<int> FFieldOfColumn;
    QString FPreviewField;
    std::function<QIcon(const TRecordTable&, int)> FImages;
    int FImageColumn = 0;
    std::vector<TNode> FNodes;    // one per shown record
    std::vector<int> FTop;        // node indexes at the top level
    std::vector<int> FNodeOfRecord;
};
