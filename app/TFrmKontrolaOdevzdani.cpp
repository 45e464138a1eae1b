/*
 * Lists the findings of the check before handing over in a table under a summary, jumps to the
 * place of an activated finding, and offers two bulk price fixes. Item and cost findings are
 * recomputed from the document on every refresh. Schema errors are added as they stood after the
 * last Zkontroluj, the only place where the structure function is called. A private table model
 * holds the findings and reads their place texts from the totals only when a cell is painted. A
 * new file empties the list until the next check is asked for.
 */
#include "app/TFrmKontrolaOdevzdani.h"

#include "app/PageWidgets.h"
#include "app/TEditaceController.h"
#include "common/Messages.h"
#include "common/TEnterVSeznamu.h"
#include "document/TKalkulaDokument.h"

#include <QAbstractTableModel>
#include <QGridLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

namespace {

/// The findings as rows; texts read from the elements when shown.
class TNalezyModel final : public QAbstractTableModel {
public:
    using QAbstractTableModel::QAbstractTableModel;

    // The model is reset so views drop every old row. The totals pointer is null only together
    // with an empty list, so no row ever asks for a place.
    void Nastav(const TRekapitulace* rekapitulace, std::vector<TKontrolaOdevzdani::TNalez> nalezy)
    {
        beginResetModel();
        FRekapitulace = rekapitulace;
        FNalezy = std::move(nalezy);
        endResetModel();
    }
    const std::vector<TKontrolaOdevzdani::TNalez>& Nalezy() const { return FNalezy; }
    int rowCount(const QModelIndex& parent = {}) const override
    {
        // The list is flat, so a valid parent has no children.
        return parent.isValid() ? 0 : static_cast<int>(FNalezy.size());
    }
    // There are seven columns: the finding's name, five place columns and the description.
    int columnCount(const QModelIndex& parent = {}) const override { return parent.isValid() ? 0 : 7; }
    QVariant data(const QModelIndex& index, int role) const override
    {
        // Only the display and tooltip roles are answered; every other role gets the view's
        // default.
        if ((role != Qt::DisplayRole && role != Qt::ToolTipRole) || !index.isValid())
            return {};
        const TKontrolaOdevzdani::TNalez& n = FNalezy[static_cast<size_t>(index.row())];
        if (role == Qt::ToolTipRole) // the whole finding, for a list narrower than its columns
            return n.Popis;
        if (index.column() == 0)
            return TKontrolaOdevzdani::Nazev(n.Kod);
        if (index.column() == 6)
            return n.Popis;
        // UID is left out: Objekt, Soupis, Díl, Číslo, Název.
        return TKontrolaOdevzdani::Misto(*FRekapitulace, n).value(index.column());
    }
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override
    {
        // For a section outside the seven, value() gives an empty string.
        static const QStringList headers{QStringLiteral("Nález"),   QStringLiteral("Objekt"), QStringLiteral("Soupis"),
                                         QStringLiteral("Díl"),   QStringLiteral("Číslo"),  QStringLiteral("Název"),
                                         QStringLiteral("Popis")};
        if (orientation == Qt::Horizontal && role == Qt::DisplayRole)
            return headers.value(section);
        return QAbstractTableModel::headerData(section, orientation, role);
    }

private:
    const TRekapitulace* FRekapitulace = nullptr;
    std::vector<TKontrolaOdevzdani::TNalez> FNalezy;
};

// The static_cast holds because the constructor gives the view a TNalezyModel and nothing replaces
// it.
TNalezyModel* Model(const QTableView* seznam)
{
    return static_cast<TNalezyModel*>(seznam->model());
}

} // namespace

