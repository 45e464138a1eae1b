/*
 * Checks the Kalkula XSD schema through TSchemaValidator. Project sample files must pass, and
 * hand-written documents must be either accepted or refused with a given first message and line.
 * Every number attribute is tried against a table of spellings, and the ObchNazevAN flag against
 * its own. The Czech texts the validator derives from libxml2 messages are compared by prefix.
 * Most rows go through the private Validate helper, which writes each document to a new numbered
 * file in a temporary directory and validates it against the schema from the source tree.
 */
#include "TTestFiles.h"
#include "document/TSchemaValidator.h"

#include <QTemporaryDir>
#include <QTest>
#include <utility>

namespace {

// Built at compile time from KALKULA_SOURCE_DIR, so every row validates against the schema in the
// source tree, and the tests depend on that tree being present where the build says it is.
const QString Schema = QStringLiteral(KALKULA_SOURCE_DIR "/schema/Kalkula.xsd");

/// Documents with one element that carries numbers; %1 stands for its
/// attribute.
const char* const InItem = "<Kalkula><STAVBA><OBJEKT><SOUPIS><DIL><POLOZKA PoradoveCislo='1' "
                           "%1/></DIL></SOUPIS></OBJEKT></STAVBA></Kalkula>";
// The quantity line sits inside an item that already has its required PoradoveCislo, and carries
// one of its own. The only attribute left to refuse is therefore the one substituted for %1.
const char* const InQuantityLine
    = "<Kalkula><STAVBA><OBJEKT><SOUPIS><DIL><POLOZKA PoradoveCislo='1'>"
      "<VYMERA PoradoveCislo='1' %1/></POLOZKA></DIL></SOUPIS></OBJEKT></STAVBA></Kalkula>";
// A cost element placed straight in SOUPIS. The accepted rows show that a bare ON is valid there,
// so any refusal comes from the substituted attribute.
const char* const InCost = "<Kalkula><STAVBA><OBJEKT><SOUPIS><ON %1/></SOUPIS></OBJEKT></STAVBA></Kalkula>";

/// Every number attribute and where it stands.
const std::pair<const char*, const char*> NumberAttributes[] = {
    {"Mnozstvi", InItem},
    {"JHmotnost", InItem},
    {"JDemontazniHmotnost", InItem},
    {"SazbaDPH", InItem},
    {"JCena", InItem},
    {"Cena", InItem},
    {"Hodnota", InQuantityLine},
    {"SazbaDPH", InCost},
    {"Cena", InCost},
};

/// An item with these attributes, on line 2.
QByteArray ItemWith(const QByteArray& attributes)
{
    return "<Kalkula><STAVBA><OBJEKT><SOUPIS><DIL>\n<POLOZKA " + attributes
        + "/>\n</DIL></SOUPIS></OBJEKT></STAVBA></Kalkula>";
}

// Joins the Describe text of each error, one per line, to serve as the QVERIFY2 message, so a
// failing row shows every error the validator collected. An empty list gives an empty string.
QString Listed(const QList<TSchemaValidator::TError>& errors)
{
    QStringList lines;
    for (const TSchemaValidator::TError& error : errors)
        lines << TSchemaValidator::Describe(error);
    return lines.join(u'\n');
}

} // namespace

// Qt Test runs the private slots in declaration order. Each xxx_data slot declares columns and
// rows, and the matching slot is called once per row with QFETCH reading that row. FDir and FFiles
// persist across all slots, so files written by earlier rows remain in the directory.
class TstSchema : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void filesOfTheProjectAreValid_data();
    void filesOfTheProjectAreValid();
    void accepted_data();
    void accepted();
    void refused_data();
    void refused();
    void numbers_data();
    void numbers();
    void obchNazevAN_data();
    void obchNazevAN();
    void czechTexts_data();
    void czechTexts();
    void notASchema();

private:
    // Writes the document to disk and validates it against the Kalkula schema. Rows needing
    // another schema, or an existing file, call TSchemaValidator::Validate directly instead.
    TSchemaValidator::TResult Validate(const QByteArray& xml, QList<TSchemaValidator::TError>* errors);
    // Holds every document and small schema the tests write. Its files are deleted together with
    // the directory when the test object is destroyed.
    QTemporaryDir FDir;
    // Counts the documents written by Validate and gives each one its own file name.
    int FFiles = 0;
};

void TstSchema::initTestCase()
{
    // Qt Test skips every test function when initTestCase fails, so an unusable directory stops
    // the run here with one clear message, not a cascade of failed writes.
    QVERIFY(FDir.isValid());
}

TSchemaValidator::TResult TstSchema::Validate(const QByteArray& xml, QList<TSchemaValidator::TError>* errors)
{
    // The counter is incremented before use, so the first file is "1.Kalkula", then "2.Kalkula"
    // and so on. No row overwrites another's file, and numbers() alone writes nine files per row.
    const QString path = FDir.filePath(QStringLiteral("%1.Kalkula").arg(++FFiles));
    // qFatal aborts the whole test process, not just the current row, so no result is ever
    // reported for a document that did not reach the disk.
    if (!TTestFiles::WriteFile(path, xml))
        qFatal("cannot write %s", qPrintable(path));
    QString failure;
    const TSchemaValidator::TResult result = TSchemaValidator::Validate(path, Schema, errors, &failure);
    // ValidatorFailed means validation itself could not run, and the reason is only in failure,
    // which this helper does not return. It is logged as a warning so the caller's failing
    // comparison still has an explanation.
    if (result == TSchemaValidator::TResult::ValidatorFailed)
        qWarning("%s", qPrintable(failure));
    return result;
}

