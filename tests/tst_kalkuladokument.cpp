/*
 * Tests for TKalkulaDokument that write XML into a temporary directory, open it, and check what
 * the load and the later focus calls leave behind. The checked state is the record tables (Tree,
 * Pol, VV, Zatrideni, VRN), the node list, the panels and contacts caught by TRecordingView, and
 * the message boxes caught by TRecordingDialogService. Each test builds its own dialog service,
 * view and document, so no state passes between tests except the temporary directory. The calls
 * follow the document's order: OtevriSoubor builds the tree, NactiDil reads a part's items and
 * classification, NactiPolozku reads the focused item's quantities and narrows the classification,
 * and NactiNaklady reads a bill's costs. Rows flattens a table into text lines so whole tables
 * compare in one QCOMPARE.
 */
#include "TRecordingDialogService.h"
#include "TRecordingView.h"
#include "TTestFiles.h"
#include "document/EXmlError.h"
#include "document/TKalkulaDokument.h"
#include "document/XmlNodeAccess.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

namespace {

/// The rows of a table as lines "field=value|…", null values left out.
QStringList Rows(const TRecordTable& table, const QStringList& fields, bool visibleOnly = false)
{
    QStringList rows;
    for (int row = 0; row < table.RecordCount(); ++row) {
        // Rows hidden by the classification filter are skipped only on request, so the filter
        // tests compare exactly what remains visible.
        if (visibleOnly && !table.IsVisible(row))
            continue;
        QStringList cells;
        for (const QString& field : fields)
            cells << table.Value(row, table.FieldIndex(field)).toString();
        rows << cells.join(u'|');
    }
    return rows;
}

// Two objects, each with one bill of two parts, covering part types HSV, PSV and MON plus one type
// outside that set; descriptions come from the SPOPIS, OPOPIS and DPOPIS children.
const char* const TwoObjects = R"(<?xml version="1.0" encoding="UTF-8"?>
<Kalkula Mena="CZK" Verze="1.3" Zdroj="Test">
  <STAVBA Cislo="S" Nazev="Stavba"><SPOPIS>Popis stavby</SPOPIS>
    <OBJEKT Typ="STA" Cislo="1" Nazev="Objekt 1"><OPOPIS>Popis objektu</OPOPIS>
      <SOUPIS Cislo="1.1" Nazev="Soupis 1">
        <DIL Typ="HSV" Cislo="A" Nazev="Díl A"><DPOPIS>Popis dílu</DPOPIS></DIL>
        <DIL Typ="PSV" Cislo="B" Nazev="Díl B"/>
      </SOUPIS>
    </OBJEKT>
    <OBJEKT Typ="VON" Cislo="2" Nazev="Objekt 2">
      <SOUPIS Cislo="2.1" Nazev="Soupis 2">
        <DIL Typ="MON" Cislo="C" Nazev="Díl C"/>
        <DIL Typ="jiný" Cislo="D" Nazev="Díl D"/>
      </SOUPIS>
    </OBJEKT>
  </STAVBA>
</Kalkula>
)";

// One bill whose classification has a nested chain, a ParentUID that disagrees with its nesting,
// an entry that is its own parent and a two-entry cycle; it also holds three parts, one of them
// empty, and two cost entries, with numbers written with a decimal comma, a spaced thousands group
// and an exponent.
const char* const Bill = R"(<Kalkula>
  <STAVBA Cislo="S"><OBJEKT Cislo="O"><SOUPIS Cislo="R">
    <ZATRIDENI PolozkaZatrideniUID="A" ParentUID="" Typ="C" Cislo="1" Nazev="Třída A"><ZPOPIS>Popis A</ZPOPIS>
      <ZATRIDENI PolozkaZatrideniUID="B" ParentUID="jiný" Typ="K" Cislo="1.1" Nazev="Třída B"><ZPOPIS>Popis B</ZPOPIS>
        <ZATRIDENI PolozkaZatrideniUID="C" Typ="P" Cislo="1.1.1" Nazev="Třída C"/>
      </ZATRIDENI>
    </ZATRIDENI>
    <ZATRIDENI PolozkaZatrideniUID="SELF" ParentUID="SELF" Typ="D" Cislo="2" Nazev="Sama sobě rodičem"/>
    <ZATRIDENI PolozkaZatrideniUID="X" ParentUID="Y" Typ="O" Cislo="3" Nazev="Cyklus X"/>
    <ZATRIDENI PolozkaZatrideniUID="Y" ParentUID="X" Typ="O" Cislo="4" Nazev="Cyklus Y"/>
    <DIL Typ="HSV" Cislo="1" Nazev="Díl 1">
      <POLOZKA PoradoveCislo="1" UID="P1" Cislo="111" Typ="PRÁCE" Nazev="Výkop" MJ="m3" Mnozstvi="12,5" JCena="100.5"
               Cena="1256.25" PolozkaZatrideniUID="C" ObchNazev="" ObchNazevAN="a" SazbaDPH="21">
        <PPOPIS><!--komentář-->Skrytý popis</PPOPIS>
        <VYMERA PoradoveCislo="1" Popis="Jáma" Vyraz="2.5*5" Hodnota="12.5" Typ="N"/>
        <VYMERA PoradoveCislo="2" Popis="Rezerva" Vyraz="0" Hodnota="0" Typ="X"/>
      </POLOZKA>
      <POLOZKA PoradoveCislo="2" UID="P2" Typ="M" Nazev="Písek" Mnozstvi="1 250,00" JHmotnost="1.5E-3"
               ObchNazevAN="true"><PPOPIS>Popis písku</PPOPIS></POLOZKA>
    </DIL>
    <DIL Typ="PSV" Cislo="2" Nazev="Díl 2">
      <POLOZKA PoradoveCislo="1" UID="P3" Nazev="Okno"/>
    </DIL>
    <DIL Typ="MON" Cislo="3" Nazev="Prázdný díl"/>
    <ON UID="N1" Nazev="Zařízení staveniště" SazbaDPH="21" Cena="1000" Typ="VN"><ONPOPIS>Buňky</ONPOPIS></ON>
    <ON UID="N2" Nazev="Kompletační činnost" SazbaDPH="21" Cena="250.5" Typ="ON"><ONPOPIS>Koordinace</ONPOPIS></ON>
  </SOUPIS></OBJEKT></STAVBA>
