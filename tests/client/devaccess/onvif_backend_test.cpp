// The ONVIF backend behind the dispatch against tools/onvifsim on loopback:
// login and its statuses, the login reply, live streams into the player,
// PTZ, reports, parameters and the search.
#include "onvif_sdk_wrapper.h"
#include "onvif_device.h"

#include "onvif_sim.h"
#include "zt_command.h"
#include "zt_test_env.h"

#include "ZTOnvif.h"
#include "ZTPlay.h"

#include <json/json.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace {

// Brings the player and the ONVIF library up once before the first test and takes them down after
// the last, so all tests of the program share one runtime.
class OnvifRuntime : public ::testing::Environment {
public:
    void SetUp() override
    {
        // The player comes up before the ONVIF library and goes down after it; TearDown keeps the
        // reverse order.
        ZTPlayInitPlayLib(4, 0, nullptr);
        ZTOnvifInit();
    }
    void TearDown() override
    {
        // A search still running at the release (the program's device list
        // stops its search after the SDK went): the later stop returns.
        struct Sink {
            static void on(const char*, void*) {}
        };
        // Static, so the pointer stays valid however long the search uses it. It also has to be
        // non-null, because a start without a user pointer is refused with -1.
        static int user;
        EXPECT_EQ(onvif_search_device_start("{}", &Sink::on, &user), 0);
        ZTOnvifRelease();
        std::atomic<bool> stopped{false};
        // The stop runs on its own thread, so that a hang becomes a reported failure and does not
        // block the whole program.
        std::thread t([&] {
            onvif_search_device_stop();
            stopped = true;
        });
        // Waits 200 times 50 ms, so about 10 seconds at most, and leaves early once the stop has
        // returned.
        for (int i = 0; i < 200 && !stopped.load(); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        EXPECT_TRUE(stopped.load()) << "a search stop after the release hangs";
        if (stopped.load())
            t.join();
        else
            t.detach();
        ZTPlayDeinitPlayLib();
    }
};
// The initializer registers the environment before main runs the tests. GoogleTest owns the object
// and deletes it, so nothing here may.
const auto* const g_runtime = ::testing::AddGlobalTestEnvironment(new OnvifRuntime);

// A text that does not parse is not reported; a caller notices it only by the members it then
// misses.
Json::Value parse(const std::string& text)
{
    Json::Value v;
    onvif_util::parse(text.c_str(), v);
    return v;
}

// What the client's callbacks of one device receive.
struct Client {
    // Guards the three lists below. Callbacks fill them while the test thread reads them, so every
    // read outside wait() needs this lock.
    std::mutex m;
    std::condition_variable cv;
    std::vector<std::string> statuses;
    std::vector<std::pair<std::string, Json::Value>> reports;
    std::vector<std::string> streamStatuses;
    // Atomic, because tests also read it without the lock, for example to note the count before a
    // stream switch.
    std::atomic<int> pictures{0};

    // The user pointer is the Client given at login, so that Client has to live until the device
    // is logged out or destroyed.
    static void on_status(const char* text, void* user)
    {
        auto* c = static_cast<Client*>(user);
        std::lock_guard<std::mutex> l(c->m);
        c->statuses.push_back(parse(text)["status"].asString());
        c->cv.notify_all();
    }
    static void on_report(const char* kind, const char* json, void* user)
    {
        auto* c = static_cast<Client*>(user);
        std::lock_guard<std::mutex> l(c->m);
        // Reports of all kinds share one list in order of arrival; report() picks the nth of a
        // kind from it.
        c->reports.emplace_back(kind, parse(json));
        c->cv.notify_all();
    }
    static void on_stream(const char* text, void* user)
    {
        auto* c = static_cast<Client*>(user);
        std::lock_guard<std::mutex> l(c->m);
        c->streamStatuses.push_back(parse(text)["status"].asString());
        c->cv.notify_all();
    }
    static void on_picture(const PICTURE_RENDER_INFO*, void* user)
    {
        auto* c = static_cast<Client*>(user);
        ++c->pictures;
        // The counter needs no lock, but the notification does: without it, a waiter that has just
        // found its condition false could miss the wake-up before it sleeps.
        std::lock_guard<std::mutex> l(c->m);
        c->cv.notify_all();
    }
    // The condition runs with m held. It must therefore not lock m itself, which is why the
    // helpers below take no lock. Returns the condition's last value, so false means the time ran
    // out.
    bool wait(const std::function<bool()>& cond, int ms = 30000)
    {
        std::unique_lock<std::mutex> l(m);
        return cv.wait_for(l, std::chrono::milliseconds(ms), cond);
    }
    // Expects m to be held, as it is inside wait(). It looks through the whole history, so a
    // status seen once stays seen.
    bool has_status(const std::string& s)
    {
        for (auto& x : statuses)
            if (x == s)
                return true;
        return false;
    }
    // Tells a second login from the first: after a reconnect "success" counts 2, where has_status
    // would have been true all along.
    int count_status(const std::string& s)
    {
        int n = 0;
        for (auto& x : statuses)
            n += x == s;
        return n;
    }
    // nth counts from 0 within one kind and goes down only on a match. With nth 1 the first match
    // compares 1 with 0 and goes on, the second compares 0 with 0 and is returned. The pointer
    // leads into the list, and a later report may move its elements, so keep m held while using
    // it.
    const Json::Value* report(const std::string& kind, size_t nth = 0)
    {
        for (auto& r : reports)
            if (r.first == kind && nth-- == 0)
                return &r.second;
        return nullptr;
    }
    // Also looks at the whole history, so a test that waits for a status a second time has to
    // clear the list first.
    bool has_stream(const std::string& s)
    {
        for (auto& x : streamStatuses)
            if (x == s)
                return true;
        return false;
    }
};

// The defaults are the account the simulated camera accepts. Tests pass port 1 for an address
// where nothing answers.
std::string login_json(int port, const std::string& password = "123456", const std::string& user = "admin")
{
    Json::Value v;
    v["ip or id"] = "127.0.0.1";
    v["media port"] = port;
    v["user"] = user;
    v["password"] = password;
    return onvif_util::text(v);
}

// A result of 0 means only that the login was started: a wrong password and an unreachable port
// give 0 too. The outcome arrives later through on_status.
int login(void* dev, const std::string& json, Client& c)
{
    device_login_param p{};
    p.device = dev;
    // Callers pass temporary strings, so this pointer is good only until the call returns.
    p.json = json.c_str();
    p.status_callback = &Client::on_status;
    p.json_report_callback = &Client::on_report;
    p.user = &c;
    return onvif_device_login(&p);
}

// Describes a simulated camera whose two streams are listed once and copied to stream_paths, so
// both lists always hold the same names.
std::string camera_config(int profiles = 2)
{
    Json::Value v;
    v["profiles"] = profiles;
    v["gst"] = Json::Value(Json::arrayValue);
    v["gst"].append("h264");
    v["gst"].append("h264slices");
    v["stream_paths"] = v["gst"];
    v["cache"] = zt_test::cache_dir();
    return onvif_util::text(v);
}

// Returns copies in the order the simulator recorded them, so back() is the latest request.
// Commands sent to the simulator are found the same way, as "accept" is in the reconnect test.
std::vector<Json::Value> ops(const OnvifSim& sim, const std::string& op)
{
    std::vector<Json::Value> out;
    for (auto& r : sim.requests())
        if (r["op"].asString() == op)
            out.push_back(r);
    return out;
}

// For conditions that nobody signals, such as the simulator's request list. The condition is tried
// before the clock, so one that already holds returns true without sleeping. No lock is held
// meanwhile, so a condition that reads a Client's lists does not belong here.
bool wait_until(const std::function<bool()>& cond, int ms)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    while (!cond()) {
        if (std::chrono::steady_clock::now() > end)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return true;
}

// The text of an XPath expression over one recorded request (xmllint).
std::string xpath(const OnvifSim& sim, const Json::Value& request, const std::string& expr)
{
    const std::string file = sim.dir() + "/" + request["file"].asString();
    // Error output is thrown away, so an expression that fails gives an empty text and the
    // caller's comparison fails.
    std::string out = zt_test::command_output("xmllint --xpath " + zt_test::shell_quote(expr) + " " +
                                              zt_test::shell_quote(file) + " 2>/dev/null");
    // The tool ends its output with a newline; without this "Start" would be compared with "Start"
    // plus a line break.
    while (!out.empty() && (out.back() == '\n' || out.back() == ' '))
        out.pop_back();
    return out;
}

} // namespace

