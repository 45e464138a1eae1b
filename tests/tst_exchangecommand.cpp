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

TTestFiles::TRun Kalkula(const QStringList& arguments)
{
    return TTestFiles::Run(QStringLiteral(KALKULA_CLI), arguments);
}

QString Sample()
{
    return QStringLiteral(KALKULA_SOURCE_DIR "/samples/MaterskaSkola.Kalkula");
}

int PdfPages(const QString& path)
{
    const TTestFiles::TRun run = TTestFiles::Run(QStringLiteral("pdfinfo"), {path});
    const QRegularExpressionMatch m = QRegularExpression(QStringLiteral("Pages:\\s+(\\d+)")).match(run.Out);
    return m.hasMatch() ? m.captured(1).toInt() : -1;
}

/// The tree's KeyID of the first row whose Cislo and Nazev are these.
QString Key(const QString& cislo, const QString& nazev)
{
    for (const QString& line : Kalkula({QStringLiteral("tree"), Sample()}).Out.split(u'\n')) {
        const QStringList cells = line.split(u'\t');
        if (cells.size() == 5 && cells[3] == cislo && cells[4] == nazev)
            return cells[0];
    }
    return {};
}

} // namespace

class TstExchangeCommand : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void wrongUse_data();
    void wrongUse();
    void exportWritesTheItems_data();
    void exportWritesTheItems();
    void pricesPrintsTheReportAndSaves();
    void pricesWithoutChangeWritesNothing();
    void pdfOfABill();
    void handedOverThroughALink();
};

void TstExchangeCommand::wrongUse_data()
{
    QTest::addColumn<QStringList>("arguments"); // OUT stands for a file in a fresh folder
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("message");
    const QString sample = Sample();
    QTest::newRow("export without an output") << QStringList{"export", sample} << 2 << "Použití";
    QTest::newRow("export with an unknown option") << QStringList{"export", sample, "--ods", "OUT"} << 2 << "Použití";
    QTest::newRow("export with an option twice")
        << QStringList{"export", sample, "--csv", "OUT", "--csv", "OUT"} << 2 << "Použití";
    QTest::newRow("export of a missing file") << QStringList{"export", "chybi.Kalkula", "--csv", "OUT"} << 1 << "chybi";
    QTest::newRow("export of a key that is no bill")
        << QStringList{"export", sample, "--xlsx", "OUT", "--soupis", "STAVBA"} << 2 << "není klíčem soupisu";
    QTest::newRow("export into a missing folder")
        << QStringList{"export", sample, "--xlsx", "OUT/chybi/x.xlsx"} << 1 << "nelze zapsat";
    QTest::newRow("prices without an output") << QStringList{"prices", sample, "--from", "OUT"} << 2 << "Použití";
    QTest::newRow("prices with --partial twice")
        << QStringList{"prices", sample, "--from", "OUT", "-o", "OUT", "--partial", "--partial"} << 2 << "Použití";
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
    for (QString& a : arguments)
        a.replace(QStringLiteral("OUT"), out);
    const TTestFiles::TRun run = Kalkula(arguments);
    QCOMPARE(run.ExitCode, exitCode);
    QVERIFY2(run.Err.contains(message), qPrintable(run.Err));
    QVERIFY(run.Out.isEmpty());
    QCOMPARE(QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), QStringList());
}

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
    if (!cislo.isEmpty())
        arguments << QStringLiteral("--soupis") << Key(cislo, nazev);
    const TTestFiles::TRun run = Kalkula(arguments);
    QCOMPARE(run.ExitCode, 0);
    QCOMPARE(run.Err, QString());
    QCOMPARE(run.Out, QStringLiteral("Sešit XLSX uložen do %1\nText CSV uložen do %2\n").arg(xlsx, csv));
    for (const QString& path : {xlsx, csv}) {
        const TSesit sesit = TSesit::Nacti(path);
        const TSesit::TList& list = sesit.Listy().back();
        QCOMPARE(list.Bunky.back().Radek, items); // below the header
    }
    QVERIFY(TTestFiles::ReadFile(csv).startsWith("\xEF\xBB\xBFObjekt;Soupis;Dil;PoradoveCislo;"));
}

