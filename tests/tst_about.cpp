#include "TGuiTestMain.h"
#include "TRecordingDialogService.h"
#include "TWindowDriver.h"
#include "TTestFiles.h"
#include "app/TFrmAbout.h"
#include "app/TFrmMain.h"
#include "app/THelp.h"
#include "common/EUpozorneniAbort.h"
#include "common/TOnExceptionObj.h"
#include "document/XmlNodeAccess.h"

#include <QAction>
#include <QDir>
#include <QFrame>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QTemporaryDir>
#include <QTimer>

using namespace TWindowDriver;

namespace {

const QString Sample = QStringLiteral(KALKULA_SOURCE_DIR "/samples/MaterskaSkola.Kalkula");
const QString HelpMissing = QStringLiteral("Nenalezen soubor \"Kalkula.html\" s nápovědou pro formát \"Kalkula\"");

template <typename T> T* Child(const QWidget& parent, const char* name)
{
    return parent.findChild<T*>(QString::fromLatin1(name));
}

/// Runs the help as the menu does: a notice that leaves it reaches the
/// application-wide handler, which shows it.
void RunHelp(const QString& folder)
{
    try {
        THelp::Open(folder);
    } catch (...) {
        TOnExceptionObj::HandleAppException(nullptr, std::current_exception());
    }
}

} // namespace

class TstAbout : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void texts_data();
    void texts();
    void layout();
    void pictures();
    void closes_data();
    void closes();
    void leavesTheDocumentAlone_data();
    void leavesTheDocumentAlone();
    void oneVersion();
    void help_data();
    void help();
};

void TstAbout::texts_data()
{
    QTest::addColumn<QString>("label");
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("bold");
    QTest::newRow("product") << "lblProduct" << "MERIDline" << true;
    QTest::newRow("rights") << "lblRights" << "Všechna práva vyhrazena autorům programu." << false;
    QTest::newRow("module caption") << "lblModulCaption" << "Modul :" << false;
    QTest::newRow("module") << "lblModul" << "KalkulaViewer" << true;
    QTest::newRow("version caption") << "lblVerzeCaption" << "Verze :" << false;
    QTest::newRow("version") << "lblVerze" << "1.0.0.0" << true;
}

void TstAbout::texts()
{
    QFETCH(QString, label);
    QFETCH(QString, text);
    QFETCH(bool, bold);
    TFrmAbout about;
    const QLabel* shown = about.findChild<QLabel*>(label);
    QVERIFY(shown);
    QCOMPARE(shown->text(), text);
    QCOMPARE(shown->font().bold(), bold);
    QVERIFY2(about.rect().contains(shown->geometry()), "inside the box");
}

