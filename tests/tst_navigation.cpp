/*
 * Drives the whole main window over the sample file and over small XML fixtures through the
 * TWindowDriver helpers. Focusing a tree row by its key must show the pages of that row's kind and
 * fill their fields, the item grid, the measurement lines, the classification tree and the cost
 * grid. Other slots check display texts, icons, edit colours, number formatting and image centring
 * on their own, and that a malformed file yields a single box. Each slot builds its own window and
 * recording dialog service. All fixtures share one file in the test's temporary directory, which
 * each Fixture call overwrites.
 */
#include "TGuiTestMain.h"
#include "TRecordingDialogService.h"
#include "TTestFiles.h"
#include "TWindowDriver.h"
#include "app/TFrameKontakt.h"
#include "app/TFrmMain.h"
#include "app/TImageLists.h"
#include "treelist/TImageCellDelegate.h"
#include "treelist/TRecordTableModel.h"
#include "treelist/TTreeTableModel.h"

#include <QFile>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTabWidget>
#include <QTableView>
#include <QTemporaryDir>
#include <QTreeView>

using namespace TWindowDriver;

namespace {

const QString Sample = QStringLiteral(KALKULA_SOURCE_DIR "/samples/MaterskaSkola.Kalkula");

// Reads one column of the model's top-level rows in the given role, row by row.
QStringList Column(const QAbstractItemModel& model, int column, int role = Qt::DisplayRole)
{
    QStringList values;
    for (int row = 0; row < model.rowCount(); ++row)
        values << model.index(row, column).data(role).toString();
    return values;
}

/// The tree as indented lines "Číslo Název".
QStringList TreeLines(const QAbstractItemModel& model, const QModelIndex& parent = {}, int depth = 0)
{
    // Walks the tree depth first, each child right after its parent.
    QStringList lines;
    for (int row = 0; row < model.rowCount(parent); ++row) {
        const QModelIndex index = model.index(row, 0, parent);
        // Two spaces per level, then the number and the name with one space between; a row at
        // depth 1 numbered 801 gives "  801 " followed by its name, and an empty name leaves a
        // trailing space.
        lines << QString(depth * 2, u' ') + index.data().toString() + u' ' + model.index(row, 1, parent).data().toString();
        lines << TreeLines(model, index, depth + 1);
    }
    return lines;
}

QString Field(QWidget* page, const char* name)
{
    if (auto* edit = page->findChild<QLineEdit*>(QString::fromLatin1(name)))
        return edit->text();
    if (auto* memo = page->findChild<QPlainTextEdit*>(QString::fromLatin1(name)))
        return memo->toPlainText();
    return QStringLiteral("<none>");
}

} // namespace

class TstNavigation : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void pagesByRowKind_data();
    void pagesByRowKind();
    void pageFieldsComeFromTheRow();
    void focusingAPartFillsItemsLinesAndClassification();
    void focusingAnotherItem();
    void partWithoutItems();
    void sameBillTwice();
    void displayTexts_data();
    void displayTexts();
    void images();
    void editColour();
    void numberMasks_data();
    void numberMasks();
    void centredImage_data();
    void centredImage();
    void malformedFileTellsOnlyWhy();

private:
    QString Fixture(const QByteArray& xml);
    QTemporaryDir FDir;
    TRecordingDialogService* FDialogs = nullptr;
};

void TstNavigation::initTestCase()
{
    // The fixtures are written into this directory, so it must have been created.
    QVERIFY(FDir.isValid());
}

// Writes the XML to the same fixture.Kalkula file each time and returns its path, or an empty
// string if the write failed.
QString TstNavigation::Fixture(const QByteArray& xml)
{
    const QString path = FDir.filePath(QStringLiteral("fixture.Kalkula"));
    return TTestFiles::WriteFile(path, xml) ? path : QString();
}

void TstNavigation::pagesByRowKind_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<QStringList>("tabs");
    QTest::addColumn<QString>("shown");
    // The visible tabs are compared as an ordered list, and the last column names the page that
    // must be current.
    QTest::newRow("construction") << "STAVBA" << QStringList{"tabStavba", "tabRekapitulace"} << "tabStavba";
    QTest::newRow("object") << "O1" << QStringList{"tabObjekt", "tabRekapitulace"} << "tabObjekt";
    QTest::newRow("bill with costs") << "R2" << QStringList{"tabRozpocet", "tabVRN", "tabRekapitulace"} << "tabRozpocet";
    QTest::newRow("bill without costs") << "R7" << QStringList{"tabRozpocet", "tabRekapitulace"} << "tabRozpocet";
    QTest::newRow("part") << "D3" << QStringList{"tabDil", "tabPolozka", "tabRekapitulace"} << "tabPolozka";
}

