/*
 * Checks Kalkula files against the XSD schema along three paths and asserts on what each reports:
 * the main window (opening a file, the actKontrola action, Save As), TKontrolaStruktury and
 * TSchemaValidator used alone, and the command-line program's check subcommand run as a separate
 * process. Window tests keep a TRecordingDialogService for their whole body and compare the
 * captions, texts and icons of the boxes it recorded. Every test writes into the one temporary
 * directory FDir, so reused names overwrite earlier content. The last test feeds the same bytes to
 * TXmlDocument and to the command, holding that both accept or refuse a file with the same reason.
 */
#include "TGuiTestMain.h"
#include "TRecordingDialogService.h"
#include "TWindowDriver.h"
#include "TTestFiles.h"
#include "app/TFrmMain.h"
#include "app/TKontrolaStruktury.h"
#include "common/EUpozorneniAbort.h"
#include "document/TSchemaValidator.h"

#include "document/EXmlError.h"
#include "document/TXmlDocument.h"

#include <QAction>
#include <QFile>
#include <QStringEncoder>
#include <QProcess>
#include <QTemporaryDir>

using namespace TWindowDriver;

namespace {

// missingSchemaKeepsEditing expects 22 records from this sample.
const QString Sample = QStringLiteral(KALKULA_SOURCE_DIR "/samples/MaterskaSkola.Kalkula");
const QString Schema = QStringLiteral(KALKULA_SOURCE_DIR "/schema/Kalkula.xsd");

const QByteArray Unknown = "<Kalkula>\n<STAVBA Cislo='1'>\n<NEZNAMY/>\n</STAVBA>\n</Kalkula>\n";

// Runs the KALKULA_CLI program with check placed before the given arguments; the result carries
// the exit code and the captured standard output and error.
TTestFiles::TRun Check(const QStringList& arguments)
{
    return TTestFiles::Run(QStringLiteral(KALKULA_CLI), QStringList{QStringLiteral("check")} + arguments);
}

} // namespace

class TstStructureCheck : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void validFile();
    void invalidFileReportedAfterOpenAndOnEveryRun();
    void theFileOnDiskIsChecked();
    void afterSaveAsTheOpenedFileIsChecked();
    void fileThatDoesNotParse();
    void fileOfAnotherKind();
    void missingSchemaKeepsEditing();
    void checkWithoutTheWindow_data();
    void checkWithoutTheWindow();
    void brokenSchema();
    void validatorListsEveryError();
    void command_data();
    void command();
    void commandListsEveryError();
    void loaderAndCheckAgree_data();
    void loaderAndCheckAgree();

private:
    QString Write(const QString& name, const QByteArray& bytes);
    QTemporaryDir FDir;
};

void TstStructureCheck::initTestCase()
{
    QVERIFY(FDir.isValid());
}

// Overwrites any earlier file of that name; theFileOnDiskIsChecked and
// afterSaveAsTheOpenedFileIsChecked rely on this to change a file the window has open.
QString TstStructureCheck::Write(const QString& name, const QByteArray& bytes)
{
    const QString path = FDir.filePath(name);
    TTestFiles::WriteFile(path, bytes);
    return path;
}

void TstStructureCheck::validFile()
{
    TRecordingDialogService dialogs;
    TFrmMain window{QString()};
    window.SetSchemaPath(Schema);
    window.OtevriSoubor(Sample);
    QVERIFY(dialogs.Boxes.isEmpty()); // silent after opening
    // The action reports a valid file too, with an Information box.
    Akce(window, "actKontrola")->trigger();
    QCOMPARE(dialogs.Boxes.size(), 1);
    QCOMPARE(dialogs.Boxes[0].Caption, QStringLiteral("Formát Kalkula OK"));
    QCOMPARE(dialogs.Boxes[0].Text, QStringLiteral("Soubor Kalkula je bez chyb."));
    QCOMPARE(dialogs.Boxes[0].Icon, TDialogService::TIcon::Information);
    // KontrolaStruktury(false) returns true and shows nothing for a valid file, so the count stays
    // at 1.
    QVERIFY(window.KontrolaStruktury(false));
    QCOMPARE(dialogs.Boxes.size(), 1);
}

