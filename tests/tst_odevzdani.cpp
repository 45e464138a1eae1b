// The check before handing a bill back, its two fixes and markups: each
// against the file's own decimals, reckoned here in whole numbers.

#include "TDesetinneOrakulum.h"
#include "TRecordingDialogService.h"
#include "TTestFiles.h"
#include "document/TKalkulaDokument.h"
#include "document/XmlNodeAccess.h"
#include "pricing/TKontrolaOdevzdani.h"
#include "pricing/TPrirazka.h"

#include <QTemporaryDir>
#include <QTest>

namespace {

// Built from KALKULA_SOURCE_DIR at compile time, so both the in-process validation and the CLI
// runs read the schema from the source tree.
const QString Schema = QStringLiteral(KALKULA_SOURCE_DIR "/schema/Kalkula.xsd");

// One planted case of each finding beside a clean item of its kind; the
// quantity line of X1 lacks its required PoradoveCislo (a schema error).
const char* const Nalezy = R"(<?xml version="1.0" encoding="UTF-8"?>
<Kalkula><STAVBA Cislo="S" Nazev="Stavba"><OBJEKT Cislo="O1" Nazev="Objekt"><SOUPIS Cislo="R1" Nazev="Soupis">
<DIL Cislo="1" Nazev="Díl">
<POLOZKA PoradoveCislo="1" UID="A1" Cislo="101" Nazev="Oceněná" Mnozstvi="2" JCena="12.5" Cena="25" SazbaDPH="21"/>
<POLOZKA PoradoveCislo="2" UID="B1" Cislo="102" Nazev="Bez ceny" Mnozstvi="2" Cena="0" SazbaDPH="21"/>
<POLOZKA PoradoveCislo="3" UID="B2" Cislo="103" Nazev="S názvem" Mnozstvi="1" JCena="10" Cena="10" SazbaDPH="21" ObchNazev="Ytong" ObchNazevAN="A"/>
<POLOZKA PoradoveCislo="4" UID="C1" Cislo="104" Nazev="Bez názvu" Mnozstvi="1" JCena="10" Cena="10" SazbaDPH="21" ObchNazev="" ObchNazevAN="A"/>
<POLOZKA PoradoveCislo="5" UID="D1" Cislo="105" Nazev="Tisíciny" Mnozstvi="3" JCena="10.125" Cena="30.375" SazbaDPH="21"/>
<POLOZKA PoradoveCislo="6" UID="D2" Cislo="106" Nazev="Nuly" Mnozstvi="3" JCena="10.500" Cena="31.5" SazbaDPH="21"/>
<POLOZKA PoradoveCislo="7" UID="E1" Cislo="107" Nazev="Špatná cena" Mnozstvi="1.5" JCena="849.15" Cena="1273.72" SazbaDPH="12"/>
<POLOZKA PoradoveCislo="8" UID="E2" Cislo="108" Nazev="Půl haléře" Mnozstvi="1.5" JCena="849.15" Cena="1273.725" SazbaDPH="12"/>
<POLOZKA PoradoveCislo="9" UID="F1" Cislo="109" Nazev="Sleva" Mnozstvi="2" JCena="-3" Cena="-6" SazbaDPH="21"/>
</DIL>
<DIL Cislo="2" Nazev="Druhý"><POLOZKA PoradoveCislo="1" UID="X1" Cislo="201" Nazev="Výměra" Mnozstvi="1" JCena="1" Cena="1" SazbaDPH="21"><VYMERA Hodnota="1"/></POLOZKA></DIL>
<ON UID="N1" Nazev="Sleva nákladu" Cena="-5" SazbaDPH="21" Typ="VN"/>
<ON UID="N2" Nazev="Náklad" Cena="5" SazbaDPH="21" Typ="ON"/>
</SOUPIS></OBJEKT></STAVBA></Kalkula>
)";

// Prices for the markups: whole, cents, a twentieth, unpriced, a half cent
// away, one in another bill.
const char* const Cenik = R"(<Kalkula><STAVBA><OBJEKT Cislo="O"><SOUPIS Cislo="R1"><DIL Cislo="1">
<POLOZKA PoradoveCislo="1" UID="P1" Mnozstvi="3" JCena="100" Cena="300" SazbaDPH="21"/>
<POLOZKA PoradoveCislo="2" UID="P2" Mnozstvi="1.5" JCena="12.34" Cena="18.51" SazbaDPH="21"/>
<POLOZKA PoradoveCislo="3" UID="P3" Mnozstvi="10" JCena="0.05" Cena="0.5" SazbaDPH="21"/>
<POLOZKA PoradoveCislo="4" UID="P4" Mnozstvi="7" Cena="0" SazbaDPH="21"/>
<POLOZKA PoradoveCislo="5" UID="P5" Mnozstvi="1.5" JCena="849.15" Cena="1273.725" SazbaDPH="21"/>
</DIL></SOUPIS><SOUPIS Cislo="R2"><DIL Cislo="2">
<POLOZKA PoradoveCislo="1" UID="Q1" Mnozstvi="1" JCena="1000" Cena="1000" SazbaDPH="21"/>
</DIL></SOUPIS></OBJEKT></STAVBA></Kalkula>
)";