void TstNavigation::pagesByRowKind()
{
    QFETCH(QString, key);
    QFETCH(QStringList, tabs);
    QFETCH(QString, shown);
    TRecordingDialogService dialogs;
    TFrmMain window(Sample);
    window.OtevriSoubor(Sample);
    QCOMPARE(VisibleTabs(Pg(window)), QStringList({"tabStavba", "tabRekapitulace"})); // the load shows the construction
    // Another row is focused first, so the row under test, STAVBA included, is reached by a change
    // of focus and not left over from the load.
    Focus(window, "D4");
    Focus(window, key);
    QCOMPARE(VisibleTabs(Pg(window)), tabs);
    QCOMPARE(Pg(window)->currentWidget()->objectName(), shown);
    QVERIFY(dialogs.Boxes.isEmpty());
}

void TstNavigation::pageFieldsComeFromTheRow()
{
    TRecordingDialogService dialogs;
    TFrmMain window(Sample);
    window.OtevriSoubor(Sample);
    QWidget* zakladni = window.Page("tabZakladni");
    QCOMPARE(Field(zakladni, "Cislo"), QStringLiteral("2026-014"));
    QCOMPARE(Field(zakladni, "eMisto"), QStringLiteral("Benešov, Na Výsluní 1125"));
    QVERIFY(Field(zakladni, "Popis").startsWith(QStringLiteral("Celková rekonstrukce")));
    // The construction's Misto must not reach the contact frames' fields of that name.
    QCOMPARE(FrameZhotovitel(window)->Field("Misto")->text(), QString());
    QCOMPARE(FrameInvestor(window)->Field("Misto")->text(), QStringLiteral("Benešov"));

    Focus(window, "O1");
    QWidget* objekt = window.Page("tabObjekt");
    QCOMPARE(Field(objekt, "Nazev"), QStringLiteral("Hlavní pavilon"));
    QCOMPARE(Field(objekt, "eCisloJKSO"), QStringLiteral("801.32"));
    QCOMPARE(Field(objekt, "eNazevJKSO"), QStringLiteral("Budovy mateřských škol"));
    QCOMPARE(Field(objekt, "eCharakteristika"), QStringLiteral("Zděná dvoupodlažní budova s plochou střechou"));
    QCOMPARE(Field(objekt, "eDruhStavebniAkce"), QStringLiteral("Rekonstrukce"));
    QCOMPARE(Field(objekt, "Popis"), QStringLiteral("Pavilon pro 84 dětí, zastavěná plocha 612 m2."));

    Focus(window, "D3");
    QCOMPARE(Field(window.Page("tabDil"), "Nazev"), QStringLiteral("Zemní práce"));
    QCOMPARE(Field(window.Page("tabDil"), "Popis"), QStringLiteral("Výkopy pro přístavbu a přípojky."));
}

void TstNavigation::focusingAPartFillsItemsLinesAndClassification()
{
    TRecordingDialogService dialogs;
    TFrmMain window(Sample);
    window.OtevriSoubor(Sample);
    Focus(window, "D3");
    QCOMPARE(Column(*PolModel(window), PolModel(window)->ColumnOf("tvPolCislo")),
             QStringList({"131201101", "162701105", "58337310"}));
    QCOMPARE(TvPol(window)->currentIndex().row(), 0);
    // The first item is current, and the item pager is on its first page.
    QCOMPARE(PgPolozka(window)->currentIndex(), 0);
    QCOMPARE(MemPolPopis(window)->toPlainText(), QStringLiteral("Výkop pro základy přístavby zádveří; včetně naložení."));
    QCOMPARE(Column(*VVModel(window), 2), QStringList({"Základové pasy", "Patky", "Rýha pro přípojku", "Kontrolní součet"}));
    // The first item's classification as a chain from the root class down to its own, one level
    // deeper per line.
    QCOMPARE(TreeLines(*ZatrideniModel(window)),
             QStringList({"1262 Budovy pro vzdělávání a výzkum", "  801 Budovy pro výchovu a vzdělávání",
                          "    801.3 Budovy mateřských škol", "      801.32 Mateřské školy – zděné"}));
    // The root of the chain is expanded, and its name column carries the classification's tooltip.
    QVERIFY(TreeZatrideni(window)->isExpanded(ZatrideniModel(window)->index(0, 0)));
    QCOMPARE(ZatrideniModel(window)->index(0, 1).data(Qt::ToolTipRole).toString(),
             QStringLiteral("Klasifikace stavebních děl CZ-CC."));
    QVERIFY(dialogs.Boxes.isEmpty());
}

