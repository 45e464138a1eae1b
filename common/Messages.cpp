/*
 * Thin wrappers that send every box through the installed TDialogService with the fixed caption,
 * choosing the icon and buttons for each function. None of them shows anything itself.
 */
#include "common/Messages.h"

void ShowWarning(const QString& message)
{
    TDialogService::Instance().MessageBox(QString::fromLatin1(MessageCaption), message,
                                          TDialogService::TIcon::Warning, TDialogService::TButtons::Ok);
}

void ShowInfo(const QString& message)
{
    TDialogService::Instance().MessageBox(QString::fromLatin1(MessageCaption), message,
                                          TDialogService::TIcon::Information, TDialogService::TButtons::Ok);
}

bool AskYesNo(const QString& message)
{
    // Any answer but Yes counts as no, so the fallback service's No and a Cancel both give false.
    return TDialogService::Instance().MessageBox(QString::fromLatin1(MessageCaption), message,
                                                 TDialogService::TIcon::Question, TDialogService::TButtons::YesNo)
        == TDialogResult::Yes;
}

TDialogResult AskYesNoCancel(const QString& message)
{
    return TDialogService::Instance().MessageBox(QString::fromLatin1(MessageCaption), message,
                                                 TDialogService::TIcon::Question,
                                                 TDialogService::TButtons::YesNoCancel);
}

void ShowErrorWindow(const QString& message, const QString& details)
{
    // Passed on unchanged, without the caption the boxes use.
    TDialogService::Instance().ErrorWindow(message, details);
}
