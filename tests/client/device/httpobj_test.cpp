// The device HTTP API client against the simulator's HTTP API on loopback:
// the three results and the keys it adds (large answers too), the download
// text of index 136, large answers in the order they finished,
// one signal per request (none for a late reply), idle connections closed
// each after its idle time, a burst's as their replies end,
// the PTZ flag across replies and time-outs, requests waiting for a slow
// HTTPS set-up, the session headers over HTTP and HTTPS (and the key
// exchange of HTTPS), the
// certificate pinned on first use and a changed one refused, a kept
// connection sending each request at once, a login's follow-ups over one
// connection, challenges
// answered once and only for the posted origin, redirects not followed;
// against a peer of scripted bytes, the body forms, cut answers, kept and
// closed connections, a header line break refused and the cap.
#include "deviceiteminfo.h"
#include "httpobj.h"
#include "inprocess_test.h"
#include "zttimescale.h"
#include "zt_devsim/devsim.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTcpSocket>
#include <QUrl>

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <dirent.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <memory>

namespace {

using zt_devsim::HttpScriptedAnswer;

// Seconds no loaded machine reaches, even shortened by the time scale.
constexpr int kNoTimeOut = 600;

struct Fixture {
    std::unique_ptr<zt_devsim::Device> dev;
    DeviceIteminfo device{false, nullptr};
    httpObj* http = nullptr;

    explicit Fixture(int isHttps = 0)
    {
        dev = std::make_unique<zt_devsim::Device>(zt_devsim::DeviceConfig());
        device.m_IsHttps = isHttps;
        device.m_HttpIp = QStringLiteral("127.0.0.1");
        device.m_HttpPort = dev->port();
        device.m_Address = QStringLiteral("127.0.0.1");
        device.m_Port = dev->port();
        device.m_Httptoken = QStringLiteral("csrf-4711");
        device.m_Cookie = QStringLiteral("session=c00k1e");
        device.m_User = QString::fromStdString(dev->config().user);
        device.m_Password = QString::fromStdString(dev->config().password);
        http = device.httpClient();
    }
    void answer(const char* path, int status, const std::string& body,
                std::vector<std::pair<std::string, std::string>> headers = {}, int delayMs = 0,
                HttpScriptedAnswer::Auth auth = HttpScriptedAnswer::Auth::None)
    {
        HttpScriptedAnswer a;
        a.status = status;
        a.body = body;
        a.headers = std::move(headers);
        a.delay_ms = delayMs;
        a.auth = auth;
        dev->set_http_answer(path, a);
    }
    std::vector<zt_devsim::HttpRequestRecord> requests(const std::string& path) const
    {
        std::vector<zt_devsim::HttpRequestRecord> out;
        for (const auto& r : dev->http_requests())
            if (r.target.compare(0, path.size(), path) == 0)
                out.push_back(r);
        return out;
    }
};

struct Answer {
    int index;
    QJsonObject reply;
    int result;
    qint64 param;
};

// Every signal of the client, in order.
struct Replies {
    QList<Answer> got;
    QObject ctx;
    explicit Replies(httpObj* h)
    {
        QObject::connect(h, &httpObj::HttpResp, &ctx,
                         [this](int i, QJsonObject o, int r) { got << Answer{i, o, r, 0}; });
        QObject::connect(h, &httpObj::httpRespWithParam, &ctx,
                         [this](int i, QJsonObject o, int r, qint64 p) { got << Answer{i, o, r, p}; });
    }
    bool waitFor(int n, int ms = 20000)
    {
        return clienttest::waitFor([&] { return got.size() >= n; }, ms);
    }
};

QJsonObject json(const char* text)
{
    return QJsonDocument::fromJson(text).object();
}

// An object of about twice the size read off the main thread.
std::string largeObject()
{
    std::string out = "{\"data\":[";
    for (int i = 0; out.size() < size_t(2 * httpObj::kReadAwayBytes); ++i)
        out += (i ? ",{\"UUId\":" : "{\"UUId\":") + std::to_string(i) + ",\"Name\":\"face " + std::to_string(i) + "\"}";
    return out + "]}";
}

QJsonObject largeObjectRead(int index, const char* token)
{
    QJsonObject o = QJsonDocument::fromJson(QByteArray::fromStdString(largeObject())).object();
    o.insert("currentIndex", index);
    o.insert("htt_status", 200);
    o.insert("x-download-token", token);
    return o;
}

// TCP_NODELAY of each socket of this process connected to 127.0.0.1:port.
std::vector<int> noDelayOfConnectionsTo(int port)
{
    std::vector<int> out;
    DIR* dir = ::opendir("/proc/self/fd");
    if (!dir)
        return out;
    while (dirent* e = ::readdir(dir)) {
        const int fd = std::atoi(e->d_name);
        sockaddr_in peer{};
        socklen_t len = sizeof peer;
        if (fd <= 2 || ::getpeername(fd, reinterpret_cast<sockaddr*>(&peer), &len) != 0 || peer.sin_family != AF_INET
            || ntohs(peer.sin_port) != port || peer.sin_addr.s_addr != htonl(INADDR_LOOPBACK))
            continue;
        int on = 0;
        len = sizeof on;
        if (::getsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &on, &len) == 0)
            out.push_back(on);
    }
    ::closedir(dir);
    return out;
}

// Threads of this process whose name starts with prefix.
int threadsNamed(const QByteArray& prefix)
{
    int n = 0;
    DIR* dir = ::opendir("/proc/self/task");
    if (!dir)
        return -1;
    while (dirent* e = ::readdir(dir)) {
        if (e->d_name[0] == '.')
            continue;
        QFile comm(QStringLiteral("/proc/self/task/%1/comm").arg(QString::fromLatin1(e->d_name)));
        if (comm.open(QIODevice::ReadOnly) && comm.readAll().startsWith(prefix))
            ++n;
    }
    ::closedir(dir);
    return n;
}

// Threads of this process that a network manager runs its HTTP in.
int networkThreads()
{
    return threadsNamed("QNetworkAccessM");
}

// The device HTTP client's worker threads.
int deviceHttpThreads()
{
    return threadsNamed("device-http");
}

// {"k0":{"x":1},"k1":1,...,"k<n-1>":1} and, when twice, "k0":{"x":2} again at the end.
std::string manyKeys(int n, bool twice)
{
    std::string t = "{\"k0\":{\"x\":1}";
    for (int i = 1; i < n; ++i)
        t += ",\"k" + std::to_string(i) + "\":1";
    if (twice)
        t += ",\"k0\":{\"x\":2}";
    return t + "}";
}

