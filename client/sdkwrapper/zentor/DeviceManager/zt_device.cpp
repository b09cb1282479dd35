#include "zt_device.h"

#include "param_page_registry.h"

#include "zt_preview.h"
#include "zt_record_cache.h"
#include "zt_remote_test.h"
#include "zt_playback_ability.h"
#include "zt_download_record.h"
#include "zt_remote_playback.h"
#include "zt_search_record.h"
#include "zt_sync_playback.h"
#include "zt_thumbnails.h"
#include "zt_wrapper_log.h"

#include "ZTNet.h"
#include "ZTPlay.h"

#include <json/json.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <thread>
#include <tuple>

using ztbackend::zt_wrapper_log;


namespace {

int p2p_type_number(const std::string& s)
{
    static const struct { const char* text; int number; } table[] = {
        {"ip", 0}, {"id", 1}, {"tutk", 2}, {"norlo", 5}, {"ztnorlo", 7}, {"ddns", 23}, {"zt", 24}};
    for (const auto& e : table)
        if (s == e.text)
            return e.number;
    return 0;
}

std::string text_member(const Json::Value& v, const char* key)
{
    const Json::Value& m = v.isObject() ? v[key] : Json::Value::nullSingleton();
    return m.isString() ? m.asString() : std::string();
}

int64_t int_member(const Json::Value& v, const char* key)
{
    const Json::Value& m = v.isObject() ? v[key] : Json::Value::nullSingleton();
    if (m.isInt64())
        return m.asInt64();
    if (m.isUInt64())
        return int64_t(m.asUInt64());
    if (m.isBool())
        return m.asBool() ? 1 : 0;
    return 0;
}

bool bool_member(const Json::Value& v, const char* key) { return int_member(v, key) != 0; }

} // namespace

int ztbackend::customer_number(const std::string& s)
{
    (void)s; // "default" and every edition this build does not know
    return 0;
}

CZTDevice::CZTDevice()
    : remote_test_(new CParamRemoteTest(this))
    , param_pages_(new ztbackend::ParamPageSet)
{
    conn_.hooks.get_dev_info = [this](void* buffer, int length) {
        void* h = wait_handle();
        return h && ZTNetGetDevInfo(h, buffer, length) != 0;
    };
    conn_.hooks.get_http_dev_info = [this](void* buffer, int length) {
        void* h = wait_handle();
        return h && ZTNetGetHttpDevInfo(h, static_cast<ZTNetHttpDevInfo*>(buffer), length) != 0;
    };
    conn_.hooks.simple_cmd = [this](uint32_t main_type, uint32_t sub_type) {
        void* h = wait_handle();
        if (!h)
            return;
        ZTNetSimpleCmdParam p{};
        p.main_type = main_type;
        p.sub_type = sub_type;
        ZTNetSimpleCmd(h, &p);
    };
}

CZTDevice::~CZTDevice()
{
    logout();
    remote_test_.reset();
    // The device's own pages: no other device's request holds their lock.
    param_pages_->clear(this);
}

void* CZTDevice::wait_handle() const
{
    void* h = handle_.load(std::memory_order_acquire);
    while (!h && starting_.load(std::memory_order_acquire)) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
        h = handle_.load(std::memory_order_acquire);
    }
    return h;
}

// --------------------------------------------------------------------------- login

void CZTDevice::stop_connection()
{
    conn_.logged_in.store(false, std::memory_order_release);
    void* h = handle_.load(std::memory_order_acquire);
    if (h) {
        // Blocks until the connection thread has ended: no callback after this.
        ZTNetConnectionStop(&h);
        handle_.store(nullptr, std::memory_order_release);
    }
    conn_.drop_reports();
    conn_.clear_callbacks();
    zt_wrapper_log("[%s] call <connection logout> result:success\n", conn_.log_name.c_str());
}

int CZTDevice::login(const device_login_param* param)
{
    logout();
    const int result = connection_part(param);
    password_ = conn_password_;
    address_ = conn_address_;
    media_port_ = conn_media_port_;
    return result;
}

