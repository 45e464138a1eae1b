// Measures the export of a large file to XLSX and CSV and the import of its
// prices back: a workbook whose prices are the file's (every row matched,
// nothing to write) and one whose every price differs (every price written
// through the write-back, Cena and the totals following). Prints medians.
#include "Statistics.h"
#include "TSilentDialogs.h"
#include "common/TDialogService.h"
#include "document/NumberText.h"
#include "document/TKalkulaDokument.h"
#include "document/XmlNodeAccess.h"
#include "exchange/TExport.h"
#include "exchange/TImportCen.h"
#include "exchange/TArchivZip.h"
#include "exchange/TPodprocesSesitu.h"
#include "exchange/TRozsah.h"
#include "exchange/TSesit.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

/// A small process forked before the file opens, which runs the import's
/// child on request and tells its peak memory. The child forked by the bench
/// itself, 700 MB by then, would count the bench's pages in its peak until
/// its exec (the kernel keeps the larger of the two).
class TMericPameti {
public:
    TMericPameti()
    {
        if (pipe(FZadost) != 0 || pipe(FOdpoved) != 0)
            return;
        FPid = fork();
        if (FPid != 0)
            return;
        char cesta[4096] = {};
        const ssize_t n = read(FZadost[0], cesta, sizeof cesta - 1);
        long kb = -1;
        if (n > 0) {
            const std::string program(cesta, std::strlen(cesta));
            const std::string soubor(cesta + program.size() + 1);
            // Its output goes nowhere: the bench reads the sheet itself elsewhere.
            const pid_t dite = fork();
            if (dite == 0) {
                const int nikam = open("/dev/null", O_WRONLY);
                dup2(nikam, STDOUT_FILENO);
                execl(program.c_str(), program.c_str(), "sesit", soubor.c_str(), static_cast<char*>(nullptr));
                _exit(127);
            }
            int stav = 0;
            rusage spotreba {};
            if (dite > 0 && wait4(dite, &stav, 0, &spotreba) == dite && WIFEXITED(stav) && WEXITSTATUS(stav) == 0)
                kb = spotreba.ru_maxrss;
        }
        [[maybe_unused]] const ssize_t w = write(FOdpoved[1], &kb, sizeof kb);
        _exit(0);
    }

    /// The child's peak in KiB for the sheet, or -1.
    long Zmer(const QString& program, const QString& soubor)
    {
        long kb = -1;
        if (FPid <= 0)
            return kb;
        const QByteArray zadost = QFile::encodeName(program) + '\0' + QFile::encodeName(soubor) + '\0';
        if (write(FZadost[1], zadost.constData(), static_cast<size_t>(zadost.size())) == zadost.size())
            [[maybe_unused]] const ssize_t r = read(FOdpoved[0], &kb, sizeof kb);
        waitpid(FPid, nullptr, 0);
        FPid = 0;
        return kb;
    }

private:
    int FZadost[2] = {-1, -1};
    int FOdpoved[2] = {-1, -1};
    pid_t FPid = 0;
};

} // namespace

