#include "onvif_device.h"
#include "ztdebuglog.h"

#include "ZTOnvif.h"

#include <json/json.h>

#include <QtDebug>

#include <cstring>

uint8_t onvif_preview::stream_code(const std::string& word)
{
    if (word == "sub stream")
        return 1;
    if (word == "mobile stream")
        return 2;
    return 0;
}

const char* onvif_preview::status_text(uint32_t id)
{
    switch (id) {
    case 201: return "start open stream";
    case 202: return "open stream success";
    case 203: return "open stream failed";
    case 204: return "preivew closed";
    case 208: return "max preivew number";
    case 209: return "network frame arrieved";
    case 306: return "device playback";
    case 308: return "not enough bandwidth";
    case 309: return "no authority";
    case 323: return "preview active failed";
    default: return "";
    }
}

onvif_preview::~onvif_preview()
{
    running_.store(false);
    if (index_ > 0) {
        ZTOnvifStopPreview(sdk_device_, index_);
        index_ = 0;
    }
    close_player();
}

void onvif_preview::close_player()
{
    ZTPLAY_HANDLE p = player_.exchange(nullptr);
    play_handle_.store(nullptr);
    if (p) {
        ZTPlayStopPlay(p);
        ZTPlayDestroyPlayInstance(p);
    }
}

bool onvif_preview::open_player(bool with_callbacks)
{
    ZTPLAY_HANDLE p = ZTPlayCreatePlayInstance(ZTPLAY_KIND_NET_STREAM);
    if (!p)
        return false;
    // A picture callback takes the rendered pictures instead of a view.
    if (record_.reserved_pointer && !picture_callback_)
        ZTPlaySetPlayWnd(p, record_.reserved_pointer);
    ZTPlaySetCushionRange(p, 1, 200);
    if (with_callbacks) {
        if (draw_callback_)
            ZTPlayRegisterSdkwrapperDrawCallback(p, draw_callback_, kept_user_);
        if (picture_callback_) {
            PictureCallbackParam pc;
            std::memset(&pc, 0, sizeof pc);
            pc.callback = picture_callback_;
            pc.user = kept_user_;
            ZTPlayRegisterPictureCallback(p, &pc);
        }
    }
    ZTPlayStartPlay(p);
    player_.store(p);
    play_handle_.store(p);
    return true;
}

int onvif_preview::start(const _preview_param_* param)
{
    stop();
    Json::Value req;
    if (!param || !onvif_util::parse(param->json, req) || !req.isObject())
        return -3;
    kept_status_ = param->status_callback;
    kept_user_ = param->user;
    draw_callback_ = param->draw_callback;
    picture_callback_ = param->picture_callback;
    std::memset(&record_, 0, sizeof record_);
    // The native view travels in the record's fourth pointer.
    record_.reserved_pointer = param->view;
    if (open_player(true)) {
        status_callback_.store(kept_status_);
        user_.store(kept_user_);
    }
    record_.channel = uint32_t(onvif_util::int_of(req, "channel"));
    record_.stream_type = stream_code(onvif_util::text_of(req, "stream type"));
    record_.auto_reconnect = onvif_util::bool_of(req, "auto connect") ? 1 : 0;
    record_.data_callback = &onvif_preview::preview_data_callback_fun;
    record_.status_callback = &onvif_preview::preview_status_callback_fun;
    record_.user = this;
    // Callbacks test running_ first: set it before the stream can deliver.
    running_.store(true);
    ZTNetPreviewParam full;
    std::memset(&full, 0, sizeof full);
    std::memcpy(&full, &record_, sizeof record_);
    full.reserved_pointer = nullptr;
    const int32_t index = ZTOnvifStartPreview(sdk_device_, &full);
    if (index > 0) {
        index_ = index;
        return 0;
    }
    running_.store(false);
    index_ = 0;
    return -1;
}

int onvif_preview::stop()
{
    running_.store(false);
    if (index_ > 0) {
        // Returns once no callback of this stream runs.
        ZTOnvifStopPreview(sdk_device_, index_);
        index_ = 0;
    }
    close_player();
    status_callback_.store(nullptr);
    user_.store(nullptr);
    return 0;
}

int onvif_preview::switch_stream_type(const char* json)
{
    if (!player_.load())
        return -1;
    Json::Value req;
    if (!onvif_util::parse(json, req) || !req.isObject())
        return -3;
    const uint8_t code = stream_code(onvif_util::text_of(req, "stream type"));
    if (code == record_.stream_type)
        return -1;
    record_.stream_type = code;
    stop();
    // The new player keeps the view, the status, draw and picture callbacks
    // of the start, so the window goes on seeing statuses and pictures.
    if (!record_.reserved_pointer && !picture_callback_)
        return -1;
    if (!open_player(true))
        return -1;
    status_callback_.store(kept_status_);
    user_.store(kept_user_);
    running_.store(true);
    ZTNetPreviewParam full;
    std::memset(&full, 0, sizeof full);
    std::memcpy(&full, &record_, sizeof record_);
    full.reserved_pointer = nullptr;
    const int32_t index = ZTOnvifStartPreview(sdk_device_, &full);
    if (index > 0) {
        index_ = index;
        return 0;
    }
    running_.store(false);
    return -1;
}

