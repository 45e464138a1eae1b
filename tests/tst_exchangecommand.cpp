/*
 * Runs the built command-line program as a child process and checks its export, prices and pdf
 * subcommands by exit code, standard error, standard output and the files left in a temporary
 * folder. Helpers in the anonymous namespace find the sample files, read a row's key from the
 * `tree` subcommand, count PDF pages with pdfinfo, and rewrite decimals as the Czech print shows
 * them, so that text pulled out of a PDF by pdftotext can be matched. Data-driven tests use
 * placeholder arguments (OUT, IN, LINK, SHEET) that each test turns into paths inside a fresh
 * folder. Several tests compare the folder's listing before and after a run, so a failed run must
 * leave no output and no temporary file behind.
 */
#include "TTestFiles.h"
#include "TTestSheets.h"
#include "document/NumberText.h"
#include "exchange/TSesit.h"

#include <QDir>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

using namespace TTestSheets;

namespace {

// The program's path comes from the string macro KALKULA_CLI. The result carries ExitCode, Out and
// Err, and every test below checks these.
TTestFiles::TRun Kalkula(const QStringList& arguments)
{
    return TTestFiles::Run(QStringLiteral(KALKULA_CLI), arguments);
}

QString Sample()
{
    return QStringLiteral(KALKULA_SOURCE_DIR "/samples/MaterskaSkola.Kalkula");
}

// Returns -1 when pdfinfo prints no "Pages:" line. A comparison with a real page count then fails
// instead of passing by chance.
int PdfPages(const QString& path)
{
    const TTestFiles::TRun run = TTestFiles::Run(QStringLiteral("pdfinfo"), {path});
    const QRegularExpressionMatch m = QRegularExpression(QStringLiteral("Pages:\\s+(\\d+)")).match(run.Out);
    return m.hasMatch() ? m.captured(1).toInt() : -1;
}

/// A construction in the billions: amounts up to 10^15, a long quantity, an
/// item whose price and one whose rate the totals leave out.
QString Miliardy()
{
    return QStringLiteral(KALKULA_SOURCE_DIR "/tests/data/miliardy.Kalkula");
}

/// The tree's KeyID of the first row whose Cislo and Nazev are these.
QString Key(const QString& cislo, const QString& nazev, const QString& path = Sample())
{
    // A `tree` line is tab-separated. Only lines with exactly five cells count: the key in cell 0,
    // Cislo in cell 3, Nazev in cell 4. When no row matches, the result is an empty string, and a
    // caller would pass that as the value of --soupis.
    for (const QString& line : Kalkula({QStringLiteral("tree"), path}).Out.split(u'\n')) {
        const QStringList cells = line.split(u'\t');
        if (cells.size() == 5 && cells[3] == cislo && cells[4] == nazev)
            return cells[0];
    }
    return {};
}

/// Any run of spaces (a line break, a no-break space) as one space: the
/// words and numbers of a PDF's text, whatever room lies between them.
QString OneSpace(QString text)
{
    return text.replace(QRegularExpression(QStringLiteral("[\\s\\x{00A0}\\x{202F}]+")), QStringLiteral(" "));
}

/// A decimal text with "." as a Czech print writes it: "-1234567.5" → "-1 234 567,5".
QString Czech(const QString& text)
{
    // The sign is split off first so that the digit grouping only ever sees digits.
    const bool minus = text.startsWith(u'-');
    QString whole = text.section(u'.', 0, 0).mid(minus ? 1 : 0);
    // Spaces are inserted from the right, so each insert leaves the positions still to be visited
    // unchanged. "1234567": i=4 gives "1234 567", i=1 gives "1 234 567", and i=-2 ends the loop.
    // With six digits, i reaches 0 and no leading space is added.
    for (qsizetype i = whole.size() - 3; i > 0; i -= 3)
        whole.insert(i, u' ');
    // The fraction is added after a comma only when the text has a "." in it. "42" stays "42" and
    // "0.5" becomes "0,5".
    return (minus ? QStringLiteral("-") : QString()) + whole
        + (text.contains(u'.') ? u',' + text.section(u'.', 1) : QString());
}

} // namespace

