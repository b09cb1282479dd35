// Thumbnails of recordings: one picture per record of a device's channel
// (found by its own day search, or named by the indexes of an earlier day
// search) written into a folder by the network SDK, and pictures of a local
// record file at the times the client asks for.
//
// Threads: the day-search, picture and delete replies arrive on network SDK
// tasks, local pictures on the player's task; the maps are read and written
// under the session mutex, and nothing is reported once running_ is clear.
#pragma once

#include "base_instance.h"
#include "qt_sdk_wrapper.h"

#include "ZTNet.h"

#include <array>
#include <atomic>
#include <map>
#include <string>
#include <vector>

class RecordCache;
namespace Json {
class Value;
}

class remote_playback_thumbnails : public base_instance {
public:
    using Entry = std::array<uint8_t, 48>;
    static constexpr uint32_t kDeleteCommand = 426, kDeleteEntry = 120;

    remote_playback_thumbnails(CZTDevice* device, const char* ip_or_id);
    ~remote_playback_thumbnails() override;

    int stop() override;
    // 0 searching; -3 not JSON; -1 not sent.
    int start(const char* json, qt_status_callback callback, void* user);
    // 0 fetching; -3 not JSON; -14 no index listed; -7 none stored; -1 refused.
    int start_index(const char* json, qt_status_callback callback, void* user);
    // 0 sent; -3 not JSON; -14 no index listed; -7 none known; -1 not sent.
    int delete_playback_thumbnails(const char* json) override;

    // The next record index of the process: 32 bits, wraps, never 0.
    static uint32_t next_index();
    // Seconds since 1970 of an entry's begin time (offset 4), read as UTC.
    static int64_t begin_key(const uint8_t* entry);

    static void ZTNetNewQueryRecordDetailThumbnailsCallbackFunEx(const NewRecordDetailRsp* entries, int32_t count,
                                                                 void* user);
    static void ZTNetPlaybackThumbnailsCallbackFun(const void* report, void* user);
    static void ZTRemoteTestCallbackFun(uint32_t command, void* data, uint32_t length, void* user);

private:
    void read_common(const Json::Value& req);
    // Starts the picture service over the listed entries; false when refused.
    bool fetch(const std::vector<Entry>& entries);
    void send(const char* text);

    void* search_handle_ = nullptr;
    std::string folder_;
    uint32_t picture_type_ = 5;
    bool reverse_ = false;
    void* thumbnail_handle_ = nullptr;
    std::atomic<qt_status_callback> callback_{nullptr};
    std::atomic<void*> user_{nullptr};
    std::map<int64_t, uint32_t> time_index_;
    std::map<uint32_t, Entry> index_record_;
    // The entries handed to the picture service, in order: a device whose
    // picture information does not echo the record is matched by position.
    std::vector<Entry> fetched_;
    size_t reported_ = 0;
    int channel_ = 0;
    std::atomic<uint32_t> delete_request_{0};
};

class local_playback_thumbnails : public base_instance {
public:
    local_playback_thumbnails();
    ~local_playback_thumbnails() override;

    // 0 open; -3 not JSON; -1 no player; -8, -9, -10, -15, -16, -2 file errors.
    int start(const char* json, qt_thumbnail_picture_callback callback, void* user);
    int stop() override;
    // Time in milliseconds since 1970; 0 accepted, -1 otherwise.
    int input_local_playback_time(uint64_t ms) override;

    static void CAPTURE_PICTURE_CALLBACK_FUN(void* data, int length, uint64_t time, void* user);
    static void THUMBNAILS_PLAY_FUN_CALLBACK_FUN(unsigned message, void* user);

private:
    ZTPLAY_HANDLE player_ = nullptr;
    std::atomic<qt_thumbnail_picture_callback> callback_{nullptr};
    std::atomic<void*> user_{nullptr};
};
