#include "document/TCastka.h"

#include "document/NumberText.h"

#include <QByteArray>
#include <QLocale>
#include <algorithm>
#include <cmath>
#include <limits>
#include <string>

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
    TInt Hodnoty[39];
    constexpr TMocniny()
        : Hodnoty()
    {
        for (int i = 0; i < 39; ++i)
            Hodnoty[i] = Mocnina(i);
    }
    constexpr TInt operator[](int i) const { return Hodnoty[i]; }
};
// 10^0 to 10^38, the factors a digit of a read value can need.
constexpr TMocniny Mocniny;

constexpr TInt Jednotka = Mocnina(TCastka::MistJednotek);
// The lower part's base: 10^36 units of 10^-48 make one of 10^-12.
constexpr int MistDrobnych = TCastka::Mist - TCastka::MistJednotek;
constexpr TInt ZakladDrobnych = Mocnina(MistDrobnych);
// 10^15 in units: the first magnitude a read value may not have.
constexpr TInt Mez = Mocnina(15 + TCastka::MistJednotek);
// Half a cent below it: a magnitude that rounds to 10^15 at the cent.
constexpr TInt MezHaleru = Mez - Mocnina(TCastka::MistJednotek - 2) / 2;

bool IsDigit(char c)
{
    return c >= '0' && c <= '9';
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

/// "-1234.500000…": the sign and the magnitude of both parts, the whole
/// digits and that many places of the fraction (at most 48, cut, not
/// rounded) into a buffer of 96; returns the length.
qsizetype ZapisText(TInt units, TInt drobne, int mist, char* buffer)
{
    const TUInt magnitude = Velikost(units);
    char whole[48];
    char* const wholeEnd = whole + sizeof whole;
    const char* wholeStart = Cislice(magnitude / static_cast<TUInt>(Jednotka), wholeEnd);
    char* out = buffer;
    if (units < 0 || drobne < 0)
        *out++ = '-';
    out = std::copy(wholeStart, static_cast<const char*>(wholeEnd), out);
    if (mist > 0) {
        // The fraction padded to 48 places, then cut to the places asked.
        char fraction[TCastka::Mist];
        std::fill(std::begin(fraction), std::end(fraction), '0');
        Cislice(magnitude % static_cast<TUInt>(Jednotka), fraction + TCastka::MistJednotek);
        if (drobne != 0)
            Cislice(Velikost(drobne), fraction + TCastka::Mist);
        *out++ = '.';
        out = std::copy(fraction, fraction + mist, out);
    }
    return out - buffer;
}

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

/// A magnitude of up to 512 bits in 32-bit limbs, least significant first:
/// products of two amounts at 48 places need about 420.
struct TVelke {
    static constexpr int Limbu = 16;
    quint32 L[Limbu] = {};

    static TVelke Z(TUInt hodnota)
    {
        TVelke v;
        for (int i = 0; i < 4; ++i, hodnota >>= 32)
            v.L[i] = static_cast<quint32>(hodnota);
        return v;
    }
    /// |units| × 10^36 + |drobne|: an amount in 10^-48.
    static TVelke Z(TInt units, TInt drobne)
    {
        TVelke v = Z(Velikost(units));
        v.Krat(static_cast<quint32>(1000000000));
        v.Krat(static_cast<quint32>(1000000000));
        v.Krat(static_cast<quint32>(1000000000));
        v.Krat(static_cast<quint32>(1000000000));
        v.Pricti(Z(Velikost(drobne)));
        return v;
    }
    void Krat(quint32 m)
    {
        quint64 carry = 0;
        for (quint32& l : L) {
            const quint64 x = static_cast<quint64>(l) * m + carry;
            l = static_cast<quint32>(x);
            carry = x >> 32;
        }
    }
    void Pricti(const TVelke& o)
    {
        quint64 carry = 0;
        for (int i = 0; i < Limbu; ++i) {
            const quint64 x = static_cast<quint64>(L[i]) + o.L[i] + carry;
            L[i] = static_cast<quint32>(x);
            carry = x >> 32;
        }
    }
    static TVelke Soucin(const TVelke& a, const TVelke& b)
    {
        TVelke r;
        for (int i = 0; i < Limbu; ++i) {
            if (a.L[i] == 0)
                continue;
            quint64 carry = 0;
            for (int j = 0; i + j < Limbu; ++j) {
                const quint64 x = static_cast<quint64>(a.L[i]) * b.L[j] + r.L[i + j] + carry;
                r.L[i + j] = static_cast<quint32>(x);
                carry = x >> 32;
            }
        }
        return r;
    }
    /// Divides in place; returns the remainder.
    quint32 Vydel(quint32 d)
    {
        quint64 rem = 0;
        for (int i = Limbu - 1; i >= 0; --i) {
            const quint64 x = (rem << 32) | L[i];
            L[i] = static_cast<quint32>(x / d);
            rem = x % d;
        }
        return static_cast<quint32>(rem);
    }
    /// Divides by 10^n in place; false when a nonzero place was dropped.
    bool VydelMocninou(int n)
    {
        bool presne = true;
        for (; n >= 9; n -= 9)
            presne = Vydel(1000000000u) == 0 && presne;
        if (n > 0)
            presne = Vydel(static_cast<quint32>(Mocnina(n))) == 0 && presne;
        return presne;
    }
    bool JeNula() const
    {
        return std::all_of(std::begin(L), std::end(L), [](quint32 l) { return l == 0; });
    }
    /// The value when it fits in 127 bits.
    bool Do(TUInt* hodnota) const
    {
        for (int i = 4; i < Limbu; ++i)
            if (L[i])
                return false;
        if (L[3] & 0x80000000u)
            return false;
        *hodnota = (static_cast<TUInt>(L[3]) << 96) | (static_cast<TUInt>(L[2]) << 64)
            | (static_cast<TUInt>(L[1]) << 32) | L[0];
        return true;
    }
    /// Splits an amount in 10^-48 into its parts; false past 127 bits.
    bool DoCasti(TUInt* units, TUInt* drobne) const
    {
        TVelke v = *this;
        TUInt d = 0, nasobek = 1;
        for (int i = 0; i < 4; ++i) {
            d += static_cast<TUInt>(v.Vydel(1000000000u)) * nasobek;
            nasobek *= 1000000000u;
        }
        *drobne = d;
        return v.Do(units);
    }
    /// The decimal digits, most significant first ("0" for zero).
    std::string Text() const
    {
        TVelke v = *this;
        std::string out;
        while (!v.JeNula()) {
            quint32 r = v.Vydel(1000000000u);
            for (int i = 0; i < 9; ++i, r /= 10)
                out.push_back(static_cast<char>('0' + r % 10));
        }
        while (out.size() > 1 && out.back() == '0')
            out.pop_back();
        if (out.empty())
            out = "0";
        std::reverse(out.begin(), out.end());
        return out;
    }
};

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
    // The digits from the first nonzero one down to the twelfth place into
    // the upper part, those down to the 48th into the lower one; any further
    // one that is not 0 is cut and makes the amount inexact.
    TUInt units = 0, drobne = 0;
    int lowest = 0, lowestDrobne = -TCastka::MistJednotek;
    bool taken = false, takenDrobne = false, presna = true;
    int k = 0;
    for (size_t j = digitsBegin; j < digitsEnd; ++j) {
        if (!IsDigit(text[j]))
            continue;
        const int at = place - k++;
        if (at > firstPlace)
            continue;
        if (at >= -MistJednotek) {
            units = units * 10 + static_cast<unsigned>(text[j] - '0');
            lowest = at;
            taken = true;
        } else if (at >= -Mist) {
            drobne = drobne * 10 + static_cast<unsigned>(text[j] - '0');
            lowestDrobne = at;
            takenDrobne = true;
        } else if (text[j] != '0') {
            presna = false;
            break;
        }
    }
    if (taken)
        units *= static_cast<TUInt>(Mocniny[lowest + MistJednotek]);
    if (takenDrobne)
        drobne *= static_cast<TUInt>(Mocniny[lowestDrobne + Mist]);
    // The cent of an amount depends on its upper part alone.
    if (units >= static_cast<TUInt>(MezHaleru)) {
        if (mimoRozsah)
            *mimoRozsah = true;
        return result;
    }
    return negative ? TCastka(-static_cast<TInt>(units), -static_cast<TInt>(drobne), presna)
                    : TCastka(static_cast<TInt>(units), static_cast<TInt>(drobne), presna);
}

