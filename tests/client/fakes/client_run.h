// The real program, run from an AppFolder (and on an XServer when one is
// given), with its diagnostic output collected. When the test that ran it
// has failed, the run tells what it left as it goes: how the program ended
// (still running, its exit code, or the signal that ended it and whether
// the test sent it), its memory at the last look, and the end of its
// output (a sanitizer's report and stack among it), with the whole output
// kept in a file of the test's output folder.
#pragma once

#include "app_folder.h"

#include <QProcess>
#include <QString>
#include <QStringList>

namespace zt_fake {

class XServer;

class ClientRun
{
public:
    ClientRun(const AppFolder& folder, const XServer* x, const QStringList& arguments = {});
    ~ClientRun();

    // Extra environment for the start (before start()).
    void setEnv(const QString& name, const QString& value) { m_env.insert(name, value); }
    void unsetEnv(const QString& name) { m_env.remove(name); }
    // A command the program is started through (before start()), e.g.
    // {"ip", "netns", "exec", name}: it must exec the program in its place.
    void setLauncher(const QStringList& launcher) { m_launcher = launcher; }
    bool start();
    // Waits until the output holds text (reading as it comes); false after ms.
    bool waitForOutput(const QString& text, int ms);
    bool waitFinished(int ms);
    bool running() const { return m_process.state() != QProcess::NotRunning; }
    // Exit code as the process status reads it (a return of -1 is 255).
    int exitCode() const { return m_process.exitCode(); }
    bool crashed() const { return m_process.exitStatus() == QProcess::CrashExit; }
    qint64 pid() const { return m_pid; }
    QString output();
    int count(const QString& text);
    void kill();
    // A signal from the test (a kill -9 the test means), told apart from
    // one the program met on its own.
    void sendSignal(int sig);
    // How the run stands or ended, in a line.
    QString state() const;
    // The report above, whatever the test's outcome.
    QString report();

private:
    void readMore();
    void lookAtMemory();

    QProcess m_process;
    QProcessEnvironment m_env;
    QString m_program;
    QStringList m_arguments;
    QStringList m_launcher;
    QString m_workDir;
    QString m_output;
    qint64 m_pid = 0;
    bool m_killedByTest = false;
    QString m_memory; // VmHWM and VmRSS at the last look
    qint64 m_lastLook = 0;
};

} // namespace zt_fake
