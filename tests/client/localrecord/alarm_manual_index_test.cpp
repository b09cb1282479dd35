// The alarm and manual record indexes on a real "Local" database: the
// pending protocols, the searches of local playback, the rows written at
// shutdown and ids past 2^31.
#include "local_record_fixture.h"
#include "local_record_receivers.h"

#include "databasework.h"
#include "localrecordschedulemodelmng.h"
#include "ztlocalmanualrecordfileinfotable.h"

using zt_fake::IndexEventReceiver;

namespace {

// Dates stay in March 2024, so the day number alone picks the alarm table: at(5, 10, 0) is
// 2024-03-05 10:00:00 and belongs with the suffix 20240305. The arguments run day, hour, minute,
// second, so at(6, 0, 2) is two minutes past midnight, not two seconds.
QDateTime at(int day, int h, int m, int s = 0)
{
    return QDateTime(QDate(2024, 3, day), QTime(h, m, s));
}

// Builds a heap row with no EndTime; a test that wants a fixed end sets it afterwards. GroupDevId
// is the channel plus 100, so channel 7 reads back as 7|107 and swapped columns would show. Rows
// given to AddLocalManualRecordToList are not deleted by the tests, while those given to
// addRecordFile are. The default alarm type of -1 serves the manual rows, which have no type to
// check.
ZTLocalRecordFileInfo* pending(quint64 channel, const QString& path, const QDateTime& start = QDateTime(),
                               int alarmType = -1)
{
    auto* row = new ZTLocalRecordFileInfo;
    row->ChannelId = channel;
    row->GroupDevId = 100 + channel;
    row->filePath = path;
    row->StartTime = start;
    row->Factory = 3;
    row->AlarmType = alarmType;
    return row;
}

} // namespace

// Both tables write to the same database, and the checks read it back with plain SQL, so a mistake
// in the classes' own reading code cannot hide a wrongly written row.
class AlarmManualIndex : public LocalRecordTest
{
protected:
    void SetUp() override
    {
        LocalRecordTest::SetUp();
        Model_ServiceLocator::getLocalRecSchMng()->init(nullptr);
    }
    // The day goes into the table name, so a row written to another day's table is missing from
    // the result. Ordering by ID gives the order of insertion, and a row without an end shows an
    // empty field between its bars.
    QString alarmRows(const QString& day)
    {
        return sql(QStringLiteral("select ChannelId, GroupDevId, StartTime, EndTime, Factory, AlarmType from "
                                  "TLocalAlarmRecordFileInfo_%1 order by ID;")
                       .arg(day));
    }
    // With no rows group_concat yields null, which compares equal to an empty QString. A channel
    // registered twice would appear twice, as in "7,7".
    QString registered() { return sql(QStringLiteral("select group_concat(ChannelID) from TAlarmAndManualSchedule;")); }

    // Members are built in this order and destroyed in reverse, so the services exist before both
    // tables and outlive them. All three are built before SetUp runs.
    RegistryServices services;
    ZTLocalAlarmRecordFileInfoTable alarms;
    ZTLocalManualRecordFileInfoTable manual;
};

