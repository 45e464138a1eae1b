#pragma once

#include <QLocale>
#include <QStringView>

/// Reads a number written as a person writes it in a spreadsheet cell, by the
/// rules of the price editor: the locale's group separator, a plain, no-break
/// or thin space between digit groups, "," or "." as the decimal separator, a
/// sign and an exponent. Both separators: the last one is the decimal one.
class TCteniCisla final {
public:
    /// True and the value for a number; false for a text that is none. A text
    /// of nothing but spaces is no number either: an empty cell means no price.
    static bool Precti(QStringView text, const QLocale& locale, double* value);
};
