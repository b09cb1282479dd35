/*
 * Devices a client logs in to alone (its device-login mode), each with the
 * one trait the live page reacts to: an IP camera, an eight-channel
 * recorder that serves only four main streams at once, a recorder with a
 * battery camera, a recorder with a channel that offers a mobile stream,
 * a recorder reached only through the P2P relay, two devices of the
 * compact interface (UiType 3): a camera with an alarm input and PIR, and
 * a recorder without alarm inputs, and the recorder of a wireless kit (four
 * channels).
 *
 * They are whole profiles (profiles.h): start one with
 * start_profile_device. The traits are set by the fields that carry them on
 * the wire; the other fields keep the profile's own values.
 */
#pragma once

#include "zt_devsim/profiles.h"

#include <string>
#include <vector>

namespace zt_devsim {

// "login-ipc", "login-nvr8", "login-battery", "login-mobile", "login-relay",
// "login-ui3-camera", "login-ui3-recorder", "login-kit".
std::vector<std::string> devlogin_profile_names();
Profile make_devlogin_profile(const std::string& name);

// The main streams "login-nvr8" serves at once ("PreviewNum").
constexpr int kDevLoginMainStreamLimit = 4;
// The channel of "login-battery" that is a battery camera, and the channel
// of "login-mobile" that has a mobile stream (the other channel has none).
constexpr int kDevLoginBatteryChannel = 1;
constexpr int kDevLoginMobileChannel = 0;
// The P2P id under which "login-relay" is reached.
constexpr const char* kDevLoginRelayId = "ZTV5700000001";

} // namespace zt_devsim
