/*
 * Sets up the two databases of an in-process test and resets the global state afterwards. The
 * constructor copies the templates, points the workers named "base" and "Alarm" at the copies and
 * then prepares the schema and user services. The query methods go past those workers and run
 * command-line tools on the same files, so batched statements show up there only after flush().
 */
#include "client_databases.h"

#include "databasework.h"
#include "model_servicelocator.h"
#include "ztdbsettings.h"

#include "tool_run.h"

#include <QFile>

namespace zt_fake {

namespace {

QString runTool(const QString& tool, const QStringList& args, int* exitCode)
{
    return toolOutput(tool, args, 60000, false, exitCode);
}
bool copy(const QString& from, const QString& to)
{
    // QFile::copy refuses to overwrite an existing target.
    QFile::remove(to);
    if (!QFile::copy(from, to))
        return false;
    // The copy takes over the template's permissions, which may be read-only.
    QFile::setPermissions(to, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    return true;
}

} // namespace

ClientDatabases::ClientDatabases(const QString& appDir)
{
    if (!m_dir.isValid())
        return;
    m_base = m_dir.filePath(QStringLiteral("base.db"));
    m_alarm = m_dir.filePath(QStringLiteral("Alarm.db"));
    if (!copy(appDir + QStringLiteral("/base.db"), m_base) || !copy(appDir + QStringLiteral("/Alarm.db"), m_alarm))
        return;
    DataBaseWrap* base = DataBaseWrap::getSqlDB(QStringLiteral("base"));
    base->setPwdExist(true);
    base->setDBpath(m_base);
    DataBaseWrap* alarm = DataBaseWrap::getSqlDB(QStringLiteral("Alarm"));
    alarm->setDBpath(m_alarm);
    // Schema repair and user services need both databases open; on an early return m_ok stays
    // false.
    if (!base->isDBOpen() || !alarm->isDBOpen())
        return;
    Model_ServiceLocator::repairDB();
    Model_ServiceLocator::createUserServices();
    m_ok = true;
}

ClientDatabases::~ClientDatabases()
{
    // These values are static and outlive this object, so they are reset for the next test.
    Model_ServiceLocator::setCurUser(nullptr);
    Model_ServiceLocator::zt_nLoginType = 0;
    DataBaseWrap::releaseDB(QStringLiteral("base"));
    DataBaseWrap::releaseDB(QStringLiteral("Alarm"));
}

// The tools wait for the client's workers to let go of the file instead of
// failing at once with "database is locked".
static QString busyWait() { return QStringLiteral("-cmd"); }

QString ClientDatabases::sqlcipher(const QString& statements, int* exitCode) const
{
    const QString key = ZTDbSettings::baseKey().replace(QLatin1Char('\''), QLatin1String("''"));
    return runTool(QStringLiteral("sqlcipher"),
                   {busyWait(), QStringLiteral(".timeout 10000"), m_base,
                    QStringLiteral("PRAGMA key='%1'; %2").arg(key, statements)},
                   exitCode);
}

QString ClientDatabases::sqlite3Alarm(const QString& statements, int* exitCode) const
{
    return runTool(QStringLiteral("sqlite3"), {busyWait(), QStringLiteral(".timeout 10000"), m_alarm, statements},
                   exitCode);
}

void ClientDatabases::flush()
{
    for (const char* name : {"base", "Alarm"})
        if (DataBaseWrap::isWorkerRunning(QString::fromLatin1(name)))
            DataBaseWrap::getSqlDB(QString::fromLatin1(name))->sendSqlexec(sqlCallback());
}

} // namespace zt_fake
