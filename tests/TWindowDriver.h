#pragma once

#include "TTestFiles.h"
#include "app/TFrmMain.h"
#include "treelist/TRecordTableModel.h"
#include "treelist/TTreeTableModel.h"

#include <QAction>
#include <QCoreApplication>
#include <QLineEdit>
#include <QTabWidget>
#include <QTableView>
#include <QTest>
#include <QTreeView>

/// Drives the main window as a user does.
namespace TWindowDriver {

/// One of the window's actions by its name ("actSave"), as its buttons,
/// menus and shortcuts trigger it.
inline QAction* Akce(const TFrmMain& window, const char* name)
{
    QAction* action = window.findChild<QAction*>(QLatin1String(name), Qt::FindDirectChildrenOnly);
    if (!action)
        qFatal("the window has no action %s", name);
    return action;
}

/// Writes the file, shows the window active (so that keys reach its focused
/// widget) and opens the file in it; the path, empty when a step failed.
inline QString OpenFile(TFrmMain& window, const QString& path, const QByteArray& xml)
{
    if (!TTestFiles::WriteFile(path, xml))
        return {};
    window.show();
    window.activateWindow();
    if (!QTest::qWaitForWindowActive(&window))
        return {};
    window.OtevriSoubor(path);
    return path;
}

/// Focuses the tree row with the key, as a click does.
inline void Focus(TFrmMain& window, const QString& key)
{
    TRecordTable& tree = window.Dokument().Tree();
    for (int record = 0; record < tree.RecordCount(); ++record)
        if (tree.Value(record, 0).toString() == key)
            window.Tree()->setCurrentIndex(window.TreeModel()->IndexOfRecord(record));
}

/// The object names of the pages whose tabs are visible.
inline QStringList VisibleTabs(const QTabWidget* tabs)
{
    QStringList names;
    for (int i = 0; i < tabs->count(); ++i)
        if (tabs->isTabVisible(i))
            names << tabs->widget(i)->objectName();
    return names;
}

/// Runs what is posted, and what that posts in turn (the editor's commit,
/// then the edit-done message), as the event loop would.
inline void RunPosted()
{
    for (int i = 0; i < 4; ++i)
        QCoreApplication::sendPostedEvents();
}

/// Types text as key presses, letters outside ASCII included.
inline void TypeText(QWidget* widget, const QString& text)
{
    for (const QChar c : text) {
        QTest::sendKeyEvent(QTest::Press, widget, Qt::Key_unknown, QString(c), Qt::NoModifier);
        QTest::sendKeyEvent(QTest::Release, widget, Qt::Key_unknown, QString(c), Qt::NoModifier);
    }
}

/// The open editor of a grid, or nullptr.
inline QLineEdit* Editor(QTableView* grid)
{
    for (QLineEdit* candidate : grid->viewport()->findChildren<QLineEdit*>())
        if (candidate->isVisible())
            return candidate;
    return nullptr;
}

/// Opens the editor of a cell of the items grid, the cell focused as a click
/// focuses it; the editor, or nullptr.
inline QLineEdit* EditPolCell(TFrmMain& window, int row, const QString& column)
{
    TRecordTableModel* model = window.PolModel();
    const QModelIndex index = model->index(row, model->ColumnOf(column));
    window.TvPol()->setFocus();
    window.TvPol()->setCurrentIndex(index);
    window.TvPol()->edit(index);
    return Editor(window.TvPol());
}

} // namespace TWindowDriver