TFrmKontrolaOdevzdani::TFrmKontrolaOdevzdani(TKalkulaDokument& dokument, TEditaceController& editace,
                                             std::function<TKontrolaStruktury::TVysledek()> struktura, QWidget* parent)
    : QDialog(parent)
    , FDokument(dokument)
    , FEditace(editace)
    , FStruktura(std::move(struktura))
{
    setObjectName(QStringLiteral("FrmKontrolaOdevzdani"));
    setWindowTitle(QStringLiteral("Kontrola před odevzdáním"));
    resize(900, 440);
    auto* layout = new QVBoxLayout(this);
    FSouhrn = new QLabel(this);
    FSouhrn->setObjectName(QStringLiteral("LblSouhrn"));
    FSouhrn->setWordWrap(true);
    layout->addWidget(FSouhrn);
    FSeznam = new QTableView(this);
    FSeznam->setObjectName(QStringLiteral("tvNalezy"));
    PageWidgets::GridLook(FSeznam);
    // The model is parented to the view, so it is deleted together with the view.
    FSeznam->setModel(new TNalezyModel(FSeznam));
    FSeznam->horizontalHeader()->setStretchLastSection(true);
    // Columns 0 to 5 get fixed widths, and the seventh, the description, takes the rest through
    // setStretchLastSection.
    for (const auto& [column, width] : {std::pair{0, 110}, {1, 60}, {2, 60}, {3, 60}, {4, 90}, {5, 220}})
        FSeznam->setColumnWidth(column, width);
    layout->addWidget(FSeznam, 1);
    TEnterVSeznamu::Nastav(FSeznam);
    connect(FSeznam, &QAbstractItemView::activated, this, [this](const QModelIndex& index) {
        // The row indexes the model's own vector directly, since the view shows it unsorted and in
        // the same order.
        const TKontrolaOdevzdani::TNalez& n = Nalezy()[static_cast<size_t>(index.row())];
        if (!n.Misto.Polozka)
            return; // a line of the file: the list says which
        // Naklad separates a cost's finding from an item's, so each one is sent to the matching
        // jump signal.
        if (n.Naklad)
            Q_EMIT SkokNaNaklad(n.Misto);
        else
            Q_EMIT SkokNaPolozku(n.Misto);
    });

    // Two rows of buttons: the list may have to stand beside the window in
    // the width of the navigation tree.
    auto* tlacitka = new QGridLayout;
    FZaokrouhlit = new QPushButton(QStringLiteral("Zaokrouhlit na haléře"), this);
    FZaokrouhlit->setObjectName(QStringLiteral("btnZaokrouhlit"));
    FZaokrouhlit->setToolTip(QStringLiteral("Jednotkové ceny s více než dvěma desetinnými místy zaokrouhlí na haléře "
                                            "(polovina od nuly) a přepočte ceny těch položek; jeden krok zpět"));
    FPrepocitat = new QPushButton(QStringLiteral("Přepočítat ceny"), this);
    FPrepocitat->setObjectName(QStringLiteral("btnPrepocitat"));
    FPrepocitat->setToolTip(QStringLiteral("Ceny položek, které nejsou množství × jednotková cena, zapíše jako "
                                           "množství × jednotková cena; jeden krok zpět"));
    auto* znovu = new QPushButton(QStringLiteral("Zkontrolovat znovu"), this);
    znovu->setObjectName(QStringLiteral("btnZnovu"));
    auto* zavrit = new QPushButton(QStringLiteral("Zavřít"), this);
    // No button is the dialog's default: Enter belongs to the list, and a
    // fix of many prices is never one keystroke away.
    for (QPushButton* tlacitko : {FZaokrouhlit, FPrepocitat, znovu, zavrit}) {
        tlacitko->setAutoDefault(false);
        tlacitko->setDefault(false);
    }
    tlacitka->addWidget(FZaokrouhlit, 0, 0);
    tlacitka->addWidget(FPrepocitat, 0, 1);
    tlacitka->addWidget(znovu, 1, 0);
    tlacitka->addWidget(zavrit, 1, 1);
    connect(FZaokrouhlit, &QPushButton::clicked, this, &TFrmKontrolaOdevzdani::Zaokrouhli);
    connect(FPrepocitat, &QPushButton::clicked, this, &TFrmKontrolaOdevzdani::Prepocitej);
    connect(znovu, &QPushButton::clicked, this, &TFrmKontrolaOdevzdani::Zkontroluj);
    connect(zavrit, &QPushButton::clicked, this, &QDialog::reject);
    layout->addLayout(tlacitka);
    // No refresh runs here, so the list stays empty until Zkontroluj is called.
    FDokument.Rekapitulace().AddListener(this);
}

TFrmKontrolaOdevzdani::~TFrmKontrolaOdevzdani()
{
    FDokument.Rekapitulace().RemoveListener(this);
}

void TFrmKontrolaOdevzdani::Zkontroluj()
{
    // Both results are cleared before the call, so a new check replaces the old one instead of
    // adding to it. Only one of the two is ever filled.
    FChybyStruktury.clear();
    FStrukturaNeproverena.clear();
    const TKontrolaStruktury::TVysledek struktura = FStruktura();
    // ValidatorFailed means the check did not run, so its reason goes to the summary instead of a
    // list of errors.
    if (struktura.Vysledek == TSchemaValidator::TResult::ValidatorFailed)
        FStrukturaNeproverena = struktura.Selhani;
    else
        FChybyStruktury = struktura.Chyby;
    Obnov();
}

