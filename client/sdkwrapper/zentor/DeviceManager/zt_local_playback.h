// Playback of local record files (one file, or a list played as one) in a
// local-file play instance; no device. A session opened with "sync play" is
// prepared but not started: a synchronous playback drives it.
#pragma once

#include "base_instance.h"
#include "qt_sdk_wrapper.h"

#include <list>
#include <mutex>

class local_playback : public base_instance {
public:
    local_playback();
    ~local_playback() override;

    // 0 playing; -3 not JSON; -1 no player or an empty list; the file
    // errors -8, -9, -10, -15, -16 and -2.
    int start(const _local_playback_param_* param);

    int stop() override;
    void* get_decoded_frame() override;
    int seek_by_time(const char* text) override;
    int set_play_mode(const char* json) override;
    int seek_by_key_frame_index(int index) override;
    bool is_sync_play() override { return sync_member_; }

    // The player's play mode of a mode text, -1 for an unknown one.
    static int play_mode_of(const std::string& text);
    // Microseconds since 1970 of "%d-%d-%d %d:%d:%d" read as UTC.
    static uint64_t utc_us(const char* text);
    static const char* message_text(unsigned message);
    static void PLAY_FUN_CALLBACK_FUN(unsigned message, void* user);

private:
    ZTPLAY_HANDLE player_ = nullptr;
    std::atomic<qt_status_callback> status_callback_{nullptr};
    std::atomic<void*> user_{nullptr};
    bool sync_member_ = false;
    std::mutex queue_mutex_;
    std::list<void*> decoded_frames_;
    int32_t cached_frames_ = 0;
    bool hardware_decode_off_ = false;
};

// Conversion of one local record file into another format (the target's
// extension chooses it); progress as {"progress": n}. No device.
class convert_file_type : public base_instance {
public:
    convert_file_type();
    ~convert_file_type() override; // the owner stops it first

    int start(const char* json, qt_status_callback callback, void* user);
    int stop() override;
    static int CONVERT_STATUS_CALLBACK_FUN(int status, void* user);

private:
    ZTPLAY_HANDLE player_ = nullptr;
    std::atomic<void*> user_{nullptr};
    std::atomic<qt_status_callback> callback_{nullptr};
};
