// The price book's own window: search, price history, deleting after a
// question, CSV out and in through the file dialogs; with or without an open
// bill, which it never touches. Against an SQLite book, or, with
// KALKULA_PG_DIR set, against PostgreSQL.

#include "TGuiTestMain.h"
#include "TKnihaTestu.h"
#include "TRecordingDialogService.h"
#include "TTestFiles.h"
#include "TWindowDriver.h"
#include "app/TCenikController.h"
#include "app/TCenikSloupec.h"
#include "app/TFrmCenik.h"
#include "app/TFrmMain.h"
#include "app/TNastaveni.h"
#include "pricebook/TCenik.h"

#include <QAction>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QSettings>
#include <QTableWidget>
#include <QTimer>
#include <QUndoStack>

using namespace TWindowDriver;

namespace {

// Builds one price-book record from UTF-8 literals; the construction text is split at its first
// space, so "B-2 Školka" gives StavbaCislo "B-2" and StavbaNazev "Školka". The date is read as ISO
// with its "Z", so it is UTC. Every record gets the user "jan", which the search expects in the
// user column. Klic joins number, name, price and construction number, e.g. "131201101Hloubení
// jam400A-1".
TCenik::TZaznam Zaznam(const char* cislo, const char* mj, const char* nazev, const char* jcena, const char* datum,
                       const char* stavba, const char* soubor)
{
    TCenik::TZaznam z;
    z.Cislo = QString::fromUtf8(cislo);
    z.MJ = QString::fromUtf8(mj);
    z.Nazev = QString::fromUtf8(nazev);
    z.JCena = QString::fromUtf8(jcena);
    z.Datum = QDateTime::fromString(QString::fromUtf8(datum), Qt::ISODate);
    z.StavbaCislo = QString::fromUtf8(stavba).section(u' ', 0, 0);
    z.StavbaNazev = QString::fromUtf8(stavba).section(u' ', 1);
    z.Soubor = QString::fromUtf8(soubor);
    z.Uzivatel = QStringLiteral("jan");
    z.Klic = z.Cislo + z.Nazev + z.JCena + z.StavbaCislo;
    return z;
}

/// Three prices of one number over three constructions, another number,
/// and two prices of a name without a number, written two ways.
std::vector<TCenik::TZaznam> Zaznamy()
{
    // Six records in all; the counts the tests expect come from here: six in the book, three
    // prices of 131201101 for "1312", four names with "hloubení", two spellings for "ytong".
    return {
        Zaznam("131201101", "m3", "Hloubení jam", "400", "2023-03-01T08:00:00Z", "A-1 Škola", "/stavby/skola.Kalkula"),
        Zaznam("131201101", "m3", "Hloubení jam", "412.5", "2024-05-01T08:00:00Z", "B-2 Školka", "/stavby/skolka.Kalkula"),
        Zaznam("131201101", "m3", "Hloubení jam", "1234567.891", "2025-01-31T08:00:00Z", "C-3 Sklad",
               "/stavby/sklad.Kalkula"),
        Zaznam("132201201", "m3", "Hloubení rýh", "849.15", "2024-05-01T08:00:00Z", "B-2 Školka",
               "/stavby/skolka.Kalkula"),
        Zaznam("", "kus", "Příčka z tvárnic Ytong", "0.05", "2024-05-01T08:00:00Z", "B-2 Školka",
               "/stavby/skolka.Kalkula"),
        Zaznam("", "kus", "PŘÍČKA Z TVÁRNIC  YTONG", "1000", "2025-01-31T08:00:00Z", "C-3 Sklad", "/stavby/sklad.Kalkula"),
    };
}

/// A number written "1 234,5" as the system locale shows it: its grouping
/// (unless it omits it) and its decimal point.
QString Ukazane(QString text)
{
    // Turns an expected number written in the Czech way into the system locale's text; under an
    // English locale "1 234 567,891" becomes "1,234,567.891".
    const QLocale locale = QLocale::system();
    text.replace(u',', QChar(0xE000)); // apart while the spaces change
    // With OmitGroupSeparator set, the spaces are dropped instead, so "1 000,00" becomes "1000.00"
    // in that locale.
    text.replace(u' ', locale.numberOptions() & QLocale::OmitGroupSeparator ? QString() : locale.groupSeparator());
    return text.replace(QChar(0xE000), locale.decimalPoint());
}

// The expected date text: the ISO instant converted to local time and shown in the locale's short
// format, so expectations follow the machine's time zone and locale.
QString Datum(const char* iso)
{
    return QLocale::system().toString(QDateTime::fromString(QString::fromUtf8(iso), Qt::ISODate).toLocalTime(),
                                      QLocale::ShortFormat);
}

/// The rows of a table, their cells joined by "|".
QStringList Radky(const QTableWidget* tabulka)
{
    // A cell with no item adds an empty string, so every row keeps one field per column and a
    // field's index stays its column.
    QStringList radky;
    for (int r = 0; r < tabulka->rowCount(); ++r) {
        QStringList bunky;
        for (int c = 0; c < tabulka->columnCount(); ++c)
            bunky << (tabulka->item(r, c) ? tabulka->item(r, c)->text() : QString());
        radky << bunky.join(u'|');
    }
    return radky;
}

// A bill with one item of number 131201101 (2 m3 at 10, total 20), opened so that the book is
// changed while a bill is open.
const QByteArray Rozpocet = R"(<?xml version="1.0" encoding="UTF-8"?>
<Kalkula><STAVBA Cislo="1" Nazev="První"><OBJEKT Cislo="O"><SOUPIS Cislo="R"><DIL Cislo="1">
<POLOZKA PoradoveCislo="1" UID="A" Cislo="131201101" MJ="m3" Nazev="Hloubení jam" Mnozstvi="2" JCena="10" Cena="20"/>
</DIL></SOUPIS></OBJEKT></STAVBA></Kalkula>
)";

} // namespace

