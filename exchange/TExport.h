#pragma once

#include <QString>
#include <QStringList>
#include <QStringView>
#include <cstddef>

class TKalkulaDokument;

/// The items of the construction, or of one tree row (a bill) and the rows
/// below it, into a spreadsheet to be priced there and read back by
/// TImportCen. Files are written whole or not at all: a failure throws
/// EVymena with the reason in Czech and leaves the target as it was.
class TExport final {
public:
    /// An XLSX workbook: first the sheet "Krycí list", the cover sheet of the
    /// print (TKryciList), its money formulas over the recapitulation's cells
    /// (a rate's VAT rounded to the cent as there); then the sheet
    /// "Rekapitulace" with the rows covered and,
    /// per VAT rate, their base, then the base, VAT and total, all formulas
    /// over the item sheet that recompute in the spreadsheet (VAT per rate
    /// rounded to the cent, costs of the bills as constants); the sheet
    /// "Položky" with every item as numbers with number formats, a frozen
    /// header, an autofilter, and the part's tree key last. An item's Cena is
    /// the formula ROUND(Mnozstvi × JCena; 2) where the stored price in cents
    /// equals that, else the stored price in cents, marked: the sheet's totals
    /// are the viewer's to the cent, recomputed or not. radek -1: the whole
    /// construction. More items than a sheet's rows are refused before any
    /// work. Returns what the user must know: texts longer than a cell holds,
    /// cut, by item.
    static QStringList Xlsx(TKalkulaDokument& dokument, const QString& path, int radek = -1);
    /// The item columns as CSV: UTF-8 with a byte-order mark, ";" between
    /// cells, a decimal comma, quotes where a cell needs them, CRLF line ends;
    /// numbers with the file's digits, Cena as the totals count it (the
    /// stored price rounded to the cent); a text a spreadsheet would take for
    /// a formula (TCsv::JakoVzorec) with an apostrophe before it.
    static void Csv(TKalkulaDokument& dokument, const QString& path, int radek = -1);

    /// The item columns' headers as both files write them (the XLSX adds KlicDilu).
    static QStringList Sloupce();

    /// The bytes as the file at path, atomically, as every output of the
    /// exchange is written (the PDF too); EVymena with the reason.
    static void ZapisSoubor(const QString& path, const char* data, size_t size);
};
