/*
 * A separate window for pricing the items of one Soupis, or of the whole construction. In a
 * sortable grid, the unit price and trade name can be edited. Filters narrow the list to unpriced
 * items or by search text, and a status bar shows the selection's sum and the shown count. Nastav
 * fills TOceneniPolozekModel from the document's Rekapitulace, and Filtruj narrows it. Edits reach
 * the document through the model's OnEdit and ZapisBunku, which write via TEditaceController. As a
 * Rekapitulace listener, the window empties its model on a rebuild and refreshes rows when totals
 * change. Status-bar refreshes are coalesced by ObnovVyberPozdeji.
 */
#include "app/TFrmOceneniPolozek.h"

#include "app/PageWidgets.h"
#include "app/TEditDoneEvent.h"
#include "app/TEditaceController.h"
#include "app/TNastaveni.h"
#include "app/TRozvrzeniPohledu.h"
#include "app/TOceneniPolozekModel.h"
#include "common/PendingEdits.h"
#include "common/TKeyState.h"
#include "document/TKalkulaDokument.h"
#include "layouts/TUlozisteRozvrzeni.h"
#include "treelist/TGridDelegate.h"
#include "treelist/TMrizka.h"
#include "treelist/TNumberDelegate.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QSettings>
#include <QStatusBar>
#include <QTimer>
#include <QVBoxLayout>

using M = TOceneniPolozekModel;