// What the client reads of manyKeys(n, true) with the keys it adds.
QJsonObject manyKeysRead(int n, int index)
{
    QJsonObject o{{"k0", QJsonObject{{"x", 2}}}, {"currentIndex", index}, {"htt_status", 200}, {"x-download-token", ""}};
    for (int i = 1; i < n; ++i)
        o.insert(QStringLiteral("k%1").arg(i), 1);
    return o;
}

} // namespace

TEST(HttpObj, ResultsAndTheKeysItAdds)
{
    struct Case {
        const char* name;
        int status;
        std::string body;
        std::vector<std::pair<std::string, std::string>> headers;
        int index;
        int result;
        QJsonObject expect;
    } cases[] = {
        {"JSON object", 200, R"({"result":"success","data":{"a":1}})", {{"x-download-token", "dl-1"}}, 7, 0,
         json(R"({"result":"success","data":{"a":1},"currentIndex":7,"htt_status":200,"x-download-token":"dl-1"})")},
        {"the client's keys win", 200, R"({"currentIndex":"mine","htt_status":"mine","x-download-token":"mine"})", {},
         8, 0, json(R"({"currentIndex":8,"htt_status":200,"x-download-token":""})")},
        {"JSON array", 200, "[1,2]", {}, 9, 0, json(R"({"currentIndex":9,"htt_status":200,"x-download-token":""})")},
        {"error status with JSON", 500, R"({"error_code":"busy"})", {}, 10, 0,
         json(R"({"error_code":"busy","currentIndex":10,"htt_status":500,"x-download-token":""})")},
        {"no JSON", 200, "hello", {}, 11, 1, json(R"({"currentIndex":11,"htt_status":200})")},
        // Keys given twice read as Qt reads them, the last winning (Qt's own
        // parser would leak the first object or array: the leak check at exit).
        {"a key given twice", 200, R"({"data":{"a":{"b":[1,2]},"a":[3],"n":1},"data":{"a":{"c":2},"a":5}})", {}, 14, 0,
         json(R"({"data":{"a":5},"currentIndex":14,"htt_status":200,"x-download-token":""})")},
        {"a key given twice, then a fault", 200, R"({"a":{"b":1},"a":2,)", {}, 15, 1,
         json(R"({"currentIndex":15,"htt_status":200})")},
        // A raw control character or an escape Qt takes leniently before a
        // key given twice: read as Qt reads them, the last key winning.
        {"a raw tab, then a key given twice", 200, "{\"t\":\"a\tb\",\"a\":{\"x\":1},\"a\":2}", {}, 19, 0,
         json(R"({"t":"a\tb","a":2,"currentIndex":19,"htt_status":200,"x-download-token":""})")},
        {"a lenient escape, then a key given twice", 200, R"({"t":"a\qb","a":[1],"a":2})", {}, 20, 0,
         json(R"({"t":"aqb","a":2,"currentIndex":20,"htt_status":200,"x-download-token":""})")},
        // A text neither parser reads whole, a key given twice in it.
        {"a key given twice, then a string cut", 200, R"({"a":{"b":1},"c":"\u12","a":2})", {}, 22, 1,
         json(R"({"currentIndex":22,"htt_status":200})")},
        // An object of many keys (its keys kept in a hash set past the first few).
        {"a key given twice after forty others", 200, manyKeys(40, true), {}, 16, 0, manyKeysRead(40, 16)},
        // Bytes that are no UTF-8 are no JSON, with a key given twice or not.
        {"no UTF-8", 200, "{\"a\":\"\xff\xfe\"}", {}, 17, 1, json(R"({"currentIndex":17,"htt_status":200})")},
        {"no UTF-8 and a key given twice", 200, "{\"a\":\"\xff\xfe\",\"a\":1}", {}, 18, 1,
         json(R"({"currentIndex":18,"htt_status":200})")},

        {"error status without body", 404, "", {}, 12, 1, json(R"({"currentIndex":12,"htt_status":404})")},
        {"index 136 is text even when JSON", 200, std::string("{\"a\":1}\0tail", 12), {}, 136, 0,
         json(R"({"download text":"{\"a\":1}","currentIndex":136,"htt_status":200})")},
        // Answers past the size read off the main thread, reported the same.
        {"a large JSON object", 200, largeObject(), {{"x-download-token", "dl-2"}}, 23, 0, largeObjectRead(23, "dl-2")},
        {"a large text that is no JSON", 200, std::string(size_t(httpObj::kReadAwayBytes) + 10, 'x'), {}, 24, 1,
         json(R"({"currentIndex":24,"htt_status":200})")},
        {"a large text of index 136", 200, std::string(size_t(httpObj::kReadAwayBytes), 'y') + std::string("\0z", 2), {}, 136, 0,
         QJsonObject{{"download text", QString(int(httpObj::kReadAwayBytes), QLatin1Char('y'))}, {"currentIndex", 136}, {"htt_status", 200}}},
    };
    Fixture f;
    Replies replies(f.http);
    int n = 0;
    for (const Case& c : cases) {
        const std::string path = "/API/Case/" + std::to_string(n);
        f.answer(path.c_str(), c.status, c.body, c.headers);
        f.http->postAPI(QString::fromStdString(path), QJsonObject{{"n", n}}, c.index, kNoTimeOut);
        ++n;
        ASSERT_TRUE(replies.waitFor(n)) << c.name;
        const Answer& a = replies.got.last();
        EXPECT_EQ(a.index, c.index) << c.name;
        EXPECT_EQ(a.result, c.result) << c.name;
        EXPECT_EQ(a.reply, c.expect) << c.name << ": "
                                     << QJsonDocument(a.reply).toJson(QJsonDocument::Compact).toStdString();
    }
    EXPECT_EQ(f.http->pendingCount(), 0);

    // A refused connection: no JSON, no HTTP status.
    QTcpServer closed;
    ASSERT_TRUE(closed.listen(QHostAddress::LocalHost));
    f.device.m_HttpPort = closed.serverPort();
    closed.close();
    f.http->postAPI(QStringLiteral("/API/Nowhere"), QJsonObject(), 13, kNoTimeOut);
    ASSERT_TRUE(replies.waitFor(n + 1));
    EXPECT_EQ(replies.got.last().result, 1);
    EXPECT_EQ(replies.got.last().reply, json(R"({"currentIndex":13,"htt_status":0})"));
}

TEST(HttpObj, AnswersPastTheCapEndAsTooLargeWithoutBeingRead)
{
    const qint64 cap = httpObj::kMaxReplyBytes;
    const std::string atCap = "{\"data\":\"" + std::string(size_t(cap) - 11, 'x') + "\"}";
    ASSERT_EQ(qint64(atCap.size()), cap);
    struct Case {
        const char* name;
        std::string body;                 // a scripted answer of this body, or
        zt_devsim::HttpReplyFault fault;  // the device's fault
        qint64 param;
        int result;
    } cases[] = {
        {"a body of exactly the cap is read", atCap, zt_devsim::HttpReplyFault::None, 0, 0},
        {"one byte over, announced", atCap + " ", zt_devsim::HttpReplyFault::None, 0, 3},
        {"100 MB announced", "", zt_devsim::HttpReplyFault::HugeBody, 0, 3},
        {"100 MB without a length", "", zt_devsim::HttpReplyFault::HugeBodyUnsized, 0, 3},
        {"a request with a parameter hears it too", "", zt_devsim::HttpReplyFault::HugeBody, 4711, 3},
    };
    Fixture f;
    Replies replies(f.http);
    zt_devsim::HttpFaults faults;
    int n = 0;
    for (const Case& c : cases) {
        const std::string path = "/API/Cap/" + std::to_string(n);
        if (c.fault == zt_devsim::HttpReplyFault::None)
            f.answer(path.c_str(), 200, c.body);
        else
            faults.reply_faults[path] = c.fault;
        f.dev->set_http_faults(faults);
        if (c.param)
            f.http->postAPIwithParam(QString::fromStdString(path), QJsonObject(), 21, c.param, kNoTimeOut);
        else
            f.http->postAPI(QString::fromStdString(path), QJsonObject(), 21, kNoTimeOut);
        ++n;
        ASSERT_TRUE(replies.waitFor(n, 60000)) << c.name;
        const Answer& a = replies.got.last();
        EXPECT_EQ(a.index, 21) << c.name;
        EXPECT_EQ(a.result, c.result) << c.name;
        EXPECT_EQ(a.param, c.param) << c.name;
        EXPECT_EQ(a.reply.value("currentIndex").toInt(), 21) << c.name;
        if (c.result == 0)
            EXPECT_EQ(a.reply.value("data").toString().size(), cap - 11) << c.name;
        else
            EXPECT_FALSE(a.reply.contains("data")) << c.name;
    }
    EXPECT_EQ(f.http->pendingCount(), 0);
    EXPECT_EQ(replies.got.size(), n) << "one signal each";
}

TEST(HttpObj, LargeAnswersKeepTheOrderTheyFinishedInAndEndWithTheirClient)
{
    Fixture f;
    Replies replies(f.http);
    const std::string big = "{\"big\":\"" + std::string(size_t(4 * 1024 * 1024), 'b') + "\"}";
    f.answer("/API/Big", 200, big);
    f.answer("/API/Small", 200, R"({"small":1})");
    // The large answer is still being read when the small one (asked once
    // the large one finished) comes: the small one is reported after it.
    for (int round = 0; round < 3; ++round) {
        replies.got.clear();
        f.http->postAPI(QStringLiteral("/API/Big"), QJsonObject(), 30, kNoTimeOut);
        ASSERT_TRUE(clienttest::waitFor([&] { return f.http->pendingCount() == 0; }));
        f.http->postAPI(QStringLiteral("/API/Small"), QJsonObject(), 31, kNoTimeOut);
        ASSERT_TRUE(replies.waitFor(2));
        EXPECT_EQ(replies.got.at(0).index, 30);
        EXPECT_EQ(replies.got.at(0).result, 0);
        EXPECT_EQ(replies.got.at(0).reply.value("big").toString().size(), 4 * 1024 * 1024);
        EXPECT_EQ(replies.got.at(1).index, 31);
        EXPECT_EQ(replies.got.at(1).reply.value("small").toInt(), 1);
    }

    // A client ended while its answer is read reports nothing afterwards,
    // and what it read goes nowhere (the sanitizer sees any use after).
    DeviceIteminfo other{false, nullptr};
    other.m_IsHttps = 0;
    other.m_HttpIp = QStringLiteral("127.0.0.1");
    other.m_HttpPort = f.dev->port();
    auto* gone = new httpObj(nullptr, &other);
    Replies late(gone);
    gone->postAPI(QStringLiteral("/API/Big"), QJsonObject(), 32, kNoTimeOut);
    ASSERT_TRUE(clienttest::waitFor([&] { return gone->pendingCount() == 0; }));
    const int before = late.got.size();
    delete gone;
    clienttest::waitFor([] { return false; }, 1500);
    EXPECT_EQ(late.got.size(), before);
}

TEST(HttpObj, OneSignalPerRequest)
{
    Fixture f;
    Replies replies(f.http);
    f.answer("/API/Fast", 200, R"({"ok":true})");
    f.answer("/API/Slow", 200, R"({"late":true})", {}, 7000);

    // The parameter comes back with its own signal, 0 with the plain one.
    f.http->postAPIwithParam(QStringLiteral("/API/Fast"), QJsonObject(), 116, 0x1234, kNoTimeOut);
    f.http->postAPIwithParam(QStringLiteral("/API/Fast"), QJsonObject(), 140, 0, kNoTimeOut);
    ASSERT_TRUE(replies.waitFor(2));
    QList<qint64> params;
    for (const Answer& a : replies.got)
        params << a.param;
    std::sort(params.begin(), params.end());
    EXPECT_EQ(params, (QList<qint64>{0, 0x1234}));

    // A time-out (20 s, shortened by the tests' time scale to 5 s) is
    // reported once with an empty object, with its parameter (the time
    // request of a live window waits for it); the device's late answer adds
    // nothing.
    replies.got.clear();
    f.http->postAPIwithParam(QStringLiteral("/API/Slow"), QJsonObject(), 116, 99, 20);
    ASSERT_TRUE(replies.waitFor(1));
    EXPECT_EQ(replies.got.at(0).result, 2);
    EXPECT_EQ(replies.got.at(0).index, 116);
    EXPECT_EQ(replies.got.at(0).param, 99);
    EXPECT_TRUE(replies.got.at(0).reply.isEmpty());
    clienttest::waitFor([] { return false; }, 4500);
    EXPECT_EQ(replies.got.size(), 1);
    EXPECT_EQ(f.http->pendingCount(), 0);

    // Two requests with one index are both answered under it.
    replies.got.clear();
    f.http->postAPI(QStringLiteral("/API/Fast"), QJsonObject{{"n", 1}}, 5, kNoTimeOut);
    f.http->postAPI(QStringLiteral("/API/Fast"), QJsonObject{{"n", 2}}, 5, kNoTimeOut);
    ASSERT_TRUE(replies.waitFor(2));
    EXPECT_EQ(replies.got.at(0).index, 5);
    EXPECT_EQ(replies.got.at(1).index, 5);

    // Without an HTTP session nothing is sent and nothing reported.
    replies.got.clear();
    const size_t before = f.dev->http_requests().size();
    f.device.m_IsHttps = 2;
    f.http->postAPI(QStringLiteral("/API/Fast"), QJsonObject(), 6);
    f.http->postAPI(QStringLiteral("/API/Fast"), QJsonObject(), 6, 20, 2);
    clienttest::waitFor([] { return false; }, 1500);
    EXPECT_TRUE(replies.got.isEmpty());
    EXPECT_EQ(f.dev->http_requests().size(), before);
}

TEST(HttpObj, AKeptConnectionSendsEachRequestAtOnce)
{
    // Qt writes a request's head and body apart: with Nagle's algorithm on,
    // the body of every request after a connection's first waited for the
    // device's delayed acknowledgement of the head (about 40 ms a request).
    for (int https : {0, 1}) {
        SCOPED_TRACE(https ? "HTTPS" : "HTTP");
        Fixture f(https);
        Replies replies(f.http);
        f.answer("/API/Kept", 200, R"({"ok":true})");
        for (int i = 1; i <= 3; ++i) {
            f.http->postAPI(QStringLiteral("/API/Kept"), QJsonObject{{"n", i}}, i, kNoTimeOut);
            ASSERT_TRUE(replies.waitFor(i));
            EXPECT_EQ(replies.got.last().result, 0);
        }
        EXPECT_EQ(f.dev->connections_accepted(), 1);
        const std::vector<int> noDelay = noDelayOfConnectionsTo(f.dev->port());
        ASSERT_EQ(noDelay.size(), 1u) << "the kept connection";
        EXPECT_EQ(noDelay.front(), 1);
    }
}

TEST(HttpObj, IdleConnectionsClosedOnlyWithNoRequestInFlight)
{
    // An idle connection closes (after 5 s, shortened by the tests' time
    // scale) while another device's request is still out, and that one is
    // still answered; a closed connection is opened anew.
    for (int https : {0, 1}) {
        SCOPED_TRACE(https ? "HTTPS" : "HTTP");
        Fixture f(https);
        Fixture other(https);
        Replies replies(f.http);
        Replies otherReplies(other.http);
        f.answer("/API/Fast", 200, R"({"ok":true})");
        other.answer("/API/Slow", 200, R"({"late":true})", {}, 3000);

        other.http->postAPI(QStringLiteral("/API/Slow"), QJsonObject(), 2, kNoTimeOut);
        f.http->postAPI(QStringLiteral("/API/Fast"), QJsonObject(), 1, kNoTimeOut);
        ASSERT_TRUE(replies.waitFor(1));
        EXPECT_EQ(replies.got.at(0).result, 0);
        // The slow request of the other device outlives the idle time of
        // the first one's connection and is still answered.
        ASSERT_TRUE(otherReplies.waitFor(1));
        EXPECT_EQ(otherReplies.got.at(0).result, 0);
        EXPECT_EQ(otherReplies.got.at(0).reply.value("late"), true);

        EXPECT_TRUE(clienttest::waitFor([&] { return f.dev->open_connections() == 0; }, 20000));
        EXPECT_TRUE(clienttest::waitFor([&] { return other.dev->open_connections() == 0; }, 20000));
        const int accepted = f.dev->connections_accepted();
        f.http->postAPI(QStringLiteral("/API/Fast"), QJsonObject(), 3, kNoTimeOut);
        ASSERT_TRUE(replies.waitFor(2));
        EXPECT_EQ(replies.got.at(1).result, 0);
        EXPECT_EQ(replies.got.at(1).index, 3);
        EXPECT_GT(f.dev->connections_accepted(), accepted);
    }
}

TEST(HttpObj, ABurstsConnectionsCloseAsTheirRepliesEndNotWithTheBurst)
{
    // Many devices asked while another request is still out (a login burst):
    // the connections of devices answered long ago are closed while the
    // slow one is still out.
    Fixture slow;
    slow.answer("/API/Slow", 200, R"({"late":true})", {}, 8000);
    Replies slowReplies(slow.http);
    slow.http->postAPI(QStringLiteral("/API/Slow"), QJsonObject(), 2, kNoTimeOut);
    std::vector<std::unique_ptr<Fixture>> fast;
    std::vector<std::unique_ptr<Replies>> replies;
    for (int i = 0; i < 40; ++i) {
        fast.push_back(std::make_unique<Fixture>());
        fast.back()->answer("/API/Fast", 200, R"({"ok":true})");
        replies.push_back(std::make_unique<Replies>(fast.back()->http));
        fast.back()->http->postAPI(QStringLiteral("/API/Fast"), QJsonObject(), 1, kNoTimeOut);
    }
    for (auto& r : replies) {
        ASSERT_TRUE(r->waitFor(1));
        EXPECT_EQ(r->got.at(0).result, 0);
    }
    const auto closed = [&] {
        return std::count_if(fast.begin(), fast.end(), [](const auto& f) { return f->dev->open_connections() == 0; });
    };
    EXPECT_TRUE(clienttest::waitFor([&] { return closed() >= 8; }, 5000)) << closed() << " closed";
    EXPECT_TRUE(slowReplies.got.isEmpty()) << "closed only after the slow request, as at the idle close";
    ASSERT_TRUE(slowReplies.waitFor(1));
    EXPECT_EQ(slowReplies.got.at(0).reply.value("late"), true);
    // The rest close at the idle close, and a device asked again is answered.
    EXPECT_TRUE(clienttest::waitFor([&] { return closed() == long(fast.size()); }, 20000));
    fast[0]->http->postAPI(QStringLiteral("/API/Fast"), QJsonObject(), 3, kNoTimeOut);
    ASSERT_TRUE(replies[0]->waitFor(2));
    EXPECT_EQ(replies[0]->got.at(1).result, 0);
}

TEST(HttpObj, PtzIdleAcrossRepliesAndTimeOuts)
{
    Fixture f;
    Replies replies(f.http);
    f.answer("/API/Ptz/Fast", 200, R"({"ok":true})");
    f.answer("/API/Ptz/Slow", 200, R"({"ok":true})", {}, 8000);
    EXPECT_TRUE(f.http->ptzIdle);

    struct Case {
        const char* name;
        int index;
        const char* path;
        int timeout; // 60 s: 5 s with the tests' time scale
        int result;
    } cases[] = {
        {"PTZ reply", 100, "/API/Ptz/Fast", kNoTimeOut, 0},
        {"PTZ reply 103", 103, "/API/Ptz/Fast", kNoTimeOut, 0},
        {"PTZ time-out", 104, "/API/Ptz/Slow", 60, 2},
    };
    for (const Case& c : cases) {
        replies.got.clear();
        f.http->postAPI(QString::fromLatin1(c.path), QJsonObject(), c.index, c.timeout);
        EXPECT_FALSE(f.http->ptzIdle) << c.name;
        // A request of another kind does not end the PTZ one.
        f.http->postAPI(QStringLiteral("/API/Ptz/Fast"), QJsonObject(), 101, kNoTimeOut);
        ASSERT_TRUE(clienttest::waitFor([&] {
            for (const Answer& a : replies.got)
                if (a.index == 101)
                    return true;
            return false;
        })) << c.name;
        if (c.result == 2) {
            EXPECT_FALSE(f.http->ptzIdle) << c.name;
        }
        ASSERT_TRUE(replies.waitFor(2)) << c.name;
        bool seen = false;
        for (const Answer& a : replies.got)
            if (a.index == c.index) {
                seen = true;
                EXPECT_EQ(a.result, c.result) << c.name;
            }
        EXPECT_TRUE(seen) << c.name;
        // A time-out ends the PTZ request as a reply does.
        EXPECT_TRUE(f.http->ptzIdle) << c.name;
    }
}

// A device slow to begin its TLS handshake (a busy camera; or a busy machine
// running the tests, whose time scale shortens the 20 s time-out to a
// second): a PTZ command and the stop after it still reach the camera and
// are answered, instead of being given up before their connection stood.
TEST(HttpObj, RequestsWaitForASlowHttpsConnection)
{
    Fixture f(1);
    Replies replies(f.http);
    f.answer("/API/Ptz/Fast", 200, R"({"ok":true})");
    zt_devsim::HttpFaults faults;
    faults.tls_handshake_delay_ms = 1500;
    f.dev->set_http_faults(faults);
    for (const char* state : {"Start", "Stop"})
        f.http->postAPI(QStringLiteral("/API/Ptz/Fast"), QJsonObject{{"state", state}}, 72, 20);
    ASSERT_TRUE(replies.waitFor(2));
    for (const Answer& a : replies.got)
        EXPECT_EQ(a.result, 0) << "given up after " << ZtTimeScale::ms(21000) << " ms";
    EXPECT_EQ(f.requests("/API/Ptz/Fast").size(), 2u);
}

TEST(HttpObj, SessionHeadersOverHttpAndHttps)
{
    for (int https : {0, 1}) {
        SCOPED_TRACE(https ? "HTTPS" : "HTTP");
        Fixture f(https);
        Replies replies(f.http);
        f.answer("/API/Headers", 200, R"({"ok":true})");
        const QDateTime before = QDateTime::currentDateTime().addSecs(-1);
        f.http->postAPI(QStringLiteral("/API/Headers"), QJsonObject{{"data", QJsonObject{{"k", "v"}}}}, 3, kNoTimeOut);
        ASSERT_TRUE(replies.waitFor(1));
        EXPECT_EQ(replies.got.at(0).result, 0);
        const auto recs = f.requests("/API/Headers");
        ASSERT_EQ(recs.size(), 1u);
        const zt_devsim::HttpRequestRecord& r = recs.front();
        EXPECT_EQ(r.tls, https == 1);
        // The fast key exchange, whatever order the system's TLS settings prefer.
        EXPECT_EQ(r.tls_group, https ? "x25519" : "");
        EXPECT_EQ(r.method, "POST");
        EXPECT_EQ(r.body, R"({"data":{"k":"v"}})");
        // The session goes over plain HTTP only.
        EXPECT_EQ(r.csrf_token, https ? "" : "csrf-4711");
        EXPECT_EQ(r.cookie, https ? "" : "session=c00k1e");
        // The query is the local time of the post.
        const QUrl target(QString::fromStdString("http://h" + r.target));
        const QDateTime at = QDateTime::fromString(target.query(QUrl::FullyDecoded), QStringLiteral("yyyy-MM-dd hh:mm:ss"));
        ASSERT_TRUE(at.isValid()) << r.target;
        EXPECT_GE(at, before);
        EXPECT_LE(at, QDateTime::currentDateTime());
    }

    // An upload carries its token header and the session over either scheme.
    Fixture f(1);
    Replies replies(f.http);
    f.answer("/API/Upload", 200, R"({"ok":true})");
    f.http->postFile(QStringLiteral("/API/Upload"), QByteArray("firmware"), QStringLiteral("up-1"), 145, kNoTimeOut);
    ASSERT_TRUE(replies.waitFor(1));
    const auto recs = f.requests("/API/Upload");
    ASSERT_EQ(recs.size(), 1u);
    EXPECT_EQ(recs.front().body, "firmware");
    EXPECT_EQ(recs.front().csrf_token, "csrf-4711");
}

TEST(HttpObj, CertificatePinnedOnFirstUseAndAChangedOneRefused)
{
    QFile::remove(httpObj::pinFilePath());
    Fixture f(1);
    Replies replies(f.http);
    f.answer("/API/Pinned", 200, R"({"ok":true})");
    f.http->postAPI(QStringLiteral("/API/Pinned"), QJsonObject(), 1, kNoTimeOut);
    ASSERT_TRUE(replies.waitFor(1));
    EXPECT_EQ(replies.got.at(0).result, 0);

    QFile pins(httpObj::pinFilePath());
    ASSERT_TRUE(pins.open(QIODevice::ReadOnly));
    const QByteArray text = pins.readAll();
    pins.close();
    EXPECT_EQ(pins.permissions() & (QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ReadOther
                                    | QFileDevice::WriteOther),
              QFileDevice::Permissions());
    const QByteArray line = "127.0.0.1 " + QByteArray::number(f.dev->port()) + ' ';
    ASSERT_TRUE(text.contains(line)) << text.toStdString();
    EXPECT_TRUE(QRegularExpression(QStringLiteral("127\\.0\\.0\\.1 \\d+ [0-9a-f]{64}\\n"))
                    .match(QString::fromLatin1(text))
                    .hasMatch());

    // The same certificate again: accepted.
    f.http->postAPI(QStringLiteral("/API/Pinned"), QJsonObject(), 2, kNoTimeOut);
    ASSERT_TRUE(replies.waitFor(2));
    EXPECT_EQ(replies.got.at(1).result, 0);

    // The device now shows another certificate than the pinned one: refused
    // before the request is sent.
    QByteArray changed = text;
    const int at = changed.indexOf(line) + line.size();
    changed.replace(at, 64, QByteArray(64, 'a'));
    ASSERT_TRUE(pins.open(QIODevice::WriteOnly | QIODevice::Truncate));
    pins.write(changed);
    pins.close();
    const size_t sent = f.requests("/API/Pinned").size();
    // A new client on a new connection: a new handshake. (The device
    // objects share their kept connections, and one whose certificate was
    // checked stays open for the next request.)
    delete f.device.m_pHttp;
    f.device.m_pHttp = nullptr;
    httpObj::releaseConnections();
    f.http = f.device.httpClient();
    Replies refused(f.http);
    f.http->postAPI(QStringLiteral("/API/Pinned"), QJsonObject(), 3, kNoTimeOut);
    ASSERT_TRUE(refused.waitFor(1));
    EXPECT_EQ(refused.got.at(0).result, 1);
    EXPECT_EQ(refused.got.at(0).reply, json(R"({"currentIndex":3,"htt_status":0})"));
    EXPECT_EQ(f.requests("/API/Pinned").size(), sent);
    QFile::remove(httpObj::pinFilePath());
}

// What a device object asks once after its login over the HTTP API (its
// channel names, then its identity) goes over one kept connection, one
// request after the other, the account's challenge and its answer included:
// over HTTPS every new connection costs a TLS handshake. A device whose
// certificate no longer matches its pin still gets neither request.
TEST(HttpObj, ALoginsFollowUpsShareOneConnection)
{
    for (int https : {0, 1}) {
        SCOPED_TRACE(https ? "HTTPS" : "HTTP");
        Fixture f(https);
        Replies replies(f.http);
        f.http->postAPIOnce(QStringLiteral("/API/ChannelConfig/OSD/Get"), QJsonObject(), 11, kNoTimeOut);
        f.http->postAPIOnce(QStringLiteral("/API/SystemInfo/Base/Get"), QJsonObject(), 0, kNoTimeOut);
        ASSERT_TRUE(replies.waitFor(2));
        EXPECT_EQ(replies.got.at(0).index, 11);
        EXPECT_EQ(replies.got.at(1).index, 0);
        if (https) {
            // The account answered the device's challenges.
            for (const Answer& a : replies.got)
                EXPECT_EQ(a.reply.value("result").toString(), "success") << a.index;
        }
        const auto recs = f.dev->http_requests();
        ASSERT_FALSE(recs.empty());
        for (const zt_devsim::HttpRequestRecord& r : recs)
            EXPECT_EQ(r.connection, recs.front().connection) << r.target << " answered " << r.status;
        EXPECT_EQ(f.dev->connections_accepted(), 1);
    }

    QDir().mkpath(QFileInfo(httpObj::pinFilePath()).path());
    Fixture f(1);
    QFile pins(httpObj::pinFilePath());
    ASSERT_TRUE(pins.open(QIODevice::WriteOnly | QIODevice::Truncate));
    pins.write("127.0.0.1 " + QByteArray::number(f.dev->port()) + ' ' + QByteArray(64, 'a') + '\n');
    pins.close();
    Replies refused(f.http);
    f.http->postAPIOnce(QStringLiteral("/API/ChannelConfig/OSD/Get"), QJsonObject(), 11, kNoTimeOut);
    f.http->postAPIOnce(QStringLiteral("/API/SystemInfo/Base/Get"), QJsonObject(), 0, kNoTimeOut);
    ASSERT_TRUE(refused.waitFor(2));
    for (const Answer& a : refused.got)
        EXPECT_EQ(a.reply, json(QStringLiteral(R"({"currentIndex":%1,"htt_status":0})").arg(a.index).toUtf8().constData()));
    EXPECT_TRUE(f.dev->http_requests().empty());
    QFile::remove(httpObj::pinFilePath());
}

TEST(HttpObj, ChallengesAndRedirects)
{
    auto other = std::make_unique<zt_devsim::Device>(zt_devsim::DeviceConfig());
    HttpScriptedAnswer basic;
    basic.auth = HttpScriptedAnswer::Auth::Basic;
    basic.body = R"({"other":true})";
    other->set_http_answer("/API/Elsewhere", basic);

    struct Case {
        const char* name;
        HttpScriptedAnswer::Auth auth;
        bool rightPassword;
        int status;          // of the final answer
        size_t maxRequests;  // the device sees no endless retries
        bool authorized;
    } cases[] = {
        {"Digest, right account", HttpScriptedAnswer::Auth::Digest, true, 200, 2, true},
        {"Digest, wrong password", HttpScriptedAnswer::Auth::Digest, false, 401, 2, false},
        {"Basic, right account", HttpScriptedAnswer::Auth::Basic, true, 200, 2, true},
        {"Basic, wrong password", HttpScriptedAnswer::Auth::Basic, false, 401, 2, false},
    };
    for (int https : {0, 1})
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.name) + (https ? " over HTTPS" : " over HTTP"));
        Fixture f(https);
        Replies replies(f.http);
        if (!c.rightPassword)
            f.device.m_Password = QStringLiteral("not-the-password");
        f.answer("/API/Auth", 200, R"({"ok":true})", {}, 0, c.auth);
        f.http->postAPI(QStringLiteral("/API/Auth"), QJsonObject(), 20, kNoTimeOut);
        ASSERT_TRUE(replies.waitFor(1));
        clienttest::waitFor([] { return false; }, 500);
        EXPECT_EQ(replies.got.size(), 1);
        EXPECT_EQ(replies.got.at(0).reply.value("htt_status").toInt(), c.status);
        const auto recs = f.requests("/API/Auth");
        EXPECT_GE(recs.size(), 1u);
        EXPECT_LE(recs.size(), c.maxRequests);
        EXPECT_EQ(recs.back().authorized, c.authorized);
    }

    // A redirect is handed back, not followed: the other origin sees nothing.
    Fixture f;
    Replies replies(f.http);
    f.answer("/API/Moved", 302, "",
             {{"Location", "http://127.0.0.1:" + std::to_string(other->port()) + "/API/Elsewhere"}});
    f.http->postAPI(QStringLiteral("/API/Moved"), QJsonObject(), 21, kNoTimeOut);
    ASSERT_TRUE(replies.waitFor(1));
    EXPECT_EQ(replies.got.at(0).reply.value("htt_status").toInt(), 302);
    EXPECT_EQ(replies.got.at(0).result, 1);
    clienttest::waitFor([] { return false; }, 500);
    EXPECT_TRUE(other->http_requests().empty());
}

