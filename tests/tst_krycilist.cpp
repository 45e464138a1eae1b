#include "TLibreOffice.h"
#include "TRecordingDialogService.h"
#include "TTestFiles.h"
#include "TTestSheets.h"
#include "document/TKalkulaDokument.h"
#include "document/XmlNodeAccess.h"
#include "exchange/TExport.h"
#include "exchange/TImportCen.h"
#include "exchange/TKryciList.h"
#include "exchange/TRozsah.h"
#include "exchange/TSesit.h"
#include "exchange/TTisk.h"

#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <cmath>
#include <functional>
#include <map>
#include <vector>

using namespace TTestSheets;

// The cover sheet of the print and of the workbook against a reckoning of
// the test's own in whole cents: prices with a half cent whose doubles lie
// below it (1.005, 1273.725), costs of both kinds, an item without a price,
// two VAT rates.

namespace {

// ------------------------------------------------------------ the fixture

/// An item (Typ empty) or a cost of the bill (Typ "VN" or "ON"); JCena and
/// Cena null: absent.
struct TPrice {
    const char* Uid;
    const char* Mnozstvi;
    const char* JCena;
    const char* Cena;
    int Sazba;
    const char* Typ = "";
};

struct TBill {
    const char* Objekt;
    const char* ObjektNazev;
    const char* Cislo;
    const char* Nazev;
    std::vector<TPrice> Items;
    std::vector<TPrice> Costs;
};

struct TFixture {
    bool Construction; ///< a STAVBA with its subjects and Mena around the objects
    std::vector<TBill> Bills;
};

const TFixture& Hala()
{
    static const TFixture f{true,
                            {{"SO 01",
                              "Hala",
                              "01",
                              "Stavební část",
                              {{"P1", "1.5", "849.15", "1273.725", 21},
                               {"P2", "3", "0.335", "1.005", 12},
                               {"P3", "2", nullptr, nullptr, 21}}, // not priced yet
                              {{"N1", nullptr, nullptr, "500.005", 21, "VN"}, {"N2", nullptr, nullptr, "199.995", 12, "ON"}}},
                             {"SO 02",
                              "Přípojky",
                              "02",
                              "Elektroinstalace",
                              {{"P4", "4", "2500.125", "10000.5", 21}, {"P5", "1", "0.125", "0.125", 12}},
                              {}}}};
    return f;
}

// Two objects at the top, no construction: three cents of VAT base each, whose
// VAT rounds to a cent each and to one cent together.
const TFixture& BezStavby()
{
    static const TFixture f{false,
                            {{"O1", "První", "R1", "Soupis 1", {{"Q1", "1", "0.03", "0.03", 21}}, {}},
                             {"O2", "Druhý", "R2", "Soupis 2", {{"Q2", "1", "0.03", "0.03", 21}}, {}}}};
    return f;
}

/// Prices changed from the fixture's: UID → JCena, Cena.
using TChanges = std::map<QString, std::pair<const char*, const char*>>;

QByteArray Attribute(const char* name, const char* value)
{
    return value ? QByteArray(" ") + name + "=\"" + value + '"' : QByteArray();
}

TPrice Changed(TPrice p, const TChanges& changes)
{
    const auto it = changes.find(QString::fromLatin1(p.Uid));
    if (it != changes.end()) {
        p.JCena = it->second.first;
        p.Cena = it->second.second;
    }
    return p;
}

QByteArray Xml(const TFixture& f, const TChanges& changes = {})
{
    QByteArray xml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
    if (f.Construction)
        xml += R"(<Kalkula Mena="CZK"><STAVBA Cislo="S-7" Nazev="Sportovní hala">
<SUBJEKT Typ="OBJEDNATEL" ICO="00012345" DIC="CZ00012345" Nazev="Obec Lhota" Adresa="Náves 1" PSC="123 45" Misto="Lhota"/>
<SUBJEKT Typ="PROJEKTANT" ICO="11111111" DIC="CZ11111111" Nazev="Projekce s.r.o."/>
<SUBJEKT Typ="ZHOTOVITEL" ICO="27654321" DIC="CZ27654321" Nazev="Stavby Novák s.r.o." Adresa="Dlouhá 5" PSC="602 00" Misto="Brno"/>
)";
    else
        xml += "<Kalkula>\n";
    for (const TBill& bill : f.Bills) {
        xml += QByteArray("<OBJEKT Cislo=\"") + bill.Objekt + "\" Nazev=\"" + bill.ObjektNazev + "\"><SOUPIS Cislo=\""
            + bill.Cislo + "\" Nazev=\"" + bill.Nazev + "\"><DIL Cislo=\"D" + bill.Cislo + "\">\n";
        int order = 0;
        for (const TPrice& item : bill.Items) {
            const TPrice p = Changed(item, changes);
            xml += "<POLOZKA PoradoveCislo=\"" + QByteArray::number(++order) + '"' + Attribute("UID", p.Uid)
                + Attribute("Cislo", p.Uid) + " Nazev=\"Položka " + p.Uid + "\" MJ=\"m\"" + Attribute("Mnozstvi", p.Mnozstvi)
                + Attribute("JCena", p.JCena) + Attribute("Cena", p.Cena) + " SazbaDPH=\""
                + QByteArray::number(p.Sazba) + "\"/>\n";
        }
        xml += "</DIL>\n";
        for (const TPrice& c : bill.Costs)
            xml += QByteArray("<ON") + Attribute("UID", c.Uid) + Attribute("Typ", c.Typ) + Attribute("Cena", c.Cena)
                + " SazbaDPH=\"" + QByteArray::number(c.Sazba) + "\"/>\n";
        xml += "</SOUPIS></OBJEKT>\n";
    }
    return xml + (f.Construction ? "</STAVBA></Kalkula>\n" : "</Kalkula>\n");
}

