/*
 * Drives the main window's export, price-import, print and PDF actions through their QActions and
 * checks what the user would see and what the document holds afterwards. A TRecordingDialogService
 * takes the place of real dialogs. It records file dialogs, choices and message boxes, and answers
 * them from queued FileAnswers and ChoiceAnswers or from an OnDialog callback, so no test ever
 * blocks on a dialog. Each test opens the Fixture document with Open into a new numbered file in
 * the shared folder FDir, focuses a tree key, and triggers an action by its object name. Tests
 * check that exporting and printing leave the document unmodified, and that an accepted import
 * becomes one step on the undo stack.
 */
#include "TGuiTestMain.h"
#include "TRecordingDialogService.h"
#include "TTestFiles.h"
#include "TWindowDriver.h"
#include "app/TFrmImportCen.h"
#include "app/TFrmMain.h"
#include "common/TKeyState.h"
#include "document/XmlNodeAccess.h"
#include "exchange/TSesit.h"
#include "exchange/TTisk.h"
#include "treelist/TRecordTableModel.h"

#include <QAction>
#include <QLabel>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QPushButton>
#include <QRegularExpression>
#include <QTabWidget>
#include <QTableView>
#include <QTemporaryDir>
#include <QUndoStack>

using namespace TTestFiles;
using namespace TWindowDriver;

namespace {

// Two objects; the first bill's number holds what a file name cannot. Keys:
// STAVBA, O1, R2, D3, O4, R5, D6. The second item has no UID and no price.
const QByteArray Fixture = R"(<?xml version="1.0" encoding="UTF-8"?>
<Kalkula Mena="CZK">
 <STAVBA Cislo="S1" Nazev="Mateřská škola">
  <OBJEKT Cislo="SO1" Nazev="Pavilon">
   <SOUPIS Cislo="R 1/a" Nazev="Stavební část">
    <DIL Cislo="1" Nazev="Zemní práce">
     <POLOZKA UID="P1" PoradoveCislo="1" Cislo="131201101" Nazev="Hloubení jam" MJ="m3" Mnozstvi="10" JCena="12.50"
              Cena="125.00" SazbaDPH="21"/>
     <POLOZKA PoradoveCislo="2" Cislo="132201201" Nazev="Hloubení rýh" MJ="m3" Mnozstvi="3" SazbaDPH="21"/>
    </DIL>
   </SOUPIS>
  </OBJEKT>
  <OBJEKT Cislo="SO2" Nazev="Oplocení">
   <SOUPIS Cislo="R2" Nazev="Plot">
    <DIL Cislo="1" Nazev="Zemní práce">
     <POLOZKA UID="P3" PoradoveCislo="1" Cislo="338171113" Nazev="Osazení sloupků" MJ="kus" Mnozstvi="4" JCena="0"
              SazbaDPH="21"/>
    </DIL>
   </SOUPIS>
  </OBJEKT>
 </STAVBA>
</Kalkula>
)";

// The names of all three items in document order: the expected result of exporting the whole
// construction.
const QStringList AllItems{"Hloubení jam", "Hloubení rýh", "Osazení sloupků"};

/// The item names of an exported CSV, in order.
QStringList CsvItems(const QString& path)
{
    QStringList names;
    const QStringList lines = QString::fromUtf8(ReadFile(path)).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
    for (qsizetype i = 1; i < lines.size(); ++i)
        names << lines[i].split(u';').value(6);
    return names;
}

/// The item names of an exported workbook's sheet "Položky".
QStringList XlsxItems(const QString& path)
{
    // Only the sheet named "Položky" is read, and only its column 6 below the header row 0. Names
    // come in the order the cells are stored.
    QStringList names;
    const TSesit sesit = TSesit::Nacti(path);
    for (const TSesit::TList& list : sesit.Listy()) {
        if (list.Nazev != u"Položky")
            continue;
        for (const TSesit::TBunka& b : list.Bunky)
            if (b.Radek > 0 && b.Sloupec == 6)
                names << sesit.JakoText(b);
    }
    return names;
}

QString PdfText(const QString& path)
{
    // -layout keeps the page's columns side by side, so a label and its value stay on one line of
    // text.
    return Run(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), path, QStringLiteral("-")}).Out;
}

} // namespace

