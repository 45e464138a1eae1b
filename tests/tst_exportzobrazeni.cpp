/*
 * Tests the export of what a table or tree view shows, to files in six formats and to the
 * clipboard. Each test builds a view (TMrizka, a filtered and sorted grid with a hidden and a
 * moved column, or TStrom, a collapsed three-level tree) and installs TExportPohledu on it. It
 * exports either through the menu action, with TRecordingDialogService answering the file dialog,
 * or straight through Exportuj. The file is then read back per format into a TTabulka, and
 * Porovnej compares it cell by cell with what the view shows. Each text reader first checks the
 * byte order mark its format must carry and returns an empty table when it is wrong, so a wrong
 * encoding fails the row count.
 */
#include "TGuiTestMain.h"
#include "TRecordingDialogService.h"
#include "TTestSheets.h"
#include "document/TCsv.h"
#include "document/TCteniCsv.h"
#include "document/TRecordTable.h"
#include "exchange/TExportZobrazeni.h"
#include "exchange/TSesit.h"
#include "treelist/TExportPohledu.h"
#include "treelist/TRecordTableModel.h"
#include "treelist/TTreeTableModel.h"

#include <QAction>
#include <QApplication>
#include <QBuffer>
#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QHeaderView>
#include <QMenu>
#include <QMimeData>
#include <QPixmap>
#include <QRegularExpression>
#include <QIcon>
#include <QSortFilterProxyModel>
#include <QStandardItemModel>
#include <QStringDecoder>
#include <QTableView>
#include <QTreeView>
#include <QXmlStreamReader>
#include <optional>

using TFormat = TExportZobrazeni::TFormat;
// Lets TFormat be a column type of the QTest data tables and be read with QFETCH.
Q_DECLARE_METATYPE(TExportZobrazeni::TFormat)

namespace {

/// A cell read back: its text, or its number where the file has one.
struct TCteno {
    // Filled for every cell that is not read back as a number, and always for the header row.
    QString Text;
    // Porovnej requires both sides to agree on whether this is set, then compares the numbers
    // instead of the texts.
    std::optional<double> Cislo;
};
using TTabulka = QList<QList<TCteno>>;

/// The items of a bill in a grid as the window builds one: a record table's
/// model under a sorting, filtering proxy; a hidden column and a moved one.
struct TMrizka {
    // Field indexes of the record table, also the model's column numbers, because the columns
    // below are built in the same order.
    enum { Kod, Popis, Mnozstvi, JCena, Poznamka };

    // Popis keeps at most 200 characters, which longTextsWhole relies on.
    TRecordTable Tabulka{QStringLiteral("POL"),
                         {{QStringLiteral("Kod"), TFieldType::String, 20},
                          {QStringLiteral("Popis"), TFieldType::String, 200},
                          {QStringLiteral("Mnozstvi"), TFieldType::Float},
                          {QStringLiteral("JCena"), TFieldType::Float},
                          {QStringLiteral("Poznamka"), TFieldType::String, 50}}};
    // Built in the constructor body, after the rows exist. Members are destroyed in reverse order:
    // the view goes before the proxy, the proxy before the model, and the model before the table
    // it reads.
    std::unique_ptr<TRecordTableModel> Model;
    QSortFilterProxyModel Proxy;
    QTableView View;

    TMrizka()
    {
        // The texts test the writers: quotes, angle brackets and an ampersand for HTML, cells
        // starting with = or + for CSV, a code with a leading zero, and one row the filter must
        // drop.
        const QList<std::tuple<QString, QString, double, double, QString>> radky = {
            {"0012", "Výkop jámy \"A\" <ručně> & odvoz", 12.5, 1234567.5, "a"},
            {"011", "=SUM(A1:A9)", 3, -250.25, "b"},
            {"012", "Vyřazeno: nemá být vidět", 1, 99, "c"},
            {"013", "+420 a @zavináč", 0.125, 0, "d"},
            {"014", "Žluťoučký kůň úpěl", 1000, 12.1, "e"},
        };
        // Append adds a record, and the two-argument SetValue calls right after it fill that
        // record.
        for (const auto& [kod, popis, mnozstvi, jcena, poznamka] : radky) {
            Tabulka.Append();
            Tabulka.SetValue(Kod, kod);
            Tabulka.SetValue(Popis, popis);
            Tabulka.SetValue(Mnozstvi, mnozstvi);
            Tabulka.SetValue(JCena, jcena);
            Tabulka.SetValue(Poznamka, poznamka);
        }
        QList<TRecordTableModel::TColumn> sloupce(5);
        const QStringList pole = {"Kod", "Popis", "Mnozstvi", "JCena", "Poznamka"};
        const QStringList titulky = {"Kód", "Popis", "Množství", "J. cena", "Poznámka"};
        for (int i = 0; i < 5; ++i) {
            sloupce[i].Name = pole[i];
            sloupce[i].Field = pole[i];
            sloupce[i].Caption = titulky[i];
        }
        // The view shows the quantity with 3 decimals and the price with 2. Ocekavano reads the
        // display text, so the expected texts follow whatever the model formats.
        sloupce[Mnozstvi].Decimals = 3;
        sloupce[JCena].Decimals = 2;
        sloupce[Mnozstvi].RightHeader = sloupce[JCena].RightHeader = true;
        Model = std::make_unique<TRecordTableModel>(Tabulka, sloupce);
        Proxy.setSourceModel(Model.get());
        // The negative lookahead drops rows whose description starts with "Vyřazeno", so 4 of the
        // 5 rows stay.
        Proxy.setFilterKeyColumn(Popis);
        Proxy.setFilterRegularExpression(QStringLiteral("^(?!Vyřazeno)"));
        // Sorting by ValueRole orders the prices as numbers, not as their formatted texts.
        // Descending, that gives 1234567.5, 12.1, 0, -250.25.
        Proxy.setSortRole(TRecordTableModel::ValueRole);
        View.setModel(&Proxy);
        View.setSelectionBehavior(QAbstractItemView::SelectRows);
        View.setSelectionMode(QAbstractItemView::ExtendedSelection);
        View.setSortingEnabled(true);
        View.sortByColumn(JCena, Qt::DescendingOrder);
        // The note column stays in the model but must not appear in any export.
        View.setColumnHidden(Poznamka, true);
        // Moves the price to visual position 0, so the shown columns become JCena, Kod, Popis,
        // Mnozstvi.
        View.horizontalHeader()->moveSection(View.horizontalHeader()->visualIndex(JCena), 0);
        // Puts a TExportPohledu child on the view; the tests reach it with findChild.
        TExportPohledu::Instaluj(&View);
    }

