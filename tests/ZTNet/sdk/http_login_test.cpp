// Login over the device HTTP API against the simulator on loopback.
#include "http_login_support.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <thread>

using namespace http_login_test;
using namespace std::chrono_literals;
using zt_devsim::Device;
using zt_devsim::DeviceConfig;
using zt_devsim::DigestAlgorithm;
using zt_devsim::HttpFaults;

namespace {

// One row of the login matrix. In mask, 2 allows HTTP, 4 allows HTTPS and 6 allows both; tls,
// status and algorithm are what the simulator and the callback must then show.
struct LoginCase {
    const char* name;
    uint8_t mask;
    DigestAlgorithm digest;
    bool tls;
    uint32_t status;
    const char* algorithm;
};

class HttpLogin : public ::testing::TestWithParam<LoginCase> {};

// Follows one login from both ends: what the callbacks and getters hand out is compared with what
// the simulator recorded. The order of checks matters, since the getters need a live session and
// the stop comes last.
TEST_P(HttpLogin, LogsInAndHandsOutBothTexts)
{
    const LoginCase& c = GetParam();
    DeviceConfig cfg;
    cfg.http_digest = c.digest;
    cfg.channels = 3;
    cfg.mac = "00:11:22:aa:bb:cc";
    cfg.http_event_hold_ms = 300;
    Device dev(cfg);
    Recorder rec;
    void* h = start_connection(dev, c.mask, rec);
    ConnGuard guard(h);
    ASSERT_NE(h, nullptr);
    ASSERT_TRUE(rec.wait([&] { return !rec.logins.empty(); }));
    // The poll runs once the login is through.
    ASSERT_TRUE(dev.wait([&] { return !requests_to(dev, "/API/Event/Check").empty(); }, 10s));

    // Exactly one request of each kind is expected, and the simulator's stored replies serve below
    // as the reference for the two texts of the login callback.
    auto ch = requests_to(dev, "/API/Login/ChannelInfo/Get");
    auto di = requests_to(dev, "/API/Login/DeviceInfo/Get");
    ASSERT_EQ(ch.size(), 1u);
    ASSERT_EQ(di.size(), 1u);
    {
        // The connection is still polling, so callbacks can add entries while the test reads; the
        // lock covers just these comparisons.
        std::lock_guard<std::mutex> lk(rec.mu);
        ASSERT_EQ(rec.logins.size(), 1u);
        EXPECT_EQ(rec.logins[0].status, c.status);
        EXPECT_EQ(rec.logins[0].dev, di[0].reply);
        EXPECT_EQ(rec.logins[0].ch, ch[0].reply);
        // Nothing but the peer kind and the start on the status callback.
        EXPECT_EQ(rec.statuses, (std::vector<uint32_t>{ZTNetTypeNone, ZTNetMsgConnectStart}));
    }

    // The device saw: range, the challenge, the Digest login, then the two
    // information requests inside the session, all over the chosen scheme.
    auto all = dev.http_requests();
    // At least five, not exactly five: event polls follow the login and keep adding to the record.
    ASSERT_GE(all.size(), 5u);
    EXPECT_EQ(all[0].target, "/API/Login/Range");
    EXPECT_EQ(all[0].status, 200);
    EXPECT_EQ(all[1].target, "/API/Web/Login");
    EXPECT_EQ(all[1].status, 401);
    EXPECT_TRUE(all[1].authorization.empty());
    EXPECT_EQ(all[2].target, "/API/Web/Login");
    EXPECT_EQ(all[2].status, 200);
    EXPECT_TRUE(all[2].authorized);
    EXPECT_EQ(all[2].digest_algorithm, c.algorithm);
    // rfind with position 0 tests for a prefix, so this holds only if the header starts with
    // "Digest ".
    EXPECT_EQ(all[2].authorization.rfind("Digest ", 0), 0u);
    EXPECT_EQ(all[3].target, "/API/Login/ChannelInfo/Get");
    EXPECT_EQ(all[4].target, "/API/Login/DeviceInfo/Get");
    // Covers the event polls too. Entries 0 to 2 come before the session exists, so session and
    // status 200 are demanded from index 3 on, while the scheme must be the same for all.
    for (size_t i = 0; i < all.size(); ++i) {
        EXPECT_EQ(all[i].tls, c.tls) << i;
        if (i >= 3) {
            EXPECT_TRUE(all[i].session) << all[i].target;
            EXPECT_EQ(all[i].status, 200) << all[i].target;
        }
    }
    // The first poll has no earlier reply to continue from, so its data object is empty.
    EXPECT_EQ(requests_to(dev, "/API/Event/Check")[0].body, "{\"version\":\"1.0\",\"data\":{}}");

    // The device information went into the block.
    uint8_t block[1232];
    ASSERT_EQ(ZTNetGetDevInfo(h, block, sizeof block), 1);
    // Matches cfg.channels, set to 3 above.
    EXPECT_EQ(block[166], 3);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(block + 80)), cfg.mac);
    // The kind sits in the low four bits of this byte, so the upper four are masked off before
    // comparing.
    EXPECT_EQ(block[5] & 0x0F, cfg.device_kind);
    EXPECT_EQ(block[500] & 0x02, 0x02);

    // The session record, and never a byte beyond the caller's length.
    std::vector<uint8_t> big(1512, 0xAA);
    ASSERT_EQ(ZTNetGetHttpDevInfo(h, reinterpret_cast<ZTNetHttpDevInfo*>(big.data()), int32_t(big.size())), 1);
    ZTNetHttpDevInfo info;
    std::memcpy(&info, big.data(), sizeof info);
    EXPECT_STREQ(info.real_ip_or_id, "127.0.0.1");
    EXPECT_STREQ(info.address, "127.0.0.1");
    EXPECT_EQ(info.port, dev.port());
    EXPECT_EQ(info.https, c.tls ? 1 : 0);
    EXPECT_EQ(info.password_enc, 1);
    EXPECT_EQ(info.support_recover_password, 1);
    EXPECT_STREQ(info.default_user, cfg.user.c_str());
    EXPECT_EQ(std::string(info.cookie).rfind("session=", 0), 0u);
    EXPECT_EQ(std::strlen(info.token), 32u);
    EXPECT_TRUE(std::all_of(big.begin() + sizeof info, big.end(), [](uint8_t b) { return b == 0; }));

    // Lengths below the record size still succeed, with the record cut at len. For len 100, bytes
    // 0 to 99 must equal those of the full copy and bytes 100 to 599 must keep their 0xAA fill.
    for (int len : {1, 100, 300}) {
        std::vector<uint8_t> small(600, 0xAA);
        ASSERT_EQ(ZTNetGetHttpDevInfo(h, reinterpret_cast<ZTNetHttpDevInfo*>(small.data()), len), 1);
        EXPECT_EQ(std::memcmp(small.data(), big.data(), size_t(len)), 0) << len;
        EXPECT_TRUE(std::all_of(small.begin() + len, small.end(), [](uint8_t b) { return b == 0xAA; })) << len;
    }
    // A null buffer, a zero length and a null handle are each refused with 0.
    EXPECT_EQ(ZTNetGetHttpDevInfo(h, nullptr, 520), 0);
    EXPECT_EQ(ZTNetGetHttpDevInfo(h, &info, 0), 0);
    EXPECT_EQ(ZTNetGetHttpDevInfo(nullptr, &info, 520), 0);

    // Stopping clears the handle through the pointer, which also turns the guard's destructor into
    // a no-op.
    ZTNetConnectionStop(&h);
    EXPECT_EQ(h, nullptr);
}

