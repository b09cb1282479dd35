/*
 * The multi-vendor device interface of the client: flat functions beginning
 * with qt_, each taking the device vendor first and forwarding the rest of its
 * arguments unchanged to that vendor's backend:
 *
 *   0 the maker's devices   zt_    (network and player SDKs)
 *   1 Hikvision             hik_   (answers every call with a failure)
 *   2 Dahua                 dh_    (answers every call with a failure)
 *   3 ONVIF                 onvif_ (ONVIF SDK)
 *
 * A vendor the function does not serve (and any other value) reaches no
 * backend: the caller gets the function's default result, -1 for integers
 * and null for handles unless the function's comment says otherwise.
 *
 * Handles (device, session, picture, request) are opaque pointers made and
 * freed by the backends. The dispatch holds no state and takes no lock: it
 * may be called from any thread; a call is as thread-safe as its backend.
 *
 * Records passed by pointer are filled by the caller, zeroed over their whole
 * length first, and read by the backend during the call only. Texts are
 * NUL-terminated UTF-8 (JSON for requests and replies).
 *
 * Callbacks run on backend threads, possibly before the start call that
 * registered them has returned. A callback must not stop its own session or
 * log its own device out: the backend may hold the session's lock while it
 * calls back. Every callback gets the user pointer given with it.
 */
#pragma once

#include <stdint.h>

#include "ZTPlay.h" // zt_rect, zt_color, ztFISHEYE_COMB_TYPE_E, PICTURE_RENDER_INFO
#include "qt_vendor_type.h"

