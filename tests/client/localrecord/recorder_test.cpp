// The local recorder against a simulated recorder on loopback: plan cells at
// the week's edges, file names, the status codes of a pass, a real recording
// through the player switched by minutes and at midnight (rows read back with
// sqlite3, files with ffprobe), the record-type-1 strategy, a deleted
// channel and a wireless kit that is never recorded; a recording across a
// daylight-saving change from a device whose clock stands just before it.
#include "local_record_fixture.h"

#include "deviceiteminfo.h"
#include "fake_devices.h"
#include "localrecoperatmodel.h"
#include "localrecordschedulemodelmng.h"
#include "localrecshowmodel.h"
#include "model_servicelocator.h"
#include "sim_devlogin_device.h"
#include "zt_devsim/profiles.h"
#include "ztdevevents.h"
#include "ztappsettings.h"
#include "ztdevparamwrap.h"
#include "ztlocalrecordfileinfosmng.h"
#include "ztlocalrecordoperator.h"
#include "ztlocalrecordstrategy.h"
#include "popup_spy.h"
#include "repairrecfile.h"
#include "zt_small_disk.h"
#include "cxmllanguage.h"
#include "ztfileworker.h"
#include "ztlocaldiskmng.h"
#include "ztlocalrecdiskmodel.h"
#include "filesearch.h"
#include "ztdev.h"
#include "ztdevbase.h"
#include "ZTPlay.h"
#include "zttimescale.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMutexLocker>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <QTimeZone>

#include <atomic>
#include <cstdio>
#include <ctime>

#include <sys/stat.h>

namespace {

// Seconds of media ffprobe reads in a file, -1 when it cannot read it.
double probeSeconds(const QString& path)
{
    QProcess probe;
    probe.start(QStringLiteral("ffprobe"), {QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-show_entries"),
                                            QStringLiteral("format=duration"), QStringLiteral("-of"),
                                            QStringLiteral("csv=p=0"), path});
    if (!probe.waitForFinished(30000) || probe.exitCode() != 0) {
        ADD_FAILURE() << "ffprobe: " << probe.readAllStandardError().toStdString();
        return -1;
    }
    bool ok = false;
    const QString out = QString::fromUtf8(probe.readAllStandardOutput()).trimmed();
    const double d = out.toDouble(&ok);
    if (!ok)
        ADD_FAILURE() << "ffprobe read: " << out.toStdString();
    return ok ? d : -1;
}

// The disk model's folders replaced by `path` alone, kept `reserve` bytes
// free, with overwrite on (as by default); all undone when it goes.
class OnlySaveFolder
{
public:
    OnlySaveFolder(const QString& path, quint64 reserve)
    {
        ZTAppSettingItemBase::settings()->setValue(QStringLiteral("localRecord/overwriteIndex"), 0);
        {
            QMutexLocker lock(&ztLocalRecDiskModel::s_localSaveMutex);
            QList<ZTSavePathInfo*>& recs = ztLocalRecDiskModel::getInstance()->records();
            qDeleteAll(recs);
            recs.clear();
            auto* r = new ZTSavePathInfo;
            r->path = path;
            r->status = 2;
            r->reserve = reserve;
            recs.append(r);
        }
        ztLocalDiskMng::getInstance()->resetState();
    }
    ~OnlySaveFolder()
    {
        ZTAppSettingItemBase::settings()->remove(QStringLiteral("localRecord/overwriteIndex"));
        QMutexLocker lock(&ztLocalRecDiskModel::s_localSaveMutex);
        qDeleteAll(ztLocalRecDiskModel::getInstance()->records());
        ztLocalRecDiskModel::getInstance()->records().clear();
        ztLocalDiskMng::getInstance()->resetState();
    }
    OnlySaveFolder(const OnlySaveFolder&) = delete;
    OnlySaveFolder& operator=(const OnlySaveFolder&) = delete;
};

} // namespace