int onvif_preview::capture_picture(const char* json)
{
    ZTPLAY_HANDLE p = player_.load();
    if (!p)
        return -1;
    Json::Value req;
    if (!onvif_util::parse(json, req))
        return -3;
    return ZTPlayCapturePicture(p, onvif_util::text_of(req, "picture name").c_str()) == 0 ? 0 : -1;
}

int onvif_preview::start_record(const char* json)
{
    ZTPLAY_HANDLE p = player_.load();
    if (recording_ || !p)
        return -1;
    Json::Value req;
    if (!onvif_util::parse(json, req))
        return -3;
    const std::string file = onvif_util::text_of(req, "file name"), picture = onvif_util::text_of(req, "picture name");
    const int size = int(onvif_util::int_of(req, "max single file size"));
    qCDebug(ztDebugLog) << "onvif rec file:" << file.c_str() << "pic:" << picture.c_str() << "size:" << size;
    ZTFILE_INFO_EX info;
    std::memset(&info, 0, sizeof info);
    info.path = file.c_str();
    info.picture_path = picture.c_str();
    info.max_file_size_mib = size;
    if (ZTPlayStartlocalrecordFileEx(p, &info) != 0)
        return -1;
    recording_ = true;
    return 0;
}

int onvif_preview::record_clock_shift(int64_t* shift_us)
{
    ZTPLAY_HANDLE p = player_.load();
    return recording_ && p && shift_us && ZTPlayGetRecordClockShift(p, shift_us) == 0 ? 0 : -1;
}

int onvif_preview::stop_record(record_ex_param* record)
{
    ZTPLAY_HANDLE p = player_.load();
    if (!recording_ || !p)
        return -1;
    recording_ = false;
    uint64_t begin = 0, end = 0;
    if (ZTPlayStoplocalrecord(p, &begin, &end) != 0)
        return -1;
    if (record) {
        record->begin_time = begin;
        record->end_time = end;
    }
    return 0;
}

int onvif_preview::open_sound()
{
    ZTPLAY_HANDLE p = player_.load();
    if (!running_.load() || !p)
        return -1;
    if (sound_)
        return 0;
    if (ZTPlayOpenSound(p) != 0)
        return -1;
    sound_ = true;
    return 0;
}

int onvif_preview::close_sound()
{
    ZTPLAY_HANDLE p = player_.load();
    if (!running_.load() || !p)
        return -1;
    if (!sound_)
        return 0;
    if (ZTPlayCloseSound(p) != 0)
        return -1;
    sound_ = false;
    return 0;
}

int onvif_preview::adjust_render_frame_rect(const zt_rect* rect)
{
    ZTPLAY_HANDLE p = player_.load();
    if (!p)
        return -1;
    int w = 0, h = 0;
    ZTPlayGetPlayPicSize(p, &w, &h);
    if (!rect || w == 0 || h == 0)
        return 0;
    ZTPlayAdjustViewArea(p, int(rect->left * w), int(rect->right * w), int(rect->top * h), int(rect->bottom * h));
    return 0;
}

int onvif_preview::set_color(const zt_color* color)
{
    ZTPLAY_HANDLE p = player_.load();
    if (!running_.load() || !p)
        return -1;
    ZTPlaySetColor(p, color);
    return 0;
}

int onvif_preview::draw_rect(const zt_rect* rects, int count)
{
    ZTPLAY_HANDLE p = player_.load();
    if (!running_.load() || !p)
        return -1;
    ZTPlayDrawRect(p, rects, count);
    return 0;
}

void onvif_preview::preview_data_callback_fun(void* frame, uint32_t length, void* user)
{
    auto* s = static_cast<onvif_preview*>(user);
    if (!s || !s->running_.load())
        return;
    if (ZTPLAY_HANDLE p = s->player_.load())
        ZTPlayInputNetFrame(p, static_cast<__ZT_FRAME_S__*>(frame), int(length));
}

void onvif_preview::preview_status_callback_fun(uint32_t status, void* user)
{
    auto* s = static_cast<onvif_preview*>(user);
    if (!s || !s->running_.load())
        return;
    qt_status_callback cb = s->status_callback_.load();
    const char* text = status_text(status);
    if (!cb || !*text)
        return;
    Json::Value v(Json::objectValue);
    v["status"] = text;
    cb(onvif_util::text(v).c_str(), s->user_.load());
}

// --------------------------------------------------------------------------- placeholders

int onvif_remote_playback::start(const char* json)
{
    stop();
    Json::Value req;
    return onvif_util::parse(json, req) ? 0 : -3;
}

int onvif_local_playback::start(const char* json, void* view, void* user)
{
    stop();
    Json::Value req;
    if (!onvif_util::parse(json, req))
        return -3;
    file_ = onvif_util::text_of(req, "file name");
    view_ = view;
    user_ = user;
    running_.store(true);
    return 0;
}

int onvif_local_playback::stop()
{
    running_.store(false);
    user_ = nullptr;
    return 0;
}

int onvif_search_record::start(const char* json)
{
    Json::Value req;
    if (!onvif_util::parse(json, req))
        return -3;
    const std::string word = onvif_util::text_of(req, "stream type");
    if (word == "main stream")
        stream_ = 0;
    else if (word == "sub stream")
        stream_ = 1;
    else if (word == "mobile stream")
        stream_ = 2;
    return 0;
}

int onvif_search_record::stop()
{
    running_.store(false);
    sdk_device_ = nullptr;
    stream_ = 0;
    return 0;
}
