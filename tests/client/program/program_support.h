// What the whole-program tests share: the frames of the first run, waiting
// for windows, registering and logging in, the tree's rows, double clicks,
// and the simulator program on a free port.
#pragma once

#include "app_folder.h"
#include "client_run.h"
#include "tool_run.h"
#include "x_server.h"
#include "ztdbsettings.h"

#include <gtest/gtest.h>

#include <QColor>
#include <QDeadlineTimer>
#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTcpSocket>
#include <QTest>
#include <QPainter>
#include <QThread>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

namespace programtest {

using zt_fake::AppFolder;
using zt_fake::ClientRun;
using zt_fake::XServer;

const QSize kRegisterFrame(640, 550);
const QSize kLoginFrame(720, 480);
const QSize kConfirmFrame(330, 150);
const QSize kCloseScreen(598, 366);
constexpr int kWaitMs = 30000;
const QString kPassword = QStringLiteral("first2024run");

// The home page's tiles as the administrator sees them, row by row in the
// page's order (by page kind). Each row is centred on the 1280-pixel screen
// with 132 pixels from tile to tile, so a tile's column follows from its
// index and its row's length: a new tile moves the others, not the tests.
inline int homeTileX(int pageKind)
{
    static const std::vector<int> operation = {0, 1, 2, 3, 16, 21, 15, 19, 20};
    static const std::vector<int> configuration = {6, 7, 8, 9, 10, 4, 11, 13, 18};
    for (const auto* row : {&operation, &configuration}) {
        const auto at = std::find(row->begin(), row->end(), pageKind);
        if (at != row->end())
            return 640 + int((double(at - row->begin()) - double(row->size() - 1) / 2) * 132);
    }
    ADD_FAILURE() << "no home tile of page kind " << pageKind;
    return 0;
}

inline QString outputDir()
{
    const QString d = qEnvironmentVariable("ZT_TEST_BINARY_DIR") + QStringLiteral("/test-output/client-program");
    QDir().mkpath(d);
    return d;
}

// The configured database key, quoted for an SQL text.
inline QString sqlKey()
{
    ZTDbSettings::setFileName(QString());
    return ZTDbSettings::baseKey().replace(QLatin1Char('\''), QLatin1String("''"));
}

inline bool hasWindow(const XServer& x, const QSize& size)
{
    return x.windowOfSize(size).id != 0;
}

// The windows on the screen, for failure messages; the screen is saved too.
inline std::string describe(const XServer& x, const QString& what)
{
    QString text = QStringLiteral("windows:");
    for (const auto& w : x.windows())
        text += QStringLiteral(" [%1x%2+%3+%4 \"%5\"]")
                    .arg(w.geometry.width())
                    .arg(w.geometry.height())
                    .arg(w.geometry.x())
                    .arg(w.geometry.y())
                    .arg(w.title);
    const QString file = outputDir() + QStringLiteral("/failed-%1.png").arg(what);
    x.grab().save(file);
    return (text + QStringLiteral(" (screen in ") + file + QLatin1Char(')')).toStdString();
}

inline ::testing::AssertionResult waitWindow(const XServer& x, const QSize& size, int ms = kWaitMs)
{
    const bool found = x.waitFor(
        [&](const QList<XServer::Window>& ws) {
            for (const auto& w : ws)
                if (w.geometry.size() == size)
                    return true;
            return false;
        },
        ms);
    if (found)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure()
        << "no " << size.width() << "x" << size.height() << " window; "
        << describe(x, QStringLiteral("%1x%2").arg(size.width()).arg(size.height()));
}

inline XServer::Window mainWindow(const XServer& x)
{
    for (const auto& w : x.windows())
        if (w.title == QLatin1String("zentor"))
            return w;
    return XServer::Window();
}

// The ids of the mapped windows, before asking for a menu.
inline QList<unsigned long> windowIds(const XServer& x)
{
    QList<unsigned long> ids;
    for (const auto& w : x.windows())
        ids << w.id;
    return ids;
}

// Clicks a point of a window mapped since `before` (a menu just asked for)
// once that window is up and covers the point, then waits until the click
// has closed it. A click sent before the menu is up lands on what lies
// under it; a message pop-up coming or going meanwhile changes the count of
// windows, not what covers the point.
inline ::testing::AssertionResult clickInNewWindow(XServer& x, const QList<unsigned long>& before, const QPoint& at,
                                                   int ms = kWaitMs)
{
    XServer::Window menu;
    const bool up = x.waitFor(
        [&](const QList<XServer::Window>& ws) {
            for (const auto& w : ws)
                if (!before.contains(w.id) && w.geometry.contains(at))
                    menu = w; // the topmost
            return menu.id != 0;
        },
        ms);
    if (!up)
        return ::testing::AssertionFailure() << "no new window at " << at.x() << "," << at.y() << "; "
                                             << describe(x, QStringLiteral("menu-at-%1-%2").arg(at.x()).arg(at.y()));
    x.click(at);
    const bool closed = x.waitFor(
        [&](const QList<XServer::Window>& ws) {
            for (const auto& w : ws)
                if (w.id == menu.id)
                    return false;
            return true;
        },
        ms);
    if (!closed)
        return ::testing::AssertionFailure() << "the window at " << at.x() << "," << at.y() << " took no click; "
                                             << describe(x, QStringLiteral("menu-stays-%1-%2").arg(at.x()).arg(at.y()));
    return ::testing::AssertionSuccess();
}

// Waits for a window mapped since `before` that covers the point (the
// topmost such); none at the deadline.
inline XServer::Window waitNewWindowAt(const XServer& x, const QList<unsigned long>& before, const QPoint& at,
                                       int ms = kWaitMs)
{
    XServer::Window found;
    x.waitFor(
        [&](const QList<XServer::Window>& ws) {
            for (const auto& w : ws)
                if (!before.contains(w.id) && w.geometry.contains(at))
                    found = w;
            return found.id != 0;
        },
        ms);
    return found;
}

// Clicks `button` until a window that covers `at` comes up (a menu or a
// dialog, which a page still being built ignores the click for), a click
// every few seconds; that window, or none at the deadline.
inline XServer::Window clickForWindowAt(XServer& x, const QPoint& button, const QPoint& at, int ms = kWaitMs)
{
    const QList<unsigned long> before = windowIds(x);
    QDeadlineTimer deadline(ms);
    XServer::Window found;
    while (!found.id && !deadline.hasExpired()) {
        x.click(button);
        found = waitNewWindowAt(x, before, at, int(qMin<qint64>(3000, deadline.remainingTime())));
    }
    return found;
}

// Waits until the area differs from `was` and then holds still for a
// quarter of a second (drawn after a click); false at the deadline.
inline bool waitRedrawn(const XServer& x, const QRect& area, const QImage& was, int ms = kWaitMs)
{
    QImage last;
    const bool changed = x.waitFor(
        [&](const QList<XServer::Window>&) {
            last = x.grab().copy(area);
            return last != was;
        },
        ms);
    if (!changed)
        return false;
    return x.waitFor(
        [&](const QList<XServer::Window>&) {
            QThread::msleep(250);
            const QImage now = x.grab().copy(area);
            const bool still = now == last;
            last = now;
            return still;
        },
        ms);
}

inline ::testing::AssertionResult waitMainWindow(const XServer& x, int ms = kWaitMs)
{
    if (x.waitFor([&](const QList<XServer::Window>&) { return mainWindow(x).id != 0; }, ms))
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "no main window; " << describe(x, QStringLiteral("main-window"));
}

// Fills in the registration frame: the password twice (with autoLogin the
// "log in now" box ticked and Next pressed, otherwise Return), then the two
// security answers and Return.
inline void registerAdmin(XServer& x, const QString& password, bool autoLogin)
{
    const XServer::Window frame = x.windowOfSize(kRegisterFrame);
    ASSERT_NE(frame.id, 0u);
    ASSERT_TRUE(x.waitForFocus(frame.id, kWaitMs));
    x.type(password);
    x.key("Tab");
    x.type(password);
    if (autoLogin) {
        x.key("Tab");
        x.key("space");
        x.key("Tab");
        x.key("space");
    } else {
        x.key("Return");
    }
    // The second page takes the keys once it is shown.
    x.type(QStringLiteral("Rex"));
    x.key("Tab");
    x.type(QStringLiteral("Volvo"));
    x.key("Return");
}

// The login frame opens with the keyboard in the name box, the last
// account already there: Tab to the password, type it, Return.
inline void login(XServer& x, const QString& password, bool autoLogin = false)
{
    const XServer::Window frame = x.windowOfSize(kLoginFrame);
    ASSERT_NE(frame.id, 0u);
    ASSERT_TRUE(x.waitForFocus(frame.id, kWaitMs));
    x.key("Tab");
    x.type(password);
    if (autoLogin) {
        // Password field, then the two check boxes: the second is automatic login.
        x.key("Tab");
        x.key("Tab");
        x.key("space");
    }
    x.key("Return");
}

// Starts the run (its environment set before), registers the administrator
// with automatic login and waits for the main window.
inline void startAndRegister(XServer& x, ClientRun& run)
{
    ASSERT_TRUE(x.ok()) << "the test's X server did not start";
    ASSERT_TRUE(run.start());
    ASSERT_TRUE(waitWindow(x, kRegisterFrame)) << run.output().toStdString();
    registerAdmin(x, kPassword, true);
    ASSERT_TRUE(waitMainWindow(x)) << run.output().toStdString();
}

// Starts the run of a registered folder and logs in at the login frame.
inline void startAndLogIn(XServer& x, ClientRun& run)
{
    ASSERT_TRUE(x.ok()) << "the test's X server did not start";
    ASSERT_TRUE(run.start());
    ASSERT_TRUE(waitWindow(x, kLoginFrame)) << run.output().toStdString();
    login(x, kPassword);
    ASSERT_TRUE(waitMainWindow(x)) << run.output().toStdString();
}

// Pixels of the frame's area close to a colour.
inline int pixelsNear(const QImage& shot, const QRect& area, QColor c)
{
    int n = 0;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x) {
            const QColor p = shot.pixelColor(x, y);
            if (qAbs(p.red() - c.red()) < 12 && qAbs(p.green() - c.green()) < 12 && qAbs(p.blue() - c.blue()) < 12)
                ++n;
        }
    return n;
}