TFrmOceneniPolozek::TFrmOceneniPolozek(TKalkulaDokument& dokument, TEditaceController& editace, QWidget* parent)
    : QWidget(parent, Qt::Window)
    , FDokument(dokument)
    , FEditace(editace)
{
    setObjectName(QStringLiteral("FrmOceneniPolozek"));
    resize(1100, 600);
    auto* layout = new QVBoxLayout(this);

    auto* filtry = new QHBoxLayout;
    FJenNeocenene = new QCheckBox(QStringLiteral("Jen neoceněné"), this);
    FJenNeocenene->setObjectName(QStringLiteral("chkJenNeocenene"));
    FJenNeocenene->setToolTip(QStringLiteral(
        "Jen položky bez jednotkové ceny (chybí, nebo je 0).\n"
        "Položka, kterou zde oceníte, v seznamu zůstane, dokud filtr nepoužijete znovu (\"Obnovit filtr\")."));
    filtry->addWidget(FJenNeocenene);
    filtry->addSpacing(16);
    auto* popisek = new QLabel(QStringLiteral("Hledat číslo nebo slova názvu:"), this);
    filtry->addWidget(popisek);
    FHledat = new QLineEdit(this);
    FHledat->setObjectName(QStringLiteral("eHledat"));
    FHledat->setClearButtonEnabled(true);
    FHledat->setToolTip(QStringLiteral("Začátek čísla položky nebo slova jejího názvu, obchodního názvu či popisu; "
                                       "na velikosti písmen a diakritice nezáleží."));
    popisek->setBuddy(FHledat);
    filtry->addWidget(FHledat, 1);
    auto* obnovit = new QPushButton(QStringLiteral("Obnovit filtr"), this);
    obnovit->setObjectName(QStringLiteral("btnObnovitFiltr"));
    obnovit->setToolTip(QStringLiteral("Použije filtry znovu: oceněné položky zmizí ze seznamu neoceněných."));
    filtry->addWidget(obnovit);
    layout->addLayout(filtry);

    FModel = new TOceneniPolozekModel(this);
    // Every value the model receives for a cell is handed on here with its row and column, so the
    // document is written only through ZapisBunku.
    FModel->OnEdit = [this](int row, int column, const QVariant& value) { ZapisBunku(row, column, value); };
    FMrizka = new TMrizka(this);
    FMrizka->setObjectName(QStringLiteral("tvOceneni"));
    FMrizka->setModel(FModel);
    PageWidgets::GridLook(FMrizka);
    // Rows are added up: several may be selected.
    FMrizka->setSelectionMode(QAbstractItemView::ExtendedSelection);
    FMrizka->setTabKeyNavigation(false);
    auto* delegate = new TGridDelegate(FMrizka);
    FMrizka->setItemDelegate(delegate);
    TNumberDelegate* cena = PageWidgets::NumberDelegate(FMrizka);
    // Only the unit price column gets the number delegate; the other columns use TGridDelegate.
    FMrizka->setItemDelegateForColumn(M::skJCena, cena);
    FMrizka->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed
                             | QAbstractItemView::AnyKeyPressed | QAbstractItemView::SelectedClicked);
    // One minimum width per column, so the array length must equal M::PocetSloupcu. Each column
    // takes the larger of this width and its header's size hint.
    static const int sirky[M::PocetSloupcu] = {60, 55, 50, 50, 91, 250, 37, 91, 91, 100, 130};
    for (int i = 0; i < M::PocetSloupcu; ++i)
        FMrizka->setColumnWidth(i, std::max(sirky[i], FMrizka->horizontalHeader()->sectionSizeHint(i)));
    // Sorted by a click on a caption, as the part's grids are. Texts of a
    // whole construction take half a second: the busy cursor shows it,
    // connected before the view's own sorting so that it comes first.
    connect(FMrizka->horizontalHeader(), &QHeaderView::sortIndicatorChanged, this, [] {
        // The zero-delay timer fires only after the sort started in this same handler has
        // finished, so the wait cursor covers exactly the sort.
        QApplication::setOverrideCursor(Qt::WaitCursor);
        QTimer::singleShot(0, [] { QApplication::restoreOverrideCursor(); });
    });
    // Indicator -1 means no column is sorted, so rows start in model order. Being clearable lets a
    // further click return to that order.
    FMrizka->horizontalHeader()->setSortIndicator(-1, Qt::AscendingOrder);
    FMrizka->horizontalHeader()->setSortIndicatorClearable(true);
    FMrizka->setSortingEnabled(true);
    layout->addWidget(FMrizka, 1);

    auto* stav = new QStatusBar(this);
    stav->setObjectName(QStringLiteral("StatusOceneni"));
    FVyber = new QLabel(this);
    FVyber->setObjectName(QStringLiteral("LblVyber"));
    stav->addWidget(FVyber, 1);
    FZobrazeno = new QLabel(this);
    FZobrazeno->setObjectName(QStringLiteral("LblZobrazeno"));
    stav->addPermanentWidget(FZobrazeno);
    layout->addWidget(stav);

    // Ctrl+V pastes a column, with an editor open too.
    auto* vlozit = new QAction(QStringLiteral("Vložit sloupec"), FMrizka);
    vlozit->setObjectName(QStringLiteral("actVlozitSloupec"));
    vlozit->setShortcut(QKeySequence::Paste);
    // This context keeps Ctrl+V working while an editor, a child of the grid, has focus. The
    // delegates' OnVlozeniSloupce covers the case where an editor handles the key itself, and both
    // paths paste the clipboard text.
    vlozit->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    FMrizka->addAction(vlozit);
    connect(vlozit, &QAction::triggered, this, [this] { VlozSloupec(QGuiApplication::clipboard()->text()); });
    for (TGridDelegate* d : {delegate, static_cast<TGridDelegate*>(cena)})
        d->OnVlozeniSloupce = [this] { VlozSloupec(QGuiApplication::clipboard()->text()); };

    // The text filter follows typing once it pauses; Enter applies it at once.
    FHledatPozdeji = new QTimer(this);
    FHledatPozdeji->setSingleShot(true);
    // textEdited reacts only to typing, not to setText. Each keystroke restarts the 300 ms timer,
    // so the filter runs 300 ms after the last key.
    FHledatPozdeji->setInterval(300);
    connect(FHledatPozdeji, &QTimer::timeout, this, &TFrmOceneniPolozek::Filtruj);
    connect(FHledat, &QLineEdit::textEdited, FHledatPozdeji, qOverload<>(&QTimer::start));
    connect(FHledat, &QLineEdit::returnPressed, this, &TFrmOceneniPolozek::Filtruj);
    connect(FJenNeocenene, &QCheckBox::toggled, this, &TFrmOceneniPolozek::Filtruj);
    connect(obnovit, &QPushButton::clicked, this, &TFrmOceneniPolozek::Filtruj);
    // Both selection changes and model resets refresh the status bar through the coalescing call,
    // so a burst of changes costs one refresh.
    connect(FMrizka->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            &TFrmOceneniPolozek::ObnovVyberPozdeji);
    connect(FModel, &QAbstractItemModel::modelReset, this, &TFrmOceneniPolozek::ObnovVyberPozdeji);
    // On an editable cell the double click opens the editor instead (DoubleClicked is an edit
    // trigger). Only other cells jump to the item, via Skok with Nalez.
    connect(FMrizka, &QAbstractItemView::doubleClicked, this, [this](const QModelIndex& index) {
        if (index.isValid() && !(FModel->flags(index) & Qt::ItemIsEditable))
            Q_EMIT Skok(FModel->Nalez(index.row()));
    });

    auto settings = TNastaveni::Otevri();
    restoreGeometry(settings->value(QStringLiteral("OceneniPolozek/Geometrie")).toByteArray());
    FRozvrzeni = new TRozvrzeniPohledu(FMrizka, QStringLiteral("OceneniPolozek"));
    // TRozvrzeniPohledu gets both the user's layout store and any column state left in the
    // settings. UlozNastaveni removes that settings entry once a save to the store succeeds.
    FRozvrzeni->Obnov(*TRozvrzeniPohledu::UlozisteUzivatele(),
                      settings->value(QStringLiteral("OceneniPolozek/Sloupce")).toByteArray());

    // Registered here and removed in the destructor, so no callback reaches a destroyed window.
    FDokument.Rekapitulace().AddListener(this);
    ObnovTitulek(FDokument.Rekapitulace());
    ObnovVyber();
}

