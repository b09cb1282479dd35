// The SDK's small thread library: an I/O service with one worker thread, a
// detached thread with a chosen stack, and a waitable event.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

namespace boost { namespace asio { class io_context; } }

namespace hl {

// Posted work runs on one thread in posting order. The keep-alive guard keeps
// the thread running while nothing is queued; stop() lets queued work finish.
class io_service {
public:
    io_service();
    ~io_service();
    io_service(const io_service&) = delete;
    io_service& operator=(const io_service&) = delete;

    void start();
    void stop();
    void post(std::function<void()> job);
    bool running_in_this_thread() const;
    bool started() const { return m_thread.joinable(); }
    boost::asio::io_context& context();

private:
    struct impl;
    std::unique_ptr<impl> m_impl;
    std::thread m_thread;
    std::thread::id m_threadId;
};

// One process-wide instance per tag type.
template <class T, class Tag>
struct singleton_default {
    static T& instance()
    {
        static T obj;
        return obj;
    }
};

struct main_service_tag {};
inline io_service& main_service() { return singleton_default<io_service, main_service_tag>::instance(); }

namespace thread {
// Starts a thread running `fn` with a stack of `stack_size` bytes; nobody
// joins it by hand (ended threads are joined by the next run() or
// wait_all()). Throws std::system_error naming the failed step.
void run(std::function<void()> fn, std::size_t stack_size);
// Threads started by run() that have not ended yet; a thread counts until
// `fn` and everything it captured are gone.
int live();
// Waits until no such thread is left, at most `ms`, then joins those that
// ended (their thread-local teardown is over when it returns); true when
// none is left.
bool wait_all(uint32_t ms);
}

// Waitable event with manual or automatic reset; waits in milliseconds, 0
// polls, 0xFFFFFFFF waits without limit.
class event {
public:
    explicit event(bool manual_reset = false, bool initial = false) : m_signalled(initial), m_manual(manual_reset) {}
    ~event();
    void set();
    void reset();
    bool wait(uint32_t ms);

private:
    std::mutex m_mutex;
    std::condition_variable m_cond;
    bool m_signalled;
    bool m_manual;
    bool m_waiting = false;
};

// Runs job on the service's thread and returns once it has run: at once on
// that thread, otherwise posted and waited for without limit.
void run_and_wait(io_service& service, std::function<void()> job);

} // namespace hl
