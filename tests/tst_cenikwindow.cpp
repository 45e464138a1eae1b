// The price book from the window: learn a priced bill, fill the next one
// from the report, one step of undo.

#include "TGuiTestMain.h"
#include "TRecordingDialogService.h"
#include "TTestFiles.h"
#include "TWindowDriver.h"
#include "app/TFrmDoplneniCen.h"
#include "app/TCenikController.h"
#include "app/TFrmMain.h"
#include "app/TNastaveni.h"
#include "document/XmlNodeAccess.h"
#include "pricebook/TCenik.h"

#include <QAction>
#include <QItemSelectionModel>
#include <QCheckBox>
#include <QLabel>
#include <QSettings>
#include <QTemporaryDir>
#include <QUndoStack>

using namespace TWindowDriver;

namespace {

const QByteArray Ocenena = R"(<?xml version="1.0" encoding="UTF-8"?>
<Kalkula><STAVBA Cislo="1" Nazev="První"><OBJEKT Cislo="O"><SOUPIS Cislo="R"><DIL Cislo="1">
<POLOZKA PoradoveCislo="1" UID="A" Cislo="101" MJ="m3" Nazev="Výkop" Mnozstvi="2" JCena="412.5" Cena="825"/>
<POLOZKA PoradoveCislo="2" UID="B" MJ="m" Nazev="Obrubník  silniční" Mnozstvi="1" JCena="249.9" Cena="249.9"/>
</DIL></SOUPIS></OBJEKT></STAVBA></Kalkula>
)";

const QByteArray Dalsi = R"(<?xml version="1.0" encoding="UTF-8"?>
<Kalkula><STAVBA Cislo="2" Nazev="Druhá"><OBJEKT Cislo="O"><SOUPIS Cislo="R"><DIL Cislo="1">
<POLOZKA PoradoveCislo="1" UID="a" Cislo="101" MJ="m3" Nazev="Výkop" Mnozstvi="4"/>
<POLOZKA PoradoveCislo="2" UID="b" MJ="m" Nazev="OBRUBNIK SILNICNI" Mnozstvi="10" JCena="100" Cena="1000"/>
<POLOZKA PoradoveCislo="3" UID="c" Cislo="555" MJ="kus" Nazev="Jiná" Mnozstvi="1"/>
</DIL></SOUPIS></OBJEKT></STAVBA></Kalkula>
)";

QString Atribut(TFrmMain& window, const char* uid, const char* name)
{
    return GetAttributeText(
        window.Dokument().Document().Dom().select_node(QStringLiteral("//POLOZKA[@UID='%1']").arg(QLatin1String(uid)).toUtf8().constData()).node(),
        name);
}

} // namespace

class TstCenikWindow : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void learnThenFillFromTheReport();
    void learnTheScopeTheUserPicks();
};

// Saves the two priced items of the first bill into the book, then opens the second bill and fills
// it from the book through the fill report, with overwriting switched on. Afterwards it checks the
// resulting prices and that a single undo restores the bill.
void TstCenikWindow::learnThenFillFromTheReport()
{
    QTemporaryDir dir;
    // The book's path setting is pointed at a new file in this test's temporary directory, so the
    // counts of new prices start from an empty book.
    TNastaveni::Otevri()->setValue(QStringLiteral("Cenik/Kniha"), dir.filePath(QStringLiteral("kniha.sqlite")));
    TRecordingDialogService dialogs;
    TFrmMain window{QString()};
    QVERIFY(!OpenFile(window, dir.filePath(QStringLiteral("prvni.Kalkula")), Ocenena).isEmpty());
    // Saving to the book has to be enabled once a bill with prices is open.
    QVERIFY(Akce(window, "actCenikUlozit")->isEnabled());
    Akce(window, "actCenikUlozit")->trigger();
    // Two items carry a JCena, and neither is in the book yet, so both prices are new.
    QCOMPARE(dialogs.Texts().last(), QStringLiteral("Oceněných položek: 2, nových cen v ceníku: 2."));

    QVERIFY(!OpenFile(window, dir.filePath(QStringLiteral("druha.Kalkula")), Dalsi).isEmpty());
    // These bytes are taken before the fill so that the undo check at the end can compare the
    // whole document, not just a few attributes.
    const QByteArray original = window.Dokument().Document().SaveToData();
    QString souhrn;
    // The report is read twice: once as it opens and once after Prepsat is ticked. The two texts
    // are joined by '|' so that one comparison checks both.
    dialogs.OnDialog = [&](QDialog& dialog) {
        auto* zprava = qobject_cast<TFrmDoplneniCen*>(&dialog);
        if (!zprava)
            return false;
        souhrn = zprava->Souhrn()->text();
        zprava->Prepsat()->setChecked(true); // b's own 100 gives way to the book's
        souhrn += u'|' + zprava->Souhrn()->text();
        return true;
    };
    Akce(window, "actCenikDoplnit")->trigger();
    // Without Prepsat, only the unpriced items a and c are counted: a matches A by number 101 and
    // c is not found, so one price changes. With Prepsat, b is also counted and matches B by name,
    // so there are 3 items and 2 changes.
    QCOMPARE(souhrn, QStringLiteral("Položek: 2, podle čísla: 1, podle názvu: 0, nenalezeno: 1. Změní se cen: 1.|"
                                    "Položek: 3, podle čísla: 1, podle názvu: 1, nenalezeno: 1. Změní se cen: 2."));
    // The whole fill is a single undo step.
    QCOMPARE(Undo(window)->count(), 1);
    QCOMPARE(Atribut(window, "a", "JCena"), QStringLiteral("412.5"));
    // a takes 412.5 from the book, and its Cena is recomputed as 4 × 412.5 = 1650.
    QCOMPARE(Atribut(window, "a", "Cena"), QStringLiteral("1650"));
    QCOMPARE(Atribut(window, "b", "JCena"), QStringLiteral("249.9"));
    // c matched nothing, so it still has no JCena, and Atribut returns an empty string.
    QCOMPARE(Atribut(window, "c", "JCena"), QString());
    Akce(window, "actUndo")->trigger();
    QCOMPARE(window.Dokument().Document().SaveToData(), original);
}

