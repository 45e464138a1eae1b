/*
 * Builds the preview of a unit-price import from a TImportCen::TZprava report: a label of counts
 * and warnings, four tabs of lists, and the write and cancel buttons. Each list is a QTableView
 * over a TZpravaModel whose cell function reads the report's vectors by reference on every paint.
 * No rows are copied, and the report must live as long as the dialog. Tabulka sizes the columns
 * and lets one text column stretch. Item locations are resolved through the document's
 * recapitulation, and prices are formatted through TCastka so that they show every place that will
 * be kept.
 */
#include "app/TFrmImportCen.h"

#include "app/PageWidgets.h"
#include "document/TCastka.h"
#include "document/TKalkulaDokument.h"
#include "document/XmlNodeAccess.h"

#include <QAbstractTableModel>
#include <QDialogButtonBox>
#include <QFileInfo>
#include <QHeaderView>
#include <QLabel>
#include <QLocale>
#include <QPushButton>
#include <QTabWidget>
#include <QTableView>
#include <QVBoxLayout>
#include <algorithm>
#include <functional>

namespace {

/// A list of the report read when shown: a sheet of 160,000 rows costs only
/// the rows on screen.
class TZpravaModel final : public QAbstractTableModel {
public:
    using TBunka = std::function<QString(int row, int column)>;

    // cisla names the right-aligned columns, each stored as a bit of FCisla; for example, {0, 6,
    // 7} gives FCisla 0xC1.
    TZpravaModel(QStringList hlavicky, int radku, std::initializer_list<int> cisla, TBunka bunka, QObject* parent)
        : QAbstractTableModel(parent)
        , FHlavicky(std::move(hlavicky))
        , FRadku(radku)
        , FBunka(std::move(bunka))
    {
        for (const int column : cisla)
            FCisla |= 1u << column;
    }

    // A flat table: only the invisible root has rows and columns, and any valid parent has none.
    int rowCount(const QModelIndex& parent = {}) const override { return parent.isValid() ? 0 : FRadku; }
    int columnCount(const QModelIndex& parent = {}) const override
    {
        return parent.isValid() ? 0 : static_cast<int>(FHlavicky.size());
    }
    QVariant data(const QModelIndex& index, int role) const override
    {
        if (!index.isValid())
            return {};
        // Display text is computed on demand by FBunka for each cell the view asks for, which is
        // what keeps a large report cheap.
        if (role == Qt::DisplayRole)
            return FBunka(index.row(), index.column());
        // For column 6 with FCisla 0xC1, 0xC1 >> 6 is 3, whose low bit is 1, so the cell is
        // right-aligned; for column 5 the result is 6, whose low bit is 0.
        if (role == Qt::TextAlignmentRole && (FCisla >> index.column() & 1u) != 0)
            return QVariant::fromValue(Qt::AlignRight | Qt::AlignVCenter);
        return {};
    }
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override
    {
        // Only the horizontal header gets its text from the model.
        if (orientation == Qt::Horizontal && role == Qt::DisplayRole)
            return FHlavicky.value(section);
        return {};
    }

private:
    QStringList FHlavicky;
    int FRadku = 0;
    quint32 FCisla = 0; // a bit for each right-aligned column
    TBunka FBunka;
};

/// A list whose text column (a name, a reason) takes the room the narrow
/// columns of numbers leave, so that the dialog needs no scrolling sideways.
QTableView* Tabulka(QAbstractItemModel* model, int textColumn, QWidget* parent)
{
    auto* view = new QTableView(parent);
    view->setModel(model);
    view->setEditTriggers(QAbstractItemView::NoEditTriggers);
    PageWidgets::GridLook(view);
    QHeaderView* header = view->horizontalHeader();
    // Every column is at least 70 pixels wide, or 100 for the one headed "Číslo", and wider when
    // the header's size hint asks for more.
    for (int column = 0; column < model->columnCount(); ++column) {
        // An item's number has nine digits and more.
        const int least = model->headerData(column, Qt::Horizontal).toString() == u"Číslo" ? 100 : 70;
        header->resizeSection(column, std::max(least, header->sectionSizeHint(column)));
    }
    // The text column then takes whatever width the other columns leave.
    header->setSectionResizeMode(textColumn, QHeaderView::Stretch);
    return view;
}

} // namespace

