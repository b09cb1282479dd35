// Task pool, event objects, the timer line and the decode gate.
#include <atomic>
#include <chrono>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "Base/SysMMTimerMngr.h"
#include "Base/sl_event.h"
#include "Base/sl_task.h"
#include "Base/zt_clock.h"
#include "Base/zt_decode_gate.h"
#include "zt_main_queue.h"

using namespace std::chrono;

namespace {

// Polls every 2 ms and asks once more after the deadline, so a condition that came true during the
// last sleep still counts. The predicate runs on the calling thread and has to do its own locking.
template <class Pred>
bool wait_until(Pred p, int ms = 5000)
{
    auto end = steady_clock::now() + milliseconds(ms);
    while (steady_clock::now() < end) {
        if (p())
            return true;
        std::this_thread::sleep_for(milliseconds(2));
    }
    return p();
}

// The id is a plain field: it is written before done is stored, so a test may read it once it has
// seen done as true.
struct Probe {
    std::atomic<bool> done{false};
    std::thread::id id;
    sl_event* gate = nullptr;
};

void* probe_task(void* user)
{
    auto* p = static_cast<Probe*>(user);
    p->id = std::this_thread::get_id();
    // With a gate the task keeps its worker busy until the test sets the event; without one it
    // ends at once.
    if (p->gate)
        sl_event_wait(p->gate, SL_EVENT_INFINITE);
    p->done = true;
    return nullptr;
}

} // namespace

TEST(TaskPool, IdleWorkerTakesFirstTaskSecondStartsThread)
{
    Probe a;
    ASSERT_EQ(sl_task_add(probe_task, &a), 0);
    // done is set while the worker is still inside the task, so the test also waits for the idle
    // count. Otherwise the next task could arrive before the worker is free and start a thread of
    // its own.
    ASSERT_TRUE(wait_until([&] { return a.done.load() && sl_task_debug::threads_idle() == 1; }));
    unsigned long started = sl_task_debug::threads_started();

    sl_event gate;
    // Manual reset, initially unset: one set releases both tasks, however late either of them gets
    // to its wait.
    sl_event_init(&gate, true, false);
    Probe b, c;
    b.gate = c.gate = &gate;
    ASSERT_EQ(sl_task_add(probe_task, &b), 0);
    ASSERT_EQ(sl_task_add(probe_task, &c), 0);
    sl_event_set(&gate);
    ASSERT_TRUE(wait_until([&] { return b.done.load() && c.done.load(); }));
    EXPECT_EQ(b.id, a.id) << "the idle worker is reused";
    EXPECT_NE(c.id, a.id) << "no idle worker left: a new thread";
    // Two tasks were added but one thread started, because the other task went to the idle worker.
    EXPECT_EQ(sl_task_debug::threads_started(), started + 1);
    sl_event_destroy(&gate);
}

TEST(TaskPool, IdleWorkerEndsAfterIdleTime)
{
    sl_task_debug::set_idle_timeout_ms(150);
    Probe a;
    ASSERT_EQ(sl_task_add(probe_task, &a), 0);
    ASSERT_TRUE(wait_until([&] { return a.done.load(); }));
    // Zero alive covers the whole pool, including workers that earlier tests in this process left
    // idle.
    EXPECT_TRUE(wait_until([] { return sl_task_debug::threads_alive() == 0; }));
    unsigned long started = sl_task_debug::threads_started();
    Probe b;
    ASSERT_EQ(sl_task_add(probe_task, &b), 0);
    ASSERT_TRUE(wait_until([&] { return b.done.load(); }));
    EXPECT_EQ(sl_task_debug::threads_started(), started + 1);
    // The timeout is shared by the whole process, so it goes back to 30 s for the tests that
    // follow.
    sl_task_debug::set_idle_timeout_ms(30000);
}