// FDir lives for the whole test run, so files from earlier tests remain there. FFiles numbers the
// opened files so that each Open writes a new stavbaN.Kalkula, and tests reuse that number to give
// their outputs unique names.
class TstExchangeWindow : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void actionsWaitForAFile();
    void exportCoversWhatTheUserChose_data();
    void exportCoversWhatTheUserChose();
    void importedPricesAreOneStepOfUndo();
    void importWritesNothingUnlessConfirmed_data();
    void importWritesNothingUnlessConfirmed();
    void rejectedRowsWriteTheRestOnlyWhenAsked();
    void printAndPdf();
    void printKeepsEveryNumberWhole();

private:
    QString Open(TFrmMain& window);
    QTemporaryDir FDir;
    int FFiles = 0;
};

void TstExchangeWindow::initTestCase()
{
    // Every other test writes into FDir, so nothing can run without it.
    QVERIFY(FDir.isValid());
}

void TstExchangeWindow::init()
{
    // Resets the shared key state before each test, so modifier keys from an earlier test cannot
    // change how an action behaves.
    TKeyState::Reset();
}

QString TstExchangeWindow::Open(TFrmMain& window)
{
    // FFiles is incremented before use, so the first file is stavba1.Kalkula.
    const QString path = OpenFile(window, FDir.filePath(QStringLiteral("stavba%1.Kalkula").arg(++FFiles)), Fixture);
    // Only what the test does counts, not the open asked for at the start.
    if (auto* dialogs = dynamic_cast<TRecordingDialogService*>(&TDialogService::Instance()))
        dialogs->FileDialogs.clear();
    return path;
}

// The export, import, print and PDF actions must be disabled with no document, enabled once a file
// is open, and disabled again after a failed open.
void TstExchangeWindow::actionsWaitForAFile()
{
    TRecordingDialogService dialogs;
    TFrmMain window{QString()};
    const QList<QAction*> actions{Akce(window, "actExport"), Akce(window, "actImportCen"), Akce(window, "actTisk"), Akce(window, "actPdf")};
    for (QAction* action : actions)
        QVERIFY2(!action->isEnabled(), qPrintable(action->text()));
    QVERIFY(!Open(window).isEmpty());
    for (QAction* action : actions)
        QVERIFY2(action->isEnabled(), qPrintable(action->text()));
    QCOMPARE(Akce(window, "actTisk")->shortcut(), QKeySequence(QKeySequence::Print));

    // A file that fails to open leaves nothing to export or print.
    const QString broken = FDir.filePath(QStringLiteral("rozbity.Kalkula"));
    // Unclosed elements make this file fail to parse. The test expects OtevriSoubor to throw a
    // std::exception.
    QVERIFY(WriteFile(broken, "<Kalkula><STAVBA>"));
    bool failed = false;
    try {
        window.OtevriSoubor(broken);
    } catch (const std::exception&) {
        failed = true;
    }
    QVERIFY(failed);
    for (QAction* action : actions)
        QVERIFY2(!action->isEnabled(), qPrintable(action->text()));
}

void TstExchangeWindow::exportCoversWhatTheUserChose_data()
{
    // Each row gives the focused key and the queued answers to the question of what to export. An
    // answer of -1 cancels the question, and no answer takes the preselected bill. The row also
    // says whether the question is asked, what the suggested file name adds, the extension the
    // test answers with, and the item names expected in the file.
    QTest::addColumn<QString>("key");
    QTest::addColumn<QList<int>>("answers"); // to the question what; none: the preselected bill
    QTest::addColumn<bool>("asked");
    QTest::addColumn<QString>("suggested"); // what the save dialog's file name adds to the open file's
    QTest::addColumn<QString>("suffix");
    QTest::addColumn<QStringList>("items"); // empty: nothing written
    QTest::newRow("construction, csv") << "STAVBA" << QList<int>{} << false << ""
                                       << "csv" << AllItems;
    QTest::newRow("object, xlsx") << "O4" << QList<int>{} << false << ""
                                  << "xlsx" << AllItems;
    // D3 lies inside bill "R 1/a", so its suggested name adds "_R_1_a", with the space and the
    // slash each replaced by an underscore. Only that bill's two items are exported.
    QTest::newRow("part of a bill, the bill") << "D3" << QList<int>{} << true << "_R_1_a"
                                              << "csv" << QStringList{"Hloubení jam", "Hloubení rýh"};
    QTest::newRow("bill, whole construction chosen") << "R5" << QList<int>{0} << true << ""
                                                     << "xlsx" << AllItems;
    QTest::newRow("bill, xlsx") << "R5" << QList<int>{1} << true << "_R2"
                                << "xlsx" << QStringList{"Osazení sloupků"};
    // A cancelled question must lead to no file dialog, no file and no message.
    QTest::newRow("question cancelled") << "D3" << QList<int>{-1} << true << QString() << "csv"
                                        << QStringList{};
}

