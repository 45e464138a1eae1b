#pragma once

#include <QStringList>
#include <cstdio>

class TKalkulaDokument;

/// The headless command: prints what the viewer would load and show, for
/// scripts and for measuring. Exit codes: 0 done, 1 file not loaded, 2 usage.
class TKalkulaCommand final {
public:
    TKalkulaCommand(std::FILE* out, std::FILE* err);

    int Run(const QStringList& arguments);

private:
    int Tree(const QString& path);
    int Items(const QString& path);
    int Check(const QString& path, const QString& schema);
    int Totals(const QString& path);
    int Unpriced(const QString& path);
    int Export(const QStringList& arguments);
    int Prices(const QStringList& arguments);
    int Pdf(const QStringList& arguments);
    /// The tree row of a bill's KeyID for --soupis; -1 and a message when it is none.
    int Soupis(TKalkulaDokument& dokument, const QString& key);
    bool Load(TKalkulaDokument& dokument, const QString& path);
    void Usage(std::FILE* to);
    void PrintRow(const QStringList& cells);

    std::FILE* FOut;
    std::FILE* FErr;
};
