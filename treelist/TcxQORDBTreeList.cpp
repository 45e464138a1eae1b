#include "treelist/TcxQORDBTreeList.h"

#include "common/TKeyState.h"
#include "common/TPopupMenuXP.h"
#include "treelist/TExportPohledu.h"
#include "treelist/TFrmPrgOutput.h"
#include "treelist/THeaderColumn.h"
#include "treelist/TPreviewDelegate.h"
#include "treelist/TTreeTableModel.h"
#include "treelist/TfrmZobrazitPole.h"

#include <QApplication>
#include <QDataStream>
#include <QHeaderView>
#include <QKeyEvent>
#include <QPainter>
#include <QScopedValueRollback>
#include <QScrollBar>
#include <algorithm>
#include <utility>

namespace {

// The header menu's entries by position.
constexpr int SortAscendingEntry = 0;
constexpr int SortDescendingEntry = 1;
constexpr int RemoveColumnEntry = 3;
constexpr int ViewDefinitionEntry = 7;

} // namespace

TcxQORDBTreeList::TcxQORDBTreeList(TTreeTableModel* model, const QList<TColumnDef>& columns, const TOptions& options,
                                   QWidget* parent)
    : QTreeView(parent)
    , FIncSearchStyle { {}, QColor(Qt::black), QPalette::ToolTipBase }
    , FIncSearch(options.IncSearch)
    , FIncSearchItem(options.IncSearchItem)
    , FStylesIncSearch(options.IncSearchStyle)
{
    FHeaderMenu = CreateHeaderMenu();
    setModel(model);

    QHeaderView* head = header();
    // Widths first: the stretched last column keeps its own width to go back to.
    head->setStretchLastSection(false);
    for (int column = 0; column < columns.size() && column < head->count(); ++column) {
        if (columns[column].Width > 0)
            head->resizeSection(column, columns[column].Width);
        setColumnHidden(column, !columns[column].Visible);
    }
    for (int column = 0; column < head->count(); ++column)
        FDefinedWidths << head->sectionSize(column);
    // No column is sorted until one is chosen; enabling sorting would
    // otherwise sort by the header's first column at once.
    head->setSortIndicator(-1, Qt::AscendingOrder);
    setSortingEnabled(options.Sorting);
    FAutoWidth = options.ColumnAutoWidth;
    ApplyAutoWidth();
    head->viewport()->installEventFilter(this);
    // Hiding a section resizes it to 0, showing one from 0, before the
    // header marks it: the tree moves once the header is done.
    connect(head, &QHeaderView::sectionResized, this, &TcxQORDBTreeList::UmistiStrom, Qt::QueuedConnection);
    connect(head, &QHeaderView::sectionMoved, this, &TcxQORDBTreeList::UmistiStrom, Qt::QueuedConnection);
    connect(this, &QTreeView::expanded, this, &TcxQORDBTreeList::NodeExpanded);

    // Loading ends with the constructor: the columns and settings are those
    // of the placer, and the model may fill and reset any number of times.
    Loaded();
    TExportPohledu::Instaluj(this, FHeaderMenu);
}

TTreeTableModel* TcxQORDBTreeList::Model() const
{
    return qobject_cast<TTreeTableModel*>(model());
}

