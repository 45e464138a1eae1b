/*
 * Checks that each view of money the program offers (the recapitulation tree, the totals command,
 * the record grids, the CSV and XLSX exports, the printed PDF and a typed unit price) shows the
 * cents that an independent fixed-point reckoning derives from one XML fixture. The fixture tables
 * feed both FixtureXml, which writes the file the document opens, and Reckon, which sums each
 * price by rate into its construction, object, bill and part rows. The sums are kept in 128-bit
 * units of 10^-12. initTestCase must run first, because it fills the shared oracle O and opens the
 * shared document F that the other slots read. typedPriceKeepsItsCents and priceRange build their
 * own inputs instead.
 */
#include "TLibreOffice.h"
#include "TRecordingDialogService.h"
#include "TTestFiles.h"
#include "TTestSheets.h"
#include "document/TKalkulaDokument.h"
#include "document/TRozsahCen.h"
#include "document/XmlNodeAccess.h"
#include "exchange/TExport.h"
#include "exchange/TRozsah.h"
#include "exchange/TSesit.h"
#include "exchange/TTisk.h"
#include "treelist/TRecordTableModel.h"

#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <cmath>
#include <map>
#include <vector>

using namespace TTestSheets;

// Every view of money against one exact decimal reckoning of the test's own:
// the prices are decimal texts, and the doubles of 1.005, 2.675 or
// 1.5 × 849.15 lie below the half cent their decimals reach.

