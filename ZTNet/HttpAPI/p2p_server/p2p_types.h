// Records shared between the device connection and the P2P server client.
#pragma once
#include <cstdint>

#pragma pack(push, 8)
// Handed to a requester's callback with the mapped local port (48 bytes).
struct _P2P_INFO_ {
    void* user;             // 0
    uint8_t p2p_mode;       // 8: 0 direct, 1 relay, 2 LAN
    uint8_t reserved1[15];
    uint16_t vid;           // 24
    uint16_t pid;           // 26
    uint16_t gid;           // 28
    uint8_t reserved2[6];
    uint32_t protocol;      // 36: 8 HTTPS, 2 HTTP, 64 media
    uint8_t reserved3[8];
};

typedef void (*P2PServerCallback)(uint16_t port, _P2P_INFO_* info);

// A request to the P2P server process for one mapping.
struct P2PServerReq {
    char id[64];            // 0: device id or address
    uint16_t port;          // 64
    int8_t p2p_type;        // 66
    int8_t p2p_alone;       // 67
    uint8_t reserved1[4];
    void* user;             // 72
    P2PServerCallback callback; // 80
    uint8_t reserved2[8];
    uint32_t protocol;      // 96
    uint8_t reserved3[4];
};
#pragma pack(pop)
static_assert(sizeof(_P2P_INFO_) == 48, "P2P info is 48 bytes");
static_assert(sizeof(P2PServerReq) == 104, "P2P request layout");

namespace ztnet {
// Start and stop a mapping through the process-wide P2P server client.
// 0 when no mapping could be requested.
int64_t p2p_start_mapping(const P2PServerReq& req);
void p2p_stop_mapping(int64_t id);
// Drops the process-wide client (ZTNetRelease).
void p2p_release();
} // namespace ztnet
