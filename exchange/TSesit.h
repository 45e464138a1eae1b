#pragma once

#include <QByteArray>
#include <QString>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

/// A spreadsheet as the import of prices reads it: the values of the cells
/// of every sheet. XLSX and ODS are read by liborcus (TCtenarOrcus), CSV by
/// our own reader (TSesitCsv); a formula cell gives its cached result.
///
/// Nacti reads in a child process (kalkula-vymena sesit, see
/// TPodprocesSesitu), so that a file that crashes the library, or makes it
/// run out of memory, costs the caller a Czech EVymena and never the window.
class TSesit final
{
public:
    enum class TFormat : std::uint8_t { Xlsx, Ods, Csv };
    /// VzorecBezHodnoty: a formula whose file keeps no computed result (the
    /// program that wrote it never calculated it); Cislo is 0, Text none.
    enum class TDruh : std::uint8_t { Text, Cislo, Logicka, Datum, Prazdna, VzorecBezHodnoty };

    /// The rows and columns a sheet can have, as XLSX and ODS allow; cells
    /// beyond them are refused, never stored.
    static constexpr std::int32_t MaxRadku = 1048576;
    static constexpr std::int32_t MaxSloupcu = 16384;
    /// Cells with a value in all sheets together: a sheet at the row limit
    /// with 32 filled columns, 1 GiB of cells.
    static constexpr std::uint64_t MaxBunek = std::uint64_t(1) << 25;
    /// A CSV text: three times our own export of a construction at the row limit.
    static constexpr std::int64_t MaxCsv = std::int64_t(256) << 20;
    /// A workbook's file (its parts are bounded by TArchivZip).
    static constexpr std::int64_t MaxSouboru = std::int64_t(1) << 30;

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
    /// formulas' texts too. Throws EVymena, in Czech, when it cannot be read:
    /// the reason names the line of a CSV, the part and line of a workbook's
    /// XML, or the sheet and cell. Reads in a child process (see above).
    static TSesit Nacti(const QString& path, bool vzorce = false);
    /// The same read in this process: what the child process runs, and the fuzzing.
    static TSesit NactiPrimo(const QString& path, bool vzorce = false);
    /// The same from bytes in memory; nazev names the sheet in messages.
    static TSesit NactiData(const QByteArray& data, const QString& nazev, bool vzorce = false);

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
    friend class TSesitProtokol;
    friend class TCtenarOrcus;
    friend class TSesitCsv;

    std::uint32_t PridejText(std::string_view text);
    size_t PocetTextu() const { return FKonceTextu.size(); }
    std::string_view TextCislo(size_t index) const;

    TFormat FFormat = TFormat::Csv;
    std::vector<TList> FListy;
    /// All texts one after another, and where each ends: a cell's text costs
    /// its bytes and eight more, not a string object of its own.
    std::string FZnaky;
    std::vector<std::uint64_t> FKonceTextu;
};
