/*
 * Turns CSV bytes into a one-sheet TSesit whose cells are all text. It enforces the size limit and
 * strips a UTF-8 byte-order mark. Text that is not valid UTF-8 is recoded from windows-1250 into
 * UTF-8. It then refuses zero bytes and lets TCteniCsv split the text on the separator that
 * TCsv::Oddelovac picks. Each non-empty field becomes a Text cell at its record and column. Every
 * failure is an EVymena naming the line.
 */
#include "exchange/TSesitCsv.h"

#include "document/TCsv.h"
#include "document/TCteniCsv.h"
#include "exchange/EVymena.h"

#include <QBuffer>
#include <QFileInfo>
#include <QStringDecoder>
#include <algorithm>

namespace
{

/// The offset of the first byte that is not UTF-8, or npos.
size_t PrvniChybaUtf8(std::string_view t)
{
    const auto* s = reinterpret_cast<const unsigned char*>(t.data());
    const size_t n = t.size();
    size_t i = 0;
    while (i < n) {
        const unsigned char c = s[i];
        if (c < 0x80) {
            ++i;
            continue;
        }
        size_t delka;
        std::uint32_t kod;
        // Lead bytes C0 and C1 are left out, since they could only start overlong two-byte forms.
        // F4 is the highest lead byte allowed.
        if (c >= 0xC2 && c <= 0xDF) {
            delka = 2;
            kod = c & 0x1F;
        } else if (c >= 0xE0 && c <= 0xEF) {
            delka = 3;
            kod = c & 0x0F;
        } else if (c >= 0xF0 && c <= 0xF4) {
            delka = 4;
            kod = c & 0x07;
        } else {
            // A lone continuation byte or an invalid lead byte fails here. The offset reported is
            // always that of the sequence's lead byte, not of the bad byte inside it.
            return i;
        }
        // A sequence cut off by the end of the text fails.
        if (n - i < delka)
            return i;
        for (size_t k = 1; k < delka; ++k) {
            if ((s[i + k] & 0xC0) != 0x80)
                return i;
            kod = (kod << 6) | (s[i + k] & 0x3F);
        }
        // This rejects overlong three- and four-byte forms, surrogates and values above U+10FFFF.
        // For example, E0 80 80 decodes to 0, which is below 0x800, so it fails at the E0.
        if ((delka == 3 && (kod < 0x800 || (kod >= 0xD800 && kod <= 0xDFFF)))
            || (delka == 4 && (kod < 0x10000 || kod > 0x10FFFF)))
            return i;
        i += delka;
    }
    return std::string_view::npos;
}

/// The line (from 1) of an offset in a text.
std::int64_t Radek(std::string_view text, size_t offset)
{
    offset = std::min(offset, text.size());
    return std::count(text.begin(), text.begin() + static_cast<std::ptrdiff_t>(offset), '\n') + 1;
}

} // namespace

