/*
 * Checks TXmlDocument's loading and saving on real files in a temporary folder. Loading covers
 * many encodings and rejects malformed XML with a reason and a line number. Saving must give back
 * the same bytes when nothing changed, and only the edited values must change after
 * SetAttributeText or RemoveAttribute. When the file was rewritten in place since loading, the
 * whole tree is written instead. Saves go through TAtomicFile, whose InjectFailure makes a chosen
 * stage fail with a chosen errno, and a failed save must leave the target and its folder as they
 * were. TSkupinaZapisu holds finished saves back until Potvrd puts them all in place.
 */
#include "document/EXmlError.h"
#include "document/TAtomicFile.h"
#include "document/TSkupinaZapisu.h"
#include "document/TXmlDocument.h"
#include "document/XmlNodeAccess.h"
#include "TTestFiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QScopeGuard>
#include <QStringEncoder>
#include <QTemporaryDir>
#include <QTest>

#include <cerrno>
#include <cstdio>
#include <unistd.h>

using namespace TTestFiles;

namespace {

// Converts through Qt's encoder by encoding name. The result has no byte-order mark, so the rows
// that need one add it themselves.
QByteArray Encode(const QString& text, const char* encoding)
{
    QStringEncoder encoder(encoding);
    return encoder.encode(text);
}

// FF FE is the little-endian byte-order mark, placed before the UTF-16LE bytes.
QByteArray Utf16LeWithBom(const QString& text)
{
    return QByteArray("\xFF\xFE", 2) + Encode(text, "UTF-16LE");
}

// %1 becomes the encoding named in the declaration. The body holds a doctype, comments, a
// processing instruction, all five predefined entities, decimal and hex character references,
// CDATA and mixed content, so a round trip has to keep each kind.
const char* const MixedDocument = R"(<?xml version="1.0" encoding="%1"?>
<!DOCTYPE Kalkula>
<!-- hlavička -->
<?zpracovani krok="1"?>
<Kalkula Mena="CZK" Zdroj="a &amp; b &lt;c&gt; &quot;q&quot; &apos;s&apos;" Radky="x&#10;y&#9;z">
  <STAVBA Nazev="Příliš žluťoučký kůň">
    <SPOPIS>úpěl ďábelské ódy &amp; &#x10D;&#269;</SPOPIS>
    <!-- vnitřní komentář -->
    <X><![CDATA[<surové> & ]]></X>
    <PPOPIS><!--nejdřív komentář-->text popisu</PPOPIS>
    <M>před<b/>mezi<!--k-->po</M>
  </STAVBA>
</Kalkula>
)";

} // namespace

class TstXmlDocument : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void roundTripKeepsTheDocument_data();
    void roundTripKeepsTheDocument();
    void loadErrors_data();
    void loadErrors();
    void loadErrorOfAMissingFileOrAFolder();
    void textsOfEveryEncodingReadTheSame_data();
    void textsOfEveryEncodingReadTheSame();
    void windows1250EditStaysWindows1250();
    void unencodableCharacterBecomesAReference();
    void failedSaveLeavesTheTarget_data();
    void failedSaveLeavesTheTarget();
    void saveKeepsPermissions();
    void unchangedSaveIsTheSameFile_data();
    void unchangedSaveIsTheSameFile();
    void saveChangesOnlyTheEditedValues_data();
    void saveChangesOnlyTheEditedValues();
    void editsAcrossSavesKeepTheLayout();
    void fileChangedOnDiskIsWrittenFromTheTree();
    void fileChangedOnDiskKeepsTheLayout_data();
    void fileChangedOnDiskKeepsTheLayout();
    void failedSaveKeepsTheFile_data();
    void failedSaveKeepsTheFile();
    void fullDiskFailsTheSave();
    void charactersXmlCannotHoldNeverEnter();
    void hostileShapesLoadAndSave();
    void nodeAccess();
    void elementText_data();
    void elementText();
    void rootElementIsCreatedOnlyWhenMissing();
    void groupOfSavesAllOrNone_data();
    void groupOfSavesAllOrNone();

private:
    // Shared by every test of the object, so tests use their own file or subfolder names, and the
    // rows of one test rewrite the same file.
    QTemporaryDir FDir;
};

void TstXmlDocument::initTestCase()
{
    // Every test writes into FDir, so none can run without it.
    QVERIFY(FDir.isValid());
}

void TstXmlDocument::roundTripKeepsTheDocument_data()
{
    QTest::addColumn<QByteArray>("bytes");
    const QString mixed = QString::fromUtf8(MixedDocument);
    QTest::newRow("UTF-8 with comments, PI, doctype, CDATA, references") << mixed.arg("UTF-8").toUtf8();
    QTest::newRow("UTF-8 with byte-order mark") << QByteArray("\xEF\xBB\xBF") + mixed.arg("UTF-8").toUtf8();
    // Both UTF-16 rows declare plain UTF-16, and their byte-order mark sets the byte order.
    QTest::newRow("UTF-16LE with byte-order mark") << Utf16LeWithBom(mixed.arg("UTF-16"));
    QTest::newRow("UTF-16BE with byte-order mark") << QByteArray("\xFE\xFF", 2) + Encode(mixed.arg("UTF-16"), "UTF-16BE");
    QTest::newRow("windows-1250") << Encode(mixed.arg("windows-1250"), "windows-1250");
    QTest::newRow("ISO-8859-2") << Encode(mixed.arg("ISO-8859-2"), "ISO-8859-2");
    QTest::newRow("no declaration") << QByteArray("<Kalkula><STAVBA Cislo='1'/>tail text</Kalkula>");
    // The project's two samples: the .Kalkula one in UTF-8 and the .xml one in windows-1250, as
    // windows1250EditStaysWindows1250 uses them.
    for (const char* sample : {"MaterskaSkola.Kalkula", "MaterskaSkola.xml"})
        QTest::newRow(sample) << ReadFile(QStringLiteral(KALKULA_SOURCE_DIR "/samples/") + QString::fromLatin1(sample));
}

void TstXmlDocument::roundTripKeepsTheDocument()
{
    QFETCH(QByteArray, bytes);
    QVERIFY(!bytes.isEmpty());
    const QString original = FDir.filePath(QStringLiteral("original.xml"));
    const QString saved = FDir.filePath(QStringLiteral("saved.xml"));
    QVERIFY(WriteFile(original, bytes));

    TXmlDocument document;
    document.LoadFromFile(original);
    document.SaveToFile(saved);

    QCOMPARE(Canonical(saved), Canonical(original));
    const QByteArray out = ReadFile(saved);
    QCOMPARE(out, bytes); // nothing changed, so nothing differs
    // The detected encoding must also survive the save: its kind, its declared name and whether a
    // byte-order mark is present.
    const TTextEncoding before = TTextEncoding::Detect(bytes.constData(), static_cast<size_t>(bytes.size()));
    const TTextEncoding after = TTextEncoding::Detect(out.constData(), static_cast<size_t>(out.size()));
    QCOMPARE(after.Kind(), before.Kind());
    QCOMPARE(after.Name(), before.Name());
    QCOMPARE(after.HasBom(), before.HasBom());
}

