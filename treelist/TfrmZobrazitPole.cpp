/*
 * A field-chooser dialog with two list boxes: the fields available, kept in Czech alphabetical
 * order, and the fields to show, kept in the order the user sets. LoadColumns fills the two lists
 * by each column's visibility and index. The add and remove buttons move the selected entries from
 * one list to the other, and up and down shift a contiguous selected block within the shown list.
 * ApplyColumns writes the shown list's order and each column's visibility back. After every move,
 * selection change, focus change, key press and show, the buttons are enabled or disabled to
 * match. ShowFieldChooser runs the dialog and applies it only when RunDialog returns true.
 */
#include "treelist/TfrmZobrazitPole.h"

#include "common/TDialogService.h"

#include <QCollator>
#include <QEvent>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QScopeGuard>
#include <algorithm>
#include <utility>

namespace {

// The height in pixels given to each entry as its size hint; with uniform item sizes every entry
// is this tall.
constexpr int ItemHeight = 13;

// The column an entry stands for, stored in the entry's user-role data by AddItem.
TTreeListColumn* ColumnOf(const QListWidgetItem* item)
{
    return item->data(Qt::UserRole).value<TTreeListColumn*>();
}

bool HasSelection(const QListWidget* listBox)
{
    return !listBox->selectionModel()->selectedIndexes().isEmpty();
}

// Swaps only the text and the column of two entries and leaves the items in place. Their selection
// is not swapped, so callers set it themselves.
void ExchangeItems(QListWidget* listBox, int a, int b)
{
    QListWidgetItem* first = listBox->item(a);
    QListWidgetItem* second = listBox->item(b);
    const QString text = first->text();
    const QVariant column = first->data(Qt::UserRole);
    first->setText(second->text());
    first->setData(Qt::UserRole, second->data(Qt::UserRole));
    second->setText(text);
    second->setData(Qt::UserRole, column);
}

} // namespace

TfrmZobrazitPole::TfrmZobrazitPole(QWidget* parent)
    : QDialog(parent,
              Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint
                  | Qt::MSWindowsFixedSizeDialogHint)
{
    setObjectName(QStringLiteral("frmZobrazitPole"));
    setWindowTitle(QStringLiteral("Zobrazit pole"));
    setFont(QFont(QStringLiteral("Tahoma"), 8));
    setFixedSize(554, 334);

    // Created in the order the keyboard focus takes.
    FLabel1 = new QLabel(QStringLiteral("Pole k dispozici :"), this);
    FLabel1->setObjectName(QStringLiteral("Label1"));
    FLabel1->move(8, 8);
    FLabel1->adjustSize();
    FLabel2 = new QLabel(QStringLiteral("Zobrazit pole v tomto pořadí :"), this);
    FLabel2->setObjectName(QStringLiteral("Label2"));
    FLabel2->move(280, 8);
    FLabel2->adjustSize();
    // Both list boxes share their top and size and differ only in their left edge.
    FLbOriginal = CreateListBox("lbOriginal", 8);
    FLbSelected = CreateListBox("lbSelected", 280);
    FBtnAdd = CreateButton("btnAdd", QStringLiteral("Přidat ->"), 200, 24);
    FBtnRemove = CreateButton("btnRemove", QStringLiteral("<- Odebrat"), 200, 51);
    FBtnUp = CreateButton("btnUp", QStringLiteral("Nahoru"), 280, 304);
    FBtnDown = CreateButton("btnDown", QStringLiteral("Dolů"), 360, 304);
    FBtnOK = CreateButton("btnOK", QStringLiteral("OK"), 472, 24);
    FBtnOK->setDefault(true);
    FButton6 = CreateButton("Button6", QStringLiteral("Storno"), 472, 51);

    connect(FBtnAdd, &QPushButton::clicked, this, &TfrmZobrazitPole::btnAddClick);
    connect(FBtnRemove, &QPushButton::clicked, this, &TfrmZobrazitPole::btnRemoveClick);
    connect(FBtnUp, &QPushButton::clicked, this, &TfrmZobrazitPole::btnUpClick);
    connect(FBtnDown, &QPushButton::clicked, this, &TfrmZobrazitPole::btnDownClick);
    connect(FBtnOK, &QPushButton::clicked, this, &QDialog::accept);
    connect(FButton6, &QPushButton::clicked, this, &QDialog::reject);
    // A selection changed by the mouse or the keys is the list box's click.
    connect(FLbOriginal, &QListWidget::itemSelectionChanged, this, &TfrmZobrazitPole::lbOriginalClick);
    connect(FLbSelected, &QListWidget::itemSelectionChanged, this, &TfrmZobrazitPole::lbSelectedClick);

    FLbOriginal->setFocus();
}

