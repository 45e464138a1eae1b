#include "app/TFrmMain.h"

#include "app/TApplication.h"
#include "app/TCenikController.h"
#include "app/TCenikSloupec.h"
#include "app/TEditaceController.h"
#include "app/TFrmAbout.h"
#include "app/TFrmHledat.h"
#include "app/TFrmKontrolaOceneni.h"
#include "app/TFrmKontrolaOdevzdani.h"
#include "app/TFrmPrirazka.h"
#include "app/TFrmOceneniPolozek.h"
#include "app/THelp.h"
#include "app/TImageLists.h"
#include "app/TKontrolaStruktury.h"
#include "app/TNastaveni.h"
#include "app/TRozvrzeniPohledu.h"
#include "app/TNavigace.h"
#include "app/TNedavneSoubory.h"
#include "app/TPorovnaniController.h"
#include "app/TSeznamPolozek.h"
#include "app/TSouborController.h"
#include "app/TVymenaController.h"
#include "app/TZapisCommand.h"
#include "common/EUpozorneniAbort.h"
#include "common/Messages.h"
#include "common/PendingEdits.h"
#include "common/TUmisteniOkna.h"
#include "layouts/TUlozisteRozvrzeni.h"
#include "treelist/TExportPohledu.h"
#include "treelist/TGridDelegate.h"
#include "treelist/TRecordTableModel.h"
#include "treelist/TcxQORDBTreeList.h"

#include <QClipboard>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QGuiApplication>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QMenu>
#include <QProgressBar>
#include <QScopeGuard>
#include <QScreen>
#include <QSettings>
#include <QStatusBar>
#include <QTableView>
#include <QToolBar>
#include <QToolButton>
#include <QUndoStack>

