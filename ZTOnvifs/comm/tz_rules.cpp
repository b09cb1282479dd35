/*
 * Rewrites the sign of POSIX zone rules and converts civil times between UTC and local time under
 * such a rule. Both conversions take the same path: fields to a ptime, rule to a zone object, the
 * conversion, then back to plain fields. Exceptions and special values on that path all end as
 * false, and the caller's output is written only on success. The rule must already count east as
 * positive, which is what the sign functions are for.
 */
#include "comm/tz_rules.h"

#include "params/param_helpers.h"

#include <cctype>
#include <exception>

namespace zt_onvif {

namespace pt = boost::posix_time;
namespace lt = boost::local_time;

std::string flip_zone_sign(std::string zone)
{
    // POSIX leaves a west offset unsigned ("EST5"): it is a "+".
    std::size_t i = 0;
    // A name in angle brackets may hold signs and digits of its own, so the offset is looked for
    // behind the '>': "<-05>5" becomes "<-05>-5".
    if (!zone.empty() && zone[0] == '<') {
        i = zone.find('>');
        i = i == std::string::npos ? zone.size() : i + 1;
    } else {
        while (i < zone.size() && std::isalpha(static_cast<unsigned char>(zone[i])))
            ++i;
    }
    // "EST5EDT" stops at i = 3 on a digit and becomes "EST-5EDT"; "CST-8" stops on its sign and
    // goes on to the swap, giving "CST+8".
    if (i > 0 && i < zone.size() && std::isdigit(static_cast<unsigned char>(zone[i]))) {
        zone.insert(i, 1, '-');
        return zone;
    }
    return flip_first_sign(zone);
}

std::string flip_first_sign(std::string zone)
{
    std::size_t p = zone.find('+');
    if (p != std::string::npos) {
        zone[p] = '-';
        return zone;
    }
    p = zone.find('-');
    if (p != std::string::npos)
        zone[p] = '+';
    return zone;
}

namespace {

bool to_ptime(const civil_time& t, pt::ptime& out)
{
    // Tested on the int, before the cast below narrows it: year 67560 would otherwise arrive as
    // 2024.
    if (t.year < 1400 || t.year > 9999)
        return false;
    try {
        boost::gregorian::date d(static_cast<unsigned short>(t.year), static_cast<unsigned short>(t.month),
                                 static_cast<unsigned short>(t.day));
        // The clock fields are added up as durations, so hour 24 carries into the next day instead
        // of failing.
        out = pt::ptime(d, pt::hours(t.hour) + pt::minutes(t.minute) + pt::seconds(t.second));
        return !out.is_not_a_date_time();
    } catch (const std::exception&) {
        return false;
    }
}

civil_time from_ptime(const pt::ptime& t)
{
    civil_time c;
    auto d = t.date();
    auto tod = t.time_of_day();
    c.year = d.year();
    c.month = d.month();
    c.day = d.day();
    c.hour = static_cast<int>(tod.hours());
    c.minute = static_cast<int>(tod.minutes());
    c.second = static_cast<int>(tod.seconds());
    return c;
}

bool make_zone(const std::string& rule, lt::time_zone_ptr& zone)
{
    if (rule.empty())
        return false;
    try {
        zone.reset(new lt::posix_time_zone(rule));
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

} // namespace

bool valid_zone_rule(const std::string& east_rule)
{
    lt::time_zone_ptr z;
    return make_zone(east_rule, z);
}

bool utc_to_local(const civil_time& utc, const std::string& east_rule, civil_time& local)
{
    pt::ptime t;
    lt::time_zone_ptr z;
    if (!to_ptime(utc, t) || !make_zone(east_rule, z))
        return false;
    try {
        pt::ptime l = get_utc_to_local(t, z);
        // A special value such as not-a-date-time has no calendar fields to hand out.
        if (l.is_special())
            return false;
        local = from_ptime(l);
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

bool local_to_utc(const civil_time& local, const std::string& east_rule, civil_time& utc)
{
    pt::ptime t;
    lt::time_zone_ptr z;
    if (!to_ptime(local, t) || !make_zone(east_rule, z))
        return false;
    try {
        pt::ptime u = get_local_to_utc(t, z);
        if (u.is_special())
            return false;
        utc = from_ptime(u);
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

} // namespace zt_onvif
