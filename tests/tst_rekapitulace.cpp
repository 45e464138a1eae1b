/*
 * Tests the recapitulation of a construction estimate, the totals a TKalkulaDokument keeps for
 * each building, object, bill and part. Each test writes its XML through TOtevreny and opens it as
 * the viewer does, then reads the document's TRekapitulace: sums, VAT per rate, counts,
 * completeness findings and search hits. These are compared with hand-worked figures or with a
 * decimal reference built from the same text. Radek and Souhrn render rows as one-line strings, so
 * a whole tree compares in one QCOMPARE. NoveSestaveny builds a second recapitulation from the
 * document as it stands, so figures updated by edits can be checked against a fresh walk.
 */
#include "TDesetinneOrakulum.h"
#include "TRecordingDialogService.h"
#include "TTestFiles.h"
#include "document/NumberText.h"
#include "document/TKalkulaDokument.h"
#include "document/TRekapitulace.h"
#include "document/XmlNodeAccess.h"

#include <QTemporaryDir>
#include <QTest>
#include <cmath>
#include <map>

namespace {

// Two VAT rates ("21.0" and "21.00" are 21), costs of both kinds, an item
// without a price, one whose required trade name is missing and one lacking
// both. Keys: STAVBA, O1, R2, D3, D4, O5, R6, D7.
const char* const Stavba = R"(<?xml version="1.0" encoding="UTF-8"?>
<Kalkula Mena="CZK">
 <STAVBA Cislo="S1" Nazev="Stavba">
  <OBJEKT Cislo="SO1" Nazev="Objekt 1">
   <SOUPIS Cislo="R1" Nazev="Soupis 1">
    <DIL Cislo="1" Nazev="Zemní práce">
     <POLOZKA PoradoveCislo="1" Cislo="131201101" Nazev="Hloubení jam" Mnozstvi="10" JCena="100.05" Cena="1000.5"
              SazbaDPH="21" ObchNazevAN="N"><PPOPIS>Včetně naložení výkopku</PPOPIS></POLOZKA>
     <POLOZKA PoradoveCislo="2" Cislo="132201201" Nazev="Hloubení rýh" Mnozstvi="3" SazbaDPH="21"/>
    </DIL>
    <DIL Cislo="2" Nazev="Svislé konstrukce">
     <POLOZKA PoradoveCislo="1" Cislo="311231116" Nazev="Zdivo nosné z cihel" Mnozstvi="2.5" JCena="800.2"
              Cena="2000.5" SazbaDPH="21.0" ObchNazevAN="A"/>
     <POLOZKA PoradoveCislo="2" Cislo="342272225" Nazev="Příčka z pórobetonových tvárnic" Mnozstvi="4"
              JCena="250.25" Cena="1001" SazbaDPH="12" ObchNazev="Ytong" ObchNazevAN="TRUE">
      <PPOPIS>Tvárnice tl. 100 mm</PPOPIS></POLOZKA>
     <POLOZKA PoradoveCislo="3" Cislo="998011001" Nazev="Přesun hmot" Mnozstvi="1" JCena="0" Cena="0" SazbaDPH="12"
              ObchNazev="" ObchNazevAN="1"/>
    </DIL>
    <ON UID="N1" Nazev="Zařízení staveniště" SazbaDPH="21" Cena="500.05" Typ="VN"/>
    <ON UID="N2" Nazev="Kompletační činnost" SazbaDPH="21.00" Cena="199.95" Typ="ON"/>
   </SOUPIS>
  </OBJEKT>
  <OBJEKT Cislo="SO2" Nazev="Objekt 2">
   <SOUPIS Cislo="R2" Nazev="Soupis 2"><DIL Cislo="3" Nazev="Prázdný díl"/></SOUPIS>
  </OBJEKT>
 </STAVBA>
</Kalkula>
)";

/// Opens XML text as the viewer opens a file.
class TOtevreny {
public:
    // The file must exist on disk because OtevriSoubor takes a path. A failed write stops the
    // whole run through qFatal, so no test reads an empty document and reports misleading figures.
    explicit TOtevreny(const QByteArray& xml)
    {
        const QString path = FDir.filePath(QStringLiteral("stavba.Kalkula"));
        if (!TTestFiles::WriteFile(path, xml))
            qFatal("cannot write the test file");
        Dokument.OtevriSoubor(path);
    }

    // Scans every tree row for the key in column 0; column 7 holds the index into NodeList. Keys
    // look like STAVBA, O1 or D3. When no row has the key, for example after the document was
    // emptied, the result is a null node.
    pugi::xml_node Prvek(const QString& key)
    {
        TRecordTable& tree = Dokument.Tree();
        for (int row = 0; row < tree.RecordCount(); ++row)
            if (tree.Value(row, 0).toString() == key)
                return Dokument.NodeList().GetNode(tree.Value(row, 7).toInt());
        return {};
    }

    // Declared before Dokument, so it is constructed first. Members are destroyed in reverse
    // order, so the document goes before the directory and its file are removed.
    QTemporaryDir FDir;
    TKalkulaDokument Dokument;
};

// The Dil case breaks out of the switch instead of returning. The return after the switch then
// covers it, and also any value outside the enum.
QString Druh(TRekapitulace::TDruh druh)
{
    switch (druh) {
    case TRekapitulace::TDruh::Stavba:
        return QStringLiteral("STAVBA");
    case TRekapitulace::TDruh::Objekt:
        return QStringLiteral("OBJEKT");
    case TRekapitulace::TDruh::Soupis:
        return QStringLiteral("SOUPIS");
    case TRekapitulace::TDruh::Dil:
        break;
    }
    return QStringLiteral("DIL");
}

/// One row's figures: items, secondary and other costs | each rate with its
/// base and VAT | base, VAT, total | items, unpriced, without trade name.
QString Radek(const TRekapitulace& r, int row)
{
    // Soucty returns the figures by value, so the row is read once. Depth adds two spaces per
    // ancestor found through Rodic until it returns a negative parent: STAVBA gets none and each
    // DIL in the hand-made file gets six.
    const TRekapitulace::TSoucty s = r.Soucty(row);
    QString depth;
    for (int p = r.Rodic(row); p >= 0; p = r.Rodic(p))
        depth += QStringLiteral("  ");
    QString line = QStringLiteral("%1%2 %3: %4 %5 %6 |")
                       .arg(depth, Druh(r.Druh(row)), r.Cislo(row), s.Polozky.Text(), s.VedlejsiNaklady.Text(),
                            s.OstatniNaklady.Text());
    // One segment per rate, in the order Sazby holds them. In the expected strings 12% comes
    // before 21%, and a part whose prices were cleared still lists its rate with a zero base.
    for (const TRekapitulace::TSazba& sazba : s.Sazby)
        line += QStringLiteral(" %1% %2 %3 |").arg(QString::number(sazba.Sazba.Cislo()), sazba.Zaklad.Text(), sazba.Dph.Text());
    // QString::arg fills the lowest placeholder still left. The first call takes %1 to %3, and the
    // three single arg calls then fill %4, %5 and %6 in turn.
    return line
        + QStringLiteral(" %1 %2 %3 | %4 %5 %6")
              .arg(s.Zaklad.Text(), s.Dph.Text(), s.Celkem.Text())
              .arg(s.Polozek)
              .arg(s.Neocenenych)
              .arg(s.BezObchNazvu);
}