TFrmMain::TFrmMain(const QString& startFile, QWidget* parent)
    : QMainWindow(parent)
    , FStartFile(startFile)
{
    setObjectName(QStringLiteral("FrmMain"));
    setWindowTitle(TApplication::Title());
    setFont(QFont(QStringLiteral("Tahoma"), 8));
    CreateActions();
    CreateControllers();
    CreateMenuBar();
    CreateStatusBar();
    FNavigace = new TNavigace(FDokument, *FEditace,
                              [this](int panel, const QString& text) {
                                  if (panel >= 1 && panel <= 5)
                                      FPanels[panel - 1]->setText(text);
                              },
                              this);
    setCentralWidget(FNavigace);
    FCenik = new TCenikController(FDokument, *FEditace, *FNavigace, [this] { return FActHledat->isEnabled(); }, this);
    FPorovnani = new TPorovnaniController(FDokument, *FEditace, *FNavigace, [this] { return FEditingEnabled; }, this);
    FPorovnani->Umisti = [this](QWidget* okno) { UmistiMimoMrizku(okno); };
    connect(FActPorovnat, &QAction::triggered, FPorovnani, &TPorovnaniController::Porovnej);
    connect(FActPrevzitCeny, &QAction::triggered, FPorovnani, &TPorovnaniController::PrevezmiCeny);
    // A book that cannot be read says so here, quietly: the grid's column
    // stays empty, and the reason is the tooltip.
    connect(FNavigace->CenikSloupec(), &TCenikSloupec::Nacteno, this, [this] {
        const QString chyba = FNavigace->CenikSloupec()->Chyba();
        FCenikStav->setToolTip(chyba);
        FCenikStav->setVisible(!chyba.isEmpty());
    });
    resize(939, 600);
    setAcceptDrops(true);
    // Ctrl+V on the items grid pastes a column.
    QTableView* tvPol = FNavigace->TvPol();
    auto* paste = new QAction(QStringLiteral("Vložit sloupec"), tvPol);
    paste->setObjectName(QStringLiteral("actVlozitSloupec"));
    paste->setShortcut(QKeySequence::Paste);
    paste->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    tvPol->addAction(paste);
    connect(paste, &QAction::triggered, this, &TFrmMain::VlozSloupec);
    // With an editor open the key reaches the editor: a column is pasted all the same.
    const int jcena = FNavigace->PolModel()->ColumnOf(QStringLiteral("tvPolJCena"));
    for (QAbstractItemDelegate* delegate : {tvPol->itemDelegate(), tvPol->itemDelegateForColumn(jcena)})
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
    // The undo stack goes with the window's children, after this destructor:
    // what it says then (the stack cleared) must not reach this window.
    disconnect(FUndo, nullptr, this, nullptr);
    ClosePendingEdits(this);
    // It marks the pages' grids and listens to the totals.
    delete FPorovnani;
    delete takeCentralWidget();
    // They listen to the totals, which go with the document before QWidget
    // would delete its children.
    delete FKontrolaOceneni;
    delete FHledat;
    delete FOdevzdani;
    delete FOceneniPolozek;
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
    FActOceneniPolozek = make(QStringLiteral("actOceneniPolozek"), QStringLiteral("Ocenění položek"),
                              QStringLiteral("Ocenit položky soupisu nebo celé stavby v jedné tabulce"), 25);
    FActExport = make(QStringLiteral("actExport"), QStringLiteral("Exportovat..."),
                      QStringLiteral("Exportovat položky do sešitu Excel (XLSX) nebo do CSV"), 19);
    FActImportCen = make(QStringLiteral("actImportCen"), QStringLiteral("Importovat ceny..."),
                         QStringLiteral("Načíst jednotkové ceny ze sešitu XLSX, ODS nebo CSV"), 20);
    FActTisk = make(QStringLiteral("actTisk"), QStringLiteral("Tisk..."),
                    QStringLiteral("Náhled tisku soupisu nebo celé stavby"), 21, {QKeySequence(Qt::CTRL | Qt::Key_P)});
    FActPdf = make(QStringLiteral("actPdf"), QStringLiteral("Uložit PDF..."),
                   QStringLiteral("Uložit soupis nebo celou stavbu do PDF"), 22);
    FActOdevzdani = make(QStringLiteral("actOdevzdani"), QStringLiteral("Kontrola před odevzdáním"),
                         QStringLiteral("Vše, kvůli čemu by soupis při odevzdání neobstál, s opravami"), 23);
    // The markup and the price book under one button: the bar of a window
    // of its first width has no room for three more.
    FActCenik = make(QStringLiteral("actCenik"), QStringLiteral("Ceny"),
                     QStringLiteral("Přirážka nebo sleva, vlastní ceník"), 24);
    FActPrirazka = make(QStringLiteral("actPrirazka"), QStringLiteral("Přirážka / sleva..."),
                        QStringLiteral("Změnit oceněné jednotkové ceny o procento"), 24);
    FActCenikUlozit = make(QStringLiteral("actCenikUlozit"), QStringLiteral("Uložit ceny do ceníku"), QString(), 0);
    FActCenikDoplnit = make(QStringLiteral("actCenikDoplnit"), QStringLiteral("Doplnit ceny z ceníku"), QString(), 0);
    FActCenikOkno = make(QStringLiteral("actCenikOkno"), QStringLiteral("Ceník..."),
                         QStringLiteral("Hledat v ceníku, mazat z něj, exportovat a importovat jej (CSV)"), 0);
    FActCenikNastaveni = make(QStringLiteral("actCenikNastaveni"), QStringLiteral("Nastavení ceníku..."),
                              QStringLiteral("Který ceník a o kolik procent se smí cena lišit"), 0);
    FActPorovnat = make(QStringLiteral("actPorovnat"), QStringLiteral("Porovnat s jiným souborem..."),
                        QStringLiteral("Co se liší od jiné verze soupisu: položky přidané, odebrané a změněné"), 0);
    FActPrevzitCeny = make(QStringLiteral("actPrevzitCeny"), QStringLiteral("Převzít ceny z jiného souboru..."),
                           QStringLiteral("Ceny oceněné jiné verze soupisu do stejných položek této"), 0);
    auto* ceny = new QMenu(this);
    ceny->addAction(FActPrirazka);
    ceny->addSeparator();
    ceny->addAction(FActCenikUlozit);
    ceny->addAction(FActCenikDoplnit);
    ceny->addSeparator();
    ceny->addAction(FActCenikOkno);
    ceny->addAction(FActCenikNastaveni);
    ceny->addSeparator();
    ceny->addAction(FActPorovnat);
    ceny->addAction(FActPrevzitCeny);
    FActCenik->setMenu(ceny);
    // What needs a file that loaded and reads its items is enabled as "Hledat";
    // the button stays enabled for the book's own window, which needs no file.
    for (QAction* action : {FActOceneniPolozek, FActOdevzdani, FActPrirazka, FActCenikUlozit, FActCenikDoplnit,
                            FActPorovnat, FActPrevzitCeny})
        connect(FActHledat, &QAction::enabledChanged, action, &QAction::setEnabled);
    PovolSoubor(false);
    for (QAction* action : {FActKontrola, FActKontrolaOceneni, FActHledat, FActUndo, FActRedo})
        action->setEnabled(false);
}

