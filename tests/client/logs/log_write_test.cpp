// Every entry point of the log facade writes its row through the batch
// writer (none of the operation and system logs in device-login mode), with
// values from outside coming back exactly.
#include "logs_test_util.h"

#include "cxmllanguage.h"
#include "deviceiteminfo.h"
#include "fake_devices.h"
#include "ztalarmlogtable.h"
#include "ztchanneldata.h"
#include "ztgroupdata.h"
#include "ztoperationlogtable.h"
#include "ztlog.h"

#include <QSqlQuery>

#include <gtest/gtest.h>

#include <functional>

using zt_fake::ClientDatabases;
using zt_fake::DeviceSpec;
using zt_fake::FakeDevices;

namespace {

// Shared world of these tests: one logged-in account and one group, device and channel. Their IDs
// 70, 7 and 701 differ, so a swapped column shows up in the text of a written row.
class LogWriteTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(db.ok());
        // The account has to exist before become() looks it up by name. Its ID is kept because the
        // expected rows start with it.
        admin = logtest::addAccount("admin", 0);
        logtest::become("admin");
        DeviceSpec spec;
        spec.id = 7;
        spec.name = "NVR-7";
        spec.groupId = 70;
        group = world.addGroup(70, "Front gate");
        device = world.addDevice(spec);
        channel = world.addChannel(701, device, 0, 70, "Door");
    }
    // Gives one line per row, in ID order. Trimming removes the final newline, but also blank
    // lines at either end, which come from rows whose selected column is empty.
    QString rows(const QString& table, const QString& columns)
    {
        return db.sqlite3Alarm(QString("SELECT %1 FROM %2 ORDER BY ID;").arg(columns, table)).trimmed();
    }

    // Declared before world, so the databases are opened first and closed last, after the fake
    // devices are gone.
    ClientDatabases db{clienttest::appDir()};
    FakeDevices world;
    qint64 admin = 0;
    ztGroupData* group = nullptr;
    DeviceIteminfo* device = nullptr;
    ztChannelData* channel = nullptr;
};

} // namespace

