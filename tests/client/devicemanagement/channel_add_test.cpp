// The channel add dialog: checked channels join the chosen group with their
// rights rows (read back with sqlcipher), channels the group holds are
// skipped, the checks are cleared; the drop rules of its group tree; and
// which dropped rows a table view takes.
#include "devmgmt_env.h"
#include "model_test_env.h"

#include "globalarg.h"
#include "inprocess_test.h"
#include "model_servicelocator.h"
#include "popup_spy.h"
#include "tableview.h"
#include "widget_channel_add.h"
#include "ztaddchanneltreeview.h"
#include "ztchanneldata.h"
#include "ztequipmentmodel.h"
#include "ztgroupdata.h"
#include "zttreemodel.h"

#include <QDragMoveEvent>
#include <QMimeData>
#include <QPushButton>
#include <QSignalSpy>
#include <QSortFilterProxyModel>

#include <gtest/gtest.h>

using modeltest::Registry;

namespace {

// Two devices of two channels; user group 100 "Site" below the top group,
// 101 "Floor" below it, and "Site" holds a copy of device 1's first channel.
struct AddSetup {
    MainWindow* window = modeltest::mainWindow();
    Registry registry;
    ztTreeModel* tree = nullptr;
    std::unique_ptr<widget_channel_add> dialog;
    int windows = GlobalArg::supportPlayBackWnd();

    explicit AddSetup(const QString& extra = QString())
    {
        zt_fake::DeviceFixtureSpec spec;
        spec.devices = 2;
        spec.channelsPerDevice = 2;
        EXPECT_TRUE(registry.write(spec));
        registry.dbs().sqlcipher(QStringLiteral(
            "INSERT INTO TUser (Name, Password, Type) VALUES ('op1', 'x', 1), ('op2', 'x', 1);"
            "INSERT INTO TGroup (ID, Name, parentID) VALUES (100, 'Site', 1), (101, 'Floor', 100);"
            "INSERT INTO TGroupChannel (Name, GroupID, DeviceID, NO, StreamType) VALUES ('Held', 100, 1, 0, 1);") + extra);
        EXPECT_TRUE(registry.load());
        tree = Model_ServiceLocator::getGroupModel();
        // As many checks as the playback windows the start-up allows.
        GlobalArg::supportPlayBackWnd() = 16;
        dialog.reset(new widget_channel_add(nullptr));
        dialog->show();
    }
    ~AddSetup()
    {
        dialog.reset();
        GlobalArg::supportPlayBackWnd() = windows;
    }
    QString sql(const QString& statements)
    {
        zt_fake::ClientDatabases::flush();
        return registry.dbs().sqlcipher(statements).trimmed();
    }
    ztChannelData* source(quint64 device, int no) const
    {
        for (ztChannelData* c : tree->devChannels())
            if (c->m_deviceId == device && c->m_chNo == no)
                return c;
        return nullptr;
    }
    void check(quint64 device, int no)
    {
        ztChannelData* c = source(device, no);
        ASSERT_TRUE(c);
        tree->setData(tree->getModelIndex(c), 2, 359);
    }
    void chooseGroup(quint64 id)
    {
        auto* proxy = qobject_cast<QSortFilterProxyModel*>(dialog->destTree()->model());
        dialog->destTree()->setCurrentIndex(proxy->mapFromSource(tree->getModelIndex(tree->getGroupByGrpID(id))));
    }
    QStringList groupChannels(quint64 id) const
    {
        QStringList out;
        for (ztItemData* c : tree->getGroupByGrpID(id)->m_children)
            if (c->getTreeItemType() == 3)
                out << c->m_name;
        out.sort();
        return out;
    }
};

QString channelName(quint64 device, int no, const QString& deviceName)
{
    ztChannelData c;
    c.m_deviceId = device;
    c.m_chNo = no;
    return Model_ServiceLocator::getChName(&c) + QStringLiteral("_") + deviceName;
}

} // namespace

