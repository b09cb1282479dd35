// The storm benchmarks' rounds (alarms, face alarms): the program idle and
// under a storm of device pushes in turn, measured by the event probe.
#pragma once

#include "bench_client.h"
#include "bench_process.h"

#include <QApplication>
#include <QTemporaryDir>

#include <atomic>
#include <memory>
#include <cstdio>
#include <string>
#include <vector>

// The start of their main: the application, then the client with its
// databases and services in a temporary home of its own (see
// startClientServices); false (said on stderr) when something is missing.
struct StormBench {
    QTemporaryDir root;
    std::unique_ptr<QApplication> app;

    bool start(int& argc, char** argv)
    {
        useBenchHome(root);
        app = std::make_unique<QApplication>(argc, argv);
        return startClientServices(root);
    }
};

// Idle and storm phases in turn, `rounds` times, each phaseMs long: the
// probe's delays of each phase recorded (the storm on while `storm` is set),
// then a second's drain outside both. Each phase's p99, all its delays and
// the process CPU it took.
struct StormRounds {
    std::vector<double> idle, loaded, idleP99, stormP99;
    double idleCpu = 0, stormCpu = 0;
};

template <class AfterStorm>
StormRounds runStormRounds(EventProbe& probe, std::atomic<bool>& storm, int rounds, int phaseMs, AfterStorm afterStorm)
{
    StormRounds out;
    for (int r = 0; r < rounds; ++r) {
        std::vector<double> phase;
        double c = cpu_seconds();
        probe.sink = &phase;
        runFor(phaseMs);
        probe.sink = nullptr;
        out.idleCpu += cpu_seconds() - c;
        out.idleP99.push_back(p99(phase));
        out.idle.insert(out.idle.end(), phase.begin(), phase.end());

        phase.clear();
        c = cpu_seconds();
        storm = true;
        probe.sink = &phase;
        runFor(phaseMs);
        storm = false;
        probe.sink = nullptr;
        out.stormCpu += cpu_seconds() - c;
        out.stormP99.push_back(p99(phase));
        out.loaded.insert(out.loaded.end(), phase.begin(), phase.end());
        afterStorm();
        runFor(1000); // the storm's last drains, outside both phases
    }
    return out;
}

// Milliseconds in a line, two decimals each ("0.41 0.52 ").
inline std::string msList(const std::vector<double>& v)
{
    std::string out;
    char b[32];
    for (double x : v) {
        std::snprintf(b, sizeof b, "%.2f ", x);
        out += b;
    }
    return out;
}
