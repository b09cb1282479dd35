// The live page's whole-device tools against the recording backend
// (offscreen): two-way talk with a device from the tree and its status
// reports, the USB switch behind the password question with its outcome
// messages, a fresh read of the channel names, and the device's light page
// of devices without the HTTP API.
#include "grid_env.h"

#include "checkcurrentpassword.h"
#include "cxmllanguage.h"
#include "deviceiteminfo.h"
#include "dialog_base.h"
#include "httpobj.h"
#include "model_servicelocator.h"
#include "previewptz.h"
#include "previewtree.h"
#include "previewvideoframe.h"
#include "ptzcontrolwidget.h"
#include "recording_backend.h"
#include "ztappsettings.h"
#include "ztdevbase.h"
#include "ztchanneldata.h"
#include "ztdevevents.h"
#include "ztdevparamwrap.h"
#include "ztgroupdata.h"
#include "ztpreview.h"
#include "ztvideoscreen.h"
#include "previewvideo.h"
#include "widget_dialogbase.h"
#include "zttagwidget.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QAction>
#include <QComboBox>
#include <QCoreApplication>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QMap>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>
#include <QElapsedTimer>
#include <QSlider>
#include <QSignalSpy>

#include <condition_variable>
#include <cstring>
#include <mutex>
#include <string>
#include <thread>
#include <chrono>

namespace rb = recording_backend;
using gridtest::Channels;
using gridtest::Page;

namespace {

class PageToolsTest : public ::testing::Test
{
protected:
    PageToolsTest()
    {
        rb::reset();
        device = ch.devices.at(0);
        device->m_Address = QStringLiteral("127.0.0.1");
        device->m_Password = QStringLiteral("s3cret");
        device->m_EnableHttpCheck = false;
        device->login(false, false, QString());
    }
    ~PageToolsTest() override
    {
        device->logout();
        ZTPreview::s_bOpenDevTalk = false;
        rb::reset();
    }
    void selectGroup(Page& p) const
    {
        p.find<PreviewTree>("m_pGroupTree")->setCurrentIndex(p.treeIndex(ch.groups.at(0)));
    }
    // A talk status of the facade for a talk the page opened.
    static void talkStatus(ZTPreview* page, DeviceIteminfo* d, const char* status)
    {
        const std::string text = std::string(R"({"status":")") + status + "\"}";
        QDevDataEvent e(DevEvent_TalkToDevice, text.c_str(), d);
        QCoreApplication::sendEvent(page, &e);
    }

    zt_fake::ClientDatabases db{clienttest::appDir()};
    zt_fake::CurrentUser user{true};
    // The registry's services (and their pop-up service) before the spy.
    Channels ch{1, 2};
    zt_fake::PopupSpy popups;
    DeviceIteminfo* device = nullptr;
};

} // namespace

TEST_F(PageToolsTest, DeviceTalkFromTheTreeOpensAndCloses)
{
    ASSERT_TRUE(device->facade());
    Page p;
    auto* tree = p.find<PreviewTree>("m_pGroupTree");
    // A channel node: nothing.
    tree->setCurrentIndex(p.treeIndex(ch.all.at(0)));
    tree->m_pDevTalk->trigger();
    EXPECT_EQ(rb::count("zt_start_talk_to_device"), 0u);

    selectGroup(p);
    tree->m_pDevTalk->trigger();
    ASSERT_EQ(rb::count("zt_start_talk_to_device"), 1u);
    const std::string request = rb::calls("zt_start_talk_to_device").at(0).args.at(1);
    EXPECT_EQ(request.back(), '\n');
    EXPECT_NE(request.find("\"sample rate\":8000"), std::string::npos) << request;
    EXPECT_NE(request.find("\"talk mode\":"), std::string::npos) << request;
    EXPECT_EQ(request.find("\"channel\""), std::string::npos) << "a recorder: no channel";
    EXPECT_TRUE(device->m_pDevTalk);
    EXPECT_TRUE(ZTPreview::s_bOpenDevTalk);

    // The next use closes it.
    tree->m_pDevTalk->trigger();
    EXPECT_EQ(rb::count("zt_stop_talk"), 1u);
    EXPECT_FALSE(device->m_pDevTalk);
    EXPECT_FALSE(ZTPreview::s_bOpenDevTalk);

    // "talk busy" right after opening closes it; other statuses do not.
    tree->m_pDevTalk->trigger();
    talkStatus(p.page.get(), device, "talk open");
    EXPECT_TRUE(device->m_pDevTalk);
    talkStatus(p.page.get(), device, "talk busy");
    EXPECT_FALSE(device->m_pDevTalk);
    EXPECT_FALSE(ZTPreview::s_bOpenDevTalk);
    EXPECT_EQ(rb::count("zt_stop_talk"), 2u);

    // Refused by the device's SDK: message 169, nothing stays open.
    rb::script("zt_start_talk_to_device", 0);
    tree->m_pDevTalk->trigger();
    EXPECT_TRUE(popups.showedText(169));
    EXPECT_FALSE(device->m_pDevTalk);
    EXPECT_FALSE(ZTPreview::s_bOpenDevTalk);
}

// Talk on a machine without a microphone still opens (the device is heard)
// and warns that the device cannot hear the operator; with a microphone
// (the null device stands in for one) it opens without a word.
TEST_F(PageToolsTest, DeviceTalkWithoutAMicrophoneOpensAndWarns)
{
    ASSERT_TRUE(device->facade());
    const QByteArray before = qgetenv("ZT_AUDIO_DEVICE");
    const struct {
        const char* audio;
        bool warned;
    } cases[] = {{"null", false}, {"none", true}};
    Page p;
    selectGroup(p);
    auto* tree = p.find<PreviewTree>("m_pGroupTree");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.audio);
        qputenv("ZT_AUDIO_DEVICE", c.audio);
        popups.clear();
        tree->m_pDevTalk->trigger();
        EXPECT_TRUE(device->m_pDevTalk) << "talk opens either way";
        int warnings = 0;
        for (const auto& shown : popups.shown())
            warnings += shown.text == LoadStringFromID(10154);
        EXPECT_EQ(warnings, c.warned ? 1 : 0);
        tree->m_pDevTalk->trigger();
        EXPECT_FALSE(device->m_pDevTalk);
    }
    if (before.isNull())
        qunsetenv("ZT_AUDIO_DEVICE");
    else
        qputenv("ZT_AUDIO_DEVICE", before);
}

