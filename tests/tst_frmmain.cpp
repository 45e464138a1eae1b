/*
 * Qt Test suite for the Kalkula viewer's main window, the TCekani progress helper and the
 * TUmisteniOkna screen-fitting helper. Each window test creates a TRecordingDialogService before
 * its TFrmMain. The service records every message box and file dialog, and answers them from the
 * queued Answers and FileAnswers, so no test blocks on a real dialog. Most tests open the bundled
 * sample file, call Start to show the window and run its posted start-up work, then inspect tree
 * rows, status panels, action states and geometry. Files the tests write or expect to be missing
 * live in the per-run FDir temporary directory.
 */
#include "TGuiTestMain.h"
#include "TRecordingDialogService.h"
#include "TWindowDriver.h"
#include "app/TCekani.h"
#include "app/TFrameKontakt.h"
#include "app/TFrmHledat.h"
#include "app/TFrmKontrolaOceneni.h"
#include "app/TFrmKontrolaOdevzdani.h"
#include "app/TFrmMain.h"
#include "common/TUmisteniOkna.h"
#include "treelist/TTreeTableModel.h"

#include <QAction>
#include <QCloseEvent>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QToolBar>
#include <QToolButton>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTreeView>

using namespace TWindowDriver;

namespace {

// Built from the compile-time source directory, so the tests find the sample wherever they are run
// from; the file yields 22 tree rows under one root.
const QString Sample = QStringLiteral(KALKULA_SOURCE_DIR "/samples/MaterskaSkola.Kalkula");
// Exact filter the open dialog must receive: alternating description and pattern fields separated
// by '|', four pairs in all.
const QString Filter = QStringLiteral("soubor formátu Kalkula|*.Kalkula;*.xml|soubor formátu Kalkula (*.Kalkula)|*.Kalkula|"
                                      "soubor formátu Kalkula (*.xml)|*.xml|Všechny soubory (*.*)|*.*");

/// Shows the window and lets the start message run.
void Start(TFrmMain& window)
{
    window.show();
    // Delivers what the window posted to itself while being built or shown, such as opening the
    // start file or asking for one. Checks made without this call would see the window before that
    // work ran.
    QCoreApplication::sendPostedEvents(&window);
}

// Counts every row below parent, depth first through column 0, each row counting itself plus its
// descendants. For example, one root with five childless children gives 1 + 5 = 6; an empty model
// gives 0.
int CountRows(const QAbstractItemModel& model, const QModelIndex& parent = {})
{
    int count = 0;
    for (int row = 0; row < model.rowCount(parent); ++row)
        count += 1 + CountRows(model, model.index(row, 0, parent));
    return count;
}

} // namespace

class TstFrmMain : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void toolkitDialogsInCzech();
    void longWorkShowsProgress();
    void layout();
    void keyButtonsCarryTheirText_data();
    void keyButtonsCarryTheirText();
    void startWithAFileOpensItAtOnce();
    void startWithAMissingFileLeavesAUsableWindow();
    void startWithoutArgumentsAsksForAFile();
    void failedOpenClearsTheEarlierFile();
    void closeQuestion_data();
    void closeQuestion();
    void saveAsFromTheQuestionFailing();
    void listsThatJumpLeaveTheGridFree();
    void windowsFitTheScreen_data();
    void windowsFitTheScreen();
    void windowsShownFitTheScreen();

private:
    QTemporaryDir FDir;
};

void TstFrmMain::initTestCase()
{
    // Later tests write files into FDir or expect paths in it to be missing, so an unusable
    // directory stops the suite here.
    QVERIFY(FDir.isValid());
}

void TstFrmMain::toolkitDialogsInCzech()
{
    // Debian's own translations of the toolkit: its buttons and file dialogs.
    auto* app = qobject_cast<TApplication*>(QCoreApplication::instance());
    // Must report success for Czech, or the translated toolkit strings checked below would be
    // meaningless.
    QVERIFY(app->InstallToolkitTranslations(QLocale(QLocale::Czech, QLocale::Czechia)));
    QCOMPARE(QCoreApplication::translate("QPlatformTheme", "&Yes"), QStringLiteral("&Ano"));
    QCOMPARE(QCoreApplication::translate("QPlatformTheme", "Cancel"), QStringLiteral("Zrušit"));
}

