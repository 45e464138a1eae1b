#include "TTestFiles.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

namespace {

TTestFiles::TRun Kalkula(const QStringList& arguments)
{
    return TTestFiles::Run(QStringLiteral(KALKULA_CLI), arguments);
}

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

const char* const Priced = R"(<Kalkula><STAVBA><OBJEKT><SOUPIS><DIL>
   <POLOZKA PoradoveCislo="1" Cislo="611" Nazev="Okno" JCena="1000" Cena="2000" ObchNazev="Vekra" ObchNazevAN="A"/>
 </DIL></SOUPIS></OBJEKT></STAVBA></Kalkula>)";

} // namespace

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
};

void TstKalkulaCommand::samplesAreValid_data()
{
    QTest::addColumn<QString>("path");
    QTest::newRow("UTF-8 sample") << Sample("MaterskaSkola.Kalkula");
    QTest::newRow("windows-1250 sample") << Sample("MaterskaSkola.xml");
}

void TstKalkulaCommand::samplesAreValid()
{
    QFETCH(QString, path);
    QProcess xmllint;
    xmllint.start(QStringLiteral("xmllint"),
                  {QStringLiteral("--noout"), QStringLiteral("--schema"),
                   QStringLiteral(KALKULA_SOURCE_DIR "/schema/Kalkula.xsd"), path});
    QVERIFY(xmllint.waitForFinished(60000));
    QVERIFY2(xmllint.exitCode() == 0, xmllint.readAllStandardError().constData());
}

void TstKalkulaCommand::treeOfTheSamples_data()
{
    samplesAreValid_data();
}

void TstKalkulaCommand::treeOfTheSamples()
{
    QFETCH(QString, path);
    const TTestFiles::TRun run = Kalkula({QStringLiteral("tree"), path});
    QCOMPARE(run.ExitCode, 0);
    QCOMPARE(run.Err, QString());
    const QStringList lines = run.Out.split(u'\n', Qt::SkipEmptyParts);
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
    QCOMPARE(cp1250.Out, utf8.Out);
    const QStringList lines = utf8.Out.split(u'\n', Qt::SkipEmptyParts);
    QCOMPARE(lines.size(), 20); // the header and 19 items
    QCOMPARE(lines[0], QStringLiteral("DIL\tPoradoveCislo\tUID\tCislo\tTyp\tNazev\tMJ\tMnozstvi\tJHmotnost\t"
                                      "JDemontazniHmotnost\tSazbaDPH\tJCena\tCena\tPolozkaZatrideniUID\tObchNazev\t"
                                      "ObchNazevAN\tCenovaSoustava"));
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
    file.write("<Kalkula><STAVBA><SOUPIS><DIL Cislo='1'><POLOZKA UID='P1' Cena='12.5'/></DIL></SOUPIS></STAVBA></Kalkula>");
    file.close();
    const TTestFiles::TRun run = Kalkula({QStringLiteral("items"), path});
    QCOMPARE(run.ExitCode, 0);
    QCOMPARE(run.Err, QStringLiteral("Chyba v TFrmMain.PrectiPolozku | Zpracování atributu PoradoveCislo | "
                                     "Invalid value for field 'PoradoveCislo'\n"));
    QCOMPARE(run.Out.split(u'\n', Qt::SkipEmptyParts).value(1),
             QStringLiteral("D2\t\tP1\t\t\t\t\t0\t0\t0\t0\t0\t12.5\t\t\t0\t"));
}

void TstKalkulaCommand::totalsOfEveryRow()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("skola.Kalkula"));
    QVERIFY(TTestFiles::WriteFile(path, Unpriced));
    const TTestFiles::TRun run = Kalkula({QStringLiteral("totals"), path});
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
    QTest::newRow("a price and a trade name missing")
        << QByteArray(Unpriced) << 1
        << QStringList{header, "D3\tSO 01\tPavilon\t01\tStavební část\t1\tZemní práce\t2\t132\tRýha ruční\tJCena",
                       "D4\tSO 01\tPavilon\t01\tStavební část\t2\tOkna\t1\t611\tOkno\tObchNazev"};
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
    QCOMPARE(run.ExitCode, exitCode);
    QCOMPARE(run.Err, QString());
    QCOMPARE(run.Out.split(u'\n', Qt::SkipEmptyParts), lines);
}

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

QTEST_GUILESS_MAIN(TstKalkulaCommand)
#include "tst_kalkulacommand.moc"
