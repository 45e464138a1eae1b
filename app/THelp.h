#pragma once

#include <QString>

/// The help of the format: Kalkula.html in the program's folder, opened in
/// the desktop's browser.
class THelp final {
public:
    /// The help file's path in the given folder.
    static QString Path(const QString& programFolder);

    /// Opens the help through the dialog service; a missing file, or one that
    /// nothing on the desktop can open, ends the action with a notice.
    static void Open(const QString& programFolder);
};
