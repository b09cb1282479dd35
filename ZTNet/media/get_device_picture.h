// One picture fetched from a device on a socket of its own (message 277),
// delivered to the caller as it arrives; up to three attempts.
#pragma once
#include "ZTNet.h"
#include "conn/session_host.h"
#include "conn/session_registry.h"
#include "media/media_session.h"
#include "private_proto/zt_sync_socket_wrapper.h"
#include "util/net_task.h"

#include <atomic>
#include <mutex>

class GetDevicePicture : public MediaSession {
public:
    static constexpr SessionKind kKind = SessionKind::picture;
    GetDevicePicture(SessionHost* host, SessionRegistry* registry);
    bool Start(const ZTNetGetPictureParam& rec);
    void Stop() override;

    static void GetDevicePictureRecvFun(void* self);

    void SignalStop() override;
    void WaitFinished() override;
private:
    void Run();
    bool Attempt(uint32_t& refusal); // true: the session ends
    void Report(uint32_t code);

    SessionHost* conn_;
    ztnet::Event done_event_{true, true};
    int attempts_ = 3;
    std::atomic<bool> running_{false};
    uint8_t request_[64] = {};
    uint32_t request_len_ = 0;
    ZTNetPictureDataCallback data_cb_ = nullptr;
    ZTNetPictureStatusCallback status_cb_ = nullptr;
    void* user_ = nullptr;
};
