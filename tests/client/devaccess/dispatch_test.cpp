// The vendor dispatch: for every qt_ function and the vendors 0 to 3 and an
// unknown one, the backend function reached (as the recording backend saw it,
// with the arguments passed on unchanged) or the fixed or default result.
#include "recording_backend.h"

#include "qt_sdk_wrapper.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace rb = recording_backend;

namespace {

enum Group { All, Own012, Own03, Files, Maker, SearchStop, Millisecond, SimpleCommand, OnvifOnly };

void statusCb(const char*, void*) {}
void jsonCb(const char*, const char*, void*) {}
void binaryCb(int, void*, int, void*) {}
void remoteCb(int, const char*, void*) {}
void upgradeCb(const char*, void*, void*) {}
void thumbCb(unsigned char*, unsigned, const char*, void*) {}

void* const D = reinterpret_cast<void*>(0xd0d0);
void* const S = reinterpret_cast<void*>(0x5050);
void* const U = reinterpret_cast<void*>(0x1111);
const char* const J = "{\"k\":1}";
char B[64];
bool OK = false;
int W = 0, H = 0;
zt_rect R{0, 0, 1, 1};
zt_color C{1, 1, 1};
device_login_param LOGIN{};
_preview_param_ PREVIEW{};
remote_playback_param REMOTE{};
sync_playback_param SYNC{};
_local_playback_param_ LOCAL{};
human_face_alarm_report_param FACE_ALARM{};
human_face_param FACE{};
simple_command_param SIMPLE{};
record_ex_param RECORD{};
async_query_json_param AQUERY{};
async_set_json_param ASET{};
http_client_param HTTP{};
capture_picture_buf_param CAPTURE{};
cms_register_callback_param CMS{};
init_log_ex_param LOG{};

// The values the recording backend keeps of each argument.
uintptr_t rawOf(const void* p) { return reinterpret_cast<uintptr_t>(p); }
template <class R, class... A>
uintptr_t rawOf(R (*f)(A...)) { return reinterpret_cast<uintptr_t>(f); }
uintptr_t rawOf(int v) { return uintptr_t(v); }
uintptr_t rawOf(unsigned v) { return uintptr_t(v); }
uintptr_t rawOf(uint64_t v) { return uintptr_t(v); }
uintptr_t rawOf(float) { return 0; }
uintptr_t rawOf(ztFISHEYE_COMB_TYPE_E v) { return uintptr_t(v); }
template <class... T>
std::vector<uintptr_t> raws(T... v) { return {rawOf(v)...}; }

int64_t asInt(int v) { return v; }
int64_t asInt(int64_t v) { return v; }
int64_t asInt(void* v) { return int64_t(reinterpret_cast<uintptr_t>(v)); }

struct Row {
    const char* name;  // without "qt_"
    Group group;
    bool handle;       // answers a handle
    std::function<int64_t(VendorType)> call;
    std::vector<uintptr_t> args; // as the backend must see them
    bool packs = false;          // passes a record of its own instead
};

#define UNPAREN(...) __VA_ARGS__
#define ROW(group, name, handle, args) \
    Row{#name, group, handle, [](VendorType v) { return asInt(qt_##name(v, UNPAREN args)); }, raws args}
#define ROW0(group, name, handle) Row{#name, group, handle, [](VendorType v) { return asInt(qt_##name(v)); }, {}}

std::vector<Row> rows()
{
    std::vector<Row> r = {
        ROW(All, search_device, false, (J, statusCb, U)),
        ROW0(All, create_device, true),
        ROW(All, destroy_device, false, (D)),
        ROW(All, device_login_ex, false, (&LOGIN)),
        ROW(All, device_logout, false, (D)),
        ROW(All, get_login_rsp, false, (D, B, 64)),
        ROW(All, get_device_type, false, (D)),
        ROW(All, get_channel_number, false, (D)),
        ROW(All, get_analogy_channel_number, false, (D)),
        ROW(All, start_preview, true, (&PREVIEW)),
        ROW(All, stop_preview, false, (S)),
        ROW(All, open_sound, false, (S)),
        ROW(All, close_sound, false, (S)),
        ROW(All, set_volume, false, (S, 7)),
        ROW(All, start_record, false, (S, J)),
        ROW(All, stop_record, false, (S, &RECORD)),
        ROW(All, capture_picture, false, (S, J)),
        ROW(All, switch_stream_type, false, (S, J)),
        ROW(All, ptz_control, false, (D, J)),
        ROW(Own012, search_record_by_month, true, (D, J, statusCb, U)),
        ROW(Own012, search_record_by_day, true, (D, J, statusCb, U)),
        ROW(Own012, stop_search_record, false, (S)),
        ROW(Own012, start_download_by_file, true, (D, J, statusCb, U)),
        ROW(Own012, start_download_by_time, true, (D, J, statusCb, U)),
        ROW(Own012, stop_download, false, (S)),
        ROW(Own012, start_local_playback, true, (&LOCAL)),
        ROW(Own012, start_remote_playback, true, (&REMOTE)),
        ROW(Own012, stop_playback, false, (S)),
        ROW(Own012, get_volume, false, (S)),
        ROW(Own012, seek_by_time, false, (S, J)),
        ROW(Own012, set_play_mode, false, (S, J)),
        ROW(Own03, capture_picture_from_device, false, (D, J)),
        ROW(Own03, query_param, false, (D, J, B, 64)),
        ROW(Own03, set_param, false, (D, J, J)),
        ROW(Own03, set_color, false, (S, &C)),
        ROW(Own03, draw_rect, false, (S, &R, 1)),
        ROW(Own03, adjust_render_frame_rect, false, (S, &R)),
        ROW(Files, get_file_time, false, (J, B, 64)),
        ROW(Files, get_current_time, false, (S, B, 64)),
        ROW0(SearchStop, search_device_stop, false),
        ROW(Millisecond, get_current_time_millisecond, false, (S)),
        ROW(SimpleCommand, send_simple_command, false, (D, &SIMPLE)),
        ROW(OnvifOnly, query_param_config, false, (D, J, B, 64)),
        ROW(OnvifOnly, set_param_config, false, (D, J, J)),
        ROW(OnvifOnly, get_service_config, false, (D, B, 64)),
        ROW(Maker, sdk_wrapper_init, false, (J)),
        ROW(Maker, sdk_wrapper_uninit, false, (J)),
        ROW(Maker, init_log, false, (J)),
        ROW(Maker, init_log_ex, false, (&LOG)),
        ROW(Maker, modify_device, false, (J)),
        ROW(Maker, has_authority, false, (D, J)),
        ROW(Maker, has_ability, false, (D, J)),
        ROW(Maker, get_decoded_frame, false, (S, &OK)),
        ROW(Maker, start_sync_playback, true, (&SYNC)),
        ROW(Maker, set_mute_on, false, (S)),
        ROW(Maker, set_mute_off, false, (S)),
        ROW(Maker, capture_picture_to_buf, false, (S, &CAPTURE)),
        ROW(Maker, get_file_key_frame_count, false, (J)),
        ROW(Maker, seek_by_key_frame_index, false, (S, 3)),
        ROW(Maker, set_video_proportion, false, (S, J)),
        ROW(Maker, set_fishsye_mode, false, (S, ZT_FISHEYE_COMB_LAST)),
        ROW(Maker, fisheye_mouse_control, false, (S, J)),
        ROW(Maker, fisheye_ptz_control, false, (S, J)),
        ROW(Maker, window_in_zoom_status, true, (S)),
        ROW(Maker, start_talk_to_device, true, (D, J, statusCb, U)),
        ROW(Maker, start_talk_to_channel, true, (D, J, statusCb, U)),
        ROW(Maker, stop_talk, false, (S)),
        ROW(Maker, start_convert_file, true, (J, statusCb, U)),
        ROW(Maker, stop_convert_file, false, (S)),
        ROW(Maker, remote_test, false, (D, 626u, J, remoteCb, U)),
        ROW(Maker, start_playback_thumbnails, true, (D, J, statusCb, U)),
        ROW(Maker, stop_playback_thumbnails, false, (S)),
        ROW(Maker, start_local_playback_thumbnails, true, (J, thumbCb, U)),
        ROW(Maker, input_local_playback_time, false, (S, uint64_t(1700000000000ull))),
        ROW(Maker, stop_local_playback_thumbnails, false, (S)),
        ROW0(Maker, destroy_p2p_resource_enter_background, false),
        ROW(Maker, start_human_face_alarm_report, true, (&FACE_ALARM)),
        ROW(Maker, stop_human_face_alarm_report, false, (S)),
        ROW(Maker, start_human_face_param, true, (&FACE)),
        ROW(Maker, send_human_face_param, false, (S, J, 5)),
        ROW(Maker, stop_human_face_param, false, (S)),
        ROW(Maker, reset_connection, false, (D)),
        ROW(Maker, draw_line, false, (S, &R, 2)),
        ROW(Maker, draw_solid_rect, false, (S, &R, 2, 0.5f)),
        ROW(Maker, draw_hollow_circle, false, (S, &R, 2)),
        ROW(Maker, draw_text, false, (S, J, &R)),
        ROW(Maker, upload_picture_from_memory, true, (S, J, 5)),
        ROW(Maker, delete_picture, false, (S, D)),
        ROW(Maker, draw_picture, false, (S, D, &R, 0.5f)),
        ROW(Maker, get_frame_width_and_height, false, (S, &W, &H)),
        ROW(Maker, start_upgrade, true, (D, J, upgradeCb, U)),
        ROW(Maker, stop_upgrade, false, (S)),
        ROW(Maker, start_async_query_json, true, (D, &AQUERY)),
        ROW(Maker, start_async_set_json, true, (D, &ASET)),
        ROW(Maker, stop_async_json, false, (D, S)),
        ROW(Maker, manual_switch_record, false, (S, J)),
        ROW(Maker, cms_register_callback, false, (D, &CMS)),
        ROW(Maker, start_p2p_tunnel, true, (J, statusCb, U)),
        ROW(Maker, stop_p2p_tunnel, false, (S)),
        ROW(Maker, start_http_client, true, (&HTTP)),
        ROW(Maker, stop_http_client, false, (S)),
        ROW0(Maker, clear_resources_shortage, false),
    };
    // The login of separate arguments packs them into a record of its own.
    Row login{"device_login", All, false,
              [](VendorType v) { return asInt(qt_device_login(v, D, J, statusCb, jsonCb, binaryCb, U)); },
              {}, true};
    r.push_back(login);
    return r;
}

const std::map<std::string, std::string> kZtNames = {{"device_login", "zt_device_login_ex"},
                                                      {"stop_record", "zt_stop_record_ex"}};
const std::map<std::string, std::string> kOnvifNames = {{"device_login", "onvif_device_login"},
                                                         {"device_login_ex", "onvif_device_login"},
                                                         {"search_device", "onvif_search_device_start"},
                                                         {"query_param_config", "onvif_query_param"},
                                                         {"set_param_config", "onvif_set_param"},
                                                         {"get_service_config", "onvif_get_service_pages"}};

// Which backend serves the row for the vendor: "zt", "onvif", "hik", "dh" or "".
std::string backendFor(const Row& row, int vendor)
{
    switch (row.group) {
    case All: return vendor == 0 ? "zt" : vendor == 1 ? "hik" : vendor == 2 ? "dh" : vendor == 3 ? "onvif" : "";
    case Own012: return vendor == 0 ? "zt" : vendor == 1 ? "hik" : vendor == 2 ? "dh" : "";
    case Own03: return vendor == 0 ? "zt" : vendor == 3 ? "onvif" : "";
    case Files: return vendor == 0 || vendor == 3 ? "zt" : vendor == 1 ? "hik" : vendor == 2 ? "dh" : "";
    case Maker: return vendor == 0 ? "zt" : "";
    case SearchStop: return vendor == 0 ? "zt" : vendor == 1 ? "hik" : vendor == 2 ? "dh" : vendor == 3 ? "onvif" : "";
    case Millisecond: return vendor == 0 ? "zt" : vendor == 2 ? "dh" : "";
    case SimpleCommand: return vendor == 0 ? "zt" : vendor == 1 ? "hik" : "";
    case OnvifOnly: return vendor == 3 ? "onvif" : "";
    }
    return "";
}

std::string recordedName(const Row& row, const std::string& backend)
{
    const auto& names = backend == "zt" ? kZtNames : kOnvifNames;
    auto it = names.find(row.name);
    return it != names.end() ? it->second : backend + "_" + row.name;
}

// What the caller gets when no recorded backend answers.
int64_t unservedResult(const Row& row, const std::string& backend)
{
    const std::string n = row.name;
    if (backend == "dh" && n == "get_current_time_millisecond")
        return 0;
    if (backend.empty() && (n == "get_current_time_millisecond" || n == "has_authority" || n == "has_ability" ||
                            n == "get_decoded_frame"))
        return 0;
    return row.handle ? 0 : -1;
}

} // namespace

TEST(VendorDispatch, EveryFunctionAndVendor)
{
    const std::vector<Row> table = rows();
    EXPECT_EQ(table.size(), 103u);
    for (const Row& row : table) {
        for (int vendor : {0, 1, 2, 3, 7}) {
            SCOPED_TRACE(std::string("qt_") + row.name + " vendor " + std::to_string(vendor));
            rb::reset();
            const std::string backend = backendFor(row, vendor);
            const bool recorded = backend == "zt" || backend == "onvif";
            const int64_t scripted = row.handle ? 0x7700 : 77;
            if (recorded)
                rb::script(recordedName(row, backend), scripted);
            const int64_t result = row.call(VendorType(vendor));
            if (!recorded) {
                EXPECT_TRUE(rb::calls().empty()) << rb::last().fn;
                EXPECT_EQ(result, unservedResult(row, backend));
                continue;
            }
            ASSERT_EQ(rb::calls().size(), 1u);
            const rb::Call call = rb::last();
            EXPECT_EQ(call.fn, recordedName(row, backend));
            EXPECT_EQ(result, scripted);
            if (!row.packs) {
                EXPECT_EQ(call.raw, row.args);
            }
        }
    }
}

TEST(VendorDispatch, LoginRecordCarriesTheArguments)
{
    rb::reset();
    device_login_param seen{};
    rb::onCall("zt_device_login_ex",
               [&](const rb::Call& c, void*) { seen = *reinterpret_cast<const device_login_param*>(c.raw[0]); });
    qt_device_login(VendorType_ZT, D, J, statusCb, jsonCb, binaryCb, U);
    EXPECT_EQ(seen.device, D);
    EXPECT_STREQ(seen.json, J);
    EXPECT_EQ(seen.status_callback, &statusCb);
    EXPECT_EQ(seen.json_report_callback, &jsonCb);
    EXPECT_EQ(seen.binary_report_callback, &binaryCb);
    EXPECT_EQ(seen.user, U);
    for (char c : seen.reserved)
        EXPECT_EQ(c, 0);

    // The unknown vendor leaves its output arguments alone.
    rb::reset();
    bool flag = true;
    EXPECT_EQ(qt_get_decoded_frame(VendorType(7), S, &flag), 0);
    EXPECT_TRUE(flag);
    EXPECT_EQ(qt_destroy_device(VendorType(7), D), -1);
    EXPECT_EQ(qt_create_device(VendorType(7)), nullptr);
    EXPECT_TRUE(rb::calls().empty());
}