// ----------------------------------------------------------------------------- entry points

TEST(OnvifEntryPoints, HandlesAndFixedAnswers)
{
    // The answer to a null handle differs by entry point: 0, -1, -4 or -5. Callers may depend on
    // the exact value, so each one is pinned here.
    EXPECT_EQ(onvif_destroy_device(nullptr), 0);
    EXPECT_EQ(onvif_device_logout(nullptr), -4);
    EXPECT_EQ(onvif_get_analogy_channel_number(nullptr), 0);
    EXPECT_EQ(onvif_get_volume(nullptr), -1);
    EXPECT_EQ(onvif_stop_preview(nullptr), -5);
    EXPECT_EQ(onvif_open_sound(nullptr), -5);
    EXPECT_EQ(onvif_ptz_control(nullptr, "{}"), -4);
    EXPECT_EQ(onvif_get_device_type(nullptr), -1);
    EXPECT_EQ(onvif_get_channel_number(nullptr), -1);
    // "null" takes five bytes with its terminator. Four are too few, and the buffer is then left
    // as it was although the result is still 0.
    char small[4] = {'x', 'x', 'x', 'x'};
    EXPECT_EQ(onvif_get_file_time("a.zt", small, 4), 0);
    EXPECT_EQ(small[0], 'x');
    char five[5] = {};
    EXPECT_EQ(onvif_get_file_time("a.zt", five, 5), 0);
    EXPECT_STREQ(five, "null");

    void* dev = onvif_create_device();
    ASSERT_NE(dev, nullptr);
    // Before any login: a zero record, type 0, no channels; a reply that
    // fits only with one byte more than its length.
    EXPECT_EQ(onvif_get_device_type(dev), 0);
    EXPECT_EQ(onvif_get_channel_number(dev), 0);
    // The handle of the C entry points is the device object itself, so the tests can cast it to
    // reach methods that have no entry point.
    const std::string reply = static_cast<CONVIFDevice*>(dev)->get_login_rsp();
    EXPECT_EQ(parse(reply)["UiType"].asInt(), 0);
    EXPECT_FALSE(parse(reply).isMember("DeviceName2"));
    // Filled with 'x' and one byte longer than the text. With the bare length the call gives -6
    // and must not touch the buffer; with the terminator's byte added it gives 0.
    std::vector<char> buf(reply.size() + 1, 'x');
    EXPECT_EQ(onvif_get_login_rsp(dev, buf.data(), int(reply.size())), -6);
    EXPECT_EQ(buf[0], 'x');
    EXPECT_EQ(onvif_get_login_rsp(dev, buf.data(), int(reply.size() + 1)), 0);
    EXPECT_EQ(std::string(buf.data()), reply);
    // Not JSON; a start without a connected device opens nothing.
    Client c;
    // Across these entry points -3 stands for a request that is not valid JSON. A well-formed
    // request on a device without a connection gets another code, such as -1 or -13.
    EXPECT_EQ(login(dev, "not json", c), -3);
    _preview_param_ pp{};
    pp.device = dev;
    pp.json = R"({"channel": 0})";
    EXPECT_EQ(onvif_start_preview(&pp), nullptr);
    // A failed start must not leave a session behind in the device's list.
    EXPECT_EQ(static_cast<CONVIFDevice*>(dev)->session_count(), 0u);
    pp.json = "{";
    EXPECT_EQ(onvif_start_preview(&pp), nullptr);
    EXPECT_EQ(onvif_capture_picture_from_device(dev, R"({"channel": 0, "picture name": "/tmp/x.jpg"})"), -13);
    EXPECT_EQ(onvif_capture_picture_from_device(dev, "nope"), -3);
    char q[256];
    EXPECT_EQ(onvif_query_param(dev, R"({"type": "BaseParam"})", q, sizeof q), -1);
    EXPECT_EQ(onvif_query_param(dev, "x", q, sizeof q), -3);
    EXPECT_EQ(onvif_set_param(dev, R"({"type": "Reboot"})", nullptr), -1);

    // Web messages: only kind 7, and only to a registered callback.
    auto* d = static_cast<CONVIFDevice*>(dev);
    d->send_msg_to_web(35, 7, "{}", nullptr); // none registered: nothing happens
    // Static, so that the callback can reach it without a capture. It is cleared because it would
    // keep its entries if the test were repeated in one process.
    static std::vector<std::string> got;
    got.clear();
    int user = 0;
    // Writes each message as one string and adds ":no user" when the pointer is missing, so a
    // single comparison covers id, text and user pointer.
    d->set_web_msg_callback([](int id, const char* json, void* u) {
        got.push_back(std::to_string(id) + ":" + (json ? json : "null") + (u ? "" : ":no user"));
    }, &user);
    d->send_msg_to_web(35, 7, R"({"a":1})", nullptr);
    d->send_msg_to_web(36, 6, R"({"a":1})", nullptr);
    // A null text is passed on as null and not dropped, so a web callback has to cope with it.
    d->send_msg_to_web(37, 7, nullptr);
    // The message with kind 6 is absent. Neither entry ends in ":no user", so the pointer given at
    // registration arrives although the sends pass null.
    EXPECT_EQ(got, (std::vector<std::string>{R"(35:{"a":1})", "37:null"}));
    EXPECT_EQ(onvif_destroy_device(dev), 0);
}