void TstStructureCheck::invalidFileReportedAfterOpenAndOnEveryRun()
{
    TRecordingDialogService dialogs;
    TFrmMain window{QString()};
    window.SetSchemaPath(Schema);
    // The invalid file is reported once on opening, with a Stop icon, and again on each run of the
    // action: three boxes with one text.
    window.OtevriSoubor(Write("neznamy.Kalkula", Unknown));
    const QString reason = QStringLiteral("Řádek 3: Element \"NEZNAMY\": Element zde nemá být; očekává se jeden z: "
                                          "SPOPIS, SUBJEKT, OBJEKT.");
    QCOMPARE(dialogs.Boxes.size(), 1);
    QCOMPARE(dialogs.Boxes[0].Caption, QStringLiteral("Chyba ve formátu Kalkula"));
    QCOMPARE(dialogs.Boxes[0].Text, reason);
    QCOMPARE(dialogs.Boxes[0].Icon, TDialogService::TIcon::Stop);
    Akce(window, "actKontrola")->trigger();
    Akce(window, "actKontrola")->trigger();
    QCOMPARE(dialogs.Texts(), QStringList({reason, reason, reason}));
    // Still open and editable.
    QCOMPARE(window.Dokument().Tree().RecordCount(), 1);
    QVERIFY(window.EditingEnabled());
    QVERIFY(Akce(window, "actSave")->isEnabled());
}

void TstStructureCheck::theFileOnDiskIsChecked()
{
    TRecordingDialogService dialogs;
    const QString path = Write("disk.Kalkula", "<Kalkula><STAVBA Cislo='1'/></Kalkula>");
    TFrmMain window{QString()};
    window.SetSchemaPath(Schema);
    window.OtevriSoubor(path);
    QVERIFY(dialogs.Boxes.isEmpty());
    Write("disk.Kalkula", Unknown); // changed on disk, not in the window
    // The window still holds the valid content, yet the check reports the new bytes, so it reads
    // the path and not the document.
    QVERIFY(!window.KontrolaStruktury(true));
    QCOMPARE(dialogs.Boxes.size(), 1);
    QCOMPARE(dialogs.Boxes[0].Caption, QStringLiteral("Chyba ve formátu Kalkula"));
}

void TstStructureCheck::afterSaveAsTheOpenedFileIsChecked()
{
    TRecordingDialogService dialogs;
    const QString path = Write("otevreny.Kalkula", "<Kalkula><STAVBA Cislo='1'/></Kalkula>");
    TFrmMain window{QString()};
    window.SetSchemaPath(Schema);
    window.OtevriSoubor(path);
    // Answers the file dialog that Save As opens.
    dialogs.FileAnswers << FDir.filePath("jinam.Kalkula");
    Akce(window, "actSaveAs")->trigger();
    // The copy is the open file now: the check reads it, not the file it came from.
    Write("jinam.Kalkula", Unknown);
    dialogs.Boxes.clear();
    Akce(window, "actKontrola")->trigger();
    // Only the presence of the error caption is required, not the number of boxes; the captions
    // are joined with | for the failure message.
    QStringList captions;
    for (const auto& box : dialogs.Boxes)
        captions << box.Caption;
    QVERIFY2(captions.contains(QStringLiteral("Chyba ve formátu Kalkula")), qPrintable(captions.join(u'|')));
}

void TstStructureCheck::fileThatDoesNotParse()
{
    TRecordingDialogService dialogs;
    TFrmMain window{QString()};
    window.SetSchemaPath(Schema);
    const QString path = Write("rozbity.Kalkula", "<Kalkula>\n<STAVBA>\n</Kalkula>\n");
    QVERIFY_THROWS_EXCEPTION(std::exception, window.OtevriSoubor(path));
    // One message, the loader's in Czech with the line; the check's English
    // reason of the same fault is not shown.
    QCOMPARE(dialogs.Boxes.size(), 1);
    QCOMPARE(dialogs.Boxes[0].Caption, QStringLiteral("Soubor nelze otevřít"));
    QCOMPARE(dialogs.Boxes[0].Icon, TDialogService::TIcon::Stop);
    QVERIFY2(dialogs.Boxes[0].Text.contains(QStringLiteral("(řádek 3)")), qPrintable(dialogs.Boxes[0].Text));
    QVERIFY2(!dialogs.Boxes[0].Text.contains(QStringLiteral("tag")), qPrintable(dialogs.Boxes[0].Text));

    // The check on request still names what it finds.
    dialogs.Boxes.clear();
    QVERIFY(!window.KontrolaStruktury(true));
    QCOMPARE(dialogs.Boxes.value(0).Caption, QStringLiteral("Chyba ve formátu Kalkula"));

    // A missing schema too: the reason first, then the notice; neither hides the other.
    dialogs.Boxes.clear();
    window.SetSchemaPath(FDir.filePath("neni.xsd"));
    QVERIFY_THROWS_EXCEPTION(std::exception, window.OtevriSoubor(path));
    QCOMPARE(dialogs.Boxes.size(), 2);
    QCOMPARE(dialogs.Boxes[0].Caption, QStringLiteral("Soubor nelze otevřít"));
    QCOMPARE(dialogs.Boxes[1].Text, QStringLiteral("Nenalezen soubor \"Kalkula.xsd\" popisující formát \"Kalkula\""));
}