QStringList Souhrn(const TRekapitulace& r)
{
    QStringList lines;
    // Rows come in Poradi order. The expected lists show this is document order, each parent
    // before its children.
    for (const int row : r.Poradi())
        lines << Radek(r, row);
    return lines;
}

/// The figures a walk of its own finds in the document as it now is.
QStringList NoveSestaveny(TKalkulaDokument& dokument)
{
    // The walk runs on a TRekapitulace of its own and shares no state with the document's. Any
    // drift in the figures that edits keep up to date therefore shows as a difference between the
    // two summaries.
    TRekapitulace fresh;
    fresh.Sestav(dokument.Document().DocumentElement(), dokument.Tree(), dokument.NodeList());
    return Souhrn(fresh);
}

QStringList Nalezy(const std::vector<TRekapitulace::TNalez>& nalezy)
{
    QStringList lines;
    for (const TRekapitulace::TNalez& n : nalezy) {
        QStringList chybi;
        if (n.Neoceneno)
            chybi << QStringLiteral("JCena");
        if (n.ChybiObchNazev)
            chybi << QStringLiteral("ObchNazev");
        // Each entry reads part key, record within the focused part, item number and missing
        // fields. The last field is empty for a complete item, so search hits show as
        // "D4|1|342272225|".
        lines << QStringLiteral("%1|%2|%3|%4").arg(n.DilKlic).arg(n.Poradi).arg(GetAttributeText(n.Polozka, "Cislo"),
                                                                              chybi.join(u','));
    }
    return lines;
}

} // namespace

// Every test builds its own TOtevreny, so no document state carries from one slot to the next.
class TstRekapitulace : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // QtTest runs each slot ending in _data first and feeds each of its rows to the slot of the
    // same name without that suffix.
    void amountsAsTheViewerReadsNumbers_data();
    void amountsAsTheViewerReadsNumbers();
    void longDecimalsRoundOnce_data();
    void longDecimalsRoundOnce();
    void itemPriceIsTheExactProduct_data();
    void itemPriceIsTheExactProduct();
    void vatRoundsHalfAwayFromZero_data();
    void vatRoundsHalfAwayFromZero();
    void vatOutOfRangeIsRefused();
    void totalsOfAHandMadeFile();
    void totalsFollowEdits_data();
    void totalsFollowEdits();
    void sumsDoNotDrift_data();
    void sumsDoNotDrift();
    void itemsAndCostsWhereTheirFocusReadsThem_data();
    void itemsAndCostsWhereTheirFocusReadsThem();
    void amountsOutOfRangeAreCountedApart();
    void manyPartsAddUpAsOneWalk();
    void completenessListLeadsToTheRecords();
    void completenessListFollowsEdits();
    void search_data();
    void search();
    void searchFollowsEdits();
    void emptiedWithTheDocument();

private:
    // totalsOfAHandMadeFile expects its Boxes to stay empty after the hand-made file is opened.
    TRecordingDialogService FDialogs;
};

void TstRekapitulace::amountsAsTheViewerReadsNumbers_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<QString>("amount");
    QTest::addColumn<bool>("outOfRange");
    // Expected amounts are written with twelve places, the TCastka::MistJednotek text. outOfRange
    // tells whether the reader flags the text as beyond its range.
    QTest::newRow("whole number") << QByteArray("1250") << "1250.000000000000" << false;
    QTest::newRow("decimal comma") << QByteArray("12,5") << "12.500000000000" << false;
    QTest::newRow("spaces around") << QByteArray("  12.5 ") << "12.500000000000" << false;
    QTest::newRow("minus sign") << QByteArray("-3.25") << "-3.250000000000" << false;
    QTest::newRow("plus sign") << QByteArray("+7") << "7.000000000000" << false;
    QTest::newRow("separator first") << QByteArray(".5") << "0.500000000000" << false;
    QTest::newRow("separator last") << QByteArray("5.") << "5.000000000000" << false;
    QTest::newRow("exponent") << QByteArray("1.5E2") << "150.000000000000" << false;
    QTest::newRow("negative exponent") << QByteArray("25e-3") << "0.025000000000" << false;
    QTest::newRow("leading zeros") << QByteArray("000000000000000000012.5") << "12.500000000000" << false;
    // A 5 in the thirteenth place rounds up to the twelfth, and for a negative number it rounds
    // away from zero, down to -0.000000000001.
    QTest::newRow("thirteenth place rounds up") << QByteArray("0.0000000000005") << "0.000000000001" << false;
    QTest::newRow("thirteenth place rounds down") << QByteArray("0.00000000000049") << "0.000000000000" << false;
    QTest::newRow("negative rounds away from zero") << QByteArray("-0.0000000000005") << "-0.000000000001" << false;
    QTest::newRow("just below 10^15") << QByteArray("999999999999999.99") << "999999999999999.990000000000" << false;
    // 10^15 is already outside the range, so the amount reads as zero with the flag set. The next
    // row rounds up to 10^15 at twelve places and is refused the same way.
    QTest::newRow("10^15") << QByteArray("1E15") << "0.000000000000" << true;
    QTest::newRow("rounded up to 10^15") << QByteArray("999999999999999.9999999999999") << "0.000000000000" << true;
    // Text that does not parse as a whole number, such as one with a thousands separator, reads as
    // zero. It is not flagged as out of range.
    QTest::newRow("thousands separator") << QByteArray("1 250,00") << "0.000000000000" << false;
    QTest::newRow("empty") << QByteArray("") << "0.000000000000" << false;
    QTest::newRow("no number") << QByteArray("abc") << "0.000000000000" << false;
    QTest::newRow("two separators") << QByteArray("1.2.3") << "0.000000000000" << false;
    QTest::newRow("exponent without digits") << QByteArray("1e") << "0.000000000000" << false;
    QTest::newRow("beyond a double") << QByteArray("1E400") << "0.000000000000" << false;
    QTest::newRow("below a double") << QByteArray("1E-400") << "0.000000000000" << false;
    // A 1 followed by 400 zeros, 401 characters in all.
    QTest::newRow("longer than the viewer reads") << QByteArray(1, '1') + QByteArray(400, '0') << "0.000000000000"
                                                   << false;
}

