#pragma once

#include <QStyledItemDelegate>

/// The cells of the item, quantity and cost grids: drawn as usual, and the
/// focused cell framed, so that a keyboard user sees where typing goes even
/// when whole rows are selected.
class TGridDelegate : public QStyledItemDelegate {
    Q_OBJECT

public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;

    /// Frames the cell when it is the focused one.
    static void PaintFocusFrame(QPainter* painter, const QStyleOptionViewItem& option);
};
