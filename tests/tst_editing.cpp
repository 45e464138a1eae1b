/*
 * Drives the main window the way a user does. Each test opens a copy of a sample in a temporary
 * directory, types into the item grid, the costs grid or the contractor fields, and then checks
 * the DOM attributes, the table values, the modified mark in status panel 5 and the dialogs that
 * were recorded. The save tests cover saving right after opening, committing an editor that is
 * still open, Save As making the copy the open file, a file replaced or removed on disk, a
 * cancelled Save As, failing targets and a full disk injected through TAtomicFile. The last test
 * saves a UTF-8 sample and a windows-1250 sample and compares each result with the original plus
 * the same edits, so nothing else in the file may change.
 */
#include "TGuiTestMain.h"
#include "TRecordingDialogService.h"
#include "TTestFiles.h"
#include "TWindowDriver.h"
#include "app/TFrameKontakt.h"
#include "app/TFrmMain.h"
#include "common/EUpozorneniAbort.h"
#include "common/TKeyState.h"
#include "common/TOnExceptionObj.h"
#include "document/NumberText.h"
#include "document/TAtomicFile.h"
#include "document/TXmlDocument.h"
#include "document/XmlNodeAccess.h"
#include "treelist/TNumberDelegate.h"
#include "treelist/TRecordTableModel.h"
#include "treelist/TTreeTableModel.h"

#include <QAction>
#include <QFile>
#include <QLineEdit>
#include <QTableView>
#include <QTemporaryDir>
#include <QTreeView>

using namespace TTestFiles;
using namespace TWindowDriver;

namespace {

// The same sample in two encodings, used for the end-to-end comparison.
const QString SampleUtf8 = QStringLiteral(KALKULA_SOURCE_DIR "/samples/MaterskaSkola.Kalkula");
const QString Sample1250 = QStringLiteral(KALKULA_SOURCE_DIR "/samples/MaterskaSkola.xml");

/// Types as a user does: each key goes where the focus is now.
void TypeAtFocus(const QString& text)
{
    // The focus widget is looked up again for every key, so a key that moves the focus sends the
    // next key to the new widget. Each character is sent as its Latin-1 key, so this suits digits
    // and ASCII text.
    for (const QChar c : text)
        QTest::keyClick(QApplication::focusWidget(), c.toLatin1());
}

/// Types into a grid cell as a user does: the editor opens, the text, a key.
void TypeIntoCell(QTableView* grid, int row, int column, const QString& text, Qt::Key finish = Qt::Key_Return)
{
    // edit() opens the cell's editor, and the last visible QLineEdit under the viewport is taken
    // to be it. Selecting all makes the typed text replace the old value. Empty text presses
    // Delete to clear the cell. Passing Key_unknown leaves the editor open, which the save-commit
    // test relies on. RunPosted lets the posted commit and cursor move happen before the checks.
    const QModelIndex index = grid->model()->index(row, column);
    grid->setCurrentIndex(index);
    grid->edit(index);
    QLineEdit* line = nullptr;
    for (QLineEdit* candidate : grid->viewport()->findChildren<QLineEdit*>())
        if (candidate->isVisible())
            line = candidate;
    QVERIFY2(line, "no editor opened");
    line->selectAll();
    if (text.isEmpty())
        QTest::keyClick(line, Qt::Key_Delete);
    TypeText(line, text);
    if (finish != Qt::Key_unknown)
        QTest::keyClick(line, finish);
    RunPosted();
}

/// On screen and active, so that keys reach the focused widget.
void Show(QWidget& window)
{
    window.show();
    window.activateWindow();
    // If the window never becomes active, the test fails here instead of later with keys that went
    // nowhere.
    QVERIFY(QTest::qWaitForWindowActive(&window));
}

QString Attribute(TFrmMain& window, const char* xpath, const char* attribute)
{
    const pugi::xml_node node = window.Dokument().Document().Dom().select_node(xpath).node();
    const pugi::xml_attribute a = node.attribute(attribute);
    return a ? QString::fromUtf8(a.value()) : QStringLiteral("<none>");
}

} // namespace

class TstEditing : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void unitPrice_data();
    void unitPrice();
    void enterMovesDownAndStaysOnTheLastRow();
    void tradeNameAndCostPrice();
    void typedNumbers_data();
    void typedNumbers();
    void recordWithoutElementWritesNothing();
    void editsBeforeALoadWriteNothing();
    void contractorFields();
    void noContractorSubjectNoContactWrite();
    void saveRightAfterOpen();
    void saveCommitsTheOpenEditor();
    void saveAsMakesTheCopyTheOpenFile();
    void saveOverAFileChangedOnDisk_data();
    void saveOverAFileChangedOnDisk();
    void fileChangedOnDiskIsNoticed();
    void saveAsCancelled();
    void failingSaveKeepsTheChanges_data();
    void failingSaveKeepsTheChanges();
    void saveOnAFullDiskKeepsTheFileAndTheChanges();
    void endToEndThroughTheFile_data();
    void endToEndThroughTheFile();

