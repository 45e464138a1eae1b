/*
 * Qt Test GUI tests for the main window's undo and redo, its pasting of a column of values, its
 * keyboard shortcuts, the layout a later window restores, and drag-and-drop opening. Almost every
 * test builds a TFrmMain and opens a fresh copy of Fixture through Open. It then writes through a
 * table model's setData, an action, a key sequence or a direct call, and checks the result through
 * Attribute or the serialised bytes of SaveToData. A TRecordingDialogService lives for the whole
 * test: it records every message box and hands out the queued Answers and FileAnswers in the order
 * the window asks. The temporary directory and file counter are shared by all tests, so each open
 * gets a file name not used before.
 */
#include "TGuiTestMain.h"
#include "TRecordingDialogService.h"
#include "TTestFiles.h"
#include "TWindowDriver.h"
#include "app/TFrameKontakt.h"
#include "app/TFrmMain.h"
#include "app/TNedavneSoubory.h"
#include "app/TVlozeniSloupce.h"
#include "common/TKeyState.h"
#include "common/TOnExceptionObj.h"
#include "document/XmlNodeAccess.h"
#include "treelist/TRecordTableModel.h"

#include <QAction>
#include <QClipboard>
#include <QGuiApplication>
#include <QHeaderView>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QSplitter>
#include <QTableView>
#include <QTemporaryDir>
#include <QUndoStack>

using namespace TTestFiles;
using namespace TWindowDriver;

namespace {

// Fixture for every window test. The P1 row stores Cena="37.49", although three times 12.50 is
// 37.50. The undo test checks for 37.49, so a price recomputed on undo would show up as a failure.
const QByteArray Fixture = R"(<?xml version="1.0" encoding="UTF-8"?>
<Kalkula Mena="CZK">
 <STAVBA Cislo="1" Nazev="Stavba">
  <SUBJEKT Typ="ZHOTOVITEL" Nazev="Firma"/>
  <OBJEKT Typ="STA" Cislo="SO1" Nazev="Objekt">
   <SOUPIS Cislo="01" Nazev="Soupis">
    <DIL Typ="HSV" Cislo="1" Nazev="Zemní práce">
     <POLOZKA PoradoveCislo="1" UID="P1" Typ="P" Nazev="Výkop" MJ="m3" Mnozstvi="3" JCena="12.50" Cena="37.49"/>
     <POLOZKA PoradoveCislo="2" UID="P2" Typ="P" Nazev="Odvoz" MJ="t" Mnozstvi="2"/>
     <POLOZKA PoradoveCislo="3" UID="P3" Typ="P" Nazev="Okna" MJ="ks" Mnozstvi="1" ObchNazev="Okno"/>
    </DIL>
    <ON UID="N1" Typ="VN" Nazev="Zařízení staveniště" Cena="100.00" SazbaDPH="21"/>
   </SOUPIS>
  </OBJEKT>
 </STAVBA>
</Kalkula>
)";

// Picks which kind of write the data-driven undo test makes. It travels through the data table as
// an int and is cast back in both switch statements.
enum class TWrite { UnitPrice, TradeNameAbsent, CostPrice, ContractorAbsent };

QString Attribute(TFrmMain& window, const char* xpath, const char* name)
{
    const pugi::xml_attribute a = window.Dokument().Document().Dom().select_node(xpath).node().attribute(name);
    return a ? QString::fromUtf8(a.value()) : QStringLiteral("<none>");
}

} // namespace

// Each private slot is a Qt Test function; rows added in a _data slot run the matching slot once
// per row.
class TstUndo : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void undoAndRedoPutBackTheExactFile_data();
    void undoAndRedoPutBackTheExactFile();
    void savedStateIsTheCleanOne();
    void openingAnotherFileEmptiesTheStack();
    void undoKeysInAContractorField();
    void pastedColumn_data();
    void pastedColumn();
    void pasteIntoTheGrid();
    void pasteWithABadLineWritesNothing();
    void pasteIntoAnOpenEditor();
    void pasteLongerThanTheRowsLeft();
    void shortcutsRunTheActions();
    void secondWindowRemembers();
    void droppedFileOpensAfterTheQuestion();

