/*
 * Runs work on one main thread: through the host's post function when one is installed, otherwise
 * on a thread started here by the first post, which drains its queue in order. zt_main_sync builds
 * on the other calls: on the main thread it runs the work in place, elsewhere it posts run_sync
 * with a SyncCall on its own stack and sleeps until that is marked done. The host settings are
 * shared under g_mutex, which is released before anything is posted.
 */
#include "zt_main_queue.h"

#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>

namespace {

// The stand-in main thread used while the host has installed nothing.
class DefaultMainThread {
public:
    void post(zt_main_work_fn work, void* ctx)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        // The new thread blocks on m_mutex until post returns, so m_id is set before any work can
        // ask is_current.
        if (!m_thread.joinable()) {
            m_thread = std::thread([this] { run(); });
            m_id = m_thread.get_id();
        }
        m_queue.push_back({work, ctx});
        m_cond.notify_one();
    }
    bool is_current()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_thread.joinable() && m_id == std::this_thread::get_id();
    }
    ~DefaultMainThread()
    {
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_quit = true;
            m_cond.notify_one();
        }
        if (m_thread.joinable())
            m_thread.join();
    }

private:
    struct Item {
        zt_main_work_fn work;
        void* ctx;
    };
    void run()
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        for (;;) {
            // Quitting alone does not end the loop: work queued before the destructor ran is still
            // carried out.
            m_cond.wait(lock, [this] { return m_quit || !m_queue.empty(); });
            if (m_queue.empty())
                return; // quit with nothing left to run
            Item it = m_queue.front();
            m_queue.pop_front();
            // Work runs unlocked so that it can post more work or call is_current without
            // deadlock.
            lock.unlock();
            it.work(it.ctx);
            lock.lock();
        }
    }
    std::mutex m_mutex;
    std::condition_variable m_cond;
    std::deque<Item> m_queue;
    std::thread m_thread;
    std::thread::id m_id;
    bool m_quit = false;
};

std::mutex g_mutex;
zt_main_post_fn g_post = nullptr;
void* g_host_user = nullptr;
std::thread::id g_host_main;

DefaultMainThread& default_thread()
{
    static DefaultMainThread t;
    return t;
}

struct SyncCall {
    zt_main_work_fn work;
    void* ctx;
    std::mutex m;
    std::condition_variable c;
    bool done = false;
};

void run_sync(void* p)
{
    SyncCall* s = static_cast<SyncCall*>(p);
    s->work(s->ctx);
    // The SyncCall lives on the waiter's stack. Notifying under the lock keeps the waiter from
    // returning, and ending it, too early.
    std::lock_guard<std::mutex> lock(s->m);
    s->done = true;
    s->c.notify_all();
}

} // namespace

extern "C" void zt_main_queue_install(zt_main_post_fn post, void* host_user)
{
    std::lock_guard<std::mutex> lock(g_mutex);
    g_post = post;
    g_host_user = host_user;
    // The installing thread is recorded as the main thread, so a host must install from it.
    g_host_main = post ? std::this_thread::get_id() : std::thread::id();
}

extern "C" void zt_main_async(zt_main_work_fn work, void* ctx)
{
    if (!work)
        return;
    zt_main_post_fn post;
    void* user;
    {
        std::lock_guard<std::mutex> lock(g_mutex);
        post = g_post;
        user = g_host_user;
    }
    if (post)
        post(work, ctx, user);
    else
        default_thread().post(work, ctx);
}

extern "C" int zt_main_is_main_thread(void)
{
    {
        std::lock_guard<std::mutex> lock(g_mutex);
        if (g_post)
            return g_host_main == std::this_thread::get_id();
    }
    return default_thread().is_current() ? 1 : 0;
}

extern "C" void zt_main_sync(zt_main_work_fn work, void* ctx)
{
    if (!work)
        return;
    if (zt_main_is_main_thread()) {
        work(ctx);
        return;
    }
    SyncCall s;
    s.work = work;
    s.ctx = ctx;
    zt_main_async(&run_sync, &s);
    std::unique_lock<std::mutex> lock(s.m);
    s.c.wait(lock, [&] { return s.done; });
}
