/*
 * Drives the main window TFrmMain through GUI tests of its editors: the grid cell editors for
 * prices and trade names, the contractor name field, and the keyboard, focus, painting and dialog
 * behaviour around them. Each test opens a new copy of Fixture through Open and moves to a tree
 * node by key such as "D3" or "R2". It then opens or types into an editor and checks the DOM
 * attributes, the serialized bytes, the Modified flag and what the TRecordingDialogService
 * collected. init resets TKeyState before every test. editorExits and typedNumbers take their rows
 * from their _data functions.
 */
#include "TGuiTestMain.h"
#include "TRecordingDialogService.h"
#include "TTestFiles.h"
#include "TWindowDriver.h"
#include "app/TFrameKontakt.h"
#include "app/TFrmMain.h"
#include "common/TKeyState.h"
#include "document/XmlNodeAccess.h"
#include "treelist/TGridDelegate.h"
#include "treelist/TRecordTableModel.h"
#include "treelist/TcxQORDBTreeList.h"

#include <QAction>
#include <QHeaderView>
#include <QImage>
#include <QKeyEvent>
#include <QPainter>
#include <QFileInfo>
#include <QLineEdit>
#include <QStandardItemModel>
#include <QTabBar>
#include <QTableView>
#include <QTemporaryDir>
#include <QTreeView>

using namespace TTestFiles;
using namespace TWindowDriver;

namespace {

// One building with a contractor SUBJEKT, one object and one bill: a part with items P1 to P3 and
// one cost entry N1. The quantities drive the tests: P1 has Mnozstvi 3, so a unit price of 20
// gives Cena 60, and P2 has Mnozstvi 2, so 7 gives 14. P2 has no ObchNazev and P3 has one, which
// gives the two trade name cases.
const QByteArray Fixture = R"(<?xml version="1.0" encoding="UTF-8"?>
<Kalkula Mena="CZK">
 <STAVBA Cislo="1" Nazev="Stavba">
  <SUBJEKT Typ="ZHOTOVITEL" Nazev="Firma"/>
  <OBJEKT Typ="STA" Cislo="SO1" Nazev="Objekt">
   <SOUPIS Cislo="01" Nazev="Soupis">
    <DIL Typ="HSV" Cislo="1" Nazev="Zemní práce">
     <POLOZKA PoradoveCislo="1" UID="P1" Typ="P" Nazev="Výkop" MJ="m3" Mnozstvi="3" JCena="12.50" Cena="37.49"/>
     <POLOZKA PoradoveCislo="2" UID="P2" Typ="P" Nazev="Odvoz" MJ="t" Mnozstvi="2" JCena="1" Cena="2"/>
     <POLOZKA PoradoveCislo="3" UID="P3" Typ="P" Nazev="Okna" MJ="ks" Mnozstvi="1" JCena="1" Cena="1" ObchNazev="Okno"/>
    </DIL>
    <ON UID="N1" Typ="VN" Nazev="Zařízení staveniště" Cena="100.00" SazbaDPH="21"/>
   </SOUPIS>
  </OBJEKT>
 </STAVBA>
</Kalkula>
)";

// Where editorExits opens its editor; each value selects a grid row and column, or the contractor
// field, together with the xpath and attribute in the places table.
enum class TPlace { UnitPrice, TradeNameAbsent, TradeNamePresent, CostPrice, ContractorField };
// How editorExits leaves the editor; by the data rows, Escape is the only exit after which a
// changed value is expected to stay unwritten.
enum class TExit { Enter, Tab, Escape, ClickElsewhere };

} // namespace

// QtTest runs each private slot as a test, calling initTestCase once and init before each test.
// FDir and FFiles are shared by all tests through Open.
class TstEditors : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void editorExits_data();
    void editorExits();
    void typedNumbers_data();
    void typedNumbers();
    void captionsFitTheirColumns();
    void twoPastedCellsAreNoNumber();
    void saveClosesTheOpenEditor();
    void closingWithATypedValueAsks();
    void destroyingWithAnOpenEditorWritesNothing();
    void tabBarKeysReachOnlyTheRowsPages();
    void clickInTheSameRowReadsNothingAgain();
    void typingRightAfterAClickInTheSelectedRow();
    void staleRecordWritesNothing();
    void focusedCellIsFramed();
    void ctrlEndKeepsTheColumn();
    void numbersOfTheTreeAreVisible();
    void enterIsForgottenWhenTheApplicationLosesFocus();
    void openStartsInTheFolderOfTheOpenFile();

