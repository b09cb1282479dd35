// The maker's backend against the device simulator on loopback, through the
// real network SDK and player: login statuses, login reply, status requests,
// reports and their summaries, live preview into an X window.
#include "ztbackend_util.h"

#include "qt_sdk_wrapper.h"
#include "zt_sdk_wrapper.h"
#include "ztdevbase.h"
#include "ztdevevents.h"

#include "ZTNet.h"
#include "ZTPlay.h"

#include "zt_devsim/devsim.h"
#include "zt_devsim/profiles.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <set>
#include <sstream>
#include <thread>

using namespace std::chrono_literals;
using zttest::Recorder;

namespace {

// The SDK start-up sits in a constructor so that one static object can run it. There is no
// destructor, so neither library is shut down by this code when the process ends.
struct SdkOnce {
    SdkOnce()
    {
        ZTNetInit();
        // Start-up of the player library comes after the network SDK, and both must be done before
        // a test logs in or previews. The return values are not looked at, so a failed start shows
        // up only later, as a failing test.
        ZTPlayInitPlayLib(4, 0, nullptr);
    }
};

void sdk_init()
{
    // A function-local static is built on the first call and later calls skip it, so every test
    // can call this freely. C++ makes that first construction thread-safe.
    static SdkOnce once;
}

// Builds the JSON login request by joining strings. Nothing is escaped, so user, password and
// extra must not carry quotes or backslashes meant as plain text. extra is pasted in after the
// password value and has to start with its own comma, as in `, "enable_http_check": true`.
std::string connect_request(const zt_devsim::Device& dev, const std::string& extra = "",
                            const std::string& password = "")
{
    // Leaving out the password means the device's configured one, so a caller passes a password
    // only to send a different one.
    std::string pw = password.empty() ? dev.config().password : password;
    return R"({"ip or id": "127.0.0.1", "media port": )" + std::to_string(dev.port()) + R"(, "user": ")" +
           dev.config().user + R"(", "password": ")" + pw + "\"" + extra + "}";
}

// One device of the backend, logged in with the recorder's callbacks.
struct Login {
    void* device = qt_create_device(VendorType_ZT);
    Recorder rec;
    int result = 0;
    Login(const std::string& request)
    {
        sdk_init();
        // The address of rec goes along as the user pointer, which ties the callbacks to this
        // object. A Login therefore has to stay at one address for as long as the device exists.
        result = qt_device_login(VendorType_ZT, device, request.c_str(), &Recorder::on_status, &Recorder::on_report,
                                 &Recorder::on_binary, &rec);
    }
    // The destructor body runs before the members are destroyed, so the device is gone while rec
    // still exists. In the tests the simulator is declared before the Login, so it in turn
    // outlives the client.
    ~Login() { qt_destroy_device(VendorType_ZT, device); }
};

// Computes the login reply the backend should give for a profile, walking the simulator's own
// field list so that a field added there is checked too. The values come through at(), so a
// profile that lacks a listed key throws instead of comparing against a default.
Json::Value expected_reply(const zt_devsim::Profile& p, uint32_t session_word)
{
    Json::Value r(Json::objectValue);
    for (const zt_devsim::InfoField& f : zt_devsim::info_fields()) {
        Json::Value v;
        if (f.type == zt_devsim::InfoField::Text) {
            v = p.texts.at(f.key);
        } else if (f.type == zt_devsim::InfoField::Words8) {
            v = Json::Value(Json::arrayValue);
            for (uint32_t w : p.words.at(f.key))
                v.append(w);
        } else {
            v = Json::UInt64(p.numbers.at(f.key));
        }
        // The session word is granted at login and is not part of the profile, so the caller
        // supplies it and it replaces the profile's number.
        if (f.key == "UserKey")
            v = session_word;
        // An id counts only if its first character is a letter or digit: "A1" stays as it is,
        // while "-A1" is expected as an empty string. The cast to uint8_t matters because isalnum
        // is undefined for negative char values.
        if (f.key == "p2pId" && !p.texts.at(f.key).empty() && !std::isalnum(uint8_t(p.texts.at(f.key)[0])))
            v = "";
        // Type 52 is expected to be reported as 50 with an additional flag UI52Type set to true.
        // For other types the flag is absent, not false, and the caller checks its presence
        // separately.
        if (f.key == "UiType" && v.asUInt() == 52) {
            v = 50;
            r["UI52Type"] = true;
        }
        // A key with a dot describes a member of a nested object: "a.b" ends up as r["a"]["b"].
        // The split is at the first dot only, so there is a single level of nesting.
        const size_t dot = f.key.find('.');
        if (dot == std::string::npos)
            r[f.key] = v;
        else
            r[f.key.substr(0, dot)][f.key.substr(dot + 1)] = v;
    }
    return r;
}

