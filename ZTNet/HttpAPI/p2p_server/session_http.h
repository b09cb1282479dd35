// One HTTP exchange with the P2P server process on the loopback address:
// one POST, one reply, at most one report to CP2PServer::status_callback.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

namespace zt {
class io_service;
}

namespace ztnet {

// The report of one exchange; fields the reply does not fill are 0.
struct res_info {
    int64_t request_id = 0;
    bool replied = false; // a reply was read, whatever its status
    int status = 0;       // HTTP status; 0 on failure
    int32_t p2p_seq = 0;
    uint16_t port = 0;
    uint8_t p2p_mode = 0; // 0 p2p, 1 relay, 2 lan
    int32_t protocol = 0; // 8 https, 2 http, 64 media
    std::string p2p_type;
    uint16_t vid = 0, pid = 0, gid = 0;
};

class session_http {
public:
    // request_id 0: nothing is ever reported.
    static std::shared_ptr<session_http> create(zt::io_service* service, int64_t request_id, std::string p2p_type);
    virtual ~session_http() = default;

    virtual void start_request(const std::string& host, uint16_t port, const std::string& target,
                               const std::string& body, int version) = 0;
    // Any thread: ends the exchange on its own thread; it then reports a
    // failure unless it reported already.
    virtual void cancel() = 0;
};

} // namespace ztnet
