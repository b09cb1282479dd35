// The local picture server of the built-in web client: on 127.0.0.1, a
// picture request names a channel and the largest size wanted, and the
// answer is an endless multipart stream of JPEG pictures.
//
// Only the window's own client is served: every request must carry the
// server's random token as the first part of its path
// ("/<token>/action?ch=..."); a request without it is refused and its
// connection closed, and it never touches the connection that streams. One
// client streams at a time: a second one with the token waits a moment for
// the first to leave (a picture element whose address changed closes its old
// load a little later) and is refused when it does not.
#pragma once

#include <QElapsedTimer>
#include <QHash>
#include <QObject>
#include <QPixmap>

#include <memory>

class QTcpServer;
class QTcpSocket;
class QTimer;

class ztWebServer : public QObject
{
    Q_OBJECT
public:
    explicit ztWebServer(QObject* parent);
    ~ztWebServer() override;

    quint16 listenPort() const { return m_port; }
    // The per-server secret of the picture address (hex text).
    QString token() const { return QString::fromLatin1(m_token); }
    int maxWidth() const { return m_maxWidth; }
    int maxHeight() const { return m_maxHeight; }
    bool headSent() const { return m_headSent; }

    void sendHttpHeader();
    // A new stream starts without the last one's picture.
    void clearLastPicture() { m_lastbmp.reset(); }
    bool hasLastPicture() const { return m_lastbmp != nullptr; }
    bool connected() const { return m_socketp != nullptr; }
    // A new picture of the stream (encoded bytes); it becomes the last one.
    void onPictur(const unsigned char* data, int length);
    // A resend: the last picture, or this one when none was sent yet.
    void onPictur(QPixmap& picture);

    // How long a second client waits for the first to leave, and how long a
    // new connection may take to send its request.
    static constexpr int kHandOverMs = 2000;
    static constexpr int kRequestMs = 5000;
    // Connections not yet known by their request, at most.
    static constexpr int kMaxUnknown = 4;
    // The longest line of a request head kept while it is incomplete; a
    // longer one is refused and its connection closed.
    static constexpr int kMaxLine = 8192;

signals:
    void startStream(int channel, int streamType);

public slots:
    void newConnectSlot();
    void getMessage();
    void socketClose();

private:
    enum class Line { None, Refused, Ignored, Request, TooLong };
    // The next request line of the connection's bytes; None until one is complete.
    Line readRequest(QTcpSocket* s, int values[4]);
    Line readLine(const QByteArray& line, int values[4]) const;
    void takeRequest(const int values[4]);
    void refuse(QTcpSocket* s, const char* status);
    void forget(QTcpSocket* s, bool keep = false);
    void handOver();
    bool sendPicture(const QImage& picture, QImage* sent);

    QTcpServer* m_server = nullptr;
    QTcpSocket* m_socketp = nullptr;
    // Connections that have not shown the token yet, with when they came.
    QHash<QTcpSocket*, qint64> m_unknown;
    // Per connection the bytes of a line not complete yet, and whether the
    // lines that follow are the head fields of the request before.
    struct Reading {
        QByteArray bytes;
        bool inHead = false;
    };
    QHash<QTcpSocket*, Reading> m_reading;
    // A second client with the token, waiting for the first to leave.
    QTcpSocket* m_waiting = nullptr;
    int m_waitingRequest[4] = {0, 0, 0, 0};
    QTimer* m_handOver = nullptr;
    QTimer* m_sweep = nullptr;
    QElapsedTimer m_clock;
    QByteArray m_token;
    int m_maxWidth = 352;
    int m_maxHeight = 288;
    quint16 m_port = 0;
    bool m_headSent = false;
    std::unique_ptr<QImage> m_lastbmp;
};
