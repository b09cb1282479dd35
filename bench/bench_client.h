// The client's start-up the in-process client benchmarks share: the
// application folder, and the settings, language and database setup that
// the program's own start makes, in a temporary home.
#pragma once

#include "cxmllanguage.h"
#include "databasework.h"
#include "deviceiteminfo.h"
#include "globalarg.h"
#include "model_servicelocator.h"
#include "ztdbsettings.h"
#include "ztsdkguard.h"
#include "ztstartup.h"
#include "ztuser.h"

#include <QAuthenticator>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QEventLoop>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QProcess>
#include <QSettings>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

// ZT_APP_DIR, or the build's application folder beside bin/.
inline QString appDir()
{
    const QByteArray env = qgetenv("ZT_APP_DIR");
    return env.isEmpty() ? QCoreApplication::applicationDirPath() + "/../app" : QString::fromLocal8Bit(env);
}

// Before the QApplication: the offscreen platform unless one is named, and
// HOME in root, where the client's start writes its zentor/ tree.
inline void useBenchHome(const QTemporaryDir& root)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    qputenv("HOME", QFile::encodeName(root.path()));
}

// After the QApplication: the application folder's plugins and language,
// the program's name and its settings file, as the program's start names
// them.
inline void useClientFiles(const QString& settings)
{
    QCoreApplication::addLibraryPath(appDir() + "/plugins");
    GlobalArg::programName() = QStringLiteral("zentor");
    GlobalArg::settingConfigPath() = settings;
    ZTDbSettings::setFileName(settings);
    InitXmlLanguage(appDir() + "/Language/ENU.xml");
}