</Kalkula>
)";

/// Counts what a table tells those who show it.
class TCountingListener final : public TRecordTableListener {
public:
    // Registers itself at construction and unregisters in the destructor, so the table must
    // outlive the listener.
    explicit TCountingListener(TRecordTable& table)
        : FTable(table)
    {
        FTable.AddListener(this);
    }
    ~TCountingListener() override { FTable.RemoveListener(this); }
    // FInside makes the test fail if AboutToReload comes twice without a Reloaded in between.
    void TableAboutToReload(const TRecordTable&) override
    {
        QVERIFY(!FInside);
        FInside = true;
    }
    // A Reloaded without a preceding AboutToReload fails here; only completed pairs are counted.
    void TableReloaded(const TRecordTable&) override
    {
        QVERIFY(FInside);
        FInside = false;
        ++Reloads;
    }
    // Records are kept in arrival order with duplicates, so the test can see every record that was
    // reported.
    void RecordChanged(const TRecordTable&, int record) override { Changed << record; }
    void TableDestroyed(const TRecordTable&) override {}

    int Reloads = 0;
    QList<int> Changed;

private:
    TRecordTable& FTable;
    bool FInside = false;
};

} // namespace

// QTest runs the private slots in declaration order, starting with initTestCase; FDir is the one
// temporary directory shared by all of them.
class TstKalkulaDokument : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void treeRowsAndKeys();
    void namesInAnyCaseAttributesExact();
    void statusPanelsOnlyFromTheKalkulaRoot();
    void billBeforeAnyObjectIsTopLevel();
    void subjects_data();
    void subjects();
    void fieldThatCannotTakeItsValueWarns_data();
    void fieldThatCannotTakeItsValueWarns();
    void longTextsAreCutInTheRecordsOnly();
    void focusingAPartReadsItemsClassificationAndQuantities();
    void classificationChain_data();
    void classificationChain();
    void partWithoutItems();
    void focusingABillTwiceGivesTheSameCosts();
    void nodeList();
    void failedLoadLeavesEmptyTables();
    void focusWalkAddsNoTreeRows();
    void deepNestingDoesNotOverflow();
    void tablesTellWhatShowsThemOncePerReload();
    void unitPriceIntoAnyItem();
    void tradeNameIntoAnyItem();

private:
    QString Write(const QString& name, const QByteArray& bytes);
    void Open(TKalkulaDokument& dokument, const QByteArray& xml);

    QTemporaryDir FDir;
};

void TstKalkulaDokument::tablesTellWhatShowsThemOncePerReload()
{
    TRecordingDialogService dialogs;
    TRecordingView view;
    TKalkulaDokument dokument(&view);
    // The listeners are declared after the document, so they are destroyed first and unregister
    // while their tables still exist.
    TCountingListener tree(dokument.Tree()), pol(dokument.Pol()), vv(dokument.VV()), zatrideni(dokument.Zatrideni()),
        vrn(dokument.VRN());
    Open(dokument, Bill);
    // The whole load is one reload of every table, however many rows it reads.
    for (const TCountingListener* listener : {&tree, &pol, &vv, &zatrideni, &vrn})
        QCOMPARE(listener->Reloads, 1);
    // Node 3 is the first part of Bill, the one holding items P1 and P2.
    dokument.NactiDil(dokument.NodeList().GetNode(3));
    QCOMPARE(pol.Reloads, 2);
    QCOMPARE(zatrideni.Reloads, 2);
    QCOMPARE(vv.Reloads, 2);
    // Focusing an item reloads the quantities and the classification, but not the item list it
    // came from.
    dokument.NactiPolozku();
    QCOMPARE(vv.Reloads, 3);
    QCOMPARE(zatrideni.Reloads, 3); // the filter narrowed to the item's chain
    QCOMPARE(pol.Reloads, 2);
    // Node 2 is the bill, whose ON children fill the VRN table.
    dokument.NactiNaklady(dokument.NodeList().GetNode(2));
    QCOMPARE(vrn.Reloads, 2);
    QCOMPARE(tree.Reloads, 1);
    // A written price is a change of its record, not a reload.
    QVERIFY(pol.Changed.isEmpty());
    // Focusing the part again reloads Pol a third time, so the price write below starts from a
    // fresh item list.
    dokument.NactiDil(dokument.NodeList().GetNode(3));
    // Record 1 is the second item; the write must report that record as changed and must not
    // reload the table, which is why Reloads stays at 3.
    QVERIFY(dokument.ZapisJCenu(1, 7));
    QCOMPARE(pol.Reloads, 3);
    QVERIFY(!pol.Changed.isEmpty());
    QVERIFY(std::all_of(pol.Changed.begin(), pol.Changed.end(), [](int record) { return record == 1; }));
}