void TstExchangeWindow::exportCoversWhatTheUserChose()
{
    QFETCH(QString, key);
    QFETCH(QList<int>, answers);
    QFETCH(bool, asked);
    QFETCH(QString, suggested);
    QFETCH(QString, suffix);
    QFETCH(QStringList, items);
    TRecordingDialogService dialogs;
    TFrmMain window{QString()};
    const QString path = Open(window);
    QVERIFY(!path.isEmpty());
    const QByteArray before = window.Dokument().Document().SaveToData();
    Focus(window, key);
    dialogs.ChoiceAnswers = answers;
    // FFiles has just been raised by Open, so each row writes an output with a new name.
    const QString out = FDir.filePath(QStringLiteral("export%1.%2").arg(FFiles).arg(suffix));
    dialogs.FileAnswers << out;

    Akce(window, "actExport")->trigger();

    QCOMPARE(dialogs.Choices.size(), asked ? 1 : 0);
    if (asked) {
        QCOMPARE(dialogs.Choices[0].Choices,
                 (QStringList{"Celá stavba", key == "R5" ? "Soupis R2 Plot" : "Soupis R 1/a Stavební část"}));
        QCOMPARE(dialogs.Choices[0].Preselected, 1);
    }
    if (items.isEmpty()) {
        QVERIFY(dialogs.FileDialogs.isEmpty());
        QVERIFY(!QFile::exists(out));
    } else {
        QCOMPARE(dialogs.FileDialogs.size(), 1);
        QCOMPARE(QFileInfo(dialogs.FileDialogs[0].InitialPath).fileName(),
                 QFileInfo(path).completeBaseName() + suggested + QStringLiteral(".xlsx"));
        QCOMPARE(QFileInfo(dialogs.FileDialogs[0].InitialPath).absolutePath(), QFileInfo(path).absolutePath());
        const QByteArray bytes = ReadFile(out);
        if (suffix == u"csv") {
            QVERIFY(bytes.startsWith("\xEF\xBB\xBF" "Objekt;Soupis;"));
            QCOMPARE(CsvItems(out), items);
        } else {
            // An XLSX file is a ZIP archive, so it starts with the "PK\x03\x04" signature.
            QVERIFY(bytes.startsWith("PK\x03\x04"));
            QCOMPARE(XlsxItems(out), items);
        }
    }
    // Written: the user is told where; not written: not a word.
    if (items.isEmpty()) {
        QVERIFY(dialogs.Boxes.isEmpty());
    } else {
        QCOMPARE(dialogs.Texts(),
                 QStringList{(suffix == u"csv" ? QStringLiteral("Text CSV byl uložen do souboru\r\n%1")
                                               : QStringLiteral("Sešit XLSX byl uložen do souboru\r\n%1"))
                                 .arg(QDir::toNativeSeparators(out))});
        QCOMPARE(dialogs.Boxes[0].Icon, TDialogService::TIcon::Information);
    }
    // Exporting must not change the document or mark it modified.
    QCOMPARE(window.Dokument().Document().SaveToData(), before);
    QVERIFY(!window.Dokument().Modified());
}