// Separates the two refusals: -3 for a text or type that cannot be understood, -12 for a known
// type that finds no connected device, even when its operation is unknown.
TEST(OnvifEntryPoints, PtzRequestsThatSendNothing)
{
    void* dev = onvif_create_device();
    struct Case {
        const char* json;
        int result;
    } cases[] = {
        {"not json", -3},
        {R"({"ptz type": "other"})", -3},
        {R"({"ptz type": "normal", "operation": "up", "speed": 50})", -12},      // no SDK device
        {R"({"ptz type": "normal", "operation": "sideways", "speed": 50})", -12}, // unknown: not its speed
        {R"({"ptz type": "preset", "operation": "call", "index": 1})", -12},
        {R"({"ptz type": "preset", "operation": "jump", "index": 1})", -12},
        {R"({"ptz type": "cruise", "flag": "start"})", -12},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.json);
        EXPECT_EQ(onvif_ptz_control(dev, k.json), k.result);
    }
    onvif_destroy_device(dev);
}

TEST(OnvifReports, MotionAndChannelTextsAsTheClientReceivesThem)
{
    // A connection logged in to an address nobody answers: registered, with
    // a zero device record (no channels).
    void* dev = onvif_create_device();
    Client c;
    // The login returns 0 although nothing answers at port 1. That is enough to register the
    // client, so the callbacks below can be called by hand.
    ASSERT_EQ(login(dev, login_json(1), c), 0);
    // Belongs to the device and is still used after the logout below, so the device is destroyed
    // only at the very end.
    onvif_connection* conn = &static_cast<CONVIFDevice*>(dev)->connection();
    // A motion record longer than the 616 bytes that are read.
    uint8_t alarm[700] = {};
    // Built byte by byte: the status is a 32-bit number at offset 4 and the year a 16-bit one at
    // offset 8. memcpy is used because a byte array promises no alignment for them.
    int32_t status = 1;
    std::memcpy(alarm + 4, &status, 4);
    uint16_t year = 2024;
    std::memcpy(alarm + 8, &year, 2);
    // Bytes 10 to 14 hold 7, 3, 14, 5 and 9. With the year placed after the second of them, they
    // come out as "07-03-2024 14:05:09".
    alarm[10] = 7;
    alarm[11] = 3;
    alarm[12] = 14;
    alarm[13] = 5;
    alarm[14] = 9;
    onvif_connection::alarm_callback_fun(191, alarm, sizeof alarm, conn);
    // A channel text of a device with no channels gives no report; nor does
    // a text that is not JSON, nor a report of a kind without a conversion.
    const char text[] = R"({"data": [{"ChnStatus": 2}]})";
    // The length counts the terminating zero, as does the 3 given for the two-character text
    // below.
    onvif_connection::alarm_callback_fun(611, const_cast<char*>(text), sizeof text, conn);
    onvif_connection::alarm_callback_fun(611, const_cast<char*>("{{"), 3, conn);
    onvif_connection::alarm_callback_fun(213, alarm, 44, conn);
    {
        // The block gives the lock back before the logout and the later callbacks, which would
        // otherwise wait for it.
        std::lock_guard<std::mutex> l(c.m);
        ASSERT_NE(c.report("MsgMotionAlarm"), nullptr);
        const Json::Value& a = *c.report("MsgMotionAlarm");
        ASSERT_EQ(a.size(), 1u);
        EXPECT_EQ(a[0]["Channel"].asInt(), 0);
        EXPECT_EQ(a[0]["Status"].asInt(), 1);
        EXPECT_EQ(a[0]["AlarmTime"].asString(), "07-03-2024 14:05:09");
        // Index 1 asks for a second motion report. There must be none, as only one of the four
        // calls above was a motion record.
        EXPECT_EQ(c.report("MsgMotionAlarm", 1), nullptr);
        EXPECT_EQ(c.report("ZTSDKChannelStatusEx"), nullptr);
    }
    // After logout nothing reaches the client.
    onvif_device_logout(dev);
    onvif_connection::alarm_callback_fun(191, alarm, sizeof alarm, conn);
    // Code 101 is the one that reads "success", so a status that slipped through after the logout
    // would be seen below.
    onvif_connection::connect_callback_fun(101, conn);
    {
        std::lock_guard<std::mutex> l(c.m);
        EXPECT_EQ(c.report("MsgMotionAlarm", 1), nullptr);
        EXPECT_FALSE(c.has_status("success"));
    }
    onvif_destroy_device(dev);
}

// Connection and stream share one range of codes, but no code here has a text on both sides. A
// code that one side does not know gives an empty text and not a null pointer.
TEST(OnvifReports, StatusTexts)
{
    struct Case {
        uint32_t code;
        const char* connection;
        const char* stream;
    } cases[] = {
        {0, "connecting", ""},       {1, "", ""},
        {2, "close", ""},            {101, "success", ""},
        {104, "user or password error", ""}, {105, "", ""},
        {113, "forbidden ip", ""},   {200, "", ""},
        {202, "", "open stream success"}, {204, "", "preivew closed"},
        {323, "", "preview active failed"}, {326, "", ""},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.code);
        EXPECT_STREQ(onvif_connection::status_text(k.code), k.connection);
        EXPECT_STREQ(onvif_preview::status_text(k.code), k.stream);
    }
    // "zero stream" gets 0, the number the main stream has too; the sub stream is 1 and the mobile
    // stream 2.
    EXPECT_EQ(onvif_preview::stream_code("zero stream"), 0);
    EXPECT_EQ(onvif_preview::stream_code("mobile stream"), 2);
}

TEST(OnvifAddresses, DottedTextsAndBytes)
{
    // Parts beyond the fourth are ignored, missing ones end up 0, a part that is no number becomes
    // 0, and a large one keeps its low byte: 300 - 256 = 44.
    struct Case {
        const char* text;
        uint8_t bytes[5];
    } cases[] = {
        {"192.168.1.64", {192, 168, 1, 64, 0xEE}},
        {"10.0.0", {10, 0, 0, 0, 0xEE}},
        {"", {0, 0, 0, 0, 0xEE}},
        {"1.2.3.4.5.6", {1, 2, 3, 4, 0xEE}}, // only the first four parts: the fifth byte stays
        {"300.x.7.8", {44, 0, 7, 8, 0xEE}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.text);
        // The fifth byte is a guard: a conversion that writes past the four address bytes would
        // change 0xEE.
        uint8_t b[5] = {0, 0, 0, 0, 0xEE};
        onvif_util::QStringTobyte(k.text, b);
        EXPECT_EQ(std::memcmp(b, k.bytes, 5), 0);
    }
    const uint8_t a[4] = {192, 168, 1, 10};
    EXPECT_EQ(onvif_util::byteToQString(a, 4), "192.168.1.10");
    // A length of 0 gives an empty text, without a stray dot.
    EXPECT_EQ(onvif_util::byteToQString(a, 0), "");
}

