/*
 * Checks how a document is exchanged with spreadsheets and print: XLSX and CSV export, reading
 * prices back with TImportCen and writing them into the document, and PDF output through TTisk.
 * Most tests open their file through TOtevreny. It copies the bytes into a folder of its own,
 * opens the copy and keeps the original bytes, so after Zapis and SaveToFile the saved file can be
 * compared byte for byte with what SPrecenenim predicts. Importing takes two calls: Nacti builds a
 * TZprava report and leaves the document unmodified, and Zapis applies the report's price changes.
 * Several tests run LibreOffice, pdfinfo or pdftotext as external programs and compare their
 * output with the totals that TRekapitulace computes.
 */
#include "TLibreOffice.h"
#include "TRecordingDialogService.h"
#include "TTestFiles.h"
#include "TTestSheets.h"
#include "document/NumberText.h"
#include "document/TAtomicFile.h"
#include "document/TKalkulaDokument.h"
#include "document/XmlNodeAccess.h"
#include "exchange/EVymena.h"
#include "document/TCteniCisla.h"
#include "exchange/TExport.h"
#include "exchange/TImportCen.h"
#include "exchange/TRozsah.h"
#include "exchange/TSesit.h"
#include "exchange/TTisk.h"

#include <QDir>
#include <QPdfWriter>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <cerrno>
#include <cmath>

using namespace TTestSheets;

namespace {

QString Sample()
{
    // The UTF-8 sample, located through the source directory set at build time.
    return QStringLiteral(KALKULA_SOURCE_DIR "/samples/MaterskaSkola.Kalkula");
}

// Items where the walks differ: an item inside an item, a part and a
// classification nested in a part, an element of an unknown name, a bill
// inside a bill, a part outside any bill. None has a price, so the
// completeness list names every item the totals count.
const char* const Vnoreni = R"(<Kalkula><STAVBA Cislo="S"><OBJEKT Cislo="O"><SOUPIS Cislo="R">
 <DIL Cislo="1"><POLOZKA PoradoveCislo="1" UID="A"><POLOZKA PoradoveCislo="2" UID="B"/></POLOZKA>
  <DIL Cislo="1.1"><POLOZKA PoradoveCislo="3" UID="C"/></DIL>
  <ZATRIDENI PolozkaZatrideniUID="Z"><POLOZKA UID="D"/></ZATRIDENI>
  <X><POLOZKA PoradoveCislo="4" UID="E"/></X>
 </DIL>
 <SOUPIS Cislo="R2"><DIL Cislo="2"><POLOZKA PoradoveCislo="1" UID="F"/></DIL></SOUPIS>
 <DIL Cislo="3"><POLOZKA PoradoveCislo="1" UID="G"/><VYMERA><POLOZKA UID="H"/></VYMERA></DIL>
</SOUPIS></OBJEKT>
<DIL Cislo="4"><POLOZKA PoradoveCislo="1" UID="I"/></DIL>
</STAVBA></Kalkula>)";

/// A file opened as the viewer opens it, from a copy in a folder of its own.
class TOtevreny {
public:
    explicit TOtevreny(const QByteArray& bytes)
    {
        // Path is set first so that the file is written to it and the document opens it.
        Path = Dir.filePath(QStringLiteral("stavba.Kalkula"));
        // qFatal ends the whole test run, because nothing after a failed copy could be checked.
        if (!TTestFiles::WriteFile(Path, bytes))
            qFatal("cannot write the test file");
        // Kept so that SPrecenenim can predict the saved bytes from it.
        Puvodni = bytes;
        Dokument.OtevriSoubor(Path);
    }

    QString Soubor(const QString& name) const { return Dir.filePath(name); }

    /// The tree row of the first element of the kind with that Cislo.
    int Radek(TRekapitulace::TDruh druh, const QString& cislo)
    {
        // Scans in Poradi order and returns the first match. -1 means no match. The exporters read
        // -1 as the whole construction, so a missing bill silently widens the range.
        const TRekapitulace& rek = Dokument.Rekapitulace();
        for (const int r : rek.Poradi())
            if (rek.Druh(r) == druh && rek.Cislo(r) == cislo)
                return r;
        return -1;
    }

    // Declared first so that the folder exists before Path and the document use it, and is
    // destroyed last.
    QTemporaryDir Dir;
    QString Path;
    QByteArray Puvodni;
    // Constructed before Dokument and destroyed after it, so it is in place for the whole life of
    // the document, including the open in the constructor.
    TRecordingDialogService Dialogs;
    TKalkulaDokument Dokument;
};

QByteArray SampleBytes()
{
    return TTestFiles::ReadFile(Sample());
}

/// The file as it must read after the prices of the items with these UIDs
/// changed: only their JCena and Cena attribute values differ (each item's
/// start tag is on a line of its own in the sample).
QByteArray SPrecenenim(const QByteArray& original, const QMap<QString, double>& ceny)
{
    // Lines are split on '\n' alone, so any '\r' stays at the end of its line and is restored by
    // the join at the end.
    QList<QByteArray> lines = original.split('\n');
    // QMap iterates in key order. Each UID changes every line that contains it, and qFatal stops
    // the run if no line does.
    for (auto it = ceny.begin(); it != ceny.end(); ++it) {
        bool found = false;
        for (QByteArray& line : lines) {
            if (!line.contains("UID=\"" + it.key().toUtf8() + "\""))
                continue;
            QString text = QString::fromUtf8(line);
            const QRegularExpression mnozstvi(QStringLiteral("Mnozstvi=\"([^\"]*)\""));
            // Cena is recomputed from the quantity on the same line. For example, Mnozstvi "2" and
            // a new price of 12.5 give Cena "25". A missing Mnozstvi reads as 0, which makes Cena
            // 0.
            const double m = TextNaCislo(mnozstvi.match(text).captured(1), 0);
            // JCena is replaced first.
            text.replace(QRegularExpression(QStringLiteral(" JCena=\"[^\"]*\"")),
                         QStringLiteral(" JCena=\"%1\"").arg(CisloNaText(it.value())));
            // The leading space keeps this pattern from touching JCena, where "Cena" follows the
            // letter J rather than a space.
            text.replace(QRegularExpression(QStringLiteral(" Cena=\"[^\"]*\"")),
                         QStringLiteral(" Cena=\"%1\"").arg(CisloNaText(it.value() * m)));
            line = text.toUtf8();
            found = true;
        }
        if (!found)
            qFatal("no item with UID %s", qPrintable(it.key()));
    }
    return lines.join('\n');
}

/// The item sheet of an exported workbook.
TGrid PolozkyXlsx(const QString& path)
{
    // Returns an empty grid when no sheet is named Položky.
    const TSesit sesit = TSesit::Nacti(path, true);
    for (const TSesit::TList& list : sesit.Listy())
        if (list.Nazev == u"Položky")
            return Grid(sesit, list);
    return {};
}

int RowOf(const TGrid& grid, const QString& uid)
{
    // Row 0 is the header, so data rows are searched from 1. Rows shorter than the UID column are
    // skipped. -1 is returned when the UID is not found, and callers index with the result
    // directly.
    const int c = Column(grid, QStringLiteral("UID"));
    for (int r = 1; r < grid.size(); ++r)
        if (c < grid[r].size() && grid[r][c].Text == uid)
            return r;
    return -1;
}

QString Czech(double value)
{
    // Two places in the Czech locale, so sums are compared as the text a user would see, with a
    // decimal comma and group separators. For example, 1234.5 gives "1 234,50".
    return QLocale(QLocale::Czech).toString(value, 'f', 2);
}

QString WithoutSpaces(QString text)
{
    // pdftotext's layout output puts spaces between words and digit groups as the page is laid
    // out. Removing ordinary, no-break and narrow no-break spaces lets a label and its amount be
    // matched as one run of characters.
    text.remove(QRegularExpression(QStringLiteral("[\\s\\x{00A0}\\x{202F}]")));
    return text;
}

/// The bills that have parts in the cover: each starts a page of its own.
int BillsWithParts(const TRozsah& rozsah)
{
    // A set, so a bill with several parts counts once. A bill without parts adds no page.
    QSet<int> bills;
    const TRekapitulace& rek = rozsah.Rekapitulace();
    for (const int r : rozsah.Radky())
        if (rek.Druh(r) == TRekapitulace::TDruh::Dil)
            bills.insert(rek.Predek(r, TRekapitulace::TDruh::Soupis));
    return int(bills.size());
}