QListWidget* TfrmZobrazitPole::CreateListBox(const char* name, int left)
{
    auto* listBox = new QListWidget(this);
    listBox->setObjectName(QLatin1String(name));
    // ExtendedSelection allows shift and ctrl ranges, so each move works on several entries at
    // once.
    listBox->setGeometry(left, 24, 185, 273);
    listBox->setSelectionMode(QAbstractItemView::ExtendedSelection);
    listBox->setUniformItemSizes(true);
    // The filter goes on both the list box and its viewport: focus and key events arrive at the
    // list box, and mouse double clicks arrive at the viewport, which eventFilter tells apart.
    listBox->installEventFilter(this);
    listBox->viewport()->installEventFilter(this);
    return listBox;
}

QPushButton* TfrmZobrazitPole::CreateButton(const char* name, const QString& text, int left, int top)
{
    auto* button = new QPushButton(text, this);
    button->setObjectName(QLatin1String(name));
    button->setGeometry(left, top, 75, 23);
    return button;
}

void TfrmZobrazitPole::LoadColumns(QList<TTreeListColumn*> columns)
{
    // A stable sort by ColIndex gives the shown list the columns' current order, and columns with
    // equal indices keep their input order. The available list is ordered by AddItem instead.
    std::stable_sort(columns.begin(), columns.end(),
                     [](const TTreeListColumn* a, const TTreeListColumn* b) { return a->ColIndex() < b->ColIndex(); });
    for (TTreeListColumn* column : columns)
        AddItem(column->Visible() ? FLbSelected : FLbOriginal, column->CaptionText(), column);
}

void TfrmZobrazitPole::ApplyColumns() const
{
    // An entry's row in the shown list becomes its column's index, so the visible columns get
    // indices 0 to count-1. Hidden columns keep their old index.
    for (int i = 0; i < FLbSelected->count(); ++i) {
        TTreeListColumn* column = ColumnOf(FLbSelected->item(i));
        column->SetVisible(true);
        column->SetColIndex(i);
    }
    for (int i = 0; i < FLbOriginal->count(); ++i)
        ColumnOf(FLbOriginal->item(i))->SetVisible(false);
}

int TfrmZobrazitPole::AddItem(QListWidget* listBox, const QString& text, TTreeListColumn* column)
{
    // By default the entry goes at the end, so the shown list keeps the order the user sets.
    int row = listBox->count();
    if (listBox == FLbOriginal) {
        // Czech order (ch after h), case ignored; equal texts keep their arrival order.
        QCollator collator{QLocale(QLocale::Czech)};
        collator.setCaseSensitivity(Qt::CaseInsensitive);
        row = 0;
        // The entry is inserted after every entry that compares less or equal. For example, with
        // "A" and "C" present, a new "B" goes to row 1, and a second "B" goes after the first one.
        while (row < listBox->count() && collator.compare(listBox->item(row)->text(), text) <= 0)
            ++row;
    }
    auto* item = new QListWidgetItem(text);
    item->setData(Qt::UserRole, QVariant::fromValue(column));
    item->setSizeHint(QSize(0, ItemHeight));
    listBox->insertItem(row, item);
    // The row is returned so the caller can select the new entry, which may land anywhere in the
    // available list.
    return row;
}

