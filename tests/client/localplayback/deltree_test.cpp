// Channels of deleted devices: the rows the device deletion writes, the two
// trees the registry builds from them at the next start and the channels a
// deletion adds to them at once, the trees' nodes and checks, which view
// relays which model's month-search requests, and the log page's search of
// the checked deleted channels.
#include "model_test_env.h"

#include "inprocess_test.h"
#include "popup_spy.h"
#include "qlogevent.h"
#include "ztlocallogsmodel.h"
#include "ztlogpage.h"
#include "cxmllanguage.h"
#include "model_servicelocator.h"
#include "ztchanneldata.h"
#include "ztdelgroupchannel.h"
#include "ztdeltreemodel.h"
#include "ztdeltreeview.h"
#include "ztdevevents.h"
#include "ztequipmentmodel.h"
#include "zttreemodel.h"

#include <QAbstractItemModelTester>
#include <QCoreApplication>
#include <QDate>
#include <QPushButton>
#include <QSignalSpy>
#include <QTabWidget>

#include <gtest/gtest.h>

#include <memory>

using modeltest::Registry;

namespace {

const char kRows[] =
    "SELECT GroupChID,Name,GroupID,DeviceID,NO,StreamType,Reserve2,GroupName,DeviceName FROM TDelGroupChannel "
    "ORDER BY GroupChID;";

bool waitForTrees()
{
    return clienttest::waitFor(
        [] { return Model_ServiceLocator::getDelLocalTreeModel() && Model_ServiceLocator::getDelLogTreeModel(); },
        30000);
}

// A started registry over fresh databases; restart() stops it and starts a
// new one over the same files, as the next run of the program would.
struct Session {
    // The loading chain ends at the main window.
    MainWindow* window = modeltest::mainWindow();
    std::unique_ptr<Registry> registry{new Registry};

    explicit Session(int devices, const QString& extra = QString())
    {
        zt_fake::DeviceFixtureSpec spec;
        spec.devices = devices;
        spec.channelsPerDevice = 2;
        if (devices > 0) {
            EXPECT_TRUE(registry->write(spec));
        }
        if (!extra.isEmpty()) {
            int code = -1;
            registry->dbs().sqlcipher(extra, &code);
            EXPECT_EQ(code, 0);
        }
        EXPECT_TRUE(registry->load());
        EXPECT_TRUE(waitForTrees());
    }
    QString sql(const QString& statements)
    {
        zt_fake::ClientDatabases::flush();
        return registry->dbs().sqlcipher(statements).trimmed();
    }
    void deleteDevice(quint64 id)
    {
        ZTEquipmentModel* devices = Model_ServiceLocator::getDevicesModel();
        DeviceIteminfo* dev = devices->getDevItemByID(id);
        ASSERT_TRUE(dev);
        QObject receiver;
        devices->deleteDeviceInfo(-1, &receiver, dev);
        // The deletion is one queued job; a blocking one behind it has seen it done.
        zt_fake::ClientDatabases::flush();
        QCoreApplication::processEvents();
    }
};

// A channel object as the start-up read makes it.
ztChannelData* channel(quint64 id, quint64 group, const QString& name, const QString& groupName)
{
    auto* c = new ztChannelData;
    c->m_id = id;
    c->m_groupId = group;
    c->m_name = name;
    c->m_groupName = groupName;
    return c;
}

QStringList names(const QAbstractItemModel& m, const QModelIndex& parent)
{
    QStringList out;
    for (int r = 0; r < m.rowCount(parent); ++r)
        out << m.index(r, 0, parent).data().toString();
    return out;
}

QStringList channelNames(const QList<ztChannelData*>& list)
{
    QStringList out;
    for (ztChannelData* c : list)
        out << c->m_name;
    return out;
}

struct Channels {
    QList<ztChannelData*> list;
    ~Channels() { qDeleteAll(list); }
};

} // namespace

