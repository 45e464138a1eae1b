/*
 * Applies a percentage surcharge or discount to the unit prices of the items in one chosen scope.
 * The scopes come from TRozsahyPolozek::Nabidka, given the document's totals, the tree row and the
 * selected nodes. Each scope gets one radio button, whose id is its index in FRozsahy. Every
 * change of the percentage or the scope recomputes the proposal in Spocitej, which alone sets
 * FNavrh and FNavrhPlati. Zapis writes the proposed prices through the editing controller, and
 * only while that flag holds.
 */
#include "app/TFrmPrirazka.h"

#include "app/TEditaceController.h"
#include "document/TKalkulaDokument.h"

#include <QButtonGroup>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

TFrmPrirazka::TFrmPrirazka(TKalkulaDokument& dokument, TEditaceController& editace, int radek,
                           std::vector<pugi::xml_node> vybrane, QWidget* parent)
    : QDialog(parent)
    , FDokument(dokument)
    , FEditace(editace)
{
    setObjectName(QStringLiteral("FrmPrirazka"));
    setWindowTitle(QStringLiteral("Přirážka / sleva"));
    // FRozsahy must be filled before the buttons are built, because each button's id is its index
    // there.
    FRozsahy = TRozsahyPolozek::Nabidka(FDokument.Rekapitulace(), radek, std::move(vybrane));

    auto* layout = new QVBoxLayout(this);
    FVolba = new QButtonGroup(this);
    for (size_t i = 0; i < FRozsahy.size(); ++i) {
        auto* volba = new QRadioButton(FRozsahy[i].Popis, this);
        volba->setObjectName(QStringLiteral("rbRozsah%1").arg(i));
        FVolba->addButton(volba, static_cast<int>(i));
        layout->addWidget(volba);
    }
    // The narrowest scope the user pointed at is the likely one.
    FVolba->button(static_cast<int>(FRozsahy.size()) - 1)->setChecked(true);
    auto* form = new QFormLayout;
    FProcento = new QLineEdit(this);
    FProcento->setObjectName(QStringLiteral("edProcento"));
    FProcento->setPlaceholderText(QStringLiteral("např. 7,5 nebo -3"));
    form->addRow(QStringLiteral("Přirážka (+) nebo sleva (−) v %:"), FProcento);
    layout->addLayout(form);
    FZprava = new QLabel(this);
    FZprava->setObjectName(QStringLiteral("LblZprava"));
    FZprava->setWordWrap(true);
    FZprava->setMinimumHeight(48);
    layout->addWidget(FZprava);
    auto* buttons = new QDialogButtonBox(this);
    FZapsat = buttons->addButton(QStringLiteral("Zapsat ceny"), QDialogButtonBox::AcceptRole);
    FZapsat->setObjectName(QStringLiteral("btnZapsat"));
    buttons->addButton(QStringLiteral("Zrušit"), QDialogButtonBox::RejectRole);
    connect(buttons, &QDialogButtonBox::accepted, this, &TFrmPrirazka::Zapis);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);
    connect(FProcento, &QLineEdit::textChanged, this, &TFrmPrirazka::Spocitej);
    // idToggled fires both for the button turned off and for the one turned on; only the one
    // turned on recomputes, so a change of scope runs Spocitej once.
    connect(FVolba, &QButtonGroup::idToggled, this, [this](int, bool zapnuto) {
        if (zapnuto)
            Spocitej();
    });
    // At this point the field is empty, so the dialog opens with the prompt and with "Zapsat ceny"
    // disabled.
    Spocitej();
    FProcento->setFocus();
    resize(520, sizeHint().height());
}

// The scope labels, in the same order as the buttons.
QList<QString> TFrmPrirazka::Rozsahy() const
{
    QList<QString> popisy;
    for (const TRozsahyPolozek::TRozsah& rozsah : FRozsahy)
        popisy << rozsah.Popis;
    return popisy;
}

void TFrmPrirazka::ZvolRozsah(int index)
{
    // An index with no button is ignored.
    if (QAbstractButton* volba = FVolba->button(index))
        volba->setChecked(true);
}

void TFrmPrirazka::Spocitej()
{
    // The flag and the button are cleared first, so every early return leaves nothing that can be
    // written.
    FNavrhPlati = false;
    FZapsat->setEnabled(false);
    if (FProcento->text().trimmed().isEmpty()) {
        FZprava->setText(QStringLiteral("Zadejte procento: kladné přirážka, záporné sleva."));
        return;
    }
    TCastka procento;
    QString duvod;
    // checkedId is -1 when no button is checked; std::max turns that into the first scope.
    const TRozsahyPolozek::TRozsah& rozsah = FRozsahy[static_cast<size_t>(std::max(0, FVolba->checkedId()))];
    // If the percentage cannot be parsed, Navrhni is skipped and CtiProcento's reason fills the
    // message.
    if (!TPrirazka::CtiProcento(FProcento->text(), true, &procento, &duvod)
        || !TPrirazka::Navrhni(rozsah.Polozky, procento, &FNavrh, &duvod)) {
        FZprava->setText(QStringLiteral("Nelze: %1.").arg(duvod));
        return;
    }
    const QLocale locale = QLocale::system();
    // Counts after a colon: Czech nouns take another form for 1, 2–4 and 5+.
    QString text = QStringLiteral("Položek: %1, jednotková cena se změní: %2, neoceněných zůstane: %3.\n"
                                  "Cena položek před: %4, po: %5.")
                       .arg(FNavrh.Polozek)
                       .arg(FNavrh.Zmenenych)
                       .arg(FNavrh.Neocenenych)
                       .arg(FNavrh.Pred.Lokalne(locale), FNavrh.Po.Lokalne(locale));
    // Items a discount would unprice are left as they were, and named.
    if (!FNavrh.Ponechane.empty()) {
        text += QStringLiteral("\nPonechaných (sleva by cenu zaokrouhlila na 0 nebo přes 0): %1").arg(FNavrh.Ponechane.size());
        // At most five kept items are named, followed by "…" when there are more; for example,
        // seven kept items give five lines and the ellipsis.
        for (size_t i = 0; i < FNavrh.Ponechane.size() && i < 5; ++i)
            text += QStringLiteral("\n  %1: %2").arg(FNavrh.Ponechane[i].Misto, FNavrh.Ponechane[i].Duvod);
        if (FNavrh.Ponechane.size() > 5)
            text += QStringLiteral("\n  …");
    }
    FZprava->setText(text);
    FNavrhPlati = true;
    // A valid proposal that changes no price still shows its numbers but cannot be written.
    FZapsat->setEnabled(FNavrh.Zmenenych > 0);
}

// The lambda reports success only when ZapisJCenyPolozek writes at least one price, and the dialog
// closes only when FEditace.Zapis returns true; otherwise it stays open with the same proposal.
void TFrmPrirazka::Zapis()
{
    if (!FNavrhPlati)
        return;
    // One change, one step of undo; a notice leaves everything as it was.
    if (FEditace.Zapis([this](TKalkulaDokument& d) { return d.ZapisJCenyPolozek(FNavrh.Ceny) > 0; }))
        accept();
}
