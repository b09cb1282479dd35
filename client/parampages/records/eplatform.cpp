#include "eplatform.h"

using namespace parampage;

namespace {

// The 32 bytes behind the name are the device's own and go back as read.
const Field kGrid[] = {
    {"device_name", 4, Kind::Text, Save::Write, 128},
    {"passwd", 164, Kind::Text, Save::Write, 64},
    {"device_id", 228, Kind::Text, Save::Write, 32},
    {"channel_id", 260, Kind::Text, Save::Write, 2048},
    {"platform_ip", 2308, Kind::U8, Save::Zeroed, 4, 0, true},
    {"platform_id", 2324, Kind::Text, Save::Write, 32},
    {"scenes_id", 2356, Kind::Text, Save::Write, 32},
    {"sip_port", 2388, Kind::I32},
    {"rtsp_port", 2392, Kind::I32},
    {"expire", 2396, Kind::U8},
    {"remotePort", 2398, Kind::I16},
};

} // namespace

EPlatform::EPlatform() : CStructPage(709, 2400, table(kGrid), Read::CallbackMask, true) {}

// Without the right to the defaults no record comes: the answer shows the
// record last read from this device, which stays for the next save; a device
// never read answers the refusal, never zeros.
std::string EPlatform::QueryAll(bool defaults)
{
    Record rec(size_t(m_size), 0);
    const int r = readRecord(m_dev.handle, m_type, rec, m_how, defaults);
    if (r == 0)
        return "err";
    if (r == 2 && !defaults)
        return "no_right";
    if (r == 2) {
        const Record* kept = recordOf();
        if (!kept)
            return "no_right";
        rec = *kept;
    } else {
        m_records[m_dev.key] = rec;
    }
    m_json = Json::Value(Json::objectValue);
    toJson(m_table, rec, m_json);
    return write(m_json);
}
