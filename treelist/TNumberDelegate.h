#pragma once

#include "treelist/TGridDelegate.h"

#include <functional>

/// Edits a number as the user writes it in his locale (TNumberValidator): an
/// emptied cell is 0, a keystroke that can never make a number is refused, and
/// a text that is no number keeps the editor open, marked, on Enter and Tab.
/// Left by a click elsewhere, such a text is dropped with a word to the user,
/// never written.
class TNumberDelegate final : public TGridDelegate {
    Q_OBJECT

public:
    using TGridDelegate::TGridDelegate;

    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    void setEditorData(QWidget* editor, const QModelIndex& index) const override;
    void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override;

    /// The number a user typed: empty is 0; false when it is no number.
    static bool ParseTyped(const QString& text, double* value);

    /// Told about a text that was left but is no number (nothing was written).
    std::function<void(const QString& text)> OnRejected;

protected:
    bool eventFilter(QObject* object, QEvent* event) override;

private:
    void Reject(const QString& text) const;
};
