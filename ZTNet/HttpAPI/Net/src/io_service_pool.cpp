#include "io_service_pool.h"
#include "zt_assert.h"

#include "Base/zt_cpus.h"

#include <boost/asio/executor_work_guard.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/post.hpp>
#include <boost/optional.hpp>

#include <condition_variable>
#include <mutex>
#include <system_error>

namespace zt {

struct io_service::impl {
    boost::asio::io_context ctx;
    boost::optional<boost::asio::executor_work_guard<boost::asio::io_context::executor_type>> guard;
    impl() { guard.emplace(ctx.get_executor()); }
};

// A latched event: once set it stays set, so a waiter that comes late
// does not block.
struct sync_event {
    std::condition_variable cv;
    bool set = false;
};

struct io_service::sync_handler {
    std::function<void()> f;
    sync_event* event;
    std::mutex* mutex;
    void operator()()
    {
        f();
        std::lock_guard<std::mutex> lock(*mutex);
        event->set = true;
        event->cv.notify_all();
    }
};

io_service::io_service() : impl_(new impl) {}

io_service::~io_service() = default;

boost::asio::io_context& io_service::context() { return impl_->ctx; }

void io_service::start()
{
    ZT_ASSERT(thread_ == nullptr);
    thread_ = std::make_shared<std::thread>([this] {
        // An error out of the run loop ends the process: nothing catches it
        // here. Clients catch what their own handlers throw.
        impl_->ctx.run();
    });
}

void io_service::stop()
{
    ZT_ASSERT(thread_);
    if (impl_->guard)
        impl_->guard.reset();
    if (thread_->joinable())
        thread_->join();
}

bool io_service::running_in_this_thread() const
{
    return impl_->ctx.get_executor().running_in_this_thread();
}

void io_service::sync_post(std::function<void()> f)
{
    sync_event event;
    std::mutex mutex;
    boost::asio::post(impl_->ctx, sync_handler{std::move(f), &event, &mutex});
    std::unique_lock<std::mutex> lock(mutex);
    event.cv.wait(lock, [&] { return event.set; });
}

io_service_pool& io_service_pool::instance(std::size_t n)
{
    // Never destroyed: clients hold raw pointers to its services until the
    // process ends.
    static io_service_pool* pool = new io_service_pool(n);
    return *pool;
}

// One service thread per CPU the process may run on: more only wait on
// cores it cannot use.
std::size_t io_service_pool::default_size() { return zt_usable_cpus(); }

io_service_pool::io_service_pool(std::size_t n)
{
    if (n == 0)
        n = 1;
    services_.reserve(n);
    for (std::size_t i = 0; i < n; ++i)
        services_.push_back(std::make_shared<io_service>());
}

io_service* io_service_pool::zt_io_context_pool_next()
{
    const std::size_t count = services_.size();
    ZT_ASSERT(count != 0);
    std::size_t i = next_.load(std::memory_order_relaxed);
    while (!next_.compare_exchange_weak(i, i + 1 == count ? 0 : i + 1, std::memory_order_relaxed)) {
    }
    return services_[i].get();
}

void io_service_pool::zt_io_context_pool_free() { services_.clear(); }

} // namespace zt
