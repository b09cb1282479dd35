// The real program, started from a copy of its application folder with its
// own home, runtime folder and P2P port, driven through a private X server:
// its ways out, the files it leaves, the single-instance guard, the P2P
// server supervision, and against the simulator program the live page (a
// tree channel plays and comes back at the next start) and device
// management (a recorder added by the dialog goes online, is stored and
// plays; the device list exported, deleted and imported comes back).
#include "app_folder.h"
#include "client_run.h"
#include "program_support.h"
#include "x_server.h"

#include "ztcipher.h"
#include "ztdbsettings.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QJsonDocument>
#include <QJsonObject>
#include <QDateTime>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QSet>
#include <QSettings>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

#include <cstdio>
#include <memory>

#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

using zt_fake::AppFolder;
using zt_fake::ClientRun;
using zt_fake::XServer;
using namespace programtest;

namespace {

int mode(const QString& path)
{
    struct stat st;
    if (::lstat(QFile::encodeName(path).constData(), &st) != 0)
        return -1;
    return int(st.st_mode & 07777);
}

bool isSocket(const QString& path)
{
    struct stat st;
    return ::lstat(QFile::encodeName(path).constData(), &st) == 0 && S_ISSOCK(st.st_mode);
}

bool waitNoStandIn(const AppFolder& f, int ms = 5000)
{
    QElapsedTimer t;
    t.start();
    while (!f.livingP2pPids().isEmpty() && t.elapsed() < ms)
        QThread::msleep(50);
    return f.livingP2pPids().isEmpty();
}

// The folder's "base" template keyed into target as the client keys it,
// then the statements run on it.
void keyedBase(const AppFolder& f, const QString& target, const QString& statements)
{
    int rc = -1;
    runTool(QStringLiteral("sqlcipher"),
            {f.appDir() + QStringLiteral("/base.db"),
             QStringLiteral("ATTACH DATABASE '%1' AS enc KEY '%2'; SELECT sqlcipher_export('enc'); DETACH DATABASE enc;")
                 .arg(target, sqlKey())},
            &rc);
    ASSERT_EQ(rc, 0);
    const QString out = runTool(QStringLiteral("sqlcipher"),
                                {target, QStringLiteral("PRAGMA key='%1'; %2").arg(sqlKey(), statements)}, &rc);
    ASSERT_EQ(rc, 0) << out.toStdString();
}

// Each run checks that the player and network SDKs and the ONVIF SDK were
// released at most once.
void expectReleasedAtMostOnce(ClientRun& run)
{
    EXPECT_LE(run.count(QStringLiteral("zentor lib release!")), 1) << run.output().toStdString();
    EXPECT_LE(run.count(QStringLiteral("onvif lib release!")), 1);
}

} // namespace

// --- ways out -----------------------------------------------------------------

struct ExitCase {
    const char* name;
    // Prepares the folder before the start.
    std::function<void(AppFolder&)> prepare;
    // Drives the program once it runs.
    std::function<void(XServer&, ClientRun&)> drive;
    int exitCode;            // as the process status reads it
    int sdkReleases;         // "zentor lib release!" lines
    bool p2pClosed;          // "ExitCurP2pPross" logged
    const char* mustLog;     // a line the way out writes
    const char* timeScale = nullptr; // ZT_TIME_SCALE of the run
    // Another program (python3) holds the working "base" locked for this
    // many seconds from just before the start, as a writer holds it.
    int holdBaseSeconds = 0;
};

// A real lock on the database file, as SQLite takes it for a write (its
// pending, reserved and shared bytes), held by another process.
std::unique_ptr<QProcess> holdDatabase(const QString& path, int seconds)
{
    auto holder = std::make_unique<QProcess>();
    holder->setProcessChannelMode(QProcess::MergedChannels);
    holder->start(QStringLiteral("python3"),
                  {QStringLiteral("-c"),
                   QStringLiteral("import fcntl, os, sys, time\n"
                                  "fd = os.open(sys.argv[1], os.O_RDWR)\n"
                                  "fcntl.lockf(fd, fcntl.LOCK_EX, 512, 0x40000000, os.SEEK_SET)\n"
                                  "print('held', flush=True)\n"
                                  "time.sleep(float(sys.argv[2]))\n"),
                   path, QString::number(seconds)});
    QByteArray out;
    QElapsedTimer t;
    t.start();
    while (!out.contains("held") && t.elapsed() < 20000 && holder->state() != QProcess::NotRunning) {
        holder->waitForReadyRead(200);
        out += holder->readAll();
    }
    EXPECT_TRUE(out.contains("held")) << out.toStdString();
    return holder;
}

TEST(ProgramExits, EachWayOutEndsWithItsCodeAndReleases)
{
    const QString wrongKeyBase = QStringLiteral("wrong-key.db");
    const std::vector<ExitCase> cases = {
        {"cancelled registration", nullptr,
         [](XServer& x, ClientRun&) { pressInFrame(x, kRegisterFrame, "Escape"); }, 0, 1, true, "ExitCurP2pPross"},
        {"cancelled login", nullptr,
         [](XServer& x, ClientRun&) {
             ASSERT_TRUE(waitWindow(x, kRegisterFrame));
             registerAdmin(x, kPassword, false);
             pressInFrame(x, kLoginFrame, "Escape");
         },
         0, 1, true, "db close finished!"},
        {"missing template", [](AppFolder& f) { QFile::remove(f.appDir() + QStringLiteral("/Alarm.db")); }, nullptr, 255,
         1, false, "Alarm db: "},
        {"unreadable base",
         [](AppFolder& f) {
             QDir().mkpath(f.appDir() + QStringLiteral("/sqldatabase"));
             QFile db(f.appDir() + QStringLiteral("/sqldatabase/base.db"));
             ASSERT_TRUE(db.open(QIODevice::WriteOnly));
             db.write(QByteArray(8192, 'x'));
         },
         nullptr, 255, 1, true, "The program cannot start and will close."},
        {"base under another key",
         [&](AppFolder& f) {
             QDir().mkpath(f.appDir() + QStringLiteral("/sqldatabase"));
             int rc = -1;
             runTool(QStringLiteral("sqlcipher"),
                     {f.appDir() + QStringLiteral("/sqldatabase/base.db"),
                      QStringLiteral("PRAGMA key='not the configured key'; CREATE TABLE t(a);")},
                     &rc);
             ASSERT_EQ(rc, 0);
         },
         nullptr, 255, 1, true, "The program cannot start and will close."},
        {"administrator cannot be stored",
         [](AppFolder& f) {
             // The working base, keyed as the client keys it, refusing new accounts.
             QDir().mkpath(f.appDir() + QStringLiteral("/sqldatabase"));
             keyedBase(f, f.appDir() + QStringLiteral("/sqldatabase/base.db"),
                       QStringLiteral("CREATE TRIGGER refuse BEFORE INSERT ON TUser "
                                      "BEGIN SELECT RAISE(ABORT, 'refused'); END;"));
         },
         [](XServer& x, ClientRun&) {
             ASSERT_TRUE(waitWindow(x, kRegisterFrame));
             registerAdmin(x, kPassword, false);
         },
         255, 1, true, "the administrator could not be stored"},
        // The service wait shortened to 1 ms: the loading is never done in time.
        {"services never ready", nullptr,
         [](XServer& x, ClientRun&) {
             ASSERT_TRUE(waitWindow(x, kRegisterFrame));
             registerAdmin(x, kPassword, true);
         },
         255, 1, false, "The program cannot start and will close.\" status: 3", "600000"},
        // Beside a normal first start: a lock another program holds for a
        // moment is waited out; one that lasts ends the start naming it.
        {"base held for a moment by another program",
         [](AppFolder& f) {
             QDir().mkpath(f.appDir() + QStringLiteral("/sqldatabase"));
             keyedBase(f, f.appDir() + QStringLiteral("/sqldatabase/base.db"), QStringLiteral("SELECT 1;"));
         },
         [](XServer& x, ClientRun&) { pressInFrame(x, kRegisterFrame, "Escape"); }, 0, 1, true, "ExitCurP2pPross",
         nullptr, 3},
        {"base held by another program throughout",
         [](AppFolder& f) {
             QDir().mkpath(f.appDir() + QStringLiteral("/sqldatabase"));
             keyedBase(f, f.appDir() + QStringLiteral("/sqldatabase/base.db"), QStringLiteral("SELECT 1;"));
         },
         nullptr, 255, 1, true, "Another program, python3 (pid", nullptr, 120},
    };
    for (const ExitCase& c : cases) {
        SCOPED_TRACE(c.name);
        AppFolder f(QStringLiteral("exit"));
        ASSERT_TRUE(f.ok());
        if (c.prepare)
            c.prepare(f);
        XServer x;
        ASSERT_TRUE(x.ok());
        ClientRun run(f, &x);
        if (c.timeScale)
            run.setEnv(QStringLiteral("ZT_TIME_SCALE"), QString::fromLatin1(c.timeScale));
        std::unique_ptr<QProcess> holder;
        if (c.holdBaseSeconds > 0)
            holder = holdDatabase(f.appDir() + QStringLiteral("/sqldatabase/base.db"), c.holdBaseSeconds);
        ASSERT_TRUE(run.start());
        if (c.drive)
            c.drive(x, run);
        ASSERT_TRUE(run.waitFinished(kWaitMs)) << run.output().toStdString();
        EXPECT_FALSE(run.crashed()) << run.output().toStdString();
        EXPECT_EQ(run.exitCode(), c.exitCode) << run.output().toStdString();
        EXPECT_TRUE(run.output().contains(QLatin1String(c.mustLog))) << run.output().toStdString();
        EXPECT_EQ(run.count(QStringLiteral("zentor lib release!")), c.sdkReleases) << run.output().toStdString();
        EXPECT_EQ(run.count(QStringLiteral("onvif lib release!")), c.sdkReleases);
        EXPECT_EQ(run.output().contains(QStringLiteral("ExitCurP2pPross")), c.p2pClosed);
        EXPECT_TRUE(waitNoStandIn(f)) << "a P2P stand-in outlived the program";
        if (holder) {
            holder->kill();
            holder->waitForFinished(5000);
        }
    }
}

TEST(ProgramExits, SecondInstanceEndsAtOnceWithoutStartingAnything)
{
    AppFolder f(QStringLiteral("second"));
    ASSERT_TRUE(f.ok());
    XServer x;
    ClientRun first(f, &x);
    ASSERT_TRUE(first.start());
    ASSERT_TRUE(waitWindow(x, kRegisterFrame));

    ClientRun second(f, &x);
    ASSERT_TRUE(second.start());
    ASSERT_TRUE(second.waitFinished(10000));
    EXPECT_EQ(second.exitCode(), 0);
    EXPECT_TRUE(second.output().contains(QStringLiteral("zentor already runs here"))) << second.output().toStdString();
    EXPECT_FALSE(second.output().contains(QStringLiteral("StartPross")));
    EXPECT_FALSE(second.output().contains(QStringLiteral("base db:")));
    expectReleasedAtMostOnce(second);
    EXPECT_EQ(second.count(QStringLiteral("zentor lib release!")), 0);
    EXPECT_EQ(f.p2pStarts().size(), 1) << "only the first instance starts the P2P server";
    // The first instance's registration frame stays as it was.
    EXPECT_TRUE(hasWindow(x, kRegisterFrame));

    pressInFrame(x, kRegisterFrame, "Escape");
    ASSERT_TRUE(first.waitFinished(kWaitMs));
    EXPECT_EQ(first.exitCode(), 0) << first.output().toStdString();
}

// --- first run ----------------------------------------------------------------

