#include "local_database.h"

#include "databasework.h"

#include <QFile>
#include <QProcess>

namespace zt_fake {

LocalDatabase::LocalDatabase(const QString& appDir)
{
    if (!m_dir.isValid())
        return;
    m_path = m_dir.filePath(QStringLiteral("Local.db"));
    if (!QFile::copy(appDir + QStringLiteral("/Local.db"), m_path))
        return;
    QFile::setPermissions(m_path, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    DataBaseWrap* local = DataBaseWrap::getSqlDB(QStringLiteral("Local"));
    local->setDBpath(m_path);
    m_ok = local->isDBOpen();
}

LocalDatabase::~LocalDatabase()
{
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
    QProcess p;
    p.start(tool, {QStringLiteral("-cmd"), QStringLiteral(".timeout 10000"), m_path, statements});
    p.waitForFinished(60000);
    if (exitCode)
        *exitCode = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    return QString::fromUtf8(p.readAllStandardOutput()) + QString::fromUtf8(p.readAllStandardError());
}

} // namespace zt_fake