// The client writes the files, so its clock dates them: the rows take the
// computer's time at the start and at the stop, whatever the device's clock.
TEST_F(AlarmManualIndex, TheClientsClockAtStartAndStopCompletesTheRowAndRegistersTheChannel)
{
    const QString path = file(QStringLiteral("20240305"), QStringLiteral("7_6_Door_20240305100000.mp4"));
    setNow(at(5, 10, 0));
    // One path and one channel go to both tables, which keep separate pending lists; each has to
    // be stopped on its own.
    alarms.AddLocalManualRecordToList(pending(7, path, ZtClock::now(), 1));
    manual.AddLocalManualRecordToList(pending(7, path, ZtClock::now()));
    setNow(at(5, 10, 2, 30));
    // The alarm table takes the end from the clock itself, while the manual table is handed it.
    // With the clock moved from 10:00:00 to 10:02:30, both must store 10:02:30.
    alarms.getChannelToDb(7);
    manual.getChannelToDb(7, ZtClock::now());
    EXPECT_EQ(alarmRows(QStringLiteral("20240305")),
              dbTimes(QStringLiteral("7|107|20240305 10:00:00|20240305 10:02:30|3|1")));
    EXPECT_EQ(sql(QStringLiteral("select ChannelId, StartTime, EndTime from TLocalManualRecordFileInfo;")),
              dbTimes(QStringLiteral("7|20240305 10:00:00|20240305 10:02:30")));
    EXPECT_EQ(registered(), QStringLiteral("7")) << "once for both recordings";
    EXPECT_TRUE(alarms.pendingRecords.isEmpty());
    EXPECT_TRUE(manual.pendingRecords.isEmpty());
    // A second stop finds nothing pending and writes nothing.
    setNow(at(5, 10, 5));
    alarms.getChannelToDb(7);
    manual.getChannelToDb(7, ZtClock::now());
    EXPECT_EQ(sql(QStringLiteral("select count(*) from TLocalManualRecordFileInfo;")), QStringLiteral("1"));
    EXPECT_EQ(sql(QStringLiteral("select count(*) from TLocalAlarmRecordFileInfo_20240305;")), QStringLiteral("1"));
}

// Rows are written as the recordings start, without an end: a second start
// on the channel leaves the first one's row open for the start-up repair.
TEST_F(AlarmManualIndex, ASetEndIsKeptAndASecondStartLeavesTheFirstOpen)
{
    // No recording below starts or ends at 11:00, so an end of 11:00:00 in a row can only have
    // come from the clock.
    setNow(at(5, 11, 0));
    const QString a = file(QStringLiteral("20240305"), QStringLiteral("a.mp4"));
    const QString b = file(QStringLiteral("20240305"), QStringLiteral("b.mp4"));
    alarms.getChannelToDb(8);
    manual.getChannelToDb(8, at(5, 9, 0));
    EXPECT_EQ(registered(), QString()) << "nothing pending, nothing registered";

    alarms.AddLocalManualRecordToList(pending(8, a, at(5, 10, 0), 2));
    alarms.AddLocalManualRecordToList(pending(8, b, at(5, 10, 1), 3));
    // Only the latest start on the channel gets the end: b.mp4 closes at 11:00:00 and a.mp4 keeps
    // an empty one.
    alarms.getChannelToDb(8); // end: now
    ZTLocalRecordFileInfo* withEnd = pending(9, a, at(5, 10, 0), 2);
    // An end set beforehand wins over the clock: the row keeps 10:00:42 although the stop comes at
    // 11:00.
    withEnd->EndTime = at(5, 10, 0, 42);
    alarms.AddLocalManualRecordToList(withEnd);
    alarms.getChannelToDb(9);
    EXPECT_EQ(alarmRows(QStringLiteral("20240305")),
              dbTimes(QStringLiteral("8|108|20240305 10:00:00||3|2\n8|108|20240305 10:01:00|20240305 11:00:00|3|3\n"
                                     "9|109|20240305 10:00:00|20240305 10:00:42|3|2")));

    manual.AddLocalManualRecordToList(pending(8, a, at(5, 10, 0)));
    EXPECT_EQ(sql(QStringLiteral("select ChannelId, EndTime is null from TLocalManualRecordFileInfo;")),
              QStringLiteral("8|1"))
        << "in the index from its start";
    manual.AddLocalManualRecordToList(pending(8, b, at(5, 10, 1)));
    manual.getChannelToDb(8, at(5, 10, 3));
    ZTLocalRecordFileInfo* kept = pending(9, a, at(5, 10, 0));
    kept->EndTime = at(5, 10, 0, 42);
    manual.AddLocalManualRecordToList(kept);
    // The end passed here, 23:00, must lose to the 10:00:42 already in the row.
    manual.getChannelToDb(9, at(5, 23, 0));
    // The like test turns the path into 1 for b.mp4 and 0 for a.mp4, so the expected text need not
    // contain the test's folder.
    EXPECT_EQ(sql(QStringLiteral("select ChannelId, filePath like '%b.mp4', EndTime from TLocalManualRecordFileInfo "
                                 "order by ID;")),
              dbTimes(QStringLiteral("8|0|\n8|1|20240305 10:03:00\n9|0|20240305 10:00:42")));
    EXPECT_EQ(registered(), QStringLiteral("8,9"));
}

