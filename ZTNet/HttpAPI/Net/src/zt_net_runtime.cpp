#include "io_service_pool.h"
#include "zt_net_stream.h"

int zt_net_init(void*)
{
    auto& pool = zt::io_service_pool::instance(zt::io_service_pool::default_size());
    for (auto& s : pool.services())
        s->start();
    return 0;
}

int zt_net_uninit(void*)
{
    auto& pool = zt::io_service_pool::instance(zt::io_service_pool::default_size());
    for (auto& s : pool.services())
        s->stop();
    pool.zt_io_context_pool_free();
    return 0;
}

int zt_net_search_device(void)
{
    return -1;
}
