// The playback windows' tools against the device simulator: the speed bar
// and the control bar on the page's windows, and the download-by-file
// dialog fetching the checked files of a searched day in checking order,
// read back with ffprobe; stop, failures, the disk rule, reveal and a
// device-given channel name that tries to leave the folder.
#include "playback_rig.h"

#include "cxmllanguage.h"
#include "dialog_base.h"
#include "deviceiteminfo.h"
#include "fake_recording_window.h"
#include "model_servicelocator.h"
#include "recfile_info.h"
#include "sstoolbutton.h"
#include "widget_playback.h"
#include "widget_playback_controlbar.h"
#include "widget_playback_downloadrecord_cut.h"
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
#include "zt_devsim/features.h"
#include "zt_devsim/media_sessions.h"
#include "zt_devsim/recordings.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QGroupBox>
#include <QJsonDocument>
#include <QLabel>
#include <QJsonObject>
#include <QProgressBar>
#include <QPushButton>
#include <QProcess>
#include <QSignalSpy>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <cmath>
#include <memory>

#include "zt_small_disk.h"

namespace clienttest {
extern std::string g_mountNsError;
}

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
        // The date change searches too; a search asked while another runs
        // is turned away, so ask again until the day is drawn.
        // Under load a search takes long: generous waits, asked again on each.
        bool drawn = false;
        for (int attempt = 0; attempt < 6 && !drawn; ++attempt) {
            // A day search needs the month's marks: a month search that
            // could not be sent (the connection being made again) left none.
            if (!page->calendar()->curMonthHasRecord())
                page->searchCalendarRecFilesByMonth();
            page->searchRecFilesByDay();
            drawn = clienttest::waitFor([&] { return page->timeLine()->getAllRecFilesCount(0) == 3; }, 20000);
        }
        ASSERT_TRUE(drawn) << "records drawn: " << page->timeLine()->getAllRecFilesCount(0);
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
    // Written aside and renamed: the file appears only once it is whole.
    f.write(QStringLiteral("#!/bin/sh\nprintf '%s\\n' \"$#\" \"$@\" > '%1.part' && mv '%1.part' '%1'\n")
                .arg(argvFile)
                .toUtf8());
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

