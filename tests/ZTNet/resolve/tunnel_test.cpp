// P2P tunnels end to end against the lookup stand-ins on their fixed ports
// and the P2P server stand-in on 127.0.0.1:59528, inside a network namespace
// of the test process's own. Runs with ZT_TIME_SCALE, so the 5 s retry wait
// and the 15 s wait for the P2P server are short.
#include "ZTNet.h"
#include "HttpAPI/Net/src/zt_time_scale.h"
#include "p2p/zt_p2p_tunnel.h"
#include "p2p_standin.h"
#include "util/net_config.h"
#include "zt_devsim/devsim.h"
#include "zt_netns.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <condition_variable>
#include <cstring>
#include <memory>
#include <mutex>

namespace {

using namespace std::chrono_literals;
using zt_devsim::LookupServer;
using Clock = std::chrono::steady_clock;

std::string g_netns_error;

#define REQUIRE_NETNS()                                                                                \
    do {                                                                                               \
        if (!g_netns_error.empty())                                                                    \
            GTEST_SKIP() << "network namespaces are not available here (" << g_netns_error            \
                         << "); the fixed lookup ports cannot be used";                                \
    } while (0)

struct Report {
    int state = 0, port = 0, mode = 0;
    void* user = nullptr;
    uint16_t vid = 0, pid = 0, gid = 0;
    std::string protocol;
    Clock::time_point at;
};

// One tunnel and what it reported, stopped when it goes out of scope.
struct Tunnel {
    std::mutex m;
    std::condition_variable cv;
    std::vector<Report> reports;
    std::string id, server;
    void* handle = nullptr;

    static void on_report(const ZTNetP2PReport* r)
    {
        auto* t = static_cast<Tunnel*>(r->user);
        Report x;
        x.state = r->state;
        x.port = r->port;
        x.mode = r->p2p_mode;
        x.user = r->user;
        x.vid = r->vid;
        x.pid = r->pid;
        x.gid = r->gid;
        x.protocol.assign(r->protocol, strnlen(r->protocol, sizeof r->protocol));
        x.at = Clock::now();
        {
            std::lock_guard<std::mutex> lk(t->m);
            t->reports.push_back(x);
        }
        t->cv.notify_all();
    }
    Tunnel(int type, const std::string& id_, const std::string& server_, uint16_t port) : id(id_), server(server_)
    {
        ZTNetP2PTunnelParam p{};
        p.id = id.c_str();
        p.port = port;
        p.type = type;
        p.server = server.c_str();
        p.callback = &Tunnel::on_report;
        p.user = this;
        handle = ZTNetStartP2PTunnel(&p);
    }
    ~Tunnel() { ZTNetStopP2PTunnel(&handle); }
    size_t count(int state)
    {
        std::lock_guard<std::mutex> lk(m);
        return size_t(std::count_if(reports.begin(), reports.end(), [&](const Report& r) { return r.state == state; }));
    }
    bool wait(int state, size_t n, std::chrono::milliseconds t = 20s)
    {
        std::unique_lock<std::mutex> lk(m);
        return cv.wait_for(lk, t, [&] {
            return size_t(std::count_if(reports.begin(), reports.end(), [&](const Report& r) { return r.state == state; })) >= n;
        });
    }
    std::vector<int> states()
    {
        std::lock_guard<std::mutex> lk(m);
        std::vector<int> out;
        for (auto& r : reports)
            out.push_back(r.state);
        return out;
    }
    // From the first failure to the next attempt's begin.
    Clock::duration first_retry_wait()
    {
        std::lock_guard<std::mutex> lk(m);
        for (size_t i = 0; i + 1 < reports.size(); ++i)
            if (reports[i].state == 2 && reports[i + 1].state == 0)
                return reports[i + 1].at - reports[i].at;
        return {};
    }
    Report last()
    {
        std::lock_guard<std::mutex> lk(m);
        return reports.empty() ? Report() : reports.back();
    }
};

class TunnelTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { ZTNetInit(); }
    static void TearDownTestSuite() { ZTNetRelease(); }
};

