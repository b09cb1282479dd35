// The alarm linkage: the linkage entry by type and intelligent bit, the
// device-time replies, and against a simulated recorder in device-login
// mode the alarm recording with its index row (sqlite3, ffprobe), a
// recording that cannot start, the snapshots (one per channel at a time,
// a refused one), the removal of a device or a channel while its snapshot
// runs, a device leaving while its device-time queries wait, and the
// device's JSON alarm texts.
#include "inprocess_test.h"

#include "alarm_tablemodel.h"
#include "deviceiteminfo.h"
#include "devmsgdistributor.h"
#include "local_database.h"
#include "model_servicelocator.h"
#include "popup_spy.h"
#include "sim_devlogin_device.h"
#include "zt_devsim/devsim.h"
#include "ztdevbase.h"
#include "zt_devsim/features.h"
#include "zt_devsim/profiles.h"
#include "ztappsettings.h"
#include "ztchannelalarm.h"
#include "ztchanneldata.h"
#include "ztdevparamwrap.h"
#include "ztlocalalarmrecordfileinfotable.h"
#include "ztremotelogobj.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>
#include <QElapsedTimer>
#include <QTimer>

#include <gtest/gtest.h>

#include <ostream>

// Texts in failure messages as text.
inline void PrintTo(const QString& s, std::ostream* os)
{
    *os << '"' << s.toStdString() << '"';
}

namespace {

AlarmCache report(int type, quint64 channel, int status)
{
    AlarmCache c;
    c.type = type;
    c.channelNo = channel;
    c.status = status;
    c.time = ZTDevParamWrap::packDateTime(QDateTime::currentDateTime());
    return c;
}

ZTChannelAlarmConfig* link(quint64 channelId, int type, bool record, bool capture, int bits = 0)
{
    auto* c = new ZTChannelAlarmConfig(channelId, type);
    c->TriggerRecord = record;
    c->TriggerCapture = capture;
    c->IntelligentBit = bits;
    ztChannelAlarm store;
    store.addAlarmConfigs(c);
    return c;
}

QString ffprobeCodec(const QString& path)
{
    QProcess probe;
    probe.start(QStringLiteral("ffprobe"), {QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-select_streams"),
                                            QStringLiteral("v:0"), QStringLiteral("-show_entries"),
                                            QStringLiteral("stream=codec_name"), QStringLiteral("-of"),
                                            QStringLiteral("csv=p=0"), path});
    if (!probe.waitForFinished(30000) || probe.exitCode() != 0)
        return QStringLiteral("error: ") + QString::fromUtf8(probe.readAllStandardError());
    return QString::fromUtf8(probe.readAllStandardOutput()).trimmed();
}

} // namespace

TEST(AlarmLinkageEntry, ByTypeAndIntelligentBit)
{
    ztChannelAlarm::clearAlarmConfig();
    const quint64 ch = 9001;
    ZTChannelAlarmConfig* motion = link(ch, 0, true, false);
    ZTChannelAlarmConfig* pir = link(ch, 8, false, true);
    ZTChannelAlarmConfig* offline = link(ch, 17, false, false);
    ZTChannelAlarmConfig* smart = link(ch, 4, false, false, 2); // bit 1 only: line crossing
    link(ch, 9, true, true); // video hidden never links, whatever the store holds
    const struct {
        int type;
        ZTChannelAlarmConfig* expected;
    } cases[] = {
        {0, motion}, {1, nullptr}, {2, nullptr}, {8, pir},     {17, offline}, {6, smart},    {4, nullptr},
        {5, nullptr}, {7, nullptr}, {10, nullptr}, {11, nullptr}, {12, nullptr}, {3, nullptr}, {9, nullptr},
        {13, nullptr}, {14, nullptr}, {16, nullptr},
    };
    for (const auto& c : cases)
        EXPECT_EQ(alarm_tablemodel::linkageFor(ch, c.type), c.expected) << "type " << c.type;
    EXPECT_EQ(alarm_tablemodel::linkageFor(ch + 1, 0), nullptr) << "another channel";

    // Bit 0 serves types 4 and 5; a later entry replaces the earlier one.
    ZTChannelAlarmConfig* smart2 = link(ch, 4, false, false, 1 | 32);
    EXPECT_EQ(alarm_tablemodel::linkageFor(ch, 4), smart2);
    EXPECT_EQ(alarm_tablemodel::linkageFor(ch, 5), smart2);
    EXPECT_EQ(alarm_tablemodel::linkageFor(ch, 12), smart2);
    EXPECT_EQ(alarm_tablemodel::linkageFor(ch, 6), nullptr);
    ztChannelAlarm::clearAlarmConfig();
    delete smart;
    EXPECT_EQ(alarm_tablemodel::linkageFor(ch, 0), nullptr);
}

