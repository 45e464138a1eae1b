#pragma once

#include <QByteArray>
#include <QtGlobal>
#include <string>
#include <vector>

class QIODevice;

/// Reads a CSV text cell by cell from a device, a piece at a time, so that a
/// text of any size never lies whole in memory. RFC 4180: a cell in quotes
/// may hold the separator, doubled quotes and line breaks, all kept as they
/// are; a record ends with CRLF, LF or CR. The caller names the separator
/// (TCsv::Oddelovac) and takes off a byte-order mark before.
class TCteniCsv final {
public:
    enum class TStav { Bunka, Konec, NeuzavreneUvozovky, ZnakyZaUvozovkou };

    TCteniCsv(QIODevice& zdroj, char oddelovac);

    /// The next cell's bytes, quotes taken off; Konec after the last. After
    /// a separator at the very end comes one more, empty cell.
    TStav Dalsi(std::string& bunka);
    /// The cells of the next record; Konec when there is none.
    TStav DalsiZaznam(std::vector<std::string>& bunky);

    /// The cell read last ended its record.
    bool KonecZaznamu() const { return FUkonceni != TUkonceni::Oddelovac; }
    /// The record (from 0) and the column (from 0) of the cell read last.
    qint64 Zaznam() const { return FZaznam; }
    qint64 Sloupec() const { return FSloupec; }
    /// The line (from 1) the text has reached: where the cell read last
    /// ended, or where the quotes that never close opened.
    qint64 Radek() const { return FRadek; }
    /// The line the record read last by DalsiZaznam began on.
    qint64 RadekZaznamu() const { return FRadekZaznamu; }

private:
    enum class TUkonceni { Zacatek, Oddelovac, NovyRadek, KonecTextu };

    /// The next byte, or -1 at the end of the text.
    int Nahled();
    void Posun() { ++FPozice; }

    QIODevice& FZdroj;
    char FOddelovac;
    QByteArray FData;
    qsizetype FPozice = 0;
    bool FKonecDat = false;
    TUkonceni FUkonceni = TUkonceni::Zacatek;
    qint64 FZaznam = 0;
    qint64 FSloupec = 0;
    qint64 FRadek = 1;
    qint64 FRadekBunky = 1;
    qint64 FRadekZaznamu = 1;
};
