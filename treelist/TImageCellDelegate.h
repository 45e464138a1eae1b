#pragma once

#include "treelist/TGridDelegate.h"

/// Paints a cell as its background and its image centred, never its text.
class TImageCellDelegate final : public TGridDelegate {
    Q_OBJECT

public:
    using TGridDelegate::TGridDelegate;

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;

    /// The top-left corner of an image centred in a cell: offsets truncated
    /// toward zero, and 0 where the image is larger than the cell.
    static QPoint CentredImageOrigin(const QRect& cell, const QSize& image);
};