void TFrmMain::CreateControllers()
{
    FUndo = new QUndoStack(this);
    FSoubor = new TSouborController(FDokument, FUndo, this,
                                    QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("Kalkula.xsd")),
                                    [this](bool zmena) { NastavZmenu(zmena); });
    FEditace = new TEditaceController(FDokument, FUndo, this, [this] { return FEditingEnabled; },
                                      [this](int column) { FNavigace->PostEditDone(column); });
    FVymena = new TVymenaController(FDokument, FUndo, this, [this] { return FEditingEnabled; });

    connect(FUndo, &QUndoStack::canUndoChanged, FActUndo, &QAction::setEnabled);
    connect(FUndo, &QUndoStack::canRedoChanged, FActRedo, &QAction::setEnabled);
    PoPotvrzeni(FActUndo, [this] { FUndo->undo(); });
    PoPotvrzeni(FActRedo, [this] { FUndo->redo(); });
    // The change flag is the stack's: back at the saved state, no change.
    // A file another program changed on disk differs from the document too.
    connect(FUndo, &QUndoStack::cleanChanged, this, [this] { FSoubor->ObnovZnackuZmeny(); });
    FDokument.OnZmena = [this](const TZmena& zmena) {
        FUndo->push(new TZapisCommand(FDokument, zmena, [this](const TZmena& applied) { FNavigace->PoObnoveni(applied); }));
    };

    FNedavne = new TNedavneSoubory(this);
    FActOpen->setMenu(FNedavne->Menu());
    connect(FNedavne, &TNedavneSoubory::Vybran, this, [this](const QString& path) {
        CommitPendingEdits(this);
        if (DotazUlozitZmeny())
            OtevriSoubor(path);
    });
    connect(FActOpen, &QAction::triggered, this, &TFrmMain::actOpenExecute);
    connect(FActSave, &QAction::triggered, FSoubor, [this] { FSoubor->Uloz(); });
    connect(FSoubor, &TSouborController::NacistZnovu, this, [this](const QString& path) {
        CommitPendingEdits(this);
        OtevriSoubor(path);
    });
    connect(FSoubor, &TSouborController::Prejmenovan, this, [this](const QString& path) {
        FNedavne->Pridej(path);
        auto settings = TNastaveni::Otevri();
        FNedavne->Uloz(*settings);
        TExportPohledu::NastavSlozku(QFileInfo(path).absolutePath());
        NastavTitulek(path);
    });
    connect(FActSaveAs, &QAction::triggered, FSoubor, [this] { FSoubor->UlozJako(); });
    connect(FActKontrola, &QAction::triggered, this, [this] { KontrolaStruktury(true); });
    connect(FActHelp, &QAction::triggered, this, [] { THelp::Open(QCoreApplication::applicationDirPath()); });
    connect(FActOAplikaci, &QAction::triggered, this, [this] {
        TFrmAbout about(this);
        about.exec();
    });
    connect(FActExport, &QAction::triggered, FVymena, &TVymenaController::Export);
    connect(FActImportCen, &QAction::triggered, FVymena, &TVymenaController::ImportCen);
    connect(FActTisk, &QAction::triggered, FVymena, &TVymenaController::Tisk);
    connect(FActPdf, &QAction::triggered, FVymena, &TVymenaController::Pdf);
    PoPotvrzeni(FActKontrolaOceneni, [this] {
        if (FDokument.Rekapitulace().PocetNedostatku() == 0) {
            ShowInfo(QStringLiteral("Všechny položky jsou oceněny a mají zadané obchodní názvy."));
            return;
        }
        UkazBocniOkno(FKontrolaOceneni, [this] {
            auto* okno = new TFrmKontrolaOceneni(FDokument, this);
            connect(okno->Seznam(), &TSeznamPolozek::Skok, FNavigace, &TNavigace::SkocNaPolozku);
            return okno;
        });
    });
    PoPotvrzeni(FActCenikUlozit, [this] { FCenik->Uloz(); });
    PoPotvrzeni(FActCenikDoplnit, [this] { FCenik->Dopln(); });
    PoPotvrzeni(FActCenikNastaveni, [this] { FCenik->Nastaveni(); });
    connect(FActCenikOkno, &QAction::triggered, this, [this] { FCenik->Okno(); });
    PoPotvrzeni(FActOdevzdani, [this] {
        UkazBocniOkno(FOdevzdani, [this] {
            auto* okno = new TFrmKontrolaOdevzdani(FDokument, *FEditace,
                                                   [this] { return FSoubor->ZkontrolujStrukturu(); }, this);
            connect(okno, &TFrmKontrolaOdevzdani::SkokNaPolozku, FNavigace, &TNavigace::SkocNaPolozku);
            connect(okno, &TFrmKontrolaOdevzdani::SkokNaNaklad, FNavigace, &TNavigace::SkocNaNaklad);
            return okno;
        })->Zkontroluj();
    });
    PoPotvrzeni(FActPrirazka, [this] {
        TFrmPrirazka prirazka(FDokument, *FEditace, FDokument.Tree().RecNo(), FNavigace->VybranePolozky(), this);
        prirazka.exec();
        activateWindow(); // the keys go back to the window, Ctrl+S first of all
    });
    PoPotvrzeni(FActHledat, [this] {
        TFrmHledat* okno = UkazBocniOkno(FHledat, [this] {
            auto* hledat = new TFrmHledat(FDokument, this);
            connect(hledat->Seznam(), &TSeznamPolozek::Skok, FNavigace, &TNavigace::SkocNaPolozku);
            return hledat;
        });
        okno->Dotaz()->setFocus();
        okno->Dotaz()->selectAll();
    });
    connect(FActOceneniPolozek, &QAction::triggered, this, [this] {
        if (!FOceneniPolozek) {
            FOceneniPolozek = new TFrmOceneniPolozek(FDokument, *FEditace, this);
            FOceneniPolozek->addActions({FActUndo, FActRedo, FActSave}); // their keys work there too
            connect(FOceneniPolozek, &TFrmOceneniPolozek::Skok, FNavigace, &TNavigace::SkocNaPolozku);
        }
        FOceneniPolozek->Zobraz(FDokument.Tree().RecNo());
    });
}

