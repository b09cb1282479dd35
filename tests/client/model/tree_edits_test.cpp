// Edits of the tree over a loaded fixture (the sqlcipher tool reads the
// stored rows back): the drops of the device group page and of the
// channel-add page as tables, a refused store that moves nothing, groups
// added and deleted, deleted channels leaving every selection, and the
// device tree forgetting a device.
#include "model_test_env.h"

#include "globalarg.h"
#include "model_servicelocator.h"
#include "popup_spy.h"
#include "ztchanneldata.h"
#include "ztgroupdata.h"
#include "zttreemodel.h"
#include "client_databases.h"
#include "localrecoperatmodel.h"
#include "localrecshowmodel.h"
#include "ztlocalrecordoperator.h"

#include <QCoreApplication>
#include <QMutexLocker>

#include <QSignalSpy>

#include <gtest/gtest.h>

using modeltest::Registry;

namespace {

struct Edits {
    Registry r;
    ztTreeModel* tree = nullptr;
    bool ok = false;
    // Two devices with three channels each: groups 2 and 3 under the top group.
    Edits()
    {
        zt_fake::DeviceFixtureSpec spec;
        spec.devices = 2;
        spec.channelsPerDevice = 3;
        modeltest::mainWindow(); // the loading chain ends at the main window
        ok = r.ok() && r.write(spec) && r.load();
        GlobalArg::supportPlayBackWnd() = 16; // as the program's start-up sets it
        tree = Model_ServiceLocator::getGroupModel();
        ok = ok && tree;
    }
    QModelIndex idx(ztItemData* n) { return tree->getModelIndex(n); }
    ztChannelData* channel(int device, int no)
    {
        QList<ztChannelData*> out;
        tree->getChsForDev(quint64(device), out, no);
        return out.value(0, nullptr);
    }
    QStringList names(ztItemData* parent)
    {
        QStringList out;
        for (ztItemData* c : parent->m_children)
            out << c->itemName();
        return out;
    }
    QString stored(const QString& sql) { return r.dbs().sqlcipher(sql).trimmed(); }
};

} // namespace

TEST(TreeEdits, ChannelAddPageDropsAmongChannels)
{
    struct Case {
        int source, target; // channel numbers of device 1
        QList<int> order;   // channel numbers in the group afterwards
    } cases[] = {
        {0, 2, {1, 2, 0}},
        {2, 0, {0, 2, 1}},
        {1, 0, {0, 1, 2}}, // already after it: nothing moves
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.source * 10 + c.target);
        Edits e;
        ASSERT_TRUE(e.ok);
        ztGroupData* g = e.tree->getGroupByGrpID(2);
        ASSERT_EQ(g->childCount(), 3);
        QSignalSpy moved(e.tree, &QAbstractItemModel::rowsMoved);
        e.tree->dragItemRes(e.idx(e.channel(1, c.source)), e.idx(e.channel(1, c.target)));
        QList<int> order;
        for (ztItemData* n : g->m_children)
            order << int(static_cast<ztChannelData*>(n)->m_chNo);
        EXPECT_EQ(order, c.order);
        EXPECT_EQ(moved.count(), (c.order == QList<int>{0, 1, 2}) ? 0 : 1);
        // The model's rows match the nodes.
        const QModelIndex gi = e.idx(g);
        for (int r = 0; r < 3; ++r)
            EXPECT_EQ(e.tree->objectPointFromIndex(e.tree->index(r, 0, gi)), g->m_children.at(r));
    }
}

