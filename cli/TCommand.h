#pragma once

#include <QStringList>
#include <cstdio>
#include <map>

class TKalkulaDokument;

/// What the commands of kalkula and kalkula-vymena share: their output and
/// error streams, loading a file with its error on the error stream, and
/// rows printed as tab-separated lines.
class TCommand {
public:
    /// A value as one cell of a printed row: tabs and line breaks become
    /// spaces, so that a row stays one line.
    static QString Cell(const QString& text);

protected:
    TCommand(std::FILE* out, std::FILE* err);
    ~TCommand() = default;
    TCommand(const TCommand&) = delete;
    TCommand& operator=(const TCommand&) = delete;

    /// Opens the file into the document; false, with the reason on the error
    /// stream, when it does not load.
    bool Load(TKalkulaDokument& dokument, const QString& path);
    /// The cells joined by tabs, one line.
    void PrintRow(const QStringList& cells);
    /// The options from arguments[od] on (after the command's name and file):
    /// pairs of a known name and its value, each name once; false for
    /// anything else.
    static bool Volby(const QStringList& arguments, const QStringList& known, std::map<QString, QString>& values,
                      qsizetype od = 2);
    /// The tree row of the bill that "--soupis KLÍČ" names, -1 without the
    /// option; -2, told on the error stream, for a key that is no bill's.
    int Rozsah(TKalkulaDokument& dokument, const std::map<QString, QString>& volby);

    std::FILE* FOut;
    std::FILE* FErr;
};