// Each row gives the bytes, a part of the reason EXmlError must carry, and the reported line
// counted from 1. The empty file has no line and reports 0.
void TstXmlDocument::loadErrors_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("reason");
    QTest::addColumn<qint64>("line");

    // </OBJEKT> is on the third line, so the mismatch is reported there.
    QTest::newRow("mismatched end tag") << QByteArray("<Kalkula>\n<STAVBA>\n</OBJEKT>\n</Kalkula>")
                                        << "koncová značka \"OBJEKT\" neodpovídá" << qint64(3);
    QTest::newRow("undefined entity") << QByteArray("<Kalkula>\n<STAVBA Nazev='&nbsp;'/>\n</Kalkula>")
                                      << "nedefinovanou entitu \"&nbsp;\"" << qint64(2);
    QTest::newRow("undefined entity in text") << QByteArray("<Kalkula>\n\n<SPOPIS>a &copy; b</SPOPIS></Kalkula>")
                                              << "nedefinovanou entitu \"&copy;\"" << qint64(3);
    QTest::newRow("lone ampersand") << QByteArray("<Kalkula>\n<S>a & b</S></Kalkula>") << "znak \"&\"" << qint64(2);
    QTest::newRow("less-than in an attribute") << QByteArray("<Kalkula a='<'/>") << "znak \"<\"" << qint64(1);
    QTest::newRow("invalid character reference") << QByteArray("<Kalkula>&#0;</Kalkula>") << "neplatný odkaz na znak"
                                                 << qint64(1);
    QTest::newRow("external entity")
        << QByteArray("<?xml version='1.0'?>\n<!DOCTYPE Kalkula [\n<!ENTITY x SYSTEM 'file:///etc/passwd'>\n]>\n"
                      "<Kalkula>&x;</Kalkula>")
        << "deklaruje entity" << qint64(2);
    QTest::newRow("entity expansion bomb")
        << QByteArray("<!DOCTYPE k [<!ENTITY a 'aaaaaaaaaa'><!ENTITY b '&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;'>"
                      "<!ENTITY c '&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;'><!ENTITY d '&c;&c;&c;&c;&c;&c;&c;&c;&c;&c;'>]>"
                      "<k>&d;&d;&d;&d;&d;&d;&d;&d;&d;&d;&d;</k>")
        << "deklaruje entity" << qint64(1);
    QTest::newRow("invalid UTF-8 byte") << QByteArray("<Kalkula>\n\n\n<S>\xC3\x28</S></Kalkula>")
                                        << "Neplatný znak pro kódování" << qint64(4);
    QTest::newRow("UTF-16 with a lone surrogate") << Utf16LeWithBom(QStringLiteral("<a>\n")) + QByteArray("\x00\xD8", 2)
            + Encode(QStringLiteral("</a>"), "UTF-16LE")
                                                  << "Neplatný znak pro kódování" << qint64(2);
    QTest::newRow("unknown encoding") << QByteArray("<?xml version='1.0' encoding='x-nezname'?><a/>")
                                      << "Neznámé kódování \"x-nezname\"" << qint64(1);
    // &amp; is not expanded in the declaration, so the name is reported as written.
    QTest::newRow("encoding name that is none") << QByteArray("<?xml version='1.0' encoding='utf-8&amp;'?><a/>")
                                                << "Neplatný název kódování \"utf-8&amp;\"" << qint64(1);
    QTest::newRow("two root elements") << QByteArray("<Kalkula/>\n<Kalkula/>") << "více než jeden kořenový element"
                                       << qint64(2);
    QTest::newRow("text outside the root") << QByteArray("<Kalkula/>\nnavíc") << "text mimo kořenový element"
                                           << qint64(2);
    QTest::newRow("duplicate attribute") << QByteArray("<Kalkula>\n<POLOZKA JCena='1' Cena='2' JCena='3'/></Kalkula>")
                                         << "atribut \"JCena\" je u elementu \"POLOZKA\" uveden dvakrát" << qint64(2);
    // An empty array has no line, hence 0.
    QTest::newRow("empty file") << QByteArray() << "nemá kořenový element" << qint64(0);
    QTest::newRow("control character in an attribute") << QByteArray("<Kalkula>\n<P Nazev='a\x01'/></Kalkula>")
                                                       << "znak U+0001, který XML nedovoluje" << qint64(2);
    QTest::newRow("vertical tab in text") << QByteArray("<Kalkula>\n\n<P>a\vb</P></Kalkula>") << "znak U+000B" << qint64(3);
    QTest::newRow("U+FFFF in a comment") << QByteArray("<Kalkula><!-- \xEF\xBF\xBF --></Kalkula>") << "znak U+FFFF"
                                         << qint64(1);
    QTest::newRow("reference to a control character") << QByteArray("<Kalkula a='&#1;'/>") << "neplatný odkaz na znak"
                                                      << qint64(1);
    // The explicit length 15 keeps the NUL and the three bytes after it, which a C string would
    // cut off: 10 bytes of <Kalkula/>, the newline, the NUL, then <x>.
    QTest::newRow("NUL after the root") << QByteArray("<Kalkula/>\n\0<x>", 15) << "znak U+0000" << qint64(2);
    QTest::newRow("]]> in text") << QByteArray("<Kalkula>\na ]]> b</Kalkula>") << "\"]]>\" v textu" << qint64(2);
    QTest::newRow("-- in a comment") << QByteArray("<Kalkula><!-- a -- b --></Kalkula>") << "\"--\" uvnitř komentáře"
                                     << qint64(1);
    QTest::newRow("declaration not at the start") << QByteArray("\n<?xml version='1.0'?><Kalkula/>")
                                                  << "smí stát jen na samém začátku" << qint64(2);
    QTest::newRow("declaration without a version") << QByteArray("<?xml encoding='UTF-8'?><Kalkula/>")
                                                   << "chybná deklarace XML" << qint64(1);
    QTest::newRow("DOCTYPE after the root") << QByteArray("<Kalkula/>\n<!DOCTYPE Kalkula>")
                                            << "až za kořenovým elementem" << qint64(2);
    QTest::newRow("processing instruction named xml") << QByteArray("<Kalkula><?XML a?></Kalkula>")
                                                      << "vyhrazený název" << qint64(1);
    QTest::newRow("malformed DOCTYPE subset") << QByteArray("<?xml version='1.0'?>\n<!DOCTYPE Kalkula [\n"
                                                            "<!ELEMENT Kalkula (#PCDATA|x)>\n]>\n<Kalkula/>")
                                              << "chybná deklarace typu dokumentu" << qint64(3);
    QTest::newRow("attributes without space between") << QByteArray("<Kalkula a='1'b='2'/>")
                                                      << "chybná počáteční značka" << qint64(1);
    QTest::newRow("error after CR LF inside an attribute")
        << QByteArray("<Kalkula>\r\n<P Nazev='a\r\nb\r\nc &bad;'/>\r\n</Kalkula>") << "nedefinovanou entitu" << qint64(4);
    QTest::newRow("error after CR LF inside text")
        << QByteArray("<Kalkula>\r\n<P>a\r\nb\r\n\x01</P>\r\n</Kalkula>") << "znak U+0001" << qint64(4);
    QTest::newRow("invalid bytes in Shift_JIS") << QByteArray("<?xml version='1.0' encoding='Shift_JIS'?>\n<a>\x82\xa0\xff\xfe</a>")
                                                << "Neplatný znak pro kódování" << qint64(2);
    QTest::newRow("invalid bytes in EUC-JP") << QByteArray("<?xml version='1.0' encoding='EUC-JP'?>\n<a>\xff\xfe</a>")
                                             << "Neplatný znak pro kódování" << qint64(2);
    QTest::newRow("invalid bytes in GB2312") << QByteArray("<?xml version='1.0' encoding='GB2312'?>\n<a>\xff\xfe</a>")
                                             << "Neplatný znak pro kódování" << qint64(2);
    QTest::newRow("invalid bytes in EUC-KR") << QByteArray("<?xml version='1.0' encoding='EUC-KR'?>\n<a>\xff\xfe</a>")
                                             << "Neplatný znak pro kódování" << qint64(2);
    QTest::newRow("invalid bytes in Big5") << QByteArray("<?xml version='1.0' encoding='Big5'?>\n<a>\xff\xfe</a>")
                                           << "Neplatný znak pro kódování" << qint64(2);
    QTest::newRow("encoding name with a control character")
        << QByteArray("<?xml version='1.0' encoding='UTF-8\x01'?><a/>") << "Neplatný název kódování" << qint64(1);
    QTest::newRow("not XML at all") << QByteArray("Dobrý den,\nposílám rozpočet.") << "text mimo kořenový element"
                                    << qint64(1);
}