// Qt Test runs each private slot as a test case. A slot ending in _data supplies the rows for the
// slot of the same name.
class TstExchangeCommand : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void wrongUse_data();
    void wrongUse();
    void exportWritesTheItems_data();
    void exportWritesTheItems();
    void pricesPrintsTheReportAndSaves();
    void pricesReadsPrintedDoubles();
    void pricesWithoutChangeWritesNothing();
    void pdfOfABill();
    void pdfPrintsEveryNumberWhole_data();
    void pdfPrintsEveryNumberWhole();
    void handedOverThroughALink();
    void outputThatIsAnInput_data();
    void outputThatIsAnInput();
    void severalOutputsAllOrNone_data();
    void severalOutputsAllOrNone();
    void foreignRoot_data();
    void foreignRoot();
};

// Each row gives the arguments, the expected exit code and a fragment that must appear in standard
// error. The rows use 2 for wrong use (a missing argument, an unknown or repeated option, a key
// that is no bill) and 1 for a file that is missing or cannot be written. Pairs with the same
// arguments check both the usage text "Použití" and the specific message.
void TstExchangeCommand::wrongUse_data()
{
    QTest::addColumn<QStringList>("arguments"); // OUT stands for a file in a fresh folder
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("message");
    const QString sample = Sample();
    QTest::newRow("export without an output") << QStringList{"export", sample} << 2 << "Použití";
    QTest::newRow("export without an output, named") << QStringList{"export", sample} << 2 << "chybí výstup";
    QTest::newRow("export with an unknown option") << QStringList{"export", sample, "--ods", "OUT"} << 2 << "Použití";
    QTest::newRow("export with an unknown option, named")
        << QStringList{"export", sample, "--ods", "OUT"} << 2 << "neznámá volba --ods";
    QTest::newRow("export with an option twice")
        << QStringList{"export", sample, "--csv", "OUT", "--csv", "OUT"} << 2 << "Použití";
    QTest::newRow("export with an option twice, named")
        << QStringList{"export", sample, "--csv", "OUT", "--csv", "OUT"} << 2 << "volba --csv je uvedena dvakrát";
    QTest::newRow("export without its file") << QStringList{"export", "--csv", "OUT"} << 2 << "chybí SOUBOR";
    QTest::newRow("export of a missing file") << QStringList{"export", "chybi.Kalkula", "--csv", "OUT"} << 1 << "chybi";
    QTest::newRow("export of a key that is no bill")
        << QStringList{"export", sample, "--xlsx", "OUT", "--soupis", "STAVBA"} << 2 << "není klíčem soupisu";
    QTest::newRow("export into a missing folder")
        << QStringList{"export", sample, "--xlsx", "OUT/chybi/x.xlsx"} << 1 << "nelze zapsat";
    QTest::newRow("prices without an output") << QStringList{"prices", sample, "--from", "OUT"} << 2 << "Použití";
    QTest::newRow("prices with --partial twice")
        << QStringList{"prices", sample, "--from", "OUT", "-o", "OUT", "--partial", "--partial"} << 2 << "Použití";
    QTest::newRow("prices with --partial twice, named")
        << QStringList{"prices", sample, "--from", "OUT", "-o", "OUT", "--partial", "--partial"} << 2
        << "volba --partial je uvedena dvakrát";
    QTest::newRow("prices, an option without its value")
        << QStringList{"prices", sample, "-o", "OUT", "--from"} << 2 << "volbě --from chybí hodnota";
    QTest::newRow("prices from a missing sheet")
        << QStringList{"prices", sample, "--from", "OUT/chybi.xlsx", "-o", "OUT"} << 1 << "neexistuje";
    QTest::newRow("pdf without an output") << QStringList{"pdf", sample} << 2 << "Použití";
    QTest::newRow("pdf of a key that is no bill")
        << QStringList{"pdf", sample, "-o", "OUT", "--soupis", "X"} << 2 << "není klíčem soupisu";
}

void TstExchangeCommand::wrongUse()
{
    QFETCH(QStringList, arguments);
    QFETCH(int, exitCode);
    QFETCH(QString, message);
    QTemporaryDir dir;
    const QString out = dir.filePath(QStringLiteral("vystup"));
    // A substring replace is used, so "OUT/chybi/x.xlsx" also becomes a path inside the temporary
    // folder, in a subfolder that does not exist.
    for (QString& a : arguments)
        a.replace(QStringLiteral("OUT"), out);
    const TTestFiles::TRun run = Kalkula(arguments);
    QCOMPARE(run.ExitCode, exitCode);
    QVERIFY2(run.Err.contains(message), qPrintable(run.Err));
    // Wrong use must print nothing to standard output and must create neither the output nor any
    // temporary file. The empty folder listing below checks the files.
    QVERIFY(run.Out.isEmpty());
    QCOMPARE(QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), QStringList());
}

