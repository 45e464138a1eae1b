/*
 * Shows the differences between the open file and another file in a read-only table, with a
 * summary line above it and a close button below. The dialog passes its vector of differences to a
 * private table model by pointer. The model reads every cell straight from that vector, so the
 * vector must stay alive until the next Zobraz or Vymaz replaces it. Row colours and the text of
 * the two value columns come from the public statics Barva and Hodnota. Activating a row emits
 * Skok with that row's number, which is also its index in the vector.
 */
#include "app/TFrmPorovnani.h"

#include "app/PageWidgets.h"
#include "common/TEnterVSeznamu.h"
#include "document/TCastka.h"

#include <QAbstractTableModel>
#include <QDialogButtonBox>
#include <QHeaderView>
#include <QLabel>
#include <QLocale>
#include <QTableView>
#include <QVBoxLayout>

namespace {

using TDruh = TPorovnani::TDruh;

/// The differences as rows, a column per part of a line of the command's output.
class TRozdilyModel final : public QAbstractTableModel {
public:
    using QAbstractTableModel::QAbstractTableModel;

    // Swaps the pointer inside a model reset so the view throws away every cached row; the model
    // neither copies nor owns the vector, and nullptr leaves the table empty.
    void Nastav(const std::vector<TPorovnani::TRozdil>* rozdily)
    {
        beginResetModel();
        FRozdily = rozdily;
        endResetModel();
    }

    int rowCount(const QModelIndex& parent = {}) const override
    {
        // A flat table has no children, so any valid parent gets 0 rows; so does a null vector.
        return parent.isValid() || !FRozdily ? 0 : static_cast<int>(FRozdily->size());
    }
    // Eight columns: kind, UID, Objekt, Soupis, Díl, Číslo, then the old (6) and the new (7)
    // value, matching the captions in headerData.
    int columnCount(const QModelIndex& parent = {}) const override { return parent.isValid() ? 0 : 8; }

    QVariant data(const QModelIndex& index, int role) const override
    {
        // Rejects a row number past the end of the current vector, so a stale index never reads
        // out of range.
        if (!index.isValid() || !FRozdily || index.row() >= rowCount())
            return {};
        const TPorovnani::TRozdil& r = (*FRozdily)[static_cast<size_t>(index.row())];
        // Removed items keep the default background and get grey text; every other kind, ambiguous
        // ones included, is filled with its colour from Barva.
        if (role == Qt::BackgroundRole)
            return r.Druh == TDruh::Odebrana ? QVariant() : QVariant(TFrmPorovnani::Barva(r.Druh));
        if (role == Qt::ForegroundRole && r.Druh == TDruh::Odebrana)
            return QColor(Qt::darkGray); // nothing of it in the open file to jump to
        // Only the value columns of quantity and price changes are right-aligned, as numbers are.
        if (role == Qt::TextAlignmentRole && index.column() >= 6 && (r.Druh == TDruh::Mnozstvi || r.Druh == TDruh::Cena))
            return QVariant(Qt::AlignRight | Qt::AlignVCenter);
        // This check comes before the value-column tooltip, so a removed item shows its
        // explanation in every column, 6 and 7 included.
        if (role == Qt::ToolTipRole && r.Druh == TDruh::Odebrana)
            return QStringLiteral("Položka je jen v druhém souboru, v otevřeném není: %1").arg(r.StaraHodnota);
        // The tooltip gives the raw stored value, while the cell's own text goes through Hodnota.
        if (role == Qt::ToolTipRole && index.column() >= 6)
            return index.column() == 6 ? r.StaraHodnota : r.NovaHodnota;
        if (role != Qt::DisplayRole)
            return {};
        switch (index.column()) {
        case 0:
            // A cost difference (Naklad set) gets " (náklad)" after its kind's label.
            return r.Naklad ? TPorovnani::Popis(r.Druh) + QStringLiteral(" (náklad)") : TPorovnani::Popis(r.Druh);
        case 1:
            return r.Uid;
        case 2:
            return r.Objekt;
        case 3:
            return r.Soupis;
        case 4:
            return r.Dil;
        case 5:
            return r.Cislo;
        default:
            // Only columns 6 and 7 reach here; column 7 asks Hodnota for the new value.
            return TFrmPorovnani::Hodnota(r, index.column() == 7);
        }
    }

    QVariant headerData(int section, Qt::Orientation orientation, int role) const override
    {
        static const QStringList captions{QStringLiteral("Změna"), QStringLiteral("UID"),   QStringLiteral("Objekt"),
                                          QStringLiteral("Soupis"), QStringLiteral("Díl"), QStringLiteral("Číslo"),
                                          QStringLiteral("Původně"), QStringLiteral("Nyní")};
        // For a section past 7, captions.value returns an empty string rather than failing.
        if (orientation == Qt::Horizontal && role == Qt::DisplayRole)
            return captions.value(section);
        return {};
    }

private:
    // Not owned; null means nothing to show.
    const std::vector<TPorovnani::TRozdil>* FRozdily = nullptr;
};

} // namespace

