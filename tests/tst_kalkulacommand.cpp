/*
 * Runs the built command-line program as a separate process and checks its exit code, standard
 * output and standard error exactly. Kalkula starts the program and returns the exit code and both
 * streams. Sample builds a path into the samples folder. Unpriced and Priced are shared bills:
 * Unpriced has two rates, an item without a unit price and an item without its trade name, while
 * Priced is complete. The slots cover the reading commands, usage errors and help, and refusals
 * that must leave every file byte for byte as it was.
 */
#include "TTestFiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <unistd.h>

namespace {

// Every slot starts the program through here, so all runs use the same binary.
TTestFiles::TRun Kalkula(const QStringList& arguments)
{
    return TTestFiles::Run(QStringLiteral(KALKULA_CLI), arguments);
}

// Only appends the name; the file's existence is not checked.
QString Sample(const char* name)
{
    return QStringLiteral(KALKULA_SOURCE_DIR "/samples/") + QString::fromLatin1(name);
}

// Two rates; part 1's base 100.005 shows as 100.01 and the cost's 99.995 as
// 100.00, yet the bill's 21 % base is exactly 200.00. An item without a price
// (its name holds a tab) and one without its required trade name.
const char* const Unpriced = R"(<Kalkula><STAVBA Cislo="S" Nazev="Škola">
 <OBJEKT Cislo="SO 01" Nazev="Pavilon"><SOUPIS Cislo="01" Nazev="Stavební část">
  <DIL Cislo="1" Nazev="Zemní práce">
   <POLOZKA PoradoveCislo="1" Cislo="131" Nazev="Výkop" JCena="10" Cena="100.005" SazbaDPH="21"/>
   <POLOZKA PoradoveCislo="2" Cislo="132" Nazev="Rýha&#9;ruční" SazbaDPH="21"/>
  </DIL>
  <DIL Cislo="2" Nazev="Okna">
   <POLOZKA PoradoveCislo="1" Cislo="611" Nazev="Okno" JCena="1000" Cena="2000" SazbaDPH="12" ObchNazevAN="A"/>
  </DIL>
  <ON Typ="VN" Cena="99.995" SazbaDPH="21"/>
 </SOUPIS></OBJEKT></STAVBA></Kalkula>)";

// One item with a unit price, a price and a trade name, so unpriced finds nothing to report. It is
// also the second bill when outputs clash and the good bill when a root is foreign.
const char* const Priced = R"(<Kalkula><STAVBA><OBJEKT><SOUPIS><DIL>
   <POLOZKA PoradoveCislo="1" Cislo="611" Nazev="Okno" JCena="1000" Cena="2000" ObchNazev="Vekra" ObchNazevAN="A"/>
 </DIL></SOUPIS></OBJEKT></STAVBA></Kalkula>)";

} // namespace

// Holds no state. Each slot that writes files uses its own QTemporaryDir, which is removed when
// the slot returns.
class TstKalkulaCommand : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void samplesAreValid_data();
    void samplesAreValid();
    void treeOfTheSamples_data();
    void treeOfTheSamples();
    void itemsOfTheSamples();
    void warningsGoToStandardError();
    void totalsOfEveryRow();
    void unpricedItems_data();
    void unpricedItems();
    void exitCodes_data();
    void exitCodes();
    void outputThatIsAnInput_data();
    void outputThatIsAnInput();
    void foreignRoot_data();
    void foreignRoot();
    void usageErrorNamesTheFault_data();
    void usageErrorNamesTheFault();
    void helpOfOneCommand_data();
    void helpOfOneCommand();
    void everyDocumentListsEveryCommand();
    void saveErrorSaidOnce();
    void fillWithAPriceTheFileRefuses_data();
    void fillWithAPriceTheFileRefuses();
};

void TstKalkulaCommand::samplesAreValid_data()
{
    QTest::addColumn<QString>("path");
    // Both samples hold the same bill in two encodings; treeOfTheSamples reuses these rows.
    QTest::newRow("UTF-8 sample") << Sample("MaterskaSkola.Kalkula");
    QTest::newRow("windows-1250 sample") << Sample("MaterskaSkola.xml");
}

void TstKalkulaCommand::samplesAreValid()
{
    QFETCH(QString, path);
    // Validates each sample against the schema in the source tree with xmllint, without involving
    // the program.
    QProcess xmllint;
    xmllint.start(QStringLiteral("xmllint"),
                  {QStringLiteral("--noout"), QStringLiteral("--schema"),
                   QStringLiteral(KALKULA_SOURCE_DIR "/schema/Kalkula.xsd"), path});
    QVERIFY(xmllint.waitForFinished(60000));
    QVERIFY2(xmllint.exitCode() == 0, xmllint.readAllStandardError().constData());
}