TEST(ProgramFirstRun, RegistersLogsInShowsTheMainWindowAndClosesBehindTheCloseScreen)
{
    AppFolder f(QStringLiteral("first run"));
    ASSERT_TRUE(f.ok());
    XServer x;
    ClientRun run(f, &x);
    ASSERT_TRUE(run.start());
    ASSERT_TRUE(waitWindow(x, kRegisterFrame)) << run.output().toStdString();

    // What a newcomer sees: the registration frame with its blue title bar.
    const QRect drawnFrame = x.windowOfSize(kRegisterFrame).geometry;
    EXPECT_TRUE(x.waitFor([&](const QList<XServer::Window>&) {
        const QImage now = x.grab();
        return now.pixel(drawnFrame.x() + 40, drawnFrame.y() + 15) == qRgb(15, 76, 178) &&
               qGray(now.pixel(drawnFrame.x() + 20, drawnFrame.y() + 500)) > 200;
    }, kWaitMs)) << describe(x, QStringLiteral("first-run-registration-drawn"));
    const QImage shot = x.grab();
    shot.save(outputDir() + QStringLiteral("/first-run-registration.png"));
    const QRect frame = x.windowOfSize(kRegisterFrame).geometry;
    const QRgb title = shot.pixel(frame.x() + 40, frame.y() + 15);
    EXPECT_EQ(qRed(title), 15);
    EXPECT_EQ(qGreen(title), 76);
    EXPECT_EQ(qBlue(title), 178);
    const QRgb body = shot.pixel(frame.x() + 20, frame.y() + 500);
    EXPECT_GT(qGray(body), 200) << "the content is drawn with its light background";
    EXPECT_EQ(shot.pixel(5, 5), shot.pixel(x.size().width() - 5, x.size().height() - 5))
        << "nothing but the frame is on the screen";

    // Step one: the password, rated by the strength meter as it is typed.
    ASSERT_TRUE(x.waitForFocus(x.windowOfSize(kRegisterFrame).id, kWaitMs));
    x.type(kPassword);
    x.key("Tab");
    x.type(kPassword);
    EXPECT_TRUE(x.waitFor([&](const QList<XServer::Window>&) {
        return pixelsNear(x.grab(), frame, QColor(255, 210, 55)) > 300;
    }, kWaitMs)) << describe(x, QStringLiteral("first-run-meter"));
    const QImage step1 = x.grab();
    step1.save(outputDir() + QStringLiteral("/first-run-registration-password.png"));
    EXPECT_GT(pixelsNear(step1, frame, QColor(255, 210, 55)), 300) << "two yellow bars: letters and digits";
    EXPECT_EQ(pixelsNear(step1, frame, QColor(80, 198, 100)), 0) << "no green bar";
    x.key("Return");
    // Step two: the two security questions, the first step's mark done.
    EXPECT_TRUE(x.waitFor([&](const QList<XServer::Window>&) {
        const QImage now = x.grab();
        return pixelsNear(now, frame, QColor(255, 210, 55)) == 0 &&
               pixelsNear(now, frame, QColor(94, 165, 210)) > pixelsNear(step1, frame, QColor(94, 165, 210)) + 200;
    }, kWaitMs)) << describe(x, QStringLiteral("first-run-questions"));
    const QImage step2 = x.grab();
    step2.save(outputDir() + QStringLiteral("/first-run-registration-questions.png"));
    EXPECT_GT(pixelsNear(step2, frame, QColor(94, 165, 210)), pixelsNear(step1, frame, QColor(94, 165, 210)) + 200);
    EXPECT_EQ(pixelsNear(step2, frame, QColor(255, 210, 55)), 0) << "the password page is gone";
    x.type(QStringLiteral("Rex"));
    x.key("Tab");
    x.type(QStringLiteral("Volvo"));
    x.key("Return");

    // The login frame, on its account page, "admin" already chosen: the
    // password alone logs in.
    ASSERT_TRUE(waitWindow(x, kLoginFrame)) << run.output().toStdString();
    EXPECT_FALSE(hasWindow(x, kRegisterFrame));
    const QRect loginFrame = x.windowOfSize(kLoginFrame).geometry;
    EXPECT_TRUE(x.waitFor([&](const QList<XServer::Window>&) {
        return pixelsNear(x.grab(), QRect(loginFrame.topLeft(), QSize(240, 480)), QColor(15, 76, 178)) > 60000;
    }, kWaitMs)) << describe(x, QStringLiteral("first-run-login-drawn"));
    const QImage loginShot = x.grab();
    loginShot.save(outputDir() + QStringLiteral("/first-run-login.png"));
    EXPECT_GT(pixelsNear(loginShot, QRect(loginFrame.topLeft(), QSize(240, 480)), QColor(15, 76, 178)), 60000)
        << "the left panel";
    login(x, kPassword);
    ASSERT_TRUE(waitMainWindow(x)) << run.output().toStdString();
    EXPECT_TRUE(run.output().contains(QStringLiteral("login done")));
    // Maximised, with the alarm dock's dark strip drawn along the bottom.
    EXPECT_TRUE(x.waitFor([&](const QList<XServer::Window>&) {
        const QImage now = x.grab();
        return mainWindow(x).geometry == QRect(QPoint(0, 0), x.size()) &&
               qGray(now.pixel(now.width() / 2, now.height() - 10)) < 80;
    }, kWaitMs)) << describe(x, QStringLiteral("first-run-main-drawn"));
    const QImage main = x.grab();
    main.save(outputDir() + QStringLiteral("/first-run-main-window.png"));
    EXPECT_EQ(mainWindow(x).geometry, QRect(QPoint(0, 0), x.size())) << "maximised";
    // The end of the loading opens the live page as a second, current tab
    // (its underline); the alarm dock's strip along the bottom.
    const QRgb dock = main.pixel(main.width() / 2, main.height() - 10);
    EXPECT_LT(qGray(dock), 80) << "the alarm dock's dark strip";
    const int tabX = 190 + 59 + 28;
    EXPECT_TRUE(x.waitFor([&](const QList<XServer::Window>&) {
        const QImage now = x.grab();
        return qRed(now.pixel(tabX, 54)) > 200 && qGreen(now.pixel(tabX, 54)) > 180;
    }, kWaitMs)) << "no live tab";
    x.grab().save(outputDir() + QStringLiteral("/first-run-live-tab.png"));
    // Dragged out below the bar, the tab becomes a window of its own.
    {
        QProcess drag;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("DISPLAY"), x.name());
        drag.setProcessEnvironment(env);
        QStringList a{QStringLiteral("mousemove"), QString::number(tabX), QStringLiteral("28"), QStringLiteral("sleep"),
                      QStringLiteral("0.3"), QStringLiteral("mousedown"), QStringLiteral("1"), QStringLiteral("sleep"),
                      QStringLiteral("0.3")};
        for (int i = 1; i <= 10; ++i)
            a << QStringLiteral("mousemove") << QString::number(tabX + 30 * i) << QString::number(28 + 40 * i)
              << QStringLiteral("sleep") << QStringLiteral("0.08");
        a << QStringLiteral("sleep") << QStringLiteral("0.4") << QStringLiteral("mouseup") << QStringLiteral("1");
        drag.start(QStringLiteral("xdotool"), a);
        ASSERT_TRUE(drag.waitForFinished(20000));
    }
    EXPECT_TRUE(waitWindow(x, QSize(800, 600))) << run.output().toStdString();
    QThread::msleep(300);
    x.grab().save(outputDir() + QStringLiteral("/first-run-tab-window.png"));

    // Files the first start leaves.
    const QString base = f.appDir() + QStringLiteral("/sqldatabase/base.db");
    for (const char* db : {"base.db", "Alarm.db", "Local.db"})
        EXPECT_EQ(mode(f.appDir() + QStringLiteral("/sqldatabase/") + db), 0600) << db;
    EXPECT_EQ(mode(f.appDir() + QStringLiteral("/zentor.ini")), 0600);
    EXPECT_EQ(mode(f.appDir() + QStringLiteral("/zentorEx.ini")), 0600);
    const QString keyed =
        runTool(QStringLiteral("sqlcipher"), {base, QStringLiteral("PRAGMA key='%1'; SELECT Name, Type FROM TUser;").arg(sqlKey())});
    EXPECT_TRUE(keyed.contains(QStringLiteral("admin|0"))) << keyed.toStdString();
    const QString stored = runTool(QStringLiteral("sqlcipher"),
                                   {base, QStringLiteral("PRAGMA key='%1'; SELECT Password, LastLoginPwd FROM TUser; "
                                                         "SELECT Answer FROM TUserPwdSecurity;")
                                              .arg(sqlKey())});
    EXPECT_TRUE(stored.contains(QStringLiteral("pbkdf2-sha256$1000$"))) << stored.toStdString();
    EXPECT_EQ(stored.count(QStringLiteral("pbkdf2-sha256$")), 4) << "password, its copy and two answers";
    EXPECT_FALSE(stored.contains(kPassword) || stored.contains(QStringLiteral("Volvo")));
    int plainRc = 0;
    const QString plain = runTool(QStringLiteral("sqlite3"), {base, QStringLiteral("SELECT Name FROM TUser;")}, &plainRc);
    EXPECT_NE(plainRc, 0) << plain.toStdString();
    EXPECT_FALSE(plain.contains(QStringLiteral("admin")));
    for (const char* sub : {"picture/Manual Capture", "picture/Alarm Capture", "picture/Download Capture",
                            "video/Manual Record", "video/Alarm Record", "video/Download Record", "report", "config",
                            "log", "alarmConfig", "facePicChche", "device/picture/Manual Capture",
                            "device/video/Download Record"})
        EXPECT_TRUE(QFileInfo(f.dataDir() + QLatin1Char('/') + sub).isDir()) << sub;
    EXPECT_FALSE(run.output().contains(kPassword)) << "the password is never logged";

    // Closing asks; cancelling changes nothing.
    x.close(mainWindow(x).id);
    pressInFrame(x, kConfirmFrame, "Escape");
    ASSERT_TRUE(x.waitFor([&](const QList<XServer::Window>&) { return !hasWindow(x, kConfirmFrame); }, kWaitMs));
    QThread::msleep(300);
    EXPECT_TRUE(run.running());
    EXPECT_FALSE(hasWindow(x, kCloseScreen));
    EXPECT_EQ(run.count(QStringLiteral("db thread end")), 0) << "no database worker stopped";

    // Confirmed: the close screen shows, the program ends with 0.
    x.close(mainWindow(x).id);
    ASSERT_TRUE(waitWindow(x, kConfirmFrame));
    EXPECT_TRUE(x.waitFor([&](const QList<XServer::Window>&) {
        const QRect q = x.windowOfSize(kConfirmFrame).geometry;
        return x.grab().pixel(q.x() + 60, q.y() + 8) == qRgb(15, 76, 178);
    }, kWaitMs)) << describe(x, QStringLiteral("first-run-close-question-drawn"));
    {
        const QImage question = x.grab();
        question.save(outputDir() + QStringLiteral("/first-run-close-question.png"));
        const QRect q = x.windowOfSize(kConfirmFrame).geometry;
        EXPECT_EQ(question.pixel(q.x() + 60, q.y() + 8), qRgb(15, 76, 178)) << "the question's title bar";
    }
    pressInFrame(x, kConfirmFrame, "Return");
    // How long it stays is the in-process shutdown test's business.
    ASSERT_TRUE(waitWindow(x, kCloseScreen)) << run.output().toStdString();
    {
        const QImage closing = x.grab();
        closing.save(outputDir() + QStringLiteral("/first-run-close-screen.png"));
        const QRect c = x.windowOfSize(kCloseScreen).geometry;
        // The splash picture is drawn: its dark blue sky, not the black root.
        const QRgb sky = closing.pixel(c.x() + 20, c.y() + 20);
        EXPECT_GT(qBlue(sky), qRed(sky));
        EXPECT_GT(qBlue(sky) + qGreen(sky), 60);
    }
    ASSERT_TRUE(run.waitFinished(kWaitMs));
    EXPECT_EQ(run.exitCode(), 0) << run.output().toStdString();
    EXPECT_FALSE(run.crashed());
    // The system log holds the login and the log-off at the end.
    const QString systemLog = runTool(QStringLiteral("sqlite3"), {f.appDir() + QStringLiteral("/sqldatabase/Alarm.db"),
                                                                 QStringLiteral("SELECT LogType FROM TSystemLog ORDER BY ID;")});
    EXPECT_EQ(systemLog.trimmed(), QStringLiteral("1\n2"));
    EXPECT_EQ(run.count(QStringLiteral("zentor lib release!")), 1);
    EXPECT_EQ(run.count(QStringLiteral("onvif lib release!")), 1);
    EXPECT_GE(run.count(QStringLiteral("db thread end")), 3) << "base, Alarm and Local were released";
    EXPECT_TRUE(waitNoStandIn(f));
}

// A first start killed at any moment (while the keyed "base" is made above
// all): the next start opens its databases and asks for the administrator,
// and a termination signal then ends it through its normal way out.
TEST(ProgramFirstRun, AFirstStartKilledAnywhereLeavesAWorkingFolder)
{
    XServer x;
    ASSERT_TRUE(x.ok());
    const quint32 seed = quint32(QDateTime::currentMSecsSinceEpoch());
    std::printf("kill points seeded with %u\n", seed);
    QRandomGenerator random(seed);
    // How long a first start takes to its registration frame here.
    qint64 untilFrame = 0;
    {
        AppFolder f(QStringLiteral("first start measured"));
        ASSERT_TRUE(f.ok());
        ClientRun run(f, &x);
        QElapsedTimer t;
        t.start();
        ASSERT_TRUE(run.start());
        ASSERT_TRUE(waitWindow(x, kRegisterFrame)) << run.output().toStdString();
        untilFrame = t.elapsed();
        run.kill();
        for (qint64 pid : f.livingP2pPids())
            ::kill(pid_t(pid), SIGKILL);
    }
    {
        // Killed after the settings' lock file was made and before its
        // owner was written into it: the empty lock would hold the next start
        // for Qt's stale time (30 s) at the first settings write.
        AppFolder f(QStringLiteral("empty settings lock"));
        ASSERT_TRUE(f.ok());
        // The window layouts' lock too (written at the end of a run).
        const QString lock = f.appDir() + QStringLiteral("/zentor.ini.lock"),
                      layoutLock = f.appDir() + QStringLiteral("/statusConfig.ini.lock");
        for (const QString& path : {lock, layoutLock}) {
            QFile empty(path);
            ASSERT_TRUE(empty.open(QIODevice::WriteOnly));
        }
        ClientRun run(f, &x);
        QElapsedTimer t;
        t.start();
        ASSERT_TRUE(run.start());
        ASSERT_TRUE(waitWindow(x, kRegisterFrame, int(untilFrame + 15000)))
            << "waited " << t.elapsed() << " ms; the first start took " << untilFrame << " ms\n"
            << run.output().toStdString();
        EXPECT_FALSE(QFileInfo::exists(layoutLock));
        run.kill();
        for (qint64 pid : f.livingP2pPids())
            ::kill(pid_t(pid), SIGKILL);
    }
    for (int i = 0; i < 20; ++i) {
        AppFolder f(QStringLiteral("first start killed"));
        ASSERT_TRUE(f.ok());
        qint64 after = 0;
        QString where;
        {
            ClientRun run(f, &x);
            ASSERT_TRUE(run.start());
            if (i % 2 == 0) {
                // Anywhere in the start.
                after = qint64(random.bounded(quint32(untilFrame) + 1));
                where = QStringLiteral("%1 ms after the start").arg(after);
                QThread::msleep(quint64(after));
            } else {
                // While the keyed database is being made.
                ASSERT_TRUE(run.waitForOutput(QStringLiteral("base.db dir:"), kWaitMs)) << run.output().toStdString();
                after = qint64(random.bounded(300u));
                where = QStringLiteral("%1 ms into making the database").arg(after);
                QThread::msleep(quint64(after));
            }
            run.kill();
            for (qint64 pid : f.livingP2pPids())
                ::kill(pid_t(pid), SIGKILL);
        }
        SCOPED_TRACE(where.toStdString());
        const QString base = f.appDir() + QStringLiteral("/sqldatabase/base.db");
        ClientRun next(f, &x);
        ASSERT_TRUE(next.start());
        ASSERT_TRUE(waitWindow(x, kRegisterFrame)) << next.output().toStdString();
        EXPECT_FALSE(next.output().contains(QStringLiteral("The program cannot start"))) << next.output().toStdString();
        // Polite ends, both kinds: the frame is cancelled, the start ends as
        // after Escape.
        ASSERT_EQ(::kill(pid_t(next.pid()), i % 4 < 2 ? SIGTERM : SIGINT), 0);
        ASSERT_TRUE(next.waitFinished(kWaitMs)) << next.output().toStdString();
        EXPECT_FALSE(next.crashed()) << next.output().toStdString();
        EXPECT_EQ(next.exitCode(), 0) << next.output().toStdString();
        EXPECT_TRUE(next.output().contains(QStringLiteral("ExitCurP2pPross"))) << next.output().toStdString();
        EXPECT_TRUE(waitNoStandIn(f)) << "a P2P stand-in outlived the program";
        int rc = -1;
        const QString check = runTool(QStringLiteral("sqlcipher"),
                                      {base, QStringLiteral("PRAGMA key='%1'; PRAGMA integrity_check;").arg(sqlKey())}, &rc);
        EXPECT_EQ(rc, 0);
        EXPECT_EQ(check.trimmed(), QStringLiteral("ok")) << check.toStdString();
        const QStringList left =
            QDir(f.appDir() + QStringLiteral("/sqldatabase")).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot);
        for (const QString& name : left)
            EXPECT_FALSE(name.startsWith(QLatin1Char('.'))) << "left behind: " << name.toStdString();
    }
}