void TstKalkulaDokument::unitPriceIntoAnyItem()
{
    TRecordingDialogService dialogs;
    TRecordingView view;
    TKalkulaDokument dokument(&view);
    Open(dokument, Bill);
    QList<TZmena> told;
    dokument.OnZmena = [&told](const TZmena& zmena) { told << zmena; };
    dokument.NactiDil(dokument.NodeList().GetNode(3)); // part 1 shown: P1, P2
    // The XPath search finds items in the DOM whether or not their part is focused.
    const pugi::xml_node p1 = dokument.Document().Dom().select_node("//POLOZKA[@UID='P1']").node();
    const pugi::xml_node p3 = dokument.Document().Dom().select_node("//POLOZKA[@UID='P3']").node();
    // An item of a part not shown, and one whose record follows.
    QVERIFY(dokument.ZapisJCenuPolozky(p3, 5));
    QCOMPARE(GetAttributeText(p3, "JCena"), QStringLiteral("5"));
    // With no Mnozstvi attribute, the recomputed Cena is 0 × 5 = 0.
    QCOMPARE(GetAttributeText(p3, "Cena"), QStringLiteral("0")); // no Mnozstvi
    QVERIFY(dokument.ZapisJCenuPolozky(p1, 2));
    // "12,5" is read with a decimal comma as 12.5, so 12.5 × 2 = 25.
    QCOMPARE(GetAttributeText(p1, "Cena"), QStringLiteral("25")); // 12,5 × 2
    // P1 is record 0 of the shown part, so its record follows the element.
    QCOMPARE(dokument.Pol().Value(0, dokument.Pol().FieldIndex(u"Cena")).toDouble(), 25.0);
    QCOMPARE(told.size(), 2);
    // The second notice carries two attribute changes, and its first entry holds the previous unit
    // price text "100.5".
    QCOMPARE(told[1].size(), 2);
    QCOMPARE(told[1][0].Pred, std::optional<QString>(QStringLiteral("100.5")));
    // An equal value writes nothing; an element of another kind is refused.
    QVERIFY(dokument.ZapisJCenuPolozky(p1, 2));
    QCOMPARE(told.size(), 2);
    // Node 3 is a DIL, not an item, so the write is refused.
    QVERIFY(!dokument.ZapisJCenuPolozky(dokument.NodeList().GetNode(3), 2));
    QVERIFY(dokument.Modified());
}

void TstKalkulaDokument::tradeNameIntoAnyItem()
{
    TRecordingDialogService dialogs;
    TRecordingView view;
    TKalkulaDokument dokument(&view);
    Open(dokument, Bill);
    QList<TZmena> told;
    dokument.OnZmena = [&told](const TZmena& zmena) { told << zmena; };
    dokument.NactiDil(dokument.NodeList().GetNode(3)); // part 1 shown: P1, P2
    const pugi::xml_node p1 = dokument.Document().Dom().select_node("//POLOZKA[@UID='P1']").node();
    const pugi::xml_node p3 = dokument.Document().Dom().select_node("//POLOZKA[@UID='P3']").node();
    // An item of a part not shown, and one whose record follows.
    QVERIFY(dokument.ZapisObchNazevPolozky(p3, QStringLiteral("Značka 3")));
    QCOMPARE(GetAttributeText(p3, "ObchNazev"), QStringLiteral("Značka 3"));
    QVERIFY(dokument.ZapisObchNazevPolozky(p1, QStringLiteral("Značka 1")));
    QCOMPARE(dokument.Pol().Value(0, dokument.Pol().FieldIndex(u"ObchNazev")).toString(), QStringLiteral("Značka 1"));
    QCOMPARE(told.size(), 2);
    // Only the trade name changes here, so the notice holds one entry.
    QCOMPARE(told[1].size(), 1);
    QCOMPARE(told[1][0].Name, QByteArray("ObchNazev"));
    // P1 had ObchNazev="", so the earlier value is present and empty.
    QCOMPARE(told[1][0].Pred, std::optional<QString>(QString()));
    // The same text writes nothing; an element of another kind is refused.
    QVERIFY(dokument.ZapisObchNazevPolozky(p1, QStringLiteral("Značka 1")));
    QCOMPARE(told.size(), 2);
    QVERIFY(!dokument.ZapisObchNazevPolozky(dokument.NodeList().GetNode(3), QStringLiteral("x")));
    QCOMPARE(told.size(), 2);
}

void TstKalkulaDokument::initTestCase()
{
    // Every Write depends on this directory, so a failure here stops the run before any test uses
    // it.
    QVERIFY(FDir.isValid());
}

