// The tree nodes and the tree model: roles by node kind, tooltips, the
// hierarchy built from TGroup whatever the id order, the insert position,
// the device tree and the channel's video-loss delay.
#include "model_test_env.h"

#include "cxmllanguage.h"
#include "deviceiteminfo.h"
#include "fake_live_windows.h"
#include "inprocess_test.h"
#include "model_servicelocator.h"
#include "ztchanneldata.h"
#include "ztequipmentmodel.h"
#include "ztgroupdata.h"
#include "zttreemodel.h"

#include <QElapsedTimer>
#include <QSignalSpy>

#include <gtest/gtest.h>

using modeltest::Registry;

namespace {

// Names of the children of a node, in row order.
QStringList childNames(ztTreeModel* t, const QModelIndex& parent)
{
    // An invalid parent lists the top-level rows, which the device tree test relies on. data() is
    // called without a role and so gives the display text.
    QStringList out;
    for (int r = 0; r < t->rowCount(parent); ++r)
        out << t->data(t->index(r, 0, parent)).toString();
    return out;
}

// A built tree: top group 1, group 2 under it holding channel 10 of
// device 1, whose own group 2 is.
struct SmallTree {
    ztTreeModel* tree = Model_ServiceLocator::getGroupModel();
    // The nodes are handed to the tree's maps below; this struct has no destructor and does not
    // delete them.
    ztGroupData* top = new ztGroupData;
    ztGroupData* group = new ztGroupData;
    ztChannelData* channel = new ztChannelData;

    SmallTree()
    {
        top->m_id = 1;
        top->m_name = QStringLiteral("Root");
        group->m_id = 2;
        group->m_parentId = 1;
        group->m_name = QStringLiteral("Hall");
        channel->m_id = 10;
        channel->m_groupId = 2;
        channel->m_deviceId = 1;
        channel->m_name = QStringLiteral("Hall_CH1");
        tree->groups().insert(1, top);
        tree->groups().insert(2, group);
        tree->channels().insert(10, channel);
        tree->initModel();
    }
    // The indexes are looked up anew on each call, since a plain QModelIndex must not be kept
    // across changes of the model. Each level starts from the one above: row 0 of row 0 of row 0
    // is the channel.
    QModelIndex topIndex() const { return tree->index(0, 0); }
    QModelIndex groupIndex() const { return tree->index(0, 0, topIndex()); }
    QModelIndex channelIndex() const { return tree->index(0, 0, groupIndex()); }
};

} // namespace

TEST(Tree, RolesByNodeKind)
{
    Registry r;
    SmallTree t;
    ztTreeModel* m = t.tree;
    ASSERT_TRUE(t.channelIndex().isValid());
    // A node kind without a check box for a role answers this text, which is different from 0, an
    // unticked box.
    const QVariant no = QStringLiteral("UnShowCheckBox");
    // One value other than 0 on each node, each in a different field. A role that read the wrong
    // field would show up in the table: 359 must give 2 on the channel, 361 gives 1 on the group,
    // 363 gives 2 on the top group.
    t.channel->m_nPlaybackCheck = 2;
    t.group->m_nFaceSearchCheck = 1;
    t.top->m_nAlarmConfigCheck = 2;
    // The expected answers for the top group, the group and the channel. An empty QVariant means
    // that the node gives no answer for the role; 357 is among these because no drop row is stored
    // yet.
    struct Case {
        int role;
        QVariant top, group, channel;
    } cases[] = {
        {Qt::DisplayRole, QStringLiteral("Root"), QStringLiteral("Hall"), QStringLiteral("Hall_CH1")},
        {359, no, no, 2},
        {361, no, 1, 0},
        {362, no, 0, 0},
        {363, 2, 0, 0},
        {365, 0, 0, 0},
        {366, no, no, 0},
        {369, no, no, 0},
        {370, no, 0, 0},
        {371, no, 0, 0},
        {372, no, 0, 0},
        {374, no, 0, 0},
        {375, no, no, 0},
        {376, no, 0, 0},
        {377, no, no, 0},
        {378, no, no, 0},
        {2, QVariant(), QVariant(), QVariant()},
        {364, QVariant(), QVariant(), QVariant()},
        {373, QVariant(), QVariant(), QVariant()},
        {379, QVariant(), QVariant(), QVariant()},
        {357, QVariant(), QVariant(), QVariant()},
    };
    const QModelIndex idx[3] = {t.topIndex(), t.groupIndex(), t.channelIndex()};
    for (const Case& c : cases) {
        const QVariant want[3] = {c.top, c.group, c.channel};
        for (int k = 0; k < 3; ++k)
            EXPECT_EQ(m->data(idx[k], c.role), want[k]) << "role " << c.role << " node " << k;
    }
    EXPECT_EQ(m->data(t.channelIndex(), Qt::ForegroundRole).value<QColor>(), QColor("#000000"));
    // An invalid index has no node behind it and gets a type of its own, 8.
    EXPECT_EQ(m->objectTypeFromIndex(QModelIndex()), 8);
    EXPECT_EQ(m->objectTypeFromIndex(t.channelIndex()), 3);
    EXPECT_EQ(m->parent(t.channelIndex()), t.groupIndex());
    EXPECT_FALSE(m->parent(t.topIndex()).isValid());
    EXPECT_EQ(int(m->flags(t.groupIndex())), int(Qt::ItemIsSelectable | Qt::ItemIsDragEnabled | Qt::ItemIsDropEnabled |
                                                 Qt::ItemIsUserCheckable | Qt::ItemIsEnabled));
    // The switch acts on the whole model and takes away every flag, so it is set back before the
    // checks that follow.
    m->SetItemDisable(true);
    EXPECT_EQ(int(m->flags(t.groupIndex())), 0);
    m->SetItemDisable(false);

    // The drop line only for the stored row.
    m->m_dropIndex = t.groupIndex();
    m->m_bDropAbove = true;
    EXPECT_EQ(m->data(t.groupIndex(), 357), QVariant(true));
    EXPECT_FALSE(m->data(t.channelIndex(), 357).isValid());
    EXPECT_FALSE(m->data(t.topIndex(), 357).isValid());

    // A face entry has no icon; role 364 gives the online group icon.
    t.channel->m_nTreeItemType = 4;
    EXPECT_TRUE(m->data(t.channelIndex(), Qt::DecorationRole).value<QIcon>().isNull());
    t.channel->m_nTreeItemType = 3;
    t.group->m_nOffline = 1;
    // QIcon has no comparison operator, so the cache keys are compared. The group is offline, yet
    // role 364 answers with the icon for status 0; role 1, which is Qt::DecorationRole, follows
    // the real status.
    EXPECT_EQ(t.group->icon(364).cacheKey(), Model_ServiceLocator::getGrpIconForStatus(0).cacheKey());
    EXPECT_EQ(t.group->icon(1).cacheKey(), Model_ServiceLocator::getGrpIconForStatus(1).cacheKey());
}