// Texts hostile to arithmetic of a fixed number of places: 17-digit
// doubles near a half of a haléř, long quantities, prices a discount of a
// few percent rounds to 0.
const char* const Nepratelsky = R"(<Kalkula><STAVBA><OBJEKT Cislo="O"><SOUPIS Cislo="R1"><DIL Cislo="1">
<POLOZKA PoradoveCislo="1" Cislo="1" UID="H1" Mnozstvi="0.333333333333333" JCena="3.23" Cena="1.07566666666666559" SazbaDPH="21"/>
<POLOZKA PoradoveCislo="2" Cislo="2" UID="H2" Mnozstvi="0.0049999999999996" JCena="1" Cena="0.0049999999999996" SazbaDPH="21"/>
<POLOZKA PoradoveCislo="3" Cislo="3" UID="H3" Mnozstvi="2" JCena="0.005" Cena="0.01" SazbaDPH="21"/>
<POLOZKA PoradoveCislo="4" Cislo="4" UID="H4" Mnozstvi="3" JCena="0.004" Cena="0.012" SazbaDPH="21"/>
<POLOZKA PoradoveCislo="5" Cislo="5" UID="H5" Mnozstvi="1.0049999999999999" JCena="-12.5" Cena="-12.5624999999999988" SazbaDPH="21"/>
<POLOZKA PoradoveCislo="6" Cislo="6" UID="H6" Mnozstvi="7" JCena="2.6749999999999998" Cena="18.7249999999999986" SazbaDPH="21"/>
</DIL></SOUPIS></OBJEKT></STAVBA></Kalkula>
)";

// Writes the given XML into a private temporary directory, opens it in a TKalkulaDokument and
// collects every TZmena the document reports through OnZmena, so a test can count undo steps and
// replay them backwards with Zpet.
class TOtevreny {
public:
    explicit TOtevreny(const QByteArray& xml)
    {
        Cesta = FDir.filePath(QStringLiteral("stavba.Kalkula"));
        // qFatal stops the whole process, because a failed write would leave every later check
        // reading a document that was never opened.
        if (!TTestFiles::WriteFile(Cesta, xml))
            qFatal("cannot write the test file");
        Dokument.OtevriSoubor(Cesta);
        // The handler is assigned only after OtevriSoubor, so Zmeny starts empty and holds only
        // the changes the test itself makes.
        Dokument.OnZmena = [this](const TZmena& zmena) { Zmeny.push_back(zmena); };
    }
    pugi::xml_node Polozka(const char* uid)
    {
        // Matches any element carrying that UID, so cost lines (ON) are found as well as POLOZKA;
        // a UID that is not in the file gives a null node.
        return Dokument.Document().Dom().select_node(QStringLiteral("//*[@UID='%1']").arg(QLatin1String(uid)).toUtf8().constData()).node();
    }
    QString Atribut(const char* uid, const char* name) { return GetAttributeText(Polozka(uid), name); }
    /// Every change taken back, newest first, as undo does.
    void Zpet()
    {
        // The changes are replayed from the last to the first, so each one restores the state its
        // successor started from. Clearing the list afterwards makes a second call do nothing.
        for (auto it = Zmeny.rbegin(); it != Zmeny.rend(); ++it)
            Dokument.Obnov(*it, true);
        Zmeny.clear();
    }

    // Members are destroyed in reverse order of declaration, so Dokument is destroyed before FDir
    // removes the directory that holds its file.
    QTemporaryDir FDir;
    QString Cesta;
    TKalkulaDokument Dokument;
    // Holds one entry per change the document reported, in the order reported; its size is the
    // count of undo steps.
    std::vector<TZmena> Zmeny;
};

// Flattens the findings into "CODE place" strings so a whole list can be compared in one QCOMPARE.
// The place is the item's UID when the finding has a node, and otherwise Radek, the line number,
// which is how the schema error shows up as "SCHEMA 14".
QStringList Kody(const std::vector<TKontrolaOdevzdani::TNalez>& nalezy)
{
    QStringList kody;
    for (const TKontrolaOdevzdani::TNalez& n : nalezy)
        kody << TKontrolaOdevzdani::Kod(n.Kod) + u' '
                + (n.Misto.Polozka ? GetAttributeText(n.Misto.Polozka, "UID") : QString::number(n.Radek));
    return kody;
}

} // namespace