TFrmOceneniPolozek::~TFrmOceneniPolozek()
{
    FDokument.Rekapitulace().RemoveListener(this);
}

void TFrmOceneniPolozek::Zobraz(int radek)
{
    // Predek maps a Rekapitulace row to the Soupis above it. A result below zero is shown as the
    // whole construction, as ObnovTitulek reads it.
    Nastav(FDokument.Rekapitulace().Predek(radek, TRekapitulace::TDruh::Soupis));
    show();
    raise();
    activateWindow();
    FMrizka->setFocus();
}

void TFrmOceneniPolozek::Nastav(int soupis)
{
    TRekapitulace& rekapitulace = FDokument.Rekapitulace();
    // The same Soupis with rows already loaded keeps its filters and cursor. A model emptied by
    // Vymaz reloads even for the same Soupis.
    if (FModel->Soupis() == soupis && FModel->PocetVsech() > 0)
        return;
    // A value still in an editor is written to its old row before the model is replaced.
    CommitPendingEdits(this);
    FModel->Nastav(rekapitulace, soupis);
    // Active filters are applied again, and Filtruj places the cursor itself. Otherwise the cursor
    // goes to the first row's unit price.
    if (FJenNeocenene->isChecked() || !FHledat->text().trimmed().isEmpty())
        Filtruj();
    else if (FModel->rowCount() > 0)
        FMrizka->setCurrentIndex(FModel->index(0, M::skJCena));
    ObnovTitulek(FDokument.Rekapitulace());
    // The search folds the texts of every item once (a tenth of a second for
    // 150,000): done as soon as the window shows, not at the first filter.
    QTimer::singleShot(0, this, [this] {
        if (FDokument.Document().DocumentElement())
            FDokument.Rekapitulace().PripravHledani();
    });
}

