// The searches of the three log tables on a real "Alarm" database: user
// scopes, channel and group conditions, all types, inclusive ends, the cap,
// 64-bit ids, deleted-channel entries, texts outside ASCII, the catalogue
// and the rows as either driver reads them.
#include "logs_test_util.h"

#include "cxmllanguage.h"
#include "databasework.h"
#include "deviceiteminfo.h"
#include "fake_devices.h"
#include "ztalarmlogtable.h"
#include "ztchanneldata.h"
#include "ztlog.h"
#include "ztlogsearchsupport.h"
#include "ztlogtypeinfo.h"
#include "ztoperationlogtable.h"
#include "ztsystemlogtable.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QSqlQuery>

#include <algorithm>

using zt_fake::ClientDatabases;
using zt_fake::DeviceSpec;
using zt_fake::FakeDevices;
using logtest::LogReceiver;

namespace {

// Checks what a log search returns, from ZTLog::getLogs down to the statements and row readers
// behind it. Rows are put into the "Alarm" database with the sqlite3 tool, a search is started
// with a main type, a position in that type's list of sub types, channels and a range of time, and
// the answer comes back as an event to a LogReceiver that the test waits for. The current account
// decides whose rows are seen, so a test that switches it switches back before going on. Records
// come newest first, which the checks by index rely on.
const quint64 kBigGroup = (quint64(1) << 31) + 5;
// Both ids are chosen to break in 32 bits: the group, 2147483653, is above the signed maximum and
// would turn into -2147483643, and the channel, 4294967303, would be cut down to 7.
const quint64 kBigChannel = (quint64(1) << 32) + 7;

class LogSearchTest : public ::testing::Test
{
protected:
    // Builds a small world that the expected results lean on: N1 and N2 in group 10, S1 in group
    // 20 and F1 in the group with the large id. All four sit on one device of group 10, so a
    // condition on groups has to use the channel's group and not the device's. Admin becomes the
    // current account last, which is where each test starts.
    void SetUp() override
    {
        ASSERT_TRUE(db.ok());
        admin = logtest::addAccount("admin", 0);
        guard = logtest::addAccount("guard", 1);
        world.addGroup(10, "North");
        world.addGroup(20, "South");
        world.addGroup(kBigGroup, "Far");
        DeviceSpec spec;
        spec.groupId = 10;
        DeviceIteminfo* d = world.addDevice(spec);
        north1 = world.addChannel(101, d, 0, 10, "N1");
        north2 = world.addChannel(102, d, 1, 10, "N2");
        south1 = world.addChannel(201, d, 2, 20, "S1");
        far = world.addChannel(kBigChannel, d, 3, kBigGroup, "F1");
        logtest::become("admin");
    }
    // The code starts at -1, so a run of the tool that never sets it also fails. The tool's output
    // is the failure text. As in any helper, the assertion returns from here and the calling test
    // goes on.
    void sql(const QString& statements)
    {
        int rc = -1;
        const QString out = db.sqlite3Alarm(statements, &rc);
        ASSERT_EQ(rc, 0) << out.toStdString();
    }
    // "user group channel time type comment" rows of TAlarmLog.
    void alarm(qint64 user, quint64 group, quint64 channel, const QString& time, int type, const QString& comment = "")
    {
        // The type is written to both LogType and Content, since arg() fills each occurrence of
        // its marker. The ids are cast because SQLite's integers are signed 64-bit.
        sql(QString("INSERT INTO TAlarmLog (UserID, GroupID, GroupChannelID, HappenTime, LogType, Content, Comment) "
                    "VALUES (%1, %2, %3, '%4', %5, %5, '%6');")
                .arg(user)
                .arg(qint64(group))
                .arg(qint64(channel))
                .arg(time)
                .arg(type)
                .arg(comment));
    }
    // Runs one search and waits for its answer. The position is an index in the main type's list,
    // not a sub type; position() translates. A null user leaves the scope to the current account.
    // Each record becomes its time of day and comment: mid(11) skips the date, so "2026-05-01
    // 10:00:00" with the comment "a" reads "10:00:00/a". If no answer comes, the wait is reported
    // as a failure and the list stays empty. The receiver is local, so the records go with it on
    // return.
    QStringList search(int mainType, int position, QList<ztChannelData*> channels, ZTUser* user = nullptr,
                       bool deleted = false, const QString& from = "2026-01-01 00:00:00",
                       const QString& to = "2026-12-31 23:59:59")
    {
        LogReceiver r;
        ZTLog::instance()->getLogs(user, channels, deleted, position, QDateTime::fromString(from, "yyyy-MM-dd hh:mm:ss"),
                                   QDateTime::fromString(to, "yyyy-MM-dd hh:mm:ss"), mainType, &r);
        EXPECT_TRUE(r.wait());
        QStringList out;
        for (ZTLogBaseClass* l : r.logs)
            out << l->happenTime.mid(11) + "/" + l->comment;
        return out;
    }

