// Device sessions against the simulated camera: login status sequences,
// channel states, token times, PTZ requests and snapshots.
#include "ZTOnvif.h"
#include "device/CZTOnvifDevice.h"
#include "onvif_sim.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <mutex>
#include <thread>
#include <vector>

namespace {

struct Recorder {
    std::mutex m;
    std::vector<uint32_t> statuses;
    std::string report;
    std::vector<uint32_t> snapshot()
    {
        std::lock_guard<std::mutex> lock(m);
        return statuses;
    }
};

void on_status(uint32_t status, void* user)
{
    auto* r = static_cast<Recorder*>(user);
    std::lock_guard<std::mutex> lock(r->m);
    r->statuses.push_back(status);
}

void on_report(uint16_t kind, void* data, uint32_t length, void* user)
{
    auto* r = static_cast<Recorder*>(user);
    std::lock_guard<std::mutex> lock(r->m);
    if (kind == 611)
        r->report.assign(static_cast<char*>(data), length ? length - 1 : 0);
}

bool wait_for(const std::function<bool()>& cond, int ms = 10000)
{
    for (int i = 0; i < ms / 10; ++i) {
        if (cond())
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return cond();
}

class Session : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        setenv("ZT_TIME_SCALE", "20", 1); // the 22 s retry wait becomes 1.1 s
        ZTOnvifInit();
    }
    static void TearDownTestSuite() { ZTOnvifRelease(); }

    void* start(OnvifSim& sim, const char* password = "123456")
    {
        ZTNetConnectionParam p{};
        p.address = "127.0.0.1";
        p.port = sim.port();
        p.user = "admin";
        p.password = password;
        p.user_data = &rec;
        p.status_callback_old = on_status;
        p.alarm_callback = on_report;
        return ZTOnvifConnectionStart(&p);
    }
    Recorder rec;
};

struct LoginCase {
    const char* name;
    const char* config;
    const char* password;
    std::vector<uint32_t> prefix; // statuses expected first, in order
    int channels;
};

TEST_F(Session, LoginStatusSequences)
{
    const LoginCase cases[] = {
        {"camera", R"({"profiles": 2})", "123456", {0, 101}, 1},
        {"camera without capabilities extension", R"({"caps_extension": false})", "123456", {0, 101}, 1},
        {"recorder with an absent channel", R"({"kind": "recorder", "channels": [true, false, true, true]})", "123456",
         {0, 890, 611, 101}, 4},
        {"wrong password, fault", R"({})", "bad", {0, 104, 2, 0, 104, 2}, 1},
        {"wrong password, 401", R"({"auth_refusal": "401"})", "bad", {0, 104, 2, 0, 104, 2}, 1},
        {"media2 only", R"({"media": false, "media2": true})", "123456", {0, 101}, 1},
    };
    for (const LoginCase& c : cases) {
        SCOPED_TRACE(c.name);
        rec.statuses.clear();
        rec.report.clear();
        OnvifSim sim(c.config);
        ASSERT_GT(sim.port(), 0);
        void* h = start(sim, c.password);
        ASSERT_NE(h, nullptr);
        EXPECT_TRUE(wait_for([&] { return rec.snapshot().size() >= c.prefix.size(); }));
        auto got = rec.snapshot();
        got.resize(std::min(got.size(), c.prefix.size()));
        EXPECT_EQ(got, c.prefix);
        unsigned char info[1232];
        EXPECT_EQ(ZTOnvifGetDevInfo(h, info, sizeof info), 1);
        EXPECT_EQ(info[166], c.channels);
        EXPECT_EQ(ZTOnvifAlarmSubscribe(h, 0), c.prefix.back() == 101 ? 1 : 0);
        if (c.channels == 4)
            EXPECT_EQ(rec.report, R"({"data":[{"ChnStatus":2},{"ChnStatus":-1},{"ChnStatus":2},{"ChnStatus":2}]})");
        ZTOnvifConnectionStop(&h);
        EXPECT_EQ(h, nullptr);
        size_t after = rec.snapshot().size();
        std::this_thread::sleep_for(std::chrono::milliseconds(1500));
        EXPECT_EQ(rec.snapshot().size(), after) << "a status after the stop";
    }
}

