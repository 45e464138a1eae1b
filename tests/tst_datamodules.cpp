/*
 * Tests two data modules. TDmSystemGraphics decides whether the desktop supplies a theme, either
 * through a callback it is given or from the platform name and environment. When there is no
 * theme, it creates a style named "windows" that the data controls use, while the page control,
 * the toolbar and the window keep the application style. The tests check that decision table,
 * which widgets get which style, the sunken and raised edges the classic style draws, that the
 * decision survives a ThemeChange, and that controls fall back to the application style once the
 * module is gone. TDmSystemExpr holds connection listeners without owning them and without
 * duplicates. The last test runs the whole application without a database and checks that the
 * window, the expression module and the graphics module are destroyed in that order.
 */
#include "TGuiTestMain.h"
#include "TRecordingDialogService.h"
#include "TWindowDriver.h"
#include "app/TFrameKontakt.h"
#include "app/TFrmMain.h"
#include "common/TDmSystemExpr.h"
#include "common/TDmSystemGraphics.h"

#include <QAction>
#include <QHeaderView>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProcessEnvironment>
#include <QScrollBar>
#include <QStandardItemModel>
#include <QStyle>
#include <QTabWidget>
#include <QTableView>
#include <QTimer>
#include <QToolBar>
#include <QTreeView>

using namespace TWindowDriver;

namespace {

// The sample path is built from the source directory given at build time, so it does not depend on
// the directory the test runs in.
const QString Sample = QStringLiteral(KALKULA_SOURCE_DIR "/samples/MaterskaSkola.Kalkula");

/// Counts what it is told, so that a test can see nothing was.
class TCountingListener final : public TDmSystemExpr::TConnectionListener {
public:
    void ConnectionChanged(TDmSystemExpr&, const TDmSystemExpr::TConnection&) override { ++Calls; }
    // The tests that use this listener expect the count to stay at zero.
    int Calls = 0;
};

// Builds an environment from "NAME=value" strings, splitting each at its first '='. For example,
// "XDG_CURRENT_DESKTOP=ubuntu:GNOME" gives the name XDG_CURRENT_DESKTOP and the value
// ubuntu:GNOME. The environment starts empty rather than as a copy of the process environment, so
// the machine's own variables cannot leak into a table row.
QProcessEnvironment Environment(const QStringList& assignments)
{
    QProcessEnvironment environment;
    for (const QString& assignment : assignments)
        environment.insert(assignment.section(u'=', 0, 0), assignment.section(u'=', 1));
    return environment;
}

/// How an edge compares with the opposite one: a sunken control is darker at
/// its left than at its right, a raised one lighter.
enum class TEdge { Sunken, Raised };

// Compares the gray level of the pixels at x = left and x = right on row y. A darker left pixel,
// say gray 80 against 200, means Sunken. Equal gray levels count as Raised.
TEdge EdgeAt(const QImage& image, int left, int right, int y)
{
    return qGray(image.pixel(left, y)) < qGray(image.pixel(right, y)) ? TEdge::Sunken : TEdge::Raised;
}

} // namespace

// Declaring the metatype lets TEdge be used as a QTest data column and read back with QFETCH.
Q_DECLARE_METATYPE(TEdge)

class TstDataModules : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void desktopTheme_data();
    void desktopTheme();
    void styleDecision_data();
    void styleDecision();
    void classicEdges_data();
    void classicEdges();
    void decidedOnceAtCreation();
    void controlsOutlivingTheModule();
    void connectionListenersAreNotOwned();
    void startAndCloseWithoutDatabase();
};