void TstFrmMain::longWorkShowsProgress()
{
    // Work on another thread that ends only once the window shows it waits.
    QProgressBar bar;
    QLabel label;
    // The helper is given the bar and label it shows and hides while it waits.
    TCekani cekani(&bar, &label);
    // The promise is fulfilled only from the timer slot on this thread. Cekej must therefore keep
    // events flowing while it waits, or the timer never fires and the test hangs.
    std::promise<int> done;
    std::future<int> work = done.get_future();
    bool barShown = false;
    bool busy = false;
    QTimer watch;
    QObject::connect(&watch, &QTimer::timeout, [&] {
        if (!bar.isVisible())
            return;
        // The callback reports 50 of 100 bytes, which the bar is expected to show as the value
        // 500.
        barShown = bar.value() == 500 && label.text() == QStringLiteral("Načítání souboru");
        busy = QApplication::overrideCursor() && QApplication::overrideCursor()->shape() == Qt::WaitCursor;
        // Stopping first keeps the slot from running again, because a second set_value on the same
        // promise throws std::future_error.
        watch.stop();
        done.set_value(7);
    });
    // Polls every 10 ms until the bar becomes visible.
    watch.start(10);
    // Cekej returns whatever the future yields, here the 7 set by the timer.
    QCOMPARE(cekani.Cekej(work, QStringLiteral("Načítání souboru"), [] { return qint64(50); }, 100), 7);
    QVERIFY(barShown); // half of the bytes read
    QVERIFY(busy);
    // After the wait, the bar, label and wait cursor must all be gone, with no override cursor
    // left on the stack.
    QVERIFY(!bar.isVisible());
    QVERIFY(!label.isVisible());
    QCOMPARE(QApplication::overrideCursor(), nullptr);
}

void TstFrmMain::layout()
{
    TRecordingDialogService dialogs;
    // Not started here: title, size and pages are checked as the constructor leaves them.
    TFrmMain window(Sample);
    QCOMPARE(window.windowTitle(), QStringLiteral("Prohlížeč souborů formátu \"Kalkula\""));
    // The constructor's own size; keyButtonsCarryTheirText uses the same 939 as its wide case.
    QCOMPARE(window.size(), QSize(939, 600));
    QStringList pages;
    for (int i = 0; i < Pg(window)->count(); ++i)
        pages << Pg(window)->widget(i)->objectName() + u'=' + Pg(window)->tabText(i);
    // The last page, tabNic, has an empty caption; it is the page shown when no file is open.
    QCOMPARE(pages, QStringList({"tabStavba=Stavba", "tabObjekt=Objekt", "tabRozpocet=Soupis", "tabDil=Díl",
                                 "tabPolozka=Položky", "tabVRN=Náklady", "tabRekapitulace=Rekapitulace",
                                 "tabNic="}));
    QStringList inner;
    for (int i = 0; i < PgStavba(window)->count(); ++i)
        inner << PgStavba(window)->tabText(i) + (PgStavba(window)->isTabVisible(i) ? "" : " (hidden)");
    QCOMPARE(inner, QStringList({"Zakladní údaje", "Investor", "Projektant (hidden)", "Zhotovitel"}));
    QCOMPARE(PgStavba(window)->currentWidget()->objectName(), QStringLiteral("tabZhotovitel"));

    // Caption, hint with the shortcut, enabled before a file is open, shown
    // in the menu bar, shortcuts.
    const QList<std::tuple<QAction*, QString, QString, bool, bool, QString>> actions{
        {Akce(window, "actOpen"), "Otevřít", "Otevřít (Ctrl+O)", true, true, "Ctrl+O"},
        {Akce(window, "actSave"), "Uložit", "Uložit (Ctrl+S)", false, true, "Ctrl+S"},
        {Akce(window, "actSaveAs"), "Uložit jako...", "Uložit... (Ctrl+Shift+S)", false, true, "Ctrl+Shift+S"},
        {Akce(window, "actUndo"), "Zpět", "Vrátit poslední změnu (Ctrl+Z)", false, true, "Ctrl+Z"},
        {Akce(window, "actRedo"), "Znovu", "Provést vrácenou změnu znovu (Ctrl+Y)", false, true, "Ctrl+Y, Ctrl+Shift+Z"},
        {Akce(window, "actKontrola"), "Kontrola struktury", "Kontrola struktury", false, true, ""},
        {Akce(window, "actHelp"), "Nápověda", "Nápověda (F1)", true, false, "F1"}, // hidden in the menu, F1 runs it
        {Akce(window, "actOAplikaci"), "O aplikaci", "O aplikaci", true, true, ""},
    };
    // The toolbar named MainMenu serves as the menu bar; a non-null widgetForAction means the
    // action has a button on it.
    const QToolBar* bar = window.findChild<QToolBar*>(QStringLiteral("MainMenu"));
    QVERIFY(bar);
    for (const auto& [action, caption, hint, enabled, shown, keys] : actions) {
        QCOMPARE(action->text(), caption);
        // Hints are tooltips only: a status tip would hide the status panels.
        QCOMPARE(action->toolTip(), hint);
        QVERIFY(action->statusTip().isEmpty());
        QCOMPARE(action->isEnabled(), enabled);
        QCOMPARE(bar->widgetForAction(action) != nullptr, shown);
        QStringList sequences;
        for (const QKeySequence& key : action->shortcuts())
            sequences << key.toString();
        // Several shortcuts are joined with ", ", e.g. Redo gives "Ctrl+Y, Ctrl+Shift+Z"; an
        // action without one gives an empty string.
        QCOMPARE(sequences.join(QStringLiteral(", ")), keys);
    }
}

