// A face-alarm storm: 50 face devices pushing face records, matched faces and
// objects with real JPEG pictures, together as fast as the live list shows
// them (five every 300 ms), through the shared face hub, the face-picture
// disk cache and the shown face-alarm strip, against the same program idle,
// phases interleaved; then a storm twenty times faster than the list shows
// (a backlog at the hub's cap: the rest must be counted as left out).
// A probe thread posts an event every 10 ms and the main thread measures how
// late each arrives. Last line: one JSON object; goals: both storms' p99 at
// most twice max(idle p99, 1 ms), and every record pushed shown or counted
// as left out once the list has caught up.
#include "../bench_client.h"
#include "../bench_process.h"
#include "../bench_storm.h"
#include "databasework.h"
#include "deviceiteminfo.h"
#include "diskthreadwrap.h"
#include "faceoperateobj.h"
#include "model_servicelocator.h"
#include "previewfacelist.h"
#include "ztappsettings.h"
#include "ztdevparamwrap.h"
#include "ztequipmentmodel.h"
#include "ztfacealarmreport.h"

#include <QApplication>
#include <QBuffer>
#include <QDir>
#include <QElapsedTimer>
#include <QEvent>
#include <QEventLoop>
#include <QFile>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <thread>
#include <vector>

namespace {

constexpr int kDevices = 50;
constexpr int kPushesPerTick = 1; // every 60 ms: 16.7 a second
constexpr int kFastPushesPerTick = 20; // 333 a second, twenty times the list's pace
constexpr int kRounds = 4;
constexpr int kPhaseMs = 4000;

QString jpeg(QColor c, int w, int h)
{
    QImage img(w, h, QImage::Format_RGB32);
    img.fill(c);
    QByteArray b;
    QBuffer buf(&b);
    buf.open(QIODevice::WriteOnly);
    img.save(&buf, "JPG", 85);
    return QString::fromLatin1(b.toBase64());
}

} // namespace

