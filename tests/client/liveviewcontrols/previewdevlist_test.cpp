// The channel list: the check-list helpers, the device-login rows, their
// drag and their stream menu.
#include "controls_env.h"

#include "cxmllanguage.h"
#include "deviceiteminfo.h"
#include "fake_devlogin_device.h"
#include "model_servicelocator.h"
#include "previewdevlist.h"
#include "sim_devlogin_device.h"
#include "ztappsettings.h"
#include "ztchanneldata.h"
#include "ztdevparamwrap.h"
#include "ztpopmenuwidget.h"
#include "zttreemodel.h"

#include <QAction>
#include <QApplication>
#include <QTest>

#include <memory>
#include <string>

#include "zt_devsim/devlogin_profiles.h"

using controlstest::ControlsTest;

namespace {

// Flattens a list into one string per row, so that a single comparison covers order, text, check
// box and tick: a ticked row reads "CH2[x]", an unticked one "CH2[ ]", and a row without a check
// box is the bare text.
QStringList rows(const PreviewDevList& list)
{
    QStringList out;
    for (int i = 0; i < list.count(); ++i) {
        QListWidgetItem* it = list.item(i);
        QString s = it->text();
        // The flag has to be tested, because checkState() also answers Unchecked for an item that
        // has no check box at all.
        if (it->flags() & Qt::ItemIsUserCheckable)
            s += it->checkState() == Qt::Checked ? "[x]" : "[ ]";
        out << s;
    }
    return out;
}

// The stream entries of the list's menu as shown: "main sub(off) mobile".
QString streamMenu(const PreviewDevList& list)
{
    QStringList out;
    const QStringList names{"main", "sub", "mobile"};
    // Names and actions are paired by position, so both lists must keep the same order. A hidden
    // entry leaves no trace in the result, while a disabled one is marked. QAction::isVisible() is
    // the action's own flag, so the menu need not be open.
    const QList<QAction*> actions{list.m_pMainStream, list.m_pSubStream, list.m_pMobileStream};
    for (int i = 0; i < 3; ++i)
        if (actions.at(i)->isVisible())
            out << names.at(i) + (actions.at(i)->isEnabled() ? "" : "(off)");
    return out.join(' ');
}

// Base fixture: one device with four channels numbered 0 to 3 and named "Door 1" to "Door 4". The
// lists under test are built inside the cases, after the device exists.
class DevListTest : public ControlsTest
{
protected:
    void SetUp() override
    {
        zt_fake::DeviceSpec spec;
        spec.id = 5;
        spec.groupId = 105;
        device = services.addDevice(spec);
        // For i = 2 this makes the channel with key 502, number 2 and name "Door 3": numbers count
        // from 0, names from 1.
        for (int i = 0; i < 4; ++i)
            channels << services.addChannel(quint64(500 + i), device, i, 0, QStringLiteral("Door %1").arg(i + 1));
    }

    DeviceIteminfo* device = nullptr;
    QList<ztChannelData*> channels;
};

} // namespace

TEST_F(DevListTest, CheckListHelpers)
{
    PreviewDevList list;
    // A null device must be tolerated and add no rows.
    list.addItemByDev(nullptr, true);
    EXPECT_EQ(list.count(), 0);
    list.addItemByDev(device, true);
    EXPECT_EQ(rows(list), QStringList({"CH1[ ]", "CH2[ ]", "CH3[ ]", "CH4[ ]"}));
    EXPECT_EQ(list.item(2)->type(), 3) << "the item type is the 1-based channel number";

    list.item(0)->setCheckState(Qt::Checked);
    list.item(2)->setCheckState(Qt::Checked);
    // The same ticks are read in two numberings: rows 0 and 2 give {0, 2} from getChNo and {1, 3}
    // from getChNos. Mixing up the two getters shifts every channel by one.
    QList<int> zeroBased, oneBased;
    list.getChNo(zeroBased);
    list.getChNos(oneBased);
    EXPECT_EQ(zeroBased, QList<int>({0, 2}));
    EXPECT_EQ(oneBased, QList<int>({1, 3}));

    // setChNo takes zero-based numbers and replaces the whole selection: {1} ticks row 1 and also
    // clears rows 0 and 2. Feeding back what getChNo returned restores the earlier ticks.
    list.setChNo({1});
    EXPECT_EQ(rows(list), QStringList({"CH1[ ]", "CH2[x]", "CH3[ ]", "CH4[ ]"}));
    list.setChNo(zeroBased);
    EXPECT_EQ(rows(list), QStringList({"CH1[x]", "CH2[ ]", "CH3[x]", "CH4[ ]"}));

    // With false as the second argument the rows show the channels' own names in place of "CH" and
    // a number.
    PreviewDevList named;
    named.addItemByDev(device, false);
    EXPECT_EQ(rows(named), QStringList({"Door 1[ ]", "Door 2[ ]", "Door 3[ ]", "Door 4[ ]"}));
}