void TstFrmMain::keyButtonsCarryTheirText_data()
{
    QTest::addColumn<int>("width");
    // The window's own width (as far as the test screen allows), and a narrow one.
    QTest::newRow("939") << 939;
    QTest::newRow("640") << 640;
}

void TstFrmMain::keyButtonsCarryTheirText()
{
    QFETCH(int, width);
    TRecordingDialogService dialogs;
    TFrmMain window(Sample);
    // Resized before showing, so the toolbar lays out at this width from the start.
    window.resize(width, 600);
    Start(window);
    auto* bar = window.findChild<QToolBar*>(QStringLiteral("MainMenu"));
    // At the window's first width every button is on the bar itself, none
    // behind its overflow arrow; narrower, the key ones still are.
    auto* overflow = bar->findChild<QToolButton*>(QStringLiteral("qt_toolbar_ext_button"));
    // Only the full width demands no overflow arrow. QTRY_VERIFY retries while the toolbar layout
    // settles through the event loop.
    if (width == 939)
        QTRY_VERIFY(!overflow || !overflow->isVisible());
    // The six key actions must each have a visible button with its caption, at either width.
    const QList<std::pair<const char*, QString>> key{{"actOdevzdani", "Odevzdání"}, {"actOceneniPolozek", "Ocenění"},
                                                     {"actCenik", "Ceny"},          {"actExport", "Export"},
                                                     {"actTisk", "Tisk"},           {"actPdf", "PDF"}};
    for (const auto& [name, text] : key) {
        auto* button = qobject_cast<QToolButton*>(bar->widgetForAction(Akce(window, name)));
        QVERIFY(button && button->isVisible());
        QCOMPARE(button->text(), text);
    }
    // Text goes from the least needed buttons first: the ones with text are
    // the most needed, and at the window's first width all the key ones.
    const QStringList odNejmene{"actSaveAs", "actImportCen", "actKontrola", "actHledat", "actKontrolaOceneni",
                                "actSave",   "actOpen",      "actPdf",      "actTisk",   "actExport",
                                "actCenik",  "actOceneniPolozek", "actOdevzdani"};
    // Becomes true at the first button showing text beside its icon, and then every later, more
    // needed button must also show text. E.g. if actPdf shows text but actTisk does not, the check
    // fails naming actTisk.
    bool text = false;
    for (const QString& name : odNejmene) {
        // Akce takes a byte-string name, so the QString is converted.
        const auto* button = qobject_cast<QToolButton*>(bar->widgetForAction(Akce(window, name.toLatin1())));
        const bool maText = button->toolButtonStyle() == Qt::ToolButtonTextBesideIcon;
        QVERIFY2(maText || !text, qPrintable(name));
        text = text || maText;
    }
    // At full width every key button must show its text, not just keep the order above.
    if (width == 939)
        for (const char* name : {"actPdf", "actTisk", "actExport", "actCenik", "actOceneniPolozek", "actOdevzdani"})
            QCOMPARE(qobject_cast<QToolButton*>(bar->widgetForAction(Akce(window, name)))->toolButtonStyle(),
                     Qt::ToolButtonTextBesideIcon);
}

