/*
 * Builds spreadsheet fixtures from grids of TCell, rows of cells by position, and writes them as
 * XLSX, ODS or CSV. Grid reads a sheet of a TSesit back into the same shape, so a test can compare
 * what an import or export produced with what it wrote. Column and WithoutColumn find or drop a
 * column by its header. A formula cell carries a number with it, written beside the formula, so a
 * reader that does not evaluate formulas still sees a value.
 */
#pragma once

#include "exchange/TCiselnaLokalizaceC.h"
#include "exchange/TSesit.h"

#include <QByteArray>
#include <QFile>
#include <QList>
#include <QString>
#include <QXmlStreamWriter>
#include <xlsxwriter.h>
#include <zip.h>

/// Sheets for the import tests, as a person's spreadsheet would save them:
/// written with libxlsxwriter (XLSX), minizip (ODS) or as text (CSV).
namespace TTestSheets {

/// One cell: a text, a number, or a formula with its cached number.
struct TCell {
    // Number is the value of a Number cell and the cached result of a Formula cell; Text is used
    // only by Text cells.
    enum class TKind { Empty, Text, Number, Formula } Kind = TKind::Empty;
    QString Text;
    double Number = 0;
    QString Formula; ///< without "=", in Excel's notation

    static TCell OfText(const QString& text) { return {TKind::Text, text, 0, {}}; }
    static TCell OfNumber(double number) { return {TKind::Number, {}, number, {}}; }
    static TCell OfFormula(const QString& formula, double cached) { return {TKind::Formula, {}, cached, formula}; }
};

using TRow = QList<TCell>;
using TGrid = QList<TRow>;

/// A sheet of a workbook read back as a grid.
inline TGrid Grid(const TSesit& sesit, const TSesit::TList& list)
{
    TGrid grid;
    // Cells are placed by their row and column, so the grid grows as needed and any gaps stay
    // Empty cells.
    for (const TSesit::TBunka& b : list.Bunky) {
        while (grid.size() <= b.Radek)
            grid.append(TRow());
        TRow& row = grid[b.Radek];
        while (row.size() <= b.Sloupec)
            row.append(TCell());
        const std::string_view formula = sesit.Vzorec(b);
        // A cell with a formula becomes a Formula cell, whatever its kind, and keeps its Cislo as
        // the cached number; a cell of any kind other than number or text stays Empty.
        if (!formula.empty())
            row[b.Sloupec] = TCell::OfFormula(QString::fromUtf8(formula.data(), qsizetype(formula.size())), b.Cislo);
        else if (b.Druh == TSesit::TDruh::Cislo)
            row[b.Sloupec] = TCell::OfNumber(b.Cislo);
        else if (b.Druh == TSesit::TDruh::Text)
            row[b.Sloupec] = TCell::OfText(sesit.JakoText(b));
    }
    return grid;
}

/// The column of a header in the first row; -1 when absent.
inline int Column(const TGrid& grid, const QString& header)
{
    // Only a text cell of the first row can match; an empty grid gives -1.
    for (int c = 0; !grid.isEmpty() && c < grid[0].size(); ++c)
        if (grid[0][c].Kind == TCell::TKind::Text && grid[0][c].Text == header)
            return c;
    return -1;
}

/// The grid without a column.
inline TGrid WithoutColumn(TGrid grid, int column)
{
    // A row too short to reach the column is left as it was.
    for (TRow& row : grid)
        if (column < row.size())
            row.removeAt(column);
    return grid;
}

/// Sheets of a workbook, in order: a name and its grid.
using TSheets = QList<QPair<QString, TGrid>>;

inline bool WriteXlsx(const QString& path, const TSheets& sheets)
{
    const TCiselnaLokalizaceC c; // as a spreadsheet writes its numbers, whatever the locale
    const QByteArray file = QFile::encodeName(path);
    lxw_workbook* workbook = workbook_new(file.constData());
    if (!workbook)
        return false;
    // Each pair becomes one worksheet, named by the UTF-8 of its name, in the order given.
    for (const auto& [name, grid] : sheets) {
        lxw_worksheet* sheet = workbook_add_worksheet(workbook, name.toUtf8().constData());
        for (int r = 0; r < grid.size(); ++r) {
            for (int c = 0; c < grid[r].size(); ++c) {
                const TCell& cell = grid[r][c];
                const auto row = static_cast<lxw_row_t>(r);
                const auto col = static_cast<lxw_col_t>(c);
                switch (cell.Kind) {
                case TCell::TKind::Text:
                    worksheet_write_string(sheet, row, col, cell.Text.toUtf8().constData(), nullptr);
                    break;
                case TCell::TKind::Number:
                    worksheet_write_number(sheet, row, col, cell.Number, nullptr);
                    break;
                case TCell::TKind::Formula:
                    // The formula is stored with its cached number as the result.
                    worksheet_write_formula_num(sheet, row, col, cell.Formula.toUtf8().constData(), nullptr,
                                                cell.Number);
                    break;
                case TCell::TKind::Empty:
                    break;
                }
            }
        }
    }
    // The file is written only when the workbook is closed, and whether that succeeds is the
    // result.
    return workbook_close(workbook) == LXW_NO_ERROR;
}

/// OpenDocument's formula notation for the few formulas the tests write: "2*49.95".
inline bool WriteOds(const QString& path, const TSheets& sheets)
{
    // content.xml is built in memory first, because it goes into the zip after the mimetype and
    // manifest entries.
    QByteArray content;
    QXmlStreamWriter xml(&content);
    xml.writeStartDocument();
    xml.writeNamespace(QStringLiteral("urn:oasis:names:tc:opendocument:xmlns:office:1.0"), QStringLiteral("office"));
    xml.writeNamespace(QStringLiteral("urn:oasis:names:tc:opendocument:xmlns:table:1.0"), QStringLiteral("table"));
    xml.writeNamespace(QStringLiteral("urn:oasis:names:tc:opendocument:xmlns:text:1.0"), QStringLiteral("text"));
    const QString office = QStringLiteral("urn:oasis:names:tc:opendocument:xmlns:office:1.0");
    const QString table = QStringLiteral("urn:oasis:names:tc:opendocument:xmlns:table:1.0");
    const QString text = QStringLiteral("urn:oasis:names:tc:opendocument:xmlns:text:1.0");
    xml.writeStartElement(office, QStringLiteral("document-content"));
    xml.writeAttribute(office, QStringLiteral("version"), QStringLiteral("1.2"));
    xml.writeStartElement(office, QStringLiteral("body"));
    xml.writeStartElement(office, QStringLiteral("spreadsheet"));
    for (const auto& [name, grid] : sheets) {
        xml.writeStartElement(table, QStringLiteral("table"));
        xml.writeAttribute(table, QStringLiteral("name"), name);
        for (const TRow& row : grid) {
            xml.writeStartElement(table, QStringLiteral("table-row"));
            for (const TCell& cell : row) {
                // An Empty cell is still written as a bare cell element, so the cells after it
                // keep their columns.
                xml.writeStartElement(table, QStringLiteral("table-cell"));
                switch (cell.Kind) {
                case TCell::TKind::Text:
                    xml.writeAttribute(office, QStringLiteral("value-type"), QStringLiteral("string"));
                    xml.writeTextElement(text, QStringLiteral("p"), cell.Text);
                    break;
                case TCell::TKind::Formula:
                    // The formula gets the "of:=" prefix and falls through, so its cached number
                    // is written as the cell's value too.
                    xml.writeAttribute(table, QStringLiteral("formula"), QStringLiteral("of:=") + cell.Formula);
                    [[fallthrough]];
                case TCell::TKind::Number:
                    xml.writeAttribute(office, QStringLiteral("value-type"), QStringLiteral("float"));
                    // 17 significant digits let the double be read back exactly.
                    xml.writeAttribute(office, QStringLiteral("value"), QString::number(cell.Number, 'g', 17));
                    break;
                case TCell::TKind::Empty:
                    break;
                }
                xml.writeEndElement();
            }
            xml.writeEndElement();
        }
        xml.writeEndElement();
    }
    xml.writeEndDocument();
    const QByteArray manifest
        = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
          "<manifest:manifest xmlns:manifest=\"urn:oasis:names:tc:opendocument:xmlns:manifest:1.0\" "
          "manifest:version=\"1.2\">\n"
          " <manifest:file-entry manifest:full-path=\"/\" "
          "manifest:media-type=\"application/vnd.oasis.opendocument.spreadsheet\"/>\n"
          " <manifest:file-entry manifest:full-path=\"content.xml\" manifest:media-type=\"text/xml\"/>\n"
          "</manifest:manifest>\n";
    const QByteArray mimetype = "application/vnd.oasis.opendocument.spreadsheet";

    const QByteArray file = QFile::encodeName(path);
    zipFile zip = zipOpen(file.constData(), APPEND_STATUS_CREATE);
    if (!zip)
        return false;
    bool ok = true;
    // The type first and uncompressed, as the format asks.
    const QList<QPair<const char*, const QByteArray*>> entries
        = {{"mimetype", &mimetype}, {"META-INF/manifest.xml", &manifest}, {"content.xml", &content}};
    // Once a step fails, the && skips the steps of every later entry.
    for (const auto& [name, data] : entries) {
        // The mimetype entry is stored with method 0 and level 0; the others are deflated.
        const bool stored = QByteArray(name) == "mimetype";
        ok = ok
            && zipOpenNewFileInZip(zip, name, nullptr, nullptr, 0, nullptr, 0, nullptr, stored ? 0 : Z_DEFLATED,
                                   stored ? 0 : Z_DEFAULT_COMPRESSION)
                == ZIP_OK
            && zipWriteInFileInZip(zip, data->constData(), static_cast<unsigned>(data->size())) == ZIP_OK
            && zipCloseFileInZip(zip) == ZIP_OK;
    }
    // zipClose runs even after a failed entry, so the zip handle is always closed; either failure
    // gives false.
    return zipClose(zip, nullptr) == ZIP_OK && ok;
}

/// CSV as a spreadsheet saves it: numbers with the decimal separator given,
/// texts quoted where they must be.
inline QByteArray Csv(const TGrid& grid, char separator, char decimal)
{
    QByteArray out;
    for (const TRow& row : grid) {
        for (int c = 0; c < row.size(); ++c) {
            if (c > 0)
                out += separator;
            const TCell& cell = row[c];
            if (cell.Kind == TCell::TKind::Number || cell.Kind == TCell::TKind::Formula) {
                // A formula cell is written as its cached number. 15 significant digits print 0.1
                // + 0.2 as "0.3", and the point is then replaced, so 49.95 with ',' becomes
                // "49,95".
                QByteArray number = QByteArray::number(cell.Number, 'g', 15);
                number.replace('.', decimal);
                out += number;
            } else if (cell.Kind == TCell::TKind::Text) {
                QByteArray text = cell.Text.toUtf8();
                // A text holding the separator, a quote or a newline is quoted, with its quotes
                // doubled: a"b becomes "a""b".
                if (text.contains(separator) || text.contains('"') || text.contains('\n')) {
                    text.replace("\"", "\"\"");
                    text = '"' + text + '"';
                }
                out += text;
            }
        }
        // Every row ends in CRLF, and an Empty cell leaves nothing between its separators.
        out += "\r\n";
    }
    return out;
}

} // namespace TTestSheets