int main(int argc, char** argv)
{
    StormBench bench;
    if (!bench.start(argc, argv))
        return 1;
    FaceOperateObj* hub = Model_ServiceLocator::getFaceOperateObj();
    const QString folder = ZTAppSettings::instance()->facePicPath();
    if (!hub || folder.isEmpty() || !QDir().mkpath(folder)) {
        std::fprintf(stderr, "no face hub or face-picture folder\n");
        return 1;
    }

    // 50 face devices with their groups and own hubs.
    std::vector<DeviceIteminfo*> devices;
    for (int i = 0; i < kDevices; ++i) {
        auto* d = new DeviceIteminfo(false, nullptr);
        d->m_ID = 2000 + i;
        d->m_Name = QStringLiteral("Face NVR %1").arg(i + 1);
        d->m_pParamWrap = new ZTDevParamWrap(d);
        d->m_SupportFaceOP = true;
        d->m_pFaceObj = new FaceOperateObj(d);
        for (int g = 1; g <= 5; ++g)
            d->m_FaceGroups.insert(g, QJsonObject{{"Id", g}, {"Name", QStringLiteral("Group %1").arg(g)}});
        d->m_bFaceGroupsKnown = true;
        Model_ServiceLocator::getDevicesModel()->addDevice(d);
        devices.push_back(d);
    }
    // The pushes' bodies, made once: real JPEG pictures of their own colours.
    std::vector<QByteArray> bodies;
    for (int k = 0; k < 12; ++k) {
        const QColor c = QColor::fromHsv(k * 30, 160, 200);
        QJsonObject r{{"Chn", k % 4}, {"StartTime", 1767225600 + k}, {"EndTime", 1767225601 + k},
                      {"Image2", jpeg(c, 112, 128)}, {"Image3", jpeg(c, 640, 360)}, {"Feature", QString(512, 'A')},
                      {"Gender", k % 2}, {"fAttrAge", 30}, {"MouthMask", 0}, {"GlassesType", -1}};
        QString key = QStringLiteral("FaceInfo");
        if (k % 3 == 0) {
            r.insert("GrpId", 2 + k % 2);
            r.insert("Id", 500 + k);
            r.insert("Name", QStringLiteral("Person %1").arg(k));
            r.insert("Similarity", 88.5);
            r.insert("Image1", jpeg(c.darker(), 112, 128));
        } else if (k % 3 == 1) {
            r.insert("GrpId", 1);
            r.insert("Id", -1);
        } else {
            r = QJsonObject{{"Chn", k % 4}, {"EndTime", 1767225601 + k}, {"Type", k % 6 + 1},
                            {"ObjectImage", jpeg(c, 160, 120)}};
            key = QStringLiteral("SnapedObjInfo");
        }
        bodies.push_back(QJsonDocument(QJsonObject{{key, QJsonArray{r}}}).toJson(QJsonDocument::Compact));
    }
    const QString faceHead = QStringLiteral("{\"report type\":1,\"version\":4}");
    const QString objectHead = QStringLiteral("{\"report type\":2,\"version\":4}");

    auto* strip = new ZTFaceAlarmReport;
    strip->resize(266, 1000);
    strip->show();
    strip->setSolideWidget();

    // Device objects hand their pushes to the shared hub on the main thread;
    // the feeder thread posts them the same way while a storm runs.
    std::atomic<bool> storm{false}, stop{false};
    std::atomic<int> perTick{kPushesPerTick};
    std::atomic<long> posted{0};
    std::thread feeder([&] {
        auto next = std::chrono::steady_clock::now();
        size_t dev = 0, body = 0;
        while (!stop) {
            next += std::chrono::milliseconds(60);
            std::this_thread::sleep_until(next);
            if (!storm)
                continue;
            for (int k = 0, n = perTick; k < n; ++k) {
                DeviceIteminfo* d = devices[dev];
                dev = (dev + 1) % devices.size();
                const QByteArray text = bodies[body];
                const bool object = body % 3 == 2;
                body = (body + 1) % bodies.size();
                QMetaObject::invokeMethod(
                    hub, [=] { hub->ParseFaceAlarmData(text.constData(), object ? objectHead : faceHead, d); },
                    Qt::QueuedConnection);
                ++posted;
            }
        }
    });

    EventProbe probe;
    long shown = 0;
    QObject::connect(hub, &FaceOperateObj::previewFaceAlarm, [&](QJsonObject) { ++shown; });
    const long postedAtStart = posted;
    const qint64 droppedAtStart = hub->droppedAlarmsTotal();
    // Warm-up: the strip's first cards.
    storm = true;
    runFor(1000);
    storm = false;
    runFor(1000);

    const long before = posted;
    const long shownBefore = shown;
    const StormRounds rounds = runStormRounds(probe, storm, kRounds, kPhaseMs, [] {});
    const std::vector<double>& idle = rounds.idle;
    const std::vector<double>& loaded = rounds.loaded;
    const double idleCpu = rounds.idleCpu, stormCpu = rounds.stormCpu;
    const long pushes = posted - before;
    const long shownPaced = shown - shownBefore;

    // The fast storm, then the list catching up (about 6 s for a full backlog).
    std::vector<double> fast;
    double fastCpu = 0;
    {
        const double c = cpu_seconds();
        const long fastBefore = posted;
        perTick = kFastPushesPerTick;
        storm = true;
        probe.sink = &fast;
        runFor(kPhaseMs);
        storm = false;
        probe.sink = nullptr;
        fastCpu = cpu_seconds() - c;
        std::printf("fast storm: %ld pushes in %.0f s\n", posted - fastBefore, kPhaseMs / 1000.0);
    }
    auto accounted = [&] { return shown + long(hub->droppedAlarmsTotal() - droppedAtStart); };
    QElapsedTimer drain;
    drain.start();
    while (accounted() < posted - postedAtStart && drain.elapsed() < 60000)
        runFor(100);
    runFor(1000); // nothing more may come
    const long pushedAll = posted - postedAtStart, shownAll = shown;
    const long droppedAll = long(hub->droppedAlarmsTotal() - droppedAtStart);
    stop = true;
    feeder.join();
    probe.stop();
    const int rows = strip->faceList()->count();
    const int pending = hub->pendingPictures().size();

    const double idle99 = p99(idle), storm99 = p99(loaded), fast99 = p99(fast);
    const double limit = 2 * std::max(idle99, 1.0);
    const bool accountedAll = shownAll + droppedAll == pushedAll;
    const bool met = storm99 <= limit && fast99 <= limit && rows > 0 && accountedAll;
    const double stormSeconds = kRounds * kPhaseMs / 1000.0;
    std::printf("devices %d, pushes %ld in %.0f s of storm (%.0f/s), cards shown %ld, rows %d, files waiting %d\n",
                kDevices, pushes, stormSeconds, pushes / stormSeconds, shownPaced, rows, pending);
    std::printf("probe delay idle:  p50 %.3f ms, p99 %.3f ms (rounds %s)\n", median(idle), idle99,
                msList(rounds.idleP99).c_str());
    std::printf("probe delay storm: p50 %.3f ms, p99 %.3f ms (rounds %s)\n", median(loaded), storm99,
                msList(rounds.stormP99).c_str());
    std::printf("probe delay fast storm: p50 %.3f ms, p99 %.3f ms\n", median(fast), fast99);
    std::printf("records pushed %ld: shown %ld, left out %ld%s\n", pushedAll, shownAll, droppedAll,
                accountedAll ? "" : " (some neither shown nor counted)");
    std::printf("process CPU: idle %.1f %%, storm %.1f %%, fast storm %.1f %%\n", 100 * idleCpu / stormSeconds,
                100 * stormCpu / stormSeconds, 100 * fastCpu / (kPhaseMs / 1000.0));
    std::printf("{\"devices\": %d, \"pushes_per_s\": %.0f, \"cards_shown\": %ld, \"rows\": %d, \"idle_p99_ms\": %.3f, "
                "\"storm_p99_ms\": %.3f, \"idle_p50_ms\": %.3f, \"storm_p50_ms\": %.3f, \"storm_cpu\": %.3f, "
                "\"storm_max_ms\": %.3f, \"fast_storm_p99_ms\": %.3f, \"fast_storm_max_ms\": %.3f, "
                "\"records_pushed\": %ld, \"records_shown\": %ld, \"records_left_out\": %ld, \"all_accounted\": %s, "
                "\"limit_ms\": %.3f, \"goal_met\": %s, \"load_average\": %.2f}\n",
                kDevices, pushes / stormSeconds, shownPaced, rows, idle99, storm99, median(idle),
                median(loaded), stormCpu / stormSeconds,
                loaded.empty() ? 0.0 : *std::max_element(loaded.begin(), loaded.end()), fast99,
                fast.empty() ? 0.0 : *std::max_element(fast.begin(), fast.end()), pushedAll, shownAll, droppedAll,
                accountedAll ? "true" : "false", limit, met ? "true" : "false", load_average());
    std::fflush(stdout);
    // The cache thread ends with its folder; the process ends here.
    if (DiskThreadWrap* disk = DiskThreadWrap::getDkWrap())
        disk->stopDiskWork();
    bench.root.remove(); // _Exit skips its destructor
    std::_Exit(met ? 0 : 2);
}