TEST(ProgramFirstRun, AnEncryptedBackupOfAnEarlierInstallationIsMerged)
{
    AppFolder f(QStringLiteral("backup"));
    ASSERT_TRUE(f.ok());
    const QString backup = f.dataDir() + QStringLiteral("/backup");
    ASSERT_TRUE(QDir().mkpath(backup));
    // The earlier installation's "base": the template, keyed, with its administrator.
    keyedBase(f, backup + QStringLiteral("/base.db"),
              QStringLiteral("INSERT INTO TUser(Name, Password, Type) VALUES('admin', '%1', 0);")
                  .arg(ZTCipher::MEncrypt(kPassword)));
    {
        QSettings ini(backup + QStringLiteral("/zentor.ini"), QSettings::IniFormat);
        ini.setValue(QStringLiteral("gen/autolive"), true);
        ini.setValue(QStringLiteral("function-customize/complete_version"), false);
    }

    XServer x;
    ClientRun run(f, &x);
    ASSERT_TRUE(run.start());
    // The merged administrator exists: no registration, the login frame.
    ASSERT_TRUE(waitWindow(x, kLoginFrame)) << run.output().toStdString();
    EXPECT_FALSE(hasWindow(x, kRegisterFrame));
    login(x, kPassword);
    ASSERT_TRUE(waitMainWindow(x)) << run.output().toStdString();
    // The merged row held the older reversible form: the login replaced it.
    const QString merged = runTool(QStringLiteral("sqlcipher"),
                                   {f.appDir() + QStringLiteral("/sqldatabase/base.db"),
                                    QStringLiteral("PRAGMA key='%1'; SELECT Password FROM TUser;").arg(sqlKey())});
    EXPECT_TRUE(merged.startsWith(QStringLiteral("pbkdf2-sha256$"))) << merged.toStdString();

    QSettings current(f.appDir() + QStringLiteral("/zentor.ini"), QSettings::IniFormat);
    EXPECT_TRUE(current.value(QStringLiteral("gen/autolive")).toBool()) << "a key the current file lacked";
    EXPECT_TRUE(current.value(QStringLiteral("function-customize/complete_version")).toBool())
        << "the current value wins";
    EXPECT_FALSE(QFileInfo::exists(backup + QStringLiteral("/zentor.ini"))) << "the merged settings file is removed";
    EXPECT_TRUE(QFileInfo::exists(backup + QStringLiteral("/base.db"))) << "the backup database stays";

    x.close(mainWindow(x).id);
    pressInFrame(x, kConfirmFrame, "Return");
    ASSERT_TRUE(run.waitFinished(kWaitMs));
    EXPECT_EQ(run.exitCode(), 0) << run.output().toStdString();
}

TEST(ProgramLogin, AutomaticLoginSkipsTheDialogUntilThePasswordChanges)
{
    AppFolder f(QStringLiteral("auto login"));
    ASSERT_TRUE(f.ok());
    XServer x;
    auto closeMain = [&](ClientRun& run) {
        x.close(mainWindow(x).id);
        pressInFrame(x, kConfirmFrame, "Return");
        ASSERT_TRUE(run.waitFinished(kWaitMs));
        EXPECT_EQ(run.exitCode(), 0) << run.output().toStdString();
    };
    {
        // Registered with "log in now": straight to the main window.
        ClientRun run(f, &x);
        ASSERT_NO_FATAL_FAILURE(startAndRegister(x, run));
        EXPECT_FALSE(hasWindow(x, kLoginFrame));
        closeMain(run);
    }
    {
        // "Log in now" is no automatic login: the dialog, with it ticked.
        ClientRun run(f, &x);
        ASSERT_TRUE(run.start());
        ASSERT_TRUE(waitWindow(x, kLoginFrame)) << run.output().toStdString();
        login(x, kPassword, true);
        ASSERT_TRUE(waitMainWindow(x)) << run.output().toStdString();
        closeMain(run);
    }
    {
        ClientRun run(f, &x);
        ASSERT_TRUE(run.start());
        ASSERT_TRUE(waitMainWindow(x)) << run.output().toStdString();
        EXPECT_FALSE(hasWindow(x, kLoginFrame)) << "automatic login";
        closeMain(run);
    }
    // The password changed since the last login: the pop-up and the dialog.
    runTool(QStringLiteral("sqlcipher"),
            {f.appDir() + QStringLiteral("/sqldatabase/base.db"),
             QStringLiteral("PRAGMA key='%1'; UPDATE TUser SET Password = 'pbkdf2-sha256$1000$AAAA$BBBB';").arg(sqlKey())});
    {
        ClientRun run(f, &x);
        ASSERT_TRUE(run.start());
        ASSERT_TRUE(waitWindow(x, kLoginFrame)) << run.output().toStdString();
        EXPECT_TRUE(run.waitForOutput(QStringLiteral("The password has changed since the last login."), kWaitMs));
        pressInFrame(x, kLoginFrame, "Escape");
        ASSERT_TRUE(run.waitFinished(kWaitMs));
        EXPECT_EQ(run.exitCode(), 0);
    }
    EXPECT_TRUE(waitNoStandIn(f));
}

// --- single instance --------------------------------------------------------------

TEST(ProgramSingleInstance, ASecondStartBringsTheFirstBackAndAKilledOneLeavesNoGuardBehind)
{
    AppFolder f(QStringLiteral("single"));
    ASSERT_TRUE(f.ok());
    XServer x(1920, 1080);
    auto first = std::make_unique<ClientRun>(f, &x);
    ASSERT_TRUE(first->start());
    ASSERT_TRUE(waitWindow(x, kRegisterFrame));
    registerAdmin(x, kPassword, true);
    ASSERT_TRUE(waitMainWindow(x)) << first->output().toStdString();

    const QString socket = f.runtimeDir() + QStringLiteral("/zentor");
    EXPECT_TRUE(isSocket(socket));
    EXPECT_EQ(mode(socket) & 077, 0) << "the guard's socket is for the user only";

    const QRect before = mainWindow(x).geometry;
    ClientRun second(f, &x);
    ASSERT_TRUE(second.start());
    ASSERT_TRUE(second.waitFinished(10000));
    EXPECT_EQ(second.exitCode(), 0);
    EXPECT_TRUE(second.output().contains(QStringLiteral("zentor already runs here")));
    const QPoint centre((x.size().width() - before.width()) / 2, (x.size().height() - before.height()) / 2);
    EXPECT_TRUE(x.waitFor([&](const QList<XServer::Window>&) { return mainWindow(x).geometry.topLeft() == centre; },
                          10000))
        << "main window at " << mainWindow(x).geometry.x() << "," << mainWindow(x).geometry.y();

    // Killed: the socket file stays behind; the next start is the first one.
    ::kill(pid_t(first->pid()), SIGKILL);
    ASSERT_TRUE(first->waitFinished(10000));
    first.reset();
    EXPECT_TRUE(isSocket(socket));
    ClientRun third(f, &x);
    ASSERT_TRUE(third.start());
    // Registered before, so the login frame this time.
    ASSERT_TRUE(waitWindow(x, kLoginFrame)) << third.output().toStdString();
    login(x, kPassword);
    ASSERT_TRUE(waitMainWindow(x)) << third.output().toStdString();
    EXPECT_FALSE(third.output().contains(QStringLiteral("zentor already runs here")));
    ClientRun fourth(f, &x);
    ASSERT_TRUE(fourth.start());
    ASSERT_TRUE(fourth.waitFinished(10000));
    EXPECT_TRUE(fourth.output().contains(QStringLiteral("zentor already runs here"))) << "the start after that is a second one";

    x.close(mainWindow(x).id);
    pressInFrame(x, kConfirmFrame, "Return");
    ASSERT_TRUE(third.waitFinished(kWaitMs));
    EXPECT_EQ(third.exitCode(), 0) << third.output().toStdString();
    EXPECT_TRUE(waitNoStandIn(f));
}

TEST(ProgramSingleInstance, WithoutARuntimeFolderTheSocketGoesToAUserOnlyTemporaryFolder)
{
    // A temporary folder far longer than a socket address can hold.
    AppFolder f(QStringLiteral("no runtime ") + QString(150, QLatin1Char('l')));
    ASSERT_TRUE(f.ok());
    XServer x;
    ClientRun run(f, &x);
    run.unsetEnv(QStringLiteral("XDG_RUNTIME_DIR"));
    ASSERT_TRUE(run.start());
    ASSERT_TRUE(waitWindow(x, kRegisterFrame));
    const QString folder = f.tempDir() + QStringLiteral("/zentor-%1").arg(::getuid());
    EXPECT_EQ(mode(folder), 0700);
    EXPECT_TRUE(isSocket(folder + QStringLiteral("/zentor")));
    EXPECT_EQ(mode(folder + QStringLiteral("/zentor")) & 077, 0);
    ClientRun second(f, &x);
    second.unsetEnv(QStringLiteral("XDG_RUNTIME_DIR"));
    ASSERT_TRUE(second.start());
    ASSERT_TRUE(second.waitFinished(10000));
    EXPECT_TRUE(second.output().contains(QStringLiteral("zentor already runs here")));
    pressInFrame(x, kRegisterFrame, "Escape");
    ASSERT_TRUE(run.waitFinished(kWaitMs));
}

// --- P2P server supervision ----------------------------------------------------------

TEST(ProgramP2P, TheServerIsStartedByPathRestartedWhenKilledAndStoppedAtTheEnd)
{
    AppFolder f(QStringLiteral("p2p blanks"));
    ASSERT_TRUE(f.ok());
    XServer x;
    ClientRun run(f, &x);
    ASSERT_TRUE(run.start());
    ASSERT_TRUE(waitWindow(x, kRegisterFrame));
    ASSERT_TRUE(run.waitForOutput(QStringLiteral("ResetP2pServer success"), kWaitMs));
    ASSERT_EQ(f.p2pStarts().size(), 1);
    // "<pid> <argument count> <working folder>": no arguments, the path with blanks intact.
    EXPECT_EQ(f.p2pStarts().first().section(QLatin1Char(' '), 1), QStringLiteral("0 ") + f.appDir());

    ::kill(pid_t(f.p2pPids().first()), SIGKILL);
    QElapsedTimer t;
    t.start();
    while (f.p2pStarts().size() < 2 && t.elapsed() < 10000)
        QThread::msleep(20);
    ASSERT_EQ(f.p2pStarts().size(), 2) << run.output().toStdString();
    EXPECT_NE(f.p2pPids().at(1), f.p2pPids().at(0));
    ASSERT_TRUE(run.waitForOutput(QStringLiteral("ExitP2pProcess 29 exitcode: 9 QProcess::ExitStatus: CrashExit"), 5000))
        << run.output().toStdString();
    EXPECT_TRUE(x.waitFor([&](const QList<XServer::Window>&) { return run.count(QStringLiteral("ResetP2pServer success")) == 2; }, 5000));

    pressInFrame(x, kRegisterFrame, "Escape");
    ASSERT_TRUE(run.waitFinished(kWaitMs));
    EXPECT_EQ(run.exitCode(), 0) << run.output().toStdString();
    EXPECT_TRUE(f.livingP2pPids().isEmpty()) << "ExitCurP2pPross leaves none behind";
}

TEST(ProgramP2P, AServerThatEndsAtOnceKeepsBeingRestartedUntilTheEnd)
{
    AppFolder f(QStringLiteral("p2p crash"));
    ASSERT_TRUE(f.ok());
    XServer x;
    ClientRun run(f, &x);
    run.setEnv(QStringLiteral("ZT_P2P_EXIT_AT_ONCE"), QStringLiteral("1"));
    ASSERT_TRUE(run.start());
    ASSERT_TRUE(waitWindow(x, kRegisterFrame));
    QElapsedTimer t;
    t.start();
    while (f.p2pStarts().size() < 5 && t.elapsed() < 10000)
        QThread::msleep(20);
    EXPECT_GE(f.p2pStarts().size(), 5) << "restarted without pause";
    pressInFrame(x, kRegisterFrame, "Escape");
    ASSERT_TRUE(run.waitFinished(kWaitMs));
    EXPECT_EQ(run.exitCode(), 0) << run.output().toStdString();
    const int afterEnd = f.p2pStarts().size();
    QThread::msleep(300);
    EXPECT_EQ(f.p2pStarts().size(), afterEnd) << "nothing is started after the end";
    EXPECT_TRUE(f.livingP2pPids().isEmpty());
}

