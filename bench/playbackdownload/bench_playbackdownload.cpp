// The remote playback page's download dialogs at speed, driven offscreen
// through the client's device object against a simulated recorder in a
// child process (its sending is not counted):
//  - by file, one long recording: ten minutes of camera-like 1080p25 H.264
//    (about 4 Mbit/s) on channel 1, its one row checked and fetched, timed
//    from the download click to the run's end (the dialog's 500 ms start
//    tick included);
//  - by file, many small files: 20 files of 6 s on channel 2, all checked;
//  - by time: the long recording's whole span in the by-time dialog.
// Reference, interleaved in each round: a plain socket reading the same
// bytes (frame heads and payloads, as the device sends them) from a
// loopback server in the child into a file in the same folder.
// Figures (medians over the rounds): MiB/s of each (the device's bytes over
// wall time) and their ratio to the reference; goal: the long recording by
// file at least 0.5 of the reference; the many-file and by-time runs are
// reported. Every file of the first round is read back by ffprobe.
//
// Usage: bench_playbackdownload [rounds (default 3)]. Last line: one JSON object.
#include "../bench_client.h"
#include "../bench_process.h"
#include "databasework.h"
#include "deviceiteminfo.h"
#include "model_servicelocator.h"
#include "recfile_info.h"
#include "widget_playback_downloadrecord_cut.h"
#include "widget_playback_downloadrecord_file.h"
#include "ztchanneldata.h"
#include "ztdevbase.h"
#include "ztdevevents.h"
#include "ztdevparamwrap.h"
#include "ztpbdownloadfilemodel.h"
#include "ztsdkguard.h"

#include "media.h"
#include "zt_devsim/devlogin_profiles.h"
#include "zt_devsim/profiles.h"
#include "zt_devsim/recordings.h"
#include "zt_devsim/session_dirs.h"

#include <QApplication>
#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QProgressBar>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTimer>

#include <arpa/inet.h>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

constexpr int kW = 1920, kH = 1080, kFps = 25, kGop = 25, kKbps = 4000;
constexpr int kLongFrames = 10 * 60 * kFps;
constexpr int kSmallFiles = 20, kSmallFrames = 6 * kFps;
// 2021-03-07 10:00:00 and 14:00:00 as the device's clock reads them.
constexpr uint64_t kLongBegin = 1615111200000000ull;
constexpr uint64_t kSmallBegin = 1615125600000000ull;
const char* const kDay = "2021-03-07";

zt_devsim::Profile profile()
{
    zt_devsim::Profile p = zt_devsim::make_devlogin_profile("login-nvr8");
    p.config.channels = 2;
    p.numbers["ChannelNum"] = 2;
    p.numbers["PreviewNum"] = 0;
    p.config.media = zt_devsim::MediaKind::H264;
    p.config.media_kbps = kKbps;
    p.config.width = kW;
    p.config.height = kH;
    p.config.fps = kFps;
    p.config.gop = kGop;
    p.config.record_frames = 1 << 30; // a download runs to its file's end
    p.config.record_sent = false;
    return p;
}

struct Shared {
    int device_port = 0, ref_port = 0;
    uint64_t long_bytes = 0, small_bytes = 0;
    int small_files = 0;
};

// The reference's server: one byte names the bytes wanted ('L' the long
// recording, 'S' the small files one after the other); they follow, then
// the connection closes.
void serveReference(int lfd, std::shared_ptr<const std::vector<zt_devsim::Bytes>> longFrames,
                    std::shared_ptr<const std::vector<zt_devsim::Bytes>> smallFrames)
{
    for (;;) {
        const int fd = accept(lfd, nullptr, nullptr);
        if (fd < 0)
            return;
        char which = 0;
        if (recv(fd, &which, 1, 0) == 1) {
            const auto& frames = which == 'S' ? *smallFrames : *longFrames;
            for (const zt_devsim::Bytes& f : frames) {
                size_t off = 0;
                while (off < f.size()) {
                    const ssize_t n = send(fd, f.data() + off, f.size() - off, MSG_NOSIGNAL);
                    if (n <= 0)
                        break;
                    off += size_t(n);
                }
            }
        }
        close(fd);
    }
}

