#pragma once

#include <QString>

class QLocale;
#include <compare>
#include <cstddef>

/// An exact amount of money: a whole number of 10^-12 units in 128 bits and
/// the places from the 13th to the 48th in another 128 bits, of the same
/// sign. Prices of the file are decimal texts; summed as binary doubles, a
/// thousand prices of 0.1 already miss a cent that rounding to 0.01 can lose,
/// summed so they are exact. Programs that print binary doubles write 2.675
/// as "2.6749999999999998": every such place is kept, so that the one
/// rounding to the haléř is made from the value the file holds. A value read
/// from the file stays below 10^15 in magnitude (see ZTextu), so that the
/// sum of more values than any file can hold stays far inside 128 bits.
class TCastka final {
public:
    /// Decimal places held exactly.
    static constexpr int Mist = 48;
    /// The places of the upper part (the units the sums run on).
    static constexpr int MistJednotek = 12;

    constexpr TCastka() = default;

    /// Reads UTF-8 bytes of an attribute value as the viewer reads a number:
    /// what TextNaCislo would not take reads 0. Every place up to the 48th is
    /// kept; places beyond are cut (toward zero), which changes no rounding
    /// to 48 places or fewer, and the amount is then not JePresna.
    /// nenulova: the viewer reads a number other than 0 (a value too small
    /// for 48 places counts, though it gives 0). mimoRozsah: the magnitude
    /// rounded to 0.01 is 10^15 or more, and 0 is returned, so that the
    /// amount is left out of a sum rather than summed wrong.
    static TCastka ZTextu(const char* text, size_t length, bool* nenulova = nullptr, bool* mimoRozsah = nullptr);
    /// The same for a text (tests, typed values); 0 when out of range.
    static TCastka ZTextu(QStringView text);
    /// The amount a double stands for: the decimal of its fifteen significant
    /// digits, so that a number read from "1273.725" is 1273.725 exactly and
    /// rounds up. 0 and mimoRozsah for 10^15 or more, an infinity or NaN.
    static TCastka ZCisla(double cislo, bool* mimoRozsah = nullptr);

    /// The amount rounded half away from zero to that many places (0 to 48),
    /// once, from the exact value.
    TCastka Zaokrouhleno(int mist) const;
    /// The amount rounded half away from zero, with "." and exactly that many
    /// places, no grouping: "-1234.50".
    QString Text(int mist = 2) const;
    /// Every place that is not 0, "." and no grouping: "1234.5", "-3".
    QString PresnyText() const;
    /// Rounded as Text, with the locale's grouping and decimal point and "-"
    /// before the digits: "1 234,50". A zero shows no sign.
    QString Lokalne(const QLocale& locale, int mist = 2) const;
    /// Every place the amount has, at least nejmene, as Lokalne writes it: a
    /// unit price as the grid, the book's window and the check show it
    /// ("845,125", "1 250,50"), so that what a check names is what a cell shows.
    QString LokalneCele(const QLocale& locale, int nejmene = 2) const;
    /// A decimal text as Text gives it ("-1234.5", a price of the file) with
    /// the locale's grouping and decimal point and every place it has:
    /// "1 234,5". Any other text (an exponent, spaces) comes back as it is.
    static QString LokalneText(const QLocale& locale, QStringView text);
    /// An amount of whole haléře (cents), and the haléře of an amount
    /// already rounded to them: a record of the totals keeps 8 bytes.
    static TCastka ZHaleru(qint64 halere) { return TCastka(static_cast<TJednotky>(halere) * 10000000000LL); }
    qint64 Halere() const { return static_cast<qint64>(FJednotky / 10000000000LL); }
    /// The nearest double, for a spreadsheet cell or a chart.
    double Cislo() const;
    bool JeNula() const { return FJednotky == 0 && FDrobne == 0; }
    /// False when the text it was read from had nonzero places beyond the
    /// 48th (cut), or a product lost places: such an amount is never written.
    bool JePresna() const { return FPresna; }

    /// The VAT of a base at a rate in percent, base × rate / 100 rounded half
    /// away from zero to 0.01, exactly; false when it would leave 128 bits.
    static bool Dph(const TCastka& zaklad, const TCastka& sazba, TCastka* dph);
    /// a × b rounded half away from zero to 48 places; false when the
    /// magnitude would be 10^15 or more. presne: no place was lost (the
    /// product of two amounts of at most 24 places each always is).
    static bool Krat(const TCastka& a, const TCastka& b, TCastka* soucin, bool* presne = nullptr);
    /// The exact product a × b as a decimal text ("." and every place that is
    /// not 0, however many): what a write of an item's price (quantity × unit
    /// price) puts into the file. Empty when either amount is not JePresna.
    static QString SoucinText(const TCastka& a, const TCastka& b);
    /// An item's price, quantity × unit price: the one place that computes
    /// it. False when it would be 10^15 or more (rounded to 0.01) or when its
    /// exact text cannot be had (an amount not JePresna); text: that exact
    /// product, to be written as the item's Cena.
    static bool CenaPolozky(const TCastka& mnozstvi, const TCastka& jcena, TCastka* cena, QString* text = nullptr);

    TCastka& operator+=(const TCastka& other)
    {
        FJednotky += other.FJednotky;
        FPresna = FPresna && other.FPresna;
        if (other.FDrobne != 0 || FDrobne != 0) {
            FDrobne += other.FDrobne;
            Normalizuj();
        }
        return *this;
    }
    TCastka& operator-=(const TCastka& other)
    {
        FJednotky -= other.FJednotky;
        FPresna = FPresna && other.FPresna;
        if (other.FDrobne != 0 || FDrobne != 0) {
            FDrobne -= other.FDrobne;
            Normalizuj();
        }
        return *this;
    }
    friend TCastka operator+(TCastka a, const TCastka& b) { return a += b; }
    friend TCastka operator-(TCastka a, const TCastka& b) { return a -= b; }
    friend bool operator==(const TCastka& a, const TCastka& b)
    {
        return a.FJednotky == b.FJednotky && a.FDrobne == b.FDrobne;
    }
    friend std::strong_ordering operator<=>(const TCastka& a, const TCastka& b)
    {
        // Both parts have the sign of the amount, so the upper part decides
        // and the lower one breaks a tie.
        if (const auto c = a.FJednotky <=> b.FJednotky; c != 0)
            return c;
        return a.FDrobne <=> b.FDrobne;
    }

private:
    __extension__ typedef __int128 TJednotky;

    explicit constexpr TCastka(TJednotky jednotky, TJednotky drobne = 0, bool presna = true)
        : FJednotky(jednotky)
        , FDrobne(drobne)
        , FPresna(presna)
    {
    }
    /// Carries the lower part into the upper one and gives both one sign.
    void Normalizuj();

    TJednotky FJednotky = 0; ///< whole 10^-12
    TJednotky FDrobne = 0; ///< whole 10^-48 below them, |FDrobne| < 10^36
    bool FPresna = true;
};

/// For QCOMPARE and qDebug: the amount with all its places.
char* toString(const TCastka& castka);