void TstXmlDocument::loadErrors()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, reason);
    QFETCH(qint64, line);
    const QString path = FDir.filePath(QStringLiteral("broken.xml"));
    QVERIFY(WriteFile(path, bytes));

    TXmlDocument document;
    // A tree is loaded first, so the check at the end can tell whether a failed load kept it.
    document.LoadFromData("<Predchozi/>");
    try {
        document.LoadFromFile(path);
        QFAIL("the file was loaded");
    } catch (const EXmlError& e) {
        QVERIFY2(e.Reason().contains(reason), qPrintable(e.Reason()));
        QCOMPARE(e.Line(), line);
        // Message ends with the line only when one is known, so the empty file's 0 is not checked
        // for that ending.
        if (line > 0)
            QVERIFY(e.Message().endsWith(QStringLiteral("(řádek %1)").arg(line)));
    }
    QVERIFY(!document.DocumentElement()); // nothing of it, nor of the file before
}

void TstXmlDocument::loadErrorOfAMissingFileOrAFolder()
{
    TXmlDocument document;
    // A missing file and a folder both fail to load, and the message names the path in both cases.
    for (const QString& path : {FDir.filePath(QStringLiteral("neni.Kalkula")), FDir.path()}) {
        try {
            document.LoadFromFile(path);
            QFAIL("loaded");
        } catch (const EXmlError& e) {
            QVERIFY2(e.Message().contains(path), qPrintable(e.Message()));
        }
    }
}

void TstXmlDocument::textsOfEveryEncodingReadTheSame_data()
{
    QTest::addColumn<QByteArray>("bytes");
    const QString text = QStringLiteral("<?xml version=\"1.0\" encoding=\"%1\"?><Kalkula Nazev=\"Příliš žluťoučký kůň\">"
                                        "<SPOPIS>úpěl ďábelské ódy</SPOPIS></Kalkula>");
    QTest::newRow("UTF-8") << text.arg("UTF-8").toUtf8();
    QTest::newRow("UTF-16LE") << Utf16LeWithBom(text.arg("UTF-16"));
    // UTF-32BE comes with a byte-order mark and UTF-32LE without one, so the second must be
    // recognised from its bytes alone.
    QTest::newRow("UTF-32BE") << QByteArray("\0\0\xFE\xFF", 4) + Encode(text.arg("UTF-32"), "UTF-32BE");
    QTest::newRow("UTF-32LE without byte-order mark") << Encode(text.arg("UTF-32"), "UTF-32LE");
    QTest::newRow("windows-1250") << Encode(text.arg("windows-1250"), "windows-1250");
    QTest::newRow("ISO-8859-2") << Encode(text.arg("ISO-8859-2"), "ISO-8859-2");
    QTest::newRow("CP852") << Encode(text.arg("CP852"), "CP852");
}

void TstXmlDocument::textsOfEveryEncodingReadTheSame()
{
    QFETCH(QByteArray, bytes);
    TXmlDocument document;
    document.LoadFromData(bytes);
    const pugi::xml_node root = document.DocumentElement();
    QCOMPARE(GetAttributeText(root, "Nazev"), QStringLiteral("Příliš žluťoučký kůň"));
    QCOMPARE(GetElementText(root.first_child()), QStringLiteral("úpěl ďábelské ódy"));
    // And back: a save gives the same bytes' meaning in the same encoding.
    TXmlDocument again;
    again.LoadFromData(document.SaveToData());
    QCOMPARE(GetAttributeText(again.DocumentElement(), "Nazev"), QStringLiteral("Příliš žluťoučký kůň"));
    // The kind is compared, not the name, since the reloaded bytes come from SaveToData.
    QCOMPARE(again.Encoding().Kind(), document.Encoding().Kind());
}

void TstXmlDocument::windows1250EditStaysWindows1250()
{
    const QString utf8Path = QStringLiteral(KALKULA_SOURCE_DIR "/samples/MaterskaSkola.Kalkula");
    const QString cp1250Path = QStringLiteral(KALKULA_SOURCE_DIR "/samples/MaterskaSkola.xml");
    const QString editedUtf8 = FDir.filePath(QStringLiteral("edited-utf8.Kalkula"));
    const QString edited1250 = FDir.filePath(QStringLiteral("edited-1250.xml"));
    const QString price = QStringLiteral("1250.5");
    const QString name = QStringLiteral("Okno – trojsklo, výrobce Šťastný");

    // The same two edits are made on the UTF-8 and the windows-1250 sample of one project, and
    // item P1011 must exist in both.
    for (const auto& [from, to] : {std::pair{utf8Path, editedUtf8}, std::pair{cp1250Path, edited1250}}) {
        TXmlDocument document;
        document.LoadFromFile(from);
        pugi::xml_node item = document.Dom().select_node("//POLOZKA[@UID='P1011']").node();
        QVERIFY(item);
        SetAttributeText(document, item, "JCena", price);
        SetAttributeText(document, item, "ObchNazev", name);
        document.SaveToFile(to);
    }
    const QByteArray saved = ReadFile(edited1250);
    // The save keeps the declaration of the windows-1250 file.
    QVERIFY(saved.startsWith("<?xml version=\"1.0\" encoding=\"windows-1250\"?>"));
    // Every character of the name exists in windows-1250, so it is written as windows-1250 bytes
    // and never as UTF-8 or as references.
    QVERIFY(saved.contains(Encode(name, "windows-1250")));
    QVERIFY(!saved.contains(name.toUtf8()));
    // The same document as the UTF-8 sample with the same edit.
    QCOMPARE(Canonical(edited1250), Canonical(editedUtf8));
    // The edited file differs from its source, so the canonical match above does compare edited
    // content.
    QVERIFY(Canonical(edited1250) != Canonical(cp1250Path));
}

