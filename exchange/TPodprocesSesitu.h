#pragma once

#include <QString>
#include <cstdint>

// AddressSanitizer builds: its shadow memory needs terabytes of address
// space, so the child's address space is not capped there.
#if defined(__SANITIZE_ADDRESS__)
#define KALKULA_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define KALKULA_ASAN 1
#endif
#endif
#ifndef KALKULA_ASAN
#define KALKULA_ASAN 0
#endif

class TSesit;

/// Reads a sheet in a child process, `kalkula-vymena sesit FILE [--vzorce]`
/// (TSesit::NactiPrimo there, TSesitProtokol on its standard output), so
/// that whatever the file does to the spreadsheet library (a crash, an
/// assertion, endless memory or time) ends as an EVymena in Czech here.
///
/// The child's address space is capped (RLIMIT_AS, Pamet) and its time
/// (Cas); under AddressSanitizer, whose shadow memory needs terabytes of
/// address space, the cap is left out. The child's own refusals come back
/// verbatim (exit code KodChyby, the message on its standard error).
class TPodprocesSesitu final
{
public:
    /// The child's exit codes besides 0.
    static constexpr int KodChyby = 3; ///< an EVymena, its text on standard error
    static constexpr int KodPameti = 4; ///< out of memory under the cap

    /// Four times the largest workbook the import takes (1 GiB of XML): the
    /// file, the library's copy of a part, the cells and the texts, with the
    /// program's own mappings.
    static constexpr std::uint64_t VychoziPamet = std::uint64_t(4) << 30;
    /// Ten times what a workbook at the limits takes on the development machine.
    static constexpr int VychoziCas = 300;

    struct TNastaveni {
        QString Program; ///< empty: kalkula-vymena beside this program, else the build tree's
        std::uint64_t Pamet = VychoziPamet; ///< bytes of address space
        int Cas = VychoziCas; ///< seconds
    };
    /// What Nacti uses; tests change it.
    static TNastaveni& Nastaveni();

    /// The sheet as TSesit::NactiPrimo reads it, or EVymena.
    static TSesit Nacti(const QString& path, bool vzorce);
    /// The helper program Nacti runs; empty when there is none.
    static QString Program();
};
