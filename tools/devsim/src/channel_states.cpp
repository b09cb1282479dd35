// Channels of a recorder going offline and online (a camera unplugged and
// back): the device stops the channel's pictures and tells its clients in a
// device status report. A camera's light and siren changing: a preview
// change report. Recording and disk changes: the all-status record.
#include "device_impl.h"
#include "proto.h"
#include "features_io.h"
#include "http_api.h"
#include "zt_devsim/param_records.h"
#include "zt_devsim/profiles.h"

#include <algorithm>

namespace zt_devsim {

namespace {
// Changes the simulated device's channel, light, recording, disk and lens state and tells clients
// by pushing fixed-length binary records. Each report method fills a zeroed or remembered record
// at set byte offsets and returns what push_report gives. Light changes also update the stored
// parameter page and go out as an HTTP event, so the ways of asking agree. The all-status record
// is kept between calls under the device's mu, so successive changes add up.
constexpr uint16_t kDeviceStatusReport = 190;
constexpr size_t kDeviceStatusLength = 600;
constexpr uint8_t kChannelOnline = 2;
constexpr uint8_t kChannelOffline = 0;
constexpr uint16_t kPreviewChangeReport = 258;
constexpr size_t kPreviewChangeLength = 72;
constexpr uint32_t kLightPage = 715;
constexpr uint16_t kLensReport = 253;
constexpr size_t kLensReportLength = 56;
constexpr uint16_t kAllStatus = 610;
constexpr size_t kAllStatusLength = 2220;
} // namespace

// The live side is switched before the report goes out, so a client reacting to the report meets
// the new state. Channel 3 going offline sends 3 in the first word and 0 in byte 4.
int Device::set_channel_online(int channel, bool online)
{
    d_->live->set_channel_online(channel, online);
    Bytes record(kDeviceStatusLength, 0);
    put_u32(record.data(), uint32_t(channel));
    record[4] = online ? kChannelOnline : kChannelOffline;
    return push_report(kDeviceStatusReport, record);
}

void Device::withhold_live_frames(int channel, bool withhold)
{
    d_->live->set_withheld(channel, withhold);
}

void Device::set_face_operations(bool reported)
{
    // Stored inverted here, while the HTTP side takes the value as given.
    d_->face_ops_off = !reported;
    d_->http->set_face_operations(reported);
}

int Device::set_light(const LightState& s)
{
    const std::string key = d_->http->set_light(s.channel, s.flood_light_mode, s.flood_light_value, s.siren, s.red_blue);
    ParamRecords& records = d_->features->records();
    // An unknown channel or a device without this page skips the stored copy; the report below is
    // still sent.
    if (records.has_type(kLightPage) && s.channel >= 0 && s.channel < records.channels()) {
        RecordBytes r = records.record(kLightPage, s.channel);
        // Byte 41 is the highest one written, so a shorter record is left alone.
        if (r.size() > 41) {
            r[13] = s.flood_light_mode;
            r[14] = s.flood_light_value;
            r[15] = s.siren ? 1 : 0;
            r[16] = s.flash_light ? 1 : 0;
            r[17] = s.line_out_volume;
            r[18] = s.flash_frequency;
            r[41] = s.red_blue ? 1 : 0;
            records.set_record(kLightPage, s.channel, r);
        }
    }
    return report_light(s, key);
}

namespace {

// One byte of the device's all-status record changed; the record as it is now.
Bytes change_all_status(Device::Impl& d, size_t at, uint8_t value)
{
    std::lock_guard<std::mutex> lk(d.mu);
    // Seeded once, from the configured answer if there is one; later calls build on the changed
    // record, not on the configuration.
    if (d.all_status_now.empty())
        d.all_status_now = d.cfg.status_answers ? d.cfg.status_answers->all_status
                                                : all_status_record(std::vector<uint8_t>(size_t(d.cfg.channels), 0));
    // Grows a short record to 2220 bytes so the write at the given offset is in range; a longer
    // one keeps its length. The largest offset used in this file is 671.
    d.all_status_now.resize(std::max<size_t>(d.all_status_now.size(), kAllStatusLength), 0);
    d.all_status_now[at] = value;
    return d.all_status_now;
}

} // namespace

// The states lie in two runs: channels 0 to 31 at bytes 300 to 331, and 32 to 255 at 448 to 671.
// Channel 40 therefore lands on byte 456. Other channels return 0 and send nothing.
int Device::set_record_state(int channel, uint8_t type)
{
    if (channel < 0 || channel >= 256)
        return 0;
    const size_t at = channel < 32 ? 300 + size_t(channel) : 448 + size_t(channel - 32);
    return push_report(kAllStatus, change_all_status(*d_, at, type));
}

int Device::set_disk_state(uint8_t state) { return push_report(kAllStatus, change_all_status(*d_, 36, state)); }

int Device::report_lens(const LensReport& l)
{
    Bytes record(kLensReportLength, 0);
    // The channel travels as a bit mask, so channel 5 gives 32. Outside 0 to 31 the mask is 0,
    // which also avoids a shift too wide for the word.
    put_u32(record.data() + 4, l.channel >= 0 && l.channel < 32 ? 1u << l.channel : 0);
    put_u32(record.data() + 8, l.zoom);
    put_u32(record.data() + 12, l.zoom_step);
    put_u32(record.data() + 16, l.focus);
    put_u32(record.data() + 20, l.focus_step);
    record[24] = l.auto_focus_running ? 1 : 0;
    return push_report(kLensReport, record);
}

// The return value covers the binary report only, not the HTTP event. An empty key skips the
// event, and the event shows the flood light as on only for mode 1.
int Device::report_light(const LightState& s, const std::string& http_key)
{
    // Clients of the HTTP API hear of it in their next event check.
    if (!http_key.empty())
        push_http_event(R"({"channel_alarm":[{"channel":")" + http_key + R"(","Floodlight_AudioAlarm":{"floodlight_switch":)" +
                        (s.flood_light_mode == 1 ? "true" : "false") + R"(,"floodlight_value":)" +
                        std::to_string(s.flood_light_value) + R"(,"audioAlarm_switch":)" + (s.siren ? "true" : "false") +
                        R"(,"redBlueLight_switch":)" + (s.red_blue ? "true" : "false") + "}}]}");
    // Bytes 0..3 are the record's own reserved word; the channel follows.
    Bytes record(kPreviewChangeLength, 0);
    put_u32(record.data() + 4, uint32_t(s.channel));
    // These offsets differ from those of the parameter page in set_light, so a new field needs its
    // own place in both. The talking flag exists only here.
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
