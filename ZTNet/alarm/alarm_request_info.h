// AI alarm information of one connection: frames on a socket of its own
// (private protocol) or the long-polled "/API/AI/processAlarm/Get" (device
// HTTP API), handed to the application with their report heads.
#pragma once
#include "ZTNet.h"
#include "conn/session_host.h"
#include "conn/session_registry.h"
#include "media/media_session.h"
#include "private_proto/zt_sync_socket_wrapper.h"
#include "util/net_task.h"

#include <atomic>
#include <climits>
#include <memory>
#include <mutex>

namespace zt { class http_client; }

class CAlarmRequestInfo : public MediaSession {
public:
    static constexpr SessionKind kKind = SessionKind::alarm_info;
    CAlarmRequestInfo(SessionHost* host, SessionRegistry* registry);
    ~CAlarmRequestInfo() override;

    bool Start(const ZTNetAlarmInfoParam& rec);
    // Blocks until the task has ended.
    void Stop() override;

    // Session: the connection went down.
    void CloseStream() override;
    void SignalStop() override;
    void WaitFinished() override;

    static void AlarmRequestInfoFun(void* self);

private:
    void Recv();
    void RecvPrivate();
    // false when the poll loop ended on a failure of the device's answer.
    bool RecvHttp();
    void Status(int32_t state);
    void CloseHttp();

    SessionHost* conn_;
    ztnet::Event finished_{true, true};
    std::atomic<bool> running_{false};
    std::atomic<bool> receiving_{false};
    std::atomic<int> retry_{INT_MAX};
    ZTNetAlarmInfoParam rec_{};
    // The client of the current poll round, under http_mutex_, so a stop
    // can end a poll the device holds.
    std::mutex http_mutex_;
    std::shared_ptr<zt::http_client> http_;
};