void TstKalkulaCommand::treeOfTheSamples_data()
{
    // The same two rows, so the tree must print the same text whichever encoding the file uses.
    samplesAreValid_data();
}

void TstKalkulaCommand::treeOfTheSamples()
{
    QFETCH(QString, path);
    const TTestFiles::TRun run = Kalkula({QStringLiteral("tree"), path});
    QCOMPARE(run.ExitCode, 0);
    QCOMPARE(run.Err, QString());
    const QStringList lines = run.Out.split(u'\n', Qt::SkipEmptyParts);
    // The number in each id equals the row's index: lines[2] is R2, and the last of the 22 rows is
    // D21. The second field is the parent's id, and it is empty for the root.
    QCOMPARE(lines.size(), 22);
    QCOMPARE(lines.first(), QStringLiteral("STAVBA\t\t0\t2026-014\tRekonstrukce mateřské školy Na Výsluní"));
    QCOMPARE(lines[2], QStringLiteral("R2\tO1\t5\t01\tStavební část"));
    QCOMPARE(lines[8], QStringLiteral("D8\tR7\t7\t721\tZdravotechnika – vnitřní kanalizace"));
    QCOMPARE(lines[14], QStringLiteral("D14\tR13\t11\t18\tPovrchové úpravy terénu"));
    QCOMPARE(lines.last(), QStringLiteral("D21\tR20\t6\t8\tTrubní vedení"));
}

void TstKalkulaCommand::itemsOfTheSamples()
{
    const TTestFiles::TRun utf8 = Kalkula({QStringLiteral("items"), Sample("MaterskaSkola.Kalkula")});
    const TTestFiles::TRun cp1250 = Kalkula({QStringLiteral("items"), Sample("MaterskaSkola.xml")});
    QCOMPARE(utf8.ExitCode, 0);
    QCOMPARE(utf8.Err, QString());
    // Byte-equal output from both encodings shows the windows-1250 file is decoded and not passed
    // through.
    QCOMPARE(cp1250.Out, utf8.Out);
    const QStringList lines = utf8.Out.split(u'\n', Qt::SkipEmptyParts);
    QCOMPARE(lines.size(), 20); // the header and 19 items
    QCOMPARE(lines[0], QStringLiteral("DIL\tPoradoveCislo\tUID\tCislo\tTyp\tNazev\tMJ\tMnozstvi\tJHmotnost\t"
                                      "JDemontazniHmotnost\tSazbaDPH\tJCena\tCena\tPolozkaZatrideniUID\tObchNazev\t"
                                      "ObchNazevAN\tCenovaSoustava"));
    // Numbers print without padding and are not rounded to cents: 12.75 × 385.9 = 4920.225 appears
    // exactly so.
    QCOMPARE(lines[3], QStringLiteral("D3\t3\tP1003\t58337310\tM\tŠtěrkopísek frakce 0/4\tt\t12.75\t1\t0\t21\t385.9\t"
                                      "4920.225\tZ5\t\t1\tCS ÚRS 2026 01"));
    QCOMPARE(lines[6], QStringLiteral("D4\t3\tP1006\t342272225\tK\tPříčka z pórobetonových tvárnic tl. 100 mm\tm2\t"
                                      "36.8\t0\t0\t21\t712.25\t26210.8\tZ3\t\t0\tCS ÚRS 2026 01"));
}

void TstKalkulaCommand::warningsGoToStandardError()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("bez-poradi.Kalkula"));
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    // The item has no PoradoveCislo attribute, so reading it raises exactly one warning.
    file.write("<Kalkula><STAVBA><SOUPIS><DIL Cislo='1'><POLOZKA UID='P1' Cena='12.5'/></DIL></SOUPIS></STAVBA></Kalkula>");
    file.close();
    const TTestFiles::TRun run = Kalkula({QStringLiteral("items"), path});
    // A warning leaves the exit code at 0. It goes only to standard error, and the item is still
    // listed.
    QCOMPARE(run.ExitCode, 0);
    QCOMPARE(run.Err, QStringLiteral("Chyba v TFrmMain.PrectiPolozku | Zpracování atributu PoradoveCislo | "
                                     "Invalid value for field 'PoradoveCislo'\n"));
    // value(1) is the first row after the header. D2 is the part's id (STAVBA is 0, SOUPIS R1, DIL
    // D2), and the missing fields print as empty or 0.
    QCOMPARE(run.Out.split(u'\n', Qt::SkipEmptyParts).value(1),
             QStringLiteral("D2\t\tP1\t\t\t\t\t0\t0\t0\t0\t0\t12.5\t\t\t0\t"));
}

