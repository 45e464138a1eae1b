// The check before handing in and the markup as the window offers them: the
// report, its jumps and fixes, the markup dialog, each write one step of undo.

#include "TGuiTestMain.h"
#include "TRecordingDialogService.h"
#include "TTestFiles.h"
#include "TWindowDriver.h"
#include "app/TFrmKontrolaOdevzdani.h"
#include "app/TFrmMain.h"
#include "app/TFrmPrirazka.h"
#include "common/EAbort.h"
#include "document/XmlNodeAccess.h"

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTemporaryDir>
#include <QTimer>
#include <QUndoStack>

using namespace TWindowDriver;

namespace {

// A unit price in thousandths (D1), a stored price that is not quantity ×
// unit price (E1), an unpriced item (B1) and a negative cost (N1). Keys:
// STAVBA, O1, R2, D3 (part 1), D4 (part 2).
const QByteArray Fixture = R"(<?xml version="1.0" encoding="UTF-8"?>
<Kalkula><STAVBA Cislo="S" Nazev="Stavba"><OBJEKT Cislo="O1" Nazev="Objekt"><SOUPIS Cislo="R1" Nazev="Soupis">
<DIL Cislo="1" Nazev="Díl">
<POLOZKA PoradoveCislo="1" UID="A1" Cislo="101" Nazev="Oceněná" Mnozstvi="2" JCena="12.5" Cena="25" SazbaDPH="21"/>
<POLOZKA PoradoveCislo="2" UID="B1" Cislo="102" Nazev="Bez ceny" Mnozstvi="2" Cena="0" SazbaDPH="21"/>
<POLOZKA PoradoveCislo="3" UID="D1" Cislo="105" Nazev="Tisíciny" Mnozstvi="3" JCena="10.125" Cena="30.375" SazbaDPH="21"/>
</DIL>
<DIL Cislo="2" Nazev="Druhý">
<POLOZKA PoradoveCislo="1" UID="E1" Cislo="107" Nazev="Špatná cena" Mnozstvi="1.5" JCena="849.15" Cena="1273.72" SazbaDPH="12"/>
<POLOZKA PoradoveCislo="2" UID="E2" Cislo="108" Nazev="Druhá" Mnozstvi="4" JCena="100" Cena="400" SazbaDPH="12"/>
</DIL>
<ON UID="N1" Nazev="Sleva" Cena="-5" SazbaDPH="21" Typ="VN"/>
</SOUPIS></OBJEKT></STAVBA></Kalkula>
)";

QString Atribut(TFrmMain& window, const char* uid, const char* name)
{
    // Reads the attribute from whatever document the window holds now. Any element with the UID
    // matches, costs included.
    return GetAttributeText(
        window.Dokument().Document().Dom().select_node(QStringLiteral("//*[@UID='%1']").arg(QLatin1String(uid)).toUtf8().constData()).node(),
        name);
}

TFrmKontrolaOdevzdani* Odevzdani(const TFrmMain& window)
{
    // findChild gives nullptr when the window has no such report.
    return window.findChild<TFrmKontrolaOdevzdani*>();
}

} // namespace

class TstOdevzdaniWindow : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void reportListsAndJumps();
    void eachFixIsOneStepOfUndo();
    void enterOnAFindingOnlyJumps();
    void theReportFollowsEdits();
    void markupOfAPartIsOneStep();
    void markupOffersWhatIsFocused();
    void actionsNeedALoadedFile();

private:
    QString Open(TFrmMain& window);
    QTemporaryDir FDir;
    // Counts the files opened so far, so each Open writes a fresh name in FDir.
    int FFiles = 0;
};

void TstOdevzdaniWindow::initTestCase()
{
    QVERIFY(FDir.isValid());
}

QString TstOdevzdaniWindow::Open(TFrmMain& window)
{
    // Writes Fixture under a new name and opens it through OpenFile; the tests require a non-empty
    // result.
    return OpenFile(window, FDir.filePath(QStringLiteral("stavba%1.Kalkula").arg(++FFiles)), Fixture);
}