class TstOdevzdani : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void eachFindingOnceAndNoOther();
    void theCommandPrintsTheFindings();
    void fixesLeaveACleanFileThatAddsUp();
    void placesPastTheCent_data();
    void placesPastTheCent();
    void markupAgainstDecimals_data();
    void markupAgainstDecimals();
    void markupOutOfRangeWritesNothing();
    void percentTexts_data();
    void percentTexts();
    void theMarkupCommand();
    void theMarkupCommandNamesWhatItLeavesAndRefuses();

private:
    TRecordingDialogService FDialogs;
};

void TstOdevzdani::eachFindingOnceAndNoOther()
{
    TOtevreny file(Nalezy);
    std::vector<TKontrolaOdevzdani::TNalez> nalezy = TKontrolaOdevzdani::Zkontroluj(file.Dokument);
    QList<TSchemaValidator::TError> chyby;
    QString selhani;
    // Validate must answer Invalid because X1's VYMERA lacks PoradoveCislo. PridejSchema appends
    // those errors after the item findings, which is why SCHEMA comes last.
    QCOMPARE(TSchemaValidator::Validate(file.Cesta, Schema, &chyby, &selhani), TSchemaValidator::TResult::Invalid);
    TKontrolaOdevzdani::PridejSchema(nalezy, chyby);
    QCOMPARE(Kody(nalezy), (QStringList{"BEZ_CENY B1", "BEZ_OBCH_NAZVU C1", "DESETINY D1", "CENA E1", "ZAPORNA F1",
                                        "ZAPORNA N1", "SCHEMA 14"}));
    // Where each is: the part of an item, no part for a cost.
    const TRekapitulace& r = file.Dokument.Rekapitulace();
    // nalezy[3] is CENA E1. Misto yields the UID, the OBJEKT, SOUPIS and DIL numbers, and the
    // item's Cislo and Nazev.
    QCOMPARE(TKontrolaOdevzdani::Misto(r, nalezy[3]),
             (QStringList{"E1", "O1", "R1", "1", "107", "Špatná cena"}));
    // nalezy[5] is ZAPORNA N1. An ON element sits directly in the SOUPIS, so its part and number
    // fields are empty.
    QCOMPARE(TKontrolaOdevzdani::Misto(r, nalezy[5]), (QStringList{"N1", "O1", "R1", "", "", "Sleva nákladu"}));
    // The description must show both prices: the stored 1273.72 and 1.5 × 849.15 = 1273.725,
    // rounded to 1273.73. Each is written with a no-break space between thousands and a comma
    // before the cents.
    QVERIFY2(nalezy[3].Popis.contains(QStringLiteral("1\u00a0273,72")) && nalezy[3].Popis.contains(QStringLiteral("1\u00a0273,73")),
             qPrintable(nalezy[3].Popis));
}

void TstOdevzdani::theCommandPrintsTheFindings()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("stavba.Kalkula"));
    QVERIFY(TTestFiles::WriteFile(path, Nalezy));
    // Runs the built command-line program as a separate process. Exit 1 means findings were
    // printed, one tab-separated line per finding under a header.
    TTestFiles::TRun run = TTestFiles::Run(QStringLiteral(KALKULA_CLI), {"handover", path, "--schema", Schema});
    QCOMPARE(run.ExitCode, 1);
    const QStringList lines = run.Out.split(u'\n', Qt::SkipEmptyParts);
    QCOMPARE(lines.first(), QStringLiteral("Kod\tUID\tObjekt\tSoupis\tDil\tCislo\tNazev\tPopis"));
    // The header plus the seven findings of eachFindingOnceAndNoOther, in the same order, so
    // lines[7] is the schema error with its place columns empty.
    QCOMPARE(lines.size(), 8);
    QVERIFY(lines[1].startsWith(QStringLiteral("BEZ_CENY\tB1\tO1\tR1\t1\t102\tBez ceny\t")));
    QVERIFY(lines[7].startsWith(QStringLiteral("SCHEMA\t\t\t\t\t\t\tŘádek 14: ")));

    // Without the schema, and on a clean file: no finding, status 0.
    run = TTestFiles::Run(QStringLiteral(KALKULA_CLI), {"handover", path, "--no-schema"});
    // Without the schema, only the SCHEMA line drops out, leaving the header and six findings.
    QCOMPARE(run.Out.split(u'\n', Qt::SkipEmptyParts).size(), 7);
    const QString clean = dir.filePath(QStringLiteral("cista.Kalkula"));
    // This file has no UID or SazbaDPH, and 2 × 1.5 = 3 exactly, so neither the check nor the
    // schema finds anything.
    QVERIFY(TTestFiles::WriteFile(clean, "<Kalkula><STAVBA><OBJEKT><SOUPIS><DIL><POLOZKA PoradoveCislo='1' "
                                         "Mnozstvi='2' JCena='1.5' Cena='3'/></DIL></SOUPIS></OBJEKT></STAVBA></Kalkula>"));
    run = TTestFiles::Run(QStringLiteral(KALKULA_CLI), {"handover", clean, "--schema", Schema});
    QCOMPARE(run.ExitCode, 0);
    // Only the header is printed.
    QCOMPARE(run.Out.split(u'\n', Qt::SkipEmptyParts).size(), 1);
    // A schema path that does not exist, and --schema given with no value, both give exit 2. That
    // code is distinct from 1 (findings) and 0 (none).
    run = TTestFiles::Run(QStringLiteral(KALKULA_CLI), {"handover", clean, "--schema", dir.filePath("chybi.xsd")});
    QCOMPARE(run.ExitCode, 2);
    run = TTestFiles::Run(QStringLiteral(KALKULA_CLI), {"handover", clean, "--schema"});
    QCOMPARE(run.ExitCode, 2);
}

