// The file controller without the main window: its open beside the check,
// its saves and its question about unsaved changes.

#include "TGuiTestMain.h"
#include "TRecordingDialogService.h"
#include "TTestFiles.h"
#include "app/TSouborController.h"
#include "common/EAbort.h"
#include "document/TKalkulaDokument.h"
#include "document/XmlNodeAccess.h"

#include <QDir>
#include <QMimeData>
#include <QUndoStack>
#include <QUrl>
#include <QWidget>

namespace {

// One item with Mnozstvi 10 and JCena 12.5, so Cena 125; unsavedChangesQuestion writes JCena 20
// and expects the saved file to hold Cena 200, that is 10 × 20.
const QByteArray Fixture = R"(<?xml version="1.0" encoding="UTF-8"?>
<Kalkula><STAVBA Cislo="S1"><OBJEKT Cislo="SO1"><SOUPIS Cislo="R1"><DIL Cislo="1">
<POLOZKA UID="P1" PoradoveCislo="1" Mnozstvi="10" JCena="12.5" Cena="125" SazbaDPH="21"/>
</DIL></SOUPIS></OBJEKT></STAVBA></Kalkula>
)";

// Read from the source tree, and openLoadsAndChecks requires MaSchema() to be true, so the schema
// must exist there.
const QString Schema = QStringLiteral(KALKULA_SOURCE_DIR "/schema/Kalkula.xsd");

} // namespace

class TstSouborController : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();
    void openLoadsAndChecks_data();
    void openLoadsAndChecks();
    void unsavedChangesQuestion_data();
    void unsavedChangesQuestion();
    void droppedFiles_data();
    void droppedFiles();

private:
    // Writes the bytes into FDir under name, over any earlier file of that name, and returns the
    // full path; a failed write stops the whole run with qFatal rather than testing against a
    // missing file.
    QString Soubor(const QString& name, const QByteArray& bytes)
    {
        const QString path = FDir.filePath(name);
        if (!TTestFiles::WriteFile(path, bytes))
            qFatal("cannot write %s", qPrintable(path));
        return path;
    }

    QTemporaryDir FDir;
    QWidget* FOkno = nullptr;
    TKalkulaDokument* FDokument = nullptr;
    QUndoStack* FUndo = nullptr;
    TSouborController* FSoubor = nullptr;
    // Each bool the controller passes to the callback given in init, in call order.
    QList<bool> FZmeny;
};

// QtTest runs init before each test function and each data row, so every run gets a new window,
// document, undo stack and controller, and FZmeny starts empty.
void TstSouborController::init()
{
    FOkno = new QWidget;
    FDokument = new TKalkulaDokument;
    FUndo = new QUndoStack(FOkno);
    FZmeny.clear();
    FSoubor = new TSouborController(*FDokument, FUndo, FOkno, Schema, [this](bool zmena) { FZmeny << zmena; });
}

void TstSouborController::cleanup()
{
    // The undo stack is a child of FOkno and goes with it; the document was created without a
    // parent and is deleted on its own afterwards.
    delete FOkno;
    delete FDokument;
}

void TstSouborController::openLoadsAndChecks_data()
{
    // An unknown element still loads and only the check reports it; the unclosed STAVBA fails to
    // load and its box comes from Selhalo.
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<bool>("loads");
    QTest::addColumn<QString>("caption"); // of the one box; empty: none
    QTest::newRow("a valid file") << Fixture << true << QString();
    QTest::newRow("an element the schema has not")
        << QByteArray("<Kalkula><STAVBA Cislo='1'><NEZNAMY/></STAVBA></Kalkula>") << true
        << QStringLiteral("Chyba ve formátu Kalkula");
    QTest::newRow("no XML") << QByteArray("<Kalkula><STAVBA></Kalkula>") << false << QStringLiteral("Soubor nelze otevřít");
}

void TstSouborController::openLoadsAndChecks()
{
    QFETCH(QByteArray, file);
    QFETCH(bool, loads);
    QFETCH(QString, caption);
    TRecordingDialogService dialogs;
    const QString path = Soubor(QStringLiteral("stavba.Kalkula"), file);
    // Opening runs in steps the test drives one by one: Nacteni loads and returns the error as an
    // exception_ptr, null on success, without showing anything.
    const std::unique_ptr<TSouborController::TOtevirani> otevirani = FSoubor->Otevri(path);
    QVERIFY(otevirani->MaSchema());
    const std::exception_ptr chyba = otevirani->Nacteni();
    QCOMPARE(chyba == nullptr, loads);
    QVERIFY(dialogs.Boxes.isEmpty()); // nothing told before the window asks
    if (loads) {
        QVERIFY(FDokument->Document().DocumentElement());
        // Kontrola returns false for both loading rows; the box count below tells the valid file,
        // with none, from the invalid one, with one.
        QVERIFY(!otevirani->Kontrola());
    } else {
        // Selhalo takes the load error, shows its box and throws EAbort.
        QVERIFY_THROWS_EXCEPTION(EAbort, otevirani->Selhalo(chyba));
    }
    QCOMPARE(dialogs.Boxes.size(), caption.isEmpty() ? 0 : 1);
    if (!caption.isEmpty())
        QCOMPARE(dialogs.Boxes[0].Caption, caption);
}