private:
    QString Copy(const QString& from, const QString& name);
    QTemporaryDir FDir;
};

void TstEditing::initTestCase()
{
    QVERIFY(FDir.isValid());
}

void TstEditing::init()
{
    // Clears TKeyState before each test function.
    TKeyState::Reset();
}

QString TstEditing::Copy(const QString& from, const QString& name)
{
    const QString path = FDir.filePath(name);
    // QFile::copy does not overwrite an existing file, so any earlier copy is removed first. The
    // copy keeps the source's permissions, so owner read and write are set to make it savable.
    QFile::remove(path);
    QFile::copy(from, path);
    QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);
    return path;
}

void TstEditing::unitPrice_data()
{
    QTest::addColumn<QString>("uid");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("jcena");
    QTest::addColumn<QString>("cena");
    // P1 has quantity 3, so 12.5 gives a Cena of 37.5. A comma is stored as a point, and a cleared
    // cell becomes 0. P2 has no Mnozstvi, so its Cena is 0 and the attribute stays absent.
    QTest::newRow("12.5 times 3") << "P1" << "12.5" << "12.5" << "37.5";
    QTest::newRow("a tenth times 3") << "P1" << "0.1" << "0.1" << "0.3";
    QTest::newRow("comma separator") << "P1" << "0,25" << "0.25" << "0.75";
    QTest::newRow("cleared cell") << "P1" << "" << "0" << "0";
    QTest::newRow("without a quantity") << "P2" << "7" << "7" << "0";
}

void TstEditing::unitPrice()
{
    QFETCH(QString, uid);
    QFETCH(QString, typed);
    QFETCH(QString, jcena);
    QFETCH(QString, cena);
    TRecordingDialogService dialogs;
    TFrmMain window{QString()};
    Show(window);
    window.OtevriSoubor(Copy(QStringLiteral(KALKULA_SOURCE_DIR "/tests/data/tri.Kalkula"), "tri.Kalkula"));
    // An attribute the viewer does not know (a later version of the format) is no error.
    QVERIFY2(dialogs.Boxes.isEmpty(), qPrintable(dialogs.Boxes.value(0).Text));
    Focus(window, "D3");
    // P1 is the first row of part D3 and P2 the second.
    const int row = uid == u"P1" ? 0 : 1;
    TypeIntoCell(TvPol(window), row, PolModel(window)->ColumnOf("tvPolJCena"), typed);
    const QByteArray xpath = "//POLOZKA[@UID='" + uid.toUtf8() + "']";
    QCOMPARE(Attribute(window, xpath, "JCena"), jcena);
    QCOMPARE(Attribute(window, xpath, "Cena"), cena);
    QCOMPARE(Attribute(window, xpath, "Mnozstvi"), uid == u"P1" ? QStringLiteral("3") : QStringLiteral("<none>"));
    TRecordTable& pol = window.Dokument().Pol();
    // The table's values, formatted by CisloNaText, must read the same as the DOM text.
    QCOMPARE(CisloNaText(pol.Value(row, pol.FieldIndex(u"JCena")).toDouble()), jcena);
    QCOMPARE(CisloNaText(pol.Value(row, pol.FieldIndex(u"Cena")).toDouble()), cena);
    QVERIFY(window.Dokument().Modified());
    // Status panel 5 shows "Změna" while the document has unsaved changes.
    QCOMPARE(StatusPanel(window, 5), QStringLiteral("Změna"));
    QVERIFY(dialogs.Boxes.isEmpty());
}