TEST(HttpObj, EveryRequestsChallengeAnsweredAlsoAfterTheIdleClose)
{
    // A device may challenge every request anew (a nonce per request), also
    // on a connection that authenticated before; and the idle close forgets
    // the connections with what they knew. Each post gets its answer.
    for (int https : {0, 1})
    for (bool nonceOnce : {false, true}) {
        SCOPED_TRACE(std::string(https ? "HTTPS" : "HTTP") + (nonceOnce ? ", a nonce per request" : ", nonces kept"));
        Fixture f(https);
        zt_devsim::HttpFaults faults;
        faults.digest_nonce_once = nonceOnce;
        f.dev->set_http_faults(faults);
        Replies replies(f.http);
        f.answer("/API/Auth", 200, R"({"ok":true})", {}, 0, HttpScriptedAnswer::Auth::Digest);
        auto post = [&](int index) {
            const size_t before = f.requests("/API/Auth").size();
            f.http->postAPI(QStringLiteral("/API/Auth"), QJsonObject(), index, kNoTimeOut);
            ASSERT_TRUE(replies.waitFor(replies.got.size() + 1));
            const Answer& a = replies.got.back();
            EXPECT_EQ(a.index, index);
            EXPECT_EQ(a.reply.value("htt_status").toInt(), 200);
            const auto recs = f.requests("/API/Auth");
            EXPECT_LE(recs.size() - before, 2u); // at most one challenge per post
            EXPECT_TRUE(recs.back().authorized);
        };
        post(1);
        post(2); // the connection of the first, kept alive
        ASSERT_TRUE(clienttest::waitFor([&] { return f.dev->open_connections() == 0; }, 20000));
        post(3);
        if (!nonceOnce)
            continue;
        // A wrong password on that connection ends after its one answer.
        f.device.m_Password = QStringLiteral("not-the-password");
        const size_t before = f.requests("/API/Auth").size();
        f.http->postAPI(QStringLiteral("/API/Auth"), QJsonObject(), 4, kNoTimeOut);
        ASSERT_TRUE(replies.waitFor(4));
        clienttest::waitFor([] { return false; }, 500);
        EXPECT_EQ(replies.got.size(), 4);
        EXPECT_EQ(replies.got.back().reply.value("htt_status").toInt(), 401);
        const auto recs = f.requests("/API/Auth");
        EXPECT_LE(recs.size() - before, 2u);
        EXPECT_FALSE(recs.back().authorized);
    }
}

