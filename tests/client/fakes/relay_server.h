// The P2P server stand-in of the application folder on a port of its own,
// relaying one P2P id to a device on loopback in relay mode (or the P2P or
// LAN mode given); the process that made it asks it there
// (ZT_P2P_SERVER_PORT) until it goes.
#pragma once

#include <QProcess>
#include <QString>

namespace zt_fake {

class RelayServer
{
public:
    RelayServer(const QString& id, quint16 devicePort, const QString& mode = QStringLiteral("relay"));
    ~RelayServer();
    RelayServer(const RelayServer&) = delete;
    RelayServer& operator=(const RelayServer&) = delete;

    // Waits until the server takes connections.
    bool listening();
    quint16 port() const { return m_port; }

private:
    QProcess m_process;
    quint16 m_port = 0;
};

} // namespace zt_fake