void TstKalkulaCommand::totalsOfEveryRow()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("skola.Kalkula"));
    QVERIFY(TTestFiles::WriteFile(path, Unpriced));
    const TTestFiles::TRun run = Kalkula({QStringLiteral("totals"), path});
    // The SOUPIS base of 2200.01 is part 1's 100.01 plus part 2's 2000.00 plus the cost's 100.00.
    // The cost belongs to no part, so the two DIL rows add up to only 2100.01. The last three
    // columns are counts: items, items without a price, and items without a trade name.
    QCOMPARE(run.ExitCode, 0);
    QCOMPARE(run.Err, QString());
    // Worked out by hand, every price in cents first: part 1 100.005 →
    // 100.01 + 21.00 (21.0021); part 2 2000 + 240; the cost 99.995 → 100.00;
    // the bill 200.01 at 21 % (42.00) and 2000 at 12 %.
    QCOMPARE(run.Out.split(u'\n', Qt::SkipEmptyParts),
             (QStringList{"Prvek\tCislo\tNazev\tZaklad\tDPH\tCelkem\tPolozky\tNeocenene\tBezObchNazvu",
                          "STAVBA\tS\tŠkola\t2200.01\t282.00\t2482.01\t3\t1\t1",
                          "OBJEKT\tSO 01\tPavilon\t2200.01\t282.00\t2482.01\t3\t1\t1",
                          "SOUPIS\t01\tStavební část\t2200.01\t282.00\t2482.01\t3\t1\t1",
                          "DIL\t1\tZemní práce\t100.01\t21.00\t121.01\t2\t1\t0",
                          "DIL\t2\tOkna\t2000.00\t240.00\t2240.00\t1\t0\t1"}));
}

void TstKalkulaCommand::unpricedItems_data()
{
    QTest::addColumn<QByteArray>("xml");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QStringList>("lines");
    const QString header = QStringLiteral("DIL\tObjektCislo\tObjektNazev\tSoupisCislo\tSoupisNazev\tDilCislo\tDilNazev\t"
                                          "PoradoveCislo\tCislo\tNazev\tChybi");
    // The tab in the item's name prints as a space, so the tab-separated columns stay intact. The
    // last column names what is missing.
    QTest::newRow("a price and a trade name missing")
        << QByteArray(Unpriced) << 1
        << QStringList{header, "D3\tSO 01\tPavilon\t01\tStavební část\t1\tZemní práce\t2\t132\tRýha ruční\tJCena",
                       "D4\tSO 01\tPavilon\t01\tStavební část\t2\tOkna\t1\t611\tOkno\tObchNazev"};
    // A complete bill prints only the header and exits with 0.
    QTest::newRow("nothing missing") << QByteArray(Priced) << 0 << QStringList{header};
}

void TstKalkulaCommand::unpricedItems()
{
    QFETCH(QByteArray, xml);
    QFETCH(int, exitCode);
    QFETCH(QStringList, lines);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("stavba.Kalkula"));
    QVERIFY(TTestFiles::WriteFile(path, xml));
    const TTestFiles::TRun run = Kalkula({QStringLiteral("unpriced"), path});
    // Here exit code 1 reports that items were found, not a failure; standard error stays empty.
    QCOMPARE(run.ExitCode, exitCode);
    QCOMPARE(run.Err, QString());
    QCOMPARE(run.Out.split(u'\n', Qt::SkipEmptyParts), lines);
}

