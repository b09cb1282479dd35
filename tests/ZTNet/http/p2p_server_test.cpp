// The P2P server session: what goes on the wire to the P2P server process,
// what reaches the requester, and the stand-in process the client starts.
#include "HttpAPI/Net/src/zt_net_stream.h"
#include "HttpAPI/p2p_server/p2p_server.h"
#include "http_test_util.h"
#include "zt_test_env.h"

#include <gtest/gtest.h>
#include <json/json.h>

#include <fcntl.h>
#include <unistd.h>
#include <signal.h>
#include <sys/wait.h>

#include <condition_variable>
#include <cstring>
#include <fstream>
#include <sstream>

using namespace zt_http_test;

namespace {

struct pool_env : testing::Environment {
    void SetUp() override { zt_net_init(nullptr); }
};
// Registered during static initialisation, so SetUp runs once before the first test. GoogleTest
// owns the object and deletes it.
testing::Environment* const env = testing::AddGlobalTestEnvironment(new pool_env);

struct answer {
    uint16_t port;
    _P2P_INFO_ info;
};

// What the requester's callback saw.
struct requester {
    std::mutex mu;
    std::condition_variable cv;
    std::vector<answer> got;

    // A plain function pointer carries no object, so info->user leads back to the requester, which
    // must therefore live until its request is answered or stopped. The struct is copied, so
    // nothing depends on info after the return.
    static void cb(uint16_t port, _P2P_INFO_* info)
    {
        auto* self = static_cast<requester*>(info->user);
        std::lock_guard<std::mutex> lk(self->mu);
        self->got.push_back({port, *info});
        self->cv.notify_all();
    }
    // Counts all answers since construction, not new ones: a caller waiting for one more passes
    // count() + 1. Answers that came before the call count too. False means the time ran out.
    bool wait(size_t n, int seconds = 30)
    {
        std::unique_lock<std::mutex> lk(mu);
        return cv.wait_for(lk, std::chrono::seconds(seconds), [&] { return got.size() >= n; });
    }
    size_t count()
    {
        std::lock_guard<std::mutex> lk(mu);
        return got.size();
    }
};

// Zeroes the whole request first, so members not set here are 0. An id longer than the field is
// cut and still terminated. The request keeps the address of r, not a copy.
P2PServerReq make_req(requester& r, const char* id, uint16_t port, int type, uint32_t protocol, int alone = 0)
{
    P2PServerReq q{};
    std::snprintf(q.id, sizeof q.id, "%s", id);
    q.port = port;
    q.p2p_type = static_cast<int8_t>(type);
    q.p2p_alone = static_cast<int8_t>(alone);
    q.user = &r;
    q.callback = &requester::cb;
    q.protocol = protocol;
    return q;
}

Json::Value parse(const std::string& text)
{
    Json::Value v;
    std::istringstream in(text);
    in >> v;
    return v;
}

// Sorted, so comparing with an alphabetical list fails on a missing member as well as on an extra
// one.
std::vector<std::string> keys(const Json::Value& v)
{
    auto k = v.getMemberNames();
    std::sort(k.begin(), k.end());
    return k;
}

// Replaces any earlier value for the whole process; children inherit it unless their environment
// is built by hand, as spawn does.
void use_port(int port) { ::setenv("ZT_P2P_SERVER_PORT", std::to_string(port).c_str(), 1); }

std::string ok_json(const std::string& body)
{
    return "HTTP/1.1 200 OK\r\nContent-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body;
}

CP2PServer& server() { return Singleton<CP2PServer>::instance(); }

} // namespace

