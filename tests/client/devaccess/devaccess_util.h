// Helpers of the device access layer tests: a receiver that keeps copies of
// the events it gets, waiting with the event loop running, and a watchdog
// that ends the test program instead of letting it hang.
#pragma once

#include "ztdevevents.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QJsonObject>
#include <QObject>
#include <QThread>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace devtest {

// What a receiver saw of one event (copied in its handler).
struct Seen {
    int type = 0;
    bool hasData = false;
    std::string data;   // payload bytes, without the two zero bytes
    int length = 0;
    QString message;
    void* user = nullptr;
    int first = 0;
    int second = 0;
    int kind = 0;       // binary report kind
    QThread* thread = nullptr;
    bool faceRead = false; // a face report read as JSON before it came
    QJsonObject head, body;
    bool bodyRead = false;
};

class Receiver : public QObject
{
public:
    std::vector<Seen> events() const
    {
        std::lock_guard<std::mutex> l(m_lock);
        return m_events;
    }
    std::vector<Seen> events(int type) const
    {
        std::vector<Seen> out;
        for (const Seen& s : events())
            if (s.type == type)
                out.push_back(s);
        return out;
    }
    size_t count() const { return events().size(); }
    void clear()
    {
        std::lock_guard<std::mutex> l(m_lock);
        m_events.clear();
    }

protected:
    void customEvent(QEvent* e) override
    {
        Seen s;
        s.type = int(e->type());
        s.thread = QThread::currentThread();
        if (auto* d = dynamic_cast<QDevDataEvent*>(e)) {
            s.hasData = d->GetData() != nullptr;
            if (s.hasData)
                s.data.assign(d->GetData(), size_t(d->GetLen()));
            s.length = d->GetLen();
            s.message = d->GetMsg();
            s.user = d->GetUser();
            s.first = d->GetFirst();
            s.second = d->GetSecond();
            if (auto* f = dynamic_cast<QFaceAlarmEvent*>(e)) {
                s.faceRead = true;
                s.head = f->head();
                s.body = f->body();
                s.bodyRead = f->bodyRead();
            }
        } else if (auto* a = dynamic_cast<QAlaramEvent*>(e)) {
            s.hasData = true;
            s.data.assign(a->GetData(), size_t(a->GetLen()));
            s.length = a->GetLen();
            s.kind = a->GetKind();
            s.user = a->GetUser();
        }
        std::lock_guard<std::mutex> l(m_lock);
        m_events.push_back(s);
    }

private:
    mutable std::mutex m_lock;
    std::vector<Seen> m_events;
};

// Runs the event loop until pred holds or ms passed; returns pred().
inline bool waitFor(const std::function<bool()>& pred, int ms = 5000)
{
    QElapsedTimer t;
    t.start();
    while (!pred()) {
        if (t.elapsed() > ms)
            return pred();
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        QThread::msleep(1);
    }
    return true;
}

// Lets posted events arrive for a while.
inline void settle(int ms = 50)
{
    waitFor([] { return false; }, ms);
}

// Ends the process with a message when the scope is not left in time: a
// deadlock must fail the test, not hang the suite.
class Watchdog
{
public:
    Watchdog(const char* what, int seconds)
        : m_thread([this, what, seconds] {
            std::unique_lock<std::mutex> l(m_lock);
            if (!m_cv.wait_for(l, std::chrono::seconds(seconds), [this] { return m_done; })) {
                std::fprintf(stderr, "watchdog: %s did not return within %d s (deadlock)\n", what, seconds);
                std::fflush(stderr);
                std::_Exit(3);
            }
        })
    {
    }
    ~Watchdog()
    {
        {
            std::lock_guard<std::mutex> l(m_lock);
            m_done = true;
        }
        m_cv.notify_all();
        m_thread.join();
    }

private:
    std::mutex m_lock;
    std::condition_variable m_cv;
    bool m_done = false;
    std::thread m_thread;
};

// Collects the debug lines of the process while it lives.
class LogCapture
{
public:
    LogCapture();
    ~LogCapture();
    bool contains(const QString& text) const;
    void clear();

private:
    QtMessageHandler m_previous;
};

} // namespace devtest