int PdfPages(const QString& path)
{
    // -1 when pdfinfo prints no page count, for example when it cannot be run, so the comparison
    // that uses it fails.
    const TTestFiles::TRun run = TTestFiles::Run(QStringLiteral("pdfinfo"), {path});
    const QRegularExpressionMatch m = QRegularExpression(QStringLiteral("Pages:\\s+(\\d+)")).match(run.Out);
    return m.hasMatch() ? m.captured(1).toInt() : -1;
}

QString PdfText(const QString& path)
{
    // "-" sends the text to standard output. pdftotext separates pages with form feeds, which the
    // tests split on.
    return TTestFiles::Run(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), path, QStringLiteral("-")}).Out;
}

} // namespace

class TstExchange : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void itemsAsTheTotalsCountThem_data();
    void itemsAsTheTotalsCountThem();
    void typedNumbers_data();
    void typedNumbers();
    void workbookHasLiveFormulas_data();
    void workbookHasLiveFormulas();
    void csvReadsBackAsTheWorkbook();
    void workbookCountsWhatTheProgramCounts();
    void roundTripChangesOnlyThosePrices_data();
    void roundTripChangesOnlyThosePrices();
    void badSheets_data();
    void badSheets();
    void binaryDoubleTexts_data();
    void binaryDoubleTexts();
    void csvCellsLikeFormulasStayText();
    void longTextsAndTooManyRowsAreTold();
    void applyTellsEveryChange();
    void failedWriteLeavesTheTarget_data();
    void failedWriteLeavesTheTarget();
    void pdfPagesAndTotals_data();
    void pdfPagesAndTotals();
    void longBillFlowsOverPages();
};

void TstExchange::itemsAsTheTotalsCountThem_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QByteArray>("xml");
    // An empty xml means the path is read as it stands.
    QTest::newRow("UTF-8 sample") << Sample() << QByteArray();
    QTest::newRow("windows-1250 sample") << QStringLiteral(KALKULA_SOURCE_DIR "/samples/MaterskaSkola.xml")
                                         << QByteArray();
    // An empty path means the XML is written to a temporary file in the test.
    QTest::newRow("items nested where the walks differ") << QString() << QByteArray(Vnoreni);
    // Every fuzz finding is opened while the data is set up. A file that throws is dropped, so
    // only openable findings become rows.
    const QDir fuzz(QStringLiteral(KALKULA_SOURCE_DIR "/tests/data/fuzz"));
    // Those findings that open: the others export nothing.
    for (const QString& name : fuzz.entryList({QStringLiteral("kalkula-*")}, QDir::Files)) {
        TRecordingDialogService dialogs;
        TKalkulaDokument dokument;
        try {
            dokument.OtevriSoubor(fuzz.filePath(name));
        } catch (const std::exception&) {
            continue;
        }
        QTest::newRow(qPrintable(QStringLiteral("fuzz finding ") + name)) << fuzz.filePath(name) << QByteArray();
    }
}

void TstExchange::itemsAsTheTotalsCountThem()
{
    QFETCH(QString, path);
    QFETCH(QByteArray, xml);
    TRecordingDialogService dialogs;
    TKalkulaDokument dokument;
    QTemporaryDir dir;
    if (path.isEmpty()) {
        path = dir.filePath(QStringLiteral("x.Kalkula"));
        QVERIFY(TTestFiles::WriteFile(path, xml));
    }
    dokument.OtevriSoubor(path);
    const TRozsah rozsah(dokument);
    const TRekapitulace& rek = rozsah.Rekapitulace();
    // Every part has the items its totals count...
    QHash<int, int> perPart;
    for (const TRozsah::TPolozka& p : rozsah.Polozky())
        ++perPart[p.Dil];
    for (const int r : rek.Poradi())
        if (rek.Druh(r) == TRekapitulace::TDruh::Dil)
            QCOMPARE(perPart.value(r), rek.Soucty(r).Polozek);
    // ...in the order of the completeness list.
    std::vector<TRekapitulace::TNalez> expected = rek.Kontrola();
    std::vector<TRozsah::TPolozka> lacking;
    for (const TRozsah::TPolozka& p : rozsah.Polozky())
        for (const TRekapitulace::TNalez& n : expected)
            if (n.Polozka == p.Prvek)
                lacking.push_back(p);
    QCOMPARE(lacking.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i) {
        QVERIFY(lacking[i].Prvek == expected[i].Polozka);
        QCOMPARE(lacking[i].Dil, expected[i].Dil);
    }
    // A bill covers its parts' items and nothing else.
    for (const int r : rek.Poradi()) {
        if (rek.Druh(r) != TRekapitulace::TDruh::Soupis)
            continue;
        const TRozsah bill(dokument, r);
        int count = 0;
        for (const TRozsah::TPolozka& p : rozsah.Polozky())
            count += rek.Predek(p.Dil, TRekapitulace::TDruh::Soupis) == r ? 1 : 0;
        QCOMPARE(int(bill.Polozky().size()), count);
        QCOMPARE(int(bill.Polozky().size()), rek.Soucty(r).Polozek);
    }
}

void TstExchange::typedNumbers_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("locale");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<double>("value");
    // The row's locale only hints at the separators. "12,5" is read in the C locale, "12.5" in
    // Czech, and in "1.234.567,5" the repeated dots count as groups because a comma follows them.
    QTest::newRow("Czech groups with a space") << QStringLiteral("1 234,50") << "cs_CZ" << true << 1234.5;
    QTest::newRow("Czech groups with a no-break space") << QStringLiteral("1\u00A0234,50") << "cs_CZ" << true << 1234.5;
    QTest::newRow("decimal point in a Czech locale") << QStringLiteral("12.5") << "cs_CZ" << true << 12.5;
    QTest::newRow("decimal comma in the C locale") << QStringLiteral("12,5") << "C" << true << 12.5;
    QTest::newRow("dot groups, decimal comma") << QStringLiteral("1.234.567,5") << "C" << true << 1234567.5;
    QTest::newRow("comma groups, decimal point") << QStringLiteral("1,234.5") << "cs_CZ" << true << 1234.5;
    QTest::newRow("Swiss apostrophe groups") << QStringLiteral("1\u2019234.5") << "de_CH" << true << 1234.5;
    QTest::newRow("negative with spaces around") << QStringLiteral("  -0,5 ") << "cs_CZ" << true << -0.5;
    QTest::newRow("exponent") << QStringLiteral("1e3") << "C" << true << 1000.0;
    // Trailing letters, a currency or a second decimal comma make the whole text fail rather than
    // being cut off.
    QTest::newRow("letters after digits") << QStringLiteral("12x") << "cs_CZ" << false << 0.0;
    QTest::newRow("currency after the number") << QStringLiteral("12 Kč") << "cs_CZ" << false << 0.0;
    QTest::newRow("two decimal commas among dots") << QStringLiteral("1.2,3,4") << "C" << false << 0.0;
    QTest::newRow("spaces only") << QStringLiteral("   ") << "cs_CZ" << false << 0.0;
}

void TstExchange::typedNumbers()
{
    QFETCH(QString, text);
    QFETCH(QString, locale);
    QFETCH(bool, ok);
    QFETCH(double, value);
    // Starts at -1 so that a success which left the value unwritten would not compare equal. The
    // value is compared only when reading succeeds.
    double parsed = -1;
    QCOMPARE(TCteniCisla::Precti(text, QLocale(locale), &parsed), ok);
    if (ok)
        QCOMPARE(parsed, value);
}

void TstExchange::workbookHasLiveFormulas_data()
{
    QTest::addColumn<QString>("bill"); // Cislo of the bill of object SO 01; empty: the whole construction
    QTest::newRow("whole construction") << QString();
    QTest::newRow("one bill, with its costs") << QStringLiteral("01");
}