void TstOdevzdaniWindow::reportListsAndJumps()
{
    TRecordingDialogService dialogs;
    TFrmMain window{QString()};
    QVERIFY(!Open(window).isEmpty());
    Akce(window, "actOdevzdani")->trigger();
    TFrmKontrolaOdevzdani* report = Odevzdani(window);
    QVERIFY(report && report->isVisible());
    QStringList kody;
    for (const TKontrolaOdevzdani::TNalez& n : report->Nalezy())
        kody << TKontrolaOdevzdani::Kod(n.Kod) + u' ' + GetAttributeText(n.Misto.Polozka, "UID");
    // The file on disk is valid: no structure finding.
    QCOMPARE(kody, (QStringList{"BEZ_CENY B1", "DESETINY D1", "CENA E1", "ZAPORNA N1"}));
    QVERIFY(report->Souhrn()->text().startsWith(QStringLiteral("Nálezů: 4.")));

    // An item: its part, its row, the price cell.
    QTableView* list = report->Seznam();
    // Row 2 is CENA E1, in part 2 (key D4). The jump selects its row, 0, and the JCena column.
    Q_EMIT list->activated(list->model()->index(2, 0));
    QCOMPARE(window.Dokument().Tree().Value(0).toString(), QStringLiteral("D4"));
    QCOMPARE(TvPol(window)->currentIndex().row(), 0);
    QCOMPARE(TvPol(window)->currentIndex().column(), PolModel(window)->ColumnOf(QStringLiteral("tvPolJCena")));
    // A cost: its bill, its row among the costs.
    Q_EMIT list->activated(list->model()->index(3, 0));
    QCOMPARE(window.Dokument().Tree().Value(0).toString(), QStringLiteral("R2"));
    QCOMPARE(Pg(window)->currentWidget(), window.Page("tabVRN"));
    QCOMPARE(TvVRN(window)->currentIndex().row(), 0);
    QVERIFY(dialogs.Boxes.isEmpty());

    // Another file: the list of the one before is gone, and says it is no verdict.
    QVERIFY(!Open(window).isEmpty());
    // Opening another file empties the list and resets the summary text.
    QVERIFY(report->Nalezy().empty());
    QVERIFY(report->Souhrn()->text().startsWith(QStringLiteral("Otevřený soubor zatím nebyl zkontrolován.")));
}

void TstOdevzdaniWindow::eachFixIsOneStepOfUndo()
{
    TRecordingDialogService dialogs;
    TFrmMain window{QString()};
    QVERIFY(!Open(window).isEmpty());
    const QByteArray original = window.Dokument().Document().SaveToData();
    Akce(window, "actOdevzdani")->trigger();
    TFrmKontrolaOdevzdani* report = Odevzdani(window);
    auto* zaokrouhlit = report->findChild<QPushButton*>(QStringLiteral("btnZaokrouhlit"));
    auto* prepocitat = report->findChild<QPushButton*>(QStringLiteral("btnPrepocitat"));
    // Both fix buttons are enabled while DESETINY and CENA findings exist.
    QVERIFY(zaokrouhlit->isEnabled() && prepocitat->isEnabled());

    // Each fix asks first and names its count; No changes nothing.
    dialogs.Answers << TDialogResult::No << TDialogResult::Yes << TDialogResult::Yes;
    // Answering No leaves the undo stack empty and the bytes unchanged.
    zaokrouhlit->click();
    QCOMPARE(Undo(window)->count(), 0);
    QCOMPARE(window.Dokument().Document().SaveToData(), original);
    zaokrouhlit->click();
    QCOMPARE(dialogs.Texts().last(), QStringLiteral("Zaokrouhlit jednotkové ceny na haléře (polovina od nuly) a "
                                                     "přepočítat ceny těch položek? Počet položek: 1."));
    QCOMPARE(Undo(window)->count(), 1);
    QCOMPARE(Atribut(window, "D1", "JCena"), QStringLiteral("10.13"));
    QCOMPARE(Atribut(window, "D1", "Cena"), QStringLiteral("30.39"));
    // The button turns off once no finding of its kind remains.
    QVERIFY(!zaokrouhlit->isEnabled());
    prepocitat->click();
    QCOMPARE(Undo(window)->count(), 2);
    QCOMPARE(Atribut(window, "E1", "Cena"), QStringLiteral("1273.725"));
    QVERIFY(!prepocitat->isEnabled());
    QCOMPARE(report->Nalezy().size(), size_t(2)); // BEZ_CENY, ZAPORNA: for the user to decide
    QCOMPARE(dialogs.Texts().last(), QStringLiteral("Přepsat ceny položek na množství × jednotková cena? Počet položek: 1."));

    // The first undo reverts only the recomputed price; the second reverts the rounding.
    Akce(window, "actUndo")->trigger();
    QCOMPARE(Atribut(window, "E1", "Cena"), QStringLiteral("1273.72"));
    Akce(window, "actUndo")->trigger();
    QCOMPARE(window.Dokument().Document().SaveToData(), original);
    // Three boxes in all: the refused question and the two confirmations.
    QCOMPARE(dialogs.Boxes.size(), 3);
}