void TstOdevzdani::fixesLeaveACleanFileThatAddsUp()
{
    TOtevreny file(Nalezy);
    // Serialised before any change so that undo can be compared byte for byte at the end.
    const QByteArray original = file.Dokument.Document().SaveToData();
    const std::vector<TKontrolaOdevzdani::TNalez> nalezy = TKontrolaOdevzdani::Zkontroluj(file.Dokument);

    // Each fix is one change, one step of undo.
    QCOMPARE(file.Dokument.ZapisJCenyPolozek(TKontrolaOdevzdani::ZaokrouhleneCeny(nalezy)), 1);
    QCOMPARE(file.Zmeny.size(), size_t(1));
    QCOMPARE(file.Atribut("D1", "JCena"), QStringLiteral("10.13"));
    QCOMPARE(file.Atribut("D1", "Cena"), QStringLiteral("30.39"));
    // The findings are taken again after the first write. NespravneCeny takes the CENA findings;
    // PrepocitejCeny rewrites E1's Cena to the full product 1.5 × 849.15 = 1273.725, unrounded,
    // and leaves JCena as it is.
    QCOMPARE(file.Dokument.PrepocitejCeny(TKontrolaOdevzdani::NespravneCeny(TKontrolaOdevzdani::Zkontroluj(file.Dokument))),
             1);
    QCOMPARE(file.Zmeny.size(), size_t(2));
    QCOMPARE(file.Atribut("E1", "Cena"), QStringLiteral("1273.725"));
    QCOMPARE(file.Atribut("E1", "JCena"), QStringLiteral("849.15"));
    // What remains are the findings that neither fix addresses.
    QCOMPARE(Kody(TKontrolaOdevzdani::Zkontroluj(file.Dokument)),
             (QStringList{"BEZ_CENY B1", "BEZ_OBCH_NAZVU C1", "ZAPORNA F1", "ZAPORNA N1"}));

    // The totals: every item's Cena rounded half away from zero to the cent.
    TDesetinneOrakulum soucet;
    // Each Cena is rounded to two places before it is added, so E1's 1273.725 counts as 1273.73.
    // The sum is exact decimal arithmetic, not doubles.
    for (const pugi::xpath_node& n : file.Dokument.Document().Dom().select_nodes("//POLOZKA"))
        soucet = soucet + TDesetinneOrakulum::Z(GetAttributeText(n.node(), "Cena")).Zaokrouhleno(2);
    QCOMPARE(file.Dokument.Rekapitulace().Soucty(0).Polozky.Text(), soucet.Text(2));

    // Undoing both changes, newest first, must give back exactly the bytes saved before the fixes.
    file.Zpet();
    QCOMPARE(file.Dokument.Document().SaveToData(), original);
}

