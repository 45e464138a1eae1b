/*
 * The dialog where the user picks the price book and the deviation percent. The constructor reads
 * Cenik/Kniha from the settings and uses JeServer to decide which option is checked and which
 * field holds the value. Povol enables only the chosen option's field. Kniha() returns the chosen
 * book; for an address it first checks it with OverAdresu and warns when it fails. Zkus and Uloz
 * both start from Kniha(). Zkus opens the book on a worker thread and asks for a password when the
 * failure calls for one. Uloz checks the percent, then the book, and only then writes the settings
 * and accepts.
 */
#include "app/TFrmNastaveniCeniku.h"

#include "app/TCekani.h"
#include "app/TCenikController.h"
#include "app/TCenikSloupec.h"
#include "app/TNastaveni.h"
#include "common/Messages.h"
#include "pricebook/ECenik.h"
#include "pricebook/TAdresaCeniku.h"
#include "pricebook/TCenik.h"

#include <QButtonGroup>
#include <QDialogButtonBox>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QRadioButton>
#include <QSettings>
#include <QVBoxLayout>
#include <future>

namespace {

// Computed once when the program starts. It serves both as the address field's placeholder and as
// the form quoted in the reasons OverAdresu gives.
const QString Tvar = TAdresaCeniku::Tvar();

/// A company's book by the one rule; an address it refuses that still
/// looks like one stays in the address's field.
bool JeServer(const QString& kniha)
{
    // TAdresaCeniku decides first. When it throws ECenik, any text containing "://" still counts
    // as a server. Such an address then opens in the address field with the shared option checked,
    // rather than posing as a local file path.
    try {
        return TAdresaCeniku(kniha).Server();
    } catch (const ECenik&) {
        return kniha.contains(QStringLiteral("://"));
    }
}

/// The percent as the user reads it: its places, none for a whole number.
QString OdchylkaText(const TCastka& odchylka)
{
    // The number of decimal places is the count of digits after the dot in the exact text. For
    // "2.5" the dot is at index 1 and the size is 3, so 3 - 1 - 1 gives 1 place. For "10" there is
    // no dot, so 0 places. The value is then formatted in the system locale.
    const QString text = odchylka.PresnyText();
    const qsizetype tecka = text.indexOf(u'.');
    return odchylka.Lokalne(QLocale::system(), tecka < 0 ? 0 : static_cast<int>(text.size() - tecka - 1));
}

} // namespace

