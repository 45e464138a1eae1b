/*
 * The main window's splitter: the structure tree on the left and tab pages on the right. Moving
 * the tree's focus makes the document read the focused element and decides which tabs show. Edits
 * in the grids and the contact frame go to the editing controller. The document talks back through
 * SetView, filling the contact frames and description memos, and the focus flags and memo deferral
 * keep reads from starting reads of their own. For a file, PredOtevrenim must run before the load
 * and PoOtevreni after it. The layouts of the five lists and the splitter are saved and restored
 * through settings.
 */
#include "app/TNavigace.h"

#include "app/PageWidgets.h"
#include "app/TEditDoneEvent.h"
#include "app/TEditaceController.h"
#include "app/TFrameKontakt.h"
#include "app/TImageLists.h"
#include "app/TPageNaklady.h"
#include "app/TPagePolozky.h"
#include "app/TPageRadek.h"
#include "app/TPageRekapitulace.h"
#include "app/TPageStavba.h"
#include "app/TRozvrzeniPohledu.h"
#include "common/Messages.h"
#include "common/TKeyState.h"
#include "document/TKalkulaDokument.h"
#include "document/XmlNodeAccess.h"
#include "treelist/TExportPohledu.h"
#include "treelist/TRecordTableModel.h"
#include "treelist/TTreeTableModel.h"
#include "treelist/TcxQORDBTreeList.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QScopeGuard>
#include <QSettings>
#include <QTabWidget>
#include <QTableView>
#include <QVBoxLayout>

#include <algorithm>

using namespace PageWidgets;

TNavigace::TNavigace(TKalkulaDokument& dokument, TEditaceController& editace,
                     std::function<void(int, const QString&)> stavovyPanel, QWidget* parent)
    : QSplitter(Qt::Horizontal, parent)
    , FDokument(dokument)
    , FStavovyPanel(std::move(stavovyPanel))
{
    // The object name is part of the widget's identity for finding it by name, so it should stay
    // stable.
    setObjectName(QStringLiteral("Splitter"));
    setHandleWidth(8);
    setChildrenCollapsible(false);
    CreateTree();
    // The pages come after the tree, so the splitter's index 0 is the tree and index 1 the tabs,
    // which the stretch factors below rely on.
    CreatePages(editace);
    // The layouts the code set up above are the lists' design ones.
    for (const auto& [pohled, komponenta] :
         std::initializer_list<std::pair<QAbstractItemView*, const char*>>{{FTree, "Strom"},
                                                                          {FTreeZatrideni, "Zatrideni"},
                                                                          {FTvPol, "Polozky"},
                                                                          {FTvVRN, "Naklady"},
                                                                          {FTvVV, "Vymery"}})
        FRozvrzeni.emplace_back(new TRozvrzeniPohledu(pohled, QLatin1String(komponenta)),
                                QStringLiteral("Okno/") + QLatin1String(komponenta));
    // An export names the list and what it shows: the trees the file, the
    // grids the part focused in the tree ("Položky – 1 Zemní práce").
    const auto pojmenuj = [this](QAbstractItemView* pohled, const QString& seznam, bool soubor) {
        // Only a direct child export helper is looked for; a list without one gets no name.
        if (auto* vystup = pohled->findChild<TExportPohledu*>(QString(), Qt::FindDirectChildrenOnly))
            vystup->NastavNazev([this, seznam, soubor] {
                // The name is built when an export runs, not now, so it reflects the file or part
                // focused at that moment. simplified() drops the extra space when the number or
                // name is empty.
                const QString cast = soubor ? QFileInfo(FDokument.FileName()).fileName()
                                            : QStringList{FDokument.Tree().Value(QStringLiteral("Cislo")).toString(),
                                                          FDokument.Tree().Value(QStringLiteral("Nazev")).toString()}
                                                  .join(u' ')
                                                  .simplified();
                // With no file name, or neither number nor name, the list's name stands alone, for
                // example "Položky".
                return cast.isEmpty() ? seznam : seznam + QStringLiteral(" – ") + cast;
            });
    };
    pojmenuj(FTree, QStringLiteral("Struktura"), true);
    pojmenuj(FTreeZatrideni, QStringLiteral("Zatřídění"), false);
    pojmenuj(FTvPol, QStringLiteral("Položky"), false);
    pojmenuj(FTvVRN, QStringLiteral("Náklady"), false);
    pojmenuj(FTvVV, QStringLiteral("Výkaz výměr"), false);
    if (auto* deti = FPageRekapitulace->findChild<QTableView*>(QStringLiteral("tblDeti")))
        pojmenuj(deti, QStringLiteral("Rekapitulace"), false);
    // Only the tabs grow when the window is resized; the tree keeps its width.
    setStretchFactor(0, 0);
    setStretchFactor(1, 1);
    // The tree gets 260 pixels and the tabs the rest of a 939-pixel width after the tree and the
    // 8-pixel handle: 939 − 260 − 8 = 671.
    setSizes({260, 939 - 260 - 8});
    // Registered only once the pages exist, because the document fills them through this view from
    // now on.
    FDokument.SetView(this);
}

