// The playback windows' tools against the device simulator: the speed bar
// and the control bar on the page's windows, and the download-by-file
// dialog fetching the checked files of a searched day in checking order,
// read back with ffprobe; stop, failures, the disk rule, reveal and a
// device-given channel name that tries to leave the folder.
#include "playback_rig.h"

#include "cxmllanguage.h"
#include "deviceiteminfo.h"
#include "fake_recording_window.h"
#include "model_servicelocator.h"
#include "recfile_info.h"
#include "sstoolbutton.h"
#include "widget_playback.h"
#include "widget_playback_controlbar.h"
#include "widget_playback_downloadrecord_file.h"
#include "widget_playback_playcontrol.h"
#include "widget_playback_timectrl.h"
#include "widget_playback_video.h"
#include "widget_video_controlbar.h"
#include "ztcalendar.h"
#include "ztchanneldata.h"
#include "ztdevevents.h"
#include "ztpbdownloadfilemodel.h"

#include "zt_devsim/devsim.h"
#include "zt_devsim/media_sessions.h"
#include "zt_devsim/recordings.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSignalSpy>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <memory>

namespace {

uint64_t usOf(const char* text)
{
    QDateTime t = QDateTime::fromString(QLatin1String(text), QStringLiteral("yyyy-MM-dd hh:mm:ss"));
    t.setTimeSpec(Qt::UTC);
    return uint64_t(t.toSecsSinceEpoch()) * 1000000ull;
}

double probeSeconds(const QString& path)
{
    QProcess p;
    p.start(QStringLiteral("ffprobe"), {QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-show_entries"),
                                        QStringLiteral("format=duration"), QStringLiteral("-of"),
                                        QStringLiteral("default=nw=1:nk=1"), path});
    p.waitForFinished(30000);
    bool ok = false;
    const double d = QString::fromUtf8(p.readAllStandardOutput()).trimmed().toDouble(&ok);
    return ok ? d : -1;
}

// Three files on 2026-03-05 of channel 0: 4 s, 6 s and 3 s at 25 frames.
struct SimRecorder {
    SimRecorder()
    {
        zt_devsim::DeviceConfig cfg;
        cfg.channels = 2;
        cfg.media = zt_devsim::MediaKind::H264;
        cfg.record_frames = 100000;
        sim = std::make_unique<zt_devsim::Device>(cfg);
        sim->recordings().make_segments(0, {{usOf("2026-03-05 08:00:00"), 100, 1},
                                            {usOf("2026-03-05 09:00:00"), 150, 1},
                                            {usOf("2026-03-05 10:00:00"), 75, 1}});
    }
    std::unique_ptr<zt_devsim::Device> sim;
};

// The begin times of the download sessions the device served, in order.
QStringList servedDownloads(zt_devsim::Device& sim)
{
    QStringList out;
    for (const zt_devsim::MediaSession& s : sim.media_sessions().sessions()) {
        if (s.open_type != 131) // a download by file or by time
            continue;
        for (const zt_devsim::MediaSentUnit& u : s.sent)
            if (u.kind) {
                out << QDateTime::fromSecsSinceEpoch(qint64(u.time_us / 1000000), Qt::UTC).toString(QStringLiteral("hh:mm:ss"));
                break;
            }
    }
    return out;
}

class DownloadRoad : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        r = rig.recorder(1, 2, sim.sim->port());
        ASSERT_TRUE(rig.online(r.device));
        page = rig.page();
        ASSERT_TRUE(rig.check(r.channels[0], true));
        page->calendar()->setSelectDate(QDate(2026, 3, 5));
        page->searchRecFilesByDay();
        ASSERT_TRUE(clienttest::waitFor([&] { return page->timeLine()->getAllRecFilesCount(0) == 3; }, 20000));
        dlg = std::make_unique<Widget_Playback_DownloadRecord_File>();
        dlg->SetChannelInfo(r.channels[0], page->timeLine()->recordListOf(0));
        dlg->setTargetFolder(dir.path());
    }
    void TearDown() override { dlg.reset(); }

    void check(int row) { dlg->model()->setData(dlg->model()->index(row, 0), 2, ZTPBDownloadFileModel::CheckRole); }
    int state(int row) const { return page->timeLine()->getAllRecFiles(0).at(row).downloadState; }
    bool runEnds(int ms = 60000)
    {
        return clienttest::waitFor([&] { return !dlg->runActive(); }, ms);
    }
    QStringList filesInFolder() const
    {
        QStringList out;
        QDir d(dir.path());
        for (const QFileInfo& f : d.entryInfoList(QDir::Files))
            out << f.absoluteFilePath();
        return out;
    }

    SimRecorder sim;
    pbtest::Rig rig;
    pbtest::Recorder r;
    Widget_Playback* page = nullptr;
    QTemporaryDir dir;
    std::unique_ptr<Widget_Playback_DownloadRecord_File> dlg;
};

} // namespace