    // The columns whose values the number-keeping formats must write as numbers.
    static bool Ciselny(int sloupec) { return sloupec == Mnozstvi || sloupec == JCena; }

    /// The shown columns in the header's order.
    QList<int> Sloupce() const
    {
        // Walks visual positions and maps each to its logical column, skipping hidden ones. Here
        // that gives [3, 0, 1, 2].
        QList<int> sloupce;
        for (int v = 0; v < View.horizontalHeader()->count(); ++v)
            if (!View.isColumnHidden(View.horizontalHeader()->logicalIndex(v)))
                sloupce << View.horizontalHeader()->logicalIndex(v);
        return sloupce;
    }

    /// What the view shows, cell for cell; numbers for a file that keeps them.
    TTabulka Ocekavano(bool cisla) const
    {
        // Row 0 holds the source model's captions, never numbers.
        TTabulka tabulka(1);
        for (const int s : Sloupce())
            tabulka[0] << TCteno{Model->headerData(s, Qt::Horizontal).toString(), {}};
        // Proxy rows come in filtered, sorted order. The proxy does not reorder columns, so the
        // logical column s indexes it directly.
        for (int r = 0; r < Proxy.rowCount(); ++r) {
            QList<TCteno> radek;
            for (const int s : Sloupce()) {
                const QModelIndex index = Proxy.index(r, s);
                // With cisla, number columns expect the raw ValueRole value and all others the
                // display text.
                if (cisla && Ciselny(s))
                    radek << TCteno{{}, index.data(TRecordTableModel::ValueRole).toDouble()};
                else
                    radek << TCteno{index.data().toString(), {}};
            }
            tabulka << radek;
        }
        return tabulka;
    }
};

// An unreadable or missing file gives an empty array. The readers then find no byte order mark and
// return an empty table.
QByteArray Obsah(const QString& path)
{
    QFile soubor(path);
    return soubor.open(QIODevice::ReadOnly) ? soubor.readAll() : QByteArray();
}

/// A cell as an office suite reads it: the formula ="…" that marks a text
/// gives the text.
QString BezZnacky(const QString& text)
{
    // Undoes the ="…" mark, e.g. ="030001000" gives 030001000. The size check keeps a lone =" from
    // being cut to a negative length.
    return text.startsWith(QLatin1String("=\"")) && text.endsWith(u'"') && text.size() >= 3 ? text.mid(2, text.size() - 3)
                                                                                          : text;
}

// Rows end in CRLF, and the final CRLF leaves an empty last piece, which is dropped. Cells are
// separated by tabs. With znacky, ="…" marks are removed.
TTabulka Radky(const QString& text, bool znacky = false)
{
    TTabulka tabulka;
    QStringList radky = text.split(QStringLiteral("\r\n"));
    if (!radky.isEmpty() && radky.last().isEmpty())
        radky.removeLast();
    for (const QString& radek : std::as_const(radky)) {
        QList<TCteno> bunky;
        for (const QString& text : radek.split(u'\t'))
            bunky << TCteno{znacky ? BezZnacky(text) : text, {}};
        tabulka << bunky;
    }
    return tabulka;
}

/// The table of an HTML page as the export writes it: every <tr> a row,
/// every <th> or <td> a cell.
TTabulka HtmlTabulka(const QByteArray& html)
{
    // Reads the page as XML, so it needs well-formed markup. A parse error is only logged; the row
    // comparison then shows the damage.
    TTabulka tabulka;
    QXmlStreamReader xml(html);
    while (!xml.atEnd()) {
        xml.readNext();
        if (!xml.isStartElement())
            continue;
        if (xml.name() == u"tr")
            tabulka.append(QList<TCteno>());
        else if (xml.name() == u"td" || xml.name() == u"th")
            tabulka.last() << TCteno{xml.readElementText(), {}};
    }
    if (xml.hasError())
        qWarning() << xml.errorString();
    return tabulka;
}

/// A CSV of the export read with the project's reader: numbers from a
/// decimal comma, texts without the apostrophe that kept them texts.
TTabulka CsvTabulka(QByteArray data, const QList<bool>& ciselne)
{
    // Drops the 3-byte UTF-8 byte order mark, which Precti has already checked.
    data.remove(0, 3);
    QBuffer buffer(&data);
    buffer.open(QIODevice::ReadOnly);
    // The separator is a semicolon.
    TCteniCsv cteni(buffer, ';');
    TTabulka tabulka;
    std::vector<std::string> bunky;
    // Reads records until DalsiZaznam reports anything other than a cell.
    while (cteni.DalsiZaznam(bunky) == TCteniCsv::TStav::Bunka) {
        QList<TCteno> radek;
        for (size_t i = 0; i < bunky.size(); ++i) {
            // Strips the apostrophe that keeps formula-like texts from being evaluated.
            const std::string_view text = TCsv::BezApostrofu(bunky[i]);
            // The header row, read while the table is still empty, is always text. In number
            // columns a decimal comma becomes a point, e.g. "1234567,5" gives 1234567.5. value()
            // yields false past the end of ciselne.
            if (!tabulka.isEmpty() && ciselne.value(static_cast<qsizetype>(i)))
                radek << TCteno{{}, QString::fromUtf8(text.data(), qsizetype(text.size())).replace(u',', u'.').toDouble()};
            else
                radek << TCteno{BezZnacky(QString::fromUtf8(text.data(), qsizetype(text.size()))), {}};
        }
        tabulka << radek;
    }
    return tabulka;
}

// Reads the first sheet of the workbook. Number cells keep their value; every other cell gives its
// text.
TTabulka XlsxTabulka(const QString& path)
{
    const TSesit sesit = TSesit::Nacti(path);
    TTabulka tabulka;
    for (const TTestSheets::TRow& row : TTestSheets::Grid(sesit, sesit.Listy().at(0))) {
        QList<TCteno> radek;
        for (const TTestSheets::TCell& cell : row)
            radek << (cell.Kind == TTestSheets::TCell::TKind::Number ? TCteno{{}, cell.Number} : TCteno{cell.Text, {}});
        tabulka << radek;
    }
    return tabulka;
}

/// The file of a format read back into cells.
TTabulka Precti(const QString& path, TFormat format, const QList<bool>& ciselne)
{
    // Read even for XLSX, whose reader opens the file by path itself.
    const QByteArray data = Obsah(path);
    switch (format) {
    case TFormat::Xlsx:
        return XlsxTabulka(path);
    case TFormat::Html:
        return HtmlTabulka(data);
    case TFormat::Csv:
        // CSV and the UTF-8 text must start with EF BB BF, the UTF-16 text with FF FE (little
        // endian), and plain text with no mark. Any mismatch returns an empty table.
        return data.startsWith("\xEF\xBB\xBF") ? CsvTabulka(data, ciselne) : TTabulka();
    case TFormat::Utf16: {
        if (!data.startsWith("\xFF\xFE"))
            return {};
        QStringDecoder utf16(QStringDecoder::Utf16LE);
        // Skips the 2-byte mark before decoding as UTF-16LE. Cells are unmarked because the text
        // formats write codes as ="…".
        return Radky(QString(utf16.decode(data.mid(2))), true);
    }
    case TFormat::Utf8:
        return data.startsWith("\xEF\xBB\xBF") ? Radky(QString::fromUtf8(data.mid(3)), true) : TTabulka();
    case TFormat::Text:
        return data.startsWith("\xEF\xBB\xBF") ? TTabulka() : Radky(QString::fromUtf8(data), true);
    }
    // Reached only by a value outside the enum's cases.
    return {};
}

// A failing QCOMPARE or QVERIFY returns from this helper only; the test has already been marked
// failed by then.
void Porovnej(const TTabulka& precteno, const TTabulka& ocekavano)
{
    // Row counts are compared first, so a reader's empty table fails here rather than at a cell.
    QCOMPARE(precteno.size(), ocekavano.size());
    for (qsizetype r = 0; r < ocekavano.size(); ++r) {
        QCOMPARE(precteno[r].size(), ocekavano[r].size());
        for (qsizetype s = 0; s < ocekavano[r].size(); ++s) {
            const TCteno& a = precteno[r][s];
            const TCteno& b = ocekavano[r][s];
            // The message names the row, the column and the text read, e.g. when a number came
            // back as text.
            QVERIFY2(a.Cislo.has_value() == b.Cislo.has_value(),
                     qPrintable(QStringLiteral("řádek %1, sloupec %2: %3").arg(r).arg(s).arg(a.Text)));
            if (b.Cislo)
                QCOMPARE(*a.Cislo, *b.Cislo);
            else
                QCOMPARE(a.Text, b.Text);
        }
    }
}

/// A tree of three levels, all collapsed, with a hidden column.
struct TStrom {
    // Declared before the view, so the view is destroyed first.
    QStandardItemModel Model;
    QTreeView View;

