#pragma once

#include "TTestFiles.h"
#include "app/TEditaceController.h"
#include "app/TFrameKontakt.h"
#include "app/TFrmHledat.h"
#include "app/TFrmKontrolaOceneni.h"
#include "app/TFrmMain.h"
#include "app/TNedavneSoubory.h"
#include "app/TPageRekapitulace.h"
#include "treelist/TRecordTableModel.h"
#include "treelist/TTreeTableModel.h"
#include "treelist/TcxQORDBTreeList.h"

#include <QAction>
#include <QCoreApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTabWidget>
#include <QTableView>
#include <QTest>
#include <QTreeView>
#include <QUndoStack>

/// Drives the main window as a user does.
namespace TWindowDriver {

/// A part of the window by its object name; the test ends when it has none.
template <typename T>
T* Prvek(const TFrmMain& window, const char* name)
{
    T* part = window.findChild<T*>(QLatin1String(name));
    if (!part)
        qFatal("the window has no %s", name);
    return part;
}

inline QTableView* TvPol(const TFrmMain& window) { return Prvek<QTableView>(window, "tvPol"); }
inline QTableView* TvVRN(const TFrmMain& window) { return Prvek<QTableView>(window, "tvVRN"); }
inline QTableView* TvVV(const TFrmMain& window) { return Prvek<QTableView>(window, "tvVV"); }
inline TRecordTableModel* PolModel(const TFrmMain& window)
{
    return qobject_cast<TRecordTableModel*>(TvPol(window)->model());
}
inline TRecordTableModel* VRNModel(const TFrmMain& window)
{
    return qobject_cast<TRecordTableModel*>(TvVRN(window)->model());
}
inline TRecordTableModel* VVModel(const TFrmMain& window)
{
    return qobject_cast<TRecordTableModel*>(TvVV(window)->model());
}
inline TcxQORDBTreeList* TreeZatrideni(const TFrmMain& window)
{
    return Prvek<TcxQORDBTreeList>(window, "TreeZatrideni");
}
inline TTreeTableModel* ZatrideniModel(const TFrmMain& window) { return TreeZatrideni(window)->Model(); }
inline QTabWidget* Pg(const TFrmMain& window) { return Prvek<QTabWidget>(window, "pg"); }
inline QTabWidget* PgStavba(const TFrmMain& window) { return Prvek<QTabWidget>(window, "pgStavba"); }
inline QTabWidget* PgPolozka(const TFrmMain& window) { return Prvek<QTabWidget>(window, "pgPolozka"); }
inline QPlainTextEdit* MemPolPopis(const TFrmMain& window) { return Prvek<QPlainTextEdit>(window, "memPolPopis"); }
inline QPlainTextEdit* MemVRNPopis(const TFrmMain& window) { return Prvek<QPlainTextEdit>(window, "memVRNPopis"); }
inline TFrameKontakt* FrameInvestor(const TFrmMain& window)
{
    return Prvek<TFrameKontakt>(window, "FrameKontaktInvestor");
}
inline TFrameKontakt* FrameProjektant(const TFrmMain& window)
{
    return Prvek<TFrameKontakt>(window, "FrameKontaktProjektant");
}
inline TFrameKontakt* FrameZhotovitel(const TFrmMain& window)
{
    return Prvek<TFrameKontakt>(window, "FrameKontaktZhotovitel");
}
inline TPageRekapitulace* PageRekapitulace(const TFrmMain& window)
{
    return Prvek<TPageRekapitulace>(window, "tabRekapitulace");
}
inline QUndoStack* Undo(const TFrmMain& window) { return window.findChild<QUndoStack*>(); }
/// The writes of the window's editors, as its grids and frames call them.
inline TEditaceController* Editace(const TFrmMain& window) { return window.findChild<TEditaceController*>(); }
/// The lists the window opens on request: none before the first request.
inline TFrmKontrolaOceneni* KontrolaOceneni(const TFrmMain& window)
{
    return window.findChild<TFrmKontrolaOceneni*>();
}
inline TFrmHledat* Hledani(const TFrmMain& window) { return window.findChild<TFrmHledat*>(); }
inline TNedavneSoubory* Nedavne(const TFrmMain& window) { return window.findChild<TNedavneSoubory*>(); }
/// The text of status panel 1 to 5.
inline QString StatusPanel(const TFrmMain& window, int panel)
{
    return Prvek<QLabel>(window, QStringLiteral("StatusPanel%1").arg(panel).toLatin1().constData())->text();
}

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
    TRecordTableModel* model = PolModel(window);
    const QModelIndex index = model->index(row, model->ColumnOf(column));
    TvPol(window)->setFocus();
    TvPol(window)->setCurrentIndex(index);
    TvPol(window)->edit(index);
    return Editor(TvPol(window));
}

} // namespace TWindowDriver