void TstStructureCheck::fileOfAnotherKind()
{
    // Well-formed XML with another root: refused as the commands refuse it,
    // not shown as an empty bill that a save would write over.
    TRecordingDialogService dialogs;
    TFrmMain window{QString()};
    window.SetSchemaPath(Schema);
    // Well-formed XML whose root is Rozpocet, so only the root test can refuse it.
    const QString path = Write("jiny.xml", "<Rozpocet>\n<STAVBA Cislo='1'/>\n</Rozpocet>\n");
    QVERIFY_THROWS_EXCEPTION(std::exception, window.OtevriSoubor(path));
    QCOMPARE(dialogs.Boxes.size(), 1);
    QCOMPARE(dialogs.Boxes[0].Caption, QStringLiteral("Soubor nelze otevřít"));
    QCOMPARE(dialogs.Boxes[0].Text,
             QStringLiteral("Soubor není ve formátu Kalkula: jeho kořenový element je \"Rozpocet\", ne \"Kalkula\""));
    // Nothing stays loaded: no records and no document element.
    QCOMPARE(window.Dokument().Tree().RecordCount(), 0);
    QVERIFY(!window.Dokument().Document().DocumentElement());
}

void TstStructureCheck::checkWithoutTheWindow_data()
{
    // interactive stands for a check on request rather than one after opening, and only then does
    // a valid file get a box; invalid and malformed files get the error caption either way, and
    // notXml is expected only for the malformed row.
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<bool>("interactive");
    QTest::addColumn<bool>("valid");
    QTest::addColumn<bool>("notXml");
    QTest::addColumn<QString>("caption"); // empty: no box
    QTest::newRow("valid, on request") << QByteArray("<Kalkula><STAVBA Cislo='1'/></Kalkula>") << true << true << false
                                       << QStringLiteral("Formát Kalkula OK");
    QTest::newRow("valid, after an open") << QByteArray("<Kalkula><STAVBA Cislo='1'/></Kalkula>") << false << true
                                          << false << QString();
    QTest::newRow("an element the schema has not") << Unknown << false << false << false
                                                   << QStringLiteral("Chyba ve formátu Kalkula");
    QTest::newRow("no XML at all") << QByteArray("<Kalkula>\n<STAVBA>\n</Kalkula>\n") << true << false << true
                                   << QStringLiteral("Chyba ve formátu Kalkula");
}

void TstStructureCheck::checkWithoutTheWindow()
{
    QFETCH(QByteArray, file);
    QFETCH(bool, interactive);
    QFETCH(bool, valid);
    QFETCH(bool, notXml);
    QFETCH(QString, caption);
    TRecordingDialogService dialogs;
    // Built from the schema path alone, with no window, document or controller.
    TKontrolaStruktury kontrola(Schema);
    QVERIFY(kontrola.MaSchema());
    // Passed to Spust; this test does not check its value.
    std::atomic<qint64> read{0};
    const QString path = Write("samotna.Kalkula", file);
    // get() gives the result of the run; Ukaz then shows it, returns whether the file is valid and
    // writes through the pointer whether it was not XML.
    const TKontrolaStruktury::TVysledek vysledek = kontrola.Spust(path, &read).get();
    // Preset to the opposite of the expected flag, so the comparison below only passes if Ukaz
    // wrote it.
    bool neniXml = !notXml;
    QCOMPARE(TKontrolaStruktury::Ukaz(vysledek, interactive, &neniXml), valid);
    QCOMPARE(neniXml, notXml);
    QCOMPARE(dialogs.Boxes.size(), caption.isEmpty() ? 0 : 1);
    if (!caption.isEmpty())
        QCOMPARE(dialogs.Boxes[0].Caption, caption);
}