void TstExchange::workbookHasLiveFormulas()
{
    QFETCH(QString, bill);
    TOtevreny f(SampleBytes());
    // -1 exports the whole construction.
    const int row = bill.isEmpty() ? -1 : f.Radek(TRekapitulace::TDruh::Soupis, bill);
    const QString xlsx = f.Soubor(QStringLiteral("export.xlsx"));
    TExport::Xlsx(f.Dokument, xlsx, row);
    const TRozsah rozsah(f.Dokument, row);
    const TRekapitulace& rek = rozsah.Rekapitulace();

    const TSesit sesit = TSesit::Nacti(xlsx, true);
    QCOMPARE(sesit.Format(), TSesit::TFormat::Xlsx);
    QCOMPARE(sesit.Listy().size(), size_t(3));
    QCOMPARE(sesit.Listy()[0].Nazev, QStringLiteral("Krycí list")); // its own test: tst_krycilist
    QCOMPARE(sesit.Listy()[1].Nazev, QStringLiteral("Rekapitulace"));
    QCOMPARE(sesit.Listy()[2].Nazev, QStringLiteral("Položky"));

    // Items: one row each, real numbers, Cena a product of the row's cells.
    const TGrid items = Grid(sesit, sesit.Listy()[2]);
    QStringList headers;
    for (const TCell& c : items[0])
        headers << c.Text;
    QCOMPARE(headers, TExport::Sloupce());
    QCOMPARE(items.size() - 1, qsizetype(rozsah.Polozky().size()));
    const int mnozstvi = Column(items, QStringLiteral("Mnozstvi"));
    const int jCena = Column(items, QStringLiteral("JCena"));
    const int cena = Column(items, QStringLiteral("Cena"));
    const int uid = Column(items, QStringLiteral("UID"));
    // Grid row r holds item r - 1 of Polozky. It is sheet row r + 1, because grid row 0 is sheet
    // row 1. So if Mnozstvi were in column E and JCena in column F, grid row 1 would need
    // ROUND(E2*F2,2).
    for (int r = 1; r < items.size(); ++r) {
        const pugi::xml_node item = rozsah.Polozky()[size_t(r - 1)].Prvek;
        QCOMPARE(items[r][uid].Text, GetAttributeText(item, "UID"));
        QCOMPARE(items[r][jCena].Kind, TCell::TKind::Number);
        QCOMPARE(items[r][jCena].Number, TextNaCislo(GetAttributeText(item, "JCena"), 0));
        QCOMPARE(items[r][cena].Kind, TCell::TKind::Formula);
        const QString m = TSesit::Pismena(mnozstvi) + QString::number(r + 1);
        const QString j = TSesit::Pismena(jCena) + QString::number(r + 1);
        QCOMPARE(items[r][cena].Formula, QStringLiteral("ROUND(%1*%2,2)").arg(m, j));
        // Its value before any recomputation is the price the totals count.
        QCOMPARE(items[r][cena].Number, TCastka::ZTextu(GetAttributeText(item, "Cena")).Zaokrouhleno(2).Cislo());
    }

    // Recapitulation: every figure a formula, and before any recomputation
    // the totals of the viewer (the sample's prices are quantity × unit price).
    const TGrid recap = Grid(sesit, sesit.Listy()[1]);
    // The header row is found by "Prvek" in its first column, because title lines come above it.
    int header = -1;
    for (int r = 0; r < recap.size() && header < 0; ++r)
        if (!recap[r].isEmpty() && recap[r][0].Text == u"Prvek")
            header = r;
    QVERIFY(header >= 0);
    auto col = [&](const QString& name) {
        for (int c = 0; c < recap[header].size(); ++c)
            if (recap[header][c].Text == name)
                return c;
        return -1;
    };
    const int zaklad = col(QStringLiteral("Základ bez DPH"));
    const int dph = col(QStringLiteral("DPH"));
    const int celkem = col(QStringLiteral("Celkem s DPH"));
    const int klic = col(QStringLiteral("Klic"));
    // Column 0 holds Prvek, so each figure column must lie after it.
    QVERIFY(zaklad > 0 && dph > 0 && celkem > 0 && klic > 0);
    // One row under the header for each row of the range, in the same order.
    QCOMPARE(recap.size() - header - 1, qsizetype(rozsah.Radky().size()));
    bool sumifsOverItems = false;
    for (int i = 0; i < int(rozsah.Radky().size()); ++i) {
        const int r = rozsah.Radky()[size_t(i)];
        const TRow& line = recap[header + 1 + i];
        QCOMPARE(line[klic].Text, rek.Klic(r));
        const TRekapitulace::TSoucty s = rek.Soucty(r);
        for (const int c : {zaklad, dph, celkem})
            QCOMPARE(line[c].Kind, TCell::TKind::Formula);
        // The columns from 3 up to the base before VAT each hold a SUMIFS formula. At least one of
        // them must reach into the items sheet.
        for (int c = 3; c < zaklad; ++c) {
            QCOMPARE(line[c].Kind, TCell::TKind::Formula);
            QVERIFY2(line[c].Formula.contains(u"SUMIFS("), qPrintable(line[c].Formula));
            sumifsOverItems = sumifsOverItems || line[c].Formula.contains(u"'Položky'!");
        }
        // Compared at two places in Czech form, like the totals a user sees.
        QCOMPARE(Czech(line[zaklad].Number), Czech(s.Zaklad.Zaokrouhleno(2).Cislo()));
        QCOMPARE(Czech(line[dph].Number), Czech(s.Dph.Cislo()));
        QCOMPARE(Czech(line[celkem].Number), Czech(s.Celkem.Cislo()));
    }
    QVERIFY(sumifsOverItems);
}

void TstExchange::csvReadsBackAsTheWorkbook()
{
    TOtevreny f(SampleBytes());
    const QString xlsx = f.Soubor(QStringLiteral("export.xlsx"));
    const QString csv = f.Soubor(QStringLiteral("export.csv"));
    TExport::Xlsx(f.Dokument, xlsx);
    TExport::Csv(f.Dokument, csv);
    QVERIFY(TTestFiles::ReadFile(csv).startsWith("\xEF\xBB\xBF"));

    const TGrid fromXlsx = PolozkyXlsx(xlsx);
    const TSesit csvSesit = TSesit::Nacti(csv);
    QCOMPARE(csvSesit.Format(), TSesit::TFormat::Csv);
    const TGrid fromCsv = Grid(csvSesit, csvSesit.Listy()[0]);
    // The CSV has as many rows as the workbook's item sheet.
    QCOMPARE(fromCsv.size(), fromXlsx.size());
    const int cena = Column(fromXlsx, QStringLiteral("Cena"));
    for (int r = 0; r < fromCsv.size(); ++r) {
        // Every export column except the last is compared. Text and empty cells must match as
        // text, and the rest are read back as numbers in the C locale.
        for (int c = 0; c < TExport::Sloupce().size() - 1; ++c) {
            const TCell x = c < fromXlsx[r].size() ? fromXlsx[r][c] : TCell();
            const TCell t = c < fromCsv[r].size() ? fromCsv[r][c] : TCell();
            if (x.Kind == TCell::TKind::Text || x.Kind == TCell::TKind::Empty) {
                QCOMPARE(t.Text, x.Text);
                continue;
            }
            double value = 0;
            QVERIFY2(TCteniCisla::Precti(t.Text, QLocale::c(), &value), qPrintable(t.Text));
            // The CSV carries the file's price, while the sheet carries the product its formula
            // computed, so the two may differ in their last binary digits. The relative tolerance
            // has a floor of 1.0, so below 1 it becomes an absolute tolerance of 1e-9.
            if (c == cena) // the file's price against the sheet's product
                QVERIFY(std::fabs(value - x.Number) < 1e-9 * std::max(1.0, std::fabs(value)));
            else
                QCOMPARE(value, x.Number);
        }
    }
    // And read back, it changes nothing.
    const TImportCen::TZprava z = TImportCen::Nacti(csv, f.Dokument);
    // Reading the CSV back pairs every row, and each item is either unchanged or has no price.
    QCOMPARE(z.Sparovanych, z.Polozek);
    QCOMPARE(z.BezZmeny + z.BezCeny, z.Polozek);
    QVERIFY(z.Zmeny.empty());
    QVERIFY(z.Chyby.empty());
    QVERIFY(z.Nesparovane.empty());
}