// The deletion keeps each channel's group-channel values with its group's and
// device's names, in its own transaction, with odd names kept as they were;
// the other device's channels are not kept.
TEST(DeletedChannels, DeletionWritesOneRowPerChannel)
{
    Session run(2, QStringLiteral("UPDATE TGroupChannel SET Name = 'it''s; DROP TABLE TDevice; --', Reserve2 = 1 "
                              "WHERE DeviceID = 1 AND NO = 1;"
                              "UPDATE TDevice SET Name = 'Dev \"one\"' WHERE ID = 1;"));
    const QString before = run.sql(QStringLiteral(
        "SELECT c.ID,c.Name,c.GroupID,c.DeviceID,c.NO,c.StreamType,c.Reserve2,g.Name,d.Name FROM TGroupChannel c "
        "JOIN TGroup g ON g.ID = c.GroupID JOIN TDevice d ON d.ID = c.DeviceID WHERE c.DeviceID = 1 ORDER BY c.ID;"));
    ASSERT_EQ(before.count(QLatin1Char('\n')), 1) << before.toStdString();
    EXPECT_EQ(run.sql(QString::fromLatin1(kRows)), QString());

    run.deleteDevice(1);
    ASSERT_TRUE(clienttest::waitFor([&] { return run.sql(QStringLiteral("SELECT count(*) FROM TDevice WHERE ID=1;")) == "0"; }));
    EXPECT_EQ(run.sql(QString::fromLatin1(kRows)), before);
    EXPECT_TRUE(before.contains(QStringLiteral("|it's; DROP TABLE TDevice; --|")));
    EXPECT_TRUE(before.contains(QStringLiteral("|1|Device 1|Dev \"one\"")));
    EXPECT_EQ(run.sql(QStringLiteral("SELECT count(*) FROM TDevice; SELECT count(*) FROM TGroupChannel WHERE DeviceID=1;")),
              QStringLiteral("1\n0"));

    // A second deletion appends its own rows.
    run.deleteDevice(2);
    ASSERT_TRUE(clienttest::waitFor([&] { return run.sql(QStringLiteral("SELECT count(*) FROM TDevice;")) == "0"; }));
    EXPECT_EQ(run.sql(QStringLiteral("SELECT DeviceID, count(*) FROM TDelGroupChannel GROUP BY DeviceID;")),
              QStringLiteral("1|2\n2|2"));
}

// A device deleted in one run is in both trees of the next, under its group,
// in table order; the channels carry the kept values.
TEST(DeletedChannels, BothTreesShowThemAfterARestart)
{
    Session run(3);
    {
        ztDelTreeModel* local = Model_ServiceLocator::getDelLocalTreeModel();
        ASSERT_EQ(local->rowCount(), 1);
        EXPECT_EQ(local->index(0, 0).data().toString(), QStringLiteral("root"));
        EXPECT_EQ(local->rowCount(local->index(0, 0)), 0);
    }
    run.deleteDevice(2);
    run.deleteDevice(3);
    ASSERT_TRUE(clienttest::waitFor([&] { return run.sql(QStringLiteral("SELECT count(*) FROM TDelGroupChannel;")) == "4"; }));

    // The next run of the program over the same files.
    ASSERT_TRUE(run.registry->restart());
    ASSERT_TRUE(waitForTrees());
    EXPECT_EQ(Model_ServiceLocator::m_chLs.size(), 4);
    for (ztDelTreeModel* m : {Model_ServiceLocator::getDelLocalTreeModel(), Model_ServiceLocator::getDelLogTreeModel()}) {
        const QModelIndex head = m->index(0, 0);
        ASSERT_EQ(m->rowCount(head), 2);
        EXPECT_EQ(names(*m, head), (QStringList{"Device 2", "Device 3"}));
        EXPECT_EQ(names(*m, m->index(0, 0, head)), (QStringList{"Device 2_CH1", "Device 2_CH2"}));
        EXPECT_EQ(names(*m, m->index(1, 0, head)), (QStringList{"Device 3_CH1", "Device 3_CH2"}));
    }
    ztChannelData* first = Model_ServiceLocator::m_chLs.first();
    EXPECT_EQ(first->m_deviceId, 2u);
    EXPECT_EQ(first->m_chNo, 0);
    EXPECT_EQ(first->m_streamType, 1);
    EXPECT_EQ(first->m_groupId, 3u);
    EXPECT_EQ(first->m_groupName, QStringLiteral("Device 2"));
    EXPECT_EQ(first->m_deviceName, QStringLiteral("Device 2"));
    EXPECT_EQ(first->thread(), QCoreApplication::instance()->thread());
}