namespace {

// ------------------------------------------------------------ the oracle

__extension__ typedef __int128 TUnits; // a whole number of 10^-12

// Units per whole: 1 is 1000000000000 units, a cent is 10^10 and half a cent is 5×10^9.
constexpr TUnits One = 1000000000000LL;

/// A decimal text of the fixture ("-100.495", "21") in 10^-12, exactly.
TUnits Units(const QString& text)
{
    // Static, so the pattern compiles once. It takes an optional minus, whole digits and one to
    // twelve fraction digits, so a plus sign, an exponent, a comma or a thirteenth place ends the
    // run through qFatal.
    static const QRegularExpression decimal(QStringLiteral("^(-?)(\\d+)(?:\\.(\\d{1,12}))?$"));
    const QRegularExpressionMatch m = decimal.match(text);
    if (!m.hasMatch())
        qFatal("the oracle reads plain decimals only: %s", qPrintable(text));
    TUnits units = 0;
    for (const QChar c : m.captured(2))
        units = units * 10 + c.digitValue();
    // The fraction is padded on the right to twelve places so that it counts in units: "495"
    // becomes 495000000000, and an absent fraction pads to twelve zeros.
    const QString fraction = m.captured(3).leftJustified(12, u'0');
    TUnits places = 0;
    for (const QChar c : fraction)
        places = places * 10 + c.digitValue();
    // Worked: "-100.495" gives whole 100 and places 495000000000, so 100495000000000 units,
    // negated last because the digits were read without the sign.
    units = units * One + places;
    return m.captured(1).isEmpty() ? units : -units;
}

/// n / d rounded half away from zero (d > 0).
TUnits Divided(TUnits n, TUnits d)
{
    // Adds half the divisor to the magnitude before truncating, then restores the sign, so halves
    // move away from zero: with d = 10, n = -15 gives -(15 + 5) / 10 = -2.
    const TUnits q = ((n < 0 ? -n : n) + d / 2) / d;
    return n < 0 ? -q : q;
}

/// The exact product of two decimal texts, in 10^-12 (rounded half away
/// from zero past the twelfth place): the digits are multiplied whole, so
/// that 10^14 × 9.999999999999 stays inside 128 bits.
TUnits Product(const QString& a, const QString& b)
{
    // digits becomes the product of both factors with their points removed, and places counts the
    // fraction digits the two dropped together.
    TUnits digits = 1;
    int places = 0;
    for (const QString& factor : {a, b}) {
        const qsizetype point = factor.indexOf(u'.');
        places += point < 0 ? 0 : int(factor.size() - point - 1);
        QString whole = factor;
        whole.remove(u'.');
        // Units reads the point-free text as a whole number, and dividing by One takes back its
        // twelve places; a minus sign survives, so a discount stays negative.
        digits *= Units(whole) / One;
    }
    TUnits scale = 1;
    // Worked: 1.5 × 849.15 gives 15 × 84915 = 1273725 with three places, so nine more zeros make
    // 1273725 × 10^9 units, exactly 1273.725 with no double in between. Beyond twelve places the
    // surplus goes into scale instead, and Divided rounds it away.
    for (int i = places; i < 12; ++i)
        digits *= 10;
    for (int i = 12; i < places; ++i)
        scale *= 10;
    return Divided(digits, scale);
}

// One cent is One / 100 = 10^10 units, so 1273.725 gives 127372.5, rounded away from zero to
// 127373, and the cost -0.005 gives -1.
qint64 Cents(TUnits units)
{
    return qint64(Divided(units, One / 100));
}

/// The VAT in cents of a base in cents at a rate in percent.
qint64 Vat(qint64 baseCents, TUnits rate)
{
    // Multiplies the base by the rate, then divides by 100 for the percent and by One for the
    // rate's own units, rounding only once at the end. A base of 255150 cents at 21 gives 53581.5,
    // so 53582; -10050 cents at 15 gives -1507.5, so -1508.
    return qint64(Divided(TUnits(baseCents) * rate, 100 * One));
}

/// Every place that is not 0: "1273.725", "-3", "21".
QString Exact(TUnits units)
{
    const TUnits magnitude = units < 0 ? -units : units;
    // The whole part and the remainder come from the magnitude; the whole part passes through
    // qint64, so it must fit there.
    QString text = QString::number(qint64(magnitude / One));
    QString fraction = QString::number(qint64(magnitude % One)).rightJustified(12, u'0');
    // Trailing zeros are chopped, so 1273725 × 10^9 units reads "1273.725" and 3 × One reads "3"
    // with no point at all.
    while (fraction.endsWith(u'0'))
        fraction.chop(1);
    if (!fraction.isEmpty())
        text += u'.' + fraction;
    return units < 0 ? u'-' + text : text;
}

/// Cents with two places, the whole part grouped by three.
QString Money(qint64 cents, QChar point = u'.', const QString& group = QString())
{
    const qint64 magnitude = cents < 0 ? -cents : cents;
    QString whole = QString::number(magnitude / 100);
    // Inserts a separator every three digits from the right, and only when one is given: 1234567
    // with a space becomes "1 234 567". The loop stops before position 0, so no separator leads.
    for (qsizetype at = whole.size() - 3; at > 0 && !group.isEmpty(); at -= 3)
        whole.insert(at, group);
    // The cents are padded to two digits, so 5 cents reads "0.05"; the sign goes before the
    // grouped text, so -100 reads "-1.00".
    const QString text = whole + point + QString::number(magnitude % 100).rightJustified(2, u'0');
    return cents < 0 ? u'-' + text : text;
}

// A comma point and no-break-space grouping, the form compared against FormatNumber in the Czech
// locale.
QString Czech(qint64 cents)
{
    return Money(cents, u',', QStringLiteral("\u00A0"));
}

/// As a locale shows an amount: its decimal point, its grouping unless it omits it.
QString InLocale(qint64 cents, const QLocale& locale)
{
    // When the locale sets OmitGroupSeparator the whole part stays ungrouped; only the first
    // character of decimalPoint() is used, because Money takes one QChar.
    const bool groups = !(locale.numberOptions() & QLocale::OmitGroupSeparator);
    return Money(cents, locale.decimalPoint().at(0), groups ? locale.groupSeparator() : QString());
}

// Turns cents into units so that Exact prints them: 127373 reads "1273.73" and 5000 reads "50",
// the form totals expects from PresnyText.
QString ExactCents(qint64 cents)
{
    return Exact(TUnits(cents) * (One / 100));
}

// Goes through Money's plain dotted text, so ZTextu receives, for example, "1273.73".
TCastka Amount(qint64 cents)
{
    return TCastka::ZTextu(Money(cents));
}

/// A rate as the sheet names it: "21", "10,5".
QString RateName(TUnits rate)
{
    // Rates go through Units first, so "21" and "21.0" both come out as "21", while a fractional
    // rate reads "10,5".
    return Exact(rate).replace(u'.', u',');
}

// ------------------------------------------------------------ the fixture

/// An item (Typ empty) or a cost of the bill (Typ "VN" or "ON").
struct TPrice {
    // Each field points to a string literal. Mnozstvi and JCena are null for costs, and Attribute
    // then leaves them out of the XML.
    const char* Uid;
    const char* Mnozstvi;
    const char* JCena;
    const char* Cena;
    const char* Sazba;
    // Typ stays empty for items; Reckon counts a cost as Secondary only when Typ is "VN", and
    // anything else as Other.
    const char* Typ = "";
};

// One DIL element with its items in the order written.
struct TPart {
    const char* Cislo;
    const char* Nazev;
    std::vector<TPrice> Items;
};

// One SOUPIS. Consecutive bills with the same Objekt share one OBJEKT element and one object row.
struct TBill {
    const char* Objekt;
    const char* Cislo;
    const char* Nazev;
    std::vector<TPart> Parts;
    std::vector<TPrice> Costs;
};

// The Cislo of the single STAVBA, and the first key of the oracle's Order and Rows.
const char* const Construction = "S-1";

// Stored prices rounded to the cent by the program that wrote them while
// quantity × unit price has a half cent, one stored with three places,
// decimals whose doubles fall below the half cent, a discount whose VAT
// rounds away from zero, a price of 0 with a unit price, bases per rate
// whose VAT has a half cent (2551.50 and 201.10 and -100.50), a rate written
// "21.0", a rate of 0, costs of both kinds, a negative cost.
const std::vector<TBill>& Bills()
{
    // Built on the first call; FixtureXml writes it out and Reckon sums it, so the file and the
    // expected figures come from one table.
    static const std::vector<TBill> bills = {
        {"SO-01",
         "R-01",
         "Stavební část",
         {{"D-1",
           "Zemní práce",
           {{"P1", "1.5", "849.15", "1273.73", "21"},
            {"P2", "1.5", "849.15", "1273.725", "21"},
            {"P3", "1", "0.005", "0.005", "21"},
            {"P4", "1", "1.005", "1.005", "21"},
            {"P5", "1", "2.675", "2.675", "21"},
            {"P6", "3", "0.113", "0.339", "21.0"}}},
          {"D-2",
           "Úpravy a slevy",
           {{"P7", "2", "-50.2475", "-100.495", "21"},
            {"P8", "2", "250.5", "0", "15"},
            {"P9", "2", "0.35", "0.7", "15"},
            {"P10", "1", "0.4", "0.4", "15"},
            {"P11", "4", "12.5", "50", "0"}}}},
         {{"N1", nullptr, nullptr, "500.005", "21", "VN"}, {"N2", nullptr, nullptr, "199.995", "15", "ON"}}},
        {"SO-01",
         "R-02",
         "Výplně otvorů",
         {{"D-3",
           "Okna",
           {{"P12", "3", "33.335", "100.005", "21"},
            {"P13", "0.333", "3", "0.999", "12"},
            {"P14", "1", "1234567.125", "1234567.125", "12"}}}},
         {{"N3", nullptr, nullptr, "-0.005", "21", "VN"}}},
        {"SO-02",
         "R-03",
         "Zastřešení",
         {{"D-4", "Střecha", {{"P15", "2.5", "1.01", "2.525", "21"}, {"P16", "1", "0.965", "0.965", "21"}}}},
         {}},
    };
    return bills;
}

QByteArray Attribute(const char* name, const char* value)
{
    // A null value yields no attribute at all; a present one is written as name="value" with a
    // leading space.
    return value ? QByteArray(" ") + name + "=\"" + value + '"' : QByteArray();
}

QByteArray FixtureXml()
{
    QByteArray xml = QByteArray("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Kalkula Mena=\"CZK\"><STAVBA Cislo=\"")
        + Construction + "\" Nazev=\"Škola\">\n";
    // Tracks the open OBJEKT: a new element starts, closing the previous one, only when Objekt
    // differs from the bill before.
    QByteArray object;
    for (const TBill& bill : Bills()) {
        if (object != bill.Objekt) {
            if (!object.isEmpty())
                xml += "</OBJEKT>\n";
            object = bill.Objekt;
            xml += "<OBJEKT Cislo=\"" + object + "\" Nazev=\"Objekt " + object + "\">\n";
        }
        xml += QByteArray("<SOUPIS Cislo=\"") + bill.Cislo + "\" Nazev=\"" + bill.Nazev + "\">\n";
        for (const TPart& part : bill.Parts) {
            xml += QByteArray(" <DIL Cislo=\"") + part.Cislo + "\" Nazev=\"" + part.Nazev + "\">\n";
            // PoradoveCislo restarts at 1 in each part.
            int order = 0;
            // Nazev is "Položka " plus the UID, the text print() searches for among a line's
            // columns.
            for (const TPrice& p : part.Items)
                xml += "  <POLOZKA PoradoveCislo=\"" + QByteArray::number(++order) + '"' + Attribute("UID", p.Uid)
                    + Attribute("Cislo", p.Uid) + " Nazev=\"Položka " + p.Uid + "\" MJ=\"kus\""
                    + Attribute("Mnozstvi", p.Mnozstvi) + Attribute("JCena", p.JCena) + Attribute("Cena", p.Cena)
                    + Attribute("SazbaDPH", p.Sazba) + "/>\n";
            xml += " </DIL>\n";
        }
        // Costs become ON elements after the parts, carrying Typ but no quantity or unit price.
        for (const TPrice& c : bill.Costs)
            xml += QByteArray(" <ON") + Attribute("UID", c.Uid) + " Nazev=\"Náklad " + c.Uid + '"' + Attribute("Typ", c.Typ)
                + Attribute("Cena", c.Cena) + Attribute("SazbaDPH", c.Sazba) + "/>\n";
        xml += "</SOUPIS>\n";
    }
    // The last OBJEKT is closed here, which needs at least one bill in the table.
    return xml + "</OBJEKT>\n</STAVBA></Kalkula>\n";
}

/// What one tree row must show, in cents.
struct TExpected {
    qint64 Items = 0;
    qint64 Secondary = 0; // costs of type VN
    qint64 Other = 0; // every other cost
    std::map<TUnits, qint64> Bases; // by rate

