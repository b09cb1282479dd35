// Many preview start/stop cycles on several channels while the simulator
// sends frames at full rate, cuts streams and pushes reports, with logouts
// and device destruction in between. Run with ASan here and with TSan in
// the tsan build. A watchdog catches a deadlock; a poisoned user pointer
// catches a callback after the stop (or logout, or destruction) returned.
#include "qt_sdk_wrapper.h"
#include "zt_sdk_wrapper.h"

#include "ZTNet.h"
#include "ZTPlay.h"

#include "zt_devsim/ai_alarm.h"
#include "zt_devsim/devsim.h"
#include "zt_devsim/profiles.h"

#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <thread>

using namespace std::chrono_literals;

namespace {

// What a callback's user pointer points to: once poisoned, any call is a fault.
struct Target {
    // Atomic because the test thread sets and reads these flags while callbacks arrive on other
    // threads.
    std::atomic<bool> poisoned{false};
    std::atomic<int> calls{0};
    std::atomic<bool> logged_in{false};
};
// Shared by both tests and never reset, so one late call fails every later check of it, in the
// following cycles and in the other test too.
std::atomic<int> g_late_calls{0};
std::atomic<int> g_session_calls{0};

// Common to all the callbacks. It reads the flag through the user pointer, so a late call is
// counted only while its Target is still allocated. After that it is a use after free, which is
// left to ASan.
void touch(void* user)
{
    auto* t = static_cast<Target*>(user);
    if (t->poisoned.load())
        g_late_calls.fetch_add(1);
    t->calls.fetch_add(1);
}

void on_status(const char* text, void* user)
{
    touch(user);
    // A plain substring search that includes the quotes, not a JSON parse. The flag is never
    // cleared, so it means a login succeeded at some time, not that the device is still connected.
    if (text && std::strstr(text, "\"success\""))
        static_cast<Target*>(user)->logged_in = true;
}
void on_report(const char*, const char*, void* user) { touch(user); }
void on_binary(int, void*, int, void* user) { touch(user); }
void on_session_status(const char*, void* user)
{
    touch(user);
    g_session_calls.fetch_add(1);
}

// Aborts the process unless it is destroyed within the limit. The limit runs once from
// construction and nothing renews it, so it bounds the whole test rather than a single cycle.
struct Watchdog {
    std::mutex m;
    std::condition_variable cv;
    bool done = false;
    // Declared last on purpose: members are initialised in declaration order, and the thread uses
    // the mutex, the condition variable and the flag as soon as it starts.
    std::thread t;
    explicit Watchdog(std::chrono::seconds limit)
        : t([this, limit] {
            std::unique_lock<std::mutex> lk(m);
            if (!cv.wait_for(lk, limit, [this] { return done; })) {
                std::fprintf(stderr, "soak: no progress for %lld s, a deadlock\n", (long long)limit.count());
                // A failed expectation could not unblock a stuck thread, so the whole process has
                // to end.
                std::abort();
            }
        })
    {
    }
    ~Watchdog()
    {
        {
            std::lock_guard<std::mutex> lk(m);
            // Set under the mutex so that the change cannot fall between the waiter's check of the
            // flag and its going to sleep, where the notification would be lost and the join would
            // last until the limit.
            done = true;
        }
        cv.notify_all();
        t.join();
    }
};

bool wait_for(const std::function<bool()>& ready, std::chrono::milliseconds timeout)
{
    for (auto until = std::chrono::steady_clock::now() + timeout; std::chrono::steady_clock::now() < until;
         std::this_thread::sleep_for(5ms))
        if (ready())
            return true;
    // One last look after the deadline, so a condition that came true during the final 5 ms sleep
    // still counts, and a zero timeout still checks once.
    return ready();
}

} // namespace

