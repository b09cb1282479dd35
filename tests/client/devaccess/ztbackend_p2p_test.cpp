// Logins of the maker's backend through the P2P server stand-in: the mode
// message ("p2p mode", "relay mode", "lan mode" with vid, pid and gid)
// follows the success, at the status callback and as event 1000 at the
// facade's receiver. The process runs in a network namespace of its own,
// so the stand-in's fixed port is ours alone.
#include "ztbackend_util.h"

#include "zt_sdk_wrapper.h"
#include "ztdevbase.h"
#include "ztdevevents.h"

#include "HttpAPI/p2p_server/p2p_server.h"
#include "ZTNet.h"
#include "ZTPlay.h"

#include "zt_devsim/devsim.h"
#include "zt_netns.h"
#include "zt_test_env.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

#include <thread>

extern char** environ;

using namespace std::chrono_literals;

namespace {

std::string g_netns_error;

bool stand_in_listens()
{
    int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(CP2PServer::server_port());
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    const bool ok = ::connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0;
    ::close(fd);
    return ok;
}

struct StandIn {
    pid_t pid = -1;
    explicit StandIn(std::vector<std::string> args)
    {
        const std::string exe = zt_test::app_dir() + "/zt_p2p_server";
        args.insert(args.begin(), exe);
        std::vector<char*> argv;
        for (auto& s : args)
            argv.push_back(const_cast<char*>(s.c_str()));
        argv.push_back(nullptr);
        if (posix_spawn(&pid, exe.c_str(), nullptr, nullptr, argv.data(), environ) != 0)
            pid = -1;
        for (int i = 0; i < 100 && pid > 0 && !stand_in_listens(); ++i)
            std::this_thread::sleep_for(50ms);
    }
    ~StandIn()
    {
        if (pid > 0) {
            ::kill(pid, SIGTERM);
            ::waitpid(pid, nullptr, 0);
        }
    }
};

// Takes the facade's connection status events.
class Receiver : public QObject {
public:
    std::vector<Json::Value> statuses;
    void customEvent(QEvent* e) override
    {
        auto* d = dynamic_cast<QDevDataEvent*>(e);
        if (int(e->type()) == DevEvent_ConnectStatus)
            statuses.push_back(zttest::parse(d && d->GetData() ? d->GetData() : ""));
    }
    bool pump(size_t n, std::chrono::milliseconds timeout)
    {
        QElapsedTimer t;
        t.start();
        while (statuses.size() < n && t.elapsed() < timeout.count()) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
            std::this_thread::sleep_for(5ms);
        }
        return statuses.size() >= n;
    }
};

} // namespace

TEST(ZtBackendP2P, ModeMessageFollowsTheSuccess)
{
    if (!g_netns_error.empty())
        GTEST_SKIP() << "network namespaces are not available here (" << g_netns_error << ")";
    ZTNetInit();
    ZTPlayInitPlayLib(4, 0, nullptr);
    zt_devsim::DeviceConfig cfg;
    cfg.bind_address = "127.0.0.4";
    cfg.login = zt_devsim::LoginMode::SrpGcm;
    zt_devsim::Device dev(cfg);
    struct Case {
        const char* mode;
        const char* p2p_type; // the connect request's word
        const char* ids;
        const char* message;
    } cases[] = {
        {"lan", "tutk", "11,22,33", R"({"status":"lan mode","vid":11,"pid":22,"gid":33})"},
        {"relay", "norlo", "11,22,33", R"({"status":"relay mode","vid":11,"pid":22,"gid":33})"},
        {"p2p", "zt", "11,22,33", R"({"status":"p2p mode","vid":11,"pid":22,"gid":33})"},
        {"p2p", "zt", "0,0,0", R"({"status":"p2p mode"})"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.mode) + " " + c.ids);
        StandIn server({"--map", "SIMP2P=127.0.0.4:" + std::to_string(dev.port()), "--mode", c.mode, "--ids", c.ids});
        ASSERT_TRUE(stand_in_listens());
        void* device = zt_create_device();
        zttest::Recorder rec;
        const std::string req = std::string(R"({"ip or id": "SIMP2P", "media port": 9000, "p2p type": ")") +
                                c.p2p_type + R"(", "user": "admin", "password": "123456"})";
        ASSERT_EQ(zt_device_login(device, req.c_str(), &zttest::Recorder::on_status, &zttest::Recorder::on_report,
                                  &rec),
                  0);
        ASSERT_TRUE(rec.wait([&] { return rec.statuses.size() >= 3; }, 30s)) << ::testing::PrintToString(rec.status_words());
        std::vector<Json::Value> got;
        {
            std::lock_guard<std::mutex> lk(rec.mu);
            got.assign(rec.statuses.begin(), rec.statuses.begin() + 3);
        }
        const std::vector<Json::Value> want = {zttest::parse(R"({"status":"connecting"})"),
                                               zttest::parse(R"({"status":"success"})"), zttest::parse(c.message)};
        EXPECT_EQ(got, want);
        zt_destroy_device(device);

        // The same texts as event 1000 through the facade.
        Receiver receiver;
        devBase* facade = devBase::createDev(VendorType_ZT);
        _Connect_Params_ params;
        params.receiver = &receiver;
        params.json = req.c_str();
        facade->startConnect(params);
        const bool arrived = receiver.pump(3, 30s);
        facade->stopConnect();
        devBase::destroyDev(&facade);
        ASSERT_TRUE(arrived) << receiver.statuses.size();
        receiver.statuses.resize(3);
        EXPECT_EQ(receiver.statuses, want) << "event 1000";
    }
}