void TstOdevzdani::placesPastTheCent_data()
{
    // "more" says whether VicNezHalere should find a nonzero digit past the second decimal place
    // in the text.
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<bool>("more");
    QTest::newRow("two places") << QByteArray("12.34") << false;
    QTest::newRow("a third") << QByteArray("12.345") << true;
    QTest::newRow("zeros after") << QByteArray("12.3400") << false;
    QTest::newRow("past the twelfth") << QByteArray("1.00000000000001") << true;
    // The exponent is applied before places are counted: 1.2345e2 is 123.45, two places, while
    // 1.23456E2 is 123.456.
    QTest::newRow("exponent moves the point") << QByteArray("1.2345e2") << false;
    QTest::newRow("exponent leaves a third") << QByteArray("1.23456E2") << true;
    // 5e-3 is 0.005 and 15e-3 is 0.015, each with a digit in the third place. 10e-3 is 0.010 and
    // 500e-3 is 0.500, with only zeros past the cent.
    QTest::newRow("small") << QByteArray("5e-3") << true;
    QTest::newRow("tens moved to the cent") << QByteArray("10e-3") << false;
    QTest::newRow("hundreds moved to tenths") << QByteArray("500e-3") << false;
    QTest::newRow("tens moved past the cent") << QByteArray("15e-3") << true;
    QTest::newRow("zero with places") << QByteArray("0.000") << false;
    QTest::newRow("negative") << QByteArray("-0.001") << true;
    QTest::newRow("whole") << QByteArray("100") << false;
    // Text that is no number, and empty text, both answer false rather than failing.
    QTest::newRow("no number") << QByteArray("abc") << false;
    QTest::newRow("empty") << QByteArray("") << false;
    // As every money view reads the price: the comma is a decimal point.
    QTest::newRow("decimal comma") << QByteArray("1234,565") << true;
    QTest::newRow("decimal comma, two places") << QByteArray("1234,56") << false;
    // The digits of the text decide, so the printed form of a double near 2.675 counts as more
    // than two places.
    QTest::newRow("a double's form of 2.675") << QByteArray("2.6749999999999998") << true;
    // A nonzero digit this far out must still be seen, which a double could not hold.
    QTest::newRow("past the 48th place") << QByteArray("1.0000000000000000000000000000000000000000000000001") << true;
}

void TstOdevzdani::placesPastTheCent()
{
    QFETCH(QByteArray, text);
    QFETCH(bool, more);
    QCOMPARE(TKontrolaOdevzdani::VicNezHalere(text.constData()), more);
}

void TstOdevzdani::markupAgainstDecimals_data()
{
    QTest::addColumn<QString>("percent");
    QTest::addColumn<bool>("oneBill");
    QTest::addColumn<QByteArray>("xml");
    const QByteArray cenik(Cenik), nepratelsky(Nepratelsky);
    // Cenik has six items, P1 to P5 in R1 and Q1 in R2. Nepratelsky has H1 to H6, all in one bill.
    QTest::newRow("+7.5 % on the construction") << "7.5" << false << cenik;
    QTest::newRow("-3 % on a bill") << "-3" << true << cenik;
    // At 0.0049 %, P1's 100 becomes 100.0049, which rounds back to 100.00 and stays. P5's 849.15
    // becomes 849.1916…, which rounds to 849.19 and changes.
    QTest::newRow("+0.0049 %: the cent decides") << "0.0049" << false << cenik;
    QTest::newRow("-3 % on hostile texts") << "-3" << false << nepratelsky;
    QTest::newRow("+0.0049 % on hostile texts") << "0.0049" << false << nepratelsky;
    QTest::newRow("+33.3333 % on hostile texts") << "33.3333" << false << nepratelsky;
    // At -99.9999 %, every small price rounds to 0 and must be left, not unpriced.
    QTest::newRow("-99.9999 % unprices nothing") << "-99.9999" << false << cenik;
    QTest::newRow("-99.9999 % on hostile texts") << "-99.9999" << false << nepratelsky;
}