// --- the live page end to end: the simulator's recorder in the tree, double
// clicks play two channels and maximise one on the main stream and back, the
// selected tile's sound goes on, and the grid, the selection and the sound
// come back at the next start ---

namespace {

// The program's whole output, kept beside the screenshots.
void saveOutput(ClientRun& run, const QString& name)
{
    QFile f(outputDir() + QLatin1Char('/') + name + QStringLiteral(".log"));
    if (f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        f.write(run.output().toUtf8());
}

// The start layout's 2 x 2 tiles beside the side panel, on the program's
// 1280 x 800 screen: tile i's rectangle.
QRect startTile(int i)
{
    const QRect grid(QPoint(267, 61), QPoint(1277, 681));
    const int w = grid.width() / 2, h = grid.height() / 2;
    return QRect(grid.left() + (i % 2) * w, grid.top() + (i / 2) * h, w, h);
}

// A point a quarter into the tile, clear of the picture's middle overlay.
QPoint inTile(int i)
{
    const QRect t = startTile(i);
    return t.topLeft() + QPoint(t.width() / 4, t.height() / 4);
}

bool tileIdle(const XServer& x, int i)
{
    return x.grab().pixelColor(inTile(i)) == QColor(18, 27, 35);
}

// Pixels of the selected tile's yellow frame along the tile's edges.
int selectionFramePixels(const QImage& shot, int i)
{
    const QRect t = startTile(i).adjusted(-2, -2, 2, 2);
    int n = 0;
    for (int x = t.left(); x <= t.right(); ++x)
        for (int y : {t.top(), t.top() + 1, t.top() + 2, t.bottom() - 2, t.bottom() - 1, t.bottom()})
            n += qAbs(shot.pixelColor(x, y).red() - 0xff) < 30 && qAbs(shot.pixelColor(x, y).green() - 0xd2) < 40 &&
                 shot.pixelColor(x, y).blue() < 110;
    return n;
}

// The simulator's opens of a channel in one stream type so far.
int opens(SimRun& sim, int channel, int type)
{
    const QRegularExpression line(QStringLiteral("live open ch=%1 stream=\\d+ type=%2 udp=\\d result=0")
                                      .arg(channel)
                                      .arg(type));
    return sim.log().count(line);
}

// "statusConfig.ini" as Python's configparser reads it: the one window, its
// live page, the page's grid and one line per open window of the grid.
QString statusEntries(const QString& file)
{
    const QString script = QStringLiteral(
        "import configparser,sys\n"
        "c=configparser.ConfigParser(interpolation=None)\n"
        "c.optionxform=str\n"
        "c.read(sys.argv[1])\n"
        "w=c['window_status']\n"
        "def keys(prefix,names):\n"
        "  return ' '.join(n+'='+w[prefix+n] for n in names)\n"
        "print(keys('',['size']))\n"
        "print(keys('1\\\\',['isMainWindow','isFullScreen','isCurWindow','maxTabIndex','view_status\\\\size']))\n"
        "print('geometry', w['1\\\\windowGeometry'].startswith('@Rect('))\n"
        "v='1\\\\view_status\\\\1\\\\'\n"
        "print(keys(v,['isCurView','viewType','order','mainview_status\\\\size','Emap_status\\\\size']))\n"
        "m=v+'mainview_status\\\\1\\\\'\n"
        "print(keys(m,['isFullScreen','screenIndex','screenBeginIndex','isScreenEnlarge','autoSwitchInterval',"
        "'autoSwitchIndependent','autoSwitchIsOn','stream_status\\\\size']))\n"
        "for i in range(1,int(w[m+'stream_status\\\\size'])+1):\n"
        "  print(keys(m+'stream_status\\\\%d\\\\'%i,['videoIndex','groupChannelID','isCurSelected','isSoundOn']))\n");
    return runTool(QStringLiteral("python3"), {QStringLiteral("-c"), script, file}).trimmed();
}

} // namespace

TEST(ProgramLivePage, ATreeChannelPlaysAndTheGridComesBackAtTheNextStart)
{
    ASSERT_TRUE(simulatorBuilt()) << simulatorMissing();
    AppFolder f(QStringLiteral("live page"));
    ASSERT_TRUE(f.ok());
    SimRun sim;
    ASSERT_TRUE(sim.listening()) << sim.log().toStdString();
    const quint16 port = sim.port();
    const QString appSource = qEnvironmentVariable("ZT_APP_DIR");
    QDir().mkpath(f.appDir() + QStringLiteral("/sqldatabase"));
    const QString demo = runTool(appSource + QStringLiteral("/zt_demo_devices"),
                                 {f.appDir() + QStringLiteral("/zentor.ini"),
                                  f.appDir() + QStringLiteral("/sqldatabase/base.db"),
                                  f.appDir() + QStringLiteral("/base.db"), QString::number(port), QStringLiteral("1"),
                                  QStringLiteral("admin"), QStringLiteral("123456")});
    ASSERT_TRUE(demo.contains(QStringLiteral("1 device(s) added"))) << demo.toStdString();
    XServer x;
    const QPoint soundButton(295, 711);
    {
        ClientRun run(f, &x);
        // The network SDK's stream and heartbeat time-outs at their real
        // length: the simulated recorder streams at the real rate.
        run.setEnv(QStringLiteral("ZT_TIME_SCALE"), QStringLiteral("1"));
        ASSERT_NO_FATAL_FAILURE(startAndRegister(x, run));
        // The live tab opens by itself; its tree fills once the recorder is in.
        const QList<int> rows = channelRowsOfTheTree(x, QStringLiteral("live-page-tree"));
        ASSERT_GE(rows.size(), 4) << describe(x, QStringLiteral("live-tree-rows"));
        const int secondRow = rows.at(rows.size() - 3);
        const bool opened = playFirstChannel(x, rows, sim);
        ASSERT_TRUE(opened) << sim.log().toStdString() << run.output().right(3000).toStdString();
        // The first tile of the start layout shows video: not the idle fill.
        EXPECT_TRUE(x.waitFor([&](const QList<XServer::Window>&) { return showsPicture(x, inTile(0)); }, kWaitMs))
            << describe(x, QStringLiteral("live-first-tile"));

        // A second channel takes the next free tile: one more open at the device.
        const int subOpens = opens(sim, 1, 1) + opens(sim, 1, 0);
        doubleClick(x, 150, secondRow);
        EXPECT_TRUE(QTest::qWaitFor([&] { return opens(sim, 1, 1) + opens(sim, 1, 0) > subOpens; }, kWaitMs))
            << sim.log().toStdString();
        EXPECT_TRUE(x.waitFor([&](const QList<XServer::Window>&) { return showsPicture(x, inTile(1)); }, kWaitMs))
            << describe(x, QStringLiteral("live-second-tile"));
        EXPECT_TRUE(tileIdle(x, 2) && tileIdle(x, 3)) << describe(x, QStringLiteral("live-two-tiles"));
        EXPECT_EQ(sim.log().count(QStringLiteral("live open ch=0")), 1) << "the first channel is not opened again";
        x.grab().save(outputDir() + QStringLiteral("/live-page-playing.png"));

        // A double click on the playing channel maximises its tile on the
        // main stream; the next one restores it on the sub stream.
        const int mainBefore = opens(sim, 1, 0), subBefore = opens(sim, 1, 1);
        doubleClick(x, 150, secondRow);
        EXPECT_TRUE(QTest::qWaitFor([&] { return opens(sim, 1, 0) > mainBefore; }, kWaitMs)) << sim.log().toStdString();
        // The one tile covers the grid: the bottom-left tile's place shows it.
        EXPECT_TRUE(x.waitFor([&](const QList<XServer::Window>&) { return showsPicture(x, inTile(2)); }, kWaitMs))
            << describe(x, QStringLiteral("live-maximised"));
        x.grab().save(outputDir() + QStringLiteral("/live-page-maximised.png"));
        doubleClick(x, 150, secondRow);
        EXPECT_TRUE(QTest::qWaitFor([&] { return opens(sim, 1, 1) > subBefore; }, kWaitMs)) << sim.log().toStdString();
        EXPECT_TRUE(x.waitFor([&](const QList<XServer::Window>&) {
            return tileIdle(x, 2) && showsPicture(x, inTile(0)) && showsPicture(x, inTile(1));
        }, kWaitMs)) << describe(x, QStringLiteral("live-restored-layout"));

        // The second tile selected, its sound switched on in the volume panel.
        x.click(inTile(1));
        EXPECT_TRUE(x.waitFor([&](const QList<XServer::Window>&) { return selectionFramePixels(x.grab(), 1) > 200; },
                              kWaitMs))
            << describe(x, QStringLiteral("live-second-selected"));
        const QImage soundOff = x.grab();
        x.click(soundButton);
        // The volume panel opens below the control bar, its switch first.
        const QRect panel(266, 738, 260, 32);
        const QPoint panelSwitch(284, 754);
        EXPECT_TRUE(x.waitFor([&](const QList<XServer::Window>&) {
            return x.grab().copy(panel) != soundOff.copy(panel);
        }, kWaitMs)) << describe(x, QStringLiteral("live-volume-panel"));
        x.grab().save(outputDir() + QStringLiteral("/live-page-volume.png"));
        const QImage panelOff = x.grab();
        x.click(panelSwitch);
        EXPECT_TRUE(x.waitFor([&](const QList<XServer::Window>&) {
            return x.grab().copy(QRect(soundButton - QPoint(14, 14), QSize(28, 28))) !=
                   panelOff.copy(QRect(soundButton - QPoint(14, 14), QSize(28, 28)));
        }, kWaitMs)) << describe(x, QStringLiteral("live-sound-on"));
        EXPECT_TRUE(QTest::qWaitFor(
            [&] { return run.output().contains(QStringLiteral("\"Analog 2_Recorder 1\" opensound")); }, kWaitMs));
        x.grab().save(outputDir() + QStringLiteral("/live-page-sound-on.png"));
        saveOutput(run, QStringLiteral("live-page-first-run"));

        // Quit with the confirmation: the status file holds the page.
        x.close(mainWindow(x).id);
        pressInFrame(x, kConfirmFrame, "Return");
        ASSERT_TRUE(run.waitFinished(60000)) << run.output().toStdString();
    }
    // The ids the client gave the recorder's first two channels at its login.
    const QString ids = runTool(QStringLiteral("sqlcipher"),
                                {f.appDir() + QStringLiteral("/sqldatabase/base.db"),
                                 QStringLiteral("PRAGMA key='%1'; SELECT ID FROM TGroupChannel ORDER BY NO LIMIT 2;")
                                     .arg(sqlKey())});
    QStringList channelIds;
    for (const QString& line : ids.split(QLatin1Char('\n'), Qt::SkipEmptyParts))
        if (QRegularExpression(QStringLiteral("^\\d+$")).match(line.trimmed()).hasMatch())
            channelIds << line.trimmed();
    ASSERT_EQ(channelIds.size(), 2) << ids.toStdString();

    // The administrator's own file (each account keeps its grid).
    const QString status = f.appDir() + QStringLiteral("/statusConfig_admin.ini");
    // The main window's maximised and active flags are the window system's
    // to give (none runs here): either form of a bool is right.
    const QRegularExpression expected(
        QStringLiteral("^size=1\n"
                       "isMainWindow=true isFullScreen=(true|false) isCurWindow=(true|false) maxTabIndex=1 "
                       "view_status\\\\size=1\n"
                       "geometry True\n"
                       "isCurView=true viewType=1 order=0 mainview_status\\\\size=1 Emap_status\\\\size=0\n"
                       "isFullScreen=false screenIndex=1 screenBeginIndex=0 isScreenEnlarge=0 autoSwitchInterval=0 "
                       "autoSwitchIndependent=0 autoSwitchIsOn=0 stream_status\\\\size=2\n"
                       "videoIndex=0 groupChannelID=%1 isCurSelected=0 isSoundOn=0\n"
                       "videoIndex=1 groupChannelID=%2 isCurSelected=1 isSoundOn=1$")
            .arg(channelIds.at(0), channelIds.at(1)));
    const QString saved = statusEntries(status);
    EXPECT_TRUE(expected.match(saved).hasMatch()) << saved.toStdString();

    // The next start ("log in now" is no automatic login: the dialog) brings
    // both channels back in their tiles, the second selected with its sound.
    const int firstOpens = sim.log().count(QStringLiteral("live open ch=0"));
    const int secondOpens = sim.log().count(QStringLiteral("live open ch=1"));
    ClientRun again(f, &x);
    again.setEnv(QStringLiteral("ZT_TIME_SCALE"), QStringLiteral("1"));
    ASSERT_NO_FATAL_FAILURE(startAndLogIn(x, again));
    EXPECT_TRUE(QTest::qWaitFor([&] {
        return sim.log().count(QStringLiteral("live open ch=0")) > firstOpens &&
               sim.log().count(QStringLiteral("live open ch=1")) > secondOpens;
    }, 60000)) << sim.log().toStdString();
    EXPECT_TRUE(x.waitFor([&](const QList<XServer::Window>&) {
        return showsPicture(x, inTile(0)) && showsPicture(x, inTile(1)) && tileIdle(x, 2) && tileIdle(x, 3);
    }, kWaitMs)) << describe(x, QStringLiteral("live-restored"));
    EXPECT_TRUE(x.waitFor([&](const QList<XServer::Window>&) {
        const QImage shot = x.grab();
        return selectionFramePixels(shot, 1) > 200 && selectionFramePixels(shot, 0) < 50;
    }, kWaitMs)) << describe(x, QStringLiteral("live-restored-selection"));
    // The selected tile's sound is on again, the other's stays off.
    EXPECT_TRUE(QTest::qWaitFor(
        [&] { return again.output().contains(QStringLiteral("\"Analog 2_Recorder 1\" opensound")); }, kWaitMs))
        << again.output().right(3000).toStdString();
    EXPECT_FALSE(again.output().contains(QStringLiteral("\"Analog 1_Recorder 1\" opensound")));
    x.grab().save(outputDir() + QStringLiteral("/live-page-restored.png"));
    x.close(mainWindow(x).id);
    pressInFrame(x, kConfirmFrame, "Return");
    EXPECT_TRUE(again.waitFinished(60000));
    saveOutput(again, QStringLiteral("live-page-second-run"));
    // What the second run restored is what it saves again.
    const QString savedAgain = statusEntries(status);
    EXPECT_TRUE(expected.match(savedAgain).hasMatch()) << savedAgain.toStdString();
}

// --- device management end to end: the add dialog adds the simulator's
// recorder, its row goes online and into "base.db", and the live tree plays
// its channel ---

TEST(ProgramDeviceManagement, TheAddDialogAddsARecorderThatGoesOnlineIsStoredAndPlays)
{
    ASSERT_TRUE(simulatorBuilt()) << simulatorMissing();
    AppFolder f(QStringLiteral("device management"));
    ASSERT_TRUE(f.ok());
    const QString devicePassword = QStringLiteral("Dm-e2e-4417x");
    QTemporaryDir params;
    SimRun sim(devicePassword, 1, {QStringLiteral("--param-records"), params.path()});
    ASSERT_TRUE(sim.listening()) << sim.log().toStdString();
    XServer x;
    ClientRun run(f, &x);
    ASSERT_NO_FATAL_FAILURE(startAndRegister(x, run));

    // Home tab, then its "Device" tile: the device table, empty.
    const QPoint homeTab(217, 28), deviceTile(homeTileX(6), 505), addButton(1172, 120);
    // The home page's tiles: the Device tile's blue.
    auto homeShown = [&] {
        const QColor c = x.grab().pixelColor(deviceTile + QPoint(0, 30));
        return c.blue() > 120 && c.red() < 90;
    };
    ASSERT_TRUE(x.waitFor([&](const QList<XServer::Window>&) {
        x.click(homeTab);
        QThread::msleep(500);
        return homeShown();
    }, kWaitMs)) << describe(x, QStringLiteral("home-page"));
    const QSize dialog(470, 470);
    ASSERT_TRUE(x.waitFor([&](const QList<XServer::Window>&) {
        if (hasWindow(x, dialog))
            return true;
        x.click(homeShown() ? deviceTile : addButton);
        QThread::msleep(500);
        return hasWindow(x, dialog);
    }, kWaitMs)) << describe(x, QStringLiteral("add-dialog"));
    // The dialog opens in the name box: name, (login mode), address,
    // (protocol), port, user, password.
    ASSERT_TRUE(x.waitForFocus(x.windowOfSize(dialog).id, kWaitMs));
    x.type(QStringLiteral("Spare"));
    x.key("Tab");
    x.key("Tab");
    x.type(QStringLiteral("127.0.0.1"));
    x.key("Tab");
    x.key("Tab");
    x.type(QString::number(sim.port()));
    x.key("Tab");
    x.type(QStringLiteral("admin"));
    x.key("Tab");
    x.type(devicePassword);
    QThread::msleep(300);
    x.grab().save(outputDir() + QStringLiteral("/device-add-dialog.png"));
    const QRect d = x.windowOfSize(dialog).geometry;
    x.click(d.topLeft() + QPoint(137, 430));
    ASSERT_TRUE(x.waitFor([&](const QList<XServer::Window>&) { return !hasWindow(x, dialog); }, kWaitMs))
        << describe(x, QStringLiteral("add-dialog-stays"));

    // The row turns online: the status cell's green dot.
    const QPoint statusDot(599, 173);
    EXPECT_TRUE(x.waitFor([&](const QList<XServer::Window>&) {
        const QColor c = x.grab().pixelColor(statusDot);
        return c.green() > 150 && c.red() < 120;
    }, 60000)) << describe(x, QStringLiteral("device-row-online"));
    x.grab().save(outputDir() + QStringLiteral("/device-table-online.png"));


    // "base.db": the row (the password not in clear), its own group under
    // the top group and its four channels named after it.
    const QString base = f.appDir() + QStringLiteral("/sqldatabase/base.db");
    QString rows;
    EXPECT_TRUE(waitPaced([&] {
        rows = runTool(QStringLiteral("sqlcipher"),
                       {base, QStringLiteral("PRAGMA key='%1'; SELECT d.Name, d.Address, d.Port, d.ChannelNum, g.Name, "
                                             "g.parentID FROM TDevice d JOIN TGroup g ON g.ID = d.GroupID; "
                                             "SELECT Name, NO FROM TGroupChannel ORDER BY NO;")
                                  .arg(sqlKey())});
        return rows.contains(QStringLiteral("IP Camera 4_Spare|3"));
    }, kWaitMs)) << rows.toStdString();
    EXPECT_TRUE(rows.contains(QStringLiteral("Spare|127.0.0.1|%1|4|Spare|1").arg(sim.port()))) << rows.toStdString();
    for (int i = 0; i < 4; ++i)
        EXPECT_TRUE(rows.contains(QStringLiteral("IP Camera %1_Spare|%2").arg(i + 1).arg(i))) << rows.toStdString();
    const QString secrets = runTool(QStringLiteral("sqlcipher"),
                                    {base, QStringLiteral("PRAGMA key='%1'; SELECT User, Password FROM TDevice;").arg(sqlKey())});
    EXPECT_FALSE(secrets.isEmpty());
    EXPECT_FALSE(secrets.contains(devicePassword)) << "the password is stored encrypted";

    // The row's remote settings button opens the web window on the
    // recorder's own page (it logged in over its HTTP API), logged in by the
    // cookies of the program's login; a second press keeps the one window.
    const QPoint settingsButton(1137, 174);
    const QSize remoteWindow(964, 768);
    const int logBefore = sim.log().size();
    x.click(settingsButton);
    ASSERT_TRUE(x.waitFor([&](const QList<XServer::Window>&) { return hasWindow(x, remoteWindow); }, kWaitMs))
        << describe(x, QStringLiteral("remote-settings-window"));
    EXPECT_TRUE(QTest::qWaitFor([&] {
        return sim.log().mid(logBefore).contains(QStringLiteral("own web page, cookies: "));
    }, kWaitMs)) << sim.log().right(2000).toStdString();
    const QString pageLine = sim.log().mid(logBefore).section(QStringLiteral("own web page, cookies: "), 1).section(QLatin1Char('\n'), 0, 0);
    EXPECT_TRUE(pageLine.endsWith(QStringLiteral(", logged in"))) << pageLine.toStdString();
    x.grab().save(outputDir() + QStringLiteral("/remote-settings-own-page.png"));
    x.click(settingsButton);
    QThread::msleep(500);
    int windows = 0;
    for (const XServer::Window& w : x.windows())
        windows += w.geometry.size() == remoteWindow;
    EXPECT_EQ(windows, 1) << "one remote settings window at a time";
    // The operation log holds the parameter settings entry (type 4, manner 5).
    QString logRows;
    EXPECT_TRUE(waitPaced([&] {
        logRows = runTool(QStringLiteral("sqlite3"),
                          {f.appDir() + QStringLiteral("/sqldatabase/Alarm.db"),
                           QStringLiteral("SELECT count(*) FROM TOperationLog WHERE LogType=4 AND Content=5 AND "
                                          "DeviceName='Spare';")});
        return logRows.trimmed().toInt() >= 1;
    }, kWaitMs)) << logRows.toStdString();
    // The recorder's motion records as the device keeps them.
    EXPECT_TRUE(QFile::exists(params.path() + QStringLiteral("/sim1/516/0.bin")));
    x.close(x.windowOfSize(remoteWindow).id);
    EXPECT_TRUE(x.waitFor([&](const QList<XServer::Window>&) { return !hasWindow(x, remoteWindow); }, kWaitMs));

    // The live tab (after the home and device tabs): the tree holds the
    // recorder, a double click plays its first channel.
    const QPoint liveTab(336, 28);
    x.click(liveTab);
    const QList<int> channels = channelRowsOfTheTree(x, QStringLiteral("device-added-live-tree"));
    ASSERT_GE(channels.size(), 4) << describe(x, QStringLiteral("device-added-tree-rows"));
    const bool opened = playFirstChannel(x, channels, sim);
    saveOutput(run, QStringLiteral("device-management"));
    ASSERT_TRUE(opened) << sim.log().toStdString();
    const QPoint firstTile(300 + (x.size().width() - 320) / 4, 120 + (x.size().height() - 300) / 4);
    EXPECT_TRUE(x.waitFor([&](const QList<XServer::Window>&) { return showsPicture(x, firstTile); }, kWaitMs))
        << describe(x, QStringLiteral("device-added-tile"));
    x.grab().save(outputDir() + QStringLiteral("/device-added-playing.png"));

    x.close(mainWindow(x).id);
    pressInFrame(x, kConfirmFrame, "Return");
    EXPECT_TRUE(run.waitFinished(60000));
    EXPECT_FALSE(run.output().contains(devicePassword)) << "the device password is never logged";
}

// --- the device list: a recorder imported from a file goes online; the list
// exported (read by xmllint), the recorder deleted and the file imported
// again gives the same rows, and the recorder logs in with the account the
// file carried ---

namespace {

QString windowTitled(const XServer& x, const QString& title)
{
    for (const auto& w : x.windows())
        if (w.title == title)
            return title;
    return QString();
}

// Opens the file dialog by its button, types the path and takes it.
::testing::AssertionResult chooseFile(XServer& x, const QPoint& button, const QString& title, const QString& path)
{
    const bool shown = x.waitFor([&](const QList<XServer::Window>&) {
        if (!windowTitled(x, title).isEmpty())
            return true;
        x.click(button);
        QThread::msleep(700);
        return !windowTitled(x, title).isEmpty();
    }, kWaitMs);
    if (!shown)
        return ::testing::AssertionFailure() << "no \"" << title.toStdString() << "\" dialog; "
                                             << describe(x, QStringLiteral("file-dialog-") + title);
    unsigned long id = 0;
    for (const auto& w : x.windows())
        if (w.title == title)
            id = w.id;
    if (!x.waitForFocus(id, kWaitMs))
        return ::testing::AssertionFailure() << "the file dialog never took the keyboard";
    QThread::msleep(300);
    x.type(path);
    x.key("Return");
    if (!x.waitFor([&](const QList<XServer::Window>&) { return windowTitled(x, title).isEmpty(); }, kWaitMs))
        return ::testing::AssertionFailure() << "the file dialog stays; " << describe(x, QStringLiteral("file-dialog-stays"));
    return ::testing::AssertionSuccess();
}

} // namespace

TEST(ProgramDeviceManagement, TheListExportedDeletedAndImportedComesBackAndLogsIn)
{
    ASSERT_TRUE(simulatorBuilt()) << simulatorMissing();
    AppFolder f(QStringLiteral("device list"));
    ASSERT_TRUE(f.ok());
    const QString devicePassword = QStringLiteral("Dl-e2e-5521x");
    SimRun sim(devicePassword, 1);
    ASSERT_TRUE(sim.listening()) << sim.log().toStdString();
    QTemporaryDir files;
    const QString seed = files.filePath(QStringLiteral("seed.xml")), exported = files.filePath(QStringLiteral("list.xml"));
    {
        QFile out(seed);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        QString body = QStringLiteral("<tree>\n<Devices DeviceName=\"Yard\" IP=\"127.0.0.1\" MediaPort=\"%1\" ChannelNum=\"4\""
                                      " Protocol=\"0\" m_nLoginType=\"0\" nID=\"7\" GroupID=\"70\" encode=\"0\""
                                      " UserName=\"admin\" Password=\"%2\"/>\n<Groups GroupName=\"Yard\" ID=\"70\" ParentID=\"1\"/>\n")
                           .arg(sim.port())
                           .arg(devicePassword);
        for (int i = 0; i < 4; ++i)
            body += QStringLiteral("<Channels ID=\"%1\" GroupID=\"70\" DeviceID=\"7\" ChannelName=\"Yard %2\" number=\"%3\""
                                   " StreamType=\"1\"/>\n").arg(700 + i).arg(i + 1).arg(i);
        out.write((body + QStringLiteral("</tree>\n")).toUtf8());
    }
    XServer x;
    ClientRun run(f, &x);
    ASSERT_NO_FATAL_FAILURE(startAndRegister(x, run));

    const QPoint homeTab(217, 28), deviceTile(homeTileX(6), 505);
    const QPoint exportButton(1053, 120), importButton(1113, 120), deleteRowButton(1167, 174);
    auto homeShown = [&] {
        const QColor c = x.grab().pixelColor(deviceTile + QPoint(0, 30));
        return c.blue() > 120 && c.red() < 90;
    };
    ASSERT_TRUE(x.waitFor([&](const QList<XServer::Window>&) {
        x.click(homeTab);
        QThread::msleep(500);
        return homeShown();
    }, kWaitMs)) << describe(x, QStringLiteral("list-home-page"));
    const QRect listPage(0, 60, x.size().width(), 600);
    const QImage homePage = x.grab().copy(listPage);
    x.click(deviceTile);
    EXPECT_TRUE(waitRedrawn(x, listPage, homePage)) << describe(x, QStringLiteral("list-device-table"));
    x.grab().save(outputDir() + QStringLiteral("/device-list-table.png"));
    ASSERT_TRUE(chooseFile(x, importButton, QStringLiteral("Open"), seed));

    const QPoint statusDot(599, 173);
    auto online = [&] {
        return x.waitFor([&](const QList<XServer::Window>&) {
            const QColor c = x.grab().pixelColor(statusDot);
            return c.green() > 150 && c.red() < 120;
        }, 60000);
    };
    ASSERT_TRUE(online()) << describe(x, QStringLiteral("imported-row-online"));
    const QString base = f.appDir() + QStringLiteral("/sqldatabase/base.db");
    auto dump = [&] {
        return runTool(QStringLiteral("sqlcipher"),
                       {base, QStringLiteral("PRAGMA key='%1';"
                                             "SELECT d.Name, d.Address, d.Port, d.User, d.Password, d.ChannelNum, d.FactoryType,"
                                             " d.LoginType, g.Name, g.parentID FROM TDevice d JOIN TGroup g ON g.ID = d.GroupID;"
                                             "SELECT g.Name, coalesce(p.Name, '-') FROM TGroup g LEFT JOIN TGroup p ON p.ID = g.parentID ORDER BY 1;"
                                             "SELECT c.Name, g.Name, d.Name, c.NO, c.StreamType FROM TGroupChannel c JOIN TGroup g ON"
                                             " g.ID = c.GroupID JOIN TDevice d ON d.ID = c.DeviceID ORDER BY 1;")
                                  .arg(sqlKey())})
            .trimmed();
    };
    QString before;
    EXPECT_TRUE(QTest::qWaitFor([&] {
        before = dump();
        return before.contains(QStringLiteral("Yard 4|Yard|Yard|3|1"));
    }, kWaitMs)) << before.toStdString();

    ASSERT_TRUE(chooseFile(x, exportButton, QStringLiteral("Save As"), exported));
    ASSERT_TRUE(QTest::qWaitFor([&] { return QFile::exists(exported); }, kWaitMs));
    int rc = -1;
    runTool(QStringLiteral("xmllint"), {QStringLiteral("--noout"), exported}, &rc);
    EXPECT_EQ(rc, 0);
    const struct {
        const char* xpath;
        const char* expected;
    } counts[] = {{"count(/tree/Devices)", "1"}, {"count(/tree/Channels)", "4"}, {"count(/tree/Groups[@ParentID='1'])", "1"}};
    for (const auto& c : counts)
        EXPECT_EQ(runTool(QStringLiteral("xmllint"), {QStringLiteral("--xpath"), QLatin1String(c.xpath), exported}).trimmed(),
                  QLatin1String(c.expected));
    QFile text(exported);
    ASSERT_TRUE(text.open(QIODevice::ReadOnly));
    EXPECT_FALSE(text.readAll().contains(devicePassword.toUtf8())) << "the password is enciphered";
    EXPECT_EQ(mode(exported), 0600);

    // The row's delete button, confirmed: the recorder and its rows go.
    x.click(deleteRowButton);
    pressInFrame(x, kConfirmFrame, "Return");
    auto devices = [&] {
        return runTool(QStringLiteral("sqlcipher"),
                       {base, QStringLiteral("PRAGMA key='%1'; SELECT count(*) FROM TDevice; SELECT count(*) FROM TGroupChannel;")
                                  .arg(sqlKey())})
            .trimmed();
    };
    EXPECT_TRUE(QTest::qWaitFor([&] { return devices().endsWith(QStringLiteral("\n0\n0")) || devices() == QStringLiteral("0\n0"); },
                                kWaitMs))
        << devices().toStdString() << describe(x, QStringLiteral("device-list-deleted"));
    EXPECT_TRUE(x.waitFor([&](const QList<XServer::Window>&) {
        const QColor c = x.grab().pixelColor(statusDot);
        return !(c.green() > 150 && c.red() < 120);
    }, kWaitMs)) << describe(x, QStringLiteral("device-list-row-stays"));

    // The export imported: the same rows, and the recorder logs in with the
    // account only the file held.
    ASSERT_TRUE(chooseFile(x, importButton, QStringLiteral("Open"), exported));
    EXPECT_TRUE(online()) << describe(x, QStringLiteral("reimported-row-online"));
    QString after;
    EXPECT_TRUE(QTest::qWaitFor([&] {
        after = dump();
        return after == before;
    }, kWaitMs)) << after.toStdString() << "\n----\n" << before.toStdString();
    x.grab().save(outputDir() + QStringLiteral("/device-list-reimported.png"));
    saveOutput(run, QStringLiteral("device-list"));
    x.close(mainWindow(x).id);
    pressInFrame(x, kConfirmFrame, "Return");
    EXPECT_TRUE(run.waitFinished(60000));
    EXPECT_FALSE(run.output().contains(devicePassword)) << "the device password is never logged";
}

// --- an ONVIF camera added by hand: protocol ONVIF in the add dialog, the row
// online, its one channel in the live tree, a double click plays it, motion
// reaches the device object as a motion alarm, and the close logs the camera
// out and releases the ONVIF SDK once ---

namespace {

// tools/onvifsim with H.264 main and sub profiles on a free port; commands
// through its stdin, its request log in a folder of its own.
class OnvifSimRun
{
public:
    // config: the simulator's own (%PORT% names its port), else two H.264
    // profiles; launcher: a
    // command it is started through (a network namespace's "ip netns exec").
    explicit OnvifSimRun(QString config = QString(), const QStringList& launcher = {})
    {
        m_dir = outputDir() + QStringLiteral("/onvifsim");
        QDir(m_dir).removeRecursively();
        QDir().mkpath(m_dir);
        m_port = freePort();
        const QString src = qEnvironmentVariable("ZT_TEST_SOURCE_DIR");
        const QString cache = qEnvironmentVariable("ZT_TEST_CACHE_DIR", QDir::tempPath());
        config.replace(QStringLiteral("%PORT%"), QString::number(m_port));
        if (config.isEmpty())
            config = QStringLiteral(R"({"profiles": 2, "gst": ["h264", "h264slices"], )"
                                    R"("stream_paths": ["h264", "h264slices"], "gst_seconds": 300, "cache": "%1"})")
                         .arg(cache);
        m_sim.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        const QStringList args{src + QStringLiteral("/tools/onvifsim/onvifsim.py"), QStringLiteral("--port"),
                               QString::number(m_port), QStringLiteral("--record"), m_dir, QStringLiteral("--config"), config};
        if (launcher.isEmpty())
            m_sim.start(QStringLiteral("/usr/bin/python3"), args);
        else
            m_sim.start(launcher.first(), launcher.mid(1) + QStringList{QStringLiteral("/usr/bin/python3")} + args);
    }
    ~OnvifSimRun()
    {
        m_sim.closeWriteChannel();
        if (!m_sim.waitForFinished(5000))
            m_sim.kill();
        m_sim.waitForFinished(5000);
    }
    quint16 port() const { return m_port; }
    bool ready()
    {
        return QTest::qWaitFor([&] { return m_sim.canReadLine() && m_sim.readLine().startsWith("READY"); }, 60000);
    }
    void command(const QByteArray& json)
    {
        m_sim.write(json + '\n');
        m_sim.waitForBytesWritten(5000);
    }
    // The SOAP operations the camera was asked for, in order.
    QStringList ops() const
    {
        QStringList out;
        for (const QJsonObject& o : entries())
            out << o.value(QStringLiteral("op")).toString();
        return out;
    }
    // Everything the simulator logged, in order.
    QList<QJsonObject> entries() const
    {
        QList<QJsonObject> out;
        QFile f(m_dir + QStringLiteral("/requests.jsonl"));
        if (!f.open(QIODevice::ReadOnly))
            return out;
        while (!f.atEnd())
            out << QJsonDocument::fromJson(f.readLine()).object();
        return out;
    }

private:
    QProcess m_sim;
    QString m_dir;
    quint16 m_port = 0;
};

} // namespace

// --- a hostile host on the network: the ONVIF online check of an open
// device management page (it has an ONVIF camera) is answered with one datagram of 58 KiB whose elements
// nest 11 600 levels behind an unknown "<!" node; the client lives on and
// searches again. Client and simulator run in a network namespace of the
// test's own (its lo with multicast, as the search's probes need) ---

namespace {

bool ipCommand(const QStringList& args, QString* out = nullptr)
{
    QProcess p;
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(QStringLiteral("ip"), args);
    const bool ran = p.waitForFinished(20000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
    if (out)
        *out = QString::fromLocal8Bit(p.readAll());
    return ran;
}

// A named network namespace for one test, deleted at its end.
struct TestNetns {
    QString name = QStringLiteral("zt-deepxml-%1").arg(QCoreApplication::applicationPid());
    QString error;
    TestNetns()
    {
        ipCommand({QStringLiteral("netns"), QStringLiteral("delete"), name});
        if (!ipCommand({QStringLiteral("netns"), QStringLiteral("add"), name}, &error))
            return;
        error.clear();
        for (const QString& cmd : {QStringLiteral("link set lo up"), QStringLiteral("link set lo multicast on"),
                                   QStringLiteral("addr add 10.10.0.1/24 dev lo"),
                                   QStringLiteral("route add 224.0.0.0/4 dev lo")})
            if (!ipCommand(QStringList{QStringLiteral("-n"), name} + cmd.split(QLatin1Char(' ')), &error)) {
                error = cmd + QStringLiteral(": ") + error;
                return;
            }
    }
    ~TestNetns() { ipCommand({QStringLiteral("netns"), QStringLiteral("delete"), name}); }
    QStringList exec() const { return {QStringLiteral("ip"), QStringLiteral("netns"), QStringLiteral("exec"), name}; }
};

} // namespace

TEST(ProgramDeviceManagement, ADeepDiscoveryAnswerFromAnyHostLeavesTheClientSearching)
{
    TestNetns ns;
    if (!ns.error.isEmpty())
        GTEST_SKIP() << "no network namespace of our own here: " << ns.error.toStdString();
    AppFolder f(QStringLiteral("deep discovery"));
    ASSERT_TRUE(f.ok());
    // Every probe is answered by the camera and, a moment later, by the hostile host.
    OnvifSimRun sim(QStringLiteral(R"({"discovery": {"matches": [
        {"xaddrs": "http://127.0.0.1:%PORT%/onvif/device_service", "endpoint": "urn:uuid:a-000000000007"},
        {"xaddrs": "http://10.10.0.8/onvif/device_service", "endpoint": "urn:uuid:a-000000000008", "delay": 0.2,
         "deep": 11600, "deep_lead": "<!x[>", "deep_open_only": true}]}})"),
                    ns.exec());
    ASSERT_TRUE(sim.ready()) << "the ONVIF simulator did not start";
    XServer x;
    ClientRun run(f, &x);
    run.setLauncher(ns.exec());
    // The online check of ONVIF cameras searches every 30 s: every 3 s here.
    run.setEnv(QStringLiteral("ZT_TIME_SCALE"), QStringLiteral("10"));
    ASSERT_NO_FATAL_FAILURE(startAndRegister(x, run));
    // The camera added on the device management page, online: the check runs
    // while the page is open.
    ASSERT_NO_FATAL_FAILURE(addOnvifCamera(x, sim.port(), QStringLiteral("deep")));

    auto sent = [&](bool deep) {
        int n = 0;
        for (const QJsonObject& o : sim.entries())
            if (o.value(QStringLiteral("op")).toString() == QLatin1String("ProbeMatchesSent") &&
                (o.value(QStringLiteral("deep")).toInt() > 0) == deep)
                ++n;
        return n;
    };
    auto probes = [&] {
        int n = 0;
        for (const QJsonObject& o : sim.entries())
            if (o.value(QStringLiteral("probe")).toBool())
                ++n;
        return n;
    };
    ASSERT_TRUE(QTest::qWaitFor([&] { return sent(true) >= 1 || !run.running(); }, 60000))
        << "no search reached the simulator; " << describe(x, QStringLiteral("deep-no-probe"));
    for (const QJsonObject& o : sim.entries())
        if (o.value(QStringLiteral("deep")).toInt() > 0) {
            EXPECT_GT(o.value(QStringLiteral("bytes")).toInt(), 58000) << "the whole answer in one datagram";
            break;
        }
    // The search goes on: probes after the deep answer, each answered again,
    // and the camera found by them stays online.
    const int before = probes();
    EXPECT_TRUE(QTest::qWaitFor([&] { return (probes() >= before + 2 && sent(true) >= 2) || !run.running(); }, 60000))
        << "probes " << probes() << " after " << before;
    ASSERT_TRUE(run.running()) << "the client ended: " << run.output().right(4000).toStdString();
    const QColor dot = x.grab().pixelColor(QPoint(599, 173));
    EXPECT_TRUE(dot.green() > 150 && dot.red() < 120) << describe(x, QStringLiteral("deep-camera-offline"));
    EXPECT_FALSE(run.output().contains(QStringLiteral("AddressSanitizer"))) << run.output().right(4000).toStdString();
    x.grab().save(outputDir() + QStringLiteral("/deep-discovery-searching.png"));
    run.kill();
}