void TstStructureCheck::missingSchemaKeepsEditing()
{
    TRecordingDialogService dialogs;
    // The sample comes through the constructor, and the missing-schema notice only appears once
    // the posted events are delivered after show().
    TFrmMain window(Sample);
    window.SetSchemaPath(FDir.filePath("neni.xsd"));
    window.show();
    QCoreApplication::sendPostedEvents(&window); // the start message, through the handler
    QCOMPARE(dialogs.Texts(), QStringList({"Nenalezen soubor \"Kalkula.xsd\" popisující formát \"Kalkula\""}));
    QCOMPARE(dialogs.Boxes[0].Caption, QStringLiteral("QOR"));
    // Even without a schema the sample loads with all 22 records and editing stays on.
    QCOMPARE(window.Dokument().Tree().RecordCount(), 22);
    QVERIFY(window.EditingEnabled());
    // A check on request with no schema throws EUpozorneniAbort rather than reporting a result.
    QVERIFY_THROWS_EXCEPTION(EUpozorneniAbort, window.KontrolaStruktury(true));
}

void TstStructureCheck::brokenSchema()
{
    TRecordingDialogService dialogs;
    TFrmMain window{QString()};
    // A top-level xs:element without a name, which the XSD standard requires, so the schema cannot
    // be used.
    window.SetSchemaPath(Write("rozbite.xsd", "<xs:schema xmlns:xs='http://www.w3.org/2001/XMLSchema'>\n<xs:element/>\n"
                                              "</xs:schema>"));
    window.OtevriSoubor(Sample);
    // Opening a readable sample with this schema shows one installation-error box whose text
    // starts with a fixed first line and names the schema file; editing stays enabled.
    QCOMPARE(dialogs.Boxes.size(), 1);
    QCOMPARE(dialogs.Boxes[0].Caption, QStringLiteral("Chyba instalace"));
    QVERIFY2(dialogs.Boxes[0].Text.startsWith(QStringLiteral("Není nainstalováno MSXML2 v 4.0.\n")),
             qPrintable(dialogs.Boxes[0].Text));
    QVERIFY(dialogs.Boxes[0].Text.contains(QStringLiteral("rozbite.xsd")));
    QVERIFY(window.EditingEnabled());
}

void TstStructureCheck::validatorListsEveryError()
{
    QList<TSchemaValidator::TError> errors;
    QString failure;
    const QString path = Write("chyby.Kalkula", "<Kalkula>\n<STAVBA><OBJEKT><Spatne/></OBJEKT>\n<OBJEKT><SOUPIS><DIL>"
                                               "<POLOZKA PoradoveCislo='12,5'/></DIL></SOUPIS></OBJEKT>\n"
                                               "</STAVBA>\n</Kalkula>");
    QCOMPARE(TSchemaValidator::Validate(path, Schema, &errors, &failure), TSchemaValidator::TResult::Invalid);
    QCOMPARE(errors.size(), 2);
    QCOMPARE(errors[0].Line, 2);
    QVERIFY(errors[0].Message.contains(QStringLiteral("'Spatne'")));
    QCOMPARE(errors[1].Line, 3);
    QVERIFY(errors[1].Message.contains(QStringLiteral("'12,5'")));
    // Numbers as the viewer writes them are valid, exponent form included.
    const QString written = Write("cisla.Kalkula", "<Kalkula><STAVBA><OBJEKT><SOUPIS><DIL><POLOZKA PoradoveCislo='1' "
                                                   "Mnozstvi='-1.5E-5' JCena='1E20' Cena='37.5' ObchNazevAN='true'/>"
                                                   "</DIL></SOUPIS>"
                                                   "</OBJEKT></STAVBA></Kalkula>");
    QCOMPARE(TSchemaValidator::Validate(written, Schema, &errors, &failure), TSchemaValidator::TResult::Valid);
}

