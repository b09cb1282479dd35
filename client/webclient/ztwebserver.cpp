#include "ztwebserver.h"
#include "ztdebuglog.h"

#include "previewpicstream.h"

#include <QBuffer>
#include <QDebug>
#include <QImage>
#include <QRandomGenerator>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>

#include <algorithm>
#include <cctype>
#include <cstring>

namespace {

const char kBoundary[] = "ThisRandomString";
constexpr int kTokenBytes = 16;

// The number after the item's first "=" up to any further "="; 0 when empty,
// not a number or when the item has no "=".
int itemValue(const QString& item)
{
    const int eq = item.indexOf(QLatin1Char('='));
    if (eq < 0)
        return 0;
    return item.mid(eq + 1).section(QLatin1Char('='), 0, 0).toInt();
}

// Takes as long for every wrong token as for the right one.
bool sameSecret(const QByteArray& a, const QByteArray& b)
{
    if (a.size() != b.size())
        return false;
    unsigned char diff = 0;
    for (int i = 0; i < a.size(); ++i)
        diff |= static_cast<unsigned char>(a.at(i) ^ b.at(i));
    return diff == 0;
}

// A field of a request head: a name of token characters, then ':'.
bool isHeadField(const QByteArray& line)
{
    const int colon = line.indexOf(':');
    if (colon <= 0)
        return false;
    for (int i = 0; i < colon; ++i) {
        const char c = line.at(i);
        if (c == '\0' || !(std::isalnum(static_cast<unsigned char>(c)) || std::strchr("!#$%&'*+-.^_`|~", c)))
            return false;
    }
    return true;
}

QByteArray newToken()
{
    quint32 words[kTokenBytes / 4];
    QRandomGenerator::system()->fillRange(words);
    return QByteArray(reinterpret_cast<const char*>(words), sizeof words).toHex();
}

} // namespace

ztWebServer::ztWebServer(QObject* parent) : QObject(parent), m_token(newToken())
{
    m_server = new QTcpServer(this);
    if (m_server->listen(QHostAddress(QHostAddress::LocalHost), 0))
        m_port = m_server->serverPort();
    m_server->setMaxPendingConnections(1);
    connect(m_server, &QTcpServer::newConnection, this, &ztWebServer::newConnectSlot);
    m_handOver = new QTimer(this);
    m_handOver->setSingleShot(true);
    connect(m_handOver, &QTimer::timeout, this, [this] {
        if (QTcpSocket* s = m_waiting) {
            m_waiting = nullptr;
            qCDebug(ztDebugLog) << "picture client refused: another one streams";
            refuse(s, "503 Service Unavailable");
        }
    });
    m_sweep = new QTimer(this);
    m_sweep->setInterval(500);
    connect(m_sweep, &QTimer::timeout, this, [this] {
        const qint64 now = m_clock.elapsed();
        for (QTcpSocket* s : m_unknown.keys())
            if (now - m_unknown.value(s) >= kRequestMs) {
                forget(s);
                s->abort();
            }
        if (m_unknown.isEmpty())
            m_sweep->stop();
    });
    m_clock.start();
    qCDebug(ztDebugLog) << "listen port:" << m_port;
}

ztWebServer::~ztWebServer() = default;

void ztWebServer::newConnectSlot()
{
    while (QTcpSocket* s = m_server->nextPendingConnection()) {
        // Nobody holds the slots of unknown connections for long: the oldest
        // makes room for the newest.
        if (m_unknown.size() >= kMaxUnknown) {
            QTcpSocket* oldest = nullptr;
            for (auto it = m_unknown.cbegin(); it != m_unknown.cend(); ++it)
                if (!oldest || it.value() < m_unknown.value(oldest))
                    oldest = it.key();
            forget(oldest);
            oldest->abort();
        }
        m_unknown.insert(s, m_clock.elapsed());
        connect(s, &QTcpSocket::readyRead, this, &ztWebServer::getMessage);
        connect(s, &QTcpSocket::disconnected, this, &ztWebServer::socketClose);
        if (!m_sweep->isActive())
            m_sweep->start();
    }
}

// Takes the connection out of every role; it is deleted on the event loop,
// or once it has closed when `keep` (an answer still going out).
void ztWebServer::forget(QTcpSocket* s, bool keep)
{
    if (!s)
        return;
    m_unknown.remove(s);
    m_reading.remove(s);
    if (s == m_waiting) {
        m_waiting = nullptr;
        m_handOver->stop();
    }
    if (s == m_socketp) {
        qCDebug(ztDebugLog) << "close socket:";
        m_socketp = nullptr;
        m_headSent = false;
    }
    disconnect(s, nullptr, this, nullptr);
    if (!keep)
        s->deleteLater();
}

void ztWebServer::socketClose()
{
    // A connection that closed, or (called directly) the streaming one.
    auto* s = qobject_cast<QTcpSocket*>(sender());
    if (!s || (s != m_socketp && s != m_waiting && !m_unknown.contains(s)))
        s = m_socketp;
    if (!s)
        return;
    const bool streaming = s == m_socketp;
    forget(s);
    s->close();
    if (streaming)
        handOver();
}

