#include "devicehttpclient.h"

#include "httpobj.h"
#include "zttimescale.h"
#include "ztdebuglog.h"

#include <QCryptographicHash>
#include <QHash>
#include <QHostAddress>
#include <QMetaObject>
#include <QPointer>
#include <QQueue>
#include <QRandomGenerator>
#include <QSet>
#include <QTcpSocket>
#include <QThread>

#include <condition_variable>
#include <functional>
#include <mutex>
#include <vector>
#include <QTimer>

#ifdef __GLIBC__
#include <malloc.h>
#endif

#include <openssl/err.h>
#include <openssl/ssl.h>
#include <openssl/x509.h>

namespace {

// A status line and headers longer than this are no device's answer.
constexpr int kMaxHeadBytes = 64 * 1024;
// Key exchange groups offered to a device, fastest first: the system's
// default order may put P-384 first, about ten times X25519's CPU per
// handshake. Groups the TLS library lacks are left out.
constexpr const char* kKeyExchangeGroups[] = {"X25519", "P-256", "P-384", "P-521"};

QByteArray headerOf(const QList<QPair<QByteArray, QByteArray>>& headers, const QByteArray& name)
{
    const QByteArray lower = name.toLower();
    for (const auto& h : headers)
        if (h.first.toLower() == lower)
            return h.second;
    return QByteArray();
}

bool hasLineBreak(const QByteArray& text)
{
    return text.contains('\r') || text.contains('\n');
}

QByteArray quoted(const QByteArray& value)
{
    QByteArray out = "\"";
    for (char c : value) {
        if (c == '"' || c == '\\')
            out += '\\';
        out += c;
    }
    return out + '"';
}

// The parameters after a challenge's scheme word: name=token or
// name="quoted", comma separated; names in lower case.
QHash<QByteArray, QByteArray> challengeParams(const QByteArray& text)
{
    QHash<QByteArray, QByteArray> out;
    int i = 0;
    const int n = text.size();
    while (i < n) {
        while (i < n && (text[i] == ' ' || text[i] == '\t' || text[i] == ','))
            ++i;
        const int nameStart = i;
        while (i < n && text[i] != '=' && text[i] != ',' && text[i] != ' ')
            ++i;
        const QByteArray name = text.mid(nameStart, i - nameStart).toLower();
        while (i < n && text[i] == ' ')
            ++i;
        if (i >= n || text[i] != '=') {
            continue;
        }
        ++i;
        while (i < n && text[i] == ' ')
            ++i;
        QByteArray value;
        if (i < n && text[i] == '"') {
            for (++i; i < n && text[i] != '"'; ++i) {
                if (text[i] == '\\' && i + 1 < n)
                    ++i;
                value += text[i];
            }
            ++i;
        } else {
            const int start = i;
            while (i < n && text[i] != ',')
                ++i;
            value = text.mid(start, i - start).trimmed();
        }
        if (!name.isEmpty() && !out.contains(name))
            out.insert(name, value);
    }
    return out;
}

QByteArray md5Hex(const QByteArray& in)
{
    return QCryptographicHash::hash(in, QCryptographicHash::Md5).toHex();
}

// What a connection learned from the challenge it answered last, to send
// the same account with the next request before being asked again.
struct KnownChallenge {
    bool valid = false;
    bool digest = false;
    QHash<QByteArray, QByteArray> params;
    quint32 count = 0; // the nonce's uses
    QString user;
    QString password;
};

// The Authorization value answering a challenge, empty when none of the
// offered ones can be answered (Digest MD5 with qop auth or none, Basic).
QByteArray authorization(KnownChallenge& known, const DeviceHttpRequest& r)
{
    const QByteArray user = r.user.toUtf8();
    const QByteArray password = r.password.toUtf8();
    if (!known.digest)
        return "Basic " + (user + ':' + password).toBase64();
    const QHash<QByteArray, QByteArray>& p = known.params;
    const QByteArray algorithm = p.value("algorithm", "MD5");
    if (algorithm.toUpper() != "MD5" || !p.contains("nonce"))
        return QByteArray();
    bool auth = false;
    if (p.contains("qop")) {
        for (const QByteArray& q : p.value("qop").split(','))
            auth = auth || q.trimmed().toLower() == "auth";
        if (!auth)
            return QByteArray();
    }
    const QByteArray realm = p.value("realm");
    const QByteArray nonce = p.value("nonce");
    const QByteArray ha1 = md5Hex(user + ':' + realm + ':' + password);
    const QByteArray ha2 = md5Hex(r.method + ':' + r.target);
    QByteArray out = "Digest username=" + quoted(user) + ", realm=" + quoted(realm) + ", nonce=" + quoted(nonce)
                     + ", uri=" + quoted(r.target) + ", algorithm=MD5";
    if (auth) {
        const QByteArray nc = QByteArray::number(++known.count, 16).rightJustified(8, '0');
        const quint64 random[2] = {QRandomGenerator::system()->generate64(), QRandomGenerator::system()->generate64()};
        const QByteArray cnonce =
            QByteArray(reinterpret_cast<const char*>(random), int(sizeof random)).toHex();
        out += ", response=" + quoted(md5Hex(ha1 + ':' + nonce + ':' + nc + ':' + cnonce + ":auth:" + ha2))
               + ", qop=auth, nc=" + nc + ", cnonce=" + quoted(cnonce);
    } else {
        out += ", response=" + quoted(md5Hex(ha1 + ':' + nonce + ':' + ha2));
    }
    if (p.contains("opaque"))
        out += ", opaque=" + quoted(p.value("opaque"));
    return out;
}

// The challenge of a 401 to answer: Digest preferred over Basic.
bool readChallenge(const QList<QPair<QByteArray, QByteArray>>& headers, KnownChallenge* out)
{
    bool basic = false;
    for (const auto& h : headers) {
        if (h.first.toLower() != "www-authenticate")
            continue;
        const QByteArray v = h.second.trimmed();
        const int space = v.indexOf(' ');
        const QByteArray scheme = (space < 0 ? v : v.left(space)).toLower();
        if (scheme == "digest") {
            out->valid = true;
            out->digest = true;
            out->params = challengeParams(v.mid(space + 1));
            out->count = 0;
            return true;
        }
        basic = basic || scheme == "basic";
    }
    if (!basic)
        return false;
    out->valid = true;
    out->digest = false;
    out->params.clear();
    return true;
}

} // namespace