// out must start with its text and err must contain its text, and an empty text demands an empty
// stream. Wrong usage exits with 2, and a file that cannot be opened or parsed exits with 1.
void TstKalkulaCommand::exitCodes_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("out");
    QTest::addColumn<QString>("err");
    QTest::newRow("help") << QStringList{"--help"} << 0 << "Použití: kalkula tree SOUBOR" << "";
    QTest::newRow("version") << QStringList{"--version"} << 0 << "kalkula 1.0.0.0\n" << "";
    QTest::newRow("no arguments") << QStringList{} << 2 << "" << "Použití:";
    QTest::newRow("unknown command") << QStringList{"strom", "x"} << 2 << "" << "Neznámý příkaz: strom\nPoužití:";
    QTest::newRow("file missing") << QStringList{"tree"} << 2 << "" << "Použití:";
    QTest::newRow("missing file") << QStringList{"tree", "/neexistuje/stavba.Kalkula"} << 1 << ""
                                  << "Soubor \"/neexistuje/stavba.Kalkula\" nelze otevřít";
    // CMakeLists.txt stands for any file that is not XML.
    QTest::newRow("not a Kalkula file") << QStringList{"items", KALKULA_SOURCE_DIR "/CMakeLists.txt"} << 1 << ""
                                        << "Soubor není správně utvořený XML dokument";
    QTest::newRow("totals without a file") << QStringList{"totals"} << 2 << "" << "Použití:";
    QTest::newRow("unpriced of two files") << QStringList{"unpriced", "a", "b"} << 2 << "" << "Použití:";
    QTest::newRow("totals of a missing file") << QStringList{"totals", "/neexistuje/stavba.Kalkula"} << 1 << ""
                                              << "Soubor \"/neexistuje/stavba.Kalkula\" nelze otevřít";
    QTest::newRow("unpriced of not a Kalkula file")
        << QStringList{"unpriced", KALKULA_SOURCE_DIR "/CMakeLists.txt"} << 1 << ""
        << "Soubor není správně utvořený XML dokument";
}

void TstKalkulaCommand::exitCodes()
{
    QFETCH(QStringList, arguments);
    QFETCH(int, exitCode);
    QFETCH(QString, out);
    QFETCH(QString, err);
    const TTestFiles::TRun run = Kalkula(arguments);
    QCOMPARE(run.ExitCode, exitCode);
    QVERIFY2(out.isEmpty() ? run.Out.isEmpty() : run.Out.startsWith(out), qPrintable(run.Out));
    QVERIFY2(err.isEmpty() ? run.Err.isEmpty() : run.Err.contains(err), qPrintable(run.Err));
}

void TstKalkulaCommand::outputThatIsAnInput_data()
{
    // IN: the bill; OLD: a second bill; LINK: a symbolic link to IN; HARD: a
    // second name of IN; SAME: IN through the folder's "." ; BOOK: a book.
    QTest::addColumn<QStringList>("arguments");
    // Each row must be refused, because its output path names one of its inputs, directly or under
    // another name.
    QTest::newRow("markup over its input") << QStringList{"markup", "IN", "--percent", "5", "-o", "IN"};
    QTest::newRow("markup through a link") << QStringList{"markup", "IN", "--percent", "5", "-o", "LINK"};
    QTest::newRow("markup to a second name") << QStringList{"markup", "IN", "--percent", "5", "-o", "HARD"};
    QTest::newRow("markup by another path") << QStringList{"markup", "IN", "--percent", "5", "-o", "SAME"};
    QTest::newRow("markup read through the link") << QStringList{"markup", "LINK", "--percent", "5", "-o", "IN"};
    // carry reads two bills, and writing over either of them must be refused.
    QTest::newRow("carry over the new version") << QStringList{"carry", "OLD", "IN", "-o", "IN"};
    QTest::newRow("carry over the old version") << QStringList{"carry", "IN", "OLD", "-o", "LINK"};
    QTest::newRow("fill over its input") << QStringList{"pricebook", "fill", "IN", "-o", "IN", "--book", "BOOK"};
    QTest::newRow("fill through a link") << QStringList{"pricebook", "fill", "IN", "-o", "LINK", "--book", "BOOK"};
    // The book is an input too, so writing the output over it is refused even though it is not a
    // bill.
    QTest::newRow("fill over the book") << QStringList{"pricebook", "fill", "OLD", "-o", "BOOK", "--book", "BOOK"};
}