void TstSouborController::unsavedChangesQuestion_data()
{
    // Yes with a cancelled Save As stops like Cancel; No goes on without writing anything.
    QTest::addColumn<int>("answer");
    QTest::addColumn<QString>("saveAs"); // the file Save As is given; empty: cancelled
    QTest::addColumn<bool>("goOn");
    QTest::addColumn<bool>("saved");
    QTest::newRow("yes, saved") << int(TDialogResult::Yes) << QStringLiteral("jinam.Kalkula") << true << true;
    QTest::newRow("yes, but Save As cancelled") << int(TDialogResult::Yes) << QString() << false << false;
    QTest::newRow("no") << int(TDialogResult::No) << QString() << true << false;
    QTest::newRow("cancel") << int(TDialogResult::Cancel) << QString() << false << false;
}

void TstSouborController::unsavedChangesQuestion()
{
    QFETCH(int, answer);
    QFETCH(QString, saveAs);
    QFETCH(bool, goOn);
    QFETCH(bool, saved);
    TRecordingDialogService dialogs;
    FDokument->OtevriSoubor(Soubor(QStringLiteral("stavba.Kalkula"), Fixture));
    // Unchanged: no question.
    QVERIFY(FSoubor->DotazUlozitZmeny());
    QVERIFY(dialogs.Boxes.isEmpty());

    // Sets JCena of the only POLOZKA to 20, which marks the document modified, so the next call
    // asks.
    QVERIFY(FDokument->ZapisJCenuPolozky(FDokument->Document().Dom().select_node("//POLOZKA").node(), 20));
    QVERIFY(FDokument->Modified());
    dialogs.Answers << TDialogResult(answer);
    QTemporaryDir jinam;
    // The target lies in a fresh directory, so the file count below shows whether anything was
    // saved.
    const QString target = saveAs.isEmpty() ? QString() : jinam.filePath(saveAs);
    dialogs.FileAnswers << target;
    QCOMPARE(FSoubor->DotazUlozitZmeny(), goOn);
    // value(0) yields a default box when nothing was asked, so the comparison fails instead of
    // indexing past the end.
    QCOMPARE(dialogs.Boxes.value(0).Text, QStringLiteral("Došlo ke změně souboru, chcete změny uložit"));
    QCOMPARE(QDir(jinam.path()).entryList(QDir::Files).size(), saved ? 1 : 0);
    // A save reports exactly one call, with false; the other rows expect no call at all.
    QCOMPARE(FZmeny, saved ? QList<bool>{false} : QList<bool>{});
    if (saved)
        QVERIFY(TTestFiles::ReadFile(target).contains("JCena=\"20\" Cena=\"200\""));
}

void TstSouborController::droppedFiles_data()
{
    QTest::addColumn<QList<QUrl>>("urls");
    QTest::addColumn<QString>("taken");
    // No file is written for these rows, so SouborZPretazeni must decide from the URLs alone: a
    // single local file with a Kalkula or XML suffix in any case is taken, anything else gives an
    // empty string.
    const QUrl kalkula = QUrl::fromLocalFile(QStringLiteral("/tmp/a.Kalkula"));
    QTest::newRow("a Kalkula file") << QList<QUrl>{kalkula} << QStringLiteral("/tmp/a.Kalkula");
    QTest::newRow("XML in capitals") << QList<QUrl>{QUrl::fromLocalFile(QStringLiteral("/tmp/B.XML"))}
                                     << QStringLiteral("/tmp/B.XML");
    QTest::newRow("a picture") << QList<QUrl>{QUrl::fromLocalFile(QStringLiteral("/tmp/c.png"))} << QString();
    QTest::newRow("two files") << QList<QUrl>{kalkula, kalkula} << QString();
    QTest::newRow("not on this computer") << QList<QUrl>{QUrl(QStringLiteral("https://example.org/a.Kalkula"))}
                                          << QString();
}

void TstSouborController::droppedFiles()
{
    QFETCH(QList<QUrl>, urls);
    QFETCH(QString, taken);
    QMimeData data;
    data.setUrls(urls);
    QCOMPARE(TSouborController::SouborZPretazeni(&data), taken);
}

KALKULA_GUI_TEST_MAIN(TstSouborController)
#include "tst_souborcontroller.moc"
