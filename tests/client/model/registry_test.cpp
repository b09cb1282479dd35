// The registry over a real base.db: the loading chain of a large fixture,
// the device-login mode's holders, repeated creation and the current user.
#include "model_test_env.h"

#include "deviceiteminfo.h"
#include "devmsgdistributor.h"
#include "inprocess_test.h"
#include "mainwindow.h"
#include "model_servicelocator.h"
#include "recording_backend.h"
#include "ztchanneldata.h"
#include "ztcuruserright.h"
#include "ztdevevents.h"
#include "ztequipmentmodel.h"
#include "ztgroupdata.h"
#include "ztsplashscreen.h"
#include "zttreemodel.h"
#include "ztuser.h"

#include <QCoreApplication>
#include <QPointer>
#include <QThread>

#include <gtest/gtest.h>

using modeltest::Registry;

namespace {

// The prefix is 13 characters long, so mid(13) leaves just the step number. The result is empty
// unless clearLog() ran earlier, since that call installs the recording and turns the debug lines
// on.
QList<int> loadingSteps()
{
    QList<int> steps;
    for (const QString& line : modeltest::logLines())
        if (line.startsWith(QLatin1String("loading step ")))
            steps << line.mid(13).toInt();
    return steps;
}

} // namespace

TEST(Registry, LoadingChainOfAThousandDevices)
{
    // load() counts the ready event on this window, so the window has to exist before loading
    // begins.
    modeltest::mainWindow();
    Registry r;
    ASSERT_TRUE(r.ok());
    zt_fake::DeviceFixtureSpec spec;
    spec.devices = 1000;
    spec.channelsPerDevice = 16;
    ASSERT_TRUE(r.write(spec));

    // Cleared after the fixture is written and right before load(), so the steps read below belong
    // to this one chain.
    modeltest::clearLog();
    const int readyBefore = modeltest::readyEvents();
    ASSERT_TRUE(r.load());
    // Nothing else arrives later.
    for (int i = 0; i < 20; ++i)
        QCoreApplication::processEvents();
    // Exactly one ready event may come per load. The extra event rounds above give a second one
    // the chance to show up.
    EXPECT_EQ(modeltest::readyEvents(), readyBefore + 1);
    // The deleted channels' read is queued behind the tree's, the maps and
    // their objects behind the channels.
    EXPECT_EQ(loadingSteps(), (QList<int>{DevEvent_DeviceTable, DevEvent_GroupTable, DevEvent_GroupChannelTable,
                                          DevEvent_DelGroupChannelTable, DevEvent_EmapTable,
                                          DevEvent_EmapObjectTable}));

    ZTEquipmentModel* devices = Model_ServiceLocator::getDevicesModel();
    ASSERT_NE(devices, nullptr);
    devices->InitModel();
    EXPECT_EQ(devices->rowCount(), 1000);
    EXPECT_EQ(devices->devices().size(), 1000);
    // More than 30 devices: the logins are staggered.
    EXPECT_TRUE(devices->isLoginRunning());

    ztTreeModel* tree = Model_ServiceLocator::getGroupModel();
    ASSERT_NE(tree, nullptr);
    EXPECT_FALSE(tree->isTreeNotBuilt());
    // One top node holds a group for each device and each group holds its channels: 1000 groups of
    // 16 make the 16000 channels.
    ASSERT_EQ(tree->rowCount(), 1);
    const QModelIndex top = tree->index(0, 0);
    EXPECT_EQ(tree->objectTypeFromIndex(top), 1);
    EXPECT_EQ(tree->rowCount(top), 1000);
    EXPECT_EQ(tree->rowCount(tree->index(0, 0, top)), 16);
    EXPECT_EQ(tree->getmChannel().size(), 16000);

    // A QObject handles its events in the thread it belongs to, so whatever the loader creates
    // must end up in the main thread. The loops count the objects that did not, and a channel
    // without a parent counts as well; zero is the only good result.
    QThread* main = QCoreApplication::instance()->thread();
    int elsewhere = 0;
    for (DeviceIteminfo* d : devices->devices())
        elsewhere += d->thread() != main;
    for (ztGroupData* g : tree->groups())
        elsewhere += g->thread() != main;
    for (ztChannelData* c : tree->getmChannel())
        elsewhere += c->thread() != main || c->parent() == nullptr;
    EXPECT_EQ(elsewhere, 0);
}