void TFrmMain::PoPotvrzeni(QAction* action, std::function<void()> prace)
{
    // A value still in an editor belongs to the document the action works on.
    connect(action, &QAction::triggered, this, [this, prace = std::move(prace)] {
        CommitPendingEdits(this);
        prace();
    });
}

template <class TOkno, class TVytvor>
TOkno* TFrmMain::UkazBocniOkno(TOkno*& okno, TVytvor vytvor)
{
    // Made once, placed beside the window; shown and raised at every call.
    if (!okno) {
        okno = vytvor();
        UmistiMimoMrizku(okno);
    }
    okno->show();
    okno->raise();
    return okno;
}

void TFrmMain::UmistiMimoMrizku(QWidget* okno) const
{
    // A list that jumps into the grid is where the user fixes what it lists:
    // saving and undo answer their keys there too.
    okno->addActions({FActSave, FActUndo, FActRedo});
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
        // Over the tree, but never narrower than its buttons need, and on the screen.
        const QSize minimum = okno->minimumSizeHint().expandedTo(okno->minimumSize());
        const QRect strom(FNavigace->Tree()->mapToGlobal(QPoint(0, 0)),
                          FNavigace->Tree()->size().expandedTo(minimum));
        okno->setGeometry(TUmisteniOkna::Vejdi(strom, minimum, obrazovka));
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
    bar->addAction(FActOdevzdani);
    bar->addAction(FActOceneniPolozek);
    bar->addAction(FActCenik);
    if (auto* button = qobject_cast<QToolButton*>(bar->widgetForAction(FActCenik)))
        button->setPopupMode(QToolButton::InstantPopup);
    bar->addSeparator();
    bar->addAction(FActExport);
    bar->addAction(FActImportCen);
    bar->addAction(FActTisk);
    bar->addAction(FActPdf);
    bar->addSeparator();
    // The lists' design layouts, also where a list without a header could not offer it.
    QAction* rozvrzeni = bar->addAction(QStringLiteral("Obnovit výchozí rozvržení"), this, [this] {
        for (TRozvrzeniPohledu* pohled : FNavigace->findChildren<TRozvrzeniPohledu*>())
            pohled->ObnovVychozi();
    });
    rozvrzeni->setObjectName(QStringLiteral("actObnovitRozvrzeniOkna"));
    rozvrzeni->setToolTip(QStringLiteral("Sloupce všech seznamů okna tak, jak je program nastavil"));
    bar->addAction(FActOAplikaci);
    // Short captions on the bar; the menu and the tooltip keep the whole ones.
    FActOdevzdani->setIconText(QStringLiteral("Odevzdání"));
    FActOceneniPolozek->setIconText(QStringLiteral("Ocenění"));
    FActExport->setIconText(QStringLiteral("Export"));
    FActImportCen->setIconText(QStringLiteral("Import cen"));
    FActTisk->setIconText(QStringLiteral("Tisk"));
    FActPdf->setIconText(QStringLiteral("PDF"));
    if (auto* button = qobject_cast<QToolButton*>(bar->widgetForAction(FActOAplikaci)))
        button->setToolButtonStyle(Qt::ToolButtonTextOnly);
    FNastroje = bar;
    // The files opened last, under "Otevřít".
    if (auto* button = qobject_cast<QToolButton*>(bar->widgetForAction(FActOpen)))
        button->setPopupMode(QToolButton::MenuButtonPopup);
    addToolBar(Qt::TopToolBarArea, bar);
    setContextMenuPolicy(Qt::NoContextMenu);
}