    // Comes before the fake devices, so the databases are opened first and closed last.
    ClientDatabases db{clienttest::appDir()};
    FakeDevices world;
    qint64 admin = 0, guard = 0;
    ztChannelData *north1 = nullptr, *north2 = nullptr, *south1 = nullptr, *far = nullptr;
};

// Searches take the place in the list and not the sub type itself, and the two differ: alarm sub
// type 3 stands at position 1 and 17 at position 14. Main types other than 0 and 1 are looked up
// in the system list. A sub type without an entry gives -1.
int position(int mainType, int subType)
{
    ZTLogTypeInfo* info = ZTLogTypeInfo::getInstance();
    const QList<ZTLogTypeInfo::Entry>& list =
        mainType == 0 ? info->alarmList() : mainType == 1 ? info->operationList() : info->systemList();
    for (int i = 0; i < list.size(); ++i)
        if (list[i].first == subType)
            return i;
    return -1;
}

} // namespace

TEST_F(LogSearchTest, AlarmSearchRules)
{
    // One row per situation; the comment names it.
    alarm(admin, 10, 101, "2026-05-01 10:00:00", 3, "admin-n1-motion");
    alarm(guard, 10, 101, "2026-05-01 11:00:00", 3, "guard-n1-motion");
    alarm(guard, 10, 102, "2026-05-01 12:00:00", 5, "guard-n2-input");
    alarm(guard, 20, 201, "2026-05-01 13:00:00", 3, "guard-s1-motion");
    // Channel 0 stands for no channel here: these two rows can be found by their group alone,
    // which is what separates the rules for type 17 from the rest.
    alarm(guard, 10, 0, "2026-05-01 14:00:00", 17, "guard-n-dev17");
    alarm(guard, 20, 0, "2026-05-01 15:00:00", 17, "guard-s-dev17");
    alarm(guard, 10, 101, "2026-05-01 16:00:00", 7, "guard-n1-kind13");
    // Channel 999 is not part of the fixture, though its group is. The row turns up when no
    // channels are chosen and must stay away when N1 is.
    alarm(guard, 10, 999, "2026-05-01 17:00:00", 3, "guard-other-channel");
    alarm(guard, kBigGroup, kBigChannel, "2026-05-01 18:00:00", 3, "guard-far");
    // Lies exactly on the end of the range and is expected in the results, while the next row, one
    // second before the start, is not.
    alarm(admin, 10, 101, "2026-05-02 00:00:00", 3, "at-end");
    alarm(admin, 10, 101, "2026-04-30 23:59:59", 3, "before-start");

    // The account returned belongs to the caller, so it is held here until the whole table of
    // cases has run.
    std::unique_ptr<ZTUser> guardUser(ZTUserTable().getUser("guard"));
    struct Row {
        const char* what;
        const char* current;
        ZTUser* user;
        int sub;
        QList<ztChannelData*> channels;
        QStringList expected; // newest first
    };
    const QString f = "2026-05-01 10:00:00", t = "2026-05-02 00:00:00";
    // Channels narrow a search in three ways. A plain type compares the channel, so N1 and S1
    // leave out 999 and the far one. Type 17 compares the channels' groups, so N2 finds the row of
    // group 10 although that row has no channel. All types (20) need channel and group together,
    // which drops the type 17 rows with their channel 0.
    const Row rows[] = {
        {"super user: all users, all types, no channels", "admin", nullptr, 20, {},
         {"00:00:00/at-end", "18:00:00/guard-far", "17:00:00/guard-other-channel", "16:00:00/guard-n1-kind13",
          "15:00:00/guard-s-dev17", "14:00:00/guard-n-dev17", "13:00:00/guard-s1-motion", "12:00:00/guard-n2-input",
          "11:00:00/guard-n1-motion", "10:00:00/admin-n1-motion"}},
        {"sub user: only his own", "guard", nullptr, 3, {},
         {"18:00:00/guard-far", "17:00:00/guard-other-channel", "13:00:00/guard-s1-motion", "11:00:00/guard-n1-motion"}},
        {"named user", "admin", guardUser.get(), 5, {}, {"12:00:00/guard-n2-input"}},
        {"one type over chosen channels", "admin", nullptr, 3, {north1, south1},
         {"00:00:00/at-end", "13:00:00/guard-s1-motion", "11:00:00/guard-n1-motion", "10:00:00/admin-n1-motion"}},
        {"device type 17: groups of the channels", "admin", nullptr, 17, {north1, south1},
         {"15:00:00/guard-s-dev17", "14:00:00/guard-n-dev17"}},
        {"device type 17: one group", "admin", nullptr, 17, {north2}, {"14:00:00/guard-n-dev17"}},
        {"all types: channel and group", "admin", nullptr, 20, {north1},
         {"00:00:00/at-end", "16:00:00/guard-n1-kind13", "11:00:00/guard-n1-motion", "10:00:00/admin-n1-motion"}},
        {"64-bit ids match", "admin", nullptr, 3, {far}, {"18:00:00/guard-far"}},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        // Set for each case, as the table mixes accounts: with no named user, admin sees all rows
        // and guard his own.
        logtest::become(r.current);
        EXPECT_EQ(search(0, position(0, r.sub), r.channels, r.user, false, f, t), r.expected);
    }
    logtest::become("admin");

    // Statements: the conditions as the rules build them.
    QList<ztChannelData*> two{south1, north1, north2};
    // Channel ids keep the order of the list, S1 first, while the groups come out ascending and
    // without repeats: 20, 10, 10 becomes 10,20.
    EXPECT_EQ(ZTAlarmLogTable::getGrpChStr(two, ZTAlarmLog::Alarm_DevLog17), "GroupID IN(10,20)");
    EXPECT_EQ(ZTAlarmLogTable::getGrpChStr(two, ZTAlarmLog::Alarm_All), "(GroupChannelID IN(201,101,102) AND GroupID IN(10,20))");
    EXPECT_EQ(ZTAlarmLogTable::getGrpChStr(two, ZTAlarmLog::Alarm_Motion), "GroupChannelID IN(201,101,102)");
    QList<ztChannelData*> none;
    const QString q = ZTAlarmLogTable().constructQueryString(nullptr, none, ZTAlarmLog::Alarm_Motion,
                                                             QDateTime::fromString(f, "yyyy-MM-dd hh:mm:ss"),
                                                             QDateTime::fromString(t, "yyyy-MM-dd hh:mm:ss"));
    // With admin, no named user and no channels, the conditions on user and channel are left out
    // altogether. Both comparisons include their ends. The text has no limit in it, so the cap of
    // 4000 checked in the next test is not part of this string.
    EXPECT_EQ(q, "SELECT ID, UserID, GroupID, GroupChannelID, HappenTime, LogType, Content, Comment FROM TAlarmLog "
                 "WHERE LogType = 3 AND HappenTime >= '2026-05-01 10:00:00' AND HappenTime <= '2026-05-02 00:00:00' "
                 "ORDER BY HappenTime DESC");
}