void TstFrmMain::startWithAFileOpensItAtOnce()
{
    TRecordingDialogService dialogs;
    TFrmMain window(Sample);
    Start(window);
    // With a file on the command line, nothing is asked and no error is shown.
    QVERIFY(dialogs.Boxes.isEmpty());
    QVERIFY(dialogs.FileDialogs.isEmpty());

    // 22 rows in all: a single root holding five objects and their nested rows.
    QCOMPARE(CountRows(*window.TreeModel()), 22);
    QCOMPARE(window.TreeModel()->rowCount(), 1);
    // Column 1 of the root row holds the construction's name.
    const QModelIndex root = window.TreeModel()->index(0, 1);
    QCOMPARE(root.data().toString(), QStringLiteral("Rekonstrukce mateřské školy Na Výsluní"));
    QCOMPARE(window.TreeModel()->rowCount(window.TreeModel()->index(0, 0)), 5); // five objects
    QCOMPARE(window.Tree()->currentIndex().row(), 0);

    // Panels 1 to 4 show file name, currency, version and source; panel 5 stays empty until the
    // document is modified.
    QCOMPARE(StatusPanel(window, 1), QStringLiteral("MaterskaSkola.Kalkula"));
    QCOMPARE(StatusPanel(window, 2), QStringLiteral("Měna: CZK"));
    QCOMPARE(StatusPanel(window, 3), QStringLiteral("Verze: 1.3"));
    QCOMPARE(StatusPanel(window, 4), QStringLiteral("Zdroj: Stavební rozpočet 2026"));
    QCOMPARE(StatusPanel(window, 5), QString());

    QCOMPARE(FrameInvestor(window)->Field("Nazev")->text(), QStringLiteral("Město Benešov"));
    QCOMPARE(FrameInvestor(window)->Field("Email")->text(), QStringLiteral("investice@mesto-benesov.example"));
    QCOMPARE(FrameProjektant(window)->Field("Kontakt")->text(), QStringLiteral("Ing. arch. Tomáš Kříž"));
    QVERIFY(FrameInvestor(window)->Field("ICO")->isReadOnly());
    QVERIFY(FrameProjektant(window)->Field("ICO")->isReadOnly());
    QVERIFY(!FrameZhotovitel(window)->Field("ICO")->isReadOnly());
    // The one editable ICO field is marked by a light blue base colour.
    QCOMPARE(FrameZhotovitel(window)->Field("ICO")->palette().color(QPalette::Base), QColor(205, 230, 245));
    // Tag 3 marks the contractor frame while a document is loaded; after a failed open every frame
    // reads -1.
    QCOMPARE(FrameZhotovitel(window)->Tag(), 3);
    QVERIFY(!window.Dokument().Modified());

    QVERIFY(Akce(window, "actSave")->isEnabled());
    QVERIFY(Akce(window, "actSaveAs")->isEnabled());
    QVERIFY(Akce(window, "actKontrola")->isEnabled());
    QVERIFY(window.EditingEnabled());
}

void TstFrmMain::startWithAMissingFileLeavesAUsableWindow()
{
    TRecordingDialogService dialogs;
    // A path in the fresh temporary directory that is never created.
    const QString missing = FDir.filePath(QStringLiteral("neni.Kalkula"));
    TFrmMain window(missing);
    Start(window);
    QVERIFY(dialogs.FileDialogs.isEmpty());
    // One message, titled for what happened.
    QCOMPARE(dialogs.Boxes.size(), 1);
    QCOMPARE(dialogs.Boxes[0].Caption, QStringLiteral("Soubor nelze otevřít"));
    QCOMPARE(dialogs.Boxes[0].Icon, TDialogService::TIcon::Stop);
    // Only the start is compared, since the message continues with text not fixed by the test; the
    // full text is printed on failure.
    QVERIFY2(dialogs.Boxes[0].Text.startsWith(QStringLiteral("Soubor \"%1\" nelze otevřít").arg(missing)),
             qPrintable(dialogs.Boxes[0].Text));
    QCOMPARE(CountRows(*window.TreeModel()), 0);
    // The failed file's name still shows in the first panel.
    QCOMPARE(StatusPanel(window, 1), QStringLiteral("neni.Kalkula"));
    QVERIFY(!Akce(window, "actSave")->isEnabled());
    QVERIFY(Akce(window, "actOpen")->isEnabled());

    // The queued path answers the open dialog that the action raises.
    dialogs.FileAnswers << Sample;
    Akce(window, "actOpen")->trigger();
    QCOMPARE(dialogs.FileDialogs.size(), 1);
    QCOMPARE(CountRows(*window.TreeModel()), 22);
    QVERIFY(Akce(window, "actSave")->isEnabled());
}

