// Two versions of a bill: pairing, differences, prices carried over. Each
// case is a small pair of files with the fault planted; money is reckoned
// here from the texts in whole numbers.

#include "TDesetinneOrakulum.h"
#include "TRecordingDialogService.h"
#include "TTestFiles.h"
#include "common/EUpozorneniAbort.h"
#include "document/TKalkulaDokument.h"
#include "document/XmlNodeAccess.h"
#include "versions/TPorovnani.h"
#include "versions/TPrevzetiCen.h"

#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

namespace
{

/// Items (one per line) in DIL 1 of SOUPIS R1 of OBJEKT O1, and costs of that bill.
QByteArray Soubor(const QString& polozky, const QString& naklady = QString())
{
    return QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                          "<Kalkula><STAVBA Cislo=\"S\" Nazev=\"Stavba\">\n"
                          "<OBJEKT Cislo=\"O1\" Nazev=\"Objekt\"><SOUPIS Cislo=\"R1\" Nazev=\"Soupis\">\n"
                          "<DIL Cislo=\"1\" Nazev=\"Díl\">\n%1\n</DIL>\n%2\n"
                          "</SOUPIS></OBJEKT></STAVBA></Kalkula>\n")
        .arg(polozky, naklady)
        .toUtf8();
}

/// One open version in a folder of its own.
class TVerze
{
public:
    explicit TVerze(const QByteArray& xml)
    {
        Cesta = FDir.filePath(QStringLiteral("verze.Kalkula"));
        if (!TTestFiles::WriteFile(Cesta, xml))
            qFatal("cannot write the test file");
        Dokument.OtevriSoubor(Cesta);
        Dokument.OnZmena = [this](const TZmena& zmena) { Zmeny.push_back(zmena); };
    }
    pugi::xml_node Prvek(const char* uid)
    {
        return Dokument.Document()
            .Dom()
            .select_node(QStringLiteral("//*[@UID='%1']").arg(QLatin1String(uid)).toUtf8().constData())
            .node();
    }

    QTemporaryDir FDir;
    QString Cesta;
    TKalkulaDokument Dokument;
    std::vector<TZmena> Zmeny;
};

/// The differences as the command prints them, but its element's UID or
/// number where a cell is empty, so that a row says what it is about.
QStringList Radky(const TPorovnani::TVysledek& v)
{
    QStringList radky;
    for (const TPorovnani::TRozdil& r : v.Rozdily)
        radky << QStringList { TPorovnani::Slovo(r.Druh), r.Uid, r.Objekt, r.Soupis, r.Dil, r.Cislo, r.StaraHodnota,
            r.NovaHodnota, r.Naklad ? QStringLiteral("ON") : QStringLiteral("POLOZKA") }
                     .join(u'|');
    return radky;
}

/// Each pair as "old Cislo>new Cislo:rule", in the new version's order.
QStringList Pary(const TPorovnani::TVysledek& v)
{
    QStringList pary;
    for (const TParovani::TPar& p : v.Polozky.Pary)
        pary << GetAttributeText(v.StarePolozky.Prvky[static_cast<size_t>(p.Stary)].Element, "Cislo") + u'>'
                + GetAttributeText(v.NovePolozky.Prvky[static_cast<size_t>(p.Novy)].Element, "Cislo") + u':'
                + TParovani::NazevPravidla(p.Pravidlo);
    return pary;
}

/// The line without the attributes a carry may write.
QByteArray BezCen(QByteArray radek)
{
    static const QRegularExpression ceny(QStringLiteral(" (JCena|Cena|ObchNazev)=\"[^\"]*\""));
    return QString::fromUtf8(radek).remove(ceny).toUtf8();
}

// One planted difference of each kind, by UID: A quantity ("10.0" is "10"
// and stays equal), B quantity, C unit, D name and description, E removed,
// F added, G unit price, H with two old items of one UID at two prices and
// two new ones that nothing else tells apart: which price is whose cannot be
// known; costs: N1 price, N2 text, N3 removed, N4 added.
const char* const StaraKazdy
    = R"(<POLOZKA UID="A" Cislo="1" Nazev="Výkop" MJ="m3" Mnozstvi="10" JCena="12.50" Cena="125"/>