bool TfrmZobrazitPole::CanMoveUp() const
{
    // A move up needs a contiguous block that does not touch the top. For example, with 5 entries,
    // selected rows 2 and 3 can move, but rows 0 and 1 cannot.
    return FLbSelected->count() >= 2 && !FLbSelected->item(0)->isSelected() && IsSelectionContiguous(FLbSelected);
}

bool TfrmZobrazitPole::CanMoveDown() const
{
    return FLbSelected->count() >= 2 && !FLbSelected->item(FLbSelected->count() - 1)->isSelected()
        && IsSelectionContiguous(FLbSelected);
}

// For example, selected rows 1, 2 and 4 give first 1, last 4 and three selected, and 3 ≠ 4 - 1 +
// 1, so the result is false. No selection is also false.
bool TfrmZobrazitPole::IsSelectionContiguous(const QListWidget* listBox)
{
    int first = -1;
    int last = -1;
    int selected = 0;
    for (int i = 0; i < listBox->count(); ++i) {
        if (!listBox->item(i)->isSelected())
            continue;
        if (first < 0)
            first = i;
        last = i;
        ++selected;
    }
    return selected > 0 && selected == last - first + 1;
}

void TfrmZobrazitPole::MoveSelectedItems(QListWidget* source, QListWidget* target)
{
    if (!HasSelection(source))
        return;
    // The target's old selection is cleared, so only the moved entries end up selected there.
    target->clearSelection();
    int first = -1;
    for (int i = 0; i < source->count(); ++i) {
        const QListWidgetItem* item = source->item(i);
        if (!item->isSelected())
            continue;
        if (first < 0)
            first = i;
        const int row = AddItem(target, item->text(), ColumnOf(item));
        target->item(row)->setSelected(true);
    }
    // Rows are removed from the bottom up so that removing one does not shift the rows still to be
    // visited. Nothing above first is selected, so the loop stops there.
    for (int i = source->count() - 1; i >= first; --i)
        if (source->item(i)->isSelected())
            source->model()->removeRow(i);
    // The entry now at the first removed position is selected, or the last one if the block was at
    // the end. For example, with 5 entries and rows 3 and 4 removed, 3 remain and row 2 is
    // selected.
    if (first < source->count())
        source->item(first)->setSelected(true);
    else if (source->count() > 0)
        source->item(source->count() - 1)->setSelected(true);
}

void TfrmZobrazitPole::UpdateOKButton()
{
    // OK is enabled only while at least one column is to be shown.
    FBtnOK->setEnabled(FLbSelected->count() > 0);
}

void TfrmZobrazitPole::UpdateUpDownButtons()
{
    FBtnDown->setEnabled(CanMoveDown());
    FBtnUp->setEnabled(CanMoveUp());
}

void TfrmZobrazitPole::UpdateAddRemoveButtons()
{
    FBtnRemove->setEnabled(HasSelection(FLbSelected));
    FBtnAdd->setEnabled(HasSelection(FLbOriginal));
}

void TfrmZobrazitPole::FormShow()
{
    UpdateAddRemoveButtons();
    UpdateUpDownButtons();
}

void TfrmZobrazitPole::btnAddClick()
{
    MoveSelectedItems(FLbOriginal, FLbSelected);
    UpdateOKButton();
    UpdateUpDownButtons();
    UpdateAddRemoveButtons();
}

void TfrmZobrazitPole::btnRemoveClick()
{
    MoveSelectedItems(FLbSelected, FLbOriginal);
    UpdateOKButton();
    UpdateUpDownButtons();
    UpdateAddRemoveButtons();
}

