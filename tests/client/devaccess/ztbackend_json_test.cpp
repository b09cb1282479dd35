// Asynchronous JSON messages of the maker's backend against the device
// simulator: the USB port asked ("getMobileDevInfo"), switched
// ("setMobileDevInfo") and asked again, each answer at the caller's callback
// with the caller's user pointer; the refusals without a device, a
// connection or a request.
#include "ztbackend_util.h"

#include "qt_sdk_wrapper.h"
#include "zt_sdk_wrapper.h"

#include "ZTNet.h"
#include "ZTPlay.h"

#include "zt_devsim/devsim.h"
#include "zt_devsim/features.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

using namespace std::chrono_literals;
using zttest::Recorder;

namespace {

constexpr int32_t kJsonMessage = 429;

struct Answers {
    std::mutex mu;
    std::condition_variable cv;
    std::vector<std::string> texts;
    std::vector<bool> oks;

    static void on_query(const char* text, int length, void* user)
    {
        auto* a = static_cast<Answers*>(user);
        std::lock_guard<std::mutex> lk(a->mu);
        a->texts.emplace_back(text ? std::string(text, size_t(std::max(0, length))) : std::string());
        a->cv.notify_all();
    }
    static void on_set(bool ok, const char* text, int length, void* user)
    {
        auto* a = static_cast<Answers*>(user);
        std::lock_guard<std::mutex> lk(a->mu);
        a->oks.push_back(ok);
        a->texts.emplace_back(text ? std::string(text, size_t(std::max(0, length))) : std::string());
        a->cv.notify_all();
    }
    bool wait(size_t n)
    {
        std::unique_lock<std::mutex> lk(mu);
        return cv.wait_for(lk, 20s, [&] { return texts.size() >= n; });
    }
    std::string last()
    {
        std::lock_guard<std::mutex> lk(mu);
        return texts.empty() ? std::string() : texts.back();
    }
};

void* query(void* device, Answers& answers)
{
    static const char text[] = R"({"msgType":"getMobileDevInfo"})";
    async_query_json_param q{};
    q.message_id = kJsonMessage;
    q.json = text;
    q.length = int32_t(sizeof text - 1);
    q.callback = &Answers::on_query;
    q.user = &answers;
    q.flag = 1; // one answer
    return zt_start_async_query_json(device, &q);
}

} // namespace

TEST(ZtBackendJson, TheUsbPortAskedSwitchedAndAskedAgain)
{
    static bool sdk = [] {
        ZTNetInit();
        ZTPlayInitPlayLib(4, 0, nullptr);
        return true;
    }();
    (void)sdk;
    zt_devsim::DeviceConfig cfg;
    cfg.usb_enabled = true;
    zt_devsim::Device dev(cfg);
    Recorder rec;
    void* device = qt_create_device(VendorType_ZT);
    const std::string login = R"({"ip or id": "127.0.0.1", "media port": )" + std::to_string(dev.port()) +
                              R"(, "user": ")" + cfg.user + R"(", "password": ")" + cfg.password + "\"}";
    ASSERT_EQ(qt_device_login(VendorType_ZT, device, login.c_str(), &Recorder::on_status, &Recorder::on_report,
                              &Recorder::on_binary, &rec),
              0);
    ASSERT_TRUE(rec.wait_status("success", 30s));

    Answers answers;
    void* first = query(device, answers);
    EXPECT_NE(first, nullptr) << "the request id";
    ASSERT_TRUE(answers.wait(1));
    EXPECT_NE(answers.last().find(R"("MobileDevEnable":"1")"), std::string::npos) << answers.last();

    static const char off[] = R"({"msgType":"setMobileDevInfo","data":{"MobileDevEnable":"0"}})";
    async_set_json_param s{};
    s.message_id = kJsonMessage;
    s.json = off;
    s.length = int32_t(sizeof off - 1);
    s.callback = &Answers::on_set;
    s.user = &answers;
    s.flag = 1;
    void* set = zt_start_async_set_json(device, &s);
    EXPECT_NE(set, nullptr);
    ASSERT_TRUE(answers.wait(2));
    EXPECT_NE(answers.last().find(R"("result":"success")"), std::string::npos) << answers.last();
    {
        std::lock_guard<std::mutex> lk(answers.mu);
        ASSERT_EQ(answers.oks.size(), 1u);
        EXPECT_TRUE(answers.oks.at(0));
    }

    void* again = query(device, answers);
    EXPECT_NE(again, nullptr);
    EXPECT_NE(again, first) << "each request has its own id";
    ASSERT_TRUE(answers.wait(3));
    EXPECT_NE(answers.last().find(R"("MobileDevEnable":"0")"), std::string::npos) << answers.last();
    EXPECT_EQ(zt_stop_async_json(device, again), 0);

    // The push subscription: set, then asked; a set without data is refused.
    auto send = [&](const std::string& text, bool set) {
        if (set) {
            async_set_json_param p{};
            p.message_id = kJsonMessage;
            p.json = text.c_str();
            p.length = int32_t(text.size());
            p.callback = &Answers::on_set;
            p.user = &answers;
            p.flag = 1;
            return zt_start_async_set_json(device, &p);
        }
        async_query_json_param q{};
        q.message_id = kJsonMessage;
        q.json = text.c_str();
        q.length = int32_t(text.size());
        q.callback = &Answers::on_query;
        q.user = &answers;
        q.flag = 1;
        return zt_start_async_query_json(device, &q);
    };
    // The device's own first: every alarm object with one flag element per
    // eight channels (the default four: one).
    ASSERT_NE(send(R"({"msgType":"getPushSubscribe","data":{}})", false), nullptr);
    ASSERT_TRUE(answers.wait(4));
    EXPECT_NE(answers.last().find(R"("MotionAlarm":{"Enable":1,"ChnFlags":[0]})"), std::string::npos) << answers.last();
    EXPECT_NE(answers.last().find(R"("HddAlarm")"), std::string::npos) << answers.last();
    ASSERT_NE(send(R"({"msgType":"setPushSubscribe","data":{"enable":"1","server_addr":"push.example","tags":{"a":"}"}}})", true), nullptr);
    ASSERT_TRUE(answers.wait(5));
    EXPECT_NE(answers.last().find(R"("result":"success")"), std::string::npos) << answers.last();
    ASSERT_NE(send(R"({"msgType":"setPushSubscribe"})", true), nullptr);
    ASSERT_TRUE(answers.wait(6));
    EXPECT_NE(answers.last().find(R"("result":"failed")"), std::string::npos) << answers.last();
    ASSERT_NE(send("{\n    \"data\": {\n    },\n    \"msgType\": \"getPushSubscribe\"\n}\n", false), nullptr);
    ASSERT_TRUE(answers.wait(7));
    EXPECT_EQ(answers.last(),
              R"({"msgType":"getPushSubscribe","data":{"enable":"1","server_addr":"push.example","tags":{"a":"}"}}})");
    // Every set is in the device's log as it came (its blanks taken out),
    // the refused one as empty.
    const std::vector<std::string> sets = dev.features().push_sets();
    ASSERT_EQ(sets.size(), 2u);
    EXPECT_EQ(sets.at(0), R"({"enable":"1","server_addr":"push.example","tags":{"a":"}"}})");
    EXPECT_EQ(sets.at(1), "");

    // Refusals: no device, no request, no record, no connection.
    EXPECT_EQ(query(nullptr, answers), nullptr);
    EXPECT_EQ(zt_start_async_query_json(device, nullptr), nullptr);
    EXPECT_EQ(zt_start_async_set_json(nullptr, &s), nullptr);
    EXPECT_EQ(zt_stop_async_json(device, nullptr), -5);
    EXPECT_EQ(zt_stop_async_json(nullptr, again), -5);
    void* idle = zt_create_device();
    EXPECT_EQ(query(idle, answers), nullptr) << "never logged in";
    EXPECT_EQ(zt_stop_async_json(idle, again), -1);
    zt_destroy_device(idle);
    qt_destroy_device(VendorType_ZT, device);
}