void TstSchema::filesOfTheProjectAreValid_data()
{
    // One sample is UTF-8 and one windows-1250, so the validator must honour a declared non-UTF-8
    // encoding as well as the default.
    QTest::addColumn<QString>("path");
    QTest::newRow("UTF-8 sample") << QStringLiteral(KALKULA_SOURCE_DIR "/samples/MaterskaSkola.Kalkula");
    QTest::newRow("windows-1250 sample") << QStringLiteral(KALKULA_SOURCE_DIR "/samples/MaterskaSkola.xml");
    QTest::newRow("test file with three levels") << QStringLiteral(KALKULA_SOURCE_DIR "/tests/data/tri.Kalkula");
}

void TstSchema::filesOfTheProjectAreValid()
{
    QFETCH(QString, path);
    QList<TSchemaValidator::TError> errors;
    QString failure;
    const TSchemaValidator::TResult result = TSchemaValidator::Validate(path, Schema, &errors, &failure);
    // Failure text and the error list are concatenated, because the result may be ValidatorFailed
    // with only failure set, or Invalid with only errors filled.
    QVERIFY2(result == TSchemaValidator::TResult::Valid, qPrintable(failure + Listed(errors)));
}

void TstSchema::accepted_data()
{
    QTest::addColumn<QByteArray>("xml");

    // Every child of the root is optional, so an empty Kalkula is a complete valid document.
    QTest::newRow("empty root") << QByteArray("<Kalkula/>");

    // SUBJEKT may stand before and after STAVBA and between later root children. An OBJEKT may
    // also follow STAVBA directly in the root.
    QTest::newRow("SUBJEKT in the root before and after STAVBA") << QByteArray(R"(<Kalkula>
<SUBJEKT Typ="OBJEDNATEL"/><STAVBA/><SUBJEKT Typ="ZHOTOVITEL"/><OBJEKT/><SUBJEKT/>
</Kalkula>)");
    QTest::newRow("SUBJEKT in STAVBA among the objects") << QByteArray(R"(<Kalkula><STAVBA>
<SUBJEKT/><OBJEKT/><SUBJEKT/><SOUPIS/><SUBJEKT/>
</STAVBA></Kalkula>)");
    QTest::newRow("SUBJEKT in OBJEKT") << QByteArray(R"(<Kalkula><STAVBA>
<OBJEKT><SUBJEKT Typ="PROJEKTANT"/><SOUPIS/><SUBJEKT/></OBJEKT>
</STAVBA></Kalkula>)");
    QTest::newRow("SUBJEKT in SOUPIS") << QByteArray(R"(<Kalkula><STAVBA><OBJEKT>
<SOUPIS><SUBJEKT/><DIL/><SUBJEKT/><ON/><ZATRIDENI/><SUBJEKT/></SOUPIS>
</OBJEKT></STAVBA></Kalkula>)");

    // Objects may be siblings of STAVBA in the root as well as nested in it. The refused rows show
    // the root-level form needs a STAVBA before it.
    QTest::newRow("OBJEKT following STAVBA in the root") << QByteArray(R"(<Kalkula>
<STAVBA><OBJEKT Cislo="1"/></STAVBA>
<OBJEKT Cislo="2"><SOUPIS/></OBJEKT>
<OBJEKT Cislo="3"/>
</Kalkula>)");
    // A SOUPIS may follow an OBJEKT as its sibling, both inside STAVBA and, in the next row, in
    // the root. The refused rows show that no SOUPIS may come before the first OBJEKT.
    QTest::newRow("SOUPIS following its OBJEKT in STAVBA") << QByteArray(R"(<Kalkula><STAVBA>
<OBJEKT Cislo="1"/>
<SOUPIS Cislo="1.1"><DIL/></SOUPIS>
<SOUPIS Cislo="1.2"/>
<OBJEKT Cislo="2"><SOUPIS Cislo="2.1"/></OBJEKT>
<SOUPIS Cislo="2.2"/>
</STAVBA></Kalkula>)");
    QTest::newRow("SOUPIS following its OBJEKT in the root") << QByteArray(R"(<Kalkula>
<STAVBA/>
<OBJEKT Cislo="1"/>
<SUBJEKT/>
<SOUPIS Cislo="1.1"><DIL/></SOUPIS>
</Kalkula>)");

    // SPOPIS may come after the leading SUBJEKT elements, or last. The refused "second SPOPIS" row
    // shows it may appear only once.
    QTest::newRow("SPOPIS after the leading subjects") << QByteArray(R"(<Kalkula><STAVBA>
<SUBJEKT/><SPOPIS>Stavba</SPOPIS><SUBJEKT/><OBJEKT/>
</STAVBA></Kalkula>)");
    QTest::newRow("SPOPIS last, after objects and bills") << QByteArray(R"(<Kalkula><STAVBA>
<OBJEKT/><SOUPIS/><SUBJEKT/><SPOPIS>Stavba</SPOPIS>
</STAVBA></Kalkula>)");
    QTest::newRow("OPOPIS between the bills") << QByteArray(R"(<Kalkula><STAVBA><OBJEKT>
<SOUPIS/><OPOPIS>Objekt</OPOPIS><SOUPIS/>
</OBJEKT></STAVBA></Kalkula>)");
    QTest::newRow("RPOPIS after parts, classification and costs") << QByteArray(R"(<Kalkula><STAVBA><OBJEKT><SOUPIS>
<DIL/><ZATRIDENI/><ON/><RPOPIS>Soupis</RPOPIS><DIL/>
</SOUPIS></OBJEKT></STAVBA></Kalkula>)");
    QTest::newRow("DPOPIS after the items") << QByteArray(R"(<Kalkula><STAVBA><OBJEKT><SOUPIS><DIL>
<POLOZKA PoradoveCislo="1"/><DPOPIS>Díl</DPOPIS>
</DIL></SOUPIS></OBJEKT></STAVBA></Kalkula>)");
    QTest::newRow("PPOPIS between the quantity lines") << QByteArray(R"(<Kalkula><STAVBA><OBJEKT><SOUPIS><DIL>
<POLOZKA PoradoveCislo="1"><VYMERA PoradoveCislo="1"/><PPOPIS>Položka</PPOPIS><VYMERA PoradoveCislo="2"/></POLOZKA>
</DIL></SOUPIS></OBJEKT></STAVBA></Kalkula>)");
    // Classification entries nest to any depth tried here. Each ZPOPIS must come before the
    // entry's nested entries, because a ZPOPIS after them is refused in refused_data.
    QTest::newRow("ZATRIDENI nested, ZPOPIS before the nested entries")
        << QByteArray(R"(<Kalkula><STAVBA><OBJEKT><SOUPIS>
<ZATRIDENI PolozkaZatrideniUID="A"><ZPOPIS>A</ZPOPIS>
<ZATRIDENI PolozkaZatrideniUID="B"><ZPOPIS>B</ZPOPIS><ZATRIDENI PolozkaZatrideniUID="C"/></ZATRIDENI>
<ZATRIDENI PolozkaZatrideniUID="D"/>
</ZATRIDENI>
<ON UID="N1"><ONPOPIS>Náklad</ONPOPIS></ON>
</SOUPIS></OBJEKT></STAVBA></Kalkula>)");

    // Unknown attributes, including ones in another namespace, are accepted on every element. The
    // refused row "unknown attribute does not loosen a known one" shows that known attributes next
    // to them are still checked.
    QTest::newRow("unknown attributes on every element")
        << QByteArray(R"(<Kalkula Novy="1" xmlns:n="urn:pozdejsi" n:Atribut="x">
<SUBJEKT Novy="1"/>
<STAVBA Novy="1"><SPOPIS Novy="1">S</SPOPIS>
<OBJEKT Novy="1"><OPOPIS Novy="1">O</OPOPIS>
<SOUPIS Novy="1"><RPOPIS Novy="1">R</RPOPIS>
<ZATRIDENI Novy="1"><ZPOPIS Novy="1">Z</ZPOPIS></ZATRIDENI>
<DIL Novy="1"><DPOPIS Novy="1">D</DPOPIS>
<POLOZKA PoradoveCislo="1" Novy="1"><PPOPIS Novy="1">P</PPOPIS><VYMERA PoradoveCislo="1" Novy="1"/></POLOZKA>
</DIL>
<ON Novy="1"><ONPOPIS Novy="1">N</ONPOPIS></ON>
</SOUPIS></OBJEKT></STAVBA></Kalkula>)");

    // Covers PoradoveCislo at both ends of the signed 32-bit range, a leading plus, leading zeros,
    // and a space and tab (&#9;) around the value. Refused rows show 2147483648, two signs and a
    // fraction failing.
    QTest::newRow("PoradoveCislo at the 32-bit limits, with sign and spaces")
        << QByteArray(R"(<Kalkula><STAVBA><OBJEKT><SOUPIS><DIL>
<POLOZKA PoradoveCislo="2147483647"><VYMERA PoradoveCislo="-2147483648"/></POLOZKA>
<POLOZKA PoradoveCislo="+5"><VYMERA PoradoveCislo=" 007&#9;"/></POLOZKA>
</DIL></SOUPIS></OBJEKT></STAVBA></Kalkula>)");

    // Longer than the viewer's fields: shown cut, but kept and written whole.
    const QByteArray code(21, '1'), name(600, 'n'), uid(31, 'u'), itemName(301, 'n');
    // Lengths 21, 600, 31 and 301 pass, so the schema sets no length limit on these attributes at
    // these sizes. Single quotes are used so the concatenated pieces need no escaping.
    QTest::newRow("codes and names longer than the viewer's fields")
        << "<Kalkula><STAVBA Cislo='" + code + "' Nazev='" + name + "'><OBJEKT><SOUPIS><DIL>"
               "<POLOZKA PoradoveCislo='1' Typ='PSV' UID='" + uid + "' Nazev='" + itemName + "'/>"
               "</DIL></SOUPIS></OBJEKT></STAVBA></Kalkula>";
}

