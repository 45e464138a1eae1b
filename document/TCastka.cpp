#include "document/TCastka.h"

#include "document/NumberText.h"

#include <QByteArray>
#include <QLocale>
#include <algorithm>
#include <cmath>
#include <limits>

namespace {

__extension__ typedef __int128 TInt;
__extension__ typedef unsigned __int128 TUInt;

constexpr TInt Mocnina(int exponent)
{
    TInt p = 1;
    for (int i = 0; i < exponent; ++i)
        p *= 10;
    return p;
}

struct TMocniny {
    TInt Hodnoty[28];
    constexpr TMocniny()
        : Hodnoty()
    {
        for (int i = 0; i < 28; ++i)
            Hodnoty[i] = Mocnina(i);
    }
    constexpr TInt operator[](int i) const { return Hodnoty[i]; }
};
// 10^0 to 10^27, the factors a digit of a read value can need.
constexpr TMocniny Mocniny;

constexpr TInt Jednotka = Mocnina(TCastka::Mist);
// 10^15 in units: the first magnitude a read value may not have.
constexpr TInt Mez = Mocnina(15 + TCastka::Mist);

bool IsDigit(char c)
{
    return c >= '0' && c <= '9';
}

/// Divides a magnitude of four 64-bit limbs (most significant first) by a
/// divisor below 2^64 in place; returns the remainder.
quint64 Vydel(quint64 (&limbs)[4], quint64 divisor)
{
    TUInt remainder = 0;
    for (quint64& limb : limbs) {
        const TUInt current = (remainder << 64) | limb;
        limb = static_cast<quint64>(current / divisor);
        remainder = current % divisor;
    }
    return static_cast<quint64>(remainder);
}

TUInt Velikost(TInt value)
{
    return value < 0 ? TUInt(0) - static_cast<TUInt>(value) : static_cast<TUInt>(value);
}

/// The decimal digits of a magnitude, written backwards from end; returns
/// where they start. A magnitude within 64 bits is divided in 64 bits: a
/// carry of prices writes a hundred thousand of them.
char* Cislice(TUInt value, char* end)
{
    if (value <= std::numeric_limits<quint64>::max()) {
        quint64 v = static_cast<quint64>(value);
        do {
            *--end = static_cast<char>('0' + static_cast<int>(v % 10));
            v /= 10;
        } while (v);
        return end;
    }
    do {
        *--end = static_cast<char>('0' + static_cast<int>(value % 10));
        value /= 10;
    } while (value);
    return end;
}

/// "-1234.500000000000": units as a sign, the whole digits and that many
/// places of the fraction (at most twelve, cut, not rounded) into a buffer
/// of 64; returns the length.
qsizetype ZapisText(TInt units, int mist, char* buffer)
{
    const TUInt magnitude = Velikost(units);
    char whole[48];
    char* const wholeEnd = whole + sizeof whole;
    const char* wholeStart = Cislice(magnitude / static_cast<TUInt>(Jednotka), wholeEnd);
    char* out = buffer;
    if (units < 0)
        *out++ = '-';
    out = std::copy(wholeStart, static_cast<const char*>(wholeEnd), out);
    if (mist > 0) {
        // The fraction padded to twelve places, then cut to the places asked.
        char fraction[TCastka::Mist];
        std::fill(std::begin(fraction), std::end(fraction), '0');
        Cislice(magnitude % static_cast<TUInt>(Jednotka), fraction + TCastka::Mist);
        *out++ = '.';
        out = std::copy(fraction, fraction + mist, out);
    }
    return out - buffer;
}

} // namespace