void TstOdevzdaniWindow::enterOnAFindingOnlyJumps()
{
    // Enter in the list goes to the place; no button of the report takes it.
    TRecordingDialogService dialogs;
    TFrmMain window{QString()};
    // Shown and exposed, so that key clicks reach the list.
    window.show();
    QVERIFY(!Open(window).isEmpty());
    const QByteArray original = window.Dokument().Document().SaveToData();
    Akce(window, "actOdevzdani")->trigger();
    TFrmKontrolaOdevzdani* report = Odevzdani(window);
    QVERIFY(QTest::qWaitForWindowExposed(report));
    QTableView* list = report->Seznam();
    list->setFocus();
    list->setCurrentIndex(list->model()->index(1, 0)); // DESETINY D1
    // Return and Enter are both checked. Each must jump to part D3 without changing the file or
    // closing the report.
    for (const Qt::Key key : {Qt::Key_Return, Qt::Key_Enter}) {
        QTest::keyClick(list, key);
        QCOMPARE(window.Dokument().Tree().Value(0).toString(), QStringLiteral("D3"));
        QCOMPARE(window.Dokument().Document().SaveToData(), original);
        QVERIFY(report->isVisible());
    }
    QCOMPARE(Undo(window)->count(), 0);
    QVERIFY(dialogs.Boxes.isEmpty());
}

void TstOdevzdaniWindow::theReportFollowsEdits()
{
    TRecordingDialogService dialogs;
    TFrmMain window{QString()};
    QVERIFY(!Open(window).isEmpty());
    Akce(window, "actOdevzdani")->trigger();
    TFrmKontrolaOdevzdani* report = Odevzdani(window);
    QCOMPARE(report->Nalezy().size(), size_t(4));
    // B1 priced in the grid: it leaves the list once the write is done.
    Focus(window, QStringLiteral("D3"));
    // Row 1 of part D3 is B1. Giving it a unit price of 7.5 removes its BEZ_CENY finding.
    QVERIFY(Editace(window)->Zapis([](TKalkulaDokument& d) { return d.ZapisJCenu(1, 7.5); }));
    // Posted events are delivered before the list is read, so the test does not expect the update
    // synchronously.
    QCoreApplication::sendPostedEvents();
    QCOMPARE(report->Nalezy().size(), size_t(3));
    QVERIFY(dialogs.Boxes.isEmpty());
}

