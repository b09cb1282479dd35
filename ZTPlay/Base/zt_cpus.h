// How many CPUs this process may run on: its affinity mask, which taskset,
// cgroup cpusets and container limits narrow. std::thread::hardware_concurrency
// counts the machine's CPUs instead, so pools sized by it start idle threads
// that only spread the work of a pinned process over cores it cannot use.
#pragma once

#include <sched.h>

#include <cstddef>
#include <thread>

inline std::size_t zt_usable_cpus()
{
    cpu_set_t set;
    CPU_ZERO(&set);
    if (sched_getaffinity(0, sizeof set, &set) == 0) {
        const int n = CPU_COUNT(&set);
        if (n > 0)
            return static_cast<std::size_t>(n);
    }
    // A mask wider than cpu_set_t (over 1024 CPUs) fails the call above.
    const unsigned hw = std::thread::hardware_concurrency();
    return hw > 0 ? hw : 1;
}
