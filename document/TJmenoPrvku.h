#pragma once

/// The element kinds the walks over a file tell apart, by name in any letter
/// case: the totals, the search index and the scope of an export read them
/// alike. Inline: the walks ask it for every node of a file.
class TJmenoPrvku final {
public:
    enum class TJmeno { Jine, Stavba, Objekt, Soupis, Dil, Polozka, Vymera, Zatrideni, On };

    /// The kind of an element's name; Jine for any other name and for nodes
    /// without one.
    static TJmeno Urci(const char* n)
    {
        // Most names the walks meet are told apart by their first letter.
        switch (n[0] & ~0x20) {
        case 'S':
            return JeJmeno(n, "STAVBA") ? TJmeno::Stavba : JeJmeno(n, "SOUPIS") ? TJmeno::Soupis : TJmeno::Jine;
        case 'O':
            return JeJmeno(n, "OBJEKT") ? TJmeno::Objekt : JeJmeno(n, "ON") ? TJmeno::On : TJmeno::Jine;
        case 'D':
            return JeJmeno(n, "DIL") ? TJmeno::Dil : TJmeno::Jine;
        case 'P':
            return JeJmeno(n, "POLOZKA") ? TJmeno::Polozka : TJmeno::Jine;
        case 'V':
            return JeJmeno(n, "VYMERA") ? TJmeno::Vymera : TJmeno::Jine;
        case 'Z':
            return JeJmeno(n, "ZATRIDENI") ? TJmeno::Zatrideni : TJmeno::Jine;
        default:
            return TJmeno::Jine;
        }
    }

    /// True when the name, in upper case, is the upper-case text.
    static bool JeJmeno(const char* name, const char* upper)
    {
        for (; *name && *upper; ++name, ++upper) {
            const char c = (*name >= 'a' && *name <= 'z') ? static_cast<char>(*name - 'a' + 'A') : *name;
            if (c != *upper)
                return false;
        }
        return *name == *upper;
    }
};