void TstXmlDocument::unencodableCharacterBecomesAReference()
{
    TXmlDocument document;
    document.LoadFromData(Encode(QStringLiteral("<?xml version=\"1.0\" encoding=\"windows-1250\"?>"
                                                "<Kalkula Nazev=\"č\"><SPOPIS>ř</SPOPIS></Kalkula>"),
                                 "windows-1250"));
    pugi::xml_node root = document.DocumentElement();
    // Ω, ☃ and 😀 have no windows-1250 byte, while č does. The save writes the first three as
    // decimal references (U+03A9 = 937, U+2603 = 9731, U+1F600 = 128512) and č as the single byte
    // E8. The emoji becomes one reference from its code point, not two from its UTF-16 surrogates.
    const QString odd = QStringLiteral("Ω ☃ 😀 č");
    SetAttributeText(document, root, "Nazev", odd);

    const QByteArray saved = document.SaveToData();
    QVERIFY2(saved.contains("&#937; &#9731; &#128512; \xE8"), saved.constData());
    TXmlDocument again;
    again.LoadFromData(saved);
    QCOMPARE(GetAttributeText(again.DocumentElement(), "Nazev"), odd);
    // The untouched text keeps its own windows-1250 character.
    QCOMPARE(GetElementText(again.DocumentElement().first_child()), QStringLiteral("ř"));
    QCOMPARE(QByteArray(again.Encoding().Name()), QByteArray("windows-1250"));
}

void TstXmlDocument::failedSaveLeavesTheTarget_data()
{
    QTest::addColumn<QString>("target");
    // The folder neni is never created, and slozka is created as a folder before the save, so both
    // targets fail.
    QTest::newRow("missing folder") << QStringLiteral("neni/soubor.Kalkula");
    QTest::newRow("target is a folder") << QStringLiteral("slozka");
}

void TstXmlDocument::failedSaveLeavesTheTarget()
{
    QFETCH(QString, target);
    QVERIFY(QDir(FDir.path()).mkpath(QStringLiteral("slozka")));
    const QString path = FDir.filePath(target);
    TXmlDocument document;
    document.LoadFromData("<Kalkula/>");
    try {
        document.SaveToFile(path);
        QFAIL("saved");
    } catch (const EXmlError& e) {
        QVERIFY2(e.Message().contains(path), qPrintable(e.Message()));
    }
    // No regular file appears at the target, so a failed save leaves nothing partial where it
    // aimed.
    QVERIFY(!QFileInfo(path).isFile());
}

void TstXmlDocument::saveKeepsPermissions()
{
    const QString path = FDir.filePath(QStringLiteral("prava.Kalkula"));
    QVERIFY(WriteFile(path, "<Kalkula/>"));
    // Owner read and write, group read only: after the save exactly these bits must be set again.
    const auto permissions = QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup;
    QVERIFY(QFile::setPermissions(path, permissions));
    TXmlDocument document;
    document.LoadFromFile(path);
    SetAttributeText(document, document.DocumentElement(), "Mena", QStringLiteral("EUR"));
    document.SaveToFile(path);
    // QFile::permissions also reports the ReadUser-style flags for the current user, so only the
    // nine owner, group and other bits are compared.
    const auto mask = QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadGroup | QFile::WriteGroup
        | QFile::ExeGroup | QFile::ReadOther | QFile::WriteOther | QFile::ExeOther;
    QCOMPARE(QFile::permissions(path) & mask, permissions);
    QVERIFY(ReadFile(path).contains("Mena=\"EUR\""));
}


namespace {

/// A file laid out as a person or a producer might: CRLF line ends, tabs,
/// both quotes, attributes over two lines, spaces around "=", references,
/// an element written open and closed.
const char* const LayoutDocument = "<?xml version='1.0' encoding='%1'?>\r\n"
                                   "<!-- Rozpočet\tškoly -->\r\n"
                                   "<Kalkula Mena='CZK'>\r\n"
                                   "\t<STAVBA Cislo=\"1\"\r\n"
                                   "\t        Nazev=\"Škola\">\r\n"
                                   "\t\t<POLOZKA  PoradoveCislo = \"1\"  UID='P1' JCena='12.50' Cena=\"37.49\"  Mnozstvi=\"3\" ></POLOZKA>\r\n"
                                   "\t\t<POLOZKA PoradoveCislo=\"2\" UID=\"P2\" Nazev=\"a &amp; b &#x10D;\" JCena=\"1\"/>\r\n"
                                   "\t</STAVBA>\r\n"
                                   "</Kalkula>\r\n";

// pugixml's find_node searches the whole tree depth first and returns the first node whose UID
// equals uid, or an empty node when none does.
pugi::xml_node Item(const TXmlDocument& document, const char* uid)
{
    return document.Dom().find_node([uid](const pugi::xml_node& n) { return QByteArray(n.attribute("UID").value()) == uid; });
}

QStringList FilesIn(const QString& folder)
{
    // Hidden files are listed too, so a leftover file of a failed save is counted even if its name
    // starts with a dot.
    return QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot);
}

} // namespace

void TstXmlDocument::unchangedSaveIsTheSameFile_data()
{
    QTest::addColumn<QByteArray>("bytes");
    const QString layout = QString::fromUtf8(LayoutDocument);
    QTest::newRow("CRLF, tabs, quotes, UTF-8") << layout.arg("UTF-8").toUtf8();
    QTest::newRow("CRLF, tabs, quotes, windows-1250") << Encode(layout.arg("windows-1250"), "windows-1250");
    // One template per East Asian encoding. %2 goes into an attribute, a comment, a second
    // attribute and element text, so each kind of place is decoded and written back.
    const QString japanese = QStringLiteral("<?xml version=\"1.0\" encoding=\"%1\"?>\n<Kalkula Nazev=\"%2\">\n"
                                            "<!-- %2 -->\n<STAVBA Nazev=\"%2\">%2</STAVBA>\n</Kalkula>\n");
    // ISO-2022-JP switches character sets with escape sequences, so getting its bytes back means
    // keeping those shifts as they were.
    for (const auto& [encoding, text] : {std::pair{"Shift_JIS", "見積書の工事"}, std::pair{"EUC-JP", "見積書の工事"},
                                         std::pair{"ISO-2022-JP", "見積書の工事"}, std::pair{"GB2312", "工程预算"},
                                         std::pair{"EUC-KR", "견적서"}, std::pair{"Big5", "工程預算"}})
        QTest::newRow(encoding) << Encode(japanese.arg(QString::fromLatin1(encoding), QString::fromUtf8(text)), encoding);
}