private:
    // Writes Fixture to a new numbered file in FDir, opens it in window and returns its path; the
    // tests treat an empty path as a failed open.
    QString Open(TFrmMain& window);
    // Holds every file the tests open, for the whole run, so no test reuses or overwrites
    // another's file.
    QTemporaryDir FDir;
    // Numbers the files: the first call writes stavba1.Kalkula, the next stavba2.Kalkula, and so
    // on.
    int FFiles = 0;
};

void TstEditors::initTestCase()
{
    // Every test writes into FDir, so an unusable temporary directory stops the run before any
    // test starts.
    QVERIFY(FDir.isValid());
}

void TstEditors::init()
{
    // TKeyState keeps pressed keys across widgets; a key left down by one test, such as the Return
    // in enterIsForgottenWhenTheApplicationLosesFocus, would otherwise change how the next test's
    // editors behave.
    TKeyState::Reset();
}

QString TstEditors::Open(TFrmMain& window)
{
    return OpenFile(window, FDir.filePath(QStringLiteral("stavba%1.Kalkula").arg(++FFiles)), Fixture);
}

void TstEditors::editorExits_data()
{
    // Builds 5 places × 4 exits × 2 (unchanged, changed) = 40 rows; the enums go in as int and are
    // cast back in editorExits.
    QTest::addColumn<int>("place");
    QTest::addColumn<int>("exit");
    QTest::addColumn<QString>("typed"); // empty: left as it was
    QTest::addColumn<QString>("xpath");
    QTest::addColumn<QString>("attribute");
    QTest::addColumn<QString>("written"); // empty: nothing written
    // Per place: the row label, the text typed when changed, the node to read and the attribute
    // expected to take the typed text.
    const struct {
        TPlace Place;
        const char* Name;
        const char* Typed;
        const char* XPath;
        const char* Attribute;
    } places[] = {
        {TPlace::UnitPrice, "unit price", "20", "//POLOZKA[@UID='P1']", "JCena"},
        {TPlace::TradeNameAbsent, "trade name not there", "Nový", "//POLOZKA[@UID='P2']", "ObchNazev"},
        {TPlace::TradeNamePresent, "trade name there", "Nový", "//POLOZKA[@UID='P3']", "ObchNazev"},
        {TPlace::CostPrice, "cost price", "150", "//ON[@UID='N1']", "Cena"},
        {TPlace::ContractorField, "contractor name", "Nová firma", "//SUBJEKT", "Nazev"},
    };
    const struct {
        TExit Exit;
        const char* Name;
    } exits[] = {{TExit::Enter, "Enter"}, {TExit::Tab, "Tab"}, {TExit::Escape, "Escape"},
                 {TExit::ClickElsewhere, "click elsewhere"}};
    for (const auto& place : places)
        for (const auto& exit : exits)
            for (const bool change : {false, true}) {
                // Only a changed value left by something other than Escape is expected in the DOM:
                // "unit price, Tab, changed" expects "20", while "unit price, Escape, changed"
                // expects nothing written.
                const bool written = change && exit.Exit != TExit::Escape;
                // The row names read like "unit price, Enter, changed", built from the two Name
                // fields and the change flag.
                QTest::addRow("%s, %s, %s", place.Name, exit.Name, change ? "changed" : "unchanged")
                    << int(place.Place) << int(exit.Exit) << QString::fromUtf8(change ? place.Typed : "")
                    << QString::fromLatin1(place.XPath) << QString::fromLatin1(place.Attribute)
                    << QString::fromUtf8(written ? place.Typed : "");
            }
}

