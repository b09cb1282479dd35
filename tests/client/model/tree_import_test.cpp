// The import of a device list over a loaded fixture whose ids the file's ids
// collide with: 200 devices with their groups (some below user groups) and
// channels stored under new ids with their relations (the sqlcipher tool
// reads the rows back), built into the tree and the device list, and logged
// in staggered; objects that could not be stored are dropped and named.
#include "model_test_env.h"

#include "deviceiteminfo.h"
#include "inprocess_test.h"
#include "model_servicelocator.h"
#include "popup_spy.h"
#include "qt_sdk_wrapper.h"
#include "recording_backend.h"
#include "ztchannelalarmconfigtable.h"
#include "ztchanneldata.h"
#include "ztequipmentmodel.h"
#include "ztgroupdata.h"
#include "zttreemodel.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QMutex>
#include <QSet>

#include <gtest/gtest.h>

using modeltest::Registry;

namespace {

ztGroupData* group(quint64 id, quint64 parent, const QString& name)
{
    auto* g = new ztGroupData;
    g->m_id = id;
    g->m_parentId = parent;
    g->m_name = name;
    return g;
}

ztChannelData* channel(quint64 id, quint64 groupId, quint64 deviceId, int no, const QString& name)
{
    auto* c = new ztChannelData;
    c->m_id = id;
    c->m_groupId = groupId;
    c->m_deviceId = deviceId;
    c->m_chNo = no;
    c->m_name = name;
    c->m_streamType = 1;
    return c;
}

DeviceIteminfo* device(qint64 id, quint64 groupId, const QString& name, const QString& address)
{
    auto* d = new DeviceIteminfo(false, nullptr);
    d->m_ID = id;
    d->m_GroupID = groupId;
    d->m_Name = name;
    d->m_Address = address;
    d->m_Port = 9000;
    d->m_ChannelNum = 2;
    d->m_User = QStringLiteral("admin");
    return d;
}

QString importedAddress(int i)
{
    return QStringLiteral("172.16.%1.%2").arg(i / 250).arg(i % 250 + 1);
}

} // namespace

