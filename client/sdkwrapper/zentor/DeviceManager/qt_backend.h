// One vendor's backend as the vendor dispatch sees it: a table with one slot
// per qt_ function (its name without the prefix), taking the arguments that
// follow the vendor. Each backend fills its table once, in its own header;
// qt_sdk_wrapper.cpp only picks the table (backend_of) and forwards.
//
// A slot the backend leaves alone answers "not supported": -1, null for a
// handle, 0 where the slot says so, without looking at its arguments. A table
// left wholly alone is the backend of a vendor that serves nothing (the
// Hikvision and Dahua adapters, unknown vendor values).
#pragma once

#include "qt_sdk_wrapper.h"

#include <type_traits>

namespace qt_dispatch_detail {

// One function is made for each answer and signature in use. The parameters have no names because
// a refusal must not look at them, so null or stale pointers do no harm here.
template <long long Answer, class R, class... A>
R refuse(A...)
{
    // The choice is made at compile time: a pointer cannot be made from -1 in a useful way, so
    // handle slots get null whatever Answer says, and int and int64_t slots get Answer converted
    // to their type.
    if constexpr (std::is_pointer<R>::value)
        return nullptr;
    else
        return R(Answer);
}

// Turns into the refusing function of whatever slot it initialises.
template <long long Answer>
struct refusal {
    // The alias is needed because a conversion operator cannot spell a function pointer type
    // directly; through it the compiler can deduce R and A from the slot being initialised.
    template <class R, class... A>
    using slot = R (*)(A...);
    // For a slot of type int (*)(void*), R becomes int and A becomes void*. A changed slot
    // signature therefore needs no change here. The operator is constexpr so that whole tables can
    // be constants.
    template <class R, class... A>
    constexpr operator slot<R, A...>() const
    {
        return &refuse<Answer, R, A...>;
    }
};

} // namespace qt_dispatch_detail

// Fits slots of any signature: create_device gets a function returning null from it,
// destroy_device one returning -1.
inline constexpr qt_dispatch_detail::refusal<-1> qt_not_supported{};
// For slots where -1 would be mistaken for a real answer, such as a yes from has_ability.
inline constexpr qt_dispatch_detail::refusal<0> qt_not_supported_zero{};

// Every slot has a default, so a slot the backend leaves alone still points at a function and the
// dispatch can call it without a null test. A new slot needs its default too. Tables filled by
// position depend on the order of the members, so insert with care.
struct qt_backend {
    // all vendors
    int (*search_device)(const char* json, qt_status_callback callback, void* user) = qt_not_supported;
    void* (*create_device)(void) = qt_not_supported;
    int (*destroy_device)(void* device) = qt_not_supported;
    // There is no separate device argument: the device handle travels inside the record, next to
    // the callbacks.
    int (*device_login_ex)(const device_login_param* param) = qt_not_supported;
    int (*device_logout)(void* device) = qt_not_supported;
    // A refusal leaves the buffer unwritten, so callers must test the result before reading it.
    int (*get_login_rsp)(void* device, char* buffer, int size) = qt_not_supported;
    int (*get_device_type)(void* device) = qt_not_supported;
    // A refusal gives -1, which must not be taken for a count; a loop bound or an allocation size
    // needs the test first.
    int (*get_channel_number)(void* device) = qt_not_supported;
    int (*get_analogy_channel_number)(void* device) = qt_not_supported;
    // Null is the only sign of failure in the return value of the slots that open a session; there
    // is no error number beside it.
    void* (*start_preview)(const _preview_param_* param) = qt_not_supported;
    int (*stop_preview)(void* session) = qt_not_supported;
    int (*open_sound)(void* session) = qt_not_supported;
    int (*close_sound)(void* session) = qt_not_supported;
    int (*set_volume)(void* session, int volume) = qt_not_supported;
    int (*start_record)(void* session, const char* json) = qt_not_supported;
    // The record is passed as a pointer to non-const, so a backend may write into it. A refusal
    // leaves it as it was.
    int (*stop_record)(void* session, record_ex_param* record) = qt_not_supported;
    // This computer's clock minus the camera's while the session records.
    int (*record_clock_shift)(void* session, int64_t* shift_us) = qt_not_supported;
    int (*capture_picture)(void* session, const char* json) = qt_not_supported;
    int (*switch_stream_type)(void* session, const char* json) = qt_not_supported;
    int (*set_preview_view)(void* session, void* view) = qt_not_supported;
    int (*ptz_control)(void* device, const char* json) = qt_not_supported;

