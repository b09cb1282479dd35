// The client's start in the benchmarks that drive its pages in native
// windows on the tests' stand-ins (tests/client/fakes): a home and fresh
// settings of the process's own, the X server's windows, and the
// stand-ins' program hooks pointed at the application folder and the
// settings.
#pragma once

#include "bench_client.h"
#include "program_hooks.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QSettings>
#include <QTemporaryDir>

#include <cstdio>

// False (said on stderr) without an X server.
inline bool haveXServer()
{
    if (!qEnvironmentVariableIsEmpty("DISPLAY"))
        return true;
    std::fprintf(stderr, "needs an X server: run under xvfb-run -a -s \"-screen 0 1920x1080x24\"\n");
    return false;
}

// Before the QApplication: a home of its own in work and a fresh settings
// file there (cheap password hashes; the complete version when asked), in
// native windows on the X server without GL. Returns the settings file.
inline QString useXClientHome(const QTemporaryDir& work, bool completeVersion = false)
{
    QDir().mkpath(work.path() + QStringLiteral("/home"));
    qputenv("HOME", QFile::encodeName(work.path() + QStringLiteral("/home")));
    qputenv("QT_QPA_PLATFORM", "xcb");
    qputenv("QT_XCB_GL_INTEGRATION", "none");
    const QString settings = work.path() + QStringLiteral("/zentor.ini");
    QSettings s(settings, QSettings::IniFormat);
    s.setValue(ZTDbSettings::kIterationsName, 1000);
    if (completeVersion)
        s.setValue(QStringLiteral("function-customize/complete_version"), true);
    return settings;
}

// After the QApplication: the program's files named as its start names
// them, to the stand-ins too; the application stays when its last window
// closes.
inline void startXClient(const QString& settings)
{
    QApplication::setQuitOnLastWindowClosed(false);
    useClientFiles(settings);
    clienttest::setProgramFiles(appDir(), settings);
}

// The client's critical and fatal messages only, on stderr: the figures
// are on standard output.
inline void criticalMessagesOnly(QtMsgType type, const QMessageLogContext&, const QString& msg)
{
    if (type == QtCriticalMsg || type == QtFatalMsg)
        std::fprintf(stderr, "%s\n", qPrintable(msg));
}
