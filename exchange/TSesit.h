#pragma once

#include <QString>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

/// A spreadsheet as the import of prices reads it: the values of the cells
/// of every sheet. XLSX and ODS are read by liborcus, CSV by liborcus's CSV
/// parser; a formula cell gives its cached result.
class TSesit final {
public:
    enum class TFormat { Xlsx, Ods, Csv };
    enum class TDruh : std::uint8_t { Text, Cislo, Logicka, Datum, Prazdna };

    struct TBunka {
        std::int32_t Radek = 0; ///< 0-based
        std::int32_t Sloupec = 0; ///< 0-based
        TDruh Druh = TDruh::Prazdna;
        double Cislo = 0; ///< Cislo, Logicka (0 or 1)
        std::uint32_t Text = 0; ///< Text: its index
        std::uint32_t Vzorec = 0; ///< a formula's text index plus one; 0 for none
    };

    struct TList {
        QString Nazev;
        std::vector<TBunka> Bunky; ///< by row, then column
    };

    /// Reads the file; the kind is told by its content (XLSX and ODS are ZIP
    /// archives), anything else is read as CSV text (UTF-8, with or without a
    /// byte-order mark, or windows-1250 when it is not UTF-8; ";", tab or ","
    /// as the separator, whichever the first lines use most). vzorce: keep the
    /// formulas' texts too. Throws EVymena, in Czech, when it cannot be read.
    static TSesit Nacti(const QString& path, bool vzorce = false);

    TFormat Format() const { return FFormat; }
    const std::vector<TList>& Listy() const { return FListy; }
    std::string_view Text(const TBunka& bunka) const;
    /// The formula of the cell as the file writes it; empty for a value.
    std::string_view Vzorec(const TBunka& bunka) const;
    /// The text of a text cell, or the number of a number cell as a text
    /// ("12", "0.5"); empty otherwise.
    QString JakoText(const TBunka& bunka) const;
    /// A column's letters as spreadsheets show them ("A", "AB").
    static QString Pismena(int sloupec);

private:
    class TCtenar;
    class TCsv;

    TFormat FFormat = TFormat::Csv;
    std::vector<TList> FListy;
    std::vector<std::string> FTexty;
};
