// The device list's duplicate checks and names, and what a deletion takes
// away: the device's tree nodes, its database rows and its kept alarms.
#include "devmgmt_env.h"
#include "model_test_env.h"

#include "deviceiteminfo.h"
#include "devmsgdistributor.h"
#include "inprocess_test.h"
#include "model_servicelocator.h"
#include "ztchanneldata.h"
#include "ztequipmentmodel.h"
#include "zttreemodel.h"

#include <gtest/gtest.h>

using devmgmt::make;
using modeltest::Registry;

// Devices 5 and 6 give the checks something to clash with. The first half asks under a device ID,
// the way an edit or a new entry does; the second asks with the values of a found device, which
// has no ID in the list.
TEST(DeviceListEdit, DuplicateChecks)
{
    Registry r;
    ZTEquipmentModel* m = Model_ServiceLocator::getDevicesModel();
    m->addDevice(make({5, QStringLiteral("Gate"), QStringLiteral("192.168.1.20"), 9000, QString()}));
    m->addDevice(make({6, QStringLiteral("Yard"), QStringLiteral("192.168.1.21"), 9000, QStringLiteral("ABCDEFGH12")}));
    struct Case {
        const char* what;
        qint64 id;
        QString name, address;
        int port;
        QString p2p;
        bool nameClash, addressClash, p2pClash;
        QString other; // the clashing device's name
    } cases[] = {
        {"new device, all free", -1, "Hall", "10.0.0.1", 9000, "ZZZZZZZZ99", false, false, false, ""},
        {"itself unchanged", 5, "Gate", "192.168.1.20", 9000, "", false, false, false, ""},
        {"other's name", -1, "Gate", "10.0.0.1", 9000, "", true, false, false, ""},
        {"name in other case", -1, "GATE", "10.0.0.1", 9000, "", false, false, false, ""},
        {"same address, other port", -1, "Hall", "192.168.1.20", 9001, "", false, false, false, ""},
        {"same address and port", 6, "Hall", "192.168.1.20", 9000, "", false, true, false, "Gate"},
        {"same P2P ID", 5, "Hall", "10.0.0.1", 9000, "ABCDEFGH12", false, false, true, "Yard"},
        {"own P2P ID", 6, "Yard", "192.168.1.21", 9000, "ABCDEFGH12", false, false, false, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(m->checkDevice(c.id, c.name), c.nameClash);
        QString other;
        EXPECT_EQ(m->checkDevice(c.id, c.address, c.port, other), c.addressClash);
        // The other device's name is compared only on a clash; without one its content is left
        // open.
        if (c.addressClash) {
            EXPECT_EQ(other, c.other);
        }
        // Emptied so that a name left by the address check cannot satisfy the P2P check below.
        other.clear();
        // Asked only for devices that log in by ID.
        if (!c.p2p.isEmpty()) {
            EXPECT_EQ(m->checkP2PID(c.id, c.p2p, other), c.p2pClash);
        }
        if (c.p2pClash) {
            EXPECT_EQ(other, c.other);
        }
    }

    // A found device counts as added when its P2P ID is in the list, or when its address matches
    // and the stored port equals either its media or its web port. Gate is stored with 9000, so
    // media 1 with web 9000 matches but 1 and 2 do not. A differing P2P ID does not undo a match
    // by address and port.
    struct Found {
        const char* what;
        QString p2p, address;
        int media, web;
        bool added;
    } found[] = {
        {"same P2P ID elsewhere", "ABCDEFGH12", "10.9.9.9", 1, 2, true},
        {"address and media port", "", "192.168.1.20", 9000, 80, true},
        {"address and web port", "", "192.168.1.20", 1, 9000, true},
        {"address, other ports", "", "192.168.1.20", 1, 2, false},
        {"other P2P ID, same address and port", "QQQQQQQQ11", "192.168.1.21", 9000, 80, true},
        {"nothing in common", "QQQQQQQQ11", "10.9.9.9", 9000, 80, false},
    };
    for (const Found& f : found) {
        SCOPED_TRACE(f.what);
        EXPECT_EQ(m->getDeviceAddStatus(f.p2p, f.address, f.media, f.web), f.added);
    }
}

TEST(DeviceListEdit, GeneratedNames)
{
    Registry r;
    ZTEquipmentModel* m = Model_ServiceLocator::getDevicesModel();
    m->addDevice(make({1, QStringLiteral("Cam"), QStringLiteral("10.0.0.1"), 9000, QString()}));
    m->addDevice(make({2, QStringLiteral("Cam(1)"), QStringLiteral("10.0.0.2"), 9000, QString()}));
    // The steps depend on their order, because the model remembers the names it has handed out:
    // the second "Cam" gets (3) although no device is called Cam(2).
    struct Step {
        QString asked, got;
    } steps[] = {
        {"Cam", "Cam(2)"},   // Cam and Cam(1) taken
        {"Cam", "Cam(3)"},   // Cam(2) is reserved now
        {"Door", "Door"},    // free: unchanged, the counter starts again
        {"Door", "Door(1)"},
        {"Cam(1)", "Cam(1)(1)"},
    };
    for (const Step& s : steps)
        EXPECT_EQ(m->getNewDevName(s.asked, s.asked), s.got) << s.asked.toStdString();

    // From here only the names asked since this call count, not the device list: the first "Cam"
    // below stays as it is although a device has that name.
    m->InitVerifyStringList();
    // Unlike the names above, a number already at the end is counted up: a second "Hall(7)"
    // becomes "Hall(8)", not "Hall(7)(1)".
    struct Verify {
        QString asked, got;
    } verify[] = {
        {"Cam", "Cam"},
        {"Cam", "Cam(1)"},
        {"Cam", "Cam(2)"}, // meets "Cam" (Cam(1)), then "Cam(1)" (Cam(2))
        {"Hall(7)", "Hall(7)"},
        {"Hall(7)", "Hall(8)"},
    };
    for (const Verify& v : verify)
        EXPECT_EQ(m->VerifyDeviceNameEx(v.asked), v.got) << v.asked.toStdString();
    EXPECT_EQ(m->VerifyDeviceName(QStringLiteral("x")), QString());
}

TEST(DeviceListEdit, DeletionDropsNodesRowsAndAlarms)
{
    modeltest::mainWindow();
    Registry r;
    ASSERT_TRUE(r.ok());
    zt_fake::DeviceFixtureSpec spec;
    spec.devices = 3;
    spec.channelsPerDevice = 4;
    // Starts at -1 so that a run which never sets the code does not pass for a success.
    int rc = -1;
    const QString out = r.dbs().sqlcipher(zt_fake::DeviceFixture::statements(spec), &rc);
    ASSERT_EQ(rc, 0) << out.toStdString();
    ASSERT_TRUE(r.load());
    ZTEquipmentModel* m = Model_ServiceLocator::getDevicesModel();
    ztTreeModel* tree = Model_ServiceLocator::getGroupModel();
    ASSERT_EQ(m->m_listParam.size(), 3);
    // Counts by the channels' device ID over the whole tree, whatever group they lie in.
    auto channelsOf = [&](quint64 id) {
        int n = 0;
        for (ztChannelData* c : tree->channels())
            if (c->m_deviceId == id)
                ++n;
        return n;
    };
    ASSERT_EQ(channelsOf(2), 4);
    // In this fixture a device's own group has the device's ID plus one, so group 3 belongs to
    // device 2 and group 2 to device 1.
    ASSERT_TRUE(tree->getGroupByGrpID(3));
    DevMsgDistributor* alarms = Model_ServiceLocator::getMsgDistributor();
    DeviceIteminfo* two = m->getDevItemByID(2);
    DeviceIteminfo* one = m->getDevItemByID(1);
    // Held in the cache: this check is about the deletion, not the drain.
    alarms->StopTimer();
    // Both devices get one alarm, so the checks can tell dropping device 2's alarms from emptying
    // the whole cache.
    alarms->distributeAlarm(two, 192, 0, 1, 0);
    alarms->distributeAlarm(one, 192, 0, 1, 0);

    devmgmt::DbAnswers answers;
    // The deletion takes a row of the list, not an ID, so the row is looked up just before.
    const int row = m->m_listParam.indexOf(two);
    m->deleteDeviceInfo(row, &answers, nullptr);
    m->SetDeviceInfo(0);
    // The answer for ID 2 has to arrive before anything is checked. The checks after it go by ID
    // and no longer touch the pointer to the deleted device.
    ASSERT_TRUE(clienttest::waitFor([&] { return answers.count(2) == 1; }));

    EXPECT_EQ(m->m_listParam.size(), 2);
    EXPECT_FALSE(m->getDevItemByID(2));
    EXPECT_FALSE(m->names().contains(QStringLiteral("Device 2")));
    EXPECT_EQ(channelsOf(2), 0);
    EXPECT_EQ(channelsOf(1), 4);
    EXPECT_FALSE(tree->getGroupByGrpID(3));
    EXPECT_TRUE(tree->getGroupByGrpID(2));
    EXPECT_EQ(alarms->deviceOrder(), QList<DeviceIteminfo*>{one});
    EXPECT_EQ(alarms->cached(one).size(), 1);

    // The rows are counted from outside the client, so its pending writes have to be finished
    // first.
    zt_fake::ClientDatabases::flush();
    rc = -1;
    const QString rows = r.dbs().sqlcipher(
        QStringLiteral("SELECT (SELECT count(*) FROM TDevice WHERE ID=2), (SELECT count(*) FROM TGroup WHERE ID=3),"
                       " (SELECT count(*) FROM TGroupChannel WHERE DeviceID=2), (SELECT count(*) FROM TDevice),"
                       " (SELECT count(*) FROM TGroupChannel);"),
        &rc);
    EXPECT_EQ(rc, 0);
    // Device, group and channels of device 2 are gone; two devices with four channels each leave 2
    // and 8.
    EXPECT_EQ(rows.trimmed(), QStringLiteral("0|0|0|2|8"));
}