// The whole sample has 19 items and its bill 01 "Stavební část" has 11. One run writes both
// formats so that their row counts can be compared with each other.
void TstExchangeCommand::exportWritesTheItems_data()
{
    QTest::addColumn<QString>("cislo");
    QTest::addColumn<QString>("nazev");
    QTest::addColumn<int>("items");
    QTest::newRow("whole construction") << QString() << QString() << 19;
    QTest::newRow("one bill") << QStringLiteral("01") << QStringLiteral("Stavební část") << 11;
}

void TstExchangeCommand::exportWritesTheItems()
{
    QFETCH(QString, cislo);
    QFETCH(QString, nazev);
    QFETCH(int, items);
    QTemporaryDir dir;
    const QString xlsx = dir.filePath(QStringLiteral("a.xlsx"));
    const QString csv = dir.filePath(QStringLiteral("a.csv"));
    QStringList arguments{QStringLiteral("export"), Sample(), QStringLiteral("--xlsx"), xlsx, QStringLiteral("--csv"),
                          csv};
    // An empty Cislo means no --soupis option, so the whole construction is exported.
    if (!cislo.isEmpty())
        arguments << QStringLiteral("--soupis") << Key(cislo, nazev);
    const TTestFiles::TRun run = Kalkula(arguments);
    QCOMPARE(run.ExitCode, 0);
    QCOMPARE(run.Err, QString());
    // The order of the confirmation lines follows the order of the options: XLSX first, then CSV.
    QCOMPARE(run.Out, QStringLiteral("Sešit XLSX uložen do %1\nText CSV uložen do %2\n").arg(xlsx, csv));
    // Both outputs are read back through TSesit::Nacti. This shows that the same reader accepts
    // the workbook and the CSV.
    for (const QString& path : {xlsx, csv}) {
        const TSesit sesit = TSesit::Nacti(path);
        const TSesit::TList& list = sesit.Listy().back();
        QCOMPARE(list.Bunky.back().Radek, items); // below the header
    }
    // The CSV must start with a UTF-8 byte order mark and a semicolon-separated header beginning
    // with Objekt.
    QVERIFY(TTestFiles::ReadFile(csv).startsWith("\xEF\xBB\xBFObjekt;Soupis;Dil;PoradoveCislo;"));
}

void TstExchangeCommand::pricesPrintsTheReportAndSaves()
{
    QTemporaryDir dir;
    const QString sheet = dir.filePath(QStringLiteral("ceny.xlsx"));
    const QString out = dir.filePath(QStringLiteral("ocenene.Kalkula"));
    // The sheet has one usable row (P1009 at 120), one UID that matches no item (P9999), and one
    // price that is text ("drahé"). Together they give one line each of ZMENA, NESPAROVANO and
    // CHYBA.
    const TGrid grid{{TCell::OfText(QStringLiteral("UID")), TCell::OfText(QStringLiteral("JCena"))},
                     {TCell::OfText(QStringLiteral("P1009")), TCell::OfNumber(120)},
                     {TCell::OfText(QStringLiteral("P9999")), TCell::OfNumber(1)},
                     {TCell::OfText(QStringLiteral("P1001")), TCell::OfText(QStringLiteral("drahé"))}};
    QVERIFY(WriteXlsx(sheet, {{QStringLiteral("Ceny"), grid}}));
    // Rows that cannot be used: the report, nothing written, status 3.
    const TTestFiles::TRun refused = Kalkula({QStringLiteral("prices"), Sample(), QStringLiteral("--from"), sheet,
                                              QStringLiteral("-o"), out});
    // Exit status 3 marks a run that had rows it could not use. Without --partial the report still
    // goes to standard output, but no file is written.
    QCOMPARE(refused.ExitCode, 3);
    QVERIFY2(refused.Err.contains(QStringLiteral("nic se nezapisuje")), qPrintable(refused.Err));
    QVERIFY(refused.Out.contains(QStringLiteral("ZMENA\t2\t")));
    QVERIFY(!QFileInfo::exists(out));

    // --partial writes the rest, and the status still tells it was partial.
    const TTestFiles::TRun run = Kalkula({QStringLiteral("prices"), Sample(), QStringLiteral("--from"), sheet,
                                          QStringLiteral("-o"), out, QStringLiteral("--partial")});
    // With --partial the usable price is written, yet the status stays 3. Standard error stays
    // empty because this is no longer a refusal.
    QCOMPARE(run.ExitCode, 3);
    QCOMPARE(run.Err, QString());
    const QStringList lines = run.Out.split(u'\n', Qt::SkipEmptyParts);
    QVERIFY(lines.first().contains(QStringLiteral("list Ceny, záhlaví na řádku 1")));
    QCOMPARE(lines.filter(QRegularExpression(QStringLiteral("^ZMENA\\t"))),
             QStringList{QStringLiteral("ZMENA\t2\tD5\t3\t998766202\tP1009\t0\t120")});
    QCOMPARE(lines.filter(QRegularExpression(QStringLiteral("^NESPAROVANO\\t"))),
             QStringList{QStringLiteral("NESPAROVANO\t3\tUID P9999\tžádná položka nemá toto UID")});
    QCOMPARE(lines.filter(QRegularExpression(QStringLiteral("^CHYBA\\t"))),
             QStringList{QStringLiteral("CHYBA\t4\tB\tdrahé\tnení číslo")});
    // Two items are reported as NEOCENENO, that is, still without a price after the import.
    QCOMPARE(lines.filter(QRegularExpression(QStringLiteral("^NEOCENENO\\t"))).size(), 2);
    QVERIFY(lines.last().contains(QStringLiteral("Zapsána 1 cena do ")));

    // Only the item's JCena and Cena differ from the file.
    QByteArray expected = TTestFiles::ReadFile(Sample());
    const QByteArray before = R"(Mnozstvi="3.5" JHmotnost="0" JDemontazniHmotnost="0" SazbaDPH="21" JCena="0" Cena="0")";
    QCOMPARE(expected.count(before), 1);
    expected.replace(before, R"(Mnozstvi="3.5" JHmotnost="0" JDemontazniHmotnost="0" SazbaDPH="21" JCena="120" Cena="420")");
    QCOMPARE(TTestFiles::ReadFile(out), expected);
}

