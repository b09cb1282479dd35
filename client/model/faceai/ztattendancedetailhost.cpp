#include "ztattendancedetailhost.h"

#include <atomic>

namespace {
std::atomic<ZTAttendanceDetailHost*> g_host{nullptr};
} // namespace

ZTAttendanceDetailHost* ZTAttendanceDetailHost::instance()
{
    return g_host.load();
}

void ZTAttendanceDetailHost::install(ZTAttendanceDetailHost* host)
{
    g_host.store(host);
}
