/*
 * Scans the XML parts of a workbook, fed in chunks, and throws EVymena through Chyba as soon as a
 * part breaks a limit. Pridej drives one state machine whose state lives on between calls, so a
 * tag or a comment end may be split across chunks. Each finished start tag goes to ZnackaHotova
 * and each end tag to KonecPrvku. These keep the nesting depth and, in an ODS part, the per-sheet
 * counts of rows, columns and value cells with their repeats, checked against TSesit's limits.
 * DOCTYPE and ENTITY declarations are refused, except a DOCTYPE without an inner subset in the
 * manifest.
 */
#include "exchange/TXmlHranice.h"

#include "exchange/EVymena.h"
#include "exchange/TSesit.h"

#include <algorithm>

// jmeno names the workbook and cast the part in error messages; ods turns on the counting of
// sheets, rows and cells.
TXmlHranice::TXmlHranice(const QString& jmeno, const std::string& cast, bool ods)
    : FJmeno(jmeno)
    , FCast(cast)
    , FOds(ods)
{
}

// Always throws, so no check needs a return after calling it; the message names the workbook, the
// part path and the reason.
void TXmlHranice::Chyba(const QString& duvod) const
{
    throw EVymena(QStringLiteral("Sešit %1 nelze přečíst: část %2 %3.")
                      .arg(FJmeno, QString::fromUtf8(FCast.data(), static_cast<qsizetype>(FCast.size())), duvod));
}

// Chunks must come in the part's byte order, but may end anywhere, since all progress is kept in
// members.
void TXmlHranice::Pridej(std::string_view kus)
{
    for (const char c : kus) {
        switch (FStav) {
        case TStav::Text:
            if (c == '<')
                FStav = TStav::Zacatek;
            break;
        case TStav::Zacatek:
            // Every tag starts with an empty FZnacka, so the name of a closing tag or a
            // declaration is collected from here on.
            FZnacka.clear();
            if (c == '/') {
                FStav = TStav::Konec;
            } else if (c == '?') {
                FStav = TStav::Pokyn;
            } else if (c == '!') {
                FStav = TStav::Vykricnik;
            } else {
                FStav = TStav::Znacka;
                FUvozovka = 0;
                FZnacka.push_back(c);
            }
            break;
        case TStav::Vykricnik:
            // "<!--", "<![CDATA[" or "<!DOCTYPE": told by their first letters.
            FZnacka.push_back(c);
            // FZnacka holds what follows "<!" and reaches at most seven characters, the length of
            // both "[CDATA[" and "DOCTYPE", before a choice is forced.
            if (FZnacka == "--") {
                FStav = TStav::Komentar;
                FZnacka.clear();
            } else if (FZnacka == "[CDATA[") {
                FStav = TStav::Cdata;
                FZnacka.clear();
            } else if (FZnacka.size() >= 7 || c == '>') {
                // OpenOffice.org 2 wrote its manifest with a DOCTYPE naming an
                // outer DTD, which is never read; the library does not read
                // the manifest either. Entities need an inner subset "[…]".
                if (FZnacka.rfind("DOCTYPE", 0) == 0 && FCast == "META-INF/manifest.xml") {
                    // Only this case skips to the declaration's end; an inner subset '[' inside it
                    // is still refused in Doctype.
                    FStav = TStav::Doctype;
                    break;
                }
                if (FZnacka.rfind("DOCTYPE", 0) == 0 || FZnacka.rfind("ENTITY", 0) == 0)
                    Chyba(QStringLiteral("má deklaraci DOCTYPE; entity a definice typu dokumentu sešit mít nesmí"));
                Chyba(QStringLiteral("má neznámou značku „<!%1“")
                          .arg(QString::fromUtf8(FZnacka.data(), static_cast<qsizetype>(FZnacka.size()))));
            }
            break;
        case TStav::Komentar:
            // FZnacka keeps just the trailing dashes, at most two. For "--->" it goes "-", "--",
            // "--", then '>' ends the comment; any other character empties it.
            if (c == '>' && FZnacka == "--")
                FStav = TStav::Text;
            FZnacka = (c == '-' ? (FZnacka.size() >= 2 ? std::string("--") : FZnacka + c) : std::string());
            break;
        case TStav::Cdata:
            // As for comments, but with "]]" before '>' ending the section.
            if (c == '>' && FZnacka == "]]")
                FStav = TStav::Text;
            FZnacka = (c == ']' ? (FZnacka.size() >= 2 ? std::string("]]") : FZnacka + c) : std::string());
            break;
        case TStav::Pokyn:
            if (c == '>')
                FStav = TStav::Text;
            break;
        case TStav::Doctype:
            if (c == '[')
                Chyba(QStringLiteral("má deklaraci DOCTYPE; entity a definice typu dokumentu sešit mít nesmí"));
            if (c == '>')
                FStav = TStav::Text;
            break;
        case TStav::Konec:
            // The closing name is kept only in ODS parts and cut at 32 characters, which is enough
            // to tell "table:table-row"; other parts need only the depth.
            if (c == '>') {
                FStav = TStav::Text;
                --FHloubka;
                KonecPrvku(FZnacka);
            } else if (FOds && FZnacka.size() < 32) {
                FZnacka.push_back(c);
            }
            break;
        case TStav::Znacka:
            // A '>' inside a quoted attribute value does not end the tag; FUvozovka holds the
            // quote that opened the value.
            if (FUvozovka != 0) {
                if (c == FUvozovka)
                    FUvozovka = 0;
            } else if (c == '"' || c == '\'') {
                FUvozovka = c;
            } else if (c == '>') {
                FStav = TStav::Text;
                ZnackaHotova();
                break;
            }
            // Only the sheets' elements are read further; the others need
            // their name and whether they close themselves.
            if (FOds && FZnacka.rfind("table:", 0) == 0)
                FZnacka.push_back(c);
            else if (FZnacka.size() < 6)
                FZnacka.push_back(c);
            // FPredchozi ends as the character just before '>', so a tag ending "/>" is seen as
            // closing itself.
            FPredchozi = c;
            break;
        }
    }
}