// A P2P tunnel through the stand-in: its report names a local port, and an
// HTTP request through that port reaches the simulated device.
TEST(ZtBackendP2P, TunnelCarriesARequestToTheDevice)
{
    if (!g_netns_error.empty())
        GTEST_SKIP() << "network namespaces are not available here (" << g_netns_error << ")";
    ZTNetInit();
    zt_devsim::DeviceConfig cfg;
    cfg.bind_address = "127.0.0.4";
    zt_devsim::Device dev(cfg);
    zt_devsim::HttpScriptedAnswer a;
    a.body = R"({"through": "tunnel"})";
    dev.set_http_answer("/plain", a);
    StandIn server({"--map", "SIMP2P=127.0.0.4:" + std::to_string(dev.port())});
    ASSERT_TRUE(stand_in_listens());
    zttest::Recorder tunnel;
    void* t = zt_start_p2p_tunnel(R"({"ip or id": "SIMP2P", "media port": 9000, "p2p type": "norlo", "ddns id server addr": ""})",
                                  &zttest::Recorder::on_status, &tunnel);
    ASSERT_NE(t, nullptr);
    ASSERT_TRUE(tunnel.wait_status("success", 30s)) << ::testing::PrintToString(tunnel.status_words());
    int port = 0;
    {
        std::lock_guard<std::mutex> lk(tunnel.mu);
        for (const auto& s : tunnel.statuses)
            if (s["status"] == "success")
                port = s["port"].asInt();
    }
    ASSERT_GT(port, 0);
    zttest::Recorder reply;
    const std::string req = R"({"http_method": "get", "url": "http://127.0.0.1:)" + std::to_string(port) + R"(/plain"})";
    http_client_param hp{req.c_str(), &zttest::Recorder::on_status, &reply};
    void* h = zt_start_http_client(&hp);
    ASSERT_NE(h, nullptr);
    ASSERT_TRUE(reply.wait([&] { return !reply.statuses.empty(); }, 20s));
    {
        std::lock_guard<std::mutex> lk(reply.mu);
        EXPECT_EQ(zttest::parse(reply.statuses[0]["http_body"].asString()), zttest::parse(a.body))
            << zttest::compact(reply.statuses[0]);
    }
    zt_stop_http_client(h);
    bool reached = false;
    for (const auto& r : dev.http_requests())
        reached = reached || r.target == "/plain";
    EXPECT_TRUE(reached);
    EXPECT_EQ(zt_stop_p2p_tunnel(t), 0);
    EXPECT_EQ(zt_stop_p2p_tunnel(t), -5);
    EXPECT_EQ(zt_start_p2p_tunnel("{", &zttest::Recorder::on_status, &tunnel), nullptr);
}

int main(int argc, char** argv)
{
    // Before any thread exists: every later thread inherits the namespace.
    g_netns_error = zt_test::enter_netns();
    QCoreApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
