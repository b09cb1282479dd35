/*
 * Holds the host pointer in an atomic: a thread that loads it also sees everything written before
 * install stored it.
 */
#include "ztshellhost.h"

#include <atomic>

namespace {
std::atomic<ZTShellHost*> s_host{nullptr};
}

ZTShellHost* ZTShellHost::instance()
{
    return s_host.load(std::memory_order_acquire);
}

void ZTShellHost::install(ZTShellHost* host)
{
    s_host.store(host, std::memory_order_release);
}