class AlarmLinkage : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(local.ok());
        ASSERT_TRUE(folder.isValid());
        ztChannelAlarm::clearAlarmConfig();
        auto* s = ZTAppSettingItemBase::settings();
        s->setValue(QStringLiteral("file-device/video"), folder.path() + QStringLiteral("/video"));
        s->setValue(QStringLiteral("file-device/picture"), folder.path() + QStringLiteral("/picture"));
        ZTAppSettingItemBase::settings()->setValue(QStringLiteral("file/RecordType"), 2);
        sim.device()->setParent(nullptr);
        ASSERT_TRUE(sim.online());
        dev = sim.device();
        ch = dev->m_Channels.value(0);
        ASSERT_NE(ch, nullptr);
        ch->m_id = 7701;
        table = alarm_tablemodel::getATModel();
        ASSERT_TRUE(table);
        table->clearList();
    }
    void TearDown() override
    {
        if (table && dev)
            table->processDelRealDev(dev, true);
        sim.sim().features().clear_scripts();
        table->clearList();
        ztChannelAlarm::clearAlarmConfig();
        ZTAppSettingItemBase::settings()->remove(QStringLiteral("file/RecordType"));
        ZTAppSettingItemBase::settings()->remove(QStringLiteral("file-device/video"));
        ZTAppSettingItemBase::settings()->remove(QStringLiteral("file-device/picture"));
    }
    AlarmItemPtr add(int type, int status)
    {
        ztBatchedSql log;
        const int before = table->items().size();
        table->addAlarm(dev, report(type, 0, status), log);
        return table->items().size() > before ? table->items().last() : AlarmItemPtr();
    }
    QString sql(const QString& s) const { return local.sqlite3(s).trimmed(); }
    QString alarmRows() const
    {
        const QString tables = sql(QStringLiteral(
            "select name from sqlite_master where type='table' and name like 'TLocalAlarmRecordFileInfo_%';"));
        if (tables.isEmpty())
            return QString();
        return sql(QStringLiteral("select ChannelId, filePath, AlarmType, StartTime is not null, EndTime is not null "
                                  "from %1;")
                       .arg(tables.split(QLatin1Char('\n')).first()));
    }

    zt_fake::LocalDatabase local{clienttest::appDir()};
    QTemporaryDir folder;
    zt_fake::SimDevLoginDevice sim{"login-nvr8", [](zt_devsim::Profile& p) {
                                       p.config.media = zt_devsim::MediaKind::H264;
                                       p.config.media_kbps = 400;
                                   }};
    DeviceIteminfo* dev = nullptr;
    ztChannelData* ch = nullptr;
    alarm_tablemodel* table = nullptr;
};

TEST_F(AlarmLinkage, TwoAlarmsShareOneRecordingThatEndsWithItsIndexRow)
{
    link(ch->m_id, 0, true, false);
    link(ch->m_id, 1, true, false);
    const AlarmItemPtr motion = add(0, 1);
    ASSERT_TRUE(motion);
    ASSERT_TRUE(table->isRecording(ch));
    const QString file = table->recordFile(ch);
    EXPECT_TRUE(file.startsWith(folder.path() + QStringLiteral("/video/"))) << file.toStdString();
    const AlarmItemPtr input = add(1, 1);
    ASSERT_TRUE(input);
    EXPECT_EQ(table->recordFile(ch), file) << "the second alarm joins the running recording";
    for (const AlarmItemPtr& item : {motion, input}) {
        EXPECT_TRUE(item->hasRecord);
        EXPECT_EQ(item->recordPath, file);
    }
    EXPECT_TRUE(alarmRows().startsWith(QStringLiteral("7701|%1|").arg(file)))
        << "the row is written as it starts: " << alarmRows().toStdString();
    EXPECT_TRUE(alarmRows().endsWith(QStringLiteral("|0"))) << "without an end yet";

    // The recording ends after its length (scaled), once, and its index row
    // gets both ends.
    ASSERT_TRUE(clienttest::waitFor([&] { return !table->isRecording(ch); }, 20000));
    ASSERT_TRUE(clienttest::waitFor([&] { return alarmRows().endsWith(QStringLiteral("|1|1")); }, 20000));
    EXPECT_EQ(alarmRows().toStdString(), QStringLiteral("7701|%1|0|1|1").arg(file).toStdString());
    EXPECT_EQ(ch->m_nRecordStrategyId, 1000);
    EXPECT_EQ(ffprobeCodec(file), QStringLiteral("h264"));

    // A later alarm starts a new file.
    QTest::qWait(1100); // the file names carry seconds
    // The sweep (scaled) has ended both alarms by now.
    ASSERT_TRUE(clienttest::waitFor([&] { return table->activeCount() == 0; }, 5000));
    ASSERT_TRUE(add(0, 1));
    ASSERT_TRUE(table->isRecording(ch));
    EXPECT_NE(table->recordFile(ch), file);
}

