// The network settings change of a found device, through the real network
// SDK against the simulator's LAN side: the dialog moves the identity to its
// new address and ports, the simulator records the change, the next search
// lists the new address; equal ports and a change the device refuses are
// said by pop-ups.
#include "devmgmt_env.h"
#include "model_test_env.h"

#include "cxmllanguage.h"
#include "dialog_base.h"
#include "inprocess_test.h"
#include "model_servicelocator.h"
#include "popup_spy.h"
#include "widget_device_modify_new.h"
#include "widget_device_online.h"
#include "ztequipment.h"
#include "ztequipmentmanagement.h"
#include "ztonlinedevicesmodel.h"
#include "ztsdkguard.h"
#include "ztxpcombobox.h"

#include "zt_devsim/lan.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>

#include <gtest/gtest.h>

#include <string>

namespace clienttest {
// Empty when the tests' network namespace was set up, otherwise the reason why not.
extern std::string g_netnsError;
}

using modeltest::Registry;

namespace {

zt_devsim::LanIdentity recorder()
{
    zt_devsim::LanIdentity id;
    id.ip = "127.0.0.30";
    id.mac = "00:11:22:33:44:30";
    id.name = "rec30";
    id.media_port = 9030;
    id.web_port = 8030;
    id.channels = 4;
    id.p2p_id = "ZTSIMP2P0030";
    return id;
}

// Kept as text, ports too, so that a test can type what the dialog should turn down.
struct Fields {
    QString address, media, web, user, password;
};

// Fills the network settings dialog and presses OK.
void fill(QWidget* content, const Fields& f)
{
    content->findChild<QCheckBox*>(QStringLiteral("checkBox"))->setChecked(false);
    content->findChild<QLineEdit*>(QStringLiteral("IPAddressEdit"))->setText(f.address);
    content->findChild<QLineEdit*>(QStringLiteral("ClientPortEdit"))->setText(f.media);
    content->findChild<QLineEdit*>(QStringLiteral("HTTPPortEdit"))->setText(f.web);
    content->findChild<QLineEdit*>(QStringLiteral("UserNameEdit"))->setText(f.user);
    content->findChild<QLineEdit*>(QStringLiteral("PassWordEdit"))->setText(f.password);
    devmgmt::buttonWithText(content, 768)->click();
}

// One "address media web" text for each row. Comparing the whole list also catches an extra row,
// such as the old address listed beside the new one.
QStringList addresses(ZTOnlineDevicesModel* rows)
{
    QStringList out;
    for (ZTEquipment* e : rows->toList())
        out << QStringLiteral("%1 %2 %3").arg(e->m_Address).arg(e->m_MediaPort).arg(e->m_WebPort);
    return out;
}

class LanChange : public ::testing::Test
{
protected:
    // The SDKs are started once and shared, while everything in SetUp is made anew for each test.
    static void SetUpTestSuite() { devmgmt::startSdksOnce(); }
    void SetUp() override
    {
        // A fatal failure here keeps the test body from running, so no search is tried without the
        // network.
        ASSERT_TRUE(clienttest::g_netnsError.empty()) << "no network namespace: " << clienttest::g_netnsError;
        modeltest::mainWindow();
        registry.reset(new Registry);
        ASSERT_TRUE(registry->load());
        side.reset(new zt_devsim::LanSide);
        // The simulated device is there before the page is made, so no search can run without it.
        side->add(recorder());
        page.reset(new ZTEquipmentmanagement(nullptr));
        page->show();
        online = page->onlineDevice();
        rows = ZTOnlineDevicesModel::getOnlineDeviceModel();
    }
    void TearDown() override
    {
        // The page goes first, while the simulator and the registry it works with still exist.
        page.reset();
        side.reset();
        registry.reset();
    }
    // The refresh only starts the search. The page agreeing to be closed is taken as the sign that
    // it has ended; false means that this did not happen within 60 seconds.
    bool search()
    {
        online->refresh();
        return clienttest::waitFor([&] { return online->canBeCloseOrNot(); }, 60000);
    }
    std::unique_ptr<Registry> registry;
    std::unique_ptr<zt_devsim::LanSide> side;
    std::unique_ptr<ZTEquipmentmanagement> page;
    Widget_Device_Online* online = nullptr;
    ZTOnlineDevicesModel* rows = nullptr;
};

} // namespace