// The first file starts at the click and each next one when the previous
// ended: without the dialog's tick the run still goes through.
TEST_F(DownloadRoad, EachFileStartsAsSoonAsThePreviousEnded)
{
    check(1);
    check(0);
    dlg->downloadFile();
    EXPECT_TRUE(dlg->isDownloading()) << "the first file waits for a tick";
    dlg->timer()->stop();
    ASSERT_TRUE(runEnds());
    EXPECT_EQ(state(1), 3);
    EXPECT_EQ(state(0), 3);
    EXPECT_EQ(servedDownloads(*sim.sim), (QStringList{QStringLiteral("09:00:00"), QStringLiteral("08:00:00")}));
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

// A month answered late (the page's wait for it timed out, or a day search
// asked meanwhile was refused for want of marks) still marks its days, so
// the next day search finds the files; the set-up's own road on a loaded
// machine.
TEST_F(DownloadRoad, AMonthAnsweredLateStillMarksItsDays)
{
    // The simulator's answer waits on its connection, which the scaled
    // heartbeats give up after two seconds: a short search time-out here,
    // and an answer late for it but within the heartbeats' patience.
    page->searchTimer()->setInterval(300);
    sim.sim->features().script(111, zt_devsim::Script{0, 1000, false, false, {}});
    // The page's month search times out before the answer.
    page->searchCalendarRecFilesByMonth();
    EXPECT_FALSE(page->waitDialog());
    EXPECT_FALSE(page->calendar()->curMonthHasRecord());
    rig.popups.clear();
    page->searchRecFilesByDay();
    EXPECT_TRUE(rig.popups.showedText(825)) << rig.popups.lastText().toStdString();
    ASSERT_TRUE(clienttest::waitFor([&] { return page->calendar()->curMonthHasRecord(); }, 20000))
        << "the late answer marks the month";

    // Checked again: its month search is sent, and a day search asked before
    // the answer is refused; the answer marks the day all the same.
    ASSERT_TRUE(rig.check(r.channels[0], false));
    ASSERT_TRUE(rig.check(r.channels[0], true));
    rig.popups.clear();
    page->searchRecFilesByDay();
    EXPECT_TRUE(rig.popups.showedText(825)) << rig.popups.lastText().toStdString();
    ASSERT_TRUE(clienttest::waitFor([&] { return page->calendar()->curMonthHasRecord(); }, 20000));
    sim.sim->features().clear_scripts();
    page->searchRecFilesByDay();
    EXPECT_TRUE(clienttest::waitFor([&] { return page->timeLine()->getAllRecFilesCount(0) == 3; }, 20000));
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

// The device's own refusals, of the open and of the reopening after a
// transfer it dropped (mid-file): the file ends with the status's text, its
// row unchecked at 0, nothing of it left in the folder.
TEST_F(DownloadRoad, TheDevicesRefusalsAtTheStartAndMidFileEndTheirFile)
{
    struct Row {
        uint16_t code;
        const char* status;
    };
    const Row rows[] = {{68, "not enough bandwidth"}, {50, "no authority"}, {322, "device playback"},
                        {325, "hdd format"},         {360, "modify hdd"}};
    for (bool midFile : {false, true})
        for (const Row& row : rows) {
            SCOPED_TRACE(std::string(row.status) + (midFile ? " mid-file" : " at the start"));
            zt_devsim::MediaFaults faults;
            if (midFile) {
                faults.drop_after_frames = 5;
                faults.download_result_after_drop = row.code;
            } else {
                faults.download_result = row.code;
            }
            sim.sim->media_sessions().set_faults(faults);
            check(0);
            rig.popups.clear();
            dlg->downloadFile();
            ASSERT_TRUE(runEnds());
            EXPECT_EQ(state(0), 0);
            EXPECT_FALSE(dlg->model()->getChkFileLs().contains(0));
            EXPECT_TRUE(rig.popups.lastText().contains(QLatin1String(row.status))) << rig.popups.lastText().toStdString();
            EXPECT_TRUE(rig.popups.lastText().contains(QLatin1String("08:00:00")));
            for (const QString& p : filesInFolder())
                EXPECT_FALSE(p.contains(QLatin1String("080000"))) << "the failed file is gone: " << p.toStdString();
        }
    sim.sim->media_sessions().set_faults({});
}

// A start the access layer refuses (the search that listed the file is no
// longer its record) ends that file with its message at once and the run
// goes on with the next; it is not asked for again every tick.
TEST_F(DownloadRoad, AStartTheAccessLayerRefusesEndsItsFileWithItsMessage)
{
    QList<_recfile_info_t>* records = page->timeLine()->recordListOf(0);
    ASSERT_TRUE(records && records->size() == 3);
    const quint32 kept = (*records)[0].searchIndex;
    (*records)[0].searchIndex = 0xFFFFFFu;
    check(0);
    check(2);
    rig.popups.clear();
    QElapsedTimer t;
    t.start();
    dlg->downloadFile();
    ASSERT_TRUE(runEnds());
    (*records)[0].searchIndex = kept;
    int named = 0;
    for (const zt_fake::PopupSpy::Shown& m : rig.popups.shown())
        named += m.text == LoadStringFromID(7800).arg(1).arg(QStringLiteral("2026-03-05 08:00:00"), LoadStringFromID(7806));
    EXPECT_EQ(named, 1) << "said once: " << rig.popups.lastText().toStdString();
    EXPECT_LT(t.elapsed(), 30000);
    EXPECT_EQ(state(0), 0);
    EXPECT_FALSE(dlg->model()->getChkFileLs().contains(0));
    EXPECT_EQ(state(2), 3) << "the next file still came";
    EXPECT_EQ(servedDownloads(*sim.sim), QStringList{QStringLiteral("10:00:00")});
}

// A download that stalls each time it is tried (the device sends nothing
// more, the socket kept) is not left at its percentage nor called an
// unknown error: its partial file goes and the user is asked to try again;
// yes fetches the whole file (ffprobe), no ends the file and the run.
TEST_F(DownloadRoad, AStalledDownloadIsNamedAndOfferedAgain)
{
    for (bool retry : {true, false}) {
        SCOPED_TRACE(retry ? "retried" : "given up");
        zt_devsim::MediaFaults faults;
        faults.stall_after_frames = 20;
        faults.stall_every_time = true;
        sim.sim->media_sessions().set_faults(faults);
        // The device sends again once the question is answered.
        clienttest::ModalAnswerer answer([&](Dialog_Base*, QWidget* content) {
            sim.sim->media_sessions().set_faults({});
            clienttest::answerConfirm(content, retry);
        });
        check(1);
        rig.popups.clear();
        dlg->downloadFile();
        ASSERT_TRUE(clienttest::waitFor([&] { return answer.seen() == 1; }, 60000));
        ASSERT_TRUE(runEnds());
        if (retry) {
            EXPECT_EQ(state(1), 3);
            const QStringList got = filesInFolder();
            ASSERT_EQ(got.size(), 1) << got.join(',').toStdString();
            EXPECT_NEAR(probeSeconds(got.first()), 6.0, 0.5);
            for (const QString& f : got)
                QFile::remove(f);
            // Unchecked for the next round.
            dlg->model()->setData(dlg->model()->index(1, 0), 0, ZTPBDownloadFileModel::CheckRole);
        } else {
            EXPECT_EQ(state(1), 0);
            EXPECT_FALSE(dlg->model()->getChkFileLs().contains(1));
            EXPECT_TRUE(filesInFolder().isEmpty()) << "the partial file is gone";
        }
        EXPECT_EQ(answer.titles(), QStringList{LoadStringFromID(10041)});
        EXPECT_EQ(rig.popups.count(), 0) << "no failure besides the question: " << rig.popups.lastText().toStdString();
    }
    sim.sim->media_sessions().set_faults({});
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

// The disk rule on a real small disk (a tmpfs in the test's own mount
// namespace): the free space is read on the chosen folder's own volume,
// exactly the selection plus 10 MiB is refused, one MiB more fetches the
// file onto that disk, and the space is read again after it.
TEST_F(DownloadRoad, TheDiskRuleOnASmallDisk)
{
    if (!clienttest::g_mountNsError.empty())
        GTEST_SKIP() << clienttest::g_mountNsError;
    zt_test::SmallDisk disk(64ull << 20);
    if (!disk.ok())
        GTEST_SKIP() << "no tmpfs could be mounted";
    const QString folder = QString::fromStdString(disk.path("records"));
    ASSERT_TRUE(QDir().mkpath(folder));
    check(1);
    const double size = dlg->selectedSize();
    ASSERT_GT(size, 0);
    const quint64 edge = quint64(std::floor(size + 10)); // not above size + 10

    disk.fill((long long)(edge << 20));
    dlg->setTargetFolder(folder);
    ASSERT_EQ(dlg->freeSpace(), edge) << "the folder's own volume";
    EXPECT_EQ(dlg->findChild<QLabel*>(QStringLiteral("m_pLabFreeSize"))->text(), QStringLiteral("%1M").arg(edge));
    rig.popups.clear();
    dlg->downloadFile();
    EXPECT_TRUE(rig.popups.showedText(1169)) << rig.popups.lastText().toStdString();
    EXPECT_FALSE(dlg->runActive());
    EXPECT_TRUE(QDir(folder).entryList(QDir::Files).isEmpty());

    disk.release();
    disk.fill((long long)((edge + 1) << 20));
    dlg->setTargetFolder(folder);
    ASSERT_EQ(dlg->freeSpace(), edge + 1);
    rig.popups.clear();
    dlg->downloadFile();
    ASSERT_TRUE(dlg->runActive()) << rig.popups.lastText().toStdString();
    ASSERT_TRUE(runEnds());
    const QString p = dlg->model()->pathOf(1);
    EXPECT_EQ(QFileInfo(p).absolutePath(), folder);
    EXPECT_NEAR(probeSeconds(p), 6.0, 0.5);
    const quint64 left = quint64(disk.free_bytes() >> 20);
    EXPECT_EQ(dlg->freeSpace(), left) << "read again after the file";
}

TEST(DownloadRules, SizeTextsAndTheFolderRule)
{
    const struct {
        quint64 mib;
        const char* text;
    } free[] = {{0, "00M"}, {1000, "1000M"}, {1001, "0.98G"}, {1536, "1.50G"}, {1946, "1.90G"}, {10240, "10.00G"}};
    // Gigabytes carry two decimals in both dialogs (1.9 GiB is no "01G").
    for (const auto& c : free) {
        EXPECT_EQ(download_rules::freeSpaceText(c.mib), QLatin1String(c.text)) << c.mib;
        EXPECT_EQ(download_rules::freeSpaceText(c.mib, true), QLatin1String(c.text)) << c.mib;
    }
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

namespace {

ZTDownload_Cut spanOf(int window, ztChannelData* channel, const QList<_recfile_info_t>* records, const char* from,
                      const char* to)
{
    auto packed = [](const char* t) {
        const QTime x = QTime::fromString(QLatin1String(t), QStringLiteral("hh:mm:ss"));
        return makeRecDateTime(2026, 3, 5, x.hour(), x.minute(), x.second());
    };
    ZTDownload_Cut s;
    s.wndIndex = window;
    s.channel = channel;
    s.records = records;
    s.begin = packed(from);
    s.end = packed(to);
    return s;
}

} // namespace

TEST_F(DownloadRoad, ByTimeSpansOfSeveralWindowsRunAtOnce)
{
    dlg.reset();
    const QList<_recfile_info_t>* list0 = page->timeLine()->recordListOf(0);
    Widget_Playback_DownloadRecord_Cut cut;
    cut.setTargetFolder(dir.path());
    cut.SetCutInfo(spanOf(0, r.channels[0], list0, "08:00:01", "08:00:03"));
    cut.SetCutInfo(spanOf(2, r.channels[0], list0, "09:00:00", "09:00:04"));
    cut.InitDownloadWnd();
    EXPECT_FALSE(cut.groupBox(0)->isHidden());
    EXPECT_TRUE(cut.groupBox(1)->isHidden());
    EXPECT_FALSE(cut.groupBox(2)->isHidden());
    QSignalSpy ended(&cut, &Widget_Playback_DownloadRecord_Cut::downloadRunEnded);
    cut.downloadFile();
    EXPECT_EQ(cut.runningCount(), 2) << "both spans asked at once";
    ASSERT_TRUE(clienttest::waitFor([&] { return !cut.runActive(); }, 60000));
    EXPECT_EQ(ended.size(), 1);
    // About the span's length: the device sends its last second whole.
    EXPECT_NEAR(probeSeconds(cut.targetPath(0)), 2.5, 0.8) << cut.targetPath(0).toStdString();
    EXPECT_NEAR(probeSeconds(cut.targetPath(2)), 4.5, 0.8) << cut.targetPath(2).toStdString();
    EXPECT_EQ(cut.progressBar(0)->value(), 100);
    EXPECT_TRUE(cut.revealButton(0)->isEnabled());
    const QJsonObject req = QJsonDocument::fromJson(cut.requestOf(0).toUtf8()).object();
    EXPECT_EQ(req.value(QStringLiteral("begin time")).toString(), QStringLiteral("2026-03-05 08:00:01"));
    EXPECT_EQ(req.value(QStringLiteral("end time")).toString(), QStringLiteral("2026-03-05 08:00:03"));
    EXPECT_EQ(req.value(QStringLiteral("type")).toInt(), 1);
}

// A refused start leaves its span out, a failure ends its span with a
// message naming the window, and with nothing started the run ends at once.
TEST_F(DownloadRoad, ByTimeRefusedAndFailedSpans)
{
    dlg.reset();
    const QList<_recfile_info_t>* list0 = page->timeLine()->recordListOf(0);
    // The other channel asks with channel 0's index: the device layer refuses it.
    {
        Widget_Playback_DownloadRecord_Cut cut;
        cut.setTargetFolder(dir.path());
        cut.SetCutInfo(spanOf(0, r.channels[1], list0, "08:00:01", "08:00:03"));
        cut.SetCutInfo(spanOf(1, r.channels[0], list0, "10:00:00", "10:00:02"));
        cut.InitDownloadWnd();
        rig.popups.clear();
        cut.downloadFile();
        EXPECT_EQ(cut.runningCount(), 1);
        EXPECT_TRUE(rig.popups.lastText().startsWith(LoadStringFromID(7801).arg(1).left(8)))
            << rig.popups.lastText().toStdString();
        ASSERT_TRUE(clienttest::waitFor([&] { return !cut.runActive(); }, 60000));
        EXPECT_TRUE(cut.targetPath(0).isEmpty());
        ASSERT_FALSE(cut.targetPath(1).isEmpty());
        // The second box's reveal shows the second span's file.
        const QString argvFile = dir.path() + QStringLiteral("/argv.txt");
        const QString stub = dir.path() + QStringLiteral("/reveal.sh");
        QFile f(stub);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(QStringLiteral("#!/bin/sh\nprintf '%s\\n' \"$@\" > '%1'\n").arg(argvFile).toUtf8());
        f.close();
        f.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        qputenv("ZT_REVEAL_COMMAND", stub.toUtf8());
        cut.revealButton(1)->click();
        ASSERT_TRUE(clienttest::waitFor([&] { return QFileInfo(argvFile).size() > 0; }, 10000));
        QFile a(argvFile);
        ASSERT_TRUE(a.open(QIODevice::ReadOnly));
        EXPECT_EQ(QString::fromUtf8(a.readAll()).trimmed(), cut.targetPath(1));
        qunsetenv("ZT_REVEAL_COMMAND");
    }
    // The device refuses both spans after their start: each fails with its
    // window named, and the run ends.
    {
        zt_devsim::MediaFaults faults;
        faults.download_result = 407; // no playback right
        sim.sim->media_sessions().set_faults(faults);
        Widget_Playback_DownloadRecord_Cut cut;
        cut.setTargetFolder(dir.path());
        cut.SetCutInfo(spanOf(0, r.channels[0], list0, "09:00:00", "09:00:05"));
        cut.SetCutInfo(spanOf(3, r.channels[0], list0, "10:00:00", "10:00:02"));
        cut.InitDownloadWnd();
        rig.popups.clear();
        cut.downloadFile();
        ASSERT_EQ(cut.runningCount(), 2);
        ASSERT_TRUE(clienttest::waitFor([&] { return !cut.runActive(); }, 90000));
        EXPECT_TRUE(cut.targetPath(0).isEmpty()) << "a failed span keeps no file";
        EXPECT_TRUE(cut.targetPath(3).isEmpty());
        QStringList shown;
        for (const auto& s : rig.popups.shown())
            shown << s.text;
        EXPECT_TRUE(shown.contains(LoadStringFromID(7801).arg(1).arg(QStringLiteral("no authority")))) << shown.join('|').toStdString();
        EXPECT_TRUE(shown.contains(LoadStringFromID(7801).arg(4).arg(QStringLiteral("no authority")))) << shown.join('|').toStdString();
        sim.sim->media_sessions().set_faults({});
    }
    // Nothing starts: the run ends at once with its message.
    {
        Widget_Playback_DownloadRecord_Cut cut;
        cut.setTargetFolder(dir.path());
        cut.SetCutInfo(spanOf(0, r.channels[1], list0, "08:00:01", "08:00:03"));
        cut.InitDownloadWnd();
        rig.popups.clear();
        cut.downloadFile();
        EXPECT_FALSE(cut.runActive());
        QStringList shown;
        for (const auto& s : rig.popups.shown())
            shown << s.text;
        EXPECT_TRUE(rig.popups.showedText(7802)) << shown.join('|').toStdString();
    }
}

TEST_F(DownloadRoad, ByTimeAnIpCameraGetsItsOwnTypeWords)
{
    dlg.reset();
    QList<_recfile_info_t> list = page->timeLine()->getAllRecFiles(0);
    for (_recfile_info_t& rec : list)
        rec.recordType = 4; // motion
    r.device->m_DevType = 4;
    Widget_Playback_DownloadRecord_Cut cut;
    cut.setTargetFolder(dir.path());
    cut.SetCutInfo(spanOf(0, r.channels[0], &list, "08:00:01", "08:00:02"));
    cut.InitDownloadWnd();
    cut.downloadFile();
    const QJsonObject req = QJsonDocument::fromJson(cut.requestOf(0).toUtf8()).object();
    EXPECT_EQ(req.value(QStringLiteral("type")).toInt(), 2);
    cut.stopDownload();
    r.device->m_DevType = 0;
    const struct {
        quint32 in, out;
    } table[] = {{4, 2},      {8, 4},      {16, 8},     {32, 16},    {64, 32},    {512, 64}, {4096, 128},
                 {8192, 256}, {16384, 512}, {65536, 1024}, {131072, 4096}, {1, 1}, {2, 2},  {0x200000, 0x200000}};
    for (const auto& c : table)
        EXPECT_EQ(Widget_Playback_DownloadRecord_Cut::ipcRecordType(c.in), c.out) << c.in;
}

TEST(DownloadRules, TheByTimeSizeEstimateByOverlap)
{
    auto rec = [](const char* b, const char* e, double mib) {
        const QTime x = QTime::fromString(QLatin1String(b), QStringLiteral("hh:mm:ss"));
        const QTime y = QTime::fromString(QLatin1String(e), QStringLiteral("hh:mm:ss"));
        _recfile_info_t r;
        r.begin = makeRecDateTime(2026, 3, 5, x.hour(), x.minute(), x.second());
        r.end = makeRecDateTime(2026, 3, 5, y.hour(), y.minute(), y.second());
        r.size = uint32_t(mib * 1048576);
        return r;
    };
    auto at = [](const char* t) {
        return QDateTime(QDate(2026, 3, 5), QTime::fromString(QLatin1String(t), QStringLiteral("hh:mm:ss")));
    };
    const struct {
        const char* what;
        _recfile_info_t file;
        const char *from, *to;
        double mib;
    } table[] = {
        {"the span starts inside", rec("10:00:00", "10:10:00", 60), "10:05:00", "10:20:00", 30},
        {"the span lies inside", rec("09:50:00", "10:30:00", 40), "10:00:00", "10:20:00", 20},
        {"the file starts inside", rec("10:10:00", "10:30:00", 40), "10:00:00", "10:20:00", 20},
        {"begins at the span's begin, ends after", rec("10:00:00", "10:30:00", 30), "10:00:00", "10:10:00", 10},
        {"begins before, ends at the span's end", rec("09:50:00", "10:10:00", 20), "10:00:00", "10:10:00", 10},
        {"exactly the span", rec("10:00:00", "10:10:00", 9), "10:00:00", "10:10:00", 9},
        {"ends at the span's begin", rec("09:00:00", "10:00:00", 30), "10:00:00", "10:10:00", 0},
        {"after the span", rec("11:00:00", "11:10:00", 30), "10:00:00", "10:10:00", 0},
        {"inside the span", rec("10:02:00", "10:04:00", 7), "10:00:00", "10:10:00", 7},
    };
    for (const auto& c : table)
        EXPECT_NEAR(Widget_Playback_DownloadRecord_Cut::getSelectFileSize({c.file}, at(c.from), at(c.to)), c.mib, 0.01)
            << c.what;
}

TEST_F(DownloadRoad, ThePageOpensTheDownloadDialogsFromItsButtons)
{
    dlg.reset();
    // A window without records: its message, no dialog.
    page->windows()[1]->setSelected(true);
    rig.popups.clear();
    page->openDownloadByFile();
    EXPECT_TRUE(rig.popups.showedText(824));

    page->windows()[0]->setSelected(true);
    auto* button = page->findChild<QAbstractButton*>(QStringLiteral("m_pBtnDownload"));
    ASSERT_TRUE(button);
    ASSERT_TRUE(button->isEnabled());
    QString seenTitle;
    int seenRows = -1;
    QTimer::singleShot(300, [&] {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->objectName() == QLatin1String("downloadByFileDialog") && w->isVisible()) {
                auto* d = qobject_cast<Dialog_Base*>(w);
                auto* content = w->findChild<Widget_Playback_DownloadRecord_File*>();
                seenRows = content ? content->model()->rowCount() : -2;
                seenTitle = d ? d->windowTitle() : QString();
                d->reject();
            }
    });
    button->click();
    EXPECT_EQ(seenRows, 3);

    // The clip button: the first press opens the clip range (half an hour
    // from the play time), the second hands the ticked row with records to
    // the download by time.
    auto* clip = page->findChild<QAbstractButton*>(QStringLiteral("m_pBtnClipVideo"));
    ASSERT_TRUE(clip);
    clip->click();
    EXPECT_TRUE(page->timeLine()->videoClipModel());
    rig.popups.clear();
    bool byTime = false;
    QTimer closer;
    QObject::connect(&closer, &QTimer::timeout, [&] {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->objectName() == QLatin1String("downloadByTimeDialog") && w->isVisible()) {
                byTime = true;
                if (auto* d = qobject_cast<Dialog_Base*>(w))
                    d->reject();
            }
    });
    closer.start(100);
    clip->click();
    EXPECT_TRUE(byTime);
    ASSERT_EQ(page->lastCuts().size(), 1);
    EXPECT_EQ(page->lastCuts()[0].wndIndex, 0);
    EXPECT_FALSE(page->timeLine()->videoClipModel());
}
