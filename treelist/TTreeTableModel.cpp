/*
 * Builds a tree over a record table from each record's key and parent-key values. Build makes one
 * node per record the table shows, links each node to the first node holding its parent key, cuts
 * any circle of parents, then fills the children lists and each node's row among its siblings.
 * Every index carries its node number as internalId, which parent, rowCount and data read back.
 * The table's listener calls rebuild the nodes inside a model reset on reload, and repaint a
 * record's row when it changes. Cells show the raw field value, with images in one column and the
 * preview field as the tooltip.
 */
#include "treelist/TTreeTableModel.h"

#include "document/TRecordTable.h"
#include "layouts/TRozvrzeni.h"
#include "treelist/TRecordTableModel.h"

#include <QHash>

TTreeTableModel::TTreeTableModel(TRecordTable& table, QString keyField, QString parentField, QList<TColumn> columns,
                                 QObject* parent)
    : QAbstractItemModel(parent)
    , FTable(table)
    , FKeyField(std::move(keyField))
    , FParentField(std::move(parentField))
    , FColumns(std::move(columns))
{
    // Field indexes per column are resolved once; Build resolves the key and parent fields on
    // every rebuild.
    for (const TColumn& column : FColumns)
        FFieldOfColumn.push_back(FTable.FieldIndex(column.Field));
    Build();
    FTable.AddListener(this);
}

TTreeTableModel::~TTreeTableModel()
{
    // Once the table is destroyed, FTable must not be called.
    if (FTableAlive)
        FTable.RemoveListener(this);
}

void TTreeTableModel::TableDestroyed(const TRecordTable&)
{
    FTableAlive = false;
}

void TTreeTableModel::SetImageProvider(std::function<QIcon(const TRecordTable&, int)> provider)
{
    FImages = std::move(provider);
}

void TTreeTableModel::SetImageColumn(int column)
{
    // Read when painted: the view that moves its tree repaints.
    FImageColumn = column;
}

void TTreeTableModel::TableAboutToReload(const TRecordTable&)
{
    beginResetModel();
}

void TTreeTableModel::TableReloaded(const TRecordTable&)
{
    // Rebuilt between begin and end of the reset, so no view holds an index into the old nodes.
    Build();
    endResetModel();
}

void TTreeTableModel::RecordChanged(const TRecordTable&, int record)
{
    // A record the filter hides has no node and gives an invalid index: nothing is emitted.
    const QModelIndex first = IndexOfRecord(record);
    if (first.isValid())
        Q_EMIT dataChanged(first, first.siblingAtColumn(columnCount() - 1));
}

void TTreeTableModel::Build()
{
    FNodes.clear();
    FTop.clear();
    // Every record gets a slot, so IndexOfRecord can check any record number; hidden ones keep -1.
    FNodeOfRecord.assign(static_cast<size_t>(FTable.RecordCount()), -1);
    const int keyField = FTable.FieldIndex(FKeyField);
    const int parentField = FTable.FieldIndex(FParentField);

    QHash<QString, int> nodeOfKey;
    for (int record = 0; record < FTable.RecordCount(); ++record) {
        // A hidden record gets no node and no key entry, so its children find no parent and go to
        // the top level.
        if (!FTable.IsVisible(record))
            continue;
        const int node = static_cast<int>(FNodes.size());
        FNodes.push_back({record, -1, 0, {}});
        FNodeOfRecord[static_cast<size_t>(record)] = node;
        const QString key = FTable.Value(record, keyField).toString();
        // Keys compare as text.
        if (!nodeOfKey.contains(key)) // of equal keys, the first is the parent
            nodeOfKey.insert(key, node);
    }
    for (int node = 0; node < static_cast<int>(FNodes.size()); ++node) {
        // A parent key matching no shown key gives -1, the top level; a record that is its own
        // parent goes to the top level too.
        const int parent = nodeOfKey.value(FTable.Value(FNodes[static_cast<size_t>(node)].Record, parentField).toString(), -1);
        FNodes[static_cast<size_t>(node)].Parent = parent == node ? -1 : parent;
    }
    // A record whose chain of parents runs in a circle would never be reached:
    // it goes to the top level, so that every shown record can be seen.
    std::vector<int> state(FNodes.size(), 0); // 0 unknown, 1 on the current path, 2 reaches the top
    // Walks up from each node marking the path with 1. Reaching a 1 means the walk came back to
    // its own path: for A under B and B under A, starting at A the walk meets A again and A goes
    // to the top, B staying under it. Reaching -1 or a 2 leaves the chain as it is.
    for (int start = 0; start < static_cast<int>(FNodes.size()); ++start) {
        std::vector<int> path;
        int node = start;
        while (node >= 0 && state[static_cast<size_t>(node)] == 0) {
            state[static_cast<size_t>(node)] = 1;
            path.push_back(node);
            node = FNodes[static_cast<size_t>(node)].Parent;
        }
        if (node >= 0 && state[static_cast<size_t>(node)] == 1)
            FNodes[static_cast<size_t>(node)].Parent = -1; // cut the circle here
        for (int n : path)
            state[static_cast<size_t>(n)] = 2;
    }
    // Runs only after every Parent is final. Nodes are visited in record order, so children keep
    // the table's order and Row is the position among siblings.
    for (int node = 0; node < static_cast<int>(FNodes.size()); ++node) {
        TNode& n = FNodes[static_cast<size_t>(node)];
        std::vector<int>& siblings = n.Parent < 0 ? FTop : FNodes[static_cast<size_t>(n.Parent)].Children;
        n.Row = static_cast<int>(siblings.size());
        siblings.push_back(node);
    }
}

