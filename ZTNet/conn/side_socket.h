// A second TCP connection to the device for one short exchange that should
// not travel over the main socket (device log, snapshots, and later the
// configuration transfer, thumbnails, timing and upgrade). It opens no
// login: its requests carry the connection's session word. After an
// encrypted login (modes 2 and 4) it runs the socket handshake first, as the
// media sockets do, so that it has keys of its own.
#pragma once
#include "conn/session_host.h"
#include "private_proto/zt_sync_socket_wrapper.h"

#include <cstdint>

class SideSocket {
public:
    // `use` names the socket in the log ("query_log", "capture", ...).
    SideSocket(SessionHost& c, const char* use);
    ~SideSocket();
    SideSocket(const SideSocket&) = delete;
    SideSocket& operator=(const SideSocket&) = delete;

    // Socket, time-outs, receive buffer, connect, and the logged-in check.
    bool Open(int send_ms = 5000, int recv_ms = 15000, int recv_buffer = 1 << 20, int connect_ms = 5000)
    {
        return Create() && Connect(send_ms, recv_ms, recv_buffer, connect_ms);
    }
    // The two halves of Open: a fresh socket to the device (a session
    // creates it under its own lock, so a stop cannot miss it), then the
    // time-outs, the receive buffer (0 leaves it), the connect and the
    // logged-in check.
    bool Create();
    bool Connect(int send_ms, int recv_ms, int recv_buffer, int connect_ms);
    // One request and its reply, which must carry the request's type, sub
    // type and sequence number. The first exchange of the socket runs its
    // handshake (and relay prefix); a later one (first false) reuses them.
    bool Exchange(const MsgHeadWrap& head, const void* payload, MsgBuf& reply, bool first = true);
    // Wakes a thread blocked on the socket (from another thread).
    void Shutdown();
    void Close(int site);
    ZTSyncSocketWrapper& socket() { return sock_; }
    const char* tag() const { return tag_; }

private:
    SessionHost& c_;
    ZTSyncSocketWrapper sock_;
    char tag_[96];
};
