#pragma once

#include "exchange/TSesit.h"

#include <QString>
#include <cstdint>
#include <cstdio>
#include <string>

/// How the child process hands a read sheet to its parent, on its standard
/// output: records of one type byte, a 32-bit little-endian length and that
/// many bytes. Numbers are little-endian, a double its IEEE 754 bits, so the
/// stream does not depend on the locale.
///
///  - 'K' first: "KALKULA-SESIT", the version (u32), the format (u8);
///  - 'T' texts, each a u32 length and its UTF-8 bytes, numbered from 0 in
///    the order they come;
///  - 'L' a sheet: its name; the cells that follow are its own;
///  - 'B' cells: row and column (i32), kind (u8), number (double), text and
///    formula indices (u32; the formula's plus one, 0 for none), 25 bytes each;
///  - 'E' last: how many texts, sheets and cells came (u64 each).
///
/// The reader takes the stream in pieces as they arrive and checks all of
/// it: a record of an unknown type or length, an index past the texts, a
/// cell outside a sheet's limits or out of order, or a stream that ends
/// before 'E', throw EVymena.
class TSesitProtokol final
{
public:
    static constexpr std::uint32_t Verze = 1;

    /// Writes the sheet; false when the output fails (a closed pipe).
    static bool Zapis(const TSesit& sesit, std::FILE* out);

    /// jmeno names the sheet in messages.
    TSesitProtokol(TSesit& cil, const QString& jmeno);
    /// The next bytes of the stream.
    void Pridej(const char* data, size_t size);
    /// The stream ended.
    void Konec();

private:
    void Zaznam(char typ, std::string_view obsah);
    [[noreturn]] void Chyba(const QString& duvod) const;

    TSesit& FCil;
    QString FJmeno;
    std::string FBuffer;
    size_t FPozice = 0;
    bool FHlavicka = false;
    bool FKonec = false;
    std::uint64_t FBunek = 0;
};
