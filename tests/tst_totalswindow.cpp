/*
 * Tests the main window's totals page, its completeness check window and its search window against
 * small documents opened from a temporary folder. Each test builds a TFrmMain and opens XML
 * through Open, which writes every document to a new numbered file. It then focuses a tree row by
 * key and reads the shown tables through Figure, Row and Rows. Expected money strings come from
 * Money, so they follow the system number format. Most tests also check that no message box was
 * raised, and the page test checks that viewing writes nothing to the file and leaves the document
 * unmodified.
 */
#include "TGuiTestMain.h"
#include "TRecordingDialogService.h"
#include "TTestFiles.h"
#include "TWindowDriver.h"
#include "app/TFrmHledat.h"
#include "app/TFrmKontrolaOceneni.h"
#include "app/TFrmMain.h"
#include "app/TPageRekapitulace.h"
#include "app/TSeznamPolozek.h"
#include "common/TKeyState.h"
#include "document/XmlNodeAccess.h"
#include "treelist/TRecordTableModel.h"

#include <QAction>
#include <QLabel>
#include <QLineEdit>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QUndoStack>

using namespace TTestFiles;
using namespace TWindowDriver;

namespace {

// Rates 21 (also written "21.0" and "21.00") and 12, a secondary and an other
// cost, an unpriced item (D3 row 2), an item lacking only its required trade
// name (D4 row 1) and one lacking both (D4 row 3). Keys: STAVBA, O1, R2, D3,
// D4, O5, R6, D7.
const QByteArray Fixture = R"(<?xml version="1.0" encoding="UTF-8"?>
<Kalkula Mena="CZK">
 <STAVBA Cislo="S1" Nazev="Stavba">
  <OBJEKT Cislo="SO1" Nazev="Objekt 1">
   <SOUPIS Cislo="R1" Nazev="Soupis 1">
    <DIL Cislo="1" Nazev="Zemní práce">
     <POLOZKA PoradoveCislo="1" Cislo="131201101" Nazev="Hloubení jam" MJ="m3" Mnozstvi="10" JCena="100.05"
              Cena="1000.5" SazbaDPH="21" ObchNazevAN="N"><PPOPIS>Včetně naložení výkopku</PPOPIS></POLOZKA>
     <POLOZKA PoradoveCislo="2" Cislo="132201201" Nazev="Hloubení rýh" MJ="m3" Mnozstvi="3" SazbaDPH="21"/>
    </DIL>
    <DIL Cislo="2" Nazev="Svislé konstrukce">
     <POLOZKA PoradoveCislo="1" Cislo="311231116" Nazev="Zdivo nosné z cihel" MJ="m3" Mnozstvi="2.5" JCena="800.2"
              Cena="2000.5" SazbaDPH="21.0" ObchNazevAN="A"/>
     <POLOZKA PoradoveCislo="2" Cislo="342272225" Nazev="Příčka z pórobetonových tvárnic" MJ="m2" Mnozstvi="4"
              JCena="250.25" Cena="1001" SazbaDPH="12" ObchNazev="Ytong" ObchNazevAN="TRUE"/>
     <POLOZKA PoradoveCislo="3" Cislo="998011001" Nazev="Přesun hmot" MJ="t" Mnozstvi="1" JCena="0" Cena="0"
              SazbaDPH="12" ObchNazev="" ObchNazevAN="1"/>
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

// One priced item with its required trade name given. The completeness check therefore has nothing
// to list.
const QByteArray Priced = R"(<?xml version="1.0" encoding="UTF-8"?>
<Kalkula><STAVBA Cislo="S"><OBJEKT Cislo="O"><SOUPIS Cislo="R"><DIL Cislo="1">
 <POLOZKA PoradoveCislo="1" Nazev="Výkop" Mnozstvi="1" JCena="5" Cena="5" SazbaDPH="21" ObchNazevAN="A" ObchNazev="X"/>
</DIL></SOUPIS></OBJEKT></STAVBA></Kalkula>
)";

// A base of 1,016,986.325: the double the sum converts to lies below it.
const QByteArray HalfCent = R"(<?xml version="1.0" encoding="UTF-8"?>
<Kalkula Mena="CZK"><STAVBA Cislo="S"><OBJEKT Cislo="O"><SOUPIS Cislo="R"><DIL Cislo="1">
 <POLOZKA PoradoveCislo="1" Nazev="A" Mnozstvi="1" JCena="1016986" Cena="1016986" SazbaDPH="21"/>
 <POLOZKA PoradoveCislo="2" Nazev="B" Mnozstvi="2.5" JCena="0.13" Cena="0.325" SazbaDPH="21"/>
