#pragma once

#include <QString>
#include <QStringView>

/// Numbers as programs that hold binary doubles write them. Such a program
/// prints a double with 16 or 17 significant digits so that it reads back
/// as the same double: the 89.9 a user typed becomes "89.90000000000001"
/// (Gnumeric's CSV), 2.675 becomes "2.6749999999999998". The import reads
/// such a text as the shortest decimal that gives the same double, the
/// number the user typed; a text with other digits stays as it is.
class TDvojkoveCislo final
{
public:
    /// The shortest decimal that reads back as the double, in fixed
    /// notation with a point ("89.9", "0.30000000000000004").
    static QString Nejkratsi(double cislo);
    /// For a number text of 16 or 17 significant digits that is how a
    /// double prints at that precision, the shortest decimal of the double
    /// when it has fewer digits; empty for any other text. The text has a
    /// point or a comma for its decimals, an optional sign and exponent.
    static QString KratsiZapis(QStringView text);
};
