/*
 * Recognizes a number text that is a double printed at 16 or 17 significant digits and replaces it
 * with the double's shortest decimal. Cislice reduces any text to its significant digits and an
 * exponent, so two texts compare regardless of sign, separator or notation. KratsiZapis parses the
 * text, reprints the double at both precisions, then compares the result with Nejkratsi, and
 * answers empty at any mismatch.
 */
#include "exchange/TDvojkoveCislo.h"

#include <charconv>
#include <cmath>
#include <string>

namespace
{

/// The significant digits of a decimal text (without leading and trailing
/// zeros) and the decimal exponent of the first of them; false when it is
/// no plain number.
bool Cislice(std::string_view text, std::string& cislice, long& exponent)
{
    cislice.clear();
    size_t i = 0;
    if (i < text.size() && (text[i] == '+' || text[i] == '-'))
        ++i;
    // cele stays -1 until a separator, then holds the count of digits before it; a second
    // separator stops the scan and fails the text.
    long cele = -1;
    long pocet = 0;
    bool cislo = false;
    for (; i < text.size(); ++i) {
        const char c = text[i];
        if (c >= '0' && c <= '9') {
            cislo = true;
            cislice.push_back(c);
            ++pocet;
        } else if ((c == '.' || c == ',') && cele < 0) {
            cele = pocet;
        } else {
            break;
        }
    }
    if (!cislo)
        return false;
    if (cele < 0)
        cele = pocet;
    long e = 0;
    if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
        const char* zacatek = text.data() + i + 1;
        if (zacatek < text.data() + text.size() && *zacatek == '+')
            ++zacatek;
        const auto [konec, chyba] = std::from_chars(zacatek, text.data() + text.size(), e);
        if (chyba != std::errc() || konec != text.data() + text.size())
            return false;
    } else if (i != text.size()) {
        return false;
    }
    const size_t prvni = cislice.find_first_not_of('0');
    // Only zeros: empty digits and exponent 0, whatever sign or exponent was written.
    if (prvni == std::string::npos) {
        cislice.clear();
        exponent = 0;
        return true;
    }
    cislice.erase(cislice.find_last_not_of('0') + 1);
    // E.g. "0.0125": digits "00125", cele 1, first nonzero at 2, so the exponent is 1 - 1 - 2 =
    // -2, as in 1.25e-2.
    exponent = cele - 1 - static_cast<long>(prvni) + e;
    cislice.erase(0, prvni);
    return true;
}

} // namespace

QString TDvojkoveCislo::Nejkratsi(double cislo)
{
    char buf[400];
    const auto [konec, chyba] = std::to_chars(buf, buf + sizeof buf, cislo, std::chars_format::fixed);
    if (chyba != std::errc())
        return {};
    return QString::fromLatin1(buf, konec - buf);
}

QString TDvojkoveCislo::KratsiZapis(QStringView text)
{
    const std::string t = text.toString().toStdString();
    std::string cislice;
    long exponent = 0;
    if (!Cislice(t, cislice, exponent) || cislice.size() < 16 || cislice.size() > 17)
        return {};
    std::string s = t;
    for (char& c : s)
        if (c == ',')
            c = '.';
    double cislo = 0;
    // from_chars takes neither a leading '+' nor a comma, hence the skip here and the swap above.
    const char* zacatek = s.data() + (s[0] == '+');
    const auto [konec, chyba] = std::from_chars(zacatek, s.data() + s.size(), cislo);
    if (chyba != std::errc() || konec != s.data() + s.size() || !std::isfinite(cislo))
        return {};
    // The text must be the double printed at 16 or 17 digits, not any number
    // that happens to lie near one.
    bool tvarTisku = false;
    // Precision counts the digits after the point, so 15 and 16 print 16 and 17 significant
    // digits.
    for (const int presnost : { 15, 16 }) {
        char buf[64];
        const auto [k, ch] = std::to_chars(buf, buf + sizeof buf, cislo, std::chars_format::scientific, presnost);
        std::string vytistene;
        long e = 0;
        if (ch == std::errc() && Cislice(std::string_view(buf, static_cast<size_t>(k - buf)), vytistene, e)
            && vytistene == cislice && e == exponent)
            tvarTisku = true;
    }
    if (!tvarTisku)
        return {};
    const QString nejkratsi = Nejkratsi(cislo);
    std::string kratke;
    long e = 0;
    // E.g. "89.90000000000001" has 16 digits and its shortest form "89.9" has three, so "89.9" is
    // returned.
    if (!Cislice(nejkratsi.toStdString(), kratke, e) || kratke.size() >= cislice.size())
        return {};
    return nejkratsi;
}