void TstExchangeCommand::pricesPrintsTheReportAndSaves()
{
    QTemporaryDir dir;
    const QString sheet = dir.filePath(QStringLiteral("ceny.xlsx"));
    const QString out = dir.filePath(QStringLiteral("ocenene.Kalkula"));
    const TGrid grid{{TCell::OfText(QStringLiteral("UID")), TCell::OfText(QStringLiteral("JCena"))},
                     {TCell::OfText(QStringLiteral("P1009")), TCell::OfNumber(120)},
                     {TCell::OfText(QStringLiteral("P9999")), TCell::OfNumber(1)},
                     {TCell::OfText(QStringLiteral("P1001")), TCell::OfText(QStringLiteral("drahé"))}};
    QVERIFY(WriteXlsx(sheet, {{QStringLiteral("Ceny"), grid}}));
    // Rows that cannot be used: the report, nothing written, status 3.
    const TTestFiles::TRun refused = Kalkula({QStringLiteral("prices"), Sample(), QStringLiteral("--from"), sheet,
                                              QStringLiteral("-o"), out});
    QCOMPARE(refused.ExitCode, 3);
    QVERIFY2(refused.Err.contains(QStringLiteral("nic se nezapisuje")), qPrintable(refused.Err));
    QVERIFY(refused.Out.contains(QStringLiteral("ZMENA\t2\t")));
    QVERIFY(!QFileInfo::exists(out));

    // --partial writes the rest, and the status still tells it was partial.
    const TTestFiles::TRun run = Kalkula({QStringLiteral("prices"), Sample(), QStringLiteral("--from"), sheet,
                                          QStringLiteral("-o"), out, QStringLiteral("--partial")});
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
    QCOMPARE(lines.filter(QRegularExpression(QStringLiteral("^NEOCENENO\\t"))).size(), 2);
    QVERIFY(lines.last().contains(QStringLiteral("Zapsána 1 cena do ")));

    // Only the item's JCena and Cena differ from the file.
    QByteArray expected = TTestFiles::ReadFile(Sample());
    const QByteArray before = R"(Mnozstvi="3.5" JHmotnost="0" JDemontazniHmotnost="0" SazbaDPH="21" JCena="0" Cena="0")";
    QCOMPARE(expected.count(before), 1);
    expected.replace(before, R"(Mnozstvi="3.5" JHmotnost="0" JDemontazniHmotnost="0" SazbaDPH="21" JCena="120" Cena="420")");
    QCOMPARE(TTestFiles::ReadFile(out), expected);
}

void TstExchangeCommand::pricesWithoutChangeWritesNothing()
{
    QTemporaryDir dir;
    const QString csv = dir.filePath(QStringLiteral("a.csv"));
    const QString out = dir.filePath(QStringLiteral("ocenene.Kalkula"));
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
    QCOMPARE(Kalkula({QStringLiteral("pdf"), Sample(), QStringLiteral("-o"), bill, QStringLiteral("--soupis"),
                      Key(QStringLiteral("02"), QStringLiteral("Zdravotně technické instalace"))})
                 .ExitCode,
             0);
    // The cover sheet, the recapitulation and the bill's page; the whole: a page more for each of the six bills.
    QCOMPARE(PdfPages(bill), 3);
    QCOMPARE(PdfPages(whole), 8);
}

void TstExchangeCommand::handedOverThroughALink()
{
    // As from the path: the program beside the command is found, not beside the link.
    QTemporaryDir dir;
    const QString link = dir.filePath(QStringLiteral("kalkula"));
    QVERIFY(QFile::link(QStringLiteral(KALKULA_CLI), link));
    const QString csv = dir.filePath(QStringLiteral("a.csv"));
    const TTestFiles::TRun run = TTestFiles::Run(link, {QStringLiteral("export"), Sample(), QStringLiteral("--csv"), csv});
    QCOMPARE(run.Err, QString());
    QCOMPARE(run.ExitCode, 0);
    QVERIFY(TTestFiles::ReadFile(csv).startsWith("\xEF\xBB\xBFObjekt;"));
}

QTEST_MAIN(TstExchangeCommand)
#include "tst_exchangecommand.moc"