void TstXmlDocument::unchangedSaveIsTheSameFile()
{
    QFETCH(QByteArray, bytes);
    const QString path = FDir.filePath(QStringLiteral("beze-zmen.xml"));
    QVERIFY(WriteFile(path, bytes));
    TXmlDocument document;
    document.LoadFromFile(path);
    // The save goes over the very file it was loaded from.
    document.SaveToFile(path);
    QCOMPARE(ReadFile(path), bytes);
    TXmlDocument again;
    again.LoadFromFile(path);
    QCOMPARE(GetAttributeText(again.DocumentElement(), "Nazev"), GetAttributeText(document.DocumentElement(), "Nazev"));
    // A second save, this time to memory, gives the original bytes again.
    QCOMPARE(document.SaveToData(), bytes);
}

void TstXmlDocument::saveChangesOnlyTheEditedValues_data()
{
    QTest::addColumn<QString>("encoding");
    QTest::addColumn<QString>("uid");
    QTest::addColumn<QString>("attribute");
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("before");
    QTest::addColumn<QString>("after");
    for (const char* encoding : {"UTF-8", "windows-1250", "UTF-16"}) {
        const QString e = QString::fromLatin1(encoding);
        // before is a snippet that occurs exactly once in the layout text, and after is what it
        // must turn into. Every other byte must stay as it was.
        QTest::addRow("%s: a price in single quotes", encoding)
            << e << "P1" << "JCena" << "99.5" << "JCena='12.50'" << "JCena='99.5'";
        // Setting the same text again changes nothing, so the snippets are empty and the file must
        // equal its original.
        QTest::addRow("%s: the same text again", encoding) << e << "P1" << "JCena" << "12.50" << "" << "";
        // 12.5 equals 12.50 as a number but not as text, and the value is rewritten, so values are
        // compared as text.
        QTest::addRow("%s: the same number in another form", encoding)
            << e << "P1" << "JCena" << "12.5" << "JCena='12.50'" << "JCena='12.5'";
        // A new attribute goes after the last one, just before />, in double quotes. & < and " are
        // escaped, > is left as it is, and č stays a character in all three encodings.
        QTest::addRow("%s: a new attribute at the end", encoding)
            << e << "P2" << "ObchNazev" << QStringLiteral("Okno \"A\" & <B>, č") << "JCena=\"1\"/>"
            << QStringLiteral("JCena=\"1\" ObchNazev=\"Okno &quot;A&quot; &amp; &lt;B>, č\"/>");
        // A parser turns tab and newline in an attribute into spaces, so they are written as &#9;
        // and &#10;. The old value's &#x10D; goes with it.
        QTest::addRow("%s: white space that a value would lose", encoding)
            << e << "P2" << "Nazev" << "a\tb\nc" << "Nazev=\"a &amp; b &#x10D;\"" << "Nazev=\"a&#9;b&#10;c\"";
        // The value contains the apostrophe that encloses it, so it becomes &apos; while the
        // single quotes stay.
        QTest::addRow("%s: the quote of the value", encoding)
            << e << "P1" << "UID" << "P1'" << "UID='P1'" << "UID='P1&apos;'";
    }
}

void TstXmlDocument::saveChangesOnlyTheEditedValues()
{
    QFETCH(QString, encoding);
    QFETCH(QString, uid);
    QFETCH(QString, attribute);
    QFETCH(QString, value);
    QFETCH(QString, before);
    QFETCH(QString, after);
    const QString text = QString::fromUtf8(LayoutDocument).arg(encoding);
    auto encode = [&](const QString& t) {
        // The UTF-16 rows are written little-endian with a byte-order mark, while the declaration
        // inside still says UTF-16.
        return encoding == u"UTF-16" ? Utf16LeWithBom(t) : Encode(t, encoding.toLatin1().constData());
    };
    const QString path = FDir.filePath(QStringLiteral("rozvrzeni.xml"));
    QVERIFY(WriteFile(path, encode(text)));

    TXmlDocument document;
    document.LoadFromFile(path);
    SetAttributeText(document, Item(document, uid.toLatin1().constData()), attribute.toLatin1().constData(), value);
    document.SaveToFile(path);

    QString expected = text;
    if (!before.isEmpty()) {
        // Exactly one match, so the replacement cannot change a second place by accident.
        QCOMPARE(expected.count(before), 1);
        expected.replace(before, after);
    }
    QCOMPARE(ReadFile(path), encode(expected));
    TXmlDocument again;
    again.LoadFromFile(path);
    // When UID itself was edited, the item is looked up under its new value.
    const QByteArray found = (attribute == u"UID" ? value : uid).toUtf8();
    QCOMPARE(GetAttributeText(Item(again, found.constData()), attribute.toLatin1().constData()), value);
}

void TstXmlDocument::editsAcrossSavesKeepTheLayout()
{
    // Saves, Save As and saves again: each later save starts from the file
    // written last, where earlier rewrites moved everything after them.
    const QString text = QString::fromUtf8(LayoutDocument).arg("windows-1250");
    const QString path = FDir.filePath(QStringLiteral("vicekrat.xml"));
    const QString other = FDir.filePath(QStringLiteral("jinam.xml"));
    QVERIFY(WriteFile(path, Encode(text, "windows-1250")));
    QString expected = text;
    TXmlDocument document;
    document.LoadFromFile(path);
    auto edit = [&](const char* uid, const char* name, const QString& value, const QString& from, const QString& to) {
        SetAttributeText(document, Item(document, uid), name, value);
        QCOMPARE(expected.count(from), 1);
        expected.replace(from, to);
    };

    // The first save makes P2's line longer, which moves every byte after it.
    edit("P2", "ObchNazev", QStringLiteral("Dlouhý obchodní název €"), "JCena=\"1\"/>",
         QStringLiteral("JCena=\"1\" ObchNazev=\"Dlouhý obchodní název €\"/>"));
    document.SaveToFile(path);
    QCOMPARE(ReadFile(path), Encode(expected, "windows-1250"));

    edit("P1", "JCena", "7", "JCena='12.50'", "JCena='7'");
    edit("P2", "ObchNazev", "X", QStringLiteral("ObchNazev=\"Dlouhý obchodní název €\""), "ObchNazev=\"X\"");
    // The file at path still holds only the first edit, while other gets all of them.
    document.SaveToFile(other);
    QCOMPARE(ReadFile(other), Encode(expected, "windows-1250"));

    // Removal takes the attribute together with the two spaces before it in the original layout.
    QVERIFY(document.RemoveAttribute(Item(document, "P1"), "Mnozstvi"));
    expected.replace(QStringLiteral("  Mnozstvi=\"3\""), QString());
    edit("P1", "Cena", "21", "Cena=\"37.49\"", "Cena=\"21\"");
    // Saved back to the first path, the file holds every edit so far, including the two that were
    // first written only to jinam.xml.
    document.SaveToFile(path);
    QCOMPARE(ReadFile(path), Encode(expected, "windows-1250"));
    QVERIFY(ReadFile(path).contains("&#8364;") == false); // € is in windows-1250
}