void TstRekapitulace::amountsAsTheViewerReadsNumbers()
{
    QFETCH(QByteArray, text);
    QFETCH(QString, amount);
    QFETCH(bool, outOfRange);
    bool nonzero = false, mimo = false;
    // ZTextu reports through its two out-parameters whether the text read as nonzero and whether
    // it was out of range.
    const TCastka castka = TCastka::ZTextu(text.constData(), static_cast<size_t>(text.size()), &nonzero, &mimo);
    QCOMPARE(castka.Text(TCastka::MistJednotek), amount);
    QCOMPARE(mimo, outOfRange);
    // Zero exactly when the viewer's own reader reads zero.
    QCOMPARE(nonzero, TextNaCislo(text.constData(), static_cast<size_t>(text.size()), 0) != 0);
}

namespace {

/// Cena texts hostile to arithmetic of a fixed number of places: the
/// round-trip forms of doubles next to a half of a haléř, and long ones.
QStringList NepratelskeCeny()
{
    // A second rounding would move these texts. 2.6749999999999998 kept to twelve places gives
    // 2.675000000000 and then 2.68, while one rounding gives 2.67. 999999999999999.994999999999999
    // would likewise reach 10^15 instead of ending in .99.
    return {QStringLiteral("2.6749999999999998"), QStringLiteral("0.0049999999999995"),
            QStringLiteral("-1.0049999999999999"), QStringLiteral("1.0050000000000001"),
            QStringLiteral("0.0049999999999999999999999999999999999999999999"),
            QStringLiteral("0.00500000000000000000000000000000000000000000001"),
            QStringLiteral("-0.0050000000000000000001"), QStringLiteral("999999999999999.994999999999999"),
            QStringLiteral("123456789.125"), QStringLiteral("1.07566666666666559"), QStringLiteral("4.9999999999999996E-3"),
            QStringLiteral("-0.004999999999999999")};
}

} // namespace

void TstRekapitulace::longDecimalsRoundOnce_data()
{
    QTest::addColumn<QString>("text");
    for (const QString& text : NepratelskeCeny())
        QTest::newRow(qPrintable(text)) << text;
}

void TstRekapitulace::longDecimalsRoundOnce()
{
    // One rounding to the haléř, from every place the file holds, in the
    // amount alone and in the totals of an item, its part and the stavba.
    QFETCH(QString, text);
    // The reference is built from the same text, and every TCastka result below must match it.
    const TDesetinneOrakulum presne = TDesetinneOrakulum::Z(text);
    const TCastka castka = TCastka::ZTextu(text);
    QCOMPARE(castka.Text(2), presne.Text(2));
    QCOMPARE(castka.PresnyText(), presne.PresnyText());
    // The amount must keep every digit of the text, not just the twelve places shown elsewhere.
    QVERIFY(castka.JePresna());
    // A second item, 0.0049999999999999, rounds to 0.00 alone. It only shows up if the total adds
    // exact values and rounds once at the end, instead of adding rounded item prices.
    const QByteArray xml = "<Kalkula><STAVBA><OBJEKT><SOUPIS><DIL><POLOZKA PoradoveCislo='1' JCena='1' SazbaDPH='21' Cena='"
        + text.toLatin1()
        + "'/><POLOZKA PoradoveCislo='2' JCena='1' SazbaDPH='21' Cena='0.0049999999999999'/></DIL></SOUPIS></OBJEKT>"
          "</STAVBA></Kalkula>";
    TOtevreny file(xml);
    const TDesetinneOrakulum soucet
        = presne.Zaokrouhleno(2) + TDesetinneOrakulum::Z(QStringLiteral("0.0049999999999999")).Zaokrouhleno(2);
    // Both items sit in the one part, so every row from STAVBA down to the DIL must show the same
    // item sum: each price rounded to the haléř, then added.
    for (int row = 0; row < file.Dokument.Rekapitulace().PocetRadku(); ++row)
        QCOMPARE(file.Dokument.Rekapitulace().Soucty(row).Polozky.Text(), soucet.Text(2));
}

void TstRekapitulace::itemPriceIsTheExactProduct_data()
{
    QTest::addColumn<QString>("mnozstvi");
    QTest::addColumn<QString>("jcena");
    QTest::newRow("a third of a long quantity") << "0.333333333333333" << "3.23";
    QTest::newRow("a double's quantity by 1") << "0.0049999999999996" << "1";
    QTest::newRow("negative long") << "-1.0049999999999999" << "1.5";
    QTest::newRow("seventeen digits each") << "12345.678901234567" << "0.12345678901234567";
    QTest::newRow("24 places each") << "0.123456789012345678901234" << "-0.000000000000000000000001";
    // 2.5 × 0.002 = 0.005 exactly, which rounds half away from zero to 0.01.
    QTest::newRow("half a cent from both") << "2.5" << "0.002";
}

void TstRekapitulace::itemPriceIsTheExactProduct()
{
    QFETCH(QString, mnozstvi);
    QFETCH(QString, jcena);
    // The reference product keeps every place. For the 24-place row that is 48 places.
    const TDesetinneOrakulum soucin = TDesetinneOrakulum::Z(mnozstvi) * TDesetinneOrakulum::Z(jcena);
    TCastka cena;
    QString text;
    // CenaPolozky returns false on failure and otherwise writes both the amount and its exact
    // text.
    QVERIFY(TCastka::CenaPolozky(TCastka::ZTextu(mnozstvi), TCastka::ZTextu(jcena), &cena, &text));
    QCOMPARE(text, soucin.PresnyText());
    QCOMPARE(cena.Text(2), soucin.Text(2));
    // The written text read back totals as the product.
    QCOMPARE(TCastka::ZTextu(text).Text(2), soucin.Text(2));
}

void TstRekapitulace::vatRoundsHalfAwayFromZero_data()
{
    QTest::addColumn<QString>("base");
    QTest::addColumn<QString>("rate");
    QTest::addColumn<QString>("vat");
    QTest::newRow("half a cent rounds up") << "1000.50" << "21" << "210.11"; // 210.105
    QTest::newRow("negative half a cent rounds down") << "-1000.50" << "21" << "-210.11";
    QTest::newRow("below half a cent") << "0.02" << "21" << "0.00"; // 0.0042
    QTest::newRow("rate with decimals") << "100" << "12.5" << "12.50";
    QTest::newRow("rate written 21.0") << "1000.50" << "21.0" << "210.11";
    QTest::newRow("large base") << "99999999999999.99" << "21" << "21000000000000.00"; // …99.9979
    QTest::newRow("rate 0") << "1234.56" << "0" << "0.00";
}