// At the program's end the connections close while the application still
// stands: a request still out is dropped (its device object forgets it, no
// signal comes), and a later request opens a new connection and is
// answered. The device HTTP runs on one worker thread of its own while
// requests are out, gone once released; no network manager's thread runs.
TEST(HttpObj, ReleasedConnectionsDropWhatIsInFlight)
{
    httpObj::releaseConnections();
    // The thread's run has ended; the system thread goes a moment later.
    EXPECT_TRUE(clienttest::waitFor([] { return deviceHttpThreads() == 0; }, 5000));
    const int before = networkThreads();
    Fixture f;
    Fixture slow;
    f.answer("/API/Fast", 200, R"({"ok":true})");
    slow.answer("/API/Slow", 200, R"({"late":true})", {}, 1500);
    Replies replies(f.http);
    Replies slowReplies(slow.http);
    f.http->postAPI(QStringLiteral("/API/Fast"), QJsonObject(), 1, kNoTimeOut);
    ASSERT_TRUE(replies.waitFor(1));
    slow.http->postAPI(QStringLiteral("/API/Slow"), QJsonObject(), 2, kNoTimeOut);
    ASSERT_TRUE(clienttest::waitFor([&] { return !slow.requests("/API/Slow").empty(); }, 20000));
    EXPECT_EQ(networkThreads(), before) << "a network manager's thread for the device HTTP";
    EXPECT_EQ(deviceHttpThreads(), 1);

    httpObj::releaseConnections();
    EXPECT_TRUE(clienttest::waitFor([] { return deviceHttpThreads() == 0; }, 5000)) << "the worker outlived the release";
    EXPECT_EQ(slow.http->pendingCount(), 0);
    EXPECT_TRUE(clienttest::waitFor([&] { return slow.dev->open_connections() == 0; }, 20000));
    clienttest::waitFor([] { return false; }, 300);
    EXPECT_TRUE(slowReplies.got.isEmpty());

    f.http->postAPI(QStringLiteral("/API/Fast"), QJsonObject(), 3, kNoTimeOut);
    ASSERT_TRUE(replies.waitFor(2));
    EXPECT_EQ(replies.got.at(1).index, 3);
    EXPECT_EQ(replies.got.at(1).result, 0);
    EXPECT_EQ(deviceHttpThreads(), 1) << "no new worker for the later request";
}

