// The vendor dispatch: picks the backend by vendor and passes the arguments
// on unchanged (see qt_sdk_wrapper.h for what each vendor serves).
#include "qt_sdk_wrapper.h"

#include "dh_sdk_wrapper.h"
#include "hik_sdk_wrapper.h"
#include "onvif_sdk_wrapper.h"
#include "zt_sdk_wrapper.h"

#include <cstring>

extern "C" {

int qt_search_device(VendorType vendor, const char* json, qt_status_callback callback, void* user)
{
    switch (vendor) {
    case VendorType_ZT:
        return zt_search_device(json, callback, user);
    case VendorType_HIK:
        return hik_search_device_start(json, callback, user);
    case VendorType_DH:
        return dh_search_device_start(json, callback, user);
    case VendorType_ONVIF:
        return onvif_search_device_start(json, callback, user);
    default:
        return -1;
    }
}

void* qt_create_device(VendorType vendor)
{
    switch (vendor) {
    case VendorType_ZT:
        return zt_create_device();
    case VendorType_HIK:
        return hik_create_device();
    case VendorType_DH:
        return dh_create_device();
    case VendorType_ONVIF:
        return onvif_create_device();
    default:
        return nullptr;
    }
}

int qt_destroy_device(VendorType vendor, void* device)
{
    switch (vendor) {
    case VendorType_ZT:
        return zt_destroy_device(device);
    case VendorType_HIK:
        return hik_destroy_device(device);
    case VendorType_DH:
        return dh_destroy_device(device);
    case VendorType_ONVIF:
        return onvif_destroy_device(device);
    default:
        return -1;
    }
}

int qt_device_login(VendorType vendor, void* device, const char* json, qt_status_callback status_callback, qt_json_report_callback json_report_callback, qt_binary_report_callback binary_report_callback, void* user)
{
    device_login_param param;
    std::memset(&param, 0, sizeof(param));
    param.device = device;
    param.json = json;
    param.status_callback = status_callback;
    param.json_report_callback = json_report_callback;
    param.binary_report_callback = binary_report_callback;
    param.user = user;
    return qt_device_login_ex(vendor, &param);
}

int qt_device_login_ex(VendorType vendor, const device_login_param* param)
{
    switch (vendor) {
    case VendorType_ZT:
        return zt_device_login_ex(param);
    case VendorType_HIK:
        return hik_device_login(param);
    case VendorType_DH:
        return dh_device_login(param);
    case VendorType_ONVIF:
        return onvif_device_login(param);
    default:
        return -1;
    }
}

int qt_device_logout(VendorType vendor, void* device)
{
    switch (vendor) {
    case VendorType_ZT:
        return zt_device_logout(device);
    case VendorType_HIK:
        return hik_device_logout(device);
    case VendorType_DH:
        return dh_device_logout(device);
    case VendorType_ONVIF:
        return onvif_device_logout(device);
    default:
        return -1;
    }
}

int qt_get_login_rsp(VendorType vendor, void* device, char* buffer, int size)
{
    switch (vendor) {
    case VendorType_ZT:
        return zt_get_login_rsp(device, buffer, size);
    case VendorType_HIK:
        return hik_get_login_rsp(device, buffer, size);
    case VendorType_DH:
        return dh_get_login_rsp(device, buffer, size);
    case VendorType_ONVIF:
        return onvif_get_login_rsp(device, buffer, size);
    default:
        return -1;
    }
}

int qt_get_device_type(VendorType vendor, void* device)
{
    switch (vendor) {
    case VendorType_ZT:
        return zt_get_device_type(device);
    case VendorType_HIK:
        return hik_get_device_type(device);
    case VendorType_DH:
        return dh_get_device_type(device);
    case VendorType_ONVIF:
        return onvif_get_device_type(device);
    default:
        return -1;
    }
}

int qt_get_channel_number(VendorType vendor, void* device)
{
    switch (vendor) {
    case VendorType_ZT:
        return zt_get_channel_number(device);
    case VendorType_HIK:
        return hik_get_channel_number(device);
    case VendorType_DH:
        return dh_get_channel_number(device);
    case VendorType_ONVIF:
        return onvif_get_channel_number(device);
    default:
        return -1;
    }
}

int qt_get_analogy_channel_number(VendorType vendor, void* device)
{
    switch (vendor) {
    case VendorType_ZT:
        return zt_get_analogy_channel_number(device);
    case VendorType_HIK:
        return hik_get_analogy_channel_number(device);
    case VendorType_DH:
        return dh_get_analogy_channel_number(device);
    case VendorType_ONVIF:
        return onvif_get_analogy_channel_number(device);
    default:
        return -1;
    }
}

void* qt_start_preview(VendorType vendor, const _preview_param_* param)
{
    switch (vendor) {
    case VendorType_ZT:
        return zt_start_preview(param);
    case VendorType_HIK:
        return hik_start_preview(param);
    case VendorType_DH:
        return dh_start_preview(param);
    case VendorType_ONVIF:
        return onvif_start_preview(param);
    default:
        return nullptr;
    }
}

int qt_stop_preview(VendorType vendor, void* session)
{
    switch (vendor) {
    case VendorType_ZT:
        return zt_stop_preview(session);
    case VendorType_HIK:
        return hik_stop_preview(session);
    case VendorType_DH:
        return dh_stop_preview(session);
    case VendorType_ONVIF:
        return onvif_stop_preview(session);
    default:
        return -1;
    }
}

int qt_open_sound(VendorType vendor, void* session)
{
    switch (vendor) {
    case VendorType_ZT:
        return zt_open_sound(session);
    case VendorType_HIK:
        return hik_open_sound(session);
    case VendorType_DH:
        return dh_open_sound(session);
    case VendorType_ONVIF:
        return onvif_open_sound(session);
    default:
        return -1;
    }
}

int qt_close_sound(VendorType vendor, void* session)
{
    switch (vendor) {
    case VendorType_ZT:
        return zt_close_sound(session);
    case VendorType_HIK:
        return hik_close_sound(session);
    case VendorType_DH:
        return dh_close_sound(session);
    case VendorType_ONVIF:
        return onvif_close_sound(session);
    default:
        return -1;
    }
}

int qt_set_volume(VendorType vendor, void* session, int volume)
{
    switch (vendor) {
    case VendorType_ZT:
        return zt_set_volume(session, volume);
    case VendorType_HIK:
        return hik_set_volume(session, volume);
    case VendorType_DH:
        return dh_set_volume(session, volume);
    case VendorType_ONVIF:
        return onvif_set_volume(session, volume);
    default:
        return -1;
    }
}

int qt_start_record(VendorType vendor, void* session, const char* json)
{
    switch (vendor) {
    case VendorType_ZT:
        return zt_start_record(session, json);
    case VendorType_HIK:
        return hik_start_record(session, json);
    case VendorType_DH:
        return dh_start_record(session, json);
    case VendorType_ONVIF:
        return onvif_start_record(session, json);
    default:
        return -1;
    }
}

int qt_stop_record(VendorType vendor, void* session, record_ex_param* record)
{
    switch (vendor) {
    case VendorType_ZT:
        return zt_stop_record_ex(session, record);
    case VendorType_HIK:
        return hik_stop_record(session);
    case VendorType_DH:
        return dh_stop_record(session);
    case VendorType_ONVIF:
        return onvif_stop_record(session, record);
    default:
        return -1;
    }
}

int qt_capture_picture(VendorType vendor, void* session, const char* json)
{
    switch (vendor) {
    case VendorType_ZT:
        return zt_capture_picture(session, json);
    case VendorType_HIK:
        return hik_capture_picture(session, json);
    case VendorType_DH:
        return dh_capture_picture(session, json);
    case VendorType_ONVIF:
        return onvif_capture_picture(session, json);
    default:
        return -1;
    }
}

int qt_switch_stream_type(VendorType vendor, void* session, const char* json)
{
    switch (vendor) {
    case VendorType_ZT:
        return zt_switch_stream_type(session, json);
    case VendorType_HIK:
        return hik_switch_stream_type(session, json);
    case VendorType_DH:
        return dh_switch_stream_type(session, json);
    case VendorType_ONVIF:
        return onvif_switch_stream_type(session, json);
    default:
        return -1;
    }
}

int qt_set_preview_view(VendorType vendor, void* session, void* view)
{
    switch (vendor) {
    case VendorType_ZT:
        return zt_set_preview_view(session, view);
    default:
        return -1;
    }
}

int qt_ptz_control(VendorType vendor, void* device, const char* json)
{
    switch (vendor) {
    case VendorType_ZT:
        return zt_ptz_control(device, json);
    case VendorType_HIK:
        return hik_ptz_control(device, json);
    case VendorType_DH:
        return dh_ptz_control(device, json);
    case VendorType_ONVIF:
        return onvif_ptz_control(device, json);
    default:
        return -1;
    }
}

void* qt_search_record_by_month(VendorType vendor, void* device, const char* json, qt_status_callback callback, void* user)
{
    switch (vendor) {
    case VendorType_ZT:
        return zt_search_record_by_month(device, json, callback, user);
    case VendorType_HIK:
        return hik_search_record_by_month(device, json, callback, user);
    case VendorType_DH:
        return dh_search_record_by_month(device, json, callback, user);
    default:
        return nullptr;
    }
}

void* qt_search_record_by_day(VendorType vendor, void* device, const char* json, qt_status_callback callback, void* user)
{
    switch (vendor) {
    case VendorType_ZT:
        return zt_search_record_by_day(device, json, callback, user);
    case VendorType_HIK:
        return hik_search_record_by_day(device, json, callback, user);
    case VendorType_DH:
        return dh_search_record_by_day(device, json, callback, user);
    default:
        return nullptr;
    }
}

int qt_stop_search_record(VendorType vendor, void* session)
{
    switch (vendor) {
    case VendorType_ZT:
        return zt_stop_search_record(session);
    case VendorType_HIK:
        return hik_stop_search_record(session);
    case VendorType_DH:
        return dh_stop_search_record(session);
    default:
        return -1;
    }
}

void* qt_start_download_by_file(VendorType vendor, void* device, const char* json, qt_status_callback callback, void* user)
{
    switch (vendor) {
    case VendorType_ZT:
        return zt_start_download_by_file(device, json, callback, user);
    case VendorType_HIK:
        return hik_start_download_by_file(device, json, callback, user);
    case VendorType_DH:
        return dh_start_download_by_file(device, json, callback, user);
    default:
        return nullptr;
    }
}

void* qt_start_download_by_time(VendorType vendor, void* device, const char* json, qt_status_callback callback, void* user)
{
    switch (vendor) {
    case VendorType_ZT:
        return zt_start_download_by_time(device, json, callback, user);
    case VendorType_HIK:
        return hik_start_download_by_time(device, json, callback, user);
    case VendorType_DH:
        return dh_start_download_by_time(device, json, callback, user);
    default:
        return nullptr;
    }
}

int qt_stop_download(VendorType vendor, void* session)
{
    switch (vendor) {
    case VendorType_ZT:
        return zt_stop_download(session);
    case VendorType_HIK:
        return hik_stop_download(session);
    case VendorType_DH:
        return dh_stop_download(session);
    default:
        return -1;
    }
}

void* qt_start_local_playback(VendorType vendor, const _local_playback_param_* param)
{
    switch (vendor) {
    case VendorType_ZT:
        return zt_start_local_playback(param);
    case VendorType_HIK:
        return hik_start_local_playback(param);
    case VendorType_DH:
        return dh_start_local_playback(param);
    default:
        return nullptr;
    }
}

void* qt_start_remote_playback(VendorType vendor, const remote_playback_param* param)
{
    switch (vendor) {
    case VendorType_ZT:
        return zt_start_remote_playback(param);
    case VendorType_HIK:
        return hik_start_remote_playback(param);
    case VendorType_DH:
        return dh_start_remote_playback(param);
    default:
        return nullptr;
    }
}

int qt_stop_playback(VendorType vendor, void* session)
{
    switch (vendor) {
    case VendorType_ZT:
        return zt_stop_playback(session);
    case VendorType_HIK:
        return hik_stop_playback(session);
    case VendorType_DH:
        return dh_stop_playback(session);
    default:
        return -1;
    }
}

int qt_get_volume(VendorType vendor, void* session)
{
    switch (vendor) {
    case VendorType_ZT:
        return zt_get_volume(session);
    case VendorType_HIK:
        return hik_get_volume(session);
    case VendorType_DH:
        return dh_get_volume(session);
    default:
        return -1;
    }
}

int qt_seek_by_time(VendorType vendor, void* session, const char* json)
{
    switch (vendor) {
    case VendorType_ZT:
        return zt_seek_by_time(session, json);
    case VendorType_HIK:
        return hik_seek_by_time(session, json);
    case VendorType_DH:
        return dh_seek_by_time(session, json);
    default:
        return -1;
    }
}

int qt_set_play_mode(VendorType vendor, void* session, const char* json)
{
    switch (vendor) {
    case VendorType_ZT:
        return zt_set_play_mode(session, json);
    case VendorType_HIK:
        return hik_set_play_mode(session, json);
    case VendorType_DH:
        return dh_set_play_mode(session, json);
    default:
        return -1;
    }
}

int qt_capture_picture_from_device(VendorType vendor, void* device, const char* json)
{
    switch (vendor) {
    case VendorType_ZT:
        return zt_capture_picture_from_device(device, json);
    case VendorType_ONVIF:
        return onvif_capture_picture_from_device(device, json);
    default:
        return -1;
    }
}

int qt_query_param(VendorType vendor, void* device, const char* request, char* buffer, int size)
{
    switch (vendor) {
    case VendorType_ZT:
        return zt_query_param(device, request, buffer, size);
    case VendorType_ONVIF:
        return onvif_query_param(device, request, buffer, size);
    default:
        return -1;
    }
}

int qt_set_param(VendorType vendor, void* device, const char* request, const char* data)
{
    switch (vendor) {
    case VendorType_ZT:
        return zt_set_param(device, request, data);
    case VendorType_ONVIF:
        return onvif_set_param(device, request, data);
    default:
        return -1;
    }
}

int qt_set_color(VendorType vendor, void* session, const zt_color* color)
{
    switch (vendor) {
    case VendorType_ZT:
        return zt_set_color(session, color);
    case VendorType_ONVIF:
        return onvif_set_color(session, color);
    default:
        return -1;
    }
}

int qt_draw_rect(VendorType vendor, void* session, const zt_rect* rects, int count)
{
    switch (vendor) {
    case VendorType_ZT:
        return zt_draw_rect(session, rects, count);
    case VendorType_ONVIF:
        return onvif_draw_rect(session, rects, count);
    default:
        return -1;
    }
}

int qt_adjust_render_frame_rect(VendorType vendor, void* session, const zt_rect* rect)
{
    switch (vendor) {
    case VendorType_ZT:
        return zt_adjust_render_frame_rect(session, rect);
    case VendorType_ONVIF:
        return onvif_adjust_render_frame_rect(session, rect);
    default:
        return -1;
    }
}

int qt_get_file_time(VendorType vendor, const char* path, char* buffer, int size)
{
    switch (vendor) {
    case VendorType_ZT:
        return zt_get_file_time(path, buffer, size);
    case VendorType_HIK:
        return hik_get_file_time(path, buffer, size);
    case VendorType_DH:
        return dh_get_file_time(path, buffer, size);
    case VendorType_ONVIF:
        return zt_get_file_time(path, buffer, size);
    default:
        return -1;
    }
}

int qt_get_current_time(VendorType vendor, void* session, char* buffer, int size)
{
    switch (vendor) {
    case VendorType_ZT:
        return zt_get_current_time(session, buffer, size);
    case VendorType_HIK:
        return hik_get_current_time(session, buffer, size);
    case VendorType_DH:
        return dh_get_current_time(session, buffer, size);
    case VendorType_ONVIF:
        return zt_get_current_time(session, buffer, size);
    default:
        return -1;
    }
}

int qt_search_device_stop(VendorType vendor)
{
    switch (vendor) {
    case VendorType_HIK:
        return hik_search_device_stop();
    case VendorType_DH:
        return dh_search_device_stop();
    case VendorType_ONVIF:
        return onvif_search_device_stop();
    default:
        return -1;
    }
}

int64_t qt_get_current_time_millisecond(VendorType vendor, void* session)
{
    switch (vendor) {
    case VendorType_ZT:
        return zt_get_current_time_millisecond(session);
    case VendorType_DH:
        return dh_get_current_time_millisecond(session);
    default:
        return 0;
    }
}

int qt_send_simple_command(VendorType vendor, void* device, const simple_command_param* param)
{
    switch (vendor) {
    case VendorType_ZT:
        return zt_send_simple_command(device, param);
    case VendorType_HIK:
        return hik_send_simple_command(device, param);
    default:
        return -1;
    }
}

int qt_query_param_config(VendorType vendor, void* device, const char* json, char* buffer, int size)
{
    switch (vendor) {
    case VendorType_ONVIF:
        return onvif_query_param(device, json, buffer, size);
    default:
        return -1;
    }
}

int qt_set_param_config(VendorType vendor, void* device, const char* json, const char* data)
{
    switch (vendor) {
    case VendorType_ONVIF:
        return onvif_set_param(device, json, data);
    default:
        return -1;
    }
}

int qt_get_service_config(VendorType vendor, void* device, char* buffer, int size)
{
    switch (vendor) {
    case VendorType_ONVIF:
        return onvif_get_service_pages(device, buffer, size);
    default:
        return -1;
    }
}

int qt_sdk_wrapper_init(VendorType vendor, const char* json)
{
    switch (vendor) {
    case VendorType_ZT:
        return zt_sdk_wrapper_init(json);
    default:
        return -1;
    }
}

int qt_sdk_wrapper_uninit(VendorType vendor, const char* json)
{
    switch (vendor) {
    case VendorType_ZT:
        return zt_sdk_wrapper_uninit(json);
    default:
        return -1;
    }
}

int qt_init_log(VendorType vendor, const char* json)
{
    switch (vendor) {
    case VendorType_ZT:
        return zt_init_log(json);
    default:
        return -1;
    }
}

int qt_init_log_ex(VendorType vendor, const init_log_ex_param* param)
{
    switch (vendor) {
    case VendorType_ZT:
        return zt_init_log_ex(param);
    default:
        return -1;
    }
}

int qt_modify_device(VendorType vendor, const char* json)
{
    switch (vendor) {
    case VendorType_ZT:
        return zt_modify_device(json);
    default:
        return -1;
    }
}

int qt_has_authority(VendorType vendor, void* device, const char* name)
{
    switch (vendor) {
    case VendorType_ZT:
        return zt_has_authority(device, name);
    default:
        return 0;
    }
}

int qt_has_ability(VendorType vendor, void* device, const char* name)
{
    switch (vendor) {
    case VendorType_ZT:
        return zt_has_ability(device, name);
    default:
        return 0;
    }
}

int64_t qt_get_decoded_frame(VendorType vendor, void* session, bool* ok)
{
    switch (vendor) {
    case VendorType_ZT:
        return zt_get_decoded_frame(session, ok);
    default:
        return 0;
    }
}

void* qt_start_sync_playback(VendorType vendor, const sync_playback_param* param)
{
    switch (vendor) {
    case VendorType_ZT:
        return zt_start_sync_playback(param);
    default:
        return nullptr;
    }
}

int qt_set_mute_on(VendorType vendor, void* session)
{
    switch (vendor) {
    case VendorType_ZT:
        return zt_set_mute_on(session);
    default:
        return -1;
    }
}

int qt_set_mute_off(VendorType vendor, void* session)
{
    switch (vendor) {
    case VendorType_ZT:
        return zt_set_mute_off(session);
    default:
        return -1;
    }
}

int qt_capture_picture_to_buf(VendorType vendor, void* session, capture_picture_buf_param* param)
{
    switch (vendor) {
    case VendorType_ZT:
        return zt_capture_picture_to_buf(session, param);
    default:
        return -1;
    }
}

int qt_get_file_key_frame_count(VendorType vendor, const char* path)
{
    switch (vendor) {
    case VendorType_ZT:
        return zt_get_file_key_frame_count(path);
    default:
        return -1;
    }
}

int qt_seek_by_key_frame_index(VendorType vendor, void* session, int index)
{
    switch (vendor) {
    case VendorType_ZT:
        return zt_seek_by_key_frame_index(session, index);
    default:
        return -1;
    }
}

int qt_set_video_proportion(VendorType vendor, void* session, const char* json)
{
    switch (vendor) {
    case VendorType_ZT:
        return zt_set_video_proportion(session, json);
    default:
        return -1;
    }
}

int qt_set_fishsye_mode(VendorType vendor, void* session, ztFISHEYE_COMB_TYPE_E mode)
{
    switch (vendor) {
    case VendorType_ZT:
        return zt_set_fishsye_mode(session, mode);
    default:
        return -1;
    }
}

int qt_fisheye_mouse_control(VendorType vendor, void* session, const char* json)
{
    switch (vendor) {
    case VendorType_ZT:
        return zt_fisheye_mouse_control(session, json);
    default:
        return -1;
    }
}

int qt_fisheye_ptz_control(VendorType vendor, void* session, const char* json)
{
    switch (vendor) {
    case VendorType_ZT:
        return zt_fisheye_ptz_control(session, json);
    default:
        return -1;
    }
}

void* qt_window_in_zoom_status(VendorType vendor, void* session)
{
    switch (vendor) {
    case VendorType_ZT:
        return zt_window_in_zoom_status(session);
    default:
        return nullptr;
    }
}

void* qt_start_talk_to_device(VendorType vendor, void* device, const char* json, qt_status_callback callback, void* user)
{
    switch (vendor) {
    case VendorType_ZT:
        return zt_start_talk_to_device(device, json, callback, user);
    default:
        return nullptr;
    }
}

void* qt_start_talk_to_channel(VendorType vendor, void* device, const char* json, qt_status_callback callback, void* user)
{
    switch (vendor) {
    case VendorType_ZT:
        return zt_start_talk_to_channel(device, json, callback, user);
    default:
        return nullptr;
    }
}

int qt_stop_talk(VendorType vendor, void* session)
{
    switch (vendor) {
    case VendorType_ZT:
        return zt_stop_talk(session);
    default:
        return -1;
    }
}

void* qt_start_convert_file(VendorType vendor, const char* json, qt_status_callback callback, void* user)
{
    switch (vendor) {
    case VendorType_ZT:
        return zt_start_convert_file(json, callback, user);
    default:
        return nullptr;
    }
}

int qt_stop_convert_file(VendorType vendor, void* handle)
{
    switch (vendor) {
    case VendorType_ZT:
        return zt_stop_convert_file(handle);
    default:
        return -1;
    }
}

int qt_remote_test(VendorType vendor, void* device, unsigned type, const char* json, qt_remote_test_callback callback, void* user)
{
    switch (vendor) {
    case VendorType_ZT:
        return zt_remote_test(device, type, json, callback, user);
    default:
        return -1;
    }
}

void* qt_start_playback_thumbnails(VendorType vendor, void* device, const char* json, qt_status_callback callback, void* user)
{
    switch (vendor) {
    case VendorType_ZT:
        return zt_start_playback_thumbnails(device, json, callback, user);
    default:
        return nullptr;
    }
}

int qt_stop_playback_thumbnails(VendorType vendor, void* handle)
{
    switch (vendor) {
    case VendorType_ZT:
        return zt_stop_playback_thumbnails(handle);
    default:
        return -1;
    }
}

void* qt_start_local_playback_thumbnails(VendorType vendor, const char* json, qt_thumbnail_picture_callback callback, void* user)
{
    switch (vendor) {
    case VendorType_ZT:
        return zt_start_local_playback_thumbnails(json, callback, user);
    default:
        return nullptr;
    }
}

int qt_input_local_playback_time(VendorType vendor, void* handle, uint64_t time)
{
    switch (vendor) {
    case VendorType_ZT:
        return zt_input_local_playback_time(handle, time);
    default:
        return -1;
    }
}

int qt_stop_local_playback_thumbnails(VendorType vendor, void* handle)
{
    switch (vendor) {
    case VendorType_ZT:
        return zt_stop_local_playback_thumbnails(handle);
    default:
        return -1;
    }
}

int qt_destroy_p2p_resource_enter_background(VendorType vendor)
{
    switch (vendor) {
    case VendorType_ZT:
        return zt_destroy_p2p_resource_enter_background();
    default:
        return -1;
    }
}

void* qt_start_human_face_alarm_report(VendorType vendor, const human_face_alarm_report_param* param)
{
    switch (vendor) {
    case VendorType_ZT:
        return zt_start_human_face_alarm_report(param);
    default:
        return nullptr;
    }
}

int qt_stop_human_face_alarm_report(VendorType vendor, void* session)
{
    switch (vendor) {
    case VendorType_ZT:
        return zt_stop_human_face_alarm_report(session);
    default:
        return -1;
    }
}

void* qt_start_human_face_param(VendorType vendor, const human_face_param* param)
{
    switch (vendor) {
    case VendorType_ZT:
        return zt_start_human_face_param(param);
    default:
        return nullptr;
    }
}

int qt_send_human_face_param(VendorType vendor, void* session, const char* data, int length)
{
    switch (vendor) {
    case VendorType_ZT:
        return zt_send_human_face_param(session, data, length);
    default:
        return -1;
    }
}

int qt_stop_human_face_param(VendorType vendor, void* session)
{
    switch (vendor) {
    case VendorType_ZT:
        return zt_stop_human_face_param(session);
    default:
        return -1;
    }
}

int qt_reset_connection(VendorType vendor, void* device)
{
    switch (vendor) {
    case VendorType_ZT:
        return zt_reset_connection(device);
    default:
        return -1;
    }
}

int qt_draw_line(VendorType vendor, void* session, const zt_rect* lines, int count)
{
    switch (vendor) {
    case VendorType_ZT:
        return zt_draw_line(session, lines, count);
    default:
        return -1;
    }
}

int qt_draw_solid_rect(VendorType vendor, void* session, const zt_rect* rects, int count, float alpha)
{
    switch (vendor) {
    case VendorType_ZT:
        return zt_draw_solid_rect(session, rects, count, alpha);
    default:
        return -1;
    }
}

int qt_draw_hollow_circle(VendorType vendor, void* session, const zt_rect* rects, int count)
{
    switch (vendor) {
    case VendorType_ZT:
        return zt_draw_hollow_circle(session, rects, count);
    default:
        return -1;
    }
}

int qt_draw_text(VendorType vendor, void* session, const char* text, const zt_rect* rect)
{
    switch (vendor) {
    case VendorType_ZT:
        return zt_draw_text(session, text, rect);
    default:
        return -1;
    }
}

void* qt_upload_picture_from_memory(VendorType vendor, void* session, const char* bytes, int length)
{
    switch (vendor) {
    case VendorType_ZT:
        return zt_upload_picture_from_memory(session, bytes, length);
    default:
        return nullptr;
    }
}

int qt_delete_picture(VendorType vendor, void* session, void* picture)
{
    switch (vendor) {
    case VendorType_ZT:
        return zt_delete_picture(session, picture);
    default:
        return -1;
    }
}

int qt_draw_picture(VendorType vendor, void* session, void* picture, const zt_rect* rect, float alpha)
{
    switch (vendor) {
    case VendorType_ZT:
        return zt_draw_picture(session, picture, rect, alpha);
    default:
        return -1;
    }
}

int qt_get_frame_width_and_height(VendorType vendor, void* session, int* width, int* height)
{
    switch (vendor) {
    case VendorType_ZT:
        return zt_get_frame_width_and_height(session, width, height);
    default:
        return -1;
    }
}

void* qt_start_upgrade(VendorType vendor, void* device, const char* json, qt_upgrade_callback callback, void* user)
{
    switch (vendor) {
    case VendorType_ZT:
        return zt_start_upgrade(device, json, callback, user);
    default:
        return nullptr;
    }
}

int qt_stop_upgrade(VendorType vendor, void* handle)
{
    switch (vendor) {
    case VendorType_ZT:
        return zt_stop_upgrade(handle);
    default:
        return -1;
    }
}

void* qt_start_async_query_json(VendorType vendor, void* device, const async_query_json_param* param)
{
    switch (vendor) {
    case VendorType_ZT:
        return zt_start_async_query_json(device, param);
    default:
        return nullptr;
    }
}

void* qt_start_async_set_json(VendorType vendor, void* device, const async_set_json_param* param)
{
    switch (vendor) {
    case VendorType_ZT:
        return zt_start_async_set_json(device, param);
    default:
        return nullptr;
    }
}

int qt_stop_async_json(VendorType vendor, void* device, void* request)
{
    switch (vendor) {
    case VendorType_ZT:
        return zt_stop_async_json(device, request);
    default:
        return -1;
    }
}

int qt_manual_switch_record(VendorType vendor, void* session, const char* json)
{
    switch (vendor) {
    case VendorType_ZT:
        return zt_manual_switch_record(session, json);
    default:
        return -1;
    }
}

int qt_cms_register_callback(VendorType vendor, void* device, const cms_register_callback_param* param)
{
    switch (vendor) {
    case VendorType_ZT:
        return zt_cms_register_callback(device, param);
    default:
        return -1;
    }
}

void* qt_start_p2p_tunnel(VendorType vendor, const char* json, qt_status_callback callback, void* user)
{
    switch (vendor) {
    case VendorType_ZT:
        return zt_start_p2p_tunnel(json, callback, user);
    default:
        return nullptr;
    }
}

int qt_stop_p2p_tunnel(VendorType vendor, void* handle)
{
    switch (vendor) {
    case VendorType_ZT:
        return zt_stop_p2p_tunnel(handle);
    default:
        return -1;
    }
}

void* qt_start_http_client(VendorType vendor, const http_client_param* param)
{
    switch (vendor) {
    case VendorType_ZT:
        return zt_start_http_client(param);
    default:
        return nullptr;
    }
}

int qt_stop_http_client(VendorType vendor, void* handle)
{
    switch (vendor) {
    case VendorType_ZT:
        return zt_stop_http_client(handle);
    default:
        return -1;
    }
}

int qt_clear_resources_shortage(VendorType vendor)
{
    switch (vendor) {
    case VendorType_ZT:
        return zt_clear_resources_shortage();
    default:
        return -1;
    }
}

} // extern "C"