TEST(OnvifSearch, ReplyTexts)
{
    SearchDevRsp r;
    // Every field starts at zero, so the members that are not set below read as empty texts or 0.
    std::memset(&r, 0, sizeof r);
    std::strcpy(r.ip, "10.1.2.3");
    r.media_port = 80;
    r.addressing_mode = 2;
    // An id that begins with a blank counts as none and comes out as an empty text, while "Zt123"
    // below is passed on unchanged.
    std::strcpy(r.p2p_id, " abc");
    Json::Value v = parse(onvif_search_modify::reply_text(r));
    EXPECT_EQ(v["network mode"].asString(), "static");
    EXPECT_EQ(v["p2p id"].asString(), "");
    EXPECT_EQ(v["ip"].asString(), "10.1.2.3");
    EXPECT_FALSE(v.isMember("analogy channel number"));
    // 2 reads "static"; a mode without a name, such as 7, still gives the member, with the text
    // "unknown".
    r.addressing_mode = 7;
    std::strcpy(r.p2p_id, "Zt123");
    v = parse(onvif_search_modify::reply_text(r));
    EXPECT_EQ(v["network mode"].asString(), "unknown");
    EXPECT_EQ(v["p2p id"].asString(), "Zt123");
    // Without a callback or a user pointer nothing starts.
    EXPECT_EQ(onvif_search_device_start("", nullptr, &r), -1);
    EXPECT_EQ(onvif_search_device_start("", &Client::on_status, nullptr), -1);
}

// ----------------------------------------------------------------------------- against the camera

class OnvifCamera : public ::testing::Test {
protected:
    // Catches the device of a test that ended early at an ASSERT. A test that destroys its device
    // itself has to set dev to null, or it would be destroyed twice here.
    void TearDown() override
    {
        if (dev)
            onvif_destroy_device(dev);
    }
    void* dev = nullptr;
};

TEST_F(OnvifCamera, LoginStatusesAndTheLoginReply)
{
    OnvifSim sim(R"({"profiles": 2})");
    ASSERT_GT(sim.port(), 0);
    // All three logins return 0 at the start; only the status that follows tells them apart.
    struct Case {
        const char* name;
        std::string json;
        const char* status;
    } cases[] = {
        {"right account", login_json(sim.port()), "success"},
        {"wrong password", login_json(sim.port(), "wrong"), "user or password error"},
        {"unreachable", login_json(1), "close"},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        // A new client and device for each case, because statuses are never removed and an old one
        // would satisfy the next wait.
        Client c;
        dev = onvif_create_device();
        ASSERT_EQ(login(dev, k.json, c), 0);
        EXPECT_TRUE(c.wait([&] { return c.has_status(k.status); })) << c.statuses.size();
        if (std::string(k.status) == "success") {
            // The status first, then every channel online.
            c.wait([&] { return c.report("ZTSDKChannelStatus") != nullptr; });
            // The wait above ignores its result on purpose: if it timed out, the ASSERT below
            // fails and names the missing report.
            std::lock_guard<std::mutex> l(c.m);
            ASSERT_NE(c.report("ZTSDKChannelStatus"), nullptr);
            EXPECT_EQ(c.report("ZTSDKChannelStatus")->size(), 1u);
            EXPECT_TRUE((*c.report("ZTSDKChannelStatus"))[0]["online"].asBool());
        } else {
            std::lock_guard<std::mutex> l(c.m);
            EXPECT_FALSE(c.has_status("success"));
        }
        // Destroyed inside the loop while this round's Client still exists, since the device calls
        // back into it.
        onvif_destroy_device(dev);
        dev = nullptr;
    }

    // A camera that locks its accounts after refusals: the right account is
    // then refused as well, with the same status.
    OnvifSim locking(R"({"lockout": {"after": 1, "seconds": 120}})");
    ASSERT_GT(locking.port(), 0);
    // The order matters: the wrong password comes first and triggers the lock after one refusal,
    // so the second entry meets a locked account with the right password.
    for (const auto& k : {std::make_pair(login_json(locking.port(), "wrong"), "wrong password"),
                          std::make_pair(login_json(locking.port()), "locked")}) {
        SCOPED_TRACE(k.second);
        Client c;
        dev = onvif_create_device();
        ASSERT_EQ(login(dev, k.first, c), 0);
        EXPECT_TRUE(c.wait([&] { return c.has_status("user or password error"); }));
        {
            std::lock_guard<std::mutex> l(c.m);
            EXPECT_FALSE(c.has_status("success"));
        }
        onvif_destroy_device(dev);
        dev = nullptr;
    }
}

// The simulator's configuration decides everything the client sees here: the type numbers, the
// channel count and whether a sub stream is offered. The reply and the entry points are checked
// against the same row, so they cannot drift apart.
TEST_F(OnvifCamera, LoginReplyOfOneAndManyChannels)
{
    struct Case {
        const char* name;
        const char* config;
        int channels;
        uint32_t high, low;
        int type;
        bool sub; // a second profile: the channel's sub stream
    } cases[] = {
        {"camera", R"({"profiles": 2})", 1, 0x4B480401u, 0x00010100u, 4, true},
        {"camera of one profile", R"({"profiles": 1})", 1, 0x4B480401u, 0x00010100u, 4, false},
        {"recorder", R"({"kind": "recorder", "channels": [true, false, true, true]})", 4, 0x5A540305u, 0x00120105u, 3, true},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        OnvifSim sim(k.config);
        Client c;
        dev = onvif_create_device();
        ASSERT_EQ(login(dev, login_json(sim.port()), c), 0);
        // The reply is filled in by the login, so it is read only after "success"; before that it
        // describes a device of type 0 without channels.
        ASSERT_TRUE(c.wait([&] { return c.has_status("success"); }));
        char buf[8192] = {};
        ASSERT_EQ(onvif_get_login_rsp(dev, buf, sizeof buf), 0);
        Json::Value r = parse(buf);
        EXPECT_EQ(r["ChannelNum"].asInt(), k.channels);
        EXPECT_EQ(r["HighType"].asUInt(), k.high);
        EXPECT_EQ(r["LowType"].asUInt(), k.low);
        EXPECT_FALSE(r.isMember("DeviceName2"));
        ASSERT_TRUE(r.isMember("OnvifSubStream"));
        EXPECT_EQ(r["OnvifSubStream"].asBool(), k.sub);
        EXPECT_EQ(onvif_get_device_type(dev), k.type);
        EXPECT_EQ(onvif_get_channel_number(dev), k.channels);
        {
            // The channel report comes after the status as a callback of its own, so having seen
            // "success" is not enough to read it.
            c.wait([&] { return c.report("ZTSDKChannelStatus") != nullptr; });
            std::lock_guard<std::mutex> l(c.m);
            ASSERT_NE(c.report("ZTSDKChannelStatus"), nullptr);
            // An absent channel still counts: the recorder reports four entries although its
            // second channel is missing.
            EXPECT_EQ(int(c.report("ZTSDKChannelStatus")->size()), k.channels);
        }
        if (k.channels == 4) {
            // The channel states of the recorder: the second is absent.
            ASSERT_TRUE(c.wait([&] { return c.report("ZTSDKChannelStatusEx") != nullptr; }));
            // Taken only after the wait, which locks m itself. The reference below points into the
            // list, so the lock is kept to the end of the block.
            std::lock_guard<std::mutex> l(c.m);
            const Json::Value& ex = *c.report("ZTSDKChannelStatusEx");
            ASSERT_EQ(ex.size(), 4u);
            EXPECT_EQ(ex[0]["online"].asInt(), 1);
            EXPECT_EQ(ex[1]["online"].asInt(), 0);
            EXPECT_EQ(ex[2]["online"].asInt(), 1);
        }
        onvif_destroy_device(dev);
        dev = nullptr;
    }
}