int CZTDevice::connection_part(const device_login_param* param)
{
    if (conn_.logged_in.load() || handle_.load())
        stop_connection();
    Json::Value req;
    if (!ztbackend::json_parse(param ? param->json : nullptr, req)) {
        zt_wrapper_log("[%s] call <connection login> error:zt_parse_json_error\n", conn_.log_name.c_str());
        return -3;
    }
    conn_.disable_auto_send.store(bool_member(req, "disable auto send msg"));
    // Published before the SDK starts: its thread may report at once.
    conn_.status_callback.store(param->status_callback, std::memory_order_release);
    conn_.json_report_callback.store(param->json_report_callback, std::memory_order_release);
    conn_.binary_report_callback.store(param->binary_report_callback, std::memory_order_release);
    conn_.user.store(param->user, std::memory_order_release);

    conn_address_ = text_member(req, "ip or id");
    const int64_t port = int_member(req, "media port");
    conn_media_port_ = uint32_t(port);
    conn_.log_name = ztbackend::log_name_of(conn_address_);
    conn_.clear_for_login();

    conn_user_ = text_member(req, "user");
    conn_password_ = text_member(req, "password");
    conn_id_server_ = text_member(req, "ddns id server addr");
    ZTNetConnectionParam rec;
    std::memset(&rec, 0, sizeof rec);
    rec.address = conn_address_.c_str();
    // A port outside 0..65535 must stay outside so the SDK refuses it.
    rec.port = port < 0 || port > 0x7FFFFFFF ? int32_t(0x7FFFFFFF) : int32_t(port);
    rec.user = conn_user_.c_str();
    rec.password = conn_password_.c_str();
    rec.user_data = &conn_;
    rec.auto_reconnect = 1;
    rec.alarm_callback = ZTNetAlarmRptCallbackFun;
    rec.subscribe_alarm = 1;
    rec.p2p_type = p2p_type_number(text_member(req, "p2p type"));
    rec.id_server = conn_id_server_.empty() ? nullptr : conn_id_server_.c_str();
    rec.http_check = bool_member(req, "enable_http_check") ? 1 : 0;
    rec.customer_type = uint8_t(ztbackend::customer_number(text_member(req, "oem type")));
    rec.protocol_mask = 0;
    rec.http_callback = ZTNetHttpConnectionCallbackFun;
    rec.status_callback = ZTNetConnectionCallbackFun;

    // The flag goes up before the start, so a status reported while the
    // start is still running (the login success itself, on loopback) is
    // not lost; a refused start takes it down again.
    starting_.store(true, std::memory_order_release);
    conn_.logged_in.store(true, std::memory_order_release);
    void* h = ZTNetConnectionStartV1(&rec);
    handle_.store(h, std::memory_order_release);
    if (!h)
        conn_.logged_in.store(false, std::memory_order_release);
    starting_.store(false, std::memory_order_release);
    if (!h)
        conn_.clear_callbacks();
    zt_wrapper_log("[%s] call <connection login> result:%s\n", conn_.log_name.c_str(), h ? "success" : "fail");
    return h ? 0 : -1;
}

int CZTDevice::logout()
{
    std::lock_guard<std::mutex> lk(mutex_);
    for (base_instance* s : sessions_) {
        zt_wrapper_log("[%s] call <logout_clear_instance> name:%s\n", conn_.log_name.c_str(), s->name_.c_str());
        sync_playback::member_gone(s); // no group touches it after this
        s->stop();
        delete s;
    }
    sessions_.clear();
    {
        std::lock_guard<std::mutex> lc(record_caches_mutex_);
        for (auto& cache : record_caches_)
            if (cache)
                cache->reset(true);
    }
    address_.clear();
    media_port_ = 0;
    password_.clear();
    if (!conn_.logged_in.load() && !handle_.load())
        return 0;
    stop_connection();
    return 0;
}

int CZTDevice::reset_connection()
{
    void* h = handle_.load(std::memory_order_acquire);
    if (h)
        ZTNetResetConnection(h);
    return 0;
}

namespace {

// The caller's record goes over field by field: the callback keeps the form
// the caller gave (the network SDK's forms for message type 429 take the
// same leading arguments).
template <class Record>
ZTNetParamJsonParam json_record(const Record& r)
{
    ZTNetParamJsonParam p{};
    p.type = uint32_t(r.message_id);
    p.text = r.json;
    p.text_length = uint32_t(r.length);
    p.callback = reinterpret_cast<void*>(r.callback);
    p.user = r.user;
    p.single_reply = r.flag;
    return p;
}

} // namespace

