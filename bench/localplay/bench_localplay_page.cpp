// Four local MP4 recordings played in step through the client's local
// playback page, under Xvfb, against ffmpeg decoding the same four files.
//
// The files are manual recordings of four channels of one recorder, as the
// local recorder writes them: 1280x720 H.264 at 25 frames a second with
// G.711 sound, written by the player SDK and indexed in a real "Local"
// database. Each run makes the page (Widget_LocalPlayback) afresh, checks
// the four channels in the channel tree, searches the day, switches to
// synchronous play and plays until the group ends at the files' end: the
// page, its windows, the device facade, the backend and the player into the
// windows' native views, nothing stood in for but the device list and the
// operator. Counted over that play: this process's CPU and the pictures
// shown (distinct picture times drawn by the four windows' players).
//
// Reference, interleaved in every run: `ffmpeg -threads 1 -i <file> -f null -`
// on each of the four files one after the other, their CPU over the video
// frames ffprobe counts in them; and a one-frame ffmpeg run per file, its
// start-up, which the ratio without ffmpeg's start takes off.
//
// Beside it, not judged: ffmpeg decoding the four files at once, each at its
// own pace (-re), as a player must, and the four at once flat out; their CPU
// over the same frames, without its start; and the paced figure over the
// one-after-another one, what pacing alone costs a decoder here.
//
// Best of three runs each. Goal: CPU per shown picture at most 1.5 times
// ffmpeg's CPU per decoded frame, judged without ffmpeg's start (the page's
// figure counts from the play on, none of its own start). The X server's
// CPU over the play is printed beside: the raster views' puts are copied
// there, outside this process.
//
// Usage (under xvfb-run -a -s "-screen 0 1920x1080x24"):
//   bench_localplay_page [seconds per file (default 20)] [runs (default 3)]
// With ZT_BENCH_PERF_CONTROL (bench_process.h), a profile holds only the
// page's plays and ffmpeg's whole-file runs.
// Last line: one JSON object.
#include "local_files.h"
#include "../bench_process.h"
#include "../bench_xclient.h"

#include "current_user.h"
#include "deviceiteminfo.h"
#include "fake_devices.h"
#include "globalarg.h"
#include "local_database.h"
#include "model_servicelocator.h"
#include "widget_localplayback.h"
#include "widget_localplayback_timectrl.h"
#include "ztchanneldata.h"
#include "ztdbsettings.h"
#include "ztgroupdata.h"
#include "ztlocalalarmrecordfileinfotable.h"
#include "ztlocalmanualrecordfileinfotable.h"
#include "ztlocalrecordfileinfotable.h"
#include "zttreemodel.h"
#include "cxmllanguage.h"

#include "ZTPlay.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <QTimer>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstring>
#include <functional>
#include <memory>
#include <mutex>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace {

constexpr int kFiles = 4, kWidth = 1280, kHeight = 720;


// --- pictures shown: every render pass of a window's player on its way to
// the window's draw callback, counted once per picture time.

std::atomic<long> g_shown{0};
std::atomic<long> g_draws{0};

struct DrawHook {
    ZTPLAY_HANDLE player;
    ZTPlaySdkwrapperDrawCallback callback;
    void* user;
    std::atomic<uint64_t> last{0};
};

void countedDraw(void* context, void* user)
{
    auto* hook = static_cast<DrawHook*>(user);
    g_draws.fetch_add(1, std::memory_order_relaxed);
    const uint64_t t = ZTPlayGetCurPlayedTime(hook->player);
    if (t != 0 && hook->last.exchange(t) != t)
        g_shown.fetch_add(1, std::memory_order_relaxed);
    hook->callback(context, hook->user);
}

