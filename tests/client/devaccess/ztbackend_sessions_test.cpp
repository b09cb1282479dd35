// Sessions of the maker's backend against the simulator on loopback,
// through the real network SDK and player: talk (codecs, sample rate, level
// reports, the device's tone played, device close, logout mid-talk),
// firmware upgrades of a device and of the cameras behind a recorder, face
// alarm reports of each version and face parameters, the HTTP client.
#include "ztbackend_util.h"

#include "qt_sdk_wrapper.h"
#include "zt_face_alarm_report.h"
#include "zt_remote_test.h"
#include "zt_sdk_wrapper.h"
#include "zt_upgrade.h"

#include "ZTNet.h"
#include "ZTPlay.h"
#include "zt_frame.h"

#include "zt_devsim/ai_alarm.h"
#include "zt_devsim/devsim.h"
#include "zt_devsim/media_sessions.h"
#include "zt_devsim/profiles.h"
#include "zt_devsim/upgrades.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <thread>

using namespace std::chrono_literals;
using zttest::Recorder;
using zt_devsim::Bytes;

namespace {

void sdk_init()
{
    static const bool once = [] {
        ZTNetInit();
        ZTPlayInitPlayLib(4, 0, nullptr);
        return true;
    }();
    (void)once;
}

struct Logged {
    std::unique_ptr<zt_devsim::Device> dev;
    void* device = nullptr;
    Recorder rec;
    explicit Logged(zt_devsim::DeviceConfig cfg = {}) { start(std::make_unique<zt_devsim::Device>(cfg), false); }
    explicit Logged(std::unique_ptr<zt_devsim::Device> d, bool http) { start(std::move(d), http); }
    void start(std::unique_ptr<zt_devsim::Device> d, bool http)
    {
        sdk_init();
        dev = std::move(d);
        device = zt_create_device();
        const std::string req = R"({"ip or id": "127.0.0.1", "media port": )" + std::to_string(dev->port()) +
                                R"(, "user": ")" + dev->config().user + R"(", "password": ")" +
                                dev->config().password + "\"" + (http ? R"(, "enable_http_check": true)" : "") + "}";
        EXPECT_EQ(zt_device_login(device, req.c_str(), &Recorder::on_status, &Recorder::on_report, &rec), 0);
        EXPECT_TRUE(rec.wait_status("success", 30s));
    }
    ~Logged()
    {
        if (device)
            zt_destroy_device(device);
    }
};

std::string temp_dir()
{
    char tmpl[] = "/tmp/ztbackend_ses_XXXXXX";
    return mkdtemp(tmpl) ? tmpl : "/tmp";
}

// Seconds of a tone as 16-bit PCM at 8000 Hz, the null microphone's source.
std::string tone_file(const std::string& dir, double seconds, double amplitude)
{
    const std::string path = dir + "/tone.s16";
    std::ofstream f(path, std::ios::binary);
    for (int i = 0; i < int(seconds * 8000); ++i) {
        const int16_t s = int16_t(amplitude * 32767 * std::sin(2 * M_PI * 1000 * i / 8000.0));
        f.write(reinterpret_cast<const char*>(&s), 2);
    }
    return path;
}

double rms_of(const std::string& path)
{
    std::ifstream f(path, std::ios::binary);
    std::stringstream ss;
    ss << f.rdbuf();
    const std::string b = ss.str();
    const size_t n = b.size() / 2;
    if (n == 0)
        return 0;
    double sum = 0;
    for (size_t i = 0; i < n; ++i) {
        int16_t s;
        std::memcpy(&s, b.data() + 2 * i, 2);
        sum += double(s) * s;
    }
    return std::sqrt(sum / double(n));
}

// The first session the device opened after the first `skip` that got audio.
const zt_devsim::MediaSession* talk_session(const std::vector<zt_devsim::MediaSession>& all, size_t skip = 0)
{
    for (size_t i = skip; i < all.size(); ++i)
        if (!all[i].audio_received.empty())
            return &all[i];
    return nullptr;
}

} // namespace

