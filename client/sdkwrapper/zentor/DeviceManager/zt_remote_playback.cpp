/*
 * Plays a recorded time span by feeding network frames into a player and steering both sides.
 * start prepares the player and record_, the request that later reopenings change and send again;
 * in sync play start_net opens the network afterwards. Frames go from the data callback into the
 * player, which asks for more by message 1 when it had to refuse one. Speed changes go through
 * needs_restart: either the player changes alone, or the stream is closed, record_ gets the new
 * position and speed code, and it is opened again. stop ends the network before it destroys the
 * player.
 */
#include "zt_remote_playback.h"

#include "zt_connection.h"
#include "zt_device.h"
#include "zt_playback_ability.h"
#include "zt_record_cache.h"
#include "zt_wrapper_log.h"

#include <json/json.h>

#include <cctype>
#include <cstdlib>
#include <cstring>
#include <ctime>

using ztbackend::zt_wrapper_log;

namespace {

enum Family { kNone, kN, kF, kR };

// Groups modes by what they ask of the device. Slow motion and 2 times faster (16) sit with normal
// speed, because device_speed_code gives 0 for all of them. Pause (3) and single frame (48) fall
// to kNone.
Family family_of(int mode)
{
    switch (mode) {
    case 1: case 4: case 5: case 6: case 7: case 16: return kN;
    case 17: case 18: case 19: return kF;
    case 50: case 51: case 52: case 53: case 54: return kR;
    default: return kNone;
    }
}

// Any other word, also a missing one, means the main stream, 0.
int stream_code_of(const std::string& w)
{
    return w == "sub stream" ? 1 : w == "mobile stream" ? 2 : 0;
}

// The checks come first because callers may pass a document that is not an object; a missing key
// or another type then reads as false.
bool flag_of(const Json::Value& v, const char* key)
{
    return v.isObject() && v[key].isBool() && v[key].asBool();
}

std::string text_of(const Json::Value& v, const char* key)
{
    return v.isObject() && v[key].isString() ? v[key].asString() : std::string();
}

// Reads digits up to the first other character, and 0 when there is none at that place.
int number_at(const std::string& t, size_t at)
{
    int n = 0;
    for (size_t i = at; i < t.size() && std::isdigit(uint8_t(t[i])); ++i)
        n = n * 10 + (t[i] - '0');
    return n;
}

} // namespace

remote_playback::remote_playback(CZTDevice* device, const char* ip_or_id)
    : base_instance(device, 7, "remote_playback", ip_or_id)
{
}

remote_playback::~remote_playback()
{
    stop();
}

int remote_playback::mode_of(const std::string& t)
{
    // These numbers are handed to the player and are also the cases of family_of and
    // device_speed_code, so a new word needs its mode handled there as well.
    static const struct { const char* text; int mode; } table[] = {
        {"normal", 1}, {"pause", 3}, {"single frame", 48}, {"16 times slower", 7}, {"8 times slower", 6},
        {"4 times slower", 5}, {"2 times slower", 4}, {"2 times faster", 16}, {"4 times faster", 17},
        {"8 times faster", 18}, {"16 times faster", 19}, {"1 times reverse", 50}, {"2 times reverse", 51},
        {"4 times reverse", 52}, {"8 times reverse", 53}, {"16 times reverse", 54}};
    for (const auto& e : table)
        if (t == e.text)
            return e.mode;
    return -1;
}

// The code sent to the device as control_code. Capability 2 has a code per speed, capability 1 a
// single fast code, and others get 0: 8 times faster (18) gives 4, 1 or 0. Pause and single frame
// keep the code of the running stream.
uint8_t remote_playback::device_speed_code(int mode, int capability, uint8_t current)
{
    if (mode == 3 || mode == 48)
        return current;
    const bool two = capability == 2, one = capability == 1;
    switch (mode) {
    case 17: return two ? 2 : one ? 1 : 0;
    case 18: return two ? 4 : one ? 1 : 0;
    case 19: return two ? 5 : one ? 1 : 0;
    case 50: case 51: return two ? 20 : 0;
    case 52: return two ? 21 : 0;
    case 53: return two ? 22 : 0;
    case 54: return two ? 23 : 0;
    default: return 0;
    }
}

