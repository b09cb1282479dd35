// The tree's filter proxy: every view kind against empty, matching and
// non-matching patterns over one tree with groups of every flag, a device
// list group and a face-device group; the same after nodes are deleted and
// added behind its back; the group display rule and the sort order of the
// group management page.
#include "model_test_env.h"

#include "current_user.h"
#include "model_servicelocator.h"
#include "ztchanneldata.h"
#include "ztgroupdata.h"
#include "zttreemodel.h"
#include "zttreemodelproxy.h"

#include "fake_devices.h"
#include "addcruisetaskdialog.h"
#include "localrecordschedulewidget.h"
#include "widget_account_add.h"
#include "widget_alarmconfig.h"
#include "widget_channel_add.h"
#include "ztcopyalarmconfig.h"
#include "ztlogpage.h"

#include <QRegularExpression>
#include <QTreeView>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

using modeltest::Registry;

namespace {

// Root
//   Hall (2): Hall_Door (10), Hall_Stairs (11)
//   Yard (3, face library, online, AI): Yard_Gate (12)
//     Shed (4, single channel, AI): Shed_Cam (13)
//   Lobby (5, face library, offline): Lobby_Cam (14)
// beside the top group: the device list group Dev (70, kind 7) with its
// channel Dev_CH1 (71, kind 6), and the face-device group Faces (80, kind 5,
// face library, online) with the entry Snapped faces (81, kind 4).
struct ProxyTree {
    ztTreeModel* tree = Model_ServiceLocator::getGroupModel();
    QMap<QString, ztItemData*> nodes;

    ztGroupData* group(quint64 id, quint64 parent, const char* name)
    {
        auto* g = new ztGroupData;
        g->m_id = id;
        g->m_parentId = parent;
        g->m_name = QString::fromLatin1(name);
        g->m_nOffline = id == 1 ? 0 : 1;
        tree->groups().insert(id, g);
        nodes.insert(g->m_name, g);
        return g;
    }
    ztChannelData* channel(quint64 id, quint64 group, const char* name)
    {
        auto* c = new ztChannelData;
        c->m_id = id;
        c->m_groupId = group;
        c->m_deviceId = 1;
        c->m_name = QString::fromLatin1(name);
        tree->channels().insert(id, c);
        nodes.insert(c->m_name, c);
        return c;
    }
    ProxyTree()
    {
        group(1, 0, "Root");
        group(2, 1, "Hall");
        ztGroupData* yard = group(3, 1, "Yard");
        yard->m_bFaceSupport = true;
        yard->m_nOffline = 0;
        yard->m_bAIAnalysis = true;
        group(5, 1, "Lobby")->m_bFaceSupport = true;
        channel(10, 2, "Hall_Door");
        channel(11, 2, "Hall_Stairs");
        channel(12, 3, "Yard_Gate");
        channel(14, 5, "Lobby_Cam");
        tree->initModel();
        // A group inside a group, entered as the group page adds one.
        ztGroupData* shed = group(4, 3, "Shed");
        shed->m_bSingleChannel = true;
        shed->m_bAIAnalysis = true;
        tree->groups().remove(4);
        tree->addGroup(shed, false);
        ztChannelData* cam = channel(13, 4, "Shed_Cam");
        tree->channels().remove(13);
        tree->addChannel(cam, false);

        auto* dev = new ztGroupData;
        dev->m_id = 70;
        dev->m_name = "Dev";
        dev->m_nTreeItemType = 7;
        tree->addChild(dev, tree->getRoot());
        auto* devCh = new ztChannelData;
        devCh->m_id = 71;
        devCh->m_name = "Dev_CH1";
        devCh->m_nTreeItemType = 6;
        tree->addChild(devCh, dev);
        auto* faces = new ztGroupData;
        faces->m_id = 80;
        faces->m_name = "Faces";
        faces->m_nTreeItemType = 5;
        faces->m_bFaceSupport = true;
        faces->m_nOffline = 0;
        tree->addChild(faces, tree->getRoot());
        auto* entry = new ztChannelData;
        entry->m_name = "Snapped faces";
        entry->m_nTreeItemType = 4;
        tree->addChild(entry, faces);
        nodes.insert("Dev", dev);
        nodes.insert("Dev_CH1", devCh);
        nodes.insert("Faces", faces);
        nodes.insert("Snapped faces", entry);
    }
};

// The names a view on the proxy shows, depth first.
QStringList shown(const QAbstractItemModel* m, const QModelIndex& parent = QModelIndex())
{
    QStringList out;
    for (int r = 0; r < m->rowCount(parent); ++r) {
        const QModelIndex i = m->index(r, 0, parent);
        out << m->data(i).toString();
        out << shown(m, i);
    }
    if (!parent.isValid())
        out.sort();
    return out;
}

QRegExp typed(const char* text)
{
    return QRegExp(QString::fromLatin1(text), Qt::CaseInsensitive, QRegExp::FixedString);
}

} // namespace

