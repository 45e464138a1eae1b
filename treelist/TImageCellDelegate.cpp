/*
 * Paints a cell as the style's background and selection with text and icon taken out, then its
 * decoration icon centred at 16 by 16, then the inherited focus frame.
 */
#include "treelist/TImageCellDelegate.h"

#include <QApplication>
#include <QPainter>

QPoint TImageCellDelegate::CentredImageOrigin(const QRect& cell, const QSize& image)
{
    // Integer halves: a 21-pixel cell and a 16-pixel image give 2.
    const int dx = std::max(0, (cell.width() - image.width()) / 2);
    const int dy = std::max(0, (cell.height() - image.height()) / 2);
    return {cell.left() + dx, cell.top() + dy};
}

void TImageCellDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    QStyleOptionViewItem opt = option;
    initStyleOption(&opt, index);
    // Cleared so the style draws only background and selection; the icon follows at a fixed size.
    opt.text.clear();
    opt.icon = QIcon();
    opt.features &= ~QStyleOptionViewItem::HasDecoration;
    const QWidget* widget = option.widget;
    QStyle* style = widget ? widget->style() : QApplication::style();
    style->drawControl(QStyle::CE_ItemViewItem, &opt, painter, widget); // background and selection
    const QIcon icon = index.data(Qt::DecorationRole).value<QIcon>();
    if (!icon.isNull()) {
        const QSize size(16, 16);
        painter->drawPixmap(CentredImageOrigin(option.rect, size), icon.pixmap(size));
    }
    PaintFocusFrame(painter, option);
}
