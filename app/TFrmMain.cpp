#include "app/TFrmMain.h"

#include "app/PageWidgets.h"
#include "app/TApplication.h"
#include "app/TEditDoneEvent.h"
#include "app/TEditaceController.h"
#include "app/TFrameKontakt.h"
#include "app/TFrmAbout.h"
#include "app/TFrmHledat.h"
#include "app/TFrmKontrolaOceneni.h"
#include "app/THelp.h"
#include "app/TImageLists.h"
#include "app/TKontrolaStruktury.h"
#include "app/TNastaveni.h"
#include "app/TNedavneSoubory.h"
#include "app/TPageNaklady.h"
#include "app/TPagePolozky.h"
#include "app/TPageRadek.h"
#include "app/TPageRekapitulace.h"
#include "app/TPageStavba.h"
#include "app/TSouborController.h"
#include "app/TSeznamPolozek.h"
#include "app/TVymenaController.h"
#include "app/TZapisCommand.h"
#include "common/EUpozorneniAbort.h"
#include "common/Messages.h"
#include "common/PendingEdits.h"
#include "common/TKeyState.h"
#include "document/XmlNodeAccess.h"
#include "treelist/TGridDelegate.h"
#include "treelist/TRecordTableModel.h"
#include "treelist/TTreeTableModel.h"
#include "treelist/TcxQORDBTreeList.h"

#include <QClipboard>
#include <QCloseEvent>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QGuiApplication>
#include <QMenu>
#include <QMimeData>
#include <QProgressBar>
#include <QScopeGuard>
#include <QSettings>
#include <QUndoStack>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QHeaderView>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QScreen>
#include <QSplitter>
#include <QStatusBar>
#include <QTableView>
#include <QTabWidget>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

using namespace PageWidgets;

TFrmMain::TFrmMain(const QString& startFile, QWidget* parent)
    : QMainWindow(parent)
    , FDokument(this)
    , FStartFile(startFile)
{
    setObjectName(QStringLiteral("FrmMain"));
    setWindowTitle(TApplication::Title());
    setFont(QFont(QStringLiteral("Tahoma"), 8));
    CreateActions();
    CreateMenuBar();
    CreatePages();
    CreateStatusBar();
    FSoubor->NastavPrubeh(FProgress, FProgressLabel);
    for (QTabWidget* tabs : {FPg, FPgStavba})
        for (int i = 0; i < tabs->count(); ++i)
            FPages.insert(tabs->widget(i)->objectName(), tabs->widget(i));
    resize(939, 600);
    setAcceptDrops(true);
    // Ctrl+V on the items grid pastes a column.
    auto* paste = new QAction(QStringLiteral("Vložit sloupec"), FTvPol);
    paste->setObjectName(QStringLiteral("actVlozitSloupec"));
    paste->setShortcut(QKeySequence::Paste);
    paste->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    FTvPol->addAction(paste);
    connect(paste, &QAction::triggered, this, &TFrmMain::VlozSloupec);
    // With an editor open the key reaches the editor: a column is pasted all the same.
    for (QAbstractItemDelegate* delegate :
         {FTvPol->itemDelegate(), FTvPol->itemDelegateForColumn(FPolModel->ColumnOf(QStringLiteral("tvPolJCena")))})
        if (auto* grid = qobject_cast<TGridDelegate*>(delegate))
            grid->OnVlozeniSloupce = [this] { VlozSloupec(); };
    NactiNastaveni();
}

TFrmMain::~TFrmMain()
{
    // Nothing may be written into a document that is going away: open editors
    // close unwritten, the handlers stop, and the pages go while the window is
    // whole, so that no focus change of its closing reaches a handler later.
    FEditingEnabled = false;
    ClosePendingEdits(this);
    FDokument.SetView(nullptr);
    delete takeCentralWidget();
    // They listen to the totals, which go with the document before QWidget
    // would delete its children.
    delete FKontrolaOceneni;
    delete FHledat;
}