TEST_F(DownloadRoad, CheckedFilesComeInCheckingOrderAndPassFfprobe)
{
    check(2);
    check(0);
    dlg->downloadFile();
    ASSERT_TRUE(dlg->runActive());
    ASSERT_TRUE(runEnds());
    EXPECT_EQ(servedDownloads(*sim.sim), (QStringList{QStringLiteral("10:00:00"), QStringLiteral("08:00:00")}));
    EXPECT_EQ(state(2), 3);
    EXPECT_EQ(state(0), 3);
    EXPECT_EQ(state(1), 0);
    const QString p2 = dlg->model()->pathOf(2), p0 = dlg->model()->pathOf(0);
    ASSERT_FALSE(p2.isEmpty());
    EXPECT_TRUE(QFileInfo(p2).absolutePath().startsWith(dir.path())) << p2.toStdString();
    EXPECT_NEAR(probeSeconds(p2), 3.0, 0.3) << p2.toStdString();
    EXPECT_NEAR(probeSeconds(p0), 4.0, 0.3) << p0.toStdString();
    EXPECT_TRUE(dlg->model()->pathOf(1).isEmpty());

    // Every checked file done: download refuses with its message.
    rig.popups.clear();
    dlg->downloadFile();
    EXPECT_TRUE(rig.popups.showedText(995));
    EXPECT_FALSE(dlg->runActive());

    // The path column reveals its file: one argument, no shell.
    const QString argvFile = dir.path() + QStringLiteral("/argv.txt");
    const QString stub = dir.path() + QStringLiteral("/reveal.sh");
    QFile f(stub);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(QStringLiteral("#!/bin/sh\nprintf '%s\\n' \"$#\" \"$@\" > '%1'\n").arg(argvFile).toUtf8());
    f.close();
    f.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    qputenv("ZT_REVEAL_COMMAND", stub.toUtf8());
    dlg->resize(700, 600);
    dlg->show();
    QTableView* table = dlg->table();
    const QRect cell = table->visualRect(dlg->model()->index(2, 5));
    QTest::mouseClick(table->viewport(), Qt::LeftButton, {}, cell.center());
    EXPECT_TRUE(clienttest::waitFor([&] { return QFileInfo::exists(argvFile); }, 10000));
    QFile a(argvFile);
    ASSERT_TRUE(a.open(QIODevice::ReadOnly));
    EXPECT_EQ(QString::fromUtf8(a.readAll()), QStringLiteral("1\n") + p2 + QStringLiteral("\n"));
    qunsetenv("ZT_REVEAL_COMMAND");

    // Closing the dialog leaves the page's records without download marks.
    dlg.reset();
    EXPECT_EQ(state(2), 0);
    EXPECT_EQ(page->timeLine()->getAllRecFiles(0).at(2).downloadPercent, 0);
}

TEST_F(DownloadRoad, StopPutsTheRowBackAndLeavesNoPartialFile)
{
    zt_devsim::MediaFaults faults;
    faults.stall_after_frames = 10;
    sim.sim->media_sessions().set_faults(faults);
    check(1);
    dlg->downloadFile();
    ASSERT_TRUE(clienttest::waitFor([&] { return dlg->isDownloading(); }, 10000));
    ASSERT_TRUE(clienttest::waitFor([&] { return !filesInFolder().isEmpty(); }, 20000));
    dlg->stopDownload();
    EXPECT_FALSE(dlg->isDownloading());
    EXPECT_FALSE(dlg->runActive());
    EXPECT_EQ(state(1), 1) << "waiting again";
    QCoreApplication::processEvents();
    EXPECT_TRUE(filesInFolder().isEmpty()) << filesInFolder().join(' ').toStdString();

    // The next run fetches it again from its start, to its end.
    sim.sim->media_sessions().set_faults({});
    dlg->downloadFile();
    ASSERT_TRUE(runEnds());
    EXPECT_EQ(state(1), 3);
    EXPECT_NEAR(probeSeconds(dlg->model()->pathOf(1)), 6.0, 0.3);
}