// Each of the 30 cycles logs in a new device and runs four rounds of four previews. The first
// three rounds are stopped handle by handle, and the fourth is left running for the logout or the
// destruction to end.
TEST(ZtBackendSoak, PreviewsReportsLogoutsAndDestruction)
{
    ZTNetInit();
    ZTPlayInitPlayLib(4, 0, nullptr);
    // Constructed before the simulator, hence destroyed after it: a hang while the simulator shuts
    // down is caught as well.
    Watchdog watchdog(std::chrono::seconds(240));

    zt_devsim::Profile p = zt_devsim::make_profile("dvr6");
    p.config.channels = 4;
    p.numbers["ChannelNum"] = 4;
    p.numbers["AnalogChNum"] = 2;
    p.config.fps = 200;
    p.config.gop = 20;
    auto dev = zt_devsim::start_profile_device(p);
    zt_devsim::Faults f;
    f.live_cut_after_frames = 60; // closed and reopened streams: status ids all along
    dev->set_faults(f);
    const std::string req = R"({"ip or id": "127.0.0.1", "media port": )" + std::to_string(dev->port()) +
                            R"(, "user": "admin", "password": "123456"})";

    std::atomic<bool> pushing{true};
    // Reports keep coming about every 2 ms through logins, stops and logouts alike, so teardown
    // regularly meets a report in flight. The two payloads are built once and only read
    // afterwards.
    std::thread pusher([&] {
        const zt_devsim::Bytes alarm = zt_devsim::alarm_record_long(3, 1);
        const zt_devsim::Bytes loss = zt_devsim::channel_state_record(3, 1);
        while (pushing) {
            dev->push_report(251, alarm);
            dev->push_report(189, loss);
            dev->push_report(190, alarm);
            std::this_thread::sleep_for(2ms);
        }
    });

    constexpr int kCycles = 30;
    int previews = 0;
    for (int cycle = 0; cycle < kCycles; ++cycle) {
        auto device_target = std::make_unique<Target>();
        void* device = zt_create_device();
        device_login_param lp;
        std::memset(&lp, 0, sizeof lp);
        lp.device = device;
        lp.json = req.c_str();
        lp.status_callback = on_status;
        lp.json_report_callback = on_report;
        lp.binary_report_callback = on_binary;
        lp.user = device_target.get();
        ASSERT_EQ(zt_device_login_ex(&lp), 0);
        ASSERT_TRUE(wait_for([&] { return device_target->logged_in.load(); }, 20s)) << "cycle " << cycle;

        // Owns the targets of all four rounds until the cycle ends. A callback arriving after its
        // stop therefore still finds a live, poisoned Target and is counted; the sessions list
        // holds only raw pointers to them.
        std::vector<std::unique_ptr<Target>> keep;
        for (int round = 0; round < 4; ++round) {
            std::vector<std::pair<void*, Target*>> sessions;
            for (int ch = 0; ch < 4; ++ch) {
                auto t = std::make_unique<Target>();
                // Odd channels ask for the sub stream, even ones leave the stream type out.
                // Channel 1 gives {"channel": 1, "stream type": "sub stream", "auto connect": 1}.
                const std::string json = "{\"channel\": " + std::to_string(ch) +
                                         (ch % 2 ? ", \"stream type\": \"sub stream\"" : "") + ", \"auto connect\": 1}";
                _preview_param_ pp;
                std::memset(&pp, 0, sizeof pp);
                pp.device = device;
                pp.json = json.c_str();
                pp.status_callback = on_session_status;
                pp.user = t.get();
                void* s = zt_start_preview(&pp);
                ASSERT_NE(s, nullptr);
                ++previews;
                sessions.emplace_back(s, t.get());
                keep.push_back(std::move(t));
            }
            std::this_thread::sleep_for(60ms);
            const bool leave_running = round == 3;
            if (leave_running)
                break; // these go with the logout or the destruction below
            for (auto& s : sessions) {
                EXPECT_EQ(zt_stop_preview(s.first), 0);
                // Poisoned only once the stop has returned, since callbacks before and during the
                // stop are legitimate.
                s.second->poisoned = true;
                // A second stop of the same handle is harmless.
                EXPECT_EQ(zt_stop_preview(s.first), -5);
            }
        }
        // Even cycles log out first and destroy afterwards; odd cycles destroy a device that is
        // still logged in, so the destruction itself has to end the four running previews.
        if (cycle % 2 == 0) {
            EXPECT_EQ(zt_device_logout(device), 0);
            // Poisoned before the destruction, so a callback made by zt_destroy_device after a
            // logout counts as late too.
            device_target->poisoned = true;
            for (auto& t : keep)
                t->poisoned = true;
            std::this_thread::sleep_for(20ms);
            zt_destroy_device(device);
        } else {
            zt_destroy_device(device);
            device_target->poisoned = true;
            for (auto& t : keep)
                t->poisoned = true;
        }
        // Gives a stray callback time to show up while the targets still exist; they are freed at
        // the end of this iteration.
        std::this_thread::sleep_for(20ms);
        EXPECT_EQ(g_late_calls.load(), 0) << "cycle " << cycle;
    }
    pushing = false;
    // The thread uses the device and the flag by reference, so it must be joined before either
    // goes out of scope.
    pusher.join();
    EXPECT_EQ(g_late_calls.load(), 0);
    // Four rounds of four channels make 16 a cycle, 480 in all. The fourth round counts too, as
    // its previews are started before the break.
    EXPECT_EQ(previews, kCycles * 16);
    EXPECT_GT(g_session_calls.load(), kCycles); // the sessions did report while they ran
    // Polled rather than checked once, because the simulator may notice the closed streams a
    // little after the client calls have returned.
    EXPECT_TRUE(wait_for([&] { return dev->live_streams_running() == 0; }, 10s));
}

