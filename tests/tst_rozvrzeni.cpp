/*
 * Tests how a table view's column layout (order, hidden columns, widths and sort) is captured,
 * stored and restored through TRozvrzeniPohledu and TUlozisteRozvrzeni. The stores tested are the
 * settings folder, the test's SQLite book, or a PostgreSQL server when the test book names one.
 * Most tests make a fresh book with FKniha.Nova, keep its path in FCenik, and get stores through
 * Uloziste. For the server, Uloziste also makes a login role per user and grants it rights before
 * connecting as that role. Window tests open TFrmMain on the sample file under a recording dialog
 * service and first clear the folder's layouts, so nothing carries over between rows.
 */
#include "TGuiTestMain.h"
#include "TKnihaTestu.h"
#include "TRecordingDialogService.h"
#include "TWindowDriver.h"
#include "app/TFrmMain.h"
#include "app/TNastaveni.h"
#include "app/TRozvrzeniPohledu.h"
#include "common/THeslaKnih.h"
#include "layouts/TUlozisteRozvrzeni.h"

#include <QCloseEvent>
#include <QDir>
#include <QFileInfo>
#include <QHeaderView>
#include <QApplication>
#include <QLabel>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QtEndian>
#include <QMenu>
#include <QTimer>
#include <QRegularExpression>
#include <QStandardItemModel>
#include <QTableView>
#include <QTemporaryDir>

#include <memory>

using namespace TWindowDriver;

namespace {

// Sample book opened by every window test; the path is joined at compile time from
// KALKULA_SOURCE_DIR.
const QString Sample = QStringLiteral(KALKULA_SOURCE_DIR "/samples/MaterskaSkola.Kalkula");

/// A sorting grid of four named columns A to D, rows with D's values 1 to 4
/// and A's 4 to 1: one order for each column.
struct TMrizkaTestu {
    // Only columns A and D get items, so sorting by either gives a different row order. B and C
    // stay empty and serve as columns to hide, move or resize.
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
        // Section -1 clears the indicator, so the grid starts with no sort column and the rows
        // stay in the order they were added.
        Pohled.horizontalHeader()->setSortIndicator(-1, Qt::AscendingOrder);
        // Widths 60, 70, 80 and 90 differ for each column, so a test can tell where a width came
        // from. For example, C (column 2) keeps 80 unless a layout sets it.
        for (int sloupec = 0; sloupec < 4; ++sloupec)
            Pohled.setColumnWidth(sloupec, 60 + 10 * sloupec);
    }

    // Lists the header names in visual order, with "-" added to each hidden one. Moving D to the
    // front and hiding B gives D, A, B-, C.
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

// Window tests use the "rozvrzeni" folder beside the settings file as their store. Removing it
// makes each row start from the design layout.
void SmazRozvrzeniOkna()
{
    QDir(QFileInfo(TNastaveni::Otevri()->fileName()).dir().filePath(QStringLiteral("rozvrzeni"))).removeRecursively();
}

// Finds the window's layout object by the name "Rozvrzeni" plus the component, e.g.
// "RozvrzeniPolozky".
TRozvrzeniPohledu* RozvrzeniOkna(const TFrmMain& window, const char* komponenta)
{
    return Prvek<TRozvrzeniPohledu>(window, QByteArray("Rozvrzeni").append(komponenta).constData());
}

/// A connection to the test's server as that role (kalkula: its superuser).
QSqlDatabase Spojeni(const QString& server, const QString& role, const QString& databaze = QStringLiteral("kalkula"))
{
    // The connection is named "rucne_" plus the role. Callers close it and call removeDatabase
    // with that name, or the next call for the same role would reuse the name. A server that does
    // not answer stops the whole run through qFatal.
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), QStringLiteral("rucne_") + role);
    db.setHostName(server);
    db.setPort(5433);
    db.setUserName(role);
    db.setDatabaseName(databaze);
    if (!db.open())
        qFatal("the test server does not answer: %s", qPrintable(db.lastError().text()));
    return db;
}

/// A qCompress document of that XML whose stated size is another.
QByteArray SUdanouDelkou(const QByteArray& xml, quint32 udano)
{
    // qCompress puts the uncompressed length in the first four bytes, big-endian. Overwriting them
    // makes the document claim another size over the same data. For example, "<rozvrzeni/>"
    // normally states 12.
    QByteArray dokument = qCompress(xml);
    qToBigEndian(udano, dokument.data());
    return dokument;
}

void Zavri(TFrmMain& window)
{
    // Sends the close event straight to the window, so its close handling runs, including saving
    // the layouts, without a real window close. The check asserts that the handler did not reject
    // the close.
    QCloseEvent event;
    QCoreApplication::sendEvent(&window, &event);
    QVERIFY(event.isAccepted());
}

} // namespace

// Each private slot is a test, and each _data slot supplies that test's rows. FKniha and FCenik
// are shared by all tests, and each test that needs a book resets FCenik first.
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
    void allColumnsHiddenRepaired_data();
    void allColumnsHiddenRepaired();
    void manyColumnsRoundTrip();
    void newerVersionUsedAndKept_data();
    void newerVersionUsedAndKept();
    void rowsBelongToTheirRole();
    void anEarlierTableGetsThePolicyFromItsOwner();
    void companyBookAsksForThePasswordOnce();