<POLOZKA UID="B" Cislo="2" Nazev="Zásyp" MJ="m3" Mnozstvi="1.50" JCena="849.15" Cena="1273.725"/>
<POLOZKA UID="C" Cislo="3" Nazev="Beton" MJ="m2" Mnozstvi="4" JCena="100" Cena="400"/>
<POLOZKA UID="D" Cislo="4" Nazev="Omítka" MJ="m2" Mnozstvi="3" JCena="7" Cena="21"><PPOPIS>Vápenná</PPOPIS></POLOZKA>
<POLOZKA UID="E" Cislo="5" Nazev="Zbytek" MJ="kus" Mnozstvi="1" JCena="5" Cena="5"/>
<POLOZKA UID="G" Cislo="7" Nazev="Nátěr" MJ="m2" Mnozstvi="2" JCena="3.5" Cena="7"/>
<POLOZKA UID="H" Cislo="8" Nazev="Dvojče" MJ="kus" Mnozstvi="1" JCena="1" Cena="1"/>
<POLOZKA UID="H" Cislo="8" Nazev="Dvojče" MJ="kus" Mnozstvi="1" JCena="2" Cena="2"/>)";
const char* const NovaKazdy
    = R"(<POLOZKA UID="A" Cislo="1" Nazev="Výkop" MJ="m3" Mnozstvi="10.0" JCena="12.5" Cena="0"/>
<POLOZKA UID="B" Cislo="2" Nazev="Zásyp" MJ="m3" Mnozstvi="2.5" JCena="849.15" Cena="0"/>
<POLOZKA UID="C" Cislo="3" Nazev="Beton" MJ="m3" Mnozstvi="4" JCena="100" Cena="0"/>
<POLOZKA UID="D" Cislo="4" Nazev="Omítka&#9;vnitřní" MJ="m2" Mnozstvi="3" JCena="7" Cena="0"><PPOPIS>Vápenocementová</PPOPIS></POLOZKA>
<POLOZKA UID="F" Cislo="6" Nazev="Nová" MJ="kus" Mnozstvi="1" Cena="0"/>
<POLOZKA UID="G" Cislo="7" Nazev="Nátěr" MJ="m2" Mnozstvi="2" JCena="3.75" Cena="7.5"/>
<POLOZKA UID="H" Cislo="8" Nazev="Dvojče" MJ="kus" Mnozstvi="1" Cena="0"/>
<POLOZKA UID="H" Cislo="8" Nazev="Dvojče" MJ="kus" Mnozstvi="1" Cena="0"/>)";
const char* const StareNaklady = R"(<ON UID="N1" Nazev="Zařízení" Cena="1000.5" SazbaDPH="21" Typ="VN"/>
<ON UID="N2" Nazev="Doprava" Cena="10" SazbaDPH="21" Typ="ON"/>
<ON UID="N3" Nazev="Zrušený" Cena="1" SazbaDPH="21" Typ="ON"/>)";
const char* const NoveNaklady = R"(<ON UID="N1" Nazev="Zařízení" Cena="1000.50" SazbaDPH="21" Typ="VN"/>
<ON UID="N2" Nazev="Doprava materiálu" Cena="10" SazbaDPH="21" Typ="ON"/>
<ON UID="N4" Nazev="Nový" Cena="0" SazbaDPH="21" Typ="ON"/>)";

// The bill R1 of object O1 moved to object O2 in the new version.
QByteArray Presunuty(bool presunuty, bool uid)
{
    const QString polozka = uid
        ? QStringLiteral(
            "<POLOZKA UID=\"P1\" Cislo=\"1\" Nazev=\"Výkop\" MJ=\"m3\" Mnozstvi=\"1\" JCena=\"2\" Cena=\"2\"/>")
        : QStringLiteral("<POLOZKA Cislo=\"1\" Nazev=\"Výkop\" MJ=\"m3\" Mnozstvi=\"1\" JCena=\"2\" Cena=\"2\"/>");
    const QString soupis = QStringLiteral("<SOUPIS Cislo=\"R1\"><DIL Cislo=\"1\">%1</DIL></SOUPIS>").arg(polozka);
    return QStringLiteral(
        "<Kalkula><STAVBA><OBJEKT Cislo=\"O1\">%1</OBJEKT><OBJEKT Cislo=\"O2\">%2</OBJEKT></STAVBA></Kalkula>")
        .arg(presunuty ? QString() : soupis, presunuty ? soupis : QString())
        .toUtf8();
}

} // namespace

