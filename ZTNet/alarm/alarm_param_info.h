// AI alarm parameters of one connection: a private-protocol socket of its
// own with its own heartbeat, on which the application's JSON texts go out
// and the device's JSON texts come in.
#pragma once
#include "ZTNet.h"
#include "conn/session_host.h"
#include "conn/session_registry.h"
#include "media/media_session.h"
#include "media/media_common.h"
#include "private_proto/zt_sync_socket_wrapper.h"
#include "util/net_task.h"

#include <atomic>
#include <climits>
#include <list>
#include <mutex>
#include <vector>

class CAlarmParamInfo : public MediaSession {
public:
    static constexpr SessionKind kKind = SessionKind::alarm_param;
    CAlarmParamInfo(SessionHost* host, SessionRegistry* registry);
    ~CAlarmParamInfo() override = default;

    bool Start(const ZTNetAlarmInfoParam& rec);
    // Queues one JSON text while the session is receiving; drops it otherwise.
    void Send(const char* text, uint32_t length);
    // Blocks until both tasks have ended.
    void Stop() override;

    void SignalStop() override;
    void WaitFinished() override;

    static void AlarmRequestInfoRecvFun(void* self);
    static void AlarmRequestInfoSendFun(void* self);

private:
    void Recv();
    void Sender();
    void Queue(uint16_t type, const void* payload, uint32_t length);
    void Status(int32_t state);

    SessionHost* conn_;
    // open_mutex_: a stop never misses a socket being opened; send_mutex_:
    // the receiver never closes the socket under a send in progress.
    std::mutex send_mutex_;
    ztnet::Event recv_finished_{true, true};
    ztnet::Event send_finished_{true, true};
    std::atomic<bool> running_{false};
    std::atomic<bool> receiving_{false};
    std::atomic<int> retry_{INT_MAX};
    std::atomic<int> unanswered_{0};
    ZTNetAlarmInfoParam rec_{};
    // Each message: its 16-byte head, then the payload.
    std::mutex queue_mutex_;
    std::list<std::vector<uint8_t>> queue_;
    ztnet::CountingSemaphore sem_;
};
