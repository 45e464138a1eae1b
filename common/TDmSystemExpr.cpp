#include "common/TDmSystemExpr.h"

TDmSystemExpr::TDmSystemExpr(QObject* parent)
    : QObject(parent)
{
    setObjectName(QStringLiteral("DmSystemExpr"));
}