class TstPorovnani : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void differences_data();
    void differences();
    void theCommandsExitCodes_data();
    void theCommandsExitCodes();
    void comparePrintsOneLineADifference();
    void carryAgainstDecimals();
    void carryKeepsThePriceText_data();
    void carryKeepsThePriceText();
    void carryChangesOnlyPricesOfPairedItems();
    void carryIsOneStepAndRefusedWhole();
};

void TstPorovnani::differences_data()
{
    QTest::addColumn<QByteArray>("stara");
    QTest::addColumn<QByteArray>("nova");
    QTest::addColumn<QStringList>("rozdily");
    QTest::addColumn<QStringList>("pary");

    QTest::newRow("one of each kind")
        << Soubor(StaraKazdy, StareNaklady) << Soubor(NovaKazdy, NoveNaklady)
        << QStringList { "MNOZSTVI|B|O1|R1|1|2|1.50|2.5|POLOZKA", "MJ|C|O1|R1|1|3|m2|m3|POLOZKA",
               "TEXT|D|O1|R1|1|4|Omítka|Omítka\tvnitřní|POLOZKA", "TEXT|D|O1|R1|1|4|Vápenná|Vápenocementová|POLOZKA",
               "PRIDANA|F|O1|R1|1|6||Nová|POLOZKA", "CENA|G|O1|R1|1|7|3.5|3.75|POLOZKA",
               "NEJEDNOZNACNA|H|O1|R1|1|8||Dvojče|POLOZKA", "NEJEDNOZNACNA|H|O1|R1|1|8||Dvojče|POLOZKA",
               "ODEBRANA|E|O1|R1|1|5|Zbytek||POLOZKA", "NEJEDNOZNACNA|H|O1|R1|1|8|Dvojče||POLOZKA",
               "NEJEDNOZNACNA|H|O1|R1|1|8|Dvojče||POLOZKA", "TEXT|N2|O1|R1|||Doprava|Doprava materiálu|ON",
               "PRIDANA|N4|O1|R1||||Nový|ON", "ODEBRANA|N3|O1|R1|||Zrušený||ON" }
        << QStringList { "1>1:UID", "2>2:UID", "3>3:UID", "4>4:UID", "7>7:UID" };

    // The twins of one UID pair in their order: each is the same as the one
    // in its place on the other side.
    QTest::newRow("a file with itself") << Soubor(StaraKazdy, StareNaklady) << Soubor(StaraKazdy, StareNaklady)
                                        << QStringList {}
                                        << QStringList { "1>1:UID", "2>2:UID", "3>3:UID", "4>4:UID", "5>5:UID",
                                               "7>7:UID", "8>8:UID", "8>8:UID" };

    // Twins alike on each side (one item listed twice in both versions): any
    // pairing gives the same, so they pair, and the change shows on each.
    QTest::newRow("twins alike on each side")
        << Soubor(R"(<POLOZKA UID="H" Cislo="8" Nazev="Dvojče" MJ="kus" Mnozstvi="1" JCena="1" Cena="1"/>
<POLOZKA UID="H" Cislo="8" Nazev="Dvojče" MJ="kus" Mnozstvi="1" JCena="1" Cena="1"/>)", "")
        << Soubor(R"(<POLOZKA UID="H" Cislo="8" Nazev="Dvojče" MJ="kus" Mnozstvi="2" JCena="1" Cena="2"/>
<POLOZKA UID="H" Cislo="8" Nazev="Dvojče" MJ="kus" Mnozstvi="2" JCena="1" Cena="2"/>)", "")
        << QStringList { "MNOZSTVI|H|O1|R1|1|8|1|2|POLOZKA", "MNOZSTVI|H|O1|R1|1|8|1|2|POLOZKA" }
        << QStringList { "8>8:UID", "8>8:UID" };

    // Without UIDs: by number and MJ, then by the name folded (case,
    // diacritics, spacing). Two items of one number are told apart by their
    // names; an MJ change makes another item.
    QTest::newRow("without UIDs") << Soubor(
        R"(<POLOZKA Cislo="1" Nazev="Výkop" MJ="m3" Mnozstvi="1" JCena="1" Cena="1"/>
<POLOZKA Cislo="2" Nazev="Zdivo   z cihel" MJ="m2" Mnozstvi="1" JCena="1" Cena="1"/>
<POLOZKA Cislo="3" Nazev="Příčka" MJ="m2" Mnozstvi="1" JCena="1" Cena="1"/>
<POLOZKA Cislo="3" Nazev="Stěna" MJ="m2" Mnozstvi="1" JCena="1" Cena="1"/>
<POLOZKA Cislo="4" Nazev="Beton" MJ="m2" Mnozstvi="1" JCena="1" Cena="1"/>)")
                                  << Soubor(R"(<POLOZKA Cislo="1" Nazev="Výkop" MJ="m3" Mnozstvi="1.000" Cena="0"/>
<POLOZKA Cislo="22" Nazev="ZDIVO Z CIHEL" MJ="m2" Mnozstvi="2" Cena="0"/>
<POLOZKA Cislo="3" Nazev="stena" MJ="m2" Mnozstvi="1" Cena="0"/>
<POLOZKA Cislo="3" Nazev="pricka" MJ="m2" Mnozstvi="1" Cena="0"/>
<POLOZKA Cislo="4" Nazev="Beton" MJ="m3" Mnozstvi="1" Cena="0"/>)")
                                  << QStringList { "CENA||O1|R1|1|1|1||POLOZKA", "MNOZSTVI||O1|R1|1|22|1|2|POLOZKA",
                                         "TEXT||O1|R1|1|22|Zdivo   z cihel|ZDIVO Z CIHEL|POLOZKA",
                                         "CENA||O1|R1|1|22|1||POLOZKA", "TEXT||O1|R1|1|3|Stěna|stena|POLOZKA",
                                         "CENA||O1|R1|1|3|1||POLOZKA", "TEXT||O1|R1|1|3|Příčka|pricka|POLOZKA",
                                         "CENA||O1|R1|1|3|1||POLOZKA", "PRIDANA||O1|R1|1|4||Beton|POLOZKA",
                                         "ODEBRANA||O1|R1|1|4|Beton||POLOZKA" }
                                  << QStringList { "1>1:číslo", "2>22:název", "3>3:název", "3>3:název" };

    // Costs without UIDs: by their bill, kind and folded name.
    QTest::newRow("costs without UIDs")
        << Soubor(QString(), R"(<ON Nazev="Zařízení staveniště" Cena="100" SazbaDPH="21" Typ="VN"/>
<ON Nazev="Doprava" Cena="5" SazbaDPH="21" Typ="ON"/>)")
        << Soubor(QString(), R"(<ON Nazev="ZARIZENI  STAVENISTE" Cena="120.00" SazbaDPH="21" Typ="VN"/>
<ON Nazev="Doprava" Cena="5" SazbaDPH="21" Typ="VN"/>)")
        << QStringList { "TEXT||O1|R1|||Zařízení staveniště|ZARIZENI  STAVENISTE|ON", "CENA||O1|R1|||100|120.00|ON",
               "PRIDANA||O1|R1||||Doprava|ON", "ODEBRANA||O1|R1|||Doprava||ON" }
        << QStringList {};

    // A moved bill is another place: with UIDs its items pair, without they
    // are removed and added.
    QTest::newRow("moved bill with UIDs")
        << Presunuty(false, true) << Presunuty(true, true) << QStringList {} << QStringList { "1>1:UID" };
    QTest::newRow("moved bill without UIDs")
        << Presunuty(false, false) << Presunuty(true, false)
        << QStringList { "PRIDANA||O2|R1|1|1||Výkop|POLOZKA", "ODEBRANA||O1|R1|1|1|Výkop||POLOZKA" } << QStringList {};
}