void TstAbout::layout()
{
    QWidget owner;
    TFrmAbout about(&owner);
    QCOMPARE(about.windowTitle(), QStringLiteral("O modulu"));
    QCOMPARE(about.size(), QSize(350, 259));
    QCOMPARE(about.minimumSize(), about.maximumSize());
    QCOMPARE(about.font().family(), QStringLiteral("Microsoft Sans Serif"));
    QCOMPARE(about.font().pointSize(), 8);
    const Qt::WindowFlags flags = about.windowFlags();
    QVERIFY(flags.testFlag(Qt::WindowSystemMenuHint));
    QVERIFY(!flags.testFlag(Qt::WindowMinimizeButtonHint));
    QVERIFY(!flags.testFlag(Qt::WindowMaximizeButtonHint));
    QVERIFY(!flags.testFlag(Qt::WindowContextHelpButtonHint));

    // Centred on the screen, frame and all, wherever the main window is.
    owner.move(0, 0);
    about.show();
    QCOMPARE(about.frameGeometry().center(), about.screen()->availableGeometry().center());

    const QPushButton* button = Child<QPushButton>(about, "Button1");
    QVERIFY(button);
    QCOMPARE(button->text(), QStringLiteral("&Zavřít"));
    QCOMPARE(button->size(), QSize(99, 25));
    QVERIFY(button->geometry().right() > about.width() - 16);
    QVERIFY(button->geometry().bottom() > about.height() - 16);
    const QFrame* separator = Child<QFrame>(about, "bvlSeparator");
    QVERIFY(separator);
    QCOMPARE(separator->frameShape(), QFrame::HLine);
    QVERIFY(separator->geometry().bottom() < button->geometry().top());

    // Each value right of its caption on the caption's line; the rights under the product.
    for (const auto& [caption, value] : {std::pair{"lblModulCaption", "lblModul"}, {"lblVerzeCaption", "lblVerze"}}) {
        const QLabel* c = Child<QLabel>(about, caption);
        const QLabel* v = Child<QLabel>(about, value);
        QVERIFY(c && v);
        QCOMPARE(v->y(), c->y());
        QVERIFY(v->x() > c->geometry().right());
    }
    QVERIFY(Child<QLabel>(about, "lblRights")->y() > Child<QLabel>(about, "lblProduct")->geometry().bottom());
    QVERIFY(Child<QLabel>(about, "lblVerze")->y() > Child<QLabel>(about, "lblModul")->geometry().bottom());
}

void TstAbout::pictures()
{
    TFrmAbout about;
    const QLabel* picture = Child<QLabel>(about, "imgProduct");
    const QLabel* logo = Child<QLabel>(about, "imgLogo");
    QVERIFY(picture && logo);
    QCOMPARE(picture->size(), QSize(65, 201));
    QCOMPARE(picture->pixmap().size(), QSize(65, 201));
    QCOMPARE(logo->size(), QSize(35, 171));
    QCOMPARE(logo->pixmap().size(), logo->size()); // sized to its image
    // Both on the left, before the texts; the logo over the picture.
    QVERIFY(picture->geometry().contains(logo->geometry()));
    QVERIFY(picture->geometry().right() < Child<QLabel>(about, "lblProduct")->x());
    // Real pictures, not empty areas: more than one colour in each.
    for (const QLabel* label : {picture, logo}) {
        const QImage image = label->pixmap().toImage();
        QSet<QRgb> colours;
        for (int y = 0; y < image.height(); y += 3)
            for (int x = 0; x < image.width(); x += 3)
                colours.insert(image.pixel(x, y));
        QVERIFY2(colours.size() > 10, qPrintable(label->objectName()));
    }
}

void TstAbout::closes_data()
{
    QTest::addColumn<bool>("escape");
    QTest::newRow("the Zavřít button") << false;
    QTest::newRow("the Escape key") << true;
}

void TstAbout::closes()
{
    QFETCH(bool, escape);
    TFrmAbout about;
    about.open();
    QVERIFY(about.isVisible());
    if (escape)
        QTest::keyClick(&about, Qt::Key_Escape);
    else
        QTest::mouseClick(Child<QPushButton>(about, "Button1"), Qt::LeftButton);
    QVERIFY(!about.isVisible());
}

void TstAbout::leavesTheDocumentAlone_data()
{
    QTest::addColumn<bool>("open");
    QTest::addColumn<bool>("modified");
    QTest::newRow("no file open") << false << false;
    QTest::newRow("a file open, unchanged") << true << false;
    QTest::newRow("a file open with an unsaved change") << true << true;
}