QModelIndex TTreeTableModel::index(int row, int column, const QModelIndex& parent) const
{
    if (column < 0 || column >= columnCount() || row < 0)
        return {};
    const std::vector<int>& siblings
        = parent.isValid() ? FNodes[static_cast<size_t>(parent.internalId())].Children : FTop;
    if (row >= static_cast<int>(siblings.size()))
        return {};
    return createIndex(row, column, static_cast<quintptr>(siblings[static_cast<size_t>(row)]));
}

QModelIndex TTreeTableModel::parent(const QModelIndex& child) const
{
    if (!child.isValid())
        return {};
    const int parent = FNodes[static_cast<size_t>(child.internalId())].Parent;
    if (parent < 0)
        return {};
    // A parent index is always in column 0, where Qt expects a tree's children to hang.
    return createIndex(FNodes[static_cast<size_t>(parent)].Row, 0, static_cast<quintptr>(parent));
}

int TTreeTableModel::rowCount(const QModelIndex& parent) const
{
    if (!parent.isValid())
        return static_cast<int>(FTop.size());
    // Only column 0 has children.
    if (parent.column() != 0)
        return 0;
    return static_cast<int>(FNodes[static_cast<size_t>(parent.internalId())].Children.size());
}

int TTreeTableModel::columnCount(const QModelIndex&) const
{
    return static_cast<int>(FColumns.size());
}

QVariant TTreeTableModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid())
        return {};
    const int record = FNodes[static_cast<size_t>(index.internalId())].Record;
    switch (role) {
    case Qt::DisplayRole:
    case Qt::EditRole:
        // Display and edit give the field value unformatted.
        return FTable.Value(record, FFieldOfColumn[static_cast<size_t>(index.column())]);
    case TRecordTableModel::WholeTextRole:
        // A name the tree shows cut, whole for an export.
        if (FTable.Value(record, FFieldOfColumn[static_cast<size_t>(index.column())]).typeId() != QMetaType::QString)
            return {};
        return FTable.WholeText(record, FFieldOfColumn[static_cast<size_t>(index.column())]);
    case Qt::DecorationRole:
        // Images only in the column set by SetImageColumn; a null icon shows none.
        if (index.column() == FImageColumn && FImages) {
            const QIcon icon = FImages(FTable, record);
            if (!icon.isNull())
                return icon;
        }
        return {};
    case Qt::ToolTipRole:
        if (!FPreviewField.isEmpty())
            return FTable.Value(record, FTable.FieldIndex(FPreviewField));
        return {};
    default:
        return {};
    }
}

QVariant TTreeTableModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole && section >= 0 && section < FColumns.size())
        return FColumns[section].Caption;
    if (orientation == Qt::Horizontal && role == TRozvrzeni::JmenoSloupceRole && section >= 0 && section < FColumns.size())
        return FColumns[section].Field;
    return {};
}

QModelIndex TTreeTableModel::IndexOfRecord(int record, int column) const
{
    // Records outside the table or hidden by the filter give an invalid index.
    if (record < 0 || record >= static_cast<int>(FNodeOfRecord.size()))
        return {};
    const int node = FNodeOfRecord[static_cast<size_t>(record)];
    if (node < 0)
        return {};
    return createIndex(FNodes[static_cast<size_t>(node)].Row, column, static_cast<quintptr>(node));
}

int TTreeTableModel::RecordOf(const QModelIndex& index) const
{
    return index.isValid() ? FNodes[static_cast<size_t>(index.internalId())].Record : -1;
}