TEST(Tree, GroupTooltips)
{
    Registry r;
    SmallTree t;
    // No device names group 2 as its own yet, so the tooltip is the bare name.
    EXPECT_EQ(t.tree->data(t.groupIndex(), Qt::ToolTipRole).toString(), QStringLiteral("Hall"));
    EXPECT_EQ(t.tree->data(t.channelIndex(), Qt::ToolTipRole).toString(), QStringLiteral("Hall_CH1"));
    auto* d = new DeviceIteminfo(false, nullptr);
    d->m_ID = 1;
    // This link turns the tooltip of group 2 into three lines: the name, then two lines of label
    // and value.
    d->m_GroupID = 2;
    d->m_LoginStatus = 1;
    Model_ServiceLocator::getDevicesModel()->addDevice(d);
    EXPECT_EQ(t.tree->data(t.groupIndex(), Qt::ToolTipRole).toString(),
              QStringLiteral("Hall\n") + LoadStringFromID(583) + LoadStringFromID(1295) + QStringLiteral("\n") +
                  LoadStringFromID(770) + LoadStringFromID(68));
    // The login type is read when the tooltip is asked for: changing the field is enough, with no
    // reload in between.
    d->m_LoginType = 2;
    EXPECT_TRUE(t.tree->data(t.groupIndex(), Qt::ToolTipRole).toString().contains(LoadStringFromID(1294)));
    // The top group is no device's group: its bare name.
    EXPECT_EQ(t.tree->data(t.topIndex(), Qt::ToolTipRole).toString(), QStringLiteral("Root"));
}

