/*
 * Changes the row order and keeps persistent indexes, such as the current cell and the selection,
 * on their items: each one's item is noted before serad runs, then mapped to that item's new row
 * after it.
 */
#include "treelist/TRazenyModel.h"

#include <vector>

void TRazenyModel::Preusporadej(const std::function<void()>& serad, const std::function<int(int)>& polozka,
                                const std::function<int(int)>& radek)
{
    Q_EMIT layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
    const QModelIndexList stare = persistentIndexList();
    std::vector<int> polozky;
    polozky.reserve(static_cast<size_t>(stare.size()));
    for (const QModelIndex& i : stare)
        polozky.push_back(i.row() < rowCount() ? polozka(i.row()) : -1);
    serad();
    QModelIndexList nove;
    nove.reserve(stare.size());
    for (qsizetype i = 0; i < stare.size(); ++i) {
        const int p = polozky[static_cast<size_t>(i)];
        const int r = p < 0 ? -1 : radek(p);
        // Same column, new row; an item no longer shown gives an invalid index.
        nove << (r >= 0 ? index(r, stare[i].column()) : QModelIndex());
    }
    changePersistentIndexList(stare, nove);
    Q_EMIT layoutChanged({}, QAbstractItemModel::VerticalSortHint);
}
