#include "document/EXmlError.h"
#include "document/TXmlDocument.h"
#include "document/XmlNodeAccess.h"
#include "TTestFiles.h"

#include <QFile>
#include <QStringEncoder>
#include <QTemporaryDir>
#include <QTest>

using namespace TTestFiles;

namespace {

QByteArray Encode(const QString& text, const char* encoding)
{
    QStringEncoder encoder(encoding);
    return encoder.encode(text);
}

QByteArray Utf16LeWithBom(const QString& text)
{
    return QByteArray("\xFF\xFE", 2) + Encode(text, "UTF-16LE");
}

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
    void nodeAccess();
    void elementText_data();
    void elementText();
    void rootElementIsCreatedOnlyWhenMissing();

private:
    QTemporaryDir FDir;
};

void TstXmlDocument::initTestCase()
{
    QVERIFY(FDir.isValid());
}

void TstXmlDocument::roundTripKeepsTheDocument_data()
{
    QTest::addColumn<QByteArray>("bytes");
    const QString mixed = QString::fromUtf8(MixedDocument);
    QTest::newRow("UTF-8 with comments, PI, doctype, CDATA, references") << mixed.arg("UTF-8").toUtf8();
    QTest::newRow("UTF-8 with byte-order mark") << QByteArray("\xEF\xBB\xBF") + mixed.arg("UTF-8").toUtf8();
    QTest::newRow("UTF-16LE with byte-order mark") << Utf16LeWithBom(mixed.arg("UTF-16"));
    QTest::newRow("UTF-16BE with byte-order mark") << QByteArray("\xFE\xFF", 2) + Encode(mixed.arg("UTF-16"), "UTF-16BE");
    QTest::newRow("windows-1250") << Encode(mixed.arg("windows-1250"), "windows-1250");
    QTest::newRow("ISO-8859-2") << Encode(mixed.arg("ISO-8859-2"), "ISO-8859-2");
    QTest::newRow("no declaration") << QByteArray("<Kalkula><STAVBA Cislo='1'/>tail text</Kalkula>");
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
    const TTextEncoding before = TTextEncoding::Detect(bytes.constData(), static_cast<size_t>(bytes.size()));
    const TTextEncoding after = TTextEncoding::Detect(out.constData(), static_cast<size_t>(out.size()));
    QCOMPARE(after.Kind(), before.Kind());
    QCOMPARE(after.Name(), before.Name());
    QCOMPARE(after.HasBom(), before.HasBom());
}

void TstXmlDocument::loadErrors_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("reason");
    QTest::addColumn<qint64>("line");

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
    QTest::newRow("encoding name that is none") << QByteArray("<?xml version='1.0' encoding='utf-8&amp;'?><a/>")
                                                << "Neplatný název kódování \"utf-8&amp;\"" << qint64(1);
    QTest::newRow("two root elements") << QByteArray("<Kalkula/>\n<Kalkula/>") << "více než jeden kořenový element"
                                       << qint64(2);
    QTest::newRow("text outside the root") << QByteArray("<Kalkula/>\nnavíc") << "text mimo kořenový element"
                                           << qint64(2);
    QTest::newRow("duplicate attribute") << QByteArray("<Kalkula>\n<POLOZKA JCena='1' Cena='2' JCena='3'/></Kalkula>")
                                         << "atribut \"JCena\" je u elementu \"POLOZKA\" uveden dvakrát" << qint64(2);
    QTest::newRow("empty file") << QByteArray() << "nemá kořenový element" << qint64(0);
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
    document.LoadFromData("<Predchozi/>");
    try {
        document.LoadFromFile(path);
        QFAIL("the file was loaded");
    } catch (const EXmlError& e) {
        QVERIFY2(e.Reason().contains(reason), qPrintable(e.Reason()));
        QCOMPARE(e.Line(), line);
        if (line > 0)
            QVERIFY(e.Message().endsWith(QStringLiteral("(řádek %1)").arg(line)));
    }
    QVERIFY(!document.DocumentElement()); // nothing of it, nor of the file before
}