void TstExchange::workbookCountsWhatTheProgramCounts()
{
    // Unit prices with more places than two, a price outside the totals and
    // a unit price of sixteen digits; quantities set so that each Cena is
    // quantity × unit price exactly.
    QByteArray bytes = SampleBytes();
    // Each Cena is exactly quantity times unit price. For example, 2 × 12.345 = 24.69 and 10 ×
    // 0.004 = 0.04.
    const struct {
        const char* Uid;
        const char* Mnozstvi;
        const char* JCena;
        const char* Cena;
    } zmeny[] = {{"P1002", "2", "12.345", "24.69"},
                 {"P1005", "10", "0.004", "0.04"},
                 {"P1009", "1", "1000000000000000", "1000000000000000"},
                 {"P1010", "1", "1234567.890123456", "1234567.890123456"}};
    QList<QByteArray> lines = bytes.split('\n');
    // The same attribute replacement as in SPrecenenim, applied to Mnozstvi too. The leading space
    // keeps " Cena" off JCena.
    for (const auto& zmena : zmeny)
        for (QByteArray& line : lines)
            if (line.contains(QByteArray("UID=\"") + zmena.Uid + '"')) {
                QString text = QString::fromUtf8(line);
                text.replace(QRegularExpression(QStringLiteral(" Mnozstvi=\"[^\"]*\"")),
                             QStringLiteral(" Mnozstvi=\"%1\"").arg(QLatin1String(zmena.Mnozstvi)));
                text.replace(QRegularExpression(QStringLiteral(" JCena=\"[^\"]*\"")),
                             QStringLiteral(" JCena=\"%1\"").arg(QLatin1String(zmena.JCena)));
                text.replace(QRegularExpression(QStringLiteral(" Cena=\"[^\"]*\"")),
                             QStringLiteral(" Cena=\"%1\"").arg(QLatin1String(zmena.Cena)));
                line = text.toUtf8();
            }
    bytes = lines.join('\n');
    TOtevreny f(bytes);
    const QString xlsx = f.Soubor(QStringLiteral("export.xlsx"));
    TExport::Xlsx(f.Dokument, xlsx);

    // The price outside the totals and the sixteen digits are texts, exact.
    const TGrid items = PolozkyXlsx(xlsx);
    const int jCena = Column(items, QStringLiteral("JCena"));
    const int cena = Column(items, QStringLiteral("Cena"));
    // Values the workbook could not hold exactly are written as text, character for character, not
    // as numbers.
    QCOMPARE(items[RowOf(items, QStringLiteral("P1009"))][cena].Kind, TCell::TKind::Text);
    QCOMPARE(items[RowOf(items, QStringLiteral("P1009"))][cena].Text, QStringLiteral("1000000000000000"));
    QCOMPARE(items[RowOf(items, QStringLiteral("P1010"))][jCena].Kind, TCell::TKind::Text);
    QCOMPARE(items[RowOf(items, QStringLiteral("P1010"))][jCena].Text, QStringLiteral("1234567.890123456"));
    // A unit price with three places stays a number.
    QCOMPARE(items[RowOf(items, QStringLiteral("P1005"))][jCena].Number, 0.004);

    // LibreOffice recalculates the workbook: its totals are the program's.
    const QString prepocteny = f.Soubor(QStringLiteral("lo"));
    QVERIFY(QDir().mkpath(prepocteny));
    // Converting the workbook to itself recalculates every formula. An empty result means the
    // conversion succeeded.
    QString chyba = TLibreOffice(f.Dir.path()).Preved({xlsx}, QStringLiteral("xlsx"), prepocteny);
    QVERIFY2(chyba.isEmpty(), qPrintable(chyba));
    const TSesit calc = TSesit::NactiPrimo(prepocteny + QStringLiteral("/export.xlsx"));
    const TGrid recap = Grid(calc, calc.Listy()[1]);
    int header = -1;
    for (int r = 0; r < recap.size() && header < 0; ++r)
        if (!recap[r].isEmpty() && recap[r][0].Text == u"Prvek")
            header = r;
    QVERIFY(header >= 0);
    int sloupecZakladu = -1;
    for (int c = 0; c < recap[header].size(); ++c)
        if (recap[header][c].Text == u"Základ bez DPH")
            sloupecZakladu = c;
    QVERIFY(sloupecZakladu > 0);
    const TRozsah rozsah(f.Dokument, -1);
    const TRekapitulace::TSoucty celkem = rozsah.Rekapitulace().Soucty(rozsah.Radky().front());
    // A positive MimoRozsah confirms that one price really lies outside the totals. The
    // recalculated base in the first row under the header must still equal the program's rounded
    // base.
    QVERIFY(celkem.MimoRozsah > 0);
    QCOMPARE(Czech(recap[header + 1][sloupecZakladu].Number), Czech(celkem.Zaklad.Zaokrouhleno(2).Cislo()));

    // Saved by LibreOffice as CSV "as shown" (its default), the sheet of
    // items imports without a change: every unit price shows its places.
    const QString csvSlozka = f.Soubor(QStringLiteral("csv"));
    QVERIFY(QDir().mkpath(csvSlozka));
    // Each sheet becomes a CSV of its own, named after the workbook and the sheet, as the path
    // read below shows.
    chyba = TLibreOffice(f.Dir.path())
                .Preved({xlsx}, QStringLiteral("csv:Text - txt - csv (StarCalc):59,34,76,1,,0,false,true,true,false,false,3"),
                        csvSlozka);
    QVERIFY2(chyba.isEmpty(), qPrintable(chyba));
    const TImportCen::TZprava z = TImportCen::Nacti(csvSlozka + QStringLiteral("/export-Položky.csv"), f.Dokument);
    QCOMPARE(z.Sparovanych, z.Polozek);
    QVERIFY2(z.Zmeny.empty(), qPrintable(z.Zmeny.empty() ? QString() : GetAttributeText(z.Zmeny[0].Polozka, "UID")));
    // Only the two prices the range refuses, as it refuses them typed.
    QCOMPARE(int(z.Chyby.size()), 2);
    for (const TImportCen::TChybnaBunka& c : z.Chyby)
        QVERIFY2(c.Duvod.contains(QStringLiteral("10^15")) || c.Duvod.contains(QStringLiteral("15 platných")),
                 qPrintable(c.Obsah + u' ' + c.Duvod));
}

void TstExchange::roundTripChangesOnlyThosePrices_data()
{
    // For CSV, characters 3 and 4 of the format give the separator and the decimal mark, for
    // example ';' and ','.
    QTest::addColumn<QString>("format");
    QTest::addColumn<bool>("withUid");
    QTest::newRow("XLSX, rows by UID") << "xlsx" << true;
    QTest::newRow("XLSX without UIDs, rows by object, bill, part and order") << "xlsx" << false;
    QTest::newRow("ODS, rows by UID") << "ods" << true;
    QTest::newRow("CSV with semicolons and decimal commas") << "csv;," << true;
    QTest::newRow("CSV with commas and decimal points") << "csv,." << true;
    QTest::newRow("CSV without UIDs") << "csv;," << false;
}

