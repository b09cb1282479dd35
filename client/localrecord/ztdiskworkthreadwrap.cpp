/*
 * Runs jobs on a thread of its own by keeping a worker object there and reaching it through
 * signals. The thread's started signal sets up the timer, posted jobs arrive as queued calls, and
 * a stop goes to the worker first, which clears up and then asks the wrapper to end the thread.
 */
#include "ztdiskworkthreadwrap.h"

#include "zttimescale.h"

#include <QThread>
#include <QTimer>

void ztDiskThreadWork::startTimer()
{
    if (m_pTimer)
        return;
    // Created here and not in a constructor, because a QTimer must be started and stopped on the
    // thread it lives on.
    m_pTimer = new QTimer(this);
    m_pTimer->setInterval(int(ZtTimeScale::ms(m_nInterval)));
    connect(m_pTimer, &QTimer::timeout, this, &ztDiskThreadWork::timeOutWork);
    if (m_bRunAtStart && m_job) {
        // A copy runs: the job may stop the worker, which drops m_job.
        const threadCallback job = m_job;
        job();
    }
    // The job may have stopped the worker.
    if (m_pTimer)
        m_pTimer->start();
}

void ztDiskThreadWork::timeOutWork()
{
    if (m_job) {
        // A copy again, since the job may call stopWork, which empties m_job while it runs.
        const threadCallback job = m_job;
        job();
    }
}

void ztDiskThreadWork::Work(threadCallback job)
{
    if (job)
        job();
}

// The timer goes on its own thread, before workFinished lets the wrapper end that thread.
void ztDiskThreadWork::stopWorkSlot()
{
    if (m_pTimer) {
        m_pTimer->stop();
        delete m_pTimer;
        m_pTimer = nullptr;
    }
    m_job = threadCallback();
    emit workFinished();
}

ztDiskWorkThreadWrap::ztDiskWorkThreadWrap(QObject* parent) : QObject(parent)
{
    // Without this registration a threadCallback could not travel through a queued connection.
    qRegisterMetaType<threadCallback>("threadCallback");
    m_pThread = new QThread(this);
    // No parent, because an object with a parent can't be moved to another thread. The destructor
    // deletes it by hand.
    m_pWork = new ztDiskThreadWork;
    m_pWork->moveToThread(m_pThread);
    connect(m_pWork, &ztDiskThreadWork::workFinished, this, &ztDiskWorkThreadWrap::exitThread);
    connect(this, &ztDiskWorkThreadWrap::stopWorkSig, m_pWork, &ztDiskThreadWork::stopWorkSlot);
    connect(this, &ztDiskWorkThreadWrap::postWorkSig, m_pWork, &ztDiskThreadWork::Work);
}

ztDiskWorkThreadWrap::~ztDiskWorkThreadWrap()
{
    // A thread may be started again after it ended (the repair does so), so
    // the worker stays until the wrapper goes.
    exitThread();
    delete m_pWork;
}

void ztDiskWorkThreadWrap::startWork(int intervalMs, threadCallback job, bool runAtStart)
{
    // Written without a lock, so the thread must not be running yet.
    m_pWork->m_nInterval = intervalMs;
    m_pWork->m_job = std::move(job);
    m_pWork->m_bRunAtStart = runAtStart;
    // The unique connection keeps a restart from calling startTimer twice.
    if (intervalMs > 0)
        connect(m_pThread, &QThread::started, m_pWork, &ztDiskThreadWork::startTimer, Qt::UniqueConnection);
    m_pThread->start(QThread::InheritPriority);
}

void ztDiskWorkThreadWrap::postWork(threadCallback job)
{
    // From another thread the job is queued, and waits if the thread has not started. From a job
    // on the worker itself it runs at once, nested in that job.
    emit postWorkSig(job);
}

void ztDiskWorkThreadWrap::stopWork()
{
    emit stopWorkSig();
}

bool ztDiskWorkThreadWrap::isThreadRun() const
{
    return m_pThread && m_pThread->isRunning();
}

void ztDiskWorkThreadWrap::exitThread()
{
    if (!m_pThread)
        return;
    m_pThread->quit();
    m_pThread->wait();
}