// Saves the same part three times with a different scope each time. Because the book already holds
// the earlier prices, each save reports as new only the prices it adds.
void TstCenikWindow::learnTheScopeTheUserPicks()
{
    QTemporaryDir dir;
    TNastaveni::Otevri()->setValue(QStringLiteral("Cenik/Kniha"), dir.filePath(QStringLiteral("kniha.sqlite")));
    TRecordingDialogService dialogs;
    TFrmMain window{QString()};
    // Part 1 holds three items numbered 101 to 103, priced 10, 20 and 30; part 2 holds one item,
    // 201, priced 40. The whole build therefore has four priced items.
    QVERIFY(!OpenFile(window, dir.filePath(QStringLiteral("dily.Kalkula")), R"(<?xml version="1.0" encoding="UTF-8"?>
<Kalkula><STAVBA Cislo="1" Nazev="Dva díly"><OBJEKT Cislo="O"><SOUPIS Cislo="R">
<DIL Cislo="1" Nazev="Zemní"><POLOZKA PoradoveCislo="1" UID="A" Cislo="101" MJ="m3" Nazev="Výkop" Mnozstvi="1" JCena="10" Cena="10"/>
<POLOZKA PoradoveCislo="2" UID="B" Cislo="102" MJ="m3" Nazev="Zásyp" Mnozstvi="1" JCena="20" Cena="20"/>
<POLOZKA PoradoveCislo="3" UID="C" Cislo="103" MJ="m3" Nazev="Odvoz" Mnozstvi="1" JCena="30" Cena="30"/></DIL>
<DIL Cislo="2" Nazev="Zdi"><POLOZKA PoradoveCislo="1" UID="D" Cislo="201" MJ="m2" Nazev="Zdivo" Mnozstvi="1" JCena="40" Cena="40"/></DIL>
</SOUPIS></OBJEKT></STAVBA></Kalkula>
)").isEmpty());
    TRecordTable& tree = window.Dokument().Tree();
    // Finds the tree record of part 1 and makes it current, so that the item grid shows exactly
    // its three items.
    for (int record = 0; record < tree.RecordCount(); ++record)
        if (window.Dokument().Rekapitulace().Druh(record) == TRekapitulace::TDruh::Dil &&
            window.Dokument().Rekapitulace().Cislo(record) == u"1")
            window.Tree()->setCurrentIndex(window.TreeModel()->IndexOfRecord(record));
    QCOMPARE(PolModel(window)->rowCount(), 3);
    // Selects rows 0 and 2, which are items A and C, so the picked-rows scope covers two items.
    TvPol(window)->selectionModel()->select(PolModel(window)->index(0, 0),
                                            QItemSelectionModel::Select | QItemSelectionModel::Rows);
    TvPol(window)->selectionModel()->select(PolModel(window)->index(2, 0),
                                            QItemSelectionModel::Select | QItemSelectionModel::Rows);
    // The picked rows, then their part, then the whole: each adds what is new.
    dialogs.ChoiceAnswers = {3, 2, 0};
    // The answers index into the scope list checked below: 3 is the picked rows (2 items, both
    // new), 2 is part 1 (3 items, only 102 new), and 0 is the whole build (4 items, only 201 new).
    for (const char* zprava : {"Oceněných položek: 2, nových cen v ceníku: 2.", "Oceněných položek: 3, nových cen v ceníku: 1.",
                               "Oceněných položek: 4, nových cen v ceníku: 1."}) {
        Akce(window, "actCenikUlozit")->trigger();
        QCOMPARE(dialogs.Texts().last(), QString::fromUtf8(zprava));
    }
    QCOMPARE(dialogs.Choices.first().Choices,
             (QStringList{"Celá stavba", "Soupis R", "Díl 1 Zemní", "Vybrané řádky položek (2)"}));
    // When rows are selected, the dialog opens with the picked-rows scope already chosen.
    QCOMPARE(dialogs.Choices.first().Preselected, 3);
    QStringList cisla;
    // Searching for "10" finds 101, 102 and 103 but not 201. The results are sorted before
    // comparing because the test does not depend on the order Hledej returns.
    for (const TCenik::TZaznam& z : TCenik(TCenikController::Kniha()).Hledej(QStringLiteral("10")))
        cisla << z.Cislo;
    cisla.sort();
    QCOMPARE(cisla, (QStringList{"101", "102", "103"}));
}

KALKULA_GUI_TEST_MAIN(TstCenikWindow)
#include "tst_cenikwindow.moc"