QString TstKalkulaDokument::Write(const QString& name, const QByteArray& bytes)
{
    const QString path = FDir.filePath(name);
    // qFatal aborts the whole run, since no test can go on without its input file.
    if (!TTestFiles::WriteFile(path, bytes))
        qFatal("cannot write %s", qPrintable(path));
    return path;
}

void TstKalkulaDokument::Open(TKalkulaDokument& dokument, const QByteArray& xml)
{
    // Every call writes the same file name, overwriting the previous one, which is why the name
    // panel always reads "test.Kalkula".
    dokument.OtevriSoubor(Write(QStringLiteral("test.Kalkula"), xml));
}

void TstKalkulaDokument::treeRowsAndKeys()
{
    TRecordingDialogService dialogs;
    TRecordingView view;
    TKalkulaDokument dokument(&view);
    Open(dokument, TwoObjects);

    // Keys are "STAVBA" for the construction and a kind letter plus one counter for the rest, in
    // document order; ParentID is the nearest enclosing row's key, ICO depends on the element kind
    // and its Typ, and Node is the index into NodeList.
    const QStringList expected{
        "STAVBA||0|S|Stavba|Popis stavby|0",
        "O1|STAVBA|1|1|Objekt 1|Popis objektu|1",
        "R2|O1|5|1.1|Soupis 1||2",
        "D3|R2|6|A|Díl A|Popis dílu|3",
        "D4|R2|7|B|Díl B||4",
        "O5|STAVBA|4|2|Objekt 2||5",
        "R6|O5|5|2.1|Soupis 2||6",
        "D7|R6|8|C|Díl C||7",
        "D8|R6|11|D|Díl D||8",
    };
    QCOMPARE(Rows(dokument.Tree(), {"KeyID", "ParentID", "ICO", "Cislo", "Nazev", "Popis", "Node"}), expected);
    // The construction row has no Typ, so that field stays null rather than empty.
    QVERIFY(dokument.Tree().Value(0, dokument.Tree().FieldIndex(u"Typ")).isNull());
    QCOMPARE(dokument.Tree().RecNo(), 0);
    // The counter ends at 8, one step for each of the eight rows below the construction.
    QCOMPARE(dokument.KeyCounter(), 8);
    QCOMPARE(dokument.ReadMode(), int(TKalkulaDokument::rmTree));
    QCOMPARE(dokument.NodeList().Count(), 9);
    QCOMPARE(QByteArray(dokument.NodeList().GetNode(8).attribute("Nazev").value()), QByteArray("Díl D"));
    QVERIFY(dialogs.Boxes.isEmpty());
    // Panel 1 shows the file name and panel 5 stays empty after a fresh load.
    QCOMPARE(view.Panels.value(1), QStringLiteral("test.Kalkula"));
    QCOMPARE(view.Panels.value(5), QString());
    QVERIFY(!dokument.Modified());
}

void TstKalkulaDokument::namesInAnyCaseAttributesExact()
{
    TRecordingDialogService dialogs;
    TKalkulaDokument dokument;
    // Element names match in any case (kalkula, Stavba, objekt, dil), but attributes match
    // exactly: 'cislo' gives the object no number, and Typ 'hsv' gets ICO 11, the same as the
    // unknown part type in TwoObjects.
    Open(dokument, "<kalkula><Stavba Cislo='S'><objekt cislo='o' Nazev='N'><Soupis Cislo='R'>"
                   "<dil Cislo='D' Typ='hsv'/></Soupis></objekt></Stavba></kalkula>");
    QCOMPARE(Rows(dokument.Tree(), {"KeyID", "ParentID", "ICO", "Cislo", "Nazev"}),
             QStringList({"STAVBA||0|S|", "O1|STAVBA|1||N", "R2|O1|5|R|", "D3|R2|11|D|"}));
}

void TstKalkulaDokument::statusPanelsOnlyFromTheKalkulaRoot()
{
    TRecordingDialogService dialogs;
    TRecordingView view;
    TKalkulaDokument dokument(&view);
    Open(dokument, TwoObjects);
    // Panels 2 to 4 come from the root's Mena, Verze and Zdroj attributes, each with its Czech
    // label.
    QCOMPARE(view.Panels.value(2), QStringLiteral("Měna: CZK"));
    QCOMPARE(view.Panels.value(3), QStringLiteral("Verze: 1.3"));
    QCOMPARE(view.Panels.value(4), QStringLiteral("Zdroj: Test"));

    // Another root is refused whole: no panel of its, no row, no document to save over it.
    view.Panels.clear();
    QVERIFY_THROWS_EXCEPTION(EXmlError, Open(dokument, "<Rozpocet Mena='EUR'><STAVBA Cislo='S'/></Rozpocet>"));
    QCOMPARE(view.Panels.keys(), QList<int>({1, 5})); // the name and the cleared change mark
    QCOMPARE(dokument.Tree().RecordCount(), 0);
    // No document element is kept, so a later save has nothing to write over the file.
    QVERIFY(!dokument.Document().DocumentElement());
}