// Sends the close message to a frame and waits for it to take the keyboard.
inline void pressInFrame(XServer& x, const QSize& size, const char* key)
{
    ASSERT_TRUE(waitWindow(x, size));
    const XServer::Window frame = x.windowOfSize(size);
    ASSERT_TRUE(x.waitForFocus(frame.id, kWaitMs));
    x.key(key);
}

inline QString runTool(const QString& tool, const QStringList& args, int* exitCode = nullptr)
{
    return zt_fake::toolOutput(tool, args, 20000, true, exitCode);
}

// Waits until pred holds, asking it twice a second and taking the events
// meanwhile (they read the program's output): for checks that run a tool,
// which a wait asking a hundred times a second would start over and over.
template <typename Pred>
bool waitPaced(Pred pred, int ms)
{
    QDeadlineTimer deadline(ms);
    while (!pred()) {
        if (deadline.hasExpired())
            return false;
        QTest::qWait(int(qBound<qint64>(1, deadline.remainingTime(), 500)));
    }
    return true;
}

// The rows drawn on the tree's white in a band of the screen, top to bottom (their
// middles): the tree's rows.
inline QList<int> textRows(const QImage& shot, int left, int right, int top, int bottom)
{
    QList<int> rows;
    int start = -1;
    for (int y = top; y <= bottom; ++y) {
        int dark = 0;
        for (int x = left; x <= right; ++x)
            dark += qGray(shot.pixel(x, y)) < 200;
        if (dark >= 2 && start < 0)
            start = y;
        if (dark < 2 && start >= 0) {
            if (y - start >= 5)
                rows << (start + y) / 2;
            start = -1;
        }
    }
    return rows;
}