    TStrom()
    {
        Model.setHorizontalHeaderLabels({"Číslo", "Název", "Skryto"});
        // Each row holds a number, a name and an "x" in the column that gets hidden.
        auto radek = [](const QString& cislo, const QString& nazev) {
            return QList<QStandardItem*>{new QStandardItem(cislo), new QStandardItem(nazev),
                                         new QStandardItem(QStringLiteral("x"))};
        };
        // Builds S1 > SO 01 > {1, 3}, then S1 > SO 02, then S2 at the top level: 6 rows on 3
        // levels.
        const QList<QStandardItem*> stavba = radek("S1", "Mateřská škola");
        Model.appendRow(stavba);
        const QList<QStandardItem*> objekt = radek("SO 01", "Pavilon");
        stavba[0]->appendRow(objekt);
        objekt[0]->appendRow(radek("1", "Zemní práce"));
        objekt[0]->appendRow(radek("3", "Svislé konstrukce"));
        stavba[0]->appendRow(radek("SO 02", "Přípojky"));
        Model.appendRow(radek("S2", "Garáž"));
        View.setModel(&Model);
        View.setColumnHidden(2, true);
        // Collapsed, so the test shows the export walks into closed branches.
        View.collapseAll();
    }

    /// Depth first: level (1 at the top) and the shown cells.
    static void Projdi(const QStandardItemModel& model, const QModelIndex& rodic, int uroven, TTabulka& tabulka)
    {
        // Pre-order walk giving [level, number, name] rows: S1 1, SO 01 2, 1 3, 3 3, SO 02 2, S2
        // 1.
        for (int r = 0; r < model.rowCount(rodic); ++r) {
            const QModelIndex index = model.index(r, 0, rodic);
            tabulka << QList<TCteno>{{QString::number(uroven), {}}, {index.data().toString(), {}},
                                     {index.siblingAtColumn(1).data().toString(), {}}};
            Projdi(model, index, uroven + 1, tabulka);
        }
    }
};

} // namespace