TEST_F(LogWriteTest, EveryEntryPointWritesItsRowAfterTheFlush)
{
    ZTLog* log = ZTLog::instance();
    ASSERT_TRUE(log);
    const QString a = QString::number(admin);
    struct Row {
        const char* name;
        std::function<void()> call;
        const char* table;
        QString columns;
        QString expected;
        bool inDeviceLogin; // still written in device-login mode
    };
    // Joins a row into one text. In SQLite a NULL operand makes the whole result NULL, so a column
    // left NULL fails the comparison as well. Adding the device gives ID|70|-1|1|0|admin|Front
    // gate||NVR-7: channel -1, and an empty channel name between the two bars.
    const QString op = "UserID||'|'||GroupID||'|'||GroupChannelID||'|'||LogType||'|'||Content||'|'||UserName||'|'||"
                       "GroupName||'|'||ChannelName||'|'||DeviceName";
    // The closing bar marks where Comment ends. A login gives ID|1|1|| with nothing in between,
    // and an account change with an empty name still shows the space after its colon.
    const QString sys = "UserID||'|'||LogType||'|'||Content||'|'||Comment||'|'";
    // The two device alarms differ here: addAlarmLog_dev leaves 0 as the device ID and puts its
    // text in Comment, while devAlarm stores device 7 and its last argument, 9, as Content.
    const QString alarm = "UserID||'|'||GroupID||'|'||GroupDeviceID||'|'||GroupChannelID||'|'||HappenTime||'|'||"
                          "LogType||'|'||Content||'|'||Comment";
    // A fixed time lets HappenTime be compared as text, 2026-04-02 13:14:15.
    const QDateTime t(QDate(2026, 4, 2), QTime(13, 14, 15));
    const Row rowsTable[] = {
        {"AddDeviceOperation", [&] { log->AddDeviceOperation(device); }, "TOperationLog", op,
         a + "|70|-1|1|0|admin|Front gate||NVR-7", false},
        {"ModifyDeviceOperation", [&] { log->ModifyDeviceOperation(device); }, "TOperationLog", op,
         a + "|70|-1|1|2|admin|Front gate||NVR-7", false},
        {"DelDeviceOperation", [&] { log->DelDeviceOperation(device); }, "TOperationLog", op,
         a + "|70|-1|1|1|admin|Front gate||NVR-7", false},
        {"SetDeviceParameter", [&] { log->SetDeviceParameter(device); }, "TOperationLog", op,
         a + "|70|-1|4|5|admin|Front gate||NVR-7", false},
        {"AddGroupOperation", [&] { log->AddGroupOperation(group); }, "TOperationLog", op, a + "|70|-1|2|0|admin|Front gate||",
         false},
        {"ModifyGroupOperation", [&] { log->ModifyGroupOperation(group); }, "TOperationLog", op,
         a + "|70|-1|2|2|admin|Front gate||", false},
        {"DelGroupOperation", [&] { log->DelGroupOperation(group); }, "TOperationLog", op, a + "|70|-1|2|1|admin|Front gate||",
         false},
        {"AddGroupChannelOperation", [&] { log->AddGroupChannelOperation(channel); }, "TOperationLog", op,
         a + "|70|701|3|0|admin|Front gate|Door|", false},
        {"ModifyGroupChannelOperation", [&] { log->ModifyGroupChannelOperation(channel); }, "TOperationLog", op,
         a + "|70|701|3|2|admin|Front gate|Door|", false},
        {"DelGroupChannelOperation", [&] { log->DelGroupChannelOperation(channel); }, "TOperationLog", op,
         a + "|70|701|3|1|admin|Front gate|Door|", false},
        {"StartNetworkPreviewOperation", [&] { log->StartNetworkPreviewOperation(channel); }, "TOperationLog", op,
         a + "|70|701|5|3|admin|Front gate|Door|", false},
        {"StopNetworkPreviewOperation", [&] { log->StopNetworkPreviewOperation(channel); }, "TOperationLog", op,
         a + "|70|701|5|4|admin|Front gate|Door|", false},
        {"PtzCtr", [&] { log->PtzCtr(channel); }, "TOperationLog", op, a + "|70|701|6|5|admin|Front gate|Door|", false},
        {"SetCameraParameter", [&] { log->SetCameraParameter(channel); }, "TOperationLog", op,
         a + "|70|701|7|5|admin|Front gate|Door|", false},
        {"StartRemotePlaybackOperation", [&] { log->StartRemotePlaybackOperation(channel); }, "TOperationLog", op,
         a + "|70|701|8|3|admin|Front gate|Door|", false},
        {"StopRemotePlaybackOperation", [&] { log->StopRemotePlaybackOperation(channel); }, "TOperationLog", op,
         a + "|70|701|8|4|admin|Front gate|Door|", false},
        {"StartLocalPlaybackOperation", [&] { log->StartLocalPlaybackOperation(channel); }, "TOperationLog", op,
         a + "|70|701|9|3|admin|Front gate|Door|", false},
        {"StopLocalPlaybackOperation", [&] { log->StopLocalPlaybackOperation(channel); }, "TOperationLog", op,
         a + "|70|701|9|4|admin|Front gate|Door|", false},
        {"UserLogin", [&] { log->UserLogin(); }, "TSystemLog", sys, a + "|1|1||", false},
        {"UserLogoff", [&] { log->UserLogoff(); }, "TSystemLog", sys, a + "|2|2||", false},
        {"Lock", [&] { log->Lock(); }, "TSystemLog", sys, a + "|3|3||", false},
        {"Unlock", [&] { log->Unlock(); }, "TSystemLog", sys, a + "|4|4||", false},
        {"LogSearchOperation", [&] { EXPECT_TRUE(log->LogSearchOperation()); }, "TSystemLog", sys, a + "|5|5||", false},
        {"LogBackupOperation", [&] { log->LogBackupOperation(); }, "TSystemLog", sys, a + "|6|6||", false},
        {"AddUserAccountOperation", [&] { log->AddUserAccountOperation("guard"); }, "TSystemLog", sys,
         a + "|7|7|" + LoadStringFromID(710) + ": guard|", false},
        {"ModifyUserAccountOperation", [&] { log->ModifyUserAccountOperation(""); }, "TSystemLog", sys,
         a + "|7|7|" + LoadStringFromID(712) + ": |", false},
        {"DelUserAccountOperation", [&] { log->DelUserAccountOperation("guard"); }, "TSystemLog", sys,
         a + "|7|7|" + LoadStringFromID(711) + ": guard|", false},
        {"addAlarmLog_dev", [&] { log->addAlarmLog_dev(device, ZTAlarmLog::Alarm_Device, t, "disk 2 full"); },
         "TAlarmLog", alarm, a + "|70|0|0|2026-04-02 13:14:15|15|15|disk 2 full", true},
        {"chAlarm, one batch", [&] {
             // Alarm type 4 builds an empty statement, so this batch mixes a real one with an
             // empty one. It must still succeed and leave a single row, the one of type 0 with sub
             // type 3.
             EXPECT_TRUE(ZTAlarmLogTable().addAlarmLog({log->chAlarm(0, channel, t), log->chAlarm(4, channel, t)}));
         },
         "TAlarmLog", alarm, a + "|70|7|701|2026-04-02 13:14:15|3|3|", true},
        {"devAlarm", [&] { ZTAlarmLogTable().addAlarmLog({log->devAlarm(device, 15, 4, t, 9)}); }, "TAlarmLog", alarm,
         a + "|70|7|0|2026-04-02 13:14:15|15|9|", true},
    };
    // Puts three counts side by side in the order alarm, system, operation. 000 means nothing is
    // stored and 010 means one system row; this reads clearly as long as each count has one digit.
    const QString counts = "SELECT (SELECT count(*) FROM TAlarmLog) || (SELECT count(*) FROM TSystemLog) || "
                           "(SELECT count(*) FROM TOperationLog)";
    for (int mode : {0, 1}) {
        for (const Row& r : rowsTable) {
            SCOPED_TRACE(std::string(r.name) + (mode ? " (device login)" : ""));
            // The mode is set just for the call and is back at 0 before the flush. A row missing
            // in device-login mode was therefore dropped when the entry point ran, not when the
            // batch was written.
            Model_ServiceLocator::zt_nLoginType = mode;
            r.call();
            Model_ServiceLocator::zt_nLoginType = 0;
            QString pending;
            // The lambda fills a local variable that is compared right afterwards, so this relies
            // on sendSqlexec running it before returning. If the query fails, pending stays empty
            // and the comparison with 000 fails too.
            DataBaseWrap::getSqlDB("Alarm")->sendSqlexec([&](ztDataBase* d) {
                if (d->execSql(counts) && d->getQuery()->next())
                    pending = d->getQuery()->value(0).toString();
                // Ends the read, since an open SELECT can keep a lock on the SQLite file that gets
                // in the way of the coming write.
                d->getQuery()->finish();
            });
            EXPECT_EQ(pending, "000") << "not before the batch is written";
            ClientDatabases::flush();
            // One look with the tool: the row, the counts, then a clean table.
            const QStringList out = db.sqlite3Alarm(QString("SELECT count(*), group_concat(%1, '#') FROM %2; %3; "
                                                            "DELETE FROM TAlarmLog; DELETE FROM TSystemLog; "
                                                            "DELETE FROM TOperationLog;")
                                                        .arg(r.columns, r.table, counts))
                                        .trimmed()
                                        .split('\n');
            // The two SELECTs print one line each and the DELETEs print nothing. Stopping here on
            // any other size protects the indexing below. The emptied tables let the next entry
            // start from 000 again.
            ASSERT_EQ(out.size(), 2) << out.join("/").toStdString();
            const bool written = mode == 0 || r.inDeviceLogin;
            // The tool puts a bar between count and text, hence the 1| in front. With no rows,
            // group_concat is NULL and prints as nothing, which leaves 0|. A second row would show
            // as count 2 and a # in the text.
            EXPECT_EQ(out[0], written ? "1|" + r.expected : QString("0|"));
            // Made a QString so that the comparisons below look at the text and not at the
            // pointers.
            const QString table(r.table);
            const QString one = written ? "1" : "0";
            // Checks that the other two tables stayed empty: a written operation row must give
            // 001.
            EXPECT_EQ(out[1], (table == "TAlarmLog" ? one : "0") + (table == "TSystemLog" ? one : "0")
                                  + (table == "TOperationLog" ? one : "0"));
        }
    }
    // The alarm types that are not logged build no statement.
    for (int type : {3, 4, 15, 16, 17, -1, 40})
        EXPECT_TRUE(log->chAlarm(type, channel, t).sql.isEmpty()) << type;
    // Type 0 is logged for a real channel, so the empty statement here comes from the null pointer
    // alone.
    EXPECT_TRUE(log->chAlarm(0, nullptr, t).sql.isEmpty());
    // Null objects write nothing.
    log->AddDeviceOperation(nullptr);
    log->PtzCtr(nullptr);
    log->AddGroupOperation(nullptr);
    // Without the flush a row still waiting in the batch would go unnoticed and the count of 0
    // would prove nothing.
    ClientDatabases::flush();
    EXPECT_EQ(rows("TOperationLog", "count(*)"), "0");
}