// The web window's picture, once it stays the same for a second. The
// channel's live picture on the motion and rule pages never stands still
// (the simulator's clock and colour bars in its middle): that band is left
// out of the comparison, or every wait would run to its end.
inline QImage settledWeb(const XServer& x, const QSize& window)
{
    const QRect liveBand(449, 290, 480, 165);
    auto still = [&](QImage image) {
        if (!image.isNull())
            QPainter(&image).fillRect(liveBand, Qt::black);
        return image;
    };
    QImage last, lastStill;
    for (int i = 0; i < 40; ++i) {
        QThread::msleep(500);
        const QImage now = x.grab().copy(x.windowOfSize(window).geometry);
        const QImage nowStill = still(now);
        if (nowStill == lastStill)
            return now;
        last = now;
        lastStill = nowStill;
    }
    return last;
}

// Rows of light text on the client's dark page within an area, top to bottom.
inline int lightRows(const QImage& shot, const QRect& area)
{
    int rows = 0, run = 0;
    for (int y = area.top(); y <= area.bottom() + 1; ++y) {
        int light = 0;
        for (int x = area.left(); y <= area.bottom() && x <= area.right(); ++x)
            light += qGray(shot.pixel(x, y)) > 150;
        if (light >= 2) {
            ++run;
        } else {
            rows += run >= 5;
            run = 0;
        }
    }
    return rows;
}

