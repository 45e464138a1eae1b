#include "document/TRejstrik.h"

#include "document/TJmenoPrvku.h"

#include <QChar>
#include <QList>
#include <array>
#include <cstring>
#include <memory>

namespace {

// Code points below this fold through a table built once; the rest (rare in
// these files) are folded one by one.
constexpr char32_t Tabulka = 0x3000;

char32_t SlozZnak(char32_t c)
{
    if (QChar::isSpace(c) || c < 0x20)
        return U' ';
    if (QChar::category(c) == QChar::Mark_NonSpacing)
        return 0; // a combining diacritic: dropped
    // The base letter of a canonical decomposition ("ř" is "r" and a caron),
    // down to the letter itself.
    for (int depth = 0; depth < 4 && QChar::decompositionTag(c) == QChar::Canonical; ++depth) {
        const QList<uint> parts = QChar::decomposition(c).toUcs4();
        if (parts.isEmpty())
            break;
        c = parts.first();
    }
    return QChar::toCaseFolded(c);
}

const std::array<char32_t, Tabulka>& TabulkaZnaku()
{
    static const std::unique_ptr<std::array<char32_t, Tabulka>> table = [] {
        auto t = std::make_unique<std::array<char32_t, Tabulka>>();
        for (char32_t c = 0; c < Tabulka; ++c)
            (*t)[c] = SlozZnak(c);
        return t;
    }();
    return *table;
}

char* PridejUtf8(char32_t c, char* o)
{
    if (c < 0x80) {
        *o++ = static_cast<char>(c);
    } else if (c < 0x800) {
        *o++ = static_cast<char>(0xC0 | (c >> 6));
        *o++ = static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        *o++ = static_cast<char>(0xE0 | (c >> 12));
        *o++ = static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        *o++ = static_cast<char>(0x80 | (c & 0x3F));
    } else {
        *o++ = static_cast<char>(0xF0 | (c >> 18));
        *o++ = static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        *o++ = static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        *o++ = static_cast<char>(0x80 | (c & 0x3F));
    }
    return o;
}

/// Folds a zero-terminated text onto out.
void Pridej(const char* value, std::string& out)
{
    TRejstrik::Sloz(value, std::strlen(value), out);
}

} // namespace

void TRejstrik::Sloz(const char* s, size_t n, std::string& out)
{
    const std::array<char32_t, Tabulka>& table = TabulkaZnaku();
    // Written through a pointer into room made once: a folded character
    // takes at most half as many bytes again (a two-byte letter may fold to a
    // three-byte one).
    const size_t start = out.size();
    out.resize(start + n + n / 2 + 4);
    char* o = out.data() + start;
    size_t i = 0;
    while (i < n) {
        const unsigned char b = static_cast<unsigned char>(s[i]);
        if (b < 0x80) {
            *o++ = static_cast<char>(table[b]);
            ++i;
            continue;
        }
        // The loader let only valid UTF-8 in; a stray byte is kept as it is.
        const int length = b >= 0xF0 ? 4 : b >= 0xE0 ? 3 : b >= 0xC0 ? 2 : 1;
        if (length == 1 || i + static_cast<size_t>(length) > n) {
            *o++ = static_cast<char>(b);
            ++i;
            continue;
        }
        char32_t c = b & (0x7F >> length);
        for (int k = 1; k < length; ++k)
            c = (c << 6) | (static_cast<unsigned char>(s[i + static_cast<size_t>(k)]) & 0x3F);
        i += static_cast<size_t>(length);
        const char32_t folded = c < Tabulka ? table[c] : SlozZnak(c);
        if (folded)
            o = PridejUtf8(folded, o);
    }
    out.resize(static_cast<size_t>(o - out.data()));
}

std::string TRejstrik::Sloz(const QString& text)
{
    const QByteArray utf8 = text.toUtf8();
    std::string out;
    Sloz(utf8.constData(), static_cast<size_t>(utf8.size()), out);
    return out;
}

void TRejstrik::Zaznam(const pugi::xml_node& polozka, std::string& out, size_t* delkaCisla,
                       std::vector<pugi::xml_node>& stack)
{
    const size_t start = out.size();
    // By name from where the last one was found: in the order files write
    // them, each is found at once, and the scan runs inside pugixml.
    pugi::xml_attribute hint = polozka.first_attribute();
    const char* cislo = polozka.attribute("Cislo", hint).value();
    const char* nazev = polozka.attribute("Nazev", hint).value();
    const char* obchNazev = polozka.attribute("ObchNazev", hint).value();
    Pridej(cislo, out);
    *delkaCisla = out.size() - start;
    out.push_back('\n');
    Pridej(nazev, out);
    out.push_back('\n');
    Pridej(obchNazev, out);
    out.push_back('\n');
    // The descriptions that focusing the item reaches: not those of an item
    // nested in it, of a classification entry, a cost or a part.
    stack.clear();
    for (pugi::xml_node child = polozka.last_child(); child; child = child.previous_sibling())
        stack.push_back(child);
    while (!stack.empty()) {
        const pugi::xml_node node = stack.back();
        stack.pop_back();
        if (node.type() != pugi::node_element)
            continue;
        const char* name = node.name();
        const TJmenoPrvku::TJmeno jmeno = TJmenoPrvku::Urci(name);
        if (jmeno == TJmenoPrvku::TJmeno::Polozka || jmeno == TJmenoPrvku::TJmeno::Zatrideni
            || jmeno == TJmenoPrvku::TJmeno::On || jmeno == TJmenoPrvku::TJmeno::Dil)
            continue;
        if (TJmenoPrvku::JeJmeno(name, "PPOPIS")) {
            const pugi::xml_node text = node.first_child();
            if (text.type() == pugi::node_pcdata || text.type() == pugi::node_cdata) {
                Pridej(text.value(), out);
                out.push_back('\n');
            }
        }
        for (pugi::xml_node child = node.last_child(); child; child = child.previous_sibling())
            stack.push_back(child);
    }
}