void TFrmMain::CreateActions()
{
    auto make = [this](const QString& name, const QString& caption, const QString& hint, int glyph,
                       const QList<QKeySequence>& keys = {}) {
        auto* action = new QAction(TImageLists::Menu(glyph), caption, this);
        action->setObjectName(name);
        action->setIconText(caption); // tool buttons would drop the "..."
        action->setShortcuts(keys);
        // Hints are tooltips, with the shortcut: a status tip would hide the
        // five panels.
        const QString text = hint.isEmpty() ? caption : hint;
        action->setToolTip(keys.isEmpty() ? text
                                          : QStringLiteral("%1 (%2)").arg(text, keys.first().toString(
                                                                                     QKeySequence::NativeText)));
        addAction(action); // its shortcut works whether or not a bar shows it
        return action;
    };
    FActOpen = make(QStringLiteral("actOpen"), QStringLiteral("Otevřít"), QStringLiteral("Otevřít"), 9,
                    {QKeySequence(Qt::CTRL | Qt::Key_O)});
    FActSave = make(QStringLiteral("actSave"), QStringLiteral("Uložit"), QStringLiteral("Uložit"), 10,
                    {QKeySequence(Qt::CTRL | Qt::Key_S)});
    FActSaveAs = make(QStringLiteral("actSaveAs"), QStringLiteral("Uložit jako..."), QStringLiteral("Uložit..."), 11,
                      {QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_S)});
    FActKontrola = make(QStringLiteral("actKontrola"), QStringLiteral("Kontrola struktury"), QString(), 12);
    // Not shown in the menu; F1 runs it.
    FActHelp = make(QStringLiteral("actHelp"), QStringLiteral("Nápověda"), QStringLiteral("Nápověda"), 13,
                    {QKeySequence(Qt::Key_F1)});
    FActOAplikaci = make(QStringLiteral("actOAplikaci"), QStringLiteral("O aplikaci"), QStringLiteral("O aplikaci"), 14);
    FActUndo = make(QStringLiteral("actUndo"), QStringLiteral("Zpět"), QStringLiteral("Vrátit poslední změnu"), 15,
                    {QKeySequence(Qt::CTRL | Qt::Key_Z)});
    FActRedo = make(QStringLiteral("actRedo"), QStringLiteral("Znovu"), QStringLiteral("Provést vrácenou změnu znovu"), 16,
                    {QKeySequence(Qt::CTRL | Qt::Key_Y), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z)});
    FActKontrolaOceneni = make(QStringLiteral("actKontrolaOceneni"), QStringLiteral("Kontrola ocenění"),
                               QStringLiteral("Položky bez ceny nebo bez povinného obchodního názvu"), 17);
    FActHledat = make(QStringLiteral("actHledat"), QStringLiteral("Hledat"),
                      QStringLiteral("Hledat položky podle čísla nebo názvu"), 18, {QKeySequence(Qt::CTRL | Qt::Key_F)});
    FActExport = make(QStringLiteral("actExport"), QStringLiteral("Exportovat..."),
                      QStringLiteral("Exportovat položky do sešitu Excel (XLSX) nebo do CSV"), 19);
    FActImportCen = make(QStringLiteral("actImportCen"), QStringLiteral("Importovat ceny..."),
                         QStringLiteral("Načíst jednotkové ceny ze sešitu XLSX, ODS nebo CSV"), 20);
    FActTisk = make(QStringLiteral("actTisk"), QStringLiteral("Tisk..."),
                    QStringLiteral("Náhled tisku soupisu nebo celé stavby"), 21, {QKeySequence(Qt::CTRL | Qt::Key_P)});
    FActPdf = make(QStringLiteral("actPdf"), QStringLiteral("Uložit PDF..."),
                   QStringLiteral("Uložit soupis nebo celou stavbu do PDF"), 22);
    PovolSoubor(false);
    FActKontrola->setEnabled(false);
    FActKontrolaOceneni->setEnabled(false);
    FActHledat->setEnabled(false);
    FActUndo->setEnabled(false);
    FActRedo->setEnabled(false);
    FUndo = new QUndoStack(this);
    FSoubor = new TSouborController(FDokument, FUndo, this,
                                    QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("Kalkula.xsd")),
                                    [this](bool zmena) { NastavZmenu(zmena); });
    connect(FUndo, &QUndoStack::canUndoChanged, FActUndo, &QAction::setEnabled);
    connect(FUndo, &QUndoStack::canRedoChanged, FActRedo, &QAction::setEnabled);
    connect(FActUndo, &QAction::triggered, this, [this] {
        CommitPendingEdits(this);
        FUndo->undo();
    });
    connect(FActRedo, &QAction::triggered, this, [this] {
        CommitPendingEdits(this);
        FUndo->redo();
    });
    // The change flag is the stack's: back at the saved state, no change.
    connect(FUndo, &QUndoStack::cleanChanged, this, [this](bool clean) { FDokument.NastavZmenu(!clean); });
    FDokument.OnZmena = [this](const TZmena& zmena) {
        FUndo->push(new TZapisCommand(FDokument, zmena, [this](const TZmena& applied) { PoObnoveni(applied); }));
    };
    FNedavne = new TNedavneSoubory(this);
    FActOpen->setMenu(FNedavne->Menu());
    connect(FNedavne, &TNedavneSoubory::Vybran, this, [this](const QString& path) {
        CommitPendingEdits(this);
        if (DotazUlozitZmeny())
            OtevriSoubor(path);
    });
    connect(FActOpen, &QAction::triggered, this, &TFrmMain::actOpenExecute);
    connect(FActSave, &QAction::triggered, FSoubor, &TSouborController::Uloz);
    connect(FActSaveAs, &QAction::triggered, FSoubor, [this] { FSoubor->UlozJako(); });
    connect(FActKontrola, &QAction::triggered, this, &TFrmMain::actKontrolaExecute);
    connect(FActHelp, &QAction::triggered, this, &TFrmMain::actHelpExecute);
    connect(FActOAplikaci, &QAction::triggered, this, &TFrmMain::actOAplikaciExecute);
    FVymena = new TVymenaController(FDokument, FUndo, this, [this] { return FEditingEnabled; });
    FEditace = new TEditaceController(FDokument, FUndo, this, [this] { return FEditingEnabled; },
                                      [this](int column) { PostEditDone(column); });
    connect(FActExport, &QAction::triggered, FVymena, &TVymenaController::Export);
    connect(FActImportCen, &QAction::triggered, FVymena, &TVymenaController::ImportCen);
    connect(FActTisk, &QAction::triggered, FVymena, &TVymenaController::Tisk);
    connect(FActPdf, &QAction::triggered, FVymena, &TVymenaController::Pdf);
    connect(FActKontrolaOceneni, &QAction::triggered, this, [this] {
        CommitPendingEdits(this);
        if (FDokument.Rekapitulace().PocetNedostatku() == 0) {
            ShowInfo(QStringLiteral("Všechny položky jsou oceněny a mají zadané obchodní názvy."));
            return;
        }
        if (!FKontrolaOceneni) {
            FKontrolaOceneni = new TFrmKontrolaOceneni(FDokument, this);
            connect(FKontrolaOceneni->Seznam(), &TSeznamPolozek::Skok, this, &TFrmMain::SkocNaPolozku);
            UmistiMimoMrizku(FKontrolaOceneni);
        }
        FKontrolaOceneni->show();
        FKontrolaOceneni->raise();
    });
    connect(FActHledat, &QAction::triggered, this, [this] {
        if (!FHledat) {
            FHledat = new TFrmHledat(FDokument, this);
            connect(FHledat->Seznam(), &TSeznamPolozek::Skok, this, &TFrmMain::SkocNaPolozku);
            UmistiMimoMrizku(FHledat);
        }
        FHledat->show();
        FHledat->raise();
        FHledat->Dotaz()->setFocus();
        FHledat->Dotaz()->selectAll();
    });
}