// The read's two filters: one row by GroupChID, one device by DeviceID (which
// wins when both are given); event 1052 with code 5 follows every read.
TEST(DeletedChannels, ReadNarrowsByChannelOrDevice)
{
    Session run(0, QStringLiteral(
        "INSERT INTO TDelGroupChannel VALUES (11,'a',5,7,0,0,0,'G5','D7'),(12,'b',5,7,1,0,1,'G5','D7'),"
        "(13,'c',6,8,0,1,0,'G6','D8');"));
    struct Receiver : QObject {
        QList<int> codes;
        void customEvent(QEvent* e) override
        {
            if (int(e->type()) == DevEvent_DelGroupChannelTable)
                codes << static_cast<QDataBaseEvent*>(e)->GetCode();
        }
    };
    const struct {
        quint64 groupChId;
        qint64 deviceId;
        QStringList expected;
    } cases[] = {
        {0, 0, {"a", "b", "c"}},
        {12, 0, {"b"}},
        {0, 8, {"c"}},
        {11, 8, {"c"}},
        {99, 0, {}},
    };
    for (const auto& c : cases) {
        Receiver r;
        Channels got;
        ZTDelGroupChannel::getChannel(got.list, &r, c.groupChId, c.deviceId);
        ASSERT_TRUE(clienttest::waitFor([&] { return !r.codes.isEmpty(); }));
        EXPECT_EQ(r.codes, QList<int>{5});
        EXPECT_EQ(channelNames(got.list), c.expected) << c.groupChId << " " << c.deviceId;
    }
    EXPECT_TRUE(ZTDelGroupChannel().delChannel(12));
    EXPECT_EQ(run.sql(QStringLiteral("SELECT GroupChID FROM TDelGroupChannel ORDER BY GroupChID;")),
              QStringLiteral("11\n13"));
}

// Nodes: one group node per group id in the order of each group's first
// channel; check boxes by kind; a group's check reaches its children without
// searches; a channel checked twice is returned twice.
TEST(DeletedChannels, NodesAndChecks)
{
    qRegisterMetaType<ztChannelData*>();
    Channels chs;
    chs.list << channel(1, 10, "a1", "A") << channel(2, 20, "b1", "B") << channel(3, 10, "a2", "A")
             << channel(4, 10, "a3", "A");
    for (int kind : {1, 2}) {
        ztDelTreeModel m(chs.list, nullptr);
        QAbstractItemModelTester tester(&m, QAbstractItemModelTester::FailureReportingMode::Warning);
        m.settype(kind);
        QSignalSpy requests(&m, &ztDelTreeModel::localPbMonthSearchReq);
        const QModelIndex head = m.index(0, 0);
        ASSERT_EQ(names(m, head), (QStringList{"A", "B"}));
        const QModelIndex a = m.index(0, 0, head);
        EXPECT_EQ(names(m, a), (QStringList{"a1", "a2", "a3"}));
        const QModelIndex a2 = m.index(1, 0, a);
        EXPECT_FALSE(head.data(Qt::CheckStateRole).isValid());
        EXPECT_EQ(a.data(Qt::CheckStateRole).isValid(), kind == 1);
        EXPECT_EQ(a2.data(Qt::CheckStateRole).toInt(), int(Qt::Unchecked));

        ASSERT_TRUE(m.setData(a2, Qt::Checked, Qt::CheckStateRole));
        ASSERT_EQ(requests.size(), 1);
        EXPECT_EQ(requests.at(0).at(0).value<ztChannelData*>(), chs.list.at(2));
        EXPECT_TRUE(requests.at(0).at(1).toBool());
        // The group: its children follow, no search is asked for them.
        ASSERT_TRUE(m.setData(a, Qt::Checked, Qt::CheckStateRole));
        EXPECT_EQ(requests.size(), 1);
        EXPECT_EQ(m.index(0, 0, a).data(Qt::CheckStateRole).toInt(), int(Qt::Checked));
        EXPECT_EQ(channelNames(m.getchkList()), (QStringList{"a2", "a1", "a2", "a3"}));
        // Unchecking the group takes one entry each: a2 stays checked.
        ASSERT_TRUE(m.setData(a, Qt::Unchecked, Qt::CheckStateRole));
        EXPECT_EQ(channelNames(m.getchkList()), QStringList{"a2"});
        EXPECT_EQ(a2.data(Qt::CheckStateRole).toInt(), int(Qt::Checked));
        m.clearchkList();
        EXPECT_TRUE(m.getchkList().isEmpty());
    }
}