TEST_F(LogSearchTest, AlarmRecordsCarryNamesTextsAndTheCap)
{
    alarm(guard, 10, 101, "2026-05-01 10:00:00", 3);
    alarm(guard, kBigGroup, kBigChannel, "2026-05-01 11:00:00", 15);
    alarm(guard, 20, 201, "2026-05-01 12:00:00", 7);
    LogReceiver r;
    QList<ztChannelData*> chosen{north1, far, south1};
    ZTLog::instance()->getLogs(nullptr, chosen, false, 0, QDate(2026, 1, 1).startOfDay(), QDate(2027, 1, 1).startOfDay(), 0, &r);
    ASSERT_TRUE(r.wait());
    ASSERT_EQ(r.logs.size(), 3);
    // Newest first, so the last row written, at 12:00, is the first record. The cast is needed
    // because the receiver keeps base pointers, and it holds because main type 0 delivers alarm
    // records.
    auto* kind13 = static_cast<ZTAlarmLog*>(r.logs[0]);
    auto* device = static_cast<ZTAlarmLog*>(r.logs[1]);
    auto* motion = static_cast<ZTAlarmLog*>(r.logs[2]);
    EXPECT_EQ(motion->channelName, "N1");
    EXPECT_EQ(motion->groupName, "North");
    EXPECT_EQ(motion->userName, "guard");
    EXPECT_EQ(motion->typeText, LoadStringFromID(731));
    // The rows were stored without a comment: the motion record still gets a fixed text for its
    // content, whereas the one of type 15 stays empty.
    EXPECT_EQ(motion->contentText, LoadStringFromID(685));
    EXPECT_EQ(device->groupId, kBigGroup);
    EXPECT_EQ(device->groupChannelId, kBigChannel);
    EXPECT_EQ(device->channelName, "F1") << "64-bit ids find their names";
    EXPECT_EQ(device->typeText, LoadStringFromID(1243));
    EXPECT_TRUE(device->contentText.isEmpty());
    EXPECT_TRUE(kind13->typeText.isEmpty()) << "sub type 7 has no text";
    EXPECT_EQ(kind13->channelName, "S1");

    // Entries of the deleted-channel tree bring their own names.
    ztChannelData* gone = world.deletedChannel(101, 10, "Old North", "Old N1");
    r.clear();
    QList<ztChannelData*> deleted{gone};
    // Position 1 is sub type 3, so of the three rows only the one of channel 101 fits. A live
    // channel with the same id exists and is called N1, yet the record takes its names from the
    // entry handed in.
    ZTLog::instance()->getLogs(nullptr, deleted, true, 1, QDate(2026, 1, 1).startOfDay(), QDate(2027, 1, 1).startOfDay(), 0, &r);
    ASSERT_TRUE(r.wait());
    ASSERT_EQ(r.logs.size(), 1);
    EXPECT_EQ(r.logs[0]->groupName, "Old North");
    EXPECT_EQ(r.logs[0]->channelName, "Old N1");

    // 4001 matches: the 4000 newest.
    sql(QString("INSERT INTO TAlarmLog (UserID, HappenTime, LogType, Comment) WITH RECURSIVE n(i) AS (SELECT 0 "
                "UNION ALL SELECT i + 1 FROM n WHERE i < 4000) SELECT %1, '2026-06-01 ' || "
                "printf('%02d:%02d:%02d', i / 3600, i / 60 % 60, i % 60), 3, 'n' || i FROM n;")
            .arg(admin));
    r.clear();
    QList<ztChannelData*> none;
    ZTLog::instance()->getLogs(nullptr, none, false, 1, QDate(2026, 6, 1).startOfDay(), QDate(2026, 6, 2).startOfDay(), 0, &r);
    ASSERT_TRUE(r.wait());
    // The rows run from n0 to n4000, one second apart, the last at 01:06:40. Of these 4001 the
    // oldest, n0, falls away, so the list ends with n1.
    ASSERT_EQ(r.logs.size(), 4000);
    EXPECT_EQ(r.logs.first()->comment, "n4000");
    EXPECT_EQ(r.logs.last()->comment, "n1");
    EXPECT_TRUE(r.logs.first()->userName.isEmpty()) << "no channel entry, no names";

    // No receiver: nothing is posted; a receiver gone before the answer gets nothing.
    ZTLog::instance()->getLogs(nullptr, none, false, 1, QDate(2026, 6, 1).startOfDay(), QDate(2026, 6, 2).startOfDay(), 0, nullptr);
    // Allocated on the heap so that it can be deleted right after the search is started, when its
    // answer may still be in the making.
    auto* shortLived = new LogReceiver;
    ZTLog::instance()->getLogs(nullptr, none, false, 1, QDate(2026, 6, 1).startOfDay(), QDate(2026, 6, 2).startOfDay(), 0,
                               shortLived);
    delete shortLived;
    // An empty job behind the searches: when the call returns, the worker is done with what was
    // queued before it. The events run next give a stray answer its chance to arrive; the test has
    // no value to compare and passes by getting through.
    DataBaseWrap::getSqlDB("Alarm")->sendSqlexec([](ztDataBase*) {});
    QCoreApplication::processEvents();
}