inline void doubleClick(const XServer& x, int px, int py)
{
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("DISPLAY"), x.name());
    p.setProcessEnvironment(env);
    p.start(QStringLiteral("xdotool"), {QStringLiteral("mousemove"), QString::number(px), QString::number(py),
                                        QStringLiteral("sleep"), QStringLiteral("0.2"), QStringLiteral("click"),
                                        QStringLiteral("--repeat"), QStringLiteral("2"), QStringLiteral("--delay"),
                                        QStringLiteral("80"), QStringLiteral("1")});
    p.waitForFinished(20000);
}

// The slot of the "program" resource ctest gave this run ("id:N,slots:1"),
// or -1 outside ctest.
inline int programSlot()
{
    const QByteArray group = qgetenv("CTEST_RESOURCE_GROUP_0_PROGRAM");
    const int at = group.indexOf("id:");
    bool ok = false;
    const int id = at < 0 ? -1 : group.mid(at + 3).split(',').value(0).toInt(&ok);
    return ok ? id : -1;
}

// The first of count free loopback ports in a row, below the range the
// system hands out for outgoing connections: the simulator takes one port
// per device from its first, and the suite's other tests' connections must
// not take one of them in between. Whole programs side by side each draw
// from a part of their own, so two never find the same ports free at once,
// and a run never gets ports again that it was given before (its simulator
// may not listen on them yet).
inline quint16 freePort(int count = 1)
{
    static QStringList given;
    int low = 20000, high = 32000;
    if (programSlot() >= 0 && programSlot() < 4) {
        low += programSlot() * 3000;
        high = low + 3000;
    }
    QStringList args{QStringLiteral("-c"),
                     QStringLiteral("import random, socket, sys\n"
                                    "n, low, high = (int(a) for a in sys.argv[1:4])\n"
                                    "given = [tuple(map(int, r.split('-'))) for r in sys.argv[4:]]\n"
                                    "for _ in range(500):\n"
                                    "    base, held = random.randrange(low, high - n), []\n"
                                    "    if any(base < b and a < base + n for a, b in given):\n"
                                    "        continue\n"
                                    "    try:\n"
                                    "        for port in range(base, base + n):\n"
                                    "            s = socket.socket()\n"
                                    "            held.append(s)\n"
                                    "            s.bind(('127.0.0.1', port))\n"
                                    "    except OSError:\n"
                                    "        continue\n"
                                    "    finally:\n"
                                    "        for s in held:\n"
                                    "            s.close()\n"
                                    "    print(base)\n"
                                    "    break\n"),
                     QString::number(count), QString::number(low), QString::number(high)};
    QProcess p;
    p.start(QStringLiteral("python3"), args + given);
    p.waitForFinished(10000);
    const quint16 port = quint16(p.readAll().trimmed().toUInt());
    if (port != 0)
        given << QStringLiteral("%1-%2").arg(port).arg(port + count);
    return port;
}

