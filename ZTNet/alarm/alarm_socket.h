// The second private-protocol socket both AI alarm sessions open to the
// device: connect, then one open request and its reply.
#pragma once
#include "conn/session_host.h"
#include "private_proto/zt_sync_socket_wrapper.h"

#include <atomic>
#include <mutex>

namespace ztnet {

// The reply's result code, or -1 when anything failed before (no address,
// no connection within 5 s, no login, no reply of the request's type, sub
// type and sequence). The socket is opened under open_mutex only while
// running holds, so a stop that shuts it down under the same lock never
// misses a socket opened behind its back.
int open_alarm_socket(SessionHost* host, ZTSyncSocketWrapper& sock, std::mutex& open_mutex,
                      const std::atomic<bool>& running, int recv_ms, const MsgHeadWrap& head, const void* payload,
                      bool relay, const char* relay_tag);

} // namespace ztnet
