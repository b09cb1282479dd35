// Rescaling of time values between time bases without overflow, as
// libavutil does it.
#pragma once
#include <cstdint>

extern "C" {
#include <libavutil/mathematics.h>
}

// a * b / c, rounded to nearest (halves away from zero).
inline int64_t zt_rescale_near(int64_t a, int64_t b, int64_t c)
{
    return c > 0 ? av_rescale_rnd(a, b, c, AV_ROUND_NEAR_INF) : 0;
}

// a * b / c, rounded up.
inline int64_t zt_rescale_up(int64_t a, int64_t b, int64_t c)
{
    return c > 0 ? av_rescale_rnd(a, b, c, AV_ROUND_UP) : 0;
}
