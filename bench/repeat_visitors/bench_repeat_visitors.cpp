// The repeat-visitor search at scale: a simulated face recorder in a child
// process (over its HTTP API) with 20 000 of today's snapped faces of 1 000
// scripted persons (a hundred of them library faces) on four channels. The
// real page, offscreen: all channels checked, no groups, from the Search
// click to the final grid of visitors drawn. Interleaved in the same run, the
// outside reference: the system's python3 (http.client on one kept
// connection, json) sending the same chain, the page's requests as the
// simulator logged them, in order, to the same simulator and parsing every
// reply. The simulator's CPU over each is printed beside (the device's own
// share of both times). A probe thread posts an event every 10 ms while the
// page searches; its p99 and longest delay are printed.
//
// Usage: bench_repeat_visitors [faces (default 20000)] [persons (default 1000)] [rounds (default 2)]
// Last line: one JSON object; goal: the page at most 1.2 x the reference.
#include "../bench_ai_recorder.h"
#include "ztrepeatvisitors.h"
#include "ztrepeatvisitorsobj.h"

#include "zt_devsim/face_library.h"
#include "zt_devsim/face_snapped.h"
#include "zt_devsim/face_visitors.h"

#include <QApplication>
#include <QDateTime>
#include <QFileInfo>
#include <QJsonArray>
#include <QPushButton>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

constexpr int kChannels = 4;
constexpr double kGoal = 1.2;

// The reference: the logged requests (one JSON line each: path, body) posted
// in order on one kept connection, each reply read whole and parsed.
const char* const kReplay = R"PY(
import http.client, json, sys, time
port, cookie, token, log = int(sys.argv[1]), sys.argv[2], sys.argv[3], sys.argv[4]
start, end = int(sys.argv[5]), int(sys.argv[6])
with open(log, 'rb') as f:
    f.seek(start)
    lines = f.read(end - start).splitlines()
steps = [json.loads(l) for l in lines if l.strip()]
headers = {'Content-Type': 'application/json', 'Cookie': cookie, 'X-csrftoken': token}
t = time.perf_counter()
conn = http.client.HTTPConnection('127.0.0.1', port)
ok = 0
for s in steps:
    conn.request('POST', s['path'], body=s['body'].encode(), headers=headers)
    r = conn.getresponse()
    reply = json.loads(r.read())
    ok += 1 if isinstance(reply, dict) else 0
print('%.3f %d %d' % ((time.perf_counter() - t) * 1000, len(steps), ok))
)PY";

int64_t wall(const QTime& at)
{
    return QDateTime(QDate::currentDate(), at, Qt::UTC).toSecsSinceEpoch();
}

struct ChildArgs {
    int faces, persons;
    std::string log;
};

[[noreturn]] void runChild(int wfd, int rfd, const ChildArgs& a)
{
    zt_devsim::DeviceConfig cfg;
    cfg.face_api = true;
    cfg.channels = kChannels;
    cfg.name = "bench visitors recorder";
    zt_devsim::Device device(cfg);
    std::vector<std::pair<int64_t, int64_t>> library;
    for (int i = 0; i < a.persons / 10; ++i) {
        zt_devsim::LibraryFace f;
        f.id = 20001 + i;
        f.group = i % 2 ? 5 : 2;
        f.name = "Person " + std::to_string(f.id);
        zt_devsim::add_library_face(device.face_api(), f);
        library.emplace_back(f.id, f.group);
    }
    const int64_t from = wall(QTime(7, 0));
    zt_devsim::set_snapped_faces(device, zt_devsim::make_visitor_faces(kChannels, a.faces, a.persons, library,
                                                                        {{from, from + 12 * 3600}}));
    zt_devsim::warm_snapped_pictures(device);
    device.face_api().set_log_file(a.log);
    serveUntilClosed(device, wfd, rfd);
}


qint64 fileSize(const QString& path)
{
    return QFileInfo(path).size();
}

} // namespace