TEST(RecorderPlan, CellsAtTheWeekEdges)
{
    struct Case {
        QDateTime t;
        int cell;
    } cases[] = {
        {QDateTime(QDate(2024, 3, 10), QTime(23, 29, 59)), 46}, // Sunday
        {QDateTime(QDate(2024, 3, 10), QTime(23, 30, 0)), 47},
        {QDateTime(QDate(2024, 3, 11), QTime(0, 0)), 48},       // Monday
        {QDateTime(QDate(2024, 3, 16), QTime(0, 30)), 289},     // Saturday
        {QDateTime(QDate(2024, 3, 16), QTime(23, 59, 59)), 335},
        {QDateTime(QDate(2024, 3, 10), QTime(0, 0)), 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ZTLocalRecordOperator::planCell(c.t), c.cell) << c.t.toString().toStdString();
}

TEST(RecorderFiles, EndTimeFromTheFileTimeReply)
{
    QDateTime end;
    const qint64 ms = QDateTime(QDate(2024, 3, 14), QTime(9, 30), Qt::UTC).toMSecsSinceEpoch();
    EXPECT_TRUE(ZTLocalRecordOperator::endTimeFromReply(
        QStringLiteral("{\"end time millisecond\": %1}").arg(ms).toUtf8(), end)) << "the milliseconds alone serve";
    EXPECT_EQ(end.toMSecsSinceEpoch(), ms);
    EXPECT_TRUE(ZTLocalRecordOperator::endTimeFromReply("{\"end time\": \"2024-03-14 09:30:00\"}", end));
    EXPECT_EQ(end.toUTC(), QDateTime(QDate(2024, 3, 14), QTime(9, 30), Qt::UTC));
    for (const char* bad : {"", "[]", "{\"end time\": \"yesterday\"}", "{}"})
        EXPECT_FALSE(ZTLocalRecordOperator::endTimeFromReply(bad, end)) << bad;
}

class Recorder : public LocalRecordTest
{
protected:
    void SetUp() override
    {
        LocalRecordTest::SetUp();
        ZTAppSettingItemBase::settings()->setValue(QStringLiteral("file/RecordType"), 2);
        ztLocalRecDiskModel::getInstance(); // it hands its current folder to the table when made
        table()->setSavePath(records.path());
        mng()->init(nullptr);
        connect();
    }
    // Before the simulated device takes its channels away.
    void releaseChannels()
    {
        for (ztChannelData* c : added)
            recorder()->stopRecordForDelChannel(c);
        added.clear();
        last.clear();
    }
    struct Release {
        Recorder* t;
        ~Release() { t->releaseChannels(); }
    };
    void TearDown() override
    {
        QObject::disconnect(m_conn);
        releaseChannels();
        table()->setSavePath(QString());
        ZTAppSettingItemBase::settings()->remove(QStringLiteral("file/RecordType"));
    }

    static LocalRecOperatModel* table() { return LocalRecOperatModel::getLocalReModel(); }
    static ZTLocalRecordOperator* recorder() { return ZTLocalRecordOperator::getLocalRecOperator(); }
    localrecordscheduleModelMng* mng() const { return Model_ServiceLocator::getLocalRecSchMng(); }

    void connect()
    {
        m_conn = QObject::connect(recorder(), &ZTLocalRecordOperator::localRecordStatusChanegeReq, &owner,
                                  [this](ztChannelData* c, int s) { last[c] = s; }, Qt::DirectConnection);
    }

    ZTLocalRecordStrategy* strategy(int recordType, int switchMinutes, bool everyCell)
    {
        ZTLocalRecordStrategy* s = mng()->addRecordStratrgy(QStringLiteral("Plan-%1").arg(mng()->strategies().size() + 1));
        s->RecordType = recordType;
        s->switchFileTime = switchMinutes;
        s->LocalRecordStreamType = 0;
        for (int i = 0; i < 7 * 48; ++i)
            s->plan[i] = everyCell ? 1 : 0;
        mng()->SaveLocalRecordConfig(s);
        return s;
    }

    void schedule(ztChannelData* c, ZTLocalRecordStrategy* s)
    {
        c->m_nRecordStrategyId = int(s->ID);
        c->m_bPlanStart = true;
        c->m_nPlanChecked = 2;
        table()->insertNewRow(c, 10);
        added << c;
    }

    void pass()
    {
        QMutexLocker strategies(mng()->mutex());
        QMutexLocker rows(table()->mutex());
        recorder()->RecordScheManger();
    }

    RegistryServices services;
    QMap<ztChannelData*, int> last;
    QList<ztChannelData*> added;
    QMetaObject::Connection m_conn;
};

TEST_F(Recorder, FileNamesReplaceCharactersAndCarryTheVendorAndFormat)
{
    setNow(QDateTime(QDate(2024, 3, 14), QTime(9, 5, 30)));
    zt_fake::FakeDevices devices;
    struct Case {
        int vendor;
        const char* name;
        int format;
        const char* expect; // after the day folder; empty: no name
    } cases[] = {
        {0, "Gate: East", 2, "17_Gate_ East_20240314090530.mp4"},
        {0, "a/b:c", 0, "17_a_b_c_20240314090530.rf"},
        {0, "x\\*<>|\"\ny", 1, "17_x_______y_20240314090530.avi"},
        {1, "Cam", 2, "17_Cam_20240314090530_hik.mp4"},
        {2, "Cam", 2, "17_Cam_20240314090530_dh.mp4"},
        {3, "Cam", 2, "17_Cam_20240314090530.mp4"},
        {0, "Cam", 3, ""},
    };
    QList<DeviceIteminfo*> byVendor;
    for (int v = 0; v < 4; ++v) {
        zt_fake::DeviceSpec spec;
        spec.id = v + 1;
        spec.vendor = v;
        byVendor << devices.addDevice(spec);
    }
    ztChannelData* ch = devices.addChannel(17, byVendor.at(0), 0);
    for (const Case& c : cases) {
        ch->m_deviceId = quint64(byVendor.at(c.vendor)->m_ID);
        ch->m_name = QString::fromUtf8(c.name);
        ZTAppSettingItemBase::settings()->setValue(QStringLiteral("file/RecordType"), c.format);
        const QString got = ZTLocalRecordOperator::getFileName(ch, ZtClock::now(), records.path());
        if (!*c.expect) {
            EXPECT_TRUE(got.isEmpty()) << c.name;
        } else {
            EXPECT_EQ(got, records.path() + QStringLiteral("/20240314/") + QString::fromUtf8(c.expect)) << c.name;
        }
    }
    EXPECT_TRUE(QFileInfo(records.path() + QStringLiteral("/20240314")).isDir()) << "the day folder is made";
    {
        // A file of the same second is never the next recording's name (the
        // player would write over it).
        ch->m_deviceId = quint64(byVendor.at(0)->m_ID);
        ch->m_name = QStringLiteral("Cam");
        ZTAppSettingItemBase::settings()->setValue(QStringLiteral("file/RecordType"), 2);
        const QString day = records.path() + QStringLiteral("/20240314/");
        for (const char* taken : {"17_Cam_20240314090530.mp4", "17_Cam_20240314090531.mp4"}) {
            QFile f(day + QLatin1String(taken));
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        }
        EXPECT_EQ(ZTLocalRecordOperator::getFileName(ch, ZtClock::now(), records.path()),
                  day + QStringLiteral("17_Cam_20240314090532.mp4"));
    }
    EXPECT_TRUE(ZTLocalRecordOperator::getFileName(nullptr, ZtClock::now(), records.path()).isEmpty());
    EXPECT_TRUE(ZTLocalRecordOperator::getFileName(ch, ZtClock::now(), QString()).isEmpty()) << "no save path";
    QFile blocker(records.path() + QStringLiteral("/file"));
    blocker.open(QIODevice::WriteOnly);
    EXPECT_TRUE(ZTLocalRecordOperator::getFileName(ch, ZtClock::now(), blocker.fileName()).isEmpty())
        << "no day folder can be made below a file";
}

TEST_F(Recorder, RecordsSwitchesByMinutesAndAtMidnightAndClosesWithTimes)
{
    // Camera-like H.264 that ffprobe can read back.
    zt_fake::SimDevLoginDevice sim("login-nvr8", [](zt_devsim::Profile& p) {
        p.config.media = zt_devsim::MediaKind::H264;
        p.config.media_kbps = 400;
    });
    Release release{this};
    // The device of device-login mode outlives this test's registry.
    sim.device()->setParent(nullptr);
    ASSERT_TRUE(sim.online());
    ztChannelData* ch = sim.device()->m_Channels.value(0);
    ASSERT_NE(ch, nullptr);
    ch->m_id = 501;
    ZTLocalRecordStrategy* s = strategy(0, 30, true);
    schedule(ch, s);

    const QDateTime start(QDate(2024, 3, 14), QTime(23, 20, 5));
    setNow(start);
    pass();
    ASSERT_TRUE(recorder()->hasFile(ch)) << "status " << last.value(ch, -1);
    EXPECT_EQ(last.value(ch), 0);
    const QString first = recorder()->filePath(ch);
    EXPECT_TRUE(first.startsWith(records.path() + QStringLiteral("/20240314/501_")));
    const QString day1 = QStringLiteral("TLocalRecordFileInfo_20240314");
    EXPECT_EQ(sql(QStringLiteral("select count(*), EndTime is null from %1;").arg(day1)), QStringLiteral("1|1"))
        << "the row is there at once, without times";
    ASSERT_TRUE(clienttest::waitFor([&] { return QFileInfo(first + ".journal").exists() || QFileInfo(first).size() > 20000; }, 20000));
    QTest::qWait(2500);

    // Not yet 30 minutes (shortened by the time scale, as the passes are):
    // the same file.
    const qint64 switchSecs = ZtTimeScale::ms(30 * 60000) / 1000;
    setNow(start.addSecs(switchSecs - 1));
    pass();
    EXPECT_EQ(recorder()->filePath(ch), first);
    // 30 minutes: a new file on the same stream.
    setNow(start.addSecs(switchSecs));
    pass();
    const QString second = recorder()->filePath(ch);
    EXPECT_NE(second, first);
    EXPECT_EQ(sql(QStringLiteral("select count(*) from %1 where EndTime is not null and StartTime is not null;").arg(day1)),
              QStringLiteral("1"));
    EXPECT_GT(probeSeconds(first), 1.0) << first.toStdString();
    QTest::qWait(2500);

    // Past midnight: into the new day's folder and table.
    setNow(QDateTime(QDate(2024, 3, 15), QTime(0, 0, 3)));
    pass();
    const QString third = recorder()->filePath(ch);
    EXPECT_TRUE(third.startsWith(records.path() + QStringLiteral("/20240315/"))) << third.toStdString();
    EXPECT_EQ(sql(QStringLiteral("select count(*) from TLocalRecordFileInfo_20240315;")), QStringLiteral("1"));
    EXPECT_GT(probeSeconds(second), 1.0);
    QTest::qWait(2000);

    // A record-type-1 strategy closes the stream: status 8, the file gets its times.
    s->RecordType = 1;
    pass();
    EXPECT_EQ(last.value(ch), 8);
    EXPECT_FALSE(recorder()->hasStream(ch));
    EXPECT_FALSE(recorder()->hasFile(ch));
    EXPECT_EQ(sql(QStringLiteral("select count(*) from TLocalRecordFileInfo_20240315 where EndTime is not null;")),
              QStringLiteral("1"));
    EXPECT_GT(probeSeconds(third), 0.5);
    pass();
    EXPECT_EQ(last.value(ch), 8) << "on every pass";
    EXPECT_FALSE(recorder()->hasStream(ch));

    // Deleted: stops and leaves both tables.
    s->RecordType = 0;
    pass();
    ASSERT_TRUE(recorder()->hasFile(ch));
    LocalRecShowModel::getRecShowModel()->InsertRecChnInfo(ch);
    recorder()->stopRecordForDelChannel(ch);
    added.removeAll(ch);
    EXPECT_FALSE(recorder()->hasStream(ch));
    EXPECT_FALSE(LocalRecShowModel::getRecShowModel()->contains(ch));
    {
        QMutexLocker lock(table()->mutex());
        EXPECT_FALSE(table()->channels().contains(ch->m_id));
    }
    EXPECT_FALSE(ch->m_bPlanStart);
}

TEST_F(Recorder, StatusCodesOfAPass)
{
    zt_fake::SimDevLoginDevice sim("login-nvr8");
    Release release{this};
    // The device of device-login mode outlives this test's registry.
    sim.device()->setParent(nullptr);
    ASSERT_TRUE(sim.online());
    DeviceIteminfo* d = sim.device();
    ztChannelData* ch = d->m_Channels.value(1);
    ASSERT_NE(ch, nullptr);
    ch->m_id = 601;
    setNow(QDateTime(QDate(2024, 3, 14), QTime(10, 0)));
    ZTLocalRecordStrategy* every = strategy(0, 30, true);
    ZTLocalRecordStrategy* never = strategy(0, 30, false);
    schedule(ch, every);

    struct Case {
        const char* what;
        std::function<void()> set, undo;
        int status;
    } cases[] = {
        {"relay", [&] { d->m_RelayMode = 1; }, [&] { d->m_RelayMode = 0; }, 9},
        {"wireless", [&] { d->m_pParamWrap->m_bWireless = true; }, [&] { d->m_pParamWrap->m_bWireless = false; }, 11},
        {"relay while switched off", [&] { d->m_RelayMode = 1; ch->m_bPlanStart = false; },
         [&] { d->m_RelayMode = 0; ch->m_bPlanStart = true; }, 9},
        {"outside the plan", [&] { ch->m_nRecordStrategyId = int(never->ID); },
         [&] { ch->m_nRecordStrategyId = int(every->ID); }, 8},
        {"no strategy", [&] { ch->m_nRecordStrategyId = 4711; }, [&] { ch->m_nRecordStrategyId = int(every->ID); }, 8},
        {"no name (format 3)", [&] { ZTAppSettingItemBase::settings()->setValue(QStringLiteral("file/RecordType"), 3); },
         [&] { ZTAppSettingItemBase::settings()->setValue(QStringLiteral("file/RecordType"), 2); }, 6},
        {"no save path", [&] { table()->setSavePath(QString()); }, [&] { table()->setSavePath(records.path()); }, 6},
        {"channel offline", [&] { ch->m_chNo = 40; }, [&] { ch->m_chNo = 1; }, 3},
        {"recording", [] {}, [] {}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        last.remove(ch);
        c.set();
        pass();
        EXPECT_EQ(last.value(ch, -1), c.status);
        c.undo();
        {
            QMutexLocker lock(table()->mutex());
            recorder()->stopRecord(ch, 2, true, false);
            recorder()->removeChIdsMap(ch);
        }
    }
}

// A wireless kit's recorder, as the device reports itself at login: its
// channels are never recorded, on every pass, and no stream is opened.
TEST_F(Recorder, AWirelessKitIsNotRecorded)
{
    zt_fake::SimDevLoginDevice sim("login-kit");
    Release release{this};
    sim.device()->setParent(nullptr);
    ASSERT_TRUE(sim.online());
    ASSERT_TRUE(sim.device()->m_pParamWrap->isWirelessDev()) << "the kit's type words";
    // The registry keeps the device object of device-login mode, and a
    // product flag is never cleared by a later login: the next case must
    // not meet a kit.
    struct NotAKit {
        ZTDevParamWrap* w;
        ~NotAKit() { w->m_bWireless = false; }
    } notAKit{sim.device()->m_pParamWrap};
    setNow(QDateTime(QDate(2024, 3, 14), QTime(10, 0)));
    ZTLocalRecordStrategy* every = strategy(0, 30, true);
    QList<ztChannelData*> channels;
    for (int i = 0; i < 2; ++i) {
        ztChannelData* ch = sim.device()->m_Channels.value(i);
        ASSERT_NE(ch, nullptr);
        ch->m_id = 801 + i;
        schedule(ch, every);
        channels << ch;
    }
    for (int round = 0; round < 3; ++round) {
        last.clear();
        pass();
        for (ztChannelData* ch : channels) {
            EXPECT_EQ(last.value(ch, -1), 11) << "round " << round;
            EXPECT_FALSE(recorder()->hasStream(ch));
        }
    }
    QTest::qWait(500);
    EXPECT_TRUE(sim.sim().live_opens().empty()) << "the kit was asked for a stream";
}

// On the recorder's own worker: the schedule starts the channel at once, a
// folder change moves it into the new folder (still switched on), no folder
// left stops it with status 5 and message 1125, and Start/Stop from the table.
TEST_F(Recorder, TheWorkerFollowsFolderChangesAndStops)
{
    zt_fake::SimDevLoginDevice sim("login-nvr8");
    Release release{this};
    sim.device()->setParent(nullptr);
    ASSERT_TRUE(sim.online());
    ztChannelData* ch = sim.device()->m_Channels.value(2);
    ASSERT_NE(ch, nullptr);
    ch->m_id = 701;
    QObject::disconnect(m_conn);
    m_conn = QObject::connect(recorder(), &ZTLocalRecordOperator::localRecordStatusChanegeReq, &owner,
                              [this](ztChannelData* c, int s) { last[c] = s; }, Qt::QueuedConnection);
    ZTLocalRecordStrategy* s = strategy(0, 30, true);
    schedule(ch, s);
    const auto fileIn = [&](const QString& folder) {
        QMutexLocker lock(table()->mutex());
        return recorder()->hasFile(ch) && recorder()->filePath(ch).startsWith(folder + QLatin1Char('/'));
    };
    recorder()->RecordScheRun();
    struct StopWorker {
        ~StopWorker()
        {
            ZTLocalRecordOperator::m_pRecordThreadWrap->stopWork();
            clienttest::waitFor([] { return !ZTLocalRecordOperator::m_pRecordThreadWrap->isRunning(); }, 10000);
        }
    } stopWorker;
    ASSERT_TRUE(clienttest::waitFor([&] { return fileIn(records.path()); }, 20000)) << last.value(ch, -1);

    QTemporaryDir next;
    zt_fake::PopupSpy popups;
    emit ztLocalDiskMng::getInstance()->diskPathChange(next.path());
    ASSERT_TRUE(clienttest::waitFor([&] { return fileIn(next.path()); }, 20000))
        << "the channel goes on in the next folder";
    EXPECT_TRUE(ch->m_bPlanStart);
    EXPECT_EQ(table()->savePath(), next.path());

    QSignalSpy fullness(recorder(), &ZTLocalRecordOperator::diskFullChanged);
    const auto fullMessages = [&] {
        int n = 0;
        for (const zt_fake::PopupSpy::Shown& m : popups.shown())
            n += m.text == LoadStringFromID(1125) ? 1 : 0;
        return n;
    };
    emit ztLocalDiskMng::getInstance()->diskPathChange(QString());
    ASSERT_TRUE(clienttest::waitFor([&] { return last.value(ch) == 5; }, 20000));
    EXPECT_TRUE(ch->m_bPlanStart) << "no folder left: the channel still wants to record";
    EXPECT_TRUE(clienttest::waitFor([&] { return popups.showedText(1125); }, 5000));
    {
        QMutexLocker lock(table()->mutex());
        EXPECT_FALSE(recorder()->hasStream(ch));
        EXPECT_TRUE(recorder()->diskFull());
    }
    // Passes while every folder is full open nothing and say nothing more.
    last.remove(ch);
    for (int i = 0; i < 3; ++i)
        ZTLocalRecordOperator::m_pRecordThreadWrap->postWork([this] {
            QMutexLocker strategies(mng()->mutex());
            QMutexLocker rows(table()->mutex());
            recorder()->RecordScheManger();
        });
    ASSERT_TRUE(clienttest::waitFor([&] { return last.value(ch, -1) == 5; }, 20000));
    QTest::qWait(300);
    EXPECT_EQ(fullMessages(), 1) << "one message for the whole time";
    {
        QMutexLocker lock(table()->mutex());
        EXPECT_FALSE(recorder()->hasStream(ch));
    }
    // Room again: the channel resumes at once in the folder named.
    emit ztLocalDiskMng::getInstance()->diskPathChange(next.path());
    ASSERT_TRUE(clienttest::waitFor([&] { return fileIn(next.path()); }, 20000)) << "resumed by itself";
    EXPECT_TRUE(clienttest::waitFor([&] { return fullness.count() == 2; }, 5000));
    EXPECT_EQ(fullness.value(0).value(0).toBool(), true);
    EXPECT_EQ(fullness.value(1).value(0).toBool(), false);
    EXPECT_EQ(fullMessages(), 1);

    // Stop and start again from the page's table, then Stop: the file closes with its times.
    {
        QSignalSpy stopped(table(), &LocalRecOperatModel::StopRecordComplete);
        table()->StopCheckedRecord(false);
        ASSERT_TRUE(clienttest::waitFor([&] { return stopped.count() == 1; }, 20000));
    }
    table()->setSavePath(next.path());
    ch->m_nPlanChecked = 2;
    table()->StartCheckedRecord(next.path());
    ASSERT_TRUE(ch->m_bPlanStart);
    // The next pass is 10 s away: run one on the worker now.
    ZTLocalRecordOperator::m_pRecordThreadWrap->postWork([this] {
        QMutexLocker strategies(mng()->mutex());
        QMutexLocker rows(table()->mutex());
        recorder()->RecordScheManger();
    });
    ASSERT_TRUE(clienttest::waitFor([&] { return fileIn(next.path()); }, 20000));
    QSignalSpy stopped(table(), &LocalRecOperatModel::StopRecordComplete);
    table()->StopCheckedRecord(false);
    ASSERT_TRUE(clienttest::waitFor([&] { return stopped.count() == 1; }, 20000));
    EXPECT_FALSE(ch->m_bPlanStart);
    EXPECT_TRUE(clienttest::waitFor([&] { return last.value(ch) == 2; }, 5000));
    const QString day = QStringLiteral("TLocalRecordFileInfo_") + ZtClock::now().toString(QStringLiteral("yyyyMMdd"));
    EXPECT_EQ(sql(QStringLiteral("select count(*) from %1 where EndTime is null;").arg(day)), QStringLiteral("0"))
        << "every file of the day closed with its times";
}

// A record write that fails (full disk, drive gone) arrives as such and
// closes the file with its times: the row no longer shows recording, and the
// next pass starts a new file where the save path points now.
TEST_F(Recorder, AFailedWriteClosesTheFileWithItsTimes)
{
    zt_fake::SimDevLoginDevice sim("login-nvr8");
    Release release{this};
    sim.device()->setParent(nullptr);
    ASSERT_TRUE(sim.online());
    ztChannelData* ch = sim.device()->m_Channels.value(3);
    ASSERT_NE(ch, nullptr);
    ch->m_id = 801;
    QObject::disconnect(m_conn);
    m_conn = QObject::connect(recorder(), &ZTLocalRecordOperator::localRecordStatusChanegeReq, &owner,
                              [this](ztChannelData* c, int s) { last[c] = s; }, Qt::QueuedConnection);
    schedule(ch, strategy(0, 30, true));
    recorder()->RecordScheRun();
    struct StopWorker {
        ~StopWorker()
        {
            ZTLocalRecordOperator::m_pRecordThreadWrap->stopWork();
            clienttest::waitFor([] { return !ZTLocalRecordOperator::m_pRecordThreadWrap->isRunning(); }, 10000);
        }
    } stopWorker;
    const auto file = [&] {
        QMutexLocker lock(table()->mutex());
        return recorder()->hasFile(ch) ? recorder()->filePath(ch) : QString();
    };
    ASSERT_TRUE(clienttest::waitFor([&] { return !file().isEmpty(); }, 20000));
    const QString first = file();
    QTest::qWait(1500);
    // The disk manager points elsewhere by now (passes may come at any time).
    QTemporaryDir next;
    table()->setSavePath(next.path());
    QCoreApplication::postEvent(recorder(), new QDevDataEvent(DevEvent_Preview, "{\"status\":\"file write failed\"}", ch));
    ASSERT_TRUE(clienttest::waitFor([&] { return last.value(ch) == 10 || file() != first; }, 20000))
        << "the row leaves \"recording\"";
    const QString day = QStringLiteral("TLocalRecordFileInfo_") + QFileInfo(QFileInfo(first).path()).fileName();
    EXPECT_EQ(sql(QStringLiteral("select count(*) from %1 where EndTime is not null;").arg(day)), QStringLiteral("1"))
        << "closed with its times";
    {
        QMutexLocker lock(table()->mutex());
        EXPECT_TRUE(recorder()->hasStream(ch)) << "the stream stays for the next file";
    }
    EXPECT_NE(file(), first);
    // Passes until the new file starts (a start refused right after the
    // close is tried again on the next pass).
    bool started = false;
    for (int pass = 0; pass < 20 && !started; ++pass) {
        ZTLocalRecordOperator::m_pRecordThreadWrap->postWork([this] {
            QMutexLocker strategies(mng()->mutex());
            QMutexLocker rows(table()->mutex());
            recorder()->RecordScheManger();
        });
        started = clienttest::waitFor([&] { return file().startsWith(next.path() + QLatin1Char('/')); }, 1000);
    }
    ASSERT_TRUE(started) << "last status " << last.value(ch, -1) << ", stream " << recorder()->hasStream(ch);
    EXPECT_TRUE(clienttest::waitFor([&] { return last.value(ch, -1) == 0; }, 5000)) << "recording again";
}

// A scheduled recording from a camera whose clock is two hours ahead of
// this computer's: its row holds this computer's time of the recording (in
// the day table of that date), not the camera's stamps the file carries,
// and the player given the row reaches the frame written at a time of it.
TEST_F(Recorder, AScheduledRowTakesThisComputersClockOverACameraOffByHours)
{
    ZtClock::setClock(nullptr);
    const qint64 aheadUs = 2ll * 3600 * 1000000;
    zt_fake::SimDevLoginDevice sim("login-nvr8", [aheadUs](zt_devsim::Profile& p) {
        p.config.media = zt_devsim::MediaKind::H264;
        p.config.media_kbps = 400;
        p.config.live_clock_offset_us = aheadUs;
    });
    Release release{this};
    sim.device()->setParent(nullptr);
    ASSERT_TRUE(sim.online());
    ztChannelData* ch = sim.device()->m_Channels.value(0);
    ASSERT_NE(ch, nullptr);
    ch->m_id = 651;
    ZTLocalRecordStrategy* s = strategy(0, 30, true);
    schedule(ch, s);
    const QDateTime opened = QDateTime::currentDateTime();
    pass();
    ASSERT_TRUE(recorder()->hasFile(ch)) << "status " << last.value(ch, -1);
    const QString path = recorder()->filePath(ch);
    // Three seconds of the camera's frames.
    const quint64 from = quint64(QDateTime::currentMSecsSinceEpoch() * 1000 + aheadUs);
    ASSERT_TRUE(clienttest::waitFor([&] {
        for (const zt_devsim::LiveOpen& open : sim.sim().live_opens()) {
            const auto frames = sim.sim().sent_frames(open.stream);
            if (!frames.empty() && frames.back().time_us > from + 3000000)
                return true;
        }
        return false;
    }, 30000));
    s->RecordType = 1;
    pass();
    ASSERT_FALSE(recorder()->hasFile(ch));
    const QDateTime closed = QDateTime::currentDateTime();

    const QString day = opened.toString(QStringLiteral("yyyyMMdd"));
    const QString table = QStringLiteral("TLocalRecordFileInfo_") + day;
    const QStringList texts =
        sql(QStringLiteral("select ID, StartTime, EndTime from %1 where ChannelId = %2;").arg(table).arg(ch->m_id))
            .split(QLatin1Char('|'));
    ASSERT_EQ(texts.size(), 3) << texts.join('|').toStdString();
    ZTLocalRecordFileInfo row;
    ZTLocalRecordFileInfoTable().getRecordFileByID(table, texts[0].toULongLong(), row);
    ASSERT_TRUE(row.StartTime.isValid() && row.EndTime.isValid()) << texts.join('|').toStdString();
    EXPECT_GE(row.StartTime, opened.addSecs(-2)) << texts[1].toStdString();
    EXPECT_LE(row.EndTime, closed.addSecs(2)) << texts[2].toStdString();
    EXPECT_GE(row.StartTime.secsTo(row.EndTime), 2) << texts.join('|').toStdString();
    // The file keeps the camera's stamps, the span the row's.
    char reply[512] = {};
    ASSERT_EQ(devBase::getLocalPlayTime(0, path.toUtf8().constData(), reply, int(sizeof reply)), 0);
    const QJsonObject o = QJsonDocument::fromJson(QByteArray(reply)).object();
    const qint64 beginMs = qint64(o.value(QStringLiteral("begin time millisecond")).toDouble());
    const qint64 endMs = qint64(o.value(QStringLiteral("end time millisecond")).toDouble());
    const qint64 rowBeginMs = qint64(FileSearch::changeQDateTimeToQuint64(row.StartTime) / 1000);
    const qint64 rowEndMs = qint64(FileSearch::changeQDateTimeToQuint64(row.EndTime) / 1000);
    EXPECT_LE(qAbs(beginMs - rowBeginMs - aheadUs / 1000), 3000) << "two hours apart";
    EXPECT_LE(qAbs((endMs - beginMs) - (rowEndMs - rowBeginMs)), 1000) << "as long as the file";

    // The player with the row: a time of it plays the frame the camera
    // stamped two hours later, and says the row's time.
    ZTPLAY_HANDLE h = ZTPlayCreatePlayInstance(ZTPLAY_KIND_LOCAL_FILE);
    PlayFileListEntryV1 e{};
    std::snprintf(e.path, sizeof e.path, "%s", path.toUtf8().constData());
    e.begin = FileSearch::changeQDateTimeToQuint64(row.StartTime);
    e.end = FileSearch::changeQDateTimeToQuint64(row.EndTime);
    ZTPlayNewOpenPlayFileListExParamV1 list{};
    list.entries = &e;
    list.count = 1;
    ASSERT_EQ(ZTPlayNewOpenPlayFileListExV1(h, &list), 0);
    uint64_t b = 0, end = 0;
    EXPECT_EQ(ZTPlayGetPlayFileTimeRange(h, &b, &end), 0);
    EXPECT_LE(qAbs(qint64(b / 1000) - rowBeginMs), 1000) << "the file's range on the row's clock";
    ASSERT_EQ(ZTPlaySetCurPlayedTimeEX(h, e.begin + 2000000), 0);
    ASSERT_EQ(ZTPlayStartPlay(h), 0);
    // Rows keep whole seconds: the file's last frames may lie up to a
    // second past its row's end (a slow start of play shows only those).
    EXPECT_TRUE(clienttest::waitFor([&] {
        const uint64_t t = ZTPlayGetCurPlayedTime(h);
        return t >= e.begin && t <= e.end + 1000000;
    }, 10000)) << ZTPlayGetCurPlayedTime(h) << " in " << e.begin << ".." << e.end;
    ZTPlayStopPlay(h);
    ZTPlayDestroyPlayInstance(h);
}

// Scheduled rows dated by where their frames came in: this computer's
// clock against each frame's stamp as it arrived, never across a silence.
// A stream that stopped seconds before its file closed keeps its file's
// stamps (it was dated late by the silence), beside a camera whose clock is
// right, one that stalls and resumes inside its part, a camera hours off
// and one set to another zone's wall time: those rows hold this computer's
// time of the recording, as long as the file. So do the rows the next
// start's repair rebuilds from a file the recording's process left cut.
TEST_F(Recorder, AScheduledRowIsDatedWhereItsFramesCameIn)
{
    ZtClock::setClock(nullptr);
    const qint64 hour = 3600ll * 1000000;
    const struct Case {
        const char* name;
        qint64 cameraAheadUs; // the camera's clock minus this computer's
        bool stallBeforeClose;
        bool stallAndResume;
        bool killed = false; // the process gone mid-file; repaired at the next start
    } cases[] = {
        {"a camera whose clock is right", 0, false, false},
        {"a stream that stopped before its file closed", 0, true, false},
        {"a stream that stalls and resumes inside its part", 0, false, true},
        {"a camera two hours ahead", 2 * hour, false, false},
        {"a camera on another zone's wall time", -11 * hour / 2, false, false},
        {"a part of a camera whose clock is right rebuilt after kill -9", 0, false, false, true},
        {"a part rebuilt after kill -9", 2 * hour, false, false, true},
    };
    int id = 661;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        zt_fake::SimDevLoginDevice sim("login-nvr8", [&c](zt_devsim::Profile& p) {
            p.config.media = zt_devsim::MediaKind::H264;
            p.config.media_kbps = 400;
            p.config.live_clock_offset_us = c.cameraAheadUs;
        });
        Release release{this};
        sim.device()->setParent(nullptr);
        ASSERT_TRUE(sim.online());
        ztChannelData* ch = sim.device()->m_Channels.value(0);
        ASSERT_NE(ch, nullptr);
        ch->m_id = quint64(id++);
        ZTLocalRecordStrategy* s = strategy(0, 30, true);
        schedule(ch, s);
        const QDateTime opened = QDateTime::currentDateTime();
        pass();
        ASSERT_TRUE(recorder()->hasFile(ch)) << "status " << last.value(ch, -1);
        const QString path = recorder()->filePath(ch);
        // Until the camera has sent `seconds` more of its frames.
        const auto framesFor = [&](int seconds) {
            const quint64 from = quint64(QDateTime::currentMSecsSinceEpoch() * 1000 + c.cameraAheadUs);
            return clienttest::waitFor([&] {
                for (const zt_devsim::LiveOpen& open : sim.sim().live_opens()) {
                    const auto frames = sim.sim().sent_frames(open.stream);
                    if (!frames.empty() && frames.back().time_us > from + quint64(seconds) * 1000000)
                        return true;
                }
                return false;
            }, 30000);
        };
        ASSERT_TRUE(framesFor(c.killed ? 5 : 3));
        // What kill -9 leaves on disk: the files as they stand mid-recording
        // after a pass (the journal first, so the file holds all it names).
        QTemporaryDir cut;
        QStringList leftBehind;
        if (c.killed) {
            pass();
            ASSERT_TRUE(recorder()->hasFile(ch));
            const QDir from = QFileInfo(path).dir();
            QStringList names = from.entryList({QFileInfo(path).fileName() + QStringLiteral(".*")}, QDir::Files);
            names << QFileInfo(path).fileName();
            for (const QString& name : names) {
                ASSERT_TRUE(QFile::copy(from.filePath(name), cut.filePath(name))) << name.toStdString();
                leftBehind << name;
            }
        }
        const QDateTime cutAt = QDateTime::currentDateTime();
        if (c.stallBeforeClose || c.stallAndResume) {
            sim.sim().withhold_live_frames(0, true);
            QTest::qWait(7000); // longer than clocks taken as one
            if (c.stallAndResume) {
                sim.sim().withhold_live_frames(0, false);
                ASSERT_TRUE(framesFor(2));
            }
        }
        s->RecordType = 1;
        pass();
        ASSERT_FALSE(recorder()->hasFile(ch));
        QDateTime closed = QDateTime::currentDateTime();
        if (c.stallBeforeClose)
            sim.sim().withhold_live_frames(0, false);

        const QString table = QStringLiteral("TLocalRecordFileInfo_") + opened.toString(QStringLiteral("yyyyMMdd"));
        if (c.killed) {
            // The crash: the row as the file's open wrote it, the files as
            // they were cut; then the next start's repair.
            closed = cutAt;
            const QDir to = QFileInfo(path).dir();
            for (const QString& name : to.entryList({QFileInfo(path).fileName() + QStringLiteral("*")}, QDir::Files))
                QFile::remove(to.filePath(name));
            for (const QString& name : leftBehind)
                ASSERT_TRUE(QFile::copy(cut.filePath(name), to.filePath(name))) << name.toStdString();
            sql(QStringLiteral("update %1 set StartTime = null, EndTime = null, SaveTime = null where ChannelId = %2;")
                    .arg(table)
                    .arg(ch->m_id));
            repairRecFile repair;
            bool done = false;
            QObject::connect(&repair, &repairRecFile::sendRepairFishToUI, &owner, [&done] { done = true; });
            repair.repairLocalRecFiles();
            ASSERT_TRUE(clienttest::waitFor([&] { return done; }, 60000));
        }
        const QStringList texts =
            sql(QStringLiteral("select ID, StartTime, EndTime from %1 where ChannelId = %2;").arg(table).arg(ch->m_id))
                .split(QLatin1Char('|'));
        ASSERT_EQ(texts.size(), 3) << texts.join('|').toStdString();
        ZTLocalRecordFileInfo row;
        ZTLocalRecordFileInfoTable().getRecordFileByID(table, texts[0].toULongLong(), row);
        ASSERT_TRUE(row.StartTime.isValid() && row.EndTime.isValid()) << texts.join('|').toStdString();
        EXPECT_GE(row.StartTime, opened.addSecs(-2)) << texts[1].toStdString();
        EXPECT_LE(row.EndTime, closed.addSecs(2)) << texts[2].toStdString();
        char reply[512] = {};
        ASSERT_EQ(devBase::getLocalPlayTime(0, path.toUtf8().constData(), reply, int(sizeof reply)), 0);
        const QJsonObject o = QJsonDocument::fromJson(QByteArray(reply)).object();
        const qint64 beginMs = qint64(o.value(QStringLiteral("begin time millisecond")).toDouble());
        const qint64 endMs = qint64(o.value(QStringLiteral("end time millisecond")).toDouble());
        const qint64 rowBeginMs = qint64(FileSearch::changeQDateTimeToQuint64(row.StartTime) / 1000);
        const qint64 rowEndMs = qint64(FileSearch::changeQDateTimeToQuint64(row.EndTime) / 1000);
        // Rows keep whole seconds; a camera's difference is taken as its
        // frames reach the player, behind the network's delivery.
        const qint64 within = c.cameraAheadUs == 0 ? 1500 : 3000;
        EXPECT_LE(qAbs(beginMs - rowBeginMs - c.cameraAheadUs / 1000), within) << "the first frame";
        EXPECT_LE(qAbs(endMs - rowEndMs - c.cameraAheadUs / 1000), within) << "the last frame";
        EXPECT_LE(qAbs((endMs - beginMs) - (rowEndMs - rowBeginMs)), 1000) << "as long as the file";
    }
}

// A recording across each daylight-saving change of this computer's zone in
// the coming year (none under UTC: the time-zone stage runs a zone with
// them), from a device whose clock stands seconds before the change and
// this computer's clock running from there too: the row holds this
// computer's time of the recording (UTC), seconds from its file's named
// time and in its day folder's table, reads back as the moments they were
// (also an end in the hour a change back repeats), and, the two clocks
// agreeing, meets the file's own stamps.
TEST_F(Recorder, ARecordingAcrossADaylightSavingChangeIsDatedByThisComputersClock)
{
    const QDateTime now = QDateTime::currentDateTimeUtc();
    const auto changes = QTimeZone::systemTimeZone().transitions(now, now.addDays(366));
    if (changes.isEmpty())
        GTEST_SKIP() << "no daylight saving here (" << QTimeZone::systemTimeZone().id().toStdString()
                     << "); the time-zone stage's zone has it";
    quint64 id = 601;
    for (const QTimeZone::OffsetData& change : changes) {
        SCOPED_TRACE(change.atUtc.toString(Qt::ISODate).toStdString());
        const QDateTime before = change.atUtc.addSecs(-5);
        const qint64 offsetUs = (before.toMSecsSinceEpoch() - QDateTime::currentMSecsSinceEpoch()) * 1000;
        zt_fake::SimDevLoginDevice sim("login-nvr8", [offsetUs](zt_devsim::Profile& p) {
            p.config.media = zt_devsim::MediaKind::H264;
            p.config.media_kbps = 400;
            p.config.live_clock_offset_us = offsetUs;
        });
        Release release{this};
        sim.device()->setParent(nullptr);
        ASSERT_TRUE(sim.online());
        ztChannelData* ch = sim.device()->m_Channels.value(0);
        ASSERT_NE(ch, nullptr);
        ch->m_id = id++;
        ZTLocalRecordStrategy* s = strategy(0, 30, true);
        schedule(ch, s);
        const qint64 since = QDateTime::currentMSecsSinceEpoch();
        ZtClock::setClock(
            [before, since] { return before.addMSecs(QDateTime::currentMSecsSinceEpoch() - since).toLocalTime(); });
        pass();
        ASSERT_TRUE(recorder()->hasFile(ch)) << "status " << last.value(ch, -1);
        const QString path = recorder()->filePath(ch);
        const QString day = before.toLocalTime().toString(QStringLiteral("yyyyMMdd"));
        EXPECT_TRUE(path.startsWith(records.path() + QLatin1Char('/') + day + QLatin1Char('/')));
        EXPECT_TRUE(path.contains(before.toLocalTime().toString(QStringLiteral("yyyyMMddHHmmss")))) << path.toStdString();
        // Until the device's frames are three seconds past the change.
        const quint64 past = quint64(change.atUtc.addSecs(3).toMSecsSinceEpoch()) * 1000;
        ASSERT_TRUE(clienttest::waitFor([&] {
            for (const zt_devsim::LiveOpen& open : sim.sim().live_opens()) {
                const auto frames = sim.sim().sent_frames(open.stream);
                if (!frames.empty() && frames.back().time_us > past)
                    return true;
            }
            return false;
        }, 30000));
        s->RecordType = 1;
        pass();
        ASSERT_FALSE(recorder()->hasFile(ch));

        const QString table = QStringLiteral("TLocalRecordFileInfo_") + day;
        const QStringList texts =
            sql(QStringLiteral("select ID, StartTime, EndTime from %1 where ChannelId = %2;").arg(table).arg(ch->m_id))
                .split(QLatin1Char('|'));
        ASSERT_EQ(texts.size(), 3) << texts.join('|').toStdString();
        ZTLocalRecordFileInfo row;
        ZTLocalRecordFileInfoTable().getRecordFileByID(table, texts[0].toULongLong(), row);
        ASSERT_TRUE(row.StartTime.isValid() && row.EndTime.isValid()) << texts.join('|').toStdString();
        EXPECT_LT(row.StartTime, change.atUtc) << texts[1].toStdString();
        EXPECT_GT(row.EndTime, change.atUtc) << texts[2].toStdString();
        EXPECT_GE(row.StartTime.secsTo(row.EndTime), 3) << texts.join('|').toStdString();
        EXPECT_LE(row.StartTime.secsTo(row.EndTime), 40) << texts.join('|').toStdString();
        // Kept as UTC: one text per moment, also in the repeated hour.
        EXPECT_EQ(texts[1], row.StartTime.toUTC().toString(QStringLiteral("yyyyMMdd hh:mm:ss")));
        EXPECT_EQ(texts[2], row.EndTime.toUTC().toString(QStringLiteral("yyyyMMdd hh:mm:ss")));
        EXPECT_LE(qAbs(before.secsTo(row.StartTime)), 5) << "the name's time and the row's";
        // The player's own reading of the file: the stamps the row hands it.
        char reply[512] = {};
        ASSERT_EQ(devBase::getLocalPlayTime(0, path.toUtf8().constData(), reply, int(sizeof reply)), 0);
        const QJsonObject o = QJsonDocument::fromJson(QByteArray(reply)).object();
        const qint64 beginMs = qint64(o.value(QStringLiteral("begin time millisecond")).toDouble());
        const qint64 endMs = qint64(o.value(QStringLiteral("end time millisecond")).toDouble());
        EXPECT_LE(qAbs(qint64(FileSearch::changeQDateTimeToQuint64(row.StartTime) / 1000) - beginMs), 1000);
        EXPECT_LE(qAbs(qint64(FileSearch::changeQDateTimeToQuint64(row.EndTime) / 1000) - endMs), 1000);
        EXPECT_GT(probeSeconds(path), 1.0) << path.toStdString();
    }
}

// Files the player splits by size (a split size shortened for the test, the
// stream's bit rate high): every part gets its row with its own times, the
// parts play, and overwrite frees them oldest first.
TEST_F(Recorder, SplitPartsGetTheirRowsPlayAndAreOverwrittenInTurn)
{
    zt_fake::SimDevLoginDevice sim("login-nvr8", [](zt_devsim::Profile& p) {
        p.config.media = zt_devsim::MediaKind::H264;
        p.config.media_kbps = 6000;
    });
    Release release{this};
    sim.device()->setParent(nullptr);
    ASSERT_TRUE(sim.online());
    ztChannelData* ch = sim.device()->m_Channels.value(0);
    ASSERT_NE(ch, nullptr);
    ch->m_id = 901;
    struct SplitSize {
        int was = ZTLocalRecordOperator::s_splitMib;
        ~SplitSize() { ZTLocalRecordOperator::s_splitMib = was; }
    } splitSize;
    ZTLocalRecordOperator::s_splitMib = 1;
    schedule(ch, strategy(0, 30, true));
    pass();
    ASSERT_TRUE(recorder()->hasFile(ch)) << "status " << last.value(ch, -1);
    const QString first = recorder()->filePath(ch);
    // A pass on the way indexes the parts begun so far.
    ASSERT_TRUE(clienttest::waitFor([&] { return ZTLocalRecordOperator::splitParts(first).size() >= 1; }, 30000));
    pass();
    ASSERT_TRUE(clienttest::waitFor([&] { return ZTLocalRecordOperator::splitParts(first).size() >= 2; }, 30000));
    QTest::qWait(1000);
    {
        QMutexLocker lock(table()->mutex());
        recorder()->stopRecord(ch, 2, true, false);
    }
    const QStringList parts = ZTLocalRecordOperator::splitParts(first);
    const QStringList files = QStringList{first} + parts;
    const QString day = QStringLiteral("TLocalRecordFileInfo_") + QFileInfo(QFileInfo(first).path()).fileName();
    const QStringList rows = sql(QStringLiteral("select filePath, StartTime, EndTime from %1 order by ID;").arg(day))
                                 .split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    ASSERT_EQ(rows.size(), files.size()) << sql(QStringLiteral("select * from %1;").arg(day)).toStdString();
    QDateTime lastEnd;
    for (int i = 0; i < files.size(); ++i) {
        SCOPED_TRACE(files.at(i).toStdString());
        const QStringList f = rows.at(i).split(QLatin1Char('|'));
        ASSERT_EQ(f.size(), 3);
        EXPECT_EQ(f.at(0), files.at(i)) << "one row per part, in order";
        const QDateTime start = ZTLocalRecordFileInfo::timeFromText(f.at(1));
        const QDateTime end = ZTLocalRecordFileInfo::timeFromText(f.at(2));
        ASSERT_TRUE(start.isValid() && end.isValid()) << "with its times: " << rows.at(i).toStdString();
        EXPECT_LE(start, end);
        if (lastEnd.isValid()) {
            EXPECT_LE(qAbs(lastEnd.secsTo(start)), 2) << "the parts follow each other";
        }
        lastEnd = end;
        const double secs = probeSeconds(files.at(i));
        EXPECT_GT(secs, 0.5);
        EXPECT_NEAR(secs, double(start.secsTo(end)), 2.5) << "the row's times are the part's";
        if (i == 0)
            continue;
        // A part's name carries its first frame's time on the basis of its
        // row and its day folder (local), in any zone.
        const QString base = QFileInfo(first).completeBaseName(), name = QFileInfo(files.at(i)).completeBaseName();
        const QDateTime named = QDateTime::fromString(name.mid(base.size()), QStringLiteral("_yyyy-MM-dd-hh-mm-ss"));
        ASSERT_TRUE(named.isValid()) << name.toStdString();
        EXPECT_LE(qAbs(named.secsTo(start)), 2) << "the part's name and its row: " << f.at(1).toStdString();
        EXPECT_EQ(QFileInfo(QFileInfo(files.at(i)).path()).fileName(), named.toString(QStringLiteral("yyyyMMdd")))
            << "the part's name and its day folder";
    }

    // Every folder full with overwrite on: each scan frees the oldest part first.
    const OnlySaveFolder full(records.path(), quint64(1) << 40);
    for (int i = 0; i < files.size(); ++i) {
        ztLocalDiskMng::getInstance()->scanDisk();
        for (int j = 0; j < files.size(); ++j)
            EXPECT_EQ(QFileInfo::exists(files.at(j)), j > i) << "scan " << i << ", part " << j;
    }
}

// The recorder logs out and in while a channel records: the recording's
// session went with the old facade. Its file ends with its own range and is
// not said to be recording, and no call with the old handle reaches the new
// facade, where another caller's session (here a live picture opened at once
// and recording to a file, as a settings window's picture opens) may have
// taken its address; that session writes on through the passes and the
// channel records again into a new file of a new stream. Once with a pass
// while the device is away, once with the new login before the next pass.
TEST_F(Recorder, ARecordingAcrossALogoutNeverActsOnTheOldFacadesSession)
{
    zt_fake::SimDevLoginDevice sim("login-nvr8", [](zt_devsim::Profile& p) {
        p.config.media = zt_devsim::MediaKind::H264;
        p.config.media_kbps = 400;
    });
    Release release{this};
    sim.device()->setParent(nullptr);
    ASSERT_TRUE(sim.online());
    DeviceIteminfo* d = sim.device();
    ztChannelData* ch = d->m_Channels.value(0);
    ASSERT_NE(ch, nullptr);
    ch->m_id = 902;
    schedule(ch, strategy(0, 30, true));
    QTemporaryDir other;
    QObject viewer;
    const auto grows = [](const QString& path) {
        const qint64 before = QFileInfo(path).size();
        return clienttest::waitFor([&] { return QFileInfo(path).size() > before + 4096; }, 15000);
    };
    const QString day = QStringLiteral("TLocalRecordFileInfo_") + ZtClock::now().toString(QStringLiteral("yyyyMMdd"));
    for (const bool passWhileAway : {true, false}) {
        SCOPED_TRACE(passWhileAway ? "a pass while the device is away" : "logged in again before the pass");
        QTest::qWait(1100); // past the second of the file stopped before
        pass();
        ASSERT_TRUE(recorder()->hasFile(ch)) << "status " << last.value(ch, -1);
        const QString first = recorder()->filePath(ch);
        ASSERT_TRUE(grows(first));
        QTest::qWait(1100); // a name carries its second: the next file's must differ
        const quint64 oldSerial = d->facade()->serial();
        d->logout();
        if (passWhileAway) {
            pass();
            EXPECT_FALSE(recorder()->hasFile(ch)) << "no file is open on a session that went";
            EXPECT_NE(last.value(ch, -1), 0) << "and the row does not say recording";
        }
        d->login(false, true, QString());
        ASSERT_TRUE(sim.online());
        devBase* facade = d->facade();
        ASSERT_NE(facade, nullptr);
        ASSERT_NE(facade->serial(), oldSerial);
        // Another caller's live picture of the second channel, at once.
        const QByteArray req = QJsonDocument(QJsonObject{{QStringLiteral("channel"), 1},
                                                         {QStringLiteral("stream type"), QStringLiteral("sub stream")},
                                                         {QStringLiteral("auto connect"), true}})
                                   .toJson(QJsonDocument::Compact);
        _Stream_Params_ params;
        params.receiver = &viewer;
        params.user = &viewer;
        params.json = req.constData();
        void* picture = facade->startPreview(params);
        ASSERT_NE(picture, nullptr);
        const QString watched = other.filePath(QStringLiteral("picture-%1.mp4").arg(passWhileAway));
        const QByteArray rec = QJsonDocument(QJsonObject{{QStringLiteral("file name"), watched},
                                                         {QStringLiteral("max single file size"), 2048}})
                                   .toJson(QJsonDocument::Compact);
        ASSERT_EQ(facade->startRecord(picture, rec.constData()), 0);
        ASSERT_TRUE(grows(watched));

        pass();
        pass();
        ASSERT_TRUE(recorder()->hasFile(ch)) << "status " << last.value(ch, -1);
        EXPECT_NE(recorder()->filePath(ch), first) << "a new file";
        auto* sessions = dynamic_cast<ztDev*>(facade);
        ASSERT_NE(sessions, nullptr);
        EXPECT_TRUE(sessions->isSessionExist(recorder()->streamOf(ch))) << "of a stream of the new facade";
        EXPECT_EQ(last.value(ch, -1), 0);
        EXPECT_TRUE(grows(recorder()->filePath(ch)));
        EXPECT_TRUE(grows(watched)) << "the other caller's session writes on";
        EXPECT_TRUE(sessions->isSessionExist(picture));
        // The file the logout cut has its row with the file's own range.
        const QStringList row =
            sql(QStringLiteral("select StartTime, EndTime from %1 where filePath = '%2';").arg(day, first))
                .split(QLatin1Char('|'));
        ASSERT_EQ(row.size(), 2) << sql(QStringLiteral("select * from %1;").arg(day)).toStdString();
        EXPECT_FALSE(row.at(0).isEmpty());
        EXPECT_FALSE(row.at(1).isEmpty());
        EXPECT_GT(probeSeconds(first), 0.5);

        ZTRecordParam span;
        EXPECT_EQ(facade->stopRecordEx(picture, span), 0);
        facade->stopPreview(picture);
        {
            QMutexLocker lock(table()->mutex());
            recorder()->stopRecord(ch, 2, true, false);
        }
    }
}

namespace clienttest {
extern std::string g_mountNsError;
}

namespace {

// The record files and parts of a folder, and the journals the player left.
QStringList recordFiles(const QString& folder)
{
    QStringList out;
    QDirIterator it(folder, {QStringLiteral("*.mp4"), QStringLiteral("*.journal")}, QDir::Files,
                    QDirIterator::Subdirectories);
    while (it.hasNext())
        out << it.next();
    out.sort();
    return out;
}

} // namespace

// Another program fills the disk of the save folder while two channels
// record, with overwrite on and nothing older to overwrite: recording stops
// (the writes fail, the disk manager finds no room) and every file written
// so far stays with its row, though the player could not finish it, through
// the scans while the disk is full; with room again recording goes on in
// new files and the cut ones play.
TEST_F(Recorder, ADiskFilledByAnotherProgramKeepsEverythingWritten)
{
    if (!clienttest::g_mountNsError.empty())
        GTEST_SKIP() << clienttest::g_mountNsError;
    // MP4 and AVI: each file cut by the full disk is finished (an MP4 from
    // its journal, an AVI its index written) once there is room.
    for (const int format : {2, 1}) {
        SCOPED_TRACE(format == 2 ? "mp4" : "avi");
        ZTAppSettingItemBase::settings()->setValue(QStringLiteral("file/RecordType"), format);
        zt_test::SmallDisk disk(24u << 20);
        if (!disk.ok())
            GTEST_SKIP() << "a tmpfs cannot be mounted here (it needs root)";
        const QString folder = QString::fromStdString(disk.path("records"));
        ASSERT_TRUE(QDir().mkpath(folder));
        zt_fake::SimDevLoginDevice sim("login-nvr8", [](zt_devsim::Profile& p) {
            p.config.media = zt_devsim::MediaKind::H264;
            p.config.media_kbps = 1000;
        });
        Release release{this};
        sim.device()->setParent(nullptr);
        ASSERT_TRUE(sim.online());
        QList<ztChannelData*> chs;
        ZTLocalRecordStrategy* s = strategy(0, 30, true);
        for (int i = 0; i < 2; ++i) {
            ztChannelData* ch = sim.device()->m_Channels.value(i);
            ASSERT_NE(ch, nullptr);
            ch->m_id = 1001 + quint64(i);
            schedule(ch, s);
            chs << ch;
        }
        table()->setSavePath(folder);
        // Overwrite on, as by default: there is nothing older to take.
        const OnlySaveFolder only(folder, 1);
        QObject::disconnect(m_conn);
        m_conn = QObject::connect(recorder(), &ZTLocalRecordOperator::localRecordStatusChanegeReq, &owner,
                                  [this](ztChannelData* c, int st) { last[c] = st; }, Qt::QueuedConnection);
        recorder()->RecordScheRun();
        struct StopWorker {
            ~StopWorker()
            {
                ZTLocalRecordOperator::m_pRecordThreadWrap->stopWork();
                clienttest::waitFor([] { return !ZTLocalRecordOperator::m_pRecordThreadWrap->isRunning(); }, 10000);
            }
        } stopWorker;
        const auto openFiles = [&] {
            QStringList out;
            QMutexLocker lock(table()->mutex());
            for (ztChannelData* ch : chs)
                if (recorder()->hasFile(ch))
                    out << recorder()->filePath(ch);
            return out;
        };
        // What a file holds on disk: an MP4 being written keeps room for its
        // index beyond its samples, a hole its apparent size counts.
        const auto written = [](const QString& path) {
            struct stat st {};
            return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? qint64(st.st_blocks) * 512 : qint64(0);
        };
        // Past the 100 KB the start-up repair passes over.
        ASSERT_TRUE(clienttest::waitFor([&] {
            const QStringList open = openFiles();
            return open.size() == 2 && written(open.at(0)) > 160000 && written(open.at(1)) > 160000;
        }, 30000)) << openFiles().join(' ').toStdString();
        const QStringList recorded = openFiles();

        // Another program takes every byte left.
        QProcess filler;
        // Twice: the recorder may give back a page or two (its growing index is
        // rewritten) between the first fill's end and the measure.
        filler.start(QStringLiteral("sh"), {QStringLiteral("-c"), QStringLiteral("cat /dev/zero > '%1/.filler'; "
                                                                                 "cat /dev/zero > '%1/.filler2'")
                                                                      .arg(QString::fromStdString(disk.path("")))});
        ASSERT_TRUE(filler.waitForFinished(30000));
        ASSERT_LT(disk.free_bytes(), 64 * 1024);
        // The player's writes fail before the disk manager's next scan (every
        // 3 s) finds the disk full: the files are closed for that first.
        clienttest::waitFor([&] {
            const QStringList open = openFiles();
            return !open.contains(recorded.at(0)) && !open.contains(recorded.at(1));
        }, 8000);
        ztLocalDiskMng::getInstance()->scanDisk();
        ASSERT_TRUE(clienttest::waitFor([&] { return openFiles().isEmpty(); }, 20000)) << openFiles().join(' ').toStdString();
        EXPECT_TRUE(clienttest::waitFor([&] { return last.value(chs.at(0)) == 5 && last.value(chs.at(1)) == 5; }, 10000))
            << "no folder left";
        for (int i = 0; i < 3; ++i)
            ztLocalDiskMng::getInstance()->scanDisk(); // the scans while it stays full

        const QString day = QStringLiteral("TLocalRecordFileInfo_") + QFileInfo(QFileInfo(recorded.at(0)).path()).fileName();
        const QStringList left = recordFiles(folder);
        for (const QString& path : recorded) {
            SCOPED_TRACE(path.toStdString());
            EXPECT_GT(written(path), 160000) << "kept, whole: " << left.join(' ').toStdString();
            EXPECT_EQ(sql(QStringLiteral("select count(*) from %1 where filePath = '%2';").arg(day, path)),
                      QStringLiteral("1"))
                << "with its row";
        }

        // Room again: the next scan hands recording back, into new files.
        disk.release();
        ztLocalDiskMng::getInstance()->scanDisk();
        ASSERT_TRUE(clienttest::waitFor([&] { return openFiles().size() == 2; }, 20000)) << last.value(chs.at(0), -1);
        for (const QString& path : openFiles())
            EXPECT_FALSE(recorded.contains(path)) << "a new file: " << path.toStdString();
        {
            QMutexLocker lock(table()->mutex());
            EXPECT_FALSE(recorder()->diskFull());
        }
        // With room again the cut files are finished, not only at the next
        // start: their index written, their journals gone; and no file the
        // full disk gave no frame is left.
        for (const QString& path : recorded) {
            SCOPED_TRACE(path.toStdString());
            EXPECT_TRUE(clienttest::waitFor([&] { return !ZTLocalRecordOperator::unfinished(path); }, 20000))
                << recordFiles(folder).join(' ').toStdString();
            EXPECT_GT(probeSeconds(path), 1.0);
        }
        const QStringList open = openFiles();
        for (const QString& path : recordFiles(folder)) {
            if (open.contains(path) || open.contains(path.chopped(8)))
                continue;
            SCOPED_TRACE(path.toStdString());
            if (path.endsWith(QStringLiteral(".journal")))
                ADD_FAILURE() << "a journal left beside a closed file";
            else
                EXPECT_GT(probeSeconds(path), 0.0) << "a file that plays";
        }
        // A disk full for a moment only, given back before any scan finds it
        // full: the files its failed writes cut are finished once it has room.
        const QStringList second = openFiles();
        ASSERT_EQ(second.size(), 2);
        ASSERT_TRUE(clienttest::waitFor([&] { return written(second.at(0)) > 100000 && written(second.at(1)) > 100000; },
                                        30000));
        QProcess moment;
        moment.start(QStringLiteral("sh"), {QStringLiteral("-c"), QStringLiteral("cat /dev/zero > '%1/.moment'")
                                                                      .arg(QString::fromStdString(disk.path("")))});
        ASSERT_TRUE(moment.waitForFinished(30000));
        clienttest::waitFor([&] {
            const QStringList open = openFiles();
            return !open.contains(second.at(0)) && !open.contains(second.at(1));
        }, 8000);
        ::unlink(disk.path(".moment").c_str());
        for (const QString& path : second) {
            SCOPED_TRACE(path.toStdString());
            EXPECT_TRUE(clienttest::waitFor([&] { return !ZTLocalRecordOperator::unfinished(path); }, 30000))
                << recordFiles(folder).join(' ').toStdString();
            EXPECT_GT(probeSeconds(path), 0.5);
        }

        // The next start's repair gives the cut files their times.
        repairRecFile repair;
        bool done = false;
        QObject::connect(&repair, &repairRecFile::sendRepairFishToUI, &owner, [&done] { done = true; });
        repair.repairLocalRecFiles();
        ASSERT_TRUE(clienttest::waitFor([&] { return done; }, 60000));
        for (const QString& path : recorded) {
            SCOPED_TRACE(path.toStdString());
            const QStringList t =
                sql(QStringLiteral("select ifnull(StartTime, ''), ifnull(EndTime, '') from %1 where filePath = '%2';")
                        .arg(day, path))
                    .split(QLatin1Char('|'));
            ASSERT_EQ(t.size(), 2);
            EXPECT_FALSE(t.at(0).isEmpty() || t.at(1).isEmpty()) << "repaired: " << t.join('|').toStdString();
            EXPECT_GT(probeSeconds(path), 1.0);
        }
    }
}

// The disk manager's overwrite never takes a file the recorder is writing,
// also once the index shows it with times as a part still being written
// (it then reports that nothing could be freed).
TEST_F(Recorder, TheOverwriteNeverTakesTheFileBeingWritten)
{
    zt_fake::SimDevLoginDevice sim("login-nvr8");
    Release release{this};
    sim.device()->setParent(nullptr);
    ASSERT_TRUE(sim.online());
    ztChannelData* ch = sim.device()->m_Channels.value(0);
    ASSERT_NE(ch, nullptr);
    ch->m_id = 1011;
    schedule(ch, strategy(0, 30, true));
    pass();
    ASSERT_TRUE(recorder()->hasFile(ch)) << "status " << last.value(ch, -1);
    const QString path = recorder()->filePath(ch);
    ASSERT_TRUE(clienttest::waitFor([&] { return QFileInfo(path).size() > 0 || QFileInfo(path + ".journal").exists(); },
                                    20000));
    const QString day = QStringLiteral("TLocalRecordFileInfo_") + QFileInfo(QFileInfo(path).path()).fileName();
    const QDateTime now = ZtClock::now();
    sql(QStringLiteral("update %1 set StartTime = '%2', EndTime = '%3' where filePath = '%4';")
            .arg(day, now.addSecs(-5).toString(QStringLiteral("yyyyMMdd hh:mm:ss")),
                 now.toString(QStringLiteral("yyyyMMdd hh:mm:ss")), path));
    const OnlySaveFolder full(records.path(), quint64(1) << 40);
    QStringList changes;
    QObject::connect(ztLocalDiskMng::getInstance(), &ztLocalDiskMng::diskPathChange, &owner,
                     [&changes](const QString& p) { changes << p; }, Qt::DirectConnection);
    for (int i = 0; i < 3; ++i)
        ztLocalDiskMng::getInstance()->scanDisk();
    EXPECT_TRUE(QFileInfo::exists(path)) << "the file being written stays";
    EXPECT_EQ(sql(QStringLiteral("select count(*) from %1 where filePath = '%2';").arg(day, path)), QStringLiteral("1"));
    EXPECT_EQ(changes, QStringList{QString()}) << "nothing could be freed: no folder";
    {
        QMutexLocker lock(table()->mutex());
        EXPECT_TRUE(recorder()->hasFile(ch));
        recorder()->stopRecord(ch, 2, true, false);
        recorder()->removeChIdsMap(ch);
    }
}

// Work of the recorder's worker while the device logs out under it: the
// worker stops every channel (no folder left) and, inside its stop of the
// first, waits until the main thread has logged the device out; the stop
// goes on with the facade it began with, which must still be there
// (AddressSanitizer sees no freed one). Then the device is back and a folder
// with room: every channel records again on its new facade. Twice.
TEST_F(Recorder, WorkOnItsWorkerWhileTheDeviceLogsOutUsesNoFreedFacade)
{
    zt_fake::SimDevLoginDevice sim("login-nvr8");
    Release release{this};
    sim.device()->setParent(nullptr);
    ASSERT_TRUE(sim.online());
    DeviceIteminfo* d = sim.device();
    ZTLocalRecordStrategy* s = strategy(0, 30, true);
    QList<ztChannelData*> chs;
    for (int i = 0; i < d->m_Channels.size(); ++i) {
        ztChannelData* ch = d->m_Channels.value(i);
        ASSERT_NE(ch, nullptr);
        ch->m_id = 1101 + quint64(i);
        schedule(ch, s);
        chs << ch;
    }
    ASSERT_GE(chs.size(), 4);
    std::atomic<bool> inside{false}, loggedOut{false}, armed{false};
    QObject::disconnect(m_conn);
    m_conn = QObject::connect(recorder(), &ZTLocalRecordOperator::localRecordStatusChanegeReq, &owner,
                              [&](ztChannelData*, int st) {
                                  // On the worker, inside the stop.
                                  if (st != 5 || !armed.exchange(false))
                                      return;
                                  inside = true;
                                  QDeadlineTimer deadline(15000);
                                  while (!loggedOut && !deadline.hasExpired())
                                      QThread::msleep(1);
                              },
                              Qt::DirectConnection);
    recorder()->RecordScheRun();
    struct StopWorker {
        ~StopWorker()
        {
            ZTLocalRecordOperator::m_pRecordThreadWrap->stopWork();
            clienttest::waitFor([] { return !ZTLocalRecordOperator::m_pRecordThreadWrap->isRunning(); }, 10000);
        }
    } stopWorker;
    const auto onTheDevice = [&] {
        auto* sessions = dynamic_cast<ztDev*>(d->facade());
        QMutexLocker lock(table()->mutex());
        int n = 0;
        for (ztChannelData* ch : chs)
            n += sessions && recorder()->hasFile(ch) && sessions->isSessionExist(recorder()->streamOf(ch));
        return n;
    };
    const auto allRecord = [&] {
        return clienttest::waitFor([&] {
            recorder()->requestPass();
            return onTheDevice() == chs.size();
        }, 60000);
    };
    const auto stopped = [&] {
        QMutexLocker lock(table()->mutex());
        for (ztChannelData* ch : chs)
            if (recorder()->hasStream(ch))
                return false;
        return recorder()->diskFull();
    };
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        ASSERT_TRUE(allRecord()) << onTheDevice();
        inside = loggedOut = false;
        armed = true;
        emit ztLocalDiskMng::getInstance()->diskPathChange(QString());
        QDeadlineTimer deadline(20000);
        while (!inside && !deadline.hasExpired())
            QThread::msleep(1);
        ASSERT_TRUE(inside) << "the worker's stop began";
        d->logout();
        loggedOut = true;
        ASSERT_TRUE(clienttest::waitFor(stopped, 20000));
        // The old facade goes once the worker's stop has let it go, before
        // the device logs in anew.
        ASSERT_TRUE(clienttest::waitFor([] { return devBase::heldAfterDestroy() == 0; }, 20000));
        d->login(false, true, QString());
        ASSERT_TRUE(sim.online());
        emit ztLocalDiskMng::getInstance()->diskPathChange(records.path());
    }
    // Back: every channel records again, on the device's facade.
    EXPECT_TRUE(allRecord()) << onTheDevice();
}