TEST_F(Session, RequestsGoToConfiguredAddressInLowerCaseWithDeviceClockTokens)
{
    // Services reported on another host with mixed-case paths; the clock 3 h behind.
    OnvifSim sim(R"({"service_host": "10.0.0.9:8080", "path_case": "mixed", "clock_offset": -10800, "media2": true})");
    void* h = start(sim);
    ASSERT_TRUE(wait_for([&] { auto s = rec.snapshot(); return !s.empty() && s.back() == 101; }));
    int authed = 0;
    // The login's own requests: it ends by setting the device's clock, and
    // the event subscription that follows it has addresses of its own.
    for (const Json::Value& r : sim.requests()) {
        if (r["op"].asString() == "SetSystemDateAndTime" || r["service"].asString() == "events")
            break;
        std::string path = r["path"].asString();
        EXPECT_EQ(path, [&] { std::string l = path; for (char& ch : l) ch = static_cast<char>(std::tolower(ch)); return l; }());
        std::string created = r["created"].asString();
        if (created.empty())
            continue;
        ++authed;
        EXPECT_TRUE(r["auth"].asBool()) << r["op"].asString();
        std::tm tm{};
        ASSERT_TRUE(strptime(created.c_str(), "%Y-%m-%dT%H:%M:%SZ", &tm));
        long diff = static_cast<long>(timegm(&tm) - std::time(nullptr));
        EXPECT_NEAR(diff, -10800, 5) << created;
    }
    EXPECT_GT(authed, 3);
    // media2 addresses replace the media ones.
    auto dev = static_cast<CZTOnvifDevice*>(h);
    for (const auto& u : dev->stream_urls())
        EXPECT_NE(u.find("?m2"), std::string::npos) << u;
    ZTOnvifConnectionStop(&h);
}

