// Private-protocol login against the simulated device on loopback: the status
// sequence of every login mode, the device information block, refusals,
// reports and subscription.
#include "sdk_fixture.h"
#include "zt_wire_constants.h"

#include <cerrno>
#include <map>
#include <memory>
#include <openssl/rand.h>
#include <thread>

using namespace sdktest;
using zt_devsim::Device;
using zt_devsim::DeviceConfig;
using zt_devsim::Faults;
using zt_devsim::LoginMode;

::testing::Environment* const sdk_env = ::testing::AddGlobalTestEnvironment(new SdkEnv);

namespace {

Bytes random_bytes(size_t n)
{
    Bytes b(n);
    RAND_bytes(b.data(), int(n));
    return b;
}

const zt_devsim::LoginAttempt* last_accepted(const std::vector<zt_devsim::LoginAttempt>& v)
{
    const zt_devsim::LoginAttempt* r = nullptr;
    for (const auto& a : v)
        if (a.result == 0)
            r = &a;
    return r;
}

struct EncryptionScope {
    explicit EncryptionScope(int on) { ZTNetSetEncription(on); }
    ~EncryptionScope() { ZTNetSetEncription(1); }
};

} // namespace

// Every login mode: the exact statuses, the account on the wire, the block
// the device sent, and messages both ways in the session's mode afterwards.
TEST(NetLogin, EachModeStatusesDevInfoReportsAndSubscription)
{
    const std::vector<uint32_t> direct = {156, 0, 1, 100, 101};
    // Devices without SRP-6 refuse the probe; the classic login follows at once.
    const std::vector<uint32_t> via_probe = {156, 0, 1, 100, 0, 1, 100, 101};
    struct Case {
        const char* name;
        LoginMode mode;
        int encryption;
        std::vector<uint32_t> statuses;
        int login_wire_mode;   // how the accepted login record travelled
        int session_wire_mode; // how later messages travel
        bool via_srp;
    } cases[] = {
        {"plain device", LoginMode::Plain, 1, via_probe, 1, 0, false},
        {"plain device, encryption off", LoginMode::Plain, 0, via_probe, 0, 0, false},
        {"plain device, encryption 256 (low byte 0)", LoginMode::Plain, 256, via_probe, 0, 0, false},
        {"scrambled device", LoginMode::Scrambled, 1, via_probe, 1, 1, false},
        {"legacy device", LoginMode::Legacy, 1, via_probe, 1, 0, false},
        {"srp with aes-128-ofb", LoginMode::SrpOfb, 1, direct, 2, 2, true},
        {"srp with aes-256-gcm", LoginMode::SrpGcm, 1, direct, 4, 4, true},
        {"srp with aes-256-gcm, encryption off", LoginMode::SrpGcm, 0, direct, 4, 4, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EncryptionScope enc(c.encryption);
        DeviceConfig cfg;
        cfg.login = c.mode;
        cfg.info_length = 1500;
        cfg.info_tail_length = 96;
        Device dev(cfg);
        Recorder rec;
        ConnOptions o;
        o.auto_reconnect = true; // a retry after a real failure would wait 5 s
        Conn conn(dev.port(), rec, o);
        ASSERT_NE(conn.handle(), nullptr);
        ASSERT_TRUE(rec.wait_status(101, 10s)) << join(rec.statuses());
        EXPECT_EQ(rec.statuses(), c.statuses) << join(rec.statuses());
        if (c.statuses.size() > 5) {
            auto t = rec.status_times();
            EXPECT_LT(t[4] - t[3], 2s) << "the classic login must follow the refused probe at once";
        }

        auto logins = dev.logins();
        const zt_devsim::LoginAttempt* ok = last_accepted(logins);
        ASSERT_NE(ok, nullptr);
        EXPECT_EQ(ok->user, "admin");
        EXPECT_EQ(ok->password, "123456");
        EXPECT_EQ(ok->flags & 1u, 1u) << "subscribe bit";
        EXPECT_EQ(ok->session_word, 0u) << "first login carries no session word";
        EXPECT_EQ(ok->wire_mode, c.login_wire_mode);
        EXPECT_EQ(ok->via_srp, c.via_srp);
        EXPECT_FALSE(ok->probe);
        if (!c.via_srp) {
            ASSERT_GE(logins.size(), 2u);
            EXPECT_TRUE(logins[0].probe);
            EXPECT_EQ(logins[0].user, "") << "the probe carries no account";
            EXPECT_EQ(logins[0].password, "");
        }

        // The block as sent, byte for byte: main part and extension tail.
        const Bytes& block = ok->reply_payload;
        ASSERT_EQ(block.size(), 1500u);
        Bytes got(2048, 0xEE);
        ASSERT_EQ(ZTNetGetDevInfo(conn.handle(), got.data(), int(got.size())), 1);
        EXPECT_TRUE(std::equal(block.begin(), block.end() - 96, got.begin()));
        EXPECT_TRUE(std::all_of(got.begin() + (1500 - 96), got.end(), [](uint8_t b) { return b == 0; }));
        Bytes tail(2048, 0xEE);
        ASSERT_EQ(ZTNetGetDevInfoEx(conn.handle(), tail.data(), int(tail.size())), 1);
        EXPECT_TRUE(std::equal(block.end() - 96, block.end(), tail.begin()));
        Bytes small(10);
        ASSERT_EQ(ZTNetGetDevInfo(conn.handle(), small.data(), 10), 1);
        EXPECT_TRUE(std::equal(small.begin(), small.end(), block.begin()));

        // Only the very first message carries the 272-byte trailer.
        auto msgs = dev.messages();
        ASSERT_FALSE(msgs.empty());
        EXPECT_TRUE(msgs[0].trailer);
        EXPECT_EQ(msgs[0].size, 80u + 272u);
        EXPECT_EQ(std::count_if(msgs.begin(), msgs.end(), [](const zt_devsim::Message& m) { return m.trailer; }), 1);
        if (c.via_srp) {
            ASSERT_GE(msgs.size(), 4u);
            EXPECT_EQ(msgs[1].type, 10000);
            EXPECT_EQ(msgs[1].sub, 10001);
            EXPECT_EQ(msgs[2].sub, 10002);
            EXPECT_EQ(msgs[1].seq, 0u);
            EXPECT_EQ(msgs[3].seq, msgs[0].seq) << "the login keeps its sequence after the handshake";
        }

        // Subscription off and on reach the device in the session's mode.
        dev.clear_records();
        EXPECT_EQ(ZTNetAlarmSubscribe(conn.handle(), 0), 1);
        EXPECT_EQ(ZTNetAlarmSubscribe(conn.handle(), 1), 1);
        ASSERT_TRUE(dev.wait([&] { return dev.subscriptions().size() >= 2; }, 5s));
        EXPECT_EQ(dev.subscriptions(), (std::vector<bool>{false, true}));
        std::vector<uint16_t> subs;
        for (const auto& m : dev.messages())
            if (m.type == 896) {
                subs.push_back(m.sub);
                EXPECT_EQ(m.wire_mode, c.session_wire_mode);
                EXPECT_EQ(m.size, 0u);
            }
        EXPECT_EQ(subs, (std::vector<uint16_t>{198, 196}));

        // Reports of both main types arrive with their kind and their bytes.
        Bytes alarm = random_bytes(552), hdd = random_bytes(44), big = random_bytes(150000);
        EXPECT_EQ(dev.push_report(191, alarm, 890), 1);
        EXPECT_EQ(dev.push_report(213, hdd, 891), 1);
        EXPECT_EQ(dev.push_report(286, big, 890), 1);
        EXPECT_EQ(dev.push_report(287, {}, 891), 1);
        ASSERT_TRUE(rec.wait_reports(4, 10s));
        auto reps = rec.reports();
        ASSERT_EQ(reps.size(), 4u);
        EXPECT_EQ(reps[0].kind, 191);
        EXPECT_EQ(reps[0].data, alarm);
        EXPECT_EQ(reps[1].kind, 213);
        EXPECT_EQ(reps[1].data, hdd);
        EXPECT_EQ(reps[2].kind, 286);
        EXPECT_EQ(reps[2].data, big);
        EXPECT_EQ(reps[3].kind, 287);
        EXPECT_TRUE(reps[3].data.empty());

        conn.stop();
        EXPECT_EQ(ZTNetGetDevInfo(conn.handle(), got.data(), 10), 0);
    }
}

// Each refusal of the device becomes its status id. Without auto reconnect a
// connection runs two rounds, so every refusal is seen twice; the codes of an
// older device's classic refusal (11, 12) are first answered to the probe and
// then silently retried with the classic login.
TEST(NetLogin, RefusalsGiveTheirStatusIds)
{
    auto twice = [](uint32_t id) { return std::vector<uint32_t>{156, 0, 1, 100, id, 0, 1, 100, id}; };
    auto classic = [](uint32_t id) { return std::vector<uint32_t>{156, 0, 1, 100, 0, 1, 100, id}; };
    Bytes no_marker(1232, 0);
    Bytes too_long(2049, 0), exact(2048, 0);
    for (Bytes* b : {&too_long, &exact}) {
        (*b)[6] = ZT_DEV_MARKER_0;
        (*b)[7] = ZT_DEV_MARKER_1;
    }
    struct Case {
        const char* name;
        LoginMode mode;
        uint16_t code;
        std::string user, password;
        std::optional<Bytes> info;
        bool srp_bad_m2;
        std::vector<uint32_t> statuses;
    };
    std::vector<Case> cases = {
        {"admin already logged in", LoginMode::Plain, 3, "admin", "123456", {}, false, twice(150)},
        {"user logged in", LoginMode::Plain, 10, "admin", "123456", {}, false, twice(102)},
        {"unknown user", LoginMode::Plain, 0, "nobody", "123456", {}, false, classic(103)},
        {"wrong password", LoginMode::Plain, 0, "admin", "wrong", {}, false, classic(104)},
        {"address filtered", LoginMode::Plain, 13, "admin", "123456", {}, false, twice(107)},
        {"user disabled", LoginMode::Plain, 14, "admin", "123456", {}, false, twice(110)},
        {"must change password", LoginMode::Plain, 15, "admin", "123456", {}, false, twice(111)},
        {"close the browser", LoginMode::Plain, 16, "admin", "123456", {}, false, twice(112)},
        {"no right", LoginMode::Plain, 50, "admin", "123456", {}, false, twice(106)},
        {"too many users", LoginMode::Plain, 66, "admin", "123456", {}, false, twice(108)},
        {"srp only 10001", LoginMode::Plain, 10001, "admin", "123456", {}, false, twice(104)},
        {"srp 10002", LoginMode::Plain, 10002, "admin", "123456", {}, false, twice(104)},
        {"srp 10004", LoginMode::Plain, 10004, "admin", "123456", {}, false, twice(103)},
        {"srp 10005", LoginMode::Plain, 10005, "admin", "123456", {}, false, twice(104)},
        {"unknown code", LoginMode::Plain, 77, "admin", "123456", {}, false, twice(105)},
        {"block of 2049 bytes", LoginMode::Plain, 0, "admin", "123456", too_long, false, {156, 0, 1, 100, 0, 1, 100, 105}},
        {"block without markers", LoginMode::Plain, 0, "admin", "123456", no_marker, false, {156, 0, 1, 100, 0, 1, 100, 105}},
        {"srp wrong password", LoginMode::SrpGcm, 0, "admin", "wrong", {}, false, twice(104)},
        {"srp unknown user", LoginMode::SrpOfb, 0, "nobody", "123456", {}, false, twice(103)},
        {"srp device with a bad M2", LoginMode::SrpGcm, 0, "admin", "123456", {}, true, twice(104)},
        {"forbidden address", LoginMode::Plain, 18, "admin", "123456", {}, false, {156, 0, 1, 100, 0, 1, 100}},
        {"block of exactly 2048 bytes", LoginMode::Plain, 0, "admin", "123456", exact, false, {156, 0, 1, 100, 0, 1, 100, 101}},
    };
    // Every case runs on its own device at the same time.
    using Run = DeviceRun;
    std::vector<Run> runs;
    for (const Case& c : cases) {
        DeviceConfig cfg;
        cfg.login = c.mode;
        Faults f;
        f.login_result = c.code;
        f.login_info = c.info;
        f.srp_bad_m2 = c.srp_bad_m2;
        ConnOptions o;
        o.user = c.user;
        o.password = c.password;
        runs.push_back(start_device_run(cfg, &f, o));
    }
    for (size_t i = 0; i < cases.size(); ++i) {
        Recorder& rec = *runs[i].rec;
        const size_t want = cases[i].statuses.size();
        rec.wait_status(100, 15s, int(std::count(cases[i].statuses.begin(), cases[i].statuses.end(), 100u)));
        rec.settle(100ms, 15s);
        for (auto end = clk::now() + 15s; rec.statuses().size() < want && clk::now() < end;)
            std::this_thread::sleep_for(20ms);
    }
    // Room for anything that should not come.
    std::this_thread::sleep_for(1s);
    for (size_t i = 0; i < cases.size(); ++i) {
        const Case& c = cases[i];
        Run& r = runs[i];
        SCOPED_TRACE(c.name);
        EXPECT_EQ(r.rec->statuses(), c.statuses) << join(r.rec->statuses());
        if (c.code == 18) {
            // The refusal's payload goes to the report callback as kind 113.
            auto reps = r.rec->reports();
            Bytes sent;
            for (const auto& a : r.dev->logins())
                if (a.result == 18)
                    sent = a.reply_payload;
            ASSERT_FALSE(reps.empty());
            ASSERT_FALSE(sent.empty());
            for (const auto& rep : reps) {
                EXPECT_EQ(rep.kind, 113);
                EXPECT_EQ(rep.data, sent);
            }
        } else {
            EXPECT_TRUE(r.rec->reports().empty());
        }
    }
    // The srp refusals were answered inside the handshake, not by a classic login.
    for (size_t i = 0; i < cases.size(); ++i)
        if (cases[i].mode != LoginMode::Plain) {
            SCOPED_TRACE(cases[i].name);
            for (const auto& a : runs[i].dev->logins())
                EXPECT_EQ(a.result, 10000) << "only probes reach the login handler";
        }
}

// With auto reconnect, a refused SRP login is retried after the 5 s wait; a
// stop during that wait returns promptly.
TEST(NetLogin, StopDuringRetryWaitIsPrompt)
{
    DeviceConfig cfg;
    cfg.login = LoginMode::SrpGcm;
    Device dev(cfg);
    Recorder rec;
    ConnOptions o;
    o.password = "wrong";
    o.auto_reconnect = true;
    Conn conn(dev.port(), rec, o);
    ASSERT_TRUE(rec.wait_status(104, 10s));
    auto t0 = clk::now();
    conn.stop();
    EXPECT_LT(clk::now() - t0, 2s);
    EXPECT_EQ(rec.count(104), 1);
}

// A lost connection logs in again at once and hands the device the session
// word of the previous login; a reset reports 4 and starts from scratch.
TEST(NetLogin, ReconnectCarriesTheSessionWordResetStartsOver)
{
    DeviceConfig cfg;
    cfg.login = LoginMode::SrpOfb;
    Device dev(cfg);
    Recorder rec;
    ConnOptions o;
    o.auto_reconnect = true;
    Conn conn(dev.port(), rec, o);
    ASSERT_TRUE(rec.wait_status(101, 10s));
    dev.drop_connections();
    ASSERT_TRUE(rec.wait_status(101, 10s, 2)) << join(rec.statuses());
    ASSERT_EQ(ZTNetResetConnection(conn.handle()), 1);
    ASSERT_TRUE(rec.wait_status(101, 10s, 3)) << join(rec.statuses());
    EXPECT_EQ(rec.statuses(), (std::vector<uint32_t>{156, 0, 1, 100, 101, 3, 0, 1, 100, 101, 4, 156, 0, 1, 100, 101}))
        << join(rec.statuses());
    std::vector<zt_devsim::LoginAttempt> ok;
    for (const auto& a : dev.logins())
        if (a.result == 0)
            ok.push_back(a);
    ASSERT_EQ(ok.size(), 3u);
    EXPECT_EQ(ok[1].session_word, ok[0].granted_session_word);
    EXPECT_NE(ok[1].session_word, 0u);
    EXPECT_EQ(ok[2].session_word, 0u);
}

// Nothing listening: the connect fails in both rounds; a port probe (no user)
// reports the port through the report callback and ends.
TEST(NetLogin, ConnectFailureAndPortProbe)
{
    uint16_t closed;
    {
        Device gone(DeviceConfig{});
        closed = gone.port();
    }
    Recorder rec;
    {
        Conn conn(closed, rec);
        rec.settle(1500ms, 20s);
    }
    EXPECT_EQ(rec.statuses(), (std::vector<uint32_t>{156, 0, 2, 0, 2})) << join(rec.statuses());
    errno = ECONNREFUSED;
    EXPECT_EQ(ZTNetGetLastError(), 0u) << "a plain system error is not one of ours";

    Device dev(DeviceConfig{});
    Recorder probe;
    ConnOptions o;
    o.user = "";
    Conn conn(dev.port(), probe, o);
    ASSERT_TRUE(probe.wait_reports(1, 10s));
    probe.settle(500ms, 5s);
    auto reps = probe.reports();
    ASSERT_EQ(reps.size(), 1u);
    EXPECT_EQ(reps[0].kind, ZTNetRptResolvedPort);
    ASSERT_EQ(reps[0].data.size(), sizeof(ZTNetP2PConnInfo));
    ZTNetP2PConnInfo info;
    memcpy(&info, reps[0].data.data(), sizeof info);
    EXPECT_EQ(info.port, dev.port());
    EXPECT_EQ(probe.statuses(), (std::vector<uint32_t>{156}));
    EXPECT_TRUE(dev.logins().empty());
}

// Customer variants log in with their own main type and record, over SRP-6
// too; the digest record carries the lower-case SHA-256 texts.
TEST(NetLogin, CustomerVariantsUseTheirLoginTypes)
{
    struct Case {
        uint8_t customer;
        uint16_t type, sub;
        uint32_t extra_flag;
    } cases[] = {{1, 617, 0, 0}, {2, 31, 0, 2}, {3, 619, 0, 0}, {4, 622, 0, 0}, {5, 31, 621, 0},
                 {6, 624, 0, 0}, {7, 627, 0, 0}, {8, 629, 0, 0}, {9, 31, 0, 0}};
    for (LoginMode mode : {LoginMode::Plain, LoginMode::SrpGcm})
        for (const Case& c : cases) {
            SCOPED_TRACE(std::to_string(c.customer) + " " + zt_devsim::login_mode_name(mode));
            DeviceConfig cfg;
            cfg.login = mode;
            Device dev(cfg);
            Recorder rec;
            ConnOptions o;
            o.customer_type = c.customer;
            o.auto_reconnect = true;
            Conn conn(dev.port(), rec, o);
            ASSERT_TRUE(rec.wait_status(101, 10s)) << join(rec.statuses());
            auto logins = dev.logins();
            const zt_devsim::LoginAttempt* ok = last_accepted(logins);
            ASSERT_NE(ok, nullptr);
            EXPECT_EQ(ok->type, c.type);
            EXPECT_EQ(ok->sub, c.sub);
            EXPECT_EQ(ok->flags, 1u | c.extra_flag);
            for (const auto& a : logins)
                EXPECT_EQ(a.type, c.type) << "the probe uses the same main type";
            if (c.customer == 5) {
                EXPECT_EQ(ok->user, "8c6976e5b5410415bde908bd4dee15dfb167a9c873fc4bb8a81f6f2ab448a918");
                EXPECT_EQ(ok->password, "8d969eef6ecad3c29a3a629280e686cf0c3f5d5a86aff3ca12020c923adc6c92");
            }
        }
}

// A new address takes effect at the next round; a subscription while not
// logged in is not sent but rides on the next login.
TEST(NetLogin, NewAddressAndSubscriptionReachTheNextLogin)
{
    Device first(DeviceConfig{}), second(DeviceConfig{});
    Faults refuse;
    refuse.login_result = 10;
    second.set_faults(refuse);
    Recorder rec;
    ConnOptions o;
    o.auto_reconnect = true;
    o.subscribe = false;
    Conn conn(first.port(), rec, o);
    ASSERT_TRUE(rec.wait_status(101, 10s));
    void* h = conn.handle();
    EXPECT_EQ(ZTNetSetIPAndPort(&h, "127.0.0.1", second.port()), 1);
    first.drop_connections();
    ASSERT_TRUE(rec.wait_status(102, 10s)) << join(rec.statuses());
    EXPECT_EQ(ZTNetAlarmSubscribe(h, 1), 0) << "not logged in: nothing is sent";
    second.set_faults(Faults{});
    ASSERT_TRUE(rec.wait_status(101, 15s, 2)) << join(rec.statuses());
    auto logins = second.logins();
    const zt_devsim::LoginAttempt* ok = last_accepted(logins);
    ASSERT_NE(ok, nullptr);
    EXPECT_EQ(ok->flags & 1u, 1u);
    EXPECT_EQ(first.connections_accepted(), 2) << "probe and classic login, then nothing more";
    void* null_handle = nullptr;
    EXPECT_EQ(ZTNetSetIPAndPort(&null_handle, "127.0.0.1", 1), 0);
    EXPECT_EQ(ZTNetSetIPAndPort(nullptr, "127.0.0.1", 1), 0);
}

// Results of the C interface for null or bad arguments, and before a login.
TEST(NetLogin, CInterfaceConventions)
{
    ZTNetConnectionParam p{};
    p.address = "127.0.0.1";
    p.port = 65536;
    EXPECT_EQ(ZTNetConnectionStartV1(&p), nullptr);
    EXPECT_EQ(ZTNetConnectionStartV1(nullptr), nullptr);
    EXPECT_EQ(ZTNetConnectionStart(nullptr), nullptr);
    EXPECT_EQ(ZTNetConnectionStartEx(nullptr), nullptr);
    ZTNetConnectionStop(nullptr);
    void* none = nullptr;
    ZTNetConnectionStop(&none);
    EXPECT_EQ(ZTNetResetConnection(nullptr), 0);
    EXPECT_EQ(ZTNetSetAutoReconect(nullptr, 1), 0);
    EXPECT_EQ(ZTNetAlarmSubscribe(nullptr, 1), 0);
    uint8_t buf[64];
    EXPECT_EQ(ZTNetGetDevInfo(nullptr, buf, 64), 0);
    EXPECT_EQ(ZTNetGetDevInfoEx(nullptr, buf, 64), 0);
    EXPECT_EQ(ZTNetHttpReqDevStart(), 0);
    EXPECT_EQ(ZTNetCheckP2POnlineStatus(), -1);
    EXPECT_EQ(ZTNetRegisterP2PProcessCallback(), -1);
    EXPECT_EQ(ZTNetInitP2P(), -1);
    errno = int(ZTNetEDualtalkBusy);
    EXPECT_EQ(ZTNetGetLastError(), ZTNetEDualtalkBusy);

    // Nothing listens: never logged in.
    uint16_t closed;
    {
        Device gone(DeviceConfig{});
        closed = gone.port();
    }
    Recorder rec;
    ConnOptions o;
    o.auto_reconnect = true;
    Conn conn(closed, rec, o);
    ASSERT_NE(conn.handle(), nullptr);
    ASSERT_TRUE(rec.wait_status(2, 10s));
    EXPECT_EQ(ZTNetGetDevInfo(conn.handle(), buf, 64), 0) << "not logged in";
    EXPECT_EQ(ZTNetGetDevInfo(conn.handle(), nullptr, 64), 0);
    EXPECT_EQ(ZTNetGetDevInfoEx(conn.handle(), buf, 0), 0);
    memset(buf, 0xEE, sizeof buf);
    EXPECT_EQ(ZTNetGetDevInfoEx(conn.handle(), buf, 64), 1);
    EXPECT_TRUE(std::all_of(buf, buf + 64, [](uint8_t b) { return b == 0; }));
    EXPECT_EQ(ZTNetAlarmSubscribe(conn.handle(), 1), 0);
    EXPECT_EQ(ZTNetSetAutoReconect(conn.handle(), 0x100), 1);
}
