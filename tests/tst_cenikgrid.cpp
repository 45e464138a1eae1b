// The price book beside the items grid ("Cena z ceníku") and the book's
// settings dialog: a small book in a folder of the test's own, the settings
// in the test's own INI file.

#include "TGuiTestMain.h"
#include "TRecordingDialogService.h"
#include "TTestFiles.h"
#include "TWindowDriver.h"
#include "app/TCenikController.h"
#include "app/TCenikSloupec.h"
#include "app/TFrmMain.h"
#include "app/TFrmNastaveniCeniku.h"
#include "app/TNastaveni.h"
#include "document/XmlNodeAccess.h"
#include "pricebook/TCenik.h"

#include <QAction>
#include <QFile>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSettings>
#include <QStandardItemModel>
#include <QTemporaryDir>
#include <QUndoStack>

using namespace TTestFiles;
using namespace TWindowDriver;

namespace {

// Number and unit, the same number in another unit, a name written
// otherwise (case, diacritics, spacing), a number the book lacks whose name
// it has, a number and a name both known (the number wins), an item it lacks.
const QByteArray Rozpocet = R"(<?xml version="1.0" encoding="UTF-8"?>
<Kalkula><STAVBA Cislo="7" Nazev="Dům"><OBJEKT Cislo="O"><SOUPIS Cislo="R"><DIL Cislo="1">
<POLOZKA PoradoveCislo="1" UID="A" Cislo="101" MJ="m3" Nazev="Výkop" Mnozstvi="2" JCena="412.5" Cena="825"/>
<POLOZKA PoradoveCislo="2" UID="B" Cislo="101" MJ="m" Nazev="Výkop rýhy" Mnozstvi="1" JCena="10" Cena="10"/>
<POLOZKA PoradoveCislo="3" UID="C" MJ="m" Nazev="OBRUBNIK   silnicni" Mnozstvi="1"/>
<POLOZKA PoradoveCislo="4" UID="D" Cislo="999" MJ="m3" Nazev="výkop" Mnozstvi="1" JCena="430.25" Cena="430.25"/>
<POLOZKA PoradoveCislo="5" UID="E" Cislo="102" MJ="m3" Nazev="Výkop" Mnozstvi="1" JCena="1000000" Cena="1000000"/>
<POLOZKA PoradoveCislo="6" UID="F" Cislo="555" MJ="kus" Nazev="Jiná" Mnozstvi="1" JCena="5" Cena="5"/>
</DIL></SOUPIS></OBJEKT></STAVBA></Kalkula>
)";

TCenik::TZaznam Zaznam(const QString& cislo, const QString& mj, const QString& nazev, const QString& jcena, int den)
{
    TCenik::TZaznam z;
    z.Cislo = cislo;
    z.MJ = mj;
    z.Nazev = nazev;
    z.JCena = jcena;
    z.Datum = QDateTime(QDate(2025, 3, den), QTime(12, 0), Qt::UTC);
    z.StavbaCislo = QStringLiteral("S%1").arg(den);
    z.StavbaNazev = QStringLiteral("Stavba");
    z.Klic = QStringLiteral("%1|%2|%3|%4|%5").arg(cislo, mj, nazev, jcena).arg(den);
    return z;
}

/// The book of the grid's cases: 101 in m3 learnt twice (the later counts).
void ZapisKnihu(const QString& cesta, const std::vector<TCenik::TZaznam>& zaznamy)
{
    TCenik kniha(cesta);
    kniha.Pridej(zaznamy);
}

std::vector<TCenik::TZaznam> Kniha()
{
    return {Zaznam(QStringLiteral("101"), QStringLiteral("m3"), QStringLiteral("Výkop"), QStringLiteral("400"), 1), Zaznam(QStringLiteral("101"), QStringLiteral("m3"), QStringLiteral("Výkop"), QStringLiteral("430.25"), 2),
            Zaznam({}, QStringLiteral("m"), QStringLiteral("Obrubník silniční"), QStringLiteral("249.9"), 3),
            Zaznam(QStringLiteral("102"), QStringLiteral("m3"), QStringLiteral("Zásyp"), QStringLiteral("1234567.891"), 4)};
}

