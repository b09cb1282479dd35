// Fixed failures of the Hikvision entry points (see hik_sdk_wrapper.h).
#include "hik_sdk_wrapper.h"

extern "C" {

// The json text is not parsed, so well-formed and malformed requests fail alike, and user is not
// handed back to anyone.
int hik_search_device_start(const char* json, qt_status_callback callback, void* user) { return -1; }
int hik_search_device_stop(void) { return -1; }
void* hik_create_device(void) { return nullptr; }
int hik_destroy_device(void* device) { return -1; }
// The record is not dereferenced: a null param gets the same -1 as a filled one, and none of the
// callbacks it carries is called.
int hik_device_login(const device_login_param* param) { return -1; }
int hik_device_logout(void* device) { return -1; }
int hik_get_login_rsp(void* device, char* buffer, int size) { return -1; }
int hik_get_device_type(void* device) { return -1; }
int hik_get_channel_number(void* device) { return -1; }
int hik_get_analogy_channel_number(void* device) { return -1; }
// The null result leaves the caller nothing to release; passing it on to hik_stop_preview is
// harmless and gives -1.
void* hik_start_preview(const _preview_param_* param) { return nullptr; }
int hik_stop_preview(void* session) { return -1; }
void* hik_search_record_by_month(void* device, const char* json, qt_status_callback callback, void* user) { return nullptr; }
void* hik_search_record_by_day(void* device, const char* json, qt_status_callback callback, void* user) { return nullptr; }
// This -1 does not mean that a running search refused to stop. Both search starts above return
// null, so there is none.
int hik_stop_search_record(void* session) { return -1; }
void* hik_start_download_by_file(void* device, const char* json, qt_status_callback callback, void* user) { return nullptr; }
void* hik_start_download_by_time(void* device, const char* json, qt_status_callback callback, void* user) { return nullptr; }
int hik_stop_download(void* session) { return -1; }
void* hik_start_local_playback(const _local_playback_param_* param) { return nullptr; }
void* hik_start_remote_playback(const remote_playback_param* param) { return nullptr; }
int hik_stop_playback(void* session) { return -1; }
int hik_open_sound(void* session) { return -1; }
int hik_close_sound(void* session) { return -1; }
int hik_set_volume(void* session, int volume) { return -1; }
// A failure and not a volume: test for -1 before showing or storing the result.
int hik_get_volume(void* session) { return -1; }
int hik_start_record(void* session, const char* json) { return -1; }
int hik_stop_record(void* session) { return -1; }
int hik_capture_picture(void* session, const char* json) { return -1; }
int hik_get_file_time(const char* path, char* buffer, int size) { return -1; }
// A caller that prints the buffer without testing for -1 prints its own earlier content.
int hik_get_current_time(void* session, char* buffer, int size) { return -1; }
int hik_seek_by_time(void* session, const char* json) { return -1; }
int hik_switch_stream_type(void* session, const char* json) { return -1; }
int hik_set_play_mode(void* session, const char* json) { return -1; }
int hik_ptz_control(void* device, const char* json) { return -1; }
int hik_localplay_nextfile(void* session) { return 0; }
// The param is not read, so its command makes no difference to the answer.
int hik_send_simple_command(void* device, const simple_command_param* param) { return -1; }

} // extern "C"
