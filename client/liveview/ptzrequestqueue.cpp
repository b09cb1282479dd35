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

void PtzRequestQueue::post(std::function<int()> call, QObject* receiver, std::function<void(int)> done,
                           const std::string& action, bool foldable)
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        Job job{std::move(call), receiver, std::move(done), action, foldable};
        if (foldable && !action.empty())
            for (auto it = m_jobs.rbegin(); it != m_jobs.rend(); ++it)
                if (it->action == action) {
                    if (!it->foldable)
                        break;
                    *it = std::move(job);
                    return;
                }
        m_jobs.push_back(std::move(job));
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
