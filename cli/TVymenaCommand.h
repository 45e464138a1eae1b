#pragma once

#include "cli/TCommand.h"

#include <map>

class TKalkulaDokument;

/// The commands that read or write spreadsheets and print: kalkula export,
/// prices and pdf, in a program of their own (kalkula-vymena) that kalkula
/// hands them to, so that the other commands do without those libraries.
/// Exit codes as kalkula's: 0 done, 1 a file not loaded, a sheet not read or
/// an output not written, 2 usage.
class TVymenaCommand final : private TCommand {
public:
    TVymenaCommand(std::FILE* out, std::FILE* err);

    int Run(const QStringList& arguments);

private:
    int Export(const QStringList& arguments);
    int Prices(const QStringList& arguments);
    int Pdf(const QStringList& arguments);
    /// What --soupis names: -1 without it (the whole construction), the tree
    /// row of the bill with that KeyID, or -2 and a message when it is none.
    int Rozsah(TKalkulaDokument& dokument, const std::map<QString, QString>& volby);
    void Usage();
};
