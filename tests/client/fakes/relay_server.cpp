#include "relay_server.h"

#include "inprocess_test.h"

#include <QProcessEnvironment>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace zt_fake {

namespace {

sockaddr_in loopback(quint16 port)
{
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(port);
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    return a;
}

quint16 freePort()
{
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in a = loopback(0);
    socklen_t n = sizeof a;
    ::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &n);
    ::close(fd);
    return ntohs(a.sin_port);
}

} // namespace

RelayServer::RelayServer(const QString& id, quint16 devicePort, const QString& mode)
{
    m_port = freePort();
    qputenv("ZT_P2P_SERVER_PORT", QByteArray::number(m_port));
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("ZT_P2P_SERVER_PORT"), QString::number(m_port));
    m_process.setProcessEnvironment(env);
    m_process.setProcessChannelMode(QProcess::ForwardedChannels);
    m_process.start(clienttest::appDir() + QStringLiteral("/ZTP2PServer"),
                    {QStringLiteral("--map"), id + QStringLiteral("=127.0.0.1:") + QString::number(devicePort),
                     QStringLiteral("--mode"), mode});
}

RelayServer::~RelayServer()
{
    m_process.terminate();
    m_process.waitForFinished(10000);
    qunsetenv("ZT_P2P_SERVER_PORT");
}

bool RelayServer::listening()
{
    return clienttest::waitFor(
        [&] {
            const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
            sockaddr_in a = loopback(m_port);
            const bool ok = ::connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0;
            ::close(fd);
            return ok;
        },
        10000);
}

} // namespace zt_fake