TEST(ZtBackendJson, TheDevicesOwnPushSubscriptionBySizeAndShape)
{
    // Twelve channels take two flag elements; the older shape has no
    // "HddAlarm" and outer keys of the device's own. A face device lists its
    // face groups under "FaceAlarm", each on every channel but the strangers'.
    zt_devsim::DeviceConfig cfg;
    cfg.channels = 12;
    cfg.push_older_shape = true;
    cfg.face_api = true;
    zt_devsim::Device dev(cfg);
    Recorder rec;
    void* device = qt_create_device(VendorType_ZT);
    const std::string login = R"({"ip or id": "127.0.0.1", "media port": )" + std::to_string(dev.port()) +
                              R"(, "user": ")" + cfg.user + R"(", "password": ")" + cfg.password + "\"}";
    ASSERT_EQ(qt_device_login(VendorType_ZT, device, login.c_str(), &Recorder::on_status, &Recorder::on_report,
                              &Recorder::on_binary, &rec),
              0);
    ASSERT_TRUE(rec.wait_status("success", 30s));
    Answers answers;
    static const char text[] = R"({"msgType":"getPushSubscribe","data":{}})";
    async_query_json_param q{};
    q.message_id = kJsonMessage;
    q.json = text;
    q.length = int32_t(sizeof text - 1);
    q.callback = &Answers::on_query;
    q.user = &answers;
    q.flag = 1;
    ASSERT_NE(zt_start_async_query_json(device, &q), nullptr);
    ASSERT_TRUE(answers.wait(1));
    const Json::Value got = zttest::parse(answers.last().c_str());
    for (const char* key : {"MotionAlarm", "IOAlarm", "VideoLoss", "PIRAlarm", "SmartAlarm"})
        EXPECT_EQ(zttest::compact(got["data"][key]["ChnFlags"]), "[0,0]") << key;
    EXPECT_FALSE(got["data"].isMember("HddAlarm"));
    EXPECT_TRUE(got["data"].isMember("PushServer") && got["data"].isMember("Version"));
    const Json::Value& groups = got["data"]["FaceAlarm"]["Group"];
    ASSERT_EQ(groups.size(), 5u) << answers.last();
    EXPECT_EQ(groups[0]["Name"].asString(), "Stranger");
    EXPECT_EQ(zttest::compact(groups[0]["ChnFlags"]), "[0,0]");
    EXPECT_EQ(groups[2]["Id"].asInt(), 3);
    EXPECT_EQ(zttest::compact(groups[2]["ChnFlags"]), "[255,15]");
    EXPECT_EQ(zttest::compact(got["data"]["FaceAlarm"]["ChnFlags"]), "[0,0]") << "its own flags stay";
    EXPECT_EQ(dev.features().push_sets().size(), 0u) << "a query is not a set";
    qt_destroy_device(VendorType_ZT, device);
}