// Reads the digits of the first attribute of that name written as name = 'digits', with whitespace
// allowed around '='. Returns 1 when none is found, as for an unrepeated element;
// table:number-rows-repeated="1000" gives 1000.
std::uint64_t TXmlHranice::Opakovani(std::string_view znacka, std::string_view atribut)
{
    for (size_t p = znacka.find(atribut); p != std::string_view::npos; p = znacka.find(atribut, p + 1)) {
        size_t i = p + atribut.size();
        while (i < znacka.size() && (znacka[i] == ' ' || znacka[i] == '\t' || znacka[i] == '\n' || znacka[i] == '\r'))
            ++i;
        if (i >= znacka.size() || znacka[i] != '=')
            continue;
        ++i;
        while (i < znacka.size() && (znacka[i] == ' ' || znacka[i] == '\t' || znacka[i] == '\n' || znacka[i] == '\r'))
            ++i;
        if (i >= znacka.size() || (znacka[i] != '"' && znacka[i] != '\''))
            continue;
        ++i;
        // Saturated: any count past the limits is refused the same.
        std::uint64_t n = 0;
        for (; i < znacka.size() && znacka[i] >= '0' && znacka[i] <= '9'; ++i)
            n = std::min<std::uint64_t>(n * 10 + static_cast<std::uint64_t>(znacka[i] - '0'), std::uint64_t(1) << 40);
        return n;
    }
    return 1;
}