bool remote_playback::needs_restart(int next, int current, int capability, uint8_t current_code)
{
    // 1 and 2 times reverse share device code 20, so the player changes between them alone.
    if (next == current || (next == 50 && current == 51) || (next == 51 && current == 50))
        return false;
    const Family fn = family_of(next), fc = family_of(current);
    // Pause and single frame act on the player only.
    if (fn == kNone)
        return false;
    // After single frame the code of the open stream decides: with capability 2 and an 8 times
    // stream (code 4), going on at 8 times needs nothing, while normal speed gives 0 and reopens.
    const uint8_t code_next = device_speed_code(next, capability, current_code);
    // Leaving single frame: only a stream of another speed needs the device.
    if (fc == kNone)
        return code_next != current_code;
    const uint8_t code_cur = device_speed_code(current, capability, current_code);
    if (capability == 0)
        return code_next != code_cur;
    // A change between normal, fast and reverse reopens even if both codes are equal, as with
    // normal and reverse at capability 1, which are both 0.
    if (fn != fc)
        return true;
    // At capability 2 each fast or reverse step is a stream of its own, so 17 to 18 reopens. At
    // capability 1 both have code 1 and the player does it alone.
    if (capability == 2 && (fn == kR || fn == kF))
        return true;
    return code_next != code_cur;
}

int remote_playback::parse_date_time(const std::string& t, DateTime& out)
{
    // Each search starts behind the separator found before, and a miss is passed along, so testing
    // the last one covers all five. Fields may have any width: "2024-3-5 7:08:09" reads. On -1 out
    // is untouched.
    const size_t d1 = t.find('-');
    const size_t d2 = d1 == std::string::npos ? d1 : t.find('-', d1 + 1);
    const size_t sp = d2 == std::string::npos ? d2 : t.find(' ', d2 + 1);
    const size_t c1 = sp == std::string::npos ? sp : t.find(':', sp + 1);
    const size_t c2 = c1 == std::string::npos ? c1 : t.find(':', c1 + 1);
    if (c2 == std::string::npos)
        return -1;
    out.year = uint16_t(number_at(t, 0));
    out.month = uint8_t(number_at(t, d1 + 1));
    out.day = uint8_t(number_at(t, d2 + 1));
    out.hour = uint8_t(number_at(t, sp + 1));
    out.minute = uint8_t(number_at(t, c1 + 1));
    out.second = uint8_t(number_at(t, c2 + 1));
    out.reserved = 0;
    return 0;
}

// The texts reach the client's callback word for word inside report's JSON, so their spelling is
// part of what it receives. The null for 302 makes report drop that status.
const char* remote_playback::status_text(uint32_t id)
{
    switch (id) {
    case 300: return "preivew closed";
    case 301: return "record no data";
    case 302: return nullptr;
    case 303: return "start open stream";
    case 304: return "open stream success";
    case 305: return "open stream failed";
    case 306: return "device playback";
    case 307: return "hdd format";
    case 308: return "not enough bandwidth";
    case 309: return "record I frame end";
    case 310: return "no authority";
    case 311: return "modify hdd";
    case 323: return "preview active failed";
    case 324: return "network frame arrieved";
    case 325: return "max playback number";
    default: return "unknown error";
    }
}