private:
    // Writes Fixture to a new file and opens it in the window, returning its path. Callers treat
    // an empty result as a failed open.
    QString Open(TFrmMain& window);
    // Holds every file the tests write and removes them when the test object is destroyed.
    QTemporaryDir FDir;
    // Counts the files Open has written. The pre-increment makes the first file stavba1, the next
    // stavba2, and so on.
    int FFiles = 0;
};

void TstUndo::initTestCase()
{
    // Every later test writes into FDir, so a directory that could not be created stops the run
    // here.
    QVERIFY(FDir.isValid());
}

void TstUndo::init()
{
    // Qt Test calls init before each test function and before each data row, so this reset happens
    // between all of them.
    TKeyState::Reset();
}

QString TstUndo::Open(TFrmMain& window)
{
    // A fresh file per call keeps a save made by one test out of the file another test opens.
    return OpenFile(window, FDir.filePath(QStringLiteral("stavba%1.Kalkula").arg(++FFiles)), Fixture);
}

void TstUndo::undoAndRedoPutBackTheExactFile_data()
{
    QTest::addColumn<int>("write");
    QTest::addColumn<QString>("xpath");
    QTest::addColumn<QString>("attribute");
    QTest::addColumn<QString>("value");
    // Worked case: JCena 12.50 becomes 20 on P1, whose quantity is 3, so its stored Cena changes
    // with it.
    QTest::newRow("unit price, and the price with it") << int(TWrite::UnitPrice) << "//POLOZKA[@UID='P1']" << "JCena"
                                                      << "20";
    // ObchNazev is absent on P2 in Fixture, so undo has to remove the attribute, not leave it
    // empty.
    QTest::newRow("trade name that was not there") << int(TWrite::TradeNameAbsent) << "//POLOZKA[@UID='P2']"
                                                   << "ObchNazev" << QStringLiteral("Nový název");
    QTest::newRow("cost price") << int(TWrite::CostPrice) << "//ON[@UID='N1']" << "Cena" << "150";
    // The SUBJEKT node has no Email in Fixture. This row writes it through the contractor frame's
    // line edit instead of a table model.
    QTest::newRow("contractor field that was not there") << int(TWrite::ContractorAbsent) << "//SUBJEKT" << "Email"
                                                         << "info@firma.example";
}