TEST_F(TunnelTest, StartRefusesMissingPieces)
{
    EXPECT_EQ(ZTNetStartP2PTunnel(nullptr), nullptr);
    ZTNetP2PTunnelParam p{};
    p.id = "127.0.0.1";
    EXPECT_EQ(ZTNetStartP2PTunnel(&p), nullptr);
    ZTNetStopP2PTunnel(nullptr);
    void* none = nullptr;
    ZTNetStopP2PTunnel(&none);
    // A copy of a handle stopped already is only cleared.
    Tunnel t(0, "127.0.0.1", "", 80);
    ASSERT_TRUE(t.wait(101, 1));
    void* copy = t.handle;
    ZTNetStopP2PTunnel(&t.handle);
    ZTNetStopP2PTunnel(&copy);
    EXPECT_EQ(copy, nullptr);
    EXPECT_EQ(t.states(), (std::vector<int>{0, 101, 4}));
}

// Every way to a result, one case per tunnel type: the reports are 0 then
// 101 with the address's port (the lookups' answers, the given port for the
// redirect, the stand-in's loopback port), and the stand-in got its request.
TEST_F(TunnelTest, ResultByType)
{
    REQUIRE_NETNS();
    zt_devsim::Device dev(zt_devsim::DeviceConfig{});
    LookupServer id_server(LookupServer::Kind::IdServer, "127.0.0.2", LookupServer::kIdServerPort);
    LookupServer directory(LookupServer::Kind::Directory, "127.0.0.1", LookupServer::kDirectoryPort);
    LookupServer ddns(LookupServer::Kind::Ddns, "127.0.0.1", LookupServer::kDdnsPort);
    id_server.set_entry("TUNID1", {"127.0.0.4", 6001, ""});
    directory.set_entry("TUNDIR1", {"127.0.0.5", 6002, ""});
    ddns.set_entry("localhost", {"127.0.0.6", 6003, ""});
    ztnet::set_allowed_dir_servers({"localhost"});
    P2PStandIn server({"--map", "TUNP2P=127.0.0.1:" + std::to_string(dev.port()), "--mode", "relay", "--ids",
                       "5,6,7"});
    ASSERT_TRUE(server.ready());

    const std::string head = " HTTP/1.1\r\nAccept: */*\r\nAccept-Language: zh-cn\r\nHost: ";
    struct Case {
        const char* what;
        int type;
        std::string id, server;
        uint16_t port;
        LookupServer* service;
        std::string request; // what the service got
        int want_port;       // -1: the stand-in's loopback port
        std::string address; // what the tunnel found
        int want_mode;
        std::string protocol;
        uint16_t ids[3];
    } cases[] = {
        {"direct", 0, "127.0.0.9", "127.0.0.2", 6100, nullptr, "", 6100, "127.0.0.9", 0, "", {0, 0, 0}},
        {"identifier, queryinfo", 1, "TUNID1", "127.0.0.2", 7, &id_server,
         "GET /queryinfo.php?DevID=TUNID1?" + head + "127.0.0.2\r\n\r\n", 6001, "127.0.0.4", 0, "", {0, 0, 0}},
        {"identifier, get_info", 11, "TUNID1", "127.0.0.2", 7, &id_server,
         "GET /get_info?dev_id=TUNID1" + head + "127.0.0.2\r\n\r\n", 6001, "127.0.0.4", 0, "", {0, 0, 0}},
        {"directory", 10, "TUNDIR1", "localhost", 7, &directory, "DIRGETSVRINFO BMSP/0.3\r\nID:TUNDIR1\r\n\r\n\r\n",
         6002, "127.0.0.5", 0, "", {0, 0, 0}},
        {"redirect keeps the given port", 23, "localhost", "", 6200, &ddns, "GET /" + head + "localhost\r\n\r\n", 6200,
         "127.0.0.6", 0, "", {0, 0, 0}},
        {"P2P server, type 2", 2, "TUNP2P", "", 9000, nullptr, "", -1, "", 1, "media", {5, 6, 7}},
        {"P2P server, type 24", 24, "TUNP2P", "", 9000, nullptr, "", -1, "", 1, "media", {5, 6, 7}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const size_t before = c.service ? c.service->requests().size() : 0;
        const auto t0 = Clock::now();
        auto t = std::make_unique<Tunnel>(c.type, c.id, c.server, c.port);
        ASSERT_NE(t->handle, nullptr);
        ASSERT_TRUE(t->wait(101, 1)) << ::testing::PrintToString(t->states());
        if (c.type == 0) {
            EXPECT_LT(Clock::now() - t0, 2s) << "a direct tunnel has its result at once";
        }
        EXPECT_EQ(t->states(), (std::vector<int>{0, 101}));
        const Report r = t->last();
        EXPECT_EQ(r.user, t.get());
        if (c.want_port < 0) {
            EXPECT_NE(r.port, 0);
            EXPECT_NE(r.port, c.port);
            EXPECT_EQ(server.tunnels(), 1);
            // The loopback port leads to the device.
            const int accepted = dev.connections_accepted();
            int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
            sockaddr_in a{};
            a.sin_family = AF_INET;
            a.sin_port = htons(uint16_t(r.port));
            a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
            EXPECT_EQ(::connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a), 0);
            EXPECT_TRUE(dev.wait([&] { return dev.connections_accepted() > accepted; }, 10s));
            ::close(fd);
        } else {
            EXPECT_EQ(r.port, c.want_port);
        }
        EXPECT_EQ(static_cast<ZTP2PTunnel*>(t->handle)->found_address(), c.address);
        EXPECT_EQ(r.mode, c.want_mode);
        EXPECT_EQ(r.protocol, c.protocol);
        EXPECT_EQ(r.vid, c.ids[0]);
        EXPECT_EQ(r.pid, c.ids[1]);
        EXPECT_EQ(r.gid, c.ids[2]);
        if (c.service) {
            auto reqs = c.service->requests();
            ASSERT_EQ(reqs.size(), before + 1);
            EXPECT_EQ(reqs.back(), c.request);
        }
        t.reset();
        // Stopping after a result closes the stand-in's tunnel ("/StopP2P").
        int open = -1;
        for (int i = 0; i < 200 && (open = server.tunnels()) != 0; ++i)
            std::this_thread::sleep_for(50ms);
        EXPECT_EQ(open, 0);
    }
}