TFrmImportCen::TFrmImportCen(const TImportCen::TZprava& zprava, TKalkulaDokument& dokument, QWidget* parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("FrmImportCen"));
    setWindowTitle(QStringLiteral("Import cen"));
    resize(820, 500);
    const QLocale locale = QLocale::system();
    // A unit price as the grid shows one, its group separator included, with
    // every place the file will keep and at least the two of money.
    const auto cislo = [locale](double value) {
        bool mimoRozsah = false;
        const TCastka castka = TCastka::ZCisla(value, &mimoRozsah);
        // Values that TCastka cannot hold are shown as the plain double, with up to 15 significant
        // digits.
        if (mimoRozsah)
            return locale.toString(value, 'g', 15);
        const QString presny = castka.PresnyText();
        const qsizetype tecka = presny.indexOf(u'.');
        // The places are counted after the dot of the exact text: "12.345" gives 3 and is shown
        // with 3, while "12" or "12.5" give 0 or 1 and are raised to 2.
        const int mist = tecka < 0 ? 0 : static_cast<int>(presny.size() - tecka - 1);
        return castka.Lokalne(locale, std::max(2, mist));
    };
    const TRekapitulace& rekapitulace = dokument.Rekapitulace();
    // Object, bill and part of a tree row, as the lists show them.
    const auto umisteni = [&rekapitulace](int dil, int column) {
        static const TRekapitulace::TDruh druhy[] = {TRekapitulace::TDruh::Objekt, TRekapitulace::TDruh::Soupis,
                                                     TRekapitulace::TDruh::Dil};
        // column 0, 1 and 2 pick the object, bill and part ancestor of the tree row dil; the list
        // lambdas shift their own column numbers so that their first location column maps to 0.
        return rekapitulace.Cislo(rekapitulace.Predek(dil, druhy[column])); // empty for none
    };

    auto* layout = new QVBoxLayout(this);
    FSouhrn = new QLabel(this);
    FSouhrn->setObjectName(QStringLiteral("LblSouhrn"));
    FSouhrn->setTextInteractionFlags(Qt::TextSelectableByMouse);
    QStringList lines;
    // In one call: a sheet named "%1" must stay as it is.
    lines << QStringLiteral("Sešit: %1, list \"%2\", záhlaví na řádku %3")
                 .arg(QFileInfo(zprava.Sesit).fileName(), zprava.List, QString::number(zprava.RadekZahlavi));
    // Each arg call fills the lowest remaining %n marker, so the order of the calls follows %1 to
    // %4.
    lines << QStringLiteral("Řádků s údaji: %1, spárovaných s položkou: %2 (cena beze změny: %3, bez ceny: %4)")
                 .arg(zprava.Radku)
                 .arg(zprava.Sparovanych)
                 .arg(zprava.BezZmeny)
                 .arg(zprava.BezCeny);
    lines << QStringLiteral("Cen ke změně: %1").arg(zprava.Zmeny.size());
    // The count of negative prices is shown only when it is nonzero.
    if (const int zapornych = zprava.Zapornych())
        lines << QStringLiteral("Z toho záporných cen (slev): %1").arg(zapornych);
    // "89.90000000000001" read as 89.9: said, so that no change is silent.
    if (!zprava.Dvojkove.empty())
        lines << QStringLiteral("Cen zapsaných jako dvojkové číslo (16 nebo 17 číslic), čtených nejkratším tvarem "
                                "(např. řádek %1: „%2“, %3): %4")
                     .arg(zprava.Dvojkove.front().Radek)
                     .arg(zprava.Dvojkove.front().Obsah, zprava.Dvojkove.front().Duvod)
                     .arg(zprava.Dvojkove.size());
    lines << QStringLiteral("Řádků bez položky: %1, nepoužitelných buněk: %2")
                 .arg(zprava.Nesparovane.size())
                 .arg(zprava.Chyby.size());
    lines << QStringLiteral("Položek bez řádku v sešitu: %1 z %2, bez ceny po zápisu: %3")
                 .arg(zprava.PolozekBezRadku)
                 .arg(zprava.Polozek)
                 .arg(zprava.Neocenene.size());
    // A partial report adds a warning that the rows in the two rejection tabs are skipped and that
    // the rest is written only through the relabelled button.
    if (zprava.Castecny())
        lines << QStringLiteral("Některé řádky sešitu nelze použít (viz „Řádky bez položky“ a „Nepoužitelné "
                                "buňky“): ceny z nich se nezapíší. Ostatní ceny se zapíší, jen když je výslovně "
                                "zapíšete tlačítkem „Zapsat ostatní ceny“.");
    FSouhrn->setText(lines.join(u'\n'));
    FSouhrn->setWordWrap(true);
    layout->addWidget(FSouhrn);

    FSeznamy = new QTabWidget(this);
    FSeznamy->setObjectName(QStringLiteral("pgSeznamy"));
    const auto& zmeny = zprava.Zmeny;
    // Tab 0: columns 0, 6 and 7 (the row and both prices) are right-aligned, and column 5, the
    // name, stretches.
    FSeznamy->addTab(
        Tabulka(new TZpravaModel(
                    {QStringLiteral("Řádek"), QStringLiteral("Objekt"), QStringLiteral("Soupis"), QStringLiteral("Díl"),
                     QStringLiteral("Číslo"), QStringLiteral("Název"), QStringLiteral("Cena/MJ nyní"),
                     QStringLiteral("Cena/MJ ze sešitu")},
                    static_cast<int>(zmeny.size()), {0, 6, 7},
                    [&zmeny, umisteni, cislo](int row, int column) {
                        // zmeny refers to the report's own vector, so the report must not be
                        // destroyed or changed while the dialog shows it; row is always below the
                        // size given as the row count.
                        const TImportCen::TZmenaCeny& z = zmeny[static_cast<size_t>(row)];
                        switch (column) {
                        case 0:
                            return QString::number(z.Radek);
                        case 1:
                        case 2:
                        case 3:
                            // Columns 1 to 3 become 0 to 2 for umisteni: object, bill, part.
                            return umisteni(z.Dil, column - 1);
                        case 4:
                            return GetAttributeText(z.Polozka, "Cislo");
                        case 5:
                            return GetAttributeText(z.Polozka, "Nazev");
                        case 6:
                            return cislo(z.Puvodni);
                        default:
                            return cislo(z.Nova);
                        }
                    },
                    this),
                5, this),
        QStringLiteral("Změny cen (%1)").arg(zmeny.size()));
    const auto& nesparovane = zprava.Nesparovane;
    // Tab 1: the unmatched rows, with the reason column stretching and only the row number
    // right-aligned.
    FSeznamy->addTab(Tabulka(new TZpravaModel({QStringLiteral("Řádek"), QStringLiteral("Označení"),
                                               QStringLiteral("Důvod")},
                                              static_cast<int>(nesparovane.size()), {0},
                                              [&nesparovane](int row, int column) {
                                                  const auto& n = nesparovane[static_cast<size_t>(row)];
                                                  return column == 0   ? QString::number(n.Radek)
                                                         : column == 1 ? n.Oznaceni
                                                                       : n.Duvod;
                                              },
                                              this),
                             2, this),
                     QStringLiteral("Řádky bez položky (%1)").arg(nesparovane.size()));
    const auto& chyby = zprava.Chyby;
    // Tab 2: the unusable cells, with the reason column stretching.
    FSeznamy->addTab(Tabulka(new TZpravaModel({QStringLiteral("Řádek"), QStringLiteral("Sloupec"),
                                               QStringLiteral("Obsah"), QStringLiteral("Důvod")},
                                              static_cast<int>(chyby.size()), {0},
                                              [&chyby](int row, int column) {
                                                  const auto& c = chyby[static_cast<size_t>(row)];
                                                  switch (column) {
                                                  case 0:
                                                      return QString::number(c.Radek);
                                                  case 1:
                                                      return c.Sloupec;
                                                  case 2:
                                                      return c.Obsah;
                                                  default:
                                                      return c.Duvod;
                                                  }
                                              },
                                              this),
                             3, this),
                     QStringLiteral("Nepoužitelné buňky (%1)").arg(chyby.size()));
    const auto& neocenene = zprava.Neocenene;
    // Tab 3 has no row-number column and no right-aligned column, so its first three columns go to
    // umisteni unchanged.
    FSeznamy->addTab(Tabulka(new TZpravaModel({QStringLiteral("Objekt"), QStringLiteral("Soupis"),
                                               QStringLiteral("Díl"), QStringLiteral("Číslo"), QStringLiteral("Název")},
                                              static_cast<int>(neocenene.size()), {},
                                              [&neocenene, umisteni](int row, int column) {
                                                  const auto& n = neocenene[static_cast<size_t>(row)];
                                                  if (column < 3)
                                                      return umisteni(n.Dil, column);
                                                  return GetAttributeText(n.Polozka, column == 3 ? "Cislo" : "Nazev");
                                              },
                                              this),
                             4, this),
                     QStringLiteral("Bez ceny po zápisu (%1)").arg(neocenene.size()));
    layout->addWidget(FSeznamy, 1);
    // Rejected rows first: they are what the user has to decide on.
    if (zprava.Castecny())
        FSeznamy->setCurrentIndex(zprava.Nesparovane.empty() ? 2 : 1);

    // With rejected rows, writing the rest is a choice of its own, never the
    // default of Enter.
    auto* buttons = new QDialogButtonBox(this);
    FZapsat = buttons->addButton(zprava.Castecny() ? QStringLiteral("Zapsat ostatní ceny") : QStringLiteral("Zapsat ceny"),
                                 QDialogButtonBox::AcceptRole);
    FZapsat->setObjectName(QStringLiteral("btnZapsat"));
    FZapsat->setEnabled(!zmeny.empty());
    // autoDefault is off on both buttons, so moving focus onto one does not make it the Enter
    // target; only the explicit default below answers Enter.
    FZapsat->setAutoDefault(false);
    // Writing is the default only when there are changes and no rejected rows; otherwise Storno
    // takes the default below.
    FZapsat->setDefault(!zmeny.empty() && !zprava.Castecny());
    QPushButton* storno = buttons->addButton(QStringLiteral("Storno"), QDialogButtonBox::RejectRole);
    storno->setAutoDefault(false);
    // Exactly one of the two buttons ends up as the default.
    storno->setDefault(!FZapsat->isDefault());
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);
}

QTableView* TFrmImportCen::Seznam(int index) const
{
    // An index outside 0 to 3 has no tab widget, so the result is nullptr.
    return qobject_cast<QTableView*>(FSeznamy->widget(index));
}
