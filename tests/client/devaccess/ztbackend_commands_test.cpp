// The maker's backend's one-off device requests against the simulator on
// loopback, through the real network SDK: PTZ records as the device received
// them and its answers, the device's own snapshot, remote tests (request
// payloads as received, replies as JSON), the P2P status calls.
#include "ztbackend_util.h"

#include "qt_sdk_wrapper.h"
#include "zt_remote_test.h"
#include "zt_sdk_wrapper.h"

#include "ZTNet.h"
#include "ZTPlay.h"

#include "zt_devsim/devsim.h"
#include "zt_devsim/features.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

using namespace std::chrono_literals;
using zttest::Recorder;
using zt_devsim::Bytes;

namespace {

// Runs the SDK start-up once per process, whichever test logs in first; later calls fall through.
void sdk_init()
{
    static const bool once = [] {
        ZTNetInit();
        ZTPlayInitPlayLib(4, 0, nullptr);
        return true;
    }();
    (void)once;
}

// A simulated device and one backend device logged in to it.
struct Logged {
    // Declared first and therefore destroyed last, after the destructor body has released the
    // backend device that is connected to it.
    std::unique_ptr<zt_devsim::Device> dev;
    void* device = nullptr;
    Recorder rec;
    // The request takes user and password from the same configuration the simulator was built
    // with, so a test can change the configuration without touching the login. Failures are
    // recorded but do not stop the test body, since fatal assertions cannot be used in a
    // constructor.
    explicit Logged(zt_devsim::DeviceConfig cfg = {})
    {
        sdk_init();
        dev = std::make_unique<zt_devsim::Device>(cfg);
        device = zt_create_device();
        const std::string req = R"({"ip or id": "127.0.0.1", "media port": )" + std::to_string(dev->port()) +
                                R"(, "user": ")" + cfg.user + R"(", "password": ")" + cfg.password + "\"}";
        EXPECT_EQ(zt_device_login(device, req.c_str(), &Recorder::on_status, &Recorder::on_report, &rec), 0);
        EXPECT_TRUE(rec.wait_status("success", 30s));
    }
    ~Logged() { zt_destroy_device(device); }
    // Returns copies of the recorded messages in the order the simulator lists them, so the result
    // stays valid after clear_records().
    std::vector<zt_devsim::Message> of_type(uint16_t type) const
    {
        std::vector<zt_devsim::Message> out;
        for (const auto& m : dev->messages())
            if (m.type == type)
                out.push_back(m);
        return out;
    }
};

// A word that does not fit wholly inside the payload reads as 0, so a cut payload shows up as a
// wrong value, not as a read past the end. The copy also avoids an unaligned access.
uint32_t u32_at(const Bytes& b, size_t at)
{
    uint32_t v = 0;
    if (at + 4 <= b.size())
        std::memcpy(&v, b.data() + at, 4);
    return v;
}

// A PTZ record as the device received it: command, channel, the two words
// and the leading bytes of the area behind them.
struct PtzRecord {
    uint16_t command;
    uint32_t channel, arg1, arg2;
    std::vector<uint8_t> area = {};
};

// PTZ requests are the messages of type 101, with the command in the sub type. The payload starts
// with three 32-bit words at 0, 4 and 8; the area begins at 12. If the payload ends early the area
// is simply shorter, which describe() makes visible.
std::vector<PtzRecord> ptz_records(const Logged& l, size_t area_bytes)
{
    std::vector<PtzRecord> out;
    for (const auto& m : l.of_type(101)) {
        PtzRecord r{m.sub, u32_at(m.payload, 0), u32_at(m.payload, 4), u32_at(m.payload, 8)};
        for (size_t i = 0; i < area_bytes && 12 + i < m.payload.size(); ++i)
            r.area.push_back(m.payload[12 + i]);
        out.push_back(r);
    }
    return out;
}

