#include "zttimescale.h"

#include "zt_time_scale.h"

double ZtTimeScale::divisor()
{
    return zt::time_scale();
}

qint64 ZtTimeScale::ms(qint64 ms)
{
    return zt::scaled_ms(ms);
}