uint32_t CZTDevice::start_async_query_json(const async_query_json_param* param)
{
    void* h = handle_.load(std::memory_order_acquire);
    if (!h || !param || !param->json)
        return 0;
    const ZTNetParamJsonParam p = json_record(*param);
    return ZTNetAsyncStartQueryParamJson(h, &p);
}

uint32_t CZTDevice::start_async_set_json(const async_set_json_param* param)
{
    void* h = handle_.load(std::memory_order_acquire);
    if (!h || !param || !param->json)
        return 0;
    const ZTNetParamJsonParam p = json_record(*param);
    return ZTNetAsyncStartSetParamJson(h, &p);
}

int CZTDevice::stop_async_json(uint32_t request)
{
    void* h = handle_.load(std::memory_order_acquire);
    if (!h)
        return -1;
    ZTNetAsyncStopQueryParamJson(h, request);
    return 0;
}

int CZTDevice::send_simple_command(const simple_command_param* param)
{
    void* h = handle_.load(std::memory_order_acquire);
    if (!h || !param)
        return -1;
    ZTNetSimpleCmdParam p{};
    p.main_type = param->main_type;
    p.sub_type = param->sub_type;
    p.input = param->data;
    ZTNetSimpleCmd(h, &p);
    return 0;
}

std::string CZTDevice::get_login_rsp()
{
    uint8_t info[ztbackend::kDevInfoSize];
    conn_.copy_dev_info(info);
    return ztbackend::json_text(ztbackend::connection::login_reply(info));
}

void CZTDevice::get_channel_status_rpt(int channel, ztbackend::RemoteChnStatusRpt& out)
{
    conn_.copy_channel_status(channel, out);
}

uint8_t CZTDevice::get_device_playback_capability() { return conn_.playback_capability(); }

void CZTDevice::register_web_callback(qt_web_message_callback callback, void* user)
{
    std::lock_guard<std::mutex> lk(web_mutex_);
    web_callback2_ = callback;
    web_user2_ = user;
}

void CZTDevice::SendMsgToWeb(unsigned message, unsigned kind, const Json::Value& value, void*)
{
    qt_web_message_callback cb = nullptr;
    qt_remote_test_callback test_cb = nullptr;
    void* user = nullptr;
    {
        std::lock_guard<std::mutex> lk(web_mutex_);
        if (kind == 7) {
            test_cb = remote_test_callback_;
            user = remote_test_user_;
        } else if (message == 35 && kind == 5) {
            cb = web_callback2_;
            user = web_user2_;
        }
    }
    if (test_cb)
        test_cb(int(message), ztbackend::json_text(value).c_str(), user);
    else if (cb)
        cb(message, value.toStyledString().c_str(), user);
}

void CZTDevice::SendMsgToWeb(unsigned message, unsigned kind, void*)
{
    qt_remote_test_callback test_cb = nullptr;
    void* user = nullptr;
    {
        std::lock_guard<std::mutex> lk(web_mutex_);
        if (kind == 7) {
            test_cb = remote_test_callback_;
            user = remote_test_user_;
        }
    }
    if (test_cb)
        test_cb(int(message), nullptr, user);
}

// --------------------------------------------------------------------------- SDK callbacks

void CZTDevice::ZTNetConnectionCallbackFun(uint32_t status, void* info, void* user)
{
    if (user)
        static_cast<ztbackend::connection*>(user)->on_status(status, info, nullptr, nullptr);
}

void CZTDevice::ZTNetHttpConnectionCallbackFun(uint32_t status, const char* dev_info, const char* ch_info,
                                               void* user)
{
    if (user)
        static_cast<ztbackend::connection*>(user)->on_status(status, nullptr, dev_info, ch_info);
}

void CZTDevice::ZTNetAlarmRptCallbackFun(uint16_t kind, void* data, uint32_t length, void* user)
{
    if (user)
        static_cast<ztbackend::connection*>(user)->on_report(kind, data, length);
}

// --------------------------------------------------------------------------- sessions

