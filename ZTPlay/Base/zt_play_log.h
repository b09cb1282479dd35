// The player's diagnostic lines: through the log callback the program sets
// (ZTPlaySetLogCallback), at the level each line names; off until then. The
// per-instance lines keep their fixed prefix whose first field is always
// "null" (there is no per-instance name on this platform).
#pragma once

#include "zt_log_sink.h"

zt::LogSink& zt_play_log_sink();

#define ZTPLAY_LOG_AT(level, fmt, ...) zt_play_log_sink().print((level), fmt, ##__VA_ARGS__)

#define ZTPLAY_LOG(channel, self, fmt, ...)                                                                   \
    zt_play_log_sink().print(zt::kLogDebug, "[%s ch:%d this:%p] ===vorn " fmt, "null", (int)(channel),       \
                             (const void*)(self), ##__VA_ARGS__)