TEST_F(PageToolsTest, TheUsbSwitchAsksForThePasswordAndReportsItsOutcome)
{
    Page p;
    selectGroup(p);
    auto* tree = p.find<PreviewTree>("m_pGroupTree");
    // Cancelled: nothing is sent.
    {
        clienttest::ModalAnswerer cancel([](Dialog_Base*, QWidget* content) {
            qobject_cast<CheckCurrentPassword*>(content)->cancelButton()->click();
        });
        tree->m_pUsbControl->trigger();
        EXPECT_EQ(cancel.seen(), 1);
    }
    EXPECT_EQ(rb::count("zt_start_async_set_json"), 0u);

    // A wrong password keeps the question open with its hint; the right one
    // sends the switch (the tree shows the port off: switch it on).
    bool hinted = false;
    {
        clienttest::ModalAnswerer answer([&hinted](Dialog_Base*, QWidget* content) {
            auto* check = qobject_cast<CheckCurrentPassword*>(content);
            ASSERT_TRUE(check);
            check->passwordEdit()->setText(QStringLiteral("wrong"));
            check->okButton()->click();
            hinted = check->hintText() == LoadStringFromID(1264);
            check->passwordEdit()->setText(QStringLiteral("s3cret"));
            check->okButton()->click();
        });
        tree->m_pUsbControl->trigger();
    }
    EXPECT_TRUE(hinted);
    ASSERT_EQ(rb::count("zt_start_async_set_json"), 1u);
    EXPECT_EQ(p.page->usbValue(), QStringLiteral("1"));

    struct Row {
        bool ok;
        const char* reply;
        int message;
    };
    const Row rows[] = {
        {true, R"({"msgType":"setMobileDevInfo","data":{"result":"success"}})", 1259},
        {true, R"({"msgType":"setMobileDevInfo","data":{"result":"failed"}})", 1262},
        {false, nullptr, 1262},
    };
    for (const Row& r : rows) {
        popups.clear();
        DeviceIteminfo::UsbSetCallBack(r.ok, r.reply, r.reply ? int(strlen(r.reply)) : 0, device);
        QCoreApplication::processEvents();
        EXPECT_TRUE(popups.showedText(r.message)) << r.message;
    }
}

TEST_F(PageToolsTest, ChannelNamesAreReadAgainFromTheDevice)
{
    Page p;
    selectGroup(p);
    p.find<PreviewTree>("m_pGroupTree")->m_pRefreshChName->trigger();
    EXPECT_TRUE(device->m_ChNameFromDev);
    ASSERT_TRUE(clienttest::waitFor([] { return rb::count("zt_query_param") >= 1; }));
    const std::string request = rb::calls("zt_query_param").at(0).args.at(1);
    EXPECT_NE(request.find("573"), std::string::npos) << request;
    EXPECT_NE(request.find("1000"), std::string::npos) << request;
    // Asked once, not by the tree and the page each.
    QTest::qWait(200);
    EXPECT_EQ(rb::count("zt_query_param"), 1u);
}

TEST_F(PageToolsTest, TheLightPageOfDevicesWithoutTheHttpApi)
{
    Page p;
    PreviewVideoFrame* tile = p.grid()->videoList().at(0);
    tile->setChannel(ch.all.at(1), false);
    p.grid()->setSelectedVideo(tile);
    auto* light = p.find<QAbstractButton>("m_pBtnLight");
    auto* buzzer = p.find<QAbstractButton>("m_pBtnBuzzer");
    auto* redBlue = p.find<QAbstractButton>("m_pBtnRBLight");
    auto reply = [&p](int type, int tag, int result, const char* text) {
        QDevDataEvent e(type, tag, result, text, nullptr);
        QCoreApplication::sendEvent(p.page.get(), &e);
    };
    // A plain read sets the buttons.
    reply(DevEvent_QueryParam, 715, 0, R"({"FloodLightMode":1,"AudioAlarmSwitch":0,"RedBlueLightSwitch":1,"OperBtn":0})");
    EXPECT_TRUE(light->isChecked());
    EXPECT_FALSE(buzzer->isChecked());
    EXPECT_TRUE(redBlue->isChecked());
    // A light click reads the page again and the reply becomes a set.
    light->click(); // now off
    ASSERT_TRUE(clienttest::waitFor([] { return rb::count("zt_query_param") >= 1; }));
    EXPECT_TRUE(p.page->lightApplyPending());
    buzzer->setChecked(true);
    reply(DevEvent_QueryParam, 715, 0, R"({"FloodLightMode":1,"AudioAlarmSwitch":0,"RedBlueLightSwitch":1,"OperBtn":0,"Extra":7})");
    ASSERT_TRUE(clienttest::waitFor([] { return rb::count("zt_set_param") >= 1; }));
    const rb::Call set = rb::calls("zt_set_param").at(0);
    const std::string data = set.args.at(2);
    EXPECT_NE(data.find("\"FloodLightMode\":0"), std::string::npos) << data;
    EXPECT_NE(data.find("\"AudioAlarmSwitch\":1"), std::string::npos) << data;
    EXPECT_NE(data.find("\"OperBtn\":1"), std::string::npos) << "the buzzer wins " << data;
    EXPECT_NE(data.find("\"Extra\":7"), std::string::npos) << "other members pass back " << data;
    // A failed set switches light and buzzer off; an empty read all three.
    light->setChecked(true);
    redBlue->setChecked(true);
    reply(DevEvent_SetParam, 715, 3, "");
    EXPECT_FALSE(light->isChecked());
    EXPECT_FALSE(buzzer->isChecked());
    EXPECT_TRUE(redBlue->isChecked());
    reply(DevEvent_QueryParam, 715, 0, "");
    EXPECT_FALSE(redBlue->isChecked());
}

// --- lens modes and lens answers ----------------------------------------------------

namespace {

QJsonObject object(const char* text)
{
    return QJsonDocument::fromJson(QByteArray(text)).object();
}

// The device's channels as the capability wrapper knows them: every one
// online, with PTZ (ability bit 10) when asked.
void giveChannels(ZTDevParamWrap* w, int channels, bool ptz)
{
    while (w->m_chnStatus.size() < channels) {
        auto* r = new ChnStatusInfo;
        std::memset(r, 0, sizeof *r);
        w->m_chnStatus << r;
    }
    for (ChnStatusInfo* r : w->m_chnStatus) {
        r->chState = 2;
        r->abilityBits = ptz ? 1u << 10 : 0;
    }
}

// Selects the first tile with the channel bound, as a click on it does (the
// grid tells the page).
void selectTile(Page& p, ztChannelData* c)
{
    PreviewVideoFrame* tile = p.grid()->videoList().at(0);
    tile->setChannel(c, false);
    p.grid()->setSelectedVideo(tile);
}

struct Edition {
    explicit Edition(bool on) : s(Model_ServiceLocator::getSettings()), old(s->editionPtzModeRequest)
    {
        s->editionPtzModeRequest = on;
    }
    ~Edition() { s->editionPtzModeRequest = old; }
    ZTAppSettings* s;
    bool old;
};

} // namespace