// Turns the records into one string so that a single comparison checks their number, order and
// content. Command 1 on channel 2 with words 0 and 5 becomes "1{2,0,5} "; the trailing space
// belongs to the format, and expected strings must include it.
std::string describe(const std::vector<PtzRecord>& rs)
{
    std::string s;
    for (const auto& r : rs) {
        s += std::to_string(r.command) + "{" + std::to_string(r.channel) + "," + std::to_string(r.arg1) + "," +
             std::to_string(r.arg2);
        for (uint8_t b : r.area)
            s += "," + std::to_string(b);
        s += "} ";
    }
    return s;
}

// An empty records string means that the device must receive nothing. With area_bytes left at 0
// the area is not compared at all.
struct PtzCase {
    const char* name;
    std::string request;
    int result;
    std::string records; // describe() of what the device received
    size_t area_bytes = 0;
};

// Records are cleared before each case, so a case sees only its own. They are read as soon as the
// call returns, without waiting for late messages.
void run_ptz(Logged& l, const std::vector<PtzCase>& cases, bool newer_call = false)
{
    for (const PtzCase& c : cases) {
        SCOPED_TRACE(c.name);
        l.dev->clear_records();
        const int r = newer_call ? zt_new_ptz_control(l.device, c.request.c_str())
                                 : zt_ptz_control(l.device, c.request.c_str());
        EXPECT_EQ(r, c.result);
        EXPECT_EQ(describe(ptz_records(l, c.area_bytes)), c.records);
    }
}

// Builds a JSON array of 1 to n: tour_points(3) gives [1,2,3]. The rising values show which points
// arrived and in what order.
std::string tour_points(int n)
{
    std::string s = "[";
    for (int i = 1; i <= n; ++i)
        s += std::to_string(i) + (i < n ? "," : "");
    return s + "]";
}

} // namespace

TEST(ZtBackendPtz, OlderCommandSetRecords)
{
    Logged l; // PTZ version 0
    // Expected areas of the two tour records: the upload carries points 1 to 32, the start that
    // follows carries 32 zero bytes.
    std::string area32, zeros32;
    for (int i = 1; i <= 32; ++i) {
        area32 += "," + std::to_string(i);
        zeros32 += ",0";
    }
    // Preset indexes count from 0 in the request and from 1 in the record, so index 9 is sent as
    // 10. Stop puts 1 in the first word. A cruise carries time and then speed as little-endian
    // words: 6,0,0,0,4,0,0,0. In the tour upload the second word packs the count in byte 0 and the
    // time in byte 1; the count stays 40 although only 32 points follow.
    run_ptz(l, {
        {"up", R"({"ptz type": "normal", "channel": 2, "operation": "up", "flag": "start", "speed": 5})", 0, "1{2,0,5} "},
        {"zoom in", R"({"ptz type": "normal", "channel": 0, "operation": "zoom in", "flag": "start", "speed": 3})", 0, "11{0,0,3} "},
        {"zoom in stop", R"({"ptz type": "normal", "channel": 0, "operation": "zoom in", "flag": "stop"})", 0, "11{0,1,0} "},
        {"focus far", R"({"ptz type": "normal", "channel": 1, "operation": "focus far", "flag": "start"})", 0, "14{1,0,0} "},
        {"auto scan", R"({"ptz type": "normal", "channel": 1, "operation": "auto scan", "flag": "start"})", 0, "21{1,0,0} "},
        {"preset set", R"({"ptz type": "preset", "channel": 3, "operation": "set", "index": 0, "time": 7})", 0, "91{3,1,7} "},
        {"preset clear", R"({"ptz type": "preset", "channel": 3, "operation": "clear", "index": 4})", 0, "92{3,5,0} "},
        {"preset call", R"({"ptz type": "preset", "channel": 3, "operation": "call", "index": 9})", 0, "93{3,10,0} "},
        {"preset other", R"({"ptz type": "preset", "channel": 3, "operation": "goto", "index": 9})", -12, ""},
        {"cruise", R"({"ptz type": "cruise", "channel": 1, "flag": "start", "speed": 4, "time": 6})", 0,
         "51{1,0,1,6,0,0,0,4,0,0,0} ", 8},
        {"cruise stop", R"({"ptz type": "cruise", "channel": 1, "flag": "stop", "speed": 4, "time": 6})", 0,
         "51{1,1,1,6,0,0,0,4,0,0,0} ", 8},
        // The tour: at most 32 points, then its start.
        {"tour start", R"({"ptz type": "ptzcruise", "channel": 2, "flag": "start", "PpCount": 40, "time": 9, "Ppsarray": )" +
                           tour_points(40) + "}",
         0, "53{2,1," + std::to_string(40 | 9 << 8 | 50 << 16) + area32 + "} 54{2,1,0" + zeros32 + "} ", 32},
        {"tour stop", R"({"ptz type": "ptzcruise", "channel": 2, "flag": "stop"})", 0, "51{2,1,1} "},
        {"other case", R"({"ptz type": "normal", "channel": 0, "operation": "Up", "flag": "start"})", -12, ""},
        {"negative channel", R"({"ptz type": "normal", "channel": -1, "operation": "up", "flag": "start"})", -12, ""},
        {"unknown type", R"({"ptz type": "lens", "channel": 0, "operation": "up"})", -12, ""},
        {"not JSON", "{ptz", -3, ""},
    });
    // A null device gives -4, distinct from the -3 for text that is not JSON and the -12 for a
    // request that is refused.
    EXPECT_EQ(zt_ptz_control(nullptr, "{}"), -4);
    EXPECT_EQ(zt_new_ptz_control(nullptr, "{}"), -4);
}

