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

    /// "Prohlížeč souborů formátu "Kalkula"": the title and the caption of
    /// unexpected errors.
    static QString Title();

    /// The toolkit's own translations for the user's language (its standard
    /// dialogs and buttons in Czech under a Czech locale); false when the
    /// system has none for it.
    bool InstallToolkitTranslations(const QLocale& locale);
};