</DIL></SOUPIS></OBJEKT></STAVBA></Kalkula>
)";

/// Money as the page shows it: the user's number format and the currency.
QString Money(double value)
{
    // The system locale supplies the group and decimal separators. In the C locale 1000.5 gives
    // "1,000.50 CZK", and in cs_CZ it gives "1 000,50 CZK" with a no-break space.
    return QLocale::system().toString(value, 'f', 2) + QStringLiteral(" CZK");
}

/// The figure the totals page shows beside a caption.
QString Figure(const TPageRekapitulace* page, const QString& caption)
{
    // The first row whose column 0 text equals the caption gives the figure from column 1. A
    // missing caption returns a "<no …>" marker, so QCOMPARE shows which caption is absent.
    const QTableWidget* table = page->Soucty();
    for (int row = 0; row < table->rowCount(); ++row)
        if (table->item(row, 0)->text() == caption)
            return table->item(row, 1)->text();
    return QStringLiteral("<no %1>").arg(caption);
}

QStringList Row(const QTableWidget* table, int row)
{
    QStringList cells;
    for (int column = 0; column < table->columnCount(); ++column)
        cells << table->item(row, column)->text();
    return cells;
}

QStringList Rows(const TSeznamPolozek* list)
{
    // Each model row becomes one string of the list's Text values joined by '|', which makes whole
    // rows easy to compare.
    QStringList rows;
    for (int row = 0; row < list->model()->rowCount(); ++row) {
        QStringList cells;
        for (int column = 0; column < list->model()->columnCount(); ++column)
            cells << list->Text(row, column);
        rows << cells.join(u'|');
    }
    return rows;
}

} // namespace

class TstTotalsWindow : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void pageShowsTheFocusedRow_data();
    void pageShowsTheFocusedRow();
    void halfCentsShowAsTheTotalsRoundThem();
    void pageFollowsATypedPriceAndItsUndo();
    void completenessListJumpsToTheCellToFill();
    void nothingMissingIsSaid();
    void searchFindsAndJumps_data();
    void searchFindsAndJumps();
    void anotherFileEmptiesTheLists();

private:
    QString Open(TFrmMain& window, const QByteArray& xml = Fixture);
    void TypePrice(TFrmMain& window, int row, const QString& text);
    // One folder serves the whole test class. It is removed with the object.
    QTemporaryDir FDir;
    // This counter numbers the files: the first Open writes stavba1.Kalkula, the next
    // stavba2.Kalkula. A second document therefore never overwrites the file that is already open.
    int FFiles = 0;
};

void TstTotalsWindow::initTestCase()
{
    // The tests stop at once if the temporary folder could not be created.
    QVERIFY(FDir.isValid());
}

void TstTotalsWindow::init()
{
    // QTest calls init before every test function, so each test starts from a reset TKeyState.
    TKeyState::Reset();
}

QString TstTotalsWindow::Open(TFrmMain& window, const QByteArray& xml)
{
    // The pre-increment makes the first file number 1. An empty returned path means the open
    // failed, and the callers check for that.
    return OpenFile(window, FDir.filePath(QStringLiteral("stavba%1.Kalkula").arg(++FFiles)), xml);
}

/// Types a unit price into a row of the items grid and confirms it.
void TstTotalsWindow::TypePrice(TFrmMain& window, int row, const QString& text)
{
    // This opens the editor of the unit price column in the given grid row.
    QLineEdit* editor = EditPolCell(window, row, QStringLiteral("tvPolJCena"));
    QVERIFY(editor);
    TypeText(editor, text);
    QTest::keyClick(editor, Qt::Key_Return);
    // The posted events run here, so work queued by the confirmed edit is done before the caller
    // inspects the page.
    RunPosted();
}

