#include "zttimescale.h"

// The common time scale of the SDKs and the client (Common/TimeScale).
#include "zt_time_scale.h"

int ZtTimeScale::divisor()
{
    const int whole = static_cast<int>(zt::time_scale());
    return whole > 0 ? whole : 1;
}

qint64 ZtTimeScale::ms(qint64 ms)
{
    return zt::scaled_ms(ms);
}
