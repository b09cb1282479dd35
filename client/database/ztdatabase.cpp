#include "ztdatabase.h"

#include "ztdebuglog.h"

#include <QCoreApplication>
#include <QHash>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>
#include <QtDebug>

#include <QFile>

#include <exception>
#include <mutex>

#include <fcntl.h>
#include <unistd.h>

namespace {

// What failed, in the operator's words on the console; the statement, which
// may hold what someone typed, only among the debug lines.
void warnFailed(const QString& what, const QString& sql)
{
    qWarning().noquote() << what;
    qCDebug(ztDebugLog).noquote() << "statement:" << sql;
}

QString refused(const QSqlError& e)
{
    return QStringLiteral("The local database refused a change: ") + e.databaseText();
}

QString stopped(const char* why)
{
    return QStringLiteral("A change to the local database stopped on an error: ") + QString::fromLocal8Bit(why);
}

} // namespace

struct ztDataBase::BatchCache {
    QHash<QString, QSqlQuery*> prepared;
    ~BatchCache() { qDeleteAll(prepared); }
};

ztDataBase::ztDataBase() = default;

ztDataBase::~ztDataBase()
{
    delete m_batch;
    delete m_query;
    m_query = nullptr;
    if (!m_name.isEmpty()) {
        {
            QSqlDatabase db = QSqlDatabase::database(m_name, false);
            if (db.isOpen())
                db.close();
        }
        QSqlDatabase::removeDatabase(m_name);
    }
}

void ztDataBase::setDB(const QString& user, const QString& password)
{
    m_user = user;
    m_password = password;
}

QSqlDatabase ztDataBase::getDB() const
{
    if (m_name.isEmpty())
        return QSqlDatabase();
    return QSqlDatabase::database(m_name, false);
}

bool ztDataBase::initDB(const QString& name, const QString& path, bool createKey)
{
    m_name = name;
    QSqlDatabase db;
    if (name == QLatin1String("base")) {
        // The driver plugin is installed as plugins/sqldrivers beside the executable.
        static std::once_flag pluginPath;
        std::call_once(pluginPath, [] {
            if (QCoreApplication::instance())
                QCoreApplication::addLibraryPath(QCoreApplication::applicationDirPath() + QLatin1String("/plugins"));
        });
        db = QSqlDatabase::addDatabase(QStringLiteral("SQLITECIPHER"), name);
        db.setDatabaseName(path);
        db.setUserName(m_user);
        db.setPassword(m_password);
        if (createKey)
            db.setConnectOptions(QStringLiteral("QSQLITE_CREATE_KEY;QSQLITE_USE_CIPHER=sqlcipher"));
    } else {
        db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(path);
    }
    if (!db.open()) {
        qWarning().noquote() << "The local database" << path << "could not be opened:" << db.lastError().text();
        return false;
    }
    m_query = new QSqlQuery(db);
    if (!m_query->exec(QStringLiteral("PRAGMA foreign_keys = ON"))) {
        qWarning().noquote() << "The local database" << path << "could not be prepared:" << m_query->lastError().databaseText();
        return false;
    }
    return true;
}

bool ztDataBase::runOnShared(const QString& sql, bool track)
{
    if (!m_query)
        return false;
    bool ok = false;
    try {
        ok = m_query->exec(sql);
        if (!ok)
            warnFailed(refused(m_query->lastError()), sql);
    } catch (const std::exception& e) {
        warnFailed(stopped(e.what()), sql);
        ok = false;
    } catch (...) {
        warnFailed(stopped("unknown"), sql);
        ok = false;
    }
    if (!ok && track)
        markFailed();
    return ok;
}

bool ztDataBase::execSql(const QString& sql)
{
    return runOnShared(sql, true);
}

bool ztDataBase::execQuery(QSqlQuery& query)
{
    bool ok = false;
    try {
        ok = query.exec();
        if (!ok)
            warnFailed(refused(query.lastError()), query.lastQuery());
    } catch (const std::exception& e) {
        warnFailed(stopped(e.what()), query.lastQuery());
        ok = false;
    } catch (...) {
        warnFailed(stopped("unknown"), query.lastQuery());
        ok = false;
    }
    if (!ok)
        markFailed();
    return ok;
}

void ztDataBase::markFailed()
{
    if (m_inTransaction || !m_savepointFailed.isEmpty())
        m_failed = true;
}

bool ztDataBase::beginTransaction(ztDataBase* db)
{
    if (!db || !db->m_query)
        return false;
    if (!db->m_query->exec(QStringLiteral("BEGIN IMMEDIATE"))) {
        qWarning().noquote() << "The local database could not start a change:" << db->m_query->lastError().databaseText();
        return false;
    }
    db->m_inTransaction = true;
    db->m_failed = false;
    db->m_savepointFailed.clear();
    return true;
}

