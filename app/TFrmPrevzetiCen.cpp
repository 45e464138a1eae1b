/*
 * Builds the confirmation dialog for carrying prices over from another file: a question, the
 * proposal's report as read-only text, and accept and reject buttons. The dialog writes nothing
 * itself; it only accepts or rejects.
 */
#include "app/TFrmPrevzetiCen.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QLocale>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

TFrmPrevzetiCen::TFrmPrevzetiCen(const QString& staryNazev, const TPrevzetiCen::TNavrh& navrh, QWidget* parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("FrmPrevzetiCen"));
    setWindowTitle(QStringLiteral("Převzít ceny z %1").arg(staryNazev));
    resize(720, 420);
    auto* layout = new QVBoxLayout(this);
    // When the proposal has neither items nor costs, the accept button is disabled and not the
    // default, and the reject button reads "Zavřít" instead of "Storno".
    const bool neniCo = navrh.Polozky.empty() && navrh.Naklady.empty();
    auto* otazka = new QLabel(neniCo ? QStringLiteral("Není co převzít.")
                                     : QStringLiteral("Převzít ceny do otevřeného souboru? Jde o jeden krok, "
                                                      "který lze vrátit (Zpět)."),
                              this);
    otazka->setWordWrap(true);
    layout->addWidget(otazka);
    // The report is built once, in the system locale, when the dialog is created.
    FZprava = new QPlainTextEdit(navrh.Zprava(QLocale::system()), this);
    FZprava->setObjectName(QStringLiteral("memZprava"));
    FZprava->setReadOnly(true);
    layout->addWidget(FZprava, 1);
    auto* buttons = new QDialogButtonBox(this);
    FPrevzit = buttons->addButton(QStringLiteral("Převzít ceny"), QDialogButtonBox::AcceptRole);
    FPrevzit->setEnabled(!neniCo);
    FPrevzit->setDefault(!neniCo);
    buttons->addButton(neniCo ? QStringLiteral("Zavřít") : QStringLiteral("Storno"), QDialogButtonBox::RejectRole);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);
}
