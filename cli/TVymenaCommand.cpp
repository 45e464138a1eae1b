#include "cli/TVymenaCommand.h"

#include "cli/TPrintingDialogService.h"
#include "cli/TSeznamPrikazu.h"
#include "document/EXmlError.h"
#include "document/NumberText.h"
#include "document/TKalkulaDokument.h"
#include "document/XmlNodeAccess.h"
#include "exchange/EVymena.h"
#include "exchange/TExport.h"
#include "exchange/TImportCen.h"
#include "exchange/TTisk.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <map>

TVymenaCommand::TVymenaCommand(std::FILE* out, std::FILE* err)
    : TCommand(out, err)
{
}

void TVymenaCommand::Usage()
{
    const TSeznamPrikazu::TProgram vymena = TSeznamPrikazu::TProgram::Vymena;
    std::fputs(TSeznamPrikazu::Pouziti(&vymena).toUtf8().constData(), FErr);
}

int TVymenaCommand::Run(const QStringList& arguments)
{
    if (arguments.size() >= 2 && arguments[0] == u"export")
        return Export(arguments);
    if (arguments.size() >= 2 && arguments[0] == u"prices")
        return Prices(arguments);
    if (arguments.size() >= 2 && arguments[0] == u"pdf")
        return Pdf(arguments);
    Usage();
    return 2;
}

int TVymenaCommand::Export(const QStringList& arguments)
{
    std::map<QString, QString> volby;
    if (!Volby(arguments, {QStringLiteral("--xlsx"), QStringLiteral("--csv"), QStringLiteral("--soupis")}, volby)
        || (!volby.count(QStringLiteral("--xlsx")) && !volby.count(QStringLiteral("--csv")))) {
        Usage();
        return 2;
    }
    TPrintingDialogService dialogs(FErr);
    TKalkulaDokument dokument;
    if (!Load(dokument, arguments[1]))
        return 1;
    const int row = Rozsah(dokument, volby);
    if (row < -1)
        return 2;
    try {
        if (volby.count(QStringLiteral("--xlsx"))) {
            const QString path = volby[QStringLiteral("--xlsx")];
            for (const QString& varovani : TExport::Xlsx(dokument, path, row))
                std::fprintf(FErr, "%s\n", varovani.toUtf8().constData());
            std::fprintf(FOut, "Sešit XLSX uložen do %s\n", path.toUtf8().constData());
        }
        if (volby.count(QStringLiteral("--csv"))) {
            const QString path = volby[QStringLiteral("--csv")];
            TExport::Csv(dokument, path, row);
            std::fprintf(FOut, "Text CSV uložen do %s\n", path.toUtf8().constData());
        }
    } catch (const EVymena& e) {
        std::fprintf(FErr, "%s\n", e.Zprava().toUtf8().constData());
        return 1;
    }
    return 0;
}