// A device deleted while the program runs: its group is announced as new rows
// below the older ones, which keep their checks.
TEST(DeletedChannels, UpdatatreeAnnouncesNewRowsAndKeepsChecks)
{
    Channels chs;
    chs.list << channel(1, 10, "a1", "A");
    ztDelTreeModel m(chs.list, nullptr);
    QAbstractItemModelTester tester(&m, QAbstractItemModelTester::FailureReportingMode::Warning);
    m.settype(2);
    const QModelIndex head = m.index(0, 0);
    const QModelIndex a1 = m.index(0, 0, m.index(0, 0, head));
    ASSERT_TRUE(m.setData(a1, Qt::Checked, Qt::CheckStateRole));
    QSignalSpy inserted(&m, &QAbstractItemModel::rowsInserted);

    QList<ztChannelData*> more{channel(5, 30, "c1", "C"), channel(6, 30, "c2", "C")};
    chs.list += more;
    m.updatatree(more);
    ASSERT_EQ(inserted.size(), 2);
    EXPECT_EQ(inserted.at(0).at(0).value<QModelIndex>(), head);
    EXPECT_EQ(inserted.at(0).at(1).toInt(), 1);
    EXPECT_EQ(names(m, head), (QStringList{"A", "C"}));
    EXPECT_EQ(names(m, m.index(1, 0, head)), (QStringList{"c1", "c2"}));
    EXPECT_EQ(a1.data(Qt::CheckStateRole).toInt(), int(Qt::Checked));
    EXPECT_EQ(m.channels().size(), 3);
    EXPECT_EQ(channelNames(m.getchkList()), QStringList{"a1"});
}

// Each view relays only the model it shows: a check in the log page's tree
// starts no month search on the local playback page, and the reverse.
TEST(DeletedChannels, EachViewRelaysItsOwnModel)
{
    Session run(0, QStringLiteral("INSERT INTO TDelGroupChannel VALUES (11,'a',5,7,0,0,0,'G5','D7');"));
    ZTDelTreeView local(nullptr), log(nullptr), none(nullptr);
    local.settreetype(2);
    log.settreetype(1);
    none.settreetype(0);
    EXPECT_EQ(local.model(), Model_ServiceLocator::getDelLocalTreeModel());
    EXPECT_EQ(log.model(), Model_ServiceLocator::getDelLogTreeModel());
    EXPECT_EQ(none.model(), nullptr);
    QSignalSpy localSearches(&local, &ZTDelTreeView::localPbMonthSearchReqsig);
    QSignalSpy logSearches(&log, &ZTDelTreeView::localPbMonthSearchReqsig);
    QSignalSpy noneSearches(&none, &ZTDelTreeView::localPbMonthSearchReqsig);

    auto channelIndex = [](QAbstractItemModel* m) { return m->index(0, 0, m->index(0, 0, m->index(0, 0))); };
    ASSERT_TRUE(log.model()->setData(channelIndex(log.model()), Qt::Checked, Qt::CheckStateRole));
    EXPECT_EQ(logSearches.size(), 1);
    EXPECT_EQ(localSearches.size(), 0);
    ASSERT_TRUE(local.model()->setData(channelIndex(local.model()), Qt::Checked, Qt::CheckStateRole));
    EXPECT_EQ(logSearches.size(), 1);
    EXPECT_EQ(localSearches.size(), 1);
    EXPECT_EQ(noneSearches.size(), 0);

    EXPECT_EQ(channelNames(log.getmodelList()), QStringList{"a"});
    EXPECT_EQ(channelNames(none.getmodelList()), QStringList{"a"}); // the local model's
    log.clearChk();
    EXPECT_TRUE(log.getmodelList().isEmpty());
    EXPECT_EQ(channelNames(local.getmodelList()), QStringList{"a"});
    none.clearChk();
    EXPECT_EQ(local.getmodelList().size(), 1);
    local.clearChk();
}

