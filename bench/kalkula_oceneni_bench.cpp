// Measures "Ocenění položek" on a large file in the real window (offscreen):
// its open on the whole construction until the grid is painted and the
// search's texts are folded, the filter of unpriced items (half of them) and
// text filters, the sum of a selection of every row, and a price typed there
// with the cells and the status line following. Medians of several runs.
#include "Statistics.h"
#include "WindowBench.h"
#include "TSilentDialogs.h"
#include "app/TApplication.h"
#include "app/TEditaceController.h"
#include "app/TFrmMain.h"
#include "app/TFrmOceneniPolozek.h"
#include "app/TOceneniPolozekModel.h"
#include "common/TDialogService.h"

#include <QCheckBox>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QTableView>
#include <cstdio>
#include <memory>
#include <vector>

namespace {

double Ms(const QElapsedTimer& timer)
{
    return timer.nsecsElapsed() / 1e6;
}

} // namespace

int main(int argc, char* argv[])
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    TApplication app(argc, argv);
    int runs = 5;
    const QString soubor = SouborBehu("kalkula_oceneni_bench", runs);
    if (soubor.isEmpty())
        return 2;
    TSilentDialogs dialogs;
    TDialogService::SetInstance(&dialogs);
    TFrmMain window(QString{});
    OtevriVOkne(window, soubor);
    TKalkulaDokument& dokument = window.Dokument();
    TEditaceController* editace = window.findChild<TEditaceController*>();
    const int stavba = dokument.Rekapitulace().Poradi().empty() ? -1 : dokument.Rekapitulace().Poradi().front();
    // Every other item unpriced (the generated file prices all of them), as
    // the write-back writes a price of 0: the filter of unpriced items then
    // keeps half of them.
    std::vector<pugi::xml_node> polozky;
    dokument.Rekapitulace().ProKazdouPolozku([&](const pugi::xml_node& prvek, int) { polozky.push_back(prvek); });
    for (size_t i = 0; i < polozky.size(); i += 2)
        dokument.ZapisJCenuPolozky(polozky[i], 0);

    std::vector<double> open, unpriced, firstText, text, both, sum, write;
    int items = 0, unpricedRows = 0, firstRows = 0, textRows = 0, bothRows = 0;
    QElapsedTimer timer;
    for (int run = 0; run < runs; ++run) {
        // A fresh window each run, as the first use of the action makes it;
        // a fresh open of the texts' folding too, for the first text filter.
        dokument.Rekapitulace().Sestav(dokument.Document().DocumentElement(), dokument.Tree(), dokument.NodeList());
        timer.start();
        auto okno = std::make_unique<TFrmOceneniPolozek>(dokument, *editace, &window);
        okno->Zobraz(stavba);
        okno->repaint();
        QCoreApplication::processEvents();
        open.push_back(Ms(timer));
        TOceneniPolozekModel* model = okno->Model();
        items = model->rowCount();

        timer.start();
        okno->Hledat()->setText(QStringLiteral("rýh 585"));
        okno->Filtruj();
        firstText.push_back(Ms(timer));
        firstRows = model->rowCount();
        okno->Hledat()->clear();
        okno->Filtruj();
        QCoreApplication::processEvents();

        timer.start();
        okno->JenNeocenene()->setChecked(true); // applies at once
        unpriced.push_back(Ms(timer));
        unpricedRows = model->rowCount();
        QCoreApplication::processEvents();
        okno->JenNeocenene()->setChecked(false);
        QCoreApplication::processEvents();

        // Every item found: the most rows a filter keeps.
        timer.start();
        okno->Hledat()->setText(QStringLiteral("HLOUBENI"));
        okno->Filtruj();
        text.push_back(Ms(timer));
        textRows = model->rowCount();
        QCoreApplication::processEvents();

        timer.start();
        okno->JenNeocenene()->setChecked(true);
        both.push_back(Ms(timer));
        bothRows = model->rowCount();
        okno->JenNeocenene()->setChecked(false);
        okno->Hledat()->clear();
        okno->Filtruj();
        QCoreApplication::processEvents();

        // Ctrl+A: every row selected and added up.
        timer.start();
        okno->Mrizka()->selectAll();
        QCoreApplication::processEvents();
        sum.push_back(Ms(timer));
        okno->Mrizka()->clearSelection();
        QCoreApplication::processEvents();

        // A price typed in the middle: the write, the cells and the status line.
        const QModelIndex cell = model->index(items / 2, TOceneniPolozekModel::skJCena);
        timer.start();
        model->setData(cell, 1000.25 + run);
        QCoreApplication::processEvents();
        write.push_back(Ms(timer));
    }
    std::printf("Ocenění položek, %s, %d items, median of %d runs (offscreen)\n", qPrintable(soubor), items, runs);
    std::printf("  open on the whole construction, painted,\n"
                "  the search's folding of the texts after   %8.1f ms  (target <= 500 ms)\n",
                Median(open));
    std::printf("  filter \"Jen neoceněné\"                    %8.1f ms  %d rows (target <= 100 ms)\n",
                Median(unpriced), unpricedRows);
    std::printf("  first text filter after the open          %8.1f ms  %d rows (target <= 100 ms)\n", Median(firstText),
                firstRows);
    std::printf("  text filter finding every item            %8.1f ms  %d rows (target <= 100 ms)\n", Median(text),
                textRows);
    std::printf("  both filters                              %8.1f ms  %d rows (target <= 100 ms)\n", Median(both),
                bothRows);
    std::printf("  every row selected and added up           %8.1f ms\n", Median(sum));
    std::printf("  a price typed, cells and sum following    %8.2f ms\n", Median(write));
    TDialogService::SetInstance(nullptr);
    return 0;
}