void TfrmZobrazitPole::btnUpClick()
{
    if (!CanMoveUp())
        return;
    // Painting is off during the swaps, so the list is redrawn once, after the whole block has
    // moved.
    FLbSelected->setUpdatesEnabled(false);
    // Each selected entry swaps with the one above it: the block moves up one
    // place and stays selected.
    for (int i = 1; i < FLbSelected->count(); ++i) {
        if (!FLbSelected->item(i)->isSelected())
            continue;
        ExchangeItems(FLbSelected, i, i - 1);
        FLbSelected->item(i - 1)->setSelected(true);
        FLbSelected->item(i)->setSelected(false);
    }
    FLbSelected->setUpdatesEnabled(true);
    UpdateUpDownButtons();
}

void TfrmZobrazitPole::btnDownClick()
{
    if (!CanMoveDown())
        return;
    FLbSelected->setUpdatesEnabled(false);
    // This mirrors btnUpClick: walking from the second-to-last row upward, each selected entry
    // swaps with the one below it.
    for (int i = FLbSelected->count() - 2; i >= 0; --i) {
        if (!FLbSelected->item(i)->isSelected())
            continue;
        ExchangeItems(FLbSelected, i, i + 1);
        FLbSelected->item(i + 1)->setSelected(true);
        FLbSelected->item(i)->setSelected(false);
    }
    FLbSelected->setUpdatesEnabled(true);
    UpdateUpDownButtons();
}

void TfrmZobrazitPole::lbOriginalClick()
{
    UpdateUpDownButtons();
    UpdateAddRemoveButtons();
}

void TfrmZobrazitPole::lbSelectedClick()
{
    UpdateUpDownButtons();
    UpdateAddRemoveButtons();
}

// The focus, key and click handlers all recompute the same buttons; eventFilter and the selection
// signals call them.
void TfrmZobrazitPole::lbOriginalEnter()
{
    UpdateUpDownButtons();
    UpdateAddRemoveButtons();
}

void TfrmZobrazitPole::lbSelectedEnter()
{
    UpdateUpDownButtons();
    UpdateAddRemoveButtons();
}

void TfrmZobrazitPole::lbOriginalKeyDown()
{
    UpdateUpDownButtons();
    UpdateAddRemoveButtons();
}

void TfrmZobrazitPole::lbSelectedKeyDown()
{
    UpdateUpDownButtons();
    UpdateAddRemoveButtons();
}

void TfrmZobrazitPole::showEvent(QShowEvent* event)
{
    // The base handler runs first, then the buttons are set from the lists as loaded.
    QDialog::showEvent(event);
    FormShow();
}

bool TfrmZobrazitPole::eventFilter(QObject* watched, QEvent* event)
{
    // An event counts for a list box when it arrives at either the list box or its viewport.
    const bool original = watched == FLbOriginal || watched == FLbOriginal->viewport();
    const bool selected = watched == FLbSelected || watched == FLbSelected->viewport();
    if (!original && !selected)
        return QDialog::eventFilter(watched, event);
    switch (event->type()) {
    case QEvent::FocusIn:
        original ? lbOriginalEnter() : lbSelectedEnter();
        break;
    case QEvent::KeyPress:
        // Before the list box moves its selection.
        original ? lbOriginalKeyDown() : lbSelectedKeyDown();
        break;
    case QEvent::MouseButtonDblClick:
        // The first click has selected the entry; the double click only moves.
        if (watched == FLbOriginal->viewport() || watched == FLbSelected->viewport()) {
            original ? btnAddClick() : btnRemoveClick();
            // Returning true consumes the double click, so the list box does not handle it as
            // well.
            return true;
        }
        break;
    default:
        break;
    }
    return QDialog::eventFilter(watched, event);
}

void ShowFieldChooser(QList<TTreeListColumn*> columns)
{
    // The dialog has no parent. The scope guard below releases it on every return path.
    auto* dialog = new TfrmZobrazitPole;
    // Released once its pending events are done, however this ends.
    const auto release = qScopeGuard([dialog] { dialog->deleteLater(); });
    dialog->LoadColumns(std::move(columns));
    if (!TDialogService::Instance().RunDialog(*dialog))
        return;
    // Visibility and order are written back only here, after the dialog was accepted.
    dialog->ApplyColumns();
}