TEST_F(PageToolsTest, TheEditionAsksASelectedPtzChannelForItsLensModes)
{
    ASSERT_TRUE(device->facade());
    ASSERT_TRUE(device->m_pParamWrap);
    ZTDevParamWrap* w = device->m_pParamWrap;
    struct Case {
        const char* name;
        bool edition;
        bool ptz;
        int kind;          // device kind: 3 recorder, 4 camera
        int asyncQueries;  // lens queries of the recorder road
        bool pageQuery;    // the camera road: the 714 page read
        bool lensPanel;    // the lens panel serves the channel (else the full one)
    };
    const Case cases[] = {
        {"recorder channel with PTZ", true, true, 3, 1, false, false},
        {"camera with PTZ", true, true, 4, 0, true, true},
        {"the edition off", false, true, 3, 0, false, false},
        {"a channel without PTZ", true, false, 3, 0, false, false},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        rb::reset();
        Edition edition(k.edition);
        device->m_IsHttps = 2;
        device->m_DevType = k.kind;
        w->m_nDevType = k.kind;
        giveChannels(w, 2, k.ptz);
        Page p;
        auto* full = p.find<PTZControlWidget>("m_pPtzControl");
        auto* lens = p.find<previewPTZ>("m_pPtzNewIPCControl");
        selectTile(p, ch.all.at(1));
        EXPECT_EQ(rb::count("zt_start_async_query_json"), size_t(k.asyncQueries));
        if (k.asyncQueries > 0) {
            const QJsonObject request = object(rb::asyncQueryJson(0).c_str());
            EXPECT_EQ(request, object(R"({"msgType":"getAfocusInfo"})")) << rb::asyncQueryJson(0);
        }
        if (k.pageQuery) {
            ASSERT_TRUE(clienttest::waitFor([] { return rb::count("zt_query_param") >= 1; }));
            const QJsonObject request = object(rb::calls("zt_query_param").at(0).args.at(1).c_str());
            EXPECT_EQ(request, object(R"({"data":"","type":1,"message":714})"))
                << rb::calls("zt_query_param").at(0).args.at(1);
        } else {
            QCoreApplication::processEvents();
            EXPECT_EQ(rb::count("zt_query_param"), 0u);
        }
        if (k.edition && k.ptz) {
            EXPECT_EQ(lens->isHidden(), !k.lensPanel);
            EXPECT_EQ(full->isHidden(), k.lensPanel);
            if (k.lensPanel) {
                EXPECT_EQ(lens->m_pWrap, w);
                EXPECT_GE(lens->m_nRefreshes, 1);
            } else {
                EXPECT_EQ(qobject_cast<QLabel*>(full->formWidget("label_8"))->text(), "(1~255)S");
            }
        }
    }
}

TEST_F(PageToolsTest, TheLensModeAnswerReachesThePanelsAndEndsTheQuery)
{
    ASSERT_TRUE(device->m_pParamWrap);
    Edition edition(true);
    device->m_IsHttps = 2;
    device->m_DevType = 3;
    device->m_pParamWrap->m_nDevType = 3;
    giveChannels(device->m_pParamWrap, 2, true);
    Page p;
    auto* full = p.find<PTZControlWidget>("m_pPtzControl");
    auto* lens = p.find<previewPTZ>("m_pPtzNewIPCControl");
    struct Answer {
        const char* name;
        std::string text;
        int focusMode; // -1: the panels keep what they had
    };
    const Answer answers[] = {
        {"another message", R"({"msgType":"setAfocusInfo","data":{"Channel":[{"Channel":1,"FocusMode":3}]}})", -1},
        {"broken text", R"({"msgType":"getAfocusInfo","data":{"Channel":[)", -1},
        {"empty data", R"({"msgType":"getAfocusInfo","data":{}})", -1},
        {"the channel's modes, the last match", R"({"msgType":"getAfocusInfo","data":{"Channel":[)"
                                               R"({"Channel":1,"FocusMode":1},{"Channel":0,"FocusMode":3},)"
                                               R"({"Channel":1,"FocusMode":2}]}})", 2},
    };
    for (const Answer& a : answers) {
        SCOPED_TRACE(a.name);
        rb::reset();
        full->setCHPTZ(QJsonObject());
        auto* afMode = qobject_cast<QComboBox*>(full->formWidget("m_comboBoxAFMode"));
        selectTile(p, ch.all.at(1));
        ASSERT_EQ(rb::count("zt_start_async_query_json"), 1u);
        // (the query an ignored answer left running ends with the selection)
        const size_t stops = rb::count("zt_stop_async_json");
        ASSERT_TRUE(rb::fireAsyncQuery(0, a.text));
        if (a.focusMode < 0) {
            QCoreApplication::processEvents();
            EXPECT_EQ(afMode->currentIndex(), 0);
            continue;
        }
        // From the SDK's thread to the page's.
        ASSERT_TRUE(clienttest::waitFor([&] { return afMode->currentIndex() != 0; }));
        EXPECT_EQ(afMode->currentIndex(), a.focusMode);
        // (the lens panel, bound to no camera here, takes no modes)
        EXPECT_EQ(lens->findChild<QComboBox*>("m_comboBoxAFMode")->currentIndex(), 3);
        EXPECT_EQ(rb::count("zt_stop_async_json"), stops + 1) << "the answered query ends";
    }
    // A second selection stops the query still running before it asks again.
    rb::reset();
    selectTile(p, ch.all.at(0));
    selectTile(p, ch.all.at(1));
    EXPECT_EQ(rb::count("zt_start_async_query_json"), 2u);
    EXPECT_EQ(rb::count("zt_stop_async_json"), 1u);
}

namespace {

// The camera's HTTP API as far as the lens panel needs it, on loopback: the
// PTZ range (the lens panel serves every channel), the lens state and the
// progress answers it is given, in turn; every request is kept.
class LensCamera
{
public:
    LensCamera()
    {
        m_server.listen(QHostAddress::LocalHost);
        QObject::connect(&m_server, &QTcpServer::newConnection, [this] {
            while (QTcpSocket* s = m_server.nextPendingConnection()) {
                auto* buffer = new QByteArray;
                QObject::connect(s, &QObject::destroyed, [buffer] { delete buffer; });
                QObject::connect(s, &QTcpSocket::readyRead, [this, s, buffer] {
                    *buffer += s->readAll();
                    serve(s, *buffer);
                });
                QObject::connect(s, &QTcpSocket::disconnected, s, &QObject::deleteLater);
            }
        });
    }
    quint16 port() const { return m_server.serverPort(); }
    // The next answers to progress requests.
    QList<QByteArray> progressAnswers;
    // Paths and bodies of the requests, in order.
    QList<QPair<QString, QJsonObject>> requests;
    int progressRequests() const
    {
        int n = 0;
        for (const auto& r : requests)
            n += r.first == QLatin1String("/API/PreviewChannel/PTZ/Control/Progress");
        return n;
    }

private:
    void serve(QTcpSocket* s, QByteArray& buffer)
    {
        for (;;) {
            const int end = buffer.indexOf("\r\n\r\n");
            if (end < 0)
                return;
            const QByteArray head = buffer.left(end);
            int length = 0;
            for (const QByteArray& line : head.split('\n'))
                if (line.toLower().startsWith("content-length:"))
                    length = line.mid(15).trimmed().toInt();
            if (buffer.size() < end + 4 + length)
                return;
            const QByteArray body = buffer.mid(end + 4, length);
            buffer.remove(0, end + 4 + length);
            const QString path = QString::fromLatin1(head.split(' ').value(1)).section(QLatin1Char('?'), 0, 0);
            requests.append({path, QJsonDocument::fromJson(body).object()});
            QByteArray answer = R"({"result":"success","data":{}})";
            if (path == QLatin1String("/API/PreviewChannel/PTZ/Range"))
                answer = R"({"result":"success","data":{"zoom_minus_add":{}}})";
            else if (path == QLatin1String("/API/SystemConfig/DateTime/Get"))
                answer = R"({"result":"success","data":{"date":"19/12/2026","time":"10:11:12","date_format":"DD/MM/YYYY"}})";
            else if (path == QLatin1String("/API/PreviewChannel/PTZ/Get"))
                answer = R"({"result":"success","data":{"zoom_slider":40,"focus_slider":60}})";
            else if (path == QLatin1String("/API/PreviewChannel/PTZ/Control/Progress") && !progressAnswers.isEmpty())
                answer = progressAnswers.takeFirst();
            s->write("HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nContent-Length: " +
                     QByteArray::number(answer.size()) + "\r\n\r\n" + answer);
        }
    }