void TstSchema::accepted()
{
    QFETCH(QByteArray, xml);
    QList<TSchemaValidator::TError> errors;
    const TSchemaValidator::TResult result = Validate(xml, &errors);
    // Listing the errors in the message shows exactly why a document meant to be valid was
    // refused.
    QVERIFY2(result == TSchemaValidator::TResult::Valid, qPrintable(Listed(errors)));
    // Valid alone is not enough: the error list must also be empty, so any message collected while
    // still returning Valid fails the row.
    QVERIFY(errors.isEmpty());
}

void TstSchema::refused_data()
{
    QTest::addColumn<QByteArray>("xml");
    // The line is 1-based and is compared with the first error's Line. The reason is a fragment of
    // libxml2's English message, matched with contains(), so the surrounding text may vary.
    QTest::addColumn<qint64>("line");
    QTest::addColumn<QString>("reason");
    // Message for a root element the schema does not declare globally.
    const auto notRoot = [](const char* name) {
        return QStringLiteral("Element '%1': No matching global declaration available for the validation root.")
            .arg(QLatin1String(name));
    };
    // Message for an element placed where the content model does not allow it.
    const auto unexpected = [](const char* name) {
        return QStringLiteral("Element '%1': This element is not expected.").arg(QLatin1String(name));
    };

    QTest::newRow("POLOZKA as the root")
        << QByteArray("<POLOZKA PoradoveCislo='1'/>") << qint64(1) << notRoot("POLOZKA");
    QTest::newRow("STAVBA as the root") << QByteArray("<STAVBA><OBJEKT/></STAVBA>") << qint64(1) << notRoot("STAVBA");
    QTest::newRow("ZATRIDENI as the root") << QByteArray("<ZATRIDENI/>") << qint64(1) << notRoot("ZATRIDENI");

    // Element names are case-sensitive: KALKULA, Stavba, polozka and Spopis are all refused.
    QTest::newRow("root in upper case")
        << QByteArray("<KALKULA><STAVBA/></KALKULA>") << qint64(1) << notRoot("KALKULA");
    QTest::newRow("STAVBA in mixed case")
        << QByteArray("<Kalkula>\n<Stavba/>\n</Kalkula>") << qint64(2) << unexpected("Stavba");
    QTest::newRow("POLOZKA in lower case")
        << QByteArray("<Kalkula><STAVBA><OBJEKT><SOUPIS><DIL>\n<polozka PoradoveCislo='1'/>\n"
                      "</DIL></SOUPIS></OBJEKT></STAVBA></Kalkula>")
        << qint64(2) << unexpected("polozka");
    QTest::newRow("description in mixed case")
        << QByteArray("<Kalkula><STAVBA>\n<Spopis>S</Spopis>\n</STAVBA></Kalkula>") << qint64(2)
        << unexpected("Spopis");

    QTest::newRow("unknown element in STAVBA")
        << QByteArray("<Kalkula>\n<STAVBA>\n<NEZNAMY/>\n</STAVBA>\n</Kalkula>") << qint64(3) << unexpected("NEZNAMY");
    QTest::newRow("unknown element in the root")
        << QByteArray("<Kalkula>\n<STAVBA/>\n<NEZNAMY/>\n</Kalkula>") << qint64(3) << unexpected("NEZNAMY");
    QTest::newRow("unknown element in an item") << QByteArray(R"(<Kalkula><STAVBA><OBJEKT><SOUPIS><DIL>
<POLOZKA PoradoveCislo="1"><VYMERA PoradoveCislo="1"/>
<POZNAMKA/></POLOZKA>
</DIL></SOUPIS></OBJEKT></STAVBA></Kalkula>)") << qint64(3) << unexpected("POZNAMKA");
    // Descriptions hold text only, so even inline markup inside SPOPIS is refused.
    QTest::newRow("element inside a description")
        << QByteArray("<Kalkula><STAVBA>\n<SPOPIS>a <b>b</b></SPOPIS>\n</STAVBA></Kalkula>") << qint64(2)
        << QStringLiteral("Element 'SPOPIS': Element content is not allowed");

    // Among the root's non-SUBJEKT children STAVBA comes first, and a root-level OBJEKT needs a
    // STAVBA before it.
    QTest::newRow("OBJEKT before STAVBA")
        << QByteArray("<Kalkula>\n<OBJEKT/>\n<STAVBA/>\n</Kalkula>") << qint64(2) << unexpected("OBJEKT");
    QTest::newRow("OBJEKT without STAVBA")
        << QByteArray("<Kalkula>\n<SUBJEKT/>\n<OBJEKT><SOUPIS/></OBJEKT>\n</Kalkula>") << qint64(3)
        << unexpected("OBJEKT");
    QTest::newRow("SOUPIS before any OBJEKT in STAVBA")
        << QByteArray("<Kalkula><STAVBA>\n<SUBJEKT/>\n<SOUPIS/>\n<OBJEKT/>\n</STAVBA></Kalkula>") << qint64(3)
        << unexpected("SOUPIS");
    // A root-level SOUPIS must follow a root-level OBJEKT. Objects held inside the preceding
    // STAVBA do not count.
    QTest::newRow("SOUPIS in the root after a STAVBA holding the objects")
        << QByteArray("<Kalkula>\n<STAVBA><OBJEKT/></STAVBA>\n<SOUPIS/>\n</Kalkula>") << qint64(3)
        << unexpected("SOUPIS");
    QTest::newRow("SOUPIS in the root before STAVBA")
        << QByteArray("<Kalkula>\n<SOUPIS/>\n<STAVBA/>\n</Kalkula>") << qint64(2) << unexpected("SOUPIS");
    // A document holds at most one STAVBA.
    QTest::newRow("second STAVBA")
        << QByteArray("<Kalkula>\n<STAVBA/>\n<STAVBA><OBJEKT/></STAVBA>\n</Kalkula>") << qint64(3)
        << unexpected("STAVBA");
    QTest::newRow("DIL outside a SOUPIS")
        << QByteArray("<Kalkula><STAVBA>\n<OBJEKT>\n<DIL/>\n</OBJEKT></STAVBA></Kalkula>") << qint64(3)
        << unexpected("DIL");
    QTest::newRow("SOUPIS in a part")
        << QByteArray("<Kalkula><STAVBA><OBJEKT><SOUPIS><DIL>\n<SOUPIS/>\n</DIL></SOUPIS></OBJEKT></STAVBA></Kalkula>")
        << qint64(2) << unexpected("SOUPIS");

    // SUBJEKT is accepted in the root, STAVBA, OBJEKT and SOUPIS, but refused in DIL, ZATRIDENI
    // and ON.
    QTest::newRow("SUBJEKT in a part")
        << QByteArray("<Kalkula><STAVBA><OBJEKT><SOUPIS><DIL>\n<SUBJEKT/>\n</DIL></SOUPIS></OBJEKT></STAVBA></Kalkula>")
        << qint64(2) << unexpected("SUBJEKT");
    QTest::newRow("SUBJEKT in a classification entry")
        << QByteArray("<Kalkula><STAVBA><OBJEKT><SOUPIS><ZATRIDENI>\n<SUBJEKT/>\n"
                      "</ZATRIDENI></SOUPIS></OBJEKT></STAVBA></Kalkula>")
        << qint64(2) << unexpected("SUBJEKT");
    QTest::newRow("SUBJEKT in a cost")
        << QByteArray("<Kalkula><STAVBA><OBJEKT><SOUPIS><ON>\n<SUBJEKT/>\n</ON></SOUPIS></OBJEKT></STAVBA></Kalkula>")
        << qint64(2) << unexpected("SUBJEKT");

    // Each description element may appear once in its parent, wherever it stands.
    QTest::newRow("second SPOPIS")
        << QByteArray("<Kalkula><STAVBA><SPOPIS>a</SPOPIS><OBJEKT/>\n<SPOPIS>b</SPOPIS>\n</STAVBA></Kalkula>")
        << qint64(2) << unexpected("SPOPIS");
    QTest::newRow("second PPOPIS") << QByteArray(R"(<Kalkula><STAVBA><OBJEKT><SOUPIS><DIL>
<POLOZKA PoradoveCislo="1"><PPOPIS>a</PPOPIS><VYMERA PoradoveCislo="1"/>
<PPOPIS>b</PPOPIS></POLOZKA>
</DIL></SOUPIS></OBJEKT></STAVBA></Kalkula>)") << qint64(3) << unexpected("PPOPIS");
    QTest::newRow("ZPOPIS after a nested entry, which it would describe")
        << QByteArray(R"(<Kalkula><STAVBA><OBJEKT><SOUPIS>
<ZATRIDENI PolozkaZatrideniUID="A"><ZATRIDENI PolozkaZatrideniUID="B"/>
<ZPOPIS>A</ZPOPIS></ZATRIDENI>
</SOUPIS></OBJEKT></STAVBA></Kalkula>)") << qint64(3) << unexpected("ZPOPIS");

    // The unknown Novy attribute does not stop Mnozstvi from being checked against its pattern, so
    // the error is the pattern, not Novy.
    QTest::newRow("unknown attribute does not loosen a known one")
        << ItemWith("PoradoveCislo='1' Novy='1' Mnozstvi='1 250'") << qint64(2)
        << QStringLiteral("attribute 'Mnozstvi': [facet 'pattern'] The value '1 250'");
    // PoradoveCislo is required on POLOZKA, and in the next row on VYMERA.
    QTest::newRow("item without PoradoveCislo")
        << ItemWith("Nazev='Výkop'") << qint64(2) << QStringLiteral("The attribute 'PoradoveCislo' is required");
    QTest::newRow("quantity line without PoradoveCislo")
        << QByteArray("<Kalkula><STAVBA><OBJEKT><SOUPIS><DIL><POLOZKA PoradoveCislo='1'>\n<VYMERA Hodnota='1'/>\n"
                      "</POLOZKA></DIL></SOUPIS></OBJEKT></STAVBA></Kalkula>")
        << qint64(2) << QStringLiteral("The attribute 'PoradoveCislo' is required");
    // 2147483648 is one past the largest signed 32-bit value, while 2147483647 was accepted, so
    // the bound is inclusive and checked by maxInclusive.
    QTest::newRow("PoradoveCislo over 32 bits")
        << ItemWith("PoradoveCislo='2147483648'") << qint64(2)
        << QStringLiteral("attribute 'PoradoveCislo': [facet 'maxInclusive']");
    QTest::newRow("PoradoveCislo with two signs")
        << ItemWith("PoradoveCislo='+-1'") << qint64(2)
        << QStringLiteral("attribute 'PoradoveCislo': '+-1' is not a valid value");
    QTest::newRow("PoradoveCislo with a fraction")
        << ItemWith("PoradoveCislo='1.5'") << qint64(2)
        << QStringLiteral("attribute 'PoradoveCislo': '1.5' is not a valid value");
}