void ztWebServer::handOver()
{
    if (m_socketp || !m_waiting)
        return;
    m_handOver->stop();
    m_socketp = m_waiting;
    m_waiting = nullptr;
    takeRequest(m_waitingRequest);
}

void ztWebServer::refuse(QTcpSocket* s, const char* status)
{
    QByteArray answer("HTTP/1.1 ");
    answer += status;
    answer += "\r\nContent-Length: 0\r\nConnection: close\r\n\r\n";
    const bool streaming = s == m_socketp;
    forget(s, true);
    // Written first, then closed once it has gone out.
    connect(s, &QTcpSocket::disconnected, s, &QObject::deleteLater);
    s->write(answer);
    s->disconnectFromHost();
    if (s->state() == QAbstractSocket::UnconnectedState)
        s->deleteLater();
    if (streaming)
        handOver();
}

// A request's bytes may come in several segments: they are kept until a line
// is complete. After a request line, the head's fields ("Name: value") are
// passed over up to the empty line that ends it; any other line is the next
// request line.
ztWebServer::Line ztWebServer::readRequest(QTcpSocket* s, int values[4])
{
    Reading& r = m_reading[s];
    r.bytes += s->readAll();
    for (;;) {
        const int end = r.bytes.indexOf("\r\n");
        if (end < 0)
            return r.bytes.size() > kMaxLine ? Line::TooLong : Line::None;
        if (end > kMaxLine)
            return Line::TooLong;
        const QByteArray line = r.bytes.left(end);
        r.bytes.remove(0, end + 2);
        if (line.isEmpty()) {
            r.inHead = false;
            continue;
        }
        if (r.inHead && isHeadField(line))
            continue;
        r.inHead = true;
        return readLine(line, values);
    }
}

ztWebServer::Line ztWebServer::readLine(const QByteArray& bytes, int values[4]) const
{
    // A line with a zero byte is no request of the built-in client.
    if (bytes.contains('\0'))
        return Line::Ignored;
    const QString line = QString::fromLatin1(bytes);
    // The target, "/<token>/...", follows the method.
    const int space = line.indexOf(QLatin1Char(' '));
    const QString target = space < 0 ? QString() : line.mid(space + 1).section(QLatin1Char(' '), 0, 0);
    const int n = m_token.size();
    if (target.size() < n + 2 || target.at(0) != QLatin1Char('/') || target.at(n + 1) != QLatin1Char('/')
        || !sameSecret(target.mid(1, n).toLatin1(), m_token))
        return Line::Refused;
    if (!line.contains(QLatin1String("action?")) || !line.contains(QLatin1String(",end")))
        return Line::Ignored;
    const QStringList items = line.split(QLatin1Char(','));
    for (int i = 0; i < 4; ++i)
        values[i] = i < items.size() ? itemValue(items.at(i)) : 0;
    return Line::Request;
}

void ztWebServer::getMessage()
{
    auto* s = qobject_cast<QTcpSocket*>(sender());
    if (!s || (s != m_socketp && s != m_waiting && !m_unknown.contains(s)))
        return;
    // Every request complete so far, in order, while the connection still has a role.
    while (s == m_socketp || s == m_waiting || m_unknown.contains(s)) {
        int values[4] = {0, 0, 0, 0};
        switch (readRequest(s, values)) {
        case Line::None:
            return;
        case Line::Ignored:
            continue;
        case Line::TooLong:
            qCDebug(ztDebugLog) << "picture request refused: a line longer than" << kMaxLine << "bytes";
            refuse(s, "431 Request Header Fields Too Large");
            return;
        case Line::Refused:
            qCDebug(ztDebugLog) << "picture request refused: no token";
            refuse(s, "403 Forbidden");
            return;
        case Line::Request:
            break;
        }
        if (s == m_socketp) {
            takeRequest(values);
        } else if (s == m_waiting) {
            std::copy(values, values + 4, m_waitingRequest);
        } else {
            m_unknown.remove(s);
            if (!m_socketp) {
                m_socketp = s;
                takeRequest(values);
            } else if (!m_waiting) {
                m_waiting = s;
                std::copy(values, values + 4, m_waitingRequest);
                m_handOver->start(kHandOverMs);
            } else {
                qCDebug(ztDebugLog) << "picture client refused: another one streams";
                refuse(s, "503 Service Unavailable");
                return;
            }
        }
    }
}

void ztWebServer::takeRequest(const int values[4])
{
    if (values[2] != 0)
        m_maxWidth = values[2];
    if (values[3] != 0)
        m_maxHeight = values[3];
    qCDebug(ztDebugLog) << "ch:" << values[0] << "type:" << values[1];
    emit startStream(values[0], values[1]);
}

void ztWebServer::sendHttpHeader()
{
    if (!m_socketp)
        return;
    // No Access-Control-Allow-Origin: no other page may read the pictures.
    m_socketp->write("HTTP/1.1 200 OK\r\n"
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