TEST(TreeProxy, ViewKindsByPattern)
{
    Registry r;
    zt_fake::CurrentUser user(false);
    ProxyTree t;
    for (const char* name : {"Hall_Door", "Hall_Stairs", "Yard_Gate", "Lobby_Cam"})
        user.setRights(static_cast<ztChannelData*>(t.nodes[name]), {});
    zt_fake::CurrentUser::ChannelRights noSchedule;
    noSchedule.localRecordSchedule = false;
    user.setRights(static_cast<ztChannelData*>(t.nodes["Shed_Cam"]), noSchedule);

    struct Case {
        int kind;
        const char* pattern;
        QStringList rows;
    } cases[] = {
        {1, "", {"Root", "Hall", "Hall_Door", "Hall_Stairs", "Lobby", "Lobby_Cam", "Yard", "Shed", "Shed_Cam",
                 "Yard_Gate", "Dev", "Dev_CH1", "Faces", "Snapped faces"}},
        {1, "door", {"Root", "Hall", "Hall_Door"}},
        {1, "hall", {"Root", "Hall", "Hall_Door", "Hall_Stairs"}},
        {1, "lobby", {"Root", "Lobby", "Lobby_Cam"}}, // a matching group and its matching channel
        {1, "yard", {"Root", "Yard", "Yard_Gate"}},
        {1, "cam", {"Root", "Lobby", "Lobby_Cam", "Yard", "Shed", "Shed_Cam"}},
        {1, "CH1", {"Root", "Dev", "Dev_CH1"}}, // a channel's match shows even a device list group
        {1, "nothing", {"Root"}},
        {2, "", {"Root", "Hall", "Lobby", "Yard", "Shed", "Faces"}},
        {2, "sh", {"Root", "Yard", "Shed"}},
        {3, "", {"Dev", "Dev_CH1", "Faces", "Snapped faces"}},
        {3, "hall", {"Dev", "Dev_CH1", "Faces", "Snapped faces"}}, // never the user's hierarchy
        {4, "", {"Root", "Hall", "Hall_Door", "Hall_Stairs", "Lobby", "Lobby_Cam", "Yard", "Shed", "Yard_Gate",
                 "Faces"}},
        {4, "shed", {"Root", "Yard", "Shed"}},
        {5, "", {"Root", "Lobby", "Lobby_Cam", "Yard", "Yard_Gate"}},
        {5, "gate", {"Root", "Yard", "Yard_Gate"}},
        {6, "", {"Faces", "Snapped faces"}},
        {6, "FAC", {"Faces", "Snapped faces"}},
        {6, "zzz", {}}, // its name decides, although its entries pass every pattern
        {7, "", {"Root", "Yard", "Yard_Gate"}},
        {7, "gate", {"Root", "Yard", "Yard_Gate"}},
        {7, "shed", {"Root"}}, // a single-channel device's group stays out
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(QStringLiteral("kind %1, \"%2\"").arg(c.kind).arg(c.pattern).toStdString());
        ztTreeModelProxy proxy;
        proxy.setRexType(c.kind);
        proxy.setSourceModel(t.tree);
        proxy.setRegExp(typed(c.pattern));
        proxy.update();
        QStringList want = c.rows;
        want.sort();
        EXPECT_EQ(shown(&proxy), want);
    }
    // An offline face-device group stays out of the face picture view.
    static_cast<ztGroupData*>(t.nodes["Faces"])->m_nOffline = 1;
    ztTreeModelProxy proxy;
    proxy.setRexType(6);
    proxy.setSourceModel(t.tree);
    proxy.update();
    EXPECT_EQ(shown(&proxy), QStringList());
}

