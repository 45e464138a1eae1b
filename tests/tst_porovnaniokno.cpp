// Comparing the open bill with its older version and carrying the older
// one's prices over, in the window: the list of differences, the marks in
// the grids, the jumps, the report before writing and its one step of undo.

#include "TGuiTestMain.h"
#include "TRecordingDialogService.h"
#include "TWindowDriver.h"
#include "app/TFrmMain.h"
#include "app/TFrmPorovnani.h"
#include "app/TFrmPrevzetiCen.h"
#include "app/TPorovnaniController.h"
#include "common/TKeyState.h"
#include "document/XmlNodeAccess.h"

#include <QCryptographicHash>
#include <QFile>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableView>
#include <QTemporaryDir>

using namespace TWindowDriver;

namespace {

// The priced older version.
const QByteArray Stary = R"(<?xml version="1.0" encoding="UTF-8"?>
<Kalkula Mena="CZK">
 <STAVBA Cislo="S" Nazev="Stavba">
  <OBJEKT Cislo="SO 01" Nazev="Objekt">
   <SOUPIS Cislo="01" Nazev="Soupis">
    <DIL Typ="HSV" Cislo="1" Nazev="Zemní práce">
     <POLOZKA PoradoveCislo="1" UID="A" Cislo="101" Typ="P" Nazev="Výkop" MJ="m3" Mnozstvi="10" JCena="412.35" Cena="4123.5" ObchNazev="Stroj"/>
     <POLOZKA PoradoveCislo="2" UID="B" Cislo="102" Typ="P" Nazev="Zásyp" MJ="m3" Mnozstvi="3" JCena="99.99" Cena="299.97"/>
     <POLOZKA PoradoveCislo="3" UID="C" Cislo="103" Typ="P" Nazev="Obrubník" MJ="m" Mnozstvi="7" JCena="250" Cena="1750"/>
     <POLOZKA PoradoveCislo="4" UID="D" Cislo="104" Typ="P" Nazev="Dlažba" MJ="m2" Mnozstvi="5" JCena="800" Cena="4000"/>
     <POLOZKA PoradoveCislo="5" UID="E" Cislo="105" Typ="P" Nazev="Odvoz" MJ="t" Mnozstvi="2" JCena="155.5" Cena="311"/>
    </DIL>
    <ON UID="N1" Nazev="Zařízení staveniště" SazbaDPH="21" Cena="15000" Typ="VN"/>
   </SOUPIS>
  </OBJEKT>
 </STAVBA>
</Kalkula>
)";

// The client's revision, unpriced: A's and E's quantities, B's name, C in
// m2 now, D gone, F new.
const QByteArray Novy = R"(<?xml version="1.0" encoding="UTF-8"?>
<Kalkula Mena="CZK">
 <STAVBA Cislo="S" Nazev="Stavba">
  <OBJEKT Cislo="SO 01" Nazev="Objekt">
   <SOUPIS Cislo="01" Nazev="Soupis">
    <DIL Typ="HSV" Cislo="1" Nazev="Zemní práce">
     <POLOZKA PoradoveCislo="1" UID="A" Cislo="101" Typ="P" Nazev="Výkop" MJ="m3" Mnozstvi="12.5" JCena="0" Cena="0"/>
     <POLOZKA PoradoveCislo="2" UID="B" Cislo="102" Typ="P" Nazev="Zásyp zeminou" MJ="m3" Mnozstvi="3" JCena="0" Cena="0"/>
     <POLOZKA PoradoveCislo="3" UID="C" Cislo="103" Typ="P" Nazev="Obrubník" MJ="m2" Mnozstvi="7" JCena="0" Cena="0"/>
     <POLOZKA PoradoveCislo="4" UID="E" Cislo="105" Typ="P" Nazev="Odvoz" MJ="t" Mnozstvi="2.333" JCena="0" Cena="0"/>
     <POLOZKA PoradoveCislo="5" UID="F" Cislo="106" Typ="P" Nazev="Chodník" MJ="m2" Mnozstvi="4" JCena="0" Cena="0"/>
    </DIL>
    <ON UID="N1" Nazev="Zařízení staveniště" SazbaDPH="21" Cena="0" Typ="VN"/>
   </SOUPIS>
  </OBJEKT>
 </STAVBA>
