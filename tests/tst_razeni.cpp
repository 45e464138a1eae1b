/*
 * Drives the main window's item grid through clicks on its captions: a first click sorts
 * ascending, a second descending, and a third gives back the file's order with no sort indicator,
 * with equal keys keeping their file order both ways. Other tests check that typing, paste, a jump
 * from a finding and the picked rows each reach the item shown in the sorted row, and that undo
 * and a new sort act on current values. Each test writes the fixture through Soubor, opens it,
 * focuses a part with FocusDil and reads the shown order with Radky.
 */
#include "TGuiTestMain.h"
#include "TRecordingDialogService.h"
#include "TWindowDriver.h"
#include "app/TFrmMain.h"
#include "app/TNastaveni.h"
#include "app/TNavigace.h"
#include "common/TKeyState.h"
#include "document/XmlNodeAccess.h"
#include "treelist/TExportPohledu.h"

#include <QClipboard>
#include <QCloseEvent>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QHeaderView>
#include <QTemporaryDir>

using namespace TWindowDriver;

namespace {

// Names that sort differently by bytes, by letter case and by the Czech
// alphabet ("č" after "c", "ch" after "h"), numbers that sort differently
// as texts, and two equal names whose file order must stay.
const QByteArray Rozpocet = R"(<?xml version="1.0" encoding="UTF-8"?>
<Kalkula Mena="CZK">
 <STAVBA Cislo="S" Nazev="Stavba">
  <OBJEKT Cislo="SO 01" Nazev="Objekt">
   <SOUPIS Cislo="01" Nazev="Soupis">
    <DIL Typ="HSV" Cislo="1" Nazev="Zemní práce">
     <POLOZKA PoradoveCislo="1" UID="U1" Cislo="10" Typ="P" Nazev="chodník" MJ="m2" Mnozstvi="2" JCena="100" Cena="200"/>
     <POLOZKA PoradoveCislo="2" UID="U2" Cislo="9" Typ="P" Nazev="Čištění" MJ="m2" Mnozstvi="3" JCena="9.5" Cena="28.5"/>
     <POLOZKA PoradoveCislo="3" UID="U3" Cislo="100" Typ="P" Nazev="cihly" MJ="kus" Mnozstvi="4" JCena="0" Cena="0"/>
     <POLOZKA PoradoveCislo="4" UID="U4" Cislo="2" Typ="P" Nazev="hrubá výplň" MJ="m3" Mnozstvi="5" JCena="10" Cena="50"/>
     <POLOZKA PoradoveCislo="5" UID="U5" Cislo="11" Typ="P" Nazev="Beton" MJ="m3" Mnozstvi="1.5" JCena="2500" Cena="3750"/>
     <POLOZKA PoradoveCislo="6" UID="U6" Cislo="12" Typ="P" Nazev="Beton" MJ="m3" Mnozstvi="1" JCena="2400" Cena="2400"/>
    </DIL>
    <DIL Typ="PSV" Cislo="2" Nazev="Izolace">
     <POLOZKA PoradoveCislo="1" UID="V1" Cislo="3" Typ="P" Nazev="Zábrana" MJ="m2" Mnozstvi="1" JCena="5" Cena="5"/>
     <POLOZKA PoradoveCislo="2" UID="V2" Cislo="1" Typ="P" Nazev="Asfalt" MJ="m2" Mnozstvi="1" JCena="7" Cena="7"/>
    </DIL>
   </SOUPIS>
  </OBJEKT>
 </STAVBA>
</Kalkula>
)";

/// The items' UIDs as the grid shows its rows.
QStringList Radky(const TFrmMain& window)
{
    // Reads the UID column in the model's row order, which is the order the view shows after a
    // sort.
    const TRecordTableModel* model = PolModel(window);
    const int uid = model->ColumnOf(QStringLiteral("tvPolUID"));
    QStringList uids;
    for (int row = 0; row < model->rowCount(); ++row)
        uids << model->index(row, uid).data().toString();
    return uids;
}

/// Focuses the part with that number, as a click in the tree does.
void FocusDil(TFrmMain& window, const char* cislo)
{
    // Matches DIL records by their Cislo and makes the match current in the tree, which loads that
    // part's items into the grid; an unknown number changes nothing.
    TRecordTable& tree = window.Dokument().Tree();
    for (int record = 0; record < tree.RecordCount(); ++record) {
        const pugi::xml_node e = window.Dokument().NodeList().GetNode(tree.Value(record, tree.FieldIndex(u"Node")).toInt());
        if (NameIs(e, "DIL") && GetAttributeText(e, "Cislo") == QLatin1String(cislo))
            window.Tree()->setCurrentIndex(window.TreeModel()->IndexOfRecord(record));
    }
}