// QTest runs the private slots; each *_data slot supplies the rows of the slot with the same name
// without the suffix.
class TstExportZobrazeni : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void gridReadsBackAsShown_data();
    void gridReadsBackAsShown();
    void treeWithLevels_data();
    void treeWithLevels();
    void copyPutsSelectedRowsOnTheClipboard();
    void picturesAndChecksAreTheirText();
    void formulaLookingCellsNeutralisedInCsv();
    void failedWriteReportedAndLeavesNothing_data();
    void failedWriteReportedAndLeavesNothing();
    void menusOfferTheExport();
    void theDialogStartsWhereTheUserWorks();
    void codesStayTexts_data();
    void codesStayTexts();
    void namedAfterTheListAndPart_data();
    void namedAfterTheListAndPart();
    void sheetNames_data();
    void sheetNames();
    void longTextsWhole_data();
    void longTextsWhole();
    void htmlNumbersCarryTheirValue();
    void treeListNamesWhole();
};

// The file name's suffix picks the format, which the test checks with FormatSouboru. cisla is true
// for the formats that keep numbers, XLSX and CSV.
void TstExportZobrazeni::gridReadsBackAsShown_data()
{
    QTest::addColumn<QString>("jmeno");
    QTest::addColumn<TFormat>("format");
    QTest::addColumn<bool>("cisla"); // numbers read back as numbers

    QTest::newRow("XLSX") << "pohled.xlsx" << TFormat::Xlsx << true;
    QTest::newRow("HTML") << "pohled.html" << TFormat::Html << false;
    QTest::newRow("text tab-separated") << "pohled.txt" << TFormat::Text << false;
    QTest::newRow("CSV") << "pohled.csv" << TFormat::Csv << true;
    QTest::newRow("UTF-16 text") << "pohled.utf16.txt" << TFormat::Utf16 << false;
    QTest::newRow("UTF-8 text with BOM") << "pohled.utf8.txt" << TFormat::Utf8 << false;
}

void TstExportZobrazeni::gridReadsBackAsShown()
{
    QFETCH(QString, jmeno);
    QFETCH(TFormat, format);
    QFETCH(bool, cisla);
    // Records the dialogs shown and answers the file dialog from FileAnswers.
    TRecordingDialogService dialogy;
    TMrizka mrizka;
    QTemporaryDir slozka;
    const QString path = slozka.filePath(jmeno);
    QCOMPARE(TExportZobrazeni::FormatSouboru(path), format);
    // Through the menu's action, as the user exports.
    dialogy.FileAnswers << path;
    TExportPohledu* export_ = mrizka.View.findChild<TExportPohledu*>();
    QVERIFY(export_);
    // One file dialog with the export's filter and one information box make up a successful
    // export.
    export_->AkceExport()->trigger();
    QCOMPARE(dialogy.FileDialogs.size(), 1);
    QCOMPARE(dialogy.FileDialogs[0].Filter, TExportZobrazeni::Filtr());
    QCOMPARE(dialogy.Boxes.size(), 1);
    QCOMPARE(dialogy.Boxes[0].Icon, TDialogService::TIcon::Information);

    // One flag per shown column in header order, here [true, false, false, true].
    QList<bool> ciselne;
    for (const int s : mrizka.Sloupce())
        ciselne << TMrizka::Ciselny(s);
    const TTabulka ocekavano = mrizka.Ocekavano(cisla);
    // The header row plus the 4 rows the filter leaves.
    QCOMPARE(ocekavano.size(), 5); // the filter took one of five rows away
    Porovnej(Precti(path, format, ciselne), ocekavano);
}

void TstExportZobrazeni::treeWithLevels_data()
{
    QTest::addColumn<TFormat>("format");
    QTest::newRow("HTML") << TFormat::Html;
    QTest::newRow("UTF-8 text with BOM") << TFormat::Utf8;
    QTest::newRow("XLSX") << TFormat::Xlsx;
}

