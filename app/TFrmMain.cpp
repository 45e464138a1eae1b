#include "app/TFrmMain.h"

#include "app/TApplication.h"
#include "app/TFrameKontakt.h"
#include "app/TFrmAbout.h"
#include "app/TImageLists.h"
#include "common/EUpozorneniAbort.h"
#include "common/Messages.h"
#include "common/PendingEdits.h"
#include "common/TOnExceptionObj.h"
#include "treelist/TTreeTableModel.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QFormLayout>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QSplitter>
#include <QStatusBar>
#include <QTabBar>
#include <QTabWidget>
#include <QToolBar>
#include <QToolButton>
#include <QTreeView>
#include <QVBoxLayout>

namespace {

const QString FileFilter = QStringLiteral("soubor formátu Kalkula|*.Kalkula;*.xml|soubor formátu Kalkula (*.Kalkula)|"
                                          "*.Kalkula|soubor formátu Kalkula (*.xml)|*.xml|Všechny soubory (*.*)|*.*");

void Highlight(QTabWidget* tabs, QWidget* page)
{
    tabs->tabBar()->setTabTextColor(tabs->indexOf(page), QColor(0x1F, 0x4E, 0x9A));
}

QLineEdit* ReadOnlyField(const QString& name, QWidget* parent)
{
    auto* edit = new QLineEdit(parent);
    edit->setObjectName(name);
    edit->setReadOnly(true);
    return edit;
}

QPlainTextEdit* ReadOnlyMemo(const QString& name, QWidget* parent)
{
    auto* memo = new QPlainTextEdit(parent);
    memo->setObjectName(name);
    memo->setReadOnly(true);
    return memo;
}

} // namespace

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
    resize(939, 600);
}

TFrmMain::~TFrmMain()
{
    // The walk must not reach a window that is going away.
    FDokument.SetView(nullptr);
}

void TFrmMain::CreateActions()
{
    auto make = [this](const QString& name, const QString& caption, const QString& hint, int glyph) {
        auto* action = new QAction(TImageLists::Menu(glyph), caption, this);
        action->setObjectName(name);
        action->setIconText(caption); // tool buttons would drop the "..."
        action->setToolTip(hint.isEmpty() ? caption : hint);
        action->setStatusTip(hint);
        return action;
    };
    FActOpen = make(QStringLiteral("actOpen"), QStringLiteral("Otevřít"), QStringLiteral("Otevřít"), 9);
    FActSave = make(QStringLiteral("actSave"), QStringLiteral("Uložit"), QStringLiteral("Uložit"), 10);
    FActSaveAs = make(QStringLiteral("actSaveAs"), QStringLiteral("Uložit jako..."), QStringLiteral("Uložit..."), 11);
    FActKontrola = make(QStringLiteral("actKontrola"), QStringLiteral("Kontrola struktury"), QString(), 12);
    FActHelp = make(QStringLiteral("actHelp"), QStringLiteral("Nápověda"), QStringLiteral("Nápověda"), 13);
    FActOAplikaci = make(QStringLiteral("actOAplikaci"), QStringLiteral("O aplikaci"), QStringLiteral("O aplikaci"), 14);
    FActSave->setEnabled(false);
    FActSaveAs->setEnabled(false);
    FActKontrola->setEnabled(false);
    FActHelp->setVisible(false);
    connect(FActOpen, &QAction::triggered, this, &TFrmMain::actOpenExecute);
    connect(FActSave, &QAction::triggered, this, &TFrmMain::actSaveExecute);
    connect(FActSaveAs, &QAction::triggered, this, [this] { actSaveAsExecute(); });
    connect(FActKontrola, &QAction::triggered, this, &TFrmMain::actKontrolaExecute);
    connect(FActHelp, &QAction::triggered, this, &TFrmMain::actHelpExecute);
    connect(FActOAplikaci, &QAction::triggered, this, &TFrmMain::actOAplikaciExecute);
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
    bar->addAction(FActKontrola);
    bar->addSeparator();
    bar->addAction(FActHelp);
    bar->addAction(FActOAplikaci);
    for (QAction* action : {FActOpen, FActSave, FActSaveAs, FActKontrola})
        if (auto* button = qobject_cast<QToolButton*>(bar->widgetForAction(action)))
            button->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    for (QAction* action : {FActHelp, FActOAplikaci})
        if (auto* button = qobject_cast<QToolButton*>(bar->widgetForAction(action)))
            button->setToolButtonStyle(Qt::ToolButtonTextOnly);
    addToolBar(Qt::TopToolBarArea, bar);
    setContextMenuPolicy(Qt::NoContextMenu);
}

