// Reading sheets (TSesit): files that real programs write, inline texts,
// formulas without a value, hostile archives, the child process and its
// failures, CSV errors with their line, and the inputs kept from fuzzing.

#include "TTestFiles.h"
#include "TTestSheets.h"
#include "exchange/EVymena.h"
#include "exchange/TArchivZip.h"
#include "exchange/TPodprocesSesitu.h"
#include "exchange/TSesit.h"
#include "exchange/TSesitProtokol.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QTemporaryFile>
#include <QTest>
#include <QUrl>
#include <cstdio>
#include <unistd.h>
#include <xlsxwriter.h>
#include <zlib.h>

using namespace TTestSheets;

namespace
{

/// A sheet as lines "B2 T text", "C2 N 12.5", "D2 F" (a formula without a
/// value), "E2 L 1" (logical), in the order of the cells.
QStringList Vypis(const TSesit& sesit, const TSesit::TList& list)
{
    QStringList radky;
    for (const TSesit::TBunka& b : list.Bunky) {
        const QString misto = TSesit::Pismena(b.Sloupec) + QString::number(b.Radek + 1);
        switch (b.Druh) {
        case TSesit::TDruh::Text:
            radky << misto + QStringLiteral(" T ") + sesit.JakoText(b);
            break;
        case TSesit::TDruh::Cislo:
            radky << misto + QStringLiteral(" N ") + QString::number(b.Cislo, 'g', 17);
            break;
        case TSesit::TDruh::Logicka:
            radky << misto + QStringLiteral(" L ") + QString::number(b.Cislo);
            break;
        case TSesit::TDruh::Datum:
            radky << misto + QStringLiteral(" D");
            break;
        case TSesit::TDruh::VzorecBezHodnoty:
            radky << misto + QStringLiteral(" F");
            break;
        case TSesit::TDruh::Prazdna:
            break;
        }
    }
    return radky;
}

/// The grid as Vypis writes it: a formula as its cached number.
QStringList Vypis(const TGrid& grid)
{
    QStringList radky;
    for (int r = 0; r < grid.size(); ++r) {
        for (int c = 0; c < grid[r].size(); ++c) {
            const TCell& cell = grid[r][c];
            const QString misto = TSesit::Pismena(c) + QString::number(r + 1);
            if (cell.Kind == TCell::TKind::Text)
                radky << misto + QStringLiteral(" T ") + cell.Text;
            else if (cell.Kind != TCell::TKind::Empty)
                radky << misto + QStringLiteral(" N ") + QString::number(cell.Number, 'g', 17);
        }
    }
    return radky;
}

/// Raw deflate, as a ZIP archive keeps a part.
QByteArray Deflate(const QByteArray& data)
{
    z_stream z {};
    deflateInit2(&z, 9, Z_DEFLATED, -MAX_WBITS, 9, Z_DEFAULT_STRATEGY);
    QByteArray out(static_cast<qsizetype>(deflateBound(&z, static_cast<uLong>(data.size()))), '\0');
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.constData()));
    z.avail_in = static_cast<uInt>(data.size());
    z.next_out = reinterpret_cast<Bytef*>(out.data());
    z.avail_out = static_cast<uInt>(out.size());
    deflate(&z, Z_FINISH);
    out.resize(static_cast<qsizetype>(z.total_out));
    deflateEnd(&z);
    return out;
}

/// One part of a hand-made archive: its compressed bytes and the inflated
/// size it declares, true or not; Zip64 declares it in a ZIP64 extra field.
struct TCastZip {
    QByteArray Nazev;
    QByteArray Data;
    quint16 Metoda = 8;
    quint64 Deklarovano = 0;
    quint32 Crc = 0;
    bool Zip64 = false;

    static TCastZip Deflated(const QByteArray& nazev, const QByteArray& obsah)
    {
        return { nazev, Deflate(obsah), 8, quint64(obsah.size()),
            static_cast<quint32>(crc32(0, reinterpret_cast<const Bytef*>(obsah.constData()), uInt(obsah.size()))),
            false };
    }
};

void Le(QByteArray& out, quint64 v, int bajtu)
{
    for (int i = 0; i < bajtu; ++i)
        out += char((v >> (8 * i)) & 0xFF);
}

/// A ZIP archive written by hand, so that it can lie.
QByteArray Zip(const QList<TCastZip>& casti)
{
    QByteArray out;
    QByteArray adresar;
    for (const TCastZip& c : casti) {
        const quint64 offset = quint64(out.size());
        QByteArray extra;
        if (c.Zip64) {
            Le(extra, 1, 2);
            Le(extra, 16, 2);
            Le(extra, c.Deklarovano, 8);
            Le(extra, quint64(c.Data.size()), 8);
        }
        const quint64 usize = c.Zip64 ? 0xFFFFFFFFu : c.Deklarovano;
        const quint64 csize = c.Zip64 ? 0xFFFFFFFFu : quint64(c.Data.size());
        Le(out, 0x04034b50, 4);
        Le(out, c.Zip64 ? 45 : 20, 2);
        Le(out, 0, 2);
        Le(out, c.Metoda, 2);
        Le(out, 0, 4);
        Le(out, c.Crc, 4);
        Le(out, csize, 4);
        Le(out, usize, 4);
        Le(out, quint64(c.Nazev.size()), 2);
        Le(out, quint64(extra.size()), 2);
        out += c.Nazev + extra + c.Data;

        Le(adresar, 0x02014b50, 4);
        Le(adresar, 20, 2);
        Le(adresar, c.Zip64 ? 45 : 20, 2);
        Le(adresar, 0, 2);
        Le(adresar, c.Metoda, 2);
        Le(adresar, 0, 4);
        Le(adresar, c.Crc, 4);
        Le(adresar, csize, 4);
        Le(adresar, usize, 4);
        Le(adresar, quint64(c.Nazev.size()), 2);
        Le(adresar, quint64(extra.size()), 2);
        Le(adresar, 0, 2);
        Le(adresar, 0, 2);
        Le(adresar, 0, 2);
        Le(adresar, 0, 4);
        Le(adresar, offset, 4);
        adresar += c.Nazev + extra;
    }
    const quint64 zacatek = quint64(out.size());
    out += adresar;
    Le(out, 0x06054b50, 4);
    Le(out, 0, 4);
    Le(out, quint64(casti.size()), 2);
    Le(out, quint64(casti.size()), 2);
    Le(out, quint64(adresar.size()), 4);
    Le(out, zacatek, 4);
    Le(out, 0, 2);
    return out;
}

const QByteArray XlsxTypy
    = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
      "<Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\">"
      "<Default Extension=\"rels\" ContentType=\"application/vnd.openxmlformats-package.relationships+xml\"/>"
      "<Default Extension=\"xml\" ContentType=\"application/xml\"/>"
      "<Override PartName=\"/xl/workbook.xml\" "
      "ContentType=\"application/vnd.openxmlformats-officedocument.spreadsheetml.sheet.main+xml\"/>"
      "<Override PartName=\"/xl/worksheets/sheet1.xml\" "
      "ContentType=\"application/vnd.openxmlformats-officedocument.spreadsheetml.worksheet+xml\"/>"
      "</Types>";