// ------------------------------------------------------------ the oracle

/// n / d rounded half away from zero (d > 0).
qint64 Divided(qint64 n, qint64 d)
{
    const qint64 q = ((n < 0 ? -n : n) + d / 2) / d;
    return n < 0 ? -q : q;
}

/// A decimal text of the fixture (at most three places) in whole cents,
/// rounded half away from zero; absent is 0.
qint64 Cents(const char* text)
{
    if (!text)
        return 0;
    static const QRegularExpression decimal(QStringLiteral("^(-?)(\\d+)(?:\\.(\\d{1,3}))?$"));
    const QRegularExpressionMatch m = decimal.match(QString::fromLatin1(text));
    if (!m.hasMatch())
        qFatal("the oracle reads plain decimals of three places at most: %s", text);
    const qint64 thousandths = m.captured(2).toLongLong() * 1000 + m.captured(3).leftJustified(3, u'0').toLongLong();
    const qint64 cents = Divided(thousandths, 10);
    return m.captured(1).isEmpty() ? cents : -cents;
}

/// The figures of a row: its bases per rate, in cents.
struct TExpected {
    std::map<int, qint64> Bases;

    static qint64 Vat(qint64 base, int rate) { return Divided(base * rate, 100); }
    qint64 Base() const
    {
        qint64 sum = 0;
        for (const auto& [rate, base] : Bases)
            sum += base;
        return sum;
    }
    qint64 VatTotal() const
    {
        qint64 sum = 0;
        for (const auto& [rate, base] : Bases)
            sum += Vat(base, rate);
        return sum;
    }
    qint64 Total() const { return Base() + VatTotal(); }
};

/// The bill with that Cislo, or with an empty one every bill of the file:
/// the file's figures as one row.
TExpected Reckon(const TFixture& f, const QString& bill, const TChanges& changes = {})
{
    TExpected e;
    for (const TBill& b : f.Bills) {
        if (!bill.isEmpty() && bill != QLatin1String(b.Cislo))
            continue;
        for (const std::vector<TPrice>* prices : {&b.Items, &b.Costs})
            for (const TPrice& p : *prices)
                e.Bases[p.Sazba] += Cents(Changed(p, changes).Cena);
    }
    return e;
}

