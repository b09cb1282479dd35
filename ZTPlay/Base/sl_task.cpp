#include "sl_task.h"

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <ctime>
#include <new>
#include <pthread.h>
#include <sched.h>
#include <sys/time.h>
#include <vector>

namespace {

struct sl_task_rec {
    sl_task_fn fn;
    void* user;
};

struct sl_worker {
    sl_task_rec* next = nullptr; // guarded by g_pool_mutex
    pthread_cond_t cond;
    sl_worker* prev_idle = nullptr;
    sl_worker* next_idle = nullptr;
    std::atomic<int> signals_in_flight{0}; // hand-overs that still have to signal cond
    pthread_t self;     // set under g_pool_mutex before the worker first idles
    bool ended = false; // guarded by g_pool_mutex: taken off the idle list to be joined
};

pthread_mutex_t g_pool_mutex = PTHREAD_MUTEX_INITIALIZER;
sl_worker* g_idle_head = nullptr; // most recently idled first
unsigned long g_idle_count = 0;
std::atomic<unsigned> g_idle_timeout_ms{30000};
std::atomic<unsigned long> g_started{0};
std::atomic<unsigned long> g_alive{0};
std::atomic<bool> g_refuse{false};

void push_idle(sl_worker* w)
{
    w->prev_idle = nullptr;
    w->next_idle = g_idle_head;
    if (g_idle_head)
        g_idle_head->prev_idle = w;
    g_idle_head = w;
    ++g_idle_count;
}

void unlink_idle(sl_worker* w)
{
    if (w->prev_idle)
        w->prev_idle->next_idle = w->next_idle;
    else if (g_idle_head == w)
        g_idle_head = w->next_idle;
    if (w->next_idle)
        w->next_idle->prev_idle = w->prev_idle;
    w->prev_idle = w->next_idle = nullptr;
    --g_idle_count;
}

void* thread_main(void* arg)
{
    sl_worker* w = static_cast<sl_worker*>(arg);
    bool ended = false;
    for (;;) {
        sl_task_rec* t = w->next; // stored before the thread was started or handed over under the mutex
        t->fn(t->user);
        std::free(t);

        pthread_mutex_lock(&g_pool_mutex);
        w->next = nullptr;
        w->self = pthread_self();
        push_idle(w);
        struct timeval now;
        gettimeofday(&now, nullptr);
        unsigned ms = g_idle_timeout_ms.load();
        long long ns = (long long)now.tv_usec * 1000 + (long long)(ms % 1000) * 1000000;
        struct timespec deadline;
        deadline.tv_sec = now.tv_sec + ms / 1000 + ns / 1000000000;
        deadline.tv_nsec = ns % 1000000000;
        while (!w->next && !w->ended) {
            int rc = pthread_cond_timedwait(&w->cond, &g_pool_mutex, &deadline);
            if (rc == ETIMEDOUT)
                break;
        }
        bool have_task = w->next != nullptr;
        if (w->ended) {
            ended = true; // unlinked by sl_task_end_idle, which joins this thread
        } else if (!have_task) {
            unlink_idle(w); // a hand-over unlinks the worker itself
        }
        pthread_mutex_unlock(&g_pool_mutex);
        if (!have_task)
            break;
    }
    // A hand-over of an earlier task may not have signalled yet.
    while (w->signals_in_flight.load(std::memory_order_acquire) != 0)
        sched_yield();
    pthread_cond_destroy(&w->cond);
    delete w;
    g_alive.fetch_sub(1);
    if (!ended)
        pthread_detach(pthread_self());
    return nullptr;
}

} // namespace

extern "C" int sl_task_add(sl_task_fn fn, void* user)
{
    if (g_refuse.load(std::memory_order_relaxed))
        return -1;
    sl_task_rec* t = static_cast<sl_task_rec*>(std::malloc(sizeof(sl_task_rec)));
    if (!t)
        return -1;
    t->fn = fn;
    t->user = user;

    pthread_mutex_lock(&g_pool_mutex);
    if (sl_worker* w = g_idle_head) {
        w->next = t;
        unlink_idle(w);
        w->signals_in_flight.fetch_add(1, std::memory_order_relaxed);
        pthread_mutex_unlock(&g_pool_mutex);
        // Signalled after unlocking: a worker woken with the mutex still
        // held would only block on it again, two context switches a task.
        pthread_cond_signal(&w->cond);
        w->signals_in_flight.fetch_sub(1, std::memory_order_release);
        return 0;
    }
    pthread_mutex_unlock(&g_pool_mutex);

    sl_worker* w = new (std::nothrow) sl_worker;
    if (!w) {
        std::free(t);
        return -1;
    }
    if (pthread_cond_init(&w->cond, nullptr) != 0) {
        delete w;
        std::free(t);
        return -1;
    }
    w->next = t;

    pthread_t th;
    pthread_attr_t attr;
    int rc;
    g_alive.fetch_add(1);
    if (pthread_attr_init(&attr) == 0) {
        // Joinable: a worker detaches itself when it ends on its own, and is
        // joined when sl_task_end_idle ends it.
        bool ok = pthread_attr_setstacksize(&attr, 0x200000) == 0;
        rc = ok ? pthread_create(&th, &attr, thread_main, w) : -1;
        pthread_attr_destroy(&attr);
        if (!ok)
            rc = pthread_create(&th, nullptr, thread_main, w);
    } else {
        rc = pthread_create(&th, nullptr, thread_main, w);
    }
    if (rc != 0) {
        g_alive.fetch_sub(1);
        pthread_cond_destroy(&w->cond);
        delete w;
        std::free(t);
        return -1;
    }
    g_started.fetch_add(1);
    return 0;
}

extern "C" int sl_task_end_idle(void)
{
    std::vector<pthread_t> ending;
    pthread_mutex_lock(&g_pool_mutex);
    while (sl_worker* w = g_idle_head) {
        unlink_idle(w);
        w->ended = true;
        ending.push_back(w->self);
        pthread_cond_signal(&w->cond);
    }
    pthread_mutex_unlock(&g_pool_mutex);
    for (pthread_t t : ending)
        pthread_join(t, nullptr);
    return int(ending.size());
}

namespace sl_task_debug {
void set_idle_timeout_ms(unsigned ms) { g_idle_timeout_ms.store(ms); }
unsigned long threads_started() { return g_started.load(); }
unsigned long threads_alive() { return g_alive.load(); }
void refuse_tasks(bool on) { g_refuse.store(on); }
unsigned long threads_idle()
{
    pthread_mutex_lock(&g_pool_mutex);
    unsigned long n = g_idle_count;
    pthread_mutex_unlock(&g_pool_mutex);
    return n;
}
} // namespace sl_task_debug