/// The focused part of the window: its first part, as a click shows it.
void UkazDil(TFrmMain& window)
{
    TRecordTable& tree = window.Dokument().Tree();
    for (int record = 0; record < tree.RecordCount(); ++record) {
        const pugi::xml_node prvek = window.Dokument().NodeList().At(tree.Value(record, tree.FieldIndex(u"Node")).toInt());
        if (NameIs(prvek, "DIL")) {
            window.Tree()->setCurrentIndex(window.TreeModel()->IndexOfRecord(record));
            return;
        }
    }
    QFAIL("no part");
}

TCenikSloupec* Sloupec(const TFrmMain& window)
{
    return window.findChild<TCenikSloupec*>();
}

/// The book's column of the grid's row with the item's UID.
QModelIndex Bunka(const TFrmMain& window, const char* uid)
{
    TRecordTableModel* model = PolModel(window);
    const TRecordTable& pol = model->Table();
    for (int record = 0; record < pol.RecordCount(); ++record)
        if (pol.Value(record, pol.FieldIndex(u"UID")).toString() == QLatin1String(uid))
            return model->index(record, model->ColumnOf(QStringLiteral("tvPolCenik")));
    return {};
}

bool Oznacena(const QModelIndex& bunka)
{
    return bunka.data(Qt::BackgroundRole).isValid();
}

QString Polozka(const char* cislo, const QString& jcena)
{
    return QStringLiteral("<POLOZKA PoradoveCislo=\"1\" UID=\"X\" Cislo=\"%1\" MJ=\"m\" Nazev=\"Zkouška\" Mnozstvi=\"1\"%2/>")
        .arg(QLatin1String(cislo), jcena.isNull() ? QString() : QStringLiteral(" JCena=\"%1\"").arg(jcena));
}

QByteArray Dokument(const QString& polozky)
{
    return QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Kalkula><STAVBA Cislo=\"1\" Nazev=\"S\"><OBJEKT "
                          "Cislo=\"O\"><SOUPIS Cislo=\"R\"><DIL Cislo=\"1\">\n%1\n</DIL></SOUPIS></OBJEKT></STAVBA></Kalkula>\n")
        .arg(polozky)
        .toUtf8();
}

QString Nastaveni(const char* klic)
{
    return TNastaveni::Otevri()->value(QLatin1String(klic)).toString();
}

} // namespace

class TstCenikGrid : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init();
    void columnShowsTheBooksLatestPrice_data();
    void columnShowsTheBooksLatestPrice();
    void markerAtTheLimit_data();
    void markerAtTheLimit();
    void editingUndoAndSaveLeaveTheFileAsItWas();
    void aBookThatCannotBeReadIsNoMessage_data();
    void aBookThatCannotBeReadIsNoMessage();
    void learningShowsTheNewPrices();
    void bothPricesShowWholeAtTheFirstSize();
    void sortsByTheBooksPriceAsANumber();
    void widthsRememberedBeforeTheColumnStay();
    void settingsRefuseAnAddress_data();
    void settingsRefuseAnAddress();
    void settingsStoreOnlyOnOk();
    void settingsFromTheWindowChangeTheMarker();
    void tryTheConnection_data();
    void tryTheConnection();

private:
    /// The window with the document open and its part shown, the book read.
    void Otevri(TFrmMain& window, const QByteArray& xml);
    /// A book of these records in the test's folder, set as the user's book.
    void PouzijKnihu(const std::vector<TCenik::TZaznam>& zaznamy);

    std::unique_ptr<QTemporaryDir> FDir;
};

void TstCenikGrid::init()
{
    FDir = std::make_unique<QTemporaryDir>();
    TNastaveni::Otevri()->remove(QStringLiteral("Cenik"));
    TNastaveni::Otevri()->remove(QStringLiteral("Okno"));
}

void TstCenikGrid::PouzijKnihu(const std::vector<TCenik::TZaznam>& zaznamy)
{
    const QString kniha = FDir->filePath(QStringLiteral("kniha.sqlite"));
    ZapisKnihu(kniha, zaznamy);
    TNastaveni::Otevri()->setValue(QStringLiteral("Cenik/Kniha"), kniha);
}