void TstExchange::roundTripChangesOnlyThosePrices()
{
    QFETCH(QString, format);
    QFETCH(bool, withUid);
    TOtevreny f(SampleBytes());
    const QString xlsx = f.Soubor(QStringLiteral("export.xlsx"));
    TExport::Xlsx(f.Dokument, xlsx);
    TGrid grid = PolozkyXlsx(xlsx);
    const int jCena = Column(grid, QStringLiteral("JCena"));

    // A price typed as a number, one typed as Czech text, one computed by a
    // formula, and one typed again as it was.
    grid[RowOf(grid, QStringLiteral("P1002"))][jCena] = TCell::OfNumber(205.5);
    grid[RowOf(grid, QStringLiteral("P1005"))][jCena] = TCell::OfText(QStringLiteral("1 234,50"));
    grid[RowOf(grid, QStringLiteral("P1009"))][jCena] = TCell::OfFormula(QStringLiteral("2*49.95"), 99.9);
    grid[RowOf(grid, QStringLiteral("P1010"))][jCena] = TCell::OfText(QStringLiteral("38,60"));
    const QMap<QString, double> expected{{QStringLiteral("P1002"), 205.5},
                                         {QStringLiteral("P1005"), 1234.5},
                                         {QStringLiteral("P1009"), 99.9}};
    // Without UIDs, rows have to be matched by object, bill, part and order.
    if (!withUid)
        grid = WithoutColumn(grid, Column(grid, QStringLiteral("UID")));

    // A first sheet without a header: the items' sheet is found by its header.
    const TGrid cover{{TCell::OfText(QStringLiteral("Ocenění")), TCell::OfText(QStringLiteral("JCena"))}};
    QString sheet;
    if (format == u"xlsx") {
        sheet = f.Soubor(QStringLiteral("ocenene.xlsx"));
        QVERIFY(WriteXlsx(sheet, {{QStringLiteral("Úvod"), cover}, {QStringLiteral("Položky"), grid}}));
    } else if (format == u"ods") {
        sheet = f.Soubor(QStringLiteral("ocenene.ods"));
        QVERIFY(WriteOds(sheet, {{QStringLiteral("Úvod"), cover}, {QStringLiteral("Položky"), grid}}));
    } else {
        sheet = f.Soubor(QStringLiteral("ocenene.csv"));
        QVERIFY(TTestFiles::WriteFile(sheet, Csv(grid, format[3].toLatin1(), format[4].toLatin1())));
    }

    const TImportCen::TZprava z = TImportCen::Nacti(sheet, f.Dokument);
    QVERIFY(!f.Dokument.Modified()); // the report writes nothing
    // Every data row is an item row, and every one of them is matched.
    QCOMPARE(z.Radku, z.Polozek);
    QCOMPARE(z.Sparovanych, z.Polozek);
    QVERIFY(z.Nesparovane.empty());
    QVERIFY(z.Chyby.empty());
    QMap<QString, double> changed;
    for (const TImportCen::TZmenaCeny& zmena : z.Zmeny) {
        changed.insert(GetAttributeText(zmena.Polozka, "UID"), zmena.Nova);
        // The old price in the report is the JCena that is still in the file.
        QCOMPARE(zmena.Puvodni, TextNaCislo(GetAttributeText(zmena.Polozka, "JCena"), 0));
    }
    QCOMPARE(changed, expected);
    // P1009 was unpriced: the import prices it; two items stay unpriced.
    QCOMPARE(int(z.Neocenene.size()), 2);

    // Zapis returns the number of items it priced.
    QCOMPARE(TImportCen::Zapis(f.Dokument, z), int(expected.size()));
    f.Dokument.Document().SaveToFile(f.Path);
    // The byte comparison shows that nothing but the three items' JCena and Cena changed.
    QCOMPARE(TTestFiles::ReadFile(f.Path), SPrecenenim(f.Puvodni, expected));
    QVERIFY(f.Dialogs.Boxes.isEmpty());
}

