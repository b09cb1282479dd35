// An alarm storm: 1 000 reports a second from 100 devices (motion begin and
// end on their channels) posted to the main thread as device objects post
// them, through the registry's alarm distributor, the alarm table and the
// shown alarm panel, against the same program idle. Phases interleave. A
// probe thread posts an event every 10 ms and the main thread measures how
// late each arrives. Last line: one JSON object; goal: storm p99 at most
// twice max(idle p99, 1 ms).
#include "../bench_client.h"
#include "../bench_process.h"
#include "../bench_storm.h"
#include "alarm_tablemodel.h"
#include "alarm_widget.h"
#include "databasework.h"
#include "deviceiteminfo.h"
#include "devmsgdistributor.h"
#include "model_servicelocator.h"
#include "ztchanneldata.h"
#include "ztdevparamwrap.h"
#include "ztequipmentmodel.h"
#include "ztgroupdata.h"
#include "zttreemodel.h"
#include "ztuser.h"

#include <QApplication>
#include <QDateTime>
#include <QElapsedTimer>
#include <QEvent>
#include <QFile>
#include <QStandardItemModel>
#include <QTemporaryDir>
#include <QTimer>
#include <QEventLoop>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <thread>
#include <vector>

namespace {

constexpr int kDevices = 100;
constexpr int kChannelsPerDevice = 4;
constexpr int kReportsPerTick = 10; // every 10 ms: 1 000 a second
constexpr int kRounds = 4;
constexpr int kPhaseMs = 4000;

struct Device {
    DeviceIteminfo* item = nullptr;
    int next = 0; // next report: channel = next / 2 % channels, begin on even
};

} // namespace

