// "Ocenění položek": the items of a bill or of the whole construction in one
// grid, priced there. The document is wired as the main window wires it (the
// writes' undo stack, the editing controller, the navigation with the part's
// grid) but without the window; the last test goes through the window's action.

#include "TGuiTestMain.h"
#include "TRecordingDialogService.h"
#include "TTestFiles.h"
#include "TWindowDriver.h"
#include "app/TEditaceController.h"
#include "app/TFrmMain.h"
#include "app/TFrmOceneniPolozek.h"
#include "app/TNavigace.h"
#include "app/TOceneniPolozekModel.h"
#include "app/TZapisCommand.h"
#include "common/EAbort.h"
#include "common/TKeyState.h"
#include "document/TKalkulaDokument.h"
#include "document/XmlNodeAccess.h"
#include "treelist/TRecordTableModel.h"
#include "treelist/TTreeTableModel.h"
#include "treelist/TcxQORDBTreeList.h"

#include <QCheckBox>
#include <QClipboard>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTableView>
#include <QTemporaryDir>
#include <QUndoStack>
#include <memory>

using namespace TWindowDriver;
using M = TOceneniPolozekModel;

namespace {

// Tree keys: STAVBA, O1, R2, D3, D4, R5, D6, O7, R8, D9. Unpriced (JCena
// absent or 0): A2, A3, C2; B1 is a discount, a price; A1 lacks only its
// required trade name.
const QByteArray Fixture = R"(<?xml version="1.0" encoding="UTF-8"?>
<Kalkula Mena="CZK">
 <STAVBA Cislo="S" Nazev="Škola">
  <OBJEKT Cislo="SO1" Nazev="Pavilon">
   <SOUPIS Cislo="01" Nazev="Stavební část">
    <DIL Cislo="1" Nazev="Zemní práce">
     <POLOZKA PoradoveCislo="1" UID="A1" Cislo="131201101" Nazev="Hloubení jam" MJ="m3" Mnozstvi="1.5" JCena="849.15" Cena="1273.725" SazbaDPH="21" ObchNazevAN="A"/>
     <POLOZKA PoradoveCislo="2" UID="A2" Cislo="162701105" Nazev="Přemístění výkopku" MJ="m3" Mnozstvi="86.4" SazbaDPH="21"/>
    </DIL>
    <DIL Cislo="3" Nazev="Svislé konstrukce">
     <POLOZKA PoradoveCislo="1" UID="A3" Cislo="311238217" Nazev="Zdivo nosné" MJ="m2" Mnozstvi="48.25" JCena="0" Cena="0" SazbaDPH="21"/>
     <POLOZKA PoradoveCislo="2" UID="A4" Cislo="317168052" Nazev="Překlad keramický" MJ="kus" Mnozstvi="3" JCena="1250.335" Cena="3751.005" ObchNazev="Heluz" SazbaDPH="21"/>
    </DIL>
   </SOUPIS>
   <SOUPIS Cislo="02" Nazev="ZTI">
    <DIL Cislo="721" Nazev="Kanalizace">
     <POLOZKA PoradoveCislo="1" UID="B1" Cislo="721174042" Nazev="Potrubí HT připojovací" MJ="m" Mnozstvi="12" JCena="-0.005" Cena="-0.06" SazbaDPH="21"/>
    </DIL>
   </SOUPIS>
  </OBJEKT>
  <OBJEKT Cislo="SO2" Nazev="Zahrada">
   <SOUPIS Cislo="01" Nazev="Sadové úpravy">
    <DIL Cislo="18" Nazev="Povrchové úpravy">
     <POLOZKA PoradoveCislo="1" UID="C1" Cislo="181411131" Nazev="Založení trávníku" MJ="m2" Mnozstvi="1000" JCena="12345.675" Cena="12345675" SazbaDPH="15"/>
     <POLOZKA PoradoveCislo="2" UID="C2" Cislo="005724100" Nazev="Osivo směs travní" MJ="kg" Mnozstvi="25" JCena="0.00" SazbaDPH="15"/>
    </DIL>
   </SOUPIS>
  </OBJEKT>
 </STAVBA>
</Kalkula>
)";

/// The document wired as the main window wires it, without the window.
struct TSestava {
    // Builds the wiring in the order its parts need it. The controller comes first: its
    // done-editing callback reaches the navigation only when that callback runs, so the navigation
    // can be made after it, over the controller. Next comes the document's change hook. The file
    // is opened between PredOtevrenim and PoOtevreni, and the window is made last, over the opened
    // document and the same controller.
    explicit TSestava(const QString& path)
    {
        Editace = std::make_unique<TEditaceController>(
            Dokument, &Undo, nullptr, [] { return true; }, [this](int column) { Navigace->PostEditDone(column); });
        Navigace = std::make_unique<TNavigace>(Dokument, *Editace, nullptr);
        // Every change the document reports becomes its own undo step, which is what the tests
        // count with Undo.count().
        Dokument.OnZmena = [this](const TZmena& zmena) {
            Undo.push(new TZapisCommand(Dokument, zmena, [this](const TZmena& z) { Navigace->PoObnoveni(z); }));
        };
        // The navigation is sized and shown so that its grids lay out and can open cell editors,
        // which typing into the part's grid needs.
        Navigace->resize(939, 600);
        Navigace->show();
        Navigace->PredOtevrenim();
        Dokument.OtevriSoubor(path);
        Navigace->PoOtevreni();
        Okno = std::make_unique<TFrmOceneniPolozek>(Dokument, *Editace);
    }
    // The window is reset in the body, before any member it refers to is destroyed.
    ~TSestava() { Okno.reset(); } // it listens to the document's totals

