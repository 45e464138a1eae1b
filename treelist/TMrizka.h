#pragma once

#include <QTableView>

/// The window's grids: a table view whose click in a cell of the selected
/// row opens that cell's editor at once. The view would open it only after
/// a double-click interval; keys typed meanwhile went to its incremental
/// search, which could move to another row, and the late editor then opened
/// there and took the next key as the price of the wrong item.
class TMrizka final : public QTableView {
    Q_OBJECT

public:
    explicit TMrizka(QWidget* parent = nullptr);

protected:
    bool edit(const QModelIndex& index, EditTrigger trigger, QEvent* event) override;
    /// Ctrl+Home and Ctrl+End go to the first and the last row in the column
    /// of the focused cell: the view's own would land in the last column
    /// (UID), far from the price being filled in.
    QModelIndex moveCursor(CursorAction cursorAction, Qt::KeyboardModifiers modifiers) override;
};
