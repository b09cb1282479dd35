// Several playback sessions played in step on one sync play instance; no
// device. The group owns its members once its start has succeeded (a failed
// start leaves them to the caller) and stops and deletes them with itself.
// Members are weak towards their devices: a device that logs out takes its
// members out of every group first (member_gone), so no group touches a
// deleted member.
#pragma once

#include "base_instance.h"
#include "qt_sdk_wrapper.h"

#include <list>
#include <set>

class sync_playback : public base_instance {
public:
    sync_playback();
    ~sync_playback() override;

    // 0 playing, -1 otherwise (the members stay the caller's).
    int start(const sync_playback_param* param);
    int stop() override { return stop_all(true); }
    int seek_by_time(const char* text) override;
    int set_play_mode(const char* json) override;
    int add_session(base_instance* member) override;
    int del_session(base_instance* member) override;

    // Called by a device before it stops and deletes one of its sessions.
    static void member_gone(base_instance* member);
    // Whether some group holds the session (a session prepared for one that
    // never joined is its opener's to stop).
    static bool is_member(base_instance* member);
    static void PLAY_FUN_CALLBACK_FUN(unsigned message, void* user);

    size_t member_count();

private:
    int start_members(base_instance* const* members, int count, qt_status_callback cb, void* user);
    int stop_all(bool delete_members);

    ZTPLAY_HANDLE sync_play_handle_ = nullptr;
    std::list<base_instance*> members_; // owned
    std::set<base_instance*> in_step_;  // attached to the sync play instance
    std::atomic<qt_status_callback> status_callback_{nullptr};
    std::atomic<void*> user_{nullptr};
};