[[noreturn]] void runChild(int wfd, int rfd)
{
    auto device = zt_devsim::start_profile_device(profile());
    device->recordings().make(0, kLongBegin, kLongFrames, 1);
    device->recordings().make(1, kSmallBegin, kSmallFiles * kSmallFrames, kSmallFiles);
    Shared s;
    for (const auto& f : device->recordings().files(0))
        s.long_bytes += f.size;
    for (const auto& f : device->recordings().files(1))
        s.small_bytes += f.size;
    s.small_files = int(device->recordings().files(1).size());
    uint16_t refPort = 0;
    const int lfd = listenOnLoopback(4, &refPort);
    if (lfd < 0)
        _exit(1);
    std::thread(serveReference, lfd, device->recordings().shared_frames(0), device->recordings().shared_frames(1))
        .detach();
    s.device_port = device->port();
    s.ref_port = refPort;
    if (write(wfd, &s, sizeof s) != sizeof s)
        _exit(1);
    char c;
    while (read(rfd, &c, 1) > 0) {
    }
    zt_devsim::remove_session_dirs(); // _exit skips the device's destructor
    _exit(0);
}

// The reference: a plain socket into `path`; seconds, 0 on failure.
double reference(int port, char which, const std::string& path, uint64_t expected)
{
    QElapsedTimer t;
    t.start();
    const int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    a.sin_port = htons(uint16_t(port));
    if (connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 || send(fd, &which, 1, 0) != 1) {
        close(fd);
        return 0;
    }
    const int out = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    std::vector<char> buf(256 * 1024);
    uint64_t got = 0;
    for (;;) {
        const ssize_t n = recv(fd, buf.data(), buf.size(), 0);
        if (n <= 0)
            break;
        if (write(out, buf.data(), size_t(n)) != n)
            break;
        got += uint64_t(n);
    }
    close(out);
    close(fd);
    const double s = t.nsecsElapsed() / 1e9;
    ::unlink(path.c_str());
    return got == expected ? s : 0;
}


// A day search through the facade, as the page asks it; the segments as the
// page reads them. The session stays open: the downloads name its indexes.
class DaySearch : public QObject
{
public:
    QList<_recfile_info_t> records;
    bool ended = false;
    void* handle = nullptr;

    bool run(ztChannelData* channel)
    {
        devBase* facade = channel->getDevice()->facade();
        QJsonObject o;
        o.insert(QStringLiteral("begin time"), QString(kDay) + " 00:00:00");
        o.insert(QStringLiteral("channel"), double(channel->m_chNo));
        o.insert(QStringLiteral("end time"), QString(kDay) + " 23:59:59");
        o.insert(QStringLiteral("record type"), double(0xFFFFFFFFu));
        o.insert(QStringLiteral("stream type"), QStringLiteral("main stream"));
        DeviceIteminfo* d = channel->getDevice();
        if (d->m_pParamWrap && d->m_pParamWrap->isNewRecordSearch())
            o.insert(QStringLiteral("detail info"), true);
        const QByteArray json = QJsonDocument(o).toJson(QJsonDocument::Compact);
        _Record_Params_ p;
        p.receiver = this;
        p.user = this;
        p.json = json.constData();
        handle = facade->searchRecordByDay(p);
        return handle && waitFor([this] { return ended; }, 60000, 5);
    }

protected:
    void customEvent(QEvent* event) override
    {
        if (int(event->type()) != DevEvent_RecordByDay)
            return;
        const char* data = static_cast<QDevDataEvent*>(event)->GetData();
        QJsonParseError error{};
        const QJsonDocument doc = data ? QJsonDocument::fromJson(QByteArray(data), &error) : QJsonDocument();
        if (!data || error.error != QJsonParseError::NoError) {
            ended = true;
            return;
        }
        const QJsonObject o = doc.object();
        const QString time = o.value(QStringLiteral("time")).toString();
        if (time.size() < 41)
            return;
        _recfile_info_t r;
        r.searchIndex = quint32(o.value(QStringLiteral("index")).toDouble());
        r.begin = Model_ServiceLocator::getDateTime(time.mid(0, 19));
        r.end = Model_ServiceLocator::getDateTime(time.mid(22, 19));
        r.recordType = quint32(o.value(QStringLiteral("type")).toDouble());
        r.size = quint32(o.value(QStringLiteral("size")).toDouble());
        records << r;
    }
};

struct Run {
    double seconds = 0;
    QStringList files;
};

// By file: every row checked, download clicked, until the run ends.
Run byFile(ztChannelData* channel, QList<_recfile_info_t> records, const QString& folder)
{
    Run r;
    Widget_Playback_DownloadRecord_File dlg;
    dlg.resize(700, 600);
    dlg.show();
    dlg.SetChannelInfo(channel, &records);
    dlg.setTargetFolder(folder);
    for (int row = 0; row < records.size(); ++row)
        dlg.model()->setData(dlg.model()->index(row, 0), 2, ZTPBDownloadFileModel::CheckRole);
    QElapsedTimer t;
    t.start();
    dlg.downloadFile();
    if (!dlg.runActive() || !waitFor([&] { return !dlg.runActive(); }, 600000, 5))
        return r;
    const double s = t.nsecsElapsed() / 1e9;
    for (int row = 0; row < records.size(); ++row)
        if (records.at(row).downloadState == 3 && !dlg.model()->pathOf(row).isEmpty())
            r.files << dlg.model()->pathOf(row);
    if (r.files.size() == records.size())
        r.seconds = s;
    return r;
}

