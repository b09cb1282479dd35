// The real program's remote settings against the simulator program's
// recorder, written as the demo writes its recorders (the private protocol,
// which carries the parameter records): the device table's settings button
// opens the window on motion detection with the simulator's values; a
// changed sensitivity and a detection cell saved change only their bytes in
// the simulator's dump (cmp -l) and show again at the next opening; the
// Network page's web port saved goes after the RTSP set and changes only its
// two bytes of record 511, and the next opening shows it. The demo's camera
// takes its line crossing switched on together with its PIR sensor. A
// recorder with two operators shows them in its accounts, takes one right
// of one of them, shows its date and time and finds its alarms in its log.
// A device without the HTTP API gets the built-in client in the web window:
// its pages are driven by mouse and keyboard as a user would.
#include "program_support.h"

#include "zt_devsim/features.h"
#include "zt_devsim/param_records.h"

#include <QFile>
#include <QPainter>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QThread>

using namespace programtest;

namespace {

// The program's 1280 x 800 screen: the home tab and its Device tile, the
// device table's first row (its status dot and remote settings button).
const QPoint kHomeTab(217, 28), kDeviceTile(homeTileX(6), 505), kStatusDot(599, 173), kSettingsButton(1137, 174);

QString outPath(const QString& name) { return outputDir() + QLatin1Char('/') + name + QStringLiteral(".png"); }

QByteArray bytesOf(const QString& file)
{
    QFile f(file);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The byte positions (from 0) where the two files differ, as cmp -l lists them.
QList<int> changedBytes(const QString& a, const QString& b)
{
    QList<int> out;
    const QString listed = runTool(QStringLiteral("cmp"), {QStringLiteral("-l"), a, b});
    for (const QString& line : listed.split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
        bool ok = false;
        const int at = line.trimmed().section(QLatin1Char(' '), 0, 0).toInt(&ok);
        if (ok)
            out << at - 1;
    }
    return out;
}

void xdotool(const XServer& x, const QStringList& args)
{
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("DISPLAY"), x.name());
    p.setProcessEnvironment(env);
    p.start(QStringLiteral("xdotool"), args);
    p.waitForFinished(20000);
}


// The built-in client in the 964 x 768 web window (the device has no HTTP
// API): from its top left the sensitivity choice, a detection cell over the
// channel's picture, Save, a point beside the forms, the navigation and its
// network entry once scrolled to its end, and the network page's web port,
// as the screenshots the test saves show them.
const QSize kWebWindow(964, 768), kBusyBox(130, 89);
const QPoint kWebSensitivity(538, 150), kWebSave(919, 632), kWebNav(100, 400), kWebNetworkEntry(73, 112);
const QRect kWebSensitivityField(449, 141, 180, 19);
const QPoint kWebCell(460, 177), kWebAside(940, 740);
const QRect kWebCellArea(450, 167, 40, 20);
const QPoint kWebPort(538, 312);
const QRect kWebPortField(449, 303, 188, 19);

QPoint inWeb(const XServer& x, const QPoint& p) { return x.windowOfSize(kWebWindow).geometry.topLeft() + p; }

QImage webPart(const XServer& x, const QRect& r)
{
    return x.grab().copy(r.translated(x.windowOfSize(kWebWindow).geometry.topLeft()));
}


// The first row's settings: the built-in client behind the busy box, once
// the window has sent it the page's records.
::testing::AssertionResult openBuiltIn(XServer& x, ClientRun& run, int page)
{
    const int outAt = run.output().size();
    x.click(kSettingsButton);
    if (!waitWindow(x, kWebWindow))
        return ::testing::AssertionFailure() << describe(x, QStringLiteral("params-web-window"));
    if (!x.waitFor([&](const QList<XServer::Window>&) { return !hasWindow(x, kBusyBox); }, 60000))
        return ::testing::AssertionFailure() << describe(x, QStringLiteral("params-web-busy"));
    const QString read = QStringLiteral("sendmsgtoweb m: 5 s: 0 page: %1").arg(page);
    if (!QTest::qWaitFor([&] { return run.output().mid(outAt).contains(read); }, kWaitMs))
        return ::testing::AssertionFailure() << describe(x, QStringLiteral("params-web-read"));
    return ::testing::AssertionSuccess();
}

::testing::AssertionResult closeWeb(XServer& x)
{
    x.close(x.windowOfSize(kWebWindow).id);
    if (!x.waitFor([&](const QList<XServer::Window>&) { return !hasWindow(x, kWebWindow); }, kWaitMs))
        return ::testing::AssertionFailure() << describe(x, QStringLiteral("params-web-stays"));
    return ::testing::AssertionSuccess();
}

// The client's check of which pages the device answers, once the answers stop coming.
void waitProbe(ClientRun& run)
{
    int answers = -1;
    for (int i = 0; i < 60; ++i) {
        const int now = run.output().count(QStringLiteral("sendmsgtoweb m: 5 s: 0"));
        if (now == answers)
            return;
        answers = now;
        QThread::msleep(1500);
    }
}

// The network page: its entry down the navigation, scrolled to its end and
// four steps back. The navigation scrolls smoothly: steps back given while
// the steps down still scroll landed one step off now and then on a busy
// machine, so the list settles between the two, and a click that opened
// another page scrolls again.
::testing::AssertionResult openWebNetwork(XServer& x, ClientRun& run)
{
    // The navigation grows while the client checks which pages the device
    // answers: scrolled once the answers stop coming.
    waitProbe(run);
    const QPoint at = inWeb(x, kWebNav);
    const QRegularExpression read(QStringLiteral("sendmsgtoweb m: 5 s: 0 page: (\\d+)"));
    QStringList opened;
    for (int attempt = 0; attempt < 3; ++attempt) {
        xdotool(x, {QStringLiteral("mousemove"), QString::number(at.x()), QString::number(at.y()), QStringLiteral("click"),
                      QStringLiteral("--repeat"), QStringLiteral("40"), QStringLiteral("--delay"), QStringLiteral("30"),
                      QStringLiteral("5")});
        settledWeb(x, kWebWindow);
        xdotool(x, {QStringLiteral("click"), QStringLiteral("--repeat"), QStringLiteral("4"), QStringLiteral("--delay"),
                      QStringLiteral("100"), QStringLiteral("4")});
        settledWeb(x, kWebWindow);
        const int outAt = run.output().size();
        x.click(inWeb(x, kWebNetworkEntry));
        QString page;
        const bool readOne = QTest::qWaitFor([&] {
            const QRegularExpressionMatch m = read.match(run.output().mid(outAt));
            page = m.captured(1);
            return m.hasMatch();
        }, kWaitMs);
        if (!readOne) {
            opened << QStringLiteral("none");
            break;
        }
        if (page == QLatin1String("511")) {
            settledWeb(x, kWebWindow);
            return ::testing::AssertionSuccess();
        }
        opened << page;
        std::cerr << "the network entry's place opened page " << page.toStdString() << ": scrolled again\n";
    }
    return ::testing::AssertionFailure() << "pages opened: " << opened.join(QStringLiteral(", ")).toStdString() << " "
                                         << describe(x, QStringLiteral("params-web-network"));
}

// Home tab, its Device tile: the device table with the recorder online.
::testing::AssertionResult openDeviceTable(XServer& x)
{
    auto homeShown = [&] {
        const QColor c = x.grab().pixelColor(kDeviceTile + QPoint(0, 30));
        return c.blue() > 120 && c.red() < 90;
    };
    if (!x.waitFor([&](const QList<XServer::Window>&) {
            x.click(kHomeTab);
            QThread::msleep(500);
            return homeShown();
        }, kWaitMs))
        return ::testing::AssertionFailure() << describe(x, QStringLiteral("params-home"));
    x.click(kDeviceTile);
    if (!x.waitFor([&](const QList<XServer::Window>&) {
            const QColor c = x.grab().pixelColor(kStatusDot);
            return c.green() > 150 && c.red() < 120;
        }, 60000))
        return ::testing::AssertionFailure() << describe(x, QStringLiteral("params-row-online"));
    return ::testing::AssertionSuccess();
}

// The System group at the navigation's end (its entries for accounts and
// for date and time), the form's label column and, on the Accounts page,
// the account choice, the user name, the three password fields, the right
// boxes and disk management's; the Log search tab with its start's month,
// the type, Search and the found rows' time column (clear of the count
// under them), all from the web window's top left as the screenshots the
// test saves show them.
const QPoint kAccountsEntry(57, 525), kDateEntry(74, 288);
const QRect kFormLabels(219, 115, 220, 472);
const QPoint kAccountChoice(905, 95), kDiskRight(459, 335);
const QRect kUserNameField(450, 117, 186, 18), kPasswordFields(450, 171, 186, 72), kRightBoxes(452, 302, 15, 285),
    kDiskBox(452, 328, 15, 15);
const QPoint kLogTab(474, 55), kLogFromMonth(25, 125), kLogType(623, 125), kLogSearch(728, 125);
const QRect kLogTimes(100, 180, 65, 500);

// The list a choice of the client opens: a small window of its own.
XServer::Window choiceList(const XServer& x)
{
    for (const auto& w : x.windows())
        if (w.geometry.width() > 20 && w.geometry.height() > 20 && w.geometry.height() < 300 &&
            w.geometry.size() != kBusyBox)
            return w;
    return XServer::Window();
}

// A choice's list opened by a click, with its rows drawn; gone again.
bool waitChoiceList(const XServer& x)
{
    return x.waitFor([&](const QList<XServer::Window>&) {
        const XServer::Window list = choiceList(x);
        if (!list.id)
            return false;
        const QImage l = x.grab().copy(list.geometry);
        return !textRows(l, 2, l.width() - 3, 2, l.height() - 3).isEmpty();
    }, kWaitMs);
}

bool waitChoiceGone(const XServer& x)
{
    return x.waitFor([&](const QList<XServer::Window>&) { return choiceList(x).id == 0; }, kWaitMs);
}

// The recorder's answer to the last log search: "<start> to <end> type <t>, <n> sent".
QString logSearchLine(const QString& log)
{
    const QString tag = QStringLiteral("sim1 device log search ");
    const int at = log.lastIndexOf(tag);
    return at < 0 ? QString() : log.mid(at + tag.size()).section(QLatin1Char('\n'), 0, 0);
}

// The alarms of the recorder's log (its days up to its start) from yesterday on.
int alarmsSinceYesterday(const QDateTime& start)
{
    int alarms = 0;
    for (const auto& e : zt_devsim::device_log_of_days(3, start.toSecsSinceEpoch()))
        alarms += e.main_type == 2 && QDate(e.year, e.month, e.day) >= start.date().addDays(-1);
    return alarms;
}

} // namespace