namespace {

void on_face(const char*, int, const char*, void* user) { touch(user); }
void on_upgrade(const char*, void*, void* user) { touch(user); }

} // namespace

// Talk, face reports and upgrades started, then the device logged out (or
// destroyed) under them, fifty times: no callback after the logout
// returned, no session outlives its device.
TEST(ZtBackendSoak, TalkFaceAndUpgradeWithLogoutsBetween)
{
    ZTNetInit();
    ZTPlayInitPlayLib(4, 0, nullptr);
    setenv("ZT_AUDIO_DEVICE", "null", 1);
    Watchdog watchdog(std::chrono::seconds(240));
    zt_devsim::Device dev(zt_devsim::DeviceConfig{});
    zt_devsim::AiFrame face;
    face.report_head[0] = 1;
    face.report_head[1] = 1;
    const std::string text = R"({"FaceInfo":[{"Id":1}]})";
    face.payload.assign(text.begin(), text.end());
    dev.ai_alarm().set_frames({face});
    // A writable array, because mkdtemp replaces the six X characters in place; from then on tmpl
    // holds the real directory name.
    char tmpl[] = "/tmp/zt_soak_fw_XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    const std::string fw = std::string(tmpl) + "/fw.bin";
    {
        const char* src = std::getenv("ZT_TEST_SOURCE_DIR");
        const std::string cmd = std::string("python3 '") + (src ? src : ".") +
                                "/tests/ZTNet/features/make_firmware.py' '" + tmpl + "' plain 200000 > /dev/null";
        ASSERT_EQ(std::system(cmd.c_str()), 0);
        // The upgrade request below names fw.bin, so the script's output has to be moved there
        // first.
        std::rename((std::string(tmpl) + "/firmware.bin").c_str(), fw.c_str());
    }
    const std::string req = R"({"ip or id": "127.0.0.1", "media port": )" + std::to_string(dev.port()) +
                            R"(, "user": "admin", "password": "123456"})";
    const std::string upgrade = R"({"file name": ")" + fw + R"(", "file type": "caldor ipc", "channel": "0 1", "sleep time": 20})";
    constexpr int kCycles = 50;
    for (int cycle = 0; cycle < kCycles; ++cycle) {
        auto device_target = std::make_unique<Target>();
        // One target serves the talk, the face report and the upgrade, so it may be poisoned only
        // when all three have ended.
        auto session_target = std::make_unique<Target>();
        void* device = zt_create_device();
        ASSERT_EQ(zt_device_login(device, req.c_str(), on_status, on_report, device_target.get()), 0);
        ASSERT_TRUE(wait_for([&] { return device_target->logged_in.load(); }, 20s)) << "cycle " << cycle;
        void* talk = zt_start_talk_to_device(device, R"({"channel": 0, "talk mode": "full duplex", "enable db": true})",
                                             on_session_status, session_target.get());
        human_face_alarm_report_param fp{device, on_face, on_session_status, session_target.get()};
        void* report = zt_start_human_face_alarm_report(&fp);
        void* up = zt_start_upgrade(device, upgrade.c_str(), on_upgrade, session_target.get());
        EXPECT_NE(talk, nullptr) << "cycle " << cycle;
        EXPECT_NE(report, nullptr) << "cycle " << cycle;
        EXPECT_NE(up, nullptr) << "cycle " << cycle;
        // The delay steps through 10, 17, 24, 31 and 38 ms so that the teardown meets the sessions
        // at different stages. The periods 5, 3 and 2 share no factor, so every mix of delay,
        // early talk stop and kind of teardown occurs within 30 cycles.
        std::this_thread::sleep_for(std::chrono::milliseconds(10 + 7 * (cycle % 5)));
        if (cycle % 3 == 0) {
            EXPECT_EQ(zt_stop_talk(talk), 0);
        }
        if (cycle % 2 == 0) {
            EXPECT_EQ(zt_device_logout(device), 0);
            device_target->poisoned = true;
            session_target->poisoned = true;
            // Handles of the logged-out device are dead.
            EXPECT_EQ(zt_stop_upgrade(up), -5);
            zt_destroy_device(device);
        } else {
            // Here the device is still logged in, so the upgrade handle is valid and its stop
            // returns 0. The face report, and the talk unless it was stopped above, run on until
            // the destruction, which is why the poisoning waits for that.
            EXPECT_EQ(zt_stop_upgrade(up), 0);
            zt_destroy_device(device);
            device_target->poisoned = true;
            session_target->poisoned = true;
        }
        EXPECT_EQ(g_late_calls.load(), 0) << "cycle " << cycle;
    }
    EXPECT_EQ(g_late_calls.load(), 0);
    std::system(("rm -rf '" + std::string(tmpl) + "'").c_str());
}