void TstEditors::editorExits()
{
    QFETCH(int, place);
    QFETCH(int, exit);
    QFETCH(QString, typed);
    QFETCH(QString, xpath);
    QFETCH(QString, attribute);
    QFETCH(QString, written);
    TRecordingDialogService dialogs;
    TFrmMain window{QString()};
    const QString path = Open(window);
    QVERIFY(!path.isEmpty());
    // The bytes on disk are the reference: when nothing is written, SaveToData must reproduce the
    // opened file exactly.
    const QByteArray original = ReadFile(path);

    QWidget* editor = nullptr;
    QTableView* grid = nullptr;
    int row = 0;
    // The contractor name is a plain line edit on the building's tabZhotovitel page, not a grid
    // cell; selecting all makes typed text replace the old name.
    if (static_cast<TPlace>(place) == TPlace::ContractorField) {
        Focus(window, QStringLiteral("STAVBA"));
        PgStavba(window)->setCurrentWidget(window.Page("tabZhotovitel"));
        QLineEdit* field = FrameZhotovitel(window)->Field(attribute);
        field->setFocus();
        field->selectAll();
        editor = field;
    } else {
        // The cost price sits in the TvVRN grid on the bill node R2's tabVRN page; the other
        // places are in TvPol on the part node D3.
        const bool cost = static_cast<TPlace>(place) == TPlace::CostPrice;
        Focus(window, QString::fromLatin1(cost ? "R2" : "D3"));
        if (cost)
            Pg(window)->setCurrentWidget(window.Page("tabVRN"));
        grid = cost ? TvVRN(window) : TvPol(window);
        auto* model = static_cast<TRecordTableModel*>(grid->model());
        const QString column = cost ? QStringLiteral("tvVRNCena")
            : static_cast<TPlace>(place) == TPlace::UnitPrice ? QStringLiteral("tvPolJCena")
                                                              : QStringLiteral("tvPolObchNazev");
        // Rows follow the items in the part: P1 is row 0, P2 row 1, P3 row 2; the cost case uses
        // row 0 for N1.
        row = static_cast<TPlace>(place) == TPlace::TradeNameAbsent ? 1
            : static_cast<TPlace>(place) == TPlace::TradeNamePresent ? 2
                                                                      : 0;
        const QModelIndex index = model->index(row, model->ColumnOf(column));
        grid->setFocus();
        grid->setCurrentIndex(index);
        // edit() asks the view to open the delegate's editor; a null from Editor means the cell
        // did not open and the row fails.
        grid->edit(index);
        editor = Editor(grid);
        QVERIFY2(editor, "no editor opened");
    }
    // An unchanged row types nothing, so the editor still holds the value it opened with;
    // otherwise the old text, e.g. "12.50", is replaced by "20".
    if (!typed.isEmpty()) {
        static_cast<QLineEdit*>(editor)->selectAll();
        TypeText(editor, typed);
    }
    switch (static_cast<TExit>(exit)) {
    case TExit::Enter:
        QTest::keyClick(editor, Qt::Key_Return);
        break;
    case TExit::Tab:
        QTest::keyClick(editor, Qt::Key_Tab);
        break;
    case TExit::Escape:
        QTest::keyClick(editor, Qt::Key_Escape);
        break;
    case TExit::ClickElsewhere:
        // Leaving by a click is modelled by moving focus to the tree, which takes it from the
        // editor.
        window.Tree()->setFocus();
        break;
    }
    // Commits can be posted rather than done at once; running posted events first makes the DOM
    // read below see them.
    RunPosted();

    const QString value = GetAttributeText(window.Dokument().Document().Dom().select_node(xpath.toLatin1()).node(),
                                           attribute.toLatin1().constData());
    if (written.isEmpty()) {
        // Escape in the contractor field leaves the focus there, so the focus is also moved away;
        // that second exit must still write nothing.
        if (static_cast<TExit>(exit) == TExit::Escape && static_cast<TPlace>(place) == TPlace::ContractorField)
            window.Tree()->setFocus(); // and then left: still nothing
        RunPosted();
        // Unwritten means three things at once: identical serialized bytes, no Modified flag and
        // an empty status panel 5.
        QCOMPARE(window.Dokument().Document().SaveToData(), original);
        QVERIFY(!window.Dokument().Modified());
        QCOMPARE(StatusPanel(window, 5), QString());
    } else {
        QCOMPARE(value, written);
        QVERIFY(window.Dokument().Modified());
        // A new unit price recomputes the item's price: 20 × Mnozstvi 3 = 60.
        if (static_cast<TPlace>(place) == TPlace::UnitPrice)
            QCOMPARE(GetAttributeText(window.Dokument().Document().Dom().select_node(xpath.toLatin1()).node(), "Cena"),
                     QStringLiteral("60"));
    }
    // Enter goes on to the next row whether or not the value changed.
    if (grid && static_cast<TExit>(exit) == TExit::Enter)
        QCOMPARE(grid->currentIndex().row(), std::min(row + 1, grid->model()->rowCount() - 1));
    // No exit in any row may raise a message box.
    QVERIFY(dialogs.Boxes.isEmpty());
}

