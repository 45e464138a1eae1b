/*
 * Runs the window's export, price import, print and PDF. Each first commits pending edits, asks
 * for a range through ZvolRozsah where one applies, then asks for a file through TDialogService.
 * Document work runs in SCekanim, which turns an EVymena into a message string. A successful
 * export or PDF says where the file went, and FPosledniVystup keeps that folder for the next
 * NavrhCesty. Only the import writes to the document, and it groups its writes as one undo macro.
 */
#include "app/TVymenaController.h"

#include "app/TCekani.h"
#include "app/TFrmImportCen.h"
#include "common/Messages.h"
#include "common/TCekaciKurzor.h"
#include "common/PendingEdits.h"
#include "common/TDialogService.h"
#include "common/TOnExceptionObj.h"
#include "document/TKalkulaDokument.h"
#include "exchange/EVymena.h"
#include "exchange/TExport.h"
#include "exchange/TImportCen.h"
#include "exchange/TRozsah.h"
#include "exchange/TTisk.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QScopeGuard>
#include <QUndoStack>

namespace {

/// Work on the document with a busy cursor; the reason when it could not be
/// done (nothing was written), empty when it was. Other errors go on.
template <typename F>
QString SCekanim(F&& work)
{
    // The cursor object lives until the function returns, including a return from the catch.
    const TCekaciKurzor cekani;
    try {
        work();
    } catch (const EVymena& e) {
        // Only EVymena becomes a returned reason; any other exception propagates to the caller.
        return e.Zprava();
    }
    return {};
}

} // namespace

// The window is the QObject parent, so Qt deletes the controller with it.
TVymenaController::TVymenaController(TKalkulaDokument& dokument, QUndoStack* undo, QWidget* okno,
                                     std::function<bool()> lzeUpravovat)
    : QObject(okno)
    , FDokument(dokument)
    , FUndo(undo)
    , FOkno(okno)
    , FLzeUpravovat(std::move(lzeUpravovat))
{
}

int TVymenaController::ZvolRozsah(const QString& caption, const QString& text)
{
    TRekapitulace& rekapitulace = FDokument.Rekapitulace();
    // This is the nearest Soupis ancestor of the current tree row. A negative value means no bill
    // is focused, and the whole construction is chosen without a question.
    const int soupis = rekapitulace.Predek(FDokument.Tree().RecNo(), TRekapitulace::TDruh::Soupis);
    if (soupis < 0)
        return -1;
    const int choice = TDialogService::Instance().AskChoice(
        caption, text,
        {QStringLiteral("Celá stavba"),
         TRozsah::CisloANazev(QStringLiteral("Soupis"),
                              TRozsah::CisloANazev(rekapitulace.Cislo(soupis), rekapitulace.Nazev(soupis)))},
        1);
    // A cancel (negative) maps to -2, option 0 to -1 and option 1 to the bill's row; e.g. choosing
    // the bill at row 12 returns 12.
    return choice < 0 ? -2 : choice == 0 ? -1 : soupis;
}

QString TVymenaController::NavrhCesty(int radek, const QString& suffix)
{
    const QFileInfo file(FDokument.FileName());
    QString name = file.completeBaseName();
    // The folder the last export or PDF went to, else the file's own.
    const QString folder = FPosledniVystup.isEmpty() ? file.absolutePath() : FPosledniVystup;
    if (radek >= 0) {
        // A bill's number may hold what a file name cannot.
        QString cislo = FDokument.Rekapitulace().Cislo(radek);
        for (QChar& c : cislo)
            if (QStringLiteral("/\\:*?\"<>|").contains(c) || c.isSpace())
                c = u'_';
        name += u'_' + cislo;
    }
    // E.g. "Stavba.Kalkula" with bill number "SO 01/2" gives "Stavba_SO_01_2.xlsx" in the folder
    // chosen above.
    return QDir(folder).filePath(name + u'.' + suffix);
}

void TVymenaController::Export()
{
    CommitPendingEdits(FOkno);
    const int radek = ZvolRozsah(QStringLiteral("Exportovat"), QStringLiteral("Co se má exportovat?"));
    // Only a cancel stops here; -1 and a bill's row both go on.
    if (radek < -1)
        return;
    const QString path = TDialogService::Instance().AskSaveFileName(
        NavrhCesty(radek, QStringLiteral("xlsx")),
        QStringLiteral("Sešit Excel (*.xlsx)|*.xlsx|Text CSV oddělený středníky (*.csv)|*.csv"), QStringLiteral("xlsx"));
    if (path.isEmpty())
        return;
    // Any name that does not end in ".csv" is written as XLSX.
    const bool csv = path.endsWith(QStringLiteral(".csv"), Qt::CaseInsensitive);
    QStringList varovani;
    const QString chyba = SCekanim([&] {
        if (csv)
            TExport::Csv(FDokument, path, radek);
        else
            varovani = TExport::Xlsx(FDokument, path, radek);
    });
    if (!chyba.isEmpty()) {
        TOnExceptionObj::ShowStop(chyba);
        return;
    }
    // The folder is remembered only after a successful write.
    FPosledniVystup = QFileInfo(path).absolutePath();
    // Where it went, and what the workbook could not hold.
    const QString hotovo = (csv ? QStringLiteral("Text CSV byl uložen do souboru\r\n%1")
                                : QStringLiteral("Sešit XLSX byl uložen do souboru\r\n%1"))
                               .arg(QDir::toNativeSeparators(path));
    if (varovani.isEmpty())
        ShowInfo(hotovo);
    else
        ShowWarning(hotovo + QStringLiteral("\r\n\r\n") + varovani.join(QStringLiteral("\r\n")));
}