void TstXmlDocument::fileChangedOnDiskIsWrittenFromTheTree()
{
    const QString path = FDir.filePath(QStringLiteral("zmeneny.xml"));
    QVERIFY(WriteFile(path, QString::fromUtf8(LayoutDocument).arg("UTF-8").toUtf8()));
    TXmlDocument document;
    document.LoadFromFile(path);
    SetAttributeText(document, Item(document, "P1"), "JCena", "5");
    // Another program wrote the file since: its bytes no longer match the
    // tree, so the whole tree is written, with the edit.
    QVERIFY(WriteFile(path, "<Kalkula><Jiny/></Kalkula>"));
    document.SaveToFile(path);
    TXmlDocument again;
    again.LoadFromFile(path);
    QCOMPARE(GetAttributeText(Item(again, "P1"), "JCena"), QStringLiteral("5"));
    // Values the edit did not touch also come from the tree, with P2's references decoded and
    // written again.
    QCOMPARE(GetAttributeText(Item(again, "P2"), "Nazev"), QStringLiteral("a & b č"));
    // A file written from the tree gets a declaration in double quotes, where the original used
    // single ones.
    QVERIFY(ReadFile(path).startsWith("<?xml version=\"1.0\" encoding=\"UTF-8\"?>"));
}

void TstXmlDocument::fileChangedOnDiskKeepsTheLayout_data()
{
    QTest::addColumn<bool>("replaced");
    QTest::addColumn<QByteArray>("expected");
    const QString layout = QString::fromUtf8(LayoutDocument).arg("UTF-8");
    // Saved by another program as a new file in its place (as editors and
    // office programs save): the bytes as read are still at hand.
    QTest::newRow("nahrazený") << true << QString(layout).replace("JCena='12.50'", "JCena='5'").toUtf8();
    // Written into the same file: the tree, in the file's indentation and line ends.
    QTest::newRow("přepsaný na místě")
        << false
        << QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n"
                          "<!-- Rozpočet\tškoly -->\r\n"
                          "<Kalkula Mena=\"CZK\">\r\n"
                          "\t<STAVBA Cislo=\"1\" Nazev=\"Škola\">\r\n"
                          "\t\t<POLOZKA PoradoveCislo=\"1\" UID=\"P1\" JCena=\"5\" Cena=\"37.49\" Mnozstvi=\"3\"/>\r\n"
                          "\t\t<POLOZKA PoradoveCislo=\"2\" UID=\"P2\" Nazev=\"a &amp; b č\" JCena=\"1\"/>\r\n"
                          "\t</STAVBA>\r\n"
                          "</Kalkula>\r\n")
               .toUtf8();
}

void TstXmlDocument::fileChangedOnDiskKeepsTheLayout()
{
    QFETCH(bool, replaced);
    QFETCH(QByteArray, expected);
    const QString path = FDir.filePath(QStringLiteral("kolega.xml"));
    // Removed first, so that each row starts from a fresh file, whatever the previous row left.
    QFile::remove(path);
    QVERIFY(WriteFile(path, QString::fromUtf8(LayoutDocument).arg("UTF-8").toUtf8()));
    TXmlDocument document;
    document.LoadFromFile(path);
    // Right after loading, the file on disk counts as unchanged.
    QCOMPARE(document.DiskState(), TXmlDocument::TDiskState::Unchanged);
    SetAttributeText(document, Item(document, "P1"), "JCena", "5");
    const QByteArray colleague = "<Kalkula><Jiny/></Kalkula>";
    if (replaced) {
        const QString other = FDir.filePath(QStringLiteral("kolega.novy"));
        QVERIFY(WriteFile(other, colleague));
        // rename puts a new file in place of the loaded one, which is the replaced row. The other
        // branch overwrites the same file.
        QVERIFY(::rename(QFile::encodeName(other).constData(), QFile::encodeName(path).constData()) == 0);
    } else {
        QVERIFY(WriteFile(path, colleague));
    }
    QCOMPARE(document.DiskState(), TXmlDocument::TDiskState::Changed);
    document.SaveToFile(path);
    QCOMPARE(ReadFile(path), expected);
    // LayoutKept says whether the save reused the layout read at load. That happens only when the
    // file was replaced.
    QCOMPARE(document.LayoutKept(), replaced);
    // After the save, the written file is the known one again, and deleting it makes it Missing.
    QCOMPARE(document.DiskState(), TXmlDocument::TDiskState::Unchanged);
    QVERIFY(QFile::remove(path));
    QCOMPARE(document.DiskState(), TXmlDocument::TDiskState::Missing);
}

void TstXmlDocument::failedSaveKeepsTheFile_data()
{
    // stage picks the TAtomicFile step that fails, error is the errno it fails with, passes is how
    // many times that step succeeds first, and reason is a part of the expected message.
    QTest::addColumn<int>("stage");
    QTest::addColumn<int>("error");
    QTest::addColumn<int>("passes");
    QTest::addColumn<QString>("reason");
    using S = TAtomicFile::TStage;
    QTest::newRow("temporary file cannot be made") << int(S::Open) << EACCES << 0 << "Přístup byl odepřen";
    QTest::newRow("first write, disk full") << int(S::Write) << ENOSPC << 0 << "Na disku není dost místa";
    // One pass: the first write of the buffer succeeds, and a later one fails with the disk full.
    QTest::newRow("a later write, disk full") << int(S::Write) << ENOSPC << 1 << "Na disku není dost místa";
    QTest::newRow("write, quota") << int(S::Write) << EDQUOT << 0 << "disková kvóta";
    QTest::newRow("flush to the disk") << int(S::Sync) << EIO << 0 << "Chyba čtení nebo zápisu na disku";
    QTest::newRow("close, disk full") << int(S::Close) << ENOSPC << 0 << "Na disku není dost místa";
    QTest::newRow("replacing the file") << int(S::Rename) << EROFS << 0 << "jen pro čtení";
    // The program has no words of its own for ENOLINK, so the message gives its number, 67 on
    // Linux.
    QTest::newRow("an error without words of ours") << int(S::Write) << ENOLINK << 0 << "(chyba 67)";
}

