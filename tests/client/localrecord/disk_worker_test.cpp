// The disk worker thread: the periodic job and posted jobs on one thread of
// their own, in order and never overlapping, and its stop.
#include "inprocess_test.h"
#include "ztfileworker.h"

#include <gtest/gtest.h>

#include <QMutex>
#include <QMutexLocker>
#include <QThread>

#include <atomic>

namespace {

// What the jobs saw, written from the worker thread.
struct Trace {
    QMutex lock;
    QStringList order;
    QList<QThread*> threads;
    std::atomic<int> running{0};
    std::atomic<bool> overlapped{false};

    void enter(const QString& name)
    {
        if (running.fetch_add(1) != 0)
            overlapped = true;
        QMutexLocker l(&lock);
        order << name;
        threads << QThread::currentThread();
    }
    void leave() { running.fetch_sub(1); }
    int size()
    {
        QMutexLocker l(&lock);
        return order.size();
    }
};

} // namespace

TEST(DiskWorker, PostedJobsRunInOrderOnTheWorkerAndTheStoredJobNever)
{
    ZtFileWorker wrap;
    EXPECT_FALSE(wrap.isRunning());
    Trace trace;
    wrap.startWork(0, [&] { trace.enter(QStringLiteral("periodic")); trace.leave(); }, true);
    ASSERT_TRUE(clienttest::waitFor([&] { return wrap.isRunning(); }));
    for (int i = 0; i < 20; ++i)
        wrap.postWork([&trace, i] {
            trace.enter(QString::number(i));
            QThread::usleep(200);
            trace.leave();
        });
    wrap.postWork(threadCallback());
    ASSERT_TRUE(clienttest::waitFor([&] { return trace.size() == 20; }));
    QStringList want;
    for (int i = 0; i < 20; ++i)
        want << QString::number(i);
    EXPECT_EQ(trace.order, want) << "the stored job of interval 0 never runs";
    for (QThread* t : trace.threads)
        EXPECT_NE(t, QThread::currentThread());
    EXPECT_FALSE(trace.overlapped);
    wrap.stopWork();
    ASSERT_TRUE(clienttest::waitFor([&] { return !wrap.isRunning(); }));
}

TEST(DiskWorker, PeriodicJobRunsAtStartThenByTheScaledIntervalAndPostedJobsWait)
{
    // ZT_TIME_SCALE shortens the interval; the test runs with the divisor
    // its environment sets, and waits far longer than one scaled period.
    ZtFileWorker wrap;
    Trace trace;
    std::atomic<int> periodic{0};
    std::atomic<bool> release{false};
    wrap.startWork(
        3000,
        [&] {
            trace.enter(QStringLiteral("periodic"));
            // The first run holds the thread until a posted job waits.
            if (periodic.fetch_add(1) == 0)
                while (!release)
                    QThread::msleep(1);
            trace.leave();
        },
        true);
    ASSERT_TRUE(clienttest::waitFor([&] { return periodic.load() == 1; })) << "run at start";
    wrap.postWork([&] { trace.enter(QStringLiteral("posted")); trace.leave(); });
    QThread::msleep(50);
    EXPECT_EQ(trace.size(), 1) << "the posted job waits for the running periodic job";
    release = true;
    ASSERT_TRUE(clienttest::waitFor([&] { return trace.size() >= 2; }));
    {
        QMutexLocker l(&trace.lock);
        EXPECT_EQ(trace.order.at(1), QStringLiteral("posted"));
    }
    ASSERT_TRUE(clienttest::waitFor([&] { return periodic.load() >= 3; }, 3 * 3000 + 20000))
        << "one run per interval";
    EXPECT_FALSE(trace.overlapped);

    wrap.stopWork();
    ASSERT_TRUE(clienttest::waitFor([&] { return !wrap.isRunning(); }));
    const int after = periodic.load();
    // Let a few scaled periods pass with the loop served.
    clienttest::waitFor([] { return false; }, 300);
    EXPECT_EQ(periodic.load(), after) << "no run after the stop";
}

TEST(DiskWorker, StopFromItsOwnJobEndsTheThreadAfterTheJob)
{
    ZtFileWorker wrap;
    std::atomic<int> runs{0};
    std::atomic<bool> jobReturned{false};
    wrap.startWork(
        1000,
        [&] {
            ++runs;
            wrap.stopWork();
            // The stop steps ran inside this job; the thread still runs it.
            QThread::msleep(20);
            jobReturned = true;
        },
        true);
    ASSERT_TRUE(clienttest::waitFor([&] { return !wrap.isRunning() && runs.load() > 0; }));
    EXPECT_TRUE(jobReturned);
    EXPECT_EQ(runs.load(), 1);
    // A job posted after the end never runs.
    std::atomic<bool> late{false};
    wrap.postWork([&] { late = true; });
    clienttest::waitFor([] { return false; }, 100);
    EXPECT_FALSE(late);
}

TEST(DiskWorker, StopWorkReturnsAtOnceWhileAJobRuns)
{
    ZtFileWorker wrap;
    std::atomic<bool> release{false}, started{false};
    wrap.startWork(0, threadCallback(), false);
    wrap.postWork([&] {
        started = true;
        while (!release)
            QThread::msleep(1);
    });
    ASSERT_TRUE(clienttest::waitFor([&] { return started.load(); }));
    wrap.stopWork();
    EXPECT_TRUE(wrap.isRunning()) << "the caller did not wait for the running job";
    release = true;
    ASSERT_TRUE(clienttest::waitFor([&] { return !wrap.isRunning(); }));
}
