#pragma once

#include "common/TDialogService.h"

#include <cstdio>

/// Every box becomes one line on standard error: the commands show no window.
/// It is the dialog service for its lifetime, the one before it again after,
/// however the command ends.
class TPrintingDialogService final : public TDialogService {
public:
    explicit TPrintingDialogService(std::FILE* err);
    ~TPrintingDialogService() override;
    TPrintingDialogService(const TPrintingDialogService&) = delete;
    TPrintingDialogService& operator=(const TPrintingDialogService&) = delete;

    TDialogResult MessageBox(const QString& caption, const QString& text, TIcon icon, TButtons buttons) override;
    void ErrorWindow(const QString& message, const QString& details) override;
    QString AskOpenFileName(const QString& filter, const QString& defaultSuffix) override;
    QString AskSaveFileName(const QString& initialPath, const QString& filter, const QString& defaultSuffix) override;

private:
    std::FILE* FErr;
    TDialogService* FPrevious;
};