TEST(TreeImport, DevicesGroupsAndChannelsUnderNewIdsAndTheUnstoredNamed)
{
    Registry r;
    zt_fake::DeviceFixtureSpec spec;
    spec.devices = 2;
    spec.channelsPerDevice = 3;
    modeltest::mainWindow();
    ASSERT_TRUE(r.ok() && r.write(spec));
    // Two accounts: every imported channel gets a rights row for each.
    r.dbs().sqlcipher("INSERT INTO TUser (Name, Password, Type) VALUES ('op1', 'x', 1), ('op2', 'x', 1);");
    ASSERT_TRUE(r.load());
    ztTreeModel* tree = Model_ServiceLocator::getGroupModel();
    ZTEquipmentModel* list = Model_ServiceLocator::getDevicesModel();
    ASSERT_TRUE(tree && list);
    const int accounts = r.dbs().sqlcipher("SELECT COUNT(*) FROM TUser;").trimmed().toInt();
    ASSERT_GE(accounts, 2);
    auto sql = [&](const QString& s) { return r.dbs().sqlcipher(s).trimmed(); };
    const QString groupsBefore = sql("SELECT COUNT(*) FROM TGroup;");
    const QString devicesBefore = sql("SELECT COUNT(*) FROM TDevice;");
    ASSERT_EQ(devicesBefore, "2");

    // The file: user groups 2 and 3 under the top group, 4 below 2; device i
    // (file id i, colliding with the fixture's) in its own group 100 + i
    // below 2, 3 or 4, with two channels.
    const int n = 200;
    tree->m_importGroups.insert(1, group(1, 0, QStringLiteral("file top")));
    tree->m_importGroups.insert(2, group(2, 1, QStringLiteral("Site A")));
    tree->m_importGroups.insert(3, group(3, 1, QStringLiteral("Site B")));
    tree->m_importGroups.insert(4, group(4, 2, QStringLiteral("Floor")));
    for (int i = 1; i <= n; ++i) {
        const quint64 g = 100 + quint64(i);
        tree->m_importGroups.insert(g, group(g, 2 + quint64(i % 3), QStringLiteral("Imported %1").arg(i)));
        tree->m_importDevices.insert(quint64(i), device(i, g, QStringLiteral("Imported %1").arg(i), importedAddress(i)));
        for (int no = 0; no < 2; ++no) {
            const quint64 id = 1000 + quint64(i) * 2 + quint64(no);
            tree->m_importChannels.insert(id, channel(id, g, quint64(i), no, QStringLiteral("Imported %1-%2").arg(i).arg(no)));
        }
    }
    // What cannot be stored: a group whose parent is not in the file (with
    // its device and channel), a device whose user name no record holds
    // (its group is stored, its channel not), and a channel naming a device
    // that is not in the file.
    tree->m_importGroups.insert(900, group(900, 899, QStringLiteral("Lost group")));
    tree->m_importDevices.insert(500, device(500, 900, QStringLiteral("Orphan device"), QStringLiteral("172.17.0.1")));
    tree->m_importChannels.insert(5000, channel(5000, 900, 500, 0, QStringLiteral("Orphan channel")));
    tree->m_importGroups.insert(901, group(901, 3, QStringLiteral("Bad device group")));
    DeviceIteminfo* bad = device(501, 901, QStringLiteral("Bad device"), QStringLiteral("172.17.0.2"));
    bad->m_User = QString(40, QLatin1Char('u'));
    tree->m_importDevices.insert(501, bad);
    tree->m_importChannels.insert(5001, channel(5001, 901, 501, 0, QStringLiteral("Bad device channel")));
    tree->m_importChannels.insert(5002, channel(5002, 101, 7777, 0, QStringLiteral("Stray channel")));

    zt_fake::PopupSpy popups;
    recording_backend::reset();
    QMutex loggedLock;
    QSet<QString> logged;
    recording_backend::onCall("zt_device_login_ex", [&](const recording_backend::Call& c, void*) {
        const auto* p = reinterpret_cast<const device_login_param*>(c.raw.at(0));
        const QString address = QJsonDocument::fromJson(QByteArray(p->json)).object().value("ip or id").toString();
        QMutexLocker l(&loggedLock);
        logged << address;
    });
    // Channels whose six default linkage rows stand in the "Alarm" file, in
    // the order written, only the device-offline sound on.
    auto linkedChannels = [&] {
        return r.dbs()
            .sqlite3Alarm("SELECT COUNT(*) FROM (SELECT ChannelID, group_concat(AlarmType || ':' || TriggerSound, ',') g "
                          "FROM (SELECT * FROM TChannelAlarmConfig ORDER BY ID) GROUP BY ChannelID "
                          "HAVING g = '0:0,1:0,2:0,8:0,4:0,17:1');")
            .trimmed()
            .toInt();
    };
    auto alarmRows = [&] { return r.dbs().sqlite3Alarm("SELECT COUNT(*) FROM TChannelAlarmConfig;").trimmed().toInt(); };
    // The fixture's channels get theirs at the load (a file without any).
    ASSERT_TRUE(clienttest::waitFor([&] { return linkedChannels() == 6; }, 10000)) << linkedChannels();
    tree->importDev();
    ASSERT_TRUE(clienttest::waitFor([&] { return list->devices().size() == 2 + n; }, 60000));
    ASSERT_TRUE(clienttest::waitFor([&] { return popups.count() > 0; }, 10000));

    // The rows: the fixture's untouched, the file's under new ids.
    EXPECT_EQ(sql("SELECT COUNT(*) FROM TDevice;"), QString::number(2 + n));
    EXPECT_EQ(sql("SELECT Name FROM TDevice WHERE ID IN (1,2) ORDER BY ID;"), "Device 1\nDevice 2");
    // Three user groups, the 200 device groups and the bad device's group.
    EXPECT_EQ(sql("SELECT COUNT(*) FROM TGroup;"), QString::number(groupsBefore.toInt() + 3 + n + 1));
    EXPECT_EQ(sql("SELECT COUNT(*) FROM TGroup WHERE Name IN ('Lost group','file top');"), "0");
    EXPECT_EQ(sql("SELECT p.Name FROM TGroup g JOIN TGroup p ON g.parentID = p.ID WHERE g.Name = 'Floor';"), "Site A");
    EXPECT_EQ(sql("SELECT parentID FROM TGroup WHERE Name IN ('Site A','Site B') ORDER BY Name;"), "1\n1");
    EXPECT_EQ(sql("SELECT p.Name FROM TDevice d JOIN TGroup g ON d.GroupID = g.ID JOIN TGroup p ON g.parentID = p.ID "
                  "WHERE d.Name IN ('Imported 3','Imported 4','Imported 5') ORDER BY d.Name;"),
              "Site A\nSite B\nFloor");
    EXPECT_EQ(sql("SELECT COUNT(*) FROM TDevice WHERE Name IN ('Orphan device','Bad device');"), "0");
    // Every channel with the device its row named, in that device's group.
    EXPECT_EQ(sql("SELECT COUNT(*) FROM TGroupChannel;"), QString::number(6 + 2 * n));
    EXPECT_EQ(sql("SELECT COUNT(*) FROM TGroupChannel c JOIN TDevice d ON c.DeviceID = d.ID "
                  "JOIN TGroup g ON c.GroupID = g.ID WHERE c.GroupID = d.GroupID AND g.Name = d.Name AND d.Name LIKE 'Imported %';"),
              QString::number(2 * n));
    EXPECT_EQ(sql("SELECT COUNT(*) FROM TGroupChannel c JOIN TDevice d ON c.DeviceID = d.ID "
                  "WHERE d.Name = 'Imported 7' AND c.NO IN (0,1);"), "2");
    // Their rights, one row per account and channel.
    EXPECT_EQ(sql("SELECT COUNT(*) FROM TChannelRight WHERE GroupChannelID IN "
                  "(SELECT c.ID FROM TGroupChannel c JOIN TDevice d ON c.DeviceID = d.ID WHERE d.Name LIKE 'Imported %');"),
              QString::number(2 * n * accounts));

    // The tree: the user groups under the top group, the device groups and
    // their channels below them, by the new ids.
    ztGroupData* top = tree->getGroupByGrpID(1);
    ASSERT_TRUE(top);
    QStringList topNames;
    for (ztItemData* c : top->m_children)
        topNames << c->itemName();
    EXPECT_TRUE(topNames.contains("Site A") && topNames.contains("Site B")) << topNames.join(",").toStdString();
    EXPECT_FALSE(topNames.contains("Lost group"));
    for (int i : {1, 3, 200}) {
        SCOPED_TRACE(i);
        const quint64 newId = sql(QStringLiteral("SELECT ID FROM TDevice WHERE Name = 'Imported %1';").arg(i)).toULongLong();
        ASSERT_GT(newId, 2u);
        QList<ztChannelData*> chs;
        tree->getChsForDev(newId, chs, -1);
        ASSERT_EQ(chs.size(), 2);
        ztItemData* g = chs[0]->m_parent;
        ASSERT_TRUE(g);
        EXPECT_EQ(g->itemName(), QStringLiteral("Imported %1").arg(i));
        ASSERT_TRUE(g->m_parent);
        EXPECT_EQ(g->m_parent->itemName(), i % 3 == 0 ? "Site A" : i % 3 == 1 ? "Site B" : "Floor");
        EXPECT_TRUE(tree->getModelIndex(chs[0]).isValid());
    }
    // The fixture's device 1 kept its own channels: none of the file's device 1.
    QList<ztChannelData*> fixtureChs;
    tree->getChsForDev(1, fixtureChs, -1);
    EXPECT_EQ(fixtureChs.size(), 3);

    // One pop-up names everything left out.
    ASSERT_EQ(popups.count(), 1);
    const QString text = popups.lastText();
    for (const char* name : {"Lost group", "Orphan device", "Orphan channel", "Bad device", "Bad device channel",
                             "Stray channel"})
        EXPECT_TRUE(text.contains(QLatin1String(name))) << name << " in " << text.toStdString();
    EXPECT_FALSE(text.contains("Imported 1")) << text.toStdString();
    EXPECT_TRUE(tree->m_importGroups.isEmpty() && tree->m_importDevices.isEmpty() && tree->m_importChannels.isEmpty());

    // 200 devices: the staggered login, every imported device once.
    EXPECT_TRUE(list->isLoginRunning());
    {
        QMutexLocker l(&loggedLock);
        EXPECT_TRUE(logged.isEmpty()) << "none at once";
    }
    while (list->isLoginRunning())
        list->loginDevice();
    {
        QMutexLocker l(&loggedLock);
        for (int i = 1; i <= n; ++i)
            EXPECT_TRUE(logged.contains(importedAddress(i))) << i;
    }
    // The stored channels, and only they, got their default alarm linkage.
    EXPECT_TRUE(clienttest::waitFor([&] { return linkedChannels() == 6 + 2 * n; }, 20000)) << linkedChannels();
    EXPECT_EQ(alarmRows(), 6 * (6 + 2 * n));
}