    // The sum of the per-rate bases. It includes costs, unlike Items.
    qint64 Base() const
    {
        qint64 sum = 0;
        for (const auto& [rate, base] : Bases)
            sum += base;
        return sum;
    }
    // Rounds the VAT per rate and then sums it, rather than computing it on the summed base, so
    // each rate's half cent is rounded on its own.
    qint64 VatTotal() const
    {
        qint64 sum = 0;
        for (const auto& [rate, base] : Bases)
            sum += Vat(base, rate);
        return sum;
    }
    qint64 Total() const { return Base() + VatTotal(); }
};

struct TOracle {
    // One map for every level, so a Cislo must not repeat between the construction, objects, bills
    // and parts.
    std::map<QString, TExpected> Rows; // by Cislo
    QStringList Order; // the rows as the tree shows them
    QStringList Parts; // the part rows in order
    QStringList BillsInOrder;
    // Costs are here too, so Prices holds every UID grid() must see, while Formula holds items
    // only.
    std::map<QString, qint64> Prices; // item or cost by UID
    std::map<QString, bool> Formula; // item by UID: quantity × unit price gives the stored cents
    // Used as a set: its keys are the rates any price uses, in ascending order.
    std::map<TUnits, bool> Rates;
};

TOracle Reckon()
{
    TOracle o;
    // The construction row comes first. An object row follows only when Objekt changes, then the
    // bill and its parts, as FixtureXml nests them.
    o.Order << Construction;
    QString object;
    for (const TBill& bill : Bills()) {
        if (object != bill.Objekt)
            o.Order << (object = bill.Objekt);
        o.Order << bill.Cislo;
        o.BillsInOrder << bill.Cislo;
        // Every price adds to these three rows; items also add to their part's row, and costs
        // never reach a part.
        const QStringList billRows{Construction, bill.Objekt, bill.Cislo};
        for (const TPart& part : bill.Parts) {
            o.Order << part.Cislo;
            o.Parts << part.Cislo;
            for (const TPrice& p : part.Items) {
                // The stored Cena rounded to the cent: "1273.725" and "1273.73" both give 127373.
                const qint64 cents = Cents(Units(p.Cena));
                const TUnits rate = Units(p.Sazba);
                o.Prices[p.Uid] = cents;
                // True when the exact product of quantity and unit price rounds to the stored
                // cents. P8, stored as 0 with 2 × 250.5 = 501, is false; P7's 2 × -50.2475 =
                // -100.495 matches its stored -100.495.
                o.Formula[p.Uid] = Cents(Product(p.Mnozstvi, p.JCena)) == cents;
                o.Rates[rate] = true;
                for (const QString& row : billRows + QStringList{part.Cislo}) {
                    o.Rows[row].Items += cents;
                    // Bases are keyed by the rate's units, so the "21.0" of P6 joins "21".
                    o.Rows[row].Bases[rate] += cents;
                }
            }
        }
        for (const TPrice& c : bill.Costs) {
            const qint64 cents = Cents(Units(c.Cena));
            const TUnits rate = Units(c.Sazba);
            o.Prices[c.Uid] = cents;
            o.Rates[rate] = true;
            // Typ chooses the cost total the amount joins; either way it also counts as a base at
            // its rate.
            for (const QString& row : billRows) {
                (QByteArray(c.Typ) == "VN" ? o.Rows[row].Secondary : o.Rows[row].Other) += cents;
                o.Rows[row].Bases[rate] += cents;
            }
        }
    }
    return o;
}

/// A sheet's number shows exactly these cents: no half cent off either way.
bool ShowsCents(double value, qint64 cents)
{
    // Both tests are needed. llround alone would pass 1273.725, read as 127372.5 and rounded up to
    // 127373, while the 1e-6 bound rejects it. 1273.73 passes for 127373.
    return std::llround(value * 100) == cents && std::fabs(value * 100 - double(cents)) < 1e-6;
}

/// A line of pdftotext -layout in its columns (two spaces or more apart).
QStringList PdfColumns(const QString& line)
{
    // Two or more blanks separate columns, so a single space inside a label or a space-grouped
    // number such as "1 273,73" stays in one column.
    static const QRegularExpression gap(QStringLiteral("\\s{2,}"));
    return line.trimmed().split(gap, Qt::SkipEmptyParts);
}

/// The grid's Cena column of a record table, as the pages define it.
TRecordTableModel::TColumn CenaColumn()
{
    // Decimals = 2 is the number of places the expected texts in GridMismatches carry.
    TRecordTableModel::TColumn column{QStringLiteral("tvCena"), QStringLiteral("Cena"), QStringLiteral("Cena")};
    column.Decimals = 2;
    return column;
}

/// Why the grid texts of the table's records differ from the prices; the UIDs seen go to seen.
QStringList GridMismatches(TRecordTable& table, const std::map<QString, qint64>& prices, QStringList& seen)
{
    QStringList wrong;
    // The model wraps the table with the Cena column only, so column 0 of each row is the price as
    // the grid displays it.
    TRecordTableModel model(table, {CenaColumn()});
    const int uid = table.FieldIndex(u"UID");
    const int cena = table.FieldIndex(u"Cena");
    // Three texts per record: the model's cell in the system locale, FormatNumber in Czech and
    // FormatNumber in the C locale, each checked against the oracle's cents formatted to match.
    const QLocale cs(QLocale::Czech, QLocale::CzechRepublic);
    for (int r = 0; r < table.RecordCount(); ++r) {
        const QString key = table.Value(r, uid).toString();
        seen << key;
        const auto it = prices.find(key);
        // An unknown UID is reported and its formats are skipped, yet it stays in seen.
        if (it == prices.end()) {
            wrong << key + QStringLiteral(": no such price");
            continue;
        }
        // Cena is read as a double, so each formatter must reach the oracle's cents from that
        // double rather than from the decimal text.
        const double value = table.Value(r, cena).toDouble();
        const QString shown[] = {model.index(r, 0).data().toString(), TRecordTableModel::FormatNumber(value, 2, cs),
                                 TRecordTableModel::FormatNumber(value, 2, QLocale::c())};
        const QString expected[] = {InLocale(it->second, QLocale::system()), Czech(it->second), Money(it->second)};
        for (int i = 0; i < 3; ++i)
            if (shown[i] != expected[i])
                wrong << QStringLiteral("%1: %2 instead of %3").arg(key, shown[i], expected[i]);
    }
    return wrong;
}

// One mismatch per line in the failure message.
QString Report(const QStringList& wrong)
{
    return wrong.join(u'\n');
}

/// The rows of the CSV export: UID → Cena text.
std::map<QString, QString> CsvPrices(const QString& path, QString* error)
{
    // A leading byte order mark is dropped so that the first header cell compares as written.
    QString text = QString::fromUtf8(TTestFiles::ReadFile(path));
    if (text.startsWith(QChar(0xFEFF)))
        text.remove(0, 1);
    // Lines are split on CRLF only, and empty lines are skipped.
    const QStringList lines = text.split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
    std::map<QString, QString> prices;
    if (lines.isEmpty()) {
        *error = QStringLiteral("empty CSV");
        return prices;
    }
    const QStringList header = lines[0].split(u';');
    const int uid = int(header.indexOf(QStringLiteral("UID")));
    const int cena = int(header.indexOf(QStringLiteral("Cena")));
    // error must point to an empty string on entry: the loop runs only while it stays empty, so
    // the first bad header or line stops the reading.
    if (uid < 0 || cena < 0)
        *error = QStringLiteral("no UID or Cena column: ") + lines[0];
    for (qsizetype i = 1; i < lines.size() && error->isEmpty(); ++i) {
        const QStringList cells = lines[i].split(u';');
        // A row whose cell count differs from the header's is an error; a repeated UID overwrites
        // the earlier row.
        if (cells.size() != header.size())
            *error = QStringLiteral("line %1 has %2 cells: %3").arg(i + 1).arg(cells.size()).arg(lines[i]);
        else
            prices[cells[uid]] = cells[cena];
    }
    return prices;
}

/// The first tree row with that Cislo; -1 when none.
int RowOf(const TRekapitulace& rek, const QString& cislo)
{
    // Walks the rows in the tree's display order, so when two rows share a Cislo the earlier one
    // wins.
    for (const int r : rek.Poradi())
        if (rek.Cislo(r) == cislo)
            return r;
    return -1;
}

/// Opens the XML as the viewer opens a file.
class TOpened {
public:
    explicit TOpened(const QByteArray& xml, const QString& name = QStringLiteral("stavba.Kalkula"))
    {
        // The file lives in Dir, and QTemporaryDir removes the directory when it is destroyed.
        Path = Dir.filePath(name);
        if (!TTestFiles::WriteFile(Path, xml))
            qFatal("cannot write the fixture");
        // Members are built in declaration order, so Dir, Path and Dialogs exist before the
        // document opens the file; callers then inspect Dialogs.Boxes.
        Document.OtevriSoubor(Path);
    }

