/*
 * Splits a cell in two when the tool-tip role has text: the base delegate paints the top line, and
 * the text goes below it in italics on one line. sizeHint adds that band's height, so paint finds
 * room for it; without the text both behave as the base.
 */
#include "treelist/TPreviewDelegate.h"

#include <QPainter>

void TPreviewDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    const QString preview = index.data(Qt::ToolTipRole).toString();
    QStyleOptionViewItem top = option;
    if (!preview.isEmpty())
        top.rect.setHeight(option.fontMetrics.height() + 4);
    QStyledItemDelegate::paint(painter, top, index);
    if (preview.isEmpty())
        return;
    QRect rest = option.rect;
    rest.setTop(top.rect.bottom() + 1);
    painter->save();
    if (option.state & QStyle::State_Selected)
        painter->fillRect(rest, option.palette.highlight());
    QFont font = option.font;
    font.setItalic(true);
    painter->setFont(font);
    painter->setPen(option.state & QStyle::State_Selected ? option.palette.highlightedText().color()
                                                           : QColor(0x30, 0x50, 0x90));
    // Line breaks become spaces, and the text is cut with an ellipsis to the band's width less 4
    // pixels of margin on each side.
    const QString line = option.fontMetrics.elidedText(QString(preview).replace(u'\n', u' '), Qt::ElideRight,
                                                       rest.width() - 8);
    painter->drawText(rest.adjusted(4, 0, -4, 0), Qt::AlignLeft | Qt::AlignVCenter, line);
    painter->restore();
}

QSize TPreviewDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    QSize size = QStyledItemDelegate::sizeHint(option, index);
    if (!index.data(Qt::ToolTipRole).toString().isEmpty())
        size.setHeight(std::max(size.height(), option.fontMetrics.height() + 4) + option.fontMetrics.height() + 2);
    return size;
}