// In these rows a theme is found on xcb or wayland when the desktop is GNOME or KDE (also as one
// entry of a colon-separated list) or when a theme plugin is named. Naming the "generic" plugin
// cancels a GNOME session, and offscreen and linuxfb never get a theme.
void TstDataModules::desktopTheme_data()
{
    QTest::addColumn<QString>("platform");
    QTest::addColumn<QStringList>("environment");
    QTest::addColumn<bool>("theme");
    QTest::newRow("X11 in a GNOME session") << "xcb" << QStringList{"XDG_CURRENT_DESKTOP=GNOME"} << true;
    QTest::newRow("Wayland in a KDE session") << "wayland" << QStringList{"XDG_CURRENT_DESKTOP=KDE"} << true;
    QTest::newRow("X11, desktop named in a list") << "xcb" << QStringList{"XDG_CURRENT_DESKTOP=ubuntu:GNOME"} << true;
    QTest::newRow("X11, theme plugin named for Qt") << "xcb" << QStringList{"QT_QPA_PLATFORMTHEME=gtk3"} << true;
    QTest::newRow("X11 with a bare window manager") << "xcb" << QStringList{"XDG_CURRENT_DESKTOP=i3"} << false;
    QTest::newRow("X11 without a session") << "xcb" << QStringList{} << false;
    QTest::newRow("generic theme named in a GNOME session")
        << "xcb" << QStringList{"XDG_CURRENT_DESKTOP=GNOME", "QT_QPA_PLATFORMTHEME=generic"} << false;
    QTest::newRow("offscreen in a GNOME session") << "offscreen" << QStringList{"XDG_CURRENT_DESKTOP=GNOME"} << false;
    QTest::newRow("framebuffer with a theme plugin named")
        << "linuxfb" << QStringList{"QT_QPA_PLATFORMTHEME=gtk3"} << false;
}

void TstDataModules::desktopTheme()
{
    QFETCH(QString, platform);
    QFETCH(QStringList, environment);
    QFETCH(bool, theme);
    // The platform and environment are passed in explicitly, so the result does not depend on the
    // session the test happens to run in.
    QCOMPARE(TDmSystemGraphics::DesktopProvidesTheme(platform, Environment(environment)), theme);
}

void TstDataModules::styleDecision_data()
{
    QTest::addColumn<bool>("theme");
    QTest::newRow("desktop with a theme") << true;
    QTest::newRow("desktop without a theme") << false;
}

void TstDataModules::styleDecision()
{
    // The real window's controls, created after the module as at start-up.
    QFETCH(bool, theme);
    TRecordingDialogService dialogs;
    // The callback replaces detection and simply returns the row's value.
    TDmSystemGraphics graphics([theme] { return theme; });
    QCOMPARE(graphics.NativeStyle(), theme);
    // With a theme there is no standard style object. Without one, the module holds a style whose
    // name is "windows".
    QCOMPARE(graphics.StandardStyle() == nullptr, theme);
    if (!theme)
        QCOMPARE(graphics.StandardStyle()->name().toLower(), QStringLiteral("windows"));
    TFrmMain window(Sample);
    window.ensurePolished();

    // The expected style for data controls: the application's own style with a theme, the module's
    // standard style without one.
    QStyle* const controlStyle = theme ? QApplication::style() : graphics.StandardStyle();
    // The tree is fetched first and checked, because its header and scroll bar are reached through
    // it.
    const auto* tree = window.findChild<QTreeView*>(QStringLiteral("Tree"));
    QVERIFY(tree);
    const QList<std::pair<const char*, QWidget*>> controls{
        {"navigation tree", window.findChild<QTreeView*>(QStringLiteral("Tree"))},
        {"its header", tree->header()},
        {"its scroll bar", tree->verticalScrollBar()},
        {"items grid", TvPol(window)},
        {"its header", TvPol(window)->horizontalHeader()},
        {"quantity lines grid", TvVV(window)},
        {"costs grid", TvVRN(window)},
        {"classification tree", window.findChild<QTreeView*>(QStringLiteral("TreeZatrideni"))},
        {"item description", MemPolPopis(window)},
        {"contact field", FrameZhotovitel(window)->findChild<QLineEdit*>()},
    };
    for (const auto& [name, control] : controls) {
        // Each message names the control, so a failure says which control had the wrong style.
        QVERIFY2(control, name);
        QVERIFY2(control->style() == controlStyle, name);
    }
    // Everything else keeps the application's style either way.
    const QList<std::pair<const char*, QWidget*>> others{
        {"page control", Pg(window)},
        {"menu bar", window.findChild<QToolBar*>()},
        {"window", &window},
    };
    for (const auto& [name, other] : others) {
        QVERIFY2(other, name);
        QVERIFY2(other->style() == QApplication::style(), name);
    }
}

