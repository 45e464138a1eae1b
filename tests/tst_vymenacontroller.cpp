// The exchange controller without the main window: a document, an undo stack
// and a widget for the dialogs' parent are all it needs.

#include "TGuiTestMain.h"
#include "TRecordingDialogService.h"
#include "TTestFiles.h"
#include "app/TFrmImportCen.h"
#include "app/TVymenaController.h"
#include "document/TKalkulaDokument.h"
#include "document/XmlNodeAccess.h"

#include <QCoreApplication>
#include <QDir>
#include <QPushButton>
#include <QUndoStack>
#include <QWidget>

namespace {

// One bill with two items. P1 has its unit price and its total (10 × 12.5 = 125). P2 has only a
// quantity of 1.5, so an imported price must also give its Cena: 849.15 × 1.5 = 1273.725.
const QByteArray Fixture = R"(<?xml version="1.0" encoding="UTF-8"?>
<Kalkula><STAVBA Cislo="S1" Nazev="Škola"><OBJEKT Cislo="SO1" Nazev="Pavilon"><SOUPIS Cislo="R/1" Nazev="Stavba">
<DIL Cislo="1" Nazev="Zemní práce">
<POLOZKA UID="P1" PoradoveCislo="1" Cislo="131" Nazev="Jámy" MJ="m3" Mnozstvi="10" JCena="12.5" Cena="125" SazbaDPH="21"/>
<POLOZKA UID="P2" PoradoveCislo="2" Cislo="132" Nazev="Rýhy" MJ="m3" Mnozstvi="1.5" SazbaDPH="21"/>
</DIL></SOUPIS></OBJEKT></STAVBA></Kalkula>
)";

/// Each change of the document one command on the stack, as the window pushes them.
class TZapsano final : public QUndoCommand {
public:
    using QUndoCommand::QUndoCommand;
};

} // namespace

// Qt Test runs init before each slot and cleanup after it, so every test starts with a freshly
// opened document, an empty undo stack and a new controller.
class TstVymenaController : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();
    void exportSaysWhereAndTheNextStartsThere();
    void importWritesTheRestOnlyWhenAskedAsOneStep();
    void failedWriteIsToldAsASave();

private:
    QTemporaryDir FDir;
    TKalkulaDokument* FDokument = nullptr;
    QUndoStack* FUndo = nullptr;
    QWidget* FOkno = nullptr;
    TVymenaController* FVymena = nullptr;
    // The controller reads this through the lambda given in init, so a test can switch editing off
    // between calls; init sets it back to true.
    bool FLzeUpravovat = true;
};

void TstVymenaController::init()
{
    const QString path = FDir.filePath(QStringLiteral("stavba.Kalkula"));
    QVERIFY(TTestFiles::WriteFile(path, Fixture));
    FOkno = new QWidget;
    FDokument = new TKalkulaDokument;
    FDokument->OtevriSoubor(path);
    FUndo = new QUndoStack(FOkno);
    // Hooked up after OtevriSoubor, so opening the file pushes nothing. Every later change pushes
    // one empty command, which lets the tests count changes on the stack.
    FDokument->OnZmena = [this](const TZmena&) { FUndo->push(new TZapsano); };
    FLzeUpravovat = true;
    FVymena = new TVymenaController(*FDokument, FUndo, FOkno, [this] { return FLzeUpravovat; });
}

void TstVymenaController::cleanup()
{
    delete FOkno; // the controller and the stack with it
    delete FDokument;
}

void TstVymenaController::exportSaysWhereAndTheNextStartsThere()
{
    // While it exists, the controller's dialogs go to it: file dialogs take their answers from
    // FileAnswers, and message boxes are recorded instead of shown.
    TRecordingDialogService dialogs;
    // The whole construction: no bill is focused, nothing is asked.
    QCOMPARE(FVymena->ZvolRozsah(QStringLiteral("Exportovat"), QStringLiteral("Co?")), -1);
    // -1, the value ZvolRozsah returned, stands for the whole construction. With nothing saved
    // yet, the suggestion is the opened file's folder and base name with the new extension, so
    // stavba.Kalkula gives stavba.xlsx.
    QCOMPARE(QFileInfo(FVymena->NavrhCesty(-1, QStringLiteral("xlsx"))).absoluteFilePath(),
             QFileInfo(FDir.filePath(QStringLiteral("stavba.xlsx"))).absoluteFilePath());

    QVERIFY(QDir(FDir.path()).mkpath(QStringLiteral("vystupy")));
    const QString csv = FDir.filePath(QStringLiteral("vystupy/ceny.csv"));
    dialogs.FileAnswers << csv;
    FVymena->Export();
    // The answer ends in .csv, and the file starts with a UTF-8 byte-order mark followed by a
    // header that begins with Objekt;.
    QVERIFY(TTestFiles::ReadFile(csv).startsWith("\xEF\xBB\xBFObjekt;"));
    QCOMPARE(dialogs.Texts(),
             QStringList{QStringLiteral("Text CSV byl uložen do souboru\r\n%1").arg(QDir::toNativeSeparators(csv))});
    // The next dialog starts there, under the file's own name.
    QCOMPARE(FVymena->NavrhCesty(-1, QStringLiteral("pdf")), FDir.filePath(QStringLiteral("vystupy/stavba.pdf")));
    QCOMPARE(FUndo->count(), 0);
}