    // The row index in the document's tree for a Cislo, or -1 when there is none.
    int Row(const QString& cislo) { return RowOf(Document.Rekapitulace(), cislo); }

    // Declared first, so it is destroyed last, after Document.
    QTemporaryDir Dir;
    QString Path;
    TRecordingDialogService Dialogs;
    TKalkulaDokument Document;
};

} // namespace

// Qt Test runs the slots in declared order after initTestCase; priceRange runs once per row of
// priceRange_data.
class TstPenize : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void totals();
    void totalsCommand();
    void grid();
    void csv();
    void workbookRecalculatedByCalc();
    void print();
    void typedPriceKeepsItsCents();
    void priceRange_data();
    void priceRange();

private:
    // Opened once and read by most slots; grid() changes which part and bill are loaded in it.
    std::unique_ptr<TOpened> F;
    // The expected figures, reckoned once from Bills().
    TOracle O;
};

void TstPenize::initTestCase()
{
    // Both are ready before any other slot runs.
    O = Reckon();
    F = std::make_unique<TOpened>(FixtureXml());
    // value(0) gives a default box on an empty list, so the message expression never indexes past
    // the end.
    QVERIFY2(F->Dialogs.Boxes.isEmpty(), qPrintable(F->Dialogs.Boxes.value(0).Text));
}

