#pragma once

#include "common/TDialogService.h"

#include <QString>

/// The caption of every message box of the system.
inline constexpr const char* MessageCaption = "QOR";

/// OK box with the exclamation icon: every error the system reports itself.
void ShowWarning(const QString& message);
/// OK box with the information icon: a completed action.
void ShowInfo(const QString& message);
/// Yes/No question; true when the user chose Yes.
bool AskYesNo(const QString& message);
/// Yes/No/Cancel question; Esc and the close box give Cancel.
TDialogResult AskYesNoCancel(const QString& message);
/// The error window, modal; an empty detail text disables its detail button.
void ShowErrorWindow(const QString& message, const QString& details);