// Checks the values bound to the statements without writing a row. The mapping is not one to one:
// alarm types 2 and 9 both give sub type 4.
TEST_F(LogWriteTest, AlarmTypesMapToTheirSubTypes)
{
    const struct {
        int alarmType;
        int subType; // 0: not logged
    } rows[] = {{0, 3}, {1, 5}, {2, 4}, {3, 0}, {4, 0}, {5, 8}, {6, 9}, {7, 10}, {8, 11}, {9, 4},
                {10, 12}, {11, 13}, {12, 14}, {13, 7}, {14, 6}, {15, 0}, {16, 0}, {17, 0}};
    const QDateTime t(QDate(2026, 4, 2), QTime(1, 2, 3));
    for (const auto& r : rows) {
        const ztBatchedSql s = ZTLog::instance()->chAlarm(r.alarmType, channel, t);
        if (!r.subType) {
            EXPECT_TRUE(s.sql.isEmpty()) << r.alarmType;
            // An unlogged type has no values to look at, so the indexed checks below must be
            // skipped.
            continue;
        }
        // Values: user, group, device, channel, time, sub type, content, comment.
        ASSERT_EQ(s.values.size(), 8) << r.alarmType;
        EXPECT_EQ(s.values[5].toInt(), r.subType) << r.alarmType;
        // For channel alarms the sub type is stored twice, as LogType and as Content, which is why
        // the rows of the first test read 3|3.
        EXPECT_EQ(s.values[6].toInt(), r.subType) << r.alarmType;
        EXPECT_EQ(s.values[4].toString(), "2026-04-02 01:02:03");
    }
    // Levels: 1 user, 2 group, 4 device, 5 channel; others write nothing.
    ZTAlarmLog log;
    for (int level : {1, 2, 4, 5, 3, 0, 6}) {
        // The cast lets numbers such as 0, 3 and 6 through, to show that they end in an empty
        // statement instead of a partly filled one.
        log.logLevel = ZTLogBaseClass::LogLevel(level);
        const ztBatchedSql s = ZTAlarmLogTable::getAddStr(log);
        // Each step from user to group, device and channel binds one value more, from 5 up to 8.
        const int expected = level == 1 ? 5 : level == 2 ? 6 : level == 4 ? 7 : level == 5 ? 8 : 0;
        EXPECT_EQ(s.values.size(), expected) << level;
        EXPECT_EQ(s.sql.isEmpty(), expected == 0) << level;
    }
}

