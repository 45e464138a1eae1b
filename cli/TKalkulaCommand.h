#pragma once

#include "cli/TCommand.h"

#include <functional>

class TKalkulaDokument;

/// The headless command: prints what the viewer would load and show, for
/// scripts and for measuring. Exit codes: 0 done, 1 file not loaded, 2 usage.
/// Its commands are those of TSeznamPrikazu.
class TKalkulaCommand final : private TCommand {
public:
    TKalkulaCommand(std::FILE* out, std::FILE* err);

    int Run(const QStringList& arguments);

private:
    int Tree(const QString& path);
    int Items(const QString& path);
    int Check(const QString& path, const QString& schema);
    int Totals(const QString& path);
    int Unpriced(const QString& path);
    /// The check before handing in; schema empty: without the structure check.
    int Handover(const QString& path, const QString& schema);
    int Markup(const QStringList& arguments);
    /// pricebook learn | fill | find.
    int Pricebook(const QStringList& arguments);
    /// Two versions of a bill: their differences, or the older one's prices
    /// carried into the newer one.
    int Compare(const QString& stary, const QString& novy);
    int Carry(const QStringList& arguments);
    /// export, prices and pdf: kalkula-vymena beside this program takes over the process.
    int Predej(const QStringList& arguments);
    /// Writes into the document and saves it to out; false, with the reason
    /// on standard error, when the write is refused or the save fails.
    bool ZapisAUloz(TKalkulaDokument& dokument, const QString& out, const std::function<void()>& zapis);
    void Usage(std::FILE* to);
    /// The name told with the list of commands; 2, the usage status.
    int NeznamyPrikaz(const QString& jmeno);
};