void TstCenikGrid::Otevri(TFrmMain& window, const QByteArray& xml)
{
    QVERIFY(!OpenFile(window, FDir->filePath(QStringLiteral("rozpocet.Kalkula")), xml).isEmpty());
    UkazDil(window);
    QVERIFY(Sloupec(window));
    Sloupec(window)->Pockej();
}

void TstCenikGrid::columnShowsTheBooksLatestPrice_data()
{
    QTest::addColumn<QByteArray>("uid");
    QTest::addColumn<QString>("presne"); // the book's text; null: no price
    QTest::addColumn<QString>("shoda");

    QTest::newRow("number and unit, the later of two") << QByteArray("A") << QStringLiteral("430.25") << "čísla";
    QTest::newRow("number in another unit, no name") << QByteArray("B") << QString() << QString();
    QTest::newRow("folded name and unit") << QByteArray("C") << QStringLiteral("249.9") << "názvu";
    QTest::newRow("unknown number, known name") << QByteArray("D") << QStringLiteral("430.25") << "názvu";
    QTest::newRow("the number before the name") << QByteArray("E") << QStringLiteral("1234567.891") << "čísla";
    QTest::newRow("neither") << QByteArray("F") << QString() << QString();
}

void TstCenikGrid::columnShowsTheBooksLatestPrice()
{
    QFETCH(QByteArray, uid);
    QFETCH(QString, presne);
    QFETCH(QString, shoda);
    PouzijKnihu(Kniha());
    TRecordingDialogService dialogs;
    TFrmMain window{QString()};
    Otevri(window, Rozpocet);

    const QModelIndex bunka = Bunka(window, uid.constData());
    QVERIFY(bunka.isValid());
    QCOMPARE(PolModel(window)->headerData(bunka.column(), Qt::Horizontal).toString(), QStringLiteral("Cena z ceníku"));
    QCOMPARE(bunka.data(TRecordTableModel::ValueRole).toString(), presne);
    // As the unit price column shows a number: the user's format, every
    // place the price has, at least two.
    const qsizetype tecka = presne.indexOf(u'.');
    const int mist = tecka < 0 ? 2 : std::max(2, int(presne.size() - tecka - 1));
    const QString zobrazeno = presne.isNull() ? QString() : QLocale::system().toString(presne.toDouble(), 'f', mist);
    QCOMPARE(bunka.data().toString(), zobrazeno);
    QCOMPARE(bunka.data(Qt::ToolTipRole).toString().contains(QStringLiteral("Z ceníku podle %1 a MJ").arg(shoda)),
             !presne.isNull());
    QVERIFY(!(bunka.flags() & Qt::ItemIsEditable));
    QVERIFY(dialogs.Boxes.isEmpty());
}

void TstCenikGrid::markerAtTheLimit_data()
{
    QTest::addColumn<QString>("jcena"); // null: the item has none
    QTest::addColumn<QString>("cenik");
    QTest::addColumn<QString>("odchylka"); // null: not set, the default
    QTest::addColumn<QString>("popis"); // how the tooltip begins; empty: not marked

    const QString lisi = QStringLiteral("Cena v ceníku se liší o ");
    const QString neoceneno = QStringLiteral("Položka není oceněna");
    QTest::newRow("10 % more is within 10 %") << "100" << "110" << "10" << QString();
    QTest::newRow("a cent past 10 % more") << "100" << "110.01" << "10" << lisi + "+10.01 %";
    QTest::newRow("a thousandth past it") << "100" << "110.001" << "10" << lisi + "+10.001 %";
    QTest::newRow("10 % less is within") << "100" << "90" << "10" << QString();
    QTest::newRow("a cent past 10 % less") << "100" << "89.99" << "10" << lisi + "−10.01 %";
    QTest::newRow("the item's price is the base") << "110" << "100" << "10" << QString();
    // In binary, 0.33 − 0.3 is a little more than 10 % of 0.3.
    QTest::newRow("exactly 10 % of 0.3") << "0.3" << "0.33" << "10" << QString();
    QTest::newRow("exactly 10 % of 1234.56") << "1234.56" << "1358.016" << "10" << QString();
    QTest::newRow("past 10 % of 1234.56") << "1234.56" << "1358.017" << "10" << lisi;
    QTest::newRow("the default is 10 %, within") << "100" << "110" << QString() << QString();
    QTest::newRow("the default is 10 %, past") << "100" << "110.01" << QString() << lisi;
    QTest::newRow("12.5 % within 12.5 %") << "100" << "112.5" << "12.5" << QString();
    QTest::newRow("past 12.5 %") << "100" << "112.51" << "12.5" << lisi;
    QTest::newRow("0 % marks any difference") << "100" << "100.001" << "0" << lisi;
    QTest::newRow("0 % leaves the same price") << "100.0" << "100" << "0" << QString();
    QTest::newRow("a credit within") << "-100" << "-110" << "10" << QString();
    QTest::newRow("a credit past") << "-100" << "-110.01" << "10" << lisi;
    QTest::newRow("no unit price") << QString() << "50" << "10" << neoceneno;
    QTest::newRow("a unit price of 0") << "0" << "50" << "1000" << neoceneno;
}