    /// The tree row of the key.
    int Radek(const QString& klic) { return Dokument.Rekapitulace().Radek(klic); }
    // The window owns the model; the fixture only reads it.
    M* Model() const { return Okno->Model(); }
    /// The shown row of the item, -1 when not shown.
    int RadekPolozky(const char* uid) const
    {
        // A linear scan over the shown rows that matches the item element's UID attribute; an item
        // that is filtered out is not found.
        for (int row = 0; row < Model()->rowCount(); ++row)
            if (GetAttributeText(Model()->Polozka(row).Prvek, "UID") == QLatin1String(uid))
                return row;
        return -1;
    }
    QStringList Uids() const
    {
        QStringList uids;
        for (int row = 0; row < Model()->rowCount(); ++row)
            uids << GetAttributeText(Model()->Polozka(row).Prvek, "UID");
        return uids;
    }
    QString Text(const char* uid, int column) const
    {
        return Model()->index(RadekPolozky(uid), column).data().toString();
    }
    QString Atribut(const char* uid, const char* name)
    {
        // Reads straight from the DOM by XPath rather than through any model, so the tests see
        // what the file would hold; a missing attribute comes back empty, as the expected lists of
        // pastedColumn assume.
        const QString xpath = QStringLiteral("//POLOZKA[@UID='%1']").arg(QLatin1String(uid));
        return GetAttributeText(Dokument.Document().Dom().select_node(xpath.toUtf8().constData()).node(), name);
    }
    /// Focuses the item's part in the navigation and its row in the part's grid.
    void FokusVMrizceDilu(const char* uid)
    {
        // The part's record and the item's position in it come from the view's row, so the item
        // must be shown in the view.
        const M::TPolozka p = Model()->Polozka(RadekPolozky(uid));
        // The tree is focused first: the part's grid lists the items of the focused part, and only
        // after that does Poradi point at this item's row.
        Navigace->Tree()->setCurrentIndex(Navigace->TreeModel()->IndexOfRecord(p.Dil));
        Navigace->TvPol()->setCurrentIndex(Navigace->PolModel()->index(p.Poradi, 0));
    }

    // Declared before the controller and the navigation, which take the document by reference and
    // the undo stack by pointer.
    TKalkulaDokument Dokument;
    QUndoStack Undo;
    std::unique_ptr<TEditaceController> Editace;
    std::unique_ptr<TNavigace> Navigace;
    std::unique_ptr<TFrmOceneniPolozek> Okno;
};

/// Types into a grid's cell as a user does: the editor opens, the text, Enter.
void Napis(QTableView* grid, const QModelIndex& index, const QString& text)
{
    // Focus and the current index are set first, so that the grid is in the state the user's keys
    // would leave it in before the editor opens.
    grid->setFocus();
    grid->setCurrentIndex(index);
    grid->edit(index);
    QLineEdit* line = Editor(grid);
    // QVERIFY2 returns only from this helper, so after a failure here the calling test goes on
    // while QTest keeps the failure recorded.
    QVERIFY2(line, "no editor opened");
    // Selecting all makes the typed text replace the cell's value instead of adding to it.
    line->selectAll();
    TypeText(line, text);
    // Return commits the edit and, in both grids, moves the cursor one row down.
    QTest::keyClick(line, Qt::Key_Return);
    // Runs the posted events so that the commit's effects are in place before the caller checks
    // them.
    RunPosted();
}

/// A number with "." as the user's locale writes it.
QString Lokalne(const QString& text)
{
    // The text is copied because replace changes the string it is called on; with a comma locale,
    // "849.15" becomes "849,15".
    QString typed = text;
    return typed.replace(u'.', QLocale::system().decimalPoint());
}

// ------------------------------------------------------------ the oracle of sums

/// Cents of a plain decimal text, rounded half away from zero.
qint64 Centy(const QString& text)
{
    // Accepts only an optional minus, digits and an optional fraction after a point; anything
    // else, including the empty string of an absent price, counts as zero.
    static const QRegularExpression decimal(QStringLiteral("^(-?)(\\d+)(?:\\.(\\d+))?$"));
    const QRegularExpressionMatch m = decimal.match(text);
    if (!m.hasMatch())
        return 0; // absent: nothing
    // The three zeros guarantee at least three decimal places: two are the cents and the third
    // decides the rounding, while any later ones are ignored. For example, "1273.725" pads to
    // "725000", giving 127372 cents; the third digit is 5, so the result is 127373.
    const QString places = m.captured(3) + QStringLiteral("000");
    qint64 cents = m.captured(2).toLongLong() * 100 + places.left(2).toLongLong();
    if (places.at(2).digitValue() >= 5)
        ++cents;
    // The magnitude is rounded before the sign is applied, which sends halves away from zero:
    // "-0.005" gives -1.
    return m.captured(1).isEmpty() ? cents : -cents;
}

/// Cents as the locale writes money: its decimal point, its grouping.
QString Penize(qint64 cents, const QLocale& locale)
{
    // Grouping and padding work on the magnitude, and the minus is put back in front at the end.
    const qint64 magnitude = cents < 0 ? -cents : cents;
    QString whole = QString::number(magnitude / 100);
    const bool groups = !(locale.numberOptions() & QLocale::OmitGroupSeparator);
    // Separators go in from the right every three digits, never before the first digit: "1273"
    // becomes "1 273" with a space separator and "127" gets none. The loop is skipped when the
    // locale omits group separators.
    for (qsizetype at = whole.size() - 3; at > 0 && groups; at -= 3)
        whole.insert(at, locale.groupSeparator());
    // The cents are padded to two digits, so 6 cents give "0,06" in a comma locale.
    const QString text = whole + locale.decimalPoint() + QString::number(magnitude % 100).rightJustified(2, u'0');
    return cents < 0 ? u'-' + text : text;
}

