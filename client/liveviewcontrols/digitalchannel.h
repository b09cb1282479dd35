// Whether a device or one of its channels is digital (IP): NVRs and IP
// cameras always are; a hybrid recorder's channels from its analog count up.
#pragma once

#include <cstdint>

inline bool IsDigtalDev(int deviceType, unsigned channelCount, unsigned analogCount)
{
    return deviceType == 3 || deviceType == 4 || channelCount != analogCount;
}

// channel: 0-based.
inline bool IsDigtalChannel(int deviceType, unsigned channelCount, unsigned analogCount, uint64_t channel)
{
    return IsDigtalDev(deviceType, channelCount, analogCount) && channel >= analogCount;
}