namespace {

// A web server of scripted bytes on loopback, on the test's own event loop:
// each request's head (and body by its length) read whole is answered with
// what the script gives for it, the connection closed after when it says.
struct RawPeer {
    struct Out {
        QByteArray bytes;
        bool close = false;
    };
    std::function<Out(int, const QByteArray&)> script;
    QTcpServer server;
    int accepted = 0;
    QList<QByteArray> requests; // head and body
    qint64 received = 0;

    explicit RawPeer(std::function<Out(int, const QByteArray&)> s) : script(std::move(s))
    {
        server.listen(QHostAddress::LocalHost);
        QObject::connect(&server, &QTcpServer::newConnection, &server, [this] {
            while (QTcpSocket* c = server.nextPendingConnection()) {
                ++accepted;
                auto buffer = std::make_shared<QByteArray>();
                QObject::connect(c, &QTcpSocket::readyRead, c, [this, c, buffer] {
                    const QByteArray data = c->readAll();
                    received += data.size();
                    *buffer += data;
                    for (;;) {
                        const int end = buffer->indexOf("\r\n\r\n");
                        if (end < 0)
                            return;
                        const QRegularExpressionMatch m =
                            QRegularExpression(QStringLiteral("(?i)content-length: *(\\d+)")).match(QString::fromLatin1(buffer->left(end)));
                        const int whole = end + 4 + (m.hasMatch() ? m.captured(1).toInt() : 0);
                        if (buffer->size() < whole)
                            return;
                        requests << buffer->left(whole);
                        buffer->remove(0, whole);
                        const Out out = script(requests.size(), requests.last());
                        c->write(out.bytes);
                        if (out.close) {
                            c->disconnectFromHost();
                            return;
                        }
                    }
                });
                QObject::connect(c, &QTcpSocket::disconnected, c, &QObject::deleteLater);
            }
        });
    }
    int port() const { return server.serverPort(); }
};

QByteArray chunked(const QByteArray& body, int piece)
{
    QByteArray out;
    for (int at = 0; at < body.size(); at += piece) {
        const QByteArray part = body.mid(at, piece);
        out += QByteArray::number(part.size(), 16) + (at == 0 ? ";ext=1" : "") + "\r\n" + part + "\r\n";
    }
    return out + "0\r\nX-Trailer: t\r\n\r\n";
}

} // namespace