TEST_F(OnvifCamera, ReconnectsAfterTheCameraStopsAndResumesAccepting)
{
    OnvifSim sim(camera_config(1));
    Client c;
    dev = onvif_create_device();
    ASSERT_EQ(login(dev, login_json(sim.port()), c), 0);
    ASSERT_TRUE(c.wait([&] { return c.has_status("success"); }));
    // Makes the camera turn new connections away. Nothing tells the client yet, so it still
    // believes it is online.
    sim.command(R"({"accept": false})");
    // The simulator records the command like a request; seeing it there shows that the command
    // took effect before the stream is started.
    ASSERT_TRUE(wait_until([&] { return !ops(sim, "accept").empty(); }, 10000));
    // A stream makes the session notice the loss: its start, or its opening
    // again after the camera ended it (whose media server is still up).
    _preview_param_ pp{};
    pp.device = dev;
    pp.json = R"({"channel": 0})";
    pp.status_callback = &Client::on_stream;
    pp.user = &c;
    // The start may fail or succeed, depending on when the loss is noticed. The result is
    // therefore not asserted, and the stop at the end checks it for null.
    void* s = onvif_start_preview(&pp);
    EXPECT_TRUE(c.wait([&] { return c.has_status("close"); }, 60000));
    sim.command(R"({"accept": true})");
    // The first login already left one "success" in the list, so the reconnect shows only as a
    // second one.
    EXPECT_TRUE(c.wait([&] { return c.count_status("success") >= 2; }, 120000));
    if (s)
        onvif_stop_preview(s);
}

TEST_F(OnvifCamera, LiveStreamsOnBothProfilesAndASwitchKeepsStatusAndPictures)
{
    OnvifSim sim(camera_config(2));
    Client c;
    dev = onvif_create_device();
    ASSERT_EQ(login(dev, login_json(sim.port()), c), 0);
    ASSERT_TRUE(c.wait([&] { return c.has_status("success"); }));

    _preview_param_ pp{};
    pp.device = dev;
    // "sub stream" is stream number 1 and "main stream" is 0, as current_stream() reports before
    // and after the switch.
    pp.json = R"({"channel": 0, "stream type": "sub stream"})";
    pp.status_callback = &Client::on_stream;
    pp.picture_callback = &Client::on_picture;
    pp.user = &c;
    void* s = onvif_start_preview(&pp);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(static_cast<CONVIFDevice*>(dev)->session_count(), 1u);
    EXPECT_EQ(static_cast<onvif_preview*>(s)->current_stream(), 1);
    // The status alone shows only that the stream opened; five pictures show that it is also being
    // decoded.
    EXPECT_TRUE(c.wait([&] { return c.has_stream("open stream success") && c.pictures.load() >= 5; }));
    // The same type again changes nothing.
    EXPECT_EQ(onvif_switch_stream_type(s, R"({"stream type": "sub stream"})"), -1);
    EXPECT_EQ(onvif_switch_stream_type(s, "{"), -3);
    {
        std::lock_guard<std::mutex> l(c.m);
        // Without this the "open stream success" of the first stream would satisfy the wait after
        // the switch.
        c.streamStatuses.clear();
    }
    // Taken before the switch, so the wait below asks for five more pictures and not for five in
    // total.
    const int before = c.pictures.load();
    ASSERT_EQ(onvif_switch_stream_type(s, R"({"stream type": "main stream"})"), 0);
    EXPECT_EQ(static_cast<onvif_preview*>(s)->current_stream(), 0);
    // After the switch the window still hears the stream and sees pictures.
    EXPECT_TRUE(c.wait([&] { return c.has_stream("open stream success") && c.pictures.load() >= before + 5; }));
    // A snapshot of the player, read back by ffprobe.
    const std::string picture = sim.dir() + "/live.jpg";
    // The path goes into the JSON text as it is, so it must hold no quote or backslash.
    ASSERT_EQ(onvif_capture_picture(s, (R"({"picture name": ")" + picture + R"("})").c_str()), 0);
    // The capture call may return before the picture is on disk, so this polls until the file
    // exists and is not empty.
    ASSERT_TRUE(wait_until([&] { return zt_test::command_output("test -s " + picture + " && echo ok").find("ok") != std::string::npos; }, 10000));
    // Prints width and height separated by a comma, so a comma in the output shows that the file
    // was read as a picture with a size.
    const std::string probe = zt_test::command_output(
        "ffprobe -v error -select_streams v:0 -show_entries stream=width,height -of csv=p=0 " + picture);
    EXPECT_NE(probe.find(","), std::string::npos) << probe;
    // Recording pairs.
    EXPECT_EQ(onvif_stop_record(s, nullptr), -1);
    EXPECT_EQ(onvif_stop_preview(s), 0);
    EXPECT_EQ(static_cast<CONVIFDevice*>(dev)->session_count(), 0u);
}

// The session handles are not kept, because the logout ends both sessions; a handle must not be
// stopped again after that.
TEST_F(OnvifCamera, LogoutStopsEverySession)
{
    OnvifSim sim(camera_config(2));
    Client c;
    dev = onvif_create_device();
    ASSERT_EQ(login(dev, login_json(sim.port()), c), 0);
    ASSERT_TRUE(c.wait([&] { return c.has_status("success"); }));
    _preview_param_ pp{};
    pp.device = dev;
    pp.json = R"({"channel": 0})";
    pp.user = &c;
    pp.picture_callback = &Client::on_picture;
    ASSERT_NE(onvif_start_preview(&pp), nullptr);
    // A second start on the same channel opens a session of its own and does not reuse the first,
    // hence the count of 2.
    ASSERT_NE(onvif_start_preview(&pp), nullptr);
    EXPECT_EQ(static_cast<CONVIFDevice*>(dev)->session_count(), 2u);
    EXPECT_EQ(onvif_device_logout(dev), 0);
    EXPECT_EQ(static_cast<CONVIFDevice*>(dev)->session_count(), 0u);
    // Nothing reaches the client after logout.
    size_t statuses = 0;
    {
        std::lock_guard<std::mutex> l(c.m);
        // The number is noted after the logout returned, so statuses that arrived before or during
        // it are allowed.
        statuses = c.statuses.size();
    }
    sim.command(R"({"motion": true})");
    // A fixed pause, since an event that must not arrive cannot be waited for.
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    std::lock_guard<std::mutex> l(c.m);
    EXPECT_EQ(c.statuses.size(), statuses);
    EXPECT_EQ(c.report("MsgMotionAlarm"), nullptr);
}