void TstEditing::enterMovesDownAndStaysOnTheLastRow()
{
    TRecordingDialogService dialogs;
    TFrmMain window{QString()};
    Show(window);
    window.OtevriSoubor(Copy(SampleUtf8, "enter.Kalkula"));
    Focus(window, "D3");
    const int column = PolModel(window)->ColumnOf("tvPolJCena");
    TypeIntoCell(TvPol(window), 0, column, "100");
    // Pressing Return commits the value and moves the cursor down in the same column.
    QCOMPARE(TvPol(window)->currentIndex(), PolModel(window)->index(1, column));
    // Keyboard only from here: type, Enter.
    TvPol(window)->setFocus();
    TypeAtFocus("200");
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    RunPosted();
    QCOMPARE(TvPol(window)->currentIndex(), PolModel(window)->index(2, column));
    TypeAtFocus("300");
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    RunPosted();
    QCOMPARE(TvPol(window)->currentIndex(), PolModel(window)->index(2, column)); // the last row stays
    QCOMPARE(Attribute(window, "//POLOZKA[@UID='P1002']", "JCena"), QStringLiteral("200"));
    // The third item's Cena has been recomputed from the 300 that was typed.
    QCOMPARE(Attribute(window, "//POLOZKA[@UID='P1003']", "Cena"), QStringLiteral("3825"));

    // Without Enter the edited column becomes current again in the same row.
    TypeIntoCell(TvPol(window), 0, column, "5", Qt::Key_Tab);
    QCOMPARE(Attribute(window, "//POLOZKA[@UID='P1001']", "JCena"), QStringLiteral("5"));
    QCOMPARE(TvPol(window)->currentIndex(), PolModel(window)->index(0, column));
}

void TstEditing::tradeNameAndCostPrice()
{
    TRecordingDialogService dialogs;
    TFrmMain window{QString()};
    Show(window);
    window.OtevriSoubor(Copy(SampleUtf8, "obch.Kalkula"));
    Focus(window, "D4");
    const QString before = Attribute(window, "//POLOZKA[@UID='P1005']", "ObchNazevAN");
    // The name contains a comma and an ampersand, and it must be stored exactly as typed.
    TypeIntoCell(TvPol(window), 1, PolModel(window)->ColumnOf("tvPolObchNazev"), QStringLiteral("Překlad HELUZ 23,8 & spol."));
    QCOMPARE(Attribute(window, "//POLOZKA[@UID='P1005']", "ObchNazev"), QStringLiteral("Překlad HELUZ 23,8 & spol."));
    QCOMPARE(Attribute(window, "//POLOZKA[@UID='P1005']", "ObchNazevAN"), before); // shown only, never checked
    QCOMPARE(TvPol(window)->currentIndex().row(), 2);
    TypeIntoCell(TvPol(window), 2, PolModel(window)->ColumnOf("tvPolObchNazev"), QString());
    QCOMPARE(Attribute(window, "//POLOZKA[@UID='P1006']", "ObchNazev"), QString()); // emptied, not removed

    Focus(window, "R2");
    Pg(window)->setCurrentWidget(window.Page("tabVRN")); // the user opens the costs' tab
    TypeIntoCell(TvVRN(window), 0, VRNModel(window)->ColumnOf("tvVRNCena"), "199999.99");
    // 199999.99 must stay exact both in the DOM text and in the model's value.
    QCOMPARE(Attribute(window, "//ON[@UID='N1012']", "Cena"), QStringLiteral("199999.99"));
    QCOMPARE(TvVRN(window)->currentIndex().row(), 1);
    QCOMPARE(VRNModel(window)->index(0, VRNModel(window)->ColumnOf("tvVRNCena")).data(TRecordTableModel::ValueRole).toDouble(),
             199999.99);
    QVERIFY(dialogs.Boxes.isEmpty());
}

void TstEditing::typedNumbers_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<bool>("valid");
    QTest::addColumn<double>("value");
    QTest::newRow("empty is 0") << "" << true << 0.0;
    QTest::newRow("point") << "12.5" << true << 12.5;
    QTest::newRow("comma") << "12,5" << true << 12.5;
    QTest::newRow("negative") << "-3" << true << -3.0;
    QTest::newRow("exponent") << "1e3" << true << 1000.0;
    QTest::newRow("sign only") << "-" << false << 0.0;
}

void TstEditing::typedNumbers()
{
    QFETCH(QString, typed);
    QFETCH(bool, valid);
    QFETCH(double, value);
    // Starting at -1 means a parser that reports success without writing the output would be
    // caught. The value is checked only for valid input.
    double parsed = -1;
    QCOMPARE(TNumberDelegate::ParseTyped(typed, &parsed), valid);
    if (valid)
        QCOMPARE(parsed, value);
}