void TstRekapitulace::vatRoundsHalfAwayFromZero()
{
    QFETCH(QString, base);
    QFETCH(QString, rate);
    QFETCH(QString, vat);
    TCastka dph;
    // The rate is passed as a TCastka read from text, so "21.0" and "21" must give the same VAT.
    QVERIFY(TCastka::Dph(TCastka::ZTextu(base), TCastka::ZTextu(rate), &dph));
    QCOMPARE(dph.Text(), vat);
}

void TstRekapitulace::vatOutOfRangeIsRefused()
{
    TCastka base;
    // Ten thousand additions of 999999999999999 give a base near 10^19, far past the 10^15 limit
    // the reader enforces.
    for (int i = 0; i < 10000; ++i)
        base += TCastka::ZTextu(u"999999999999999");
    TCastka dph = TCastka::ZTextu(u"1");
    // Multiplied by a rate near 10^15, the VAT is refused. Dph must report this and leave its
    // output as it was.
    QVERIFY(!TCastka::Dph(base, TCastka::ZTextu(u"999999999999999"), &dph));
    QCOMPARE(dph, TCastka::ZTextu(u"1")); // untouched
}

void TstRekapitulace::totalsOfAHandMadeFile()
{
    TOtevreny file(Stavba);
    // Worked out by hand. Part 1 at 21 %: 1000.50 × 0.21 = 210.105, up to
    // 210.11; part 2: 2000.50 × 0.21 = 420.105 → 420.11 and 1001 × 0.12 =
    // 120.12. The bill's 21 % base is 1000.50 + 2000.50 + 500.05 + 199.95 =
    // 3701.00, whose VAT 777.21 is a cent less than its parts' 777.22.
    const QStringList expected{
        "STAVBA S1: 4002.00 500.05 199.95 | 12% 1001.00 120.12 | 21% 3701.00 777.21 | 4702.00 897.33 5599.33 | 5 2 2",
        "  OBJEKT SO1: 4002.00 500.05 199.95 | 12% 1001.00 120.12 | 21% 3701.00 777.21 | 4702.00 897.33 5599.33 | 5 2 2",
        "    SOUPIS R1: 4002.00 500.05 199.95 | 12% 1001.00 120.12 | 21% 3701.00 777.21 | 4702.00 897.33 5599.33 | 5 2 "
        "2",
        "      DIL 1: 1000.50 0.00 0.00 | 21% 1000.50 210.11 | 1000.50 210.11 1210.61 | 2 1 0",
        "      DIL 2: 3001.50 0.00 0.00 | 12% 1001.00 120.12 | 21% 2000.50 420.11 | 3001.50 540.23 3541.73 | 3 1 2",
        "  OBJEKT SO2: 0.00 0.00 0.00 | 0.00 0.00 0.00 | 0 0 0",
        "    SOUPIS R2: 0.00 0.00 0.00 | 0.00 0.00 0.00 | 0 0 0",
        "      DIL 3: 0.00 0.00 0.00 | 0.00 0.00 0.00 | 0 0 0",
    };
    // The counts "5 2 2" are items, unpriced and without trade name. The unpriced ones are the
    // item lacking JCena and the one with JCena 0. The trade name is missing where ObchNazevAN is
    // "A" with no ObchNazev and where it is "1" with an empty one. "N" asks for none, and "TRUE"
    // with Ytong is satisfied. The 500.05 cost of Typ VN counts as secondary and the 199.95 of Typ
    // ON as other.
    QCOMPARE(Souhrn(file.Dokument.Rekapitulace()), expected);
    const TRekapitulace& r = file.Dokument.Rekapitulace();
    // Keys follow document order: STAVBA, O1, R2, D3, D4, O5, R6, D7. D7 is the empty part of SO2,
    // the last row.
    QCOMPARE(r.Klic(r.Poradi().back()), QStringLiteral("D7"));
    // Radek maps a key to its row index: STAVBA 0, O1 1, R2 2, D3 3, D4 4.
    QCOMPARE(r.Radek(QStringLiteral("D4")), 4);
    // Predek climbs from D4 to the nearest ancestor of the given kind, here O1.
    QCOMPARE(r.Predek(r.Radek(QStringLiteral("D4")), TRekapitulace::TDruh::Objekt), r.Radek(QStringLiteral("O1")));
    QCOMPARE(FDialogs.Boxes.size(), 0);
}

void TstRekapitulace::totalsFollowEdits_data()
{
    QTest::addColumn<QString>("edit");
    QTest::addColumn<QString>("key");
    QTest::addColumn<int>("record");
    QTest::addColumn<QString>("value");
    QTest::addColumn<QStringList>("expected"); // the row of the key, then the construction

    // The record is the item's index within the focused part. D3 record 1 is the item without
    // JCena.
    QTest::newRow("price typed for the unpriced item")
        << "JCena" << "D3" << 1 << "20" // Cena 3 × 20 = 60
        << QStringList{"      DIL 1: 1060.50 0.00 0.00 | 21% 1060.50 222.71 | 1060.50 222.71 1283.21 | 2 0 0",
                       "STAVBA S1: 4062.00 500.05 199.95 | 12% 1001.00 120.12 | 21% 3761.00 789.81 | 4762.00 909.93 "
                       "5671.93 | 5 1 2"};
    // Record 0's 1000.50 drops out, yet the part keeps a 21% segment with zero base. Unpriced
    // items rise to 2 here and to 3 for the building.
    QTest::newRow("price cleared")
        << "JCena" << "D3" << 0 << "0"
        << QStringList{"      DIL 1: 0.00 0.00 0.00 | 21% 0.00 0.00 | 0.00 0.00 0.00 | 2 2 0",
                       "STAVBA S1: 3001.50 500.05 199.95 | 12% 1001.00 120.12 | 21% 2700.50 567.11 | 3701.50 687.23 "
                       "4388.73 | 5 3 2"};
    QTest::newRow("required trade name typed")
        << "ObchNazev" << "D4" << 0 << "Porotherm"
        << QStringList{"      DIL 2: 3001.50 0.00 0.00 | 12% 1001.00 120.12 | 21% 2000.50 420.11 | 3001.50 540.23 "
                       "3541.73 | 3 1 1",
                       "STAVBA S1: 4002.00 500.05 199.95 | 12% 1001.00 120.12 | 21% 3701.00 777.21 | 4702.00 897.33 "
                       "5599.33 | 5 2 1"};
    QTest::newRow("required trade name cleared")
        << "ObchNazev" << "D4" << 1 << ""
        << QStringList{"      DIL 2: 3001.50 0.00 0.00 | 12% 1001.00 120.12 | 21% 2000.50 420.11 | 3001.50 540.23 "
                       "3541.73 | 3 1 3",
                       "STAVBA S1: 4002.00 500.05 199.95 | 12% 1001.00 120.12 | 21% 3701.00 777.21 | 4702.00 897.33 "
                       "5599.33 | 5 2 3"};
    // Cost record 0 of bill R2 is the 500.05 Typ VN cost. The 21% base goes from 3701.00 to
    // 3801.00, and 3801.00 × 0.21 = 798.21.
    QTest::newRow("cost price typed")
        << "Naklad" << "R2" << 0 << "600.05"
        << QStringList{"    SOUPIS R1: 4002.00 600.05 199.95 | 12% 1001.00 120.12 | 21% 3801.00 798.21 | 4802.00 918.33 "
                       "5720.33 | 5 2 2",
                       "STAVBA S1: 4002.00 600.05 199.95 | 12% 1001.00 120.12 | 21% 3801.00 798.21 | 4802.00 918.33 "
                       "5720.33 | 5 2 2"};
}

