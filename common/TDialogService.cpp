/*
 * Provides the service registry and a fallback that prints to standard error instead of showing
 * anything. Instance returns the installed service or the fallback, and SetInstance swaps the
 * pointer without taking ownership. The base's optional questions answer as a service without a
 * window would: -1, empty or false.
 */
#include "common/TDialogService.h"

#include <cstdio>

namespace {

class TStderrDialogService final : public TDialogService {
public:
    TDialogResult MessageBox(const QString& caption, const QString& text, TIcon, TButtons buttons) override
    {
        std::fprintf(stderr, "%s: %s\n", qUtf8Printable(caption), qUtf8Printable(text));
        // The answer depends on the button set: Ok gives Ok, YesNo gives No, and YesNoCancel falls
        // through to Cancel, so a question never gets a yes.
        switch (buttons) {
        case TButtons::Ok:
            return TDialogResult::Ok;
        case TButtons::YesNo:
            return TDialogResult::No;
        case TButtons::YesNoCancel:
            break;
        }
        return TDialogResult::Cancel;
    }

    void ErrorWindow(const QString& message, const QString& details) override
    {
        std::fprintf(stderr, "%s\n%s\n", qUtf8Printable(message), qUtf8Printable(details));
    }
    // An empty name means cancelled, so no file is ever opened or saved.
    QString AskOpenFileName(const QString&, const QString&) override { return {}; }
    QString AskSaveFileName(const QString&, const QString&, const QString&) override { return {}; }
};

TStderrDialogService GFallback;
TDialogService* GService = nullptr;

} // namespace

TDialogService::~TDialogService() = default;

int TDialogService::AskChoice(const QString& caption, const QString& text, const QStringList& choices, int preselected)
{
    Q_UNUSED(caption);
    Q_UNUSED(text);
    Q_UNUSED(choices);
    Q_UNUSED(preselected);
    return -1;
}

QString TDialogService::AskPassword(const QString& caption, const QString& text)
{
    Q_UNUSED(caption);
    Q_UNUSED(text);
    return {};
}

bool TDialogService::RunDialog(QDialog& dialog)
{
    Q_UNUSED(dialog);
    return false;
}

bool TDialogService::OpenDocument(const QString& path)
{
    Q_UNUSED(path);
    return false;
}

TDialogService& TDialogService::Instance()
{
    // Checked at each call, so SetInstance(nullptr) restores the fallback at once.
    return GService ? *GService : GFallback;
}

TDialogService* TDialogService::SetInstance(TDialogService* service)
{
    TDialogService* previous = GService;
    GService = service;
    return previous;
}