void TstPorovnani::differences()
{
    QFETCH(QByteArray, stara);
    QFETCH(QByteArray, nova);
    QFETCH(QStringList, rozdily);
    QFETCH(QStringList, pary);
    TVerze s(stara), n(nova);
    const TPorovnani::TVysledek v = TPorovnani::Porovnej(s.Dokument, n.Dokument);
    QStringList ocekavane = rozdily, skutecne = Radky(v);
    ocekavane.sort();
    skutecne.sort();
    QCOMPARE(skutecne, ocekavane);
    QCOMPARE(Pary(v), pary);
}

void TstPorovnani::theCommandsExitCodes_data()
{
    QTest::addColumn<QStringList>("argumenty");
    QTest::addColumn<int>("kod");
    // STARA, NOVA: the versions of one of each kind; CISTA: the old one
    // without the ambiguous twins; NEOCENENA: that without its prices.
    QTest::newRow("compare a file with itself") << QStringList { "compare", "CISTA", "CISTA" } << 0;
    QTest::newRow("compare differing versions") << QStringList { "compare", "STARA", "NOVA" } << 1;
    QTest::newRow("compare one file") << QStringList { "compare", "STARA" } << 2;
    QTest::newRow("compare three files") << QStringList { "compare", "STARA", "NOVA", "CISTA" } << 2;
    // Not "they differ": the file cannot be read.
    QTest::newRow("compare a missing file") << QStringList { "compare", "STARA", "/neexistuje/x.Kalkula" } << 2;
    QTest::newRow("carry leaving items unpriced") << QStringList { "carry", "STARA", "NOVA", "-o", "VYSTUP" } << 1;
    QTest::newRow("carry pricing every item") << QStringList { "carry", "CISTA", "NEOCENENA", "-o", "VYSTUP" } << 0;
    QTest::newRow("carry without -o") << QStringList { "carry", "CISTA", "NEOCENENA" } << 2;
    QTest::newRow("carry with an unknown option") << QStringList { "carry", "CISTA", "NEOCENENA", "-x", "VYSTUP" } << 2;
    QTest::newRow("carry from a missing file")
        << QStringList { "carry", "/neexistuje/x.Kalkula", "NEOCENENA", "-o", "VYSTUP" } << 1;
}