// Each test gets its own newly filled book from init and gives it up in cleanup.
class TstCenikOkno : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();
    void opensWithoutABill();
    void searchShowsRecordsNewestFirst_data();
    void searchShowsRecordsNewestFirst();
    void selectedRowShowsItsPriceHistory_data();
    void selectedRowShowsItsPriceHistory();
    void deleteAsksFirst_data();
    void deleteAsksFirst();
    void exportAndImportThroughTheDialogs();
    void aBookThatCannotOpenIsToldAndTheWindowStays();

private:
    /// The window of the main window's action, shown.
    TFrmCenik* Okno(TFrmMain& window);
    void Hledej(TFrmCenik* okno, const QString& text);

    // Owns the test's books; Soubor gives paths beside them for the CSV and damaged files, and
    // resetting it ends them.
    std::unique_ptr<TKnihaTestu> FKnihy;
    // Path of the book init fills and the "Cenik/Kniha" setting points to.
    QString FKniha;
};

// The setting is written after the records go in, so any window the test opens reads a book that
// already holds all six.
void TstCenikOkno::init()
{
    FKnihy = std::make_unique<TKnihaTestu>();
    FKniha = FKnihy->Nova();
    TCenik(FKniha).Pridej(Zaznamy());
    TNastaveni::Otevri()->setValue(QStringLiteral("Cenik/Kniha"), FKniha);
}

// The setting is removed and ZapomenHesla called before the books are released, so nothing from
// this test reaches the next one's window.
void TstCenikOkno::cleanup()
{
    TNastaveni::Otevri()->remove(QStringLiteral("Cenik/Kniha"));
    TCenikController::ZapomenHesla();
    FKnihy.reset();
}

// Triggers the main window's action and looks up the price-book window among its children;
// findChild gives null when there is none.
TFrmCenik* TstCenikOkno::Okno(TFrmMain& window)
{
    Akce(window, "actCenikOkno")->trigger();
    return window.findChild<TFrmCenik*>();
}

// Clearing first makes the text replace any earlier query, and Return runs the search at once
// rather than after the Odklad delay.
void TstCenikOkno::Hledej(TFrmCenik* okno, const QString& text)
{
    okno->Dotaz()->clear();
    TypeText(okno->Dotaz(), text);
    QTest::keyClick(okno->Dotaz(), Qt::Key_Return);
}

