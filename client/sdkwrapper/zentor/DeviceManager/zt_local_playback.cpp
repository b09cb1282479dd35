#include "zt_local_playback.h"

#include "zt_connection.h"
#include "zt_player_ops.h"
#include "zt_record_cache.h"
#include "zt_wrapper_log.h"

#include <json/json.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <vector>

using ztbackend::zt_wrapper_log;

namespace {

const char* open_error_name(int result)
{
    switch (result) {
    case -8: return "zt_file_not_found";
    case -9: return "zt_file_access_error";
    case -10: return "zt_need_input_password";
    case -15: return "zt_hk_mp4_file";
    case -16: return "zt_unknown_mp4_file";
    default: return "zt_unknown_error";
    }
}

uint64_t u64_of(const Json::Value& v)
{
    return v.isUInt64() ? v.asUInt64() : v.isInt64() && v.asInt64() > 0 ? uint64_t(v.asInt64()) : 0;
}

} // namespace

local_playback::local_playback()
    : base_instance(nullptr, 4, "local_playback", ":")
{
}

local_playback::~local_playback()
{
    stop();
}

int local_playback::play_mode_of(const std::string& t)
{
    static const struct { const char* text; int mode; } table[] = {
        {"normal", 1}, {"pause", 3}, {"single frame", 48}, {"16 times slower", 7}, {"8 times slower", 6},
        {"4 times slower", 5}, {"2 times slower", 4}, {"2 times faster", 16}, {"4 times faster", 17},
        {"8 times faster", 18}, {"16 times faster", 19}};
    for (const auto& e : table)
        if (t == e.text)
            return e.mode;
    return -1;
}

uint64_t local_playback::utc_us(const char* text)
{
    int y = 0, mo = 0, d = 0, h = 0, mi = 0, s = 0;
    std::sscanf(text ? text : "", "%d-%d-%d %d:%d:%d", &y, &mo, &d, &h, &mi, &s);
    const DateTime t{uint16_t(y), uint8_t(mo), uint8_t(d), uint8_t(h), uint8_t(mi), uint8_t(s), 0};
    return uint64_t(ztbackend::utc_seconds(t)) * 1000000ull;
}

const char* local_playback::message_text(unsigned m)
{
    switch (m) {
    case 1: return "net file not enough";
    case 11: return "file play end";
    case 21: return "create decoder failed";
    case 31: return "file create failed";
    case 32: return "file write failed";
    case 34: return "fisheye frame";
    case 35: return "normal frame";
    default: return "unknown error";
    }
}

int local_playback::start(const _local_playback_param_* param)
{
    Json::Value req;
    if (!param || !ztbackend::json_parse(param->json, req) || !req.isObject()) {
        zt_wrapper_log("[:] call <local_playback start> error:zt_parse_json_error\n");
        return -3;
    }
    cached_frames_ = req["cached decoded frame"].isInt() ? req["cached decoded frame"].asInt() : 0;
    hardware_decode_off_ = req["disable hardware decode"].isBool() && req["disable hardware decode"].asBool();
    sync_member_ = req["sync play"].isBool() && req["sync play"].asBool();
    player_ = ZTPlayCreatePlayInstance(ZTPLAY_KIND_LOCAL_FILE);
    play_handle_.store(player_);
    if (!player_) {
        zt_wrapper_log("[:] call <local_playback start> result:fail\n");
        return -1;
    }
    status_callback_.store(param->status_callback);
    user_.store(param->user);
    ZTPlayWndExParam wnd;
    std::memset(&wnd, 0, sizeof wnd);
    wnd.disable_hardware_decode = hardware_decode_off_ ? 1 : 0;
    ZTPlaySetPlayWndEx(player_, param->view, &wnd);

    const std::string password = req["password"].isString() ? req["password"].asString().substr(0, 63) : "";
    const std::string file = req["file name"].isString() ? req["file name"].asString() : "";
    std::vector<PlayFileListEntryV1> entries;
    try {
        if (!file.empty()) {
            entries.resize(1);
        } else {
            const Json::Value& list = req["file list"];
            if (!list.isArray() || list.empty()) {
                zt_wrapper_log("[:] call <local_playback start> result:\"file list\" is empty\n");
                return -1;
            }
            entries.resize(list.size());
        }
    } catch (const std::bad_alloc&) {
        zt_wrapper_log("[:] call <local_playback start> result:new failed\n");
        return -1;
    }
    for (size_t i = 0; i < entries.size(); ++i) {
        PlayFileListEntryV1& e = entries[i];
        std::memset(&e, 0, sizeof e);
        if (!file.empty()) {
            std::snprintf(e.path, sizeof e.path, "%s", file.c_str());
        } else {
            const Json::Value& item = req["file list"][Json::ArrayIndex(i)];
            const std::string path = item.isObject() && item["path"].isString() ? item["path"].asString() : "";
            std::snprintf(e.path, sizeof e.path, "%s", path.c_str());
            if (item.isObject()) {
                e.begin = u64_of(item["begin time"]);
                e.end = u64_of(item["end time"]);
            }
        }
        std::snprintf(e.password, sizeof e.password, "%s", password.c_str());
    }
    ZTPlayNewOpenPlayFileListExParamV1 p;
    std::memset(&p, 0, sizeof p);
    p.entries = entries.data();
    p.count = uint32_t(entries.size());
    const int r = ztbackend::file_open_result(ZTPlayNewOpenPlayFileListExV1(player_, &p));
    if (r != 0) {
        zt_wrapper_log("[:] call <local_playback start> error:%s\n", open_error_name(r));
        return r;
    }
    ZTPlaySetCallbackMessageEx(player_, PLAY_FUN_CALLBACK_FUN, this);
    if (param->draw_callback)
        ZTPlayRegisterSdkwrapperDrawCallback(player_, param->draw_callback, param->user);
    running_.store(true);
    if (!sync_member_)
        ZTPlayStartPlay(player_);
    zt_wrapper_log("[:] call <local_playback start> result:success\n");
    return 0;
}

