#include "zt_sync_playback.h"

#include "zt_connection.h"
#include "zt_local_playback.h"
#include "zt_wrapper_log.h"

#include <json/json.h>

#include <algorithm>
#include <mutex>
#include <vector>

using ztbackend::zt_wrapper_log;

namespace {
// Every group, and the lock over every group's member lists.
std::mutex g_groups_mutex;
std::set<sync_playback*>& groups()
{
    static std::set<sync_playback*> g;
    return g;
}
} // namespace

sync_playback::sync_playback()
    : base_instance(nullptr, 12, "sync_playback", ":")
{
    std::lock_guard<std::mutex> lk(g_groups_mutex);
    groups().insert(this);
}

sync_playback::~sync_playback()
{
    stop_all(true);
    // Members a del_session below two members stopped but kept.
    std::list<base_instance*> left;
    {
        std::lock_guard<std::mutex> lk(g_groups_mutex);
        groups().erase(this);
        left.swap(members_);
        in_step_.clear();
    }
    for (base_instance* m : left) {
        m->stop();
        m->remove_from_device();
        delete m;
    }
}

size_t sync_playback::member_count()
{
    std::lock_guard<std::mutex> lk(g_groups_mutex);
    return members_.size();
}

bool sync_playback::is_member(base_instance* member)
{
    std::lock_guard<std::mutex> lk(g_groups_mutex);
    for (sync_playback* g : groups())
        if (std::find(g->members_.begin(), g->members_.end(), member) != g->members_.end())
            return true;
    return false;
}

void sync_playback::member_gone(base_instance* member)
{
    std::lock_guard<std::mutex> lk(g_groups_mutex);
    for (sync_playback* g : groups()) {
        auto it = std::find(g->members_.begin(), g->members_.end(), member);
        if (it == g->members_.end())
            continue;
        g->members_.erase(it);
        ZTPLAY_HANDLE p = member->play_handle_.load();
        if (!g->in_step_.erase(member) || !g->sync_play_handle_ || !p)
            continue;
        // A playing group lets a member go later, on its time line; the
        // member's player is destroyed right after this. Halted, the group
        // lets it go at once, and the others play on.
        const bool playing = g->running_.load();
        if (playing)
            ZTPlayStopPlay(g->sync_play_handle_);
        ZTPlayDelSyncPlayInstance(g->sync_play_handle_, p);
        if (playing && !g->in_step_.empty())
            ZTPlayStartPlay(g->sync_play_handle_);
    }
}

int sync_playback::start_members(base_instance* const* members, int count, qt_status_callback cb, void* user)
{
    stop_all(true);
    sync_play_handle_ = ZTPlayCreatePlayInstance(ZTPLAY_KIND_SYNC_PLAY);
    play_handle_.store(sync_play_handle_);
    bool ok = sync_play_handle_ && members && count > 0;
    if (ok) {
        status_callback_.store(cb);
        user_.store(user);
    }
    std::vector<base_instance*> taken;
    for (int i = 0; ok && i < count; ++i) {
        base_instance* m = members[i];
        if (!m || !base_instance::alive(m) || !m->play_handle_.load()) {
            ok = false;
            break;
        }
        ZTPlayAddSyncPlayInstance(sync_play_handle_, m->play_handle_.load());
        taken.push_back(m);
        if (m->device_ && m->start_net() != 0)
            ok = false;
    }
    if (!ok) {
        // The members stay the caller's: detach them and close what was opened.
        for (base_instance* m : taken) {
            if (m->device_)
                m->stop_net();
            ZTPlayDelSyncPlayInstance(sync_play_handle_, m->play_handle_.load());
        }
        if (sync_play_handle_) {
            ZTPlayDestroyPlayInstance(sync_play_handle_);
            sync_play_handle_ = nullptr;
            play_handle_.store(nullptr);
        }
        zt_wrapper_log("[:] call <sync_playback start> result:fail\n");
        return -1;
    }
    {
        std::lock_guard<std::mutex> lk(g_groups_mutex);
        for (base_instance* m : taken) {
            if (std::find(members_.begin(), members_.end(), m) == members_.end())
                members_.push_back(m);
            in_step_.insert(m);
        }
    }
    ZTPlaySetCallbackMessageEx(sync_play_handle_, PLAY_FUN_CALLBACK_FUN, this);
    running_.store(true);
    ZTPlayStartPlay(sync_play_handle_);
    zt_wrapper_log("[:] call <sync_playback start> result:success\n");
    return 0;
}

