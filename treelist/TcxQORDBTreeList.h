#pragma once

#include <QColor>
#include <QList>
#include <QPalette>
#include <QPoint>
#include <QTreeView>
#include <optional>

class QAction;
class TPopupMenuXP;
class TTreeTableModel;

/// The tree list of the viewer's trees: a tree view over a record table's
/// tree model with a column-header menu (sorting, removing a column, the field
/// chooser, automatic column width, the view definition), an incremental
/// search that follows the clicked header and highlights what was typed,
/// tree-like arrow keys while one column is shown, and scrolling that brings
/// the children of an expanded node into view.
///
/// A column is a model column (its logical index); its field is the model's
/// field of that column.
class TcxQORDBTreeList : public QTreeView {
    Q_OBJECT

public:
    /// The colours of a highlight. A background given as a palette role is
    /// looked up when painting, so that a system colour follows the desktop.
    struct TStyle {
        QColor Color;
        QColor TextColor;
        QPalette::ColorRole ColorRole = QPalette::NoRole;

        friend bool operator==(const TStyle&, const TStyle&) = default;
    };

    /// How a model column is placed: its width in pixels (0: the header's
    /// default) and whether it is visible.
    struct TColumnDef {
        int Width = 0;
        bool Visible = true;
    };

    /// The settings the placer chooses; the defaults are those of both trees
    /// of the main window.
    struct TOptions {
        bool IncSearch = true;
        /// The column searched at first; -1: the first visible column.
        int IncSearchItem = -1;
        bool Sorting = false;
        /// Columns sized to the control's width.
        bool ColumnAutoWidth = true;
        /// The incremental-search highlight; none: the tree list's own.
        std::optional<TStyle> IncSearchStyle;
    };

    /// Shows the model (not owned; it must outlive the tree list) with one
    /// definition per model column, in the model's order (a missing one: a
    /// visible column of the default width). The columns visible now are the
    /// ones the field chooser will ever offer.
    TcxQORDBTreeList(TTreeTableModel* model, const QList<TColumnDef>& columns, const TOptions& options,
                     QWidget* parent = nullptr);

    TTreeTableModel* Model() const;

    /// The columns visible when placing was done, in model order.
    const QList<int>& DesignVisibleColumns() const { return FDesignVisibleColumns; }
    /// The column-header menu: its entries are positional (see HeaderMenuPopup).
    TPopupMenuXP* HeaderMenu() const { return FHeaderMenu; }
    /// The column of the last right click on a header; -1 before the first one.
    int ClickedColumn() const { return FClickedColumn; }
    int VisibleColumnCount() const;

    bool Sorting() const { return isSortingEnabled(); }
    /// The sorted column (-1: none) and its order.
    int SortedColumn() const;
    Qt::SortOrder SortedOrder() const;

    bool ColumnAutoWidth() const;
    void SetColumnAutoWidth(bool on);
    /// The columns' widths, order and visibility with the auto-width switch,
    /// in one: the header's own state would restore a stretched column that
    /// the switch no longer knows of, or the other way round.
    QByteArray SaveState() const;
    /// False, and nothing changed, for a state this did not save.
    bool RestoreState(const QByteArray& state);

    bool IncSearch() const { return FIncSearch; }
    /// The column searched; -1: the first visible column.
    int IncSearchItem() const { return FIncSearchItem; }
    void SetIncSearchItem(int column) { FIncSearchItem = column; }
    /// The style the highlight is painted with; none when there is nothing to highlight with.
    const std::optional<TStyle>& IncSearchStyle() const { return FStylesIncSearch; }
    bool IsIncSearching() const { return !FIncSearchingText.isEmpty(); }
    QString IncSearchingText() const { return FIncSearchingText; }
    void CancelIncSearching();

    /// The layout as a view-definition text, one line per entry.
    QStringList ViewDefinition() const;
    /// Shows ViewDefinition in the text window under "Definice pohledu".
    void ShowViewDefinition();

    void keyboardSearch(const QString& search) override;
    void reset() override;
    /// Brings a row into view, never scrolling sideways for it.
    void scrollTo(const QModelIndex& index, ScrollHint hint = EnsureVisible) override;

protected:
    /// A right click on the header of AColumn at (X, Y) in the tree list's
    /// coordinates: remembers the column and opens the header menu there.
    virtual void ColumnHeaderRightClick(int AColumn, int X, int Y);

    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void updateGeometries() override;
    void currentChanged(const QModelIndex& current, const QModelIndex& previous) override;
    void drawRow(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;

private:
    TPopupMenuXP* CreateHeaderMenu();
    void HeaderMenuPopup();
    void Loaded();
    void ApplyAutoWidth();
    void SortClickedColumn(Qt::SortOrder order);
    void ColumnHeaderClick(int column);
    bool TreeKey(int key, Qt::KeyboardModifiers modifiers);
    void FocusNode(const QModelIndex& node);
    void NodeExpanded(const QModelIndex& node);
    int SearchColumn() const;
    QModelIndex FindFrom(const QModelIndex& start, int column, const QString& text) const;
    void DrawIncSearchHighlight(QPainter* painter, const QModelIndex& cell) const;
    int FirstVisibleColumn() const;
    void UmistiStrom();
    QRect RowRect(const QModelIndex& index) const;

    QList<int> FDesignVisibleColumns;
    TPopupMenuXP* FHeaderMenu = nullptr;
    int FClickedColumn = -1;
    TStyle FIncSearchStyle;
    QAction* FAutoWidthMenuItem = nullptr;
    // Automatic width: the last visible column stretched to the control's width.
    bool FAutoWidth = true;
    int FStretchedColumn = -1;
    bool FApplyingAutoWidth = false;
    QList<int> FDefinedWidths;

    // Incremental-search options and state, and the highlight's style slot,
    // none of which QTreeView has.
    bool FIncSearch;
    int FIncSearchItem;
    std::optional<TStyle> FStylesIncSearch;
    QString FIncSearchingText;
    bool FIncSearchMoving = false;
    // A header click is a press and a release on the same section, unmoved.
    int FHeaderPressedColumn = -1;
    QPoint FHeaderPressPos;
};