void TstEditors::typedNumbers_data()
{
    // Each row types one text into P1's unit price and presses Enter.
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("written"); // empty: nothing, the editor stays open
    QTest::addColumn<QString>("reason"); // of a number that is no price; empty for no number
    // The first row uses the running system's own separators; with a group "," and a decimal "."
    // it types "1,234.50".
    const QLocale locale = QLocale::system();
    const QString group = locale.groupSeparator();
    const QString decimal = locale.decimalPoint();
    QTest::newRow("the locale's own grouping") << "1" + group + "234" + decimal + "50" << "1234.5" << QString();
    QTest::newRow("grouped with a space, decimal comma") << "1 234,50" << "1234.5" << QString();
    QTest::newRow("grouped with a space, decimal point") << "1 234.5" << "1234.5" << QString();
    QTest::newRow("grouped with a no-break space") << QStringLiteral("1\u00A0234,50") << "1234.5" << QString();
    QTest::newRow("grouped with a thin space") << QStringLiteral("1\u2009234,50") << "1234.5" << QString();
    QTest::newRow("point and comma") << "1.234,5" << "1234.5" << QString();
    QTest::newRow("groups of three") << "1.234.567,5" << "1234567.5" << QString();
    // Typed into the middle of the old price: its separators group nothing.
    QTest::newRow("a price typed into another") << "121234,5050,5" << "" << QString();
    // Separators every two digits are no grouping of thousands, so the text is refused.
    QTest::newRow("groups of two") << "12,34,56" << "" << QString();
    // Comma as decimal and an exponent: -1.5 × 10^3 gives -1500.
    QTest::newRow("negative with exponent") << "-1,5e3" << "-1500" << QString();
    QTest::newRow("sign only") << "-" << "" << QString();
    QTest::newRow("separator only") << "," << "" << QString();
    QTest::newRow("exponent without digits") << "1e" << "" << QString();
    // The second "e" never reaches the editor: no number has two.
    QTest::newRow("a second exponent") << "1ee5" << "100000" << QString();
    // The letter never reaches the editor: what stays is a number.
    QTest::newRow("a letter after digits") << "12a" << "12" << QString();
    // Numbers that are no price: what the file and the totals could not keep.
    QTest::newRow("10^15") << "1000000000000000" << "" << "cena musí být menší než 10^15 (1 000 000 000 000 000)";
    QTest::newRow("sixteen digits") << "1234567,890123456" << ""
                                    << "cena smí mít nejvýše 15 platných číslic, další by se ztratily";
    // 1e400 is beyond the double range and expects the same reason as 10^15.
    QTest::newRow("past the doubles") << "1e400" << "" << "cena musí být menší než 10^15 (1 000 000 000 000 000)";
    QTest::newRow("thirteen places") << "0,0000000000001" << "" << "cena smí mít nejvýše 12 desetinných míst";
    // The limits themselves are allowed: 3 + 12 = 15 significant digits and exactly 12 decimal
    // places are written unchanged.
    QTest::newRow("fifteen digits and twelve places") << "123,456789012345" << "123.456789012345" << QString();
}

