#include "util/net_task.h"

#include <chrono>
#include <pthread.h>
#include <new>

namespace ztnet {

namespace {
struct TaskRec {
    void (*fn)(void*);
    void* arg;
};

void* run_task(void* p)
{
    TaskRec* t = static_cast<TaskRec*>(p);
    t->fn(t->arg);
    delete t;
    return nullptr;
}
} // namespace

// Detached thread with a 2 MiB stack per task, as the pool hands out workers;
// swapped for the pool itself once it is in the tree.
int task_add(void (*fn)(void*), void* arg)
{
    TaskRec* t = new (std::nothrow) TaskRec{fn, arg};
    if (!t)
        return -1;
    pthread_attr_t attr;
    bool have_attr = pthread_attr_init(&attr) == 0;
    if (have_attr) {
        pthread_attr_setstacksize(&attr, 0x200000);
        pthread_attr_setdetachstate(&attr, PTHREAD_CREATE_DETACHED);
    }
    pthread_t th;
    int rc = pthread_create(&th, have_attr ? &attr : nullptr, run_task, t);
    if (have_attr)
        pthread_attr_destroy(&attr);
    if (rc != 0) {
        delete t;
        return -1;
    }
    if (!have_attr)
        pthread_detach(th);
    return 0;
}

void Event::set()
{
    std::lock_guard<std::mutex> lk(m_);
    set_ = true;
    if (manual_)
        cv_.notify_all();
    else
        cv_.notify_one();
}

void Event::reset()
{
    std::lock_guard<std::mutex> lk(m_);
    set_ = false;
}

bool Event::is_set()
{
    std::lock_guard<std::mutex> lk(m_);
    return set_;
}

int Event::wait(uint32_t ms)
{
    std::unique_lock<std::mutex> lk(m_);
    if (ms == kInfinite)
        cv_.wait(lk, [&] { return set_; });
    else if (ms != 0)
        cv_.wait_for(lk, std::chrono::milliseconds(ms), [&] { return set_; });
    if (!set_)
        return 0;
    if (!manual_)
        set_ = false;
    return 1;
}

} // namespace ztnet
