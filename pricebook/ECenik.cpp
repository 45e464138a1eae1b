/*
 * Stores the Czech message twice, as a QString and as the runtime_error text, together with its
 * kind.
 */
#include "pricebook/ECenik.h"

ECenik::ECenik(const QString& zprava, TDruh druh)
    : std::runtime_error(zprava.toStdString())
    , FZprava(zprava)
    , FDruh(druh)
{
}
