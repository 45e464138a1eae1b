#include "TGuiTestMain.h"
#include "TRecordingDialogService.h"
#include "TWindowDriver.h"
#include "app/TCekani.h"
#include "app/TFrameKontakt.h"
#include "app/TFrmHledat.h"
#include "app/TFrmKontrolaOceneni.h"
#include "app/TFrmMain.h"
#include "treelist/TTreeTableModel.h"

#include <QAction>
#include <QCloseEvent>
#include <QFile>
#include <QLineEdit>
#include <QToolBar>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTreeView>

using namespace TWindowDriver;

namespace {

const QString Sample = QStringLiteral(KALKULA_SOURCE_DIR "/samples/MaterskaSkola.Kalkula");
const QString Filter = QStringLiteral("soubor formátu Kalkula|*.Kalkula;*.xml|soubor formátu Kalkula (*.Kalkula)|*.Kalkula|"
                                      "soubor formátu Kalkula (*.xml)|*.xml|Všechny soubory (*.*)|*.*");

/// Shows the window and lets the start message run.
void Start(TFrmMain& window)
{
    window.show();
    QCoreApplication::sendPostedEvents(&window);
}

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
    void startWithAFileOpensItAtOnce();
    void startWithAMissingFileLeavesAUsableWindow();
    void startWithoutArgumentsAsksForAFile();
    void failedOpenClearsTheEarlierFile();
    void closeQuestion_data();
    void closeQuestion();
    void saveAsFromTheQuestionFailing();
    void listsThatJumpLeaveTheGridFree();

private:
    QTemporaryDir FDir;
};

void TstFrmMain::initTestCase()
{
    QVERIFY(FDir.isValid());
}

void TstFrmMain::toolkitDialogsInCzech()
{
    // Debian's own translations of the toolkit: its buttons and file dialogs.
    auto* app = qobject_cast<TApplication*>(QCoreApplication::instance());
    QVERIFY(app->InstallToolkitTranslations(QLocale(QLocale::Czech, QLocale::Czechia)));
    QCOMPARE(QCoreApplication::translate("QPlatformTheme", "&Yes"), QStringLiteral("&Ano"));
    QCOMPARE(QCoreApplication::translate("QPlatformTheme", "Cancel"), QStringLiteral("Zrušit"));
}

void TstFrmMain::longWorkShowsProgress()
{
    // Work on another thread that ends only once the window shows it waits.
    QProgressBar bar;
    QLabel label;
    TCekani cekani(&bar, &label);
    std::promise<int> done;
    std::future<int> work = done.get_future();
    bool barShown = false;
    bool busy = false;
    QTimer watch;
    QObject::connect(&watch, &QTimer::timeout, [&] {
        if (!bar.isVisible())
            return;
        barShown = bar.value() == 500 && label.text() == QStringLiteral("Načítání souboru");
        busy = QApplication::overrideCursor() && QApplication::overrideCursor()->shape() == Qt::WaitCursor;
        watch.stop();
        done.set_value(7);
    });
    watch.start(10);
    QCOMPARE(cekani.Cekej(work, QStringLiteral("Načítání souboru"), [] { return qint64(50); }, 100), 7);
    QVERIFY(barShown); // half of the bytes read
    QVERIFY(busy);
    QVERIFY(!bar.isVisible());
    QVERIFY(!label.isVisible());
    QCOMPARE(QApplication::overrideCursor(), nullptr);
}

void TstFrmMain::layout()
{
    TRecordingDialogService dialogs;
    TFrmMain window(Sample);
    QCOMPARE(window.windowTitle(), QStringLiteral("Prohlížeč souborů formátu \"Kalkula\""));
    QCOMPARE(window.size(), QSize(939, 600));
    QStringList pages;
    for (int i = 0; i < window.Pg()->count(); ++i)
        pages << window.Pg()->widget(i)->objectName() + u'=' + window.Pg()->tabText(i);
    QCOMPARE(pages, QStringList({"tabStavba=Stavba", "tabObjekt=Objekt", "tabRozpocet=Soupis", "tabDil=Díl",
                                 "tabPolozka=Položky", "tabVRN=Náklady", "tabRekapitulace=Rekapitulace",
                                 "tabNic="}));
    QStringList inner;
    for (int i = 0; i < window.PgStavba()->count(); ++i)
        inner << window.PgStavba()->tabText(i) + (window.PgStavba()->isTabVisible(i) ? "" : " (hidden)");
    QCOMPARE(inner, QStringList({"Zakladní údaje", "Investor", "Projektant (hidden)", "Zhotovitel"}));
    QCOMPARE(window.PgStavba()->currentWidget()->objectName(), QStringLiteral("tabZhotovitel"));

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
        QCOMPARE(sequences.join(QStringLiteral(", ")), keys);
    }
}

