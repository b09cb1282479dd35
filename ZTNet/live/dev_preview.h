// One shared live stream of a connection: every requester of the same
// channel and stream gets each frame of one device stream. The stream runs
// on its own task: wait for the login, open (a second socket over the
// private protocol, or a stream client of the newer protocol for HTTP-API
// devices), receive, report, and with automatic reconnection open again.
#pragma once
#include "ZTNet.h"
#include "conn/session_host.h"
#include "conn/session_registry.h"
#include "private_proto/frame_assembler.h"
#include "private_proto/zt_sync_socket_wrapper.h"
#include "util/net_task.h"

#include <atomic>
#include <cstdint>
#include <list>
#include <memory>
#include <mutex>
#include <string>

namespace zt { class http_client; }

class DevPreview;

// One requester; its handle is the address of its record copy.
struct PreviewEntry {
    ZTNetPreviewParam rec;
    bool wait_key = true;
    bool open_report = false;
    // Stopped from inside a callback: skipped, and removed after the round.
    bool left = false;
    DevPreview* owner = nullptr;
    uint32_t latency_ms = 0; // how late it may take its frames
};

class DevPreview : public Session {
public:
    static constexpr SessionKind kKind = SessionKind::preview;

    explicit DevPreview(SessionHost* host);
    ~DevPreview() override;

    // Adds a requester; the first also starts the task. Null when the task
    // could not start.
    void* Start(const ZTNetPreviewParam& rec);
    // Removes the requester at handle; when none remains the stream is
    // stopped (blocking until its task ended) and true is returned.
    bool RemoveSubscriber(void* handle);
    // From inside one of this session's callbacks (Session::in_callback()
    // is this): the requester at handle leaves without waiting for anything;
    // the last one leaving ends the stream and abandons the session to the
    // registry. False when handle is none of ours.
    bool LeaveFromCallback(void* handle);
    bool HasSubscriber(void* handle);
    // How late the requester at handle may take its frames (at most 1 s);
    // false when handle is none of ours.
    bool SetLatency(void* handle, uint32_t ms);
    static constexpr uint32_t kMostLatencyMs = 1000;
    bool SameKey(const ZTNetPreviewParam& rec) const;
    // The task ended (one pass without reconnection): nobody new joins it.
    bool Finished() { return finished_event_.is_set(); }
    void CloseStream() override;
    bool Abandoned() override { return abandoned_.load(); }
    void WaitFinished() override { finished_event_.wait(ztnet::Event::kInfinite); }
    void Shutdown() override;
    uint64_t TakeBitRate();

    uint32_t channel() const { return channel_; }
    uint8_t stream_type() const { return stream_type_; }
    uint8_t content() const { return content_; }
    uint8_t time_position() const { return time_position_; }

private:
    static void PreviewFun(void* self);
    void Preview();
    bool OpenStream();
    bool OpenUdp(const std::string& addr, int port);
    bool OpenTcp(const std::string& addr, int port);
    void RecvStream();
    void HttpPass();
    bool waitForStopEvent();
    bool HttpAPIRequestPrivateKey(std::string& id, std::string& key, bool& encrypt, int& login_type);
    static void http_status_callback_fun(const char* text, void* self);
    static bool http_data_callback_fun(const char* data, int length, void* self);

    void Report(uint32_t id, const char* name = nullptr);
    void ReportRefusal(uint32_t code);
    void Deliver(uint8_t* frame, size_t len, const uint8_t* next_first, size_t next_len);
    void CloseSocket();
    void SendStreamClose();
    void ResetBitRate();
    void AddBytes(uint64_t n);
    void LogLine(const char* what);
    // f(PreviewEntry&) for every requester, under the requester lock and
    // with the callback mark set; requesters that left meanwhile go after.
    template <class F>
    void ForEachRequester(F&& f);
    void SweepLeft();
    // No requester remains: end the stream and wait for the task.
    void StopTask();
    // The least latency of the requesters into latency_ms_ (list lock held);
    // a lower one wakes the receive.
    void UpdateLatencyWithoutLock();
    // Over TCP, while every requester allows it: waits until that much
    // has come, unless bytes read ahead are still to be cut.
    void PaceReceive();
    // How long a batch may wait at most: the latency asked, bounded by how
    // fast the stream fills the socket's buffer.
    uint32_t PaceWaitMs(uint32_t latency_ms, int64_t now_ms);

    SessionHost* host_;

    // Identity, from the first requester.
    uint32_t transport_ = 0;
    uint32_t channel_ = 0;
    uint8_t stream_type_ = 0;
    uint8_t content_ = 0;
    uint8_t time_position_ = 0;
    std::atomic<uint8_t> auto_reconnect_{0};

    bool first_frame_ = false;
    std::mutex list_mutex_;
    std::list<std::unique_ptr<PreviewEntry>> entries_;
    int left_count_ = 0;
    std::atomic<bool> abandoned_{false};

    ztnet::Event udp_reply_event_{true, false};
    ztnet::Event stop_event_{true, false};
    ztnet::Event finished_event_{true, false};
    // Wakes a receive waiting for a batch: a stop or a requester in a hurry.
    ztnet::Event pace_event_{false, false};
    std::atomic<uint32_t> latency_ms_{0};
    // The receive thread's own: the socket's buffer, when the last wait
    // for a batch began and the bytes read since.
    static constexpr uint32_t kPaceFirstMs = 200;
    static constexpr uint32_t kPaceFallbackBuffer = 262144;
    uint32_t pace_buffer_ = kPaceFallbackBuffer;
    int64_t pace_since_ms_ = 0;
    uint64_t pace_bytes_ = 0;

    std::mutex sock_mutex_;
    ZTSyncSocketWrapper sock_;

    // The UDP open: its stream id and whether the device must hear the close.
    bool stream_opened_ = false;
    uint32_t stream_id_ = 0;

    std::mutex rate_mutex_;
    uint64_t rate_bytes_ = 0;
    int64_t rate_start_ = 0;

    uint32_t picture_size_ = 0;
    bool lost_ = true;
    int32_t last_no_ = 0;

    // Stream-protocol path.
    std::mutex http_mutex_;
    std::atomic<uint8_t> running_{0};
    uint32_t session_index_ = 0;
    void* wrapper_ = nullptr;
    std::shared_ptr<zt::http_client> http_;
    bool http_opened_ = false;
    uint32_t http_refusal_ = 0;
};
