#pragma once

#include "common/TDialogService.h"

#include <QList>
#include <QStringList>
#include <functional>

/// Records every box instead of showing it and answers from a script;
/// installed for its lifetime.
class TRecordingDialogService final : public TDialogService {
public:
    struct TBox {
        QString Caption;
        QString Text;
        TIcon Icon;
        TButtons Buttons;
    };

    TRecordingDialogService() { FPrevious = SetInstance(this); }
    ~TRecordingDialogService() override { SetInstance(FPrevious); }

    TDialogResult MessageBox(const QString& caption, const QString& text, TIcon icon, TButtons buttons) override
    {
        Boxes.append({caption, text, icon, buttons});
        return Answers.isEmpty() ? TDialogResult::Ok : Answers.takeFirst();
    }

    void ErrorWindow(const QString& message, const QString& details) override { Errors.append({message, details}); }

    QString AskOpenFileName(const QString& filter, const QString& defaultSuffix) override
    {
        return AskOpenFileNameIn(QString(), filter, defaultSuffix);
    }

    QString AskOpenFileNameIn(const QString& folder, const QString& filter, const QString& defaultSuffix) override
    {
        FileDialogs.append({QStringLiteral("open"), folder, filter, defaultSuffix});
        return FileAnswers.isEmpty() ? QString() : FileAnswers.takeFirst();
    }

    QString AskSaveFileName(const QString& initialPath, const QString& filter, const QString& defaultSuffix) override
    {
        FileDialogs.append({QStringLiteral("save"), initialPath, filter, defaultSuffix});
        return FileAnswers.isEmpty() ? QString() : FileAnswers.takeFirst();
    }

    bool OpenDocument(const QString& path) override
    {
        Documents.append(path);
        return DocumentOpens;
    }

    int AskChoice(const QString& caption, const QString& text, const QStringList& choices, int preselected) override
    {
        Choices.append({caption, text, choices, preselected});
        return ChoiceAnswers.isEmpty() ? preselected : ChoiceAnswers.takeFirst();
    }

    QString AskPassword(const QString& caption, const QString& text) override
    {
        Passwords.append({caption, text});
        return PasswordAnswers.isEmpty() ? QString() : PasswordAnswers.takeFirst();
    }

    bool RunDialog(QDialog& dialog) override
    {
        ++DialogsRun;
        return OnDialog ? OnDialog(dialog) : false;
    }

    QStringList Texts() const
    {
        QStringList texts;
        for (const TBox& box : Boxes)
            texts << box.Text;
        return texts;
    }

    struct TFileDialog {
        QString Kind;
        QString InitialPath;
        QString Filter;
        QString DefaultSuffix;
    };

    struct TChoice {
        QString Caption;
        QString Text;
        QStringList Choices;
        int Preselected = -1;
    };

    QList<TBox> Boxes;
    /// Answers to the boxes, in order; OK when none is left.
    QList<TDialogResult> Answers;
    QList<TFileDialog> FileDialogs;
    /// Error windows shown: message and details.
    QList<std::pair<QString, QString>> Errors;
    /// Paths the file dialogs answer, in order; cancelled when none is left.
    QStringList FileAnswers;
    /// Documents the desktop was asked to open, and whether that works.
    QStringList Documents;
    bool DocumentOpens = true;
    QList<TChoice> Choices;
    /// Indexes the choices answer, in order; the preselected one when none is left.
    QList<int> ChoiceAnswers;
    /// Passwords asked for (caption, text) and the answers, in order; empty
    /// (cancelled) when none is left.
    QList<std::pair<QString, QString>> Passwords;
    QStringList PasswordAnswers;
    /// Dialogs run; OnDialog looks at each and answers (accepted or not);
    /// without it every dialog is cancelled. Declared only, so that the tests
    /// of the core need no widgets.
    int DialogsRun = 0;
    std::function<bool(QDialog&)> OnDialog;

private:
    TDialogService* FPrevious = nullptr;
};