void TstFrmMain::startWithAFileOpensItAtOnce()
{
    TRecordingDialogService dialogs;
    TFrmMain window(Sample);
    Start(window);
    QVERIFY(dialogs.Boxes.isEmpty());
    QVERIFY(dialogs.FileDialogs.isEmpty());

    QCOMPARE(CountRows(*window.TreeModel()), 22);
    QCOMPARE(window.TreeModel()->rowCount(), 1);
    const QModelIndex root = window.TreeModel()->index(0, 1);
    QCOMPARE(root.data().toString(), QStringLiteral("Rekonstrukce mateřské školy Na Výsluní"));
    QCOMPARE(window.TreeModel()->rowCount(window.TreeModel()->index(0, 0)), 5); // five objects
    QCOMPARE(window.Tree()->currentIndex().row(), 0);

    QCOMPARE(window.StatusPanel(1), QStringLiteral("MaterskaSkola.Kalkula"));
    QCOMPARE(window.StatusPanel(2), QStringLiteral("Měna: CZK"));
    QCOMPARE(window.StatusPanel(3), QStringLiteral("Verze: 1.3"));
    QCOMPARE(window.StatusPanel(4), QStringLiteral("Zdroj: Stavební rozpočet 2026"));
    QCOMPARE(window.StatusPanel(5), QString());

    QCOMPARE(window.FrameInvestor()->Field("Nazev")->text(), QStringLiteral("Město Benešov"));
    QCOMPARE(window.FrameInvestor()->Field("Email")->text(), QStringLiteral("investice@mesto-benesov.example"));
    QCOMPARE(window.FrameProjektant()->Field("Kontakt")->text(), QStringLiteral("Ing. arch. Tomáš Kříž"));
    QVERIFY(window.FrameInvestor()->Field("ICO")->isReadOnly());
    QVERIFY(window.FrameProjektant()->Field("ICO")->isReadOnly());
    QVERIFY(!window.FrameZhotovitel()->Field("ICO")->isReadOnly());
    QCOMPARE(window.FrameZhotovitel()->Field("ICO")->palette().color(QPalette::Base), QColor(205, 230, 245));
    QCOMPARE(window.FrameZhotovitel()->Tag(), 3);
    QVERIFY(!window.Dokument().Modified());

    QVERIFY(Akce(window, "actSave")->isEnabled());
    QVERIFY(Akce(window, "actSaveAs")->isEnabled());
    QVERIFY(Akce(window, "actKontrola")->isEnabled());
    QVERIFY(window.EditingEnabled());
}

void TstFrmMain::startWithAMissingFileLeavesAUsableWindow()
{
    TRecordingDialogService dialogs;
    const QString missing = FDir.filePath(QStringLiteral("neni.Kalkula"));
    TFrmMain window(missing);
    Start(window);
    QVERIFY(dialogs.FileDialogs.isEmpty());
    // One message, titled for what happened.
    QCOMPARE(dialogs.Boxes.size(), 1);
    QCOMPARE(dialogs.Boxes[0].Caption, QStringLiteral("Soubor nelze otevřít"));
    QCOMPARE(dialogs.Boxes[0].Icon, TDialogService::TIcon::Stop);
    QVERIFY2(dialogs.Boxes[0].Text.startsWith(QStringLiteral("Soubor \"%1\" nelze otevřít").arg(missing)),
             qPrintable(dialogs.Boxes[0].Text));
    QCOMPARE(CountRows(*window.TreeModel()), 0);
    QCOMPARE(window.StatusPanel(1), QStringLiteral("neni.Kalkula"));
    QVERIFY(!Akce(window, "actSave")->isEnabled());
    QVERIFY(Akce(window, "actOpen")->isEnabled());

    dialogs.FileAnswers << Sample;
    Akce(window, "actOpen")->trigger();
    QCOMPARE(dialogs.FileDialogs.size(), 1);
    QCOMPARE(CountRows(*window.TreeModel()), 22);
    QVERIFY(Akce(window, "actSave")->isEnabled());
}