TEST_F(LogWriteTest, QuotesAndSqlLikeTextsComeBackExactly)
{
    const QString nasty = "O'Brien \"x\"; DROP TABLE TOperationLog; --";
    // The names are changed on the live objects only, so the rows below show that the log takes
    // them from there at the time of the call. Each object gets its own text, which would reveal a
    // mix-up.
    device->m_Name = nasty;
    group->m_name = "g'); DELETE FROM TAlarmLog; --";
    channel->m_name = "ch ' OR '1'='1";
    ZTLog* log = ZTLog::instance();
    log->AddDeviceOperation(device);
    log->StartNetworkPreviewOperation(channel);
    log->AddUserAccountOperation(nasty);
    log->addAlarmLog_dev(device, ZTAlarmLog::Alarm_Device, QDateTime::currentDateTime(), nasty);
    ClientDatabases::flush();
    // Two operation rows exist, but the channel's row has an empty device name, and trimming drops
    // its blank line.
    EXPECT_EQ(rows("TOperationLog", "DeviceName"), nasty);
    // Both the device row and the channel row carry the group name, so it appears twice.
    EXPECT_EQ(rows("TOperationLog", "GroupName"), QString("g'); DELETE FROM TAlarmLog; --\ng'); DELETE FROM TAlarmLog; --"));
    EXPECT_EQ(rows("TOperationLog", "ChannelName").trimmed(), "ch ' OR '1'='1");
    EXPECT_EQ(rows("TSystemLog", "Comment"), LoadStringFromID(710) + ": " + nasty);
    EXPECT_EQ(rows("TAlarmLog", "Comment"), nasty);

    // And through the searches.
    logtest::LogReceiver r;
    QList<ztChannelData*> none;
    // The entry points take no time argument, so a day on either side leaves room for the rows
    // just written.
    const QDateTime from = QDateTime::currentDateTime().addDays(-1), to = QDateTime::currentDateTime().addDays(1);
    log->getLogs(nullptr, none, false, 1, from, to, 1, &r); // operation: devices
    // The answer arrives as an event, so the loop has to run before the records can be read.
    ASSERT_TRUE(r.wait());
    // The preview row written above belongs to a channel and must not turn up in the device
    // search.
    ASSERT_EQ(r.logs.size(), 1);
    EXPECT_EQ(r.logs[0]->deviceName, nasty);
    EXPECT_EQ(r.logs[0]->contentText, "admin: " + LoadStringFromID(690) + nasty);
    // The receiver appends to its list, so without this the next search would end up with two
    // records.
    r.clear();
    log->getLogs(nullptr, none, false, 0, from, to, 0, &r); // alarm: all
    ASSERT_TRUE(r.wait());
    ASSERT_EQ(r.logs.size(), 1);
    EXPECT_EQ(r.logs[0]->contentText, nasty);
    EXPECT_EQ(r.logs[0]->typeText, LoadStringFromID(1243));
}