void TstFrmMain::startWithoutArgumentsAsksForAFile()
{
    TRecordingDialogService dialogs;
    // Braces are needed: with parentheses, TFrmMain window(QString()) would declare a function
    // instead of a window.
    TFrmMain window{QString()};
    Start(window);
    QCOMPARE(dialogs.FileDialogs.size(), 1);
    QCOMPARE(dialogs.FileDialogs[0].Kind, QStringLiteral("open"));
    QCOMPARE(dialogs.FileDialogs[0].Filter, Filter);
    QCOMPARE(dialogs.FileDialogs[0].DefaultSuffix, QStringLiteral("Kalkula"));
    QVERIFY(dialogs.Boxes.isEmpty());
    // Cancelled: the start page, and only Open and About to use.
    QCOMPARE(VisibleTabs(Pg(window)), QStringList({"tabNic"}));
    QCOMPARE(Pg(window)->currentWidget()->objectName(), QStringLiteral("tabNic"));
    QVERIFY(Akce(window, "actOpen")->isEnabled());
    QVERIFY(Akce(window, "actOAplikaci")->isEnabled());
    QVERIFY(!Akce(window, "actSave")->isEnabled());
    QVERIFY(!Akce(window, "actSaveAs")->isEnabled());
    QVERIFY(!Akce(window, "actKontrola")->isEnabled());
    QVERIFY(!window.EditingEnabled());
}

void TstFrmMain::failedOpenClearsTheEarlierFile()
{
    TRecordingDialogService dialogs;
    TFrmMain window(Sample);
    Start(window);
    // FDir path for a file with an unclosed STAVBA element, so the XML cannot be parsed.
    const QString broken = FDir.filePath(QStringLiteral("rozbity.Kalkula"));
    QFile file(broken);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("<Kalkula Mena='EUR'>\n<STAVBA>\n</Kalkula>");
    file.close();
    // Called directly, the failed open throws instead of only reporting. The window must
    // nonetheless be left without the earlier sample's data.
    QVERIFY_THROWS_EXCEPTION(std::exception, window.OtevriSoubor(broken));
    QCOMPARE(CountRows(*window.TreeModel()), 0);
    for (int panel = 2; panel <= 4; ++panel)
        QCOMPARE(StatusPanel(window, panel), QString());
    for (TFrameKontakt* frame : {FrameInvestor(window), FrameProjektant(window), FrameZhotovitel(window)}) {
        QCOMPARE(frame->Field("Nazev")->text(), QString());
        QCOMPARE(frame->Tag(), -1);
    }
    // The contractor frame, editable while the sample was open, turns read-only with no document.
    QVERIFY(FrameZhotovitel(window)->Field("Nazev")->isReadOnly());
    // The empty document must not be saved over the broken file.
    QVERIFY(!Akce(window, "actSave")->isEnabled());
    QVERIFY(!Akce(window, "actSaveAs")->isEnabled());
    // Nothing to check for prices or search in either, nor a structure check
    // that could call the file the open refused valid.
    QVERIFY(!Akce(window, "actKontrolaOceneni")->isEnabled());
    QVERIFY(!Akce(window, "actHledat")->isEnabled());
    QVERIFY(!Akce(window, "actKontrola")->isEnabled());
    // The title drops any file-specific part once nothing is loaded.
    QCOMPARE(window.windowTitle(), QStringLiteral("Prohlížeč souborů formátu \"Kalkula\""));
}