void TstCenikGrid::markerAtTheLimit()
{
    QFETCH(QString, jcena);
    QFETCH(QString, cenik);
    QFETCH(QString, odchylka);
    QFETCH(QString, popis);
    PouzijKnihu({Zaznam(QStringLiteral("1"), QStringLiteral("m"), QStringLiteral("Zkouška"), cenik, 1)});
    if (!odchylka.isNull())
        TNastaveni::Otevri()->setValue(QStringLiteral("Cenik/Odchylka"), odchylka);
    TRecordingDialogService dialogs;
    TFrmMain window{QString()};
    Otevri(window, Dokument(Polozka("1", jcena)));

    const QModelIndex bunka = Bunka(window, "X");
    QCOMPARE(bunka.data(TRecordTableModel::ValueRole).toString(), cenik);
    QCOMPARE(Oznacena(bunka), !popis.isEmpty());
    QCOMPARE(bunka.data(Qt::FontRole).isValid(), !popis.isEmpty());
    // The percent in the user's format, as the rest of the window shows numbers.
    popis.replace(u'.', QLocale::system().decimalPoint());
    const QString tooltip = bunka.data(Qt::ToolTipRole).toString();
    QVERIFY2(popis.isEmpty() ? !tooltip.startsWith(u"Cena v ceníku") && !tooltip.startsWith(u"Položka")
                             : tooltip.startsWith(popis),
             qPrintable(tooltip));
}

void TstCenikGrid::editingUndoAndSaveLeaveTheFileAsItWas()
{
    PouzijKnihu(Kniha());
    TRecordingDialogService dialogs;
    TFrmMain window{QString()};
    Otevri(window, Rozpocet);
    const QString path = window.Dokument().FileName();
    QTableView* grid = TvPol(window);
    // Every row drawn, every role asked for, as the screen and tooltips ask.
    grid->grab();
    for (int row = 0; row < PolModel(window)->rowCount(); ++row)
        for (int role = 0; role <= TRecordTableModel::ValueRole; ++role)
            PolModel(window)->index(row, PolModel(window)->ColumnOf(QStringLiteral("tvPolCenik"))).data(role);

    // A price typed far from the book's marks the row at once; Enter goes on
    // down the price column.
    const int jcena = PolModel(window)->ColumnOf(QStringLiteral("tvPolJCena"));
    QVERIFY(!Oznacena(Bunka(window, "A")));
    QLineEdit* editor = EditPolCell(window, 0, QStringLiteral("tvPolJCena"));
    QVERIFY(editor);
    editor->selectAll();
    TypeText(editor, QStringLiteral("900"));
    QTest::keyClick(editor, Qt::Key_Return);
    RunPosted();
    QCOMPARE(GetAttributeText(window.Dokument().Document().Dom().select_node("//POLOZKA[@UID='A']").node(), "JCena"),
             QStringLiteral("900"));
    QVERIFY(Oznacena(Bunka(window, "A")));
    QCOMPARE(grid->currentIndex(), PolModel(window)->index(1, jcena));

    Akce(window, "actUndo")->trigger();
    QVERIFY(!Oznacena(Bunka(window, "A")));
    QCOMPARE(Undo(window)->count(), 1);
    Akce(window, "actSave")->trigger();
    QCOMPARE(ReadFile(path), Rozpocet);
    QCOMPARE(dialogs.Texts(), QStringList({QStringLiteral("Data byly uloženy do souboru \"%1\"").arg(path)}));
}

