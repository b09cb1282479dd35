// The small requests of a device object beside the parameter pages: the
// abilities and deterrence lights of the maker's cameras added as ONVIF
// devices (HTTP client requests), the USB and push-subscription answers of
// asynchronous JSON, and the raw face parameters.
#include "loaded_devices.h"

#include "deviceiteminfo.h"
#include "inprocess_test.h"
#include "recording_backend.h"
#include "ztdevparamwrap.h"

#include <QCoreApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QSignalSpy>

#include <gtest/gtest.h>

#include <cstring>
#include <thread>
#include <vector>

namespace rb = recording_backend;

namespace {

// The HTTP client requests as they were handed over (the parameter lives
// only during the call).
struct Started {
    QJsonObject request;
    void* user = nullptr;
};
std::vector<Started> g_started;

// A camera of the maker added as an ONVIF device, as its login leaves it.
struct OnvifCamera {
    DeviceIteminfo d{true, nullptr};
    OnvifCamera()
    {
        rb::reset();
        g_started.clear();
        rb::onCall("zt_start_http_client", [](const rb::Call& c, void*) {
            const auto* p = reinterpret_cast<const http_client_param*>(c.raw.at(0));
            g_started.push_back({QJsonDocument::fromJson(QByteArray(p->json)).object(), p->user});
        });
        d.m_FactoryType = VendorType_ONVIF;
        d.m_DevType = 4;
        d.m_Address = QStringLiteral("192.0.2.7");
        d.m_Port = 8080;
    }
};

QJsonObject request(size_t n)
{
    return n < g_started.size() ? g_started[n].request : QJsonObject();
}

std::string abilityReply(const char* body)
{
    return QJsonDocument(QJsonObject{{QStringLiteral("status"), QStringLiteral("success")},
                                     {QStringLiteral("http_body"), QString::fromUtf8(body)}})
        .toJson(QJsonDocument::Compact)
        .toStdString();
}

void lightAnswer(const char*, void*) {}

} // namespace

TEST(OnvifAddedCamera, AbilitiesComeFromTheFirstChannelOnly)
{
    OnvifCamera cam;
    cam.d.getOnvifLoginparam();
    ASSERT_EQ(rb::count("zt_start_http_client"), 1u);
    const QJsonObject req = request(0);
    EXPECT_EQ(req.value("http_method").toString(), QStringLiteral("get"));
    EXPECT_EQ(req.value("url").toString(), QStringLiteral("http://192.0.2.7:8080/API/ChannelConfig/AbilitySetting/Get"));
    void* held = cam.d.m_pHttpClient;
    ASSERT_NE(held, nullptr);

    // Replies that are not a success, or whose body is no JSON, are ignored
    // and the request stays held.
    for (const std::string& bad : {std::string(R"({"status":"failed","http_body":"{}"})"), abilityReply("not json"),
                                   std::string("garbage")}) {
        ASSERT_TRUE(rb::fireSession(held, bad.c_str()));
        QCoreApplication::processEvents();
        EXPECT_TRUE(cam.d.m_OnvifAbility.isEmpty()) << bad;
        EXPECT_EQ(cam.d.m_pHttpClient, held) << bad;
    }
    ASSERT_TRUE(rb::fireSession(
        held, abilityReply(R"({"channel_info":[{"ability":["FloodLight","Speaker"]},{"ability":["RedBlueLight"]}]})")
                  .c_str()));
    ASSERT_TRUE(clienttest::waitFor([&] { return !cam.d.m_OnvifAbility.isEmpty(); }));
    EXPECT_EQ(cam.d.m_OnvifAbility, (QJsonArray{"FloodLight", "Speaker"}));
    ASSERT_NE(cam.d.m_pParamWrap, nullptr);
    EXPECT_EQ(cam.d.m_pParamWrap->m_onvifAbility, cam.d.m_OnvifAbility);
    EXPECT_EQ(cam.d.m_pHttpClient, nullptr);
    EXPECT_EQ(rb::count("zt_stop_http_client"), 1u);
}