TNavigace::~TNavigace()
{
    // The document outlives the pages: it must not fill widgets that are gone.
    FDokument.SetView(nullptr);
}

void TNavigace::CreateTree()
{
    auto* left = new QWidget(this);
    left->setObjectName(QStringLiteral("PanelLeft"));
    auto* leftLayout = new QVBoxLayout(left);
    leftLayout->setContentsMargins(0, 0, 0, 0);
    // The model builds the hierarchy from KeyID and ParentID; those two, ICO and Typ are kept as
    // columns so their values stay readable from the records.
    FTreeModel = new TTreeTableModel(FDokument.Tree(), QStringLiteral("KeyID"), QStringLiteral("ParentID"),
                                     {{QStringLiteral("Cislo"), QStringLiteral("Číslo")},
                                      {QStringLiteral("Nazev"), QStringLiteral("Název")},
                                      {QStringLiteral("KeyID"), QStringLiteral("KeyID")},
                                      {QStringLiteral("ParentID"), QStringLiteral("ParentID")},
                                      {QStringLiteral("ICO"), QStringLiteral("ICO")},
                                      {QStringLiteral("Typ"), QStringLiteral("Typ")}},
                                     left);
    FTreeModel->SetImageProvider([](const TRecordTable& table, int record) {
        // The ICO value picks the row's picture; a value outside the tree list gives a null icon.
        return TImageLists::Tree(table.Value(record, table.FieldIndex(u"ICO")).toInt());
    });
    // Incremental search on "Číslo", no sorting, columns sized to the width.
    TcxQORDBTreeList::TOptions options;
    options.IncSearchItem = 0;
    // Only the number and name columns carry widths; the four key and kind columns get zero.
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
        // The flag is off between PredOtevrenim and PoOtevreni, so filling the tree during a load
        // does not read rows one by one.
        if (FTreeFocusAttached)
            TreeFocusedNodeChanged();
    });
    addWidget(left);
}

