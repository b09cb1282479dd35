// The ONVIF entry points: device-level calls on the CONVIFDevice of the
// handle (-4 without one), session-level calls on the session (-5 without).
#include "onvif_sdk_wrapper.h"

#include "onvif_device.h"

#include "ZTOnvif.h"

#include <cstring>

namespace {
CONVIFDevice* dev(void* handle) { return CONVIFDevice::get_device(handle, 0); }
onvif_base_instance* ses(void* handle) { return static_cast<onvif_base_instance*>(handle); }
} // namespace

extern "C" {

int onvif_search_device_start(const char* json, qt_status_callback callback, void* user)
{
    return CONVIFDevice::search_device_start(json, callback, user);
}
int onvif_search_device_stop(void) { return CONVIFDevice::search_device_stop(); }
void* onvif_create_device(void) { return CONVIFDevice::add_device(new CONVIFDevice); }
int onvif_destroy_device(void* device)
{
    delete dev(device);
    return 0;
}
int onvif_device_login(const device_login_param* param)
{
    if (!param || !param->device)
        return -4;
    return dev(param->device)->login(param);
}
int onvif_device_logout(void* device)
{
    if (!device)
        return -4;
    return dev(device)->logout();
}
int onvif_get_login_rsp(void* device, char* buffer, int size)
{
    if (!device)
        return -4;
    const std::string text = dev(device)->get_login_rsp();
    if (!buffer || text.empty() || size <= 0 || text.size() >= size_t(size))
        return -6;
    std::memcpy(buffer, text.c_str(), text.size() + 1);
    return 0;
}
int onvif_get_device_type(void* device)
{
    if (!device)
        return -1;
    return int((dev(device)->connection().high_type() >> 8) & 0xF);
}
int onvif_get_channel_number(void* device)
{
    if (!device)
        return -1;
    return int(dev(device)->connection().channel_number());
}
int onvif_get_analogy_channel_number(void*) { return 0; }
void* onvif_start_preview(const _preview_param_* param)
{
    if (!param || !param->device)
        return nullptr;
    return dev(param->device)->start_preview(param);
}
int onvif_stop_preview(void* session)
{
    if (!session || !ses(session)->device())
        return -5;
    return ses(session)->device()->stop_preview(ses(session));
}

#define ONVIF_SESSION(s) \
    if (!(s))            \
        return -5;
int onvif_open_sound(void* session)
{
    ONVIF_SESSION(session);
    return ses(session)->open_sound();
}
int onvif_close_sound(void* session)
{
    ONVIF_SESSION(session);
    return ses(session)->close_sound();
}
int onvif_set_volume(void* session, int volume)
{
    ONVIF_SESSION(session);
    return ses(session)->set_volume(volume);
}
int onvif_start_record(void* session, const char* json)
{
    ONVIF_SESSION(session);
    return ses(session)->start_record(json);
}
int onvif_stop_record(void* session, record_ex_param* record)
{
    ONVIF_SESSION(session);
    return ses(session)->stop_record(record);
}
int onvif_record_clock_shift(void* session, int64_t* shift_us)
{
    ONVIF_SESSION(session);
    return ses(session)->record_clock_shift(shift_us);
}
int onvif_capture_picture(void* session, const char* json)
{
    ONVIF_SESSION(session);
    return ses(session)->capture_picture(json);
}
int onvif_switch_stream_type(void* session, const char* json)
{
    ONVIF_SESSION(session);
    return ses(session)->switch_stream_type(json);
}
int onvif_seek_by_time(void* session, const char* json)
{
    ONVIF_SESSION(session);
    return ses(session)->seek_by_time(json);
}
int onvif_set_play_mode(void* session, const char* json)
{
    ONVIF_SESSION(session);
    return ses(session)->set_play_mode(json);
}
int onvif_set_color(void* session, const zt_color* color)
{
    ONVIF_SESSION(session);
    return ses(session)->set_color(color);
}
int onvif_draw_rect(void* session, const zt_rect* rects, int count)
{
    ONVIF_SESSION(session);
    return ses(session)->draw_rect(rects, count);
}
int onvif_adjust_render_frame_rect(void* session, const zt_rect* rect)
{
    ONVIF_SESSION(session);
    return ses(session)->adjust_render_frame_rect(rect);
}
int onvif_get_volume(void*) { return -1; }
int onvif_get_file_time(const char*, char* buffer, int size)
{
    if (buffer && size > 4)
        std::memcpy(buffer, "null", 5);
    return 0;
}
int onvif_get_current_time(void* session, char* buffer, int size)
{
    ONVIF_SESSION(session);
    if (!buffer || size <= 0)
        return 0;
    std::memset(buffer, 0, size_t(size));
    char zone[16] = {};
    ZTOnvifGetLocalTimeZone(zone);
    std::strncpy(buffer, zone, size_t(size) - 1);
    return 0;
}

int onvif_ptz_control(void* device, const char* json)
{
    if (!device)
        return -4;
    return dev(device)->ptz_operation(json);
}
int onvif_capture_picture_from_device(void* device, const char* json)
{
    if (!device)
        return -4;
    return dev(device)->capture_picture_from_device(json);
}
int onvif_query_param(void* device, const char* json, char* buffer, int size)
{
    if (!device)
        return -4;
    return dev(device)->query_param(json, buffer, size);
}
int onvif_set_param(void* device, const char* json, const char* data)
{
    if (!device)
        return -4;
    return dev(device)->set_param(json, data);
}
int onvif_get_device_pages(void* device, char* buffer, int size)
{
    if (!device)
        return -4;
    return dev(device)->get_device_pages(buffer, size);
}
int onvif_get_service_pages(void* device, char* buffer, int size)
{
    if (!device)
        return -4;
    return dev(device)->get_service_pages(buffer, size);
}
int onvif_alarm_subcribe(void* device, int on)
{
    if (!device)
        return -4;
    return dev(device)->alarm_subcribe(on != 0);
}

} // extern "C"
