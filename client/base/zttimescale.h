// Long client timers (searches, icon refreshes, relay limits, tours, the
// splash and close-screen waits) divide their length by ZT_TIME_SCALE, so
// tests can run them without waiting for real. Unset or invalid means 1.
#pragma once

#include <QtGlobal>

class ZtTimeScale
{
public:
    // The divisor, at least 1; read once.
    static int divisor();
    // ms shortened by the divisor; a positive length stays at least 1 ms.
    static qint64 ms(qint64 ms);
};
