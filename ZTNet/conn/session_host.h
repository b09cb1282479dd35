// What a session (live preview; next record play, talk, download, upgrade)
// may ask of the device connection it runs on. Sessions hold a SessionHost,
// never the connection itself, so one can be run against a fake host.
#pragma once
#include "private_proto/msg_head.h"
#include "private_proto/zt_sync_socket_wrapper.h"
#include "util/net_task.h"

#include <cstdint>
#include <string>

// One synchronous request waiting for its reply.
struct ZTNetReplyWaiter {
    const MsgHeadWrap* head;
    ztnet::Event* event;
    bool result;
    MsgBuf* reply;
};

// What the HTTP-API login left for the other HTTP sessions of a connection.
struct HttpApiInfo {
    std::string cookie;
    std::string token;
    std::string address;
    uint16_t port = 0;
    bool https = false;
    uint8_t encryption = 1;
    int p2p_type = 0;
    std::string log_tag;
};

// The socket-owner part (account for the SRP handshake of a second socket,
// negotiated message mode) comes with it: a session's own sockets belong to
// the same login.
class SessionHost : public SocketOwner {
public:
    // Where the device is now (after resolution).
    virtual void PeerAddress(std::string& address, int& port) = 0;
    // The session word of the login, carried by stream open requests.
    virtual uint32_t SessionWord() = 0;
    // False while the connection runs over the device HTTP API.
    virtual bool IsPrivateProtocol() = 0;
    // HTTP-API session data, read in one go.
    virtual void GetHttpApiInfo(HttpApiInfo& out) = 0;
    // How the peer was reached (24: through the relay of the P2P server).
    virtual int p2p_type() const = 0;

    // A status id for a requester without a status callback of its own,
    // through the connection's status callback; nothing once it stops.
    virtual void ReportSessionStatus(uint32_t id, uint32_t extra, void* user) = 0;

    // Private-protocol requests on the connection's main socket, from any
    // thread. A waiter gets the reply of its head's type, sub type and
    // sequence, and its event is set when the connection goes down.
    virtual bool SendMsg(const MsgHeadWrap& head, const void* payload) = 0;
    virtual bool SendAndWait(const MsgHeadWrap& head, const void* payload, MsgBuf& reply, int timeout_ms) = 0;
    virtual void AddWaiter(ZTNetReplyWaiter* w) = 0;
    virtual void RemoveWaiter(ZTNetReplyWaiter* w) = 0;

    virtual uint8_t message_mode() const = 0;
    virtual bool logged_in() = 0;
    virtual const char* log_tag() const = 0;
};