// The simulator program with one recorder on a free port, its verbose log
// read as it comes; stopped at the end.
class SimRun
{
public:
    explicit SimRun(const QString& password = QStringLiteral("123456"), int recorders = 1,
                    const QStringList& more = QStringList())
    {
        // Its devices, and a spare or camera after them.
        m_port = freePort(recorders + 2);
        // At the program's time scale: an HTTP API recorder's event check
        // then waits no longer than the program's scaled read time-out for
        // it; held a whole second, every check timed out and the recorder
        // dropped and logged in again every second or so.
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("ZT_TIME_SCALE"), zt_fake::AppFolder::timeScale());
        m_sim.setProcessEnvironment(env);
        m_sim.setProcessChannelMode(QProcess::MergedChannels);
        m_sim.start(qEnvironmentVariable("ZT_APP_DIR") + QStringLiteral("/zt_devsim"),
                    QStringList{QStringLiteral("--port"), QString::number(m_port), QStringLiteral("--count"),
                                QString::number(recorders), QStringLiteral("--media"), QStringLiteral("h264"),
                                QStringLiteral("--audio"), QStringLiteral("--password"), password,
                                QStringLiteral("--verbose")} + more);
    }
    ~SimRun()
    {
        m_sim.terminate();
        if (!m_sim.waitForFinished(5000))
            m_sim.kill();
        m_sim.waitForFinished(5000);
    }
    quint16 port() const { return m_port; }
    // True once the simulator has set up all its devices and the recorder
    // takes connections. A device listens as soon as it is made, before its
    // face library, recordings and the like are in (pictures made by ffmpeg,
    // slow with a cold cache), so its closing line is waited for.
    bool listening()
    {
        if (m_port == 0 || !m_sim.waitForStarted(10000))
            return false;
        if (!QTest::qWaitFor([&] { return log().contains(QLatin1String("; Ctrl-C stops")); }, 4 * kWaitMs))
            return false;
        return QTest::qWaitFor([&] {
            QTcpSocket probe;
            probe.connectToHost(QStringLiteral("127.0.0.1"), m_port);
            return probe.waitForConnected(500);
        }, kWaitMs);
    }
    QString log()
    {
        m_log += QString::fromUtf8(m_sim.readAll());
        return m_log;
    }
    // One line of --stdin-commands: a change made on a device itself.
    void command(const QString& line) { m_sim.write((line + QLatin1Char('\n')).toUtf8()); }

private:
    QProcess m_sim;
    QString m_log;
    quint16 m_port = 0;
};

// The simulator's face request log (--face-log), one object a line, in
// order: device, transport, path, body (its text) and when it came
// ("wall_ms").
inline QList<QJsonObject> faceLog(const QString& file)
{
    QList<QJsonObject> out;
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly))
        return out;
    for (const QByteArray& line : f.readAll().split('\n'))
        if (!line.trimmed().isEmpty())
            out << QJsonDocument::fromJson(line).object();
    return out;
}

