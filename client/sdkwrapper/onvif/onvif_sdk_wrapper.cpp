// The ONVIF backend is not part of the client yet: every entry point answers
// a failure (null for handles, -1 otherwise), so an ONVIF device is created
// by no one and never logs in. The ONVIF backend replaces this file.
#include "onvif_sdk_wrapper.h"

extern "C" {

int onvif_search_device_start(const char* json, qt_status_callback callback, void* user) { return -1; }
int onvif_search_device_stop(void) { return -1; }
void* onvif_create_device(void) { return nullptr; }
int onvif_destroy_device(void* device) { return -1; }
int onvif_device_login(const device_login_param* param) { return -1; }
int onvif_device_logout(void* device) { return -1; }
int onvif_get_login_rsp(void* device, char* buffer, int size) { return -1; }
int onvif_get_device_type(void* device) { return -1; }
int onvif_get_channel_number(void* device) { return -1; }
int onvif_get_analogy_channel_number(void* device) { return -1; }
void* onvif_start_preview(const _preview_param_* param) { return nullptr; }
int onvif_stop_preview(void* session) { return -1; }
int onvif_open_sound(void* session) { return -1; }
int onvif_close_sound(void* session) { return -1; }
int onvif_set_volume(void* session, int volume) { return -1; }
int onvif_start_record(void* session, const char* json) { return -1; }
int onvif_stop_record(void* session, record_ex_param* record) { return -1; }
int onvif_capture_picture(void* session, const char* json) { return -1; }
int onvif_switch_stream_type(void* session, const char* json) { return -1; }
int onvif_ptz_control(void* device, const char* json) { return -1; }
int onvif_capture_picture_from_device(void* device, const char* json) { return -1; }
int onvif_query_param(void* device, const char* json, char* buffer, int size) { return -1; }
int onvif_set_param(void* device, const char* json, const char* data) { return -1; }
int onvif_set_color(void* session, const zt_color* color) { return -1; }
int onvif_draw_rect(void* session, const zt_rect* rects, int count) { return -1; }
int onvif_adjust_render_frame_rect(void* session, const zt_rect* rect) { return -1; }
int onvif_get_service_pages(void* device, char* buffer, int size) { return -1; }

} // extern "C"