void TstPenize::totals()
{
    const TRekapitulace& rek = F->Document.Rekapitulace();
    QStringList order;
    for (const int r : rek.Poradi())
        order << rek.Cislo(r);
    // The order is checked on its own, because the figures below are looked up by each row's Cislo
    // rather than by position.
    QCOMPARE(order, O.Order);
    // A row's figures with every place they hold, so that a figure not
    // rounded to the cent shows its fraction.
    QStringList shown, expected;
    for (const int r : rek.Poradi()) {
        const TRekapitulace::TSoucty s = rek.Soucty(r);
        QString line = QStringLiteral("%1: items %2, costs %3 %4 |")
                           .arg(rek.Cislo(r), s.Polozky.PresnyText(), s.VedlejsiNaklady.PresnyText(),
                                s.OstatniNaklady.PresnyText());
        for (const TRekapitulace::TSazba& sazba : s.Sazby)
            line += QStringLiteral(" %1 %: %2 + %3 |")
                        .arg(sazba.Sazba.PresnyText(), sazba.Zaklad.PresnyText(), sazba.Dph.PresnyText());
        shown << line
                + QStringLiteral(" %1 + %2 = %3, out of range %4")
                      .arg(s.Zaklad.PresnyText(), s.Dph.PresnyText(), s.Celkem.PresnyText())
                      .arg(s.MimoRozsah);
        // at() throws on an unknown Cislo; since the order check has passed, every row is known
        // here.
        const TExpected& e = O.Rows.at(rek.Cislo(r));
        line = QStringLiteral("%1: items %2, costs %3 %4 |")
                   .arg(rek.Cislo(r), ExactCents(e.Items), ExactCents(e.Secondary), ExactCents(e.Other));
        // The oracle's Bases are sorted by ascending rate, so s.Sazby must list its rates in that
        // order for the lines to match.
        for (const auto& [rate, base] : e.Bases)
            line += QStringLiteral(" %1 %: %2 + %3 |").arg(Exact(rate), ExactCents(base), ExactCents(Vat(base, rate)));
        expected << line
                + QStringLiteral(" %1 + %2 = %3, out of range 0")
                      .arg(ExactCents(e.Base()), ExactCents(e.VatTotal()), ExactCents(e.Total()));
    }
    // Comparing whole lists shows every wrong row at once rather than only the first.
    QCOMPARE(shown, expected);
}

void TstPenize::totalsCommand()
{
    // Runs the command-line program named by KALKULA_CLI on the fixture file; it must exit 0 and
    // print nothing to stderr.
    const TTestFiles::TRun run = TTestFiles::Run(QStringLiteral(KALKULA_CLI), {QStringLiteral("totals"), F->Path});
    QCOMPARE(run.ExitCode, 0);
    QCOMPARE(run.Err, QString());
    QStringList lines = run.Out.split(u'\n', Qt::SkipEmptyParts);
    QVERIFY(!lines.isEmpty());
    // The first line is removed here, and its cells 3 to 5 must name the columns read below.
    QCOMPARE(lines.takeFirst().section(u'\t', 3, 5), QStringLiteral("Zaklad\tDPH\tCelkem"));
    QStringList order;
    for (const QString& line : lines) {
        // Cell 1 is the Cislo; cells 3 to 5 hold base, VAT and total in plain dotted cents without
        // grouping.
        const QStringList cells = line.split(u'\t');
        QVERIFY2(cells.size() > 5, qPrintable(line));
        order << cells[1];
        const TExpected& e = O.Rows.at(cells[1]);
        QCOMPARE(cells.mid(3, 3), (QStringList{Money(e.Base()), Money(e.VatTotal()), Money(e.Total())}));
    }
    QCOMPARE(order, O.Order);
}

void TstPenize::grid()
{
    const TRozsah rozsah(F->Document);
    QStringList wrong;
    QStringList seen;
    for (const QString& part : O.Parts) {
        // Each part is loaded before Pol() is read, and each bill before VRN(), so every table
        // checked belongs to the row just loaded.
        F->Document.NactiDil(rozsah.Prvek(F->Row(part)));
        wrong << GridMismatches(F->Document.Pol(), O.Prices, seen);
    }
    for (const QString& bill : O.BillsInOrder) {
        F->Document.NactiNaklady(rozsah.Prvek(F->Row(bill)));
        wrong << GridMismatches(F->Document.VRN(), O.Prices, seen);
    }
    QVERIFY2(wrong.isEmpty(), qPrintable(Report(wrong)));
    // seen is sorted to line up with the map's key order, so the comparison demands each UID
    // exactly once, with none missing or extra.
    seen.sort();
    QStringList all;
    for (const auto& [uid, cents] : O.Prices)
        all << uid;
    QCOMPARE(seen, all);
}

void TstPenize::csv()
{
    const QString path = F->Dir.filePath(QStringLiteral("export.csv"));
    // The export goes into the fixture's temporary directory.
    TExport::Csv(F->Document, path);
    QString error;
    const std::map<QString, QString> prices = CsvPrices(path, &error);
    QVERIFY2(error.isEmpty(), qPrintable(error));
    QStringList wrong;
    // Only items are looked for, since Formula holds no costs; the expected text has a comma and
    // no grouping.
    for (const auto& [uid, formula] : O.Formula) {
        const auto it = prices.find(uid);
        const QString expected = Money(O.Prices.at(uid), u',');
        if (it == prices.end())
            wrong << uid + QStringLiteral(": no row");
        else if (it->second != expected)
            wrong << QStringLiteral("%1: %2 instead of %3").arg(uid, it->second, expected);
    }
    QVERIFY2(wrong.isEmpty(), qPrintable(Report(wrong)));
    // The size check rejects rows beyond the items, such as costs.
    QCOMPARE(prices.size(), O.Formula.size());
}