void TstAbout::leavesTheDocumentAlone()
{
    QFETCH(bool, open);
    QFETCH(bool, modified);
    TRecordingDialogService dialogs;
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    TFrmMain window(QString{});
    if (open) {
        window.OtevriSoubor(Sample);
        if (modified) {
            SetAttributeText(window.Dokument().Document(), window.Dokument().NodeList().GetNode(window.Dokument().Tree().Value(0, 7).toInt()), "Nazev",
                             QStringLiteral("Změněno"));
            window.NastavZmenu(true);
        }
    }
    const QString before = dir.filePath(QStringLiteral("pred.Kalkula"));
    if (open)
        window.Dokument().Document().SaveToFile(before);
    const QString status = StatusPanel(window, 5);

    QString shownTitle;
    QTimer::singleShot(0, &window, [&] {
        if (QWidget* box = QApplication::activeModalWidget()) {
            shownTitle = box->windowTitle();
            QTest::keyClick(box, Qt::Key_Escape);
        }
    });
    Akce(window, "actOAplikaci")->trigger();

    QCOMPARE(shownTitle, QStringLiteral("O modulu"));
    QCOMPARE(window.Dokument().Modified(), modified);
    QCOMPARE(StatusPanel(window, 5), status);
    QCOMPARE(window.Dokument().FileName(), open ? Sample : QString());
    if (open) {
        const QString after = dir.filePath(QStringLiteral("po.Kalkula"));
        window.Dokument().Document().SaveToFile(after);
        QCOMPARE(TTestFiles::ReadFile(after), TTestFiles::ReadFile(before));
    }
    QCOMPARE(dialogs.Texts(), QStringList());
}

void TstAbout::oneVersion()
{
    // The about box, the command and the application object show the build's one version.
    TFrmAbout about;
    const QString shown = Child<QLabel>(about, "lblVerze")->text();
    QCOMPARE(shown, QStringLiteral("1.0.0.0"));
    QCOMPARE(QCoreApplication::applicationVersion(), shown);
    const TTestFiles::TRun run = TTestFiles::Run(QStringLiteral(KALKULA_CLI), {QStringLiteral("--version")});
    QCOMPARE(run.ExitCode, 0);
    QCOMPARE(run.Out, QStringLiteral("kalkula ") + shown + u'\n');
}

void TstAbout::help_data()
{
    QTest::addColumn<QString>("beside");
    QTest::addColumn<bool>("browserOpens");
    QTest::addColumn<bool>("asksBrowser");
    QTest::addColumn<QString>("notice");
    QTest::newRow("help file missing") << "" << true << false << HelpMissing;
    QTest::newRow("a folder named like the help file") << "folder" << true << false << HelpMissing;
    QTest::newRow("help file beside the program") << "file" << true << true << "";
    QTest::newRow("help file there, no program to open it")
        << "file" << false << true << "Soubor nápovědy \"%1\" se nepodařilo otevřít v prohlížeči";
}

void TstAbout::help()
{
    QFETCH(QString, beside);
    QFETCH(bool, browserOpens);
    QFETCH(bool, asksBrowser);
    QFETCH(QString, notice);
    QTemporaryDir program;
    QVERIFY(program.isValid());
    const QString path = program.filePath(QStringLiteral("Kalkula.html"));
    if (beside == u"file")
        QVERIFY(TTestFiles::WriteFile(path, "<html lang=\"cs\"><body>Nápověda</body></html>"));
    else if (beside == u"folder")
        QVERIFY(QDir(program.path()).mkdir(QStringLiteral("Kalkula.html")));

    TRecordingDialogService dialogs;
    dialogs.DocumentOpens = browserOpens;
    RunHelp(program.path());

    QCOMPARE(THelp::Path(program.path()), path);
    QCOMPARE(dialogs.Documents, asksBrowser ? QStringList{path} : QStringList{});
    const QString shown = notice.contains(u"%1") ? notice.arg(path) : notice;
    QCOMPARE(dialogs.Texts(), notice.isEmpty() ? QStringList{} : QStringList{shown});
    if (!notice.isEmpty()) {
        QCOMPARE(dialogs.Boxes.first().Caption, QStringLiteral("QOR"));
        QCOMPARE(dialogs.Boxes.first().Icon, TDialogService::TIcon::Warning);
    }
}

KALKULA_GUI_TEST_MAIN(TstAbout)
#include "tst_about.moc"
