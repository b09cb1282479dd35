// Peer resolution end to end: id server, directory server and DDNS redirect
// on the ports devices use (80 and 7026), and the P2P server stand-in on
// 127.0.0.1:59528. The process moves into a network namespace of its own
// before anything else runs, so the fixed ports are ours alone.
#include "ZTNet.h"
#include "HttpAPI/p2p_server/p2p_server.h"
#include "util/net_config.h"
#include "util/net_log.h"
#include "zt_devsim/devsim.h"
#include "zt_netns.h"
#include "p2p_standin.h"
#include "zt_devsim/media_sessions.h"
#include "zt_devsim/recordings.h"
#include "zt_datetime.h"
#include "zt_test_env.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <fcntl.h>
#include <net/if.h>
#include <netinet/in.h>
#include <sched.h>
#include <signal.h>
#include <spawn.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

namespace {

using namespace std::chrono_literals;
using zt_devsim::LookupServer;

std::string g_netns_error; // empty once we are in a namespace of our own

#define REQUIRE_NETNS()                                                                                \
    do {                                                                                               \
        if (!g_netns_error.empty())                                                                    \
            GTEST_SKIP() << "network namespaces are not available here (" << g_netns_error            \
                         << "); the fixed resolution ports cannot be used";                            \
    } while (0)

// Statuses of one connection, as its task reports them.
struct StatusLog {
    std::mutex mu;
    std::condition_variable cv;
    std::vector<uint32_t> ids;
    std::vector<ZTNetP2PConnInfo> infos; // one per status; zero without information

    static void callback(uint32_t id, void* info, void* user)
    {
        auto* self = static_cast<StatusLog*>(user);
        ZTNetP2PConnInfo rec{};
        if (info)
            std::memcpy(&rec, info, sizeof rec);
        std::lock_guard<std::mutex> lk(self->mu);
        self->ids.push_back(id);
        self->infos.push_back(rec);
        self->cv.notify_all();
    }
    bool wait_for(uint32_t id, std::chrono::milliseconds t)
    {
        std::unique_lock<std::mutex> lk(mu);
        return cv.wait_for(lk, t, [&] { return std::find(ids.begin(), ids.end(), id) != ids.end(); });
    }
    std::vector<uint32_t> snapshot()
    {
        std::lock_guard<std::mutex> lk(mu);
        return ids;
    }
    ZTNetP2PConnInfo info_of(uint32_t id)
    {
        std::lock_guard<std::mutex> lk(mu);
        for (size_t i = 0; i < ids.size(); ++i)
            if (ids[i] == id)
                return infos[i];
        return {};
    }
};

// One connection, stopped when it goes out of scope.
struct Connection {
    StatusLog log;
    void* handle = nullptr;
    std::string address, id_server;

    // Reports of kind 60000 (the resolved port of a port probe).
    std::mutex report_mu;
    std::condition_variable report_cv;
    std::vector<ZTNetP2PConnInfo> probes;

    static void on_report(uint16_t kind, void* data, uint32_t len, void* user)
    {
        auto* self = static_cast<Connection*>(user);
        if (kind != ZTNetRptResolvedPort || !data || len < sizeof(ZTNetP2PConnInfo))
            return;
        ZTNetP2PConnInfo rec;
        std::memcpy(&rec, data, sizeof rec);
        std::lock_guard<std::mutex> lk(self->report_mu);
        self->probes.push_back(rec);
        self->report_cv.notify_all();
    }