void TstExportZobrazeni::treeWithLevels()
{
    QFETCH(TFormat, format);
    TStrom strom;
    auto* export_ = TExportPohledu::Instaluj(&strom.View);
    QTemporaryDir slozka;
    // The suffix picks the format, as FormatSouboru does for the grid.
    const QString path = slozka.filePath(format == TFormat::Xlsx ? "strom.xlsx"
                                         : format == TFormat::Html ? "strom.html"
                                                                   : "strom.utf8.txt");
    export_->Exportuj(path);

    // The export puts a level column in front of the shown ones, and the hidden third column is
    // absent.
    TTabulka ocekavano{{{"Úroveň", {}}, {"Číslo", {}}, {"Název", {}}}};
    TStrom::Projdi(strom.Model, {}, 1, ocekavano);
    // The readers used here ignore the number flags.
    TTabulka precteno = Precti(path, format, {});
    // The level is a number in a workbook; a text's first column is indented by it.
    for (qsizetype r = 1; r < precteno.size(); ++r) {
        // The workbook gives the level as a number; it is turned into text to match Projdi's rows.
        if (precteno[r][0].Cislo)
            precteno[r][0] = TCteno{QString::number(*precteno[r][0].Cislo), {}};
        const int uroven = precteno[r][0].Text.toInt();
        if (format == TFormat::Utf8) {
            // Two spaces per level below the top, e.g. level 3 is indented by 4 spaces. Trimming
            // then leaves the bare number.
            QVERIFY(precteno[r][1].Text.startsWith(QString(2 * (uroven - 1), u' ')));
            precteno[r][1].Text = precteno[r][1].Text.trimmed();
        }
    }
    Porovnej(precteno, ocekavano);
}

void TstExportZobrazeni::copyPutsSelectedRowsOnTheClipboard()
{
    TMrizka mrizka;
    // The view must be shown, exposed and focused for the key sequence to reach its copy action.
    mrizka.View.show();
    QVERIFY(QTest::qWaitForWindowExposed(&mrizka.View));
    mrizka.View.setFocus();
    mrizka.View.selectRow(3);
    // Adds proxy row 1 to row 3 while keeping row 3 selected.
    mrizka.View.selectionModel()->select(mrizka.Proxy.index(1, 0),
                                          QItemSelectionModel::Select | QItemSelectionModel::Rows);
    // Cleared so that stale clipboard content cannot pass the test.
    QApplication::clipboard()->clear();
    QTest::keySequence(&mrizka.View, QKeySequence::Copy);

    const QMimeData* data = QApplication::clipboard()->mimeData();
    QVERIFY(data);
    const TTabulka vse = mrizka.Ocekavano(false);
    // vse[0] is the header, so proxy rows 1 and 3 are vse[2] and vse[4]. The order is the view's,
    // not the order of selecting.
    const TTabulka ocekavano{vse[2], vse[4]}; // rows 1 and 3, in the view's order, no header
    // The clipboard text ends its lines with \n; they become CRLF for Radky's split.
    TTabulka text = Radky(data->text().replace(u'\n', QStringLiteral("\r\n")));
    Porovnej(text, ocekavano);
    TTabulka html = HtmlTabulka(data->html().toUtf8());
    QVERIFY(!html.isEmpty());
    // Only the header's width is checked before the data rows are compared.
    QCOMPARE(html.takeFirst().size(), vse[0].size()); // the captions head the table
    Porovnej(html, ocekavano);
}

void TstExportZobrazeni::picturesAndChecksAreTheirText()
{
    // The items grid's kind is a picture of its letter, the trade name's
    // need a check box: neither has a text of its own to show.
    TRecordTable tabulka{QStringLiteral("POL"),
                         {{QStringLiteral("Typ"), TFieldType::String, 1}, {QStringLiteral("Nutne"), TFieldType::Boolean}}};
    for (const auto& [typ, nutne] : QList<std::pair<QString, bool>>{{"M", true}, {"J", false}}) {
        tabulka.Append();
        tabulka.SetValue(0, typ);
        tabulka.SetValue(1, nutne);
    }
    QList<TRecordTableModel::TColumn> sloupce(2);
    sloupce[0].Field = QStringLiteral("Typ");
    sloupce[0].Caption = QStringLiteral("Typ");
    QPixmap obrazek(8, 8);
    obrazek.fill(Qt::red);
    // The kind column shows a picture and has no display text of its own.
    sloupce[0].Image = [obrazek](const QVariant&) { return QIcon(obrazek); };
    sloupce[1].Field = QStringLiteral("Nutne");
    sloupce[1].Caption = QStringLiteral("Nutné zadat obchodní název");
    TRecordTableModel model(tabulka, sloupce);
    QTableView view;
    view.setModel(&model);
    view.setSelectionBehavior(QAbstractItemView::SelectRows);
    TExportPohledu::Instaluj(&view);
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    view.setFocus();
    view.selectAll();
    QApplication::clipboard()->clear();
    QTest::keySequence(&view, QKeySequence::Copy);
    // The pictured cell copies as its letter and the check box as the words Ano and Ne. Trimming
    // removes the closing newline.
    QCOMPARE(QApplication::clipboard()->text().trimmed(), QStringLiteral("M\tAno\nJ\tNe"));
}