</Kalkula>
)";

// Finds the first element of any kind whose UID attribute matches, so it serves the cost entry N1
// as well as the items, and returns the named attribute's text; the default reads the unit price,
// and the callers also read Cena, Mnozstvi and ObchNazev.
QString JCena(TFrmMain& window, const char* uid, const char* atribut = "JCena")
{
    const pugi::xml_node e = window.Dokument().Document().Dom().select_node(
        QStringLiteral("//*[@UID='%1']").arg(QLatin1String(uid)).toUtf8().constData()).node();
    return GetAttributeText(e, atribut);
}

/// A × B of two decimal texts with at most three places each, as a decimal
/// text without trailing zeros: the oracle of the carried Cena.
QString Soucin(const QString& a, const QString& b)
{
    // Turns a decimal text into whole thousandths: the integer part times 1000 plus the first
    // three fractional digits padded with zeros, so "412.35" gives 412350, "12.5" gives 12500 and
    // "3" gives 3000; digits past the third are dropped.
    auto tisiciny = [](const QString& t) {
        const qsizetype tecka = t.indexOf(u'.');
        const QString cela = tecka < 0 ? t : t.left(tecka);
        const QString des = tecka < 0 ? QString() : t.mid(tecka + 1);
        return cela.toLongLong() * 1000 + (des + QStringLiteral("000")).left(3).toLongLong();
    };
    // Traced for A: 412350 × 12500 = 5154375000, which splits into 5154 and 375000 and ends as
    // "5154.375".
    const qint64 p = tisiciny(a) * tisiciny(b); // millionths
    QString cela = QString::number(p / 1000000);
    // The remainder is padded to six digits so a small fraction keeps its leading zeros: 50000
    // becomes "050000" and reads as .05, not .5.
    QString des = QStringLiteral("%1").arg(p % 1000000, 6, 10, QLatin1Char('0'));
    // Trailing zeros go, and a product with no fraction left returns the integer part alone; for
    // B, 99990 × 3000 = 299970000 gives "299.97".
    while (des.endsWith(u'0'))
        des.chop(1);
    return des.isEmpty() ? cela : cela + u'.' + des;
}

/// The part's grid row of the item.
int Radek(TFrmMain& window, const QString& uid)
{
    // Searches the rows in the order the model gives them, so the result is the row as currently
    // shown; returns -1 when the item is not in the focused part's grid.
    const TRecordTableModel* model = PolModel(window);
    for (int row = 0; row < model->rowCount(); ++row)
        if (model->index(row, model->ColumnOf(QStringLiteral("tvPolUID"))).data().toString() == uid)
            return row;
    return -1;
}

// Makes each DIL record of the tree current in turn, so the last one in record order stays
// focused; the fixtures have a single part, and its items fill the grid that Radek and the mark
// checks read.
void FocusDil(TFrmMain& window)
{
    TRecordTable& tree = window.Dokument().Tree();
    for (int record = 0; record < tree.RecordCount(); ++record)
        if (NameIs(window.Dokument().NodeList().At(tree.Value(record, tree.FieldIndex(u"Node")).toInt()), "DIL"))
            window.Tree()->setCurrentIndex(window.TreeModel()->IndexOfRecord(record));
}

// Hashes the file's bytes, or yields an empty array if the file cannot be opened, so the save
// after the undo can be compared with the bytes the test started from.
QByteArray Md5(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? QCryptographicHash::hash(f.readAll(), QCryptographicHash::Md5) : QByteArray();
}

} // namespace

// Qt Test runs every private slot as a test and calls init before each one; all three tests share
// FDir, a temporary directory that lives as long as the test object, so Soubor replaces any file
// an earlier test left under the same name.
class TstPorovnaniOkno : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init();
    void listJumpsAndMarks();
    void carryAfterTheReportIsOneStep();
    void cancelledOrUnreadableWritesNothing();

private:
    QString Soubor(const char* jmeno, const QByteArray& xml);
    QTemporaryDir FDir;
};

