// One remote playback of a channel's recording: over the private protocol a
// socket of its own with a receiver (the session task) and a sender task
// for the control messages; for HTTP-API devices the remote-playback stream
// client. Also the key-frame capture, the same session in key-frame mode.
#pragma once
#include "ZTNet.h"
#include "conn/session_host.h"
#include "conn/session_registry.h"
#include "media/media_session.h"
#include "media/media_common.h"
#include "private_proto/zt_sync_socket_wrapper.h"
#include "util/net_task.h"

#include <atomic>
#include <cstdint>
#include <list>
#include <memory>
#include <mutex>
#include <vector>

namespace zt { class http_client; }

class DevRecordPlayBase {
public:
    virtual ~DevRecordPlayBase() = default;
    virtual bool Start(const ZTNetRecordPlayParam& rec, int mode) = 0;
    virtual bool StartEx(const ZTNetRecordPlayParamEx& rec, int mode) = 0;
    virtual void Stop() = 0;
    virtual void ReqData() = 0;
    virtual void Repos(const ZTNetTimeRange& range, int speed) = 0;
    virtual void Control(uint16_t code) = 0;
    virtual void Replay() = 0;
    virtual int Pause() { return -1; }
    virtual int Resume() { return -1; }

    // The diagnostic name of a control code.
    static const char* get_playback_control_msg(int code);
};

class DevRecordPlay : public DevRecordPlayBase, public MediaSession {
public:
    static constexpr SessionKind kKind = SessionKind::playback;
    static constexpr int kNormal = 1;
    static constexpr int kKeyFrames = 0;

    DevRecordPlay(SessionHost* host, SessionRegistry* registry);
    ~DevRecordPlay() override;

    bool Start(const ZTNetRecordPlayParam& rec, int mode) override;
    bool StartEx(const ZTNetRecordPlayParamEx& rec, int mode) override;
    void Stop() override;
    void ReqData() override;
    void Repos(const ZTNetTimeRange& range, int speed) override;
    void Control(uint16_t code) override;
    void Replay() override;

    // The stream-protocol "speed control" of a control code.
    static int speed_control_of(int code);

    void SignalStop() override;
    void WaitFinished() override;
private:
    static void RecordPlayFun(void* self);
    static void SendFun(void* self);
    void RecordPlay();
    void Sender();
    bool Open();
    void Receive(bool control_sent);
    void HttpPass();
    bool Queue(uint16_t type, uint16_t sub, const void* payload, uint32_t n);
    void FreeQueue();
    void Report(uint32_t id);
    void DeliverEnd(bool end_of_recording);
    void DeliverFrame(const uint8_t* f, size_t len);
    void TakePendingMore();
    void CloseSocket();
    static void http_status_callback_fun(const char* text, void* self);
    static bool http_data_callback_fun(const char* data, int length, void* self);

    SessionHost* conn_;
    ZTNetRecordPlayParamEx rec_{};
    uint32_t channel_ = 0;
    int mode_ = kNormal;

    std::atomic<bool> running_{false};
    ztnet::Event finished_event_{true, false};
    bool task_started_ = false;

    std::atomic<bool> opened_{false};
    // Flow control, under the data mutex (also held while a frame is delivered).
    std::mutex data_mutex_;
    bool want_data_ = false;
    bool end_reached_ = false;
    uint64_t resume_us_ = 0;
    uint8_t last_head_[40] = {};
    bool print_next_ = false;
    bool first_frame_ = false;
    // A request for data that found the data mutex held.
    std::atomic<bool> more_pending_{false};

    std::mutex repos_mutex_;
    bool repos_pending_ = false;
    ztnet::Event repos_done_{true, true};
    ztnet::Event replay_event_{true, false};

    bool v1_ = false;

    std::mutex queue_mutex_;
    std::list<std::vector<uint8_t>> queue_;
    ztnet::CountingSemaphore sem_;
    ztnet::Event send_finished_{true, true};

    // Stream protocol: the wrapper is used and freed under session_mutex_;
    // the pass's running flag and index change under state_mutex_ (the
    // client's callbacks take it, so it is never held across a stop).
    std::mutex session_mutex_;
    void* wrapper_ = nullptr;
    std::mutex state_mutex_;
    std::atomic<uint8_t> http_running_{0};
    uint32_t session_index_ = 0;
    std::atomic<uint8_t> request_more_{0};
    // A request for data that found the session mutex held by an update.
    std::atomic<bool> http_more_pending_{false};
    std::mutex http_mutex_;
    std::shared_ptr<zt::http_client> http_;
};