TEST_F(AlarmManualIndex, ShutdownWritesEachAlarmRowIntoItsOwnDayAndManualRowsInOneBatch)
{
    // Five minutes past midnight: channel 7 began on the 5th and is closed on the 6th. Its row
    // must stay in the table of its start day, with an end that lies on the next date.
    setNow(at(6, 0, 5));
    alarms.AddLocalManualRecordToList(pending(7, file(QStringLiteral("20240305"), QStringLiteral("7.mp4")), at(5, 23, 58), 1));
    alarms.AddLocalManualRecordToList(pending(12, file(QStringLiteral("20240306"), QStringLiteral("12.mp4")), at(6, 0, 1), 1));
    manual.AddLocalManualRecordToList(pending(3, file(QStringLiteral("20240305"), QStringLiteral("3.mp4")), at(5, 23, 0)));
    ZTLocalRecordFileInfo* ended = pending(9, file(QStringLiteral("20240306"), QStringLiteral("9.mp4")), at(6, 0, 0));
    ended->EndTime = at(6, 0, 2);
    manual.AddLocalManualRecordToList(ended);

    // The order of these two calls shows in the registration check below: 3 and 9 come from the
    // manual table, then 7 and 12 from the alarm table, although the alarm recordings were added
    // first.
    manual.getAllToDb();
    alarms.getAllToDb();
    EXPECT_TRUE(manual.pendingRecords.isEmpty());
    EXPECT_TRUE(alarms.pendingRecords.isEmpty());
    EXPECT_EQ(alarmRows(QStringLiteral("20240305")),
              dbTimes(QStringLiteral("7|107|20240305 23:58:00|20240306 00:05:00|3|1")));
    EXPECT_EQ(alarmRows(QStringLiteral("20240306")),
              dbTimes(QStringLiteral("12|112|20240306 00:01:00|20240306 00:05:00|3|1")));
    EXPECT_EQ(sql(QStringLiteral("select ChannelId, EndTime from TLocalManualRecordFileInfo order by ChannelId;"))
                  .toStdString(),
              dbTimes(QStringLiteral("3|20240306 00:05:00\n9|20240306 00:02:00")).toStdString());
    EXPECT_EQ(registered().toStdString(), "3,9,7,12");

    // Each day's search finds its own row.
    IndexEventReceiver receiver;
    // The search fills this list with heap rows that the caller must delete. It is read only after
    // the receiver has got its event.
    QList<ZTLocalRecordFileInfo*> got;
    ASSERT_TRUE(alarms.searchRecByDay({1}, 7, at(5, 0, 0), at(5, 23, 59), &receiver, got));
    ASSERT_TRUE(clienttest::waitFor([&] { return receiver.events.size() == 1; }));
    ASSERT_EQ(got.size(), 1);
    EXPECT_TRUE(got[0]->complete);
    qDeleteAll(got);
}