TEST(TreeProxy, NodesDeletedAndAddedAfterAnUpdate)
{
    Registry r;
    zt_fake::CurrentUser user(true);
    ProxyTree t;
    ztTreeModelProxy proxy;
    proxy.setRexType(1);
    proxy.setSourceModel(t.tree);
    proxy.setRegExp(typed("door"));
    proxy.update();
    ASSERT_EQ(shown(&proxy), (QStringList{"Hall", "Hall_Door", "Root"}));

    // Deleted behind the proxy's back, then new nodes made (often at the
    // freed addresses): each new one answers by its own rule until the next
    // update, never by a deleted node's entry.
    t.tree->delChannel(10);
    t.tree->delChannel(11);
    struct Add {
        quint64 id;
        const char* name;
    } adds[] = {{20, "Hall_Window"}, {21, "Back_Door"}, {22, "Hall_Roof"}};
    for (const Add& a : adds) {
        auto* c = new ztChannelData;
        c->m_id = a.id;
        c->m_groupId = 2;
        c->m_name = QString::fromLatin1(a.name);
        t.tree->channels().insert(a.id, c);
        t.tree->addChild(c, t.tree->getGroupByGrpID(2));
    }
    EXPECT_EQ(shown(&proxy), (QStringList{"Back_Door", "Hall", "Root"}));
    proxy.setRegExp(typed("hall"));
    EXPECT_EQ(shown(&proxy), (QStringList{"Back_Door", "Hall", "Root"})); // nothing refiltered yet
    proxy.update();
    EXPECT_EQ(shown(&proxy), (QStringList{"Hall", "Hall_Roof", "Hall_Window", "Root"}));
    proxy.setRegExp(typed(""));
    proxy.update();
    EXPECT_TRUE(shown(&proxy).contains("Hall_Roof"));
    EXPECT_TRUE(shown(&proxy).contains("Yard_Gate"));
}

TEST(TreeProxy, GroupManagementShowsBareNamesInNameOrder)
{
    Registry r;
    ztTreeModel* tree = Model_ServiceLocator::getGroupModel();
    const char* names[] = {"b", "a", "C"};
    auto* top = new ztGroupData;
    top->m_id = 1;
    top->m_name = "Root";
    tree->groups().insert(1, top);
    for (int i = 0; i < 3; ++i) {
        auto* g = new ztGroupData;
        g->m_id = quint64(2 + i);
        g->m_parentId = 1;
        g->m_name = QString::fromLatin1(names[i]);
        tree->groups().insert(g->m_id, g);
    }
    tree->initModel();
    ztTreeModelProxy proxy(false);
    proxy.setRexType(2);
    proxy.setSourceModel(tree);
    proxy.update();
    QTreeView view;
    view.setModel(&proxy);
    view.setSortingEnabled(true);
    proxy.sort(0, Qt::DescendingOrder);
    const QModelIndex rootRow = proxy.index(0, 0);
    QStringList order;
    for (int r = 0; r < proxy.rowCount(rootRow); ++r)
        order << proxy.data(proxy.index(r, 0, rootRow)).toString();
    EXPECT_EQ(order, (QStringList{"C", "a", "b"}));
    const QModelIndex g = proxy.index(0, 0, rootRow);
    EXPECT_EQ(proxy.data(g, Qt::ToolTipRole).toString(), QString());
    ztTreeModelProxy shownWithTips(true);
    shownWithTips.setSourceModel(tree);
    EXPECT_EQ(shownWithTips.data(shownWithTips.index(0, 0, shownWithTips.index(0, 0)), Qt::ToolTipRole),
              tree->data(tree->index(0, 0, tree->index(0, 0)), Qt::ToolTipRole));
}