void TstExchangeCommand::pricesReadsPrintedDoubles()
{
    // Gnumeric's CSV writes the typed 89.9 as the double prints at 16 digits.
    QTemporaryDir dir;
    const QString sheet = dir.filePath(QStringLiteral("ceny.csv"));
    const QString out = dir.filePath(QStringLiteral("ocenene.Kalkula"));
    // This sheet is comma-separated, unlike the semicolon sheets elsewhere, so the reader must
    // accept both.
    QVERIFY(TTestFiles::WriteFile(sheet, "UID,JCena\nP1009,89.90000000000001\n"));
    const TTestFiles::TRun run = Kalkula({QStringLiteral("prices"), Sample(), QStringLiteral("--from"), sheet,
                                          QStringLiteral("-o"), out});
    QCOMPARE(run.ExitCode, 0);
    const QStringList lines = run.Out.split(u'\n', Qt::SkipEmptyParts);
    // The 16-digit text 89.90000000000001 is taken as 89.9 and reported as a DVOJKOVE line for row
    // 2, column B. The summary then counts one such value.
    QCOMPARE(lines.filter(QRegularExpression(QStringLiteral("^DVOJKOVE\\t"))),
             QStringList{QStringLiteral("DVOJKOVE\t2\tB\t89.90000000000001\tzápis dvojkového čísla, čten jako 89.9")});
    QCOMPARE(lines.filter(QRegularExpression(QStringLiteral("^ZMENA\\t"))),
             QStringList{QStringLiteral("ZMENA\t2\tD5\t3\t998766202\tP1009\t0\t89.9")});
    QVERIFY(!lines.filter(QStringLiteral("čtených nejkratším tvarem (DVOJKOVE): 1")).isEmpty());
    // The same item has Mnozstvi 3.5, so Cena = 3.5 × 89.9 = 314.65. The exact decimal shows that
    // the shortest form, not the printed double, was stored.
    QVERIFY(TTestFiles::ReadFile(out).contains(R"(SazbaDPH="21" JCena="89.9" Cena="314.65")"));
}