void TstStructureCheck::command_data()
{
    // Exit 0 goes with a valid file, 1 with a missing file, 2 with a missing schema or no
    // arguments; an empty err means stderr must stay empty.
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QStringList>("out");
    QTest::addColumn<QString>("err");
    const QString dir = QStringLiteral(KALKULA_SOURCE_DIR "/samples/");
    QTest::newRow("UTF-8 sample") << QStringList{dir + "MaterskaSkola.Kalkula"} << 0 << QStringList{"OK"} << "";
    QTest::newRow("windows-1250 sample with the schema named")
        << QStringList{dir + "MaterskaSkola.xml", "--schema", Schema} << 0 << QStringList{"OK"} << "";
    // A missing schema is reported only on stderr; a missing file is reported on stdout as path:0:
    // with the reason, like other file findings.
    QTest::newRow("missing schema") << QStringList{dir + "MaterskaSkola.xml", "--schema", "/neni/Kalkula.xsd"} << 2
                                    << QStringList{} << "Nenalezen soubor \"Kalkula.xsd\"";
    QTest::newRow("missing file") << QStringList{"/neni/stavba.Kalkula"} << 1
                                  << QStringList{"/neni/stavba.Kalkula:0: Soubor \"/neni/stavba.Kalkula\" nelze otevřít: "
                                                 "Soubor nebo složka neexistuje"}
                                  << "";
    QTest::newRow("wrong usage") << QStringList{} << 2 << QStringList{} << "Použití:";
}

void TstStructureCheck::command()
{
    QFETCH(QStringList, arguments);
    QFETCH(int, exitCode);
    QFETCH(QStringList, out);
    QFETCH(QString, err);
    const TTestFiles::TRun run = Check(arguments);
    QCOMPARE(run.ExitCode, exitCode);
    // Empty lines are dropped before comparing, so a trailing newline does not matter.
    QCOMPARE(run.Out.split(u'\n', Qt::SkipEmptyParts), out);
    QVERIFY2(err.isEmpty() ? run.Err.isEmpty() : run.Err.contains(err), qPrintable(run.Err));
}

void TstStructureCheck::commandListsEveryError()
{
    const QString broken = Write("dve-chyby.Kalkula", "<Kalkula>\n<STAVBA><NEZNAMY/>\n</STAVBA>\n<NEZNAMY/>\n</Kalkula>");
    const TTestFiles::TRun run = Check({broken});
    QCOMPARE(run.ExitCode, 1);
    QCOMPARE(run.Out.split(u'\n', Qt::SkipEmptyParts),
             QStringList({broken + ":2: Element \"NEZNAMY\": Element zde nemá být; očekává se jeden z: "
                                   "SPOPIS, SUBJEKT, OBJEKT.",
                          broken + ":4: Element \"NEZNAMY\": Element zde nemá být; očekává se jeden z: "
                                   "SUBJEKT, OBJEKT."}));
    QCOMPARE(run.Err, QString()); // nothing of libxml2's own output

    // A file the viewer would not open is reported as the viewer reports it.
    const QString notXml = Write("neni-xml.Kalkula", "<Kalkula>\n<STAVBA>\n</Kalkula>");
    const TTestFiles::TRun refused = Check({notXml});
    QCOMPARE(refused.ExitCode, 1);
    QCOMPARE(refused.Out.split(u'\n', Qt::SkipEmptyParts),
             QStringList({notXml + ":3: Soubor není správně utvořený XML dokument: koncová značka \"Kalkula\" "
                                   "neodpovídá počáteční značce \"STAVBA\""}));
}