void TFrmMain::UmistiMimoMrizku(QWidget* okno) const
{
    // Beside the window where the screen has room, else over the navigation
    // tree, its size: never over the grid a double click jumps into.
    const QRect hlavni = frameGeometry();
    const QRect obrazovka = screen() ? screen()->availableGeometry() : QRect();
    const QSize velikost = okno->frameGeometry().size().expandedTo(okno->sizeHint());
    if (obrazovka.isValid() && hlavni.right() + velikost.width() <= obrazovka.right())
        okno->move(hlavni.right() + 1, hlavni.top());
    else if (obrazovka.isValid() && hlavni.left() - velikost.width() >= obrazovka.left())
        okno->move(hlavni.left() - velikost.width(), hlavni.top());
    else {
        // Narrower than its layout would have it: its lists scroll.
        if (okno->layout())
            okno->layout()->setSizeConstraint(QLayout::SetNoConstraint);
        okno->setMinimumSize(0, 0);
        okno->setGeometry(QRect(FTree->mapToGlobal(QPoint(0, 0)), FTree->size()));
    }
}

void TFrmMain::CreateMenuBar()
{
    // One docked row that cannot be moved, closed or customised.
    auto* bar = new QToolBar(QStringLiteral("Hlavní nabídka"), this);
    bar->setObjectName(QStringLiteral("MainMenu"));
    bar->setMovable(false);
    bar->setFloatable(false);
    bar->setContextMenuPolicy(Qt::PreventContextMenu);
    bar->toggleViewAction()->setEnabled(false);
    bar->setIconSize(QSize(16, 16));
    bar->addAction(FActOpen);
    bar->addSeparator();
    bar->addAction(FActSave);
    bar->addAction(FActSaveAs);
    bar->addSeparator();
    bar->addAction(FActUndo);
    bar->addAction(FActRedo);
    bar->addSeparator();
    bar->addAction(FActKontrola);
    bar->addAction(FActKontrolaOceneni);
    bar->addAction(FActHledat);
    bar->addSeparator();
    bar->addAction(FActExport);
    bar->addAction(FActImportCen);
    bar->addAction(FActTisk);
    bar->addAction(FActPdf);
    bar->addSeparator();
    bar->addAction(FActOAplikaci);
    for (QAction* action : {FActOpen, FActSave, FActSaveAs, FActKontrola, FActKontrolaOceneni, FActHledat})
        if (auto* button = qobject_cast<QToolButton*>(bar->widgetForAction(action)))
            button->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    if (auto* button = qobject_cast<QToolButton*>(bar->widgetForAction(FActOAplikaci)))
        button->setToolButtonStyle(Qt::ToolButtonTextOnly);
    // The files opened last, under "Otevřít".
    if (auto* button = qobject_cast<QToolButton*>(bar->widgetForAction(FActOpen)))
        button->setPopupMode(QToolButton::MenuButtonPopup);
    addToolBar(Qt::TopToolBarArea, bar);
    setContextMenuPolicy(Qt::NoContextMenu);
}

