/*
 * Writes the rows of a grid or tree view to a file as XLSX, HTML, CSV or tab-separated text in
 * UTF-8 or UTF-16, and builds the tab text and HTML that a copy takes. Zapis hands off to
 * ZapisXlsx or ZapisText by the TFormat that FormatSouboru reads off the suffix. Both pull rows
 * one at a time from the caller's TDalsiRadek and send bytes through TVystup, and Hotovo is the
 * last call of either. The text formats share Hlavicky and Texty, and the page shares HtmlZacatek
 * and HtmlRadek with the clipboard's Html. The XLSX is built by libxlsxwriter in a temporary
 * folder and copied into the target only once it is closed.
 */
#include "exchange/TExportZobrazeni.h"

#include "document/EXmlError.h"
#include "document/TAtomicFile.h"
#include "document/TCsv.h"
#include "document/TRecordTable.h"
#include "exchange/EVymena.h"
#include "exchange/TCiselnaLokalizaceC.h"

#include <QFile>
#include <QStringEncoder>
#include <QTemporaryDir>
#include <xlsxwriter.h>
#include <map>
#include <memory>

namespace {

// The caption of the first column that a tree view gets in Hlavicky; the column holds each row's
// level counted from 1.
const QString Uroven = QStringLiteral("Úroveň");
/// The rows of a sheet, the header's included.
constexpr int RadkuListu = 1048576;
/// The characters a sheet's cell holds.
constexpr int ZnakuBunky = 32767;

/// A tab or a line break would start another cell or row of a text.
QString BezOddelovacu(QString text)
{
    // Each character is replaced one for one, so the length stays: a CRLF becomes two spaces, and
    // "a\tb" becomes "a b".
    for (QChar& c : text)
        if (c == u'\t' || c == u'\n' || c == u'\r')
            c = u' ';
    return text;
}

/// A text an office suite would take for a number or a date ("030001000"
/// losing its zero, "1.2" becoming a date): digits with signs, points,
/// commas, slashes, colons or spaces only. It is marked as a text.
bool VypadaJakoCislo(const QString& text)
{
    // At least one ASCII digit is needed, so "-", "/" or an empty text is no number. Any character
    // outside the set below, a digit of another script included, ends the test with false. "1e5"
    // and "12 %" pass, since the set holds e, E and %.
    bool cislice = false;
    for (const QChar c : text) {
        if (c.isDigit() && c.unicode() < 0x80)
            cislice = true;
        else if (!QStringView(u" \u00A0.,-+/:%eE").contains(c))
            return false;
    }
    return cislice;
}

/// The marker that the office suites honour in a CSV or a tab-separated
/// text: a formula giving the text, so that its zeros stay.
QString JakoText(const QString& text)
{
    // For "030" this gives ="030", which the spreadsheet shows as 030 with its zero.
    return QStringLiteral("=\"") + text + u'"';
}

// The deleter of the workbook's unique_ptr, so that a throw between workbook_new_opt and
// workbook_close frees the workbook. ZapisXlsx releases the pointer before workbook_close, which
// frees the workbook itself.
struct TUvolneniSesitu {
    void operator()(lxw_workbook* sesit) const { lxw_workbook_free(sesit); }
};

} // namespace

/// The target file written through TAtomicFile, its failures as EVymena.
class TExportZobrazeni::TVystup final {
public:
    explicit TVystup(const QString& path)
        : FPath(path)
    {
        // A failure to open the target already throws here as EVymena, so Zapis and Hotovo only
        // ever run with FSoubor set.
        Chran([&] { FSoubor = std::make_unique<TAtomicFile>(path); });
    }

    void Zapis(const QByteArray& bajty)
    {
        Chran([&] { FSoubor->Write(bajty); });
    }

    void Hotovo()
    {
        // Called by both writers after their final Zapis; a throw anywhere before it never reaches
        // the commit.
        Chran([&] { FSoubor->Commit(); });
    }

private:
    // Only EXmlError, the failure TAtomicFile reports, becomes EVymena with the path; any other
    // exception passes through unchanged.
    template <typename F> void Chran(F f)
    {
        try {
            f();
        } catch (const EXmlError& e) {
            throw EVymena(QStringLiteral("Soubor \"%1\" nelze zapsat: %2").arg(FPath, e.Reason()));
        }
    }

    QString FPath;
    std::unique_ptr<TAtomicFile> FSoubor;
};

TExportZobrazeni::TExportZobrazeni(QString nazev, QStringList sloupce, bool strom)
    : FNazev(std::move(nazev))
    , FSloupce(std::move(sloupce))
    , FStrom(strom)
{
}