void TstEditing::recordWithoutElementWritesNothing()
{
    TRecordingDialogService dialogs;
    TFrmMain window{QString()};
    window.OtevriSoubor(Copy(SampleUtf8, "bez.Kalkula"));
    Focus(window, "D3");
    TRecordTable& pol = window.Dokument().Pol();
    pol.Append(); // as a row inserted into the grid: no element
    const QByteArray before = window.Dokument().Document().SaveToData();
    // The appended record has no DOM element, so the write shows a warning, the document's bytes
    // stay identical and the modified mark stays off.
    PolModel(window)->setData(PolModel(window)->index(pol.RecordCount() - 1, PolModel(window)->ColumnOf("tvPolJCena")), 5.0);
    QCOMPARE(dialogs.Texts(), QStringList({"Nenalezen IDOMNode, hodnota nezapsána"}));
    QCOMPARE(dialogs.Boxes[0].Icon, TDialogService::TIcon::Warning);
    QCOMPARE(window.Dokument().Document().SaveToData(), before);
    QVERIFY(!window.Dokument().Modified());

    // A link that points nowhere: its warning, and nothing written.
    pol.SetValue(pol.RecordCount() - 1, pol.NodeField(), 9999);
    PolModel(window)->setData(PolModel(window)->index(pol.RecordCount() - 1, PolModel(window)->ColumnOf("tvPolJCena")), 5.0);
    QCOMPARE(dialogs.Texts().last(), QStringLiteral("TNodeList.GetNode index mimo rozsah 9999"));
    QCOMPARE(window.Dokument().Document().SaveToData(), before);
}

void TstEditing::editsBeforeALoadWriteNothing()
{
    TRecordingDialogService dialogs;
    TFrmMain window{QString()};
    Show(window);
    QCoreApplication::sendPostedEvents(); // the open dialog, cancelled
    // The handlers are called directly, with no file open. They must not mark anything modified or
    // show any box.
    Editace(window)->tvPolJCenaPropertiesEditValueChanged(0, 12.5);
    Editace(window)->tvVRNCenaPropertiesEditValueChanged(0, 12.5);
    QLineEdit* name = FrameZhotovitel(window)->Field("Nazev");
    // Before a file is loaded, the contractor fields are read-only.
    QVERIFY(name->isReadOnly());
    name->setText(QStringLiteral("Firma"));
    Editace(window)->FrameKontaktZhotovitelePropertiesEditValueChanged(FrameZhotovitel(window), name);
    QVERIFY(!window.Dokument().Modified());
    QCOMPARE(dialogs.Boxes.size(), 0);
}

void TstEditing::contractorFields()
{
    TRecordingDialogService dialogs;
    TFrmMain window{QString()};
    Show(window);
    window.OtevriSoubor(Copy(SampleUtf8, "zhotovitel.Kalkula"));
    QVERIFY(!window.Dokument().Modified()); // filling the fields is no edit
    QLineEdit* name = FrameZhotovitel(window)->Field("Nazev");
    QLineEdit* phone = FrameZhotovitel(window)->Field("Telefon");
    TypeText(name, QStringLiteral("Stavby Hruška s.r.o."));
    QTest::keyClick(name, Qt::Key_Return); // written when confirmed or left
    TypeText(phone, QStringLiteral("+420 777 123 456"));
    // Typing alone does not write the phone number; it is written only when Return confirms it.
    QCOMPARE(Attribute(window, "//SUBJEKT[@Typ='ZHOTOVITEL']", "Telefon"), QString());
    QTest::keyClick(phone, Qt::Key_Return);
    QCOMPARE(Attribute(window, "//SUBJEKT[@Typ='ZHOTOVITEL']", "Nazev"), QStringLiteral("Stavby Hruška s.r.o."));
    QCOMPARE(Attribute(window, "//SUBJEKT[@Typ='ZHOTOVITEL']", "Telefon"), QStringLiteral("+420 777 123 456"));
    QCOMPARE(Attribute(window, "//SUBJEKT[@Typ='OBJEDNATEL']", "Nazev"), QStringLiteral("Město Benešov"));
    QVERIFY(window.Dokument().Modified());
    // The investor's fields stay read-only, and the customer's name above is unchanged.
    QVERIFY(FrameInvestor(window)->Field("Nazev")->isReadOnly());
}

void TstEditing::noContractorSubjectNoContactWrite()
{
    TRecordingDialogService dialogs;
    TFrmMain window{QString()};
    Show(window);
    window.OtevriSoubor(Copy(SampleUtf8, "s-zhotovitelem.Kalkula"));
    QFile file(FDir.filePath("bez-zhotovitele.Kalkula"));
    QVERIFY(file.open(QIODevice::WriteOnly));
    // This file has a customer subject but no ZHOTOVITEL subject.
    file.write("<Kalkula><STAVBA Nazev='S'><SUBJEKT Typ='OBJEDNATEL' Nazev='Obec'/></STAVBA></Kalkula>");
    file.close();
    window.OtevriSoubor(file.fileName());
    QLineEdit* name = FrameZhotovitel(window)->Field("Nazev");
    QVERIFY(name->isReadOnly());
    QCOMPARE(name->text(), QString());
    // Without a contractor subject the frame's Tag is -1, and a forced call to the handler writes
    // neither into the other subject nor into STAVBA.
    QCOMPARE(FrameZhotovitel(window)->Tag(), -1);
    name->setText(QStringLiteral("Cizí firma"));
    Editace(window)->FrameKontaktZhotovitelePropertiesEditValueChanged(FrameZhotovitel(window), name);
    QCOMPARE(Attribute(window, "//SUBJEKT", "Nazev"), QStringLiteral("Obec"));
    QCOMPARE(Attribute(window, "//STAVBA", "Nazev"), QStringLiteral("S"));
    QVERIFY(!window.Dokument().Modified());
}