void TstCenikGrid::aBookThatCannotBeReadIsNoMessage_data()
{
    QTest::addColumn<QString>("kniha"); // "<dir>" stands for the test's folder
    QTest::addColumn<QByteArray>("obsah"); // written there first, unless empty
    QTest::addColumn<QString>("duvod"); // how the quiet note's reason begins; empty: no note

    QTest::newRow("no book learnt yet") << QStringLiteral("<dir>/zatim/kniha.sqlite") << QByteArray() << QString();
    QTest::newRow("a damaged file") << QStringLiteral("<dir>/kniha.sqlite") << QByteArray(4096, 'x')
                                    << QStringLiteral("Ceník nelze");
    QTest::newRow("a server not listening") << QStringLiteral("postgresql://nikdo@127.0.0.1:1/ceny") << QByteArray()
                                            << QStringLiteral("Ke sdílenému ceníku se nelze připojit");
}

void TstCenikGrid::aBookThatCannotBeReadIsNoMessage()
{
    QFETCH(QString, kniha);
    QFETCH(QByteArray, obsah);
    QFETCH(QString, duvod);
    kniha.replace(QStringLiteral("<dir>"), FDir->path());
    if (!obsah.isEmpty())
        QVERIFY(WriteFile(kniha, obsah));
    TNastaveni::Otevri()->setValue(QStringLiteral("Cenik/Kniha"), kniha);
    TRecordingDialogService dialogs;
    TFrmMain window{QString()};
    Otevri(window, Rozpocet);

    QVERIFY(dialogs.Boxes.isEmpty());
    QVERIFY(dialogs.Errors.isEmpty());
    for (const char* uid : {"A", "C", "E"})
        QCOMPARE(Bunka(window, uid).data().toString(), QString());
    auto* stav = Prvek<QLabel>(window, "StatusCenik");
    QCOMPARE(stav->isVisible(), !duvod.isEmpty());
    QVERIFY2(duvod.isEmpty() ? stav->toolTip().isEmpty() : stav->toolTip().startsWith(duvod), qPrintable(stav->toolTip()));
    QCOMPARE(Sloupec(window)->Chyba(), stav->toolTip());
    // Reading a book makes none.
    QCOMPARE(QFile::exists(kniha), !obsah.isEmpty());
}

void TstCenikGrid::learningShowsTheNewPrices()
{
    const QString kniha = FDir->filePath(QStringLiteral("nova.sqlite"));
    TNastaveni::Otevri()->setValue(QStringLiteral("Cenik/Kniha"), kniha);
    TRecordingDialogService dialogs;
    TFrmMain window{QString()};
    Otevri(window, Rozpocet);
    QCOMPARE(Bunka(window, "A").data(TRecordTableModel::ValueRole).toString(), QString());

    Akce(window, "actCenikUlozit")->trigger();
    Sloupec(window)->Pockej();
    QCOMPARE(dialogs.Boxes.size(), 1); // what was learnt, nothing about the column
    QCOMPARE(Bunka(window, "A").data(TRecordTableModel::ValueRole).toString(), QStringLiteral("412.5"));
    QVERIFY(!Oznacena(Bunka(window, "A")));
    QCOMPARE(Bunka(window, "C").data(TRecordTableModel::ValueRole).toString(), QString()); // unpriced, not learnt
}

void TstCenikGrid::bothPricesShowWholeAtTheFirstSize()
{
    TRecordingDialogService dialogs;
    TFrmMain window{QString()};
    Otevri(window, Rozpocet);
    QCOMPARE(window.size(), QSize(939, 600));
    QHeaderView* header = TvPol(window)->horizontalHeader();
    const int jcena = PolModel(window)->ColumnOf(QStringLiteral("tvPolJCena"));
    const int cenik = PolModel(window)->ColumnOf(QStringLiteral("tvPolCenik"));
    QCOMPARE(header->visualIndex(cenik), header->visualIndex(jcena) + 1);
    for (const int column : {jcena, cenik}) {
        QVERIFY(header->sectionViewportPosition(column) >= 0);
        QVERIFY2(header->sectionViewportPosition(column) + header->sectionSize(column)
                     <= TvPol(window)->viewport()->width(),
                 qPrintable(PolModel(window)->headerData(column, Qt::Horizontal).toString()));
        // The caption whole; the sort arrow's room counts only on the column sorted by.
        header->setSortIndicatorShown(false);
        QVERIFY(header->sectionSize(column) >= header->sectionSizeHint(column));
        header->setSortIndicatorShown(true);
    }
}