void TstDataModules::classicEdges_data()
{
    QTest::addColumn<QString>("control");
    QTest::addColumn<TEdge>("edge");
    QTest::newRow("editor") << "editor" << TEdge::Sunken;
    QTest::newRow("grid") << "grid" << TEdge::Sunken;
    QTest::newRow("tree list") << "tree list" << TEdge::Sunken;
    QTest::newRow("grid's header section") << "header" << TEdge::Raised;
}

void TstDataModules::classicEdges()
{
    QFETCH(QString, control);
    QFETCH(TEdge, edge);
    TDmSystemGraphics graphics([] { return false; });
    // A 3 by 2 model gives the grid and the tree cells to draw.
    QStandardItemModel model(3, 2);
    QLineEdit editor(QStringLiteral("412,50"));
    QTableView grid;
    grid.setModel(&model);
    QTreeView tree;
    tree.setModel(&model);
    // All three widgets get the same fixed size, so each grab has a known width and a middle row.
    for (QWidget* widget : {static_cast<QWidget*>(&editor), static_cast<QWidget*>(&grid), static_cast<QWidget*>(&tree)})
        widget->resize(200, 120);

    QImage image;
    int right = 0;
    // For a header, the right edge is the last pixel of the first section. This compares the two
    // sides of one section's border rather than the far ends of the whole header.
    if (control == u"header") {
        grid.ensurePolished();
        image = grid.horizontalHeader()->grab().toImage();
        right = grid.horizontalHeader()->sectionSize(0) - 1;
    } else {
        QWidget* widget = control == u"editor" ? static_cast<QWidget*>(&editor)
            : control == u"grid"               ? static_cast<QWidget*>(&grid)
                                               : static_cast<QWidget*>(&tree);
        image = widget->grab().toImage();
        right = image.width() - 1;
    }
    QVERIFY(!image.isNull());
    QCOMPARE(EdgeAt(image, 0, right, image.height() / 2), edge);
    // The edge is two pixels deep, as the classic look draws it.
    QCOMPARE(EdgeAt(image, 1, right - 1, image.height() / 2), edge);
}

// The callback counts how often it is asked. After the desktop switches to a theme and a
// ThemeChange is sent, a newly created editor must still get the standard style, and the callback
// must have been asked only once, when the module was created.
void TstDataModules::decidedOnceAtCreation()
{
    int asked = 0;
    bool theme = false;
    TDmSystemGraphics graphics([&] {
        ++asked;
        return theme;
    });
    QLineEdit before;
    before.ensurePolished();

    // The user switches to a themed desktop while the program runs.
    theme = true;
    QEvent themeChange(QEvent::ThemeChange);
    QCoreApplication::sendEvent(qApp, &themeChange);
    QLineEdit after;
    after.ensurePolished();

    QCOMPARE(asked, 1);
    QVERIFY(!graphics.NativeStyle());
    QCOMPARE(before.style(), graphics.StandardStyle());
    QCOMPARE(after.style(), graphics.StandardStyle());
}

// Once the module is destroyed, a grid that was styled by it has to fall back to the application
// style.
void TstDataModules::controlsOutlivingTheModule()
{
    QTableView grid;
    {
        TDmSystemGraphics graphics([] { return false; });
        grid.ensurePolished();
        QCOMPARE(grid.style(), graphics.StandardStyle());
    }
    QCOMPARE(grid.style(), QApplication::style());
    QVERIFY(!grid.grab().isNull()); // paints with a style that is still there
}