class DeviceHttpConnection;

// A request on the worker thread, from its post to its outcome.
struct DeviceHttpJob {
    quint64 id = 0;
    DeviceHttpRequest m_request;
    DeviceHttpConnection* m_connection = nullptr;
    QList<QPair<QByteArray, QByteArray>> m_headers;
    QByteArray m_body;
    QByteArray m_authorization; // of the answer to a challenge
    int m_status = 0;
    int m_challenges = 0;
    bool m_retried = false;     // sent again after a kept connection closed

    QByteArray header(const QByteArray& name) const { return headerOf(m_headers, name); }
    // Posts the outcome to the reply on the main thread; the job goes.
    void finish(DeviceHttpReply::Error error);
};

// One TCP connection to a device, TLS through memory buffers when HTTPS.
class DeviceHttpConnection : public QObject
{
public:
    DeviceHttpConnection(const QString& key, const DeviceHttpRequest& r);
    ~DeviceHttpConnection() override;

    const QString& key() const { return m_key; }
    bool idle() const { return !m_reply && !m_closed; }
    // Takes the reply's request and sends it as soon as the connection stands.
    void start(DeviceHttpJob* reply);
    // The current reply was aborted: the connection is closed.
    void drop(DeviceHttpJob* reply);
    void close();

private:
    enum class Phase { StatusLine, Headers, Body, ToClose, ChunkSize, ChunkData, ChunkEnd, Trailers };

    void onConnected();
    void onReadyRead();
    void onClosed();
    // Runs the handshake, then reads what the TLS layer decrypted.
    void pumpTls();
    void flushTls();
    void writeRequest();
    void feed(const QByteArray& data);
    // Parses what is buffered; false once the reply ended or the connection failed.
    bool parse();
    bool headersDone();
    void complete();
    void fail(DeviceHttpReply::Error error);
    void resetReply();

    QString m_key;
    bool m_https = false;
    QString m_host;
    int m_port = 0;
    QTcpSocket* m_socket = nullptr;
    SSL* m_ssl = nullptr;
    BIO* m_in = nullptr;  // bytes from the device, for the TLS layer
    BIO* m_out = nullptr; // bytes from the TLS layer, for the device
    bool m_ready = false; // connected, handshaken and its certificate accepted
    bool m_closed = false;
    bool m_started = false;
    int m_served = 0;     // replies completed on it
    QTimer m_idle;
    KnownChallenge m_known;
    bool m_knownWorked = false;

    DeviceHttpJob* m_reply = nullptr;
    bool m_replyBytes = false; // a byte of the current reply came
    QByteArray m_buffer;
    Phase m_phase = Phase::StatusLine;
    int m_headBytes = 0;
    bool m_keepAlive = true;
    qint64 m_remaining = 0;
};

