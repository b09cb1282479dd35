/*
 * Keeps one replaceable process-wide clock behind a mutex.
 */
#include "ztclock.h"

#include <QMutex>

namespace {
QMutex g_lock;
std::function<QDateTime()> g_clock;
} // namespace

QDateTime ZtClock::now()
{
    // The copy runs after unlocking, so a clock may itself call setClock without deadlock.
    std::function<QDateTime()> clock;
    {
        QMutexLocker l(&g_lock);
        clock = g_clock;
    }
    return clock ? clock() : QDateTime::currentDateTime();
}

void ZtClock::setClock(std::function<QDateTime()> clock)
{
    QMutexLocker l(&g_lock);
    g_clock = std::move(clock);
}