TEST_F(AlarmManualIndex, SearchesByTypesDayAndDevice)
{
    // The starts are 10:01, 10:02 and 10:03 for types 1, 2 and 3, which lets the same rows serve
    // the type filter and, further down, the time bounds.
    for (int type : {1, 2, 3}) {
        ZTLocalRecordFileInfo* r =
            pending(4, file(QStringLiteral("20240305"), QStringLiteral("t%1.mp4").arg(type)), at(5, 10, type), type);
        r->EndTime = at(5, 10, 30);
        // This writes a finished row directly, without the pending list, and the caller still owns
        // the object afterwards.
        EXPECT_TRUE(alarms.addRecordFile(r));
        delete r;
    }
    // The row has type 1 and lies in the searched day, but its file is removed after indexing. The
    // search for types 1 and 3 must therefore return t1.mp4 and t3.mp4 without it.
    ZTLocalRecordFileInfo* gone = pending(4, file(QStringLiteral("20240305"), QStringLiteral("gone.mp4")), at(5, 11, 0), 1);
    alarms.addRecordFile(gone);
    QFile::remove(gone->filePath);
    delete gone;

    // An empty type list means no type at all, not every type, so the last case expects no files.
    struct Case {
        QList<quint64> types;
        QStringList files;
    } cases[] = {
        {{1, 3}, {QStringLiteral("t1.mp4"), QStringLiteral("t3.mp4")}},
        {{2}, {QStringLiteral("t2.mp4")}},
        {{}, {}},
    };
    for (const Case& c : cases) {
        // A fresh receiver for each case keeps the wait for one event tied to this search and not
        // to an earlier one.
        IndexEventReceiver receiver;
        QList<ZTLocalRecordFileInfo*> got;
        ASSERT_TRUE(alarms.searchRecByDay(c.types, 4, at(5, 0, 0), at(5, 23, 59, 59), &receiver, got));
        ASSERT_TRUE(clienttest::waitFor([&] { return receiver.events.size() == 1; }));
        EXPECT_EQ(receiver.events[0].first, 4u);
        QStringList files;
        for (ZTLocalRecordFileInfo* r : got)
            files << QFileInfo(r->filePath).fileName();
        // Sorted because the order of the results is not part of what is checked here.
        files.sort();
        EXPECT_EQ(files, c.files);
        qDeleteAll(got);
    }
    IndexEventReceiver none;
    QList<ZTLocalRecordFileInfo*> got;
    EXPECT_FALSE(alarms.searchRecByDay({1}, 4, at(8, 0, 0), at(8, 1, 0), &none, got)) << "no table that day or beside";
    // The day after: what of the day before lies in its span.
    IndexEventReceiver next;
    // Here the neighbouring table of the 5th exists, so the search returns true and sends its
    // event even though nothing matches. False, as for the 8th, means there was no table to look
    // in.
    ASSERT_TRUE(alarms.searchRecByDay({1, 2, 3}, 4, at(6, 0, 0), at(6, 23, 59), &next, got));
    ASSERT_TRUE(clienttest::waitFor([&] { return next.events.size() == 1; }));
    EXPECT_TRUE(got.isEmpty()) << "the day before's recordings end before it";
    // Runs from 23:58 on the 5th to 00:02 on the 6th. Channel 5 has no other alarm rows, so the
    // search cannot pick up the earlier ones of channel 4.
    ZTLocalRecordFileInfo* late = pending(5, file(QStringLiteral("20240305"), QStringLiteral("late.mp4")), at(5, 23, 58), 1);
    late->EndTime = at(6, 0, 2);
    EXPECT_TRUE(alarms.addRecordFile(late));
    delete late;
    IndexEventReceiver lateDay;
    ASSERT_TRUE(alarms.searchRecByDay({1}, 5, at(6, 0, 0), at(6, 23, 59), &lateDay, got));
    ASSERT_TRUE(clienttest::waitFor([&] { return lateDay.events.size() == 1; }));
    ASSERT_EQ(got.size(), 1) << "a recording across midnight is found on the day it ends too";
    EXPECT_TRUE(got[0]->filePath.endsWith(QStringLiteral("/late.mp4")));
    qDeleteAll(got);
    got.clear();
    QList<ZTLocalRecordFileInfo*> byType;
    // t1.mp4 starts exactly at the lower bound and t2.mp4 exactly at the upper one; leaving out
    // either bound would give one row. The table is named in full.
    alarms.getRecordFileByAlarmType(byType, 4, at(5, 10, 1), at(5, 10, 2), {1, 2},
                                    QStringLiteral("TLocalAlarmRecordFileInfo_20240305"));
    EXPECT_EQ(byType.size(), 2) << "both bounds included";
    qDeleteAll(byType);

    // Manual rows: whole days by date, the span by time, a device's newest first.
    sql(dbTimes(QStringLiteral("insert into TLocalManualRecordFileInfo (GroupDevId, ChannelId, filePath, StartTime, "
                               "EndTime, Factory) values (50, 4, '/a', '20240305 23:59:59', '20240306 00:10:00', 0), "
                               "(50, 4, '/b', '20240306 00:00:00', '20240306 00:01:00', 0), "
                               "(50, 5, '/c', '20240305 12:00:00', NULL, 0);")));
    QList<ZTLocalRecordFileInfo*> rows;
    // The date form goes by the start: /a begins one second before midnight and counts for the 5th
    // although it ends on the 6th, while /b begins at midnight and does not.
    manual.GetManualRecordbyChid(rows, 4, QDate(2024, 3, 5), QDate(2024, 3, 5));
    ASSERT_EQ(rows.size(), 1);
    EXPECT_EQ(rows[0]->filePath, QStringLiteral("/a"));
    EXPECT_TRUE(rows[0]->complete);
    qDeleteAll(rows);
    // qDeleteAll frees the rows but leaves their pointers in the list, so it has to be cleared
    // before it is filled again.
    rows.clear();
    IndexEventReceiver receiver;
    // A channel without rows still returns true and sends its event, so whoever waits for the
    // receiver gets an answer.
    EXPECT_TRUE(manual.GetManualRecordbyChid(rows, 77, at(5, 0, 0), at(6, 23, 0), &receiver));
    ASSERT_TRUE(clienttest::waitFor([&] { return receiver.events.size() == 1; }));
    EXPECT_EQ(receiver.events[0].type, 1047);
    EXPECT_TRUE(rows.isEmpty());
    // Called without a receiver, so the rows are read straight after the return. The IDs run /a,
    // /b, /c, so the expected /b, /a, /c shows the order comes from the start times.
    manual.GetManualRecordbyDevid(rows, 50, at(5, 0, 0), at(6, 23, 0));
    QStringList order;
    for (ZTLocalRecordFileInfo* r : rows)
        order << r->filePath;
    // The extra parentheses keep the commas inside the braces from being taken as separate macro
    // arguments.
    EXPECT_EQ(order, (QStringList{"/b", "/a", "/c"}));
    qDeleteAll(rows);
    rows.clear();

    // The limit is 00:09:59. /b ended at 00:01:00 and goes; /a ended at 00:10:00 and stays.
    manual.DelManualRecord(at(6, 0, 9, 59));
    // The empty job does nothing itself; it is placed between the deletion and the select so that
    // the check comes after the deletion has gone through.
    DataBaseWrap::getSqlDB(QStringLiteral("Local"))->sendSqlexec([](ztDataBase*) {});
    EXPECT_EQ(sql(QStringLiteral("select filePath from TLocalManualRecordFileInfo order by ID;")),
              QStringLiteral("/a\n/c")) << "ended one second later, or without an end";
    EXPECT_TRUE(manual.delAllRecordFiles());
    EXPECT_EQ(sql(QStringLiteral("select count(*) from TLocalManualRecordFileInfo;")), QStringLiteral("0"));
}

