/*
 * Exports the items and recapitulation of a TRozsah, built from a document row, to CSV or XLSX.
 * Both read each item's attributes once through TAtributy and take its object, bill and part
 * numbers from CislaDilu, indexed by the item's part row. Csv builds one UTF-8 text in memory.
 * Xlsx has libxlsxwriter build three sheets in a temporary folder: items with price formulas, a
 * recapitulation that sums them with SUMIFS by part key and rate, and a cover sheet of formulas
 * over the recapitulation, each formula with a cached value. Both end in ZapisSoubor, which writes
 * through TAtomicFile.
 */
#include "exchange/TExport.h"

#include "document/EXmlError.h"
#include "document/NumberText.h"
#include "document/TAtomicFile.h"
#include "document/TCastka.h"
#include "document/TCsv.h"
#include "document/TKalkulaDokument.h"
#include "exchange/EVymena.h"
#include "exchange/TCiselnaLokalizaceC.h"
#include "exchange/TKryciList.h"
#include "exchange/TRozsah.h"

#include <QFile>
#include <QLocale>
#include <QFileInfo>
#include <QTemporaryDir>
#include <cmath>
#include <cstring>
#include <functional>
#include <map>
#include <memory>
#include <tuple>
#include <xlsxwriter.h>

namespace {

/// The item columns, in order; their letters in the item sheet follow.
enum TSloupec : int {
    sObjekt,
    sSoupis,
    sDil,
    sPoradoveCislo,
    sCislo,
    sTyp,
    sNazev,
    sMJ,
    sMnozstvi,
    sJCena,
    sCena,
    sSazbaDPH,
    sObchNazev,
    sUID,
    // The key of the item's part, which the recapitulation's SUMIFS match items by; the CSV stops
    // before this column.
    sKlicDilu,
    // The number of columns, which sizes Hlavicky and Sirky.
    sPocet
};

// Column headers in TSloupec order, in plain ASCII: Sloupce reads them with fromLatin1 and the CSV
// appends their bytes as they are.
const char* const Hlavicky[sPocet] = {"Objekt", "Soupis", "Dil", "PoradoveCislo", "Cislo", "Typ", "Nazev", "MJ",
                                      "Mnozstvi", "JCena", "Cena", "SazbaDPH", "ObchNazev", "UID", "KlicDilu"};
const double Sirky[sPocet] = {10, 10, 8, 9, 14, 5, 60, 7, 12, 14, 16, 9, 24, 14, 9};

/// The attributes of an item the export writes, read in one pass.
struct TAtributy {
    // Indices into Hodnota, in the order of the names in the constructor; Pocet sizes both arrays.
    enum : int { PoradoveCislo, UID, Cislo, Typ, Nazev, MJ, Mnozstvi, JCena, Cena, SazbaDPH, ObchNazev, Pocet };
    // Pointers to the pugixml node's attribute values, valid only while the document lives
    // unchanged; null marks an absent attribute.
    const char* Hodnota[Pocet] = {};

    explicit TAtributy(const pugi::xml_node& polozka)
    {
        static const char* const jmena[Pocet] = {"PoradoveCislo", "UID", "Cislo", "Typ", "Nazev", "MJ",
                                                 "Mnozstvi", "JCena", "Cena", "SazbaDPH", "ObchNazev"};
        // One pass over the attributes, each compared with every name not yet filled, so a
        // repeated attribute keeps its first value and an unknown name is ignored.
        for (pugi::xml_attribute a = polozka.first_attribute(); a; a = a.next_attribute()) {
            const char* name = a.name();
            for (int i = 0; i < Pocet; ++i)
                if (!Hodnota[i] && std::strcmp(name, jmena[i]) == 0) {
                    Hodnota[i] = a.value();
                    break;
                }
        }
    }
    // Tells an absent attribute from an empty one; quantity and unit price use it to leave their
    // cells empty.
    bool Ma(int i) const { return Hodnota[i] != nullptr; }
    // An absent attribute reads as the empty text, so callers never get null.
    const char* Text(int i) const { return Hodnota[i] ? Hodnota[i] : ""; }
    /// As the viewer reads the number: what is no number reads 0.
    double Ciselne(int i) const { return TextNaCislo(Text(i), std::strlen(Text(i)), 0); }
    // The exact amount as TCastka parses the text, for the checks and formulas a double would
    // round.
    TCastka Castka(int i) const { return TCastka::ZTextu(Text(i), std::strlen(Text(i))); }
    /// The price the totals count: the stored Cena rounded to the cent.
    TCastka CenaVCentech() const { return Castka(Cena).Zaokrouhleno(2); }
};

/// The Cislo of the object, bill and part of every part row, in UTF-8.
struct TCislaDilu {
    QByteArray Objekt, Soupis, Dil, Klic;
};

std::vector<TCislaDilu> CislaDilu(const TRozsah& rozsah)
{
    const TRekapitulace& rek = rozsah.Rekapitulace();
    // One entry per recapitulation row, so an item's Dil row indexes it directly; rows that are
    // not parts, or lie outside the range, keep empty numbers.
    std::vector<TCislaDilu> cisla(static_cast<size_t>(rek.PocetRadku()));
    for (const int r : rozsah.Radky()) {
        if (rek.Druh(r) != TRekapitulace::TDruh::Dil)
            continue;
        TCislaDilu& c = cisla[static_cast<size_t>(r)];
        c.Objekt = rek.Cislo(rek.Predek(r, TRekapitulace::TDruh::Objekt)).toUtf8();
        c.Soupis = rek.Cislo(rek.Predek(r, TRekapitulace::TDruh::Soupis)).toUtf8();
        c.Dil = rek.Cislo(r).toUtf8();
        // The key written to KlicDilu on the items and to the recapitulation's key column, the two
        // sides SUMIFS compare.
        c.Klic = rek.Klic(r).toUtf8();
    }
    return cisla;
}

// ---------------------------------------------------------------- CSV

/// A number as the file writes it, with a decimal comma: its exact digits,
/// or, at 10^15 and beyond, as the viewer reads it.
void PridejCislo(QByteArray& radek, const char* text)
{
    bool mimoRozsah = false;
    const size_t delka = std::strlen(text);
    // ZTextu reports through mimoRozsah that the text is beyond the exact range; then the viewer's
    // double is printed instead of the exact digits.
    const TCastka castka = TCastka::ZTextu(text, delka, nullptr, &mimoRozsah);
    QByteArray cislo = (mimoRozsah ? CisloNaText(TextNaCislo(text, delka, 0)) : castka.PresnyText()).toLatin1();
    // Numbers are appended raw, not through TCsv, so the comma needs no quoting: cells are
    // separated by ';'.
    cislo.replace('.', ',');
    radek.append(cislo);
}

/// An amount with two places and a decimal comma.
void PridejPenize(QByteArray& radek, const TCastka& castka)
{
    // Two decimal places, e.g. an amount of 1234.5 written as "1234,50".
    QByteArray cislo = castka.Text(2).toLatin1();
    cislo.replace('.', ',');
    radek.append(cislo);
}

// ---------------------------------------------------------------- XLSX

struct TUvolneniSesitu {
    // Frees the workbook when an exception leaves Xlsx before workbook_close; Xlsx releases the
    // pointer before closing, so the two never both free it.
    void operator()(lxw_workbook* sesit) const { lxw_workbook_free(sesit); }
};

QString ChybaKnihovny(lxw_error chyba)
{
    // Memory, temporary-file and ZIP errors get a Czech reason; any other code falls back to the
    // library's own text.
    switch (chyba) {
    case LXW_ERROR_MEMORY_MALLOC_FAILED:
        return QStringLiteral("nedostatek paměti");
    case LXW_ERROR_CREATING_XLSX_FILE:
    case LXW_ERROR_CREATING_TMPFILE:
    case LXW_ERROR_READING_TMPFILE:
        return QStringLiteral("dočasný soubor nelze vytvořit nebo přečíst (je plný disk?)");
    case LXW_ERROR_ZIP_FILE_OPERATION:
    case LXW_ERROR_ZIP_PARAMETER_ERROR:
    case LXW_ERROR_ZIP_BAD_ZIP_FILE:
    case LXW_ERROR_ZIP_INTERNAL_ERROR:
    case LXW_ERROR_ZIP_FILE_ADD:
    case LXW_ERROR_ZIP_CLOSE:
        return QStringLiteral("archiv ZIP sešitu nelze zapsat (je plný disk?)");
    default:
        return QStringLiteral("chyba knihovny libxlsxwriter: %1").arg(QString::fromUtf8(lxw_strerror(chyba)));
    }
}

[[noreturn]] void Selhani(const QString& path, lxw_error chyba)
{
    // Every library failure leaves the export as EVymena naming the target path, not the temporary
    // file.
    throw EVymena(QStringLiteral("Sešit \"%1\" nelze vytvořit: %2").arg(path, ChybaKnihovny(chyba)));
}

/// Writes the sheets; every call of the library is checked.
class TZapisovac final {
public:
    TZapisovac(const QString& path)
        : FPath(path)
    {
    }

