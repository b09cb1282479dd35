// A session that runs on the SDK pool over a second socket to the device.
#pragma once
#include "conn/session_host.h"
#include "conn/side_socket.h"
#include "private_proto/zt_sync_socket_wrapper.h"
#include "util/net_task.h"

#include <atomic>
#include <mutex>
#include <string>

// What the sessions on a side socket of their own share (thumbnails,
// timing, upgrade): the socket, its task, the login wait, the stop.
class SideSession {
public:
    SideSession(SessionHost* host, const char* use);
    virtual ~SideSession() = default;
    // Stops the tasks and blocks until they ended; no callback follows.
    virtual void Stop();

protected:
    bool StartTask(void (*fn)(void*));
    // Waits for the login, 100 ms on the stop event between polls; false
    // when the session stops first.
    bool WaitLogin();
    // A fresh socket (none once the session stops), its time-outs and
    // receive buffer (0 leaves it), the connect and the logged-in check.
    bool Connect(int send_ms, int recv_ms, int recv_buffer, int connect_ms);
    // The socket's first request (after its handshake) and a reply of the
    // request's type, sub type and sequence.
    bool Exchange(const MsgHeadWrap& head, const void* payload, MsgBuf& reply);
    // Connect and Exchange of a request numbered from the process counter;
    // true for a matching reply with result 0.
    bool Request(uint16_t type, const void* payload, uint32_t len, int recv_ms, int recv_buffer, MsgBuf& reply);
    void KillSocket(int site);
    void Finished() { done_event_.set(); }
    bool running() const { return running_; }

    SessionHost* conn_;
    SideSocket side_;
    ZTSyncSocketWrapper& sock_; // side_'s
    std::mutex sock_mutex_;
    ztnet::Event stop_event_{true, false};
    ztnet::Event done_event_{true, true};
    std::atomic<bool> running_{false};
    const std::string tag_;
};
