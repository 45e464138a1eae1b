#pragma once

#include <QApplication>

/// The application object: catches what leaves an event handler and hands it
/// to the application-wide handler, so that the event loop goes on; keeps the
/// key state that the editors ask for.
class TApplication final : public QApplication {
    Q_OBJECT

public:
    TApplication(int& argc, char** argv);

    bool notify(QObject* receiver, QEvent* event) override;

    /// The program's life: the graphics data module, the system data module,
    /// then the main window over startFile (empty: none); the message loop
    /// until the window closes; then the window, the system module and the
    /// graphics module go in that order. Returns the loop's exit code.
    int Run(const QString& startFile);

    /// "Prohlížeč souborů formátu "Kalkula"": the title and the caption of
    /// unexpected errors.
    static QString Title();

    /// The toolkit's own translations for the user's language (its standard
    /// dialogs and buttons in Czech under a Czech locale); false when the
    /// system has none for it.
    bool InstallToolkitTranslations(const QLocale& locale);
};