TEST_F(LogSearchTest, OperationAndSystemSearchRules)
{
    auto op = [&](qint64 user, qint64 group, qint64 channel, const QString& time, int type, int manner,
                  const QString& device) {
        // Each row is stored with the user name "someone", which is no account here. A text that
        // contains it can therefore only come from the row itself and not from looking up UserID.
        sql(QString("INSERT INTO TOperationLog (UserID, GroupID, GroupChannelID, HappenTime, LogType, Content, UserName, "
                    "DeviceName) VALUES (%1, %2, %3, '%4', %5, %6, 'someone', '%7');")
                .arg(user)
                .arg(group)
                .arg(channel)
                .arg(time)
                .arg(type)
                .arg(manner)
                .arg(device));
    };
    op(admin, 10, -1, "2026-05-01 10:00:00", 1, 2, "Cam1");     // device modified
    op(admin, 20, 201, "2026-05-01 11:00:00", 5, 3, "");       // live view of S1
    op(admin, 10, -1, "2026-05-01 12:00:00", 4, 5, "Cam1");     // device parameters, group 10
    op(admin, 30, 301, "2026-05-01 13:00:00", 5, 3, "");       // elsewhere
    op(guard, 10, 101, "2026-05-01 14:00:00", 5, 4, "");       // guard, N1
    struct Row {
        const char* what;
        int sub;
        QList<ztChannelData*> channels;
        int expected;
    };
    // For all types, channel or group is enough, where an alarm search wants both. S1 and N2 stand
    // for channels 201 and 102 and groups 20 and 10, so four rows fit, guard's on channel 101
    // among them through its group; only the one of group 30 is left out. Sub type 1 takes no
    // notice of the channels, so S1 still finds a device of group 10.
    const Row rows[] = {
        {"devices ignore the channels", 1, {south1}, 1},
        {"live view of chosen channels", 5, {south1, north1}, 2},
        {"device parameters by group", 4, {north2}, 1},
        {"all types: channel or group", 13, {south1, north2}, 4},
        {"all types, no channels", 13, {}, 5},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        EXPECT_EQ(search(1, position(1, r.sub), r.channels).size(), r.expected);
    }
    // The same search as admin finds all five rows; guard has written one of them.
    logtest::become("guard");
    EXPECT_EQ(search(1, 0, {}).size(), 1) << "an ordinary user sees his own rows";
    logtest::become("admin");

    LogReceiver rec;
    QList<ztChannelData*> none;
    ZTLog::instance()->getLogs(nullptr, none, false, position(1, 1), QDate(2026, 1, 1).startOfDay(), QDate(2027, 1, 1).startOfDay(),
                               1, &rec);
    ASSERT_TRUE(rec.wait());
    ASSERT_EQ(rec.logs.size(), 1);
    // Built from the name stored in the row, the text for the manner (692) and the device name,
    // which follows the text directly.
    EXPECT_EQ(rec.logs[0]->contentText, "someone: " + LoadStringFromID(692) + "Cam1");
    EXPECT_EQ(rec.logs[0]->typeText, LoadStringFromID(919));

    // System rows: the comment, or the user's name and the sub type's text.
    sql(QString("INSERT INTO TSystemLog (UserID, HappenTime, LogType, Content, Comment) VALUES "
                "(%1, '2026-05-01 10:00:00', 1, 1, ''), (%1, '2026-05-01 11:00:00', 7, 7, 'Add: x'), "
                "(%2, '2026-05-01 12:00:00', 3, 3, ''), (9999, '2026-05-01 13:00:00', 2, 2, '');")
            .arg(admin)
            .arg(guard));
    rec.clear();
    ZTLog::instance()->getLogs(nullptr, none, false, 0, QDate(2026, 1, 1).startOfDay(), QDate(2027, 1, 1).startOfDay(), 2, &rec);
    ASSERT_TRUE(rec.wait());
    ASSERT_EQ(rec.logs.size(), 4);
    // The newest row has user 9999, who has no account, so the name before the colon is empty. A
    // comment, where there is one, replaces name and text together, as "Add: x" shows.
    EXPECT_EQ(rec.logs[0]->contentText, ": " + LoadStringFromID(716)) << "no account: no name";
    EXPECT_EQ(rec.logs[1]->contentText, "guard: " + LoadStringFromID(715));
    EXPECT_EQ(rec.logs[1]->typeText, LoadStringFromID(715));
    EXPECT_EQ(rec.logs[2]->contentText, "Add: x");
    EXPECT_EQ(rec.logs[3]->contentText, "admin: " + LoadStringFromID(973));
    // Position 0 is every sub type; a sub type finds its rows only.
    EXPECT_EQ(search(2, position(2, 3), {}).size(), 1);
}