private:
    void Backends();
    /// A store of the row's kind: the folder, or the test's book (SQLite,
    /// or the test server's PostgreSQL).
    std::unique_ptr<TUlozisteRozvrzeni> Uloziste(const QString& druh, const QString& uzivatel = "jana");
    // True when the test book lives on a server. Folder rows are then dropped, and the window
    // tests, whose store is the folder, are skipped.
    bool JenDatabaze() const { return !FKniha.Server().isEmpty(); }

    // Makes the per-test books and files, and may name a PostgreSQL server socket folder.
    TKnihaTestu FKniha;
    // Path of the book made by the last FKniha.Nova(). Uloziste needs it for the SQLite and server
    // cases.
    QString FCenik;
};

void TstRozvrzeni::Backends()
{
    // The folder row is added only without a server, so a server run checks only the database
    // store.
    QTest::addColumn<QString>("druh");
    if (!JenDatabaze())
        QTest::newRow("slozka") << "slozka";
    QTest::newRow("databaze") << "databaze";
}

// Returns one of three stores. "slozka" gives a folder in the test files. "databaze" without a
// server gives the SQLite book FCenik under the given user name. On a server it gives a URL that
// logs in as a role made for that user.
std::unique_ptr<TUlozisteRozvrzeni> TstRozvrzeni::Uloziste(const QString& druh, const QString& uzivatel)
{
    if (druh == u"slozka")
        return std::make_unique<TUlozisteRozvrzeni>(FKniha.Soubor(QStringLiteral("rozvrzeni")));
    if (!JenDatabaze())
        return std::make_unique<TUlozisteRozvrzeni>(FCenik, TCenik::TVolby(), uzivatel);
    // On the server a user is a role of its own (the store goes by the role
    // logged in), one that may create the table as the first user does.
    const QString role = QStringLiteral("rozvrzeni_") + uzivatel;
    // The company's book as its administrator sets it up: made, and open to
    // every estimator; the layouts' table is left to the first user.
    TCenik(FCenik, TCenik::TVolby());
    {
        QSqlDatabase db = Spojeni(FKniha.Server(), QStringLiteral("kalkula"));
        QSqlQuery q(db);
        // The grants and role creation are re-run on every call, and their results are not
        // checked. The DO block creates the role only if it is absent, so calling twice for one
        // user does not fail.
        q.exec(QStringLiteral("GRANT SELECT, INSERT, UPDATE, DELETE ON ALL TABLES IN SCHEMA public TO PUBLIC"));
        q.exec(QStringLiteral("GRANT USAGE, SELECT ON ALL SEQUENCES IN SCHEMA public TO PUBLIC"));
        q.exec(QStringLiteral("DO $$ BEGIN IF NOT EXISTS (SELECT 1 FROM pg_roles WHERE rolname = '%1') THEN "
                              "CREATE ROLE %1 LOGIN; END IF; END $$")
                   .arg(role));
        q.exec(QStringLiteral("GRANT CREATE ON SCHEMA public TO %1").arg(role));
        db.close();
    }
    // The connection has left scope by here, so its name can be removed without Qt reporting it as
    // still in use.
    QSqlDatabase::removeDatabase(QStringLiteral("rucne_kalkula"));
    // The socket folder is passed as host, and the role as the user name. The user argument
    // "kdokoli" is not what the rows are keyed by.
    return std::make_unique<TUlozisteRozvrzeni>(
        QStringLiteral("postgresql://%1@localhost:5433/kalkula?host=%2").arg(role, FKniha.Server()), TCenik::TVolby(),
        QStringLiteral("kdokoli"));
}

void TstRozvrzeni::roundTrip_data()
{
    Backends();
}

void TstRozvrzeni::roundTrip()
{
    QFETCH(QString, druh);
    FCenik = FKniha.Nova();
    // Clears the folder store left by an earlier row, so the restore can only read what this row
    // saves.
    QDir(FKniha.Soubor(QStringLiteral("rozvrzeni"))).removeRecursively();
    TMrizkaTestu puvodni;
    puvodni.Pohled.setColumnHidden(1, true);
    puvodni.Pohled.horizontalHeader()->moveSection(3, 0);
    puvodni.Pohled.setColumnWidth(2, 123);
    puvodni.Pohled.sortByColumn(3, Qt::DescendingOrder);
    // Captured after B was hidden, D moved to the front, C widened to 123 and D sorted descending.
    const TRozvrzeni rozvrzeni = TRozvrzeniPohledu::Zjisti(&puvodni.Pohled);
    {
        auto uloziste = Uloziste(druh);
        // The store is dropped at the end of this block, and the restore below uses a fresh one.
        // This means the layout must come back from what was written.
        QVERIFY(uloziste->Uloz(QStringLiteral("Polozky"), rozvrzeni));
        // Kept compressed, not as the XML text.
        const QByteArray dokument = uloziste->Dokument(QStringLiteral("Polozky"));
        QVERIFY(!dokument.contains("<rozvrzeni"));
        QVERIFY(qUncompress(dokument).contains("<rozvrzeni"));
    }

    TMrizkaTestu nova;
    auto* pohled = new TRozvrzeniPohledu(&nova.Pohled, QStringLiteral("Polozky"));
    // Obnov returns false here, as it does for a damaged document, so the restored state is
    // checked through the grid itself.
    QVERIFY(!pohled->Obnov(*Uloziste(druh)));
    QCOMPARE(nova.Poradi(), QStringList({"D", "A", "B-", "C"}));
    QCOMPARE(nova.Pohled.columnWidth(2), 123);
    QCOMPARE(nova.Pohled.horizontalHeader()->sortIndicatorSection(), 3);
    QCOMPARE(nova.Pohled.horizontalHeader()->sortIndicatorOrder(), Qt::DescendingOrder);
    // Sorted again, not only marked: D's highest value first.
    QCOMPARE(nova.Model.index(0, 3).data().toString(), QStringLiteral("4"));
    // The captured layout of the restored grid must equal the saved one field for field.
    QCOMPARE(TRozvrzeniPohledu::Zjisti(&nova.Pohled), rozvrzeni);
}

