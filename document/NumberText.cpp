#include "document/NumberText.h"

#include <charconv>
#include <cmath>
#include <string>

double TextNaCislo(const QString& text, double defaultValue)
{
    // Grammar: spaces, sign, digits with at most one separator, optional
    // exponent, spaces. Built into an ASCII buffer with "." so that
    // std::from_chars (locale-free) does the rounding.
    const qsizetype n = text.size();
    qsizetype i = 0;
    auto isSpace = [](QChar c) { return c == u' '; };
    while (i < n && isSpace(text[i]))
        ++i;
    std::string buf;
    buf.reserve(static_cast<size_t>(n));
    if (i < n && (text[i] == u'+' || text[i] == u'-')) {
        if (text[i] == u'-')
            buf.push_back('-');
        ++i;
    }
    int digits = 0;
    bool separator = false;
    for (; i < n; ++i) {
        const QChar c = text[i];
        if (c >= u'0' && c <= u'9') {
            buf.push_back(static_cast<char>(c.unicode()));
            ++digits;
        } else if ((c == u'.' || c == u',') && !separator) {
            separator = true;
            buf.push_back('.');
        } else {
            break;
        }
    }
    if (digits == 0)
        return defaultValue;
    if (i < n && (text[i] == u'e' || text[i] == u'E')) {
        buf.push_back('e');
        ++i;
        if (i < n && (text[i] == u'+' || text[i] == u'-')) {
            if (text[i] == u'-')
                buf.push_back('-');
            ++i;
        }
        int expDigits = 0;
        for (; i < n && text[i] >= u'0' && text[i] <= u'9'; ++i) {
            buf.push_back(static_cast<char>(text[i].unicode()));
            ++expDigits;
        }
        if (expDigits == 0)
            return defaultValue;
    }
    while (i < n && isSpace(text[i]))
        ++i;
    if (i != n)
        return defaultValue;

    // from_chars does not take "5." or ".5" as a whole; pad them.
    std::string number;
    number.reserve(buf.size() + 2);
    for (size_t k = 0; k < buf.size(); ++k) {
        if (buf[k] == '.' && (k == 0 || buf[k - 1] < '0' || buf[k - 1] > '9'))
            number.push_back('0');
        number.push_back(buf[k]);
        if (buf[k] == '.' && (k + 1 == buf.size() || buf[k + 1] < '0' || buf[k + 1] > '9'))
            number.push_back('0');
    }
    double value = 0;
    const auto [end, ec] = std::from_chars(number.data(), number.data() + number.size(), value);
    if (ec != std::errc() || end != number.data() + number.size() || !std::isfinite(value))
        return defaultValue;
    return value;
}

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
    char sci[40];
    const auto res = std::to_chars(sci, sci + sizeof sci, std::fabs(value), std::chars_format::scientific, 14);
    const std::string s(sci, res.ptr);
    const size_t ePos = s.find('e');
    std::string digits;
    for (size_t k = 0; k < ePos; ++k)
        if (s[k] != '.')
            digits.push_back(s[k]);
    int exponent = std::stoi(s.substr(ePos + 1));
    while (digits.size() > 1 && digits.back() == '0')
        digits.pop_back();

    std::string out;
    if (value < 0)
        out.push_back('-');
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
        out += std::to_string(exponent); // an int: no locale involved
    }
    return QString::fromLatin1(out.data(), static_cast<qsizetype>(out.size()));
}

bool TextNaBool(const QString& text)
{
    return text == u"A" || text == u"1" || text.compare(u"TRUE", Qt::CaseInsensitive) == 0;
}
