#include "TGuiTestMain.h"
#include "TKnihaTestu.h"
#include "TRecordingDialogService.h"
#include "TWindowDriver.h"
#include "app/TFrmMain.h"
#include "app/TNastaveni.h"
#include "app/TRozvrzeniPohledu.h"
#include "layouts/TUlozisteRozvrzeni.h"

#include <QCloseEvent>
#include <QDir>
#include <QFileInfo>
#include <QHeaderView>
#include <QApplication>
#include <QMenu>
#include <QTimer>
#include <QRegularExpression>
#include <QStandardItemModel>
#include <QTableView>
#include <QTemporaryDir>

#include <memory>

using namespace TWindowDriver;

namespace {

const QString Sample = QStringLiteral(KALKULA_SOURCE_DIR "/samples/MaterskaSkola.Kalkula");

/// A sorting grid of four named columns A to D, rows with D's values 1 to 4
/// and A's 4 to 1: one order for each column.
struct TMrizkaTestu {
    QStandardItemModel Model{4, 4};
    QTableView Pohled;

    TMrizkaTestu()
    {
        Model.setHorizontalHeaderLabels({"A", "B", "C", "D"});
        for (int radek = 0; radek < 4; ++radek) {
            Model.setItem(radek, 0, new QStandardItem(QString::number(4 - radek)));
            Model.setItem(radek, 3, new QStandardItem(QString::number(radek + 1)));
        }
        Pohled.setModel(&Model);
        Pohled.setSortingEnabled(true);
        Pohled.horizontalHeader()->setSortIndicator(-1, Qt::AscendingOrder);
        for (int sloupec = 0; sloupec < 4; ++sloupec)
            Pohled.setColumnWidth(sloupec, 60 + 10 * sloupec);
    }

    QStringList Poradi() const
    {
        QStringList jmena;
        const QHeaderView* h = Pohled.horizontalHeader();
        for (int misto = 0; misto < h->count(); ++misto)
            jmena << Model.headerData(h->logicalIndex(misto), Qt::Horizontal).toString()
                         + (h->isSectionHidden(h->logicalIndex(misto)) ? "-" : "");
        return jmena;
    }
};

void SmazRozvrzeniOkna()
{
    QDir(QFileInfo(TNastaveni::Otevri()->fileName()).dir().filePath(QStringLiteral("rozvrzeni"))).removeRecursively();
}

TRozvrzeniPohledu* RozvrzeniOkna(const TFrmMain& window, const char* komponenta)
{
    return Prvek<TRozvrzeniPohledu>(window, QByteArray("Rozvrzeni").append(komponenta).constData());
}

void Zavri(TFrmMain& window)
{
    QCloseEvent event;
    QCoreApplication::sendEvent(&window, &event);
    QVERIFY(event.isAccepted());
}

} // namespace

class TstRozvrzeni : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void roundTrip_data();
    void roundTrip();
    void usersKeepTheirOwn();
    void unknownAndMissingColumns();
    void damagedLayoutIgnored_data();
    void damagedLayoutIgnored();
    void restoreDefault_data();
    void restoreDefault();
    void windowRestartKeepsItemsGrid();
    void oldSettingsReadOnce();
    void aServerThatDoesNotAnswerIsAskedOnce();

private:
    void Backends();
    /// A store of the row's kind: the folder, or the test's book (SQLite,
    /// or the test server's PostgreSQL).
    std::unique_ptr<TUlozisteRozvrzeni> Uloziste(const QString& druh, const QString& uzivatel = "jana");
    bool JenDatabaze() const { return !FKniha.Server().isEmpty(); }

    TKnihaTestu FKniha;
    QString FCenik;
};

void TstRozvrzeni::Backends()
{
    QTest::addColumn<QString>("druh");
    if (!JenDatabaze())
        QTest::newRow("slozka") << "slozka";
    QTest::newRow("databaze") << "databaze";
}

std::unique_ptr<TUlozisteRozvrzeni> TstRozvrzeni::Uloziste(const QString& druh, const QString& uzivatel)
{
    if (druh == u"slozka")
        return std::make_unique<TUlozisteRozvrzeni>(FKniha.Soubor(QStringLiteral("rozvrzeni")));
    return std::make_unique<TUlozisteRozvrzeni>(FCenik, TCenik::TVolby(), uzivatel);
}

void TstRozvrzeni::roundTrip_data()
{
    Backends();
}