TEST(TreeEdits, DropsOntoGroupsStoreTheNewGroup)
{
    struct Case {
        const char* name;
        bool channelAddPage;
        int row; // expected row in group 3; -1: its sorted position
    } cases[] = {{"device group page", false, -1}, {"channel-add page", true, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Edits e;
        ASSERT_TRUE(e.ok);
        ztChannelData* moved = e.channel(1, 2);
        ztGroupData* b = e.tree->getGroupByGrpID(3);
        if (c.channelAddPage)
            e.tree->dragItemRes(e.idx(moved), e.idx(b));
        else
            e.tree->dragInModRes(e.idx(moved), e.idx(b));
        EXPECT_EQ(moved->m_groupId, 3u);
        EXPECT_EQ(moved->m_parent, b);
        if (c.row >= 0)
            EXPECT_EQ(b->indexOf(moved), c.row);
        else
            EXPECT_GE(b->indexOf(moved), 0);
        EXPECT_EQ(e.stored(QStringLiteral("SELECT GroupID FROM TGroupChannel WHERE ID=%1;").arg(moved->m_id)), "3");
        EXPECT_EQ(e.tree->getGroupByGrpID(2)->childCount(), 2);
    }
    // Nothing onto a channel on the device group page; a group onto a channel nowhere.
    Edits e;
    ASSERT_TRUE(e.ok);
    ztChannelData* c0 = e.channel(1, 0);
    e.tree->dragInModRes(e.idx(c0), e.idx(e.channel(2, 0)));
    EXPECT_EQ(c0->m_groupId, 2u);
    ztGroupData* g3 = e.tree->getGroupByGrpID(3);
    e.tree->dragItemRes(e.idx(g3), e.idx(c0));
    e.tree->dragInModRes(e.idx(g3), e.idx(c0));
    EXPECT_EQ(g3->m_parentId, 1u);
    // A group onto a group: stored and moved.
    e.tree->dragInModRes(e.idx(g3), e.idx(e.tree->getGroupByGrpID(2)));
    EXPECT_EQ(g3->m_parentId, 2u);
    EXPECT_EQ(g3->m_parent, e.tree->getGroupByGrpID(2));
    EXPECT_EQ(e.stored("SELECT parentID FROM TGroup WHERE ID=3;"), "2");
}

TEST(TreeEdits, ARefusedStoreMovesNothing)
{
    Edits e;
    ASSERT_TRUE(e.ok);
    ztGroupData* g3 = e.tree->getGroupByGrpID(3);
    // The table refuses every update from now on.
    e.stored("CREATE TRIGGER no_moves BEFORE UPDATE ON TGroup BEGIN SELECT RAISE(ABORT, 'refused'); END;");
    e.tree->dragInModRes(e.idx(g3), e.idx(e.tree->getGroupByGrpID(2)));
    EXPECT_EQ(g3->m_parentId, 1u);
    EXPECT_EQ(g3->m_parent, e.tree->getGroupByGrpID(1));
    EXPECT_EQ(e.stored("SELECT parentID FROM TGroup WHERE ID=3;"), "1");
}

TEST(TreeEdits, GroupsAddedAndDeleted)
{
    Edits e;
    ASSERT_TRUE(e.ok);
    auto* g = new ztGroupData;
    g->m_name = QStringLiteral("Annex");
    g->m_parentId = 1;
    ASSERT_TRUE(e.tree->addGroup(g, true));
    ASSERT_NE(g->m_id, 0u);
    EXPECT_EQ(e.tree->getGroupByGrpID(g->m_id), g);
    EXPECT_EQ(g->m_parent, e.tree->getGroupByGrpID(1));
    EXPECT_EQ(e.stored(QStringLiteral("SELECT Name FROM TGroup WHERE ID=%1;").arg(g->m_id)), "Annex");
    const quint64 id = g->m_id;
    e.tree->delGroup(id);
    EXPECT_EQ(e.tree->getGroupByGrpID(id), nullptr);
    EXPECT_EQ(e.stored(QStringLiteral("SELECT count(*) FROM TGroup WHERE ID=%1;").arg(id)), "0");
    const int groups = e.tree->groups().size();
    e.tree->delGroup(9999);
    EXPECT_EQ(e.tree->groups().size(), groups);

    // A node its parent does not list: 753 when only to be detached.
    zt_fake::PopupSpy popups;
    ztChannelData* c = e.channel(1, 0);
    ztItemData* parent = c->m_parent;
    parent->removeOne(c);
    e.tree->delgroupdevice(c, false);
    EXPECT_TRUE(popups.showedText(753));
    parent->insertChild(c, 0);
}

TEST(TreeEdits, DeletedChannelsLeaveEverySelection)
{
    Edits e;
    ASSERT_TRUE(e.ok);
    for (ztGroupData* g : e.tree->groups())
        g->m_nOffline = 0;
    ztChannelData* c = e.channel(1, 1);
    ASSERT_TRUE(e.tree->setData(e.idx(c), 2, 359));
    ASSERT_TRUE(e.tree->setData(e.idx(c), 2, 371));
    ASSERT_TRUE(e.tree->setData(e.idx(c), 2, 361));
    ASSERT_TRUE(e.tree->getPlaybackCheckLs().contains(c));
    QSignalSpy emap(e.tree, &ztTreeModel::deleteItemForhotSpotDeleted);
    const quint64 id = c->m_id;
    e.tree->delChannel(id);
    EXPECT_TRUE(e.tree->getPlaybackCheckLs().isEmpty());
    EXPECT_TRUE(e.tree->logSearchCheckLs().isEmpty());
    EXPECT_TRUE(e.tree->faceSearchCheckLs().isEmpty());
    EXPECT_EQ(e.tree->getChForID(id), nullptr);
    ASSERT_EQ(emap.count(), 1);
    EXPECT_EQ(emap.at(0).at(0).toInt(), 0);
    EXPECT_EQ(emap.at(0).at(1).toULongLong(), id);
    EXPECT_EQ(e.stored(QStringLiteral("SELECT count(*) FROM TGroupChannel WHERE ID=%1;").arg(id)), "0");

    // updateChkchs: the device's channels leave the lists, their states stay.
    ztChannelData* other = e.channel(2, 0);
    ASSERT_TRUE(e.tree->setData(e.idx(other), 2, 359));
    e.tree->updateChkchs(2);
    EXPECT_TRUE(e.tree->getPlaybackCheckLs().isEmpty());
    EXPECT_EQ(other->m_nPlaybackCheck, 2);
}

TEST(TreeEdits, DeviceTreeForgetsADevice)
{
    Edits e;
    ASSERT_TRUE(e.ok);
    e.tree->initDeviceModel();
    ASSERT_TRUE(e.tree->devGroups().contains(1));
    const int rootRows = e.tree->rowCount();
    e.tree->Synctogroup(1);
    EXPECT_FALSE(e.tree->devGroups().contains(1));
    EXPECT_TRUE(e.tree->devGroups().contains(2));
    EXPECT_EQ(e.tree->rowCount(), rootRows - 1);
    for (ztChannelData* c : e.tree->devChannels())
        EXPECT_NE(c->m_deviceId, 1u);
}

// A device deletion removes its groups' channels the way it removes its own:
// each channel's local recording stops (its rows in the recorder's tables
// go), each has its operation log row, the selections drop it, and the
// e-map hears of the deletion once.
TEST(TreeEdits, ChannelsDeletedByTheirGroupStopRecordingAndAreLogged)
{
    Edits e;
    ASSERT_TRUE(e.ok);
    ztGroupData* g = e.tree->getGroupByGrpID(2);
    ASSERT_TRUE(g);
    QList<ztChannelData*> members;
    for (ztItemData* n : g->m_children)
        if (auto* c = qobject_cast<ztChannelData*>(n))
            members << c;
    ASSERT_EQ(members.size(), 3);
    LocalRecOperatModel* recording = LocalRecOperatModel::getLocalReModel();
    LocalRecShowModel* shown = LocalRecShowModel::getRecShowModel();
    ASSERT_TRUE(recording && shown && ZTLocalRecordOperator::getLocalRecOperator());
    QList<quint64> memberIds;
    for (ztChannelData* c : members) {
        memberIds << quint64(c->m_id);
        recording->insertNewRow(c, 10);
        shown->InsertRecChnInfo(c);
        c->m_bPlanStart = true;
    }
    ztChannelData* other = e.channel(2, 0);
    ASSERT_TRUE(other);
    ASSERT_NE(other->m_groupId, 2u);
    const QString logged = QStringLiteral("SELECT count(*) FROM TOperationLog WHERE GroupChannelID IN (%1);");
    QStringList idText;
    for (quint64 id : memberIds)
        idText << QString::number(id);
    zt_fake::ClientDatabases::flush();
    const int logBefore = e.r.dbs().sqlite3Alarm(logged.arg(idText.join(','))).trimmed().toInt();

    QSignalSpy emap(e.tree, &ztTreeModel::deleteItemForhotSpotDeleted);
    QList<quint64> ids;
    e.tree->delChnByGroupID(ids, {2});
    EXPECT_EQ(ids, memberIds);
    {
        QMutexLocker lock(recording->mutex());
        for (quint64 id : memberIds)
            EXPECT_FALSE(recording->channels().contains(id)) << id << " still in the recorder's table";
    }
    for (ztChannelData* c : members) {
        EXPECT_FALSE(shown->contains(c)) << c->m_id;
        EXPECT_FALSE(c->m_bPlanStart) << c->m_id;
        EXPECT_EQ(e.tree->getChForID(quint64(c->m_id)), nullptr);
    }
    EXPECT_EQ(e.tree->getChForID(quint64(other->m_id)), other) << "another group's channel stays";
    ASSERT_EQ(emap.count(), 1);
    EXPECT_EQ(emap.at(0).at(0).toInt(), 1);
    zt_fake::ClientDatabases::flush();
    EXPECT_EQ(e.r.dbs().sqlite3Alarm(logged.arg(idText.join(','))).trimmed().toInt(), logBefore + 3)
        << "one log row per channel";
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}
