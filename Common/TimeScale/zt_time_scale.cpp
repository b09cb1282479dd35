#include "zt_time_scale.h"

#include <cstdlib>

namespace zt {

double time_scale()
{
    static const double scale = [] {
        const char* s = std::getenv("ZT_TIME_SCALE");
        char* end = nullptr;
        const double v = s ? std::strtod(s, &end) : 1.0;
        return s && end != s && v >= 1.0 && v <= 1e6 ? v : 1.0;
    }();
    return scale;
}

long long scaled_ms(long long ms)
{
    if (ms <= 0)
        return ms;
    const long long v = static_cast<long long>(static_cast<double>(ms) / time_scale());
    return v < 1 ? 1 : v;
}

} // namespace zt