/// The fixture's stored prices.
const QMap<QString, QString> Ceny{{"A1", "1273.725"}, {"A2", ""},         {"A3", "0"}, {"A4", "3751.005"},
                                  {"B1", "-0.06"},    {"C1", "12345675"}, {"C2", ""}};

} // namespace

// Tests TFrmOceneniPolozek and its model over a new copy of the fixture file for each test. The
// tests cover the rows and title for the focused tree row, the filters, and typing and pasting
// into the grid. They also cover the selection's sum, how the window follows writes made in the
// part's grid, the jump to that grid, sorting, and opening the window through the main window's
// action.
class TstOceneni : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void listsTheItemsInTreeOrder_data();
    void listsTheItemsInTreeOrder();
    void cellsShowAsInThePartsGrid();
    void filters_data();
    void filters();
    void aPricedItemStaysUntilTheFilterIsAppliedAgain();
    void typedValueWritesAsThePartsGrid_data();
    void typedValueWritesAsThePartsGrid();
    void pastedColumn_data();
    void pastedColumn();
    void selectionSum_data();
    void selectionSum();
    void aWriteElsewhereShowsInTheView();
    void aDoubleClickShowsTheItemInItsPart_data();
    void aDoubleClickShowsTheItemInItsPart();
    void theWindowOpensItOnTheFocusedBill();
    void sortedViewWritesTheRowsItem();

private:
    QString Soubor();
    // One directory for the whole run; every file a test writes goes into it.
    QTemporaryDir FDir;
    // Numbers the files, so that each call of Soubor writes a new one.
    int FSouboru = 0;
};

void TstOceneni::initTestCase()
{
    QVERIFY(FDir.isValid());
}

void TstOceneni::init()
{
    // QTest calls init before each test function and each data row, so every row starts with
    // TKeyState reset.
    TKeyState::Reset();
}

QString TstOceneni::Soubor()
{
    // A new file is written each time because the tests write into their documents and several
    // compare the saved bytes with Fixture; qFatal stops the run, since no test can go on without
    // its file.
    const QString path = FDir.filePath(QStringLiteral("stavba%1.Kalkula").arg(++FSouboru));
    if (!TTestFiles::WriteFile(path, Fixture))
        qFatal("cannot write %s", qPrintable(path));
    return path;
}

void TstOceneni::listsTheItemsInTreeOrder_data()
{
    QTest::addColumn<QString>("focused"); // the tree row focused when it opens
    QTest::addColumn<QString>("title");
    QTest::addColumn<QStringList>("rows"); // Objekt|Soupis|Díl|Pořadí|Číslo
    const QStringList all{"SO1|01|1|1|131201101", "SO1|01|1|2|162701105",   "SO1|01|3|1|311238217",
                          "SO1|01|3|2|317168052", "SO1|02|721|1|721174042", "SO2|01|18|1|181411131",
                          "SO2|01|18|2|005724100"};
    // Focusing the construction, or one of its objects, lists every item in tree order.
    QTest::newRow("construction") << "STAVBA" << QStringLiteral("Ocenění položek – celá stavba") << all;
    QTest::newRow("object") << "O7" << QStringLiteral("Ocenění položek – celá stavba") << all;
    // A focused bill lists only its own items, which are the fixture's first four.
    QTest::newRow("bill") << "R2" << QStringLiteral("Ocenění položek – objekt SO1, soupis 01 Stavební část")
                          << all.mid(0, 4);
    // A focused part lists the items of the bill it belongs to.
    QTest::newRow("part: its bill") << "D6" << QStringLiteral("Ocenění položek – objekt SO1, soupis 02 ZTI")
                                    << all.mid(4, 1);
    // Both objects have a bill numbered 01; the object in the title and the rows tell the two
    // apart.
    QTest::newRow("bill of the same number in another object")
        << "R8" << QStringLiteral("Ocenění položek – objekt SO2, soupis 01 Sadové úpravy") << all.mid(5, 2);
}

void TstOceneni::listsTheItemsInTreeOrder()
{
    QFETCH(QString, focused);
    QFETCH(QString, title);
    QFETCH(QStringList, rows);
    TRecordingDialogService dialogs;
    TSestava s(Soubor());
    // Zobraz takes the tree row of the focused key.
    s.Okno->Zobraz(s.Radek(focused));
    QCOMPARE(s.Okno->windowTitle(), title);
    QStringList shown;
    for (int row = 0; row < s.Model()->rowCount(); ++row) {
        QStringList cells;
        for (int column : {M::skObjekt, M::skSoupis, M::skDil, M::skPoradi, M::skCislo})
            cells << s.Model()->index(row, column).data().toString();
        shown << cells.join(u'|');
    }
    QCOMPARE(shown, rows);
    // Ready to price: the first row's unit price.
    QCOMPARE(s.Okno->Mrizka()->currentIndex(), s.Model()->index(0, M::skJCena));
    // No message box was recorded while the window filled.
    QVERIFY(dialogs.Boxes.isEmpty());
}

