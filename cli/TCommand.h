#pragma once

#include <QStringList>
#include <cstdio>
#include <functional>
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
    /// Runs the command; an exception that would end the program is told in
    /// Czech on the error stream and gives status 1 (outputs of the command
    /// are left unwritten, TVystupy).
    static int Bezpecne(std::FILE* err, const std::function<int()>& prikaz);

protected:
    TCommand(std::FILE* out, std::FILE* err);
    ~TCommand() = default;
    TCommand(const TCommand&) = delete;
    TCommand& operator=(const TCommand&) = delete;

    /// Opens the file into the document; false, with the reason on the error
    /// stream, when it does not load (also when it is XML of another kind).
    bool Load(TKalkulaDokument& dokument, const QString& path);
    /// The cells joined by tabs, one line.
    void PrintRow(const QStringList& cells);
    /// The options from arguments[od] on (after the command's name and file):
    /// pairs of a known name and its value, each name once; false for
    /// anything else, with what was wrong kept for UsageError.
    bool Volby(const QStringList& arguments, const QStringList& known, std::map<QString, QString>& values,
               qsizetype od = 2);
    /// As many arguments as names (SOUBOR, ...), nothing after them; false,
    /// with what was wrong kept, when one is missing or an extra one is there.
    bool Pocet(const QStringList& arguments, const QStringList& jmena);
    /// An option that must be given; false, with it named, when it is not.
    bool Povinna(const std::map<QString, QString>& values, const QString& volba, const QString& hodnota);
    /// Keeps what was wrong with the arguments; false, for a return.
    bool ChybnePouziti(const QString& co);
    /// The same, -1 for the return of a command's arguments (not so).
    int Odmitni(const QString& co)
    {
        ChybnePouziti(co);
        return -1;
    }
    /// Prints what was wrong with the arguments of the command, its usage and
    /// where the help is, on the error stream; 2, the usage status.
    int UsageError(const QString& prikaz);
    /// The outputs refused when one is an input (TVystupy): false, with the
    /// reason on the error stream.
    bool SmiZapsat(const QStringList& vstupy, const QStringList& vystupy);
    /// The tree row of the bill that "--soupis KLÍČ" names, -1 without the
    /// option; -2, told on the error stream, for a key that is no bill's.
    int Rozsah(TKalkulaDokument& dokument, const std::map<QString, QString>& volby);

    std::FILE* FOut;
    std::FILE* FErr;
    QString FChybaPouziti;
};