TPopupMenuXP* TcxQORDBTreeList::CreateHeaderMenu()
{
    auto* menu = new TPopupMenuXP(this);
    menu->setObjectName(QStringLiteral("HeaderMenu"));
    connect(menu->AddItem(QStringLiteral("Seřadit vzestupně")), &QAction::triggered, this,
            [this] { SortClickedColumn(Qt::AscendingOrder); });
    connect(menu->AddItem(QStringLiteral("Seřadit sestupně")), &QAction::triggered, this,
            [this] { SortClickedColumn(Qt::DescendingOrder); });
    menu->AddItem(QStringLiteral("-"));
    connect(menu->AddItem(QStringLiteral("Odstranit tento sloupec")), &QAction::triggered, this,
            [this] { setColumnHidden(FClickedColumn, true); });
    connect(menu->AddItem(QStringLiteral("Zobrazit pole...")), &QAction::triggered, this, [this] {
        QList<THeaderColumn> columns;
        for (int column : std::as_const(FDesignVisibleColumns))
            columns.append(THeaderColumn(header(), column));
        QList<TTreeListColumn*> pointers;
        for (THeaderColumn& column : columns)
            pointers.append(&column);
        ShowFieldChooser(pointers);
    });
    menu->AddItem(QStringLiteral("-"));
    FAutoWidthMenuItem = menu->AddItem(QStringLiteral("Automatická šířka sloupců"));
    FAutoWidthMenuItem->setCheckable(true);
    connect(FAutoWidthMenuItem, &QAction::triggered, this, [this] {
        SetColumnAutoWidth(!ColumnAutoWidth());
        FAutoWidthMenuItem->setChecked(ColumnAutoWidth());
    });
    connect(menu->AddItem(QStringLiteral("Zobrazit definici pohledu...")), &QAction::triggered, this,
            &TcxQORDBTreeList::ShowViewDefinition);
    connect(menu, &QMenu::aboutToShow, this, &TcxQORDBTreeList::HeaderMenuPopup);
    return menu;
}

void TcxQORDBTreeList::HeaderMenuPopup()
{
    const QList<QAction*> entries = FHeaderMenu->actions();
    entries[SortAscendingEntry]->setEnabled(Sorting());
    entries[SortDescendingEntry]->setEnabled(Sorting());
    entries[RemoveColumnEntry]->setEnabled(VisibleColumnCount() > 1);
    FAutoWidthMenuItem->setChecked(ColumnAutoWidth());
    entries[ViewDefinitionEntry]->setVisible(IsShiftDown());
}

void TcxQORDBTreeList::Loaded()
{
    FDesignVisibleColumns.clear();
    for (int column = 0; column < header()->count(); ++column)
        if (!isColumnHidden(column))
            FDesignVisibleColumns.append(column);
    if (FIncSearch && !FStylesIncSearch)
        FStylesIncSearch = FIncSearchStyle;
    setTextElideMode(Qt::ElideRight);
}

int TcxQORDBTreeList::VisibleColumnCount() const
{
    int count = 0;
    for (int column = 0; column < header()->count(); ++column)
        if (!isColumnHidden(column))
            ++count;
    return count;
}

int TcxQORDBTreeList::FirstVisibleColumn() const
{
    for (int visual = 0; visual < header()->count(); ++visual) {
        const int column = header()->logicalIndex(visual);
        if (!isColumnHidden(column))
            return column;
    }
    return -1;
}

int TcxQORDBTreeList::SortedColumn() const
{
    const int column = header()->sortIndicatorSection();
    return column >= 0 && column < header()->count() ? column : -1;
}

Qt::SortOrder TcxQORDBTreeList::SortedOrder() const
{
    return header()->sortIndicatorOrder();
}

void TcxQORDBTreeList::SortClickedColumn(Qt::SortOrder order)
{
    // The header sorts by one column: choosing it unsorts every other one.
    sortByColumn(FClickedColumn, order);
}

// Columns sized to the control's width: the last visible column takes what
// the others leave, and gets its own width back when this is switched off.
void TcxQORDBTreeList::scrollTo(const QModelIndex& index, ScrollHint hint)
{
    // Sideways to a clicked cell would push the indentation out of a narrow
    // tree and it would look flat: only the rows are brought into view.
    const int sideways = horizontalScrollBar()->value();
    QTreeView::scrollTo(index, hint);
    horizontalScrollBar()->setValue(sideways);
}

bool TcxQORDBTreeList::ColumnAutoWidth() const
{
    return FAutoWidth;
}

void TcxQORDBTreeList::SetColumnAutoWidth(bool on)
{
    FAutoWidth = on;
    ApplyAutoWidth();
    updateGeometries();
}