TEST_F(AlarmLinkage, ARecordingThatCannotStartShowsItsText)
{
    link(ch->m_id, 0, true, false);
    // The record folder lies below a file: no file can be made.
    QFile blocker(folder.path() + QStringLiteral("/blocker"));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    ZTAppSettingItemBase::settings()->setValue(QStringLiteral("file-device/video"), blocker.fileName());
    zt_fake::PopupSpy popups;
    const AlarmItemPtr motion = add(0, 1);
    ASSERT_TRUE(motion);
    EXPECT_TRUE(popups.showedText(7));
    EXPECT_TRUE(motion->hasRecord);
    EXPECT_TRUE(motion->recordDone) << "the row says the recording failed";
    EXPECT_TRUE(motion->recordPath.isEmpty());
    EXPECT_FALSE(table->isRecording(ch));
    EXPECT_FALSE(Model_ServiceLocator::getAlarmRecordFile()->pendingRecords.contains(ch->m_id)) << "no index row";
}

TEST_F(AlarmLinkage, OneSnapshotPerChannelAtATimeAndARefusedOneShowsNoFile)
{
    link(ch->m_id, 0, false, true);
    link(ch->m_id, 1, false, true);
    // The second alarm comes long before the device could have answered.
    const AlarmItemPtr motion = add(0, 1);
    ASSERT_TRUE(motion);
    EXPECT_EQ(table->snapshotTasks(), 1);
    const AlarmItemPtr input = add(1, 1);
    ASSERT_TRUE(input);
    EXPECT_EQ(table->snapshotTasks(), 1) << "the channel's snapshot is queued or running";
    ASSERT_TRUE(clienttest::waitFor([&] { return motion->hasCapture; }, 20000));
    EXPECT_FALSE(input->hasCapture) << "the second alarm took no snapshot";
    EXPECT_EQ(sim.sim().features().snapshots().size(), 1u);
    ASSERT_FALSE(motion->capturePath.isEmpty());
    EXPECT_TRUE(motion->capturePath.endsWith(QStringLiteral(".jpg")));
    EXPECT_EQ(ffprobeCodec(motion->capturePath), QStringLiteral("mjpeg"));
    ASSERT_TRUE(clienttest::waitFor([&] { return table->snapshotTasks() == 0; }, 5000));

    // Refused by the device: a result without a file.
    sim.sim().features().refuse_snapshots(1);
    ASSERT_TRUE(clienttest::waitFor([&] { return table->activeCount() == 0; }, 5000));
    const AlarmItemPtr again = add(0, 1);
    ASSERT_TRUE(again);
    ASSERT_TRUE(clienttest::waitFor([&] { return again->hasCapture; }, 20000));
    EXPECT_TRUE(again->capturePath.isEmpty());
    sim.sim().features().refuse_snapshots(0);
    // The device saw one request per alarm that took a snapshot.
    EXPECT_EQ(sim.sim().features().snapshot_log(),
              (std::vector<std::string>{"snapshot ch=0 http=0 result=0", "snapshot ch=0 http=0 result=1"}));
}