TEST(Tree, HierarchyWhateverTheIdOrder)
{
    modeltest::mainWindow();
    Registry r;
    ASSERT_TRUE(r.ok());
    int code = -1;
    // Group 3 comes before its parent 5, so one pass in id order would not find the parent. The
    // chain is 1, 5, 3, 7. Parent 42 and channel group 99 do not exist.
    r.dbs().sqlcipher(QStringLiteral(
                          "INSERT INTO TGroup (ID, Name, parentID) VALUES (3, 'three', 5), (5, 'five', 1), "
                          "(7, 'seven', 3), (9, 'lost', 42), (11, 'eleven', 1);"
                          "INSERT INTO TGroupChannel (ID, Name, GroupID, DeviceID, NO) VALUES "
                          "(1, 'in seven', 7, 1, 0), (2, 'in lost', 9, 1, 1), (3, 'nowhere', 99, 1, 2);"),
                      &code);
    ASSERT_EQ(code, 0);
    ASSERT_TRUE(r.load());
    ztTreeModel* t = Model_ServiceLocator::getGroupModel();
    const QModelIndex top = t->index(0, 0);
    // Siblings are ordered by name and not by id: "eleven" has id 11 and still stands before
    // "five" with id 5.
    EXPECT_EQ(childNames(t, top), (QStringList{"eleven", "five"}));
    const QModelIndex five = t->index(1, 0, top);
    EXPECT_EQ(childNames(t, five), QStringList{"three"});
    const QModelIndex three = t->index(0, 0, five);
    EXPECT_EQ(childNames(t, three), QStringList{"seven"});
    const QModelIndex seven = t->index(0, 0, three);
    EXPECT_EQ(childNames(t, seven), QStringList{"in seven"});
    // The lost group and its channel stay in the maps, unseen.
    ASSERT_NE(t->getGroupByGrpID(9), nullptr);
    EXPECT_EQ(t->getGroupByGrpID(9)->parent(), nullptr);
    ASSERT_NE(t->getChForID(2), nullptr);
    EXPECT_EQ(t->getChForID(2)->parent(), nullptr);
    EXPECT_EQ(t->getChForID(3)->parent(), nullptr);

    // The ids are collected in this member, so it is emptied first. The result is group 5 itself
    // and all groups below it, here 3 and 7; group 11 is a sibling and stays out.
    t->m_groupIds.clear();
    t->getAllGroupID(5);
    EXPECT_EQ(t->m_groupIds.keys(), (QList<quint64>{3, 5, 7}));
}

TEST(Tree, InsertPosition)
{
    // Bare nodes outside any model: the insert position depends on nothing but the parent's
    // children and the new node.
    auto* parent = new ztGroupData;
    auto group = [](const char* name) {
        auto* g = new ztGroupData;
        g->m_name = QString::fromLatin1(name);
        return g;
    };
    auto channel = [](quint64 key, const char* name) {
        auto* c = new ztChannelData;
        c->m_sortKey = key;
        c->m_name = QString::fromLatin1(name);
        return c;
    };
    auto names = [&] {
        QStringList out;
        for (ztItemData* c : parent->m_children)
            out << c->m_name;
        return out;
    };
    // Two steps that belong together: the search gives the row for the present children, so the
    // insertion must follow before the list changes again.
    auto add = [&](ztItemData* n) { parent->insertChild(n, parent->searchInsertPos(n)); };
    for (const char* n : {"B", "a", "A"})
        add(group(n));
    // Names compare by character code, so capitals come before small letters: A (65), B (66), a
    // (97).
    EXPECT_EQ(names(), (QStringList{"A", "B", "a"}));
    // An equal name is no obstacle; the second B gets a row of its own next to the first.
    add(group("B"));
    auto* second = static_cast<ztGroupData*>(parent->m_children.last());
    (void)second;
    EXPECT_EQ(names(), (QStringList{"A", "B", "B", "a"}));
    // The first channel goes in front of the groups, the next after it.
    add(channel(0, "c1"));
    add(channel(0, "c2"));
    EXPECT_EQ(names(), (QStringList{"c1", "c2", "A", "B", "B", "a"}));
    // Its name would sort before c1, but the keys are all 0. Channels with equal keys stay in the
    // order of arrival, so it goes last among them.
    add(channel(0, "c0"));
    EXPECT_EQ(names().mid(0, 3), (QStringList{"c1", "c2", "c0"}));
    // Sort keys order channels.
    auto* keyed = new ztGroupData;
    // The list grows as 5, then 1 5, then 1 3 5. The key is also used as the name so that the
    // order can be read back.
    for (quint64 k : {5, 1, 3}) {
        auto* c = channel(k, "k");
        c->m_name = QString::number(k);
        keyed->insertChild(c, keyed->searchInsertPos(c));
    }
    QStringList keys;
    for (ztItemData* c : keyed->m_children)
        keys << c->m_name;
    EXPECT_EQ(keys, (QStringList{"1", "3", "5"}));
    // A parent holding only channels takes its first group at row 0.
    auto* g = group("g");
    EXPECT_EQ(keyed->searchInsertPos(g), 0);
    // The position was only asked for and g never inserted, so it is no child of keyed and has to
    // be deleted by itself.
    delete g;
    delete keyed;
    delete parent;
}