// Without a top group the tree stays unbuilt and empty, but the chain must still reach its end:
// one ready event arrives and the devices log in. Three devices are below the limit of 30, so
// their logins need no timer.
TEST(Registry, NoTopGroupBuildsNoTreeAndStillEnds)
{
    modeltest::mainWindow();
    Registry r;
    ASSERT_TRUE(r.ok());
    zt_fake::DeviceFixtureSpec spec;
    spec.devices = 3;
    spec.channelsPerDevice = 2;
    spec.topGroup = false;
    ASSERT_TRUE(r.write(spec));
    const int readyBefore = modeltest::readyEvents();
    ASSERT_TRUE(r.load());
    EXPECT_EQ(modeltest::readyEvents(), readyBefore + 1);
    ztTreeModel* tree = Model_ServiceLocator::getGroupModel();
    EXPECT_TRUE(tree->isTreeNotBuilt());
    EXPECT_EQ(tree->rowCount(), 0);
    // Three devices log in at once.
    EXPECT_EQ(recording_backend::count("zt_device_login_ex"), 3u);
}

TEST(Registry, OnlyReadsOfAWholeTableMoveTheChain)
{
    Registry r;
    ASSERT_TRUE(r.ok());
    zt_fake::DeviceFixtureSpec spec;
    spec.devices = 2;
    ASSERT_TRUE(r.write(spec));
    ZTEquipmentModel* devices = Model_ServiceLocator::getDevicesModel();
    devices->InitData(nullptr);
    // The read is asynchronous. Its objects wait in m_listParam and do not appear in devices()
    // until the event for the finished read is handled.
    ASSERT_TRUE(clienttest::waitFor([&] { return devices->m_listParam.size() == 2; }));
    DeviceIteminfo* loaded = devices->m_listParam.first();
    // An add's answer (kind 0) leaves the loader's objects alone.
    QDataBaseEvent added(DevEvent_DeviceTable, 0, true, nullptr);
    // sendEvent() delivers before it returns, so the effect can be checked on the next line
    // without waiting.
    QCoreApplication::sendEvent(r.registry(), &added);
    EXPECT_EQ(devices->m_listParam.first(), loaded);
    EXPECT_TRUE(devices->devices().isEmpty());
    // Kind 3 is the answer to a whole-table read, and it moves the two waiting objects into the
    // device list. The event before it differed only in its kind, 0, and moved nothing.
    QDataBaseEvent done(DevEvent_DeviceTable, 3, true, nullptr);
    QCoreApplication::sendEvent(r.registry(), &done);
    EXPECT_EQ(devices->devices().size(), 2);
}

// With login type 1 the group tree, device list, map and local recording holders are never made,
// and their getters return null. Code shared by both modes has to check for that before using
// them.
TEST(Registry, DeviceLoginModeHolders)
{
    Registry r(1);
    ASSERT_TRUE(r.ok());
    EXPECT_EQ(Model_ServiceLocator::getGroupModel(), nullptr);
    EXPECT_EQ(Model_ServiceLocator::getDevicesModel(), nullptr);
    EXPECT_EQ(Model_ServiceLocator::getEmapmodel(), nullptr);
    EXPECT_EQ(Model_ServiceLocator::getLocalRecFiles(), nullptr);
    EXPECT_EQ(Model_ServiceLocator::getLocalRecSchMng(), nullptr);

    // The attendance stores serve the face pages of both modes.
    EXPECT_NE(Model_ServiceLocator::getAttentanceSceneData(), nullptr);
    EXPECT_NE(Model_ServiceLocator::getAttentanceConfigData(), nullptr);
    EXPECT_NE(Model_ServiceLocator::getPersonModel(), nullptr);
    EXPECT_NE(Model_ServiceLocator::getMsgDistributor(), nullptr);
    EXPECT_NE(Model_ServiceLocator::getManualRecordFile(), nullptr);
    EXPECT_NE(Model_ServiceLocator::getAlarmRecordFile(), nullptr);
    EXPECT_NE(Model_ServiceLocator::getStartSplashScreen(), nullptr);
    EXPECT_NE(Model_ServiceLocator::getTimer(), nullptr);
    EXPECT_NE(Model_ServiceLocator::getUsers(), nullptr);
    EXPECT_NE(Model_ServiceLocator::getDevForCMSLogins(), nullptr);
    EXPECT_FALSE(Model_ServiceLocator::getChIconForStatus(1, 0).isNull());
    EXPECT_FALSE(Model_ServiceLocator::getColorIcon(6).isNull());

    // The two device-login objects: the second stands in for the first.
    DeviceIteminfo* second = Model_ServiceLocator::getDevForDevLoginEx();
    ASSERT_NE(second, nullptr);
    // Each delDevLogin() call drops one of the two objects. After false the plain getter hands out
    // the second object, and after true nothing is left and it returns null. reSetDevLogin() then
    // makes both available again.
    Model_ServiceLocator::delDevLogin(false);
    EXPECT_EQ(Model_ServiceLocator::getDevForDevLogin(), second);
    Model_ServiceLocator::delDevLogin(true);
    EXPECT_EQ(Model_ServiceLocator::getDevForDevLogin(), nullptr);
    Model_ServiceLocator::reSetDevLogin();
    EXPECT_NE(Model_ServiceLocator::getDevForDevLogin(), nullptr);
    EXPECT_NE(Model_ServiceLocator::getDevForDevLoginEx(), nullptr);
}

