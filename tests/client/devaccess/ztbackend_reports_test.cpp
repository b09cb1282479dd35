// Reports a device pushes, through the network SDK into the backend: the
// named JSON report, the channel and alarm summaries, and the unchanged
// binary form last.
#include "ztbackend_util.h"

#include "qt_sdk_wrapper.h"

#include "ZTNet.h"
#include "ZTPlay.h"

#include "zt_devsim/devsim.h"
#include "zt_devsim/profiles.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <thread>

using namespace std::chrono_literals;
using zttest::parse;
using zttest::Recorder;

namespace {

void sdk_init()
{
    static bool once = [] {
        ZTNetInit();
        ZTPlayInitPlayLib(4, 0, nullptr);
        return true;
    }();
    (void)once;
}

// A profile device logged in without status requests, recorder cleared.
struct Logged {
    zt_devsim::Profile profile;
    std::unique_ptr<zt_devsim::Device> dev;
    void* device = nullptr;
    Recorder rec;
    explicit Logged(const std::string& name, bool auto_send = false)
        : profile(zt_devsim::make_profile(name))
    {
        sdk_init();
        dev = zt_devsim::start_profile_device(profile);
        device = qt_create_device(VendorType_ZT);
        std::string req = R"({"ip or id": "127.0.0.1", "media port": )" + std::to_string(dev->port()) +
                          R"(, "user": "admin", "password": "123456")" +
                          (profile.http ? R"(, "enable_http_check": true)" : "") +
                          (auto_send ? "" : R"(, "disable auto send msg": true)") + "}";
        qt_device_login(VendorType_ZT, device, req.c_str(), &Recorder::on_status, &Recorder::on_report,
                        &Recorder::on_binary, &rec);
    }
    ~Logged() { qt_destroy_device(VendorType_ZT, device); }
    bool ready()
    {
        if (!rec.wait_status("success", 30s))
            return false;
        std::this_thread::sleep_for(100ms); // the initial channel status follows the success
        rec.clear();
        return true;
    }
    // Pushes one report and waits for its binary form.
    bool push(uint16_t kind, const zt_devsim::Bytes& payload)
    {
        if (dev->push_report(kind, payload) != 1)
            return false;
        return rec.wait([&] {
            for (int k : rec.binary_kinds)
                if (k == kind)
                    return true;
            return false;
        }, 10s);
    }
};

Json::Value alarm_row(std::initializer_list<std::pair<const char*, int>> set)
{
    Json::Value o(Json::objectValue);
    for (const char* k : {"record", "motion", "io", "hdd", "lens cover", "smart", "pir", "lcd", "pid", "sod",
                          "smart lcd", "smart sod", "smart pid", "smart pd", "smart fd", "smart cc"})
        o[k] = 0;
    for (const auto& kv : set)
        o[kv.first] = kv.second;
    return o;
}

Json::Value rows(int n, const std::map<int, Json::Value>& special, const Json::Value& plain)
{
    Json::Value a(Json::arrayValue);
    for (int c = 0; c < n; ++c) {
        auto it = special.find(c);
        a.append(it == special.end() ? plain : it->second);
    }
    return a;
}

Json::Value online(std::initializer_list<Json::Value> values)
{
    Json::Value a(Json::arrayValue);
    for (const Json::Value& v : values) {
        Json::Value o(Json::objectValue);
        o["online"] = v;
        a.append(o);
    }
    return a;
}

} // namespace