TEST(ProgramOnvifCamera, AddedWithProtocolOnvifGoesOnlinePlaysReportsMotionAndReleasesTheSdkOnce)
{
    AppFolder f(QStringLiteral("onvif camera"));
    ASSERT_TRUE(f.ok());
    OnvifSimRun sim;
    ASSERT_TRUE(sim.ready()) << "the ONVIF simulator did not start";
    XServer x;
    ClientRun run(f, &x);
    run.setEnv(QStringLiteral("ZT_TIME_SCALE"), QStringLiteral("10"));
    ASSERT_NO_FATAL_FAILURE(startAndRegister(x, run));

    ASSERT_NO_FATAL_FAILURE(addOnvifCamera(x, sim.port(), QStringLiteral("onvif")));

    // The live tree: the camera's group and its one channel; a double click
    // on the channel opens the stream (the camera is asked for its address).
    const QPoint liveTab(336, 28);
    x.click(liveTab);
    // Root, the camera's group, its channel: the group opens on a double click.
    auto three = [](const QImage& shot) { return textRows(shot, 20, 230, 135, 600).size() >= 3; };
    QList<int> rows = settledTreeRows(x, three, 3000);
    for (int i = 0; i < 8 && rows.size() < 3; ++i) {
        if (!rows.isEmpty())
            doubleClick(x, rows.size() == 1 ? 65 : 85, rows.last());
        rows = settledTreeRows(x, three, 3000, rows);
    }
    x.grab().save(outputDir() + QStringLiteral("/onvif-live-tree.png"));
    ASSERT_EQ(rows.size(), 3) << describe(x, QStringLiteral("onvif-tree-rows"));
    const QPoint firstTile(300 + (x.size().width() - 320) / 4, 120 + (x.size().height() - 300) / 4);
    bool playing = false;
    for (int i = 0; i < 6 && !playing; ++i) {
        doubleClick(x, 150, rows.last());
        playing = x.waitFor([&](const QList<XServer::Window>&) { return showsPicture(x, firstTile); }, 10000);
    }
    EXPECT_TRUE(playing) << describe(x, QStringLiteral("onvif-tile"));
    EXPECT_TRUE(sim.ops().contains(QStringLiteral("GetStreamUri"))) << sim.ops().join(QLatin1Char(' ')).toStdString();
    x.grab().save(outputDir() + QStringLiteral("/onvif-playing.png"));

    // Motion reaches the device object as a motion alarm of the channel.
    sim.command(R"({"motion": true})");
    EXPECT_TRUE(QTest::qWaitFor([&] { return run.output().contains(QStringLiteral("onvif alarm: MsgMotionAlarm")); },
                                kWaitMs))
        << run.output().toStdString();
    x.grab().save(outputDir() + QStringLiteral("/onvif-motion.png"));
    sim.command(R"({"motion": false})");

    x.close(mainWindow(x).id);
    pressInFrame(x, kConfirmFrame, "Return");
    EXPECT_TRUE(run.waitFinished(60000));
    saveOutput(run, QStringLiteral("onvif-camera"));
    EXPECT_EQ(run.count(QStringLiteral("onvif lib release!")), 1) << run.output().toStdString();
    // The close logs the camera out: its event subscription ends.
    EXPECT_TRUE(QTest::qWaitFor([&] { return sim.ops().contains(QStringLiteral("Unsubscribe")); }, 10000))
        << sim.ops().join(QLatin1Char(' ')).toStdString();
}