void TstRozvrzeni::roundTrip()
{
    QFETCH(QString, druh);
    FCenik = FKniha.Nova();
    QDir(FKniha.Soubor(QStringLiteral("rozvrzeni"))).removeRecursively();
    TMrizkaTestu puvodni;
    puvodni.Pohled.setColumnHidden(1, true);
    puvodni.Pohled.horizontalHeader()->moveSection(3, 0);
    puvodni.Pohled.setColumnWidth(2, 123);
    puvodni.Pohled.sortByColumn(3, Qt::DescendingOrder);
    const TRozvrzeni rozvrzeni = TRozvrzeniPohledu::Zjisti(&puvodni.Pohled);
    {
        auto uloziste = Uloziste(druh);
        QVERIFY(uloziste->Uloz(QStringLiteral("Polozky"), rozvrzeni));
        // Kept compressed, not as the XML text.
        const QByteArray dokument = uloziste->Dokument(QStringLiteral("Polozky"));
        QVERIFY(!dokument.contains("<rozvrzeni"));
        QVERIFY(qUncompress(dokument).contains("<rozvrzeni"));
    }

    TMrizkaTestu nova;
    auto* pohled = new TRozvrzeniPohledu(&nova.Pohled, QStringLiteral("Polozky"));
    QVERIFY(!pohled->Obnov(*Uloziste(druh)));
    QCOMPARE(nova.Poradi(), QStringList({"D", "A", "B-", "C"}));
    QCOMPARE(nova.Pohled.columnWidth(2), 123);
    QCOMPARE(nova.Pohled.horizontalHeader()->sortIndicatorSection(), 3);
    QCOMPARE(nova.Pohled.horizontalHeader()->sortIndicatorOrder(), Qt::DescendingOrder);
    // Sorted again, not only marked: D's highest value first.
    QCOMPARE(nova.Model.index(0, 3).data().toString(), QStringLiteral("4"));
    QCOMPARE(TRozvrzeniPohledu::Zjisti(&nova.Pohled), rozvrzeni);
}

void TstRozvrzeni::usersKeepTheirOwn()
{
    FCenik = FKniha.Nova();
    TRozvrzeni jany;
    jany.Sloupce = {{"A", true, 0, 80}, {"B", false, 1, 0}};
    TRozvrzeni petrovo;
    petrovo.Sloupce = {{"A", true, 1, 50}, {"B", true, 0, 90}};
    petrovo.Razeni = QStringLiteral("B");
    QVERIFY(Uloziste("databaze", "jana")->Uloz(QStringLiteral("Polozky"), jany));
    QVERIFY(Uloziste("databaze", "petr")->Uloz(QStringLiteral("Polozky"), petrovo));
    // Written again: the row is replaced, not added.
    jany.Sloupce[0].Sirka = 85;
    QVERIFY(Uloziste("databaze", "jana")->Uloz(QStringLiteral("Polozky"), jany));
    QCOMPARE(Uloziste("databaze", "jana")->Nacti(QStringLiteral("Polozky")).value_or(TRozvrzeni()), jany);
    QCOMPARE(Uloziste("databaze", "petr")->Nacti(QStringLiteral("Polozky")).value_or(TRozvrzeni()), petrovo);
    QVERIFY(!Uloziste("databaze", "karel")->Nacti(QStringLiteral("Polozky")));
    QVERIFY(!Uloziste("databaze", "petr")->Nacti(QStringLiteral("Naklady")));
}

void TstRozvrzeni::unknownAndMissingColumns()
{
    // Another version's layout: X is no column of this grid, C is missing.
    TRozvrzeni jine;
    jine.Sloupce = {{"D", true, 0, 95}, {"X", true, 1, 70}, {"A", true, 2, 66}, {"B", false, 3, 0}};
    TMrizkaTestu mrizka;
    TRozvrzeniPohledu::Pouzij(&mrizka.Pohled, *TRozvrzeni::ZDokumentu(jine.Dokument()));
    // C keeps its third place and its width among the columns it knows.
    QCOMPARE(mrizka.Poradi(), QStringList({"D", "A", "C", "B-"}));
    QCOMPARE(mrizka.Pohled.columnWidth(3), 95);
    QCOMPARE(mrizka.Pohled.columnWidth(0), 66);
    QCOMPARE(mrizka.Pohled.columnWidth(2), 80);
}

