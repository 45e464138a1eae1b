// The editing controller without the main window: a document with a part
// read, its item grid, an undo stack.

#include "TGuiTestMain.h"
#include "TRecordingDialogService.h"
#include "TTestFiles.h"
#include "app/TEditaceController.h"
#include "document/TKalkulaDokument.h"
#include "document/XmlNodeAccess.h"
#include "treelist/TRecordTableModel.h"

#include <QTableView>
#include <QUndoStack>

namespace {

// One part with three items. P1 is priced at 12.5 × 10 = 125; P2 (quantity 1.5) and P3 (quantity
// 2) have no price.
const QByteArray Fixture = R"(<?xml version="1.0" encoding="UTF-8"?>
<Kalkula><STAVBA Cislo="S1"><OBJEKT Cislo="SO1"><SOUPIS Cislo="R1"><DIL Cislo="1">
<POLOZKA UID="P1" PoradoveCislo="1" Mnozstvi="10" JCena="12.5" Cena="125" SazbaDPH="21"/>
<POLOZKA UID="P2" PoradoveCislo="2" Mnozstvi="1.5" SazbaDPH="21"/>
<POLOZKA UID="P3" PoradoveCislo="3" Mnozstvi="2" SazbaDPH="21"/>
</DIL></SOUPIS></OBJEKT></STAVBA></Kalkula>
)";

// An empty command pushed once for each document change, so the undo stack's count equals the
// number of changes the document reported.
class TZapsano final : public QUndoCommand {
};

} // namespace

class TstEditaceController : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();
    void writesOnlyWhenTheDocumentTakesThem();
    void aNoticeEndsTheWriteAndIsShown();
    void pastedColumnIsOneStep_data();
    void pastedColumnIsOneStep();

private:
    // Reads an attribute of the POLOZKA with the given UID from the DOM. A missing attribute gives
    // an empty string.
    QString Atribut(const char* uid, const char* name) const
    {
        return GetAttributeText(
            FDokument->Document().Dom().select_node(QStringLiteral("//POLOZKA[@UID='%1']").arg(QLatin1String(uid)).toUtf8().constData()).node(),
            name);
    }

    // Shared by all test functions; init writes the fixture file again each time.
    QTemporaryDir FDir;
    TKalkulaDokument* FDokument = nullptr;
    // The undo stack and the model are children of FGrid, so deleting the grid in cleanup also
    // deletes them.
    QUndoStack* FUndo = nullptr;
    TRecordTableModel* FModel = nullptr;
    QTableView* FGrid = nullptr;
    TEditaceController* FEditace = nullptr;
    // The controller asks this through a lambda before each write. init sets it back to true.
    bool FLzeUpravovat = true;
    // Collects the grid numbers the controller reports after a successful write.
    QList<int> FPoZapisu;
};

void TstEditaceController::init()
{
    const QString path = FDir.filePath(QStringLiteral("stavba.Kalkula"));
    QVERIFY(TTestFiles::WriteFile(path, Fixture));
    FDokument = new TKalkulaDokument;
    FDokument->OtevriSoubor(path);
    // Reading the DIL node fills Pol with the part's three items, which the grid then shows.
    FDokument->NactiDil(FDokument->Document().Dom().select_node("//DIL").node());
    QCOMPARE(FDokument->Pol().RecordCount(), 3);
    FGrid = new QTableView;
    FUndo = new QUndoStack(FGrid);
    FDokument->OnZmena = [this](const TZmena&) { FUndo->push(new TZapsano); };
    // Column 0 of the model is JCena and column 1 is ObchNazev; the paste test relies on this
    // order.
    TRecordTableModel::TColumn jcena{QStringLiteral("tvPolJCena"), QStringLiteral("JCena"), QStringLiteral("Cena/MJ")};
    TRecordTableModel::TColumn obch{QStringLiteral("tvPolObchNazev"), QStringLiteral("ObchNazev"), QStringLiteral("Obch")};
    FModel = new TRecordTableModel(FDokument->Pol(), {jcena, obch}, FGrid);
    FGrid->setModel(FModel);
    FLzeUpravovat = true;
    FPoZapisu.clear();
    FEditace = new TEditaceController(*FDokument, FUndo, FGrid, [this] { return FLzeUpravovat; },
                                      [this](int mrizka) { FPoZapisu << mrizka; });
}