/// An XLSX workbook of one sheet "Položky" whose <sheetData> is given, as a
/// streaming writer saves it.
/// absolutni: the relationships name their targets from the root of the
/// archive ("/xl/workbook.xml"), as openpyxl writes them.
QByteArray Xlsx(const QByteArray& sheetData, const QByteArray& sdilene = {}, bool absolutni = false)
{
    const QByteArray koren = absolutni ? "/" : "";
    const QByteArray xl = absolutni ? "/xl/" : "";
    const QByteArray rels
        = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
          "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
          "<Relationship Id=\"rId1\" "
          "Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument\" "
          "Target=\"" + koren + "xl/workbook.xml\"/>"
          // After it, as Excel and libxlsxwriter write it: a type that names officeDocument too.
          "<Relationship Id=\"rId3\" "
          "Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/extended-properties\" "
          "Target=\"docProps/app.xml\"/></Relationships>";
    const QByteArray workbook = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                                "<workbook xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\" "
                                "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\">"
                                "<sheets><sheet name=\"Položky\" sheetId=\"1\" r:id=\"rId7\"/></sheets></workbook>";
    QByteArray workbookRels = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                              "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
                              "<Relationship Id=\"rId7\" "
                              "Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/worksheet\" "
                              "Target=\"" + xl + "worksheets/sheet1.xml\"/>";
    if (!sdilene.isEmpty())
        workbookRels += "<Relationship Id=\"rId8\" "
                        "Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/sharedStrings\" "
                        "Target=\"" + xl + "sharedStrings.xml\"/>";
    workbookRels += "</Relationships>";
    const QByteArray sheet = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                             "<worksheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\">\n"
                             "<sheetData>"
        + sheetData + "</sheetData>\n</worksheet>\n";
    QList<TCastZip> casti = { TCastZip::Deflated("[Content_Types].xml", XlsxTypy),
        TCastZip::Deflated("_rels/.rels", rels), TCastZip::Deflated("xl/workbook.xml", workbook),
        TCastZip::Deflated("xl/_rels/workbook.xml.rels", workbookRels),
        TCastZip::Deflated("xl/worksheets/sheet1.xml", sheet) };
    if (!sdilene.isEmpty())
        casti << TCastZip::Deflated("xl/sharedStrings.xml",
            "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
            "<sst xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\">"
                + sdilene + "</sst>");
    return Zip(casti);
}

/// An ODS workbook whose content.xml is given.
QByteArray Ods(const QByteArray& content)
{
    return Zip({ { "mimetype", "application/vnd.oasis.opendocument.spreadsheet", 0, 46, 0, false },
        TCastZip::Deflated("META-INF/manifest.xml",
            "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
            "<manifest:manifest "
            "xmlns:manifest=\"urn:oasis:names:tc:opendocument:xmlns:manifest:1.0\">"
            "<manifest:file-entry manifest:full-path=\"/\" "
            "manifest:media-type=\"application/vnd.oasis.opendocument.spreadsheet\"/>"
            "<manifest:file-entry manifest:full-path=\"content.xml\" "
            "manifest:media-type=\"text/xml\"/></manifest:manifest>"),
        TCastZip::Deflated("content.xml", content) });
}

QByteArray OdsObsah(const QByteArray& radky)
{
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
           "<office:document-content xmlns:office=\"urn:oasis:names:tc:opendocument:xmlns:office:1.0\"\n"
           " xmlns:table=\"urn:oasis:names:tc:opendocument:xmlns:table:1.0\"\n"
           " xmlns:text=\"urn:oasis:names:tc:opendocument:xmlns:text:1.0\" office:version=\"1.2\">\n"
           "<office:body><office:spreadsheet><table:table table:name=\"List1\">\n"
        + radky + "\n</table:table></office:spreadsheet></office:body></office:document-content>\n";
}

/// A shell script standing in for kalkula-vymena.
QString Skript(const QString& slozka, const QString& jmeno, const QByteArray& telo)
{
    const QString path = QDir(slozka).filePath(jmeno);
    TTestFiles::WriteFile(path, "#!/bin/sh\n" + telo + '\n');
    QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    return path;
}

/// What a read refuses with; empty when it reads.
QString Odmitnuti(const QString& path, bool vzorce = false)
{
    try {
        TSesit::Nacti(path, vzorce);
        return {};
    } catch (const EVymena& e) {
        return e.Zprava();
    }
}

} // namespace

class TstSesit : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void cleanup();
    void filesOfSpreadsheetPrograms_data();
    void filesOfSpreadsheetPrograms();
    void filesOfOpenpyxl_data();
    void filesOfOpenpyxl();
    void filesOfOtherPrograms_data();
    void filesOfOtherPrograms();
    void absoluteTargets();
    void inlineTexts_data();
    void inlineTexts();
    void formulaWithoutValue_data();
    void formulaWithoutValue();
    void namedExpressions_data();
    void namedExpressions();
    void hostileArchives_data();
    void hostileArchives();
    void childFailures_data();
    void childFailures();
    void memoryCap();
    void damagedWorkbooks_data();
    void damagedWorkbooks();
    void reasonsNameTheCause_data();
    void reasonsNameTheCause();
    void csvRows_data();
    void csvRows();
    void csvErrorsNameTheLine_data();
    void csvErrorsNameTheLine();
    void streamRoundTrip();
    void truncatedStreamsAreRefused();
    void fuzzRegressions_data();
    void fuzzRegressions();

private:
    QString Soubor(const QString& jmeno, const QByteArray& obsah);
    /// The file, written under the name, is refused with a reason that names it and holds duvod.
    void OverOdmitnuti(const QString& jmeno, const QByteArray& obsah, const QString& duvod);

    QTemporaryDir FDir;
    QString FZdroj; ///< the libxlsxwriter workbook
    TGrid FOcekavany;
};

QString TstSesit::Soubor(const QString& jmeno, const QByteArray& obsah)
{
    const QString path = FDir.filePath(jmeno);
    if (!TTestFiles::WriteFile(path, obsah))
        qFatal("cannot write %s", qPrintable(path));
    return path;
}

void TstSesit::OverOdmitnuti(const QString& jmeno, const QByteArray& obsah, const QString& duvod)
{
    const QString zprava = Odmitnuti(Soubor(jmeno, obsah));
    QVERIFY2(zprava.startsWith(QStringLiteral("Sešit %1 nelze přečíst: ").arg(jmeno)), qPrintable(zprava));
    QVERIFY2(zprava.contains(duvod), qPrintable(zprava));
}