void TstKalkulaDokument::billBeforeAnyObjectIsTopLevel()
{
    TRecordingDialogService dialogs;
    TKalkulaDokument dokument;
    Open(dokument, TwoObjects);
    // The earlier file's last object key must not become a parent here.
    Open(dokument, "<Kalkula><STAVBA><SOUPIS Cislo='R'><DIL Cislo='D'/></SOUPIS>"
                   "<OBJEKT Cislo='O'/></STAVBA></Kalkula>");
    // The bill comes before any object, so it gets no parent at all; the counter restarts, giving
    // R1, and the object after it hangs on STAVBA.
    QCOMPARE(Rows(dokument.Tree(), {"KeyID", "ParentID"}), QStringList({"STAVBA|", "R1|", "D2|R1", "O3|STAVBA"}));
}

void TstKalkulaDokument::subjects_data()
{
    // The subject's Typ is matched case-sensitively: only the exact upper-case client and designer
    // names are recognised, and anything else, including no Typ, gives the contractor.
    QTest::addColumn<QByteArray>("typ");
    QTest::addColumn<int>("kind");
    QTest::newRow("client") << QByteArray("Typ='OBJEDNATEL'") << int(TKontaktKind::Investor);
    QTest::newRow("designer") << QByteArray("Typ='PROJEKTANT'") << int(TKontaktKind::Projektant);
    QTest::newRow("designer in another case is the contractor") << QByteArray("Typ='Projektant'")
                                                                << int(TKontaktKind::Zhotovitel);
    QTest::newRow("contractor") << QByteArray("Typ='ZHOTOVITEL'") << int(TKontaktKind::Zhotovitel);
    QTest::newRow("no kind is the contractor") << QByteArray() << int(TKontaktKind::Zhotovitel);
}

void TstKalkulaDokument::subjects()
{
    QFETCH(QByteArray, typ);
    QFETCH(int, kind);
    TRecordingDialogService dialogs;
    TRecordingView view;
    TKalkulaDokument dokument(&view);
    Open(dokument, "<Kalkula><STAVBA Cislo='S'><SUBJEKT " + typ
             + " ICO='12345678' DIC='CZ12345678' Nazev='Stavby Hruška s.r.o.' Adresa='Polní 5' PSC='256 01'"
               " Misto='Benešov' Stat='ČR' Kontakt='Jan Hruška' Telefon='+420 600 000 000' email='x'/>"
               "</STAVBA></Kalkula>");
    QCOMPARE(view.Kontakty.size(), 1);
    const TRecordingView::TKontakt& kontakt = view.Kontakty.first();
    QCOMPARE(int(kontakt.Kind), kind);
    // The values follow the order ICO, DIC, Nazev, Adresa, PSC, Misto, Stat, Kontakt, Telefon and
    // a last one; the lower-case email attribute leaves that last value empty.
    QCOMPARE(kontakt.Values,
             QStringList({"12345678", "CZ12345678", "Stavby Hruška s.r.o.", "Polní 5", "256 01", "Benešov", "ČR",
                          "Jan Hruška", "+420 600 000 000", ""}));
    QCOMPARE(kontakt.NodeIndex, 1); // after the construction's row
    QCOMPARE(QByteArray(dokument.NodeList().GetNode(1).name()), QByteArray("SUBJEKT"));
    // Reading subjects at load does not mark the document as changed.
    QVERIFY(!dokument.Modified());
}

void TstKalkulaDokument::fieldThatCannotTakeItsValueWarns_data()
{
    // Each row sets the same PoradoveCislo text on an item and on its quantity line; none of them
    // is a whole number the field can take, and an empty QByteArray leaves the attribute out.
    QTest::addColumn<QByteArray>("poradi");
    QTest::newRow("absent") << QByteArray();
    QTest::newRow("empty") << QByteArray("PoradoveCislo=''");
    QTest::newRow("not a whole number") << QByteArray("PoradoveCislo='1.5'");
    QTest::newRow("letters") << QByteArray("PoradoveCislo='první'");
}

void TstKalkulaDokument::fieldThatCannotTakeItsValueWarns()
{
    QFETCH(QByteArray, poradi);
    TRecordingDialogService dialogs;
    TKalkulaDokument dokument;
    Open(dokument, "<Kalkula><STAVBA><SOUPIS><DIL><POLOZKA " + poradi
             + " UID='P1' Nazev='Výkop'><VYMERA " + poradi + " Popis='Řádek'/></POLOZKA>"
               "<POLOZKA PoradoveCislo='2' UID='P2'/></DIL></SOUPIS></STAVBA></Kalkula>");
    QVERIFY(dialogs.Boxes.isEmpty()); // the load does not read items
    // The tree row at index 2 is the part, and column 7 gives its node index for GetNode.
    dokument.NactiDil(dokument.NodeList().GetNode(dokument.Tree().Value(2, 7).toInt()));
    dokument.NactiPolozku();

    // Each warning joins the reading method, the attribute and the field error with CRLF; the item
    // and its quantity line each give one.
    const QString item = QStringLiteral("Chyba v TFrmMain.PrectiPolozku\r\nZpracování atributu PoradoveCislo\r\n"
                                        "Invalid value for field 'PoradoveCislo'");
    const QString line = QStringLiteral("Chyba v TFrmMain.PrectiVVPolozky\r\nZpracování atributu PoradoveCislo\r\n"
                                        "Invalid value for field 'PoradoveCislo'");
    QCOMPARE(dialogs.Texts(), QStringList({item, line}));
    QCOMPARE(dialogs.Boxes.first().Caption, QStringLiteral("QOR"));
    QCOMPARE(dialogs.Boxes.first().Icon, TDialogService::TIcon::Warning);
    // The bad field stays null while the rest of the record is read, and the second item loads
    // normally.
    QCOMPARE(Rows(dokument.Pol(), {"PoradoveCislo", "UID", "Nazev"}), QStringList({"|P1|Výkop", "2|P2|"}));
    QVERIFY(dokument.Pol().Value(0, 0).isNull());
    QCOMPARE(Rows(dokument.VV(), {"PoradoveCislo", "Popis"}), QStringList({"|Řádek"}));
}

