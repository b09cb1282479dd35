#include "client_run.h"

#include "x_server.h"

#include <QElapsedTimer>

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
}

ClientRun::~ClientRun()
{
    if (running())
        kill();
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
    m_process.kill();
    m_process.waitForFinished(5000);
    readMore();
}

} // namespace zt_fake
