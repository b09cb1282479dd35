// Device sessions against the simulated camera: login status sequences,
// channel states, token times, PTZ requests and snapshots.
#include "ZTOnvif.h"
#include "device/CZTOnvifDevice.h"
#include "onvif_sim.h"
#include "zt_command.h"
#include "params/CZTParamBase.h"
#include "comm/onvif_util.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <functional>
#include <fcntl.h>
#include <fstream>
#include <sys/wait.h>
#include <unistd.h>
#include <mutex>
#include <set>
#include <thread>
#include <vector>

namespace {

// Collects what a session reports from its callbacks. Tests read the statuses through snapshot(),
// which copies them under the lock, so a callback is not held up while a test compares them.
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

// Keeps the text of kind 611 alone. The length counts the terminating zero, hence length - 1; a
// length of 0 gives an empty string instead of wrapping around.
void on_report(uint16_t kind, void* data, uint32_t length, void* user)
{
    auto* r = static_cast<Recorder*>(user);
    std::lock_guard<std::mutex> lock(r->m);
    if (kind == 611)
        r->report.assign(static_cast<char*>(data), length ? length - 1 : 0);
}

// The budget counts the sleeps and not the time spent in the condition, so a slow condition can
// stretch the wait. The last call catches a change during the final sleep.
bool wait_for(const std::function<bool()>& cond, int ms = 10000)
{
    for (int i = 0; i < ms / 10; ++i) {
        if (cond())
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return cond();
}

// The SDK is initialised once for the suite, while each test gets a fixture, and so a recorder, of
// its own.
class Session : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        setenv("ZT_TIME_SCALE", "20", 1); // the 22 s retry wait becomes 1.1 s
        ZTOnvifInit();
    }
    static void TearDownTestSuite() { ZTOnvifRelease(); }

    // Does not wait for the login. Callers poll `rec` for status 101, or for the failure they
    // expect, before they go on.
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
    // Sessions started by start() hold its address as user data, so a test stops its session
    // before the fixture is destroyed.
    Recorder rec;
};

// The last entry of `prefix` also decides whether an alarm subscription is expected to succeed: it
// does when that entry is 101.
struct LoginCase {
    const char* name;
    const char* config;
    const char* password;
    std::vector<uint32_t> prefix; // statuses expected first, in order
    int channels;
};

TEST_F(Session, LoginStatusSequences)
{
    // The wrong-password rows list 0, 104, 2 twice on purpose: the second round shows that the
    // session tries again by itself after its retry wait.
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
        // Later statuses are allowed, so the list is cut to the expected length. When too few
        // arrived it stays short, and the comparison then fails showing what did come.
        got.resize(std::min(got.size(), c.prefix.size()));
        EXPECT_EQ(got, c.prefix);
        unsigned char info[1232];
        EXPECT_EQ(ZTOnvifGetDevInfo(h, info, sizeof info), 1);
        EXPECT_EQ(info[166], c.channels);
        EXPECT_EQ(ZTOnvifAlarmSubscribe(h, 0), c.prefix.back() == 101 ? 1 : 0);
        // The recorder is configured with its second channel absent, so the second entry has
        // status -1 and the other three have 2.
        if (c.channels == 4) {
            EXPECT_EQ(rec.report, R"({"data":[{"ChnStatus":2},{"ChnStatus":-1},{"ChnStatus":2},{"ChnStatus":2}]})");
        }
        // Takes the address of the handle and clears it, which the next line checks.
        ZTOnvifConnectionStop(&h);
        EXPECT_EQ(h, nullptr);
        size_t after = rec.snapshot().size();
        // Longer than the scaled retry wait of 1.1 s, so a retry that survived the stop would show
        // up as an additional status.
        std::this_thread::sleep_for(std::chrono::milliseconds(1500));
        EXPECT_EQ(rec.snapshot().size(), after) << "a status after the stop";
    }
}