void TstTotalsWindow::pageShowsTheFocusedRow_data()
{
    // Worked out by hand: VAT from the row's own base per rate, half away
    // from zero (1000.50 × 21 % = 210.105 → 210.11).
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QStringList>("figures"); // items, secondary, other, base, VAT total, total
    QTest::addColumn<QStringList>("rates");   // "rate|base|VAT"
    QTest::addColumn<QStringList>("counts");  // items, unpriced, without trade name
    // Each child row reads "number|name|base|items|unpriced|without trade name".
    QTest::addColumn<QStringList>("children");
    // In D3, 10 × 100.05 = 1000.50 at 21 % gives 210.105, which rounds to 210.11. The second item
    // has no price, so it counts as unpriced, and neither item requires a trade name.
    QTest::newRow("part") << "D3" << QStringLiteral("Díl 1 Zemní práce")
                          << QStringList{Money(1000.50), Money(0), Money(0), Money(1000.50), Money(210.11),
                                         Money(1210.61)}
                          << QStringList{"21|" + Money(1000.50) + '|' + Money(210.11)} << QStringList{"2", "1", "0"}
                          << QStringList{};
    // D4 rounds VAT per rate: 1001 × 12 % = 120.12 and 2000.50 × 21 % = 420.105 → 420.11, together
    // 540.23. Přesun hmot has a price of 0 and counts as unpriced. Zdivo lacks its trade name and
    // Přesun hmot has an empty one, while Ytong is given.
    QTest::newRow("part with two rates")
        << "D4" << QStringLiteral("Díl 2 Svislé konstrukce")
        << QStringList{Money(3001.50), Money(0), Money(0), Money(3001.50), Money(540.23), Money(3541.73)}
        << QStringList{"12|" + Money(1001) + '|' + Money(120.12), "21|" + Money(2000.50) + '|' + Money(420.11)}
        << QStringList{"3", "1", "2"} << QStringList{};
    // 3701.00 at 21 % (items and both costs) and 1001.00 at 12 %.
    QTest::newRow("bill with costs")
        << "R2" << QStringLiteral("Soupis R1 Soupis 1")
        << QStringList{Money(4002.00), Money(500.05), Money(199.95), Money(4702.00), Money(897.33), Money(5599.33)}
        << QStringList{"12|" + Money(1001) + '|' + Money(120.12), "21|" + Money(3701.00) + '|' + Money(777.21)}
        << QStringList{"5", "2", "2"}
        << QStringList{"1|Zemní práce|" + Money(1000.50) + "|2|1|0", "2|Svislé konstrukce|" + Money(3001.50) + "|3|1|2"};
    // SO2 holds only an empty part, so it shows zero money and zero counts.
    QTest::newRow("construction")
        << "STAVBA" << QStringLiteral("Stavba S1 Stavba")
        << QStringList{Money(4002.00), Money(500.05), Money(199.95), Money(4702.00), Money(897.33), Money(5599.33)}
        << QStringList{"12|" + Money(1001) + '|' + Money(120.12), "21|" + Money(3701.00) + '|' + Money(777.21)}
        << QStringList{"5", "2", "2"}
        << QStringList{"SO1|Objekt 1|" + Money(4702.00) + "|5|2|2", "SO2|Objekt 2|" + Money(0) + "|0|0|0"};
}

void TstTotalsWindow::pageShowsTheFocusedRow()
{
    QFETCH(QString, key);
    QFETCH(QString, title);
    QFETCH(QStringList, figures);
    QFETCH(QStringList, rates);
    QFETCH(QStringList, counts);
    QFETCH(QStringList, children);
    TRecordingDialogService dialogs;
    TFrmMain window{QString()};
    const QString path = Open(window);
    QVERIFY(!path.isEmpty());
    // This snapshot of the file lets the test prove at the end that focusing and showing totals
    // wrote nothing.
    const QByteArray before = ReadFile(path);
    Focus(window, key);
    const TPageRekapitulace* page = PageRekapitulace(window);
    QCOMPARE(page->Titulek()->text(), title);
    const QStringList captions{"Položky",       "Vedlejší náklady", "Ostatní náklady",
                               "Základ bez DPH", "DPH celkem",       "Celkem s DPH"};
    for (int i = 0; i < captions.size(); ++i)
        QCOMPARE(Figure(page, captions[i]), figures[i]);
    for (const QString& rate : rates) {
        const QStringList parts = rate.split(u'|');
        // A rate row is labelled with both its rate and its base, for example "DPH 21 % ze základu
        // 1,000.50 CZK".
        QCOMPARE(Figure(page, QStringLiteral("DPH %1 % ze základu %2").arg(parts[0], parts[1])), parts[2]);
    }
    QCOMPARE(Figure(page, "Počet položek"), counts[0]);
    QCOMPARE(Figure(page, "Neoceněných položek"), counts[1]);
    QCOMPARE(Figure(page, "Položek bez povinného obchodního názvu"), counts[2]);
    QCOMPARE(page->Deti()->rowCount(), children.size());
    for (int row = 0; row < children.size(); ++row)
        QCOMPARE(Row(page->Deti(), row).join(u'|'), children[row]);
    // The children's list shows no VAT that would not add up to the row's.
    for (int column = 0; column < page->Deti()->columnCount(); ++column)
        QVERIFY(!page->Deti()->horizontalHeaderItem(column)->text().contains(QStringLiteral("DPH"))
                || page->Deti()->horizontalHeaderItem(column)->text() == QStringLiteral("Základ bez DPH"));
    // Under the Czech locale the exact string is checked, with a no-break space as the group
    // separator and a decimal comma.
    if (QLocale::system().name() == QStringLiteral("cs_CZ") && key == QStringLiteral("STAVBA"))
        QCOMPARE(Figure(page, "Celkem s DPH"), QStringLiteral("5\u00a0599,33 CZK"));
    QCOMPARE(ReadFile(path), before); // nothing of it is written
    QVERIFY(!window.Dokument().Modified());
    QVERIFY(dialogs.Boxes.isEmpty());
}