TEST_F(AlarmLinkage, RemovalStopsEverythingWritesThePendingRowAndKeepsTheEventLoopRunning)
{
    link(ch->m_id, 0, true, true);
    // A device that never answers: the snapshot runs until the (scaled)
    // time-out of the network SDK.
    zt_devsim::Script silent;
    silent.silent = true;
    sim.sim().features().script(306, silent);
    const AlarmItemPtr motion = add(0, 1);
    ASSERT_TRUE(motion);
    ASSERT_TRUE(table->isRecording(ch));
    const QString file = table->recordFile(ch);
    ASSERT_TRUE(clienttest::waitFor([&] { return sim.sim().features().snapshots().size() == 1u; }, 10000))
        << "the snapshot runs";
    table->clearList();
    EXPECT_EQ(table->items().size(), 0);

    QElapsedTimer clock;
    clock.start();
    table->processDelRealDev(dev, false);
    // The running snapshot holds the device's facade: the removal does not
    // wait for it (only a moment for the clock's answer).
    EXPECT_LT(clock.elapsed(), 2000);
    EXPECT_FALSE(table->hasProcess(ch));
    EXPECT_EQ(alarmRows().toStdString(), QStringLiteral("7701|%1|0|1|1").arg(file).toStdString()) << "the stopped recording's row is written";
    // The device leaves under the running snapshot: it ends with its status.
    dev->logout();
    ASSERT_TRUE(clienttest::waitFor([&] { return motion->hasCapture; }, 20000)) << "the cleared item lived on";
    EXPECT_TRUE(clienttest::waitFor([&] { return table->snapshotTasks() == 0; }, 5000));
    EXPECT_TRUE(clienttest::waitFor([] { return devBase::heldAfterDestroy() == 0; }, 20000));
}

// A channel leaves the tree while its snapshot runs on a device that never
// answers: the removal returns at once (it waited without bound), the
// running snapshot ends on its own with its item, and a new alarm of a
// channel at the same address takes a snapshot of its own meanwhile.
TEST_F(AlarmLinkage, AChannelLeavingUnderItsRunningSnapshotReturnsAtOnce)
{
    link(ch->m_id, 0, false, true);
    link(ch->m_id, 1, false, true);
    zt_devsim::Script silent;
    silent.silent = true;
    sim.sim().features().script(306, silent);
    const AlarmItemPtr motion = add(0, 1);
    ASSERT_TRUE(motion);
    ASSERT_TRUE(clienttest::waitFor([&] { return sim.sim().features().snapshots().size() == 1u; }, 10000))
        << "the snapshot runs";
    QElapsedTimer clock;
    clock.start();
    table->processDelGroupChannel(ch);
    EXPECT_LT(clock.elapsed(), 1000) << "the removal waited for the running snapshot";
    EXPECT_EQ(table->snapshotTasks(), 0) << "the channel's snapshot is forgotten";
    EXPECT_FALSE(motion->hasCapture);
    // The same address again: its own snapshot, not refused as the old one's.
    sim.sim().features().clear_scripts();
    const AlarmItemPtr input = add(1, 1);
    ASSERT_TRUE(input);
    EXPECT_EQ(table->snapshotTasks(), 1);
    ASSERT_TRUE(clienttest::waitFor([&] { return motion->hasCapture; }, 30000)) << "the old snapshot ended";
    EXPECT_TRUE(motion->capturePath.isEmpty());
    ASSERT_TRUE(clienttest::waitFor([&] { return input->hasCapture; }, 30000)) << "the new one ran after it";
    EXPECT_FALSE(input->capturePath.isEmpty());
    EXPECT_TRUE(clienttest::waitFor([&] { return table->snapshotTasks() == 0; }, 5000));
}

namespace {
enum class Leave { Logout, Edit, Delete };
}

// The client writes an alarm recording's file, so the computer's clock
// dates its row, never the recorder's (the simulated one says 17 May, 09:41:07,
// and answers slowly). The device is logged out, edited or deleted while
// two recordings run: the leave returns at once and both rows have both ends,
// the start when the recording began, the end when it stopped.
class AlarmRecordTimes : public AlarmLinkage
{
protected:
    QDateTime column(const QString& file, const char* name) const
    {
        QDateTime t = QDateTime::fromString(
            sql(QStringLiteral("select %1 from %2 where filePath = '%3';").arg(QLatin1String(name), dayTable(file), file)),
            QStringLiteral("yyyyMMdd hh:mm:ss"));
        t.setTimeSpec(Qt::UTC);
        return t;
    }
    QString dayTable(const QString& file) const { return ZTLocalAlarmRecordFileInfoTable().getTableName(file); }