// The way out with the devices that made it hard: an ONVIF camera of another
// maker (it does not answer the maker's ability request) and a recorder that
// never answers a parameter query, at the real time scale (the network
// SDK's 25 s per query). The close ends within the shutdown bound, with no
// crash or sanitizer report, and the SDKs are released once, after the last
// device object went.
TEST(ProgramExits, EndsInTimeWithAForeignOnvifCameraAndARecorderThatNeverAnswers)
{
    ASSERT_TRUE(simulatorBuilt()) << simulatorMissing();
    AppFolder f(QStringLiteral("exit devices"));
    ASSERT_TRUE(f.ok());
    // A camera of another maker: no HTTP API of the maker's (404).
    OnvifSimRun onvif(QStringLiteral(R"({"profiles": 2, "gst": ["h264", "h264slices"], )"
                                     R"("stream_paths": ["h264", "h264slices"], "gst_seconds": 300, "cache": "%1", )"
                                     R"("http_api": null})")
                          .arg(qEnvironmentVariable("ZT_TEST_CACHE_DIR", QDir::tempPath())));
    ASSERT_TRUE(onvif.ready()) << "the ONVIF simulator did not start";
    SimRun sim(QStringLiteral("123456"), 1, {QStringLiteral("--params-silent-device"), QStringLiteral("1")});
    ASSERT_TRUE(sim.listening());
    const QString db = f.appDir() + QStringLiteral("/exit-index.db");
    const QString folder = f.appDir() + QStringLiteral("/exit-records");
    ASSERT_TRUE(demoLocalRecording(f, sim.port(), db, folder));
    XServer x;
    ClientRun run(f, &x);
    ASSERT_NO_FATAL_FAILURE(startAndRegister(x, run));
    ASSERT_NO_FATAL_FAILURE(addOnvifCamera(x, onvif.port(), QStringLiteral("exit-onvif")));
    // The recorder logs in meanwhile and is asked what it never answers (the
    // output is read while waiting: a full pipe would stop the program).
    ASSERT_TRUE(QTest::qWaitFor([&] {
        (void)run.output();
        return sim.log().contains(QLatin1String(" unanswered"));
    }, 60000)) << "the recorder was asked nothing it leaves unanswered";

    x.close(mainWindow(x).id);
    pressInFrame(x, kConfirmFrame, "Return");
    QElapsedTimer closing;
    closing.start();
    // The close screen's 3 s, one shutdown bound (30 s) and the releases.
    const bool ended = run.waitFinished(45000);
    saveOutput(run, QStringLiteral("exit-devices"));
    ASSERT_TRUE(ended) << "the exit took longer than its bound; " << describe(x, QStringLiteral("exit-devices"));
    const QString out = run.output();
    EXPECT_FALSE(run.crashed()) << out.toStdString();
    EXPECT_EQ(run.exitCode(), 0) << out.toStdString();
    EXPECT_FALSE(out.contains(QStringLiteral("AddressSanitizer"))) << out.toStdString();
    EXPECT_FALSE(out.contains(QStringLiteral("device calls still running"))) << out.toStdString();
    EXPECT_EQ(run.count(QStringLiteral("zentor lib release!")), 1) << out.toStdString();
    EXPECT_EQ(run.count(QStringLiteral("onvif lib release!")), 1) << out.toStdString();
    EXPECT_TRUE(onvif.ops().contains(QStringLiteral("api"))) << "the camera was asked the maker's ability request";
    RecordProperty("exit_ms", int(closing.elapsed()));
}

