#pragma once

#include <QString>
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <vector>

/// The ZIP archive of an XLSX or ODS workbook, read before liborcus sees it,
/// so that a hostile archive costs bounded work: its central directory is
/// read by hand (ZIP64 included), every part's declared size is held against
/// the limits, and each part is inflated in a streaming pass that stops as
/// soon as the bytes pass the limit or differ from what was declared (a
/// declared size may lie). Errors are EVymena, in Czech, naming the part.
class TArchivZip final
{
public:
    /// One part (one file of the archive), as its central directory entry has it.
    struct TCast {
        std::string Nazev;
        std::uint16_t Metoda = 0; ///< 0 stored, 8 deflated
        std::uint64_t Komprimovano = 0;
        std::uint64_t Rozbaleno = 0; ///< declared
        std::uint64_t Hlavicka = 0; ///< offset of its local header
        std::uint32_t Crc = 0;
    };

    /// Inflated bytes of one part, and of all parts together: a sheet at the
    /// format's row limit with two dozen columns of numbers is about 0.7 GiB
    /// of XML.
    static constexpr std::uint64_t LimitCasti = std::uint64_t(1) << 30;
    static constexpr std::uint64_t LimitCelkem = std::uint64_t(1) << 30;
    /// Inflated to compressed, for parts above PomerOd bytes: real workbooks
    /// stay far below it (the README names the measured ones), deflate's own
    /// ceiling is about 1032.
    static constexpr std::uint64_t MaxPomer = 250;
    static constexpr std::uint64_t PomerOd = std::uint64_t(1) << 20;

    /// Reads the central directory of the archive in data (which must outlive
    /// this object); jmeno names the workbook in messages. Throws EVymena.
    TArchivZip(std::string_view data, const QString& jmeno);

    const std::vector<TCast>& Casti() const { return FCasti; }
    const TCast* Najdi(std::string_view nazev) const;

    /// Inflates the part, handing the bytes on in pieces; throws EVymena when
    /// it passes the limit, differs from its declared size or is damaged.
    void Rozbal(const TCast& cast, const std::function<void(std::string_view)>& kus) const;
    /// The whole part in memory, within the same bounds.
    std::string RozbalCelou(const TCast& cast) const;
    /// The archive again, the parts named in nahrady holding the new content
    /// (stored), the others their compressed bytes as they are, every header
    /// written anew from the directory. Empty for an archive of 65,535 parts
    /// or 3.75 GiB and more, which the limits refuse before.
    std::string Prestavej(const std::map<std::string, std::string>& nahrady) const;

private:
    /// The compressed bytes of the part, checked to lie in the archive.
    std::string_view Data(const TCast& cast) const;
    [[noreturn]] void Chyba(const QString& duvod) const;
    [[noreturn]] void ChybaCasti(const TCast& cast, const QString& duvod) const;

    std::string_view FData;
    QString FJmeno;
    std::vector<TCast> FCasti;
};
