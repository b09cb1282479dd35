// Alarm record downloads against a simulated recorder logged in through the
// real backends, downloading by time from the device's own recordings:
// queue order, the file read back by ffprobe and its end time in the index
// row, a span the device holds nothing of, the device's refusals as a table,
// a download that never ends, an unstartable head, logout, removals, and the
// day folder even while a download dialog has chosen another.
#include "local_record_fixture.h"

#include "alarm_modelitem.h"
#include "alarmdownloadrec.h"
#include "deviceiteminfo.h"
#include "model_servicelocator.h"
#include "sim_devlogin_device.h"
#include "zt_devsim/devsim.h"
#include "zt_devsim/media_sessions.h"
#include "zt_devsim/profiles.h"
#include "zt_devsim/recordings.h"
#include "ztappsettings.h"

#include <QFileInfo>
#include <QProcess>

namespace {

// The device's clock as the simulator keeps it: the wall time's fields.
uint64_t deviceUs(const QDateTime& t)
{
    return uint64_t(QDateTime(t.date(), t.time(), Qt::UTC).toMSecsSinceEpoch()) * 1000ull;
}

// "codec seconds" of a file's video as ffprobe reads it; empty when it cannot.
QString probe(const QString& path)
{
    QProcess p;
    p.start(QStringLiteral("ffprobe"), {QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-select_streams"),
                                        QStringLiteral("v:0"), QStringLiteral("-show_entries"),
                                        QStringLiteral("stream=codec_name:format=duration"), QStringLiteral("-of"),
                                        QStringLiteral("default=nw=1:nk=1"), path});
    if (!p.waitForFinished(30000) || p.exitCode() != 0)
        return QString();
    return QString::fromUtf8(p.readAllStandardOutput()).simplified();
}

class AlarmDownloads : public LocalRecordTest
{
protected:
    void SetUp() override
    {
        LocalRecordTest::SetUp();
        ASSERT_TRUE(video.isValid());
        ZTAppSettingItemBase::settings()->setValue(QStringLiteral("file-device/video"), video.path());
        sim.device()->setParent(nullptr); // the device of device-login mode outlives the registry
        ASSERT_TRUE(sim.online());
        d = sim.device();
        ch = d->m_Channels.value(1);
        ASSERT_NE(ch, nullptr);
        ch->m_id = 701;
        ch->m_nRecordStrategyId = -1;
        // Ten seconds from 12:00:00 on channel 1.
        sim.sim().recordings().make_segments(1, {{deviceUs(at(12, 0, 0)), 250, 1}});
        setNow(at(12, 0, 5));
    }
    void TearDown() override
    {
        downloads()->stopDownload();
        alarmDownloadRec::s_silentMs = 60000;
        Model_ServiceLocator::setPlaybackVideoPath(QString());
        ZTAppSettingItemBase::settings()->remove(QStringLiteral("file-device/video"));
    }
    static alarmDownloadRec* downloads() { return alarmDownloadRec::getAlarmDownLoad(); }
    static QDateTime at(int h, int m, int s) { return QDateTime(QDate(2024, 3, 14), QTime(h, m, s)); }
    // Download sessions the device opened.
    int opened() const
    {
        int n = 0;
        for (const auto& s : sim.sim().media_sessions().sessions())
            n += s.open_type == 131;
        return n;
    }
    void faults(const std::function<void(zt_devsim::MediaFaults&)>& set)
    {
        zt_devsim::MediaFaults f;
        if (set)
            set(f);
        sim.sim().media_sessions().set_faults(f);
    }
    bool idle(int ms = 60000) const
    {
        return clienttest::waitFor([] { return downloads()->queued() == 0 && !downloads()->isRunning(); }, ms);
    }
    // The index rows as "channel|start|end", oldest first.
    QStringList rows() const
    {
        QStringList out;
        for (const QString& t : tables(QStringLiteral("TLocalAlarmRecordFileInfo_")))
            out << sql(QStringLiteral("select ChannelId, StartTime, EndTime from %1 order by ID;").arg(t))
                       .split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        return out;
    }

    QTemporaryDir video;
    zt_fake::SimDevLoginDevice sim{"login-nvr8", [](zt_devsim::Profile& p) {
                                       p.config.media = zt_devsim::MediaKind::H264;
                                       p.config.media_kbps = 400;
                                   }};
    DeviceIteminfo* d = nullptr;
    ztChannelData* ch = nullptr;
    AlarmCache report{[] {
        AlarmCache r;
        r.type = 1;
        r.channelNo = 1;
        return r;
    }()};
};

} // namespace