void TstSchema::refused()
{
    QFETCH(QByteArray, xml);
    QFETCH(qint64, line);
    QFETCH(QString, reason);
    QList<TSchemaValidator::TError> errors;
    // Only the first error is checked for reason and line, so follow-on errors libxml2 may add do
    // not break a row.
    QCOMPARE(Validate(xml, &errors), TSchemaValidator::TResult::Invalid);
    QVERIFY(!errors.isEmpty());
    QVERIFY2(errors.first().Message.contains(reason), qPrintable(Listed(errors)));
    QCOMPARE(errors.first().Line, line);
}

void TstSchema::numbers_data()
{
    // Each row is tried in every attribute of NumberAttributes, so one row checks nine places at
    // once.
    QTest::addColumn<QByteArray>("value");
    QTest::addColumn<bool>("valid");

    QTest::newRow("written: decimal point") << QByteArray("12.5") << true;
    QTest::newRow("written: negative") << QByteArray("-3.25") << true;
    QTest::newRow("written: small fraction") << QByteArray("0.0001") << true;
    QTest::newRow("written: negative exponent") << QByteArray("1E-5") << true;
    QTest::newRow("written: exponent with fraction") << QByteArray("1.5E20") << true;
    // Valid values have an optional sign, then digits with at most one point or comma, at least
    // one digit in the mantissa, and an optional e or E with optional sign and digits. Spaces may
    // only surround the whole value.
    QTest::newRow("decimal comma") << QByteArray("12,5") << true;
    QTest::newRow("plus sign") << QByteArray("+7") << true;
    QTest::newRow("spaces around") << QByteArray("  42,5  ") << true;
    QTest::newRow("lower-case exponent with plus") << QByteArray("2.5e+3") << true;
    QTest::newRow("comma and exponent") << QByteArray("-1,5E-3") << true;
    QTest::newRow("no digits before the separator") << QByteArray(".5") << true;
    QTest::newRow("no digits after the separator") << QByteArray("5,") << true;
    QTest::newRow("no digits after the separator, exponent") << QByteArray("5.e3") << true;
    QTest::newRow("leading zeros") << QByteArray("007") << true;
    // Per the row name, empty stands for 0 and passes, while "   " below is refused, so only true
    // emptiness is allowed without digits.
    QTest::newRow("empty reads as 0") << QByteArray("") << true;

    // Thousands grouping in any form is refused, so "1 250" and "1.250,00" cannot be read as a
    // different number.
    QTest::newRow("thousands separated by a space") << QByteArray("1 250") << false;
    QTest::newRow("thousands and decimal comma") << QByteArray("1 250,00") << false;
    QTest::newRow("thousands point and decimal comma") << QByteArray("1.250,00") << false;
    QTest::newRow("two points") << QByteArray("1.2.3") << false;
    QTest::newRow("trailing letter") << QByteArray("12a") << false;
    QTest::newRow("currency after the number") << QByteArray("12.5 Kč") << false;
    // A separator without any digit is refused: "5," and ".5" pass, but "." and "," do not.
    QTest::newRow("separator alone") << QByteArray(".") << false;
    QTest::newRow("comma alone") << QByteArray(",") << false;
    QTest::newRow("exponent without mantissa") << QByteArray("e5") << false;
    QTest::newRow("separator and exponent only") << QByteArray(".e5") << false;
    QTest::newRow("exponent without digits") << QByteArray("1e") << false;
    QTest::newRow("exponent sign without digits") << QByteArray("1E-") << false;
    // Spaces are allowed only at the ends: "  42,5  " passes, but "1 E5" and "- 5" fail.
    QTest::newRow("space before the exponent") << QByteArray("1 E5") << false;
    QTest::newRow("two signs") << QByteArray("--1") << false;
    QTest::newRow("plus and minus") << QByteArray("+-1") << false;
    QTest::newRow("sign alone") << QByteArray("-") << false;
    QTest::newRow("space after the sign") << QByteArray("- 5") << false;
    QTest::newRow("spaces only") << QByteArray("   ") << false;
    // The character entity becomes a real tab once parsed. The tab is refused here, whereas the
    // PoradoveCislo row with " 007&#9;" in accepted_data passes.
    QTest::newRow("tab before the digits") << QByteArray("&#9;5") << false;
    // Only ASCII digits count. The full-width digits here are refused.
    QTest::newRow("digits other than ASCII") << QByteArray("１２") << false;
}