TEST(ChannelAdd, CheckedChannelsJoinTheGroupWithTheirRights)
{
    AddSetup s;
    ASSERT_EQ(s.tree->devChannels().size(), 4);
    QSignalSpy started(s.dialog.get(), &widget_channel_add::StartWaitForDialgRequest);
    QSignalSpy stopped(s.dialog.get(), &widget_channel_add::StopWaitForDialgRequest);

    // Nothing checked, or no group chosen: nothing happens.
    s.chooseGroup(100);
    s.dialog->addButton()->click();
    EXPECT_EQ(started.count(), 0);
    s.check(1, 1);
    s.dialog->destTree()->setCurrentIndex(QModelIndex());
    s.dialog->addButton()->click();
    EXPECT_EQ(started.count(), 0);
    EXPECT_EQ(s.source(1, 1)->m_nPlaybackCheck, 2) << "kept for a group";

    // The held channel is skipped; the others join "Site".
    s.check(1, 0);
    s.check(2, 1);
    s.chooseGroup(100);
    s.dialog->addButton()->click();
    ASSERT_EQ(started.count(), 1);
    ASSERT_TRUE(clienttest::waitFor([&] { return stopped.count() == 1; }, 30000));
    const QString d1 = QStringLiteral("Device 1"), d2 = QStringLiteral("Device 2");
    QStringList expected{QStringLiteral("Held"), channelName(1, 1, d1), channelName(2, 1, d2)};
    expected.sort();
    EXPECT_EQ(s.groupChannels(100), expected);
    for (ztChannelData* c : s.tree->devChannels())
        EXPECT_EQ(c->m_nPlaybackCheck, 0) << "every source check is cleared";
    EXPECT_EQ(s.sql(QStringLiteral(
                  "SELECT group_concat(Name, ',') FROM (SELECT Name FROM TGroupChannel WHERE GroupID = 100 ORDER BY Name);"
                  "SELECT count(*) FROM TGroupChannel c WHERE GroupID = 100 AND Name <> 'Held' AND"
                  " (SELECT count(*) FROM TChannelRight r WHERE r.GroupChannelID = c.ID) <> (SELECT count(*) FROM TUser);"
                  "SELECT count(*) FROM TChannelRight WHERE GroupChannelID = 0;")),
              expected.join(QLatin1Char(',')) + QStringLiteral("\n0\n0"));

    // The same channel into another group is a second node there.
    s.check(1, 1);
    s.chooseGroup(101);
    s.dialog->addButton()->click();
    ASSERT_TRUE(clienttest::waitFor([&] { return stopped.count() == 2; }, 30000));
    EXPECT_EQ(s.groupChannels(101), QStringList{channelName(1, 1, d1)});
    EXPECT_EQ(s.sql(QStringLiteral("SELECT count(*) FROM TGroupChannel WHERE DeviceID = 1 AND NO = 1;")), QStringLiteral("3"));
}

TEST(ChannelAdd, ARefusedStoreAddsNothingAndNamesTheChannels)
{
    // The database refuses the row of any channel numbered 1.
    AddSetup s(QStringLiteral(
        "CREATE TRIGGER refuse_no_1 BEFORE INSERT ON TGroupChannel WHEN NEW.NO = 1 BEGIN SELECT RAISE(ABORT, 'refused'); END;"));
    const QString rowsBefore = s.sql(QStringLiteral("SELECT count(*) FROM TGroupChannel; SELECT count(*) FROM TChannelRight;"));
    QSignalSpy stopped(s.dialog.get(), &widget_channel_add::StopWaitForDialgRequest);
    zt_fake::PopupSpy popups;
    s.check(1, 1);
    s.check(2, 0);
    s.chooseGroup(101);
    s.dialog->addButton()->click();
    ASSERT_TRUE(clienttest::waitFor([&] { return stopped.count() == 1; }, 30000));
    EXPECT_TRUE(s.groupChannels(101).isEmpty()) << "the rows went together or not at all";
    EXPECT_EQ(s.sql(QStringLiteral("SELECT count(*) FROM TGroupChannel; SELECT count(*) FROM TChannelRight;")), rowsBefore);
    const QString shown = popups.lastText();
    EXPECT_TRUE(shown.contains(channelName(1, 1, QStringLiteral("Device 1"))) && shown.contains(channelName(2, 0, QStringLiteral("Device 2"))))
        << shown.toStdString();
    EXPECT_TRUE(s.dialog->destTree()->newChannels().isEmpty());
}