// The X server's CPU seconds, for the figure printed beside: the raster
// views hand their pixels to it (MIT-SHM puts), so part of a shown
// picture's cost is the server's copy, outside this process. xvfb-run's
// server writes its pid into its display's lock file; -1 when not found.
double xserver_cpu()
{
    const QByteArray display = qgetenv("DISPLAY");
    const int colon = display.indexOf(':');
    if (colon < 0)
        return -1;
    const int number = std::atoi(display.constData() + colon + 1);
    long pid = 0;
    if (FILE* f = std::fopen(QStringLiteral("/tmp/.X%1-lock").arg(number).toLocal8Bit().constData(), "r")) {
        if (std::fscanf(f, "%ld", &pid) != 1)
            pid = 0;
        std::fclose(f);
    }
    if (pid <= 0)
        return -1;
    FILE* f = std::fopen(QStringLiteral("/proc/%1/stat").arg(pid).toLocal8Bit().constData(), "r");
    if (!f)
        return -1;
    char buf[1024];
    const size_t n = std::fread(buf, 1, sizeof buf - 1, f);
    std::fclose(f);
    buf[n] = 0;
    // Fields after the command's closing parenthesis: state is field 3,
    // utime and stime are fields 14 and 15.
    const char* p = std::strrchr(buf, ')');
    if (!p)
        return -1;
    unsigned long long utime = 0, stime = 0;
    if (std::sscanf(p + 1, " %*c %*d %*d %*d %*d %*d %*u %*u %*u %*u %*u %llu %llu", &utime, &stime) != 2)
        return -1;
    return double(utime + stime) / double(sysconf(_SC_CLK_TCK));
}

double process_cpu()
{
    timespec ts;
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
    return double(ts.tv_sec) + double(ts.tv_nsec) * 1e-9;
}