// The face API requests of a --face-log file whose path starts with one of
// the prefixes, in order, with their bodies.
inline QList<QPair<QString, QJsonObject>> faceLogRequests(const QString& file, const QStringList& prefixes)
{
    QList<QPair<QString, QJsonObject>> out;
    for (const QJsonObject& r : faceLog(file)) {
        const QString path = r.value(QStringLiteral("path")).toString();
        for (const QString& prefix : prefixes)
            if (path.startsWith(prefix)) {
                out.append({path, QJsonDocument::fromJson(r.value(QStringLiteral("body")).toString().toUtf8()).object()});
                break;
            }
    }
    return out;
}

// The AI setup reads the recorder was asked (paths under /API/AI/Setup/
// ending in "/Get"), from the simulator's request log: a page's read shows
// no pop-up when it works, so the tests wait on what the recorder was asked.
inline int aiSetupReads(const QString& file)
{
    int n = 0;
    for (const auto& r : faceLogRequests(file, {QStringLiteral("/API/AI/Setup/")}))
        n += r.first.endsWith(QLatin1String("/Get"));
    return n;
}

inline bool simulatorBuilt()
{
    const QString app = qEnvironmentVariable("ZT_APP_DIR");
    return QFileInfo::exists(app + QStringLiteral("/zt_devsim")) && QFileInfo::exists(app + QStringLiteral("/zt_demo_devices"));
}

// Why a whole-program test cannot run: a configuration that leaves the
// simulators out fails these tests instead of passing them unrun.
inline std::string simulatorMissing()
{
    return "the simulator programs zt_devsim and zt_demo_devices are not in ZT_APP_DIR ("
           + qEnvironmentVariable("ZT_APP_DIR").toStdString() + "): build them with the client";
}

// The live tab's tree rows (top to bottom, their middles) once done() holds
// for the screen, or once they have stood still for a second: a collapsed
// group waits for a double click, not for time. After a double click
// (before: the rows it was made on) they must change first, for at most ms,
// the pause that used to follow the click.
inline QList<int> settledTreeRows(const XServer& x, const std::function<bool(const QImage&)>& done, int ms,
                                  const QList<int>& before = QList<int>())
{
    QList<int> rows, last;
    bool changed = before.isEmpty();
    QElapsedTimer still;
    still.start();
    x.waitFor([&](const QList<XServer::Window>&) {
        const QImage shot = x.grab();
        rows = textRows(shot, 20, 230, 135, 600);
        if (done(shot))
            return true;
        if (rows != last) {
            last = rows;
            still.restart();
        }
        changed = changed || rows != before;
        return changed && !rows.isEmpty() && still.elapsed() >= 1000;
    }, ms);
    return rows;
}

// The live tab's tree, once the recorder is in: the top group, the
// recorder's group and its four channels, whose camera icons stand in a
// column of their own. Collapsed groups open on a double click (the page
// itself does nothing with them). The rows of the channels, or fewer.
inline QList<int> channelRowsOfTheTree(const XServer& x, const QString& shot)
{
    QList<int> rows;
    auto filled = [&](const QImage& screen) {
        rows = textRows(screen, 66, 69, 135, 600);
        return rows.size() >= 4;
    };
    QList<int> all = settledTreeRows(x, filled, 10000);
    for (int i = 0; i < 6 && rows.size() < 4; ++i) {
        if (!all.isEmpty())
            doubleClick(x, 80, all.last());
        all = settledTreeRows(x, filled, 3000, all);
    }
    if (rows.size() < 4)
        x.waitFor([&](const QList<XServer::Window>&) { return filled(x.grab()); }, kWaitMs);
    x.grab().save(outputDir() + QLatin1Char('/') + shot + QStringLiteral(".png"));
    return rows;
}