TEST(ChannelAdd, DropRulesOfTheGroupTree)
{
    AddSetup s;
    ztaddChannelTreeView* view = s.dialog->destTree();
    auto index = [&](ztItemData* n) { return s.tree->getModelIndex(n); };
    ztGroupData* top = s.tree->getGroupByGrpID(1);
    ztGroupData* site = s.tree->getGroupByGrpID(100);
    ztGroupData* floor = s.tree->getGroupByGrpID(101);
    ASSERT_TRUE(top && site && floor);
    ztItemData* held = nullptr;
    for (ztItemData* c : site->m_children)
        if (c->getTreeItemType() == 3)
            held = c;
    ASSERT_TRUE(held);
    const struct {
        const char* label;
        ztItemData* dragged;
        ztItemData* target;
        bool allowed;
    } cases[] = {
        {"an item on itself", site, site, false},
        {"a group on its parent", floor, site, false},
        {"a group into its own subgroup", site, floor, false},
        {"a group on the top group's other child", floor, top, true},
        {"a channel on its own group", held, site, true},
        {"a channel on another group", held, floor, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        s.tree->m_dropIndex = QModelIndex();
        EXPECT_EQ(view->judgeDrop(index(c.dragged), index(c.target)), c.allowed);
        EXPECT_EQ(s.tree->m_dropIndex.isValid(), c.allowed) << "the line is drawn only for an allowed drop";
    }
    s.tree->m_dropIndex = QModelIndex();

    // A drag that enters from elsewhere is ignored.
    auto* proxy = qobject_cast<QSortFilterProxyModel*>(view->model());
    view->setCurrentIndex(proxy->mapFromSource(index(floor)));
    const QRect at = view->visualRect(proxy->mapFromSource(index(site)));
    QMimeData data;
    data.setData(QStringLiteral("table-item-drag"), QByteArray(8, '\0'));
    QDragMoveEvent move(at.center(), Qt::MoveAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(view->viewport(), &move);
    EXPECT_FALSE(move.isAccepted());
    EXPECT_FALSE(view->dropAllowed());
    EXPECT_FALSE(s.tree->m_dropIndex.isValid());
}

TEST(ChannelAdd, ATableTakesOnlyLiveChannelsDraggedInThisProcess)
{
    AddSetup s;
    ztChannelData* live = s.tree->channels().first();
    auto payload = [](const void* pointer, int size = int(sizeof(void*))) {
        auto* d = new QMimeData;
        d->setData(QLatin1String(TableView::kDragFormat), QByteArray(reinterpret_cast<const char*>(&pointer), size));
        return d;
    };
    TableView table;
    QWidget other;
    ztChannelData stranger;
    const struct {
        const char* label;
        QMimeData* data;
        const QObject* source;
        ztChannelData* expected;
    } cases[] = {
        {"a live channel from a table view", payload(live), &table, live},
        {"from another widget", payload(live), &other, nullptr},
        {"from outside the process", payload(live), nullptr, nullptr},
        {"a node the tree does not hold", payload(&stranger), &table, nullptr},
        {"a short payload", payload(live, 4), &table, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        EXPECT_EQ(TableView::droppedChannel(c.data, c.source), c.expected);
        delete c.data;
    }
}