void TstUndo::undoAndRedoPutBackTheExactFile()
{
    QFETCH(int, write);
    QFETCH(QString, xpath);
    QFETCH(QString, attribute);
    QFETCH(QString, value);
    TRecordingDialogService dialogs;
    TFrmMain window{QString()};
    QVERIFY(!Open(window).isEmpty());
    // Whole-document bytes taken before the write, so undo can be checked for an exact match and
    // not only on the one attribute.
    const QByteArray original = window.Dokument().Document().SaveToData();
    auto* pol = PolModel(window);
    switch (static_cast<TWrite>(write)) {
    case TWrite::UnitPrice:
        Focus(window, QStringLiteral("D3"));
        pol->setData(pol->index(0, pol->ColumnOf(QStringLiteral("tvPolJCena"))), value.toDouble());
        break;
    case TWrite::TradeNameAbsent:
        Focus(window, QStringLiteral("D3"));
        pol->setData(pol->index(1, pol->ColumnOf(QStringLiteral("tvPolObchNazev"))), value);
        break;
    case TWrite::CostPrice:
        Focus(window, QStringLiteral("R2"));
        VRNModel(window)->setData(VRNModel(window)->index(0, VRNModel(window)->ColumnOf(QStringLiteral("tvVRNCena"))),
                                   value.toDouble());
        break;
    case TWrite::ContractorAbsent: {
        QLineEdit* field = FrameZhotovitel(window)->Field(attribute);
        // setText neither marks the line edit modified nor emits editingFinished. Both are done by
        // hand so the field behaves like a value typed and confirmed.
        field->setText(value);
        field->setModified(true);
        Q_EMIT field->editingFinished();
        break;
    }
    }
    // Runs any work the write posted to the event loop before the document is read back.
    QCoreApplication::sendPostedEvents();
    const QByteArray changed = window.Dokument().Document().SaveToData();
    QVERIFY(changed != original);
    QCOMPARE(Attribute(window, xpath.toLatin1(), attribute.toLatin1()), value);
    QVERIFY(Akce(window, "actUndo")->isEnabled());
    // Status panel 5 reads "Změna" while the document differs from its clean state and is empty
    // once it matches again.
    QCOMPARE(StatusPanel(window, 5), QStringLiteral("Změna"));

    Akce(window, "actUndo")->trigger();
    QCOMPARE(window.Dokument().Document().SaveToData(), original); // an absent attribute is absent again
    QVERIFY(!window.Dokument().Modified());
    QCOMPARE(StatusPanel(window, 5), QString());
    // What shows the value follows.
    switch (static_cast<TWrite>(write)) {
    case TWrite::UnitPrice:
        // The row's own stored values must come back. A Cena recomputed from 3 × 12.50 would read
        // 37.50 and fail the check against 37.49.
        QCOMPARE(pol->index(0, pol->ColumnOf(QStringLiteral("tvPolJCena"))).data(TRecordTableModel::ValueRole).toDouble(),
                 12.5);
        QCOMPARE(pol->index(0, pol->ColumnOf(QStringLiteral("tvPolCena"))).data(TRecordTableModel::ValueRole).toDouble(),
                 37.49);
        break;
    case TWrite::TradeNameAbsent:
        QCOMPARE(pol->index(1, pol->ColumnOf(QStringLiteral("tvPolObchNazev"))).data().toString(), QString());
        break;
    case TWrite::CostPrice:
        QCOMPARE(VRNModel(window)
                     ->index(0, VRNModel(window)->ColumnOf(QStringLiteral("tvVRNCena")))
                     .data(TRecordTableModel::ValueRole)
                     .toDouble(),
                 100.0);
        break;
    case TWrite::ContractorAbsent:
        QCOMPARE(FrameZhotovitel(window)->Field(attribute)->text(), QString());
        break;
    }

    Akce(window, "actRedo")->trigger();
    // Redo must rebuild the same bytes as the first write, including the same formatting of the
    // written value.
    QCOMPARE(window.Dokument().Document().SaveToData(), changed);
    QVERIFY(window.Dokument().Modified());
    QCOMPARE(StatusPanel(window, 5), QStringLiteral("Změna"));
}

void TstUndo::savedStateIsTheCleanOne()
{
    TRecordingDialogService dialogs;
    TFrmMain window{QString()};
    const QString path = Open(window);
    Focus(window, QStringLiteral("D3"));
    auto* pol = PolModel(window);
    const int jcena = pol->ColumnOf(QStringLiteral("tvPolJCena"));
    pol->setData(pol->index(0, jcena), 20.0);
    // Saving marks the current undo position as clean.
    Akce(window, "actSave")->trigger();
    QVERIFY(!window.Dokument().Modified());
    // A second edit after the save is one step past the clean position, so the document counts as
    // modified again.
    pol->setData(pol->index(1, jcena), 30.0);
    QVERIFY(window.Dokument().Modified());
    Akce(window, "actUndo")->trigger(); // back at what was saved
    QVERIFY(!window.Dokument().Modified());
    QCOMPARE(StatusPanel(window, 5), QString());
    // Going below the saved position also counts as modified, even though this state matches no
    // file on disk.
    Akce(window, "actUndo")->trigger(); // before the save: a change against the file
    QVERIFY(window.Dokument().Modified());
    QCOMPARE(Attribute(window, "//POLOZKA[@UID='P1']", "JCena"), QStringLiteral("12.50"));
    // Undo changes only memory; the saved file still holds the value 20.
    QVERIFY(ReadFile(path).contains("JCena=\"20\""));
}