    void Over(lxw_error chyba) const
    {
        // Throws on any error code; each library call is wrapped in it, so a failed write ends the
        // export.
        if (chyba != LXW_NO_ERROR)
            Selhani(FPath, chyba);
    }

    /// Writes a text; false when it was longer than a cell holds and was cut.
    bool Text(lxw_worksheet* list, int radek, int sloupec, const char* text, lxw_format* format = nullptr) const
    {
        // An empty text writes no cell, so the cell stays blank.
        if (!*text)
            return true;
        lxw_error chyba = worksheet_write_string(list, static_cast<lxw_row_t>(radek), static_cast<lxw_col_t>(sloupec),
                                                 text, format);
        // Only the length error is handled here; any other error reaches Over after the if.
        const bool cely = chyba != LXW_ERROR_MAX_STRING_LENGTH_EXCEEDED;
        if (!cely) {
            // A cell holds 32,767 characters; a longer text is cut at a
            // character, and the caller tells which.
            std::string kratsi;
            size_t znaku = 0;
            // Copies whole characters, at most 32,767 of them; the inner loop also stops at the
            // terminating zero, so the copy ends with the text even inside a sequence.
            for (const char* p = text; *p && znaku < 32767; ++znaku) {
                // The UTF-8 lead byte gives the sequence length: 0xxxxxxx one byte, 110xxxxx two,
                // 1110xxxx three, any other four.
                const size_t delka = (*p & 0x80) == 0 ? 1 : (*p & 0xE0) == 0xC0 ? 2 : (*p & 0xF0) == 0xE0 ? 3 : 4;
                for (size_t i = 0; i < delka && *p; ++i)
                    kratsi += *p++;
            }
            chyba = worksheet_write_string(list, static_cast<lxw_row_t>(radek), static_cast<lxw_col_t>(sloupec),
                                           kratsi.c_str(), format);
        }
        Over(chyba);
        // Over has thrown on any failure, so false here means only that the text was cut.
        return cely;
    }

    bool Text(lxw_worksheet* list, int radek, int sloupec, const QString& text, lxw_format* format = nullptr) const
    {
        // The temporary UTF-8 array lives until the end of the full expression, through the call
        // that reads it.
        return Text(list, radek, sloupec, text.toUtf8().constData(), format);
    }

    void Cislo(lxw_worksheet* list, int radek, int sloupec, double cislo, lxw_format* format = nullptr) const
    {
        Over(worksheet_write_number(list, static_cast<lxw_row_t>(radek), static_cast<lxw_col_t>(sloupec), cislo,
                                    format));
    }

    /// A note on a cell, which the spreadsheet shows when the cell is pointed at.
    void Komentar(lxw_worksheet* list, int radek, int sloupec, const QString& text) const
    {
        Over(worksheet_write_comment(list, static_cast<lxw_row_t>(radek), static_cast<lxw_col_t>(sloupec),
                                     text.toUtf8().constData()));
    }

