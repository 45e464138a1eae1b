/*
 * Stores the message twice: as the QString and, UTF-8 encoded, as what().
 */
#include "common/EDatabaseError.h"

EDatabaseError::EDatabaseError(const QString& message)
    : std::runtime_error(message.toStdString())
    , FMessage(message)
{
}