void CZTDevice::add_session(base_instance* s)
{
    std::lock_guard<std::mutex> lk(mutex_);
    sessions_.insert(s);
}

bool CZTDevice::is_session_exist(void* handle)
{
    if (!handle)
        return false;
    std::lock_guard<std::mutex> lk(mutex_);
    return sessions_.count(static_cast<base_instance*>(handle)) > 0;
}

void CZTDevice::remote_self_from_device_list(base_instance* session)
{
    std::lock_guard<std::mutex> lk(mutex_);
    sessions_.erase(session);
}

int CZTDevice::stop_session(void* session)
{
    if (!session)
        return 0;
    auto* s = static_cast<base_instance*>(session);
    {
        std::lock_guard<std::mutex> lk(mutex_);
        if (sessions_.erase(s) == 0)
            return 0;
    }
    // A member of a running synchronous playback belongs to it; one that
    // never joined a group has no other owner.
    if (s->is_sync_play() && sync_playback::is_member(s)) {
        s->deactivate();
    } else {
        s->stop();
        delete s;
    }
    return 0;
}

int CZTDevice::stop_preview(void* handle)
{
    stop_session(handle);
    return 0;
}

void* CZTDevice::start_preview(const _preview_param_* param)
{
    auto* s = new preview(this, connection_handle(), conn_.log_name.c_str());
    s->stop();
    int result = 0;
    Json::Value req;
    if (!ztbackend::json_parse(param->json, req) || !req.isObject()) {
        zt_wrapper_log("[%s] call <preview start> error:zt_parse_json_error\n", conn_.log_name.c_str());
        result = -3;
    }
    if (result == 0) {
        s->cached_frames_ = int32_t(int_member(req, "cached decoded frame"));
        s->hardware_decode_off_ = bool_member(req, "disable hardware decode");
        s->player_ = ZTPlayCreatePlayInstance(ZTPLAY_KIND_NET_STREAM);
        s->play_handle_.store(s->player_);
        if (!s->player_)
            result = -1;
    }
    if (result == 0) {
        s->status_callback_.store(param->status_callback);
        s->user_.store(param->user);
        ZTPlaySetCallbackMessageEx(s->player_, preview::PLAY_FUN_CALLBACK_FUN, s);
        ZTPlayWndExParam wnd;
        std::memset(&wnd, 0, sizeof wnd);
        wnd.disable_hardware_decode = s->hardware_decode_off_ ? 1 : 0;
        ZTPlaySetPlayWndEx(s->player_, param->picture_callback ? nullptr : param->view, &wnd);
        ZTPlaySetCushionRange(s->player_, 1, 200);
        if (param->draw_callback)
            ZTPlayRegisterSdkwrapperDrawCallback(s->player_, param->draw_callback, param->user);
        if (param->zoom_callback) {
            s->zoom_callback_.store(param->zoom_callback);
            ZTPlayZoomCallbackParam z{};
            z.callback = preview::ZTPLAY_ZOOM_CALLBACK_fun;
            z.user = s;
            ZTPlaySetZoomCallback(s->player_, &z);
        }
        const bool picture = param->picture_data && param->picture_length > 0;
        if (param->picture_callback || picture) {
            PictureCallbackParam pc;
            std::memset(&pc, 0, sizeof pc);
            pc.callback = param->picture_callback;
            pc.user = param->user;
            if (picture) {
                pc.logo_bmp = param->picture_data;
                pc.logo_length = param->picture_length;
            }
            ZTPlayRegisterPictureCallback(s->player_, &pc);
        }
        if (param->more_callbacks[0] || param->more_callbacks[1] || param->more_callbacks[2]) {
            ZTPlayManyCallbacks many;
            std::memset(&many, 0, sizeof many);
            many.user = param->user;
            many.video_decode = reinterpret_cast<ZTPlayVideoDecodeCallback>(param->more_callbacks[0]);
            many.video_render = reinterpret_cast<ZTPlayVideoRenderCallback>(param->more_callbacks[1]);
            many.audio_decode = reinterpret_cast<ZTPlayAudioDecodeCallback>(param->more_callbacks[2]);
            ZTPlayRegisterManyCallbacks(s->player_, &many);
        }
        ZTPlayStartPlay(s->player_);

        std::memset(&s->record_, 0, sizeof s->record_);
        s->channel_ = uint32_t(int_member(req, "channel"));
        s->record_.channel = s->channel_;
        s->record_.stream_type = preview::stream_code(text_member(req, "stream type"));
        s->record_.transport = 0;
        s->record_.auto_reconnect = bool_member(req, "auto connect") ? 1 : 0;
        s->record_.data_callback = preview::ZTNetPreviewDataCallbackFun;
        s->record_.user = s;
        s->record_.status_callback = preview::ZTNetPreviewStatusCallbackFun;
        s->record_.http_status_callback = preview::ZTNetPreviewHttpStatusCallbackFun;
        // Running before the start: the stream's first statuses (its open or
        // refusal, its first frame) may come before the start returns, and
        // each comes only once.
        s->running_.store(true);
        void* h = s->connection_ ? ZTNetStartPreviewV1(s->connection_, &s->record_) : nullptr;
        s->net_handle_ = h;
        s->running_.store(h != nullptr);
        zt_wrapper_log("[%s ch:%d] call <preview start> result:%s\n", conn_.log_name.c_str(), int(s->channel_),
                       h ? "success" : "fail");
        if (!h)
            result = -1;
    }
    if (result != 0) {
        delete s;
        return nullptr;
    }
    add_session(s);
    return s;
}

