// Channels of a recorder going offline and online (a camera unplugged and
// back): the device stops the channel's pictures and tells its clients in a
// device status report.
#include "device_impl.h"
#include "proto.h"

namespace zt_devsim {

namespace {
constexpr uint16_t kDeviceStatusReport = 190;
constexpr size_t kDeviceStatusLength = 600;
constexpr uint8_t kChannelOnline = 2;
constexpr uint8_t kChannelOffline = 0;
} // namespace

int Device::set_channel_online(int channel, bool online)
{
    d_->live->set_channel_online(channel, online);
    Bytes record(kDeviceStatusLength, 0);
    put_u32(record.data(), uint32_t(channel));
    record[4] = online ? kChannelOnline : kChannelOffline;
    return push_report(kDeviceStatusReport, record);
}

} // namespace zt_devsim