void TstOdevzdani::markupAgainstDecimals()
{
    QFETCH(QString, percent);
    QFETCH(bool, oneBill);
    QFETCH(QByteArray, xml);
    const bool cenik = xml == QByteArray(Cenik);
    TOtevreny file(xml);
    const QByteArray original = file.Dokument.Document().SaveToData();
    TRekapitulace& r = file.Dokument.Rekapitulace();
    // For one bill, row is the SOUPIS ancestor of the part of the first Kontrola entry. The value
    // -1 asks Polozky for the items of the whole file.
    const int row = oneBill ? r.Predek(r.Kontrola().front().Dil, TRekapitulace::TDruh::Soupis) : -1;
    std::vector<pugi::xml_node> polozky;
    for (const TRekapitulace::TNalez& n : r.Polozky(row))
        polozky.push_back(n.Polozka);
    // With oneBill, R1's five items; otherwise all six.
    QCOMPARE(int(polozky.size()), oneBill ? 5 : 6); // both fixtures have six

    // The oracle: the new unit price is JCena × (100 + P) / 100 rounded half
    // away from zero to the cent, its Cena quantity × that exactly; a price
    // the discount would round to 0 or across 0 is left.
    struct TOcekavana {
        QString Uid;
        QString JCena, Cena; // exact texts
    };
    // A missing attribute is read as 0, so P4, which has no JCena, counts as unpriced.
    const auto hodnota = [](const pugi::xml_node& p, const char* jmeno) {
        const QString text = GetAttributeText(p, jmeno);
        return TDesetinneOrakulum::Z(text.isEmpty() ? QStringLiteral("0") : text);
    };
    const TDesetinneOrakulum nula, sto = TDesetinneOrakulum::Z(QStringLiteral("100"));
    const TDesetinneOrakulum nasobitel
        = (sto + TDesetinneOrakulum::Z(percent)) * TDesetinneOrakulum::Z(QStringLiteral("0.01"));
    std::vector<TOcekavana> ocekavane;
    TDesetinneOrakulum pred, po;
    int neocenenych = 0, ponechanych = 0;
    for (const pugi::xml_node& p : polozky) {
        const TDesetinneOrakulum jc = hodnota(p, "JCena");
        // The total before the markup adds each Cena already rounded to the cent; P5's 1273.725
        // counts as 1273.73.
        const TDesetinneOrakulum cena = hodnota(p, "Cena").Zaokrouhleno(2);
        pred = pred + cena;
        if (jc == nula) {
            ++neocenenych;
            po = po + cena;
            continue;
        }
        const TDesetinneOrakulum nova = (jc * nasobitel).Zaokrouhleno(2);
        // A new price of 0, or one whose sign differs from the old, is left. At -3 %, H3's 0.005 ×
        // 0.97 = 0.00485 and H4's 0.004 × 0.97 = 0.00388 both round to 0.
        if (nova == nula || (nova.Text(2).startsWith(u'-') != jc.Text(2).startsWith(u'-'))) {
            ++ponechanych;
            po = po + cena;
            continue;
        }
        // A rounded price equal to the old one is neither changed nor left. P3's 0.05 × 0.97 =
        // 0.0485 rounds back to 0.05.
        if (nova == jc) {
            po = po + cena;
            continue;
        }
        // The new Cena keeps every place of the product; only the total rounds it. At +7.5 %, P2's
        // 12.34 × 1.075 = 13.2655 rounds to 13.27, and 1.5 × 13.27 = 19.905.
        const TDesetinneOrakulum novaCena = hodnota(p, "Mnozstvi") * nova;
        po = po + novaCena.Zaokrouhleno(2);
        ocekavane.push_back({GetAttributeText(p, "UID"), nova.PresnyText(), novaCena.PresnyText()});
    }

    TCastka procento;
    QString duvod;
    QVERIFY2(TPrirazka::CtiProcento(percent, false, &procento, &duvod), qPrintable(duvod));
    TPrirazka::TNavrh navrh;
    QVERIFY2(TPrirazka::Navrhni(polozky, procento, &navrh, &duvod), qPrintable(duvod));
    // The before and after totals, the counts of unpriced, left and changed items must all equal
    // what the oracle worked out.
    QCOMPARE(navrh.Pred.Text(), pred.Text(2));
    QCOMPARE(navrh.Po.Text(), po.Text(2));
    QCOMPARE(navrh.Neocenenych, neocenenych);
    QCOMPARE(int(navrh.Ponechane.size()), ponechanych);
    QCOMPARE(navrh.Zmenenych, int(ocekavane.size()));
    // One call writes every proposed price, so there is at most one recorded change.
    file.Dokument.ZapisJCenyPolozek(navrh.Ceny);
    QVERIFY(file.Zmeny.size() <= 1); // one step of undo, none when nothing changes
    for (const TOcekavana& o : ocekavane) {
        const QByteArray uid = o.Uid.toUtf8();
        // The unit price is compared as a value, via PresnyText, so the spelling written to the
        // file need not match the oracle's text.
        QCOMPARE(TDesetinneOrakulum::Z(file.Atribut(uid.constData(), "JCena")).PresnyText(), o.JCena);
        // Every place of the product, none cut or rounded.
        QCOMPARE(file.Atribut(uid.constData(), "Cena"), o.Cena);
    }
    // An unpriced item never gains a JCena attribute.
    if (cenik)
        QCOMPARE(file.Atribut("P4", "JCena"), QString());
    if (oneBill)
        QCOMPARE(file.Atribut("Q1", "JCena"), QStringLiteral("1000")); // another bill
    // What the totals say is what the report said.
    QCOMPARE(r.Soucty(oneBill ? row : 0).Polozky.Text(), po.Text(2));

    // Undo must return the file to its exact original bytes.
    file.Zpet();
    QCOMPARE(file.Dokument.Document().SaveToData(), original);
}

