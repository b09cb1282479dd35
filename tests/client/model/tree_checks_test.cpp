// The features' check states in the tree, over a loaded fixture of four
// devices with two channels each (device i's own group is group i + 1 under
// the top group): the playback limits and their messages, the whole-tree
// tri-states with strategy ids and scheduling rights, the three-device face
// search, the one-device selections and their signals, and the playback
// entries a stopped window takes off.
#include "model_test_env.h"

#include "current_user.h"
#include "deviceiteminfo.h"
#include "globalarg.h"
#include "model_servicelocator.h"
#include "popup_spy.h"
#include "ztchanneldata.h"
#include "ztequipmentmodel.h"
#include "ztgroupdata.h"
#include "zttreemodel.h"

#include <QSignalSpy>

#include <functional>

#include <gtest/gtest.h>

using modeltest::Registry;

namespace {

struct Checks {
    Registry r;
    ztTreeModel* tree = nullptr;
    bool ok = false;
    explicit Checks(int devices = 4, int channels = 2)
    {
        zt_fake::DeviceFixtureSpec spec;
        spec.devices = devices;
        spec.channelsPerDevice = channels;
        modeltest::mainWindow(); // the loading chain ends at the main window
        ok = r.ok() && r.write(spec) && r.load();
        // The playback windows of the live program (its start-up sets them).
        GlobalArg::supportPlayBackWnd() = 16;
        tree = Model_ServiceLocator::getGroupModel();
        if (!tree)
            ok = false;
        // Online device groups: offline ones ignore the device selections.
        if (ok)
            for (ztGroupData* g : tree->groups())
                g->m_nOffline = 0;
    }
    QModelIndex idx(ztItemData* n) { return tree->getModelIndex(n); }
    ztGroupData* group(int device) { return tree->getGroupByGrpID(quint64(device + 1)); }
    ztChannelData* channel(int device, int no)
    {
        QList<ztChannelData*> out;
        tree->getChsForDev(quint64(device), out, no);
        return out.value(0, nullptr);
    }
    bool set(ztItemData* n, int value, int role) { return tree->setData(idx(n), value, role); }
};

} // namespace

TEST(TreeChecks, PlaybackLimitsAndMessages)
{
    Checks t(5, 4); // 20 channels
    ASSERT_TRUE(t.ok);
    zt_fake::PopupSpy popups;
    QSignalSpy announced(t.tree, &ztTreeModel::SendCkBoxChangeToPB);
    QList<ztChannelData*> all = t.tree->channels().values();
    ASSERT_EQ(all.size(), 20);
    const int windows = GlobalArg::supportPlayBackWnd();
    for (int i = 0; i < windows; ++i)
        ASSERT_TRUE(t.set(all[i], 2, 359)) << i;
    EXPECT_EQ(announced.count(), windows);
    EXPECT_FALSE(t.set(all[16], 2, 359));
    EXPECT_TRUE(popups.showedText(285));
    EXPECT_EQ(all[16]->m_nPlaybackCheck, 0);
    EXPECT_EQ(t.tree->getPlaybackCheckLs().size(), windows);
    ASSERT_TRUE(t.set(all[3], 0, 359));
    EXPECT_TRUE(t.set(all[16], 2, 373)); // set by the program: no announcement
    EXPECT_EQ(announced.count(), windows + 1);
    EXPECT_TRUE(t.tree->getPlaybackCheckLs().contains(all[16]));
    EXPECT_FALSE(t.tree->getPlaybackCheckLs().contains(all[3]));

    // A stopped window takes its device's (or channel's) entries off.
    const quint64 dev = all[0]->m_deviceId;
    t.tree->removePbCkChannel(dev, int(all[0]->m_chNo));
    EXPECT_EQ(all[0]->m_nPlaybackCheck, 0);
    EXPECT_TRUE(t.tree->getPlaybackCheckLs().contains(all[1]) == (all[1]->m_deviceId == dev));
    t.tree->removePbCkChannel(dev, -1);
    for (ztChannelData* c : t.tree->getPlaybackCheckLs())
        EXPECT_NE(c->m_deviceId, dev);
    for (ztChannelData* c : all)
        if (c->m_deviceId == dev) {
            EXPECT_EQ(c->m_nPlaybackCheck, 0);
        }

    // Smart search: one channel at a time.
    t.tree->resetPlaybackCheckLs();
    EXPECT_EQ(all[1]->m_nPlaybackCheck, 0);
    t.tree->m_bSmartSearch = true;
    popups.clear();
    EXPECT_TRUE(t.set(all[0], 2, 359));
    EXPECT_FALSE(t.set(all[1], 2, 359));
    EXPECT_TRUE(popups.showedText(1391));
    t.tree->m_bSmartSearch = false;

    // Local playback answers false even when it took the channel.
    QSignalSpy month(t.tree, &ztTreeModel::localPbMonthSearchReq);
    for (int i = 0; i < windows; ++i)
        EXPECT_FALSE(t.set(all[i], 2, 366));
    EXPECT_EQ(t.tree->getLocalPlaybackCheckLs().size(), windows);
    popups.clear();
    EXPECT_FALSE(t.set(all[17], 2, 366));
    EXPECT_TRUE(popups.showedText(285));
    EXPECT_EQ(month.count(), windows);
    EXPECT_EQ(all[17]->m_nLocalPlaybackCheck, 0);
}

