#pragma once

#include <QString>
#include <cstdint>
#include <string>

class TArchivZip;

/// liborcus's errors in Czech: its English reasons matched by their words
/// (they change with the library's version: this is the one place to look),
/// and the part and line of a workbook's XML found by libxml2, since the
/// library names only an offset.
class TChybyOrcus final
{
public:
    /// The library's English reason for XML it cannot parse, in Czech.
    static QString CeskyDuvod(const std::string& anglicky);
    /// The library's own text, as a detail: without its class names and repeated offsets.
    static QString Detail(const char* text);
    /// The XML part the library failed in and its line: of the parts that are
    /// not well formed, the one whose fault is on the line of the library's
    /// offset, else the first; false when every part is well formed.
    static bool NajdiChybu(const TArchivZip& archiv, std::int64_t offset, QString& cast, std::int64_t& radek);
};