QString TExportZobrazeni::Filtr()
{
    // The two other texts have suffixes of their own: the name alone tells
    // every format, whatever dialog asked for it.
    return QStringLiteral("Sešit Excel (XLSX)|*.xlsx|Stránka HTML|*.html;*.htm|Text oddělený tabulátory|*.txt|"
                          "CSV oddělené středníky|*.csv|Text Unicode (UTF-16)|*.utf16.txt|"
                          "Text UTF-8 se značkou BOM|*.utf8.txt");
}

TExportZobrazeni::TFormat TExportZobrazeni::FormatSouboru(const QString& path)
{
    // The name is lower-cased first, so "Data.XLSX" is XLSX. The specific suffixes are tested
    // before the fallback, so "a.utf16.txt" is UTF-16, while "a.txt" or a name with no suffix
    // falls through to tab-separated UTF-8.
    const QString jmeno = path.toLower();
    if (jmeno.endsWith(QStringLiteral(".xlsx")))
        return TFormat::Xlsx;
    if (jmeno.endsWith(QStringLiteral(".html")) || jmeno.endsWith(QStringLiteral(".htm")))
        return TFormat::Html;
    if (jmeno.endsWith(QStringLiteral(".csv")))
        return TFormat::Csv;
    if (jmeno.endsWith(QStringLiteral(".utf16.txt")))
        return TFormat::Utf16;
    if (jmeno.endsWith(QStringLiteral(".utf8.txt")))
        return TFormat::Utf8;
    return TFormat::Text;
}

void TExportZobrazeni::Zapis(const QString& path, TFormat format, const TDalsiRadek& dalsi) const
{
    if (format == TFormat::Xlsx)
        ZapisXlsx(path, dalsi);
    else
        ZapisText(path, format, dalsi);
}

QStringList TExportZobrazeni::Hlavicky() const
{
    // For a tree the level column comes first, so each row's texts sit one place to the right of
    // its Bunky.
    return FStrom ? QStringList{Uroven} + FSloupce : FSloupce;
}

QStringList TExportZobrazeni::Texty(const TRadek& radek, bool odsadit, bool oznacit) const
{
    QStringList texty;
    texty.reserve(radek.Bunky.size() + 1);
    if (FStrom)
        texty << QString::number(radek.Uroven + 1);
    for (qsizetype i = 0; i < radek.Bunky.size(); ++i) {
        QString text = BezOddelovacu(radek.Bunky[i].Text);
        // Only the first cell of a tree row is indented, by two spaces per level: level 2 turns
        // "Zdi" into "    Zdi", beside a level column of 3. The spaces come before the number
        // test, which lets spaces through.
        if (odsadit && FStrom && i == 0)
            text.prepend(QString(2 * radek.Uroven, u' '));
        // A cell with a Cislo is a real number and stays bare; only a text that merely looks
        // numeric is wrapped.
        if (oznacit && radek.Bunky[i].Cislo.isEmpty() && VypadaJakoCislo(text))
            text = JakoText(text);
        texty << text;
    }
    return texty;
}

QString TExportZobrazeni::NazevListu(const QString& nazev)
{
    // A sheet's name holds no []:*?/\, neither starts nor ends with an
    // apostrophe, has at most 31 characters, and is not "History".
    QString list = nazev;
    // A control character is blanked too; simplified then folds each run of spaces into one.
    for (QChar& c : list)
        if (QStringView(u"[]:*?/\\").contains(c) || c.category() == QChar::Other_Control)
            c = u' ';
    list = list.simplified();
    while (list.startsWith(u'\''))
        list.remove(0, 1);
    // The cut comes after the leading apostrophes are removed and before the trailing ones,
    // because the cut can leave an apostrophe at the new end. For example, "'Rozpis: A/B'" becomes
    // "Rozpis A B".
    list = CutToCodePoints(list, 31).trimmed();
    while (list.endsWith(u'\''))
        list.chop(1);
    if (list.isEmpty() || list.compare(QLatin1String("History"), Qt::CaseInsensitive) == 0)
        list = QStringLiteral("Zobrazení");
    return list;
}

