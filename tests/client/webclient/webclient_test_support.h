// Waits of the web client's in-process tests: the event loop turned until a
// condition holds (or a generous deadline passes), or for a fixed while.
#pragma once

#include <QCoreApplication>
#include <QElapsedTimer>

#include <chrono>
#include <functional>
#include <thread>

namespace webtest {

inline bool pump(const std::function<bool()>& ready, int ms = 60000)
{
    QElapsedTimer t;
    t.start();
    while (!ready() && t.elapsed() < ms) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return ready();
}

inline void settle(int ms = 200)
{
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < ms)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
}

} // namespace webtest
