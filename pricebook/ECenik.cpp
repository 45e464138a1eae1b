#include "pricebook/ECenik.h"

ECenik::ECenik(const QString& zprava)
    : std::runtime_error(zprava.toStdString())
    , FZprava(zprava)
{
}
