/*
 * Starts the test process and gives the window tests their users, folders, child processes and
 * dialog answers. mwTestMain first builds a private world: folder, home, settings, language and
 * style, then the "base" database and the registry with its current user. After that it runs
 * either one named child function or the GoogleTest suite. The helpers rest on that setup: the
 * folder ones go through g_root, and runChild starts the same program again, which repeats the
 * setup in a folder of its own.
 */
#include "mw_test_env.h"

#include "cxmllanguage.h"
#include "databasework.h"
#include "dialog_base.h"
#include "globalarg.h"
#include "model_servicelocator.h"
#include "resfun.h"
#include "widget_dialogbase.h"
#include "ztaccounttablemodel.h"
#include "ztdbsettings.h"
#include "ztlocalrecdiskmodel.h"
#include "ztlocalsetrecpath.h"
#include "ztpasswordhash.h"
#include "ztuser.h"
#include "ztusertable.h"
#include "zt_leak_check.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QPushButton>
#include <QTest>
#include <QTimer>

namespace {
// The program's folder: named by the process id, not by random letters,
// so a path shown in a field has the same width in every run.
struct TestRoot {
    // Pid 4321 gives zt-mw-0004321, so a child started by runChild has another folder than its
    // living parent.
    QString dir = QDir::tempPath() + QStringLiteral("/zt-mw-%1").arg(QCoreApplication::applicationPid(), 7, 10, QLatin1Char('0'));
    TestRoot()
    {
        // A crashed process leaves its folder behind and pids are reused, so old content goes
        // before the folder is made.
        QDir(dir).removeRecursively();
        QDir().mkpath(dir);
    }
    ~TestRoot() { QDir(dir).removeRecursively(); }
    QString path() const { return dir; }
};
// Points at a local of mwTestMain; home() and freshDir() dereference it, so they work only once
// that function has set it.
TestRoot* g_root = nullptr;
} // namespace

// LeakSanitizer's runtime finds this hook by its name; a leak whose stack passes through one of
// these libraries is not reported.
extern "C" const char* __lsan_default_suppressions()
{
    return "leak:libqoffscreen.so\nleak:libfontconfig\nleak:libfreetype.so\nleak:libharfbuzz.so\nleak:libQt5DBus\nleak:libdbus-1.so\n";
}

namespace mwtest {

QString home()
{
    return g_root->path() + QStringLiteral("/home");
}

QString appDir()
{
    return qEnvironmentVariable("ZT_APP_DIR");
}

QString freshDir(const QString& label)
{
    // One counter serves all labels: asking twice for "a" as the first calls gives a-1 and a-2.
    static int n = 0;
    const QString d = g_root->path() + QStringLiteral("/%1-%2").arg(label).arg(++n);
    QDir().mkpath(d);
    return d;
}

QString outputDir()
{
    // Lies outside TestRoot, whose destructor would otherwise take the saved pictures away.
    const QString d = qEnvironmentVariable("ZT_TEST_BINARY_DIR") + QStringLiteral("/test-output/client-mainwindow");
    QDir().mkpath(d);
    return d;
}

QString run(const QString& tool, const QStringList& args, int* exitCode, int timeoutMs)
{
    QProcess p;
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(tool, args);
    p.waitForFinished(timeoutMs);
    // A crash has no exit code of its own, so -1 stands for it.
    if (exitCode)
        *exitCode = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    return QString::fromUtf8(p.readAll());
}

void becomeUser(const ZTUser& user)
{
    ZTUser copy(user);
    Model_ServiceLocator::setCurUser(&copy);
    // Sent after the change, so that a directly connected slot asking for the current user finds
    // the new one.
    emit Model_ServiceLocator::getUsers()->curUserChangeSingal();
}

ZTUser administrator()
{
    ZTUser u;
    u.ID = 1;
    u.Name = QStringLiteral("admin");
    u.Type = 0;
    u.Password = ZTPasswordHash::make(QStringLiteral("admin-secret"));
    u.LastLoginTime = QStringLiteral("2026-01-02 08:00:00");
    return u;
}

ZTUser ordinaryUser(const QString& name)
{
    ZTUser u;
    u.ID = 2;
    u.Name = name;
    u.Type = 1;
    u.Password = ZTPasswordHash::make(QStringLiteral("user-secret"));
    return u;
}

int runChild(const QString& name, const QStringList& env, QString* output, int timeoutMs)
{
    QProcess p;
    p.setProcessChannelMode(QProcess::MergedChannels);
    QProcessEnvironment e = QProcessEnvironment::systemEnvironment();
    e.insert(QStringLiteral("ZT_MW_CHILD"), name);
    for (const QString& kv : env) {
        // Split at the first '=' only: "A=b=c" sets A to "b=c".
        const int eq = kv.indexOf(QLatin1Char('='));
        e.insert(kv.left(eq), kv.mid(eq + 1));
    }
    p.setProcessEnvironment(e);
    // The child gets no arguments; ZT_MW_CHILD alone leads mwTestMain to mainWindowTestChild
    // instead of the tests.
    p.start(QCoreApplication::applicationFilePath(), QStringList());
    // Also false when the program could not be started; in both cases the result is -2 and *output
    // stays untouched.
    if (!p.waitForFinished(timeoutMs)) {
        p.kill();
        p.waitForFinished();
        return -2;
    }
    if (output)
        *output = QString::fromUtf8(p.readAll());
    return p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
}

void answerPathDialog(bool accept, bool* asked, std::function<void(QWidget*)> look)
{
    // Runs when the event loop next turns, which can be the dialog's own loop inside a blocking
    // call, so this is called before the dialog is opened. The pointer asked is kept, not its
    // value, and must stay valid until the wait ends.
    QTimer::singleShot(0, [=] {
        (void)QTest::qWaitFor(
            [&] {
                for (QWidget* w : QApplication::topLevelWidgets()) {
                    auto* d = qobject_cast<Dialog_Base*>(w);
                    if (d && d->isVisible() && qobject_cast<ztLocalSetRecPath*>(d->getMainWidget())) {
                        *asked = true;
                        auto* c = qobject_cast<ztLocalSetRecPath*>(d->getMainWidget());
                        // Called before the answer, since the answer may close the dialog.
                        if (look)
                            look(d);
                        if (accept) {
                            // The default folder, checked and saved.
                            ztLocalRecDiskModel* m = ztLocalRecDiskModel::getInstance();
                            // The value 2 is Qt::Checked.
                            m->setData(m->index(0, 0), 2, Qt::CheckStateRole);
                            c->okButton()->click();
                        } else {
                            emit c->doneRequest(ResultType_Cancel, nullptr);
                        }
                        return true;
                    }
                }
                // Polls again until 5000 ms have passed; *asked is then left as it was, so the
                // caller sets it to false beforehand.
                return false;
            },
            5000);
    });
}

} // namespace mwtest

