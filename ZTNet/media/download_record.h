// The client's download: a list of record files found by a day search (by
// file) or one channel's span of time (by time), into local record files
// split at a maximum size. Private protocol: message 131 on a socket of its
// own, resumed at the last key frame after a drop; HTTP-API devices: the
// stream-protocol download client with a fresh stream key per attempt.
#pragma once
#include "ZTNet.h"
#include "conn/session_host.h"
#include "conn/session_registry.h"
#include "media/media_session.h"
#include "private_proto/zt_sync_socket_wrapper.h"
#include "util/net_task.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace zt { class http_client; }

class DownloadRecord : public MediaSession {
public:
    static constexpr SessionKind kKind = SessionKind::download;
    DownloadRecord(SessionHost* host, SessionRegistry* registry);
    ~DownloadRecord();

    bool StartByFile(const ZTNetDownloadByFileParam& rec);
    bool StartByTime(const ZTNetDownloadByTimeParam& rec);
    void Stop() override;
    // The task has ended (by itself, or stopped).
    bool Ended() { return done_event_.is_set(); }

    static void DownloadRecordRecvFiles(void* self);
    bool HttpAPIRequestPrivateKey(std::string& id, std::string& key, bool& encrypt, int& login_type);
    static void http_status_callback_fun(const char* text, void* self);

    void SignalStop() override;
    void WaitFinished() override;
private:
    bool StartTask();
    void Run();
    void PrivateAttempt();
    void HttpAttempt();
    bool ReceiveLoop();
    // false: a local file failure (reported), the session ends.
    bool OpenPart(uint64_t frame_us, bool first);
    void ClosePart();
    bool EndMark(); // true when the download is complete
    void Report(uint32_t code, uint32_t value = 0);
    void Progress(uint64_t frame_us);
    void CloseSocket();
    uint8_t* Entry(size_t i) { return entries_.data() + i * entry_len_; }

    SessionHost* conn_;
    ztnet::Event done_event_{true, true};
    int attempts_ = 6;
    std::atomic<bool> running_{false};
    bool by_time_ = false;
    uint32_t channel_ = 0;
    int8_t stream_type_ = 0;
    uint32_t extra_ = 0;
    uint32_t entry_form_ = 1;
    size_t entry_len_ = 28;
    std::vector<uint8_t> entries_;
    std::vector<std::string> targets_;
    size_t count_ = 0;
    size_t cur_ = 0;
    ZTNetDownloadStatusCallback status_cb_ = nullptr;
    ZTNetStreamHttpStatusCallback json_cb_ = nullptr;
    void* user_ = nullptr;
    int64_t duration_s_ = 0;
    int marks_left_ = 1;
    uint64_t expected_ = 0;
    uint64_t max_bytes_ = 0; // 0: no limit
    bool have_backup_ = false;
    uint8_t backup_[512] = {};
    uint64_t span_limit_us_ = 0;

    void* file_ = nullptr;
    uint64_t file_bytes_ = 0;
    uint64_t total_ = 0;
    uint64_t last_key_us_ = 0;
    uint64_t base_us_ = 0;
    bool base_set_ = false;
    int last_percent_ = -1;
    int64_t last_report_ms_ = 0;

    // Stream protocol.
    std::mutex session_mutex_;
    std::atomic<uint8_t> waiting_{0};
    uint32_t session_index_ = 0;
    void* wrapper_ = nullptr;
    std::atomic<bool> play_end_{false};
    std::atomic<bool> store_failed_{false};
    // "download close" went to the caller: the transport's later texts (the
    // connection closing after the file) are not the caller's any more.
    std::atomic<bool> json_closed_{false};
    std::mutex http_mutex_;
    std::shared_ptr<zt::http_client> http_;
};
