#include "document/NumberText.h"

#include <charconv>
#include <cmath>
#include <limits>
#include <string>

namespace {

bool IsDigit(char c)
{
    return c >= '0' && c <= '9';
}

} // namespace

double TextNaCislo(const QString& text, double defaultValue)
{
    // Anything outside ASCII cannot be part of a number.
    for (const QChar c : text)
        if (c.unicode() > 0x7F)
            return defaultValue;
    const QByteArray latin = text.toLatin1();
    return TextNaCislo(latin.constData(), static_cast<size_t>(latin.size()), defaultValue);
}

double TextNaCislo(const char* text, size_t n, double defaultValue)
{
    // Grammar: spaces, sign, digits with at most one separator ("." or ","),
    // optional exponent, spaces. Rebuilt with "." for std::from_chars, which
    // does not depend on the C library's locale and rounds correctly.
    size_t i = 0;
    while (i < n && text[i] == ' ')
        ++i;
    char buf[400];
    size_t b = 0;
    auto put = [&](char c) {
        if (b < sizeof buf)
            buf[b++] = c;
    };
    if (i < n && (text[i] == '+' || text[i] == '-')) {
        if (text[i] == '-')
            put('-');
        ++i;
    }
    int digits = 0;
    bool separator = false;
    for (; i < n; ++i) {
        const char c = text[i];
        if (IsDigit(c)) {
            put(c);
            ++digits;
        } else if ((c == '.' || c == ',') && !separator) {
            separator = true;
            // from_chars wants a digit on both sides of the point
            if (digits == 0)
                put('0');
            put('.');
            if (i + 1 >= n || !IsDigit(text[i + 1]))
                put('0');
        } else {
            break;
        }
    }
    if (digits == 0)
        return defaultValue;
    if (i < n && (text[i] == 'e' || text[i] == 'E')) {
        put('e');
        ++i;
        if (i < n && (text[i] == '+' || text[i] == '-')) {
            if (text[i] == '-')
                put('-');
            ++i;
        }
        int expDigits = 0;
        for (; i < n && IsDigit(text[i]); ++i) {
            put(text[i]);
            ++expDigits;
        }
        if (expDigits == 0)
            return defaultValue;
    }
    while (i < n && text[i] == ' ')
        ++i;
    if (i != n || b >= sizeof buf)
        return defaultValue;
    double value = 0;
    const auto [end, ec] = std::from_chars(buf, buf + b, value);
    if (ec != std::errc() || end != buf + b || !std::isfinite(value))
        return defaultValue;
    return value;
}

namespace {

/// The text of a positive number from its significant digits and decimal
/// exponent, in the fixed or the exponent form.
std::string NumberFromDigits(std::string digits, int exponent)
{
    while (digits.size() > 1 && digits.back() == '0')
        digits.pop_back();
    std::string out;
    if (exponent >= -4 && exponent < 15) {
        if (exponent < 0) {
            out += "0.";
            out.append(static_cast<size_t>(-exponent - 1), '0');
            out += digits;
        } else {
            const size_t intLen = static_cast<size_t>(exponent) + 1;
            if (digits.size() <= intLen) {
                out += digits;
                out.append(intLen - digits.size(), '0');
            } else {
                out.append(digits, 0, intLen);
                out.push_back('.');
                out.append(digits, intLen, std::string::npos);
            }
        }
    } else {
        out.push_back(digits[0]);
        if (digits.size() > 1) {
            out.push_back('.');
            out.append(digits, 1, std::string::npos);
        }
        out.push_back('E');
        char exp[12];
        const auto e = std::to_chars(exp, exp + sizeof exp, exponent);
        out.append(exp, e.ptr);
    }
    return out;
}

/// The significant digits and exponent of a positive number in the
/// scientific form with that many digits after the point.
void ScientificDigits(double value, int precision, std::string& digits, int& exponent)
{
    char sci[48];
    const auto res = std::to_chars(sci, sci + sizeof sci, value, std::chars_format::scientific, precision);
    const std::string s(sci, res.ptr);
    const size_t ePos = s.find('e');
    digits.clear();
    for (size_t k = 0; k < ePos; ++k)
        if (s[k] != '.')
            digits.push_back(s[k]);
    const char* expBegin = s.data() + ePos + 1;
    if (*expBegin == '+')
        ++expBegin;
    std::from_chars(expBegin, s.data() + s.size(), exponent);
}

} // namespace

QString CisloNaText(double value)
{
    if (std::isnan(value))
        return QStringLiteral("NAN");
    if (std::isinf(value))
        return value < 0 ? QStringLiteral("-INF") : QStringLiteral("INF");
    if (value == 0)
        return QStringLiteral("0");

    // Scientific form with 15 significant digits gives the correctly rounded
    // digits and the exponent of the rounded value.
    std::string digits;
    int exponent = 0;
    ScientificDigits(std::fabs(value), 14, digits, exponent);
    std::string text = NumberFromDigits(digits, exponent);
    if (!std::isfinite(TextNaCislo(text.data(), text.size(), std::numeric_limits<double>::quiet_NaN()))) {
        // Rounded up past the largest double (DBL_MAX): cut the digits instead,
        // so that the text reads back.
        ScientificDigits(std::fabs(value), 16, digits, exponent);
        digits.resize(15);
        text = NumberFromDigits(digits, exponent);
    }
    if (value < 0)
        text.insert(text.begin(), '-');
    return QString::fromLatin1(text.data(), static_cast<qsizetype>(text.size()));
}

bool TextNaBool(const QString& text)
{
    const QByteArray utf8 = text.toUtf8();
    return TextNaBool(utf8.constData(), static_cast<size_t>(utf8.size()));
}

bool TextNaBool(const char* text, size_t n)
{
    if (n == 1)
        return text[0] == 'A' || text[0] == '1';
    if (n != 4)
        return false;
    const char* upper = "TRUE";
    for (size_t i = 0; i < 4; ++i)
        if ((text[i] & ~0x20) != upper[i])
            return false;
    return true;
}

bool TextNaCeleCislo(const char* text, size_t n, int* value)
{
    auto isSpace = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f'; };
    size_t begin = 0;
    while (begin < n && isSpace(text[begin]))
        ++begin;
    size_t end = n;
    while (end > begin && isSpace(text[end - 1]))
        --end;
    if (begin < end && text[begin] == '+' && end - begin > 1 && text[begin + 1] != '-')
        ++begin;
    if (begin == end)
        return false;
    const auto [ptr, ec] = std::from_chars(text + begin, text + end, *value);
    return ec == std::errc() && ptr == text + end;
}