int main(int argc, char* argv[])
{
    TMericPameti meric;
    QCoreApplication app(argc, argv);
    QStringList arguments = QCoreApplication::arguments().mid(1);
    int runs = 3;
    if (arguments.size() >= 2 && arguments[0] == u"--runs") {
        runs = arguments[1].toInt();
        arguments = arguments.mid(2);
    }
    if (arguments.size() != 1 || runs < 1) {
        std::fprintf(stderr, "usage: kalkula_exchange_bench [--runs N] FILE\n");
        return 2;
    }
    const QString path = arguments[0];
    TSilentDialogs dialogs;
    TDialogService::SetInstance(&dialogs);
    QTemporaryDir dir;
    const QString xlsx = dir.filePath(QStringLiteral("export.xlsx"));
    const QString csv = dir.filePath(QStringLiteral("export.csv"));
    const QString changed = dir.filePath(QStringLiteral("changed.xlsx"));
    QElapsedTimer timer;

    // The export: from an open file, the totals built as the window has them.
    std::vector<double> open, exportXlsx, exportCsv;
    size_t items = 0;
    for (int i = 0; i < runs; ++i) {
        TKalkulaDokument dokument;
        timer.start();
        dokument.OtevriSoubor(path);
        dokument.Rekapitulace();
        open.push_back(timer.nsecsElapsed() / 1e9);
        timer.start();
        TExport::Xlsx(dokument, xlsx);
        exportXlsx.push_back(timer.nsecsElapsed() / 1e9);
        timer.start();
        TExport::Csv(dokument, csv);
        exportCsv.push_back(timer.nsecsElapsed() / 1e9);
        items = TRozsah(dokument).Polozky().size();
    }

    // A workbook whose every price differs from the file's.
    {
        TKalkulaDokument dokument;
        dokument.OtevriSoubor(path);
        const TRozsah rozsah(dokument);
        for (const TRozsah::TPolozka& p : rozsah.Polozky())
            dokument.ZapisJCenuPolozky(p.Prvek, TextNaCislo(GetAttributeText(p.Prvek, "JCena"), 0) + 1.25);
        TExport::Xlsx(dokument, changed);
    }

    std::vector<double> readSame, readCsv, readChanged, apply, undo;
    size_t matched = 0, changes = 0, written = 0, focused = 0;
    for (int i = 0; i < runs; ++i) {
        TKalkulaDokument dokument;
        dokument.OtevriSoubor(path);
        TRekapitulace& rekapitulace = dokument.Rekapitulace();
        // The largest part focused, as in the window: its grid follows every
        // price written and taken back.
        int largest = -1;
        for (const int row : rekapitulace.Poradi())
            if (rekapitulace.Druh(row) == TRekapitulace::TDruh::Dil
                && (largest < 0 || rekapitulace.Soucty(row).Polozek > rekapitulace.Soucty(largest).Polozek))
                largest = row;
        if (largest >= 0)
            dokument.NactiDil(dokument.NodeList().GetNode(dokument.Tree().Value(largest, 7).toInt()));
        focused = static_cast<size_t>(dokument.Pol().RecordCount());
        std::vector<TZmena> zmeny;
        dokument.OnZmena = [&zmeny](const TZmena& zmena) { zmeny.push_back(zmena); };
        timer.start();
        const TImportCen::TZprava same = TImportCen::Nacti(xlsx, dokument);
        readSame.push_back(timer.nsecsElapsed() / 1e9);
        matched = static_cast<size_t>(same.Sparovanych);
        timer.start();
        TImportCen::Nacti(csv, dokument);
        readCsv.push_back(timer.nsecsElapsed() / 1e9);
        timer.start();
        const TImportCen::TZprava zprava = TImportCen::Nacti(changed, dokument);
        readChanged.push_back(timer.nsecsElapsed() / 1e9);
        changes = zprava.Zmeny.size();
        timer.start();
        written = static_cast<size_t>(TImportCen::Zapis(dokument, zprava));
        apply.push_back(timer.nsecsElapsed() / 1e9);
        // The window's undo of the import: every change taken back.
        timer.start();
        for (auto z = zmeny.rbegin(); z != zmeny.rend(); ++z)
            dokument.Obnov(*z, true);
        undo.push_back(timer.nsecsElapsed() / 1e9);
    }

    // The sheet alone, read in this process as the import did before its
    // child process, and through the child; the child's peak memory against
    // the workbook's XML inflated.
    std::vector<double> readDirect, readChild;
    for (int i = 0; i < runs; ++i) {
        timer.start();
        TSesit::NactiPrimo(xlsx);
        readDirect.push_back(timer.nsecsElapsed() / 1e9);
        timer.start();
        TSesit::Nacti(xlsx);
        readChild.push_back(timer.nsecsElapsed() / 1e9);
    }
    const long spicka = meric.Zmer(TPodprocesSesitu::Program(), xlsx);
    std::uint64_t inflated = 0;
    {
        QFile file(xlsx);
        file.open(QIODevice::ReadOnly);
        const QByteArray data = file.readAll();
        const TArchivZip zip(std::string_view(data.constData(), static_cast<size_t>(data.size())), xlsx);
        for (const TArchivZip::TCast& cast : zip.Casti())
            inflated += cast.Rozbaleno;
    }

    std::printf("%s (%.1f MB, %zu items), median of %d runs\n", qPrintable(QFileInfo(path).fileName()),
                QFileInfo(path).size() / 1e6, items, runs);
    std::printf("  open with totals               %7.2f s\n", Median(open));
    std::printf("  export XLSX                    %7.2f s  (%.1f MB; target <= 10 s)\n", Median(exportXlsx),
                QFileInfo(xlsx).size() / 1e6);
    std::printf("  export CSV                     %7.2f s  (%.1f MB)\n", Median(exportCsv), QFileInfo(csv).size() / 1e6);
    std::printf("  import XLSX, same prices       %7.2f s  %zu rows matched, nothing to write (target <= 10 s)\n",
                Median(readSame), matched);
    std::printf("  import CSV, same prices        %7.2f s\n", Median(readCsv));
    std::printf("  import XLSX, every price new   %7.2f s  report of %zu changes\n", Median(readChanged), changes);
    std::printf("    and their writing            %7.2f s  %zu prices written, a part of %zu items focused; together "
                "%.2f s (target <= 10 s)\n",
                Median(apply), written, focused, Median(readChanged) + Median(apply));
    std::printf("    and their undo               %7.2f s\n", Median(undo));
    std::printf("  sheet read in this process     %7.2f s\n", Median(readDirect));
    std::printf("  sheet read in a child process  %7.2f s  (%.2f times; target <= 1.3)\n", Median(readChild),
                Median(readChild) / Median(readDirect));
    std::printf("  peak memory of the child       %7.0f MB  (%.2f times the workbook's %.0f MB of inflated XML; "
                "target <= 3)\n",
                spicka / 1024.0, spicka * 1024.0 / static_cast<double>(inflated),
                inflated / 1e6);
    return 0;
}
