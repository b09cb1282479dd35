#include "ztwebserver.h"

#include "previewpicstream.h"

#include <QBuffer>
#include <QDebug>
#include <QImage>
#include <QTcpServer>
#include <QTcpSocket>

namespace {

const char kBoundary[] = "ThisRandomString";

// The number after the item's first "=" up to any further "="; 0 when empty,
// not a number or when the item has no "=".
int itemValue(const QString& item)
{
    const int eq = item.indexOf(QLatin1Char('='));
    if (eq < 0)
        return 0;
    return item.mid(eq + 1).section(QLatin1Char('='), 0, 0).toInt();
}

} // namespace

ztWebServer::ztWebServer(QObject* parent) : QObject(parent)
{
    m_server = new QTcpServer(this);
    if (m_server->listen(QHostAddress(QHostAddress::LocalHost), 0))
        m_port = m_server->serverPort();
    m_server->setMaxPendingConnections(1);
    connect(m_server, &QTcpServer::newConnection, this, &ztWebServer::newConnectSlot);
    qDebug() << "listen port:" << m_port;
}

ztWebServer::~ztWebServer() = default;

void ztWebServer::newConnectSlot()
{
    if (m_socketp) {
        socketClose();
        qDebug() << "m_socketp close";
    }
    m_socketp = m_server->nextPendingConnection();
    if (!m_socketp)
        return;
    connect(m_socketp, &QTcpSocket::readyRead, this, &ztWebServer::getMessage);
    connect(m_socketp, &QTcpSocket::disconnected, this, &ztWebServer::socketClose);
}

void ztWebServer::socketClose()
{
    if (!m_socketp)
        return;
    qDebug() << "close socket:";
    QTcpSocket* s = m_socketp;
    m_socketp = nullptr;
    m_headSent = false;
    disconnect(s, nullptr, this, nullptr);
    s->close();
    s->deleteLater();
}

void ztWebServer::getMessage()
{
    auto* s = qobject_cast<QTcpSocket*>(sender());
    if (!s || s != m_socketp)
        return;
    QByteArray bytes = s->readAll();
    const int nul = bytes.indexOf('\0');
    if (nul >= 0)
        bytes.truncate(nul);
    const QString text = QString::fromLatin1(bytes);
    const int end = text.indexOf(QLatin1String("\r\n"));
    if (end < 0)
        return;
    const QString line = text.left(end);
    if (!line.contains(QLatin1String("action?")) || !line.contains(QLatin1String(",end")))
        return;
    const QStringList items = line.split(QLatin1Char(','));
    int values[4] = {0, 0, 0, 0};
    for (int i = 0; i < 4 && i < items.size(); ++i)
        values[i] = itemValue(items.at(i));
    if (values[2] != 0)
        m_maxWidth = values[2];
    if (values[3] != 0)
        m_maxHeight = values[3];
    qDebug() << "ch:" << values[0] << "type:" << values[1];
    emit startStream(values[0], values[1]);
}

void ztWebServer::sendHttpHeader()
{
    if (!m_socketp)
        return;
    m_socketp->write("HTTP/1.1 200 OK\r\n"
                     "Access-Control-Allow-Origin: *\r\n"
                     "Connection: Keep-Alive\r\n"
                     "Content-Type: multipart/x-mixed-replace; boundary=ThisRandomString\r\n"
                     "\r\n");
    m_headSent = true;
}

bool ztWebServer::sendPicture(const QImage& picture, QImage* sent)
{
    if (picture.isNull())
        return false;
    QImage out = picture;
    // Never enlarged; a picture over either limit takes exactly the limits.
    if (m_maxWidth > 0 && m_maxHeight > 0 && (out.width() > m_maxWidth || out.height() > m_maxHeight))
        out = out.scaled(m_maxWidth, m_maxHeight, Qt::IgnoreAspectRatio, Qt::FastTransformation);
    QByteArray jpeg;
    QBuffer buffer(&jpeg);
    buffer.open(QIODevice::WriteOnly);
    if (!out.save(&buffer, "JPEG") || jpeg.isEmpty())
        return false;
    if (m_socketp) {
        QByteArray head("--");
        head += kBoundary;
        head += "\r\nContent-Type: image/jpeg\r\nContent-Length: ";
        head += QByteArray::number(jpeg.size());
        head += "\r\n\r\n";
        m_socketp->write(head);
        m_socketp->write(jpeg);
        m_socketp->write("\r\n");
    }
    if (sent)
        *sent = out;
    return true;
}

void ztWebServer::onPictur(const unsigned char* data, int length)
{
    if (!m_headSent || !data || length <= 0)
        return;
    // The player's pictures are BMP images with packed rows.
    const QImage picture = PreviewPicStream::decode(data, length);
    if (picture.isNull())
        return;
    QImage sent;
    if (sendPicture(picture, &sent))
        m_lastbmp = std::make_unique<QImage>(sent);
}

void ztWebServer::onPictur(QPixmap& picture)
{
    if (!m_headSent)
        return;
    sendPicture(m_lastbmp ? *m_lastbmp : picture.toImage(), nullptr);
}
