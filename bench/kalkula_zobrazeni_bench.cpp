// Measures "Exportovat zobrazení..." of the all-items view ("Ocenění
// položek") on a large file, to each format: the time, and the memory the
// export takes over what the window held before, against the targets of
// 5 s and three times the file written. Memory as the heap's peak growth
// (mallinfo2, sampled every 1000 rows and at the end) and as the resident
// peak's growth (VmHWM, reset before each export through clear_refs).
#include "TSilentDialogs.h"
#include "WindowBench.h"
#include "app/TApplication.h"
#include "app/TEditaceController.h"
#include "app/TFrmMain.h"
#include "app/TFrmOceneniPolozek.h"
#include "app/TOceneniPolozekModel.h"
#include "common/TDialogService.h"
#include "treelist/TExportPohledu.h"

#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTableView>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <malloc.h>

namespace {

size_t Halda()
{
    const struct mallinfo2 info = mallinfo2();
    return info.uordblks + info.hblkhd;
}

/// A field of /proc/self/status in KiB.
long long StavKiB(const char* pole)
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& radek : status.readAll().split('\n'))
        if (radek.startsWith(pole))
            return radek.mid(qstrlen(pole)).trimmed().split(' ').value(0).toLongLong();
    return -1;
}

void VynulujSpicku()
{
    QFile clear(QStringLiteral("/proc/self/clear_refs"));
    if (clear.open(QIODevice::WriteOnly))
        clear.write("5");
}

} // namespace

int main(int argc, char* argv[])
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    TApplication app(argc, argv);
    int runs = 1;
    const QString soubor = SouborBehu("kalkula_zobrazeni_bench", runs);
    if (soubor.isEmpty())
        return 2;
    TSilentDialogs dialogs;
    TDialogService::SetInstance(&dialogs);
    TFrmMain window(QString{});
    OtevriVOkne(window, soubor);
    TKalkulaDokument& dokument = window.Dokument();
    TEditaceController* editace = window.findChild<TEditaceController*>();
    const int stavba = dokument.Rekapitulace().Poradi().empty() ? -1 : dokument.Rekapitulace().Poradi().front();
    TFrmOceneniPolozek okno(dokument, *editace, &window);
    okno.Zobraz(stavba);
    QCoreApplication::processEvents();
    auto* export_ = okno.Mrizka()->findChild<TExportPohledu*>();
    if (!export_) {
        std::fprintf(stderr, "the grid has no export\n");
        return 1;
    }
    std::printf("Exportovat zobrazení, Ocenění položek of %s: %d rows\n", qPrintable(soubor),
                okno.Model()->rowCount());
    std::printf("  %-12s %9s %12s %14s %14s  %s\n", "format", "time s", "file MiB", "heap peak MiB",
                "RSS peak MiB", "targets (<= 5 s, <= 3x file)");
    QTemporaryDir slozka;
    const QList<std::pair<const char*, QString>> formaty
        = {{"XLSX", "v.xlsx"}, {"HTML", "v.html"}, {"text", "v.txt"},
           {"CSV", "v.csv"},   {"UTF-16", "v.utf16.txt"}, {"UTF-8 BOM", "v.utf8.txt"}};
    int chyb = 0;
    for (const auto& [nazev, jmeno] : formaty) {
        const QString path = slozka.filePath(jmeno);
        malloc_trim(0);
        const size_t halda = Halda();
        size_t spicka = halda;
        VynulujSpicku();
        const long long rss = StavKiB("VmRSS:");
        const TExportZobrazeni::TDalsiRadek radky = export_->Radky();
        int radek = 0;
        QElapsedTimer timer;
        timer.start();
        export_->Zobrazeni().Zapis(path, TExportZobrazeni::FormatSouboru(path), [&](TExportZobrazeni::TRadek& r) {
            if (++radek % 1000 == 0)
                spicka = std::max(spicka, Halda());
            return radky(r);
        });
        const double sekund = timer.nsecsElapsed() / 1e9;
        spicka = std::max(spicka, Halda());
        const long long rssSpicka = StavKiB("VmHWM:") - rss;
        const double velikost = static_cast<double>(QFileInfo(path).size());
        const double haldaMiB = static_cast<double>(spicka - halda) / (1 << 20);
        const bool dobre = sekund <= 5 && (spicka - halda) <= 3 * velikost && rssSpicka * 1024.0 <= 3 * velikost;
        chyb += dobre ? 0 : 1;
        std::printf("  %-12s %9.2f %12.1f %14.1f %14.1f  %s\n", nazev, sekund, velikost / (1 << 20), haldaMiB,
                    rssSpicka / 1024.0, dobre ? "met" : "MISSED");
        QFile::remove(path);
    }
    // A click on a caption of the same view: the sort by a text column (the
    // user's collation) and by a number. No target is set; it is quoted.
    for (const auto& [nazev, sloupec] : {std::pair{"name", int(TOceneniPolozekModel::skNazev)},
                                         std::pair{"unit price", int(TOceneniPolozekModel::skJCena)}}) {
        QElapsedTimer timer;
        timer.start();
        okno.Mrizka()->sortByColumn(sloupec, Qt::AscendingOrder);
        std::printf("  sort by %-10s %7.2f s\n", nazev, timer.nsecsElapsed() / 1e9);
    }
    TDialogService::SetInstance(nullptr);
    return chyb == 0 ? 0 : 1;
}