/// Cents with two places, the whole part grouped by three.
QString Money(qint64 cents, QChar point = u'.', const QString& group = QString())
{
    const qint64 magnitude = cents < 0 ? -cents : cents;
    QString whole = QString::number(magnitude / 100);
    for (qsizetype at = whole.size() - 3; at > 0 && !group.isEmpty(); at -= 3)
        whole.insert(at, group);
    const QString text = whole + point + QString::number(magnitude % 100).rightJustified(2, u'0');
    return cents < 0 ? u'-' + text : text;
}

TCastka Amount(qint64 cents)
{
    return TCastka::ZTextu(Money(cents));
}

/// As the print shows an amount of the cover sheet (spaces for the no-break ones).
QString Printed(qint64 cents)
{
    return Money(cents, u',', QStringLiteral(" ")) + QStringLiteral(" CZK");
}

/// A sheet's number shows exactly these cents.
bool ShowsCents(double value, qint64 cents)
{
    return std::llround(value * 100) == cents && std::fabs(value * 100 - double(cents)) < 1e-6;
}

/// A file opened as the viewer opens it, from a copy in a folder of its own.
class TOpened {
public:
    explicit TOpened(const QByteArray& xml)
    {
        Path = Dir.filePath(QStringLiteral("stavba.Kalkula"));
        if (!TTestFiles::WriteFile(Path, xml))
            qFatal("cannot write the fixture");
        Document.OtevriSoubor(Path);
    }

    /// The tree row of the bill with that Cislo; -1 for an empty one (everything).
    int Bill(const QString& cislo)
    {
        const TRekapitulace& rek = Document.Rekapitulace();
        for (const int r : rek.Poradi())
            if (!cislo.isEmpty() && rek.Druh(r) == TRekapitulace::TDruh::Soupis && rek.Cislo(r) == cislo)
                return r;
        return -1;
    }

    QTemporaryDir Dir;
    QString Path;
    TRecordingDialogService Dialogs;
    TKalkulaDokument Document;
};

const TBill* BillOf(const TFixture& f, const QString& cislo)
{
    for (const TBill& b : f.Bills)
        if (cislo == QLatin1String(b.Cislo))
            return &b;
    return nullptr;
}

/// The cover sheet of a workbook as a grid; empty when there is none.
TGrid CoverSheet(const TSesit& sesit)
{
    for (const TSesit::TList& list : sesit.Listy())
        if (list.Nazev == u"Krycí list")
            return Grid(sesit, list);
    return {};
}

/// The rows of a cover sheet grid whose first cell has that text.
QList<TRow> Labelled(const TGrid& grid, const QString& label)
{
    QList<TRow> rows;
    for (const TRow& row : grid)
        if (!row.isEmpty() && row[0].Kind == TCell::TKind::Text && row[0].Text == label)
            rows << row;
    return rows;
}

/// Why the money of a cover sheet grid is not the expected; what its cells
/// must be besides (a formula over "Rekapitulace", say) is checked by ok.
QStringList MoneyMismatches(const TGrid& grid, const TExpected& e, const std::function<QString(const TCell&)>& ok)
{
    QStringList wrong;
    auto check = [&](const QString& what, const TCell& cell, qint64 cents) {
        if (!ShowsCents(cell.Number, cents))
            wrong << QStringLiteral("%1: %2 instead of %3").arg(what).arg(cell.Number, 0, 'g', 17).arg(Money(cents));
        if (const QString why = ok(cell); !why.isEmpty())
            wrong << what + QStringLiteral(": ") + why;
    };
    for (const auto& [rate, base] : e.Bases) {
        const QString name = TKryciList::NazevSazby(TCastka::ZTextu(QString::number(rate)));
        const QList<TRow> rows = Labelled(grid, name);
        if (rows.size() != 1) {
            wrong << QStringLiteral("%1 rows of %2").arg(rows.size()).arg(name);
            continue;
        }
        check(name + QStringLiteral(" base"), rows[0].value(1), base);
        check(name + QStringLiteral(" VAT"), rows[0].value(2), TExpected::Vat(base, rate));
    }
    const std::pair<QString, qint64> totals[] = {{QStringLiteral("Celkem bez DPH"), e.Base()},
                                                 {QStringLiteral("DPH celkem"), e.VatTotal()},
                                                 {QStringLiteral("Celkem s DPH"), e.Total()}};
    for (const auto& [label, cents] : totals) {
        const QList<TRow> rows = Labelled(grid, label);
        if (rows.size() != 1)
            wrong << QStringLiteral("%1 rows of %2").arg(rows.size()).arg(label);
        else
            check(label, rows[0].value(2), cents);
    }
    return wrong;
}

} // namespace

