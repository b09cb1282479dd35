// Local-record plan marks on the tree's channels: the schedule rows with the
// current user's scheduling right, then the alarm-and-manual rows; rows of
// channels the tree does not hold are skipped.
#include "model_test_env.h"

#include "current_user.h"
#include "deviceiteminfo.h"
#include "ztdevparamwrap.h"
#include "ztequipmentmodel.h"
#include "model_servicelocator.h"
#include "ztchanneldata.h"
#include "ztgroupdata.h"
#include "ztlocalrecordstrategy.h"
#include "zttreemodel.h"

#include <QJsonArray>
#include <QJsonObject>

#include <gtest/gtest.h>

#include <algorithm>

#include <memory>
#include <vector>

using modeltest::Registry;

namespace {

// Top group 1, group 2 with channels 10, 11, 12 of device 1.
struct PlanTree {
    // The model comes from the locator and is not owned here; each test declares its Registry
    // before this fixture, so the locator is asked only after that.
    ztTreeModel* tree = Model_ServiceLocator::getGroupModel();
    QList<ztChannelData*> channels;
    PlanTree()
    {
        auto* top = new ztGroupData;
        top->m_id = 1;
        top->m_name = QStringLiteral("Root");
        auto* group = new ztGroupData;
        group->m_id = 2;
        group->m_parentId = 1;
        group->m_name = QStringLiteral("Hall");
        // Up to here the nodes are tied together by ids alone. They go into the maps first,
        // because initModel() below builds the rows from what the maps hold.
        tree->groups().insert(1, top);
        tree->groups().insert(2, group);
        for (int i = 0; i < 3; ++i) {
            auto* c = new ztChannelData;
            // With i from 0 to 2 this gives ids 10, 11 and 12 and the names Hall_CH1 to Hall_CH3.
            // The list keeps that order, so channels[1] is channel 11 in the tests.
            c->m_id = quint64(10 + i);
            c->m_groupId = 2;
            c->m_deviceId = 1;
            c->m_chNo = i;
            c->m_name = QStringLiteral("Hall_CH%1").arg(i + 1);
            tree->channels().insert(c->m_id, c);
            channels << c;
        }
        tree->initModel();
    }
};

// Each row is held twice: owned keeps it alive, list carries the raw pointer that the tree's calls
// take. The rows sit on the heap, so growth of the vector does not move them and the pointers in
// list stay valid as long as this object lives.
struct Plans {
    std::vector<std::unique_ptr<ZTLocalRecordPlan>> owned;
    QList<ZTLocalRecordPlan*> list;
    Plans& add(quint64 channel, quint64 strategy, bool checked, bool start)
    {
        owned.push_back(std::make_unique<ZTLocalRecordPlan>());
        ZTLocalRecordPlan* p = owned.back().get();
        p->ChannelID = channel;
        p->StrategyID = strategy;
        p->IsChecked = checked;
        p->IsStart = start;
        list << p;
        return *this;
    }
};

} // namespace