TCastka TCastka::ZTextu(QStringView text)
{
    const QByteArray utf8 = text.toUtf8();
    return ZTextu(utf8.constData(), static_cast<size_t>(utf8.size()));
}

void TCastka::Normalizuj()
{
    const TInt prenos = FDrobne / ZakladDrobnych;
    FDrobne -= prenos * ZakladDrobnych;
    FJednotky += prenos;
    if (FJednotky > 0 && FDrobne < 0) {
        --FJednotky;
        FDrobne += ZakladDrobnych;
    } else if (FJednotky < 0 && FDrobne > 0) {
        ++FJednotky;
        FDrobne -= ZakladDrobnych;
    }
}

TCastka TCastka::Zaokrouhleno(int mist) const
{
    if (mist >= Mist)
        return *this;
    if (mist >= MistJednotek) {
        const TInt step = Mocnina(Mist - mist);
        const TUInt magnitude = Velikost(FDrobne);
        TUInt rounded = magnitude / static_cast<TUInt>(step) * static_cast<TUInt>(step);
        if (magnitude % static_cast<TUInt>(step) * 2 >= static_cast<TUInt>(step))
            rounded += static_cast<TUInt>(step);
        TCastka r(FJednotky, FDrobne < 0 ? -static_cast<TInt>(rounded) : static_cast<TInt>(rounded));
        r.Normalizuj();
        return r;
    }
    // Rounding to twelve places or fewer: the places below the twelfth are
    // less than one unit and cannot reach a half of the step, which is a
    // whole number of units, so the upper part decides alone. That is also
    // why an amount cut past its 48th place rounds as its exact value.
    const TInt step = Mocnina(MistJednotek - (mist < 0 ? 0 : mist));
    const TUInt magnitude = Velikost(FJednotky);
    TUInt rounded = magnitude / static_cast<TUInt>(step) * static_cast<TUInt>(step);
    if (magnitude % static_cast<TUInt>(step) * 2 >= static_cast<TUInt>(step))
        rounded += static_cast<TUInt>(step);
    const bool negative = FJednotky < 0 || (FJednotky == 0 && FDrobne < 0);
    return TCastka(negative ? -static_cast<TInt>(rounded) : static_cast<TInt>(rounded));
}