TEST_F(AlarmDownloads, QueueFilesEndTimesAndTheDayFolder)
{
    alarm_modelitem row1(d, report), row2(d, report), empty(d, report);
    // A download dialog's folder does not take alarm downloads.
    Model_ServiceLocator::setPlaybackVideoPath(records.path());

    // Two at once: the first starts, the second waits for its end.
    EXPECT_TRUE(downloads()->startDownload(ch, at(12, 0, 0), at(12, 0, 4), row1));
    EXPECT_TRUE(downloads()->startDownload(ch, at(12, 0, 2), at(12, 0, 8), row2));
    EXPECT_EQ(downloads()->queued(), 2);
    ASSERT_TRUE(downloads()->runningInfo());
    const QString path1 = downloads()->runningInfo()->path;
    EXPECT_TRUE(path1.startsWith(video.path() + QStringLiteral("/Download Record/20240314/701_"))) << path1.toStdString();
    EXPECT_FALSE(path1.startsWith(records.path())) << "not the dialog's folder";

    ASSERT_TRUE(clienttest::waitFor([&] { return row1.recordDone; }, 60000));
    EXPECT_EQ(row1.recordPath, path1);
    EXPECT_TRUE(row1.hasRecord);
    EXPECT_EQ(ch->m_nRecordStrategyId, 1000) << "the alarm-recording mark of a channel without a plan";
    ASSERT_TRUE(clienttest::waitFor([&] { return row2.recordDone; }, 60000)) << "the next starts on a poll";
    EXPECT_NE(row2.recordPath, path1);
    EXPECT_EQ(opened(), 2);
    for (const QString& path : {row1.recordPath, row2.recordPath}) {
        const QStringList got = probe(path).split(QLatin1Char(' '));
        ASSERT_EQ(got.size(), 2) << path.toStdString();
        EXPECT_EQ(got.at(0), QStringLiteral("h264")) << path.toStdString();
        EXPECT_GT(got.at(1).toDouble(), 2.0) << path.toStdString();
        EXPECT_LT(got.at(1).toDouble(), 8.0) << path.toStdString();
    }
    // The rows start when the download did and end after the file's own
    // length (the second span is longer).
    ASSERT_TRUE(clienttest::waitFor([&] { return rows().size() == 2; }, 10000));
    const QStringList r = rows();
    for (int i = 0; i < 2; ++i) {
        const QStringList f = r.at(i).split(QLatin1Char('|'));
        ASSERT_EQ(f.size(), 3) << r.at(i).toStdString();
        EXPECT_EQ(f.at(0), QStringLiteral("701"));
        EXPECT_EQ(f.at(1), ZTLocalRecordFileInfo::timeText(at(12, 0, 5)));
        const QDateTime end = ZTLocalRecordFileInfo::timeFromText(f.at(2));
        const qint64 secs = at(12, 0, 5).secsTo(end);
        EXPECT_GE(secs, i == 0 ? 2 : 4) << r.at(i).toStdString();
        EXPECT_LE(secs, i == 0 ? 5 : 7) << r.at(i).toStdString();
    }

    // A span the device holds nothing of: it closes without a file, which
    // is no recording.
    EXPECT_TRUE(downloads()->startDownload(ch, at(13, 0, 0), at(13, 0, 10), empty));
    ASSERT_TRUE(idle());
    EXPECT_FALSE(empty.recordDone);
    EXPECT_FALSE(empty.hasRecord);
    EXPECT_TRUE(empty.recordPath.isEmpty());
}

TEST_F(AlarmDownloads, RefusalsFailTheirRowAndTheQueueGoesOn)
{
    // The device's refusal codes: bandwidth, playback running, no right,
    // a disk being formatted or changed. Each refused download fails its
    // row and the one behind it is tried.
    for (uint16_t code : {68, 322, 50, 325, 360}) {
        SCOPED_TRACE(code);
        faults([code](zt_devsim::MediaFaults& f) { f.download_result = code; });
        const int before = opened();
        alarm_modelitem refused(d, report), behind(d, report);
        EXPECT_TRUE(downloads()->startDownload(ch, at(12, 0, 0), at(12, 0, 3), refused));
        EXPECT_TRUE(downloads()->startDownload(ch, at(12, 0, 1), at(12, 0, 3), behind));
        ASSERT_TRUE(idle());
        EXPECT_EQ(opened(), before + 2);
        for (const alarm_modelitem* row : {&refused, &behind}) {
            EXPECT_FALSE(row->recordDone);
            EXPECT_TRUE(row->recordPath.isEmpty());
        }
    }
    faults(nullptr);
    alarm_modelitem served(d, report);
    EXPECT_TRUE(downloads()->startDownload(ch, at(12, 0, 0), at(12, 0, 3), served));
    ASSERT_TRUE(clienttest::waitFor([&] { return served.recordDone; }, 60000)) << "served again";
}