TEST(TreeStrategies, LocalRecordPlansThenAlarmAndManualRows)
{
    struct Mark {
        int strategy, checked;
        bool start;
    };
    struct Case {
        const char* name;
        bool superUser;
        bool mayScheduleCh11;
        // In the order of PlanTree::channels, so marks[1] is what channel 11 must show.
        Mark marks[3];
    } cases[] = {
        // Channel 10: plan 7 ticked and on, then an unticked alarm-and-manual
        // row (its recordings are marked, its plan id, tick and start stay
        // the schedule's); 11: plan 3 ticked and on; 12: an alarm-and-manual
        // row only.
        {"the super user", true, true, {{7, 2, true}, {3, 2, true}, {1000, 2, false}}},
        {"a user who may not schedule channel 11", false, false, {{7, 2, true}, {3, 0, false}, {1000, 2, false}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Registry r;
        PlanTree t;
        zt_fake::CurrentUser user(c.superUser);
        if (!c.superUser) {
            for (ztChannelData* ch : t.channels) {
                zt_fake::CurrentUser::ChannelRights rights;
                // Only channel 11 can lose the right: for 10 and 12 the first half is already
                // true. In the second case its row still sets plan id 3, but the tick stays 0 and
                // the start false.
                rights.localRecordSchedule = ch->m_id != 11 || c.mayScheduleCh11;
                user.setRights(ch, rights);
            }
        }
        Plans schedule;
        schedule.add(10, 7, true, true).add(11, 3, true, true).add(99, 7, true, true); // 99: not in the tree
        Plans alarmManual;
        alarmManual.add(12, quint64(-1), true, false).add(10, quint64(-1), false, false).add(98, quint64(-1), true, true);
        // The schedule rows go first. Channel 10 then already has plan 7 when its alarm-and-manual
        // row arrives and keeps it, while channel 12 has no plan and gets 1000.
        t.tree->initTreeForRecordStategyIDs(schedule.list);
        t.tree->addAlarmManualTreeForRecordStategy(alarmManual.list);
        for (int i = 0; i < 3; ++i) {
            SCOPED_TRACE(i);
            EXPECT_EQ(t.channels[i]->m_nRecordStrategyId, c.marks[i].strategy);
            EXPECT_EQ(t.channels[i]->m_nPlanChecked, c.marks[i].checked);
            EXPECT_EQ(t.channels[i]->m_bPlanStart, c.marks[i].start);
            // Channels 10 and 12 have an alarm-and-manual row, ticked or not; channel 11 has none.
            EXPECT_EQ(t.channels[i]->m_bAlarmManualRecords, i != 1);
        }
        // The same rows loaded again (a second log-in) change nothing.
        t.tree->initTreeForRecordStategyIDs(schedule.list);
        // Channel 10 is the one looked at again because it stands in both lists, where a reload
        // could replace the schedule's id or tick.
        t.tree->addAlarmManualTreeForRecordStategy(alarmManual.list);
        EXPECT_EQ(t.channels[0]->m_nRecordStrategyId, 7);
        EXPECT_EQ(t.channels[0]->m_nPlanChecked, 2);
    }
}

// An alarm or manual recording that ends marks the channel without touching
// its schedule; a schedule that leaves the channel leaves the mark.
TEST(TreeStrategies, AlarmAndManualMarksLeaveTheSchedulePlanAlone)
{
    Registry r;
    PlanTree t;
    zt_fake::CurrentUser user(true);
    Plans schedule;
    schedule.add(10, 7, true, true);
    t.tree->initTreeForRecordStategyIDs(schedule.list);
    ztChannelData* scheduled = t.channels[0];
    ztChannelData* plain = t.channels[1];
    // The same call on a channel with a plan and on one without: the first keeps 7, the second
    // goes to 1000.
    scheduled->markAlarmManualRecords();
    plain->markAlarmManualRecords();
    EXPECT_EQ(scheduled->m_nRecordStrategyId, 7);
    EXPECT_EQ(plain->m_nRecordStrategyId, 1000);
    // Three steps in a fixed order: plan 7 becomes the current one and its channels are ticked,
    // role 365 takes the tick off, and the save turns the ticks into plan ids. Without the first
    // step there would be no tick to remove.
    t.tree->updateTreeForLocalRecordStategyID(7);
    ASSERT_TRUE(t.tree->setData(t.tree->getModelIndex(scheduled), 0, 365));
    QList<quint64> changed;
    QMap<quint64, ztChannelData*> save;
    t.tree->SaveCurRecordStategy(changed, save);
    EXPECT_EQ(scheduled->m_nRecordStrategyId, 1000) << "unticked: back to its alarm and manual mark";
    // Channel 12 had neither a row nor a mark, so the save must leave it without a plan.
    EXPECT_EQ(t.channels[2]->m_nRecordStrategyId, -1);
}

TEST(TreeStrategies, PlanIdsKeepTheirLow32Bits)
{
    Registry r;
    PlanTree t;
    zt_fake::CurrentUser user(true);
    Plans schedule;
    // The second id is 5 * 2^32 + 9; the upper half is dropped and 9 remains. The first has all
    // bits set, so its low 32 bits read as a signed int give -1, the same value as a channel
    // without a row.
    schedule.add(10, quint64(-1), false, false).add(11, (quint64(5) << 32) | 9, false, true);
    t.tree->initTreeForRecordStategyIDs(schedule.list);
    EXPECT_EQ(t.channels[0]->m_nRecordStrategyId, -1);
    EXPECT_EQ(t.channels[0]->m_nPlanChecked, 0);
    EXPECT_EQ(t.channels[1]->m_nRecordStrategyId, 9);
    // The row is unticked but started: the start flag does not depend on the tick.
    EXPECT_TRUE(t.channels[1]->m_bPlanStart);
    EXPECT_EQ(t.channels[2]->m_nRecordStrategyId, -1); // no row
}

namespace {

// A loaded fixture of three devices; device 1 keeps a face library.
struct FaceDevices {
    Registry r;
    ztTreeModel* tree = nullptr;
    // A gtest ASSERT cannot be used in a constructor, so a failed load is kept here and each test
    // must assert it before it touches the tree.
    bool ok = false;
    FaceDevices()
    {
        zt_fake::DeviceFixtureSpec spec;
        spec.devices = 3;
        spec.channelsPerDevice = 2;
        modeltest::mainWindow(); // the loading chain ends at the main window
        // The && chain stops at the first failure: nothing is written to a bad registry, and
        // nothing is loaded that was not written.
        ok = r.ok() && r.write(spec) && r.load();
        tree = Model_ServiceLocator::getGroupModel();
        ok = ok && tree;
        if (!ok)
            return;
        // Devices 1 and 2 get replies that differ in one number, 128 against 0, and only device 1
        // appears in the face tree. Device 3 gets no wrapper here.
        for (qint64 id : {1, 2}) {
            DeviceIteminfo* d = Model_ServiceLocator::getDevicesModel()->getDevItemByID(id);
            auto* w = new ZTDevParamWrap(d);
            QJsonObject rsp{{"ControlBitArray", QJsonArray{id == 1 ? 128 : 0}}};
            w->init(3, rsp, 0, false);
            d->m_pParamWrap = w;
        }
        DeviceIteminfo* d1 = Model_ServiceLocator::getDevicesModel()->getDevItemByID(1);
        d1->m_FaceGroups.insert(1, QJsonObject{{"Name", "Stranger"}, {"Id", 1}});
        // The key 2 and the Id 12 differ on purpose: the entry's m_chNo must come out as 12, so it
        // is taken from the Id and not from the key.
        d1->m_FaceGroups.insert(2, QJsonObject{{"Name", "Staff"}, {"Id", 12}});
        d1->m_FaceGroups.insert(4, QJsonObject{{"Name", "Hidden"}, {"Id", 4}});
    }
};

} // namespace

TEST(TreeStrategies, FaceDeviceTree)
{
    FaceDevices f;
    ASSERT_TRUE(f.ok);
    // Taken before the face tree is added, so that the test can check for exactly one more row
    // and, after the removal, for the old count.
    const int rootRows = f.tree->rowCount();
    f.tree->initFaceDevModel();
    f.tree->initFaceDevModel(); // a second call adds nothing
    ASSERT_EQ(f.tree->faceDevGroups().size(), 1);
    ztGroupData* g = f.tree->faceDevGroups().value(1);
    ASSERT_NE(g, nullptr);
    EXPECT_EQ(g->getTreeItemType(), 5);
    EXPECT_EQ(f.tree->rowCount(), rootRows + 1);
    QStringList entries;
    for (ztItemData* e : g->m_children)
        entries << e->itemName();
    EXPECT_EQ(entries, (QStringList{"Snapped faces", "Staff"}));
    auto* staff = static_cast<ztChannelData*>(g->m_children.at(1));
    EXPECT_EQ(staff->m_chNo, 12);
    EXPECT_FALSE(staff->m_bSnappedFaces);
    EXPECT_TRUE(static_cast<ztChannelData*>(g->m_children.at(0))->m_bSnappedFaces);
    f.tree->delFaceDevModel();
    EXPECT_TRUE(f.tree->faceDevGroups().isEmpty());
    EXPECT_EQ(f.tree->rowCount(), rootRows);
}

TEST(TreeStrategies, ShowSaveAndDeleteALocalRecordPlan)
{
    FaceDevices f;
    ASSERT_TRUE(f.ok);
    zt_fake::CurrentUser user(true);
    QList<ztChannelData*> chs = f.tree->channels().values(); // ascending id: 6 channels
    ASSERT_EQ(chs.size(), 6);
    // The plan ids are set directly on the nodes, with no rows loaded: two channels on plan 7, one
    // on plan 3, three on none.
    chs[0]->m_nRecordStrategyId = 7;
    chs[1]->m_nRecordStrategyId = 7;
    chs[2]->m_nRecordStrategyId = 3;
    f.tree->updateTreeForLocalRecordStategyID(7);
    EXPECT_EQ(f.tree->m_curRecordStrategyId, 7);
    QList<int> checks;
    for (ztChannelData* c : chs)
        checks << c->m_nLocalRecordCheck;
    EXPECT_EQ(checks, (QList<int>{2, 2, 0, 0, 0, 0}));
    // Group 2 has both its channels ticked and shows 2; the top group has 2 of 6 ticked and shows
    // the partial state 1.
    EXPECT_EQ(f.tree->getGroupByGrpID(2)->m_nLocalRecordCheck, 2);
    EXPECT_EQ(f.tree->getGroupByGrpID(1)->m_nLocalRecordCheck, 1);

    // One channel of plan 7 unticked, one of plan 3 ticked.
    ASSERT_TRUE(f.tree->setData(f.tree->getModelIndex(chs[1]), 0, 365));
    ASSERT_TRUE(f.tree->setData(f.tree->getModelIndex(chs[2]), 2, 365));
    QList<quint64> changed;
    QMap<quint64, ztChannelData*> save;
    f.tree->SaveCurRecordStategy(changed, save);
    // The order in which the save reports ids is not part of the check, so they are sorted before
    // the comparison.
    std::sort(changed.begin(), changed.end());
    // The changed list also names channel 0, which kept its tick, while save holds just the
    // channels ticked at the end. Channel 1 is therefore in the first and not in the second.
    EXPECT_EQ(changed, (QList<quint64>{chs[0]->m_id, chs[1]->m_id, chs[2]->m_id}));
    EXPECT_EQ(save.keys(), (QList<quint64>{chs[0]->m_id, chs[2]->m_id}));
    // With no alarm-and-manual mark an unticked channel falls back to -1, not to 1000; the newly
    // ticked one moves from plan 3 to plan 7.
    EXPECT_EQ(chs[1]->m_nRecordStrategyId, -1);
    EXPECT_EQ(chs[2]->m_nRecordStrategyId, 7);

    // Deleting plan 7: no channel keeps it, and no tick of either feature stays.
    chs[4]->m_nAlarmConfigCheck = 2;
    f.tree->delTreeForLocalRecordStategyID(7);
    for (ztChannelData* c : chs) {
        EXPECT_NE(c->m_nRecordStrategyId, 7);
        EXPECT_EQ(c->m_nLocalRecordCheck, 0);
        EXPECT_EQ(c->m_nAlarmConfigCheck, 0);
    }
    EXPECT_EQ(f.tree->getGroupByGrpID(2)->m_nLocalRecordCheck, 0);

    // Lookups.
    EXPECT_EQ(f.tree->getChannelbyDevID(2).size(), 2);
    QList<ztChannelData*> inGroup;
    f.tree->getChnsByGroupID(inGroup, 3);
    EXPECT_EQ(inGroup, f.tree->getChannelbyDevID(2));
    EXPECT_EQ(f.tree->getAllGroup().size(), f.tree->groups().size());
    // The id 99999 belongs to no channel; it must be passed over without harm to the valid one
    // beside it.
    f.tree->updateChannelInMap({chs[5]->m_id, 99999});
    EXPECT_TRUE(chs[5]->m_bOnEmap);
}