TEST_F(LanChange, MovesTheDeviceAndTheNextSearchListsIt)
{
    ASSERT_TRUE(search());
    ASSERT_EQ(addresses(rows), QStringList{QStringLiteral("127.0.0.30 9030 8030")});
    zt_fake::PopupSpy popups;
    // Set up before the call below, which stays in the modal dialog until the answerer has filled
    // it in and pressed OK.
    clienttest::ModalAnswerer answer([](Dialog_Base*, QWidget* content) {
        fill(content, {QStringLiteral("127.0.0.31"), QStringLiteral("9531"), QStringLiteral("8531"),
                       QStringLiteral("admin"), QStringLiteral("123456")});
    });
    // Returns once the dialog closed and the new search has been asked.
    online->EidtedDevInfoRespone(0);
    EXPECT_EQ(answer.titles(), QStringList{LoadStringFromID(609)});
    const QStringList moved{QStringLiteral("127.0.0.31 9531 8531")};
    // Being closable is not enough, as the new search may not have started yet; the rows must show
    // the new address too.
    ASSERT_TRUE(clienttest::waitFor([&] { return online->canBeCloseOrNot() && addresses(rows) == moved; }, 60000));
    // The simulator records searches as well as changes. The flag makes sure that a change was
    // among them, since the loop would pass without one.
    bool changed = false;
    for (const zt_devsim::LanRequest& r : side->requests()) {
        if (!r.is_change)
            continue;
        changed = true;
        EXPECT_EQ(r.change.current_ip, "127.0.0.30");
        EXPECT_EQ(r.change.new_ip, "127.0.0.31");
        EXPECT_EQ(r.change.media_port, 9531u);
        EXPECT_EQ(r.change.web_port, 8531u);
        EXPECT_EQ(r.change.user, "admin");
        EXPECT_TRUE(r.accepted);
    }
    EXPECT_TRUE(changed);
    // The simulated device itself has moved, not just the row in the table.
    EXPECT_EQ(side->identity(0).ip, "127.0.0.31");
    EXPECT_EQ(addresses(rows), QStringList{QStringLiteral("127.0.0.31 9531 8531")});
    EXPECT_FALSE(popups.showedText(5401));
}

TEST_F(LanChange, EqualPortsAndRefusedChangesAreSaid)
{
    ASSERT_TRUE(search());
    ASSERT_EQ(rows->getDevCount(), 1);
    zt_fake::PopupSpy popups;
    {
        clienttest::ModalAnswerer answer([](Dialog_Base* frame, QWidget* content) {
            fill(content, {QStringLiteral("127.0.0.31"), QStringLiteral("9000"), QStringLiteral("9000"),
                           QStringLiteral("admin"), QStringLiteral("123456")});
            // Equal ports keep the dialog open, so it has to be closed here or the call would not
            // return.
            frame->reject();
        });
        online->EidtedDevInfoRespone(0);
    }
    EXPECT_EQ(popups.lastText(), QStringLiteral("The port number cannot conflict"));
    // The dialog stopped the change itself: nothing was sent to the device.
    for (const zt_devsim::LanRequest& r : side->requests())
        EXPECT_FALSE(r.is_change);

    // A wrong account: the device does not take the change, and the operator hears it.
    popups.clear();
    // No reject this time: the entries are well formed, so OK closes the dialog, and only the
    // device's answer tells that the password was wrong.
    clienttest::ModalAnswerer answer([](Dialog_Base*, QWidget* content) {
        fill(content, {QStringLiteral("127.0.0.32"), QStringLiteral("9532"), QStringLiteral("8532"),
                       QStringLiteral("admin"), QStringLiteral("wrong")});
    });
    online->EidtedDevInfoRespone(0);
    EXPECT_TRUE(popups.showedText(5401));
    // The search after the refusal may not have begun yet: wait for its rows.
    const QStringList unchanged{QStringLiteral("127.0.0.30 9030 8030")};
    EXPECT_TRUE(clienttest::waitFor([&] { return online->canBeCloseOrNot() && addresses(rows) == unchanged; }, 60000));
    // The refusal left the device at its old address, so the unchanged rows are not merely old
    // ones.
    EXPECT_EQ(side->identity(0).ip, "127.0.0.30");
    EXPECT_EQ(addresses(rows), unchanged);
}

TEST_F(LanChange, BadAddressIsSaidAtTheField)
{
    ASSERT_TRUE(search());
    ASSERT_EQ(rows->getDevCount(), 1);
    QString tip;
    clienttest::ModalAnswerer answer([&](Dialog_Base* frame, QWidget* content) {
        fill(content, {QStringLiteral("127.0.0.300"), QStringLiteral("9531"), QStringLiteral("8531"),
                       QStringLiteral("admin"), QStringLiteral("123456")});
        // The tip is read inside the answerer, while the dialog still exists.
        if (auto* w = qobject_cast<widget_device_modify_new*>(content))
            tip = w->lastInputError();
        frame->reject();
    });
    online->EidtedDevInfoRespone(0);
    // 300 is above 255, the highest value of an address part, so the tip for a bad address is
    // expected.
    EXPECT_EQ(tip, LoadStringFromID(5402));
    for (const zt_devsim::LanRequest& r : side->requests())
        EXPECT_FALSE(r.is_change);
}
