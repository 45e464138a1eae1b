#pragma once

#include "app/TFrmMain.h"
#include "treelist/TTreeTableModel.h"

#include <QTabWidget>
#include <QTreeView>

/// Drives the main window as a user does.
namespace TWindowDriver {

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

} // namespace TWindowDriver