void TstSchema::numbers()
{
    QFETCH(QByteArray, value);
    QFETCH(bool, valid);
    // A failing QVERIFY2 returns from the slot, so the remaining attributes are not tried for that
    // row.
    for (const auto& [name, document] : NumberAttributes) {
        const QByteArray attribute = QByteArray(name) + "='" + value + "'";
        const QByteArray xml = QByteArray(document).replace("%1", attribute);
        QList<TSchemaValidator::TError> errors;
        const TSchemaValidator::TResult result = Validate(xml, &errors);
        // The message holds the attribute, the whole document and the errors, identifying which of
        // the nine places failed.
        const QByteArray where = attribute + " in " + xml + "\n" + Listed(errors).toUtf8();
        if (valid) {
            QVERIFY2(result == TSchemaValidator::TResult::Valid, where.constData());
        } else {
            QVERIFY2(result == TSchemaValidator::TResult::Invalid, where.constData());
            // An invalid value must give exactly one error, and it must name the attribute's
            // pattern facet. This holds the same spelling rule on all nine attributes.
            QVERIFY2(errors.size() == 1, where.constData());
            QVERIFY2(errors.first().Message.contains(
                         QStringLiteral("attribute '%1': [facet 'pattern']").arg(QLatin1String(name))),
                where.constData());
        }
    }
}