void TFrmOceneniPolozek::Filtruj()
{
    // Stopping the timer keeps a pending delayed filter from running a second time.
    FHledatPozdeji->stop();
    // A value still in an editor is written before its row may go.
    CommitPendingEdits(this);
    const QModelIndex current = FMrizka->currentIndex();
    // Misto identifies the item regardless of filtering, and RadekMista maps it back to a row
    // afterwards. Example: the cursor is on the item at place 42 in the trade name column. If the
    // filter drops that item, row is -1, and with 10 rows left the cursor goes to row 0 in the
    // trade name column. With no rows left, the cursor is not set.
    const int misto = current.isValid() ? FModel->Misto(current.row()) : -1;
    const int column = current.isValid() ? current.column() : static_cast<int>(M::skJCena);
    FModel->Filtruj(FDokument.Rekapitulace(), FJenNeocenene->isChecked(), FHledat->text());
    // The item the cursor was on, when it is still shown; else the first.
    const int row = misto >= 0 ? FModel->RadekMista(misto) : -1;
    if (row >= 0 || FModel->rowCount() > 0) {
        FMrizka->setCurrentIndex(FModel->index(std::max(row, 0), column));
        FMrizka->scrollTo(FMrizka->currentIndex());
    }
    ObnovTitulek(FDokument.Rekapitulace());
}

void TFrmOceneniPolozek::ZapisBunku(int row, int column, const QVariant& value)
{
    const pugi::xml_node prvek = FModel->Polozka(row).Prvek;
    const bool zapsano = FEditace.Zapis([&](TKalkulaDokument& dokument) {
        // Any column other than the unit price is written as the trade name.
        return column == M::skJCena ? dokument.ZapisJCenuPolozky(prvek, value.toDouble())
                                    : dokument.ZapisObchNazevPolozky(prvek, value.toString());
    });
    // Enter moves on to the next row, as in a part's grid.
    if (zapsano)
        QCoreApplication::postEvent(this, new TEditDoneEvent(IsKeyDown(Qt::Key_Return), column));
}

void TFrmOceneniPolozek::customEvent(QEvent* event)
{
    if (event->type() != TEditDoneEvent::WM_EDIT_DONE)
        return QWidget::customEvent(event);
    const auto* done = static_cast<TEditDoneEvent*>(event);
    int row = FMrizka->currentIndex().row();
    // Enter moves to the next row in the same column, except on the last row. With no current row
    // (-1) nothing is set.
    if (done->Enter() && row + 1 < FModel->rowCount())
        ++row;
    if (row >= 0)
        FMrizka->setCurrentIndex(FModel->index(row, done->Column()));
}

void TFrmOceneniPolozek::VlozSloupec(const QString& schranka)
{
    const QModelIndex current = FMrizka->currentIndex();
    // A paste works only from the unit price or trade name column; the price column pastes
    // numbers.
    if (!current.isValid() || (current.column() != M::skJCena && current.column() != M::skObchNazev))
        return;
    const bool cisla = current.column() == M::skJCena;
    // The paste starts at the current row and is bounded by the shown row count. The callback maps
    // each model row to its item's element and writes it.
    FEditace.VlozSloupec(schranka, cisla, current.row(), FModel->rowCount(),
                         [this, cisla](TKalkulaDokument& dokument, int row, const QVariant& hodnota) {
                             const pugi::xml_node prvek = FModel->Polozka(row).Prvek;
                             return cisla ? dokument.ZapisJCenuPolozky(prvek, hodnota.toDouble())
                                          : dokument.ZapisObchNazevPolozky(prvek, hodnota.toString());
                         });
}

void TFrmOceneniPolozek::RekapitulaceSestavena(const TRekapitulace& rekapitulace)
{
    // Another file (or none): the rows led into the one before.
    FModel->Vymaz();
    ObnovTitulek(rekapitulace);
    if (rekapitulace.PocetRadku() == 0 || !isVisible())
        return;
    // The new file's construction, once the build that tells this is over.
    QMetaObject::invokeMethod(
        this,
        [this] {
            // Checked again when the queued call runs, because Zobraz or Nastav may have filled
            // the model by then. Nastav(-1) loads the whole construction.
            if (FModel->PocetVsech() == 0)
                Nastav(-1);
        },
        Qt::QueuedConnection);
}

void TFrmOceneniPolozek::SouctyZmeneny(const TRekapitulace&, int radek)
{
    FModel->DilZmenen(radek);
    ObnovVyberPozdeji();
}