void TstPenize::workbookRecalculatedByCalc()
{
    QTemporaryDir dir;
    const QString xlsx = dir.filePath(QStringLiteral("export.xlsx"));
    TExport::Xlsx(F->Document, xlsx);
    // Its cached value 7 is not what its formula gives: after the conversion
    // it must read 2, or Calc kept the cached values and proves nothing.
    const QString check = dir.filePath(QStringLiteral("kontrola.xlsx"));
    const TGrid onePlusOne{TRow{TCell::OfFormula(QStringLiteral("1+1"), 7)}};
    QVERIFY(WriteXlsx(check, TSheets{{QStringLiteral("List"), onePlusOne}}));
    const QString out = dir.filePath(QStringLiteral("calc"));
    // Both workbooks go through one conversion run into out; an empty result means it succeeded.
    const QString failure = TLibreOffice(dir.path()).Preved({xlsx, check}, QStringLiteral("xlsx"), out);
    QVERIFY2(failure.isEmpty(), qPrintable(failure));
    const TSesit control = TSesit::NactiPrimo(out + QStringLiteral("/kontrola.xlsx"), true);
    // value() returns default cells for missing rows or columns, so an empty sheet fails this
    // comparison rather than crashing.
    QCOMPARE(Grid(control, control.Listy().at(0)).value(0).value(0).Number, 2.0);

    const TSesit sesit = TSesit::NactiPrimo(out + QStringLiteral("/export.xlsx"), true);
    TGrid items, recap;
    // Sheets are picked by name, and both must be found and non-empty.
    for (const TSesit::TList& list : sesit.Listy()) {
        if (list.Nazev == u"Položky")
            items = Grid(sesit, list);
        else if (list.Nazev == u"Rekapitulace")
            recap = Grid(sesit, list);
    }
    QVERIFY(!items.isEmpty() && !recap.isEmpty());

    // Items: a live formula wherever quantity × unit price gives the stored
    // cents, else the stored price; either way those cents.
    const int uid = Column(items, QStringLiteral("UID"));
    const int cena = Column(items, QStringLiteral("Cena"));
    QVERIFY(uid >= 0 && cena >= 0);
    QStringList wrong;
    QStringList seen;
    // Row 0 is the header; each later row is an item keyed by its UID text.
    for (qsizetype r = 1; r < items.size(); ++r) {
        const QString key = items[r].value(uid).Text;
        seen << key;
        const TCell cell = items[r].value(cena);
        if (!O.Formula.count(key)) {
            wrong << key + QStringLiteral(": no such item");
            continue;
        }
        // The cell kind must agree with Formula: P8, whose stored 0 differs from 2 × 250.5, must
        // hold a plain value and not a formula.
        if ((cell.Kind == TCell::TKind::Formula) != O.Formula.at(key))
            wrong << QStringLiteral("%1: formula %2 expected %3").arg(key, cell.Formula).arg(O.Formula.at(key));
        // Either way, the number Calc leaves must be the exact cent, not a half cent.
        if (!ShowsCents(cell.Number, O.Prices.at(key)))
            wrong << QStringLiteral("%1: %2 instead of %3").arg(key).arg(cell.Number, 0, 'g', 17).arg(Money(O.Prices.at(key)));
    }
    // Counting the rows catches missing items; unknown ones were reported above.
    QCOMPARE(seen.size(), qsizetype(O.Formula.size()));

    // The recapitulation: per rate the base, then base, VAT and total, by row.
    qsizetype header = 0;
    // The header is the first row whose column 0 reads "Prvek"; the rows above it are skipped.
    while (header < recap.size() && recap[header].value(0).Text != u"Prvek")
        ++header;
    QVERIFY(header < recap.size());
    // Returns the first header column with that text, or -1.
    auto column = [&](const QString& name) {
        for (qsizetype c = 0; c < recap[header].size(); ++c)
            if (recap[header][c].Text == name)
                return int(c);
        return -1;
    };
    std::map<TUnits, int> rateColumns;
    for (const auto& [rate, present] : O.Rates) {
        // Every rate any price uses needs its own base column, named with RateName, for example
        // "Základ 21 %".
        rateColumns[rate] = column(QStringLiteral("Základ %1 %").arg(RateName(rate)));
        QVERIFY2(rateColumns[rate] >= 0, qPrintable(RateName(rate)));
    }
    const int base = column(QStringLiteral("Základ bez DPH"));
    const int vat = column(QStringLiteral("DPH"));
    const int total = column(QStringLiteral("Celkem s DPH"));
    QVERIFY(base >= 0 && vat >= 0 && total >= 0);
    QStringList order;
    for (qsizetype r = header + 1; r < recap.size(); ++r) {
        const TRow& line = recap[r];
        // Column 1 carries the row's Cislo. Unknown keys are only recorded in order, so the final
        // order comparison catches stray rows.
        const QString key = line.value(1).Text;
        order << key;
        if (!O.Rows.count(key))
            continue;
        const TExpected& e = O.Rows.at(key);
        std::vector<std::pair<QString, std::pair<int, qint64>>> figures = {
            {QStringLiteral("base"), {base, e.Base()}},
            {QStringLiteral("VAT"), {vat, e.VatTotal()}},
            {QStringLiteral("total"), {total, e.Total()}}};
        // A rate the row lacks must show 0 in its column.
        for (const auto& [rate, c] : rateColumns)
            figures.push_back({QStringLiteral("base %1 %").arg(RateName(rate)),
                               {c, e.Bases.count(rate) ? e.Bases.at(rate) : 0}});
        for (const auto& [name, figure] : figures) {
            const TCell cell = line.value(figure.first);
            // Every recapitulation figure must be a live formula that shows exact cents.
            if (cell.Kind != TCell::TKind::Formula || !ShowsCents(cell.Number, figure.second))
                wrong << QStringLiteral("%1 %2: %3 = %4 instead of %5")
                             .arg(key, name, cell.Formula)
                             .arg(cell.Number, 0, 'g', 17)
                             .arg(Money(figure.second));
        }
    }
    QVERIFY2(wrong.isEmpty(), qPrintable(Report(wrong)));
    QCOMPARE(order, O.Order);
}