void TstExchange::badSheets_data()
{
    // A value of -1 in changes marks a sheet refused as a whole, with reason found in the
    // exception's message. In "one item twice with two prices", P1002's rows 2 and 4 disagree, so
    // both count as bad and only P1001 changes. With one price written twice, 300 and 300,00 count
    // as the same.
    QTest::addColumn<QByteArray>("sheet");
    QTest::addColumn<int>("changes");
    QTest::addColumn<int>("unmatched");
    QTest::addColumn<int>("bad");
    QTest::addColumn<int>("empty");
    QTest::addColumn<QString>("reason"); // of the first problem, or of the refusal when nothing is counted

    QTest::newRow("a price that is no number")
        << QByteArray("UID;JCena\r\nP1001;12x\r\nP1002;300\r\n") << 1 << 0 << 1 << 0 << QStringLiteral("není číslo");
    QTest::newRow("an unknown UID") << QByteArray("UID;JCena\nP9999;10\nP1002;300\n") << 1 << 1 << 0 << 0
                                    << QStringLiteral("žádná položka nemá toto UID");
    // Two prices for one item: neither row is guessed right, both are told.
    QTest::newRow("one item twice with two prices")
        << QByteArray("UID;JCena\nP1002;300\nP1001;1\nP1002;301\n") << 1 << 0 << 2 << 0
        << QStringLiteral("položka má v řádku 4 jinou cenu; nezapíše se ani jedna");
    QTest::newRow("one item twice with one price")
        << QByteArray("UID;JCena\nP1002;300\nP1002;300,00\n") << 1 << 0 << 0 << 0 << QString();
    // The range of prices, as the editor keeps it.
    QTest::newRow("a price of 10^15")
        << QByteArray("UID;JCena\nP1002;1000000000000000\n") << 0 << 0 << 1 << 0 << QStringLiteral("menší než 10^15");
    QTest::newRow("a price with more digits than are kept")
        << QByteArray("UID;JCena\nP1002;1234567,890123456\n") << 0 << 0 << 1 << 0
        << QStringLiteral("nejvýše 15 platných číslic");
    QTest::newRow("a price with thirteen places")
        << QByteArray("UID;JCena\nP1002;0,0000000000001\n") << 0 << 0 << 1 << 0
        << QStringLiteral("nejvýše 12 desetinných míst");
    QTest::newRow("a price past the doubles") << QByteArray("UID;JCena\nP1002;1e400\n") << 0 << 0 << 1 << 0
                                              << QStringLiteral("menší než 10^15");
    QTest::newRow("a denormal price") << QByteArray("UID;JCena\nP1002;4,9e-324\n") << 0 << 0 << 1 << 0
                                      << QStringLiteral("nejvýše 12 desetinných míst");
    QTest::newRow("an item price past the totals (86.4 × 2e13)")
        << QByteArray("UID;JCena\nP1002;20000000000000\n") << 0 << 0 << 1 << 0 << QStringLiteral("mimo rozsah součtů");
    QTest::newRow("a discount is a price") << QByteArray("UID;JCena\nP1002;-300\n") << 1 << 0 << 0 << 0 << QString();
    QTest::newRow("an empty price cell") << QByteArray("UID;JCena\nP1002;\n") << 0 << 0 << 0 << 1 << QString();
    QTest::newRow("a price past the range of numbers")
        << QByteArray("UID;JCena\nP1002;1e308\n") << 0 << 0 << 1 << 0 << QStringLiteral("menší než 10^15");
    QTest::newRow("a row without UID whose Cislo is another item's")
        << QByteArray("Objekt;Soupis;Dil;PoradoveCislo;Cislo;JCena\nSO 01;01;1;1;999;10\n") << 0 << 1 << 0 << 0
        << QStringLiteral("číslo položky nesouhlasí");
    QTest::newRow("a row without UID in a part no item has")
        << QByteArray("Dil;PoradoveCislo;JCena\n1;7;10\n") << 0 << 1 << 0 << 0
        << QStringLiteral("žádná položka nemá tento objekt, soupis, díl a pořadové číslo");
    QTest::newRow("rows by part and order alone, without object and bill")
        << QByteArray("Dil;PoradoveCislo;JCena\nM21;1;10\n") << 1 << 0 << 0 << 0 << QString();
    // Every sheet is written to a file named list.csv, so these refusals must come from the
    // content, whatever the extension says.
    QTest::newRow("no header row") << QByteArray("Kód;Cena\nP1001;10\n") << -1 << -1 << -1 << -1
                                   << QStringLiteral("nemá rozpoznatelné záhlaví");
    QTest::newRow("a ZIP archive that is no workbook")
        << QByteArray("PK\x03\x04 not a workbook at all") << -1 << -1 << -1 << -1
        << QStringLiteral("ne sešit XLSX ani ODS");
    QTest::newRow("an old binary workbook") << QByteArray("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8) << -1 << -1 << -1 << -1
                                            << QStringLiteral("starém formátu XLS");
}

void TstExchange::badSheets()
{
    QFETCH(QByteArray, sheet);
    QFETCH(int, changes);
    QFETCH(int, unmatched);
    QFETCH(int, bad);
    QFETCH(int, empty);
    QFETCH(QString, reason);
    TOtevreny f(SampleBytes());
    const QString path = f.Soubor(QStringLiteral("list.csv"));
    QVERIFY(TTestFiles::WriteFile(path, sheet));
    // A refused sheet must throw EVymena and leave the document unmodified.
    if (changes < 0) {
        try {
            TImportCen::Nacti(path, f.Dokument);
            QFAIL("the sheet was read");
        } catch (const EVymena& e) {
            QVERIFY2(e.Zprava().contains(reason), qPrintable(e.Zprava()));
        }
        QVERIFY(!f.Dokument.Modified());
        return;
    }
    const TImportCen::TZprava z = TImportCen::Nacti(path, f.Dokument);
    QCOMPARE(int(z.Zmeny.size()), changes);
    QCOMPARE(int(z.Nesparovane.size()), unmatched);
    QCOMPARE(int(z.Chyby.size()), bad);
    QCOMPARE(z.BezCeny, empty);
    // The report is partial exactly when some row was unmatched or bad.
    QCOMPARE(z.Castecny(), unmatched + bad > 0);
    // Only the discount row has a cell starting with ";-", and that negative price is counted.
    QCOMPARE(z.Zapornych(), sheet.contains(";-") ? 1 : 0); // a negative price cell
    if (!z.Nesparovane.empty())
        QVERIFY2(z.Nesparovane[0].Duvod.contains(reason), qPrintable(z.Nesparovane[0].Duvod));
    if (!z.Chyby.empty()) {
        QVERIFY2(z.Chyby[0].Duvod.contains(reason), qPrintable(z.Chyby[0].Duvod));
        // The price is in the second column of every such sheet, so the cell's column is given as
        // "B".
        QCOMPARE(z.Chyby[0].Sloupec, QStringLiteral("B").repeated(z.Chyby[0].Sloupec.size()));
    }
    // What can be used is used, and only that.
    QMap<QString, double> expected;
    for (const TImportCen::TZmenaCeny& zmena : z.Zmeny)
        expected.insert(GetAttributeText(zmena.Polozka, "UID"), zmena.Nova);
    // What can be used is written, then the saved file must differ from the original only in those
    // items.
    TImportCen::Zapis(f.Dokument, z);
    f.Dokument.Document().SaveToFile(f.Path);
    QCOMPARE(TTestFiles::ReadFile(f.Path), SPrecenenim(f.Puvodni, expected));
}

void TstExchange::binaryDoubleTexts_data()
{
    QTest::addColumn<QString>("cena"); // a CSV cell, or with "#" an ODS number cell of that double
    QTest::addColumn<double>("nova"); // 0: refused
    QTest::addColumn<QString>("hlaseni"); // the report's note of a binary double, or the refusal
    // As Gnumeric's CSV and programs printing doubles write what was typed.
    QTest::newRow("89.9 at 16 digits") << QStringLiteral("89.90000000000001") << 89.9 << QStringLiteral("čten jako 89.9");
    QTest::newRow("89.9 at 17 digits") << QStringLiteral("89.900000000000006") << 89.9 << QStringLiteral("čten jako 89.9");
    QTest::newRow("2.675 at 17 digits, decimal comma")
        << QStringLiteral("2,6749999999999998") << 2.675 << QStringLiteral("čten jako 2.675");
    QTest::newRow("a negative price") << QStringLiteral("-0.10000000000000001") << -0.1 << QStringLiteral("čten jako -0.1");
    // The next double after 89.9: its shortest form has 16 digits, more
    // than a price keeps; no shorter number was typed.
    QTest::newRow("a double with no shorter form") << QStringLiteral("89.90000000000002") << 0.0
                                                   << QStringLiteral("nejvýše 12 desetinných míst");
    QTest::newRow("0.1 + 0.2") << QStringLiteral("0.30000000000000004") << 0.0 << QStringLiteral("nejvýše 12 desetinných míst");
    // 17 digits that no double prints: a typed number, held to the range.
    QTest::newRow("seventeen digits of no double") << QStringLiteral("12.345678901234568") << 0.0
                                                   << QStringLiteral("nejvýše 12 desetinných míst");
    // Number cells: the double's shortest decimal, held to the range as a text is.
    QTest::newRow("number cell 89.9") << QStringLiteral("#89.90000000000001") << 89.9 << QString();
    QTest::newRow("number cell 0.1 + 0.2") << QStringLiteral("#0.30000000000000004") << 0.0
                                           << QStringLiteral("nejvýše 12 desetinných míst");
    QTest::newRow("number cell of sixteen digits") << QStringLiteral("#1234567.890123456") << 0.0
                                                   << QStringLiteral("nejvýše 15 platných číslic");
}

void TstExchange::binaryDoubleTexts()
{
    QFETCH(QString, cena);
    QFETCH(double, nova);
    QFETCH(QString, hlaseni);
    TOtevreny f(SampleBytes());
    QString path;
    // A "#" prefix writes an ODS number cell with the double parsed from the rest. Otherwise the
    // text becomes a CSV cell.
    if (cena.startsWith(u'#')) {
        path = f.Soubor(QStringLiteral("list.ods"));
        QVERIFY(WriteOds(path, {{QStringLiteral("Ceny"),
                                 {{TCell::OfText(QStringLiteral("UID")), TCell::OfText(QStringLiteral("JCena"))},
                                  {TCell::OfText(QStringLiteral("P1002")), TCell::OfNumber(cena.mid(1).toDouble())}}}}));
    } else {
        path = f.Soubor(QStringLiteral("list.csv"));
        QVERIFY(TTestFiles::WriteFile(path, "UID;JCena\nP1002;" + cena.toUtf8() + '\n'));
    }
    // The Czech locale is passed so that both the decimal comma and the decimal point are read.
    const TImportCen::TZprava z = TImportCen::Nacti(path, f.Dokument, QLocale(QLocale::Czech));
    // A nova of 0 means the price is refused with hlaseni as the reason.
    if (nova != 0) {
        QCOMPARE(int(z.Chyby.size()), 0);
        QCOMPARE(int(z.Zmeny.size()), 1);
        QCOMPARE(z.Zmeny[0].Nova, nova);
    } else {
        QCOMPARE(int(z.Zmeny.size()), 0);
        QCOMPARE(int(z.Chyby.size()), 1);
        QVERIFY2(z.Chyby[0].Duvod.contains(hlaseni), qPrintable(z.Chyby[0].Duvod));
    }
    // Only a text that a double printed is told, with what was read.
    const bool dvojkove = nova != 0 && !hlaseni.isEmpty();
    QCOMPARE(int(z.Dvojkove.size()), dvojkove ? 1 : 0);
    if (dvojkove) {
        QCOMPARE(z.Dvojkove[0].Radek, 2);
        QCOMPARE(z.Dvojkove[0].Obsah, cena);
        QVERIFY2(z.Dvojkove[0].Duvod.contains(hlaseni), qPrintable(z.Dvojkove[0].Duvod));
    }
}

void TstExchange::csvCellsLikeFormulasStayText()
{
    // Texts a spreadsheet would run as formulas or read as numbers.
    TOtevreny f(R"x(<Kalkula><STAVBA Cislo="S"><OBJEKT Cislo="O"><SOUPIS Cislo="R"><DIL Cislo="-1">
 <POLOZKA PoradoveCislo="1" UID="-7" Cislo="=X" Nazev="=HYPERLINK(&quot;http://x&quot;)" MJ="@m" Mnozstvi="2" JCena="10" Cena="20"/>
 <POLOZKA PoradoveCislo="2" UID="+8" Cislo="2" Nazev="+420 123 456" MJ="ks" Mnozstvi="1" JCena="5" Cena="5"/>
 <POLOZKA PoradoveCislo="3" UID="9" Cislo="3" Nazev="&#9;tab" MJ="ks" Mnozstvi="1" JCena="5" Cena="5"/>
</DIL></SOUPIS></OBJEKT></STAVBA></Kalkula>)x");
    const QString csv = f.Soubor(QStringLiteral("export.csv"));
    TExport::Csv(f.Dokument, csv);
    const QByteArray bytes = TTestFiles::ReadFile(csv);
    // Each risky cell is quoted and starts with an apostrophe, with inner quotes doubled. This
    // includes UIDs and part numbers beginning with "-" or "+", and a leading tab.
    for (const char* cell : {"\"'=HYPERLINK(\"\"http://x\"\")\"", "\"'+420 123 456\"", "\"'@m\"", "\"'-7\"", "\"'-1\"",
                             "\"'\ttab\""})
        QVERIFY2(bytes.contains(cell), cell);

    // Priced in the sheet and read back: the texts match the file's again,
    // by UID and, without it, by part and order with the item's Cislo.
    const TSesit sesit = TSesit::NactiPrimo(csv);
    TGrid grid = Grid(sesit, sesit.Listy()[0]);
    // The apostrophe remains part of the text when the CSV is read back.
    QCOMPARE(grid[1][Column(grid, QStringLiteral("Nazev"))].Text, QStringLiteral("'=HYPERLINK(\"http://x\")"));
    const int jCena = Column(grid, QStringLiteral("JCena"));
    // Grid rows 1 and 2 are the items "-7" and "+8".
    grid[1][jCena] = TCell::OfText(QStringLiteral("12,5"));
    grid[2][jCena] = TCell::OfText(QStringLiteral("6"));
    // Both passes must match the same two items, first by UID and then by part, order and Cislo,
    // even though the sheet's texts carry the apostrophe.
    for (const bool sUid : {true, false}) {
        const QString path = f.Soubor(QStringLiteral("ocenene.csv"));
        QVERIFY(TTestFiles::WriteFile(
            path, Csv(sUid ? grid : WithoutColumn(grid, Column(grid, QStringLiteral("UID"))), ';', ',')));
        const TImportCen::TZprava z = TImportCen::Nacti(path, f.Dokument);
        QVERIFY(z.Nesparovane.empty());
        QVERIFY(z.Chyby.empty());
        QCOMPARE(int(z.Zmeny.size()), 2);
        // Changes are reported in row order.
        QCOMPARE(GetAttributeText(z.Zmeny[0].Polozka, "UID"), QStringLiteral("-7"));
        QCOMPARE(z.Zmeny[0].Nova, 12.5);
        QCOMPARE(GetAttributeText(z.Zmeny[1].Polozka, "UID"), QStringLiteral("+8"));
    }

    // LibreOffice Calc opening the CSV with formulas evaluated (semicolon,
    // UTF-8, token 13 on) keeps every such cell a text, no formula, no number.
    const QString lo = f.Soubor(QStringLiteral("lo"));
    QVERIFY(QDir().mkpath(lo));
    const QString chyba = TLibreOffice(f.Dir.path())
                              .Preved({csv}, QStringLiteral("xlsx"), lo,
                                      QStringLiteral("CSV:59,34,76,1,,0,false,false,false,false,false,-1,true"));
    QVERIFY2(chyba.isEmpty(), qPrintable(chyba));
    const TSesit calc = TSesit::NactiPrimo(lo + QStringLiteral("/export.xlsx"), true);
    const TGrid calcGrid = Grid(calc, calc.Listy()[0]);
    const TGrid nase = Grid(sesit, sesit.Listy()[0]);
    int oznacenych = 0;
    for (int r = 1; r < nase.size(); ++r)
        for (int c = 0; c < nase[r].size(); ++c) {
            if (nase[r][c].Kind != TCell::TKind::Text || !nase[r][c].Text.startsWith(u'\''))
                continue;
            ++oznacenych;
            // value() returns an empty cell when the converted sheet has fewer rows or columns, so
            // a missing cell fails the check instead of being read out of range.
            const TCell cell = calcGrid.value(r).value(c);
            QVERIFY2(cell.Kind == TCell::TKind::Text && cell.Text == nase[r][c].Text,
                     qPrintable(QStringLiteral("row %1, column %2: %3").arg(r).arg(c).arg(nase[r][c].Text)));
        }
    QCOMPARE(oznacenych, 10); // Dil on three rows, a Cislo, three names, an MJ, two UIDs
}

void TstExchange::longTextsAndTooManyRowsAreTold()
{
    // A name past what a cell holds: cut at 32,767 characters, and the item named.
    const QString dlouhy = QStringLiteral("Ž").repeated(32767) + QStringLiteral("konec");
    // The name is 32,767 characters plus five more, so it must be cut at 32,767.
    TOtevreny f(QStringLiteral("<Kalkula><STAVBA Cislo=\"S\"><OBJEKT Cislo=\"O\"><SOUPIS Cislo=\"R\"><DIL Cislo=\"7\">"
                               "<POLOZKA PoradoveCislo=\"3\" Cislo=\"131\" Nazev=\"%1\" Mnozstvi=\"1\" JCena=\"2\" "
                               "Cena=\"2\"/></DIL></SOUPIS></OBJEKT></STAVBA></Kalkula>")
                    .arg(dlouhy)
                    .toUtf8());
    const QString xlsx = f.Soubor(QStringLiteral("dlouhy.xlsx"));
    // Xlsx returns its warnings, one for each text it shortened.
    const QStringList varovani = TExport::Xlsx(f.Dokument, xlsx);
    QCOMPARE(varovani.size(), 1);
    QVERIFY2(varovani[0].startsWith(QStringLiteral("Položka 3 (131, díl 7): text Nazev je delší než 32 767 znaků")),
             qPrintable(varovani[0]));
    const TGrid grid = PolozkyXlsx(xlsx);
    QCOMPARE(grid[1][Column(grid, QStringLiteral("Nazev"))].Text, QStringLiteral("Ž").repeated(32767));

    // More items than a sheet has rows: refused at once, in Czech, nothing written.
    QByteArray velky = "<Kalkula><STAVBA Cislo=\"S\"><OBJEKT Cislo=\"O\"><SOUPIS Cislo=\"R\"><DIL Cislo=\"1\">";
    velky.reserve(20 * 1048576);
    for (int i = 0; i < 1048576; ++i) // with the header, one row past the sheet
        velky += "<POLOZKA/>";
    velky += "</DIL></SOUPIS></OBJEKT></STAVBA></Kalkula>";
    TOtevreny g(velky);
    const QString cil = g.Soubor(QStringLiteral("velky.xlsx"));
    try {
        // Must throw before the target exists.
        TExport::Xlsx(g.Dokument, cil);
        QFAIL("written");
    } catch (const EVymena& e) {
        // The count appears in the message as the Czech locale formats it.
        const QString czech = QLocale(QLocale::Czech).toString(1048576);
        QVERIFY2(e.Zprava().contains(QStringLiteral("položek je ") + czech), qPrintable(e.Zprava()));
        QVERIFY2(e.Zprava().contains(QStringLiteral("Exportujte jednotlivé soupisy, nebo do CSV")), qPrintable(e.Zprava()));
    }
    QVERIFY(!QFileInfo::exists(cil));
}

void TstExchange::applyTellsEveryChange()
{
    TOtevreny f(SampleBytes());
    const QString path = f.Soubor(QStringLiteral("list.csv"));
    // P1002 is already at 300, so only P1001 and P1003 change.
    QVERIFY(TTestFiles::WriteFile(path, "UID;JCena\nP1001;400\nP1002;300\nP1003;385,9\n"));
    int told = 0;
    // Called once for each written item, each time with two attribute changes.
    f.Dokument.OnZmena = [&](const TZmena& zmena) {
        ++told;
        QCOMPARE(zmena.size(), 2); // JCena and Cena
    };
    const TImportCen::TZprava z = TImportCen::Nacti(path, f.Dokument);
    QCOMPARE(int(z.Zmeny.size()), 2);
    QCOMPARE(TImportCen::Zapis(f.Dokument, z), 2);
    QCOMPARE(told, 2);
    QVERIFY(f.Dokument.Modified());
    // The totals follow, and a second read finds nothing to change.
    const TRekapitulace& rek = f.Dokument.Rekapitulace();
    const int part = f.Radek(TRekapitulace::TDruh::Dil, QStringLiteral("1"));
    // Part 1's items now total the three items' prices, including the two new ones.
    QCOMPARE(rek.Soucty(part).Polozky, TCastka::ZTextu(QStringLiteral("34560")) + TCastka::ZTextu(QStringLiteral("25920"))
                                           + TCastka::ZTextu(QStringLiteral("4920.23")));
    // A second read against the written document finds nothing left to change.
    QVERIFY(TImportCen::Nacti(path, f.Dokument).Zmeny.empty());
}

void TstExchange::failedWriteLeavesTheTarget_data()
{
    QTest::addColumn<QString>("kind");
    QTest::newRow("XLSX") << "xlsx";
    QTest::newRow("CSV") << "csv";
    QTest::newRow("PDF") << "pdf";
}

void TstExchange::failedWriteLeavesTheTarget()
{
    QFETCH(QString, kind);
    TOtevreny f(SampleBytes());
    QTemporaryDir out;
    const QString target = out.filePath(QStringLiteral("cil.") + kind);
    // Known content, so that the checks can show the target is left untouched by a failed write.
    QVERIFY(TTestFiles::WriteFile(target, "what was there"));
    auto write = [&](const QString& path) {
        if (kind == u"xlsx")
            TExport::Xlsx(f.Dokument, path);
        else if (kind == u"csv")
            TExport::Csv(f.Dokument, path);
        else
            TTisk::Pdf(path, f.Dokument);
    };
    // The next write of the atomic file fails at its write stage with ENOSPC.
    TAtomicFile::InjectFailure(TAtomicFile::TStage::Write, ENOSPC);
    try {
        write(target);
        QFAIL("the write did not fail");
    } catch (const EVymena& e) {
        // The message names the target.
        QVERIFY2(e.Zprava().contains(target) && e.Zprava().contains(u"nelze zapsat"), qPrintable(e.Zprava()));
    }
    QCOMPARE(TTestFiles::ReadFile(target), QByteArray("what was there"));
    // No temporary or hidden file is left next to the target.
    QCOMPARE(QDir(out.path()).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("cil.") + kind});
    try {
        // A folder that does not exist must also end in EVymena.
        write(out.filePath(QStringLiteral("chybi/cil.") + kind));
        QFAIL("a file was written into a missing folder");
    } catch (const EVymena& e) {
        QVERIFY2(e.Zprava().contains(u"nelze zapsat"), qPrintable(e.Zprava()));
    }
    // This write succeeds, so the injected failure does not last until this call.
    write(target);
    QVERIFY(TTestFiles::ReadFile(target) != "what was there");
}