QWidget* TFrmMain::CreateRowPage(const QString& objectName, const QStringList& extraFields)
{
    auto* page = new QWidget;
    page->setObjectName(objectName);
    auto* form = new QFormLayout(page);
    form->setLabelAlignment(Qt::AlignRight | Qt::AlignTop);
    form->addRow(QStringLiteral("Číslo:"), ReadOnlyField(QStringLiteral("Cislo"), page));
    form->addRow(QStringLiteral("Název:"), ReadOnlyField(QStringLiteral("Nazev"), page));
    for (const QString& field : extraFields) {
        const QString caption = field == u"eMisto"      ? QStringLiteral("Místo:")
            : field == u"eCisloJKSO"                     ? QStringLiteral("Číslo JKSO:")
            : field == u"eNazevJKSO"                     ? QStringLiteral("JKSO:")
                                                         : QString();
        form->addRow(caption, ReadOnlyField(field, page));
    }
    form->addRow(QStringLiteral("Popis:"), ReadOnlyMemo(QStringLiteral("Popis"), page));
    return page;
}

void TFrmMain::CreatePages()
{
    auto* splitter = new QSplitter(Qt::Horizontal, this);
    splitter->setObjectName(QStringLiteral("Splitter"));
    splitter->setHandleWidth(8);
    splitter->setChildrenCollapsible(false);

    auto* left = new QWidget(splitter);
    left->setObjectName(QStringLiteral("PanelLeft"));
    auto* leftLayout = new QVBoxLayout(left);
    leftLayout->setContentsMargins(0, 0, 0, 0);
    FTree = new QTreeView(left);
    FTree->setObjectName(QStringLiteral("Tree"));
    FTreeModel = new TTreeTableModel(FDokument.Tree(), QStringLiteral("KeyID"), QStringLiteral("ParentID"),
                                     {{QStringLiteral("Cislo"), QStringLiteral("Číslo")},
                                      {QStringLiteral("Nazev"), QStringLiteral("Název")},
                                      {QStringLiteral("KeyID"), QStringLiteral("KeyID")},
                                      {QStringLiteral("ParentID"), QStringLiteral("ParentID")},
                                      {QStringLiteral("ICO"), QStringLiteral("ICO")},
                                      {QStringLiteral("Typ"), QStringLiteral("Typ")}},
                                     this);
    FTreeModel->SetImageProvider([](const TRecordTable& table, int record) {
        return TImageLists::Tree(table.Value(record, table.FieldIndex(u"ICO")).toInt());
    });
    FTree->setModel(FTreeModel);
    FTree->setEditTriggers(QAbstractItemView::NoEditTriggers);
    FTree->setSelectionBehavior(QAbstractItemView::SelectRows);
    FTree->setSelectionMode(QAbstractItemView::SingleSelection);
    FTree->setSortingEnabled(false);
    FTree->setTextElideMode(Qt::ElideRight);
    FTree->setUniformRowHeights(true);
    for (int column = 2; column < 6; ++column)
        FTree->setColumnHidden(column, true);
    FTree->header()->resizeSection(0, 100);
    FTree->header()->resizeSection(1, 248);
    FTree->header()->setStretchLastSection(true);
    leftLayout->addWidget(FTree);

    FPg = new QTabWidget(splitter);
    FPg->setObjectName(QStringLiteral("pg"));

    // Stavba, with its inner pages
    auto* tabStavba = new QWidget;
    tabStavba->setObjectName(QStringLiteral("tabStavba"));
    auto* stavbaLayout = new QVBoxLayout(tabStavba);
    FPgStavba = new QTabWidget(tabStavba);
    FPgStavba->setObjectName(QStringLiteral("pgStavba"));
    stavbaLayout->addWidget(FPgStavba);
    FPgStavba->addTab(CreateRowPage(QStringLiteral("tabZakladni"), {QStringLiteral("eMisto")}),
                      QStringLiteral("Zakladní údaje"));
    auto contactPage = [this](const QString& name, const QString& title, TFrameKontakt*& frame) {
        auto* page = new QWidget;
        page->setObjectName(name);
        auto* layout = new QVBoxLayout(page);
        auto* group = new QGroupBox(title, page);
        auto* groupLayout = new QVBoxLayout(group);
        frame = new TFrameKontakt(group);
        frame->setObjectName(QStringLiteral("FrameKontakt") + name.mid(3));
        groupLayout->addWidget(frame);
        layout->addWidget(group);
        layout->addStretch();
        return page;
    };
    FPgStavba->addTab(contactPage(QStringLiteral("tabInvestor"), QStringLiteral(" Investor "), FFrameInvestor),
                      QStringLiteral("Investor"));
    FPgStavba->addTab(contactPage(QStringLiteral("tabProjektant"), QStringLiteral(" Projektant "), FFrameProjektant),
                      QStringLiteral("Projektant"));
    QWidget* zhotovitel = contactPage(QStringLiteral("tabZhotovitel"), QStringLiteral(" Zhotovitel "), FFrameZhotovitel);
    FPgStavba->addTab(zhotovitel, QStringLiteral("Zhotovitel"));
    FPgStavba->setTabVisible(2, false);
    FPgStavba->setCurrentWidget(zhotovitel);
    Highlight(FPgStavba, zhotovitel);
    FPg->addTab(tabStavba, QStringLiteral("Stavba"));

    FPg->addTab(CreateRowPage(QStringLiteral("tabObjekt"),
                              {QStringLiteral("eCisloJKSO"), QStringLiteral("eNazevJKSO"),
                               QStringLiteral("eCharakteristika"), QStringLiteral("eDruhStavebniAkce")}),
                QStringLiteral("Objekt"));
    FPg->addTab(CreateRowPage(QStringLiteral("tabRozpocet"), {}), QStringLiteral("Soupis"));
    FPg->addTab(CreateRowPage(QStringLiteral("tabDil"), {}), QStringLiteral("Díl"));

    auto* tabPolozka = new QWidget;
    tabPolozka->setObjectName(QStringLiteral("tabPolozka"));
    auto* polLayout = new QVBoxLayout(tabPolozka);
    auto* bottom = new QTabWidget(tabPolozka);
    bottom->setObjectName(QStringLiteral("pgPolozka"));
    bottom->setFixedHeight(185);
    FMemPolPopis = ReadOnlyMemo(QStringLiteral("memPolPopis"), bottom);
    bottom->addTab(FMemPolPopis, QStringLiteral("Popis"));
    polLayout->addStretch(1);
    polLayout->addWidget(bottom);
    FPg->addTab(tabPolozka, QStringLiteral("Položky"));

    auto* tabVRN = new QWidget;
    tabVRN->setObjectName(QStringLiteral("tabVRN"));
    auto* vrnLayout = new QVBoxLayout(tabVRN);
    vrnLayout->addSpacing(273);
    vrnLayout->addWidget(new QLabel(QStringLiteral("Popis aktuální položky VRN:"), tabVRN));
    FMemVRNPopis = ReadOnlyMemo(QStringLiteral("memVRNPopis"), tabVRN);
    vrnLayout->addWidget(FMemVRNPopis);
    FPg->addTab(tabVRN, QStringLiteral("Náklady"));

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

    for (QWidget* page : {tabStavba, tabPolozka, tabVRN})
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
    statusBar()->setSizeGripEnabled(true);
}

