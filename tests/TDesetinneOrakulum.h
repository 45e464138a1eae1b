/*
 * Keeps a decimal as a sign, a string of digits for its magnitude and a count of places after the
 * point, so 12.5 is "125" with 1 place. Z reads a text into that form, the operators work digit by
 * digit on place-aligned strings, and Uprav brings every result back to one form so that equal
 * values have equal digits. Zaokrouhleno works on the magnitude alone, which makes it round half
 * away from zero for either sign.
 */
#pragma once

#include <QString>

#include <algorithm>
#include <string>

/// The tests' own exact reckoning of money, on decimal digit strings and
/// nothing of the program: a decimal read from a plain text ("-12.5",
/// "2.6749999999999998", "1E-3"), sums, products and the rounding half away
/// from zero to a number of places. Slow and simple on purpose, so that a
/// fault of the amount type cannot hide in it.
class TDesetinneOrakulum final {
public:
    TDesetinneOrakulum() = default;

    /// A decimal text with "." or ",", an optional sign and exponent.
    static TDesetinneOrakulum Z(const QString& text)
    {
        TDesetinneOrakulum d;
        d.FCislice.clear();
        d.FMist = -1; // no point yet
        const std::string s = text.trimmed().toStdString();
        size_t i = 0;
        if (i < s.size() && (s[i] == '-' || s[i] == '+'))
            d.FZaporne = s[i++] == '-';
        int exponent = 0;
        for (; i < s.size(); ++i) {
            if (s[i] >= '0' && s[i] <= '9') {
                d.FCislice += s[i];
                if (d.FMist >= 0)
                    ++d.FMist;
            } else if ((s[i] == '.' || s[i] == ',') && d.FMist < 0) {
                d.FMist = 0;
            } else if (s[i] == 'e' || s[i] == 'E') {
                exponent = std::stoi(s.substr(i + 1));
                break;
            }
        }
        // Without a point every digit read is whole.
        if (d.FMist < 0)
            d.FMist = 0;
        // The exponent moves the point: "1E-3" is digits "1" with 3 places, while "12e2" gives
        // places -2, so two zeros are appended below and the places become 0.
        d.FMist -= exponent;
        if (d.FMist < 0) {
            d.FCislice.append(static_cast<size_t>(-d.FMist), '0');
            d.FMist = 0;
        }
        d.Uprav();
        return d;
    }

    friend TDesetinneOrakulum operator+(TDesetinneOrakulum a, TDesetinneOrakulum b)
    {
        // Both sides get the same places first, so the digit strings line up by position: -1.5 +
        // 0.25 compares "150" with "25", subtracts to "125" and keeps the sign of the larger
        // magnitude, giving -1.25.
        const int mist = std::max(a.FMist, b.FMist);
        a.NaMista(mist);
        b.NaMista(mist);
        TDesetinneOrakulum r;
        r.FMist = mist;
        if (a.FZaporne == b.FZaporne) {
            r.FCislice = Secti(a.FCislice, b.FCislice);
            r.FZaporne = a.FZaporne;
        } else if (Porovnej(a.FCislice, b.FCislice) >= 0) {
            r.FCislice = Odecti(a.FCislice, b.FCislice);
            r.FZaporne = a.FZaporne;
        } else {
            r.FCislice = Odecti(b.FCislice, a.FCislice);
            r.FZaporne = b.FZaporne;
        }
        r.Uprav();
        return r;
    }
    friend TDesetinneOrakulum operator-(const TDesetinneOrakulum& a, TDesetinneOrakulum b)
    {
        b.FZaporne = !b.FZaporne;
        return a + b;
    }
    friend TDesetinneOrakulum operator*(const TDesetinneOrakulum& a, const TDesetinneOrakulum& b)
    {
        // Schoolbook multiplication: the product of digits i and j lands at i + j + 1, and the
        // length of both strings is room enough for any carry.
        std::string r(a.FCislice.size() + b.FCislice.size(), '0');
        for (size_t i = a.FCislice.size(); i-- > 0;) {
            int carry = 0;
            for (size_t j = b.FCislice.size(); j-- > 0;) {
                const int x = (r[i + j + 1] - '0') + (a.FCislice[i] - '0') * (b.FCislice[j] - '0') + carry;
                r[i + j + 1] = static_cast<char>('0' + x % 10);
                carry = x / 10;
            }
            r[i] = static_cast<char>(r[i] + carry);
        }
        TDesetinneOrakulum p;
        p.FCislice = r;
        // Places add: 1.5 * 0.2 is "15" * "2" = "030" with 2 places, which Uprav turns into "3"
        // with 1 place.
        p.FMist = a.FMist + b.FMist;
        p.FZaporne = a.FZaporne != b.FZaporne;
        p.Uprav();
        return p;
    }