void TstUndo::openingAnotherFileEmptiesTheStack()
{
    TRecordingDialogService dialogs;
    TFrmMain window{QString()};
    QVERIFY(!Open(window).isEmpty());
    Focus(window, QStringLiteral("D3"));
    PolModel(window)->setData(PolModel(window)->index(0, PolModel(window)->ColumnOf(QStringLiteral("tvPolJCena"))),
                               20.0);
    // One setData call is exactly one undo step.
    QCOMPARE(Undo(window)->count(), 1);
    // The save question before opening is answered No, so the edit is dropped without writing the
    // first file.
    dialogs.Answers << TDialogResult::No; // drop the change
    const QString second = FDir.filePath(QStringLiteral("druhy.Kalkula"));
    QVERIFY(WriteFile(second, Fixture));
    // This path is the answer to the open dialog, so actOpen loads the second file without a real
    // dialog.
    dialogs.FileAnswers << second;
    Akce(window, "actOpen")->trigger();
    QCOMPARE(window.Dokument().FileName(), second);
    // Loading a file clears the undo history; the edit from the first file can't be undone into
    // the second.
    QCOMPARE(Undo(window)->count(), 0);
    QVERIFY(!Akce(window, "actUndo")->isEnabled());
}

void TstUndo::undoKeysInAContractorField()
{
    // Confirmed, the value is the file's: Ctrl+Z in the field still focused
    // takes back the write, and Ctrl+Y puts it back; while typing, Ctrl+Z is
    // the field's own and the file stays.
    TRecordingDialogService dialogs;
    TFrmMain window{QString()};
    QVERIFY(!Open(window).isEmpty()); // shown and active: the keys reach the field
    Focus(window, QStringLiteral("STAVBA"));
    // The contractor page must be current so the Email field can take focus and receive the keys.
    PgStavba(window)->setCurrentWidget(window.Page("tabZhotovitel"));
    const QByteArray original = window.Dokument().Document().SaveToData();
    QLineEdit* field = FrameZhotovitel(window)->Field(QStringLiteral("Email"));
    field->setFocus();
    QCOMPARE(QApplication::focusWidget(), field);
    QTest::keyClicks(field, QStringLiteral("a@b.cz"));
    // Return confirms the typed text, and only that confirmation writes it into the document.
    QTest::keyClick(field, Qt::Key_Return);
    RunPosted();
    QCOMPARE(Attribute(window, "//SUBJEKT", "Email"), QStringLiteral("a@b.cz"));
    const QByteArray written = window.Dokument().Document().SaveToData();

    // The field has no unconfirmed text, so Ctrl+Z goes to the document's undo and also clears the
    // field.
    QTest::keySequence(field, QKeySequence(Qt::CTRL | Qt::Key_Z));
    RunPosted();
    QCOMPARE(window.Dokument().Document().SaveToData(), original);
    QCOMPARE(field->text(), QString());
    QVERIFY(!window.Dokument().Modified());
    QTest::keySequence(field, QKeySequence(Qt::CTRL | Qt::Key_Y));
    RunPosted();
    QCOMPARE(window.Dokument().Document().SaveToData(), written);
    QCOMPARE(field->text(), QStringLiteral("a@b.cz"));

    // An unconfirmed character makes the field's own undo handle Ctrl+Z, so it removes only the
    // "x" and the document's undo stack stays as it was.
    QTest::keyClicks(field, QStringLiteral("x"));
    QTest::keySequence(field, QKeySequence(Qt::CTRL | Qt::Key_Z));
    RunPosted();
    QCOMPARE(field->text(), QStringLiteral("a@b.cz"));
    QCOMPARE(window.Dokument().Document().SaveToData(), written);
    QVERIFY(Akce(window, "actUndo")->isEnabled());
    field->clearFocus(); // left: the field's own undo restored the value, nothing to write
    RunPosted();
    QCOMPARE(window.Dokument().Document().SaveToData(), written);
}