TEST(ProgramRemoteSettings, MotionAndWebPortSavesReachTheRecordersRecordsAndShowAgain)
{
    ASSERT_TRUE(simulatorBuilt()) << simulatorMissing();
    AppFolder f(QStringLiteral("remote settings"));
    ASSERT_TRUE(f.ok());
    QTemporaryDir params;
    SimRun sim(QStringLiteral("123456"), 1, {QStringLiteral("--param-records"), params.path()});
    ASSERT_TRUE(sim.listening()) << sim.log().toStdString();
    QDir().mkpath(f.appDir() + QStringLiteral("/sqldatabase"));
    const QString demo = runTool(qEnvironmentVariable("ZT_APP_DIR") + QStringLiteral("/zt_demo_devices"),
                                 {f.appDir() + QStringLiteral("/zentor.ini"),
                                  f.appDir() + QStringLiteral("/sqldatabase/base.db"),
                                  f.appDir() + QStringLiteral("/base.db"), QString::number(sim.port()),
                                  QStringLiteral("1"), QStringLiteral("admin"), QStringLiteral("123456")});
    ASSERT_TRUE(demo.contains(QStringLiteral("1 device(s) added"))) << demo.toStdString();
    XServer x;
    ClientRun run(f, &x);
    ASSERT_NO_FATAL_FAILURE(startAndRegister(x, run));

    ASSERT_TRUE(openDeviceTable(x));

    // Motion detection with the simulator's values.
    ASSERT_TRUE(openBuiltIn(x, run, 516));
    settledWeb(x, kWebWindow).save(outPath(QStringLiteral("params-motion")));
    const QString motion = params.path() + QStringLiteral("/sim1/516/0.bin");
    const QString motionBefore = params.path() + QStringLiteral("/motion-before.bin");
    ASSERT_TRUE(QFile::copy(motion, motionBefore));
    const QImage cellBefore = webPart(x, kWebCellArea);
    const QImage sensitivityBefore = webPart(x, kWebSensitivityField);

    // The sensitivity one step on (the choice's keyboard), one detection cell
    // turned, Save.
    x.click(inWeb(x, kWebSensitivity));
    ASSERT_TRUE(waitChoiceList(x)) << describe(x, QStringLiteral("params-motion-choice"));
    x.key("Down");
    x.key("Return");
    EXPECT_TRUE(waitChoiceGone(x));
    EXPECT_TRUE(x.waitFor([&](const QList<XServer::Window>&) { return webPart(x, kWebSensitivityField) != sensitivityBefore; },
                          kWaitMs));
    x.click(inWeb(x, kWebCell));
    EXPECT_TRUE(x.waitFor([&](const QList<XServer::Window>&) { return webPart(x, kWebCellArea) != cellBefore; }, kWaitMs));
    x.move(inWeb(x, kWebAside));
    settledWeb(x, kWebWindow);
    const QImage cellEdited = webPart(x, kWebCellArea);
    const QImage sensitivityEdited = webPart(x, kWebSensitivityField);
    settledWeb(x, kWebWindow).save(outPath(QStringLiteral("params-motion-edited")));
    EXPECT_NE(cellEdited, cellBefore);
    EXPECT_NE(sensitivityEdited, sensitivityBefore);
    const int setsBefore = sim.log().size();
    x.click(inWeb(x, kWebSave));
    EXPECT_TRUE(QTest::qWaitFor([&] { return sim.log().mid(setsBefore).contains(QStringLiteral("param set 516 ")); },
                                kWaitMs))
        << describe(x, QStringLiteral("params-motion-no-set")) << sim.log().right(2000).toStdString();
    QList<int> changed;
    EXPECT_TRUE(QTest::qWaitFor([&] {
        changed = changedBytes(motionBefore, motion);
        return changed.size() >= 2;
    }, kWaitMs)) << describe(x, QStringLiteral("params-motion-saved"));
    x.move(inWeb(x, kWebAside));
    settledWeb(x, kWebWindow).save(outPath(QStringLiteral("params-motion-saved")));
    // As the read after the save shows them (the choice no longer focused).
    const QImage cellSaved = webPart(x, kWebCellArea), sensitivitySaved = webPart(x, kWebSensitivityField);
    EXPECT_NE(sensitivitySaved, sensitivityBefore);
    // The sensitivity byte and one byte of the cell grid, nothing else.
    ASSERT_EQ(changed.size(), 2) << QString::number(changed.size()).toStdString();
    EXPECT_EQ(changed.at(0), 8);
    EXPECT_GE(changed.at(1), 72);
    EXPECT_LT(changed.at(1), 272);
    const QByteArray before = bytesOf(motionBefore), after = bytesOf(motion);
    // The choice stood at the simulator's value: one step down its list is one more.
    EXPECT_EQ(int(quint8(after.at(8))), int(quint8(before.at(8))) + 1);
    EXPECT_EQ(__builtin_popcount(quint8(before.at(changed.at(1)) ^ after.at(changed.at(1)))), 1) << "one cell's bit";

    // Closed and opened again: the saved values are shown.
    ASSERT_TRUE(closeWeb(x));
    ASSERT_TRUE(openBuiltIn(x, run, 516));
    settledWeb(x, kWebWindow).save(outPath(QStringLiteral("params-motion-reopened")));
    EXPECT_EQ(webPart(x, kWebCellArea), cellSaved);
    EXPECT_EQ(webPart(x, kWebSensitivityField), sensitivitySaved);

    // Network: the web port typed over, Save: the RTSP record first, then the basic one.
    ASSERT_TRUE(openWebNetwork(x, run));
    settledWeb(x, kWebWindow).save(outPath(QStringLiteral("params-network")));
    const QString net = params.path() + QStringLiteral("/sim1/511/0.bin");
    const QString netBefore = params.path() + QStringLiteral("/network-before.bin");
    ASSERT_TRUE(QFile::copy(net, netBefore));
    const QImage portBefore = webPart(x, kWebPortField);
    xdotool(x, {QStringLiteral("mousemove"), QString::number(inWeb(x, kWebPort).x()),
                QString::number(inWeb(x, kWebPort).y()), QStringLiteral("click"), QStringLiteral("--repeat"),
                QStringLiteral("3"), QStringLiteral("1")});
    // Three clicks select the field's text: it is drawn selected.
    EXPECT_TRUE(waitRedrawn(x, kWebPortField.translated(inWeb(x, QPoint(0, 0))), portBefore));
    x.key("End");
    for (int i = 0; i < 6; ++i)
        x.key("BackSpace");
    x.type(QStringLiteral("8282"));
    x.key("Tab");
    x.move(inWeb(x, kWebAside));
    settledWeb(x, kWebWindow);
    const QImage portEdited = webPart(x, kWebPortField);
    settledWeb(x, kWebWindow).save(outPath(QStringLiteral("params-network-edited")));
    EXPECT_NE(portEdited, portBefore);
    const int setsAt = sim.log().size();
    x.click(inWeb(x, kWebSave));
    EXPECT_TRUE(QTest::qWaitFor([&] { return sim.log().mid(setsAt).contains(QStringLiteral("param set 511 ")); },
                                kWaitMs))
        << describe(x, QStringLiteral("params-network-no-set")) << sim.log().right(2000).toStdString();
    const QString sets = sim.log().mid(setsAt);
    EXPECT_GE(sets.indexOf(QStringLiteral("param set 548 ")), 0) << sets.toStdString();
    EXPECT_LT(sets.indexOf(QStringLiteral("param set 548 ")), sets.indexOf(QStringLiteral("param set 511 ")))
        << sets.toStdString();
    // Until the record holds the whole new port.
    QList<int> netChanged;
    EXPECT_TRUE(QTest::qWaitFor([&] {
        netChanged = changedBytes(netBefore, net);
        const QByteArray n = bytesOf(net);
        return n.size() >= 24 && (quint8(n.at(20)) | quint8(n.at(21)) << 8) == 8282;
    }, kWaitMs));
    x.move(inWeb(x, kWebAside));
    settledWeb(x, kWebWindow).save(outPath(QStringLiteral("params-network-saved")));
    const QImage portSaved = webPart(x, kWebPortField);
    // 8282 little-endian at 20: only the web port's bytes.
    for (int at : netChanged)
        EXPECT_TRUE(at == 20 || at == 21) << at;
    const QByteArray n = bytesOf(net);
    ASSERT_GE(n.size(), 24);
    EXPECT_EQ(quint8(n.at(20)) | quint8(n.at(21)) << 8, 8282);

    // Opened again: the new port shows.
    ASSERT_TRUE(closeWeb(x));
    ASSERT_TRUE(openBuiltIn(x, run, 516));
    ASSERT_TRUE(openWebNetwork(x, run));
    settledWeb(x, kWebWindow).save(outPath(QStringLiteral("params-network-reopened")));
    EXPECT_EQ(webPart(x, kWebPortField), portSaved);
    ASSERT_TRUE(closeWeb(x));

    x.close(mainWindow(x).id);
    pressInFrame(x, kConfirmFrame, "Return");
    EXPECT_TRUE(run.waitFinished(60000));
    // No secret of the records reached the program's output.
    for (const std::string& secret : zt_devsim::network_secrets())
        EXPECT_FALSE(run.output().contains(QString::fromStdString(secret))) << secret;
}

