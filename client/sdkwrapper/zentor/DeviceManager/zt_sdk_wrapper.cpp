// The maker's backend: flat C functions over the device object CZTDevice and
// its sessions.
// Abilities, PTZ, snapshots, talk, remote tests, upgrade, face sessions, the
// tunnel and the HTTP client are in zt_sdk_wrapper_sessions.cpp, the
// parameter bridge in zt_param_bridge.cpp.
#include "zt_sdk_wrapper.h"

#include "zt_connection.h"
#include "zt_device.h"
#include "param_page_registry.h"
#include "zt_local_playback.h"
#include "zt_sync_playback.h"
#include "zt_thumbnails.h"
#include "zt_player_ops.h"
#include "zt_preview.h"
#include "zt_wrapper_log.h"

#include "ZTNet.h"
#include "ZTPlay.h"

#include <json/json.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <fstream>
#include <string>

namespace ztbackend {

namespace {
const Json::Value& member_of(const Json::Value& v, const char* key)
{
    return v.isObject() && v.isMember(key) ? v[key] : Json::Value::nullSingleton();
}
std::string text_of(const Json::Value& v, const char* key)
{
    const Json::Value& m = member_of(v, key);
    return m.isString() ? m.asString() : std::string();
}
double number_of(const Json::Value& v, const char* key)
{
    const Json::Value& m = member_of(v, key);
    return m.isNumeric() ? m.asDouble() : 0.0;
}
} // namespace

int fisheye_mouse_request(const char* json, _FISH_CONTROL_REQ_S_& out)
{
    static const char* const words[] = {"mouse move", "mouse wheel", "mouse lbutton down", "mouse lbutton up",
                                        "mouse lbutton dbclick", "mouse rbutton dbclick"};
    Json::Value req;
    if (!json_parse(json, req))
        return -3;
    const std::string flag = text_of(req, "mouse flag");
    int event = -1;
    for (int i = 0; i < 6; ++i)
        if (flag == words[i])
            event = i;
    if (event < 0)
        return -3;
    std::memset(&out, 0, sizeof out);
    out.kind = ZT_FISH_REQ_MOUSE;
    out.u.mouse.event = event;
    out.u.mouse.x = float(number_of(req, "mouse x"));
    out.u.mouse.y = float(number_of(req, "mouse y"));
    out.u.mouse.delta = float(number_of(req, "mouse delta"));
    return 0;
}

int fisheye_ptz_request(const char* json, _FISH_CONTROL_REQ_S_& out)
{
    static const struct { const char* word; int code; float zoom; } table[] = {
        {"left", 0, 0}, {"right", 1, 0}, {"up", 2, 0}, {"down", 3, 0}, {"up left", 4, 0}, {"up right", 5, 0},
        {"down left", 6, 0}, {"down right", 7, 0}, {"zoom in", 8, 1.0f}, {"zoom out", 9, -1.0f}, {"auto scan", 10, 0}};
    Json::Value req;
    if (!json_parse(json, req))
        return -3;
    const std::string op = text_of(req, "operation");
    for (const auto& e : table) {
        if (op != e.word)
            continue;
        std::memset(&out, 0, sizeof out);
        out.kind = ZT_FISH_REQ_PTZ;
        out.u.ptz.operation = e.code;
        const Json::Value& speed = member_of(req, "speed");
        out.u.ptz.speed = float((speed.isIntegral() ? speed.asInt64() : 0) / 10.0);
        out.u.ptz.k = e.zoom;
        out.u.ptz.start = text_of(req, "flag") == "start";
        return 0;
    }
    return -3;
}

int proportion_mode(const char* json, int& mode)
{
    Json::Value req;
    if (!json_parse(json, req))
        return -3;
    const std::string p = text_of(req, "proportion");
    mode = p == "picture proportion" ? 1 : p == "4:3 proportion" ? 2 : p == "16:9 proportion" ? 3 : 0;
    return 0;
}

int file_open_result(int r)
{
    switch (r) {
    case 0: return 0;
    case -6: return -16;
    case -5: return -15;
    case -4: return -10;
    case -3: return -9;
    case -2: return -8;
    default: return -2;
    }
}

std::string utc_text(uint64_t us)
{
    std::time_t t = std::time_t((us + 500000) / 1000000);
    std::tm tm{};
    gmtime_r(&t, &tm);
    char b[64];
    std::snprintf(b, sizeof b, "%04d-%02d-%02d %02d:%02d:%02d", tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday,
                  tm.tm_hour, tm.tm_min, tm.tm_sec);
    return b;
}

void view_area(const zt_rect& f, int width, int height, int out[4])
{
    out[0] = int(f.left * float(width));
    out[1] = int(f.right * float(width));
    out[2] = int(f.top * float(height));
    out[3] = int(f.bottom * float(height));
}

} // namespace ztbackend

