#pragma once

#include <QString>
#include <cstdio>
#include <vector>

/// The commands of kalkula, listed once: the usage both programs print and
/// the names kalkula dispatches on come from here.
class TSeznamPrikazu final
{
public:
    enum class TProgram { Kalkula, Vymena };
    struct TPrikaz {
        const char* Jmeno;
        const char* Pouziti; ///< the arguments after the name
        const char* Popis; ///< lines of the --help text, without the name
        TProgram Program; ///< the one that runs it (kalkula hands the others on)
    };

    static const std::vector<TPrikaz>& Prikazy();
    static const TPrikaz* Najdi(const QString& jmeno);
    /// "Použití:" and a line per command; only those of the program, with a
    /// pointer to --help, when jen is set.
    static QString Pouziti(const TProgram* jen = nullptr);
    /// The commands' descriptions, the name before each.
    static QString Popisy();
    /// "kalkula NAME ARGUMENTS" and a line break.
    static QString PouzitiPrikazu(const TPrikaz& prikaz);
    /// What kalkula --help NAME prints: the usage line and the description.
    static QString Napoveda(const TPrikaz& prikaz);
};
