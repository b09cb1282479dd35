// A worker thread of one feature: at most one periodic job on a timer that
// lives on that thread, and any number of one-off jobs posted from other
// threads. All jobs of one wrapper run on its thread, one at a time, in the
// order they reach the worker. Create and start a wrapper on the main thread;
// destroy it only after its thread has ended.
#pragma once

#include <QObject>

#include <functional>

class QThread;
class QTimer;

using threadCallback = std::function<void()>;
Q_DECLARE_METATYPE(threadCallback)

class ztDiskThreadWork : public QObject
{
    Q_OBJECT
public:
    ztDiskThreadWork() = default;

    // Set by startWork before the thread runs.
    bool m_bRunAtStart = false;
    int m_nInterval = 0;
    threadCallback m_job;

signals:
    void workFinished();

public slots:
    void startTimer();
    void timeOutWork();
    void Work(threadCallback job);
    void stopWorkSlot();

private:
    QTimer* m_pTimer = nullptr;
};

class ztDiskWorkThreadWrap : public QObject
{
    Q_OBJECT
public:
    explicit ztDiskWorkThreadWrap(QObject* parent = nullptr);
    ~ztDiskWorkThreadWrap() override;

    // intervalMs <= 0: no timer, the thread serves posted jobs only. The
    // interval is shortened by ZT_TIME_SCALE.
    void startWork(int intervalMs, threadCallback job, bool runAtStart);
    void postWork(threadCallback job);
    // Stops the timer and drops the periodic job on the worker thread, then
    // the thread ends; returns at once (from the worker's own job too).
    void stopWork();
    bool isThreadRun() const;

signals:
    void postWorkSig(threadCallback job);
    void stopWorkSig();

public slots:
    // Ends the thread's loop and waits for it; a running job completes first.
    void exitThread();

private:
    QThread* m_pThread = nullptr;
    ztDiskThreadWork* m_pWork = nullptr;
};
