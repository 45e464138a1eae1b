#pragma once

#include <QString>
#include <cstdint>
#include <string>
#include <string_view>

/// Bounds of one XML part of a workbook, checked in the streaming pass that
/// inflates it, before the library parses anything: no DOCTYPE (entities are
/// the way to make a small part cost gigabytes), a limited depth of nesting,
/// and, in the content of an ODS workbook, repeated rows, columns and cells
/// counted against the sheet's limits (a repeat is one element that the
/// library turns into as many rows or cells as it says). A part past a bound
/// throws EVymena in Czech, naming the part and the cause.
class TXmlHranice final
{
public:
    /// Deeper than any workbook writes (LibreOffice's content is about 12),
    /// the depth libxml2 allows by default.
    static constexpr int MaxHloubka = 256;

    /// ods: the part is an ODS content, whose repeats count.
    TXmlHranice(const QString& jmeno, const std::string& cast, bool ods);

    /// The next bytes of the part.
    void Pridej(std::string_view kus);

private:
    enum class TStav : std::uint8_t { Text, Zacatek, Vykricnik, Komentar, Cdata, Pokyn, Doctype, Konec, Znacka };

    void ZnackaHotova();
    void KonecPrvku(std::string_view jmeno);
    [[noreturn]] void Chyba(const QString& duvod) const;
    static std::uint64_t Opakovani(std::string_view znacka, std::string_view atribut);

    QString FJmeno;
    std::string FCast;
    bool FOds;
    TStav FStav = TStav::Text;
    char FUvozovka = 0;
    char FPredchozi = 0;
    std::string FZnacka;
    int FHloubka = 0;
    // ODS: the sheet read, its rows, the row's columns and cells with a value.
    std::string FList;
    std::uint64_t FRadku = 0;
    std::uint64_t FOpakovaniRadku = 1;
    std::uint64_t FSloupcu = 0;
    std::uint64_t FSloupcuDefinice = 0;
    std::uint64_t FHodnotRadku = 0;
    std::uint64_t FHodnot = 0;
};