// A program's CPU seconds (user and system); false when it failed.
bool run_measured(const std::vector<std::string>& args, double& cpu)
{
    std::vector<char*> argv;
    for (const std::string& a : args)
        argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    pid_t pid;
    if (posix_spawnp(&pid, argv[0], nullptr, nullptr, argv.data(), environ) != 0)
        return false;
    int status = 0;
    rusage ru{};
    if (wait4(pid, &status, 0, &ru) != pid)
        return false;
    cpu = double(ru.ru_utime.tv_sec + ru.ru_stime.tv_sec) + double(ru.ru_utime.tv_usec + ru.ru_stime.tv_usec) * 1e-6;
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// Several programs at once; their CPU seconds together. False when one
// could not start or failed.
bool run_measured_together(const std::vector<std::vector<std::string>>& commands, double& cpu)
{
    std::vector<pid_t> pids;
    bool ok = true;
    for (const std::vector<std::string>& args : commands) {
        std::vector<char*> argv;
        for (const std::string& a : args)
            argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        pid_t pid;
        if (posix_spawnp(&pid, argv[0], nullptr, nullptr, argv.data(), environ) == 0)
            pids.push_back(pid);
        else
            ok = false;
    }
    cpu = 0;
    for (pid_t pid : pids) {
        int status = 0;
        rusage ru{};
        if (wait4(pid, &status, 0, &ru) != pid) {
            ok = false;
            continue;
        }
        cpu += double(ru.ru_utime.tv_sec + ru.ru_stime.tv_sec) + double(ru.ru_utime.tv_usec + ru.ru_stime.tv_usec) * 1e-6;
        ok = ok && WIFEXITED(status) && WEXITSTATUS(status) == 0;
    }
    return ok;
}

long counted_frames(const QString& path)
{
    const std::string out = zt_test::command_output(
        "ffprobe -v error -select_streams v:0 -count_frames -show_entries stream=nb_read_frames -of csv=p=0 " +
        zt_test::shell_quote(path.toStdString()));
    return std::atol(out.c_str());
}

// The page's world: databases, the operator, one recorder of four channels
// in the tree, the record roots, and the four indexed recordings.
struct World {
    zt_fake::ClientDatabases db{appDir()};
    zt_fake::LocalDatabase local{appDir()};
    zt_fake::CurrentUser user;
    zt_fake::FakeDevices fakes;
    lptest::Roots roots;
    DeviceIteminfo* device = nullptr;
    QList<ztChannelData*> channels;
    QStringList files;

    bool make(int seconds)
    {
        if (!db.ok() || !local.ok())
            return false;
        ztTreeModel* tree = Model_ServiceLocator::getGroupModel();
        if (!tree)
            return false;
        ztGroupData* top = fakes.addGroup(1, QStringLiteral("All"));
        top->setTreeItemType(1);
        fakes.attach(tree->getRoot(), top);
        zt_fake::DeviceSpec spec;
        spec.id = 5;
        spec.groupId = 105;
        spec.name = QStringLiteral("Recorder");
        device = fakes.addDevice(spec);
        ztGroupData* group = fakes.addGroup(105, spec.name);
        group->setTreeItemType(2);
        fakes.attach(top, group);
        const QDateTime start(QDate::currentDate(), QTime(10, 0, 0));
        for (int c = 0; c < kFiles; ++c) {
            ztChannelData* ch = fakes.addChannel(quint64(50 + c), device, c, 105, QStringLiteral("Door %1").arg(c + 1));
            ch->setTreeItemType(3);
            fakes.attach(group, ch);
            channels << ch;
            const QString path = roots.record() + QStringLiteral("/Manual Record/") + start.toString("yyyyMMdd") +
                                 QStringLiteral("/%1_5_%2_%3.mp4").arg(ch->m_id).arg(ch->itemName()).arg(
                                     start.toString("yyyyMMddhhmmss"));
            if (!lptest::writeRecord(path, zt_test::Codec::H264, QDateTime(start.date(), start.time(), Qt::UTC), seconds,
                                     kWidth, kHeight))
                return false;
            ZTLocalRecordFileInfo row;
            row.GroupDevId = quint64(device->m_ID);
            row.ChannelId = ch->m_id;
            row.filePath = path;
            row.StartTime = start;
            row.EndTime = start.addSecs(seconds);
            row.SaveStartTime = start;
            row.SaveTime = start.addSecs(seconds);
            Model_ServiceLocator::getManualRecordFile()->AddManualRecord(&row);
            files << path;
        }
        return true;
    }
};

struct PagePlay {
    double cpu = -1;
    double xserver = -1; // the X server's CPU over the same play
    long shown = 0, draws = 0;
    double seconds = 0;
};

// Waits as the program's event loop does: asleep until an event or a
// 100 ms look at the condition. The 5 ms poll of the tests' waitFor woke
// this process 200 times a second, counted as the page's CPU.
bool wait_in_event_loop(const std::function<bool()>& pred, int ms)
{
    QElapsedTimer t;
    t.start();
    QEventLoop loop;
    QTimer look;
    look.setInterval(100);
    QObject::connect(&look, &QTimer::timeout, &loop, [&] {
        if (pred() || t.elapsed() > ms)
            loop.quit();
    });
    look.start();
    if (!pred())
        loop.exec();
    return pred();
}

// One run of the page: the four channels checked, the day searched, played
// in step to the end.
PagePlay play_page(World& world, int seconds)
{
    PagePlay r;
    ztTreeModel* tree = Model_ServiceLocator::getGroupModel();
    auto page = std::make_unique<Widget_LocalPlayback>(nullptr);
    page->resize(1400, 860);
    page->show();
    (void)QTest::qWaitForWindowExposed(page.get());
    for (ztChannelData* ch : world.channels)
        tree->setData(tree->indexFromObject(ch), 2, 366);
    if (clienttest::waitFor([&] { return !page->waitDialog(); }, 20000)) {
        QMetaObject::invokeMethod(page.get(), "onBtnSearchClicked");
        if (clienttest::waitFor([&] { return !page->waitDialog(); }, 30000) &&
            page->timeLine()->GetWndRecFileNum(kFiles - 1) == 1) {
            QMetaObject::invokeMethod(page.get(), "switchSyncMode");
            const long shown0 = g_shown.load(), draws0 = g_draws.load();
            const double cpu0 = process_cpu(), x0 = xserver_cpu();
            QElapsedTimer t;
            t.start();
            perf_control("enable\n");
            QMetaObject::invokeMethod(page.get(), "playVideo");
            if (page->syncSession() && page->syncSessions().size() == kFiles &&
                wait_in_event_loop([&] { return !page->syncSession(); }, seconds * 20000)) {
                perf_control("disable\n");
                r.cpu = process_cpu() - cpu0;
                const double x1 = xserver_cpu();
                r.xserver = x0 >= 0 && x1 >= 0 ? x1 - x0 : -1;
                r.seconds = t.elapsed() / 1000.0;
                r.shown = g_shown.load() - shown0;
                r.draws = g_draws.load() - draws0;
            }
        }
    }
    perf_control("disable\n");
    if (r.cpu < 0)
        std::fprintf(stderr, "the page did not play its four windows to the end\n");
    page.reset();
    tree->resetLocalPlaybackCheckLs();
    QCoreApplication::processEvents();
    return r;
}

} // namespace