void TstKalkulaCommand::outputThatIsAnInput()
{
    QFETCH(QStringList, arguments);
    QTemporaryDir dir;
    const QString in = dir.filePath(QStringLiteral("skola.Kalkula"));
    const QString old = dir.filePath(QStringLiteral("stara.Kalkula"));
    const QString book = dir.filePath(QStringLiteral("cenik.sqlite"));
    QVERIFY(TTestFiles::WriteFile(in, Unpriced));
    QVERIFY(TTestFiles::WriteFile(old, Priced));
    // Its bytes are checked as unchanged afterwards, so it only has to exist as a named input.
    QVERIFY(TTestFiles::WriteFile(book, "not a database, yet an input"));
    // The symbolic link that LINK stands for.
    QVERIFY(QFile::link(in, dir.filePath(QStringLiteral("odkaz.Kalkula"))));
    // POSIX link() makes a hard link: the same file under a second path, which a path comparison
    // alone would not match to IN.
    QVERIFY(::link(QFile::encodeName(in).constData(), QFile::encodeName(dir.filePath(QStringLiteral("druhe.Kalkula"))).constData()) == 0);
    const QByteArray bytes = TTestFiles::ReadFile(in);
    // Taken before the run, hidden files included, so any file left behind by a save attempt fails
    // the final comparison.
    const QStringList before = QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
    // SAME becomes, for example, "/tmp/x/./skola.Kalkula", which names IN through "." and differs
    // from it only as a string.
    for (QString& a : arguments) {
        if (a == u"IN")
            a = in;
        else if (a == u"OLD")
            a = old;
        else if (a == u"BOOK")
            a = book;
        else if (a == u"LINK")
            a = dir.filePath(QStringLiteral("odkaz.Kalkula"));
        else if (a == u"HARD")
            a = dir.filePath(QStringLiteral("druhe.Kalkula"));
        else if (a == u"SAME")
            a = dir.path() + QStringLiteral("/./skola.Kalkula");
    }
    const TTestFiles::TRun run = Kalkula(arguments);
    // Refused: exit 1, the message naming the input and the one saying nothing was written, and
    // every file as it was.
    QCOMPARE(run.ExitCode, 1);
    QVERIFY2(run.Err.contains(QStringLiteral("je vstupní soubor")) && run.Err.contains(QStringLiteral("Nic nebylo zapsáno")),
             qPrintable(run.Err));
    QCOMPARE(TTestFiles::ReadFile(in), bytes);
    QCOMPARE(TTestFiles::ReadFile(old), QByteArray(Priced));
    QCOMPARE(TTestFiles::ReadFile(book), QByteArray("not a database, yet an input"));
    // The link must still be a link and must not have been replaced by a regular file.
    QVERIFY(QFileInfo(dir.filePath(QStringLiteral("odkaz.Kalkula"))).isSymLink());
    QCOMPARE(QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), before);
}

void TstKalkulaCommand::foreignRoot_data()
{
    // IN: an XML file of another kind; GOOD: a bill; OUT: a file not there yet.
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<int>("exitCode");
    QTest::newRow("tree") << QStringList{"tree", "IN"} << 1;
    QTest::newRow("items") << QStringList{"items", "IN"} << 1;
    QTest::newRow("totals") << QStringList{"totals", "IN"} << 1;
    QTest::newRow("unpriced") << QStringList{"unpriced", "IN"} << 1;
    QTest::newRow("check") << QStringList{"check", "IN"} << 1;
    QTest::newRow("handover") << QStringList{"handover", "IN"} << 1;
    QTest::newRow("handover without the schema") << QStringList{"handover", "IN", "--no-schema"} << 1;
    QTest::newRow("markup") << QStringList{"markup", "IN", "--percent", "5", "-o", "OUT"} << 1;
    QTest::newRow("carry from it") << QStringList{"carry", "IN", "GOOD", "-o", "OUT"} << 1;
    QTest::newRow("carry into it") << QStringList{"carry", "GOOD", "IN", "-o", "OUT"} << 1;
    // compare exits with 2 here, where every other command exits with 1.
    QTest::newRow("compare, unreadable as documented") << QStringList{"compare", "GOOD", "IN"} << 2;
    QTest::newRow("pricebook learn") << QStringList{"pricebook", "learn", "IN", "--book", "BOOK"} << 1;
    QTest::newRow("pricebook fill") << QStringList{"pricebook", "fill", "IN", "-o", "OUT", "--book", "BOOK"} << 1;
}

void TstKalkulaCommand::foreignRoot()
{
    QFETCH(QStringList, arguments);
    QFETCH(int, exitCode);
    QTemporaryDir dir;
    const QString in = dir.filePath(QStringLiteral("jiny.xml"));
    // Well-formed XML whose root element is Rozpocet, so only the check of the root rejects it.
    QVERIFY(TTestFiles::WriteFile(in, "<?xml version=\"1.0\"?>\n<Rozpocet><STAVBA Cislo=\"S\"><OBJEKT/></STAVBA></Rozpocet>\n"));
    const QString good = dir.filePath(QStringLiteral("dobry.Kalkula"));
    QVERIFY(TTestFiles::WriteFile(good, Priced));
    const QString out = dir.filePath(QStringLiteral("vystup.Kalkula"));
    const QString book = dir.filePath(QStringLiteral("cenik.sqlite"));
    for (QString& a : arguments)
        a = a == u"IN" ? in : a == u"GOOD" ? good : a == u"OUT" ? out : a == u"BOOK" ? book : a;
    const TTestFiles::TRun run = Kalkula(arguments);
    QCOMPARE(run.ExitCode, exitCode);
    // One message, in Czech, naming what the file is not; check prints it as its report.
    const QString said = run.Err + run.Out;
    // The root message must appear exactly once across both streams, and with no newline inside
    // the trimmed text nothing else is printed.
    QCOMPARE(said.count(QStringLiteral("Soubor není ve formátu Kalkula: jeho kořenový element je \"Rozpocet\"")), 1);
    QCOMPARE(said.trimmed().count(u'\n'), 0);
    // Neither an output file nor a book may be created, even by the command that learns prices
    // into the book.
    QVERIFY(!QFileInfo::exists(out));
    QVERIFY(!QFileInfo::exists(book));
}

