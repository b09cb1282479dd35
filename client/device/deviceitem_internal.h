// What the device object's source files share.
#pragma once

#include <cstdint>

// The local time now, packed as the reports pack it.
uint64_t packedNow();
// The process runs in the device-login mode.
bool deviceLoginMode();

// Parameter pages and remote tests the device object handles the replies of.
constexpr int kChannelNamesPage = 573;
constexpr int kFtpUpgradeInfoPage = 626;
// The face groups the registry's face hub asks for after a login.
constexpr char kFaceGroupsMsgId[] = "FDGroup_getInitGroupConfig_VMS";
constexpr int kFaceGroupsIndex = 97;