void TstStructureCheck::loaderAndCheckAgree_data()
{
    // A row with an empty refusal must load, validate and pass the command with exit code 0;
    // otherwise the loader's message and the command's output must both contain the refusal text.
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("refusal"); // empty: both open and validate it
    // Příčka adds non-ASCII characters, so the bytes differ between encodings and a wrong guess
    // shows.
    const QString body = QStringLiteral("<Kalkula Mena=\"CZK\">\n<STAVBA Nazev=\"Příčka\"/>\n</Kalkula>\n");
    const QString declared = QStringLiteral("<?xml version=\"1.0\" encoding=\"%1\"?>\n") + body;
    auto encode = [](const QString& text, QStringConverter::Encoding encoding) {
        return QByteArray(QStringEncoder(encoding).encode(text));
    };
    // The length 4 is needed because the byte-order mark contains zero bytes, which would end a
    // plain C string early.
    QTest::newRow("UTF-32 with a byte-order mark")
        << QByteArray("\xFF\xFE\0\0", 4) + encode(body, QStringConverter::Utf32LE) << QString();
    QTest::newRow("UTF-16 with a declaration, without a byte-order mark")
        << encode(declared.arg("UTF-16"), QStringConverter::Utf16LE) << QString();
    // Without a byte-order mark or a declaration, UTF-16 bytes are refused, while the row above
    // accepts them with a declaration.
    QTest::newRow("UTF-16 without a byte-order mark or declaration")
        << encode(body, QStringConverter::Utf16LE) << QStringLiteral("Neplatný znak pro kódování souboru");
    // A declaration that disagrees with the bytes or with a byte-order mark is refused, and the
    // message names the UTF-8 text or the declared encoding.
    QTest::newRow("declared windows-1250, written in UTF-8")
        << declared.arg("windows-1250").toUtf8() << QStringLiteral("jeho text je zapsán v UTF-8");
    QTest::newRow("UTF-8 byte-order mark, declared windows-1250")
        << QByteArray("\xEF\xBB\xBF") + declared.arg("windows-1250").toUtf8()
        << QStringLiteral("deklaruje kódování \"windows-1250\"");
    QTest::newRow("UTF-16 byte-order mark, declared UTF-8")
        << QByteArray("\xFF\xFE") + encode(declared.arg("UTF-8"), QStringConverter::Utf16LE)
        << QStringLiteral("deklaruje kódování \"UTF-8\"");
    // The trailing x leaves an odd byte count, half a UTF-16 code unit.
    QTest::newRow("UTF-16 with an odd byte at the end")
        << QByteArray("\xFF\xFE") + encode(body, QStringConverter::Utf16LE) + 'x' << QStringLiteral("neúplným znakem");
    // 50,000,000 x characters in one attribute, about 50 MB as UTF-8, which the loader and the
    // command must both accept.
    QTest::newRow("a 50 MB attribute")
        << (QStringLiteral("<Kalkula Zdroj=\"") + QString(50'000'000, u'x') + QStringLiteral("\"/>")).toUtf8()
        << QString();
    // 100,000 nested ZATRIDENI elements opened, then all closed, so the file is well formed but
    // very deep and both must accept it.
    QByteArray deep = "<Kalkula><STAVBA><OBJEKT><SOUPIS>";
    for (int i = 0; i < 100000; ++i)
        deep += "<ZATRIDENI PolozkaZatrideniUID=\"Z\">";
    for (int i = 0; i < 100000; ++i)
        deep += "</ZATRIDENI>";
    QTest::newRow("classification nested 100,000 deep") << deep + "</SOUPIS></OBJEKT></STAVBA></Kalkula>" << QString();
}

void TstStructureCheck::loaderAndCheckAgree()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, refusal);
    const QString path = Write("shoda.Kalkula", bytes);
    QString loadError;
    // Only EXmlError is caught; any other exception from the loader fails the test.
    try {
        TXmlDocument document;
        document.LoadFromFile(path);
    } catch (const EXmlError& e) {
        loadError = e.Message();
    }
    // The same file goes through the command, so both verdicts come from identical bytes.
    const TTestFiles::TRun run = Check({path});
    if (refusal.isEmpty()) {
        QVERIFY2(loadError.isEmpty(), qPrintable(loadError));
        QList<TSchemaValidator::TError> errors;
        QString failure;
        // An accepted file must also be valid to the schema, not just loadable.
        QCOMPARE(TSchemaValidator::Validate(path, Schema, &errors, &failure), TSchemaValidator::TResult::Valid);
        QCOMPARE(run.ExitCode, 0);
    } else {
        QVERIFY2(loadError.contains(refusal), qPrintable(loadError));
        QCOMPARE(run.ExitCode, 1);
        QVERIFY2(run.Out.contains(refusal), qPrintable(run.Out));
    }
}

KALKULA_GUI_TEST_MAIN(TstStructureCheck)
#include "tst_structurecheck.moc"