void TstRozvrzeni::usersKeepTheirOwn()
{
    FCenik = FKniha.Nova();
    // Layout entries are given as name, shown, position and width (Sirka), matching the document's
    // jmeno, viditelny, pozice and sirka.
    TRozvrzeni jany;
    jany.Sloupce = {{"A", true, 0, 80}, {"B", false, 1, 0}};
    TRozvrzeni petrovo;
    petrovo.Sloupce = {{"A", true, 1, 50}, {"B", true, 0, 90}};
    petrovo.Razeni = QStringLiteral("B");
    // Always the database store, even without a server, since rows per user exist only there.
    QVERIFY(Uloziste("databaze", "jana")->Uloz(QStringLiteral("Polozky"), jany));
    QVERIFY(Uloziste("databaze", "petr")->Uloz(QStringLiteral("Polozky"), petrovo));
    // Written again: the row is replaced, not added.
    jany.Sloupce[0].Sirka = 85;
    QVERIFY(Uloziste("databaze", "jana")->Uloz(QStringLiteral("Polozky"), jany));
    QCOMPARE(Uloziste("databaze", "jana")->Nacti(QStringLiteral("Polozky")).value_or(TRozvrzeni()), jany);
    QCOMPARE(Uloziste("databaze", "petr")->Nacti(QStringLiteral("Polozky")).value_or(TRozvrzeni()), petrovo);
    // Karel never saved, and Petr saved only Polozky. Rows are therefore found by user and
    // component together.
    QVERIFY(!Uloziste("databaze", "karel")->Nacti(QStringLiteral("Polozky")));
    QVERIFY(!Uloziste("databaze", "petr")->Nacti(QStringLiteral("Naklady")));
}

void TstRozvrzeni::unknownAndMissingColumns()
{
    // Another version's layout: X is no column of this grid, C is missing.
    TRozvrzeni jine;
    jine.Sloupce = {{"D", true, 0, 95}, {"X", true, 1, 70}, {"A", true, 2, 66}, {"B", false, 3, 0}};
    TMrizkaTestu mrizka;
    // Goes through Dokument and ZDokumentu, so the parsed document is what gets applied, not the
    // in-memory value.
    TRozvrzeniPohledu::Pouzij(&mrizka.Pohled, *TRozvrzeni::ZDokumentu(jine.Dokument()));
    // C keeps its third place and its width among the columns it knows.
    QCOMPARE(mrizka.Poradi(), QStringList({"D", "A", "C", "B-"}));
    // D (column 3) takes 95 and A (column 0) takes 66 from the layout. C (column 2) keeps its
    // constructor width, 80.
    QCOMPARE(mrizka.Pohled.columnWidth(3), 95);
    QCOMPARE(mrizka.Pohled.columnWidth(0), 66);
    QCOMPARE(mrizka.Pohled.columnWidth(2), 80);
}

