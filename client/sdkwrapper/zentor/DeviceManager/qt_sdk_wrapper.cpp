// The vendor dispatch: each qt_ function forwards its arguments unchanged to
// the slot of the vendor's table (see qt_backend.h and qt_sdk_wrapper.h).
#include "qt_sdk_wrapper.h"

#include "dh_sdk_wrapper.h"
#include "hik_sdk_wrapper.h"
#include "onvif_sdk_wrapper.h"
#include "qt_backend.h"
#include "zt_sdk_wrapper.h"

#include <cstring>

// Handles do not carry their vendor, and nothing in the dispatch checks it. A caller must pass the
// vendor the handle was created with, or the pointer reaches a backend that takes it for an object
// of its own.
const qt_backend& backend_of(VendorType vendor)
{
    // Static, because the function returns a reference that must outlive the call; constexpr, so
    // it needs no initialisation at run time.
    static constexpr qt_backend none{};
    // There is no default label: a value outside the enumeration falls out of the switch, and a
    // compiler can warn when a newly added vendor has no case here.
    switch (vendor) {
    case VendorType_ZT:
        return zt_backend;
    case VendorType_HIK:
        return hik_backend;
    case VendorType_DH:
        // This table leaves all its slots alone, so it behaves exactly like none; the separate
        // case keeps the vendor known.
        return dh_backend;
    case VendorType_ONVIF:
        return onvif_backend;
    }
    // Reached for a number cast to VendorType that matches no case. The caller then gets the
    // refusing answers instead of a crash.
    return none;
}

