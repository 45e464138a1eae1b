#pragma once

#include <QString>
#include <QStringList>

class QDialog;

/// Dialog result codes, as the message functions return them.
enum class TDialogResult { Ok = 1, Cancel = 2, Yes = 6, No = 7 };

/// Everything that shows a message box or a file dialog goes through the one
/// installed service, so that tests can record the texts and script the answers
/// and the command-line tool can print instead of showing boxes.
class TDialogService {
public:
    enum class TIcon { Information, Warning, Question, Stop };
    enum class TButtons { Ok, YesNo, YesNoCancel };

    virtual ~TDialogService();

    /// Shows a modal box and returns the button chosen; Esc and the close box
    /// give Cancel (or No where there is no Cancel button).
    virtual TDialogResult MessageBox(const QString& caption, const QString& text, TIcon icon,
                                     TButtons buttons) = 0;

    /// The error window with its message and detail text; returns when closed.
    virtual void ErrorWindow(const QString& message, const QString& details) = 0;

    /// Asks for a file to open; empty when the user cancelled. The filter is
    /// in the form "description|patterns|description|patterns" (patterns
    /// separated by ";"); the file must exist.
    virtual QString AskOpenFileName(const QString& filter, const QString& defaultSuffix) = 0;
    /// The same, starting in a folder (the one of the open file); services
    /// that show no dialog need not tell the two apart.
    virtual QString AskOpenFileNameIn(const QString& folder, const QString& filter, const QString& defaultSuffix)
    {
        Q_UNUSED(folder);
        return AskOpenFileName(filter, defaultSuffix);
    }
    /// Asks for a file to save to, starting at initialPath; asks before an
    /// existing file is overwritten; empty when the user cancelled.
    virtual QString AskSaveFileName(const QString& initialPath, const QString& filter, const QString& defaultSuffix) = 0;

    /// Asks which one of the choices (what to export or print); the index
    /// chosen, or -1 when the user cancelled. Services without a window
    /// answer -1.
    virtual int AskChoice(const QString& caption, const QString& text, const QStringList& choices, int preselected);
    /// Asks for a password, shown as dots; empty when the user cancelled.
    /// Services without a window answer empty.
    virtual QString AskPassword(const QString& caption, const QString& text);
    /// Runs a modal dialog the window made (the report of an import to
    /// confirm, a print preview); true when the user accepted it. Services
    /// without a window run nothing and answer false.
    virtual bool RunDialog(QDialog& dialog);

    /// Opens a local file in the desktop's program for its type (the help in
    /// the browser); false when nothing could open it. Services without a
    /// desktop open nothing.
    virtual bool OpenDocument(const QString& path);

    /// The installed service; without one, a fallback that prints to standard
    /// error and answers Cancel or No.
    static TDialogService& Instance();
    /// Installs a service (not owned; nullptr restores the fallback) and
    /// returns the previous one.
    static TDialogService* SetInstance(TDialogService* service);
};
