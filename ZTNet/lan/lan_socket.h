// The UDP socket of the LAN search and of the network-settings change: one
// request datagram out, replies in, plain messages (no scrambling, no
// envelope) as the devices speak them before any login.
#pragma once
#include "private_proto/msg_head.h"
#include "private_proto/zt_sync_socket_wrapper.h"

#include <cstddef>
#include <cstdint>
#include <string>

namespace ztnet {

class LanSocket : public ZTSyncSocketWrapper {
public:
    explicit LanSocket(const char* name)
        : ZTSyncSocketWrapper(nullptr, name)
    {
    }
    // Aims at target:9333, binds to local on a port the system picks, sets
    // broadcast when asked and the send and receive time-outs.
    bool open(const std::string& target, const std::string& local, bool broadcast, int send_ms, int recv_ms);
    // Head and payload as one datagram, sent from a buffer the caller owns
    // (the change record's account must not be copied into buffers that
    // nobody wipes).
    bool send_datagram(const void* data, size_t len);

    enum class Got { Reply, Other, TimedOut };
    // One datagram: Reply when it is a plain message whose main type, sub
    // type and sequence equal the request's; its payload (within what
    // arrived) lies at buf + *payload_off, *payload_len bytes.
    Got receive(const MsgHeadWrap& request, uint8_t* buf, size_t capacity, MsgHeadWrap& head, size_t& payload_off,
                size_t& payload_len);
};

} // namespace ztnet