void TstRozvrzeni::damagedLayoutIgnored_data()
{
    QTest::addColumn<QString>("druh");
    QTest::addColumn<QByteArray>("dokument");
    // Each entry is written raw through UlozDokument. None of them may reach the grid, and each
    // must make ZDokumentu fail with a reason.
    const QList<std::pair<const char*, QByteArray>> poskozene{
        {"nezabaleny", QByteArray("<rozvrzeni><sloupec jmeno=\"A\"/></rozvrzeni>")},
        {"useknuty", TRozvrzeni().Dokument().left(12)},
        {"spatne XML", qCompress("<rozvrzeni><sloupec jmeno=\"A\" viditelny=\"0\"></rozvrzeni>")},
        {"jiny dokument", qCompress("<?xml version=\"1.0\"?><cenik/>")},
        // 20 MB of XML in some 20 kB: more than a layout may be, not inflated.
        {"bomba", qCompress("<rozvrzeni verze=\"1\">" + QByteArray(20 << 20, ' ') + "</rozvrzeni>")},
        // The same claiming a kilobyte: inflated no further than that.
        {"bomba s lzivou delkou",
         SUdanouDelkou("<rozvrzeni verze=\"1\">" + QByteArray(20 << 20, ' ') + "</rozvrzeni>", 1024)},
        {"udanych 4 GB", SUdanouDelkou("<rozvrzeni/>", 0xFFFFFFFFu)},
        {"udano nic", SUdanouDelkou("<rozvrzeni/>", 0)},
    };
    // Each damaged document is tried against every store kind in use, and the folder is left out
    // when a server is present.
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
    // UlozDokument stores the bytes as given, so the damage reaches the store unchecked.
    QVERIFY(Uloziste(druh)->UlozDokument(QStringLiteral("Polozky"), dokument));
    TMrizkaTestu mrizka;
    // D is moved before the wrapper is made, so Vychozi holds that order. The last check shows a
    // damaged document leaves the grid there.
    mrizka.Pohled.horizontalHeader()->moveSection(3, 0);
    auto* pohled = new TRozvrzeniPohledu(&mrizka.Pohled, QStringLiteral("Polozky"));
    // The warning is expected for every damaged document and is kept out of the test output.
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("^Rozvržení sloupců Polozky bylo vynecháno")));
    QVERIFY(!pohled->Obnov(*Uloziste(druh)));
    QCOMPARE(TRozvrzeniPohledu::Zjisti(&mrizka.Pohled), pohled->Vychozi());
    QString chyba;
    // Parsing the same bytes directly must fail too, and fill in the error text.
    QVERIFY(!TRozvrzeni::ZDokumentu(dokument, &chyba));
    QVERIFY(!chyba.isEmpty());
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
    // The grid and its layout object are found by their object names from the row.
    QTableView* mrizka = Prvek<QTableView>(window, pohled.constData());
    TRozvrzeniPohledu* rozvrzeni = RozvrzeniOkna(window, komponenta.constData());
    // The design layout is what the code set up: the same for another window.
    {
        // A second window that is never shown must start at what the first window records as its
        // default.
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
        // Queued before the signal, so it runs once the header's menu is open, possibly inside
        // that menu's own event loop. It counts and closes every visible menu so the test can go
        // on.
        QTimer::singleShot(0, mrizka, [&] {
            for (QWidget* w : QApplication::topLevelWidgets())
                if (qobject_cast<QMenu*>(w) && w->isVisible()) {
                    ++menu0;
                    static_cast<QMenu*>(w)->close();
                }
        });
        Q_EMIT mrizka->horizontalHeader()->customContextMenuRequested(QPoint(5, 5));
        // Exactly one menu may be open, and the test waits until the timer has run.
        QTRY_COMPARE(menu0, 1);
    }
    QList<QAction*> sloupce;
    // The checkable entries are the column toggles, and each holds its column's logical index as
    // data.
    for (QAction* a : menu->actions())
        if (a->isCheckable())
            sloupce << a;
    QVERIFY(sloupce.size() >= 2);
    // Emitted by hand, as opening the menu would, so the toggles reflect the grid before one is
    // triggered.
    Q_EMIT menu->aboutToShow();
    sloupce.first()->trigger();
    QVERIFY(mrizka->isColumnHidden(sloupce.first()->data().toInt()));
    QHeaderView* h = mrizka->horizontalHeader();
    // Moves the column of the last toggle to the front and narrows the second to 17, so the layout
    // differs from the default in three ways.
    h->moveSection(h->visualIndex(sloupce.last()->data().toInt()), 0);
    h->resizeSection(sloupce[1]->data().toInt(), 17);
    QVERIFY(TRozvrzeniPohledu::Zjisti(mrizka) != rozvrzeni->Vychozi());

    // Found by object name among the menu's children, and its text is the Czech label the user
    // sees.
    QAction* vychozi = menu->findChild<QAction*>(QStringLiteral("actObnovitRozvrzeni"));
    QVERIFY(vychozi);
    QCOMPARE(vychozi->text(), QStringLiteral("Obnovit výchozí rozvržení"));
    vychozi->trigger();
    QCOMPARE(TRozvrzeniPohledu::Zjisti(mrizka), rozvrzeni->Vychozi());

    // The window's own entry, which needs no header to reach.
    h->moveSection(h->visualIndex(sloupce.last()->data().toInt()), 0);
    mrizka->setColumnHidden(sloupce[1]->data().toInt(), true);
    // The window-level action must reset the same grid as the header menu's entry does.
    QAction* okna = window.findChild<QAction*>(QStringLiteral("actObnovitRozvrzeniOkna"));
    QVERIFY(okna);
    QCOMPARE(okna->text(), QStringLiteral("Obnovit výchozí rozvržení"));
    okna->trigger();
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
        // Refreshes the entries before they are triggered. The indices used below follow the
        // menu's order.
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
        // Closing saves the layout to the folder. The old settings key must not be written by
        // that.
        Zavri(window);
    }
    QVERIFY(!TNastaveni::Otevri()->contains(QStringLiteral("Okno/Polozky")));
    TFrmMain window(Sample);
    // A new window, not shown, restores the saved layout when it is built.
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
        // Column found by its name in the items model rather than by a fixed index.
        mrizka->setColumnHidden(PolModel(window)->ColumnOf(QStringLiteral("tvPolNazev")), true);
        // Header bytes in Qt's own saveState form, the format the window kept under
        // "Okno/Polozky".
        stary = mrizka->horizontalHeader()->saveState();
        ocekavane = TRozvrzeniPohledu::Zjisti(mrizka);
    }
    // Written under the old key only after the first window has gone, so the next window meets it
    // on start.
    TNastaveni::Otevri()->setValue(QStringLiteral("Okno/Polozky"), stary);
    {
        TFrmMain window(Sample);
        window.show();
        QVERIFY(TvPol(window)->isColumnHidden(PolModel(window)->ColumnOf(QStringLiteral("tvPolNazev"))));
        Zavri(window);
    }
    // The layout took the old state over; the settings keep it no longer.
    QVERIFY(!TNastaveni::Otevri()->contains(QStringLiteral("Okno/Polozky")));
    // A third window still shows the column hidden, now read from the layout store rather than
    // from the settings.
    TFrmMain window(Sample);
    QVERIFY(TvPol(window)->isColumnHidden(PolModel(window)->ColumnOf(QStringLiteral("tvPolNazev"))));
}

