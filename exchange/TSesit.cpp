/*
 * Reads a workbook from a path or from bytes and keeps its cells and texts for the import. Nacti
 * hands the read to TPodprocesSesitu, while NactiPrimo checks and reads the file and calls
 * NactiData. NactiData picks the reader from the first bytes, then sorts each sheet's cells by row
 * and column. Every cell text lives in one shared buffer, FZnaky, with its end offsets in
 * FKonceTextu, and cells refer to texts by index through PridejText and TextCislo.
 */
#include "exchange/TSesit.h"

#include "document/NumberText.h"
#include "exchange/EVymena.h"
#include "exchange/TCtenarOrcus.h"
#include "exchange/TPodprocesSesitu.h"
#include "exchange/TSesitCsv.h"

#include <QFile>
#include <QFileInfo>
#include <algorithm>

std::uint32_t TSesit::PridejText(std::string_view text)
{
    // Indices are returned as 32-bit values, so the count is capped. The largest index, UINT32_MAX
    // - 1, still fits in a cell's Vzorec once one is added to it.
    if (FKonceTextu.size() >= UINT32_MAX)
        throw EVymena(QStringLiteral("Sešit má příliš mnoho textů."));
    FZnaky.append(text);
    FKonceTextu.push_back(FZnaky.size());
    // The index of the text just appended. For example, the first text ever added gets 0.
    return static_cast<std::uint32_t>(FKonceTextu.size() - 1);
}

std::string_view TSesit::TextCislo(size_t index) const
{
    // An index past the end reads as an empty text rather than failing.
    if (index >= FKonceTextu.size())
        return {};
    // A text runs from the previous text's end to its own. With "ab" and "cde" stored, FZnaky is
    // "abcde" and the ends are [2, 5], so index 1 gives start 2 and length 3, which is "cde".
    const std::uint64_t zacatek = index == 0 ? 0 : FKonceTextu[index - 1];
    return std::string_view(FZnaky).substr(zacatek, FKonceTextu[index] - zacatek);
}

TSesit TSesit::Nacti(const QString& path, bool vzorce)
{
    return TPodprocesSesitu::Nacti(path, vzorce);
}

TSesit TSesit::NactiPrimo(const QString& path, bool vzorce)
{
    const QFileInfo info(path);
    if (!info.exists())
        throw EVymena(QStringLiteral("Sešit %1 neexistuje.").arg(path));
    if (info.isDir())
        throw EVymena(QStringLiteral("%1 je složka, ne sešit.").arg(path));
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw EVymena(QStringLiteral("Sešit %1 nelze otevřít: %2").arg(path, file.errorString()));
    // The size is refused before any bytes are read into memory.
    if (file.size() > MaxSouboru)
        throw EVymena(QStringLiteral("Sešit %1 je větší než %2 GiB, víc, než kolik import dovoluje.")
                          .arg(info.fileName())
                          .arg(MaxSouboru >> 30));
    const QByteArray data = file.read(MaxSouboru + 1);
    if (file.error() != QFileDevice::NoError)
        throw EVymena(QStringLiteral("Sešit %1 nelze přečíst: %2").arg(path, file.errorString()));
    file.close();
    return NactiData(data, info.fileName(), vzorce);
}

TSesit TSesit::NactiData(const QByteArray& data, const QString& nazev, bool vzorce)
{
    TSesit sesit;
    // A file holding only a UTF-8 byte-order mark counts as empty too.
    if (data.isEmpty() || data == "\xEF\xBB\xBF")
        throw EVymena(QStringLiteral("Sešit %1 je prázdný soubor: nemá žádný list ani řádek.").arg(nazev));
    // Either of two ZIP signatures sends the bytes to the XLSX/ODS reader. Any other content falls
    // through to CSV.
    if (data.startsWith("PK\x03\x04") || data.startsWith("PK\x05\x06")) {
        sesit = TCtenarOrcus::Nacti(data, nazev, vzorce);
    } else if (data.startsWith("\xD0\xCF\x11\xE0")) {
        // An XLSX saved with a password is a compound file with these streams.
        static const QByteArray sifrovani = QByteArray("E\0n\0c\0r\0y\0p\0t\0i\0o\0n\0I\0n\0f\0o\0", 28);
        static const QByteArray balik = QByteArray("E\0n\0c\0r\0y\0p\0t\0e\0d\0P\0a\0c\0k\0a\0g\0e\0", 32);
        if (data.contains(sifrovani) || data.contains(balik))
            throw EVymena(QStringLiteral("Sešit %1 je chráněný heslem (zašifrovaný); uložte jej bez hesla a "
                                         "importujte znovu.")
                              .arg(nazev));
        // Any compound file that is not encrypted is refused as the old format.
        throw EVymena(
            QStringLiteral("Sešit %1 je ve starém formátu XLS; uložte jej jako XLSX, ODS nebo CSV.").arg(nazev));
    } else {
        sesit = TSesitCsv::Nacti(data, nazev);
    }
    // Rows compare first, then columns. stable_sort keeps cells that share a position in the order
    // the reader gave them.
    for (TList& list : sesit.FListy) {
        auto podleMista = [](const TBunka& a, const TBunka& b) {
            return a.Radek != b.Radek ? a.Radek < b.Radek : a.Sloupec < b.Sloupec;
        };
        // Formula cells may come after the values of their row.
        if (!std::is_sorted(list.Bunky.begin(), list.Bunky.end(), podleMista))
            std::stable_sort(list.Bunky.begin(), list.Bunky.end(), podleMista);
    }
    return sesit;
}

std::string_view TSesit::Text(const TBunka& bunka) const
{
    if (bunka.Druh != TDruh::Text)
        return {};
    return TextCislo(bunka.Text);
}

std::string_view TSesit::Vzorec(const TBunka& bunka) const
{
    // Vzorec holds the text index plus one, so 0 can mean "no formula".
    if (bunka.Vzorec == 0)
        return {};
    return TextCislo(bunka.Vzorec - 1);
}

QString TSesit::JakoText(const TBunka& bunka) const
{
    switch (bunka.Druh) {
    case TDruh::Text:
        return QString::fromUtf8(Text(bunka).data(), static_cast<qsizetype>(Text(bunka).size()));
    case TDruh::Cislo:
        return CisloNaText(bunka.Cislo);
    default:
        return {};
    }
}

QString TSesit::Pismena(int sloupec)
{
    QString pismena;
    // Columns are numbered in bijective base 26. For column 27: n = 28 gives 'B', then n = 1 gives
    // 'A', so the result is "AB".
    for (int n = sloupec + 1; n > 0; n = (n - 1) / 26)
        pismena.prepend(QChar(u'A' + (n - 1) % 26));
    return pismena;
}
