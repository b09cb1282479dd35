// A copy of the application folder for one test: its path holds blanks (the
// client must cope with them), and it comes with its own home, temporary
// and runtime folders and a P2P port of its own, so tests run side by side
// without meeting each other's files, sockets or servers. Its settings file
// makes password hashes cheap.
#pragma once

#include <QList>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

namespace zt_fake {

class AppFolder
{
public:
    // Where the home goes: in the run's folder, or under /tmp for a test
    // whose files' paths the device SDK bounds (a download by time), so they
    // fit whatever the checkout path.
    enum class Home { InRun, Short };
    // label names the run's folder under <build>/client-runs.
    explicit AppFolder(const QString& label, Home home = Home::InRun);
    ~AppFolder();
    AppFolder(const AppFolder&) = delete;
    AppFolder& operator=(const AppFolder&) = delete;

    bool ok() const { return m_ok; }
    QString root() const { return m_root; }
    QString appDir() const { return m_app; }
    QString home() const { return m_home; }
    QString runtimeDir() const { return m_runtime; }
    QString tempDir() const { return m_tmp; }
    // The program's data folder in the home.
    QString dataDir() const { return m_home + QStringLiteral("/zentor"); }
    quint16 p2pPort() const { return m_p2pPort; }
    // Where the P2P stand-in records each start ("<pid> <arguments> <folder>").
    QString p2pStartLog() const { return m_root + QStringLiteral("/p2p-starts.log"); }
    QStringList p2pStarts() const;
    QList<qint64> p2pPids() const;
    // P2P stand-ins of this folder that still run.
    QList<qint64> livingP2pPids() const;

    // HOME, TMPDIR, XDG_RUNTIME_DIR, the P2P port and start log, a short
    // time scale; the rest of the test's environment.
    QProcessEnvironment environment() const;
    // The program's time scale (ZT_TIME_SCALE) unless a run sets its own.
    static QString timeScale() { return QStringLiteral("20"); }

    // Replaces a script of the folder with one that appends its arguments, one
    // line per call ("<arg1>|<arg2>|..."), to recordFile.
    bool writeRecordingScript(const QString& name, const QString& recordFile) const;
    static QStringList readLines(const QString& file);

private:
    bool m_ok = false;
    QString m_root;
    QString m_app;
    QString m_home;
    QString m_tmp;
    QString m_runtime;
    quint16 m_p2pPort = 0;
};

// A free TCP port on 127.0.0.1 (free when asked).
quint16 freeLoopbackPort();
bool processAlive(qint64 pid);

} // namespace zt_fake