extern "C" {

/* ------------------------------------------------------------ callbacks */

/* Status or result text of a connection, session or search. */
typedef void (*qt_status_callback)(const char* text, void* user);
/* JSON report of a device: its kind name ("ZTSDKChannelStatusEx", ...) and text. */
typedef void (*qt_json_report_callback)(const char* kind, const char* json, void* user);
/* Binary report of one of the maker's devices, as the network SDK received it. */
typedef void (*qt_binary_report_callback)(int kind, void* data, int length, void* user);
/* Renderer draw hook, called for every shown frame (overlay drawing). */
typedef ZTPlaySdkwrapperDrawCallback qt_draw_callback;
/* Rendered pictures (24-bit BMP) handed over instead of drawing into a view. */
typedef ZTPlayPictureCallback qt_picture_callback;
/* Digital-zoom state as JSON text. */
typedef void (*qt_zoom_callback)(const char* json, void* user);
/* Face alarm data: the record, its length and the report head as JSON. */
typedef void (*qt_face_alarm_data_callback)(const char* data, int length, const char* head, void* user);
/* Face parameter replies. */
typedef void (*qt_face_data_callback)(const char* data, int length, void* user);
/* Remote test result: result code and text. */
typedef void (*qt_remote_test_callback)(int result, const char* text, void* user);
/* Upgrade progress: text, a pointer the backend passes along, user. */
typedef void (*qt_upgrade_callback)(const char* text, void* extra, void* user);
/* Local-file thumbnails: encoded picture, its length and a JSON text. */
typedef void (*qt_thumbnail_picture_callback)(unsigned char* data, unsigned length, const char* json, void* user);
/* Replies of asynchronous JSON queries and sets. */
typedef void (*qt_async_query_callback)(const char* data, int length, void* user);
typedef void (*qt_async_set_callback)(bool ok, const char* data, int length, void* user);
/* Web messages of a device: message id, JSON text. */
typedef void (*qt_web_message_callback)(uint32_t message, const char* json, void* user);
/* Backend log lines (at most 255 characters). */
typedef void (*qt_log_callback)(const char* line, int value);

/* ------------------------------------------------------------ records */

/* Login of a device (qt_device_login packs its arguments into one). */
typedef struct device_login_param {
    void* device;
    const char* json;                        /* connect request */
    qt_status_callback status_callback;      /* connection status JSON */
    qt_json_report_callback json_report_callback;
    qt_binary_report_callback binary_report_callback; /* the maker's devices only */
    void* user;
    char reserved[256];
} device_login_param;

/* Live preview start. */
typedef struct _preview_param_ {
    void* device;
    const char* json;                        /* stream request */
    void* view;                              /* native view; may be null */
    qt_status_callback status_callback;
    void* user;
    qt_draw_callback draw_callback;
    qt_picture_callback picture_callback;    /* when set, the player gets no view */
    const unsigned char* picture_data;       /* 24-bit BMP logo, with its length */
    int32_t picture_length;
    qt_zoom_callback zoom_callback;
    void* more_callbacks[3];                 /* passed as one block to the player */
    char reserved[64];
} _preview_param_;

/* Remote playback start. */
typedef struct remote_playback_param {
    void* device;
    const char* json;
    void* view;
    qt_status_callback status_callback;
    void* user;
    qt_draw_callback draw_callback;
    char reserved[64];
} remote_playback_param;

/* Synchronous playback of several playback sessions. */
typedef struct sync_playback_param {
    void** sessions;
    int32_t count;
    qt_status_callback status_callback;
    void* user;
    char reserved[64];
} sync_playback_param;

/* Local record file playback (needs no device). */
typedef struct _local_playback_param_ {
    const char* json;
    void* view;
    qt_status_callback status_callback;
    void* user;
    qt_draw_callback draw_callback;
    char reserved[64];
} _local_playback_param_;

/* Face alarm report and face parameter sessions. */
typedef struct human_face_alarm_report_param {
    void* device;
    qt_face_alarm_data_callback data_callback;
    qt_status_callback status_callback;
    void* user;
} human_face_alarm_report_param;

typedef struct human_face_param {
    void* device;
    qt_face_data_callback data_callback;
    qt_status_callback status_callback;
    void* user;
} human_face_param;

/* One-way command message of the device protocol. */
typedef struct simple_command_param {
    uint32_t main_type;
    uint32_t sub_type;
    void* data;                              /* may be null */
    int32_t length;
} simple_command_param;

/* Filled when a local recording stops: its begin and end time. */
typedef struct record_ex_param {
    uint64_t begin_time;
    uint64_t end_time;
    char reserved[64];
} record_ex_param;

/* Asynchronous JSON query and set; the facade fills the message id. */
typedef struct async_query_json_param {
    int32_t message_id;
    const char* json;
    int32_t length;
    qt_async_query_callback callback;
    void* user;
    uint8_t flag;
} async_query_json_param;

typedef struct async_set_json_param {
    int32_t message_id;
    const char* json;
    int32_t length;
    qt_async_set_callback callback;
    void* user;
    uint8_t flag;
} async_set_json_param;

/* One HTTP(S) request: {"http_method", "url", "post_data"}. */
typedef struct http_client_param {
    const char* json;
    qt_status_callback callback;
    void* user;
} http_client_param;

/* Snapshot of a playing session into a caller's callback. */
typedef struct capture_picture_buf_param {
    int32_t picture_type;
    ZTPlayCaptureBufCallback callback;
    void* user;
} capture_picture_buf_param;

typedef struct cms_register_callback_param {
    qt_web_message_callback callback;
    void* user;
} cms_register_callback_param;

typedef struct init_log_ex_param {
    const char* json;                        /* may be null */
    qt_log_callback callback;
} init_log_ex_param;

/* ------------------------------------------------------------ all vendors */

/* LAN or discovery search: each found device as a JSON text to the callback. */
int qt_search_device(VendorType vendor, const char* json, qt_status_callback callback, void* user);
/* A new vendor device (not logged in), or null. */
void* qt_create_device(VendorType vendor);
int qt_destroy_device(VendorType vendor, void* device);
/* Starts the login; the outcome arrives as status texts. */
int qt_device_login(VendorType vendor, void* device, const char* json, qt_status_callback status_callback,
                    qt_json_report_callback json_report_callback, qt_binary_report_callback binary_report_callback,
                    void* user);
int qt_device_login_ex(VendorType vendor, const device_login_param* param);
/* Stops the connection; no callback of the device runs after it returns. */
int qt_device_logout(VendorType vendor, void* device);
/* The login reply as JSON text into the buffer. */
int qt_get_login_rsp(VendorType vendor, void* device, char* buffer, int size);
int qt_get_device_type(VendorType vendor, void* device);
int qt_get_channel_number(VendorType vendor, void* device);
int qt_get_analogy_channel_number(VendorType vendor, void* device);
void* qt_start_preview(VendorType vendor, const _preview_param_* param);
/* Stops a session; no callback of the session runs after it returns. */
int qt_stop_preview(VendorType vendor, void* session);
int qt_open_sound(VendorType vendor, void* session);
int qt_close_sound(VendorType vendor, void* session);
int qt_set_volume(VendorType vendor, void* session, int volume);
int qt_start_record(VendorType vendor, void* session, const char* json);
/* record may be null; it is filled with the recording's times. */
int qt_stop_record(VendorType vendor, void* session, record_ex_param* record);
/* 0 with this computer's clock minus the camera's, measured as the
 * recording's frames came in; -1 before its first frame. */
int qt_record_clock_shift(VendorType vendor, void* session, int64_t* shift_us);
int qt_capture_picture(VendorType vendor, void* session, const char* json);
int qt_switch_stream_type(VendorType vendor, void* session, const char* json);
/* Hands a playing live session a new native view (its window was recreated)
 * without stopping the stream. Vendor 0 only; -1 for the others. */
int qt_set_preview_view(VendorType vendor, void* session, void* view);
int qt_ptz_control(VendorType vendor, void* device, const char* json);

/* ------------------------------------------------------------ vendors 0, 1, 2 */

void* qt_search_record_by_month(VendorType vendor, void* device, const char* json, qt_status_callback callback, void* user);
void* qt_search_record_by_day(VendorType vendor, void* device, const char* json, qt_status_callback callback, void* user);
int qt_stop_search_record(VendorType vendor, void* session);
void* qt_start_download_by_file(VendorType vendor, void* device, const char* json, qt_status_callback callback, void* user);
void* qt_start_download_by_time(VendorType vendor, void* device, const char* json, qt_status_callback callback, void* user);
int qt_stop_download(VendorType vendor, void* session);
void* qt_start_local_playback(VendorType vendor, const _local_playback_param_* param);
void* qt_start_remote_playback(VendorType vendor, const remote_playback_param* param);
int qt_stop_playback(VendorType vendor, void* session);
int qt_get_volume(VendorType vendor, void* session);
int qt_seek_by_time(VendorType vendor, void* session, const char* json);
int qt_set_play_mode(VendorType vendor, void* session, const char* json);

/* ------------------------------------------------------------ vendors 0, 3 */

int qt_capture_picture_from_device(VendorType vendor, void* device, const char* json);
/* Blocking parameter query; the reply goes into the buffer. */
int qt_query_param(VendorType vendor, void* device, const char* request, char* buffer, int size);
int qt_set_param(VendorType vendor, void* device, const char* request, const char* data);
int qt_set_color(VendorType vendor, void* session, const zt_color* color);
int qt_draw_rect(VendorType vendor, void* session, const zt_rect* rects, int count);
int qt_adjust_render_frame_rect(VendorType vendor, void* session, const zt_rect* rect);

/* ------------------------------------------------------------ files and play times
 * Vendors 0 and 3 both read through the maker's backend (ONVIF streams are
 * played by the maker's player), 1 and 2 through their adapters. */

int qt_get_file_time(VendorType vendor, const char* path, char* buffer, int size);
int qt_get_current_time(VendorType vendor, void* session, char* buffer, int size);

/* ------------------------------------------------------------ special coverage */

/* Vendors 1, 2, 3; the maker's search ends by itself. */
int qt_search_device_stop(VendorType vendor);
/* Vendors 0 and 2; 0 for the others. */
int64_t qt_get_current_time_millisecond(VendorType vendor, void* session);
/* Vendors 0 and 1. */
int qt_send_simple_command(VendorType vendor, void* device, const simple_command_param* param);
/* ONVIF parameter pages (vendor 3 only): 0 done, QT_PARAM_REFUSED the
 * device refused the request, any other value it did not answer. */
#define QT_PARAM_REFUSED (-2)
int qt_query_param_config(VendorType vendor, void* device, const char* json, char* buffer, int size);
int qt_set_param_config(VendorType vendor, void* device, const char* json, const char* data);
int qt_get_service_config(VendorType vendor, void* device, char* buffer, int size);

/* ------------------------------------------------------------ the maker's devices only (vendor 0) */

int qt_sdk_wrapper_init(VendorType vendor, const char* json);
int qt_sdk_wrapper_uninit(VendorType vendor, const char* json);
int qt_init_log(VendorType vendor, const char* json);
int qt_init_log_ex(VendorType vendor, const init_log_ex_param* param);
int qt_modify_device(VendorType vendor, const char* json);
/* 0 for other vendors. */
int qt_has_authority(VendorType vendor, void* device, const char* name);
int qt_has_ability(VendorType vendor, void* device, const char* name);
/* 0 for other vendors, the flag untouched. */
int64_t qt_get_decoded_frame(VendorType vendor, void* session, bool* ok);
void* qt_start_sync_playback(VendorType vendor, const sync_playback_param* param);
int qt_set_mute_on(VendorType vendor, void* session);
int qt_set_mute_off(VendorType vendor, void* session);
int qt_capture_picture_to_buf(VendorType vendor, void* session, capture_picture_buf_param* param);
int qt_get_file_key_frame_count(VendorType vendor, const char* path);
int qt_seek_by_key_frame_index(VendorType vendor, void* session, int index);
int qt_set_video_proportion(VendorType vendor, void* session, const char* json);
int qt_set_fishsye_mode(VendorType vendor, void* session, ztFISHEYE_COMB_TYPE_E mode);
int qt_fisheye_mouse_control(VendorType vendor, void* session, const char* json);
int qt_fisheye_ptz_control(VendorType vendor, void* session, const char* json);
/* Non-null while the window is zoomed; null for other vendors. */
void* qt_window_in_zoom_status(VendorType vendor, void* session);
void* qt_start_talk_to_device(VendorType vendor, void* device, const char* json, qt_status_callback callback, void* user);
void* qt_start_talk_to_channel(VendorType vendor, void* device, const char* json, qt_status_callback callback, void* user);
int qt_stop_talk(VendorType vendor, void* session);
void* qt_start_convert_file(VendorType vendor, const char* json, qt_status_callback callback, void* user);
int qt_stop_convert_file(VendorType vendor, void* handle);
int qt_remote_test(VendorType vendor, void* device, unsigned type, const char* json, qt_remote_test_callback callback,
                   void* user);
void* qt_start_playback_thumbnails(VendorType vendor, void* device, const char* json, qt_status_callback callback,
                                   void* user);
int qt_stop_playback_thumbnails(VendorType vendor, void* handle);
void* qt_start_local_playback_thumbnails(VendorType vendor, const char* json, qt_thumbnail_picture_callback callback,
                                         void* user);
int qt_input_local_playback_time(VendorType vendor, void* handle, uint64_t time);
int qt_stop_local_playback_thumbnails(VendorType vendor, void* handle);
int qt_destroy_p2p_resource_enter_background(VendorType vendor);
void* qt_start_human_face_alarm_report(VendorType vendor, const human_face_alarm_report_param* param);
int qt_stop_human_face_alarm_report(VendorType vendor, void* session);
void* qt_start_human_face_param(VendorType vendor, const human_face_param* param);
int qt_send_human_face_param(VendorType vendor, void* session, const char* data, int length);
int qt_stop_human_face_param(VendorType vendor, void* session);
int qt_reset_connection(VendorType vendor, void* device);
int qt_draw_line(VendorType vendor, void* session, const zt_rect* lines, int count);
int qt_draw_solid_rect(VendorType vendor, void* session, const zt_rect* rects, int count, float alpha);
int qt_draw_hollow_circle(VendorType vendor, void* session, const zt_rect* rects, int count);
int qt_draw_text(VendorType vendor, void* session, const char* text, const zt_rect* rect);
/* A picture handle for drawing; null for other vendors. */
void* qt_upload_picture_from_memory(VendorType vendor, void* session, const char* bytes, int length);
int qt_delete_picture(VendorType vendor, void* session, void* picture);
int qt_draw_picture(VendorType vendor, void* session, void* picture, const zt_rect* rect, float alpha);
int qt_get_frame_width_and_height(VendorType vendor, void* session, int* width, int* height);
void* qt_start_upgrade(VendorType vendor, void* device, const char* json, qt_upgrade_callback callback, void* user);
int qt_stop_upgrade(VendorType vendor, void* handle);
/* The request id (null on failure and for other vendors). */
void* qt_start_async_query_json(VendorType vendor, void* device, const async_query_json_param* param);
void* qt_start_async_set_json(VendorType vendor, void* device, const async_set_json_param* param);
int qt_stop_async_json(VendorType vendor, void* device, void* request);
int qt_manual_switch_record(VendorType vendor, void* session, const char* json);
int qt_cms_register_callback(VendorType vendor, void* device, const cms_register_callback_param* param);
void* qt_start_p2p_tunnel(VendorType vendor, const char* json, qt_status_callback callback, void* user);
int qt_stop_p2p_tunnel(VendorType vendor, void* handle);
void* qt_start_http_client(VendorType vendor, const http_client_param* param);
int qt_stop_http_client(VendorType vendor, void* handle);
int qt_clear_resources_shortage(VendorType vendor);

} /* extern "C" */
