#include "ztfileworker.h"
#include "ztdebuglog.h"
#include "zttimescale.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QMutex>
#include <QMutexLocker>
#include <QSet>
#include <QThread>
#include <QTimer>

namespace {

// Every worker made and not destroyed yet. Some belong to process-wide
// managers that are never destroyed (the disk scan, the record pass): their
// threads would still run their loops as the process ends, under the exit
// handlers and the leak check. They end with the application instead.
QMutex s_liveLock;
QSet<ZtFileWorker*>& liveWorkers()
{
    static auto* live = new QSet<ZtFileWorker*>; // never destroyed: a worker may go after the statics
    return *live;
}
QCoreApplication* s_endsWith = nullptr;

void stopLiveWorkers()
{
    QList<ZtFileWorker*> workers;
    {
        QMutexLocker l(&s_liveLock);
        workers = liveWorkers().values();
        s_endsWith = nullptr;
    }
    for (ZtFileWorker* w : workers)
        w->stop();
}

void enterLive(ZtFileWorker* w)
{
    QMutexLocker l(&s_liveLock);
    liveWorkers().insert(w);
    // Once for each application: its end runs the routine and forgets it.
    QCoreApplication* app = QCoreApplication::instance();
    if (app && s_endsWith != app) {
        s_endsWith = app;
        qAddPostRoutine(stopLiveWorkers);
    }
}

void leaveLive(ZtFileWorker* w)
{
    QMutexLocker l(&s_liveLock);
    liveWorkers().remove(w);
}

bool writeRecord(const QJsonObject& record, const QString& path)
{
    const QByteArray text = QJsonDocument(record).toJson();
    QFile file(path);
    bool ok = false;
    // Truncated: a shorter record over an older file must not keep its tail.
    if (file.open(QIODevice::ReadWrite | QIODevice::Truncate)) {
        ok = file.write(text) == text.size();
        file.close();
    }
    if (!ok)
        qCDebug(ztDebugLog) << "write json file failed";
    return ok;
}

QList<QJsonObject> takeRecords(const QStringList& paths)
{
    QList<QJsonObject> records;
    for (const QString& path : paths) {
        if (!QFileInfo::exists(path))
            continue;
        QFile file(path);
        if (!file.open(QIODevice::ReadWrite)) {
            qCDebug(ztDebugLog) << "read json file failed:" << file.errorString();
            continue;
        }
        const QByteArray bytes = file.readAll();
        if (!bytes.isEmpty())
            records.append(QJsonDocument::fromJson(bytes).object());
        file.close();
        file.remove();
    }
    return records;
}

void removeFolderAndEmptiedParents(const QString& path)
{
    const QFileInfo info(path);
    if (path.isEmpty() || !info.isDir())
        return;
    QDir dir(path);
    for (const QFileInfo& e : dir.entryInfoList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot))
        if (e.isFile())
            QFile::remove(e.absoluteFilePath());
    QDir().rmpath(info.absoluteFilePath());
}

} // namespace

ZtFileWorker::ZtFileWorker(QObject* parent) : QObject(parent)
{
    qRegisterMetaType<threadCallback>("threadCallback");
    qRegisterMetaType<ZtJsonRecordsCallback>("ZtJsonRecordsCallback");
    m_thread = new QThread(this);
    m_context = new QObject;
    m_context->moveToThread(m_thread);
    // Direct, on the new thread before its loop serves work posted earlier.
    connect(m_thread, &QThread::started, m_context, [this] {
        const std::function<void()> atStart = std::move(m_atStart);
        m_atStart = nullptr;
        if (atStart)
            atStart();
    });
    enterLive(this);
}

ZtFileWorker::ZtFileWorker(const QString& threadName, QObject* parent) : ZtFileWorker(parent)
{
    m_thread->setObjectName(threadName);
    m_thread->start(QThread::InheritPriority);
}

ZtFileWorker::~ZtFileWorker()
{
    leaveLive(this);
    stop();
    // The thread ended before a deferred delete of the receiver could run;
    // the timer goes with it.
    delete m_context;
    m_context = nullptr;
    m_timer = nullptr;
}

void ZtFileWorker::queue(std::function<void()> work)
{
    QMetaObject::invokeMethod(m_context, std::move(work), Qt::QueuedConnection);
}

void ZtFileWorker::startWork(int intervalMs, threadCallback job, bool runAtStart)
{
    const bool running = isRunning();
    if (intervalMs > 0) {
        auto atStart = [this, intervalMs, job = std::move(job), runAtStart] { startTimer(intervalMs, job, runAtStart); };
        if (running)
            queue(std::move(atStart));
        else
            m_atStart = std::move(atStart);
    }
    if (!running)
        m_thread->start(QThread::InheritPriority);
}

void ZtFileWorker::startTimer(int intervalMs, const threadCallback& job, bool runAtStart)
{
    m_job = job;
    if (m_timer)
        return;
    m_timer = new QTimer(m_context);
    m_timer->setInterval(int(ZtTimeScale::ms(intervalMs)));
    connect(m_timer, &QTimer::timeout, m_context, [this] {
        // A copy runs: the job may stop the worker, which drops m_job.
        if (const threadCallback periodic = m_job)
            periodic();
    });
    if (runAtStart && m_job) {
        const threadCallback periodic = m_job;
        periodic();
    }
    // The job may have stopped the worker.
    if (m_timer)
        m_timer->start();
}

void ZtFileWorker::stopTimer()
{
    delete m_timer;
    m_timer = nullptr;
    m_job = threadCallback();
    // Ended from the thread that owns the worker: a thread cannot wait for itself.
    QMetaObject::invokeMethod(this, [this] { stop(); }, Qt::QueuedConnection);
}

void ZtFileWorker::postWork(threadCallback job)
{
    queue([job = std::move(job)] {
        if (job)
            job();
    });
}

void ZtFileWorker::stopWork()
{
    // From the worker's own job the timer stops at once, so it fires no more.
    if (QThread::currentThread() == m_thread)
        stopTimer();
    else
        queue([this] { stopTimer(); });
}

void ZtFileWorker::writeJson(const QJsonObject& record, const QString& path)
{
    queue([this, record, path] {
        const bool ok = writeRecord(record, path);
        QMetaObject::invokeMethod(this, [this, path, ok] { emit written(path, ok); }, Qt::QueuedConnection);
    });
}

void ZtFileWorker::takeJson(const QStringList& paths, const ZtJsonRecordsCallback& callback)
{
    queue([paths, callback] {
        const QList<QJsonObject> records = takeRecords(paths);
        if (callback && !records.isEmpty())
            callback(records);
    });
}

void ZtFileWorker::removeFolder(const QString& path)
{
    queue([this, path] {
        removeFolderAndEmptiedParents(path);
        // Stopped from the thread that owns the worker: a thread cannot wait for itself.
        QMetaObject::invokeMethod(this, [this] { stop(); }, Qt::QueuedConnection);
    });
}

bool ZtFileWorker::isRunning() const
{
    return m_thread && m_thread->isRunning();
}

void ZtFileWorker::stop()
{
    if (!m_thread || !m_thread->isRunning())
        return;
    QElapsedTimer waited;
    waited.start();
    m_thread->exit(0);
    m_thread->wait();
    qCDebug(ztDebugLog) << "wait time:" << waited.elapsed();
}
