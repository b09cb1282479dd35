/*
 * Entry points of the Dahua devices (vendor 2). There is no Dahua
 * SDK behind them: every function ignores its arguments, calls no callback
 * and answers a failure: null for a device or session handle, 0 for the
 * next-file move and the play time in milliseconds, -1 for everything else. A device of this
 * vendor therefore never logs in and never opens a session.
 */
#pragma once

#include "qt_sdk_wrapper.h"

extern "C" {

int dh_search_device_start(const char* json, qt_status_callback callback, void* user);
int dh_search_device_stop(void);
void* dh_create_device(void);
int dh_destroy_device(void* device);
int dh_device_login(const device_login_param* param);
int dh_device_logout(void* device);
int dh_get_login_rsp(void* device, char* buffer, int size);
int dh_get_device_type(void* device);
int dh_get_channel_number(void* device);
int dh_get_analogy_channel_number(void* device);
void* dh_start_preview(const _preview_param_* param);
int dh_stop_preview(void* session);
void* dh_search_record_by_month(void* device, const char* json, qt_status_callback callback, void* user);
void* dh_search_record_by_day(void* device, const char* json, qt_status_callback callback, void* user);
int dh_stop_search_record(void* session);
void* dh_start_download_by_file(void* device, const char* json, qt_status_callback callback, void* user);
void* dh_start_download_by_time(void* device, const char* json, qt_status_callback callback, void* user);
int dh_stop_download(void* session);
void* dh_start_local_playback(const _local_playback_param_* param);
void* dh_start_remote_playback(const remote_playback_param* param);
int dh_stop_playback(void* session);
int dh_open_sound(void* session);
int dh_close_sound(void* session);
int dh_set_volume(void* session, int volume);
int dh_get_volume(void* session);
int dh_start_record(void* session, const char* json);
int dh_stop_record(void* session);
int dh_capture_picture(void* session, const char* json);
int dh_get_file_time(const char* path, char* buffer, int size);
int dh_get_current_time(void* session, char* buffer, int size);
int dh_seek_by_time(void* session, const char* json);
int dh_switch_stream_type(void* session, const char* json);
int dh_set_play_mode(void* session, const char* json);
int dh_ptz_control(void* device, const char* json);
/* Moves a local playback to its next file: always 0. */
int dh_localplay_nextfile(void* session);
/* Always 0. */
int64_t dh_get_current_time_millisecond(void* session);

} /* extern "C" */