/// Clicks a column's caption.
void KlikniNaTitulek(TFrmMain& window, const QString& sloupec)
{
    QHeaderView* header = TvPol(window)->horizontalHeader();
    const int logical = PolModel(window)->ColumnOf(sloupec);
    // The click lands in the middle of the caption: the section's position in the viewport plus
    // half its width, at half the header's height.
    const int x = header->sectionViewportPosition(logical) + header->sectionSize(logical) / 2;
    QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, QPoint(x, header->height() / 2));
}

QString JCena(const TFrmMain& window, const QString& uid)
{
    // Reads the stored value from the DOM rather than from the grid, so it shows which item a
    // write reached, whatever the row order.
    const pugi::xml_node e = const_cast<TFrmMain&>(window).Dokument().Document().Dom().select_node(
        QStringLiteral("//POLOZKA[@UID='%1']").arg(uid).toUtf8().constData()).node();
    return GetAttributeText(e, "JCena");
}

void Zavri(TFrmMain& window)
{
    // The close event goes straight to the window and must be accepted, so the window closes as it
    // would for a user before a second window opens the file.
    QCloseEvent event;
    QCoreApplication::sendEvent(&window, &event);
    QVERIFY(event.isAccepted());
}

} // namespace

/// The window's grids sorted by a click on a caption: the rows show in that
/// order, and every write, jump and paste still reaches the item of its row.
class TstRazeni : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void clicksSortAndGiveBackTheFileOrder_data();
    void clicksSortAndGiveBackTheFileOrder();
    void typingInASortedGridWritesTheRowsItem();
    void jumpPasteAndSelectionFollowTheRows();
    void sortStaysAcrossPartsExportAndRestart();

private:
    QString Soubor();
    QTemporaryDir FDir;
};

void TstRazeni::initTestCase()
{
    QVERIFY(FDir.isValid());
}

void TstRazeni::init()
{
    TKeyState::Reset();
    // Removes the rozvrzeni directory beside the settings file before every test, so whatever an
    // earlier test's window stored there cannot carry over into this one.
    QDir(QFileInfo(TNastaveni::Otevri()->fileName()).dir().filePath(QStringLiteral("rozvrzeni"))).removeRecursively();
}

QString TstRazeni::Soubor()
{
    // Each call rewrites the same file from Rozpocet, so every window starts from the unedited
    // fixture; an empty path means the write failed.
    const QString path = FDir.filePath(QStringLiteral("razeni.Kalkula"));
    QFile::remove(path);
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly) || f.write(Rozpocet) != Rozpocet.size())
        return {};
    return path;
}

void TstRazeni::clicksSortAndGiveBackTheFileOrder_data()
{
    QTest::addColumn<QString>("sloupec");
    QTest::addColumn<QStringList>("vzestupne");
    QTest::addColumn<QStringList>("sestupne");
    // Equal names keep the file's order both ways.
    QTest::newRow("name, as Czech sorts") << "tvPolNazev" << QStringList{"U5", "U6", "U3", "U2", "U4", "U1"}
                                          << QStringList{"U1", "U4", "U2", "U3", "U5", "U6"};
    // Numbers compare as values, 2, 9, 10, 11, 12, 100; compared as texts, 100 would come second.
    QTest::newRow("number, 2 before 10") << "tvPolCislo" << QStringList{"U4", "U2", "U1", "U5", "U6", "U3"}
                                         << QStringList{"U3", "U6", "U5", "U1", "U2", "U4"};
    // Prices 0, 9.5, 10, 100, 2400 and 2500 give U3, U2, U4, U1, U6, U5.
    QTest::newRow("unit price by value") << "tvPolJCena" << QStringList{"U3", "U2", "U4", "U1", "U6", "U5"}
                                         << QStringList{"U5", "U6", "U1", "U4", "U2", "U3"};
}

void TstRazeni::clicksSortAndGiveBackTheFileOrder()
{
    QFETCH(QString, sloupec);
    QFETCH(QStringList, vzestupne);
    QFETCH(QStringList, sestupne);
    TRecordingDialogService dialogs;
    TFrmMain window{QString()};
    QVERIFY(!OpenFile(window, Soubor(), Rozpocet).isEmpty());
    FocusDil(window, "1");
    const QStringList soubor = Radky(window);
    QCOMPARE(soubor, QStringList({"U1", "U2", "U3", "U4", "U5", "U6"}));
    // Three clicks on the same caption cycle through ascending, descending and back to file order,
    // where the header shows no sort indicator.
    KlikniNaTitulek(window, sloupec);
    QCOMPARE(Radky(window), vzestupne);
    KlikniNaTitulek(window, sloupec);
    QCOMPARE(Radky(window), sestupne);
    KlikniNaTitulek(window, sloupec);
    QCOMPARE(Radky(window), soubor);
    QCOMPARE(TvPol(window)->horizontalHeader()->sortIndicatorSection(), -1);
}