// An empty path gives a main window with no bill, yet the price book still opens from the setting.
void TstCenikOkno::opensWithoutABill()
{
    TRecordingDialogService dialogs;
    TFrmMain window{QString()};
    // The "%" button and its entry, with no bill open; what needs a bill is off.
    QVERIFY(Akce(window, "actCenik")->isEnabled());
    QVERIFY(Akce(window, "actCenikOkno")->isEnabled());
    QVERIFY(Akce(window, "actCenik")->menu()->actions().contains(Akce(window, "actCenikOkno")));
    QVERIFY(!Akce(window, "actCenikUlozit")->isEnabled());
    TFrmCenik* okno = Okno(window);
    QVERIFY(okno && okno->isVisible());
    QVERIFY(!okno->isModal());
    QCOMPARE(okno->windowTitle(), QStringLiteral("Ceník"));
    // Six is the count of Zaznamy, shown in the locale's number format.
    QVERIFY2(okno->Stav()->text().startsWith(QStringLiteral("Záznamů v ceníku: %1").arg(QLocale::system().toString(6))),
             qPrintable(okno->Stav()->text()));
    // Nothing is selected yet, so deleting is off.
    QVERIFY(!okno->Smazat()->isEnabled());
    // The action again gives the same window.
    QCOMPARE(Okno(window), okno);
    QVERIFY(dialogs.Boxes.isEmpty());
}

// Expected rows run newest first: the 2025 price from C-3, then 2024 from B-2, then 2023 from A-1.
// Prices show at least two decimals ("412.5" as "412,50", "400" as "400,00") but keep a third ("1
// 234 567,891"). The file column holds only the file name. "tvárnic y" is expected to match the
// spelling with two spaces before YTONG as well.
void TstCenikOkno::searchShowsRecordsNewestFirst_data()
{
    QTest::addColumn<QString>("hledane");
    QTest::addColumn<QStringList>("radky"); // Číslo|MJ|Název|Cena|Stavba|Soubor
    QTest::addColumn<QString>("stav"); // after the count of the book's records
    const QStringList jam{
        "131201101|m3|Hloubení jam|" + Ukazane("1 234 567,891") + "|C-3 Sklad|sklad.Kalkula",
        "131201101|m3|Hloubení jam|" + Ukazane("412,50") + "|B-2 Školka|skolka.Kalkula",
        "131201101|m3|Hloubení jam|" + Ukazane("400,00") + "|A-1 Škola|skola.Kalkula",
    };
    QTest::newRow("number's beginning") << QStringLiteral("1312") << jam << QStringLiteral(" · nalezeno: 3");
    QTest::newRow("name, any case and diacritics")
        << QStringLiteral("HLOUBENI")
        << QStringList{jam[0], "132201201|m3|Hloubení rýh|" + Ukazane("849,15") + "|B-2 Školka|skolka.Kalkula", jam[1],
                       jam[2]}
        << QStringLiteral(" · nalezeno: 4");
    QTest::newRow("part of a name without a number")
        << QStringLiteral("tvárnic y")
        << QStringList{"|kus|PŘÍČKA Z TVÁRNIC  YTONG|" + Ukazane("1 000,00") + "|C-3 Sklad|sklad.Kalkula",
                       "|kus|Příčka z tvárnic Ytong|" + Ukazane("0,05") + "|B-2 Školka|skolka.Kalkula"}
        << QStringLiteral(" · nalezeno: 2");
    QTest::newRow("nothing") << QStringLiteral("beton") << QStringList{} << QStringLiteral(" · nic nenalezeno");
}

