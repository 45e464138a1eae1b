// Measures the spreadsheet paths against LibreOffice doing the same work, in
// one run, in processor time (this process and its children, the import's
// reader and LibreOffice's own processes alike): the import of our XLSX
// against LibreOffice converting that workbook to CSV, the XLSX export
// against LibreOffice converting our CSV to XLSX, and the export's peak
// memory against the open's. Meant for a file whose names are mostly
// different (kalkula_gen --distinct-names), where every text costs.
#include "TSilentDialogs.h"
#include "common/TDialogService.h"
#include "document/TKalkulaDokument.h"
#include "exchange/TExport.h"
#include "exchange/TImportCen.h"
#include "exchange/TRozsah.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>
#include <QUrl>
#include <cstdio>
#include <functional>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

/// Processor time so far of this process and of its children that ended.
double Procesor()
{
    double s = 0;
    for (const int kdo : {RUSAGE_SELF, RUSAGE_CHILDREN}) {
        rusage r {};
        getrusage(kdo, &r);
        s += double(r.ru_utime.tv_sec + r.ru_stime.tv_sec) + double(r.ru_utime.tv_usec + r.ru_stime.tv_usec) / 1e6;
    }
    return s;
}

/// The peak memory (MB) of a forked process that runs prace; -1 when it failed.
double Spicka(const std::function<void()>& prace)
{
    const pid_t pid = fork();
    if (pid == 0) {
        prace();
        _exit(0);
    }
    int stav = 0;
    rusage r {};
    if (pid < 0 || wait4(pid, &stav, 0, &r) != pid || !WIFEXITED(stav) || WEXITSTATUS(stav) != 0)
        return -1;
    return double(r.ru_maxrss) / 1024.0;
}

/// LibreOffice converting a file, with a profile of its own; its processor time.
double LibreOffice(const QString& slozka, const QString& soubor, const QString& format, const QString& vstup = {})
{
    const QString profil = slozka + QStringLiteral("/profil");
    QDir().mkpath(profil);
    QProcessEnvironment prostredi = QProcessEnvironment::systemEnvironment();
    prostredi.insert(QStringLiteral("HOME"), slozka);
    QProcess soffice;
    soffice.setProcessEnvironment(prostredi);
    QStringList argumenty {QStringLiteral("-env:UserInstallation=") + QUrl::fromLocalFile(profil).toString(),
                           QStringLiteral("--headless"), QStringLiteral("--convert-to"), format,
                           QStringLiteral("--outdir"), slozka + QStringLiteral("/lo")};
    if (!vstup.isEmpty())
        argumenty << QStringLiteral("--infilter=") + vstup;
    const double pred = Procesor();
    soffice.start(QStringLiteral("soffice"), argumenty << soubor);
    if (!soffice.waitForStarted() || !soffice.waitForFinished(-1) || soffice.exitCode() != 0) {
        std::fprintf(stderr, "soffice failed: %s\n", soffice.readAllStandardError().constData());
        return -1;
    }
    return Procesor() - pred;
}

} // namespace

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    if (app.arguments().size() != 2) {
        std::fprintf(stderr, "usage: kalkula_sheets_bench FILE\n");
        return 2;
    }
    const QString path = app.arguments()[1];
    TSilentDialogs dialogs;
    TDialogService::SetInstance(&dialogs);
    QTemporaryDir dir;
    const QString xlsx = dir.filePath(QStringLiteral("export.xlsx"));
    const QString csv = dir.filePath(QStringLiteral("export.csv"));

    // LibreOffice's first start writes its profile: not part of any measure.
    LibreOffice(dir.path(), csv, QStringLiteral("txt"));

    double open = 0, exportXlsx = 0, exportCsv = 0, import = 0;
    size_t items = 0;
    {
        TKalkulaDokument dokument;
        double t = Procesor();
        dokument.OtevriSoubor(path);
        dokument.Rekapitulace();
        open = Procesor() - t;
        items = TRozsah(dokument).Polozky().size();
        t = Procesor();
        TExport::Xlsx(dokument, xlsx);
        exportXlsx = Procesor() - t;
        t = Procesor();
        TExport::Csv(dokument, csv);
        exportCsv = Procesor() - t;
        t = Procesor();
        const TImportCen::TZprava zprava = TImportCen::Nacti(xlsx, dokument);
        import = Procesor() - t;
        if (zprava.Sparovanych != zprava.Polozek)
            std::fprintf(stderr, "the import matched %d rows of %d items\n", zprava.Sparovanych, zprava.Polozek);
    }
    const double loCsv = LibreOffice(dir.path(), xlsx, QStringLiteral("csv"));
    const double loXlsx = LibreOffice(dir.path(), csv, QStringLiteral("xlsx"),
                                      QStringLiteral("CSV:59,34,76,1,,0,false,false,false,false,false,-1,true"));
    const double pametOtevreni = Spicka([&] {
        TKalkulaDokument dokument;
        dokument.OtevriSoubor(path);
        dokument.Rekapitulace();
    });
    const double pametExportu = Spicka([&] {
        TKalkulaDokument dokument;
        dokument.OtevriSoubor(path);
        dokument.Rekapitulace();
        TExport::Xlsx(dokument, dir.filePath(QStringLiteral("pamet.xlsx")));
    });

    std::printf("%s (%.1f MB, %zu items), processor time of one run\n", qPrintable(QFileInfo(path).fileName()),
                QFileInfo(path).size() / 1e6, items);
    std::printf("  open with totals                 %7.2f s\n", open);
    std::printf("  export CSV                       %7.2f s\n", exportCsv);
    std::printf("  export XLSX                      %7.2f s  %.2f times LibreOffice's CSV to XLSX, %.2f s (target <= 0.3)\n",
                exportXlsx, exportXlsx / loXlsx, loXlsx);
    std::printf("  import XLSX, same prices         %7.2f s  %.2f times LibreOffice's XLSX to CSV, %.2f s (target <= 0.3)\n",
                import, import / loCsv, loCsv);
    std::printf("  peak memory: open %.0f MB, open and XLSX export %.0f MB (+%.0f MB; target <= +50 MB)\n",
                pametOtevreni, pametExportu, pametExportu - pametOtevreni);
    return 0;
}