void TstExchange::pdfPagesAndTotals_data()
{
    QTest::addColumn<QString>("bill"); // Cislo of a bill of SO 01; empty: the whole construction
    QTest::newRow("whole construction") << QString();
    QTest::newRow("one bill") << QStringLiteral("02");
}

void TstExchange::pdfPagesAndTotals()
{
    QFETCH(QString, bill);
    TOtevreny f(SampleBytes());
    const int row = bill.isEmpty() ? -1 : f.Radek(TRekapitulace::TDruh::Soupis, bill);
    const QString pdf = f.Soubor(QStringLiteral("tisk.pdf"));
    TTisk::Pdf(pdf, f.Dokument, row);
    const TRozsah rozsah(f.Dokument, row);
    const TRekapitulace& rek = rozsah.Rekapitulace();

    // The cover sheet, a recapitulation page, then a page for each bill (each fits on one).
    const int pages = 2 + BillsWithParts(rozsah);
    QCOMPARE(PdfPages(pdf), pages);
    const QString text = PdfText(pdf);
    // pdftotext ends each page with a form feed. SkipEmptyParts drops the empty text after the
    // last one.
    const QStringList pageTexts = text.split(u'\f', Qt::SkipEmptyParts);
    QCOMPARE(pageTexts.size(), pages);
    for (int i = 0; i < pages; ++i) {
        // Every page carries its page number out of the total, and the construction.
        QVERIFY(pageTexts[i].contains(QStringLiteral("Strana %1 z %2").arg(i + 1).arg(pages)));
        QVERIFY(pageTexts[i].contains(QStringLiteral("Stavba: ") + rozsah.Stavba()));
    }
    const QString flat = WithoutSpaces(text);
    // Each row of the range must show its total with VAT somewhere in the text.
    for (const int r : rozsah.Radky())
        QVERIFY2(flat.contains(WithoutSpaces(Czech(rek.Soucty(r).Celkem.Cislo()))), qPrintable(rek.Nazev(r)));
    // For each root row, every summary label must be followed directly by its amount once spaces
    // are removed.
    for (const int r : rozsah.Koreny()) {
        const TRekapitulace::TSoucty s = rek.Soucty(r);
        QVERIFY(flat.contains(WithoutSpaces(QStringLiteral("Celkem bez DPH") + Czech(s.Zaklad.Zaokrouhleno(2).Cislo()))));
        QVERIFY(flat.contains(WithoutSpaces(QStringLiteral("DPH celkem") + Czech(s.Dph.Cislo()))));
        QVERIFY(flat.contains(WithoutSpaces(QStringLiteral("Celkem s DPH") + Czech(s.Celkem.Cislo()))));
    }
    // Every item, with its price.
    for (const TRozsah::TPolozka& p : rozsah.Polozky())
        QVERIFY2(flat.contains(WithoutSpaces(GetAttributeText(p.Prvek, "Cislo"))
                               + WithoutSpaces(GetAttributeText(p.Prvek, "Nazev")).left(12)),
                 qPrintable(GetAttributeText(p.Prvek, "Nazev")));
}