// --------------------------------------------------------------------------- record search

RecordCache* CZTDevice::record_cache(int channel)
{
    if (channel < 0 || channel > 255)
        return nullptr;
    std::lock_guard<std::mutex> lk(record_caches_mutex_);
    return record_caches_[size_t(channel)].get();
}

void* CZTDevice::search_record_by_month(const char* json, qt_status_callback callback, void* user)
{
    auto* s = new search_record(this, conn_.log_name.c_str(), &record_caches_, &record_caches_mutex_, address_,
                                media_port_);
    s->stop();
    if (s->start_month(json, callback, user) != 0) {
        delete s;
        return nullptr;
    }
    add_session(s);
    return s;
}

void* CZTDevice::search_record_by_day(const char* json, qt_status_callback callback, void* user)
{
    auto* s = new search_record(this, conn_.log_name.c_str(), &record_caches_, &record_caches_mutex_, address_,
                                media_port_);
    s->stop();
    if (s->start_day(json, callback, user, ztbackend::supports_new_record_search(*this)) != 0) {
        delete s;
        return nullptr;
    }
    add_session(s);
    return s;
}

int CZTDevice::stop_search_record(void* handle)
{
    stop_session(handle);
    return 0;
}

// --------------------------------------------------------------------------- downloads

namespace {

DateTime date_time_of(const Json::Value& req, const char* key)
{
    int y = 0, mo = 0, d = 0, h = 0, mi = 0, s = 0;
    const std::string t = text_member(req, key);
    std::sscanf(t.c_str(), "%d-%d-%d %d:%d:%d", &y, &mo, &d, &h, &mi, &s);
    return DateTime{uint16_t(y), uint8_t(mo), uint8_t(d), uint8_t(h), uint8_t(mi), uint8_t(s), 0};
}

} // namespace

