/*
 * Turns Enter or keypad Enter, pressed with no other modifier on an item view, into the view's
 * activated signal for the current line. Every other key and event passes on untouched.
 */
#include "common/TEnterVSeznamu.h"

#include <QAbstractItemView>
#include <QKeyEvent>

void TEnterVSeznamu::Nastav(QAbstractItemView* view)
{
    // The filter is parented to the view, so it is destroyed along with it.
    view->installEventFilter(new TEnterVSeznamu(view));
}

bool TEnterVSeznamu::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() != QEvent::KeyPress)
        return false;
    auto* key = static_cast<QKeyEvent*>(event);
    if ((key->key() != Qt::Key_Return && key->key() != Qt::Key_Enter)
        || (key->modifiers() & ~Qt::KeypadModifier) != Qt::NoModifier)
        return false;
    // An open editor takes its own keys before the view sees them.
    auto* view = static_cast<QAbstractItemView*>(watched);
    if (view->currentIndex().isValid())
        Q_EMIT view->activated(view->currentIndex());
    // True is returned even when there is no current line, so Enter never reaches the dialog's
    // default button.
    return true;
}