TEST_F(OnvifCamera, MotionReachesTheClientAsAMotionAlarm)
{
    OnvifSim sim(R"({"profiles": 1})");
    Client c;
    dev = onvif_create_device();
    ASSERT_EQ(login(dev, login_json(sim.port()), c), 0);
    ASSERT_TRUE(c.wait([&] { return c.has_status("success"); }));
    // The subscription runs once the session is online.
    ASSERT_TRUE(wait_until([&] { return !ops(sim, "CreatePullPointSubscription").empty(); }, 20000));
    // Seeing the request does not show that the client has handled the answer, so a short pause
    // comes before the first event.
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    sim.command(R"({"motion": true, "utc": "2024-07-03T14:05:09Z"})");
    ASSERT_TRUE(c.wait([&] { return c.report("MsgMotionAlarm") != nullptr; }));
    sim.command(R"({"motion": false})");
    // Index 1 is the second motion report: the end of the motion is reported on its own, with
    // Status 0, and does not change the first.
    ASSERT_TRUE(c.wait([&] { return c.report("MsgMotionAlarm", 1) != nullptr; }));
    // A disk report gives no JSON report of its own.
    sim.command(R"({"disk": "full"})");
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    std::lock_guard<std::mutex> l(c.m);
    const Json::Value& on = *c.report("MsgMotionAlarm");
    ASSERT_EQ(on.size(), 1u);
    EXPECT_EQ(on[0]["Channel"].asInt(), 0);
    EXPECT_EQ(on[0]["Status"].asInt(), 1);
    // Only the length is compared, so the check holds whatever hour the client prints for that
    // moment.
    EXPECT_EQ(on[0]["AlarmTime"].asString().size(), std::string("07-03-2024 14:05:09").size());
    EXPECT_EQ((*c.report("MsgMotionAlarm", 1))[0]["Status"].asInt(), 0);
    // Goes through everything received, as a disk report must not turn up at any position.
    for (auto& r : c.reports) {
        EXPECT_NE(r.first, "MsgHddStatusReport");
    }
}

TEST_F(OnvifCamera, PtzCommandsReachTheCameraAsTheirRequests)
{
    OnvifSim sim(R"({"profiles": 1})");
    Client c;
    dev = onvif_create_device();
    ASSERT_EQ(login(dev, login_json(sim.port()), c), 0);
    ASSERT_TRUE(c.wait([&] { return c.has_status("success"); }));
    // Each row holds one client request, the ONVIF operation it must cause and, where the values
    // matter, an expression over the recorded request. A speed of 50 to the left becomes x = -0.5;
    // a zoom speed of 30 becomes 0.3, which the expression multiplies by 10 to get 3.
    struct Case {
        const char* json;
        const char* op;
        const char* check; // an XPath whose text the request must have, or null
        const char* want;
    } cases[] = {
        {R"({"ptz type":"normal","operation":"up left","flag":"start","channel":0,"speed":50})", "ContinuousMove",
         "string(//*[local-name()='PanTilt']/@x)", "-0.5"},
        {R"({"ptz type":"normal","operation":"up left","flag":"stop","channel":0,"speed":50})", "Stop", nullptr, nullptr},
        {R"({"ptz type":"normal","operation":"zoom in","flag":"start","channel":0,"speed":30})", "ContinuousMove",
         "number(//*[local-name()='Zoom']/@x) * 10", "3"},
        {R"({"ptz type":"preset","operation":"set","channel":0,"index":4})", "SetPreset", nullptr, nullptr},
        {R"({"ptz type":"preset","operation":"call","channel":0,"index":4})", "GotoPreset", nullptr, nullptr},
        {R"({"ptz type":"preset","operation":"clear","channel":0,"index":4})", "RemovePreset", nullptr, nullptr},
        {R"({"ptz type":"cruise","flag":"start","channel":0,"speed":3,"time":10})", "OperatePresetTour",
         "string(//*[local-name()='Operation'])", "Start"},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.json);
        // Some operations occur in more than one row, so the new request is recognised by the
        // count going up, not by its mere presence.
        const size_t before = ops(sim, k.op).size();
        EXPECT_EQ(onvif_ptz_control(dev, k.json), 0);
        auto got = ops(sim, k.op);
        ASSERT_GT(got.size(), before);
        if (k.check) {
            // Compares only as many characters as expected, so further decimals such as
            // "-0.500000" still match.
            EXPECT_EQ(xpath(sim, got.back(), k.check).substr(0, std::strlen(k.want)), k.want);
        }
    }
    // A channel that is negative as a signed number sends nothing.
    const size_t moves = ops(sim, "ContinuousMove").size();
    // 4294967295 is -1 as a signed 32-bit number, so it must be refused before anything is sent;
    // the unchanged count of moves confirms that.
    EXPECT_EQ(onvif_ptz_control(dev, R"({"ptz type":"normal","operation":"up","channel":4294967295,"speed":5})"), -12);
    EXPECT_EQ(ops(sim, "ContinuousMove").size(), moves);
}