void TXmlHranice::ZnackaHotova()
{
    // Self-closing elements add no depth and are ended at once below.
    const bool prazdny = FPredchozi == '/';
    if (!prazdny && ++FHloubka > MaxHloubka)
        Chyba(QStringLiteral("vnořuje prvky hlouběji než do %1 úrovní, víc, než kolik import dovoluje").arg(MaxHloubka));
    if (!FOds || FZnacka.rfind("table:", 0) != 0)
        return;
    const std::string_view znacka(FZnacka);
    const std::string_view jmeno = znacka.substr(0, znacka.find_first_of(" \t\r\n/"));
    if (jmeno == "table:table") {
        // Row, value and column counts start again for each sheet, so the limits hold per sheet.
        FRadku = 0;
        FHodnot = 0;
        FSloupcuDefinice = 0;
        const size_t n = znacka.find("table:name=");
        // The value starts 12 characters on, after "table:name=" and its quote, and runs to the
        // next quote of the same kind.
        FList = n == std::string_view::npos ? std::string()
                                            : std::string(znacka.substr(n + 12, znacka.find(znacka[n + 11], n + 12) - n - 12));
    } else if (jmeno == "table:table-row") {
        FOpakovaniRadku = Opakovani(znacka, "table:number-rows-repeated");
        // Rows count with their repeats: a row repeated 1000000 times adds 1000000 to FRadku.
        FRadku += FOpakovaniRadku;
        FSloupcu = 0;
        FHodnotRadku = 0;
        if (FRadku > static_cast<std::uint64_t>(TSesit::MaxRadku))
            Chyba(QStringLiteral("má v listu „%1“ řádky (i opakované) za hranicí, kterou sešit může mít (%2 řádků)")
                      .arg(QString::fromStdString(FList))
                      .arg(TSesit::MaxRadku));
    } else if (jmeno == "table:table-cell" || jmeno == "table:covered-table-cell") {
        const std::uint64_t n = Opakovani(znacka, "table:number-columns-repeated");
        FSloupcu += n;
        if (FSloupcu > static_cast<std::uint64_t>(TSesit::MaxSloupcu))
            Chyba(QStringLiteral("má v listu „%1“ v řádku %2 buňky (i opakované) za hranicí, kterou sešit může "
                                 "mít (%3 sloupců)")
                      .arg(QString::fromStdString(FList))
                      .arg(FRadku)
                      .arg(TSesit::MaxSloupcu));
        // Only cells with a value type add to the row's value count, together with their column
        // repeats.
        if (znacka.find("office:value-type") != std::string_view::npos)
            FHodnotRadku += n;
    } else if (jmeno == "table:table-column") {
        FSloupcuDefinice += Opakovani(znacka, "table:number-columns-repeated");
        if (FSloupcuDefinice > static_cast<std::uint64_t>(TSesit::MaxSloupcu))
            Chyba(QStringLiteral("definuje v listu „%1“ sloupce (i opakované) za hranicí, kterou sešit může mít (%2 sloupců)")
                      .arg(QString::fromStdString(FList))
                      .arg(TSesit::MaxSloupcu));
    }
    // A self-closing row reaches KonecPrvku here, since no closing tag will follow it.
    if (prazdny)
        KonecPrvku(jmeno);
}

void TXmlHranice::KonecPrvku(std::string_view jmeno)
{
    // Only a row's end matters; the name is cut at whitespace or '/' as in ZnackaHotova.
    if (!FOds || jmeno.substr(0, jmeno.find_first_of(" \t\r\n/")) != "table:table-row")
        return;
    // A row repeated with values in it is as many rows of cells.
    FHodnot += FHodnotRadku * FOpakovaniRadku;
    FHodnotRadku = 0;
    // For example, 3 value cells in a row repeated 1000 times add 3000 to FHodnot.
    if (FHodnot > TSesit::MaxBunek)
        Chyba(QStringLiteral("má v listu „%1“ víc buněk s hodnotou (i opakovaných), než kolik import dovoluje (%2)")
                  .arg(QString::fromStdString(FList))
                  .arg(TSesit::MaxBunek));
}
