// What the device object's source files share.
#pragma once

#include <cstdint>

// The local time now, packed as the reports pack it.
uint64_t packedNow();
// The process runs in the device-login mode.
bool deviceLoginMode();