void TFrmMain::CreatePages()
{
    auto* splitter = new QSplitter(Qt::Horizontal, this);
    FSplitter = splitter;
    splitter->setObjectName(QStringLiteral("Splitter"));
    splitter->setHandleWidth(8);
    splitter->setChildrenCollapsible(false);

    auto* left = new QWidget(splitter);
    left->setObjectName(QStringLiteral("PanelLeft"));
    auto* leftLayout = new QVBoxLayout(left);
    leftLayout->setContentsMargins(0, 0, 0, 0);
    FTreeModel = new TTreeTableModel(FDokument.Tree(), QStringLiteral("KeyID"), QStringLiteral("ParentID"),
                                     {{QStringLiteral("Cislo"), QStringLiteral("Číslo")},
                                      {QStringLiteral("Nazev"), QStringLiteral("Název")},
                                      {QStringLiteral("KeyID"), QStringLiteral("KeyID")},
                                      {QStringLiteral("ParentID"), QStringLiteral("ParentID")},
                                      {QStringLiteral("ICO"), QStringLiteral("ICO")},
                                      {QStringLiteral("Typ"), QStringLiteral("Typ")}},
                                     left);
    FTreeModel->SetImageProvider([](const TRecordTable& table, int record) {
        return TImageLists::Tree(table.Value(record, table.FieldIndex(u"ICO")).toInt());
    });
    // Incremental search on "Číslo", no sorting, columns sized to the width.
    TcxQORDBTreeList::TOptions options;
    options.IncSearchItem = 0;
    FTree = new TcxQORDBTreeList(FTreeModel, {{100, true}, {248, true}, {0, false}, {0, false}, {0, false}, {0, false}},
                                 options, left);
    FTree->setObjectName(QStringLiteral("Tree"));
    FTree->setEditTriggers(QAbstractItemView::NoEditTriggers);
    FTree->setSelectionBehavior(QAbstractItemView::SelectRows);
    FTree->setSelectionMode(QAbstractItemView::SingleSelection);
    FTree->setTextElideMode(Qt::ElideRight);
    FTree->setUniformRowHeights(true);
    leftLayout->addWidget(FTree);
    // A click in another cell of the same row is no new row: nothing is read again.
    connect(FTree->selectionModel(), &QItemSelectionModel::currentRowChanged, this, [this] {
        if (FTreeFocusAttached)
            TreeFocusedNodeChanged();
    });

    FPg = new QTabWidget(splitter);
    FPg->setObjectName(QStringLiteral("pg"));

    auto* tabStavba = new TPageStavba;
    FPgStavba = tabStavba->Pages();
    FFrameInvestor = tabStavba->FrameInvestor();
    FFrameProjektant = tabStavba->FrameProjektant();
    FFrameZhotovitel = tabStavba->FrameZhotovitel();
    connect(FFrameZhotovitel, &TFrameKontakt::FieldEdited, this, &TFrmMain::FrameKontaktZhotovitelePropertiesEditValueChanged);
    FPg->addTab(tabStavba, QStringLiteral("Stavba"));

    FPg->addTab(new TPageRadek(QStringLiteral("tabObjekt"),
                               {QStringLiteral("eCisloJKSO"), QStringLiteral("eNazevJKSO"),
                                QStringLiteral("eCharakteristika"), QStringLiteral("eDruhStavebniAkce")}),
                QStringLiteral("Objekt"));
    FPg->addTab(new TPageRadek(QStringLiteral("tabRozpocet"), {}), QStringLiteral("Soupis"));
    FPg->addTab(new TPageRadek(QStringLiteral("tabDil"), {}), QStringLiteral("Díl"));

    auto* tabPolozka = new TPagePolozky(FDokument);
    FPolModel = tabPolozka->PolModel();
    FTvPol = tabPolozka->TvPol();
    FPgPolozka = tabPolozka->PgPolozka();
    FMemPolPopis = tabPolozka->MemPolPopis();
    FZatrideniModel = tabPolozka->ZatrideniModel();
    FTreeZatrideni = tabPolozka->TreeZatrideni();
    FVVModel = tabPolozka->VVModel();
    FTvVV = tabPolozka->TvVV();
    FPolModel->OnEdit = [this](int record, int column, const QVariant& value) {
        if (column == FPolModel->ColumnOf(QStringLiteral("tvPolJCena")))
            tvPolJCenaPropertiesEditValueChanged(record, value);
        else if (column == FPolModel->ColumnOf(QStringLiteral("tvPolObchNazev")))
            tvPolObchNazevPropertiesEditValueChanged(record, value);
    };
    connect(tabPolozka, &TPagePolozky::CurrentItemChanged, this, [this] {
        if (FPolFocusAttached)
            tvPolFocusedRecordChanged();
    });
    FPg->addTab(tabPolozka, QStringLiteral("Položky"));

    auto* tabVRN = new TPageNaklady(FDokument);
    FVRNModel = tabVRN->VRNModel();
    FTvVRN = tabVRN->TvVRN();
    FMemVRNPopis = tabVRN->MemVRNPopis();
    FVRNModel->OnEdit = [this](int record, int, const QVariant& value) { tvVRNCenaPropertiesEditValueChanged(record, value); };
    connect(tabVRN, &TPageNaklady::CurrentCostChanged, this, [this] {
        if (FVRNFocusAttached)
            tvVRNFocusedRecordChanged();
    });
    FPg->addTab(tabVRN, QStringLiteral("Náklady"));

    FPageRekapitulace = new TPageRekapitulace(FDokument);
    FPg->addTab(FPageRekapitulace, QStringLiteral("Rekapitulace"));

    auto* tabNic = new QWidget;
    tabNic->setObjectName(QStringLiteral("tabNic"));
    auto* nicLayout = new QVBoxLayout(tabNic);
    auto* start = new QLabel(QStringLiteral("Začtěte oteřením souboru pomocí talčítka \"Otevřít\""), tabNic);
    start->setObjectName(QStringLiteral("PanelStart"));
    start->setAlignment(Qt::AlignCenter);
    start->setFrameShape(QFrame::Panel);
    start->setFrameShadow(QFrame::Raised);
    nicLayout->addWidget(start);
    FPg->addTab(tabNic, QString());

    for (QWidget* page : {static_cast<QWidget*>(tabStavba), static_cast<QWidget*>(tabPolozka),
                          static_cast<QWidget*>(tabVRN)})
        Highlight(FPg, page);

    splitter->addWidget(left);
    splitter->addWidget(FPg);
    splitter->setStretchFactor(0, 0);
    splitter->setStretchFactor(1, 1);
    splitter->setSizes({260, 939 - 260 - 8});
    setCentralWidget(splitter);
}