void TVymenaController::ImportCen()
{
    CommitPendingEdits(FOkno);
    if (!FLzeUpravovat())
        return;
    // This dialog starts in the document's own folder, not in the last output folder.
    const QString path = TDialogService::Instance().AskOpenFileNameIn(
        QFileInfo(FDokument.FileName()).absolutePath(),
        QStringLiteral("Sešit s cenami (*.xlsx; *.ods; *.csv)|*.xlsx;*.ods;*.csv|Všechny soubory (*.*)|*.*"),
        QStringLiteral("xlsx"));
    if (path.isEmpty())
        return;
    TImportCen::TZprava zprava;
    const QString chyba = SCekanim([&] { zprava = TImportCen::Nacti(path, FDokument, QLocale::system()); });
    if (!chyba.isEmpty()) {
        // The message tells the user no price was written; writing happens only later, in Zapis.
        ShowWarning(chyba + QStringLiteral("\r\nŽádná cena nebyla zapsána."));
        return;
    }
    TFrmImportCen report(zprava, FDokument, FOkno);
    // Nothing is written when the report dialog returns false or lists no changes.
    if (!TDialogService::Instance().RunDialog(report) || zprava.Zmeny.empty())
        return;
    // One step of undo for every price of the sheet.
    FUndo->beginMacro(QStringLiteral("Import cen"));
    try {
        TImportCen::Zapis(FDokument, zprava);
    } catch (...) {
        // A notice of one price ends the writing; what was written stays one step.
        TOnExceptionObj::HandleAppException(FOkno, std::current_exception());
    }
    // This is reached whether Zapis returned or threw, so every beginMacro gets its endMacro on
    // the undo stack.
    FUndo->endMacro();
}

void TVymenaController::Tisk()
{
    CommitPendingEdits(FOkno);
    const int radek = ZvolRozsah(QStringLiteral("Tisk"), QStringLiteral("Co se má tisknout?"));
    if (radek < -1)
        return;
    QPrinter printer(QPrinter::HighResolution);
    printer.setPageLayout(TTisk::Stranka());
    // The job name matches the proposed PDF name, e.g. "Stavba_SO_01_2".
    printer.setDocName(QFileInfo(NavrhCesty(radek, QStringLiteral("pdf"))).completeBaseName());
    // The preview paints while it is shown: a box in the middle of that would
    // come back into it, so the reason waits until it is closed.
    QString chyba;
    QPrintPreviewDialog preview(&printer, FOkno);
    preview.setObjectName(QStringLiteral("FrmNahledTisku"));
    preview.setWindowTitle(QStringLiteral("Náhled tisku"));
    preview.resize(900, 700);
    // The handler can run for each repaint of the preview; it stores a reason by reference, and
    // the latest one is shown after the dialog closes.
    connect(&preview, &QPrintPreviewDialog::paintRequested, &preview, [&](QPrinter* target) {
        try {
            TTisk::Vykresli(*target, FDokument, radek);
        } catch (const EVymena& e) {
            chyba = e.Zprava();
        }
    });
    TDialogService::Instance().RunDialog(preview);
    if (!chyba.isEmpty())
        ShowWarning(chyba);
}

void TVymenaController::Pdf()
{
    CommitPendingEdits(FOkno);
    const int radek = ZvolRozsah(QStringLiteral("Uložit PDF"), QStringLiteral("Co se má uložit do PDF?"));
    if (radek < -1)
        return;
    const QString path = TDialogService::Instance().AskSaveFileName(
        NavrhCesty(radek, QStringLiteral("pdf")), QStringLiteral("Dokument PDF (*.pdf)|*.pdf"), QStringLiteral("pdf"));
    if (path.isEmpty())
        return;
    const QString chyba = SCekanim([&] { TTisk::Pdf(path, FDokument, radek); });
    if (!chyba.isEmpty()) {
        TOnExceptionObj::ShowStop(chyba);
        return;
    }
    // Like the export, the PDF moves the folder where later proposals start.
    FPosledniVystup = QFileInfo(path).absolutePath();
    ShowInfo(QStringLiteral("PDF bylo uloženo do souboru\r\n%1").arg(QDir::toNativeSeparators(path)));
}
