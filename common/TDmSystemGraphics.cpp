#include "common/TDmSystemGraphics.h"

#include <QApplication>
#include <QStyle>
#include <QStyleFactory>

TDmSystemGraphics::TDmSystemGraphics(QObject* parent)
    : QObject(parent)
{
    setObjectName(QStringLiteral("DmSystemGraphics"));
    DataModuleCreate();
}

void TDmSystemGraphics::DataModuleCreate()
{
    // A desktop theme gives Qt a style of its own; without one the style is
    // the bare default, and the standard Fusion look reads better.
    const QString current = QApplication::style() ? QApplication::style()->name() : QString();
    FNativeStyle = !current.isEmpty() && current.compare(QStringLiteral("windows"), Qt::CaseInsensitive) != 0;
    if (!FNativeStyle)
        QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
}