// Adding the same listener twice keeps a single entry, and removing it empties the list.
// Destroying the module while the listener is still registered must neither notify it nor delete
// it.
void TstDataModules::connectionListenersAreNotOwned()
{
    TCountingListener listener;
    auto system = std::make_unique<TDmSystemExpr>();
    QCOMPARE(system->ConnectionListenerCount(), 0);
    system->AddConnectionListener(&listener);
    system->AddConnectionListener(&listener);
    QCOMPARE(system->ConnectionListenerCount(), 1);
    system->RemoveConnectionListener(&listener);
    QCOMPARE(system->ConnectionListenerCount(), 0);

    system->AddConnectionListener(&listener);
    system.reset(); // frees its list, not the listener in it
    QCOMPARE(listener.Calls, 0);
}

// A zero-delay timer runs once app->Run has started the event loop. It finds both modules among
// the application's children and the main window among the top-level widgets. If any of them is
// missing, it exits with code 1, which fails the check on Run's result.
void TstDataModules::startAndCloseWithoutDatabase()
{
    // The program's own start and end, with no server anywhere: the window
    // opens the file and closes, the connection is never opened, no listener
    // hears of it, nothing is shown, and the parts go in their order.
    TRecordingDialogService dialogs;
    auto* app = qobject_cast<TApplication*>(QCoreApplication::instance());
    TCountingListener listener;
    QStringList destroyed;
    bool sawModules = false;
    // These start at the opposite of the expected values, so a callback that never ran cannot pass
    // the checks.
    bool connected = true;
    bool controlsStyled = false;
    QTimer::singleShot(0, app, [&] {
        auto* graphics = app->findChild<TDmSystemGraphics*>();
        auto* system = app->findChild<TDmSystemExpr*>();
        TFrmMain* window = nullptr;
        for (QWidget* widget : QApplication::topLevelWidgets())
            if (auto* frmMain = qobject_cast<TFrmMain*>(widget))
                window = frmMain;
        if (!graphics || !system || !window) {
            QApplication::exit(1);
            return;
        }
        sawModules = true;
        QCoreApplication::sendPostedEvents(window); // the start message: the file opens
        connected = system->Database().Connected;
        controlsStyled = TvPol(*window)->style() == (graphics->NativeStyle() ? QApplication::style()
                                                                              : graphics->StandardStyle());
        system->AddConnectionListener(&listener);
        // Each name is read when the connection is made, so the handler never reads a name from an
        // object that is being destroyed. The connections use app as their context, so they stay
        // live while the parts go.
        for (QObject* part : {static_cast<QObject*>(window), static_cast<QObject*>(system),
                              static_cast<QObject*>(graphics)})
            QObject::connect(part, &QObject::destroyed, app,
                             [&destroyed, name = part->objectName()] { destroyed << name; });
        window->close();
    });

    QCOMPARE(app->Run(Sample), 0);
    QVERIFY(sawModules);
    QVERIFY(!connected);
    QVERIFY(controlsStyled);
    QCOMPARE(listener.Calls, 0);
    // The window is destroyed first, then the expression module, then the graphics module.
    QCOMPARE(destroyed, (QStringList{"FrmMain", "DmSystemExpr", "DmSystemGraphics"}));
    QCOMPARE(dialogs.Texts(), QStringList());
    QCOMPARE(dialogs.Errors.size(), 0);
    QCOMPARE(dialogs.FileDialogs.size(), 0);
    // After Run returns, neither module is a child of the application any more.
    QVERIFY(!app->findChild<TDmSystemGraphics*>());
    QVERIFY(!app->findChild<TDmSystemExpr*>());
}

KALKULA_GUI_TEST_MAIN(TstDataModules)
#include "tst_datamodules.moc"
