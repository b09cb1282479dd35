// The devices of device-login mode: a base profile with the fields of one
// trait set.
#include "zt_devsim/devlogin_profiles.h"

#include <stdexcept>

namespace zt_devsim {

namespace {

// Bits of the channel status record (611) the device sets per channel.
constexpr uint32_t kAbilityMobileStream = 1u << 2;
constexpr size_t kBatteryOffset = 185;
constexpr uint32_t kWirelessKitLowType = 0x04000001u;

// Fields every device-login profile fixes: an administrator account, PTZ
// not hidden, audio allowed (bit 9 of "UserSetRight"), no main-stream
// limit, no device talk, no mobile-stream bar, not a wireless kit.
void common(Profile& p)
{
    p.numbers["ISAdmin"] = 1;
    p.numbers["PtzHiddenFlag"] = 0;
    p.numbers["UserSetRight"] = 1u << 9;
    p.numbers["PreviewNum"] = 0;
    p.numbers["DualtalkShowTag"] = 0;
    p.numbers["PageControl2"] = 0;
    p.remote_record = remote_channel_record(2, 0, 0);
}

} // namespace

std::vector<std::string> devlogin_profile_names()
{
    return {"login-ipc",   "login-nvr8",  "login-battery", "login-mobile", "login-relay", "login-ui3-camera",
            "login-ui3-recorder", "login-kit"};
}

Profile make_devlogin_profile(const std::string& name)
{
    Profile p;
    if (name == "login-ipc") {
        p = make_profile("ipc");
        common(p);
        // A camera with device talk; bit 6 of "PageControl2" clear: it has
        // a mobile stream.
        p.numbers["DualtalkShowTag"] = 1;
    } else if (name == "login-nvr8") {
        p = make_profile("nvr");
        common(p);
        p.numbers["PreviewNum"] = uint64_t(kDevLoginMainStreamLimit);
    } else if (name == "login-battery" || name == "login-mobile") {
        p = make_profile("nvr");
        p.config.channels = 2;
        p.numbers["ChannelNum"] = 2;
        common(p);
        p.remote_records.assign(2, remote_channel_record(2, 0, 0));
        if (name == "login-battery")
            p.remote_records[kDevLoginBatteryChannel][kBatteryOffset] = 1;
        else
            p.remote_records[kDevLoginMobileChannel] = remote_channel_record(2, 0, kAbilityMobileStream);
        p.all_status = all_status_record({1, 0}, 0, 1);
    } else if (name == "login-relay") {
        p = make_profile("nvr");
        p.config.channels = 4;
        p.numbers["ChannelNum"] = 4;
        common(p);
        p.config.relayed_only = true;
        p.texts["p2pId"] = kDevLoginRelayId;
        p.all_status = all_status_record({1, 0, 0, 0}, 0, 1);
    } else if (name == "login-ui3-camera") {
        // The compact interface (UiType 3): a camera with an alarm input
        // and PIR (bit 12 of "PageControl2").
        p = make_profile("ipc");
        common(p);
        p.numbers["UiType"] = 3;
        p.numbers["AlarmInNum"] = 1;
        p.numbers["PageControl2"] = 1u << 12;
    } else if (name == "login-ui3-recorder") {
        // The compact interface on a recorder without alarm inputs.
        p = make_profile("nvr");
        common(p);
        p.numbers["UiType"] = 3;
        p.numbers["AlarmInNum"] = 0;
    } else if (name == "login-kit") {
        // A wireless kit: its recorder's low type word lies in the kits'
        // range, which the client reads as a wireless device.
        p = make_profile("nvr");
        p.config.channels = 4;
        p.numbers["ChannelNum"] = 4;
        common(p);
        p.numbers["LowType"] = kWirelessKitLowType;
        p.all_status = all_status_record({1, 0, 0, 0}, 0, 1);
    } else {
        throw std::runtime_error("no device-login profile " + name);
    }
    p.name = name;
    p.config.name = "devsim-" + name;
    return p;
}

} // namespace zt_devsim