// --- page windows under a window manager: recorders dropped onto grids of 4,
// 9 and 16 tiles leave exactly the chosen layout's tiles, each video surface
// its tile's size; the alarm panel lies whole above the video and closes;
// the live page torn off into a managed window wholly on the screen, docked
// back and switched to, ten times, keeps playing ---

namespace {

// A press and a slow move on the program's screen, then, unless held, the
// release after a rest over the target as a person makes it.
void dragOn(const XServer& x, const QPoint& from, const QPoint& to, const char* rest = "0.4", bool held = false)
{
    QStringList a{QStringLiteral("mousemove"), QString::number(from.x()), QString::number(from.y()),
                  QStringLiteral("sleep"), QStringLiteral("0.3"), QStringLiteral("mousedown"), QStringLiteral("1"),
                  QStringLiteral("sleep"), QStringLiteral("0.3")};
    for (int i = 1; i <= 12; ++i) {
        const QPoint p = from + (to - from) * i / 12;
        a << QStringLiteral("mousemove") << QString::number(p.x()) << QString::number(p.y()) << QStringLiteral("sleep")
          << QStringLiteral("0.08");
    }
    if (!held)
        a << QStringLiteral("sleep") << QString::fromLatin1(rest) << QStringLiteral("mouseup") << QStringLiteral("1");
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("DISPLAY"), x.name());
    p.setProcessEnvironment(env);
    p.start(QStringLiteral("xdotool"), a);
    p.waitForFinished(20000);
}

// A page's tab dragged: the page's picture for the drag takes a while to
// make, so the release comes once the drag runs, which maps that picture
// (400 high) as a window of its own under the pointer; then the rest.
void dragTab(XServer& x, ClientRun& run, const QPoint& from, const QPoint& to)
{
    QSet<unsigned long> before;
    for (const XServer::Window& w : x.windows())
        before << w.id;
    dragOn(x, from, to, nullptr, true);
    x.waitFor([&](const QList<XServer::Window>& ws) {
        run.output();
        for (const XServer::Window& w : ws)
            if (!before.contains(w.id) && w.geometry.height() == 400)
                return true;
        return false;
    }, kWaitMs);
    QThread::msleep(400);
    x.release(to);
}

// The managed window of the program of that size, or 0.
unsigned long managedOfSize(const XServer& x, const QSize& size)
{
    for (unsigned long w : x.managedWindows())
        if (x.onScreen(w).size() == size)
            return w;
    return 0;
}

// The managed windows, for failure messages.
QString managedList(const XServer& x)
{
    QString text = QStringLiteral("managed:");
    for (unsigned long w : x.managedWindows()) {
        const QRect r = x.onScreen(w);
        text += QStringLiteral(" [%1 %2x%3+%4+%5 \"%6\"]")
                    .arg(w, 0, 16).arg(r.width()).arg(r.height()).arg(r.x()).arg(r.y()).arg(x.title(w));
    }
    return text;
}

struct Tile {
    QRect rect;       // in the grid
    QRect onScreen;
    QSize surface;    // the video window inside it
    QList<QSize> drawn; // the player's windows inside the surface
};

struct Grid {
    QRect onScreen;
    QList<Tile> tiles; // the mapped tiles
};

// The live grid of a window through the X window tree: the window whose
// mapped children each hold one mapped video window one pixel inside them.
bool findGrid(const XServer::Node& n, Grid& out)
{
    QList<Tile> tiles;
    for (const XServer::Node& c : n.children) {
        if (!c.viewable)
            continue;
        for (const XServer::Node& s : c.children) {
            if (!s.viewable || s.geometry != QRect(1, 1, c.geometry.width() - 2, c.geometry.height() - 2))
                continue;
            Tile t{c.geometry, c.onScreen, s.geometry.size(), {}};
            for (const XServer::Node& p : s.children)
                if (p.viewable)
                    t.drawn << p.geometry.size();
            tiles << t;
            break;
        }
    }
    if (!tiles.isEmpty()) {
        out.onScreen = n.onScreen;
        out.tiles = tiles;
        return true;
    }
    for (const XServer::Node& c : n.children)
        if (c.viewable && findGrid(c, out))
            return true;
    return false;
}

Grid gridOf(const XServer& x, unsigned long window)
{
    Grid g;
    findGrid(x.tree(window), g);
    return g;
}

bool pictureAt(const QImage& shot, const QPoint& at)
{
    const QColor c = shot.pixelColor(at);
    return c != QColor(18, 27, 35) && qGray(c.rgb()) > 20 && qGray(c.rgb()) < 250;
}

// What is wrong with the grid for a layout of that many tiles with that
// many channels playing, or nothing: exactly the layout's tiles, inside the
// grid, none over another, each video window and what the player drew in it
// of the tile's size, and as many showing a picture as channels play.
QString gridFault(const XServer& x, const Grid& g, int tiles, int playing)
{
    if (g.tiles.size() != tiles)
        return QStringLiteral("%1 tiles, not %2").arg(g.tiles.size()).arg(tiles);
    const QRect inside(QPoint(0, 0), g.onScreen.size());
    int area = 0;
    for (int i = 0; i < g.tiles.size(); ++i) {
        const Tile& t = g.tiles.at(i);
        area += t.rect.width() * t.rect.height();
        if (!inside.contains(t.rect))
            return QStringLiteral("tile at %1,%2 outside the grid").arg(t.rect.x()).arg(t.rect.y());
        for (int j = 0; j < i; ++j)
            if (g.tiles.at(j).rect.intersects(t.rect))
                return QStringLiteral("tiles at %1,%2 and %3,%4 overlap")
                    .arg(t.rect.x()).arg(t.rect.y()).arg(g.tiles.at(j).rect.x()).arg(g.tiles.at(j).rect.y());
        for (const QSize& d : t.drawn)
            if (d != t.surface)
                return QStringLiteral("a %1x%2 picture in a %3x%4 surface")
                    .arg(d.width()).arg(d.height()).arg(t.surface.width()).arg(t.surface.height());
    }
    // The tiles cover the grid but for its one-pixel margin and rounding.
    if (area < (inside.width() - 8) * (inside.height() - 8))
        return QStringLiteral("the tiles cover %1 of %2 pixels").arg(area).arg(inside.width() * inside.height());
    const QImage shot = x.grab();
    int pictures = 0;
    for (const Tile& t : g.tiles)
        pictures += pictureAt(shot, t.onScreen.topLeft() + QPoint(t.rect.width() / 4, t.rect.height() / 4));
    if (pictures != playing)
        return QStringLiteral("%1 tiles show a picture, not %2").arg(pictures).arg(playing);
    return QString();
}

// The program's output is read while the test waits: a full pipe would stop
// the program in its next log line.
::testing::AssertionResult waitGrid(const XServer& x, ClientRun& run, unsigned long window, int tiles, int playing,
                                    const QString& what)
{
    QString fault;
    const bool ok = x.waitFor([&](const QList<XServer::Window>&) {
        run.output();
        fault = gridFault(x, gridOf(x, window), tiles, playing);
        return fault.isEmpty();
    }, kWaitMs);
    if (ok)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << what.toStdString() << ": " << fault.toStdString() << "; "
                                         << describe(x, what);
}

// Pixels of the simulator's test picture (its saturated bars) and of idle
// tiles in a part of the screen.
int videoPixels(const QImage& shot, const QRect& area)
{
    int n = 0;
    for (int y = area.top(); y <= area.bottom(); y += 2)
        for (int x = area.left(); x <= area.right(); x += 2) {
            const QColor c = shot.pixelColor(x, y);
            const int hi = qMax(c.red(), qMax(c.green(), c.blue()));
            const int lo = qMin(c.red(), qMin(c.green(), c.blue()));
            n += (hi > 200 && lo < 60) || c == QColor(18, 27, 35);
        }
    return n;
}

} // namespace

