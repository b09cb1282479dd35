// The disk worker thread: the periodic job and posted jobs on one thread of
// their own, in order and never overlapping, and its stop; a worker's
// thread ends with its owner, or with the application when its owner never
// goes.
#include "inprocess_test.h"
#include "ztfileworker.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QMutex>
#include <QMutexLocker>
#include <QProcess>
#include <QThread>

#include <atomic>
#include <cstdio>
#include <cstdlib>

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

namespace {

const char kProbeThread[] = "zt-exit-probe";

// Threads of this process by their name, as the system lists them.
int threadsNamed(const char* name)
{
    int n = 0;
    for (const QString& task : QDir(QStringLiteral("/proc/self/task")).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile comm(QStringLiteral("/proc/self/task/%1/comm").arg(task));
        if (comm.open(QIODevice::ReadOnly) && comm.readAll().trimmed() == name)
            ++n;
    }
    return n;
}

// A busy periodic job: each tick holds the thread a while.
void startBusy(ZtFileWorker* w, std::atomic<int>* ticks)
{
    w->startWork(20, [ticks] {
        ++*ticks;
        QThread::msleep(30);
    }, true);
}

} // namespace

// Run by the test below in a process of its own: a worker owned by an
// object that is never destroyed (as the disk scan's and the record pass's
// managers are), busy when the test ends. After main has returned, the
// threads of that name still there are counted.
TEST(DiskWorkerChild, DISABLED_AWorkerWhoseOwnerNeverGoesIsBusyAtTheEnd)
{
    auto* owner = new QObject; // never destroyed
    auto* w = new ZtFileWorker(QString::fromLatin1(kProbeThread), owner);
    static std::atomic<int> ticks{0};
    startBusy(w, &ticks);
    ASSERT_TRUE(clienttest::waitFor([] { return ticks.load() >= 2; }));
    std::atexit([] {
        std::printf("exit probe threads: %d\n", threadsNamed(kProbeThread));
        std::fflush(stdout);
    });
}

// A worker's thread has ended once its owner is gone: deleted while its job
// runs, or, for an owner that never goes, when the application ends (else
// the thread would still run its loop under the exit handlers and the leak
// check at exit).
TEST(DiskWorker, TheThreadEndsWithItsOwnerOrWithTheApplication)
{
    struct Case {
        const char* what;
        bool ownerNeverGoes;
    } cases[] = {{"owner deleted while its job runs", false}, {"owner never deleted", true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (!c.ownerNeverGoes) {
            ASSERT_EQ(threadsNamed(kProbeThread), 0);
            auto* owner = new QObject;
            auto* w = new ZtFileWorker(QString::fromLatin1(kProbeThread), owner);
            std::atomic<int> ticks{0};
            startBusy(w, &ticks);
            ASSERT_TRUE(clienttest::waitFor([&] { return ticks.load() >= 2; }));
            EXPECT_EQ(threadsNamed(kProbeThread), 1);
            delete owner;
            // The wait ends as the thread's loop does; the system's thread
            // leaves the process's list just after.
            EXPECT_TRUE(clienttest::waitFor([] { return threadsNamed(kProbeThread) == 0; }, 5000))
                << threadsNamed(kProbeThread);
            continue;
        }
        QProcess child;
        child.setProcessChannelMode(QProcess::MergedChannels);
        child.start(QCoreApplication::applicationFilePath(),
                    {QStringLiteral("--gtest_filter=DiskWorkerChild.DISABLED_AWorkerWhoseOwnerNeverGoesIsBusyAtTheEnd"),
                     QStringLiteral("--gtest_also_run_disabled_tests")});
        ASSERT_TRUE(child.waitForFinished(120000));
        const QByteArray out = child.readAll();
        ASSERT_TRUE(out.contains("[  PASSED  ] 1 test")) << out.toStdString();
        EXPECT_TRUE(out.contains("exit probe threads: 0")) << out.toStdString();
        EXPECT_EQ(child.exitCode(), 0) << out.toStdString();
    }
}