void TstExchange::longBillFlowsOverPages()
{
    QByteArray xml = R"(<Kalkula><STAVBA Cislo="S" Nazev="Dlouhá stavba"><SUBJEKT Typ="ZHOTOVITEL" Nazev="Stavby a. s."/>
<OBJEKT Cislo="SO 01"><SOUPIS Cislo="01" Nazev="Dlouhý soupis"><DIL Cislo="1" Nazev="Práce">)";
    const int count = 250;
    // Item i has quantity 2, unit price i and Cena 2i, with a name that carries its number for the
    // order check below.
    for (int i = 1; i <= count; ++i)
        xml += QStringLiteral("<POLOZKA PoradoveCislo=\"%1\" UID=\"U%1\" Cislo=\"C%1\" Nazev=\"Položka číslo %1\" MJ=\"m\" "
                              "Mnozstvi=\"2\" JCena=\"%1\" Cena=\"%2\" SazbaDPH=\"21\"/>\n")
                   .arg(i)
                   .arg(2 * i)
                   .toUtf8();
    xml += "</DIL></SOUPIS></OBJEKT></STAVBA></Kalkula>";
    TOtevreny f(xml);
    const QString pdf = f.Soubor(QStringLiteral("tisk.pdf"));
    TTisk::Pdf(pdf, f.Dokument);
    const int pages = PdfPages(pdf);
    // More than the cover and the recapitulation, so the single bill has to run over several
    // pages.
    QVERIFY2(pages > 2, qPrintable(QString::number(pages)));
    const QStringList pageTexts = PdfText(pdf).split(u'\f', Qt::SkipEmptyParts);
    QCOMPARE(pageTexts.size(), pages);
    // next expects the items in ascending order across all pages, none missing or repeated. After
    // the last page it must be 251.
    int next = 1;
    for (int i = 0; i < pages; ++i) {
        QVERIFY(pageTexts[i].contains(QStringLiteral("Strana %1 z %2").arg(i + 1).arg(pages)));
        QVERIFY(pageTexts[i].contains(QStringLiteral("Zhotovitel: Stavby a. s.")));
        // From the third page on, every page repeats the table's header.
        if (i > 1) // after the cover sheet and the recapitulation
            QVERIFY(pageTexts[i].contains(QStringLiteral("Cena/MJ"))); // the table's header on every page
        const QRegularExpression item(QStringLiteral("Položka číslo (\\d+)"));
        for (auto it = item.globalMatch(pageTexts[i]); it.hasNext();)
            QCOMPARE(it.next().captured(1).toInt(), next++);
    }
    QCOMPARE(next, count + 1);
    // The paint device of a preview gets the same pages.
    QTemporaryDir dir;
    // A4 portrait with 15 mm side and 12 mm top and bottom margins at 600 dpi. Vykresli returns
    // the number of pages it painted, which must equal the PDF's.
    QPdfWriter writer(dir.filePath(QStringLiteral("x.pdf")));
    writer.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF(15, 12, 15, 12),
                                     QPageLayout::Millimeter));
    writer.setResolution(600);
    QCOMPARE(TTisk::Vykresli(writer, f.Dokument), pages);
}

QTEST_MAIN(TstExchange)
#include "tst_exchange.moc"