void TNavigace::CreatePages(TEditaceController& editace)
{
    FPg = new QTabWidget(this);
    FPg->setObjectName(QStringLiteral("pg"));

    auto* tabStavba = new TPageStavba;
    FFrameInvestor = tabStavba->FrameInvestor();
    FFrameProjektant = tabStavba->FrameProjektant();
    FFrameZhotovitel = tabStavba->FrameZhotovitel();
    // editace is captured by reference here and in the grid handlers below, so the controller must
    // outlive this widget.
    connect(FFrameZhotovitel, &TFrameKontakt::FieldEdited, this, [this, &editace](QLineEdit* field) {
        editace.FrameKontaktZhotovitelePropertiesEditValueChanged(FFrameZhotovitel, field);
    });
    FPg->addTab(tabStavba, QStringLiteral("Stavba"));

    FPg->addTab(new TPageRadek(QStringLiteral("tabObjekt"),
                               {QStringLiteral("eCisloJKSO"), QStringLiteral("eNazevJKSO"),
                                QStringLiteral("eCharakteristika"), QStringLiteral("eDruhStavebniAkce")}),
                QStringLiteral("Objekt"));
    FPg->addTab(new TPageRadek(QStringLiteral("tabRozpocet"), {}), QStringLiteral("Soupis"));
    FPg->addTab(new TPageRadek(QStringLiteral("tabDil"), {}), QStringLiteral("Díl"));

    auto* tabPolozka = new TPagePolozky(FDokument);
    FPagePolozky = tabPolozka;
    FPolModel = tabPolozka->PolModel();
    FTvPol = tabPolozka->TvPol();
    FMemPolPopis = tabPolozka->MemPolPopis();
    FTreeZatrideni = tabPolozka->TreeZatrideni();
    FTvVV = tabPolozka->TvVV();
    // The handler tells the two editable item columns apart by name, so moving columns in the
    // model does not send a value to the wrong handler; edits in other columns are dropped.
    FPolModel->OnEdit = [this, &editace](int record, int column, const QVariant& value) {
        if (column == FPolModel->ColumnOf(QStringLiteral("tvPolJCena")))
            editace.tvPolJCenaPropertiesEditValueChanged(record, value);
        else if (column == FPolModel->ColumnOf(QStringLiteral("tvPolObchNazev")))
            editace.tvPolObchNazevPropertiesEditValueChanged(record, value);
    };
    connect(tabPolozka, &TPagePolozky::CurrentItemChanged, this, [this] {
        // The flag is off while a part is being read, so resetting the grid during the read does
        // not read each item.
        if (FPolFocusAttached)
            tvPolFocusedRecordChanged();
    });
    FPg->addTab(tabPolozka, QStringLiteral("Položky"));

    auto* tabVRN = new TPageNaklady(FDokument);
    FVRNModel = tabVRN->VRNModel();
    FTvVRN = tabVRN->TvVRN();
    FMemVRNPopis = tabVRN->MemVRNPopis();
    // The cost grid has one editable column, so any edit here is treated as a price.
    FVRNModel->OnEdit = [&editace](int record, int, const QVariant& value) {
        editace.tvVRNCenaPropertiesEditValueChanged(record, value);
    };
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
    // The start page has no title; ZobrazStart shows it alone.
    FPg->addTab(tabNic, QString());

    for (QWidget* page : {static_cast<QWidget*>(tabStavba), static_cast<QWidget*>(tabPolozka),
                          static_cast<QWidget*>(tabVRN)})
        Highlight(FPg, page);
    // The inner tabs of the construction page are registered as well, so Page can find sub-pages
    // such as tabZakladni. A duplicate object name keeps the later widget.
    for (QTabWidget* tabs : {FPg, tabStavba->Pages()})
        for (int i = 0; i < tabs->count(); ++i)
            FPages.insert(tabs->widget(i)->objectName(), tabs->widget(i));
    addWidget(FPg);
}

TCenikSloupec* TNavigace::CenikSloupec() const
{
    return FPagePolozky->CenikSloupec();
}

QWidget* TNavigace::Page(const char* name) const
{
    // Returns null for a name that is not registered; callers compare pointers, so a null page
    // simply matches no tab.
    return FPages.value(QString::fromLatin1(name));
}

void TNavigace::ZobrazStart()
{
    for (int i = 0; i < FPg->count(); ++i)
        ShowTab(FPg, i, FPg->widget(i) == Page("tabNic"));
    FPg->setCurrentWidget(Page("tabNic"));
}

void TNavigace::PredOtevrenim()
{
    // Clears status panels 2 to 4; the others are left to their owners.
    for (int panel = 2; panel <= 4; ++panel)
        SetStatusPanel(panel, QString());
    for (TFrameKontakt* frame : {FFrameInvestor, FFrameProjektant, FFrameZhotovitel})
        frame->Clear();
    // Detached before the load, so the tree's row changes during filling start no reads.
    FTreeFocusAttached = false;
}

void TNavigace::PoOtevreni()
{
    FTree->expandAll();
    // The indentation of parts would eat the numbers' 100 pixels.
    FTree->resizeColumnToContents(0);
    // resizeColumnToContents can shrink the column, so the width is kept at 100 pixels at least.
    FTree->header()->resizeSection(0, std::max(100, FTree->header()->sectionSize(0)));
    // Contact data can be written only into a contractor that exists.
    FFrameZhotovitel->SetEditable(FFrameZhotovitel->Tag() >= 0);
    // The selection is set while the flag is still off, so the read is made explicitly below,
    // once, after the flag is back on.
    FTree->setCurrentIndex(FTreeModel->IndexOfRecord(FDokument.Tree().RecNo()));
    FTreeFocusAttached = true;
    TreeFocusedNodeChanged();
}

void TNavigace::SetStatusPanel(int panel, const QString& text)
{
    if (FStavovyPanel)
        FStavovyPanel(panel, text);
}

void TNavigace::FillKontakt(TKontaktKind kind, const QStringList& values, int nodeIndex)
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

void TNavigace::SetPolozkaPopis(const QString& text)
{
    FPolPopis = text;
    // The text is kept even when deferred, so SetDeferMemos(false) can put the latest one in.
    if (!FDeferMemos)
        FMemPolPopis->setPlainText(text);
}