    void Vzorec(lxw_worksheet* list, int radek, int sloupec, const std::string& vzorec, double hodnota,
                lxw_format* format = nullptr) const
    {
        // The value is the cached result stored with the formula, shown until the spreadsheet
        // recalculates.
        Over(worksheet_write_formula_num(list, static_cast<lxw_row_t>(radek), static_cast<lxw_col_t>(sloupec),
                                         vzorec.c_str(), format, hodnota));
    }

private:
    QString FPath;
};

std::string Sloupec(int sloupec)
{
    std::string pismena;
    // Bijective base 26 from a 0-based column, letters prepended lowest first: 0 gives A, 25 Z, 26
    // AA, 27 AB.
    for (int n = sloupec + 1; n > 0; n = (n - 1) / 26)
        pismena.insert(pismena.begin(), static_cast<char>('A' + (n - 1) % 26));
    return pismena;
}

std::string Bunka(int sloupec, int radek)
{
    // A relative A1 reference from 0-based indices: column 1, row 4 gives B5.
    return Sloupec(sloupec) + std::to_string(radek + 1);
}

/// An amount in a formula: its exact digits, "." and no grouping, whatever the locale.
std::string CisloVeVzorci(const TCastka& cislo)
{
    return cislo.PresnyText().toStdString();
}

QString NazevSazby(const TCastka& sazba)
{
    // The rate's exact digits with the point turned into a comma, the heading of the rate's base
    // column.
    QString text = sazba.PresnyText();
    text.replace(u'.', u',');
    return QStringLiteral("Základ %1 %").arg(text);
}

/// Significant digits of an amount: a spreadsheet's double keeps fifteen.
int PlatnychCislic(const TCastka& castka)
{
    // Minus and point removed, leading zeros skipped, the rest counted: "-0.0125" leaves "00125",
    // so 3 digits.
    QString cislice = castka.PresnyText();
    cislice.remove(u'-');
    cislice.remove(u'.');
    qsizetype prvni = 0;
    while (prvni < cislice.size() && cislice[prvni] == u'0')
        ++prvni;
    return static_cast<int>(cislice.size() - prvni);
}

/// The rows of a sheet, the header's included.
constexpr int RadkuListu = 1048576;

/// Where the sheet "Rekapitulace" holds the figures of the cover sheet's rows.
struct TOdkazyRekapitulace {
    std::vector<int> Radky; ///< the sheet's rows (0-based) of TKryciList::TUdaje::Radky
    std::function<int(const TCastka&)> SloupecSazby; ///< a rate's base column; -1 when none
    // The recapitulation's columns of base, VAT and total; Xlsx sets them before the cover sheet
    // is written.
    int Zaklad = -1;
    int Dph = -1;
    int Celkem = -1;
};

std::string NaRekapitulaci(int sloupec, int radek)
{
    // The sheet name is quoted and the cell reference stays relative, e.g. 'Rekapitulace'!D6.
    return "'Rekapitulace'!" + Bunka(sloupec, radek);
}

/// The sheet "Krycí list": the texts of the cover sheet, and its money as
/// formulas over the recapitulation's cells of the covered top rows, so that
/// it recomputes with them; cached, the figures of the totals.
void ZapisKryciList(const TZapisovac& z, lxw_workbook* wb, lxw_worksheet* list, const TKryciList::TUdaje& u,
                    const TOdkazyRekapitulace& odkazy, lxw_format* hlavicka)
{
    // The currency in the number format keeps the cells numbers; quotes
    // would end the format's literal.
    QString mena = u.Mena;
    mena.remove(u'"').remove(u'\\');
    // No currency: a plain number format; otherwise the currency follows the number as a quoted
    // literal, e.g. #,##0.00" EUR".
    const std::string formatPenez = mena.isEmpty() ? "#,##0.00" : "#,##0.00\" " + mena.toStdString() + "\"";
    // Formats belong to the workbook and are freed with it.
    lxw_format* penize = workbook_add_format(wb);
    format_set_num_format(penize, formatPenez.c_str());
    lxw_format* tucnePenize = workbook_add_format(wb);
    format_set_num_format(tucnePenize, formatPenez.c_str());
    format_set_bold(tucnePenize);
    lxw_format* celkem = workbook_add_format(wb);
    format_set_num_format(celkem, formatPenez.c_str());
    format_set_bold(celkem);
    format_set_bg_color(celkem, 0xE7E6E6);
    lxw_format* celkemPopis = workbook_add_format(wb);
    format_set_bold(celkemPopis);
    format_set_bg_color(celkemPopis, 0xE7E6E6);
    lxw_format* titul = workbook_add_format(wb);
    format_set_bold(titul);
    format_set_font_size(titul, 16);
    lxw_format* tucne = workbook_add_format(wb);
    format_set_bold(tucne);
    lxw_format* datum = workbook_add_format(wb);
    format_set_num_format(datum, "d. m. yyyy");
    format_set_align(datum, LXW_ALIGN_LEFT);
    // The headers of the money columns stand over their numbers.
    lxw_format* hlavickaCisla = workbook_add_format(wb);
    format_set_bold(hlavickaCisla);
    format_set_bottom(hlavickaCisla, LXW_BORDER_THIN);
    format_set_bg_color(hlavickaCisla, 0xE7E6E6);
    format_set_align(hlavickaCisla, LXW_ALIGN_RIGHT);
    lxw_format* podpis = workbook_add_format(wb);
    format_set_top(podpis, LXW_BORDER_THIN);
    format_set_align(podpis, LXW_ALIGN_CENTER);

    z.Over(worksheet_set_column(list, 0, 0, 30, nullptr));
    z.Over(worksheet_set_column(list, 1, 1, 22, nullptr));
    z.Over(worksheet_set_column(list, 2, 2, 30, nullptr));
    worksheet_gridlines(list, LXW_HIDE_ALL_GRIDLINES);
    worksheet_set_paper(list, 9); // A4
    worksheet_fit_to_pages(list, 1, 1);

    // r is the next free row; a write with r++ finishes its line, a bare ++r leaves a blank one.
    int r = 0;
    z.Text(list, r++, 0, QStringLiteral("Krycí list"), titul);
    z.Text(list, r, 0, QStringLiteral("Rozsah"));
    z.Text(list, r++, 1, u.Rozsah);
    ++r;
    // Writes a label and the number with the name on the current row, then moves down.
    auto oznaceni = [&](const QString& druh, const TKryciList::TOznaceni& o, lxw_format* format) {
        z.Text(list, r, 0, druh, format);
        z.Text(list, r++, 1, TRozsah::CisloANazev(o.Cislo, o.Nazev), format);
    };
    oznaceni(QStringLiteral("Stavba"), u.Stavba, tucne);
    // Object and bill lines appear only when their number or name is set; the building line
    // always.
    if (!u.Objekt.Cislo.isEmpty() || !u.Objekt.Nazev.isEmpty())
        oznaceni(QStringLiteral("Objekt"), u.Objekt, nullptr);
    if (!u.Soupis.Cislo.isEmpty() || !u.Soupis.Nazev.isEmpty())
        oznaceni(QStringLiteral("Soupis"), u.Soupis, nullptr);
    // Client and contractor in turn, each after a blank row, with name, address, IČ and DIČ.
    for (const auto& [role, subjekt] : {std::pair{QStringLiteral("Objednatel"), &u.Objednatel},
                                        std::pair{QStringLiteral("Zhotovitel"), &u.Zhotovitel}}) {
        ++r;
        z.Text(list, r, 0, role, tucne);
        z.Text(list, r++, 1, subjekt->Nazev, tucne);
        // IČ and DIČ as texts: a number would lose the leading zeros.
        for (const auto& [popis, text] : {std::pair{QStringLiteral("Adresa"), subjekt->CelaAdresa()},
                                          std::pair{QStringLiteral("IČ"), subjekt->Ico},
                                          std::pair{QStringLiteral("DIČ"), subjekt->Dic}}) {
            z.Text(list, r, 0, popis);
            z.Text(list, r++, 1, text);
        }
    }
    ++r;
    z.Text(list, r, 0, QStringLiteral("Datum"));
    // An invalid date leaves only the label; a valid one is written at midnight in the date
    // format.
    if (u.Datum.isValid()) {
        lxw_datetime d = {u.Datum.year(), u.Datum.month(), u.Datum.day(), 0, 0, 0};
        z.Over(worksheet_write_datetime(list, static_cast<lxw_row_t>(r), 1, &d, datum));
    }
    r += 2;

    z.Text(list, r, 0, QStringLiteral("Sazba DPH"), hlavicka);
    z.Text(list, r, 1, QStringLiteral("Základ"), hlavickaCisla);
    z.Text(list, r++, 2, QStringLiteral("DPH"), hlavickaCisla);
    // First and last rate rows bound the SUMs below; with no rates posledniSazba ends at
    // prvniSazba - 1.
    const int prvniSazba = r;
    for (const TRekapitulace::TSazba& sazba : u.Sazby) {
        z.Text(list, r, 0, TKryciList::NazevSazby(sazba.Sazba));
        // A rate's base sums its column over every covered recapitulation row, e.g.
        // 'Rekapitulace'!D6+'Rekapitulace'!D9.
        const int sloupec = odkazy.SloupecSazby(sazba.Sazba);
        std::string vzorec;
        for (const int radek : odkazy.Radky)
            vzorec += (vzorec.empty() ? "" : "+") + NaRekapitulaci(sloupec, radek);
        // A rate with no column, or no covered rows to refer to, is written as constants from the
        // cover sheet's figures.
        if (sloupec < 0 || vzorec.empty()) {
            z.Cislo(list, r, 1, sazba.Zaklad.Cislo(), penize);
            z.Cislo(list, r, 2, sazba.Dph.Cislo(), penize);
        } else {
            z.Vzorec(list, r, 1, vzorec, sazba.Zaklad.Cislo(), penize);
            // As the recapitulation reckons a rate's VAT: cents times the rate, rounded whole.
            vzorec = "ROUND(" + Bunka(1, r) + "*" + CisloVeVzorci(sazba.Sazba) + ",0)/100";
            // E.g. a base of 100.00 at rate 21: 100*21 = 2100 cents, rounded, divided back to
            // 21.00.
            z.Vzorec(list, r, 2, vzorec, sazba.Dph.Cislo(), penize);
        }
        ++r;
    }
    const int posledniSazba = r - 1;
    ++r;
    // One row: its totals are the recapitulation's; several: the sums of the rates above.
    const bool jedenRadek = odkazy.Radky.size() == 1;
    // With no rate rows the sums are the constant 0, as there is no range for SUM.
    const std::string zakladSazeb = posledniSazba < prvniSazba
        ? std::string("0")
        : "SUM(" + Bunka(1, prvniSazba) + ":" + Bunka(1, posledniSazba) + ")";
    const std::string dphSazeb = posledniSazba < prvniSazba
        ? std::string("0")
        : "SUM(" + Bunka(2, prvniSazba) + ":" + Bunka(2, posledniSazba) + ")";
    const int radekZakladu = r;
    z.Text(list, r, 0, QStringLiteral("Celkem bez DPH"), tucne);
    // The totals stand in the third column, under the VAT header; their cached values are the
    // cover sheet's figures.
    z.Vzorec(list, r++, 2, jedenRadek ? NaRekapitulaci(odkazy.Zaklad, odkazy.Radky[0]) : zakladSazeb, u.Zaklad.Cislo(),
             tucnePenize);
    z.Text(list, r, 0, QStringLiteral("DPH celkem"), tucne);
    z.Vzorec(list, r++, 2, jedenRadek ? NaRekapitulaci(odkazy.Dph, odkazy.Radky[0]) : dphSazeb, u.Dph.Cislo(),
             tucnePenize);
    z.Text(list, r, 0, QStringLiteral("Celkem s DPH"), celkemPopis);
    // The blank cell carries the total row's shading across the middle column.
    z.Over(worksheet_write_blank(list, static_cast<lxw_row_t>(r), 1, celkemPopis));
    z.Vzorec(list, r++, 2,
             jedenRadek ? NaRekapitulaci(odkazy.Celkem, odkazy.Radky[0])
                        : "ROUND(" + Bunka(2, radekZakladu) + "+" + Bunka(2, radekZakladu + 1) + ",2)",
             u.Celkem.Cislo(), celkem);
    if (u.MimoRozsah > 0)
        z.Text(list, r++, 0,
               QStringLiteral("Částky od 10^15 výše nejsou v součtech zahrnuty (%1).").arg(u.MimoRozsah));

    r += 2;
    z.Text(list, r, 0, QStringLiteral("Datum:"));
    z.Text(list, r++, 2, QStringLiteral("Datum:"));
    z.Over(worksheet_set_row(list, static_cast<lxw_row_t>(r++), 60, nullptr)); // room to sign and stamp
    z.Text(list, r, 0, QStringLiteral("Podpis a razítko zhotovitele"), podpis);
    z.Text(list, r, 2, QStringLiteral("Podpis a razítko objednatele"), podpis);
}

} // namespace