void TstSesit::initTestCase()
{
    QVERIFY(FDir.isValid());
    QVERIFY2(!TPodprocesSesitu::Program().isEmpty(), "kalkula-vymena is not built");

    // A priced bill as a person's spreadsheet has it: number formats with
    // digit grouping, an indented and aligned column, formulas with their
    // cached results, Czech texts.
    FOcekavany = { { TCell::OfText(QStringLiteral("UID")), TCell::OfText(QStringLiteral("Název")),
        TCell::OfText(QStringLiteral("Množství")), TCell::OfText(QStringLiteral("JCena")),
        TCell::OfText(QStringLiteral("Cena")) } };
    const double mnozstvi[] = { 1, 12.5, 1234567.891, 0.001, 250 };
    const double ceny[] = { 100, 49.95, 2.5, 123456.78, 0 };
    for (int r = 0; r < 5; ++r)
        FOcekavany.append({ TCell::OfText(QStringLiteral("P%1").arg(1001 + r)),
            TCell::OfText(QStringLiteral("Příčka ze sádrokartonu, žluťoučký kůň č. %1").arg(r + 1)),
            TCell::OfNumber(mnozstvi[r]), TCell::OfNumber(ceny[r]),
            TCell::OfFormula(QStringLiteral("C%1*D%1").arg(r + 2), mnozstvi[r] * ceny[r]) });
    FZdroj = FDir.filePath(QStringLiteral("zdroj.xlsx"));
    {
        const TCiselnaLokalizaceC c;
        lxw_workbook* workbook = workbook_new(QFile::encodeName(FZdroj).constData());
        QVERIFY(workbook);
        lxw_worksheet* sheet = workbook_add_worksheet(workbook, "Položky");
        lxw_format* skupiny = workbook_add_format(workbook);
        format_set_num_format(skupiny, "#,##0.00");
        lxw_format* odsazeni = workbook_add_format(workbook);
        format_set_align(odsazeni, LXW_ALIGN_RIGHT);
        format_set_align(odsazeni, LXW_ALIGN_VERTICAL_CENTER);
        format_set_indent(odsazeni, 2);
        format_set_text_wrap(odsazeni);
        for (int r = 0; r < FOcekavany.size(); ++r) {
            for (int col = 0; col < FOcekavany[r].size(); ++col) {
                const TCell& cell = FOcekavany[r][col];
                const auto row = lxw_row_t(r);
                const auto column = lxw_col_t(col);
                if (cell.Kind == TCell::TKind::Text)
                    worksheet_write_string(
                        sheet, row, column, cell.Text.toUtf8().constData(), col == 1 ? odsazeni : nullptr);
                else if (cell.Kind == TCell::TKind::Number)
                    worksheet_write_number(sheet, row, column, cell.Number, skupiny);
                else
                    worksheet_write_formula_num(
                        sheet, row, column, cell.Formula.toUtf8().constData(), skupiny, cell.Number);
            }
        }
        QCOMPARE(workbook_close(workbook), LXW_NO_ERROR);
    }

    // The same saved by LibreOffice Calc, as ODS and as XLSX, once for all rows.
    const QString profil = FDir.filePath(QStringLiteral("profil"));
    QProcessEnvironment prostredi = QProcessEnvironment::systemEnvironment();
    prostredi.insert(QStringLiteral("HOME"), FDir.filePath(QStringLiteral("domov")));
    for (const QString& format : { QStringLiteral("ods"), QStringLiteral("xlsx") }) {
        QProcess soffice;
        soffice.setProcessEnvironment(prostredi);
        soffice.start(QStringLiteral("soffice"),
            { QStringLiteral("-env:UserInstallation=") + QUrl::fromLocalFile(profil).toString(),
                QStringLiteral("--headless"), QStringLiteral("--convert-to"), format, QStringLiteral("--outdir"),
                FDir.filePath(QStringLiteral("lo")), FZdroj });
        QVERIFY2(soffice.waitForStarted(), "soffice is not installed (scripts/setup.sh installs it)");
        QVERIFY(soffice.waitForFinished(180000));
        QCOMPARE(soffice.exitCode(), 0);
        QVERIFY2(QFileInfo::exists(FDir.filePath(QStringLiteral("lo/zdroj.") + format)),
            qPrintable(QString::fromUtf8(soffice.readAllStandardError())));
    }
}

void TstSesit::cleanup()
{
    TPodprocesSesitu::Nastaveni() = TPodprocesSesitu::TNastaveni();
}

void TstSesit::filesOfSpreadsheetPrograms_data()
{
    QTest::addColumn<QString>("soubor");
    QTest::addColumn<int>("format");
    QTest::newRow("libxlsxwriter XLSX") << QStringLiteral("zdroj.xlsx") << int(TSesit::TFormat::Xlsx);
    QTest::newRow("LibreOffice ODS") << QStringLiteral("lo/zdroj.ods") << int(TSesit::TFormat::Ods);
    QTest::newRow("LibreOffice XLSX") << QStringLiteral("lo/zdroj.xlsx") << int(TSesit::TFormat::Xlsx);
}

void TstSesit::filesOfSpreadsheetPrograms()
{
    QFETCH(QString, soubor);
    QFETCH(int, format);
    const TSesit sesit = TSesit::Nacti(FDir.filePath(soubor), true);
    QCOMPARE(int(sesit.Format()), format);
    QVERIFY(!sesit.Listy().empty());
    QCOMPARE(sesit.Listy()[0].Nazev, QStringLiteral("Položky"));
    QCOMPARE(Vypis(sesit, sesit.Listy()[0]), Vypis(FOcekavany));
    // The formulas come with their texts, in the file's own notation.
    for (const TSesit::TBunka& b : sesit.Listy()[0].Bunky)
        QCOMPARE(!sesit.Vzorec(b).empty(), b.Sloupec == 4 && b.Radek > 0);
    // The child read exactly what this process reads.
    const TSesit primo = TSesit::NactiPrimo(FDir.filePath(soubor), true);
    QCOMPARE(Vypis(primo, primo.Listy()[0]), Vypis(sesit, sesit.Listy()[0]));
}

void TstSesit::filesOfOpenpyxl_data()
{
    QTest::addColumn<bool>("writeOnly");
    QTest::newRow("openpyxl") << false;
    QTest::newRow("openpyxl, write-only mode") << true;
}

void TstSesit::filesOfOpenpyxl()
{
    // What a script writes: inline texts, relationships named from the root,
    // a formula without its value.
    QFETCH(bool, writeOnly);
    const QString path = FDir.filePath(writeOnly ? QStringLiteral("openpyxl-wo.xlsx") : QStringLiteral("openpyxl.xlsx"));
    const QString script = QStringLiteral(
        "import sys, openpyxl\n"
        "wb = openpyxl.Workbook(write_only=%1)\n"
        "ws = wb.create_sheet('Položky') if %1 else wb.active\n"
        "ws.title = 'Položky'\n"
        "ws.append(['UID', 'JCena', 'Název'])\n"
        "ws.append(['P1001', 205.5, 'Žluťoučký kůň'])\n"
        "ws.append(['P1002', '1 234,50', '=B2*2'])\n"
        "wb.save(sys.argv[1])\n").arg(writeOnly ? QStringLiteral("True") : QStringLiteral("False"));
    QProcess python;
    python.start(QStringLiteral("/usr/bin/python3"), { QStringLiteral("-c"), script, path });
    QVERIFY2(python.waitForStarted(), "/usr/bin/python3 is not installed (scripts/setup.sh installs python3-openpyxl)");
    QVERIFY(python.waitForFinished(60000));
    QVERIFY2(python.exitCode() == 0, qPrintable(QString::fromUtf8(python.readAllStandardError())));
    const TSesit sesit = TSesit::Nacti(path);
    QCOMPARE(int(sesit.Listy().size()), 1);
    QCOMPARE(sesit.Listy()[0].Nazev, QStringLiteral("Položky"));
    QCOMPARE(Vypis(sesit, sesit.Listy()[0]),
        (QStringList { "A1 T UID", "B1 T JCena", "C1 T Název", "A2 T P1001", "B2 N 205.5", "C2 T Žluťoučký kůň",
            "A3 T P1002", "B3 T 1 234,50", "C3 F" }));
}

void TstSesit::filesOfOtherPrograms_data()
{
    QTest::addColumn<QString>("program");
    QTest::addColumn<QString>("pripona");
    // Gnumeric's ODS names every sheet's title and print area in named
    // expressions based on "$'<sheet>'.$A$1"; SheetJS writes its texts as
    // values of type "str".
    QTest::newRow("Gnumeric ODS") << QStringLiteral("ssconvert") << QStringLiteral("ods");
    QTest::newRow("Gnumeric XLSX") << QStringLiteral("ssconvert") << QStringLiteral("xlsx");
    QTest::newRow("SheetJS XLSX") << QStringLiteral("node") << QStringLiteral("xlsx");
}

