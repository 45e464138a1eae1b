/*
 * Shows the items that lack a unit price or a required trade name in a list under a one-line
 * summary, and keeps both current while the dialog is open. The constructor registers the dialog
 * as a listener of the document's totals and fills it once at once. The destructor unregisters it.
 * A rebuilt totals object refreshes immediately, while changed sums are gathered into one queued
 * refresh.
 */
#include "app/TFrmKontrolaOceneni.h"

#include "app/TSeznamPolozek.h"
#include "document/TKalkulaDokument.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

TFrmKontrolaOceneni::TFrmKontrolaOceneni(TKalkulaDokument& dokument, QWidget* parent)
    : QDialog(parent)
    , FDokument(dokument)
{
    setObjectName(QStringLiteral("FrmKontrolaOceneni"));
    setWindowTitle(QStringLiteral("Kontrola ocenění"));
    resize(760, 420);
    auto* layout = new QVBoxLayout(this);
    FSouhrn = new QLabel(this);
    FSouhrn->setObjectName(QStringLiteral("LblSouhrn"));
    FSouhrn->setWordWrap(true);
    layout->addWidget(FSouhrn);
    FSeznam = new TSeznamPolozek(this);
    FSeznam->setObjectName(QStringLiteral("lbNedostatky"));
    layout->addWidget(FSeznam, 1);
    auto* buttons = new QDialogButtonBox(this);
    buttons->addButton(QStringLiteral("Zavřít"), QDialogButtonBox::RejectRole);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);
    // This registration is paired with RemoveListener in the destructor, so no notification
    // reaches a destroyed dialog.
    FDokument.Rekapitulace().AddListener(this);
    Obnov(FDokument.Rekapitulace());
}

TFrmKontrolaOceneni::~TFrmKontrolaOceneni()
{
    FDokument.Rekapitulace().RemoveListener(this);
}

void TFrmKontrolaOceneni::Obnov(const TRekapitulace& rekapitulace)
{
    // The list gets the totals together with their check result, while the summary count comes
    // from PocetNedostatku.
    FSeznam->Zobraz(rekapitulace, rekapitulace.Kontrola());
    const int count = rekapitulace.PocetNedostatku();
    // Emptied while another file opens: nothing to say until it is read.
    FSouhrn->setText(rekapitulace.PocetRadku() == 0 ? QString()
                     : count == 0 ? QStringLiteral("Všechny položky jsou oceněny a mají zadané obchodní názvy.")
                                : QStringLiteral("Položek bez ceny nebo bez povinného obchodního názvu: %1. "
                                                 "Dvojklik nebo Enter přejde na položku.")
                                      .arg(count));
}

void TFrmKontrolaOceneni::RekapitulaceSestavena(const TRekapitulace& rekapitulace)
{
    Obnov(rekapitulace);
}

void TFrmKontrolaOceneni::SouctyZmeneny(const TRekapitulace& rekapitulace, int)
{
    // A pasted column changes many items at once: the list is read once after.
    if (FObnovaCeka)
        return;
    // Setting the flag before queuing makes every further call in the same event-loop pass return
    // early, so a paste that changes 50 items runs Obnov once.
    FObnovaCeka = true;
    QMetaObject::invokeMethod(
        this,
        [this, &rekapitulace] {
            // The flag is cleared before reading, so a change that arrives after this refresh
            // queues a new one.
            FObnovaCeka = false;
            Obnov(rekapitulace);
        },
        Qt::QueuedConnection);
}