void TstExportZobrazeni::formulaLookingCellsNeutralisedInCsv()
{
    TMrizka mrizka;
    QTemporaryDir slozka;
    const QString path = slozka.filePath(QStringLiteral("vzorce.csv"));
    mrizka.View.findChild<TExportPohledu*>()->Exportuj(path);
    const QByteArray csv = Obsah(path);
    // Both texts count as formulas to TCsv::JakoVzorec. Each must be written quoted with a leading
    // apostrophe, and never bare right after a separator.
    for (const char* text : {"=SUM(A1:A9)", "+420 a @zavináč"}) {
        QVERIFY(TCsv::JakoVzorec(text));
        QVERIFY2(csv.contains("\"'" + QByteArray(text) + "\""), text);
        QVERIFY2(!csv.contains(";" + QByteArray(text)), text);
    }
    // A negative number stays a number, unmarked.
    QVERIFY(csv.contains("-250,25"));
    QVERIFY(!csv.contains("'-250"));
}

void TstExportZobrazeni::failedWriteReportedAndLeavesNothing_data()
{
    // Repeats the test for all six file names and formats.
    gridReadsBackAsShown_data();
}

void TstExportZobrazeni::failedWriteReportedAndLeavesNothing()
{
    QFETCH(QString, jmeno);
    TRecordingDialogService dialogy;
    TMrizka mrizka;
    QTemporaryDir slozka;
    // The folder "neni" does not exist, so the write fails.
    const QString path = slozka.filePath(QStringLiteral("neni/") + jmeno);
    dialogy.FileAnswers << path;
    mrizka.View.findChild<TExportPohledu*>()->AkceExport()->trigger();
    // Exactly one warning box, naming the path.
    QCOMPARE(dialogy.Boxes.size(), 1);
    QCOMPARE(dialogy.Boxes[0].Icon, TDialogService::TIcon::Warning);
    QVERIFY2(dialogy.Boxes[0].Text.contains(path), qPrintable(dialogy.Boxes[0].Text));
    // Counts hidden entries too, so no partial or leftover file may remain.
    QCOMPARE(QDir(slozka.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden), QStringList());
}

void TstExportZobrazeni::theDialogStartsWhereTheUserWorks()
{
    TRecordingDialogService dialogy;
    TMrizka mrizka;
    QTemporaryDir soupis, jinam;
    // In the open bill's folder, then where the last export went.
    TExportPohledu::NastavSlozku(soupis.path());
    // One answer per trigger; the second is empty.
    dialogy.FileAnswers << jinam.filePath(QStringLiteral("a.csv")) << QString();
    mrizka.View.findChild<TExportPohledu*>()->AkceExport()->trigger();
    mrizka.View.findChild<TExportPohledu*>()->AkceExport()->trigger();
    QCOMPARE(dialogy.FileDialogs.size(), 2);
    // The first dialog offers zobrazeni.xlsx in the set folder. The second offers it in the folder
    // of the previous export, keeping the .xlsx name even though that export was a CSV.
    QCOMPARE(dialogy.FileDialogs[0].InitialPath, QDir(soupis.path()).filePath(QStringLiteral("zobrazeni.xlsx")));
    QCOMPARE(dialogy.FileDialogs[1].InitialPath, QDir(jinam.path()).filePath(QStringLiteral("zobrazeni.xlsx")));
    TExportPohledu::NastavSlozku(QString());
}

void TstExportZobrazeni::menusOfferTheExport()
{
    TMrizka mrizka;
    auto* export_ = mrizka.View.findChild<TExportPohledu*>();
    // Both the view and its header use custom context menus that offer the export and the copy.
    QCOMPARE(mrizka.View.contextMenuPolicy(), Qt::CustomContextMenu);
    QCOMPARE(mrizka.View.horizontalHeader()->contextMenuPolicy(), Qt::CustomContextMenu);
    QVERIFY(export_->Menu()->actions().contains(export_->AkceExport()));
    QVERIFY(export_->Menu()->actions().contains(export_->AkceKopirovat()));
    QCOMPARE(export_->AkceKopirovat()->shortcut(), QKeySequence(QKeySequence::Copy));
    // A tree list's own header menu takes the export after its entries.
    TStrom strom;
    QMenu hlavicka;
    hlavicka.addAction(QStringLiteral("Seřadit vzestupně"));
    // A header menu passed in gets the export as its last action, and the header's own menu policy
    // stays default.
    auto* stromovy = TExportPohledu::Instaluj(&strom.View, &hlavicka);
    QCOMPARE(hlavicka.actions().last(), stromovy->AkceExport());
    QCOMPARE(strom.View.header()->contextMenuPolicy(), Qt::DefaultContextMenu);
}

void TstExportZobrazeni::codesStayTexts_data()
{
    gridReadsBackAsShown_data();
}

