/*
 * Starts a private X server, then this same test binary again with a filter and an environment
 * that points at that server, and waits for it. The result is filled in step by step, so a missing
 * server or a failed start leaves the later fields at their defaults.
 */
#include "x_child.h"

#include "x_server.h"

#include <QCoreApplication>
#include <QProcess>

namespace zt_fake {

XChildRun runOnOwnXServer(const char* childVar, const QString& filter, int width, int height, int screens,
                          int timeoutMs)
{
    XChildRun run;
    XServer x(width, height, screens);
    if (!x.ok())
        return run;
    // Declared after the server and so destroyed before it: a child still running at the timeout
    // is killed while its display is up.
    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QString::fromLatin1(childVar), QStringLiteral("1"));
    env.insert(QStringLiteral("DISPLAY"), x.name());
    env.insert(QStringLiteral("ZT_TEST_QPA"), QStringLiteral("xcb"));
    env.insert(QStringLiteral("QT_XCB_GL_INTEGRATION"), QStringLiteral("none"));
    child.setProcessEnvironment(env);
    child.setProcessChannelMode(QProcess::ForwardedChannels);
    child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--gtest_filter=") + filter});
    run.started = child.waitForStarted();
    if (!run.started)
        return run;
    run.finished = child.waitForFinished(timeoutMs);
    // These two mean something only when finished is true.
    run.normalExit = child.exitStatus() == QProcess::NormalExit;
    run.exitCode = child.exitCode();
    return run;
}

} // namespace zt_fake