void TstSchema::obchNazevAN_data()
{
    QTest::addColumn<QByteArray>("value");
    QTest::addColumn<bool>("valid");

    // Accepted spellings are A, N in either case, 1, 0, TRUE and FALSE in any case, and empty. The
    // refused rows are named for values that "would read as no".
    QTest::newRow("A is yes") << QByteArray("A") << true;
    QTest::newRow("1 is yes") << QByteArray("1") << true;
    QTest::newRow("TRUE is yes") << QByteArray("TRUE") << true;
    QTest::newRow("true in mixed case is yes") << QByteArray("tRuE") << true;
    QTest::newRow("N is no") << QByteArray("N") << true;
    QTest::newRow("lower-case n is no") << QByteArray("n") << true;
    QTest::newRow("0 is no") << QByteArray("0") << true;
    QTest::newRow("false in any case is no") << QByteArray("False") << true;
    QTest::newRow("empty is no") << QByteArray("") << true;

    // Lower-case a is refused although lower-case n passes, and a trailing space also refuses "A
    // ".
    QTest::newRow("lower-case a would read as no") << QByteArray("a") << false;
    QTest::newRow("Ano would read as no") << QByteArray("Ano") << false;
    QTest::newRow("yes would read as no") << QByteArray("yes") << false;
    QTest::newRow("A with a space would read as no") << QByteArray("A ") << false;
    QTest::newRow("2") << QByteArray("2") << false;
}