// A recorder as the demo runs it, with two operators and three days of its
// own log, through the built-in client: the Accounts page's account choice
// offers the login account and both operators, every account's passwords
// show as the same dots (the page is read masked: no password reaches it or
// the program's output); disk management ticked for operator1 and saved
// changes only that bit of its record at the recorder. The Date and time
// page shows the recorder's record; the log search from yesterday for the
// alarms reaches the recorder with that range and type, and shows as many
// rows as it found.
TEST(ProgramRemoteSettings, SystemPagesOfADemoRecorder)
{
    ASSERT_TRUE(simulatorBuilt()) << simulatorMissing();
    AppFolder f(QStringLiteral("system settings"));
    ASSERT_TRUE(f.ok());
    QTemporaryDir params;
    // The recorder's log ends at its start.
    const QDateTime beforeStart = QDateTime::currentDateTime();
    SimRun sim(QStringLiteral("123456"), 1,
               {QStringLiteral("--param-records"), params.path(), QStringLiteral("--operators"),
                QStringLiteral("--device-log-days"), QStringLiteral("3")});
    ASSERT_TRUE(sim.listening()) << sim.log().toStdString();
    const QDateTime afterStart = QDateTime::currentDateTime();
    QDir().mkpath(f.appDir() + QStringLiteral("/sqldatabase"));
    const QString demo = runTool(qEnvironmentVariable("ZT_APP_DIR") + QStringLiteral("/zt_demo_devices"),
                                 {f.appDir() + QStringLiteral("/zentor.ini"),
                                  f.appDir() + QStringLiteral("/sqldatabase/base.db"),
                                  f.appDir() + QStringLiteral("/base.db"), QString::number(sim.port()),
                                  QStringLiteral("1"), QStringLiteral("admin"), QStringLiteral("123456")});
    ASSERT_TRUE(demo.contains(QStringLiteral("1 device(s) added"))) << demo.toStdString();
    XServer x;
    ClientRun run(f, &x);
    ASSERT_NO_FATAL_FAILURE(startAndRegister(x, run));
    ASSERT_TRUE(openDeviceTable(x));
    ASSERT_TRUE(openBuiltIn(x, run, 516));

    // Accounts, down the navigation once the client knows which pages the recorder answers.
    waitProbe(run);
    const QPoint nav = inWeb(x, kWebNav);
    xdotool(x, {QStringLiteral("mousemove"), QString::number(nav.x()), QString::number(nav.y()), QStringLiteral("click"),
                QStringLiteral("--repeat"), QStringLiteral("40"), QStringLiteral("--delay"), QStringLiteral("30"),
                QStringLiteral("5")});
    settledWeb(x, kWebWindow).save(outPath(QStringLiteral("system-nav-end")));
    int outAt = run.output().size();
    x.click(inWeb(x, kAccountsEntry));
    ASSERT_TRUE(QTest::qWaitFor([&] { return run.output().mid(outAt).contains(QStringLiteral("sendmsgtoweb m: 5 s: 0 page: 505")); },
                                kWaitMs))
        << describe(x, QStringLiteral("system-users-read"));
    x.move(inWeb(x, kWebAside));
    QImage shown = settledWeb(x, kWebWindow);
    shown.save(outPath(QStringLiteral("system-users")));
    EXPECT_GE(lightRows(shown, kFormLabels), 10) << describe(x, QStringLiteral("system-users-form"));
    const QImage adminName = webPart(x, kUserNameField), adminPasswords = webPart(x, kPasswordFields),
                 adminRights = webPart(x, kRightBoxes);
    EXPECT_GT(pixelsNear(adminPasswords, adminPasswords.rect(), QColor(0, 0, 0)), 30) << "dots in the password fields";

    // The account choice: the login account and the two operators; operator1 chosen.
    x.click(inWeb(x, kAccountChoice));
    XServer::Window list;
    ASSERT_TRUE(x.waitFor([&](const QList<XServer::Window>&) {
        list = choiceList(x);
        return list.id != 0;
    }, kWaitMs)) << describe(x, QStringLiteral("system-users-choice"));
    // Its rows drawn.
    ASSERT_TRUE(x.waitFor([&](const QList<XServer::Window>&) {
        const QImage l = x.grab().copy(list.geometry);
        return textRows(l, 2, l.width() - 3, 2, l.height() - 3).size() >= 3;
    }, kWaitMs)) << describe(x, QStringLiteral("system-users-rows"));
    const QImage screen = x.grab();
    screen.save(outPath(QStringLiteral("system-users-list")));
    const QImage listed = screen.copy(list.geometry);
    // Inside its frame: a row for each name, the first one marked.
    EXPECT_EQ(textRows(listed, 2, listed.width() - 3, 2, listed.height() - 3).size(), 3)
        << describe(x, QStringLiteral("system-users-names"));
    x.key("Down");
    x.key("Return");
    x.move(inWeb(x, kWebAside));
    EXPECT_TRUE(x.waitFor([&](const QList<XServer::Window>&) { return webPart(x, kUserNameField) != adminName; }, kWaitMs))
        << describe(x, QStringLiteral("system-users-operator1"));
    settledWeb(x, kWebWindow).save(outPath(QStringLiteral("system-users-operator1")));
    // Its own rights; its passwords the same placeholder dots as the login account's.
    EXPECT_NE(webPart(x, kRightBoxes), adminRights);
    EXPECT_EQ(webPart(x, kPasswordFields), adminPasswords);

    // Disk management ticked, Save: only that bit of operator1's rights at the recorder.
    const QString accounts = params.path() + QStringLiteral("/sim1/505/0.bin");
    const QString accountsBefore = params.path() + QStringLiteral("/accounts-before.bin");
    ASSERT_TRUE(QFile::copy(accounts, accountsBefore));
    const QImage diskBefore = webPart(x, kDiskBox);
    x.click(inWeb(x, kDiskRight));
    x.move(inWeb(x, kWebAside));
    EXPECT_TRUE(x.waitFor([&](const QList<XServer::Window>&) { return webPart(x, kDiskBox) != diskBefore; }, kWaitMs));
    settledWeb(x, kWebWindow).save(outPath(QStringLiteral("system-users-ticked")));
    const int logAtSave = sim.log().size(), outAtSave = run.output().size();
    x.click(inWeb(x, kWebSave));
    EXPECT_TRUE(QTest::qWaitFor([&] { return sim.log().mid(logAtSave).contains(QStringLiteral("param set 505 ")); }, kWaitMs))
        << describe(x, QStringLiteral("system-users-no-set")) << sim.log().right(2000).toStdString();
    QList<int> changed;
    EXPECT_TRUE(QTest::qWaitFor([&] {
        changed = changedBytes(accountsBefore, accounts);
        return !changed.isEmpty();
    }, kWaitMs));
    // The client is told, and reads the list again.
    EXPECT_TRUE(QTest::qWaitFor([&] {
        const QString out = run.output().mid(outAtSave);
        const int saved = out.indexOf(QStringLiteral("sendmsgtoweb m: 5 s: 1 page: 505"));
        return saved >= 0 && out.indexOf(QStringLiteral("sendmsgtoweb m: 5 s: 0 page: 505"), saved) > saved;
    }, kWaitMs));
    x.move(inWeb(x, kWebAside));
    settledWeb(x, kWebWindow).save(outPath(QStringLiteral("system-users-saved")));
    EXPECT_NE(webPart(x, kDiskBox), diskBefore) << "read again: ticked";
    // The head record (48 bytes), then 272 bytes an account: operator1's
    // rights are the word at 40 of its record, disk management its bit 1.
    const int rights = 48 + 272 + 40;
    ASSERT_EQ(changed, QList<int>{rights}) << describe(x, QStringLiteral("system-users-bytes"));
    const QByteArray before = bytesOf(accountsBefore), after = bytesOf(accounts);
    EXPECT_EQ(int(quint8(before.at(rights)) & 0x02), 0);
    EXPECT_EQ(int(quint8(after.at(rights))), int(quint8(before.at(rights)) | 0x02));

    // Date and time: the recorder's record in the form.
    outAt = run.output().size();
    x.click(inWeb(x, kDateEntry));
    EXPECT_TRUE(QTest::qWaitFor([&] { return run.output().mid(outAt).contains(QStringLiteral("sendmsgtoweb m: 5 s: 0 page: 524")); },
                                kWaitMs))
        << describe(x, QStringLiteral("system-date-read"));
    x.move(inWeb(x, kWebAside));
    shown = settledWeb(x, kWebWindow);
    shown.save(outPath(QStringLiteral("system-date")));
    EXPECT_GE(lightRows(shown, kFormLabels), 10) << describe(x, QStringLiteral("system-date-form"));

    // Log search: the alarms from yesterday's midnight to the end of today
    // (the start's date typed into its month, day and year).
    x.click(inWeb(x, kLogTab));
    settledWeb(x, kWebWindow);
    const QDate today = QDate::currentDate(), yesterday = today.addDays(-1);
    x.click(inWeb(x, kLogFromMonth));
    QThread::msleep(300);
    x.type(yesterday.toString(QStringLiteral("MMddyyyy")));
    x.click(inWeb(x, kLogType));
    ASSERT_TRUE(waitChoiceList(x)) << describe(x, QStringLiteral("system-log-type-choice"));
    x.type(QStringLiteral("Alarm"));
    x.key("Return");
    EXPECT_TRUE(waitChoiceGone(x));
    x.move(inWeb(x, kWebAside));
    settledWeb(x, kWebWindow).save(outPath(QStringLiteral("system-log-range")));
    const int logAtSearch = sim.log().size();
    x.click(inWeb(x, kLogSearch));
    QString searched;
    ASSERT_TRUE(QTest::qWaitFor([&] {
        searched = logSearchLine(sim.log().mid(logAtSearch));
        return !searched.isEmpty();
    }, kWaitMs)) << describe(x, QStringLiteral("system-log-search")) << sim.log().right(2000).toStdString();
    const QString range = QStringLiteral("%1 00:00:00 to %2 23:59:59 type 2, ")
                              .arg(yesterday.toString(Qt::ISODate), today.toString(Qt::ISODate));
    EXPECT_TRUE(searched.startsWith(range)) << searched.toStdString();
    const int sent = searched.section(QStringLiteral(", "), 1).section(QLatin1Char(' '), 0, 0).toInt();
    // An alarm of the hour the recorder started may fall either side of its start.
    EXPECT_TRUE(sent == alarmsSinceYesterday(beforeStart) || sent == alarmsSinceYesterday(afterStart)) << sent;
    ASSERT_GE(sent, 2);
    EXPECT_TRUE(x.waitFor([&](const QList<XServer::Window>&) { return lightRows(webPart(x, kLogTimes), QRect(QPoint(0, 0), kLogTimes.size())) == sent; },
                          kWaitMs))
        << describe(x, QStringLiteral("system-log-rows"));
    x.move(inWeb(x, kWebAside));
    settledWeb(x, kWebWindow).save(outPath(QStringLiteral("system-log-alarms")));

    ASSERT_TRUE(closeWeb(x));
    x.close(mainWindow(x).id);
    pressInFrame(x, kConfirmFrame, "Return");
    EXPECT_TRUE(run.waitFinished(60000));
    // No account's password reached the program's output.
    for (const char* secret : {"Op1-Rk47", "Op2-Tn82", "123456"})
        EXPECT_FALSE(run.output().contains(QLatin1String(secret))) << secret;
}