void TstNavigation::focusingAnotherItem()
{
    TRecordingDialogService dialogs;
    TFrmMain window(Sample);
    window.OtevriSoubor(Sample);
    Focus(window, "D3");
    // With the third item current, its own description, lines and classification replace those of
    // the first.
    TvPol(window)->setCurrentIndex(PolModel(window)->index(2, 0));
    QCOMPARE(MemPolPopis(window)->toPlainText(), QStringLiteral("Zásyp kolem přípojek."));
    QCOMPARE(VVModel(window)->rowCount(), 0);
    QCOMPARE(TreeLines(*ZatrideniModel(window)), QStringList({"9 Ostatní konstrukce a práce"}));
    TvPol(window)->setCurrentIndex(PolModel(window)->index(1, 0));
    // The second item has no description, so the memo is cleared instead of keeping the previous
    // text.
    QCOMPARE(MemPolPopis(window)->toPlainText(), QString());
}

void TstNavigation::partWithoutItems()
{
    TRecordingDialogService dialogs;
    TFrmMain window(Sample);
    // The fixture has two parts: the first with one item that has one measurement line and sits in
    // class B, the second with no items. Classes A and B have numbers but no names.
    window.OtevriSoubor(Fixture("<Kalkula><STAVBA><OBJEKT><SOUPIS>"
                                "<ZATRIDENI PolozkaZatrideniUID='A' Cislo='1'><ZATRIDENI PolozkaZatrideniUID='B' Cislo='2'/></ZATRIDENI>"
                                "<DIL Cislo='S'><POLOZKA PoradoveCislo='1' PolozkaZatrideniUID='B'><PPOPIS>x</PPOPIS>"
                                "<VYMERA PoradoveCislo='1'/></POLOZKA></DIL><DIL Cislo='P'/></SOUPIS></OBJEKT></STAVBA></Kalkula>"));
    Focus(window, "D3");
    QCOMPARE(VVModel(window)->rowCount(), 1);
    Focus(window, "D4");
    // Focusing a part without items empties the item grid, the lines and the memo.
    QCOMPARE(PolModel(window)->rowCount(), 0);
    QCOMPARE(VVModel(window)->rowCount(), 0);
    QCOMPARE(MemPolPopis(window)->toPlainText(), QString());
    // With no item, the classification tree shows every class; the trailing spaces come from the
    // empty names.
    QCOMPARE(TreeLines(*ZatrideniModel(window)), QStringList({"1 ", "  2 "})); // unfiltered
    QCOMPARE(VisibleTabs(Pg(window)), QStringList({"tabDil", "tabPolozka", "tabRekapitulace"}));
    QVERIFY(dialogs.Boxes.isEmpty());
}

void TstNavigation::sameBillTwice()
{
    TRecordingDialogService dialogs;
    TFrmMain window(Sample);
    window.OtevriSoubor(Sample);
    Focus(window, "R2");
    // The bill's secondary costs by name, taken from grid column 2.
    const QStringList costs = Column(*VRNModel(window), 2);
    QCOMPARE(costs, QStringList({"Zařízení staveniště", "Kompletační činnost", "Územní vlivy"}));
    QCOMPARE(MemVRNPopis(window)->toPlainText(), QStringLiteral("Oplocení, buňky, přípojky energií a jejich odstranění."));
    // The document's node list is counted, so focusing the same bill again must not add entries.
    const int entries = window.Dokument().NodeList().Count();
    Focus(window, "O1");
    Focus(window, "R2");
    QCOMPARE(Column(*VRNModel(window), 2), costs);
    QCOMPARE(window.Dokument().NodeList().Count(), entries);
    // Choosing the second cost row shows that cost's own description.
    TvVRN(window)->setCurrentIndex(VRNModel(window)->index(1, 2));
    QCOMPARE(MemVRNPopis(window)->toPlainText(), QStringLiteral("Koordinace subdodavatelů a předání dokumentace."));
}

void TstNavigation::displayTexts_data()
{
    QTest::addColumn<QString>("grid");
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("shown");
    // Costs map VN and ON to their names and show any other code as it is.
    QTest::newRow("cost VN") << "tvVRN" << "VN" << "Vedlejší náklady";
    QTest::newRow("cost ON") << "tvVRN" << "ON" << "Ostatní náklady";
    QTest::newRow("cost other") << "tvVRN" << "OST" << "OST";
    QTest::newRow("line empty") << "tvVV" << "" << "";
    QTest::newRow("line N") << "tvVV" << "Normální" << "Normální";
    QTest::newRow("line P") << "tvVV" << "P" << "Pomocný";
    QTest::newRow("line S") << "tvVV" << "S" << "Speciální";
    QTest::newRow("line other") << "tvVV" << "X" << "???";
    QTest::newRow("line lower-case n") << "tvVV" << "n" << "???";
}

