#pragma once

#include <QStyledItemDelegate>

/// Edits a number in the user's format: either decimal separator is taken,
/// an emptied cell is 0, and nothing but a number can be typed.
class TNumberDelegate final : public QStyledItemDelegate {
    Q_OBJECT

public:
    using QStyledItemDelegate::QStyledItemDelegate;

    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    void setEditorData(QWidget* editor, const QModelIndex& index) const override;
    void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override;

    /// The number a user typed: empty is 0; false when it is no number.
    static bool ParseTyped(const QString& text, double* value);
};