void TstExchangeCommand::pricesWithoutChangeWritesNothing()
{
    QTemporaryDir dir;
    const QString csv = dir.filePath(QStringLiteral("a.csv"));
    const QString out = dir.filePath(QStringLiteral("ocenene.Kalkula"));
    // Round trip: the program's own CSV export, read back as a price sheet, pairs all 19 rows and
    // changes none. The run exits 0 and writes no file.
    QCOMPARE(Kalkula({QStringLiteral("export"), Sample(), QStringLiteral("--csv"), csv}).ExitCode, 0);
    const TTestFiles::TRun run
        = Kalkula({QStringLiteral("prices"), Sample(), QStringLiteral("--from"), csv, QStringLiteral("-o"), out});
    QCOMPARE(run.ExitCode, 0);
    QVERIFY2(run.Out.contains(QStringLiteral("Řádků 19: spárováno 19 (nová cena 0, beze změny 19, bez ceny 0)")),
             qPrintable(run.Out));
    QVERIFY(run.Out.contains(QStringLiteral("se nezapisuje")));
    QVERIFY(!QFileInfo::exists(out));

    // A sheet without a header changes nothing either, and says why.
    QVERIFY(TTestFiles::WriteFile(csv, "Kód;Cena\nP1001;10\n"));
    const TTestFiles::TRun refused
        = Kalkula({QStringLiteral("prices"), Sample(), QStringLiteral("--from"), csv, QStringLiteral("-o"), out});
    QCOMPARE(refused.ExitCode, 1);
    QVERIFY2(refused.Err.contains(QStringLiteral("nemá rozpoznatelné záhlaví")), qPrintable(refused.Err));
    QVERIFY(!QFileInfo::exists(out));
}

void TstExchangeCommand::pdfOfABill()
{
    QTemporaryDir dir;
    const QString whole = dir.filePath(QStringLiteral("stavba.pdf"));
    const QString bill = dir.filePath(QStringLiteral("soupis.pdf"));
    const TTestFiles::TRun run = Kalkula({QStringLiteral("pdf"), Sample(), QStringLiteral("-o"), whole});
    QCOMPARE(run.ExitCode, 0);
    QCOMPARE(run.Out, QStringLiteral("PDF uloženo do %1\n").arg(whole));
    // Key finds bill 02 by its Cislo and Nazev in the sample's tree, and the --soupis option then
    // limits the PDF to that bill.
    QCOMPARE(Kalkula({QStringLiteral("pdf"), Sample(), QStringLiteral("-o"), bill, QStringLiteral("--soupis"),
                      Key(QStringLiteral("02"), QStringLiteral("Zdravotně technické instalace"))})
                 .ExitCode,
             0);
    // The cover sheet, the recapitulation and the bill's page; the whole: a page more for each of the six bills.
    QCOMPARE(PdfPages(bill), 3);
    QCOMPARE(PdfPages(whole), 8);
}

void TstExchangeCommand::pdfPrintsEveryNumberWhole_data()
{
    // Each row's strings are compared against the PDF text after OneSpace has flattened it. So a
    // value must appear with single spaces between its parts, however the page lays them out.
    QTest::addColumn<QString>("bill"); // Cislo and Nazev of a bill; empty: the whole construction
    QTest::addColumn<QStringList>("rows"); // Prvek and Cislo of the rows of `kalkula totals` the print covers
    QTest::addColumn<QStringList>("items"); // quantity, unit price and price of each item as printed, with the mark
    QTest::addColumn<QStringList>("notes"); // the reasons of the marks
    QTest::addColumn<QStringList>("wrapped"); // numbers too long for the page: on lines of their own
    const QStringList bill01{"1 000 000,123456 999 999,99 1 000 000 113 456,00",
                             "1,000 899 999 999 999 999,99 899 999 999 999 999,99",
                             "2,000 600 000 000 000 000,00 1 200 000 000 000 000 *", "1,000 5,00 5,00 **"};
    const QStringList bill02{"3,000 123 456 789 012,35 370 370 367 037,04", "2,500 4 000 000 000,00 10 000 000 000,01"};
    // In a smaller type.
    const QStringList bill03{"1 234 567 890,12345678901234567 1,00 1 234 567 890,12"};
    // A quantity of "0," followed by 59 zeros and a 1 is too long for its column. It must be
    // printed over several lines and never cut short.
    const QStringList bill04{"0," + QString(59, u'0') + "1"};
    const QStringList notes{"* Cena od 10^15 výše: položka není v součtech zahrnuta.",
                            "** Sazba DPH mimo rozsah součtů: položka není v součtech zahrnuta."};
    // The whole construction covers every row of the totals from STAVBA down, in the order
    // `totals` prints them. It also shows every item of bills 01 to 03, both notes, and bill 04's
    // wrapped quantity.
    QTest::newRow("whole construction")
        << QString()
        << QStringList{"STAVBA\tS",     "OBJEKT\tSO 01", "SOUPIS\t01", "DIL\t1",     "OBJEKT\tSO 02", "SOUPIS\t02",
                       "DIL\t2",       "OBJEKT\tSO 03", "SOUPIS\t03", "DIL\t3",     "SOUPIS\t04",    "DIL\t4"}
        << bill01 + bill02 + bill03 << notes << bill04;
    // Bill 01 holds the two items the totals leave out, an amount from 10^15 up and a VAT rate out
    // of range, so both notes must appear under it.
    QTest::newRow("bill with items left out") << QStringLiteral("01\tNosná konstrukce")
                                              << QStringList{"SOUPIS\t01", "DIL\t1"} << bill01 << notes
                                              << QStringList();
    QTest::newRow("bill without") << QStringLiteral("02\tSpodní stavba") << QStringList{"SOUPIS\t02", "DIL\t2"}
                                  << bill02 << QStringList() << QStringList();
    QTest::newRow("quantity in a smaller type") << QStringLiteral("03\tMěřeno přesně")
                                                << QStringList{"SOUPIS\t03", "DIL\t3"} << bill03 << QStringList()
                                                << QStringList();
    // Bill 04 has no item line that fits on one line. Its only check is the wrapped quantity.
    QTest::newRow("quantity wrapped") << QStringLiteral("04\tMěřeno nejpřesněji")
                                      << QStringList{"SOUPIS\t04", "DIL\t4"} << QStringList() << QStringList()
                                      << bill04;
}

