// The network SDK's timers take the common time scale (ZT_TIME_SCALE).
#pragma once
#include "../../../../Common/TimeScale/zt_time_scale.h"
