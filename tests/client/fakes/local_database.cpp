/*
 * Gives the shared "Local" worker a private copy of the template, and runs command-line tools on
 * that same file from separate processes.
 */
#include "local_database.h"

#include "databasework.h"
#include "tool_run.h"

#include <QFile>

namespace zt_fake {

LocalDatabase::LocalDatabase(const QString& appDir)
{
    // Each early return leaves ok() false.
    if (!m_dir.isValid())
        return;
    m_path = m_dir.filePath(QStringLiteral("Local.db"));
    if (!QFile::copy(appDir + QStringLiteral("/Local.db"), m_path))
        return;
    // QFile::copy() takes over the template's permissions, so a read-only template would give an
    // unwritable copy.
    QFile::setPermissions(m_path, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    DataBaseWrap* local = DataBaseWrap::getSqlDB(QStringLiteral("Local"));
    local->setDBpath(m_path);
    m_ok = local->isDBOpen();
}

LocalDatabase::~LocalDatabase()
{
    // Runs before m_dir, a member, removes the folder with the file in it.
    DataBaseWrap::releaseDB(QStringLiteral("Local"));
}

QString LocalDatabase::sqlite3(const QString& statements, int* exitCode) const
{
    return run(QStringLiteral("sqlite3"), statements, exitCode);
}

QString LocalDatabase::sqlcipher(const QString& statements, int* exitCode) const
{
    return run(QStringLiteral("sqlcipher"), statements, exitCode);
}

QString LocalDatabase::run(const QString& tool, const QString& statements, int* exitCode) const
{
    // The tool waits up to 10 s for a lock instead of failing at once.
    return toolOutput(tool, {QStringLiteral("-cmd"), QStringLiteral(".timeout 10000"), m_path, statements}, 60000, false,
                      exitCode);
}

} // namespace zt_fake