void TstUndo::pastedColumn_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("numbers");
    QTest::addColumn<QVariantList>("values");
    QTest::addColumn<int>("badLine");
    // Rows are built from the system locale's separators, so the first row exercises the locale's
    // group separator and decimal point wherever the tests run.
    const QLocale locale = QLocale::system();
    const QString group = locale.groupSeparator();
    const QString decimal = locale.decimalPoint();
    QTest::newRow("numbers as the locale writes them, with the spreadsheet's last line break")
        << "1" + group + "234" + decimal + "5\n12,5\r\n7\n" << true << QVariantList{1234.5, 12.5, 7.0} << 0;
    QTest::newRow("the first cell of each line") << "3\tnavíc\n4\tnavíc\n" << true << QVariantList{3.0, 4.0} << 0;
    // Unlike a closing line break, an empty line inside the text counts as a value of 0.
    QTest::newRow("an empty cell is 0") << "5\n\n6\n" << true << QVariantList{5.0, 0.0, 6.0} << 0;
    // The bad line is counted from 1: "šest" is the third line, so badLine is 3. No values come
    // back, and badLine 0 means every line parsed.
    QTest::newRow("a line that is no number") << "5\n6\nšest\n7\n" << true << QVariantList{} << 3;
    // In text mode each line is kept as it is, including the double space inside the second value.
    QTest::newRow("texts as they are") << QStringLiteral("Okno A\nDveře  B\n") << false
                                       << QVariantList{QStringLiteral("Okno A"), QStringLiteral("Dveře  B")} << 0;
}

void TstUndo::pastedColumn()
{
    QFETCH(QString, text);
    QFETCH(bool, numbers);
    QFETCH(QVariantList, values);
    QFETCH(int, badLine);
    // Rozloz parses the text only; it needs no window and no document.
    const TVlozeniSloupce::TVysledek result = TVlozeniSloupce::Rozloz(text, numbers);
    QCOMPARE(result.ChybnyRadek, badLine);
    QCOMPARE(result.Hodnoty, values);
}

void TstUndo::pasteIntoTheGrid()
{
    TRecordingDialogService dialogs;
    TFrmMain window{QString()};
    QVERIFY(!Open(window).isEmpty());
    const QByteArray original = window.Dokument().Document().SaveToData();
    Focus(window, QStringLiteral("D3"));
    auto* pol = PolModel(window);
    TvPol(window)->setFocus();
    // The paste starts at the current cell, here row 0 of the JCena column.
    TvPol(window)->setCurrentIndex(pol->index(0, pol->ColumnOf(QStringLiteral("tvPolJCena"))));
    QGuiApplication::clipboard()->setText(QStringLiteral("10\n20\n30\n"));
    QTest::keySequence(TvPol(window), QKeySequence::Paste);
    QCOMPARE(Attribute(window, "//POLOZKA[@UID='P1']", "JCena"), QStringLiteral("10"));
    // Worked case: P2 takes the second value, 20, and its quantity is 2, so its Cena becomes 2 ×
    // 20 = 40.
    QCOMPARE(Attribute(window, "//POLOZKA[@UID='P2']", "Cena"), QStringLiteral("40")); // the price follows
    QCOMPARE(Attribute(window, "//POLOZKA[@UID='P3']", "JCena"), QStringLiteral("30"));
    // A column that fits the remaining rows and parses cleanly raises no message box.
    QVERIFY(dialogs.Boxes.isEmpty());
    // One step of undo for the whole column.
    Akce(window, "actUndo")->trigger();
    // Writes to three rows come back in a single undo, which matches the one-step rule.
    QCOMPARE(window.Dokument().Document().SaveToData(), original);
    QVERIFY(!window.Dokument().Modified());

    TvPol(window)->setCurrentIndex(pol->index(1, pol->ColumnOf(QStringLiteral("tvPolObchNazev"))));
    // Text without a closing line break still splits into two values, starting at the P2 row.
    QGuiApplication::clipboard()->setText(QStringLiteral("Kamion\nOkno Plus"));
    QTest::keySequence(TvPol(window), QKeySequence::Paste);
    QCOMPARE(Attribute(window, "//POLOZKA[@UID='P2']", "ObchNazev"), QStringLiteral("Kamion"));
    QCOMPARE(Attribute(window, "//POLOZKA[@UID='P3']", "ObchNazev"), QStringLiteral("Okno Plus"));
}

