/*
 * Sets up the application object: its name and version, the toolkit's translations, and
 * TUmisteniOkna installed on it. Run creates the two data modules and the main window, runs the
 * loop, then destroys them in the reverse of their creation. Every event passes through notify,
 * which records the key state before dispatch and turns an exception from a handler into a call of
 * the application-wide handler instead of ending the loop.
 */
#include "app/TApplication.h"

#include "app/TFrmMain.h"
#include "common/TDmSystemExpr.h"
#include "common/TDmSystemGraphics.h"
#include "common/TKeyState.h"
#include "common/TOnExceptionObj.h"
#include "common/TUmisteniOkna.h"

#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>
#include <QWidget>

#include <memory>

TApplication::TApplication(int& argc, char** argv)
    : QApplication(argc, argv)
{
    setApplicationName(Title());
    setApplicationVersion(QStringLiteral(KALKULA_VERSION));
    // This runs in the constructor, so standard dialogs are translated before the first window
    // opens. A locale without translations is ignored here and the toolkit stays in English.
    InstallToolkitTranslations(QLocale::system());
    TUmisteniOkna::Nainstaluj(this);
}

bool TApplication::InstallToolkitTranslations(const QLocale& locale)
{
    auto* translator = new QTranslator(this);
    // The file is looked up as qtbase, "_" and the locale's language in the toolkit's translations
    // directory. When nothing loads, the translator is deleted rather than installed empty.
    if (!translator->load(locale, QStringLiteral("qtbase"), QStringLiteral("_"),
                          QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        delete translator;
        return false;
    }
    installTranslator(translator);
    return true;
}

int TApplication::Run(const QString& startFile)
{
    // The look is decided before the first control of the window exists.
    auto graphics = std::make_unique<TDmSystemGraphics>(this);
    auto system = std::make_unique<TDmSystemExpr>(this);
    auto window = std::make_unique<TFrmMain>(startFile);
    window->show();
    const int result = exec();
    // The window, made last, goes first, so it never outlives the modules made before it.
    window.reset();
    system.reset();
    graphics.reset();
    return result;
}

QString TApplication::Title()
{
    return QStringLiteral("Prohlížeč souborů formátu \"Kalkula\"");
}

bool TApplication::notify(QObject* receiver, QEvent* event)
{
    // Called before dispatch, so every event, including those the receiver swallows or that throw,
    // reaches the key tracker.
    TKeyState::Track(event);
    try {
        return QApplication::notify(receiver, event);
    } catch (...) {
        // A drag or a pressed button must not go on after the error.
        if (QWidget* grabber = QWidget::mouseGrabber())
            grabber->releaseMouse();
        TOnExceptionObj::HandleAppException(receiver, std::current_exception());
    }
    // An event whose handler threw is reported as not handled.
    return false;
}