// Every page that shows the tree through its own proxy lists the groups
// under the top group and the recorders of the device list A to Z, as the
// log page does (five of them listed them Z to A).
TEST(TreeProxy, EveryPagesTreeListsNamesAToZ)
{
    Registry r;
    zt_fake::FakeDevices fakes;
    ztTreeModel* tree = Model_ServiceLocator::getGroupModel();
    auto* top = new ztGroupData;
    top->m_id = 1;
    top->m_name = "Root";
    top->m_nOffline = 0;
    tree->groups().insert(1, top);
    const char* names[] = {"B", "A", "C"};
    for (int i = 0; i < 3; ++i) {
        auto* g = new ztGroupData;
        g->m_id = quint64(2 + i);
        g->m_parentId = 1;
        g->m_name = QStringLiteral("NVR ") + QLatin1String(names[i]);
        g->m_nOffline = 0;
        tree->groups().insert(g->m_id, g);
        auto* c = new ztChannelData;
        c->m_id = quint64(20 + i);
        c->m_groupId = g->m_id;
        c->m_deviceId = 1;
        c->m_name = g->m_name + QStringLiteral("_CH1");
        tree->channels().insert(c->m_id, c);
        zt_fake::DeviceSpec d;
        d.id = 100 + i;
        d.name = QStringLiteral("Rec ") + QLatin1String(names[i]);
        fakes.addDevice(d);
    }
    tree->initModel();

    // The groups under the top group and the recorders at the top, in the
    // order a view shows them.
    auto listed = [](const QAbstractItemModel* m) {
        static const QRegularExpression ours(QStringLiteral("^(NVR|Rec) [ABC]$"));
        QStringList out;
        for (int i = 0; i < m->rowCount(); ++i) {
            const QModelIndex row = m->index(i, 0);
            out << row.data().toString();
            if (row.data().toString() == QLatin1String("Root"))
                for (int j = 0; j < m->rowCount(row); ++j)
                    out << m->index(j, 0, row).data().toString();
        }
        return out.filter(ours);
    };
    struct Page {
        const char* what;
        std::function<QWidget*()> make;
    };
    const std::vector<Page> pages = {
        {"local record schedule", [] { return new localrecordscheduleWidget; }},
        {"account add", [] { return new Widget_Account_Add(true, nullptr, -1); }},
        {"channel add", [] { return new widget_channel_add; }},
        {"tour editor", [] { return new AddCruiseTaskDialog(nullptr); }},
        {"copy alarm settings", [] { return new ZTCopyAlarmConfig(nullptr); }},
        {"alarm linkage", [] { return new Widget_AlarmConfig(nullptr); }},
        {"log search", [] { return new ZTLogPage; }},
    };
    for (const Page& p : pages) {
        std::unique_ptr<QWidget> w(p.make());
        int views = 0;
        for (QTreeView* v : w->findChildren<QTreeView*>()) {
            auto* proxy = qobject_cast<ztTreeModelProxy*>(v->model());
            if (!proxy)
                continue;
            ++views;
            const QStringList order = listed(proxy);
            QStringList sorted = order;
            sorted.sort();
            EXPECT_GE(order.size(), 3) << p.what << ", " << v->objectName().toStdString();
            EXPECT_EQ(order.join(QStringLiteral(", ")).toStdString(), sorted.join(QStringLiteral(", ")).toStdString())
                << p.what << ", " << v->objectName().toStdString();
        }
        EXPECT_GT(views, 0) << p.what << ": no tree on the proxy";
    }
}