TEST_F(Session, RequestsGoToConfiguredAddressInTheDevicesCaseWithDeviceClockTokens)
{
    // Services reported on another host with mixed-case paths, served
    // case-sensitively; the clock 3 h behind.
    OnvifSim sim(R"({"service_host": "10.0.0.9:8080", "path_case": "mixed", "clock_offset": -10800, "media2": true})");
    void* h = start(sim);
    ASSERT_TRUE(wait_for([&] { auto s = rec.snapshot(); return !s.empty() && s.back() == 101; }));
    int authed = 0;
    std::set<std::string> paths;
    // The login's own requests: it ends by setting the device's clock, and
    // the event subscription that follows it has addresses of its own.
    for (const Json::Value& r : sim.requests()) {
        // The loop ends at whichever of the two comes first, because the checks below do not hold
        // for the requests that follow the login.
        if (r["op"].asString() == "SetSystemDateAndTime" || r["service"].asString() == "events")
            break;
        paths.insert(r["path"].asString());
        // A path sent in the wrong case or to a wrong place matches no service of this simulator,
        // and its service field is then null.
        EXPECT_FALSE(r["service"].isNull()) << "not served: " << r["path"].asString();
        std::string created = r["created"].asString();
        // Requests without a creation time carry no token and have nothing to compare; their path
        // was still recorded above.
        if (created.empty())
            continue;
        ++authed;
        EXPECT_TRUE(r["auth"].asBool()) << r["op"].asString();
        std::tm tm{};
        ASSERT_TRUE(strptime(created.c_str(), "%Y-%m-%dT%H:%M:%SZ", &tm));
        // timegm reads the fields as UTC, whatever this computer's zone. At 12:00:00Z the device's
        // clock shows 09:00:00Z, so a token made by the device's clock gives 9 h - 12 h = -10800
        // s. A token made by the local clock would give about 0.
        long diff = static_cast<long>(timegm(&tm) - std::time(nullptr));
        EXPECT_NEAR(diff, -10800, 5) << created;
    }
    // Keeps the token checks in the loop from passing because no request had a token.
    EXPECT_GT(authed, 3);
    EXPECT_TRUE(paths.count("/onvif/Media")) << "the media path in its own case";
    EXPECT_TRUE(paths.count("/onvif/Media2")) << "the media2 path in its own case";
    // media2 addresses replace the media ones.
    auto dev = static_cast<CZTOnvifDevice*>(h);
    // The handle is the device object itself, which lets the test read its stream addresses. The
    // expected "?m2" marks an address handed out by the media2 service.
    for (const auto& u : dev->stream_urls())
        EXPECT_NE(u.find("?m2"), std::string::npos) << u;
    ZTOnvifConnectionStop(&h);
}

TEST_F(Session, PtzCommandsBecomeTheirRequests)
{
    OnvifSim sim(R"({})");
    void* h = start(sim);
    ASSERT_TRUE(wait_for([&] { auto s = rec.snapshot(); return !s.empty() && s.back() == 101; }));
    // `arg2` is a speed in hundredths: 50 becomes 0.5 and 250 becomes 2.5. A null `op` means the
    // command is refused without any request. The rows share one session and build on each other:
    // preset 5 gets token 101 and 6 gets 102, then 5 is removed, and recalling it must fail.
    // Reordering the preset rows changes the expected tokens.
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
        // Focus follows the panel's speed like the moves, near and far opposite.
        {13, 0, 250, 1, "Move", {"<tt:Speed>-2.5</tt:Speed>", "<timg:VideoSourceToken>vs0<"}},
        {14, 0, 60, 1, "Move", {"<tt:Speed>0.6"}},
        {13, 0, 40, 1, "Move", {"<tt:Speed>-0.4"}},
        {14, 1, 40, 1, "Stop", {"<timg:VideoSourceToken>vs0<"}},
        // The camera names its presets PresetToken_1nn; the session keeps them by number.
        {91, 5, 0, 1, "SetPreset", {"<tptz:PresetName>5</tptz:PresetName>"}},
        {93, 5, 0, 1, "GotoPreset", {"<tptz:PresetToken>PresetToken_101</tptz:PresetToken>", "VelocitySpaceMillimeter"}},
        {91, 5, 0, 1, "SetPreset", {"<tptz:PresetToken>PresetToken_101</tptz:PresetToken>"}},
        {91, 6, 0, 1, "SetPreset", {"<tptz:PresetName>6</tptz:PresetName>"}},
        {93, 6, 0, 1, "GotoPreset", {"<tptz:PresetToken>PresetToken_102</tptz:PresetToken>"}},
        {92, 5, 0, 1, "RemovePreset", {"<tptz:PresetToken>PresetToken_101</tptz:PresetToken>"}},
        {93, 5, 0, 0, "GotoPreset", {}}, // removed: the camera refuses, the call fails
        {93, 7, 0, 0, "GotoPreset", {"<tptz:PresetToken>7</tptz:PresetToken>"}}, // unknown everywhere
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
        // Counted before the command, so that a request left from an earlier row cannot be taken
        // for this one's.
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
        // Must be an assertion: without a new request, back() would be the previous row's, or
        // would not exist.
        ASSERT_GT(reqs.size(), before);
        // A command may send more than one request; the last one is the one compared. It refers
        // into `reqs`, a copy that later traffic does not change.
        const Json::Value& last = reqs.back();
        EXPECT_EQ(last["op"].asString(), c.op);
        EXPECT_TRUE(last["auth"].asBool());
        std::string body = sim.file(last["file"].asString());
        for (const auto& s : c.contains)
            EXPECT_NE(body.find(s), std::string::npos) << s << "\n" << body;
        // Command 11 moves the zoom alone, so a pan/tilt element must be absent and not merely
        // zero.
        if (c.command == 11) {
            EXPECT_EQ(body.find("PanTilt"), std::string::npos) << body;
        }
        // The rows that expect a PresetName store a number for the first time. The camera is to
        // choose the token then, so none may be sent; storing 5 again sends the known token
        // instead.
        if (c.command == 91 && c.contains[0].find("PresetName") != std::string::npos) {
            EXPECT_EQ(body.find("PresetToken"), std::string::npos) << body;
        }
    }
    // A missing argument block is refused even for a stop, which had succeeded above with one.
    EXPECT_EQ(ZTOnvifPTZControl(h, 1, nullptr), 0);
    ZTOnvifConnectionStop(&h);
}

