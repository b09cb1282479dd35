// A fresh "Local" working database for one in-process test: a copy of the
// application folder's template in a folder of its own, opened by its
// worker as start-up opens it; the day tables are made by the client.
// Releases the worker on destruction.
#pragma once

#include <QString>
#include <QTemporaryDir>

namespace zt_fake {

class LocalDatabase
{
public:
    explicit LocalDatabase(const QString& appDir);
    ~LocalDatabase();
    LocalDatabase(const LocalDatabase&) = delete;
    LocalDatabase& operator=(const LocalDatabase&) = delete;

    bool ok() const { return m_ok; }
    QString path() const { return m_path; }
    // Runs statements with the sqlite3 tool (waiting for the worker's locks);
    // returns its output, one row a line, columns split by "|".
    QString sqlite3(const QString& statements, int* exitCode = nullptr) const;
    // The same with the sqlcipher tool, which the program's driver is built on.
    QString sqlcipher(const QString& statements, int* exitCode = nullptr) const;

private:
    QString run(const QString& tool, const QString& statements, int* exitCode) const;

    QTemporaryDir m_dir;
    QString m_path;
    bool m_ok = false;
};

} // namespace zt_fake