void TstOceneni::cellsShowAsInThePartsGrid()
{
    // Every item's cells as its part's grid shows the same fields.
    TRecordingDialogService dialogs;
    TSestava s(Soubor());
    // The loop below expects every item of Ceny to be shown after Nastav(-1).
    s.Okno->Nastav(-1);
    const TRecordTableModel* pol = s.Navigace->PolModel();
    const QList<std::pair<int, QString>> columns{{M::skPoradi, "tvPolPoradoveCislo"},
                                                 {M::skCislo, "tvPolCislo"},
                                                 {M::skNazev, "tvPolNazev"},
                                                 {M::skMJ, "tvPolMJ"},
                                                 {M::skMnozstvi, "tvPolMnozstvi"},
                                                 {M::skJCena, "tvPolJCena"},
                                                 {M::skCena, "tvPolCena"},
                                                 {M::skObchNazev, "tvPolObchNazev"}};
    // Ceny's keys are the seven items of the fixture.
    for (const QString& uid : Ceny.keys()) {
        const QByteArray u = uid.toLatin1();
        // Focusing the item's part makes the part's grid hold the record it is compared with.
        s.FokusVMrizceDilu(u.constData());
        const int record = s.Model()->Polozka(s.RadekPolozky(u.constData())).Poradi;
        for (const auto& [column, name] : columns) {
            const QModelIndex grid = pol->index(record, pol->ColumnOf(name));
            const QModelIndex view = s.Model()->index(s.RadekPolozky(u.constData()), column);
            // Display text, alignment, background and whether the cell can be edited must all
            // match, column by column.
            QCOMPARE(view.data(), grid.data());
            QCOMPARE(view.data(Qt::TextAlignmentRole), grid.data(Qt::TextAlignmentRole));
            QCOMPARE(view.data(Qt::BackgroundRole), grid.data(Qt::BackgroundRole));
            QCOMPARE(bool(s.Model()->flags(view) & Qt::ItemIsEditable), bool(pol->flags(grid) & Qt::ItemIsEditable));
        }
        // The edit value of the unit price must match as well, so that an editor starts from the
        // same value in either grid.
        QCOMPARE(s.Model()->index(s.RadekPolozky(u.constData()), M::skJCena).data(Qt::EditRole),
                 pol->index(record, pol->ColumnOf("tvPolJCena")).data(Qt::EditRole));
    }
    QVERIFY(dialogs.Boxes.isEmpty());
}

void TstOceneni::filters_data()
{
    QTest::addColumn<QString>("focused");
    QTest::addColumn<bool>("unpriced");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("uids");
    // An item is unpriced when its JCena is absent, "0" or "0.00". B1's negative price counts as a
    // price, and A1, priced but without its required trade name, is not listed.
    QTest::newRow("unpriced: absent, 0 and 0.00, not a discount nor a missing trade name")
        << "STAVBA" << true << QString() << QStringList{"A2", "A3", "C2"};
    QTest::newRow("unpriced in a bill") << "R2" << true << QString() << QStringList{"A2", "A3"};
    QTest::newRow("a word without case and diacritics") << "STAVBA" << false << "PREMISTENI" << QStringList{"A2"};
    QTest::newRow("words of the name, in any order")
        << "STAVBA" << false << QStringLiteral("travní osivo") << QStringList{"C2"};
    // Numbers match from their start: "31" finds 311238217 and 317168052 but not 131201101.
    QTest::newRow("the beginning of a number") << "STAVBA" << false << "31" << QStringList{"A3", "A4"};
    QTest::newRow("a trade name") << "STAVBA" << false << "heluz" << QStringList{"A4"};
    // The two filters combine, and an item is listed only when it passes both.
    QTest::newRow("both filters") << "STAVBA" << true << QStringLiteral("přemístění") << QStringList{"A2"};
    // The search covers only the bill shown, and A1 lies in another bill.
    QTest::newRow("found outside the bill") << "R8" << false << "hloubeni" << QStringList{};
    QTest::newRow("blank text filters nothing") << "R8" << false << "  " << QStringList{"C1", "C2"};
}

void TstOceneni::filters()
{
    QFETCH(QString, focused);
    QFETCH(bool, unpriced);
    QFETCH(QString, text);
    QFETCH(QStringList, uids);
    TRecordingDialogService dialogs;
    TSestava s(Soubor());
    s.Okno->Zobraz(s.Radek(focused));
    const int all = s.Model()->rowCount();
    // As the user sets them: the check box applies at once, the text on Enter.
    s.Okno->Hledat()->setText(text);
    QTest::keyClick(s.Okno->Hledat(), Qt::Key_Return);
    s.Okno->JenNeocenene()->setChecked(unpriced);
    QCOMPARE(s.Uids(), uids);
    // Filtering changes the shown rows but not PocetVsech, which keeps the count of every item in
    // the view.
    QCOMPARE(s.Model()->PocetVsech(), all);
    // The label is read after the posted events have run.
    RunPosted();
    const QString zobrazeno = s.Okno->findChild<QLabel*>(QStringLiteral("LblZobrazeno"))->text();
    // This only checks that the label holds the shown count somewhere in its text.
    QVERIFY2(zobrazeno.contains(QString::number(uids.size())), qPrintable(zobrazeno));
    // Off again: every item of the bill.
    s.Okno->Hledat()->clear();
    s.Okno->JenNeocenene()->setChecked(false);
    // Clearing the text does not apply the filter, so Filtruj is called to show every item again.
    s.Okno->Filtruj();
    QCOMPARE(s.Model()->rowCount(), all);
    QVERIFY(dialogs.Boxes.isEmpty());
}