TEST(TaskPool, EndIdleJoinsTheIdleWorkersAndLeavesBusyOnesToTheirTasks)
{
    // Two workers idle, one in its task: the two end and are joined, the busy
    // one finishes its task and idles as before.
    sl_event gate;
    sl_event_init(&gate, true, false);
    Probe a, b;
    a.gate = b.gate = &gate;
    ASSERT_EQ(sl_task_add(probe_task, &a), 0);
    ASSERT_EQ(sl_task_add(probe_task, &b), 0);
    sl_event_set(&gate);
    // At least two, not exactly two: an earlier test may have left more idle workers.
    ASSERT_TRUE(wait_until([&] { return a.done.load() && b.done.load() && sl_task_debug::threads_idle() >= 2; }));
    sl_event never;
    sl_event_init(&never, true, false);
    Probe busy;
    busy.gate = &never;
    ASSERT_EQ(sl_task_add(probe_task, &busy), 0);
    // Waits until the busy worker is the one thread that is not idle. The counts below rest on
    // this: with 3 alive, 2 are idle and sl_task_end_idle must return 2.
    ASSERT_TRUE(wait_until([&] { return sl_task_debug::threads_idle() + 1 == sl_task_debug::threads_alive(); }));
    const unsigned long alive = sl_task_debug::threads_alive();
    EXPECT_EQ(sl_task_end_idle(), int(alive - 1));
    EXPECT_EQ(sl_task_debug::threads_alive(), 1u) << "joined: gone when the call returns";
    EXPECT_EQ(sl_task_debug::threads_idle(), 0u);
    EXPECT_EQ(sl_task_end_idle(), 0) << "nothing idle";
    sl_event_set(&never);
    ASSERT_TRUE(wait_until([&] { return busy.done.load() && sl_task_debug::threads_idle() == 1; }));

    // Still a pool: the next task goes to the worker that idled, and ending
    // it leaves no thread.
    Probe after;
    ASSERT_EQ(sl_task_add(probe_task, &after), 0);
    ASSERT_TRUE(wait_until([&] { return after.done.load() && sl_task_debug::threads_idle() == 1; }));
    // The busy worker was the last thread left, so the same id shows that it outlived the call and
    // went back to the pool.
    EXPECT_EQ(after.id, busy.id);
    EXPECT_EQ(sl_task_end_idle(), 1);
    EXPECT_EQ(sl_task_debug::threads_alive(), 0u);
    sl_event_destroy(&never);
    sl_event_destroy(&gate);
}

TEST(TaskPool, DefaultIdleTimeKeepsWorkerForThirtySeconds)
{
    // One long test of the real figure: alive after 28 s, gone by 33 s.
    Probe a;
    ASSERT_EQ(sl_task_add(probe_task, &a), 0);
    ASSERT_TRUE(wait_until([&] { return a.done.load(); }));
    auto t0 = steady_clock::now();
    std::this_thread::sleep_until(t0 + seconds(28));
    // Exactly one is expected, so this also relies on no other worker being alive when the test
    // runs.
    EXPECT_EQ(sl_task_debug::threads_alive(), 1u);
    EXPECT_TRUE(wait_until([] { return sl_task_debug::threads_alive() == 0; }, 6000));
}

TEST(Event, ResetKinds)
{
    // The event starts set. With auto reset the first wait uses the signal up, giving 1 then 0;
    // with manual reset it stays, giving 1 and 1. The zero timeout makes each wait a mere query.
    struct Case {
        bool manual;
        int first, second;
    } cases[] = {{false, 1, 0}, {true, 1, 1}};
    for (const Case& c : cases) {
        sl_event ev;
        sl_event_init(&ev, c.manual, true);
        EXPECT_EQ(sl_event_wait(&ev, 0), c.first) << "manual " << c.manual;
        EXPECT_EQ(sl_event_wait(&ev, 0), c.second) << "manual " << c.manual;
        sl_event_reset(&ev);
        EXPECT_EQ(sl_event_wait(&ev, 0), 0);
        sl_event_destroy(&ev);
    }
}