int remote_playback::start(const remote_playback_param* param)
{
    Json::Value req;
    if (!ztbackend::json_parse(param->json, req) || !req.isObject()) {
        zt_wrapper_log("[%s] call <remote_playback start> error:zt_parse_json_error\n", ip_or_id_.c_str());
        return -3;
    }
    cached_frames_ = req["cached decoded frame"].isInt() ? req["cached decoded frame"].asInt() : 0;
    hardware_decode_off_ = flag_of(req, "disable hardware decode");
    sync_play_ = flag_of(req, "sync play");
    status_callback_.store(param->status_callback);
    user_.store(param->user);
    // From here on a failing start leaves the player in place; stop or the destructor releases it.
    player_ = ZTPlayCreatePlayInstance(ZTPLAY_KIND_NET_FILE);
    play_handle_.store(player_);
    if (!player_)
        return -1;
    channel_ = req["channel"].isUInt() ? req["channel"].asUInt() : 0;
    // Set before the player starts, so that its first messages already find their receiver.
    ZTPlaySetCallbackMessageEx(player_, PLAY_FUN_CALLBACK_FUN, this);
    ZTPlayWndExParam wnd;
    std::memset(&wnd, 0, sizeof wnd);
    wnd.disable_hardware_decode = hardware_decode_off_ ? 1 : 0;
    ZTPlaySetPlayWndEx(player_, param->view, &wnd);
    if (param->draw_callback)
        ZTPlayRegisterSdkwrapperDrawCallback(player_, param->draw_callback, param->user);
    // In sync play neither the player nor the network is started here; the session is just made
    // ready for start_net.
    if (!sync_play_)
        ZTPlayStartPlay(player_);

    std::memset(&record_, 0, sizeof record_);
    // Unless both times are given, both stay zero in the request.
    const std::string b = text_of(req, "begin time"), e = text_of(req, "end time");
    if (!b.empty() && !e.empty()) {
        if (parse_date_time(b, record_.begin) != 0 || parse_date_time(e, record_.end) != 0)
            return -1;
    }
    record_.channel = channel_;
    record_.record_type = req["record type"].isUInt() ? req["record type"].asUInt() : 0;
    record_.data_callback = ZTNetRecordPlayDataCallbackFun;
    record_.status_callback = ZTNetRecordStatusCallbackFun;
    record_.http_status_callback = ZTNetRecordHttpStatusCallbackFun;
    record_.user = this;
    record_.stream_type = uint8_t(stream_code_of(text_of(req, "stream type")));
    if (sync_play_) {
        running_.store(true);
        zt_wrapper_log("[%s ch:%d] call <remote_playback start> result:success\n", ip_or_id_.c_str(), int(channel_));
        return 0;
    }
    running_.store(true); // the first statuses come before the start returns
    void* h = nullptr;
    {
        std::lock_guard<std::mutex> lk(net_mutex_);
        h = connection_ ? ZTNetStartRecordPlayEx(connection_, &record_) : nullptr;
        net_handle_.store(h);
        current_code_ = record_.control_code;
    }
    // After a failed open this shuts the callbacks off again.
    running_.store(h != nullptr);
    zt_wrapper_log("[%s ch:%d] call <remote_playback start> result:%s\n", ip_or_id_.c_str(), int(channel_),
                   h ? "success" : "fail");
    return h ? 0 : -1;
}

int remote_playback::capability(bool feldin)
{
    // 0 makes device_speed_code return 0 for the normal, fast and reverse modes, which leaves
    // their speeds to the player.
    return feldin || !device_ ? 0 : int(device_->get_device_playback_capability());
}

// The player takes reverse as a direction plus a forward speed. 4 times reverse (52) sends 50
// once, to turn round, and then forward[2] = 17; a later 18 sends 2 first, to turn back. Pause
// leaves the direction alone, so playing on in reverse needs no second turn.
void remote_playback::apply_player_mode(int mode, bool feldin)
{
    int pm = mode;
    if (mode >= 50 && mode <= 54) {
        static const int forward[] = {1, 16, 17, 18, 19};
        pm = forward[mode - 50];
        if (!reverse_on_) {
            ZTPlaySetPlayMode(player_, 50);
            reverse_on_ = true;
        }
    } else if (mode != 3 && reverse_on_) {
        ZTPlaySetPlayMode(player_, 2);
        reverse_on_ = false;
    }
    if (feldin)
        ZTPlaySetPlayModeEx(player_, pm, 1);
    else
        ZTPlaySetPlayMode(player_, pm);
}

void remote_playback::write_resume_time()
{
    // Must run before the player's time is cleared. 0 means there is no position yet, and the old
    // begin stays.
    const uint64_t t = ZTPlayGetCurPlayedTime(player_);
    if (t == 0)
        return;
    // Microseconds rounded to the nearest second: 10600000 gives 11. gmtime_r splits it without a
    // time zone, as the request's times are plain calendar fields.
    const std::time_t s = std::time_t((t + 500000) / 1000000);
    std::tm tm{};
    gmtime_r(&s, &tm);
    record_.begin = DateTime{uint16_t(tm.tm_year + 1900), uint8_t(tm.tm_mon + 1), uint8_t(tm.tm_mday),
                             uint8_t(tm.tm_hour), uint8_t(tm.tm_min), uint8_t(tm.tm_sec), 0};
}