void TstSchema::obchNazevAN()
{
    QFETCH(QByteArray, value);
    QFETCH(bool, valid);
    QList<TSchemaValidator::TError> errors;
    const TSchemaValidator::TResult result
        = Validate(ItemWith("PoradoveCislo='1' ObchNazevAN='" + value + "'"), &errors);
    if (valid) {
        QVERIFY2(result == TSchemaValidator::TResult::Valid, qPrintable(Listed(errors)));
    } else {
        QCOMPARE(result, TSchemaValidator::TResult::Invalid);
        QCOMPARE(errors.size(), 1);
        QCOMPARE(errors.first().Line, 2);
        QVERIFY2(errors.first().Message.contains(QStringLiteral("attribute 'ObchNazevAN': [facet 'pattern']")),
            qPrintable(Listed(errors)));
    }
}


void TstSchema::czechTexts_data()
{
    // What libxml2 says of a fault, as the user reads it: in Czech, the names
    // and values kept. Faults the format's schema cannot have (it takes any
    // attribute) against a small one of their own.
    const QByteArray small = "<xs:schema xmlns:xs='http://www.w3.org/2001/XMLSchema'>"
                             "<xs:element name='K'><xs:complexType><xs:sequence><xs:element name='A'>"
                             "<xs:complexType><xs:attribute name='Druh'><xs:simpleType><xs:restriction base='xs:string'>"
                             "<xs:enumeration value='X'/><xs:enumeration value='Y'/></xs:restriction></xs:simpleType>"
                             "</xs:attribute><xs:attribute name='Kod'><xs:simpleType><xs:restriction base='xs:string'>"
                             "<xs:maxLength value='3'/></xs:restriction></xs:simpleType></xs:attribute></xs:complexType>"
                             "</xs:element></xs:sequence></xs:complexType></xs:element></xs:schema>";
    // An empty schema cell means the Kalkula schema through Validate. Otherwise the small schema
    // above is written out and used.
    QTest::addColumn<QByteArray>("schema"); // empty: the format's
    QTest::addColumn<QByteArray>("xml");
    // The text is a prefix of the Czech text, because some messages continue with variable parts,
    // such as the list of expected elements.
    QTest::addColumn<QString>("text");
    QTest::newRow("element not expected") << QByteArray() << QByteArray("<Kalkula><STAVBA><NEZNAMY/></STAVBA></Kalkula>")
                                          << "Element \"NEZNAMY\": Element zde nemá být; očekává se jeden z: ";
    QTest::newRow("attribute missing") << QByteArray() << ItemWith("Cislo='1'")
                                       << "Element \"POLOZKA\": Chybí povinný atribut \"PoradoveCislo\".";
    QTest::newRow("pattern") << QByteArray() << ItemWith("PoradoveCislo='1' Mnozstvi='1 250'")
                             << "Element \"POLOZKA\", atribut \"Mnozstvi\": Hodnota \"1 250\" neodpovídá vzoru ";
    // 99999999999 is over the 32-bit maximum, so the message quotes the bound 2147483647.
    QTest::newRow("maximum") << QByteArray() << ItemWith("PoradoveCislo='99999999999'")
                             << "Element \"POLOZKA\", atribut \"PoradoveCislo\": Hodnota \"99999999999\" je větší než "
                                "největší povolená (2147483647).";
    QTest::newRow("value of a type") << QByteArray() << ItemWith("PoradoveCislo='1.5'")
                                     << "Element \"POLOZKA\", atribut \"PoradoveCislo\": Hodnota \"1.5\" není platná "
                                        "hodnota typu \"tCeleCislo\".";
    QTest::newRow("unknown root") << QByteArray() << QByteArray("<Jiny/>")
                                  << "Element \"Jiny\": Schéma tento kořenový element nezná.";
    QTest::newRow("text among elements") << QByteArray() << QByteArray("<Kalkula>text<STAVBA/></Kalkula>")
                                         << "Element \"Kalkula\": Element smí obsahovat jen vnořené elementy, ne text.";
    QTest::newRow("premature end") << QByteArray() << QByteArray("<Kalkula>\n<STAVBA>")
                                   << "Soubor končí předčasně uvnitř elementu \"STAVBA\" z řádku 2.";
    QTest::newRow("tags mismatch") << QByteArray() << QByteArray("<Kalkula>\n<STAVBA>\n</Kalkula>")
                                   << "Element \"STAVBA\" z řádku 2 je ukončen značkou \"Kalkula\".";
    // The bytes \xff\xfe cannot occur in UTF-8, and the document declares no other encoding, so
    // the text quotes the offending bytes.
    QTest::newRow("not UTF-8") << QByteArray() << QByteArray("<Kalkula><STAVBA Nazev='\xff\xfe'/></Kalkula>")
                               << "Text není platné UTF-8 a deklarace kódování neuvádí jiné (bajty 0xFF 0xFE";
    // These three cases cannot arise under the Kalkula schema, which takes any attribute. Druh
    // allows only X or Y, Kod at most 3 characters, and K requires A.
    QTest::newRow("attribute not allowed") << small << QByteArray("<K><A Cizi='1'/></K>")
                                           << "Element \"A\", atribut \"Cizi\": Atribut \"Cizi\" zde není povolen.";
    QTest::newRow("enumeration") << small << QByteArray("<K><A Druh='Z'/></K>")
                                 << "Element \"A\", atribut \"Druh\": Hodnota \"Z\" není žádná z povolených: 'X', 'Y'.";
    QTest::newRow("maximal length") << small << QByteArray("<K><A Kod='ABCD'/></K>")
                                    << "Element \"A\", atribut \"Kod\": Hodnota \"ABCD\" má délku 4, nejvýše povolená je 3.";
    QTest::newRow("missing child") << small << QByteArray("<K></K>")
                                   << "Element \"K\": Chybí vnořený element A.";
}