// The last argument names each instance after its row, so a failure reads as HttpsMd5 rather than
// an index. GoogleTest needs these names unique and free of spaces and dashes.
INSTANTIATE_TEST_SUITE_P(
    Schemes, HttpLogin,
    ::testing::Values(LoginCase{"HttpMd5", 2, DigestAlgorithm::Md5, false, ZTNetMsgHttpLoginSuccess, "MD5"},
                      LoginCase{"HttpsMd5", 4, DigestAlgorithm::Md5, true, ZTNetMsgHttpsLoginSuccess, "MD5"},
                      LoginCase{"HttpSha256", 2, DigestAlgorithm::Sha256, false, ZTNetMsgHttpLoginSuccess, "SHA-256"},
                      LoginCase{"HttpsSha256", 4, DigestAlgorithm::Sha256, true, ZTNetMsgHttpsLoginSuccess, "SHA-256"},
                      // Both schemes allowed: HTTPS is tried first.
                      LoginCase{"BothSchemes", 6, DigestAlgorithm::Md5, true, ZTNetMsgHttpsLoginSuccess, "MD5"}),
    [](const ::testing::TestParamInfo<LoginCase>& i) { return std::string(i.param.name); });

TEST(HttpLoginRequest, CustomerTypesSendTheirLoginBody)
{
    // Pairs a customer type with the exact login body it must produce. Types 0 and 1 send an empty
    // body; the others send their own oem_type number, for example type 2 sends 116.
    const std::vector<std::pair<uint8_t, std::string>> cases = {
        {0, ""}, {1, ""}, {2, "{\"data\":{\"oem_type\":116}}"}, {4, "{\"data\":{\"oem_type\":144}}"},
        {6, "{\"data\":{\"oem_type\":148}}"}, {7, "{\"data\":{\"oem_type\":221}}"},
        {8, "{\"data\":{\"oem_type\":199}}"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(int(c.first));
        Device dev(DeviceConfig{});
        Recorder rec;
        void* h = start_connection(dev, 2, rec, 0, nullptr, [&](ZTNetConnectionParam& p) { p.customer_type = c.first; });
        ConnGuard guard(h);
        ASSERT_TRUE(rec.wait([&] { return !rec.logins.empty(); }));
        auto logins = requests_to(dev, "/API/Web/Login");
        // One login takes two requests, the challenged one and the one answering with Digest. Both
        // must carry the same body.
        ASSERT_EQ(logins.size(), 2u);
        for (auto& r : logins)
            EXPECT_EQ(r.body, c.second);
        ZTNetConnectionStop(&h);
    }
}

// Checks the poll loop as a chain: reply i must reach the callback unchanged, and request i + 1
// must quote the position found in reply i. Device kind 7 has its own path and report code, so it
// gets a row of its own.
TEST(HttpLoginEvents, EveryReplyReachesTheReportCallbackAndCarriesItsPositionOn)
{
    struct Case {
        uint8_t kind;
        const char* path;
        uint16_t report;
        std::optional<std::string> reader_id;
    };
    // A reader id longer than any fixed buffer, with braces and quotes in it.
    std::string odd_id = "r}\"{," + std::string(400, 'x') + "}";
    for (const Case& c : {Case{1, "/API/Event/Check", ZTNetRptHttpEvent, std::nullopt},
                          Case{1, "/API/Event/Check", ZTNetRptHttpEvent, odd_id},
                          Case{7, "/API/switch/Event/Check", ZTNetRptHttpSwitchEvent, std::nullopt}}) {
        SCOPED_TRACE(c.path + std::string(c.reader_id ? " odd reader id" : ""));
        DeviceConfig cfg;
        cfg.device_kind = c.kind;
        cfg.http_event_hold_ms = 200;
        Device dev(cfg);
        HttpFaults f;
        f.reader_id = c.reader_id;
        dev.set_http_faults(f);
        Recorder rec;
        void* h = start_connection(dev, 2, rec);
        ConnGuard guard(h);
        ASSERT_NE(h, nullptr);
        ASSERT_TRUE(rec.wait([&] { return !rec.logins.empty(); }));
        dev.push_http_event("{\"alarm_type\":\"motion\",\"channel\":\"CH1\"}");
        dev.push_http_event("{\"alarm_type\":\"io\",\"channel\":\"CH2\"}");
        // events counts replies, not alarms. Two alarms are pushed, and polls that run out after
        // the 200 ms hold are delivered as well, so four replies give three links of the chain to
        // check.
        ASSERT_TRUE(rec.wait([&] { return rec.events.size() >= 4; }));
        std::vector<std::string> got;
        {
            std::lock_guard<std::mutex> lk(rec.mu);
            got = rec.events;
            for (uint16_t k : rec.event_kinds)
                EXPECT_EQ(k, c.report);
        }
        // Read after the copy of the events, so each reply already delivered has its request in
        // this list. Polling goes on meanwhile, hence at least as many polls and not an equal
        // number.
        auto polls = requests_to(dev, c.path);
        ASSERT_GE(polls.size(), got.size());
        bool saw_events = false;
        for (size_t i = 0; i < got.size(); ++i) {
            EXPECT_EQ(got[i], polls[i].reply) << i;
            // The alarms may land in any of the copied replies, depending on when the polls ran,
            // so one hit anywhere is enough.
            saw_events = saw_events || got[i].find("motion") != std::string::npos;
        }
        EXPECT_TRUE(saw_events);
        // Each next request carries the last reply's position whole.
        for (size_t i = 1; i < got.size(); ++i) {
            // Compared as parsed values, so a different escaping or member order in the request
            // makes no difference. The loop starts at 1 because request 0 has no reply before it.
            Json::Value prev = parse(polls[i - 1].reply)["data"];
            Json::Value body = parse(polls[i].body);
            ASSERT_TRUE(body.isObject()) << polls[i].body;
            EXPECT_EQ(body["version"], "1.0");
            EXPECT_EQ(body["data"]["reader_id"], prev["reader_id"]);
            EXPECT_EQ(body["data"]["sequence"], prev["sequence"]);
            EXPECT_EQ(body["data"]["lap_number"], prev["lap_number"]);
            EXPECT_EQ(body["data"]["subscribe_record_sign"], true);
            EXPECT_EQ(body["data"]["subscribe_intelligence"], true);
        }
        ZTNetConnectionStop(&h);
    }
}

// The position is what the next poll is built from. A reply lacking it must still be handed to the
// callback before the connection reports the close.
TEST(HttpLoginEvents, AReplyWithoutPositionIsDeliveredAndEndsTheSession)
{
    DeviceConfig cfg;
    cfg.http_event_hold_ms = 100;
    Device dev(cfg);
    HttpFaults f;
    f.event_without_position = true;
    dev.set_http_faults(f);
    Recorder rec;
    void* h = start_connection(dev, 2, rec);
    ConnGuard guard(h);
    ASSERT_NE(h, nullptr);
    // At least one close, since a second round may already have ended by the time the test looks.
    ASSERT_TRUE(rec.wait([&] { return std::count(rec.statuses.begin(), rec.statuses.end(), ZTNetMsgConnectClosed) >= 1; }));
    {
        std::lock_guard<std::mutex> lk(rec.mu);
        ASSERT_GE(rec.events.size(), 1u);
        EXPECT_EQ(rec.events[0], requests_to(dev, "/API/Event/Check")[0].reply);
        EXPECT_EQ(rec.logins.size(), rec.events.size());
    }
    ZTNetConnectionStop(&h);
}

// Each row lists the complete status sequence, so a missing, repeated or reordered status fails as
// well as a wrong one.
TEST(HttpLoginRefusals, GiveTheirStatuses)
{
    struct Case {
        const char* name;
        uint8_t mask;
        HttpFaults faults;
        const char* password; // null: the right one
        std::vector<uint32_t> statuses;
    };
    // Builds the faults inside the table: the passed lambda changes one field of a default
    // HttpFaults, and the rest keep their defaults.
    auto fault = [](auto set) {
        HttpFaults f;
        set(f);
        return f;
    };
    const std::vector<uint32_t> head = {ZTNetTypeNone, ZTNetMsgConnectStart};
    // Gives seven statuses: the peer kind once, then start, refusal and close for each of the two
    // rounds. The illegal_param row stops after one round and so lists four.
    auto twice = [&](uint32_t id) {
        // Without auto reconnect the connection runs two rounds.
        return std::vector<uint32_t>{ZTNetTypeNone, ZTNetMsgConnectStart, id, ZTNetMsgConnectClosed,
                                     ZTNetMsgConnectStart, id, ZTNetMsgConnectClosed};
    };
    const std::vector<Case> cases = {
        {"login_failed_or_block", 2, fault([](HttpFaults& f) { f.login_error = "login_failed_or_block"; }), nullptr,
         twice(ZTNetMsgLoginFailOrBlock)},
        {"login_failed_or_block over HTTPS", 4, fault([](HttpFaults& f) { f.login_error = "login_failed_or_block"; }),
         nullptr, twice(ZTNetMsgLoginFailOrBlock)},
        {"first_login_flag", 2, fault([](HttpFaults& f) { f.first_login = true; }), nullptr, twice(ZTNetMsgFirstLogin)},
        // No more attempts after this one.
        {"illegal_param", 2, fault([](HttpFaults& f) { f.login_error = "illegal_param"; }), nullptr,
         {ZTNetTypeNone, ZTNetMsgConnectStart, ZTNetMsgIllegalParam, ZTNetMsgConnectClosed}},
        {"other error code", 2, fault([](HttpFaults& f) { f.login_error = "user_locked"; }), nullptr,
         twice(ZTNetMsgLoginFail)},
        {"wrong password", 2, HttpFaults(), "not-the-password", twice(ZTNetMsgLoginFail)},
    };
    // Every row gets a fresh device, so failed logins of one row cannot influence the next. The
    // faults are set before the connection starts, as its first request may follow at once.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Device dev(DeviceConfig{});
        dev.set_http_faults(c.faults);
        Recorder rec;
        void* h = start_connection(dev, c.mask, rec, 0, c.password);
        ConnGuard guard(h);
        ASSERT_NE(h, nullptr);
        // EXPECT instead of ASSERT: if the wait times out, the comparison below still runs and
        // prints the statuses that did arrive.
        EXPECT_TRUE(rec.wait([&] { return rec.statuses.size() >= c.statuses.size(); }));
        // Room for a status that should not come.
        std::this_thread::sleep_for(300ms);
        EXPECT_EQ(rec.status_list(), c.statuses);
        {
            std::lock_guard<std::mutex> lk(rec.mu);
            // The login callback reports successes; a refusal goes to the status callback alone.
            EXPECT_TRUE(rec.logins.empty());
        }
        if (c.faults.first_login) {
            // The range was read, so the session record is there for a first set-up.
            ZTNetHttpDevInfo info;
            EXPECT_EQ(ZTNetGetHttpDevInfo(h, &info, sizeof info), 1);
            // The flag in the range reply ends the round before any login request is sent, so no
            // password attempt reaches the device.
            EXPECT_EQ(requests_to(dev, "/API/Web/Login").size(), 0u);
        }
        ZTNetConnectionStop(&h);
    }
}