void TstExchangeWindow::importedPricesAreOneStepOfUndo()
{
    TRecordingDialogService dialogs;
    TFrmMain window{QString()};
    const QString path = Open(window);
    QVERIFY(!path.isEmpty());
    const QByteArray original = window.Dokument().Document().SaveToData();
    Focus(window, QStringLiteral("D3"));

    // Exported, priced in the sheet as a user types there, read back.
    const QString sheet = FDir.filePath(QStringLiteral("ceny.csv"));
    dialogs.FileAnswers << sheet;
    // Nothing is queued for the question, so the preselected bill R 1/a is exported with its two
    // items.
    Akce(window, "actExport")->trigger(); // the bill, as preselected
    QCOMPARE(dialogs.Boxes.size(), 1); // where it went
    dialogs.Boxes.clear();
    QString csv = QString::fromUtf8(ReadFile(sheet));
    QStringList lines = csv.split(QStringLiteral("\r\n"));
    QCOMPARE(lines[2].split(u';').value(6), QStringLiteral("Hloubení rýh"));
    // 89.9 as a program printing doubles writes it: read as 89.9, and said.
    for (const auto& [line, price] : {std::pair{1, "\"89,900000000000006\""}, std::pair{2, "\"55,5\""}}) {
        QStringList cells = lines[line].split(u';');
        cells[9] = QString::fromUtf8(price);
        lines[line] = cells.join(u';');
    }
    QVERIFY(WriteFile(sheet, lines.join(QStringLiteral("\r\n")).toUtf8()));

    // The second queued path answers the import's open dialog. FileDialogs then holds two entries:
    // the export's save and this open.
    dialogs.FileAnswers << sheet;
    QString shown;
    int changes = -1;
    QString tab;
    bool canWrite = false;
    // The callback handles only the import report. It records the summary, the number of change
    // rows, the first tab's title and whether writing is enabled, and then confirms as the user
    // would.
    dialogs.OnDialog = [&](QDialog& dialog) {
        auto* report = qobject_cast<TFrmImportCen*>(&dialog);
        if (!report)
            return false;
        shown = report->Souhrn()->text();
        changes = report->Seznam(0)->model()->rowCount();
        tab = report->Seznamy()->tabText(0);
        canWrite = report->Zapsat()->isEnabled();
        report->Zapsat()->click(); // as the user confirms
        return report->result() == QDialog::Accepted;
    };
    Akce(window, "actImportCen")->trigger();

    QCOMPARE(dialogs.FileDialogs.size(), 2);
    QCOMPARE(dialogs.FileDialogs[1].Kind, QStringLiteral("open"));
    // Only the report runs as a dialog, and no message box appears.
    QCOMPARE(dialogs.DialogsRun, 1);
    QVERIFY2(dialogs.Boxes.isEmpty(), qPrintable(dialogs.Texts().join(u'\n')));
    QVERIFY2(shown.contains(QStringLiteral("spárovaných s položkou: 2 (cena beze změny: 0, bez ceny: 0)")),
             qPrintable(shown));
    QVERIFY(shown.contains(QStringLiteral("Cen ke změně: 2")));
    QVERIFY2(shown.contains(QStringLiteral("čtených nejkratším tvarem (např. řádek 2: „89,900000000000006“, zápis "
                                           "dvojkového čísla, čten jako 89.9): 1")),
             qPrintable(shown));
    QCOMPARE(changes, 2);
    QCOMPARE(tab, QStringLiteral("Změny cen (2)"));
    QVERIFY(canWrite);

    // Only those items' prices and Cena, as typing would write them.
    QByteArray expected = Fixture;
    expected.replace(R"(JCena="12.50"
              Cena="125.00")", R"(JCena="89.9" Cena="899")");
    expected.replace(R"(Mnozstvi="3" SazbaDPH="21"/>)", R"(Mnozstvi="3" SazbaDPH="21" JCena="55.5" Cena="166.5"/>)");
    const QString expectedPath = FDir.filePath(QStringLiteral("ocekavany.Kalkula"));
    QVERIFY(WriteFile(expectedPath, expected));
    QVERIFY(window.Dokument().Modified());
    QCOMPARE(StatusPanel(window, 5), QStringLiteral("Změna"));
    auto* pol = PolModel(window);
    QCOMPARE(pol->index(1, pol->ColumnOf(QStringLiteral("tvPolJCena"))).data(TRecordTableModel::ValueRole).toDouble(),
             55.5);
    QCOMPARE(pol->index(1, pol->ColumnOf(QStringLiteral("tvPolCena"))).data(TRecordTableModel::ValueRole).toDouble(),
             166.5);
    Akce(window, "actSave")->trigger();
    QVERIFY(!window.Dokument().Modified());
    // The saved file is compared with the expected one through Canonical, which both paths go
    // through the same way.
    QCOMPARE(Canonical(path), Canonical(expectedPath));

    // The whole import is one undo step. Undoing it brings back the original data, but the
    // document is still modified because it now differs from what was saved.
    QCOMPARE(Undo(window)->count(), 1);
    Akce(window, "actUndo")->trigger();
    QCOMPARE(window.Dokument().Document().SaveToData(), original);
    QVERIFY(window.Dokument().Modified()); // against what was saved
    QCOMPARE(pol->index(1, pol->ColumnOf(QStringLiteral("tvPolJCena"))).data(TRecordTableModel::ValueRole).toDouble(),
             0.0);
    Akce(window, "actRedo")->trigger();
    // Redo returns to the saved state, so the document is no longer modified.
    QVERIFY(!window.Dokument().Modified());

    // With another part focused, taking the import back leaves its rows alone.
    Focus(window, QStringLiteral("D6"));
    QCOMPARE(pol->rowCount(), 1);
    Akce(window, "actUndo")->trigger();
    QCOMPARE(window.Dokument().Document().SaveToData(), original);
    QCOMPARE(pol->index(0, pol->ColumnOf(QStringLiteral("tvPolJCena"))).data(TRecordTableModel::ValueRole).toDouble(),
             0.0);
    QCOMPARE(pol->index(0, pol->ColumnOf(QStringLiteral("tvPolCislo"))).data().toString(), QStringLiteral("338171113"));
}