TEST_F(OnvifCamera, ParameterPagesQueriedAndSet)
{
    OnvifSim sim(R"({"profiles": 1})");
    Client c;
    dev = onvif_create_device();
    ASSERT_EQ(login(dev, login_json(sim.port()), c), 0);
    ASSERT_TRUE(c.wait([&] { return c.has_status("success"); }));
    char buf[4096];
    // Four kinds of page go through the same entry point, and each answer carries its values in an
    // object named "data".
    for (const char* req : {R"({"type": "BaseParam"})", R"({"type": "LiveParam"})", R"({"type": "NetworkParam", "flag": 1})",
                            R"({"type": "GeneralParam", "flag": 1})"}) {
        SCOPED_TRACE(req);
        // Cleared for each request, so an answer left over from the previous one cannot pass the
        // check.
        std::memset(buf, 0, sizeof buf);
        ASSERT_EQ(onvif_query_param(dev, req, buf, sizeof buf), 0);
        Json::Value v = parse(buf);
        EXPECT_TRUE(v["data"].isObject()) << buf;
    }
    ASSERT_EQ(onvif_query_param(dev, R"({"type": "NetworkParam", "flag": 1})", buf, sizeof buf), 0);
    EXPECT_EQ(parse(buf)["data"]["IPAddr"].asString(), "192.168.1.10") << buf; // the simulator's interface
    // An answer too long for the buffer: -6, the buffer left alone.
    char tiny[8] = {'x'};
    // Eight bytes cannot hold the page. The result is -6, and the first byte shows that no cut-off
    // text was written.
    EXPECT_EQ(onvif_query_param(dev, R"({"type": "BaseParam"})", tiny, sizeof tiny), -6);
    EXPECT_EQ(tiny[0], 'x');
    // Sets, each checked in the request the camera received.
    ASSERT_EQ(onvif_set_param(dev, R"({"type": "LiveParam", "ChnName": "Gate", "ShowChnNameFlag": 1})", nullptr), 0);
    // A result of 0 alone would not show what was sent, so the text is read back from the request
    // that the simulator stored.
    auto osd = ops(sim, "SetOSD");
    ASSERT_FALSE(osd.empty());
    EXPECT_EQ(xpath(sim, osd.back(), "string(//*[local-name()='PlainText'])"), "Gate");
    // An address of more than four parts: its first four.
    ASSERT_EQ(onvif_set_param(dev, R"({"type": "NetworkParam", "IPAddr": "127.0.0.1.9", "NetMask": "255.0.0.0",
        "GateWay": "127.0.0.254", "dns1": "127.0.0.53", "Port": 554, "WebPort": 80, "NetworkMode": 2})", nullptr), 0);
    auto ip = ops(sim, "SetNetworkInterfaces");
    ASSERT_FALSE(ip.empty());
    EXPECT_EQ(xpath(sim, ip.back(), "string(//*[local-name()='Manual']/*[local-name()='Address'])"), "127.0.0.1");
    EXPECT_EQ(xpath(sim, ip.back(), "string(//*[local-name()='PrefixLength'])"), "8");
    ASSERT_EQ(onvif_set_param(dev, R"({"type": "Reboot"})", nullptr), 0);
    EXPECT_FALSE(ops(sim, "SystemReboot").empty());
    // An unknown type gives -1, unlike broken JSON, which gives -3.
    EXPECT_EQ(onvif_set_param(dev, R"({"type": "Nothing"})", nullptr), -1);
    char pages[256] = {};
    ASSERT_EQ(onvif_get_service_pages(dev, pages, sizeof pages), 0);
    EXPECT_TRUE(parse(pages)["SupportOSD"].asBool()) << pages;
    // The Upgrade read starts the camera's firmware upgrade and answers where
    // to upload.
    std::memset(buf, 0, sizeof buf);
    ASSERT_EQ(onvif_query_param(dev, R"({"type": "Upgrade"})", buf, sizeof buf), 0);
    // This query is not free of effects: each one starts an upgrade on the camera, so exactly one
    // request may be there.
    EXPECT_EQ(ops(sim, "StartFirmwareUpgrade").size(), 1u);
    EXPECT_EQ(parse(buf)["data"]["url"].asString(),
              "http://127.0.0.1:" + std::to_string(sim.port()) + "/upload/firmware") << buf;
    EXPECT_EQ(parse(buf)["data"]["UploadDelay"].asUInt64(), 5000u) << buf;
}

// A camera that refuses the firmware upgrade: the Upgrade read fails.
TEST_F(OnvifCamera, AnUpgradeReadOfACameraWithoutItFails)
{
    OnvifSim sim(R"({"profiles": 1, "firmware_upgrade": false})");
    Client c;
    dev = onvif_create_device();
    ASSERT_EQ(login(dev, login_json(sim.port()), c), 0);
    ASSERT_TRUE(c.wait([&] { return c.has_status("success"); }));
    char buf[1024] = {};
    // The camera answered with a fault: a refusal, not a silence.
    EXPECT_EQ(onvif_query_param(dev, R"({"type": "Upgrade"})", buf, sizeof buf), QT_PARAM_REFUSED);
    // A refused query leaves the buffer empty, so a caller that looks only at the text finds none.
    EXPECT_EQ(buf[0], 0);
}

// A camera whose video stalls while its device service answers: the stream
// opens again by itself, the device stays logged in with its one pull
// point and its motion comes at once; only a camera that stops answering
// is offline.
TEST_F(OnvifCamera, AStalledStreamOpensAgainAndTheCameraStaysOnline)
{
    Json::Value cfg;
    cfg["profiles"] = 1;
    cfg["cache"] = zt_test::cache_dir();
    // The peer sends 15 frames and then goes silent without closing, so the client has to notice
    // the stall by itself.
    cfg["rtsp_peer"]["frames"] = 15;
    cfg["rtsp_peer"]["after"] = "stall";
    OnvifSim sim(onvif_util::text(cfg));
    Client c;
    dev = onvif_create_device();
    ASSERT_EQ(login(dev, login_json(sim.port()), c), 0);
    ASSERT_TRUE(c.wait([&] { return c.has_status("success"); }));
    ASSERT_TRUE(wait_until([&] { return !ops(sim, "CreatePullPointSubscription").empty(); }, 20000));
    _preview_param_ pp{};
    pp.device = dev;
    pp.json = R"({"channel": 0})";
    pp.status_callback = &Client::on_stream;
    pp.picture_callback = &Client::on_picture;
    pp.user = &c;
    void* s = onvif_start_preview(&pp);
    ASSERT_NE(s, nullptr);
    // Stops the preview on every way out, a failed ASSERT included. It is declared after the
    // Client and the simulator, so it runs before either is destroyed.
    struct Stop {
        void* s;
        ~Stop() { onvif_stop_preview(s); }
    } stop{s};
    // Counts every PLAY, including the one of the first start, so 3 means the stream was opened
    // again twice. Records without an "rtsp" member give an empty text and are not counted.
    auto plays = [&] {
        int n = 0;
        for (const Json::Value& r : sim.requests())
            n += r["rtsp"].asString() == "PLAY";
        return n;
    };
    // Three stalls, each followed by a new PLAY of the same stream.
    EXPECT_TRUE(wait_until([&] { return plays() >= 3; }, 60000)) << plays();
    {
        std::lock_guard<std::mutex> l(c.m);
        // A single "success" and no "close" show that the stalls were handled as a matter of the
        // stream, without a new login.
        EXPECT_EQ(c.count_status("success"), 1);
        EXPECT_FALSE(c.has_status("close"));
    }
    EXPECT_EQ(ops(sim, "CreatePullPointSubscription").size(), 1u) << "the pull point was made again";
    // The clock starts before the command, so the measured time covers the whole way from the
    // camera to the client's callback.
    const auto asked = std::chrono::steady_clock::now();
    sim.command(R"({"motion": true})");
    ASSERT_TRUE(c.wait([&] { return c.report("MsgMotionAlarm") != nullptr; }, 10000));
    // The wait above allows 10 seconds, so motion that arrives late is reported here as too slow
    // and not as missing.
    EXPECT_LT(std::chrono::duration<double>(std::chrono::steady_clock::now() - asked).count(), 3.0);

    // Gone altogether: the device is offline.
    sim.command(R"({"drop": true})");
    EXPECT_TRUE(c.wait([&] { return c.has_status("close"); }, 30000));
}

// Discovery in the network namespace the program's main entered (lo with
// multicast and a second address): several cameras, each found once.
extern std::string g_devbackends_netns_error;