// Does the closing half; the caller holds net_mutex_, starts the new playback and stores its
// handle.
bool remote_playback::reopen(bool clear_time)
{
    // The handle is taken out before it is closed, so no other thread can pick it up meanwhile.
    void* h = net_handle_.exchange(nullptr);
    if (h)
        ZTNetStopRecordPlay(&h);
    // Comes after the network stop, so that no late frame of the old stream lands in the emptied
    // buffer.
    ZTPlayClearFrameBuffer(player_);
    ZTPlayClearFlagEx(player_, _ZTPLAY_FLAG_(1));
    if (clear_time)
        ZTPlayClearTime(player_);
    return true;
}

int remote_playback::set_play_mode(const char* json)
{
    if (!player_)
        return -1;
    Json::Value req;
    if (!ztbackend::json_parse(json, req))
        return -3;
    const int mode = mode_of(text_of(req, "operation type"));
    if (mode < 0)
        return -1;
    // Refused before any state changes, so the running playback goes on as it was.
    if (mode >= 50 && device_ && !ztbackend::supports_reverse_playback(*device_))
        return -19;
    const bool feldin = flag_of(req, "isFeldin");
    const int cap = capability(feldin);
    if (!needs_restart(mode, current_mode_, cap, current_code_)) {
        // Pause is not remembered as the current mode: 4 times, pause, 4 times again compares 17
        // with 17 and needs no new stream.
        if (mode != 3)
            current_mode_ = mode;
        apply_player_mode(mode, feldin);
        return 0;
    }
    if (mode != 3)
        current_mode_ = mode;
    std::lock_guard<std::mutex> lk(net_mutex_);
    // The player's time is kept, because write_resume_time reads it below to start the new stream
    // at the picture shown.
    reopen(false);
    // Set while no stream is open, so the first new frame meets the player in its new mode.
    apply_player_mode(mode, feldin);
    write_resume_time();
    // Holds for this one request and is cleared after it, or a later seek or stream switch would
    // carry it too.
    record_.restart_after_speed_change = 1;
    record_.control_code = device_speed_code(mode, cap, current_code_);
    void* h = connection_ ? ZTNetStartRecordPlayEx(connection_, &record_) : nullptr;
    net_handle_.store(h);
    current_code_ = record_.control_code;
    record_.restart_after_speed_change = 0;
    // On failure the handle stays null: seeks and stream switches then return -1, while another
    // speed change can still try to open the stream.
    return h ? 0 : -1;
}

int remote_playback::seek_by_time(const char* json)
{
    if (!net_handle_.load() || !player_)
        return -1;
    Json::Value req;
    if (!ztbackend::json_parse(json, req))
        return -3;
    DateTime at{};
    if (parse_date_time(text_of(req, "curDateTime"), at) != 0)
        return -1;
    record_.begin = at;
    // The end keeps its date at 23:59:59, but never before the end of the
    // seek's own day: a seek to a later day would end before it begins.
    DateTime end = record_.end;
    end.hour = 23;
    end.minute = 59;
    end.second = 59;
    DateTime day_end = at;
    day_end.hour = 23;
    day_end.minute = 59;
    day_end.second = 59;
    // With an end on March 5, a seek to March 6 08:00 moves the end to March 6 23:59:59; a seek to
    // March 4 keeps March 5 23:59:59.
    record_.end = ztbackend::utc_seconds(day_end) > ztbackend::utc_seconds(end) ? day_end : end;
    const int cap = capability(flag_of(req, "isFeldin"));
    std::lock_guard<std::mutex> lk(net_mutex_);
    // The position jumps, so the player's time is cleared too, and begin is the time asked for
    // rather than the one played.
    reopen(true);
    // A seek keeps the speed; in single frame this returns the code of the stream that was open.
    record_.control_code = device_speed_code(current_mode_, cap, current_code_);
    record_.restart_after_seek = 1;
    void* h = connection_ ? ZTNetStartRecordPlayEx(connection_, &record_) : nullptr;
    net_handle_.store(h);
    current_code_ = record_.control_code;
    record_.restart_after_seek = 0;
    return h ? 0 : -1;
}