void TstTotalsWindow::halfCentsShowAsTheTotalsRoundThem()
{
    // Half away from zero on the exact sum, as kalkula totals and the print
    // show it: 1016986.325 → 1016986.33; VAT 213567.12825 → 213567.13.
    TRecordingDialogService dialogs;
    TFrmMain window{QString()};
    QVERIFY(!Open(window, HalfCent).isEmpty());
    // The part and the whole construction must round the same exact sum in the same way.
    for (const QString& key : {QStringLiteral("D3"), QStringLiteral("STAVBA")}) {
        Focus(window, key);
        const TPageRekapitulace* page = PageRekapitulace(window);
        // A base of 1016986 + 2.5 × 0.13 = 1016986.325 must show as .33.
        QCOMPARE(Figure(page, "Položky"), Money(1016986.33));
        QCOMPARE(Figure(page, "Základ bez DPH"), Money(1016986.33));
        QCOMPARE(Figure(page, QStringLiteral("DPH 21 % ze základu %1").arg(Money(1016986.33))), Money(213567.13));
        // The total is 1016986.33 + 213567.13 = 1230553.46.
        QCOMPARE(Figure(page, "Celkem s DPH"), Money(1230553.46));
    }
    // After the loop the page shows STAVBA. Its only child is object O, which has no name and
    // holds two items.
    QCOMPARE(Row(PageRekapitulace(window)->Deti(), 0).join(u'|'),
             "O||" + Money(1016986.33) + "|2|0|0");
}

void TstTotalsWindow::pageFollowsATypedPriceAndItsUndo()
{
    TRecordingDialogService dialogs;
    TFrmMain window{QString()};
    QVERIFY(!Open(window).isEmpty());
    Focus(window, QStringLiteral("D3"));
    // The totals tab is selected, so the test can check that moving through the tree keeps this
    // tab current.
    const int tab = Pg(window)->indexOf(PageRekapitulace(window));
    Pg(window)->setCurrentIndex(tab);
    // Walking the tree keeps the totals in view.
    Focus(window, QStringLiteral("R2"));
    Focus(window, QStringLiteral("D3"));
    QCOMPARE(Pg(window)->currentIndex(), tab);
    const TPageRekapitulace* page = PageRekapitulace(window);
    QCOMPARE(Figure(page, "Celkem s DPH"), Money(1210.61));
    // The items grid is on another tab, and the typing goes there.
    Pg(window)->setCurrentWidget(Pg(window)->findChild<QWidget*>(QStringLiteral("tabPolozka")));
    // 3 × 20.00 = 60.00 more at 21 %: 1060.50 + 222.71 (222.705 up).
    TypePrice(window, 1, QLocale::system().toString(20.0, 'f', 2));
    // The document now stores the row price 3 × 20 = 60.
    QCOMPARE(GetAttributeText(window.Dokument().Document().Dom().select_node("//POLOZKA[@Cislo='132201201']").node(),
                              "Cena"),
             QStringLiteral("60"));
    QCOMPARE(Figure(page, "Základ bez DPH"), Money(1060.50));
    QCOMPARE(Figure(page, "DPH celkem"), Money(222.71));
    QCOMPARE(Figure(page, "Celkem s DPH"), Money(1283.21));
    // Row 1 was the only unpriced item in D3, so the count drops to zero.
    QCOMPARE(Figure(page, "Neoceněných položek"), QStringLiteral("0"));
    // Undoing the price must bring both the total and the unpriced count back. The queued events
    // are flushed first.
    Undo(window)->undo();
    RunPosted();
    QCOMPARE(Figure(page, "Celkem s DPH"), Money(1210.61));
    QCOMPARE(Figure(page, "Neoceněných položek"), QStringLiteral("1"));
    QVERIFY(dialogs.Boxes.isEmpty());
}