namespace {
/// The format of SaveState; another one is not restored.
constexpr quint32 VerzeStavu = 0x4B540001;
} // namespace

QByteArray TcxQORDBTreeList::SaveState() const
{
    QByteArray state;
    QDataStream out(&state, QIODevice::WriteOnly);
    out << VerzeStavu << FAutoWidth << header()->saveState();
    return state;
}

bool TcxQORDBTreeList::RestoreState(const QByteArray& state)
{
    QDataStream in(state);
    quint32 verze = 0;
    bool autoWidth = true;
    QByteArray hlavicka;
    in >> verze >> autoWidth >> hlavicka;
    if (in.status() != QDataStream::Ok || verze != VerzeStavu)
        return false;
    QHeaderView* head = header();
    if (!head->restoreState(hlavicka))
        return false;
    // The stretched column is the switch's alone: set anew from it.
    for (int column = 0; column < head->count(); ++column)
        if (head->sectionResizeMode(column) == QHeaderView::Stretch)
            head->setSectionResizeMode(column, QHeaderView::Interactive);
    FStretchedColumn = -1;
    FAutoWidth = autoWidth;
    ApplyAutoWidth();
    if (FAutoWidthMenuItem)
        FAutoWidthMenuItem->setChecked(FAutoWidth);
    return true;
}

// The header's own stretching of its last section only ever widens it, and
// not at all when the last sections are hidden: the last visible column is
// stretched instead, which also narrows it to fit the control.
void TcxQORDBTreeList::ApplyAutoWidth()
{
    QHeaderView* head = header();
    int last = -1;
    for (int visual = head->count() - 1; visual >= 0 && last < 0; --visual)
        if (!head->isSectionHidden(head->logicalIndex(visual)))
            last = head->logicalIndex(visual);
    const int stretched = FAutoWidth ? last : -1;
    if (stretched == FStretchedColumn)
        return;
    if (FStretchedColumn >= 0 && FStretchedColumn < head->count()) {
        head->setSectionResizeMode(FStretchedColumn, QHeaderView::Interactive);
        if (FStretchedColumn < FDefinedWidths.size())
            head->resizeSection(FStretchedColumn, FDefinedWidths[FStretchedColumn]);
    }
    FStretchedColumn = stretched;
    if (stretched >= 0)
        head->setSectionResizeMode(stretched, QHeaderView::Stretch);
}

// The layout recalculation: every change of size, columns or rows ends here.
void TcxQORDBTreeList::updateGeometries()
{
    if (!FApplyingAutoWidth) {
        // A column shown or hidden may have moved the last visible column.
        FApplyingAutoWidth = true;
        ApplyAutoWidth();
        FApplyingAutoWidth = false;
    }
    UmistiStrom();
    QTreeView::updateGeometries();
    if (FAutoWidthMenuItem)
        FAutoWidthMenuItem->setChecked(ColumnAutoWidth());
}

// The tree's indentation, expand buttons and images go with the first
// column shown: with "Číslo" removed the tree must not turn into a list.
void TcxQORDBTreeList::UmistiStrom()
{
    const int first = FirstVisibleColumn();
    if (first < 0 || first == treePosition())
        return;
    setTreePosition(first);
    if (TTreeTableModel* tree = Model())
        tree->SetImageColumn(first);
    viewport()->update();
}

void TcxQORDBTreeList::ColumnHeaderRightClick(int AColumn, int X, int Y)
{
    FClickedColumn = AColumn;
    FHeaderMenu->popup(mapToGlobal(QPoint(X, Y)));
}

void TcxQORDBTreeList::ColumnHeaderClick(int column)
{
    if (!FIncSearch)
        return;
    CancelIncSearching();
    FIncSearchItem = column;
}

