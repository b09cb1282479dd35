// One worker thread per database file.
//
// DataBaseWrap is the front a caller looks up by connection name ("base",
// "Alarm", "Local") each time it needs it; the worker DataBaseWork lives on
// the front's thread and owns the connection (ztDataBase). Work reaches the
// worker in three ways:
//   sendSqlexec   blocking job: runs on the worker, the call returns after it
//   postSqlexec   queued job: returns at once
//   postSql(List) batched statements, each a text with the values of its
//                 placeholders: collected and run in one transaction at the
//                 next tick of a 5 s timer (log writes never wait)
// Jobs run one at a time in the order handed over. Whatever a job captures by
// reference must live until it ran. A blocking call, sqlStop and releaseDB
// must not be issued from inside a job of the same worker.
#pragma once

#include "ztdatabase.h"

#include <QMap>
#include <QMutex>
#include <QObject>
#include <QString>
#include <QVariantList>
#include <QVector>

#include <functional>

class QThread;
class QTimer;

using sqlCallback = std::function<void(ztDataBase*)>;
Q_DECLARE_METATYPE(sqlCallback)

// A batched statement with the values its placeholders take.
struct ztBatchedSql {
    QString sql;
    QVariantList values;
};

class DataBaseWork : public QObject
{
    Q_OBJECT
public:
    DataBaseWork();
    ~DataBaseWork() override;

    void setConName(const QString& name) { m_conName = name; }
    void setDBpath(const QString& path) { m_dbPath = path; }
    void setPwdExist(bool createKey) { m_createKey = createKey; }

    // Called on the caller's thread: appends under the pending lock and asks
    // the worker thread to start the batch timer.
    void appendBatched(const ztBatchedSql& stmt);
    void appendBatched(const QVector<ztBatchedSql>& stmts);

    // Runs a job on the connection; false when it threw or left its
    // transaction open (which is then rolled back). Worker thread only.
    bool runJob(const sqlCallback& job);

public slots:
    void createTime();
    void timeout();
    void postSqlslot(sqlCallback job);
    void sendSqlslot(sqlCallback job);
    void msgSqlslot(QString sql);

private slots:
    void startBatchTimer();

private:

    QVector<ztBatchedSql> m_pending;
    QString m_conName;
    QString m_dbPath;
    bool m_createKey = false;
    QTimer* m_timer = nullptr;
    ztDataBase* m_db = nullptr;
    QMutex m_pendingLock;
    // The timer runs or a start is on its way; cleared when it is stopped.
    bool m_timerStartQueued = false;
};

class DataBaseWrap : public QObject
{
    Q_OBJECT
public:
    ~DataBaseWrap() override;

    // The front of that name; an unknown name gets a new, idle front.
    static DataBaseWrap* getSqlDB(const QString& name);
    // Flushes, unregisters and stops the worker; nothing for unknown names.
    static void releaseDB(const QString& name);
    // Asks the worker to run its pending batch and end, without waiting for
    // it (jobs handed over before still run first).
    static void requestStop(const QString& name);
    // The same as releaseDB, waiting at most waitMs for the worker to end.
    // False when it still runs (a job that does not return): it stays
    // registered, so pollers see it, and a later release can take it.
    static bool releaseDB(const QString& name, qint64 waitMs);
    // Whether the worker of that name runs; a released or unknown name does
    // not. Unlike getSqlDB it registers nothing (pollers at shutdown).
    static bool isWorkerRunning(const QString& name);

    void setPwdExist(bool createKey);
    // Stores the path and starts the worker, which opens the connection.
    void setDBpath(const QString& path);
    void setConName(const QString& name);

    // Runs the job on the worker and returns after it. True when the job ran
    // to its end; false when it threw (its transaction is rolled back) or
    // when the worker was never started and the caller is the thread that
    // would have to start it (the wait could never end).
    // An empty job flushes the batched statements and stops the timer.
    bool sendSqlexec(sqlCallback job);
    void postSqlexec(sqlCallback job);
    void postSql(const QString& sql);
    // Bound form: the values fill the statement's placeholders in order.
    void postSql(const QString& sql, const QVariantList& values);
    // Several statements, each with its bound values, in one step.
    void postSqlList(const QVector<ztBatchedSql>& sqls);
    void sqlStop();
    bool isDataThreadWork() const;
    // Whether the worker's connection opened (right key, readable file).
    // Waits for the open; false for a worker that was never started.
    bool isDBOpen();

signals:
    void postSqlsig(sqlCallback job);
    void sendSqlsig(sqlCallback job);
    void msgSqlsig(QString sql);

private:
    explicit DataBaseWrap(const QString& name);

    QThread* m_thread = nullptr;
    DataBaseWork* m_worker = nullptr;
    // A stop was handed to the worker: it ends after its pending jobs.
    bool m_stopRequested = false;

    static QMap<QString, DataBaseWrap*> s_contrl;
};