TEST(ProgramPageWindows, DropsLeaveTheLayoutsTilesThePanelLiesAboveTheVideoAndATornOffPageKeepsPlaying)
{
    ASSERT_TRUE(simulatorBuilt()) << simulatorMissing();
    AppFolder f(QStringLiteral("page windows"));
    ASSERT_TRUE(f.ok());
    SimRun sim(QStringLiteral("123456"), 3);
    ASSERT_TRUE(sim.listening()) << sim.log().toStdString();
    QDir().mkpath(f.appDir() + QStringLiteral("/sqldatabase"));
    const QString demo = runTool(qEnvironmentVariable("ZT_APP_DIR") + QStringLiteral("/zt_demo_devices"),
                                 {f.appDir() + QStringLiteral("/zentor.ini"),
                                  f.appDir() + QStringLiteral("/sqldatabase/base.db"),
                                  f.appDir() + QStringLiteral("/base.db"), QString::number(sim.port()),
                                  QStringLiteral("3"), QStringLiteral("admin"), QStringLiteral("123456")});
    ASSERT_TRUE(demo.contains(QStringLiteral("3 device(s) added"))) << demo.toStdString();
    XServer x;
    ASSERT_TRUE(x.startWindowManager()) << "openbox";
    ClientRun run(f, &x);
    ASSERT_TRUE(run.start());
    ASSERT_TRUE(waitWindow(x, kRegisterFrame)) << run.output().toStdString();
    registerAdmin(x, kPassword, true);
    ASSERT_TRUE(x.waitFor([&](const QList<XServer::Window>&) { run.output(); return managedOfSize(x, x.size()) != 0; }, kWaitMs))
        << describe(x, QStringLiteral("pages-main-window"));
    const unsigned long main = managedOfSize(x, x.size());

    // The tree: the top group, three recorders, the last one opened with
    // its four channels; two of them play.
    const QList<int> channels = channelRowsOfTheTree(x, QStringLiteral("pages-tree"));
    ASSERT_GE(channels.size(), 4) << describe(x, QStringLiteral("pages-tree-rows"));
    ASSERT_TRUE(playFirstChannel(x, channels, sim)) << sim.log().toStdString();
    doubleClick(x, 150, channels.at(channels.size() - 3));
    // Above the opened recorder's channels, one row each: the recorders.
    const int rowHeight = channels.at(channels.size() - 3) - channels.at(channels.size() - 4);
    const int firstChannel = channels.at(channels.size() - 4);
    const QList<int> recorders{firstChannel - 3 * rowHeight, firstChannel - 2 * rowHeight, firstChannel - rowHeight};

    // Layout entries of the menu above its button: 4, 9 and 16 tiles.
    const QPoint layoutButton(1141, 711);
    struct Drop {
        QPoint entry;
        int layoutTiles;
        int recorder;
        int playing; // after the drop
        int tiles;   // the layout the page switches to for them
    } drops[] = {{{951, 399}, 4, 0, 6, 6}, {{1088, 399}, 9, 1, 10, 10}, {{1088, 460}, 16, 2, 12, 13}};
    int playing = 2;
    for (const Drop& d : drops) {
        SCOPED_TRACE(d.layoutTiles);
        ASSERT_TRUE(clickForWindowAt(x, layoutButton, d.entry).id) << describe(x, QStringLiteral("pages-layout-menu"));
        x.click(d.entry);
        QThread::msleep(300);
        x.key("Escape");
        ASSERT_TRUE(waitGrid(x, run, main, d.layoutTiles, playing, QStringLiteral("pages-layout-%1").arg(d.layoutTiles)));
        dragOn(x, QPoint(100, recorders.at(d.recorder)), QPoint(1000, 570));
        playing = d.playing;
        EXPECT_TRUE(waitGrid(x, run, main, d.tiles, playing, QStringLiteral("pages-dropped-on-%1").arg(d.layoutTiles)));
        x.grab().save(outputDir() + QStringLiteral("/pages-dropped-on-%1.png").arg(d.layoutTiles));
    }

    // The alarm panel opened over the grid's lower tiles: whole, above the
    // video; its own button closes it again.
    const QRect panel(0, x.size().height() - 230, x.size().width(), 230);
    const QRect panelBody(panel.adjusted(4, 34, -4, -4));
    ASSERT_GT(videoPixels(x.grab(), panelBody.intersected(QRect(267, 0, 1010, 681))), 1000) << "video below first";
    x.click(QPoint(1232, x.size().height() - 15));
    EXPECT_TRUE(x.waitFor([&](const QList<XServer::Window>&) {
        run.output();
        return videoPixels(x.grab(), panelBody) == 0;
    }, kWaitMs))
        << videoPixels(x.grab(), panelBody) << " pixels of video in the panel; "
        << describe(x, QStringLiteral("pages-alarm-panel"));
    x.grab().save(outputDir() + QStringLiteral("/pages-alarm-panel.png"));
    x.click(QPoint(1232, panel.top() + 15));
    EXPECT_TRUE(x.waitFor([&](const QList<XServer::Window>&) {
        run.output();
        return videoPixels(x.grab(), panelBody.intersected(QRect(267, 0, 1010, 681))) > 1000;
    }, kWaitMs)) << describe(x, QStringLiteral("pages-alarm-panel-closed"));
    EXPECT_TRUE(waitGrid(x, run, main, 13, playing, QStringLiteral("pages-after-panel")));

    // Torn off, docked back and switched to, ten times.
    const QPoint liveTab(277, 28), homeTab(217, 28);
    for (int round = 1; round <= 10; ++round) {
        SCOPED_TRACE(round);
        dragTab(x, run, liveTab, QPoint(900, 500));
        unsigned long torn = 0;
        ASSERT_TRUE(x.waitFor([&](const QList<XServer::Window>&) {
            run.output();
            torn = managedOfSize(x, QSize(800, 600));
            return torn != 0;
        }, kWaitMs)) << "no managed 800x600 window; " << managedList(x).toStdString() << "; "
                     << describe(x, QStringLiteral("pages-torn-%1").arg(round));
        const QRect placed = x.onScreen(torn);
        EXPECT_TRUE(QRect(QPoint(0, 0), x.size()).contains(placed))
            << placed.x() << "," << placed.y() << " " << placed.width() << "x" << placed.height();
        if (round == 1) {
            // Its tiles playing again in the window of its own.
            EXPECT_TRUE(x.waitFor([&](const QList<XServer::Window>&) {
                run.output();
                return videoPixels(x.grab(), placed) > 1000;
            }, kWaitMs)) << describe(x, QStringLiteral("pages-torn-off-video"));
            x.grab().save(outputDir() + QStringLiteral("/pages-torn-off.png"));
        }
        dragTab(x, run, placed.topLeft() + QPoint(217, 28), QPoint(400, 28));
        ASSERT_TRUE(x.waitFor([&](const QList<XServer::Window>&) {
            run.output();
            return managedOfSize(x, QSize(800, 600)) == 0;
        }, kWaitMs)) << describe(x, QStringLiteral("pages-docked-%1").arg(round));
        x.click(homeTab);
        EXPECT_TRUE(x.waitFor([&](const QList<XServer::Window>&) {
            run.output();
            return gridOf(x, main).tiles.isEmpty();
        }, kWaitMs)) << describe(x, QStringLiteral("pages-home-%1").arg(round));
        x.click(liveTab);
        ASSERT_TRUE(waitGrid(x, run, main, 13, playing, QStringLiteral("pages-back-%1").arg(round)))
            << run.output().right(3000).toStdString();
        ASSERT_TRUE(run.running()) << run.output().right(5000).toStdString();
    }
    x.grab().save(outputDir() + QStringLiteral("/pages-after-ten-rounds.png"));
    EXPECT_FALSE(run.output().contains(QStringLiteral("AddressSanitizer")));
    saveOutput(run, QStringLiteral("page-windows"));

    x.close(main);
    pressInFrame(x, kConfirmFrame, "Return");
    EXPECT_TRUE(run.waitFinished(60000));
    EXPECT_FALSE(run.crashed());
}

// --- local settings, hot keys and the About box --------------------------------------

namespace {
// xdotool on the test's X server: keys with modifiers, clicks.
void xdotool(const XServer& x, const QStringList& args)
{
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("DISPLAY"), x.name());
    p.setProcessEnvironment(env);
    p.start(QStringLiteral("xdotool"), args);
    p.waitForFinished(10000);
}

void clickAt(const XServer& x, const QPoint& at, int clicks = 1)
{
    xdotool(x, {QStringLiteral("mousemove"), QString::number(at.x()), QString::number(at.y()), QStringLiteral("sleep"),
                QStringLiteral("0.2"), QStringLiteral("click"), QStringLiteral("--repeat"), QString::number(clicks),
                QStringLiteral("--delay"), QStringLiteral("80"), QStringLiteral("1")});
}

QString iniValue(const QString& file, const QString& key)
{
    const QString script = QStringLiteral(
        "import configparser, sys\n"
        "c = configparser.RawConfigParser(strict=False, interpolation=None)\n"
        "c.optionxform = str\n"
        "c.read(sys.argv[1])\n"
        "s, k = sys.argv[2].split('/', 1)\n"
        "print(c.get(s, k, fallback='<none>'))\n");
    return runTool(QStringLiteral("python3"), {QStringLiteral("-c"), script, file, key}).trimmed();
}
} // namespace

TEST(ProgramLocalSettings, AKeyBoundOnTheHotKeyTabOpensItsPageAndAboutShowsTheProgram)
{
    AppFolder f(QStringLiteral("local settings"));
    ASSERT_TRUE(f.ok());
    XServer x;
    ClientRun run(f, &x);
    ASSERT_NO_FATAL_FAILURE(startAndRegister(x, run));
    const QRect tabStrip(190, 0, 500, 56);
    // The tab strip once it settles: the home tab and the live tab.
    QImage before;
    ASSERT_TRUE(x.waitFor([&](const QList<XServer::Window>&) {
        const QImage a = x.grab().copy(tabStrip);
        QThread::msleep(300);
        before = x.grab().copy(tabStrip);
        return a == before;
    }, kWaitMs));

    // The settings page by its default key, then its hot-key tab.
    const QRect page(10, 60, 1260, 590);
    const QImage home = x.grab().copy(page);
    xdotool(x, {QStringLiteral("key"), QStringLiteral("ctrl+d")});
    ASSERT_TRUE(waitRedrawn(x, page, home)) << describe(x, QStringLiteral("settings-not-opened"));
    const QImage settings = x.grab().copy(page);
    clickAt(x, QPoint(510, 82));
    ASSERT_TRUE(waitRedrawn(x, page, settings)) << describe(x, QStringLiteral("hotkey-tab-not-shown"));
    // Remote playback (third row) to F2: edit its key cell, press F2, leave the cell, Save.
    const QRect cell(371, 200, 200, 24);
    const QImage cellShown = x.grab().copy(cell);
    clickAt(x, QPoint(471, 212), 2);
    EXPECT_TRUE(waitRedrawn(x, cell, cellShown)) << describe(x, QStringLiteral("hotkey-cell-not-edited"));
    const QImage cellEditing = x.grab().copy(cell);
    xdotool(x, {QStringLiteral("key"), QStringLiteral("F2")});
    EXPECT_TRUE(waitRedrawn(x, cell, cellEditing)) << describe(x, QStringLiteral("hotkey-cell-no-f2"));
    x.grab().save(outputDir() + QStringLiteral("/settings-hotkey-edited.png"));
    const QImage cellEdited = x.grab().copy(cell);
    clickAt(x, QPoint(221, 460));
    EXPECT_TRUE(waitRedrawn(x, cell, cellEdited)) << describe(x, QStringLiteral("hotkey-cell-not-left"));
    clickAt(x, QPoint(1169, 741));
    const QString ini = f.appDir() + QStringLiteral("/zentor.ini");
    EXPECT_TRUE(QTest::qWaitFor([&] { return iniValue(ini, QStringLiteral("hotkey/OpenPlayBack")) == QLatin1String("1"); },
                                kWaitMs))
        << iniValue(ini, QStringLiteral("hotkey/OpenPlayBack")).toStdString() << describe(x, QStringLiteral("hotkey-not-saved"));
    x.grab().save(outputDir() + QStringLiteral("/settings-hotkey-saved.png"));

    // F2 opens remote playback: a new tab.
    const QImage withSettings = x.grab().copy(tabStrip);
    // The success pop-up goes first.
    const QSize toast(220, 165);
    x.waitFor([&](const QList<XServer::Window>&) { return hasWindow(x, toast); }, 5000);
    EXPECT_TRUE(x.waitFor([&](const QList<XServer::Window>&) { return !hasWindow(x, toast); }, kWaitMs))
        << describe(x, QStringLiteral("settings-toast-stays"));
    xdotool(x, {QStringLiteral("key"), QStringLiteral("F2")});
    EXPECT_TRUE(waitRedrawn(x, tabStrip, withSettings)) << describe(x, QStringLiteral("f2-opened-nothing"));
    x.grab().save(outputDir() + QStringLiteral("/settings-f2-remote-playback.png"));

    // About from the user menu.
    QList<unsigned long> windowsBefore;
    for (const auto& w : x.windows())
        windowsBefore << w.id;
    clickAt(x, QPoint(1245, 9));
    // The user menu over the About entry.
    EXPECT_TRUE(waitNewWindowAt(x, windowsBefore, QPoint(1153, 74)).id) << describe(x, QStringLiteral("no-user-menu"));
    clickAt(x, QPoint(1153, 74));
    XServer::Window about;
    EXPECT_TRUE(x.waitFor([&](const QList<XServer::Window>& ws) {
        for (const auto& w : ws)
            if (w.title == QLatin1String("About") || (!windowsBefore.contains(w.id) && w.geometry.width() < 600
                                                       && w.geometry.height() > 100))
                about = w;
        return about.id != 0;
    }, kWaitMs)) << describe(x, QStringLiteral("no-about"));
    // Below the frame's title: the dark program icon beside the two lines.
    const QRect content = about.geometry.adjusted(0, 32, 0, 0).intersected(QRect(QPoint(0, 0), x.size()));
    auto darkPixels = [&](const QImage& shot) {
        int dark = 0;
        for (int py = content.top(); py <= content.bottom(); ++py)
            for (int px = content.left(); px <= content.right(); ++px)
                dark += qGray(shot.pixel(px, py)) < 90;
        return dark;
    };
    EXPECT_TRUE(x.waitFor([&](const QList<XServer::Window>&) { return darkPixels(x.grab()) > 800; }, kWaitMs))
        << "the icon is painted";
    x.grab().save(outputDir() + QStringLiteral("/about.png"));
    x.close(about.id);
    x.close(mainWindow(x).id);
    pressInFrame(x, kConfirmFrame, "Return");
    ASSERT_TRUE(run.waitFinished(kWaitMs));
    EXPECT_EQ(run.exitCode(), 0) << run.output().right(2000).toStdString();
}