void TstKalkulaCommand::usageErrorNamesTheFault_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("fault");
    QTest::newRow("unknown command") << QStringList{"strom", "x"} << "Neznámý příkaz: strom";
    QTest::newRow("no command") << QStringList{} << "Chybí příkaz.";
    QTest::newRow("help of an unknown command") << QStringList{"--help", "strom"} << "Neznámý příkaz: strom";
    // The files named here are never opened: the options are rejected first, which is why the exit
    // code is 2 and not 1.
    QTest::newRow("unknown option") << QStringList{"markup", "F", "--procenta", "5", "-o", "X"}
                                    << "kalkula markup: neznámá volba --procenta";
    QTest::newRow("missing value") << QStringList{"markup", "F", "-o", "X", "--percent"}
                                   << "kalkula markup: volbě --percent chybí hodnota";
    QTest::newRow("option twice") << QStringList{"markup", "F", "--percent", "5", "-o", "X", "-o", "Y"}
                                  << "kalkula markup: volba -o je uvedena dvakrát";
    QTest::newRow("markup without -o") << QStringList{"markup", "F", "--percent", "5"}
                                       << "kalkula markup: chybí volba -o VÝSTUP";
    QTest::newRow("carry without -o") << QStringList{"carry", "A", "B"} << "kalkula carry: chybí volba -o VÝSTUP";
    QTest::newRow("carry with one file") << QStringList{"carry", "A", "-o", "X"} << "kalkula carry: chybí NOVÝ";
    QTest::newRow("fill without -o") << QStringList{"pricebook", "fill", "F"} << "kalkula pricebook: chybí volba -o VÝSTUP";
    QTest::newRow("unknown book command") << QStringList{"pricebook", "teach", "F"}
                                          << "kalkula pricebook: neznámý příkaz ceníku teach";
    QTest::newRow("extra argument") << QStringList{"tree", "A", "B"} << "kalkula tree: nadbytečný argument B";
    QTest::newRow("extra option") << QStringList{"totals", "A", "--soupis", "R1"} << "kalkula totals: neznámá volba --soupis";
    QTest::newRow("missing file") << QStringList{"items"} << "kalkula items: chybí SOUBOR";
    QTest::newRow("compare with one file") << QStringList{"compare", "A"} << "kalkula compare: chybí NOVÝ";
    QTest::newRow("check with a stray argument") << QStringList{"check", "A", "B"} << "kalkula check: nadbytečný argument B";
    QTest::newRow("handover with both schema options")
        << QStringList{"handover", "A", "--schema", "X", "--no-schema"}
        << "kalkula handover: volby --schema a --no-schema se vylučují";
    QTest::newRow("export without an output") << QStringList{"export", "F"} << "kalkula export: chybí výstup";
    QTest::newRow("export with an unknown option") << QStringList{"export", "F", "--ods", "X"}
                                                   << "kalkula export: neznámá volba --ods";
    QTest::newRow("prices without a sheet") << QStringList{"prices", "F", "-o", "X"}
                                            << "kalkula prices: chybí volba --from SEŠIT";
    QTest::newRow("pdf without -o") << QStringList{"pdf", "F"} << "kalkula pdf: chybí volba -o VÝSTUP.pdf";
}

void TstKalkulaCommand::usageErrorNamesTheFault()
{
    QFETCH(QStringList, arguments);
    QFETCH(QString, fault);
    const TTestFiles::TRun run = Kalkula(arguments);
    QCOMPARE(run.ExitCode, 2);
    QVERIFY(run.Out.isEmpty());
    // The first line names the fault, and a pointer to the full help follows it.
    QVERIFY2(run.Err.startsWith(fault), qPrintable(run.Err));
    QVERIFY2(run.Err.contains(QStringLiteral("Nápověda: kalkula --help")), qPrintable(run.Err));
    // The command's usage, not the whole help.
    QVERIFY2(!run.Err.contains(QStringLiteral("Návratový kód")), qPrintable(run.Err));
}