void TExportZobrazeni::ZapisText(const QString& path, TFormat format, const TDalsiRadek& dalsi) const
{
    TVystup vystup(path);
    // One encoder serves the whole file; only the UTF-16 format uses it, and every other text goes
    // out as UTF-8.
    QStringEncoder utf16(QStringConverter::Utf16LE);
    auto zapis = [&](const QString& text) {
        vystup.Zapis(format == TFormat::Utf16 ? QByteArray(utf16.encode(text)) : text.toUtf8());
    };
    // bunky is null for the header row, so captions are never written as numbers or marked. For a
    // tree, texty[0] is the level and b = i - 1 maps each later text to its cell, which leaves the
    // level (b = -1) to PridejBunku.
    auto csv = [&](const QStringList& texty, const QList<TBunka>* bunky) {
        QByteArray radek;
        for (qsizetype i = 0; i < texty.size(); ++i) {
            if (i > 0)
                radek += ';';
            // A number with a decimal comma and no grouping, as a Czech spreadsheet reads it.
            const qsizetype b = FStrom ? i - 1 : i;
            if (bunky && b >= 0 && !(*bunky)[b].Cislo.isEmpty()) {
                // The exact decimal goes out with only its point swapped: "-1234.5" becomes
                // -1234,5.
                radek += (*bunky)[b].Cislo.toLatin1().replace('.', ',');
                continue;
            }
            if (bunky && b >= 0 && VypadaJakoCislo(texty[i])) {
                // Of the few characters VypadaJakoCislo lets through none needs quoting.
                radek += JakoText(texty[i]).toUtf8();
                continue;
            }
            const QByteArray text = texty[i].toUtf8();
            // Every other text, the level and the captions included, is added by
            // TCsv::PridejBunku.
            TCsv::PridejBunku(radek, std::string_view(text.constData(), static_cast<size_t>(text.size())));
        }
        // Each line ends in CRLF, the header's too.
        vystup.Zapis(radek + "\r\n");
    };

    // The byte-order mark is U+FEFF through the UTF-16LE encoder for UTF-16, and the three UTF-8
    // bytes for CSV and UTF-8. Plain text and HTML get none; the page names its charset in its
    // head.
    if (format == TFormat::Utf16)
        zapis(QStringLiteral("\uFEFF"));
    else if (format == TFormat::Csv || format == TFormat::Utf8)
        vystup.Zapis("\xEF\xBB\xBF");
    QByteArray html;
    if (format == TFormat::Html) {
        HtmlZacatek(html);
        vystup.Zapis(html);
    } else if (format == TFormat::Csv) {
        csv(Hlavicky(), nullptr);
    } else {
        zapis(Hlavicky().join(u'\t') + QStringLiteral("\r\n"));
    }

    // One TRadek is reused for every call of dalsi, and html is cleared for each row, so memory
    // stays at one row whatever the view's size.
    TRadek radek;
    while (dalsi(radek)) {
        if (format == TFormat::Html) {
            html.clear();
            HtmlRadek(html, radek);
            vystup.Zapis(html);
        } else if (format == TFormat::Csv) {
            // CSV takes the texts unindented and unmarked, because csv marks them itself with the
            // cells at hand; the tab formats indent and mark here.
            csv(Texty(radek, false, false), &radek.Bunky);
        } else {
            zapis(Texty(radek, true, true).join(u'\t') + QStringLiteral("\r\n"));
        }
    }
    if (format == TFormat::Html)
        vystup.Zapis("</tbody>\n</table>\n</body>\n</html>\n");
    vystup.Hotovo();
}

void TExportZobrazeni::HtmlZacatek(QByteArray& out) const
{
    // Well-formed XML too, so that any reader of either takes it.
    out += "<!DOCTYPE html>\n<html>\n<head>\n<meta charset=\"utf-8\"/>\n<title>";
    out += FNazev.toHtmlEscaped().toUtf8();
    out += "</title>\n</head>\n<body>\n<table border=\"1\" cellspacing=\"0\">\n<thead>\n<tr>";
    // Captions are HTML-escaped like the title, so a "<" in a column name stays text.
    for (const QString& hlavicka : Hlavicky())
        out += "<th>" + hlavicka.toHtmlEscaped().toUtf8() + "</th>";
    out += "</tr>\n</thead>\n<tbody>\n";
}

