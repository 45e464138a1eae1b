// Measures, for each file given: the whole `kalkula tree` process against
// `xmllint --noout` (in turns), and in process the load, the focus of the
// largest part (items, classification, first item's quantity lines) and the
// save. Prints medians and the ratios the README quotes.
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
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <vector>

// Passed to posix_spawnp so that each child gets this process's environment.
extern char** environ;

namespace {

// One child's wall time and its peak resident size, as wait4 reports it in ru_maxrss.
struct TProcessRun {
    double Seconds = 0;
    long PeakKb = 0;
};

TProcessRun Spawn(const std::vector<std::string>& command)
{
    // posix_spawnp takes non-const char pointers; the strings stay owned by command, which
    // outlives the call.
    std::vector<char*> argv;
    for (const std::string& a : command)
        argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The child's stdout and stderr go to /dev/null, so its output adds no terminal time to the
    // measurement.
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    // The timer starts before the spawn, so process creation counts in the time.
    QElapsedTimer timer;
    timer.start();
    pid_t pid = 0;
    TProcessRun run;
    // A command that cannot start yields a run of 0 s and 0 kB.
    if (posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ) != 0) {
        std::fprintf(stderr, "cannot start %s\n", argv[0]);
        return run;
    }
    int status = 0;
    rusage usage{};
    // Blocks until the child exits, then collects that child's resource usage.
    wait4(pid, &status, 0, &usage);
    run.Seconds = timer.nsecsElapsed() / 1e9;
    run.PeakKb = usage.ru_maxrss;
    posix_spawn_file_actions_destroy(&actions);
    return run;
}

struct TResult {
    // Times in seconds; each is a median over the runs.
    double Tree = 0, Xmllint = 0, Load = 0, Focus = 0, FocusItems = 0, Save = 0, OpenCheck = 0, XmllintSchema = 0;
    long TreePeakKb = 0;
    qint64 Size = 0;
};

/// The processes, before this program has loaded anything: a child's peak
/// memory counts what the parent holds while it is being started.
void MeasureProcesses(const QString& path, int runs, TResult& r)
{
    r.Size = QFileInfo(path).size();
    const std::string file = path.toStdString();
    std::vector<double> tree, xmllint;
    for (int i = 0; i < runs; ++i) {
        // KALKULA_CLI names the program to run; each run starts it and then xmllint on the same
        // file.
        const TProcessRun t = Spawn({KALKULA_CLI, "tree", file});
        const TProcessRun x = Spawn({"xmllint", "--noout", file});
        tree.push_back(t.Seconds);
        xmllint.push_back(x.Seconds);
        // The peak is the largest over all runs, not a median.
        r.TreePeakKb = std::max(r.TreePeakKb, t.PeakKb);
    }
    r.Tree = Median(tree);
    r.Xmllint = Median(xmllint);
}

