/*
 * Builds the notice exception, keeping the QString for Message(), and throws it.
 */
#include "common/EUpozorneniAbort.h"

EUpozorneniAbort::EUpozorneniAbort(const QString& message)
    : std::runtime_error(message.toStdString())
    , FMessage(message)
{
}

void RaiseNotice(const QString& message)
{
    throw EUpozorneniAbort(message);
}