void TstXmlDocument::failedSaveKeepsTheFile()
{
    QFETCH(int, stage);
    QFETCH(int, error);
    QFETCH(int, passes);
    QFETCH(QString, reason);
    const QString folder = FDir.filePath(QStringLiteral("selhani"));
    QVERIFY(QDir().mkpath(folder));
    const QString path = folder + QStringLiteral("/stavba.Kalkula");
    // Big enough for several writes of the writer's buffer.
    QByteArray original = "<Kalkula>\n";
    // 3 << 20 is 3,145,728 bytes, enough for the later-write row to fail after a first write has
    // gone through.
    for (int i = 0; original.size() < 3 * (1 << 20); ++i)
        original += "  <POLOZKA UID=\"P" + QByteArray::number(i) + "\" Nazev=\"Položka s dlouhým názvem\" JCena=\"1\"/>\n";
    original += "</Kalkula>\n";
    QVERIFY(WriteFile(path, original));
    TXmlDocument document;
    document.LoadFromFile(path);
    // The edit makes the save write a new file rather than return early.
    SetAttributeText(document, Item(document, "P7"), "JCena", "2");

    TAtomicFile::InjectFailure(static_cast<TAtomicFile::TStage>(stage), error, passes);
    try {
        document.SaveToFile(path);
        QFAIL("the save reported success");
    } catch (const EXmlError& e) {
        QVERIFY2(e.Message().contains(path) && e.Message().contains(reason), qPrintable(e.Message()));
        // An errno without the program's own words must still come out as its number, not as the
        // word Unknown.
        QVERIFY2(!e.Message().contains(QStringLiteral("Unknown")), qPrintable(e.Message()));
    }
    QCOMPARE(ReadFile(path), original);
    // The folder holds only the target, so the temporary file of the failed save is gone.
    QCOMPARE(FilesIn(folder), QStringList{QStringLiteral("stavba.Kalkula")});
    // Nothing was lost: the next save writes the edit.
    document.SaveToFile(path);
    TXmlDocument again;
    again.LoadFromFile(path);
    QCOMPARE(GetAttributeText(Item(again, "P7"), "JCena"), QStringLiteral("2"));
}

void TstXmlDocument::fullDiskFailsTheSave()
{
    // A real full file system: a small tmpfs, where the system lets us mount one.
    const QString mount = FDir.filePath(QStringLiteral("maly-disk"));
    QVERIFY(QDir().mkpath(mount));
    // Mounting needs root and a working mount command; without either the test is skipped rather
    // than failed.
    if (::geteuid() != 0 || QProcess::execute(QStringLiteral("mount"), {"-t", "tmpfs", "-o", "size=256k", "tmpfs", mount}) != 0)
        QSKIP("cannot mount a small file system here");
    // The guard unmounts on every way out of the test, including a failed check, which returns
    // early.
    auto unmount = qScopeGuard([&] { QProcess::execute(QStringLiteral("umount"), {mount}); });
    const QString path = mount + QStringLiteral("/stavba.Kalkula");
    QByteArray original = "<Kalkula>\n";
    // About 100 KiB, so 256 KiB holds the file but not a second copy once the filler has taken the
    // rest.
    while (original.size() < 100 * 1024)
        original += "  <POLOZKA Nazev=\"Výkop jámy\" JCena=\"1\"/>\n";
    original += "</Kalkula>\n";
    QVERIFY(WriteFile(path, original));
    // Fill the rest of the disk, so that a second copy cannot fit.
    QFile filler(mount + QStringLiteral("/vypln"));
    QVERIFY(filler.open(QIODevice::WriteOnly));
    const QByteArray block(4096, 'x');
    // Writes 4 KiB blocks until a write or flush falls short, which leaves the file system full.
    while (filler.write(block) == block.size() && filler.flush()) {
    }
    filler.close();
    TXmlDocument document;
    document.LoadFromFile(path);
    SetAttributeText(document, document.DocumentElement().first_child(), "JCena", "2");
    try {
        document.SaveToFile(path);
        QFAIL("the save reported success on a full disk");
    } catch (const EXmlError& e) {
        QVERIFY2(e.Message().contains(QStringLiteral("Na disku není dost místa")), qPrintable(e.Message()));
    }
    QCOMPARE(ReadFile(path), original);
    // Only the original and the filler remain, so the partial temporary copy was removed.
    QCOMPARE(FilesIn(mount), QStringList({QStringLiteral("stavba.Kalkula"), QStringLiteral("vypln")}));
}

void TstXmlDocument::charactersXmlCannotHoldNeverEnter()
{
    TXmlDocument document;
    document.LoadFromData("<Kalkula Nazev=\"a\"/>");
    // U+0001, the vertical tab U+000B and U+FFFF are not XML characters. Each set throws and
    // leaves the old value in place.
    for (const QString& text : {QStringLiteral("a\x01b"), QStringLiteral("vertikální\vtabulátor"), QString(QChar(0xFFFF))}) {
        QVERIFY_THROWS_EXCEPTION(EXmlError, SetAttributeText(document, document.DocumentElement(), "Nazev", text));
        QCOMPARE(GetAttributeText(document.DocumentElement(), "Nazev"), QStringLiteral("a"));
    }
    // The saved bytes equal the loaded ones, so no rejected value reached the save either.
    QCOMPARE(document.SaveToData(), QByteArray("<Kalkula Nazev=\"a\"/>"));
}

void TstXmlDocument::hostileShapesLoadAndSave()
{
    // 200,000 attributes on one element: duplicates are found by hash, and
    // an edit among them is written in place.
    QByteArray wide = "<Kalkula";
    for (int i = 0; i < 200000; ++i)
        wide += " a" + QByteArray::number(i) + "=\"" + QByteArray::number(i) + "\"";
    TXmlDocument document;
    document.LoadFromData(wide + "/>");
    SetAttributeText(document, document.DocumentElement(), "a199999", "x");
    const QByteArray saved = document.SaveToData();
    // Only the last attribute's value changes in the output, found among 200,000 without touching
    // the rest.
    QCOMPARE(saved, wide.replace("a199999=\"199999\"", "a199999=\"x\"") + "/>");
    try {
        // A 200,001st attribute repeating a100000 must be rejected by name.
        document.LoadFromData(wide + " a100000=\"1\"/>");
        QFAIL("a duplicate attribute was accepted");
    } catch (const EXmlError& e) {
        QVERIFY(e.Reason().contains(QStringLiteral("\"a100000\"")));
    }

    // Nesting 100,000 deep: loaded, edited at the bottom, saved in its own
    // layout, and written whole from the tree as well.
    QByteArray deep = "<Kalkula>";
    for (int i = 0; i < 100000; ++i)
        deep += "<Z>";
    deep += "<POLOZKA UID=\"P1\" JCena=\"1\"/>";
    for (int i = 0; i < 100000; ++i)
        deep += "</Z>";
    deep += "</Kalkula>";
    const QString path = FDir.filePath(QStringLiteral("hluboky.xml"));
    QVERIFY(WriteFile(path, deep));
    document.LoadFromFile(path);
    SetAttributeText(document, Item(document, "P1"), "JCena", "2");
    document.SaveToFile(path);
    // The saved file is the input with its one value changed, nesting and all.
    QCOMPARE(ReadFile(path), QByteArray(deep).replace("JCena=\"1\"", "JCena=\"2\""));
    QVERIFY(QFile::remove(path));
    SetAttributeText(document, Item(document, "P1"), "JCena", "3");
    document.SaveToFile(path); // no file to start from: the tree, without indentation
    // With no indentation, the whole tree stays within 100 bytes of the input, which leaves room
    // for a declaration.
    QVERIFY(ReadFile(path).size() < deep.size() + 100);
    TXmlDocument again;
    again.LoadFromFile(path);
    QCOMPARE(GetAttributeText(Item(again, "P1"), "JCena"), QStringLiteral("3"));
}