void TstRazeni::typingInASortedGridWritesTheRowsItem()
{
    TRecordingDialogService dialogs;
    TFrmMain window{QString()};
    QVERIFY(!OpenFile(window, Soubor(), Rozpocet).isEmpty());
    FocusDil(window, "1");
    KlikniNaTitulek(window, QStringLiteral("tvPolJCena")); // U3 U2 U4 U1 U6 U5
    const int jcena = PolModel(window)->ColumnOf(QStringLiteral("tvPolJCena"));

    // The first row is U3's: the price lands there, and the row stays put
    // though its new price would sort it last; Enter goes to the row below.
    QLineEdit* editor = EditPolCell(window, 0, QStringLiteral("tvPolJCena"));
    QVERIFY(editor);
    editor->selectAll();
    TypeText(editor, QStringLiteral("9999"));
    QTest::keyClick(editor, Qt::Key_Return);
    RunPosted();
    QCOMPARE(JCena(window, "U3"), QStringLiteral("9999"));
    QCOMPARE(Radky(window).first(), QStringLiteral("U3"));
    QCOMPARE(TvPol(window)->currentIndex(), PolModel(window)->index(1, jcena));
    // The document's current item follows the grid to the row below, U2.
    QCOMPARE(window.Dokument().Pol().Value(QStringView(u"UID")).toString(), QStringLiteral("U2"));
    TvPol(window)->setFocus();
    // Keys typed into the grid itself land in the current cell, U2's price, and nothing else
    // changes: U1 keeps its 100.
    QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("8"));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    RunPosted();
    QCOMPARE(JCena(window, "U2"), QStringLiteral("8"));
    QCOMPARE(JCena(window, "U1"), QStringLiteral("100"));

    // Undo gives each its price back, however the rows stand.
    Undo(window)->undo();
    Undo(window)->undo();
    QCOMPARE(JCena(window, "U2"), QStringLiteral("9.5"));
    QCOMPARE(JCena(window, "U3"), QStringLiteral("0"));
    QCOMPARE(PolModel(window)->index(0, jcena).data(TRecordTableModel::ValueRole).toDouble(), 0.0);

    // A new sort sorts by the values as they are now.
    Undo(window)->redo();
    KlikniNaTitulek(window, QStringLiteral("tvPolJCena"));
    QCOMPARE(Radky(window).first(), QStringLiteral("U3"));
    KlikniNaTitulek(window, QStringLiteral("tvPolJCena"));
    KlikniNaTitulek(window, QStringLiteral("tvPolJCena"));
    QCOMPARE(Radky(window).last(), QStringLiteral("U3"));
}