void TstExportZobrazeni::codesStayTexts()
{
    QFETCH(QString, jmeno);
    QFETCH(TFormat, format);
    TMrizka mrizka;
    // The three-argument SetValue overwrites record 0's code with digits and a leading zero; every
    // format must keep it a text.
    mrizka.Tabulka.SetValue(0, TMrizka::Kod, QStringLiteral("030001000"));
    QTemporaryDir slozka;
    const QString path = slozka.filePath(jmeno);
    mrizka.View.findChild<TExportPohledu*>()->Exportuj(path);
    const QByteArray data = Obsah(path);
    switch (format) {
    case TFormat::Xlsx: {
        // A string cell: no number of thirty million.
        const TSesit sesit = TSesit::Nacti(path);
        bool nalezen = false;
        for (const TTestSheets::TRow& row : TTestSheets::Grid(sesit, sesit.Listy().at(0)))
            for (const TTestSheets::TCell& cell : row)
                if (cell.Kind == TTestSheets::TCell::TKind::Text && cell.Text == u"030001000")
                    nalezen = true;
        QVERIFY(nalezen);
        return;
    }
    case TFormat::Html: {
        // The cell's format is a text to the office suites.
        const qsizetype bunka = data.indexOf(">030001000</td>");
        QVERIFY(bunka > 0);
        const QByteArray td = data.mid(data.lastIndexOf("<td", bunka), bunka - data.lastIndexOf("<td", bunka));
        // The two attributes mark the cell's number format as text.
        QVERIFY2(td.contains("mso-number-format:'\\@'"), td.constData());
        QVERIFY2(td.contains("sdnum=\"1029;0;@\""), td.constData());
        return;
    }
    case TFormat::Utf16: {
        QStringDecoder utf16(QStringDecoder::Utf16LE);
        // The text formats wrap the code as ="…".
        QVERIFY(QString(utf16.decode(data.mid(2))).contains(QStringLiteral("\t=\"030001000\"")));
        return;
    }
    case TFormat::Csv:
        QVERIFY2(data.contains(";=\"030001000\""), data.constData());
        // A number stays a number, a text of letters unmarked.
        QVERIFY(data.contains("1234567,5"));
        QVERIFY(!data.contains("=\"1234567"));
        QVERIFY(!data.contains("=\"Žluťoučký"));
        return;
    case TFormat::Text:
    case TFormat::Utf8:
        QVERIFY2(data.contains("\t=\"030001000\""), data.constData());
        QVERIFY(!data.contains("=\"Žluťoučký"));
        return;
    }
}

void TstExportZobrazeni::namedAfterTheListAndPart_data()
{
    QTest::addColumn<QString>("jmeno");
    QTest::newRow("XLSX") << "pohled.xlsx";
    QTest::newRow("HTML") << "pohled.html";
}

void TstExportZobrazeni::namedAfterTheListAndPart()
{
    QFETCH(QString, jmeno);
    TMrizka mrizka;
    // The window title is not used when a name function is set.
    mrizka.View.setWindowTitle(QStringLiteral("Prohlížeč souborů formátu \"Kalkula\""));
    auto* export_ = mrizka.View.findChild<TExportPohledu*>();
    QString cast = QStringLiteral("1 Zemní práce");
    // The function captures cast by reference, so the export must call it at export time and see
    // the later value.
    export_->NastavNazev([&cast] { return QStringLiteral("Položky – ") + cast; });
    // Asked when exported: the part focused then.
    cast = QStringLiteral("2 Základy");
    QTemporaryDir slozka;
    const QString path = slozka.filePath(jmeno);
    export_->Exportuj(path);
    if (jmeno.endsWith(u"xlsx")) {
        QCOMPARE(TSesit::Nacti(path).Listy().at(0).Nazev, QStringLiteral("Položky – 2 Základy"));
    } else {
        QVERIFY(Obsah(path).contains("<title>Položky – 2 Základy</title>"));
    }
}

void TstExportZobrazeni::sheetNames_data()
{
    QTest::addColumn<QString>("nazev");
    QTest::addColumn<QString>("list");
    QTest::newRow("as it is") << "Položky – 1 Zemní práce" << "Položky – 1 Zemní práce";
    // "1/2" becomes "1 2" and "[A]: *?\" becomes "A".
    QTest::newRow("forbidden characters") << "Položky – 1/2 [A]: *?\\" << "Položky – 1 2 A";
    // Cut to 31 characters.
    QTest::newRow("31 characters") << "Položky – 001 Zemní práce a přípravná opatření"
                                   << "Položky – 001 Zemní práce a pří";
    // Each emoji is two UTF-16 units, so the limit counts characters: 31 of them, 62 units.
    QTest::newRow("characters, not UTF-16 units") << QStringLiteral("😀").repeated(40) << QStringLiteral("😀").repeated(31);
    QTest::newRow("apostrophes at the ends") << "'Náklady'" << "Náklady";
    // When nothing is left, or the name is one Excel keeps for itself, the sheet is named
    // "Zobrazení".
    QTest::newRow("nothing left") << " []: " << "Zobrazení";
    QTest::newRow("a name Excel keeps") << "history" << "Zobrazení";
}

void TstExportZobrazeni::sheetNames()
{
    QFETCH(QString, nazev);
    QFETCH(QString, list);
    QCOMPARE(TExportZobrazeni::NazevListu(nazev), list);
    // toUcs4 counts characters, not UTF-16 units.
    QVERIFY(list.toUcs4().size() <= 31);
}

void TstExportZobrazeni::longTextsWhole_data()
{
    gridReadsBackAsShown_data();
}