TEST(OnvifDiscovery, CamerasFoundOnceAndAStartStopsTheFirst)
{
    // A text in this variable means that the namespace could not be entered. The test is then
    // skipped, since its addresses exist only there.
    if (!g_devbackends_netns_error.empty())
        GTEST_SKIP() << "no network namespace here (" << g_devbackends_netns_error << ")";
    Json::Value matches(Json::arrayValue);
    for (int i = 0; i < 3; ++i) {
        Json::Value m;
        m["xaddrs"] = "http://10.30.0." + std::to_string(10 + i) + ":8" + std::to_string(i) + "/onvif/device_service";
        m["endpoint"] = "urn:uuid:cam-00000000000" + std::to_string(i);
        m["scopes"] = "onvif://www.onvif.org/name/cam" + std::to_string(i) + " onvif://www.onvif.org/hardware/H" +
                      std::to_string(i);
        m["delay"] = 0.05 * i;
        matches.append(m);
    }
    Json::Value cfg;
    cfg["discovery"]["matches"] = matches;
    OnvifSim sim(onvif_util::text(cfg));
    ASSERT_GT(sim.port(), 0);
    ZTOnvifSetSeachTimeout(1, 1, 1);

    // A null text marks the end of a search, any other text is one device. The two are kept apart,
    // so a test can wait for the end and then count.
    struct Found {
        std::mutex m;
        std::condition_variable cv;
        std::vector<Json::Value> devices;
        int ends = 0;
        static void on(const char* text, void* user)
        {
            auto* f = static_cast<Found*>(user);
            std::lock_guard<std::mutex> l(f->m);
            if (text)
                f->devices.push_back(parse(text));
            else
                ++f->ends;
            f->cv.notify_all();
        }
    } first, second;
    ASSERT_EQ(onvif_search_device_start("{}", &Found::on, &first), 0);
    // A second start ends the first: the first hears nothing more.
    ASSERT_EQ(onvif_search_device_start("{}", &Found::on, &second), 0);
    {
        std::unique_lock<std::mutex> l(second.m);
        // Waits for the end of the search and not for three devices, so a camera reported twice
        // would still be caught by the exact count below.
        ASSERT_TRUE(second.cv.wait_for(l, std::chrono::seconds(30), [&] { return second.ends == 1; }));
        ASSERT_EQ(second.devices.size(), 3u);
        std::vector<std::string> ips;
        for (auto& d : second.devices) {
            // The client reads these members by name, so each has to be there even when the camera
            // gave no value for it.
            for (const char* key : {"ip", "netmask", "gateway", "dns1", "dns2", "media port", "web port", "network mode",
                                    "device type", "device type ull", "device version", "device name", "mac addr",
                                    "channel number", "p2p id"}) {
                EXPECT_TRUE(d.isMember(key)) << key;
            }
            ips.push_back(d["ip"].asString());
        }
        // The answers may arrive in any order, so they are sorted before the comparison.
        std::sort(ips.begin(), ips.end());
        EXPECT_EQ(ips, (std::vector<std::string>{"10.30.0.10", "10.30.0.11", "10.30.0.12"}));
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    {
        std::lock_guard<std::mutex> l(first.m);
        // A search that is replaced does not report its end either, so a caller must not wait for
        // one after starting another.
        EXPECT_EQ(first.ends, 0);
    }
    // A stop after the end, and a stop of a running search, free what they
    // hold (the leak check of the sanitizer run sees it).
    EXPECT_EQ(onvif_search_device_stop(), 0);
    Found third;
    ASSERT_EQ(onvif_search_device_start("{}", &Found::on, &third), 0);
    // This stop comes while the search is running, and like the replaced search it gives no end
    // callback.
    EXPECT_EQ(onvif_search_device_stop(), 0);
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    std::lock_guard<std::mutex> l(third.m);
    EXPECT_EQ(third.ends, 0);
}

// Two hundred login, play and logout cycles over four cameras, one thread
// each; a watchdog fails a cycle that hangs instead of the whole run.
TEST(OnvifStress, LoginPlayLogoutCyclesOverFourCameras)
{
    constexpr int kCameras = 4, kCycles = 50;
    std::vector<std::unique_ptr<OnvifSim>> sims;
    for (int i = 0; i < kCameras; ++i) {
        // Each worker has a camera of its own, so a failure in one cannot disturb the logins of
        // another.
        sims.emplace_back(new OnvifSim(camera_config(1)));
        ASSERT_GT(sims.back()->port(), 0);
    }
    std::atomic<int> done{0}, failures{0};
    // Advances only when a cycle has run to its end, which is what the watchdog looks at; a cycle
    // whose login failed does not count.
    std::atomic<int64_t> progress{0};
    std::atomic<bool> stop{false};
    std::thread watchdog([&] {
        // No real count is -1, so the first look always registers as a change and starts the
        // clock.
        int64_t last = -1;
        auto lastChange = std::chrono::steady_clock::now();
        while (!stop.load()) {
            std::this_thread::sleep_for(std::chrono::milliseconds(200));
            if (progress.load() != last) {
                last = progress.load();
                lastChange = std::chrono::steady_clock::now();
            } else if (std::chrono::steady_clock::now() - lastChange > std::chrono::seconds(90)) {
                ADD_FAILURE() << "no cycle finished for 90 s: a hang";
                // A hung worker could never be joined, so the program is ended here after the
                // failure has been printed.
                std::abort();
            }
        }
    });
    std::vector<std::thread> workers;
    for (int i = 0; i < kCameras; ++i) {
        // The index is captured by value because the loop goes on changing it. Everything else is
        // captured by reference and has to live until the joins below.
        workers.emplace_back([&, i] {
            // One device serves all cycles of its worker, so logging in again after a logout is
            // tested as well.
            void* dev = onvif_create_device();
            for (int n = 0; n < kCycles; ++n) {
                Client c;
                if (login(dev, login_json(sims[i]->port()), c) != 0 ||
                    !c.wait([&] { return c.has_status("success"); }, 30000)) {
                    ++failures;
                    continue;
                }
                _preview_param_ pp{};
                pp.device = dev;
                pp.json = R"({"channel": 0})";
                pp.status_callback = &Client::on_stream;
                pp.picture_callback = &Client::on_picture;
                pp.user = &c;
                void* s = onvif_start_preview(&pp);
                if (!s || !c.wait([&] { return c.has_stream("open stream success"); }, 30000))
                    ++failures;
                // Every other cycle logs out with the stream still open.
                if (s && n % 2 == 0)
                    onvif_stop_preview(s);
                // Has to come before this cycle's Client goes out of scope, because the device
                // calls back into it until the logout returns.
                onvif_device_logout(dev);
                ++done;
                ++progress;
            }
            onvif_destroy_device(dev);
        });
    }
    for (auto& w : workers)
        w.join();
    // Set only after the workers have been joined, so the watchdog guards the joins too. It sees
    // the flag within about 200 ms.
    stop = true;
    watchdog.join();
    // 4 cameras times 50 cycles is 200. A failed login lowers this count, while a stream that did
    // not open shows only in failures.
    EXPECT_EQ(done.load(), kCameras * kCycles);
    EXPECT_EQ(failures.load(), 0);
}