void TstOdevzdani::markupOutOfRangeWritesNothing()
{
    TOtevreny file("<Kalkula><STAVBA><OBJEKT><SOUPIS><DIL>"
                   "<POLOZKA PoradoveCislo='1' UID='A' Mnozstvi='1' JCena='1' Cena='1'/>"
                   "<POLOZKA PoradoveCislo='2' UID='B' Mnozstvi='2' JCena='400000000000000' Cena='800000000000000'/>"
                   "</DIL></SOUPIS></OBJEKT></STAVBA></Kalkula>");
    // At +30 %, B becomes 400000000000000 × 1.3 = 520000000000000, and its Cena 2 × that =
    // 1040000000000000, which is above 10^15.
    std::vector<pugi::xml_node> polozky{file.Polozka("A"), file.Polozka("B")};
    TCastka procento;
    QString duvod;
    QVERIFY(TPrirazka::CtiProcento(QStringLiteral("30"), false, &procento, &duvod));
    TPrirazka::TNavrh navrh;
    // Navrhni fails, yet still fills navrh, naming the refused item and keeping the prices it
    // could write.
    QVERIFY(!TPrirazka::Navrhni(polozky, procento, &navrh, &duvod));
    QVERIFY2(duvod.contains(QStringLiteral("10^15")), qPrintable(duvod));
    QCOMPARE(file.Atribut("A", "JCena"), QStringLiteral("1"));
    QVERIFY(file.Zmeny.empty());
    // B is named with its reason; A stays in what the others would write.
    QCOMPARE(int(navrh.Nezapsatelne.size()), 1);
    QCOMPARE(navrh.Nezapsatelne.front().Polozka, file.Polozka("B"));
    QCOMPARE(int(navrh.Ceny.size()), 1);
    QCOMPARE(navrh.Ceny.front().first, file.Polozka("A"));
}

void TstOdevzdani::theMarkupCommandNamesWhatItLeavesAndRefuses()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("h.Kalkula"));
    const QString out = dir.filePath(QStringLiteral("out.Kalkula"));
    // A discount of 3 % rounds 0.005 and 0.004 to 0: both are left, named.
    QVERIFY(TTestFiles::WriteFile(path, Nepratelsky));
    // Exit 0 even though two items are left; the summary counts them and names each by its item
    // number.
    TTestFiles::TRun run = TTestFiles::Run(QStringLiteral(KALKULA_CLI), {"markup", path, "--percent", "-3", "-o", out});
    QCOMPARE(run.ExitCode, 0);
    QVERIFY2(run.Out.contains(QStringLiteral("ponecháno 2, nelze zapsat 0")), qPrintable(run.Out));
    QVERIFY2(run.Out.contains(QStringLiteral("Ponechána: položka 3 (")), qPrintable(run.Out));
    QVERIFY2(run.Out.contains(QStringLiteral("Ponechána: položka 4 (")), qPrintable(run.Out));
    TKalkulaDokument dokument;
    dokument.OtevriSoubor(out);
    const auto atribut = [&](const char* uid, const char* jmeno) {
        return GetAttributeText(
            dokument.Document().Dom().select_node(QStringLiteral("//POLOZKA[@UID='%1']").arg(QLatin1String(uid)).toUtf8().constData()).node(),
            jmeno);
    };
    // H3 and H4 keep their old unit prices in the written file.
    QCOMPARE(atribut("H3", "JCena"), QStringLiteral("0.005"));
    QCOMPARE(atribut("H4", "JCena"), QStringLiteral("0.004"));
    // 3.23 less 3 % is 3.13; the price every place of 0.333333333333333 × 3.13.
    QCOMPARE(atribut("H1", "Cena"),
             (TDesetinneOrakulum::Z(QStringLiteral("0.333333333333333")) * TDesetinneOrakulum::Z(QStringLiteral("3.13")))
                 .PresnyText());

    // A new price out of range: named, nothing written, exit 3; --partial
    // writes the others.
    QVERIFY(TTestFiles::WriteFile(path, "<Kalkula><STAVBA><OBJEKT><SOUPIS><DIL>"
                                        "<POLOZKA PoradoveCislo='1' Cislo='1' UID='A' Mnozstvi='1' JCena='1' Cena='1'/>"
                                        "<POLOZKA PoradoveCislo='2' Cislo='2' UID='B' Mnozstvi='2' JCena='400000000000000' "
                                        "Cena='800000000000000'/></DIL></SOUPIS></OBJEKT></STAVBA></Kalkula>"));
    QFile::remove(out);
    // The price out of range gives exit 3 and the summary on stderr, and no output file is
    // created.
    run = TTestFiles::Run(QStringLiteral(KALKULA_CLI), {"markup", path, "--percent", "30", "-o", out});
    QCOMPARE(run.ExitCode, 3);
    QVERIFY2(run.Err.contains(QStringLiteral("Nelze zapsat: položka 2 (")), qPrintable(run.Err));
    QVERIFY(!QFile::exists(out));
    // With --partial, the exit is still 3, but A is written at 1 × 1.3 = 1.3 while B keeps its
    // price.
    run = TTestFiles::Run(QStringLiteral(KALKULA_CLI), {"markup", path, "--percent", "30", "-o", out, "--partial"});
    QCOMPARE(run.ExitCode, 3);
    // atribut captures dokument by reference, so after reopening it reads the new output file.
    dokument.OtevriSoubor(out);
    QCOMPARE(atribut("A", "JCena"), QStringLiteral("1.3"));
    QCOMPARE(atribut("A", "Cena"), QStringLiteral("1.3"));
    QCOMPARE(atribut("B", "JCena"), QStringLiteral("400000000000000"));
}

