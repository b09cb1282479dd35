/*
 * The maker's backend as the vendor dispatch reaches it (vendor 0, and vendor
 * 3 for file and play times). Each function takes the arguments of the qt_
 * function of the same name after the vendor, except where noted. The device
 * handle is the backend's device object; session handles are its session
 * objects. Results: 0 success, -1 failure, -3 a request that is not JSON,
 * -4 no device (null handle), -5 no session, -6 a reply that is empty or does
 * not fit the buffer; further codes belong to single operations.
 *
 * Records and callbacks are those of qt_sdk_wrapper.h.
 */
#pragma once

#include "qt_backend.h"

extern "C" {

int zt_search_device(const char* json, qt_status_callback callback, void* user);
/* Stops the running range searches (a broadcast search ends by itself). */
int zt_search_device_stop(void);
void* zt_create_device(void);
int zt_destroy_device(void* device);
/* qt_device_login and qt_device_login_ex both end here. */
int zt_device_login_ex(const device_login_param* param);
/* The short login form: no binary report callback. */
int zt_device_login(void* device, const char* json, qt_status_callback status_callback,
                    qt_json_report_callback report_callback, void* user);
int zt_device_logout(void* device);
int zt_get_login_rsp(void* device, char* buffer, int size);
int zt_get_device_type(void* device);
int zt_get_channel_number(void* device);
int zt_get_analogy_channel_number(void* device);
void* zt_start_preview(const _preview_param_* param);
int zt_stop_preview(void* session);
int zt_open_sound(void* session);
int zt_close_sound(void* session);
int zt_set_volume(void* session, int volume);
int zt_start_record(void* session, const char* json);
/* The recording's times are discarded. */
int zt_stop_record(void* session);
/* qt_stop_record ends here. */
int zt_stop_record_ex(void* session, record_ex_param* record);
int zt_record_clock_shift(void* session, int64_t* shift_us);
int zt_capture_picture(void* session, const char* json);
int zt_switch_stream_type(void* session, const char* json);
/* Moves a playing live session to another native view; the stream goes on. */
int zt_set_preview_view(void* session, void* view);
int zt_ptz_control(void* device, const char* json);

void* zt_search_record_by_month(void* device, const char* json, qt_status_callback callback, void* user);
void* zt_search_record_by_day(void* device, const char* json, qt_status_callback callback, void* user);
int zt_stop_search_record(void* session);
void* zt_start_download_by_file(void* device, const char* json, qt_status_callback callback, void* user);
void* zt_start_download_by_time(void* device, const char* json, qt_status_callback callback, void* user);
int zt_stop_download(void* session);
void* zt_start_local_playback(const _local_playback_param_* param);
void* zt_start_remote_playback(const remote_playback_param* param);
int zt_stop_playback(void* session);
int zt_get_volume(void* session);
int zt_seek_by_time(void* session, const char* json);
int zt_set_play_mode(void* session, const char* json);

int zt_capture_picture_from_device(void* device, const char* json);
int zt_query_param(void* device, const char* request, char* buffer, int size);
int zt_set_param(void* device, const char* request, const char* data);
int zt_set_color(void* session, const zt_color* color);
int zt_draw_rect(void* session, const zt_rect* rects, int count);
int zt_adjust_render_frame_rect(void* session, const zt_rect* rect);

int zt_get_file_time(const char* path, char* buffer, int size);
int zt_get_current_time(void* session, char* buffer, int size);
int64_t zt_get_current_time_millisecond(void* session);
int zt_send_simple_command(void* device, const simple_command_param* param);

int zt_sdk_wrapper_init(const char* json);
int zt_sdk_wrapper_uninit(const char* json);
int zt_init_log(const char* json);
int zt_init_log_ex(const init_log_ex_param* param);
int zt_modify_device(const char* json);
int zt_has_authority(void* device, const char* name);
int zt_has_ability(void* device, const char* name);
int64_t zt_get_decoded_frame(void* session, bool* ok);
void* zt_start_sync_playback(const sync_playback_param* param);
int zt_set_mute_on(void* session);
int zt_set_mute_off(void* session);
int zt_capture_picture_to_buf(void* session, capture_picture_buf_param* param);
int zt_get_file_key_frame_count(const char* path);
int zt_seek_by_key_frame_index(void* session, int index);
int zt_set_video_proportion(void* session, const char* json);
int zt_set_fishsye_mode(void* session, ztFISHEYE_COMB_TYPE_E mode);
int zt_fisheye_mouse_control(void* session, const char* json);
int zt_fisheye_ptz_control(void* session, const char* json);
void* zt_window_in_zoom_status(void* session);
void* zt_start_talk_to_device(void* device, const char* json, qt_status_callback callback, void* user);
void* zt_start_talk_to_channel(void* device, const char* json, qt_status_callback callback, void* user);
int zt_stop_talk(void* session);
void* zt_start_convert_file(const char* json, qt_status_callback callback, void* user);
int zt_stop_convert_file(void* handle);
int zt_remote_test(void* device, unsigned type, const char* json, qt_remote_test_callback callback, void* user);
void* zt_start_playback_thumbnails(void* device, const char* json, qt_status_callback callback, void* user);
int zt_stop_playback_thumbnails(void* handle);
void* zt_start_local_playback_thumbnails(const char* json, qt_thumbnail_picture_callback callback, void* user);
int zt_input_local_playback_time(void* handle, uint64_t time);
int zt_stop_local_playback_thumbnails(void* handle);
int zt_destroy_p2p_resource_enter_background(void);
void* zt_start_human_face_alarm_report(const human_face_alarm_report_param* param);
int zt_stop_human_face_alarm_report(void* session);
void* zt_start_human_face_param(const human_face_param* param);
int zt_send_human_face_param(void* session, const char* data, int length);
int zt_stop_human_face_param(void* session);
int zt_reset_connection(void* device);
int zt_draw_line(void* session, const zt_rect* lines, int count);
int zt_draw_solid_rect(void* session, const zt_rect* rects, int count, float alpha);
int zt_draw_hollow_circle(void* session, const zt_rect* rects, int count);
int zt_draw_text(void* session, const char* text, const zt_rect* rect);
void* zt_upload_picture_from_memory(void* session, const char* bytes, int length);
int zt_delete_picture(void* session, void* picture);
int zt_draw_picture(void* session, void* picture, const zt_rect* rect, float alpha);
int zt_get_frame_width_and_height(void* session, int* width, int* height);
void* zt_start_upgrade(void* device, const char* json, qt_upgrade_callback callback, void* user);
int zt_stop_upgrade(void* handle);
void* zt_start_async_query_json(void* device, const async_query_json_param* param);
void* zt_start_async_set_json(void* device, const async_set_json_param* param);
int zt_stop_async_json(void* device, void* request);
int zt_manual_switch_record(void* session, const char* json);
int zt_cms_register_callback(void* device, const cms_register_callback_param* param);
void* zt_start_p2p_tunnel(const char* json, qt_status_callback callback, void* user);
int zt_stop_p2p_tunnel(void* handle);
void* zt_start_http_client(const http_client_param* param);
int zt_stop_http_client(void* handle);
int zt_clear_resources_shortage(void);
/* {"frame rate": n, "bit rate": n} of the shown and of the received frames. */
int zt_get_stream_info(void* session, char* buffer, int size);
int zt_get_net_stream_info(void* session, char* buffer, int size);
/* PTZ of the newer command set (zoom, focus and lens only). */
int zt_new_ptz_control(void* device, const char* json);
/* Families whose sessions are not built yet: failure values. */
int zt_sync_playback_add_session(void* sync, void* session);
int zt_sync_playback_del_session(void* sync, void* session);
void* zt_start_playback_thumbnails_index(void* device, const char* json, qt_status_callback callback, void* user);
int zt_delete_playback_thumbnails(void* session, const char* json);
/* P2P status and resources: {"p2p id", "p2p type", "time out"}; -14 for a
 * missing member or callback; the network SDK answers the rest with -1. */
int zt_check_p2p_status(const char* json, qt_status_callback callback, void* user);
int zt_init_p2p_resource_manual(const char* json);
int zt_register_p2p_process_callback(qt_status_callback callback, void* user);
int zt_enable_tutk_many_connection(int on);

} /* extern "C" */

