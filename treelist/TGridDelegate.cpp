/*
 * Draws grid cells with a dotted frame around the focused one and catches Paste in an open
 * line-edit editor. eventFilter passes the Paste key to VlozDoEditoru, which inserts a single
 * clipboard line without its trailing break, or, for several lines, closes the editor unwritten
 * and calls OnVlozeniSloupce later from the event loop.
 */
#include "treelist/TGridDelegate.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMetaObject>
#include <QPainter>

void TGridDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    QStyledItemDelegate::paint(painter, option, index);
    PaintFocusFrame(painter, option);
}

void TGridDelegate::PaintFocusFrame(QPainter* painter, const QStyleOptionViewItem& option)
{
    if (!(option.state & QStyle::State_HasFocus))
        return;
    painter->save();
    QPen pen(option.palette.color(QPalette::Active, QPalette::Text));
    pen.setWidth(1);
    pen.setStyle(Qt::DotLine);
    painter->setPen(pen);
    painter->setBrush(Qt::NoBrush);
    // Shrunk by one so the one-pixel frame's right and bottom edges fall inside the cell: a
    // 100-pixel-wide cell is framed on its pixels 0 to 99.
    painter->drawRect(option.rect.adjusted(0, 0, -1, -1));
    painter->restore();
}

bool TGridDelegate::eventFilter(QObject* object, QEvent* event)
{
    if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->matches(QKeySequence::Paste))
        if (auto* edit = qobject_cast<QLineEdit*>(object); edit && VlozDoEditoru(edit))
            return true;
    return QStyledItemDelegate::eventFilter(object, event);
}

bool TGridDelegate::VlozDoEditoru(QLineEdit* edit)
{
    const QString schranka = QGuiApplication::clipboard()->text();
    QString text = schranka;
    // At most one "\n" and then one "\r" are stripped: "12,5\r\n" becomes "12,5"; "a\nb\n" becomes
    // "a\nb", still several lines.
    if (text.endsWith(u'\n'))
        text.chop(1);
    if (text.endsWith(u'\r'))
        text.chop(1);
    if (!text.contains(u'\n') && !text.contains(u'\r')) {
        // Nothing was stripped, so the editor's own paste gives the same result.
        if (text.size() == schranka.size())
            return false;
        edit->insert(text);
        return true;
    }
    if (!OnVlozeniSloupce)
        return false;
    // Emptied first: what was typed is dropped, not refused with a message
    // as the editor closes.
    edit->clear();
    Q_EMIT closeEditor(edit, QAbstractItemDelegate::RevertModelCache);
    // Queued so the column paste runs after the editor has closed; the callback is checked again
    // because it may have been cleared meanwhile.
    QMetaObject::invokeMethod(
        this,
        [this] {
            if (OnVlozeniSloupce)
                OnVlozeniSloupce();
        },
        Qt::QueuedConnection);
    return true;
}
