/*
 * Writes and reads single CSV cells the way spreadsheets treat them, and picks the separator a CSV
 * text uses. PridejBunku quotes a cell when needed and puts one extra apostrophe before a
 * formula-like text; BezApostrofu takes that apostrophe off again. Both decide with the same test
 * (VzorecZaApostrofy over JakoVzorec), which is what lets a text make the round trip unchanged.
 * Oddelovac counts candidate separators outside quotes.
 */
#include "document/TCsv.h"

#include <cstring>

namespace {

/// A text that looks like a formula once the apostrophes it begins with are
/// passed: one apostrophe more marks it, one less gives it back, however
/// many it had ("'=1" stays "'=1" there and back, not "=1").
bool VzorecZaApostrofy(std::string_view text)
{
    // npos for an empty text or one of apostrophes only, which then is no formula; "''+5" gives
    // position 2 and "+5" is tested.
    const size_t zacatek = text.find_first_not_of('\'');
    return zacatek != std::string_view::npos && TCsv::JakoVzorec(text.substr(zacatek));
}

} // namespace

bool TCsv::JakoVzorec(std::string_view text)
{
    // strchr would also match the string's terminating NUL, so without the '\0' test a leading NUL
    // byte would count as a formula.
    return !text.empty() && text.front() != '\0' && std::strchr("=+-@\t\r", text.front()) != nullptr;
}

void TCsv::PridejBunku(QByteArray& radek, std::string_view text)
{
    const bool vzorec = VzorecZaApostrofy(text);
    // A formula-like cell is always quoted, even when it holds no special character.
    const bool uvozovky = vzorec || text.find_first_of(";\"\n\r") != std::string_view::npos;
    if (!uvozovky) {
        radek.append(text.data(), static_cast<qsizetype>(text.size()));
        return;
    }
    radek.append('"');
    // "=A1" becomes "'=A1" in quotes; "'=1" becomes "''=1".
    if (vzorec)
        radek.append('\'');
    // Doubling every quote keeps the cell's end unambiguous: a"b is written as "a""b".
    for (const char c : text) {
        if (c == '"')
            radek.append('"');
        radek.append(c);
    }
    radek.append('"');
}

std::string_view TCsv::BezApostrofu(std::string_view text)
{
    // A lone "'" is kept; "''=1" read back gives "'=1", the text that was written.
    if (text.size() > 1 && text.front() == '\'' && VzorecZaApostrofy(text))
        text.remove_prefix(1);
    return text;
}

char TCsv::Oddelovac(std::string_view text)
{
    int pocty[3] = {0, 0, 0}; // ';', '\t', ','
    bool uvozovky = false;
    int radky = 0;
    for (const char c : text) {
        // A doubled quote toggles twice, so the counting stays outside quoted text.
        if (c == '"') {
            uvozovky = !uvozovky;
        } else if (uvozovky) {
            continue;
        } else if (c == '\n') {
            // Only the first five lines are counted.
            if (++radky == 5)
                break;
        } else if (c == ';') {
            ++pocty[0];
        } else if (c == '\t') {
            ++pocty[1];
        } else if (c == ',') {
            ++pocty[2];
        }
    }
    const char znaky[3] = {';', '\t', ','};
    int nejvic = 0;
    // The strict comparison lets the earlier character win a tie, so no separator at all, or 3 ";"
    // against 3 ",", gives ";".
    for (int i = 1; i < 3; ++i)
        if (pocty[i] > pocty[nejvic])
            nejvic = i;
    return znaky[nejvic];
}