TEST(ZtBackendReports, EachKindNamedThenSummariesThenBinary)
{
    using zt_devsim::Bytes;
    const Json::Value none = Json::Value::null;
    struct Case {
        const char* name;
        const char* profile;
        uint16_t kind;
        Bytes payload;
        const char* report;                       // named JSON report, or null
        std::vector<std::pair<std::string, Json::Value>> fields; // members of the named report
        std::vector<std::pair<std::string, Json::Value>> summaries; // in order
    };
    const Json::Value zero = alarm_row({});
    std::vector<Case> cases = {
        {"PIR on a camera, long form", "ipc", 187, zt_devsim::alarm_record_long(1, 1, 0, 3), "MsgPirAlarm",
         {{"Channel", 1}, {"Status", 1}, {"AlarmTime", "2026-12-17-08-30-05"}, {"ProtocolType", 0x1234},
          {"Abilities", 0x5678}, {"IPCDevTypeFlag", 3}, {"bBoxEnable", 1}, {"bBoxDisplay", 1}, {"AbilitiesEx", 0x9ABC}},
         {{"ZTSDKAlarmStatus", rows(1, {{0, alarm_row({{"pir", 1}})}}, zero)}}},
        {"PIR on a camera, short form", "fisheye", 187, zt_devsim::alarm_record_short(1, 1, 8), "MsgPirAlarm",
         {{"Channel", 1}, {"Status", 1}, {"ProtocolType", 0x1234}, {"Abilities", 0x5678}, {"AlarmType", 8},
          {"IPCDevTypeFlag", 3}, {"AbilitiesEx", 0x9ABC}, {"bBoxEnable", none}},
         {{"ZTSDKAlarmStatus", rows(1, {{0, alarm_row({{"pir", 1}})}}, zero)}}},
        {"motion on a recorder", "nvr", 191, zt_devsim::alarm_record_long(1, 1), "MsgAlarmIntManage",
         {{"Channel", 1}, {"Status", 1}, {"bBoxEnable", none}}, {}},
        {"alarm manage on a recorder", "nvr", 251, zt_devsim::alarm_record_long(5, 5, 1u << 5), "MsgAlarmIntManage",
         {{"Channel", 5}, {"Status", 5}, {"AlarmType", 32}},
         {{"ZTSDKAlarmStatus",
           rows(8, {{0, alarm_row({{"smart", 1}, {"smart sod", 1}})}, {2, alarm_row({{"smart", 1}, {"smart sod", 1}})}},
                zero)}}},
        {"video loss on a hybrid DVR", "dvr6", 189, zt_devsim::channel_state_record(2, 2), "MsgVLossAlarm",
         {{"0", parse(R"({"ch":1,"state":1})")}},
         {{"ZTSDKChannelStatus", online({false, false, false, false, false, false, false, false})},
          {"ZTSDKChannelStatusEx", online({0, 1, 0, 0, 0, 0, 0, 0})}}},
        {"video loss on a camera", "ipc", 189, zt_devsim::channel_state_record(1, 1), nullptr, {}, {}},
        {"disk on a camera", "ipc", 213, Bytes{1}, "MsgHddStatusReport", {{"HddStatus", 1}},
         {{"ZTSDKAlarmStatus", rows(1, {{0, alarm_row({{"hdd", 2}})}}, zero)}}},
        {"device status on a recorder", "nvr", 190, zt_devsim::alarm_record_short(3, 2), "MsgDevStatReport",
         {{"Data", none}}, {{"ZTSDKChannelStatusEx", online({0, 0, 0, 1, 0, 0, 0, 0})}}},
        {"channel name", "nvr", 255, [] { Bytes b(264, 0); b[4] = 2; std::memcpy(b.data() + 8, "Gate", 4); return b; }(),
         "MsgChNameChange", {{"chn", 2}, {"Name", "Gate"}}, {}},
        {"JSON alarm", "ipc", 287, [] { std::string t = R"({"alarm":"x"})"; return Bytes(t.begin(), t.end()); }(),
         "MsgAlarmJsonInfo", {{"alarm", "x"}}, {}},
        {"intelligent rule, binary only", "nvr", 205, Bytes(16, 1), nullptr, {}, {}},
        {"remote channel status, 200-byte records", "nvr", 611,
         zt_devsim::remote_status_report(200, std::vector<Bytes>(8, zt_devsim::remote_channel_record(2, 0))),
         "MsgRemoteCHStatusReq", {{"0", none}},
         {{"ZTSDKChannelStatus", online({true, true, true, true, true, true, true, true})},
          {"ZTSDKChannelStatusEx", online({1, 1, 1, 1, 1, 1, 1, 1})}}},
        {"all status, motion and I/O recording", "nvr", 610, zt_devsim::all_status_record({5}, 0, 1),
         "MsgDevAllStatusReq", {{"RecordEnable", 0}},
         {{"ZTSDKAlarmStatus", rows(8, {{0, alarm_row({{"motion", 2}, {"io", 2}})}}, zero)}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Logged l(c.profile);
        ASSERT_TRUE(l.ready());
        ASSERT_TRUE(l.push(c.kind, c.payload));
        std::this_thread::sleep_for(50ms);
        std::vector<std::pair<std::string, Json::Value>> got;
        std::vector<int> binary;
        {
            std::lock_guard<std::mutex> lk(l.rec.mu);
            got = l.rec.reports;
            binary = l.rec.binary_kinds;
        }
        if (c.kind == 189) {
            // The all-status request the video loss sends is answered after it.
            for (size_t i = 0; i < got.size(); ++i)
                if (got[i].first == "MsgDevAllStatusReq") {
                    got.resize(i);
                    break;
                }
            binary.resize(1);
        }
        std::vector<std::string> want_names;
        if (c.report)
            want_names.push_back(c.report);
        for (const auto& s : c.summaries)
            want_names.push_back(s.first);
        std::vector<std::string> names;
        for (const auto& r : got)
            names.push_back(r.first);
        EXPECT_EQ(names, want_names);
        EXPECT_EQ(binary, std::vector<int>{c.kind});
        if (c.report && !got.empty()) {
            const Json::Value& j = got.front().second;
            for (const auto& f : c.fields) {
                const Json::Value& v = j.isArray() ? j[Json::ArrayIndex(std::stoi(f.first))] : j[f.first];
                if (f.second.isNull())
                    EXPECT_EQ(j.isObject() ? j.isMember(f.first) : !v.isNull(), f.first != "bBoxEnable")
                        << f.first << " in " << zttest::compact(j);
                else if (f.second.isIntegral())
                    EXPECT_EQ(v.asLargestInt(), f.second.asLargestInt()) << f.first << " in " << zttest::compact(j);
                else
                    EXPECT_EQ(v, f.second) << f.first << " in " << zttest::compact(j);
            }
        }
        for (size_t i = 0; i < c.summaries.size(); ++i) {
            const size_t at = i + (c.report ? 1 : 0);
            if (at < got.size()) {
                EXPECT_EQ(zttest::compact(got[at].second), zttest::compact(c.summaries[i].second)) << c.summaries[i].first;
            }
        }
        if (c.kind == 189) {
            EXPECT_TRUE(l.dev->wait([&] { return zt_devsim::status_requests(*l.dev) == std::vector<uint16_t>{610}; }, 5s));
        }
    }
}

// A PIR recording that runs keeps the PIR byte at 2 whatever the alarm says.
TEST(ZtBackendReports, RecordingPirWinsOverTheAlarm)
{
    Logged l("ipc");
    ASSERT_TRUE(l.ready());
    ASSERT_TRUE(l.push(212, zt_devsim::record_status_report(15, 1, 0)));
    ASSERT_TRUE(l.push(187, zt_devsim::alarm_record_long(1, 1)));
    const auto alarms = l.rec.reports_named("ZTSDKAlarmStatus");
    ASSERT_EQ(alarms.size(), 1u); // the alarm changed nothing: no second summary
    EXPECT_EQ(alarms.back()[0]["pir"].asInt(), 2);
}

// HTTP-API alarm lists: the system alarm sets the disk state, the channel
// alarm the marks of the channel whose id it names.
TEST(ZtBackendReports, HttpApiAlarmListsGiveAlarmAndChannelSummaries)
{
    Logged l("http");
    ASSERT_TRUE(l.ready());
    l.dev->push_http_event(
        R"({"system_alarm":[{"hdd":{"hdd_alarm_type":"Error"}}],)"
        R"("channel_alarm":[{"channel":"CH2","record_flag":{"m":"R","i":"x"},"videoloss":true,)"
        R"("alarm_state":[{"int_subtype":"pd"}]},{"channel":"CH9","record_flag":{"m":"R"}}]})");
    ASSERT_TRUE(l.rec.wait([&] {
        for (const auto& r : l.rec.reports)
            if (r.first == "ZTSDKAlarmStatusEx")
                return true;
        return false;
    }, 15s));
    // CH2 sleeps: video loss leaves its connect state alone.
    EXPECT_EQ(zttest::compact(l.rec.reports_named("ZTSDKChannelStatusEx").back()),
              zttest::compact(online({1, 3})));
    const Json::Value want = parse(zttest::compact(
        [&] {
            Json::Value a(Json::arrayValue);
            a.append(alarm_row({{"hdd", 2}}));
            a.append(alarm_row({{"motion", 2}, {"io", 1}, {"smart pd", 1}}));
            return a;
        }()));
    EXPECT_EQ(l.rec.reports_named("ZTSDKAlarmStatus").back(), want);
    EXPECT_EQ(l.rec.reports_named("ZTSDKAlarmStatusEx").back()["alarm_list"], want);
}
