// The client side of a device's HTTP JSON API. Features post requests with a
// request index of their own; each reply or time-out comes back once, on the
// main thread, as HttpResp (or httpRespWithParam) with that index, the JSON
// object and a result: 0 JSON body, 1 no JSON body (network errors too), 2
// time-out, 3 an answer larger than kMaxReplyBytes (given up as soon as its
// announced length or the bytes received pass the cap; nothing of it read). The address, scheme, session token, cookie and account are read
// from the device object at each post.
//
// HTTPS needs TLS 1.2 or later. The device's certificate is pinned on first
// use per address and port (~/zentor/device_certificates, mode 0600); a
// changed certificate is refused before any request byte is sent, and
// nothing falls back to plain HTTP. A challenge is answered with the device
// account only for the scheme, host and port the request was posted to, and
// at most once per request; redirects are not followed.
#pragma once

#include <QByteArray>
#include <QElapsedTimer>
#include <QHash>
#include <QJsonObject>
#include <QObject>
#include <QQueue>
#include <QString>

#include <memory>

class DeviceHttpReply;
class DeviceIteminfo;
class QSslCertificate;
class QTimer;
class QUrl;

// One request in flight.
struct PendingApiRequest {
    QByteArray body;
    DeviceHttpReply* reply = nullptr;
    QString url;            // as posted, query included
    int index = 0;
    QElapsedTimer sent;     // monotonic: a clock change ages nothing
    int timeout = 0;        // seconds
    qint64 param = 0;       // 0 for every post but postAPIwithParam
    int challenges = 0;     // authentication challenges seen
    bool ordered = false;   // a PTZ control request (index 72) or a login's one
    bool once = false;      // of those, a login's one (postAPIOnce)
    bool search = false;    // of those, a snapshot search or its stop
};

// A request waiting for the one before it of its kind to end.
struct QueuedApiRequest {
    int scheme = 0;
    QString host;
    int port = 0;
    QString path;
    QByteArray body;
    int index = 0;
    int timeout = 0;
    qint64 param = 0;
    bool once = false;
};

// A finished request's answer, read off the main thread when large and
// reported in the order the requests finished.
struct FinishedApiReply {
    quint64 seq = 0;
    int index = 0;
    qint64 param = 0;
    int status = 0;
    bool tooLarge = false;
    QByteArray body;
    QByteArray downloadToken;
    bool read = false;     // object and result hold the answer
    bool reading = false;  // on the reader's thread now
    QJsonObject object;
    int result = 0;
};

// Requests of one kind that go one at a time, in the order posted.
struct OrderedRequests {
    bool inFlight = false;
    QQueue<QueuedApiRequest> waiting;
};

class httpObj : public QObject
{
    Q_OBJECT
public:
    // The largest answer read, as the network SDK bounds its own: a device
    // answering more (pictures of a hundred megabytes, a runaway list) gets
    // result 3 instead of a buffer of that size.
    static constexpr qint64 kMaxReplyBytes = 8 * 1024 * 1024;
    static constexpr int kReplyTooLarge = 3;

    httpObj(QObject* parent, DeviceIteminfo* device);
    ~httpObj() override;

    // connectionType -1: the device's own HTTP session; 0 or 1: HTTP or HTTPS
    // to the configured address and connect port; 2: nothing is sent.
    void postAPI(QString path, QJsonObject body, int index, int timeoutSeconds = 20, int connectionType = -1);
    void postAPIwithParam(QString path, QJsonObject body, int index, qint64 param, int timeoutSeconds = 20,
                          int connectionType = -1);
    // A ready body over the device's own session (param as postAPIwithParam's).
    void postAPI(QString path, QByteArray body, int index, int timeoutSeconds, qint64 param = 0);
    // A request asked once per login, over the device's own session (the
    // identity, the channel names). These go one at a time, in the order
    // posted, so they share one kept connection: each new HTTPS connection
    // costs a TLS handshake, and the account's challenge and its answer go
    // over it too.
    void postAPIOnce(QString path, QJsonObject body, int index, int timeoutSeconds = 20);
    // A ready body with the upload token in "X-Upgrade-Token".
    void postFile(QString path, QByteArray data, QString uploadToken, int index, int timeoutSeconds);

    // Answers at least this large are read (parsed) on a thread of their
    // own: a list of 5 000 faces (375 KB) held the main thread for 9 ms.
    static constexpr qint64 kReadAwayBytes = 64 * 1024;

    int pendingCount() const { return m_pending.size(); }
    // Where the pinned device certificates are kept.
    static QString pinFilePath();
    // The device's certificate at that address and port against its pin;
    // the first one seen is pinned. The web client's own-page view uses the
    // same store.
    static bool acceptPinnedCertificate(const QString& host, int port, const QSslCertificate& cert);
    // The same for a certificate in DER form.
    static bool acceptPinnedCertificateDer(const QString& host, int port, const QByteArray& der);
    // The request line's target of url, encoded.
    static QByteArray requestTarget(const QUrl& url);
    // Closes every device connection now; what is still in flight is
    // dropped (no signal). Called at the program's end, once the device
    // objects are gone, while the application still stands. A later
    // request opens a new connection.
    static void releaseConnections();

    // False while a PTZ request (index 100, 103 or 104) is outstanding; the
    // live view sends no further PTZ command of that kind meanwhile.
    // PTZ control requests (index 72) go out one at a time, in the order
    // posted: each new connection is a race, and a stop that overtook its
    // start would leave the camera moving.
    bool ptzIdle = true;

signals:
    void HttpResp(int index, QJsonObject reply, int result);
    void httpRespWithParam(int index, QJsonObject reply, int result, qint64 param);

public slots:
    void networkResp(DeviceHttpReply* reply);
    void httpTimeout();

protected:
    void customEvent(QEvent* event) override;

private:
    struct ReaderGuard;
    // Reports the finished answers at the queue's head that are read,
    // reads a small one here and hands a large one to the reader.
    void reportFinished();
    // Posts body to scheme://host:port + path + "?" + the local time; the
    // CSRF token and cookie go with plain HTTP only, except for an upload
    // (uploadToken set), which carries them over either scheme.
    void send(int scheme, const QString& host, int port, const QString& path, const QByteArray& body, int index,
              int timeoutSeconds, qint64 param, const QByteArray* uploadToken, bool once = false);
    void finishPtz(int index);
    // The ordered request p ended (answered, failed or timed out): the next
    // one waiting goes.
    void sendNextOrdered(const PendingApiRequest& p);

    DeviceIteminfo* m_device = nullptr;
    QTimer* m_timer = nullptr;
    QHash<DeviceHttpReply*, PendingApiRequest> m_pending;
    OrderedRequests m_ptz;
    OrderedRequests m_once;
    // A device keeps one snapshot search per client: a search and the stop
    // of the one before it (sent as its page closed) go one at a time, in
    // the order posted. On two connections the stop could reach the device
    // after the new search and end it.
    OrderedRequests m_search;
    QQueue<FinishedApiReply> m_finished;
    quint64 m_finishedSeq = 0;
    // Shared with the reader's jobs: they post their answer only while this
    // object stands.
    std::shared_ptr<ReaderGuard> m_readerGuard;
};