bool TcxQORDBTreeList::eventFilter(QObject* watched, QEvent* event)
{
    QHeaderView* head = header();
    if (watched != head->viewport())
        return QTreeView::eventFilter(watched, event);
    switch (event->type()) {
    case QEvent::MouseButtonPress: {
        const auto* mouse = static_cast<QMouseEvent*>(event);
        const QPoint pos = mouse->position().toPoint();
        const int column = head->logicalIndexAt(pos);
        if (mouse->button() == Qt::LeftButton) {
            FHeaderPressedColumn = column;
            FHeaderPressPos = pos;
        } else if (mouse->button() == Qt::RightButton && column >= 0) {
            // The header itself does nothing with a right press, so the menu
            // can open before it sees the press.
            const QPoint point = head->viewport()->mapTo(this, pos);
            ColumnHeaderRightClick(column, point.x(), point.y());
        }
        break;
    }
    case QEvent::MouseButtonRelease: {
        const auto* mouse = static_cast<QMouseEvent*>(event);
        if (mouse->button() != Qt::LeftButton)
            break;
        const int pressed = std::exchange(FHeaderPressedColumn, -1);
        const QPoint pos = mouse->position().toPoint();
        // Before the header's own handling, which sorts when sorting is on.
        if (pressed >= 0 && head->logicalIndexAt(pos) == pressed
            && (pos - FHeaderPressPos).manhattanLength() < QApplication::startDragDistance())
            ColumnHeaderClick(pressed);
        break;
    }
    case QEvent::MouseButtonDblClick: {
        // Ignored entirely: no sizing to the contents, no double-click signal.
        // The click before it has counted as a click.
        const auto* mouse = static_cast<QMouseEvent*>(event);
        if (mouse->button() == Qt::LeftButton && head->logicalIndexAt(mouse->position().toPoint()) >= 0)
            return true;
        break;
    }
    case QEvent::ContextMenu:
        // The header menu is the only menu of a header.
        if (head->logicalIndexAt(static_cast<QContextMenuEvent*>(event)->pos()) >= 0)
            return true;
        break;
    default:
        break;
    }
    return QTreeView::eventFilter(watched, event);
}

void TcxQORDBTreeList::keyPressEvent(QKeyEvent* event)
{
    if (IsIncSearching()) {
        if (event->key() == Qt::Key_Escape) {
            CancelIncSearching();
            event->accept();
            return;
        }
        if (event->key() == Qt::Key_Backspace) {
            FIncSearchingText.chop(1);
            viewport()->update();
            event->accept();
            return;
        }
    }
    if (VisibleColumnCount() == 1 && currentIndex().isValid() && TreeKey(event->key(), event->modifiers())) {
        event->accept();
        return;
    }
    QTreeView::keyPressEvent(event);
}

// With one column the arrows and Home move through the tree; with more the
// keys keep the tree view's own meaning.
bool TcxQORDBTreeList::TreeKey(int key, Qt::KeyboardModifiers modifiers)
{
    const QModelIndex node = currentIndex().siblingAtColumn(0);
    const bool open = isExpanded(node) && model()->hasChildren(node);
    if (key == Qt::Key_Left && !open) {
        // A top-level node has only the invisible root above it: it keeps the focus.
        if (node.parent().isValid())
            FocusNode(node.parent());
        return true;
    }
    if (key == Qt::Key_Right && open) {
        FocusNode(model()->index(0, 0, node));
        return true;
    }
    if (key == Qt::Key_Home && !modifiers.testFlag(Qt::ControlModifier)) {
        QModelIndex top = node;
        while (top.parent().isValid())
            top = top.parent();
        FocusNode(top);
        return true;
    }
    return false;
}

void TcxQORDBTreeList::FocusNode(const QModelIndex& node)
{
    const QModelIndex index = node.siblingAtColumn(currentIndex().isValid() ? currentIndex().column() : 0);
    setCurrentIndex(index);
    scrollTo(index);
}

QRect TcxQORDBTreeList::RowRect(const QModelIndex& index) const
{
    const int column = FirstVisibleColumn();
    return column < 0 ? QRect() : visualRect(index.siblingAtColumn(column));
}