QWidget* TFrmMain::Page(const char* name) const
{
    return findChild<QWidget*>(QString::fromLatin1(name));
}

QString TFrmMain::StatusPanel(int panel) const
{
    return panel >= 1 && panel <= 5 ? FPanels[panel - 1]->text() : QString();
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
    FMemPolPopis->setPlainText(text);
}

void TFrmMain::SetVRNPopis(const QString& text)
{
    FMemVRNPopis->setPlainText(text);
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
        FPg->setTabVisible(i, FPg->widget(i) == Page("tabNic"));
    FPg->setCurrentWidget(Page("tabNic"));
    QCoreApplication::postEvent(this, new QEvent(WM_START_OPEN));
}

void TFrmMain::customEvent(QEvent* event)
{
    if (event->type() == WM_START_OPEN)
        StartOpen();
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
    if (DotazUlozitZmeny())
        event->accept();
}

void TFrmMain::OtevriSoubor(const QString& path)
{
    // Nothing of the previous file may show as if it belonged to this one.
    for (int panel = 2; panel <= 4; ++panel)
        SetStatusPanel(panel, QString());
    for (TFrameKontakt* frame : {FFrameInvestor, FFrameProjektant, FFrameZhotovitel})
        frame->Clear();

    FTreeFocusAttached = false;
    std::exception_ptr loadError;
    FTreeModel->BeginReset();
    try {
        FDokument.OtevriSoubor(path);
    } catch (...) {
        loadError = std::current_exception();
    }
    FTreeModel->EndReset();
    FTree->expandAll();
    if (loadError) {
        // The empty document of a failed file must never be saved over it.
        FActSave->setEnabled(false);
        FActSaveAs->setEnabled(false);
    } else {
        FActSave->setEnabled(true);
        FActSaveAs->setEnabled(true);
        FActKontrola->setEnabled(true);
    }
    // Contact data can be written only into a contractor that exists.
    FFrameZhotovitel->SetEditable(FFrameZhotovitel->Tag() >= 0);

    // The final part, whether the load succeeded or not.
    FTree->setCurrentIndex(FTreeModel->IndexOfRecord(FDokument.Tree().RecNo()));
    FTreeFocusAttached = true;
    FEditingEnabled = true;
    if (loadError)
        std::rethrow_exception(loadError);
}

