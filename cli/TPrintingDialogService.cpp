/*
 * Installs itself as the dialog service when constructed and puts back the one it replaced when
 * destroyed. Each box becomes a single line on the error stream, and both file questions answer
 * with an empty name.
 */
#include "cli/TPrintingDialogService.h"

TPrintingDialogService::TPrintingDialogService(std::FILE* err)
    : FErr(err)
    , FPrevious(SetInstance(this))
{
}

TPrintingDialogService::~TPrintingDialogService()
{
    SetInstance(FPrevious);
}

TDialogResult TPrintingDialogService::MessageBox(const QString&, const QString& text, TIcon, TButtons)
{
    QString line = text;
    // The two-character Windows break is replaced first, so it yields one separator instead of
    // two.
    line.replace(QStringLiteral("\r\n"), QStringLiteral(" | "));
    line.replace(u'\n', QStringLiteral(" | "));
    line.replace(u'\r', QStringLiteral(" | "));
    std::fprintf(FErr, "%s\n", line.toUtf8().constData());
    return TDialogResult::Ok;
}

void TPrintingDialogService::ErrorWindow(const QString& message, const QString&)
{
    MessageBox({}, message, {}, {});
}

QString TPrintingDialogService::AskOpenFileName(const QString&, const QString&)
{
    return {};
}

QString TPrintingDialogService::AskSaveFileName(const QString&, const QString&, const QString&)
{
    return {};
}