// The maker's table of the vendor dispatch: every slot but the ONVIF pages.
constexpr qt_backend make_zt_backend()
{
    qt_backend b;
    b.search_device = zt_search_device;
    b.search_device_stop = zt_search_device_stop;
    b.create_device = zt_create_device;
    b.destroy_device = zt_destroy_device;
    b.device_login_ex = zt_device_login_ex;
    b.device_logout = zt_device_logout;
    b.get_login_rsp = zt_get_login_rsp;
    b.get_device_type = zt_get_device_type;
    b.get_channel_number = zt_get_channel_number;
    b.get_analogy_channel_number = zt_get_analogy_channel_number;
    b.start_preview = zt_start_preview;
    b.stop_preview = zt_stop_preview;
    b.open_sound = zt_open_sound;
    b.close_sound = zt_close_sound;
    b.set_volume = zt_set_volume;
    b.start_record = zt_start_record;
    b.stop_record = zt_stop_record_ex;
    b.record_clock_shift = zt_record_clock_shift;
    b.capture_picture = zt_capture_picture;
    b.switch_stream_type = zt_switch_stream_type;
    b.set_preview_view = zt_set_preview_view;
    b.ptz_control = zt_ptz_control;
    b.search_record_by_month = zt_search_record_by_month;
    b.search_record_by_day = zt_search_record_by_day;
    b.stop_search_record = zt_stop_search_record;
    b.start_download_by_file = zt_start_download_by_file;
    b.start_download_by_time = zt_start_download_by_time;
    b.stop_download = zt_stop_download;
    b.start_local_playback = zt_start_local_playback;
    b.start_remote_playback = zt_start_remote_playback;
    b.stop_playback = zt_stop_playback;
    b.get_volume = zt_get_volume;
    b.seek_by_time = zt_seek_by_time;
    b.set_play_mode = zt_set_play_mode;
    b.capture_picture_from_device = zt_capture_picture_from_device;
    b.query_param = zt_query_param;
    b.set_param = zt_set_param;
    b.set_color = zt_set_color;
    b.draw_rect = zt_draw_rect;
    b.adjust_render_frame_rect = zt_adjust_render_frame_rect;
    b.get_file_time = zt_get_file_time;
    b.get_current_time = zt_get_current_time;
    b.get_current_time_millisecond = zt_get_current_time_millisecond;
    b.send_simple_command = zt_send_simple_command;
    b.sdk_wrapper_init = zt_sdk_wrapper_init;
    b.sdk_wrapper_uninit = zt_sdk_wrapper_uninit;
    b.init_log = zt_init_log;
    b.init_log_ex = zt_init_log_ex;
    b.modify_device = zt_modify_device;
    b.has_authority = zt_has_authority;
    b.has_ability = zt_has_ability;
    b.get_decoded_frame = zt_get_decoded_frame;
    b.start_sync_playback = zt_start_sync_playback;
    b.set_mute_on = zt_set_mute_on;
    b.set_mute_off = zt_set_mute_off;
    b.capture_picture_to_buf = zt_capture_picture_to_buf;
    b.get_file_key_frame_count = zt_get_file_key_frame_count;
    b.seek_by_key_frame_index = zt_seek_by_key_frame_index;
    b.set_video_proportion = zt_set_video_proportion;
    b.set_fishsye_mode = zt_set_fishsye_mode;
    b.fisheye_mouse_control = zt_fisheye_mouse_control;
    b.fisheye_ptz_control = zt_fisheye_ptz_control;
    b.window_in_zoom_status = zt_window_in_zoom_status;
    b.start_talk_to_device = zt_start_talk_to_device;
    b.start_talk_to_channel = zt_start_talk_to_channel;
    b.stop_talk = zt_stop_talk;
    b.start_convert_file = zt_start_convert_file;
    b.stop_convert_file = zt_stop_convert_file;
    b.remote_test = zt_remote_test;
    b.start_playback_thumbnails = zt_start_playback_thumbnails;
    b.stop_playback_thumbnails = zt_stop_playback_thumbnails;
    b.start_local_playback_thumbnails = zt_start_local_playback_thumbnails;
    b.input_local_playback_time = zt_input_local_playback_time;
    b.stop_local_playback_thumbnails = zt_stop_local_playback_thumbnails;
    b.destroy_p2p_resource_enter_background = zt_destroy_p2p_resource_enter_background;
    b.start_human_face_alarm_report = zt_start_human_face_alarm_report;
    b.stop_human_face_alarm_report = zt_stop_human_face_alarm_report;
    b.start_human_face_param = zt_start_human_face_param;
    b.send_human_face_param = zt_send_human_face_param;
    b.stop_human_face_param = zt_stop_human_face_param;
    b.reset_connection = zt_reset_connection;
    b.draw_line = zt_draw_line;
    b.draw_solid_rect = zt_draw_solid_rect;
    b.draw_hollow_circle = zt_draw_hollow_circle;
    b.draw_text = zt_draw_text;
    b.upload_picture_from_memory = zt_upload_picture_from_memory;
    b.delete_picture = zt_delete_picture;
    b.draw_picture = zt_draw_picture;
    b.get_frame_width_and_height = zt_get_frame_width_and_height;
    b.start_upgrade = zt_start_upgrade;
    b.stop_upgrade = zt_stop_upgrade;
    b.start_async_query_json = zt_start_async_query_json;
    b.start_async_set_json = zt_start_async_set_json;
    b.stop_async_json = zt_stop_async_json;
    b.manual_switch_record = zt_manual_switch_record;
    b.cms_register_callback = zt_cms_register_callback;
    b.start_p2p_tunnel = zt_start_p2p_tunnel;
    b.stop_p2p_tunnel = zt_stop_p2p_tunnel;
    b.start_http_client = zt_start_http_client;
    b.stop_http_client = zt_stop_http_client;
    b.clear_resources_shortage = zt_clear_resources_shortage;
    return b;
}
inline constexpr qt_backend zt_backend = make_zt_backend();