void TstPorovnaniOkno::init()
{
    TKeyState::Reset();
    // Every fixture path is built from this directory, so each test stops here if it could not be
    // created.
    QVERIFY(FDir.isValid());
}

QString TstPorovnaniOkno::Soubor(const char* jmeno, const QByteArray& xml)
{
    const QString path = FDir.filePath(QLatin1String(jmeno));
    QFile::remove(path);
    QFile f(path);
    // The path comes back only when the file opened and every byte was written; otherwise the
    // result is an empty string.
    return f.open(QIODevice::WriteOnly) && f.write(xml) == xml.size() ? path : QString();
}

void TstPorovnaniOkno::listJumpsAndMarks()
{
    // The recording service answers file dialogs with the paths queued in FileAnswers and collects
    // message boxes in Boxes, which the checks below read.
    TRecordingDialogService dialogs;
    TFrmMain window{QString()};
    const QString stary = Soubor("stary.Kalkula", Stary);
    // The unpriced revision is the open document; the priced Stary is only ever picked in a
    // dialog.
    QVERIFY(!OpenFile(window, FDir.filePath(QStringLiteral("novy.Kalkula")), Novy).isEmpty());
    FocusDil(window);
    dialogs.FileAnswers << stary;
    // The comparison asks for the older file, takes stary from the queue and opens its window
    // without any message box.
    Akce(window, "actPorovnat")->trigger();
    auto* porovnani = window.findChild<TPorovnaniController*>();
    QVERIFY(porovnani && porovnani->Okno() && porovnani->Okno()->isVisible());
    QVERIFY(dialogs.Boxes.isEmpty());
    QCOMPARE(dialogs.FileDialogs.last().InitialPath, FDir.path()); // beside the open file

    // One line per change, the kinds named as the window names them.
    QStringList druhy;
    // Column 0 of the list holds the kind of change and column 1 the UID, joined here as "UID
    // kind".
    const QAbstractItemModel* seznam = porovnani->Okno()->Seznam()->model();
    for (int row = 0; row < seznam->rowCount(); ++row)
        druhy << seznam->index(row, 1).data().toString() + u' ' + seznam->index(row, 0).data().toString();
    // A is expected twice, once for its quantity and once for its price, and the cost entry N1 has
    // a kind of its own; only presence is checked, so further lines do not fail the test.
    for (const char* ocekavany : {"A Změněné množství", "B Změněný text", "C Změněná MJ", "D Odebraná", "F Přidaná",
                                  "A Jiná jednotková cena", "N1 Jiná jednotková cena (náklad)"})
        QVERIFY2(druhy.contains(QString::fromUtf8(ocekavany)),
                 qPrintable(druhy.join(u'|') + QStringLiteral(" lacks ") + QString::fromUtf8(ocekavany)));

    // The items' rows in the grid carry the mark of their change.
    const TRecordTableModel* model = PolModel(window);
    const int nazev = model->ColumnOf(QStringLiteral("tvPolNazev"));
    // A mark is the background of the item's name cell, coloured by the same TFrmPorovnani::Barva
    // the window uses for that kind: C changed its unit, F is new.
    QCOMPARE(model->index(Radek(window, "C"), nazev).data(Qt::BackgroundRole).value<QColor>(),
             TFrmPorovnani::Barva(TPorovnani::TDruh::MJ));
    QCOMPARE(model->index(Radek(window, "F"), nazev).data(Qt::BackgroundRole).value<QColor>(),
             TFrmPorovnani::Barva(TPorovnani::TDruh::Pridana));
    // The new quantity is formatted with the system locale, so 12.5 may read "12,5"; the old 10
    // has no fraction that could differ.
    QVERIFY(model->index(Radek(window, "A"), nazev).data(Qt::ToolTipRole).toString().contains(
        QStringLiteral("Změněné množství: 10 → %1").arg(QLocale::system().toString(12.5))));

    // A jump lands on the item in the open file; a removed one has none.
    int pridana = -1;
    int odebrana = -1;
    // D exists only in the older file, so it has a line in the list but no row in the open
    // document.
    for (int row = 0; row < seznam->rowCount(); ++row) {
        if (seznam->index(row, 1).data().toString() == u"F")
            pridana = row;
        if (seznam->index(row, 1).data().toString() == u"D")
            odebrana = row;
    }
    // Skoc reports whether it reached an item: the jump to F makes F the document's current item,
    // while the jump to D fails and leaves F current.
    QVERIFY(porovnani->Skoc(pridana));
    QCOMPARE(window.Dokument().Pol().Value(QStringView(u"UID")).toString(), QStringLiteral("F"));
    QVERIFY(!porovnani->Skoc(odebrana));
    QCOMPARE(window.Dokument().Pol().Value(QStringView(u"UID")).toString(), QStringLiteral("F"));
    // Enter on a line jumps too, and the list stays open.
    QTableView* radky = porovnani->Okno()->Seznam();
    radky->setCurrentIndex(seznam->index(pridana, 0));
    FocusDil(window);
    // Return on the list's current line, which points at F, jumps the same way Skoc does.
    QTest::keyClick(radky, Qt::Key_Return);
    QCOMPARE(window.Dokument().Pol().Value(QStringView(u"UID")).toString(), QStringLiteral("F"));
    QVERIFY(porovnani->Okno()->isVisible());

    // Carried, the prices no longer differ: the list and the marks follow.
    dialogs.FileAnswers << stary;
    dialogs.OnDialog = [](QDialog&) { return true; };
    Akce(window, "actPrevzitCeny")->trigger();
    const QString tip = model->index(Radek(window, "A"), nazev).data(Qt::ToolTipRole).toString();
    QVERIFY2(tip.contains(QStringLiteral("Změněné množství")) && !tip.contains(QStringLiteral("Jiná jednotková cena")),
             qPrintable(tip));
    // The price lines drop out, so the list is now shorter than the one gathered above.
    QVERIFY(seznam->rowCount() < static_cast<int>(druhy.size()));

    // Another file opened: nothing of this comparison marks it.
    window.OtevriSoubor(stary);
    FocusDil(window);
    QCOMPARE(porovnani->Okno()->Seznam()->model()->rowCount(), 0);
    QVERIFY(porovnani->Okno()->Souhrn()->text().startsWith(QStringLiteral("Otevřený soubor zatím nebyl porovnán.")));
    QVERIFY(!PolModel(window)->index(0, nazev).data(Qt::BackgroundRole).isValid());
}

