#include "common/PendingEdits.h"

#include <QAbstractItemDelegate>
#include <QAbstractItemView>
#include <QApplication>
#include <QLineEdit>

namespace {

/// Exposes the view's editing state, protected in QAbstractItemView.
class TViewState : public QAbstractItemView {
public:
    static bool IsEditing(const QAbstractItemView* view)
    {
        return static_cast<const TViewState*>(view)->state() == QAbstractItemView::EditingState;
    }
};

} // namespace

void CommitPendingEdits(QWidget* widget)
{
    if (!widget)
        return;
    for (QAbstractItemView* view : widget->findChildren<QAbstractItemView*>()) {
        if (!TViewState::IsEditing(view))
            continue;
        // The editor is the view's focused child inside its viewport.
        QWidget* editor = QApplication::focusWidget();
        while (editor && editor->parentWidget() != view->viewport())
            editor = editor->parentWidget();
        if (!editor)
            continue;
        QAbstractItemDelegate* delegate = view->itemDelegateForIndex(view->currentIndex());
        if (delegate)
            Q_EMIT delegate->commitData(editor);
    }
    for (QLineEdit* edit : widget->findChildren<QLineEdit*>()) {
        // Editors of item views are handled above.
        if (edit->isModified() && !qobject_cast<QAbstractItemView*>(edit->parentWidget() ? edit->parentWidget()->parentWidget() : nullptr)) {
            edit->setModified(false);
            Q_EMIT edit->editingFinished();
        }
    }
}