// Each row is rebuilt from the TFrmCenik column indexes, so the expected strings hold whatever
// order the columns have.
void TstCenikOkno::searchShowsRecordsNewestFirst()
{
    QFETCH(QString, hledane);
    QFETCH(QStringList, radky);
    QFETCH(QString, stav);
    TRecordingDialogService dialogs;
    TFrmMain window{QString()};
    TFrmCenik* okno = Okno(window);
    // Typing starts the search a moment later; Enter at once.
    TypeText(okno->Dotaz(), hledane);
    // Typing only arms the Odklad timer; nothing is searched until it fires or Return is pressed.
    QVERIFY(okno->Odklad()->isActive());
    QCOMPARE(okno->Nalezy()->rowCount(), 0);
    QTest::keyClick(okno->Dotaz(), Qt::Key_Return);
    QVERIFY(!okno->Odklad()->isActive());
    QStringList ukazane;
    for (const QString& radek : Radky(okno->Nalezy())) {
        const QStringList bunky = radek.split(u'|');
        ukazane << QStringList{bunky[TFrmCenik::sCislo], bunky[TFrmCenik::sMJ], bunky[TFrmCenik::sNazev],
                               bunky[TFrmCenik::sCena], bunky[TFrmCenik::sStavba], bunky[TFrmCenik::sSoubor]}
                       .join(u'|');
    }
    QCOMPARE(ukazane, radky);
    // Row 0 is the newest record, from 2025 in C-3; its file cell carries the full path as a
    // tooltip.
    if (!radky.isEmpty()) {
        QCOMPARE(okno->Nalezy()->item(0, TFrmCenik::sUzivatel)->text(), QStringLiteral("jan"));
        QCOMPARE(okno->Nalezy()->item(0, TFrmCenik::sDatum)->text(), Datum("2025-01-31T08:00:00Z"));
        QCOMPARE(okno->Nalezy()->item(0, TFrmCenik::sSoubor)->toolTip(), QStringLiteral("/stavby/sklad.Kalkula"));
    }
    // With "1312" the status reads the count 6 followed by " · nalezeno: 3".
    QVERIFY2(okno->Stav()->text().startsWith(QStringLiteral("Záznamů v ceníku: %1%2").arg(QLocale::system().toString(6), stav)),
             qPrintable(okno->Stav()->text()));
    QVERIFY(dialogs.Boxes.isEmpty());
}

// radek is the result row clicked; vybrany is that record's row in the history. For "131" the
// results are C-3, B-2, A-1, so clicking row 1 picks the 2024 price, which is history row 1. For
// "ytong" the two spellings share one history under the clicked row's spelling.
void TstCenikOkno::selectedRowShowsItsPriceHistory_data()
{
    QTest::addColumn<QString>("hledane");
    QTest::addColumn<int>("radek");
    QTest::addColumn<QString>("nadpis");
    QTest::addColumn<QStringList>("historie"); // Datum|Stavba / soubor|Cena, newest first
    QTest::addColumn<int>("vybrany"); // the history row of the record chosen, in bold
    QTest::newRow("by number and unit")
        << QStringLiteral("131") << 1 << QStringLiteral("Historie ceny: 131201101 Hloubení jam (m3) (cen: 3)")
        << QStringList{Datum("2025-01-31T08:00:00Z") + "|C-3 Sklad / sklad.Kalkula|" + Ukazane("1 234 567,891"),
                       Datum("2024-05-01T08:00:00Z") + "|B-2 Školka / skolka.Kalkula|" + Ukazane("412,50"),
                       Datum("2023-03-01T08:00:00Z") + "|A-1 Škola / skola.Kalkula|" + Ukazane("400,00")}
        << 1;
    QTest::newRow("a number's other item") << QStringLiteral("1322") << 0
                                           << QStringLiteral("Historie ceny: 132201201 Hloubení rýh (m3) (cen: 1)")
                                           << QStringList{Datum("2024-05-01T08:00:00Z") +
                                                          "|B-2 Školka / skolka.Kalkula|" + Ukazane("849,15")}
                                           << 0;
    QTest::newRow("without a number, by the folded name and unit")
        << QStringLiteral("ytong") << 1 << QStringLiteral("Historie ceny: Příčka z tvárnic Ytong (kus) (cen: 2)")
        << QStringList{Datum("2025-01-31T08:00:00Z") + "|C-3 Sklad / sklad.Kalkula|" + Ukazane("1 000,00"),
                       Datum("2024-05-01T08:00:00Z") + "|B-2 Školka / skolka.Kalkula|" + Ukazane("0,05")}
        << 1;
}