void TFrmMain::PopisyNastroju()
{
    // Text beside the icon where the bar has room; where it has not, the
    // buttons least needed lose their text first, the key ones last.
    if (!FNastroje)
        return;
    const QList<QAction*> poradi{FActSaveAs, FActImportCen, FActKontrola, FActHledat, FActKontrolaOceneni,
                                 FActSave, FActOpen, FActPdf, FActTisk, FActExport, FActCenik,
                                 FActOceneniPolozek, FActOdevzdani};
    QList<QToolButton*> tlacitka;
    for (QAction* action : poradi)
        if (auto* button = qobject_cast<QToolButton*>(FNastroje->widgetForAction(action))) {
            button->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
            tlacitka << button;
        }
    // The bar's own layout tells: it shows its overflow arrow when the
    // buttons do not fit.
    auto pretece = [this] {
        QLayout* layout = FNastroje->layout();
        layout->invalidate();
        layout->setGeometry(FNastroje->rect());
        const auto* sipka = FNastroje->findChild<QToolButton*>(QStringLiteral("qt_toolbar_ext_button"));
        return sipka && !sipka->isHidden();
    };
    for (QToolButton* button : tlacitka) {
        if (!pretece())
            break;
        button->setToolButtonStyle(Qt::ToolButtonIconOnly);
    }
}

void TFrmMain::resizeEvent(QResizeEvent* event)
{
    QMainWindow::resizeEvent(event);
    PopisyNastroju();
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
    FCenikStav = new QLabel(QStringLiteral("Ceník nedostupný"), this);
    FCenikStav->setObjectName(QStringLiteral("StatusCenik"));
    statusBar()->addPermanentWidget(FCenikStav);
    FCenikStav->hide();
    statusBar()->addPermanentWidget(FProgressLabel);
    statusBar()->addPermanentWidget(FProgress);
    FProgressLabel->hide();
    FProgress->hide();
    statusBar()->setSizeGripEnabled(true);
    FSoubor->NastavPrubeh(FProgress, FProgressLabel);
}