TSesit TSesitCsv::Nacti(const QByteArray& data, const QString& jmeno)
{
    // The limit is checked before any copy or conversion of the data.
    if (data.size() > TSesit::MaxCsv)
        throw EVymena(QStringLiteral("Text CSV %1 je větší než %2 MiB, víc, než kolik import dovoluje.")
                          .arg(jmeno)
                          .arg(TSesit::MaxCsv >> 20));
    TSesit sesit;
    sesit.FFormat = TSesit::TFormat::Csv;
    QByteArray prevedeny;
    std::string_view text(data.constData(), static_cast<size_t>(data.size()));
    // Without stripping, the mark would become part of the first cell and would fail the UTF-8
    // check.
    if (text.substr(0, 3) == "\xEF\xBB\xBF")
        text.remove_prefix(3);
    const size_t chybaUtf8 = PrvniChybaUtf8(text);
    if (chybaUtf8 != std::string_view::npos) {
        // What a Czech spreadsheet writes as CSV without being told otherwise;
        // five bytes mean nothing there.
        const size_t chyba1250 = text.find_first_of("\x81\x83\x88\x90\x98");
        QStringDecoder cp1250("windows-1250");
        if (chyba1250 != std::string_view::npos || !cp1250.isValid())
            throw EVymena(QStringLiteral("Text CSV %1 není v kódování UTF-8 ani windows-1250: řádek %2 má bajt, "
                                         "který v žádném z nich nic neznamená.")
                              .arg(jmeno)
                              .arg(Radek(text, chyba1250 != std::string_view::npos ? chyba1250 : chybaUtf8)));
        // prevedeny is declared outside this block because text now views its bytes. It must
        // outlive every later use of text.
        prevedeny = QString(cp1250.decode(QByteArrayView(text.data(), static_cast<qsizetype>(text.size())))).toUtf8();
        text = std::string_view(prevedeny.constData(), static_cast<size_t>(prevedeny.size()));
    }
    // A zero byte is valid UTF-8, so the checks above let it through. It is refused here, after
    // any conversion.
    if (const size_t nula = text.find('\0'); nula != std::string_view::npos)
        throw EVymena(QStringLiteral("Sešit %1 není sešit XLSX, ODS ani text CSV: řádek %2 obsahuje nulový bajt.")
                          .arg(jmeno)
                          .arg(Radek(text, nula)));

    // completeBaseName drops only the last suffix, so "ceny.v2.csv" names the sheet "ceny.v2".
    sesit.FListy.push_back({ QFileInfo(jmeno).completeBaseName(), {} });
    std::vector<TSesit::TBunka>& bunky = sesit.FListy.back().Bunky;
    // fromRawData does not copy, so bajty and the buffer read the same memory that text views.
    QByteArray bajty = QByteArray::fromRawData(text.data(), static_cast<qsizetype>(text.size()));
    QBuffer zdroj(&bajty);
    zdroj.open(QIODevice::ReadOnly);
    TCteniCsv cteni(zdroj, TCsv::Oddelovac(text));
    std::string bunka;
    // The line comes from the reader's current position when the error is built.
    auto chyba = [&](const QString& duvod) {
        return EVymena(QStringLiteral("Text CSV %1 nelze přečíst: řádek %2 %3.").arg(jmeno).arg(cteni.Radek()).arg(duvod));
    };
    for (;;) {
        const TCteniCsv::TStav stav = cteni.Dalsi(bunka);
        if (stav == TCteniCsv::TStav::Konec)
            break;
        if (stav == TCteniCsv::TStav::NeuzavreneUvozovky)
            throw chyba(QStringLiteral("otevírá uvozovky, které se do konce textu neuzavřou"));
        if (stav == TCteniCsv::TStav::ZnakyZaUvozovkou)
            throw chyba(QStringLiteral("má za uzavírací uvozovkou buňky ve sloupci %1 další znaky; "
                                       "uvozovky uvnitř textu se píší zdvojené")
                            .arg(TSesit::Pismena(static_cast<int>(std::min<std::int64_t>(cteni.Sloupec(), TSesit::MaxSloupcu)))));
        // Empty fields store no cell, so the sheet holds only cells with a value.
        if (bunka.empty())
            continue;
        // These limits are checked before the values are narrowed to int32 below.
        if (cteni.Zaznam() >= TSesit::MaxRadku || cteni.Sloupec() >= TSesit::MaxSloupcu)
            throw chyba(QStringLiteral("je za hranicí, kterou sešit může mít (%1 řádků, %2 sloupců)")
                            .arg(TSesit::MaxRadku)
                            .arg(TSesit::MaxSloupcu));
        if (bunky.size() >= TSesit::MaxBunek)
            throw chyba(QStringLiteral("přesahuje %1 buněk s hodnotou, víc, než kolik import dovoluje").arg(TSesit::MaxBunek));
        // A line break in a cell is LF, as a spreadsheet keeps it.
        for (size_t cr = bunka.find("\r\n"); cr != std::string::npos; cr = bunka.find("\r\n", cr))
            bunka.erase(cr, 1);
        TSesit::TBunka b;
        b.Radek = static_cast<std::int32_t>(cteni.Zaznam());
        b.Sloupec = static_cast<std::int32_t>(cteni.Sloupec());
        b.Druh = TSesit::TDruh::Text;
        // PridejText throws once the text count reaches its cap.
        b.Text = sesit.PridejText(bunka);
        bunky.push_back(b);
    }
    return sesit;
}
