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
#include "model_servicelocator.h"
#include "previewtree.h"
#include "previewvideoframe.h"
#include "recording_backend.h"
#include "ztchanneldata.h"
#include "ztdevevents.h"
#include "ztgroupdata.h"
#include "ztpreview.h"
#include "ztvideoscreen.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QAction>
#include <QCoreApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include <cstring>
#include <string>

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
            hinted = check->hintLabel()->text() == LoadStringFromID(1264);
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
