/*
 * Rethrows a captured exception and chooses how to show it by its type. The catch clauses run from
 * the project's own types down to std::exception and then to anything at all.
 */
#include "common/TOnExceptionObj.h"

#include "common/EAbort.h"
#include "common/EDatabaseError.h"
#include "common/EUpozorneniAbort.h"
#include "common/Messages.h"
#include "document/EXmlError.h"

#include <QCoreApplication>

void TOnExceptionObj::ShowStop(const QString& message)
{
    TDialogService::Instance().MessageBox(QCoreApplication::applicationName(), WithFullStop(message),
                                          TDialogService::TIcon::Stop, TDialogService::TButtons::Ok);
}

QString TOnExceptionObj::WithFullStop(const QString& message)
{
    if (!message.isEmpty() && message.back() > u'.')
        return message + u'.';
    return message;
}

void TOnExceptionObj::HandleAppException(QObject*, std::exception_ptr exception)
{
    try {
        std::rethrow_exception(exception);
    } catch (const EAbort&) {
        // silent by design
    } catch (const EUpozorneniAbort& e) {
        ShowWarning(e.Message());
    } catch (const EDatabaseError& e) {
        // A database error opens the error window with empty details, so its detail button is
        // disabled.
        ShowErrorWindow(e.Message(), QString());
    } catch (const EXmlError& e) {
        ShowStop(e.Message());
    } catch (const std::exception& e) {
        ShowStop(QString::fromUtf8(e.what()));
    } catch (...) {
        // An exception of unknown type carries no text, so a fixed message is shown.
        ShowStop(QStringLiteral("Neznámá chyba"));
    }
}