TEST_F(Session, PtzCommandsBecomeTheirRequests)
{
    OnvifSim sim(R"({})");
    void* h = start(sim);
    ASSERT_TRUE(wait_for([&] { auto s = rec.snapshot(); return !s.empty() && s.back() == 101; }));
    struct Case {
        int command;
        uint32_t arg1, arg2;
        int result;
        const char* op;
        std::vector<std::string> contains;
    } cases[] = {
        {8, 0, 50, 1, "ContinuousMove", {R"(x="0.5")", R"(y="-0.5")", "VelocityGenericSpace"}},
        {11, 0, 30, 1, "ContinuousMove", {R"(x="0.3)"}},
        {1, 1, 50, 1, "Stop", {"<tptz:PanTilt>true</tptz:PanTilt>", "<tptz:Zoom>true</tptz:Zoom>"}},
        {13, 0, 250, 1, "Move", {"<tt:Speed>2</tt:Speed>", "<timg:VideoSourceToken>vs0<"}},
        {14, 0, 60, 1, "Move", {"<tt:Speed>0</tt:Speed>"}},
        {91, 5, 0, 1, "SetPreset", {"<tptz:PresetName>5</tptz:PresetName>"}},
        {92, 5, 0, 1, "RemovePreset", {"<tptz:PresetToken>5</tptz:PresetToken>"}},
        {93, 5, 0, 1, "GotoPreset", {"<tptz:PresetToken>5</tptz:PresetToken>", "VelocitySpaceMillimeter"}},
        {51, 0, 0, 1, "OperatePresetTour", {"<tptz:PresetTourToken>tour1<", "<tptz:Operation>Start<"}},
        {15, 0, 50, 0, nullptr, {}},
        {9, 0, 50, 0, nullptr, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.command);
        // Only PTZ and imaging requests: the event subscription runs beside them.
        auto steering = [&sim] {
            std::vector<Json::Value> out;
            for (const auto& r : sim.requests())
                if (r["service"].asString() == "ptz" || r["service"].asString() == "imaging")
                    out.push_back(r);
            return out;
        };
        size_t before = steering().size();
        PTZControlReq req{};
        req.arg1 = c.arg1;
        req.arg2 = c.arg2;
        EXPECT_EQ(ZTOnvifPTZControl(h, c.command, &req), c.result);
        auto reqs = steering();
        if (!c.op) {
            EXPECT_EQ(reqs.size(), before);
            continue;
        }
        ASSERT_GT(reqs.size(), before);
        const Json::Value& last = reqs.back();
        EXPECT_EQ(last["op"].asString(), c.op);
        EXPECT_TRUE(last["auth"].asBool());
        std::string body = sim.file(last["file"].asString());
        for (const auto& s : c.contains)
            EXPECT_NE(body.find(s), std::string::npos) << s << "\n" << body;
        if (c.command == 11)
            EXPECT_EQ(body.find("PanTilt"), std::string::npos) << body;
        if (c.command == 91)
            EXPECT_EQ(body.find("PresetToken"), std::string::npos) << body;
    }
    EXPECT_EQ(ZTOnvifPTZControl(h, 1, nullptr), 0);
    ZTOnvifConnectionStop(&h);
}

std::string make_jpeg()
{
    std::string path = zt_test::cache_dir() + "/onvif_snap.jpg";
    std::ifstream f(path);
    if (!f.good()) {
        std::string cmd = "ffmpeg -v error -y -f lavfi -i testsrc=size=320x240 -frames:v 1 " + path;
        (void)!system(cmd.c_str());
    }
    return path;
}

std::string read_file(const std::string& path)
{
    std::ifstream f(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
}

TEST_F(Session, SnapshotsGiveTheServedPictureOrNoFile)
{
    std::string jpeg = make_jpeg();
    std::string served = read_file(jpeg);
    ASSERT_FALSE(served.empty());
    struct Case {
        const char* name;
        const char* snapshot;
        int segments;
        bool file;
    } cases[] = {
        {"no auth", R"({"auth": "none"})", 1, true},
        {"basic", R"({"auth": "basic"})", 1, true},
        {"digest without qop", R"({"auth": "digest"})", 1, true},
        {"digest with qop list", R"({"auth": "digest-qop"})", 1, true},
        {"three segments", R"({"auth": "digest-qop"})", 3, true},
        {"401 twice", R"({"auth": "401-twice"})", 1, false},
        {"login error", R"({"auth": "login-error"})", 1, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        rec.statuses.clear();
        std::string cfg = std::string(R"({"jpeg": ")") + jpeg + R"(", "snapshot": )" + c.snapshot +
                          R"(, "snapshot_segments": )" + std::to_string(c.segments) + "}";
        OnvifSim sim(cfg);
        void* h = start(sim);
        ASSERT_TRUE(wait_for([&] { auto s = rec.snapshot(); return !s.empty() && s.back() == 101; }));
        std::string out = sim.dir() + "/out.jpg";
        {
            std::ofstream old(out);
            old << "old";
        }
        ZTNetDevCaptureParam cap{};
        std::snprintf(cap.path, sizeof cap.path, "%s", out.c_str());
        EXPECT_EQ(ZTOnvifAsyncCapture(h, &cap), 1);
        if (c.file) {
            EXPECT_TRUE(wait_for([&] { return read_file(out) == served; }));
            std::string probe = "ffprobe -v error " + out;
            EXPECT_EQ(system(probe.c_str()), 0);
        } else {
            std::this_thread::sleep_for(std::chrono::milliseconds(800));
            EXPECT_EQ(read_file(out), "old");
        }
        ZTOnvifConnectionStop(&h);
    }
}

TEST(SnapshotUri, ParseTable)
{
    struct Case {
        const char* text;
        int result;
        const char* address;
        int port;
        const char* path;
    } cases[] = {
        {"HTTP://192.168.1.20/Snap.jpg", 0, "192.168.1.20", 80, "/snap.jpg"},
        {"http://10.0.0.5:8080/onvif/snapshot?Ch=1", 0, "10.0.0.5", 8080, "/onvif/snapshot?ch=1"},
        {"rtsp://10.0.0.5/x", -1, "", 0, ""},
    };
    for (const Case& c : cases) {
        _ZT_MEDIAINFO_ info;
        EXPECT_EQ(CZTOnvifDevice::ONVIF_ParseSnapShotUri(c.text, info), c.result) << c.text;
        if (c.result == 0) {
            EXPECT_STREQ(info.address, c.address);
            EXPECT_EQ(info.port, c.port);
            EXPECT_STREQ(info.path, c.path);
        }
    }
}

} // namespace