void TstEditing::saveRightAfterOpen()
{
    TRecordingDialogService dialogs;
    const QString path = Copy(SampleUtf8, "hned.Kalkula");
    const QByteArray canonical = Canonical(path);
    TFrmMain window{QString()};
    window.OtevriSoubor(path);
    // The file is deleted after opening, so Save has to write it again from the document.
    QFile::remove(path);
    Akce(window, "actSave")->trigger();
    QVERIFY(QFile::exists(path));
    // Canonical forms are compared, so the check is about content rather than the exact byte
    // layout.
    QCOMPARE(Canonical(path), canonical);
    QCOMPARE(dialogs.Texts(), QStringList({QStringLiteral("Data byly uloženy do souboru \"%1\"").arg(path)}));
    QCOMPARE(dialogs.Boxes[0].Icon, TDialogService::TIcon::Information);
}

void TstEditing::saveCommitsTheOpenEditor()
{
    TRecordingDialogService dialogs;
    const QString path = Copy(SampleUtf8, "editor.Kalkula");
    TFrmMain window{QString()};
    Show(window);
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    window.OtevriSoubor(path);
    Focus(window, "D3");
    // Key_unknown leaves the editor open with 99 in it, so Save has to commit it before writing.
    TypeIntoCell(TvPol(window), 0, PolModel(window)->ColumnOf("tvPolJCena"), "99", Qt::Key_unknown);
    Akce(window, "actSave")->trigger();
    QVERIFY(ReadFile(path).contains("JCena=\"99\""));
    QVERIFY(!window.Dokument().Modified());
    QCOMPARE(StatusPanel(window, 5), QString());
}

void TstEditing::saveAsMakesTheCopyTheOpenFile()
{
    // As in every editor: after Save As the copy is the file "Uložit"
    // writes, the title and the status bar name it, and closing asks nothing.
    TRecordingDialogService dialogs;
    const QString path = Copy(SampleUtf8, "puvodni.Kalkula");
    const QString copy = FDir.filePath("kopie.Kalkula");
    const QByteArray original = ReadFile(path);
    TFrmMain window{QString()};
    Show(window);
    window.OtevriSoubor(path);
    QCOMPARE(window.windowTitle(), QStringLiteral("puvodni.Kalkula – Prohlížeč souborů formátu \"Kalkula\""));
    Focus(window, "D3");
    TypeIntoCell(TvPol(window), 0, PolModel(window)->ColumnOf("tvPolJCena"), "1");
    // The file answer is queued before the action, which is when the save dialog asks for it.
    dialogs.FileAnswers << copy;
    Akce(window, "actSaveAs")->trigger();
    QCOMPARE(dialogs.FileDialogs.last().Kind, QStringLiteral("save"));
    // The dialog starts at the open file's path.
    QCOMPARE(dialogs.FileDialogs.last().InitialPath, path);
    QCOMPARE(dialogs.Texts().last(), QStringLiteral("Data byly uloženy do souboru \"%1\"").arg(copy));
    QVERIFY(ReadFile(copy).contains("JCena=\"1\""));
    QCOMPARE(ReadFile(path), original);
    QCOMPARE(StatusPanel(window, 1), QStringLiteral("kopie.Kalkula"));
    QCOMPARE(window.windowTitle(), QStringLiteral("kopie.Kalkula – Prohlížeč souborů formátu \"Kalkula\""));
    QCOMPARE(window.Dokument().FileName(), copy);

    TypeIntoCell(TvPol(window), 1, PolModel(window)->ColumnOf("tvPolJCena"), "2");
    QCOMPARE(StatusPanel(window, 5), QStringLiteral("Změna"));
    Akce(window, "actSave")->trigger();
    QVERIFY(ReadFile(copy).contains("JCena=\"2\""));
    QCOMPARE(ReadFile(path), original);
    QCOMPARE(dialogs.Texts().last(), QStringLiteral("Data byly uloženy do souboru \"%1\"").arg(copy));
    QCOMPARE(StatusPanel(window, 5), QString());
    // Undo leaves the state "Uložit" wrote: the mark says so.
    Akce(window, "actUndo")->trigger();
    QCOMPARE(StatusPanel(window, 5), QStringLiteral("Změna"));
    Akce(window, "actRedo")->trigger();
    QCOMPARE(StatusPanel(window, 5), QString());
    const qsizetype boxes = dialogs.Boxes.size();
    // Closing after Redo asks nothing, because the box count stays the same.
    QVERIFY(window.close());
    QCOMPARE(dialogs.Boxes.size(), boxes);
}

