// The connection's door to the process-wide P2P server client.
#include "HttpAPI/p2p_server/p2p_types.h"
#include "HttpAPI/p2p_server/p2p_server.h"

namespace ztnet {

int64_t p2p_start_mapping(const P2PServerReq& req)
{
    return Singleton<CP2PServer>::instance().StartGetIPAndPort(req);
}

void p2p_stop_mapping(int64_t id)
{
    if (id != 0)
        Singleton<CP2PServer>::instance().StopGetIPAndPort(id);
}

void p2p_release()
{
    Singleton<CP2PServer>::destroy();
}

} // namespace ztnet