void TstExchangeWindow::importWritesNothingUnlessConfirmed_data()
{
    // Each row gives the sheet's bytes and the answers to the dialogs. It also gives how many
    // reports should appear, whether "Zapsat ceny" should be enabled, and the ending of any
    // message box.
    QTest::addColumn<QByteArray>("sheet"); // empty: the file does not exist
    QTest::addColumn<bool>("chosen");      // a file was picked in the dialog
    QTest::addColumn<bool>("accept");      // the answer to the report
    QTest::addColumn<int>("reports");      // reports shown
    QTest::addColumn<bool>("canWrite");    // "Zapsat ceny" enabled
    QTest::addColumn<QString>("warning");  // part of the box's text; empty: no box
    const QByteArray header = "\xEF\xBB\xBFUID;JCena\r\n";
    QTest::newRow("report cancelled") << header + "P1;20\r\nP3;7,25\r\n" << true << false << 1 << true << QString();
    // P1 at 12,5 and P3 at 0 equal the current prices, and X9 matches no item. The report appears,
    // but writing stays disabled.
    QTest::newRow("nothing would change")
        << header + "P1;12,5\r\nP3;0\r\nX9;5\r\n" << true << true << 1 << false << QString();
    QTest::newRow("no header") << QByteArray("Kód;Částka\r\nP1;20\r\n") << true << true << 0 << false
                               << QStringLiteral("Žádná cena nebyla zapsána.");
    QTest::newRow("file missing") << QByteArray() << true << true << 0 << false
                                  << QStringLiteral("Žádná cena nebyla zapsána.");
    // No file answer is queued, and the row expects this to act as a cancelled open dialog: no
    // report and no message.
    QTest::newRow("file dialog cancelled") << header + "P1;20\r\n" << false << true << 0 << false << QString();
}

