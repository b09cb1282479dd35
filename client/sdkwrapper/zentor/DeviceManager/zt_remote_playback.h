// Remote playback of one channel's recordings: the network SDK streams the
// frames of a time span into a remote-playback play instance. The session
// decides which speed changes the player makes alone and which need the
// device to send another stream (a reopening from the picture's position).
//
// Threads: requests come from client threads and must not overlap on one
// session; frames and statuses from the network SDK's playback task, play
// messages from the player's tasks. net_mutex_ is held while the network
// playback is closed and replaced; the player's data request only tries it,
// so a request during a reopening skips that round instead of touching a
// handle being closed.
#pragma once

#include "base_instance.h"
#include "qt_sdk_wrapper.h"

#include "ZTNet.h"

#include <chrono>
#include <condition_variable>
#include <list>
#include <mutex>

class remote_playback : public base_instance {
public:
    remote_playback(CZTDevice* device, const char* ip_or_id);
    ~remote_playback() override;

    // 0 running, -3 not JSON, -1 otherwise.
    int start(const remote_playback_param* param);

    int stop() override;
    void* get_decoded_frame() override;
    int switch_stream_type(const char* json) override;
    int seek_by_time(const char* json) override;
    int set_play_mode(const char* json) override;
    int start_net() override;
    int stop_net() override;
    bool is_sync_play() override { return sync_play_; }
    void remove_from_device() override;
    int deactivate() override;

    // Tables of the trick play, by play mode and playback capability.
    static int mode_of(const std::string& text); // -1 for an unknown text
    static uint8_t device_speed_code(int mode, int capability, uint8_t current);
    static bool needs_restart(int next, int current, int capability, uint8_t current_code);
    // "%d-%d-%d %d:%d:%d" in the strict shape; -1 when it does not read.
    static int parse_date_time(const std::string& text, DateTime& out);

    static int32_t ZTNetRecordPlayDataCallbackFun(void* frame, uint32_t length, void* user);
    static void ZTNetRecordStatusCallbackFun(uint32_t status, void* user);
    static void ZTNetRecordHttpStatusCallbackFun(const char* text, void* user);
    static void PLAY_FUN_CALLBACK_FUN(unsigned message, void* user);
    static const char* status_text(uint32_t id);

    // A member being taken out of a playing sync group is let go by the
    // group's time line later (message 33): its player must live until then.
    void expect_detach();
    bool wait_detached(std::chrono::milliseconds timeout);

    // The request record as last sent (tests read the reopening times).
    ZTNetRecordPlayParamEx record() const { return record_; }
    uint32_t channel() const { return channel_; }

private:
    void report(const char* text);
    void apply_player_mode(int mode, bool feldin);
    void write_resume_time();
    // Closes and reopens the network playback; false without a new handle.
    bool reopen(bool clear_time);
    int capability(bool feldin);

    ZTNetRecordPlayParamEx record_{};
    int current_mode_ = 1;
    uint8_t current_code_ = 0;
    std::mutex queue_mutex_;
    std::list<void*> decoded_frames_;
    ZTPLAY_HANDLE player_ = nullptr;
    std::atomic<void*> net_handle_{nullptr};
    uint32_t channel_ = 0;
    std::atomic<qt_status_callback> status_callback_{nullptr};
    std::atomic<void*> user_{nullptr};
    bool sync_play_ = false;
    std::mutex net_mutex_;
    bool reverse_on_ = false;
    int32_t cached_frames_ = 0;
    bool hardware_decode_off_ = false;
    std::mutex detach_mutex_;
    std::condition_variable detach_cv_;
    bool detached_ = false;
};
