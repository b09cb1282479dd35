// One open database connection, owned and used by one worker thread only.
//
// Table jobs that write several rows: beginTransaction, run each statement
// through execSql or execQuery, then commitTransaction. A statement that
// failed in between makes the commit a rollback (and return false), so a job
// never keeps half of its rows. Probes that are expected to fail (schema
// repairs) run on a QSqlQuery of their own, outside this bookkeeping.
#pragma once

#include <QSqlDatabase>
#include <QString>
#include <QVariantList>
#include <QVector>

class QSqlQuery;

class ztDataBase
{
public:
    ztDataBase();
    ~ztDataBase();
    ztDataBase(const ztDataBase&) = delete;
    ztDataBase& operator=(const ztDataBase&) = delete;

    // Registers and opens the connection. "base" (exactly) goes through the
    // encrypted driver "SQLITECIPHER" with the credentials from setDB; with
    // createKey the driver first encrypts a plain file. Every other name is a
    // plain "QSQLITE" file. True when the file opened (with the right key)
    // and foreign keys are on.
    bool initDB(const QString& name, const QString& path, bool createKey);
    void setDB(const QString& user, const QString& password);

    QSqlDatabase getDB() const;
    // The shared query; null when the open failed.
    QSqlQuery* getQuery() const { return m_query; }
    bool isOpen() const { return m_query != nullptr; }
    // The program of another process that holds a lock on the database file
    // ("name (pid n)"), empty when none does.
    static QString lockHolder(const QString& path);

    // One statement on the shared query. Failures (also exceptions) are
    // logged, return false and mark a running transaction as failed.
    bool execSql(const QString& sql);
    // Executes a query the caller prepared and bound on getDB(), with the
    // same logging and transaction bookkeeping as execSql.
    bool execQuery(QSqlQuery& query);
    // Marks the running transaction as failed (for statements run otherwise).
    void markFailed();
    bool inTransaction() const { return m_inTransaction; }

    // "BEGIN IMMEDIATE". Resets the failure mark.
    static bool beginTransaction(ztDataBase* db);
    // "COMMIT" when no statement failed since the begin; otherwise the
    // transaction is rolled back and false returned, so a job never keeps
    // half of its rows.
    static bool commitTransaction(ztDataBase* db);
    static bool rollbackTransaction(ztDataBase* db);

    // A savepoint inside the running job: statements that fail after it are
    // undone by endSavepoint alone and do not fail the enclosing transaction.
    // The name is a fixed word of the caller.
    static bool beginSavepoint(ztDataBase* db, const QString& name);
    // Releases the savepoint. When a statement failed since it began, rolls
    // back to it first and returns false.
    static bool endSavepoint(ztDataBase* db, const QString& name);

    // Batched writer: runs independent statements (one log record each).
    // A failing one is logged and skipped; it does not undo the others.
    bool execBatched(const QString& sql, const QVariantList& values);
    void clearBatchCache();

private:
    bool runOnShared(const QString& sql, bool track);

    QString m_user;
    QString m_password;
    QString m_name;
    QSqlQuery* m_query = nullptr;
    bool m_inTransaction = false;
    bool m_failed = false;
    // Failure marks of the enclosing levels while savepoints are open.
    QVector<bool> m_savepointFailed;
    struct BatchCache;
    BatchCache* m_batch = nullptr;
};
