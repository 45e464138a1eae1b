// The pricing for hand-in on a large file: `kalkula handover` without the
// schema against `kalkula totals` (whole processes, in turns), and a markup
// of every item in process: working it out, writing it as one change, and the
// save after. Medians of several runs.
#include "Statistics.h"
#include "TSilentDialogs.h"
#include "common/TDialogService.h"
#include "document/TKalkulaDokument.h"
#include "pricing/TPrirazka.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <cstdio>
#include <vector>

namespace {

double Process(const QStringList& arguments)
{
    QElapsedTimer timer;
    QProcess process;
    process.setStandardOutputFile(QProcess::nullDevice());
    timer.start();
    process.start(QStringLiteral(KALKULA_CLI), arguments);
    process.waitForFinished(-1);
    return timer.nsecsElapsed() / 1e9;
}

} // namespace

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    QStringList arguments = QCoreApplication::arguments().mid(1);
    int runs = 5;
    if (arguments.size() >= 2 && arguments[0] == u"--runs") {
        runs = arguments[1].toInt();
        arguments = arguments.mid(2);
    }
    if (arguments.size() != 1 || runs < 1) {
        std::fprintf(stderr, "usage: kalkula_pricing_bench [--runs N] FILE\n");
        return 2;
    }
    const QString path = arguments[0];
    std::vector<double> handover, totals;
    for (int i = 0; i < runs; ++i) {
        handover.push_back(Process({QStringLiteral("handover"), path, QStringLiteral("--no-schema")}));
        totals.push_back(Process({QStringLiteral("totals"), path}));
    }

    TSilentDialogs dialogs;
    TDialogService::SetInstance(&dialogs);
    QTemporaryDir dir;
    const QString out = dir.filePath(QStringLiteral("prirazka.Kalkula"));
    std::vector<double> markup, save, open;
    size_t items = 0;
    TCastka procento;
    QString duvod;
    TPrirazka::CtiProcento(QStringLiteral("5"), false, &procento, &duvod);
    for (int i = 0; i < runs; ++i) {
        TKalkulaDokument dokument;
        QElapsedTimer timer;
        timer.start();
        dokument.OtevriSoubor(path);
        open.push_back(timer.nsecsElapsed() / 1e9);
        // The markup of the whole construction: from the items' list to the
        // written change, against the open of the same file.
        timer.start();
        const std::vector<pugi::xml_node> polozky = dokument.Rekapitulace().PrvkyPolozek();
        items = polozky.size();
        TPrirazka::TNavrh navrh;
        if (!TPrirazka::Navrhni(polozky, procento, &navrh, &duvod)) {
            std::fprintf(stderr, "%s\n", duvod.toUtf8().constData());
            return 1;
        }
        dokument.ZapisJCenyPolozek(navrh.Ceny);
        markup.push_back(timer.nsecsElapsed() / 1e9);
        timer.start();
        dokument.Document().SaveToFile(out);
        save.push_back(timer.nsecsElapsed() / 1e9);
    }
    TDialogService::SetInstance(nullptr);

    std::printf("%s (%.1f MB), median of %d runs\n", qPrintable(QFileInfo(path).fileName()),
                QFileInfo(path).size() / 1e6, runs);
    std::printf("  kalkula handover --no-schema %7.3f s   kalkula totals %7.3f s   ratio %.2f (target <= 1.20)\n",
                Median(handover), Median(totals), Median(handover) / Median(totals));
    std::printf("  markup +5 %% on %zu items     %7.3f s (target <= 1 s), then the save %.3f s\n", items,
                Median(markup), Median(save));
    std::printf("  the open %7.3f s: markup / open %.2f (target <= 1.00)\n", Median(open),
                Median(markup) / Median(open));
    return 0;
}