class TstKryciList : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void coverData_data();
    void coverData();
    void pdfFirstPage_data();
    void pdfFirstPage();
    void workbookRecalculated_data();
    void workbookRecalculated();
    void exportedWorkbookImportsPrices();
};

void TstKryciList::coverData_data()
{
    QTest::addColumn<bool>("construction"); // the fixture with a construction, else two objects at the top
    QTest::addColumn<QString>("bill"); // Cislo; empty: everything
    QTest::newRow("whole construction") << true << QString();
    QTest::newRow("bill with costs and an unpriced item") << true << QStringLiteral("01");
    QTest::newRow("the other bill") << true << QStringLiteral("02");
    QTest::newRow("two objects at the top, no construction") << false << QString();
}

void TstKryciList::coverData()
{
    QFETCH(bool, construction);
    QFETCH(QString, bill);
    const TFixture& fixture = construction ? Hala() : BezStavby();
    TOpened f(Xml(fixture));
    QVERIFY2(f.Dialogs.Boxes.isEmpty(), qPrintable(f.Dialogs.Boxes.value(0).Text));
    const int row = f.Bill(bill);
    QCOMPARE(row < 0, bill.isEmpty());
    const QDate date(2027, 3, 5);
    const TKryciList::TUdaje u = TKryciList::Sestav(f.Document, row, date);

    // The texts.
    const TBill* b = BillOf(fixture, bill);
    QCOMPARE(u.Stavba.Cislo, construction ? QStringLiteral("S-7") : QString());
    QCOMPARE(u.Stavba.Nazev, construction ? QStringLiteral("Sportovní hala") : QString());
    QCOMPARE(u.Objekt.Cislo, b ? QString::fromUtf8(b->Objekt) : QString());
    QCOMPARE(u.Objekt.Nazev, b ? QString::fromUtf8(b->ObjektNazev) : QString());
    QCOMPARE(u.Soupis.Cislo, b ? QString::fromUtf8(b->Cislo) : QString());
    QCOMPARE(u.Soupis.Nazev, b ? QString::fromUtf8(b->Nazev) : QString());
    QCOMPARE(u.Rozsah, b ? QStringLiteral("soupis %1 %2").arg(QString::fromUtf8(b->Cislo), QString::fromUtf8(b->Nazev))
                         : QStringLiteral("celá stavba"));
    const QStringList client{u.Objednatel.Nazev, u.Objednatel.CelaAdresa(), u.Objednatel.Ico, u.Objednatel.Dic};
    const QStringList contractor{u.Zhotovitel.Nazev, u.Zhotovitel.CelaAdresa(), u.Zhotovitel.Ico, u.Zhotovitel.Dic};
    const QStringList none{QString(), QString(), QString(), QString()};
    const QStringList clientOfHala{"Obec Lhota", "Náves 1, 123 45 Lhota", "00012345", "CZ00012345"};
    const QStringList contractorOfHala{"Stavby Novák s.r.o.", "Dlouhá 5, 602 00 Brno", "27654321", "CZ27654321"};
    QCOMPARE(client, construction ? clientOfHala : none);
    QCOMPARE(contractor, construction ? contractorOfHala : none);
    QCOMPARE(u.Mena, construction ? QStringLiteral("CZK") : QString());
    QCOMPARE(u.Datum, date);
    QCOMPARE(TKryciList::DatumCesky(u.Datum), QStringLiteral("5. 3. 2027"));

    // The money: the oracle's, and for one row that row's totals.
    const TExpected e = Reckon(fixture, bill);
    QCOMPARE(u.Sazby.size(), e.Bases.size());
    size_t i = 0;
    for (const auto& [rate, base] : e.Bases) {
        const TRekapitulace::TSazba& s = u.Sazby[i++];
        QCOMPARE(s.Sazba, TCastka::ZTextu(QString::number(rate)));
        QCOMPARE(s.Zaklad, Amount(base));
        QCOMPARE(s.Dph, Amount(TExpected::Vat(base, rate)));
    }
    QCOMPARE(u.Zaklad, Amount(e.Base()));
    QCOMPARE(u.Dph, Amount(e.VatTotal()));
    QCOMPARE(u.Celkem, Amount(e.Total()));
    QCOMPARE(u.MimoRozsah, 0);
    const TRekapitulace& rek = f.Document.Rekapitulace();
    QCOMPARE(u.Radky.size(), construction ? size_t(1) : fixture.Bills.size());
    if (u.Radky.size() == 1) {
        const TRekapitulace::TSoucty s = rek.Soucty(u.Radky[0]);
        QCOMPARE(rek.Druh(u.Radky[0]), b ? TRekapitulace::TDruh::Soupis : TRekapitulace::TDruh::Stavba);
        QCOMPARE(u.Zaklad, s.Zaklad);
        QCOMPARE(u.Dph, s.Dph);
        QCOMPARE(u.Celkem, s.Celkem);
    }
}