TEST(ZtBackendPtz, NewerCommandSetRecords)
{
    zt_devsim::DeviceConfig cfg;
    // Patches one byte of the device information sent at login; that alone makes the backend
    // choose the newer commands, with the requests unchanged.
    cfg.info_overlay = [](Bytes& b) { b[452] = 1; }; // "PTZVersion"
    Logged l(cfg);
    // Here stop is 2 in the first word, not 1. Zoom in and out share command 103 and differ by 1
    // or 0 in that word; focus far and near do the same with 104. Presets and cruises are refused
    // without sending anything, while the tour keeps its older stop record.
    run_ptz(l, {
        {"up", R"({"ptz type": "normal", "channel": 0, "operation": "up", "flag": "start", "speed": 2})", 0, "1{0,0,2} "},
        {"up stop", R"({"ptz type": "normal", "channel": 0, "operation": "up", "flag": "stop"})", 0, "1{0,2,0} "},
        {"zoom in", R"({"ptz type": "normal", "channel": 0, "operation": "zoom in", "flag": "start"})", 0, "103{0,1,0} "},
        {"zoom out", R"({"ptz type": "normal", "channel": 0, "operation": "zoom out", "flag": "start"})", 0, "103{0,0,0} "},
        {"focus far", R"({"ptz type": "normal", "channel": 0, "operation": "focus far", "flag": "start"})", 0, "104{0,1,0} "},
        {"focus stop", R"({"ptz type": "normal", "channel": 0, "operation": "focus near", "flag": "stop"})", 0, "104{0,2,0} "},
        {"auto scan", R"({"ptz type": "normal", "channel": 0, "operation": "auto scan", "flag": "start"})", 0, "105{0,0,0} "},
        {"preset", R"({"ptz type": "preset", "channel": 0, "operation": "set", "index": 0})", -12, ""},
        {"cruise", R"({"ptz type": "cruise", "channel": 0, "flag": "start"})", -12, ""},
        {"tour stop", R"({"ptz type": "ptzcruise", "channel": 0, "flag": "stop"})", 0, "51{0,1,1} "},
    });
    // The newer operation takes the lens commands only.
    run_ptz(l, {
        {"zoom in", R"({"ptz type": "normal", "channel": 1, "operation": "zoom in", "flag": "start", "speed": 6})", 0, "103{1,1,6} "},
        {"focus near", R"({"ptz type": "normal", "channel": 1, "operation": "focus near", "flag": "start"})", 0, "104{1,0,0} "},
        {"restore stop", R"({"ptz type": "normal", "channel": 1, "operation": "restore", "flag": "stop"})", 0, "100{1,2,0} "},
        {"refresh other flag", R"({"ptz type": "normal", "channel": 1, "operation": "refresh", "flag": "hold"})", 0, "107{1,0,0} "},
        {"direction", R"({"ptz type": "normal", "channel": 1, "operation": "up", "flag": "start"})", -12, ""},
        {"preset", R"({"ptz type": "preset", "channel": 1, "operation": "set"})", -12, ""},
        {"not JSON", "]", -3, ""},
    }, true);
}

