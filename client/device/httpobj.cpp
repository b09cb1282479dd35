#include "httpobj.h"
#include "ztjsontext.h"
#include "ztjsonparse.h"

#include "devicehttpclient.h"
#include "deviceiteminfo.h"
#include "zttimescale.h"
#include "ztdebuglog.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDateTime>
#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QMutex>
#include <QPointer>
#include <QThreadPool>
#include <QSslCertificate>
#include <QTimer>
#include <QUrl>

#include <dlfcn.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cstdio>
#include <mutex>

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

std::mutex s_flushMutex;
// The pin file last written, for its flush; never destroyed, as a flush
// may still read it at the program's end.
QString& flushPath()
{
    static auto* path = new QString;
    return *path;
}

// Written to a temporary file and renamed over the list, owner only; the
// flush to the disk follows on a pool thread. A device's first connection
// is checked on the device HTTP worker, and an fsync there (hundreds of
// milliseconds on a busy disk) would hold up every device's connections
// during a burst of logins.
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
    // One thread for the flushes, gone soon after the last. Written from
    // the device HTTP worker: no parent on the main thread.
    static QThreadPool flusher;
    static const bool configured = [] {
        flusher.setMaxThreadCount(1);
        flusher.setExpiryTimeout(1000);
        return true;
    }();
    Q_UNUSED(configured);
    {
        std::lock_guard<std::mutex> lock(s_flushMutex);
        flushPath() = path;
    }
    // The path goes by our own lock, not in the job: the pool's hand-off is
    // inside Qt.
    flusher.start([] {
        QByteArray name;
        {
            std::lock_guard<std::mutex> lock(s_flushMutex);
            name = QFile::encodeName(flushPath());
        }
        const int fd = ::open(name.constData(), O_RDONLY | O_CLOEXEC);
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

// The pins of the current pin file (with s_pinMutex held).
// The pin store: the device HTTP worker checks each new connection's
// certificate, the web client's own-page view checks on the main thread.
std::mutex s_pinMutex;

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

// True while the connections are being released: a PTZ request queued
// behind a reply deleted with them stays unsent instead of opening a new
// connection after them.
bool s_connectionsReleased = false;

} // namespace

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
    const QList<DeviceHttpReply*> replies = m_pending.keys();
    m_pending.clear();
    for (DeviceHttpReply* r : replies) {
        r->disconnect(this);
        delete r;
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
    const QString url = QStringLiteral("%1://%2:%3").arg(https ? QStringLiteral("https") : QStringLiteral("http"),
                                                         host, QString::number(port))
                        + path
                        + QStringLiteral("?%1").arg(QDateTime::currentDateTime().toString(
                            QStringLiteral("yyyy-MM-dd hh:mm:ss")));
    DeviceHttpRequest request;
    request.https = https;
    request.host = host;
    request.port = port;
    request.target = httpObj::requestTarget(QUrl(url));
    request.body = body;
    // The session travels in these headers only, over plain HTTP, or with
    // an upload over either scheme.
    if (uploadToken)
        request.headers.append({"X-Upgrade-Token", *uploadToken});
    if (!https || uploadToken) {
        if (!m_device->m_Httptoken.isEmpty())
            request.headers.append({"X-csrftoken", m_device->m_Httptoken.toLatin1()});
        if (!m_device->m_Cookie.isEmpty())
            request.headers.append({"Cookie", m_device->m_Cookie.toLatin1()});
    }
    request.user = m_device->m_User;
    request.password = m_device->m_Password;
    request.maxBytes = kMaxReplyBytes;

    DeviceHttpReply* reply = DeviceHttpClient::send(request);
    connect(reply, &DeviceHttpReply::finished, this, [this, reply] { networkResp(reply); });
    // A reply deleted unanswered (the connections released) is forgotten,
    // not touched again.
    connect(reply, &QObject::destroyed, this, [this, reply] {
        const PendingApiRequest p = m_pending.take(reply);
        if (m_pending.isEmpty())
            m_timer->stop();
        sendNextOrdered(p);
    });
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

void httpObj::releaseConnections()
{
    s_connectionsReleased = true;
    DeviceHttpClient::releaseConnections();
    s_connectionsReleased = false;
}

QByteArray httpObj::requestTarget(const QUrl& url)
{
    // Encoded as the request line carries it (and a Digest answer names it).
    QUrl copy = url;
    QUrl::FormattingOptions format(QUrl::RemoveScheme | QUrl::RemoveAuthority | QUrl::RemoveFragment
                                   | QUrl::FullyEncoded);
    if (copy.path().isEmpty())
        copy.setPath(QStringLiteral("/"));
    else
        format |= QUrl::NormalizePathSegments;
    return copy.toEncoded(format);
}

bool httpObj::acceptPinnedCertificate(const QString& host, int port, const QSslCertificate& cert)
{
    return acceptPinnedCertificateDer(host, port, cert.isNull() ? QByteArray() : cert.toDer());
}

bool httpObj::acceptPinnedCertificateDer(const QString& host, int port, const QByteArray& der)
{
    const QString key = pinKey(host, port);
    const QByteArray digest = der.isEmpty() ? QByteArray() : QCryptographicHash::hash(der, QCryptographicHash::Sha256).toHex();
    std::lock_guard<std::mutex> lock(s_pinMutex);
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
    if (s_connectionsReleased)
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

void httpObj::networkResp(DeviceHttpReply* reply)
{
    const auto it = m_pending.find(reply);
    if (it == m_pending.end())
        return; // timed out (and reported) already, or not ours
    const PendingApiRequest p = it.value();
    FinishedApiReply f;
    f.seq = ++m_finishedSeq;
    f.index = p.index;
    f.param = p.param;
    f.status = reply->status();
    f.tooLarge = reply->error() == DeviceHttpReply::TooLarge;
    if (f.tooLarge) {
        qCDebug(ztDebugLog) << __FUNCTION__ << __LINE__ << "answer over the cap given up:" << p.index;
    } else {
        // A failed request has no body (a cut one is no short answer).
        f.body = reply->body();
        f.downloadToken = reply->header("x-download-token");
        if (reply->error() != DeviceHttpReply::NoError)
            f.status = 0;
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
        p.reply->disconnect(this);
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
