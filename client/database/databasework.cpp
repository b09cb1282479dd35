/*
 * Gives each named database a thread of its own: a front, found by name in a registry, hands work
 * to a worker that opens the connection and uses it on that thread. Jobs travel as queued or
 * blocking signals, while single statements gather in a locked list that a timer writes out in one
 * transaction. Setting the path starts the thread, so the name and the key option have to be set
 * before it. An empty job means stop: it flushes the list, after which the thread is ended and the
 * front deleted.
 */
#include "databasework.h"

#include "ztdbsettings.h"
#include "ztdebuglog.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QMetaObject>
#include <QThread>
#include <QTimer>
#include <QtDebug>

#include <exception>
#include <mutex>

namespace {
// Guards s_contrl and is not held while waiting for a worker. Code that needs both locks takes
// s_releaseLock first.
QMutex s_registryLock;
// Serialises releases so one front is flushed and deleted once.
QMutex s_releaseLock;
constexpr int kBatchIntervalMs = 5000;
} // namespace

QMap<QString, DataBaseWrap*> DataBaseWrap::s_contrl;

// --- worker ----------------------------------------------------------------

DataBaseWork::DataBaseWork() = default;

// Once the thread has run, deleteLater brings this destructor to the worker's thread, where the
// connection was opened.
DataBaseWork::~DataBaseWork()
{
    delete m_db;
    m_db = nullptr;
    qCDebug(ztDebugLog) << "db thread end 11";
}

// Runs on the worker's thread when it starts. The timer and the connection are made here and not
// in the constructor, so that they belong to this thread. The timer stays idle until a statement
// is appended.
void DataBaseWork::createTime()
{
    m_timer = new QTimer(this);
    m_timer->setInterval(kBatchIntervalMs);
    connect(m_timer, &QTimer::timeout, this, &DataBaseWork::timeout);

    m_db = new ztDataBase;
    m_db->setDB(QStringLiteral("admin"), ZTDbSettings::baseKey());
    m_db->initDB(m_conName, m_dbPath, m_createKey);
}

void DataBaseWork::timeout()
{
    QVector<ztBatchedSql> batch;
    {
        QMutexLocker l(&m_pendingLock);
        if (m_pending.isEmpty())
            return;
        // Taking the whole list in one swap frees the lock before the slow writes, so callers can
        // go on appending.
        batch.swap(m_pending);
    }
    if (!m_db)
        return;
    // Each statement is one independent record: a failing one is logged and
    // skipped, the others are still written, all in one transaction.
    const bool begun = ztDataBase::beginTransaction(m_db);
    // When no transaction could be begun, the statements still run, each on its own.
    for (const ztBatchedSql& s : batch)
        m_db->execBatched(s.sql, s.values);
    if (begun)
        ztDataBase::commitTransaction(m_db);
    m_db->clearBatchCache();
}

void DataBaseWork::startBatchTimer()
{
    if (m_timer && !m_timer->isActive())
        m_timer->start();
}

void DataBaseWork::appendBatched(const ztBatchedSql& stmt)
{
    appendBatched(QVector<ztBatchedSql>{stmt});
}

void DataBaseWork::appendBatched(const QVector<ztBatchedSql>& stmts)
{
    if (stmts.isEmpty())
        return;
    bool queueStart = false;
    {
        QMutexLocker l(&m_pendingLock);
        m_pending += stmts;
        // Only the first append since the last stop asks for the timer. It then keeps ticking, so
        // later appends just add to the list.
        if (!m_timerStartQueued) {
            m_timerStartQueued = true;
            queueStart = true;
        }
    }
    if (queueStart) {
        // A QTimer can be started only from its own thread, so other threads queue the call. One
        // queued before the thread starts is delivered after createTime has made the timer.
        if (QThread::currentThread() == thread())
            startBatchTimer();
        else
            QMetaObject::invokeMethod(this, "startBatchTimer", Qt::QueuedConnection);
    }
}

void DataBaseWork::msgSqlslot(QString sql)
{
    appendBatched(ztBatchedSql{sql, {}});
}

// Returns true only for a job that neither threw nor left a transaction open. Exceptions end here,
// so they do not reach the worker's event loop.
bool DataBaseWork::runJob(const sqlCallback& job)
{
    bool completed = false;
    try {
        job(m_db);
        completed = true;
    } catch (const std::exception& e) {
        qWarning() << "sql crash errno" << e.what() << "db name :" << m_conName;
    } catch (...) {
        qWarning() << "sql crash errno" << "db name :" << m_conName;
    }
    // A job that threw or forgot its commit must not leave the connection
    // inside its transaction: the next job would silently join it.
    if (m_db && m_db->inTransaction()) {
        qWarning() << "sql transaction left open by a job, rolled back; db name :" << m_conName;
        ztDataBase::rollbackTransaction(m_db);
        completed = false;
    }
    return completed;
}