void TstRozvrzeni::aServerThatDoesNotAnswerIsAskedOnce()
{
    if (JenDatabaze())
        QSKIP("no server is the case");
    // A company book whose server is not there: an empty socket folder.
    QTemporaryDir nikde;
    // The host is an empty temporary folder, so no socket exists there and the connection cannot
    // be made.
    const QString kniha = QStringLiteral("postgresql://kalkula@localhost:5433/kalkula?host=%1").arg(nikde.path());
    TNastaveni::Otevri()->setValue(QStringLiteral("Cenik/Kniha"), kniha);
    SmazRozvrzeniOkna();
    // Picks the store from the "Cenik/Kniha" setting, falling back to the folder when the book
    // cannot be reached.
    auto prvni = TRozvrzeniPohledu::UlozisteUzivatele();
    // The folder keeps the layouts meanwhile, and the window says so.
    QVERIFY(prvni->Dostupne());
    QVERIFY2(prvni->Poznamka().contains(QStringLiteral("neodpovídá")), qPrintable(prvni->Poznamka()));
    // A server that does not answer is reported as a note, not as a failure.
    QCOMPARE(prvni->Selhani(), std::nullopt);
    // Not waited for again: the close of the window saves to the folder at once.
    auto druhe = TRozvrzeniPohledu::UlozisteUzivatele();
    QCOMPARE(druhe->Poznamka(), prvni->Poznamka());
    TRozvrzeni rozvrzeni;
    rozvrzeni.Sloupce = {{"A", true, 0, 80}};
    QVERIFY(druhe->Uloz(QStringLiteral("polozky"), rozvrzeni));
    // Read back straight from the folder to show the save went there.
    QCOMPARE(TUlozisteRozvrzeni(QFileInfo(TNastaveni::Otevri()->fileName()).dir().filePath(QStringLiteral("rozvrzeni")))
                 .Nacti(QStringLiteral("polozky"))
                 .value_or(TRozvrzeni()),
             rozvrzeni);
    // Removed so that later tests do not read the unreachable book from the settings.
    TNastaveni::Otevri()->remove(QStringLiteral("Cenik/Kniha"));
}

void TstRozvrzeni::allColumnsHiddenRepaired_data()
{
    Backends();
}

void TstRozvrzeni::allColumnsHiddenRepaired()
{
    QFETCH(QString, druh);
    FCenik = FKniha.Nova();
    QDir(FKniha.Soubor(QStringLiteral("rozvrzeni"))).removeRecursively();
    TRozvrzeni nic;
    // Every column is stored hidden, including those the design shows.
    nic.Sloupce = {{"A", false, 0, 0}, {"B", false, 1, 0}, {"C", false, 2, 0}, {"D", false, 3, 0}};
    QVERIFY(Uloziste(druh)->Uloz(QStringLiteral("Polozky"), nic));
    TMrizkaTestu mrizka;
    mrizka.Pohled.setColumnHidden(2, true); // a key: the design hides it
    auto* pohled = new TRozvrzeniPohledu(&mrizka.Pohled, QStringLiteral("Polozky"));
    // The result is not checked here. Only the repaired grid matters.
    pohled->Obnov(*Uloziste(druh));
    // The design's shown columns come back; the key stays hidden.
    QCOMPARE(mrizka.Poradi(), QStringList({"A", "B", "C-", "D"}));

    // The menu hides the columns down to the last one, which stays.
    QMenu* menu = pohled->Menu();
    QList<QAction*> sloupce;
    for (QAction* a : menu->actions())
        if (a->isCheckable())
            sloupce << a;
    // The design-hidden key C gets no toggle, so four columns give three entries: A, B and D.
    QCOMPARE(sloupce.size(), 3);
    Q_EMIT menu->aboutToShow();
    // Hides A and then D, refreshing the menu before each step, which leaves B as the last shown
    // column.
    sloupce[0]->trigger();
    Q_EMIT menu->aboutToShow();
    sloupce[2]->trigger();
    Q_EMIT menu->aboutToShow();
    // The toggle of the last shown column is disabled, so it cannot be hidden from the menu.
    QVERIFY(!sloupce[1]->isEnabled());
    sloupce[1]->setChecked(false); // whoever asks, not only the menu
    QVERIFY(sloupce[1]->isChecked());
    QCOMPARE(mrizka.Poradi(), QStringList({"A-", "B", "C-", "D-"}));
}