// Column 2 of the history is the price, the cell checked for bold.
void TstCenikOkno::selectedRowShowsItsPriceHistory()
{
    QFETCH(QString, hledane);
    QFETCH(int, radek);
    QFETCH(QString, nadpis);
    QFETCH(QStringList, historie);
    QFETCH(int, vybrany);
    TRecordingDialogService dialogs;
    TFrmMain window{QString()};
    TFrmCenik* okno = Okno(window);
    Hledej(okno, hledane);
    // The first row's history comes with the results; a click shows another's.
    QVERIFY(okno->Historie()->rowCount() > 0);
    QTest::mouseClick(okno->Nalezy()->viewport(), Qt::LeftButton, {},
                      okno->Nalezy()->visualItemRect(okno->Nalezy()->item(radek, TFrmCenik::sNazev)).center());
    QCOMPARE(okno->Nalezy()->currentRow(), radek);
    QCOMPARE(okno->findChild<QLabel*>(QStringLiteral("lblHistorie"))->text(), nadpis);
    QCOMPARE(Radky(okno->Historie()), historie);
    for (int r = 0; r < okno->Historie()->rowCount(); ++r)
        QCOMPARE(okno->Historie()->item(r, 2)->font().bold(), r == vybrany);
    // A clicked row is a selection, so deleting turns on.
    QVERIFY(okno->Smazat()->isEnabled());
    QVERIFY(dialogs.Boxes.isEmpty());
}

// "yes" removes the two older prices (412,50 and 400,00) and leaves the newest; "no" keeps all
// three.
void TstCenikOkno::deleteAsksFirst_data()
{
    QTest::addColumn<TDialogResult>("odpoved");
    QTest::addColumn<QStringList>("zbyva"); // the prices a search of "131" shows afterwards
    QTest::newRow("yes") << TDialogResult::Yes << QStringList{Ukazane("1 234 567,891")};
    QTest::newRow("no") << TDialogResult::No
                        << QStringList{Ukazane("1 234 567,891"), Ukazane("412,50"), Ukazane("400,00")};
}

// The queued answer is returned to the single Yes/No question the delete button asks.
void TstCenikOkno::deleteAsksFirst()
{
    QFETCH(TDialogResult, odpoved);
    QFETCH(QStringList, zbyva);
    TRecordingDialogService dialogs;
    dialogs.Answers = {odpoved};
    TFrmMain window{QString()};
    TFrmCenik* okno = Okno(window);
    Hledej(okno, QStringLiteral("131"));
    // The two older prices, with Ctrl as the user picks them.
    QTest::mouseClick(okno->Nalezy()->viewport(), Qt::LeftButton, {},
                      okno->Nalezy()->visualItemRect(okno->Nalezy()->item(1, TFrmCenik::sNazev)).center());
    // Row 1 by a plain click and row 2 with Ctrl added to the selection gives two selected rows,
    // which the question counts.
    QTest::mouseClick(okno->Nalezy()->viewport(), Qt::LeftButton, Qt::ControlModifier,
                      okno->Nalezy()->visualItemRect(okno->Nalezy()->item(2, TFrmCenik::sNazev)).center());
    QCOMPARE(okno->Nalezy()->selectionModel()->selectedRows().size(), 2);
    QTest::mouseClick(okno->Smazat(), Qt::LeftButton);
    QCOMPARE(dialogs.Boxes.size(), 1);
    QCOMPARE(dialogs.Boxes[0].Text, QStringLiteral("Smazat z ceníku vybrané záznamy (2)? Smazání nelze vrátit zpět."));
    QCOMPARE(dialogs.Boxes[0].Buttons, TDialogService::TButtons::YesNo);
    QStringList ceny;
    for (int r = 0; r < okno->Nalezy()->rowCount(); ++r)
        ceny << okno->Nalezy()->item(r, TFrmCenik::sCena)->text();
    QCOMPARE(ceny, zbyva);
    // Without a bill there is no column to read the book for.
    QVERIFY(!window.findChild<TCenikSloupec*>()->Nacita());
    const qint64 pocet = TCenik(FKniha).Pocet();
    // Six records less the three of 131201101 plus those still shown: 4 after "yes", 6 after "no".
    QCOMPARE(pocet, qint64(Zaznamy().size() - 3 + zbyva.size()));
    QVERIFY2(okno->Stav()->text().startsWith(QStringLiteral("Záznamů v ceníku: %1").arg(QLocale::system().toString(pocet))),
             qPrintable(okno->Stav()->text()));

    // One record: the question names it.
    dialogs.Answers = {TDialogResult::No};
    okno->Nalezy()->selectRow(0);
    QTest::mouseClick(okno->Smazat(), Qt::LeftButton);
    QCOMPARE(dialogs.Boxes.last().Text,
             QStringLiteral("Smazat z ceníku cenu %1 položky 131201101 Hloubení jam (m3)? Smazání nelze vrátit zpět.")
                 .arg(Ukazane("1 234 567,891")));
    QCOMPARE(TCenik(FKniha).Pocet(), pocet);
}

