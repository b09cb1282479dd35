// Ability and right questions of the maker's backend against simulated
// devices: login profiles that set every field the questions read, asked
// after the device's status reports arrived.
#include "ztbackend_util.h"

#include "qt_sdk_wrapper.h"
#include "zt_sdk_wrapper.h"

#include "ZTNet.h"
#include "ZTPlay.h"

#include "zt_devsim/devsim.h"
#include "zt_devsim/profiles.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>

using namespace std::chrono_literals;
using zttest::Recorder;

namespace {

// The function-local static runs its initialiser once per process, so each ProfileLogin can call
// this and later calls change nothing.
void sdk_init()
{
    static const bool once = [] {
        ZTNetInit();
        ZTPlayInitPlayLib(4, 0, nullptr);
        return true;
    }();
    (void)once;
}

// The term is pasted in without escaping, so it must hold no quotes or backslashes.
// question("ptz", 300) gives {"term": "ptz", "channel": 300}.
std::string question(const std::string& term, long long channel)
{
    return R"({"term": ")" + term + R"(", "channel": )" + std::to_string(channel) + "}";
}

// One row of an expectation table: the exact integer the backend must return for this term on this
// zero-based channel.
struct Asked {
    const char* term;
    long long channel;
    int answer;
};

// Logs in to a device playing the profile and waits until the question
// `ready` answers 1 (the status reports have arrived).
struct ProfileLogin {
    // Declared before the recorder, so it is destroyed after it; the simulator is still running
    // while the destructor body below logs the backend out.
    std::unique_ptr<zt_devsim::Device> dev;
    void* device = nullptr;
    Recorder rec;
    // Failures here are recorded with EXPECT because a constructor cannot use the fatal ASSERT
    // macros; the test body still runs after a failed login.
    ProfileLogin(const zt_devsim::Profile& p, const Asked& ready)
    {
        sdk_init();
        dev = zt_devsim::start_profile_device(p);
        device = zt_create_device();
        // The media port comes from the running simulator, and the credentials from its own
        // configuration. Only profiles with http set add the enable_http_check key, which must
        // come after the closing quote of the password.
        const std::string req = R"({"ip or id": "127.0.0.1", "media port": )" + std::to_string(dev->port()) +
                                R"(, "user": ")" + dev->config().user + R"(", "password": ")" +
                                dev->config().password + "\"" + (p.http ? R"(, "enable_http_check": true)" : "") +
                                "}";
        EXPECT_EQ(zt_device_login(device, req.c_str(), &Recorder::on_status, &Recorder::on_report, &rec), 0);
        EXPECT_TRUE(rec.wait_status("success", 30s));
        // A successful login does not mean that the status reports are in, so the ready question
        // is asked again every 20 ms. Reaching the 20 s deadline is not an error in itself; the
        // table checked afterwards shows the wrong answers.
        const auto deadline = std::chrono::steady_clock::now() + 20s;
        while (zt_has_ability(device, question(ready.term, ready.channel).c_str()) != ready.answer &&
               std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(20ms);
    }
    // Runs before any member is destroyed, so the recorder handed to the login as user pointer is
    // still alive while the device is torn down.
    ~ProfileLogin() { zt_destroy_device(device); }
    // The trace names the failing row, for example "ptz ch 300". With authority set, the same kind
    // of table is put to zt_has_authority instead of zt_has_ability.
    void check(const std::vector<Asked>& table, bool authority = false)
    {
        for (const Asked& a : table) {
            SCOPED_TRACE(std::string(a.term) + " ch " + std::to_string(a.channel));
            const std::string q = question(a.term, a.channel);
            EXPECT_EQ(authority ? zt_has_authority(device, q.c_str()) : zt_has_ability(device, q.c_str()), a.answer);
        }
    }
};

// The type sits in bits 8 to 11 of HighType: 7 is stored as 0x700 and the other bits are kept. A
// type above 15 would spill into bit 12.
void set_type(zt_devsim::Profile& p, unsigned type)
{
    p.numbers["HighType"] = (p.numbers["HighType"] & ~uint64_t(0xF00)) | (uint64_t(type) << 8);
}

} // namespace

