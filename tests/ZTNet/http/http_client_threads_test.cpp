// The HTTP client's blocking post from several threads at once, and how a
// blocking post ends when it is stopped, times out, loses its connection,
// meets a challenge or calls back into its client: the same outcome whether
// the request waits for the client's own thread or runs on the caller's.
// Scripted servers on loopback; time-outs scaled by ZT_TIME_SCALE. And the
// service threads of a process pinned to a few CPUs, in a child process.
#include "HttpAPI/Net/src/io_service_pool.h"
#include "HttpAPI/Net/src/zt_net_stream.h"
#include "HttpAPI/Net/src/zt_time_scale.h"
#include "HttpAPI/zt_http_client/zt_http_client.h"
#include "http_client_util.h"
#include "http_test_util.h"
#include "util/net_reactor.h"
#include "zt_spawn.h"

#include <gtest/gtest.h>

#include <dirent.h>
#include <limits.h>
#include <sched.h>
#include <unistd.h>

#include <atomic>
#include <fstream>
#include <chrono>
#include <future>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

using namespace zt;
using namespace zt_http_test;
using clock_type = std::chrono::steady_clock;

namespace {

// Polls until cond holds or 30 s pass.
template <class F>
bool eventually(F cond)
{
    const auto end = clock_type::now() + std::chrono::seconds(30);
    while (!cond()) {
        if (clock_type::now() > end)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
}

bool saw(const script_server& srv, const std::string& start)
{
    for (auto& h : srv.heads())
        if (h.rfind(start, 0) == 0)
            return true;
    return false;
}

// One call, blocking or not, and its outcome.
outcome call(http_client& c, client_info&& info, bool blocking)
{
    return blocking ? sync_post(c, std::move(info)) : async_post(c, std::move(info));
}

} // namespace

// Eight threads share one client. Every call gets exactly one answer, the
// reply to its own request, and all of them go over the one kept connection.
TEST(HttpClientThreads, EveryCallerGetsItsOwnReply)
{
    struct {
        const char* name;
        bool mix_async; // odd threads use async_post
    } rows[] = {{"blocking", false}, {"blocking and async", true}};
    constexpr int kThreads = 8, kCalls = 40;
    for (auto& row : rows) {
        script_server srv([](const std::string&, const std::string& body, int) { return reply_200(body); });
        auto c = make_client("127.0.0.1", srv.port());
        std::vector<std::atomic<int>> answers(kThreads * kCalls);
        std::vector<std::string> got(kThreads * kCalls);
        std::vector<std::thread> threads;
        for (int t = 0; t < kThreads; ++t)
            threads.emplace_back([&, t] {
                for (int k = 0; k < kCalls; ++k) {
                    const int i = t * kCalls + k;
                    const std::string body = "t" + std::to_string(t) + "-" + std::to_string(k);
                    auto cb = [&, i](const boost::system::error_code& r, const boost::system::error_code&,
                                     const http_reply& rep) {
                        if (++answers[i] == 1)
                            got[i] = r ? "error " + r.message() : rep.body;
                    };
                    if (row.mix_async && t % 2) {
                        auto done = std::make_shared<std::promise<void>>();
                        c->async_post(request("/n", body),
                                      [cb, done](const boost::system::error_code& r, const boost::system::error_code& e,
                                                 const http_reply& rep) {
                                          cb(r, e, rep);
                                          done->set_value();
                                      });
                        done->get_future().wait_for(std::chrono::seconds(60));
                    } else {
                        c->post(request("/n", body), cb, false);
                        EXPECT_EQ(answers[i].load(), 1) << row.name << ": answered before post returned";
                    }
                }
            });
        for (auto& t : threads)
            t.join();
        c->stop();
        for (int i = 0; i < kThreads * kCalls; ++i) {
            EXPECT_EQ(answers[i].load(), 1) << row.name << " call " << i;
            EXPECT_EQ(got[i], "t" + std::to_string(i / kCalls) + "-" + std::to_string(i % kCalls)) << row.name;
        }
        EXPECT_EQ(srv.heads().size(), size_t(kThreads * kCalls)) << row.name;
        EXPECT_EQ(srv.connections(), 1) << row.name;
    }
}

// A blocking post that waits for its reply, on a new connection or on the
// kept one, ends with one app_stopped when another thread stops the client,
// before stop returns.
TEST(HttpClientThreads, StopEndsAWaitingBlockingPostOnce)
{
    for (bool kept : {false, true}) {
        script_server srv([](const std::string& head, const std::string& body, int) {
            return head.rfind("POST /slow", 0) == 0 ? std::string("hang") : reply_200(body);
        });
        auto c = make_client("127.0.0.1", srv.port());
        if (kept) {
            ASSERT_EQ(sync_post(*c, request("/first", "1")).reply.body, "1");
        }
        std::atomic<int> calls{0};
        std::atomic<int> last{0};
        std::atomic<bool> returned{false};
        std::thread poster([&] {
            c->post(request("/slow"),
                    [&](const boost::system::error_code& r, const boost::system::error_code&, const http_reply&) {
                        last = r.value();
                        ++calls;
                    },
                    false);
            returned = true;
        });
        ASSERT_TRUE(eventually([&] { return saw(srv, "POST /slow"); })) << kept;
        c->stop();
        EXPECT_EQ(calls.load(), 1) << "kept " << kept;
        EXPECT_EQ(static_cast<http_err>(last.load()), http_err::app_stopped) << "kept " << kept;
        EXPECT_TRUE(eventually([&] { return returned.load(); })) << "kept " << kept;
        poster.join();
        EXPECT_EQ(calls.load(), 1);
        EXPECT_EQ(sync_post(*c, request("/after")).result, http_err::app_stopped);
    }
}

// The callback of a blocking post on the kept connection calls into its
// client: a nested blocking post fails at once (it would wait for itself),
// an asynchronous one is answered afterwards, a stop ends the client.
TEST(HttpClientThreads, CallbackCallsBackIntoItsClient)
{
    enum class nested { post, async_post, stop };
    for (nested n : {nested::post, nested::async_post, nested::stop}) {
        script_server srv([](const std::string&, const std::string& body, int) { return reply_200(body); });
        auto c = make_client("127.0.0.1", srv.port());
        ASSERT_EQ(sync_post(*c, request("/first", "1")).reply.body, "1");
        http_err inner = http_err::unknown_err;
        auto async_done = std::make_shared<std::promise<outcome>>();
        outcome o = {};
        c->post(request("/outer", "2"),
                [&](const boost::system::error_code& r, const boost::system::error_code&, const http_reply& rep) {
                    o = outcome{as_err(r), rep};
                    if (n == nested::post) {
                        inner = sync_post(*c, request("/inner", "3")).result;
                    } else if (n == nested::async_post) {
                        c->async_post(request("/inner", "3"), [async_done](const boost::system::error_code& r2,
                                                                           const boost::system::error_code&,
                                                                           const http_reply& rep2) {
                            async_done->set_value(outcome{as_err(r2), rep2});
                        });
                    } else {
                        c->stop();
                    }
                },
                false);
        EXPECT_EQ(o.result, http_err::operation_success);
        EXPECT_EQ(o.reply.body, "2");
        switch (n) {
        case nested::post:
            EXPECT_EQ(inner, http_err::operation_fail);
            EXPECT_EQ(sync_post(*c, request("/after", "4")).reply.body, "4");
            break;
        case nested::async_post: {
            auto f = async_done->get_future();
            ASSERT_EQ(f.wait_for(std::chrono::seconds(30)), std::future_status::ready);
            outcome i = f.get();
            EXPECT_EQ(i.result, http_err::operation_success);
            EXPECT_EQ(i.reply.body, "3");
            break;
        }
        case nested::stop:
            EXPECT_EQ(sync_post(*c, request("/after", "4")).result, http_err::app_stopped);
            break;
        }
        c->stop();
        EXPECT_EQ(srv.connections(), 1);
    }
}

// On the kept connection: a device that never answers ends in read_timeout
// after the (scaled) 15 s; one that drops the connection without a reply
// ends in read_err and never gets the request twice, and the next request
// goes out on a new connection. Blocking and asynchronous calls alike.
TEST(HttpClientThreads, KeptConnectionTimeoutAndLoss)
{
    for (bool blocking : {true, false}) {
        {
            script_server srv([](const std::string& head, const std::string& body, int) {
                return head.rfind("POST /hang", 0) == 0 ? std::string("hang") : reply_200(body);
            });
            auto c = make_client("127.0.0.1", srv.port());
            ASSERT_EQ(call(*c, request("/first", "1"), blocking).reply.body, "1");
            const auto t0 = clock_type::now();
            EXPECT_EQ(call(*c, request("/hang"), blocking).result, http_err::read_timeout) << blocking;
            const auto took = clock_type::now() - t0;
            EXPECT_GE(took, zt::scaled(std::chrono::seconds(15)) - std::chrono::milliseconds(20)) << blocking;
            EXPECT_LT(took, zt::scaled(std::chrono::seconds(15)) + std::chrono::seconds(20)) << blocking;
            c->stop();
        }
        std::atomic<int> dropped{0};
        script_server srv([&](const std::string& head, const std::string& body, int) {
            if (head.rfind("POST /drop", 0) == 0) {
                ++dropped;
                return std::string("close");
            }
            return reply_200(body);
        });
        auto c = make_client("127.0.0.1", srv.port());
        ASSERT_EQ(call(*c, request("/first", "1"), blocking).reply.body, "1");
        EXPECT_EQ(call(*c, request("/drop", "2"), blocking).result, http_err::read_err) << blocking;
        EXPECT_EQ(call(*c, request("/third", "3"), blocking).reply.body, "3") << blocking;
        c->stop();
        EXPECT_EQ(dropped.load(), 1) << blocking;
        EXPECT_EQ(srv.connections(), 2) << blocking;
    }
}

// A challenge that closes the connection, met on the kept connection: the
// answer goes out on a new connection, once, and the reply comes back.
TEST(HttpClientThreads, ChallengeThatClosesTheKeptConnection)
{
    for (bool blocking : {true, false}) {
        script_server srv([](const std::string& head, const std::string& body, int) {
            if (header_value(head, "Authorization").empty())
                return std::string("HTTP/1.1 401 Unauthorized\r\nWWW-Authenticate: Basic realm=\"r\"\r\n"
                                   "Connection: close\r\nContent-Length: 0\r\n\r\n");
            return reply_200(body);
        });
        auto c = make_client("127.0.0.1", srv.port(), "u", "p");
        for (const char* body : {"1", "2"}) {
            outcome o = call(*c, request("/x", body), blocking);
            EXPECT_EQ(o.result, http_err::operation_success) << blocking;
            EXPECT_EQ(o.reply.body, body) << blocking;
        }
        c->stop();
        auto heads = srv.heads();
        ASSERT_EQ(heads.size(), 4u) << blocking;
        for (size_t i = 0; i < heads.size(); ++i)
            EXPECT_EQ(header_value(heads[i], "Authorization").empty(), i % 2 == 0) << blocking << " " << i;
        // 401 and close, the answer kept, 401 on it and close, the answer.
        EXPECT_EQ(srv.connections(), 3) << blocking;
    }
}

// A blocking post and an asynchronous one with the same request send the
// same bytes on the kept connection, session fields included.
TEST(HttpClientThreads, BlockingAndAsyncSendTheSameRequest)
{
    script_server srv([](const std::string&, const std::string& body, int) { return reply_200(body); });
    auto c = make_client("127.0.0.1", srv.port());
    c->cookie = "session=abc";
    c->csrf_token = "tok";
    ASSERT_EQ(async_post(*c, request("/first", "0")).reply.body, "0");
    ASSERT_EQ(async_post(*c, request("/same", "{\"a\":1}")).reply.body, "{\"a\":1}");
    ASSERT_EQ(sync_post(*c, request("/same", "{\"a\":1}")).reply.body, "{\"a\":1}");
    c->cookie.clear();
    ASSERT_EQ(async_post(*c, request("/bare", "1")).reply.body, "1");
    ASSERT_EQ(sync_post(*c, request("/bare", "1")).reply.body, "1");
    c->stop();
    auto heads = srv.heads();
    ASSERT_EQ(heads.size(), 5u);
    EXPECT_EQ(heads[1], heads[2]);
    EXPECT_EQ(header_value(heads[2], "Cookie"), "session=abc");
    EXPECT_EQ(header_value(heads[2], "X-csrftoken"), "tok");
    EXPECT_EQ(heads[3], heads[4]);
    EXPECT_TRUE(header_value(heads[4], "Cookie").empty());
    EXPECT_TRUE(header_value(heads[4], "X-csrftoken").empty());
    EXPECT_EQ(srv.connections(), 1);
}

namespace {

// Voluntary context switches of the given threads of this process.
long switches_of(const std::vector<std::string>& tids)
{
    long n = 0;
    for (const std::string& t : tids) {
        std::ifstream f("/proc/self/task/" + t + "/status");
        std::string line;
        while (std::getline(f, line))
            if (line.rfind("voluntary_ctxt_switches:", 0) == 0)
                n += std::atol(line.c_str() + 24);
    }
    return n;
}

std::vector<std::string> other_threads()
{
    std::vector<std::string> out;
    const std::string self = std::to_string(::gettid());
    if (DIR* d = ::opendir("/proc/self/task")) {
        while (dirent* e = ::readdir(d))
            if (e->d_name[0] != '.' && self != e->d_name)
                out.push_back(e->d_name);
        ::closedir(d);
    }
    return out;
}

} // namespace

// Blocking posts on a kept connection run on the caller's thread, and the
// client's own threads sleep through them: the socket is out of their
// reactor while a caller drives it (before, each reply woke one of them
// too). An asynchronous request after them takes the connection back.
TEST(HttpClientThreads, BlockingPostsLeaveTheServiceThreadsAsleep)
{
    // The service threads exist once a client does; the server's thread
    // comes after the count's list.
    auto first = zt::zt_http_client_create();
    const std::vector<std::string> service = other_threads();
    script_server srv([](const std::string&, const std::string& body, int) { return reply_200(body); });
    auto c = make_client("127.0.0.1", srv.port());
    ASSERT_EQ(async_post(*c, request("/open", "0")).reply.body, "0");
    ASSERT_EQ(sync_post(*c, request("/direct", "1")).reply.body, "1");
    constexpr int kPosts = 300;
    const long before = switches_of(service);
    for (int i = 0; i < kPosts; ++i)
        ASSERT_EQ(sync_post(*c, request("/direct", std::to_string(i))).reply.body, std::to_string(i));
    const long woken = switches_of(service) - before;
    EXPECT_LT(woken, kPosts / 10) << "service threads woke " << woken << " times for " << kPosts << " posts";
    // Back on the service thread, and blocking again, on the same connection.
    EXPECT_EQ(async_post(*c, request("/async", "a")).reply.body, "a");
    EXPECT_EQ(sync_post(*c, request("/direct", "b")).reply.body, "b");
    EXPECT_EQ(async_post(*c, request("/async", "c")).reply.body, "c");
    c->stop();
    first->stop();
    EXPECT_EQ(srv.connections(), 1);
}

namespace {

size_t affinity_cpus()
{
    cpu_set_t set;
    CPU_ZERO(&set);
    return sched_getaffinity(0, sizeof set, &set) == 0 ? size_t(CPU_COUNT(&set)) : 0;
}

} // namespace

// Run by ServiceThreadsFollowTheAffinity in a child process pinned to fewer
// CPUs than the machine has; the SDK's threads started under that mask.
TEST(HttpClientPinnedChild, DISABLED_ThreadsFollowTheMask)
{
    const size_t cpus = affinity_cpus();
    ASSERT_GT(cpus, 0u);
    auto& pool = io_service_pool::instance(io_service_pool::default_size());
    EXPECT_EQ(pool.size(), cpus);
    std::set<std::thread::id> service_threads;
    for (auto& s : pool.services())
        s->sync_post([&] { service_threads.insert(std::this_thread::get_id()); });
    EXPECT_EQ(service_threads.size(), cpus);
    // The device connections' reactors and job workers follow it too.
    EXPECT_LE(ztnet::Reactor::max_reactors(), std::max<size_t>(1, cpus / 4));
    EXPECT_LE(ztnet::conn_job_workers(), std::max<size_t>(8, 2 * cpus));

    // More clients than service threads, so that clients share one, each
    // driven from a thread of its own with blocking and asynchronous posts
    // in turn: every call gets its own reply, each client keeps one
    // connection.
    echo_server srv;
    const int clients = int(3 * cpus + 1);
    constexpr int kCalls = 60;
    std::mutex m;
    std::vector<std::string> wrong;
    std::vector<std::thread> callers;
    for (int t = 0; t < clients; ++t)
        callers.emplace_back([&, t] {
            auto c = make_client("127.0.0.1", srv.port());
            for (int k = 0; k < kCalls; ++k) {
                const std::string body = "c" + std::to_string(t) + "-" + std::to_string(k);
                const outcome o = k % 3 == 2 ? async_post(*c, request("/p", body)) : sync_post(*c, request("/p", body));
                if (o.result != http_err::operation_success || o.reply.body != body) {
                    std::lock_guard<std::mutex> lk(m);
                    wrong.push_back(body + " got " + std::to_string(int(o.result)) + " " + o.reply.body);
                }
            }
            c->stop();
        });
    for (auto& t : callers)
        t.join();
    EXPECT_TRUE(wrong.empty()) << wrong.size() << " calls wrong, the first: " << wrong.front();
    EXPECT_EQ(srv.connections(), clients);
}

// A process pinned to a few CPUs (taskset, a container's cpuset) starts one
// service thread per CPU it may run on, not one per CPU of the machine.
TEST(HttpClientThreads, ServiceThreadsFollowTheAffinity)
{
    cpu_set_t mine, fewer;
    CPU_ZERO(&mine);
    CPU_ZERO(&fewer);
    ASSERT_EQ(sched_getaffinity(0, sizeof mine, &mine), 0);
    int taken = 0;
    for (int cpu = 0; cpu < CPU_SETSIZE && taken < 2; ++cpu)
        if (CPU_ISSET(cpu, &mine)) {
            CPU_SET(cpu, &fewer);
            ++taken;
        }
    char exe[PATH_MAX] = {};
    ASSERT_GT(::readlink("/proc/self/exe", exe, sizeof exe - 1), 0);
    zt_test::SpawnResult r;
    std::thread starter([&] {
        // The spawned process takes the mask of the thread that starts it.
        if (sched_setaffinity(0, sizeof fewer, &fewer) != 0)
            return;
        r = zt_test::spawn_run(exe,
                               {"--gtest_filter=HttpClientPinnedChild.DISABLED_ThreadsFollowTheMask",
                                "--gtest_also_run_disabled_tests"},
                               120000, true);
    });
    starter.join();
    ASSERT_TRUE(r.started);
    EXPECT_TRUE(r.finished);
    EXPECT_EQ(r.exit_code, 0) << r.out;
    EXPECT_NE(r.out.find("[  PASSED  ] 1 test"), std::string::npos) << r.out;
}