void TstExchangeCommand::pdfPrintsEveryNumberWhole()
{
    QFETCH(QString, bill);
    QFETCH(QStringList, rows);
    QFETCH(QStringList, items);
    QFETCH(QStringList, notes);
    QFETCH(QStringList, wrapped);
    QTemporaryDir dir;
    const QString pdf = dir.filePath(QStringLiteral("tisk.pdf"));
    // The prints use the miliardy file, not the sample, because its amounts reach 10^15.
    QStringList arguments{QStringLiteral("pdf"), Miliardy(), QStringLiteral("-o"), pdf};
    if (!bill.isEmpty())
        arguments << QStringLiteral("--soupis") << Key(bill.section(u'\t', 0, 0), bill.section(u'\t', 1), Miliardy());
    QCOMPARE(Kalkula(arguments).ExitCode, 0);
    const QString text =
        TTestFiles::Run(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")}).Out;
    // A "…" or "..." in the text would mean that a number was cut to fit. The test forbids both.
    QVERIFY2(!text.contains(u'…') && !text.contains(QStringLiteral("...")), qPrintable(text));
    const QString flat = OneSpace(text);

    // Each covered row's base, VAT and total side by side, as the totals command gives them.
    const TTestFiles::TRun totals = Kalkula({QStringLiteral("totals"), Miliardy()});
    QCOMPARE(totals.ExitCode, 0);
    QStringList found;
    for (const QString& line : totals.Out.split(u'\n')) {
        const QStringList cells = line.split(u'\t');
        // Only `totals` lines with at least six cells whose first two cells form one of the
        // covered rows (for example "SOUPIS\t01") are checked. Cells 3 to 5 are compared side by
        // side, in Czech form.
        if (cells.size() < 6 || !rows.contains(cells[0] + u'\t' + cells[1]))
            continue;
        found << cells[0] + u'\t' + cells[1];
        const QString figures = Czech(cells[3]) + u' ' + Czech(cells[4]) + u' ' + Czech(cells[5]);
        QVERIFY2(flat.contains(figures), qPrintable(figures + u'\n' + text));
    }
    // Comparing whole lists also requires each covered row to occur once in `totals`, and in the
    // same order as the row data.
    QCOMPARE(found, rows);
    for (const QString& item : items)
        QVERIFY2(flat.contains(item), qPrintable(item + u'\n' + text));
    // The reason of each kind of mark under the part; no mark where the totals count every item.
    for (const QString& note : notes)
        QVERIFY2(flat.contains(note), qPrintable(note + u'\n' + text));
    // A bill whose items all count must show no asterisk and no note at all.
    if (notes.isEmpty())
        QVERIFY2(!flat.contains(u'*') && !flat.contains(QStringLiteral("není v součtech zahrnuta")),
                 qPrintable(text));
    // A wrapped number's lines follow one another in the order the PDF draws its text.
    const QString raw = TTestFiles::Run(QStringLiteral("pdftotext"), {QStringLiteral("-raw"), pdf, QStringLiteral("-")})
                            .Out.remove(QRegularExpression(QStringLiteral("\\s+")));
    for (const QString& number : wrapped)
        QVERIFY2(!flat.contains(number) && raw.contains(number), qPrintable(number + u'\n' + text));
}

void TstExchangeCommand::handedOverThroughALink()
{
    // As from the path: the program beside the command is found, not beside the link.
    QTemporaryDir dir;
    const QString link = dir.filePath(QStringLiteral("kalkula"));
    // A symbolic link named "kalkula" in the temporary folder points at the built program, and the
    // program is started through that link.
    QVERIFY(QFile::link(QStringLiteral(KALKULA_CLI), link));
    const QString csv = dir.filePath(QStringLiteral("a.csv"));
    const TTestFiles::TRun run = TTestFiles::Run(link, {QStringLiteral("export"), Sample(), QStringLiteral("--csv"), csv});
    QCOMPARE(run.Err, QString());
    QCOMPARE(run.ExitCode, 0);
    // Empty standard error and a CSV with its byte order mark show that the run through the link
    // works like a direct run.
    QVERIFY(TTestFiles::ReadFile(csv).startsWith("\xEF\xBB\xBFObjekt;"));
}

void TstExchangeCommand::outputThatIsAnInput_data()
{
    // IN: a copy of the sample; LINK: a symbolic link to it; SHEET: a price sheet; OUT: a new file.
    QTest::addColumn<QStringList>("arguments");
    // Each row names some output that resolves to an input of the same run: the bill, a link to
    // the bill, or the price sheet. The last export row sends both outputs to one file.
    QTest::newRow("export CSV over the bill") << QStringList{"export", "IN", "--csv", "IN"};
    QTest::newRow("export XLSX over the bill") << QStringList{"export", "IN", "--xlsx", "IN"};
    QTest::newRow("export through a link") << QStringList{"export", "IN", "--csv", "LINK"};
    QTest::newRow("export, the second output the bill") << QStringList{"export", "IN", "--xlsx", "OUT", "--csv", "IN"};
    QTest::newRow("export twice to one file") << QStringList{"export", "IN", "--xlsx", "OUT", "--csv", "OUT"};
    QTest::newRow("pdf over the bill") << QStringList{"pdf", "IN", "-o", "IN"};
    QTest::newRow("pdf through a link") << QStringList{"pdf", "LINK", "-o", "IN"};
    QTest::newRow("prices over the bill") << QStringList{"prices", "IN", "--from", "SHEET", "-o", "IN"};
    QTest::newRow("prices over the sheet") << QStringList{"prices", "IN", "--from", "SHEET", "-o", "SHEET"};
}

void TstExchangeCommand::outputThatIsAnInput()
{
    QFETCH(QStringList, arguments);
    QTemporaryDir dir;
    const QString in = dir.filePath(QStringLiteral("skola.Kalkula"));
    const QString sheet = dir.filePath(QStringLiteral("ceny.csv"));
    // The test works on a copy of the sample, so the shared sample file is never at risk of being
    // overwritten.
    QVERIFY(QFile::copy(Sample(), in));
    QVERIFY(QFile::link(in, dir.filePath(QStringLiteral("odkaz.Kalkula"))));
    // The sheet's exact bytes, with a byte order mark and CRLF line ends, are compared again after
    // the run.
    QVERIFY(TTestFiles::WriteFile(sheet, "\xEF\xBB\xBFUID;JCena\r\nP1009;120\r\n"));
    // The listing is taken after the setup, so any file the run adds or removes shows up as a
    // difference.
    const QStringList before = QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
    for (QString& a : arguments)
        a = a == u"IN"      ? in
            : a == u"LINK"  ? dir.filePath(QStringLiteral("odkaz.Kalkula"))
            : a == u"SHEET" ? sheet
            : a == u"OUT"   ? dir.filePath(QStringLiteral("vystup"))
                            : a;
    const TTestFiles::TRun run = Kalkula(arguments);
    // Every such run must be refused with status 1 and "Nic nebylo zapsáno" before anything is
    // touched. The input, the sheet and the folder listing must stay exactly as they were.
    QCOMPARE(run.ExitCode, 1);
    QVERIFY2(run.Err.contains(QStringLiteral("Nic nebylo zapsáno")), qPrintable(run.Err));
    QVERIFY(run.Out.isEmpty());
    QCOMPARE(TTestFiles::ReadFile(in), TTestFiles::ReadFile(Sample()));
    QCOMPARE(TTestFiles::ReadFile(sheet), QByteArray("\xEF\xBB\xBFUID;JCena\r\nP1009;120\r\n"));
    QCOMPARE(QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), before);
}