int sync_playback::start(const sync_playback_param* param)
{
    if (!param)
        return start_members(nullptr, 0, nullptr, nullptr);
    return start_members(reinterpret_cast<base_instance* const*>(param->sessions), param->count,
                         param->status_callback, param->user);
}

int sync_playback::stop_all(bool delete_members)
{
    if (!running_.load() && !sync_play_handle_)
        return 0;
    running_.store(false);
    std::list<base_instance*> members;
    {
        std::lock_guard<std::mutex> lk(g_groups_mutex);
        members = members_;
    }
    for (base_instance* m : members)
        if (m->device_)
            m->stop_net(); // the network playbacks end first
    if (sync_play_handle_) {
        ZTPlayStopPlay(sync_play_handle_);
        for (base_instance* m : members) {
            m->stop();
            m->remove_from_device();
            if (delete_members)
                delete m;
        }
        ZTPlayDestroyPlayInstance(sync_play_handle_);
        sync_play_handle_ = nullptr;
        play_handle_.store(nullptr);
    }
    {
        std::lock_guard<std::mutex> lk(g_groups_mutex);
        if (delete_members)
            members_.clear();
        in_step_.clear();
    }
    zt_wrapper_log("[:] call <sync_playback stop> result:success\n");
    return 0;
}

int sync_playback::seek_by_time(const char* text)
{
    if (!sync_play_handle_)
        return -1;
    std::list<base_instance*> members;
    {
        std::lock_guard<std::mutex> lk(g_groups_mutex);
        members = members_;
    }
    for (base_instance* m : members)
        m->seek_by_time(text);
    return 0;
}

int sync_playback::set_play_mode(const char* json)
{
    if (!sync_play_handle_)
        return -1;
    Json::Value req;
    if (!ztbackend::json_parse(json, req))
        return -3;
    const Json::Value& t = req.isObject() ? req["operation type"] : Json::Value::nullSingleton();
    const int mode = local_playback::play_mode_of(t.isString() ? t.asString() : std::string());
    if (mode < 0)
        return -1;
    ZTPlaySetPlayMode(sync_play_handle_, mode);
    // Each device sends its stream at the new speed, as a single playback's
    // does; a member that cannot follow keeps its pace.
    std::list<base_instance*> members;
    {
        std::lock_guard<std::mutex> lk(g_groups_mutex);
        members = members_;
    }
    for (base_instance* m : members)
        if (m->device_)
            m->set_play_mode(json);
    return 0;
}

int sync_playback::add_session(base_instance* member)
{
    if (!member || !member->device_)
        return -1;
    if (!sync_play_handle_) {
        // A restart keeps the status callback of the first start.
        base_instance* one[] = {member};
        return start_members(one, 1, status_callback_.load(), user_.load());
    }
    ZTPlayAddSyncPlayInstance(sync_play_handle_, member->play_handle_.load());
    member->start_net();
    std::lock_guard<std::mutex> lk(g_groups_mutex);
    if (std::find(members_.begin(), members_.end(), member) == members_.end())
        members_.push_back(member);
    in_step_.insert(member);
    return 0;
}

int sync_playback::del_session(base_instance* member)
{
    if (!member || !member->device_)
        return -1;
    size_t in_step;
    {
        std::lock_guard<std::mutex> lk(g_groups_mutex);
        in_step = in_step_.size();
    }
    if (in_step < 2)
        return stop_all(false);
    ZTPlayDelSyncPlayInstance(sync_play_handle_, member->play_handle_.load());
    std::lock_guard<std::mutex> lk(g_groups_mutex);
    in_step_.erase(member);
    return 0;
}

void sync_playback::PLAY_FUN_CALLBACK_FUN(unsigned message, void* user)
{
    auto* s = static_cast<sync_playback*>(user);
    if (!s || !s->running_.load())
        return;
    const char* text = message == 11 ? "file play end" : message == 21 ? "create decoder failed"
                     : message == 31 ? "file create failed" : message == 32 ? "file write failed" : "unknown error";
    Json::Value v(Json::objectValue);
    v["channel"] = Json::UInt(0xFFFFFFFFu);
    v["status"] = text;
    const std::string t = ztbackend::json_text(v);
    std::lock_guard<std::mutex> lk(s->mutex_);
    qt_status_callback cb = s->status_callback_.load();
    if (cb && s->running_.load())
        cb(t.c_str(), s->user_.load());
}