int main(int argc, char** argv)
{
    ChildArgs args;
    args.faces = argc > 1 ? std::max(100, std::atoi(argv[1])) : 20000;
    args.persons = argc > 2 ? std::max(10, std::atoi(argv[2])) : 1000;
    const int rounds = argc > 3 ? std::max(1, std::atoi(argv[3])) : 2;
    QTemporaryDir work;
    const QString log = work.filePath(QStringLiteral("requests.jsonl"));
    args.log = QFile::encodeName(log).toStdString();
    AiPageBench bench;
    if (!bench.start(argc, argv, [&](int w, int r) { runChild(w, r, args); }))
        return 1;
    const int port = bench.port;
    const pid_t simulator = bench.simulator;
    FaceOperateObj::s_EngineType = 0;

    DeviceIteminfo* d = addHttpApiRecorder(905, QStringLiteral("Bench visitors recorder"), port, true);
    if (!d)
        return 1;
    ztTreeModel* tree = Model_ServiceLocator::getGroupModel();
    const QList<ztChannelData*> channels = addTreeChannels(d, kChannels, QStringLiteral("Door "));

    ZTRepeatVisitors page(nullptr);
    page.resize(1400, 900);
    page.show();
    for (ztChannelData* c : channels) {
        const QModelIndex i = tree->getModelIndex(c);
        if (!i.isValid() || !tree->setData(i, 2, 374)) {
            std::fprintf(stderr, "the channels cannot be checked\n");
            return 1;
        }
    }
    const QString replay = work.filePath(QStringLiteral("replay.py"));
    {
        QFile f(replay);
        if (!f.open(QIODevice::WriteOnly) || f.write(kReplay) < 0)
            return 1;
    }

    // The system's interpreter, whatever comes first on PATH (a version
    // manager's shim or another build would time another json and socket
    // layer).
    const QString python = QStandardPaths::findExecutable(QStringLiteral("python3"), {QStringLiteral("/usr/bin"), QStringLiteral("/bin")});
    if (python.isEmpty()) {
        std::fprintf(stderr, "no /usr/bin/python3\n");
        return 1;
    }

    EventProbe probe;

    std::vector<double> pageMs, pageCpuMs, refMs, probeAll, pageDeviceMs, refDeviceMs;
    int visitors = 0, visits = 0, requests = 0;
    double probeLongest = 0;
    bool ok = true;
    for (int r = 0; r < rounds && ok; ++r) {
        runFor(200);
        const qint64 from = fileSize(log);
        std::vector<double> phase;
        probe.sink = &phase;
        perf_control("enable\n");
        QElapsedTimer t;
        t.start();
        const double cpu0 = cpu_seconds();
        const double device0 = cpu_seconds_of(simulator);
        QTest::mouseClick(page.form()->m_pBtnSearch, Qt::LeftButton);
        ok = waitFor([&] { return !page.chainRunning(); }, 1800000, 2);
        runFor(250); // the display's coalesced refresh (one per 200 ms, the last always runs)
        page.grab();
        pageMs.push_back(t.nsecsElapsed() / 1e6 - 250);
        pageCpuMs.push_back((cpu_seconds() - cpu0) * 1000);
        pageDeviceMs.push_back((cpu_seconds_of(simulator) - device0) * 1000);
        perf_control("disable\n");
        probe.sink = nullptr;
        probeAll.insert(probeAll.end(), phase.begin(), phase.end());
        const QList<ZTRepeatVisitorsObj*> found = page.GetCurInfoLs();
        visitors = found.size();
        visits = 0;
        for (ZTRepeatVisitorsObj* o : found)
            visits += o->m_UUIds.size();
        ok = ok && visitors == args.persons && visits == args.faces;
        const qint64 to = fileSize(log);

        // The reference over the same requests.
        const double refDevice0 = cpu_seconds_of(simulator);
        QProcess py;
        py.start(python, {replay, QString::number(port), d->m_Cookie, d->m_Httptoken, log,
                                             QString::number(from), QString::number(to)});
        if (!py.waitForFinished(1800000) || py.exitCode() != 0) {
            std::fprintf(stderr, "python3: %s\n", py.readAllStandardError().constData());
            ok = false;
            break;
        }
        refDeviceMs.push_back((cpu_seconds_of(simulator) - refDevice0) * 1000);
        const QStringList out = QString::fromLatin1(py.readAllStandardOutput()).simplified().split(' ');
        refMs.push_back(out.value(0).toDouble());
        requests = out.value(1).toInt();
        ok = ok && out.value(2).toInt() == requests && requests > 0;
        std::fprintf(stderr, "round %d: page %.0f ms (%d visitors, %d visits), python3 %.0f ms over %d requests; "
                     "the simulator's CPU %.0f ms for the page, %.0f ms for python3; probe p99 %.2f ms, longest %.1f ms; load %.1f\n",
                     r + 1, pageMs.back(), visitors, visits, refMs.back(), requests, pageDeviceMs.back(), refDeviceMs.back(),
                     p99(phase), phase.empty() ? 0.0 : *std::max_element(phase.begin(), phase.end()), load_average());
        probeLongest = std::max(probeLongest, phase.empty() ? 0.0 : *std::max_element(phase.begin(), phase.end()));
    }
    probe.stop();
    close(bench.stopChild);

    const double ours = median(pageMs), ref = median(refMs);
    const double ratio = ref > 0 ? ours / ref : 0;
    const bool met = ok && ratio > 0 && ratio <= kGoal;
    std::printf("{\"bench\":\"repeat_visitors\",\"ok\":%s,\"faces\":%d,\"persons\":%d,\"visitors\":%d,\"visits\":%d,"
                "\"requests\":%d,\"rounds\":%d,\"page_ms\":%.0f,\"page_cpu_ms\":%.0f,\"python3_ms\":%.0f,\"ratio\":%.3f,\"goal\":%.1f,"
                "\"probe_p99_ms\":%.3f,\"probe_longest_ms\":%.1f,\"page_ms_per_request\":%.2f,\"python3_ms_per_request\":%.2f,"
                "\"simulator_cpu_ms_page\":%.0f,\"simulator_cpu_ms_python3\":%.0f,"
                "\"load_average\":%.2f,\"met\":%s}\n",
                ok ? "true" : "false", args.faces, args.persons, visitors, visits, requests, int(pageMs.size()), ours,
                median(pageCpuMs), ref, ratio, kGoal, p99(probeAll), probeLongest, requests > 0 ? ours / requests : 0.0,
                requests > 0 ? ref / requests : 0.0, median(pageDeviceMs), median(refDeviceMs), load_average(),
                met ? "true" : "false");
    std::fflush(stdout);
    bench.root.remove(); // _exit skips their destructors
    work.remove();
    _exit(met ? 0 : 2);
}