struct DeviceHttpPool {
    QHash<QString, QList<DeviceHttpConnection*>> connections;
    QHash<QString, QQueue<DeviceHttpJob*>> waiting;
    QHash<quint64, DeviceHttpJob*> unfinished;
    QList<DeviceHttpJob*> ended; // deleted once the handling at hand returned
    bool cleanupPending = false;
    QObject* worker = nullptr;   // the worker thread's own object
    QSet<DeviceHttpConnection*> all; // also those closed, until deleted
    SSL_CTX* context = nullptr;

    static DeviceHttpPool& get()
    {
        // Never destroyed: a reply may be deleted after the program's statics.
        static auto* pool = new DeviceHttpPool;
        return *pool;
    }
    static QString keyOf(const DeviceHttpRequest& r)
    {
        return (r.https ? QStringLiteral("https ") : QStringLiteral("http ")) + r.host.toLower() + QLatin1Char(' ')
               + QString::number(r.port);
    }
    SSL_CTX* tlsContext()
    {
        if (context)
            return context;
        context = SSL_CTX_new(TLS_client_method());
        if (!context)
            return nullptr;
        SSL_CTX_set_min_proto_version(context, TLS1_2_VERSION);
        // Devices carry self-signed certificates, checked against their pin.
        SSL_CTX_set_verify(context, SSL_VERIFY_NONE, nullptr);
        QByteArray groups;
        for (const char* g : kKeyExchangeGroups) {
            const QByteArray list = groups.isEmpty() ? QByteArray(g) : groups + ':' + g;
            if (SSL_CTX_set1_groups_list(context, list.constData()) == 1)
                groups = list;
            else
                ERR_clear_error();
        }
        // An idle kept connection holds no read or write buffer.
        SSL_CTX_set_mode(context, SSL_MODE_RELEASE_BUFFERS);
        return context;
    }
    // Gives the reply a connection: an idle kept one, a new one while the
    // host has room, or else its turn in the host's queue.
    void assign(DeviceHttpJob* reply)
    {
        const QString key = keyOf(reply->m_request);
        QList<DeviceHttpConnection*>& list = connections[key];
        for (DeviceHttpConnection* c : list)
            if (c->idle()) {
                c->start(reply);
                return;
            }
        if (list.size() < DeviceHttpClient::kConnectionsPerHost) {
            auto* c = new DeviceHttpConnection(key, reply->m_request);
            list.append(c);
            c->start(reply);
            return;
        }
        waiting[key].enqueue(reply);
    }
    // c is idle again (or gone, when closed): the host's next waiting request.
    void next(const QString& key)
    {
        auto it = waiting.find(key);
        if (it == waiting.end())
            return;
        if (it->isEmpty()) {
            waiting.erase(it);
            return;
        }
        DeviceHttpJob* r = it->dequeue();
        if (it->isEmpty())
            waiting.erase(it);
        assign(r);
    }
    void add(quint64 id, const DeviceHttpRequest& request)
    {
        auto* job = new DeviceHttpJob;
        job->id = id;
        job->m_request = request;
        unfinished.insert(id, job);
        assign(job);
    }
    // The reply was aborted or deleted: nothing more of it is sent, and its
    // connection is closed when it was on one.
    void cancel(quint64 id)
    {
        DeviceHttpJob* job = unfinished.take(id);
        if (!job)
            return;
        if (DeviceHttpConnection* c = job->m_connection) {
            job->m_connection = nullptr;
            c->drop(job);
        } else {
            auto it = waiting.find(keyOf(job->m_request));
            if (it != waiting.end())
                it->removeAll(job);
        }
        endLater(job);
    }
    // A connection's handling may still hold the job it just ended.
    void endLater(DeviceHttpJob* job)
    {
        ended.append(job);
        if (cleanupPending)
            return;
        cleanupPending = true;
        QMetaObject::invokeMethod(
            worker,
            [this] {
                cleanupPending = false;
                qDeleteAll(ended);
                ended.clear();
            },
            Qt::QueuedConnection);
    }
    void closeAll();
    void remove(DeviceHttpConnection* c)
    {
        auto it = connections.find(c->key());
        if (it == connections.end())
            return;
        it->removeAll(c);
        if (it->isEmpty())
            connections.erase(it);
        if (connections.isEmpty())
            trimSoon();
    }
    // The last connection closed: a moment later, once it is deleted, the
    // allocator gives its pages back; without a trim the buffers of a burst
    // of connections stay resident.
    void trimSoon()
    {
#ifdef __GLIBC__
        if (trimPending)
            return;
        trimPending = true;
        QTimer::singleShot(200, worker, [this] {
            trimPending = false;
            if (connections.isEmpty())
                ::malloc_trim(0);
        });
#endif
    }
    bool trimPending = false;
};


