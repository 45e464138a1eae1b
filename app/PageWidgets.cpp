/*
 * Builders for the main window's pages: read-only text fields, grids over a record table model, a
 * price editor, tab switches and two value formatters. MakeGrid gives a new grid the shared look
 * through GridLook, sizes and hides its columns from the model's column list, and only then turns
 * sorting on. The delegate's warnings go through ShowWarning, and PlainNumber and FirstLetter turn
 * model values into display text.
 */
#include "app/PageWidgets.h"

#include "common/Messages.h"
#include "treelist/TExportPohledu.h"
#include "treelist/TGridDelegate.h"
#include "treelist/TMrizka.h"
#include "treelist/TNumberDelegate.h"
#include "treelist/TNumberValidator.h"
#include "treelist/TRecordTableModel.h"

#include <QHeaderView>
#include <QLineEdit>
#include <QLocale>
#include <QPlainTextEdit>
#include <QTabBar>
#include <QTabWidget>
#include <QTableView>
#include <algorithm>

namespace PageWidgets {

QLineEdit* ReadOnlyField(const QString& name, QWidget* parent)
{
    auto* edit = new QLineEdit(parent);
    edit->setObjectName(name);
    edit->setReadOnly(true);
    return edit;
}

QPlainTextEdit* ReadOnlyMemo(const QString& name, QWidget* parent)
{
    auto* memo = new QPlainTextEdit(parent);
    memo->setObjectName(name);
    memo->setReadOnly(true);
    return memo;
}

void GridLook(QTableView* view)
{
    view->setSelectionBehavior(QAbstractItemView::SelectRows);
    view->setSelectionMode(QAbstractItemView::SingleSelection);
    // A fixed default height together with the Fixed resize mode keeps every row at 20 pixels, and
    // the user cannot drag them taller.
    view->verticalHeader()->setDefaultSectionSize(20);
    view->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    view->verticalHeader()->hide();
    view->setWordWrap(false);
    TExportPohledu::Instaluj(view);
}

QTableView* MakeGrid(const QString& name, TRecordTableModel* model, QWidget* parent)
{
    auto* grid = new TMrizka(parent);
    grid->setObjectName(name);
    grid->setModel(model);
    GridLook(grid);
    // With tab navigation off, Tab moves focus out of the grid to the next control instead of from
    // cell to cell.
    grid->setTabKeyNavigation(false);
    grid->setItemDelegate(new TGridDelegate(grid));
    const QList<TRecordTableModel::TColumn>& columns = model->Columns();
    // The view's column i is taken to be the model's column i, so Columns() must list the model's
    // columns in their order.
    for (int i = 0; i < columns.size(); ++i) {
        grid->setColumnHidden(i, columns[i].Hidden);
        // Never narrower than its caption: "Pořadí" must not read "'ořad".
        const int width = columns[i].Width > 0 ? columns[i].Width : grid->columnWidth(i);
        // A column with no Width keeps the grid's current width. A width of 40 under a caption
        // whose hint is 60 is widened to 60.
        grid->setColumnWidth(i, std::max(width, grid->horizontalHeader()->sectionSizeHint(i)));
    }
    // A click on a caption sorts, a second the other way, a third gives
    // back the file's order. After the widths: the indicator's room would
    // widen every column, and the price book's column left the window.
    grid->horizontalHeader()->setSortIndicator(-1, Qt::AscendingOrder);
    grid->horizontalHeader()->setSortIndicatorClearable(true);
    // Enabling sorting sorts at once by the indicator's section; with -1 set just before, the rows
    // stay in the model's order.
    grid->setSortingEnabled(true);
    return grid;
}

TNumberDelegate* NumberDelegate(QTableView* grid)
{
    auto* delegate = new TNumberDelegate(grid);
    // The delegate calls this with the text it refused to write; the cell keeps its old value.
    delegate->OnRejected = [](const QString& text) {
        const QString duvod = TNumberValidator::Duvod(text, QLocale::system());
        // Without a specific reason, or with only the generic one, the user is told plainly that
        // the text is no number; any other reason is quoted after the text.
        if (duvod.isEmpty() || duvod == TNumberValidator::NeniCislo())
            ShowWarning(QStringLiteral("\"%1\" není číslo, hodnota nebyla zapsána").arg(text));
        else
            ShowWarning(QStringLiteral("\"%1\" nelze zapsat jako cenu: %2. Hodnota nebyla zapsána.").arg(text, duvod));
    };
    return delegate;
}

void ShowTab(QTabWidget* tabs, int index, bool visible)
{
    tabs->setTabVisible(index, visible);
    tabs->setTabEnabled(index, visible);
}

void Highlight(QTabWidget* tabs, QWidget* page)
{
    tabs->tabBar()->setTabTextColor(tabs->indexOf(page), QColor(0x1F, 0x4E, 0x9A));
}

QString FirstLetter(const QVariant& value)
{
    const QString text = value.toString();
    // A value whose text is empty gives a null string rather than an empty one.
    return text.isEmpty() ? QString() : text.left(1);
}

QString PlainNumber(const QVariant& value)
{
    // A null value shows as nothing rather than as 0.
    if (value.isNull())
        return {};
    // 'f' with the shortest precision gives every digit the double needs and never an exponent:
    // 0.1 reads 0,1 under a Czech locale, not 0,10000000000000001.
    return QLocale::system().toString(value.toDouble(), 'f', QLocale::FloatingPointShortest);
}

} // namespace PageWidgets
