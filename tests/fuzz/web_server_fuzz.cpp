// The request reader of the built-in web client's picture server, over a
// real loopback connection: the bytes a client sends, with "@T@" standing
// for the server's token. Whatever the bytes, a request without the token
// never starts a stream, a long line is refused, and the server keeps
// serving the next connection.
#include "previewpicstream.h"
#include "ztwebserver.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QHostAddress>
#include <QImage>
#include <QTcpSocket>

#include <cstdint>
#include <cstdlib>

// The picture decoder of the live tiles is not what this target reads.
QImage PreviewPicStream::decode(const unsigned char*, int)
{
    return QImage();
}

namespace {

struct Server {
    int argc = 1;
    char name[8] = "fuzz";
    char* argv[2] = {name, nullptr};
    QCoreApplication app{argc, argv};
    ztWebServer server{nullptr};
    int streams = 0;
    Server()
    {
        QObject::connect(&server, &ztWebServer::startStream, [this](int, int) { ++streams; });
    }
};

void spin(QTcpSocket& c, int ms)
{
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < ms && c.state() != QAbstractSocket::UnconnectedState) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
        c.waitForReadyRead(1);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static Server* s = new Server;
    if (size > 65536)
        return 0;
    QByteArray bytes(reinterpret_cast<const char*>(data), int(size));
    const bool withToken = bytes.contains("@T@");
    bytes.replace("@T@", s->server.token().toLatin1());

    QTcpSocket c;
    c.connectToHost(QHostAddress::LocalHost, s->server.listenPort());
    QElapsedTimer t;
    t.start();
    while (c.state() != QAbstractSocket::ConnectedState && t.elapsed() < 2000) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
        c.waitForConnected(1);
    }
    if (c.state() != QAbstractSocket::ConnectedState)
        std::abort(); // the server stopped taking connections
    const int before = s->streams;
    c.write(bytes);
    c.flush();
    spin(c, 5);
    if (!withToken && s->streams != before)
        std::abort();
    c.abort();
    for (int i = 0; i < 3; ++i)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
    return 0;
}