// What the worker posts back to a reply.
struct DeviceHttpOutcome {
    DeviceHttpReply::Error error = DeviceHttpReply::NoError;
    int status = 0;
    QList<QPair<QByteArray, QByteArray>> headers;
    QByteArray body;
};

namespace {

// Work handed from one thread to the other: a queue of our own under a
// std::mutex, the posted event only waking the other side (its queue's
// locks are inside Qt, where ThreadSanitizer sees no order).
struct HandOff {
    std::mutex mutex;
    std::vector<std::function<void()>> work;
};

HandOff& toWorker()
{
    static auto* h = new HandOff;
    return *h;
}

HandOff& toMain()
{
    static auto* h = new HandOff;
    return *h;
}

void runHandedOff(HandOff& h)
{
    std::vector<std::function<void()>> work;
    {
        std::lock_guard<std::mutex> lock(h.mutex);
        work.swap(h.work);
    }
    for (auto& f : work)
        f();
}

// Runs what was handed to its side. Woken by name: the wake-up event is
// made and freed inside Qt, nothing of ours crosses in it.
class HandOffRunner : public QObject
{
    Q_OBJECT
public:
    explicit HandOffRunner(HandOff* h)
        : m_handOff(h)
    {
    }
public slots:
    void runAll() { runHandedOff(*m_handOff); }

private:
    HandOff* m_handOff;
};

void handOff(HandOff& h, std::function<void()> f)
{
    std::lock_guard<std::mutex> lock(h.mutex);
    h.work.push_back(std::move(f));
}

// The worker: after its event loop, everything on it closes before the
// thread's end is told.
class DeviceHttpThread : public QThread
{
public:
    std::mutex mutex;
    std::condition_variable cv;
    bool ended = false;

protected:
    void run() override
    {
        exec();
        {
            std::lock_guard<std::mutex> lock(toWorker().mutex);
            toWorker().work.clear();
        }
        DeviceHttpPool::get().closeAll();
        std::lock_guard<std::mutex> lock(mutex);
        ended = true;
        cv.notify_all();
    }
};

// The main thread's side: the replies by id, and the worker thread.
struct MainSide {
    QHash<quint64, DeviceHttpReply*> replies;
    quint64 lastId = 0;
    DeviceHttpThread* thread = nullptr;
    QObject* worker = nullptr; // lives on the thread; its wake-ups go to it
};

MainSide& mainSide()
{
    // Never destroyed: a reply may be deleted after the program's statics.
    static auto* side = new MainSide;
    return *side;
}

// The main thread's object the outcomes' wake-ups go to; made before the
// first worker starts and never destroyed.
QObject* s_receiver = nullptr;

void postToWorker(std::function<void()> f)
{
    handOff(toWorker(), std::move(f));
    QMetaObject::invokeMethod(mainSide().worker, "runAll", Qt::QueuedConnection);
}

void postToMain(std::function<void()> f)
{
    handOff(toMain(), std::move(f));
    QMetaObject::invokeMethod(s_receiver, "runAll", Qt::QueuedConnection);
}

} // namespace

DeviceHttpReply::DeviceHttpReply(quint64 id)
    : m_id(id)
{
}

DeviceHttpReply::~DeviceHttpReply()
{
    abort();
}

QByteArray DeviceHttpReply::header(const QByteArray& name) const
{
    return headerOf(m_headers, name);
}

void DeviceHttpReply::abort()
{
    if (m_finished)
        return;
    m_finished = true;
    MainSide& side = mainSide();
    if (side.replies.remove(m_id) && side.worker) {
        const quint64 id = m_id;
        postToWorker([id] { DeviceHttpPool::get().cancel(id); });
    }
}

void DeviceHttpReply::deliver(quint64 id, const DeviceHttpOutcome& outcome)
{
    // Gone when aborted, deleted, or released since.
    DeviceHttpReply* r = mainSide().replies.take(id);
    if (!r)
        return;
    r->m_finished = true;
    r->m_error = outcome.error;
    r->m_status = outcome.status;
    r->m_headers = outcome.headers;
    r->m_body = outcome.error == NoError ? outcome.body : QByteArray();
    emit r->finished();
}

void DeviceHttpJob::finish(DeviceHttpReply::Error error)
{
    DeviceHttpPool& pool = DeviceHttpPool::get();
    if (pool.unfinished.value(id) != this)
        return;
    pool.unfinished.remove(id);
    m_connection = nullptr;
    DeviceHttpOutcome outcome;
    outcome.error = error;
    outcome.status = m_status;
    outcome.headers = m_headers;
    if (error == DeviceHttpReply::NoError)
        outcome.body = m_body;
    const quint64 replyId = id;
    // Reported from the main thread's event loop: a receiver posting again
    // or deleting the reply never runs inside a connection's handling.
    postToMain([replyId, outcome] { DeviceHttpReply::deliver(replyId, outcome); });
    pool.endLater(this);
}

