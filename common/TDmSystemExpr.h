#pragma once

#include <QList>
#include <QObject>

/// The system data module. The viewer works on local files only: it holds no
/// database connection and no user profiles, and its listener list stays
/// empty; it exists so that start-up and shut-down keep their order.
class TDmSystemExpr final : public QObject {
    Q_OBJECT

public:
    explicit TDmSystemExpr(QObject* parent = nullptr);

    /// Never opened: the viewer reads and writes only local XML files.
    bool Connected() const { return false; }
    int ListenerCount() const { return static_cast<int>(FListeners.size()); }

private:
    QList<QObject*> FListeners; // not owned
};