void TstEditors::typedNumbers()
{
    QFETCH(QString, typed);
    QFETCH(QString, written);
    QFETCH(QString, reason);
    TRecordingDialogService dialogs;
    TFrmMain window{QString()};
    QVERIFY(!Open(window).isEmpty());
    // The reference here is the document's own serialization, taken before any editing.
    const QByteArray original = window.Dokument().Document().SaveToData();
    Focus(window, QStringLiteral("D3"));
    // Opens the JCena cell of row 0, which is P1.
    QLineEdit* editor = EditPolCell(window, 0, QStringLiteral("tvPolJCena"));
    QVERIFY(editor);
    QCOMPARE(editor->selectedText(), editor->text()); // typing replaces the value
    // Numbers are aligned right in the editor.
    QVERIFY(editor->alignment() & Qt::AlignRight);
    TypeText(editor, typed);
    QTest::keyClick(editor, Qt::Key_Return);
    RunPosted();
    const pugi::xml_node item = window.Dokument().Document().Dom().select_node("//POLOZKA[@UID='P1']").node();
    // An accepted text is written normalized, with a decimal point and no grouping, and Enter
    // closes the editor.
    if (!written.isEmpty()) {
        QCOMPARE(GetAttributeText(item, "JCena"), written);
        QVERIFY(!Editor(TvPol(window)));
        return;
    }
    // Enter does not close it: the text is marked and nothing is written.
    QCOMPARE(Editor(TvPol(window)), editor);
    // The editor's validator flags the text; the tooltip holds the generic message when no reason
    // is expected, else the reason.
    QVERIFY(!editor->hasAcceptableInput());
    QCOMPARE(editor->toolTip(), reason.isEmpty() ? QStringLiteral("Zadaný text není číslo")
                                                 : QStringLiteral("Nelze zapsat jako cenu: ") + reason);
    QCOMPARE(window.Dokument().Document().SaveToData(), original);
    // Left by a click elsewhere: still nothing written, and the user is told.
    window.Tree()->setFocus();
    RunPosted();
    QCOMPARE(window.Dokument().Document().SaveToData(), original);
    QVERIFY(!window.Dokument().Modified());
    // Exactly one dialog, quoting the typed text, with the reason when there is one.
    if (reason.isEmpty()) {
        QCOMPARE(dialogs.Texts(), QStringList{QStringLiteral("\"%1\" není číslo, hodnota nebyla zapsána").arg(typed)});
    } else {
        QCOMPARE(dialogs.Texts(),
                 QStringList{QStringLiteral("\"%1\" nelze zapsat jako cenu: %2. Hodnota nebyla zapsána.").arg(typed, reason)});
    }
}

void TstEditors::captionsFitTheirColumns()
{
    // At the widths the grids start with, no caption is cut ("'ořad").
    TRecordingDialogService dialogs;
    TFrmMain window{QString()};
    QVERIFY(!Open(window).isEmpty());
    // Both grids are checked at the widths they open with.
    for (QTableView* grid : {TvPol(window), TvVRN(window)}) {
        QHeaderView* header = grid->horizontalHeader();
        // The sort arrow's room counts only on the column sorted by.
        header->setSortIndicatorShown(false);
        // Hidden columns are skipped; a failure names the caption that does not fit.
        for (int column = 0; column < header->count(); ++column)
            if (!header->isSectionHidden(column))
                QVERIFY2(header->sectionSize(column) >= header->sectionSizeHint(column),
                         qPrintable(grid->model()->headerData(column, Qt::Horizontal).toString()));
    }
}

void TstEditors::twoPastedCellsAreNoNumber()
{
    // Two cells of a spreadsheet pasted into one editor: not 1234.
    TRecordingDialogService dialogs;
    TFrmMain window{QString()};
    QVERIFY(!Open(window).isEmpty());
    const QByteArray original = window.Dokument().Document().SaveToData();
    Focus(window, QStringLiteral("D3"));
    QLineEdit* editor = EditPolCell(window, 0, QStringLiteral("tvPolJCena"));
    QVERIFY(editor);
    const QString before = editor->text();
    // A tab in inserted text is refused as a whole, so the editor keeps its old text instead of
    // becoming 1234.
    editor->insert(QStringLiteral("12\t34"));
    QCOMPARE(editor->text(), before);
    // Enter on an unchanged value must not write or mark the document.
    QTest::keyClick(editor, Qt::Key_Return);
    RunPosted();
    QCOMPARE(window.Dokument().Document().SaveToData(), original);
    QVERIFY(!window.Dokument().Modified());
}

void TstEditors::saveClosesTheOpenEditor()
{
    TRecordingDialogService dialogs;
    TFrmMain window{QString()};
    const QString path = Open(window);
    Focus(window, QStringLiteral("D3"));
    // Row 1 is P2 with Mnozstvi 2, so the typed 7 gives Cena 14 in the saved file.
    QLineEdit* editor = EditPolCell(window, 1, QStringLiteral("tvPolJCena"));
    QVERIFY(editor);
    editor->selectAll();
    TypeText(editor, QStringLiteral("7"));
    // Saving must commit and close the open editor first, so the typed 7 reaches the file.
    Akce(window, "actSave")->trigger(); // the confirmation box takes the focus
    QVERIFY(!Editor(TvPol(window)));
    // Leaving the grid after the save must not write the value a second time and mark the document
    // modified again.
    window.Tree()->setFocus();
    RunPosted();
    QVERIFY(!window.Dokument().Modified());
    QCOMPARE(StatusPanel(window, 5), QString());
    QVERIFY(ReadFile(path).contains("JCena=\"7\" Cena=\"14\""));
}