void TstSesit::filesOfOtherPrograms()
{
    QFETCH(QString, program);
    QFETCH(QString, pripona);
    const QString vystup = FDir.filePath(QStringLiteral("jiny-%1.%2").arg(program, pripona));
    QProcess proces;
    proces.setWorkingDirectory(FDir.path());
    if (program == QStringLiteral("ssconvert")) {
        const QString csv = Soubor(QStringLiteral("Krycí list.csv"),
            "UID,JCena,Název\nP1001,89.9,Žluťoučký kůň\nP1002,x1,2.675\n");
        proces.start(program, { csv, vystup });
    } else {
        // SheetJS from its npm package, installed here once.
        const QString slozka = FDir.filePath(QStringLiteral("sheetjs"));
        if (!QFileInfo::exists(slozka + QStringLiteral("/node_modules/xlsx"))) {
            QProcess npm;
            npm.start(QStringLiteral("npm"), { QStringLiteral("install"), QStringLiteral("--no-audit"),
                                                QStringLiteral("--no-fund"), QStringLiteral("--prefix"), slozka,
                                                QStringLiteral("xlsx") });
            QVERIFY2(npm.waitForStarted(), "npm is not installed (scripts/setup.sh installs it)");
            QVERIFY(npm.waitForFinished(300000));
            QVERIFY2(npm.exitCode() == 0, qPrintable(QString::fromUtf8(npm.readAllStandardError())));
        }
        const QString skript = QStringLiteral(
            "const XLSX = require(process.argv[1] + '/node_modules/xlsx');\n"
            "const ws = XLSX.utils.aoa_to_sheet([['UID', 'JCena', 'Název'], ['P1001', 89.9, 'Žluťoučký kůň'],"
            " ['P1002', 'x1', 2.675]]);\n"
            "const wb = XLSX.utils.book_new();\n"
            "XLSX.utils.book_append_sheet(wb, ws, 'Krycí list');\n"
            "XLSX.writeFile(wb, process.argv[2]);\n");
        // With -e the script's own arguments begin at process.argv[1].
        proces.start(program, { QStringLiteral("-e"), skript, slozka, vystup });
    }
    QVERIFY2(proces.waitForStarted(), qPrintable(program + QStringLiteral(" is not installed (scripts/setup.sh installs it)")));
    QVERIFY(proces.waitForFinished(120000));
    QVERIFY2(proces.exitCode() == 0 && QFileInfo::exists(vystup), qPrintable(QString::fromUtf8(proces.readAllStandardError())));
    const TSesit sesit = TSesit::Nacti(vystup);
    QCOMPARE(int(sesit.Listy().size()), 1);
    QVERIFY2(sesit.Listy()[0].Nazev.startsWith(QStringLiteral("Krycí list")), qPrintable(sesit.Listy()[0].Nazev));
    QCOMPARE(Vypis(sesit, sesit.Listy()[0]),
        (QStringList { "A1 T UID", "B1 T JCena", "C1 T Název", "A2 T P1001", "B2 N " + QString::number(89.9, 'g', 17),
            "C2 T Žluťoučký kůň", "A3 T P1002", "B3 T x1", "C3 N " + QString::number(2.675, 'g', 17) }));
}

void TstSesit::absoluteTargets()
{
    // The same workbook with every relationship named from the root of the archive.
    const QByteArray relativni = Xlsx("<row r=\"1\"><c r=\"A1\"><v>7</v></c><c r=\"B1\" t=\"inlineStr\"><is><t>x</t></is></c></row>");
    const QByteArray absolutni = Xlsx("<row r=\"1\"><c r=\"A1\"><v>7</v></c><c r=\"B1\" t=\"inlineStr\"><is><t>x</t></is></c></row>",
        {}, true);
    for (const QByteArray& soubor : { relativni, absolutni }) {
        const TSesit sesit = TSesit::Nacti(Soubor(QStringLiteral("cile.xlsx"), soubor));
        QCOMPARE(int(sesit.Listy().size()), 1);
        QCOMPARE(Vypis(sesit, sesit.Listy()[0]), (QStringList { "A1 N 7", "B1 T x" }));
    }
}

void TstSesit::inlineTexts_data()
{
    QTest::addColumn<QByteArray>("sheetData");
    QTest::addColumn<QByteArray>("sdilene");
    QTest::addColumn<QStringList>("vypis");

    QTest::newRow("inline texts, numbers between")
        << QByteArray(
               "<row r=\"1\"><c r=\"A1\" t=\"inlineStr\"><is><t>UID</t></is></c>"
               "<c r=\"B1\" t=\"inlineStr\"><is><t>JCena</t></is></c></row>"
               "<row r=\"2\"><c r=\"A2\" t=\"inlineStr\"><is><t>P1001</t></is></c><c r=\"B2\"><v>12.5</v></c></row>")
        << QByteArray() << QStringList { "A1 T UID", "B1 T JCena", "A2 T P1001", "B2 N 12.5" };
    QTest::newRow("rich text runs, entities, kept spaces, no addresses")
        << QByteArray("<row><c t=\"inlineStr\"><is><r><t>Žluťoučký </t></r><r><rPr><b/></rPr><t>kůň</t></r>"
                      "<rPh sb=\"0\" eb=\"1\"><t>fonetika</t></rPh></is></c>"
                      "<c t=\"inlineStr\"><is><t xml:space=\"preserve\">  A &amp; B &lt;1&gt;  </t></is></c></row>"
                      "<row><c/><c t=\"inlineStr\"><is><t/></is></c><c t=\"inlineStr\"><is><t>C3</t></is></c></row>")
        << QByteArray() << QStringList { "A1 T Žluťoučký kůň", "B1 T   A & B <1>  ", "B2 T ", "C2 T C3" };
    QTest::newRow("inline and shared texts in one sheet") << QByteArray(
        "<row r=\"3\"><c r=\"B3\" t=\"s\"><v>1</v></c><c r=\"C3\" t=\"inlineStr\"><is><t>vložený</t></is></c>"
        "<c r=\"D3\" t=\"s\"><v>0</v></c></row>") << QByteArray("<si><t>první</t></si><si><t>druhý</t></si>")
                                                          << QStringList { "B3 T druhý", "C3 T vložený", "D3 T první" };
    // SheetJS writes its texts as formula-less string values; a formula's
    // cached text of the same kind comes once.
    QTest::newRow("text values without a formula (SheetJS)")
        << QByteArray("<row r=\"1\"><c r=\"A1\" t=\"str\"><v>UID</v></c><c r=\"B1\" t=\"str\"><v>JCena</v></c></row>"
                      "<row r=\"2\"><c r=\"A2\" t=\"str\"><v>P1001</v></c><c r=\"B2\"><v>12.5</v></c>"
                      "<c r=\"C2\" t=\"str\"><v>A &amp; B</v></c><c r=\"D2\" t=\"str\"><f>A2&amp;\"x\"</f><v>P1001x</v></c>"
                      "</row>")
        << QByteArray() << QStringList { "A1 T UID", "B1 T JCena", "A2 T P1001", "B2 N 12.5", "C2 T A & B", "D2 T P1001x" };
}

void TstSesit::inlineTexts()
{
    QFETCH(QByteArray, sheetData);
    QFETCH(QByteArray, sdilene);
    QFETCH(QStringList, vypis);
    const TSesit sesit = TSesit::Nacti(Soubor(QStringLiteral("vlozene.xlsx"), Xlsx(sheetData, sdilene)));
    QCOMPARE(sesit.Format(), TSesit::TFormat::Xlsx);
    QCOMPARE(int(sesit.Listy().size()), 1);
    QCOMPARE(Vypis(sesit, sesit.Listy()[0]), vypis);
}