void TstRozvrzeni::manyColumnsRoundTrip()
{
    // Correctness at a width that a search per column made take minutes;
    // the time is measured in bench/, not here.
    static constexpr int Pocet = 80000;
    auto mrizka = [] {
        auto model = std::make_unique<QStandardItemModel>(1, Pocet);
        QStringList jmena;
        jmena.reserve(Pocet);
        for (int i = 0; i < Pocet; ++i)
            jmena << QStringLiteral("S%1").arg(i);
        model->setHorizontalHeaderLabels(jmena);
        return model;
    };
    auto model = mrizka();
    QTableView puvodni;
    puvodni.setModel(model.get());
    QHeaderView* h = puvodni.horizontalHeader();
    // Hides columns 7, 1007, and so on up to 79007, 80 columns in all.
    for (int i = 7; i < Pocet; i += 1000)
        h->setSectionHidden(i, true);
    h->resizeSection(5, 77);
    // Puts the last column, 79999, first, then moves column 10 to visual place 40000, so positions
    // far from the logical ones are saved.
    h->moveSection(Pocet - 1, 0);
    h->moveSection(10, 40000);
    const TRozvrzeni ulozene = TRozvrzeniPohledu::Zjisti(&puvodni);
    QByteArray dokument = ulozene.Dokument();
    const std::optional<TRozvrzeni> nactene = TRozvrzeni::ZDokumentu(dokument);
    QVERIFY(nactene);
    QCOMPARE(*nactene, ulozene);

    auto model2 = mrizka();
    QTableView nova;
    nova.setModel(model2.get());
    // Applied to a fresh grid of the same columns, the layout must capture back unchanged.
    TRozvrzeniPohledu::Pouzij(&nova, *nactene);
    QCOMPARE(TRozvrzeniPohledu::Zjisti(&nova), ulozene);
    QCOMPARE(nova.horizontalHeader()->logicalIndex(0), Pocet - 1);
    QVERIFY(nova.isColumnHidden(1007));
}

void TstRozvrzeni::newerVersionUsedAndKept_data()
{
    Backends();
}

void TstRozvrzeni::newerVersionUsedAndKept()
{
    QFETCH(QString, druh);
    FCenik = FKniha.Nova();
    QDir(FKniha.Soubor(QStringLiteral("rozvrzeni"))).removeRecursively();
    // A later program's layout: more attributes and elements than this one
    // knows, and the key column B (which this design hides) shown.
    const QByteArray novejsi = qCompress(
        "<?xml version=\"1.0\"?><rozvrzeni verze=\"2\" autoSirka=\"0\" motiv=\"tmavy\">"
        "<sloupec jmeno=\"D\" viditelny=\"1\" pozice=\"0\" sirka=\"95\" zarovnani=\"vpravo\"/>"
        "<sloupec jmeno=\"B\" viditelny=\"1\" pozice=\"1\" sirka=\"50\"/>"
        "<skupina jmeno=\"ceny\"><sloupec jmeno=\"A\" viditelny=\"1\" pozice=\"9\"/></skupina>"
        "<sloupec jmeno=\"A\" viditelny=\"0\" pozice=\"2\" sirka=\"0\"/>"
        "<sloupec jmeno=\"C\" viditelny=\"1\" pozice=\"3\" sirka=\"66\"/>"
        "</rozvrzeni>");
    // Written as raw bytes, because the store's own Uloz would write this version's format.
    QVERIFY(Uloziste(druh)->UlozDokument(QStringLiteral("Polozky"), novejsi));
    TMrizkaTestu mrizka;
    // B is a key column in this design: hidden here even though the later document shows it.
    mrizka.Pohled.setColumnHidden(1, true);
    auto* pohled = new TRozvrzeniPohledu(&mrizka.Pohled, QStringLiteral("Polozky"));
    QVERIFY(!pohled->Obnov(*Uloziste(druh)));
    // D takes first place at 95 and C third at 66. B stays hidden as a design key. A comes out
    // hidden, taken from the top-level A rather than from the one inside skupina.
    QCOMPARE(mrizka.Poradi(), QStringList({"D", "B-", "A-", "C"}));
    QCOMPARE(mrizka.Pohled.columnWidth(3), 95);
    QCOMPARE(mrizka.Pohled.columnWidth(2), 66);

    // Changed here and closed: the later program's document stays as it wrote it.
    mrizka.Pohled.setColumnWidth(2, 120);
    // Saving reports success but leaves the newer document in place.
    QVERIFY(pohled->Uloz(*Uloziste(druh)));
    QCOMPARE(Uloziste(druh)->Dokument(QStringLiteral("Polozky")), novejsi);
    // Nor does the store write over it for anyone else.
    QVERIFY(Uloziste(druh)->Uloz(QStringLiteral("Polozky"), TRozvrzeniPohledu::Zjisti(&mrizka.Pohled)));
    QCOMPARE(Uloziste(druh)->Dokument(QStringLiteral("Polozky")), novejsi);
}