void DeviceHttpPool::closeAll()
{
    waiting.clear();
    const QList<quint64> ids = unfinished.keys();
    for (quint64 id : ids)
        cancel(id);
    const QList<DeviceHttpConnection*> list = all.values();
    for (DeviceHttpConnection* c : list) {
        c->close();
        delete c;
    }
    connections.clear();
    waiting.clear();
    qDeleteAll(ended);
    ended.clear();
    cleanupPending = false;
    trimPending = false;
    if (context) {
        SSL_CTX_free(context);
        context = nullptr;
    }
}


DeviceHttpConnection::DeviceHttpConnection(const QString& key, const DeviceHttpRequest& r)
    : m_key(key)
    , m_https(r.https)
    , m_host(r.host)
    , m_port(r.port)
    , m_socket(new QTcpSocket(this))
{
    DeviceHttpPool::get().all.insert(this);
    m_idle.setSingleShot(true);
    m_idle.setInterval(int(ZtTimeScale::ms(DeviceHttpClient::kIdleCloseMs)));
    connect(&m_idle, &QTimer::timeout, this, [this] {
        if (idle())
            close();
    });
    connect(m_socket, &QTcpSocket::connected, this, [this] { onConnected(); });
    connect(m_socket, &QTcpSocket::readyRead, this, [this] { onReadyRead(); });
    connect(m_socket, &QTcpSocket::disconnected, this, [this] { onClosed(); });
    connect(m_socket, &QAbstractSocket::errorOccurred, this, [this] { onClosed(); });
}

DeviceHttpConnection::~DeviceHttpConnection()
{
    DeviceHttpPool::get().all.remove(this);
    if (m_ssl)
        SSL_free(m_ssl); // frees both buffers too
}

void DeviceHttpConnection::start(DeviceHttpJob* reply)
{
    m_idle.stop();
    m_reply = reply;
    reply->m_connection = this;
    resetReply();
    if (m_ready) {
        writeRequest();
    } else if (!m_started) {
        m_started = true;
        m_socket->connectToHost(m_host, quint16(m_port));
    }
}

void DeviceHttpConnection::drop(DeviceHttpJob* reply)
{
    if (m_reply == reply) {
        m_reply = nullptr;
        close();
    }
}

void DeviceHttpConnection::close()
{
    if (m_closed)
        return;
    m_closed = true;
    m_idle.stop();
    if (DeviceHttpJob* r = m_reply) {
        m_reply = nullptr;
        r->finish(DeviceHttpReply::NetworkError);
    }
    m_socket->disconnect(this);
    m_socket->abort();
    DeviceHttpPool::get().remove(this);
    deleteLater();
    DeviceHttpPool::get().next(m_key);
}

void DeviceHttpConnection::onConnected()
{
    m_socket->setSocketOption(QAbstractSocket::LowDelayOption, 1);
    if (!m_https) {
        m_ready = true;
        if (m_reply)
            writeRequest();
        return;
    }
    SSL_CTX* context = DeviceHttpPool::get().tlsContext();
    m_ssl = context ? SSL_new(context) : nullptr;
    if (!m_ssl) {
        fail(DeviceHttpReply::NetworkError);
        return;
    }
    m_in = BIO_new(BIO_s_mem());
    m_out = BIO_new(BIO_s_mem());
    SSL_set_bio(m_ssl, m_in, m_out);
    SSL_set_connect_state(m_ssl);
    if (QHostAddress(m_host).isNull())
        SSL_set_tlsext_host_name(m_ssl, m_host.toUtf8().constData());
    pumpTls();
}

void DeviceHttpConnection::onReadyRead()
{
    const QByteArray data = m_socket->readAll();
    if (!m_https) {
        feed(data);
        return;
    }
    if (!m_ssl)
        return;
    BIO_write(m_in, data.constData(), data.size());
    pumpTls();
}