    void leaveWhileRecording(Leave how)
    {
        ztChannelData* second = dev->m_Channels.value(1);
        ASSERT_NE(second, nullptr);
        second->m_id = 7702;
        link(ch->m_id, 0, true, false);
        link(second->m_id, 0, true, false);
        zt_devsim::Script slow;
        slow.delay_ms = 5000;
        for (uint16_t type : {uint16_t(211), uint16_t(216), uint16_t(217)})
            sim.sim().features().script(type, slow);
        const QDateTime before = QDateTime::currentDateTimeUtc().addSecs(-1);
        ASSERT_TRUE(add(0, 1));
        ztBatchedSql log;
        table->addAlarm(dev, report(0, 1, 1), log);
        ASSERT_TRUE(table->isRecording(ch));
        ASSERT_TRUE(table->isRecording(second));
        const QStringList files{table->recordFile(ch), table->recordFile(second)};
        for (const QString& file : files)
            EXPECT_TRUE(column(file, "StartTime").isValid()) << "dated as it starts: " << file.toStdString();
        ASSERT_TRUE(clienttest::waitFor([&] { return QFileInfo(files.at(1)).size() > 0; }, 10000));
        QElapsedTimer clock;
        clock.start();
        // As the device list does before a logout, an edit or a delete.
        table->processDelRealDev(dev, how != Leave::Delete);
        dev->logout();
        if (how == Leave::Edit)
            dev->login(false, true, QString());
        EXPECT_LT(clock.elapsed(), 2000) << "the way out waited for the device";
        const QDateTime after = QDateTime::currentDateTimeUtc().addSecs(1);
        EXPECT_TRUE(clienttest::waitFor([] { return devBase::heldAfterDestroy() == 0; }, 20000));
        sim.sim().features().clear_scripts();
        const QString rows = alarmRows();
        for (const QString& file : files) {
            EXPECT_TRUE(rows.contains(file + QStringLiteral("|0|1|1"))) << rows.toStdString();
            const QDateTime start = column(file, "StartTime"), end = column(file, "EndTime");
            EXPECT_GE(start, before) << file.toStdString();
            EXPECT_LE(end, after) << file.toStdString();
            EXPECT_LE(start, end) << file.toStdString();
        }
        if (how == Leave::Edit) {
            EXPECT_TRUE(sim.online());
        }
    }
};

TEST_F(AlarmRecordTimes, TheDeviceLoggedOutWhileItRecords)
{
    leaveWhileRecording(Leave::Logout);
}

TEST_F(AlarmRecordTimes, TheDeviceEditedWhileItRecords)
{
    leaveWhileRecording(Leave::Edit);
}

TEST_F(AlarmRecordTimes, TheDeviceDeletedWhileItRecords)
{
    leaveWhileRecording(Leave::Delete);
}

// A recording that ends at its length on a recorder whose clock says
// another day: the row spans the recording on the computer's clock.
TEST_F(AlarmRecordTimes, ARecordingThatEndsAtItsLengthSpansItOnTheComputersClock)
{
    link(ch->m_id, 0, true, false);
    const QDateTime before = QDateTime::currentDateTimeUtc().addSecs(-1);
    ASSERT_TRUE(add(0, 1));
    const QString file = table->recordFile(ch);
    ASSERT_FALSE(file.isEmpty());
    ASSERT_TRUE(clienttest::waitFor([&] { return !table->isRecording(ch); }, 20000));
    ASSERT_TRUE(clienttest::waitFor([&] { return alarmRows().endsWith(QStringLiteral("|1|1")); }, 20000));
    const QDateTime after = QDateTime::currentDateTimeUtc().addSecs(1);
    const QDateTime start = column(file, "StartTime"), end = column(file, "EndTime");
    EXPECT_GE(start, before);
    EXPECT_LE(end, after);
    EXPECT_GE(start.msecsTo(end), alarm_tablemodel::recordLengthMs() - 1000);
}

// JSON alarm texts as the device sends them (report 287): with and without
// "logInfo", each with and without its terminating zero; a log entry shows
// its time and operation either way.
TEST_F(AlarmLinkage, JsonAlarmTextsFromTheDeviceWithAndWithoutLogInfo)
{
    const std::string withInfo = R"({"logInfo":{"MainType":0,"SubType":8,"Operation":19}})";
    const std::string without = R"({"alarmInfo":{"channel":0}})";
    const struct {
        const std::string& text;
        bool zero;
    } sent[] = {{withInfo, false}, {withInfo, true}, {without, false}, {without, true}};
    for (const auto& s : sent)
        ASSERT_EQ(sim.sim().report_json_alarm(s.text, s.zero), 1);
    ASSERT_TRUE(clienttest::waitFor([&] { return table->items().size() == 4; }, 10000));
    const QList<AlarmItemPtr> items = table->items();
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        const AlarmItemPtr& item = items.at(i);
        EXPECT_EQ(item->type, int(ALARM_JSON));
        const bool log = i < 2;
        EXPECT_EQ(item->dateTime.isValid(), log);
        EXPECT_EQ(item->content, log ? ZTRemoteLogObj::getOpert(19) : QString());
    }
    EXPECT_FALSE(ZTRemoteLogObj::getOpert(19).isEmpty());
}