void TFrmMain::CreateStatusBar()
{
    static const int widths[5] = {300, 120, 120, 120, 120};
    for (int i = 0; i < 5; ++i) {
        FPanels[i] = new QLabel(this);
        FPanels[i]->setObjectName(QStringLiteral("StatusPanel%1").arg(i + 1));
        FPanels[i]->setFixedWidth(widths[i]);
        FPanels[i]->setFrameShape(QFrame::StyledPanel);
        FPanels[i]->setFrameShadow(QFrame::Sunken);
        statusBar()->addWidget(FPanels[i]);
    }
    // Shown only while a large file is read or checked.
    FProgressLabel = new QLabel(this);
    FProgressLabel->setObjectName(QStringLiteral("ProgressLabel"));
    FProgress = new QProgressBar(this);
    FProgress->setObjectName(QStringLiteral("Progress"));
    FProgress->setFixedWidth(160);
    FProgress->setTextVisible(false);
    statusBar()->addPermanentWidget(FProgressLabel);
    statusBar()->addPermanentWidget(FProgress);
    FProgressLabel->hide();
    FProgress->hide();
    statusBar()->setSizeGripEnabled(true);
}

QWidget* TFrmMain::Page(const char* name) const
{
    return FPages.value(QString::fromLatin1(name));
}

void TFrmMain::SetStatusPanel(int panel, const QString& text)
{
    if (panel >= 1 && panel <= 5)
        FPanels[panel - 1]->setText(text);
}

void TFrmMain::FillKontakt(TKontaktKind kind, const QStringList& values, int nodeIndex)
{
    switch (kind) {
    case TKontaktKind::Investor:
        FFrameInvestor->Fill(values, nodeIndex);
        break;
    case TKontaktKind::Projektant:
        FFrameProjektant->Fill(values, nodeIndex);
        break;
    case TKontaktKind::Zhotovitel:
        FFrameZhotovitel->Fill(values, nodeIndex);
        break;
    }
}

void TFrmMain::SetPolozkaPopis(const QString& text)
{
    FPolPopis = text;
    if (!FDeferMemos)
        FMemPolPopis->setPlainText(text);
}

void TFrmMain::SetVRNPopis(const QString& text)
{
    FVRNPopis = text;
    if (!FDeferMemos)
        FMemVRNPopis->setPlainText(text);
}

void TFrmMain::SetDeferMemos(bool defer)
{
    FDeferMemos = defer;
    if (defer)
        return;
    if (FMemPolPopis->toPlainText() != FPolPopis)
        FMemPolPopis->setPlainText(FPolPopis);
    if (FMemVRNPopis->toPlainText() != FVRNPopis)
        FMemVRNPopis->setPlainText(FVRNPopis);
}

void TFrmMain::NastavZmenu(bool modified)
{
    FDokument.NastavZmenu(modified);
}

void TFrmMain::showEvent(QShowEvent* event)
{
    QMainWindow::showEvent(event);
    if (FShown)
        return;
    FShown = true;
    // FormShow: only the start page, then the first open once on screen.
    for (int i = 0; i < FPg->count(); ++i)
        ShowTab(FPg, i, FPg->widget(i) == Page("tabNic"));
    FPg->setCurrentWidget(Page("tabNic"));
    QCoreApplication::postEvent(this, new QEvent(WM_START_OPEN));
}

void TFrmMain::customEvent(QEvent* event)
{
    if (event->type() == WM_START_OPEN) {
        if (!FLoading) // a file is being opened already
            StartOpen();
    }
    else if (event->type() == TEditDoneEvent::WM_EDIT_DONE)
        EditDone(static_cast<TEditDoneEvent*>(event)->Enter(), static_cast<TEditDoneEvent*>(event)->Column());
    else
        QMainWindow::customEvent(event);
}

void TFrmMain::StartOpen()
{
    if (!FStartFile.isEmpty())
        OtevriSoubor(FStartFile); // no question, no dialog, no test that it exists
    else
        FActOpen->trigger();
}

void TFrmMain::closeEvent(QCloseEvent* event)
{
    // Ignored until the question says otherwise: an error on the way must
    // not let the window close with unsaved changes.
    event->ignore();
    // A value still in an editor is a change the question must know of.
    CommitPendingEdits(this);
    if (DotazUlozitZmeny()) {
        UlozNastaveni();
        event->accept();
    }
}

