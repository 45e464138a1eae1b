#pragma once

#include "document/TKalkulaDokument.h"

#include <QEvent>
#include <QMainWindow>
#include <functional>

class QAction;
class QLabel;
class QMimeData;
class QProgressBar;
class QUndoStack;
class TCenikController;
class TPorovnaniController;
class TEditaceController;
class TFrmHledat;
class TFrmKontrolaOceneni;
class TFrmKontrolaOdevzdani;
class TFrmOceneniPolozek;
class TNavigace;
class TNedavneSoubory;
class QToolBar;
class TSouborController;
class TTreeTableModel;
class TVymenaController;
class TcxQORDBTreeList;

/// The main window: the menu bar, the navigation with its pages (TNavigace)
/// and the status bar over at most one open document; the work is the
/// controllers' (file, editing, exchange), the window connects them.
class TFrmMain final : public QMainWindow {
    Q_OBJECT

public:
    /// Posted to itself: the first open once the window is on screen.
    static constexpr QEvent::Type WM_START_OPEN = static_cast<QEvent::Type>(41990);

    /// startFile: the first command-line argument (empty: none).
    explicit TFrmMain(const QString& startFile, QWidget* parent = nullptr);
    ~TFrmMain() override;

    /// Opens and loads a file (TSouborController). A file that does not
    /// open is told once; the window is usable again, and a silent EAbort
    /// tells the caller.
    void OtevriSoubor(const QString& path);
    /// Sets the change flag and status panel 5.
    void NastavZmenu(bool modified);
    /// The open file's name before the program's (only the program's without one).
    void NastavTitulek(const QString& path);
    /// True when the document may be dropped (saved, or the user said so).
    bool DotazUlozitZmeny();
    /// Validates the open file on disk against Kalkula.xsd beside the program;
    /// errors are always shown, the success only when interactive.
    bool KontrolaStruktury(bool interactive);
    /// Where the schema is looked for (the program's folder unless set).
    void SetSchemaPath(const QString& path);

    TKalkulaDokument& Dokument() { return FDokument; }
    bool EditingEnabled() const { return FEditingEnabled; }

    /// Pastes a column from the clipboard down the items grid from the focused
    /// cell of "Cena/MJ" or "Obchodní název": one step of undo.
    void VlozSloupec();
    /// The file a drag brings, when it is one Kalkula file; empty otherwise.
    static QString SouborZPretazeni(const QMimeData* data);
    // The navigation tree, for the focus benchmark and the tests; the other
    // parts tests find by name (tests/TWindowDriver.h).
    TcxQORDBTreeList* Tree() const;
    TTreeTableModel* TreeModel() const;
    /// A page of the detail tabs by its name ("tabPolozka").
    QWidget* Page(const char* name) const;

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    void customEvent(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void CreateActions();
    void CreateControllers();
    void CreateMenuBar();
    void CreateStatusBar();
    /// The bar's buttons with their text where there is room.
    void PopisyNastroju();
    /// The action runs its work after the value still in an editor is written.
    void PoPotvrzeni(QAction* action, std::function<void()> prace);
    /// A list beside the window (made by vytvor at the first call, then
    /// kept): placed off the grid, shown and raised.
    template <class TOkno, class TVytvor>
    TOkno* UkazBocniOkno(TOkno*& okno, TVytvor vytvor);

    void actOpenExecute();
    /// Save, Save As, export, import and print: what needs a file that loaded.
    void PovolSoubor(bool povolit);
    /// Places a list that jumps into the grid where it does not cover it, and
    /// gives it the window's save and undo keys.
    void UmistiMimoMrizku(QWidget* okno) const;
    /// What the window remembers: size, place, splitter, columns, recent files.
    void UlozNastaveni() const;
    void NactiNastaveni();

    TKalkulaDokument FDokument;
    QString FStartFile;
    bool FEditingEnabled = false;
    bool FShown = false;
    bool FLoading = false;

    QAction* FActOpen = nullptr;
    QAction* FActSave = nullptr;
    QAction* FActSaveAs = nullptr;
    QAction* FActKontrola = nullptr;
    QAction* FActHelp = nullptr;
    QAction* FActOAplikaci = nullptr;
    QAction* FActUndo = nullptr;
    QAction* FActRedo = nullptr;
    QAction* FActKontrolaOceneni = nullptr;
    QAction* FActHledat = nullptr;
    QAction* FActOceneniPolozek = nullptr;
    QAction* FActCenik = nullptr;
    QAction* FActCenikUlozit = nullptr;
    QAction* FActCenikDoplnit = nullptr;
    QAction* FActCenikOkno = nullptr;
    QAction* FActCenikNastaveni = nullptr;
    QAction* FActPorovnat = nullptr;
    QAction* FActPrevzitCeny = nullptr;
    QAction* FActExport = nullptr;
    QAction* FActImportCen = nullptr;
    QAction* FActTisk = nullptr;
    QAction* FActPdf = nullptr;
    QAction* FActOdevzdani = nullptr;
    QAction* FActPrirazka = nullptr;
    QUndoStack* FUndo = nullptr;
    TNedavneSoubory* FNedavne = nullptr;
    TFrmKontrolaOceneni* FKontrolaOceneni = nullptr;
    TFrmHledat* FHledat = nullptr;
    TFrmKontrolaOdevzdani* FOdevzdani = nullptr;
    TFrmOceneniPolozek* FOceneniPolozek = nullptr;
    QProgressBar* FProgress = nullptr;
    QLabel* FProgressLabel = nullptr;
    QLabel* FCenikStav = nullptr;
    QLabel* FPanels[5] = {};

    TSouborController* FSoubor = nullptr;
    TEditaceController* FEditace = nullptr;
    TVymenaController* FVymena = nullptr;
    TCenikController* FCenik = nullptr;
    TPorovnaniController* FPorovnani = nullptr;
    TNavigace* FNavigace = nullptr;
    QToolBar* FNastroje = nullptr;
};
