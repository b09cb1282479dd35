// Channels of a recorder going offline and online (a camera unplugged and
// back): the device stops the channel's pictures and tells its clients in a
// device status report. A camera's light and siren changing: a preview
// change report.
#include "device_impl.h"
#include "proto.h"

namespace zt_devsim {

namespace {
constexpr uint16_t kDeviceStatusReport = 190;
constexpr size_t kDeviceStatusLength = 600;
constexpr uint8_t kChannelOnline = 2;
constexpr uint8_t kChannelOffline = 0;
constexpr uint16_t kPreviewChangeReport = 258;
constexpr size_t kPreviewChangeLength = 72;
} // namespace

int Device::set_channel_online(int channel, bool online)
{
    d_->live->set_channel_online(channel, online);
    Bytes record(kDeviceStatusLength, 0);
    put_u32(record.data(), uint32_t(channel));
    record[4] = online ? kChannelOnline : kChannelOffline;
    return push_report(kDeviceStatusReport, record);
}

int Device::set_light(const LightState& s)
{
    // Bytes 0..3 are the record's own reserved word; the channel follows.
    Bytes record(kPreviewChangeLength, 0);
    put_u32(record.data() + 4, uint32_t(s.channel));
    record[8] = s.flood_light_mode;
    record[9] = s.flood_light_value;
    record[10] = s.siren ? 1 : 0;
    record[11] = s.flash_light ? 1 : 0;
    record[12] = s.line_out_volume;
    record[13] = s.flash_frequency;
    record[14] = s.talking ? 1 : 0;
    return push_report(kPreviewChangeReport, record);
}

} // namespace zt_devsim
