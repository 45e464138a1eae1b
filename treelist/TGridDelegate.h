#pragma once

#include <QStyledItemDelegate>
#include <functional>

class QLineEdit;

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

    /// Ctrl+V in an open editor while the clipboard holds several lines: a
    /// column copied from a spreadsheet, which one cell cannot take. Set, the
    /// editor closes without writing and this pastes the column from its cell
    /// on; unset, the editor pastes as usual. One line with the line break a
    /// spreadsheet ends a copied cell with pastes into the editor without it.
    std::function<void()> OnVlozeniSloupce;

protected:
    bool eventFilter(QObject* object, QEvent* event) override;

private:
    bool VlozDoEditoru(QLineEdit* edit);
};