void TstTotalsWindow::completenessListJumpsToTheCellToFill()
{
    TRecordingDialogService dialogs;
    TFrmMain window{QString()};
    QVERIFY(!Open(window).isEmpty());
    QVERIFY(Akce(window, "actKontrolaOceneni")->isEnabled());
    Akce(window, "actKontrolaOceneni")->trigger();
    TFrmKontrolaOceneni* check = KontrolaOceneni(window);
    QVERIFY(check && check->isVisible());
    // The rows give object, bill, part, number, name and what is missing, in document order.
    // Přesun hmot lacks both, since its price is 0 and its trade name is empty.
    QCOMPARE(Rows(check->Seznam()), QStringList({"SO1|R1|1|132201201|Hloubení rýh|cena",
                                                 "SO1|R1|2|311231116|Zdivo nosné z cihel|obchodní název",
                                                 "SO1|R1|2|998011001|Přesun hmot|cena, obchodní název"}));
    // The list gets focus and the given row is made current before Return activates it, as a user
    // would do.
    auto activate = [&](int row) {
        TSeznamPolozek* list = check->Seznam();
        list->setFocus();
        list->setCurrentIndex(list->model()->index(row, 0));
        QTest::keyClick(list, Qt::Key_Return);
    };
    // Only the trade name lacks: the cursor goes to it.
    activate(1);
    // The tree's current record must now be part D4.
    QCOMPARE(window.Dokument().Tree().Value(window.Dokument().Tree().RecNo(), 0).toString(), QStringLiteral("D4"));
    QCOMPARE(Pg(window)->currentWidget()->objectName(), QStringLiteral("tabPolozka"));
    // Zdivo is the first item of D4, and the cursor lands on its trade name column.
    QCOMPARE(TvPol(window)->currentIndex().row(), 0);
    QCOMPARE(TvPol(window)->currentIndex().column(), PolModel(window)->ColumnOf(QStringLiteral("tvPolObchNazev")));
    // The price lacks: the cursor goes to the price, in another part.
    activate(0);
    QCOMPARE(window.Dokument().Tree().Value(window.Dokument().Tree().RecNo(), 0).toString(), QStringLiteral("D3"));
    QCOMPARE(TvPol(window)->currentIndex().row(), 1);
    QCOMPARE(TvPol(window)->currentIndex().column(), PolModel(window)->ColumnOf(QStringLiteral("tvPolJCena")));
    QCOMPARE(PolModel(window)->index(1, PolModel(window)->ColumnOf(QStringLiteral("tvPolNazev"))).data().toString(),
             QStringLiteral("Hloubení rýh"));
    // A priced item leaves the list.
    TypePrice(window, 1, QStringLiteral("20"));
    // The posted events run once more, so the check list can refresh after the price was
    // confirmed.
    RunPosted();
    // Only the two items from D4 remain.
    QCOMPARE(check->Seznam()->model()->rowCount(), 2);
    QVERIFY(!Rows(check->Seznam()).join(u'\n').contains(QStringLiteral("Hloubení rýh")));
    QVERIFY(dialogs.Boxes.isEmpty());
}

void TstTotalsWindow::nothingMissingIsSaid()
{
    TRecordingDialogService dialogs;
    TFrmMain window{QString()};
    QVERIFY(!Open(window, Priced).isEmpty());
    Akce(window, "actKontrolaOceneni")->trigger();
    // With nothing missing, a message box says so instead of opening the list.
    QCOMPARE(dialogs.Texts(), QStringList{"Všechny položky jsou oceněny a mají zadané obchodní názvy."});
    // The check window either was never created or is hidden.
    QVERIFY(!KontrolaOceneni(window) || !KontrolaOceneni(window)->isVisible());
}