TEST(Event, ManualResetWakesEveryWaiter)
{
    sl_event ev;
    sl_event_init(&ev, true, false);
    std::atomic<int> woke{0};
    std::vector<std::thread> ts;
    // A signalled wait returns 1 and a timed-out one 0, so the sum counts the threads that were
    // woken.
    for (int i = 0; i < 4; ++i)
        ts.emplace_back([&] { woke += sl_event_wait(&ev, SL_EVENT_INFINITE); });
    // Gives the threads time to block. One that comes later still passes, since the manual event
    // stays set.
    std::this_thread::sleep_for(milliseconds(50));
    sl_event_set(&ev);
    for (auto& t : ts)
        t.join();
    EXPECT_EQ(woke.load(), 4);
    EXPECT_EQ(sl_event_wait(&ev, 1000), 1);
    sl_event_destroy(&ev);
}

TEST(Event, TimedWait)
{
    sl_event ev;
    sl_event_init(&ev, false, false);
    auto t0 = steady_clock::now();
    EXPECT_EQ(sl_event_wait(&ev, 1500), 0);
    auto waited = duration_cast<milliseconds>(steady_clock::now() - t0).count();
    // Leaves 10 ms of tolerance for clock rounding at the lower end; the upper bound is wide for a
    // loaded machine.
    EXPECT_GE(waited, 1490);
    EXPECT_LT(waited, 3000);

    std::thread setter([&] {
        std::this_thread::sleep_for(milliseconds(100));
        sl_event_set(&ev);
    });
    t0 = steady_clock::now();
    EXPECT_EQ(sl_event_wait(&ev, 1500), 1);
    // Below the 1500 ms timeout, so it was the set after about 100 ms that ended the wait.
    EXPECT_LT(duration_cast<milliseconds>(steady_clock::now() - t0).count(), 1400);
    setter.join();
    sl_event_destroy(&ev);
}

namespace {
struct Fired {
    std::mutex m;
    std::vector<int> order;
};
// Timer callbacks receive just the user value, which these tests use as a number, so the record to
// write to is a global. Each test points it at its own Fired before adding timers.
Fired* g_fired;
int record_timer(void* user)
{
    std::lock_guard<std::mutex> lock(g_fired->m);
    g_fired->order.push_back((int)(intptr_t)user);
    return 0;
}
} // namespace

TEST(TimerLine, EqualDueTimesFireInOrderAdded)
{
    Fired f;
    g_fired = &f;
    CSysMMTimerMngr* tl = zt_timer_line();
    // Timers are added as 3, 1, 2, 0 but must fire as 0, 1, 2, 3: by due time first, then 1 before
    // 2 because both share the same due time and 1 was added earlier.
    uint64_t due = zt_now_ms() + 60;
    tl->AddTimer(due + 20, record_timer, (void*)3);
    tl->AddTimer(due, record_timer, (void*)1);
    tl->AddTimer(due, record_timer, (void*)2);
    tl->AddTimer(zt_now_ms() + 2, record_timer, (void*)0); // within 2 ms: fires in this turn
    ASSERT_TRUE(wait_until([&] { std::lock_guard<std::mutex> l(f.m); return f.order.size() == 4; }));
    EXPECT_EQ(f.order, (std::vector<int>{0, 1, 2, 3}));
    // Ends the timer line while f still exists, because g_fired points at this local, and lets the
    // next test begin with a new one.
    Singleton<CSysMMTimerMngr>::destroy();
}