void TstRekapitulace::totalsFollowEdits()
{
    QFETCH(QString, edit);
    QFETCH(QString, key);
    QFETCH(int, record);
    QFETCH(QString, value);
    QFETCH(QStringList, expected);
    TOtevreny file(Stavba);
    TKalkulaDokument& dokument = file.Dokument;
    // As the window writes: the part or bill focused, then the record's value.
    if (edit == u"Naklad") {
        dokument.NactiNaklady(file.Prvek(key));
        QVERIFY(dokument.ZapisCenuVRN(record, value.toDouble()));
    } else {
        dokument.NactiDil(file.Prvek(key));
        QVERIFY(edit == u"JCena" ? dokument.ZapisJCenu(record, value.toDouble())
                                 : dokument.ZapisObchNazev(record, value));
    }
    const TRekapitulace& r = dokument.Rekapitulace();
    // The extra parentheses keep the comma inside the braced list from splitting QCOMPARE's macro
    // arguments.
    QCOMPARE((QStringList{Radek(r, r.Radek(key)), Radek(r, r.Radek(QStringLiteral("STAVBA")))}), expected);
    // What the edits left equals what a new walk finds in the edited document.
    QCOMPARE(Souhrn(r), NoveSestaveny(dokument));
}

void TstRekapitulace::sumsDoNotDrift_data()
{
    QTest::addColumn<QStringList>("prices");
    QTest::addColumn<QString>("exact");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<QString>("vat");
    QTest::addColumn<bool>("naiveDrifts"); // summed as doubles, the cents come out otherwise

    QStringList tenTenths(10, QStringLiteral("0.1"));
    // Each price counts in cents, rounded half away from zero: the half cent
    // is a cent, three thirds are 0.99, as the item lines printed add up.
    QTest::newRow("ten tenths and half a cent")
        << (tenTenths << QStringLiteral("0.005")) << "1.010000000000" << "1.01" << "0.21" << true;
    QTest::newRow("a thousand tenths") << QStringList(1000, QStringLiteral("0.1")) << "100.000000000000" << "100.00"
                                       << "21.00" << false;
    QTest::newRow("three thirds with twelve places")
        << QStringList(3, QStringLiteral("0.333333333333")) << "0.990000000000" << "0.99" << "0.21" << true;
    QTest::newRow("a half cent below zero")
        << QStringList{QStringLiteral("-0.005"), QStringLiteral("1273.725")} << "1273.720000000000" << "1273.72"
        << "267.48" << false;
}

void TstRekapitulace::sumsDoNotDrift()
{
    QFETCH(QStringList, prices);
    QFETCH(QString, exact);
    QFETCH(QString, shown);
    QFETCH(QString, vat);
    QFETCH(bool, naiveDrifts);
    // Every item gets JCena 1 so none counts as unpriced; only Cena varies.
    QByteArray xml = "<Kalkula><STAVBA><OBJEKT><SOUPIS><DIL>";
    double naive = 0;
    for (const QString& price : prices) {
        xml += "<POLOZKA PoradoveCislo='1' JCena='1' SazbaDPH='21' Cena='" + price.toLatin1() + "'/>";
        // The comparison sum adds doubles from the viewer's reader and rounds only at the end.
        naive += TextNaCislo(price, 0);
    }
    xml += "</DIL></SOUPIS></OBJEKT></STAVBA></Kalkula>";
    TOtevreny file(xml);
    // Row 0 is STAVBA, the first row of this one-part file.
    const TRekapitulace::TSoucty s = file.Dokument.Rekapitulace().Soucty(0);
    // Twelve places show each item already rounded to the cent before adding. Ten tenths plus
    // 0.005 give 1.01, not 1.005.
    QCOMPARE(s.Polozky.Text(TCastka::MistJednotek), exact);
    QCOMPARE(s.Zaklad.Text(), shown);
    QCOMPARE(s.Dph.Text(), vat);
    // For ten tenths and 0.005, the double sum comes to 1.00 after rounding, a cent below the
    // printed item lines.
    QCOMPARE(QString::number(std::round(naive * 100) / 100, 'f', 2) != shown, naiveDrifts);
}

