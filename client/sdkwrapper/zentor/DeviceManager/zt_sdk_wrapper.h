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

#include "qt_sdk_wrapper.h"

extern "C" {

int zt_search_device(const char* json, qt_status_callback callback, void* user);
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
/* Families whose sessions are not built yet: failure values. */
int zt_new_ptz_control(void* device, const char* json);
int zt_sync_playback_add_session(void* sync, void* session);
int zt_sync_playback_del_session(void* sync, void* session);
void* zt_start_playback_thumbnails_index(void* device, const char* json, qt_status_callback callback, void* user);
int zt_delete_playback_thumbnails(void* session, const char* json);

} /* extern "C" */