void TstCenikOkno::exportAndImportThroughTheDialogs()
{
    TRecordingDialogService dialogs;
    TFrmMain window{QString()};
    // A bill is opened first; its saved bytes are kept to show at the end that export, import and
    // delete leave it unchanged.
    QVERIFY(!OpenFile(window, FKnihy->Soubor(QStringLiteral("rozpocet.Kalkula")), Rozpocet).isEmpty());
    const QByteArray dokument = window.Dokument().Document().SaveToData();
    TFrmCenik* okno = Okno(window);

    // Cancelled: nothing written, nothing said.
    const qsizetype dialogu = dialogs.FileDialogs.size();
    QTest::mouseClick(okno->Exportovat(), Qt::LeftButton);
    QCOMPARE(dialogs.FileDialogs.size(), dialogu + 1);
    QCOMPARE(dialogs.FileDialogs.last().Kind, QStringLiteral("save"));
    QVERIFY(dialogs.FileDialogs.last().InitialPath.endsWith(QStringLiteral("cenik.csv")));
    QVERIFY(dialogs.Boxes.isEmpty());

    const QString csv = FKnihy->Soubor(QStringLiteral("export.csv"));
    // The next save dialog answers with this path; the message then reports all six records
    // written.
    dialogs.FileAnswers = {csv};
    QTest::mouseClick(okno->Exportovat(), Qt::LeftButton);
    QCOMPARE(dialogs.Texts(), QStringList{QStringLiteral("Ceník byl exportován do souboru\r\n%1\r\nZáznamů: %2.")
                                              .arg(csv, QLocale::system().toString(6))});
    QCOMPARE(dialogs.Boxes.last().Icon, TDialogService::TIcon::Information);

    // The book emptied, then the file back into it, twice; the bill's
    // column of the book's prices reads it again after each change.
    TCenikSloupec* sloupec = window.findChild<TCenikSloupec*>();
    // Waiting for the column's read to finish means the Nacita checks below see only reads started
    // by the book's changes.
    sloupec->Pockej();
    // "hloubeni" finds four records; deleting all of them leaves the two Ytong prices.
    Hledej(okno, QStringLiteral("hloubeni"));
    okno->Nalezy()->selectAll();
    dialogs.Answers = {TDialogResult::Yes};
    QTest::mouseClick(okno->Smazat(), Qt::LeftButton);
    QCOMPARE(TCenik(FKniha).Pocet(), qint64(2));
    QVERIFY(sloupec->Nacita());
    // The first import reads six lines and adds back the four deleted ones; the second finds all
    // six already there, adds none, and the column is expected to start no new read.
    for (const int novych : {4, 0}) {
        sloupec->Pockej();
        dialogs.FileAnswers = {csv};
        QTest::mouseClick(okno->Importovat(), Qt::LeftButton);
        QCOMPARE(dialogs.FileDialogs.last().Kind, QStringLiteral("open"));
        // Where the export was just written.
        QCOMPARE(dialogs.FileDialogs.last().InitialPath, QFileInfo(csv).absolutePath());
        QCOMPARE(dialogs.Texts().last(),
                 QStringLiteral("Přečteno řádků: %1, nových záznamů v ceníku: %2.").arg(QLocale::system().toString(6)).arg(novych));
        QCOMPARE(TCenik(FKniha).Pocet(), qint64(6));
        QCOMPARE(sloupec->Nacita(), novych > 0);
    }
    sloupec->Pockej();
    // The search shows what came back.
    QCOMPARE(okno->Nalezy()->rowCount(), 4);

    // A bad file: the rows are told, nothing goes in.
    const QString chybny = FKnihy->Soubor(QStringLiteral("chybny.csv"));
    // Row 2 has the price "-x"; the import is rejected as a whole, so the count stays six.
    QVERIFY(TTestFiles::WriteFile(chybny, "Číslo;MJ;Název;Jednotková cena\r\n1;m;a;-x\r\n"));
    dialogs.FileAnswers = {chybny};
    QTest::mouseClick(okno->Importovat(), Qt::LeftButton);
    QCOMPARE(dialogs.Boxes.last().Icon, TDialogService::TIcon::Warning);
    QVERIFY2(dialogs.Texts().last().contains(QStringLiteral("řádek 2: jednotková cena „-x“")), qPrintable(dialogs.Texts().last()));
    QCOMPARE(TCenik(FKniha).Pocet(), qint64(6));
    // An export where nothing can be written.
    dialogs.FileAnswers = {FKnihy->Soubor(QStringLiteral("chybi/slozka/export.csv"))};
    QTest::mouseClick(okno->Exportovat(), Qt::LeftButton);
    QCOMPARE(dialogs.Boxes.last().Icon, TDialogService::TIcon::Warning);
    QVERIFY2(dialogs.Texts().last().startsWith(QStringLiteral("Soubor %1 nelze zapsat").arg(FKnihy->Soubor(QStringLiteral("chybi/slozka/export.csv")))),
             qPrintable(dialogs.Texts().last()));

    // The bill stays as it was, with nothing to undo.
    QCOMPARE(window.Dokument().Document().SaveToData(), dokument);
    QCOMPARE(Undo(window)->count(), 0);
}

