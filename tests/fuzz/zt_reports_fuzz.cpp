// The maker's backend turning device reports and statuses into JSON and
// keeping its channel and alarm tables: any device information block, any
// sequence of reports (binary kinds and HTTP-API texts) and statuses.
//
// Input: 16 bytes of device shape (kind, channel counts, switch bytes), then
// records of u8 selector, u16 length, payload.
#include "zt_connection.h"

#include <json/json.h>

#include <cstdint>
#include <cstring>
#include <string>

namespace {

const uint16_t kKinds[] = {113, 184, 185, 187, 189, 190, 191, 192, 203, 205, 206, 207, 212, 213, 215, 216, 218,
                           251, 252, 253, 255, 256, 257, 258, 259, 272, 274, 275, 279, 285, 286, 287, 610, 611,
                           612, 615, 65500, 65501, 65502, 65503, 1, 999};
const uint32_t kStatuses[] = {0, 2, 101, 104, 121, 127, 151, 152, 154, 156, 300};

uint8_t g_info[ztbackend::kDevInfoSize];

void check_json(const char* text)
{
    Json::Value v;
    if (text && !ztbackend::json_parse(text, v))
        __builtin_trap(); // everything the backend writes is JSON
}

void on_status(const char* text, void*) { check_json(text); }
void on_report(const char* name, const char* json, void*)
{
    if (!name || !*name)
        __builtin_trap();
    // The two pass-through reports carry the device's own text.
    if (std::strcmp(name, "MsgAlarmJsonInfo") != 0 && std::strcmp(name, "ZTSDKSwitchAlarmStatusEx") != 0)
        check_json(json);
}
void on_binary(int, void*, int, void*) {}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 16)
        return 0;
    std::memset(g_info, 0, sizeof g_info);
    g_info[5] = data[0] & 0x0F;
    g_info[166] = data[1];
    g_info[245] = data[2];
    g_info[247] = data[3];
    std::memcpy(g_info + 416, data + 4, 4); // PageControl
    std::memcpy(g_info + 228, data + 8, 4); // feature word

    ztbackend::connection c;
    c.hooks.get_dev_info = [](void* b, int n) {
        std::memcpy(b, g_info, std::min<size_t>(size_t(n), sizeof g_info));
        return true;
    };
    c.hooks.get_http_dev_info = [](void* b, int n) {
        std::memset(b, 'x', size_t(n)); // no terminating zero anywhere
        return true;
    };
    c.hooks.simple_cmd = [](uint32_t, uint32_t) {};
    c.logged_in = true;
    c.status_callback = on_status;
    c.json_report_callback = on_report;
    c.binary_report_callback = on_binary;
    c.disable_auto_send = data[12] & 1;
    c.on_status(101, nullptr, nullptr, nullptr);

    size_t at = 16;
    while (at + 3 <= size) {
        const uint8_t sel = data[at];
        uint16_t len;
        std::memcpy(&len, data + at + 1, 2);
        at += 3;
        len = uint16_t(std::min<size_t>(len, size - at));
        const uint8_t* p = data + at;
        at += len;
        if (sel & 0x80) {
            const std::string text(reinterpret_cast<const char*>(p), len);
            const uint32_t id = kStatuses[sel % (sizeof kStatuses / sizeof kStatuses[0])];
            c.on_status(id, len >= 14 ? p : nullptr, (sel & 0x40) ? text.c_str() : nullptr,
                        (sel & 0x20) ? text.c_str() : nullptr);
        } else {
            c.on_report(kKinds[sel % (sizeof kKinds / sizeof kKinds[0])], len ? p : nullptr, len);
        }
        ztbackend::RemoteChnStatusRpt r;
        c.copy_channel_status(sel, r);
    }
    uint8_t out[ztbackend::kDevInfoSize];
    c.copy_dev_info(out);
    check_json(ztbackend::json_text(ztbackend::connection::login_reply(out)).c_str());
    return 0;
}
