/*
 * Connects the window's price-book commands to the book. Otevri opens the book the settings name,
 * asking the user for a password again each time the server wants one or refuses the one given.
 * Uloz offers scopes of items and adds their prices to the book. Dopln reads the book's latest
 * prices, shows suggestions in a dialog and writes the confirmed ones through the editing
 * controller. After each command that changes what the book holds, the items grid's price-book
 * column is read again. THeslaKnih keeps the passwords, one per book.
 */
#include "app/TCenikController.h"

#include "app/TCenikSloupec.h"
#include "app/TEditaceController.h"
#include "app/TFrmCenik.h"
#include "app/TFrmNastaveniCeniku.h"
#include "app/TNavigace.h"
#include "app/TFrmDoplneniCen.h"
#include "app/TNastaveni.h"
#include "common/Messages.h"
#include "common/TDialogService.h"
#include "common/THeslaKnih.h"
#include "document/TKalkulaDokument.h"
#include "document/TRozsahyPolozek.h"
#include "pricebook/ECenik.h"
#include "pricebook/TCenik.h"
#include "pricebook/TCenikDokumentu.h"

#include <QLineEdit>
#include <QSettings>
#include <QWidget>
#include <memory>

TCenikController::TCenikController(TKalkulaDokument& dokument, TEditaceController& editace, TNavigace& navigace,
                                   std::function<bool()> maSoubor, QWidget* okno)
    : QObject(okno)
    , FDokument(dokument)
    , FEditace(editace)
    , FNavigace(navigace)
    , FMaSoubor(std::move(maSoubor))
    , FOkno(okno)
{
}

std::unique_ptr<TCenik> TCenikController::Otevri()
{
    const QString kniha = Kniha();
    TCenik::TVolby volby = Volby(kniha);
    // The loop ends only when the book opens, on an error that is not about the password, or when
    // the user cancels the password.
    for (;;) {
        try {
            auto cenik = std::make_unique<TCenik>(kniha, volby);
            // A password is kept only after the book accepted it, so a refused one is never
            // reused.
            ZapamatujHeslo(kniha, volby.Heslo);
            return cenik;
        } catch (const ECenik& e) {
            // A refused password file's or typed password: asked (again).
            const bool chybne = e.Druh() == ECenik::TDruh::ChybneHeslo;
            if (e.Druh() != ECenik::TDruh::ChybiHeslo && !chybne) {
                ShowWarning(e.Zprava() + u'.');
                return nullptr;
            }
            // The kept password goes before asking, so a cancelled question leaves none behind.
            THeslaKnih::Zapomen(kniha);
            volby.Heslo = ZeptejSeNaHeslo(kniha, chybne);
            if (volby.Heslo.isEmpty())
                return nullptr;
        }
    }
}

QString TCenikController::ZeptejSeNaHeslo(const QString& kniha, bool odmitnuto)
{
    return THeslaKnih::ZeptejSe(kniha, odmitnuto);
}

void TCenikController::ZapamatujHeslo(const QString& kniha, const QString& heslo)
{
    THeslaKnih::Zapamatuj(kniha, heslo);
}

TCenik::TVolby TCenikController::Volby(const QString& kniha)
{
    TCenik::TVolby volby;
    volby.Heslo = THeslaKnih::Heslo(kniha);
    return volby;
}

void TCenikController::ZapomenHesla()
{
    THeslaKnih::ZapomenVse();
}

QString TCenikController::Kniha()
{
    // As written: an address with spaces around it is refused with the
    // reason when the book opens, as on the command line.
    const QString kniha = TNastaveni::Otevri()->value(QStringLiteral("Cenik/Kniha")).toString();
    // A blank or all-space setting means the default book; any other text is passed on untrimmed.
    return kniha.trimmed().isEmpty() ? TCenik::VychoziCesta() : kniha;
}

void TCenikController::Uloz()
{
    // The focused tree row and the items picked in the grid decide which scopes are offered.
    Uloz(FDokument.Tree().RecNo(), FNavigace.VybranePolozky());
    FNavigace.CenikSloupec()->Obnov();
}