// A file of 4096 'x' bytes does not open as a book, which opening the window reports once with a
// warning.
void TstCenikOkno::aBookThatCannotOpenIsToldAndTheWindowStays()
{
    TRecordingDialogService dialogs;
    const QString poskozeny = FKnihy->Soubor(QStringLiteral("poskozeny.sqlite"));
    QVERIFY(TTestFiles::WriteFile(poskozeny, QByteArray(4096, 'x')));
    TNastaveni::Otevri()->setValue(QStringLiteral("Cenik/Kniha"), poskozeny);
    TFrmMain window{QString()};
    TFrmCenik* okno = Okno(window);
    QCOMPARE(dialogs.Boxes.size(), 1);
    QCOMPARE(dialogs.Boxes[0].Icon, TDialogService::TIcon::Warning);
    QVERIFY2(dialogs.Boxes[0].Text.startsWith(QStringLiteral("Ceník")) &&
                 dialogs.Boxes[0].Text.contains(QStringLiteral("poškozený")),
             qPrintable(dialogs.Boxes[0].Text));
    QVERIFY2(okno->Stav()->text().startsWith(QStringLiteral("Ceník není dostupný.")), qPrintable(okno->Stav()->text()));
    // Enter tries again and tells again; the window stays usable.
    Hledej(okno, QStringLiteral("131"));
    QCOMPARE(dialogs.Boxes.size(), 2);
    QCOMPARE(okno->Nalezy()->rowCount(), 0);
    // A book that opens is found at the next search.
    TNastaveni::Otevri()->setValue(QStringLiteral("Cenik/Kniha"), FKniha);
    Hledej(okno, QStringLiteral("131"));
    QCOMPARE(okno->Nalezy()->rowCount(), 3);
    QCOMPARE(dialogs.Boxes.size(), 2);
}

KALKULA_GUI_TEST_MAIN(TstCenikOkno)
#include "tst_cenikokno.moc"