TEST(ZtBackendAbility, RecorderAnswersFromLoginReplyAndChannelStatus)
{
    zt_devsim::Profile p = zt_devsim::make_profile("nvr"); // type 3, 8 channels
    // One bit per channel: 8 is bit 3, hence channel 3. The extension words carry on from channel
    // 32, so bit 8 of word 0 is channel 32 + 8 = 40.
    p.numbers["PreviewChannel"] = 8;                       // channel 3
    p.words["PreviewChannel_EX"] = {1u << 8, 0, 0, 0, 0, 0, 0, 0}; // channel 40
    // No PTZ right is granted on any channel, while the ability table still expects "ptz" on
    // channel 0 to hold: what a channel can do and what the user may do are answered separately.
    p.numbers["PtzControlChannel"] = 0;
    p.words["PtzControlChannel_Ex"] = {};
    p.numbers["ControlBit2"] = 1u << 1 | 1u << 3 | 1u << 7; // reverse, wireless, new search
    p.words["ControlBitArray"] = {1u << 6 | 1u << 24, 0, 0, 0, 0, 0, 0, 0};
    p.numbers["DualtalkShowTag"] = 1;
    p.numbers["TalkMode"] = 4;
    // The first record answers for channel 0 and the second for channel 1. Bits 2 and 29 are set
    // only in the second, which is why mobile stream and full duplex talk are expected on channel
    // 1 and not on channel 0.
    p.remote_records = {
        zt_devsim::remote_channel_record(2, 0, 1u << 0 | 1u << 1 | 1u << 10 | 1u << 19 | 1u << 25 | 1u << 28),
        zt_devsim::remote_channel_record(2, 0, 1u << 2 | 1u << 29)};
    p.remote_record = zt_devsim::remote_channel_record(2, 0, 0);
    ProfileLogin login(p, {"main stream", 0, 1});
    login.check({
        {"main stream", 0, 1}, {"sub stream", 0, 1}, {"mobile stream", 0, 0}, {"ptz", 0, 1},
        {"fisheye", 0, 1}, {"channel wireless", 0, 1}, {"talk to channel half duplex", 0, 1},
        {"talk to channel full duplex", 0, 0},
        {"main stream", 1, 0}, {"mobile stream", 1, 1}, {"talk to channel full duplex", 1, 1},
        // Beyond the device's channels no channel term holds ...
        {"main stream", 8, 0}, {"ptz", 300, 0},
        // ... and the device-wide ones still do.
        {"talk to device", 8, 1}, {"talk to device analogue audio", 0, 1}, {"reverse playback", 0, 1},
        {"device wireless", 0, 1}, {"new record search", 0, 1}, {"new record download", 0, 0},
        {"human face alarm", 0, 1}, {"human face param", 0, 0}, {"json hdd", 0, 1}, {"new ptz", 0, 0},
        {"Main stream", 0, 0}, {"no such term", 0, 0},
    });
    // Eight extension words cover 8 * 32 = 256 channels after the first 32, so 287 is the last
    // channel with a bit and 288 must answer 0 rather than read past the words.
    login.check({
        {"preview", 3, 1}, {"preview", 2, 0}, {"preview", 40, 1}, {"preview", 41, 0}, {"preview", 288, 0},
        {"preview", -1, 0}, {"ptz", 0, 0}, {"ptz", 40, 0}, {"unknown", 3, 0},
    }, true);
    // Unreadable JSON, a missing term and a null device all give a plain 0, not one of the
    // negative error codes other calls return.
    EXPECT_EQ(zt_has_ability(login.device, "not json"), 0);
    EXPECT_EQ(zt_has_authority(login.device, R"({"channel": 3})"), 0);
    EXPECT_EQ(zt_has_ability(nullptr, question("main stream", 0).c_str()), 0);
    EXPECT_EQ(zt_has_authority(nullptr, question("preview", 3).c_str()), 0);
}