void TFrmMain::UlozNastaveni() const
{
    auto settings = TNastaveni::Otevri();
    settings->setValue(QStringLiteral("Okno/Geometrie"), saveGeometry());
    settings->setValue(QStringLiteral("Okno/Rozdeleni"), FSplitter->saveState());
    settings->setValue(QStringLiteral("Okno/Strom"), FTree->SaveState());
    settings->setValue(QStringLiteral("Okno/Zatrideni"), FTreeZatrideni->SaveState());
    settings->setValue(QStringLiteral("Okno/Polozky"), FTvPol->horizontalHeader()->saveState());
    settings->setValue(QStringLiteral("Okno/Naklady"), FTvVRN->horizontalHeader()->saveState());
    settings->setValue(QStringLiteral("Okno/Vymery"), FTvVV->horizontalHeader()->saveState());
    FNedavne->Uloz(*settings);
}

void TFrmMain::NactiNastaveni()
{
    auto settings = TNastaveni::Otevri();
    restoreGeometry(settings->value(QStringLiteral("Okno/Geometrie")).toByteArray());
    FSplitter->restoreState(settings->value(QStringLiteral("Okno/Rozdeleni")).toByteArray());
    FTree->RestoreState(settings->value(QStringLiteral("Okno/Strom")).toByteArray());
    FTreeZatrideni->RestoreState(settings->value(QStringLiteral("Okno/Zatrideni")).toByteArray());
    FTvPol->horizontalHeader()->restoreState(settings->value(QStringLiteral("Okno/Polozky")).toByteArray());
    FTvVRN->horizontalHeader()->restoreState(settings->value(QStringLiteral("Okno/Naklady")).toByteArray());
    FTvVV->horizontalHeader()->restoreState(settings->value(QStringLiteral("Okno/Vymery")).toByteArray());
    FNedavne->Nacti(*settings);
}

void TFrmMain::dragEnterEvent(QDragEnterEvent* event)
{
    if (!SouborZPretazeni(event->mimeData()).isEmpty())
        event->acceptProposedAction();
}

void TFrmMain::dropEvent(QDropEvent* event)
{
    const QString path = SouborZPretazeni(event->mimeData());
    if (path.isEmpty())
        return;
    event->acceptProposedAction();
    CommitPendingEdits(this);
    if (DotazUlozitZmeny())
        OtevriSoubor(path);
}

QString TFrmMain::SouborZPretazeni(const QMimeData* data)
{
    return TSouborController::SouborZPretazeni(data);
}

void TFrmMain::PoObnoveni(const TZmena& zmena)
{
    // The contractor's fields are its own display: they take the attributes again.
    for (const TZmenaAtributu& z : zmena) {
        if (!NameIs(z.Element, "SUBJEKT") || FDokument.NodeList().At(FFrameZhotovitel->Tag()) != z.Element)
            continue;
        QStringList values;
        for (const QString& field : TKalkulaView::KontaktFields())
            values << GetAttributeText(z.Element, field.toUtf8().constData());
        FFrameZhotovitel->Fill(values, FFrameZhotovitel->Tag());
        break;
    }
}

void TFrmMain::SkocNaPolozku(const TRekapitulace::TNalez& nalez)
{
    // Its part focused as a click does, then its row, in the cell to fill.
    FTree->setCurrentIndex(FTreeModel->IndexOfRecord(nalez.Dil));
    FPg->setCurrentWidget(Page("tabPolozka"));
    const int column = FPolModel->ColumnOf(nalez.Neoceneno || !nalez.ChybiObchNazev ? QStringLiteral("tvPolJCena")
                                                                                     : QStringLiteral("tvPolObchNazev"));
    FTvPol->setCurrentIndex(FPolModel->index(nalez.Poradi, column));
    FTvPol->scrollTo(FTvPol->currentIndex());
    activateWindow();
    FTvPol->setFocus();
}

void TFrmMain::VlozSloupec()
{
    FEditace->VlozSloupec(FTvPol, FPolModel, QGuiApplication::clipboard()->text());
}