// After the QApplication: a settings file in root from the application
// folder's, the plugins, program name and language. False (said on stderr)
// without the demo database or the sqlcipher tool.
inline bool startClientIn(const QTemporaryDir& root)
{
    if (!QFile::exists(appDir() + "/base.db") || QStandardPaths::findExecutable("sqlcipher").isEmpty()) {
        std::fprintf(stderr, "needs %s/base.db and the sqlcipher tool\n", qPrintable(appDir()));
        return false;
    }
    const QString settings = root.filePath("zentor.ini");
    QFile::copy(appDir() + "/zentor.ini", settings);
    QFile::setPermissions(settings, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    {
        QSettings s(settings, QSettings::IniFormat);
        s.setValue(ZTDbSettings::kIterationsName, 1000);
    }
    useClientFiles(settings);
    ZtStartup::takeShortTurns(); // as the program's start does
    return true;
}

// Qt's debug and info lines are not the benchmark's output.
inline void quietMessages(QtMsgType type, const QMessageLogContext&, const QString& msg)
{
    if (type != QtInfoMsg && type != QtDebugMsg)
        std::fprintf(stderr, "%s\n", qPrintable(msg));
}

// A database template of the application folder, copied for its owner only.
inline bool copyTemplate(const QString& name, const QString& to)
{
    if (!QFile::copy(appDir() + "/" + name, to))
        return false;
    return QFile::setPermissions(to, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
}

// The base and alarm databases, fresh from the application folder's
// templates, in root.
inline bool copyClientDatabases(const QTemporaryDir& root)
{
    if (!copyTemplate("base.db", root.filePath("base.db")) || !copyTemplate("Alarm.db", root.filePath("Alarm.db"))) {
        std::fprintf(stderr, "cannot copy the database templates\n");
        return false;
    }
    return true;
}

// The base and alarm databases in root opened as the program's start opens them.
inline bool openCopiedClientDatabases(const QTemporaryDir& root)
{
    DataBaseWrap* base = DataBaseWrap::getSqlDB("base");
    base->setPwdExist(true);
    base->setDBpath(root.filePath("base.db"));
    DataBaseWrap* alarmDb = DataBaseWrap::getSqlDB("Alarm");
    alarmDb->setDBpath(root.filePath("Alarm.db"));
    if (!base->isDBOpen() || !alarmDb->isDBOpen()) {
        std::fprintf(stderr, "cannot open the databases\n");
        return false;
    }
    return true;
}

// The base and alarm databases, fresh from the templates, opened in root.
inline bool openClientDatabases(const QTemporaryDir& root)
{
    return copyClientDatabases(root) && openCopiedClientDatabases(root);
}

// The 99th percentile of a sample (0 for none).
inline double p99(std::vector<double> v)
{
    if (v.empty())
        return 0;
    std::sort(v.begin(), v.end());
    return v[std::min(v.size() - 1, size_t(v.size() * 0.99))];
}

// The registry's services on open databases, as the program's start makes
// them; with an administrator when asked (the account-login mode).
inline void startServices(bool asAdministrator)
{
    Model_ServiceLocator::repairDB();
    auto* registry = new Model_ServiceLocator(nullptr);
    Model_ServiceLocator::m_pthis = registry;
    Model_ServiceLocator::zt_nLoginType = 0;
    Model_ServiceLocator::createUserServices();
    if (asAdministrator) {
        static ZTUser admin;
        admin.ID = 1;
        admin.Name = QStringLiteral("admin");
        admin.Type = 0;
        Model_ServiceLocator::setCurUser(&admin);
    }
    Model_ServiceLocator::createServices();
}

// The client's start with its databases and services, as the program's own
// start makes them, an administrator logged in; Qt's debug lines kept out of
// the output. False (said on stderr) when something is missing.
inline bool startClientServices(const QTemporaryDir& root)
{
    qInstallMessageHandler(quietMessages);
    if (!startClientIn(root) || !openClientDatabases(root))
        return false;
    startServices(true);
    return true;
}

// The event loop for ms milliseconds.
inline void runFor(int ms)
{
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

// Runs the event loop until f() holds, false after ms milliseconds.
template <class F>
bool waitFor(F f, int ms, int stepMs = 20)
{
    QElapsedTimer t;
    t.start();
    while (!f()) {
        if (t.elapsed() > ms)
            return false;
        runFor(stepMs);
    }
    return true;
}

// Seconds of media ffprobe reads in a file, -1 when it cannot read it.
inline double probeSeconds(const QString& path)
{
    QProcess probe;
    probe.start("ffprobe", {"-v", "error", "-show_entries", "format=duration", "-of", "csv=p=0", path});
    if (!probe.waitForFinished(60000) || probe.exitCode() != 0)
        return -1;
    bool ok = false;
    const double d = QString::fromUtf8(probe.readAllStandardOutput()).trimmed().toDouble(&ok);
    return ok ? d : -1;
}

DeviceObjectHost* registryDeviceHost(); // ztdevicehost.cpp

// The device of device-login mode on a simulated recorder on loopback, as the
// login dialog makes it, its login started (after startServices).
inline DeviceIteminfo* loginSimulatedRecorder(const std::string& user, const std::string& password, int port)
{
    ZtSdkGuard::initAll();
    DeviceIteminfo::s_host = registryDeviceHost();
    Model_ServiceLocator::zt_nLoginType = 1;
    Model_ServiceLocator::reSetDevLogin();
    DeviceIteminfo* device = Model_ServiceLocator::getDevForDevLogin();
    device->CreateConnection();
    device->m_ID = 1;
    device->m_FactoryType = VendorType_ZT;
    device->m_User = QString::fromStdString(user);
    device->m_Password = QString::fromStdString(password);
    device->m_EnableHttpCheck = false;
    device->m_Port = device->m_MediaPort = port;
    device->m_Address = QStringLiteral("127.0.0.1");
    device->login(false, true, QString());
    return device;
}

// The HTTP API session of a simulated device on loopback (its cookie and
// CSRF token), opened as the device object's login follow-ups open it;
// empty when the login failed.
struct HttpApiSession {
    QString cookie, token;
};

inline HttpApiSession loginHttpApi(int port)
{
    QNetworkAccessManager net;
    QObject::connect(&net, &QNetworkAccessManager::authenticationRequired, [](QNetworkReply*, QAuthenticator* a) {
        a->setUser(QStringLiteral("admin"));
        a->setPassword(QStringLiteral("123456"));
    });
    QNetworkRequest request(QUrl(QStringLiteral("http://127.0.0.1:%1/API/Web/Login").arg(port)));
    request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArray("application/json"));
    QNetworkReply* reply = net.post(request, QByteArray("{}"));
    waitFor([reply] { return reply->isFinished(); }, 20000, 1);
    HttpApiSession s;
    const QByteArray cookie = reply->rawHeader("Set-Cookie");
    s.cookie = QString::fromLatin1(cookie.left(cookie.indexOf(';')));
    s.token = QString::fromLatin1(reply->rawHeader("X-csrftoken"));
    reply->deleteLater();
    return s;
}

// The outside reference of the HTTP-API pages, inside this process: a plain
// keep-alive HTTP/1.1 client over a blocking socket posting a JSON body with
// the session's headers, as curl would, and the reply parsed whole by Qt's
// JSON reader, as a script would; no process start is in its time. One
// connection, opened at the first post.
class PlainJsonPoster
{
public:
    PlainJsonPoster(int port, HttpApiSession s) : m_port(port), m_session(std::move(s)) {}
    ~PlainJsonPoster() { drop(); }
    PlainJsonPoster(const PlainJsonPoster&) = delete;
    PlainJsonPoster& operator=(const PlainJsonPoster&) = delete;

    // The reply's JSON object, or an empty one (said on stderr) on failure.
    QJsonObject post(const QString& path, const QJsonObject& body)
    {
        for (int attempt = 0; attempt < 2; ++attempt) {
            if (m_fd < 0 && !open())
                return {};
            QByteArray reply;
            if (exchange(path, QJsonDocument(body).toJson(QJsonDocument::Compact), &reply))
                return QJsonDocument::fromJson(reply).object();
            drop(); // the server closed a kept connection: once more on a new one
        }
        std::fprintf(stderr, "the reference post to %s failed\n", qPrintable(path));
        return {};
    }

private:
    bool open()
    {
        m_fd = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_port = htons(uint16_t(m_port));
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        if (m_fd < 0 || ::connect(m_fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) {
            drop();
            return false;
        }
        const int one = 1;
        ::setsockopt(m_fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
        return true;
    }
    void drop()
    {
        if (m_fd >= 0)
            ::close(m_fd);
        m_fd = -1;
        m_buffer.clear();
    }
    bool readMore()
    {
        char chunk[65536];
        const ssize_t n = ::recv(m_fd, chunk, sizeof chunk, 0);
        if (n <= 0)
            return false;
        m_buffer.append(chunk, int(n));
        return true;
    }
    bool exchange(const QString& path, const QByteArray& body, QByteArray* reply)
    {
        QByteArray request = "POST " + path.toUtf8() + " HTTP/1.1\r\nHost: 127.0.0.1:" + QByteArray::number(m_port) +
                             "\r\nCookie: " + m_session.cookie.toUtf8() + "\r\nX-csrftoken: " +
                             m_session.token.toUtf8() +
                             "\r\nContent-Type: application/json\r\nConnection: keep-alive\r\nContent-Length: " +
                             QByteArray::number(body.size()) + "\r\n\r\n" + body;
        for (qsizetype sent = 0; sent < request.size();) {
            const ssize_t n = ::send(m_fd, request.constData() + sent, size_t(request.size() - sent), MSG_NOSIGNAL);
            if (n <= 0)
                return false;
            sent += n;
        }
        int headEnd;
        while ((headEnd = m_buffer.indexOf("\r\n\r\n")) < 0)
            if (!readMore())
                return false;
        const QByteArray head = m_buffer.left(headEnd).toLower();
        m_buffer.remove(0, headEnd + 4);
        const int at = head.indexOf("content-length:");
        if (at >= 0) {
            const int end = head.indexOf("\r\n", at);
            const qsizetype length = head.mid(at + 15, end < 0 ? -1 : end - at - 15).trimmed().toLongLong();
            while (m_buffer.size() < length)
                if (!readMore())
                    return false;
            *reply = m_buffer.left(int(length));
            m_buffer.remove(0, int(length));
        } else if (head.contains("transfer-encoding: chunked")) {
            reply->clear();
            for (;;) {
                int line;
                while ((line = m_buffer.indexOf("\r\n")) < 0)
                    if (!readMore())
                        return false;
                const qsizetype size = m_buffer.left(line).trimmed().toLongLong(nullptr, 16);
                while (m_buffer.size() < line + 2 + size + 2)
                    if (!readMore())
                        return false;
                reply->append(m_buffer.mid(line + 2, int(size)));
                m_buffer.remove(0, int(line + 2 + size + 2));
                if (size == 0)
                    break;
            }
        } else {
            while (readMore()) {
            }
            *reply = m_buffer;
            drop(); // read to its close
        }
        return true;
    }

    int m_port;
    HttpApiSession m_session;
    int m_fd = -1;
    QByteArray m_buffer;
};

// A thread posting an event to this object every 10 ms; while `sink` is
// set, the main thread records there how late each arrives (ms).
class EventProbe : public QObject
{
public:
    EventProbe()
    {
        m_clock.start();
        m_thread = std::thread([this] {
            auto next = std::chrono::steady_clock::now();
            while (!m_stop) {
                next += std::chrono::milliseconds(10);
                std::this_thread::sleep_until(next);
                QCoreApplication::postEvent(this, new Posted(m_clock.nsecsElapsed()));
            }
        });
    }
    ~EventProbe() override { stop(); }
    void stop()
    {
        m_stop = true;
        if (m_thread.joinable())
            m_thread.join();
    }

    std::vector<double>* sink = nullptr;

    // Records from now on: events posted before (while the main thread was
    // held by something not measured) are not counted.
    void record(std::vector<double>* to)
    {
        m_since = m_clock.nsecsElapsed();
        sink = to;
    }

protected:
    void customEvent(QEvent* e) override
    {
        if (e->type() == kType && sink && static_cast<Posted*>(e)->postedNs >= m_since)
            sink->push_back((m_clock.nsecsElapsed() - static_cast<Posted*>(e)->postedNs) / 1e6);
    }

private:
    static constexpr QEvent::Type kType = QEvent::Type(QEvent::User + 741);
    struct Posted : QEvent {
        explicit Posted(qint64 ns) : QEvent(kType), postedNs(ns) {}
        qint64 postedNs;
    };
    QElapsedTimer m_clock;
    qint64 m_since = 0;
    std::atomic<bool> m_stop{false};
    std::thread m_thread;
};