void TstSesit::formulaWithoutValue_data()
{
    QTest::addColumn<QByteArray>("soubor");
    QTest::addColumn<QStringList>("vypis");
    QTest::newRow("XLSX: a formula with its value, one without")
        << Xlsx("<row r=\"2\"><c r=\"A2\"><v>2</v></c><c r=\"B2\"><f>A2*3</f><v>6</v></c><c r=\"C2\"><f>A2*4</f></c>"
                "<c r=\"D2\" t=\"str\"><f>\"x\"&amp;A2</f><v>x2</v></c></row>")
        << QStringList { "A2 N 2", "B2 N 6", "C2 F", "D2 T x2" };
    QTest::newRow("ODS: a formula with its value, one without") << Ods(
        OdsObsah("<table:table-row><table:table-cell office:value-type=\"float\" office:value=\"2\"/>"
                 "<table:table-cell table:formula=\"of:=[.A1]*3\" office:value-type=\"float\" office:value=\"6\"/>"
                 "<table:table-cell table:formula=\"of:=[.A1]*4\"/></table:table-row>"))
                                                                << QStringList { "A1 N 2", "B1 N 6", "C1 F" };
}

void TstSesit::formulaWithoutValue()
{
    QFETCH(QByteArray, soubor);
    QFETCH(QStringList, vypis);
    const TSesit sesit = TSesit::Nacti(Soubor(QStringLiteral("vzorce.bin"), soubor));
    QCOMPARE(Vypis(sesit, sesit.Listy()[0]), vypis);
    for (const TSesit::TBunka& b : sesit.Listy()[0].Bunky)
        if (b.Druh == TSesit::TDruh::VzorecBezHodnoty)
            QVERIFY(sesit.JakoText(b).isEmpty());
}

void TstSesit::namedExpressions_data()
{
    QTest::addColumn<QByteArray>("pojmenovani");
    // Sheet names in apostrophes, with spaces and diacritics, as Gnumeric
    // writes the bases of names; the names themselves are not needed.
    QTest::newRow("a sheet's named range") << QByteArray(
        "<table:named-expressions><table:named-range table:name=\"Celkem\" "
        "table:base-cell-address=\"$'Krycí list'.$A$1\" table:cell-range-address=\"$'Krycí list'.$B$1:.$B$2\"/>"
        "</table:named-expressions>");
    QTest::newRow("a sheet's named expression") << QByteArray(
        "<table:named-expressions><table:named-expression table:name=\"Dvojnasobek\" "
        "table:base-cell-address=\"$'Krycí list'.$A$1\" table:expression=\"of:=[$'Krycí list'.$B$1]*2\"/>"
        "</table:named-expressions>");
    QTest::newRow("an apostrophe in the sheet's name") << QByteArray(
        "<table:named-expressions><table:named-range table:name=\"X\" "
        "table:base-cell-address=\"$'Pavlův ''list'''.$C$3\" table:cell-range-address=\"$'Pavlův ''list'''.$C$3\"/>"
        "</table:named-expressions>");
}

void TstSesit::namedExpressions()
{
    QFETCH(QByteArray, pojmenovani);
    const QByteArray radky = "<table:table-row><table:table-cell office:value-type=\"string\"><text:p>JCena</text:p>"
                             "</table:table-cell><table:table-cell office:value-type=\"float\" office:value=\"12.5\"/>"
                             "</table:table-row>";
    const QByteArray obsah = OdsObsah(radky + pojmenovani).replace("table:name=\"List1\"", "table:name=\"Krycí list\"");
    const TSesit sesit = TSesit::Nacti(Soubor(QStringLiteral("jmena.ods"), Ods(obsah)));
    QCOMPARE(int(sesit.Listy().size()), 1);
    QCOMPARE(sesit.Listy()[0].Nazev, QStringLiteral("Krycí list"));
    QCOMPARE(Vypis(sesit, sesit.Listy()[0]), (QStringList { "A1 T JCena", "B1 N 12.5" }));
}

void TstSesit::hostileArchives_data()
{
    QTest::addColumn<QByteArray>("soubor");
    QTest::addColumn<QString>("duvod");

    const QByteArray nuly(8 << 20, '\0'); // 8 MiB of zeros deflate to 8 KiB
    const QByteArray sheet = "<worksheet><sheetData>" + QByteArray(4 << 20, ' ') + "</sheetData></worksheet>";
    TCastZip bomba = TCastZip::Deflated("xl/worksheets/sheet1.xml", nuly);
    QTest::newRow("a ratio no workbook has") << Zip({ TCastZip::Deflated("[Content_Types].xml", XlsxTypy), bomba })
                                             << QStringLiteral("část xl/worksheets/sheet1.xml je stlačena v poměru 1:");

    TCastZip velka = TCastZip::Deflated("xl/worksheets/sheet1.xml", "<worksheet/>");
    velka.Deklarovano = (quint64(1) << 30) + 1;
    QTest::newRow("a part declaring more than the limit")
        << Zip({ TCastZip::Deflated("[Content_Types].xml", XlsxTypy), velka })
        << QStringLiteral("část xl/worksheets/sheet1.xml by se rozbalila na 1073741825 bajtů, víc než limit 1 GiB");

    QList<TCastZip> mnoho = { TCastZip::Deflated("[Content_Types].xml", XlsxTypy) };
    for (int i = 0; i < 3; ++i) {
        TCastZip c = TCastZip::Deflated(QByteArray("xl/worksheets/sheet") + QByteArray::number(i) + ".xml", sheet);
        c.Deklarovano = quint64(400) << 20;
        // Bytes that do not compress: the ratio is that of a real sheet.
        QByteArray nahodne(2 << 20, '\0');
        quint32 x = 2463534242u + quint32(i);
        for (char& b : nahodne) {
            x ^= x << 13;
            x ^= x >> 17;
            x ^= x << 5;
            b = char(x);
        }
        c.Data = Deflate(nahodne);
        mnoho << c;
    }
    QTest::newRow("parts declaring more than the limit together")
        << Zip(mnoho) << QStringLiteral("části archivu by se rozbalily na víc než limit 1 GiB");

    TCastZip lhar = TCastZip::Deflated("xl/worksheets/sheet1.xml", sheet);
    lhar.Deklarovano = 1000;
    QTest::newRow("a part inflating to more than it declares")
        << Zip({ TCastZip::Deflated("[Content_Types].xml", XlsxTypy), lhar })
        << QStringLiteral("část xl/worksheets/sheet1.xml se rozbaluje na víc bajtů, než archiv uvádí (1000 bajtů)");

    TCastZip lhar64 = lhar;
    lhar64.Zip64 = true;
    QTest::newRow("a ZIP64 part inflating to more than it declares")
        << Zip({ TCastZip::Deflated("[Content_Types].xml", XlsxTypy), lhar64 })
        << QStringLiteral("část xl/worksheets/sheet1.xml se rozbaluje na víc bajtů, než archiv uvádí (1000 bajtů)");

    // The end record counting the parts twice, differently: a reader that
    // takes the other count walks off the directory into the data.
    QByteArray dvaPocty = Zip({ TCastZip::Deflated("[Content_Types].xml", XlsxTypy), lhar });
    const qsizetype konec = dvaPocty.lastIndexOf(QByteArray("PK\x05\x06"));
    dvaPocty[konec + 8] = char(0x0D);
    dvaPocty[konec + 9] = char(0x0D);
    QTest::newRow("an end record whose counts of parts differ")
        << dvaPocty << QStringLiteral("adresář obsahu archivu ZIP je poškozený (počet částí 2, na tomto disku 3341)");

    TCastZip kratsi = TCastZip::Deflated("content.xml", OdsObsah(""));
    kratsi.Deklarovano += 10;
    QTest::newRow("a part inflating to less than it declares")
        << Zip({ { "mimetype", "application/vnd.oasis.opendocument.spreadsheet", 0, 46, 0, false }, kratsi })
        << QStringLiteral("část content.xml se rozbalila na");

    TCastZip useknuta = TCastZip::Deflated("content.xml", OdsObsah(QByteArray(100000, ' ')));
    useknuta.Data.chop(useknuta.Data.size() / 2);
    QTest::newRow("a part cut short") << Zip(
        { { "mimetype", "application/vnd.oasis.opendocument.spreadsheet", 0, 46, 0, false }, useknuta })
                                      << QStringLiteral("část content.xml je useknutá");

    QByteArray bezAdresare = Xlsx("<row/>");
    bezAdresare.chop(22);
    QTest::newRow("an archive without its directory")
        << bezAdresare << QStringLiteral("archiv ZIP nemá adresář obsahu");

    TCastZip sifrovana = TCastZip::Deflated("content.xml", OdsObsah(""));
    QByteArray zasifrovany = Zip({ sifrovana });
    zasifrovany[zasifrovany.indexOf(QByteArray("PK\x01\x02", 4)) + 8] = 1;
    QTest::newRow("an encrypted part") << zasifrovany << QStringLiteral("část content.xml je zašifrovaná");
}

