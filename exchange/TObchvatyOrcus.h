#pragma once

#include <QString>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

class TArchivZip;

/// What liborcus 0.17 reads otherwise than the programs that write
/// workbooks mean it, done by hand beside it; each can go when the library
/// reads it itself.
class TObchvatyOrcus final
{
public:
    /// A text cell the library drops: kept inline (<c t="inlineStr">, as
    /// openpyxl writes), or a text value without a formula (<c t="str">, as
    /// SheetJS writes).
    struct TVlozenyText {
        std::int64_t Radek;
        std::int64_t Sloupec;
        std::string Text;
    };

    /// A relationships part whose targets name parts from the archive's root
    /// ("/xl/worksheets/sheet1.xml", as openpyxl writes them) with those
    /// targets relative to the folder of the part it belongs to, as the
    /// library finds them (it reads absolute ones as nothing, and the sheet as
    /// empty); nullopt when there is none.
    static std::optional<std::string> RelativniCile(const std::string& nazev, std::string_view obsah);
    /// The sheet parts of an XLSX workbook in the order of its sheets (the
    /// order the library appends them in).
    static std::vector<std::string> CastiListu(const TArchivZip& archiv, const QString& jmeno);
    /// The text cells of one sheet part that the library drops.
    static std::vector<TVlozenyText> VlozeneTexty(const std::string& obsah, const std::string& nazev,
                                                  const QString& jmeno);
};