int remote_playback::switch_stream_type(const char* json)
{
    if (!net_handle_.load() || !player_)
        return -1;
    Json::Value req;
    if (!ztbackend::json_parse(json, req))
        return -3;
    const uint8_t code = uint8_t(stream_code_of(text_of(req, "stream type")));
    // The same stream again is a success without a reopening, so the picture is not interrupted.
    if (code == record_.stream_type)
        return 0;
    record_.stream_type = code;
    std::lock_guard<std::mutex> lk(net_mutex_);
    reopen(false);
    write_resume_time();
    // control_code is still that of the last request, so the new stream keeps the speed.
    void* h = connection_ ? ZTNetStartRecordPlayEx(connection_, &record_) : nullptr;
    net_handle_.store(h);
    current_code_ = record_.control_code;
    return h ? 0 : -1;
}

// Sends the request that start prepared, so start must have succeeded before; sessions outside
// sync play are refused.
int remote_playback::start_net()
{
    if (!sync_play_)
        return -1;
    std::lock_guard<std::mutex> lk(net_mutex_);
    void* h = connection_ ? ZTNetStartRecordPlayEx(connection_, &record_) : nullptr;
    net_handle_.store(h);
    current_code_ = record_.control_code;
    return h ? 0 : -1;
}

// Leaves the player and record_ alone, and may be called again: the exchange hands the handle to
// one closer, also when message 33 arrives at the same time.
int remote_playback::stop_net()
{
    std::lock_guard<std::mutex> lk(net_mutex_);
    void* h = net_handle_.exchange(nullptr);
    if (h)
        ZTNetStopRecordPlay(&h); // returns once the playback task calls back no more
    return 0;
}

int remote_playback::stop()
{
    if (!running_.load() && !net_handle_.load() && !player_)
        return 0;
    {
        // Waits for a status callback in progress; later ones see running_ false. The lock must be
        // released before stop_net, which waits for the playback task, and that task may itself be
        // waiting for mutex_ in report.
        std::lock_guard<std::mutex> lk(mutex_);
        running_.store(false);
    }
    // The network goes first: once it has ended, no data callback can still be using the play
    // handle destroyed below.
    stop_net();
    {
        // Messages 1 and 33 just try this mutex, so a player task cannot block on it while the
        // player is torn down.
        std::lock_guard<std::mutex> lk(net_mutex_);
        if (player_) {
            ZTPlayStopPlay(player_);
            ZTPlayDestroyPlayInstance(player_);
            player_ = nullptr;
            play_handle_.store(nullptr);
        }
    }
    std::lock_guard<std::mutex> lk(queue_mutex_);
    // Frames still queued belong to the session and are released with free.
    for (void* f : decoded_frames_)
        std::free(f);
    decoded_frames_.clear();
    // Back to the starting values, so that a new start does not compare against the old speed or
    // direction.
    current_mode_ = 1;
    current_code_ = 0;
    sync_play_ = false;
    reverse_on_ = false;
    cached_frames_ = 0;
    zt_wrapper_log("[%s ch:%d] call <remote_playback stop> result:success\n", ip_or_id_.c_str(), int(channel_));
    return 0;
}

// Call this before the removal is set going; afterwards it could wipe out a message 33 that has
// already come.
void remote_playback::expect_detach()
{
    std::lock_guard<std::mutex> lk(detach_mutex_);
    detached_ = false;
}

bool remote_playback::wait_detached(std::chrono::milliseconds timeout)
{
    std::unique_lock<std::mutex> lk(detach_mutex_);
    // The condition is tested before waiting, so a message that came first is not missed; false
    // means the time ran out.
    return detach_cv_.wait_for(lk, timeout, [&] { return detached_; });
}

// Silences the session without closing anything: once it returns no status callback is running and
// new ones are dropped. stop is still needed to release the player and the stream.
int remote_playback::deactivate()
{
    std::lock_guard<std::mutex> lk(mutex_);
    running_.store(false);
    return 0;
}

void remote_playback::remove_from_device()
{
    if (device_)
        device_->remote_self_from_device_list(this);
}