// A failure the device reports ends that file: its row is unchecked at 0, a
// message names it, and the run goes on with the next checked file.
TEST_F(DownloadRoad, EachFailureStatusEndsItsFileAndTheRunGoesOn)
{
    const char* statuses[] = {"no file", "storage record file err", "not enough bandwidth", "no authority",
                              "unknown error", "device playback", "hdd format", "modify hdd"};
    for (const char* status : statuses) {
        SCOPED_TRACE(status);
        zt_devsim::MediaFaults faults;
        faults.stall_after_frames = 5;
        sim.sim->media_sessions().set_faults(faults);
        check(0);
        check(2);
        rig.popups.clear();
        dlg->downloadFile();
        ASSERT_TRUE(clienttest::waitFor([&] { return dlg->isDownloading(); }, 10000));
        sim.sim->media_sessions().set_faults({});
        const QByteArray text = QByteArray("{\"status\":\"") + status + "\"}";
        QCoreApplication::postEvent(dlg.get(), new QDevDataEvent(DevEvent_DownloadByFile, text.constData(), nullptr));
        ASSERT_TRUE(clienttest::waitFor([&] { return state(0) == 0; }, 10000));
        EXPECT_FALSE(dlg->model()->getChkFileLs().contains(0));
        EXPECT_TRUE(rig.popups.lastText().contains(QLatin1String(status))) << rig.popups.lastText().toStdString();
        EXPECT_TRUE(rig.popups.lastText().contains(QLatin1String("08:00:00")));
        ASSERT_TRUE(runEnds()) << "the second file ends the run";
        EXPECT_EQ(state(2), 3);
        for (const QString& p : filesInFolder())
            EXPECT_FALSE(p.contains(QLatin1String("080000"))) << "the failed file is gone: " << p.toStdString();
        for (const QString& p : filesInFolder())
            QFile::remove(p);
        // Uncheck the done row for the next status.
        dlg->model()->setData(dlg->model()->index(2, 0), 0, ZTPBDownloadFileModel::CheckRole);
    }
}

TEST_F(DownloadRoad, RefusalsBeforeTheRunAndADeviceNameThatLeavesTheFolder)
{
    // Nothing checked, a missing folder, not enough space (the free space
    // as read must exceed the selection by more than 10 MiB).
    rig.popups.clear();
    dlg->downloadFile();
    EXPECT_TRUE(rig.popups.showedText(994));
    check(0);
    dlg->setTargetFolder(dir.path() + QStringLiteral("/missing"));
    dlg->downloadFile();
    EXPECT_TRUE(rig.popups.showedText(1168));
    EXPECT_FALSE(dlg->runActive());
    dlg->setTargetFolder(dir.path());
    EXPECT_GT(dlg->freeSpace(), 0u);

    // The device names the channel "../x": the file stays in the folder.
    r.channels[0]->setTreeItemName(QStringLiteral("../x"));
    dlg->downloadFile();
    ASSERT_TRUE(runEnds());
    const QString p = dlg->model()->pathOf(0);
    ASSERT_FALSE(p.isEmpty());
    EXPECT_EQ(QFileInfo(p).absolutePath(), QFileInfo(dir.path()).absoluteFilePath()) << p.toStdString();
    EXPECT_TRUE(QFileInfo::exists(p));
}

TEST(DownloadRules, SizeTextsAndTheFolderRule)
{
    const struct {
        quint64 mib;
        const char* text;
    } free[] = {{0, "00M"}, {1000, "1000M"}, {1001, "00G"}, {1536, "01G"}, {10240, "10G"}};
    for (const auto& c : free)
        EXPECT_EQ(download_rules::freeSpaceText(c.mib), QLatin1String(c.text)) << c.mib;
    const struct {
        double mib;
        const char* text;
    } sel[] = {{0, "0.00M"}, {900, "900.00M"}, {900.5, "0.88G"}, {1024, "1.00G"}};
    for (const auto& c : sel)
        EXPECT_EQ(download_rules::selectedSizeText(c.mib), QLatin1String(c.text)) << c.mib;
    EXPECT_TRUE(download_rules::insideFolder(QStringLiteral("/a/b/c.mp4"), QStringLiteral("/a/b")));
    EXPECT_TRUE(download_rules::insideFolder(QStringLiteral("/a/b/Download Record/20260305/c.mp4"), QStringLiteral("/a/b/")));
    EXPECT_FALSE(download_rules::insideFolder(QStringLiteral("/a/b/../c.mp4"), QStringLiteral("/a/b")));
    EXPECT_FALSE(download_rules::insideFolder(QStringLiteral("/a/bc/c.mp4"), QStringLiteral("/a/b")));
}