TEST(ZtBackendAbility, CameraAndSwitchRules)
{
    zt_devsim::Profile p = zt_devsim::make_profile("ipc"); // type 4
    p.numbers["PtzHiddenFlag"] = 0;
    p.numbers["TalkMode"] = 1;
    p.numbers["PageControl2"] = 0;
    p.numbers["FishEye.isFishEye"] = 1;
    p.numbers["autoFocus.PTZVersion"] = 2;
    p.numbers["DualtalkShowTag"] = 0;
    p.words["ControlBitArray"] = {1u << 6 | 1u << 7 | 1u << 24, 0, 0, 0, 0, 0, 0, 0};
    p.all_status[341] = 1; // bit 8 of the field at byte 340: face alarms
    p.remote_record = zt_devsim::remote_channel_record(2, 0, 0);
    {
        // The wait is on the face alarm because it depends on the status report; the streams of a
        // camera hold without one and would end the wait too early.
        ProfileLogin login(p, {"human face alarm", 0, 1});
        login.check({
            // A camera has its streams whatever its channel status holds.
            {"main stream", 0, 1}, {"sub stream", 0, 1}, {"mobile stream", 0, 0}, {"ptz", 0, 1},
            {"talk to channel half duplex", 0, 1}, {"talk to channel full duplex", 0, 0}, {"fisheye", 0, 1},
            {"new ptz", 0, 1}, {"human face alarm", 0, 1}, {"human face param", 0, 0}, {"json hdd", 0, 0},
            {"talk to device", 0, 0},
        });
    }
    // The same profile with its switches turned: the hidden flag takes PTZ away, TalkMode 2 swaps
    // half for full duplex, and bit 6 of PageControl2 brings the mobile stream.
    p.numbers["PtzHiddenFlag"] = 1;
    p.numbers["TalkMode"] = 2;
    p.numbers["PageControl2"] = 1u << 6;
    p.all_status[341] = 0;
    {
        ProfileLogin login(p, {"mobile stream", 0, 1});
        login.check({{"ptz", 0, 0}, {"talk to channel half duplex", 0, 0}, {"talk to channel full duplex", 0, 1},
                     {"human face alarm", 0, 0}});
    }
    zt_devsim::Profile s = zt_devsim::make_profile("nvr");
    set_type(s, 7); // a switch
    // All channel flags are set, so the zeros expected for PTZ, fisheye and half duplex talk can
    // only come from the device type.
    s.remote_record = zt_devsim::remote_channel_record(2, 0, 0xFFFFFFFFu);
    s.words["ControlBitArray"] = {1u << 7, 0, 0, 0, 0, 0, 0, 0};
    ProfileLogin sw(s, {"main stream", 0, 1});
    sw.check({{"ptz", 0, 0}, {"main stream", 0, 1}, {"mobile stream", 0, 1}, {"fisheye", 0, 0},
              {"talk to channel half duplex", 0, 0}, {"human face param", 0, 1}, {"new ptz", 0, 0}});
}

TEST(ZtBackendAbility, HttpApiLoginsAnswerFromTheAbilityRecord)
{
    zt_devsim::Profile p = zt_devsim::make_profile("http"); // CH1: main, sub, PTZ; CH2: main
    p.numbers["ControlBit2"] = 2;                           // backward play, which these logins never answer
    // Until the ability record arrives the login reply's rules answer, and
    // they give PTZ too: wait on a term only the record answers 1.
    ProfileLogin login(p, {"talk to device", 0, 1});
    // Channels in the questions count from zero, so the rows for channel 1 describe the profile's
    // CH2, which has the main stream alone.
    login.check({
        {"main stream", 0, 1}, {"sub stream", 0, 1}, {"ptz", 0, 1}, {"mobile stream", 0, 0},
        {"main stream", 1, 1}, {"sub stream", 1, 0}, {"ptz", 1, 0}, {"main stream", 256, 0},
        {"talk to device", 0, 1}, {"talk to channel half duplex", 0, 0}, {"new record search", 0, 1},
        {"new record download", 0, 0}, {"reverse playback", 0, 0}, {"human face alarm", 0, 0},
        {"device wireless", 0, 0}, {"json hdd", 0, 0},
    });
}