void TstEditing::saveOverAFileChangedOnDisk_data()
{
    QTest::addColumn<int>("choice");
    QTest::addColumn<bool>("written");
    QTest::addColumn<bool>("reloaded");
    // Choice 0 reloads the file from disk, 1 saves elsewhere, 2 overwrites, and -1 cancels. Only
    // overwriting replaces the colleague's file.
    QTest::newRow("načíst znovu") << 0 << false << true;
    QTest::newRow("uložit jako") << 1 << false << false;
    QTest::newRow("přepsat") << 2 << true << false;
    QTest::newRow("zrušit") << -1 << false << false;
}

void TstEditing::saveOverAFileChangedOnDisk()
{
    QFETCH(int, choice);
    QFETCH(bool, written);
    QFETCH(bool, reloaded);
    TRecordingDialogService dialogs;
    // Each row uses its own file name and removes any leftover .stary file, so rows do not see
    // each other's files.
    const QString path = Copy(SampleUtf8, QStringLiteral("kolega%1.Kalkula").arg(choice + 1));
    QFile::remove(path + ".stary");
    const QString copy = FDir.filePath("moje.Kalkula");
    QFile::remove(copy);
    const QByteArray original = ReadFile(path);
    TFrmMain window{QString()};
    Show(window);
    window.OtevriSoubor(path);
    Focus(window, "D3");
    TypeIntoCell(TvPol(window), 0, PolModel(window)->ColumnOf("tvPolJCena"), "77");
    // A colleague renames an item and saves, as editors do, into a new file put in its place.
    const QByteArray theirs = QByteArray(original).replace("Nazev=\"Zemní práce\"", "Nazev=\"Zemní práce KOLEGA\"");
    QVERIFY(theirs != original);
    const QString temporary = path + QStringLiteral(".novy");
    QVERIFY(WriteFile(temporary, theirs));
    const qsizetype before = dialogs.Texts().size();
    // The file is replaced by renaming, not by rewriting it in place. QTRY_VERIFY then waits for
    // the window's notice.
    QVERIFY(QFile::rename(path, path + ".stary") && QFile::rename(temporary, path));
    // Told at once, the edits kept; the question comes with "Uložit".
    QTRY_VERIFY(dialogs.Texts().size() > before);
    QVERIFY(dialogs.Texts().last().contains(QStringLiteral("Vaše neuložené změny zůstávají")));
    QCOMPARE(StatusPanel(window, 5), QStringLiteral("Změna"));
    // Answers are queued for whichever path the chosen option leads to.
    dialogs.ChoiceAnswers << choice;
    dialogs.Answers << TDialogResult::Yes;
    dialogs.FileAnswers << copy;
    Akce(window, "actSave")->trigger();
    QCOMPARE(dialogs.Choices.size(), 1);
    QVERIFY(dialogs.Choices.last().Text.contains(QStringLiteral("mezitím změnil jiný program")));
    if (written) {
        // Overwritten on request: the user's edit in the file's own bytes, nothing else.
        const QByteArray saved = ReadFile(path);
        QVERIFY(saved.contains("JCena=\"77\""));
        QVERIFY(!saved.contains("KOLEGA"));
        // The same number of lines as the original shows that the overwrite kept the file's
        // layout.
        QCOMPARE(saved.count('\n'), original.count('\n'));
    } else {
        QCOMPARE(ReadFile(path), theirs);
    }
    QCOMPARE(QFile::exists(copy), choice == 1);
    if (choice == 1)
        QVERIFY(ReadFile(copy).contains("JCena=\"77\""));
    if (reloaded) {
        QVERIFY(!window.Dokument().Modified());
        QVERIFY(!window.Dokument().Document().SaveToData().contains("JCena=\"77\""));
    } else {
        // Cancelling keeps the modified mark; the other non-reloading choices clear it.
        QCOMPARE(StatusPanel(window, 5), choice == -1 ? QStringLiteral("Změna") : QString());
    }
}

