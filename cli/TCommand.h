#pragma once

#include <QStringList>
#include <cstdio>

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

    std::FILE* FOut;
    std::FILE* FErr;
};
