/*
 * Holds the two program paths and offers two ways to watch a running event loop: polling for a
 * condition, or a callback on each event.
 */
#include "program_hooks.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QThread>

namespace clienttest {

namespace {
QString g_appDir, g_settingsFile;
}

void setProgramFiles(const QString& appDir, const QString& settingsFile)
{
    g_appDir = appDir;
    g_settingsFile = settingsFile;
}

QString appDir()
{
    return g_appDir;
}

QString settingsFile()
{
    return g_settingsFile;
}

bool waitFor(const std::function<bool()>& pred, int ms)
{
    QElapsedTimer t;
    t.start();
    // The condition is tested before the clock, so one already true succeeds even with ms 0.
    while (!pred()) {
        if (t.elapsed() > ms)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(5);
    }
    return true;
}

EachEvent::EachEvent(std::function<void()> f)
    : m_f(std::move(f))
{
    QCoreApplication::instance()->installEventFilter(this);
}

EachEvent::~EachEvent()
{
    QCoreApplication::instance()->removeEventFilter(this);
    // The filter runs before an event is delivered, so this last call sees what the final one
    // changed.
    m_f();
}

bool EachEvent::eventFilter(QObject*, QEvent*)
{
    m_f();
    return false;
}

} // namespace clienttest