TEST_F(AlarmDownloads, NeverEndingUnstartableLogoutAndRemovals)
{
    // Never ends: the device keeps its socket alive but sends nothing more;
    // silent for the limit, it fails, its row is written, the queue goes on.
    alarmDownloadRec::s_silentMs = 1500;
    faults([](zt_devsim::MediaFaults& f) { f.download_never_ends = true; });
    alarm_modelitem endless(d, report), after(d, report);
    EXPECT_TRUE(downloads()->startDownload(ch, at(12, 0, 0), at(12, 0, 4), endless));
    EXPECT_TRUE(downloads()->startDownload(ch, at(12, 0, 1), at(12, 0, 4), after));
    ASSERT_TRUE(clienttest::waitFor([] { return downloads()->queued() == 1; }, 60000));
    EXPECT_FALSE(endless.recordDone);
    ASSERT_TRUE(idle());
    EXPECT_FALSE(after.recordDone) << "it never ended either";
    EXPECT_EQ(rows().size(), 2) << "each stopped download keeps its row";
    alarmDownloadRec::s_silentMs = 60000;

    // An unstartable head (a channel the device cannot have) goes behind and
    // fails after its tries; the one behind it runs meanwhile.
    faults(nullptr);
    ztChannelData* bad = d->m_Channels.value(2);
    ASSERT_NE(bad, nullptr);
    const int number = bad->m_chNo;
    bad->m_chNo = 300;
    alarm_modelitem unstartable(d, report), good(d, report);
    EXPECT_FALSE(downloads()->startDownload(bad, at(12, 0, 0), at(12, 0, 3), unstartable));
    EXPECT_TRUE(downloads()->startDownload(ch, at(12, 0, 0), at(12, 0, 3), good));
    ASSERT_TRUE(clienttest::waitFor([&] { return good.recordDone; }, 60000));
    ASSERT_TRUE(idle());
    EXPECT_FALSE(unstartable.recordDone);
    bad->m_chNo = number;

    // Logout: the running download stops, its row is written, the row shows
    // the failure, and a channel's own plan keeps its mark.
    faults([](zt_devsim::MediaFaults& f) { f.download_never_ends = true; });
    ch->m_nRecordStrategyId = 5;
    const int before = rows().size();
    alarm_modelitem cut(d, report);
    EXPECT_TRUE(downloads()->startDownload(ch, at(12, 0, 0), at(12, 0, 6), cut));
    const QString path = downloads()->runningInfo()->path;
    ASSERT_TRUE(clienttest::waitFor([&] { return QFileInfo(path).size() > 0; }, 30000));
    downloads()->StopAlarmRecordForLogout(d);
    EXPECT_FALSE(downloads()->isRunning());
    EXPECT_FALSE(cut.recordDone);
    EXPECT_EQ(ch->m_nRecordStrategyId, 5) << "the alarm-recording mark never replaces a plan";
    EXPECT_TRUE(clienttest::waitFor([&] { return rows().size() == before + 1; }, 10000));

    // The running download's channel or device deleted: no end is needed,
    // nothing stays queued.
    alarm_modelitem gone(d, report), behind(d, report);
    EXPECT_TRUE(downloads()->startDownload(ch, at(12, 0, 0), at(12, 0, 6), gone));
    EXPECT_TRUE(downloads()->startDownload(ch, at(12, 0, 1), at(12, 0, 6), behind));
    EXPECT_TRUE(downloads()->isRunning());
    downloads()->StopAlarmRecordForDelChannel(ch);
    EXPECT_FALSE(downloads()->isRunning());
    EXPECT_EQ(downloads()->queued(), 0);
    EXPECT_TRUE(downloads()->startDownload(ch, at(12, 0, 0), at(12, 0, 6), gone));
    EXPECT_TRUE(downloads()->isRunning());
    downloads()->StopAlarmRecordForDelDev(d);
    EXPECT_FALSE(downloads()->isRunning());
    EXPECT_EQ(downloads()->queued(), 0);
}
