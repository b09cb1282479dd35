// The connection's door to the P2P server client. Until that client is in
// the tree no mapping can be made and P2P resolution fails cleanly.
#include "p2p/p2p_types.h"
#include "util/net_log.h"

namespace ztnet {

int64_t p2p_start_mapping(const P2PServerReq&)
{
    return 0;
}

void p2p_stop_mapping(int64_t) {}

void p2p_release() {}

} // namespace ztnet
