/*
 * Searches the items of the whole document's recapitulation. The query goes to
 * TRekapitulace::Hledej on Enter or the button, and the findings go to the TSeznamPolozek list,
 * with their count in the summary. The dialog registers as a listener of the recapitulation in the
 * constructor and unregisters in the destructor; whenever the recapitulation is rebuilt, the list
 * and the summary are emptied.
 */
#include "app/TFrmHledat.h"

#include "app/TSeznamPolozek.h"
#include "document/TKalkulaDokument.h"

#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

TFrmHledat::TFrmHledat(TKalkulaDokument& dokument, QWidget* parent)
    : QDialog(parent)
    , FDokument(dokument)
{
    setObjectName(QStringLiteral("FrmHledat"));
    setWindowTitle(QStringLiteral("Hledat"));
    resize(760, 420);
    auto* layout = new QVBoxLayout(this);
    auto* row = new QHBoxLayout;
    row->addWidget(new QLabel(QStringLiteral("Číslo nebo slova názvu:"), this));
    FDotaz = new QLineEdit(this);
    FDotaz->setObjectName(QStringLiteral("eDotaz"));
    row->addWidget(FDotaz, 1);
    auto* hledat = new QPushButton(QStringLiteral("Hledat"), this);
    hledat->setObjectName(QStringLiteral("btnHledat"));
    hledat->setDefault(true);
    row->addWidget(hledat);
    layout->addLayout(row);
    FSouhrn = new QLabel(this);
    FSouhrn->setObjectName(QStringLiteral("LblSouhrn"));
    layout->addWidget(FSouhrn);
    FSeznam = new TSeznamPolozek(this);
    FSeznam->setObjectName(QStringLiteral("lbNalezy"));
    layout->addWidget(FSeznam, 1);
    auto* buttons = new QDialogButtonBox(this);
    buttons->addButton(QStringLiteral("Zavřít"), QDialogButtonBox::RejectRole);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);
    connect(hledat, &QPushButton::clicked, this, &TFrmHledat::Hledej);
    connect(FDotaz, &QLineEdit::returnPressed, this, &TFrmHledat::Hledej);
    // Pairs with RemoveListener in the destructor, so the recapitulation keeps no pointer to a
    // destroyed dialog.
    FDokument.Rekapitulace().AddListener(this);
}

TFrmHledat::~TFrmHledat()
{
    FDokument.Rekapitulace().RemoveListener(this);
}

void TFrmHledat::RekapitulaceSestavena(const TRekapitulace& rekapitulace)
{
    // Another file: what was found belongs to the one before.
    FSeznam->Zobraz(rekapitulace, {});
    FSouhrn->clear();
}

void TFrmHledat::Hledej()
{
    TRekapitulace& rekapitulace = FDokument.Rekapitulace();
    std::vector<TRekapitulace::TNalez> nalezy;
    // A blank or whitespace-only query skips Hledej and shows an empty list with "Nic nebylo
    // nalezeno"; otherwise the untrimmed text is passed on.
    if (!FDotaz->text().trimmed().isEmpty())
        nalezy = rekapitulace.Hledej(FDotaz->text());
    // The count is taken before nalezy is moved into the list.
    const size_t count = nalezy.size();
    FSeznam->Zobraz(rekapitulace, std::move(nalezy));
    FSouhrn->setText(count == 0 ? QStringLiteral("Nic nebylo nalezeno.")
                                : QStringLiteral("Nalezeno položek: %1").arg(count));
    // The first finding becomes current, so the list has a selection the keyboard can move from at
    // once.
    if (count > 0)
        FSeznam->setCurrentIndex(FSeznam->model()->index(0, 0));
}
