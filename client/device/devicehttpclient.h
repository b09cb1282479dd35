// The HTTP/1.1 client of the devices' web servers. The sockets, the TLS and
// the connections live on one worker thread of their own ("device-http"),
// started by the first request and ended by releaseConnections(): a TLS
// handshake costs about 2 ms of CPU, and a burst of logins held the main
// thread's events for that long each. Connections are kept per scheme,
// host and port, at most kConnectionsPerHost at once, and closed after
// kIdleCloseMs without a request. HTTPS goes through one TLS context shared
// by every device connection (TLS 1.2 or later, the fast key exchange
// groups first); the device certificate is checked against its pin right
// after the handshake, before any request byte is written. A 401 challenge
// (Digest MD5 or Basic) is answered with the request's account at most once
// per request; redirects are handed back as they came.
#pragma once

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QPair>
#include <QString>

struct DeviceHttpOutcome;
struct DeviceHttpRequest;
class DeviceHttpReply;

namespace DeviceHttpClient {
DeviceHttpReply* send(const DeviceHttpRequest& request);
void releaseConnections();
} // namespace DeviceHttpClient

struct DeviceHttpRequest {
    QByteArray method = "POST";
    bool https = false;
    QString host;
    int port = 0;
    QByteArray target; // path and query, encoded
    // Beside Host, Content-Type, Content-Length and Connection.
    QList<QPair<QByteArray, QByteArray>> headers;
    QByteArray body;
    // The account a challenge is answered with (none when user is empty).
    QString user;
    QString password;
    // A larger body is given up unread (TooLarge); below 0 no cap.
    qint64 maxBytes = -1;
    // Closed after its reply instead of kept.
    bool closeAfter = false;
};

// A request's reply, a main-thread object its caller owns: the worker posts
// the outcome back to it, and it emits finished on the main thread.
class DeviceHttpReply : public QObject
{
    Q_OBJECT
public:
    enum Error { NoError, NetworkError, TooLarge };

    ~DeviceHttpReply() override;

    bool isFinished() const { return m_finished; }
    Error error() const { return m_error; }
    // 0 before a status line came.
    int status() const { return m_status; }
    // The first header of that name, the name's letter case ignored.
    QByteArray header(const QByteArray& name) const;
    const QByteArray& body() const { return m_body; }
    // Ends the request without a finished signal: nothing more of it is
    // sent, and its connection is closed when it was on one.
    void abort();

signals:
    void finished();

private:
    friend DeviceHttpReply* DeviceHttpClient::send(const DeviceHttpRequest& request);
    friend void DeviceHttpClient::releaseConnections();
    explicit DeviceHttpReply(quint64 id);

public:
    // The worker's outcome, on the main thread (no reply of that id: dropped).
    static void deliver(quint64 id, const DeviceHttpOutcome& outcome);

private:
    quint64 m_id = 0;
    QList<QPair<QByteArray, QByteArray>> m_headers;
    QByteArray m_body;
    int m_status = 0;
    bool m_finished = false;
    Error m_error = NoError;
};

namespace DeviceHttpClient {

constexpr int kConnectionsPerHost = 6;
constexpr int kIdleCloseMs = 5000;

// Sends the request; the reply belongs to the caller, who deletes it
// (deleteLater) after finished. A target, host or header holding CR or LF
// sends nothing and finishes as a NetworkError.
DeviceHttpReply* send(const DeviceHttpRequest& request);

// Closes every connection now, on the worker, and ends its thread; the
// replies not finished are deleted without a signal, and the TLS context is
// freed. A later request starts a new thread. Called on the main thread at
// the program's end, once the device objects are gone.
void releaseConnections();

// Open connections (each TCP connection, set up or kept).
int openConnections();

} // namespace DeviceHttpClient