    // vendors 0, 1, 2
    void* (*search_record_by_month)(void* device, const char* json, qt_status_callback callback,
                                    void* user) = qt_not_supported;
    void* (*search_record_by_day)(void* device, const char* json, qt_status_callback callback,
                                  void* user) = qt_not_supported;
    // Serves both searches, by month and by day, so their handles must be of a kind that one
    // function can end.
    int (*stop_search_record)(void* session) = qt_not_supported;
    void* (*start_download_by_file)(void* device, const char* json, qt_status_callback callback,
                                    void* user) = qt_not_supported;
    void* (*start_download_by_time)(void* device, const char* json, qt_status_callback callback,
                                    void* user) = qt_not_supported;
    // Likewise shared by the downloads by file and by time.
    int (*stop_download)(void* session) = qt_not_supported;
    void* (*start_local_playback)(const _local_playback_param_* param) = qt_not_supported;
    void* (*start_remote_playback)(const remote_playback_param* param) = qt_not_supported;
    // Takes the handle of a playback whether it came from a local file or from the device.
    int (*stop_playback)(void* session) = qt_not_supported;
    int (*get_volume)(void* session) = qt_not_supported;
    int (*seek_by_time)(void* session, const char* json) = qt_not_supported;
    int (*set_play_mode)(void* session, const char* json) = qt_not_supported;

    // vendors 0, 3
    int (*capture_picture_from_device)(void* device, const char* json) = qt_not_supported;
    // The size is the room in the buffer. When refused, nothing is written and the buffer may not
    // even hold a terminated text.
    int (*query_param)(void* device, const char* request, char* buffer, int size) = qt_not_supported;
    int (*set_param)(void* device, const char* request, const char* data) = qt_not_supported;
    int (*set_color)(void* session, const zt_color* color) = qt_not_supported;
    int (*draw_rect)(void* session, const zt_rect* rects, int count) = qt_not_supported;
    int (*adjust_render_frame_rect)(void* session, const zt_rect* rect) = qt_not_supported;

    // files and play times
    int (*get_file_time)(const char* path, char* buffer, int size) = qt_not_supported;
    int (*get_current_time)(void* session, char* buffer, int size) = qt_not_supported;

    // special coverage
    int (*search_device_stop)(void) = qt_not_supported;
    // Refused with 0 and not -1, so a caller cannot tell a vendor without this slot from a
    // playback at time 0.
    int64_t (*get_current_time_millisecond)(void* session) = qt_not_supported_zero;
    int (*send_simple_command)(void* device, const simple_command_param* param) = qt_not_supported;
    int (*query_param_config)(void* device, const char* json, char* buffer, int size) = qt_not_supported;
    int (*set_param_config)(void* device, const char* json, const char* data) = qt_not_supported;
    int (*get_service_config)(void* device, char* buffer, int size) = qt_not_supported;