void TstPenize::print()
{
    const QString pdf = F->Dir.filePath(QStringLiteral("tisk.pdf"));
    TTisk::Pdf(pdf, F->Document);
    // With "-" as the output, pdftotext writes to stdout, and -layout keeps columns apart with
    // runs of spaces.
    const TTestFiles::TRun run
        = TTestFiles::Run(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
    QVERIFY2(run.ExitCode == 0, qPrintable(run.Err));
    QString text = run.Out;
    // No-break and narrow no-break spaces become plain spaces, so grouped numbers compare against
    // the space-grouped text of czech.
    text.replace(QChar(0x00A0), u' ').replace(QChar(0x202F), u' ');
    // The cover sheet first, checked below; the figures of the rest by their labels.
    QStringList pages = text.split(u'\f');
    // The cover plus at least two more pages are required.
    QVERIFY(pages.size() > 2);
    const QString cover = pages.takeFirst();
    // The other pages are rejoined and read line by line; a form feed left at the start of a line
    // is removed by trimmed() in PdfColumns.
    const QStringList lines = pages.join(u'\f').split(u'\n');
    auto czech = [](qint64 cents) { return Money(cents, u',', QStringLiteral(" ")); };

    // Figures found by the label of their line, in the order printed.
    std::map<QString, QStringList> labelled;
    std::map<QString, QStringList> itemPrices;
    std::map<QString, QStringList> recapRows;
    for (const QString& line : lines) {
        const QStringList columns = PdfColumns(line);
        if (columns.size() < 2)
            continue;
        // Every line of two or more columns files its last column under its first, so a label
        // printed several times collects one figure per occurrence.
        labelled[columns.first()] << columns.last();
        // contains matches a whole column, so the column "Položka P10" does not count as "Položka
        // P1". Each item must then appear exactly once with its price.
        for (const auto& [uid, cents] : O.Prices)
            if (columns.size() >= 5 && columns.contains(QStringLiteral("Položka ") + uid))
                itemPrices[uid] << columns.last();
        // A line of five or more columns that starts with a row's Cislo is a recapitulation row,
        // and its last three columns are base, VAT and total.
        if (O.Rows.count(columns.first()) && columns.size() >= 5)
            recapRows[columns.first()] << columns.mid(columns.size() - 3).join(u'|');
    }

    // Each item once, with its price.
    for (const auto& [uid, formula] : O.Formula)
        QCOMPARE(itemPrices[uid], QStringList{czech(O.Prices.at(uid))});
    // The recapitulation's rows: base, VAT, total.
    for (const QString& row : O.Order) {
        // Each row of the tree must be printed once, with base, VAT and total.
        const TExpected& e = O.Rows.at(row);
        QCOMPARE(recapRows[row], QStringList{czech(e.Base()) + u'|' + czech(e.VatTotal()) + u'|' + czech(e.Total())});
    }
    // The construction's summary, then every bill's end, then the parts.
    const TExpected& all = O.Rows.at(QString::fromLatin1(Construction));
    QStringList secondary, other, billBases;
    // Zero totals are left out of the expected lists, so such a label must not be printed for a
    // zero amount.
    if (all.Secondary != 0)
        secondary << czech(all.Secondary);
    if (all.Other != 0)
        other << czech(all.Other);
    for (const QString& bill : O.BillsInOrder) {
        const TExpected& e = O.Rows.at(bill);
        if (e.Secondary != 0)
            secondary << czech(e.Secondary);
        if (e.Other != 0)
            other << czech(e.Other);
        billBases << czech(e.Base());
    }
    QCOMPARE(labelled[QStringLiteral("Vedlejší náklady")], secondary);
    QCOMPARE(labelled[QStringLiteral("Ostatní náklady")], other);
    QCOMPARE(labelled[QStringLiteral("Celkem za soupis bez DPH")], billBases);
    // A part's printed total is its items alone, since costs never reach part rows.
    QStringList partTotals;
    for (const QString& part : O.Parts)
        partTotals << czech(O.Rows.at(part).Items);
    QCOMPARE(labelled[QStringLiteral("Celkem za díl")], partTotals);
    // Each rate's base and VAT appear once, under labels built with RateName.
    for (const auto& [rate, base] : all.Bases) {
        QCOMPARE(labelled[QStringLiteral("Základ DPH %1 %").arg(RateName(rate))], QStringList{czech(base)});
        QCOMPARE(labelled[QStringLiteral("DPH %1 %").arg(RateName(rate))], QStringList{czech(Vat(base, rate))});
    }
    QCOMPARE(labelled[QStringLiteral("Celkem bez DPH")], QStringList{czech(all.Base())});
    QCOMPARE(labelled[QStringLiteral("DPH celkem")], QStringList{czech(all.VatTotal())});
    QCOMPARE(labelled[QStringLiteral("Celkem s DPH")], QStringList{czech(all.Total())});

    // The cover sheet: each rate's base and VAT, and the totals, in the file's currency.
    std::map<QString, QStringList> coverLines;
    for (const QString& line : cover.split(u'\n')) {
        const QStringList columns = PdfColumns(line);
        // A rate's label without the space before "%": pdftotext's layout drops it after a narrow "0".
        static const QRegularExpression beforePercent(QStringLiteral("\\s+(?=%$)"));
        // The first column, with blanks before a final "%" removed, is the key: "21 %" and "21%"
        // both file under "21%". The remaining columns are joined by '|'.
        if (columns.size() >= 2)
            coverLines[QString(columns.first()).remove(beforePercent)] << columns.mid(1).join(u'|');
    }
    auto withCurrency = [&](qint64 cents) { return czech(cents) + QStringLiteral(" CZK"); };
    for (const auto& [rate, base] : all.Bases)
        QCOMPARE(coverLines[RateName(rate) + u'%'],
                 QStringList{withCurrency(base) + u'|' + withCurrency(Vat(base, rate))});
    QCOMPARE(coverLines[QStringLiteral("Celkem bez DPH")], QStringList{withCurrency(all.Base())});
    QCOMPARE(coverLines[QStringLiteral("DPH celkem")], QStringList{withCurrency(all.VatTotal())});
    QCOMPARE(coverLines[QStringLiteral("Celkem s DPH")], QStringList{withCurrency(all.Total())});
}

void TstPenize::typedPriceKeepsItsCents()
{
    // The item has a quantity but neither unit price nor price, so the typed unit price alone
    // determines Cena.
    const char* const quantity = "1.5";
    const double typed = 849.15;
    TOpened f(QByteArray(R"(<Kalkula><STAVBA Cislo="S"><OBJEKT Cislo="O"><SOUPIS Cislo="R"><DIL Cislo="D">
<POLOZKA PoradoveCislo="1" UID="T1" Cislo="T1" Mnozstvi=")")
              + quantity + R"(" SazbaDPH="21"/></DIL></SOUPIS></OBJEKT></STAVBA></Kalkula>)");
    // The exact product is 1273.725, so cents is 127373, and the VAT at 21 is 2674833 / 100 =
    // 26748.33, rounded to 26748.
    const TUnits product = Product(QString::fromLatin1(quantity), QStringLiteral("849.15"));
    const qint64 cents = Cents(product);
    const TUnits rate = Units(QStringLiteral("21"));

    f.Document.NactiDil(TRozsah(f.Document).Prvek(f.Row(QStringLiteral("D"))));
    const pugi::xml_node item = TRozsah(f.Document).Polozky().at(0).Prvek;
    // The typed value is a double; the checks below want Cena to hold the decimal product
    // "1273.725".
    QVERIFY(f.Document.ZapisJCenuPolozky(item, typed));
    QVERIFY2(f.Dialogs.Boxes.isEmpty(), qPrintable(f.Dialogs.Boxes.value(0).Text));
    const QString saved = f.Dir.filePath(QStringLiteral("ulozeno.Kalkula"));
    // Saved through the underlying XML document, then opened in a new TKalkulaDokument.
    f.Document.Document().SaveToFile(saved);
    TKalkulaDokument reopened;
    reopened.OtevriSoubor(saved);

    // Right after typing, and after a save and an open.
    for (TKalkulaDokument* document : {&f.Document, &reopened}) {
        const TRozsah rozsah(*document);
        QCOMPARE(rozsah.Polozky().size(), size_t(1));
        // The stored Cena must be exactly Exact(product), that is "1273.725".
        QCOMPARE(GetAttributeText(rozsah.Polozky()[0].Prvek, "Cena"), Exact(product));
        // Only the reopened document needs its part loaded; the first one was loaded before
        // typing.
        if (document == &reopened)
            document->NactiDil(rozsah.Prvek(RowOf(rozsah.Rekapitulace(), QStringLiteral("D"))));
        QStringList seen;
        const QStringList wrong = GridMismatches(document->Pol(), {{QStringLiteral("T1"), cents}}, seen);
        QVERIFY2(wrong.isEmpty(), qPrintable(Report(wrong)));
        QCOMPARE(seen, QStringList{QStringLiteral("T1")});
        // Every tree row of this one-item file carries the same items, VAT and total.
        for (const int r : rozsah.Radky()) {
            const TRekapitulace::TSoucty s = rozsah.Rekapitulace().Soucty(r);
            QCOMPARE(s.Polozky, Amount(cents));
            QCOMPARE(s.Dph, Amount(Vat(cents, rate)));
            QCOMPARE(s.Celkem, Amount(cents + Vat(cents, rate)));
        }
        // Both passes write to the same path, so the second export replaces the first.
        const QString csv = f.Dir.filePath(QStringLiteral("cena.csv"));
        TExport::Csv(*document, csv);
        QString error;
        const std::map<QString, QString> prices = CsvPrices(csv, &error);
        QVERIFY2(error.isEmpty(), qPrintable(error));
        QCOMPARE(prices, (std::map<QString, QString>{{QStringLiteral("T1"), Money(cents, u',')}}));
    }
}

void TstPenize::priceRange_data()
{
    QTest::addColumn<QString>("price");
    QTest::addColumn<QString>("quantity"); // empty: the price alone
    QTest::addColumn<QString>("refusal"); // what the reason says; empty: accepted
    // Rows with an empty quantity test Duvod on the price text alone; the others test CenaPolozky
    // on price × quantity.
    QTest::newRow("fifteen nines, 10^15 - 1") << "999999999999999" << "" << "";
    QTest::newRow("fifteen digits with cents, 10^13 - 0.01") << "9999999999999.99" << "" << "";
    QTest::newRow("10^15 - 0.01 has seventeen digits") << "999999999999999.99" << "" << "platných číslic";
    QTest::newRow("10^15") << "1000000000000000" << "" << "10^15";
    QTest::newRow("eighteen digits") << "123456789012345678" << "" << "10^15";
    QTest::newRow("sixteen digits below 10^15") << "1234567890.123456" << "" << "platných číslic";
    QTest::newRow("twelve places") << "0.000000000001" << "" << "";
    QTest::newRow("thirteen places") << "0.0000000000001" << "" << "desetinných míst";
    QTest::newRow("a discount") << "-849.15" << "" << "";
    QTest::newRow("a discount of 10^15") << "-1000000000000000" << "" << "10^15";
    QTest::newRow("item of half a cent more") << "849.15" << "1.5" << "";
    // 10^14 × 9.999999999999 = 999999999999900, just under 10^15, so it must be accepted.
    QTest::newRow("item just below 10^15") << "100000000000000" << "9.999999999999" << "";
    QTest::newRow("item reaching 10^15") << "100000000000000" << "10" << "množství × cena";
    QTest::newRow("discount item reaching 10^15") << "-100000000000000" << "10" << "množství × cena";
}

void TstPenize::priceRange()
{
    QFETCH(QString, price);
    QFETCH(QString, quantity);
    QFETCH(QString, refusal);
    // Without a quantity, only the reason from Duvod is checked: empty means accepted, otherwise
    // it must contain the expected phrase.
    if (quantity.isEmpty()) {
        const QString reason = TRozsahCen::Duvod(price);
        QVERIFY2(refusal.isEmpty() ? reason.isEmpty() : reason.contains(refusal), qPrintable(reason));
        return;
    }
    // The quantity goes in as Latin-1 bytes with an explicit length, while the price goes in as a
    // double parsed from its text.
    const QByteArray m = quantity.toLatin1();
    TCastka cena;
    QString reason;
    const bool accepted = TRozsahCen::CenaPolozky(price.toDouble(), m.constData(), size_t(m.size()), &cena, &reason);
    QCOMPARE(accepted, refusal.isEmpty());
    // An accepted item must carry the exact decimal product, for example "1273.725" for 1.5 ×
    // 849.15.
    if (accepted)
        QCOMPARE(cena, TCastka::ZTextu(Exact(Product(quantity, price))));
    else
        QVERIFY2(reason.contains(refusal), qPrintable(reason));
}

// QTEST_MAIN supplies main() and runs the slots; the moc include supplies the Q_OBJECT code for a
// class declared in this .cpp.
QTEST_MAIN(TstPenize)
#include "tst_penize.moc"
