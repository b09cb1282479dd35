// Diagnostic lines of the maker's backend: formatted (at most 255
// characters) and handed to the log callback that zt_init_log_ex installs;
// without one nothing is formatted. Lines never carry passwords, tokens or
// cookies.
#pragma once

#include "qt_sdk_wrapper.h"

#include <string>

namespace ztbackend {

void set_log_callback(qt_log_callback callback);
bool log_enabled();
void zt_wrapper_log(const char* format, ...) __attribute__((format(printf, 1, 2)));
// The device log name: the first 16 lower-case hex digits of the MD5 of the text.
std::string log_name_of(const std::string& address);

} // namespace ztbackend