// The ID 3000000000 is above the signed 32-bit maximum of 2147483647 and would turn into
// -1294967296. The device and channel ids are 2^32 + 5 and 2^32 + 6, which cut to 32 bits would
// read as 5 and 6.
TEST_F(AlarmManualIndex, IdsPast2To31AreReadWhole)
{
    sql(QStringLiteral("insert into TLocalManualRecordFileInfo (ID, GroupDevId, ChannelId, filePath, StartTime, "
                       "EndTime, Factory) values (3000000000, 4294967301, 4294967302, '/big', '20240305 10:00:00', "
                       "'20240305 10:01:00', 0);"));
    QList<ZTLocalRecordFileInfo*> rows;
    manual.GetManualRecordbyChid(rows, 4294967302ull, QDate(2024, 3, 5), QDate(2024, 3, 5));
    ASSERT_EQ(rows.size(), 1);
    EXPECT_EQ(rows[0]->ID, 3000000000ull);
    EXPECT_EQ(rows[0]->GroupDevId, 4294967301ull);
    EXPECT_EQ(rows[0]->ChannelId, 4294967302ull);
    qDeleteAll(rows);
    rows.clear();
    // Searches by the large device id as well, since the query above only passes the channel id as
    // its key.
    manual.GetManualRecordbyDevid(rows, 4294967301ull, at(5, 0, 0), at(5, 23, 0));
    EXPECT_EQ(rows.size(), 1);
    qDeleteAll(rows);
}
