// Local recording at scale: 16 channels of a simulated recorder (camera-like
// 1080p H.264, the simulator in a child process so its sending is not
// counted) recorded at once by the client's local recorder into MP4 (or
// AVI: `bench_localrecord avi`), against 16 `ffmpeg -re -i <the same
// media> -c copy` to the same container. Rounds
// interleave; each file must pass ffprobe. Figure: CPU seconds per stream
// per second of media (the median over the rounds), both sides over the
// same steady window of their round: from 2 s after the recording began, for
// 10 s (ffmpeg's: its processes' live threads' run time). ffmpeg's start
// was most of a copy's whole run, so the whole run less a one-frame run
// left a few hundredths of a second to judge; those figures and the whole
// runs are printed beside. Last line: one JSON object; goal: ours at most
// 2 times ffmpeg's.
#include "../bench_client.h"
#include "../bench_process.h"
#include "databasework.h"
#include "deviceiteminfo.h"
#include "localrecoperatmodel.h"
#include "localrecordschedulemodelmng.h"
#include "model_servicelocator.h"
#include "ztappsettings.h"
#include "ztdevparamwrap.h"
#include "ztlocalrecdiskmodel.h"
#include "ztlocalrecordoperator.h"
#include "ztlocalrecordstrategy.h"
#include "ztsdkguard.h"

#include "media.h"
#include "zt_devsim/devlogin_profiles.h"
#include "zt_devsim/profiles.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QMutexLocker>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTimer>

#include <cstdio>
#include <cstring>
#include <vector>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

constexpr int kChannels = 16;
constexpr int kRounds = 3;
constexpr int kSeconds = 10;
// The judged window starts this long after a round's recording, and the
// recording goes on a second past it.
constexpr int kWarmMs = 2000, kAfterMs = 1000;
constexpr int kW = 1920, kH = 1080, kFps = 25, kGop = 50, kKbps = 2000;

zt_devsim::Profile profile()
{
    zt_devsim::Profile p = zt_devsim::make_devlogin_profile("login-nvr8");
    p.config.channels = kChannels;
    p.numbers["ChannelNum"] = kChannels;
    p.numbers["PreviewNum"] = 0;
    p.config.media = zt_devsim::MediaKind::H264;
    p.config.media_kbps = kKbps;
    p.config.width = kW;
    p.config.height = kH;
    p.config.fps = kFps;
    p.config.gop = kGop;
    return p;
}

} // namespace

