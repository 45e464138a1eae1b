#pragma once

#include "exchange/TSesit.h"

#include <QByteArray>
#include <QString>

/// The CSV reader of TSesit: one sheet of texts, in UTF-8 (with or without
/// a byte-order mark) or windows-1250 when it is not UTF-8; ";", tab or ","
/// as the separator, whichever the first lines use most. Its errors name the
/// line.
class TSesitCsv final
{
public:
    static TSesit Nacti(const QByteArray& data, const QString& jmeno);
};
