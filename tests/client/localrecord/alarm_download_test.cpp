// Alarm record downloads against a simulator device logged in through the
// real backends, the device's download calls stood in for (the simulator
// serves no download by time): queue order, progress and end statuses, the
// file's own end time or the requested one, the alarm row's file, the
// silent time-out, an unstartable head, logout, removals, and the day folder
// even while a download dialog has chosen another.
#include "local_record_fixture.h"

#include "alarm_modelitem.h"
#include "alarmdownloadrec.h"
#include "deviceiteminfo.h"
#include "model_servicelocator.h"
#include "sim_devlogin_device.h"
#include "ztdevbase.h"
#include "ztdevevents.h"

#include <QJsonDocument>
#include <QJsonObject>

namespace {

class AlarmDownloads : public LocalRecordTest
{
protected:
    void SetUp() override
    {
        LocalRecordTest::SetUp();
        alarmDownloadRec::s_start = [this](devBase*, const _Stream_Params_& p) -> void* {
            const QJsonObject o = QJsonDocument::fromJson(QByteArray(p.json)).object();
            requests << o;
            if (refuse.contains(o.value(QStringLiteral("begin time")).toString()))
                return nullptr;
            return reinterpret_cast<void*>(quintptr(0x1000 + requests.size()));
        };
        alarmDownloadRec::s_stop = [this](devBase*, void* h) { stops << h; };
        alarmDownloadRec::s_fileTime = [this](const char*, char* buffer, int size) {
            if (fileReply.isEmpty())
                return -1;
            qstrncpy(buffer, fileReply.constData(), uint(size));
            return 0;
        };
    }
    void TearDown() override
    {
        downloads()->stopDownload();
        alarmDownloadRec::s_start = nullptr;
        alarmDownloadRec::s_stop = nullptr;
        alarmDownloadRec::s_fileTime = nullptr;
        alarmDownloadRec::s_silentMs = 60000;
        Model_ServiceLocator::setPlaybackVideoPath(QString());
    }
    static alarmDownloadRec* downloads() { return alarmDownloadRec::getAlarmDownLoad(); }
    void status(const char* text, const void* user = nullptr)
    {
        const QByteArray json = QByteArray("{\"status\":\"") + text + "\"}";
        QDevDataEvent e(DevEvent_DownloadByTime, json.constData(),
                        const_cast<void*>(user ? user : static_cast<const void*>(downloads()->runningInfo())));
        QCoreApplication::sendEvent(downloads(), &e);
    }
    static QDateTime at(int h, int m, int s) { return QDateTime(QDate(2024, 3, 14), QTime(h, m, s)); }
    QString rows() const
    {
        QStringList out;
        for (const QString& t : tables(QStringLiteral("TLocalAlarmRecordFileInfo_")))
            out << sql(QStringLiteral("select ChannelId, StartTime, EndTime from %1 order by ID;").arg(t));
        return out.join(QLatin1Char('\n'));
    }

    QList<QJsonObject> requests;
    QList<void*> stops;
    QStringList refuse;
    QByteArray fileReply;
};

} // namespace