QString TCastka::Text(int mist) const
{
    mist = mist < 0 ? 0 : mist > Mist ? Mist : mist;
    const TCastka r = Zaokrouhleno(mist);
    char text[112];
    qsizetype n = ZapisText(r.FJednotky, r.FDrobne, mist, text);
    // "-0.00": a negative amount that rounds to zero shows no sign.
    if (r.JeNula() && text[0] == '-')
        return QString::fromLatin1(text + 1, n - 1);
    return QString::fromLatin1(text, n);
}

double TCastka::Cislo() const
{
    // Whole units and the fraction apart, so that the double is the nearest
    // one for every amount a price can be.
    const TInt whole = FJednotky / Jednotka;
    const TInt fraction = FJednotky % Jednotka;
    return static_cast<double>(whole) + static_cast<double>(fraction) / static_cast<double>(Jednotka)
        + static_cast<double>(FDrobne) / 1e48;
}

bool TCastka::Dph(const TCastka& zaklad, const TCastka& sazba, TCastka* dph)
{
    if (zaklad.FDrobne == 0 && sazba.FDrobne == 0) {
        // In units: VAT = base × rate / 10^(12 + 2), in cents that over
        // 10^10: base × rate / 10^24, from a 256-bit product.
        quint64 limbs[4];
        Soucin(Velikost(zaklad.FJednotky), Velikost(sazba.FJednotky), limbs);
        Vydel(limbs, 1000000000000ull);
        const quint64 remainder = Vydel(limbs, 1000000000000ull);
        TUInt cents = (static_cast<TUInt>(limbs[2]) << 64) | limbs[3];
        if (limbs[0] || limbs[1] || cents >= static_cast<TUInt>(Mocnina(28)))
            return false;
        if (remainder >= 1000000000000ull / 2)
            ++cents;
        const TInt units = static_cast<TInt>(cents) * Mocnina(MistJednotek - 2);
        const bool negative = (zaklad.FJednotky < 0) != (sazba.FJednotky < 0);
        *dph = TCastka(negative ? -units : units);
        return true;
    }
    // base × rate at 96 places, over 100: cents are that over 10^96.
    TVelke soucin = TVelke::Soucin(TVelke::Z(zaklad.FJednotky, zaklad.FDrobne), TVelke::Z(sazba.FJednotky, sazba.FDrobne));
    soucin.VydelMocninou(2 * Mist - 1);
    const quint32 cifra = soucin.Vydel(10);
    TUInt cents = 0;
    if (!soucin.Do(&cents) || cents >= static_cast<TUInt>(Mocnina(28)))
        return false;
    if (cifra >= 5)
        ++cents;
    const TInt units = static_cast<TInt>(cents) * Mocnina(MistJednotek - 2);
    const bool negative = (zaklad < TCastka()) != (sazba < TCastka());
    *dph = TCastka(negative ? -units : units);
    return true;
}