    /// Rounded half away from zero to that many places.
    TDesetinneOrakulum Zaokrouhleno(int mist) const
    {
        if (FMist <= mist)
            return *this;
        TDesetinneOrakulum r = *this;
        const size_t zahodit = static_cast<size_t>(FMist - mist);
        // The zeros in front make sure a digit is kept even when every digit is dropped. For 2.675
        // to 2 places, "2675" becomes "002675", the first dropped digit is '5', the kept part is
        // "00267", and adding 1 gives 2.68.
        r.FCislice.insert(0, zahodit + 1, '0');
        const char prvni = r.FCislice[r.FCislice.size() - zahodit];
        r.FCislice.resize(r.FCislice.size() - zahodit);
        r.FMist = mist;
        if (prvni >= '5')
            r.FCislice = Secti(r.FCislice, "1");
        r.Uprav();
        return r;
    }

    /// "-1234.50" with exactly that many places, "." and no grouping.
    QString Text(int mist) const
    {
        TDesetinneOrakulum r = Zaokrouhleno(mist);
        r.NaMista(mist);
        std::string c = r.FCislice;
        // A value below 1 has fewer digits than places: 0.05 at 2 places is "5", padded to "005"
        // so the point gives "0.05".
        if (c.size() <= static_cast<size_t>(mist))
            c.insert(0, static_cast<size_t>(mist) + 1 - c.size(), '0');
        if (mist > 0)
            c.insert(c.size() - static_cast<size_t>(mist), 1, '.');
        if (r.FZaporne)
            c.insert(0, 1, '-');
        return QString::fromStdString(c);
    }
    /// Every place that is not 0: "1.07566666666666559", "-3".
    QString PresnyText() const
    {
        // After Uprav, FMist is the place of the last digit that is not 0, so this prints no
        // trailing zeros.
        QString t = Text(FMist);
        return t;
    }
    bool operator==(const TDesetinneOrakulum& o) const
    {
        // The difference is normalised by Uprav, so any zero difference has the digits "0" and no
        // sign.
        return (*this - o).FCislice == "0";
    }

private:
    static std::string Secti(std::string a, std::string b)
    {
        if (a.size() < b.size())
            std::swap(a, b);
        b.insert(0, a.size() - b.size(), '0');
        int carry = 0;
        for (size_t i = a.size(); i-- > 0;) {
            const int x = (a[i] - '0') + (b[i] - '0') + carry;
            a[i] = static_cast<char>('0' + x % 10);
            carry = x / 10;
        }
        // A carry out of the top digit adds a new leading 1: "95" + "7" gives "102".
        return carry ? "1" + a : a;
    }
    /// a - b for a >= b.
    static std::string Odecti(std::string a, std::string b)
    {
        const size_t n = std::max(a.size(), b.size());
        a.insert(0, n - a.size(), '0');
        b.insert(0, n - b.size(), '0');
        int borrow = 0;
        for (size_t i = a.size(); i-- > 0;) {
            int x = (a[i] - '0') - (b[i] - '0') - borrow;
            borrow = x < 0 ? 1 : 0;
            // A negative digit borrows from the next higher one; with a >= b no borrow is left at
            // the top.
            a[i] = static_cast<char>('0' + (x + 10) % 10);
        }
        return a;
    }
    static int Porovnej(std::string a, std::string b)
    {
        const size_t n = std::max(a.size(), b.size());
        a.insert(0, n - a.size(), '0');
        b.insert(0, n - b.size(), '0');
        // With both padded to one length, comparing characters compares the numbers.
        return a.compare(b);
    }
    void NaMista(int mist)
    {
        // Callers pass mist no smaller than FMist: the larger of the two places in operator+, and
        // a value already rounded to mist in Text.
        FCislice.append(static_cast<size_t>(mist - FMist), '0');
        FMist = mist;
    }
    /// No leading zeros, no trailing places that are 0, no "-0".
    void Uprav()
    {
        // Zeros below the point are dropped with their places ("1.50" becomes "15" with 1 place);
        // zeros of a whole number stay.
        while (FMist > 0 && !FCislice.empty() && FCislice.back() == '0') {
            FCislice.pop_back();
            --FMist;
        }
        const size_t prvni = FCislice.find_first_not_of('0');
        FCislice = prvni == std::string::npos ? std::string("0") : FCislice.substr(prvni);
        if (FCislice == "0") {
            FZaporne = false;
            FMist = 0;
        }
    }

    std::string FCislice = "0"; ///< the magnitude in 10^-FMist
    int FMist = 0;
    bool FZaporne = false;
};