TEST(TimerLine, NotifyStopPlayFiresOnlyThatUsersTimers)
{
    Fired f;
    g_fired = &f;
    CSysMMTimerMngr* tl = zt_timer_line();
    // A minute away, so whatever fires during this test was fired by the stop call and not by the
    // clock.
    uint64_t later = zt_now_ms() + 60000;
    tl->AddTimer(later, record_timer, (void*)7);
    tl->AddTimer(later + 1, record_timer, (void*)8);
    tl->AddTimer(later, record_timer, (void*)7);
    tl->NotifyStopPlay((void*)7);
    {
        std::lock_guard<std::mutex> l(f.m);
        // Checked without polling: both callbacks must have run by the time NotifyStopPlay
        // returns. Timer 8 stays pending.
        EXPECT_EQ(f.order, (std::vector<int>{7, 7}));
    }
    EXPECT_EQ(tl->PendingForTest(), 1u);
    // Cancelling removes without firing, and only that user's timers.
    tl->AddTimer(later, record_timer, (void*)9);
    EXPECT_EQ(tl->CancelTimers((void*)9), 1u);
    EXPECT_EQ(tl->CancelTimers((void*)9), 0u);
    EXPECT_EQ(tl->PendingForTest(), 1u);
    {
        std::lock_guard<std::mutex> l(f.m);
        EXPECT_EQ(f.order, (std::vector<int>{7, 7}));
    }
    // Destroying while it waits returns once it stopped; twice is harmless.
    Singleton<CSysMMTimerMngr>::destroy();
    // The second destroy finds no object and must leave peek() at null.
    Singleton<CSysMMTimerMngr>::destroy();
    EXPECT_EQ(Singleton<CSysMMTimerMngr>::peek(), nullptr);
}

namespace {
// Filled in by its constructor; a reader that got the pointer early would
// see the zeros of a fresh allocation (ThreadSanitizer names the race).
struct SlowToBuild {
    static std::atomic<int> built;
    int fields[64];
    SlowToBuild()
    {
        // Widens the window in which a second thread could build another object or see this one
        // half filled.
        std::this_thread::sleep_for(std::chrono::milliseconds(20)); // others reach instance() meanwhile
        for (int& f : fields)
            f = 0x5a5a;
        ++built;
    }
};
std::atomic<int> SlowToBuild::built{0};
} // namespace

// Many threads asking at once, as every play instance of a grid does at its
// first picture: one object, finished before any of them uses it.
TEST(Singleton, ThreadsAskingAtOnceGetOneFinishedObject)
{
    constexpr int kThreads = 16;
    std::atomic<int> ready{0};
    std::atomic<bool> go{false};
    std::vector<SlowToBuild*> got(kThreads, nullptr);
    std::vector<int> unfinished(kThreads, 0);
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([&, t] {
            // Each thread reports ready and then spins on go, so that all 16 call instance() as
            // close together as possible.
            ++ready;
            while (!go.load())
                std::this_thread::yield();
            SlowToBuild* s = Singleton<SlowToBuild>::instance();
            // Each thread writes to its own slot and the test reads the slots after the joins, so
            // the vectors need no lock. A finished object leaves the count at 0; a fully unfilled
            // one would give 64.
            for (int f : s->fields)
                unfinished[t] += f != 0x5a5a;
            got[t] = s;
        });
    while (ready.load() < kThreads)
        std::this_thread::yield();
    go = true;
    for (std::thread& t : threads)
        t.join();
    EXPECT_EQ(SlowToBuild::built.load(), 1);
    for (int t = 0; t < kThreads; ++t) {
        EXPECT_EQ(got[t], got[0]) << "thread " << t;
        EXPECT_EQ(unfinished[t], 0) << "thread " << t;
    }
    Singleton<SlowToBuild>::destroy();
    EXPECT_EQ(Singleton<SlowToBuild>::peek(), nullptr);
}

namespace {
struct Host {
    std::mutex m;
    std::vector<std::pair<zt_main_work_fn, void*>> posted;
};
// Stores the work without running it; a test must drain posted itself, as a host's event loop
// would.
void host_post(zt_main_work_fn work, void* ctx, void* user)
{
    auto* h = static_cast<Host*>(user);
    std::lock_guard<std::mutex> lock(h->m);
    h->posted.emplace_back(work, ctx);
}
void bump(void* ctx) { ++*static_cast<std::atomic<int>*>(ctx); }
// Writes 1 on the main thread and 2 elsewhere, so a value of 0 means the work never ran.
void note_main(void* ctx) { *static_cast<std::atomic<int>*>(ctx) = zt_main_is_main_thread() ? 1 : 2; }
} // namespace