TFrmPorovnani::TFrmPorovnani(QWidget* parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("FrmPorovnani"));
    setWindowTitle(QStringLiteral("Porovnání s jiným souborem"));
    resize(860, 440);
    auto* layout = new QVBoxLayout(this);
    FSouhrn = new QLabel(this);
    FSouhrn->setObjectName(QStringLiteral("LblSouhrn"));
    FSouhrn->setWordWrap(true);
    layout->addWidget(FSouhrn);
    FSeznam = new QTableView(this);
    FSeznam->setObjectName(QStringLiteral("lbRozdily"));
    // The model is parented to the grid, so Qt deletes it together with the grid.
    FSeznam->setModel(new TRozdilyModel(FSeznam));
    FSeznam->setEditTriggers(QAbstractItemView::NoEditTriggers);
    PageWidgets::GridLook(FSeznam);
    FSeznam->setColumnWidth(0, 150);
    for (int column : {1, 2, 3, 4})
        FSeznam->setColumnWidth(column, 70);
    FSeznam->setColumnWidth(5, 90);
    FSeznam->setColumnWidth(6, 150);
    // Only the last column, the new value, stretches; the others keep the fixed widths set above.
    FSeznam->horizontalHeader()->setStretchLastSection(true);
    layout->addWidget(FSeznam, 1);
    TEnterVSeznamu::Nastav(FSeznam);
    auto* buttons = new QDialogButtonBox(this);
    buttons->addButton(QStringLiteral("Zavřít"), QDialogButtonBox::RejectRole);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);
    // The row is passed on unchanged as the difference's index, which works because this model
    // neither sorts nor filters.
    connect(FSeznam, &QAbstractItemView::activated, this, [this](const QModelIndex& index) {
        if (index.isValid())
            Q_EMIT Skok(index.row());
    });
}

void TFrmPorovnani::Zobraz(const QString& staryNazev, const std::vector<TPorovnani::TRozdil>* rozdily)
{
    // The model is given the vector before the empty check, so an empty vector also clears the
    // grid.
    static_cast<TRozdilyModel*>(FSeznam->model())->Nastav(rozdily);
    setWindowTitle(QStringLiteral("Porovnání s %1").arg(staryNazev));
    // One counter per kind, indexed by TDruh's integer value; the summary reads slot 0 as added, 1
    // as removed, and so on up to 6 as ambiguous.
    int pocty[7] = {};
    for (const TPorovnani::TRozdil& r : *rozdily)
        ++pocty[static_cast<int>(r.Druh)];
    // An empty vector is the only case that says the files do not differ; Vymaz shows its own text
    // when there is no vector at all.
    if (rozdily->empty()) {
        FSouhrn->setText(QStringLiteral("Soubory se neliší."));
        return;
    }
    FSouhrn->setText(QStringLiteral("Rozdílů: %1 (přidaných %2, odebraných %3, změněné množství %4, změněná MJ %5, "
                                    "změněný text %6, jiná cena %7, nejednoznačných %8). "
                                    "Dvojklik nebo Enter přejde na položku. Seznam a barvy ukazují stav "
                                    "při porovnání; po dalších úpravách porovnejte znovu.")
                         .arg(rozdily->size())
                         .arg(pocty[0])
                         .arg(pocty[1])
                         .arg(pocty[2])
                         .arg(pocty[3])
                         .arg(pocty[4])
                         .arg(pocty[5])
                         .arg(pocty[6]));
}

void TFrmPorovnani::Vymaz()
{
    // Drops the pointer so the model stops reading a vector that may no longer exist.
    static_cast<TRozdilyModel*>(FSeznam->model())->Nastav(nullptr);
    // An empty list must not read as "no differences".
    FSouhrn->setText(QStringLiteral("Otevřený soubor zatím nebyl porovnán. Porovnejte ho znovu příkazem "
                                    "„Porovnat s jiným souborem...“."));
}

QColor TFrmPorovnani::Barva(TPorovnani::TDruh druh)
{
    // Removed and ambiguous items, and any value outside the listed cases, fall through to the
    // grey returned after the switch.
    switch (druh) {
    case TDruh::Pridana:
        return QColor(198, 239, 206);
    case TDruh::Mnozstvi:
        return QColor(255, 235, 156);
    case TDruh::MJ:
        return QColor(255, 180, 180);
    case TDruh::Text:
        return QColor(225, 210, 245);
    case TDruh::Cena:
        return QColor(252, 213, 180);
    case TDruh::Odebrana:
    case TDruh::Nejednoznacna:
        break;
    }
    return QColor(215, 215, 215);
}

QString TFrmPorovnani::Hodnota(const TPorovnani::TRozdil& rozdil, bool nova)
{
    const QString& text = nova ? rozdil.NovaHodnota : rozdil.StaraHodnota;
    // Quantities and prices are shown in the system locale's number format through
    // TCastka::LokalneText.
    if (rozdil.Druh == TDruh::Mnozstvi || rozdil.Druh == TDruh::Cena)
        return TCastka::LokalneText(QLocale::system(), text);
    // A description of several lines on one.
    QString radek = text;
    // "\r\n" is replaced first; replacing "\n" first would leave a stray "\r" in front of each
    // mark.
    radek.replace(QStringLiteral("\r\n"), QStringLiteral(" ⏎ ")).replace(u'\n', QStringLiteral(" ⏎ "));
    return radek;
}
