#include "common/PendingEdits.h"

#include <QAbstractItemDelegate>
#include <QAbstractItemView>
#include <QApplication>
#include <QLineEdit>

namespace {

/// The open in-place editor of the view, or nullptr. An editor is a child of
/// the view's viewport and holds the focus while the user types.
QWidget* OpenEditor(const QAbstractItemView* view)
{
    QWidget* editor = QApplication::focusWidget();
    while (editor && editor->parentWidget() != view->viewport())
        editor = editor->parentWidget();
    return editor;
}

/// Every open editor, closed; with commit its value written first.
void CloseEditors(QWidget* widget, bool commit)
{
    if (!widget)
        return;
    for (QAbstractItemView* view : widget->findChildren<QAbstractItemView*>()) {
        QWidget* editor = OpenEditor(view);
        if (!editor)
            continue;
        QAbstractItemDelegate* delegate = view->itemDelegateForIndex(view->currentIndex());
        if (!delegate)
            continue;
        if (commit)
            Q_EMIT delegate->commitData(editor);
        // Closed at once: when the focus moves later (a message box, the
        // window closing) it must not commit a second time.
        Q_EMIT delegate->closeEditor(editor, QAbstractItemDelegate::NoHint);
    }
}

} // namespace

void CommitPendingEdits(QWidget* widget)
{
    if (!widget)
        return;
    CloseEditors(widget, true);
    for (QLineEdit* edit : widget->findChildren<QLineEdit*>()) {
        // Editors of item views were handled above.
        const QWidget* parent = edit->parentWidget();
        if (parent && qobject_cast<const QAbstractItemView*>(parent->parentWidget()))
            continue;
        // Whoever listens marks the field as taken (setModified(false)).
        if (edit->isModified())
            Q_EMIT edit->editingFinished();
    }
}

void ClosePendingEdits(QWidget* widget)
{
    CloseEditors(widget, false);
}