void TstOceneni::aPricedItemStaysUntilTheFilterIsAppliedAgain()
{
    TRecordingDialogService dialogs;
    TSestava s(Soubor());
    s.Okno->Zobraz(s.Radek(QStringLiteral("STAVBA")));
    s.Okno->show();
    s.Okno->JenNeocenene()->setChecked(true);
    QCOMPARE(s.Uids(), (QStringList{"A2", "A3", "C2"}));
    // A2 is the first shown row; typing 10 there writes JCena "10".
    Napis(s.Okno->Mrizka(), s.Model()->index(0, M::skJCena), Lokalne(QStringLiteral("10")));
    QCOMPARE(s.Atribut("A2", "JCena"), QStringLiteral("10"));
    // Priced, it stays under the cursor, which Enter moved on.
    QCOMPARE(s.Uids(), (QStringList{"A2", "A3", "C2"}));
    QCOMPARE(s.Okno->Mrizka()->currentIndex(), s.Model()->index(1, M::skJCena));
    QVERIFY(!s.Okno->JenNeocenene()->toolTip().isEmpty());
    // Applied again, it goes; the cursor stays on its item.
    s.Okno->Filtruj();
    QCOMPARE(s.Uids(), (QStringList{"A3", "C2"}));
    // The cursor was on A3 at row 1; with A2 gone, A3 is at row 0 and the cursor follows it there.
    QCOMPARE(s.Okno->Mrizka()->currentIndex(), s.Model()->index(0, M::skJCena));
    QVERIFY(dialogs.Boxes.isEmpty());
}

void TstOceneni::typedValueWritesAsThePartsGrid_data()
{
    QTest::addColumn<QString>("uid");
    QTest::addColumn<int>("column");
    QTest::addColumn<QString>("typed"); // numbers with "."; typed as the locale writes them
    // A2 has no JCena and a quantity of 86.4, so the written total comes from a decimal product.
    QTest::newRow("a price that was absent, times a decimal quantity") << "A2" << int(M::skJCena) << "849.15";
    QTest::newRow("a price in place of 0") << "A3" << int(M::skJCena) << "1234567.891";
    // B1's discount gets three decimal places, finer than cents.
    QTest::newRow("a discount, past the cent") << "B1" << int(M::skJCena) << "-12.345";
    // C2 lies in a bill of another object than the first rows.
    QTest::newRow("a price of another bill") << "C2" << int(M::skJCena) << "0.005";
    QTest::newRow("a trade name that was not there") << "A1" << int(M::skObchNazev) << QStringLiteral("Štěrk Ř 0/4");
    // The trade names hold diacritics, a slash and a comma.
    QTest::newRow("a trade name replaced") << "A4" << int(M::skObchNazev) << QStringLiteral("Překlad HELUZ 23,8");
}

void TstOceneni::typedValueWritesAsThePartsGrid()
{
    QFETCH(QString, uid);
    QFETCH(int, column);
    QFETCH(QString, typed);
    const QByteArray u = uid.toLatin1();
    // Only prices are put in the locale's form; a trade name is typed as it is, since replacing
    // its points would change the name.
    const QString text = column == M::skJCena ? Lokalne(typed) : typed;
    TRecordingDialogService dialogs;

    // Typed in the view of the whole construction: Enter writes and moves on.
    TSestava v(Soubor());
    // Two separate documents are made from two new files: this one is written in the view and the
    // other in the part's grid, and then their saved bytes are compared.
    v.Okno->Zobraz(v.Radek(QStringLiteral("STAVBA")));
    const int row = v.RadekPolozky(u.constData());
    const QString shown = v.Text(u.constData(), column);
    Napis(v.Okno->Mrizka(), v.Model()->index(row, column), text);
    QCOMPARE(v.Undo.count(), 1);
    // Enter moves the cursor one row down; on the last row, which is C2's, it stays.
    QCOMPARE(v.Okno->Mrizka()->currentIndex(), v.Model()->index(std::min(row + 1, v.Model()->rowCount() - 1), column));
    const QByteArray written = v.Dokument.Document().SaveToData();

    // The same typed in the item's part's grid.
    TSestava g(Soubor());
    g.Okno->Nastav(-1);
    g.FokusVMrizceDilu(u.constData());
    const TRecordTableModel* pol = g.Navigace->PolModel();
    const QString name = column == M::skJCena ? QStringLiteral("tvPolJCena") : QStringLiteral("tvPolObchNazev");
    // Both documents list the same items in the same order, so the view's row finds the same item
    // in the second document.
    Napis(g.Navigace->TvPol(), pol->index(g.Model()->Polozka(row).Poradi, pol->ColumnOf(name)), text);
    QCOMPARE(g.Undo.count(), 1);

    // The write must have changed the file, or the equality below would prove nothing.
    QVERIFY(written != Fixture);
    QCOMPARE(written, g.Dokument.Document().SaveToData());
    // The totals of tree row 0, the construction, must agree as well.
    QCOMPARE(v.Dokument.Rekapitulace().Soucty(0).Celkem, g.Dokument.Rekapitulace().Soucty(0).Celkem);
    // The view shows what it wrote, the item's part's grid too.
    const int price = column == M::skJCena ? M::skCena : column;
    // A price is checked through the item's total, which it changes; a trade name is checked
    // through itself.
    QCOMPARE(v.Text(u.constData(), price), g.Text(u.constData(), price));

    // One step of undo gives the file back byte for byte; redo the write.
    v.Undo.undo();
    QCOMPARE(v.Dokument.Document().SaveToData(), Fixture);
    QCOMPARE(v.Text(u.constData(), column), shown);
    v.Undo.redo();
    QCOMPARE(v.Dokument.Document().SaveToData(), written);
    QVERIFY(dialogs.Boxes.isEmpty());
}