void TstRozvrzeni::damagedLayoutIgnored_data()
{
    QTest::addColumn<QString>("druh");
    QTest::addColumn<QByteArray>("dokument");
    const QList<std::pair<const char*, QByteArray>> poskozene{
        {"nezabaleny", QByteArray("<rozvrzeni><sloupec jmeno=\"A\"/></rozvrzeni>")},
        {"useknuty", TRozvrzeni().Dokument().left(12)},
        {"spatne XML", qCompress("<rozvrzeni><sloupec jmeno=\"A\" viditelny=\"0\"></rozvrzeni>")},
        {"jiny dokument", qCompress("<?xml version=\"1.0\"?><cenik/>")},
    };
    for (const char* druh : {"slozka", "databaze"}) {
        if (JenDatabaze() && druh == QLatin1String("slozka"))
            continue;
        for (const auto& [nazev, dokument] : poskozene)
            QTest::addRow("%s %s", druh, nazev) << druh << dokument;
    }
}

void TstRozvrzeni::damagedLayoutIgnored()
{
    QFETCH(QString, druh);
    QFETCH(QByteArray, dokument);
    FCenik = FKniha.Nova();
    QVERIFY(Uloziste(druh)->UlozDokument(QStringLiteral("Polozky"), dokument));
    TMrizkaTestu mrizka;
    mrizka.Pohled.horizontalHeader()->moveSection(3, 0);
    auto* pohled = new TRozvrzeniPohledu(&mrizka.Pohled, QStringLiteral("Polozky"));
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("^Rozvržení sloupců Polozky bylo vynecháno")));
    QVERIFY(!pohled->Obnov(*Uloziste(druh)));
    QCOMPARE(TRozvrzeniPohledu::Zjisti(&mrizka.Pohled), pohled->Vychozi());
}

void TstRozvrzeni::restoreDefault_data()
{
    QTest::addColumn<QByteArray>("komponenta");
    QTest::addColumn<QByteArray>("pohled");
    QTest::newRow("polozky") << QByteArray("Polozky") << QByteArray("tvPol");
    QTest::newRow("naklady") << QByteArray("Naklady") << QByteArray("tvVRN");
    QTest::newRow("vymery") << QByteArray("Vymery") << QByteArray("tvVV");
}

void TstRozvrzeni::restoreDefault()
{
    if (JenDatabaze())
        QSKIP("the window's store is the folder here");
    QFETCH(QByteArray, komponenta);
    QFETCH(QByteArray, pohled);
    SmazRozvrzeniOkna();
    TRecordingDialogService dialogs;
    TFrmMain window(Sample);
    window.show();
    QTableView* mrizka = Prvek<QTableView>(window, pohled.constData());
    TRozvrzeniPohledu* rozvrzeni = RozvrzeniOkna(window, komponenta.constData());
    // The design layout is what the code set up: the same for another window.
    {
        TFrmMain druhe(Sample);
        QCOMPARE(TRozvrzeniPohledu::Zjisti(Prvek<QTableView>(druhe, pohled.constData())), rozvrzeni->Vychozi());
    }
    QMenu* menu = rozvrzeni->Menu();
    QVERIFY(menu);
    // One menu on the header: the grid's export is its last entry, and no
    // other menu answers the header.
    QVERIFY(menu->actions().contains(mrizka->findChild<QAction*>(QStringLiteral("actExportovatZobrazeni"))));
    {
        int menu0 = 0;
        QTimer::singleShot(0, mrizka, [&] {
            for (QWidget* w : QApplication::topLevelWidgets())
                if (qobject_cast<QMenu*>(w) && w->isVisible()) {
                    ++menu0;
                    static_cast<QMenu*>(w)->close();
                }
        });
        Q_EMIT mrizka->horizontalHeader()->customContextMenuRequested(QPoint(5, 5));
        QTRY_COMPARE(menu0, 1);
    }
    QList<QAction*> sloupce;
    for (QAction* a : menu->actions())
        if (a->isCheckable())
            sloupce << a;
    QVERIFY(sloupce.size() >= 2);
    Q_EMIT menu->aboutToShow();
    sloupce.first()->trigger();
    QVERIFY(mrizka->isColumnHidden(sloupce.first()->data().toInt()));
    QHeaderView* h = mrizka->horizontalHeader();
    h->moveSection(h->visualIndex(sloupce.last()->data().toInt()), 0);
    h->resizeSection(sloupce[1]->data().toInt(), 17);
    QVERIFY(TRozvrzeniPohledu::Zjisti(mrizka) != rozvrzeni->Vychozi());

    QAction* vychozi = menu->findChild<QAction*>(QStringLiteral("actObnovitRozvrzeni"));
    QVERIFY(vychozi);
    QCOMPARE(vychozi->text(), QStringLiteral("Obnovit výchozí rozvržení"));
    vychozi->trigger();
    QCOMPARE(TRozvrzeniPohledu::Zjisti(mrizka), rozvrzeni->Vychozi());
}