void TstPorovnani::theCommandsExitCodes()
{
    QFETCH(QStringList, argumenty);
    QFETCH(int, kod);
    QTemporaryDir dir;
    const QString cista = QString::fromUtf8(StaraKazdy).section(u'\n', 0, 5);
    const std::map<QString, QByteArray> soubory {
        { QStringLiteral("STARA"), Soubor(StaraKazdy, StareNaklady) },
        { QStringLiteral("NOVA"), Soubor(NovaKazdy, NoveNaklady) },
        { QStringLiteral("CISTA"), Soubor(cista, StareNaklady) },
        { QStringLiteral("NEOCENENA"),
            Soubor(
                QString(cista).remove(QRegularExpression(QStringLiteral(" (JCena|Cena)=\"[^\"]*\""))), StareNaklady) },
    };
    for (QString& a : argumenty) {
        if (soubory.count(a)) {
            const QString cesta = dir.filePath(a + QStringLiteral(".Kalkula"));
            QVERIFY(TTestFiles::WriteFile(cesta, soubory.at(a)));
            a = cesta;
        } else if (a == u"VYSTUP") {
            a = dir.filePath(QStringLiteral("vystup.Kalkula"));
        }
    }
    const TTestFiles::TRun run = TTestFiles::Run(QStringLiteral(KALKULA_CLI), argumenty);
    QCOMPARE(run.ExitCode, kod);
    // Bad use shows the usage; a file that cannot be read, its reason.
    if (kod == 2)
        QVERIFY(run.Err.contains(argumenty.contains(QStringLiteral("/neexistuje/x.Kalkula")) ? QStringLiteral("x.Kalkula")
                                                                                          : QStringLiteral("Použití:")));
    if (argumenty.contains(QStringLiteral("-o")) && kod != 2
        && !argumenty.contains(QStringLiteral("/neexistuje/x.Kalkula"))) {
        // Saved, and what was saved opens and has every price the report promised.
        TVerze vystup(TTestFiles::ReadFile(dir.filePath(QStringLiteral("vystup.Kalkula"))));
        QCOMPARE(vystup.Dokument.Rekapitulace().Soucty(0).Neocenenych == 0, kod == 0);
    }
}

void TstPorovnani::comparePrintsOneLineADifference()
{
    TVerze s(Soubor(StaraKazdy, StareNaklady)), n(Soubor(NovaKazdy, NoveNaklady));
    const TTestFiles::TRun run = TTestFiles::Run(QStringLiteral(KALKULA_CLI), { "compare", s.Cesta, n.Cesta });
    QCOMPARE(run.ExitCode, 1);
    QStringList radky = run.Out.split(u'\n');
    QCOMPARE(radky.takeLast(), QString());
    QCOMPARE(radky.takeFirst(), QStringLiteral("Druh\tUID\tObjekt\tSoupis\tDil\tCislo\tStara\tNova\tPrvek"));
    // The tab in D's new name must not split its line.
    QStringList ocekavane = Radky(TPorovnani::Porovnej(s.Dokument, n.Dokument));
    for (QString& r : ocekavane)
        r = r.replace(u'\t', u' ').replace(u'|', u'\t');
    QCOMPARE(radky, ocekavane);
}