QStringList TExport::Sloupce()
{
    QStringList sloupce;
    for (const char* hlavicka : Hlavicky)
        sloupce << QString::fromLatin1(hlavicka);
    return sloupce;
}

void TExport::Csv(TKalkulaDokument& dokument, const QString& path, int radek)
{
    const TRozsah rozsah(dokument, radek);
    // Numbers of object, bill and part by recapitulation row, looked up for each item below.
    const std::vector<TCislaDilu> cisla = CislaDilu(rozsah);
    QByteArray text("\xEF\xBB\xBF");
    // The CSV header stops before KlicDilu, like every row below.
    for (int s = 0; s < sKlicDilu; ++s) {
        if (s > 0)
            text.append(';');
        text.append(Hlavicky[s]);
    }
    text.append("\r\n");
    // About 200 bytes per item reserved up front, so the text grows with few reallocations.
    text.reserve(static_cast<qsizetype>(rozsah.Polozky().size()) * 200);
    // A text a spreadsheet would take for a formula or a number ("=1+1",
    // "+420 123 456", "@SUM") gets an apostrophe before it (TCsv), so that it
    // shows as the text it is; the import of prices takes it off.
    for (const TRozsah::TPolozka& p : rozsah.Polozky()) {
        const TAtributy a(p.Prvek);
        // p.Dil is the item's part row in the recapitulation, the index into cisla.
        const TCislaDilu& c = cisla[static_cast<size_t>(p.Dil)];
        TCsv::PridejBunku(text, std::string_view(c.Objekt.constData(), static_cast<size_t>(c.Objekt.size())));
        text.append(';');
        TCsv::PridejBunku(text, std::string_view(c.Soupis.constData(), static_cast<size_t>(c.Soupis.size())));
        text.append(';');
        TCsv::PridejBunku(text, std::string_view(c.Dil.constData(), static_cast<size_t>(c.Dil.size())));
        text.append(';');
        int poradi = 0;
        // A sequence number that reads as a whole number is written as its digits; any other text
        // goes through TCsv as a cell.
        if (TextNaCeleCislo(a.Text(TAtributy::PoradoveCislo), std::strlen(a.Text(TAtributy::PoradoveCislo)), &poradi))
            text.append(QByteArray::number(poradi));
        else
            TCsv::PridejBunku(text, a.Text(TAtributy::PoradoveCislo));
        for (const int i : {TAtributy::Cislo, TAtributy::Typ, TAtributy::Nazev, TAtributy::MJ}) {
            text.append(';');
            TCsv::PridejBunku(text, a.Text(i));
        }
        // An absent quantity or unit price leaves the cell empty; a present one is written by
        // PridejCislo.
        for (const int i : {TAtributy::Mnozstvi, TAtributy::JCena}) {
            text.append(';');
            if (a.Ma(i))
                PridejCislo(text, a.Text(i));
        }
        // The item's price as every total counts it: the stored one in cents.
        text.append(';');
        PridejPenize(text, a.CenaVCentech());
        text.append(';');
        // SazbaDPH is written even when absent, unlike quantity and unit price.
        PridejCislo(text, a.Text(TAtributy::SazbaDPH));
        text.append(';');
        TCsv::PridejBunku(text, a.Text(TAtributy::ObchNazev));
        text.append(';');
        TCsv::PridejBunku(text, a.Text(TAtributy::UID));
        text.append("\r\n");
    }
    // The whole text is written in one call of ZapisSoubor.
    ZapisSoubor(path, text.constData(), static_cast<size_t>(text.size()));
}

