#pragma once

#include <QStyledItemDelegate>

/// Draws a node's text and, on a second line below it, its preview text
/// (the model's tool-tip role), as the classification tree shows descriptions.
class TPreviewDelegate final : public QStyledItemDelegate {
    Q_OBJECT

public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
};