    QTcpServer m_server;
};

} // namespace

TEST_F(PageToolsTest, LensAnswersByRequestIndex)
{
    Page p;
    auto* lens = p.find<previewPTZ>("m_pPtzNewIPCControl");
    selectTile(p, ch.all.at(0));
    struct Case {
        const char* name;
        int index;
        const char* reply;
        int status;
        int applied;    // answers handed to the lens panel
        int errors;     // failed answers (polling ends)
        bool polling;   // progress polling started
        const char* tag;
    };
    const Case cases[] = {
        {"refresh with the lens state", 100, R"({"result":"success","data":{"zoom_slider":4}})", 0, 1, 0, false, ""},
        {"refresh failed", 100, R"({"result":"failed","data":{"zoom_slider":4}})", 0, 0, 1, false, ""},
        {"refresh timed out", 100, R"({})", 2, 0, 1, false, ""},
        {"step stop answered empty: polling", 102, R"({"result":"success","data":{}})", 0, 0, 0, true,
         "Ptz_Cmd_AddMinus_Focus"},
        {"step stop answered with data: nothing", 102, R"({"result":"success","data":{"x":1}})", 0, 0, 0, false, ""},
        {"step stop failed", 102, R"({"result":"error"})", 0, 0, 1, false, ""},
        {"focus progress", 103, R"({"result":"success","data":{"isctl":true}})", 0, 1, 0, false, ""},
        {"other progress, empty data still handed over", 104, R"({"result":"success","data":{}})", 0, 1, 0, false, ""},
        {"progress failed", 104, R"({"result":"success"})", 1, 0, 1, false, ""},
        {"the red-blue light's set is not read", 99, R"({"result":"failed"})", 0, 0, 0, false, ""},
        {"an index of no one", 101, R"({"result":"failed"})", 0, 0, 0, false, ""},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        lens->httpError(); // no polling
        lens->m_nApplied = 0;
        lens->m_nHttpErrors = 0;
        lens->m_tag.clear();
        p.page->recHttpResp(k.index, object(k.reply), k.status);
        EXPECT_EQ(lens->m_nApplied, k.applied);
        EXPECT_EQ(lens->m_nHttpErrors, k.errors);
        EXPECT_EQ(lens->polling(), k.polling);
        EXPECT_EQ(lens->m_tag, QLatin1String(k.tag));
    }
}

TEST_F(PageToolsTest, TheProgressPollGoesToTheCameraAndItsAnswerComesBackByTag)
{
    LensCamera camera;
    ASSERT_NE(camera.port(), 0);
    device->m_IsHttps = 0;
    device->m_HttpIp = QStringLiteral("127.0.0.1");
    device->m_HttpPort = camera.port();
    device->httpClient();
    Page p;
    auto* lens = p.find<previewPTZ>("m_pPtzNewIPCControl");
    selectTile(p, ch.all.at(0));
    // The range answer: the lens panel serves the channel.
    ASSERT_TRUE(clienttest::waitFor([&] { return !lens->isHidden(); }, 20000));
    // (the panel's first refresh answered)
    ASSERT_TRUE(clienttest::waitFor([&] { return device->m_pHttp->ptzIdle; }, 20000));
    const int refreshes = lens->m_nRefreshes;
    EXPECT_GE(refreshes, 1);

    const QJsonObject body = object(R"({"version":"1.0","data":[]})");
    // A refresh answered empty is asked again after the poll interval, with
    // the same tag.
    camera.progressAnswers = {R"({"result":"success","data":{}})", R"({"result":"success","data":{"isctl":true}})"};
    const int applied = lens->m_nApplied;
    emit lens->getPTZstat(QStringLiteral("Ptz_Btn_Refresh"));
    EXPECT_FALSE(device->m_pHttp->ptzIdle) << "the lens request is outstanding";
    // Another tick meanwhile sends nothing.
    emit lens->getPTZstat(QStringLiteral("other"));
    ASSERT_TRUE(clienttest::waitFor([&] { return lens->m_nApplied > applied; }, 20000));
    EXPECT_EQ(camera.progressRequests(), 2);
    EXPECT_TRUE(lens->m_range.value("isctl").toBool());
    EXPECT_TRUE(device->m_pHttp->ptzIdle);
    for (const auto& r : camera.requests)
        if (r.first.endsWith(QLatin1String("/Progress"))) {
            EXPECT_EQ(r.second, body);
        }

    // Other tags: an empty answer is handed over, not asked again.
    for (const char* tag : {"Ptz_Cmd_AddMinus_Focus", "other"}) {
        SCOPED_TRACE(tag);
        camera.progressAnswers = {R"({"result":"success","data":{}})"};
        const int before = camera.progressRequests();
        const int handed = lens->m_nApplied;
        emit lens->getPTZstat(QString::fromLatin1(tag));
        ASSERT_TRUE(clienttest::waitFor([&] { return lens->m_nApplied > handed; }, 20000));
        EXPECT_TRUE(lens->m_range.isEmpty());
        QCoreApplication::processEvents();
        EXPECT_EQ(camera.progressRequests(), before + 1);
    }

    // An operator without the PTZ right: message 183, nothing sent.
    zt_fake::CurrentUser operatorUser(false);
    zt_fake::CurrentUser::ChannelRights rights;
    rights.ptz = false;
    operatorUser.setRights(ch.all.at(0), rights);
    emit lens->getPTZstat(QStringLiteral("other"));
    EXPECT_TRUE(popups.showedText(183));
    EXPECT_EQ(device->m_pHttp->pendingCount(), 0);
}

namespace {

// The facade's PTZ requests so far, parsed, with whether each ran off the
// GUI thread.
struct PtzCalls {
    QList<QJsonObject> requests;
    bool offGuiThread = true;
};

PtzCalls ptzCalls()
{
    PtzCalls out;
    for (const rb::Call& c : rb::calls("zt_ptz_control")) {
        out.requests << object(c.args.at(1).c_str());
        out.offGuiThread = out.offGuiThread && c.thread != std::this_thread::get_id();
    }
    return out;
}

bool waitForPtzCalls(size_t n)
{
    return clienttest::waitFor([n] { return rb::count("zt_ptz_control") >= n; });
}

} // namespace