void TstEditing::fileChangedOnDiskIsNoticed()
{
    // No edits of one's own: the window offers to read the file again; a
    // removed file is told, and the document then differs from the disk.
    TRecordingDialogService dialogs;
    const QString path = Copy(SampleUtf8, "sledovany.Kalkula");
    const QByteArray original = ReadFile(path);
    TFrmMain window{QString()};
    Show(window);
    window.OtevriSoubor(path);
    // The Yes answer to the reload question is queued before the file changes on disk.
    dialogs.Answers << TDialogResult::Yes;
    const qsizetype before = dialogs.Texts().size();
    QVERIFY(WriteFile(path, QByteArray(original).replace("Nazev=\"Zemní práce\"", "Nazev=\"Zemní práce 2\"")));
    QTRY_VERIFY(dialogs.Texts().size() > before);
    QVERIFY(dialogs.Texts().last().contains(QStringLiteral("Chcete ho načíst znovu?")));
    QTRY_VERIFY(window.Dokument().Document().SaveToData().contains("Zemní práce 2"));
    QCOMPARE(StatusPanel(window, 5), QString());

    QVERIFY(QFile::remove(path));
    QTRY_VERIFY(dialogs.Texts().last().contains(QStringLiteral("byl smazán nebo přesunut")));
    // Once the file is gone, the document no longer matches any file on disk, so it counts as
    // modified.
    QCOMPARE(StatusPanel(window, 5), QStringLiteral("Změna"));
    // "Uložit" writes it again.
    Akce(window, "actSave")->trigger();
    QVERIFY(ReadFile(path).contains("Zemní práce 2"));
    QCOMPARE(StatusPanel(window, 5), QString());
}

void TstEditing::saveAsCancelled()
{
    TRecordingDialogService dialogs;
    const QString path = Copy(SampleUtf8, "zruseno.Kalkula");
    const QByteArray before = ReadFile(path);
    TFrmMain window{QString()};
    window.OtevriSoubor(path);
    // Marks the document modified without any edit.
    window.NastavZmenu(true);
    Akce(window, "actSaveAs")->trigger();
    // No file answer is queued, so the dialog is recorded, nothing is written and the mark stays.
    QCOMPARE(dialogs.FileDialogs.size(), 1);
    QVERIFY(dialogs.Boxes.isEmpty());
    QVERIFY(window.Dokument().Modified());
    QCOMPARE(ReadFile(path), before);
}

void TstEditing::failingSaveKeepsTheChanges_data()
{
    QTest::addColumn<QString>("target");
    QTest::newRow("missing folder") << "neni/soubor.Kalkula";
    // The folder is created at 1101, so this target names a directory rather than a file.
    QTest::newRow("target is a folder") << "slozka.Kalkula";
}

void TstEditing::failingSaveKeepsTheChanges()
{
    QFETCH(QString, target);
    TRecordingDialogService dialogs;
    QDir(FDir.path()).mkpath(QStringLiteral("slozka.Kalkula"));
    const QString path = Copy(SampleUtf8, "selhani.Kalkula");
    TFrmMain window{QString()};
    window.OtevriSoubor(path);
    window.NastavZmenu(true);
    dialogs.FileAnswers << FDir.filePath(target);
    // From the menu, as the user runs it: the error reaches the handler.
    QVERIFY_THROWS_EXCEPTION(std::exception, Akce(window, "actSaveAs")->trigger());
    QVERIFY(window.Dokument().Modified());
    QCOMPARE(StatusPanel(window, 5), QStringLiteral("Změna"));
    QVERIFY(dialogs.Boxes.isEmpty()); // no success message
    // No file has appeared at the target.
    QVERIFY(!QFileInfo(FDir.filePath(target)).isFile());
}

void TstEditing::saveOnAFullDiskKeepsTheFileAndTheChanges()
{
    TRecordingDialogService dialogs;
    const QString path = Copy(SampleUtf8, "plny-disk.Kalkula");
    const QByteArray original = ReadFile(path);
    TFrmMain window{QString()};
    Show(window);
    window.OtevriSoubor(path);
    Focus(window, "D3");
    TypeIntoCell(TvPol(window), 0, PolModel(window)->ColumnOf("tvPolJCena"), "99");
    // A write failure with ENOSPC is injected. The second save below succeeds, which shows that it
    // affects only this save.
    TAtomicFile::InjectFailure(TAtomicFile::TStage::Write, ENOSPC);
    try {
        Akce(window, "actSave")->trigger();
        QFAIL("the save reported success");
    } catch (...) {
        // The exception is passed to the same handler the application uses, which shows the single
        // box checked next.
        TOnExceptionObj::HandleAppException(&window, std::current_exception());
    }
    QCOMPARE(dialogs.Boxes.size(), 1);
    QVERIFY2(dialogs.Boxes[0].Text.contains(QStringLiteral("Na disku není dost místa")), qPrintable(dialogs.Boxes[0].Text));
    QVERIFY(!dialogs.Boxes[0].Text.contains(QStringLiteral("Data byly uloženy")));
    QCOMPARE(ReadFile(path), original);
    QVERIFY(window.Dokument().Modified());
    QCOMPARE(StatusPanel(window, 5), QStringLiteral("Změna"));
    // With room on the disk again, the same save writes the price.
    Akce(window, "actSave")->trigger();
    QVERIFY(ReadFile(path).contains("JCena=\"99\""));
    QVERIFY(!window.Dokument().Modified());
}