// Valid JSON of the wrong type or range in the device's information is
// device input: the login goes through, unreadable fields stay unwritten.
TEST(HttpLoginInfo, WrongTypedInformationLogsIn)
{
    // bodies maps a request path to the text the simulator sends there in place of its own; paths
    // not listed keep their normal reply.
    struct Case {
        const char* name;
        std::map<std::string, std::string> bodies;
    } cases[] = {
        {"negative device type", {{"/API/Login/DeviceInfo/Get", "{\"data\":{\"dev_type\":-1,\"channel_num\":300}}"}}},
        {"channel information not an object", {{"/API/Login/ChannelInfo/Get", "{\"data\":5}"}}},
        {"items not a list", {{"/API/Login/ChannelInfo/Get", "{\"data\":{\"channel_param\":{\"items\":5}}}"}}},
        {"device information a list", {{"/API/Login/DeviceInfo/Get", "{\"data\":[1,2]}"}}},
        {"range data a number", {{"/API/Login/Range", "{\"data\":7}"}}},
        {"range flags out of range",
         {{"/API/Login/Range", "{\"data\":{\"first_login_flag\":18446744073709551615,\"password_enc\":\"x\"}}"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Device dev(DeviceConfig{});
        HttpFaults f;
        f.bodies = c.bodies;
        // A flag of 2^64-1 reads as set: answer it like a first login.
        const bool first = c.bodies.count("/API/Login/Range") && c.bodies.at("/API/Login/Range").find("1844") != std::string::npos;
        // Must precede the start of the connection, since the range is the first thing it asks
        // for.
        dev.set_http_faults(f);
        Recorder rec;
        void* h = start_connection(dev, 2, rec);
        ConnGuard guard(h);
        ASSERT_NE(h, nullptr);
        if (first) {
            // This row ends in the first-login status and no login callback comes, so waiting for
            // a login here would run into the timeout.
            EXPECT_TRUE(rec.wait([&] {
                return std::find(rec.statuses.begin(), rec.statuses.end(), ZTNetMsgFirstLogin) != rec.statuses.end();
            }));
        } else {
            ASSERT_TRUE(rec.wait([&] { return !rec.logins.empty(); }));
            std::lock_guard<std::mutex> lk(rec.mu);
            EXPECT_EQ(rec.logins[0].status, uint32_t(ZTNetMsgHttpLoginSuccess));
        }
        uint8_t block[1232];
        // Only rows that replace the device information are checked, and only if the getter filled
        // the block; otherwise block is uninitialised and must not be read.
        if (!first && ZTNetGetDevInfo(h, block, sizeof block) == 1 && c.bodies.count("/API/Login/DeviceInfo/Get")) {
            uint64_t type;
            std::memcpy(&type, block, 8);
            // A -1 stored as a 64-bit word would have all bits set, which is UINT64_MAX.
            EXPECT_NE(type, UINT64_MAX) << "a negative type is no type word";
            // 300 & 0xFF is 44: that is the value a plain cast of the count to one byte would
            // leave here.
            EXPECT_NE(block[166], 300 & 0xFF) << "a channel count past a byte is not cut";
        }
        ZTNetConnectionStop(&h);
    }
}

// A 404 on the range means the device has no HTTP API. The mask allows HTTP alone, yet the
// connection must go on with the private protocol instead of failing.
TEST(HttpLoginRefusals, NoApiFallsBackToThePrivateProtocolAtOnce)
{
    Device dev(DeviceConfig{});
    HttpFaults f;
    f.range_not_found = true;
    dev.set_http_faults(f);
    Recorder rec;
    void* h = start_connection(dev, 2, rec);
    ConnGuard guard(h);
    ASSERT_NE(h, nullptr);
    // The private protocol's connect and login request follow in the same
    // round, with no close reported in between.
    ASSERT_TRUE(rec.wait([&] {
        return std::find(rec.statuses.begin(), rec.statuses.end(), ZTNetMsgLoginRequest) != rec.statuses.end();
    }));
    auto s = rec.status_list();
    ASSERT_GE(s.size(), 5u);
    // Only the first five are compared, because the private login continues and may add more. The
    // second connect start belongs to the private protocol; a close between the two would shift
    // the list and fail here.
    EXPECT_EQ(std::vector<uint32_t>(s.begin(), s.begin() + 5),
              (std::vector<uint32_t>{ZTNetTypeNone, ZTNetMsgConnectStart, ZTNetMsgConnectStart, ZTNetMsgConnectSuccess,
                                     ZTNetMsgLoginRequest}));
    auto reqs = dev.http_requests();
    // The single range request shows that no HTTP login was tried after the 404.
    ASSERT_EQ(reqs.size(), 1u);
    EXPECT_EQ(reqs[0].target, "/API/Login/Range");
    EXPECT_EQ(reqs[0].status, 404);
    {
        std::lock_guard<std::mutex> lk(rec.mu);
        EXPECT_TRUE(rec.logins.empty());
    }
    ZTNetHttpDevInfo info;
    // No range was read, so there is no session record, unlike the first-login refusal, where the
    // same call returns 1.
    EXPECT_EQ(ZTNetGetHttpDevInfo(h, &info, sizeof info), 0);
    ZTNetConnectionStop(&h);
}

} // namespace