TFrmNastaveniCeniku::TFrmNastaveniCeniku(QWidget* parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("FrmNastaveniCeniku"));
    setWindowTitle(QStringLiteral("Nastavení ceníku"));
    // An empty or whitespace-only value means no book is set; the local option is then checked and
    // the field shows the default path.
    const QString kniha = TNastaveni::Otevri()->value(QStringLiteral("Cenik/Kniha")).toString().trimmed();
    const bool server = !kniha.isEmpty() && JeServer(kniha);

    auto* layout = new QVBoxLayout(this);
    auto* volby = new QGridLayout;
    volby->setColumnMinimumWidth(0, 20);
    auto* skupina = new QButtonGroup(this);
    FVlastni = new QRadioButton(QStringLiteral("Vlastní ceník v tomto počítači"), this);
    FVlastni->setObjectName(QStringLiteral("rbVlastni"));
    FCesta = new QLineEdit(this);
    FCesta->setObjectName(QStringLiteral("edCesta"));
    FCesta->setReadOnly(true);
    // A file the settings name (written there by hand) is the user's own book.
    FCesta->setText(server || kniha.isEmpty() ? TCenik::VychoziCesta() : kniha);
    // Puts the cursor at the start so that a long path shows its beginning in the read-only field.
    FCesta->setCursorPosition(0);
    FSdileny = new QRadioButton(QStringLiteral("Sdílený ceník firmy"), this);
    FSdileny->setObjectName(QStringLiteral("rbSdileny"));
    FAdresa = new QLineEdit(this);
    FAdresa->setObjectName(QStringLiteral("edAdresa"));
    FAdresa->setPlaceholderText(Tvar);
    if (server)
        FAdresa->setText(kniha);
    auto* heslo = new QLabel(QStringLiteral("Heslo do adresy nepište: PostgreSQL ho vezme ze svého souboru hesel "
                                            "(~/.pgpass), jinak se na ně program zeptá při připojení."),
                             this);
    heslo->setObjectName(QStringLiteral("LblHeslo"));
    heslo->setWordWrap(true);
    skupina->addButton(FVlastni);
    skupina->addButton(FSdileny);
    volby->addWidget(FVlastni, 0, 0, 1, 2);
    volby->addWidget(FCesta, 1, 1);
    volby->addWidget(FSdileny, 2, 0, 1, 2);
    volby->addWidget(FAdresa, 3, 1);
    volby->addWidget(heslo, 4, 1);
    layout->addLayout(volby);
    (server ? FSdileny : FVlastni)->setChecked(true);

    auto* radek = new QHBoxLayout;
    auto* popis = new QLabel(QStringLiteral("Označit cenu z ceníku, která se od ceny položky liší o více než"), this);
    FOdchylka = new QLineEdit(OdchylkaText(TCenikSloupec::OdchylkaZNastaveni()), this);
    FOdchylka->setObjectName(QStringLiteral("edOdchylka"));
    FOdchylka->setMaximumWidth(70);
    FOdchylka->setAlignment(Qt::AlignRight);
    popis->setBuddy(FOdchylka);
    radek->addWidget(popis);
    radek->addWidget(FOdchylka);
    radek->addWidget(new QLabel(QStringLiteral("%"), this));
    radek->addStretch();
    layout->addSpacing(8);
    layout->addLayout(radek);

    auto* tlacitka = new QDialogButtonBox(this);
    // With auto-default off, Enter in a field triggers Uložit (the default button) rather than the
    // test.
    FVyzkouset = tlacitka->addButton(QStringLiteral("Vyzkoušet připojení"), QDialogButtonBox::ActionRole);
    FVyzkouset->setObjectName(QStringLiteral("btnVyzkouset"));
    FVyzkouset->setAutoDefault(false);
    FUlozit = tlacitka->addButton(QStringLiteral("Uložit"), QDialogButtonBox::AcceptRole);
    FUlozit->setObjectName(QStringLiteral("btnUlozit"));
    FUlozit->setDefault(true);
    tlacitka->addButton(QStringLiteral("Zrušit"), QDialogButtonBox::RejectRole)->setObjectName(QStringLiteral("btnZrusit"));
    connect(FVyzkouset, &QPushButton::clicked, this, &TFrmNastaveniCeniku::Zkus);
    // Accepting goes through Uloz, which calls accept only once both the percent and the book pass
    // their checks; on a failed check the dialog stays open.
    connect(tlacitka, &QDialogButtonBox::accepted, this, &TFrmNastaveniCeniku::Uloz);
    connect(tlacitka, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addSpacing(8);
    layout->addWidget(tlacitka);

    // The two radio buttons share an exclusive group, so toggling the shared button covers both
    // directions. The direct call afterwards sets the enabled state for the initial choice.
    connect(FSdileny, &QRadioButton::toggled, this, &TFrmNastaveniCeniku::Povol);
    Povol();
    resize(560, sizeHint().height());
}

void TFrmNastaveniCeniku::Povol()
{
    FCesta->setEnabled(FVlastni->isChecked());
    FAdresa->setEnabled(FSdileny->isChecked());
    // Focus moves to the address both when the user switches to the shared option and, through the
    // constructor's call, when the dialog opens on it.
    if (FSdileny->isChecked())
        FAdresa->setFocus();
}

// duvod is always written on failure, so it must not be null. Whitespace-only input fails with the
// expected form. A parsed address that is not a server fails with a quoted reason. An ECenik from
// the parser yields its own message plus a full stop.
bool TFrmNastaveniCeniku::OverAdresu(const QString& adresa, QString* duvod)
{
    const QString text = adresa.trimmed();
    if (text.isEmpty()) {
        *duvod = QStringLiteral("Zadejte adresu sdíleného ceníku ve tvaru %1.").arg(Tvar);
        return false;
    }
    // The rule the commands and the book itself read an address by; its
    // reasons never repeat a password.
    try {
        if (!TAdresaCeniku(text).Server()) {
            *duvod = QStringLiteral("\"%1\" není adresa sdíleného ceníku. Adresa má tvar %2.").arg(text, Tvar);
            return false;
        }
    } catch (const ECenik& e) {
        *duvod = e.Zprava() + u'.';
        return false;
    }
    return true;
}

