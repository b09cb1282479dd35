// The process-wide pool of I/O services of the network SDK transport.
//
// An I/O service is one Boost.Asio I/O context run by one thread of its own.
// Every client takes one service when it is constructed and runs all its
// handlers, timers and callbacks on that service's thread, so the steps of
// one client never run at the same time. zt_net_init starts the threads,
// zt_net_uninit stops them (after every client was stopped).
//
// Asio stays out of this header: users that touch the context include
// <boost/asio/io_context.hpp> themselves.
#pragma once

#include <atomic>
#include <cstddef>
#include <functional>
#include <memory>
#include <thread>
#include <vector>

namespace boost { namespace asio { class io_context; } }

namespace zt {

class io_service {
public:
    io_service();
    ~io_service();
    io_service(const io_service&) = delete;
    io_service& operator=(const io_service&) = delete;

    // Creates the thread that runs the context. Once per service.
    void start();
    // Releases the work guard and joins the thread. The thread ends only
    // when no operation of the context is outstanding any more.
    void stop();

    boost::asio::io_context& context();

    // Runs f on the service thread and blocks until it has run. Never call
    // it from this service's own thread, nor after stop().
    void sync_post(std::function<void()> f);

    // Whether the calling thread is this service's thread.
    bool running_in_this_thread() const;

    struct sync_handler;

private:
    std::shared_ptr<std::thread> thread_;
    struct impl;
    std::unique_ptr<impl> impl_;
};

class io_service_pool {
public:
    // The pool; the first call creates it with n services (0 counts as 1),
    // later calls ignore n. Safe to race.
    static io_service_pool& instance(std::size_t n);
    // What every user passes to instance(): one per CPU the process may
    // run on (its affinity), at least 1.
    static std::size_t default_size();

    explicit io_service_pool(std::size_t n); // zt_io_context_pool_init

    // The services in turn, the first caller getting the first service.
    io_service* zt_io_context_pool_next();
    // Drops the services (their threads already joined); the pool stays, empty.
    void zt_io_context_pool_free();

    std::vector<std::shared_ptr<io_service>>& services() { return services_; }
    std::size_t size() const { return services_.size(); }

private:
    std::vector<std::shared_ptr<io_service>> services_;
    std::atomic<std::size_t> next_{0};
};

} // namespace zt