void TFrmMain::OtevriSoubor(const QString& path)
{
    // Nothing of the previous file may show as if it belonged to this one.
    for (int panel = 2; panel <= 4; ++panel)
        SetStatusPanel(panel, QString());
    for (TFrameKontakt* frame : {FFrameInvestor, FFrameProjektant, FFrameZhotovitel})
        frame->Clear();

    FTreeFocusAttached = false;
    FUndo->clear();
    FLoading = true;
    auto loading = qScopeGuard([this] { FLoading = false; });
    const std::unique_ptr<TSouborController::TOtevirani> otevirani = FSoubor->Otevri(path);
    const std::exception_ptr loadError = otevirani->Nacteni();
    if (!loadError) {
        FNedavne->Pridej(path);
        auto settings = TNastaveni::Otevri();
        FNedavne->Uloz(*settings);
    }
    FTree->expandAll();
    // The indentation of parts would eat the numbers' 100 pixels.
    FTree->resizeColumnToContents(0);
    FTree->header()->resizeSection(0, std::max(100, FTree->header()->sectionSize(0)));
    if (loadError) {
        // The empty document of a failed file must never be saved over it,
        // nor exported, printed, checked for prices or searched as if it were
        // the file.
        PovolSoubor(false);
        FActKontrolaOceneni->setEnabled(false);
        FActHledat->setEnabled(false);
    } else {
        PovolSoubor(true);
        FActKontrola->setEnabled(true);
        FActKontrolaOceneni->setEnabled(true);
        FActHledat->setEnabled(true);
    }
    // Contact data can be written only into a contractor that exists.
    FFrameZhotovitel->SetEditable(FFrameZhotovitel->Tag() >= 0);

    // The final part, whether the load succeeded or not; each step only
    // when the one before returned normally.
    FTree->setCurrentIndex(FTreeModel->IndexOfRecord(FDokument.Tree().RecNo()));
    FTreeFocusAttached = true;
    TreeFocusedNodeChanged();
    if (loadError) {
        FEditingEnabled = true;
        otevirani->Selhalo(loadError);
    }
    if (!otevirani->MaSchema()) {
        // A missing schema is reported, but edits must still be written back.
        FEditingEnabled = true;
        RaiseNotice(TKontrolaStruktury::ChybiSchema());
    }
    if (otevirani->Kontrola()) {
        // The check read a file that is not XML after all (it changed on the
        // disk since, say): what it said counts as a failed open.
        FDokument.VymazData();
        FDokument.Document().Clear();
        PovolSoubor(false);
    }
    FEditingEnabled = true;
}

bool TFrmMain::DotazUlozitZmeny()
{
    return FSoubor->DotazUlozitZmeny();
}

void TFrmMain::actOpenExecute()
{
    CommitPendingEdits(this);
    if (!DotazUlozitZmeny())
        return;
    const QString path = FSoubor->ZvolSouborKOtevreni();
    if (!path.isEmpty())
        OtevriSoubor(path);
}

void TFrmMain::actKontrolaExecute()
{
    KontrolaStruktury(true);
}

void TFrmMain::SetSchemaPath(const QString& path)
{
    FSoubor->Kontrola().SetSchema(path);
}

bool TFrmMain::KontrolaStruktury(bool interactive)
{
    return FSoubor->KontrolaStruktury(interactive);
}

void TFrmMain::actHelpExecute()
{
    THelp::Open(QCoreApplication::applicationDirPath());
}

void TFrmMain::actOAplikaciExecute()
{
    TFrmAbout about(this);
    about.exec();
}

void TFrmMain::PovolSoubor(bool povolit)
{
    for (QAction* action : {FActSave, FActSaveAs, FActExport, FActImportCen, FActTisk, FActPdf})
        action->setEnabled(povolit);
}

void TFrmMain::TreeFocusedNodeChanged()
{
    TRecordTable& tree = FDokument.Tree();
    const int record = FTreeModel->RecordOf(FTree->currentIndex());
    if (record >= 0)
        tree.MoveTo(record);
    // No row (a file that failed to open): nothing to show, and nothing to
    // tell either, the open says what went wrong.
    if (tree.RecNo() < 0)
        return;
    const int node = tree.Value(tree.FieldIndex(u"Node")).toInt();
    const pugi::xml_node element = FDokument.NodeList().GetNode(node);
    if (!element)
        return;

    QWidget* target = FPg->currentWidget();
    const bool keepTotals = target == FPageRekapitulace;
    if (NameIs(element, "STAVBA")) {
        target = Page("tabStavba");
    } else if (NameIs(element, "OBJEKT")) {
        target = Page("tabObjekt");
    } else if (NameIs(element, "SOUPIS")) {
        FVRNFocusAttached = false;
        SetDeferMemos(true);
        std::exception_ptr error;
        try {
            FDokument.NactiNaklady(element);
        } catch (...) {
            error = std::current_exception();
        }
        SetDeferMemos(false);
        FVRNFocusAttached = true;
        if (error)
            std::rethrow_exception(error);
        FTvVRN->setCurrentIndex(FVRNModel->index(FDokument.VRN().RecNo(), 1));
        if (FDokument.VRN().RecNo() < 0)
            tvVRNFocusedRecordChanged();
        target = Page("tabRozpocet");
    } else if (NameIs(element, "DIL")) {
        FPolFocusAttached = false;
        SetDeferMemos(true);
        std::exception_ptr error;
        try {
            FDokument.NactiDil(element);
        } catch (...) {
            error = std::current_exception();
        }
        SetDeferMemos(false);
        FPolFocusAttached = true;
        if (error)
            std::rethrow_exception(error);
        // The first item, as a click on it: its lines and classification.
        if (FDokument.Pol().RecNo() >= 0)
            FTvPol->setCurrentIndex(FPolModel->index(FDokument.Pol().RecNo(), std::max(0, FTvPol->currentIndex().column())));
        if (FTvPol->currentIndex().row() != FDokument.Pol().RecNo() || FDokument.Pol().RecNo() < 0)
            tvPolFocusedRecordChanged();
        FTreeZatrideni->expandAll();
        target = Page("tabPolozka");
    }

    const int targetIndex = FPg->indexOf(target);
    for (int i = 0; i < FPg->count(); ++i) {
        QWidget* page = FPg->widget(i);
        const bool visible = page == target || (page == Page("tabDil") && target == Page("tabPolozka"))
            || (page == Page("tabVRN") && target == Page("tabRozpocet") && FDokument.VRN().RecordCount() > 0)
            || page == FPageRekapitulace;
        ShowTab(FPg, i, visible);
    }
    // A user who reads the totals while walking the tree stays on them.
    if (!keepTotals)
        FPg->setCurrentIndex(targetIndex);
    FPageRekapitulace->Zobraz(tree.RecNo());
    ShowTreeRow(target);
    FillTextComponents(element, target);
}