TEST(ZtBackendPtz, DeviceAnswersReachTheCaller)
{
    Logged l;
    const std::string up = R"({"ptz type": "normal", "channel": 0, "operation": "up", "flag": "start"})";
    // The device's answer code and the result the caller must see. Only 50 has a result of its
    // own, -18; the other refusals, 20 and 1, both end up as -1.
    struct Case {
        const char* name;
        uint16_t ack;
        int result;
    } cases[] = {{"done", 0, 0}, {"no right", 50, -18}, {"busy", 20, -1}, {"other refusal", 1, -1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        zt_devsim::Script s;
        s.ack = c.ack;
        // Replaces the device's answer to messages of type 101 from here on, so each round
        // overrides the one before.
        l.dev->features().script(101, s);
        EXPECT_EQ(zt_ptz_control(l.device, up.c_str()), c.result);
    }
    // A refused tour upload sends no start.
    zt_devsim::Script no_right;
    no_right.ack = 50;
    l.dev->features().script(101, no_right);
    l.dev->clear_records();
    EXPECT_EQ(zt_ptz_control(l.device, R"({"ptz type": "ptzcruise", "channel": 0, "flag": "start", "PpCount": 1, "Ppsarray": [4]})"),
              -18);
    const auto rs = ptz_records(l, 0);
    // Fatal, because the next line reads the first record. Exactly one record, the upload 53,
    // proves that the start 54 was held back.
    ASSERT_EQ(rs.size(), 1u);
    EXPECT_EQ(rs[0].command, 53);
    // Without this the scripted refusal would also meet the facade call below, which expects 0.
    l.dev->features().clear_scripts();
    // Through the facade's dispatch.
    EXPECT_EQ(qt_ptz_control(VendorType_ZT, l.device, up.c_str()), 0);
    // A device never logged in has no connection: nothing is sent.
    void* idle = zt_create_device();
    EXPECT_EQ(zt_ptz_control(idle, up.c_str()), -12);
    zt_destroy_device(idle);
}

// ---------------------------------------------------------------------------- snapshot

namespace {

// Returns the codec name of the file's streams, or an empty string when ffprobe prints nothing,
// for instance because it is not installed. The path goes to a shell between single quotes and
// must not contain one.
std::string ffprobe_codec(const std::string& path)
{
    const std::string cmd = "ffprobe -v error -show_entries stream=codec_name -of csv=p=0 '" + path + "' 2>/dev/null";
    std::string out;
    if (FILE* f = popen(cmd.c_str(), "r")) {
        char b[256];
        while (std::fgets(b, sizeof b, f))
            out += b;
        pclose(f);
    }
    // ffprobe ends its output with a newline, which would make the comparison with "mjpeg" fail.
    while (!out.empty() && (out.back() == '\n' || out.back() == '\r'))
        out.pop_back();
    return out;
}

std::string temp_dir()
{
    // mkdtemp writes the generated name over the X characters, so the template has to be a
    // writable array and not a string literal.
    char tmpl[] = "/tmp/ztbackend_cmd_XXXXXX";
    return mkdtemp(tmpl) ? tmpl : "/tmp";
}

// Opens the file for reading, so a file that cannot be read counts as missing.
bool exists(const std::string& path)
{
    std::ifstream f(path);
    return f.good();
}

} // namespace

TEST(ZtBackendSnapshot, DevicePictureIsAFileFfprobeReads)
{
    Logged l;
    const std::string dir = temp_dir();
    const std::string path = dir + "/device.jpg";
    const std::string req = R"({"channel": 1, "picture name": ")" + path + "\"}";
    // Fatal, since the checks that follow need the written file.
    ASSERT_EQ(zt_capture_picture_from_device(l.device, req.c_str()), 0);
    EXPECT_EQ(ffprobe_codec(path), "mjpeg");
    const auto shots = l.dev->features().snapshots();
    ASSERT_FALSE(shots.empty());
    // The channel reaches the device as it was given, with no shift to counting from 1 as preset
    // indexes have.
    EXPECT_EQ(shots.back().channel, 1u);
    EXPECT_EQ(shots.back().option1, 8u);
    EXPECT_EQ(qt_capture_picture_from_device(VendorType_ZT, l.device, req.c_str()), 0);

    // A device that never answers: the call ends with a failure, no file.
    zt_devsim::Script silent;
    // The device takes the request but sends no reply, so the call has to end by itself with -1. A
    // fresh file name is used because device.jpg already exists from the calls above.
    silent.silent = true;
    l.dev->features().script(306, silent);
    const std::string lost = dir + "/lost.jpg";
    EXPECT_EQ(zt_capture_picture_from_device(l.device, (R"({"channel": 0, "picture name": ")" + lost + "\"}").c_str()),
              -1);
    EXPECT_FALSE(exists(lost));
    l.dev->features().clear_scripts();

    // Created but not logged in. Broken JSON still gives -3 here rather than -13, so the text is
    // parsed before the connection is looked at.
    void* idle = zt_create_device();
    EXPECT_EQ(zt_capture_picture_from_device(idle, req.c_str()), -13);
    EXPECT_EQ(zt_capture_picture_from_device(idle, "{"), -3);
    zt_destroy_device(idle);
    EXPECT_EQ(zt_capture_picture_from_device(nullptr, req.c_str()), -4);
    std::system(("rm -rf '" + dir + "'").c_str());
}

