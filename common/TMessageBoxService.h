#pragma once

#include "common/TDialogService.h"

/// The real dialogs: Qt message boxes owned by the active window, the
/// standard file dialogs, and the desktop's programs for opening documents.
class TMessageBoxService final : public TDialogService {
public:
    TDialogResult MessageBox(const QString& caption, const QString& text, TIcon icon, TButtons buttons) override;
    void ErrorWindow(const QString& message, const QString& details) override;
    QString AskOpenFileName(const QString& filter, const QString& defaultSuffix) override;
    QString AskOpenFileNameIn(const QString& folder, const QString& filter, const QString& defaultSuffix) override;
    QString AskSaveFileName(const QString& initialPath, const QString& filter, const QString& defaultSuffix) override;
    int AskChoice(const QString& caption, const QString& text, const QStringList& choices, int preselected) override;
    QString AskPassword(const QString& caption, const QString& text) override;
    bool RunDialog(QDialog& dialog) override;
    bool OpenDocument(const QString& path) override;

    /// "a|*.x;*.y|b|*.z" as Qt names filters: "a (*.x *.y);;b (*.z)".
    static QString QtFilter(const QString& filter);
};
