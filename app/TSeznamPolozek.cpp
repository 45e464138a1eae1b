/*
 * Lists found items in a read-only grid backed by a private table model. The model holds the
 * TNalez entries and a pointer to the recapitulation, and it computes each cell's text only when
 * that cell is asked for. Zobraz replaces the entries through a model reset. Activating a row
 * emits Skok with that row's entry. Nalezy and Text read back through the same model.
 */
#include "app/TSeznamPolozek.h"

#include "app/PageWidgets.h"
#include "common/TEnterVSeznamu.h"
#include "document/XmlNodeAccess.h"

#include <QAbstractTableModel>
#include <QHeaderView>

namespace {

/// The found items as rows; the texts are read from the elements when shown.
class TNalezyModel final : public QAbstractTableModel {
public:
    using QAbstractTableModel::QAbstractTableModel;

    void Nastav(const TRekapitulace& rekapitulace, std::vector<TRekapitulace::TNalez> nalezy)
    {
        // The reset makes the view drop the old rows and their cached sizes before the vector is
        // swapped.
        beginResetModel();
        // Only the pointer is kept: the recapitulation must outlive the rows shown from it.
        FRekapitulace = &rekapitulace;
        FNalezy = std::move(nalezy);
        endResetModel();
    }
    const std::vector<TRekapitulace::TNalez>& Nalezy() const { return FNalezy; }

    int rowCount(const QModelIndex& parent = {}) const override
    {
        return parent.isValid() ? 0 : static_cast<int>(FNalezy.size());
    }
    // Six columns, matching the six captions of headerData.
    int columnCount(const QModelIndex& parent = {}) const override { return parent.isValid() ? 0 : 6; }

    QVariant data(const QModelIndex& index, int role) const override
    {
        // Before the first Nastav there is no recapitulation, and every cell is empty.
        if (role != Qt::DisplayRole || !index.isValid() || !FRekapitulace)
            return {};
        const TRekapitulace::TNalez& n = FNalezy[static_cast<size_t>(index.row())];
        // An ancestor that is missing has the empty number.
        auto predek = [&](TRekapitulace::TDruh druh) { return FRekapitulace->Cislo(FRekapitulace->Predek(n.Dil, druh)); };
        switch (index.column()) {
        case 0:
            return predek(TRekapitulace::TDruh::Objekt);
        case 1:
            return predek(TRekapitulace::TDruh::Soupis);
        case 2:
            return FRekapitulace->Cislo(n.Dil);
        case 3:
            return GetAttributeText(n.Polozka, "Cislo");
        case 4:
            return GetAttributeText(n.Polozka, "Nazev");
        default: {
            // Column 5 joins what is missing, e.g. "cena, obchodní název", and is empty when
            // nothing is missing.
            QStringList chybi;
            if (n.Neoceneno)
                chybi << QStringLiteral("cena");
            if (n.ChybiObchNazev)
                chybi << QStringLiteral("obchodní název");
            return chybi.join(QStringLiteral(", "));
        }
        }
    }

    QVariant headerData(int section, Qt::Orientation orientation, int role) const override
    {
        static const QStringList captions{QStringLiteral("Objekt"), QStringLiteral("Soupis"), QStringLiteral("Díl"),
                                          QStringLiteral("Číslo"),  QStringLiteral("Název"),  QStringLiteral("Chybí")};
        if (orientation == Qt::Horizontal && role == Qt::DisplayRole)
            return captions.value(section);
        return {};
    }

private:
    const TRekapitulace* FRekapitulace = nullptr;
    std::vector<TRekapitulace::TNalez> FNalezy;
};

} // namespace

TSeznamPolozek::TSeznamPolozek(QWidget* parent)
    : QTableView(parent)
{
    setModel(new TNalezyModel(this));
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    PageWidgets::GridLook(this);
    // Only the name column follows the window's width; the others have fixed starting widths.
    horizontalHeader()->setSectionResizeMode(4, QHeaderView::Stretch);
    for (int column : {0, 1, 2, 3})
        setColumnWidth(column, 90);
    setColumnWidth(5, 170);
    TEnterVSeznamu::Nastav(this);
    connect(this, &QAbstractItemView::activated, this, [this](const QModelIndex& index) {
        const auto& nalezy = Nalezy();
        // The row is checked against the entries in case the activated index comes from an older
        // model state.
        if (index.isValid() && index.row() < static_cast<int>(nalezy.size()))
            Q_EMIT Skok(nalezy[static_cast<size_t>(index.row())]);
    });
}

void TSeznamPolozek::Zobraz(const TRekapitulace& rekapitulace, std::vector<TRekapitulace::TNalez> nalezy)
{
    // The constructor installed this model, so the cast holds for the view's lifetime.
    static_cast<TNalezyModel*>(model())->Nastav(rekapitulace, std::move(nalezy));
}

const std::vector<TRekapitulace::TNalez>& TSeznamPolozek::Nalezy() const
{
    return static_cast<const TNalezyModel*>(model())->Nalezy();
}

QString TSeznamPolozek::Text(int row, int column) const
{
    // DisplayRole through the model, the same text the cell shows.
    return model()->index(row, column).data().toString();
}