TEST_F(DevListTest, RowsFollowTheChannelNames)
{
    PreviewDevList list;
    list.addItemByDev(device, true);
    list.item(1)->setCheckState(Qt::Checked);
    zt_fake::FakeDevices more;
    // This channel is made after the list was filled, so its row can come only from
    // updataChannelName.
    ztChannelData* fifth = more.addChannel(504, device, 4, 0, QStringLiteral("Yard"));
    // Existing rows are renamed in place, which keeps the tick on row 1, and the fifth channel is
    // appended unticked.
    list.updataChannelName(channels + QList<ztChannelData*>{fifth});
    EXPECT_EQ(rows(list), QStringList({"Door 1[ ]", "Door 2[x]", "Door 3[ ]", "Door 4[ ]", "Yard[ ]"}));
    // With three channels passed, the surplus rows at the end are dropped and the remaining tick
    // survives again.
    list.updataChannelName(channels.mid(0, 3));
    EXPECT_EQ(rows(list), QStringList({"Door 1[ ]", "Door 2[x]", "Door 3[ ]"}));
}

namespace {

// Device-login mode with a four-channel recorder as the login device.
class DevLoginListTest : public DevListTest
{
protected:
    // The base part runs first; then the login device gets its type, count and channels, and the
    // login type is switched last. A list built after this fills itself from the login device,
    // without a call to addItemByDev.
    void SetUp() override
    {
        DevListTest::SetUp();
        login = zt_fake::installDevLoginDevice({});
        login->m_DevType = 3;
        login->m_ChannelNum = 4;
        login->m_FactoryType = VendorType_ZT;
        // The device type is held in two places, and both get the same value so that code reading
        // either one agrees.
        login->m_pParamWrap->m_nDevType = 3;
        for (int i = 0; i < 4; ++i) {
            // The channels are made without a device and put into the login device's list by hand,
            // so that list holds pointers to objects made through services.
            ztChannelData* c = services.addChannel(quint64(600 + i), nullptr, i, 0, QStringLiteral("Cam %1").arg(i + 1));
            login->m_Channels << c;
        }
        Model_ServiceLocator::zt_nLoginType = 1;
    }
    void TearDown() override
    {
        // The login device lets go of the channels made through services before the base teardown
        // runs.
        login->m_Channels.clear();
        // The settings object is shared between tests, and the last table row of the menu test
        // leaves this switch on.
        Model_ServiceLocator::getSettings()->editionRelayStreamLimit = false;
        DevListTest::TearDown();
    }
    QString menu(const PreviewDevList& list) const { return streamMenu(list); }

    DeviceIteminfo* login = nullptr;
};

} // namespace