void TstExportZobrazeni::longTextsWhole()
{
    QFETCH(QString, jmeno);
    QFETCH(TFormat, format);
    TMrizka mrizka;
    // The record keeps 200 characters of the name; the document has 1,000.
    const QString cely = QStringLiteral("Výkop jámy ") + QString(989, u'ž');
    mrizka.Tabulka.SetValue(0, TMrizka::Popis, cely);
    QCOMPARE(mrizka.Tabulka.Value(0, TMrizka::Popis).toString(), cely.left(200));
    // The whole-text function gives the full description for record 0 and an empty string
    // everywhere else; the export must prefer it to the cut record.
    mrizka.Tabulka.SetWholeText([&cely](int row, int field) {
        return row == 0 && field == TMrizka::Popis ? cely : QString();
    });
    QTemporaryDir slozka;
    const QString path = slozka.filePath(jmeno);
    mrizka.View.findChild<TExportPohledu*>()->Exportuj(path);
    QList<bool> ciselne;
    for (const int s : mrizka.Sloupce())
        ciselne << TMrizka::Ciselny(s);
    // The number-keeping formats expect numbers, as in gridReadsBackAsShown.
    TTabulka ocekavano = mrizka.Ocekavano(format == TFormat::Xlsx || format == TFormat::Csv);
    bool nahrazeno = false;
    // Swaps the cut text in the expected table for the whole one. nahrazeno proves the row
    // survived the filter.
    for (QList<TCteno>& radek : ocekavano)
        for (TCteno& bunka : radek)
            if (bunka.Text == cely.left(200)) {
                bunka.Text = cely;
                nahrazeno = true;
            }
    QVERIFY(nahrazeno);
    Porovnej(Precti(path, format, ciselne), ocekavano);
}

void TstExportZobrazeni::htmlNumbersCarryTheirValue()
{
    TMrizka mrizka;
    QTemporaryDir slozka;
    const QString path = slozka.filePath(QStringLiteral("cisla.html"));
    mrizka.View.findChild<TExportPohledu*>()->Exportuj(path);
    // Number cells carry their raw value in a data-value attribute.
    QXmlStreamReader xml(Obsah(path));
    QStringList hodnoty;
    QStringList zobrazene;
    while (!xml.atEnd()) {
        if (xml.readNext() == QXmlStreamReader::StartElement && xml.name() == u"td"
            && xml.attributes().hasAttribute(QLatin1String("data-value"))) {
            hodnoty << xml.attributes().value(QLatin1String("data-value")).toString();
            zobrazene << xml.readElementText();
        }
    }
    QVERIFY(!xml.hasError());
    // J. cena first (moved there), then the quantity; rows by the price,
    // the filtered one left out. Plain: a point, no grouping, whatever the locale.
    const QList<double> ocekavano{1234567.5, 12.5, 12.1, 1000, 0, 0.125, -250.25, 3};
    QCOMPARE(hodnoty.size(), ocekavano.size());
    // An optional minus, digits and an optional point fraction: no grouping and no decimal comma.
    static const QRegularExpression prosta(QStringLiteral("^-?[0-9]+(\\.[0-9]+)?$"));
    for (qsizetype i = 0; i < hodnoty.size(); ++i) {
        QVERIFY2(prosta.match(hodnoty[i]).hasMatch(), qPrintable(hodnoty[i]));
        QCOMPARE(hodnoty[i].toDouble(), ocekavano[i]);
    }
    // The shown text is the model's own formatting with 2 decimals.
    QCOMPARE(zobrazene.first(), TRecordTableModel::FormatNumber(1234567.5, 2));
}

void TstExportZobrazeni::treeListNamesWhole()
{
    // The navigation tree keeps 30 characters of a name here; the document more.
    TRecordTable tabulka{QStringLiteral("STROM"),
                         {{QStringLiteral("Klic"), TFieldType::String, 10},
                          {QStringLiteral("Rodic"), TFieldType::String, 10},
                          {QStringLiteral("Nazev"), TFieldType::String, 30}}};
    const QString dlouhy = QStringLiteral("Mateřská škola, ") + QString(60, u'ř');
    // S is the root with an empty parent, and O1 hangs under S.
    for (const auto& [klic, rodic, nazev] : QList<std::tuple<QString, QString, QString>>{
             {"S", "", dlouhy}, {"O1", "S", "Pavilon"}}) {
        tabulka.Append();
        tabulka.SetValue(0, klic);
        tabulka.SetValue(1, rodic);
        tabulka.SetValue(2, nazev);
    }
    // Supplies the 76-character name of record 0 in place of its cut field.
    tabulka.SetWholeText([&](int row, int field) { return row == 0 && field == 2 ? dlouhy : QString(); });
    TTreeTableModel model(tabulka, QStringLiteral("Klic"), QStringLiteral("Rodic"),
                          {{QStringLiteral("Nazev"), QStringLiteral("Název")}});
    QTreeView view;
    view.setModel(&model);
    auto* export_ = TExportPohledu::Instaluj(&view);
    QTemporaryDir slozka;
    const QString path = slozka.filePath(QStringLiteral("strom.utf8.txt"));
    export_->Exportuj(path);
    const TTabulka precteno = Precti(path, TFormat::Utf8, {});
    // The header plus the two records. The child's name is indented by its level, hence the trim.
    QCOMPARE(precteno.size(), 3);
    QCOMPARE(precteno[1][1].Text, dlouhy);
    QCOMPARE(precteno[2][1].Text.trimmed(), QStringLiteral("Pavilon"));
}

// Supplies main for the test class.
KALKULA_GUI_TEST_MAIN(TstExportZobrazeni)
#include "tst_exportzobrazeni.moc"