TEST(Registry, CreateServicesTwiceChangesNothing)
{
    Registry r;
    ASSERT_TRUE(r.ok());
    auto* devices = Model_ServiceLocator::getDevicesModel();
    auto* tree = Model_ServiceLocator::getGroupModel();
    auto* distributor = Model_ServiceLocator::getMsgDistributor();
    auto* splash = Model_ServiceLocator::getStartSplashScreen();
    // The cache key identifies the icon's contents, so an equal key later means the icon was kept
    // and not loaded again from the same file.
    const qint64 icon = Model_ServiceLocator::getGrpIconForStatus(0).cacheKey();
    Model_ServiceLocator::createServices();
    Model_ServiceLocator::createUserServices();
    EXPECT_EQ(Model_ServiceLocator::getDevicesModel(), devices);
    EXPECT_EQ(Model_ServiceLocator::getGroupModel(), tree);
    EXPECT_EQ(Model_ServiceLocator::getMsgDistributor(), distributor);
    EXPECT_EQ(Model_ServiceLocator::getStartSplashScreen(), splash);
    EXPECT_EQ(Model_ServiceLocator::getGrpIconForStatus(0).cacheKey(), icon);
    // The lists would grow to 24 and 18 if a second creation appended the pictures again.
    EXPECT_EQ(Model_ServiceLocator::getPicList().size(), 12);
    EXPECT_EQ(Model_ServiceLocator::getVanticPicList().size(), 9);
}

TEST(Registry, SetCurUserTwiceLeavesOneRightsObject)
{
    Registry r;
    ASSERT_TRUE(r.ok());
    ZTUser first;
    first.ID = 7;
    first.Name = QStringLiteral("first");
    ZTUser second;
    second.ID = 8;
    second.Name = QStringLiteral("second");
    Model_ServiceLocator::setCurUser(&first);
    // A QPointer turns null when its object is destroyed, so the check after the second
    // setCurUser() shows that the old rights object is gone by the time the call returns. A
    // pointer to it must not be kept across a change of user.
    QPointer<ZTCurUserRight> old = Model_ServiceLocator::getCurUserRight();
    Model_ServiceLocator::setCurUser(&second);
    EXPECT_TRUE(old.isNull());
    ZTCurUserRight* now = Model_ServiceLocator::getCurUserRight();
    ASSERT_NE(now, nullptr);
    ASSERT_NE(now->user(), nullptr);
    EXPECT_EQ(now->user()->Name, QStringLiteral("second"));
}

TEST(Registry, SecondMainWindowIsIgnored)
{
    MainWindow* first = modeltest::mainWindow();
    QWidget other;
    // The second window lives on the stack and ends with this test. Had the registry taken it,
    // getMainWnd() would return a dangling pointer in later tests.
    Model_ServiceLocator::setMainWnd(&other);
    EXPECT_EQ(Model_ServiceLocator::getMainWnd(), first);
}
