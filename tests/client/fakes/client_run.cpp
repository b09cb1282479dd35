#include "client_run.h"

#include "x_server.h"

#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QStandardPaths>

#include <gtest/gtest.h>

#include <csignal>
#include <cstring>
#include <iostream>
#include <unistd.h>

namespace zt_fake {

ClientRun::ClientRun(const AppFolder& folder, const XServer* x, const QStringList& arguments)
    : m_env(folder.environment()),
      m_program(folder.appDir() + QStringLiteral("/zentor")),
      m_arguments(arguments),
      m_workDir(folder.appDir())
{
    if (x)
        m_env.insert(QStringLiteral("DISPLAY"), x->name());
    else
        m_env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    // Qt would load Mesa's GLX driver for nothing (the client draws no OpenGL
    // through Qt) and unload it at exit, which leaves its allocations without
    // names in the leak report.
    m_env.insert(QStringLiteral("QT_XCB_GL_INTEGRATION"), QStringLiteral("none"));
    // The program's debug lines (off in a normal run) are what many
    // whole-program tests wait for; a test of the normal run unsets this.
    m_env.insert(QStringLiteral("QT_LOGGING_RULES"), QStringLiteral("zentor.debug=true"));
    // The web view's sandbox cannot start as root; the program never turns it off.
    if (::geteuid() == 0)
        m_env.insert(QStringLiteral("QTWEBENGINE_DISABLE_SANDBOX"), QStringLiteral("1"));
    // Qt's and the system libraries' own allocations at exit are not ours.
    const QString supp = qEnvironmentVariable("ZT_TEST_SOURCE_DIR") + QStringLiteral("/tests/client/lsan.supp");
    // Quoted: the sanitizers split their options at blanks and colons.
    m_env.insert(QStringLiteral("LSAN_OPTIONS"),
                 QStringLiteral("suppressions='") + supp + QStringLiteral("':print_suppressions=0"));
    // A program that dies of an abort or an illegal instruction leaves its
    // stack too, not only one that faults.
    const QString asan = m_env.value(QStringLiteral("ASAN_OPTIONS"));
    m_env.insert(QStringLiteral("ASAN_OPTIONS"),
                 (asan.isEmpty() ? QString() : asan + QLatin1Char(':')) + QStringLiteral("handle_abort=1:handle_sigill=1"));
}

ClientRun::~ClientRun()
{
    const bool failed = ::testing::Test::HasFailure();
    if (failed)
        readMore();
    // Seen before the end the test gives it: a run that vanished on its own
    // reads as such.
    const QString before = failed ? report() : QString();
    if (running())
        kill();
    if (failed)
        std::cerr << before.toStdString() << std::flush;
}

QString ClientRun::state() const
{
    if (m_pid == 0)
        return QStringLiteral("never started");
    if (m_process.state() != QProcess::NotRunning)
        return QStringLiteral("still running (pid %1)").arg(m_pid);
    if (m_process.exitStatus() == QProcess::CrashExit) {
        const int sig = m_process.exitCode();
        const char* name = ::strsignal(sig);
        QString line = QStringLiteral("ended by signal %1 (%2)").arg(sig).arg(QString::fromLocal8Bit(name ? name : "?"));
        if (m_killedByTest)
            line += QStringLiteral(", sent by the test");
        else if (sig == SIGKILL)
            line += QStringLiteral(", not sent by the test (the kernel's out-of-memory killer?)");
        return line;
    }
    return QStringLiteral("exited with code %1").arg(m_process.exitCode());
}

QString ClientRun::report()
{
    readMore();
    QString text = QStringLiteral("\n---- the program (%1): %2").arg(m_program, state());
    // A sanitizer ends the program with exit code 1 after its report.
    for (const char* report : {"ERROR: AddressSanitizer", "ERROR: LeakSanitizer", "runtime error:"})
        if (m_output.contains(QLatin1String(report)))
            text += QStringLiteral(" (its output holds \"%1\")").arg(QLatin1String(report));
    if (!m_memory.isEmpty())
        text += QStringLiteral("; memory at the last look: ") + m_memory;
    // A program that hangs (also one stuck in a sanitizer's report): where
    // each of its threads stands, before the test ends it.
    QString stacks;
    if (running() && !QStandardPaths::findExecutable(QStringLiteral("gdb")).isEmpty()) {
        QProcess gdb;
        gdb.setProcessChannelMode(QProcess::MergedChannels);
        gdb.start(QStringLiteral("gdb"), {QStringLiteral("-p"), QString::number(m_pid), QStringLiteral("-batch"),
                                          QStringLiteral("-nx"), QStringLiteral("-ex"),
                                          QStringLiteral("thread apply all bt 40")});
        if (gdb.waitForStarted(5000) && !gdb.waitForFinished(90000))
            gdb.kill();
        stacks = QString::fromLocal8Bit(gdb.readAll());
        readMore();
    }
    // The whole output beside the test's other output.
    const QString dir = qEnvironmentVariable("ZT_TEST_BINARY_DIR") + QStringLiteral("/test-output/client-runs");
    QDir().mkpath(dir);
    const ::testing::TestInfo* test = ::testing::UnitTest::GetInstance()->current_test_info();
    const QString name = test ? QStringLiteral("%1.%2").arg(QString::fromLatin1(test->test_suite_name()),
                                                            QString::fromLatin1(test->name()))
                              : QStringLiteral("run");
    QFile file(dir + QLatin1Char('/') + name + QStringLiteral("-") + QString::number(m_pid) + QStringLiteral(".log"));
    if (file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        file.write(m_output.toLocal8Bit());
        if (!stacks.isEmpty())
            file.write("\n---- its threads (gdb):\n" + stacks.toLocal8Bit());
        text += QStringLiteral("\n---- its whole output: ") + file.fileName();
    }
    // The threads that show where it stands: those in our code.
    if (!stacks.isEmpty()) {
        QStringList ours;
        for (const QString& thread : stacks.split(QStringLiteral("\nThread "))) {
            if (thread.contains(QLatin1String("/client/")) || thread.contains(QLatin1String("/ZTPlay/")) ||
                thread.contains(QLatin1String("/ZTNet/")) || thread.contains(QLatin1String("/Common/")) ||
                thread.contains(QLatin1String("__sanitizer")) || thread.contains(QLatin1String("__asan")))
                ours << QStringLiteral("Thread ") + thread.left(6000);
        }
        text += QStringLiteral("\n---- its threads in our code or a sanitizer (all in the file):\n") +
                ours.join(QLatin1Char('\n')).right(24000);
    }
    // The end of it here, where a sanitizer's report would be.
    constexpr int kTail = 12000;
    text += QStringLiteral("\n---- the end of its output:\n") + m_output.right(kTail) + QStringLiteral("\n---- end\n");
    return text;
}

void ClientRun::lookAtMemory()
{
    // Once a second at most: the peak the process reached, should it vanish.
    const qint64 now = QDateTime::currentMSecsSinceEpoch();
    if (m_pid == 0 || now - m_lastLook < 1000 || m_process.state() != QProcess::Running)
        return;
    m_lastLook = now;
    QFile status(QStringLiteral("/proc/%1/status").arg(m_pid));
    if (!status.open(QIODevice::ReadOnly))
        return;
    QStringList seen;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith("VmHWM:") || line.startsWith("VmRSS:"))
            seen << QString::fromLatin1(line.simplified());
    if (!seen.isEmpty())
        m_memory = seen.join(QStringLiteral(", "));
}