void TstSesit::hostileArchives()
{
    QFETCH(QByteArray, soubor);
    QFETCH(QString, duvod);
    OverOdmitnuti(QStringLiteral("bomba.xlsx"), soubor, duvod);
}

void TstSesit::childFailures_data()
{
    QTest::addColumn<QByteArray>("skript");
    QTest::addColumn<int>("cas");
    QTest::addColumn<QString>("duvod");
    QTest::newRow("a crash") << QByteArray("kill -SEGV $$") << 60
                             << QStringLiteral("čtení sešitu skončilo chybou (pád programu, signál 11, SIGSEGV)");
    QTest::newRow("an abort") << QByteArray("kill -ABRT $$") << 60
                              << QStringLiteral("čtení sešitu skončilo chybou (pád programu, signál 6, SIGABRT)");
    QTest::newRow("an exit code") << QByteArray("exit 7") << 60
                                  << QStringLiteral("čtení sešitu skončilo chybou (návratový kód 7)");
    QTest::newRow("memory") << QByteArray("exit 4") << 60
                            << QStringLiteral("čtení sešitu překročilo limit paměti 4096 MiB");
    QTest::newRow("its own message") << QByteArray("echo 'Sešit x.xlsx nelze přečíst: vlastní důvod.' >&2; exit 3")
                                     << 60 << QStringLiteral("Sešit x.xlsx nelze přečíst: vlastní důvod.");
    QTest::newRow("no stream") << QByteArray("exit 0") << 60
                               << QStringLiteral("výstup čtení sešitu je poškozený (výstup skončil předčasně)");
    QTest::newRow("garbage") << QByteArray("printf 'Ahoj, světe, tohle není záznam'") << 60
                             << QStringLiteral("výstup čtení sešitu je poškozený (");
    QTest::newRow("a record too long") << QByteArray("printf 'K\\377\\377\\377\\377'") << 60
                                       << QStringLiteral("výstup čtení sešitu je poškozený (záznam delší než");
    QTest::newRow("endless") << QByteArray("exec sleep 600") << 1
                             << QStringLiteral("čtení sešitu trvalo déle než 1 s a bylo přerušeno");
}

void TstSesit::childFailures()
{
    QFETCH(QByteArray, skript);
    QFETCH(int, cas);
    QFETCH(QString, duvod);
    const QString sesit = Soubor(QStringLiteral("list.csv"), "UID;JCena\nP1;1\n");
    TPodprocesSesitu::Nastaveni().Program = Skript(FDir.path(), QStringLiteral("vymena.sh"), skript);
    TPodprocesSesitu::Nastaveni().Cas = cas;
    const QString zprava = Odmitnuti(sesit);
    QVERIFY2(zprava.contains(duvod), qPrintable(zprava));
    QVERIFY2(zprava.startsWith(QStringLiteral("Sešit ")), qPrintable(zprava));
}

void TstSesit::memoryCap()
{
    // Four million cells: far more than a small cap lets the child hold.
    QByteArray csv;
    csv.reserve(16 << 20);
    for (int r = 0; r < 1 << 20; ++r)
        csv += "1;2;3;4\n";
    const QString path = Soubor(QStringLiteral("velky.csv"), csv);
    TPodprocesSesitu::Nastaveni().Pamet = quint64(256) << 20;
    const QString zprava = Odmitnuti(path);
#if KALKULA_ASAN
    // AddressSanitizer's shadow needs the address space, so no cap there: the read succeeds.
    QVERIFY2(zprava.isEmpty(), qPrintable(zprava));
#else
    QCOMPARE(zprava, QStringLiteral("Sešit velky.csv nelze přečíst: čtení sešitu překročilo limit paměti 256 MiB."));
#endif
    // With the default cap it reads.
    TPodprocesSesitu::Nastaveni().Pamet = TPodprocesSesitu::VychoziPamet;
    const TSesit sesit = TSesit::Nacti(path);
    QCOMPARE(sesit.Listy()[0].Bunky.size(), size_t(4) << 20);
}