void TstKryciList::pdfFirstPage_data()
{
    QTest::addColumn<QString>("bill"); // Cislo; empty: the whole construction
    QTest::newRow("whole construction") << QString();
    QTest::newRow("one bill") << QStringLiteral("01");
}

void TstKryciList::pdfFirstPage()
{
    QFETCH(QString, bill);
    TOpened f(Xml(Hala()));
    const QString pdf = f.Dir.filePath(QStringLiteral("tisk.pdf"));
    const QDate before = QDate::currentDate();
    TTisk::Pdf(pdf, f.Document, f.Bill(bill));
    const QDate after = QDate::currentDate();
    const TTestFiles::TRun run = TTestFiles::Run(
        QStringLiteral("pdftotext"),
        {QStringLiteral("-f"), QStringLiteral("1"), QStringLiteral("-l"), QStringLiteral("1"), QStringLiteral("-layout"),
         pdf, QStringLiteral("-")});
    QVERIFY2(run.ExitCode == 0, qPrintable(run.Err));
    QString text = run.Out;
    text.replace(QChar(0x00A0), u' ').replace(QChar(0x202F), u' ');

    // The cover sheet alone: the recapitulation begins on the next page.
    QVERIFY2(text.contains(QStringLiteral("Krycí list")) && !text.contains(QStringLiteral("Rekapitulace")),
             qPrintable(text));
    QStringList expected{QStringLiteral("S-7 Sportovní hala"),
                         QStringLiteral("Obec Lhota"),
                         QStringLiteral("Náves 1, 123 45 Lhota"),
                         QStringLiteral("00012345"),
                         QStringLiteral("CZ00012345"),
                         QStringLiteral("Stavby Novák s.r.o."),
                         QStringLiteral("Dlouhá 5, 602 00 Brno"),
                         QStringLiteral("27654321"),
                         QStringLiteral("CZ27654321"),
                         QStringLiteral("Podpis a razítko zhotovitele"),
                         QStringLiteral("Podpis a razítko objednatele")};
    if (!bill.isEmpty())
        expected << QStringLiteral("SO 01 Hala") << QStringLiteral("01 Stavební část");
    for (const QString& t : expected)
        QVERIFY2(text.contains(t), qPrintable(t + QStringLiteral(" is not in:\n") + text));
    QVERIFY2(text.contains(TKryciList::DatumCesky(before)) || text.contains(TKryciList::DatumCesky(after)),
             qPrintable(text));
    QVERIFY(!text.contains(QStringLiteral("Projekce s.r.o."))); // the designer is no party of the sheet

    // The money by the label of its line: a rate's base and VAT, the totals.
    std::map<QString, QStringList> lines;
    static const QRegularExpression gap(QStringLiteral("\\s{2,}"));
    static const QRegularExpression beforePercent(QStringLiteral("\\s+(?=%$)")); // pdftotext drops it after a narrow digit
    for (const QString& line : text.split(u'\n')) {
        const QStringList columns = line.trimmed().split(gap, Qt::SkipEmptyParts);
        if (columns.size() >= 2)
            lines[QString(columns.first()).remove(beforePercent)] << columns.mid(1).join(u'|');
    }
    const TExpected e = Reckon(Hala(), bill);
    QCOMPARE(e.Bases.size(), size_t(2));
    for (const auto& [rate, base] : e.Bases)
        QCOMPARE(lines[QString::number(rate) + u'%'],
                 QStringList{Printed(base) + u'|' + Printed(TExpected::Vat(base, rate))});
    QCOMPARE(lines[QStringLiteral("Celkem bez DPH")], QStringList{Printed(e.Base())});
    QCOMPARE(lines[QStringLiteral("DPH celkem")], QStringList{Printed(e.VatTotal())});
    QCOMPARE(lines[QStringLiteral("Celkem s DPH")], QStringList{Printed(e.Total())});
}