bool TCastka::Krat(const TCastka& a, const TCastka& b, TCastka* soucin, bool* presne)
{
    const bool negative = (a < TCastka()) != (b < TCastka());
    if (a.FDrobne == 0 && b.FDrobne == 0) {
        // Both within twelve places, as nearly every price is: their product
        // has 24 places, the upper twelve the lower part, in 256 bits.
        quint64 limbs[4];
        Soucin(Velikost(a.FJednotky), Velikost(b.FJednotky), limbs);
        const quint64 zbytek = Vydel(limbs, 1000000000000ull);
        const TUInt units = (static_cast<TUInt>(limbs[2]) << 64) | limbs[3];
        if (limbs[0] || limbs[1] || units >= static_cast<TUInt>(MezHaleru))
            return false;
        const bool bezZtraty = a.FPresna && b.FPresna;
        if (presne)
            *presne = bezZtraty;
        const TInt drobne = static_cast<TInt>(zbytek) * Mocnina(MistDrobnych - MistJednotek);
        *soucin = negative ? TCastka(-static_cast<TInt>(units), -drobne, bezZtraty)
                           : TCastka(static_cast<TInt>(units), drobne, bezZtraty);
        return true;
    }
    // The product at 96 places, cut to 48: a cut changes no rounding to 48
    // places or fewer (see Zaokrouhleno), where rounding here would round twice.
    TVelke p = TVelke::Soucin(TVelke::Z(a.FJednotky, a.FDrobne), TVelke::Z(b.FJednotky, b.FDrobne));
    const bool bezZtraty = p.VydelMocninou(Mist) && a.FPresna && b.FPresna;
    TUInt units = 0, drobne = 0;
    if (!p.DoCasti(&units, &drobne) || units >= static_cast<TUInt>(MezHaleru))
        return false;
    if (presne)
        *presne = bezZtraty;
    *soucin = negative ? TCastka(-static_cast<TInt>(units), -static_cast<TInt>(drobne), bezZtraty)
                       : TCastka(static_cast<TInt>(units), static_cast<TInt>(drobne), bezZtraty);
    return true;
}

QString TCastka::SoucinText(const TCastka& a, const TCastka& b)
{
    if (!a.FPresna || !b.FPresna)
        return {};
    const TVelke p = TVelke::Soucin(TVelke::Z(a.FJednotky, a.FDrobne), TVelke::Z(b.FJednotky, b.FDrobne));
    const std::string cislice = p.Text();
    constexpr size_t mist = 2 * Mist;
    // The whole digits, the point and the places padded to 96, then the
    // zeros at the end dropped.
    std::string text;
    if ((a < TCastka()) != (b < TCastka()) && cislice != "0")
        text += '-';
    const size_t celych = cislice.size() > mist ? cislice.size() - mist : 0;
    if (celych == 0)
        text += '0';
    else
        text.append(cislice, 0, celych);
    text += '.';
    text.append(mist - (cislice.size() - celych), '0');
    text.append(cislice, celych, std::string::npos);
    while (text.back() == '0')
        text.pop_back();
    if (text.back() == '.')
        text.pop_back();
    const std::string& hotovo = text;
    return QString::fromLatin1(hotovo.data(), static_cast<qsizetype>(hotovo.size()));
}

bool TCastka::CenaPolozky(const TCastka& mnozstvi, const TCastka& jcena, TCastka* cena, QString* text)
{
    if (!mnozstvi.FPresna || !jcena.FPresna || !Krat(mnozstvi, jcena, cena))
        return false;
    if (text)
        *text = cena->FPresna ? cena->PresnyText() : SoucinText(mnozstvi, jcena);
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
    char text[112];
    qsizetype n = ZapisText(FJednotky, FDrobne, Mist, text);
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

QString TCastka::LokalneCele(const QLocale& locale, int nejmene) const
{
    const QString text = PresnyText();
    const qsizetype tecka = text.indexOf(u'.');
    const int mist = tecka < 0 ? 0 : static_cast<int>(text.size() - tecka - 1);
    return Lokalne(locale, std::max(nejmene, mist));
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
    return qstrdup(castka.PresnyText().toLatin1().constData());
}