void TRejstrik::Sestav(const std::vector<pugi::xml_node>& polozky)
{
    Vymaz();
    std::vector<pugi::xml_node> stack;
    // Room for what an item of a bill of quantities usually holds (a
    // number, a name of a hundred letters and a description), so that the
    // buffer rarely moves while it grows.
    FText.reserve(polozky.size() * 192);
    FZacatky.reserve(polozky.size() + 1);
    FDelkyCisel.reserve(polozky.size());
    for (const pugi::xml_node& polozka : polozky) {
        FZacatky.push_back(FText.size());
        size_t delkaCisla = 0;
        if (polozka)
            Zaznam(polozka, FText, &delkaCisla, stack);
        FDelkyCisel.push_back(static_cast<unsigned>(delkaCisla));
    }
    FZacatky.push_back(FText.size());
    FZastarale.assign(polozky.size(), 0);
    FSestaven = true;
}

void TRejstrik::Vymaz()
{
    FText.clear();
    FText.shrink_to_fit();
    FZacatky.clear();
    FDelkyCisel.clear();
    FZastarale.clear();
    FOpravy.clear();
    FSestaven = false;
}

void TRejstrik::Obnov(size_t index, const pugi::xml_node& polozka)
{
    if (!FSestaven || index >= FZastarale.size())
        return;
    TOprava oprava;
    std::vector<pugi::xml_node> stack;
    Zaznam(polozka, oprava.Text, &oprava.DelkaCisla, stack);
    FZastarale[index] = 1;
    FOpravy[index] = std::move(oprava);
}

bool TRejstrik::Obsahuje(const char* zacatek, size_t delka, size_t delkaCisla, const std::string& slovo)
{
    // A prefix of the number, or anywhere past it.
    if (slovo.size() <= delkaCisla && std::memcmp(zacatek, slovo.data(), slovo.size()) == 0)
        return true;
    if (delka <= delkaCisla)
        return false;
    return memmem(zacatek + delkaCisla, delka - delkaCisla, slovo.data(), slovo.size()) != nullptr;
}

std::vector<char> TRejstrik::Hledej(const QString& dotaz) const
{
    const size_t count = FDelkyCisel.size();
    std::vector<char> found(count, 0);
    std::vector<std::string> words;
    const std::string folded = Sloz(dotaz);
    for (size_t at = 0; at < folded.size();) {
        const size_t space = folded.find(' ', at);
        const size_t end = space == std::string::npos ? folded.size() : space;
        if (end > at)
            words.push_back(folded.substr(at, end - at));
        at = end + 1;
    }
    if (words.empty() || count == 0)
        return found;

    std::vector<char> word(count);
    for (size_t w = 0; w < words.size(); ++w) {
        const std::string& slovo = words[w];
        std::fill(word.begin(), word.end(), 0);
        // One pass over the buffer: a hit names its entry, and the search
        // goes on from the next entry.
        const char* text = FText.data();
        const size_t size = FText.size();
        size_t pos = 0;
        size_t entry = 0;
        while (pos < size) {
            const void* hit = memmem(text + pos, size - pos, slovo.data(), slovo.size());
            if (!hit)
                break;
            const size_t at = static_cast<size_t>(static_cast<const char*>(hit) - text);
            while (FZacatky[entry + 1] <= at)
                ++entry;
            const size_t start = FZacatky[entry];
            if (FZastarale[entry]) {
                pos = FZacatky[entry + 1];
                continue;
            }
            if (at < start + FDelkyCisel[entry] && at != start) {
                pos = at + 1; // inside the number but not its prefix
                continue;
            }
            word[entry] = 1;
            pos = FZacatky[entry + 1];
        }
        for (const auto& [index, oprava] : FOpravy)
            word[index] = Obsahuje(oprava.Text.data(), oprava.Text.size(), oprava.DelkaCisla, slovo) ? 1 : 0;
        if (w == 0) {
            found.swap(word);
            word.assign(count, 0);
        } else {
            for (size_t i = 0; i < count; ++i)
                found[i] = found[i] && word[i];
        }
    }
    return found;
}
