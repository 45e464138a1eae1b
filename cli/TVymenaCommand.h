#pragma once

#include "cli/TCommand.h"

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
    void Usage();
};