TEST(ZtBackendTalk, CodecsLevelsAndTheDevicesTone)
{
    const std::string dir = temp_dir();
    setenv("ZT_AUDIO_DEVICE", "null", 1);
    setenv("ZT_AUDIO_INPUT_FILE", tone_file(dir, 20, 0.5).c_str(), 1);
    Logged l;
    struct Case {
        const char* name;
        std::string request;
        int codec;        // of the frames the device received
        uint32_t rate;
    } cases[] = {
        {"default", R"({"channel": 0, "talk mode": "full duplex", "enable db": true})", ZT_ACODEC_PCMA, 8000},
        {"aac", R"({"channel": 1, "talk mode": "full duplex", "audio format": "aac lc", "sample rate": 8000, "enable db": true})",
         ZT_ACODEC_AAC, 8000},
        {"g726", R"({"channel": 0, "talk mode": "half duplex", "audio format": "g726 asf", "enable db": true})",
         ZT_ACODEC_G726_32, 8000},
        {"capitals", R"({"channel": 0, "talk mode": "old mode", "audio format": "AAC LC", "enable db": true})",
         ZT_ACODEC_PCMA, 8000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string played = dir + "/played_" + c.name + ".s16";
        setenv("ZT_AUDIO_OUTPUT_FILE", played.c_str(), 1);
        Recorder rec;
        const size_t before = l.dev->media_sessions().sessions().size();
        void* s = zt_start_talk_to_device(l.device, c.request.c_str(), &Recorder::on_status, &rec);
        ASSERT_NE(s, nullptr);
        ASSERT_TRUE(l.dev->media_sessions().wait(
            [&](const std::vector<zt_devsim::MediaSession>& all) {
                const auto* t = talk_session(all, before);
                return t && t->audio_received.size() >= 5;
            },
            15s));
        // The microphone's level comes back as texts of the exact form.
        ASSERT_TRUE(rec.wait([&] {
            for (const auto& v : rec.statuses)
                if (v.isMember("record db") && v["record db"].asInt() > 0)
                    return true;
            return false;
        }));
        {
            std::lock_guard<std::mutex> lk(rec.mu);
            for (const auto& v : rec.statuses)
                EXPECT_EQ(v.getMemberNames(), (std::vector<std::string>{"play db", "record db"})) << zttest::compact(v);
        }
        const auto sessions = l.dev->media_sessions().sessions();
        const auto* t = talk_session(sessions, before);
        ASSERT_NE(t, nullptr);
        const Bytes& f = t->audio_received.back();
        ASSERT_GE(f.size(), size_t(ZT_FRAME_HEAD_LEN));
        __ZT_FRAME_S__ head;
        std::memcpy(&head, f.data(), ZT_FRAME_HEAD_LEN);
        EXPECT_EQ(head.FrameType, 'A');
        EXPECT_EQ(head.Codec, c.codec);
        EXPECT_EQ(head.AudioHead.SampleRate, c.rate);
        // Full duplex: the device's tone is played.
        if (std::string(c.name) == "default" || std::string(c.name) == "aac") {
            const auto deadline = std::chrono::steady_clock::now() + 10s;
            while (rms_of(played) < 1000 && std::chrono::steady_clock::now() < deadline)
                std::this_thread::sleep_for(50ms);
            EXPECT_GT(rms_of(played), 1000);
        }
        EXPECT_EQ(zt_stop_talk(s), 0);
        EXPECT_EQ(zt_stop_talk(s), -5); // gone with its stop
        rec.clear();
        std::this_thread::sleep_for(100ms);
        EXPECT_TRUE(rec.status_words().empty()) << "nothing after the stop";
    }
    // Without "enable db" no level text ever comes.
    {
        Recorder rec;
        const size_t before = l.dev->media_sessions().sessions().size();
        void* s = zt_start_talk_to_channel(l.device, R"({"channel": 2, "talk mode": "full duplex"})",
                                           &Recorder::on_status, &rec);
        ASSERT_NE(s, nullptr);
        ASSERT_TRUE(l.dev->media_sessions().wait(
            [&](const std::vector<zt_devsim::MediaSession>& all) {
                const auto* t = talk_session(all, before);
                return t && t->audio_received.size() >= 5;
            },
            15s));
        {
            std::lock_guard<std::mutex> lk(rec.mu);
            for (const auto& v : rec.statuses)
                EXPECT_FALSE(v.isMember("record db"));
        }
        // The device closes the talk.
        l.dev->drop_connections();
        EXPECT_TRUE(rec.wait_status("talk close", 20s)) << ::testing::PrintToString(rec.status_words());
        zt_stop_talk(s);
    }
    unsetenv("ZT_AUDIO_OUTPUT_FILE");
    EXPECT_EQ(zt_start_talk_to_device(l.device, "{talk", &Recorder::on_status, nullptr), nullptr);
    EXPECT_EQ(zt_start_talk_to_device(nullptr, "{}", &Recorder::on_status, nullptr), nullptr);
    EXPECT_EQ(zt_stop_talk(nullptr), -5);
    std::system(("rm -rf '" + dir + "'").c_str());
}

// The device refuses the talk, or the device logs out while a talk runs.
TEST(ZtBackendTalk, RefusalAndLogoutMidTalk)
{
    setenv("ZT_AUDIO_DEVICE", "null", 1);
    Logged l;
    zt_devsim::MediaFaults f;
    f.talk_result = 20;
    l.dev->media_sessions().set_faults(f);
    Recorder rec;
    void* s = zt_start_talk_to_device(l.device, R"({"channel": 0, "talk mode": "full duplex"})", &Recorder::on_status,
                                      &rec);
    // The network SDK may take the talk and report the device's answer later.
    if (s)
        zt_stop_talk(s);
    l.dev->media_sessions().set_faults(zt_devsim::MediaFaults{});
    s = zt_start_talk_to_device(l.device, R"({"channel": 0, "talk mode": "full duplex", "enable db": true})",
                                &Recorder::on_status, &rec);
    ASSERT_NE(s, nullptr);
    ASSERT_TRUE(rec.wait([&] { return !rec.statuses.empty(); }));
    // The logout stops and frees every session; the handle is dead after it.
    EXPECT_EQ(zt_device_logout(l.device), 0);
    EXPECT_EQ(zt_stop_talk(s), -5);
    rec.clear();
    std::this_thread::sleep_for(200ms);
    EXPECT_TRUE(rec.status_words().empty());
}

// Stops while the microphone's frames go out: the capture ends before the
// network half, so no captured frame reaches a talk handle being freed
// (ASan), and the device hears nothing of a stopped talk.
TEST(ZtBackendTalk, StopsWhileTheMicrophoneSends)
{
    const std::string dir = temp_dir();
    setenv("ZT_AUDIO_DEVICE", "null", 1);
    setenv("ZT_AUDIO_INPUT_FILE", tone_file(dir, 20, 0.5).c_str(), 1);
    Logged l;
    for (int round = 0; round < 12; ++round) {
        SCOPED_TRACE(round);
        Recorder rec;
        // The device takes one talk a channel and frees it when the last
        // one's line is down, which a loaded machine may see after the next
        // open: a talk refused as busy is opened again.
        size_t before = 0;
        void* s = nullptr;
        for (int attempt = 0;; ++attempt) {
            before = l.dev->media_sessions().sessions().size();
            s = zt_start_talk_to_device(l.device, R"({"channel": 0, "talk mode": "full duplex"})",
                                        &Recorder::on_status, &rec);
            ASSERT_NE(s, nullptr);
            ASSERT_TRUE(l.dev->media_sessions().wait(
                [&](const std::vector<zt_devsim::MediaSession>& all) { return all.size() > before; }, 15s));
            if (l.dev->media_sessions().sessions().at(before).result != 20 || attempt == 50)
                break;
            zt_stop_talk(s);
            std::this_thread::sleep_for(100ms);
        }
        ASSERT_TRUE(l.dev->media_sessions().wait(
            [&](const std::vector<zt_devsim::MediaSession>& all) {
                const auto* t = talk_session(all, before);
                return t && !t->audio_received.empty();
            },
            15s));
        // Each round stops a little later into the stream of frames.
        std::this_thread::sleep_for(std::chrono::milliseconds(7 * round));
        EXPECT_EQ(zt_stop_talk(s), 0);
    }
    unsetenv("ZT_AUDIO_INPUT_FILE");
    std::system(("rm -rf '" + dir + "'").c_str());
}

// ---------------------------------------------------------------------------- upgrade

namespace {

struct Firmware {
    std::string dir, file;
};

Firmware make_firmware(const std::string& args)
{
    Firmware fw;
    fw.dir = temp_dir();
    const char* src = std::getenv("ZT_TEST_SOURCE_DIR");
    const std::string cmd = std::string("python3 '") + (src ? src : ".") + "/tests/ZTNet/features/make_firmware.py' '" +
                            fw.dir + "' " + args + " > /dev/null";
    EXPECT_EQ(std::system(cmd.c_str()), 0);
    fw.file = fw.dir + "/firmware.bin";
    return fw;
}

struct Progress {
    std::mutex mu;
    std::condition_variable cv;
    std::vector<Json::Value> texts;
    static void on_progress(const char* text, void* extra, void* user)
    {
        auto* p = static_cast<Progress*>(user);
        std::lock_guard<std::mutex> lk(p->mu);
        p->texts.push_back(zttest::parse(text ? text : ""));
        if (extra)
            p->texts.push_back(Json::Value("extra pointer not null"));
        p->cv.notify_all();
    }
    bool wait_status(const std::string& s, std::chrono::milliseconds t = 30s)
    {
        std::unique_lock<std::mutex> lk(mu);
        return cv.wait_for(lk, t, [&] {
            for (const auto& v : texts)
                if (v["status"].asString() == s)
                    return true;
            return false;
        });
    }
    std::vector<Json::Value> all()
    {
        std::lock_guard<std::mutex> lk(mu);
        return texts;
    }
};

std::string upgrade_request(const std::string& file, const std::string& type, const std::string& channel = "")
{
    Json::Value r(Json::objectValue);
    r["file name"] = file;
    r["file type"] = type;
    r["channel"] = channel;
    r["sleep time"] = 0;
    return zttest::compact(r);
}

} // namespace

TEST(ZtBackendUpgrade, ChannelListsAndRefusedStarts)
{
    struct Case {
        const char* list;
        bool names_any;
        uint32_t mask0;
        uint32_t ext0, ext1;
    } cases[] = {
        {"1 5 33", true, 1u << 1 | 1u << 5, 1u << 1, 0},
        {"0 33", true, 1u << 0, 1u << 1, 0},
        {"70", true, 0, 0, 1u << 6},
        {"1  5", true, 1u << 1 | 1u << 5, 0, 0}, // a double blank is no channel 0
        {" 3", true, 1u << 3, 0, 0},
        {"x 3", true, 1u << 3, 0, 0},
        {"3x", false, 0, 0, 0},
        {"  ", false, 0, 0, 0},
        {"256 999", false, 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.list);
        uint32_t mask0 = 0xDEAD, ext[8];
        EXPECT_EQ(upgrade::channel_masks(c.list, mask0, ext), c.names_any);
        EXPECT_EQ(mask0, c.mask0);
        EXPECT_EQ(ext[0], c.ext0);
        EXPECT_EQ(ext[1], c.ext1);
    }
    Logged l;
    Progress p;
    struct Refused {
        const char* name;
        std::string request;
    } refused[] = {
        {"all", upgrade_request("/tmp/fw.bin", "caldor ipc", "all")},
        {"empty list", upgrade_request("/tmp/fw.bin", "zentor ipc", "")},
        {"no channel named", upgrade_request("/tmp/fw.bin", "zentor ipc", "  ")},
        {"unknown type", upgrade_request("/tmp/fw.bin", "NORMAL")},
        {"no file", upgrade_request("", "normal")},
        {"not JSON", "{"},
    };
    for (const Refused& r : refused) {
        SCOPED_TRACE(r.name);
        EXPECT_EQ(zt_start_upgrade(l.device, r.request.c_str(), &Progress::on_progress, &p), nullptr);
    }
    EXPECT_TRUE(zt_devsim::upgrades_of(*l.dev).records().empty()) << "nothing reached the device";
    EXPECT_EQ(zt_start_upgrade(nullptr, upgrade_request("/tmp/fw.bin", "normal").c_str(), &Progress::on_progress, &p),
              nullptr);
    EXPECT_EQ(zt_stop_upgrade(nullptr), -5);
}

TEST(ZtBackendUpgrade, DeviceAndCamerasProgressToTheEnd)
{
    Logged l;
    auto& up = zt_devsim::upgrades_of(*l.dev);
    {
        SCOPED_TRACE("device firmware");
        Firmware fw = make_firmware("sections 40000:0,300:1 3");
        Progress p;
        void* h = zt_start_upgrade(l.device, upgrade_request(fw.file, "normal", "garbage").c_str(),
                                   &Progress::on_progress, &p);
        ASSERT_NE(h, nullptr);
        EXPECT_TRUE(p.wait_status("upgrade ok", 60s)) << ::testing::PrintToString(p.all().size());
        bool hundred = false, flash = false;
        for (const auto& v : p.all()) {
            EXPECT_TRUE(v.isObject()) << zttest::compact(v);
            hundred = hundred || (v["status"] == "percent" && v["percent"].asInt() == 100);
            flash = flash || v["status"] == "write flash progress";
        }
        EXPECT_TRUE(hundred);
        EXPECT_TRUE(flash);
        EXPECT_EQ(zt_stop_upgrade(h), 0);
        std::system(("rm -rf '" + fw.dir + "'").c_str());
    }
    {
        SCOPED_TRACE("cameras behind the recorder");
        Firmware fw = make_firmware("plain 20000");
        Progress p;
        void* h = zt_start_upgrade(l.device, upgrade_request(fw.file, "caldor ipc", "1 5 33").c_str(),
                                   &Progress::on_progress, &p);
        ASSERT_NE(h, nullptr);
        ASSERT_TRUE(p.wait_status("ipc upgrade success", 60s));
        // Each camera: 50 %, then done.
        const auto deadline = std::chrono::steady_clock::now() + 20s;
        auto done = [&] {
            int n = 0;
            for (const auto& v : p.all())
                n += v["status"] == "ipc upgrade success";
            return n;
        };
        while (done() < 3 && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(20ms);
        std::vector<std::string> seen;
        for (const auto& v : p.all())
            if (v.isMember("channel"))
                seen.push_back(zttest::compact(v));
        const std::vector<std::string> want = {
            R"({"channel":1,"percent":50,"status":"ipc upgrade percent"})",
            R"({"channel":5,"percent":50,"status":"ipc upgrade percent"})",
            R"({"channel":33,"percent":50,"status":"ipc upgrade percent"})",
            R"({"channel":1,"status":"ipc upgrade success"})",
            R"({"channel":5,"status":"ipc upgrade success"})",
            R"({"channel":33,"status":"ipc upgrade success"})"};
        EXPECT_EQ(seen, want);
        const auto recs = up.records();
        ASSERT_FALSE(recs.empty());
        EXPECT_EQ(recs.back().mask[0], 1u << 1 | 1u << 5);
        EXPECT_EQ(recs.back().mask[1], 1u << 1);
        EXPECT_EQ(zt_stop_upgrade(h), 0);
        std::system(("rm -rf '" + fw.dir + "'").c_str());
    }
    {
        SCOPED_TRACE("refused");
        zt_devsim::UpgradeConfig cfg;
        cfg.refusal = 1;
        up.configure(cfg);
        Firmware fw = make_firmware("sections 4000:0 1");
        Progress p;
        void* h = zt_start_upgrade(l.device, upgrade_request(fw.file, "normal").c_str(), &Progress::on_progress, &p);
        ASSERT_NE(h, nullptr);
        EXPECT_TRUE(p.wait_status("upgrade close"));
        EXPECT_EQ(zt_stop_upgrade(h), 0);
        up.configure(zt_devsim::UpgradeConfig{});
        std::system(("rm -rf '" + fw.dir + "'").c_str());
    }
    {
        SCOPED_TRACE("missing file");
        Progress p;
        void* h = zt_start_upgrade(l.device, upgrade_request("/nonexistent/fw.bin", "normal").c_str(),
                                   &Progress::on_progress, &p);
        if (h) {
            EXPECT_TRUE(p.wait_status("read file error"));
            EXPECT_EQ(zt_stop_upgrade(h), 0);
        }
    }
}

TEST(ZtBackendUpgrade, ProgressTexts)
{
    uint8_t rec[40] = {40};
    auto camera = [&](uint32_t channel, uint8_t result, int8_t percent) {
        std::memcpy(rec + 4, &channel, 4);
        rec[8] = result;
        rec[9] = uint8_t(percent);
        return uint64_t(reinterpret_cast<uintptr_t>(rec));
    };
    struct Case {
        uint32_t status;
        uint64_t data;
        const char* json;
    } cases[] = {
        {394, 37, R"({"percent":37,"status":"percent"})"},
        {390, 0, R"({"status":"upgrade close"})"},
        {391, 0, R"({"status":"upgrade ok"})"},
        {393, 0, R"({"status":"invalid file"})"},
        {399, 0, R"({"status":"user interface"})"},
        {400, 0, R"({"status":"unknown error"})"},
        {764, 0, R"({"status":"write flash progress"})"},
        {1234, 0, R"({"status":"unknown error"})"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(zttest::compact(upgrade::progress(c.status, c.data)), c.json) << c.status;
    EXPECT_EQ(zttest::compact(upgrade::progress(402, camera(3, 0, 50))),
              R"({"channel":3,"percent":50,"status":"ipc upgrade percent"})");
    EXPECT_EQ(zttest::compact(upgrade::progress(402, camera(3, 254, 0))), R"({"channel":3,"status":"ipc upgrade error"})");
    EXPECT_EQ(zttest::compact(upgrade::progress(402, camera(3, 255, 0))), R"({"channel":3,"status":"ipc upgrade fail"})");
    EXPECT_EQ(zttest::compact(upgrade::progress(402, camera(3, 9, 0))),
              R"({"channel":3,"status":"ipc upgrade unknown error"})");
}

// ---------------------------------------------------------------------------- face sessions

namespace {

// One item of a binary AI report as the device lays it out.
struct AiItem {
    uint8_t kind = 0, sub = 0, score = 0;
    uint32_t channel = 0, snap = 0;
    Bytes blocks[4];
};

void put16(Bytes& b, size_t at, uint16_t v) { std::memcpy(b.data() + at, &v, 2); }
void put32(Bytes& b, size_t at, uint32_t v) { std::memcpy(b.data() + at, &v, 4); }

Bytes item_bytes(const AiItem& it, int version)
{
    Bytes h(112, 0);
    put32(h, 0, 112);
    put32(h, 4, it.channel);
    put32(h, 8, uint32_t(it.blocks[0].size()));
    put32(h, 12, uint32_t(it.blocks[1].size()));
    put32(h, 16, it.snap);
    // Begin 2023-01-02 03:04:05, end one second later.
    put16(h, 36, 23);
    const uint8_t begin[5] = {1, 2, 3, 4, 5}, end[5] = {1, 2, 3, 4, 6};
    std::memcpy(h.data() + 38, begin, 5);
    put16(h, 44, 23);
    std::memcpy(h.data() + 46, end, 5);
    h[54] = it.kind;
    h[56] = it.score;
    h[57] = it.sub;
    if (version >= 3)
        put32(h, 64, uint32_t(it.blocks[2].size()));
    if (version >= 4)
        put32(h, 68, uint32_t(it.blocks[3].size()));
    for (int k = 0; k < 4; ++k)
        if (k < 2 || (k == 2 && version >= 3) || (k == 3 && version >= 4))
            h.insert(h.end(), it.blocks[k].begin(), it.blocks[k].end());
    return h;
}

Bytes report(int version, const std::vector<AiItem>& items, const Bytes* shared = nullptr)
{
    Bytes b(16, 0);
    put32(b, 0, 16);
    put32(b, 4, uint32_t(items.size() + (shared ? 1 : 0)));
    put16(b, 8, uint16_t(version));
    b[10] = shared ? 1 : 0;
    for (const AiItem& it : items) {
        const Bytes ib = item_bytes(it, version);
        b.insert(b.end(), ib.begin(), ib.end());
    }
    if (shared) {
        AiItem bg;
        bg.blocks[0] = *shared;
        const Bytes ib = item_bytes(bg, 2);
        b.insert(b.end(), ib.begin(), ib.end());
    }
    return b;
}

Bytes pic(char c, size_t n) { return Bytes(n, uint8_t(c)); }

std::string b64(const Bytes& b) { return ztbackend::zt_base64_encode(b.data(), b.size()); }

struct FaceSink {
    std::mutex mu;
    std::condition_variable cv;
    std::vector<std::pair<Json::Value, Json::Value>> reports; // head, data
    std::vector<std::string> texts;
    std::vector<std::string> statuses;
    static void on_report(const char* data, int length, const char* head, void* user)
    {
        auto* s = static_cast<FaceSink*>(user);
        std::lock_guard<std::mutex> lk(s->mu);
        s->reports.emplace_back(zttest::parse(head ? head : ""), zttest::parse(std::string(data, size_t(length))));
        s->cv.notify_all();
    }
    static void on_text(const char* data, int length, void* user)
    {
        auto* s = static_cast<FaceSink*>(user);
        std::lock_guard<std::mutex> lk(s->mu);
        s->texts.emplace_back(data, size_t(length));
        s->cv.notify_all();
    }
    static void on_status(const char* text, void* user)
    {
        auto* s = static_cast<FaceSink*>(user);
        std::lock_guard<std::mutex> lk(s->mu);
        s->statuses.push_back(zttest::parse(text ? text : "")["status"].asString());
        s->cv.notify_all();
    }
    bool wait(const std::function<bool()>& ready, std::chrono::milliseconds t = 20s)
    {
        std::unique_lock<std::mutex> lk(mu);
        return cv.wait_for(lk, t, ready);
    }
};

} // namespace

TEST(ZtBackendFace, BinaryReportsOfEachVersionBecomeLists)
{
    const uint32_t start = 1672628645; // 2023-01-02 03:04:05 UTC
    AiItem face2;
    face2.kind = 0;
    face2.channel = 2;
    face2.snap = 77;
    face2.score = 91;
    face2.blocks[0] = pic('a', 10);
    face2.blocks[1] = pic('b', 5);
    AiItem face_own = face2;
    face_own.blocks[3] = pic('o', 7);
    face_own.snap = 78;
    AiItem object;
    object.kind = 3;
    object.sub = 2;
    object.snap = 79;
    object.blocks[0] = pic('p', 9);
    AiItem other;
    other.kind = 9;
    other.blocks[0] = pic('q', 4);
    AiItem featured = face2;
    featured.blocks[2] = pic('f', 10); // two whole words and two bytes
    const Bytes shared = pic('s', 13);
    Bytes truncated = report(2, {face2, face2});
    truncated.resize(truncated.size() - 3); // the second item runs past the end

    std::vector<zt_devsim::AiFrame> frames;
    auto frame = [&](uint8_t type, uint8_t version, const Bytes& payload) {
        zt_devsim::AiFrame f;
        f.report_head[0] = type;
        f.report_head[1] = version;
        f.payload = payload;
        frames.push_back(f);
    };
    frame(0, 2, report(2, {face2}));
    frame(0, 4, truncated);
    frame(0, 4, report(4, {face2, face_own, object, other}, &shared));
    frame(0, 3, report(3, {featured}));
    frame(0, 1, report(1, {face2})); // below version 2: ignored
    frame(1, 7, Bytes{'{', '"', 'F', 'a', 'c', 'e', 'I', 'n', 'f', 'o', '"', ':', '[', ']', '}'});
    frame(9, 1, Bytes{'{', '}'}); // a report type nobody knows

    zt_devsim::DeviceConfig cfg;
    Logged l(cfg);
    l.dev->ai_alarm().set_frames(frames);
    FaceSink sink;
    human_face_alarm_report_param p{l.device, &FaceSink::on_report, &FaceSink::on_status, &sink};
    void* h = zt_start_human_face_alarm_report(&p);
    ASSERT_NE(h, nullptr);
    // One device, one report session.
    EXPECT_EQ(zt_start_human_face_alarm_report(&p), nullptr);
    ASSERT_TRUE(sink.wait([&] { return sink.reports.size() >= 5; }));
    std::this_thread::sleep_for(300ms);
    std::vector<std::pair<Json::Value, Json::Value>> got;
    {
        std::lock_guard<std::mutex> lk(sink.mu);
        got = sink.reports;
    }
    ASSERT_EQ(got.size(), 5u);
    auto face_json = [&](uint32_t snap, const char* i2, const char* i3, const std::string& i4) {
        Json::Value o(Json::objectValue);
        o["Chn"] = 2;
        o["SnapId"] = snap;
        o["Score"] = 91;
        o["StartTime"] = start;
        o["EndTime"] = start + 1;
        o["Image2"] = i2;
        o["Image3"] = i3;
        if (!i4.empty())
            o["Image4"] = i4;
        return o;
    };
    // Version 2: one face with its two pictures and nothing else.
    EXPECT_EQ(got[0].first, zttest::parse(R"({"report type":1,"version":2})"));
    Json::Value want(Json::objectValue);
    want["FaceInfo"].append(face_json(77, "YWFhYWFhYWFhYQ==", "YmJiYmI=", ""));
    EXPECT_EQ(zttest::compact(got[0].second), zttest::compact(want));
    // The truncated report gave nothing; version 4 with the shared picture:
    // faces, then objects.
    EXPECT_EQ(got[1].first, zttest::parse(R"({"report type":1,"version":4})"));
    want = Json::Value(Json::objectValue);
    want["FaceInfo"].append(face_json(77, "YWFhYWFhYWFhYQ==", "YmJiYmI=", b64(shared)));
    want["FaceInfo"].append(face_json(78, "YWFhYWFhYWFhYQ==", "YmJiYmI=", b64(pic('o', 7))));
    EXPECT_EQ(zttest::compact(got[1].second), zttest::compact(want));
    EXPECT_EQ(got[2].first, zttest::parse(R"({"report type":2,"version":4})"));
    ASSERT_EQ(got[2].second["SnapedObjInfo"].size(), 2u);
    const Json::Value& obj = got[2].second["SnapedObjInfo"][0];
    EXPECT_EQ(obj["Type"].asInt(), 5);
    EXPECT_EQ(obj["ObjectImage"].asString(), b64(pic('p', 9)));
    EXPECT_EQ(obj["Background"].asString(), b64(shared));
    const Json::Value& odd = got[2].second["SnapedObjInfo"][1];
    EXPECT_EQ(odd["Type"].asInt(), 9);
    EXPECT_FALSE(odd.isMember("ObjectImage"));
    // Version 3: the feature as whole 32-bit words only.
    EXPECT_EQ(got[3].second["FaceInfo"][0]["Feature"].asString(), b64(pic('f', 8)));
    // JSON reports go on unchanged with their head.
    EXPECT_EQ(got[4].first, zttest::parse(R"({"report type":1,"version":7})"));
    EXPECT_EQ(got[4].second, zttest::parse(R"({"FaceInfo":[]})"));

    EXPECT_EQ(zt_stop_human_face_alarm_report(h), 0);
    EXPECT_EQ(zt_stop_human_face_alarm_report(h), -5);
    // After the stop a new one may start.
    void* again = zt_start_human_face_alarm_report(&p);
    EXPECT_NE(again, nullptr);
    EXPECT_EQ(zt_stop_human_face_alarm_report(again), 0);
}

TEST(ZtBackendFace, BinaryReportEdges)
{
    struct Case {
        const char* name;
        Bytes data;
        bool kept;
    } cases[] = {
        {"too short", Bytes{16, 0, 0}, false},
        {"head past the end", [] { Bytes b(16, 0); b[0] = 200; b[8] = 2; return b; }(), false},
        {"version 1", [] { Bytes b(16, 0); b[0] = 16; b[8] = 1; return b; }(), false},
        {"no items", [] { Bytes b(16, 0); b[0] = 16; b[8] = 2; return b; }(), true},
        {"count beyond the items", [] { Bytes b(16, 0); b[0] = 16; b[4] = 0xFF; b[8] = 2; return b; }(), false},
        {"block past the end", [] {
             AiItem it;
             it.blocks[0] = Bytes(100, 1);
             Bytes r = report(2, {it});
             r.resize(r.size() - 1);
             return r;
         }(), false},
        {"shared picture missing", [] {
             AiItem it;
             Bytes r = report(2, {it});
             r[10] = 1;
             r[4] = 2;
             return r;
         }(), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A copy of exactly the report's bytes, so a read past it shows (ASan).
        std::unique_ptr<uint8_t[]> exact(new uint8_t[c.data.size()]);
        std::memcpy(exact.get(), c.data.data(), c.data.size());
        human_face_alarm_report::Converted out;
        EXPECT_EQ(human_face_alarm_report::convert_binary_report(exact.get(), c.data.size(), out), c.kept);
    }
    EXPECT_EQ(ztbackend::zt_base64_encode(reinterpret_cast<const uint8_t*>("ab"), 2), "YWI=");
    EXPECT_EQ(ztbackend::zt_base64_encode(reinterpret_cast<const uint8_t*>("a"), 1), "YQ==");
    EXPECT_EQ(ztbackend::zt_base64_encode(reinterpret_cast<const uint8_t*>("abc"), 3), "YWJj");
}

// Over the device HTTP API the device is polled; a device that answers at
// once with nothing new is asked about once a second, neither without a pause
// nor only after the ten seconds a failed poll waits.
TEST(ZtBackendFace, HttpPollWaitsAfterEmptyAnswers)
{
    zt_devsim::Profile prof = zt_devsim::make_profile("http");
    Logged l(zt_devsim::start_profile_device(prof), true);
    auto& ai = l.dev->ai_alarm();
    ai.set_http_hold_ms(0); // nothing new, at once
    FaceSink sink;
    human_face_alarm_report_param p{l.device, &FaceSink::on_report, &FaceSink::on_status, &sink};
    void* h = zt_start_human_face_alarm_report(&p);
    ASSERT_NE(h, nullptr);
    auto polls = [&] {
        std::vector<std::chrono::steady_clock::time_point> at;
        for (const auto& r : l.dev->http_requests())
            if (r.target == "/API/AI/processAlarm/Get")
                at.push_back(r.at);
        return at;
    };
    ASSERT_TRUE(l.dev->wait([&] { return polls().size() >= 4; }, 20s));
    const auto at = polls();
    for (size_t i = 1; i < at.size(); ++i) {
        const auto gap = std::chrono::duration_cast<std::chrono::milliseconds>(at[i] - at[i - 1]).count();
        EXPECT_GE(gap, 900) << "poll " << i;
        EXPECT_LT(gap, 5000) << "poll " << i;
    }
    EXPECT_TRUE(sink.reports.empty());
    EXPECT_EQ(zt_stop_human_face_alarm_report(h), 0);
}

TEST(ZtBackendFace, ParametersSentAndAnswered)
{
    Logged l;
    auto& ai = l.dev->ai_alarm();
    FaceSink sink;
    human_face_param p{l.device, &FaceSink::on_text, &FaceSink::on_status, &sink};
    void* h = zt_start_human_face_param(&p);
    ASSERT_NE(h, nullptr);
    ASSERT_TRUE(sink.wait([&] { return !sink.statuses.empty(); }));
    EXPECT_EQ(sink.statuses.front(), "success");
    const std::string q = R"({"msgType":"AI_getFaceGroup","data":{}})";
    EXPECT_EQ(zt_send_human_face_param(h, q.c_str(), int(q.size())), 0);
    EXPECT_EQ(zt_send_human_face_param(h, q.c_str(), 0), 0); // nothing sent
    ASSERT_TRUE(ai.wait([&] { return !ai.param_texts().empty(); }, 10s));
    std::this_thread::sleep_for(200ms);
    const auto texts = ai.param_texts();
    ASSERT_EQ(texts.size(), 1u);
    EXPECT_EQ(std::string(texts[0].begin(), texts[0].end()), q);
    const std::string a = R"({"msgType":"AI_getFaceGroup","data":{"Group":[]}})";
    EXPECT_EQ(ai.push_param_text(Bytes(a.begin(), a.end())), 1);
    ASSERT_TRUE(sink.wait([&] { return !sink.texts.empty(); }));
    EXPECT_EQ(sink.texts[0], a);
    EXPECT_EQ(zt_stop_human_face_param(h), 0);
    EXPECT_EQ(zt_send_human_face_param(h, q.c_str(), int(q.size())), -5);
    EXPECT_EQ(zt_stop_human_face_param(nullptr), -5);
}

// ---------------------------------------------------------------------------- HTTP client

TEST(ZtBackendHttpClient, GetAndPostAnswersArriveUnchanged)
{
    sdk_init();
    zt_devsim::Device dev(zt_devsim::DeviceConfig{});
    zt_devsim::HttpScriptedAnswer a;
    a.body = R"({"light": "on"})";
    dev.set_http_answer("/plain", a);
    const std::string url = "http://127.0.0.1:" + std::to_string(dev.port()) + "/plain";
    struct Case {
        const char* name;
        std::string request;
        const char* method; // as the device received it
        std::string body;
    } cases[] = {
        {"get", R"({"http_method": "get", "url": ")" + url + "\"}", "GET", ""},
        {"post", R"({"http_method": "post", "url": ")" + url + R"(", "post_data": "{\"a\":1}"})", "POST", R"({"a":1})"},
        {"GET in capitals is a POST", R"({"http_method": "GET", "url": ")" + url + R"(", "post_data": "x"})", "POST", "x"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Recorder rec;
        http_client_param p{c.request.c_str(), &Recorder::on_status, &rec};
        void* h = zt_start_http_client(&p);
        ASSERT_NE(h, nullptr);
        ASSERT_TRUE(rec.wait([&] { return !rec.statuses.empty(); }, 15s));
        {
            std::lock_guard<std::mutex> lk(rec.mu);
            const Json::Value& r = rec.statuses[0];
            EXPECT_EQ(r["http_code"].asInt(), 200) << zttest::compact(r);
            EXPECT_EQ(zttest::parse(r["http_body"].asString()), zttest::parse(a.body)) << zttest::compact(r);
        }
        EXPECT_EQ(zt_stop_http_client(h), 0);
        EXPECT_EQ(zt_stop_http_client(h), -5);
        const auto reqs = dev.http_requests();
        ASSERT_FALSE(reqs.empty());
        EXPECT_EQ(reqs.back().method, c.method);
        EXPECT_EQ(reqs.back().body, c.body);
    }
    http_client_param bad{"{", &Recorder::on_status, nullptr};
    EXPECT_EQ(zt_start_http_client(&bad), nullptr);
    EXPECT_EQ(zt_start_http_client(nullptr), nullptr);
    EXPECT_EQ(zt_stop_http_client(nullptr), -5);
}

// ---------------------------------------------------------------------------- P2P status

TEST(ZtBackendP2PStatus, ChecksBeforeTheNetworkSdk)
{
    Recorder rec;
    struct Case {
        const char* name;
        const char* request;
        bool callback;
        int result;
    } cases[] = {
        {"empty id", R"({"p2p id": "", "p2p type": "id", "time out": 5})", true, -14},
        {"no type", R"({"p2p id": "X1", "p2p type": "", "time out": 5})", true, -14},
        {"no time-out", R"({"p2p id": "X1", "p2p type": "id", "time out": 0})", true, -14},
        {"no callback", R"({"p2p id": "X1", "p2p type": "id", "time out": 5})", false, -14},
        {"not JSON", "{", true, -3},
        // The network SDK of this system answers the check with a failure.
        {"ddns", R"({"p2p id": "X1", "p2p type": "ddns", "time out": 5})", true, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(zt_check_p2p_status(c.request, c.callback ? &Recorder::on_status : nullptr, &rec), c.result);
    }
    EXPECT_TRUE(rec.status_words().empty());
    EXPECT_EQ(zt_init_p2p_resource_manual(R"({"p2p type": "tutk"})"), -1);
    EXPECT_EQ(zt_init_p2p_resource_manual(R"({"p2p type": ""})"), -14);
    EXPECT_EQ(zt_init_p2p_resource_manual("["), -3);
    EXPECT_EQ(zt_register_p2p_process_callback(&Recorder::on_status, &rec), -1);
    EXPECT_EQ(zt_destroy_p2p_resource_enter_background(), 0);
}

// The companion upgrade object: one session at a time, the device's upgrade
// kind from its login reply, statuses kept, replaced by the progress or
// refused.
TEST(ZtBackendUpgrade, RemoteUpgradeObject)
{
    zt_devsim::DeviceConfig cfg;
    cfg.info_overlay = [](Bytes& b) { b[224] = 1; }; // "UpgradeType": device firmware
    Logged l(cfg);
    Firmware fw = make_firmware("sections 40000:0 1");
    CParamRemoteUpgrade up(static_cast<CZTDevice*>(l.device));
    ASSERT_EQ(up.StartRemoteUpgrade(fw.file.c_str(), 0, 0, 0, nullptr), 0);
    EXPECT_EQ(up.kind(), 0);
    EXPECT_EQ(up.StartRemoteUpgrade(fw.file.c_str(), 0, 0, 0, nullptr), -1) << "one session at a time";
    auto& records = zt_devsim::upgrades_of(*l.dev);
    EXPECT_TRUE(l.dev->wait([&] { return !records.records().empty(); }, 20s));
    EXPECT_EQ(up.StopRemoteUpgrade(), 0);
    EXPECT_EQ(up.StartRemoteUpgrade(fw.file.c_str(), 0, 0, 0, nullptr), 0) << "free again after the stop";
    EXPECT_EQ(up.StopRemoteUpgrade(), 0);
    CParamRemoteUpgrade orphan(nullptr);
    EXPECT_EQ(orphan.StartRemoteUpgrade(fw.file.c_str(), 0, 0, 0, nullptr), -1);
    struct Case {
        uint32_t status;
        int32_t value, reported;
    } cases[] = {{390, 0, 390}, {393, 0, 393}, {395, 0, 395}, {399, 0, 399}, {764, 0, 764},
                 {394, 42, 42}, {402, 3 | 50 << 16, 3 | 50 << 16}, {400, 0, -1}, {1, 0, -1}};
    for (const Case& c : cases)
        EXPECT_EQ(CParamRemoteUpgrade::reported_status(c.status, c.value), c.reported) << c.status;
    std::system(("rm -rf '" + fw.dir + "'").c_str());
}