void TcxQORDBTreeList::NodeExpanded(const QModelIndex& node)
{
    const QModelIndex top = indexAt(QPoint(0, 0));
    if (!node.isValid() || !top.isValid())
        return;
    executeDelayedItemsLayout();
    // Rows between the top row and the node, and the rows the view shows.
    int nodeRow = -1;
    int shown = 0;
    int row = 0;
    const int height = viewport()->height();
    const QModelIndex target = node.siblingAtColumn(0);
    for (QModelIndex index = top.siblingAtColumn(0); index.isValid(); index = indexBelow(index), ++row) {
        if (index == target)
            nodeRow = row;
        if (RowRect(index).bottom() < height)
            shown = row + 1;
        else if (nodeRow >= 0)
            break;
    }
    const int children = model()->rowCount(target);
    if (nodeRow >= 0 && nodeRow + children < shown)
        return;
    if (nodeRow < 0 && RowRect(target).bottom() < 0)
        return; // above the top row: its children follow it out of view
    updateGeometries();
    const int column = std::max(FirstVisibleColumn(), 0);
    if (shown > children)
        scrollTo(model()->index(children - 1, column, target), EnsureVisible);
    else
        scrollTo(target.siblingAtColumn(column), PositionAtTop);
}

void TcxQORDBTreeList::currentChanged(const QModelIndex& current, const QModelIndex& previous)
{
    QTreeView::currentChanged(current, previous);
    // Any focus move but the search's own ends the search.
    if (!FIncSearchMoving)
        CancelIncSearching();
}

void TcxQORDBTreeList::reset()
{
    CancelIncSearching();
    QTreeView::reset();
}

void TcxQORDBTreeList::CancelIncSearching()
{
    if (FIncSearchingText.isEmpty())
        return;
    FIncSearchingText.clear();
    viewport()->update();
}

int TcxQORDBTreeList::SearchColumn() const
{
    if (FIncSearchItem >= 0 && FIncSearchItem < header()->count())
        return FIncSearchItem;
    return FirstVisibleColumn();
}

// Incremental search: typed letters add up until the focus
// moves, Escape or a header click; a letter that matches nothing is refused.
// Qt's own search forgets the letters after a pause and cannot highlight them.
void TcxQORDBTreeList::keyboardSearch(const QString& search)
{
    if (!FIncSearch)
        return;
    QString text = FIncSearchingText;
    for (QChar c : search)
        if (c.isPrint())
            text += c;
    const int column = SearchColumn();
    if (text == FIncSearchingText || column < 0 || model()->rowCount() == 0)
        return;
    const QModelIndex start = currentIndex().isValid() ? currentIndex() : model()->index(0, 0);
    const QModelIndex found = FindFrom(start.siblingAtColumn(0), column, text);
    if (!found.isValid())
        return;
    FIncSearchingText = text;
    {
        const QScopedValueRollback moving(FIncSearchMoving, true);
        FocusNode(found);
    }
    viewport()->update();
}

QModelIndex TcxQORDBTreeList::FindFrom(const QModelIndex& start, int column, const QString& text) const
{
    // The current node first, so that a longer text that still fits it stays
    // there; then the rows below it, then from the top.
    const auto matches = [&](const QModelIndex& node) {
        return node.siblingAtColumn(column).data(Qt::DisplayRole).toString().startsWith(text, Qt::CaseInsensitive);
    };
    for (QModelIndex node = start; node.isValid(); node = indexBelow(node))
        if (matches(node))
            return node;
    for (QModelIndex node = model()->index(0, 0); node.isValid() && node != start; node = indexBelow(node))
        if (matches(node))
            return node;
    return {};
}

void TcxQORDBTreeList::drawRow(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    QTreeView::drawRow(painter, option, index);
    const QModelIndex current = currentIndex();
    if (IsIncSearching() && current.isValid() && index.row() == current.row() && index.parent() == current.parent())
        DrawIncSearchHighlight(painter, index.siblingAtColumn(SearchColumn()));
}

