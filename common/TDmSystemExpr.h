#pragma once

#include <QList>
#include <QObject>
#include <QString>

#include <memory>

/// The system data module. It holds the shared database connection and the
/// list of those who want to hear when it opens or closes; the viewer works on
/// local files only, so the connection stays unconfigured and is never opened,
/// and starting or closing never reaches out to a server or waits for one.
/// There are no user profiles to keep, so there is no profile store either.
class TDmSystemExpr final : public QObject {
    Q_OBJECT

public:
    /// The connection's settings and state; nothing here can open it.
    struct TConnection {
        QString Server;
        QString Database;
        QString UserName;
        bool LoginPrompt = false;
        bool Connected = false;
    };

    /// Told when the connection opens or closes. Not owned by the module.
    class TConnectionListener {
    public:
        virtual ~TConnectionListener();
        virtual void ConnectionChanged(TDmSystemExpr& module, const TConnection& connection) = 0;
    };

    explicit TDmSystemExpr(QObject* parent = nullptr);
    ~TDmSystemExpr() override;

    const TConnection& Database() const { return FDatabase; }

    /// Registers a listener (not owned; it must be removed before it goes).
    void AddConnectionListener(TConnectionListener* listener);
    void RemoveConnectionListener(TConnectionListener* listener);
    qsizetype ConnectionListenerCount() const;

private:
    void DataModuleCreate();
    // The connection's notifications; the connection never changes state, so
    // nothing calls them.
    void DatabaseAfterConnect();
    void DatabaseAfterDisconnect();
    void NotifyConnectionListeners();
    void DmSystemDestroy();

    TConnection FDatabase;
    std::unique_ptr<QList<TConnectionListener*>> FConnectionListeners;
};
