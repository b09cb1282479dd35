// Fixed failures of the Dahua entry points (see dh_sdk_wrapper.h).
#include "dh_sdk_wrapper.h"

extern "C" {

// Because -1 comes back without a call of the callback, a caller must take the return value as the
// end of the search: no status text follows.
int dh_search_device_start(const char* json, qt_status_callback callback, void* user) { return -1; }
int dh_search_device_stop(void) { return -1; }
// Null is the failure value for a handle. The int functions below that take a device answer the
// same for null as for another pointer, since none of them reads it.
void* dh_create_device(void) { return nullptr; }
int dh_destroy_device(void* device) { return -1; }
int dh_device_login(const device_login_param* param) { return -1; }
int dh_device_logout(void* device) { return -1; }
// The buffer is not written, not even with a terminating zero, so after the call it still holds
// what the caller had put there.
int dh_get_login_rsp(void* device, char* buffer, int size) { return -1; }
int dh_get_device_type(void* device) { return -1; }
// -1 keeps a refusal apart from a device with 0 channels; test it before using the result as a
// count.
int dh_get_channel_number(void* device) { return -1; }
int dh_get_analogy_channel_number(void* device) { return -1; }
void* dh_start_preview(const _preview_param_* param) { return nullptr; }
int dh_stop_preview(void* session) { return -1; }
void* dh_search_record_by_month(void* device, const char* json, qt_status_callback callback, void* user) { return nullptr; }
void* dh_search_record_by_day(void* device, const char* json, qt_status_callback callback, void* user) { return nullptr; }
int dh_stop_search_record(void* session) { return -1; }
void* dh_start_download_by_file(void* device, const char* json, qt_status_callback callback, void* user) { return nullptr; }
void* dh_start_download_by_time(void* device, const char* json, qt_status_callback callback, void* user) { return nullptr; }
int dh_stop_download(void* session) { return -1; }
void* dh_start_local_playback(const _local_playback_param_* param) { return nullptr; }
void* dh_start_remote_playback(const remote_playback_param* param) { return nullptr; }
int dh_stop_playback(void* session) { return -1; }
int dh_open_sound(void* session) { return -1; }
int dh_close_sound(void* session) { return -1; }
int dh_set_volume(void* session, int volume) { return -1; }
int dh_get_volume(void* session) { return -1; }
int dh_start_record(void* session, const char* json) { return -1; }
int dh_stop_record(void* session) { return -1; }
int dh_capture_picture(void* session, const char* json) { return -1; }
int dh_get_file_time(const char* path, char* buffer, int size) { return -1; }
int dh_get_current_time(void* session, char* buffer, int size) { return -1; }
int dh_seek_by_time(void* session, const char* json) { return -1; }
int dh_switch_stream_type(void* session, const char* json) { return -1; }
int dh_set_play_mode(void* session, const char* json) { return -1; }
int dh_ptz_control(void* device, const char* json) { return -1; }
int dh_localplay_nextfile(void* session) { return 0; }
// 0 can also be read as a time, so the value alone does not tell a refusal from a position at
// zero.
int64_t dh_get_current_time_millisecond(void* session) { return 0; }

} // extern "C"
