#pragma once

#include <QString>
#include <QVariant>

class QLineEdit;
class QPlainTextEdit;
class QTabWidget;
class QTableView;
class QWidget;
class TNumberDelegate;
class TRecordTableModel;

/// Pieces the pages of the main window are built from.
namespace PageWidgets {

QLineEdit* ReadOnlyField(const QString& name, QWidget* parent);
QPlainTextEdit* ReadOnlyMemo(const QString& name, QWidget* parent);

/// Rows of one height without a row header, cells unwrapped, whole rows
/// selected one at a time: how every grid and list of the window looks; its
/// context and header menus export what it shows, Ctrl+C copies its rows.
void GridLook(QTableView* view);
/// A grid over a record table model in that look, with the columns' widths
/// and hidden columns, the focused cell framed; a click in the selected row
/// opens the cell's editor at once (TMrizka).
QTableView* MakeGrid(const QString& name, TRecordTableModel* model, QWidget* parent);
/// A price editor that tells the user when what he left was no number.
TNumberDelegate* NumberDelegate(QTableView* grid);

/// A tab shown or hidden; a hidden one is disabled too, because the keys of
/// the tab bar skip disabled tabs but not hidden ones.
void ShowTab(QTabWidget* tabs, int index, bool visible);
/// The tab's caption in the highlight colour.
void Highlight(QTabWidget* tabs, QWidget* page);

/// The first letter of a value's text, empty for none.
QString FirstLetter(const QVariant& value);
/// A float without a mask: all its digits, in the user's number format.
QString PlainNumber(const QVariant& value);

} // namespace PageWidgets