void TstExchangeCommand::severalOutputsAllOrNone_data()
{
    // The rows place the unwritable path first or second, to show that the order of the outputs
    // does not matter.
    QTest::addColumn<QStringList>("outputs"); // the options; OK: a good path, BAD: one that cannot be written
    QTest::addColumn<bool>("okThereBefore");
    QTest::newRow("the second in a missing folder") << QStringList{"--xlsx", "OK", "--csv", "BAD"} << false;
    QTest::newRow("the first in a missing folder") << QStringList{"--xlsx", "BAD", "--csv", "OK"} << false;
    // Here "ok" already exists, and it must keep its bytes even though the run would have replaced
    // it.
    QTest::newRow("an existing file stays as it was") << QStringList{"--csv", "OK", "--xlsx", "BAD"} << true;
}

void TstExchangeCommand::severalOutputsAllOrNone()
{
    QFETCH(QStringList, outputs);
    QFETCH(bool, okThereBefore);
    QTemporaryDir dir;
    const QString ok = dir.filePath(QStringLiteral("ok"));
    // The parent folder "chybi" is never created, so this path cannot be written.
    const QString bad = dir.filePath(QStringLiteral("chybi/x"));
    if (okThereBefore)
        QVERIFY(TTestFiles::WriteFile(ok, "the user's file"));
    QStringList arguments{QStringLiteral("export"), Sample()};
    for (const QString& o : outputs)
        arguments << (o == u"OK" ? ok : o == u"BAD" ? bad : o);
    const TTestFiles::TRun run = Kalkula(arguments);
    QCOMPARE(run.ExitCode, 1);
    QVERIFY2(run.Err.contains(QStringLiteral("chybi/x")), qPrintable(run.Err));
    QVERIFY(run.Out.isEmpty()); // nothing said to be saved
    // No output and no temporary file left behind; the existing file whole.
    QCOMPARE(QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
             okThereBefore ? QStringList{QStringLiteral("ok")} : QStringList());
    if (okThereBefore)
        QCOMPARE(TTestFiles::ReadFile(ok), QByteArray("the user's file"));
}

