// The base of every session of the maker's backend. The C interface and the
// device object drive any session through these virtual operations without
// knowing its class; a session's handle is its address.
//
// Sessions deliver their status texts while holding mutex_, after testing
// running_; stop() clears running_ first, closes the network side, then the
// play instance, and forgets the callbacks last, so no callback reaches the
// client after stop() returns.
#pragma once

#include "ZTPlay.h"

#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>

class CZTDevice;

class base_instance {
public:
    base_instance(CZTDevice* device, int kind, const char* name, const char* ip_or_id);
    virtual ~base_instance();
    base_instance(const base_instance&) = delete;
    base_instance& operator=(const base_instance&) = delete;

    virtual int stop() = 0;
    virtual void* get_decoded_frame() { return nullptr; }
    virtual int switch_stream_type(const char*) { return -1; }
    virtual int seek_by_time(const char*) { return -1; }
    virtual int set_play_mode(const char*) { return -1; }
    // What the player needs of the stream may have changed (sound opened or
    // closed): a stream feeding it tells the network SDK how late its frames
    // may come.
    virtual void follow_player() {}
    virtual int seek_by_key_frame_index(int) { return -1; }
    virtual int input_local_playback_time(uint64_t) { return -1; }
    virtual int send_human_face_param(const char*, int) { return -1; }
    virtual int start_net() { return -1; }
    virtual int stop_net() { return -1; }
    virtual bool is_sync_play() { return false; }
    virtual void remove_from_device() {}
    virtual int add_session(base_instance*) { return -1; }
    virtual int del_session(base_instance*) { return -1; }
    virtual int deactivate() { return -1; }
    virtual int delete_playback_thumbnails(const char*) { return -1; }

    CZTDevice* device_ = nullptr;
    std::atomic<bool> running_{false};
    std::mutex mutex_;
    std::atomic<ZTPLAY_HANDLE> play_handle_{nullptr};
    std::string ip_or_id_;
    int32_t value_ = 0;
    int32_t kind_ = 0;
    std::string name_;
    void* connection_ = nullptr; // the device's network SDK connection at construction

    // Whether a handle is a session that exists now: a handle kept after its
    // device logged out (which deletes every session) is never touched.
    static bool alive(const void* handle);
};