// A double click on the first channel of the tree until the simulator logs
// its open (the channel is "not available" until the recorder is in).
inline bool playFirstChannel(const XServer& x, QList<int> rows, SimRun& sim)
{
    for (int i = 0; i < 12; ++i) {
        if (rows.size() >= 4)
            doubleClick(x, 150, rows.at(rows.size() - 4));
        if (QTest::qWaitFor([&] { return sim.log().contains(QStringLiteral("live open ch=0")); }, 5000))
            return true;
        // A loaded machine may rebuild the tree after the rows were read
        // (folded back to its root): find them again.
        rows = channelRowsOfTheTree(x, QStringLiteral("tree-again"));
    }
    return false;
}

// A tile showing a picture: neither the idle fill nor black nor white.
inline bool showsPicture(const XServer& x, const QPoint& at)
{
    const QColor c = x.grab().pixelColor(at);
    return c != QColor(18, 27, 35) && qGray(c.rgb()) > 20 && qGray(c.rgb()) < 250;
}

// Adds an ONVIF camera named "Gate" on 127.0.0.1:port (account admin /
// 123456) through the home page's Device tile and the add dialog, and waits
// until its row shows it online. shot names the screenshots.
inline void addOnvifCamera(XServer& x, quint16 port, const QString& shot)
{
    const QPoint homeTab(217, 28), deviceTile(homeTileX(6), 505), addButton(1172, 120), statusDot(599, 173);
    const QSize dialog(470, 470);
    auto homeShown = [&] {
        const QColor c = x.grab().pixelColor(deviceTile + QPoint(0, 30));
        return c.blue() > 120 && c.red() < 90;
    };
    ASSERT_TRUE(x.waitFor([&](const QList<XServer::Window>&) {
        x.click(homeTab);
        QThread::msleep(500);
        return homeShown();
    }, kWaitMs)) << describe(x, shot + QStringLiteral("-home-page"));
    ASSERT_TRUE(x.waitFor([&](const QList<XServer::Window>&) {
        if (hasWindow(x, dialog))
            return true;
        x.click(homeShown() ? deviceTile : addButton);
        QThread::msleep(500);
        return hasWindow(x, dialog);
    }, kWaitMs)) << describe(x, shot + QStringLiteral("-add-dialog"));
    // Name, (login mode), address, protocol: ONVIF, port, user, password.
    ASSERT_TRUE(x.waitForFocus(x.windowOfSize(dialog).id, kWaitMs));
    x.type(QStringLiteral("Gate"));
    x.key("Tab");
    x.key("Tab");
    x.type(QStringLiteral("127.0.0.1"));
    x.key("Tab");
    x.key("Down");
    x.key("Tab");
    x.key("ctrl+a");
    x.type(QString::number(port));
    x.key("Tab");
    x.type(QStringLiteral("admin"));
    x.key("Tab");
    x.type(QStringLiteral("123456"));
    QThread::msleep(300);
    x.grab().save(outputDir() + QStringLiteral("/%1-add-dialog.png").arg(shot));
    x.click(x.windowOfSize(dialog).geometry.topLeft() + QPoint(137, 430));
    ASSERT_TRUE(x.waitFor([&](const QList<XServer::Window>&) { return !hasWindow(x, dialog); }, kWaitMs))
        << describe(x, shot + QStringLiteral("-add-dialog-stays"));
    ASSERT_TRUE(x.waitFor([&](const QList<XServer::Window>&) {
        const QColor c = x.grab().pixelColor(statusDot);
        return c.green() > 150 && c.red() < 120;
    }, 60000)) << describe(x, shot + QStringLiteral("-row-online"));
    x.grab().save(outputDir() + QStringLiteral("/%1-table-online.png").arg(shot));
}

// Sets the folder's program up as the demo does, to record the simulator's
// first recorder on port locally (its first two channels): a device row, the
// strategy, the index database db and the record folder folder.
// The start layout's first tile on the program's 1280 x 800 screen, and the
// tile menu's entries from the point it was opened at.
const QPoint kInFirstTile(400, 250);
const QPoint kMenuSnapshot(86, 62);
const QPoint kMenuRecord(102, 102);

