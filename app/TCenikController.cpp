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

#include <QSettings>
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
    try {
        TCenik cenik(Kniha());
        const int novych = cenik.Pridej(zaznamy);
        ShowInfo(QStringLiteral("Oceněných položek: %1, nových cen v ceníku: %2.").arg(zaznamy.size()).arg(novych));
    } catch (const ECenik& e) {
        ShowWarning(e.Zprava() + QStringLiteral(". Do ceníku nebylo nic uloženo."));
    }
}

void TCenikController::Dopln()
{
    std::unique_ptr<TCenik> cenik;
    TCenik::TPosledni posledni;
    try {
        cenik = std::make_unique<TCenik>(Kniha());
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
