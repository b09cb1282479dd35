#include "params/param_helpers.h"

namespace pt = boost::posix_time;
namespace lt = boost::local_time;

pt::ptime get_local_to_utc(const pt::ptime& local, const lt::time_zone_ptr& zone)
{
    if (local.is_special())
        return local;
    if (!zone)
        return local;
    try {
        lt::local_date_time ldt(local.date(), local.time_of_day(), zone,
                                lt::local_date_time::EXCEPTION_ON_ERROR);
        return ldt.utc_time();
    } catch (const std::exception&) {
        return pt::ptime(pt::not_a_date_time);
    }
}

pt::ptime get_utc_to_local(const pt::ptime& utc, const lt::time_zone_ptr& zone)
{
    if (utc.is_special() || !zone)
        return utc;
    lt::local_date_time ldt(utc, zone);
    return ldt.local_time();
}

int tiff6_PackBits(const uint8_t* src, int length, uint8_t* dst)
{
    int out = 0, i = 0;
    while (i < length) {
        int run = 1;
        while (i + run < length && run < 128 && src[i + run] == src[i])
            ++run;
        if (run >= 2) {
            dst[out++] = static_cast<uint8_t>(-(run - 1));
            dst[out++] = src[i];
            i += run;
            continue;
        }
        // Literal bytes up to the next repeat.
        int start = i, n = 0;
        while (i < length && n < 128) {
            if (i + 1 < length && src[i + 1] == src[i])
                break;
            ++i;
            ++n;
        }
        dst[out++] = static_cast<uint8_t>(n - 1);
        for (int k = 0; k < n; ++k)
            dst[out++] = src[start + k];
    }
    dst[out] = 0;
    return out;
}

int tiff6_unPackBits(const uint8_t* src, int length, uint8_t* dst, int capacity)
{
    int in = 0, out = 0;
    while (in < length) {
        int8_t h = static_cast<int8_t>(src[in++]);
        if (h == -128)
            continue;
        if (h >= 0) {
            int n = h + 1;
            for (int k = 0; k < n && in < length; ++k, ++in) {
                if (dst) {
                    if (out >= capacity)
                        return out;
                    dst[out] = src[in];
                }
                ++out;
            }
        } else {
            int n = 1 - h;
            if (in >= length)
                break;
            uint8_t b = src[in++];
            for (int k = 0; k < n; ++k) {
                if (dst) {
                    if (out >= capacity)
                        return out;
                    dst[out] = b;
                }
                ++out;
            }
        }
    }
    return out;
}

uint8_t Byte_Change(uint8_t b)
{
    uint8_t r = 0;
    for (int i = 0; i < 8; ++i)
        if (b & (1u << i))
            r |= static_cast<uint8_t>(0x80u >> i);
    return r;
}