void TstSesit::damagedWorkbooks_data()
{
    QTest::addColumn<QByteArray>("soubor");
    QTest::addColumn<QString>("duvod");
    QTest::newRow("ODS cut inside an element")
        << Ods(OdsObsah("<table:table-row><table:table-cell office:value-type=\"float\" office:value=\"1\"/>\n"
                        "</table:table-row>\n<table:table-row><table:table-cell office:val"))
        << QStringLiteral("část content.xml není platné XML, řádek 9: atribut nemá tvar jméno=\"hodnota\" "
                          "(Attribute must begin with 'name=..'. (ns='office', name='val')).");
    QTest::newRow("ODS with crossed elements")
        << Ods(OdsObsah("<table:table-row>\n<table:table-cell office:value-type=\"float\" office:value=\"1\">\n"
                        "</table:table-row></table:table-cell>"))
        << QStringLiteral("část content.xml není platné XML, řádek");
    QTest::newRow("XLSX sheet with a broken tag")
        << Xlsx("<row r=\"1\">\n<c r=\"A1\"><v>1</v></c>\n<c r=\"B1\"<v>2</v></c></row>")
        << QStringLiteral("část xl/worksheets/sheet1.xml není platné XML, řádek 5");
    QTest::newRow("XLSX cell beyond the last column")
        << Xlsx("<row r=\"1\"><c r=\"XFE1\"><v>1</v></c></row>")
        << QStringLiteral(
               "list „Položky“ má buňku XFE1, za hranicí, kterou sešit může mít (1048576 řádků, 16384 sloupců)");
    QTest::newRow("XLSX cell beyond the last row") << Xlsx("<row r=\"1048577\"><c r=\"A1048577\"><v>1</v></c></row>")
                                                   << QStringLiteral("list „Položky“ má buňku A1048577, za hranicí");
    QTest::newRow("ODS rows beyond the last row") << Ods(
        OdsObsah("<table:table-row table:number-rows-repeated=\"1048576\"><table:table-cell/></table:table-row>"
                 "<table:table-row><table:table-cell office:value-type=\"float\" office:value=\"1\"/>"
                 "</table:table-row>")) << QStringLiteral("za hranicí");
    // A repeat is one element the library would turn into billions of
    // cells: refused by its count, before any work.
    QTest::newRow("ODS cells repeated past the last column")
        << Ods(OdsObsah("<table:table-row><table:table-cell table:number-columns-repeated=\"2147483648\"/>"
                        "<table:table-cell office:value-type=\"float\" office:value=\"1\"/></table:table-row>"))
        << QStringLiteral("část content.xml má v listu „List1“ v řádku 1 buňky (i opakované) za hranicí, kterou "
                          "sešit může mít (16384 sloupců)");
    QTest::newRow("ODS column definitions repeated past the last column")
        << Ods(OdsObsah("<table:table-column table:number-columns-repeated=\"16385\"/><table:table-row>"
                        "<table:table-cell office:value-type=\"float\" office:value=\"1\"/></table:table-row>"))
        << QStringLiteral("definuje v listu „List1“ sloupce (i opakované) za hranicí");
    QTest::newRow("ODS rows repeated past the last row, in groups")
        << Ods(OdsObsah("<table:table-row-group><table:table-row table:number-rows-repeated=\"1048570\">"
                        "<table:table-cell/></table:table-row></table:table-row-group>"
                        "<table:table-row table:number-rows-repeated=\"7\"><table:table-cell/></table:table-row>"))
        << QStringLiteral("má v listu „List1“ řádky (i opakované) za hranicí, kterou sešit může mít (1048576 řádků)");
    QTest::newRow("ODS values repeated past the cells allowed")
        << Ods(OdsObsah("<table:table-row table:number-rows-repeated=\"1048576\"><table:table-cell "
                        "table:number-columns-repeated=\"64\" office:value-type=\"float\" office:value=\"1\"/>"
                        "</table:table-row>"))
        << QStringLiteral("má v listu „List1“ víc buněk s hodnotou (i opakovaných), než kolik import dovoluje (33554432)");
    {
        QByteArray hluboko = "<row r=\"1\"><c r=\"A1\"><v>1</v></c></row>";
        for (int i = 0; i < 300; ++i)
            hluboko.prepend("<x>").append("</x>");
        QTest::newRow("XLSX nested past the depth allowed")
            << Xlsx(hluboko) << QStringLiteral("část xl/worksheets/sheet1.xml vnořuje prvky hlouběji než do 256 úrovní");
    }
    QTest::newRow("ODS content with entities")
        << Ods(OdsObsah("<table:table-row><table:table-cell office:value-type=\"string\"><text:p>&b;</text:p>"
                        "</table:table-cell></table:table-row>")
                   .replace("?>\n", "?>\n<!DOCTYPE w [<!ENTITY a \"aaaaaaaaaa\"><!ENTITY b \"&a;&a;&a;\">]>\n"))
        << QStringLiteral("část content.xml má deklaraci DOCTYPE; entity a definice typu dokumentu sešit mít nesmí");
    // What OpenOffice.org 2 wrote: read, as the DTD it names is never loaded.
    QTest::newRow("a manifest naming an outer DTD, a cell past the last column")
        << Zip({ { "mimetype", "application/vnd.oasis.opendocument.spreadsheet", 0, 46, 0, false },
               TCastZip::Deflated("META-INF/manifest.xml",
                   "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<!DOCTYPE manifest:manifest PUBLIC "
                   "\"-//OpenOffice.org//DTD Manifest 1.0//EN\" \"Manifest.dtd\">\n<manifest:manifest "
                   "xmlns:manifest=\"urn:oasis:names:tc:opendocument:xmlns:manifest:1.0\"/>"),
               TCastZip::Deflated("content.xml",
                   OdsObsah("<table:table-row><table:table-cell table:number-columns-repeated=\"16384\"/>"
                            "<table:table-cell office:value-type=\"float\" office:value=\"1\"/></table:table-row>")) })
        << QStringLiteral("buňky (i opakované) za hranicí");
    QTest::newRow("a comment and CDATA with markup in them are no elements")
        << Xlsx("<!-- <a><b> --><row r=\"1\"><c r=\"XFE1\" t=\"inlineStr\"><is><t><![CDATA[<x><y>]]></t></is></c></row>")
        << QStringLiteral("list „Položky“ má buňku XFE1, za hranicí");
}