// Covers the path that bypasses the batch: the row must be readable straight after the call, and
// the return value tells whether it was written.
TEST_F(LogWriteTest, ALogSearchsOwnOperationRowIsWrittenAtOnce)
{
    ZTOperationLog log;
    log.userId = admin;
    log.userName = "admin";
    log.happenTime = "2026-04-02 10:00:00";
    log.subType = ZTOperationLog::Op_LogSearch;
    log.manner = ZTOperationLog::SetOrControl;
    EXPECT_TRUE(ZTOperationLogTable().addOperationLog(log, ZTLogBaseClass::UserLevel));
    EXPECT_EQ(rows("TOperationLog", "LogType || '|' || Content"), "10|5") << "no batch flush needed";
    // Device-login mode must refuse both the immediate path and, with Op_Device below, an ordinary
    // operation.
    Model_ServiceLocator::zt_nLoginType = 1;
    EXPECT_FALSE(ZTOperationLogTable().addOperationLog(log, ZTLogBaseClass::UserLevel));
    log.subType = ZTOperationLog::Op_Device;
    EXPECT_FALSE(ZTOperationLogTable().addOperationLog(log, ZTLogBaseClass::UserLevel));
    // The mode is static and would otherwise carry over into later tests of the same process.
    Model_ServiceLocator::zt_nLoginType = 0;
    // Brings out a refused record that had been queued after all; the count must stay at the one
    // row from the start.
    ClientDatabases::flush();
    EXPECT_EQ(rows("TOperationLog", "count(*)"), "1");
}