void TstRozvrzeni::windowRestartKeepsItemsGrid()
{
    if (JenDatabaze())
        QSKIP("the window's store is the folder here");
    SmazRozvrzeniOkna();
    TRecordingDialogService dialogs;
    TRozvrzeni ulozene;
    QStringList poradi;
    {
        TFrmMain window(Sample);
        window.show();
        QTableView* mrizka = TvPol(window);
        QMenu* menu = RozvrzeniOkna(window, "Polozky")->Menu();
        Q_EMIT menu->aboutToShow();
        // Two columns hidden through the header menu, one moved, one widened.
        const QList<QAction*> akce = menu->actions();
        akce[1]->trigger();
        akce[2]->trigger();
        QHeaderView* h = mrizka->horizontalHeader();
        h->moveSection(h->visualIndex(akce[4]->data().toInt()), 0);
        h->resizeSection(akce[5]->data().toInt(), 211);
        ulozene = TRozvrzeniPohledu::Zjisti(mrizka);
        QVERIFY(ulozene != RozvrzeniOkna(window, "Polozky")->Vychozi());
        Zavri(window);
    }
    QVERIFY(!TNastaveni::Otevri()->contains(QStringLiteral("Okno/Polozky")));
    TFrmMain window(Sample);
    QCOMPARE(TRozvrzeniPohledu::Zjisti(TvPol(window)), ulozene);
}

void TstRozvrzeni::oldSettingsReadOnce()
{
    if (JenDatabaze())
        QSKIP("the window's store is the folder here");
    SmazRozvrzeniOkna();
    TRecordingDialogService dialogs;
    // A header state as the window kept it before: the name column hidden.
    QByteArray stary;
    TRozvrzeni ocekavane;
    {
        TFrmMain window(Sample);
        QTableView* mrizka = TvPol(window);
        mrizka->setColumnHidden(PolModel(window)->ColumnOf(QStringLiteral("tvPolNazev")), true);
        stary = mrizka->horizontalHeader()->saveState();
        ocekavane = TRozvrzeniPohledu::Zjisti(mrizka);
    }
    TNastaveni::Otevri()->setValue(QStringLiteral("Okno/Polozky"), stary);
    {
        TFrmMain window(Sample);
        window.show();
        QVERIFY(TvPol(window)->isColumnHidden(PolModel(window)->ColumnOf(QStringLiteral("tvPolNazev"))));
        Zavri(window);
    }
    // The layout took the old state over; the settings keep it no longer.
    QVERIFY(!TNastaveni::Otevri()->contains(QStringLiteral("Okno/Polozky")));
    TFrmMain window(Sample);
    QVERIFY(TvPol(window)->isColumnHidden(PolModel(window)->ColumnOf(QStringLiteral("tvPolNazev"))));
}

void TstRozvrzeni::aServerThatDoesNotAnswerIsAskedOnce()
{
    if (JenDatabaze())
        QSKIP("no server is the case");
    // A company book whose server is not there: an empty socket folder.
    QTemporaryDir nikde;
    const QString kniha = QStringLiteral("postgresql://kalkula@localhost:5433/kalkula?host=%1").arg(nikde.path());
    TNastaveni::Otevri()->setValue(QStringLiteral("Cenik/Kniha"), kniha);
    auto prvni = TRozvrzeniPohledu::UlozisteUzivatele();
    QVERIFY(!prvni->Dostupne());
    QCOMPARE(prvni->Selhani(), std::optional(ECenik::TDruh::Obecna));
    // Not waited for again: the close of the window saves nowhere at once.
    auto druhe = TRozvrzeniPohledu::UlozisteUzivatele();
    QVERIFY(!druhe->Dostupne());
    QCOMPARE(druhe->Selhani(), std::nullopt);
    QVERIFY(!druhe->Uloz(QStringLiteral("polozky"), TRozvrzeni()));
    TNastaveni::Otevri()->remove(QStringLiteral("Cenik/Kniha"));
}

KALKULA_GUI_TEST_MAIN(TstRozvrzeni)
#include "tst_rozvrzeni.moc"