void TstOdevzdani::percentTexts_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<QString>("value");
    // value is the text of the parsed amount, shown with two places.
    QTest::newRow("markup") << "7.5" << true << "7.50";
    QTest::newRow("discount") << "-3" << true << "-3.00";
    // Four decimal places are accepted, even though the text shows 0.12; five are refused.
    QTest::newRow("four places") << "0.1234" << true << "0.12";
    QTest::newRow("five places") << "0.12345" << false << "";
    QTest::newRow("everything off") << "-100" << false << "";
    QTest::newRow("no number") << "deset" << false << "";
    QTest::newRow("empty") << "" << false << "";
}

void TstOdevzdani::percentTexts()
{
    QFETCH(QString, text);
    QFETCH(bool, ok);
    QFETCH(QString, value);
    TCastka procento;
    QString duvod;
    QCOMPARE(TPrirazka::CtiProcento(text, false, &procento, &duvod), ok);
    // A refusal must always come with a reason.
    if (ok)
        QCOMPARE(procento.Text(), value);
    else
        QVERIFY(!duvod.isEmpty());
}

void TstOdevzdani::theMarkupCommand()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("cenik.Kalkula"));
    const QString out = dir.filePath(QStringLiteral("sleva.Kalkula"));
    QVERIFY(TTestFiles::WriteFile(path, Cenik));
    TTestFiles::TRun run = TTestFiles::Run(QStringLiteral(KALKULA_CLI), {"markup", path, "--percent", "-3", "-o", out});
    QCOMPARE(run.ExitCode, 0);
    // Before: 300 + 18.51 + 0.5 + 0 + 1273.73 + 1000 = 2592.74. After at -3 %: 291 + 17.96 + 0.5 +
    // 0 + 1235.52 + 970 = 2514.98. P1, P2, P5 and Q1 change, and P4 is the one unpriced item.
    QVERIFY2(run.Out.startsWith(QStringLiteral("Položek 6: změněno 4, ponecháno 0, nelze zapsat 0, neoceněných 1; cena "
                                               "položek před 2592.74, po 2514.98\n")),
             qPrintable(run.Out));
    TKalkulaDokument dokument;
    dokument.OtevriSoubor(out);
    QCOMPARE(GetAttributeText(dokument.Document().Dom().select_node("//POLOZKA[@UID='Q1']").node(), "JCena"),
             QStringLiteral("970"));
    QCOMPARE(GetAttributeText(dokument.Document().Dom().select_node("//POLOZKA[@UID='P1']").node(), "Cena"),
             QStringLiteral("291"));
    // 0.05 less 3 % is 0.0485: still 0.05, not written.
    QCOMPARE(GetAttributeText(dokument.Document().Dom().select_node("//POLOZKA[@UID='P3']").node(), "JCena"),
             QStringLiteral("0.05"));
    // Each of these runs gives exit 2: a percent that is no number, a run with no -o, and an
    // unknown --soupis.
    run = TTestFiles::Run(QStringLiteral(KALKULA_CLI), {"markup", path, "--percent", "x", "-o", out});
    QCOMPARE(run.ExitCode, 2);
    run = TTestFiles::Run(QStringLiteral(KALKULA_CLI), {"markup", path, "--percent", "5"});
    QCOMPARE(run.ExitCode, 2);
    run = TTestFiles::Run(QStringLiteral(KALKULA_CLI), {"markup", path, "--percent", "5", "--soupis", "X", "-o", out});
    QCOMPARE(run.ExitCode, 2);
}

QTEST_GUILESS_MAIN(TstOdevzdani)
#include "tst_odevzdani.moc"
