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