void TstEditing::endToEndThroughTheFile_data()
{
    QTest::addColumn<QString>("sample");
    QTest::newRow("UTF-8") << SampleUtf8;
    QTest::newRow("windows-1250") << Sample1250;
}

void TstEditing::endToEndThroughTheFile()
{
    QFETCH(QString, sample);
    TRecordingDialogService dialogs;
    // The copy keeps the sample's suffix, so each encoding row works on its own file.
    const QString path = Copy(sample, "e2e" + QFileInfo(sample).suffix());
    const QByteArray original = ReadFile(path);
    {
        TFrmMain window{QString()};
        Show(window);
        window.OtevriSoubor(path);
        Focus(window, "D5");
        // The comma input is stored as 14890.5. Its Cena of 357372 is 24 times that price.
        TypeIntoCell(TvPol(window), 1, PolModel(window)->ColumnOf("tvPolJCena"), "14890,5");
        TypeIntoCell(TvPol(window), 0, PolModel(window)->ColumnOf("tvPolObchNazev"), QStringLiteral("Okna Šťastný – ƒ"));
        Focus(window, "R2");
        Pg(window)->setCurrentWidget(window.Page("tabVRN"));
        // 0.000012345 is written in exponent form, as 1.2345E-5.
        TypeIntoCell(TvVRN(window), 2, VRNModel(window)->ColumnOf("tvVRNCena"), "0.000012345");
        Focus(window, "STAVBA");
        PgStavba(window)->setCurrentWidget(window.Page("tabZhotovitel"));
        TypeText(FrameZhotovitel(window)->Field("Email"), QStringLiteral("rozpocty@hruska.example"));
        Akce(window, "actSave")->trigger(); // commits the field still being typed in
    }
    TXmlDocument saved;
    saved.LoadFromFile(path);
    // The saved file has to keep the encoding detected in the original.
    QCOMPARE(saved.Encoding().Name(),
             TTextEncoding::Detect(original.constData(), static_cast<size_t>(original.size())).Name());
    auto attr = [&saved](const char* xpath, const char* name) {
        return GetAttributeText(saved.Dom().select_node(xpath).node(), name);
    };
    QCOMPARE(attr("//POLOZKA[@UID='P1008']", "JCena"), QStringLiteral("14890.5"));
    QCOMPARE(attr("//POLOZKA[@UID='P1008']", "Cena"), QStringLiteral("357372"));
    QCOMPARE(attr("//POLOZKA[@UID='P1007']", "ObchNazev"), QStringLiteral("Okna Šťastný – ƒ"));
    QCOMPARE(attr("//ON[@UID='N1014']", "Cena"), QStringLiteral("1.2345E-5"));
    QCOMPARE(attr("//SUBJEKT[@Typ='ZHOTOVITEL']", "Email"), QStringLiteral("rozpocty@hruska.example"));

    // Everything else as it was: apply the same edits to the original and compare.
    TXmlDocument expected;
    expected.LoadFromData(original);
    auto set = [&expected](const char* xpath, const char* name, const QString& value) {
        SetAttributeText(expected, expected.Dom().select_node(xpath).node(), name, value);
    };
    set("//POLOZKA[@UID='P1008']", "JCena", "14890.5");
    set("//POLOZKA[@UID='P1008']", "Cena", "357372");
    set("//POLOZKA[@UID='P1007']", "ObchNazev", QStringLiteral("Okna Šťastný – ƒ"));
    set("//ON[@UID='N1014']", "Cena", "1.2345E-5");
    set("//SUBJEKT[@Typ='ZHOTOVITEL']", "Email", "rozpocty@hruska.example");
    const QString expectedPath = FDir.filePath("ocekavany." + QFileInfo(sample).suffix());
    expected.SaveToFile(expectedPath);
    QCOMPARE(Canonical(path), Canonical(expectedPath));
    const QByteArray bytes = ReadFile(path);
    // The XML declaration, up to and including "?>", has to be byte-for-byte the original's.
    QVERIFY(bytes.startsWith(original.left(original.indexOf("?>") + 2)));
    if (sample == Sample1250)
        QVERIFY(bytes.contains("&#402;")); // ƒ is not in windows-1250
}

KALKULA_GUI_TEST_MAIN(TstEditing)
#include "tst_editing.moc"