void TstCenikGrid::sortsByTheBooksPriceAsANumber()
{
    // As texts, "412.3" would come before "412.25".
    PouzijKnihu({Zaznam(QStringLiteral("1"), QStringLiteral("m"), QStringLiteral("A"), QStringLiteral("412.3"), 1),
                 Zaznam(QStringLiteral("2"), QStringLiteral("m"), QStringLiteral("B"), QStringLiteral("412.25"), 1),
                 Zaznam(QStringLiteral("3"), QStringLiteral("m"), QStringLiteral("C"), QStringLiteral("99.5"), 1)});
    TRecordingDialogService dialogs;
    TFrmMain window{QString()};
    QString polozky;
    for (const char* cislo : {"1", "2", "3", "4"})
        polozky += Polozka(cislo, {}).replace(QStringLiteral("UID=\"X\""), QStringLiteral("UID=\"U%1\"").arg(QLatin1String(cislo)));
    Otevri(window, Dokument(polozky));
    TRecordTableModel* model = PolModel(window);
    model->sort(model->ColumnOf(QStringLiteral("tvPolCenik")), Qt::AscendingOrder);
    QStringList uids;
    for (int row = 0; row < model->rowCount(); ++row)
        uids << model->index(row, model->ColumnOf(QStringLiteral("tvPolUID"))).data().toString();
    QCOMPARE(uids, QStringList({"U4", "U3", "U2", "U1"}));
}

void TstCenikGrid::widthsRememberedBeforeTheColumnStay()
{
    // Column widths saved by a grid without the book's column.
    TRecordingDialogService dialogs;
    TFrmMain window{QString()};
    const int sloupcu = PolModel(window)->columnCount();
    QStandardItemModel drivejsi(1, sloupcu - 1);
    QTableView stara;
    stara.setModel(&drivejsi);
    stara.horizontalHeader()->resizeSection(3, 333);
    stara.setColumnHidden(9, true);
    {
        auto nastaveni = TNastaveni::Otevri();
        nastaveni->setValue(QStringLiteral("Okno/Polozky"), stara.horizontalHeader()->saveState());
    }
    TFrmMain dalsi{QString()};
    QHeaderView* header = TvPol(dalsi)->horizontalHeader();
    QCOMPARE(header->sectionSize(3), 333);
    QVERIFY(header->isSectionHidden(9));
    const int cenik = PolModel(dalsi)->ColumnOf(QStringLiteral("tvPolCenik"));
    QCOMPARE(header->visualIndex(cenik), header->visualIndex(PolModel(dalsi)->ColumnOf(QStringLiteral("tvPolJCena"))) + 1);
    QVERIFY(!header->isSectionHidden(cenik));
    QVERIFY(header->sectionSize(cenik) >= header->sectionSizeHint(cenik));

    // Its own width comes back too, and its place.
    header->resizeSection(cenik, 147);
    dalsi.close();
    TFrmMain treti{QString()};
    QHeaderView* znovu = TvPol(treti)->horizontalHeader();
    QCOMPARE(znovu->sectionSize(cenik), 147);
    QCOMPARE(znovu->visualIndex(cenik), znovu->visualIndex(PolModel(treti)->ColumnOf(QStringLiteral("tvPolJCena"))) + 1);
}