void TcxQORDBTreeList::DrawIncSearchHighlight(QPainter* painter, const QModelIndex& cell) const
{
    if (!FStylesIncSearch || !cell.isValid() || isColumnHidden(cell.column()))
        return;
    // Where the delegate puts the text: the style's layout of a text with the
    // cell's icon; the preview delegate writes the node's text on its first line.
    QStyleOptionViewItem option;
    initViewItemOption(&option);
    option.rect = visualRect(cell);
    option.index = cell;
    option.text = cell.data(Qt::DisplayRole).toString();
    option.features |= QStyleOptionViewItem::HasDisplay;
    const QVariant decoration = cell.data(Qt::DecorationRole);
    if (decoration.canConvert<QIcon>() && !decoration.value<QIcon>().isNull()) {
        option.features |= QStyleOptionViewItem::HasDecoration;
        option.icon = decoration.value<QIcon>();
    }
    if (qobject_cast<TPreviewDelegate*>(itemDelegateForIndex(cell))
        && !cell.data(Qt::ToolTipRole).toString().isEmpty())
        option.rect.setHeight(option.fontMetrics.height() + 4);
    const QRect textRect = style()->subElementRect(QStyle::SE_ItemViewItemText, &option, this);
    const int margin = style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, this) + 1;
    const QString prefix = option.text.left(FIncSearchingText.size());
    const QFontMetrics& metrics = option.fontMetrics;
    const QRect band(textRect.left() + margin, textRect.top() + (textRect.height() - metrics.height()) / 2,
                     metrics.horizontalAdvance(prefix), metrics.height());

    const TStyle& style = *FStylesIncSearch;
    painter->save();
    painter->setClipRect(textRect);
    painter->fillRect(band, style.ColorRole != QPalette::NoRole ? palette().color(style.ColorRole) : style.Color);
    painter->setFont(option.font);
    painter->setPen(style.TextColor);
    painter->drawText(band, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, prefix);
    painter->restore();
}

QStringList TcxQORDBTreeList::ViewDefinition() const
{
    // The form's own class name, as the view definitions know it.
    QString form = QString::fromLatin1(window()->metaObject()->className());
    const qsizetype scope = form.lastIndexOf(QLatin1String("::"));
    if (scope >= 0)
        form = form.mid(scope + 2);
    const QString name = objectName();

    const int sorted = SortedColumn();
    const QList<TTreeTableModel::TColumn> columns = Model() ? Model()->Columns() : QList<TTreeTableModel::TColumn>();
    const auto fieldOf = [&columns](int column) {
        return column >= 0 && column < columns.size() ? columns[column].Field : QString();
    };
    QString fields;
    for (int visual = 0; visual < header()->count(); ++visual) {
        const int column = header()->logicalIndex(visual);
        if (!isColumnHidden(column) && !fieldOf(column).isEmpty())
            fields += fieldOf(column) + u';';
    }
    fields.chop(1);

    return {QStringLiteral("[Views.%1.%2]").arg(form, name),
            QStringLiteral("%1=%2").arg(QStringLiteral("XXX"), QStringLiteral("Název pohledu XXX")),
            QString(),
            QStringLiteral("[Views.%1.%2.%3]").arg(form, name, QStringLiteral("XXX")),
            QStringLiteral("ColumnAutoWidth=%1").arg(ColumnAutoWidth() ? 1 : 0),
            QStringLiteral("InitialSortField=%1").arg(fieldOf(sorted)),
            QStringLiteral("InitialSortDesc=%1").arg(sorted >= 0 && SortedOrder() == Qt::DescendingOrder ? 1 : 0),
            QStringLiteral("Fields=%1").arg(fields)};
}

void TcxQORDBTreeList::ShowViewDefinition()
{
    ShowTextWindow(QStringLiteral("Definice pohledu"), ViewDefinition());
}