// A device deleted while the program runs joins both trees at once, under its
// group, after the channels of an earlier deletion; the nodes' copies outlive
// the device's channel nodes.
TEST(DeletedChannels, ADeviceDeletedWhileRunningJoinsBothTreesAtOnce)
{
    Session run(3);
    run.deleteDevice(2);
    ASSERT_TRUE(clienttest::waitFor([&] { return run.sql(QStringLiteral("SELECT count(*) FROM TDevice WHERE ID=2;")) == "0"; }));
    run.deleteDevice(3);
    ASSERT_TRUE(clienttest::waitFor([&] { return run.sql(QStringLiteral("SELECT count(*) FROM TDevice WHERE ID=3;")) == "0"; }));
    QCoreApplication::processEvents();
    EXPECT_EQ(channelNames(Model_ServiceLocator::m_chLs), (QStringList{"Device 3_CH1", "Device 3_CH2"}));
    for (ztDelTreeModel* m : {Model_ServiceLocator::getDelLocalTreeModel(), Model_ServiceLocator::getDelLogTreeModel()}) {
        const QModelIndex head = m->index(0, 0);
        ASSERT_EQ(m->rowCount(head), 2);
        EXPECT_EQ(names(*m, head), (QStringList{"Device 2", "Device 3"}));
        EXPECT_EQ(names(*m, m->index(0, 0, head)), (QStringList{"Device 2_CH1", "Device 2_CH2"}));
        EXPECT_EQ(names(*m, m->index(1, 0, head)), (QStringList{"Device 3_CH1", "Device 3_CH2"}));
        EXPECT_EQ(m->channels().size(), 4);
        for (ztChannelData* c : m->channels())
            EXPECT_FALSE(c->m_groupName.isEmpty());
    }
    // The device left in the tree is not among them.
    for (ztChannelData* c : Model_ServiceLocator::getDelLogTreeModel()->channels())
        EXPECT_NE(c->m_deviceId, 1u);
}

// The log page's tab of deleted channels: the alarm logs of the channels
// checked there, named by their kept group; nothing checked is refused.
TEST(DeletedChannels, TheLogPageSearchesTheCheckedDeletedChannels)
{
    Session run(2);
    run.deleteDevice(2);
    ASSERT_TRUE(clienttest::waitFor([&] { return Model_ServiceLocator::getDelLogTreeModel()->channels().size() == 2; }));
    const ztChannelData* gone = Model_ServiceLocator::getDelLogTreeModel()->channels().first();
    const QString day = QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd"));
    int code = -1;
    run.registry->dbs().sqlite3Alarm(
        QStringLiteral("INSERT INTO TAlarmLog (UserID, GroupID, GroupChannelID, HappenTime, LogType, Content, Comment) "
                       "VALUES (0, %1, %2, '%3 10:00:00', 1, 0, 'kept'), (0, %1, %4, '%3 11:00:00', 1, 0, 'other');")
            .arg(gone->m_groupId)
            .arg(gone->m_id)
            .arg(day)
            .arg(gone->m_id + 1000),
        &code);
    ASSERT_EQ(code, 0);

    ZTLogPage page(nullptr);
    auto* inner = page.findChild<QTabWidget*>(QStringLiteral("tabWidget"));
    ASSERT_TRUE(inner);
    ASSERT_EQ(inner->count(), 2);
    EXPECT_EQ(inner->tabText(1), LoadStringFromID(610));
    inner->setCurrentIndex(1);
    auto* tree = page.findChild<ZTDelTreeView*>(QStringLiteral("m_pTreeDelGrp"));
    ASSERT_TRUE(tree);
    ASSERT_EQ(tree->model(), Model_ServiceLocator::getDelLogTreeModel());
    auto* search = page.findChild<QPushButton*>(QStringLiteral("m_pBtnSearch"));
    zt_fake::PopupSpy popups;
    search->click();
    EXPECT_TRUE(popups.showedText(1225)) << "no deleted channel checked";

    QAbstractItemModel* m = tree->model();
    const QModelIndex channel = m->index(0, 0, m->index(0, 0, m->index(0, 0)));
    ASSERT_EQ(channel.data().toString(), gone->m_name);
    ASSERT_TRUE(m->setData(channel, Qt::Checked, Qt::CheckStateRole));
    search->click();
    ASSERT_TRUE(clienttest::waitFor([&] { return page.logModel()->itemCount() == 1; }, 30000));
    const ZTLogBaseClass* row = page.logModel()->getLogForIndex(0);
    ASSERT_TRUE(row);
    EXPECT_EQ(row->channelName, gone->m_name);
    EXPECT_EQ(row->groupName, QStringLiteral("Device 2"));
    EXPECT_EQ(row->contentText, QStringLiteral("kept"));
}