void TFrmOceneniPolozek::ObnovVyberPozdeji()
{
    // The flag lets only one refresh be queued at a time. It is cleared before ObnovVyber runs, so
    // changes made later queue a new refresh.
    if (FVyberCeka)
        return;
    FVyberCeka = true;
    QMetaObject::invokeMethod(
        this,
        [this] {
            FVyberCeka = false;
            ObnovVyber();
        },
        Qt::QueuedConnection);
}

void TFrmOceneniPolozek::ObnovVyber()
{
    const M::TSoucet soucet = FModel->Soucet(FMrizka->selectionModel()->selection());
    FVyber->setText(TextVyberu(soucet.Polozek, soucet.Cena, soucet.MimoRozsah, QLocale::system()));
    const QLocale locale = QLocale::system();
    // With nothing filtered out it shows the plain total. Otherwise it shows "shown of total", for
    // example 120 of 3 400 as "Zobrazeno: 120 z 3 400" in the system locale.
    FZobrazeno->setText(FModel->rowCount() == FModel->PocetVsech()
                            ? QStringLiteral("Položek: %1").arg(locale.toString(FModel->PocetVsech()))
                            : QStringLiteral("Zobrazeno: %1 z %2")
                                  .arg(locale.toString(FModel->rowCount()), locale.toString(FModel->PocetVsech())));
}

QString TFrmOceneniPolozek::TextVyberu(int polozek, const TCastka& soucet, int mimoRozsah, const QLocale& locale)
{
    // Czech nouns take another form for 1, for 2 to 4 and for the rest.
    const QString tvar = polozek == 1  ? QStringLiteral("položka")
        : polozek >= 2 && polozek <= 4 ? QStringLiteral("položky")
                                       : QStringLiteral("položek");
    QString text
        = QStringLiteral("Vybráno: %1 %2, součet %3").arg(locale.toString(polozek), tvar, soucet.Lokalne(locale, 2));
    // The count of out-of-range prices is added only when it is above zero; the sum always has two
    // decimal places.
    if (mimoRozsah > 0)
        text += QStringLiteral(" (bez cen mimo rozsah: %1)").arg(locale.toString(mimoRozsah));
    return text;
}

void TFrmOceneniPolozek::ObnovTitulek(const TRekapitulace& rekapitulace)
{
    const int soupis = FModel->Soupis();
    QString titulek = QStringLiteral("Ocenění položek");
    // There are three cases: rows with no Soupis mean the whole construction; a Soupis adds its
    // object (when there is one) and its number and name; no rows and no Soupis leave the bare
    // title.
    if (rekapitulace.PocetRadku() > 0 && soupis < 0) {
        titulek += QStringLiteral(" – celá stavba");
    } else if (soupis >= 0) {
        const int objekt = rekapitulace.Predek(soupis, TRekapitulace::TDruh::Objekt);
        titulek += QStringLiteral(" – ");
        if (objekt >= 0)
            titulek += QStringLiteral("objekt %1, ").arg(rekapitulace.Cislo(objekt));
        titulek += QStringLiteral("soupis %1 %2").arg(rekapitulace.Cislo(soupis), rekapitulace.Nazev(soupis));
    }
    setWindowTitle(titulek);
    ObnovVyberPozdeji();
}

void TFrmOceneniPolozek::closeEvent(QCloseEvent* event)
{
    // A value still in its editor is the user's last price.
    CommitPendingEdits(this);
    // The geometry is always saved. The settings' column entry is removed only when the layout
    // store accepted the save.
    UlozNastaveni();
    QWidget::closeEvent(event);
}

void TFrmOceneniPolozek::UlozNastaveni() const
{
    auto settings = TNastaveni::Otevri();
    settings->setValue(QStringLiteral("OceneniPolozek/Geometrie"), saveGeometry());
    if (FRozvrzeni->Uloz(*TRozvrzeniPohledu::UlozisteUzivatele()))
        settings->remove(QStringLiteral("OceneniPolozek/Sloupce"));
}
