// Measures the totals on a large file: what their build adds to an open, an
// edit's update of the totals, and searches (the first one folds the texts).
// Prints medians and the construction's totals, which an independent sum of
// the file's attributes can be held against.
#include "Statistics.h"
#include "TSilentDialogs.h"
#include "common/TDialogService.h"
#include "document/TKalkulaDokument.h"
#include "document/TSchemaValidator.h"
#include "document/XmlNodeAccess.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <algorithm>
#include <cstdio>
#include <vector>

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    QStringList arguments = QCoreApplication::arguments().mid(1);
    int runs = 5;
    // "--runs N" is recognised only as the first two arguments; toInt gives 0 for a non-number,
    // which the runs < 1 check then rejects with exit code 2.
    if (arguments.size() >= 2 && arguments[0] == u"--runs") {
        runs = arguments[1].toInt();
        arguments = arguments.mid(2);
    }
    if (arguments.size() != 1 || runs < 1) {
        std::fprintf(stderr, "usage: kalkula_totals_bench [--runs N] FILE\n");
        return 2;
    }
    const QString path = arguments[0];
    TSilentDialogs dialogs;
    TDialogService::SetInstance(&dialogs);
    TKalkulaDokument dokument;
    // This reference is taken once before any open and is used after every later OtevriSoubor in
    // this function.
    TRekapitulace& rekapitulace = dokument.Rekapitulace();
    QElapsedTimer timer;

    // The open leaves the totals to their first use; that build is what
    // they add to it.
    std::vector<double> open, build;
    for (int i = 0; i < runs; ++i) {
        timer.start();
        dokument.OtevriSoubor(path);
        // The times are in milliseconds; each run reopens the file, so every build sample starts
        // from a fresh open.
        open.push_back(timer.nsecsElapsed() / 1e6);
        timer.start();
        dokument.Rekapitulace();
        build.push_back(timer.nsecsElapsed() / 1e6);
    }
    const double openMs = Median(open), buildMs = Median(build);
    // What the window's user waits for: the open and the silent structure check.
    const QString schema = QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("Kalkula.xsd"));
    std::vector<double> openCheck;
    // The loop runs only when Kalkula.xsd sits beside the executable; otherwise openCheck stays
    // empty and its line is not printed. The validation's errors and failure are discarded,
    // because only the elapsed time is wanted.
    for (int i = 0; i < runs && QFileInfo::exists(schema); ++i) {
        timer.start();
        dokument.OtevriSoubor(path);
        QList<TSchemaValidator::TError> errors;
        QString failure;
        TSchemaValidator::Validate(path, schema, &errors, &failure);
        openCheck.push_back(timer.nsecsElapsed() / 1e6);
    }

    // Edits in the largest part: each price typed, written and followed.
    dokument.Rekapitulace();
    // Picks the Dil row with the most items; the strict > keeps the first of equal rows. With no
    // Dil rows, largestRow stays -1 and write and update stay empty.
    int largestRow = -1;
    int most = -1;
    for (const int row : rekapitulace.Poradi()) {
        if (rekapitulace.Druh(row) != TRekapitulace::TDruh::Dil)
            continue;
        const int items = rekapitulace.Soucty(row).Polozek;
        if (items > most)
            most = items, largestRow = row;
    }
    std::vector<double> write, update;
    if (largestRow >= 0) {
        // The value in column 7 of that tree row is used as a node number for NodeList, and the
        // part loaded from it fills Pol.
        dokument.NactiDil(dokument.NodeList().GetNode(dokument.Tree().Value(largestRow, 7).toInt()));
        TRecordTable& pol = dokument.Pol();
        const int node = pol.NodeField();
        // At most 2,000 edits. Each record gets a distinct price, 100.25 + record (record 3 gets
        // 103.25), and the samples are in microseconds.
        const int edits = std::min(pol.RecordCount(), 2000);
        for (int record = 0; record < edits; ++record) {
            timer.start();
            dokument.ZapisJCenu(record, 100.25 + record);
            write.push_back(timer.nsecsElapsed() / 1e3);
            // The item's node comes from the record's node field, so the update alone can be timed
            // on the element that was just written.
            const pugi::xml_node item = dokument.NodeList().GetNode(pol.Value(record, node).toInt());
            timer.start();
            rekapitulace.PrvekZmenen(item);
            update.push_back(timer.nsecsElapsed() / 1e3);
        }
    }

    // The first search folds the texts of all items; measured on a fresh
    // open, then the folding alone.
    dokument.OtevriSoubor(path);
    dokument.Rekapitulace();
    timer.start();
    // This first search runs straight after the fresh open and build, so its time includes folding
    // the texts.
    const size_t firstFound = rekapitulace.Hledej(QStringLiteral("Hloubení rýh")).size();
    const double firstMs = timer.nsecsElapsed() / 1e6;
    std::vector<double> folding;
    for (int i = 0; i < runs; ++i) {
        // Sestav runs untimed before each PripravHledani, so only the folding lands in each
        // sample.
        rekapitulace.Sestav(dokument.Document().DocumentElement(), dokument.Tree(), dokument.NodeList());
        timer.start();
        rekapitulace.PripravHledani();
        folding.push_back(timer.nsecsElapsed() / 1e6);
    }
    // The queries vary in case, diacritics, digits and word count.
    const QStringList queries{QStringLiteral("hloubeni"), QStringLiteral("HLOUBENÍ RÝH 585"), QStringLiteral("1000"),
                              QStringLiteral("vykopku zeminy"), QStringLiteral("porotherm")};
    std::printf("%s (%.1f MB), median of %d runs\n", qPrintable(QFileInfo(path).fileName()),
                QFileInfo(path).size() / 1e6, runs);
    std::printf("  open (totals at first use) %7.1f ms\n", openMs);
    // The share is 100 × build / open; for example, a 12 ms build after a 400 ms open prints 3.0
    // %.
    std::printf("  totals build at first use %8.1f ms  = %.1f %% of the open (target <= 10 %%)\n", buildMs,
                100 * buildMs / openMs);
    if (!openCheck.empty())
        std::printf("  open + structure check    %8.1f ms; the build is %.1f %% of it\n", Median(openCheck),
                    100 * buildMs / Median(openCheck));
    std::printf("  price written and totals  %8.2f us  (99 %% below %.2f us), %zu edits\n", Median(write),
                Percentile99(write), write.size());
    std::printf("  totals update alone       %8.2f us  (99 %% below %.2f us; target well under 1 ms)\n", Median(update),
                Percentile99(update));
    std::printf("  first search after open   %8.1f ms  %zu found (target <= 300 ms)\n", firstMs, firstFound);
    std::printf("  of which folding the texts%8.1f ms\n", Median(folding));
    for (const QString& query : queries) {
        std::vector<double> times;
        size_t found = 0;
        // found keeps the count from the last run, and every run of the same query should give the
        // same count.
        for (int i = 0; i < runs; ++i) {
            timer.start();
            found = rekapitulace.Hledej(query).size();
            times.push_back(timer.nsecsElapsed() / 1e6);
        }
        std::printf("  search %-20s%8.1f ms  %zu found (target <= 300 ms)\n",
                    qPrintable(QLatin1Char('"') + query + QLatin1Char('"')), Median(times), found);
    }

    // Open afresh: the construction's totals as the file has them.
    dokument.OtevriSoubor(path);
    // Deti(-1) lists the top-level rows. The item and cost sums are printed with TCastka::Mist
    // places, and the base, VAT and total with two places.
    for (const int row : rekapitulace.Deti(-1)) {
        const TRekapitulace::TSoucty s = rekapitulace.Soucty(row);
        std::printf("  %s: items %s, costs %s + %s, base %s, VAT %s, total %s; %d items, %d unpriced\n",
                    qPrintable(rekapitulace.Klic(row)), qPrintable(s.Polozky.Text(TCastka::Mist)),
                    qPrintable(s.VedlejsiNaklady.Text(TCastka::Mist)), qPrintable(s.OstatniNaklady.Text(TCastka::Mist)),
                    qPrintable(s.Zaklad.Text(2)), qPrintable(s.Dph.Text(2)), qPrintable(s.Celkem.Text(2)),
                    s.Polozek, s.Neocenenych);
    }
    return 0;
}
