/*
 * Each call opens a new QSettings on the user's INI file; the caller owns it.
 */
#include "app/TNastaveni.h"

#include <QSettings>

std::unique_ptr<QSettings> TNastaveni::Otevri()
{
    return std::make_unique<QSettings>(QSettings::IniFormat, QSettings::UserScope, QStringLiteral("KalkulaViewer"),
                                       QStringLiteral("kalkulaviewer"));
}