void TstUndo::pasteIntoAnOpenEditor()
{
    TRecordingDialogService dialogs;
    TFrmMain window{QString()};
    QVERIFY(!Open(window).isEmpty());
    Focus(window, QStringLiteral("D3"));
    // One cell copied from a spreadsheet, its line break included: into the editor.
    QLineEdit* editor = EditPolCell(window, 0, QStringLiteral("tvPolJCena"));
    QVERIFY(editor);
    // A single value with the spreadsheet's line break goes into the open editor as text, with the
    // break removed.
    QGuiApplication::clipboard()->setText(QStringLiteral("7\n"));
    QTest::keySequence(editor, QKeySequence::Paste);
    QCOMPARE(editor->text(), QStringLiteral("7"));
    // Escape closes the editor without writing, so the paste above has not changed the document.
    QTest::keyClick(editor, Qt::Key_Escape);
    RunPosted();
    QVERIFY(!window.Dokument().Modified());

    // A column: the editor closes without writing what was typed, and the
    // column goes in from its row, as one step of undo.
    editor = EditPolCell(window, 0, QStringLiteral("tvPolJCena"));
    QVERIFY(editor);
    // "1e" is left typed but unconfirmed; the column paste that follows must not write it.
    TypeText(editor, QStringLiteral("1e"));
    QGuiApplication::clipboard()->setText(QStringLiteral("10\n20\n30\n"));
    QTest::keySequence(editor, QKeySequence::Paste);
    RunPosted();
    // The editor is closed once the column is written.
    QVERIFY(!Editor(TvPol(window)));
    QCOMPARE(Attribute(window, "//POLOZKA[@UID='P1']", "JCena"), QStringLiteral("10"));
    QCOMPARE(Attribute(window, "//POLOZKA[@UID='P3']", "JCena"), QStringLiteral("30"));
    // The three-row column is the only entry on the undo stack, so the discarded "1e" never became
    // a step.
    QCOMPARE(Undo(window)->count(), 1);
    QVERIFY2(dialogs.Boxes.isEmpty(), qPrintable(dialogs.Texts().join(u'\n')));

    // The same in the trade name's editor.
    editor = EditPolCell(window, 1, QStringLiteral("tvPolObchNazev"));
    QVERIFY(editor);
    QGuiApplication::clipboard()->setText(QStringLiteral("Kamion\nOkno Plus\n"));
    QTest::keySequence(editor, QKeySequence::Paste);
    RunPosted();
    QCOMPARE(Attribute(window, "//POLOZKA[@UID='P2']", "ObchNazev"), QStringLiteral("Kamion"));
    QCOMPARE(Attribute(window, "//POLOZKA[@UID='P3']", "ObchNazev"), QStringLiteral("Okno Plus"));
}

void TstUndo::pasteWithABadLineWritesNothing()
{
    TRecordingDialogService dialogs;
    TFrmMain window{QString()};
    QVERIFY(!Open(window).isEmpty());
    const QByteArray original = window.Dokument().Document().SaveToData();
    Focus(window, QStringLiteral("D3"));
    auto* pol = PolModel(window);
    TvPol(window)->setCurrentIndex(pol->index(0, pol->ColumnOf(QStringLiteral("tvPolJCena"))));
    QGuiApplication::clipboard()->setText(QStringLiteral("10\n1e\n30\n"));
    // VlozSloupec is called directly here; the result is the same as the paste key sequence used
    // in the grid tests.
    window.VlozSloupec();
    // Row 1 parses, but the bad second line stops the whole column, so no row is written and there
    // is no partial update.
    QCOMPARE(window.Dokument().Document().SaveToData(), original);
    QVERIFY(!window.Dokument().Modified());
    QCOMPARE(dialogs.Texts(), QStringList{QStringLiteral("Řádek 2 vkládaného sloupce není číslo: \"1e\"\r\n"
                                                         "Nic nebylo vloženo.")});
    // A number that is no price stops the column the same way, with its reason.
    dialogs.Boxes.clear();
    // The value is exactly 10^15. The message requires a price below that, so the bound is
    // exclusive and the third line is rejected even though it parses as a number.
    QGuiApplication::clipboard()->setText(QStringLiteral("10\n20\n1 000 000 000 000 000\n"));
    window.VlozSloupec();
    QCOMPARE(window.Dokument().Document().SaveToData(), original);
    QCOMPARE(dialogs.Texts(),
             QStringList{QStringLiteral("Řádek 3 vkládaného sloupce nelze zapsat jako cenu: \"1 000 000 000 000 000\" – "
                                        "cena musí být menší než 10^15 (1 000 000 000 000 000).\r\nNic nebylo vloženo.")});
}