void TstRozvrzeni::rowsBelongToTheirRole()
{
    if (!JenDatabaze())
        QSKIP("rows of database roles are the server's");
    FCenik = FKniha.Nova();
    TRozvrzeni jany;
    jany.Sloupce = {{"A", true, 0, 80}};
    TRozvrzeni petrovo;
    petrovo.Sloupce = {{"A", false, 0, 0}, {"B", true, 1, 90}};
    // Each save logs in as that user's own role, so the rows carry the role names.
    QVERIFY(Uloziste("databaze", "jana")->Uloz(QStringLiteral("Polozky"), jany));
    QVERIFY(Uloziste("databaze", "petr")->Uloz(QStringLiteral("Polozky"), petrovo));
    {
        // Petr at the database with a client of his own.
        QSqlDatabase db = Spojeni(FKniha.Server(), QStringLiteral("rozvrzeni_petr"));
        QSqlQuery q(db);
        // Petr's connection sees only his own row, though both rows exist.
        QVERIFY(q.exec(QStringLiteral("SELECT uzivatel FROM rozvrzeni")));
        QStringList radky;
        while (q.next())
            radky << q.value(0).toString();
        QCOMPARE(radky, QStringList({"rozvrzeni_petr"}));
        // He plants no layout for Jana, and changes none of hers.
        q.prepare(QStringLiteral("INSERT INTO rozvrzeni (uzivatel, komponenta, dokument) VALUES (?, ?, ?)"));
        q.addBindValue(QStringLiteral("rozvrzeni_jana"));
        q.addBindValue(QStringLiteral("Naklady"));
        q.addBindValue(petrovo.Dokument());
        // Inserting a row keyed to Jana's role is refused.
        QVERIFY(!q.exec());
        // Moving his own row to Jana's role is refused as well.
        QVERIFY(!q.exec(QStringLiteral("UPDATE rozvrzeni SET uzivatel = 'rozvrzeni_jana' WHERE komponenta = 'Polozky'")));
        // The delete succeeds but finds none of Jana's rows, so nothing is removed.
        QVERIFY(q.exec(QStringLiteral("DELETE FROM rozvrzeni WHERE uzivatel = 'rozvrzeni_jana'")));
        QCOMPARE(q.numRowsAffected(), 0);
        db.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("rucne_rozvrzeni_petr"));
    QCOMPARE(Uloziste("databaze", "jana")->Nacti(QStringLiteral("Polozky")).value_or(TRozvrzeni()), jany);
    QVERIFY(!Uloziste("databaze", "jana")->Nacti(QStringLiteral("Naklady")));
    QCOMPARE(Uloziste("databaze", "petr")->Nacti(QStringLiteral("Polozky")).value_or(TRozvrzeni()), petrovo);
}

void TstRozvrzeni::anEarlierTableGetsThePolicyFromItsOwner()
{
    if (!JenDatabaze())
        QSKIP("rows of database roles are the server's");
    FCenik = FKniha.Nova();
    // Called only for their side effects: making the book, creating both roles and granting them
    // rights.
    Uloziste("databaze", "petr");
    Uloziste("databaze", "jana");
    {
        // The table as an earlier program made it: open to every role, Jana's.
        QSqlDatabase db = Spojeni(FKniha.Server(), QStringLiteral("kalkula"));
        QSqlQuery q(db);
        // Replaces the table with one that has no row policy, open to every role and owned by
        // Jana's role.
        QVERIFY(q.exec(QStringLiteral("DROP TABLE rozvrzeni")));
        QVERIFY(q.exec(QStringLiteral("CREATE TABLE rozvrzeni (uzivatel TEXT NOT NULL, komponenta TEXT NOT NULL, "
                                      "dokument BYTEA NOT NULL, PRIMARY KEY (uzivatel, komponenta))")));
        QVERIFY(q.exec(QStringLiteral("GRANT ALL ON rozvrzeni TO PUBLIC")));
        QVERIFY(q.exec(QStringLiteral("ALTER TABLE rozvrzeni OWNER TO rozvrzeni_jana")));
        db.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("rucne_kalkula"));
    // Petr's program (not the owner) keeps to his rows, and leaves the table be.
    TRozvrzeni petrovo;
    petrovo.Sloupce = {{"B", true, 0, 90}};
    // Petr's store, not the table's owner, can still save to the old table.
    QVERIFY(Uloziste("databaze", "petr")->Uloz(QStringLiteral("Polozky"), petrovo));
    // Jana's adds the policy.
    QVERIFY(Uloziste("databaze", "jana")->Dostupne());
    {
        QSqlDatabase db = Spojeni(FKniha.Server(), QStringLiteral("rozvrzeni_petr"));
        QSqlQuery q(db);
        q.prepare(QStringLiteral("INSERT INTO rozvrzeni (uzivatel, komponenta, dokument) VALUES (?, ?, ?)"));
        q.addBindValue(QStringLiteral("rozvrzeni_jana"));
        q.addBindValue(QStringLiteral("Polozky"));
        q.addBindValue(petrovo.Dokument());
        // After Jana's store opened the table, the same insert for Jana's role is refused.
        QVERIFY(!q.exec());
        db.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("rucne_rozvrzeni_petr"));
    // Jana has no Polozky row, so Petr's refused insert left nothing behind.
    QVERIFY(!Uloziste("databaze", "jana")->Nacti(QStringLiteral("Polozky")));
    QCOMPARE(Uloziste("databaze", "petr")->Nacti(QStringLiteral("Polozky")).value_or(TRozvrzeni()), petrovo);
}