TEST(MainQueue, DefaultThreadRunsWorkInOrder)
{
    std::atomic<int> n{0}, where{0};
    for (int i = 0; i < 10; ++i)
        zt_main_async(bump, &n);
    // Work runs in the order queued, so when this call returns the ten increments are done and n
    // can be read without waiting.
    zt_main_sync(note_main, &where); // queued behind the ten
    EXPECT_EQ(n.load(), 10);
    EXPECT_EQ(where.load(), 1);
    EXPECT_FALSE(zt_main_is_main_thread());
}

TEST(MainQueue, InstalledDispatcherGetsTheWork)
{
    Host host;
    zt_main_queue_install(host_post, &host);
    EXPECT_TRUE(zt_main_is_main_thread()) << "the installing thread is the main thread";
    std::atomic<int> n{0};
    zt_main_async(bump, &n);
    zt_main_sync(bump, &n); // on the main thread: runs at once
    // The async item is still sitting in host.posted, so the 1 comes from the sync call. Had that
    // call queued its work and waited, it would hang here, as nothing drains the queue yet.
    EXPECT_EQ(n.load(), 1);
    // From a thread that is not the main one, zt_main_sync has to post and wait. The runner stands
    // in for the host's loop: it finds the earlier item for n first, then the one for w, which
    // releases the sync call.
    std::thread other([&] {
        std::atomic<int> w{0};
        std::thread runner([&] {
            // The host's event loop: run whatever arrives.
            for (int i = 0; i < 500 && w.load() == 0; ++i) {
                std::vector<std::pair<zt_main_work_fn, void*>> items;
                {
                    std::lock_guard<std::mutex> lock(host.m);
                    // Takes the whole batch under the lock and runs it after release, so posting
                    // is not blocked while an item runs and an item may post further work.
                    items.swap(host.posted);
                }
                for (auto& it : items)
                    it.first(it.second);
                std::this_thread::sleep_for(milliseconds(2));
            }
        });
        zt_main_sync(bump, &w);
        runner.join();
        EXPECT_EQ(w.load(), 1);
    });
    other.join();
    EXPECT_EQ(n.load(), 2) << "the async item ran on the host's loop";
    // Removes the dispatcher before host goes out of scope, since the queue holds its address.
    zt_main_queue_install(nullptr, nullptr);
}

TEST(DecodeGate, NoMorePassesInsideThanTheLimitAndEveryOneGetsThrough)
{
    EXPECT_GE(zt_decode_gate::limit(), 1u);
    for (size_t limit : {size_t(1), size_t(3)}) {
        SCOPED_TRACE(limit);
        zt_decode_gate::set_limit_for_test(limit);
        std::atomic<int> inside{0}, most{0}, done{0};
        std::vector<std::thread> threads;
        for (int t = 0; t < 12; ++t)
            threads.emplace_back([&] {
                // One account per thread, kept over its 40 passes, so each thread acts as one
                // stream to the gate.
                zt_decode_gate::Account account;
                for (int i = 0; i < 40; ++i) {
                    zt_decode_gate::Pass pass(account);
                    // Counted up after entering and down before the pass is released, so this
                    // count cannot exceed the number the gate has let in.
                    const int now = ++inside;
                    int seen = most.load();
                    // Keeps the maximum without a lock. A failed exchange reloads seen: with now
                    // at 2 and another thread having just stored 3, the loop ends and 3 stands.
                    while (now > seen && !most.compare_exchange_weak(seen, now)) {
                    }
                    // Holds the pass long enough for the threads to overlap; otherwise the limit
                    // might never be reached.
                    std::this_thread::sleep_for(microseconds(200));
                    --inside;
                    ++done;
                }
            });
        for (auto& t : threads)
            t.join();
        EXPECT_EQ(done.load(), 12 * 40);
        // Equality checks both sides: the gate never let in more than the limit, and it did use
        // all of it.
        EXPECT_EQ(size_t(most.load()), limit);
        EXPECT_EQ(zt_decode_gate::inside_for_test(), 0u);
        EXPECT_EQ(zt_decode_gate::waiting_for_test(), 0u);
    }
    zt_decode_gate::set_limit_for_test(0);
}