void TstOdevzdaniWindow::markupOfAPartIsOneStep()
{
    TRecordingDialogService dialogs;
    TFrmMain window{QString()};
    QVERIFY(!Open(window).isEmpty());
    const QByteArray original = window.Dokument().Document().SaveToData();
    Focus(window, QStringLiteral("D4"));
    // Built directly with the focused tree record and an empty selection, so the offered scopes
    // are the construction, the bill and part 2.
    TFrmPrirazka dialog(window.Dokument(), *Editace(window), window.Dokument().Tree().RecNo(), {}, &window);
    QCOMPARE(dialog.Rozsahy(), (QList<QString>{"Celá stavba", "Soupis R1 Soupis", "Díl 2 Druhý"}));
    // Zapsat stays disabled until the percent text can be read.
    QVERIFY(!dialog.Zapsat()->isEnabled());
    dialog.Procento()->setText(QStringLiteral("abc"));
    QVERIFY(dialog.Zprava()->text().startsWith(QStringLiteral("Nelze:")));
    QVERIFY(!dialog.Zapsat()->isEnabled());
    // -3 %: 849.15 → 823.6755 → 823.68; 100 → 97. Before 1273.72 + 400.
    dialog.Procento()->setText(QStringLiteral("-3"));
    QVERIFY2(dialog.Zprava()->text().contains(QStringLiteral("Položek: 2, jednotková cena se změní: 2")),
             qPrintable(dialog.Zprava()->text()));
    // The totals before and after, 1673.72 and 1623.52, are looked for in the system locale's
    // format.
    QVERIFY2(dialog.Zprava()->text().contains(QLocale::system().toString(1673.72, 'f', 2))
                 && dialog.Zprava()->text().contains(QLocale::system().toString(1623.52, 'f', 2)),
             qPrintable(dialog.Zprava()->text()));
    dialog.Zapsat()->click();
    QCOMPARE(dialog.result(), int(QDialog::Accepted));
    QCOMPARE(Undo(window)->count(), 1);
    QCOMPARE(Atribut(window, "E1", "JCena"), QStringLiteral("823.68"));
    // 1.5 × 823.68 = 1235.52, the full product.
    QCOMPARE(Atribut(window, "E1", "Cena"), QStringLiteral("1235.52"));
    QCOMPARE(Atribut(window, "E2", "JCena"), QStringLiteral("97"));
    QCOMPARE(Atribut(window, "D1", "JCena"), QStringLiteral("10.125")); // another part
    Akce(window, "actUndo")->trigger();
    QCOMPARE(window.Dokument().Document().SaveToData(), original);
    QVERIFY(dialogs.Boxes.isEmpty());
}

void TstOdevzdaniWindow::markupOffersWhatIsFocused()
{
    TRecordingDialogService dialogs;
    TFrmMain window{QString()};
    QVERIFY(!Open(window).isEmpty());
    Focus(window, QStringLiteral("D3"));
    // Two rows picked in the items grid: a scope of their own, offered first.
    TvPol(window)->selectionModel()->select(PolModel(window)->index(0, 0),
                                            QItemSelectionModel::Select | QItemSelectionModel::Rows);
    TvPol(window)->selectionModel()->select(PolModel(window)->index(2, 0),
                                            QItemSelectionModel::Select | QItemSelectionModel::Rows);
    QStringList offered;
    bool checked = false;
    // Queued before trigger, this runs from the event loop while the action's dialog is open. It
    // reads the scopes and rejects the dialog, so trigger can return.
    QTimer::singleShot(0, &window, [&] {
        auto* dialog = window.findChild<TFrmPrirazka*>();
        if (dialog) {
            offered = dialog->Rozsahy();
            // rbRozsah3 is the fourth scope, the picked rows, which must be the one preselected.
            checked = dialog->findChild<QAbstractButton*>(QStringLiteral("rbRozsah3"))->isChecked();
            dialog->reject();
        }
    });
    Akce(window, "actPrirazka")->trigger();
    QCOMPARE(offered, (QStringList{"Celá stavba", "Soupis R1 Soupis", "Díl 1 Díl", "Vybrané řádky položek (2)"}));
    QVERIFY(checked);
    QVERIFY(dialogs.Boxes.isEmpty());
}

void TstOdevzdaniWindow::actionsNeedALoadedFile()
{
    TRecordingDialogService dialogs;
    TFrmMain window{QString()};
    const QString bad = FDir.filePath(QStringLiteral("spatny.Kalkula"));
    // Unclosed XML, so opening it must fail.
    QVERIFY(TTestFiles::WriteFile(bad, "<Kalkula><STAVBA>"));
    window.show();
    QVERIFY_THROWS_EXCEPTION(EAbort, window.OtevriSoubor(bad)); // told, and the caller learns it failed
    // After a failed open, both actions stay disabled; a successful open enables them.
    QVERIFY(!Akce(window, "actOdevzdani")->isEnabled());
    QVERIFY(!Akce(window, "actPrirazka")->isEnabled());
    QVERIFY(!Open(window).isEmpty());
    QVERIFY(Akce(window, "actOdevzdani")->isEnabled());
    QVERIFY(Akce(window, "actPrirazka")->isEnabled());
}

KALKULA_GUI_TEST_MAIN(TstOdevzdaniWindow)
#include "tst_odevzdaniwindow.moc"