TEST_F(PageToolsTest, PtzCommandsOfRecordersGoThroughTheFacadeOffTheGuiThread)
{
    ASSERT_TRUE(device->facade());
    Page p;
    auto* full = p.find<PTZControlWidget>("m_pPtzControl");
    selectTile(p, ch.all.at(1));
    struct Case {
        const char* name;
        int code;
        bool start;
        const char* expected;
    };
    const Case cases[] = {
        {"up, start", 1, true, R"({"channel":1,"flag":"start","operation":"up","ptz type":"normal","speed":50})"},
        {"up, stop", 1, false, R"({"channel":1,"flag":"stop","operation":"up","ptz type":"normal","speed":50})"},
        {"the centre", 5, true, R"({"channel":1,"flag":"start","operation":"auto scan","ptz type":"normal","speed":50})"},
        {"iris close", 15, true, R"({"channel":1,"flag":"start","operation":"iris close","ptz type":"normal","speed":50})"},
        {"a preset code", 17, true, R"({"channel":1,"flag":"start","operation":"","ptz type":"normal","speed":50})"},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        rb::reset();
        emit full->ptzNormalCtrl(k.code, k.start, 50, QString());
        ASSERT_TRUE(waitForPtzCalls(1));
        const PtzCalls calls = ptzCalls();
        EXPECT_EQ(calls.requests.at(0), object(k.expected));
        EXPECT_TRUE(calls.offGuiThread);
    }
    // The device refuses for lack of rights: message 183.
    rb::reset();
    popups.clear();
    rb::script("zt_ptz_control", -18);
    emit full->ptzNormalCtrl(3, true, 50, QString());
    ASSERT_TRUE(clienttest::waitFor([&] { return popups.showedText(183); }));

    // Without the channel's PTZ right nothing leaves, the coaxial menu included.
    rb::reset();
    popups.clear();
    zt_fake::CurrentUser operatorUser(false);
    zt_fake::CurrentUser::ChannelRights rights;
    rights.ptz = false;
    operatorUser.setRights(ch.all.at(1), rights);
    emit full->ptzNormalCtrl(1, true, 50, QString());
    emit full->ptzPresetCtrlReq(0, 16, 5, 50);
    emit full->ptzCruiseCtrl(5, true, 50);
    emit full->setPtzUtcProtocol(1, QStringLiteral("AHD"));
    EXPECT_EQ(popups.count(), 4);
    EXPECT_TRUE(popups.showedText(183));
    QCoreApplication::processEvents();
    EXPECT_EQ(p.page->ptzPendingCalls(), 0);
    EXPECT_EQ(rb::count("zt_ptz_control"), 0u);
}

// The facade's PTZ calls run one at a time: while the recorder is slow to
// answer a call, a hundred stops of one move posted behind it wait as one;
// a start posted between two stops keeps both, and other moves keep theirs.
TEST_F(PageToolsTest, QueuedStopsOfOneMoveFoldIntoOneAndKeepTheOrder)
{
    ASSERT_TRUE(device->facade());
    Page p;
    auto* full = p.find<PTZControlWidget>("m_pPtzControl");
    selectTile(p, ch.all.at(1));
    std::mutex gate;
    std::condition_variable opened;
    bool open = false;
    rb::onCall("zt_ptz_control", [&](const rb::Call&, void*) {
        std::unique_lock<std::mutex> lock(gate);
        opened.wait_for(lock, std::chrono::seconds(20), [&] { return open; });
    });
    emit full->ptzNormalCtrl(10, true, 50, QString()); // held at the recorder
    ASSERT_TRUE(waitForPtzCalls(1));
    for (int i = 0; i < 100; ++i)
        emit full->ptzNormalCtrl(10, false, 50, QString());
    emit full->ptzNormalCtrl(1, true, 50, QString());
    emit full->ptzNormalCtrl(1, false, 50, QString());
    emit full->ptzNormalCtrl(1, false, 50, QString());
    emit full->ptzNormalCtrl(1, true, 50, QString());
    emit full->ptzNormalCtrl(1, false, 50, QString());
    EXPECT_EQ(p.page->ptzPendingCalls(), 1 + 1 + 4) << "the running call, one zoom stop, the up moves";
    {
        std::lock_guard<std::mutex> lock(gate);
        open = true;
    }
    opened.notify_all();
    ASSERT_TRUE(clienttest::waitFor([&] { return p.page->ptzPendingCalls() == 0; }, 20000));
    QStringList sent;
    for (const QJsonObject& r : ptzCalls().requests)
        sent << r.value("operation").toString() + " " + r.value("flag").toString();
    EXPECT_EQ(sent, QStringList({"zoom in start", "zoom in stop", "up start", "up stop", "up start", "up stop"}));
    rb::onCall("zt_ptz_control", nullptr);
}

// The device leaves (logged out, or edited: logged in anew) while PTZ
// commands wait on the page's queue: the running one keeps its facade to
// its end, the queued one ends at once and never reaches the device, the
// queue empties, and the facade goes after the running command (a deleted
// device: DeviceJobs.PtzQueueCallsEndAtOnceWhenTheDeviceLeaves).
TEST_F(PageToolsTest, PtzCommandsWhoseDeviceLeavesEndWithoutReachingIt)
{
    for (const bool edit : {false, true}) {
        SCOPED_TRACE(edit ? "edit" : "logout");
        if (!device->facade())
            device->login(false, false, QString());
        ASSERT_TRUE(device->facade());
        Page p;
        auto* full = p.find<PTZControlWidget>("m_pPtzControl");
        selectTile(p, ch.all.at(1));
        rb::reset();
        std::mutex lock;
        std::condition_variable cv;
        bool entered = false, open = false;
        rb::onCall("zt_ptz_control", [&](const rb::Call&, void*) {
            std::unique_lock<std::mutex> l(lock);
            entered = true;
            cv.notify_all();
            cv.wait(l, [&] { return open; });
        });
        emit full->ptzNormalCtrl(1, true, 50, QString());
        emit full->ptzNormalCtrl(1, false, 50, QString());
        {
            std::unique_lock<std::mutex> l(lock);
            ASSERT_TRUE(cv.wait_for(l, std::chrono::seconds(10), [&] { return entered; }));
        }
        EXPECT_EQ(p.page->ptzPendingCalls(), 2);
        device->logout();
        if (edit)
            device->login(false, false, QString());
        EXPECT_EQ(p.page->ptzPendingCalls(), 1) << "the queued command ends at once, not behind the running one";
        EXPECT_EQ(devBase::heldAfterDestroy(), 1);
        EXPECT_EQ(rb::count("zt_device_logout"), 0u) << "logged out under the running command";
        {
            std::lock_guard<std::mutex> l(lock);
            open = true;
        }
        cv.notify_all();
        ASSERT_TRUE(clienttest::waitFor([&] { return p.page->ptzPendingCalls() == 0; }));
        ASSERT_TRUE(clienttest::waitFor([] { return devBase::heldAfterDestroy() == 0; }));
        EXPECT_EQ(rb::count("zt_ptz_control"), 1u) << "the queued command reached a device that went";
        EXPECT_EQ(rb::count("zt_device_logout"), 1u);
        rb::onCall("zt_ptz_control", [](const rb::Call&, void*) {});
    }
}

