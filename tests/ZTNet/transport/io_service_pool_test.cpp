/*
 * Checks how a pool hands out its io services, runs the work posted to them and sizes its
 * process-wide instance. Services are drawn in turn, posted work waits until start gives the
 * service a thread, and sync_post holds its caller until the work has run there. The tests that
 * start services also stop them before the pool goes away.
 */
#include <gtest/gtest.h>

#include "HttpAPI/Net/src/io_service_pool.h"

#include <boost/asio/io_context.hpp>
#include <boost/asio/post.hpp>

#include <sched.h>

#include <atomic>
#include <chrono>
#include <thread>

TEST(IoServicePool, SizeAndRoundRobin)
{
    // A size of 0 is raised to one, so two draws in a row give the same service.
    zt::io_service_pool empty(0);
    EXPECT_EQ(empty.size(), 1u);
    EXPECT_EQ(empty.zt_io_context_pool_next(), empty.zt_io_context_pool_next());

    zt::io_service_pool pool(4);
    std::vector<zt::io_service*> got;
    for (int i = 0; i < 9; ++i)
        got.push_back(pool.zt_io_context_pool_next());
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(got[i], pool.services()[i].get());
    EXPECT_EQ(got[4], got[0]);
    EXPECT_EQ(got[8], got[0]);
}

TEST(IoServicePool, WorkQueuedBeforeStartRunsAfterStart)
{
    zt::io_service_pool pool(2);
    zt::io_service* s = pool.zt_io_context_pool_next();
    std::atomic<bool> ran{false};
    boost::asio::post(s->context(), [&] { ran = true; });
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_FALSE(ran);
    for (auto& svc : pool.services())
        svc->start();
    std::thread::id worker;
    // This joins the queue behind the earlier post, so its return also means that ran has been
    // set.
    s->sync_post([&] { worker = std::this_thread::get_id(); });
    EXPECT_TRUE(ran);
    EXPECT_NE(worker, std::this_thread::get_id());
    for (auto& svc : pool.services())
        svc->stop();
    pool.zt_io_context_pool_free();
    EXPECT_EQ(pool.size(), 0u);
}

TEST(IoServicePool, SyncPostFromManyThreads)
{
    zt::io_service_pool pool(1);
    auto* s = pool.zt_io_context_pool_next();
    s->start();
    int counter = 0; // touched only on the service thread
    std::vector<std::thread> callers;
    for (int t = 0; t < 4; ++t)
        callers.emplace_back([&] {
            for (int i = 0; i < 200; ++i)
                s->sync_post([&] { ++counter; });
        });
    for (auto& c : callers)
        c.join();
    int seen = 0;
    // Reading through sync_post keeps the access on the service thread; 4 callers with 200 posts
    // each make 800.
    s->sync_post([&] { seen = counter; });
    EXPECT_EQ(seen, 800);
    s->stop();
}

// One service per CPU of the process's affinity mask, not of the machine
// (a child process pinned to fewer CPUs is in the HTTP client's tests).
TEST(IoServicePool, InstanceIsOnceAndSizedToTheCpusItMayUse)
{
    auto& a = zt::io_service_pool::instance(zt::io_service_pool::default_size());
    // The instance already exists by now, so the 99 has no effect.
    auto& b = zt::io_service_pool::instance(99);
    EXPECT_EQ(&a, &b);
    cpu_set_t set;
    CPU_ZERO(&set);
    ASSERT_EQ(sched_getaffinity(0, sizeof set, &set), 0);
    EXPECT_EQ(a.size(), std::size_t(CPU_COUNT(&set)));
}