void TstRekapitulace::itemsAndCostsWhereTheirFocusReadsThem_data()
{
    QTest::addColumn<QByteArray>("xml");
    QTest::addColumn<QStringList>("expected"); // key: items (count), secondary costs, other costs

    // Keys number every row in document order, and the building row keeps the key STAVBA. The
    // nested bill R3 owns the 10.00, and its outer bill R2 shows none of it. O1 and STAVBA count
    // it once.
    QTest::newRow("costs of a nested bill count once")
        << QByteArray("<Kalkula><STAVBA><OBJEKT><SOUPIS><ON Typ='VN' Cena='100'/><SOUPIS><ON Cena='10'/></SOUPIS>"
                      "</SOUPIS></OBJEKT></STAVBA></Kalkula>")
        << QStringList{"STAVBA: 0.00 (0) 100.00 10.00", "O1: 0.00 (0) 100.00 10.00", "R2: 0.00 (0) 100.00 0.00",
                       "R3: 0.00 (0) 0.00 10.00"};
    // The inner DIL gets no row, and its 2.00 item is counted in no part and no total.
    QTest::newRow("items of a part inside a part are no part's")
        << QByteArray("<Kalkula><STAVBA><OBJEKT><SOUPIS><DIL><POLOZKA Cena='1'/><DIL><POLOZKA Cena='2'/></DIL></DIL>"
                      "</SOUPIS></OBJEKT></STAVBA></Kalkula>")
        << QStringList{"STAVBA: 1.00 (1) 0.00 0.00", "O1: 1.00 (1) 0.00 0.00", "R2: 1.00 (1) 0.00 0.00",
                       "D3: 1.00 (1) 0.00 0.00"};
    QTest::newRow("an item inside an item counts")
        << QByteArray("<Kalkula><STAVBA><OBJEKT><SOUPIS><DIL><POLOZKA Cena='1'><PPOPIS>a</PPOPIS><POLOZKA Cena='2'/>"
                      "</POLOZKA></DIL></SOUPIS></OBJEKT></STAVBA></Kalkula>")
        << QStringList{"STAVBA: 3.00 (2) 0.00 0.00", "O1: 3.00 (2) 0.00 0.00", "R2: 3.00 (2) 0.00 0.00",
                       "D3: 3.00 (2) 0.00 0.00"};
    // A cost inside a part or an item is not read, and neither is an item inside a cost. Only the
    // bill-level 3.00 cost and the 1.00 item remain.
    QTest::newRow("costs in a part or an item, items in a cost are not read")
        << QByteArray("<Kalkula><STAVBA><OBJEKT><SOUPIS><DIL><ON Cena='5'/><POLOZKA Cena='1'><ON Cena='7'/></POLOZKA>"
                      "</DIL><ON Cena='3'><POLOZKA Cena='9'/></ON></SOUPIS></OBJEKT></STAVBA></Kalkula>")
        << QStringList{"STAVBA: 1.00 (1) 0.00 3.00", "O1: 1.00 (1) 0.00 3.00", "R2: 1.00 (1) 0.00 3.00",
                       "D3: 1.00 (1) 0.00 0.00"};
    QTest::newRow("items in classification and quantity lines are not read")
        << QByteArray("<Kalkula><STAVBA><OBJEKT><SOUPIS><DIL><ZATRIDENI><POLOZKA Cena='4'/></ZATRIDENI>"
                      "<POLOZKA Cena='1'><VYMERA><POLOZKA Cena='8'/></VYMERA></POLOZKA></DIL></SOUPIS></OBJEKT>"
                      "</STAVBA></Kalkula>")
        << QStringList{"STAVBA: 1.00 (1) 0.00 0.00", "O1: 1.00 (1) 0.00 0.00", "R2: 1.00 (1) 0.00 0.00",
                       "D3: 1.00 (1) 0.00 0.00"};
    QTest::newRow("a bill inside a cost is its outer bill's")
        << QByteArray("<Kalkula><STAVBA><OBJEKT><SOUPIS><ON Cena='1'><SOUPIS><ON Cena='2'/></SOUPIS></ON></SOUPIS>"
                      "</OBJEKT></STAVBA></Kalkula>")
        << QStringList{"STAVBA: 0.00 (0) 0.00 3.00", "O1: 0.00 (0) 0.00 3.00", "R2: 0.00 (0) 0.00 3.00"};
    QTest::newRow("element names in any case")
        << QByteArray("<kalkula><Stavba><objekt><Soupis><dil><Polozka Cena='2'/></dil><On Typ='VN' Cena='1'/></Soupis>"
                      "</objekt></Stavba></kalkula>")
        << QStringList{"STAVBA: 2.00 (1) 1.00 0.00", "O1: 2.00 (1) 1.00 0.00", "R2: 2.00 (1) 1.00 0.00",
                       "D3: 2.00 (1) 0.00 0.00"};
    // The bill before STAVBA becomes a top row R1 of its own, and its cost does not reach the
    // building's totals.
    QTest::newRow("a bill before any object stands apart")
        << QByteArray("<Kalkula><SOUPIS><ON Cena='1'/></SOUPIS><STAVBA><OBJEKT><SOUPIS><ON Cena='2'/></SOUPIS>"
                      "</OBJEKT></STAVBA></Kalkula>")
        << QStringList{"R1: 0.00 (0) 0.00 1.00", "STAVBA: 0.00 (0) 0.00 2.00", "O2: 0.00 (0) 0.00 2.00",
                       "R3: 0.00 (0) 0.00 2.00"};
}

void TstRekapitulace::itemsAndCostsWhereTheirFocusReadsThem()
{
    QFETCH(QByteArray, xml);
    QFETCH(QStringList, expected);
    TOtevreny file(xml);
    const TRekapitulace& r = file.Dokument.Rekapitulace();
    QStringList lines;
    for (const int row : r.Poradi()) {
        const TRekapitulace::TSoucty s = r.Soucty(row);
        lines << QStringLiteral("%1: %2 (%3) %4 %5")
                     .arg(r.Klic(row), s.Polozky.Text())
                     .arg(s.Polozek)
                     .arg(s.VedlejsiNaklady.Text(), s.OstatniNaklady.Text());
        // A part counts what its focus lists.
        if (r.Druh(row) == TRekapitulace::TDruh::Dil) {
            // Focusing the part fills Pol(), and its record count must equal the item count the
            // recapitulation gives that part.
            file.Dokument.NactiDil(file.Prvek(r.Klic(row)));
            QCOMPARE(s.Polozek, file.Dokument.Pol().RecordCount());
        }
    }
    QCOMPARE(lines, expected);
}

void TstRekapitulace::amountsOutOfRangeAreCountedApart()
{
    // The first item's Cena of 1E15 and the cost's rate of 1E20 are both out of range. The item
    // still counts among the items, but neither amount enters the base, leaving 2.00.
    TOtevreny file("<Kalkula><STAVBA><OBJEKT><SOUPIS><DIL><POLOZKA JCena='1' Cena='1E15' SazbaDPH='21'/>"
                   "<POLOZKA JCena='1' Cena='2' SazbaDPH='21'/></DIL><ON Cena='3' SazbaDPH='1E20'/></SOUPIS>"
                   "</OBJEKT></STAVBA></Kalkula>");
    const TRekapitulace::TSoucty s = file.Dokument.Rekapitulace().Soucty(0);
    QCOMPARE(s.MimoRozsah, 2);
    QCOMPARE(s.Polozek, 2);
    QCOMPARE(s.Zaklad.Text(), QStringLiteral("2.00"));
}

