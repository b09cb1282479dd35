#include "io_service_pool.h"
#include "zt_net_stream.h"

#include <algorithm>
#include <mutex>

namespace {
// ZTNetInit may come twice, or again after ZTNetRelease: the threads run
// once, and a released pool is filled anew.
std::mutex g_runtime_mutex;
bool g_running = false;
}

int zt_net_init(void*)
{
    std::lock_guard<std::mutex> lk(g_runtime_mutex);
    if (g_running)
        return 0;
    auto& pool = zt::io_service_pool::instance(zt::io_service_pool::default_size());
    if (pool.services().empty())
        for (std::size_t i = 0; i < std::max<std::size_t>(1, zt::io_service_pool::default_size()); ++i)
            pool.services().push_back(std::make_shared<zt::io_service>());
    for (auto& s : pool.services())
        s->start();
    g_running = true;
    return 0;
}

int zt_net_uninit(void*)
{
    std::lock_guard<std::mutex> lk(g_runtime_mutex);
    if (!g_running)
        return 0;
    auto& pool = zt::io_service_pool::instance(zt::io_service_pool::default_size());
    for (auto& s : pool.services())
        s->stop();
    pool.zt_io_context_pool_free();
    g_running = false;
    return 0;
}

int zt_net_search_device(void)
{
    return -1;
}
