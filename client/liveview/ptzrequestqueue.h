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
#include <string>
#include <thread>

class PtzRequestQueue
{
public:
    PtzRequestQueue();
    // Waits for the running call; calls not started yet are dropped.
    ~PtzRequestQueue();
    PtzRequestQueue(const PtzRequestQueue&) = delete;
    PtzRequestQueue& operator=(const PtzRequestQueue&) = delete;

    // Calls of one action (a key of the caller's) keep their order. A stop
    // (foldable) whose action's last waiting call is a stop too replaces it
    // there: a hundred stops of one move go out once, and a start posted
    // between two stops keeps both.
    void post(std::function<int()> call, QObject* receiver, std::function<void(int)> done,
              const std::string& action = std::string(), bool foldable = false);
    // Calls posted and not yet finished.
    int pending() const;

private:
    struct Job {
        std::function<int()> call;
        QObject* receiver = nullptr;
        std::function<void(int)> done;
        std::string action;
        bool foldable = false;
    };
    void run();

    mutable std::mutex m_mutex;
    std::condition_variable m_wake;
    std::deque<Job> m_jobs;
    int m_running = 0;
    bool m_stop = false;
    std::thread m_thread;
};