void TNavigace::SetVRNPopis(const QString& text)
{
    FVRNPopis = text;
    if (!FDeferMemos)
        FMemVRNPopis->setPlainText(text);
}

void TNavigace::SetDeferMemos(bool defer)
{
    FDeferMemos = defer;
    if (defer)
        return;
    // Written only when it differs, since setPlainText resets the memo's cursor and undo history.
    if (FMemPolPopis->toPlainText() != FPolPopis)
        FMemPolPopis->setPlainText(FPolPopis);
    if (FMemVRNPopis->toPlainText() != FVRNPopis)
        FMemVRNPopis->setPlainText(FVRNPopis);
}

void TNavigace::TreeFocusedNodeChanged()
{
    TRecordTable& tree = FDokument.Tree();
    // RecordOf gives -1 for an invalid index; the table's current record then stays as it was.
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
    // Recorded before the switch below can change target; it decides whether the tab is switched
    // at the end.
    const bool keepTotals = target == FPageRekapitulace;
    // Reads a bill's costs or a part's items with the grid's focus handler
    // and the memos held, then lets them go, whatever the reading threw.
    auto precti = [this](bool& focusAttached, const auto& cteni) {
        focusAttached = false;
        SetDeferMemos(true);
        auto uvolni = qScopeGuard([&] {
            SetDeferMemos(false);
            focusAttached = true;
        });
        cteni();
    };
    if (NameIs(element, "STAVBA")) {
        target = Page("tabStavba");
    } else if (NameIs(element, "OBJEKT")) {
        target = Page("tabObjekt");
    } else if (NameIs(element, "SOUPIS")) {
        // Costs are read with their own handler detached, then the first cost's row is focused in
        // column 1.
        precti(FVRNFocusAttached, [&] { FDokument.NactiNaklady(element); });
        FTvVRN->setCurrentIndex(FVRNModel->IndexZaznamu(FDokument.VRN().RecNo(), 1));
        // With no costs there is no row change to fire the handler, so it is called directly to
        // clear the description.
        if (FDokument.VRN().RecNo() < 0)
            tvVRNFocusedRecordChanged();
        target = Page("tabRozpocet");
    } else if (NameIs(element, "DIL")) {
        precti(FPolFocusAttached, [&] { FDokument.NactiDil(element); });
        // The first item, as a click on it: its lines and classification.
        if (FDokument.Pol().RecNo() >= 0)
            FTvPol->setCurrentIndex(FPolModel->IndexZaznamu(FDokument.Pol().RecNo(), std::max(0, FTvPol->currentIndex().column())));
        // setCurrentIndex fires nothing when the row is already current, as after reading a part
        // with the same first row, and nothing is focused when the part is empty; the handler is
        // then called by hand so the item's lines and classification still match.
        if (FPolModel->Zaznam(FTvPol->currentIndex().row()) != FDokument.Pol().RecNo() || FDokument.Pol().RecNo() < 0)
            tvPolFocusedRecordChanged();
        FTreeZatrideni->expandAll();
        target = Page("tabPolozka");
    }

    const int targetIndex = FPg->indexOf(target);
    for (int i = 0; i < FPg->count(); ++i) {
        QWidget* page = FPg->widget(i);
        // The focused kind's tab always shows, and Rekapitulace always does. A part also shows Díl
        // beside Položky, and a bill shows Náklady only when it has costs. For a part this leaves
        // Díl, Položky and Rekapitulace.
        const bool visible = page == target || (page == Page("tabDil") && target == Page("tabPolozka"))
            || (page == Page("tabVRN") && target == Page("tabRozpocet") && FDokument.VRN().RecordCount() > 0)
            || page == FPageRekapitulace;
        ShowTab(FPg, i, visible);
    }
    // A user who reads the totals while walking the tree stays on them.
    if (!keepTotals)
        FPg->setCurrentIndex(targetIndex);
    // Recap is filled for the current tree record even when its tab is not the current one.
    FPageRekapitulace->Zobraz(tree.RecNo());
    ShowTreeRow(target);
    FillTextComponents(element, target);
}