void TExportZobrazeni::HtmlRadek(QByteArray& out, const TRadek& radek) const
{
    out += "<tr>";
    // The level cell is a plain number, never indented or marked.
    if (FStrom)
        out += "<td>" + QByteArray::number(radek.Uroven + 1) + "</td>";
    for (qsizetype i = 0; i < radek.Bunky.size(); ++i) {
        const TBunka& bunka = radek.Bunky[i];
        out += "<td";
        if (!bunka.Cislo.isEmpty()) {
            // The plain value beside the shown text, for whoever reads the page on.
            out += " style=\"text-align:right\" data-value=\"" + bunka.Cislo.toLatin1() + '"';
        } else {
            QByteArray styl;
            // Only the first cell of a tree row is padded, one em per level; a text at level 0
            // that looks like no number gets no style attribute.
            if (FStrom && i == 0 && radek.Uroven > 0)
                styl += "padding-left:" + QByteArray::number(radek.Uroven) + "em";
            if (VypadaJakoCislo(bunka.Text)) {
                // A text to the office suites that open a page: Excel by
                // its number format, LibreOffice by sdnum.
                styl += QByteArray(styl.isEmpty() ? "" : ";") + "mso-number-format:'\\@'";
                out += " sdnum=\"1029;0;@\"";
            }
            if (!styl.isEmpty())
                out += " style=\"" + styl + '"';
        }
        out += '>';
        // The shown text follows, escaped, in every case. A tab or line break in it stays inside
        // the td, unlike the tab text, where BezOddelovacu blanks it.
        out += bunka.Text.toHtmlEscaped().toUtf8();
        out += "</td>";
    }
    out += "</tr>\n";
}

// For a copy: no header row, cells indented but unmarked, and LF line ends instead of the CRLF of
// the file formats.
QString TExportZobrazeni::Text(const QList<TRadek>& radky) const
{
    QString text;
    for (const TRadek& radek : radky)
        text += Texty(radek, true, false).join(u'\t') + u'\n';
    return text;
}

// The same page that ZapisText writes, built whole in memory from the given rows.
QByteArray TExportZobrazeni::Html(const QList<TRadek>& radky) const
{
    QByteArray html;
    HtmlZacatek(html);
    for (const TRadek& radek : radky)
        HtmlRadek(html, radek);
    html += "</tbody>\n</table>\n</body>\n</html>\n";
    return html;
}