void TstOceneni::pastedColumn_data()
{
    QTest::addColumn<bool>("unpriced"); // the filter on
    QTest::addColumn<bool>("inEditor"); // Ctrl+V in the cell's open editor, else in the grid
    QTest::addColumn<QString>("from");
    QTest::addColumn<int>("column");
    QTest::addColumn<QString>("clipboard");
    QTest::addColumn<QString>("attribute");
    QTest::addColumn<QStringList>("written"); // A1 A2 A3 A4 B1 C1 C2 afterwards
    QTest::addColumn<int>("boxes");
    QTest::addColumn<int>("steps");
    // With the filter on, the shown rows are A2, A3 and C2, so the three lines go to those rows
    // and skip the priced items between them.
    QTest::newRow("prices down the rows shown")
        << true << false << "A2" << int(M::skJCena) << "10\n20\n30\n"
        << "JCena" << QStringList{"849.15", "10", "20", "1250.335", "-0.005", "12345.675", "30"} << 0 << 1;
    // Going down from A4, the lines land on A4, B1 and C1 across bills. Only the text before a tab
    // is taken, and the trailing line break adds no row. The "1" typed into the open editor is not
    // written.
    QTest::newRow("trade names across bills, from an editor")
        << false << true << "A4" << int(M::skObchNazev) << "X\nY\tignored\nZ\n"
        << "ObchNazev" << QStringList{"", "", "", "X", "Y", "Z", ""} << 0 << 1;
    // A single line that is not a number stops the whole paste: one box is shown, nothing is
    // written and no undo step is made.
    QTest::newRow("a line that is no price writes nothing")
        << false << true << "A1" << int(M::skJCena) << "1\nx\n"
        << "JCena" << QStringList{"849.15", "", "0", "1250.335", "-0.005", "12345.675", "0.00"} << 1 << 0;
    // From C1 only C1 and C2 are left, so 7 and 8 are written as one step, and a box tells of the
    // line left over.
    QTest::newRow("longer than the rows left: the rest is told")
        << false << false << "C1" << int(M::skJCena) << "7\n8\n9\n"
        << "JCena" << QStringList{"849.15", "", "0", "1250.335", "-0.005", "7", "8"} << 1 << 1;
}

void TstOceneni::pastedColumn()
{
    QFETCH(bool, unpriced);
    QFETCH(bool, inEditor);
    QFETCH(QString, from);
    QFETCH(int, column);
    QFETCH(QString, clipboard);
    QFETCH(QString, attribute);
    QFETCH(QStringList, written);
    QFETCH(int, boxes);
    QFETCH(int, steps);
    TRecordingDialogService dialogs;
    TSestava s(Soubor());
    s.Okno->Zobraz(s.Radek(QStringLiteral("STAVBA")));
    s.Okno->JenNeocenene()->setChecked(unpriced);
    s.Okno->show();
    s.Okno->activateWindow();
    // The paste keys go to the focused widget, so the window must be active first.
    QVERIFY(QTest::qWaitForWindowActive(s.Okno.get()));
    QTableView* grid = s.Okno->Mrizka();
    const QModelIndex cell = s.Model()->index(s.RadekPolozky(from.toLatin1().constData()), column);
    grid->setFocus();
    grid->setCurrentIndex(cell);
    QWidget* target = grid;
    if (inEditor) {
        // What was typed goes: the column is written from the cell.
        grid->edit(cell);
        target = Editor(grid);
        QVERIFY(target);
        TypeText(target, QStringLiteral("1"));
    }
    // The clipboard text is put in the locale's form, matching what a user would copy.
    QGuiApplication::clipboard()->setText(Lokalne(clipboard));
    QTest::keySequence(target, QKeySequence::Paste);
    RunPosted();
    // After the paste no editor is open.
    QVERIFY(!Editor(grid));
    QStringList after;
    for (const char* uid : {"A1", "A2", "A3", "A4", "B1", "C1", "C2"})
        after << s.Atribut(uid, attribute.toLatin1().constData());
    QCOMPARE(after, written);
    QCOMPARE(dialogs.Boxes.size(), boxes);
    // The whole paste is one undo step, or none when it wrote nothing.
    QCOMPARE(s.Undo.count(), steps);
    // With no step on the stack, undo does nothing and the file equals Fixture anyway.
    s.Undo.undo();
    QCOMPARE(s.Dokument.Document().SaveToData(), Fixture);
}

void TstOceneni::selectionSum_data()
{
    QTest::addColumn<QStringList>("selected"); // a UID twice: selected twice
    QTest::addColumn<QString>("noun");
    // The noun is the form the label uses for the count: 0 and 6 take one form, 1 another and 2 or
    // 3 a third.
    QTest::newRow("nothing") << QStringList{} << QStringLiteral("položek");
    // A1's 1273.725 shows as 1273.73.
    QTest::newRow("one, half a cent up") << QStringList{"A1"} << QStringLiteral("položka");
    // Each price is rounded to cents before the adding: 1273.73 + 3751.01 - 0.06 gives 5024.68,
    // whereas the exact sum is 5024.67.
    QTest::newRow("a discount and half cents") << QStringList{"A1", "A4", "B1"} << QStringLiteral("položky");
    QTest::newRow("a row selected twice counts once") << QStringList{"A4", "A4", "B1"} << QStringLiteral("položky");
    // C1's 12345675 needs digit groups, and A2 and C2 have no price, so they add nothing.
    QTest::newRow("groups of digits, absent prices")
        << QStringList{"A1", "A2", "A4", "B1", "C1", "C2"} << QStringLiteral("položek");
}

