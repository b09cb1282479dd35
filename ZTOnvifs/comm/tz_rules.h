// Local time under a POSIX time-zone rule, as devices report them.
#pragma once

#include <string>

namespace zt_onvif {

struct civil_time {
    int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
};

// Devices write west of UTC as positive ("CST-8" is UTC+8); the rule reader
// counts east as positive. Turns the first "+" into "-", or when there is
// none the first "-" into "+"; an unsigned offset (POSIX west, "EST5")
// becomes "-".
std::string flip_zone_sign(std::string zone);
// Only the first-sign swap.
std::string flip_first_sign(std::string zone);

// Both take the rule in the east-positive form. False for a rule that cannot
// be read, a date that does not exist (years 1400..9999 only), or a local
// time that a daylight-saving change makes ambiguous or skips.
bool utc_to_local(const civil_time& utc, const std::string& east_rule, civil_time& local);
bool local_to_utc(const civil_time& local, const std::string& east_rule, civil_time& utc);
bool valid_zone_rule(const std::string& east_rule);

} // namespace zt_onvif