void TstEditaceController::cleanup()
{
    delete FGrid;
    delete FDokument;
}

// When editing is not allowed, Zapis returns false, nothing is written and the after-write
// callback is not called. When it is allowed, P2's Cena becomes 1.5 × 849.15 = 1273.725, one undo
// step is recorded and no box is shown.
void TstEditaceController::writesOnlyWhenTheDocumentTakesThem()
{
    TRecordingDialogService dialogs;
    FLzeUpravovat = false;
    QVERIFY(!FEditace->Zapis([](TKalkulaDokument& d) { return d.ZapisJCenu(1, 849.15); }, 0));
    QCOMPARE(Atribut("P2", "JCena"), QString());
    QVERIFY(FPoZapisu.isEmpty());

    FLzeUpravovat = true;
    QVERIFY(FEditace->Zapis([](TKalkulaDokument& d) { return d.ZapisJCenu(1, 849.15); }, 0));
    QCOMPARE(Atribut("P2", "Cena"), QStringLiteral("1273.725"));
    // The callback receives the grid number that was passed to Zapis as its second argument.
    QCOMPARE(FPoZapisu, QList<int>{0});
    QCOMPARE(FUndo->count(), 1);
    QVERIFY(dialogs.Boxes.isEmpty());
}

void TstEditaceController::aNoticeEndsTheWriteAndIsShown()
{
    // 2e14 × 10 reaches 10^15: refused with its notice, nothing written, no exception out.
    TRecordingDialogService dialogs;
    QVERIFY(!FEditace->Zapis([](TKalkulaDokument& d) { return d.ZapisJCenu(0, 2e14); }, 0));
    QCOMPARE(Atribut("P1", "JCena"), QStringLiteral("12.5"));
    QCOMPARE(dialogs.Boxes.size(), 1);
    // A failing check prints the box's text, so an unexpected message is visible in the test
    // output.
    QVERIFY2(dialogs.Boxes[0].Text.contains(QStringLiteral("nelze zapsat")), qPrintable(dialogs.Boxes[0].Text));
    QVERIFY(FPoZapisu.isEmpty());
    QCOMPARE(FUndo->count(), 0);
}

// Prices are pasted starting at row 1 and names at row 0. A line that is not a number rejects the
// whole paste with one box. Three prices for the two rows left write the first two, report the
// extra one in one box, and still make a single undo step.
void TstEditaceController::pastedColumnIsOneStep_data()
{
    QTest::addColumn<int>("column");
    QTest::addColumn<QString>("clipboard");
    QTest::addColumn<QStringList>("written"); // P1, P2, P3 afterwards
    QTest::addColumn<int>("boxes");
    QTest::addColumn<int>("steps"); // of undo
    QTest::newRow("prices from the second row")
        << 0 << QStringLiteral("7\n8\n") << QStringList{"12.5", "7", "8"} << 0 << 1;
    QTest::newRow("trade names") << 1 << QStringLiteral("A\nB\nC\n") << QStringList{"A", "B", "C"} << 0 << 1;
    QTest::newRow("a line that is no price writes nothing")
        << 0 << QStringLiteral("7\nx\n") << QStringList{"12.5", "", ""} << 1 << 0;
    QTest::newRow("longer than the rows left: the rest is told")
        << 0 << QStringLiteral("7\n8\n9\n") << QStringList{"12.5", "7", "8"} << 1 << 1;
}

void TstEditaceController::pastedColumnIsOneStep()
{
    QFETCH(int, column);
    QFETCH(QString, clipboard);
    QFETCH(QStringList, written);
    QFETCH(int, boxes);
    QFETCH(int, steps);
    TRecordingDialogService dialogs;
    // A price paste starts at P2, so P1 keeping 12.5 shows that the rows above the current cell
    // are left alone.
    FGrid->setCurrentIndex(FModel->index(column == 0 ? 1 : 0, column));
    FEditace->VlozSloupec(FGrid, FModel, clipboard);
    const char* name = column == 0 ? "JCena" : "ObchNazev";
    QCOMPARE((QStringList{Atribut("P1", name), Atribut("P2", name), Atribut("P3", name)}), written);
    QCOMPARE(dialogs.Boxes.size(), boxes);
    QCOMPARE(FUndo->count(), steps);
}

KALKULA_GUI_TEST_MAIN(TstEditaceController)
#include "tst_editacecontroller.moc"