// Attempts that cannot succeed report 2 and are tried again after the
// wait: a directory host not on the list is never asked, identifier answers
// without a usable address or port are no result, and the P2P server's
// silence (or its same port) is no answer.
TEST_F(TunnelTest, FailedAttemptsAreRetried)
{
    REQUIRE_NETNS();
    LookupServer id_server(LookupServer::Kind::IdServer, "127.0.0.1", LookupServer::kIdServerPort);
    LookupServer directory(LookupServer::Kind::Directory, "127.0.0.1", LookupServer::kDirectoryPort);
    directory.set_entry("TUNDIR1", {"127.0.0.5", 6002, ""});
    id_server.set_entry("NOADDR", {"", 6001, ""});
    id_server.set_entry("NOPORT", {"127.0.0.4", 0, ""});
    ztnet::set_allowed_dir_servers({"localhost"});
    struct Case {
        const char* what;
        int type;
        std::string id, server;
        LookupServer* untouched; // must see no request
        LookupServer* asked;     // must see the repeated requests
    } cases[] = {
        {"directory host not on the list", 10, "TUNDIR1", "127.0.0.1", &directory, nullptr},
        {"identifier unknown: no elements", 1, "NOSUCH", "127.0.0.1", nullptr, &id_server},
        {"identifier with an empty address", 11, "NOADDR", "127.0.0.1", nullptr, &id_server},
        {"identifier with port 0", 1, "NOPORT", "127.0.0.1", nullptr, &id_server},
        {"no P2P server", 5, "TUNP2P", "", nullptr, nullptr},
        {"type without a way", 3, "TUNP2P", "", nullptr, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const size_t before = c.asked ? c.asked->requests().size() : 0;
        Tunnel t(c.type, c.id, c.server, 7);
        ASSERT_NE(t.handle, nullptr);
        ASSERT_TRUE(t.wait(2, 2, 40s)) << ::testing::PrintToString(t.states());
        EXPECT_GE(t.first_retry_wait(), std::chrono::milliseconds(zt::scaled_ms(5000)) * 9 / 10);
        auto st = t.states();
        EXPECT_EQ(std::count(st.begin(), st.end(), 101), 0);
        for (size_t i = 0; i + 1 < st.size(); i += 2) {
            EXPECT_EQ(st[i], 0);
            EXPECT_EQ(st[i + 1], 2);
        }
        if (c.untouched) {
            EXPECT_TRUE(c.untouched->requests().empty());
        }
        if (c.asked) {
            EXPECT_GE(c.asked->requests().size(), before + 2);
        }
    }
}

// A P2P server that takes the request and never answers: the wait for it
// ends, the attempt fails, the exchange is given up and the next attempt
// asks again.
TEST_F(TunnelTest, SilentP2PServerFailsAndRetries)
{
    REQUIRE_NETNS();
    int lfd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    int one = 1;
    ::setsockopt(lfd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(CP2PServer::server_port());
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ASSERT_EQ(::bind(lfd, reinterpret_cast<sockaddr*>(&a), sizeof a), 0);
    ASSERT_EQ(::listen(lfd, 8), 0);
    Tunnel t(7, "TUNP2P", "", 9000);
    std::vector<int> held;
    for (int i = 0; i < 2; ++i) {
        int cfd = ::accept4(lfd, nullptr, nullptr, SOCK_CLOEXEC);
        ASSERT_GE(cfd, 0);
        held.push_back(cfd);
        ASSERT_TRUE(t.wait(2, size_t(i + 1), 30s)) << ::testing::PrintToString(t.states());
    }
    EXPECT_EQ(t.count(101), 0u);
    // The first exchange was given up when its attempt failed.
    char buf[2048];
    timeval tv{10, 0};
    ::setsockopt(held[0], SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
    ssize_t n;
    while ((n = ::recv(held[0], buf, sizeof buf, 0)) > 0) {
    }
    EXPECT_EQ(n, 0);
    const auto t0 = Clock::now();
    ZTNetStopP2PTunnel(&t.handle);
    EXPECT_LT(Clock::now() - t0, 5s);
    EXPECT_EQ(t.states().back(), 4);
    for (int fd : held)
        ::close(fd);
    ::close(lfd);
}

// A stop ends whatever the tunnel waits for at once and reports 4 last:
// the retry wait, a lookup the server holds, the wait for the P2P server.
TEST_F(TunnelTest, StopIsPrompt)
{
    REQUIRE_NETNS();
    // A lookup service that accepts and never answers.
    int lfd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    int one = 1;
    ::setsockopt(lfd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(80);
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ASSERT_EQ(::bind(lfd, reinterpret_cast<sockaddr*>(&a), sizeof a), 0);
    ASSERT_EQ(::listen(lfd, 8), 0);
    struct Case {
        const char* what;
        int type;
        std::string id, server;
        int reports_before_stop; // 2: stop in the retry wait, 0: during the attempt
    } cases[] = {
        {"in the retry wait", 99, "X", "", 2},
        {"lookup held by the server", 1, "HELD", "127.0.0.1", 0},
        {"waiting for the P2P server", 2, "TUNP2P", "", 0},
    };
    int p2p_fd = -1;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        int p2p_listen = -1;
        if (c.type == 2) {
            p2p_listen = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
            ::setsockopt(p2p_listen, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
            sockaddr_in b = a;
            b.sin_port = htons(CP2PServer::server_port());
            ASSERT_EQ(::bind(p2p_listen, reinterpret_cast<sockaddr*>(&b), sizeof b), 0);
            ASSERT_EQ(::listen(p2p_listen, 8), 0);
        }
        for (int round = 0; round < 3; ++round) {
            Tunnel t(c.type, c.id, c.server, 7);
            ASSERT_NE(t.handle, nullptr);
            if (c.reports_before_stop == 2) {
                ASSERT_TRUE(t.wait(2, 1));
            } else {
                ASSERT_TRUE(t.wait(0, 1));
                int listener = c.type == 2 ? p2p_listen : lfd;
                p2p_fd = ::accept4(listener, nullptr, nullptr, SOCK_CLOEXEC);
                ASSERT_GE(p2p_fd, 0);
            }
            const auto t0 = Clock::now();
            ZTNetStopP2PTunnel(&t.handle);
            // Well inside the wait it ended (at least 2 s even when scaled).
            EXPECT_LT(Clock::now() - t0, 1s);
            EXPECT_EQ(t.handle, nullptr);
            auto st = t.states();
            ASSERT_FALSE(st.empty());
            EXPECT_EQ(st.back(), 4);
            EXPECT_EQ(std::count(st.begin(), st.end(), 4), 1);
            EXPECT_EQ(std::count(st.begin(), st.end(), 101), 0);
            if (p2p_fd >= 0)
                ::close(p2p_fd);
            p2p_fd = -1;
        }
        if (p2p_listen >= 0)
            ::close(p2p_listen);
    }
    ::close(lfd);
}

} // namespace

int main(int argc, char** argv)
{
    // Before any thread exists: every later thread inherits the namespace.
    g_netns_error = zt_test::enter_netns();
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