void TstPorovnani::carryAgainstDecimals()
{
    // Carried: a half cent (P1), a trade name (P2), tenths (P3), a quantity of
    // thousandths (P4), a discount (P5); not: a changed unit (P6), unpriced
    // before (P7), added (P8). The cost N1 gets its old price.
    TVerze s(Soubor(R"(<POLOZKA UID="P1" Cislo="1" MJ="m3" Mnozstvi="1.5" JCena="849.15" Cena="1273.725"/>
<POLOZKA UID="P2" Cislo="2" MJ="m3" Mnozstvi="10" JCena="12.50" Cena="125" ObchNazev="Bagr"/>
<POLOZKA UID="P3" Cislo="3" MJ="kus" Mnozstvi="3" JCena="0.1" Cena="0.3"/>
<POLOZKA UID="P4" Cislo="4" MJ="t" Mnozstvi="1" JCena="3.33" Cena="3.33"/>
<POLOZKA UID="P5" Cislo="5" MJ="kus" Mnozstvi="2" JCena="-3" Cena="-6"/>
<POLOZKA UID="P6" Cislo="6" MJ="m2" Mnozstvi="2" JCena="40" Cena="80"/>
<POLOZKA UID="P7" Cislo="7" MJ="kus" Mnozstvi="2" Cena="0"/>
<POLOZKA UID="P9" Cislo="9" MJ="kus" Mnozstvi="1" JCena="3.23" Cena="3.23"/>)",
        R"(<ON UID="N1" Nazev="Zařízení" Cena="1000.5" SazbaDPH="21" Typ="VN"/>)"));
    TVerze n(Soubor(R"(<POLOZKA UID="P1" Cislo="1" MJ="m3" Mnozstvi="2.5" Cena="0"/>
<POLOZKA UID="P2" Cislo="2" MJ="m3" Mnozstvi="7.125" Cena="0"/>
<POLOZKA UID="P3" Cislo="3" MJ="kus" Mnozstvi="3" Cena="0"/>
<POLOZKA UID="P4" Cislo="4" MJ="t" Mnozstvi="0.333" Cena="0"/>
<POLOZKA UID="P5" Cislo="5" MJ="kus" Mnozstvi="7" Cena="0"/>
<POLOZKA UID="P6" Cislo="6" MJ="m3" Mnozstvi="2" JCena="11" Cena="22"/>
<POLOZKA UID="P7" Cislo="7" MJ="kus" Mnozstvi="2" Cena="0"/>
<POLOZKA UID="P8" Cislo="8" MJ="kus" Mnozstvi="2" JCena="0.5" Cena="1"/>
<POLOZKA UID="P9" Cislo="9" MJ="kus" Mnozstvi="0.333333333333333" Cena="0"/>)",
        R"(<ON UID="N1" Nazev="Zařízení" Cena="0" SazbaDPH="21" Typ="VN"/>)"));
    const QString out = n.FDir.filePath(QStringLiteral("vystup.Kalkula"));
    const TTestFiles::TRun run = TTestFiles::Run(QStringLiteral(KALKULA_CLI), { "carry", s.Cesta, n.Cesta, "-o", out });
    QCOMPARE(run.ExitCode, 1); // P7 stays unpriced
    TVerze v(TTestFiles::ReadFile(out));
    const auto hodnota = [](const pugi::xml_node& prvek, const char* jmeno) {
        return TDesetinneOrakulum::Z(GetAttributeText(prvek, jmeno));
    };
    TDesetinneOrakulum polozky;
    for (const char* uid : { "P1", "P2", "P3", "P4", "P5", "P6", "P7", "P8", "P9" }) {
        const pugi::xml_node stara = s.Prvek(uid), nova = n.Prvek(uid), vystup = v.Prvek(uid);
        const bool prevzata = GetAttributeText(stara, "MJ") == GetAttributeText(nova, "MJ")
            && !GetAttributeText(stara, "JCena").isEmpty();
        if (!prevzata) {
            for (const char* a : { "JCena", "Cena", "ObchNazev" })
                QCOMPARE(GetAttributeText(vystup, a), GetAttributeText(nova, a));
            polozky = polozky + hodnota(nova, "Cena").Zaokrouhleno(2);
            continue;
        }
        const TDesetinneOrakulum cena = hodnota(nova, "Mnozstvi") * hodnota(stara, "JCena");
        QCOMPARE(GetAttributeText(vystup, "JCena"), GetAttributeText(stara, "JCena"));
        QCOMPARE(GetAttributeText(vystup, "Cena"), cena.PresnyText());
        QCOMPARE(GetAttributeText(vystup, "ObchNazev"), GetAttributeText(stara, "ObchNazev"));
        polozky = polozky + cena.Zaokrouhleno(2);
    }
    QCOMPARE(GetAttributeText(v.Prvek("N1"), "Cena"), GetAttributeText(s.Prvek("N1"), "Cena"));
    const TDesetinneOrakulum zaklad = polozky + hodnota(s.Prvek("N1"), "Cena").Zaokrouhleno(2);
    QCOMPARE(v.Dokument.Rekapitulace().Soucty(0).Polozky.Text(), polozky.Text(2));
    QVERIFY(run.Out.contains(QStringLiteral("po ") + polozky.Text(2)));
    // The command's totals of the saved file say the same.
    const TTestFiles::TRun totals = TTestFiles::Run(QStringLiteral(KALKULA_CLI), { "totals", out });
    QCOMPARE(totals.Out.split(u'\n').value(1).split(u'\t').value(3), zaklad.Text(2));
    for (const char* seznam :
        { "Změněná MJ: O1 / R1 / 1 / 6", "Neoceněná ve staré verzi: O1 / R1 / 1 / 7", "Bez páru: O1 / R1 / 1 / 8" })
        QVERIFY2(run.Out.contains(QString::fromUtf8(seznam)), seznam);
}