void TstPorovnaniOkno::carryAfterTheReportIsOneStep()
{
    TRecordingDialogService dialogs;
    TFrmMain window{QString()};
    const QString stary = Soubor("stary.Kalkula", Stary);
    const QString novy = FDir.filePath(QStringLiteral("novy.Kalkula"));
    QVERIFY(!OpenFile(window, novy, Novy).isEmpty());
    FocusDil(window);
    // This hash is taken before any change, and the final save must reproduce it.
    const QByteArray puvodni = Md5(novy);
    QString zprava;
    dialogs.FileAnswers << stary;
    // Accepts only the carry's report, and only when its Prevzit button is enabled, keeping the
    // report's text; any other dialog, or a disabled button, gets false.
    dialogs.OnDialog = [&zprava](QDialog& dialog) {
        auto* frm = qobject_cast<TFrmPrevzetiCen*>(&dialog);
        if (!frm || !frm->Prevzit()->isEnabled())
            return false;
        zprava = frm->Zprava()->toPlainText();
        return true;
    };
    // The size of the undo stack before the carry, so the test can show that the carry adds
    // exactly one step.
    const int kroku = Undo(window)->count();
    Akce(window, "actPrevzitCeny")->trigger();
    QVERIFY2(dialogs.Boxes.isEmpty(), qPrintable(dialogs.Texts().join(u'\n')));
    // The report names what gets no price: the new item and the one in another unit.
    QVERIFY(zprava.contains(QStringLiteral("Chodník")));
    QVERIFY(zprava.contains(QStringLiteral("Obrubník")));

    // The older prices, the newer quantities, Cena exactly their product.
    for (const auto& [uid, jcena] : {std::pair{"A", "412.35"}, std::pair{"B", "99.99"}, std::pair{"E", "155.5"}}) {
        QCOMPARE(JCena(window, uid), QLatin1String(jcena));
        QCOMPARE(JCena(window, uid, "Cena"), Soucin(QLatin1String(jcena), JCena(window, uid, "Mnozstvi")));
    }
    // The older item's ObchNazev comes along with its price.
    QCOMPARE(JCena(window, "A", "ObchNazev"), QStringLiteral("Stroj"));
    QCOMPARE(JCena(window, "C"), QStringLiteral("0")); // per m2 now: no price per m
    // F has no older item, so nothing is carried to it.
    QCOMPARE(JCena(window, "F"), QStringLiteral("0"));
    // N1's Cena of 15000 is taken from the older cost entry.
    QCOMPARE(JCena(window, "N1", "Cena"), QStringLiteral("15000"));
    // The grid shows them, and the totals count them to the cent.
    QCOMPARE(PolModel(window)->index(Radek(window, "E"), PolModel(window)->ColumnOf(QStringLiteral("tvPolCena"))).data().toString(),
             QLocale::system().toString(362.78, 'f', 2));
    // The item total leaves out N1's 15000.
    const TRekapitulace::TSoucty soucty = window.Dokument().Rekapitulace().Soucty(0);
    QCOMPARE(soucty.Polozky.Text(), QStringLiteral("5817.13")); // 5154.38 (5154.375) + 299.97 + 362.78 (362.7815)

    // One step: one undo gives the file back to the byte.
    QCOMPARE(Undo(window)->count(), kroku + 1);
    // Undoing that single step puts back the zeros in A's price and in N1's Cena.
    Undo(window)->undo();
    QCOMPARE(JCena(window, "A"), QStringLiteral("0"));
    QCOMPARE(JCena(window, "N1", "Cena"), QStringLiteral("0"));
    Akce(window, "actSave")->trigger();
    QCOMPARE(Md5(novy), puvodni);
}