void DeviceHttpConnection::pumpTls()
{
    if (!m_ready) {
        const int rc = SSL_do_handshake(m_ssl);
        flushTls();
        if (m_closed)
            return;
        if (rc != 1) {
            if (SSL_get_error(m_ssl, rc) != SSL_ERROR_WANT_READ) {
                ERR_clear_error();
                qCDebug(ztDebugLog) << "device TLS handshake failed:" << m_host << m_port;
                fail(DeviceHttpReply::NetworkError);
            }
            return;
        }
        // The certificate against its pin before any request byte.
        X509* cert = SSL_get1_peer_certificate(m_ssl);
        QByteArray der;
        if (cert) {
            const int len = i2d_X509(cert, nullptr);
            if (len > 0) {
                der.resize(len);
                auto* p = reinterpret_cast<unsigned char*>(der.data());
                i2d_X509(cert, &p);
            }
            X509_free(cert);
        }
        if (!httpObj::acceptPinnedCertificateDer(m_host, m_port, der)) {
            fail(DeviceHttpReply::NetworkError);
            return;
        }
        m_ready = true;
        if (m_reply)
            writeRequest();
        if (m_closed)
            return;
    }
    char buf[16384];
    for (;;) {
        const int n = SSL_read(m_ssl, buf, int(sizeof buf));
        if (n > 0) {
            feed(QByteArray(buf, n));
            if (m_closed || !m_ssl)
                return;
            continue;
        }
        const int error = SSL_get_error(m_ssl, n);
        ERR_clear_error();
        flushTls();
        if (error == SSL_ERROR_WANT_READ)
            return;
        // The device's close_notify or a broken record: the connection ends.
        onClosed();
        return;
    }
}

void DeviceHttpConnection::flushTls()
{
    char buf[16384];
    int n;
    while (!m_closed && (n = BIO_read(m_out, buf, int(sizeof buf))) > 0)
        m_socket->write(buf, n);
}

void DeviceHttpConnection::writeRequest()
{
    const DeviceHttpRequest& r = m_reply->m_request;
    // Sent again with the account of the last challenge answered here, as
    // long as that account is still the request's.
    if (m_reply->m_authorization.isEmpty() && m_known.valid && m_knownWorked && !r.user.isEmpty()
        && m_known.user == r.user
        && m_known.password == r.password)
        m_reply->m_authorization = authorization(m_known, r);
    const bool v6 = m_host.contains(QLatin1Char(':'));
    const bool defaultPort = m_port == (m_https ? 443 : 80);
    QByteArray out = r.method + ' ' + r.target + " HTTP/1.1\r\nHost: "
                     + (v6 ? '[' + m_host.toUtf8() + ']' : m_host.toUtf8())
                     + (defaultPort ? QByteArray() : ':' + QByteArray::number(m_port)) + "\r\n";
    if (r.method == "POST")
        out += "Content-Type: application/json\r\nContent-Length: " + QByteArray::number(r.body.size()) + "\r\n";
    out += r.closeAfter ? "Connection: close\r\n" : "Connection: keep-alive\r\n";
    for (const auto& h : r.headers)
        out += h.first + ": " + h.second + "\r\n";
    if (!m_reply->m_authorization.isEmpty())
        out += "Authorization: " + m_reply->m_authorization + "\r\n";
    out += "\r\n";
    if (r.method == "POST")
        out += r.body;
    if (!m_https) {
        m_socket->write(out);
        return;
    }
    if (SSL_write(m_ssl, out.constData(), out.size()) != out.size()) {
        ERR_clear_error();
        fail(DeviceHttpReply::NetworkError);
        return;
    }
    flushTls();
}

void DeviceHttpConnection::resetReply()
{
    m_phase = Phase::StatusLine;
    m_headBytes = 0;
    m_keepAlive = true;
    m_remaining = 0;
    m_replyBytes = false;
    if (m_reply) {
        m_reply->m_status = 0;
        m_reply->m_headers.clear();
        m_reply->m_body.clear();
    }
}

void DeviceHttpConnection::feed(const QByteArray& data)
{
    if (!m_reply) {
        // Nothing was asked: a device talking out of turn loses the connection.
        close();
        return;
    }
    m_replyBytes = true;
    m_buffer += data;
    parse();
}

