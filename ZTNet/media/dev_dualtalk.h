// Two-way talk with a device or one of its channels: over the private
// protocol a socket of its own with a sender task (queued audio, the
// half-duplex keep-alive) and a receiver task; for HTTP-API devices the
// talk stream client.
#pragma once
#include "ZTNet.h"
#include "conn/session_host.h"
#include "conn/session_registry.h"
#include "media/media_session.h"
#include "media/media_common.h"
#include "private_proto/zt_sync_socket_wrapper.h"
#include "util/net_task.h"

#include <atomic>
#include <list>
#include <memory>
#include <mutex>
#include <vector>

namespace zt { class http_client; }

class DevDualtalk : public MediaSession {
public:
    static constexpr SessionKind kKind = SessionKind::talk;
    DevDualtalk(SessionHost* host, SessionRegistry* registry);
    ~DevDualtalk();

    bool Start(const ZTNetDualtalkParam& rec);
    int Send(const uint8_t* frame, size_t len);
    void Stop() override;

    void SignalStop() override;
    void WaitFinished() override;
private:
    static void SendFun(void* self);
    static void RecvFun(void* self);
    void Sender();
    void Recv();
    void RecvPrivate();
    void RecvHttp();
    void Report(uint32_t id);
    bool HttpAPIRequestPrivateKey(std::string& id, std::string& key, bool& encrypt, int& login_type);
    static void http_status_callback_fun(const char* text, void* self);
    static bool http_data_callback_fun(const char* data, int length, void* self);

    SessionHost* conn_;
    ZTNetDualtalkParam rec_{};
    bool half_duplex_ = false;
    std::atomic<bool> stop_{false};

    ztnet::Event recv_finished_{true, true};
    ztnet::Event send_finished_{true, true};

    std::mutex queue_mutex_;
    std::list<std::vector<uint8_t>> queue_;
    bool opened_ = false;
    ztnet::CountingSemaphore sem_;
    bool encrypt_frames_ = false;
    std::atomic<bool> v1_{false};

    // Stream protocol: the wrapper is used and freed under session_mutex_;
    // the running flag and index under state_mutex_ (taken by the client's
    // callbacks, never held across a stop).
    std::mutex session_mutex_;
    void* wrapper_ = nullptr;
    std::mutex state_mutex_;
    std::atomic<uint8_t> running_{0};
    uint32_t session_index_ = 0;
    std::atomic<uint8_t> send_allowed_{0};
    std::mutex http_mutex_;
    std::shared_ptr<zt::http_client> http_;
};
