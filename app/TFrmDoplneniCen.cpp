/*
 * Shows, before anything is written, what filling item prices from the price book would do. The
 * constructor builds a summary label, an overwrite checkbox, a read-only seven-column grid and the
 * buttons, then fills them through Zobraz. Each toggle of the checkbox calls Zobraz again, which
 * asks the supplied function for a whole new proposal for the checkbox state and keeps it in
 * FDoplneni for the caller to read after the dialog is accepted. The write button is enabled only
 * while that proposal changes at least one price.
 */
#include "app/TFrmDoplneniCen.h"

#include "app/PageWidgets.h"
#include "document/XmlNodeAccess.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

// navrhni is moved into FNavrhni before Zobraz runs at the end of the body, so it must already be
// callable during construction.
TFrmDoplneniCen::TFrmDoplneniCen(std::function<TCenikDokumentu::TDoplneni(bool)> navrhni, QWidget* parent)
    : QDialog(parent)
    , FNavrhni(std::move(navrhni))
{
    setObjectName(QStringLiteral("FrmDoplneniCen"));
    setWindowTitle(QStringLiteral("Doplnit ceny z ceníku"));
    resize(900, 480);
    auto* layout = new QVBoxLayout(this);
    FSouhrn = new QLabel(this);
    FSouhrn->setObjectName(QStringLiteral("LblSouhrn"));
    FSouhrn->setWordWrap(true);
    layout->addWidget(FSouhrn);
    FPrepsat = new QCheckBox(QStringLiteral("Přepsat i oceněné položky cenou z ceníku"), this);
    FPrepsat->setObjectName(QStringLiteral("cbPrepsat"));
    layout->addWidget(FPrepsat);
    FTabulka = new QTableWidget(0, 7, this);
    FTabulka->setObjectName(QStringLiteral("tblDoplneni"));
    PageWidgets::GridLook(FTabulka);
    FTabulka->setEditTriggers(QAbstractItemView::NoEditTriggers);
    FTabulka->setHorizontalHeaderLabels({QStringLiteral("Shoda"), QStringLiteral("Číslo"), QStringLiteral("Název"),
                                         QStringLiteral("MJ"), QStringLiteral("Cena/MJ"), QStringLiteral("Z ceníku"),
                                         QStringLiteral("Zdroj")});
    FTabulka->horizontalHeader()->setStretchLastSection(true);
    FTabulka->setColumnWidth(2, 280);
    layout->addWidget(FTabulka, 1);
    auto* buttons = new QDialogButtonBox(this);
    FZapsat = buttons->addButton(QStringLiteral("Zapsat ceny"), QDialogButtonBox::AcceptRole);
    FZapsat->setObjectName(QStringLiteral("btnZapsat"));
    buttons->addButton(QStringLiteral("Zrušit"), QDialogButtonBox::RejectRole);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);
    connect(FPrepsat, &QCheckBox::toggled, this, &TFrmDoplneniCen::Zobraz);
    // Zobraz uses FPrepsat, FTabulka, FSouhrn and FZapsat, so it can run only after all of them
    // exist.
    Zobraz();
}

void TFrmDoplneniCen::Zobraz()
{
    // Each call replaces the whole proposal, so the rows and the summary below come entirely from
    // the new one.
    FDoplneni = FNavrhni(FPrepsat->isChecked());
    FTabulka->setRowCount(static_cast<int>(FDoplneni.Radky.size()));
    const QLocale locale = QLocale::system();
    // A price is shown as the system locale writes money, with two places; an empty or non-numeric
    // text is shown as it stands. For example, in an English locale "1234.5" shows as "1,234.50",
    // while "abc" stays "abc".
    auto cena = [&locale](const QString& text) {
        bool ok = false;
        const double cislo = text.toDouble(&ok);
        return text.isEmpty() || !ok ? text : locale.toString(cislo, 'f', 2);
    };
    int row = 0;
    for (const TCenikDokumentu::TRadek& r : FDoplneni.Radky) {
        // Any TShoda other than Cislo and Nazev shows as not found.
        const QString shoda = r.Shoda == TCenikDokumentu::TShoda::Cislo ? QStringLiteral("podle čísla")
            : r.Shoda == TCenikDokumentu::TShoda::Nazev                 ? QStringLiteral("podle názvu")
                                                                        : QStringLiteral("nenalezeno");
        const QStringList bunky{shoda, GetAttributeText(r.Polozka, "Cislo"), GetAttributeText(r.Polozka, "Nazev"),
                                GetAttributeText(r.Polozka, "MJ"), cena(r.Puvodni), cena(r.Nova), r.Zdroj};
        for (int column = 0; column < bunky.size(); ++column) {
            auto* item = new QTableWidgetItem(bunky[column]);
            // Columns 4 and 5 hold the item's price and the book's, so they are right-aligned like
            // numbers.
            if (column == 4 || column == 5)
                item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
            FTabulka->setItem(row, column, item);
        }
        ++row;
    }
    // Counts after a colon: Czech nouns take another form for 1, 2–4 and 5+.
    FSouhrn->setText(QStringLiteral("Položek: %1, podle čísla: %2, podle názvu: %3, nenalezeno: %4. "
                                    "Změní se cen: %5.")
                         .arg(FDoplneni.Radky.size())
                         .arg(FDoplneni.PodleCisla)
                         .arg(FDoplneni.PodleNazvu)
                         .arg(FDoplneni.Nenalezeno)
                         .arg(FDoplneni.Zmen));
    // With no change to write, accepting would do nothing, so the button stays disabled; toggling
    // the checkbox produces a new proposal and can enable it again.
    FZapsat->setEnabled(FDoplneni.Zmen > 0);
}
