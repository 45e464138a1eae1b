#pragma once

#include "document/TKalkulaDokument.h"
#include "document/TKalkulaView.h"
#include "treelist/TcxQORDBTreeList.h"

#include <QEvent>
#include <QHash>
#include <QMainWindow>

class QAction;
class QMimeData;
class QProgressBar;
class QSplitter;
class QUndoStack;
class TNedavneSoubory;
class TFrmHledat;
class TFrmKontrolaOceneni;
class TPageRekapitulace;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QTabWidget;
class QTableView;
class TFrameKontakt;
class TVymenaController;
class TSouborController;
class TEditaceController;
class TRecordTableModel;
class TTreeTableModel;

/// The main window: the navigation tree on the left, the detail pages on the
/// right, the menu bar and the status bar; over at most one open document.
class TFrmMain final : public QMainWindow, public TKalkulaView {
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
    /// Focuses the item's part and its row in the items grid, with the cursor
    /// in the cell to fill (the price, or the trade name when only that lacks).
    void SkocNaPolozku(const TRekapitulace::TNalez& nalez);
    /// The file a drag brings, when it is one Kalkula file; empty otherwise.
    static QString SouborZPretazeni(const QMimeData* data);
    // The navigation tree, for the focus benchmark and the tests; the other
    // parts tests find by name (tests/TWindowDriver.h).
    TcxQORDBTreeList* Tree() const { return FTree; }
    TTreeTableModel* TreeModel() const { return FTreeModel; }
    /// A page of the detail tabs by its name ("tabPolozka").
    QWidget* Page(const char* name) const;

    /// Shows the page of the focused tree row and reads what lies below it.
    void TreeFocusedNodeChanged();
    /// The focused item changed: its quantity lines, description, classification.
    void tvPolFocusedRecordChanged();
    /// The focused cost changed: its description.
    void tvVRNFocusedRecordChanged();
    /// Fills the page's plain text fields (not the contact frames) from the
    /// element's attributes of their names without the leading "e".
    void FillTextComponents(const pugi::xml_node& element, QWidget* page);

    // Write-back of the editable places; each does nothing before a file is open.
    void tvPolJCenaPropertiesEditValueChanged(int record, const QVariant& value);
    void tvPolObchNazevPropertiesEditValueChanged(int record, const QVariant& value);
    void tvVRNCenaPropertiesEditValueChanged(int record, const QVariant& value);
    void FrameKontaktZhotovitelePropertiesEditValueChanged(QLineEdit* field);

    // TKalkulaView
    void SetStatusPanel(int panel, const QString& text) override;
    void FillKontakt(TKontaktKind kind, const QStringList& values, int nodeIndex) override;
    void SetPolozkaPopis(const QString& text) override;
    void SetVRNPopis(const QString& text) override;

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    void customEvent(QEvent* event) override;

private:
    void CreateActions();
    void CreateMenuBar();
    void CreatePages();
    void CreateStatusBar();
    void ShowTreeRow(QWidget* page);
    void SetDeferMemos(bool defer);

    void actOpenExecute();
    void actKontrolaExecute();
    void actHelpExecute();
    void actOAplikaciExecute();
    /// Save, Save As, export, import and print: what needs a file that loaded.
    void PovolSoubor(bool povolit);
    /// Places a list that jumps into the grid where it does not cover it.
    void UmistiMimoMrizku(QWidget* okno) const;
    void StartOpen();
    /// What the window remembers: size, place, splitter, columns, recent files.
    void UlozNastaveni() const;
    void NactiNastaveni();
    /// After an undo or redo: what shows the changed elements follows.
    void PoObnoveni(const TZmena& zmena);
    void EditDone(bool enter, int column);
    void PostEditDone(int column);

    TKalkulaDokument FDokument;
    QString FStartFile;
    bool FEditingEnabled = false;
    // The last structure check found the file not well-formed.
    bool FTreeFocusAttached = true;
    bool FShown = false;
    bool FPolFocusAttached = true;
    // While a part or bill is read, each description would replace the memo's
    // text in turn (ten thousand layouts): only the last one is shown.
    bool FDeferMemos = false;
    QString FPolPopis;
    QString FVRNPopis;
    bool FVRNFocusAttached = true;

    QAction* FActOpen = nullptr;
    QAction* FActSave = nullptr;
    QAction* FActSaveAs = nullptr;
    QAction* FActKontrola = nullptr;
    QAction* FActHelp = nullptr;
    QAction* FActOAplikaci = nullptr;
    QAction* FActUndo = nullptr;
    QAction* FActRedo = nullptr;
    QUndoStack* FUndo = nullptr;
    TNedavneSoubory* FNedavne = nullptr;
    QSplitter* FSplitter = nullptr;
    QAction* FActKontrolaOceneni = nullptr;
    QAction* FActHledat = nullptr;
    QAction* FActExport = nullptr;
    QAction* FActImportCen = nullptr;
    QAction* FActTisk = nullptr;
    QAction* FActPdf = nullptr;
    TPageRekapitulace* FPageRekapitulace = nullptr;
    TFrmKontrolaOceneni* FKontrolaOceneni = nullptr;
    TFrmHledat* FHledat = nullptr;
    QProgressBar* FProgress = nullptr;
    QLabel* FProgressLabel = nullptr;
    bool FLoading = false;

    TVymenaController* FVymena = nullptr;
    TSouborController* FSoubor = nullptr;
    TEditaceController* FEditace = nullptr;
    TcxQORDBTreeList* FTree = nullptr;
    TTreeTableModel* FTreeModel = nullptr;
    QTabWidget* FPg = nullptr;
    QTabWidget* FPgStavba = nullptr;
    TFrameKontakt* FFrameInvestor = nullptr;
    TFrameKontakt* FFrameProjektant = nullptr;
    TFrameKontakt* FFrameZhotovitel = nullptr;
    QPlainTextEdit* FMemPolPopis = nullptr;
    QPlainTextEdit* FMemVRNPopis = nullptr;
    QLabel* FPanels[5] = {};
    QHash<QString, QWidget*> FPages; // by object name, looked up on every focus
    QTableView* FTvPol = nullptr;
    QTableView* FTvVV = nullptr;
    QTableView* FTvVRN = nullptr;
    TcxQORDBTreeList* FTreeZatrideni = nullptr;
    QTabWidget* FPgPolozka = nullptr;
    TRecordTableModel* FPolModel = nullptr;
    TRecordTableModel* FVVModel = nullptr;
    TRecordTableModel* FVRNModel = nullptr;
    TTreeTableModel* FZatrideniModel = nullptr;
};