void* CZTDevice::start_download(const char* json, qt_status_callback callback, void* user, bool by_time)
{
    Json::Value req;
    if (!ztbackend::json_parse(json, req) || !req.isObject() || !req.isMember("channel"))
        return nullptr;
    const int64_t channel = int_member(req, "channel");
    // A by-time request without a search result (an alarm's window) names
    // its channel, stream and types itself.
    const bool bare = by_time && !req.isMember("index");
    if (channel < 0 || channel > 255)
        return nullptr;
    RecordCache* cache = record_cache(int(channel));
    if (!cache && !bare)
        return nullptr;
    RecordCache::Found found;
    if (!bare && !cache->lookup(uint32_t(int_member(req, "index")), found))
        return nullptr;
    download_record::Source src;
    if (bare) {
        // Nothing else bounds it: a span that does not parse or runs
        // backwards is refused.
        const DateTime b = date_time_of(req, "begin time"), e = date_time_of(req, "end time");
        const auto key = [](const DateTime& t) {
            return std::make_tuple(t.year, t.month, t.day, t.hour, t.minute, t.second);
        };
        if (b.year == 0 || b.month == 0 || b.day == 0 || key(e) <= key(b))
            return nullptr;
        src.long_form = ztbackend::supports_new_record_search(*this);
        src.channel = uint32_t(channel);
        src.record_type = 0xFFFFFFFFu; // every type unless the request names one
    } else {
        src.long_form = found.long_form;
        src.channel = uint32_t(found.channel);
        src.stream_code = uint32_t(found.stream_code);
        std::memcpy(&src.record_type, found.entry + 20, 4);
        std::memcpy(src.entry, found.entry, sizeof src.entry);
    }
    // The HTTP API reports downloads through the stream protocol's texts.
    const bool json_only = conn_.login_mode() == 1 || conn_.login_mode() == 2;
    auto* s = new download_record(this, conn_.log_name.c_str());
    s->stop();
    int result;
    if (by_time) {
        const DateTime b = date_time_of(req, "begin time"), e = date_time_of(req, "end time");
        if (req.isMember("streamtype"))
            src.stream_code = uint32_t(int_member(req, "streamtype"));
        if (req.isMember("type"))
            src.record_type = uint32_t(int_member(req, "type"));
        // Without a search the size is unknown: progress follows the time.
        const int64_t expected = bare ? 0 : found.long_form ? cache->new_size_in_range(b, e) : cache->size_in_range(b, e);
        result = s->start_by_time(json, src, b, e, uint64_t(expected), callback, user, json_only);
    } else {
        result = s->start_by_file(json, src, callback, user, json_only);
    }
    if (result != 0) {
        delete s;
        return nullptr;
    }
    add_session(s);
    return s;
}

void* CZTDevice::start_download_by_file(const char* json, qt_status_callback callback, void* user)
{
    return start_download(json, callback, user, false);
}

void* CZTDevice::start_download_by_time(const char* json, qt_status_callback callback, void* user)
{
    return start_download(json, callback, user, true);
}

int CZTDevice::stop_download(void* handle)
{
    stop_session(handle);
    return 0;
}

// --------------------------------------------------------------------------- remote playback

void* CZTDevice::start_remote_playback(const remote_playback_param* param)
{
    auto* s = new remote_playback(this, conn_.log_name.c_str());
    s->stop();
    if (s->start(param) != 0) {
        delete s;
        return nullptr;
    }
    add_session(s);
    return s;
}

int CZTDevice::stop_playback(void* handle)
{
    stop_session(handle);
    return 0;
}

// --------------------------------------------------------------------------- thumbnails

void* CZTDevice::start_playback_thumbnails(const char* json, qt_status_callback callback, void* user)
{
    auto* s = new remote_playback_thumbnails(this, conn_.log_name.c_str());
    s->stop();
    if (s->start(json, callback, user) != 0) {
        delete s;
        return nullptr;
    }
    add_session(s);
    return s;
}

void* CZTDevice::start_playback_thumbnails_index(const char* json, qt_status_callback callback, void* user)
{
    auto* s = new remote_playback_thumbnails(this, conn_.log_name.c_str());
    s->stop();
    if (s->start_index(json, callback, user) != 0) {
        delete s;
        return nullptr;
    }
    add_session(s);
    return s;
}

int CZTDevice::delete_playback_thumbnails(void* handle, const char* json)
{
    if (!handle)
        return -5;
    return static_cast<base_instance*>(handle)->delete_playback_thumbnails(json);
}

int CZTDevice::stop_playback_thumbnails(void* handle)
{
    stop_session(handle);
    return 0;
}

void* CZTDevice::start_local_playback_thumbnails(const char* json, qt_thumbnail_picture_callback callback, void* user)
{
    auto* s = new local_playback_thumbnails;
    s->stop();
    if (s->start(json, callback, user) != 0) {
        delete s;
        return nullptr;
    }
    return s;
}

int CZTDevice::input_local_playback_time(void* handle, uint64_t time)
{
    if (!handle)
        return -5;
    return static_cast<base_instance*>(handle)->input_local_playback_time(time);
}

int CZTDevice::stop_local_playback_thumbnails(void* handle)
{
    if (!handle)
        return -5;
    auto* s = static_cast<base_instance*>(handle);
    const int r = s->stop();
    delete s;
    return r;
}
