#pragma once

#include <QAbstractTableModel>
#include <functional>

/// A table model whose rows a sort puts in another order than its items'.
/// What both sorting grids do around their own order: the views are told of
/// a new layout, and the current cell and the selection stay on their items.
class TRazenyModel : public QAbstractTableModel {
    Q_OBJECT

public:
    using QAbstractTableModel::QAbstractTableModel;

protected:
    /// Runs serad, which puts the rows in their new order. polozka(row)
    /// names a row's item before it, radek(item) the item's row after it
    /// (-1: not shown).
    void Preusporadej(const std::function<void()>& serad, const std::function<int(int)>& polozka,
                      const std::function<int(int)>& radek);
};
