// Downloads of the file lists a search found, over a socket of its own
// (private protocol): record files by the target's extension (message 131),
// or device pictures written as they come (message 406). Resumes a dropped
// first file one second before its last key frame.
#pragma once
#include "ZTNet.h"
#include "conn/session_host.h"
#include "conn/session_registry.h"
#include "media/media_session.h"
#include "private_proto/zt_sync_socket_wrapper.h"
#include "util/net_task.h"

#include <atomic>
#include <cstdint>
#include <cstdio>
#include <mutex>
#include <vector>

class DevDownloadRecord : public MediaSession {
public:
    static constexpr SessionKind kKind = SessionKind::download_list;
    enum Mode { kRecords, kPictures };

    DevDownloadRecord(SessionHost* host, SessionRegistry* registry, Mode mode);
    ~DevDownloadRecord();

    // The newest record; the old-form callback of the first generation apart.
    bool Start(const ZTNetNewDownloadRecordParamEx& rec, ZTNetDownloadStatusCallbackOld old_cb);
    void Stop() override;

    void SignalStop() override;
    void WaitFinished() override;
private:
    static void RecvFun(void* self);
    void Run();
    bool Attempt();                   // false: the session ends
    bool ReceiveFiles(bool& read_failure);
    bool OpenFile();
    void CloseFile();
    bool WriteUnit(const uint8_t* f, size_t len);
    void Report(uint32_t code, uint32_t value = 0);
    void CloseSocket();

    SessionHost* conn_;
    Mode mode_;
    std::vector<RecordDetailRsp> entries_;
    std::vector<RecordFileTargetEx> targets_;
    uint32_t channel_ = 0;
    uint32_t index_ = 0;
    uint8_t span_ = 0, stream_type_ = 0;
    uint32_t extra_ = 0;
    ZTNetDownloadStatusCallbackOld old_cb_ = nullptr;
    ZTNetDownloadStatusCallback new_cb_ = nullptr;
    void* user_ = nullptr;

    std::atomic<bool> stop_{false};
    bool reconnect_ = true;
    int failures_ = 0;
    uint64_t bytes_ = 0;
    uint64_t last_us_ = 0, last_key_us_ = 0, skip_us_ = 0;
    bool wrote_any_ = false;
    bool reported_incomplete_ = false;
    int last_percent_ = -1;
    int64_t last_report_ms_ = 0;

    void* record_file_ = nullptr; // record mode
    FILE* raw_file_ = nullptr;    // picture mode

    ztnet::Event done_event_{true, true};
};
