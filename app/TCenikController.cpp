#include "app/TCenikController.h"

#include "app/TEditaceController.h"
#include "app/TFrmDoplneniCen.h"
#include "app/TNastaveni.h"
#include "app/TVymenaController.h"
#include "common/Messages.h"
#include "common/TDialogService.h"
#include "document/TKalkulaDokument.h"
#include "pricebook/ECenik.h"
#include "pricebook/TCenik.h"
#include "pricebook/TCenikDokumentu.h"

#include <QHash>
#include <QSettings>
#include <QUrl>
#include <QWidget>
#include <memory>

TCenikController::TCenikController(TKalkulaDokument& dokument, TEditaceController& editace, TVymenaController& vymena,
                                   QWidget* okno)
    : QObject(okno)
    , FDokument(dokument)
    , FEditace(editace)
    , FVymena(vymena)
    , FOkno(okno)
{
}

namespace {

/// The passwords of this session, by book: in memory only.
QHash<QString, QString>& Hesla()
{
    static QHash<QString, QString> hesla;
    return hesla;
}

} // namespace

std::unique_ptr<TCenik> TCenikController::Otevri()
{
    const QString kniha = Kniha();
    TCenik::TVolby volby;
    volby.Heslo = Hesla().value(kniha);
    for (;;) {
        try {
            auto cenik = std::make_unique<TCenik>(kniha, volby);
            if (!volby.Heslo.isEmpty())
                Hesla().insert(kniha, volby.Heslo);
            return cenik;
        } catch (const ECenik& e) {
            // A refused password file's or typed password: asked (again).
            const bool chybne = e.Druh() == ECenik::TDruh::ChybneHeslo;
            if (e.Druh() != ECenik::TDruh::ChybiHeslo && !chybne) {
                ShowWarning(e.Zprava() + u'.');
                return nullptr;
            }
            Hesla().remove(kniha);
            QUrl adresa(kniha);
            adresa.setPassword(QString());
            volby.Heslo = TDialogService::Instance().AskPassword(
                QStringLiteral("Sdílený ceník"),
                (chybne ? QStringLiteral("Server heslo odmítl. ") : QString()) +
                    QStringLiteral("Heslo uživatele %1 k ceníku %2:")
                        .arg(adresa.userName(), adresa.toString(QUrl::RemoveUserInfo | QUrl::RemoveQuery)));
            if (volby.Heslo.isEmpty())
                return nullptr;
        }
    }
}

void TCenikController::ZapomenHesla()
{
    Hesla().clear();
}

QString TCenikController::Kniha()
{
    const QString kniha = TNastaveni::Otevri()->value(QStringLiteral("Cenik/Kniha")).toString().trimmed();
    return kniha.isEmpty() ? TCenik::VychoziCesta() : kniha;
}

void TCenikController::Uloz()
{
    const int radek = FVymena.ZvolRozsah(QStringLiteral("Uložit ceny do ceníku"),
                                         QStringLiteral("Uložit do ceníku ceny celé stavby, nebo jen soupisu?"));
    if (radek < -1)
        return;
    std::vector<pugi::xml_node> polozky;
    for (const TRekapitulace::TNalez& n : FDokument.Rekapitulace().Polozky(radek))
        polozky.push_back(n.Polozka);
    const std::vector<TCenik::TZaznam> zaznamy = TCenikDokumentu::Zaznamy(FDokument, polozky);
    const std::unique_ptr<TCenik> cenik = Otevri();
    if (!cenik)
        return;
    try {
        const int novych = cenik->Pridej(zaznamy);
        ShowInfo(QStringLiteral("Oceněných položek: %1, nových cen v ceníku: %2.").arg(zaznamy.size()).arg(novych));
    } catch (const ECenik& e) {
        ShowWarning(e.Zprava() + QStringLiteral(". Do ceníku nebylo nic uloženo."));
    }
}

void TCenikController::Dopln()
{
    const std::unique_ptr<TCenik> cenik = Otevri();
    if (!cenik)
        return;
    TCenik::TPosledni posledni;
    try {
        posledni = cenik->Posledni();
    } catch (const ECenik& e) {
        ShowWarning(e.Zprava() + u'.');
        return;
    }
    TFrmDoplneniCen zprava([&](bool prepsat) { return TCenikDokumentu::Navrhni(FDokument, posledni, prepsat); },
                           FOkno);
    if (!TDialogService::Instance().RunDialog(zprava))
        return;
    const auto ceny = zprava.Doplneni().Ceny;
    FEditace.Zapis([&](TKalkulaDokument& d) { return d.ZapisJCenyPolozek(ceny) > 0; });
}