TEST_F(PageToolsTest, PresetsAndToursKeepTheChannelsBookAndTheIpCameraLimit)
{
    ASSERT_TRUE(device->facade());
    device->m_DevType = 4;
    Page p;
    auto* full = p.find<PTZControlWidget>("m_pPtzControl");
    selectTile(p, ch.all.at(0));
    const qint64 id = ch.all.at(0)->m_id;
    // Set 4 twice (one preset, the first dwell kept, the new one sent), 2
    // and 8; a call changes nothing and sends time 0.
    emit full->ptzPresetCtrlReq(3, 16, 5, 50);
    emit full->ptzPresetCtrlReq(3, 16, 9, 50);
    emit full->ptzPresetCtrlReq(1, 16, 6, 50);
    emit full->ptzPresetCtrlReq(7, 16, 7, 50);
    emit full->ptzPresetCtrlReq(1, 18, 6, 50);
    ASSERT_TRUE(waitForPtzCalls(5));
    PtzCalls calls = ptzCalls();
    EXPECT_EQ(calls.requests.at(1), object(R"({"channel":0,"index":3,"operation":"set","ptz type":"preset","time":9})"));
    EXPECT_EQ(calls.requests.at(4), object(R"({"channel":0,"index":1,"operation":"call","ptz type":"preset","time":0})"));
    ZTPreview::PresetBook book = p.page->presetBook(id);
    EXPECT_EQ(book.count, 3);
    EXPECT_EQ(book.list, (QList<int>{4, 2, 8}));
    EXPECT_EQ(book.dwell.value(4), 5);
    EXPECT_EQ(full->m_CruiseCount, (QVector<int>{1, 3, 7})) << "the panel is told at once";

    // The tour of an IP camera carries the presets in the order set.
    rb::reset();
    emit full->ptzCruiseCtrl(5, true, 40);
    ASSERT_TRUE(clienttest::waitFor([] { return rb::count("zt_ptz_control") >= 1; }));
    EXPECT_EQ(ptzCalls().requests.at(0),
              object(R"({"PpCount":3,"Ppsarray":[4,2,8],"channel":0,"flag":"start","line speed":40,"no":1,)"
                     R"("ptz type":"ptzcruise","time":5})"));
    EXPECT_FALSE(full->formWidget("m_patrol_play")->isEnabled());

    // 32 presets: a further set is refused with the limit text.
    for (int row = 10; book.count < 32; ++row, book = p.page->presetBook(id))
        emit full->ptzPresetCtrlReq(row, 16, 5, 50);
    ASSERT_TRUE(clienttest::waitFor([&] { return p.page->ptzPendingCalls() == 0; }));
    rb::reset();
    popups.clear();
    emit full->ptzPresetCtrlReq(3, 16, 5, 50);
    EXPECT_TRUE(popups.showedText(7650));
    EXPECT_EQ(LoadStringFromID(7650), "PTZ Control The number of Presets Less Than 33");
    // Clearing one is sent, and the set after it too.
    emit full->ptzPresetCtrlReq(3, 17, 5, 50);
    emit full->ptzPresetCtrlReq(200, 16, 5, 50);
    ASSERT_TRUE(waitForPtzCalls(2));
    EXPECT_EQ(ptzCalls().requests.at(0).value("operation").toString(), "clear");
    EXPECT_EQ(p.page->presetBook(id).count, 32);

    // A recorder has no such limit, and its tour is the plain one.
    device->m_DevType = 3;
    rb::reset();
    emit full->ptzPresetCtrlReq(201, 16, 5, 50);
    emit full->ptzCruiseCtrl(3, false, 50);
    ASSERT_TRUE(waitForPtzCalls(2));
    EXPECT_EQ(ptzCalls().requests.at(1),
              object(R"({"channel":0,"flag":"stop","line speed":50,"no":1,"ptz type":"cruise","time":3})"));
}

TEST_F(PageToolsTest, PtzCommandsOfHttpCamerasAndAStopDuringALensRequest)
{
    LensCamera camera;
    ASSERT_NE(camera.port(), 0);
    device->m_IsHttps = 0;
    device->m_HttpIp = QStringLiteral("127.0.0.1");
    device->m_HttpPort = camera.port();
    device->httpClient();
    Page p;
    auto* full = p.find<PTZControlWidget>("m_pPtzControl");
    selectTile(p, ch.all.at(1));
    // The range answer puts up the lens panel; this camera is steered by the full one.
    ASSERT_TRUE(clienttest::waitFor([&] { return full->isHidden(); }, 20000));
    ASSERT_TRUE(clienttest::waitFor([&] { return device->m_pHttp->ptzIdle; }, 20000));
    full->show();
    auto sentTo = [&camera](const char* path) {
        QList<QJsonObject> out;
        for (const auto& r : camera.requests)
            if (r.first == QLatin1String(path))
                out << r.second;
        return out;
    };
    emit full->ptzNormalCtrl(2, true, 30, QStringLiteral("Ptz_Cmd_UpRight"));
    ASSERT_TRUE(clienttest::waitFor([&] { return sentTo("/API/PreviewChannel/PTZ/Control").size() == 1; }, 20000));
    // The lens values are the lens panel's: the camera told 40 and 60, and
    // its range offers no steps.
    EXPECT_EQ(sentTo("/API/PreviewChannel/PTZ/Control").at(0),
              object(R"({"version":"1.0","data":{"channel":"CH2","cmd":"Ptz_Cmd_UpRight","focus_slider":60,)"
                     R"("focus_step":0,"speed":30,"state":"Start","zoom_slider":40,"zoom_step":0}})"));

    // While a lens request is outstanding a start is dropped, but the stop
    // goes once the request ended.
    ASSERT_TRUE(clienttest::waitFor([&] { return device->m_pHttp->ptzIdle; }, 20000));
    device->m_pHttp->postAPI(QStringLiteral("/API/PreviewChannel/PTZ/Get"),
                             object(R"({"version":"1.0","data":{"channel":"CH2"}})"), 100, 20);
    ASSERT_FALSE(device->m_pHttp->ptzIdle);
    emit full->ptzNormalCtrl(6, true, 30, QStringLiteral("Ptz_Cmd_Down"));
    emit full->ptzNormalCtrl(6, false, 30, QStringLiteral("Ptz_Cmd_Down"));
    ASSERT_TRUE(clienttest::waitFor([&] { return sentTo("/API/PreviewChannel/PTZ/Control").size() == 2; }, 20000));
    const QJsonObject stop = sentTo("/API/PreviewChannel/PTZ/Control").at(1).value("data").toObject();
    EXPECT_EQ(stop.value("cmd").toString(), "Ptz_Cmd_Down");
    EXPECT_EQ(stop.value("state").toString(), "Stop");

    // Presets, the tour and the coaxial menu.
    emit full->ptzPresetCtrlReq(4, 18, 9, 20);
    emit full->ptzCruiseCtrl(5, true, 20);
    emit full->setPtzUtcProtocol(5, QStringLiteral("TVI"));
    emit full->setPtzUtcProtocol(2, QStringLiteral("TVI")); // no menu text: nothing
    ASSERT_TRUE(clienttest::waitFor([&] { return sentTo("/API/PreviewChannel/PTZ/Control").size() == 5; }, 20000));
    // (each request goes on a connection of its own: any order)
    QMap<QString, QJsonObject> byCommand;
    for (const QJsonObject& body : sentTo("/API/PreviewChannel/PTZ/Control")) {
        const QJsonObject data = body.value("data").toObject();
        byCommand.insert(data.value("cmd").toString(data.value("utc_cmd").toString()), data);
    }
    EXPECT_EQ(byCommand.value("Ptz_Cmd_CallPreset"),
              object(R"({"channel":"CH2","cmd":"Ptz_Cmd_CallPreset","focus_slider":50,"focus_step":1,)"
                     R"("preset_point_index":5,"preset_point_time":0,"speed":20,"zoom_slider":50,"zoom_step":1})"));
    EXPECT_EQ(byCommand.value("Ptz_Cmd_Cruise").value("state").toString(), "Start");
    EXPECT_EQ(byCommand.value("Coax_Cmd_Menu"),
              object(R"({"channel":"CH2","utc_cmd":"Coax_Cmd_Menu","utc_protocol":"TVI"})"));
    QTest::qWait(100);
    EXPECT_EQ(sentTo("/API/PreviewChannel/PTZ/Control").size(), 5);
    EXPECT_EQ(rb::count("zt_ptz_control"), 0u) << "nothing through the facade";
}

