/*
 * Keeps the user's Czech message as QString and, UTF-8 encoded, as what().
 */
#include "exchange/EVymena.h"

EVymena::EVymena(const QString& zprava)
    : std::runtime_error(zprava.toStdString())
    , FZprava(zprava)
{
}