void DataBaseWork::postSqlslot(sqlCallback job)
{
    if (job)
        runJob(job);
}

void DataBaseWork::sendSqlslot(sqlCallback job)
{
    if (!job) {
        if (m_timer)
            m_timer->stop();
        {
            QMutexLocker l(&m_pendingLock);
            // Cleared before the flush, so that a statement appended from now on asks for the
            // stopped timer again.
            m_timerStartQueued = false;
        }
        timeout();
        qCDebug(ztDebugLog) << "db thread end 00";
        return;
    }
    runJob(job);
}

// --- front -----------------------------------------------------------------

DataBaseWrap::DataBaseWrap(const QString& name)
{
    static std::once_flag registered;
    std::call_once(registered, [] {
        // Queued signals copy their arguments through Qt's meta-type system, so the type is
        // registered before the connections below carry one.
        qRegisterMetaType<sqlCallback>("sqlCallback");
    });
    m_thread = new QThread;
    m_thread->setObjectName(QStringLiteral("db-") + name);
    // Created without a parent, since moveToThread refuses an object that has one.
    m_worker = new DataBaseWork;
    m_worker->setConName(name);
    m_worker->moveToThread(m_thread);

    connect(m_thread, &QThread::finished, m_worker, &QObject::deleteLater);
    connect(m_thread, &QThread::started, m_worker, &DataBaseWork::createTime);
    connect(this, &DataBaseWrap::msgSqlsig, m_worker, &DataBaseWork::msgSqlslot);
    connect(this, &DataBaseWrap::postSqlsig, m_worker, &DataBaseWork::postSqlslot, Qt::QueuedConnection);
    // The emitter sleeps until the slot has returned, so this signal must not be emitted from the
    // worker's own thread; sendSqlexec runs the job directly there.
    connect(this, &DataBaseWrap::sendSqlsig, m_worker, &DataBaseWork::sendSqlslot, Qt::BlockingQueuedConnection);
}

DataBaseWrap::~DataBaseWrap()
{
    const bool started = m_thread->isRunning() || m_thread->isFinished();
    m_thread->quit();
    // A QThread must not be destroyed while it runs, hence the wait before the delete below.
    m_thread->wait();
    qCDebug(ztDebugLog) << "db thread end 22";
    if (!started)
        delete m_worker; // never ran: nothing else will delete it
    m_worker = nullptr;
    delete m_thread;
}

DataBaseWrap* DataBaseWrap::getSqlDB(const QString& name)
{
    QMutexLocker l(&s_registryLock);
    auto it = s_contrl.find(name);
    if (it != s_contrl.end())
        return it.value();
    // Created under the lock, so two callers asking for the same new name get one front. The first
    // caller's thread becomes the front's own thread, which sendSqlexec compares against.
    auto* w = new DataBaseWrap(name);
    s_contrl.insert(name, w);
    return w;
}

bool DataBaseWrap::isWorkerRunning(const QString& name)
{
    QMutexLocker l(&s_registryLock);
    DataBaseWrap* w = s_contrl.value(name, nullptr);
    return w && w->isDataThreadWork();
}

void DataBaseWrap::releaseDB(const QString& name)
{
    QMutexLocker rl(&s_releaseLock);
    DataBaseWrap* w = nullptr;
    {
        QMutexLocker l(&s_registryLock);
        w = s_contrl.value(name, nullptr);
    }
    if (!w)
        return;
    // A blocking stop sent to a loop that has already ended would never be answered, so a worker
    // told to stop earlier is only waited for.
    if (w->m_stopRequested)
        w->m_thread->wait(); // its loop ends after the flush already asked for
    else if (w->isDataThreadWork())
        w->sqlStop();
    {
        QMutexLocker l(&s_registryLock);
        // The name stays registered until the last flush is done, so getSqlDB cannot create a
        // second front for it before then.
        s_contrl.remove(name);
    }
    delete w;
}

void DataBaseWrap::requestStop(const QString& name)
{
    QMutexLocker rl(&s_releaseLock);
    DataBaseWrap* w = nullptr;
    {
        QMutexLocker l(&s_registryLock);
        w = s_contrl.value(name, nullptr);
    }
    if (!w || !w->isDataThreadWork() || w->m_stopRequested)
        return;
    // Stays set for the rest of the front's life, so repeated requests queue one stop, and
    // releaseDB knows to wait instead of sending another.
    w->m_stopRequested = true;
    DataBaseWork* worker = w->m_worker;
    // Queued behind the jobs already handed over; the worker's loop ends
    // after the flush, so nothing posted later runs.
    QMetaObject::invokeMethod(
        worker,
        [worker] {
            worker->sendSqlslot(sqlCallback());
            QThread::currentThread()->quit();
        },
        Qt::QueuedConnection);
}

