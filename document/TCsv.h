#pragma once

#include <QByteArray>
#include <string_view>

/// Cells of a CSV text as spreadsheets read them (RFC 4180 quotes), for every
/// CSV the programs write and read. A text a spreadsheet would take for a
/// formula or a number goes out with an apostrophe before it, which the
/// reading side takes off: a text goes there and back as it was.
class TCsv final {
public:
    /// Whether a spreadsheet opening a CSV cell with this text would take it
    /// for a formula or a number: it begins with "=", "+", "-", "@", a tab or
    /// a carriage return.
    static bool JakoVzorec(std::string_view text);
    /// Appends a cell to a row of ";"-separated cells: in quotes when it holds
    /// ";", a quote or a line break, its quotes doubled; a text like a formula
    /// once its leading apostrophes are passed (JakoVzorec) with one
    /// apostrophe more, in quotes, so that it shows as the text it is.
    static void PridejBunku(QByteArray& radek, std::string_view text);
    /// A read cell's text without the apostrophe PridejBunku put before it.
    static std::string_view BezApostrofu(std::string_view text);
    /// The separator the first lines use most, quoted text aside: ";" on a
    /// tie, as Czech spreadsheets write it; "\t" and "," otherwise.
    static char Oddelovac(std::string_view text);
};
