/*
 * Entry points of the ONVIF devices (vendor 3) as the vendor dispatch reaches
 * them: device-level calls take the ONVIF device handle (-4 when null),
 * session-level calls the ONVIF stream session (-5 when null). The parameter
 * page calls of the dispatch (qt_query_param_config, qt_set_param_config,
 * qt_get_service_config) end in onvif_query_param, onvif_set_param and
 * onvif_get_service_pages. File and play times of ONVIF recordings are read
 * by the maker's backend, not here.
 */
#pragma once

#include "qt_backend.h"
#include "zt_sdk_wrapper.h" // file and play times

extern "C" {

int onvif_search_device_start(const char* json, qt_status_callback callback, void* user);
int onvif_search_device_stop(void);
void* onvif_create_device(void);
int onvif_destroy_device(void* device);
int onvif_device_login(const device_login_param* param);
int onvif_device_logout(void* device);
int onvif_get_login_rsp(void* device, char* buffer, int size);
int onvif_get_device_type(void* device);
int onvif_get_channel_number(void* device);
int onvif_get_analogy_channel_number(void* device);
void* onvif_start_preview(const _preview_param_* param);
int onvif_stop_preview(void* session);
int onvif_open_sound(void* session);
int onvif_close_sound(void* session);
int onvif_set_volume(void* session, int volume);
int onvif_start_record(void* session, const char* json);
int onvif_stop_record(void* session, record_ex_param* record);
int onvif_record_clock_shift(void* session, int64_t* shift_us);
int onvif_capture_picture(void* session, const char* json);
int onvif_switch_stream_type(void* session, const char* json);
int onvif_ptz_control(void* device, const char* json);
int onvif_capture_picture_from_device(void* device, const char* json);
int onvif_query_param(void* device, const char* json, char* buffer, int size);
int onvif_set_param(void* device, const char* json, const char* data);
int onvif_set_color(void* session, const zt_color* color);
int onvif_draw_rect(void* session, const zt_rect* rects, int count);
int onvif_adjust_render_frame_rect(void* session, const zt_rect* rect);
int onvif_get_service_pages(void* device, char* buffer, int size);
/* Not reached by the dispatch. */
int onvif_get_device_pages(void* device, char* buffer, int size);
int onvif_alarm_subcribe(void* device, int on);
int onvif_get_volume(void* session);
int onvif_seek_by_time(void* session, const char* json);
int onvif_set_play_mode(void* session, const char* json);
int onvif_get_file_time(const char* path, char* buffer, int size);
int onvif_get_current_time(void* session, char* buffer, int size);

} /* extern "C" */

// The ONVIF table of the vendor dispatch.

constexpr qt_backend make_onvif_backend()
{
    qt_backend b;
    b.search_device = onvif_search_device_start;
    b.create_device = onvif_create_device;
    b.destroy_device = onvif_destroy_device;
    b.device_login_ex = onvif_device_login;
    b.device_logout = onvif_device_logout;
    b.get_login_rsp = onvif_get_login_rsp;
    b.get_device_type = onvif_get_device_type;
    b.get_channel_number = onvif_get_channel_number;
    b.get_analogy_channel_number = onvif_get_analogy_channel_number;
    b.start_preview = onvif_start_preview;
    b.stop_preview = onvif_stop_preview;
    b.open_sound = onvif_open_sound;
    b.close_sound = onvif_close_sound;
    b.set_volume = onvif_set_volume;
    b.start_record = onvif_start_record;
    b.stop_record = onvif_stop_record;
    b.record_clock_shift = onvif_record_clock_shift;
    b.capture_picture = onvif_capture_picture;
    b.switch_stream_type = onvif_switch_stream_type;
    b.ptz_control = onvif_ptz_control;
    b.capture_picture_from_device = onvif_capture_picture_from_device;
    b.query_param = onvif_query_param;
    b.set_param = onvif_set_param;
    b.set_color = onvif_set_color;
    b.draw_rect = onvif_draw_rect;
    b.adjust_render_frame_rect = onvif_adjust_render_frame_rect;
    // Recordings of ONVIF streams are the maker player's files.
    b.get_file_time = zt_get_file_time;
    b.get_current_time = zt_get_current_time;
    b.search_device_stop = onvif_search_device_stop;
    b.query_param_config = onvif_query_param;
    b.set_param_config = onvif_set_param;
    b.get_service_config = onvif_get_service_pages;
    return b;
}
inline constexpr qt_backend onvif_backend = make_onvif_backend();