void TstKalkulaDokument::longTextsAreCutInTheRecordsOnly()
{
    TRecordingDialogService dialogs;
    TKalkulaDokument dokument;
    // That makes 590 BMP characters plus 10 outside it: 600 code points but 610 UTF-16 units.
    const QString name = QString(590, u'ž') + QStringLiteral("😀😀😀😀😀😀😀😀😀😀");
    QCOMPARE(name.toUcs4().size(), 600);
    const QByteArray attr = name.toUtf8();
    Open(dokument, "<Kalkula><STAVBA Nazev='" + attr + "'><SOUPIS><DIL><POLOZKA PoradoveCislo='1' Nazev='" + attr
             + "' Typ='Normální'/></DIL></SOUPIS></STAVBA></Kalkula>");
    // Tree text is cut to 500 code points; since the first 590 are single units, left(500) is the
    // same string.
    QCOMPARE(dokument.Tree().Value(0, 5).toString(), name.left(500));
    dokument.NactiDil(dokument.NodeList().GetNode(2));
    QCOMPARE(dokument.Pol().Value(0, 4).toString(), name.left(300));
    // The item Typ keeps only its first character, so 'Normální' becomes 'N'.
    QCOMPARE(dokument.Pol().Value(0, 3).toString(), QStringLiteral("N"));
    QCOMPARE(GetAttributeText(dokument.NodeList().GetNode(0), "Nazev"), name);
    // Whole from the element, for an export.
    QCOMPARE(dokument.Tree().WholeText(0, 5), name);
    QCOMPARE(dokument.Pol().WholeText(0, 4), name);

    // Code points, not UTF-16 units: a character outside the BMP counts once.
    const QString wide = QString(10, u'a') + QStringLiteral("😀").repeated(300);
    // With 10 'a' plus 10 emoji the result is 20 code points, though 30 UTF-16 units.
    QCOMPARE(CutToCodePoints(wide, 20), QString(10, u'a') + QStringLiteral("😀").repeated(10));
}

void TstKalkulaDokument::focusingAPartReadsItemsClassificationAndQuantities()
{
    TRecordingDialogService dialogs;
    TRecordingView view;
    TKalkulaDokument dokument(&view);
    Open(dokument, Bill);
    // Classification entries, items and costs make no tree rows; only the construction, object,
    // bill and three parts do, including the empty part.
    QCOMPARE(Rows(dokument.Tree(), {"KeyID", "Cislo", "Node"}),
             QStringList({"STAVBA|S|0", "O1|O|1", "R2|R|2", "D3|1|3", "D4|2|4", "D5|3|5"}));

    dokument.NactiDil(dokument.NodeList().GetNode(3));
    QCOMPARE(dokument.ReadMode(), int(TKalkulaDokument::rmItems));
    QCOMPARE(view.PolozkaPopis, QStringLiteral("Popis písku")); // the last item's, until one is focused
    // Both items are appended to the node list after the six tree rows, as 6 and 7. "12,5" becomes
    // 12.5 and "1.5E-3" becomes 0.0015, while Typ "PRÁCE" is cut to "P" and ObchNazevAN "a" reads
    // false.
    QCOMPARE(Rows(dokument.Pol(),
                  {"PoradoveCislo", "UID", "Cislo", "Typ", "Nazev", "MJ", "Mnozstvi", "JHmotnost", "JCena", "Cena",
                   "PolozkaZatrideniUID", "ObchNazevAN", "node"}),
             QStringList({"1|P1|111|P|Výkop|m3|12.5|0|100.5|1256.25|C|false|6",
                          "2|P2||M|Písek||0|0.0015|0|0||true|7"}));
    QCOMPARE(dokument.Pol().RecNo(), 0);
    // All six entries load in document order. ParentUID comes from the nesting, not the attribute:
    // B gets A despite "jiný", and C gets B without any attribute, while top-level entries keep
    // their own value.
    QCOMPARE(Rows(dokument.Zatrideni(), {"PolozkaZatrideniUID", "ParentUID", "Typ", "Nazev", "Popis"}),
             QStringList({"A||C|Třída A|Popis A", "B|A|K|Třída B|Popis B", "C|B|P|Třída C|",
                          "SELF|SELF|D|Sama sobě rodičem|", "X|Y|O|Cyklus X|", "Y|X|O|Cyklus Y|"}));

    // The current record is 0, so P1's quantity lines and classification chain are read.
    dokument.NactiPolozku();
    QCOMPARE(view.PolozkaPopis, QString()); // a comment before the text: empty description
    QCOMPARE(Rows(dokument.VV(), {"PoradoveCislo", "Popis", "Vyraz", "Hodnota", "Typ"}),
             QStringList({"1|Jáma|2.5*5|12.5|N", "2|Rezerva|0|0|X"}));
    // The chain runs from the item's own UID up to the top entry.
    QCOMPARE(dokument.ZatrideniFilter(), QStringList({"C", "B", "A"}));
    QCOMPARE(Rows(dokument.Zatrideni(), {"PolozkaZatrideniUID"}, true), QStringList({"A", "B", "C"}));

    // P2 has no VYMERA children, so focusing it empties the quantities.
    dokument.Pol().MoveTo(1);
    dokument.NactiPolozku();
    QCOMPARE(view.PolozkaPopis, QStringLiteral("Popis písku"));
    QCOMPARE(dokument.VV().RecordCount(), 0);

    // Another part: item entries are replaced, not added.
    const int count = dokument.NodeList().Count();
    dokument.NactiDil(dokument.NodeList().GetNode(4));
    // Part 1's two item entries are removed and part 2's one item is added, so the list shrinks by
    // one, and P3 reuses index 6.
    QCOMPARE(dokument.NodeList().Count(), count - 1);
    QCOMPARE(Rows(dokument.Pol(), {"UID", "node"}), QStringList({"P3|6"}));
    QVERIFY(dialogs.Boxes.isEmpty());
}