void TstExchangeWindow::importWritesNothingUnlessConfirmed()
{
    QFETCH(QByteArray, sheet);
    QFETCH(bool, chosen);
    QFETCH(bool, accept);
    QFETCH(int, reports);
    QFETCH(bool, canWrite);
    QFETCH(QString, warning);
    TRecordingDialogService dialogs;
    TFrmMain window{QString()};
    const QString path = Open(window);
    QVERIFY(!path.isEmpty());
    const QByteArray before = window.Dokument().Document().SaveToData();
    const QString sheetPath = FDir.filePath(QStringLiteral("ceny%1.csv").arg(FFiles));
    if (!sheet.isEmpty())
        QVERIFY(WriteFile(sheetPath, sheet));
    if (chosen)
        dialogs.FileAnswers << sheetPath;
    // Starts as the opposite of the expected value, so the check below fails if the callback never
    // reads the button's state.
    bool enabled = !canWrite;
    dialogs.OnDialog = [&](QDialog& dialog) {
        if (auto* report = qobject_cast<TFrmImportCen*>(&dialog))
            enabled = report->Zapsat()->isEnabled();
        return accept;
    };

    Akce(window, "actImportCen")->trigger();

    QCOMPARE(dialogs.DialogsRun, reports);
    if (reports > 0)
        QCOMPARE(enabled, canWrite);
    if (warning.isEmpty()) {
        QVERIFY2(dialogs.Boxes.isEmpty(), qPrintable(dialogs.Texts().join(u'\n')));
    } else {
        QCOMPARE(dialogs.Boxes.size(), 1);
        QVERIFY2(dialogs.Boxes[0].Text.endsWith(warning), qPrintable(dialogs.Boxes[0].Text));
        // The box must be longer than the warning plus a line break, so that a reason comes before
        // "Žádná cena nebyla zapsána.".
        QVERIFY(dialogs.Boxes[0].Text.size() > warning.size() + 2); // and why
    }
    QCOMPARE(window.Dokument().Document().SaveToData(), before);
    QVERIFY(!window.Dokument().Modified());
    QCOMPARE(Undo(window)->count(), 0);
    // Panel 5 shows "Změna" after a change, so here it must be empty.
    QCOMPARE(StatusPanel(window, 5), QString());
}

void TstExchangeWindow::rejectedRowsWriteTheRestOnlyWhenAsked()
{
    TRecordingDialogService dialogs;
    TFrmMain window{QString()};
    QVERIFY(!Open(window).isEmpty());
    const QByteArray before = window.Dokument().Document().SaveToData();
    // A discount for P1, a row of no item, two prices for P3.
    const QString sheetPath = FDir.filePath(QStringLiteral("castecne%1.csv").arg(FFiles));
    // P1 gets a negative price (a discount), X9 matches no item, and P3 appears twice. These rows
    // make the report show rejected rows and offer to write only the rest.
    QVERIFY(WriteFile(sheetPath, "\xEF\xBB\xBFUID;JCena\r\nP1;-1234,5\r\nX9;5\r\nP3;2\r\nP3;3\r\n"));

    // The first pass cancels the report and must change nothing. The second pass writes the
    // remaining prices.
    for (const bool write : {false, true}) {
        dialogs.FileAnswers << sheetPath;
        QString shown, button, price;
        bool isDefault = true;
        int tab = -1;
        dialogs.OnDialog = [&](QDialog& dialog) {
            auto* report = qobject_cast<TFrmImportCen*>(&dialog);
            if (!report)
                return false;
            shown = report->Souhrn()->text();
            button = report->Zapsat()->text();
            isDefault = report->Zapsat()->isDefault();
            tab = report->Seznamy()->currentIndex();
            price = report->Seznam(0)->model()->index(0, 7).data().toString();
            if (write)
                report->Zapsat()->click();
            else
                report->reject();
            return report->result() == QDialog::Accepted;
        };
        Akce(window, "actImportCen")->trigger();
        QCOMPARE(button, QStringLiteral("Zapsat ostatní ceny"));
        // Writing is not the default button, so pressing Enter does not write when some rows were
        // rejected.
        QVERIFY(!isDefault); // Enter cancels
        QCOMPARE(tab, 1);    // the rejected rows are shown first
        QVERIFY2(shown.contains(QStringLiteral("Z toho záporných cen (slev): 1"))
                     && shown.contains(QStringLiteral("Některé řádky sešitu nelze použít")),
                 qPrintable(shown));
        // Column 7 of the first change row shows the new price formatted to two decimals.
        QCOMPARE(price, TRecordTableModel::FormatNumber(-1234.5, 2));
        const pugi::xml_node p1 = window.Dokument().Document().Dom().select_node("//POLOZKA[@UID='P1']").node();
        const pugi::xml_node p3 = window.Dokument().Document().Dom().select_node("//POLOZKA[@UID='P3']").node();
        if (!write) {
            QCOMPARE(window.Dokument().Document().SaveToData(), before);
            QVERIFY(!window.Dokument().Modified());
            continue;
        }
        QCOMPARE(GetAttributeText(p1, "JCena"), QStringLiteral("-1234.5"));
        // Cena = -1234.5 × 10 = -12345. A negative price is written like any other.
        QCOMPARE(GetAttributeText(p1, "Cena"), QStringLiteral("-12345"));
        // Both of P3's rows are rejected, so it keeps its price of 0.
        QCOMPARE(GetAttributeText(p3, "JCena"), QStringLiteral("0")); // neither of its two prices
        // Only the pass that wrote anything adds an undo step.
        QCOMPARE(Undo(window)->count(), 1);
    }
    QVERIFY2(dialogs.Boxes.isEmpty(), qPrintable(dialogs.Texts().join(u'\n')));
}