TEST_F(LogSearchTest, CatalogueAndUnknownMainTypes)
{
    ZTLog* log = ZTLog::instance();
    // The sizes include the entry for all types that heads each list. An unknown main type gives
    // an empty list.
    EXPECT_EQ(log->getLogSubTypeList(0).size(), 17);
    EXPECT_EQ(log->getLogSubTypeList(1).size(), 10);
    EXPECT_EQ(log->getLogSubTypeList(2).size(), 8);
    EXPECT_TRUE(log->getLogSubTypeList(3).isEmpty());
    EXPECT_EQ(log->getLogSubTypeList(0).first(), LoadStringFromID(729));
    ZTLogTypeInfo* info = ZTLogTypeInfo::getInstance();
    // The head of each list, at position 0, stands for all types and has a number of its own: 20
    // for alarms, 13 for operations and 8 for system logs. Searches with position 0 rely on this
    // order.
    EXPECT_EQ(info->alarmList().first().first, 20);
    EXPECT_EQ(info->operationList().first().first, 13);
    EXPECT_EQ(info->systemList().first().first, 8);
    // The entry for all types, then 3 to 19 without 7, which makes 17. The order matters as much
    // as the content, since a search names its sub type by its place: sub type 15 is at 12, not at
    // 15 or at 13.
    const QList<int> alarmSubs = {20, 3, 4, 5, 6, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19};
    for (int i = 0; i < alarmSubs.size(); ++i)
        EXPECT_EQ(info->alarmList()[i].first, alarmSubs[i]) << i;
    EXPECT_EQ(position(0, 7), -1) << "sub type 7 has no entry";
    EXPECT_EQ(info->alarmList()[12].second, LoadStringFromID(1243));

    LogReceiver r;
    QList<ztChannelData*> none;
    // Neither an unknown main type nor a position beyond the list is answered at all, not even
    // with an empty result, so a caller that waits for one gets no event.
    log->getLogs(nullptr, none, false, 0, QDate(2026, 1, 1).startOfDay(), QDate(2027, 1, 1).startOfDay(), 3, &r);
    log->getLogs(nullptr, none, false, 99, QDate(2026, 1, 1).startOfDay(), QDate(2027, 1, 1).startOfDay(), 0, &r);
    // Waits for the worker and then runs the queued events. Without both steps the count could be
    // 0 simply because an answer had not arrived yet.
    DataBaseWrap::getSqlDB("Alarm")->sendSqlexec([](ztDataBase*) {});
    QCoreApplication::processEvents();
    EXPECT_EQ(r.events, 0);
}