void TstRozvrzeni::companyBookAsksForThePasswordOnce()
{
    if (!JenDatabaze())
        QSKIP("a password is the server's");
    {
        QSqlDatabase db = Spojeni(FKniha.Server(), QStringLiteral("kalkula"));
        QSqlQuery q(db);
        // Clears what an earlier run may have left. IF EXISTS keeps these from failing on a first
        // run.
        q.exec(QStringLiteral("DROP DATABASE IF EXISTS kalkula_heslo"));
        q.exec(QStringLiteral("DROP ROLE IF EXISTS kalkula_heslo"));
        QVERIFY(q.exec(QStringLiteral("CREATE ROLE kalkula_heslo LOGIN PASSWORD 'tajné heslo'")));
        QVERIFY(q.exec(QStringLiteral("CREATE DATABASE kalkula_heslo OWNER kalkula_heslo")));
        db.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("rucne_kalkula"));
    // Points libpq at a file that does not exist, so the only source of the password is the
    // dialog.
    qputenv("PGPASSFILE", FKniha.Soubor(QStringLiteral("zadny-pgpass")).toUtf8()); // no password file here
    const QString kniha =
        QStringLiteral("postgresql://kalkula_heslo@localhost:5433/kalkula_heslo?host=%1").arg(FKniha.Server());
    TNastaveni::Otevri()->setValue(QStringLiteral("Cenik/Kniha"), kniha);
    // Forgets remembered passwords, so the first store must ask.
    THeslaKnih::ZapomenVse();
    SmazRozvrzeniOkna();
    TRecordingDialogService dialogs;
    TRozvrzeni rozvrzeni;
    rozvrzeni.Sloupce = {{"A", true, 0, 80}};

    // Asked at the start, once: the close and the book take the same answer.
    dialogs.PasswordAnswers = {QStringLiteral("tajné heslo")};
    {
        auto prvni = TRozvrzeniPohledu::UlozisteUzivatele();
        // One prompt recorded, and its text names the book's role.
        QCOMPARE(dialogs.Passwords.size(), 1);
        QVERIFY(dialogs.Passwords[0].second.contains(QStringLiteral("kalkula_heslo")));
        QVERIFY(prvni->Dostupne());
        QCOMPARE(prvni->Poznamka(), QString());
        QVERIFY(prvni->Uloz(QStringLiteral("Polozky"), rozvrzeni));
    }
    // The answer is remembered for the book, and the later store reads it without another prompt.
    QCOMPARE(THeslaKnih::Heslo(kniha), QStringLiteral("tajné heslo"));
    QCOMPARE(TRozvrzeniPohledu::UlozisteUzivatele()->Nacti(QStringLiteral("Polozky")).value_or(TRozvrzeni()),
             rozvrzeni);
    QCOMPARE(dialogs.Passwords.size(), 1);

    // Not given: the layouts are kept in the folder meanwhile, the window's
    // status bar says so, and nobody is asked again this session.
    THeslaKnih::ZapomenVse();
    TRozvrzeni mistni;
    mistni.Sloupce = {{"B", true, 0, 60}};
    {
        auto druhe = TRozvrzeniPohledu::UlozisteUzivatele();
        QCOMPARE(dialogs.Passwords.size(), 2);
        QVERIFY(druhe->Dostupne());
        // The store falls back to the folder, and its note mentions the password.
        QVERIFY2(druhe->Poznamka().contains(QStringLiteral("heslo")), qPrintable(druhe->Poznamka()));
        QVERIFY(druhe->Uloz(QStringLiteral("Naklady"), mistni));
    }
    {
        TFrmMain window(Sample);
        auto* stav = window.findChild<QLabel*>(QStringLiteral("StatusRozvrzeni"));
        QVERIFY(stav);
        // The window's status label tells the user the layouts are kept only on this computer.
        QVERIFY(stav->text().contains(QStringLiteral("jen v tomto počítači")));
    }
    // The window asked for no password of its own.
    QCOMPARE(dialogs.Passwords.size(), 2);

    // Once the book is reached, it takes the folder's layout over.
    TCenik::TVolby volby;
    volby.Heslo = QStringLiteral("tajné heslo");
    TUlozisteRozvrzeni uloziste(kniha, volby, QString());
    const QString slozka = QFileInfo(TNastaveni::Otevri()->fileName()).dir().filePath(QStringLiteral("rozvrzeni"));
    // Names the folder whose layouts this store takes over when it reaches the book.
    uloziste.NastavMistni(slozka);
    QCOMPARE(uloziste.Nacti(QStringLiteral("Naklady")).value_or(TRozvrzeni()), mistni);
    QVERIFY(uloziste.Uloz(QStringLiteral("Naklady"), mistni));
    // After saving to the book, the folder's file for that component is gone.
    QVERIFY(!QFile::exists(QDir(slozka).filePath(QStringLiteral("Naklady.rozvrzeni"))));
    // Read again, it now comes from the book alone.
    QCOMPARE(uloziste.Nacti(QStringLiteral("Naklady")).value_or(TRozvrzeni()), mistni);
    TNastaveni::Otevri()->remove(QStringLiteral("Cenik/Kniha"));
    THeslaKnih::ZapomenVse();
}

// Defines the test program's main for this class. The moc include is needed because the Q_OBJECT
// class is declared in this .cpp file.
KALKULA_GUI_TEST_MAIN(TstRozvrzeni)
#include "tst_rozvrzeni.moc"