void TstExchangeWindow::printAndPdf()
{
    TRecordingDialogService dialogs;
    TFrmMain window{QString()};
    const QString path = Open(window);
    QVERIFY(!path.isEmpty());
    const QByteArray before = window.Dokument().Document().SaveToData();
    Focus(window, QStringLiteral("R5"));

    // The bill to a PDF, in a folder of its own.
    QVERIFY(QDir(FDir.path()).mkpath(QStringLiteral("vystupy")));
    const QString pdf = FDir.filePath(QStringLiteral("vystupy/soupis.pdf"));
    dialogs.FileAnswers << pdf;
    Akce(window, "actPdf")->trigger();
    QCOMPARE(dialogs.Texts(),
             QStringList{QStringLiteral("PDF bylo uloženo do souboru\r\n%1").arg(QDir::toNativeSeparators(pdf))});
    dialogs.Boxes.clear();
    // Nothing is queued for the question, so the preselected bill R2 is printed. Its name is added
    // to the suggested file name.
    QCOMPARE(dialogs.Choices.size(), 1);
    QCOMPARE(QFileInfo(dialogs.FileDialogs.last().InitialPath).fileName(), QStringLiteral("stavba%1_R2.pdf").arg(FFiles));
    QVERIFY(ReadFile(pdf).startsWith("%PDF-"));
    QString text = PdfText(pdf);
    // The page shows the construction's name and bill R2's item, but not the other bill's item. It
    // also shows a footer with page numbers.
    QVERIFY2(text.contains(QStringLiteral("Mateřská škola")) && text.contains(QStringLiteral("Osazení sloupků"))
                 && !text.contains(QStringLiteral("Hloubení rýh")) && text.contains(QStringLiteral("Strana 1 z")),
             qPrintable(text));

    // The whole construction in the preview, set up as the PDF is and painted
    // onto a PDF printer as its print button would paint onto a printer.
    dialogs.ChoiceAnswers << 0;
    const QString printed = FDir.filePath(QStringLiteral("tisk.pdf"));
    QString name;
    QPageLayout layout;
    QString document;
    // The callback records the preview's name and printer setup, then paints into a PDF with the
    // same page layout. Emitting paintRequested does what the preview's print button would do.
    dialogs.OnDialog = [&](QDialog& dialog) {
        name = dialog.objectName();
        auto* preview = qobject_cast<QPrintPreviewDialog*>(&dialog);
        if (!preview)
            return false;
        layout = preview->printer()->pageLayout();
        document = preview->printer()->docName();
        QPrinter printer(QPrinter::HighResolution);
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(printed);
        printer.setPageLayout(layout);
        Q_EMIT preview->paintRequested(&printer);
        return true;
    };
    Akce(window, "actTisk")->trigger();
    QCOMPARE(name, QStringLiteral("FrmNahledTisku"));
    QVERIFY(layout.pageSize().isEquivalentTo(QPageSize(QPageSize::A4)));
    // A4 with margins of 15 mm at the sides and 12 mm at the top and bottom. The document name is
    // the opened file's base name.
    QCOMPARE(layout.margins(QPageLayout::Millimeter), QMarginsF(15, 12, 15, 12));
    QCOMPARE(document, QStringLiteral("stavba%1").arg(FFiles));
    text = PdfText(printed);
    QVERIFY2(text.contains(QStringLiteral("Hloubení rýh")) && text.contains(QStringLiteral("Osazení sloupků")),
             qPrintable(text));
    QVERIFY2(dialogs.Boxes.isEmpty(), qPrintable(dialogs.Texts().join(u'\n')));

    // A folder that does not exist: the reason, and no file.
    dialogs.ChoiceAnswers << 0;
    // The folder "neni" does not exist, so the PDF cannot be saved there.
    const QString nowhere = FDir.filePath(QStringLiteral("neni/stavba.pdf"));
    dialogs.FileAnswers << nowhere;
    Akce(window, "actPdf")->trigger();
    // Its dialog started where the last PDF went.
    QCOMPARE(QFileInfo(dialogs.FileDialogs.last().InitialPath).absolutePath(), FDir.filePath(QStringLiteral("vystupy")));
    // The reason (its form: tst_vymenacontroller), and no file.
    QCOMPARE(dialogs.Boxes.size(), 1);
    QCOMPARE(dialogs.Boxes[0].Icon, TDialogService::TIcon::Stop);
    QVERIFY(!QFile::exists(nowhere));

    // Printing and saving a PDF, including the failed save, must leave the document unchanged and
    // unmodified.
    QCOMPARE(window.Dokument().Document().SaveToData(), before);
    QVERIFY(!window.Dokument().Modified());
}