TCastka TCastka::ZTextu(const char* text, size_t n, bool* nenulova, bool* mimoRozsah)
{
    // The grammar of TextNaCislo: spaces, sign, digits with at most one
    // separator, an optional exponent, spaces. Anything else reads 0.
    if (nenulova)
        *nenulova = false;
    if (mimoRozsah)
        *mimoRozsah = false;
    const TCastka result;
    size_t i = 0;
    while (i < n && text[i] == ' ')
        ++i;
    bool negative = false;
    if (i < n && (text[i] == '+' || text[i] == '-'))
        negative = text[i++] == '-';
    const size_t digitsBegin = i;
    size_t separator = n; // position of the separator, n when none
    int digits = 0;
    // The length of the text TextNaCislo rebuilds for from_chars, which it
    // refuses from 400 characters on.
    size_t rebuilt = negative ? 1 : 0;
    for (; i < n; ++i) {
        if (IsDigit(text[i])) {
            ++digits;
            ++rebuilt;
        } else if ((text[i] == '.' || text[i] == ',') && separator == n) {
            separator = i;
            rebuilt += 1 + (digits == 0 ? 1 : 0) + (i + 1 >= n || !IsDigit(text[i + 1]) ? 1 : 0);
        } else {
            break;
        }
    }
    const size_t digitsEnd = i;
    if (digits == 0)
        return result;
    int exponent = 0;
    if (i < n && (text[i] == 'e' || text[i] == 'E')) {
        ++i;
        ++rebuilt;
        bool negativeExponent = false;
        if (i < n && (text[i] == '+' || text[i] == '-')) {
            negativeExponent = text[i] == '-';
            rebuilt += negativeExponent ? 1 : 0;
            ++i;
        }
        int expDigits = 0;
        for (; i < n && IsDigit(text[i]); ++i, ++expDigits, ++rebuilt)
            if (exponent < 100000) // past any double either way
                exponent = exponent * 10 + (text[i] - '0');
        if (expDigits == 0)
            return result;
        if (negativeExponent)
            exponent = -exponent;
    }
    while (i < n && text[i] == ' ')
        ++i;
    if (i != n || rebuilt >= 400)
        return result;

    // Where the first digit stands: 10^place for digit k is place - k.
    const int intDigits = static_cast<int>((separator == n ? digitsEnd : separator) - digitsBegin);
    const int place = intDigits - 1 + exponent;
    int leadingZeros = 0;
    for (size_t j = digitsBegin; j < digitsEnd && (text[j] == '0' || !IsDigit(text[j])); ++j)
        leadingZeros += IsDigit(text[j]) ? 1 : 0;
    if (leadingZeros == digits)
        return result;
    // Far from 1 the viewer's double may overflow or underflow and read 0:
    // there it decides; everywhere else every text of the grammar is a number.
    const int firstPlace = place - leadingZeros;
    if (firstPlace > 300 || firstPlace < -300) {
        const double value = TextNaCislo(text, n, std::numeric_limits<double>::quiet_NaN());
        if (std::isnan(value) || value == 0)
            return result;
    }

    if (nenulova)
        *nenulova = true;
    if (firstPlace >= 15) {
        if (mimoRozsah)
            *mimoRozsah = true;
        return result;
    }
    // The digits from the first nonzero one down to the twelfth place, then
    // the next one rounds, half away from zero.
    TUInt units = 0;
    int lowest = 0;
    bool taken = false;
    bool roundUp = false;
    int k = 0;
    for (size_t j = digitsBegin; j < digitsEnd; ++j) {
        if (!IsDigit(text[j]))
            continue;
        const int at = place - k++;
        if (at > firstPlace)
            continue;
        if (at < -Mist) {
            roundUp = at == -Mist - 1 && text[j] >= '5';
            break;
        }
        units = units * 10 + static_cast<unsigned>(text[j] - '0');
        lowest = at;
        taken = true;
    }
    if (taken)
        units *= static_cast<TUInt>(Mocniny[lowest + Mist]);
    if (roundUp)
        ++units;
    if (units >= static_cast<TUInt>(Mez)) {
        if (mimoRozsah)
            *mimoRozsah = true;
        return result;
    }
    return TCastka(negative ? -static_cast<TInt>(units) : static_cast<TInt>(units));
}

TCastka TCastka::ZTextu(QStringView text)
{
    const QByteArray utf8 = text.toUtf8();
    return ZTextu(utf8.constData(), static_cast<size_t>(utf8.size()));
}

TCastka TCastka::Zaokrouhleno(int mist) const
{
    if (mist >= Mist)
        return *this;
    const TInt step = Mocnina(Mist - (mist < 0 ? 0 : mist));
    const TUInt magnitude = Velikost(FJednotky);
    TUInt rounded = magnitude / static_cast<TUInt>(step) * static_cast<TUInt>(step);
    if (magnitude % static_cast<TUInt>(step) * 2 >= static_cast<TUInt>(step))
        rounded += static_cast<TUInt>(step);
    return TCastka(FJednotky < 0 ? -static_cast<TInt>(rounded) : static_cast<TInt>(rounded));
}

QString TCastka::Text(int mist) const
{
    mist = mist < 0 ? 0 : mist > Mist ? Mist : mist;
    char text[64];
    return QString::fromLatin1(text, ZapisText(Zaokrouhleno(mist).FJednotky, mist, text));
}

double TCastka::Cislo() const
{
    // Whole units and the fraction apart, so that the double is the nearest
    // one for every amount a price can be.
    const TInt whole = FJednotky / Jednotka;
    const TInt fraction = FJednotky % Jednotka;
    return static_cast<double>(whole) + static_cast<double>(fraction) / static_cast<double>(Jednotka);
}

namespace {

/// |a| × |b| as four 64-bit limbs, most significant first.
void Soucin(TUInt a, TUInt b, quint64 (&limbs)[4])
{
    const quint64 a0 = static_cast<quint64>(a), a1 = static_cast<quint64>(a >> 64);
    const quint64 b0 = static_cast<quint64>(b), b1 = static_cast<quint64>(b >> 64);
    const TUInt p00 = static_cast<TUInt>(a0) * b0;
    const TUInt p01 = static_cast<TUInt>(a0) * b1;
    const TUInt p10 = static_cast<TUInt>(a1) * b0;
    const TUInt p11 = static_cast<TUInt>(a1) * b1;
    const TUInt middle = (p00 >> 64) + static_cast<quint64>(p01) + static_cast<quint64>(p10);
    const TUInt high = (middle >> 64) + (p01 >> 64) + (p10 >> 64) + p11;
    limbs[0] = static_cast<quint64>(high >> 64);
    limbs[1] = static_cast<quint64>(high);
    limbs[2] = static_cast<quint64>(middle);
    limbs[3] = static_cast<quint64>(p00);
}

constexpr quint64 Bilion = 1000000000000ull; // 10^12

} // namespace