// Generated on first use and kept in the cache directory. The result of ffmpeg is ignored here;
// the caller notices a failure because the file then reads as empty.
std::string make_jpeg()
{
    std::string path = zt_test::cache_dir() + "/onvif_snap.jpg";
    std::ifstream f(path);
    if (!f.good()) {
        std::string cmd = "ffmpeg -v error -y -f lavfi -i testsrc=size=320x240 -frames:v 1 " + zt_test::shell_quote(path);
        (void)!system(cmd.c_str());
    }
    return path;
}

// A file that is missing or cannot be opened reads as an empty string. Binary mode matters for the
// byte-by-byte comparison of pictures.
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
    // `segments` goes into the simulator's snapshot_segments setting, and `file` tells whether the
    // served picture must arrive.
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
        // The first row gives {"jpeg": "<path>", "snapshot": {"auth": "none"},
        // "snapshot_segments": 1}.
        std::string cfg = std::string(R"({"jpeg": ")") + jpeg + R"(", "snapshot": )" + c.snapshot +
                          R"(, "snapshot_segments": )" + std::to_string(c.segments) + "}";
        OnvifSim sim(cfg);
        void* h = start(sim);
        ASSERT_TRUE(wait_for([&] { auto s = rec.snapshot(); return !s.empty() && s.back() == 101; }));
        // The target exists beforehand with known content. That way a failed capture that
        // truncates, deletes or overwrites it is told apart from one that leaves it alone.
        std::string out = sim.dir() + "/out.jpg";
        {
            std::ofstream old(out);
            old << "old";
        }
        ZTNetDevCaptureParam cap{};
        std::snprintf(cap.path, sizeof cap.path, "%s", out.c_str());
        // Expected to be 1 in the failing rows too: the call reports that the capture was started,
        // and a refused download shows only in the file.
        EXPECT_EQ(ZTOnvifAsyncCapture(h, &cap), 1);
        if (c.file) {
            // Compares the whole content, because the file may be visible before all of it has
            // been written.
            EXPECT_TRUE(wait_for([&] { return read_file(out) == served; }));
            std::string probe = "ffprobe -v error " + zt_test::shell_quote(out);
            EXPECT_EQ(system(probe.c_str()), 0);
        } else {
            // There is no event to wait for when nothing should happen, so the download gets a
            // fixed time to do damage.
            std::this_thread::sleep_for(std::chrono::milliseconds(800));
            EXPECT_EQ(read_file(out), "old");
        }
        ZTOnvifConnectionStop(&h);
    }
}