TEST(TreeChecks, WholeTreeStatesSpreadAndRecompute)
{
    Checks t(2, 3);
    ASSERT_TRUE(t.ok);
    ztGroupData* top = t.tree->getGroupByGrpID(1);
    ztGroupData* g = t.group(1);
    ASSERT_TRUE(top && g);
    ztChannelData* c0 = t.channel(1, 0);
    ztChannelData* c1 = t.channel(1, 1);
    ztChannelData* c2 = t.channel(1, 2);
    ASSERT_TRUE(c0 && c1 && c2);

    // Rights: the group's subtree takes it; the top group is never touched.
    EXPECT_TRUE(t.set(g, 2, 362));
    EXPECT_EQ((QList<int>{c0->m_nRightsCheck, c1->m_nRightsCheck, c2->m_nRightsCheck}), (QList<int>{2, 2, 2}));
    EXPECT_EQ(top->m_nRightsCheck, 0);
    EXPECT_TRUE(t.set(c1, 0, 362));
    EXPECT_EQ(g->m_nRightsCheck, 1);
    EXPECT_TRUE(t.set(top, 2, 362));
    EXPECT_EQ(top->m_nRightsCheck, 0);

    // Alarm configuration: the top group is recomputed; channels take the
    // current strategy id or lose it.
    t.tree->m_curAlarmStrategyId = 5;
    EXPECT_TRUE(t.set(c0, 2, 363));
    EXPECT_EQ(c0->m_alarmStrategyId, 5);
    EXPECT_EQ(g->m_nAlarmConfigCheck, 1);
    EXPECT_EQ(top->m_nAlarmConfigCheck, 1);
    EXPECT_TRUE(t.set(g, 2, 363));
    EXPECT_EQ(c2->m_alarmStrategyId, 5);
    EXPECT_TRUE(t.set(c0, 0, 363));
    EXPECT_EQ(c0->m_alarmStrategyId, -1);
    t.tree->ClearInitTree();
    EXPECT_EQ(c1->m_nAlarmConfigCheck, 0);
    EXPECT_EQ(c1->m_alarmStrategyId, 5); // the strategy ids stay
    t.tree->m_curAlarmStrategyId = -1;

    // Log search: the channels enter its list.
    EXPECT_TRUE(t.set(g, 2, 371));
    EXPECT_EQ(t.tree->logSearchCheckLs().size(), 3);
    t.tree->clearChkForLogSearch();
    EXPECT_TRUE(t.tree->logSearchCheckLs().isEmpty());
    EXPECT_EQ(g->m_nLogSearchCheck, 0);
}

TEST(TreeChecks, LocalRecordCountsOnlyChannelsTheUserMaySchedule)
{
    Checks t(1, 3);
    ASSERT_TRUE(t.ok);
    zt_fake::CurrentUser user(false);
    ztGroupData* g = t.group(1);
    ztChannelData* c[3] = {t.channel(1, 0), t.channel(1, 1), t.channel(1, 2)};
    for (int i = 0; i < 3; ++i) {
        zt_fake::CurrentUser::ChannelRights rights;
        rights.localRecordSchedule = i < 2;
        user.setRights(c[i], rights);
    }
    EXPECT_TRUE(t.set(c[0], 2, 365));
    EXPECT_EQ(g->m_nLocalRecordCheck, 1);
    EXPECT_TRUE(t.set(c[1], 2, 365));
    EXPECT_EQ(g->m_nLocalRecordCheck, 2);
    EXPECT_EQ(t.tree->getGroupByGrpID(1)->m_nLocalRecordCheck, 2);
    EXPECT_TRUE(t.set(c[0], 0, 365));
    EXPECT_EQ(g->m_nLocalRecordCheck, 1);
}

