#include "zt_talk.h"

#include "zt_connection.h"
#include "zt_device.h"
#include "zt_wrapper_log.h"

#include "ZTPlay.h"

#include <json/json.h>

#include <cstdio>
#include <cstring>

using ztbackend::zt_wrapper_log;

talk::talk(CZTDevice* device, void* connection, const char* ip_or_id)
    : base_instance(device, 10, "talk", ip_or_id)
{
    connection_ = connection;
}

talk::~talk()
{
    stop();
}

int talk::codec_code(const std::string& f)
{
    return f == "aac lc" ? 10 : f == "g726 asf" ? 38 : 1;
}

talk::Mode talk::mode_of(const std::string& m)
{
    Mode r;
    if (m == "full duplex")
        r.full_duplex = 1;
    else if (m == "old mode")
        r.newer = 0;
    else if (m == "analogue audio") {
        r.newer = 0;
        r.analogue = 1;
    }
    return r;
}

int talk::echo_switch(const std::string& m, bool aec)
{
    return aec && (m == "full duplex" || m == "old mode" || m == "analogue audio") ? 0 : 1;
}

std::string talk::level_text(int record_db, int play_db)
{
    char b[64];
    std::snprintf(b, sizeof b, "{\"record db\": %d, \"play db\": %d}", record_db, play_db);
    return b;
}

int talk::stop()
{
    if (!running_.load() && !net_handle_.load() && !player_.load())
        return 0;
    running_.store(false);
    // The microphone first: its capture thread sends each frame through the
    // network handle, so that handle is freed only once capture has ended.
    // The player itself goes last, after the network half that feeds it.
    ZTPLAY_HANDLE p = player_.load();
    if (p)
        ZTPlayStopDualTalk(p);
    if (void* h = net_handle_.exchange(nullptr))
        ZTNetStopDualtalk(&h);
    if ((p = player_.exchange(nullptr))) {
        play_handle_.store(nullptr);
        ZTPlayDestroyPlayInstance(p);
    }
    std::lock_guard<std::mutex> lk(mutex_);
    level_reports_.store(false);
    status_callback_.store(nullptr);
    user_.store(nullptr);
    zt_wrapper_log("[%s] call <talk stop> result:success\n", ip_or_id_.c_str());
    return 0;
}

void talk::deliver(const char* text)
{
    std::lock_guard<std::mutex> lk(mutex_);
    qt_status_callback cb = status_callback_.load();
    if (running_.load() && cb)
        cb(text, user_.load());
}

void talk::ZTNetDualtalkDataCallbackFun(void* frame, uint32_t length, void* user)
{
    auto* s = static_cast<talk*>(user);
    if (!s || !s->running_.load())
        return;
    if (ZTPLAY_HANDLE p = s->player_.load())
        ZTPlayInputNetFrame(p, static_cast<__ZT_FRAME_S__*>(frame), int(length));
}

int talk::DUAL_SPEAK_CALLBACK_FUN(int length, const char* data, void* user)
{
    auto* s = static_cast<talk*>(user);
    if (!s || !s->running_.load() || !data || length <= 0)
        return 0;
    if (void* h = s->net_handle_.load())
        ZTNetSendDualtalkData(h, data);
    return 0;
}

void talk::ZTNetDualtalkStatusCallbackFun(uint32_t status, void* user)
{
    auto* s = static_cast<talk*>(user);
    if (!s || !s->running_.load() || !s->status_callback_.load() || status != ZTNetMsgDualtalkClosed)
        return;
    Json::Value v(Json::objectValue);
    v["status"] = "talk close";
    s->deliver(ztbackend::json_text(v).c_str());
}

void talk::ZTNetDualtalkHttpStatusCallbackFun(const char* text, void* user)
{
    auto* s = static_cast<talk*>(user);
    if (s && text)
        s->deliver(text);
}

void talk::AudioDbCallbackFun(int record_db, int play_db, void* user)
{
    auto* s = static_cast<talk*>(user);
    if (!s || !s->level_reports_.load())
        return;
    s->deliver(level_text(record_db, play_db).c_str());
}

// --------------------------------------------------------------------------- the device's side

void* CZTDevice::start_talk(const char* request, qt_status_callback callback, void* user)
{
    auto* s = new talk(this, connection_handle(), conn_.log_name.c_str());
    s->stop();
    Json::Value req;
    int result = 0;
    if (!ztbackend::json_parse(request, req) || !req.isObject()) {
        zt_wrapper_log("[%s] call <talk start> error:zt_parse_json_error\n", conn_.log_name.c_str());
        result = -3;
    }
    if (result == 0) {
        ZTPLAY_HANDLE p = ZTPlayCreatePlayInstance(ZTPLAY_KIND_DUAL_TALK);
        s->player_.store(p);
        s->play_handle_.store(p);
        if (!p)
            result = -1;
    }
    if (result == 0) {
        auto text = [&](const char* k) { return req[k].isString() ? req[k].asString() : std::string(); };
        auto flag = [&](const char* k) { return req[k].isBool() && req[k].asBool(); };
        s->status_callback_.store(callback);
        s->user_.store(user);
        s->level_reports_.store(flag("enable db"));
        const std::string mode_word = text("talk mode");
        const talk::Mode mode = talk::mode_of(mode_word);
        ZTNetDualtalkParam rec;
        std::memset(&rec, 0, sizeof rec);
        rec.data_callback = talk::ZTNetDualtalkDataCallbackFun;
        rec.user = s;
        rec.talk_protocol = mode.newer;
        rec.full_duplex = mode.full_duplex;
        rec.analogue_audio = mode.analogue;
        rec.channel = req["channel"].isUInt() ? req["channel"].asUInt() : 0;
        rec.status_callback = talk::ZTNetDualtalkStatusCallbackFun;
        rec.http_status_callback = talk::ZTNetDualtalkHttpStatusCallbackFun;
        s->running_.store(true);
        void* h = s->connection_ ? ZTNetStartDualtalk(s->connection_, &rec) : nullptr;
        s->net_handle_.store(h);
        if (h) {
            ZTPLAY_HANDLE p = s->player_.load();
            ZTPlayRegisterSetDualCallback(p, talk::DUAL_SPEAK_CALLBACK_FUN, s);
            ZTPlayRegisterSetAudioDbCallback(p, talk::AudioDbCallbackFun, s);
            AudioTalkConfig_t cfg;
            std::memset(&cfg, 0, sizeof cfg);
            const int rate = req["sample rate"].isInt() ? req["sample rate"].asInt() : 0;
            cfg.sample_rate = rate == 0 ? 8000 : rate;
            cfg.bits_per_sample = 16;
            cfg.codec = talk::codec_code(text("audio format"));
            cfg.echo_cancel = talk::echo_switch(mode_word, flag("enable aec"));
            ZTPlayStartDualTalk(p, &cfg);
            zt_wrapper_log("[%s ch:%d] call <talk start> result:success\n", conn_.log_name.c_str(), int(rec.channel));
        } else {
            s->running_.store(false);
            zt_wrapper_log("[%s ch:%d] call <talk start> result:fail\n", conn_.log_name.c_str(), int(rec.channel));
            result = -1;
        }
    }
    if (result != 0) {
        delete s;
        return nullptr;
    }
    add_session(s);
    return s;
}

int CZTDevice::stop_talk(void* handle)
{
    stop_session(handle);
    return 0;
}
