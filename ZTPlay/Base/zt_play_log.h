// The player's diagnostic lines: standard output, a fixed prefix whose first
// field is always "null" (there is no per-instance name on this platform).
#pragma once
#include <cstdio>

#define ZTPLAY_LOG(channel, self, fmt, ...)                                                  \
    do {                                                                                     \
        std::printf("[%s ch:%d this:%p] ===vorn " fmt, "null", (int)(channel), (const void*)(self), \
                    ##__VA_ARGS__);                                                          \
        std::fflush(stdout);                                                                 \
    } while (0)