int main(int argc, char** argv)
{
    const bool avi = argc > 1 && std::strcmp(argv[1], "avi") == 0;
    const char* ext = avi ? "avi" : "mp4";
    if (QStandardPaths::findExecutable("ffmpeg").isEmpty() || QStandardPaths::findExecutable("ffprobe").isEmpty()) {
        std::fprintf(stderr, "needs ffmpeg and ffprobe\n");
        return 1;
    }
    // The media first (ffmpeg makes and caches it), then the simulator in a
    // child made before any thread: it serves until the pipe closes.
    auto clip = zt_devsim::media_clip(false, kW, kH, kFps, kGop, "", kKbps);
    if (!clip) {
        std::fprintf(stderr, "ffmpeg could not make the media\n");
        return 1;
    }
    int port = 0, stopChild = -1;
    pid_t sim = -1;
    const bool started = forkSimulatorWith(
        [](int wfd, int rfd) {
            auto device = zt_devsim::start_profile_device(profile());
            const int port = device->port();
            if (write(wfd, &port, sizeof port) != sizeof port)
                _exit(1);
            char c;
            while (read(rfd, &c, 1) > 0) {
            }
            device.reset();
            _exit(0);
        },
        &port, &stopChild, &sim);
    if (!started || port <= 0) {
        std::fprintf(stderr, "the simulator did not start\n");
        return 1;
    }

    QTemporaryDir root;
    useBenchHome(root);
    QApplication app(argc, argv);
    qInstallMessageHandler(quietMessages);
    if (!startClientIn(root))
        return 1;
    std::printf("media: %zu frames of %dx%d\n", clip->units.size(), kW, kH);
    const QString media = root.filePath("media.h264");
    {
        QFile f(media);
        f.open(QIODevice::WriteOnly);
        // The clip looped, as the simulator sends it, past a round's length.
        for (size_t n = 0; n < size_t((kSeconds + 2) * kFps); ++n) {
            const auto& u = clip->units[n % clip->units.size()];
            f.write(reinterpret_cast<const char*>(u.data()), qint64(u.size()));
        }
    }
    for (const char* name : {"base", "Alarm", "Local"})
        if (!copyTemplate(QString(name) + ".db", root.filePath(QString(name) + ".db"))) {
            std::fprintf(stderr, "cannot copy %s.db\n", name);
            return 1;
        }
    DataBaseWrap* base = DataBaseWrap::getSqlDB("base");
    base->setPwdExist(true);
    base->setDBpath(root.filePath("base.db"));
    DataBaseWrap::getSqlDB("Alarm")->setDBpath(root.filePath("Alarm.db"));
    DataBaseWrap::getSqlDB("Local")->setDBpath(root.filePath("Local.db"));
    if (!base->isDBOpen() || !DataBaseWrap::getSqlDB("Alarm")->isDBOpen() || !DataBaseWrap::getSqlDB("Local")->isDBOpen()) {
        std::fprintf(stderr, "cannot open the databases\n");
        return 1;
    }
    startServices(false);

    // Device-login mode on the simulated recorder, as the login dialog does.
    const zt_devsim::Profile p = profile();
    DeviceIteminfo* device = loginSimulatedRecorder(p.config.user, p.config.password, port);
    if (!waitFor([&] { return device->isOnlineDev() && device->m_Channels.size() == kChannels; }, 30000)) {
        std::fprintf(stderr, "the recorder did not come online with %d channels\n", kChannels);
        return 1;
    }

    const QString records = root.filePath("records");
    QDir().mkpath(records);
    ZTAppSettingItemBase::settings()->setValue(QStringLiteral("file/RecordType"), avi ? 1 : 2);
    ztLocalRecDiskModel::getInstance();
    LocalRecOperatModel* table = LocalRecOperatModel::getLocalReModel();
    table->setSavePath(records);
    localrecordscheduleModelMng* mng = Model_ServiceLocator::getLocalRecSchMng();
    mng->init(nullptr);
    ZTLocalRecordOperator* recorder = ZTLocalRecordOperator::getLocalRecOperator();
    ZTLocalRecordStrategy* s = mng->addRecordStratrgy(QStringLiteral("Bench"));
    s->switchFileTime = 60;
    s->LocalRecordStreamType = 0;
    for (int i = 0; i < 7 * 48; ++i)
        s->plan[i] = 1;
    mng->SaveLocalRecordConfig(s);
    QList<ztChannelData*> channels;
    for (int i = 0; i < kChannels; ++i) {
        ztChannelData* c = device->m_Channels.value(i);
        c->m_id = quint64(900 + i);
        c->m_nRecordStrategyId = int(s->ID);
        c->m_bPlanStart = true;
        c->m_nPlanChecked = 2;
        table->insertNewRow(c, 10);
        channels << c;
    }
    auto pass = [&](int recordType) {
        s->RecordType = recordType;
        QMutexLocker strategies(mng->mutex());
        QMutexLocker rows(table->mutex());
        recorder->RecordScheManger();
    };

    std::vector<double> ours, ref, refWhole, oursWhole, refLessStart;
    int probed = 0, failed = 0;
    std::vector<double> oursSeconds;
    qint64 oursBytes = 0;
    for (int round = 0; round < kRounds; ++round) {
        // Ours: a pass opens the 16 streams and files; a record-type-1 pass closes them.
        double cpu0 = cpu_seconds();
        pass(0);
        QStringList files;
        {
            QMutexLocker rows(table->mutex());
            for (ztChannelData* c : channels)
                if (recorder->hasFile(c))
                    files << recorder->filePath(c);
        }
        runFor(kWarmMs);
        const double w0 = cpu_seconds();
        QElapsedTimer window;
        window.start();
        runFor(kSeconds * 1000);
        const double w1 = cpu_seconds();
        ours.push_back((w1 - w0) / kChannels / (window.nsecsElapsed() / 1e9));
        runFor(kAfterMs);
        pass(1);
        runFor(500);
        oursWhole.push_back((cpu_seconds() - cpu0) / kChannels / ((kWarmMs + kAfterMs) / 1000.0 + kSeconds));
        for (const QString& f : files) {
            ++probed;
            const double d = probeSeconds(f);
            oursSeconds.push_back(d);
            oursBytes += QFileInfo(f).size();
            if (d < kSeconds / 2.0)
                ++failed, std::fprintf(stderr, "ffprobe: %s %.2f s, %lld bytes\n", qPrintable(f), d, (long long)QFileInfo(f).size());
        }
        if (files.size() != kChannels) {
            std::fprintf(stderr, "round %d: %lld of %d channels recording\n", round, (long long)files.size(), kChannels);
            failed += kChannels - int(files.size());
        }

        // ffmpeg: the same media at its rate, copied to MP4; then its start
        // alone: the same commands stopped after their first frame.
        const double mediaSeconds = (kWarmMs + kAfterMs) / 1000.0 + kSeconds;
        auto runFfmpeg = [&](bool oneFrame, QStringList& outs, double* windowCpu = nullptr) {
            const double child0 = children_cpu_seconds();
            std::vector<QProcess*> procs;
            for (int i = 0; i < kChannels; ++i) {
                auto* proc = new QProcess;
                const QString out =
                    root.filePath(QString("ffmpeg-%1-%2%3.%4").arg(round).arg(i).arg(oneFrame ? "-start" : "").arg(ext));
                outs << out;
                QStringList args{"-v", "error", "-y", "-re", "-f", "h264", "-framerate", QString::number(kFps),
                                 "-i", media};
                if (oneFrame)
                    args << "-frames:v" << "1";
                else
                    args << "-t" << QString::number(mediaSeconds);
                args << "-c" << "copy" << out;
                proc->start("ffmpeg", args);
                procs.push_back(proc);
            }
            if (windowCpu) {
                auto threadsCpu = [&] {
                    double sum = 0;
                    for (QProcess* proc : procs)
                        sum += std::max(0.0, thread_cpu_seconds_of(long(proc->processId())));
                    return sum;
                };
                for (QProcess* proc : procs)
                    proc->waitForStarted(-1);
                runFor(kWarmMs);
                const double a = threadsCpu();
                QElapsedTimer w;
                w.start();
                runFor(kSeconds * 1000);
                *windowCpu = (threadsCpu() - a) / kChannels / (w.nsecsElapsed() / 1e9);
            }
            for (QProcess* proc : procs) {
                proc->waitForFinished(-1);
                delete proc;
            }
            return children_cpu_seconds() - child0;
        };
        QStringList outs, startOuts;
        double windowCpu = 0;
        const double whole = runFfmpeg(false, outs, &windowCpu);
        const double start = runFfmpeg(true, startOuts);
        for (const QString& f : startOuts)
            QFile::remove(f);
        refWhole.push_back(whole / kChannels / mediaSeconds);
        refLessStart.push_back(std::max(0.0, whole - start) / kChannels / mediaSeconds);
        ref.push_back(windowCpu);
        for (const QString& f : outs) {
            const double d = probeSeconds(f);
            if (d < kSeconds / 2.0)
                ++failed, std::fprintf(stderr, "ffprobe: %s %.2f s, %lld bytes\n", qPrintable(f), d, (long long)QFileInfo(f).size());
            QFile::remove(f);
        }
    }
    const double o = median(ours), r = median(ref), rWhole = median(refWhole), oWhole = median(oursWhole),
                 rLess = median(refLessStart);
    const bool met = failed == 0 && r > 0 && o <= 2 * r;
    std::printf("%d channels, %d s a round, %d rounds; %d recorded files probed, %d failed\n", kChannels, kSeconds,
                kRounds, probed, failed);
    std::printf("recorded files: median %.2f s of media, %.0f KiB each\n", median(oursSeconds),
                probed ? oursBytes / 1024.0 / probed : 0.0);
    std::printf("CPU per stream (s per s of media) over the window: local recorder %.4f, ffmpeg -c copy %.4f, ratio "
                "%.2f; whole rounds: ours %.4f, ffmpeg %.4f less its start (%.2f), %.4f whole (%.2f)\n",
                o, r, r > 0 ? o / r : -1.0, oWhole, rLess, rLess > 0 ? oWhole / rLess : -1.0, rWhole,
                rWhole > 0 ? oWhole / rWhole : -1.0);
    std::printf("{\"container\": \"%s\", \"channels\": %d, \"seconds\": %d, \"rounds\": %d, \"ours_cpu_per_stream\": %.5f, "
                "\"ffmpeg_cpu_per_stream\": %.5f, \"ratio\": %.3f, \"ours_whole_cpu_per_stream\": %.5f, "
                "\"ffmpeg_less_start_cpu_per_stream\": %.5f, \"ffmpeg_whole_cpu_per_stream\": %.5f, "
                "\"whole_ratio_without_ffmpeg_start\": %.3f, \"whole_ratio_with_ffmpeg_start\": %.3f, "
                "\"judged\": \"ratio (both over the round's window)\", "
                "\"files_failed\": %d, \"goal\": 2.0, \"goal_met\": %s, \"load_average\": %.2f}\n",
                ext, kChannels, kSeconds, kRounds, o, r, r > 0 ? o / r : -1.0, oWhole, rLess, rWhole,
                rLess > 0 ? oWhole / rLess : -1.0, rWhole > 0 ? oWhole / rWhole : -1.0, failed, met ? "true" : "false",
                load_average());
    std::fflush(stdout);
    close(stopChild);
    waitpid(sim, nullptr, 0);
    root.remove(); // _Exit skips its destructor
    // The registry's services are not torn down one by one: the process ends here.
    std::_Exit(met ? 0 : 2);
}