void TstFrmMain::startWithoutArgumentsAsksForAFile()
{
    TRecordingDialogService dialogs;
    TFrmMain window{QString()};
    Start(window);
    QCOMPARE(dialogs.FileDialogs.size(), 1);
    QCOMPARE(dialogs.FileDialogs[0].Kind, QStringLiteral("open"));
    QCOMPARE(dialogs.FileDialogs[0].Filter, Filter);
    QCOMPARE(dialogs.FileDialogs[0].DefaultSuffix, QStringLiteral("Kalkula"));
    QVERIFY(dialogs.Boxes.isEmpty());
    // Cancelled: the start page, and only Open and About to use.
    QCOMPARE(VisibleTabs(window.Pg()), QStringList({"tabNic"}));
    QCOMPARE(window.Pg()->currentWidget()->objectName(), QStringLiteral("tabNic"));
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
    const QString broken = FDir.filePath(QStringLiteral("rozbity.Kalkula"));
    QFile file(broken);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("<Kalkula Mena='EUR'>\n<STAVBA>\n</Kalkula>");
    file.close();
    QVERIFY_THROWS_EXCEPTION(std::exception, window.OtevriSoubor(broken));
    QCOMPARE(CountRows(*window.TreeModel()), 0);
    for (int panel = 2; panel <= 4; ++panel)
        QCOMPARE(window.StatusPanel(panel), QString());
    for (TFrameKontakt* frame : {window.FrameInvestor(), window.FrameProjektant(), window.FrameZhotovitel()}) {
        QCOMPARE(frame->Field("Nazev")->text(), QString());
        QCOMPARE(frame->Tag(), -1);
    }
    QVERIFY(window.FrameZhotovitel()->Field("Nazev")->isReadOnly());
    // The empty document must not be saved over the broken file.
    QVERIFY(!Akce(window, "actSave")->isEnabled());
    QVERIFY(!Akce(window, "actSaveAs")->isEnabled());
    // Nothing to check for prices or search in either; the file on disk can be checked.
    QVERIFY(!Akce(window, "actKontrolaOceneni")->isEnabled());
    QVERIFY(!Akce(window, "actHledat")->isEnabled());
    QVERIFY(Akce(window, "actKontrola")->isEnabled());
}

void TstFrmMain::closeQuestion_data()
{
    QTest::addColumn<bool>("modified");
    QTest::addColumn<QList<TDialogResult>>("answers");
    QTest::addColumn<QStringList>("files");
    QTest::addColumn<bool>("closes");
    QTest::addColumn<int>("questions");
    using R = TDialogResult;
    QTest::newRow("no changes: no question") << false << QList<R>{} << QStringList{} << true << 0;
    QTest::newRow("No drops the changes") << true << QList<R>{R::No} << QStringList{} << true << 1;
    QTest::newRow("Cancel keeps the window") << true << QList<R>{R::Cancel} << QStringList{} << false << 1;
    QTest::newRow("Yes saves, then closes") << true << QList<R>{R::Yes, R::Ok} << QStringList{"kopie.Kalkula"} << true << 1;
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
    window.NastavZmenu(modified);
    QCOMPARE(window.StatusPanel(5), modified ? QStringLiteral("Změna") : QString());
    dialogs.Answers = answers;
    for (const QString& file : files)
        dialogs.FileAnswers << FDir.filePath(file);

    QCloseEvent event;
    QCoreApplication::sendEvent(&window, &event);
    QCOMPARE(event.isAccepted(), closes);
    const QStringList texts = dialogs.Texts();
    QCOMPARE(texts.count(QStringLiteral("Došlo ke změně souboru, chcete změny uložit")), questions);
    if (!files.isEmpty()) {
        QCOMPARE(dialogs.FileDialogs.value(0).InitialPath, Sample);
        QVERIFY(QFile::exists(FDir.filePath(files[0])));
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
    dialogs.FileAnswers << FDir.filePath(QStringLiteral("neni/kopie.Kalkula"));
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
    const QRect grid(window.TvPol()->mapToGlobal(QPoint(0, 0)), window.TvPol()->size());
    Akce(window, "actKontrolaOceneni")->trigger();
    Akce(window, "actHledat")->trigger();
    QVERIFY(window.KontrolaOceneni() && window.Hledani());
    for (QWidget* list : {static_cast<QWidget*>(window.KontrolaOceneni()), static_cast<QWidget*>(window.Hledani())}) {
        const QRect r = list->frameGeometry();
        QVERIFY2(!r.intersects(grid), qPrintable(QStringLiteral("%1 at %2,%3, %4 × %5")
                                                     .arg(list->objectName())
                                                     .arg(r.x())
                                                     .arg(r.y())
                                                     .arg(r.width())
                                                     .arg(r.height())));
    }
}

KALKULA_GUI_TEST_MAIN(TstFrmMain)
#include "tst_frmmain.moc"