int TVymenaCommand::Prices(const QStringList& arguments)
{
    // --partial is a switch among the pairs: write the usable rows of a
    // sheet that has rejected ones.
    QStringList argumenty = arguments;
    const bool castecne = argumenty.removeAll(QStringLiteral("--partial")) == 1;
    std::map<QString, QString> volby;
    if (!Volby(argumenty, {QStringLiteral("--from"), QStringLiteral("-o")}, volby) || volby.size() != 2
        || arguments.count(QStringLiteral("--partial")) > 1) {
        Usage();
        return 2;
    }
    const QString out = volby[QStringLiteral("-o")];
    TPrintingDialogService dialogs(FErr);
    TKalkulaDokument dokument;
    if (!Load(dokument, arguments[1]))
        return 1;
    try {
        const TImportCen::TZprava zprava = TImportCen::Nacti(volby[QStringLiteral("--from")], dokument);
        const TRekapitulace& rekapitulace = dokument.Rekapitulace();
        auto polozka = [&](const pugi::xml_node& prvek, int dil) {
            return QStringList{rekapitulace.Klic(dil), Cell(GetAttributeText(prvek, "PoradoveCislo")),
                               Cell(GetAttributeText(prvek, "Cislo"))};
        };
        std::fprintf(FOut, "Sešit %s, list %s, záhlaví na řádku %d\n", zprava.Sesit.toUtf8().constData(),
                     zprava.List.toUtf8().constData(), zprava.RadekZahlavi);
        for (const TImportCen::TZmenaCeny& zmena : zprava.Zmeny)
            PrintRow(QStringList{QStringLiteral("ZMENA"), QString::number(zmena.Radek)} + polozka(zmena.Polozka, zmena.Dil)
                     + QStringList{Cell(GetAttributeText(zmena.Polozka, "UID")), CisloNaText(zmena.Puvodni),
                                   CisloNaText(zmena.Nova)});
        for (const TImportCen::TNesparovanyRadek& radek : zprava.Nesparovane)
            PrintRow({QStringLiteral("NESPAROVANO"), QString::number(radek.Radek), Cell(radek.Oznaceni), radek.Duvod});
        for (const TImportCen::TChybnaBunka& chyba : zprava.Chyby)
            PrintRow({QStringLiteral("CHYBA"), QString::number(chyba.Radek), chyba.Sloupec, Cell(chyba.Obsah),
                      chyba.Duvod});
        for (const TImportCen::TNeocenenaPolozka& neocenena : zprava.Neocenene)
            PrintRow(QStringList{QStringLiteral("NEOCENENO")} + polozka(neocenena.Polozka, neocenena.Dil)
                     + QStringList{Cell(GetAttributeText(neocenena.Polozka, "Nazev"))});
        std::fprintf(FOut,
                     "Řádků %d: spárováno %d (nová cena %d, beze změny %d, bez ceny %d), bez položky %d, "
                     "s chybou %d; položek %d, bez řádku %d, neoceněných po načtení %d\n",
                     zprava.Radku, zprava.Sparovanych, static_cast<int>(zprava.Zmeny.size()), zprava.BezZmeny,
                     zprava.BezCeny, static_cast<int>(zprava.Nesparovane.size()),
                     static_cast<int>(zprava.Chyby.size()), zprava.Polozek, zprava.PolozekBezRadku,
                     static_cast<int>(zprava.Neocenene.size()));
        if (const int zapornych = zprava.Zapornych())
            std::fprintf(FOut, "Záporných cen (slev) mezi novými: %d\n", zapornych);
        // Rejected rows: the rest is written only when asked for, and the
        // status tells a partial import from a clean one.
        const int vysledek = zprava.Castecny() ? 3 : 0;
        if (zprava.Castecny() && !castecne) {
            std::fprintf(FErr,
                         "Některé řádky sešitu nelze použít (NESPAROVANO, CHYBA): nic se nezapisuje, %s se "
                         "nezapisuje. Ostatní ceny zapíše volba --partial.\n",
                         out.toUtf8().constData());
            return vysledek;
        }
        if (zprava.Zmeny.empty()) {
            std::fprintf(FOut, "Žádná cena se nemění, %s se nezapisuje.\n", out.toUtf8().constData());
            return vysledek;
        }
        const int zapsano = TImportCen::Zapis(dokument, zprava);
        dokument.Document().SaveToFile(out);
        // Czech counts: 1 cena, 2-4 ceny, 0 and 5 on cen.
        const char* const veta = zapsano == 1 ? "Zapsána %d cena do %s.\n"
            : zapsano >= 2 && zapsano <= 4    ? "Zapsány %d ceny do %s.\n"
                                              : "Zapsáno %d cen do %s.\n";
        std::fprintf(FOut, veta, zapsano, out.toUtf8().constData());
        return vysledek;
    } catch (const EVymena& e) {
        std::fprintf(FErr, "%s\n", e.Zprava().toUtf8().constData());
        return 1;
    } catch (const EXmlError& e) {
        std::fprintf(FErr, "Soubor %s nelze uložit: %s\n", out.toUtf8().constData(), e.Message().toUtf8().constData());
        return 1;
    }
    return 0;
}

int TVymenaCommand::Pdf(const QStringList& arguments)
{
    std::map<QString, QString> volby;
    if (!Volby(arguments, {QStringLiteral("-o"), QStringLiteral("--soupis")}, volby)
        || !volby.count(QStringLiteral("-o"))) {
        Usage();
        return 2;
    }
    if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance())) {
        std::fputs("Tisk do PDF potřebuje písma, tedy aplikaci s grafikou (QGuiApplication)\n", FErr);
        return 2;
    }
    TPrintingDialogService dialogs(FErr);
    TKalkulaDokument dokument;
    if (!Load(dokument, arguments[1]))
        return 1;
    const int row = Rozsah(dokument, volby);
    if (row < -1)
        return 2;
    try {
        TTisk::Pdf(volby[QStringLiteral("-o")], dokument, row);
        std::fprintf(FOut, "PDF uloženo do %s\n", volby[QStringLiteral("-o")].toUtf8().constData());
    } catch (const EVymena& e) {
        std::fprintf(FErr, "%s\n", e.Zprava().toUtf8().constData());
        return 1;
    }
    return 0;
}