void TstRekapitulace::manyPartsAddUpAsOneWalk()
{
    // Parts are walked side by side and joined: sums, rates, the unpriced
    // items' order and an edit's record must come out as one walk's. Prices
    // in whole cents, so that the oracle adds integers.
    QByteArray xml = "<Kalkula><STAVBA Cislo='S'><OBJEKT Cislo='O'>";
    // "21.0" must merge with "21" into one 21% rate.
    const char* const rates[] = {"21", "12", "21.0", "0"};
    struct TOcekavane {
        qint64 Centy = 0;
        int Polozek = 0, Neocenenych = 0, MimoRozsah = 0;
    };
    std::vector<TOcekavane> dily;
    // std::map keeps its keys in ascending order. The building's rates must come out in that order
    // too, although the 15% cost is met before any item.
    std::map<int, qint64> zakladPodleSazby; // whole-percent rate → cents
    QStringList neocenene;
    int n = 0;
    for (int soupis = 0; soupis < 3; ++soupis) {
        xml += "<SOUPIS Cislo='R" + QByteArray::number(soupis) + "'>";
        // A cost before the parts, of a rate no item has: it is met first.
        xml += "<ON Cena='10.00' SazbaDPH='15' Typ='VN'/>";
        zakladPodleSazby[15] += 1000;
        for (int d = 0; d < 14; ++d) {
            const QByteArray klic = QByteArray::number(dily.size());
            TOcekavane& dil = dily.emplace_back();
            xml += "<DIL Cislo='D" + klic + "'>";
            // Each part holds 1 to 9 items, set by (d × 7 + soupis) mod 9. n runs on across all 3
            // bills × 14 parts.
            for (int i = 0; i < 1 + (d * 7 + soupis) % 9; ++i, ++n) {
                // A price in cents: n = 1 gives 7919, written "79.19", and n = 5 gives 39595,
                // written "395.95".
                const qint64 centy = (n * 7919) % 100000;
                const char* rate = rates[n % 4];
                // Every fifth item, starting with n = 0, is unpriced. Items with n mod 97 = 3 (3,
                // 100, 197 and on) get Cena 1E16, out of range.
                const bool priced = n % 5 != 0;
                const bool outOfRange = n % 97 == 3;
                xml += "<POLOZKA Cislo='" + QByteArray::number(n) + "' JCena='" + (priced ? "1" : "0") + "' Cena='"
                    + (outOfRange ? QByteArray("1E16") : QByteArray::number(centy / 100) + '.'
                               + QByteArray::number(centy % 100).rightJustified(2, '0'))
                    + "' SazbaDPH='" + rate + "'><VYMERA Hodnota='1'/></POLOZKA>";
                ++dil.Polozek;
                // The unpriced count comes before the out-of-range continue. n = 100 is both, so
                // it is listed as unpriced while its price stays out of every sum.
                if (!priced) {
                    ++dil.Neocenenych;
                    neocenene << QString::number(n);
                }
                if (outOfRange) {
                    ++dil.MimoRozsah;
                    continue;
                }
                dil.Centy += centy;
                zakladPodleSazby[QByteArray(rate).toDouble() == 21 ? 21 : QByteArray(rate).toInt()] += centy;
            }
            xml += "</DIL>";
            // After parts d = 4 and 9 of each bill comes a 0.50 cost at 21%. It adds to the
            // building's 21% base but to no part.
            if (d % 5 == 4) // costs between the parts, too
                xml += "<ON Cena='0.50' SazbaDPH='21' Typ='ON'/>", zakladPodleSazby[21] += 50;
        }
        xml += "</SOUPIS>";
    }
    xml += "</OBJEKT></STAVBA></Kalkula>";
    TOtevreny file(xml);
    TRekapitulace& r = file.Dokument.Rekapitulace();
    auto text = [](qint64 centy) {
        return QStringLiteral("%1.%2").arg(centy / 100).arg(centy % 100, 2, 10, QLatin1Char('0'));
    };
    auto radekDilu = [&r](size_t d) {
        for (const int row : r.Poradi())
            if (r.Druh(row) == TRekapitulace::TDruh::Dil && r.Cislo(row) == QStringLiteral("D%1").arg(d))
                return row;
        return -1;
    };
    for (size_t d = 0; d < dily.size(); ++d) {
        const int radek = radekDilu(d);
        QVERIFY(radek >= 0);
        const TRekapitulace::TSoucty s = r.Soucty(radek);
        QCOMPARE(s.Polozky.Text(), text(dily[d].Centy));
        QCOMPARE(s.Polozek, dily[d].Polozek);
        QCOMPARE(s.Neocenenych, dily[d].Neocenenych);
        QCOMPARE(s.MimoRozsah, dily[d].MimoRozsah);
    }
    // The front row of Poradi is STAVBA, so these are the building's totals across all 42 parts.
    const TRekapitulace::TSoucty celkem = r.Soucty(r.Poradi().front());
    QStringList zaklady, ocekavane;
    for (const TRekapitulace::TSazba& sazba : celkem.Sazby)
        zaklady << QStringLiteral("%1: %2").arg(sazba.Sazba.Cislo()).arg(sazba.Zaklad.Text());
    for (const auto& [sazba, centy] : zakladPodleSazby)
        ocekavane << QStringLiteral("%1: %2").arg(sazba).arg(text(centy));
    QCOMPARE(zaklady, ocekavane);
    QStringList nalezene;
    // Kontrola must list the unpriced items in document order, matching the order they were
    // generated.
    for (const TRekapitulace::TNalez& nalez : r.Kontrola())
        nalezene << GetAttributeText(nalez.Polozka, "Cislo");
    QCOMPARE(nalezene, neocenene);

    // An edit in the last part finds its record and moves its part's sum.
    TKalkulaDokument& dokument = file.Dokument;
    // The XPath picks the last POLOZKA in the document. It sits in the last part of the last bill.
    const pugi::xml_node posledni = dokument.Document().Dom().select_node("(//POLOZKA)[last()]").node();
    const TCastka pred = r.Soucty(r.Poradi().front()).Polozky;
    // The DOM is changed directly. PrvekZmenen must then find the item's record and return true.
    posledni.attribute("Cena").set_value("0");
    QVERIFY(r.PrvekZmenen(posledni));
    QVERIFY(r.Soucty(r.Poradi().front()).Polozky != pred);
    // After the change, the updated figures must still equal a fresh walk.
    QCOMPARE(Souhrn(r), NoveSestaveny(dokument));
}

