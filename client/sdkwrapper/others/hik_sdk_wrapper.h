/*
 * Entry points of the Hikvision devices (vendor 1). There is no Hikvision
 * SDK behind them: every function ignores its arguments, calls no callback
 * and answers a failure: null for a device or session handle, 0 for the
 * next-file move, -1 for everything else. A device of this
 * vendor therefore never logs in and never opens a session.
 */
#pragma once

#include "qt_sdk_wrapper.h"

extern "C" {

int hik_search_device_start(const char* json, qt_status_callback callback, void* user);
int hik_search_device_stop(void);
void* hik_create_device(void);
int hik_destroy_device(void* device);
int hik_device_login(const device_login_param* param);
int hik_device_logout(void* device);
int hik_get_login_rsp(void* device, char* buffer, int size);
int hik_get_device_type(void* device);
int hik_get_channel_number(void* device);
int hik_get_analogy_channel_number(void* device);
void* hik_start_preview(const _preview_param_* param);
int hik_stop_preview(void* session);
void* hik_search_record_by_month(void* device, const char* json, qt_status_callback callback, void* user);
void* hik_search_record_by_day(void* device, const char* json, qt_status_callback callback, void* user);
int hik_stop_search_record(void* session);
void* hik_start_download_by_file(void* device, const char* json, qt_status_callback callback, void* user);
void* hik_start_download_by_time(void* device, const char* json, qt_status_callback callback, void* user);
int hik_stop_download(void* session);
void* hik_start_local_playback(const _local_playback_param_* param);
void* hik_start_remote_playback(const remote_playback_param* param);
int hik_stop_playback(void* session);
int hik_open_sound(void* session);
int hik_close_sound(void* session);
int hik_set_volume(void* session, int volume);
int hik_get_volume(void* session);
int hik_start_record(void* session, const char* json);
int hik_stop_record(void* session);
int hik_capture_picture(void* session, const char* json);
int hik_get_file_time(const char* path, char* buffer, int size);
int hik_get_current_time(void* session, char* buffer, int size);
int hik_seek_by_time(void* session, const char* json);
int hik_switch_stream_type(void* session, const char* json);
int hik_set_play_mode(void* session, const char* json);
int hik_ptz_control(void* device, const char* json);
/* Moves a local playback to its next file: always 0. */
int hik_localplay_nextfile(void* session);
int hik_send_simple_command(void* device, const simple_command_param* param);

} /* extern "C" */