TEST(Tree, DeviceTreeIsBuiltOnce)
{
    Registry r;
    ZTEquipmentModel* devices = Model_ServiceLocator::getDevicesModel();
    for (int i = 1; i <= 2; ++i) {
        auto* d = new DeviceIteminfo(false, nullptr);
        d->m_ID = i;
        d->m_Name = QStringLiteral("dev%1").arg(i);
        // Three channels, one of them analog, leave two others. The device therefore has one entry
        // with text 1161 and two with text 1162, each kind numbered from 1.
        d->m_ChannelNum = 3;
        d->m_AnalogNum = 1;
        devices->addDevice(d);
    }
    ztTreeModel* t = Model_ServiceLocator::getGroupModel();
    t->initDeviceModel();
    EXPECT_EQ(childNames(t, QModelIndex()), (QStringList{"dev1", "dev2"}));
    EXPECT_EQ(t->objectTypeFromIndex(t->index(0, 0)), 7);
    const QModelIndex dev1 = t->index(0, 0);
    EXPECT_EQ(childNames(t, dev1), (QStringList{LoadStringFromID(1161) + "1", LoadStringFromID(1162) + "1",
                                                LoadStringFromID(1162) + "2"}));
    EXPECT_EQ(t->objectTypeFromIndex(t->index(0, 0, dev1)), 6);
    t->initDeviceModel();
    EXPECT_EQ(t->rowCount(), 2);
    // Two devices with three channels each: the second call must add neither rows nor map entries.
    EXPECT_EQ(t->devChannels().size(), 6);
}

TEST(Tree, VideoLossDelay)
{
    Registry r;
    SmallTree t;
    zt_fake::FakeLiveWindows windows;
    windows.open(t.channel);
    ASSERT_EQ(t.channel->m_nPreviewStatus, 2);
    QSignalSpy video(t.channel, &ztChannelData::videoState);

    // Offline while shown: loss is shown one second later.
    QElapsedTimer clock;
    clock.start();
    // The status changes to 3 at once; only the signal waits.
    t.channel->syncStatusWithDevice(2);
    EXPECT_EQ(t.channel->m_nPreviewStatus, 3);
    ASSERT_TRUE(clienttest::waitFor([&] { return video.size() == 1; }, 3000));
    // The bound is a little under a second because a timer may fire slightly early.
    EXPECT_GE(clock.elapsed(), 950);
    EXPECT_EQ(video.at(0).at(0).toBool(), true);
    // Back online: the mark is cleared.
    t.channel->syncStatusWithDevice(0);
    EXPECT_EQ(t.channel->m_nPreviewStatus, 1);
    // No wait here: clearing the loss is signalled within the call, unlike showing it.
    ASSERT_EQ(video.size(), 2);
    EXPECT_EQ(video.at(1).at(0).toBool(), false);

    // Offline and back within the second: never a loss.
    video.clear();
    // The return online left the status at 1, so the shown state is set by hand; from 1 the
    // offline event would lead to 0 and start no delay.
    t.channel->setPreviewStatus(2);
    t.channel->syncStatusWithDevice(2);
    t.channel->syncStatusWithDevice(0);
    EXPECT_EQ(t.channel->m_nPreviewStatus, 1);
    // The condition is never true, so this simply lets 1300 ms pass while events run. That is
    // longer than the delay, so a timer still pending would have fired.
    clienttest::waitFor([] { return false; }, 1300);
    ASSERT_EQ(video.size(), 1);
    EXPECT_EQ(video.at(0).at(0).toBool(), false);

    // The other transitions.
    struct Case {
        int before, event, after;
    } cases[] = {
        {2, 0, 2}, {4, 0, 1}, {0, 1, 0}, {5, 1, 0}, {1, 2, 0}, {5, 2, 3}, {1, 3, 6}, {0, 3, 6}, {1, 9, 1},
    };
    for (const Case& c : cases) {
        t.channel->m_nPreviewStatus = c.before;
        // Filled again for each case, so that the emptying by events 1 and 2 can be seen.
        t.channel->m_alarmList = {1, 2};
        t.channel->syncStatusWithDevice(c.event);
        EXPECT_EQ(t.channel->m_nPreviewStatus, c.after) << c.before << " event " << c.event;
        if (c.event == 1 || c.event == 2) {
            EXPECT_TRUE(t.channel->m_alarmList.isEmpty());
        }
        // A case that ends at 3 may have started the delay; stopping it keeps a late signal out of
        // the next case.
        t.channel->m_timer.stop();
    }
}

TEST(Tree, NodesStartWithTheTreePicture)
{
    // Before the registry's icons exist a node answers its starting picture;
    // every node shares the one decoded picture.
    ztChannelData a, b;
    ztGroupData g;
    EXPECT_FALSE(a.m_icon.isNull());
    // An icon can be non-null and still have nothing to draw, so a real pixmap is asked for as
    // well.
    EXPECT_FALSE(a.m_icon.pixmap(16, 16).isNull());
    // Copies of one QIcon have the same cache key, while a picture decoded separately for each
    // node would give different ones.
    EXPECT_EQ(a.m_icon.cacheKey(), b.m_icon.cacheKey());
    EXPECT_EQ(g.m_icon.cacheKey(), a.m_icon.cacheKey());
}