void TstXmlDocument::loadErrorOfAMissingFileOrAFolder()
{
    TXmlDocument document;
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
    QVERIFY(saved.startsWith("<?xml version=\"1.0\" encoding=\"windows-1250\"?>"));
    QVERIFY(saved.contains(Encode(name, "windows-1250")));
    QVERIFY(!saved.contains(name.toUtf8()));
    // The same document as the UTF-8 sample with the same edit.
    QCOMPARE(Canonical(edited1250), Canonical(editedUtf8));
    QVERIFY(Canonical(edited1250) != Canonical(cp1250Path));
}

void TstXmlDocument::unencodableCharacterBecomesAReference()
{
    TXmlDocument document;
    document.LoadFromData(Encode(QStringLiteral("<?xml version=\"1.0\" encoding=\"windows-1250\"?>"
                                                "<Kalkula Nazev=\"č\"><SPOPIS>ř</SPOPIS></Kalkula>"),
                                 "windows-1250"));
    pugi::xml_node root = document.DocumentElement();
    const QString odd = QStringLiteral("Ω ☃ 😀 č");
    SetAttributeText(document, root, "Nazev", odd);

    const QByteArray saved = document.SaveToData();
    QVERIFY2(saved.contains("&#937; &#9731; &#128512; \xE8"), saved.constData());
    TXmlDocument again;
    again.LoadFromData(saved);
    QCOMPARE(GetAttributeText(again.DocumentElement(), "Nazev"), odd);
    QCOMPARE(GetElementText(again.DocumentElement().first_child()), QStringLiteral("ř"));
    QCOMPARE(QByteArray(again.Encoding().Name()), QByteArray("windows-1250"));
}

void TstXmlDocument::failedSaveLeavesTheTarget_data()
{
    QTest::addColumn<QString>("target");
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
    QVERIFY(!QFileInfo(path).isFile());
}

void TstXmlDocument::saveKeepsPermissions()
{
    const QString path = FDir.filePath(QStringLiteral("prava.Kalkula"));
    QVERIFY(WriteFile(path, "<Kalkula/>"));
    const auto permissions = QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup;
    QVERIFY(QFile::setPermissions(path, permissions));
    TXmlDocument document;
    document.LoadFromFile(path);
    SetAttributeText(document, document.DocumentElement(), "Mena", QStringLiteral("EUR"));
    document.SaveToFile(path);
    const auto mask = QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadGroup | QFile::WriteGroup
        | QFile::ExeGroup | QFile::ReadOther | QFile::WriteOther | QFile::ExeOther;
    QCOMPARE(QFile::permissions(path) & mask, permissions);
    QVERIFY(ReadFile(path).contains("Mena=\"EUR\""));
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
    QCOMPARE(names, QStringList({"JCena=1", "Cena=37.5", "cena=3", "ObchNazev=Štěrk & písek \"A\""}));

    TXmlDocument again;
    again.LoadFromData(document.SaveToData());
    QCOMPARE(GetAttributeText(again.DocumentElement().first_child(), "ObchNazev"), QStringLiteral("Štěrk & písek \"A\""));
}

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
    QTest::newRow("whitespace only") << QByteArray("<PPOPIS>   </PPOPIS>") << "";
    QTest::newRow("spaces kept inside text") << QByteArray("<PPOPIS>  dva  řádky\n  </PPOPIS>") << "  dva  řádky\n  ";
    QTest::newRow("CR LF become LF") << QByteArray("<PPOPIS>a\r\nb</PPOPIS>") << "a\nb";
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
    QCOMPARE(QByteArray(GetRootElement(document, QStringLiteral("Kalkula")).name()), QByteArray("Jiny"));
    document.Clear();
    QCOMPARE(QByteArray(GetRootElement(document, QStringLiteral("Kalkula")).name()), QByteArray("Kalkula"));
    QCOMPARE(QByteArray(document.DocumentElement().name()), QByteArray("Kalkula"));
}

QTEST_GUILESS_MAIN(TstXmlDocument)
#include "tst_xmldocument.moc"