void TNavigace::ShowTreeRow(QWidget* page)
{
    // The fields bound to the tree row: number, name, description.
    TRecordTable& tree = FDokument.Tree();
    // The construction's number and name live on its inner tabZakladni page, and a part's on the
    // Díl page, not on the page that gets focused.
    QWidget* fields = page == Page("tabStavba") ? Page("tabZakladni") : page == Page("tabPolozka") ? Page("tabDil") : page;
    if (!fields)
        return;
    for (QLineEdit* edit : fields->findChildren<QLineEdit*>()) {
        // Only Cislo and Nazev are bound to tree fields; other edits on the page are filled by
        // FillTextComponents.
        if (edit->objectName() == u"Cislo" || edit->objectName() == u"Nazev")
            edit->setText(tree.Value(edit->objectName()).toString());
    }
    if (auto* popis = fields->findChild<QPlainTextEdit*>(QStringLiteral("Popis")))
        popis->setPlainText(tree.Value(QStringView(u"Popis")).toString());
}

void TNavigace::FillTextComponents(const pugi::xml_node& element, QWidget* page)
{
    if (!page)
        return;
    try {
        for (QLineEdit* edit : page->findChildren<QLineEdit*>()) {
            const QString name = edit->objectName();
            // Edits named "e" plus an attribute read that attribute of the element: "eCisloJKSO"
            // reads CisloJKSO. A bare "e" and other names are skipped.
            if (!name.startsWith(u'e') || name.size() < 2)
                continue;
            bool inFrame = false;
            // Walks up to the page; an edit inside any contact frame is left alone, since
            // FillKontakt fills the frames from their own element.
            for (QWidget* w = edit->parentWidget(); w && w != page; w = w->parentWidget())
                inFrame = inFrame || qobject_cast<TFrameKontakt*>(w);
            if (!inFrame)
                edit->setText(GetAttributeText(element, name.mid(1).toUtf8().constData()));
        }
    } catch (const std::exception& e) {
        // A failed read shows a warning and leaves the remaining edits of the page as they were.
        ShowWarning(QStringLiteral("chyba v FillTextComponents\r\n") + QString::fromUtf8(e.what()));
    }
}

void TNavigace::tvPolFocusedRecordChanged()
{
    // No valid cell gives -1, and the table's position is kept unless the part has no items.
    const int record = FTvPol->currentIndex().isValid() ? FPolModel->Zaznam(FTvPol->currentIndex().row()) : -1;
    if (record >= 0)
        FDokument.Pol().MoveTo(record);
    else if (FDokument.Pol().RecordCount() == 0)
        FDokument.Pol().First(); // nothing focused: the reading stops after clearing
    // The classification shows opened whatever the reading threw.
    auto rozbal = qScopeGuard([this] { FTreeZatrideni->expandAll(); });
    // Reads the current item's lines, classification and description into their views.
    FDokument.NactiPolozku();
}

void TNavigace::tvVRNFocusedRecordChanged()
{
    const int record = FTvVRN->currentIndex().isValid() ? FVRNModel->Zaznam(FTvVRN->currentIndex().row()) : -1;
    // With no valid cell the cost table keeps its record, and the description read is still made
    // for it.
    if (record >= 0)
        FDokument.VRN().MoveTo(record);
    FDokument.NactiPopisNakladu();
}

void TNavigace::SkocNaPolozku(const TRekapitulace::TNalez& nalez)
{
    // Its part focused as a click does, then its row, in the cell to fill.
    FTree->setCurrentIndex(FTreeModel->IndexOfRecord(nalez.Dil));
    FPg->setCurrentWidget(Page("tabPolozka"));
    // The price cell is chosen when the item is unpriced or its trade name is present; the trade
    // name cell only for a priced item missing its name.
    const int column = FPolModel->ColumnOf(nalez.Neoceneno || !nalez.ChybiObchNazev ? QStringLiteral("tvPolJCena")
                                                                                     : QStringLiteral("tvPolObchNazev"));
    FTvPol->setCurrentIndex(FPolModel->IndexZaznamu(nalez.Poradi, column));
    FTvPol->scrollTo(FTvPol->currentIndex());
    // Brings this window forward so the keyboard focus set next lands in the grid.
    window()->activateWindow();
    FTvPol->setFocus();
}

void TNavigace::SkocNaNaklad(const TRekapitulace::TNalez& naklad)
{
    FTree->setCurrentIndex(FTreeModel->IndexOfRecord(naklad.Dil));
    FPg->setCurrentWidget(Page("tabVRN"));
    // The cost's price column is the only one to go to.
    FTvVRN->setCurrentIndex(FVRNModel->IndexZaznamu(naklad.Poradi, FVRNModel->ColumnOf(QStringLiteral("tvVRNCena"))));
    FTvVRN->scrollTo(FTvVRN->currentIndex());
    window()->activateWindow();
    FTvVRN->setFocus();
}