void TExportZobrazeni::ZapisXlsx(const QString& path, const TDalsiRadek& dalsi) const
{
    // Every libxlsxwriter failure becomes EVymena: a failed allocation as a Czech text, any other
    // error as lxw_strerror's text. A null from workbook_new_opt or workbook_add_worksheet counts
    // as a failed allocation.
    auto selhani = [&](lxw_error chyba) {
        throw EVymena(QStringLiteral("Sešit \"%1\" nelze vytvořit: %2")
                          .arg(path, chyba == LXW_ERROR_MEMORY_MALLOC_FAILED
                                   ? QStringLiteral("nedostatek paměti")
                                   : QString::fromUtf8(lxw_strerror(chyba))));
    };
    auto over = [&](lxw_error chyba) {
        if (chyba != LXW_NO_ERROR)
            selhani(chyba);
    };

    // Kept to the end of the function, so it spans every libxlsxwriter call and the close.
    const TCiselnaLokalizaceC cLokalizace;
    // The workbook and libxlsxwriter's own temporary files live in this folder, which
    // QTemporaryDir removes when the function returns, thrown or not. The target is opened only
    // after the workbook is complete.
    QTemporaryDir docasna;
    if (!docasna.isValid())
        throw EVymena(QStringLiteral("Sešit \"%1\" nelze vytvořit: dočasnou složku nelze vytvořit (%2).")
                          .arg(path, docasna.errorString()));
    const QString docasnyNazev = docasna.filePath(QStringLiteral("zobrazeni.xlsx"));
    const QByteArray docasnySoubor = QFile::encodeName(docasnyNazev);
    // Not const, because lxw_workbook_options takes a non-const char*; the array must outlive the
    // workbook.
    QByteArray docasnaSlozka = QFile::encodeName(docasna.path());
    lxw_workbook_options volby = {};
    volby.tmpdir = docasnaSlozka.data();
    volby.constant_memory = LXW_TRUE; // rows go to the disk as they come
    // In constant-memory mode libxlsxwriter takes rows only in increasing order, and the loop
    // below keeps that order: the captions at row 0, then each row once.
    std::unique_ptr<lxw_workbook, TUvolneniSesitu> sesit(workbook_new_opt(docasnySoubor.constData(), &volby));
    if (!sesit)
        selhani(LXW_ERROR_MEMORY_MALLOC_FAILED);
    lxw_workbook* wb = sesit.get();
    lxw_worksheet* list = workbook_add_worksheet(wb, NazevListu(FNazev).toUtf8().constData());
    if (!list)
        selhani(LXW_ERROR_MEMORY_MALLOC_FAILED);

    lxw_format* hlavicka = workbook_add_format(wb);
    format_set_bold(hlavicka);
    format_set_bottom(hlavicka, LXW_BORDER_THIN);
    std::map<int, lxw_format*> cisla;    // by the places the view shows
    std::map<int, lxw_format*> odsazeni; // by the level
    auto formatCisla = [&](const TBunka& bunka) {
        // As many places as the number has: a shown number keeps its zeros ("12.50").
        const qsizetype tecka = bunka.Cislo.indexOf(u'.');
        // The places are the digits after the point of the exact decimal: "12.50" gives 2 and the
        // mask "#,##0.00", while "1234" gives "#,##0". Capped at 12, one format is made per count
        // and then reused.
        int mist = tecka < 0 ? 0 : static_cast<int>(bunka.Cislo.size() - tecka - 1);
        mist = std::min(mist, 12);
        lxw_format*& format = cisla[mist];
        if (!format) {
            format = workbook_add_format(wb);
            const QByteArray maska = mist > 0 ? "#,##0." + QByteArray(mist, '0') : QByteArray("#,##0");
            format_set_num_format(format, maska.constData());
        }
        return format;
    };
    auto formatOdsazeni = [&](int uroven) -> lxw_format* {
        if (uroven <= 0)
            return nullptr;
        // Capped at 15, so level 15 and every deeper level share one format; level 0 gets none.
        lxw_format*& format = odsazeni[std::min(uroven, 15)];
        if (!format) {
            format = workbook_add_format(wb);
            format_set_indent(format, static_cast<uint8_t>(std::min(uroven, 15)));
        }
        return format;
    };
    auto text = [&](int r, int s, const QString& hodnota, lxw_format* format) {
        // An empty text writes no cell at all.
        if (hodnota.isEmpty())
            return;
        QString bunka = hodnota;
        if (bunka.size() > ZnakuBunky)
            bunka.truncate(bunka[ZnakuBunky - 1].isHighSurrogate() ? ZnakuBunky - 1 : ZnakuBunky);
        over(worksheet_write_string(list, static_cast<lxw_row_t>(r), static_cast<lxw_col_t>(s),
                                    bunka.toUtf8().constData(), format));
    };

    const QStringList hlavicky = Hlavicky();
    for (int s = 0; s < hlavicky.size(); ++s) {
        // The width comes from the caption: "Cena" (4 characters) gets the minimum of 8, and a
        // 13-character caption gets 17.
        over(worksheet_set_column(list, static_cast<lxw_col_t>(s), static_cast<lxw_col_t>(s),
                                  std::max<double>(8, hlavicky[s].size() + 4), nullptr));
        text(0, s, hlavicky[s], hlavicka);
    }
    // Row 0, the captions, stays in view when scrolling.
    worksheet_freeze_panes(list, 1, 0);

    int r = 0;
    TRadek radek;
    while (dalsi(radek)) {
        // r is the sheet row, with the captions at 0, so 1048575 data rows fit. The next row
        // throws before any byte reaches the target.
        if (++r >= RadkuListu)
            throw EVymena(QStringLiteral("Sešit \"%1\" nelze vytvořit: řádků je víc, než list sešitu XLSX pojme "
                                         "(%2). Exportujte do textu nebo CSV.")
                              .arg(path)
                              .arg(RadkuListu - 1));
        int s = 0;
        if (FStrom)
            over(worksheet_write_number(list, static_cast<lxw_row_t>(r), static_cast<lxw_col_t>(s++),
                                        radek.Uroven + 1, nullptr));
        for (qsizetype i = 0; i < radek.Bunky.size(); ++i, ++s) {
            const TBunka& bunka = radek.Bunky[i];
            if (!bunka.Cislo.isEmpty())
                over(worksheet_write_number(list, static_cast<lxw_row_t>(r), static_cast<lxw_col_t>(s),
                                            bunka.Cislo.toDouble(), formatCisla(bunka)));
            else
                text(r, s, bunka.Text, FStrom && i == 0 ? formatOdsazeni(radek.Uroven) : nullptr);
        }
    }

    // workbook_close frees the workbook whatever its result, so the pointer is released first to
    // keep the deleter from freeing it again.
    over(workbook_close(sesit.release()));
    QFile hotovy(docasnyNazev);
    if (!hotovy.open(QIODevice::ReadOnly))
        throw EVymena(QStringLiteral("Sešit \"%1\" nelze vytvořit: %2").arg(path, hotovy.errorString()));
    // Copied a piece at a time: the workbook is never whole in memory.
    TVystup vystup(path);
    while (!hotovy.atEnd()) {
        // The file is read 1 MiB at a time; an empty piece with an error set is a read failure,
        // not the end.
        const QByteArray kus = hotovy.read(1 << 20);
        if (kus.isEmpty() && hotovy.error() != QFile::NoError)
            throw EVymena(QStringLiteral("Sešit \"%1\" nelze vytvořit: %2").arg(path, hotovy.errorString()));
        vystup.Zapis(kus);
    }
    vystup.Hotovo();
}