void TstKalkulaCommand::helpOfOneCommand_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("usage");
    QTest::addColumn<QString>("description");
    // --help before or after the command name, and -h, all print that command's own help on
    // standard output.
    QTest::newRow("--help tree") << QStringList{"--help", "tree"} << "Použití: kalkula tree SOUBOR\n"
                                 << "navigačního stromu";
    QTest::newRow("tree --help") << QStringList{"tree", "--help"} << "Použití: kalkula tree SOUBOR\n"
                                 << "navigačního stromu";
    QTest::newRow("-h markup") << QStringList{"-h", "markup"} << "Použití: kalkula markup SOUBOR --percent P"
                               << "přirážka";
    QTest::newRow("pricebook --help") << QStringList{"pricebook", "--help"} << "Použití: kalkula pricebook learn"
                                      << "vlastní ceník";
    QTest::newRow("--help export") << QStringList{"--help", "export"} << "Použití: kalkula export SOUBOR"
                                   << "sešitu XLSX";
    QTest::newRow("pdf --help") << QStringList{"pdf", "--help"} << "Použití: kalkula pdf SOUBOR -o VÝSTUP.pdf"
                                << "do PDF";
}

void TstKalkulaCommand::helpOfOneCommand()
{
    QFETCH(QStringList, arguments);
    QFETCH(QString, usage);
    QFETCH(QString, description);
    const TTestFiles::TRun run = Kalkula(arguments);
    QCOMPARE(run.ExitCode, 0);
    QCOMPARE(run.Err, QString());
    QVERIFY2(run.Out.startsWith(usage), qPrintable(run.Out));
    QVERIFY2(run.Out.contains(description), qPrintable(run.Out));
    QCOMPARE(run.Out.count(QStringLiteral("Použití:")), 1); // that command only
}

void TstKalkulaCommand::everyDocumentListsEveryCommand()
{
    // The commands the usage lists, each with its help; the README, the manual page and the help name each.
    const TTestFiles::TRun run = Kalkula({QStringLiteral("--help")});
    QCOMPARE(run.ExitCode, 0);
    QStringList commands;
    for (const QString& line : run.Out.split(u'\n')) {
        const QRegularExpressionMatch m
            = QRegularExpression(QStringLiteral("^(?:Použití:)?\\s+kalkula ([a-z]+) ")).match(line);
        if (m.hasMatch())
            commands << m.captured(1);
    }
    // Thirteen commands. A new command must also appear in the README table, the manual page and
    // the help table, or the loop below fails.
    QCOMPARE(commands.size(), 13);
    const QString readme = QString::fromUtf8(TTestFiles::ReadFile(QStringLiteral(KALKULA_SOURCE_DIR "/README.md")));
    const QString manual = QString::fromUtf8(TTestFiles::ReadFile(QStringLiteral(KALKULA_SOURCE_DIR "/cli/kalkula.1.in")));
    const QString help = QString::fromUtf8(TTestFiles::ReadFile(QStringLiteral(KALKULA_SOURCE_DIR "/help/Kalkula.html")));
    for (const QString& command : commands) {
        QVERIFY2(Kalkula({command, QStringLiteral("--help")}).ExitCode == 0, qPrintable(command));
        QVERIFY2(readme.contains(QStringLiteral("| `kalkula %1 ").arg(command)), qPrintable(command));
        // In the manual page the command follows ".B kalkula " and is ended by a newline or a
        // space.
        QVERIFY2(manual.contains(QStringLiteral(".B kalkula %1\n").arg(command))
                     || manual.contains(QStringLiteral(".B kalkula %1 ").arg(command)),
                 qPrintable(command));
        QVERIFY2(help.contains(QStringLiteral("<tr><td><code>%1</code></td>").arg(command)), qPrintable(command));
    }
}