using namespace ztbackend;

namespace {

CZTDevice* device_of(void* handle) { return CZTDevice::get_device(handle); }
// A handle that is no session (any more) counts as none.
base_instance* session_of(void* handle)
{
    return base_instance::alive(handle) ? static_cast<base_instance*>(handle) : nullptr;
}

// The play instance of a session, or null.
ZTPLAY_HANDLE player_of(void* session)
{
    base_instance* s = session_of(session);
    return s ? s->play_handle_.load() : nullptr;
}

// Copies a result text with its terminating zero; -6 when empty or too long.
int copy_out(const std::string& text, char* buffer, int size)
{
    if (!buffer || text.empty() || size <= 0 || text.size() >= size_t(size))
        return -6;
    std::memcpy(buffer, text.c_str(), text.size() + 1);
    return 0;
}

// Deletes a log file above max bytes before the SDK opens it.
void limit_log_file(const std::string& path, int64_t max)
{
    if (max <= 0)
        return;
    std::ifstream f(path, std::ios::binary | std::ios::ate);
    if (!f)
        return;
    if (int64_t(f.tellg()) > max) {
        f.close();
        std::remove(path.c_str());
    }
}

// A play instance of its own for the file queries.
struct FilePlayer {
    ZTPLAY_HANDLE h = ZTPlayCreatePlayInstance(ZTPLAY_KIND_LOCAL_FILE);
    ~FilePlayer()
    {
        if (h) {
            ZTPlayClosePlayFile(h);
            ZTPlayDestroyPlayInstance(h);
        }
    }
    int open(const char* path)
    {
        PlayFileListEntryV1 entry;
        std::memset(&entry, 0, sizeof entry);
        std::snprintf(entry.path, sizeof entry.path, "%s", path ? path : "");
        ZTPlayNewOpenPlayFileListExParamV1 p;
        std::memset(&p, 0, sizeof p);
        p.entries = &entry;
        p.count = 1;
        return file_open_result(ZTPlayNewOpenPlayFileListExV1(h, &p));
    }
};

} // namespace