void TstVymenaController::importWritesTheRestOnlyWhenAskedAsOneStep()
{
    TRecordingDialogService dialogs;
    const QString sheet = FDir.filePath(QStringLiteral("ceny.csv"));
    // P1 gets 13, P2 gets 849,15 written with a decimal comma, and X9 matches no item of the
    // fixture.
    QVERIFY(TTestFiles::WriteFile(sheet, "UID;JCena\nP1;13\nP2;849,15\nX9;1\n"));

    // Not while the document takes no writes: not even the file dialog.
    FLzeUpravovat = false;
    // With the predicate false, ImportCen stops before opening any dialog.
    FVymena->ImportCen();
    QVERIFY(dialogs.FileDialogs.isEmpty());
    FLzeUpravovat = true;

    QString button;
    // Handles only the import report: it notes the label of the write button, clicks it and
    // returns whether that accepted the report. Any other dialog gets false.
    dialogs.OnDialog = [&](QDialog& dialog) {
        auto* report = qobject_cast<TFrmImportCen*>(&dialog);
        if (!report)
            return false;
        button = report->Zapsat()->text();
        report->Zapsat()->click();
        return report->result() == QDialog::Accepted;
    };
    dialogs.FileAnswers << sheet;
    FVymena->ImportCen();
    QCOMPARE(button, QStringLiteral("Zapsat ostatní ceny")); // X9 matches no item
    const pugi::xml_node p2 = FDokument->Document().Dom().select_node("//POLOZKA[@UID='P2']").node();
    // The decimal comma from the sheet is stored as a point, and the new Cena follows from P2's
    // quantity.
    QCOMPARE(GetAttributeText(p2, "JCena"), QStringLiteral("849.15"));
    QCOMPARE(GetAttributeText(p2, "Cena"), QStringLiteral("1273.725"));
    // Two prices, one step.
    QCOMPARE(FUndo->count(), 1);
    // Each written price was one push from OnZmena, and both sit under one command, so a single
    // undo takes back the whole import.
    QCOMPARE(FUndo->command(0)->childCount(), 2);
    // A successful import shows no message box; if one appears, its texts are printed.
    QVERIFY2(dialogs.Boxes.isEmpty(), qPrintable(dialogs.Texts().join(u'\n')));
}

void TstVymenaController::failedWriteIsToldAsASave()
{
    TRecordingDialogService dialogs;
    const QString nowhere = FDir.filePath(QStringLiteral("neni/stavba.pdf"));
    dialogs.FileAnswers << nowhere;
    FVymena->Pdf();
    QCOMPARE(dialogs.Boxes.size(), 1);
    QCOMPARE(dialogs.Boxes[0].Caption, QCoreApplication::applicationName());
    QCOMPARE(dialogs.Boxes[0].Icon, TDialogService::TIcon::Stop);
    QVERIFY2(dialogs.Boxes[0].Text.startsWith(QStringLiteral("Soubor \"%1\" nelze zapsat: ").arg(nowhere))
                 && dialogs.Boxes[0].Text.endsWith(u'.'),
             qPrintable(dialogs.Boxes[0].Text));
    // A failed one is no folder to start in.
    QCOMPARE(QFileInfo(FVymena->NavrhCesty(-1, QStringLiteral("pdf"))).absolutePath(),
             QFileInfo(FDir.filePath(QStringLiteral("stavba.Kalkula"))).absolutePath());
}

KALKULA_GUI_TEST_MAIN(TstVymenaController)
#include "tst_vymenacontroller.moc"
