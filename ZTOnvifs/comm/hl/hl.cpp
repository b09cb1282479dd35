#include "comm/hl/hl.h"

#include <boost/asio/executor_work_guard.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/post.hpp>

#include <cassert>
#include <chrono>
#include <optional>
#include <pthread.h>
#include <system_error>
#include <vector>

namespace hl {

struct io_service::impl {
    boost::asio::io_context ctx;
    std::optional<boost::asio::executor_work_guard<boost::asio::io_context::executor_type>> guard;
};

io_service::io_service() : m_impl(new impl)
{
    m_impl->guard.emplace(m_impl->ctx.get_executor());
}

io_service::~io_service()
{
    if (!m_thread.joinable())
        return;
    // Still running at exit (nobody released the SDK): its context must not
    // be destroyed under its thread, so that thread ends first.
    if (m_thread.get_id() == std::this_thread::get_id()) {
        m_thread.detach();
        (void)m_impl.release();
        return;
    }
    m_impl->guard.reset();
    m_impl->ctx.stop();
    m_thread.join();
}

void io_service::start()
{
    assert(!m_thread.joinable());
    if (m_thread.joinable())
        return;
    if (!m_impl->guard) {
        m_impl->ctx.restart();
        m_impl->guard.emplace(m_impl->ctx.get_executor());
    }
    m_thread = std::thread([this] { m_impl->ctx.run(); });
    m_threadId = m_thread.get_id();
}

void io_service::stop()
{
    assert(m_thread.joinable());
    m_impl->guard.reset();
    if (m_thread.joinable()) {
        if (m_thread.get_id() == std::this_thread::get_id())
            m_thread.detach();
        else
            m_thread.join();
    }
    m_threadId = std::thread::id();
}

void io_service::post(std::function<void()> job)
{
    boost::asio::post(m_impl->ctx, std::move(job));
}

bool io_service::running_in_this_thread() const
{
    return m_threadId == std::this_thread::get_id();
}

boost::asio::io_context& io_service::context() { return m_impl->ctx; }

namespace thread {
namespace detail {
// Never destroyed: threads may end while the process exits.
struct Live {
    std::mutex m;
    std::condition_variable cv;
    int count = 0;
    // Threads whose function has ended but that nobody joined yet: they may
    // still run their thread-local destructors (OpenSSL's per-thread state).
    std::vector<pthread_t> ended;
};
Live& live_state()
{
    static Live* s = new Live;
    return *s;
}

void* run_fun(void* arg)
{
    {
        std::unique_ptr<std::function<void()>> fn(static_cast<std::function<void()>*>(arg));
        try {
            (*fn)();
        } catch (...) {
        }
        // The captures (owners of sessions) go before the thread stops counting.
        fn.reset();
    }
    Live& l = live_state();
    std::lock_guard<std::mutex> lock(l.m);
    --l.count;
    l.ended.push_back(pthread_self());
    l.cv.notify_all();
    return nullptr;
}

// Joins the threads that have ended, so their teardown is over too.
void join_ended()
{
    std::vector<pthread_t> ended;
    {
        std::lock_guard<std::mutex> lock(live_state().m);
        ended.swap(live_state().ended);
    }
    for (pthread_t t : ended)
        pthread_join(t, nullptr);
}
} // namespace detail

int live()
{
    detail::Live& l = detail::live_state();
    std::lock_guard<std::mutex> lock(l.m);
    return l.count;
}

bool wait_all(uint32_t ms)
{
    detail::Live& l = detail::live_state();
    bool none;
    {
        std::unique_lock<std::mutex> lock(l.m);
        none = l.cv.wait_for(lock, std::chrono::milliseconds(ms), [&l] { return l.count == 0; });
    }
    detail::join_ended();
    return none;
}

void run(std::function<void()> fn, std::size_t stack_size)
{
    detail::join_ended();
    auto* copy = new std::function<void()>(std::move(fn));
    pthread_attr_t attr;
    int rc = pthread_attr_init(&attr);
    if (rc != 0) {
        delete copy;
        throw std::system_error(rc, std::generic_category(), "hl::thread::detail::pthread_attr_init");
    }
    const char* step = nullptr;
    if ((rc = pthread_attr_setstacksize(&attr, stack_size)) != 0)
        step = "hl::thread::detail::pthread_attr_setstacksize";
    else {
        pthread_t tid;
        {
            std::lock_guard<std::mutex> lock(detail::live_state().m);
            ++detail::live_state().count;
        }
        if ((rc = pthread_create(&tid, &attr, &detail::run_fun, copy)) != 0) {
            step = "hl::thread::pthread_create";
            std::lock_guard<std::mutex> lock(detail::live_state().m);
            --detail::live_state().count;
        }
    }
    pthread_attr_destroy(&attr);
    if (step) {
        delete copy;
        throw std::system_error(rc, std::generic_category(), step);
    }
}
} // namespace thread

event::~event()
{
    // Nobody may stay blocked on an event that goes away.
    set();
}

void event::set()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_signalled = true;
    m_waiting = false;
    if (m_manual)
        m_cond.notify_all();
    else
        m_cond.notify_one();
}

void event::reset()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_signalled = false;
}

bool event::wait(uint32_t ms)
{
    std::unique_lock<std::mutex> lock(m_mutex);
    if (ms == 0xFFFFFFFFu) {
        m_waiting = true;
        m_cond.wait(lock, [this] { return m_signalled; });
    } else if (ms != 0) {
        auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
        if (!m_cond.wait_until(lock, deadline, [this] { return m_signalled; }))
            return false;
    }
    bool was = m_signalled;
    if (was && !m_manual)
        m_signalled = false;
    return was;
}

void run_and_wait(io_service& service, std::function<void()> job)
{
    if (service.running_in_this_thread()) {
        job();
        return;
    }
    // Shared: the waiter may return while set() is still leaving.
    auto done = std::make_shared<event>(true, false);
    service.post([job, done] {
        job();
        done->set();
    });
    done->wait(0xFFFFFFFFu);
}

} // namespace hl