void TstOceneni::selectionSum()
{
    QFETCH(QStringList, selected);
    QFETCH(QString, noun);
    TRecordingDialogService dialogs;
    TSestava s(Soubor());
    s.Okno->Zobraz(s.Radek(QStringLiteral("STAVBA")));
    QItemSelectionModel* selection = s.Okno->Mrizka()->selectionModel();
    selection->clearSelection();
    // The Rows flag selects the whole row; selecting a row a second time still leaves one selected
    // row.
    for (const QString& uid : selected)
        selection->select(s.Model()->index(s.RadekPolozky(uid.toLatin1().constData()), 0),
                          QItemSelectionModel::Select | QItemSelectionModel::Rows);
    RunPosted();
    qint64 cents = 0;
    // The set drops repeated UIDs, just as the selection counts a row only once.
    const QSet<QString> rows(selected.begin(), selected.end());
    for (const QString& uid : rows)
        cents += Centy(Ceny.value(uid));
    // The label writes money in the system locale, so the expected text is built in that same
    // locale.
    const QLocale locale = QLocale::system();
    QCOMPARE(
        s.Okno->Vyber()->text(),
        QStringLiteral("Vybráno: %1 %2, součet %3").arg(QString::number(rows.size()), noun, Penize(cents, locale)));
}

void TstOceneni::aWriteElsewhereShowsInTheView()
{
    TRecordingDialogService dialogs;
    TSestava s(Soubor());
    s.Okno->Zobraz(s.Radek(QStringLiteral("R2")));
    const int row = s.RadekPolozky("A2");
    // A2's row is selected so that the label's sum follows its price.
    s.Okno->Mrizka()->selectionModel()->select(s.Model()->index(row, 0),
                                               QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    RunPosted();
    const QString before = s.Okno->Vyber()->text();
    const QString cena = s.Text("A2", M::skCena);
    // The spy counts only from here on, so it sees just the signals caused by the writes below.
    QSignalSpy changed(s.Model(), &QAbstractItemModel::dataChanged);

    // A price and a trade name typed in the part's grid.
    s.FokusVMrizceDilu("A2");
    TRecordTableModel* pol = s.Navigace->PolModel();
    const int record = s.Model()->Polozka(row).Poradi;
    // The writes go through the part grid's model, not through the view.
    QVERIFY(pol->setData(pol->index(record, pol->ColumnOf(QStringLiteral("tvPolJCena"))), 10.0));
    QVERIFY(pol->setData(pol->index(record, pol->ColumnOf(QStringLiteral("tvPolObchNazev"))), QStringLiteral("Nový")));
    RunPosted();
    // A signal covers A2 when its range holds A2's row and spans from the unit price column to the
    // trade name column.
    auto covers = [&](const QList<QVariant>& signal) {
        const QModelIndex from = signal[0].toModelIndex(), to = signal[1].toModelIndex();
        return from.row() <= row && row <= to.row() && from.column() <= M::skJCena && to.column() >= M::skObchNazev;
    };
    // Each of the two writes gives one signal, and each signal covers A2's row.
    QCOMPARE(changed.size(), 2);
    QVERIFY(covers(changed[0]) && covers(changed[1]));
    QCOMPARE(s.Text("A2", M::skCena), pol->index(record, pol->ColumnOf(QStringLiteral("tvPolCena"))).data().toString());
    QCOMPARE(s.Text("A2", M::skObchNazev), QStringLiteral("Nový"));
    QVERIFY(s.Okno->Vyber()->text() != before);
    // A2's new total, 86.4 × 10 = 864, is the only price in the selection, which makes 86400
    // cents.
    QVERIFY(s.Okno->Vyber()->text().endsWith(Penize(86400, QLocale::system()))); // 86.4 × 10

    // Undo of both: the view shows the file's values again.
    s.Undo.undo();
    s.Undo.undo();
    RunPosted();
    QCOMPARE(s.Text("A2", M::skCena), cena);
    QCOMPARE(s.Text("A2", M::skObchNazev), QString());
    QCOMPARE(s.Okno->Vyber()->text(), before);
    QVERIFY(dialogs.Boxes.isEmpty());
}

void TstOceneni::aDoubleClickShowsTheItemInItsPart_data()
{
    QTest::addColumn<QString>("uid");
    QTest::addColumn<int>("column");
    QTest::addColumn<QString>("cell"); // where the part's grid lands; empty: no jump, the cell's editor opens
    // A1 is priced but lacks its required trade name, so the jump lands on the trade name cell of
    // the part's grid.
    QTest::newRow("priced, its required trade name lacks") << "A1" << int(M::skNazev) << "tvPolObchNazev";
    // C2 has no price, so the jump lands on its unit price, in a part of another object.
    QTest::newRow("unpriced, in another bill") << "C2" << int(M::skCislo) << "tvPolJCena";
    // A double click on a cell that takes input opens its editor, and no Skok is emitted.
    QTest::newRow("a cell that takes input") << "A2" << int(M::skJCena) << "";
}

void TstOceneni::aDoubleClickShowsTheItemInItsPart()
{
    QFETCH(QString, uid);
    QFETCH(int, column);
    QFETCH(QString, cell);
    TRecordingDialogService dialogs;
    TSestava s(Soubor());
    s.Okno->Zobraz(s.Radek(QStringLiteral("STAVBA")));
    s.Okno->show();
    QSignalSpy skok(s.Okno.get(), &TFrmOceneniPolozek::Skok);
    // Skok is connected to the navigation here, so that the jump can be checked in the tree and in
    // the part's grid.
    connect(s.Okno.get(), &TFrmOceneniPolozek::Skok, s.Navigace.get(), &TNavigace::SkocNaPolozku);
    QTableView* grid = s.Okno->Mrizka();
    const int row = s.RadekPolozky(uid.toLatin1().constData());
    const QRect rect = grid->visualRect(s.Model()->index(row, column));
    // The first click makes the cell current, and then the double click acts on it.
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, rect.center());
    QTest::mouseDClick(grid->viewport(), Qt::LeftButton, {}, rect.center());
    RunPosted();
    if (cell.isEmpty()) {
        QCOMPARE(skok.size(), 0);
        QVERIFY(Editor(grid));
        return;
    }
    QCOMPARE(skok.size(), 1);
    const M::TPolozka p = s.Model()->Polozka(row);
    // The tree must focus the item's part, and the part's grid must land on the expected cell of
    // the item's row.
    QCOMPARE(s.Navigace->TreeModel()->RecordOf(s.Navigace->Tree()->currentIndex()), p.Dil);
    const TRecordTableModel* pol = s.Navigace->PolModel();
    QCOMPARE(s.Navigace->TvPol()->currentIndex(), pol->index(p.Poradi, pol->ColumnOf(cell)));
    QCOMPARE(pol->index(p.Poradi, pol->ColumnOf(QStringLiteral("tvPolCislo"))).data().toString(),
             s.Text(uid.toLatin1().constData(), M::skCislo));
    QVERIFY(dialogs.Boxes.isEmpty());
}

