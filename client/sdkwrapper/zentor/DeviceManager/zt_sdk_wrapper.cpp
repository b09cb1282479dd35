// The maker's backend before its device object and sessions exist: every
// call answers its failure value (null handles, -1, 0 for the yes/no and
// millisecond questions), so a device of the maker never logs in yet. Start-up's
// configuration call already reaches the SDKs.
#include "zt_sdk_wrapper.h"

#include "ZTNet.h"
#include "ZTPlay.h"

#include <json/json.h>

#include <memory>
#include <sstream>

extern "C" {

// Takes "vantic p2p directory" (the P2P folder of one customer edition) and
// "max hardware decode num" (the player's hardware decoder limit); -3 when the
// text is not a JSON object.
int zt_sdk_wrapper_init(const char* json)
{
    if (!json)
        return -3;
    Json::Value root;
    Json::CharReaderBuilder builder;
    std::string errors;
    std::istringstream in(json);
    if (!Json::parseFromStream(builder, in, &root, &errors) || !root.isObject())
        return -3;
    const Json::Value folder = root["vantic p2p directory"];
    if (folder.isString() && !folder.asString().empty())
        ZTNetInitQV2PPath(folder.asCString());
    if (root.isMember("max hardware decode num") && root["max hardware decode num"].isIntegral())
        ZTPlaySetMaxHardwareDecodeNumber(root["max hardware decode num"].asInt());
    return 0;
}

int zt_search_device(const char* json, qt_status_callback callback, void* user)
{
    return -1;
}

void* zt_create_device(void)
{
    return nullptr;
}

int zt_destroy_device(void* device)
{
    return 0;
}

int zt_device_login_ex(const device_login_param* param)
{
    return -1;
}

int zt_device_logout(void* device)
{
    return -1;
}

int zt_get_login_rsp(void* device, char* buffer, int size)
{
    return -1;
}

int zt_get_device_type(void* device)
{
    return -1;
}

int zt_get_channel_number(void* device)
{
    return -1;
}

int zt_get_analogy_channel_number(void* device)
{
    return -1;
}

void* zt_start_preview(const _preview_param_* param)
{
    return nullptr;
}

int zt_stop_preview(void* session)
{
    return -1;
}

int zt_open_sound(void* session)
{
    return -1;
}

int zt_close_sound(void* session)
{
    return -1;
}

int zt_set_volume(void* session, int volume)
{
    return -1;
}

int zt_start_record(void* session, const char* json)
{
    return -1;
}

int zt_stop_record_ex(void* session, record_ex_param* record)
{
    return -1;
}

int zt_capture_picture(void* session, const char* json)
{
    return -1;
}

int zt_switch_stream_type(void* session, const char* json)
{
    return -1;
}

int zt_ptz_control(void* device, const char* json)
{
    return -1;
}

void* zt_search_record_by_month(void* device, const char* json, qt_status_callback callback, void* user)
{
    return nullptr;
}

void* zt_search_record_by_day(void* device, const char* json, qt_status_callback callback, void* user)
{
    return nullptr;
}

int zt_stop_search_record(void* session)
{
    return -1;
}

void* zt_start_download_by_file(void* device, const char* json, qt_status_callback callback, void* user)
{
    return nullptr;
}

void* zt_start_download_by_time(void* device, const char* json, qt_status_callback callback, void* user)
{
    return nullptr;
}

int zt_stop_download(void* session)
{
    return -1;
}

void* zt_start_local_playback(const _local_playback_param_* param)
{
    return nullptr;
}

void* zt_start_remote_playback(const remote_playback_param* param)
{
    return nullptr;
}

int zt_stop_playback(void* session)
{
    return -1;
}

int zt_get_volume(void* session)
{
    return -1;
}

int zt_seek_by_time(void* session, const char* json)
{
    return -1;
}

int zt_set_play_mode(void* session, const char* json)
{
    return -1;
}

int zt_capture_picture_from_device(void* device, const char* json)
{
    return -1;
}

int zt_query_param(void* device, const char* request, char* buffer, int size)
{
    return -1;
}

int zt_set_param(void* device, const char* request, const char* data)
{
    return -1;
}

int zt_set_color(void* session, const zt_color* color)
{
    return -1;
}

int zt_draw_rect(void* session, const zt_rect* rects, int count)
{
    return -1;
}

int zt_adjust_render_frame_rect(void* session, const zt_rect* rect)
{
    return -1;
}

int zt_get_file_time(const char* path, char* buffer, int size)
{
    return -1;
}

int zt_get_current_time(void* session, char* buffer, int size)
{
    return -1;
}

int64_t zt_get_current_time_millisecond(void* session)
{
    return 0;
}

int zt_send_simple_command(void* device, const simple_command_param* param)
{
    return -1;
}

int zt_sdk_wrapper_uninit(const char* json)
{
    return -1;
}

int zt_init_log(const char* json)
{
    return -1;
}

int zt_init_log_ex(const init_log_ex_param* param)
{
    return -1;
}

int zt_modify_device(const char* json)
{
    return -1;
}

int zt_has_authority(void* device, const char* name)
{
    return 0;
}

int zt_has_ability(void* device, const char* name)
{
    return 0;
}

int64_t zt_get_decoded_frame(void* session, bool* ok)
{
    if (ok)
        *ok = false;
    return 0;
}

void* zt_start_sync_playback(const sync_playback_param* param)
{
    return nullptr;
}

int zt_set_mute_on(void* session)
{
    return -1;
}

int zt_set_mute_off(void* session)
{
    return -1;
}

int zt_capture_picture_to_buf(void* session, capture_picture_buf_param* param)
{
    return -1;
}

int zt_get_file_key_frame_count(const char* path)
{
    return -1;
}

int zt_seek_by_key_frame_index(void* session, int index)
{
    return -1;
}

int zt_set_video_proportion(void* session, const char* json)
{
    return -1;
}

int zt_set_fishsye_mode(void* session, ztFISHEYE_COMB_TYPE_E mode)
{
    return -1;
}

int zt_fisheye_mouse_control(void* session, const char* json)
{
    return -1;
}

int zt_fisheye_ptz_control(void* session, const char* json)
{
    return -1;
}

void* zt_window_in_zoom_status(void* session)
{
    return nullptr;
}

void* zt_start_talk_to_device(void* device, const char* json, qt_status_callback callback, void* user)
{
    return nullptr;
}

void* zt_start_talk_to_channel(void* device, const char* json, qt_status_callback callback, void* user)
{
    return nullptr;
}

int zt_stop_talk(void* session)
{
    return -1;
}

void* zt_start_convert_file(const char* json, qt_status_callback callback, void* user)
{
    return nullptr;
}

int zt_stop_convert_file(void* handle)
{
    return -1;
}

int zt_remote_test(void* device, unsigned type, const char* json, qt_remote_test_callback callback, void* user)
{
    return -1;
}

void* zt_start_playback_thumbnails(void* device, const char* json, qt_status_callback callback, void* user)
{
    return nullptr;
}

int zt_stop_playback_thumbnails(void* handle)
{
    return -1;
}

void* zt_start_local_playback_thumbnails(const char* json, qt_thumbnail_picture_callback callback, void* user)
{
    return nullptr;
}

int zt_input_local_playback_time(void* handle, uint64_t time)
{
    return -1;
}

int zt_stop_local_playback_thumbnails(void* handle)
{
    return -1;
}

int zt_destroy_p2p_resource_enter_background(void)
{
    return -1;
}

void* zt_start_human_face_alarm_report(const human_face_alarm_report_param* param)
{
    return nullptr;
}

int zt_stop_human_face_alarm_report(void* session)
{
    return -1;
}

void* zt_start_human_face_param(const human_face_param* param)
{
    return nullptr;
}

int zt_send_human_face_param(void* session, const char* data, int length)
{
    return -1;
}

int zt_stop_human_face_param(void* session)
{
    return -1;
}

int zt_reset_connection(void* device)
{
    return -1;
}

int zt_draw_line(void* session, const zt_rect* lines, int count)
{
    return -1;
}

int zt_draw_solid_rect(void* session, const zt_rect* rects, int count, float alpha)
{
    return -1;
}

int zt_draw_hollow_circle(void* session, const zt_rect* rects, int count)
{
    return -1;
}

int zt_draw_text(void* session, const char* text, const zt_rect* rect)
{
    return -1;
}

void* zt_upload_picture_from_memory(void* session, const char* bytes, int length)
{
    return nullptr;
}

int zt_delete_picture(void* session, void* picture)
{
    return -1;
}

int zt_draw_picture(void* session, void* picture, const zt_rect* rect, float alpha)
{
    return -1;
}

int zt_get_frame_width_and_height(void* session, int* width, int* height)
{
    return -1;
}

void* zt_start_upgrade(void* device, const char* json, qt_upgrade_callback callback, void* user)
{
    return nullptr;
}

int zt_stop_upgrade(void* handle)
{
    return -1;
}

void* zt_start_async_query_json(void* device, const async_query_json_param* param)
{
    return nullptr;
}

void* zt_start_async_set_json(void* device, const async_set_json_param* param)
{
    return nullptr;
}

int zt_stop_async_json(void* device, void* request)
{
    return -1;
}

int zt_manual_switch_record(void* session, const char* json)
{
    return -1;
}

int zt_cms_register_callback(void* device, const cms_register_callback_param* param)
{
    return -1;
}

void* zt_start_p2p_tunnel(const char* json, qt_status_callback callback, void* user)
{
    return nullptr;
}

int zt_stop_p2p_tunnel(void* handle)
{
    return -1;
}

void* zt_start_http_client(const http_client_param* param)
{
    return nullptr;
}

int zt_stop_http_client(void* handle)
{
    return -1;
}

int zt_clear_resources_shortage(void)
{
    return -1;
}

} // extern "C"
