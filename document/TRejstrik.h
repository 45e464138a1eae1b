#pragma once

#include <QString>
#include <pugixml.hpp>
#include <string>
#include <unordered_map>
#include <vector>

/// The items' texts folded for searching, all in one buffer: per item its
/// number (`Cislo`), name, trade name and descriptions (`PPOPIS`), in lower
/// case and without diacritics. A word is looked for in the whole buffer at
/// once, so a search costs a few passes over memory, not a walk of the DOM.
class TRejstrik final {
public:
    /// Folds UTF-8 text for searching: lower case, letters without their
    /// diacritics (composed or as combining marks: "Příčka" gives "pricka"),
    /// every white space a space. Appends to out.
    static void Sloz(const char* utf8, size_t length, std::string& out);
    static std::string Sloz(const QString& text);

    /// Folds the texts of each item; an empty node gives an entry that
    /// nothing finds (a cost among the items).
    void Sestav(const std::vector<pugi::xml_node>& polozky);
    void Vymaz();
    bool Sestaven() const { return FSestaven; }
    /// The item's texts may have changed: its entry is folded again.
    void Obnov(size_t index, const pugi::xml_node& polozka);

    /// For each entry, whether every word of the query is a prefix of its
    /// number or occurs in its name, trade name or descriptions. All false
    /// for a query without words.
    std::vector<char> Hledej(const QString& dotaz) const;

private:
    struct TOprava {
        std::string Text;
        size_t DelkaCisla = 0;
    };

    /// The folded entry of one item: number, "\n", name, "\n", trade name,
    /// "\n", then each description and "\n". Folded text holds no "\n" and a
    /// word no white space, so no word matches across two texts.
    static void Zaznam(const pugi::xml_node& polozka, std::string& out, size_t* delkaCisla,
                       std::vector<pugi::xml_node>& stack);
    static bool Obsahuje(const char* zacatek, size_t delka, size_t delkaCisla, const std::string& slovo);

    std::string FText;
    std::vector<size_t> FZacatky; // where each entry starts, and the end
    std::vector<unsigned> FDelkyCisel;
    // Entries edited since the build: their text in the buffer is stale.
    std::vector<char> FZastarale;
    std::unordered_map<size_t, TOprava> FOpravy;
    bool FSestaven = false;
};
