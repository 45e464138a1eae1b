/*
 * Runs the three commands this program takes over, export, prices and pdf, on a loaded bill. Run
 * looks up the name, checks the single argument after it with Pocet, and calls the handler. A
 * handler returns -1 for bad options, which Run turns into the usage status; any other status
 * passes through unchanged. Each handler checks its options and output paths before loading, keeps
 * the printing dialog service in place while it loads and writes, and passes its file writes
 * through TVystupy::Zapis. It catches EVymena and EXmlError, prints them as one message on
 * standard error, and returns status 1.
 */
#include "cli/TVymenaCommand.h"

#include "cli/TPrintingDialogService.h"
#include "cli/TSeznamPrikazu.h"
#include "cli/TVystupy.h"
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
    using TObsluha = int (TVymenaCommand::*)(const QStringList&);
    // The map is built once and looked up by exact name. Its keys are the three entries that
    // TSeznamPrikazu marks as Vymena.
    static const std::map<QString, TObsluha> obsluhy{{QStringLiteral("export"), &TVymenaCommand::Export},
                                                     {QStringLiteral("prices"), &TVymenaCommand::Prices},
                                                     {QStringLiteral("pdf"), &TVymenaCommand::Pdf}};
    const auto obsluha = arguments.isEmpty() ? obsluhy.end() : obsluhy.find(arguments[0]);
    // An empty argument list prints only the usage; an unknown name is printed first. Both cases
    // end with status 2.
    if (obsluha == obsluhy.end()) {
        if (!arguments.isEmpty())
            std::fprintf(FErr, "Neznámý příkaz: %s\n", arguments[0].toUtf8().constData());
        Usage();
        return 2;
    }
    // Pocet is given only the element after the name, and every handler then reads arguments[1] as
    // the path of the bill.
    if (!Pocet(arguments.mid(1, 1), {QStringLiteral("SOUBOR")}))
        return UsageError(arguments[0]);
    const int kod = (this->*obsluha->second)(arguments);
    // Negative means the handler rejected its options. Zero and above is the handler's own exit
    // status.
    return kod >= 0 ? kod : UsageError(arguments[0]);
}

int TVymenaCommand::Export(const QStringList& arguments)
{
    std::map<QString, QString> volby;
    if (!Volby(arguments, {QStringLiteral("--xlsx"), QStringLiteral("--csv"), QStringLiteral("--soupis")}, volby))
        return -1;
    // Neither output is required on its own, but at least one of the two must be given.
    if (!volby.count(QStringLiteral("--xlsx")) && !volby.count(QStringLiteral("--csv"))) {
        ChybnePouziti(QStringLiteral("chybí výstup: --xlsx VÝSTUP.xlsx nebo --csv VÝSTUP.csv"));
        return -1;
    }
    QStringList vystupy;
    // Outputs are collected in the order they are written: XLSX first, then CSV.
    for (const QString& volba : {QStringLiteral("--xlsx"), QStringLiteral("--csv")})
        if (volby.count(volba))
            vystupy << volby[volba];
    // This is checked before loading, so a refusal returns 1 without reading the bill.
    if (!SmiZapsat({arguments[1]}, vystupy))
        return 1;
    // The service stays installed until the function returns, so messages raised while loading or
    // exporting become lines on standard error.
    TPrintingDialogService dialogs(FErr);
    TKalkulaDokument dokument;
    if (!Load(dokument, arguments[1]))
        return 1;
    // Values below -1 end the command with status 2. Any other value is passed to the exporters as
    // the range.
    const int row = Rozsah(dokument, volby);
    if (row < -1)
        return 2;
    // Both files or neither: what is reported saved is in place.
    QStringList varovani, ulozeno;
    try {
        TVystupy::Zapis([&] {
            if (volby.count(QStringLiteral("--xlsx"))) {
                const QString path = volby[QStringLiteral("--xlsx")];
                // Only the XLSX export returns warnings, and they are held until both files are
                // done.
                varovani = TExport::Xlsx(dokument, path, row);
                ulozeno << QStringLiteral("Sešit XLSX uložen do %1").arg(path);
            }
            if (volby.count(QStringLiteral("--csv"))) {
                const QString path = volby[QStringLiteral("--csv")];
                TExport::Csv(dokument, path, row);
                ulozeno << QStringLiteral("Text CSV uložen do %1").arg(path);
            }
        });
    } catch (const EVymena& e) {
        std::fprintf(FErr, "%s\n", e.Zprava().toUtf8().constData());
        // ulozeno grows after each export inside the write. A non-empty list therefore means a
        // file had been produced before the failure, so the extra line says that nothing was kept.
        if (!ulozeno.isEmpty())
            std::fputs("Nic nebylo zapsáno.\n", FErr);
        return 1;
    } catch (const EXmlError& e) {
        std::fprintf(FErr, "%s\nNic dalšího nebylo zapsáno.\n", e.Message().toUtf8().constData());
        return 1;
    }
    // Warnings go to standard error and confirmations to standard output, and only once the whole
    // write has succeeded.
    for (const QString& v : varovani)
        std::fprintf(FErr, "%s\n", v.toUtf8().constData());
    for (const QString& u : ulozeno)
        std::fprintf(FOut, "%s\n", u.toUtf8().constData());
    return 0;
}