void TstPorovnani::carryKeepsThePriceText_data()
{
    QTest::addColumn<QString>("jcena");
    QTest::addColumn<QString>("mnozstvi");
    QTest::addColumn<QString>("zapsana");
    QTest::newRow("trailing zero") << "12.50"
                                   << "2"
                                   << "12.50";
    QTest::newRow("half a cent in the product") << "849.15"
                                                << "1.5"
                                                << "849.15";
    QTest::newRow("a tenth") << "0.1"
                             << "3"
                             << "0.1";
    QTest::newRow("fifteen digits") << "999999999.999999"
                                    << "1"
                                    << "999999999.999999";
    QTest::newRow("a discount") << "-3"
                                << "2.25"
                                << "-3";
    QTest::newRow("a decimal comma becomes a point") << "1,5"
                                                     << "2"
                                                     << "1.5";
    // Every place of the product, however many: none cut at the twelfth.
    QTest::newRow("a third of a long quantity") << "3.23" << "0.333333333333333" << "3.23";
    QTest::newRow("a double's quantity") << "1" << "0.0049999999999996" << "1";
    QTest::newRow("a double's quantity, a discount") << "-12.5" << "1.0049999999999999" << "-12.5";
    QTest::newRow("twelve places by seventeen digits") << "0.123456789012" << "12345.678901234567" << "0.123456789012";
}

void TstPorovnani::carryKeepsThePriceText()
{
    QFETCH(QString, jcena);
    QFETCH(QString, mnozstvi);
    QFETCH(QString, zapsana);
    TVerze s(Soubor(QStringLiteral("<POLOZKA UID=\"P\" MJ=\"m\" Mnozstvi=\"1\" JCena=\"%1\"/>").arg(jcena)));
    TVerze n(Soubor(QStringLiteral("<POLOZKA UID=\"P\" MJ=\"m\" Mnozstvi=\"%1\"/>").arg(mnozstvi)));
    QCOMPARE(TPrevzetiCen::Zapis(n.Dokument, TPrevzetiCen::Navrhni(TPorovnani::Porovnej(s.Dokument, n.Dokument))), 1);
    n.Dokument.Document().SaveToFile(n.Cesta);
    TVerze v(TTestFiles::ReadFile(n.Cesta));
    QCOMPARE(GetAttributeText(v.Prvek("P"), "JCena"), zapsana);
    QCOMPARE(GetAttributeText(v.Prvek("P"), "Cena"),
             (TDesetinneOrakulum::Z(mnozstvi) * TDesetinneOrakulum::Z(zapsana)).PresnyText());
}