TEST_F(LogSearchTest, NamesByIdComeFromTheProgramsTablesOnly)
{
    // Both tables hold a row with id 5, so nothing but the table's name can make the difference
    // between the answers.
    sql("CREATE TABLE TGroup (ID INTEGER PRIMARY KEY, Name TEXT); INSERT INTO TGroup VALUES (5, 'Lobby');"
        "CREATE TABLE Secret (ID INTEGER PRIMARY KEY, Name TEXT); INSERT INTO Secret VALUES (5, 'hidden');");
    QStringList got;
    // The job fills a local list by reference, and the list is read straight afterwards; this
    // works because the call returns after the job has run.
    DataBaseWrap::getSqlDB("Alarm")->sendSqlexec([&](ztDataBase* d) {
        got << ZTAlarmLogTable::getNameByID(d, "TGroup", 5) << ZTAlarmLogTable::getNameByID(d, "TGroup", 6)
            << ZTAlarmLogTable::getNameByID(d, "Secret", 5) << ZTAlarmLogTable::getNameByID(d, "TGroup' --", 5)
            << ZTAlarmLogTable::getNameByID(d, "TDevice", 5) << ZTAlarmLogTable::getNameByID(nullptr, "TGroup", 5);
    });
    // Only the known table with an existing id gives a name. An id without a row, a table that is
    // not one of the program's, a name with anything added to it and a null database all give an
    // empty text, not an error.
    EXPECT_EQ(got, QStringList({"Lobby", "", "", "", "", ""}));
}

// The records of an answer are freed whatever becomes of it: a receiver
// destroyed while the answer is already on its way, one that never takes
// them; only a receiver that takes them keeps them.
TEST(LogSearchAnswer, RecordsAreFreedUnlessTheReceiverTakesThem)
{
    // A plain QObject does nothing with the event, so the records stay with the event and go when
    // the event is deleted.
    class Ignoring : public QObject
    {
    };
    struct Case {
        const char* name;
        bool receiverGoneFirst;
        bool takes;
        int freedAfter; // records destroyed once the event is done with
    } cases[] = {
        {"receiver destroyed before delivery", true, true, 3},
        {"receiver ignores the answer", false, false, 3},
        {"receiver takes the answer", false, true, 0},
    };
    for (const Case& c : cases) {
        QList<ZTLogBaseClass*> logs;
        // Counts the destroyed records of one case. The lambdas hold it by reference, so the
        // records have to be gone before the round ends; deleting the receiver at the bottom sees
        // to that.
        int freed = 0;
        for (int i = 0; i < 3; ++i) {
            auto* l = new ZTAlarmLog;
            QObject::connect(l, &QObject::destroyed, [&freed] { ++freed; });
            logs << l;
        }
        QObject* receiver = c.takes ? static_cast<QObject*>(new LogReceiver) : new Ignoring;
        // From here the queue owns the event and the event its records. Deleting the receiver
        // removes what is still posted to it, which is how the first case comes to 3 before
        // anything is delivered.
        QCoreApplication::postEvent(receiver, new QlogEvent(QlogEvent::kType, logs, receiver));
        if (c.receiverGoneFirst) {
            delete receiver;
            receiver = nullptr;
        }
        QCoreApplication::sendPostedEvents();
        EXPECT_EQ(freed, c.freedAfter) << c.name;
        // The first case would take the records too, but its receiver is already gone and null, so
        // the pointer is tested first.
        if (receiver && c.takes) {
            EXPECT_EQ(static_cast<LogReceiver*>(receiver)->logs.size(), 3) << c.name;
        }
        delete receiver;
        // In the last case the count was 0 after delivery and reaches 3 here, when the receiver
        // that took the records is deleted.
        EXPECT_EQ(freed, 3) << c.name << ": every record freed in the end";
    }
}

