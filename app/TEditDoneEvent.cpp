/*
 * Builds the edit-done event carrying the Enter flag and column.
 */
#include "app/TEditDoneEvent.h"

TEditDoneEvent::TEditDoneEvent(bool enter, int column)
    : QEvent(WM_EDIT_DONE)
    , FEnter(enter)
    , FColumn(column)
{
}