// ---------------------------------------------------------------------------- remote tests

namespace {

// Collects the replies of all remote tests of one test case. Replies are kept for good and looked
// up by command, so a command whose reply is checked can appear only once in a table: a second row
// would be given the first row's answer.
struct TestReplies {
    std::mutex mu;
    std::condition_variable cv;
    std::vector<std::pair<int, Json::Value>> got;
    // Static, with the object passed as user pointer, to fit a plain callback. The lock allows it
    // to run on another thread than the waiting test. A null text is stored as JSON null, so the
    // arrival of the reply is still seen.
    static void on_result(int command, const char* text, void* user)
    {
        auto* r = static_cast<TestReplies*>(user);
        std::lock_guard<std::mutex> lk(r->mu);
        r->got.emplace_back(command, zttest::parse(text ? text : "null"));
        r->cv.notify_all();
    }
    // The predicate is tested before the first wait, so a reply that came in earlier is found at
    // once. On a timeout it returns false and leaves out untouched.
    bool wait_for(int command, Json::Value& out, std::chrono::milliseconds t = 15s)
    {
        std::unique_lock<std::mutex> lk(mu);
        return cv.wait_for(lk, t, [&] {
            for (const auto& g : got)
                if (g.first == command) {
                    out = g.second;
                    return true;
                }
            return false;
        });
    }
};

// Writes each word lowest byte first by shifting, whatever the host's byte order: 99 becomes
// 99,0,0,0.
Bytes le32(std::initializer_list<uint32_t> words)
{
    Bytes b;
    for (uint32_t w : words)
        for (int i = 0; i < 4; ++i)
            b.push_back(uint8_t(w >> (8 * i)));
    return b;
}

// Places text in a copy of the bytes, growing it if needed so that a zero byte follows: 4 bytes
// with "sent" at 4 become 9. A buffer that is already long enough keeps whatever byte comes after
// the text.
Bytes with_text(Bytes b, size_t at, const std::string& t)
{
    if (b.size() < at + t.size() + 1)
        b.resize(at + t.size() + 1, 0);
    std::memcpy(b.data() + at, t.data(), t.size());
    return b;
}

// Expected bytes at one offset of the received payload; offsets that are not listed go unchecked.
struct Field {
    size_t at;
    Bytes bytes;
};

// Carries no terminator, so it matches the beginning of a longer text as well. A row that needs
// the end checked lists the bytes with a closing 0, as the mail row does at 40.
Field text_field(size_t at, const std::string& t) { return Field{at, Bytes(t.begin(), t.end())}; }

} // namespace