void TstNavigation::displayTexts()
{
    QFETCH(QString, grid);
    QFETCH(QString, value);
    QFETCH(QString, shown);
    TRecordingDialogService dialogs;
    TFrmMain window(Sample);
    const QByteArray v = value.toUtf8();
    // The same Typ goes into both a VYMERA and an ON element, so one fixture serves both grids;
    // column 1 shows the display text.
    window.OtevriSoubor(Fixture("<Kalkula><STAVBA><OBJEKT><SOUPIS><DIL><POLOZKA PoradoveCislo='1'><VYMERA PoradoveCislo='1' Typ='"
                                + v + "'/></POLOZKA></DIL><ON Typ='" + v + "'/></SOUPIS></OBJEKT></STAVBA></Kalkula>"));
    Focus(window, grid == u"tvVRN" ? "R2" : "D3");
    const TRecordTableModel* model = grid == u"tvVRN" ? VRNModel(window) : VVModel(window);
    QCOMPARE(model->rowCount(), 1);
    QCOMPARE(model->index(0, 1).data().toString(), shown);
}

void TstNavigation::images()
{
    TRecordingDialogService dialogs;
    TFrmMain window(Sample);
    window.OtevriSoubor(Fixture("<Kalkula><STAVBA><OBJEKT><SOUPIS><ZATRIDENI PolozkaZatrideniUID='Z' Typ='Kód'>"
                                "<ZATRIDENI PolozkaZatrideniUID='Y' Typ='X'><ZATRIDENI PolozkaZatrideniUID='W'/></ZATRIDENI>"
                                "</ZATRIDENI><DIL><POLOZKA Typ='P' PolozkaZatrideniUID='W'/><POLOZKA Typ='M'/><POLOZKA Typ='J'/><POLOZKA Typ='N'/><POLOZKA Typ='X'/>"
                                "<POLOZKA Typ=''/></DIL></SOUPIS></OBJEKT></STAVBA></Kalkula>"));
    Focus(window, "D3");
    QStringList shown;
    for (int row = 0; row < PolModel(window)->rowCount(); ++row) {
        const QModelIndex index = PolModel(window)->index(row, 0);
        // Each row gives "1/" or "0/" for whether column 0 has an icon, followed by that column's
        // display text.
        shown << QString::number(!index.data(Qt::DecorationRole).value<QIcon>().isNull()) + u'/' + index.data().toString();
    }
    // Item types P, M, J and N get an icon; X and the empty type get none.
    QCOMPARE(shown, QStringList({"1/", "1/", "1/", "1/", "0/", "0/"})); // the letter is never shown
    // The P item's icon is Pol(0) from the image lists.
    QCOMPARE(PolModel(window)->index(0, 0).data(Qt::DecorationRole).value<QIcon>().cacheKey(), TImageLists::Pol(0).cacheKey());
    QStringList classes;
    const TTreeTableModel& zatrideni = *ZatrideniModel(window);
    // Walks down the first-child chain, Z then Y then W, one entry per level.
    for (QModelIndex index = zatrideni.index(0, 0); index.isValid(); index = zatrideni.index(0, 0, index))
        classes << QString::number(!index.data(Qt::DecorationRole).value<QIcon>().isNull());
    QCOMPARE(classes, QStringList({"1", "0", "0"})); // K, another letter, none
    // The 'Kód' class shows Zatrideni(1).
    QCOMPARE(ZatrideniModel(window)->index(0, 0).data(Qt::DecorationRole).value<QIcon>().cacheKey(),
             TImageLists::Zatrideni(1).cacheKey());
}

