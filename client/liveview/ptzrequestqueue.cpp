#include "ptzrequestqueue.h"

#include <QMetaObject>

#include <pthread.h>

PtzRequestQueue::PtzRequestQueue()
{
    m_thread = std::thread([this] {
        pthread_setname_np(pthread_self(), "ptz-request");
        run();
    });
}

PtzRequestQueue::~PtzRequestQueue()
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_stop = true;
        m_jobs.clear();
    }
    m_wake.notify_all();
    m_thread.join();
}

void PtzRequestQueue::post(std::function<int()> call, QObject* receiver, std::function<void(int)> done)
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_jobs.push_back(Job{std::move(call), receiver, std::move(done)});
    }
    m_wake.notify_one();
}

int PtzRequestQueue::pending() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return int(m_jobs.size()) + m_running;
}

void PtzRequestQueue::run()
{
    for (;;) {
        Job job;
        {
            std::unique_lock<std::mutex> lock(m_mutex);
            m_wake.wait(lock, [this] { return m_stop || !m_jobs.empty(); });
            if (m_stop)
                return;
            job = std::move(m_jobs.front());
            m_jobs.pop_front();
            ++m_running;
        }
        const int result = job.call ? job.call() : 0;
        if (job.done && job.receiver) {
            auto done = job.done;
            QMetaObject::invokeMethod(job.receiver, [done, result] { done(result); }, Qt::QueuedConnection);
        }
        std::lock_guard<std::mutex> lock(m_mutex);
        --m_running;
    }
}