// The demo's IP camera (one channel with its smart analysis records and a
// PIR sensor): the settings window's "Smart Analysis" group, reached by
// typing the entry's name into the navigation, shows line crossing over the
// camera's picture; its switch turned from on to on together with the PIR
// sensor and saved reaches only the switch's byte of the camera's record
// (and the segment with a negative start, which reads as zeros), and the
// form read again after the save shows it.
TEST(ProgramRemoteSettings, LineCrossingSwitchedOnWithPirReachesTheCamerasRecord)
{
    ASSERT_TRUE(simulatorBuilt()) << simulatorMissing();
    AppFolder f(QStringLiteral("smart settings"));
    ASSERT_TRUE(f.ok());
    QTemporaryDir params;
    SimRun sim(QStringLiteral("123456"), 1,
               {QStringLiteral("--param-records"), params.path(), QStringLiteral("--camera-device"), QStringLiteral("1")});
    ASSERT_TRUE(sim.listening()) << sim.log().toStdString();
    QDir().mkpath(f.appDir() + QStringLiteral("/sqldatabase"));
    const QString demo = runTool(qEnvironmentVariable("ZT_APP_DIR") + QStringLiteral("/zt_demo_devices"),
                                 {f.appDir() + QStringLiteral("/zentor.ini"),
                                  f.appDir() + QStringLiteral("/sqldatabase/base.db"),
                                  f.appDir() + QStringLiteral("/base.db"), QString::number(sim.port()),
                                  QStringLiteral("1"), QStringLiteral("admin"), QStringLiteral("123456")});
    ASSERT_TRUE(demo.contains(QStringLiteral("1 device(s) added"))) << demo.toStdString();
    XServer x;
    ClientRun run(f, &x);
    ASSERT_NO_FATAL_FAILURE(startAndRegister(x, run));
    ASSERT_TRUE(openDeviceTable(x));
    ASSERT_TRUE(openBuiltIn(x, run, 516));

    // Line Crossing at the navigation's end (the Smart Analysis group): the
    // camera's picture (the test card's green quarter) under the rule's lines.
    waitProbe(run);
    const QPoint nav = inWeb(x, kWebNav);
    xdotool(x, {QStringLiteral("mousemove"), QString::number(nav.x()), QString::number(nav.y()), QStringLiteral("click"),
                QStringLiteral("--repeat"), QStringLiteral("40"), QStringLiteral("--delay"), QStringLiteral("30"),
                QStringLiteral("5")});
    settledWeb(x, kWebWindow);
    const QPoint kLineEntry(71, 504), kSwitch(538, 125);
    const QRect kSwitchField(449, 116, 180, 19), kRulePicture(449, 191, 480, 392);
    const int outAt = run.output().size();
    x.click(inWeb(x, kLineEntry));
    ASSERT_TRUE(QTest::qWaitFor([&] { return run.output().mid(outAt).contains(QStringLiteral("sendmsgtoweb m: 5 s: 0 page: 566")); },
                                kWaitMs))
        << describe(x, QStringLiteral("smart-line-crossing-read"));
    ASSERT_TRUE(x.waitFor([&](const QList<XServer::Window>&) {
        return pixelsNear(webPart(x, kRulePicture), QRect(QPoint(0, 0), kRulePicture.size()), QColor(0, 255, 0)) > 2000;
    }, kWaitMs)) << describe(x, QStringLiteral("smart-line-crossing"));
    x.move(inWeb(x, kWebAside));
    settledWeb(x, kWebWindow).save(outPath(QStringLiteral("smart-line-crossing")));
    const QString rule = params.path() + QStringLiteral("/sim1/566/0.bin");
    const QString ruleBefore = params.path() + QStringLiteral("/line-before.bin");
    ASSERT_TRUE(QFile::copy(rule, ruleBefore));
    ASSERT_EQ(int(quint8(bytesOf(ruleBefore).at(8))), 1) << "on as the camera has it";
    const QImage switchBefore = webPart(x, kSwitchField);

    // The switch's list: on, then on with PIR (the camera has a sensor).
    x.click(inWeb(x, kSwitch));
    ASSERT_TRUE(waitChoiceList(x)) << describe(x, QStringLiteral("smart-switch-choice"));
    x.grab().save(outPath(QStringLiteral("smart-switch-list")));
    x.key("Down");
    x.key("Return");
    EXPECT_TRUE(waitChoiceGone(x));
    x.move(inWeb(x, kWebAside));
    settledWeb(x, kWebWindow).save(outPath(QStringLiteral("smart-switch-edited")));
    EXPECT_NE(webPart(x, kSwitchField), switchBefore);
    const int setsBefore = sim.log().size();
    const int outAtSave = run.output().size();
    x.click(inWeb(x, kWebSave));
    EXPECT_TRUE(QTest::qWaitFor([&] { return sim.log().mid(setsBefore).contains(QStringLiteral("param set 566 ")); },
                                kWaitMs))
        << describe(x, QStringLiteral("smart-no-set")) << sim.log().right(2000).toStdString();
    QList<int> changed;
    EXPECT_TRUE(QTest::qWaitFor([&] {
        changed = changedBytes(ruleBefore, rule);
        return changed.contains(8);
    }, kWaitMs)) << describe(x, QStringLiteral("smart-saved"));
    EXPECT_EQ(int(quint8(bytesOf(rule).at(8))), 2) << "on together with the PIR sensor";
    for (int at : changed)
        EXPECT_TRUE(at == 8 || (at >= 96 && at < 104)) << at;
    // Read again after the save: the form shows the camera's new switch.
    EXPECT_TRUE(QTest::qWaitFor([&] {
        return run.output().mid(outAtSave).contains(QStringLiteral("sendmsgtoweb m: 5 s: 0 page: 566"));
    }, kWaitMs)) << describe(x, QStringLiteral("smart-read-again"));
    x.move(inWeb(x, kWebAside));
    const QImage readAgain = settledWeb(x, kWebWindow);
    readAgain.save(outPath(QStringLiteral("smart-line-crossing-saved")));
    EXPECT_GT(pixelsNear(readAgain, kRulePicture, QColor(0, 255, 0)), 2000);
    EXPECT_NE(webPart(x, kSwitchField), switchBefore);
    ASSERT_TRUE(closeWeb(x));

    x.close(mainWindow(x).id);
    pressInFrame(x, kConfirmFrame, "Return");
    EXPECT_TRUE(run.waitFinished(60000));
}