void TstKryciList::workbookRecalculated_data()
{
    QTest::addColumn<bool>("construction");
    QTest::addColumn<QString>("bill"); // Cislo; empty: everything
    QTest::addColumn<QString>("typed"); // an item's unit price typed in the sheet before Calc recomputes it
    QTest::newRow("whole construction") << true << QString() << QString();
    QTest::newRow("one bill") << true << QStringLiteral("01") << QString();
    QTest::newRow("the unpriced item priced in the sheet") << true << QString() << QStringLiteral("10.125");
    QTest::newRow("two objects at the top, no construction") << false << QString() << QString();
}

void TstKryciList::workbookRecalculated()
{
    QFETCH(bool, construction);
    QFETCH(QString, bill);
    QFETCH(QString, typed);
    const TFixture& fixture = construction ? Hala() : BezStavby();
    TOpened f(Xml(fixture));
    QTemporaryDir dir;
    QString xlsx = dir.filePath(QStringLiteral("export.xlsx"));
    TExport::Xlsx(f.Document, xlsx, f.Bill(bill));

    // As exported: the first sheet, its texts, its money formulas over the
    // recapitulation with the totals' figures cached.
    const TSesit exported = TSesit::NactiPrimo(xlsx, true);
    QCOMPARE(exported.Listy().at(0).Nazev, QStringLiteral("Krycí list"));
    const TGrid cover = CoverSheet(exported);
    const QList<TRow> ico = Labelled(cover, QStringLiteral("IČ"));
    QCOMPARE(ico.size(), 2);
    QCOMPARE(ico[0].value(1).Text, construction ? QStringLiteral("00012345") : QString());
    QCOMPARE(ico[1].value(1).Text, construction ? QStringLiteral("27654321") : QString());
    QCOMPARE(Labelled(cover, QStringLiteral("Stavba")).value(0).value(1).Text,
             construction ? QStringLiteral("S-7 Sportovní hala") : QString());
    const TExpected e = Reckon(fixture, bill);
    auto overRecapitulation = [](const TCell& cell) {
        if (cell.Kind != TCell::TKind::Formula)
            return QStringLiteral("no formula");
        // The recapitulation's cells (Calc writes the sheet's name without
        // quotes), or cells of this sheet that are (a rate's VAT from its
        // base, the totals of several top rows).
        static const QRegularExpression recapitulation(QStringLiteral("^=?'?Rekapitulace'?!"));
        static const QRegularExpression ownCells(QStringLiteral("^(ROUND|SUM)\\([BC]\\d+[*:+]"));
        return recapitulation.match(cell.Formula).hasMatch() || ownCells.match(cell.Formula).hasMatch()
            ? QString()
            : QStringLiteral("formula ") + cell.Formula;
    };
    QStringList wrong = MoneyMismatches(cover, e, overRecapitulation);
    QVERIFY2(wrong.isEmpty(), qPrintable(wrong.join(u'\n')));

    // A unit price typed into the item sheet: the cover sheet follows it.
    TChanges changes;
    if (!typed.isEmpty()) {
        TSheets sheets;
        for (const TSesit::TList& list : exported.Listy())
            sheets.append({list.Nazev, Grid(exported, list)});
        TGrid& items = sheets[2].second;
        QCOMPARE(sheets[2].first, QStringLiteral("Položky"));
        const int uid = Column(items, QStringLiteral("UID"));
        const int jCena = Column(items, QStringLiteral("JCena"));
        int priced = 0;
        for (TRow& row : items)
            if (row.value(uid).Text == u"P3") {
                row[jCena] = TCell::OfNumber(typed.toDouble());
                ++priced;
            }
        QCOMPARE(priced, 1);
        xlsx = dir.filePath(QStringLiteral("ocenene.xlsx"));
        QVERIFY(WriteXlsx(xlsx, sheets));
        const QByteArray price = QString::number(2 * typed.toDouble(), 'f', 3).toLatin1();
        changes[QStringLiteral("P3")] = {nullptr, price.constData()};
        const TExpected withPrice = Reckon(fixture, bill, changes);
        QVERIFY(withPrice.Total() != e.Total());
        const QString out = dir.filePath(QStringLiteral("calc"));
        const QString failure = TLibreOffice(dir.path()).Preved({xlsx}, QStringLiteral("xlsx"), out);
        QVERIFY2(failure.isEmpty(), qPrintable(failure));
        const TGrid recalculated = CoverSheet(TSesit::NactiPrimo(out + QStringLiteral("/ocenene.xlsx"), true));
        wrong = MoneyMismatches(recalculated, withPrice, [](const TCell&) { return QString(); });
        QVERIFY2(wrong.isEmpty(), qPrintable(wrong.join(u'\n')));
        return;
    }

    // Recomputed by Calc, the formulas give the same figures.
    const QString out = dir.filePath(QStringLiteral("calc"));
    const QString failure = TLibreOffice(dir.path()).Preved({xlsx}, QStringLiteral("xlsx"), out);
    QVERIFY2(failure.isEmpty(), qPrintable(failure));
    const TGrid recalculated = CoverSheet(TSesit::NactiPrimo(out + QStringLiteral("/export.xlsx"), true));
    wrong = MoneyMismatches(recalculated, e, overRecapitulation);
    QVERIFY2(wrong.isEmpty(), qPrintable(wrong.join(u'\n')));
}