void TstEditors::closingWithATypedValueAsks()
{
    TRecordingDialogService dialogs;
    TFrmMain window{QString()};
    QVERIFY(!Open(window).isEmpty());
    Focus(window, QStringLiteral("D3"));
    TypeText(EditPolCell(window, 0, QStringLiteral("tvPolJCena")), QStringLiteral("99"));
    // Scripted answer to the save question; Cancel keeps the window open and close() returns
    // false.
    dialogs.Answers << TDialogResult::Cancel;
    QVERIFY(!window.close());
    QCOMPARE(dialogs.Texts(), QStringList{QStringLiteral("Došlo ke změně souboru, chcete změny uložit")});
    QVERIFY(window.isVisible());
    // The typed 99 is in the DOM although the editor was never left by Enter and nothing was
    // saved.
    QCOMPARE(GetAttributeText(window.Dokument().Document().Dom().select_node("//POLOZKA[@UID='P1']").node(), "JCena"),
             QStringLiteral("99"));
}

void TstEditors::destroyingWithAnOpenEditorWritesNothing()
{
    TRecordingDialogService dialogs;
    QString path;
    {
        // The window lives only in this block, so it is destroyed with a grid editor holding 99
        // and a changed contractor field.
        TFrmMain window{QString()};
        path = Open(window);
        Focus(window, QStringLiteral("D3"));
        auto* model = static_cast<TRecordTableModel*>(TvPol(window)->model());
        const QModelIndex index = model->index(0, model->ColumnOf(QStringLiteral("tvPolJCena")));
        TvPol(window)->setFocus();
        TvPol(window)->setCurrentIndex(index);
        TvPol(window)->edit(index);
        TypeText(Editor(TvPol(window)), QStringLiteral("99"));
        FrameZhotovitel(window)->Field(QStringLiteral("Nazev"))->setText(QStringLiteral("jiná"));
    } // under the sanitizers: no write into a document that is gone
    // Events posted during destruction run here, after the document is gone.
    RunPosted();
    // Nothing of either edit may reach the file.
    QCOMPARE(ReadFile(path), Fixture);
    QVERIFY(dialogs.Boxes.isEmpty());
}

void TstEditors::tabBarKeysReachOnlyTheRowsPages()
{
    TRecordingDialogService dialogs;
    TFrmMain window{QString()};
    QVERIFY(!Open(window).isEmpty());
    Focus(window, QStringLiteral("D3"));
    // At a part node only these three pages are shown.
    const QStringList visible = VisibleTabs(Pg(window));
    QCOMPARE(visible, QStringList({"tabDil", "tabPolozka", "tabRekapitulace"}));
    QTabBar* bar = Pg(window)->tabBar();
    bar->setFocus();
    // Left twice from the first page, then Right past the last, Home and End: after every key the
    // current page must be one of the visible ones.
    for (const Qt::Key key : {Qt::Key_Left, Qt::Key_Left, Qt::Key_Right, Qt::Key_Right, Qt::Key_Right, Qt::Key_Home,
                              Qt::Key_End}) {
        QTest::keyClick(bar, key);
        QVERIFY2(visible.contains(Pg(window)->currentWidget()->objectName()),
                 qPrintable(Pg(window)->currentWidget()->objectName()));
    }
}

void TstEditors::clickInTheSameRowReadsNothingAgain()
{
    TRecordingDialogService dialogs;
    TFrmMain window{QString()};
    QVERIFY(!Open(window).isEmpty());
    Focus(window, QStringLiteral("D3"));
    auto* model = static_cast<TRecordTableModel*>(TvPol(window)->model());
    // Row 2 of the items grid becomes current before the tree click.
    TvPol(window)->setCurrentIndex(model->index(2, model->ColumnOf(QStringLiteral("tvPolJCena"))));
    // The node list's size before the click; rereading the part would change it.
    const int entries = window.Dokument().NodeList().Count();
    // The other cell of the focused tree row: the part stays as it is.
    const QModelIndex row = window.Tree()->currentIndex();
    // Same row, other column: the part stays current, so the grid keeps row 2.
    window.Tree()->setCurrentIndex(row.siblingAtColumn(1));
    QCOMPARE(TvPol(window)->currentIndex().row(), 2);
    QCOMPARE(window.Dokument().NodeList().Count(), entries);
    // The tree's incremental search stays on column 0.
    QCOMPARE(window.Tree()->IncSearchItem(), 0); // incremental search stays on "Číslo"
}