extern "C" int __real_ZTPlayRegisterSdkwrapperDrawCallback(ZTPLAY_HANDLE h, ZTPlaySdkwrapperDrawCallback callback,
                                                           void* user);

extern "C" int __wrap_ZTPlayRegisterSdkwrapperDrawCallback(ZTPLAY_HANDLE h, ZTPlaySdkwrapperDrawCallback callback,
                                                           void* user)
{
    if (!callback)
        return __real_ZTPlayRegisterSdkwrapperDrawCallback(h, callback, user);
    // Kept for the process: a player may call it until it is destroyed.
    auto* hook = new DrawHook{h, callback, user};
    return __real_ZTPlayRegisterSdkwrapperDrawCallback(h, &countedDraw, hook);
}

int main(int argc, char** argv)
{
    const int seconds = argc > 1 ? std::max(4, std::atoi(argv[1])) : 20;
    const int runs = argc > 2 ? std::max(1, std::atoi(argv[2])) : 3;
    if (!haveXServer())
        return 1;
    QTemporaryDir work;
    const QString settings = useXClientHome(work, true);
    QApplication app(argc, argv);
    startXClient(settings);
    GlobalArg::supportPlayBackWnd() = 16;
    ZTPlayInitPlayLib(4, 0, nullptr);
    // Messages of the client go nowhere: the figures are on standard output.
    qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString&) {});

    int result = 1;
    {
        World world;
        if (!world.make(seconds)) {
            std::fprintf(stderr, "the recordings or their databases could not be made\n");
            return 1;
        }
        long frames = 0;
        for (const QString& f : world.files)
            frames += counted_frames(f);
        if (frames <= 0) {
            std::fprintf(stderr, "ffprobe counted no frames\n");
            return 1;
        }

        double best = 1e9, ffBest = 1e9, startBest = 1e9, pacedBest = 1e9, togetherBest = 1e9;
        long shownBest = 0;
        PagePlay kept;
        for (int run = 0; run < runs; ++run) {
            const PagePlay p = play_page(world, seconds);
            if (p.cpu > 0 && p.shown > 0 && p.cpu / double(p.shown) < best) {
                best = p.cpu / double(p.shown);
                shownBest = p.shown;
                kept = p;
            }
            double ff = 0, start = 0;
            bool ok = true;
            for (const QString& f : world.files) {
                double cpu = 0, one = 0;
                perf_control("enable\n");
                const bool whole = run_measured({"ffmpeg", "-nostdin", "-hide_banner", "-loglevel", "error", "-threads",
                                                 "1", "-i", f.toStdString(), "-f", "null", "-"},
                                                cpu);
                perf_control("disable\n");
                ok = ok && whole &&
                     run_measured({"ffmpeg", "-nostdin", "-hide_banner", "-loglevel", "error", "-threads", "1", "-i",
                                   f.toStdString(), "-frames:v", "1", "-f", "null", "-"},
                                  one);
                ff += cpu;
                start += one;
            }
            if (ok && ff / double(frames) < ffBest) {
                ffBest = ff / double(frames);
                startBest = start;
            }
            // Beside, not judged: ffmpeg decoding the four files as a player
            // must, at their own pace (-re) and at the same time.
            std::vector<std::vector<std::string>> paced;
            for (const QString& f : world.files)
                paced.push_back({"ffmpeg", "-nostdin", "-hide_banner", "-loglevel", "error", "-re", "-threads", "1",
                                 "-i", f.toStdString(), "-f", "null", "-"});
            double pacedCpu = 0;
            if (run_measured_together(paced, pacedCpu) && pacedCpu / double(frames) < pacedBest)
                pacedBest = pacedCpu / double(frames);
            // And flat out at the same time: four decoders sharing the
            // caches as the page's four do, without the pacing.
            std::vector<std::vector<std::string>> together;
            for (const QString& f : world.files)
                together.push_back({"ffmpeg", "-nostdin", "-hide_banner", "-loglevel", "error", "-threads", "1", "-i",
                                    f.toStdString(), "-f", "null", "-"});
            double togetherCpu = 0;
            if (run_measured_together(together, togetherCpu) && togetherCpu / double(frames) < togetherBest)
                togetherBest = togetherCpu / double(frames);
            std::fprintf(stderr,
                         "run %d: page %.2f s cpu over %.1f s, %ld pictures shown (%ld draws) of %ld, X server %.2f s cpu; "
                         "ffmpeg %.2f s cpu (four one-frame runs %.2f s), four paced at once %.2f s, four flat out at "
                         "once %.2f s\n",
                         run, p.cpu, p.seconds, p.shown, p.draws, frames, p.xserver, ff, start, pacedCpu, togetherCpu);
        }
        if (best < 1e9 && ffBest < 1e9) {
            const double pageMs = best * 1e3, ffMs = ffBest * 1e3;
            const double ffNetMs = std::max(1e-9, ffBest * double(frames) - startBest) * 1e3 / double(frames);
            const double ratio = pageMs / ffMs;
            // Judged without ffmpeg's start: the page's figure has none of
            // its own start (it counts from the play on).
            const double fair = pageMs / ffNetMs;
            const double xMs = kept.xserver >= 0 ? kept.xserver * 1e3 / double(shownBest) : -1;
            const double pacedNetMs =
                pacedBest < 1e9 ? std::max(1e-9, pacedBest * double(frames) - startBest) * 1e3 / double(frames) : -1;
            const double togetherNetMs =
                togetherBest < 1e9 ? std::max(1e-9, togetherBest * double(frames) - startBest) * 1e3 / double(frames)
                                   : -1;
            // What pacing alone costs a decoder on this machine at this load:
            // ffmpeg's own paced figure over its flat-out one. Above the goal,
            // no paced player meets it here.
            const double pacingCost = pacedNetMs > 0 ? pacedNetMs / ffNetMs : -1;
            std::printf("{\"files\":%d,\"width\":%d,\"height\":%d,\"seconds_per_file\":%d,\"frames\":%ld,"
                        "\"shown\":%ld,\"draws\":%ld,\"page_cpu_s\":%.3f,\"page_cpu_ms_per_shown\":%.3f,"
                        "\"xserver_cpu_ms_per_shown\":%.3f,\"ffmpeg_cpu_ms_per_frame\":%.3f,"
                        "\"ffmpeg_net_cpu_ms_per_frame\":%.3f,\"ffmpeg_start_cpu_s\":%.3f,\"ratio\":%.3f,"
                        "\"ratio_without_ffmpeg_start\":%.3f,\"ffmpeg_paced_net_cpu_ms_per_frame\":%.3f,"
                        "\"ratio_to_paced_ffmpeg\":%.3f,\"ffmpeg_together_net_cpu_ms_per_frame\":%.3f,"
                        "\"ratio_to_ffmpeg_together\":%.3f,\"ffmpeg_paced_over_whole_file\":%.3f,\"judged\":\"ratio_without_ffmpeg_start\",\"goal\":1.5,"
                        "\"met\":%s,\"load\":%.1f}\n",
                        kFiles, kWidth, kHeight, seconds, frames, shownBest, kept.draws, kept.cpu, pageMs, xMs, ffMs,
                        ffNetMs, startBest, ratio, fair, pacedNetMs, pacedNetMs > 0 ? pageMs / pacedNetMs : -1.0,
                        togetherNetMs, togetherNetMs > 0 ? pageMs / togetherNetMs : -1.0, pacingCost,
                        fair <= 1.5 ? "true" : "false", load_average());
            // A missed goal is a failed run, as in the other benchmarks.
            result = fair <= 1.5 ? 0 : 2;
        } else {
            std::fprintf(stderr, "no complete run\n");
        }
    }
    QCoreApplication::processEvents();
    return result;
}
