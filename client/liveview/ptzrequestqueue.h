// The facade's PTZ calls block until the device answered, so the live page
// runs them one after another, in the order given, on a thread of their own;
// each result comes back to the receiver on the GUI thread. The receiver owns
// the queue, so it outlives every call.
#pragma once

#include <QObject>

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>

class PtzRequestQueue
{
public:
    PtzRequestQueue();
    // Waits for the running call; calls not started yet are dropped.
    ~PtzRequestQueue();
    PtzRequestQueue(const PtzRequestQueue&) = delete;
    PtzRequestQueue& operator=(const PtzRequestQueue&) = delete;

    void post(std::function<int()> call, QObject* receiver, std::function<void(int)> done);
    // Calls posted and not yet finished.
    int pending() const;

private:
    struct Job {
        std::function<int()> call;
        QObject* receiver = nullptr;
        std::function<void(int)> done;
    };
    void run();

    mutable std::mutex m_mutex;
    std::condition_variable m_wake;
    std::deque<Job> m_jobs;
    int m_running = 0;
    bool m_stop = false;
    std::thread m_thread;
};