TcxQORDBTreeList* TFrmMain::Tree() const
{
    return FNavigace->Tree();
}

TTreeTableModel* TFrmMain::TreeModel() const
{
    return FNavigace->TreeModel();
}

QWidget* TFrmMain::Page(const char* name) const
{
    return FNavigace->Page(name);
}

void TFrmMain::NastavTitulek(const QString& path)
{
    setWindowTitle(path.isEmpty() ? TApplication::Title()
                                  : QStringLiteral("%1 – %2").arg(QFileInfo(path).fileName(), TApplication::Title()));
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
    FNavigace->ZobrazStart();
    QCoreApplication::postEvent(this, new QEvent(WM_START_OPEN));
}

void TFrmMain::customEvent(QEvent* event)
{
    if (event->type() != WM_START_OPEN)
        return QMainWindow::customEvent(event);
    if (FLoading) // a file is being opened already
        return;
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
    FNavigace->UlozRozlozeni(*settings, *TRozvrzeniPohledu::UlozisteUzivatele());
    FNedavne->Uloz(*settings);
}

void TFrmMain::NactiNastaveni()
{
    auto settings = TNastaveni::Otevri();
    restoreGeometry(settings->value(QStringLiteral("Okno/Geometrie")).toByteArray());
    const auto uloziste = TRozvrzeniPohledu::UlozisteUzivatele();
    FNavigace->ObnovRozlozeni(*settings, *uloziste);
    if (!uloziste->Poznamka().isEmpty()) {
        auto* poznamka = new QLabel(uloziste->Poznamka(), this);
        poznamka->setObjectName(QStringLiteral("StatusRozvrzeni"));
        statusBar()->addPermanentWidget(poznamka);
    }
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

void TFrmMain::VlozSloupec()
{
    FEditace->VlozSloupec(FNavigace->TvPol(), FNavigace->PolModel(), QGuiApplication::clipboard()->text());
}

void TFrmMain::OtevriSoubor(const QString& path)
{
    FNavigace->PredOtevrenim();
    FUndo->clear();
    FLoading = true;
    auto loading = qScopeGuard([this] { FLoading = false; });
    const std::unique_ptr<TSouborController::TOtevirani> otevirani = FSoubor->Otevri(path);
    const std::exception_ptr loadError = otevirani->Nacteni();
    if (!loadError) {
        FNedavne->Pridej(path);
        TExportPohledu::NastavSlozku(QFileInfo(path).absolutePath());
        auto settings = TNastaveni::Otevri();
        FNedavne->Uloz(*settings);
        // Read beside the open, once: the grid shows the book's prices when they come.
        FNavigace->CenikSloupec()->Obnov();
    }
    // The empty document of a failed file must never be saved over it, nor
    // exported, printed, checked for prices or searched as if it were the file.
    PovolSoubor(!loadError);
    // Not even the structure check: it would judge the file by other rules
    // than the open that refused it, and might call it valid.
    for (QAction* action : {FActKontrolaOceneni, FActHledat, FActKontrola})
        action->setEnabled(!loadError);
    FSoubor->Sleduj(loadError ? QString() : path);
    NastavTitulek(loadError ? QString() : path);

    // The final part, whether the load succeeded or not; each step only
    // when the one before returned normally.
    FNavigace->PoOtevreni();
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

void TFrmMain::SetSchemaPath(const QString& path)
{
    FSoubor->Kontrola().SetSchema(path);
}

bool TFrmMain::KontrolaStruktury(bool interactive)
{
    return FSoubor->KontrolaStruktury(interactive);
}

void TFrmMain::PovolSoubor(bool povolit)
{
    for (QAction* action : {FActSave, FActSaveAs, FActExport, FActImportCen, FActTisk, FActPdf})
        action->setEnabled(povolit);
}