// The turn goes to the waiting stream with the least decoding time, in
// arrival order among equals; a stream back from idle gets no credit; a
// raised limit lets waiters in at once.
TEST(DecodeGate, TheLeastServedStreamGoesFirstAndAnIdleOneStartsLevel)
{
    // Far above what the other cases of this process have decoded.
    const int64_t base = int64_t(1) << 50;
    zt_decode_gate::set_limit_for_test(1);
    zt_decode_gate::Account holder;
    // Fills the gate so that the four streams below have to queue, and their order is decided when
    // this pass is left.
    zt_decode_gate::enter(holder); // the one pass the limit allows
    struct Stream {
        const char* name;
        int64_t used_ms;
    };
    const Stream streams[] = {{"heavy", 50}, {"light", 0}, {"mid", 10}, {"light, later", 0}};
    // Sized up front because the threads keep using the elements by reference; growing the vector
    // would move them.
    std::vector<zt_decode_gate::Account> accounts(4);
    std::mutex m;
    std::vector<std::string> order;
    std::vector<std::thread> waiters;
    for (int i = 0; i < 4; ++i) {
        accounts[i].used_ns = base + streams[i].used_ms * 1000000;
        waiters.emplace_back([&, i] {
            // The name is recorded while the pass is still held. With a limit of 1 the next stream
            // cannot enter before that, so the list shows the true order of entry.
            zt_decode_gate::Pass pass(accounts[i]);
            std::lock_guard<std::mutex> lock(m);
            order.push_back(streams[i].name);
        });
        // Each waits before the next comes.
        EXPECT_TRUE(wait_until([&] { return zt_decode_gate::waiting_for_test() == size_t(i + 1); }));
    }
    std::this_thread::sleep_for(milliseconds(50));
    {
        std::lock_guard<std::mutex> lock(m);
        EXPECT_TRUE(order.empty()) << "a waiter passed a full gate";
    }
    zt_decode_gate::leave(holder, 0);
    for (auto& t : waiters)
        t.join();
    // They arrived as heavy, light, mid and light, later. The two with 0 ms go first in arrival
    // order, then 10 ms, then 50 ms.
    EXPECT_EQ(order, (std::vector<std::string>{"light", "light, later", "mid", "heavy"}));
    zt_decode_gate::Account fresh;
    zt_decode_gate::enter(fresh);
    // enter itself raises the account, before any decoding is charged. Left at its own low figure,
    // the new stream would win every turn until it caught up.
    EXPECT_GE(fresh.used_ns, base + 10 * 1000000) << "the idle stream starts at the least time let in";
    zt_decode_gate::leave(fresh, 0);

    // Two held passes and a waiter; the limit raised to three lets it in.
    zt_decode_gate::set_limit_for_test(2);
    zt_decode_gate::Account a, b, c;
    zt_decode_gate::enter(a);
    zt_decode_gate::enter(b);
    std::atomic<bool> passed{false};
    std::thread late([&] {
        zt_decode_gate::Pass pass(c);
        passed = true;
    });
    EXPECT_TRUE(wait_until([] { return zt_decode_gate::waiting_for_test() == 1; }));
    // Neither a nor b has left, so the new limit alone has to wake the waiter.
    zt_decode_gate::set_limit_for_test(3);
    EXPECT_TRUE(wait_until([&] { return passed.load(); }));
    late.join();
    zt_decode_gate::leave(a, 0);
    zt_decode_gate::leave(b, 0);
    EXPECT_EQ(zt_decode_gate::inside_for_test(), 0u);
    zt_decode_gate::set_limit_for_test(0);
}