void TstKryciList::exportedWorkbookImportsPrices()
{
    // The workbook of a file whose unit price of P2 differs, read into the
    // file as it was: the cover sheet before the items changes nothing.
    const TChanges changes{{QStringLiteral("P2"), {"0.5", "1.5"}}};
    TOpened changed(Xml(Hala(), changes));
    const QString xlsx = changed.Dir.filePath(QStringLiteral("export.xlsx"));
    TExport::Xlsx(changed.Document, xlsx);
    TOpened f(Xml(Hala()));

    const TImportCen::TZprava z = TImportCen::Nacti(xlsx, f.Document);
    QCOMPARE(z.List, QStringLiteral("Položky"));
    QCOMPARE(z.Sparovanych, z.Polozek);
    QVERIFY(z.Nesparovane.empty());
    QVERIFY(z.Chyby.empty());
    QCOMPARE(int(z.Zmeny.size()), 1);
    QCOMPARE(GetAttributeText(z.Zmeny[0].Polozka, "UID"), QStringLiteral("P2"));
    QCOMPARE(z.Zmeny[0].Nova, 0.5);
    QCOMPARE(TImportCen::Zapis(f.Document, z), 1);

    // The file's cover sheet now has the figures of the priced one.
    const TExpected e = Reckon(Hala(), QString(), changes);
    const TKryciList::TUdaje u = TKryciList::Sestav(f.Document);
    QCOMPARE(u.Zaklad, Amount(e.Base()));
    QCOMPARE(u.Dph, Amount(e.VatTotal()));
    QCOMPARE(u.Celkem, Amount(e.Total()));
    QCOMPARE(u.Celkem, TKryciList::Sestav(changed.Document).Celkem);
    // And read again, the workbook changes nothing more.
    QVERIFY(TImportCen::Nacti(xlsx, f.Document).Zmeny.empty());
}

QTEST_MAIN(TstKryciList)
#include "tst_krycilist.moc"
