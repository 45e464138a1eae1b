#pragma once

#include <QString>

class QLocale;
#include <compare>
#include <cstddef>

/// An exact amount of money: a whole number of 10^-12 units in 128 bits.
/// Prices of the file are decimal texts; summed as binary doubles, a thousand
/// prices of 0.1 already miss a cent that rounding to 0.01 can lose, summed
/// so they are exact. A value read from the file stays below 10^15 in
/// magnitude (see ZTextu), so that the sum of more values than any file can
/// hold stays far inside 128 bits.
class TCastka final {
public:
    /// Decimal places held.
    static constexpr int Mist = 12;

    constexpr TCastka() = default;

    /// Reads UTF-8 bytes of an attribute value as the viewer reads a number:
    /// what TextNaCislo would not take reads 0. Places beyond the twelfth are
    /// rounded half away from zero. nenulova: the viewer reads a number other
    /// than 0 (a value too small for twelve places counts, though it gives 0).
    /// mimoRozsah: the magnitude is 10^15 or more, and 0 is returned, so that
    /// the amount is left out of a sum rather than summed wrong.
    static TCastka ZTextu(const char* text, size_t length, bool* nenulova = nullptr, bool* mimoRozsah = nullptr);
    /// The same for a text (tests, typed values); 0 when out of range.
    static TCastka ZTextu(QStringView text);
    /// The amount a double stands for: the decimal of its fifteen significant
    /// digits, so that a number read from "1273.725" is 1273.725 exactly and
    /// rounds up. 0 and mimoRozsah for 10^15 or more, an infinity or NaN.
    static TCastka ZCisla(double cislo, bool* mimoRozsah = nullptr);

    /// The amount rounded half away from zero to that many places (0 to 12).
    TCastka Zaokrouhleno(int mist) const;
    /// The amount rounded half away from zero, with "." and exactly that many
    /// places, no grouping: "-1234.50".
    QString Text(int mist = 2) const;
    /// Every place that is not 0, "." and no grouping: "1234.5", "-3".
    QString PresnyText() const;
    /// Rounded as Text, with the locale's grouping and decimal point and "-"
    /// before the digits: "1 234,50". A zero shows no sign.
    QString Lokalne(const QLocale& locale, int mist = 2) const;
    /// A decimal text as Text gives it ("-1234.5", a price of the file) with
    /// the locale's grouping and decimal point and every place it has:
    /// "1 234,5". Any other text (an exponent, spaces) comes back as it is.
    static QString LokalneText(const QLocale& locale, QStringView text);
    /// The nearest double, for a spreadsheet cell or a chart.
    double Cislo() const;
    bool JeNula() const { return FJednotky == 0; }

    /// The VAT of a base at a rate in percent, base × rate / 100 rounded half
    /// away from zero to 0.01, exactly; false when it would leave 128 bits.
    static bool Dph(const TCastka& zaklad, const TCastka& sazba, TCastka* dph);
    /// a × b rounded half away from zero to twelve places; false when the
    /// magnitude would be 10^15 or more. presne: no place was lost.
    static bool Krat(const TCastka& a, const TCastka& b, TCastka* soucin, bool* presne = nullptr);

    TCastka& operator+=(const TCastka& other)
    {
        FJednotky += other.FJednotky;
        return *this;
    }
    TCastka& operator-=(const TCastka& other)
    {
        FJednotky -= other.FJednotky;
        return *this;
    }
    friend TCastka operator+(TCastka a, const TCastka& b) { return a += b; }
    friend TCastka operator-(TCastka a, const TCastka& b) { return a -= b; }
    friend bool operator==(const TCastka&, const TCastka&) = default;
    friend std::strong_ordering operator<=>(const TCastka& a, const TCastka& b)
    {
        return a.FJednotky <=> b.FJednotky;
    }

private:
    __extension__ typedef __int128 TJednotky;

    explicit constexpr TCastka(TJednotky jednotky)
        : FJednotky(jednotky)
    {
    }

    TJednotky FJednotky = 0;
};

/// For QCOMPARE and qDebug: the amount with all its places.
char* toString(const TCastka& castka);