extern "C" {

// --------------------------------------------------------------------------- set-up and log

int zt_sdk_wrapper_init(const char* json)
{
    Json::Value root;
    if (!json_parse(json, root) || !root.isObject())
        return -3;
    const std::string folder = text_of(root, "vantic p2p directory");
    if (!folder.empty())
        ZTNetInitQV2PPath(folder.c_str());
    if (root.isMember("max hardware decode num") && root["max hardware decode num"].isIntegral())
        ZTPlaySetMaxHardwareDecodeNumber(root["max hardware decode num"].asInt());

    // P2P server block: main address 128, port, second address 128, port,
    // customer P2P kind, US-region flag; 520 bytes in all.
    uint8_t block[520] = {};
    bool send = false;
    const std::string main_addr = text_of(root, "norlo main server addr");
    const Json::Value& main_port = member_of(root, "norlo main server port");
    const int port = main_port.isIntegral() ? main_port.asInt() : 0;
    if (port != 0 && !main_addr.empty()) {
        std::memcpy(block, main_addr.data(), std::min<size_t>(main_addr.size(), 127));
        std::memcpy(block + 128, &port, 4);
        const std::string sub_addr = text_of(root, "norlo sub server addr");
        const Json::Value& sub_port = member_of(root, "norlo sub server port");
        const int sport = sub_port.isIntegral() ? sub_port.asInt() : 0;
        if (sport != 0 && !sub_addr.empty()) {
            std::memcpy(block + 132, sub_addr.data(), std::min<size_t>(sub_addr.size(), 127));
            std::memcpy(block + 260, &sport, 4);
        }
        send = true;
    }
    if (text_of(root, "oem type") == "vantic") {
        block[264] = 9;
        send = true;
    }
    if (text_of(root, "region") == "region_us") {
        block[265] = 1;
        send = true;
    }
    if (send)
        ZTNetInitP2PServerInfo(block);
    return 0;
}

int zt_sdk_wrapper_uninit(const char* json)
{
    (void)json;
    delete_param_pages();
    return 0;
}

int zt_init_log(const char* json)
{
    Json::Value root;
    if (!json_parse(json, root))
        return -3;
    const std::string dir = text_of(root, "directory");
    const Json::Value& max = member_of(root, "max size");
    const int64_t max_size = max.isIntegral() ? max.asInt64() : 0;
    auto flag = [&](const char* key) {
        const Json::Value& m = member_of(root, key);
        return m.isBool() && m.asBool();
    };
    ZTNetLogParam net;
    std::memset(&net, 0, sizeof net);
    const std::string net_path = dir + "/ZTNetLog.txt";
    std::snprintf(net.log_file, sizeof net.log_file, "%s", net_path.c_str());
    net.switches[0] = flag("enable net log");
    net.switches[3] = flag("enable main loop log");
    net.switches[12] = flag("enable p2p log");
    net.log_folder = dir.c_str();
    limit_log_file(net.log_file, max_size);
    ZTNetInitLog(&net);

    ZTPlayLogParam play;
    std::memset(&play, 0, sizeof play);
    const std::string play_path = dir + "/ZTPlayLog.txt";
    std::snprintf(play.path, sizeof play.path, "%s", play_path.c_str());
    play.folder = dir.c_str();
    limit_log_file(play.path, max_size);
    ZTPlayInitLog(&play);
    return 0;
}

int zt_init_log_ex(const init_log_ex_param* param)
{
    if (!param)
        return -1;
    const int result = param->json ? zt_init_log(param->json) : -1;
    set_log_callback(param->callback);
    return result;
}

// --------------------------------------------------------------------------- device

void* zt_create_device(void)
{
    return CZTDevice::add_device(new CZTDevice);
}

int zt_destroy_device(void* device)
{
    delete device_of(device);
    return 0;
}

int zt_device_login(void* device, const char* json, qt_status_callback status_callback,
                    qt_json_report_callback report_callback, void* user)
{
    if (!device)
        return -4;
    device_login_param p;
    std::memset(&p, 0, sizeof p);
    p.device = device;
    p.json = json;
    p.status_callback = status_callback;
    p.json_report_callback = report_callback;
    p.user = user;
    return device_of(device)->login(&p);
}

int zt_device_login_ex(const device_login_param* param)
{
    if (!param || !param->device)
        return -4;
    return device_of(param->device)->login(param);
}

int zt_device_logout(void* device)
{
    return device ? device_of(device)->logout() : -4;
}

int zt_reset_connection(void* device)
{
    if (!device)
        return -4;
    device_of(device)->reset_connection();
    return 0;
}

int zt_cms_register_callback(void* device, const cms_register_callback_param* param)
{
    if (!device)
        return -5;
    if (!param)
        return -1;
    device_of(device)->register_web_callback(param->callback, param->user);
    return 0;
}

int zt_get_login_rsp(void* device, char* buffer, int size)
{
    if (!device)
        return -4;
    return copy_out(device_of(device)->get_login_rsp(), buffer, size);
}

int zt_get_device_type(void* device)
{
    return device ? device_of(device)->get_device_type() : -1;
}

int zt_get_channel_number(void* device)
{
    return device ? device_of(device)->get_channel_number() : -1;
}

int zt_get_analogy_channel_number(void* device)
{
    return device ? device_of(device)->get_analogy_channel_number() : -1;
}

int zt_send_simple_command(void* device, const simple_command_param* param)
{
    if (!device)
        return -4;
    device_of(device)->send_simple_command(param);
    return 0;
}

// --------------------------------------------------------------------------- live preview

void* zt_start_preview(const _preview_param_* param)
{
    if (!param || !param->device)
        return nullptr;
    return device_of(param->device)->start_preview(param);
}

int zt_stop_preview(void* session)
{
    base_instance* s = session_of(session);
    if (!s || !s->device_)
        return -5;
    return s->device_->stop_preview(session);
}

int zt_switch_stream_type(void* session, const char* json)
{
    base_instance* s = session_of(session);
    if (!s)
        return -5;
    // A handle its device no longer lists is gone: never touch it.
    if (s->device_ && !s->device_->is_session_exist(session))
        return -5;
    return s->switch_stream_type(json);
}

int zt_set_preview_view(void* session, void* view)
{
    auto* pv = dynamic_cast<preview*>(session_of(session));
    if (!pv || !view)
        return -5;
    if (pv->device_ && !pv->device_->is_session_exist(session))
        return -5;
    ZTPLAY_HANDLE p = pv->play_handle_.load();
    if (!p)
        return -1;
    ZTPlayWndExParam wnd;
    std::memset(&wnd, 0, sizeof wnd);
    wnd.disable_hardware_decode = pv->hardware_decode_off_ ? 1 : 0;
    return ZTPlaySetPlayWndEx(p, view, &wnd) == 0 ? 0 : -1;
}

int64_t zt_get_decoded_frame(void* session, bool* ok)
{
    if (ok)
        *ok = true;
    base_instance* s = session_of(session);
    if (!s || (s->device_ && !s->device_->is_session_exist(session))) {
        if (ok)
            *ok = false;
        return 0;
    }
    return int64_t(reinterpret_cast<intptr_t>(s->get_decoded_frame()));
}

// --------------------------------------------------------------------------- player side

#define ZT_SESSION_PLAYER(session)          \
    if (!session_of(session))               \
        return -5;                          \
    ZTPLAY_HANDLE p_ = player_of(session);  \
    if (!p_)                                \
        return -1

int zt_open_sound(void* session)
{
    ZT_SESSION_PLAYER(session);
    const int r = ZTPlayOpenSound(p_) == 0 ? 0 : -1;
    session_of(session)->follow_player();
    return r;
}

int zt_close_sound(void* session)
{
    ZT_SESSION_PLAYER(session);
    const int r = ZTPlayCloseSound(p_) == 0 ? 0 : -1;
    session_of(session)->follow_player();
    return r;
}

int zt_set_volume(void* session, int volume)
{
    ZT_SESSION_PLAYER(session);
    return ZTPlaySetPlayVolume_s(p_, volume) == 0 ? 0 : -1;
}

int zt_get_volume(void* session)
{
    ZT_SESSION_PLAYER(session);
    return ZTPlayGetPlayVolume_s(p_);
}

int zt_set_mute_on(void* session)
{
    ZT_SESSION_PLAYER(session);
    return ZTPlaySetMute_s(p_, true) == 0 ? 0 : -1;
}

int zt_set_mute_off(void* session)
{
    ZT_SESSION_PLAYER(session);
    return ZTPlaySetMute_s(p_, false) == 0 ? 0 : -1;
}

int zt_start_record(void* session, const char* json)
{
    ZT_SESSION_PLAYER(session);
    Json::Value req;
    if (!json_parse(json, req))
        return -3;
    const std::string file = text_of(req, "file name"), picture = text_of(req, "picture name");
    const Json::Value& max = member_of(req, "max single file size");
    ZTFILE_INFO_EX info;
    std::memset(&info, 0, sizeof info);
    info.path = file.c_str();
    info.picture_path = picture.c_str();
    info.max_file_size_mib = max.isIntegral() ? max.asInt() : 0;
    return ZTPlayStartlocalrecordFileEx(p_, &info) == 0 ? 0 : -1;
}

int zt_manual_switch_record(void* session, const char* json)
{
    ZT_SESSION_PLAYER(session);
    Json::Value req;
    if (!json_parse(json, req))
        return -3;
    const std::string file = text_of(req, "file name");
    return ZTPlaySwitchRecordFile(p_, file.c_str(), 0) == 0 ? 0 : -1;
}

int zt_stop_record(void* session)
{
    return zt_stop_record_ex(session, nullptr);
}

int zt_stop_record_ex(void* session, record_ex_param* record)
{
    ZT_SESSION_PLAYER(session);
    uint64_t begin = 0, end = 0;
    const int r = ZTPlayStoplocalrecord(p_, &begin, &end);
    if (record) {
        record->begin_time = begin;
        record->end_time = end;
    }
    return r == 0 ? 0 : -1;
}

int zt_record_clock_shift(void* session, int64_t* shift_us)
{
    ZT_SESSION_PLAYER(session);
    return shift_us && ZTPlayGetRecordClockShift(p_, shift_us) == 0 ? 0 : -1;
}

int zt_capture_picture(void* session, const char* json)
{
    ZT_SESSION_PLAYER(session);
    Json::Value req;
    if (!json_parse(json, req))
        return -3;
    const std::string name = text_of(req, "picture name");
    return ZTPlayCapturePicture(p_, name.c_str()) == 0 ? 0 : -1;
}

int zt_capture_picture_to_buf(void* session, capture_picture_buf_param* param)
{
    ZT_SESSION_PLAYER(session);
    if (!param)
        return -1;
    return ZTPlayCapturePictureToBuf(p_, param->callback, param->user, param->picture_type) == 0 ? 0 : -1;
}

int zt_get_file_time(const char* path, char* buffer, int size)
{
    FilePlayer f;
    if (!f.h)
        return -1;
    const int r = f.open(path);
    if (r != 0)
        return r;
    uint64_t begin = 0, end = 0;
    ZTPlayGetPlayFileTimeRange(f.h, &begin, &end);
    Json::Value v(Json::objectValue);
    v["begin time"] = utc_text(begin);
    v["end time"] = utc_text(end);
    v["begin time millisecond"] = Json::UInt64((begin + 500) / 1000);
    v["end time millisecond"] = Json::UInt64((end + 500) / 1000);
    return copy_out(json_text(v), buffer, size);
}

int zt_get_file_key_frame_count(const char* path)
{
    FilePlayer f;
    if (!f.h || f.open(path) != 0)
        return 0;
    const int n = ZTPlayGetKeyFrameCount(f.h);
    return n > 0 ? n : 0;
}

int zt_get_current_time(void* session, char* buffer, int size)
{
    if (!session_of(session))
        return -5;
    ZTPLAY_HANDLE p = player_of(session);
    const uint64_t t = p ? ZTPlayGetCurPlayedTime(p) : 0;
    if (t == 0 || !buffer || size <= 0)
        return -1;
    std::memset(buffer, 0, size_t(size));
    std::snprintf(buffer, size_t(size), "%s", utc_text(t).c_str());
    return 0;
}

int64_t zt_get_current_time_millisecond(void* session)
{
    if (!session)
        return 0;
    ZTPLAY_HANDLE p = player_of(session);
    const uint64_t t = p ? ZTPlayGetCurPlayedTime(p) : 0;
    return int64_t((t + 500) / 1000);
}

int zt_set_video_proportion(void* session, const char* json)
{
    ZT_SESSION_PLAYER(session);
    int mode = 0;
    if (proportion_mode(json, mode) != 0)
        return -3;
    ZTPlayRenderActualProportion(p_, mode);
    return 0;
}

int zt_set_fishsye_mode(void* session, ztFISHEYE_COMB_TYPE_E mode)
{
    ZT_SESSION_PLAYER(session);
    return ZTPlayFishSetMode(p_, mode) == 0 ? 0 : -1;
}

int zt_fisheye_mouse_control(void* session, const char* json)
{
    ZT_SESSION_PLAYER(session);
    _FISH_CONTROL_REQ_S_ req;
    if (fisheye_mouse_request(json, req) != 0)
        return -3;
    return ZTPlayFishControl(p_, &req) == 0 ? 0 : -1;
}

int zt_fisheye_ptz_control(void* session, const char* json)
{
    ZT_SESSION_PLAYER(session);
    _FISH_CONTROL_REQ_S_ req;
    if (fisheye_ptz_request(json, req) != 0)
        return -3;
    return ZTPlayFishControl(p_, &req) == 0 ? 0 : -1;
}

void* zt_window_in_zoom_status(void* session)
{
    if (!session)
        return nullptr;
    ZTPLAY_HANDLE p = player_of(session);
    return p ? reinterpret_cast<void*>(intptr_t(ZTPlayWindowInZoomStatus(p))) : nullptr;
}

// Overlay calls answer 0 also without a play instance: nothing to draw on.
#define ZT_SESSION_OVERLAY(session)         \
    if (!session_of(session))               \
        return -5;                          \
    ZTPLAY_HANDLE p_ = player_of(session);  \
    if (!p_)                                \
        return 0

int zt_set_color(void* session, const zt_color* color)
{
    ZT_SESSION_OVERLAY(session);
    if (color)
        ZTPlaySetColor(p_, color);
    return 0;
}

int zt_draw_line(void* session, const zt_rect* lines, int count)
{
    ZT_SESSION_OVERLAY(session);
    ZTPlayDrawLine(p_, lines, count);
    return 0;
}

int zt_draw_rect(void* session, const zt_rect* rects, int count)
{
    ZT_SESSION_OVERLAY(session);
    ZTPlayDrawRect(p_, rects, count);
    return 0;
}

int zt_draw_solid_rect(void* session, const zt_rect* rects, int count, float alpha)
{
    ZT_SESSION_OVERLAY(session);
    ZTPlayDrawSolidRect(p_, rects, count, alpha);
    return 0;
}

int zt_draw_hollow_circle(void* session, const zt_rect* rects, int count)
{
    ZT_SESSION_OVERLAY(session);
    ZTPlayDrawHollowCircle(p_, rects, count);
    return 0;
}

int zt_draw_text(void* session, const char* text, const zt_rect* rect)
{
    ZT_SESSION_OVERLAY(session);
    ZTPlayDrawText(p_, text, rect);
    return 0;
}

void* zt_upload_picture_from_memory(void* session, const char* bytes, int length)
{
    if (!session)
        return nullptr;
    ZTPLAY_HANDLE p = player_of(session);
    const int h = p ? ZTPlayUploadPictureFromMemory(p, bytes, length) : -1;
    return h > 0 ? reinterpret_cast<void*>(intptr_t(h)) : nullptr;
}

int zt_delete_picture(void* session, void* picture)
{
    ZT_SESSION_OVERLAY(session);
    ZTPlayDeletePicture(p_, int(reinterpret_cast<intptr_t>(picture)));
    return 0;
}

int zt_draw_picture(void* session, void* picture, const zt_rect* rect, float alpha)
{
    ZT_SESSION_OVERLAY(session);
    ZTPlayDrawPicture(p_, int(reinterpret_cast<intptr_t>(picture)), rect, alpha);
    return 0;
}

int zt_get_frame_width_and_height(void* session, int* width, int* height)
{
    ZT_SESSION_OVERLAY(session);
    int w = 0, h = 0;
    ZTPlayGetPlayPicSize(p_, &w, &h);
    if (width)
        *width = w;
    if (height)
        *height = h;
    return 0;
}

int zt_adjust_render_frame_rect(void* session, const zt_rect* rect)
{
    ZT_SESSION_OVERLAY(session);
    int w = 0, h = 0;
    ZTPlayGetPlayPicSize(p_, &w, &h);
    if (!rect || w == 0 || h == 0)
        return 0;
    int a[4];
    view_area(*rect, w, h, a);
    ZTPlayAdjustViewArea(p_, a[0], a[1], a[2], a[3]);
    if (auto* pv = dynamic_cast<preview*>(session_of(session))) {
        pv->zoom_left_ = a[0];
        pv->zoom_top_ = a[2];
        pv->zoom_width_ = a[1] - a[0];
        pv->zoom_height_ = a[3] - a[2];
    }
    return 0;
}

int zt_get_stream_info(void* session, char* buffer, int size)
{
    ZT_SESSION_PLAYER(session);
    if (!buffer || size <= 0)
        return -1;
    ZTPlayFrameInfo info;
    std::memset(&info, 0, sizeof info);
    ZTPlayGetFrameInfo(p_, &info);
    std::memset(buffer, 0, size_t(size));
    std::snprintf(buffer, size_t(size), "{\"frame rate\": %d, \"bit rate\": %d}", info.frame_rate, info.bit_rate);
    return 0;
}

int zt_get_net_stream_info(void* session, char* buffer, int size)
{
    ZT_SESSION_PLAYER(session);
    if (!buffer || size <= 0)
        return -1;
    ZTPlayFrameInfo info;
    std::memset(&info, 0, sizeof info);
    ZTPlayGetNetFrameInfo(p_, &info);
    std::memset(buffer, 0, size_t(size));
    std::snprintf(buffer, size_t(size), "{\"frame rate\": %d, \"bit rate\": %d}", info.frame_rate, info.bit_rate);
    return 0;
}

int zt_clear_resources_shortage(void)
{
    ZTPlayClearFlag(1);
    return 0;
}

int zt_search_device(const char* json, qt_status_callback callback, void* user)
{
    return CZTDevice::search_device(json, callback, user);
}

int zt_search_device_stop(void)
{
    return CZTDevice::search_device_stop();
}

int zt_modify_device(const char* json)
{
    return CZTDevice::modify_device(json);
}

// --------------------------------------------------------------------------- not built yet

void* zt_search_record_by_month(void* device, const char* json, qt_status_callback callback, void* user)
{
    return device ? device_of(device)->search_record_by_month(json, callback, user) : nullptr;
}

void* zt_search_record_by_day(void* device, const char* json, qt_status_callback callback, void* user)
{
    return device ? device_of(device)->search_record_by_day(json, callback, user) : nullptr;
}

int zt_stop_search_record(void* session)
{
    base_instance* s = session_of(session);
    if (!s || !s->device_)
        return -5;
    return s->device_->stop_search_record(session);
}

void* zt_start_download_by_file(void* device, const char* json, qt_status_callback callback, void* user)
{
    return device ? device_of(device)->start_download_by_file(json, callback, user) : nullptr;
}

void* zt_start_download_by_time(void* device, const char* json, qt_status_callback callback, void* user)
{
    return device ? device_of(device)->start_download_by_time(json, callback, user) : nullptr;
}

int zt_stop_download(void* session)
{
    base_instance* s = session_of(session);
    if (!s || !s->device_)
        return -5;
    return s->device_->stop_download(session);
}

void* zt_start_local_playback(const _local_playback_param_* param)
{
    auto* s = new local_playback;
    s->stop();
    if (s->start(param) != 0) {
        delete s;
        return nullptr;
    }
    return s;
}

void* zt_start_remote_playback(const remote_playback_param* param)
{
    if (!param || !param->device)
        return nullptr;
    return device_of(param->device)->start_remote_playback(param);
}

int zt_stop_playback(void* session)
{
    base_instance* s = session_of(session);
    if (!s)
        return -5;
    if (s->device_)
        return s->device_->stop_playback(session);
    // No device: a local (or synchronous) playback, stopped by handle; a
    // member of a synchronous playback belongs to it.
    if (s->is_sync_play() && sync_playback::is_member(s))
        return -5;
    const int r = s->stop();
    delete s;
    return r;
}

int zt_seek_by_time(void* session, const char* json)
{
    base_instance* s = session_of(session);
    if (!s || (s->device_ && !s->device_->is_session_exist(session)))
        return -5;
    return s->seek_by_time(json);
}

int zt_set_play_mode(void* session, const char* json)
{
    base_instance* s = session_of(session);
    if (!s || (s->device_ && !s->device_->is_session_exist(session)))
        return -5;
    return s->set_play_mode(json);
}

void* zt_start_sync_playback(const sync_playback_param* param)
{
    auto* s = new sync_playback;
    if (s->start(param) != 0) {
        delete s;
        return nullptr;
    }
    return s;
}

int zt_seek_by_key_frame_index(void* session, int index)
{
    base_instance* s = session_of(session);
    return s ? s->seek_by_key_frame_index(index) : -5;
}

void* zt_start_convert_file(const char* json, qt_status_callback callback, void* user)
{
    auto* s = new convert_file_type;
    s->stop();
    if (s->start(json, callback, user) != 0) {
        delete s;
        return nullptr;
    }
    return s;
}

int zt_stop_convert_file(void* handle)
{
    auto* s = dynamic_cast<convert_file_type*>(session_of(handle));
    if (!s)
        return -5;
    const int r = s->stop();
    delete s;
    return r;
}

void* zt_start_playback_thumbnails(void* device, const char* json, qt_status_callback callback, void* user)
{
    return device ? device_of(device)->start_playback_thumbnails(json, callback, user) : nullptr;
}

int zt_stop_playback_thumbnails(void* handle)
{
    base_instance* s = session_of(handle);
    if (!s || !s->device_)
        return -5;
    return s->device_->stop_playback_thumbnails(handle);
}

void* zt_start_local_playback_thumbnails(const char* json, qt_thumbnail_picture_callback callback, void* user)
{
    return CZTDevice::start_local_playback_thumbnails(json, callback, user);
}

int zt_input_local_playback_time(void* handle, uint64_t time)
{
    return CZTDevice::input_local_playback_time(dynamic_cast<local_playback_thumbnails*>(session_of(handle)), time);
}

int zt_stop_local_playback_thumbnails(void* handle)
{
    return CZTDevice::stop_local_playback_thumbnails(dynamic_cast<local_playback_thumbnails*>(session_of(handle)));
}

// The request id travels as the request handle.
void* zt_start_async_query_json(void* device, const async_query_json_param* param)
{
    if (!device)
        return nullptr;
    return reinterpret_cast<void*>(uintptr_t(device_of(device)->start_async_query_json(param)));
}

void* zt_start_async_set_json(void* device, const async_set_json_param* param)
{
    if (!device)
        return nullptr;
    return reinterpret_cast<void*>(uintptr_t(device_of(device)->start_async_set_json(param)));
}

int zt_stop_async_json(void* device, void* request)
{
    if (!device || !request)
        return -5;
    return device_of(device)->stop_async_json(uint32_t(reinterpret_cast<uintptr_t>(request)));
}

int zt_sync_playback_add_session(void* sync, void* session)
{
    base_instance* g = session_of(sync);
    base_instance* m = session_of(session);
    return g && m ? g->add_session(m) : -1;
}

int zt_sync_playback_del_session(void* sync, void* session)
{
    base_instance* g = session_of(sync);
    base_instance* m = session_of(session);
    return g && m ? g->del_session(m) : -1;
}

void* zt_start_playback_thumbnails_index(void* device, const char* json, qt_status_callback callback, void* user)
{
    return device ? device_of(device)->start_playback_thumbnails_index(json, callback, user) : nullptr;
}

int zt_delete_playback_thumbnails(void* session, const char* json)
{
    // Only a thumbnail session of a device that still lists it.
    auto* s = dynamic_cast<remote_playback_thumbnails*>(session_of(session));
    if (!s || !s->device_ || !s->device_->is_session_exist(session))
        return -5;
    return CZTDevice::delete_playback_thumbnails(s, json);
}

} // extern "C"