// The same through a search: the answer is posted, then its receiver goes.
TEST_F(LogSearchTest, AnAnswerWhoseReceiverIsDestroyedOnItsWayIsFreed)
{
    alarm(admin, 10, 101, "2026-07-01 10:00:00", 1, "a");
    alarm(admin, 10, 101, "2026-07-01 11:00:00", 1, "b");
    // On the heap, as it has to be destroyed between the posting of the answer and its delivery, a
    // moment that the following steps bring about one by one.
    auto* receiver = new LogReceiver;
    QList<ztChannelData*> none;
    ZTLog::instance()->getLogs(nullptr, none, false, 1, QDate(2026, 7, 1).startOfDay(), QDate(2026, 7, 2).startOfDay(), 0,
                               receiver);
    // The worker has answered: the hand-over to the main thread is queued.
    DataBaseWrap::getSqlDB("Alarm")->sendSqlexec([](ztDataBase*) {});
    // Only the hand-over runs: it posts the answer to the receiver.
    QCoreApplication::sendPostedEvents(QCoreApplication::instance(), QEvent::MetaCall);
    // The answer is the receiver's pending event now; destroying the
    // receiver drops it, and with it the records (LeakSanitizer reports
    // them at the end of the run otherwise).
    delete receiver;
    // Runs whatever else is queued; nothing in it may still refer to the receiver just deleted.
    QCoreApplication::sendPostedEvents();
}

// Names and texts outside ASCII, written through the log facade, are stored
// as UTF-8 (the tool reads them) and come back whole through each search.
TEST_F(LogSearchTest, TextsOutsideAsciiComeBackThroughEverySearch)
{
    // The texts mix accented Latin letters, Chinese characters and a symbol that takes two UTF-16
    // units in a QString and four bytes in UTF-8, so a conversion that handles only part of these
    // loses something. fromUtf8 decodes the literals explicitly.
    const QString user = QString::fromUtf8("Jürgen-守卫"), groupName = QString::fromUtf8("北门 Ünïcode"),
                  deviceName = QString::fromUtf8("Caméra-東"), channelName = QString::fromUtf8("门口 🚪"),
                  comment = QString::fromUtf8("磁盘 2 已满 — ÄÖÜ"), guest = QString::fromUtf8("訪客");
    // An ordinary account: every row below is his own.
    logtest::addAccount(user, 1);
    // Made current before anything is written, so the rows carry this account, and the searches
    // below, which name no user, still find them.
    logtest::become(user);
    ztGroupData* group = world.addGroup(40, groupName);
    ASSERT_TRUE(group);
    DeviceSpec spec;
    spec.id = 4;
    spec.name = deviceName;
    spec.groupId = 40;
    DeviceIteminfo* device = world.addDevice(spec);
    ztChannelData* channel = world.addChannel(401, device, 0, 40, channelName);
    // One entry of each kind goes through the facade: two operations, one alarm with a comment and
    // two system rows, the login and the new account.
    ZTLog* log = ZTLog::instance();
    log->AddDeviceOperation(device);
    log->AddGroupChannelOperation(channel);
    log->addAlarmLog_dev(device, ZTAlarmLog::Alarm_Device, QDateTime(QDate(2026, 5, 1), QTime(9, 0)), comment);
    log->UserLogin();
    log->AddUserAccountOperation(guest);
    // The tool reads the database from outside, so the rows written through the facade have to be
    // there first.
    ClientDatabases::flush();
    // Rows are joined by # and fields by |. The device's row has no channel name and the channel's
    // row no device name, which leaves the empty places in the expected text. In SQL, joining with
    // NULL gives NULL, and group_concat skips it, so the unused names must be stored as empty
    // texts for both rows to appear.
    EXPECT_EQ(db.sqlite3Alarm("SELECT group_concat(ChannelName || '|' || GroupName || '|' || DeviceName || '|' || "
                              "UserName, '#') FROM (SELECT * FROM TOperationLog ORDER BY ID);")
                  .trimmed(),
              "|" + groupName + "|" + deviceName + "|" + user + "#" + channelName + "|" + groupName + "||" + user);
    EXPECT_EQ(db.sqlite3Alarm("SELECT Comment FROM TAlarmLog;").trimmed(), comment);

    LogReceiver r;
    QList<ztChannelData*> none;
    // The operations and system rows are stamped with the present time, so the range is made wide
    // enough to hold any day of the run.
    const QDateTime from = QDate(2000, 1, 1).startOfDay(), to = QDate(2100, 1, 1).startOfDay();
    log->getLogs(nullptr, none, false, 0, from, to, 1, &r);
    ASSERT_TRUE(r.wait());
    ASSERT_EQ(r.logs.size(), 2);
    QStringList got;
    for (ZTLogBaseClass* l : r.logs) {
        auto* op = static_cast<ZTOperationLog*>(l);
        got << op->channelName + "|" + op->groupName + "|" + op->deviceName + "|" + op->userName;
    }
    // Both operations were written within moments and can share a second, in which case newest
    // first does not settle their order. Sorting both sides removes the doubt.
    std::sort(got.begin(), got.end());
    EXPECT_EQ(got, QStringList({"|" + groupName + "|" + deviceName + "|" + user,
                                channelName + "|" + groupName + "||" + user}));

    r.clear();
    log->getLogs(nullptr, none, false, 0, from, to, 0, &r);
    ASSERT_TRUE(r.wait());
    ASSERT_EQ(r.logs.size(), 1);
    EXPECT_EQ(r.logs[0]->comment, comment);
    // For this alarm type the comment also serves as the content, unlike motion, which has a text
    // of its own.
    EXPECT_EQ(static_cast<ZTAlarmLog*>(r.logs[0])->contentText, comment);

    r.clear();
    log->getLogs(nullptr, none, false, 0, from, to, 2, &r);
    ASSERT_TRUE(r.wait());
    QStringList texts;
    for (ZTLogBaseClass* l : r.logs)
        texts << static_cast<ZTSystemLog*>(l)->contentText;
    std::sort(texts.begin(), texts.end());
    // The login has no comment and is shown as the account's name and the text of its sub type.
    // The other row shows its comment, text 710 followed by the new account's name.
    QStringList expected{user + ": " + LoadStringFromID(973), LoadStringFromID(710) + ": " + guest};
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(texts, expected) << "the account's name and the comment as written";
}

