/*
 * Reads CSV cells from a device through a buffer of one piece at a time. Nahled looks at the next
 * byte and refills the buffer from the device when it is used up. Dalsi reads one cell and stores
 * in FUkonceni what stopped it, passing that separator or line end only on the next call, so the
 * record, column and line counters still describe the cell just returned. DalsiZaznam collects
 * cells until one ends its record.
 */
#include "document/TCteniCsv.h"

#include <QIODevice>

namespace {

/// How much of the text is read at a time.
constexpr qint64 Kus = 1 << 16;

} // namespace

TCteniCsv::TCteniCsv(QIODevice& zdroj, char oddelovac)
    : FZdroj(zdroj)
    , FOddelovac(oddelovac)
{
}

int TCteniCsv::Nahled()
{
    if (FPozice >= FData.size()) {
        // Once the device has given an empty read, it is not asked again.
        if (FKonecDat)
            return -1;
        FData = FZdroj.read(Kus);
        FPozice = 0;
        if (FData.isEmpty()) {
            FKonecDat = true;
            return -1;
        }
    }
    // Through unsigned char, a byte of 0x80 or above stays positive and is never taken for the end
    // value -1.
    return static_cast<unsigned char>(FData[FPozice]);
}

TCteniCsv::TStav TCteniCsv::Dalsi(std::string& bunka)
{
    bunka.clear();
    // What ended the cell before is passed only now: until then the line is
    // the one that cell ended on.
    bool poOddelovaci = false;
    switch (FUkonceni) {
    case TUkonceni::Zacatek:
        break;
    case TUkonceni::Oddelovac:
        Posun();
        ++FSloupec;
        poOddelovaci = true;
        break;
    case TUkonceni::NovyRadek: {
        // Nahled before Posun makes sure the byte being passed is in the buffer; CRLF is passed as
        // one break, a lone CR or LF as one too.
        const int konec = Nahled();
        Posun();
        if (konec == '\r' && Nahled() == '\n')
            Posun();
        ++FRadek;
        ++FZaznam;
        FSloupec = 0;
        break;
    }
    case TUkonceni::KonecTextu:
        return TStav::Konec;
    }
    FRadekBunky = FRadek;
    int c = Nahled();
    // After a separator at the very end, the end of the text still yields one empty cell: "a;"
    // gives "a" and "".
    if (c < 0 && !poOddelovaci) {
        FUkonceni = TUkonceni::KonecTextu;
        return TStav::Konec;
    }
    if (c == '"') {
        // The line the quotes opened on, reported when they never close.
        const qint64 zacatek = FRadek;
        Posun();
        for (;;) {
            c = Nahled();
            if (c < 0) {
                FRadek = zacatek;
                FUkonceni = TUkonceni::KonecTextu;
                return TStav::NeuzavreneUvozovky;
            }
            Posun();
            if (c == '"') {
                // A single quote closes the cell; a doubled one goes into the cell once.
                if (Nahled() != '"')
                    break;
                Posun();
            } else if (c == '\n') {
                ++FRadek;
            }
            bunka += static_cast<char>(c);
        }
        c = Nahled();
        // After the closing quote only the separator, a line end or the end may follow; "\"a\"b"
        // is refused.
        if (c >= 0 && c != FOddelovac && c != '\n' && c != '\r') {
            FUkonceni = TUkonceni::KonecTextu;
            return TStav::ZnakyZaUvozovkou;
        }
    } else {
        // Without a leading quote, quotes inside the cell are kept as plain bytes.
        while (c >= 0 && c != FOddelovac && c != '\n' && c != '\r') {
            bunka += static_cast<char>(c);
            Posun();
            c = Nahled();
        }
    }
    FUkonceni = c < 0 ? TUkonceni::KonecTextu : c == FOddelovac ? TUkonceni::Oddelovac : TUkonceni::NovyRadek;
    return TStav::Bunka;
}

TCteniCsv::TStav TCteniCsv::DalsiZaznam(std::vector<std::string>& bunky)
{
    bunky.clear();
    std::string bunka;
    for (;;) {
        const TStav stav = Dalsi(bunka);
        if (stav != TStav::Bunka)
            return stav;
        // The record's line is that of its first cell, before any quoted line breaks in it.
        if (bunky.empty())
            FRadekZaznamu = FRadekBunky;
        bunky.push_back(std::move(bunka));
        if (KonecZaznamu())
            return TStav::Bunka;
    }
}
