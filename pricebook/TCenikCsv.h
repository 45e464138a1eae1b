#pragma once

#include "pricebook/TCenik.h"

#include <QString>
#include <QStringList>
#include <vector>

/// The price book as a CSV text and back: to move it to another book, or to
/// look it over and mend it in a spreadsheet. UTF-8 with a byte-order mark,
/// ";" between cells, CRLF line ends, a header of Czech captions, the unit
/// price with a decimal comma from its exact text, the date in ISO 8601
/// (UTC); a text a spreadsheet would take for a formula marked as TCsv marks
/// it. Export and import give the same records back, field by field.
/// Failures throw ECenik with the reason in Czech.
class TCenikCsv final {
public:
    /// The header, in the order of the export's columns.
    static const QStringList& Zahlavi();

    /// Writes every record of the book, oldest first, a row at a time (a book
    /// of a million records never lies whole in memory), to the file whole or
    /// not at all. Returns how many were written.
    static qint64 Exportuj(const TCenik& cenik, const QString& cesta);

    /// The records of a file of that form, each row checked. Also as a
    /// spreadsheet saves it back: without the byte-order mark, with "," or a
    /// tab between cells, quoted otherwise, the columns in another order, the
    /// price as a number with a decimal comma or point. A row needs a unit
    /// price that is a decimal number of 0 or more, a number or a name, and a
    /// unit; a row without a date gets the time of the import, one without a
    /// key a key made of its cells, so that a file imported twice adds nothing
    /// twice. Any bad row: ECenik naming the first bad lines, nothing read.
    static std::vector<TCenik::TZaznam> Nacti(const QString& cesta);

    struct TVysledek {
        qint64 Precteno = 0; ///< data rows of the file
        int Novych = 0; ///< records the book did not have
    };
    /// Nacti, then the records into the book in one transaction: all of the
    /// file or nothing.
    static TVysledek Importuj(TCenik& cenik, const QString& cesta);

    /// How many bad lines an import's message names at most.
    static constexpr int UkazanychChyb = 5;
};