bool TCastka::Dph(const TCastka& zaklad, const TCastka& sazba, TCastka* dph)
{
    // In units: VAT = base × rate / 10^(12 + 2), in cents that over 10^10:
    // base × rate / 10^24, from a 256-bit product.
    quint64 limbs[4];
    Soucin(Velikost(zaklad.FJednotky), Velikost(sazba.FJednotky), limbs);
    Vydel(limbs, Bilion);
    const quint64 remainder = Vydel(limbs, Bilion);
    // The rest is at least half a cent when the upper 12 digits of the
    // 24-digit remainder are at least 5 × 10^11.
    TUInt cents = (static_cast<TUInt>(limbs[2]) << 64) | limbs[3];
    const TUInt limit = static_cast<TUInt>(Mocnina(28));
    if (limbs[0] || limbs[1] || cents >= limit)
        return false;
    if (remainder >= Bilion / 2)
        ++cents;
    const TInt units = static_cast<TInt>(cents) * Mocnina(Mist - 2);
    const bool negative = (zaklad.FJednotky < 0) != (sazba.FJednotky < 0);
    *dph = TCastka(negative ? -units : units);
    return true;
}

bool TCastka::Krat(const TCastka& a, const TCastka& b, TCastka* soucin, bool* presne)
{
    // In units: a × b / 10^12, rounded half away from zero at the twelfth place.
    quint64 limbs[4];
    Soucin(Velikost(a.FJednotky), Velikost(b.FJednotky), limbs);
    const quint64 remainder = Vydel(limbs, Bilion);
    TUInt units = (static_cast<TUInt>(limbs[2]) << 64) | limbs[3];
    if (limbs[0] || limbs[1] || units >= static_cast<TUInt>(Mez))
        return false;
    if (remainder >= Bilion / 2)
        ++units;
    if (units >= static_cast<TUInt>(Mez))
        return false;
    if (presne)
        *presne = remainder == 0;
    const bool negative = (a.FJednotky < 0) != (b.FJednotky < 0);
    *soucin = TCastka(negative ? -static_cast<TInt>(units) : static_cast<TInt>(units));
    return true;
}

TCastka TCastka::ZCisla(double cislo, bool* mimoRozsah)
{
    // Fifteen digits give back the decimal text every double read from a
    // text of at most fifteen digits came from, so a price typed, read or
    // stored as "1273.725" is that amount here too, not the binary number
    // just below it.
    if (!std::isfinite(cislo)) {
        if (mimoRozsah)
            *mimoRozsah = true;
        return TCastka();
    }
    const QByteArray text = CisloNaText(cislo).toLatin1();
    return ZTextu(text.constData(), static_cast<size_t>(text.size()), nullptr, mimoRozsah);
}

QString TCastka::PresnyText() const
{
    char text[64];
    qsizetype n = ZapisText(FJednotky, Mist, text);
    while (text[n - 1] == '0')
        --n;
    if (text[n - 1] == '.')
        --n;
    return QString::fromLatin1(text, n);
}

QString TCastka::Lokalne(const QLocale& locale, int mist) const
{
    mist = mist < 0 ? 0 : mist > Mist ? Mist : mist;
    return LokalneText(locale, Text(mist));
}

QString TCastka::LokalneText(const QLocale& locale, QStringView c)
{
    const bool negative = c.startsWith(u'-');
    const qsizetype tecka = c.indexOf(u'.');
    const QStringView cele = c.mid(negative ? 1 : 0, (tecka < 0 ? c.size() : tecka) - (negative ? 1 : 0));
    const QStringView desetinna = tecka < 0 ? QStringView() : c.mid(tecka + 1);
    const auto cislice = [](QStringView text) {
        return std::all_of(text.begin(), text.end(), [](QChar z) { return z >= u'0' && z <= u'9'; });
    };
    if (cele.isEmpty() || !cislice(cele) || !cislice(desetinna) || (tecka >= 0 && desetinna.isEmpty()))
        return c.toString();
    bool ok = false;
    const qlonglong hodnota = cele.toLongLong(&ok);
    // The locale groups the whole part; a magnitude past 64 bits keeps its digits.
    QString text = ok ? locale.toString(hodnota) : cele.toString();
    if (tecka >= 0)
        text += locale.decimalPoint() + desetinna.toString();
    // The negative part of the grid's mask is "-" and the same digits.
    return negative ? u'-' + text : text;
}

char* toString(const TCastka& castka)
{
    return qstrdup(castka.Text(TCastka::Mist).toLatin1().constData());
}