TEST(TreeChecks, FaceSearchOnAtMostThreeDevices)
{
    Checks t(4, 2);
    ASSERT_TRUE(t.ok);
    zt_fake::PopupSpy popups;
    QSignalSpy buttons(t.tree, &ztTreeModel::createFaceDevBtnReq);
    for (int d = 1; d <= 3; ++d)
        ASSERT_TRUE(t.set(t.group(d), 2, 361)) << d;
    EXPECT_EQ(buttons.count(), 3);
    EXPECT_EQ(t.tree->faceSearchCheckLs().size(), 6);
    EXPECT_EQ(t.channel(2, 1)->m_nFaceSearchCheck, 2);
    struct Case {
        const char* name;
        std::function<ztItemData*()> node;
        int message;
    } refused[] = {
        {"a fourth device group", [&] { return t.group(4); }, 750},
        {"a channel of a fourth device", [&] { return t.channel(4, 0); }, 752},
    };
    for (const Case& c : refused) {
        SCOPED_TRACE(c.name);
        popups.clear();
        EXPECT_FALSE(t.set(c.node(), 2, 361));
        EXPECT_TRUE(popups.showedText(c.message));
        EXPECT_EQ(c.node()->m_nFaceSearchCheck, 0);
    }
    // The top group takes no part: true, nothing happens.
    popups.clear();
    EXPECT_TRUE(t.set(t.tree->getGroupByGrpID(1), 2, 361));
    EXPECT_EQ(t.tree->getGroupByGrpID(1)->m_nFaceSearchCheck, 0);
    EXPECT_EQ(popups.count(), 0);
    // Unchecking is never refused.
    EXPECT_TRUE(t.set(t.group(3), 0, 361));
    EXPECT_EQ(t.channel(3, 0)->m_nFaceSearchCheck, 0);
    // Unchecking one channel leaves its group partly checked.
    EXPECT_TRUE(t.set(t.channel(1, 0), 0, 361));
    EXPECT_EQ(t.group(1)->m_nFaceSearchCheck, 1);
    // An offline device's group and channels ignore it.
    t.group(4)->m_nOffline = 1;
    EXPECT_TRUE(t.set(t.channel(4, 1), 2, 361));
    EXPECT_EQ(t.channel(4, 1)->m_nFaceSearchCheck, 0);
    t.tree->ClearTreeForFaceOrVehicle(true);
    EXPECT_TRUE(t.tree->faceSearchCheckLs().isEmpty());
    EXPECT_EQ(t.channel(2, 0)->m_nFaceSearchCheck, 0);
}

TEST(TreeChecks, AttendanceSelectsOneDevice)
{
    Checks t(2, 2);
    ASSERT_TRUE(t.ok);
    QList<DeviceIteminfo*> told;
    QObject ctx;
    QObject::connect(t.tree, &ztTreeModel::UpdataAttendance, &ctx, [&](DeviceIteminfo* d) { told << d; });
    DeviceIteminfo* dev1 = Model_ServiceLocator::getDevicesModel()->getDevItemByID(1);
    DeviceIteminfo* dev2 = Model_ServiceLocator::getDevicesModel()->getDevItemByID(2);
    EXPECT_TRUE(t.set(t.channel(1, 0), 2, 372));
    EXPECT_TRUE(t.set(t.channel(2, 1), 2, 372)); // another device: the first one's checks go
    EXPECT_EQ(t.channel(1, 0)->m_nAttendanceCheck, 0);
    EXPECT_EQ(t.group(2)->m_nAttendanceCheck, 1);
    EXPECT_EQ(t.tree->attendanceCheckLs(), QList<ztChannelData*>{t.channel(2, 1)});
    EXPECT_TRUE(t.set(t.channel(2, 1), 0, 372));
    EXPECT_EQ(told, (QList<DeviceIteminfo*>{dev1, dev2, nullptr}));
    EXPECT_TRUE(t.tree->attendanceCheckLs().isEmpty());
    // A group selects its device.
    EXPECT_TRUE(t.set(t.group(1), 2, 372));
    EXPECT_EQ(told.last(), dev1);
    EXPECT_EQ(t.tree->attendanceCheckLs().size(), 2);
    t.tree->clearChkForAttendance();
    EXPECT_TRUE(t.tree->attendanceCheckLs().isEmpty());
    // Refusals of unknown roles and columns.
    EXPECT_FALSE(t.tree->setData(t.idx(t.channel(1, 0)), 2, Qt::CheckStateRole));
    EXPECT_FALSE(t.tree->setData(QModelIndex(), 2, 359));
}
