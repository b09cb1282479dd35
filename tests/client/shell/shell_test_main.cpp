#include "shell_test_env.h"

#include "cxmllanguage.h"
#include "globalarg.h"
#include "ztdbsettings.h"
#include "zt_leak_check.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QProcess>
#include <QTemporaryDir>

namespace {
QTemporaryDir* g_root = nullptr;
}

// Qt's offscreen platform keeps its screen objects past the application's
// end, and the font libraries their caches (which ones depends on the
// machine's fonts and the home's path); none of them is ours.
extern "C" const char* __lsan_default_suppressions()
{
    return "leak:libqoffscreen.so\nleak:libfontconfig.so\nleak:libfreetype.so\nleak:libharfbuzz.so\n";
}

namespace shelltest {

QString home()
{
    return g_root->path() + QStringLiteral("/home");
}

QString settingsFile()
{
    return g_root->path() + QStringLiteral("/zentor.ini");
}

QString appDir()
{
    return qEnvironmentVariable("ZT_APP_DIR");
}

QString freshDir(const QString& label)
{
    static int n = 0;
    const QString d = g_root->path() + QStringLiteral("/%1-%2").arg(label).arg(++n);
    QDir().mkpath(d);
    return d;
}

QString run(const QString& tool, const QStringList& args, int* exitCode, int timeoutMs)
{
    QProcess p;
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(tool, args);
    p.waitForFinished(timeoutMs);
    if (exitCode)
        *exitCode = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    return QString::fromUtf8(p.readAll());
}

} // namespace shelltest

int shellTestChild();

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsSet("ZT_SHELL_CHILD")) {
        const auto app = zt_test::make_test_app<QApplication>(argc, argv);
        return shellTestChild();
    }
    // Before anything reads them: offscreen windows, a private home, short timers.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    qputenv("ZT_TIME_SCALE", "20");
    QTemporaryDir root;
    g_root = &root;
    QDir().mkpath(shelltest::home());
    qputenv("HOME", QFile::encodeName(shelltest::home()));

    const auto app = zt_test::make_test_app<QApplication>(argc, argv);
    app->setQuitOnLastWindowClosed(false);
    QCoreApplication::addLibraryPath(shelltest::appDir() + QStringLiteral("/plugins"));
    GlobalArg::programName() = QStringLiteral("zentor");
    GlobalArg::settingConfigPath() = shelltest::settingsFile();
    ZTDbSettings::setFileName(shelltest::settingsFile());
    InitXmlLanguage(shelltest::appDir() + QStringLiteral("/Language/ENU.xml"));
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
