#pragma once

#include <QString>
#include <QVariant>

/// The text of a value, or the default text when the value is null.
QString VarToTextDef(const QVariant& value, const QString& defaultText);
