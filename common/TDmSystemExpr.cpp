/*
 * Keeps the module's listener list and tells each listener when the connection changes state. The
 * list is created in the constructor and dropped in the destructor, so it exists for the module's
 * whole life. Add skips null and duplicate pointers, and Remove drops the listener wherever it is.
 */
#include "common/TDmSystemExpr.h"

TDmSystemExpr::TConnectionListener::~TConnectionListener() = default;

TDmSystemExpr::TDmSystemExpr(QObject* parent)
    : QObject(parent)
{
    setObjectName(QStringLiteral("DmSystemExpr"));
    DataModuleCreate();
}

TDmSystemExpr::~TDmSystemExpr()
{
    DmSystemDestroy();
}

void TDmSystemExpr::DataModuleCreate()
{
    FConnectionListeners = std::make_unique<QList<TConnectionListener*>>();
}

void TDmSystemExpr::DmSystemDestroy()
{
    // The listeners belong to those who registered them.
    FConnectionListeners.reset();
}

void TDmSystemExpr::AddConnectionListener(TConnectionListener* listener)
{
    if (listener && !FConnectionListeners->contains(listener))
        FConnectionListeners->append(listener);
}

void TDmSystemExpr::RemoveConnectionListener(TConnectionListener* listener)
{
    FConnectionListeners->removeAll(listener);
}

qsizetype TDmSystemExpr::ConnectionListenerCount() const
{
    return FConnectionListeners->size();
}

void TDmSystemExpr::DatabaseAfterConnect()
{
    NotifyConnectionListeners();
}

void TDmSystemExpr::DatabaseAfterDisconnect()
{
    NotifyConnectionListeners();
}

void TDmSystemExpr::NotifyConnectionListeners()
{
    // A copy: a listener may remove itself while it is told.
    const QList<TConnectionListener*> listeners = *FConnectionListeners;
    // Each listener gets the module and the current FDatabase; one added during the loop is not
    // told this time.
    for (TConnectionListener* listener : listeners)
        listener->ConnectionChanged(*this, FDatabase);
}