void TstSesit::reasonsNameTheCause_data()
{
    QTest::addColumn<QByteArray>("soubor");
    QTest::addColumn<QString>("zprava");
    QTest::newRow("an empty file") << QByteArray() << QStringLiteral("Sešit duvod.xlsx je prázdný soubor");
    QTest::newRow("a byte-order mark alone") << QByteArray("\xEF\xBB\xBF") << QStringLiteral("Sešit duvod.xlsx je prázdný soubor");
    // What a spreadsheet saves with a password: a compound file whose
    // directory names these streams, in UTF-16.
    QByteArray cfb("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8);
    cfb.append(QByteArray(504, '\0'));
    for (const char* proud : { "EncryptionInfo", "EncryptedPackage" }) {
        for (const char* c = proud; *c; ++c)
            cfb.append(*c).append('\0');
        cfb.append(QByteArray(64, '\0'));
    }
    QTest::newRow("an XLSX with a password") << cfb << QStringLiteral("Sešit duvod.xlsx je chráněný heslem");
    QTest::newRow("an old XLS is still called one")
        << QByteArray("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8) + QByteArray(1024, '\0')
        << QStringLiteral("Sešit duvod.xlsx je ve starém formátu XLS");
    QByteArray chranenyOds = Ods(OdsObsah("<table:table-row/>"));
    // The manifest of a protected ODS describes how each part is encrypted.
    QByteArray manifest = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<manifest:manifest "
                          "xmlns:manifest=\"urn:oasis:names:tc:opendocument:xmlns:manifest:1.0\">"
                          "<manifest:file-entry manifest:full-path=\"content.xml\" manifest:media-type=\"text/xml\">"
                          "<manifest:encryption-data manifest:checksum-type=\"SHA1/1K\"/></manifest:file-entry>"
                          "</manifest:manifest>";
    chranenyOds = Zip({ { "mimetype", "application/vnd.oasis.opendocument.spreadsheet", 0, 46, 0, false },
        TCastZip::Deflated("META-INF/manifest.xml", manifest),
        TCastZip::Deflated("content.xml", QByteArray("\x01\x9f\xfe binary", 10)) });
    QTest::newRow("an ODS with a password") << chranenyOds << QStringLiteral("Sešit duvod.xlsx je chráněný heslem");
}

void TstSesit::reasonsNameTheCause()
{
    QFETCH(QByteArray, soubor);
    QFETCH(QString, zprava);
    const QString odmitnuti = Odmitnuti(Soubor(QStringLiteral("duvod.xlsx"), soubor));
    QVERIFY2(odmitnuti.startsWith(zprava), qPrintable(odmitnuti));
}

void TstSesit::damagedWorkbooks()
{
    QFETCH(QByteArray, soubor);
    QFETCH(QString, duvod);
    OverOdmitnuti(QStringLiteral("poskozeny.bin"), soubor, duvod);
}

void TstSesit::csvRows_data()
{
    QTest::addColumn<QByteArray>("csv");
    QTest::addColumn<QStringList>("vypis");
    QTest::newRow("quoted separators, quotes and line breaks")
        << QByteArray("UID;Název\r\n\"P;1\";\"Řekl \"\"ahoj\"\"\r\nna dva řádky\"\r\nP2;x\r\n")
        << QStringList { "A1 T UID", "B1 T Název", "A2 T P;1", "B2 T Řekl \"ahoj\"\nna dva řádky", "A3 T P2",
               "B3 T x" };
    QTest::newRow("blank lines are rows, empty cells are none")
        << QByteArray("a,b\n\n,c,\n") << QStringList { "A1 T a", "B1 T b", "B3 T c" };
    QTest::newRow("windows-1250 with a byte-order mark of none") << QByteArray(
        "K\xf3\x64;Cena\tx\n\x9e\x6c\x75\x9d;1\n") << QStringList { "A1 T Kód", "B1 T Cena\tx", "A2 T žluť", "B2 T 1" };
    QTest::newRow("UTF-8 with a byte-order mark, tabs") << QByteArray(
        "\xEF\xBB\xBFUID\tJCena\nP1\t\"1,5\"") << QStringList { "A1 T UID", "B1 T JCena", "A2 T P1", "B2 T 1,5" };
}

void TstSesit::csvRows()
{
    QFETCH(QByteArray, csv);
    QFETCH(QStringList, vypis);
    const TSesit sesit = TSesit::Nacti(Soubor(QStringLiteral("radky.csv"), csv));
    QCOMPARE(sesit.Format(), TSesit::TFormat::Csv);
    QCOMPARE(sesit.Listy()[0].Nazev, QStringLiteral("radky"));
    QCOMPARE(Vypis(sesit, sesit.Listy()[0]), vypis);
}

void TstSesit::csvErrorsNameTheLine_data()
{
    QTest::addColumn<QByteArray>("csv");
    QTest::addColumn<QString>("zprava");
    QTest::newRow("quotes never closed")
        << QByteArray("UID;JCena\nP1;1\nP2;\"2\nP3;3\n")
        << QStringLiteral(
               "Text CSV chyba.csv nelze přečíst: řádek 3 otevírá uvozovky, které se do konce textu neuzavřou.");
    QTest::newRow("text after the closing quote")
        << QByteArray("UID;JCena\n\"P1\nx\";\"1\"2\n")
        << QStringLiteral(
               "Text CSV chyba.csv nelze přečíst: řádek 3 má za uzavírací uvozovkou buňky ve sloupci B další "
               "znaky; uvozovky uvnitř textu se píší zdvojené.");
    QTest::newRow("a byte of no encoding")
        << QByteArray("UID;JCena\nP1;1\nP2;2\nP\x81;3\n")
        << QStringLiteral("Text CSV chyba.csv není v kódování UTF-8 ani windows-1250: řádek 4 má bajt, který v žádném "
                          "z nich nic neznamená.");
    QTest::newRow("a zero byte") << QByteArray("UID;JCena\nP1;\0\n",
        16) << QStringLiteral("Sešit chyba.csv není sešit XLSX, ODS ani text CSV: řádek 2 obsahuje nulový bajt.");
    QTest::newRow("a column beyond the last")
        << (QByteArray("a\n") + QByteArray(16384, ';') + "x\n")
        << QStringLiteral("Text CSV chyba.csv nelze přečíst: řádek 2 je za hranicí, kterou sešit může mít "
                          "(1048576 řádků, 16384 sloupců).");
}

void TstSesit::csvErrorsNameTheLine()
{
    QFETCH(QByteArray, csv);
    QFETCH(QString, zprava);
    QCOMPARE(Odmitnuti(Soubor(QStringLiteral("chyba.csv"), csv)), zprava);
}

void TstSesit::streamRoundTrip()
{
    const TSesit puvodni = TSesit::NactiPrimo(FZdroj, true);
    QTemporaryFile soubor;
    QVERIFY(soubor.open());
    std::FILE* f = fdopen(dup(soubor.handle()), "wb");
    QVERIFY(TSesitProtokol::Zapis(puvodni, f));
    std::fclose(f);
    const QByteArray proud = TTestFiles::ReadFile(soubor.fileName());
    // In pieces of every size the bytes come in.
    for (const int kus : { 1, 7, 4096, int(proud.size()) }) {
        TSesit kopie;
        TSesitProtokol protokol(kopie, QStringLiteral("zdroj.xlsx"));
        for (qsizetype i = 0; i < proud.size(); i += kus)
            protokol.Pridej(proud.constData() + i, size_t(std::min<qsizetype>(kus, proud.size() - i)));
        protokol.Konec();
        QCOMPARE(kopie.Format(), puvodni.Format());
        QCOMPARE(Vypis(kopie, kopie.Listy()[0]), Vypis(puvodni, puvodni.Listy()[0]));
        for (size_t i = 0; i < puvodni.Listy()[0].Bunky.size(); ++i)
            QCOMPARE(kopie.Vzorec(kopie.Listy()[0].Bunky[i]), puvodni.Vzorec(puvodni.Listy()[0].Bunky[i]));
    }
}

void TstSesit::truncatedStreamsAreRefused()
{
    const TSesit puvodni = TSesit::NactiPrimo(FZdroj);
    QTemporaryFile soubor;
    QVERIFY(soubor.open());
    std::FILE* f = fdopen(dup(soubor.handle()), "wb");
    QVERIFY(TSesitProtokol::Zapis(puvodni, f));
    std::fclose(f);
    const QByteArray proud = TTestFiles::ReadFile(soubor.fileName());
    // Every cut short of the end, and every byte changed, is refused or read; never more.
    for (qsizetype delka = 0; delka < proud.size(); ++delka) {
        TSesit kopie;
        TSesitProtokol protokol(kopie, QStringLiteral("x"));
        try {
            protokol.Pridej(proud.constData(), size_t(delka));
            protokol.Konec();
            QFAIL(qPrintable(QStringLiteral("a stream cut at %1 of %2 bytes was read").arg(delka).arg(proud.size())));
        } catch (const EVymena& e) {
            QVERIFY(e.Zprava().startsWith(QStringLiteral("Sešit x nelze přečíst: výstup čtení sešitu je poškozený (")));
        }
    }
    int odmitnutych = 0;
    for (qsizetype i = 0; i < proud.size(); ++i) {
        QByteArray zmeneny = proud;
        zmeneny[i] = char(zmeneny[i] ^ 0x5A);
        TSesit kopie;
        TSesitProtokol protokol(kopie, QStringLiteral("x"));
        try {
            protokol.Pridej(zmeneny.constData(), size_t(zmeneny.size()));
            protokol.Konec();
            for (const TSesit::TList& list : kopie.Listy())
                for (const TSesit::TBunka& b : list.Bunky)
                    kopie.JakoText(b); // every index it kept is valid
        } catch (const EVymena&) {
            ++odmitnutych;
        }
    }
    // The structure (types, lengths, counts, indices) is most of the stream's bytes.
    QVERIFY(odmitnutych > proud.size() / 4);
}

void TstSesit::fuzzRegressions_data()
{
    QTest::addColumn<QString>("path");
    const QDir dir(QStringLiteral(KALKULA_SOURCE_DIR "/tests/data/fuzz"));
    for (const QString& name : dir.entryList({ QStringLiteral("sheet-*") }, QDir::Files, QDir::Name))
        QTest::newRow(qPrintable(name)) << dir.filePath(name);
    const QDir seeds(QStringLiteral(KALKULA_SOURCE_DIR "/tests/data/sheets"));
    for (const QString& name : seeds.entryList(QDir::Files, QDir::Name))
        QTest::newRow(qPrintable(QStringLiteral("seed ") + name)) << seeds.filePath(name);
}

void TstSesit::fuzzRegressions()
{
    QFETCH(QString, path);
    // Through the child: a clean refusal in Czech or a sheet, whatever the library does.
    try {
        const TSesit sesit = TSesit::Nacti(path, true);
        for (const TSesit::TList& list : sesit.Listy())
            for (const TSesit::TBunka& b : list.Bunky) {
                QVERIFY(b.Radek >= 0 && b.Radek < TSesit::MaxRadku);
                QVERIFY(b.Sloupec >= 0 && b.Sloupec < TSesit::MaxSloupcu);
            }
    } catch (const EVymena& e) {
        QVERIFY2(e.Zprava().startsWith(QStringLiteral("Sešit ")) || e.Zprava().startsWith(QStringLiteral("Text CSV ")),
            qPrintable(e.Zprava()));
        // Refused, or the library's own crash or assertion contained in the
        // child; never the cap on the child's memory or time, which a small
        // file must not reach.
        for (const char* konec : { "návratový kód", "limit paměti", "trvalo déle" })
            QVERIFY2(!e.Zprava().contains(QString::fromUtf8(konec)), qPrintable(e.Zprava()));
    }
}

QTEST_GUILESS_MAIN(TstSesit)
#include "tst_sesit.moc"