TEST_F(AlarmDownloads, QueueStatusesEndTimesLogoutRemovalsAndTheDayFolder)
{
    zt_fake::SimDevLoginDevice sim("login-nvr8");
    // The device of device-login mode outlives this test's registry.
    sim.device()->setParent(nullptr);
    ASSERT_TRUE(sim.online());
    DeviceIteminfo* d = sim.device();
    ztChannelData* ch = d->m_Channels.value(1);
    ASSERT_NE(ch, nullptr);
    ch->m_id = 701;
    ch->m_nRecordStrategyId = -1;
    AlarmCache report;
    report.type = 1;
    report.channelNo = 1;
    alarm_modelitem row1(d, report), row2(d, report), row3(d, report), row4(d, report);
    setNow(at(12, 0, 5));
    // A download dialog's folder does not take alarm downloads.
    Model_ServiceLocator::setPlaybackVideoPath(records.path());

    // Two at once: the first starts, the second waits for its end.
    EXPECT_TRUE(downloads()->startDownload(ch, at(11, 59, 55), at(12, 0, 30), row1));
    EXPECT_TRUE(downloads()->startDownload(ch, at(12, 0, 0), at(12, 0, 40), row2));
    ASSERT_EQ(requests.size(), 1);
    const QJsonObject first = requests.at(0);
    EXPECT_EQ(first.value(QStringLiteral("begin time")).toString(), QStringLiteral("2024-03-14 11:59:55"));
    EXPECT_EQ(first.value(QStringLiteral("end time")).toString(), QStringLiteral("2024-03-14 12:00:30"));
    EXPECT_EQ(first.value(QStringLiteral("channel")).toInt(), 1);
    EXPECT_EQ(first.value(QStringLiteral("type")).toInt(), -1);
    const QString path1 = first.value(QStringLiteral("file name")).toString();
    EXPECT_TRUE(path1.contains(QStringLiteral("/Download Record/20240314/"))) << path1.toStdString();
    EXPECT_FALSE(path1.startsWith(records.path())) << "not the dialog's folder";

    status("download percent");
    status("");
    EXPECT_EQ(downloads()->queued(), 2);
    EXPECT_FALSE(row1.recordDone);
    fileReply = "{\"begin time\":\"2024-03-14 09:00:00\",\"end time\":\"2024-03-14 09:00:42\"}";
    status("download close");
    EXPECT_TRUE(row1.recordDone);
    EXPECT_EQ(row1.recordPath, path1);
    EXPECT_EQ(stops, QList<void*>{reinterpret_cast<void*>(quintptr(0x1001))});
    EXPECT_EQ(ch->m_nRecordStrategyId, 1000);
    EXPECT_TRUE(clienttest::waitFor([&] { return requests.size() == 2; }, 5000)) << "the next starts on a poll";
    EXPECT_TRUE(clienttest::waitFor([&] { return !rows().isEmpty(); }, 10000));
    EXPECT_EQ(rows(), QStringLiteral("701|20240314 12:00:05|20240314 12:00:47"));

    // An event of a download that is gone changes nothing; a failure with no
    // file times keeps the requested end; the end time in milliseconds serves.
    int stranger = 0;
    status("download ok", &stranger);
    EXPECT_EQ(downloads()->queued(), 1);
    fileReply.clear();
    status("download failed");
    EXPECT_FALSE(row2.recordDone);
    EXPECT_EQ(downloads()->queued(), 0);
    EXPECT_TRUE(clienttest::waitFor(
        [&] { return rows().endsWith(QStringLiteral("\n701|20240314 12:00:05|20240314 12:00:40")); }, 10000))
        << rows().toStdString();

    // Silent for the limit: failed, stopped, the queue goes on.
    alarmDownloadRec::s_silentMs = 300;
    EXPECT_TRUE(downloads()->startDownload(ch, at(12, 1, 0), at(12, 1, 30), row3));
    EXPECT_TRUE(downloads()->isRunning());
    EXPECT_TRUE(clienttest::waitFor([&] { return !downloads()->isRunning(); }, 10000));
    EXPECT_FALSE(row3.recordDone);
    EXPECT_EQ(downloads()->queued(), 0);
    alarmDownloadRec::s_silentMs = 60000;

    // An unstartable head goes behind and fails after its tries; the one
    // behind it runs meanwhile.
    refuse << QStringLiteral("2024-03-14 12:02:00");
    requests.clear();
    EXPECT_FALSE(downloads()->startDownload(ch, at(12, 2, 0), at(12, 2, 30), row3));
    EXPECT_TRUE(downloads()->startDownload(ch, at(12, 3, 0), at(12, 3, 30), row4));
    EXPECT_TRUE(clienttest::waitFor([&] { return downloads()->isRunning(); }, 5000));
    EXPECT_EQ(requests.last().value(QStringLiteral("begin time")).toString(), QStringLiteral("2024-03-14 12:03:00"));

    // Logout: the running one stops, its row is written, the row shows the
    // failure, and the refused one is tried on until it fails.
    const int before = rows().count(QLatin1Char('\n'));
    fileReply = QByteArray("{\"begin time\":\"2024-03-14 09:00:00\",\"end time millisecond\":") +
                QByteArray::number(at(9, 0, 10).toMSecsSinceEpoch()) + "}";
    ch->m_nRecordStrategyId = 5; // a schedule plan of its own
    downloads()->StopAlarmRecordForLogout(d);
    EXPECT_EQ(ch->m_nRecordStrategyId, 5) << "the alarm-recording mark never replaces a plan";
    EXPECT_FALSE(downloads()->isRunning());
    EXPECT_FALSE(row4.recordDone);
    EXPECT_TRUE(clienttest::waitFor([&] { return rows().count(QLatin1Char('\n')) == before + 1; }, 10000));
    EXPECT_TRUE(rows().endsWith(QStringLiteral("|20240314 12:00:05|20240314 12:00:15"))) << rows().toStdString();
    EXPECT_TRUE(clienttest::waitFor([&] { return downloads()->queued() == 0; }, 10000));
    int refused = 0;
    for (const QJsonObject& r : requests)
        refused += r.value(QStringLiteral("begin time")).toString() == QStringLiteral("2024-03-14 12:02:00");
    EXPECT_EQ(refused, alarmDownloadRec::kMaxTries);

    // The running download's channel deleted: no end event is needed, the
    // next request starts at once.
    refuse.clear();
    EXPECT_TRUE(downloads()->startDownload(ch, at(12, 4, 0), at(12, 4, 30), row1));
    EXPECT_TRUE(downloads()->isRunning());
    downloads()->StopAlarmRecordForDelChannel(ch);
    EXPECT_FALSE(downloads()->isRunning());
    EXPECT_EQ(downloads()->queued(), 0);
    EXPECT_TRUE(downloads()->startDownload(ch, at(12, 5, 0), at(12, 5, 30), row1));
    EXPECT_TRUE(downloads()->isRunning());
    downloads()->StopAlarmRecordForDelDev(d);
    EXPECT_FALSE(downloads()->isRunning());
    EXPECT_EQ(downloads()->queued(), 0);
}