// Numbers compared by value whatever their JSON integer kind.
bool same(const Json::Value& a, const Json::Value& b)
{
    // Arrays are walked element by element because JsonCpp's own == on arrays would again compare
    // the integer kinds. The sizes are checked first, so the loop cannot run past the end of b.
    if (a.isArray() && b.isArray()) {
        if (a.size() != b.size())
            return false;
        for (Json::ArrayIndex i = 0; i < a.size(); ++i)
            if (!same(a[i], b[i]))
                return false;
        return true;
    }
    // JsonCpp treats a signed 5 and an unsigned 5 as different under ==, and parsed text may hold
    // another kind than the expected value built here. Booleans are not integral to JsonCpp, so
    // true does not equal 1 and falls through to the strict comparison.
    if (a.isIntegral() && b.isIntegral())
        return a.asLargestInt() == b.asLargestInt();
    return a == b;
}

} // namespace

// ---------------------------------------------------------------------------- login statuses

TEST(ZtBackendLogin, PrivateProtocolStatusesInOrder)
{
    struct Case {
        const char* name;
        uint16_t device_code;   // the device's login answer (0 accepts)
        std::vector<std::string> words; // the statuses up to the first refusal or success
    } cases[] = {
        // The device refuses the first-message probe as an unknown user and the
        // SDK logs in again at once: two connect attempts before the answer.
        {"accepted", 0, {"connecting", "connecting", "success"}},
        {"user logged in", 10, {"connecting", "user logined"}},
        {"wrong password", 12, {"connecting", "connecting", "user or password error"}},
        {"ip filter", 13, {"connecting", "ip filter"}},
        {"user disabled", 14, {"connecting", "user disabled"}},
        {"force change password", 15, {"connecting", "force change password"}},
        {"force close browser", 16, {"connecting", "force close brower"}},
        {"no right", 50, {"connecting", "user no right"}},
        {"max user", 66, {"connecting", "max user"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The braces in DeviceConfig{} keep this line an object definition; with round brackets
        // C++ would read it as a function declaration. A new device for every row also keeps one
        // row's connections out of the next.
        zt_devsim::Device dev(zt_devsim::DeviceConfig{});
        zt_devsim::Faults f;
        f.login_result = c.device_code;
        // The faults have to be set before the login starts, since the first connection must
        // already meet them.
        dev.set_faults(f);
        Login login(connect_request(dev));
        ASSERT_EQ(login.result, 0);
        ASSERT_TRUE(login.rec.wait_status(c.words.back()));
        std::vector<std::string> words = login.rec.status_words();
        // Statuses that arrive after the expected ones are cut off, so they do not fail the test.
        // The min keeps a list that is too short at its own length, so a missing status still
        // shows as a difference instead of being padded with empty words.
        words.resize(std::min(words.size(), c.words.size()));
        EXPECT_EQ(words, c.words);
        // Every message is exactly {"status": word}.
        std::lock_guard<std::mutex> lk(login.rec.mu);
        for (const Json::Value& s : login.rec.statuses)
            EXPECT_EQ(s.getMemberNames(), std::vector<std::string>{"status"}) << zttest::compact(s);
    }
}

// Drops the connection of a logged-in device and expects the client to come back by itself, with
// the success reported a second time through the same callback.
TEST(ZtBackendLogin, CloseAndReconnectionRepeatTheSuccess)
{
    zt_devsim::Device dev(zt_devsim::DeviceConfig{});
    Login login(connect_request(dev));
    ASSERT_TRUE(login.rec.wait_status("success"));
    dev.drop_connections();
    // wait_status("success") would be satisfied at once by the first login, so the successes are
    // counted and the wait ends at the second. The comparison adds 0 or 1 per message.
    ASSERT_TRUE(login.rec.wait([&] {
        int n = 0;
        for (const auto& s : login.rec.statuses)
            n += s["status"].asString() == "success";
        return n >= 2;
    }, 30s));
    // The first login shows two connection attempts and the reconnection only one. The list is
    // compared without trimming, so an additional status recorded by then fails the test.
    const std::vector<std::string> want = {"connecting", "connecting", "success", "close", "connecting", "success"};
    EXPECT_EQ(login.rec.status_words(), want);
}

// Calls the zt_ functions directly and pins their error codes: -3 for text that is not JSON, -4
// for a null device, -1 when the connection cannot be started.
TEST(ZtBackendLogin, RequestErrorsAndRefusedStart)
{
    sdk_init();
    void* device = zt_create_device();
    Recorder rec;
    EXPECT_EQ(zt_device_login(device, "not json", &Recorder::on_status, &Recorder::on_report, &rec), -3);
    EXPECT_EQ(zt_device_login(nullptr, "{}", nullptr, nullptr, nullptr), -4);
    // A port the SDK refuses: no connection, no callback later.
    EXPECT_EQ(zt_device_login(device, R"({"ip or id": "127.0.0.1", "media port": 70000})", &Recorder::on_status,
                              &Recorder::on_report, &rec),
              -1);
    // That no callback comes can only be tested by giving one time to arrive before looking at the
    // recorder.
    std::this_thread::sleep_for(200ms);
    EXPECT_TRUE(rec.status_words().empty());
    // Logging out succeeds even though no login was ever established on this device; only the null
    // handle is an error.
    EXPECT_EQ(zt_device_logout(device), 0);
    EXPECT_EQ(zt_device_logout(nullptr), -4);
    zt_destroy_device(device);
}

TEST(ZtBackendLogin, HttpApiSuccessCarriesInfoAndChannelStates)
{
    zt_devsim::Profile p = zt_devsim::make_profile("http");
    auto dev = zt_devsim::start_profile_device(p);
    Login login(connect_request(*dev, R"(, "enable_http_check": true)"));
    ASSERT_TRUE(login.rec.wait_status("success", 30s));
    Json::Value success;
    {
        // Callbacks may still add messages from another thread, so the list is read under the
        // recorder's mutex. The success is copied out, which lets the checks below run without the
        // lock.
        std::lock_guard<std::mutex> lk(login.rec.mu);
        ASSERT_EQ(login.rec.statuses.front()["status"].asString(), "connecting");
        for (const auto& s : login.rec.statuses)
            if (s["status"] == "success")
                success = s;
    }
    const Json::Value& info = success["info"];
    ASSERT_TRUE(info.isObject()) << zttest::compact(success);
    EXPECT_EQ(info["real_ip_or_id"].asString(), "127.0.0.1");
    EXPECT_EQ(info["ip"].asString(), "127.0.0.1");
    EXPECT_EQ(info["port"].asInt(), dev->port());
    EXPECT_EQ(info["is_https"].asInt(), 1); // the SDK tries HTTPS first on a port of its own
    EXPECT_FALSE(info["token"].asString().empty());
    EXPECT_FALSE(info["cookie"].asString().empty());
    // device_info and channel_info are strings that themselves contain JSON. Both sides are parsed
    // before comparing, so spacing and member order do not matter.
    EXPECT_EQ(zttest::parse(info["device_info"].asString()), zttest::parse(p.http_device_info));
    EXPECT_EQ(zttest::parse(info["channel_info"].asString()), zttest::parse(p.http_channel_info));
    // The channel information's connect states: CH1 online, CH2 asleep.
    ASSERT_TRUE(login.rec.wait([&] {
        for (const auto& r : login.rec.reports)
            if (r.first == "ZTSDKChannelStatusEx")
                return true;
        return false;
    }));
    // The two entries follow the channel order of the profile: the online channel is reported as 1
    // and the sleeping one as 3, so "online" is a state number here and not a yes or no.
    EXPECT_EQ(login.rec.reports_named("ZTSDKChannelStatusEx").front(), zttest::parse(R"([{"online":1},{"online":3}])"));
}

TEST(ZtBackendLogin, HttpApiFirstLogin)
{
    zt_devsim::Profile p = zt_devsim::make_profile("http");
    auto dev = zt_devsim::start_profile_device(p);
    zt_devsim::HttpFaults f;
    f.first_login = true;
    dev->set_http_faults(f);
    Login login(connect_request(*dev, R"(, "enable_http_check": true)"));
    ASSERT_TRUE(login.rec.wait_status("first_login_flag", 30s));
    std::lock_guard<std::mutex> lk(login.rec.mu);
    for (const auto& s : login.rec.statuses)
        if (s["status"] == "first_login_flag") {
            EXPECT_TRUE(s["info"].isObject()) << zttest::compact(s);
            // On a first login the connection details are delivered but the device information is
            // not, which is what sets this message apart from a success.
            EXPECT_FALSE(s["info"].isMember("device_info"));
        }
}

TEST(ZtBackendLogin, HttpApiRefusals)
{
    const struct {
        const char* error_code;
        const char* word;
    } cases[] = {{"login_failed_or_block", "login_failed_or_block"}, {"illegal_param", "illegal_param"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.word);
        auto dev = zt_devsim::start_profile_device(zt_devsim::make_profile("http"));
        zt_devsim::HttpFaults f;
        f.login_error = c.error_code;
        dev->set_http_faults(f);
        Login login(connect_request(*dev, R"(, "enable_http_check": true)"));
        ASSERT_TRUE(login.rec.wait_status(c.word, 30s));
        std::vector<Json::Value> got;
        {
            std::lock_guard<std::mutex> lk(login.rec.mu);
            got.assign(login.rec.statuses.begin(), login.rec.statuses.begin() + 2);
        }
        // Whole messages are compared instead of only their words, so a refusal that carried an
        // additional member such as "info" would fail.
        const std::vector<Json::Value> want = {zttest::parse(R"({"status":"connecting"})"),
                                               zttest::parse(std::string(R"({"status":")") + c.word + "\"}")};
        EXPECT_EQ(got, want);
    }
}

// The stream protocol of an HTTP-API camera reports JSON texts of its own,
// passed to the session's status callback unchanged.
TEST(ZtBackendLogin, HttpApiPreviewStatusTexts)
{
    auto dev = zt_devsim::start_profile_device(zt_devsim::make_profile("http"));
    Login login(connect_request(*dev, R"(, "enable_http_check": true)"));
    ASSERT_TRUE(login.rec.wait_status("success", 30s));
    // The preview gets a recorder of its own, so its texts are not mixed with the login's
    // statuses. It must outlive the preview, which is why the session is stopped before the test
    // ends.
    Recorder session;
    _preview_param_ pp;
    // Members not set below are left as zero or null, so the preview starts without a value for
    // them instead of with whatever was on the stack.
    std::memset(&pp, 0, sizeof pp);
    pp.device = login.device;
    pp.json = R"({"channel": 0, "stream type": "sub stream"})";
    pp.status_callback = &Recorder::on_status;
    pp.user = &session;
    void* s = qt_start_preview(VendorType_ZT, &pp);
    ASSERT_NE(s, nullptr);
    EXPECT_TRUE(session.wait_status("open stream success", 20s)) << ::testing::PrintToString(session.status_words());
    EXPECT_EQ(qt_stop_preview(VendorType_ZT, s), 0);
}

// A device that forbids the address answers with its record: a report, no status.
TEST(ZtBackendLogin, ForbiddenAddressIsAReport)
{
    zt_devsim::Device dev(zt_devsim::DeviceConfig{});
    zt_devsim::Faults f;
    f.login_result = 18;
    f.lock_limit = 3;
    dev.set_faults(f);
    Login login(connect_request(dev));
    ASSERT_TRUE(login.rec.wait([&] {
        for (const auto& r : login.rec.reports)
            if (r.first == "ZTNetMsgLoginForbidIP")
                return true;
        return false;
    }));
    const Json::Value r = login.rec.reports_named("ZTNetMsgLoginForbidIP").front();
    EXPECT_EQ(r["times"].asInt(), 5);
    EXPECT_EQ(r["Year"].asInt(), 2026);
    EXPECT_EQ(r["Month"].asInt(), 12);
    EXPECT_EQ(r["mac"].asString(), dev.config().mac);
    EXPECT_EQ(r["serialNumber"].asString(), dev.config().serial);
    EXPECT_EQ(r["loginlimitcount"].asInt(), 3) << "the word after the 32 bytes of the serial number";
    // The number of connection attempts is left open, but no other word may appear: the refusal is
    // seen only as a report.
    for (const std::string& w : login.rec.status_words())
        EXPECT_EQ(w, "connecting");
}

// The facade posts every status as event 1000 to its receiver.
namespace {
// Collects the facade's events in the test's thread. Qt delivers posted events in the thread the
// receiver lives in, so the list needs no lock, but nothing arrives unless that thread processes
// events through pump().
class Receiver : public QObject {
public:
    std::vector<std::pair<int, std::string>> events;
    void customEvent(QEvent* e) override
    {
        auto* d = dynamic_cast<QDevDataEvent*>(e);
        // The text is copied because Qt deletes a posted event after delivery. An event of another
        // class, or one without data, is still recorded with an empty text, so its type remains
        // visible.
        events.emplace_back(int(e->type()), d && d->GetData() ? d->GetData() : "");
    }
    // Stands in for the event loop a test does not have: it processes events in slices of up to 20
    // ms until the condition holds or the time is up. A plain sleep would leave the posted events
    // in the queue.
    bool pump(const std::function<bool()>& ready, std::chrono::milliseconds timeout = 20s)
    {
        QElapsedTimer t;
        t.start();
        while (!ready() && t.elapsed() < timeout.count()) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
            std::this_thread::sleep_for(5ms);
        }
        // The condition is evaluated once more, so events delivered in the last round still count
        // even when the timeout has just passed.
        return ready();
    }
    std::vector<Json::Value> of(int type)
    {
        std::vector<Json::Value> out;
        for (const auto& e : events)
            if (e.first == type)
                out.push_back(zttest::parse(e.second));
        return out;
    }
};
} // namespace

TEST(ZtBackendLogin, StatusesReachTheFacadeReceiverAsEvent1000)
{
    sdk_init();
    zt_devsim::Device dev(zt_devsim::DeviceConfig{});
    Receiver receiver;
    devBase* facade = devBase::createDev(VendorType_ZT);
    ASSERT_NE(facade->deviceHandle(), nullptr);
    // params.json is only a pointer into this string, so the request needs a named variable; the
    // pointer into a temporary would dangle after its statement.
    const std::string req = connect_request(dev);
    _Connect_Params_ params;
    params.receiver = &receiver;
    params.json = req.c_str();
    facade->startConnect(params);
    ASSERT_TRUE(receiver.pump([&] { return receiver.of(DevEvent_ConnectStatus).size() >= 3; }));
    const std::vector<Json::Value> want = {zttest::parse(R"({"status":"connecting"})"),
                                           zttest::parse(R"({"status":"connecting"})"),
                                           zttest::parse(R"({"status":"success"})")};
    EXPECT_EQ(receiver.of(DevEvent_ConnectStatus), want);
    int channels = 0, analog = 0;
    EXPECT_TRUE(facade->getchNums(channels, analog));
    EXPECT_EQ(channels, dev.config().channels);
    // The connection is ended before the facade is destroyed, and both happen while the receiver
    // still exists.
    facade->stopConnect();
    devBase::destroyDev(&facade);
}

// Each login outcome of the simulator, as the status callback of the backend
// sees it and as event 1000 at the facade's receiver: the same texts, in order.
TEST(ZtBackendLogin, EveryOutcomeAtTheCallbackAndAsEvent1000)
{
    sdk_init();
    struct Case {
        const char* name;
        const char* profile;        // null: a plain private-protocol device
        uint16_t device_code;       // private-protocol refusal (0 accepts)
        const char* http_error;     // HTTP-API refusal ("" accepts)
        bool first_login;
        bool reconnect;             // the device drops the connection after the success
        std::vector<std::string> words;
        // An empty list means that no message of the row may have members besides "status";
        // otherwise the last message's "info" must have exactly these keys.
        std::vector<std::string> info; // the keys of the last message's "info"
    } cases[] = {
        {"accepted", nullptr, 0, "", false, false, {"connecting", "connecting", "success"}, {}},
        {"close and reconnection", nullptr, 0, "", false, true,
         {"connecting", "connecting", "success", "close", "connecting", "success"}, {}},
        {"user logged in", nullptr, 10, "", false, false, {"connecting", "user logined"}, {}},
        {"no such user", nullptr, 11, "", false, false, {"connecting", "connecting", "user or password error"}, {}},
        {"wrong password", nullptr, 12, "", false, false, {"connecting", "connecting", "user or password error"}, {}},
        {"ip filter", nullptr, 13, "", false, false, {"connecting", "ip filter"}, {}},
        {"user disabled", nullptr, 14, "", false, false, {"connecting", "user disabled"}, {}},
        {"force change password", nullptr, 15, "", false, false, {"connecting", "force change password"}, {}},
        {"force close browser", nullptr, 16, "", false, false, {"connecting", "force close brower"}, {}},
        {"no right", nullptr, 50, "", false, false, {"connecting", "user no right"}, {}},
        {"max user", nullptr, 66, "", false, false, {"connecting", "max user"}, {}},
        {"http success", "http", 0, "", false, false, {"connecting", "success"},
         {"real_ip_or_id", "ip", "port", "is_https", "password_enc", "support_recover_password",
          "use_recover_password", "token", "cookie", "username", "device_info", "channel_info"}},
        {"http first login", "http", 0, "", true, false, {"connecting", "first_login_flag"},
         {"real_ip_or_id", "ip", "port", "is_https", "password_enc", "support_recover_password",
          "use_recover_password", "token", "cookie", "username"}},
        {"http blocked", "http", 0, "login_failed_or_block", false, false, {"connecting", "login_failed_or_block"}, {}},
        {"http illegal parameter", "http", 0, "illegal_param", false, false, {"connecting", "illegal_param"}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The same scenario twice: the backend's callback, then the facade.
        std::vector<std::vector<Json::Value>> seen;
        for (int through_facade = 0; through_facade < 2; ++through_facade) {
            // Each run gets its own device, so the second one does not meet connections or
            // sessions left by the first. It is declared outside the branches and so outlives the
            // client in either of them.
            std::unique_ptr<zt_devsim::Device> dev;
            if (c.profile) {
                dev = zt_devsim::start_profile_device(zt_devsim::make_profile(c.profile));
                zt_devsim::HttpFaults f;
                f.first_login = c.first_login;
                f.login_error = c.http_error;
                dev->set_http_faults(f);
            } else {
                dev = std::make_unique<zt_devsim::Device>(zt_devsim::DeviceConfig{});
                zt_devsim::Faults f;
                f.login_result = c.device_code;
                dev->set_faults(f);
            }
            const std::string req = connect_request(*dev, c.profile ? R"(, "enable_http_check": true)" : "");
            const size_t n = c.words.size();
            std::vector<Json::Value> got;
            if (!through_facade) {
                Login login(req);
                ASSERT_EQ(login.result, 0);
                if (c.reconnect) {
                    ASSERT_TRUE(login.rec.wait_status("success", 30s));
                    // The drop must wait for the success; earlier, it would interrupt the login
                    // itself and change the order of the statuses.
                    dev->drop_connections();
                }
                // The wait is for a number of messages, not for the last word, because in the
                // reconnection row "success" occurs twice and the first one would end the wait
                // after three of the six messages.
                ASSERT_TRUE(login.rec.wait([&] { return login.rec.statuses.size() >= n; }, 30s))
                    << ::testing::PrintToString(login.rec.status_words());
                std::lock_guard<std::mutex> lk(login.rec.mu);
                got.assign(login.rec.statuses.begin(), login.rec.statuses.begin() + n);
            } else {
                Receiver receiver;
                devBase* facade = devBase::createDev(VendorType_ZT);
                _Connect_Params_ params;
                params.receiver = &receiver;
                params.json = req.c_str();
                facade->startConnect(params);
                if (c.reconnect) {
                    ASSERT_TRUE(receiver.pump([&] { return receiver.of(DevEvent_ConnectStatus).size() >= 3; }, 30s));
                    dev->drop_connections();
                }
                // The result is kept and asserted only after the facade is stopped and destroyed.
                // ASSERT_TRUE returns from the test on failure, and asserting here would leave the
                // facade connected to a receiver that is going away.
                const bool arrived = receiver.pump([&] { return receiver.of(DevEvent_ConnectStatus).size() >= n; }, 30s);
                got = receiver.of(DevEvent_ConnectStatus);
                facade->stopConnect();
                devBase::destroyDev(&facade);
                ASSERT_TRUE(arrived) << got.size();
                // Events beyond the expected ones are dropped, as the callback run does by copying
                // only the first n messages.
                got.resize(n);
            }
            std::vector<std::string> words;
            for (const Json::Value& m : got)
                words.push_back(m["status"].asString());
            EXPECT_EQ(words, c.words) << (through_facade ? "event 1000" : "status callback");
            const Json::Value& last = got.back();
            if (c.info.empty()) {
                for (const Json::Value& m : got)
                    EXPECT_EQ(m.getMemberNames(), std::vector<std::string>{"status"}) << zttest::compact(m);
            } else {
                std::vector<std::string> keys = c.info;
                // getMemberNames() returns the keys in sorted order, so the table may list them in
                // a readable order and is sorted here to match.
                std::sort(keys.begin(), keys.end());
                EXPECT_EQ(last["info"].getMemberNames(), keys) << zttest::compact(last);
                EXPECT_EQ(last["info"]["port"].asInt(), dev->port());
            }
            seen.push_back(got);
        }
        // Token, cookie and port are the simulator's own per run; all else is equal.
        ASSERT_EQ(seen.size(), 2u);
        for (auto& run : seen)
            for (Json::Value& m : run)
                if (m.isMember("info"))
                    for (const char* k : {"token", "cookie", "port"})
                        m["info"].removeMember(k);
        EXPECT_EQ(seen[0], seen[1]);
    }
}

// ---------------------------------------------------------------------------- login reply

TEST(ZtBackendLoginReply, EveryKeyFromTheProfile)
{
    for (const std::string& name : zt_devsim::profile_names()) {
        SCOPED_TRACE(name);
        zt_devsim::Profile p = zt_devsim::make_profile(name);
        auto dev = zt_devsim::start_profile_device(p);
        Login login(connect_request(*dev, p.http ? R"(, "enable_http_check": true)" : ""));
        ASSERT_TRUE(login.rec.wait_status("success", 30s));
        // The simulator's login record supplies the session word for a private-protocol device; an
        // HTTP profile is expected to show 0. The success has been awaited, so the list of logins
        // has an entry to read.
        const uint32_t word = p.http ? 0 : dev->logins().back().granted_session_word;
        std::vector<char> buffer(64 * 1024);
        ASSERT_EQ(qt_get_login_rsp(VendorType_ZT, login.device, buffer.data(), int(buffer.size())), 0);
        const Json::Value got = zttest::parse(buffer.data());
        const Json::Value want = expected_reply(p, word);
        // The loop follows the expected keys, so a key that is missing from the reply compares as
        // null and fails, while additional keys in the reply go unnoticed.
        for (const std::string& key : want.getMemberNames()) {
            if (want[key].isObject()) {
                for (const std::string& m : want[key].getMemberNames())
                    EXPECT_TRUE(same(got[key][m], want[key][m])) << key << "." << m << ": " << zttest::compact(got[key][m])
                                                                << " want " << zttest::compact(want[key][m]);
            } else {
                EXPECT_TRUE(same(got[key], want[key])) << key << ": " << zttest::compact(got[key]) << " want "
                                                       << zttest::compact(want[key]);
            }
        }
        // Because the loop above ignores additional keys, an unwanted UI52Type has to be looked
        // for explicitly.
        EXPECT_EQ(got.isMember("UI52Type"), want.isMember("UI52Type"));
        EXPECT_EQ(qt_get_device_type(VendorType_ZT, login.device), int(p.kind()));
        EXPECT_EQ(qt_get_channel_number(VendorType_ZT, login.device), p.channels());
    }
}

// Before a login the reply already has its full set of keys, with zeros, empty strings and
// eight-element arrays of zeros, so a caller can read a key without checking for it first.
TEST(ZtBackendLoginReply, BeforeLoginZeroAndBufferRule)
{
    sdk_init();
    void* device = zt_create_device();
    std::vector<char> buffer(64 * 1024);
    ASSERT_EQ(zt_get_login_rsp(device, buffer.data(), int(buffer.size())), 0);
    const Json::Value got = zttest::parse(buffer.data());
    for (const zt_devsim::InfoField& f : zt_devsim::info_fields()) {
        const size_t dot = f.key.find('.');
        // got is const, so looking up an absent key yields null instead of inserting it, and null
        // fails the checks for text, array and number alike.
        const Json::Value& v = dot == std::string::npos ? got[f.key] : got[f.key.substr(0, dot)][f.key.substr(dot + 1)];
        if (f.type == zt_devsim::InfoField::Text)
            EXPECT_EQ(v, Json::Value("")) << f.key;
        else if (f.type == zt_devsim::InfoField::Words8)
            EXPECT_EQ(zttest::compact(v), "[0,0,0,0,0,0,0,0]") << f.key;
        else
            EXPECT_TRUE(v.isIntegral() && v.asLargestInt() == 0) << f.key << " " << zttest::compact(v);
    }
    // A buffer exactly as long as the text has no room for its zero.
    const std::string text = buffer.data();
    std::vector<char> exact(text.size(), 'x');
    EXPECT_EQ(zt_get_login_rsp(device, exact.data(), int(exact.size())), -6);
    // The refused call must leave the buffer as it was; the filler 'x' shows that no partial text
    // was written.
    EXPECT_EQ(exact[0], 'x');
    // One byte more is enough: a text of n characters needs n + 1 bytes, the last for the
    // terminating zero.
    std::vector<char> fits(text.size() + 1, 'x');
    EXPECT_EQ(zt_get_login_rsp(device, fits.data(), int(fits.size())), 0);
    EXPECT_EQ(std::string(fits.data()), text);
    EXPECT_EQ(zt_get_login_rsp(nullptr, fits.data(), int(fits.size())), -4);
    // These two return the value itself, so their error is -1 and not the -4 of the calls that
    // return a status.
    EXPECT_EQ(zt_get_device_type(nullptr), -1);
    EXPECT_EQ(zt_get_channel_number(nullptr), -1);
    zt_destroy_device(device);
}

// ---------------------------------------------------------------------------- status requests

TEST(ZtBackendStatusRequests, PerDeviceKind)
{
    struct Case {
        const char* profile;
        const char* extra;
        std::vector<uint16_t> requests;
        bool initial_status; // "ZTSDKChannelStatus" all online right after the login
    } cases[] = {
        {"nvr", "", {611, 610, 612, 613}, false},
        {"dvr6", "", {611, 610}, false},
        {"ipc", "", {610}, true},
        {"fisheye", "", {610}, true},
        {"nvr", R"(, "disable auto send msg": true)", {}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.profile) + c.extra);
        zt_devsim::Profile p = zt_devsim::make_profile(c.profile);
        auto dev = zt_devsim::start_profile_device(p);
        Login login(connect_request(*dev, c.extra));
        ASSERT_TRUE(login.rec.wait_status("success"));
        if (!c.requests.empty())
            ASSERT_TRUE(dev->wait([&] { return zt_devsim::status_requests(*dev).size() >= c.requests.size(); }, 10s));
        else
            std::this_thread::sleep_for(500ms);
        EXPECT_EQ(zt_devsim::status_requests(*dev), c.requests);
        if (c.initial_status) {
            ASSERT_TRUE(login.rec.wait([&] {
                for (const auto& r : login.rec.reports)
                    if (r.first == "ZTSDKChannelStatusEx")
                        return true;
                return false;
            }));
            // The same states are expected in two forms, with true in the plain report and 1 in
            // the Ex report. For two channels that is [{"online":true},{"online":true}] and
            // [{"online":1},{"online":1}].
            Json::Value on(Json::arrayValue), on1(Json::arrayValue);
            for (int i = 0; i < p.channels(); ++i) {
                on.append(zttest::parse(R"({"online":true})"));
                on1.append(zttest::parse(R"({"online":1})"));
            }
            EXPECT_EQ(login.rec.reports_named("ZTSDKChannelStatus").front(), on);
            EXPECT_EQ(login.rec.reports_named("ZTSDKChannelStatusEx").front(), on1);
        } else if (std::string(c.profile) == "nvr" && !c.requests.empty()) {
            // The recorder's own channel status answers instead: all online.
            ASSERT_TRUE(login.rec.wait([&] {
                for (const auto& r : login.rec.reports)
                    if (r.first == "ZTSDKChannelStatus")
                        return true;
                return false;
            }));
            // The device's own answer must have been recorded by the time the channel status
            // derived from it is seen.
            ASSERT_FALSE(login.rec.reports_named("MsgRemoteCHStatusReq").empty());
            const Json::Value first = login.rec.reports_named("ZTSDKChannelStatus").front();
            EXPECT_EQ(first.size(), Json::ArrayIndex(p.channels()));
            for (const Json::Value& o : first)
                EXPECT_TRUE(o["online"].asBool());
        }
    }
}
