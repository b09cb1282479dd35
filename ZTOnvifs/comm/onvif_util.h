// Small helpers shared by the SDK: time scaling, the log writer, address paths.
#pragma once

#include "zt_log_sink.h"

#include <cstdint>
#include <string>

namespace zt_onvif {

// Long waits divide by ZT_TIME_SCALE (tests speed them up); read once at init.
void read_time_scale();
double time_scale();
uint32_t scaled_ms(uint32_t ms);

// The SDK's diagnostic lines: to the program's log callback
// (ZTOnvifSetLogCallback) at their level, nowhere without one.
zt::LogSink& log_sink();
void log_print(int level, const char* fmt, ...) __attribute__((format(printf, 2, 3)));

// The SDK log: a line with the local time in square brackets, at most 8191
// bytes, written when a log file is open (nothing in the system opens one)
// and handed to the log callback as an information line.
void log_write(const char* name, const char* section, const char* fmt, ...) __attribute__((format(printf, 3, 4)));
void log_close();
// Tests look at the last formatted line.
std::string log_last_line();
std::string format_log_line(const char* text);

// Lower-cases `text` in place, then finds `key` in it (keys are lower case).
// Returns the position or npos.
std::size_t strcasestr_lower(std::string& text, const char* key);
void tolower_inplace(char* text);
// Finds `key` (lower case) in `text` ignoring case; `text` stays as it is.
std::size_t find_nocase(const std::string& text, const char* key);

// The path of a reported service address (text after the first "/" behind
// "http://"), in the device's own case (cameras serve their paths
// case-sensitively); empty without "http://" or without a path.
std::string service_path(std::string reported);
// "http://addr:port/path" from the configured address and port.
std::string service_url(const std::string& address, int port, const std::string& reported);

// Copies `src` into a zero-terminated field of `size` bytes, cutting it.
void copy_field(char* dst, std::size_t size, const std::string& src);

} // namespace zt_onvif
