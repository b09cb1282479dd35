// A worker thread of one owner, for work that must not hold the asking
// thread: jobs posted from any thread, at most one periodic job on a timer
// that lives on the worker's thread, and small file work (JSON records
// written one per file, read back and removed, a folder removed). Everything
// asked of one worker runs on its thread, one item at a time, in the order it
// reaches the worker, whoever asks; the asking thread only queues. Make a
// worker on the thread that owns it and destroy it there: results come back
// to that thread (written(), the end after stopWork() or removeFolder()), or
// run on the worker's thread (a job, a read's callback). A worker whose owner
// never goes (a process-wide manager) is stopped, and its thread waited for,
// as the application ends.
#pragma once

#include <QJsonObject>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>

class QThread;
class QTimer;

using threadCallback = std::function<void()>;
Q_DECLARE_METATYPE(threadCallback)

// Runs on the worker's thread with the records read (never with none).
using ZtJsonRecordsCallback = std::function<void(QList<QJsonObject>)>;
Q_DECLARE_METATYPE(ZtJsonRecordsCallback)

class ZtFileWorker : public QObject
{
    Q_OBJECT
public:
    // Made stopped: startWork starts the thread, and again after it ended;
    // work asked before waits for it.
    explicit ZtFileWorker(QObject* parent = nullptr);
    // Made running, its thread named threadName.
    explicit ZtFileWorker(const QString& threadName, QObject* parent = nullptr);
    // Stops the thread and waits for it.
    ~ZtFileWorker() override;

    // Starts the thread when it does not run. intervalMs > 0: job runs every
    // intervalMs (shortened by ZT_TIME_SCALE) on a timer of the worker's
    // thread, and at once first when runAtStart, before work posted earlier;
    // intervalMs <= 0: no timer, the thread serves posted work only.
    void startWork(int intervalMs, threadCallback job, bool runAtStart);
    void postWork(threadCallback job);
    // Stops the timer and drops the periodic job on the worker's thread, after
    // the work asked before it, then the thread ends; returns at once (from
    // the worker's own job too).
    void stopWork();

    // Writes the record as indented JSON, over (truncating) a file that was
    // there; written() follows.
    void writeJson(const QJsonObject& record, const QString& path);
    // Reads each file that exists as one record and removes it; an empty file
    // goes too, delivering nothing; one that cannot be opened stays. The
    // callback gets the records read, in the order of paths, when there are any.
    void takeJson(const QStringList& paths, const ZtJsonRecordsCallback& callback);
    // Removes the files of the folder, then the folder and its parents as far
    // as they are empty (a folder still holding sub-folders stays); the thread
    // stops afterwards. An empty path removes nothing and stops it too.
    void removeFolder(const QString& path);

    bool isRunning() const;

signals:
    // In the thread the worker was made in, in the order written.
    void written(QString path, bool ok);

public slots:
    // Ends the thread's loop and waits for it: the work at hand ends first;
    // work asked afterwards waits for a startWork, and never runs without one.
    // Twice is harmless.
    void stop();

private:
    void queue(std::function<void()> work);
    void startTimer(int intervalMs, const threadCallback& job, bool runAtStart);
    void stopTimer();

    QThread* m_thread = nullptr;
    QObject* m_context = nullptr; // lives on m_thread: the queued work's receiver
    // Touched on m_thread only (or before it runs).
    QTimer* m_timer = nullptr;
    threadCallback m_job;
    std::function<void()> m_atStart;
};