int mainWindowTestChild(const QString& name);

int mwTestMain(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("ZT_TIME_SCALE"))
        qputenv("ZT_TIME_SCALE", "20");
    // Declared first and so destroyed last: the folder goes only after the registry and the
    // application.
    TestRoot root;
    g_root = &root;
    QDir().mkpath(mwtest::home());
    qputenv("HOME", QFile::encodeName(mwtest::home()));

    const auto app = zt_test::make_test_app<QApplication>(argc, argv);
    // Tests close windows and carry on; by default the last one closing would make the application
    // quit.
    app->setQuitOnLastWindowClosed(false);
    QCoreApplication::addLibraryPath(mwtest::appDir() + QStringLiteral("/plugins"));
    const QString settings = root.path() + QStringLiteral("/zentor.ini");
    QFile::copy(mwtest::appDir() + QStringLiteral("/zentor.ini"), settings);
    // QFile::copy takes the permissions along, so a read-only original would give a copy that
    // cannot be written.
    QFile::setPermissions(settings, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    GlobalArg::programName() = QStringLiteral("zentor");
    GlobalArg::settingConfigPath() = settings;
    ZTDbSettings::setFileName(settings);
    InitXmlLanguage(mwtest::appDir() + QStringLiteral("/Language/ENU.xml"));
    {
        QFile qss(QStringLiteral(":/qss/res/darkgreen/Zentor_gray1.qss"));
        if (qss.open(QIODevice::ReadOnly))
            app->setStyleSheet(QString::fromUtf8(qss.readAll()));
    }

    // A keyed "base" with the administrator, as after a first run.
    QDir().mkpath(root.path() + QStringLiteral("/sqldatabase"));
    const QString base = root.path() + QStringLiteral("/sqldatabase/base.db");
    QFile::copy(mwtest::appDir() + QStringLiteral("/base.db"), base);
    QFile::setPermissions(base, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    DataBaseWrap::getSqlDB(QStringLiteral("base"))->setPwdExist(true);
    DataBaseWrap::getSqlDB(QStringLiteral("base"))->setDBpath(base);

    // A local that lives until this function returns, so m_pthis stays valid for the whole test
    // run.
    Model_ServiceLocator registry(nullptr);
    Model_ServiceLocator::m_pthis = &registry;
    Model_ServiceLocator::createUserServices();
    {
        ZTUser admin = mwtest::administrator();
        admin.ID = 0;
        ZTUserTable().addUser(&admin);
        ZTUser cur = mwtest::administrator();
        // The ID is read back from the record handed to addUser, not taken from the fixed 1 of
        // administrator().
        cur.ID = admin.ID;
        Model_ServiceLocator::setCurUser(&cur);
        Model_ServiceLocator::getUsers()->Init();
    }

    int rc = 0;
    const QString child = qEnvironmentVariable("ZT_MW_CHILD");
    if (!child.isEmpty()) {
        rc = mainWindowTestChild(child);
    } else {
        ::testing::InitGoogleTest(&argc, argv);
        rc = RUN_ALL_TESTS();
    }
    // Done before root's destructor removes the folder that holds base.db.
    for (const char* n : {"base", "Alarm", "Local"})
        DataBaseWrap::releaseDB(QString::fromLatin1(n));
    return rc;
}