// By time: the span of all records in window 1.
Run byTime(ztChannelData* channel, const QList<_recfile_info_t>& records, const QString& folder)
{
    Run r;
    Widget_Playback_DownloadRecord_Cut dlg;
    dlg.setTargetFolder(folder);
    ZTDownload_Cut span;
    span.wndIndex = 0;
    span.channel = channel;
    span.records = &records;
    span.begin = records.first().begin;
    span.end = records.last().end;
    dlg.SetCutInfo(span);
    dlg.InitDownloadWnd();
    dlg.show();
    QElapsedTimer t;
    t.start();
    dlg.downloadFile();
    if (dlg.runningCount() != 1 || !waitFor([&] { return !dlg.runActive(); }, 600000, 5))
        return r;
    const double s = t.nsecsElapsed() / 1e9;
    if (dlg.progressBar(0)->value() == 100 && QFileInfo(dlg.targetPath(0)).size() > 0) {
        r.files << dlg.targetPath(0);
        r.seconds = s;
    }
    return r;
}

void removeAll(const QStringList& files)
{
    for (const QString& f : files)
        QFile::remove(f);
}

} // namespace

int main(int argc, char** argv)
{
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 3;
    signal(SIGPIPE, SIG_IGN);
    if (QStandardPaths::findExecutable("ffprobe").isEmpty()) {
        std::fprintf(stderr, "needs ffprobe\n");
        return 1;
    }
    // The media first (made by ffmpeg once and cached), then the simulator
    // in a child made before any thread: it serves until the pipe closes.
    if (!zt_devsim::media_clip(false, kW, kH, kFps, kGop, "", kKbps)) {
        std::fprintf(stderr, "ffmpeg could not make the media\n");
        return 1;
    }
    Shared s;
    int stopChild = -1;
    pid_t sim = -1;
    if (!forkSimulatorWith(runChild, &s, &stopChild, &sim) || s.device_port <= 0) {
        std::fprintf(stderr, "the simulator did not start\n");
        return 1;
    }

    QTemporaryDir root;
    useBenchHome(root);
    QApplication app(argc, argv);
    qInstallMessageHandler(quietMessages);
    if (!startClientIn(root))
        return 1;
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
    if (!base->isDBOpen()) {
        std::fprintf(stderr, "cannot open the databases\n");
        return 1;
    }
    startServices(false);

    // Device-login mode on the simulated recorder, as the login dialog does.
    const zt_devsim::Profile p = profile();
    DeviceIteminfo* device = loginSimulatedRecorder(p.config.user, p.config.password, s.device_port);
    if (!waitFor([&] { return device->isOnlineDev() && device->m_Channels.size() == 2; }, 30000, 5)) {
        std::fprintf(stderr, "the recorder did not come online with its channels\n");
        return 1;
    }
    ztChannelData* longChannel = device->m_Channels.value(0);
    ztChannelData* smallChannel = device->m_Channels.value(1);
    DaySearch longSearch, smallSearch;
    if (!longSearch.run(longChannel) || longSearch.records.size() != 1 || !smallSearch.run(smallChannel) ||
        smallSearch.records.size() != s.small_files) {
        std::fprintf(stderr, "the day searches found %d and %d files (expected 1 and %d)\n",
                     longSearch.records.size(), smallSearch.records.size(), s.small_files);
        return 1;
    }

    const QString folder = root.filePath("downloads");
    QDir().mkpath(folder);
    const std::string refPath = (folder + "/reference.bin").toStdString();
    const double longMib = s.long_bytes / 1048576.0, smallMib = s.small_bytes / 1048576.0;
    std::vector<double> longOurs, longRef, smallOurs, smallRef, timeOurs, longRatio, smallRatio, timeRatio;
    bool allOk = true;
    int probed = 0, probeFailed = 0;
    for (int round = 0; round < rounds; ++round) {
        const Run a = byFile(longChannel, longSearch.records, folder);
        const double ar = reference(s.ref_port, 'L', refPath, s.long_bytes);
        const Run b = byFile(smallChannel, smallSearch.records, folder);
        const double br = reference(s.ref_port, 'S', refPath, s.small_bytes);
        const Run c = byTime(longChannel, longSearch.records, folder);
        const double cr = reference(s.ref_port, 'L', refPath, s.long_bytes);
        const bool ok = a.seconds > 0 && b.seconds > 0 && c.seconds > 0 && ar > 0 && br > 0 && cr > 0;
        allOk = allOk && ok;
        if (round == 0) {
            auto probe = [&](const QStringList& files, double expected) {
                for (const QString& f : files) {
                    ++probed;
                    const double d = probeSeconds(f);
                    if (d < expected * 0.9 || d > expected * 1.1 + 1) {
                        ++probeFailed;
                        std::printf("ffprobe: %s reads %.1f s, expected about %.1f s\n", qPrintable(f), d, expected);
                    }
                }
            };
            probe(a.files, double(kLongFrames) / kFps);
            probe(b.files, double(kSmallFrames) / kFps);
            probe(c.files, double(kLongFrames) / kFps);
        }
        removeAll(a.files);
        removeAll(b.files);
        removeAll(c.files);
        if (!ok) {
            std::printf("round %d: a run failed (long %.2f s, small %.2f s, by time %.2f s, references %.2f %.2f "
                        "%.2f s)\n",
                        round + 1, a.seconds, b.seconds, c.seconds, ar, br, cr);
            continue;
        }
        longOurs.push_back(longMib / a.seconds);
        longRef.push_back(longMib / ar);
        smallOurs.push_back(smallMib / b.seconds);
        smallRef.push_back(smallMib / br);
        timeOurs.push_back(longMib / c.seconds);
        longRatio.push_back(longOurs.back() / longRef.back());
        smallRatio.push_back(smallOurs.back() / smallRef.back());
        timeRatio.push_back(timeOurs.back() / (longMib / cr));
        std::printf("round %d: long file %.0f MiB/s (reference %.0f), %d small files %.1f MiB/s (reference %.0f), "
                    "by time %.0f MiB/s (reference %.0f)\n",
                    round + 1, longOurs.back(), longRef.back(), s.small_files, smallOurs.back(), smallRef.back(),
                    timeOurs.back(), longMib / cr);
        std::fflush(stdout);
    }
    longSearch.records.clear();
    device->facade()->stopRecordSearch(longSearch.handle);
    device->facade()->stopRecordSearch(smallSearch.handle);
    close(stopChild);
    waitpid(sim, nullptr, 0);

    const double ratio = median(longRatio);
    const bool met = allOk && probeFailed == 0 && !longRatio.empty() && ratio >= 0.5;
    std::printf("long recording %.1f MiB (%d frames of %dx%d at about %d kbit/s); %d small files, %.1f MiB; %d "
                "rounds\n",
                longMib, kLongFrames, kW, kH, kKbps, s.small_files, smallMib, rounds);
    std::printf("by file, long: %.0f MiB/s against %.0f, ratio %.2f (goal at least 0.5); by file, small: %.1f MiB/s "
                "against %.0f, ratio %.3f; by time: %.0f MiB/s, ratio %.2f; %d files read by ffprobe, %d wrong\n",
                median(longOurs), median(longRef), ratio, median(smallOurs), median(smallRef), median(smallRatio),
                median(timeOurs), median(timeRatio), probed, probeFailed);
    std::printf("{\"long_mib\":%.1f,\"small_files\":%d,\"small_mib\":%.1f,\"rounds\":%d,\"all_ok\":%s,"
                "\"long_mib_per_s\":%.1f,\"long_reference_mib_per_s\":%.1f,\"long_ratio\":%.3f,"
                "\"long_ratio_min\":%.3f,\"small_mib_per_s\":%.2f,\"small_reference_mib_per_s\":%.1f,"
                "\"small_ratio\":%.3f,\"by_time_mib_per_s\":%.1f,\"by_time_ratio\":%.3f,\"probed\":%d,"
                "\"probe_failed\":%d,\"ratio_goal\":0.5,\"goal_met\":%s,\"cores\":%u,\"load_average\":%.2f}\n",
                longMib, s.small_files, smallMib, rounds, allOk ? "true" : "false", median(longOurs), median(longRef),
                ratio, longRatio.empty() ? 0.0 : *std::min_element(longRatio.begin(), longRatio.end()),
                median(smallOurs), median(smallRef), median(smallRatio), median(timeOurs), median(timeRatio), probed,
                probeFailed, met ? "true" : "false", std::thread::hardware_concurrency(), load_average());
    std::fflush(stdout);
    root.remove(); // _Exit skips its destructor
    // The registry's services are not torn down one by one: the process ends here.
    std::_Exit(met ? 0 : 2);
}