void TstXmlDocument::nodeAccess()
{
    TXmlDocument document;
    document.LoadFromData("<Kalkula><POLOZKA JCena=\"1\" Cena=\"2\" cena=\"3\"/></Kalkula>");
    pugi::xml_node item = document.DocumentElement().first_child();
    QCOMPARE(GetAttributeText(item, "Cena"), QStringLiteral("2"));
    QCOMPARE(GetAttributeText(item, "CENA"), QString()); // names are exact
    QCOMPARE(GetAttributeText(item, "ObchNazev"), QString());

    SetAttributeText(document, item, "Cena", QStringLiteral("37.5"));
    SetAttributeText(document, item, "ObchNazev", QStringLiteral("Štěrk & písek \"A\""));
    QStringList names;
    for (const pugi::xml_attribute a : item.attributes())
        names << QString::fromUtf8(a.name()) + u'=' + QString::fromUtf8(a.value());
    // The order of the attributes is kept: Cena changes in place, the lower-case cena stays a
    // separate attribute, and ObchNazev is appended.
    QCOMPARE(names, QStringList({"JCena=1", "Cena=37.5", "cena=3", "ObchNazev=Štěrk & písek \"A\""}));

    TXmlDocument again;
    again.LoadFromData(document.SaveToData());
    // Quotes and & in a new attribute are escaped on save and read back as written.
    QCOMPARE(GetAttributeText(again.DocumentElement().first_child(), "ObchNazev"), QStringLiteral("Štěrk & písek \"A\""));
}

// GetElementText reads only a first child that is text or CDATA. A comment or an element first
// gives an empty string, even with text after it.
void TstXmlDocument::elementText_data()
{
    QTest::addColumn<QByteArray>("xml");
    QTest::addColumn<QString>("expected");
    QTest::newRow("text") << QByteArray("<PPOPIS>Popis položky</PPOPIS>") << "Popis položky";
    QTest::newRow("text with references") << QByteArray("<PPOPIS>a &lt; b &amp;&#x20;c</PPOPIS>") << "a < b & c";
    QTest::newRow("CDATA") << QByteArray("<PPOPIS><![CDATA[<b>tučně</b>]]></PPOPIS>") << "<b>tučně</b>";
    QTest::newRow("comment before the text") << QByteArray("<PPOPIS><!--poznámka-->Popis</PPOPIS>") << "";
    QTest::newRow("element before the text") << QByteArray("<PPOPIS><X/>Popis</PPOPIS>") << "";
    QTest::newRow("no child") << QByteArray("<PPOPIS/>") << "";
    // Text made only of whitespace gives an empty string, while text with other characters keeps
    // its spaces, as in the next row.
    QTest::newRow("whitespace only") << QByteArray("<PPOPIS>   </PPOPIS>") << "";
    QTest::newRow("spaces kept inside text") << QByteArray("<PPOPIS>  dva  řádky\n  </PPOPIS>") << "  dva  řádky\n  ";
    // XML turns CR LF into LF before the text is read.
    QTest::newRow("CR LF become LF") << QByteArray("<PPOPIS>a\r\nb</PPOPIS>") << "a\nb";
    // Leading zeros do not matter in a reference: 65 and hex 42 give A and B.
    QTest::newRow("references with many leading zeros") << QByteArray("<PPOPIS>&#0000000000000065;&#x00000000042;</PPOPIS>")
                                                         << "AB";
    // The ] inside the comment must not end the internal subset early.
    QTest::newRow("after a DOCTYPE with markup declarations")
        << QByteArray("<!DOCTYPE PPOPIS [<!ELEMENT PPOPIS (#PCDATA)><!-- ] -->]><PPOPIS>Popis</PPOPIS>") << "Popis";
}

void TstXmlDocument::elementText()
{
    QFETCH(QByteArray, xml);
    QFETCH(QString, expected);
    TXmlDocument document;
    document.LoadFromData(xml);
    QCOMPARE(GetElementText(document.DocumentElement()), expected);
}

void TstXmlDocument::rootElementIsCreatedOnlyWhenMissing()
{
    TXmlDocument document;
    document.LoadFromData("<Jiny a='1'/>");
    // An existing root is returned whatever its name; Kalkula is created only after Clear has left
    // no root.
    QCOMPARE(QByteArray(GetRootElement(document, QStringLiteral("Kalkula")).name()), QByteArray("Jiny"));
    document.Clear();
    QCOMPARE(QByteArray(GetRootElement(document, QStringLiteral("Kalkula")).name()), QByteArray("Kalkula"));
    QCOMPARE(QByteArray(document.DocumentElement().name()), QByteArray("Kalkula"));
}

void TstXmlDocument::groupOfSavesAllOrNone_data()
{
    QTest::addColumn<int>("failingSave"); // 0: none, 1 or 2: that save fails while written
    QTest::newRow("both written") << 0;
    QTest::newRow("the first fails") << 1;
    QTest::newRow("the second fails") << 2;
}

void TstXmlDocument::groupOfSavesAllOrNone()
{
    QFETCH(int, failingSave);
    const QString folder = FDir.filePath(QStringLiteral("skupina%1").arg(failingSave));
    QVERIFY(QDir().mkpath(folder));
    const QString first = folder + QStringLiteral("/a.Kalkula");
    const QString second = folder + QStringLiteral("/b.Kalkula");
    QVERIFY(WriteFile(first, "<Kalkula/>\n"));
    TXmlDocument document;
    document.LoadFromData("<Kalkula Verze='2'/>\n");
    {
        TSkupinaZapisu skupina;
        try {
            for (int save = 1; save <= 2; ++save) {
                // The failure is injected just before the chosen save, so the other save succeeds.
                if (save == failingSave)
                    TAtomicFile::InjectFailure(TAtomicFile::TStage::Write, ENOSPC);
                document.SaveToFile(save == 1 ? first : second);
                // Complete, yet not in place before the group is confirmed.
                QCOMPARE(ReadFile(first), QByteArray("<Kalkula/>\n"));
                QVERIFY(!QFileInfo::exists(second));
            }
            // Reached only when nothing failed, since a failing save throws out of the loop before
            // this check.
            QCOMPARE(failingSave, 0);
            // Potvrd puts every finished save in place. Leaving the block without it, as after the
            // exception, discards them.
            skupina.Potvrd();
        } catch (const EXmlError& e) {
            QVERIFY2(e.Message().contains(QStringLiteral("Na disku není dost místa")), qPrintable(e.Message()));
        }
    }
    if (failingSave == 0) {
        QCOMPARE(ReadFile(first), QByteArray("<Kalkula Verze='2'/>\n"));
        QCOMPARE(ReadFile(second), QByteArray("<Kalkula Verze='2'/>\n"));
    } else {
        QCOMPARE(ReadFile(first), QByteArray("<Kalkula/>\n"));
    }
    // No temporary file stays behind either way.
    QCOMPARE(FilesIn(folder), failingSave == 0 ? QStringList({QStringLiteral("a.Kalkula"), QStringLiteral("b.Kalkula")})
                                               : QStringList{QStringLiteral("a.Kalkula")});
}

// No GUI application is needed, since these tests use only the document classes.
QTEST_GUILESS_MAIN(TstXmlDocument)
#include "tst_xmldocument.moc"