void TstCenikGrid::settingsRefuseAnAddress_data()
{
    QTest::addColumn<QString>("adresa");
    QTest::addColumn<QString>("zprava"); // what the warning must say

    const QString heslo = QStringLiteral("~/.pgpass");
    QTest::newRow("password after the user") << "postgresql://jan:Tajne1@db.firma.cz:5432/ceny" << heslo;
    QTest::newRow("password with an @") << "postgresql://jan:Taj@ne1@db.firma.cz/ceny" << heslo;
    QTest::newRow("password as a parameter") << "postgresql://jan@db.firma.cz/ceny?sslmode=require&password=Tajne1"
                                             << heslo;
    QTest::newRow("no database") << "postgresql://jan@db.firma.cz:5432/" << "chybí název databáze";
    QTest::newRow("no server") << "postgresql:///ceny" << "chybí server";
    QTest::newRow("another scheme") << "mysql://jan@db.firma.cz/ceny" << "neznámý začátek „mysql://“";
    QTest::newRow("a file") << "/home/jan/ceny.sqlite" << "není adresa sdíleného ceníku";
    QTest::newRow("nothing") << "" << "Zadejte adresu";
}

void TstCenikGrid::settingsRefuseAnAddress()
{
    QFETCH(QString, adresa);
    QFETCH(QString, zprava);
    const QString drivejsi = QStringLiteral("postgresql://jan@stary.firma.cz/ceny");
    TNastaveni::Otevri()->setValue(QStringLiteral("Cenik/Kniha"), drivejsi);
    TRecordingDialogService dialogs;
    TFrmNastaveniCeniku dialog;
    QVERIFY(dialog.Sdileny()->isChecked());
    dialog.Adresa()->setText(adresa);
    dialog.Odchylka()->setText(QStringLiteral("20"));
    dialog.Ulozit()->click();

    QCOMPARE(dialogs.Boxes.size(), 1);
    QCOMPARE(dialogs.Boxes[0].Icon, TDialogService::TIcon::Warning);
    QVERIFY2(dialogs.Boxes[0].Text.contains(zprava), qPrintable(dialogs.Boxes[0].Text));
    QVERIFY(!dialogs.Boxes[0].Text.contains(u"Tajne1"));
    QVERIFY(dialog.result() != QDialog::Accepted);
    QCOMPARE(Nastaveni("Cenik/Kniha"), drivejsi);
    QVERIFY(!TNastaveni::Otevri()->contains(QStringLiteral("Cenik/Odchylka")));
    // Nor does a test of the connection take it to a server.
    dialog.Vyzkouset()->click();
    QCOMPARE(dialogs.Texts(), QStringList({dialogs.Boxes[0].Text, dialogs.Boxes[0].Text}));
}

void TstCenikGrid::settingsStoreOnlyOnOk()
{
    TRecordingDialogService dialogs;
    const QString adresa = QStringLiteral("postgresql://jan@db.firma.cz:5432/ceny?sslmode=require");
    {
        TFrmNastaveniCeniku dialog;
        QVERIFY(dialog.Vlastni()->isChecked());
        QCOMPARE(dialog.Cesta()->text(), TCenik::VychoziCesta());
        QVERIFY(dialog.Cesta()->isReadOnly());
        QCOMPARE(dialog.Odchylka()->text(), QStringLiteral("10"));
        dialog.Sdileny()->setChecked(true);
        dialog.Adresa()->setText(adresa);
        dialog.Odchylka()->setText(QLocale::system().toString(12.5));
        dialog.reject();
        QVERIFY(!TNastaveni::Otevri()->contains(QStringLiteral("Cenik/Kniha")));
        QVERIFY(!TNastaveni::Otevri()->contains(QStringLiteral("Cenik/Odchylka")));
        dialog.Ulozit()->click();
        QCOMPARE(dialog.result(), int(QDialog::Accepted));
    }
    QVERIFY(dialogs.Boxes.isEmpty());
    QCOMPARE(Nastaveni("Cenik/Kniha"), adresa);
    QCOMPARE(Nastaveni("Cenik/Odchylka"), QStringLiteral("12.5"));
    QCOMPARE(TCenikController::Kniha(), adresa);

    // Shown as stored; back to the own book, the setting goes.
    TFrmNastaveniCeniku dialog;
    QVERIFY(dialog.Sdileny()->isChecked());
    QCOMPARE(dialog.Adresa()->text(), adresa);
    QCOMPARE(dialog.Odchylka()->text(), QLocale::system().toString(12.5));
    dialog.Vlastni()->setChecked(true);
    dialog.Odchylka()->setText(QStringLiteral("abc"));
    dialog.Ulozit()->click();
    QCOMPARE(dialogs.Texts(), QStringList({QStringLiteral("Odchylku nelze uložit: \"abc\" není číslo.")}));
    QCOMPARE(Nastaveni("Cenik/Kniha"), adresa);
    dialog.Odchylka()->setText(QStringLiteral("0"));
    dialog.Ulozit()->click();
    QVERIFY(!TNastaveni::Otevri()->contains(QStringLiteral("Cenik/Kniha")));
    QCOMPARE(TCenikController::Kniha(), TCenik::VychoziCesta());
    QCOMPARE(Nastaveni("Cenik/Odchylka"), QStringLiteral("0"));
}

