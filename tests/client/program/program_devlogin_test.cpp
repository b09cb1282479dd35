// The real program logged in to one device from the login dialog's device
// page: the P2P server stand-in logs its check and reports the media port,
// the live page shows the simulator's recorder, the remembered row keeps the
// media port and no password (remember unticked), and the user menu's log-out
// starts the restart script (a recording stand-in).
#include "program_support.h"

#include "ztdbsettings.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QSettings>
#include <QTcpSocket>
#include <QTest>
#include <QThread>

namespace {

using namespace programtest;

// The device page of the 720 x 480 login frame: the middle of the address
// field, and the distance to each next field, from the frame's corner.
constexpr int kAddressY = 105;
constexpr int kFieldStep = 56;
// On the 1280 x 800 screen: the title bar's user button and, in its menu,
// "Log out".
const QPoint kUserMenu(1245, 9);
const QPoint kLogOut(1160, 74);

// Clicks a point of the screen and types text into what took the click.
void clickAndType(XServer& x, const QPoint& at, const QString& text)
{
    x.click(at);
    QThread::msleep(250);
    x.type(text);
}

} // namespace

TEST(ProgramDeviceLogin, ByAddressTheCheckedRecorderIsShownRememberedWithoutPasswordAndLogOutRestarts)
{
    const QString app = qEnvironmentVariable("ZT_APP_DIR");
    if (!QFileInfo::exists(app + QStringLiteral("/zt_devsim")))
        GTEST_SKIP() << "the simulator program is not built";
    AppFolder f(QStringLiteral("device login"));
    ASSERT_TRUE(f.ok());
    const QString restarts = f.root() + QStringLiteral("/restarts.log");
    ASSERT_TRUE(f.writeRecordingScript(QStringLiteral("v.sh"), restarts));
    // The dialog opens on its device page, as after an earlier device login.
    {
        QSettings ini(f.appDir() + QStringLiteral("/zentor.ini"), QSettings::IniFormat);
        ini.setValue(QStringLiteral("Login/LastLoginType"), true);
    }
    SimRun sim;
    ASSERT_TRUE(sim.listening()) << sim.log().toStdString();
    // A port that is not the recorder's: the check's media port is what the
    // login takes and the row remembers.
    const quint16 typedPort = 8000;
    XServer x;
    ClientRun run(f, &x);
    const QString requests = f.root() + QStringLiteral("/p2p-requests.log");
    run.setEnv(QStringLiteral("ZT_P2P_REQUEST_LOG"), requests);
    run.setEnv(QStringLiteral("ZT_P2P_MAP"), QStringLiteral("127.0.0.1=127.0.0.1:%1").arg(sim.port()));
    ASSERT_TRUE(run.start());

    // The first start registers the administrator first.
    ASSERT_TRUE(waitWindow(x, kRegisterFrame)) << run.output().toStdString();
    ASSERT_TRUE(x.waitForFocus(x.windowOfSize(kRegisterFrame).id, kWaitMs));
    x.type(kPassword);
    x.key("Tab");
    x.type(kPassword);
    x.key("Return");
    x.type(QStringLiteral("Rex"));
    x.key("Tab");
    x.type(QStringLiteral("Volvo"));
    x.key("Return");

    ASSERT_TRUE(waitWindow(x, kLoginFrame)) << run.output().toStdString();
    const XServer::Window frame = x.windowOfSize(kLoginFrame);
    ASSERT_TRUE(x.waitForFocus(frame.id, kWaitMs));
    QThread::msleep(400);
    x.grab().save(outputDir() + QStringLiteral("/devlogin-page.png"));
    const QPoint o = frame.geometry.topLeft();
    // The device page's fields, one under the other in the right part.
    clickAndType(x, o + QPoint(480, kAddressY), QStringLiteral("127.0.0.1"));
    clickAndType(x, o + QPoint(480, kAddressY + kFieldStep), QString::number(typedPort));
    clickAndType(x, o + QPoint(480, kAddressY + 2 * kFieldStep), QStringLiteral("admin"));
    clickAndType(x, o + QPoint(480, kAddressY + 3 * kFieldStep), QStringLiteral("123456"));
    x.grab().save(outputDir() + QStringLiteral("/devlogin-filled.png"));
    x.key("Return");

    ASSERT_TRUE(x.waitFor([&](const QList<XServer::Window>&) { return mainWindow(x).id != 0; }, 60000))
        << run.output().toStdString();
    // The stand-in's check: the typed address and port.
    QJsonObject check;
    for (const QString& line : AppFolder::readLines(requests))
        if (line.startsWith(QStringLiteral("/Check ")))
            check = QJsonDocument::fromJson(line.mid(7).toUtf8()).object();
    EXPECT_EQ(check.value(QStringLiteral("ip or id")).toString(), QStringLiteral("127.0.0.1"));
    EXPECT_EQ(check.value(QStringLiteral("web port")).toInt(), typedPort);
    EXPECT_EQ(check.value(QStringLiteral("p2p type")).toString(), QStringLiteral("ip"));

    // The live page with the recorder's channels in its tree.
    QList<int> rows;
    EXPECT_TRUE(x.waitFor([&](const QList<XServer::Window>&) {
        rows = textRows(x.grab(), 20, 230, 135, 600);
        return rows.size() >= 4;
    }, kWaitMs)) << rows.size();
    x.grab().save(outputDir() + QStringLiteral("/devlogin-live.png"));
    // The page plays the recorder's channels.
    EXPECT_TRUE(QTest::qWaitFor([&] { return sim.log().contains(QStringLiteral("live open ch=0")); }, kWaitMs))
        << sim.log().right(2000).toStdString();

    // Remembered: the address, the typed port, the checked media port, the
    // user; no password, as "remember password" was not ticked.
    // The running program writes this database too: a busy moment waits.
    const QString row = runTool(QStringLiteral("sqlcipher"),
                                {QStringLiteral("-cmd"), QStringLiteral(".timeout 10000"),
                                 f.appDir() + QStringLiteral("/sqldatabase/base.db"),
                                 QStringLiteral("PRAGMA key='%1'; SELECT IP || '|' || Port || '|' || realport || '|' || "
                                                "User || '|' || Password || '|' || RemeberPwd FROM TDevForCMSLogin;")
                                     .arg(sqlKey())})
                            .trimmed();
    EXPECT_TRUE(row.endsWith(QStringLiteral("127.0.0.1|%1|%2|admin||0").arg(typedPort).arg(sim.port())))
        << row.toStdString();

    // Log out from the user menu: the program ends and starts the restart
    // script with its process id, name and folder.
    const qint64 pid = run.pid();
    const QList<unsigned long> before = windowIds(x);
    x.click(kUserMenu);
    ASSERT_TRUE(clickInNewWindow(x, before, kLogOut)) << run.output().right(3000).toStdString();
    if (waitWindow(x, kConfirmFrame, 5000)) {
        ASSERT_TRUE(x.waitForFocus(x.windowOfSize(kConfirmFrame).id, kWaitMs));
        x.key("Return");
    }
    ASSERT_TRUE(run.waitFinished(60000)) << run.output().toStdString();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !AppFolder::readLines(restarts).isEmpty(); }, 10000))
        << run.output().right(3000).toStdString();
    EXPECT_EQ(AppFolder::readLines(restarts),
              QStringList{QStringLiteral("%1|zentor|%2").arg(pid).arg(f.appDir())});
}
