/*
 * Calls ZTLog's clean-up on each timeout of a repeating timer that the constructor leaves
 * unstarted.
 */
#include "ztlogtimer.h"

#include "ztlog.h"

#include <QTimer>

ZTLogTimer::ZTLogTimer(QObject* parent)
    : QObject(parent)
    , m_timer(new QTimer(this))
{
    m_timer->setSingleShot(false);
    connect(m_timer, &QTimer::timeout, this, &ZTLogTimer::autoDelLogs);
}

void ZTLogTimer::autoDelLogs()
{
    ZTLog::delLogsAndSetLogTimer();
}
