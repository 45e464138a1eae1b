#pragma once

#include <QLocale>
#include <QString>
#include <QStringView>

/// Reads a number written as a person writes it, in the price editor or in a
/// spreadsheet cell: the locale's group separator, a plain, no-break or thin
/// space between digit groups, "," or "." as the decimal separator, a sign and
/// an exponent. Both separators: the last one is the decimal one; one of them
/// several times: it groups digits, one to three and then threes. The editor
/// and the import of prices read with this one rule, so a price reads the same
/// typed or imported.
class TCteniCisla final {
public:
    /// True and the value for a number; false for a text that is none. A text
    /// of nothing but spaces is no number either: an empty cell means no price.
    static bool Precti(QStringView text, const QLocale& locale, double* value);
    /// The text without its spaces and group separators, the locale's minus
    /// as "-"; false when it holds a character that no number has, so that
    /// no keystroke after it can make one.
    static bool Ocisti(QStringView text, const QLocale& locale, QString* cisty);
    /// Precti for a text that Ocisti gave.
    static bool PrectiCisty(QString cisty, double* value);
};
