// Records shared between the device connection and the P2P server client.
#pragma once
#include "HttpAPI/p2p_server/p2p_server.h"

#include <cstdint>

using P2PServerReq = ZTP2PServerReq;

namespace ztnet {
// Start and stop a mapping through the process-wide P2P server client.
// 0 when no mapping could be requested.
int64_t p2p_start_mapping(const P2PServerReq& req);
void p2p_stop_mapping(int64_t id);
// Drops the process-wide client (ZTNetRelease).
void p2p_release();
} // namespace ztnet