int main(int argc, char** argv)
{
    StormBench bench;
    if (!bench.start(argc, argv))
        return 1;
    DevMsgDistributor* distributor = Model_ServiceLocator::getMsgDistributor();
    alarm_tablemodel* table = alarm_tablemodel::getATModel();
    if (!distributor || !table) {
        std::fprintf(stderr, "no alarm distributor or table\n");
        return 1;
    }

    // 100 recorders with four channels each, in ten groups.
    std::vector<Device> devices(kDevices);
    std::vector<ztGroupData*> groups;
    std::vector<ztChannelData*> channels;
    for (int g = 0; g < 10; ++g) {
        auto* group = new ztGroupData;
        group->m_id = quint64(100 + g);
        group->m_name = QStringLiteral("Group %1").arg(g + 1);
        Model_ServiceLocator::getGroupModel()->addGroup(group->m_id, group);
        groups.push_back(group);
    }
    for (int i = 0; i < kDevices; ++i) {
        auto* d = new DeviceIteminfo(false, nullptr);
        d->m_ID = 1000 + i;
        d->m_Name = QStringLiteral("NVR-%1").arg(i + 1);
        d->m_GroupID = quint64(100 + i % 10);
        d->m_pParamWrap = new ZTDevParamWrap(d);
        Model_ServiceLocator::getDevicesModel()->addDevice(d);
        devices[size_t(i)].item = d;
        for (int c = 0; c < kChannelsPerDevice; ++c) {
            auto* ch = new ztChannelData;
            ch->m_id = quint64(100000 + i * kChannelsPerDevice + c);
            ch->m_deviceId = quint64(d->m_ID);
            ch->m_chNo = c;
            ch->m_groupId = d->m_GroupID;
            ch->m_name = QStringLiteral("Camera %1").arg(c + 1);
            ch->m_deviceName = d->m_Name;
            ch->m_nPreviewStatus = 1;
            Model_ServiceLocator::getGroupModel()->addChannel(ch->m_id, ch);
            channels.push_back(ch);
        }
    }

    auto* panel = new alarm_widget;
    panel->resize(1200, 230);
    panel->show();
    table->setShowAlarmType({0, 2, 9, 1, 8, 4, 16});

    // Device objects post their reports to the main thread; the feeder
    // thread does the same, ten per 10 ms while a storm runs.
    std::atomic<bool> storm{false}, stop{false};
    std::atomic<long> posted{0};
    std::thread feeder([&] {
        auto next = std::chrono::steady_clock::now();
        size_t dev = 0;
        while (!stop) {
            next += std::chrono::milliseconds(10);
            std::this_thread::sleep_until(next);
            if (!storm)
                continue;
            const uint64_t now = ZTDevParamWrap::packDateTime(QDateTime::currentDateTime());
            for (int k = 0; k < kReportsPerTick; ++k) {
                Device& d = devices[dev];
                dev = (dev + 1) % devices.size();
                const int channel = (d.next / 2) % kChannelsPerDevice;
                const int status = d.next % 2 == 0 ? 1 : 0;
                ++d.next;
                DeviceIteminfo* item = d.item;
                QMetaObject::invokeMethod(
                    distributor, [=] { distributor->distributeAlarm(item, 191, quint64(channel), status, now); },
                    Qt::QueuedConnection);
                ++posted;
            }
        }
    });

    EventProbe probe;
    // Warm-up: the panel's first paints, the first drains.
    storm = true;
    runFor(1000);
    storm = false;
    runFor(1000);

    int maxRows = 0;
    const long before = posted;
    const StormRounds rounds = runStormRounds(probe, storm, kRounds, kPhaseMs,
                                              [&] { maxRows = std::max(maxRows, table->model()->rowCount()); });
    const std::vector<double>& idle = rounds.idle;
    const std::vector<double>& loaded = rounds.loaded;
    const double idleCpu = rounds.idleCpu, stormCpu = rounds.stormCpu;
    const long reports = posted - before;
    stop = true;
    feeder.join();
    probe.stop();
    runFor(600); // the last drain

    const double idle99 = p99(idle), storm99 = p99(loaded);
    const double limit = 2 * std::max(idle99, 1.0);
    const bool met = storm99 <= limit && maxRows > 0;
    const double stormSeconds = kRounds * kPhaseMs / 1000.0;
    std::printf("devices %d, reports %ld in %.0f s of storm (%.0f/s), rows shown up to %d\n", kDevices, reports,
                stormSeconds, reports / stormSeconds, maxRows);
    std::printf("probe delay idle:  p50 %.3f ms, p99 %.3f ms (rounds %s)\n", median(idle), idle99,
                msList(rounds.idleP99).c_str());
    std::printf("probe delay storm: p50 %.3f ms, p99 %.3f ms (rounds %s)\n", median(loaded), storm99,
                msList(rounds.stormP99).c_str());
    std::printf("process CPU: idle %.1f %%, storm %.1f %%\n", 100 * idleCpu / stormSeconds,
                100 * stormCpu / stormSeconds);
    std::printf("{\"devices\": %d, \"reports_per_s\": %.0f, \"rows_shown\": %d, \"idle_p99_ms\": %.3f, "
                "\"storm_p99_ms\": %.3f, \"idle_p50_ms\": %.3f, \"storm_p50_ms\": %.3f, \"storm_cpu\": %.3f, "
                "\"storm_max_ms\": %.3f, \"limit_ms\": %.3f, \"goal_met\": %s, \"load_average\": %.2f}\n",
                kDevices, reports / stormSeconds, maxRows, idle99, storm99, median(idle), median(loaded),
                stormCpu / stormSeconds, loaded.empty() ? 0.0 : *std::max_element(loaded.begin(), loaded.end()), limit, met ? "true" : "false", load_average());
    std::fflush(stdout);

    // Devices first leave the distributor and the table, as deletion does.
    delete panel;
    for (Device& d : devices) {
        distributor->removeAlarmDev(d.item);
        table->processDelRealDev(d.item, true);
    }
    table->clearList();
    bench.root.remove(); // _Exit skips its destructor
    // The registry's services are not torn down one by one: the process ends here.
    std::_Exit(met ? 0 : 2);
}