void TstPorovnaniOkno::cancelledOrUnreadableWritesNothing()
{
    TRecordingDialogService dialogs;
    TFrmMain window{QString()};
    const QString stary = Soubor("stary.Kalkula", Stary);
    // Only the first half of Stary is written, which cuts the XML off partway through, so reading
    // this file fails.
    const QString poskozeny = Soubor("poskozeny.Kalkula", Stary.left(Stary.size() / 2));
    QVERIFY(!OpenFile(window, FDir.filePath(QStringLiteral("novy.Kalkula")), Novy).isEmpty());
    // One path is queued per file dialog, in call order: stary for the first carry, then the
    // damaged file for the second carry and for the comparison.
    dialogs.FileAnswers << stary << poskozeny << poskozeny;
    Akce(window, "actPrevzitCeny")->trigger(); // the report cancelled
    // With OnDialog unset, the report is not accepted, and DialogsRun counts it as the only dialog
    // run.
    QCOMPARE(dialogs.DialogsRun, 1);
    // Both of these actions read the damaged file and stop at a message box before any report
    // appears, so DialogsRun stays at 1 and Boxes gains one text each.
    Akce(window, "actPrevzitCeny")->trigger();
    Akce(window, "actPorovnat")->trigger();
    QCOMPARE(dialogs.DialogsRun, 1);
    QCOMPARE(dialogs.Boxes.size(), 2);
    QVERIFY(dialogs.Boxes[0].Text.startsWith(QStringLiteral("Soubor \"%1\" nelze načíst: ").arg(poskozeny)));
    QVERIFY(dialogs.Boxes[0].Text.endsWith(QStringLiteral("Žádná cena nebyla převzata.")));
    QVERIFY(dialogs.Boxes[1].Text.endsWith(QStringLiteral("Soubory nebyly porovnány.")));
    // Neither the declined report nor the failed reads left an undo step, a modified flag or a
    // price.
    QCOMPARE(Undo(window)->count(), 0);
    QVERIFY(!window.Dokument().Modified());
    QCOMPARE(JCena(window, "A"), QStringLiteral("0"));
}

KALKULA_GUI_TEST_MAIN(TstPorovnaniOkno)
#include "tst_porovnaniokno.moc"