void TstRazeni::jumpPasteAndSelectionFollowTheRows()
{
    TRecordingDialogService dialogs;
    TFrmMain window{QString()};
    QVERIFY(!OpenFile(window, Soubor(), Rozpocet).isEmpty());
    FocusDil(window, "1");
    KlikniNaTitulek(window, QStringLiteral("tvPolNazev")); // U5 U6 U3 U2 U4 U1
    auto* navigace = window.findChild<TNavigace*>();
    QVERIFY(navigace);

    // A jump from a list (the completeness check's unpriced U3).
    std::vector<TRekapitulace::TNalez> nalezy = window.Dokument().Rekapitulace().Kontrola();
    QCOMPARE(nalezy.size(), size_t(1));
    // Focusing part 2 first makes the jump change parts; it lands on row 2, which is U3's place in
    // part 1's name order U5, U6, U3.
    FocusDil(window, "2");
    navigace->SkocNaPolozku(nalezy.front());
    QCOMPARE(TvPol(window)->currentIndex().row(), 2);
    QCOMPARE(window.Dokument().Pol().Value(QStringView(u"UID")).toString(), QStringLiteral("U3"));

    // A column pasted from the third row down fills the rows shown below it.
    QGuiApplication::clipboard()->setText(QStringLiteral("1\n2\n3\n"));
    TvPol(window)->findChild<QAction*>(QStringLiteral("actVlozitSloupec"))->trigger();
    QCOMPARE(JCena(window, "U3"), QStringLiteral("1"));
    QCOMPARE(JCena(window, "U2"), QStringLiteral("2"));
    QCOMPARE(JCena(window, "U4"), QStringLiteral("3"));
    QCOMPARE(JCena(window, "U5"), QStringLiteral("2500"));
    QCOMPARE(JCena(window, "U1"), QStringLiteral("100"));

    // The picked rows are the items they show, in the grid's order.
    QItemSelectionModel* vyber = TvPol(window)->selectionModel();
    // Extended selection lets rows 0 and 5 be picked together.
    TvPol(window)->setSelectionMode(QAbstractItemView::ExtendedSelection);
    vyber->select(PolModel(window)->index(0, 0), QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    vyber->select(PolModel(window)->index(5, 0), QItemSelectionModel::Select | QItemSelectionModel::Rows);
    QStringList vybrane;
    // The picked items come in row order, U5 then U1, although U1 comes first in the file.
    for (const pugi::xml_node& p : navigace->VybranePolozky())
        vybrane << GetAttributeText(p, "UID");
    QCOMPARE(vybrane, QStringList({"U5", "U1"}));
}

void TstRazeni::sortStaysAcrossPartsExportAndRestart()
{
    TRecordingDialogService dialogs;
    const QString soubor = Soubor();
    {
        TFrmMain window{QString()};
        QVERIFY(!OpenFile(window, soubor, Rozpocet).isEmpty());
        FocusDil(window, "1");
        // Two clicks leave part 1 sorted by name, descending.
        KlikniNaTitulek(window, QStringLiteral("tvPolNazev"));
        KlikniNaTitulek(window, QStringLiteral("tvPolNazev"));
        // Another part comes sorted the same way.
        FocusDil(window, "2");
        // Part 2 shows Zábrana before Asfalt, which is descending name order, so the sort carries
        // over to the part shown next.
        QCOMPARE(Radky(window), QStringList({"V1", "V2"}));
        FocusDil(window, "1");
        QCOMPARE(Radky(window), QStringList({"U1", "U4", "U2", "U3", "U5", "U6"}));

        // The export writes the rows as they show.
        const QString cesta = FDir.filePath(QStringLiteral("serazene.utf8.txt"));
        TvPol(window)->findChild<TExportPohledu*>()->Exportuj(cesta);
        QFile f(cesta);
        QVERIFY(f.open(QIODevice::ReadOnly));
        QStringList nazvy;
        // The export is read as UTF-8 with any byte order mark removed and split at CRLF; the
        // header line gives the position of the Název column.
        const QStringList radky = QString::fromUtf8(f.readAll()).remove(QChar(0xFEFF)).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
        const int sloupec = radky.first().split(u'\t').indexOf(QStringLiteral("Název"));
        QVERIFY(sloupec >= 0);
        for (qsizetype i = 1; i < radky.size(); ++i)
            nazvy << radky[i].split(u'\t').value(sloupec);
        // The names follow the grid's descending order, not the file's order.
        QCOMPARE(nazvy, QStringList({"chodník", "hrubá výplň", "Čištění", "cihly", "Beton", "Beton"}));
        // Named after the list and the part it shows, not the window.
        QCOMPARE(TvPol(window)->findChild<TExportPohledu*>()->Nazev(), QStringLiteral("Položky – 1 Zemní práce"));
        FocusDil(window, "2");
        QCOMPARE(TvPol(window)->findChild<TExportPohledu*>()->Nazev(), QStringLiteral("Položky – 2 Izolace"));
        // The export of the recapitulation grid is named after the part, and the tree's export is
        // named after the file.
        QCOMPARE(Prvek<QTableView>(window, "tblDeti")->findChild<TExportPohledu*>()->Nazev(),
                 QStringLiteral("Rekapitulace – 2 Izolace"));
        QCOMPARE(window.Tree()->findChild<TExportPohledu*>()->Nazev(),
                 QStringLiteral("Struktura – ") + QFileInfo(soubor).fileName());
        // Closing ends the first window before the second one opens the same file.
        Zavri(window);
    }
    TFrmMain window{QString()};
    QVERIFY(!OpenFile(window, soubor, Rozpocet).isEmpty());
    FocusDil(window, "1");
    // The reopened window shows the sort the closed one had: the indicator is on the name column,
    // the order is descending, and the rows stand in that order.
    QCOMPARE(TvPol(window)->horizontalHeader()->sortIndicatorSection(), PolModel(window)->ColumnOf("tvPolNazev"));
    QCOMPARE(TvPol(window)->horizontalHeader()->sortIndicatorOrder(), Qt::DescendingOrder);
    QCOMPARE(Radky(window), QStringList({"U1", "U4", "U2", "U3", "U5", "U6"}));
}

KALKULA_GUI_TEST_MAIN(TstRazeni)
#include "tst_razeni.moc"