TEST(SnapshotUri, ParseTable)
{
    // The address, port and path are compared for result 0 alone; for a refused address they are
    // placeholders. The first row shows that the scheme may be in capitals and that a missing port
    // becomes 80.
    struct Case {
        const char* text;
        int result;
        const char* address;
        int port;
        const char* path;
    } cases[] = {
        // Paths keep their case: cameras serve them case-sensitively.
        {"HTTP://192.168.1.20/Snap.jpg", 0, "192.168.1.20", 80, "/Snap.jpg"},
        {"http://10.0.0.5:8080/onvif/snapshot?Ch=1", 0, "10.0.0.5", 8080, "/onvif/snapshot?Ch=1"},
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

// Cameras that assign their own tokens: presets set in an earlier session
// are found again by their name.
TEST_F(Session, PresetsOfAnEarlierSessionRecallByName)
{
    // Declared outside the loop, so the simulated camera keeps its presets while the two rounds
    // log in with separate sessions.
    OnvifSim sim(R"({})");
    for (int round = 0; round < 2; ++round) {
        rec.statuses.clear();
        void* h = start(sim);
        ASSERT_TRUE(wait_for([&] { auto s = rec.snapshot(); return !s.empty() && s.back() == 101; }));
        PTZControlReq req{};
        req.arg1 = 8;
        // Round 0 stores preset 8 and round 1 recalls it. The second session has not stored
        // anything itself, so it has to learn the token from the camera.
        EXPECT_EQ(ZTOnvifPTZControl(h, round == 0 ? 91 : 93, &req), 1) << round;
        ZTOnvifConnectionStop(&h);
    }
    std::string last;
    for (const auto& r : sim.requests())
        if (r["op"].asString() == "GotoPreset")
            last = sim.file(r["file"].asString());
    // The camera gave its first preset the token PresetToken_101. A session that had just sent the
    // number would show 8 here.
    EXPECT_NE(last.find("<tptz:PresetToken>PresetToken_101</tptz:PresetToken>"), std::string::npos) << last;
}

// A camera that trickles its answer (a few bytes at a time, each read in
// time) fails the exchange once the whole of it is overdue: login, PTZ and
// the snapshot address return their failure in time.
TEST_F(Session, TricklingCameraFailsInTime)
{
    // `op` is the operation answered slowly, and `more` is spliced into the configuration, so it
    // starts with a comma when not empty. The bounds leave room above the scaled limits for a busy
    // machine.
    struct Case {
        const char* name;
        const char* op;
        int what;        // 0 login, 1 PTZ, 2 snapshot
        const char* more;  // further configuration
        double bound;    // seconds
    } cases[] = {
        {"login", "GetCapabilities", 0, "", 8.0},
        // Sixteen stream addresses, each trickling: the attempt as a whole
        // ends within one exchange's bound (30 s / 20), not sixteen of them.
        {"stream addresses of a recorder", "GetStreamUri", 0,
         R"(, "kind": "recorder", "channels": [true, true, true, true, true, true, true, true])", 6.0},
        // A PTZ command has a bound of its own, far below the exchanges' 30 s.
        {"PTZ", "ContinuousMove", 1, "", 1.2},
        {"snapshot address", "GetSnapshotUri", 2, "", 6.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        rec.statuses.clear();
        // About 25 s for the whole answer; the bound is 30 s / 20.
        OnvifSim sim(std::string(R"({"trickle": {"ops": [")") + c.op + R"("], "bytes": 4, "interval": 0.2})" + c.more +
                     "}");
        auto t0 = std::chrono::steady_clock::now();
        void* h = start(sim);
        // Captures t0 by reference, so resetting t0 below restarts the measurement.
        auto seconds = [&t0] {
            return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        };
        // Failures stop the session before leaving: it holds the recorder.
        if (c.what == 0) {
            // Waits well beyond the bound, so a late failure is reported as too slow rather than
            // as a missing status.
            EXPECT_TRUE(wait_for([&] { auto s = rec.snapshot(); return s.size() >= 2; }, 20000));
            auto got = rec.snapshot();
            // The second status must be 2, right after the initial 0. The size check keeps a short
            // list from being indexed past its end.
            EXPECT_EQ(got.size() >= 2 ? got[1] : 0u, 2u);
            EXPECT_LT(seconds(), c.bound);
        } else if (!wait_for([&] { auto s = rec.snapshot(); return !s.empty() && s.back() == 101; })) {
            ADD_FAILURE() << "not online";
        } else {
            // The login went at normal speed and does not count; the clock restarts just before
            // the call under test.
            t0 = std::chrono::steady_clock::now();
            if (c.what == 1) {
                PTZControlReq req{};
                req.arg2 = 50;
                EXPECT_EQ(ZTOnvifPTZControl(h, 4, &req), 0);
            } else {
                ZTNetDevCaptureParam cap{};
                std::snprintf(cap.path, sizeof cap.path, "%s/x.jpg", sim.dir().c_str());
                // Returns 0 here, unlike the captures whose download fails: the snapshot address
                // is asked for within the call, so its failure reaches the caller.
                EXPECT_EQ(ZTOnvifAsyncCapture(h, &cap), 0);
            }
            EXPECT_LT(seconds(), c.bound);
        }
        ZTOnvifConnectionStop(&h);
    }
}

// A login that sets the clock keeps the camera's own mode: NTP stays NTP and
// only gets this computer's zone; a manual camera gets zone and time.
TEST_F(Session, LoginKeepsTheCamerasTimeMode)
{
    const char* oldTz = getenv("TZ");
    // Copied because the setenv below may invalidate the pointer from getenv. The pointer is used
    // later just to tell an unset variable from an empty one.
    std::string savedTz = oldTz ? oldTz : "";
    // POSIX zones count the other way round: CST-8 lies eight hours ahead of UTC. A fixed zone
    // makes the expected text independent of the computer that runs the test.
    setenv("TZ", "CST-8", 1);
    tzset();
    struct Case {
        const char* mode;
        bool time;
    } cases[] = {{"NTP", false}, {"Manual", true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        rec.statuses.clear();
        OnvifSim sim(std::string(R"({"time_mode": ")") + c.mode + "\"}");
        void* h = start(sim);
        ASSERT_TRUE(wait_for([&] { auto s = rec.snapshot(); return !s.empty() && s.back() == 101; }));
        std::string set;
        // The clock is set after status 101 has been reported, so the request is polled for
        // instead of being looked up once.
        ASSERT_TRUE(wait_for([&] {
            for (const auto& r : sim.requests())
                if (r["op"].asString() == "SetSystemDateAndTime")
                    set = sim.file(r["file"].asString());
            return !set.empty();
        }));
        ZTOnvifConnectionStop(&h);
        EXPECT_NE(set.find(std::string("<tds:DateTimeType>") + c.mode + "</tds:DateTimeType>"), std::string::npos)
            << set;
        // The zone is sent with a two-digit hour and minutes: CST-8 becomes CST-08:00. Both modes
        // get it.
        EXPECT_NE(set.find("<tt:TZ>CST-08:00</tt:TZ>"), std::string::npos) << set;
        // A time must be present for the manual camera and absent for the NTP one, so this
        // compares two truth values instead of expecting a match.
        EXPECT_EQ(set.find("UTCDateTime") != std::string::npos, c.time) << set;
    }
    // An unset variable and an empty one are different zones settings, so the variable is removed
    // again if it was not there before.
    if (oldTz)
        setenv("TZ", savedTz.c_str(), 1);
    else
        unsetenv("TZ");
    tzset();
}

// Hostile answers: a reply of 2 GB is cut at 16 MiB while it is read (the
// process's memory stays flat), and nesting thousands of levels deep in the
// login's answers is passed over instead of ending the process.
long peak_kib()
{
    std::ifstream f("/proc/self/status");
    std::string line;
    // VmHWM is the highest resident size so far, in KiB. It never falls while the process runs
    // normally, so the difference of two readings shows growth even if the memory has been freed
    // since. Without the line the result is 0.
    while (std::getline(f, line))
        if (line.rfind("VmHWM:", 0) == 0)
            return std::atol(line.c_str() + 6);
    return 0;
}

TEST_F(Session, HugeAndDeepRepliesAreRefused)
{
    {
        OnvifSim sim(R"({"huge": {"op": "GetDeviceInformation", "bytes": 2000000000}})");
        long before = peak_kib();
        // The mapper is used directly, without a session, so that no other exchange affects the
        // last log line or the memory.
        auto mapper = make_param(ParamKind::Info);
        mapper->init("http://127.0.0.1:" + std::to_string(sim.port()) + "/onvif/device_service", "127.0.0.1",
                     sim.port(), "admin", "123456", Profile_info_s{}, false);
        ZTNetQueryParamParam q{};
        q.type = 502;
        EXPECT_FALSE(mapper->QueryParam(&q));
        // 16777216 is 16 * 1024 * 1024. The message proves that the size limit ended the query and
        // not some other failure.
        EXPECT_NE(zt_onvif::log_last_line().find("reply above 16777216 bytes refused"), std::string::npos)
            << zt_onvif::log_last_line();
        long sent = -1;
        // The simulator records how much it sent once its sending has ended, which can be after
        // the client has given up; hence the wait.
        ASSERT_TRUE(wait_for([&] {
            for (const auto& r : sim.requests())
                if (r["op"].asString() == "HugeSent")
                    sent = r["bytes"].asInt64();
            return sent >= 0;
        }));
        // Allows 64 MiB although the client stops at 16, because the socket buffers on both sides
        // accept data that is never read.
        EXPECT_LT(sent, 64L << 20) << "the client went on reading";
        EXPECT_LT(peak_kib() - before, 256L * 1024) << "memory grew with the reply";
    }
    // Both rows expect the login to succeed: the deeply nested part is dropped and the rest of the
    // answer is still used.
    struct Deep {
        const char* op;
        uint32_t status; // the login's second status
    } deep[] = {
        {"GetServices", 101},     // inside a service's capabilities: that service's flags are skipped
        {"GetCapabilities", 101}, // an unknown element of the answer: skipped while read
    };
    for (const Deep& d : deep) {
        SCOPED_TRACE(d.op);
        rec.statuses.clear();
        OnvifSim sim(std::string(R"({"deep": {"op": ")") + d.op + R"(", "levels": 5000}})");
        void* h = start(sim);
        // An assertion, because the two statuses are indexed right after it.
        ASSERT_TRUE(wait_for([&] { return rec.snapshot().size() >= 2; }));
        EXPECT_EQ(rec.snapshot()[0], 0u);
        EXPECT_EQ(rec.snapshot()[1], d.status);
        ZTOnvifConnectionStop(&h);
    }
}

// A SOAP call without an endpoint is refused: gSOAP would otherwise write the
// request, WS-Security digest and all, to standard output and read its
// answer from standard input.
TEST_F(Session, EmptyEndpointPrintsAndReadsNothing)
{
    OnvifSim sim(R"({})");
    // `out` catches what would be printed, and `in` offers an answer to whoever reads standard
    // input.
    int out[2], in[2];
    ASSERT_EQ(pipe(out), 0);
    ASSERT_EQ(pipe(in), 0);
    // A complete HTTP reply lies ready, so a call that did read standard input would get its
    // answer and return, where an empty pipe would block the test.
    const std::string answer = "HTTP/1.1 200 OK\r\nContent-Length: 0\r\n\r\n";
    ASSERT_EQ(write(in[1], answer.data(), answer.size()), static_cast<ssize_t>(answer.size()));
    // Text still buffered from before would otherwise be flushed into the pipe and count as
    // printed by the calls.
    fflush(stdout);
    int savedOut = dup(1), savedIn = dup(0);
    dup2(out[1], 1);
    dup2(in[0], 0);
    bool results[3];
    int i = 0;
    // Info goes through QueryParam and the other two through QueryParamEx, so both entry points
    // meet the empty endpoint.
    for (ParamKind kind : {ParamKind::Info, ParamKind::User, ParamKind::SystemTime}) {
        auto mapper = make_param(kind);
        mapper->init("", "127.0.0.1", sim.port(), "admin", "123456", Profile_info_s{}, false);
        ZTNetQueryParamParam q{};
        ZTNetQueryParamParamEx qx{};
        results[i++] = kind == ParamKind::Info ? mapper->QueryParam(&q) : mapper->QueryParamEx(&qx);
    }
    // Flushed while descriptor 1 is still the pipe; after the restore, buffered output would
    // escape to the real console and be missed.
    fflush(stdout);
    dup2(savedOut, 1);
    dup2(savedIn, 0);
    close(savedOut);
    close(savedIn);
    close(out[1]);
    std::string printed;
    char buf[4096];
    // With nothing more to read, a non-blocking read returns at once, so the loop ends even if a
    // write end were still open somewhere.
    fcntl(out[0], F_SETFL, O_NONBLOCK);
    for (ssize_t n; (n = read(out[0], buf, sizeof buf)) > 0;)
        printed.append(buf, static_cast<std::size_t>(n));
    close(out[0]);
    close(in[1]);
    std::string left;
    // The bytes nobody took are still in the pipe. Draining them tells how much was consumed.
    fcntl(in[0], F_SETFL, O_NONBLOCK);
    for (ssize_t n; (n = read(in[0], buf, sizeof buf)) > 0;)
        left.append(buf, static_cast<std::size_t>(n));
    close(in[0]);
    for (bool r : results)
        EXPECT_FALSE(r);
    EXPECT_EQ(printed.find("Envelope"), std::string::npos) << printed;
    EXPECT_EQ(printed.find("PasswordDigest"), std::string::npos) << printed;
    // Equality with the full answer means that not even one byte was taken.
    EXPECT_EQ(left, answer) << "standard input was read";
}

// "Log in, stop, exit at once": each run a process of its own that starts a
// session, stops it at some point of its login and exits through
// ZTOnvifRelease and the static destructors; every run must end clean
// (status 0, no sanitizer report) and soon.
TEST_F(Session, LogInStopExitFiftyTimes)
{
    OnvifSim sim(R"({})");
    // Zero-filled and read with one byte less, because readlink does not terminate its result.
    char self[4096] = {0};
    ASSERT_GT(readlink("/proc/self/exe", self, sizeof self - 1), 0);
    int failures = 0;
    // Gives up after three failures, so that a systematic fault does not repeat its long output
    // fifty times.
    for (int run = 0; run < 50 && failures < 3; ++run) {
        // The delay steps by 37 ms and wraps at 700: run 1 waits 37 ms, run 18 waits 666 and run
        // 19 waits 703 - 700 = 3. As 37 and 700 share no factor, the fifty delays all differ and
        // the stops are spread over the login.
        std::string cmd = "ZT_ONVIF_EXIT_PORT=" + std::to_string(sim.port()) +
                          " ZT_ONVIF_EXIT_DELAY_MS=" + std::to_string((run * 37) % 700) + " " + zt_test::shell_quote(self) +
                          " --gtest_filter=ExitChild.LogInStopExit 2>&1";
        auto t0 = std::chrono::steady_clock::now();
        FILE* p = popen(cmd.c_str(), "r");
        ASSERT_NE(p, nullptr);
        std::string out;
        char buf[4096];
        // Reads to the end before pclose, since a child with much output would block on a full
        // pipe while the parent waited for it.
        for (size_t n; (n = fread(buf, 1, sizeof buf, p)) > 0;)
            out.append(buf, n);
        int status = pclose(p);
        double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        // The exit status alone is not enough: a run that skipped its test or matched no name also
        // exits with 0, but reports 0 tests as passed.
        bool clean = WIFEXITED(status) && WEXITSTATUS(status) == 0 && out.find("Sanitizer") == std::string::npos &&
                     out.find("runtime error") == std::string::npos && out.find("[  PASSED  ] 1 test") != std::string::npos;
        EXPECT_TRUE(clean) << "run " << run << "\n" << out.substr(out.size() > 6000 ? out.size() - 6000 : 0);
        EXPECT_LT(s, 20.0) << "run " << run;
        failures += clean ? 0 : 1;
    }
}

// The child of the test above (runs only when it is started for it).
TEST(ExitChild, LogInStopExit)
{
    const char* port = getenv("ZT_ONVIF_EXIT_PORT");
    // In an ordinary run of the whole program the variable is not set, and the test skips itself.
    if (!port)
        GTEST_SKIP() << "started by Session.LogInStopExitFiftyTimes";
    setenv("ZT_TIME_SCALE", "20", 1);
    ZTOnvifInit();
    // Declared before the session and outliving its stop, since the callbacks write into it.
    Recorder r;
    ZTNetConnectionParam p{};
    p.address = "127.0.0.1";
    p.port = std::atoi(port);
    p.user = "admin";
    p.password = "123456";
    p.user_data = &r;
    p.status_callback_old = on_status;
    p.alarm_callback = on_report;
    void* h = ZTOnvifConnectionStart(&p);
    // An unset delay counts as 0, which stops the session right after its start.
    std::this_thread::sleep_for(std::chrono::milliseconds(std::atoi(getenv("ZT_ONVIF_EXIT_DELAY_MS") ?: "0")));
    auto t0 = std::chrono::steady_clock::now();
    ZTOnvifConnectionStop(&h);
    ZTOnvifRelease();
    // Covers the stop and the release together: neither may wait for an unfinished login to run
    // its course.
    EXPECT_LT(std::chrono::steady_clock::now() - t0, std::chrono::seconds(5));
}

} // namespace

namespace {

// Collects log lines with their levels. has() looks for a piece of text at one level, or at any
// level when the level is negative.
struct LogLines {
    std::mutex m;
    std::vector<std::pair<int, std::string>> lines;
    bool has(const std::string& text, int level = -1)
    {
        std::lock_guard<std::mutex> lock(m);
        for (const auto& l : lines)
            if (l.second.find(text) != std::string::npos && (level < 0 || l.first == level))
                return true;
        return false;
    }
};

void on_log(int level, const char* line, void* user)
{
    auto* l = static_cast<LogLines*>(user);
    std::lock_guard<std::mutex> lock(l->m);
    l->lines.emplace_back(level, line);
}

// The standard output of this process while `run` runs, through a file.
std::string captureStdout(const std::function<void()>& run)
{
    char name[] = "/tmp/onvif-stdout-XXXXXX";
    int fd = mkstemp(name);
    // The name is removed at once; the file itself lives until its descriptor is closed, so
    // nothing is left behind. A file also takes any amount of output without a reader, where a
    // pipe could fill up and block.
    unlink(name);
    fflush(stdout);
    int saved = dup(1);
    dup2(fd, 1);
    run();
    fflush(stdout);
    dup2(saved, 1);
    close(saved);
    std::string out;
    // Descriptor 1 was a duplicate of fd and shared its position, which is now at the end of the
    // output.
    lseek(fd, 0, SEEK_SET);
    char buf[4096];
    for (ssize_t n; (n = read(fd, buf, sizeof buf)) > 0;)
        out.append(buf, static_cast<std::size_t>(n));
    close(fd);
    return out;
}

} // namespace

// A session's login, a PTZ refusal and a parameter query print nothing; with
// a callback set, their lines arrive there at their levels, and only there.
TEST_F(Session, DiagnosticLinesGoToTheLogCallbackOnly)
{
    LogLines log;
    // Level 0 runs without a callback, 4 must deliver the debug lines, and 2 must hold back
    // whatever lies above it.
    for (int level : {0, 4, 2}) {
        SCOPED_TRACE(level);
        rec.statuses.clear();
        log.lines.clear();
        ZTOnvifSetLogCallback(level ? on_log : nullptr, level, &log);
        OnvifSim sim(R"({"ptz": true})");
        void* h = nullptr;
        // The capture spans the whole session from start to stop, so output from its background
        // work is caught as well.
        const std::string printed = captureStdout([&] {
            h = start(sim);
            EXPECT_TRUE(wait_for([&] { auto s = rec.snapshot(); return !s.empty() && s.back() == 101; }, 20000));
            ZTNetQueryParamParam q{};
            q.type = 0xFFFF;  // no mapper: refused after its diagnostic line
            EXPECT_EQ(ZTOnvifQueryParam(h, &q), 0);
            ZTOnvifConnectionStop(&h);
        });
        EXPECT_EQ(printed, "") << "nothing on the console";
        if (level == 0) {
            EXPECT_TRUE(log.lines.empty());
        } else if (level == 4) {
            EXPECT_TRUE(log.has("ipc utc ", zt::kLogDebug)) << "one per device clock reading";
            EXPECT_TRUE(log.has("param type=65535", zt::kLogDebug));
            std::lock_guard<std::mutex> lock(log.m);
            // Lines arrive without a final newline; adding one is up to the callback.
            for (const auto& l : log.lines)
                EXPECT_TRUE(l.second.empty() || l.second.back() != '\n') << l.second;
        } else {
            // More detailed lines have higher numbers, so a limit of 2 must let nothing above 2
            // through.
            std::lock_guard<std::mutex> lock(log.m);
            for (const auto& l : log.lines)
                EXPECT_LE(l.first, 2) << l.second;
        }
    }
    // `log` is a local variable, so the callback is taken away before its address becomes invalid.
    ZTOnvifSetLogCallback(nullptr, 0, nullptr);
}

namespace {
struct MotionReports {
    std::mutex m;
    std::vector<ZtNetAlarmRpt> reports;
    std::vector<uint32_t> statuses;
};
void on_motion_status(uint32_t status, void* user)
{
    auto* r = static_cast<MotionReports*>(user);
    std::lock_guard<std::mutex> lock(r->m);
    r->statuses.push_back(status);
}
void on_motion_report(uint16_t kind, void* data, uint32_t length, void* user)
{
    auto* r = static_cast<MotionReports*>(user);
    // Other kinds are ignored, and so is a block too short for the structure, because the copy
    // below reads its full size.
    if (kind != 191 || length < sizeof(ZtNetAlarmRpt))
        return;
    ZtNetAlarmRpt rpt;
    // Copied out of the raw buffer, which needs no particular alignment and is not touched again
    // after the callback returns.
    std::memcpy(&rpt, data, sizeof rpt);
    std::lock_guard<std::mutex> lock(r->m);
    r->reports.push_back(rpt);
}
} // namespace

// A camera that keeps a zone of its own (here UTC+8, whatever it is sent)
// still has its motion listed at this computer's local time of the moment.
TEST_F(Session, MotionTimesAreThisComputersLocalTime)
{
    OnvifSim sim(R"({"keep_tz": true, "tz": "CST-8"})");
    // Hides the fixture's recorder: this test needs the raw alarm structures, which on_report does
    // not keep.
    MotionReports rec;
    ZTNetConnectionParam p{};
    p.address = "127.0.0.1";
    p.port = sim.port();
    p.user = "admin";
    p.password = "123456";
    p.user_data = &rec;
    p.status_callback_old = on_motion_status;
    p.alarm_callback = on_motion_report;
    void* h = ZTOnvifConnectionStart(&p);
    ASSERT_NE(h, nullptr);
    // Stops the session on every way out, including a failed assertion. It is declared after `rec`
    // and so destroyed before it, and the callbacks cannot outlive their target.
    struct Stop {
        void*& h;
        ~Stop() { ZTOnvifConnectionStop(&h); }
    } stop{h};
    ASSERT_TRUE(wait_for([&] {
        std::lock_guard<std::mutex> lock(rec.m);
        // Looks for 101 anywhere in the list, since another status may already have followed it.
        return std::find(rec.statuses.begin(), rec.statuses.end(), 101u) != rec.statuses.end();
    }, 20000));
    // `when` is the same moment as `utc`, in seconds since 1970. Two seasons are used so that a
    // zone with summer time is tested with both of its offsets.
    struct Case {
        const char* utc;
        std::time_t when;
    } cases[] = {
        {"2024-03-01T10:20:30Z", 1709288430},  // a northern winter, a southern summer
        {"2024-07-01T22:05:00Z", 1719871500},  // the other way round
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.utc);
        // Raised again until the subscription, made after the login, has one.
        ZtNetAlarmRpt got{};
        bool have = false;
        for (int round = 0; round < 20 && !have; ++round) {
            {
                std::lock_guard<std::mutex> lock(rec.m);
                // Empties the list so that a report from the previous round or case is not taken
                // for this one's.
                rec.reports.clear();
            }
            sim.command(std::string(R"({"motion": true, "utc": ")") + c.utc + R"("})");
            have = wait_for([&] {
                std::lock_guard<std::mutex> lock(rec.m);
                // A report with state_bits 1 is the start of the motion and 0 its end; the time
                // compared below is that of the start.
                for (const ZtNetAlarmRpt& r : rec.reports)
                    if (r.state_bits == 1) {
                        got = r;
                        return true;
                    }
                return false;
            }, 1000);
            // Ends the motion, so that raising it in the next round is a change again.
            sim.command(R"({"motion": false})");
        }
        ASSERT_TRUE(have) << "no motion report";
        std::tm local{};
        // Converts with the offset valid at that moment, not today's. The camera's own zone must
        // not show: 10:20:30Z would read 18:20:30 in its UTC+8.
        localtime_r(&c.when, &local);
        // The C structure counts years from 1900 and months from 0, while the report uses calendar
        // values.
        EXPECT_EQ(got.year, local.tm_year + 1900);
        EXPECT_EQ(got.month, local.tm_mon + 1);
        EXPECT_EQ(got.day, local.tm_mday);
        EXPECT_EQ(got.hour, local.tm_hour);
        EXPECT_EQ(got.minute, local.tm_min);
        EXPECT_EQ(got.second, local.tm_sec);
        // The end of the motion before the next case.
        wait_for([&] {
            std::lock_guard<std::mutex> lock(rec.m);
            for (const ZtNetAlarmRpt& r : rec.reports)
                if (r.state_bits == 0)
                    return true;
            return false;
        }, 5000);
    }
}