extern "C" {

// The login of separate arguments packs them into the record of the other.
int qt_device_login(VendorType vendor, void* device, const char* json, qt_status_callback status_callback,
                    qt_json_report_callback json_report_callback, qt_binary_report_callback binary_report_callback,
                    void* user)
{
    // The record lives on this function's stack. A backend that needs any of it after the login
    // call returns has to copy the fields, not keep the pointer.
    device_login_param param;
    // Members not assigned below must be zero instead of stack garbage, so a field added to the
    // record later reads as unset for callers of this function.
    std::memset(&param, 0, sizeof(param));
    param.device = device;
    param.json = json;
    param.status_callback = status_callback;
    param.json_report_callback = json_report_callback;
    param.binary_report_callback = binary_report_callback;
    param.user = user;
    // Going through the other login means that a backend implements one login slot only and both
    // functions behave the same. For the Dahua vendor the result is -1 and no callback is called.
    return qt_device_login_ex(vendor, &param);
}

// The json text is passed on unparsed; whether it is valid is for the backend to decide.
int qt_search_device(VendorType vendor, const char* json, qt_status_callback callback, void* user)
{
    return backend_of(vendor).search_device(json, callback, user);
}

// Null means that no device was made. Keep the vendor beside the returned handle, since the later
// calls need both.
void* qt_create_device(VendorType vendor)
{
    return backend_of(vendor).create_device();
}

// The handle is passed by value, so the caller's own copy still holds the old address afterwards
// and must be dropped by the caller.
int qt_destroy_device(VendorType vendor, void* device)
{
    return backend_of(vendor).destroy_device(device);
}

// The param pointer is forwarded without a null test, here and in the other functions that take a
// record.
int qt_device_login_ex(VendorType vendor, const device_login_param* param)
{
    return backend_of(vendor).device_login_ex(param);
}

int qt_device_logout(VendorType vendor, void* device)
{
    return backend_of(vendor).device_logout(device);
}

// Both the buffer and its size go through as given. A negative or zero size is not caught here.
int qt_get_login_rsp(VendorType vendor, void* device, char* buffer, int size)
{
    return backend_of(vendor).get_login_rsp(device, buffer, size);
}

int qt_get_device_type(VendorType vendor, void* device)
{
    return backend_of(vendor).get_device_type(device);
}

// For a vendor that serves nothing this is -1, so a caller that loops over channels or reserves
// room must test the sign first.
int qt_get_channel_number(VendorType vendor, void* device)
{
    return backend_of(vendor).get_channel_number(device);
}

int qt_get_analogy_channel_number(VendorType vendor, void* device)
{
    return backend_of(vendor).get_analogy_channel_number(device);
}

// The session handle belongs to the vendor's backend. It is to be given back through
// qt_stop_preview with the same vendor.
void* qt_start_preview(VendorType vendor, const _preview_param_* param)
{
    return backend_of(vendor).start_preview(param);
}

int qt_stop_preview(VendorType vendor, void* session)
{
    return backend_of(vendor).stop_preview(session);
}

int qt_open_sound(VendorType vendor, void* session)
{
    return backend_of(vendor).open_sound(session);
}

int qt_close_sound(VendorType vendor, void* session)
{
    return backend_of(vendor).close_sound(session);
}

// The volume is not clamped to a range on the way.
int qt_set_volume(VendorType vendor, void* session, int volume)
{
    return backend_of(vendor).set_volume(session, volume);
}

int qt_start_record(VendorType vendor, void* session, const char* json)
{
    return backend_of(vendor).start_record(session, json);
}

// The backend may fill the record. With a refusing vendor it stays as the caller prepared it, so
// the result decides whether it holds anything.
int qt_stop_record(VendorType vendor, void* session, record_ex_param* record)
{
    return backend_of(vendor).stop_record(session, record);
}

// shift_us is written by the backend alone; on -1 from a refusing slot the variable keeps its old
// value and must not be used as a shift.
int qt_record_clock_shift(VendorType vendor, void* session, int64_t* shift_us)
{
    return backend_of(vendor).record_clock_shift(session, shift_us);
}

int qt_capture_picture(VendorType vendor, void* session, const char* json)
{
    return backend_of(vendor).capture_picture(session, json);
}

int qt_switch_stream_type(VendorType vendor, void* session, const char* json)
{
    return backend_of(vendor).switch_stream_type(session, json);
}

// The view is an untyped pointer, and no check is made that it fits the platform's kind of view.
int qt_set_preview_view(VendorType vendor, void* session, void* view)
{
    return backend_of(vendor).set_preview_view(session, view);
}

int qt_ptz_control(VendorType vendor, void* device, const char* json)
{
    return backend_of(vendor).ptz_control(device, json);
}

// The callback and user pointer go to the backend as a pair, so user must stay valid for as long
// as the backend may call the callback.
void* qt_search_record_by_month(VendorType vendor, void* device, const char* json, qt_status_callback callback,
                                void* user)
{
    return backend_of(vendor).search_record_by_month(device, json, callback, user);
}

void* qt_search_record_by_day(VendorType vendor, void* device, const char* json, qt_status_callback callback,
                              void* user)
{
    return backend_of(vendor).search_record_by_day(device, json, callback, user);
}

// Ends a search from either of the two starts above. A null handle is forwarded like another, so
// callers should not stop a search that failed to start.
int qt_stop_search_record(VendorType vendor, void* session)
{
    return backend_of(vendor).stop_search_record(session);
}

void* qt_start_download_by_file(VendorType vendor, void* device, const char* json, qt_status_callback callback,
                                void* user)
{
    return backend_of(vendor).start_download_by_file(device, json, callback, user);
}

void* qt_start_download_by_time(VendorType vendor, void* device, const char* json, qt_status_callback callback,
                                void* user)
{
    return backend_of(vendor).start_download_by_time(device, json, callback, user);
}

// Takes the handles of both download starts, by file and by time.
int qt_stop_download(VendorType vendor, void* session)
{
    return backend_of(vendor).stop_download(session);
}

void* qt_start_local_playback(VendorType vendor, const _local_playback_param_* param)
{
    return backend_of(vendor).start_local_playback(param);
}

void* qt_start_remote_playback(VendorType vendor, const remote_playback_param* param)
{
    return backend_of(vendor).start_remote_playback(param);
}

// Local and remote playbacks are both stopped here; the kind of session is not passed and has to
// follow from the handle.
int qt_stop_playback(VendorType vendor, void* session)
{
    return backend_of(vendor).stop_playback(session);
}

// A refusal is -1, which has to be told apart from a volume before it is shown or set again.
int qt_get_volume(VendorType vendor, void* session)
{
    return backend_of(vendor).get_volume(session);
}

int qt_seek_by_time(VendorType vendor, void* session, const char* json)
{
    return backend_of(vendor).seek_by_time(session, json);
}

int qt_set_play_mode(VendorType vendor, void* session, const char* json)
{
    return backend_of(vendor).set_play_mode(session, json);
}

int qt_capture_picture_from_device(VendorType vendor, void* device, const char* json)
{
    return backend_of(vendor).capture_picture_from_device(device, json);
}

// The request text goes in and the answer comes back through the buffer, while the return value
// says whether the buffer may be read.
int qt_query_param(VendorType vendor, void* device, const char* request, char* buffer, int size)
{
    return backend_of(vendor).query_param(device, request, buffer, size);
}

int qt_set_param(VendorType vendor, void* device, const char* request, const char* data)
{
    return backend_of(vendor).set_param(device, request, data);
}

int qt_set_color(VendorType vendor, void* session, const zt_color* color)
{
    return backend_of(vendor).set_color(session, color);
}

// The count is not compared with the array behind rects; the caller must make sure that at least
// count elements exist.
int qt_draw_rect(VendorType vendor, void* session, const zt_rect* rects, int count)
{
    return backend_of(vendor).draw_rect(session, rects, count);
}

int qt_adjust_render_frame_rect(VendorType vendor, void* session, const zt_rect* rect)
{
    return backend_of(vendor).adjust_render_frame_rect(session, rect);
}

// Needs no device or session, only the vendor, because each vendor may have its own file format.
int qt_get_file_time(VendorType vendor, const char* path, char* buffer, int size)
{
    return backend_of(vendor).get_file_time(path, buffer, size);
}

int qt_get_current_time(VendorType vendor, void* session, char* buffer, int size)
{
    return backend_of(vendor).get_current_time(session, buffer, size);
}

int qt_search_device_stop(VendorType vendor)
{
    return backend_of(vendor).search_device_stop();
}

// The unserved answer is 0, not -1, so testing for a negative result does not detect a vendor
// without this function.
int64_t qt_get_current_time_millisecond(VendorType vendor, void* session)
{
    return backend_of(vendor).get_current_time_millisecond(session);
}

int qt_send_simple_command(VendorType vendor, void* device, const simple_command_param* param)
{
    return backend_of(vendor).send_simple_command(device, param);
}

int qt_query_param_config(VendorType vendor, void* device, const char* json, char* buffer, int size)
{
    return backend_of(vendor).query_param_config(device, json, buffer, size);
}

int qt_set_param_config(VendorType vendor, void* device, const char* json, const char* data)
{
    return backend_of(vendor).set_param_config(device, json, data);
}

int qt_get_service_config(VendorType vendor, void* device, char* buffer, int size)
{
    return backend_of(vendor).get_service_config(device, buffer, size);
}

// Start-up is done per vendor: the call reaches one table only, and a vendor without the slot
// answers -1, which need not be an error for the program.
int qt_sdk_wrapper_init(VendorType vendor, const char* json)
{
    return backend_of(vendor).sdk_wrapper_init(json);
}

int qt_sdk_wrapper_uninit(VendorType vendor, const char* json)
{
    return backend_of(vendor).sdk_wrapper_uninit(json);
}

int qt_init_log(VendorType vendor, const char* json)
{
    return backend_of(vendor).init_log(json);
}

int qt_init_log_ex(VendorType vendor, const init_log_ex_param* param)
{
    return backend_of(vendor).init_log_ex(param);
}

int qt_modify_device(VendorType vendor, const char* json)
{
    return backend_of(vendor).modify_device(json);
}

// An unserved vendor answers 0, which reads as no right. Test the result for truth rather than
// comparing it with -1.
int qt_has_authority(VendorType vendor, void* device, const char* name)
{
    return backend_of(vendor).has_authority(device, name);
}

int qt_has_ability(VendorType vendor, void* device, const char* name)
{
    return backend_of(vendor).has_ability(device, name);
}

// Set ok to false before calling: a refusing vendor returns 0 without writing it, and the old
// value would then pass for an answer.
int64_t qt_get_decoded_frame(VendorType vendor, void* session, bool* ok)
{
    return backend_of(vendor).get_decoded_frame(session, ok);
}

void* qt_start_sync_playback(VendorType vendor, const sync_playback_param* param)
{
    return backend_of(vendor).start_sync_playback(param);
}

int qt_set_mute_on(VendorType vendor, void* session)
{
    return backend_of(vendor).set_mute_on(session);
}

int qt_set_mute_off(VendorType vendor, void* session)
{
    return backend_of(vendor).set_mute_off(session);
}

// The param is not const, so results can come back in it. A vendor without the slot leaves it
// unchanged.
int qt_capture_picture_to_buf(VendorType vendor, void* session, capture_picture_buf_param* param)
{
    return backend_of(vendor).capture_picture_to_buf(session, param);
}

int qt_get_file_key_frame_count(VendorType vendor, const char* path)
{
    return backend_of(vendor).get_file_key_frame_count(path);
}

// The index goes through unchecked; qt_get_file_key_frame_count gives the count for a path, with
// -1 when the vendor has no such function.
int qt_seek_by_key_frame_index(VendorType vendor, void* session, int index)
{
    return backend_of(vendor).seek_by_key_frame_index(session, index);
}

int qt_set_video_proportion(VendorType vendor, void* session, const char* json)
{
    return backend_of(vendor).set_video_proportion(session, json);
}

int qt_set_fishsye_mode(VendorType vendor, void* session, ztFISHEYE_COMB_TYPE_E mode)
{
    return backend_of(vendor).set_fishsye_mode(session, mode);
}

int qt_fisheye_mouse_control(VendorType vendor, void* session, const char* json)
{
    return backend_of(vendor).fisheye_mouse_control(session, json);
}

int qt_fisheye_ptz_control(VendorType vendor, void* session, const char* json)
{
    return backend_of(vendor).fisheye_ptz_control(session, json);
}

// Returns a pointer and not a flag, so an unserved vendor gives null.
void* qt_window_in_zoom_status(VendorType vendor, void* session)
{
    return backend_of(vendor).window_in_zoom_status(session);
}

void* qt_start_talk_to_device(VendorType vendor, void* device, const char* json, qt_status_callback callback,
                              void* user)
{
    return backend_of(vendor).start_talk_to_device(device, json, callback, user);
}

void* qt_start_talk_to_channel(VendorType vendor, void* device, const char* json, qt_status_callback callback,
                               void* user)
{
    return backend_of(vendor).start_talk_to_channel(device, json, callback, user);
}

// One stop for talks with the device and with a channel; the vendor must be that of the start.
int qt_stop_talk(VendorType vendor, void* session)
{
    return backend_of(vendor).stop_talk(session);
}

void* qt_start_convert_file(VendorType vendor, const char* json, qt_status_callback callback, void* user)
{
    return backend_of(vendor).start_convert_file(json, callback, user);
}

int qt_stop_convert_file(VendorType vendor, void* handle)
{
    return backend_of(vendor).stop_convert_file(handle);
}

// The type is forwarded as a plain number together with the json text, and no check is made that
// the two fit each other.
int qt_remote_test(VendorType vendor, void* device, unsigned type, const char* json, qt_remote_test_callback callback,
                   void* user)
{
    return backend_of(vendor).remote_test(device, type, json, callback, user);
}

void* qt_start_playback_thumbnails(VendorType vendor, void* device, const char* json, qt_status_callback callback,
                                   void* user)
{
    return backend_of(vendor).start_playback_thumbnails(device, json, callback, user);
}

int qt_stop_playback_thumbnails(VendorType vendor, void* handle)
{
    return backend_of(vendor).stop_playback_thumbnails(handle);
}

void* qt_start_local_playback_thumbnails(VendorType vendor, const char* json, qt_thumbnail_picture_callback callback,
                                         void* user)
{
    return backend_of(vendor).start_local_playback_thumbnails(json, callback, user);
}

// Works on a handle from qt_start_local_playback_thumbnails, not on the playback session itself.
int qt_input_local_playback_time(VendorType vendor, void* handle, uint64_t time)
{
    return backend_of(vendor).input_local_playback_time(handle, time);
}

int qt_stop_local_playback_thumbnails(VendorType vendor, void* handle)
{
    return backend_of(vendor).stop_local_playback_thumbnails(handle);
}

int qt_destroy_p2p_resource_enter_background(VendorType vendor)
{
    return backend_of(vendor).destroy_p2p_resource_enter_background();
}

void* qt_start_human_face_alarm_report(VendorType vendor, const human_face_alarm_report_param* param)
{
    return backend_of(vendor).start_human_face_alarm_report(param);
}

int qt_stop_human_face_alarm_report(VendorType vendor, void* session)
{
    return backend_of(vendor).stop_human_face_alarm_report(session);
}

void* qt_start_human_face_param(VendorType vendor, const human_face_param* param)
{
    return backend_of(vendor).start_human_face_param(param);
}

// The length is passed beside the data, so the bytes need no terminating zero for the dispatch.
int qt_send_human_face_param(VendorType vendor, void* session, const char* data, int length)
{
    return backend_of(vendor).send_human_face_param(session, data, length);
}

int qt_stop_human_face_param(VendorType vendor, void* session)
{
    return backend_of(vendor).stop_human_face_param(session);
}

int qt_reset_connection(VendorType vendor, void* device)
{
    return backend_of(vendor).reset_connection(device);
}

int qt_draw_line(VendorType vendor, void* session, const zt_rect* lines, int count)
{
    return backend_of(vendor).draw_line(session, lines, count);
}

// Neither count nor alpha is limited here, so values out of range reach the backend as they are.
int qt_draw_solid_rect(VendorType vendor, void* session, const zt_rect* rects, int count, float alpha)
{
    return backend_of(vendor).draw_solid_rect(session, rects, count, alpha);
}

int qt_draw_hollow_circle(VendorType vendor, void* session, const zt_rect* rects, int count)
{
    return backend_of(vendor).draw_hollow_circle(session, rects, count);
}

int qt_draw_text(VendorType vendor, void* session, const char* text, const zt_rect* rect)
{
    return backend_of(vendor).draw_text(session, text, rect);
}

// The picture handle is tied to the session passed here: qt_draw_picture and qt_delete_picture
// take both, and null means there is nothing to draw or delete.
void* qt_upload_picture_from_memory(VendorType vendor, void* session, const char* bytes, int length)
{
    return backend_of(vendor).upload_picture_from_memory(session, bytes, length);
}

int qt_delete_picture(VendorType vendor, void* session, void* picture)
{
    return backend_of(vendor).delete_picture(session, picture);
}

int qt_draw_picture(VendorType vendor, void* session, void* picture, const zt_rect* rect, float alpha)
{
    return backend_of(vendor).draw_picture(session, picture, rect, alpha);
}

// Initialise width and height or test the result, because a refusing vendor returns -1 and writes
// neither.
int qt_get_frame_width_and_height(VendorType vendor, void* session, int* width, int* height)
{
    return backend_of(vendor).get_frame_width_and_height(session, width, height);
}

void* qt_start_upgrade(VendorType vendor, void* device, const char* json, qt_upgrade_callback callback, void* user)
{
    return backend_of(vendor).start_upgrade(device, json, callback, user);
}

int qt_stop_upgrade(VendorType vendor, void* handle)
{
    return backend_of(vendor).stop_upgrade(handle);
}

void* qt_start_async_query_json(VendorType vendor, void* device, const async_query_json_param* param)
{
    return backend_of(vendor).start_async_query_json(device, param);
}

void* qt_start_async_set_json(VendorType vendor, void* device, const async_set_json_param* param)
{
    return backend_of(vendor).start_async_set_json(device, param);
}

// Takes the request handle of an asynchronous query or set, along with the device it was started
// on.
int qt_stop_async_json(VendorType vendor, void* device, void* request)
{
    return backend_of(vendor).stop_async_json(device, request);
}

int qt_manual_switch_record(VendorType vendor, void* session, const char* json)
{
    return backend_of(vendor).manual_switch_record(session, json);
}

// Unlike the starts above it returns an int, so there is no handle to keep for the registration.
int qt_cms_register_callback(VendorType vendor, void* device, const cms_register_callback_param* param)
{
    return backend_of(vendor).cms_register_callback(device, param);
}

void* qt_start_p2p_tunnel(VendorType vendor, const char* json, qt_status_callback callback, void* user)
{
    return backend_of(vendor).start_p2p_tunnel(json, callback, user);
}

int qt_stop_p2p_tunnel(VendorType vendor, void* handle)
{
    return backend_of(vendor).stop_p2p_tunnel(handle);
}

void* qt_start_http_client(VendorType vendor, const http_client_param* param)
{
    return backend_of(vendor).start_http_client(param);
}

int qt_stop_http_client(VendorType vendor, void* handle)
{
    return backend_of(vendor).stop_http_client(handle);
}

// Takes no device or session, so whatever it does concerns the vendor's backend as a whole.
int qt_clear_resources_shortage(VendorType vendor)
{
    return backend_of(vendor).clear_resources_shortage();
}

} // extern "C"