bool ClientRun::start()
{
    m_process.setProcessEnvironment(m_env);
    m_process.setWorkingDirectory(m_workDir);
    m_process.setProcessChannelMode(QProcess::MergedChannels);
    if (m_launcher.isEmpty())
        m_process.start(m_program, m_arguments);
    else
        m_process.start(m_launcher.first(), m_launcher.mid(1) + QStringList{m_program} + m_arguments);
    if (!m_process.waitForStarted(10000))
        return false;
    m_pid = m_process.processId();
    return true;
}

void ClientRun::readMore()
{
    // Without an event loop QProcess reads only inside its waits.
    if (m_process.state() == QProcess::Running)
        m_process.waitForReadyRead(10);
    m_output += QString::fromLocal8Bit(m_process.readAll());
    lookAtMemory();
}

QString ClientRun::output()
{
    readMore();
    return m_output;
}

int ClientRun::count(const QString& text)
{
    return output().count(text);
}

bool ClientRun::waitForOutput(const QString& text, int ms)
{
    QElapsedTimer t;
    t.start();
    while (!output().contains(text)) {
        if (t.elapsed() > ms || m_process.state() == QProcess::NotRunning)
            return output().contains(text);
        m_process.waitForReadyRead(100);
    }
    return true;
}

bool ClientRun::waitFinished(int ms)
{
    QElapsedTimer t;
    t.start();
    while (m_process.state() != QProcess::NotRunning && t.elapsed() < ms) {
        m_process.waitForFinished(100);
        readMore();
    }
    readMore();
    return m_process.state() == QProcess::NotRunning;
}

void ClientRun::kill()
{
    if (running())
        m_killedByTest = true;
    m_process.kill();
    m_process.waitForFinished(5000);
    readMore();
}

void ClientRun::sendSignal(int sig)
{
    if (!running() || m_pid == 0)
        return;
    m_killedByTest = true;
    ::kill(pid_t(m_pid), sig);
}

} // namespace zt_fake