void TstExchangeWindow::printKeepsEveryNumberWhole()
{
    TRecordingDialogService dialogs;
    TFrmMain window{QString()};
    // The miliardy data has amounts up to 10^15, which test whether wide numbers fit on the
    // printed page.
    OpenFile(window, FDir.filePath(QStringLiteral("miliardy.Kalkula")),
             ReadFile(QStringLiteral(KALKULA_SOURCE_DIR "/tests/data/miliardy.Kalkula")));
    // The whole construction in the preview, painted onto a PDF printer.
    dialogs.ChoiceAnswers << 0;
    const QString printed = FDir.filePath(QStringLiteral("miliardy-tisk.pdf"));
    dialogs.OnDialog = [&](QDialog& dialog) {
        auto* preview = qobject_cast<QPrintPreviewDialog*>(&dialog);
        if (!preview)
            return false;
        QPrinter printer(QPrinter::HighResolution);
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(printed);
        // The same page layout as the preview's, so the words can be compared with the PDF
        // command's output below.
        printer.setPageLayout(preview->printer()->pageLayout());
        Q_EMIT preview->paintRequested(&printer);
        return true;
    };
    Akce(window, "actTisk")->trigger();
    QVERIFY2(dialogs.Boxes.isEmpty(), qPrintable(dialogs.Texts().join(u'\n')));
    const QString text = PdfText(printed);
    QVERIFY2(!text.contains(u'…'), qPrintable(text));
    // What the PDF command prints, laid out by the same code (pdftotext -layout
    // spaces columns by the printer's resolution: the words and numbers count).
    const QString pdf = FDir.filePath(QStringLiteral("miliardy.pdf"));
    // TTisk::Pdf writes the same document straight to a PDF. Its sequence of words must equal the
    // preview print's sequence.
    TTisk::Pdf(pdf, window.Dokument());
    // Splitting on any whitespace, including the no-break spaces, ignores how far apart pdftotext
    // places the columns.
    auto words = [](const QString& t) {
        return t.split(QRegularExpression(QStringLiteral("[\\s\\x{00A0}\\x{202F}]+")), Qt::SkipEmptyParts);
    };
    const QStringList printedWords = words(text);
    QCOMPARE(printedWords, words(PdfText(pdf)));
    const QString flat = printedWords.join(u' ');
    // Sample lines from the print: a long unit price, an amount marked as left out of the totals
    // with its note, and the grand total with VAT.
    for (const QString& shown : {QStringLiteral("1 000 000,123456 999 999,99 1 000 000 113 456,00"),
                                 QStringLiteral("2,000 600 000 000 000 000,00 1 200 000 000 000 000 *"),
                                 QStringLiteral("* Cena od 10^15"),
                                 QStringLiteral("Celkem s DPH 1 090 637 508 775 518,76")})
        QVERIFY2(flat.contains(shown), qPrintable(shown + u'\n' + text));
}

// Builds main() for this GUI test class.
KALKULA_GUI_TEST_MAIN(TstExchangeWindow)
#include "tst_exchangewindow.moc"
