#include "treelist/TMrizka.h"

TMrizka::TMrizka(QWidget* parent)
    : QTableView(parent)
{
}

bool TMrizka::edit(const QModelIndex& index, EditTrigger trigger, QEvent* event)
{
    // Only a click the grid's triggers take: the press found the cell's row
    // already selected. Forced, the view opens the editor now, without the
    // click as its first event; a second click of a double click lands in it.
    if (trigger == SelectedClicked && editTriggers().testFlag(SelectedClicked))
        return QTableView::edit(index, AllEditTriggers, event);
    return QTableView::edit(index, trigger, event);
}

QModelIndex TMrizka::moveCursor(CursorAction cursorAction, Qt::KeyboardModifiers modifiers)
{
    const QModelIndex current = currentIndex();
    if ((cursorAction == MoveHome || cursorAction == MoveEnd) && (modifiers & Qt::ControlModifier) && current.isValid()
        && model()) {
        // The first or last row shown, as the view counts them.
        const int rows = model()->rowCount(rootIndex());
        for (int i = 0; i < rows; ++i) {
            const int row = cursorAction == MoveHome ? i : rows - 1 - i;
            if (!isRowHidden(row))
                return model()->index(row, current.column(), rootIndex());
        }
    }
    return QTableView::moveCursor(cursorAction, modifiers);
}