// Opens the first tile's menu and clicks one of its entries.
inline ::testing::AssertionResult tileMenu(XServer& x, const QPoint& entry)
{
    const QList<unsigned long> before = windowIds(x);
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("DISPLAY"), x.name());
    p.setProcessEnvironment(env);
    p.start(QStringLiteral("xdotool"), {QStringLiteral("mousemove"), QString::number(kInFirstTile.x()),
                                        QString::number(kInFirstTile.y()), QStringLiteral("click"), QStringLiteral("3")});
    p.waitForFinished(20000);
    // The menu is a window of its own, opened at the pointer.
    return clickInNewWindow(x, before, kInFirstTile + entry);
}

inline QStringList filesUnder(const QString& dir, const QString& pattern)
{
    QStringList found;
    QDirIterator it(dir, {pattern}, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext())
        found << it.next();
    return found;
}

inline ::testing::AssertionResult demoLocalRecording(const AppFolder& f, quint16 port, const QString& db,
                                                     const QString& folder)
{
    QDir().mkpath(f.appDir() + QStringLiteral("/sqldatabase"));
    const QString out = runTool(
        qEnvironmentVariable("ZT_APP_DIR") + QStringLiteral("/zt_demo_devices"),
        {f.appDir() + QStringLiteral("/zentor.ini"), f.appDir() + QStringLiteral("/sqldatabase/base.db"),
         f.appDir() + QStringLiteral("/base.db"), QString::number(port), QStringLiteral("1"), QStringLiteral("admin"),
         QStringLiteral("123456"), QStringLiteral("0"), db, f.appDir() + QStringLiteral("/Local.db"), folder});
    if (out.contains(QStringLiteral("local recording of 2 channel(s)")))
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << out.toStdString();
}

// The demo's device rows for `count` recorders of the simulator at port,
// written into the program's folder as its first run would; env names which
// of them the demo makes its HTTPS and AI recorders (ZT_DEMO_HTTPS_RECORDER, ...).
inline ::testing::AssertionResult addDemoRecorders(const AppFolder& f, quint16 port,
                                                   const QList<QPair<QString, QString>>& env, int count = 2)
{
    QDir().mkpath(f.appDir() + QStringLiteral("/sqldatabase"));
    QProcess demo;
    QProcessEnvironment e = QProcessEnvironment::systemEnvironment();
    for (const auto& kv : env)
        e.insert(kv.first, kv.second);
    demo.setProcessEnvironment(e);
    demo.setProcessChannelMode(QProcess::MergedChannels);
    demo.start(qEnvironmentVariable("ZT_APP_DIR") + QStringLiteral("/zt_demo_devices"),
               {f.appDir() + QStringLiteral("/zentor.ini"), f.appDir() + QStringLiteral("/sqldatabase/base.db"),
                f.appDir() + QStringLiteral("/base.db"), QString::number(port), QString::number(count),
                QStringLiteral("admin"), QStringLiteral("123456")});
    if (!demo.waitForFinished(30000))
        return ::testing::AssertionFailure() << "the demo's device writer did not end";
    const QString out = QString::fromUtf8(demo.readAll());
    if (out.contains(QStringLiteral("%1 device(s) added").arg(count)))
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << out.toStdString();
}

// Opens a home page: the home tab, then the page's tile, again until more
// than `white` pixels of the page's `area` are white (the program may still
// be starting).
inline ::testing::AssertionResult openFromHome(XServer& x, const QPoint& homeTab, const QPoint& tile,
                                               const QRect& area, const QString& what, int white = 20000)
{
    if (waitPaced([&] {
            x.click(homeTab);
            QThread::msleep(500);
            x.click(tile);
            QThread::msleep(1500);
            return pixelsNear(x.grab(), area, QColor(255, 255, 255)) > white;
        }, kWaitMs))
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << describe(x, what);
}

} // namespace programtest