void TstExchangeCommand::foreignRoot_data()
{
    QTest::addColumn<QStringList>("arguments");
    // Each subcommand must check the root element before writing, whatever its outputs are.
    QTest::newRow("export") << QStringList{"export", "IN", "--xlsx", "OUT.xlsx", "--csv", "OUT.csv"};
    QTest::newRow("pdf") << QStringList{"pdf", "IN", "-o", "OUT.pdf"};
    QTest::newRow("prices") << QStringList{"prices", "IN", "--from", "SHEET", "-o", "OUT.Kalkula"};
}

void TstExchangeCommand::foreignRoot()
{
    QFETCH(QStringList, arguments);
    QTemporaryDir dir;
    const QString in = dir.filePath(QStringLiteral("jiny.xml"));
    const QString sheet = dir.filePath(QStringLiteral("ceny.csv"));
    // The file is well-formed XML, but its root element is Rozpocet instead of Kalkula.
    QVERIFY(TTestFiles::WriteFile(in, "<Rozpocet><STAVBA/></Rozpocet>"));
    QVERIFY(TTestFiles::WriteFile(sheet, "UID;JCena\nP1;1\n"));
    for (QString& a : arguments) {
        // "OUT.xlsx" and the other names become files called vystup with the same extension,
        // inside the folder.
        a.replace(QStringLiteral("OUT"), dir.filePath(QStringLiteral("vystup")));
        a = a == u"IN" ? in : a == u"SHEET" ? sheet : a;
    }
    const TTestFiles::TRun run = Kalkula(arguments);
    QCOMPARE(run.ExitCode, 1);
    // The message names both the element that was found and the one that was expected. It is
    // compared in full, including the trailing newline.
    QCOMPARE(run.Err, QStringLiteral("Soubor není ve formátu Kalkula: jeho kořenový element je \"Rozpocet\", ne \"Kalkula\"\n"));
    QVERIFY(run.Out.isEmpty());
    QCOMPARE(QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
             (QStringList{QStringLiteral("ceny.csv"), QStringLiteral("jiny.xml")}));
}

// QTEST_MAIN creates main(). The .moc include is needed because this Q_OBJECT class is declared in
// a .cpp file.
QTEST_MAIN(TstExchangeCommand)
#include "tst_exchangecommand.moc"