int local_playback::stop()
{
    if (!running_.load() && !player_)
        return 0;
    running_.store(false);
    if (player_) {
        ZTPlayStopPlay(player_);
        ZTPlayDestroyPlayInstance(player_); // returns once the instance calls back no more
        player_ = nullptr;
        play_handle_.store(nullptr);
    }
    {
        std::lock_guard<std::mutex> lk(mutex_);
        status_callback_.store(nullptr);
        user_.store(nullptr);
    }
    sync_member_ = false;
    std::lock_guard<std::mutex> lk(queue_mutex_);
    for (void* f : decoded_frames_)
        std::free(f);
    decoded_frames_.clear();
    cached_frames_ = 0;
    zt_wrapper_log("[:] call <local_playback stop> result:success\n");
    return 0;
}

void* local_playback::get_decoded_frame()
{
    std::lock_guard<std::mutex> lk(queue_mutex_);
    if (decoded_frames_.empty())
        return nullptr;
    void* f = decoded_frames_.front();
    decoded_frames_.pop_front();
    return f;
}

int local_playback::seek_by_time(const char* text)
{
    if (!player_)
        return -1;
    return ZTPlaySetCurPlayedTimeEX(player_, utc_us(text)) == 0 ? 0 : -1;
}

int local_playback::set_play_mode(const char* json)
{
    if (!player_)
        return -1;
    Json::Value req;
    if (!ztbackend::json_parse(json, req))
        return -3;
    const Json::Value& t = req.isObject() ? req["operation type"] : Json::Value::nullSingleton();
    const int mode = play_mode_of(t.isString() ? t.asString() : std::string());
    if (mode < 0)
        return -1;
    ZTPlaySetPlayMode(player_, mode);
    return 0;
}

int local_playback::seek_by_key_frame_index(int index)
{
    if (!player_)
        return -1;
    return ZTPlaySeekByKeyFrameIndex(player_, index) == 0 ? 0 : -1;
}

void local_playback::PLAY_FUN_CALLBACK_FUN(unsigned message, void* user)
{
    auto* s = static_cast<local_playback*>(user);
    if (!s || !s->running_.load())
        return;
    Json::Value v(Json::objectValue);
    v["status"] = message_text(message);
    const std::string text = ztbackend::json_text(v);
    std::lock_guard<std::mutex> lk(s->mutex_);
    qt_status_callback cb = s->status_callback_.load();
    if (cb && s->running_.load())
        cb(text.c_str(), s->user_.load());
}

// --------------------------------------------------------------------------- conversion

convert_file_type::convert_file_type()
    : base_instance(nullptr, 0, "convert_file_type", ":")
{
}

convert_file_type::~convert_file_type()
{
    // A failed start leaves its player: release it here.
    if (player_) {
        ZTPlayConvertFileStop(player_);
        ZTPlayDestroyPlayInstance(player_);
    }
}

int convert_file_type::start(const char* json, qt_status_callback callback, void* user)
{
    Json::Value req;
    if (!ztbackend::json_parse(json, req) || !req.isObject()) {
        zt_wrapper_log("[:] call <convert_file_type start> error:zt_parse_json_error\n");
        return -3;
    }
    const std::string source = req["source file"].isString() ? req["source file"].asString() : "";
    const std::string target = req["target file"].isString() ? req["target file"].asString() : "";
    callback_.store(callback);
    user_.store(user);
    player_ = ZTPlayCreatePlayInstance(ZTPLAY_KIND_LOCAL_FILE);
    running_.store(true);
    const bool ok = player_ && ZTPlayConvertFileStart(player_, source.c_str(), target.c_str(), this,
                                                      CONVERT_STATUS_CALLBACK_FUN) == 0;
    running_.store(ok);
    zt_wrapper_log("[:] call <convert_file_type start> result:%s\n", ok ? "success" : "fail");
    return ok ? 0 : -1;
}

int convert_file_type::stop()
{
    if (!running_.load() && !player_)
        return 0;
    running_.store(false);
    if (player_) {
        ZTPlayConvertFileStop(player_);
        ZTPlayDestroyPlayInstance(player_);
        player_ = nullptr;
    }
    {
        std::lock_guard<std::mutex> lk(mutex_);
        callback_.store(nullptr);
        user_.store(nullptr);
    }
    zt_wrapper_log("[:] call <convert_file_type stop> result:success\n");
    return 0;
}

int convert_file_type::CONVERT_STATUS_CALLBACK_FUN(int status, void* user)
{
    auto* s = static_cast<convert_file_type*>(user);
    if (!s || !s->running_.load())
        return 0;
    Json::Value v(Json::objectValue);
    v["progress"] = status;
    const std::string text = ztbackend::json_text(v);
    std::lock_guard<std::mutex> lk(s->mutex_);
    qt_status_callback cb = s->callback_.load();
    if (cb && s->running_.load())
        cb(text.c_str(), s->user_.load());
    return 0;
}