    Connection(int p2p_type, const std::string& addr, const std::string& server, int port, const char* user = "admin")
        : address(addr), id_server(server)
    {
        ZTNetConnectionParam p;
        std::memset(&p, 0, sizeof p);
        p.address = address.c_str();
        p.port = port;
        p.alarm_callback = &Connection::on_report;
        p.user = user;
        p.password = "123456";
        p.p2p_type = p2p_type;
        p.id_server = id_server.c_str();
        p.user_data = this;
        p.status_callback = [](uint32_t id, void* info, void* user) {
            StatusLog::callback(id, info, &static_cast<Connection*>(user)->log);
        };
        handle = ZTNetConnectionStartV1(&p);
    }
    ~Connection() { ZTNetConnectionStop(&handle); }
};

const std::vector<uint32_t> kLoginSequence(uint32_t kind)
{
    return {kind, ZTNetMsgConnectStart, ZTNetMsgConnectSuccess, ZTNetMsgLoginRequest, ZTNetMsgLoginSuccess};
}

zt_devsim::DeviceConfig device_config(const std::string& bind)
{
    zt_devsim::DeviceConfig c;
    c.bind_address = bind;
    c.login = zt_devsim::LoginMode::SrpGcm;
    return c;
}

class ResolveTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { ZTNetInit(); }
    static void TearDownTestSuite() { ZTNetRelease(); }
};

// Each lookup service on its own port as devices use it; the device sits on
// an address no other step would guess, so only the looked-up answer leads to
// it. The exact request text each service got is checked too.
TEST_F(ResolveTest, LookupServicesLeadToLogin)
{
    REQUIRE_NETNS();
    zt_devsim::Device dev(device_config("127.0.0.4"));
    const uint16_t dport = dev.port();
    LookupServer id_server(LookupServer::Kind::IdServer, "127.0.0.2", LookupServer::kIdServerPort);
    LookupServer directory(LookupServer::Kind::Directory, "127.0.0.1", LookupServer::kDirectoryPort);
    LookupServer ddns(LookupServer::Kind::Ddns, "127.0.0.1", LookupServer::kDdnsPort);
    id_server.set_entry("SIMID1", {"127.0.0.4", dport, ""});
    // The remote address leads nowhere; the LAN address is the fallback.
    id_server.set_entry("SIMID2", {"127.0.0.9", dport, "127.0.0.4"});
    directory.set_entry("SIMDIR1", {"127.0.0.4", dport, ""});
    // The redirect's port is not taken: the configured one stays.
    ddns.set_entry("localhost", {"127.0.0.4", 1, ""});
    ztnet::set_allowed_dir_servers({"localhost"});

    const std::string head = " HTTP/1.1\r\nAccept: */*\r\nAccept-Language: zh-cn\r\nHost: ";
    struct Case {
        const char* what;
        int type;
        std::string address, server;
        int port;
        LookupServer* service;
        std::string request;
    } cases[] = {
        // Type 0 ignores the id server it is given.
        {"direct address", 0, "127.0.0.4", "127.0.0.2", dport, &id_server, ""},
        {"id server, queryinfo form", 1, "SIMID1", "127.0.0.2", 7,
         &id_server, "GET /queryinfo.php?DevID=SIMID1?" + head + "127.0.0.2\r\n\r\n"},
        {"id server, get_info form", 11, "SIMID1", "127.0.0.2", 7,
         &id_server, "GET /get_info?dev_id=SIMID1" + head + "127.0.0.2\r\n\r\n"},
        {"id server, LAN address fallback", 1, "SIMID2", "127.0.0.2", 7,
         &id_server, "GET /queryinfo.php?DevID=SIMID2?" + head + "127.0.0.2\r\n\r\n"},
        {"directory server", 10, "SIMDIR1", "localhost", 7,
         &directory, "DIRGETSVRINFO BMSP/0.3\r\nID:SIMDIR1\r\n\r\n\r\n"},
        {"DDNS redirect", 23, "localhost", "", dport,
         &ddns, "GET /" + head + "localhost\r\n\r\n"},
    };
    size_t logins = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const size_t before = c.service->requests().size();
        Connection conn(c.type, c.address, c.server, c.port);
        ASSERT_NE(conn.handle, nullptr);
        ASSERT_TRUE(conn.log.wait_for(ZTNetMsgLoginSuccess, 20s)) << ::testing::PrintToString(conn.log.snapshot());
        EXPECT_EQ(conn.log.snapshot(), kLoginSequence(ZTNetTypeNone));
        auto reqs = c.service->requests();
        if (c.request.empty()) {
            EXPECT_EQ(reqs.size(), before);
        } else {
            ASSERT_EQ(reqs.size(), before + 1);
            EXPECT_EQ(reqs.back(), c.request);
        }
        uint8_t info[2048];
        EXPECT_EQ(ZTNetGetDevInfo(conn.handle, info, sizeof info), 1);
        ++logins;
        EXPECT_TRUE(dev.wait_for_logins(logins, 5s));
    }
}