void TstTotalsWindow::searchFindsAndJumps_data()
{
    QTest::addColumn<QString>("query");
    QTest::addColumn<QStringList>("found");
    // Matching ignores case and diacritics ("pricka" finds Příčka). It also searches item numbers
    // by prefix, trade names and the PPOPIS description, and it matches text inside a word.
    QTest::newRow("no diacritics, lower case") << "pricka" << QStringList{"342272225"};
    QTest::newRow("upper case") << "ZDIVO" << QStringList{"311231116"};
    QTest::newRow("number prefix") << "1312" << QStringList{"131201101"};
    QTest::newRow("trade name") << "ytong" << QStringList{"342272225"};
    QTest::newRow("description") << QStringLiteral("naložení") << QStringList{"131201101"};
    // "hloubení rýh" finds only the trench item, although "hloubení" alone also matches Hloubení
    // jam.
    QTest::newRow("two words") << QStringLiteral("hloubení rýh") << QStringList{"132201201"};
    QTest::newRow("word inside a word") << "beton" << QStringList{"342272225"};
    QTest::newRow("nothing") << QStringLiteral("omítka") << QStringList{};
}

void TstTotalsWindow::searchFindsAndJumps()
{
    QFETCH(QString, query);
    QFETCH(QStringList, found);
    TRecordingDialogService dialogs;
    TFrmMain window{QString()};
    QVERIFY(!Open(window).isEmpty());
    QCOMPARE(Akce(window, "actHledat")->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_F));
    // The shortcut is pressed on the main window itself, not triggered on the action.
    QTest::keyClick(&window, Qt::Key_F, Qt::ControlModifier);
    TFrmHledat* search = Hledani(window);
    QVERIFY(search && search->isVisible());
    TypeText(search->Dotaz(), query);
    QTest::keyClick(search->Dotaz(), Qt::Key_Return);
    QStringList numbers;
    for (int row = 0; row < search->Seznam()->model()->rowCount(); ++row)
        numbers << search->Seznam()->Text(row, 3);
    QCOMPARE(numbers, found);
    QCOMPARE(search->Souhrn()->text(), found.isEmpty() ? QStringLiteral("Nic nebylo nalezeno.")
                                                       : QStringLiteral("Nalezeno položek: %1").arg(found.size()));
    if (found.isEmpty())
        return;
    // Return on the result list must move the items grid to the found item. Every non-empty row
    // here expects exactly one hit.
    QTest::keyClick(search->Seznam(), Qt::Key_Return);
    const int column = PolModel(window)->ColumnOf(QStringLiteral("tvPolCislo"));
    QCOMPARE(PolModel(window)->index(TvPol(window)->currentIndex().row(), column).data().toString(), found[0]);
    QVERIFY(dialogs.Boxes.isEmpty());
}

void TstTotalsWindow::anotherFileEmptiesTheLists()
{
    TRecordingDialogService dialogs;
    TFrmMain window{QString()};
    QVERIFY(!Open(window).isEmpty());
    Akce(window, "actHledat")->trigger();
    TFrmHledat* search = Hledani(window);
    TypeText(search->Dotaz(), QStringLiteral("hloubení"));
    QTest::keyClick(search->Dotaz(), Qt::Key_Return);
    // "hloubení" matches both Hloubení jam and Hloubení rýh.
    QCOMPARE(search->Seznam()->model()->rowCount(), 2);
    Akce(window, "actKontrolaOceneni")->trigger();
    // These are the same three incomplete items as in the completeness test.
    QCOMPARE(KontrolaOceneni(window)->Seznam()->model()->rowCount(), 3);
    // The lists held the elements of the file before: painted now, they must
    // not reach into it.
    QVERIFY(!Open(window, Priced).isEmpty());
    RunPosted();
    // Opening Priced must empty both lists.
    QCOMPARE(search->Seznam()->model()->rowCount(), 0);
    QCOMPARE(KontrolaOceneni(window)->Seznam()->model()->rowCount(), 0);
    // Grabbing paints each window, so the emptied lists are drawn while the new file is open.
    QVERIFY(!search->grab().isNull());
    QVERIFY(!KontrolaOceneni(window)->grab().isNull());
    // The check window is refreshed for the new file, whose only item is complete.
    QCOMPARE(KontrolaOceneni(window)->Souhrn()->text(),
             QStringLiteral("Všechny položky jsou oceněny a mají zadané obchodní názvy."));
    // The totals page now shows the new construction: its number S, followed by its empty name.
    QCOMPARE(PageRekapitulace(window)->Titulek()->text(), QStringLiteral("Stavba S "));
}

KALKULA_GUI_TEST_MAIN(TstTotalsWindow)
#include "tst_totalswindow.moc"
