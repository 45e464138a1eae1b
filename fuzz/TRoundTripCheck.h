#pragma once

// The invariants that the fuzz targets check on every input and that
// tests/tst_fuzzregressions.cpp checks again on the inputs kept from them.
// One source, TRoundTripCheck.cpp, built into the fuzz targets (clang,
// instrumented) and into the test (gcc).
//
// A Kalkula file that opens is walked as the window walks it: every bill
// focused (its costs, each cost's description), every part focused (its items
// and its bill's classification) and every item of it (its quantity lines,
// description and classification chain). The walk is written down as text:
// every record of every table read, what the window was told to show, every
// warning. Then:
//   1. the document is saved; if the save is not refused, the saved bytes must
//      open again and give the same walk;
//   2. a unit price and a trade name are written into every item (the record
//      must follow; a price is refused, with a notice, only when it or its
//      product with the quantity is outside TRozsahCen), the document is saved again (this
//      save must not be refused: the edits are attribute values, which can
//      always be written), must open again, give the walk of the edited
//      document, and every item must read back what its record held after
//      the edit.
// A file that opens holds no U+FFFD that the input did not write: an invalid
// byte is refused, not replaced.
// Numbers: every text the number writer writes must be read back by the
// reader, and written again give the same text.

#include <QByteArray>
#include <QString>

namespace RoundTrip {

struct TCounts {
    int Bills = 0;
    int Parts = 0;
    int Items = 0;
};

struct TKalkulaResult {
    bool Loaded = false; ///< the input opened
    bool Saved = false; ///< its save was not refused
    TCounts Counts; ///< of the walk of the input
    QString Error; ///< "kind: detail" of the first invariant broken, empty when all held
};

/// The finding's text: "kind [where] | detail"; the part before " | " tells one fault from another.
QString Finding(const QString& kind, const QString& where, const QString& detail);

/// The part of a finding that tells one fault from another.
QString Signature(const QString& finding);

/// Opens the input from a file in dir (a private folder), walks, saves,
/// reopens, edits, saves and reopens again; see the top of this file.
TKalkulaResult CheckKalkula(const QByteArray& input, const QString& dir);

/// The number checks for one input: its first eight bytes as a double, and
/// the input read as a number text (both reader overloads must agree).
QString CheckNumberInput(const QByteArray& input);

} // namespace RoundTrip