// A port probe (no user name) through an id server reports the port the
// lookup gave, and logs in nowhere.
TEST_F(ResolveTest, PortProbeReportsLookedUpPort)
{
    REQUIRE_NETNS();
    zt_devsim::Device dev(device_config("127.0.0.4"));
    LookupServer id_server(LookupServer::Kind::IdServer, "127.0.0.1", LookupServer::kIdServerPort);
    id_server.set_entry("SIMID1", {"127.0.0.4", dev.port(), ""});
    Connection conn(11, "SIMID1", "127.0.0.1", 7, "");
    ASSERT_NE(conn.handle, nullptr);
    std::unique_lock<std::mutex> lk(conn.report_mu);
    ASSERT_TRUE(conn.report_cv.wait_for(lk, 20s, [&] { return !conn.probes.empty(); }));
    EXPECT_EQ(conn.probes[0].size, 136u);
    EXPECT_EQ(conn.probes[0].port, dev.port());
    EXPECT_EQ(conn.probes[0].id1 | conn.probes[0].id2 | conn.probes[0].id3, 0);
    EXPECT_EQ(conn.log.snapshot(), std::vector<uint32_t>{ZTNetTypeNone});
    EXPECT_EQ(dev.connections_accepted(), 0);
}

// Resolutions that cannot succeed end in status 2; those refused before any
// traffic leave the services untouched.
TEST_F(ResolveTest, FailedLookupsReportConnectFail)
{
    REQUIRE_NETNS();
    LookupServer id_server(LookupServer::Kind::IdServer, "127.0.0.1", LookupServer::kIdServerPort);
    LookupServer directory(LookupServer::Kind::Directory, "127.0.0.1", LookupServer::kDirectoryPort);
    ztnet::set_allowed_dir_servers({"localhost"});
    struct Case {
        const char* what;
        int type;
        std::string address, server;
        LookupServer* service; // expected to see no request, or null
        bool resolves;         // resolution itself succeeds, the connect fails
    } cases[] = {
        {"directory server not allowed", 10, "SIMDIR1", "127.0.0.1", &directory, false},
        {"id with a line break", 1, "SIM\r\nX-Evil: 1", "127.0.0.1", &id_server, false},
        {"unknown P2P type", 99, "SIMID1", "127.0.0.1", nullptr, false},
        {"id server does not know the id", 11, "NOSUCH", "127.0.0.1", nullptr, true},
        {"DDNS name without a redirect server", 23, "127.0.0.7", "", nullptr, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Connection conn(c.type, c.address, c.server, 7);
        ASSERT_NE(conn.handle, nullptr);
        ASSERT_TRUE(conn.log.wait_for(ZTNetMsgConnectFail, 20s));
        auto ids = conn.log.snapshot();
        if (c.resolves) {
            EXPECT_EQ(std::vector<uint32_t>(ids.begin(), ids.begin() + 3),
                      (std::vector<uint32_t>{ZTNetTypeNone, ZTNetMsgConnectStart, ZTNetMsgConnectFail}));
        } else {
            EXPECT_EQ(ids.front(), uint32_t(ZTNetMsgConnectFail));
        }
        if (c.service) {
            EXPECT_TRUE(c.service->requests().empty());
        }
    }
}

// Through the stand-in: the connection logs in on the tunnel's local port,
// reports the path kind with the stand-in's ids, and its stop closes the tunnel.
TEST_F(ResolveTest, P2PServerTunnelLeadsToLogin)
{
    REQUIRE_NETNS();
    zt_devsim::Device dev(device_config("127.0.0.4"));
    const std::string map = "SIMP2P=127.0.0.4:" + std::to_string(dev.port());
    struct Case {
        const char* mode;
        int type;
        uint32_t kind;
        const char* relay_tag; // the login's relay prefix tag, or null
    } cases[] = {
        {"lan", 2, ZTNetTypeP2PLAN, nullptr},
        {"relay", 5, ZTNetTypeP2PRelay, nullptr},
        {"p2p", 24, ZTNetTypeP2P, "[normal]/API/Web/Login"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        P2PStandIn server({"--map", map, "--mode", c.mode, "--ids", "11,22,33"});
        ASSERT_TRUE(server.ready()) << "zt_p2p_server did not answer on 127.0.0.1:" << CP2PServer::server_port();
        dev.clear_records();
        {
            Connection conn(c.type, "SIMP2P", "", 9000);
            ASSERT_NE(conn.handle, nullptr);
            ASSERT_TRUE(conn.log.wait_for(ZTNetMsgLoginSuccess, 20s)) << ::testing::PrintToString(conn.log.snapshot());
            EXPECT_EQ(conn.log.snapshot(), kLoginSequence(c.kind));
            ZTNetP2PConnInfo info = conn.log.info_of(c.kind);
            EXPECT_EQ(info.size, 136u);
            EXPECT_NE(info.port, 9000u);
            EXPECT_EQ(info.id1, 11);
            EXPECT_EQ(info.id2, 22);
            EXPECT_EQ(info.id3, 33);
            EXPECT_EQ(server.tunnels(), 1);
            ASSERT_TRUE(dev.wait_for_logins(1, 5s));
            auto tags = dev.relay_tags();
            if (c.relay_tag) {
                EXPECT_EQ(tags, std::vector<std::string>{c.relay_tag});
            } else {
                EXPECT_TRUE(tags.empty());
            }
        }
        // The stop's "/StopP2P" is sent asynchronously.
        int open = -1;
        for (int i = 0; i < 100 && (open = server.tunnels()) != 0; ++i)
            std::this_thread::sleep_for(50ms);
        EXPECT_EQ(open, 0);
    }
}

// A relayed SRP device (P2P type 24, message mode 2 or 4) is reached only
// through the relay, which routes each socket by its first bytes: the live
// stream's socket, whose first message is the handshake's 10001, must begin
// with the prefix too, or the relay (here the device) drops it.
TEST_F(ResolveTest, RelayPrefixOnEverySocketOfRelayedSrpDevice)
{
    REQUIRE_NETNS();
    for (auto mode : {zt_devsim::LoginMode::SrpGcm, zt_devsim::LoginMode::SrpOfb}) {
        SCOPED_TRACE(zt_devsim::login_mode_name(mode));
        zt_devsim::DeviceConfig cfg = device_config("127.0.0.4");
        cfg.login = mode;
        cfg.relayed_only = true;
        zt_devsim::Device dev(cfg);
        P2PStandIn server({"--map", "SIMP2P=127.0.0.4:" + std::to_string(dev.port()), "--mode", "p2p"});
        ASSERT_TRUE(server.ready());
        Connection conn(24, "SIMP2P", "", 9000);
        ASSERT_TRUE(conn.log.wait_for(ZTNetMsgLoginSuccess, 20s)) << ::testing::PrintToString(conn.log.snapshot());

        struct Sink {
            std::mutex mu;
            std::condition_variable cv;
            std::vector<uint32_t> ids;
            int frames = 0;
        } sink;
        ZTNetPreviewParam pp;
        std::memset(&pp, 0, sizeof pp);
        pp.channel = 0;
        pp.user = &sink;
        pp.data_callback = [](void*, uint32_t, void* u) {
            auto* k = static_cast<Sink*>(u);
            std::lock_guard<std::mutex> lk(k->mu);
            ++k->frames;
            k->cv.notify_all();
        };
        pp.status_callback = [](uint32_t id, void* u) {
            auto* k = static_cast<Sink*>(u);
            std::lock_guard<std::mutex> lk(k->mu);
            k->ids.push_back(id);
            k->cv.notify_all();
        };
        void* h = ZTNetStartPreviewV1(conn.handle, &pp);
        ASSERT_NE(h, nullptr);
        bool got;
        {
            std::unique_lock<std::mutex> lk(sink.mu);
            got = sink.cv.wait_for(lk, 15s, [&] {
                return sink.frames > 0 ||
                       std::find(sink.ids.begin(), sink.ids.end(), ZTNetMsgPreviewOpenStreamFail) != sink.ids.end();
            });
            EXPECT_GT(sink.frames, 0) << ::testing::PrintToString(sink.ids);
        }
        EXPECT_TRUE(got);
        ZTNetStopPreview(conn.handle, &h);
        EXPECT_EQ(dev.unprefixed_connections(), 0);
        auto tags = dev.relay_tags();
        EXPECT_NE(std::find(tags.begin(), tags.end(), "[normal]/API/Web/Login"), tags.end()) << ::testing::PrintToString(tags);
        EXPECT_NE(std::find(tags.begin(), tags.end(), "[normal]preview_ch_0"), tags.end()) << ::testing::PrintToString(tags);
    }
}

// The media sockets of a relayed device begin with the relay prefix as
// well, whether the first message is the SRP handshake or not: playback,
// talk, download and picture sockets alike.
TEST_F(ResolveTest, RelayPrefixOnMediaSockets)
{
    REQUIRE_NETNS();
    for (auto mode : {zt_devsim::LoginMode::SrpGcm, zt_devsim::LoginMode::Plain}) {
        SCOPED_TRACE(zt_devsim::login_mode_name(mode));
        zt_devsim::DeviceConfig cfg = device_config("127.0.0.4");
        cfg.login = mode;
        cfg.relayed_only = true;
        zt_devsim::Device dev(cfg);
        const uint64_t begin = 1615111200000000ull;
        dev.recordings().make(0, begin, 50, 1);
        dev.media_sessions().set_pictures(0, {{begin, zt_devsim::Bytes{0xFF, 0xD8, 0xFF, 0xD9}}});
        P2PStandIn server({"--map", "SIMP2P=127.0.0.4:" + std::to_string(dev.port()), "--mode", "p2p"});
        ASSERT_TRUE(server.ready());
        Connection conn(24, "SIMP2P", "", 9000);
        ASSERT_TRUE(conn.log.wait_for(ZTNetMsgLoginSuccess, 20s)) << ::testing::PrintToString(conn.log.snapshot());
        ZTNetRecordPlayParamEx play;
        std::memset(&play, 0, sizeof play);
        play.begin = zt_test::date_time_of(begin);
        play.end = zt_test::date_time_of(begin + 10000000ull);
        play.data_callback = [](void*, uint32_t, void*) -> int32_t { return 1; };
        // Statuses stay with the sessions (the connection's callback takes its own user).
        play.status_callback = [](uint32_t, void*) {};
        void* ph = ZTNetStartRecordPlayEx(conn.handle, &play);
        ZTNetDualtalkParam talk;
        std::memset(&talk, 0, sizeof talk);
        talk.talk_protocol = 1;
        talk.full_duplex = 1;
        talk.status_callback = [](uint32_t, void*) {};
        void* th = ZTNetStartDualtalk(conn.handle, &talk);
        uint8_t req[64] = {64};
        ZTNetGetPictureParam pic{req, nullptr, [](uint32_t, void*) {}, nullptr};
        void* gh = ZTNetStartGetPicture(conn.handle, &pic);
        RecordDetailRsp entry{};
        entry.size = 28;
        entry.begin = play.begin;
        entry.end = play.end;
        RecordFileTarget target{};
        std::string path = std::string(::testing::TempDir()) + "relay-" + std::to_string(::getpid()) + ".dat";
        std::snprintf(target.path, sizeof target.path, "%s", path.c_str());
        ZTNetDownloadRecordParamEx dl;
        std::memset(&dl, 0, sizeof dl);
        dl.entries = &entry;
        dl.targets = &target;
        dl.count = 1;
        dl.status_callback = [](uint32_t, uint32_t, uint32_t, void*) {};
        void* dh = ZTNetStartDownloadRecordEx(conn.handle, &dl);
        const std::vector<std::string> want = {"[normal]playback_ch_0", "[normal]talk_ch_0", "[normal]download_ch_0",
                                               "[normal]capture"};
        EXPECT_TRUE(dev.wait(
            [&] {
                auto tags = dev.relay_tags();
                for (auto& w : want)
                    if (std::find(tags.begin(), tags.end(), w) == tags.end())
                        return false;
                return true;
            },
            15s))
            << ::testing::PrintToString(dev.relay_tags());
        EXPECT_TRUE(dev.media_sessions().wait([](const auto& v) { return v.size() >= 4; }, 15s));
        ZTNetStopRecordPlay(&ph);
        ZTNetStopDualtalk(&th);
        ZTNetStopGetPicture(&gh);
        ZTNetStopDownloadRecord(&dh);
        std::remove(path.c_str());
        EXPECT_EQ(dev.unprefixed_connections(), 0);
        for (auto& s : dev.media_sessions().sessions())
            EXPECT_EQ(s.result, 0) << s.open_type;
    }
}

// No usable answer from the P2P server process gives port 0 and status 2.
TEST_F(ResolveTest, P2PServerWithoutTunnelFails)
{
    REQUIRE_NETNS();
    {
        SCOPED_TRACE("server not running");
        Connection conn(2, "SIMP2P", "", 9000);
        ASSERT_TRUE(conn.log.wait_for(ZTNetMsgConnectFail, 20s));
        EXPECT_EQ(conn.log.snapshot().front(), uint32_t(ZTNetMsgConnectFail));
    }
    P2PStandIn server({"--map", "SIMP2P=127.0.0.4:9"});
    ASSERT_TRUE(server.ready());
    struct Case {
        const char* what;
        int type;
        const char* id;
    } cases[] = {
        {"type without a type text", 4, "SIMP2P"},
        {"id the server does not know", 2, "UNKNOWN"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Connection conn(c.type, c.id, "", 9000);
        ASSERT_TRUE(conn.log.wait_for(ZTNetMsgConnectFail, 20s));
        EXPECT_EQ(conn.log.snapshot().front(), uint32_t(ZTNetMsgConnectFail));
    }
    // A type without text still opened a tunnel in the server; nobody can
    // release it (no sequence was read), which is how the client behaves.
}

// A stop while the connection waits for the P2P server's answer ends the
// wait at once and cancels the exchange (the server sees it close).
TEST_F(ResolveTest, StopDuringP2PWaitIsPrompt)
{
    REQUIRE_NETNS();
    int lfd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(CP2PServer::server_port());
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ASSERT_EQ(::bind(lfd, reinterpret_cast<sockaddr*>(&a), sizeof a), 0);
    ASSERT_EQ(::listen(lfd, 4), 0);
    auto conn = std::make_unique<Connection>(2, "SIMP2P", "", 9000);
    // The exchange is in; nobody answers it.
    int cfd = ::accept4(lfd, nullptr, nullptr, SOCK_CLOEXEC);
    ASSERT_GE(cfd, 0);
    timeval tv{10, 0};
    ::setsockopt(cfd, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
    std::string req;
    char buf[2048];
    ssize_t n;
    while (req.find("\r\n\r\n") == std::string::npos && (n = ::recv(cfd, buf, sizeof buf, 0)) > 0)
        req.append(buf, size_t(n));
    EXPECT_EQ(req.rfind("POST /StartP2P HTTP/1.1\r\n", 0), 0u) << req;
    std::this_thread::sleep_for(200ms);
    const auto t0 = std::chrono::steady_clock::now();
    conn.reset();
    // Well inside the 15 s the wait would otherwise take.
    EXPECT_LT(std::chrono::steady_clock::now() - t0, 10s);
    // Whatever body bytes remain, then the close of the cancelled exchange.
    while ((n = ::recv(cfd, buf, sizeof buf, 0)) > 0) {
    }
    EXPECT_EQ(n, 0) << "the exchange was left open";
    ::close(cfd);
    ::close(lfd);
}

// The client's own records: request ids from 1, the protocol chosen by the
// mask, the answer handed back with the requester's pointer.
TEST_F(ResolveTest, P2PServerClientRecords)
{
    REQUIRE_NETNS();
    zt_devsim::Device dev(device_config("127.0.0.4"));
    P2PStandIn server({"--map", "SIMP2P=127.0.0.4:" + std::to_string(dev.port()), "--ids", "1,2,3"});
    ASSERT_TRUE(server.ready());
    Singleton<CP2PServer>::destroy();

    struct Got {
        std::mutex mu;
        std::condition_variable cv;
        std::vector<std::pair<uint16_t, _P2P_INFO_>> answers;
    } got;
    struct Case {
        uint32_t mask;
        uint32_t protocol;
    } cases[] = {{10, 8}, {2, 2}, {64, 64}, {0, 64 /* "auto": the stand-in picks media */}};
    int64_t expected_id = 1;
    std::vector<int64_t> ids;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mask);
        P2PServerReq req{};
        std::snprintf(req.id, sizeof req.id, "SIMP2P");
        req.port = 9000;
        req.p2p_type = 7;
        req.user = &got;
        req.callback = [](uint16_t port, _P2P_INFO_* info) {
            auto* g = static_cast<Got*>(info->user);
            std::lock_guard<std::mutex> lk(g->mu);
            g->answers.emplace_back(port, *info);
            g->cv.notify_all();
        };
        req.protocol = c.mask;
        const int64_t id = Singleton<CP2PServer>::instance().StartGetIPAndPort(req);
        EXPECT_EQ(id, expected_id++);
        ids.push_back(id);
        std::unique_lock<std::mutex> lk(got.mu);
        ASSERT_TRUE(got.cv.wait_for(lk, 10s, [&] { return got.answers.size() == ids.size(); }));
        const auto& a = got.answers.back();
        EXPECT_NE(a.first, 0);
        EXPECT_EQ(a.second.user, &got);
        EXPECT_EQ(a.second.p2p_mode, 2); // "lan"
        EXPECT_EQ(a.second.protocol, c.protocol);
        EXPECT_EQ(a.second.vid, 1);
        EXPECT_EQ(a.second.pid, 2);
        EXPECT_EQ(a.second.gid, 3);
    }
    EXPECT_EQ(server.tunnels(), int(ids.size()));
    for (int64_t id : ids)
        EXPECT_EQ(Singleton<CP2PServer>::instance().StopGetIPAndPort(id), 1);
    EXPECT_EQ(Singleton<CP2PServer>::instance().StopGetIPAndPort(12345), 1);
    int open = -1;
    for (int i = 0; i < 100 && (open = server.tunnels()) != 0; ++i)
        std::this_thread::sleep_for(50ms);
    EXPECT_EQ(open, 0);
}

} // namespace

int main(int argc, char** argv)
{
    // Before any thread exists: every later thread inherits the namespace.
    g_netns_error = zt_test::enter_netns();
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