QStringList TExport::Xlsx(TKalkulaDokument& dokument, const QString& path, int radek)
{
    const TRozsah rozsah(dokument, radek);
    const TRekapitulace& rek = rozsah.Rekapitulace();
    const std::vector<TCislaDilu> cisla = CislaDilu(rozsah);
    const std::vector<TRozsah::TPolozka>& polozky = rozsah.Polozky();
    // The count of recapitulation rows, including those outside the range, which sizes the flat
    // arrays below.
    const int pocetRadku = rek.PocetRadku();
    // Refused before any work: the library would fail only at the last row.
    if (polozky.size() >= static_cast<size_t>(RadkuListu))
        throw EVymena(QStringLiteral("Sešit %1 nelze vytvořit: položek je %2, list sešitu XLSX jich pojme nejvýše "
                                     "%3. Exportujte jednotlivé soupisy, nebo do CSV.")
                          .arg(path, QLocale(QLocale::Czech).toString(static_cast<qulonglong>(polozky.size())),
                               QLocale(QLocale::Czech).toString(RadkuListu - 1)));
    // Warnings about cut texts, returned for the caller to show.
    QStringList upozorneni;

    // The rates of the rows covered, highest first: one base column each.
    std::map<TCastka, int, std::greater<TCastka>> sazby;
    // Every rate of every covered row enters once; with std::greater the map keeps them highest
    // first, e.g. 21, 12, 0.
    for (const int r : rozsah.Radky())
        for (const TRekapitulace::TSazba& s : rek.Soucty(r).Sazby)
            sazby.emplace(s.Sazba, 0);
    std::vector<TCastka> poradiSazeb;
    // Each rate gets its place in that order, which is also its offset among the recapitulation's
    // base columns.
    for (auto& [sazba, index] : sazby) {
        index = static_cast<int>(poradiSazeb.size());
        poradiSazeb.push_back(sazba);
    }
    const size_t pocetSazeb = poradiSazeb.size();

    // The costs the item sheet does not hold come from the items' prices per
    // row and rate, as the sheet sums them.
    std::vector<TCastka> polozkyRadku(static_cast<size_t>(pocetRadku) * pocetSazeb);
    // polozkyRadku is flat, indexed row × pocetSazeb + rate index; mistoSazby gives a rate's
    // index, or -1 for a rate no covered row has.
    auto mistoSazby = [&](const TCastka& sazba) {
        const auto it = sazby.find(sazba);
        return it == sazby.end() ? -1 : it->second;
    };

    const TCiselnaLokalizaceC cLokalizace;
    // QTemporaryDir removes the folder with the library's file when Xlsx returns or throws.
    QTemporaryDir docasna;
    if (!docasna.isValid())
        throw EVymena(QStringLiteral("Sešit %1 nelze vytvořit: dočasnou složku nelze vytvořit (%2).")
                          .arg(path, docasna.errorString()));
    const QByteArray docasnySoubor = QFile::encodeName(docasna.filePath(QStringLiteral("sesit.xlsx")));
    // Not const: tmpdir is a char pointer into this array, which lives until after workbook_close.
    QByteArray docasnaSlozka = QFile::encodeName(docasna.path());
    lxw_workbook_options volby = {};
    volby.tmpdir = docasnaSlozka.data();
    // Rows go to the disk as they come (each sheet is written row by row):
    // the workbook never lies whole in memory.
    volby.constant_memory = LXW_TRUE;
    // The unique_ptr owns the workbook until it is closed; any throw before that frees it.
    std::unique_ptr<lxw_workbook, TUvolneniSesitu> sesit(workbook_new_opt(docasnySoubor.constData(), &volby));
    // A null workbook from workbook_new_opt is reported as lack of memory.
    if (!sesit)
        Selhani(path, LXW_ERROR_MEMORY_MALLOC_FAILED);
    const TZapisovac z(path);
    lxw_workbook* wb = sesit.get();
    // Sheet order is tab order: cover sheet, recapitulation, items; the formulas refer to the last
    // two by these names.
    lxw_worksheet* kryci = workbook_add_worksheet(wb, "Krycí list");
    lxw_worksheet* rekapitulace = workbook_add_worksheet(wb, "Rekapitulace");
    lxw_worksheet* list = workbook_add_worksheet(wb, "Položky");
    if (!kryci || !rekapitulace || !list)
        Selhani(path, LXW_ERROR_MEMORY_MALLOC_FAILED);

    lxw_format* hlavicka = workbook_add_format(wb);
    format_set_bold(hlavicka);
    format_set_bottom(hlavicka, LXW_BORDER_THIN);
    format_set_bg_color(hlavicka, 0xE7E6E6);
    format_set_text_wrap(hlavicka);
    lxw_format* penize = workbook_add_format(wb);
    format_set_num_format(penize, "#,##0.00");
    // Unit prices and quantities show every place they have (the file keeps
    // twelve), so that a CSV saved "as shown" holds them unchanged.
    lxw_format* jednotkova = workbook_add_format(wb);
    format_set_num_format(jednotkova, "#,##0.00##########");
    // A price the file stores otherwise than quantity × unit price: a
    // constant, marked, so that the sheet's totals are still the file's.
    lxw_format* ulozenaCena = workbook_add_format(wb);
    format_set_num_format(ulozenaCena, "#,##0.00");
    format_set_bg_color(ulozenaCena, 0xFCE4D6);
    // An amount a spreadsheet's number cannot hold (more than fifteen
    // digits), or a price the totals leave out: its exact digits as a text,
    // marked and explained in a comment; a text counts in no sum.
    lxw_format* presnyText = workbook_add_format(wb);
    format_set_align(presnyText, LXW_ALIGN_RIGHT);
    format_set_bg_color(presnyText, 0xFFC7CE);
    lxw_format* mnozstvi = workbook_add_format(wb);
    format_set_num_format(mnozstvi, "#,##0.000#########");
    lxw_format* tucne = workbook_add_format(wb);
    format_set_bold(tucne);
    lxw_format* tucnePenize = workbook_add_format(wb);
    format_set_bold(tucnePenize);
    format_set_num_format(tucnePenize, "#,##0.00");
    // Indent formats for names in the recapitulation, levels 0 to 3; level 0, the top rows, is
    // also bold.
    lxw_format* odsazeni[4];
    for (int i = 0; i < 4; ++i) {
        odsazeni[i] = workbook_add_format(wb);
        format_set_indent(odsazeni[i], static_cast<uint8_t>(i));
        if (i == 0)
            format_set_bold(odsazeni[i]);
    }

    // ------------------------------------------------ items
    const int posledni = static_cast<int>(polozky.size()); // the last item's row (0-based)
    // In constant-memory mode rows are written in ascending order, so the header row comes first
    // and each item row is finished before the next.
    for (int s = 0; s < sPocet; ++s) {
        z.Text(list, 0, s, Hlavicky[s], hlavicka);
        // Column defaults: quantity, unit price and price get their number formats, the others
        // none.
        z.Over(worksheet_set_column(list, static_cast<lxw_col_t>(s), static_cast<lxw_col_t>(s), Sirky[s],
                                    s == sMnozstvi ? mnozstvi : s == sJCena ? jednotkova : s == sCena ? penize : nullptr));
    }
    std::string vzorec;
    // Counters for the recapitulation's notes: stored prices, exact-digit texts, prices left out
    // of the totals.
    int ulozenych = 0;
    int presnychTextu = 0;
    int mimoSouctuPolozek = 0;
    for (int i = 0; i < posledni; ++i) {
        const TRozsah::TPolozka& p = polozky[static_cast<size_t>(i)];
        const TAtributy a(p.Prvek);
        const TCislaDilu& c = cisla[static_cast<size_t>(p.Dil)];
        // The item's sheet row; row 0 holds the headers.
        const int r = i + 1;
        z.Text(list, r, sObjekt, c.Objekt.constData());
        z.Text(list, r, sSoupis, c.Soupis.constData());
        z.Text(list, r, sDil, c.Dil.constData());
        int poradi = 0;
        const char* poradoveCislo = a.Text(TAtributy::PoradoveCislo);
        // As in the CSV, a whole sequence number is a number cell, anything else a text.
        if (TextNaCeleCislo(poradoveCislo, std::strlen(poradoveCislo), &poradi))
            z.Cislo(list, r, sPoradoveCislo, poradi);
        else
            z.Text(list, r, sPoradoveCislo, poradoveCislo);
        // The unary plus turns the anonymous enum into int, so every tuple in the list has one
        // type; a cut text is reported with item, part, attribute and cell.
        for (const auto& [sloupec, atribut, nazev] :
             {std::tuple{sCislo, +TAtributy::Cislo, "Cislo"}, std::tuple{sTyp, +TAtributy::Typ, "Typ"},
              std::tuple{sNazev, +TAtributy::Nazev, "Nazev"}, std::tuple{sMJ, +TAtributy::MJ, "MJ"},
              std::tuple{sObchNazev, +TAtributy::ObchNazev, "ObchNazev"}, std::tuple{sUID, +TAtributy::UID, "UID"}})
            if (!z.Text(list, r, sloupec, a.Text(atribut)))
                upozorneni << QStringLiteral("Položka %1 (%2, díl %3): text %4 je delší než 32 767 znaků, které "
                                             "pojme buňka sešitu XLSX; v buňce %5 je zkrácený.")
                                  .arg(QString::fromUtf8(poradoveCislo), QString::fromUtf8(a.Text(TAtributy::Cislo)),
                                       QString::fromUtf8(c.Dil), QLatin1String(nazev),
                                       QString::fromStdString(Bunka(sloupec, r)));
        // The doubles the viewer reads, for the number cells; the TCastka values keep the exact
        // digits for the checks.
        const double m = a.Ciselne(TAtributy::Mnozstvi);
        const double j = a.Ciselne(TAtributy::JCena);
        const TCastka mnozstviPresne = a.Castka(TAtributy::Mnozstvi);
        const TCastka jcenaPresne = a.Castka(TAtributy::JCena);
        // A factor of more digits than a double keeps: its exact text.
        const auto cinitel = [&](int sloupec, int atribut, double cislo, const TCastka& presne, lxw_format* format) {
            // An absent factor leaves its cell empty.
            if (!a.Ma(atribut))
                return;
            // At most 15 significant digits gives a number cell; more, e.g. 1234567890.1234567
            // with 17, gives the exact text with a comment, counted for the notes.
            if (PlatnychCislic(presne) <= 15) {
                z.Cislo(list, r, sloupec, cislo, format);
                return;
            }
            z.Text(list, r, sloupec, presne.PresnyText(), presnyText);
            z.Komentar(list, r, sloupec,
                       QStringLiteral("Číslo má %1 platných číslic, víc, než kolik pojme číslo tabulkového "
                                      "procesoru (15); buňka je text s jeho přesnými číslicemi.")
                           .arg(PlatnychCislic(presne)));
            ++presnychTextu;
        };
        cinitel(sMnozstvi, TAtributy::Mnozstvi, m, mnozstviPresne, mnozstvi);
        cinitel(sJCena, TAtributy::JCena, j, jcenaPresne, jednotkova);
        bool mimoSouctu = false;
        const char* cenaTextem = a.Text(TAtributy::Cena);
        // Called only for its flag: mimoSouctu is set for a price of 10^15 or more.
        TCastka::ZTextu(cenaTextem, std::strlen(cenaTextem), nullptr, &mimoSouctu);
        // The price stays a live formula wherever the stored one, in cents,
        // is quantity × unit price in cents, and the factors' digits are
        // what a spreadsheet's doubles hold.
        const TCastka cena = mimoSouctu ? TCastka() : a.CenaVCentech();
        TCastka soucin;
        // Krat false means no exact product, and the stored price is written. E.g. 2.5 × 3.99 =
        // 9.975, to cents 9.98: a stored 9.98 makes a formula, a stored 10.00 a constant.
        const bool vzorecPlati = !mimoSouctu && TCastka::Krat(mnozstviPresne, jcenaPresne, &soucin)
            && soucin.Zaokrouhleno(2) == cena && PlatnychCislic(mnozstviPresne) <= 15
            && PlatnychCislic(jcenaPresne) <= 15 && PlatnychCislic(soucin) <= 15;
        // A price left out adds the default TCastka to the row sums below, not its value.
        if (mimoSouctu) {
            // Left out of the totals, as the program leaves it out: a text,
            // which no sum of the workbook counts.
            z.Text(list, r, sCena, cenaTextem, presnyText);
            z.Komentar(list, r, sCena,
                       QStringLiteral("Cena 10^15 a víc je mimo rozsah součtů: program ji do součtů nezahrnuje "
                                      "a sešit také ne (buňka je text)."));
            ++mimoSouctuPolozek;
        } else if (vzorecPlati) {
            // The formula rounds to cents as the stored price is, e.g. ROUND(I2*J2,2) for the
            // first item.
            vzorec = "ROUND(" + Bunka(sMnozstvi, r) + '*' + Bunka(sJCena, r) + ",2)";
            z.Vzorec(list, r, sCena, vzorec, cena.Cislo(), penize);
        } else {
            // A shaded constant: the stored price the totals use, with a comment giving its exact
            // digits when a double cannot hold them.
            z.Cislo(list, r, sCena, cena.Cislo(), ulozenaCena);
            if (PlatnychCislic(cena) > 15)
                z.Komentar(list, r, sCena,
                           QStringLiteral("Přesná cena je %1; číslo tabulkového procesoru pojme jen 15 platných "
                                          "číslic.")
                               .arg(cena.PresnyText()));
            ++ulozenych;
        }
        const TCastka sazba = a.Castka(TAtributy::SazbaDPH);
        // The rate is a plain number cell; the recapitulation's SUMIFS compare it with the rate's
        // exact digits.
        z.Cislo(list, r, sSazbaDPH, sazba.Cislo());
        z.Text(list, r, sKlicDilu, c.Klic.constData());
        // A known rate adds the item's price to its part's sum for that rate; with -1 the price
        // adds nowhere.
        const int misto = mistoSazby(sazba);
        if (misto >= 0)
            polozkyRadku[static_cast<size_t>(p.Dil) * pocetSazeb + static_cast<size_t>(misto)] += cena;
    }
    worksheet_freeze_panes(list, 1, 0);
    // The filter covers the header and every item row through KlicDilu, and one row below the
    // header when there are no items.
    z.Over(worksheet_autofilter(list, 0, 0, static_cast<lxw_row_t>(std::max(posledni, 1)), sKlicDilu));

    // ------------------------------------------------ recapitulation
    // Columns: kind, Cislo, Nazev, one base per rate, base, VAT, total, key, parent key.
    const int sZaklady = 3;
    // Rate columns start at D after kind, number and name: with two rates D and E, then base F,
    // VAT G, total H, key I, parent key J.
    const int sZaklad = sZaklady + static_cast<int>(pocetSazeb);
    const int sDph = sZaklad + 1;
    const int sCelkem = sDph + 1;
    const int sKlic = sCelkem + 1;
    const int sNadrazeny = sKlic + 1;
    // Rows 0 to 3 hold the heading and notes, row 4 the column titles; data rows start at index 5,
    // row 6 in formulas.
    const int prvniRadek = 5;
    const std::vector<int>& radky = rozsah.Radky();
    const int posledniRadek = prvniRadek + static_cast<int>(radky.size()) - 1;

    z.Text(rekapitulace, 0, 0, QStringLiteral("Stavba"), tucne);
    z.Text(rekapitulace, 0, 2, rozsah.Stavba(), tucne);
    z.Text(rekapitulace, 1, 0, QStringLiteral("Zhotovitel"));
    z.Text(rekapitulace, 1, 2, rozsah.Zhotovitel());
    z.Text(rekapitulace, 2, 0, QStringLiteral("Rozsah"));
    z.Text(rekapitulace, 2, 2, rozsah.Popis());
    // The notes explain the shaded cells of the item sheet, only when there are any.
    QStringList poznamky;
    if (ulozenych > 0)
        poznamky << QStringLiteral("Podbarvené ceny na listu Položky (%1) nejsou vzorcem: soubor u nich ukládá jinou "
                                   "cenu než množství × cenu za jednotku, a součty počítají s uloženou cenou.")
                        .arg(ulozenych);
    if (mimoSouctuPolozek > 0 || presnychTextu > 0)
        poznamky << QStringLiteral("Červeně podbarvené buňky na listu Položky jsou text s přesnými číslicemi: ceny "
                                   "10^15 a víc, které součty nezahrnují (%1), a čísla delší než 15 platných číslic "
                                   "(%2).")
                        .arg(mimoSouctuPolozek)
                        .arg(presnychTextu);
    if (!poznamky.isEmpty())
        z.Text(rekapitulace, 3, 2, poznamky.join(u' '));
    const QString nadpisy[] = {QStringLiteral("Prvek"), QStringLiteral("Číslo"), QStringLiteral("Název")};
    for (int s = 0; s < sZaklady; ++s)
        z.Text(rekapitulace, 4, s, nadpisy[s], hlavicka);
    for (size_t i = 0; i < pocetSazeb; ++i)
        z.Text(rekapitulace, 4, sZaklady + static_cast<int>(i), NazevSazby(poradiSazeb[i]), hlavicka);
    z.Text(rekapitulace, 4, sZaklad, QStringLiteral("Základ bez DPH"), hlavicka);
    z.Text(rekapitulace, 4, sDph, QStringLiteral("DPH"), hlavicka);
    z.Text(rekapitulace, 4, sCelkem, QStringLiteral("Celkem s DPH"), hlavicka);
    z.Text(rekapitulace, 4, sKlic, QStringLiteral("Klic"), hlavicka);
    z.Text(rekapitulace, 4, sNadrazeny, QStringLiteral("Nadrazeny"), hlavicka);
    z.Over(worksheet_set_column(rekapitulace, 0, 0, 9, nullptr));
    z.Over(worksheet_set_column(rekapitulace, 1, 1, 10, nullptr));
    z.Over(worksheet_set_column(rekapitulace, 2, 2, 50, nullptr));
    // Rate bases through the total get the money format as column default.
    z.Over(worksheet_set_column(rekapitulace, sZaklady, static_cast<lxw_col_t>(sCelkem), 16, penize));
    z.Over(worksheet_set_column(rekapitulace, static_cast<lxw_col_t>(sKlic), static_cast<lxw_col_t>(sNadrazeny), 10,
                                nullptr));
    z.Over(worksheet_set_row(rekapitulace, 4, 30, nullptr));
    worksheet_freeze_panes(rekapitulace, prvniRadek, 0);

    // What a row holds beyond its children and its own items: the costs of
    // a bill, exactly, from the totals.
    std::vector<TCastka> naklady(static_cast<size_t>(pocetRadku) * pocetSazeb);
    // naklady is the row's own base per rate, minus its covered children's, minus its own items'
    // prices: what neither items nor children account for, e.g. a row of 1000 with children of 900
    // and no items keeps 100.
    for (const int r : radky) {
        TCastka* vlastni = &naklady[static_cast<size_t>(r) * pocetSazeb];
        for (const TRekapitulace::TSazba& s : rek.Soucty(r).Sazby)
            if (const int misto = mistoSazby(s.Sazba); misto >= 0)
                vlastni[misto] += s.Zaklad;
        // Only children inside the range are subtracted; a child outside stays part of its
        // parent's costs.
        for (const int d : rek.Deti(r))
            if (rozsah.Obsahuje(d))
                for (const TRekapitulace::TSazba& s : rek.Soucty(d).Sazby)
                    if (const int misto = mistoSazby(s.Sazba); misto >= 0)
                        vlastni[misto] -= s.Zaklad;
        for (size_t k = 0; k < pocetSazeb; ++k)
            vlastni[k] -= polozkyRadku[static_cast<size_t>(r) * pocetSazeb + k];
    }
    // The bases as the formulas give them, children before their parents,
    // exactly: the values shown before the spreadsheet recomputes.
    std::vector<TCastka> zaklady(static_cast<size_t>(pocetRadku) * pocetSazeb);
    // A row's base gets its items and costs, then its children's bases, so once the children are
    // in it equals the row's own base for the rate as Soucty gives it.
    for (auto it = radky.rbegin(); it != radky.rend(); ++it) {
        const size_t r = static_cast<size_t>(*it);
        for (size_t k = 0; k < pocetSazeb; ++k)
            zaklady[r * pocetSazeb + k] += polozkyRadku[r * pocetSazeb + k] + naklady[r * pocetSazeb + k];
        const int rodic = rek.Rodic(*it);
        // The range's top row passes nothing to a parent, even one the range holds.
        if (rozsah.Obsahuje(rodic) && *it != rozsah.Radek())
            for (size_t k = 0; k < pocetSazeb; ++k)
                zaklady[static_cast<size_t>(rodic) * pocetSazeb + k] += zaklady[r * pocetSazeb + k];
    }

    // An absolute range over the item rows of a column, e.g. 'Položky'!$K$2:$K$101 for 100 prices;
    // with no items it still names row 2.
    auto sloupecPolozek = [&](int sloupec) {
        const std::string pismena = Sloupec(sloupec);
        return "'Položky'!$" + pismena + "$2:$" + pismena + "$" + std::to_string(std::max(posledni, 1) + 1);
    };
    const std::string polozkyCena = sloupecPolozek(sCena);
    const std::string polozkyKlic = sloupecPolozek(sKlicDilu);
    const std::string polozkySazba = sloupecPolozek(sSazbaDPH);
    // The parent-key column over all data rows, e.g. $J$6:$J$20, the criterion range for rows that
    // are not parts.
    const std::string nadrazene = "$" + Sloupec(sNadrazeny) + "$" + std::to_string(prvniRadek + 1) + ":$"
        + Sloupec(sNadrazeny) + "$" + std::to_string(posledniRadek + 1);
    int radekListu = prvniRadek;
    // Recapitulation row to sheet row, for the cover sheet's references; -1 for rows not written.
    std::vector<int> radekNaListu(static_cast<size_t>(pocetRadku), -1);
    for (const int r : radky) {
        radekNaListu[static_cast<size_t>(r)] = radekListu;
        const TRekapitulace::TDruh druh = rek.Druh(r);
        // Depth capped at 3, the deepest indent format.
        const int uroven = std::min(rozsah.Uroven(r), 3);
        const bool tucny = uroven == 0;
        z.Text(rekapitulace, radekListu, 0, TRekapitulace::NazevDruhu(druh), tucny ? tucne : nullptr);
        z.Text(rekapitulace, radekListu, 1, rek.Cislo(r), tucny ? tucne : nullptr);
        z.Text(rekapitulace, radekListu, 2, rek.Nazev(r), odsazeni[uroven]);
        z.Text(rekapitulace, radekListu, sKlic, rek.Klic(r));
        const int rodic = rek.Rodic(r);
        // A parent outside the range leaves the parent key empty, so no row of the sheet sums this
        // one by key.
        if (rozsah.Obsahuje(rodic))
            z.Text(rekapitulace, radekListu, sNadrazeny, rek.Klic(rodic));
        // The key cell with its column fixed, e.g. $I8, the value SUMIFS look for.
        const std::string klic = "$" + Sloupec(sKlic) + std::to_string(radekListu + 1);
        TCastka dph;
        TCastka zaklad;
        std::string vzorecDph;
        for (size_t k = 0; k < pocetSazeb; ++k) {
            const int sloupec = sZaklady + static_cast<int>(k);
            const size_t i = static_cast<size_t>(r) * pocetSazeb + k;
            const std::string sazba = CisloVeVzorci(poradiSazeb[k]);
            // A part sums the item prices with its key and this rate; any other row sums this
            // column over the rows whose parent key is its key, e.g.
            // SUMIFS(D$6:D$20,$J$6:$J$20,$I8).
            if (druh == TRekapitulace::TDruh::Dil)
                vzorec = "SUMIFS(" + polozkyCena + "," + polozkyKlic + "," + klic + "," + polozkySazba + "," + sazba
                    + ")";
            else
                vzorec = "SUMIFS(" + Sloupec(sloupec) + "$" + std::to_string(prvniRadek + 1) + ":" + Sloupec(sloupec)
                    + "$" + std::to_string(posledniRadek + 1) + "," + nadrazene + "," + klic + ")";
            // Non-zero costs are added as a constant; a negative one's text brings its own minus,
            // e.g. +100 or -25.5.
            if (!naklady[i].JeNula())
                vzorec += (naklady[i] < TCastka() ? "" : "+") + CisloVeVzorci(naklady[i]);
            // The cached value is the exact base from zaklady; top rows use the bold format.
            z.Vzorec(rekapitulace, radekListu, sloupec, vzorec, zaklady[i].Cislo(), tucny ? tucnePenize : penize);
            zaklad += zaklady[i];
            // A zero rate adds no VAT, to the formula or to the cache.
            if (!poradiSazeb[k].JeNula()) {
                TCastka dphSazby;
                // The cached VAT adds TCastka::Dph of each rate's base; a rate where it returns
                // false adds nothing to the cache.
                if (TCastka::Dph(zaklady[i], poradiSazeb[k], &dphSazby))
                    dph += dphSazby;
                if (!vzorecDph.empty())
                    vzorecDph += '+';
                // The sum of cents times the rate is the VAT in cents: rounded
                // to a whole number, the spreadsheet's double has no fraction
                // of a cent to lose.
                vzorecDph += "ROUND(" + Bunka(sloupec, radekListu) + "*" + sazba + ",0)/100";
            }
        }
        // No rates: the constant 0; otherwise the sum of the row's rate columns, e.g. SUM(D6:E6).
        vzorec = pocetSazeb == 0 ? std::string("0")
                                 : "SUM(" + Bunka(sZaklady, radekListu) + ":" + Bunka(sZaklad - 1, radekListu) + ")";
        z.Vzorec(rekapitulace, radekListu, sZaklad, vzorec, zaklad.Cislo(), tucny ? tucnePenize : penize);
        z.Vzorec(rekapitulace, radekListu, sDph, vzorecDph.empty() ? std::string("0") : vzorecDph, dph.Cislo(),
                 tucny ? tucnePenize : penize);
        // The total rounds base plus VAT to cents, e.g. ROUND(F6+G6,2).
        vzorec = "ROUND(" + Bunka(sZaklad, radekListu) + "+" + Bunka(sDph, radekListu) + ",2)";
        z.Vzorec(rekapitulace, radekListu, sCelkem, vzorec, (zaklad + dph).Cislo(), tucny ? tucnePenize : penize);
        ++radekListu;
    }

    // ------------------------------------------------ cover sheet
    const TKryciList::TUdaje udaje = TKryciList::Sestav(rozsah);
    TOdkazyRekapitulace odkazy;
    // Each top row the cover sheet covers, as its row on the recapitulation sheet.
    for (const int r : udaje.Radky)
        odkazy.Radky.push_back(radekNaListu[static_cast<size_t>(r)]);
    // A rate's base column, or -1 for a rate with none; the lambda refers to locals of Xlsx and is
    // used only by ZapisKryciList below.
    odkazy.SloupecSazby = [&](const TCastka& sazba) {
        const int misto = mistoSazby(sazba);
        return misto < 0 ? -1 : sZaklady + misto;
    };
    odkazy.Zaklad = sZaklad;
    odkazy.Dph = sDph;
    odkazy.Celkem = sCelkem;
    ZapisKryciList(z, wb, kryci, udaje, odkazy, hlavicka);
    worksheet_activate(kryci);

    // workbook_close writes and frees the workbook, so the unique_ptr gives it up first and frees
    // nothing afterwards.
    const lxw_error chyba = workbook_close(sesit.release());
    if (chyba != LXW_NO_ERROR)
        Selhani(path, chyba);
    // The library's file is read whole and written to the path only now, after the workbook is
    // complete.
    QFile hotovy(docasna.filePath(QStringLiteral("sesit.xlsx")));
    if (!hotovy.open(QIODevice::ReadOnly))
        throw EVymena(QStringLiteral("Sešit \"%1\" nelze vytvořit: %2").arg(path, hotovy.errorString()));
    const QByteArray bajty = hotovy.readAll();
    ZapisSoubor(path, bajty.constData(), static_cast<size_t>(bajty.size()));
    return upozorneni;
}

void TExport::ZapisSoubor(const QString& path, const char* data, size_t size)
{
    try {
        // TAtomicFile takes the data with Write and finishes with Commit; its EXmlError becomes
        // EVymena naming the path.
        TAtomicFile file(path);
        file.Write(data, size);
        file.Commit();
    } catch (const EXmlError& e) {
        throw EVymena(QStringLiteral("Soubor \"%1\" nelze zapsat: %2").arg(path, e.Reason()));
    }
}
