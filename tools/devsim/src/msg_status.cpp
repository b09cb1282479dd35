// The client's status requests after a login (main type 890): the device
// answers each with the report of the same sub type.
#include "private_handlers.h"

#include "device_impl.h"
#include "http_upgrade.h"
#include "zt_devsim/profiles.h"

#include <algorithm>

namespace zt_devsim {
namespace {

constexpr uint16_t kStatusRequest = 890;
constexpr uint16_t kRemoteChannelStatus = 611;
constexpr uint32_t kRemoteRecordSize = 312;
constexpr int8_t kChannelOnline = 2;
constexpr int8_t kChannelOffline = 0;
constexpr uint32_t kPtzAbility = 1u << 10;

// A device without scripted answers tells its channels as they are: online
// unless unplugged (Device::set_channel_online), without video loss then.
Bytes own_channel_status(const Device::Impl& dev)
{
    std::vector<Bytes> records;
    for (int ch = 0; ch < dev.cfg.channels; ++ch) {
        const bool online = dev.live->channel_online(ch);
        const auto& ptz = dev.cfg.ptz_channels;
        const uint32_t abilities = std::find(ptz.begin(), ptz.end(), ch) != ptz.end() ? kPtzAbility : 0;
        records.push_back(
            remote_channel_record(online ? kChannelOnline : kChannelOffline, online ? 0 : 1, abilities));
    }
    return remote_status_report(kRemoteRecordSize, records);
}

After status_request(PrivateRequest& r)
{
    // The version report needs no scripted answers: the device knows its firmware.
    if (r.head.sub == 615)
        return r.reply(0, version_report(r.dev.cfg)) ? After::next : After::close;
    if (r.head.sub == 610) {
        // Recording or the disk changed since the device started.
        Bytes now;
        {
            std::lock_guard<std::mutex> lk(r.dev.mu);
            now = r.dev.all_status_now;
        }
        if (!now.empty())
            return r.reply(0, now) ? After::next : After::close;
    }
    const auto& answers = r.dev.cfg.status_answers;
    // Unscripted, every channel is idle and the disk sound.
    if (!answers && r.head.sub == 610)
        return r.reply(0, all_status_record(std::vector<uint8_t>(size_t(r.dev.cfg.channels), 0))) ? After::next
                                                                                                  : After::close;
    if (!answers && r.head.sub == kRemoteChannelStatus)
        return r.reply(0, own_channel_status(r.dev)) ? After::next : After::close;
    if (!answers)
        return After::unhandled;
    Bytes body;
    switch (r.head.sub) {
    case 610: body = answers->all_status; break;
    case kRemoteChannelStatus: {
        std::vector<Bytes> records(size_t(r.dev.cfg.channels), answers->remote_record);
        for (size_t i = 0; i < records.size() && i < answers->remote_records.size(); ++i)
            records[i] = answers->remote_records[i];
        body = remote_status_report(answers->remote_record_size, records);
        break;
    }
    case 612:
    case 613: body = Bytes(16, 0); break;
    default: return After::unhandled;
    }
    return r.reply(0, body) ? After::next : After::close;
}

} // namespace

void add_status_handlers(PrivateHandlers& t) { t[kStatusRequest] = &status_request; }

} // namespace zt_devsim