TEST(ZtBackendRemoteTest, RequestsAsTheDeviceReceivesThemAndRepliesAsJson)
{
    Logged l;
    // Longer than its place in the mail request: 36 characters are expected from offset 4, and the
    // sender's address must start untouched at 40.
    const std::string smtp40(40, 's');
    // Two records of 236 bytes take 472 of the 500; the remaining 28 are too few for a third, so
    // COUNT must be 2.
    Bytes wifi(500, 0);
    for (int i = 0; i < 2; ++i) {
        const std::string ssid = "net" + std::to_string(i);
        std::memcpy(wifi.data() + 236 * i, ssid.data(), ssid.size());
        std::memcpy(wifi.data() + 236 * i + 36, "aa:bb", 5);
        std::memcpy(wifi.data() + 236 * i + 68, "WPA2", 4);
        const uint32_t rssi = 60 + uint32_t(i);
        std::memcpy(wifi.data() + 236 * i + 196, &rssi, 4);
    }
    // The first list starts at 8 and the extended one at 136. Entry 31 of the latter lies at 136 +
    // 4 * 31 = 260, which checks its far end.
    Bytes census(296, 0);
    census[0] = 3;
    census[1] = 2;
    std::memcpy(census.data() + 4, le32({5}).data(), 4);
    std::memcpy(census.data() + 8, le32({11}).data(), 4);
    std::memcpy(census.data() + 136 + 4 * 31, le32({99}).data(), 4);
    // One algorithm: the count is at 16, its name at 24 and its status at 88.
    Bytes alg(261152, 0);
    alg[12] = 0;
    std::memcpy(alg.data() + 8, le32({2}).data(), 4);
    std::memcpy(alg.data() + 16, le32({1}).data(), 4);
    std::memcpy(alg.data() + 24, "face", 4);
    std::memcpy(alg.data() + 88, le32({7}).data(), 4);

    // Request fields are compared as raw bytes, lowest byte first: port 465 arrives as 0xD1, 0x01
    // and the year 2023 as 0xE7, 0x07. Rows with a null check test only the request and do not
    // wait for a reply.
    struct Case {
        const char* name;
        unsigned command;
        std::string request;
        size_t length;               // payload bytes the device received
        std::vector<Field> fields;   // and some of them
        std::optional<Bytes> reply;  // the device's answer (else its own)
        std::function<void(const Json::Value&)> check;
    } cases[] = {
        {"mail", 301,
         R"({"SSLSwitch": 1, "Port": 465, "SMTP": ")" + smtp40 +
             R"(", "SendEmail": "a@x", "SendEmailPW": "mail-pw", "RecvEmail": "b@x", "TestType": 2, "username": "u"})",
         308,
         {{0, {1, 0, 0xD1, 0x01}}, text_field(4, std::string(36, 's')), {40, {'a', '@', 'x', 0}},
          text_field(76, "b@x"), text_field(112, "mail-pw"), {148, {2}}, text_field(164, "b@x"), text_field(272, "u")},
         with_text(le32({0}), 4, "sent"),
         [](const Json::Value& v) {
             EXPECT_EQ(v["RetVal"].asInt(), 0);
             EXPECT_EQ(v["RetMsg"].asString(), "sent");
         }},
        {"mail stop", 412, R"({"StopTest": 1})", 308, {{149, {1}}}, std::nullopt, nullptr},
        {"ddns", 302, R"({"ServerAddr": 3, "HostName": "h.example", "UserPW": "ddns-pw", "s8UseDDNS": 1, "s8UserUrl": "u"})",
         252, {{0, {3}}, text_field(1, "h.example"), text_field(73, "ddns-pw"), {111, {1}}, text_field(124, "u")},
         std::nullopt, nullptr},
        {"ftp", 323, R"({"FtpIpAddr": "10.0.0.9", "FtpPort": 21, "FtpLoginName": "f", "FtpLoginPwd": "ftp-pw"})", 128,
         {text_field(0, "10.0.0.9"), {36, {21, 0, 0, 0}}, text_field(40, "f"), text_field(76, "ftp-pw")},
         std::nullopt, nullptr},
        {"disks", 309, R"({"HddBitmap": 6, "ChBitmap": 9})", 20, {{0, {6, 0, 0, 0, 9}}}, Bytes{1, 50, 2},
         [](const Json::Value& v) {
             EXPECT_EQ(zttest::compact(v), R"({"HddNO":1,"Process":50,"State":2})");
         }},
        {"census", 710, R"({"startTime": "2023-7-15", "alarmType": 4, "channel": 6})", 24,
         {{0, {0xE7, 0x07, 7, 15}}, {16, {4}}, {20, {6}}}, census,
         [](const Json::Value& v) {
             // The reply says alarm type 3 and channel 5 where the request said 4 and 6, so these
             // values must come from the device and not be echoed from the request.
             EXPECT_EQ(v["alarmType"].asInt(), 3);
             EXPECT_EQ(v["version"].asInt(), 2);
             EXPECT_EQ(v["channel"].asInt(), 5);
             EXPECT_EQ(v["report"][0]["item"].asInt(), 11);
             EXPECT_EQ(v["reportExt"][31]["item"].asInt(), 99);
             EXPECT_TRUE(v["filename"].asBool());
         }},
        {"wireless scan", 420, "{}", 0, {}, wifi,
         [](const Json::Value& v) {
             EXPECT_EQ(v["COUNT"].asInt(), 2);
             ASSERT_EQ(v["DATA"].size(), 2u);
             EXPECT_EQ(v["DATA"][1]["ssid"].asString(), "net1");
             EXPECT_EQ(v["DATA"][1]["security"].asString(), "WPA2");
             EXPECT_EQ(v["DATA"][1]["rssi"].asInt(), 61);
         }},
        {"message", 321, R"({"RetMsgInfo": "hello"})", 504, {text_field(4, "hello")}, with_text(Bytes{1, 0xFF, 0, 0}, 4, "m"),
         [](const Json::Value& v) {
             // The second byte is 0xFF and must be read as signed, giving -1 and not 255.
             EXPECT_EQ(v["ErrCode"].asInt(), -1);
             EXPECT_EQ(v["InfoFlag"].asInt(), 1);
             EXPECT_EQ(v["RetMsg"].asString(), "m");
         }},
        {"algorithms", 436, R"({"subType": 0, "type": 2})", 16, {{8, {2}}}, alg,
         [](const Json::Value& v) {
             EXPECT_EQ(v["alg_num"].asInt(), 1);
             EXPECT_EQ(v["statusParam"][0]["alg_list"].asString(), "face");
             EXPECT_EQ(v["statusParam"][0]["alg_status"].asInt(), 7);
         }},
        {"address", 365, R"({"IP": "192.168.1.9"})", 72, {text_field(8, "192.168.1.9")}, le32({0, 1}),
         [](const Json::Value& v) { EXPECT_EQ(v["ipValid"].asUInt(), 1u); }},
        {"unlisted reply", 438, "{}", 0, {}, with_text(le32({0, 42}), 8, ""),
         [](const Json::Value& v) { EXPECT_EQ(v["RetVal"].asInt(), 42); }},
    };
    TestReplies replies;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Has to be set before the request goes out, or the device would answer with its default.
        if (c.reply)
            l.dev->features().set_test_answer(uint16_t(c.command), *c.reply);
        l.dev->clear_records();
        ASSERT_EQ(zt_remote_test(l.device, c.command, c.request.c_str(), &TestReplies::on_result, &replies), 0);
        // The payload is looked at only after the simulator has recorded the message.
        ASSERT_TRUE(l.dev->wait_for_message(uint16_t(c.command), 10s));
        const auto ms = l.of_type(uint16_t(c.command));
        ASSERT_FALSE(ms.empty());
        EXPECT_EQ(ms[0].payload.size(), c.length);
        for (const Field& f : c.fields) {
            // Fatal, because the iterators built next would otherwise run past the end of a short
            // payload.
            ASSERT_LE(f.at + f.bytes.size(), ms[0].payload.size());
            EXPECT_EQ(Bytes(ms[0].payload.begin() + long(f.at), ms[0].payload.begin() + long(f.at + f.bytes.size())),
                      f.bytes)
                << "at " << f.at;
        }
        if (c.check) {
            Json::Value v;
            ASSERT_TRUE(replies.wait_for(int(c.command), v));
            c.check(v);
        }
    }
    // Commands outside the table, and the algorithm test with another
    // sub type, send nothing at all.
    for (const auto& bad : std::vector<std::pair<unsigned, std::string>>{{999, "{}"}, {0, "{}"}, {436, R"({"subType": 5})"}}) {
        SCOPED_TRACE(bad.first);
        l.dev->clear_records();
        EXPECT_EQ(zt_remote_test(l.device, bad.first, bad.second.c_str(), &TestReplies::on_result, &replies), -1);
        // Gives a message sent by mistake time to arrive; checking at once could pass before it
        // did. Type 0 is checked too, in case an unknown command goes out under that number.
        std::this_thread::sleep_for(200ms);
        EXPECT_TRUE(l.of_type(uint16_t(bad.first)).empty());
        EXPECT_TRUE(l.of_type(0).empty());
    }
    EXPECT_EQ(zt_remote_test(l.device, 301, "{", &TestReplies::on_result, &replies), -3);
    EXPECT_EQ(zt_remote_test(nullptr, 301, "{}", &TestReplies::on_result, &replies), -4);
}