bool DeviceHttpConnection::parse()
{
    DeviceHttpJob* r = m_reply;
    const qint64 cap = r->m_request.maxBytes;
    for (;;) {
        switch (m_phase) {
        case Phase::StatusLine:
        case Phase::Headers:
        case Phase::ChunkSize:
        case Phase::ChunkEnd:
        case Phase::Trailers: {
            const int end = m_buffer.indexOf('\n');
            if (end < 0) {
                if (m_headBytes + m_buffer.size() > kMaxHeadBytes) {
                    fail(DeviceHttpReply::NetworkError);
                    return false;
                }
                return true;
            }
            m_headBytes += end + 1;
            if (m_headBytes > kMaxHeadBytes) {
                fail(DeviceHttpReply::NetworkError);
                return false;
            }
            const QByteArray line = m_buffer.left(end).trimmed();
            m_buffer.remove(0, end + 1);
            if (m_phase == Phase::StatusLine) {
                const QList<QByteArray> parts = line.split(' ');
                bool ok = false;
                const int status = parts.size() >= 2 ? parts.at(1).toInt(&ok) : 0;
                if (!line.startsWith("HTTP/1.") || !ok || status < 100 || status > 999) {
                    fail(DeviceHttpReply::NetworkError);
                    return false;
                }
                r->m_status = status;
                m_keepAlive = !line.startsWith("HTTP/1.0");
                r->m_headers.clear();
                m_phase = Phase::Headers;
            } else if (m_phase == Phase::Headers) {
                if (line.isEmpty()) {
                    if (!headersDone())
                        return false;
                    continue;
                }
                const int colon = line.indexOf(':');
                if (colon <= 0) {
                    fail(DeviceHttpReply::NetworkError);
                    return false;
                }
                r->m_headers.append({line.left(colon).trimmed(), line.mid(colon + 1).trimmed()});
            } else if (m_phase == Phase::ChunkSize) {
                const int semicolon = line.indexOf(';');
                bool ok = false;
                const qint64 size = (semicolon < 0 ? line : line.left(semicolon)).trimmed().toLongLong(&ok, 16);
                if (!ok || size < 0) {
                    fail(DeviceHttpReply::NetworkError);
                    return false;
                }
                m_headBytes = 0;
                m_remaining = size;
                m_phase = size == 0 ? Phase::Trailers : Phase::ChunkData;
            } else if (m_phase == Phase::ChunkEnd) {
                if (!line.isEmpty()) {
                    fail(DeviceHttpReply::NetworkError);
                    return false;
                }
                m_phase = Phase::ChunkSize;
            } else if (line.isEmpty()) { // the trailers' end
                complete();
                return false;
            }
            break;
        }
        case Phase::Body:
        case Phase::ChunkData:
        case Phase::ToClose: {
            if (m_buffer.isEmpty() && m_remaining > 0)
                return true;
            const qint64 take = m_phase == Phase::ToClose ? m_buffer.size() : qMin<qint64>(m_remaining, m_buffer.size());
            r->m_body += m_buffer.left(int(take));
            m_buffer.remove(0, int(take));
            m_remaining -= take;
            if (cap >= 0 && r->m_body.size() > cap) {
                fail(DeviceHttpReply::TooLarge);
                return false;
            }
            if (m_phase == Phase::ToClose)
                return true;
            if (m_remaining > 0)
                return true;
            if (m_phase == Phase::ChunkData) {
                m_phase = Phase::ChunkEnd;
                break;
            }
            complete();
            return false;
        }
        }
    }
}

bool DeviceHttpConnection::headersDone()
{
    DeviceHttpJob* r = m_reply;
    if (r->m_status < 200) {
        // An interim answer (100 Continue): the real one follows.
        m_phase = Phase::StatusLine;
        return true;
    }
    for (const QByteArray& token : r->header("Connection").toLower().split(',')) {
        if (token.trimmed() == "close")
            m_keepAlive = false;
        else if (token.trimmed() == "keep-alive")
            m_keepAlive = true;
    }
    const qint64 cap = r->m_request.maxBytes;
    const bool chunked = r->header("Transfer-Encoding").toLower().contains("chunked");
    bool announced = false;
    const QByteArray lengthText = r->header("Content-Length");
    const qint64 length = lengthText.toLongLong(&announced);
    if (chunked) {
        m_headBytes = 0;
        m_phase = Phase::ChunkSize;
        return true;
    }
    if (r->m_status == 204 || r->m_status == 304) {
        complete();
        return false;
    }
    if (!lengthText.isEmpty()) {
        if (!announced || length < 0) {
            fail(DeviceHttpReply::NetworkError);
            return false;
        }
        if (cap >= 0 && length > cap) {
            fail(DeviceHttpReply::TooLarge);
            return false;
        }
        m_remaining = length;
        m_phase = Phase::Body;
        if (length == 0) {
            complete();
            return false;
        }
        return true;
    }
    m_keepAlive = false;
    m_phase = Phase::ToClose;
    return true;
}

void DeviceHttpConnection::complete()
{
    DeviceHttpJob* r = m_reply;
    const bool reusable = m_keepAlive && m_buffer.isEmpty() && !r->m_request.closeAfter;
    if (r->m_status == 401 && r->m_challenges++ == 0 && !r->m_request.user.isEmpty()) {
        KnownChallenge challenge;
        challenge.user = r->m_request.user;
        challenge.password = r->m_request.password;
        if (readChallenge(r->m_headers, &challenge)) {
            const QByteArray answer = authorization(challenge, r->m_request);
            if (!answer.isEmpty()) {
                r->m_authorization = answer;
                if (reusable) {
                    m_known = challenge;
                    m_knownWorked = false;
                    resetReply();
                    writeRequest();
                    return;
                }
                // Asked again over a new connection to the same origin.
                m_reply = nullptr;
                r->m_connection = nullptr;
                close();
                DeviceHttpPool::get().assign(r);
                return;
            }
        }
    }
    if (!r->m_authorization.isEmpty() && r->m_status != 401 && reusable) {
        m_known.user = r->m_request.user;
        m_known.password = r->m_request.password;
        m_knownWorked = true;
    } else if (r->m_status == 401) {
        m_knownWorked = false;
    }
    m_reply = nullptr;
    ++m_served;
    if (reusable) {
        m_idle.start();
        DeviceHttpPool::get().next(m_key);
    } else {
        close();
    }
    r->finish(DeviceHttpReply::NoError);
}

