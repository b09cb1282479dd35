// Fresh working databases for one in-process client test: copies of the
// application folder's "base" and "Alarm" templates in a folder of their
// own, opened by their workers as start-up opens them ("base" keyed on the
// way), the schema repaired and the registry's user services created.
// Releases both on destruction.
#pragma once

#include <QString>
#include <QTemporaryDir>

namespace zt_fake {

class ClientDatabases
{
public:
    // appDir: the application folder that holds the templates.
    explicit ClientDatabases(const QString& appDir);
    ~ClientDatabases();
    ClientDatabases(const ClientDatabases&) = delete;
    ClientDatabases& operator=(const ClientDatabases&) = delete;

    bool ok() const { return m_ok; }
    QString basePath() const { return m_base; }
    QString alarmPath() const { return m_alarm; }

    // Runs statements on the keyed "base" file with the sqlcipher tool
    // (while the worker is stopped, or read-only); returns its output.
    // exitCode gets the tool's result.
    QString sqlcipher(const QString& statements, int* exitCode = nullptr) const;
    QString sqlite3Alarm(const QString& statements, int* exitCode = nullptr) const;
    // Writes the batched statements of both workers now.
    static void flush();

private:
    QTemporaryDir m_dir;
    QString m_base;
    QString m_alarm;
    bool m_ok = false;
};

} // namespace zt_fake