void TstEditors::typingRightAfterAClickInTheSelectedRow()
{
    // The keys typed at once after the click are the price of the clicked
    // row: none goes to the grid's incremental search, none to another row.
    TRecordingDialogService dialogs;
    TFrmMain window{QString()};
    QVERIFY(!Open(window).isEmpty()); // shown: the clicks find their cells
    Focus(window, QStringLiteral("D3"));
    QTableView* grid = TvPol(window);
    auto* model = PolModel(window);
    // Start on row 0 and make sure row 1 is on screen so its cell can be clicked.
    const int jcena = model->ColumnOf(QStringLiteral("tvPolJCena"));
    grid->setFocus();
    grid->setCurrentIndex(model->index(0, jcena));
    grid->scrollTo(model->index(1, jcena));

    // A row not selected: the click selects it and opens nothing.
    const QPoint cell = grid->visualRect(model->index(1, jcena)).center();
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, cell);
    QCOMPARE(grid->currentIndex().row(), 1);
    QVERIFY(!Editor(grid));

    // Its row selected: the click opens the editor, and the keys go into it.
    QTest::qWait(QApplication::doubleClickInterval() + 50); // not a double click
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, cell);
    // Each key goes to the editor if one is open by then, otherwise to the grid; either way both
    // must end up in the editor.
    for (const QString& key : {QStringLiteral("1"), QStringLiteral("2")}) {
        QLineEdit* editor = Editor(grid);
        TypeText(editor ? static_cast<QWidget*>(editor) : grid, key);
    }
    // Waits out the double-click interval so no pending click handling can still move the row or
    // close the editor.
    QTest::qWait(QApplication::doubleClickInterval() + 50);
    QLineEdit* editor = Editor(grid);
    QVERIFY(editor);
    QCOMPARE(editor->text(), QStringLiteral("12"));
    QCOMPARE(grid->currentIndex().row(), 1);
    QTest::keyClick(editor, Qt::Key_Return);
    RunPosted();
    const pugi::xml_node dom = window.Dokument().Document().Dom();
    QCOMPARE(GetAttributeText(dom.select_node("//POLOZKA[@UID='P2']").node(), "JCena"), QStringLiteral("12"));
    // The other rows keep their prices.
    QCOMPARE(GetAttributeText(dom.select_node("//POLOZKA[@UID='P1']").node(), "JCena"), QStringLiteral("12.50"));
    QCOMPARE(GetAttributeText(dom.select_node("//POLOZKA[@UID='P3']").node(), "JCena"), QStringLiteral("1"));
}

void TstEditors::staleRecordWritesNothing()
{
    TRecordingDialogService dialogs;
    TFrmMain window{QString()};
    QVERIFY(!Open(window).isEmpty());
    // Bill, part, bill: the costs' entries leave the node list and come back,
    // so the items read in between keep numbers that now name costs.
    Focus(window, QStringLiteral("R2"));
    Focus(window, QStringLiteral("D3"));
    Focus(window, QStringLiteral("R2"));
    TKalkulaDokument& dokument = window.Dokument();
    const QByteArray before = dokument.Document().SaveToData();
    bool wrote = false;
    // ZapisJCenu is called on every record with 555; with wrote on the right of ||, each call
    // still runs after an earlier true.
    for (int row = 0; row < dokument.Pol().RecordCount(); ++row)
        wrote = dokument.ZapisJCenu(row, 555) || wrote;
    // Every call must refuse, since each record's number now names a cost entry.
    QVERIFY(!wrote);
    QCOMPARE(dokument.Document().SaveToData(), before);
    QVERIFY(!dokument.Modified());
}