// Both requests carry exactly their members; the reply's numbers reach the
// requester; the release names the tunnel the reply opened.
TEST(P2PServer, WireFormatAndReport)
{
    // Declared before srv and so destroyed after it, because the handler refers to all three.
    std::mutex mu;
    std::vector<std::pair<std::string, std::string>> seen; // head, body
    std::condition_variable cv;
    script_server srv([&](const std::string& head, const std::string& body, int) -> std::string {
        {
            std::lock_guard<std::mutex> lk(mu);
            seen.emplace_back(head, body);
            cv.notify_all();
        }
        // Only the start gets tunnel data. Port 70000 does not fit the callback's uint16_t: 70000
        // - 65536 = 4464 is what arrives.
        if (head.rfind("POST /StartP2P ", 0) == 0)
            return ok_json("{\"p2p_seq\":77,\"port\":70000,\"p2p_mode\":\"relay\",\"protocol\":\"https\","
                           "\"vid\":3,\"pid\":4,\"gid\":5}");
        return ok_json("{}");
    });
    use_port(srv.port());
    requester r;
    const int64_t id = server().StartGetIPAndPort(make_req(r, "ZT123456", 443, 24, 8 | 2, 1));
    EXPECT_GT(id, 0);
    ASSERT_TRUE(r.wait(1));
    EXPECT_EQ(r.got[0].port, 4464); // low 16 bits of 70000
    EXPECT_EQ(r.got[0].info.user, &r);
    // The reply's words arrive as numbers: relay as 1, https as 8. The protocol is the reply's,
    // not the 8 | 2 = 10 that was asked for.
    EXPECT_EQ(r.got[0].info.p2p_mode, 1);
    EXPECT_EQ(r.got[0].info.protocol, 8u);
    EXPECT_EQ(r.got[0].info.vid, 3);
    EXPECT_EQ(r.got[0].info.pid, 4);
    EXPECT_EQ(r.got[0].info.gid, 5);
    EXPECT_EQ(server().StopGetIPAndPort(id), 1);
    {
        // The return of StopGetIPAndPort is not taken as proof that the release has arrived, so
        // wait for the second request before seen[1] is read.
        std::unique_lock<std::mutex> lk(mu);
        ASSERT_TRUE(cv.wait_for(lk, std::chrono::seconds(30), [&] { return seen.size() >= 2; }));
    }
    const std::string& start_head = seen[0].first;
    EXPECT_EQ(start_head.rfind("POST /StartP2P HTTP/1.1\r\n", 0), 0u);
    EXPECT_EQ(header_value(start_head, "Host"), "127.0.0.1");
    EXPECT_EQ(header_value(start_head, "User-Agent"), "Boost.Beast/266");
    EXPECT_EQ(header_value(start_head, "Content-Type"), "");
    Json::Value start = parse(seen[0].second);
    EXPECT_EQ(keys(start), (std::vector<std::string>{"ip or id", "p2p alone", "p2p type", "protocol", "web port"}));
    EXPECT_EQ(start["ip or id"].asString(), "ZT123456");
    EXPECT_EQ(start["web port"].asInt(), 443);
    EXPECT_EQ(start["p2p alone"].asInt(), 1);
    EXPECT_EQ(start["p2p type"].asString(), "zt");
    // With both flags 8 and 2 set, https is the one named.
    EXPECT_EQ(start["protocol"].asString(), "https");

    EXPECT_EQ(seen[1].first.rfind("POST /StopP2P HTTP/1.1\r\n", 0), 0u);
    Json::Value stop = parse(seen[1].second);
    EXPECT_EQ(keys(stop), (std::vector<std::string>{"p2p_seq", "p2p_type"}));
    // The release carries the 77 from the reply, not the id that StartGetIPAndPort returned.
    EXPECT_EQ(stop["p2p_seq"].asInt(), 77);
    EXPECT_EQ(stop["p2p_type"].asString(), "zt");
}

// Each row: the type code and protocol flags of the request, the reply, and
// what the request body and the requester's callback must show.
TEST(P2PServer, RequestAndReplyTable)
{
    // The rows also pin the edges: the mode is matched by case (lan gives 2, LAN gives 0), a port
    // sent as a string or an empty body gives port 0, an unknown type code is sent as empty text,
    // and a 503 is not believed even though its body names a port.
    struct row {
        int type;
        uint32_t protocol;
        std::string reply;
        std::string type_text, protocol_text;
        uint16_t port;
        uint8_t mode;
        uint32_t proto;
    } rows[] = {
        {2, 2, ok_json("{\"p2p_seq\":1,\"port\":9000,\"p2p_mode\":\"lan\",\"protocol\":\"http\"}"), "tutk", "http", 9000, 2, 2},
        {5, 64, ok_json("{\"p2p_seq\":1,\"port\":9001,\"p2p_mode\":\"LAN\",\"protocol\":\"media\"}"), "norlo", "media", 9001, 0, 64},
        {7, 0, ok_json("{\"port\":\"9002\",\"p2p_mode\":7,\"vid\":-1}"), "ztnorlo", "auto", 0, 0, 0},
        {9, 0, ok_json(""), "", "auto", 0, 0, 0},
        // An answer that is not JSON, another status: the requester hears port 0.
        {24, 8, ok_json("not json"), "zt", "https", 0, 0, 0},
        {24, 8, "HTTP/1.1 503 Busy\r\nContent-Length: 13\r\n\r\n{\"port\":9003}", "zt", "https", 0, 0, 0},
    };
    for (auto& w : rows) {
        std::string body;
        script_server srv([&](const std::string& head, const std::string& b, int) {
            // The release reaches the same handler, so only the start's body is kept.
            if (head.rfind("POST /StartP2P ", 0) == 0)
                body = b;
            return w.reply;
        });
        use_port(srv.port());
        requester r;
        const int64_t id = server().StartGetIPAndPort(make_req(r, "10.1.2.3", 80, w.type, w.protocol));
        ASSERT_TRUE(r.wait(1)) << w.reply;
        server().StopGetIPAndPort(id);
        Json::Value v = parse(body);
        EXPECT_EQ(v["p2p type"].asString(), w.type_text) << w.type;
        EXPECT_EQ(v["protocol"].asString(), w.protocol_text) << w.protocol;
        EXPECT_EQ(v["ip or id"].asString(), "10.1.2.3");
        EXPECT_EQ(r.got[0].port, w.port) << w.reply;
        EXPECT_EQ(r.got[0].info.p2p_mode, w.mode) << w.reply;
        EXPECT_EQ(r.got[0].info.protocol, w.proto) << w.reply;
        // Checked after the stop, so a second report caused by stopping would show here.
        EXPECT_EQ(r.got.size(), 1u);
    }
}