    // the maker's devices only (vendor 0)
    int (*sdk_wrapper_init)(const char* json) = qt_not_supported;
    int (*sdk_wrapper_uninit)(const char* json) = qt_not_supported;
    int (*init_log)(const char* json) = qt_not_supported;
    int (*init_log_ex)(const init_log_ex_param* param) = qt_not_supported;
    int (*modify_device)(const char* json) = qt_not_supported;
    // Callers can use the result as a truth value because a refusal is 0, a plain no; -1 would
    // count as true.
    int (*has_authority)(void* device, const char* name) = qt_not_supported_zero;
    int (*has_ability)(void* device, const char* name) = qt_not_supported_zero;
    // A refusal returns 0 and does not touch ok, so the caller must set ok to false before the
    // call if it means to read it afterwards.
    int64_t (*get_decoded_frame)(void* session, bool* ok) = qt_not_supported_zero;
    void* (*start_sync_playback)(const sync_playback_param* param) = qt_not_supported;
    int (*set_mute_on)(void* session) = qt_not_supported;
    int (*set_mute_off)(void* session) = qt_not_supported;
    int (*capture_picture_to_buf)(void* session, capture_picture_buf_param* param) = qt_not_supported;
    int (*get_file_key_frame_count)(const char* path) = qt_not_supported;
    int (*seek_by_key_frame_index)(void* session, int index) = qt_not_supported;
    int (*set_video_proportion)(void* session, const char* json) = qt_not_supported;
    // The spelling of the name follows qt_set_fishsye_mode, which forwards to it; the two have to
    // be renamed together.
    int (*set_fishsye_mode)(void* session, ztFISHEYE_COMB_TYPE_E mode) = qt_not_supported;
    int (*fisheye_mouse_control)(void* session, const char* json) = qt_not_supported;
    int (*fisheye_ptz_control)(void* session, const char* json) = qt_not_supported;
    void* (*window_in_zoom_status)(void* session) = qt_not_supported;
    void* (*start_talk_to_device)(void* device, const char* json, qt_status_callback callback,
                                  void* user) = qt_not_supported;
    void* (*start_talk_to_channel)(void* device, const char* json, qt_status_callback callback,
                                   void* user) = qt_not_supported;
    // One stop for both kinds of talk, to the device and to a channel.
    int (*stop_talk)(void* session) = qt_not_supported;
    void* (*start_convert_file)(const char* json, qt_status_callback callback, void* user) = qt_not_supported;
    int (*stop_convert_file)(void* handle) = qt_not_supported;
    // The callback has its own type and the call returns an int, so unlike the start functions it
    // hands out no handle to stop by.
    int (*remote_test)(void* device, unsigned type, const char* json, qt_remote_test_callback callback,
                       void* user) = qt_not_supported;
    void* (*start_playback_thumbnails)(void* device, const char* json, qt_status_callback callback,
                                       void* user) = qt_not_supported;
    int (*stop_playback_thumbnails)(void* handle) = qt_not_supported;
    void* (*start_local_playback_thumbnails)(const char* json, qt_thumbnail_picture_callback callback,
                                             void* user) = qt_not_supported;
    // The handle is that of local playback thumbnails, which receive their times from outside
    // through this slot.
    int (*input_local_playback_time)(void* handle, uint64_t time) = qt_not_supported;
    int (*stop_local_playback_thumbnails)(void* handle) = qt_not_supported;
    int (*destroy_p2p_resource_enter_background)(void) = qt_not_supported;
    void* (*start_human_face_alarm_report)(const human_face_alarm_report_param* param) = qt_not_supported;
    int (*stop_human_face_alarm_report)(void* session) = qt_not_supported;
    void* (*start_human_face_param)(const human_face_param* param) = qt_not_supported;
    int (*send_human_face_param)(void* session, const char* data, int length) = qt_not_supported;
    int (*stop_human_face_param)(void* session) = qt_not_supported;
    int (*reset_connection)(void* device) = qt_not_supported;
    int (*draw_line)(void* session, const zt_rect* lines, int count) = qt_not_supported;
    int (*draw_solid_rect)(void* session, const zt_rect* rects, int count, float alpha) = qt_not_supported;
    int (*draw_hollow_circle)(void* session, const zt_rect* rects, int count) = qt_not_supported;
    int (*draw_text)(void* session, const char* text, const zt_rect* rect) = qt_not_supported;
    // The returned picture handle is what delete_picture and draw_picture take, together with the
    // session. A refusal is null.
    void* (*upload_picture_from_memory)(void* session, const char* bytes, int length) = qt_not_supported;
    int (*delete_picture)(void* session, void* picture) = qt_not_supported;
    int (*draw_picture)(void* session, void* picture, const zt_rect* rect, float alpha) = qt_not_supported;
    // Two results come back through pointers; a refusal leaves both unset, so test for 0 or -1
    // before using them.
    int (*get_frame_width_and_height)(void* session, int* width, int* height) = qt_not_supported;
    void* (*start_upgrade)(void* device, const char* json, qt_upgrade_callback callback, void* user) = qt_not_supported;
    int (*stop_upgrade)(void* handle) = qt_not_supported;
    void* (*start_async_query_json)(void* device, const async_query_json_param* param) = qt_not_supported;
    void* (*start_async_set_json)(void* device, const async_set_json_param* param) = qt_not_supported;
    // Ends a query as well as a set request, and needs the device beside the request handle.
    int (*stop_async_json)(void* device, void* request) = qt_not_supported;
    int (*manual_switch_record)(void* session, const char* json) = qt_not_supported;
    int (*cms_register_callback)(void* device, const cms_register_callback_param* param) = qt_not_supported;
    void* (*start_p2p_tunnel)(const char* json, qt_status_callback callback, void* user) = qt_not_supported;
    int (*stop_p2p_tunnel)(void* handle) = qt_not_supported;
    void* (*start_http_client)(const http_client_param* param) = qt_not_supported;
    int (*stop_http_client)(void* handle) = qt_not_supported;
    int (*clear_resources_shortage)(void) = qt_not_supported;

    // not a qt_ function: the local playback's move to its next file (devBase)
    int (*localplay_nextfile)(void* session) = qt_not_supported_zero;
};

// The table of the vendor; the all-refusing one for an unknown value.
const qt_backend& backend_of(VendorType vendor);