void TstOceneni::sortedViewWritesTheRowsItem()
{
    TRecordingDialogService dialogs;
    TSestava v(Soubor());
    v.Okno->Zobraz(v.Radek(QStringLiteral("STAVBA")));
    QTableView* mrizka = v.Okno->Mrizka();
    // By unit price, the highest first: numbers by value, equal ones in tree
    // order, the item without any price last.
    mrizka->sortByColumn(M::skJCena, Qt::DescendingOrder);
    // The sorted values are C1 12345.675, A4 1250.335 and A1 849.15, then A3's 0 and C2's 0.00 in
    // tree order, then B1's -0.005, and finally A2 without a price.
    QCOMPARE(v.Uids(), QStringList({"C1", "A4", "A1", "A3", "C2", "B1", "A2"}));

    // The filter keeps the order; a price typed lands on its row's item, the
    // row stays where it is, Enter goes to the row below.
    v.Okno->JenNeocenene()->setChecked(true);
    // The filter keeps the sorted order.
    QCOMPARE(v.Uids(), QStringList({"A3", "C2", "A2"}));
    Napis(mrizka, v.Model()->index(0, M::skJCena), Lokalne(QStringLiteral("5")));
    QCOMPARE(v.Atribut("A3", "JCena"), QStringLiteral("5"));
    QCOMPARE(v.Uids().first(), QStringLiteral("A3"));
    QCOMPARE(mrizka->currentIndex(), v.Model()->index(1, M::skJCena));
    // The jump from a sorted row goes to that item.
    QCOMPARE(v.Model()->Nalez(1).Polozka, v.Model()->Polozka(v.RadekPolozky("C2")).Prvek);

    // No order: the tree's again.
    v.Okno->JenNeocenene()->setChecked(false);
    // A column of -1 removes the sorting.
    mrizka->sortByColumn(-1, Qt::AscendingOrder);
    QCOMPARE(v.Uids(), QStringList({"A1", "A2", "A3", "A4", "B1", "C1", "C2"}));
    QVERIFY(dialogs.Boxes.isEmpty());
}

void TstOceneni::theWindowOpensItOnTheFocusedBill()
{
    TRecordingDialogService dialogs;
    // A real main window with no file open; the action stays off until a file opens.
    TFrmMain window{QString()};
    QAction* akce = Akce(window, "actOceneniPolozek");
    QVERIFY(!akce->isEnabled());
    QVERIFY(!OpenFile(window, Soubor(), Fixture).isEmpty());
    QVERIFY(akce->isEnabled());
    // D4 is a part of bill 01 of SO1, so the window opens on that bill's four items.
    Focus(window, QStringLiteral("D4"));
    akce->trigger();
    auto* okno = window.findChild<TFrmOceneniPolozek*>();
    QVERIFY(okno && okno->isVisible());
    QCOMPARE(okno->windowTitle(), QStringLiteral("Ocenění položek – objekt SO1, soupis 01 Stavební část"));
    QCOMPARE(okno->Model()->rowCount(), 4);
    // Priced there: one step of the window's undo, which its keys run there too.
    Napis(okno->Mrizka(), okno->Model()->index(1, M::skJCena), Lokalne(QStringLiteral("5")));
    // Row 1 is A2, and the write goes onto the main window's undo stack as one step.
    QCOMPARE(Undo(window)->count(), 1);
    QCOMPARE(StatusPanel(window, 5), QStringLiteral("Změna"));
    okno->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(okno));
    // Ctrl+Z in this window undoes on the main window's stack, which gives the fixture's bytes
    // back.
    QTest::keySequence(okno, QKeySequence(Qt::CTRL | Qt::Key_Z));
    QCOMPARE(window.Dokument().Document().SaveToData(), Fixture);
    // The construction focused: all of it.
    Focus(window, QStringLiteral("STAVBA"));
    // Triggered again, the action reuses the window found before and fills it for the whole
    // construction.
    akce->trigger();
    QCOMPARE(okno->windowTitle(), QStringLiteral("Ocenění položek – celá stavba"));
    QCOMPARE(okno->Model()->rowCount(), 7);
    // A file that fails to open: no action, and no rows of the file before.
    const QString broken = FDir.filePath(QStringLiteral("vadny.Kalkula"));
    // The file's XML is cut off before its elements close.
    QVERIFY(TTestFiles::WriteFile(broken, "<Kalkula><STAVBA>"));
    QVERIFY_THROWS_EXCEPTION(EAbort, window.OtevriSoubor(broken)); // told, then silent
    // The action goes off again while no file is open.
    QVERIFY(!akce->isEnabled());
    // The window drops the rows of the file that was open before.
    QCOMPARE(okno->Model()->rowCount(), 0);
    QVERIFY(!dialogs.Boxes.isEmpty());
}

KALKULA_GUI_TEST_MAIN(TstOceneni)
#include "tst_oceneni.moc"
