// With every log switch on, the feature calls leave neither the password
// nor the HTTP session's cookie and CSRF token in the SDK log or on the
// standard output.
#include "feature_fixture.h"
#include "zt_net_log.h"
#include "zt_devsim/ai_alarm.h"

#include <fstream>
#include <iostream>
#include <thread>
#include <iterator>
#include <unistd.h>

using namespace feattest;

namespace {

::testing::Environment* const env = ::testing::AddGlobalTestEnvironment(new Env);

void ignore_outline(const RecordDayOutlineRsp*, void*) {}

TEST(FeatureSecrets, NoSecretInTheLogOrOnStandardOutput)
{
    char dir[] = "/tmp/zt_featsecrets_XXXXXX";
    const std::string log_path = zt_test::log_everything_into(dir);
    ASSERT_FALSE(log_path.empty());

    const std::string password = "Zq8-Feature-Pw-311";
    zt_devsim::DeviceConfig cfg;
    cfg.password = password;
    std::vector<std::string> secrets = {password};
    zt_test::capture_net_log();
    // An assertion that returns early prints into the capture: show it.
    struct Uncapture {
        bool on = true;
        ~Uncapture()
        {
            if (on)
                std::cerr << zt_test::captured_net_log();
        }
    } uncapture;
    {
        Logged p(LoginMode::SrpGcm, cfg, false, password);
        Logged h(LoginMode::Plain, cfg, true, password);
        ASSERT_TRUE(p.up());
        ASSERT_TRUE(h.up());
        ZTNetHttpDevInfo info{};
        ASSERT_EQ(ZTNetGetHttpDevInfo(h.conn, &info, sizeof info), 1);
        secrets.push_back(info.cookie);
        secrets.push_back(info.token);
        const std::string cookie_value = std::string(info.cookie).substr(std::string(info.cookie).find('=') + 1);
        secrets.push_back(cookie_value.substr(0, cookie_value.find(';')));

        for (Logged* d : {&p, &h}) {
            const std::string path = std::string(dir) + "/shot.jpg";
            ZTNetDevCaptureParam c{};
            snprintf(c.path, sizeof c.path, "%s", path.c_str());
            EXPECT_EQ(ZTNetCapture(d->conn, &c), 1);
            ZTNetQueryRecordFileByMonthParam m{};
            m.channel_mask[0] = 1;
            m.begin = DateTime{2026, 12, 1, 0, 0, 0, 0};
            m.end = DateTime{2026, 12, 31, 23, 59, 59, 0};
            m.outline_callback = &ignore_outline;
            m.user = d;
            void* s = ZTNetAsyncQueryRecordFileByMonthV1(d->conn, &m);
            std::this_thread::sleep_for(300ms);
            ZTNetAsyncQueryRecordFileStopV1(d->conn, s);
        }
        // AI alarm sessions: the HTTP poll carries the cookie and token.
        ZTNetAlarmInfoParam ai{};
        ai.data_callback.info = [](const char*, int32_t, const ZTReportHeadOut*, void*) {};
        ai.status_callback = [](int32_t, void*) {};
        void* hi = ZTNetStartAlarmRequestInfo(h.conn, &ai);
        void* pi = ZTNetStartAlarmRequestInfo(p.conn, &ai);
        ZTNetAlarmInfoParam ap{};
        ap.data_callback.param = [](const char*, int32_t, void*) {};
        void* pp = ZTNetStartAlarmParamInfo(p.conn, &ap);
        // One answered poll (recorded once answered).
        h.dev->ai_alarm().set_http_hold_ms(50);
        ASSERT_TRUE(h.dev->wait(
            [&] {
                int n = 0;
                for (auto& r : h.dev->http_requests())
                    n += r.target == "/API/AI/processAlarm/Get";
                return n >= 1;
            },
            10s));
        ASSERT_TRUE(p.dev->wait_for_message(282, 10s));
        ZTNetStopAlarmRequestInfo(&hi);
        ZTNetStopAlarmRequestInfo(&pi);
        ZTNetStopAlarmParamInfo(&pp);
        ZTNetQueryParamParam q{};
        q.type = 516;
        ZTNetQueryParam(p.conn, &q);
        ZTNetLogCondition lc{};
        ZTNetQueryLogParam ql{&lc, nullptr, nullptr};
        ZTNetQueryLog(p.conn, &ql);
    }
    uncapture.on = false;
    const std::string out = zt_test::captured_net_log();
    std::ifstream in(log_path);
    const std::string log((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_FALSE(log.empty());
    for (const std::string& s : secrets) {
        ASSERT_GE(s.size(), 8u);
        EXPECT_EQ(log.find(s), std::string::npos) << "in the log: " << s;
        EXPECT_EQ(out.find(s), std::string::npos) << "on standard output: " << s;
    }
    std::string cmd = std::string("rm -rf '") + dir + "'";
    EXPECT_EQ(std::system(cmd.c_str()), 0);
}

} // namespace
