// The price book on a real bill, side by side with the sqlite3 shell: the
// commands `kalkula pricebook learn` and `fill` run as the user runs them
// (their wall time and peak memory), against the shell importing the same
// records into the same schema (the book's tables, its name table and
// trigram index) in one transaction, and the file's open in this process;
// then searches of every length in a book of a million records. A bill of
// many different names: kalkula_gen --names 110000 FILE.
#include "Statistics.h"
#include "TSilentDialogs.h"
#include "common/TDialogService.h"
#include "document/TKalkulaDokument.h"
#include "pricebook/TCenik.h"
#include "pricebook/TCenikDokumentu.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <cstdio>
#include <fcntl.h>
#include <set>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

// Times the price book's command-line learn and fill as the user runs them and sets them beside
// the sqlite3 shell importing the same records, then times searches in a book of a million
// records. The bill's priced records are taken once here and feed three paths: a CSV and script
// for the shell, the unpriced copy the fill reads, and the million-record book. Each child goes
// through Spust, which gives its wall time, its peak memory from time(1) and its exit code. TCenik
// only makes the empty schema the shell fills, so the shell and the book's commands write the same
// tables.
extern char** environ;

namespace {

// One child's run: Sekund and PametMb stay 0 and Kod stays -1 when the spawn fails; Kod is also -1
// when the child ends by a signal.
struct TBeh {
    double Sekund = 0;
    double PametMb = 0; // the child's peak
    int Kod = -1;
};

/// Runs a program to its end, stdin from a file (or none), stdout and
/// stderr to /dev/null; its own peak memory through time(1): a child's
/// own figure from wait4 starts at this process's peak, which holds the
/// bill three times.
TBeh Spust(const QStringList& argumenty, const QString& vstup = QString())
{
    // Holds time's report only until it is read below; the folder goes when Spust returns.
    QTemporaryDir dir;
    const QString pamet = dir.filePath(QStringLiteral("pamet"));
    // time -f %M -o FILE writes the child's maximum resident size in kilobytes to FILE, apart from
    // the child's own output, which goes to /dev/null.
    std::vector<QByteArray> texty{"/usr/bin/time", "-f", "%M", "-o", QFile::encodeName(pamet)};
    for (const QString& a : argumenty)
        texty.push_back(QFile::encodeName(a));
    // The pointers point into texty's arrays, so texty must outlive the spawn; exec needs the
    // closing nullptr.
    std::vector<char*> argv;
    for (QByteArray& t : texty)
        argv.push_back(t.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t akce;
    posix_spawn_file_actions_init(&akce);
    const QByteArray vstupCesta = vstup.isEmpty() ? QByteArray("/dev/null") : QFile::encodeName(vstup);
    posix_spawn_file_actions_addopen(&akce, 0, vstupCesta.constData(), O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&akce, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&akce, 2, "/dev/null", O_WRONLY, 0);
    TBeh beh;
    QElapsedTimer hodiny;
    hodiny.start();
    pid_t pid = 0;
    // posix_spawn does not search PATH, so argv[0] must be a full path.
    if (posix_spawn(&pid, argv[0], &akce, nullptr, argv.data(), environ) != 0) {
        posix_spawn_file_actions_destroy(&akce);
        return beh;
    }
    posix_spawn_file_actions_destroy(&akce);
    int stav = 0;
    waitpid(pid, &stav, 0);
    beh.Sekund = hodiny.nsecsElapsed() / 1e9;
    QFile zprava(pamet);
    if (zprava.open(QIODevice::ReadOnly))
        beh.PametMb = zprava.readAll().trimmed().split('\n').last().toDouble() / 1024.0;
    beh.Kod = WIFEXITED(stav) ? WEXITSTATUS(stav) : -1;
    return beh;
}

/// A CSV cell for the shell's import.
QByteArray Bunka(const QString& text)
{
    // Quotes are doubled and the whole cell quoted, so commas and line breaks stay in one cell:
    // a"b,c becomes "a""b,c".
    QByteArray b = text.toUtf8();
    b.replace('"', "\"\"");
    return '"' + b + '"';
}

} // namespace

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    QStringList arguments = QCoreApplication::arguments().mid(1);
    int runs = 3;
    // --runs is read only as the first of exactly three arguments.
    if (arguments.size() == 3 && arguments[0] == u"--runs") {
        runs = arguments[1].toInt();
        arguments = arguments.mid(2);
    }
    if (arguments.size() != 1 || runs < 1) {
        std::fprintf(stderr, "usage: kalkula_cenikshell_bench [--runs N] FILE\n");
        return 2;
    }
    const QString kalkula = QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("../cli/kalkula"));
    TSilentDialogs dialogs;
    TDialogService::SetInstance(&dialogs);
    QTemporaryDir dir;
    const QString path = arguments[0];
    // In MiB, as time's kilobytes divided by 1024 are, so the memory ratios compare like with
    // like.
    const double souborMb = QFileInfo(path).size() / 1048576.0;

    // The file's open, in this process.
    std::vector<double> otevreni;
    // The document is destroyed after its time is taken, so its teardown is not counted.
    for (int i = 0; i < runs; ++i) {
        QElapsedTimer hodiny;
        hodiny.start();
        TKalkulaDokument d;
        d.OtevriSoubor(path);
        otevreni.push_back(hodiny.nsecsElapsed() / 1e9);
    }
    TKalkulaDokument ocenena;
    ocenena.OtevriSoubor(path);
    const std::vector<TCenik::TZaznam> zaznamy = TCenikDokumentu::Zaznamy(ocenena, ocenena.Rekapitulace().PrvkyPolozek());
    // Counts the distinct folded names for the header line; equal foldings count once.
    std::set<std::string> nazvy;
    for (const TCenik::TZaznam& z : zaznamy)
        nazvy.insert(TCenik::SlozenyNazev(z.Nazev));
    // The unpriced copy the fill reads.
    const QString neocenena = dir.filePath(QStringLiteral("neocenena.Kalkula"));
    {
        // Saved to a file because the fill runs in a child process that reads it from disk.
        TKalkulaDokument d;
        d.OtevriSoubor(path);
        std::vector<std::pair<pugi::xml_node, double>> nuly;
        for (const pugi::xml_node& p : d.Rekapitulace().PrvkyPolozek())
            nuly.emplace_back(p, 0.0);
        d.ZapisJCenyPolozek(nuly);
        d.Document().SaveToFile(neocenena);
    }
    // The same records for the shell, the folded names and keys made here
    // as the book makes them (the shell cannot fold).
    const QString csv = dir.filePath(QStringLiteral("zaznamy.csv"));
    {
        QFile f(csv);
        f.open(QIODevice::WriteOnly);
        QByteArray radky;
        for (const TCenik::TZaznam& z : zaznamy) {
            radky += Bunka(z.Cislo) + ',' + Bunka(z.MJ) + ',' + Bunka(z.Nazev) + ','
                + Bunka(QString::fromStdString(TCenik::SlozenyNazev(z.Nazev))) + ',' + Bunka(z.JCena) + ','
                + Bunka(z.ObchNazev) + ',' + Bunka(z.Klic) + '\n';
            // Written in blocks of about 1 MiB, so the buffer never holds the whole CSV.
            if (radky.size() > (1 << 20)) {
                f.write(radky);
                radky.clear();
            }
        }
        f.write(radky);
    }
    // The shell's one source row takes its date and building number from this record, as every
    // record of the bill shares them.
    const TCenik::TZaznam& prvni = zaznamy.front();
    const QString skript = dir.filePath(QStringLiteral("import.sql"));
    {
        QFile f(skript);
        f.open(QIODevice::WriteOnly);
        // WHERE true lets SQLite parse ON CONFLICT after a SELECT as an upsert and not as a join's
        // ON; conflicting rows are skipped instead of ending the transaction.
        f.write(QStringLiteral("PRAGMA synchronous=NORMAL;\nPRAGMA cache_size=-65536;\n"
                               "CREATE TEMP TABLE r (cislo, mj, nazev, nazev_slozeny, jcena, obch_nazev, klic);\n"
                               ".import --csv %1 r\n"
                               "BEGIN IMMEDIATE;\n"
                               "INSERT INTO zdroje (id, datum, stavba_cislo, stavba_nazev, soubor, uzivatel) "
                               "VALUES (1, '%2', '%3', '', '', '');\n"
                               "INSERT INTO ceny (zdroj, cislo, mj, nazev, nazev_slozeny, jcena, obch_nazev, klic) "
                               "SELECT 1, cislo, mj, nazev, nazev_slozeny, jcena, obch_nazev, klic FROM r WHERE true "
                               "ON CONFLICT DO NOTHING;\n"
                               "INSERT INTO nazvy (slozeny) SELECT nazev_slozeny FROM r WHERE nazev_slozeny <> '' "
                               "ON CONFLICT DO NOTHING;\n"
                               "COMMIT;\n")
                    .arg(csv, prvni.Datum.toUTC().toString(Qt::ISODateWithMs), prvni.StavbaCislo)
                    .toUtf8());
    }

    std::vector<double> learn, fill, shell, learnMb, fillMb;
    int kodLearn = -1, kodFill = -1, kodShell = -1;
    for (int i = 0; i < runs; ++i) {
        // A new file each run, so every learn starts from an empty book.
        const QString kniha = dir.filePath(QStringLiteral("kniha%1.sqlite").arg(i));
        const TBeh l = Spust({kalkula, QStringLiteral("pricebook"), QStringLiteral("learn"), path, QStringLiteral("--book"), kniha});
        learn.push_back(l.Sekund);
        learnMb.push_back(l.PametMb);
        kodLearn = l.Kod;
        const TBeh f = Spust({kalkula, QStringLiteral("pricebook"), QStringLiteral("fill"), neocenena, QStringLiteral("-o"),
                              dir.filePath(QStringLiteral("vyplnena.Kalkula")), QStringLiteral("--book"), kniha});
        fill.push_back(f.Sekund);
        fillMb.push_back(f.PametMb);
        kodFill = f.Kod;
        // The shell into the same schema, empty.
        const QString prazdna = dir.filePath(QStringLiteral("shell%1.sqlite").arg(i));
        { TCenik schema(prazdna); }
        // The script goes in as the shell's stdin.
        const TBeh s = Spust({QStringLiteral("/usr/bin/sqlite3"), prazdna}, skript);
        shell.push_back(s.Sekund);
        kodShell = s.Kod;
        // Checked on the first run only: a count different from the records is reported on stderr
        // and the run goes on.
        if (i == 0) {
            const qint64 pocet = TCenik(prazdna).Pocet();
            if (pocet != qint64(zaznamy.size()))
                std::fprintf(stderr, "the shell imported %lld of %zu records\n", static_cast<long long>(pocet), zaznamy.size());
        }
    }
    // The shell's median is the denominator of every ratio printed below.
    const double s = Median(shell);
    std::printf("%s (%.1f MB), %zu priced items, %zu different names, median of %d runs\n",
                qPrintable(QFileInfo(path).fileName()), souborMb, zaznamy.size(), nazvy.size(), runs);
    // One run, not a median: its time and peak stand beside this process's open.
    const TBeh otevreniPrikazem = Spust({kalkula, QStringLiteral("totals"), path});
    std::printf("  the file's open in a process          %7.3f s (kalkula totals: %.3f s, peak %.0f MB = %.2f x file)\n",
                Median(otevreni), otevreniPrikazem.Sekund, otevreniPrikazem.PametMb, otevreniPrikazem.PametMb / souborMb);
    std::printf("  sqlite3 shell import, same schema     %7.3f s (exit %d)\n", s, kodShell);
    std::printf("  kalkula pricebook learn               %7.3f s = %.2f x shell (target <= 1.5), peak %.0f MB = %.2f x file "
                "(target <= 3) (exit %d)\n",
                Median(learn), Median(learn) / s, Median(learnMb), Median(learnMb) / souborMb, kodLearn);
    std::printf("  kalkula pricebook fill                %7.3f s = %.2f x shell (target <= 1.5), %.2f x open (target <= 3), "
                "peak %.0f MB = %.2f x file (target <= 3) (exit %d)\n",
                Median(fill), Median(fill) / s, Median(fill) / Median(otevreni), Median(fillMb), Median(fillMb) / souborMb,
                kodFill);

    // Searches of every length in a book of a million records.
    const QString velka = dir.filePath(QStringLiteral("milion.sqlite"));
    {
        TCenik cenik(velka);
        std::vector<TCenik::TZaznam> milion;
        milion.reserve(1000000);
        // Records cycle through the bill's; the key is the index, so all million are distinct.
        // With three records, record 5 copies record 2 with " č. 5" added to its name.
        for (int i = 0; i < 1000000; ++i) {
            TCenik::TZaznam z = zaznamy[static_cast<size_t>(i) % zaznamy.size()];
            z.Klic = QString::number(i);
            z.Nazev = z.Nazev + QStringLiteral(" č. %1").arg(i);
            milion.push_back(std::move(z));
        }
        cenik.Pridej(milion);
    }
    // One book serves all searches, so only the first search can pay for opening the database.
    const TCenik cenik(velka);
    for (const QString& hledane : {QStringLiteral("h"), QStringLiteral("1"), QStringLiteral("hl"), QStringLiteral("10"),
                                   QStringLiteral("xq"), QStringLiteral("hlo"), QStringLiteral("1000"),
                                   QStringLiteral("č. 999999"), QStringLiteral("hloubení rýh")}) {
        std::vector<double> hledani;
        size_t nalezeno = 0;
        // Three times the runs per term; the count printed is the last search's.
        for (int i = 0; i < runs * 3; ++i) {
            QElapsedTimer hodiny;
            hodiny.start();
            nalezeno = cenik.Hledej(hledane).size();
            hledani.push_back(hodiny.nsecsElapsed() / 1e6);
        }
        // The padding width of 14 less the term's length lines up the columns for terms shorter
        // than 14 characters.
        std::printf("  search \"%s\" in 1,000,000 records %*s%7.1f ms, %zu found (target <= 50 ms)\n", qPrintable(hledane),
                    int(14 - hledane.size()), "", Median(hledani), nalezeno);
    }
    TDialogService::SetInstance(nullptr);
    return 0;
}