void TstPorovnani::carryChangesOnlyPricesOfPairedItems()
{
    TVerze s(Soubor(StaraKazdy, StareNaklady)), n(Soubor(NovaKazdy, NoveNaklady));
    const QString out = n.FDir.filePath(QStringLiteral("vystup.Kalkula"));
    QCOMPARE(TTestFiles::Run(QStringLiteral(KALKULA_CLI), { "carry", s.Cesta, n.Cesta, "-o", out }).ExitCode, 1);
    const QList<QByteArray> pred = TTestFiles::ReadFile(n.Cesta).split('\n');
    const QList<QByteArray> po = TTestFiles::ReadFile(out).split('\n');
    QCOMPARE(po.size(), pred.size());
    QStringList zmenene;
    for (qsizetype i = 0; i < pred.size(); ++i) {
        if (pred[i] == po[i])
            continue;
        QCOMPARE(BezCen(po[i]), BezCen(pred[i]));
        zmenene << QString::fromUtf8(pred[i]).section(u'"', 1, 1);
    }
    // A, B, D, G paired with a price; C's unit changed; F new; H ambiguous;
    // the costs' prices are equal as decimals.
    QCOMPARE(zmenene, (QStringList { "A", "B", "D", "G" }));
    // Equal unit prices keep their bytes: A's "12.5" is the old "12.50".
    QVERIFY(po[4].startsWith("<POLOZKA UID=\"A\"") && po[4].contains("JCena=\"12.5\""));
}

void TstPorovnani::carryIsOneStepAndRefusedWhole()
{
    TRecordingDialogService dialogs;
    const QByteArray nova = Soubor(NovaKazdy, NoveNaklady);
    {
        TVerze s(Soubor(StaraKazdy, StareNaklady)), n(nova);
        QVERIFY(
            TPrevzetiCen::Zapis(n.Dokument, TPrevzetiCen::Navrhni(TPorovnani::Porovnej(s.Dokument, n.Dokument))) > 0);
        QCOMPARE(n.Zmeny.size(), size_t(1));
        n.Dokument.Obnov(n.Zmeny.front(), true);
        QCOMPARE(n.Dokument.Document().SaveToData(), nova);
    }
    // G's old price times its new quantity would pass 10^15; A's, checked
    // before it, is good: nothing is written.
    TVerze s(Soubor(QString::fromUtf8(StaraKazdy)
                        .replace(QStringLiteral("JCena=\"3.5\""), QStringLiteral("JCena=\"900000000000000\""))));
    TVerze n(nova);
    TPrevzetiCen::TNavrh navrh = TPrevzetiCen::Navrhni(TPorovnani::Porovnej(s.Dokument, n.Dokument));
    // The proposal names G with its reason before anything is written and
    // leaves it out of what the others would write.
    QCOMPARE(int(navrh.Nezapsatelne.size()), 1);
    QCOMPARE(navrh.Nezapsatelne.front().Polozka, n.Prvek("G"));
    QVERIFY2(navrh.Nezapsatelne.front().Duvod.contains(QStringLiteral("10^15")), qPrintable(navrh.Nezapsatelne.front().Duvod));
    QVERIFY(navrh.Zprava().contains(QStringLiteral("Nelze zapsat: ")));
    for (const auto& [prvek, jcena, nazev] : navrh.Polozky)
        QVERIFY(prvek != n.Prvek("G"));
    // The write keeps its own guard: handed G, it writes nothing.
    navrh.Polozky.emplace_back(n.Prvek("G"), QStringLiteral("900000000000000"), QString());
    QVERIFY_THROWS_EXCEPTION(EUpozorneniAbort, TPrevzetiCen::Zapis(n.Dokument, navrh));
    QVERIFY(n.Zmeny.empty());
    QVERIFY(!n.Dokument.Modified());
    QCOMPARE(n.Dokument.Document().SaveToData(), nova);

    // The command: nothing written, exit 3; --partial writes the others.
    const QString out = n.FDir.filePath(QStringLiteral("vystup.Kalkula"));
    TTestFiles::TRun run = TTestFiles::Run(QStringLiteral(KALKULA_CLI), { "carry", s.Cesta, n.Cesta, "-o", out });
    QCOMPARE(run.ExitCode, 3);
    QVERIFY(!QFile::exists(out));
    run = TTestFiles::Run(QStringLiteral(KALKULA_CLI), { "carry", s.Cesta, n.Cesta, "-o", out, "--partial" });
    QCOMPARE(run.ExitCode, 3);
    TVerze v(TTestFiles::ReadFile(out));
    QCOMPARE(GetAttributeText(v.Prvek("G"), "JCena"), GetAttributeText(n.Prvek("G"), "JCena"));
    QCOMPARE(GetAttributeText(v.Prvek("B"), "Cena"),
             (TDesetinneOrakulum::Z(QStringLiteral("2.5")) * TDesetinneOrakulum::Z(QStringLiteral("849.15"))).PresnyText());
}

QTEST_GUILESS_MAIN(TstPorovnani)
#include "tst_porovnani.moc"
