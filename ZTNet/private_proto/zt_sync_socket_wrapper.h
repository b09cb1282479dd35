// The private device protocol on one socket: message heads, scrambling and
// encrypted envelopes, the SRP-6 handshake of a login, packs and V1 frames.
// Blocking; one thread at a time.
#pragma once
#include "private_proto/msg_head.h"
#include "private_proto/sync_socket.h"
#include "srp6/zt_srp6_client.h"

#include <string>
#include <vector>

// What a socket needs from the connection it belongs to for a handshake.
class SocketOwner {
public:
    virtual ~SocketOwner() = default;
    // The account as the application gave it; the caller wipes its copies.
    virtual void srp_account(std::string& user, std::string& password) = 0;
    // Message mode the connection's login chose (0, 1, 2 or 4).
    virtual int negotiated_mode() = 0;
};

class ZTSyncSocketWrapper : public SyncSocket {
public:
    explicit ZTSyncSocketWrapper(SocketOwner* owner = nullptr, const char* name = nullptr);
    ~ZTSyncSocketWrapper() override;

    bool SendMsg(const MsgHeadWrap& head, const void* payload, bool trailer = false, int chunk_size = 0,
                 int delay_ms = 0, bool relay = false, const char* relay_tag = nullptr);
    bool RecvMsg(MsgBuf& buf, bool* flag_out = nullptr);
    bool SendAndRecvMsg(const MsgHeadWrap& head, const void* payload, MsgBuf& reply, bool srp = false,
                        bool relay = false, const char* relay_tag = nullptr, bool* flag_out = nullptr);
    // frame: 40-byte head and payload, len at least 40 + its payload length.
    bool SendFrame(const void* frame, size_t len);
    bool RecvPack(PackBuf& pack);
    bool SendFrameV1(const void* frame, size_t len, bool encrypt);
    bool RecvFrameV1(FrameBuf& buf, MsgHeadWrap* head_out = nullptr);
    bool SendRaw(const void* prefix, size_t prefix_len, const void* data, size_t len);

    bool RecvAtLeast(void* buf, size_t capacity, long minimum, size_t* got_out = nullptr);
    bool RecvUntil(void* buf, size_t capacity, const char* marker, size_t* got_out = nullptr);
    bool ConnectWithTimeout(int ms);

    int mode = 1;                   // 0 plain, 1 scrambled, 2 AES-128-OFB, 4 AES-256-GCM
    // The size the last message received announced when it was refused as
    // larger than kMsgMax; 0 when the last receive refused none.
    uint32_t refused_size = 0;
    uint32_t envelope_counter = 0;
    zt_srp6_client srp;
    SocketOwner* owner() const { return owner_; }

    // Opens a mode-2/4 envelope held in buf (exposed for the parser fuzz test).
    bool OpenEnvelope(MsgBuf& buf, bool* flag_out);
    // Receives one message from a byte range instead of the socket (fuzzing).
    bool ParseMsg(const uint8_t* data, size_t len, MsgBuf& buf, bool* flag_out);

private:
    bool Handshake(const MsgHeadWrap& head, const void* payload, MsgBuf& reply, bool relay, const char* relay_tag,
                   bool* flag_out, int requested_mode);
    bool finish_msg(MsgBuf& buf, bool* flag_out);
    bool place_payload(MsgBuf& buf, uint32_t size);

    SocketOwner* owner_;
    std::vector<uint8_t> sendbuf_;
};
