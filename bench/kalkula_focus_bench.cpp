// Measures a click on the largest part in the real window (offscreen): the
// reading into the record tables and the reset of the grids' models, the
// first item's lines and classification included. Median of several clicks.
#include "TSilentDialogs.h"
#include "app/TApplication.h"
#include "app/TFrmMain.h"
#include "treelist/TcxQORDBTreeList.h"
#include "common/TDialogService.h"
#include "document/XmlNodeAccess.h"
#include "treelist/TTreeTableModel.h"

#include <QElapsedTimer>
#include <QTreeView>
#include <algorithm>
#include <cstdio>
#include <vector>

int main(int argc, char* argv[])
{
    // Qt chooses the platform plugin when the application object is built, so the variable has to
    // be set before TApplication to run the real window without a display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    TApplication app(argc, argv);
    const QStringList args = QCoreApplication::arguments();
    if (args.size() < 2) {
        std::fprintf(stderr, "usage: kalkula_focus_bench FILE [CLICKS]\n");
        return 2;
    }
    // Twenty clicks unless a count is given.
    const int clicks = args.size() > 2 ? args[2].toInt() : 20;
    TSilentDialogs dialogs;
    TDialogService::SetInstance(&dialogs);
    TFrmMain window(QString{});
    window.OtevriSoubor(args[1]);
    window.show();
    QCoreApplication::processEvents();

    TKalkulaDokument& dokument = window.Dokument();
    TRecordTable& tree = dokument.Tree();
    int largest = -1;
    int other = -1;
    size_t most = 0;
    // Column 7 of each tree record is used as the index into NodeList to reach the record's XML
    // node; only DIL nodes count as parts.
    for (int row = 0; row < tree.RecordCount(); ++row) {
        const pugi::xml_node node = dokument.NodeList().GetNode(tree.Value(row, 7).toInt());
        if (!NameIs(node, "DIL"))
            continue;
        const auto items = node.children("POLOZKA");
        const size_t n = static_cast<size_t>(std::distance(items.begin(), items.end()));
        // largest follows a strictly greater POLOZKA count, so on a tie the first part keeps it;
        // other is taken only from a row that did not raise the maximum. With parts of 5, 10 and 3
        // items, largest ends at the 10 and other at the 3.
        if (n > most) {
            most = n;
            largest = row;
        } else if (other < 0) {
            other = row;
        }
    }
    if (largest < 0 || other < 0) {
        std::fprintf(stderr, "the file needs two parts\n");
        return 1;
    }
    std::vector<double> times;
    QElapsedTimer timer;
    for (int i = 0; i < clicks; ++i) {
        // Focus goes to the other part first so that the timed call is a real change of the
        // current row.
        window.Tree()->setCurrentIndex(window.TreeModel()->IndexOfRecord(other));
        QCoreApplication::processEvents();
        timer.start();
        window.Tree()->setCurrentIndex(window.TreeModel()->IndexOfRecord(largest));
        // The timer stops right after the call, so only the work done synchronously on the row
        // change is measured, in milliseconds.
        times.push_back(timer.nsecsElapsed() / 1e6);
        QCoreApplication::processEvents(); // painting is not part of the click's work
    }
    // Sorted, the middle element is the median (the upper one of two for an even count) and the
    // first is the minimum.
    std::sort(times.begin(), times.end());
    std::printf("window focus of a part of %zu items, models reset included (offscreen): median %.2f ms, "
                "min %.2f ms over %d clicks (target <= 20 ms)\n",
                most, times[times.size() / 2], times.front(), clicks);
    // The service is cleared before dialogs goes out of scope.
    TDialogService::SetInstance(nullptr);
    return 0;
}