void TFrmKontrolaOdevzdani::Obnov()
{
    // The document's findings are computed fresh, and the stored schema errors are added to them.
    std::vector<TKontrolaOdevzdani::TNalez> nalezy = TKontrolaOdevzdani::Zkontroluj(FDokument);
    TKontrolaOdevzdani::PridejSchema(nalezy, FChybyStruktury);
    Model(FSeznam)->Nastav(&FDokument.Rekapitulace(), std::move(nalezy));
    // Each fix button is enabled only while a finding of its kind exists. With only Cena findings,
    // for example, Prepocitat is enabled and Zaokrouhlit is not.
    bool desetiny = false, ceny = false;
    for (const TKontrolaOdevzdani::TNalez& n : Nalezy()) {
        desetiny = desetiny || n.Kod == TKontrolaOdevzdani::TKod::Desetiny;
        ceny = ceny || n.Kod == TKontrolaOdevzdani::TKod::Cena;
    }
    FZaokrouhlit->setEnabled(desetiny);
    FPrepocitat->setEnabled(ceny);
    QString text = Nalezy().empty() ? QStringLiteral("Kontrola nic nenašla: soupis lze odevzdat.")
                                    : QStringLiteral("Nálezů: %1. Dvojklik nebo Enter přejde na místo k opravě.")
                                          .arg(Nalezy().size());
    // The reason a structure check did not run takes precedence over the note about unsaved
    // changes.
    if (!FStrukturaNeproverena.isEmpty())
        text += QStringLiteral("\nKontrola struktury neproběhla: %1").arg(FStrukturaNeproverena);
    else if (FDokument.Modified())
        text += QStringLiteral("\nKontrola struktury platí pro soubor uložený na disku; neuložené změny ověří až "
                               "kontrola po uložení.");
    FSouhrn->setText(text);
}

void TFrmKontrolaOdevzdani::Zaokrouhli()
{
    // The items to round are taken from the findings as shown, and their count goes into the
    // question.
    const auto ceny = TKontrolaOdevzdani::ZaokrouhleneCeny(Nalezy());
    if (!AskYesNo(QStringLiteral("Zaokrouhlit jednotkové ceny na haléře (polovina od nuly) a přepočítat ceny "
                                 "těch položek? Počet položek: %1.")
                      .arg(ceny.size())))
        return;
    // The write reports success only when at least one unit price was written. The list is then
    // read again at once, without waiting for the queued refresh.
    FEditace.Zapis([&](TKalkulaDokument& d) { return d.ZapisJCenyPolozek(ceny) > 0; });
    Obnov();
}

void TFrmKontrolaOdevzdani::Prepocitej()
{
    const auto polozky = TKontrolaOdevzdani::NespravneCeny(Nalezy());
    if (!AskYesNo(QStringLiteral("Přepsat ceny položek na množství × jednotková cena? Počet položek: %1.").arg(polozky.size())))
        return;
    // The same pattern applies here: it succeeds only if at least one item's price was rewritten.
    FEditace.Zapis([&](TKalkulaDokument& d) { return d.PrepocitejCeny(polozky) > 0; });
    Obnov();
}

void TFrmKontrolaOdevzdani::RekapitulaceSestavena(const TRekapitulace&)
{
    // Another file: what was found belongs to the one before.
    FChybyStruktury.clear();
    // The findings of the previous file are dropped, and the null totals pointer goes with an
    // empty list.
    Model(FSeznam)->Nastav(nullptr, {});
    FZaokrouhlit->setEnabled(false);
    FPrepocitat->setEnabled(false);
    // An empty list must not read as "nothing found".
    FSouhrn->setText(QStringLiteral("Otevřený soubor zatím nebyl zkontrolován. Kontrolu spustí tlačítko "
                                    "„Zkontrolovat znovu“."));
}

void TFrmKontrolaOdevzdani::SouctyZmeneny(const TRekapitulace&, int)
{
    // A price written anywhere: the list is read once, after the write.
    if (FObnovaCeka)
        return;
    // The first notification queues one Obnov and later ones return while it waits. Obnov reads
    // the document itself rather than the totals passed in.
    FObnovaCeka = true;
    QMetaObject::invokeMethod(
        this,
        [this] {
            // The flag is cleared before reading, so a write made during or after the refresh
            // queues another one.
            FObnovaCeka = false;
            Obnov();
        },
        Qt::QueuedConnection);
}

const std::vector<TKontrolaOdevzdani::TNalez>& TFrmKontrolaOdevzdani::Nalezy() const
{
    // The findings live only in the model, so the table and the fixes always work on the same
    // vector.
    return Model(FSeznam)->Nalezy();
}
