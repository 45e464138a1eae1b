/*
 * Turns a variant into text, or the given default when null.
 */
#include "common/VarToTextDef.h"

QString VarToTextDef(const QVariant& value, const QString& defaultText)
{
    if (value.isNull())
        return defaultText;
    return value.toString();
}
