// The wall clock of code that depends on the date or on midnight (log
// keeping time, its midnight timer). Tests put a clock of their own in.
#pragma once

#include <QDateTime>

#include <functional>

class ZtClock
{
public:
    // Local date and time: the installed clock, else the system's.
    static QDateTime now();
    // An empty function gives the system clock back.
    static void setClock(std::function<QDateTime()> clock);
};