void TstNavigation::editColour()
{
    TRecordingDialogService dialogs;
    TFrmMain window(Sample);
    window.OtevriSoubor(Sample);
    Focus(window, "D3");
    // The background that marks an editable cell.
    const QColor edit(205, 230, 245);
    QStringList coloured;
    for (int column = 0; column < PolModel(window)->columnCount(); ++column)
        if (PolModel(window)->index(0, column).data(Qt::BackgroundRole).value<QColor>() == edit)
            coloured << PolModel(window)->Columns()[column].Name;
    // Only these two item columns carry it, listed in column order.
    QCOMPARE(coloured, QStringList({"tvPolJCena", "tvPolObchNazev"}));
    Focus(window, "R2");
    QCOMPARE(VRNModel(window)->index(0, VRNModel(window)->ColumnOf("tvVRNCena")).data(Qt::BackgroundRole).value<QColor>(), edit);
    // Column 3's header is right-aligned and vertically centred.
    QCOMPARE(VRNModel(window)->headerData(3, Qt::Horizontal, Qt::TextAlignmentRole).toInt(), int(Qt::AlignRight | Qt::AlignVCenter));
}

void TstNavigation::numberMasks_data()
{
    QTest::addColumn<QLocale>("locale");
    QTest::addColumn<double>("value");
    QTest::addColumn<int>("decimals");
    QTest::addColumn<QString>("shown");
    const QLocale cs(QLocale::Czech, QLocale::CzechRepublic);
    const QLocale en(QLocale::English, QLocale::UnitedStates);
    // Czech groups thousands with a no-break space and uses a comma as the decimal separator.
    QTest::newRow("Czech price") << cs << 1250.5 << 2 << QStringLiteral("1\u00A0250,50");
    QTest::newRow("Czech quantity") << cs << 86.4 << 5 << QStringLiteral("86,40000");
    QTest::newRow("Czech negative") << cs << -3.25 << 2 << QStringLiteral("-3,25");
    QTest::newRow("Czech rate without decimals") << cs << 21.0 << 0 << QStringLiteral("21");
    QTest::newRow("English price") << en << 1250.5 << 2 << QStringLiteral("1,250.50");
    QTest::newRow("English large") << en << 1234567.891 << 2 << QStringLiteral("1,234,567.89");
    QTest::newRow("English negative quantity") << en << -0.5 << 5 << QStringLiteral("-0.50000");
    // -0.001 rounded to two decimals is shown as "0.00", with no minus sign.
    QTest::newRow("negative rounding to zero") << en << -0.001 << 2 << QStringLiteral("0.00");
}

void TstNavigation::numberMasks()
{
    QFETCH(QLocale, locale);
    QFETCH(double, value);
    QFETCH(int, decimals);
    QFETCH(QString, shown);
    QCOMPARE(TRecordTableModel::FormatNumber(value, decimals, locale), shown);
}

void TstNavigation::centredImage_data()
{
    QTest::addColumn<QRect>("cell");
    QTest::addColumn<QPoint>("origin");
    // The origin is the top-left corner plus half of the spare space: (27-16)/2 = 5 and (20-16)/2
    // = 2 give (105, 42).
    QTest::newRow("wide cell") << QRect(100, 40, 27, 20) << QPoint(105, 42);
    // Halves are truncated: (21-16)/2 = 2 and (19-16)/2 = 1 give (2, 1).
    QTest::newRow("odd space truncates") << QRect(0, 0, 21, 19) << QPoint(2, 1);
    // With no spare space, since 12 is less than 16, the origin stays at the cell's top-left (10,
    // 10).
    QTest::newRow("cell smaller than the image") << QRect(10, 10, 12, 12) << QPoint(10, 10);
}

void TstNavigation::centredImage()
{
    QFETCH(QRect, cell);
    QFETCH(QPoint, origin);
    QCOMPARE(TImageCellDelegate::CentredImageOrigin(cell, QSize(16, 16)), origin);
}

void TstNavigation::malformedFileTellsOnlyWhy()
{
    TRecordingDialogService dialogs;
    TFrmMain window(Sample);
    // A good file is open first, so the failing open replaces a loaded document.
    window.OtevriSoubor(Sample);
    // The open must throw, after showing its box.
    QVERIFY_THROWS_EXCEPTION(std::exception, window.OtevriSoubor(Fixture("<Kalkula><STAVBA></Kalkula>")));
    // No word of the empty tree's inner workings: the loader's reason alone.
    QCOMPARE(dialogs.Boxes.size(), 1);
    QCOMPARE(dialogs.Boxes[0].Caption, QStringLiteral("Soubor nelze otevřít"));
    QVERIFY2(dialogs.Boxes[0].Text.contains(QStringLiteral("(řádek 1)")), qPrintable(dialogs.Boxes[0].Text));
    // After the failed open, the tree is empty.
    QCOMPARE(window.TreeModel()->rowCount(), 0);
    QVERIFY(window.EditingEnabled()); // the final part ran all the same
}

KALKULA_GUI_TEST_MAIN(TstNavigation)
#include "tst_navigation.moc"