void TstCenikGrid::settingsFromTheWindowChangeTheMarker()
{
    const QString kniha = FDir->filePath(QStringLiteral("kniha.sqlite"));
    ZapisKnihu(kniha, Kniha());
    TNastaveni::Otevri()->setValue(QStringLiteral("Cenik/Kniha"), kniha);
    TRecordingDialogService dialogs;
    TFrmMain window{QString()};
    Otevri(window, Rozpocet);
    // E: 1 000 000 against the book's 1 234 567.891, 23.46 % more.
    QVERIFY(Oznacena(Bunka(window, "E")));

    dialogs.OnDialog = [](QDialog& dialog) {
        auto* nastaveni = qobject_cast<TFrmNastaveniCeniku*>(&dialog);
        if (!nastaveni)
            return false;
        nastaveni->Odchylka()->setText(QStringLiteral("25"));
        nastaveni->Ulozit()->click();
        return nastaveni->result() == QDialog::Accepted;
    };
    Akce(window, "actCenikNastaveni")->trigger();
    QCOMPARE(dialogs.DialogsRun, 1);
    Sloupec(window)->Pockej();
    QVERIFY(!Oznacena(Bunka(window, "E")));
    QCOMPARE(Bunka(window, "E").data(TRecordTableModel::ValueRole).toString(), QStringLiteral("1234567.891"));
    QCOMPARE(Nastaveni("Cenik/Kniha"), kniha); // a file set by hand stays the own book
}

void TstCenikGrid::tryTheConnection_data()
{
    QTest::addColumn<QString>("kniha"); // "<dir>" stands for the test's folder
    QTest::addColumn<QString>("zprava");
    QTest::addColumn<int>("ikona");

    QTest::newRow("the own book") << "<dir>/kniha.sqlite" << "Ceník je dostupný, záznamů cen v něm: 4."
                                  << int(TDialogService::TIcon::Information);
    QTest::newRow("none learnt yet") << "<dir>/nic.sqlite" << "Ceník v tomto počítači zatím nevznikl"
                                     << int(TDialogService::TIcon::Information);
    QTest::newRow("a server not listening") << "postgresql://nikdo@127.0.0.1:1/ceny" << "Ke sdílenému ceníku se nelze"
                                            << int(TDialogService::TIcon::Warning);
}

void TstCenikGrid::tryTheConnection()
{
    QFETCH(QString, kniha);
    QFETCH(QString, zprava);
    QFETCH(int, ikona);
    kniha.replace(QStringLiteral("<dir>"), FDir->path());
    ZapisKnihu(FDir->filePath(QStringLiteral("kniha.sqlite")), Kniha());
    TNastaveni::Otevri()->setValue(QStringLiteral("Cenik/Kniha"), kniha);
    TRecordingDialogService dialogs;
    TFrmNastaveniCeniku dialog;
    dialog.Vyzkouset()->click();
    QCOMPARE(dialogs.Boxes.size(), 1);
    QVERIFY2(dialogs.Boxes[0].Text.startsWith(zprava), qPrintable(dialogs.Boxes[0].Text));
    QCOMPARE(int(dialogs.Boxes[0].Icon), ikona);
    QVERIFY(!QFile::exists(FDir->filePath(QStringLiteral("nic.sqlite"))));
    QCOMPARE(Nastaveni("Cenik/Kniha"), kniha);
}

KALKULA_GUI_TEST_MAIN(TstCenikGrid)
#include "tst_cenikgrid.moc"
