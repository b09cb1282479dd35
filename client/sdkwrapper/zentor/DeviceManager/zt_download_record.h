// One download of a recorded segment (by file) or of a time span of one
// channel (by time) into a local file. The network SDK copies and writes the
// file; the session turns its status ids into {"status", "percent"} texts.
// Devices on the HTTP API report through the stream protocol's JSON texts
// as well: there those texts alone reach the client, so nothing is told twice.
#pragma once

#include "base_instance.h"
#include "qt_sdk_wrapper.h"

#include "ZTNet.h"

#include <condition_variable>
#include <thread>

class download_record : public base_instance {
public:
    download_record(CZTDevice* device, const char* ip_or_id);
    ~download_record() override;

    int stop() override;

    // The stored result the download names, as the device found it.
    struct Source {
        bool long_form = false;
        uint32_t channel = 0;
        uint32_t stream_code = 0;
        uint32_t record_type = 0;
        uint8_t entry[48] = {};
    };
    // 0 started, -3 not JSON, -1 no file name or the SDK refused.
    int start_by_file(const char* json, const Source& src, qt_status_callback callback, void* user, bool json_only);
    int start_by_time(const char* json, const Source& src, const DateTime& begin, const DateTime& end,
                      uint64_t expected_size, qt_status_callback callback, void* user, bool json_only);

    static const char* status_text(uint32_t id);
    static void ZTNetDownloadRecordStatusCallbackExFun(uint32_t id, uint32_t percent, uint32_t current, void* user);
    static void ZTNetDownloadRecordHttpStatusCallbackExFun(const char* text, void* user);

private:
    // Reads the request; name_room is the SDK's field for the file name,
    // its end byte included.
    int begin(const char* json, qt_status_callback callback, void* user, bool json_only, size_t name_room,
              std::string& name, int32_t& max_size);
    void finish(void* handle);

    // A download the device closed as often as it may ends with no status:
    // the client is told it broke off.
    void watch(void* handle);
    static bool is_final(uint32_t id);

    void* download_handle_ = nullptr;
    std::thread watcher_;
    std::mutex watch_mutex_;
    std::condition_variable watch_cv_;
    std::atomic<bool> final_seen_{false};
    std::atomic<qt_status_callback> status_callback_{nullptr};
    std::atomic<void*> user_{nullptr};
    uint32_t channel_ = 0;
    bool json_only_ = false;
};