// What the device HTTP client does itself, against a peer that answers
// byte for byte as the case says: the forms a body comes in, a body cut
// short, kept and closed connections, the one answer to a challenge, a
// header refused for a line break, the cap by length and by bytes.
TEST(HttpObj, TheWireAsTheClientReadsAndWritesIt)
{
    using Out = RawPeer::Out;
    const QByteArray ok = "HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nContent-Length: 8\r\n\r\n{\"a\":11}";
    const QByteArray challenge = "HTTP/1.1 401 Unauthorized\r\nWWW-Authenticate: Digest realm=\"dev\", qop=\"auth\", "
                                 "nonce=\"n0nce\", opaque=\"0p\", algorithm=MD5\r\nContent-Length: 2\r\n\r\n{}";
    const QByteArray huge = QByteArray(int(httpObj::kMaxReplyBytes) + 1024, '0');
    struct Case {
        const char* name;
        std::function<Out(int, const QByteArray&)> script;
        int posts;                 // one after the other
        QString cookie;
        QList<int> results;        // of each post
        int a;                     // "a" of the last answer, when 0
        int status;                // "htt_status" of the last answer
        int accepted;              // connections the peer took
        int requests;              // requests the peer read
        const char* lastHas;       // a text of the peer's last request
    } cases[] = {
        {"a chunked body", [](int, const QByteArray&) {
             return Out{"HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n" + chunked("{\"a\":  7}", 3)};
         }, 2, {}, {0, 0}, 7, 200, 1, 2, nullptr},
        {"a body cut before its length", [](int, const QByteArray&) {
             return Out{"HTTP/1.1 200 OK\r\nContent-Length: 40\r\n\r\n{\"a\":1}", true};
         }, 1, {}, {1}, 0, 0, 1, 1, nullptr},
        {"a chunked body cut before its last chunk", [](int, const QByteArray&) {
             return Out{"HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n7\r\n{\"a\":1}\r\n", true};
         }, 1, {}, {1}, 0, 0, 1, 1, nullptr},
        {"a body to the close, HTTP/1.0", [](int, const QByteArray&) {
             return Out{"HTTP/1.0 200 OK\r\n\r\n{\"a\":5}", true};
         }, 2, {}, {0, 0}, 5, 200, 2, 2, nullptr},
        {"kept alive: one connection for both", [&](int, const QByteArray&) { return Out{ok}; },
         2, {}, {0, 0}, 11, 200, 1, 2, "Connection: keep-alive"},
        {"Connection: close honoured", [&](int, const QByteArray&) {
             QByteArray closing = ok;
             closing.replace("Content-Length", "Connection: close\r\nContent-Length");
             return Out{closing};
         }, 2, {}, {0, 0}, 11, 200, 2, 2, nullptr},
        {"a kept connection closed by the device is opened again", [&](int, const QByteArray&) {
             return Out{ok, true};
         }, 2, {}, {0, 0}, 11, 200, 2, 2, nullptr},
        {"a second challenge ends the request", [&](int, const QByteArray&) { return Out{challenge}; },
         1, {}, {0}, 0, 401, 1, 2, "Authorization: Digest username=\"admin\", realm=\"dev\", nonce=\"n0nce\""},
        {"a challenge answered once", [&](int n, const QByteArray&) { return Out{n == 1 ? challenge : ok}; },
         2, {}, {0, 0}, 11, 200, 1, 3, "nc=00000002"},
        {"a line break in the cookie sends nothing", [&](int, const QByteArray&) { return Out{ok}; },
         1, QStringLiteral("s=1\r\nX-Injected: 1"), {1}, 0, 0, 0, 0, nullptr},
        {"over the cap by its length", [](int, const QByteArray&) {
             return Out{"HTTP/1.1 200 OK\r\nContent-Length: " + QByteArray::number(httpObj::kMaxReplyBytes + 1) + "\r\n\r\n"};
         }, 1, {}, {3}, 0, 200, 1, 1, nullptr},
        {"over the cap by its bytes, chunked", [&](int, const QByteArray&) {
             return Out{"HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n" + chunked(huge, 1 << 20)};
         }, 1, {}, {3}, 0, 200, 1, 1, nullptr},
        {"no status line", [](int, const QByteArray&) { return Out{"{\"a\":1}\r\n\r\n", true}; },
         1, {}, {1}, 0, 0, 1, 1, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        httpObj::releaseConnections();
        RawPeer peer(c.script);
        ASSERT_TRUE(peer.server.isListening());
        DeviceIteminfo device{false, nullptr};
        device.m_IsHttps = 0;
        device.m_HttpIp = QStringLiteral("127.0.0.1");
        device.m_HttpPort = peer.port();
        device.m_User = QStringLiteral("admin");
        device.m_Password = QStringLiteral("secret");
        device.m_Httptoken = QStringLiteral("csrf-1");
        device.m_Cookie = c.cookie.isEmpty() ? QStringLiteral("s=1") : c.cookie;
        Replies replies(device.httpClient());
        for (int i = 0; i < c.posts; ++i) {
            device.httpClient()->postAPI(QStringLiteral("/API/Raw"), QJsonObject{{"n", i}}, 40 + i, kNoTimeOut);
            ASSERT_TRUE(replies.waitFor(i + 1, 60000)) << "post " << i;
        }
        clienttest::waitFor([] { return false; }, 200);
        ASSERT_EQ(replies.got.size(), c.posts);
        for (int i = 0; i < c.posts; ++i) {
            EXPECT_EQ(replies.got.at(i).index, 40 + i);
            EXPECT_EQ(replies.got.at(i).result, c.results.at(i)) << "post " << i;
        }
        const QJsonObject last = replies.got.last().reply;
        EXPECT_EQ(last.value("htt_status").toInt(), c.status);
        if (c.results.last() == 0) {
            EXPECT_EQ(last.value("a").toInt(), c.a);
        } else {
            EXPECT_FALSE(last.contains("a"));
        }
        EXPECT_EQ(peer.accepted, c.accepted);
        EXPECT_EQ(peer.requests.size(), c.requests);
        if (c.requests == 0) {
            EXPECT_EQ(peer.received, 0);
        }
        if (c.lastHas) {
            ASSERT_FALSE(peer.requests.isEmpty());
            EXPECT_TRUE(peer.requests.last().contains(c.lastHas)) << peer.requests.last().toStdString();
        }
    }
}