// A search's rows read the same from SQLite's own statement ("Alarm") as
// through QtSql (the keyed "base" file's driver): integers beyond 32 bits,
// NULL as 0 and empty, text outside ASCII; a reader may stop early, and a
// statement that fails says so.
TEST_F(LogSearchTest, RowsReadTheSameOnEitherDriver)
{
    const QString make = QString::fromUtf8(
        "CREATE TABLE Cells (ID INTEGER PRIMARY KEY, Big INTEGER, Name TEXT); "
        "INSERT INTO Cells VALUES (1, 1099511627779, 'Ünï 北门'), (2, NULL, NULL), (3, -5, ''), (4, 7, 'x');");
    // The first number is 2^40 + 3, which would shrink to 3 in 32 bits. Row 2 has NULL in both
    // columns and must read as 0 and an empty text; row 3 has a real empty text, which looks the
    // same.
    const QStringList expected{QString::fromUtf8("1099511627779|Ünï 北门"), "0|", "-5|", "7|x"};
    for (const char* name : {"Alarm", "base"}) {
        SCOPED_TRACE(name);
        QStringList got, firstOnly;
        // Each flag starts at the opposite of what is expected, so a job that never runs, or
        // leaves early, fails the checks after it.
        bool ok = false, stopped = false, bad = true;
        DataBaseWrap::getSqlDB(name)->sendSqlexec([&](ztDataBase* d) {
            // Splitting at a semicolon and a space yields the two statements, run one at a time.
            // Inside the job the assertion only leaves the lambda, and ok then stays false.
            for (const QString& s : make.split("; "))
                ASSERT_TRUE(d->execSql(s));
            ok = ZtLogSearch::forEachRow(d, "SELECT Big, Name FROM Cells ORDER BY ID", [&](const ZtLogSearch::Cells& c) {
                got << QString::number(c.integer(0)) + "|" + c.text(1);
                return true;
            });
            // The reader asks to stop after the first row. One text is collected, and the call
            // still reports success: stopping early is not a failure.
            stopped = ZtLogSearch::forEachRow(d, "SELECT Name FROM Cells ORDER BY ID", [&](const ZtLogSearch::Cells& c) {
                firstOnly << c.text(0);
                return false;
            });
            // The column does not exist, so the statement cannot be prepared and the result is
            // false. This sets a failed search apart from one that finds no rows.
            bad = ZtLogSearch::forEachRow(d, "SELECT Nothing FROM Cells", [](const ZtLogSearch::Cells&) { return true; });
            // Takes the table out again, so the database is left without it once the three reads
            // are done.
            d->execSql("DROP TABLE Cells");
        });
        EXPECT_TRUE(ok);
        EXPECT_EQ(got, expected);
        EXPECT_TRUE(stopped);
        EXPECT_EQ(firstOnly, QStringList{QString::fromUtf8("Ünï 北门")});
        EXPECT_FALSE(bad);
    }
}