void* remote_playback::get_decoded_frame()
{
    std::lock_guard<std::mutex> lk(queue_mutex_);
    if (decoded_frames_.empty())
        return nullptr;
    // The frame leaves the list and stop will no longer free it, so it now belongs to the caller.
    void* f = decoded_frames_.front();
    decoded_frames_.pop_front();
    return f;
}

void remote_playback::report(const char* text)
{
    if (!text)
        return;
    Json::Value v(Json::objectValue);
    v["channel"] = Json::UInt(channel_);
    v["status"] = text;
    const std::string s = ztbackend::json_text(v);
    // running_ is tested under the lock that stop and deactivate take, so no status goes out after
    // them. The lock is held during the callback, which therefore must not call either of them on
    // this session.
    std::lock_guard<std::mutex> lk(mutex_);
    qt_status_callback cb = status_callback_.load();
    if (running_.load() && cb)
        cb(s.c_str(), user_.load());
}

// 0 holds the stream until message 1 leads to ZTNetReqRecordData; 1 lets it run on. It takes no
// lock, because the network stop waits for this callback while net_mutex_ is held.
int32_t remote_playback::ZTNetRecordPlayDataCallbackFun(void* frame, uint32_t length, void* user)
{
    auto* s = static_cast<remote_playback*>(user);
    if (!s || !s->running_.load())
        return 0;
    ZTPLAY_HANDLE p = s->play_handle_.load();
    if (!p)
        return 0;
    const int r = ZTPlayInputNetFrame(p, static_cast<__ZT_FRAME_S__*>(frame), int(length));
    // The head-only marker before a reopened stream's first frame is no
    // queued frame: holding the stream on it would wait for a data request
    // that never comes.
    if (frame && length == 0)
        return 1;
    // -1: the player holds more than 200 frames; it asks again (message 1).
    return r == -1 ? 0 : 1;
}

void remote_playback::ZTNetRecordStatusCallbackFun(uint32_t status, void* user)
{
    auto* s = static_cast<remote_playback*>(user);
    if (s && s->running_.load())
        s->report(status_text(status));
}

void remote_playback::ZTNetRecordHttpStatusCallbackFun(const char* text, void* user)
{
    auto* s = static_cast<remote_playback*>(user);
    if (!s || !text)
        return;
    // The text is passed on as it came, without report's JSON around it, so the locking and the
    // running_ test are repeated here.
    std::lock_guard<std::mutex> lk(s->mutex_);
    qt_status_callback cb = s->status_callback_.load();
    if (s->running_.load() && cb)
        cb(text, s->user_.load());
}

void remote_playback::PLAY_FUN_CALLBACK_FUN(unsigned message, void* user)
{
    auto* s = static_cast<remote_playback*>(user);
    if (!s)
        return;
    switch (message) {
    case 1: {
        // A reopening on a client thread holds the mutex while it replaces
        // the handle: skip this round, the new playback sends on its own.
        std::unique_lock<std::mutex> lk(s->net_mutex_, std::try_to_lock);
        if (!lk.owns_lock())
            return;
        // Without an open stream there is nothing to ask, and the request is dropped.
        if (void* h = s->net_handle_.load())
            ZTNetReqRecordData(h);
        return;
    }
    case 33: {
        // Taken out of its sync group: the network side ends here; the
        // player (whose task this is) is destroyed by stop().
        {
            std::unique_lock<std::mutex> lk(s->net_mutex_, std::try_to_lock);
            if (lk.owns_lock())
                if (void* h = s->net_handle_.exchange(nullptr))
                    ZTNetStopRecordPlay(&h);
        }
        // Reached even when the mutex was taken or no handle was left, so wait_detached wakes in
        // each case; a handle still open is closed by stop.
        std::lock_guard<std::mutex> lk(s->detach_mutex_);
        s->detached_ = true;
        s->detach_cv_.notify_all();
        return;
    }
    case 11: s->report("file play end"); return;
    case 21: s->report("create decoder failed"); return;
    case 31: s->report("file create failed"); return;
    case 32: s->report("file write failed"); return;
    case 34: s->report("fisheye frame"); return;
    case 35: s->report("normal frame"); return;
    default: s->report("unknown error"); return;
    }
}