void TstKalkulaDokument::classificationChain_data()
{
    QTest::addColumn<QString>("uid");
    QTest::addColumn<QStringList>("visible");
    // A cycle is followed until an entry repeats, so X shows X and Y only; an unknown or empty UID
    // shows nothing.
    QTest::newRow("nested chain up to the top") << "C" << QStringList({"A", "B", "C"});
    QTest::newRow("top-level entry") << "A" << QStringList({"A"});
    QTest::newRow("entry that is its own parent") << "SELF" << QStringList({"SELF"});
    QTest::newRow("cycle stops after the second") << "X" << QStringList({"X", "Y"});
    QTest::newRow("unknown UID") << "NENI" << QStringList();
    QTest::newRow("item without a UID") << "" << QStringList();
}

void TstKalkulaDokument::classificationChain()
{
    QFETCH(QString, uid);
    QFETCH(QStringList, visible);
    TRecordingDialogService dialogs;
    TKalkulaDokument dokument;
    Open(dokument, Bill);
    dokument.NactiDil(dokument.NodeList().GetNode(3));
    // The filter is called directly with the row's UID, independent of any focused item.
    dokument.FiltrujZatrideni(uid);
    QCOMPARE(Rows(dokument.Zatrideni(), {"PolozkaZatrideniUID"}, true), visible);
    QCOMPARE(dokument.Zatrideni().VisibleCount(), int(visible.size()));
}

void TstKalkulaDokument::partWithoutItems()
{
    TRecordingDialogService dialogs;
    TRecordingView view;
    TKalkulaDokument dokument(&view);
    Open(dokument, Bill);
    dokument.NactiDil(dokument.NodeList().GetNode(3));
    dokument.NactiPolozku();
    dokument.NactiDil(dokument.NodeList().GetNode(5));
    dokument.NactiPolozku();
    QCOMPARE(dokument.Pol().RecordCount(), 0);
    // With no records the current record is -1, so NactiPolozku has no item: it leaves VV empty
    // and the classification unfiltered.
    QCOMPARE(dokument.Pol().RecNo(), -1);
    QCOMPARE(dokument.VV().RecordCount(), 0);
    QCOMPARE(dokument.Zatrideni().VisibleCount(), 6); // unfiltered
    QVERIFY(dialogs.Boxes.isEmpty());
}

void TstKalkulaDokument::focusingABillTwiceGivesTheSameCosts()
{
    TRecordingDialogService dialogs;
    TRecordingView view;
    TKalkulaDokument dokument(&view);
    Open(dokument, Bill);
    // Node 2 is the bill, whose two ON children become costs at node indexes 6 and 7.
    const pugi::xml_node bill = dokument.NodeList().GetNode(2);
    dokument.NactiNaklady(bill);
    const QStringList costs = Rows(dokument.VRN(), {"UID", "Nazev", "SazbaDPH", "Cena", "Typ", "node"});
    QCOMPARE(costs, QStringList({"N1|Zařízení staveniště|21|1000|VN|6", "N2|Kompletační činnost|21|250.5|ON|7"}));
    // After reading, the view shows the last cost's description.
    QCOMPARE(view.VRNPopis, QStringLiteral("Koordinace"));
    const int count = dokument.NodeList().Count();

    dokument.NactiDil(dokument.NodeList().GetNode(3)); // items come after the costs in the list
    dokument.NactiNaklady(bill);
    QCOMPARE(Rows(dokument.VRN(), {"UID", "Nazev", "SazbaDPH", "Cena", "Typ"}),
             QStringList({"N1|Zařízení staveniště|21|1000|VN", "N2|Kompletační činnost|21|250.5|ON"}));
    // The list first holds six tree rows and two costs (8). The reread drops the old cost entries
    // and appends new ones after the two items, giving 10.
    QCOMPARE(dokument.NodeList().Count(), count + 2); // the two items stay, the costs do not double
    QCOMPARE(dokument.VRN().RecNo(), 0);
    // Column 5 of record 1 points at the freshly added node, which is still N2.
    QCOMPARE(GetAttributeText(dokument.NodeList().GetNode(dokument.VRN().Value(1, 5).toInt()), "UID"),
             QStringLiteral("N2"));

    // The description comes from the current record, 0, so it shows N1's text.
    dokument.NactiPopisNakladu();
    QCOMPARE(view.VRNPopis, QStringLiteral("Buňky"));
    QVERIFY(dialogs.Boxes.isEmpty());
}