void TstEditors::ctrlEndKeepsTheColumn()
{
    TRecordingDialogService dialogs;
    TFrmMain window{QString()};
    QVERIFY(!Open(window).isEmpty());
    Focus(window, QStringLiteral("D3"));
    auto* pol = PolModel(window);
    QVERIFY(pol->rowCount() > 1);
    const int jcena = pol->ColumnOf(QStringLiteral("tvPolJCena"));
    TvPol(window)->setFocus();
    TvPol(window)->setCurrentIndex(pol->index(0, jcena));
    // Ctrl+End goes to the last row but stays in the JCena column; Ctrl+Home goes back to row 0 in
    // the same column.
    QTest::keyClick(TvPol(window), Qt::Key_End, Qt::ControlModifier);
    QCOMPARE(TvPol(window)->currentIndex(), pol->index(pol->rowCount() - 1, jcena));
    QTest::keyClick(TvPol(window), Qt::Key_Home, Qt::ControlModifier);
    QCOMPARE(TvPol(window)->currentIndex(), pol->index(0, jcena));
}

void TstEditors::focusedCellIsFramed()
{
    // Whole rows are selected: only the frame tells where typing goes.
    QStandardItemModel model(1, 1);
    QTableView view;
    view.setModel(&model);
    TGridDelegate delegate;
    QStyleOptionViewItem option;
    option.rect = QRect(0, 0, 40, 20);
    option.widget = &view;
    option.palette.setColor(QPalette::Text, Qt::black);
    // Paints the cell into a white 40×20 image, with or without State_HasFocus.
    auto paint = [&](bool focused) {
        QImage image(40, 20, QImage::Format_RGB32);
        image.fill(Qt::white);
        option.state = QStyle::State_Enabled | (focused ? QStyle::State_HasFocus : QStyle::State_None);
        QPainter painter(&image);
        delegate.paint(&painter, option, model.index(0, 0));
        return image;
    };
    const QImage plain = paint(false);
    const QImage framed = paint(true);
    QCOMPARE(plain.pixelColor(0, 10), QColor(Qt::white));
    QCOMPARE(framed.pixelColor(0, 10), QColor(Qt::black)); // the left edge of the frame
    // The middle pixel at x = 20 is the same in both images, so focus adds only the frame.
    QCOMPARE(framed.pixelColor(20, 10), plain.pixelColor(20, 10)); // the inside as it was
}

void TstEditors::numbersOfTheTreeAreVisible()
{
    TRecordingDialogService dialogs;
    TFrmMain window{QString()};
    QVERIFY(!Open(window).isEmpty());
    // A part is indented three levels: its image and number must still fit.
    QVERIFY(window.Tree()->header()->sectionSize(0) >= 100);
    // Columns sized to the control's width: "Název" takes what is left.
    QCOMPARE(window.Tree()->header()->length(), window.Tree()->viewport()->width());
    // Every level is expanded so each node below has a visual rect.
    window.Tree()->expandAll();
    for (const char* key : {"STAVBA", "O1", "R2", "D3"}) {
        Focus(window, QString::fromLatin1(key));
        const QModelIndex index = window.Tree()->currentIndex();
        const int text = window.Tree()->fontMetrics().horizontalAdvance(index.data().toString());
        // Each node's cell must be at least 16 pixels wider than the advance of its text.
        QVERIFY2(window.Tree()->visualRect(index).width() >= text + 16, key);
    }
}

void TstEditors::enterIsForgottenWhenTheApplicationLosesFocus()
{
    // Events go straight to TKeyState::Track, without a widget or event loop.
    QKeyEvent press(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    TKeyState::Track(&press);
    QVERIFY(IsKeyDown(Qt::Key_Return));
    // Released while another application had the focus: we never hear of it.
    QEvent deactivate(QEvent::ApplicationDeactivate);
    TKeyState::Track(&deactivate);
    QVERIFY(!IsKeyDown(Qt::Key_Return));
}

void TstEditors::openStartsInTheFolderOfTheOpenFile()
{
    TRecordingDialogService dialogs;
    TFrmMain window{QString()};
    const QString path = Open(window);
    dialogs.FileDialogs.clear(); // the start's own Open, before the file was opened
    Akce(window, "actOpen")->trigger(); // cancelled: no answer scripted
    QCOMPARE(dialogs.FileDialogs.size(), 1);
    QCOMPARE(dialogs.FileDialogs[0].Kind, QStringLiteral("open"));
    // The only file dialog, an open dialog, starts in the folder of the opened file.
    QCOMPARE(dialogs.FileDialogs[0].InitialPath, QFileInfo(path).absolutePath());
}

// Supplies main() for this test class; the moc include is needed because the Q_OBJECT class is
// declared in this .cpp file.
KALKULA_GUI_TEST_MAIN(TstEditors)
#include "tst_editors.moc"