void DeviceHttpConnection::fail(DeviceHttpReply::Error error)
{
    DeviceHttpJob* r = m_reply;
    m_reply = nullptr;
    close();
    if (r)
        r->finish(error);
}

void DeviceHttpConnection::onClosed()
{
    if (m_closed)
        return;
    if (m_socket->bytesAvailable() > 0) {
        onReadyRead();
        if (m_closed)
            return;
    }
    DeviceHttpJob* r = m_reply;
    if (r && m_phase == Phase::ToClose) {
        complete();
        return;
    }
    if (r && (m_served > 0 || r->m_challenges > 0) && !m_replyBytes && !r->m_retried) {
        // A kept connection the device closed as the request went out:
        // asked once more over a new one.
        r->m_retried = true;
        r->m_connection = nullptr;
        m_reply = nullptr;
        close();
        DeviceHttpPool::get().assign(r);
        return;
    }
    // A reply cut before its end is a failure, never a short answer.
    fail(DeviceHttpReply::NetworkError);
}


namespace {

// Starts the worker thread when none runs (main thread).
QObject* worker()
{
    MainSide& side = mainSide();
    if (side.thread)
        return side.worker;
    if (!s_receiver)
        s_receiver = new HandOffRunner(&toMain());
    side.thread = new DeviceHttpThread;
    side.thread->setObjectName(QStringLiteral("device-http"));
    side.worker = new HandOffRunner(&toWorker());
    side.worker->moveToThread(side.thread);
    // Set before the thread starts, read only by it until it ends.
    DeviceHttpPool::get().worker = side.worker;
    side.thread->start();
    return side.worker;
}

} // namespace

namespace DeviceHttpClient {

DeviceHttpReply* send(const DeviceHttpRequest& request)
{
    MainSide& side = mainSide();
    worker();
    const quint64 id = ++side.lastId;
    auto* reply = new DeviceHttpReply(id);
    side.replies.insert(id, reply);
    bool bad = hasLineBreak(request.target) || hasLineBreak(request.method) || request.host.isEmpty()
               || request.host.contains(QLatin1Char('\r')) || request.host.contains(QLatin1Char('\n'))
               || request.port <= 0 || request.port > 65535;
    for (const auto& h : request.headers)
        bad = bad || hasLineBreak(h.first) || hasLineBreak(h.second) || h.first.contains(':');
    if (bad) {
        qCDebug(ztDebugLog) << "device request refused: a line break in its head";
        DeviceHttpOutcome outcome;
        outcome.error = DeviceHttpReply::NetworkError;
        postToMain([id, outcome] { DeviceHttpReply::deliver(id, outcome); });
        return reply;
    }
    postToWorker([id, request] { DeviceHttpPool::get().add(id, request); });
    return reply;
}

void releaseConnections()
{
    MainSide& side = mainSide();
    const QList<DeviceHttpReply*> replies = side.replies.values();
    side.replies.clear();
    for (DeviceHttpReply* r : replies) {
        r->m_finished = true;
        delete r;
    }
    if (!side.thread)
        return;
    // Everything on the worker closes before its thread ends.
    DeviceHttpThread* thread = side.thread;
    thread->quit();
    {
        std::unique_lock<std::mutex> lock(thread->mutex);
        thread->cv.wait(lock, [thread] { return thread->ended; });
    }
    thread->wait();
    delete side.worker;
    delete side.thread;
    side.worker = nullptr;
    side.thread = nullptr;
}

int openConnections()
{
    MainSide& side = mainSide();
    if (!side.thread)
        return 0;
    std::mutex mutex;
    std::condition_variable cv;
    bool done = false;
    int n = 0;
    postToWorker([&] {
        int count = 0;
        for (const auto& list : qAsConst(DeviceHttpPool::get().connections))
            count += list.size();
        std::lock_guard<std::mutex> lock(mutex);
        n = count;
        done = true;
        cv.notify_all();
    });
    std::unique_lock<std::mutex> lock(mutex);
    cv.wait(lock, [&] { return done; });
    return n;
}

} // namespace DeviceHttpClient

#include "devicehttpclient.moc"
