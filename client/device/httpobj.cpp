#include "httpobj.h"
#include "ztjsontext.h"
#include "ztjsonparse.h"

#include "deviceiteminfo.h"
#include "zttimescale.h"
#include "ztdebuglog.h"

#include <QAuthenticator>
#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDateTime>
#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QMutex>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <QSet>
#include <QThreadPool>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QSslEllipticCurve>
#include <QTimer>
#include <QUrl>

#ifdef __GLIBC__
#include <malloc.h>
#endif

#include <dlfcn.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cstdio>

namespace {

bool isPtzIndex(int index)
{
    return index == 100 || index == 103 || index == 104;
}

constexpr int kOrderedIndex = 72;

// The snapshot searches and their stops (faces and objects).
bool isSnapshotSearchPath(const QString& path)
{
    return path.endsWith(QLatin1String("/SnapedFaces/Search")) || path.endsWith(QLatin1String("/SnapedFaces/StopSearch")) ||
           path.endsWith(QLatin1String("/SnapedObjects/Search")) ||
           path.endsWith(QLatin1String("/SnapedObjects/StopSearch"));
}

// The tests' time scale shortens a request's time-out, but not below this:
// a new HTTPS connection (TCP, the TLS handshake, a digest challenge and the
// request again) took about a second on a busy machine and up to 3.2 s
// with many test programs at once, and a PTZ press given up before its
// connection stood never reached the camera.
constexpr qint64 kShortenedTimeOutFloorMs = 5000;

// Age in milliseconds at which a request of that many seconds is given up:
// a second above its time-out.
qint64 timeOutMs(int seconds)
{
    const qint64 full = (qint64(seconds) + 1) * 1000;
    const qint64 shortened = ZtTimeScale::ms(full);
    return shortened < full ? qMax(shortened, qMin(full, kShortenedTimeOutFloorMs)) : full;
}

// Pins are lines "host port sha256-hex" of the whole certificate.
QString pinKey(const QString& host, int port)
{
    return host.toLower() + QLatin1Char(' ') + QString::number(port);
}

QHash<QString, QByteArray> readPins()
{
    QHash<QString, QByteArray> pins;
    QFile f(httpObj::pinFilePath());
    if (!f.open(QIODevice::ReadOnly))
        return pins;
    for (const QByteArray& line : f.readAll().split('\n')) {
        const QList<QByteArray> parts = line.trimmed().split(' ');
        if (parts.size() == 3)
            pins.insert(QString::fromUtf8(parts.at(0)) + QLatin1Char(' ') + QString::fromUtf8(parts.at(1)),
                        parts.at(2));
    }
    return pins;
}

// Written to a temporary file and renamed over the list, owner only; the
// flush to the disk follows on a pool thread. A device's first HTTPS reply
// comes on the main thread, and an fsync there (hundreds of milliseconds on
// a busy disk) held up every device's events during a burst of logins.
bool writePins(const QHash<QString, QByteArray>& pins)
{
    const QString path = httpObj::pinFilePath();
    QDir().mkpath(QFileInfo(path).absolutePath());
    const QString tmp = path + QStringLiteral(".new");
    QFile f(tmp);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    f.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    bool ok = true;
    for (auto it = pins.constBegin(); it != pins.constEnd(); ++it)
        ok = f.write(it.key().toUtf8() + ' ' + it.value() + '\n') > 0 && ok;
    f.close();
    ok = ok && f.error() == QFileDevice::NoError
         && ::rename(QFile::encodeName(tmp).constData(), QFile::encodeName(path).constData()) == 0;
    if (!ok) {
        QFile::remove(tmp);
        return false;
    }
    // One thread for the flushes, gone soon after the last.
    static QThreadPool* flusher = [] {
        auto* pool = new QThreadPool(QCoreApplication::instance());
        pool->setMaxThreadCount(1);
        pool->setExpiryTimeout(1000);
        return pool;
    }();
    flusher->start([path] {
        const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
        if (fd >= 0) {
            ::fsync(fd);
            ::close(fd);
        }
    });
    return true;
}

// The pins as last read or written, with the file's identity then: each
// HTTPS connection's check used to read and parse the whole file on the main
// thread (a line per device, so a burst of a thousand logins parsed it a
// thousand times), and each first use wrote it again. The file is read again
// only when it changed on the disk (by hand, or another program's write).
struct PinFileStamp {
    bool exists = false;
    qint64 size = 0;
    qint64 mtimeNs = 0;
    quint64 inode = 0;
    bool operator==(const PinFileStamp& o) const
    {
        return exists == o.exists && size == o.size && mtimeNs == o.mtimeNs && inode == o.inode;
    }
};

PinFileStamp stampOf(const QString& path)
{
    PinFileStamp s;
    struct stat st {};
    if (::stat(QFile::encodeName(path).constData(), &st) != 0)
        return s;
    s.exists = true;
    s.size = qint64(st.st_size);
    s.mtimeNs = qint64(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
    s.inode = quint64(st.st_ino);
    return s;
}

struct PinCache {
    QString path;
    PinFileStamp stamp;
    bool loaded = false;
    QHash<QString, QByteArray> pins;
};

// The pins of the current pin file (main thread only).
PinCache& currentPins()
{
    static PinCache cache;
    const QString path = httpObj::pinFilePath();
    const PinFileStamp now = stampOf(path);
    if (!cache.loaded || cache.path != path || !(cache.stamp == now)) {
        cache.pins = readPins();
        cache.path = path;
        cache.stamp = now;
        cache.loaded = true;
    }
    return cache;
}

// Key exchange groups offered to a device, fastest first. The system's
// default order may put P-384 first, whose key generation and agreement the
// TLS library does in generic code: about 2.5 ms of CPU per handshake on
// each side, where X25519 takes a tenth of that. A burst of logins makes
// over a thousand of these handshakes, on the cores the logins need. Groups
// the TLS library lacks are left out.
const QVector<QSslEllipticCurve>& deviceKeyExchangeGroups()
{
    static const QVector<QSslEllipticCurve> groups = [] {
        QVector<QSslEllipticCurve> out;
        for (const char* name : {"X25519", "prime256v1", "secp384r1", "secp521r1"}) {
            const QSslEllipticCurve g = QSslEllipticCurve::fromShortName(QLatin1String(name));
            if (g.isValid())
                out << g;
        }
        return out;
    }();
    return groups;
}

// The httpObj a reply belongs to (the shared manager's challenges are
// routed by it).
const char kOwnerProperty[] = "zt_httpObj";

// Qt keeps a connection for two minutes after its last reply, with its
// sockets, buffers and TLS state: with many devices that is most of their
// memory while nobody asks them anything. Once no request of any device has
// been in flight for kIdleCloseMs, the idle connections are closed; the next
// request opens a new one. Closing them ends the manager's network thread,
// so it waits for a moment without any request (each reply is counted until
// it is deleted).
constexpr qint64 kIdleCloseMs = 5000;
// During a burst (a thousand logins) requests are always in flight, so the
// idle close never comes and every device's connection would stay until the
// burst is over. A manager therefore serves at most this many hosts; the
// next new host goes to a fresh one, and the retired manager is deleted,
// with its connections and thread, as soon as its last reply is.
constexpr int kHostsPerManager = 16;

class DeviceNetworkManager;

// Every manager not yet deleted, the current one and those retired.
QSet<DeviceNetworkManager*>& liveManagers()
{
    static auto* all = new QSet<DeviceNetworkManager*>;
    return *all;
}

class DeviceNetworkManager : public QNetworkAccessManager
{
public:
    explicit DeviceNetworkManager(QObject* parent)
        : QNetworkAccessManager(parent)
    {
        liveManagers().insert(this);
        m_idle.setSingleShot(true);
        m_idle.setInterval(int(ZtTimeScale::ms(kIdleCloseMs)));
        connect(&m_idle, &QTimer::timeout, &m_watch, [this] {
            if (m_inFlight != 0)
                return;
            clearConnectionCache();
            trimHeap();
        });
        // A retired manager's connections go with its network thread, which
        // ends as it is deleted: trim a moment later.
        connect(this, &QObject::destroyed, QCoreApplication::instance(), [] {
            static bool pending = false;
            if (pending)
                return;
            pending = true;
            QTimer::singleShot(200, QCoreApplication::instance(), [] {
                pending = false;
                trimHeap();
            });
        });
    }

    ~DeviceNetworkManager() override { liveManagers().remove(this); }

    // True when this manager takes requests to host:port (it already holds
    // the host, or has room for one more).
    bool takes(const QString& hostPort) const
    {
        return m_hosts.contains(hostPort) || m_hosts.size() < kHostsPerManager;
    }
    void add(const QString& hostPort) { m_hosts.insert(hostPort); }
    // No new requests come: deleted once nothing is in flight.
    void retire()
    {
        m_retired = true;
        if (m_inFlight == 0)
            dispose();
    }

protected:
    QNetworkReply* createRequest(Operation op, const QNetworkRequest& request, QIODevice* data) override
    {
        QNetworkReply* reply = QNetworkAccessManager::createRequest(op, request, data);
        ++m_inFlight;
        m_idle.stop();
        connect(reply, &QObject::destroyed, &m_watch, [this] {
            if (--m_inFlight != 0)
                return;
            if (m_retired)
                dispose();
            else
                m_idle.start();
        });
        return reply;
    }

private:
    // Deleting a manager leaves its cached connections to its network
    // thread's end; clearing the cache closes them at once.
    void dispose()
    {
        clearConnectionCache();
        deleteLater();
    }
    static void trimHeap()
    {
#ifdef __GLIBC__
        // The connections were freed by the network thread as it ended;
        // without a trim their pages stay with the allocator, resident.
        ::malloc_trim(0);
#endif
    }

    int m_inFlight = 0;
    bool m_retired = false;
    QSet<QString> m_hosts;
    QTimer m_idle;
    // The receiver of the replies' ends: destroyed first, so the replies the
    // base class deletes at the end count nothing.
    QObject m_watch;
};

QPointer<DeviceNetworkManager>& currentManager()
{
    static QPointer<DeviceNetworkManager> manager;
    return manager;
}

} // namespace

QNetworkAccessManager* httpObj::sharedManager()
{
    // Shared by every device object: Qt runs a thread of its own for the
    // HTTP of each manager, so a manager per device would cost a thread (and
    // its memory) per device.
    QPointer<DeviceNetworkManager>& manager = currentManager();
    if (!manager) {
        manager = new DeviceNetworkManager(QCoreApplication::instance());
        QObject::connect(manager.data(), &QNetworkAccessManager::authenticationRequired, manager.data(),
                         [](QNetworkReply* reply, QAuthenticator* authenticator) {
                             if (auto* owner = qobject_cast<httpObj*>(reply->property(kOwnerProperty).value<QObject*>()))
                                 owner->authenticationReq(reply, authenticator);
                         });
    }
    return manager;
}

QNetworkAccessManager* httpObj::managerFor(const QString& host, int port)
{
    const QString key = host + QLatin1Char(':') + QString::number(port);
    sharedManager();
    QPointer<DeviceNetworkManager>& manager = currentManager();
    if (!manager->takes(key)) {
        manager->retire();
        manager = nullptr;
        sharedManager();
    }
    manager->add(key);
    return manager;
}

namespace {
// True while the managers are being released: a PTZ request queued behind
// a reply deleted with its manager stays unsent instead of making a new
// manager after them.
bool s_managersReleased = false;
} // namespace

void httpObj::releaseManagers()
{
    s_managersReleased = true;
    const QList<DeviceNetworkManager*> all = liveManagers().values();
    for (DeviceNetworkManager* m : all) {
        // Its replies go with it (a device object left holding one forgets
        // it); clearing the cache ends its thread before the delete returns.
        m->clearConnectionCache();
        delete m;
    }
    s_managersReleased = false;
}

QString httpObj::pinFilePath()
{
    return QDir::homePath() + QStringLiteral("/zentor/device_certificates");
}

httpObj::httpObj(QObject* parent, DeviceIteminfo* device)
    : QObject(parent)
    , m_device(device)
    , m_timer(new QTimer(this))
{
    qRegisterMetaType<QJsonObject>("QJsonObject");
    m_timer->setInterval(int(ZtTimeScale::ms(1000)));
    connect(m_timer, &QTimer::timeout, this, &httpObj::httpTimeout);
}

// What the reader's jobs post their answers to.
struct httpObj::ReaderGuard {
    QMutex mutex;
    httpObj* owner = nullptr;
};

httpObj::~httpObj()
{
    // An answer still being read is dropped with the others.
    if (m_readerGuard) {
        QMutexLocker lock(&m_readerGuard->mutex);
        m_readerGuard->owner = nullptr;
    }
    // No signal for requests still in flight.
    const QList<QNetworkReply*> replies = m_pending.keys();
    m_pending.clear();
    for (QNetworkReply* r : replies) {
        r->disconnect(this);
        r->setProperty(kOwnerProperty, QVariant());
        r->abort();
        r->deleteLater();
    }
}

void httpObj::postAPI(QString path, QJsonObject body, int index, int timeoutSeconds, int connectionType)
{
    postAPIwithParam(path, body, index, 0, timeoutSeconds, connectionType);
}

void httpObj::postAPIwithParam(QString path, QJsonObject body, int index, qint64 param, int timeoutSeconds,
                               int connectionType)
{
    if (!m_device)
        return;
    int scheme = connectionType;
    QString host;
    int port = 0;
    if (connectionType == -1) {
        scheme = m_device->m_IsHttps;
        host = m_device->m_HttpIp;
        port = m_device->m_HttpPort;
    } else {
        host = m_device->m_Address;
        port = m_device->m_Port;
    }
    if (scheme != 0 && scheme != 1)
        return; // no HTTP session: nothing is sent and nothing reported
    // Ids past 2^53 go out whole.
    send(scheme, host, port, path, ztJsonText(body), index, timeoutSeconds, param, nullptr);
}

void httpObj::postAPI(QString path, QByteArray body, int index, int timeoutSeconds, qint64 param)
{
    if (!m_device || (m_device->m_IsHttps != 0 && m_device->m_IsHttps != 1))
        return;
    send(m_device->m_IsHttps, m_device->m_HttpIp, m_device->m_HttpPort, path, body, index, timeoutSeconds, param,
         nullptr);
}

void httpObj::postAPIOnce(QString path, QJsonObject body, int index, int timeoutSeconds)
{
    if (!m_device || (m_device->m_IsHttps != 0 && m_device->m_IsHttps != 1))
        return;
    send(m_device->m_IsHttps, m_device->m_HttpIp, m_device->m_HttpPort, path, ztJsonText(body), index,
         timeoutSeconds, 0, nullptr, true);
}

void httpObj::postFile(QString path, QByteArray data, QString uploadToken, int index, int timeoutSeconds)
{
    if (!m_device || (m_device->m_IsHttps != 0 && m_device->m_IsHttps != 1))
        return;
    const QByteArray token = uploadToken.toLatin1();
    send(m_device->m_IsHttps, m_device->m_HttpIp, m_device->m_HttpPort, path, data, index, timeoutSeconds, 0,
         &token);
}

void httpObj::send(int scheme, const QString& host, int port, const QString& path, const QByteArray& body,
                   int index, int timeoutSeconds, qint64 param, const QByteArray* uploadToken, bool once)
{
    const bool search = !once && !uploadToken && isSnapshotSearchPath(path);
    OrderedRequests* order = once                                    ? &m_once
                             : (!uploadToken && index == kOrderedIndex) ? &m_ptz
                             : search                                 ? &m_search
                                                                      : nullptr;
    if (order && order->inFlight) {
        order->waiting.enqueue(QueuedApiRequest{scheme, host, port, path, body, index, timeoutSeconds, param, once});
        return;
    }
    const bool https = scheme == 1;
    const QString target =
        path + QStringLiteral("?%1").arg(QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd hh:mm:ss")));
    const QString url = QStringLiteral("%1://%2:%3").arg(https ? QStringLiteral("https") : QStringLiteral("http"),
                                                         host, QString::number(port))
                        + target;
    QNetworkRequest request{QUrl(url)};
    request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArray("application/json"));
    // The session travels in the two headers below only; the manager's own
    // cookie store neither adds nor keeps cookies, and a redirect is handed
    // back instead of being followed with the session or the account.
    request.setAttribute(QNetworkRequest::CookieLoadControlAttribute, QNetworkRequest::Manual);
    request.setAttribute(QNetworkRequest::CookieSaveControlAttribute, QNetworkRequest::Manual);
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    if (uploadToken)
        request.setRawHeader("X-Upgrade-Token", *uploadToken);
    if (!https || uploadToken) {
        request.setRawHeader("X-csrftoken", m_device->m_Httptoken.toLatin1());
        request.setRawHeader("Cookie", m_device->m_Cookie.toLatin1());
    }
    if (https) {
        QSslConfiguration tls = QSslConfiguration::defaultConfiguration();
        tls.setProtocol(QSsl::TlsV1_2OrLater);
        // Devices carry self-signed certificates: the certificate the device
        // presents is checked against its pin (on encrypted, before any
        // request byte) instead of a chain. No chain is built either: with
        // the system's roots the TLS library looked each device certificate
        // up in the certificate folders and Qt copied it once more for the
        // error it could only ignore, on every new connection.
        tls.setPeerVerifyMode(QSslSocket::VerifyNone);
        tls.setCaCertificates({});
        if (!deviceKeyExchangeGroups().isEmpty())
            tls.setEllipticCurves(deviceKeyExchangeGroups());
        request.setSslConfiguration(tls);
    }

    QNetworkReply* reply = managerFor(host, port)->post(request, body);
    reply->setProperty(kOwnerProperty, QVariant::fromValue<QObject*>(this));
    connect(reply, &QNetworkReply::finished, this, [this, reply] { networkResp(reply); });
    // A reply its manager deleted unanswered is forgotten, not touched again.
    connect(reply, &QObject::destroyed, this, [this, reply] {
        const PendingApiRequest p = m_pending.take(reply);
        if (m_pending.isEmpty())
            m_timer->stop();
        sendNextOrdered(p);
    });
    if (https)
        connect(reply, &QNetworkReply::encrypted, this, [this, reply] { checkCertificate(reply); });
    connect(reply, &QNetworkReply::metaDataChanged, this, [this, reply] { checkReplySize(reply, 0); });
    connect(reply, &QNetworkReply::downloadProgress, this,
            [this, reply](qint64 received, qint64) { checkReplySize(reply, received); });
    if (!uploadToken && isPtzIndex(index))
        ptzIdle = false;
    PendingApiRequest p;
    p.body = body;
    p.reply = reply;
    p.url = url;
    p.index = index;
    p.sent.start();
    p.timeout = timeoutSeconds;
    p.param = param;
    p.ordered = order != nullptr;
    p.once = once;
    p.search = search && order == &m_search;
    if (order)
        order->inFlight = true;
    m_pending.insert(reply, p);
    if (!m_timer->isActive())
        m_timer->start();
}

bool httpObj::acceptPinnedCertificate(const QString& host, int port, const QSslCertificate& cert)
{
    const QString key = pinKey(host, port);
    const QByteArray digest = cert.isNull() ? QByteArray() : cert.digest(QCryptographicHash::Sha256).toHex();
    PinCache& cache = currentPins();
    QHash<QString, QByteArray>& pins = cache.pins;
    const auto known = pins.constFind(key);
    if (digest.isEmpty() || (known != pins.constEnd() && known.value() != digest)) {
        qWarning() << __FUNCTION__ << __LINE__ << "device certificate refused:" << host << port;
        return false;
    }
    if (known == pins.constEnd()) {
        pins.insert(key, digest);
        if (writePins(pins))
            cache.stamp = stampOf(cache.path); // our own write is no change to read back
        else
            qWarning() << __FUNCTION__ << __LINE__ << "device certificate not stored:" << pinFilePath();
    }
    return true;
}

void httpObj::checkCertificate(QNetworkReply* reply)
{
    const QUrl url = reply->url();
    // Called before the request is sent: aborting here sends nothing.
    if (!acceptPinnedCertificate(url.host(), url.port(443), reply->sslConfiguration().peerCertificate()))
        reply->abort();
}

void httpObj::checkReplySize(QNetworkReply* reply, qint64 received)
{
    const auto it = m_pending.find(reply);
    if (it == m_pending.end() || it->tooLarge)
        return;
    bool announced = false;
    const qint64 length = reply->header(QNetworkRequest::ContentLengthHeader).toLongLong(&announced);
    if (received <= kMaxReplyBytes && !(announced && length > kMaxReplyBytes))
        return;
    it->tooLarge = true;
    qCDebug(ztDebugLog) << __FUNCTION__ << __LINE__ << "answer over the cap given up:" << it->index
                        << (announced ? length : received);
    // The abort ends the reply at once (networkResp reports it); what was
    // buffered goes with it.
    reply->abort();
}

void httpObj::authenticationReq(QNetworkReply* reply, QAuthenticator* authenticator)
{
    auto it = m_pending.find(reply);
    qCDebug(ztDebugLog) << __FUNCTION__ << __LINE__ << "challenge:" << reply->url().host() << reply->url().port()
             << "known:" << (it != m_pending.end());
    if (it == m_pending.end() || !m_device)
        return;
    // Only for the origin the request was posted to, and once: a refused
    // account ends the request instead of asking again.
    const QUrl posted(it->url);
    const QUrl now = reply->url();
    if (++it->challenges > 1 || posted.scheme() != now.scheme() || posted.host() != now.host()
        || posted.port() != now.port())
        return;
    // A connection that authenticated before hands over its authenticator
    // still holding the account; Qt resends only when the credentials
    // change, so a device that challenges every request anew would never be
    // answered. Clearing the user first makes the account count as new.
    authenticator->setUser(QString());
    authenticator->setUser(m_device->m_User);
    authenticator->setPassword(m_device->m_Password);
}

void httpObj::finishPtz(int index)
{
    if (isPtzIndex(index))
        ptzIdle = true;
}

void httpObj::sendNextOrdered(const PendingApiRequest& p)
{
    if (!p.ordered)
        return;
    OrderedRequests& order = p.once ? m_once : p.search ? m_search : m_ptz;
    order.inFlight = false;
    if (s_managersReleased)
        order.waiting.clear();
    if (order.waiting.isEmpty())
        return;
    const QueuedApiRequest q = order.waiting.dequeue();
    send(q.scheme, q.host, q.port, q.path, q.body, q.index, q.timeout, q.param, nullptr, q.once);
}

namespace {

// The object and result a finished answer is reported with (any thread).
QJsonObject readAnswer(const FinishedApiReply& f, int* result)
{
    QJsonObject object;
    *result = 0;
    if (f.tooLarge) {
        // Given up past the cap: nothing of the body is read.
        object.insert(QStringLiteral("currentIndex"), f.index);
        object.insert(QStringLiteral("htt_status"), f.status);
        *result = httpObj::kReplyTooLarge;
    } else if (f.index == 136) {
        const int end = f.body.indexOf('\0');
        object.insert(QStringLiteral("download text"), QString::fromUtf8(end < 0 ? f.body : f.body.left(end)));
        object.insert(QStringLiteral("currentIndex"), 136);
        object.insert(QStringLiteral("htt_status"), f.status);
    } else {
        QJsonParseError error;
        const QJsonDocument doc = parseDeviceJson(f.body, &error);
        if (error.error != QJsonParseError::NoError || doc.isNull()) {
            object.insert(QStringLiteral("htt_status"), f.status);
            object.insert(QStringLiteral("currentIndex"), f.index);
            *result = 1;
        } else {
            object = doc.object();
            object.insert(QStringLiteral("currentIndex"), f.index);
            object.insert(QStringLiteral("htt_status"), f.status);
            object.insert(QStringLiteral("x-download-token"), QString::fromLatin1(f.downloadToken));
        }
    }
    return object;
}

const QEvent::Type kAnswerRead = QEvent::Type(QEvent::registerEventType());

struct AnswerReadEvent : QEvent {
    AnswerReadEvent(quint64 s, QJsonObject o, int r) : QEvent(kAnswerRead), seq(s), object(std::move(o)), result(r) {}
    quint64 seq;
    QJsonObject object;
    int result;
};

// The large answers' reader: at most two threads, gone a moment after the
// last answer (a login burst's small answers start none).
QThreadPool* answerReader()
{
    static QThreadPool* pool = [] {
        auto* p = new QThreadPool(QCoreApplication::instance());
        p->setMaxThreadCount(2);
        p->setExpiryTimeout(2000);
        return p;
    }();
    return pool;
}

} // namespace

void httpObj::networkResp(QNetworkReply* reply)
{
    const auto it = m_pending.find(reply);
    if (it == m_pending.end())
        return; // timed out (and reported) already, or not ours
    const PendingApiRequest p = it.value();
    FinishedApiReply f;
    f.seq = ++m_finishedSeq;
    f.index = p.index;
    f.param = p.param;
    f.status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    f.tooLarge = p.tooLarge;
    if (!p.tooLarge) {
        f.body = reply->readAll();
        f.downloadToken = reply->rawHeader("x-download-token");
    }
    m_pending.remove(reply);
    if (m_pending.isEmpty())
        m_timer->stop();
    finishPtz(p.index);
    sendNextOrdered(p);
    reply->deleteLater();
    // Behind an answer still being read, this one waits its turn.
    m_finished.enqueue(std::move(f));
    reportFinished();
}

void httpObj::reportFinished()
{
    QPointer<httpObj> self(this);
    while (!m_finished.isEmpty()) {
        FinishedApiReply& head = m_finished.head();
        if (head.reading)
            return;
        if (!head.read && !head.tooLarge && head.body.size() >= kReadAwayBytes) {
            if (!m_readerGuard) {
                m_readerGuard = std::make_shared<ReaderGuard>();
                m_readerGuard->owner = this;
            }
            head.reading = true;
            answerReader()->start([guard = m_readerGuard, f = head] {
                int result = 0;
                QJsonObject object = readAnswer(f, &result);
                QMutexLocker lock(&guard->mutex);
                if (guard->owner)
                    QCoreApplication::postEvent(guard->owner, new AnswerReadEvent(f.seq, std::move(object), result));
            });
            // Its copy of the body is the reader's now.
            head.body.clear();
            return;
        }
        if (!head.read) {
            head.object = readAnswer(head, &head.result);
            head.read = true;
        }
        const FinishedApiReply done = m_finished.dequeue();
        if (done.param != 0)
            emit httpRespWithParam(done.index, done.object, done.result, done.param);
        else
            emit HttpResp(done.index, done.object, done.result);
        // A receiver may have ended this object.
        if (!self)
            return;
    }
}

void httpObj::customEvent(QEvent* event)
{
    if (event->type() != kAnswerRead)
        return;
    auto* e = static_cast<AnswerReadEvent*>(event);
    for (FinishedApiReply& f : m_finished)
        if (f.seq == e->seq) {
            f.object = std::move(e->object);
            f.result = e->result;
            f.read = true;
            f.reading = false;
            break;
        }
    reportFinished();
}

void httpObj::httpTimeout()
{
    QList<PendingApiRequest> expired;
    for (auto it = m_pending.begin(); it != m_pending.end();) {
        if (it->sent.elapsed() >= timeOutMs(it->timeout)) {
            expired << it.value();
            it = m_pending.erase(it);
        } else {
            ++it;
        }
    }
    if (m_pending.isEmpty())
        m_timer->stop();
    for (const PendingApiRequest& p : expired) {
        // Removed first, so the finish the abort raises finds nothing.
        p.reply->abort();
        p.reply->deleteLater();
        // A time-out ends a PTZ request as a reply does; otherwise the live
        // view would never send PTZ to this device again.
        finishPtz(p.index);
        sendNextOrdered(p);
        // A request that carried a parameter waits for it with its answer.
        if (p.param != 0)
            emit httpRespWithParam(p.index, QJsonObject(), 2, p.param);
        else
            emit HttpResp(p.index, QJsonObject(), 2);
    }
}

// Qt's HTTP client writes a request's head and its body in two writes, with
// Nagle's algorithm left on, and offers no way to set a socket option on its
// connections. On a kept connection the body then waits for the device's
// acknowledgement of the head, which the device delays (about 40 ms), so
// every request but a connection's first took that long. Every TCP socket
// this process connects therefore has Nagle's algorithm off (the name is
// looked up in the executable's libraries before the C library's, Qt's
// included); the call itself is the C library's.
extern "C" int connect(int fd, const struct sockaddr* addr, socklen_t len)
{
    using Connect = int (*)(int, const struct sockaddr*, socklen_t);
    static const Connect next = reinterpret_cast<Connect>(::dlsym(RTLD_NEXT, "connect"));
    if (addr && (addr->sa_family == AF_INET || addr->sa_family == AF_INET6)) {
        int type = 0;
        socklen_t typeLen = sizeof type;
        if (::getsockopt(fd, SOL_SOCKET, SO_TYPE, &type, &typeLen) == 0 && type == SOCK_STREAM) {
            const int one = 1;
            ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
        }
    }
    if (next)
        return next(fd, addr, len);
    return int(::syscall(SYS_connect, fd, addr, len));
}
