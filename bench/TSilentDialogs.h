#pragma once

#include "common/TDialogService.h"

/// Boxes would stop a measurement: every one is answered OK unseen, and no
/// file is chosen.
class TSilentDialogs final : public TDialogService {
public:
    TDialogResult MessageBox(const QString&, const QString&, TIcon, TButtons) override { return TDialogResult::Ok; }
    void ErrorWindow(const QString&, const QString&) override {}
    QString AskOpenFileName(const QString&, const QString&) override { return {}; }
    QString AskSaveFileName(const QString&, const QString&, const QString&) override { return {}; }
};