bool DataBaseWrap::releaseDB(const QString& name, qint64 waitMs)
{
    // Comes before the lock because requestStop takes the same non-recursive mutex. Another
    // release may get in between the two, so the front is looked up afresh below.
    requestStop(name);
    QMutexLocker rl(&s_releaseLock);
    DataBaseWrap* w = nullptr;
    {
        QMutexLocker l(&s_registryLock);
        w = s_contrl.value(name, nullptr);
    }
    if (!w)
        return true;
    if (w->m_thread->isRunning()) {
        // A negative waitMs waits without limit, and 0 only checks.
        const bool ended = waitMs < 0 ? w->m_thread->wait()
                                      : w->m_thread->wait(QDeadlineTimer(qMax<qint64>(0, waitMs)));
        if (!ended) {
            qWarning() << "db worker did not stop within" << waitMs << "ms; db name :" << name;
            // The front stays registered with its stop still pending, so the call can be repeated
            // later.
            return false;
        }
    }
    {
        QMutexLocker l(&s_registryLock);
        s_contrl.remove(name);
    }
    delete w;
    return true;
}

void DataBaseWrap::setPwdExist(bool createKey)
{
    m_worker->setPwdExist(createKey);
}

void DataBaseWrap::setDBpath(const QString& path)
{
    if (m_thread->isRunning() || m_thread->isFinished()) {
        qWarning() << "db path already set; db name :" << m_thread->objectName();
        return;
    }
    // createTime reads the path as soon as the thread runs, so it is set before the start; a
    // second path would come too late and is refused above.
    m_worker->setDBpath(path);
    m_thread->start();
}

void DataBaseWrap::setConName(const QString& name)
{
    m_worker->setConName(name);
}

// Runs the job on the worker and waits for it, behind the jobs already queued. False means it was
// refused, threw or left a transaction open; an empty job flushes the statements and gives true.
bool DataBaseWrap::sendSqlexec(sqlCallback job)
{
    if (QThread::currentThread() == m_thread) {
        // A blocking call from the worker itself would wait for itself.
        if (!job) {
            m_worker->sendSqlslot(job);
            return true;
        }
        return m_worker->runJob(job);
    }
    // Only this thread could start the worker: waiting here would never end.
    if (!m_thread->isRunning() && QThread::currentThread() == thread()) {
        // mid(3) drops the "db-" prefix of the thread's name: "db-main" is logged as "main".
        qWarning() << "db worker not started, job refused; db name :" << m_thread->objectName().mid(3);
        return false;
    }
    // The result travels back in the wrapper, not in shared state, so two
    // callers waiting at once each get their own.
    if (!job) {
        emit sendSqlsig(sqlCallback());
        return true;
    }
    bool completed = false;
    DataBaseWork* worker = m_worker;
    // Capturing locals by reference works because the emit returns only after the slot has run.
    // The inner runJob catches the job's exceptions, so its result reaches this caller.
    emit sendSqlsig([&completed, &job, worker](ztDataBase*) { completed = worker->runJob(job); });
    return completed;
}

void DataBaseWrap::postSqlexec(sqlCallback job)
{
    // Returns at once; a job that fails is only logged, as postSqlslot drops the result.
    emit postSqlsig(job);
}

void DataBaseWrap::postSql(const QString& sql)
{
    // Goes straight into the worker's list, not through the job queue: it may wait up to about 5
    // seconds for the timer, so a job sent afterwards can run before it.
    m_worker->appendBatched(ztBatchedSql{sql, {}});
}

void DataBaseWrap::postSql(const QString& sql, const QVariantList& values)
{
    m_worker->appendBatched(ztBatchedSql{sql, values});
}

void DataBaseWrap::postSqlList(const QVector<ztBatchedSql>& sqls)
{
    m_worker->appendBatched(sqls);
}

void DataBaseWrap::sqlStop()
{
    emit sendSqlsig(sqlCallback());
}

bool DataBaseWrap::isDataThreadWork() const
{
    return m_thread->isRunning();
}

bool DataBaseWrap::isDBOpen()
{
    if (!isDataThreadWork())
        return false;
    bool open = false;
    // The connection is looked at on its own thread, so the answer waits behind queued jobs; open
    // stays false if the job does not run.
    sendSqlexec([&open](ztDataBase* db) { open = db && db->isOpen(); });
    return open;
}