void TstUndo::pasteLongerThanTheRowsLeft()
{
    TRecordingDialogService dialogs;
    TFrmMain window{QString()};
    QVERIFY(!Open(window).isEmpty());
    Focus(window, QStringLiteral("D3"));
    auto* pol = PolModel(window);
    // Starting at row 1 leaves two rows, P2 and P3, for a four-value column.
    TvPol(window)->setCurrentIndex(pol->index(1, pol->ColumnOf(QStringLiteral("tvPolJCena"))));
    QGuiApplication::clipboard()->setText(QStringLiteral("1\n2\n3\n4\n"));
    window.VlozSloupec();
    QCOMPARE(Attribute(window, "//POLOZKA[@UID='P2']", "JCena"), QStringLiteral("1"));
    QCOMPARE(Attribute(window, "//POLOZKA[@UID='P3']", "JCena"), QStringLiteral("2"));
    // The two values that fit are written, and the message counts them: 4 in the column, 2 pasted,
    // 2 not pasted.
    QCOMPARE(dialogs.Texts(), QStringList{QStringLiteral("Vkládaný sloupec je delší než řádky od vybraného řádku "
                                                         "dolů.\r\nHodnot ve sloupci: 4, vloženo: 2, nevloženo: 2.")});
}

void TstUndo::shortcutsRunTheActions()
{
    TRecordingDialogService dialogs;
    TFrmMain window{QString()};
    const QString path = Open(window);
    Focus(window, QStringLiteral("D3"));
    auto* pol = PolModel(window);
    pol->setData(pol->index(0, pol->ColumnOf(QStringLiteral("tvPolJCena"))), 20.0);
    QTest::keySequence(&window, QKeySequence(Qt::CTRL | Qt::Key_S));
    QVERIFY(ReadFile(path).contains("JCena=\"20\""));
    // A save through the shortcut reports the saved path in a message box, which the recording
    // service catches as its last text.
    QCOMPARE(dialogs.Texts().last(), QStringLiteral("Data byly uloženy do souboru \"%1\"").arg(path));

    pol->setData(pol->index(0, pol->ColumnOf(QStringLiteral("tvPolJCena"))), 21.0);
    QTest::keySequence(&window, QKeySequence(Qt::CTRL | Qt::Key_Z));
    QCOMPARE(Attribute(window, "//POLOZKA[@UID='P1']", "JCena"), QStringLiteral("20"));
    // Ctrl+Shift+Z works as redo and brings back the 21 that Ctrl+Z took away.
    QTest::keySequence(&window, QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z));
    QCOMPARE(Attribute(window, "//POLOZKA[@UID='P1']", "JCena"), QStringLiteral("21"));
    // Open asks about the unsaved change first, as the toolbar's button does.
    dialogs.Boxes.clear();
    // Cancel at the save question keeps the open from going ahead; only the question itself is
    // checked.
    dialogs.Answers << TDialogResult::Cancel;
    QTest::keySequence(&window, QKeySequence(Qt::CTRL | Qt::Key_O));
    QCOMPARE(dialogs.Texts(), QStringList{QStringLiteral("Došlo ke změně souboru, chcete změny uložit")});
    // Save As asks for the file.
    dialogs.FileDialogs.clear();
    QTest::keySequence(&window, QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_S));
    QCOMPARE(dialogs.FileDialogs.size(), 1);
    QCOMPARE(dialogs.FileDialogs[0].Kind, QStringLiteral("save"));
    // F1: the help, here missing beside the test program.
    dialogs.Boxes.clear();
    // The failure from the F1 handler is caught here and passed to the application's exception
    // handler, so its message reaches the recording service as a box.
    try {
        QTest::keyClick(&window, Qt::Key_F1);
    } catch (...) {
        TOnExceptionObj::HandleAppException(&window, std::current_exception());
    }
    QVERIFY2(!dialogs.Texts().isEmpty() && dialogs.Texts().last().contains(QStringLiteral("Kalkula.html")),
             qPrintable(dialogs.Texts().join(u'|')));
}