void TstRekapitulace::completenessListLeadsToTheRecords()
{
    TOtevreny file(Stavba);
    TKalkulaDokument& dokument = file.Dokument;
    const std::vector<TRekapitulace::TNalez> list = dokument.Rekapitulace().Kontrola();
    // Only items with something missing are listed. D4 record 2 lacks both a price and a trade
    // name, so both fields appear.
    QCOMPARE(Nalezy(list), (QStringList{"D3|1|132201201|JCena", "D4|0|311231116|ObchNazev",
                                        "D4|2|998011001|JCena,ObchNazev"}));
    QCOMPARE(dokument.Rekapitulace().PocetNedostatku(), 3);
    for (const TRekapitulace::TNalez& n : list) {
        // Dil is the row of the part, the same row its key leads to.
        QCOMPARE(n.Dil, dokument.Rekapitulace().Radek(n.DilKlic));
        // Focusing the part puts the entry's item at the record it names.
        dokument.NactiDil(file.Prvek(n.DilKlic));
        TRecordTable& pol = dokument.Pol();
        QVERIFY(n.Poradi < pol.RecordCount());
        // The node index is read from the focused table's NodeField column. It must lead back to
        // the very node the finding holds.
        QVERIFY(dokument.NodeList().GetNode(pol.Value(n.Poradi, pol.NodeField()).toInt()) == n.Polozka);
    }
}

void TstRekapitulace::completenessListFollowsEdits()
{
    TOtevreny file(Stavba);
    TKalkulaDokument& dokument = file.Dokument;
    dokument.NactiDil(file.Prvek(QStringLiteral("D4")));
    // Pricing record 2 drops only its JCena flag. It stays listed for the trade name its
    // ObchNazevAN requires.
    QVERIFY(dokument.ZapisJCenu(2, 12.5)); // priced, its trade name still missing
    QVERIFY(dokument.ZapisObchNazev(0, QStringLiteral("Porotherm")));
    dokument.NactiDil(file.Prvek(QStringLiteral("D3")));
    // Clearing the price of D3 record 0 adds it to the list. The list stays in document order, so
    // it comes before D3 record 1.
    QVERIFY(dokument.ZapisJCenu(0, 0)); // a price cleared joins the list
    QCOMPARE(Nalezy(dokument.Rekapitulace().Kontrola()),
             (QStringList{"D3|0|131201101|JCena", "D3|1|132201201|JCena", "D4|2|998011001|ObchNazev"}));
    // One entry left and one joined, so the count is again 3.
    QCOMPARE(dokument.Rekapitulace().PocetNedostatku(), 3);
}

void TstRekapitulace::search_data()
{
    QTest::addColumn<QString>("query");
    QTest::addColumn<QStringList>("found");
    // Search folds case and diacritics, including diacritics written as combining marks, so
    // "pricka" finds "Příčka".
    QTest::newRow("lower case finds capitalised") << "zdivo" << QStringList{"D4|0|311231116|ObchNazev"};
    QTest::newRow("upper case") << "ZDIVO" << QStringList{"D4|0|311231116|ObchNazev"};
    QTest::newRow("without diacritics finds with") << "pricka" << QStringList{"D4|1|342272225|"};
    QTest::newRow("with diacritics") << "Příčka" << QStringList{"D4|1|342272225|"};
    QTest::newRow("diacritics as combining marks") << QString::fromUtf8("Pr\u030Ci\u0301c\u030Cka")
                                                   << QStringList{"D4|1|342272225|"};
    // Every word of the query must occur in one item, in any order. "jam rýh" names two items and
    // finds neither.
    QTest::newRow("every word must occur") << "hloubení rýh" << QStringList{"D3|1|132201201|JCena"};
    QTest::newRow("words in any order") << "RYH hloubeni" << QStringList{"D3|1|132201201|JCena"};
    QTest::newRow("words of two items find neither") << "jam rýh" << QStringList{};
    QTest::newRow("a word of two items") << "hloubeni"
                                         << QStringList{"D3|0|131201101|", "D3|1|132201201|JCena"};
    // A word may match inside a name, as "beton" does in "pórobetonových". In the item number only
    // a prefix counts, so "1231" inside 311231116 finds nothing.
    QTest::newRow("part of a word") << "beton" << QStringList{"D4|1|342272225|"};
    QTest::newRow("prefix of the number") << "3112" << QStringList{"D4|0|311231116|ObchNazev"};
    QTest::newRow("inside a number is no prefix") << "1231" << QStringList{};
    // The trade name and the PPOPIS description are searched as well as the name.
    QTest::newRow("trade name") << "ytong" << QStringList{"D4|1|342272225|"};
    QTest::newRow("description") << "vykopku" << QStringList{"D3|0|131201101|"};
    // A query of only white space finds nothing instead of every item.
    QTest::newRow("empty query") << "" << QStringList{};
    QTest::newRow("white space only") << " \t " << QStringList{};
}

void TstRekapitulace::search()
{
    QFETCH(QString, query);
    QFETCH(QStringList, found);
    TOtevreny file(Stavba);
    // Hits are shown through Nalezy, so each carries its missing-field flags just as completeness
    // entries do.
    QCOMPARE(Nalezy(file.Dokument.Rekapitulace().Hledej(query)), found);
}

void TstRekapitulace::searchFollowsEdits()
{
    TOtevreny file(Stavba);
    TKalkulaDokument& dokument = file.Dokument;
    TRekapitulace& r = dokument.Rekapitulace();
    // The search reads the item's current trade name, not the one the file was opened with.
    QCOMPARE(Nalezy(r.Hledej(QStringLiteral("Porotherm"))), QStringList());
    dokument.NactiDil(file.Prvek(QStringLiteral("D4")));
    QVERIFY(dokument.ZapisObchNazev(0, QStringLiteral("Porotherm 30")));
    QCOMPARE(Nalezy(r.Hledej(QStringLiteral("porotherm"))), QStringList{"D4|0|311231116|"});
    // Clearing Ytong removes the trade name from the search. The item is still found by its
    // description, now flagged ObchNazev because its ObchNazevAN is "TRUE".
    QVERIFY(dokument.ZapisObchNazev(1, QString()));
    QCOMPARE(Nalezy(r.Hledej(QStringLiteral("ytong"))), QStringList());
    QCOMPARE(Nalezy(r.Hledej(QStringLiteral("tvarnic"))), QStringList{"D4|1|342272225|ObchNazev"});
}

void TstRekapitulace::emptiedWithTheDocument()
{
    TOtevreny file(Stavba);
    TRekapitulace& r = file.Dokument.Rekapitulace();
    // The node is taken before the document is emptied, so the last check hands the recapitulation
    // an item it no longer holds.
    const pugi::xml_node item = r.Kontrola().front().Polozka;
    file.Dokument.VymazData();
    QCOMPARE(r.PocetRadku(), 0);
    QVERIFY(r.Kontrola().empty());
    QVERIFY(r.Hledej(QStringLiteral("zdivo")).empty());
    // PrvekZmenen returns false when no row holds the item.
    QVERIFY(!r.PrvekZmenen(item));
}

// Q_OBJECT in a .cpp file needs the moc output of this same file to be included after the class.
QTEST_GUILESS_MAIN(TstRekapitulace)
#include "tst_rekapitulace.moc"
