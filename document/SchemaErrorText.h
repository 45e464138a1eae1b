#pragma once

#include <QString>

/// A message of libxml2's schema checker or parser in Czech: the common ones
/// in our own words with the names and values they quote, any other with
/// its place ("Element "X", atribut "A"") in Czech and libxml2's own text
/// after a Czech lead, so that nothing the user reads starts in English.
QString SchemaErrorText(const QString& message);