// Few devices log in as they are added; a file whose objects all went in
// shows no pop-up.
TEST(TreeImport, ThirtyDevicesLogInAtOnceWithoutPopup)
{
    Registry r;
    zt_fake::DeviceFixtureSpec spec;
    spec.devices = 1;
    spec.channelsPerDevice = 1;
    modeltest::mainWindow();
    ASSERT_TRUE(r.ok() && r.write(spec) && r.load());
    ztTreeModel* tree = Model_ServiceLocator::getGroupModel();
    ZTEquipmentModel* list = Model_ServiceLocator::getDevicesModel();
    for (int i = 1; i <= 30; ++i) {
        const quint64 g = 10 + quint64(i);
        tree->m_importGroups.insert(g, group(g, 1, QStringLiteral("Few %1").arg(i)));
        tree->m_importDevices.insert(quint64(i), device(i, g, QStringLiteral("Few %1").arg(i), importedAddress(i)));
        tree->m_importChannels.insert(quint64(i), channel(quint64(i), g, quint64(i), 0, QStringLiteral("Few %1-0").arg(i)));
    }
    zt_fake::PopupSpy popups;
    recording_backend::reset();
    tree->importDev();
    ASSERT_TRUE(clienttest::waitFor([&] { return list->devices().size() == 31; }, 30000));
    EXPECT_FALSE(list->isLoginRunning());
    EXPECT_EQ(recording_backend::count("zt_device_login_ex"), 30u);
    EXPECT_TRUE(tree->importLeftOut().isEmpty());
    EXPECT_EQ(popups.count(), 0);
    EXPECT_EQ(r.dbs().sqlcipher("SELECT COUNT(*) FROM TGroupChannel;").trimmed(), "31");
}