// Nobody listening: the requester hears port 0 at once. A request withdrawn
// before its answer is never reported; a later request gets the next id.
TEST(P2PServer, RefusedAndWithdrawn)
{
    use_port(free_port());
    requester r;
    const auto t0 = std::chrono::steady_clock::now();
    const int64_t a = server().StartGetIPAndPort(make_req(r, "dev", 80, 24, 2));
    ASSERT_TRUE(r.wait(1));
    // The wait alone would allow 30 seconds; this bound is what tells a refusal from a timeout.
    EXPECT_LT(std::chrono::steady_clock::now() - t0, std::chrono::seconds(5));
    EXPECT_EQ(r.got[0].port, 0);
    server().StopGetIPAndPort(a);

    script_server srv([](const std::string&, const std::string&, int) { return std::string("hang"); });
    use_port(srv.port());
    requester w;
    const int64_t b = server().StartGetIPAndPort(make_req(w, "dev", 80, 24, 2));
    // Ids run on across requests of the shared session object, so this holds only while nothing
    // else starts between the two.
    EXPECT_EQ(b, a + 1);
    // Waits up to 100 * 20 ms = 2 s for the request to reach the server, so that the stop
    // withdraws one already sent.
    for (int i = 0; i < 100 && srv.heads().empty(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    server().StopGetIPAndPort(b);
    EXPECT_FALSE(w.wait(1, 2));
}

// The stand-in for the P2P server process.
class StandIn : public testing::Test {
protected:
    void SetUp() override
    {
        exe_ = zt_test::app_dir() + "/zt_p2p_server";
        if (::access(exe_.c_str(), X_OK) != 0)
            GTEST_SKIP() << exe_ << " missing";
        // mkdtemp writes the final name into this array, so it cannot be a string literal.
        char tmpl[] = "/tmp/zt_p2p_XXXXXX";
        dir_ = ::mkdtemp(tmpl);
    }
    void TearDown() override
    {
        // The guard matters: kill with -1 would signal every process the user may signal. TearDown
        // also runs after a skip in SetUp, when pid_ is still -1 and dir_ is empty.
        if (pid_ > 0) {
            ::kill(pid_, SIGKILL);
            ::waitpid(pid_, nullptr, 0);
        }
        if (!dir_.empty())
            run("rm -rf " + dir_);
    }
    // Starts the stand-in on port with its output going to a file. Only
    // async-signal-safe calls after fork: the test has I/O threads.
    void spawn(int port)
    {
        // Strings and the environment array are built before the fork, since allocating or calling
        // setenv in the child is not async-signal-safe.
        const std::string out = dir_ + "/out", var = "ZT_P2P_SERVER_PORT=" + std::to_string(port);
        std::vector<char*> envp;
        // Drops the value left by use_port, so the child sees only the one added below.
        for (char** e = environ; *e; ++e)
            if (std::strncmp(*e, "ZT_P2P_SERVER_PORT=", 19) != 0)
                envp.push_back(*e);
        envp.push_back(const_cast<char*>(var.c_str()));
        envp.push_back(nullptr);
        pid_ = ::fork();
        if (pid_ == 0) {
            int fd = ::open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
            ::dup2(fd, 1);
            ::dup2(fd, 2);
            // No listening socket of the test may live on in the stand-in.
            for (int i = 3; i < 1024; ++i)
                ::close(i);
            ::execle(exe_.c_str(), exe_.c_str(), nullptr, envp.data());
            ::_exit(127);
        }
    }
    // The state letter stands two characters after the last ')': in "123 (sh) S 1" that is S.
    // Searching from the end copes with a ')' in the process name. A zombie counts as dead, and so
    // does a missing file.
    bool alive(pid_t pid)
    {
        std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
        std::string text((std::istreambuf_iterator<char>(in)), {});
        size_t p = text.rfind(')');
        return p != std::string::npos && p + 2 < text.size() && text[p + 2] != 'Z' && text[p + 2] != 'X';
    }
    std::string output() { return apache_read(dir_ + "/out"); }
    static std::string apache_read(const std::string& path)
    {
        std::ifstream in(path);
        return std::string((std::istreambuf_iterator<char>(in)), {});
    }

    std::string exe_, dir_;
    pid_t pid_ = -1;
};

// The port is taken at first: the stand-in waits for it instead of ending,
// then answers the client's requests and writes nothing.
TEST_F(StandIn, WaitsForPortThenServesQuietly)
{
    int port = 0;
    int blocker = listen_loopback(port);
    ASSERT_GE(blocker, 0);
    spawn(port);
    // Long enough for a process that gives up on a taken port to have ended; it would then be a
    // zombie and read as not alive.
    std::this_thread::sleep_for(std::chrono::milliseconds(1500));
    EXPECT_TRUE(alive(pid_));
    ::close(blocker);

    use_port(port);
    requester r;
    int64_t id = 0;
    for (int i = 0; i < 50; ++i) {
        // Counted before the start: a refusal can be answered before
        // StartGetIPAndPort returns.
        const size_t answered = r.count();
        id = server().StartGetIPAndPort(make_req(r, "127.0.0.1", 8080, 24, 2));
        ASSERT_TRUE(r.wait(answered + 1));
        if (r.got.back().port != 0)
            break;
        server().StopGetIPAndPort(id);
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
    }
    ASSERT_NE(r.got.back().port, 0) << "stand-in never answered";
    // A tunnel port of its own: the device's port would read as no answer.
    EXPECT_NE(r.got.back().port, 8080);
    EXPECT_EQ(r.got.back().info.protocol, 2u);
    server().StopGetIPAndPort(id);

    const std::string base = "curl -s -m 5 http://127.0.0.1:" + std::to_string(port);
    EXPECT_NE(run(base + "/Check").find("ok"), std::string::npos);
    EXPECT_NE(run(base + "/StopP2P -d '{\"p2p_seq\":1,\"p2p_type\":\"zt\"}'").find("result"), std::string::npos);
    run(base + "/Stop -d '{}'");
    int status = 0;
    // Polls for up to 5 s and reaps the child as soon as it has ended.
    for (int i = 0; i < 100 && ::waitpid(pid_, &status, WNOHANG) == 0; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_FALSE(alive(pid_)) << "/Stop ends it";
    // A reaped pid may be given to another process, so TearDown must not signal it.
    pid_ = -1;
    EXPECT_EQ(output(), "");
}

TEST_F(StandIn, EndsWithItsParent)
{
    // A shell starts the stand-in, notes its pid and becomes a sleep.
    const std::string pidfile = dir_ + "/pid";
    const std::string script = "ZT_P2P_SERVER_PORT=" + std::to_string(free_port()) + " '" + exe_ + "' >'" + dir_ +
                               "/out' 2>&1 & echo $! >'" + pidfile + "'; exec sleep 60";
    pid_t parent = ::fork();
    if (parent == 0) {
        for (int i = 3; i < 1024; ++i)
            ::close(i);
        ::execl("/bin/sh", "sh", "-c", script.c_str(), nullptr);
        ::_exit(127);
    }
    pid_t child = -1;
    for (int i = 0; i < 100 && child <= 0; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        std::string text = apache_read(pidfile);
        // The newline shows that the pid is complete; without it, 12 could be read from a
        // half-written 1234.
        if (!text.empty() && text.back() == '\n')
            child = static_cast<pid_t>(std::atoi(text.c_str()));
    }
    ASSERT_GT(child, 0);
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    EXPECT_TRUE(alive(child));
    ::kill(parent, SIGKILL);
    ::waitpid(parent, nullptr, 0);
    bool gone = false;
    for (int i = 0; i < 100 && !gone; ++i) {
        gone = !alive(child);
        if (!gone)
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    EXPECT_TRUE(gone);
    // TearDown knows only pid_, which this test never sets, so a survivor is ended here.
    if (!gone)
        ::kill(child, SIGKILL);
    EXPECT_EQ(output(), "");
}