void TstSchema::czechTexts()
{
    QFETCH(QByteArray, schema);
    QFETCH(QByteArray, xml);
    QFETCH(QString, text);
    QList<TSchemaValidator::TError> errors;
    if (schema.isEmpty()) {
        QCOMPARE(Validate(xml, &errors), TSchemaValidator::TResult::Invalid);
    } else {
        // Fixed names are reused, so each row with the small schema overwrites the previous row's
        // files before validating.
        const QString xsd = FDir.filePath(QStringLiteral("maly.xsd"));
        const QString path = FDir.filePath(QStringLiteral("maly.xml"));
        QVERIFY(TTestFiles::WriteFile(xsd, schema));
        QVERIFY(TTestFiles::WriteFile(path, xml));
        QString failure;
        QCOMPARE(TSchemaValidator::Validate(path, xsd, &errors, &failure), TSchemaValidator::TResult::Invalid);
    }
    QVERIFY(!errors.isEmpty());
    // Text gives the Czech form of the first error. The row list expects no text containing the
    // word "anglicky".
    const QString czech = TSchemaValidator::Text(errors.first());
    QVERIFY2(czech.startsWith(text), qPrintable(czech + u'|' + errors.first().Message));
    QVERIFY2(!czech.contains(QStringLiteral("anglicky")), qPrintable(czech));
    // Describe ends with the same Czech text, so the messages built by Listed carry it after
    // whatever Describe puts before.
    QVERIFY(TSchemaValidator::Describe(errors.first()).endsWith(czech));
}

void TstSchema::notASchema()
{
    // "<a/>" is well-formed XML but not an XSD, so validation cannot start. The result is
    // ValidatorFailed, and only failure is filled, not the error list.
    const QString xsd = FDir.filePath(QStringLiteral("neni.xsd"));
    QVERIFY(TTestFiles::WriteFile(xsd, "<a/>"));
    QList<TSchemaValidator::TError> errors;
    QString failure;
    QCOMPARE(TSchemaValidator::Validate(QStringLiteral(KALKULA_SOURCE_DIR "/samples/MaterskaSkola.Kalkula"), xsd,
                                        &errors, &failure),
             TSchemaValidator::TResult::ValidatorFailed);
    // The failure names the schema path, so the expected text is built from xsd with arg().
    QCOMPARE(failure, QStringLiteral("Schéma nelze použít: Dokument \"%1\" není schéma XSD.").arg(xsd));
}

// Provides main with a QCoreApplication and no GUI. The moc include is needed because Q_OBJECT is
// declared in this .cpp file.
QTEST_GUILESS_MAIN(TstSchema)
#include "tst_schema.moc"