std::vector<pugi::xml_node> TNavigace::VybranePolozky() const
{
    std::vector<pugi::xml_node> polozky;
    // Rows picked on a hidden grid do not count: only the items tab in front offers a selection.
    if (FPg->currentWidget() != Page("tabPolozka"))
        return polozky;
    QModelIndexList rows = FTvPol->selectionModel()->selectedRows();
    // selectedRows follows the order of picking, so it is sorted to keep the items in grid order.
    std::sort(rows.begin(), rows.end(), [](const QModelIndex& a, const QModelIndex& b) { return a.row() < b.row(); });
    TRecordTable& pol = FDokument.Pol();
    for (const QModelIndex& row : rows) {
        const QVariant link = pol.Value(FPolModel->Zaznam(row.row()), pol.NodeField());
        // Rows with no node link, or linked to something other than POLOZKA, are skipped.
        if (!link.isNull())
            if (const pugi::xml_node prvek = FDokument.NodeList().GetNode(link.toInt()); NameIs(prvek, "POLOZKA"))
                polozky.push_back(prvek);
    }
    return polozky;
}

void TNavigace::PoObnoveni(const TZmena& zmena)
{
    // The contractor's fields are its own display: they take the attributes again.
    for (const TZmenaAtributu& z : zmena) {
        // Only a change to the SUBJEKT element bound to the contractor frame matters; other
        // elements are refreshed elsewhere or not at all.
        if (!NameIs(z.Element, "SUBJEKT") || FDokument.NodeList().At(FFrameZhotovitel->Tag()) != z.Element)
            continue;
        QStringList values;
        for (const QString& field : TKalkulaView::KontaktFields())
            values << GetAttributeText(z.Element, field.toUtf8().constData());
        // The frame is refilled from the element as it now is, in the order of KontaktFields; the
        // loop stops at the first match.
        FFrameZhotovitel->Fill(values, FFrameZhotovitel->Tag());
        break;
    }
}

void TNavigace::PostEditDone(int column)
{
    // Posted, not run now, so the move happens after the editor has closed. Whether Return is down
    // is read at posting time, while the key that ended the edit still counts.
    QCoreApplication::postEvent(this, new TEditDoneEvent(IsKeyDown(Qt::Key_Return), column));
}

void TNavigace::customEvent(QEvent* event)
{
    // Other custom events go on to the base class.
    if (event->type() == TEditDoneEvent::WM_EDIT_DONE)
        EditDone(static_cast<TEditDoneEvent*>(event)->Enter(), static_cast<TEditDoneEvent*>(event)->Column());
    else
        QSplitter::customEvent(event);
}

void TNavigace::EditDone(bool enter, int column)
{
    // Column codes: 0 item price, 1 trade name, 2 cost price; codes 0 and 1 use the items grid.
    QTableView* grid = column == 2 ? FTvVRN : FTvPol;
    const TRecordTableModel* model = column == 2 ? FVRNModel : FPolModel;
    const int edited = model->ColumnOf(column == 0 ? QStringLiteral("tvPolJCena")
                                       : column == 1 ? QStringLiteral("tvPolObchNazev")
                                                     : QStringLiteral("tvVRNCena"));
    int row = grid->currentIndex().row();
    // Enter moves down one row unless the row is the last one: with 10 rows, row 9 stays on 9.
    if (enter && row + 1 <= model->rowCount() - 1)
        ++row;
    // With no current row the row is -1 and the focus is left alone.
    if (row >= 0)
        grid->setCurrentIndex(model->index(row, edited));
}

void TNavigace::UlozRozlozeni(QSettings& settings, TUlozisteRozvrzeni& rozvrzeni) const
{
    settings.setValue(QStringLiteral("Okno/Rozdeleni"), saveState());
    for (const auto& [pohled, staryKlic] : FRozvrzeni)
        if (pohled->Uloz(rozvrzeni))
            settings.remove(staryKlic);
}

void TNavigace::ObnovRozlozeni(const QSettings& settings, const TUlozisteRozvrzeni& rozvrzeni)
{
    restoreState(settings.value(QStringLiteral("Okno/Rozdeleni")).toByteArray());
    for (const auto& [pohled, staryKlic] : FRozvrzeni) {
        // A header state saved before the book's column came puts it last:
        // back beside the price. A layout keeps it where the user put it.
        if (pohled->Obnov(rozvrzeni, settings.value(staryKlic).toByteArray()) && pohled->Komponenta() == u"Polozky")
            FPagePolozky->UmistiCenik();
    }
}