void TstKalkulaCommand::saveErrorSaidOnce()
{
    QTemporaryDir dir;
    const QString in = dir.filePath(QStringLiteral("skola.Kalkula"));
    QVERIFY(TTestFiles::WriteFile(in, Unpriced));
    // Its parent folder is never created, so the save must fail.
    const QString out = dir.filePath(QStringLiteral("chybi/vystup.Kalkula"));
    const TTestFiles::TRun run = Kalkula({QStringLiteral("markup"), in, QStringLiteral("--percent"), QStringLiteral("5"),
                                          QStringLiteral("-o"), out});
    QCOMPARE(run.ExitCode, 1);
    // The message appears once and begins with the output path, and the folder still holds only
    // the input, so no partial file or folder is left behind.
    QCOMPARE(run.Err.count(QStringLiteral("nelze uložit")), 1);
    QVERIFY2(run.Err.startsWith(QStringLiteral("Soubor \"%1\" nelze uložit: ").arg(out)), qPrintable(run.Err));
    QCOMPARE(QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
             QStringList{QStringLiteral("skola.Kalkula")});
}

void TstKalkulaCommand::fillWithAPriceTheFileRefuses_data()
{
    QTest::addColumn<QByteArray>("price");
    // Two prices the book accepts and the bill refuses: thirteen decimals, and a value of 10^15.
    QTest::newRow("thirteen decimals") << QByteArray("0.1234567890123");
    QTest::newRow("beyond 10^15") << QByteArray("1000000000000000");
}

void TstKalkulaCommand::fillWithAPriceTheFileRefuses()
{
    // The book keeps what it learnt; the bill cannot hold it: a message, not an abort.
    QFETCH(QByteArray, price);
    QTemporaryDir dir;
    const QString priced = dir.filePath(QStringLiteral("ocenena.Kalkula"));
    const QString unpriced = dir.filePath(QStringLiteral("neocenena.Kalkula"));
    const QString book = dir.filePath(QStringLiteral("cenik.sqlite"));
    const QString out = dir.filePath(QStringLiteral("vystup.Kalkula"));
    // The price goes into JCena as raw bytes, exactly as the row gives it.
    QVERIFY(TTestFiles::WriteFile(priced, "<Kalkula><STAVBA><OBJEKT><SOUPIS><DIL><POLOZKA PoradoveCislo=\"1\" "
                                          "Cislo=\"131\" MJ=\"m3\" Nazev=\"Výkop\" Mnozstvi=\"1\" JCena=\""
                                              + price + "\"/></DIL></SOUPIS></OBJEKT></STAVBA></Kalkula>"));
    QVERIFY(TTestFiles::WriteFile(unpriced, "<Kalkula><STAVBA><OBJEKT><SOUPIS><DIL><POLOZKA PoradoveCislo=\"1\" "
                                            "Cislo=\"131\" MJ=\"m3\" Nazev=\"Výkop\" Mnozstvi=\"1\"/>"
                                            "</DIL></SOUPIS></OBJEKT></STAVBA></Kalkula>"));
    const TTestFiles::TRun learn = Kalkula({QStringLiteral("pricebook"), QStringLiteral("learn"), priced,
                                            QStringLiteral("--book"), book});
    QCOMPARE(learn.ExitCode, 0);
    // learn must report one new price, showing the book stored the value the bill cannot take.
    QVERIFY2(learn.Out.contains(QStringLiteral("nových cen v ceníku 1")), qPrintable(learn.Out));
    const QByteArray before = TTestFiles::ReadFile(unpriced);
    const TTestFiles::TRun fill = Kalkula({QStringLiteral("pricebook"), QStringLiteral("fill"), unpriced,
                                           QStringLiteral("-o"), out, QStringLiteral("--book"), book});
    // fill refuses with exit 1, writes no output and leaves its input byte for byte.
    QCOMPARE(fill.ExitCode, 1);
    QVERIFY2(fill.Err.contains(QStringLiteral("nelze zapsat")), qPrintable(fill.Err));
    QVERIFY2(fill.Err.contains(QStringLiteral("Nic nebylo zapsáno")), qPrintable(fill.Err));
    QVERIFY(!QFileInfo::exists(out));
    QCOMPARE(TTestFiles::ReadFile(unpriced), before);
    // Asked to write the rest: here there is none, and the item stays unpriced.
    const TTestFiles::TRun partial = Kalkula({QStringLiteral("pricebook"), QStringLiteral("fill"), unpriced,
                                              QStringLiteral("-o"), out, QStringLiteral("--book"), book,
                                              QStringLiteral("--partial")});
    // With --partial, nothing changes, the exit code is still 1, and the run says so on standard
    // output.
    QCOMPARE(partial.ExitCode, 1);
    QVERIFY2(partial.Out.contains(QStringLiteral("Žádná cena se nemění")), qPrintable(partial.Out));
    QVERIFY(!QFileInfo::exists(out));
}

QTEST_GUILESS_MAIN(TstKalkulaCommand)
#include "tst_kalkulacommand.moc"