void TstFrmMain::closeQuestion_data()
{
    // Rows give the modified flag, the scripted answers, the file names for save dialogs (made
    // absolute in FDir), whether the window closes, and how often the save question appears.
    QTest::addColumn<bool>("modified");
    QTest::addColumn<QList<TDialogResult>>("answers");
    QTest::addColumn<QStringList>("files");
    QTest::addColumn<bool>("closes");
    QTest::addColumn<int>("questions");
    using R = TDialogResult;
    QTest::newRow("no changes: no question") << false << QList<R>{} << QStringList{} << true << 0;
    QTest::newRow("No drops the changes") << true << QList<R>{R::No} << QStringList{} << true << 1;
    QTest::newRow("Cancel keeps the window") << true << QList<R>{R::Cancel} << QStringList{} << false << 1;
    // Yes answers the question and Ok the confirmation shown after the save.
    QTest::newRow("Yes saves, then closes") << true << QList<R>{R::Yes, R::Ok} << QStringList{"kopie.Kalkula"} << true << 1;
    // No file answer is queued, so the save dialog ends without a file and closing is refused.
    QTest::newRow("Yes, then the save dialog cancelled, keeps the window")
        << true << QList<R>{R::Yes} << QStringList{} << false << 1;
}

void TstFrmMain::closeQuestion()
{
    QFETCH(bool, modified);
    QFETCH(QList<TDialogResult>, answers);
    QFETCH(QStringList, files);
    QFETCH(bool, closes);
    QFETCH(int, questions);
    TRecordingDialogService dialogs;
    TFrmMain window(Sample);
    Start(window);
    // Sets the modified flag, which the test then reads back through status panel 5.
    window.NastavZmenu(modified);
    QCOMPARE(StatusPanel(window, 5), modified ? QStringLiteral("Změna") : QString());
    dialogs.Answers = answers;
    for (const QString& file : files)
        dialogs.FileAnswers << FDir.filePath(file);

    // A QEvent starts accepted, so a false result below means the window's close handler ignored
    // it.
    QCloseEvent event;
    // Delivered synchronously, so every question and save has happened when the next line runs.
    QCoreApplication::sendEvent(&window, &event);
    QCOMPARE(event.isAccepted(), closes);
    const QStringList texts = dialogs.Texts();
    // Counts the save question among all recorded texts; with no changes it must not appear at
    // all.
    QCOMPARE(texts.count(QStringLiteral("Došlo ke změně souboru, chcete změny uložit")), questions);
    if (!files.isEmpty()) {
        // The save dialog starts from the sample's own path.
        QCOMPARE(dialogs.FileDialogs.value(0).InitialPath, Sample);
        QVERIFY(QFile::exists(FDir.filePath(files[0])));
        // The last message confirms the save with the full path written.
        QCOMPARE(texts.last(), QStringLiteral("Data byly uloženy do souboru \"%1\"").arg(FDir.filePath(files[0])));
        QVERIFY(!window.Dokument().Modified());
    }
}

void TstFrmMain::saveAsFromTheQuestionFailing()
{
    TRecordingDialogService dialogs;
    TFrmMain window(Sample);
    Start(window);
    window.NastavZmenu(true);
    dialogs.Answers = {TDialogResult::Yes};
    // The neni subdirectory is never created in FDir, so saving to this path fails.
    dialogs.FileAnswers << FDir.filePath(QStringLiteral("neni/kopie.Kalkula"));
    // A failed save must refuse the close and keep the document marked as modified.
    QVERIFY(!window.DotazUlozitZmeny());
    QVERIFY(window.Dokument().Modified());
    QCOMPARE(dialogs.Boxes.size(), 2); // the question, then the save error
    QCOMPARE(dialogs.Boxes[1].Icon, TDialogService::TIcon::Stop);
    QVERIFY(dialogs.Boxes[1].Text.contains(QStringLiteral("nelze uložit")));
}

void TstFrmMain::listsThatJumpLeaveTheGridFree()
{
    TRecordingDialogService dialogs;
    TFrmMain window(Sample);
    Start(window);
    // The item grid's area in global coordinates, taken before the two lists open.
    const QRect grid(TvPol(window)->mapToGlobal(QPoint(0, 0)), TvPol(window)->size());
    Akce(window, "actKontrolaOceneni")->trigger();
    Akce(window, "actHledat")->trigger();
    QVERIFY(KontrolaOceneni(window) && Hledani(window));
    // Off the grid, or where the screen has no room, over the tree no wider
    // than its controls need.
    for (QWidget* list : {static_cast<QWidget*>(KontrolaOceneni(window)), static_cast<QWidget*>(Hledani(window))}) {
        const QRect r = list->frameGeometry();
        // A list may overlap the grid only when it is already shrunk to its minimum hint width.
        QVERIFY2(!r.intersects(grid) || list->width() == list->minimumSizeHint().width(), qPrintable(QStringLiteral("%1 at %2,%3, %4 × %5")
                                                     .arg(list->objectName())
                                                     .arg(r.x())
                                                     .arg(r.y())
                                                     .arg(r.width())
                                                     .arg(r.height())));
    }
}