void TCenikController::Nastaveni()
{
    TFrmNastaveniCeniku nastaveni(FOkno);
    // The column reads the book again only when the dialog was confirmed.
    if (TDialogService::Instance().RunDialog(nastaveni))
        FNavigace.CenikSloupec()->Obnov();
    FOkno->activateWindow();
}

void TCenikController::Okno()
{
    // The window is made on first use and then only shown again, so its query and state survive
    // between calls.
    if (!FFrmCenik) {
        FFrmCenik = new TFrmCenik(FOkno);
        // The grid's column of an open bill shows the book as the window left it.
        connect(FFrmCenik, &TFrmCenik::Zmenen, this, [this] {
            // Without an open bill, the column has no items to show prices for.
            if (FMaSoubor())
                FNavigace.CenikSloupec()->Obnov();
        });
    }
    FFrmCenik->show();
    FFrmCenik->raise();
    FFrmCenik->activateWindow();
    // The query field takes focus with its text selected, so typing replaces the last query.
    FFrmCenik->Dotaz()->setFocus();
    FFrmCenik->Dotaz()->selectAll();
}

void TCenikController::Uloz(int radek, std::vector<pugi::xml_node> vybrane)
{
    std::vector<TRozsahyPolozek::TRozsah> rozsahy =
        TRozsahyPolozek::Nabidka(FDokument.Rekapitulace(), radek, std::move(vybrane));
    size_t volba = 0;
    // A single scope is used without asking.
    if (rozsahy.size() > 1) {
        QStringList popisy;
        for (const TRozsahyPolozek::TRozsah& r : rozsahy)
            popisy << r.Popis;
        // The narrowest scope the user pointed at is the likely one.
        const int zvolena = TDialogService::Instance().AskChoice(
            QStringLiteral("Uložit ceny do ceníku"), QStringLiteral("Ceny kterých položek uložit do ceníku?"), popisy,
            int(popisy.size()) - 1);
        // A cancelled choice comes back out of range, and nothing is saved.
        if (zvolena < 0 || zvolena >= popisy.size())
            return;
        volba = size_t(zvolena);
    }
    const std::vector<TCenik::TZaznam> zaznamy = TCenikDokumentu::Zaznamy(FDokument, rozsahy[volba].Polozky);
    const std::unique_ptr<TCenik> cenik = Otevri();
    if (!cenik)
        return;
    try {
        const int novych = cenik->Pridej(zaznamy);
        // zaznamy.size() counts the priced items sent, and novych counts what Pridej reports as
        // new in the book.
        ShowInfo(QStringLiteral("Oceněných položek: %1, nových cen v ceníku: %2.").arg(zaznamy.size()).arg(novych));
    } catch (const ECenik& e) {
        ShowWarning(e.Zprava() + QStringLiteral(". Do ceníku nebylo nic uloženo."));
    }
}

void TCenikController::Dopln()
{
    // A book the column could not open (a password not yet given) may
    // open after this.
    const bool bezKnihy = !FNavigace.CenikSloupec()->Chyba().isEmpty();
    DoplnZKnihy();
    if (bezKnihy)
        FNavigace.CenikSloupec()->Obnov();
}

void TCenikController::DoplnZKnihy()
{
    const std::unique_ptr<TCenik> cenik = Otevri();
    if (!cenik)
        return;
    TCenik::TPosledni posledni;
    try {
        // The book's latest prices may still fail to read after it opened; the user is told, and
        // nothing is written.
        posledni = cenik->Posledni();
    } catch (const ECenik& e) {
        ShowWarning(e.Zprava() + u'.');
        return;
    }
    // The dialog calls this with its prepsat choice to get the suggested prices from the document
    // and the book's latest ones.
    TFrmDoplneniCen zprava([&](bool prepsat) { return TCenikDokumentu::Navrhni(FDokument, posledni, prepsat); },
                           FOkno);
    if (!TDialogService::Instance().RunDialog(zprava))
        return;
    // The prices are copied out of the dialog before the document is written.
    const auto ceny = zprava.Doplneni().Ceny;
    // The lambda reports a change only when at least one unit price was written.
    FEditace.Zapis([&](TKalkulaDokument& d) { return d.ZapisJCenyPolozek(ceny) > 0; });
}