TEST_F(DevLoginListTest, RowsDragAndStreamMenu)
{
    PreviewDevList list;
    list.resize(200, 200);
    list.show();
    // The drag needs a row rectangle from visualItemRect, so the list is shown and laid out first.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&list));
    EXPECT_EQ(rows(list), QStringList({"Cam 1", "Cam 2", "Cam 3", "Cam 4"})) << "no check boxes";
    EXPECT_EQ(list.item(0)->sizeHint().height(), 30);
    EXPECT_EQ(list.m_pMainStream->text(), LoadStringFromID(238));

    // The move is exactly the start distance long, which must already be enough. Row 3 is the
    // fourth row, and its text payload is the zero-based number "3".
    const controlstest::DragSeen seen =
        controlstest::dragFrom(&list, list.visualItemRect(list.item(3)), QApplication::startDragDistance());
    ASSERT_TRUE(seen.started);
    EXPECT_EQ(seen.text, QStringLiteral("3")) << "the grid takes the row's channel of the login device";
    EXPECT_EQ(seen.payload.size(), 24);
    EXPECT_EQ(seen.pictureWidth, 20);

    // One menu state per row. The stream in use is offered but disabled, and the main stream
    // disappears only when the relay edition and a relayed connection come together: the third row
    // has the edition alone and keeps "main".
    struct Row {
        const char* what;
        int row;
        int stream;
        bool battery, relayEdition, relayed;
        const char* expected;
    };
    const Row table[] = {
        {"on sub", 1, 1, false, false, false, "main sub(off)"},
        {"on main", 1, 0, false, false, false, "main(off) sub"},
        {"relay edition, direct", 1, 1, false, true, false, "main sub(off)"},
        {"relay edition, through the relay: no main", 1, 1, false, true, true, "sub(off)"},
    };
    for (const Row& r : table) {
        // One list and one device serve the whole table, so the capabilities are cleared to keep a
        // row from inheriting the previous row's.
        controlstest::clearCaps(login);
        controlstest::capsOf(login, r.row)->batteryPowered = r.battery ? 1 : 0;
        login->m_Channels.at(r.row)->m_streamType = r.stream;
        Model_ServiceLocator::getSettings()->editionRelayStreamLimit = r.relayEdition;
        login->m_RelayMode = r.relayed ? 1 : 0;
        // prepareMenu sets up the entries without opening the menu. A refusal ends the test, since
        // the entries would still show the previous row's state.
        ASSERT_TRUE(list.prepareMenu(r.row)) << r.what;
        EXPECT_EQ(menu(list), QString::fromLatin1(r.expected)) << r.what;
    }
    // The rows run from 0 to 3, so 7 must be refused rather than looked up.
    EXPECT_FALSE(list.prepareMenu(7)) << "outside the rows";
}

// The stream menu of the rows of devices that say themselves what their
// channels are: a battery camera stays on the main stream, a channel with a
// mobile stream offers it.
TEST_F(ControlsTest, DeviceLoginStreamMenuOfTheDevicesOwnChannels)
{
    struct Row {
        const char* profile;
        int row;
        const char* expected;
        // The channel's stream type once the menu is prepared. It is checked because prepareMenu
        // can change the channel: the battery row starts on 1 and ends on 0.
        int streamAfter;
    };
    const Row table[] = {
        {"login-battery", 0, "main sub(off)", 1},
        {"login-battery", zt_devsim::kDevLoginBatteryChannel, "main(off)", 0},
        {"login-mobile", zt_devsim::kDevLoginMobileChannel, "main sub(off) mobile", 1},
        {"login-mobile", 1, "main sub(off)", 1},
    };
    for (const Row& r : table) {
        SCOPED_TRACE(std::string(r.profile) + " row " + std::to_string(r.row));
        // A new simulated device for each row, which must be online before the list is built
        // because the list reads its channels while being constructed.
        zt_fake::SimDevLoginDevice sim(r.profile);
        ASSERT_TRUE(sim.online());
        PreviewDevList list;
        ASSERT_EQ(list.count(), 2);
        ztChannelData* channel = sim.device()->m_Channels.at(r.row);
        channel->m_streamType = 1;
        ASSERT_TRUE(list.prepareMenu(r.row));
        EXPECT_EQ(streamMenu(list), QString::fromLatin1(r.expected));
        EXPECT_EQ(channel->m_streamType, r.streamAfter);
    }
}

TEST_F(DevListTest, NormalModeNeitherDragsNorOffersStreams)
{
    PreviewDevList list;
    list.addItemByDev(device, true);
    list.resize(200, 200);
    list.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&list));
    // Five pixels beyond the start distance, so a missing drag cannot be blamed on too short a
    // move.
    const controlstest::DragSeen seen =
        controlstest::dragFrom(&list, list.visualItemRect(list.item(1)), QApplication::startDragDistance() + 5);
    EXPECT_FALSE(seen.started);
    // Row 1 exists, so the refusal comes from the mode and not from the index.
    EXPECT_FALSE(list.prepareMenu(1));
}