bool TFrmMain::DotazUlozitZmeny()
{
    if (!FDokument.Modified())
        return true;
    switch (AskYesNoCancel(QStringLiteral("Došlo ke změně souboru, chcete změny uložit"))) {
    case TDialogResult::Yes:
        // Dropped only when really saved: a cancelled or failed save keeps it.
        try {
            return actSaveAsExecute();
        } catch (...) {
            TOnExceptionObj::HandleAppException(this, std::current_exception());
            return false;
        }
    case TDialogResult::No:
        return true;
    default:
        return false;
    }
}

void TFrmMain::actOpenExecute()
{
    CommitPendingEdits(this);
    if (!DotazUlozitZmeny())
        return;
    const QString path = TDialogService::Instance().AskOpenFileName(FileFilter, QStringLiteral("Kalkula"));
    if (!path.isEmpty())
        OtevriSoubor(path);
}

void TFrmMain::actSaveExecute()
{
    // A value still in its editor belongs in the file the message names.
    CommitPendingEdits(this);
    FDokument.Document().SaveToFile(FDokument.FileName());
    NastavZmenu(false);
    ShowInfo(QStringLiteral("Data byly uloženy do souboru \"%1\"").arg(FDokument.FileName()));
}

bool TFrmMain::actSaveAsExecute()
{
    CommitPendingEdits(this);
    const QString path
        = TDialogService::Instance().AskSaveFileName(FDokument.FileName(), FileFilter, QStringLiteral("Kalkula"));
    if (path.isEmpty())
        return false;
    FDokument.Document().SaveToFile(path);
    NastavZmenu(false);
    ShowInfo(QStringLiteral("Data byly uloženy do souboru \"%1\"").arg(path));
    return true;
}

void TFrmMain::actKontrolaExecute()
{
}

void TFrmMain::actHelpExecute()
{
    const QString help = QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("Kalkula.html"));
    if (!QFileInfo::exists(help))
        RaiseNotice(QStringLiteral("Nenalezen soubor \"Kalkula.html\" s nápovědou pro formát \"Kalkula\""));
}

void TFrmMain::actOAplikaciExecute()
{
    TFrmAbout about(this);
    about.exec();
}