// The local path is returned without any check. An empty result means a warning has already been
// shown, so callers only return.
QString TFrmNastaveniCeniku::Kniha() const
{
    if (FVlastni->isChecked())
        return FCesta->text();
    QString duvod;
    if (!OverAdresu(FAdresa->text(), &duvod)) {
        ShowWarning(duvod);
        return {};
    }
    return FAdresa->text().trimmed();
}

// A local file that does not exist yet only earns an info message. Otherwise the loop tries to
// open the book, retrying until it succeeds, hits a general error, or the user gives no password.
void TFrmNastaveniCeniku::Zkus() const
{
    const QString kniha = Kniha();
    if (kniha.isEmpty())
        return;
    // The user's own book is made by the first learn, not by a test.
    if (!JeServer(kniha) && !QFileInfo::exists(kniha)) {
        ShowInfo(QStringLiteral("Ceník v tomto počítači zatím nevznikl: vznikne prvním uložením cen do ceníku.\n%1")
                     .arg(kniha));
        return;
    }
    struct TPokus {
        // A count of -1 marks a failed attempt; any count of zero or more is a success.
        qint64 Pocet = -1;
        QString Chyba;
        ECenik::TDruh Druh = ECenik::TDruh::Obecna;
    };
    TCenik::TVolby volby = TCenikController::Volby(kniha);
    for (;;) {
        // A server that does not answer keeps the dialog painted, not frozen.
        std::future<TPokus> pokus = std::async(std::launch::async, [kniha, volby] {
            try {
                const TCenik cenik(kniha, volby);
                return TPokus{cenik.Pocet(), QString(), ECenik::TDruh::Obecna};
            } catch (const ECenik& e) {
                return TPokus{-1, e.Zprava(), e.Druh()};
            }
        });
        const TPokus vysledek = TCekani(nullptr, nullptr).Cekej(pokus, QString(), [] { return qint64(0); }, 0);
        // A password is remembered only after it has opened the book.
        if (vysledek.Pocet >= 0) {
            TCenikController::ZapamatujHeslo(kniha, volby.Heslo);
            ShowInfo(QStringLiteral("Ceník je dostupný, záznamů cen v něm: %1.")
                         .arg(QLocale::system().toString(vysledek.Pocet)));
            return;
        }
        // As the book is opened for work: a password asked, kept for the session.
        if (vysledek.Druh == ECenik::TDruh::Obecna) {
            ShowWarning(vysledek.Chyba + u'.');
            return;
        }
        // The flag tells the prompt whether the last password was refused as wrong, as opposed to
        // missing.
        volby.Heslo = TCenikController::ZeptejSeNaHeslo(kniha, vysledek.Druh == ECenik::TDruh::ChybneHeslo);
        if (volby.Heslo.isEmpty())
            return;
    }
}

// The percent is checked before the book, so a bad percent gets focus and a warning before the
// address is looked at. When Kniha() fails it has already warned; only the focus moves to the
// address.
void TFrmNastaveniCeniku::Uloz()
{
    TCastka odchylka;
    QString duvod;
    if (!TCenikSloupec::CtiOdchylku(FOdchylka->text(), true, &odchylka, &duvod)) {
        ShowWarning(QStringLiteral("Odchylku nelze uložit: %1.").arg(duvod));
        FOdchylka->setFocus();
        return;
    }
    const QString kniha = Kniha();
    if (kniha.isEmpty()) {
        FAdresa->setFocus();
        return;
    }
    auto nastaveni = TNastaveni::Otevri();
    // Only a shared book is written to the settings. For a local book, the key is removed only
    // when it held a server address, so a file path set by hand stays. Nothing is written when the
    // key was empty.
    if (FSdileny->isChecked())
        nastaveni->setValue(QStringLiteral("Cenik/Kniha"), kniha);
    else if (JeServer(nastaveni->value(QStringLiteral("Cenik/Kniha")).toString().trimmed()))
        nastaveni->remove(QStringLiteral("Cenik/Kniha")); // the default file; one set by hand stays
    // The percent is stored in its exact text, the same form OdchylkaText reads it back from.
    nastaveni->setValue(QStringLiteral("Cenik/Odchylka"), odchylka.PresnyText());
    accept();
}