bool ztDataBase::commitTransaction(ztDataBase* db)
{
    if (!db || !db->m_query)
        return false;
    if (db->m_inTransaction && db->m_failed) {
        qWarning() << "A change to the local database was undone: one of its steps failed";
        rollbackTransaction(db);
        return false;
    }
    const bool ok = db->m_query->exec(QStringLiteral("COMMIT"));
    if (!ok) {
        qWarning().noquote() << "The local database could not save a change:" << db->m_query->lastError().databaseText();
        // SQLite keeps the transaction open after a failed COMMIT (busy):
        // end it so the next job does not run inside it.
        db->m_query->exec(QStringLiteral("ROLLBACK"));
    }
    db->m_inTransaction = false;
    db->m_failed = false;
    db->m_savepointFailed.clear();
    return ok;
}

bool ztDataBase::rollbackTransaction(ztDataBase* db)
{
    if (!db || !db->m_query)
        return false;
    const bool ok = db->m_query->exec(QStringLiteral("ROLLBACK"));
    if (!ok)
        qWarning().noquote() << "The local database could not undo a change:" << db->m_query->lastError().databaseText();
    db->m_inTransaction = false;
    db->m_failed = false;
    db->m_savepointFailed.clear();
    return ok;
}

bool ztDataBase::beginSavepoint(ztDataBase* db, const QString& name)
{
    if (!db || !db->m_query)
        return false;
    if (!db->m_query->exec(QStringLiteral("SAVEPOINT ") + name)) {
        qWarning().noquote() << "The local database could not start a change:" << db->m_query->lastError().databaseText();
        db->markFailed();
        return false;
    }
    db->m_savepointFailed.append(db->m_failed);
    db->m_failed = false;
    return true;
}

bool ztDataBase::endSavepoint(ztDataBase* db, const QString& name)
{
    if (!db || !db->m_query || db->m_savepointFailed.isEmpty())
        return false;
    bool ok = !db->m_failed;
    if (!ok && !db->m_query->exec(QStringLiteral("ROLLBACK TO ") + name))
        qWarning().noquote() << "The local database could not undo a change:" << db->m_query->lastError().databaseText();
    const bool released = db->m_query->exec(QStringLiteral("RELEASE ") + name);
    if (!released)
        qWarning().noquote() << "The local database could not save a change:" << db->m_query->lastError().databaseText();
    db->m_failed = db->m_savepointFailed.takeLast() || (ok && !released);
    return ok && released;
}

bool ztDataBase::execBatched(const QString& sql, const QVariantList& values)
{
    if (values.isEmpty())
        return runOnShared(sql, false);
    if (!m_query)
        return false;
    if (!m_batch)
        m_batch = new BatchCache;
    QSqlQuery*& q = m_batch->prepared[sql];
    bool ok = false;
    try {
        if (!q) {
            q = new QSqlQuery(getDB());
            if (!q->prepare(sql)) {
                warnFailed(refused(q->lastError()), sql);
                delete q;
                q = nullptr;
                m_batch->prepared.remove(sql);
                return false;
            }
        }
        for (int i = 0; i < values.size(); ++i)
            q->bindValue(i, values.at(i));
        ok = q->exec();
        if (!ok)
            warnFailed(refused(q->lastError()), sql);
        q->finish();
    } catch (const std::exception& e) {
        warnFailed(stopped(e.what()), sql);
        ok = false;
    }
    return ok;
}

void ztDataBase::clearBatchCache()
{
    delete m_batch;
    m_batch = nullptr;
}

QString ztDataBase::lockHolder(const QString& path)
{
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return QString();
    // SQLite's lock bytes: the pending, the reserved and the shared range.
    struct flock probe = {};
    probe.l_type = F_WRLCK;
    probe.l_whence = SEEK_SET;
    probe.l_start = 0x40000000;
    probe.l_len = 512;
    const bool asked = ::fcntl(fd, F_GETLK, &probe) == 0;
    ::close(fd);
    if (!asked || probe.l_type == F_UNLCK || probe.l_pid <= 0)
        return QString();
    QFile comm(QStringLiteral("/proc/%1/comm").arg(probe.l_pid));
    QString name;
    if (comm.open(QIODevice::ReadOnly))
        name = QString::fromUtf8(comm.readAll()).trimmed();
    if (name.isEmpty())
        name = QStringLiteral("?");
    return QStringLiteral("%1 (pid %2)").arg(name).arg(probe.l_pid);
}