void TFrmMain::ShowTreeRow(QWidget* page)
{
    // The fields bound to the tree row: number, name, description.
    TRecordTable& tree = FDokument.Tree();
    QWidget* fields = page == Page("tabStavba") ? Page("tabZakladni") : page == Page("tabPolozka") ? Page("tabDil") : page;
    if (!fields)
        return;
    for (QLineEdit* edit : fields->findChildren<QLineEdit*>()) {
        if (edit->objectName() == u"Cislo" || edit->objectName() == u"Nazev")
            edit->setText(tree.Value(edit->objectName()).toString());
    }
    if (auto* popis = fields->findChild<QPlainTextEdit*>(QStringLiteral("Popis")))
        popis->setPlainText(tree.Value(QStringView(u"Popis")).toString());
}

void TFrmMain::FillTextComponents(const pugi::xml_node& element, QWidget* page)
{
    if (!page)
        return;
    try {
        for (QLineEdit* edit : page->findChildren<QLineEdit*>()) {
            const QString name = edit->objectName();
            if (!name.startsWith(u'e') || name.size() < 2)
                continue;
            bool inFrame = false;
            for (QWidget* w = edit->parentWidget(); w && w != page; w = w->parentWidget())
                inFrame = inFrame || qobject_cast<TFrameKontakt*>(w);
            if (!inFrame)
                edit->setText(GetAttributeText(element, name.mid(1).toUtf8().constData()));
        }
    } catch (const std::exception& e) {
        ShowWarning(QStringLiteral("chyba v FillTextComponents\r\n") + QString::fromUtf8(e.what()));
    }
}

void TFrmMain::tvPolFocusedRecordChanged()
{
    const int record = FTvPol->currentIndex().isValid() ? FTvPol->currentIndex().row() : -1;
    if (record >= 0)
        FDokument.Pol().MoveTo(record);
    else if (FDokument.Pol().RecordCount() == 0)
        FDokument.Pol().First(); // nothing focused: the reading stops after clearing
    std::exception_ptr error;
    try {
        FDokument.NactiPolozku();
    } catch (...) {
        error = std::current_exception();
    }
    FTreeZatrideni->expandAll();
    if (error)
        std::rethrow_exception(error);
}

void TFrmMain::tvVRNFocusedRecordChanged()
{
    const int record = FTvVRN->currentIndex().isValid() ? FTvVRN->currentIndex().row() : -1;
    if (record >= 0)
        FDokument.VRN().MoveTo(record);
    FDokument.NactiPopisNakladu();
}


void TFrmMain::PostEditDone(int column)
{
    QCoreApplication::postEvent(this, new TEditDoneEvent(IsKeyDown(Qt::Key_Return), column));
}

void TFrmMain::tvPolJCenaPropertiesEditValueChanged(int record, const QVariant& value)
{
    FEditace->Zapis([&](TKalkulaDokument& d) { return d.ZapisJCenu(record, value.toDouble()); }, 0);
}

void TFrmMain::tvPolObchNazevPropertiesEditValueChanged(int record, const QVariant& value)
{
    FEditace->Zapis([&](TKalkulaDokument& d) { return d.ZapisObchNazev(record, value.toString()); }, 1);
}

void TFrmMain::tvVRNCenaPropertiesEditValueChanged(int record, const QVariant& value)
{
    FEditace->Zapis([&](TKalkulaDokument& d) { return d.ZapisCenuVRN(record, value.toDouble()); }, 2);
}

void TFrmMain::FrameKontaktZhotovitelePropertiesEditValueChanged(QLineEdit* field)
{
    if (!FFrameZhotovitel->Editable())
        return;
    FEditace->Zapis([&](TKalkulaDokument& d) {
        return d.ZapisKontakt(FFrameZhotovitel->Tag(), field->objectName().mid(1), field->text());
    });
}

void TFrmMain::EditDone(bool enter, int column)
{
    QTableView* grid = column == 2 ? FTvVRN : FTvPol;
    const TRecordTableModel* model = column == 2 ? FVRNModel : FPolModel;
    const int edited = model->ColumnOf(column == 0 ? QStringLiteral("tvPolJCena")
                                       : column == 1 ? QStringLiteral("tvPolObchNazev")
                                                     : QStringLiteral("tvVRNCena"));
    int row = grid->currentIndex().row();
    if (enter && row + 1 <= model->rowCount() - 1)
        ++row;
    if (row >= 0)
        grid->setCurrentIndex(model->index(row, edited));
}