TEST(OnvifAddedCamera, ALightQueryDuringTheAbilityReadReplacesIt)
{
    OnvifCamera cam;
    cam.d.getOnvifLoginparam();
    void* ability = cam.d.m_pHttpClient;
    // The ability reply is on its way to the main thread when the dialog asks
    // for the lights: the old reply stores nothing and stops nothing more.
    ASSERT_TRUE(rb::fireSession(ability, abilityReply(R"({"channel_info":[{"ability":["FloodLight"]}]})").c_str()));
    int user = 0;
    cam.d.queryOnvifLightConfig(&lightAnswer, &user);
    ASSERT_EQ(rb::count("zt_stop_http_client"), 1u);
    EXPECT_EQ(rb::calls("zt_stop_http_client").at(0).raw.at(0), reinterpret_cast<uintptr_t>(ability));
    void* light = cam.d.m_pHttpClient;
    ASSERT_NE(light, nullptr);
    QCoreApplication::processEvents();
    EXPECT_TRUE(cam.d.m_OnvifAbility.isEmpty());
    EXPECT_EQ(cam.d.m_pHttpClient, light);
    ASSERT_EQ(g_started.size(), 2u);
    EXPECT_EQ(request(1).value("url").toString(),
              QStringLiteral("http://192.0.2.7:8080/API/ChannelConfig/Deterrence/Control/Get"));
    EXPECT_EQ(request(1).value("http_method").toString(), QStringLiteral("post"));
    EXPECT_EQ(g_started[1].user, &user);

    // A set replaces the query; its body is the channel's settings in a
    // version 1.0 envelope.
    const QJsonObject settings{{"channel", "CH1"}, {"white_light", QJsonObject{{"mode", "Manual"}}}};
    cam.d.setOnvifLightParam(settings, &lightAnswer, &user);
    EXPECT_EQ(rb::count("zt_stop_http_client"), 2u);
    const QJsonObject set = request(2);
    EXPECT_EQ(set.value("url").toString(), QStringLiteral("http://192.0.2.7:8080/API/ChannelConfig/Deterrence/Control/Set"));
    const QJsonObject body = QJsonDocument::fromJson(set.value("post_data").toString().toUtf8()).object();
    EXPECT_EQ(body, (QJsonObject{{"version", "1.0"}, {"channel_info", QJsonArray{settings}}}));
    cam.d.releaseHttpClient();
    EXPECT_EQ(cam.d.m_pHttpClient, nullptr);
    EXPECT_EQ(rb::count("zt_stop_http_client"), 3u);
}

TEST(OnvifAddedCamera, DestroyingTheObjectStopsAHeldRequest)
{
    rb::reset();
    {
        auto* d = new DeviceIteminfo(true, nullptr);
        d->m_Address = QStringLiteral("192.0.2.7");
        d->getOnvifLoginparam();
        ASSERT_NE(d->m_pHttpClient, nullptr);
        delete d;
    }
    EXPECT_EQ(rb::count("zt_stop_http_client"), 1u);
}

