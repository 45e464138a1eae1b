// The open of a file in the real window (offscreen), until the tree is shown,
// the structure check has run and editing is enabled, against the whole
// `kalkula check` process on the same file, in turns; then what the first
// look at the totals waits for. Medians of several runs.
#include "Statistics.h"
#include "TSilentDialogs.h"
#include "app/TApplication.h"
#include "app/TFrmMain.h"
#include "common/TDialogService.h"

#include <QElapsedTimer>
#include <QProcess>
#include <algorithm>
#include <cstdio>
#include <vector>

int main(int argc, char* argv[])
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    TApplication app(argc, argv);
    const QStringList args = QCoreApplication::arguments();
    if (args.size() < 2) {
        std::fprintf(stderr, "usage: kalkula_open_bench FILE [RUNS]\n");
        return 2;
    }
    const QString file = args[1];
    const int runs = args.size() > 2 ? std::max(1, args[2].toInt()) : 5;
    TSilentDialogs dialogs;
    TDialogService::SetInstance(&dialogs);

    std::vector<double> check, open, totals;
    for (int i = 0; i < runs; ++i) {
        QElapsedTimer timer;
        QProcess process;
        timer.start();
        process.start(QStringLiteral(KALKULA_CLI), {QStringLiteral("check"), file});
        process.waitForFinished(-1);
        check.push_back(timer.nsecsElapsed() / 1e9);

        TFrmMain window(QString{});
        window.show();
        QCoreApplication::processEvents();
        timer.start();
        window.OtevriSoubor(file);
        open.push_back(timer.nsecsElapsed() / 1e9);
        if (!window.EditingEnabled())
            std::fprintf(stderr, "editing not enabled after the open\n");
        // What the first look at the totals waits for after the open.
        timer.start();
        window.Dokument().Rekapitulace();
        totals.push_back(timer.nsecsElapsed() / 1e6);
    }
    const double c = Median(check);
    const double o = Median(open);
    std::printf("window open until editable (offscreen) %8.3f s   kalkula check %8.3f s   ratio %.2f (target <= 1.15)\n", o,
                c, o / c);
    std::printf("totals at their first use after the window's open %8.2f ms = %.1f %% of the open (target <= 10 %%)\n",
                Median(totals), Median(totals) / 10 / o);
    TDialogService::SetInstance(nullptr);
    return 0;
}
