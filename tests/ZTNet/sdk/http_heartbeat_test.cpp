// The keep-alive of an HTTP-API session: these wait for 11 s periods (run
// with ZT_TIME_SCALE, the device's event hold scaled alike), so they live
// apart from the quick login tests.
#include "http_login_support.h"
#include "HttpAPI/Net/src/zt_time_scale.h"

#include <gtest/gtest.h>

#include <algorithm>

using namespace http_login_test;
using namespace std::chrono_literals;
using zt_devsim::Device;
using zt_devsim::DeviceConfig;
using zt_devsim::HttpFaults;

namespace {

double seconds(std::chrono::steady_clock::duration d) { return std::chrono::duration<double>(d).count(); }

// s seconds of the SDK's own timers, as scaled for this run.
double scaled_s(double s) { return s / zt::time_scale(); }

std::chrono::steady_clock::time_point login_time(const Device& dev)
{
    for (auto& r : dev.http_requests())
        if (r.target == "/API/Web/Login" && r.status == 200)
            return r.at;
    return {};
}

TEST(HttpLoginHeartbeat, BeatsAboutEveryElevenSeconds)
{
    DeviceConfig cfg;
    cfg.http_event_hold_ms = int(zt::scaled_ms(1000));
    Device dev(cfg);
    Recorder rec;
    void* h = start_connection(dev, 2, rec);
    ConnGuard guard(h);
    ASSERT_NE(h, nullptr);
    ASSERT_TRUE(dev.wait([&] { return requests_to(dev, "/API/Login/Heartbeat").size() >= 2; }, 45s));
    auto beats = requests_to(dev, "/API/Login/Heartbeat");
    EXPECT_EQ(beats[0].body, "{\"data\":{\"keep_alive\":true}}");
    EXPECT_TRUE(beats[0].session);
    EXPECT_EQ(beats[0].status, 200);
    // One event check of up to 1 s may be in the way of each beat.
    double first = seconds(beats[0].at - login_time(dev));
    double second = seconds(beats[1].at - beats[0].at);
    EXPECT_GE(first, scaled_s(10.5));
    EXPECT_LE(first, scaled_s(14.0));
    EXPECT_GE(second, scaled_s(10.5));
    EXPECT_LE(second, scaled_s(14.0));
    EXPECT_TRUE(requests_to(dev, "/API/SystemConfig/General/Get").empty());
    {
        std::lock_guard<std::mutex> lk(rec.mu);
        EXPECT_EQ(rec.logins.size(), 1u);
    }
    ZTNetConnectionStop(&h);
}

TEST(HttpLoginHeartbeat, WithoutHeartbeatTheGeneralConfigurationKeepsTheSession)
{
    DeviceConfig cfg;
    cfg.http_event_hold_ms = int(zt::scaled_ms(1000));
    Device dev(cfg);
    HttpFaults f;
    f.heartbeat_not_found = true;
    dev.set_http_faults(f);
    Recorder rec;
    void* h = start_connection(dev, 2, rec);
    ConnGuard guard(h);
    ASSERT_NE(h, nullptr);
    ASSERT_TRUE(dev.wait([&] { return requests_to(dev, "/API/SystemConfig/General/Get").size() >= 2; }, 45s));
    auto beats = requests_to(dev, "/API/Login/Heartbeat");
    auto general = requests_to(dev, "/API/SystemConfig/General/Get");
    ASSERT_EQ(beats.size(), 1u);
    EXPECT_EQ(beats[0].status, 404);
    // Sent at once in place of the refused beat, then on the beat's period.
    EXPECT_LE(seconds(general[0].at - beats[0].at), scaled_s(2.0));
    EXPECT_GE(seconds(general[1].at - general[0].at), scaled_s(10.5));
    EXPECT_LE(seconds(general[1].at - general[0].at), scaled_s(14.0));
    EXPECT_EQ(general[0].body, "");
    {
        std::lock_guard<std::mutex> lk(rec.mu);
        EXPECT_EQ(rec.logins.size(), 1u);
        EXPECT_EQ(std::count(rec.statuses.begin(), rec.statuses.end(), ZTNetMsgConnectClosed), 0);
    }
    ZTNetConnectionStop(&h);
}

TEST(HttpLoginHeartbeat, ALostSessionIsReportedAndLoggedInAgain)
{
    DeviceConfig cfg;
    cfg.http_event_hold_ms = 500;
    Device dev(cfg);
    Recorder rec;
    void* h = start_connection(dev, 4, rec, 1);
    ConnGuard guard(h);
    ASSERT_NE(h, nullptr);
    ASSERT_TRUE(rec.wait([&] { return !rec.logins.empty(); }));
    ASSERT_TRUE(dev.wait([&] { return !requests_to(dev, "/API/Event/Check").empty(); }, 10s));
    dev.drop_connections();
    ASSERT_TRUE(rec.wait([&] {
        return std::count(rec.statuses.begin(), rec.statuses.end(), ZTNetMsgConnectClosed) >= 1;
    }));
    // The session is gone with the loss: no cookie or token is handed out.
    ZTNetHttpDevInfo info;
    ASSERT_EQ(ZTNetGetHttpDevInfo(h, &info, sizeof info), 1);
    EXPECT_STREQ(info.cookie, "");
    EXPECT_STREQ(info.token, "");
    uint8_t block[1232];
    EXPECT_EQ(ZTNetGetDevInfo(h, block, sizeof block), 0);
    // Auto reconnect: a fresh login after the 5 s pause (scaled).
    ASSERT_TRUE(rec.wait([&] { return rec.logins.size() >= 2; }, 30s));
    {
        std::lock_guard<std::mutex> lk(rec.mu);
        EXPECT_EQ(rec.logins[1].status, ZTNetMsgHttpsLoginSuccess);
        EXPECT_EQ(rec.statuses, (std::vector<uint32_t>{ZTNetTypeNone, ZTNetMsgConnectStart, ZTNetMsgConnectClosed,
                                                        ZTNetMsgConnectStart}));
    }
    EXPECT_EQ(requests_to(dev, "/API/Web/Login").size(), 4u);
    ZTNetConnectionStop(&h);
}

} // namespace