TEST_F(PageToolsTest, TheCoaxialMenuWithoutAnHttpClientSendsNothing)
{
    ASSERT_FALSE(device->m_pHttp);
    Page p;
    auto* full = p.find<PTZControlWidget>("m_pPtzControl");
    selectTile(p, ch.all.at(0));
    emit full->setPtzUtcProtocol(1, QStringLiteral("AHD"));
    QCoreApplication::processEvents();
    EXPECT_FALSE(device->m_pHttp);
    EXPECT_EQ(rb::count("zt_ptz_control"), 0u);
}

TEST_F(PageToolsTest, TheLensPanelsStepsPositionsRangeAndModes)
{
    Page p;
    auto* lens = p.find<previewPTZ>("m_pPtzNewIPCControl");
    lens->show();
    lens->resize(240, 600);
    QSignalSpy sent(lens, &previewPTZ::NewptzNormalCtrl);
    auto* zoom = lens->findChild<QSlider*>("m_HSZoStep");
    auto* zoomSteps = lens->findChild<QComboBox*>("m_CBxZoStepNum");
    QPushButton* plus = nullptr;
    for (QPushButton* b : lens->findChildren<QPushButton*>())
        if (b->property("formName").toString() == "m_pBtnZoStepAdd")
            plus = b;
    ASSERT_TRUE(zoom && zoomSteps && plus);
    // The slider moves by the step shown; the command carries the step's index.
    struct Step {
        int index;
        int moved;
    };
    for (const Step& s : {Step{0, 1}, Step{1, 5}, Step{2, 20}}) {
        SCOPED_TRACE(s.index);
        zoomSteps->setCurrentIndex(s.index);
        zoom->setValue(30);
        sent.clear();
        QTest::mousePress(plus, Qt::LeftButton);
        EXPECT_EQ(zoom->value(), 30 + s.moved);
        ASSERT_EQ(sent.size(), 1);
        EXPECT_EQ(sent.at(0), (QList<QVariant>{10, true, s.index, QStringLiteral("Ptz_Cmd_ZoomAdd")}));
        QTest::mouseRelease(plus, Qt::LeftButton);
        EXPECT_EQ(sent.last(), (QList<QVariant>{10, false, s.index, QStringLiteral("Ptz_Cmd_ZoomAdd")}));
        int step = 0, slider = 0, focusStep = 0, focusSlider = 0;
        lens->getCurZoFo(step, slider, focusStep, focusSlider);
        EXPECT_EQ(step, s.moved) << "the HTTP body carries the step shown";
    }
    // A held step with the pointer trembling on it: one start and one stop,
    // the slider moved by the press and the release only.
    zoomSteps->setCurrentIndex(1);
    zoom->setValue(30);
    sent.clear();
    QTest::mousePress(plus, Qt::LeftButton);
    for (int i = 0; i < 30; ++i) {
        QMouseEvent move(QEvent::MouseMove, QPointF(plus->rect().center() + QPoint(i % 2, 0)), Qt::NoButton,
                         Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(plus, &move);
    }
    QTest::mouseRelease(plus, Qt::LeftButton);
    ASSERT_EQ(sent.size(), 2);
    EXPECT_TRUE(sent.at(0).at(1).toBool());
    EXPECT_FALSE(sent.at(1).at(1).toBool());
    EXPECT_EQ(zoom->value(), 40);

    // A release in the middle of the slider: position 50.
    lens->httpError();
    zoom->setRange(0, 100);
    sent.clear();
    QTest::mouseRelease(zoom, Qt::LeftButton, Qt::NoModifier, QPoint(zoom->width() / 2, zoom->height() / 2));
    ASSERT_GE(sent.size(), 1);
    EXPECT_EQ(sent.last(), (QList<QVariant>{21, false, 50, QStringLiteral("Ptz_Zoom_Position")}));

    // A range object: its steps, its sliders, its buttons.
    lens->analyPTZData(object(R"({"zoom_minus_add":{"type":"button"},"zoom_slider":{},"focus_slider":{"min":2,"max":9},)"
                              R"("zoom_step":{"items":[2,4]},"btn_refresh":{"type":"button"}})"));
    EXPECT_TRUE(zoom->isHidden());
    EXPECT_EQ(zoomSteps->count(), 2);
    EXPECT_EQ(zoomSteps->itemText(1), "4");
    EXPECT_EQ(lens->findChild<QSlider*>("m_HSFoStep")->maximum(), 9);
    QPushButton* restore = nullptr;
    QPushButton* refresh = nullptr;
    for (QPushButton* b : lens->findChildren<QPushButton*>()) {
        if (b->property("formName").toString() == "m_pBtnRestore")
            restore = b;
        if (b->property("formName").toString() == "m_pBtnRefresh")
            refresh = b;
    }
    EXPECT_TRUE(restore->isHidden());
    EXPECT_FALSE(refresh->isHidden());
    // The next camera's range names both sliders: the zoom slider one camera
    // hid is back, with this camera's range.
    lens->analyPTZData(object(R"({"zoom_minus_add":{"type":"button"},"zoom_slider":{"min":0,"max":80},)"
                              R"("focus_slider":{"min":1,"max":60}})"));
    EXPECT_FALSE(zoom->isHidden());
    EXPECT_EQ(zoom->maximum(), 80);
    EXPECT_FALSE(lens->findChild<QSlider*>("m_HSFoStep")->isHidden());

    // Polling ends on "isctl" of boolean type only.
    lens->StartPost(QStringLiteral("other"));
    EXPECT_TRUE(lens->polling());
    lens->analyPTZData(object(R"({"isctl":1})"));
    EXPECT_TRUE(lens->polling());
    lens->analyPTZData(object(R"({"isctl":false})"));
    EXPECT_FALSE(lens->polling());
    EXPECT_TRUE(plus->isEnabled());

    // Focus mode "OFF": every lens control but the focus-mode selector is off.
    auto* af = lens->findChild<QComboBox*>("m_comboBoxAFMode");
    af->setCurrentIndex(0);
    EXPECT_FALSE(plus->isEnabled());
    EXPECT_FALSE(lens->findChild<QComboBox*>("m_comboBoxTDNAF")->isEnabled());
    EXPECT_TRUE(af->isEnabled());
    af->setCurrentIndex(1);
    EXPECT_TRUE(plus->isEnabled());
    EXPECT_FALSE(lens->findChild<QComboBox*>("m_comboBoxTDNAF")->isEnabled()) << "MANUAL";
}

TEST_F(PageToolsTest, RestorePollsAtTheIntervalUntilTheLensIsIdleAndEmptyRefreshesMakeNoLoop)
{
    LensCamera camera;
    ASSERT_NE(camera.port(), 0);
    device->m_IsHttps = 0;
    device->m_HttpIp = QStringLiteral("127.0.0.1");
    device->m_HttpPort = camera.port();
    device->httpClient();
    Page p;
    auto* lens = p.find<previewPTZ>("m_pPtzNewIPCControl");
    selectTile(p, ch.all.at(0));
    ASSERT_TRUE(clienttest::waitFor([&] { return !lens->isHidden(); }, 20000));
    ASSERT_TRUE(clienttest::waitFor([&] { return device->m_pHttp->ptzIdle; }, 20000));
    QPushButton* restore = nullptr;
    for (QPushButton* b : lens->findChildren<QPushButton*>())
        if (b->property("formName").toString() == "m_pBtnRestore")
            restore = b;
    ASSERT_TRUE(restore);
    // Busy twice, then idle.
    camera.progressAnswers = {R"({"result":"success","data":{}})", R"({"result":"success","data":{}})",
                              R"({"result":"success","data":{"isctl":true}})"};
    const int before = camera.progressRequests();
    QElapsedTimer clock;
    clock.start();
    restore->click();
    EXPECT_TRUE(lens->polling());
    ASSERT_TRUE(clienttest::waitFor([&] { return !lens->polling(); }, 20000));
    EXPECT_EQ(camera.progressRequests() - before, 3);
    EXPECT_GE(clock.elapsed(), 3 * previewPTZ::pollIntervalMs() - 50) << "one poll per interval";

    // A refresh that keeps being answered empty is asked once per interval,
    // not at once again and again.
    camera.progressAnswers.clear();
    const int refreshes = camera.progressRequests();
    QElapsedTimer refreshClock;
    refreshClock.start();
    emit lens->getPTZstat(QStringLiteral("Ptz_Btn_Refresh"));
    ASSERT_TRUE(clienttest::waitFor([&] { return camera.progressRequests() - refreshes >= 3; }, 20000))
        << "the empty refresh is asked again";
    const qint64 took = refreshClock.elapsed();
    const int asked = camera.progressRequests() - refreshes;
    EXPECT_GE(took, 2 * previewPTZ::pollIntervalMs() - 50) << "three asks take two intervals at least";
    EXPECT_LE(asked, int(took / previewPTZ::pollIntervalMs()) + 2) << "at most one ask per interval";
}

TEST_F(PageToolsTest, ATagPostsItsDateMonthFirstAndAChannelNotRecordingIsRefused)
{
    LensCamera camera;
    ASSERT_NE(camera.port(), 0);
    device->m_IsHttps = 0;
    device->m_HttpIp = QStringLiteral("127.0.0.1");
    device->m_HttpPort = camera.port();
    device->httpClient();
    Page p;
    selectTile(p, ch.all.at(0));
    PreviewVideo* tile = p.grid()->videoList().at(0)->video();
    auto timeRequests = [&camera] {
        int n = 0;
        for (const auto& r : camera.requests)
            n += r.first == QLatin1String("/API/SystemConfig/DateTime/Get");
        return n;
    };
    // Not recording: refused, nothing asked.
    ch.all.at(0)->m_nRecordState = 0;
    popups.clear();
    tile->AddCustomizedTag();
    EXPECT_TRUE(popups.showedText(7651));
    QTest::qWait(100);
    EXPECT_EQ(timeRequests(), 0);

    // Recording: the device's time in its own format, the name asked, the
    // tag posted month first.
    ch.all.at(0)->m_nRecordState = 1;
    QString shownTime;
    clienttest::ModalAnswerer answer([&shownTime](Dialog_Base*, QWidget* content) {
        auto* tag = qobject_cast<ZTTagWidget*>(content);
        ASSERT_TRUE(tag);
        shownTime = tag->findChild<QLabel*>("lab_Time")->text();
        tag->lineEdit()->setText(QStringLiteral("Gate opened at the back door")); // cut to 20
        tag->okButton()->click();
    });
    tile->AddCustomizedTag();
    QJsonObject posted;
    ASSERT_TRUE(clienttest::waitFor(
        [&] {
            for (const auto& r : camera.requests)
                if (r.first == QLatin1String("/API/Playback/Tag/Set"))
                    posted = r.second;
            return !posted.isEmpty();
        },
        20000));
    EXPECT_EQ(shownTime, "2026/12/19 10:11:12");
    EXPECT_EQ(posted, object(R"({"version":"1.0","data":{"channel":["CH1"],"Tag_name":"Gate opened at the b",)"
                             R"("Tag_date":"12/19/2026","Tag_time":"10:11:12","operate":0}})"))
        << QJsonDocument(posted).toJson().toStdString();
}

TEST_F(PageToolsTest, TheTagDialogKeepsTwentyCharactersAndWantsAName)
{
    ZTTagWidget tag;
    tag.SetInitChnNameTime(QStringLiteral("CH1"), QStringLiteral("2026/12/19 10:11:12"), QString(30, QLatin1Char('x')));
    EXPECT_EQ(tag.getTagName(), QString(20, QLatin1Char('x')));
    QSignalSpy done(&tag, &Widget_DialogBase::doneRequest);
    tag.lineEdit()->clear();
    popups.clear();
    tag.okButton()->click();
    EXPECT_TRUE(popups.showedText(1835));
    EXPECT_EQ(done.size(), 0);
    tag.lineEdit()->setText(QStringLiteral(" "));
    tag.okButton()->click();
    ASSERT_EQ(done.size(), 1);
    EXPECT_EQ(done.at(0).at(0).value<ResultType>(), ResultType_Confirm);
    tag.cancelButton()->click();
    EXPECT_EQ(done.at(1).at(0).value<ResultType>(), ResultType_Cancel);
}