int TVymenaCommand::Prices(const QStringList& arguments)
{
    // --partial is a switch among the pairs: write the usable rows of a
    // sheet that has rejected ones.
    QStringList argumenty = arguments;
    // removeAll returns how many copies it dropped, and only exactly one turns on partial mode.
    // For example, "--partial --partial" returns 2, leaves castecne false, and is rejected after
    // the options are parsed.
    const bool castecne = argumenty.removeAll(QStringLiteral("--partial")) == 1;
    std::map<QString, QString> volby;
    if (!Volby(argumenty, {QStringLiteral("--from"), QStringLiteral("-o")}, volby)
        || !Povinna(volby, QStringLiteral("--from"), QStringLiteral("SEŠIT"))
        || !Povinna(volby, QStringLiteral("-o"), QStringLiteral("VÝSTUP")))
        return -1;
    // The copies are counted in the original arguments, because argumenty no longer contains any
    // of them.
    if (arguments.count(QStringLiteral("--partial")) > 1) {
        ChybnePouziti(QStringLiteral("volba --partial je uvedena dvakrát"));
        return -1;
    }
    const QString out = volby[QStringLiteral("-o")];
    // Both the bill and the sheet are inputs; only out is an output.
    if (!SmiZapsat({arguments[1], volby[QStringLiteral("--from")]}, {out}))
        return 1;
    TPrintingDialogService dialogs(FErr);
    TKalkulaDokument dokument;
    if (!Load(dokument, arguments[1]))
        return 1;
    try {
        const TImportCen::TZprava zprava = TImportCen::Nacti(volby[QStringLiteral("--from")], dokument);
        const TRekapitulace& rekapitulace = dokument.Rekapitulace();
        // The lambda identifies an item by its part's key from the recapitulation, its order
        // number and its number. ZMENA and NEOCENENO rows share these three columns.
        auto polozka = [&](const pugi::xml_node& prvek, int dil) {
            return QStringList{rekapitulace.Klic(dil), Cell(GetAttributeText(prvek, "PoradoveCislo")),
                               Cell(GetAttributeText(prvek, "Cislo"))};
        };
        std::fprintf(FOut, "Sešit %s, list %s, záhlaví na řádku %d\n", zprava.Sesit.toUtf8().constData(),
                     zprava.List.toUtf8().constData(), zprava.RadekZahlavi);
        // Rows are printed by kind in a fixed order: changes, unmatched rows, bad cells, cells
        // read as binary numbers, and then items still unpriced after the import.
        for (const TImportCen::TZmenaCeny& zmena : zprava.Zmeny)
            PrintRow(QStringList{QStringLiteral("ZMENA"), QString::number(zmena.Radek)} + polozka(zmena.Polozka, zmena.Dil)
                     + QStringList{Cell(GetAttributeText(zmena.Polozka, "UID")), CisloNaText(zmena.Puvodni),
                                   CisloNaText(zmena.Nova)});
        for (const TImportCen::TNesparovanyRadek& radek : zprava.Nesparovane)
            PrintRow({QStringLiteral("NESPAROVANO"), QString::number(radek.Radek), Cell(radek.Oznaceni), radek.Duvod});
        for (const TImportCen::TChybnaBunka& chyba : zprava.Chyby)
            PrintRow({QStringLiteral("CHYBA"), QString::number(chyba.Radek), chyba.Sloupec, Cell(chyba.Obsah),
                      chyba.Duvod});
        for (const TImportCen::TChybnaBunka& dvojkova : zprava.Dvojkove)
            PrintRow({QStringLiteral("DVOJKOVE"), QString::number(dvojkova.Radek), dvojkova.Sloupec,
                      Cell(dvojkova.Obsah), dvojkova.Duvod});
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
        if (!zprava.Dvojkove.empty())
            std::fprintf(FOut,
                         "Cen zapsaných jako dvojkové číslo (16 nebo 17 číslic), čtených nejkratším tvarem (DVOJKOVE): "
                         "%d\n",
                         static_cast<int>(zprava.Dvojkove.size()));
        // Rejected rows: the rest is written only when asked for, and the
        // status tells a partial import from a clean one.
        const int vysledek = zprava.Castecny() ? 3 : 0;
        // Without --partial, a partial import stops here with status 3 and out untouched. With
        // --partial, the same 3 is returned after writing.
        if (zprava.Castecny() && !castecne) {
            std::fprintf(FErr,
                         "Některé řádky sešitu nelze použít (NESPAROVANO, CHYBA): nic se nezapisuje, %s se "
                         "nezapisuje. Ostatní ceny zapíše volba --partial.\n",
                         out.toUtf8().constData());
            return vysledek;
        }
        // With no changed price, out is left unwritten. The status is still 3 if any rows were
        // rejected.
        if (zprava.Zmeny.empty()) {
            std::fprintf(FOut, "Žádná cena se nemění, %s se nezapisuje.\n", out.toUtf8().constData());
            return vysledek;
        }
        // Prices go into the document in memory first, and only the save afterwards touches out.
        // The count of prices written chooses the sentence below.
        const int zapsano = TImportCen::Zapis(dokument, zprava);
        TVystupy::Zapis([&] { dokument.Document().SaveToFile(out); });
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
        // The save's reason names the file already.
        std::fprintf(FErr, "%s\n", e.Message().toUtf8().constData());
        return 1;
    }
}

int TVymenaCommand::Pdf(const QStringList& arguments)
{
    std::map<QString, QString> volby;
    if (!Volby(arguments, {QStringLiteral("-o"), QStringLiteral("--soupis")}, volby)
        || !Povinna(volby, QStringLiteral("-o"), QStringLiteral("VÝSTUP.pdf")))
        return -1;
    if (!SmiZapsat({arguments[1]}, {volby[QStringLiteral("-o")]}))
        return 1;
    // This runs after the path check but before loading. Drawing text needs the fonts of a GUI
    // application, and a plain QCoreApplication fails this cast, giving status 2.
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
        // The confirmation is printed only when the write returns without throwing.
        TVystupy::Zapis([&] { TTisk::Pdf(volby[QStringLiteral("-o")], dokument, row); });
        std::fprintf(FOut, "PDF uloženo do %s\n", volby[QStringLiteral("-o")].toUtf8().constData());
    } catch (const EVymena& e) {
        std::fprintf(FErr, "%s\n", e.Zprava().toUtf8().constData());
        return 1;
    } catch (const EXmlError& e) {
        std::fprintf(FErr, "%s\n", e.Message().toUtf8().constData());
        return 1;
    }
    return 0;
}