void TstFrmMain::windowsFitTheScreen_data()
{
    // Columns: the window's rectangle, its minimum size, the available screen area, and the
    // rectangle Vejdi must return.
    QTest::addColumn<QRect>("okno");
    QTest::addColumn<QSize>("minimum");
    QTest::addColumn<QRect>("plocha");
    QTest::addColumn<QRect>("vysledek");
    // 1024 × 700 less a panel; the same at a scale factor of 1.5.
    const QRect maly(0, 0, 1024, 668);
    // The small screen divided by 1.5 and truncated: 1024 / 1.5 = 682.7 and 668 / 1.5 = 445.3.
    const QRect zvetseny(0, 0, 682, 445);
    QTest::newRow("vejde se") << QRect(10, 10, 760, 420) << QSize(300, 200) << maly << QRect(10, 10, 760, 420);
    QTest::newRow("ceník na malé obrazovce") << QRect(0, 0, 1100, 640) << QSize(500, 300) << maly
                                             << QRect(0, 0, 1024, 640);
    QTest::newRow("za pravým dolním okrajem") << QRect(900, 500, 400, 300) << QSize(100, 100) << maly
                                              << QRect(624, 368, 400, 300);
    QTest::newRow("měřítko 1,5") << QRect(40, 30, 939, 600) << QSize(400, 300) << zvetseny
                                 << QRect(0, 0, 682, 445);
    QTest::newRow("minimum větší než plocha") << QRect(100, 100, 200, 200) << QSize(800, 100) << zvetseny
                                              << QRect(0, 100, 800, 200);
    QTest::newRow("plocha posunutá") << QRect(0, 0, 300, 300) << QSize() << QRect(1024, 24, 800, 576)
                                     << QRect(1024, 24, 300, 300);
}

void TstFrmMain::windowsFitTheScreen()
{
    QFETCH(QRect, okno);
    QFETCH(QSize, minimum);
    QFETCH(QRect, plocha);
    QFETCH(QRect, vysledek);
    // Pure geometry: no window is created.
    QCOMPARE(TUmisteniOkna::Vejdi(okno, minimum, plocha), vysledek);
}

void TstFrmMain::windowsShownFitTheScreen()
{
    // Installed as the application installs it: a window sized for a larger
    // screen opens within this one, a report over the tree keeps its buttons whole.
    TRecordingDialogService dialogs;
    // Installs the fitting for the whole application before the window exists, so its first show
    // is adjusted.
    TUmisteniOkna::Nainstaluj(qApp);
    TFrmMain window(Sample);
    // A size far beyond the available area; it is expected to fit once shown.
    window.resize(5000, 4000);
    Start(window);
    const QRect plocha = window.screen()->availableGeometry();
    QVERIFY2(plocha.contains(window.geometry()), qPrintable(QStringLiteral("%1,%2 %3 × %4 in %5 × %6")
                                                             .arg(window.x())
                                                             .arg(window.y())
                                                             .arg(window.width())
                                                             .arg(window.height())
                                                             .arg(plocha.width())
                                                             .arg(plocha.height())
                                                             + QStringLiteral(" at %1,%2").arg(plocha.x()).arg(plocha.y())));
    // Fills the screen except for a 30 px strip at the top, so the report opened next must fit
    // beside or over the window.
    window.setGeometry(plocha.adjusted(0, 30, 0, 0));
    Akce(window, "actOdevzdani")->trigger();
    // The report is looked up as a child of the main window.
    auto* report = window.findChild<TFrmKontrolaOdevzdani*>();
    QVERIFY(report && report->isVisible());
    QVERIFY(plocha.contains(report->geometry()));
    QVERIFY(report->width() >= report->minimumSizeHint().width());
    // Every push button must lie wholly inside the report, or its text is printed as the failure
    // message.
    for (QPushButton* button : report->findChildren<QPushButton*>())
        QVERIFY2(report->rect().contains(QRect(button->mapTo(report, QPoint(0, 0)), button->size())),
                 qPrintable(button->text()));
}

// Supplies main() for this test class.
KALKULA_GUI_TEST_MAIN(TstFrmMain)
#include "tst_frmmain.moc"