void Measure(const QString& path, int runs, TResult& r)
{
    const std::string file = path.toStdString();
    TKalkulaDokument dokument;
    std::vector<double> load, focus, save;
    QElapsedTimer timer;
    for (int i = 0; i < runs; ++i) {
        timer.start();
        // The same document object opens the file again on every run.
        dokument.OtevriSoubor(path);
        load.push_back(timer.nsecsElapsed() / 1e9);
    }
    r.Load = Median(load);

    // The part with the most items: where a click costs the most.
    pugi::xml_node largest;
    size_t most = 0;
    TRecordTable& tree_ = dokument.Tree();
    for (int row = 0; row < tree_.RecordCount(); ++row) {
        // Column 7 of a tree row holds the index that NodeList maps back to an XML node.
        const pugi::xml_node node = dokument.NodeList().GetNode(tree_.Value(row, 7).toInt());
        if (!NameIs(node, "DIL"))
            continue;
        // Only direct POLOZKA children of the part are counted.
        const size_t n = std::distance(node.children("POLOZKA").begin(), node.children("POLOZKA").end());
        if (n > most)
            most = n, largest = node;
    }
    // Takes four times as many samples as the other loops. With no DIL at all the loop is skipped
    // and Focus stays 0.
    for (int i = 0; i < runs * 4 && largest; ++i) {
        timer.start();
        dokument.NactiDil(largest);
        dokument.NactiPolozku();
        focus.push_back(timer.nsecsElapsed() / 1e9);
    }
    r.Focus = focus.empty() ? 0 : Median(focus);
    // The item count of the last part focused, printed next to its time.
    r.FocusItems = dokument.Pol().RecordCount();

    // The temporary folder and the saved file are removed when dir leaves scope; each run
    // overwrites the same target.
    QTemporaryDir dir;
    const QString target = dir.filePath(QStringLiteral("saved.Kalkula"));
    for (int i = 0; i < runs; ++i) {
        timer.start();
        dokument.Document().SaveToFile(target);
        save.push_back(timer.nsecsElapsed() / 1e9);
    }
    r.Save = Median(save);

    // Open plus the silent structure check, against xmllint validating the same file.
    const QString schema = QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("Kalkula.xsd"));
    std::vector<double> openCheck, xmllintSchema;
    for (int i = 0; i < runs; ++i) {
        timer.start();
        dokument.OtevriSoubor(path);
        QList<TSchemaValidator::TError> errors;
        QString failure;
        // Errors and failure are only collected so that the validation runs in full; the timing
        // ignores them.
        TSchemaValidator::Validate(path, schema, &errors, &failure);
        openCheck.push_back(timer.nsecsElapsed() / 1e9);
        // xmllint validates in the same iteration, so both sides alternate as in the process runs.
        xmllintSchema.push_back(Spawn({"xmllint", "--noout", "--schema", schema.toStdString(), file}).Seconds);
    }
    r.OpenCheck = Median(openCheck);
    r.XmllintSchema = Median(xmllintSchema);
}

} // namespace

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    QStringList files = QCoreApplication::arguments().mid(1);
    int runs = 5;
    if (files.size() >= 2 && files[0] == u"--runs") {
        // toInt gives 0 for text that is not a number, and the check below rejects that.
        runs = files[1].toInt();
        files = files.mid(2);
    }
    if (files.isEmpty() || runs < 1) {
        std::fprintf(stderr, "usage: kalkula_bench [--runs N] FILE [FILE_IN_ANOTHER_ENCODING ...]\n");
        return 2;
    }
    TSilentDialogs dialogs;
    // The silent service answers every box, so a notice cannot stall a run.
    TDialogService::SetInstance(&dialogs);

    std::vector<TResult> results(static_cast<size_t>(files.size()));
    // All files' process runs come first, before the first Measure.
    for (int i = 0; i < files.size(); ++i)
        MeasureProcesses(files[i], runs, results[static_cast<size_t>(i)]);
    for (int i = 0; i < files.size(); ++i) {
        const QString& file = files[i];
        TResult& r = results[static_cast<size_t>(i)];
        Measure(file, runs, r);
        // MB here means millions of bytes.
        std::printf("%s (%.1f MB), median of %d runs\n", qPrintable(QFileInfo(file).fileName()), r.Size / 1e6, runs);
        std::printf("  kalkula tree (process)   %8.3f s   xmllint --noout %8.3f s   ratio %.2f (target <= 0.30)\n",
                    r.Tree, r.Xmllint, r.Tree / r.Xmllint);
        // Kilobytes times 1024 give bytes to compare with the byte size; e.g. 300000 kB for a 100
        // MB file prints 292.969 MB and 3.07.
        std::printf("  kalkula tree peak memory %8.1f MB  = %.2f x file size (target <= 3.00)\n", r.TreePeakKb / 1024.0,
                    r.TreePeakKb * 1024.0 / r.Size);
        std::printf("  load (parse and walk)    %8.3f s\n", r.Load);
        std::printf("  focus part of %.0f items %8.2f ms  (target < 15 ms)\n", r.FocusItems, r.Focus * 1000);
        std::printf("  save                     %8.3f s   = %.2f x load (target <= 1.50)\n", r.Save, r.Save / r.Load);
        std::printf("  open + structure check   %8.3f s   xmllint --noout --schema %8.3f s   ratio %.2f (target <= 0.80)\n",
                    r.OpenCheck, r.XmllintSchema, r.OpenCheck / r.XmllintSchema);
    }
    // Each later file is compared with the first; e.g. a load of 1.2 s against 1.0 s prints 1.20.
    for (size_t i = 1; i < results.size(); ++i)
        std::printf("%s against %s: load %.2f x, tree process %.2f x, save %.2f x (target <= 1.50)\n",
                    qPrintable(QFileInfo(files[int(i)]).fileName()), qPrintable(QFileInfo(files[0]).fileName()),
                    results[i].Load / results[0].Load, results[i].Tree / results[0].Tree,
                    results[i].Save / results[0].Save);
    return 0;
}