void TstUndo::secondWindowRemembers()
{
    TRecordingDialogService dialogs;
    QString path;
    QList<int> sizes;
    QRect geometry;
    int nazev = 0;
    {
        TFrmMain window{QString()};
        path = Open(window);
        window.resize(1000, 700);
        window.move(40, 30);
        auto* splitter = window.findChild<QSplitter*>(QStringLiteral("Splitter"));
        splitter->setSizes({330, 662});
        // The splitter may adjust the sizes it is asked for, so the check uses the sizes it
        // actually took.
        sizes = splitter->sizes();
        TvPol(window)->horizontalHeader()->resizeSection(3, 311);
        // Read back for the same reason: the header may not keep exactly 311.
        nazev = TvPol(window)->horizontalHeader()->sectionSize(3);
        window.Tree()->SetColumnAutoWidth(false);
        geometry = window.geometry();
        QVERIFY(window.close());
    }
    TFrmMain second{QString()};
    // Showing the window asks for a file, and the empty answer cancels that, so the layout is
    // checked with no document loaded.
    dialogs.FileAnswers << QString(); // its start asks for a file: cancelled
    second.show();
    QVERIFY(QTest::qWaitForWindowExposed(&second));
    QCOMPARE(second.size(), geometry.size());
    QCOMPARE(second.findChild<QSplitter*>(QStringLiteral("Splitter"))->sizes(), sizes);
    QCOMPARE(TvPol(second)->horizontalHeader()->sectionSize(3), nazev);
    // The tree's auto width switched off stays off, its columns unstretched.
    QVERIFY(!second.Tree()->ColumnAutoWidth());
    // Every column of the tree must be Interactive, none stretched.
    for (int column = 0; column < second.Tree()->header()->count(); ++column)
        QCOMPARE(second.Tree()->header()->sectionResizeMode(column), QHeaderView::Interactive);
    // The file opened by the first window heads the recent-file list, stored as an absolute path.
    QCOMPARE(Nedavne(second)->Soubory().value(0), QFileInfo(path).absoluteFilePath());
    // The list is a menu of "Otevřít"; an entry opens its file.
    QMenu* recent = Akce(second, "actOpen")->menu();
    QVERIFY(recent);
    QVERIFY(recent->actions().value(0));
    QCOMPARE(recent->actions()[0]->data().toString(), QFileInfo(path).absoluteFilePath());
    // The menu entry's data is the path, and triggering it opens that file in the second window.
    recent->actions()[0]->trigger();
    QCOMPARE(second.Dokument().FileName(), QFileInfo(path).absoluteFilePath());
}

void TstUndo::droppedFileOpensAfterTheQuestion()
{
    TRecordingDialogService dialogs;
    TFrmMain window{QString()};
    QVERIFY(!Open(window).isEmpty());
    Focus(window, QStringLiteral("D3"));
    PolModel(window)->setData(PolModel(window)->index(0, PolModel(window)->ColumnOf(QStringLiteral("tvPolJCena"))),
                               20.0);
    const QString other = FDir.filePath(QStringLiteral("pretazeny.xml"));
    QVERIFY(WriteFile(other, Fixture));
    QMimeData data;
    data.setUrls({QUrl::fromLocalFile(other)});
    // An .xml path is accepted as a file to open; the .png below gives an empty string and is
    // refused.
    QCOMPARE(TFrmMain::SouborZPretazeni(&data), other);
    QMimeData notKalkula;
    notKalkula.setUrls({QUrl::fromLocalFile(FDir.filePath(QStringLiteral("obrazek.png")))});
    QCOMPARE(TFrmMain::SouborZPretazeni(&notKalkula), QString());

    dialogs.Answers << TDialogResult::No;
    // The drop is sent only after the enter event has been accepted, as a real drag would do.
    QDragEnterEvent enter(QPoint(100, 100), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(&window, &enter);
    QVERIFY(enter.isAccepted());
    QDropEvent drop(QPointF(100, 100), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(&window, &drop);
    // The unsaved edit leads to the save question first. The queued No drops the edit, and then
    // the dropped file opens.
    QCOMPARE(dialogs.Texts().value(0), QStringLiteral("Došlo ke změně souboru, chcete změny uložit"));
    QCOMPARE(window.Dokument().FileName(), other);
}

KALKULA_GUI_TEST_MAIN(TstUndo)
#include "tst_undo.moc"