// The replies as the device may send them: short, empty, cut.
TEST(ZtBackendRemoteTest, ReplyConversion)
{
    // Feeds raw replies straight to the converter, without a device. The pir rows start with a
    // little-endian record length and have the flag at offset 280 of each record: 44,1 is 300, so
    // 600 bytes hold two records. A length of 280 leaves no room for the flag and gives none. A
    // length of 281 gives three flags, the last for the 38 bytes left after two whole records.
    struct Case {
        const char* name;
        unsigned command;
        Bytes reply;
        bool reported;
        std::string json; // compact
    } cases[] = {
        {"unlisted", 500, with_text(le32({0}), 4, "ok"), true, R"({"RetMsg":"ok","RetVal":0})"},
        {"empty disk reply", 309, {}, false, ""},
        {"empty bandwidth", 425, {}, true, R"({"TotalBandWidth":0.0,"UsedBandWidth":0.0})"},
        {"empty wireless", 420, {}, true, R"({"COUNT":0})"},
        {"short status", 626, Bytes{0, 0, 0, 0, 3}, true, R"({"status":3})"},
        {"pir list", 723, [] { Bytes b(600, 0); b[0] = 44; b[1] = 1; b[280] = 1; b[300 + 280] = 0; return b; }(),
         true, R"({"PirFlag":[1,0]})"},
        {"pir zero length", 723, Bytes(8, 0), true, R"({"PirFlag":[]})"},
        // Records shorter than their flag byte: none, not one per byte of 16 MiB.
        {"pir length 1", 723, [] { Bytes b(16 << 20, 1); b[1] = b[2] = b[3] = 0; return b; }(), true,
         R"({"PirFlag":[]})"},
        {"pir length 280", 723, [] { Bytes b(600, 1); b[0] = 24; b[1] = 1; b[2] = b[3] = 0; return b; }(), true,
         R"({"PirFlag":[]})"},
        {"pir length 281", 723, [] { Bytes b(600, 0); b[0] = 25; b[1] = 1; b[280] = 1; return b; }(), true,
         R"({"PirFlag":[1,0,0]})"},
        {"nothing", 366, Bytes{1}, true, "{}"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Json::Value v;
        // data() of an empty vector may be null, and the converter refuses a null pointer, as the
        // end of this test shows. A real address with length 0 keeps an empty reply distinct from
        // a missing one.
        const uint8_t empty = 0;
        const bool r =
            CParamRemoteTest::convert_reply(c.command, c.reply.empty() ? &empty : c.reply.data(), uint32_t(c.reply.size()), v);
        EXPECT_EQ(r, c.reported);
        // When the converter reports nothing, the JSON value is not looked at.
        if (r && !c.json.empty()) {
            EXPECT_EQ(zttest::compact(v), c.json);
        }
    }
    Json::Value v;
    // A null pointer is refused even though the length claims 4 bytes and the command converts
    // normally in the first row.
    EXPECT_FALSE(CParamRemoteTest::convert_reply(500, nullptr, 4, v));
}