void TstKalkulaDokument::nodeList()
{
    TRecordingDialogService dialogs;
    TXmlDocument document;
    // "ON" appears in two cases among the children, for DeleteByName below.
    document.LoadFromData("<a><ON n='1'/><on n='2'/><POLOZKA n='3'/><ON n='4'/></a>");
    TNodeList list;
    for (pugi::xml_node n : document.DocumentElement().children()) {
        const int next = list.Count();
        // AddNode returns the new entry's index, which is the count before adding.
        QCOMPARE(list.AddNode(n), next);
    }

    QVERIFY(!list.GetNode(4));
    QVERIFY(!list.GetNode(-1));
    // An index out of range returns a null node and reports the bad index through the dialog
    // service.
    QCOMPARE(dialogs.Texts(), QStringList({"TNodeList.GetNode index mimo rozsah 4",
                                           "TNodeList.GetNode index mimo rozsah -1"}));

    // Both "ON" and "on" go, leaving only the POLOZKA, so the name match ignores case.
    list.DeleteByName("ON");
    QCOMPARE(list.Count(), 1);
    QCOMPARE(QByteArray(list.GetNode(0).attribute("n").value()), QByteArray("3"));
}

void TstKalkulaDokument::failedLoadLeavesEmptyTables()
{
    TRecordingDialogService dialogs;
    TRecordingView view;
    TKalkulaDokument dokument(&view);
    Open(dokument, Bill);
    dokument.NactiDil(dokument.NodeList().GetNode(3));
    dokument.NastavZmenu(true);
    // STAVBA is never closed, so parsing fails.
    const QString broken = Write(QStringLiteral("rozbity.Kalkula"), "<Kalkula>\n<STAVBA>\n</Kalkula>");
    QVERIFY_THROWS_EXCEPTION(EXmlError, dokument.OtevriSoubor(broken));
    // The failed file still becomes the document's file name and shows in panel 1.
    QCOMPARE(dokument.FileName(), broken);
    QCOMPARE(view.Panels.value(1), QStringLiteral("rozbity.Kalkula"));
    QCOMPARE(view.Panels.value(5), QString());
    // The change mark set just before is cleared even though the load failed.
    QVERIFY(!dokument.Modified());
    for (TRecordTable* table : {&dokument.Tree(), &dokument.Pol(), &dokument.VRN(), &dokument.Zatrideni(), &dokument.VV()})
        QCOMPARE(table->RecordCount(), 0);
    QCOMPARE(dokument.NodeList().Count(), 0);
}

void TstKalkulaDokument::focusWalkAddsNoTreeRows()
{
    TRecordingDialogService dialogs;
    TRecordingView view;
    TKalkulaDokument dokument(&view);
    // A bill nested in a bill, a subject and a stray description in a bill.
    Open(dokument, "<Kalkula><STAVBA><OBJEKT><SOUPIS Cislo='R1'><ZPOPIS>bez třídy</ZPOPIS>"
                   "<SUBJEKT Typ='OBJEDNATEL' Nazev='X'/><SOUPIS Cislo='R2'/><ON UID='N'/></SOUPIS>"
                   "</OBJEKT></STAVBA></Kalkula>");
    QCOMPARE(dokument.Tree().RecordCount(), 4);
    const int nodes = dokument.NodeList().Count();
    view.Kontakty.clear();
    // Reading the costs of R1 (node 2) takes only its ON child: the nested bill, the subject and
    // the stray ZPOPIS add no rows, no contacts and no node entries.
    dokument.NactiNaklady(dokument.NodeList().GetNode(2));
    QCOMPARE(dokument.Tree().RecordCount(), 4);
    QCOMPARE(dokument.NodeList().Count(), nodes + 1);
    QVERIFY(view.Kontakty.isEmpty());
    QCOMPARE(Rows(dokument.VRN(), {"UID"}), QStringList({"N"}));
}

void TstKalkulaDokument::deepNestingDoesNotOverflow()
{
    TRecordingDialogService dialogs;
    TKalkulaDokument dokument;
    // 200000 nested unknown elements between STAVBA and OBJEKT; a walk using one stack frame per
    // level could exhaust the stack at this depth.
    const int depth = 200000;
    Open(dokument, "<Kalkula><STAVBA>" + QByteArray("<X>").repeated(depth) + "<OBJEKT Cislo='hluboko'/>"
             + QByteArray("</X>").repeated(depth) + "</STAVBA></Kalkula>");
    // The unknown X elements make no rows, and the object is still found beneath them.
    QCOMPARE(Rows(dokument.Tree(), {"KeyID", "Cislo"}), QStringList({"STAVBA|", "O1|hluboko"}));
}

// The class is declared in this .cpp with Q_OBJECT, so its moc output is included here; the tests
// run without a GUI application.
QTEST_GUILESS_MAIN(TstKalkulaDokument)
#include "tst_kalkuladokument.moc"