TEST(DeviceAsyncJson, UsbStateAndPushSubscription)
{
    DeviceIteminfo d(true, nullptr);
    QSignalSpy usb(&d, &DeviceIteminfo::ParseUsbJsonData);
    struct Row {
        const char* text;
        int outcome; // 0: none, 1: on, 2: off
    };
    const Row rows[] = {
        {R"({"msgType":"getMobileDevInfo","data":{"MobileDevEnable":"1"}})", 1},
        {R"({"msgType":"getMobileDevInfo","data":{"MobileDevEnable":"0"}})", 2},
        {R"({"msgType":"getMobileDevInfo","data":{"MobileDevEnable":1}})", 2}, // the number is not the text
        {R"({"msgType":"getMobileDevInfo","data":{}})", 0},
        {R"({"msgType":"getMobileDevInfo"})", 0},
        {R"({"msgType":"somethingElse","data":{"MobileDevEnable":"1"}})", 0},
        {"not json", 0},
    };
    for (const Row& r : rows) {
        usb.clear();
        DeviceIteminfo::UsbQueryCallBack(r.text, int(strlen(r.text)), &d);
        ASSERT_EQ(usb.count(), r.outcome ? 1 : 0) << r.text;
        if (r.outcome) {
            EXPECT_EQ(usb.at(0).at(0).toBool(), r.outcome == 1) << r.text;
        }
    }

    QSignalSpy set(&d, &DeviceIteminfo::SetUsbJsonData);
    const Row sets[] = {
        {R"({"msgType":"setMobileDevInfo","data":{"result":"success"}})", 1},
        {R"({"msgType":"setMobileDevInfo","data":{"result":"failed"}})", 2},
        {R"({"msgType":"setMobileDevInfo","data":{}})", 0},
        {R"({"msgType":"setPushSubscribe","data":{"result":"success"}})", 0},
    };
    for (const Row& r : sets) {
        set.clear();
        DeviceIteminfo::UsbSetCallBack(true, r.text, int(strlen(r.text)), &d);
        ASSERT_EQ(set.count(), r.outcome ? 1 : 0) << r.text;
        if (r.outcome) {
            EXPECT_EQ(set.at(0).at(0).toBool(), r.outcome == 1) << r.text;
        }
    }

    // The subscription arrives on an SDK thread and is stored on the
    // object's own thread.
    const char push[] = R"({"msgType":"getPushSubscribe","data":{"enable":1,"server":"push.example"}})";
    std::thread sdk([&] { DeviceIteminfo::UsbQueryCallBack(push, int(strlen(push)), &d); });
    sdk.join();
    EXPECT_TRUE(d.m_PushSubscribe.isEmpty());
    QCoreApplication::processEvents();
    EXPECT_EQ(d.m_PushSubscribe, (QJsonObject{{"enable", 1}, {"server", "push.example"}}));
}

TEST(DeviceAsyncJson, PushQueryAndFaceParametersNeedAFacade)
{
    rb::reset();
    {
        DeviceIteminfo bare(true, nullptr);
        bare.getNorloPush();
        EXPECT_EQ(rb::count("zt_start_async_query_json"), 0u);
        EXPECT_FALSE(bare.sendFaceParam("{}", 2));
    }
    devicetest::Loaded l(1);
    ASSERT_TRUE(l.ok);
    DeviceIteminfo* d = l.device(1);
    ASSERT_NE(d->facade(), nullptr);
    d->m_IsHttps = 0; // an HTTP-API device has no push subscription query
    d->getNorloPush();
    EXPECT_EQ(rb::count("zt_start_async_query_json"), 0u);
    d->m_IsHttps = 2;
    d->getNorloPush();
    ASSERT_EQ(rb::count("zt_start_async_query_json"), 1u);
    const QJsonObject sent = QJsonDocument::fromJson(QByteArray::fromStdString(rb::asyncQueryJson(0))).object();
    EXPECT_EQ(sent, (QJsonObject{{"msgType", "getPushSubscribe"}, {"data", QJsonObject()}}));
    // Its answer is stored through the object's own callback.
    ASSERT_TRUE(rb::fireAsyncQuery(0, R"({"msgType":"getPushSubscribe","data":{"enable":0}})"));
    EXPECT_TRUE(clienttest::waitFor([&] { return d->m_PushSubscribe.contains("enable"); }));

    // Without an open face parameter session nothing is sent.
    d->m_pFaceParamSession = nullptr;
    EXPECT_FALSE(d->sendFaceParam("{}", 2));
    EXPECT_EQ(rb::count("zt_send_human_face_param"), 0u);
    d->m_pFaceParamSession = d->facade()->startHumanFaceParam(d, d);
    ASSERT_NE(d->m_pFaceParamSession, nullptr);
    EXPECT_TRUE(d->sendFaceParam(R"({"cmd":1})", 9));
    ASSERT_EQ(rb::count("zt_send_human_face_param"), 1u);
    EXPECT_EQ(rb::calls("zt_send_human_face_param").at(0).args.at(1), std::string(R"({"cmd":1})"));
    rb::script("zt_send_human_face_param", -1);
    EXPECT_FALSE(d->sendFaceParam(R"({"cmd":1})", 9));
    d->facade()->stopHumanFaceParam(d->m_pFaceParamSession);
    d->m_pFaceParamSession = nullptr;
}
