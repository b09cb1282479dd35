// Face alarms through the real program against the simulator program: a
// recorder over its own protocol (the face session) and one over its HTTP
// API log in and are asked for their face groups on their transports; the
// live page's face button shows the strip, a pushed burst of faces and
// objects fills it with cards in their group colours, the live tile of the
// face channel shows its face icon, and the face-picture folder is empty
// again once the cards are shown.
#include "program_support.h"

#include "app_folder.h"
#include "client_run.h"
#include "x_server.h"

#include <gtest/gtest.h>

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <QTest>

using namespace programtest;
using zt_fake::AppFolder;
using zt_fake::ClientRun;

namespace {

bool askedGroups(const QList<QJsonObject>& log, const char* device, const char* transport)
{
    for (const QJsonObject& r : log) {
        const QJsonObject body = QJsonDocument::fromJson(r.value("body").toString().toUtf8()).object();
        if (r.value("device").toString() == QLatin1String(device) && r.value("transport").toString() == QLatin1String(transport)
            && body.value("msgType").toString() == QLatin1String("AI_getGroupConfig")
            && body.value("data").toObject().value("MsgId").toString() == QLatin1String("FDGroup_getInitGroupConfig_VMS"))
            return true;
    }
    return false;
}

// The face button: the 10-pixel column in the live page's button colour at
// the main window's right edge.
QPoint faceButton(const QImage& shot, const QRect& main)
{
    const QColor button(149, 165, 185);
    for (int x = main.right() - 2; x > main.right() - 60; --x) {
        int run = 0;
        for (int y = main.top() + 100; y < main.bottom() - 100; y += 4)
            run += pixelsNear(shot, QRect(x, y, 1, 1), button);
        if (run > 20)
            return QPoint(x - 3, main.center().y());
    }
    return QPoint();
}

// A live tile's alarm icon: a red (#e5484d) rounded square with white
// letters, in area (the grid beside the tree and strip). Its red square's
// bounding box, or an empty rect.
QRect alarmIcon(const QImage& shot, const QRect& area)
{
    const QColor red(229, 72, 77);
    QRect box;
    int reds = 0;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            if (pixelsNear(shot, QRect(x, y, 1, 1), red)) {
                box |= QRect(x, y, 1, 1);
                ++reds;
            }
    if (reds < 150 || box.width() > 48 || box.height() > 48 || box.width() < 14 || box.height() < 14)
        return QRect();
    return box;
}

// Which of the tile's alarm icons is drawn at box: the name of the icon
// (the build's res/png/model, as the program loads them) whose picture, drawn at that
// place and size, differs least from the screen. The application's own
// PNGs, since drawing an SVG's letters needs fonts this process has not.
QString iconAt(const QImage& shot, const QRect& box)
{
    const QString dir = qEnvironmentVariable("ZT_TEST_BINARY_DIR") + QStringLiteral("/client/app/res/png/model/");
    // The red square is 22 of the icon's 24 units, one unit in from its edge.
    const int size = qRound(box.width() * 24.0 / 22.0);
    const QPoint at = box.topLeft() - QPoint(qRound(size / 24.0), qRound(size / 24.0));
    QString best;
    double bestDiff = 1e9;
    for (const char* name : {"covered", "intelligent", "motion", "PIR", "IO", "PID", "LCD", "SOD", "PD", "FD", "CC"}) {
        QImage icon(dir + QLatin1String(name) + QStringLiteral(".png"));
        if (icon.isNull())
            continue;
        icon = icon.scaled(size, size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation).convertToFormat(QImage::Format_ARGB32);
        double diff = 0;
        int n = 0;
        for (int y = 0; y < size; ++y)
            for (int x = 0; x < size; ++x) {
                const QRgb p = icon.pixel(x, y);
                if (qAlpha(p) < 250 || !shot.rect().contains(at + QPoint(x, y)))
                    continue;
                diff += qAbs(qGray(p) - qGray(shot.pixel(at + QPoint(x, y))));
                ++n;
            }
        if (n > 0 && diff / n < bestDiff) {
            bestDiff = diff / n;
            best = QLatin1String(name);
        }
    }
    return best;
}

} // namespace

TEST(ProgramFaceAlarms, TwoFaceDevicesAskTheirGroupsAndABurstFillsTheStrip)
{
    ASSERT_TRUE(simulatorBuilt()) << simulatorMissing();
    AppFolder f(QStringLiteral("faces"));
    ASSERT_TRUE(f.ok());
    const QString log = f.home() + QStringLiteral("/face-requests.jsonl");
    SimRun sim(QStringLiteral("123456"), 2,
               {QStringLiteral("--face-device"), QStringLiteral("1"), QStringLiteral("--face-api"), QStringLiteral("1"),
                QStringLiteral("--ai-recorder"), QStringLiteral("2"), QStringLiteral("--face-log"), log,
                QStringLiteral("--stdin-commands")});
    ASSERT_TRUE(sim.listening()) << sim.log().toStdString();
    ASSERT_TRUE(addDemoRecorders(f, sim.port(),
                                 {{QStringLiteral("ZT_DEMO_HTTPS_RECORDER"), QStringLiteral("2")}}));

    XServer x;
    ClientRun run(f, &x);
    ASSERT_TRUE(run.start());
    ASSERT_TRUE(waitWindow(x, kRegisterFrame, kWaitMs)) << run.output().toStdString();
    registerAdmin(x, kPassword, true);
    ASSERT_TRUE(waitMainWindow(x, kWaitMs)) << run.output().toStdString();

    // Each device is asked for its groups on its own transport.
    EXPECT_TRUE(waitPaced([&] {
        const QList<QJsonObject> l = faceLog(log);
        return askedGroups(l, "sim1", "session") && askedGroups(l, "sim2", "http");
    }, 90000)) << sim.log().right(2000).toStdString() << run.output().right(4000).toStdString();

    // A live tile plays a face recorder's first channel.
    const QList<int> rows = channelRowsOfTheTree(x, QStringLiteral("faces-tree"));
    ASSERT_GE(rows.size(), 4) << describe(x, QStringLiteral("faces-tree-rows"));
    ASSERT_TRUE(playFirstChannel(x, rows, sim)) << sim.log().right(2000).toStdString();
    const QString tileDevice = QRegularExpression(QStringLiteral("devsim sim(\\d+): live open ch=0 "))
                                   .match(sim.log())
                                   .captured(1);
    ASSERT_FALSE(tileDevice.isEmpty()) << sim.log().right(2000).toStdString();

    // The face button shows once a face-alarm device is in; it shows the strip.
    const XServer::Window main = mainWindow(x);
    QPoint button;
    ASSERT_TRUE(x.waitFor([&](const QList<XServer::Window>&) {
        button = faceButton(x.grab(), main.geometry);
        return !button.isNull();
    }, 60000)) << describe(x, QStringLiteral("faces-no-button"));
    x.click(button);
    const QRect strip(main.geometry.right() - 300, main.geometry.top() + 50, 290, main.geometry.height() - 130);
    ASSERT_TRUE(x.waitFor([&](const QList<XServer::Window>&) {
        return pixelsNear(x.grab(), strip, QColor(213, 230, 239)) > 1500;
    }, kWaitMs)) << describe(x, QStringLiteral("faces-no-strip"));

    // A burst: matched (allow list, green), unmatched, an object, matched
    // (block list, red), unmatched, an object; five per tick, each new card on top.
    sim.command(QStringLiteral("faces 1 0 6"));
    EXPECT_TRUE(QTest::qWaitFor([&] { return sim.log().contains(QStringLiteral("ok faces 1 0 6")); }, kWaitMs))
        << sim.log().right(2000).toStdString();
    // The view stays at the top: the newest three (an object, an unmatched
    // face, the block list's red card) are in view.
    EXPECT_TRUE(waitPaced([&] { return pixelsNear(x.grab(), strip, QColor(228, 51, 51)) > 500; }, 60000))
        << describe(x, QStringLiteral("faces-no-red-card")) << sim.log().right(2000).toStdString();
    x.grab().save(outputDir() + QStringLiteral("/faces-strip-burst.png"));
    // One more, of the allow list: its green card comes on top.
    sim.command(QStringLiteral("faces 1 1 1"));
    EXPECT_TRUE(waitPaced([&] { return pixelsNear(x.grab(), strip, QColor(51, 228, 51)) > 500; }, 60000))
        << describe(x, QStringLiteral("faces-no-green-card")) << sim.log().right(2000).toStdString();
    x.grab().save(outputDir() + QStringLiteral("/faces-strip.png"));

    // The playing tile's channel had faces listed: its tile shows the face
    // icon (it had none before the tile's device pushed any).
    const QRect grid(main.geometry.left() + 262, main.geometry.top() + 50, strip.left() - main.geometry.left() - 262,
                     main.geometry.height() - 120);
    // The burst's last record was an object, whose icon the tile shows; a
    // face of the tile's channel shows the face icon.
    if (tileDevice == QLatin1String("1")) {
        QString before;
        EXPECT_TRUE(waitPaced([&] {
            const QImage shot = x.grab();
            const QRect icon = alarmIcon(shot, grid);
            before = icon.isNull() ? QString() : iconAt(shot, icon);
            return before == QLatin1String("LCD");
        }, 30000)) << "shown: " << before.toStdString() << describe(x, QStringLiteral("faces-no-object-icon"));
    }
    sim.command(QStringLiteral("faces %1 0 1").arg(tileDevice));
    QString shown;
    EXPECT_TRUE(waitPaced([&] {
        const QImage shot = x.grab();
        const QRect icon = alarmIcon(shot, grid);
        shown = icon.isNull() ? QString() : iconAt(shot, icon);
        return shown == QLatin1String("FD");
    }, 60000)) << "shown: " << shown.toStdString() << describe(x, QStringLiteral("faces-no-tile-icon"))
               << sim.log().right(2000).toStdString();
    x.grab().save(outputDir() + QStringLiteral("/faces-tile-icon.png"));

    // Every record shown: the face-picture folder is empty again.
    const QDir folder(f.home() + QStringLiteral("/zentor/facePicChche"));
    EXPECT_TRUE(folder.exists());
    EXPECT_TRUE(waitPaced([&] { return folder.entryList({QStringLiteral("*.face")}, QDir::Files).isEmpty(); }, 30000))
        << folder.entryList().join(QLatin1Char(' ')).toStdString();
}

namespace {

// Presses keys (xdotool names) in the running client's X server.
void keys(const XServer& x, const QStringList& names)
{
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("DISPLAY"), x.name());
    p.setProcessEnvironment(env);
    QStringList args{QStringLiteral("key"), QStringLiteral("--delay"), QStringLiteral("120")};
    p.start(QStringLiteral("xdotool"), args + names);
    p.waitForFinished(20000);
}

void rightClick(const XServer& x, const QPoint& at)
{
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("DISPLAY"), x.name());
    p.setProcessEnvironment(env);
    p.start(QStringLiteral("xdotool"), {QStringLiteral("mousemove"), QString::number(at.x()), QString::number(at.y()),
                                        QStringLiteral("sleep"), QStringLiteral("0.2"), QStringLiteral("click"),
                                        QStringLiteral("3")});
    p.waitForFinished(20000);
}

// Turns the mouse wheel up (away from the user) over a point.
void wheelUp(const XServer& x, const QPoint& at, int clicks)
{
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("DISPLAY"), x.name());
    p.setProcessEnvironment(env);
    p.start(QStringLiteral("xdotool"), {QStringLiteral("mousemove"), QString::number(at.x()), QString::number(at.y()),
                                        QStringLiteral("click"), QStringLiteral("--repeat"), QString::number(clicks),
                                        QStringLiteral("--delay"), QStringLiteral("60"), QStringLiteral("4")});
    p.waitForFinished(20000);
}

// The top of the first card title bar of that colour in the strip, or a null point.
QPoint cardTitle(const QImage& shot, const QRect& strip, const QColor& colour)
{
    for (int y = strip.top(); y < strip.bottom(); ++y) {
        int run = 0;
        for (int x = strip.left(); x < strip.right(); ++x)
            run += pixelsNear(shot, QRect(x, y, 1, 1), colour);
        if (run > 150)
            return QPoint(strip.center().x(), y);
    }
    return QPoint();
}

// The tops of every card title bar of that colour in the strip, top first.
QList<int> cardTitles(const QImage& shot, const QRect& strip, const QColor& colour)
{
    QList<int> tops;
    bool inBar = false;
    for (int y = strip.top(); y < strip.bottom(); ++y) {
        int run = 0;
        for (int x = strip.left(); x < strip.right(); ++x)
            run += pixelsNear(shot, QRect(x, y, 1, 1), colour);
        if (run > 150 && !inBar)
            tops << y;
        inBar = run > 150;
    }
    return tops;
}

// The last logged request of that msgType from the device.
QJsonObject loggedBody(const QString& file, const char* device, const char* type)
{
    QJsonObject last;
    for (const QJsonObject& r : faceLog(file)) {
        const QJsonObject body = QJsonDocument::fromJson(r.value("body").toString().toUtf8()).object();
        if (r.value("device").toString() == QLatin1String(device) && body.value("msgType").toString() == QLatin1String(type))
            last = body;
    }
    return last;
}

} // namespace

TEST(ProgramFaceAlarmActions, AnUnknownFaceIsAddedToAPickedGroupAndAMatchedCardShowsItsLibraryFace)
{
    ASSERT_TRUE(simulatorBuilt()) << simulatorMissing();
    AppFolder f(QStringLiteral("face-actions"));
    ASSERT_TRUE(f.ok());
    const QString log = f.home() + QStringLiteral("/face-requests.jsonl");
    SimRun sim(QStringLiteral("123456"), 1,
               {QStringLiteral("--face-device"), QStringLiteral("1"), QStringLiteral("--face-api"), QStringLiteral("1"),
                QStringLiteral("--face-library"), QStringLiteral("2"), QStringLiteral("--recorded-days"),
                QStringLiteral("1"), QStringLiteral("--recorded-seconds"), QStringLiteral("60"),
                QStringLiteral("--face-log"), log, QStringLiteral("--stdin-commands")});
    ASSERT_TRUE(sim.listening()) << sim.log().toStdString();
    QDir().mkpath(f.appDir() + QStringLiteral("/sqldatabase"));
    QProcess demo;
    demo.setProcessChannelMode(QProcess::MergedChannels);
    demo.start(qEnvironmentVariable("ZT_APP_DIR") + QStringLiteral("/zt_demo_devices"),
               {f.appDir() + QStringLiteral("/zentor.ini"), f.appDir() + QStringLiteral("/sqldatabase/base.db"),
                f.appDir() + QStringLiteral("/base.db"), QString::number(sim.port()), QStringLiteral("1"),
                QStringLiteral("admin"), QStringLiteral("123456")});
    ASSERT_TRUE(demo.waitForFinished(30000));
    ASSERT_TRUE(QString::fromUtf8(demo.readAll()).contains(QStringLiteral("1 device(s) added")));

    XServer x;
    ClientRun run(f, &x);
    ASSERT_TRUE(run.start());
    ASSERT_TRUE(waitWindow(x, kRegisterFrame, kWaitMs)) << run.output().toStdString();
    registerAdmin(x, kPassword, true);
    ASSERT_TRUE(waitMainWindow(x, kWaitMs)) << run.output().toStdString();
    EXPECT_TRUE(waitPaced([&] { return askedGroups(faceLog(log), "sim1", "session"); }, 90000))
        << sim.log().right(2000).toStdString();

    const XServer::Window main = mainWindow(x);
    QPoint button;
    ASSERT_TRUE(x.waitFor([&](const QList<XServer::Window>&) {
        button = faceButton(x.grab(), main.geometry);
        return !button.isNull();
    }, 60000)) << describe(x, QStringLiteral("actions-no-button"));
    x.click(button);
    const QRect strip(main.geometry.right() - 300, main.geometry.top() + 50, 290, main.geometry.height() - 130);
    ASSERT_TRUE(x.waitFor([&](const QList<XServer::Window>&) {
        return pixelsNear(x.grab(), strip, QColor(213, 230, 239)) > 1500;
    }, kWaitMs)) << describe(x, QStringLiteral("actions-no-strip"));

    // A face of the allow list's first library face, then an unknown face on top.
    sim.command(QStringLiteral("faces 1 0 2"));
    const QColor neutral(22, 25, 30), green(51, 228, 51);
    QPoint unknown, matched;
    ASSERT_TRUE(waitPaced([&] {
        const QImage shot = x.grab();
        unknown = cardTitle(shot, strip, neutral);
        matched = cardTitle(shot, strip, green);
        return !unknown.isNull() && !matched.isNull() && unknown.y() < matched.y();
    }, 60000)) << describe(x, QStringLiteral("actions-no-cards"));

    // Its menu: Playback, Add, Details; Add asks for the group (Enter takes
    // the first offered), then the person's name (Enter saves).
    const int addsBefore = loggedBody(log, "sim1", "AI_addFaces").isEmpty() ? 0 : 1;
    ASSERT_EQ(addsBefore, 0);
    rightClick(x, unknown + QPoint(-40, 90));
    QTest::qWait(600);
    keys(x, {QStringLiteral("Down"), QStringLiteral("Down"), QStringLiteral("Return")});
    ASSERT_TRUE(x.waitFor([&](const QList<XServer::Window>& ws) {
        for (const XServer::Window& w : ws)
            if (w.geometry.width() >= 280 && w.geometry.width() <= 520 && w.geometry.height() < 400 && w.geometry.height() >= 170)
                return true;
        return false;
    }, kWaitMs)) << describe(x, QStringLiteral("actions-no-picker"));
    QTest::qWait(500);
    keys(x, {QStringLiteral("Return")});
    ASSERT_TRUE(x.waitFor([&](const QList<XServer::Window>& ws) {
        for (const XServer::Window& w : ws)
            if (w.geometry.width() >= 520 && w.geometry.width() < main.geometry.width() && w.geometry.height() >= 300)
                return true;
        return false;
    }, kWaitMs)) << describe(x, QStringLiteral("actions-no-add-dialog"));
    QTest::qWait(500);
    x.type(QStringLiteral("Walk In"));
    keys(x, {QStringLiteral("Return")});
    QJsonObject added;
    EXPECT_TRUE(waitPaced([&] {
        added = loggedBody(log, "sim1", "AI_addFaces");
        return !added.isEmpty();
    }, kWaitMs)) << describe(x, QStringLiteral("actions-no-add"));
    const QJsonObject element = added.value("data").toObject().value("FaceInfo").toArray().at(0).toObject();
    EXPECT_EQ(element.value("Name").toString(), QStringLiteral("Walk In"));
    EXPECT_EQ(element.value("GrpId").toInt(), 2) << "the first group offered: the allow list";
    // The card's own snapped picture: the unknown face's colour.
    QImage picture;
    ASSERT_TRUE(picture.loadFromData(QByteArray::fromBase64(element.value("Image1").toString().toLatin1())));
    const QColor centre = picture.pixelColor(picture.rect().center());
    EXPECT_NEAR(centre.red(), 0x5a, 12);
    EXPECT_NEAR(centre.green(), 0x7f, 12);
    EXPECT_NEAR(centre.blue(), 0x37, 12);
    // The dialogs are gone.
    EXPECT_TRUE(x.waitFor([&](const QList<XServer::Window>& ws) {
        for (const XServer::Window& w : ws)
            if (w.geometry.width() >= 520 && w.geometry.width() < main.geometry.width() && w.geometry.height() >= 300)
                return false;
        return true;
    }, kWaitMs)) << describe(x, QStringLiteral("actions-dialog-stays"));

    // The matched card's details: its record beside the library face, read
    // by its id with its extra pictures.
    QTest::qWait(500);
    rightClick(x, matched + QPoint(-40, 90));
    QTest::qWait(600);
    keys(x, {QStringLiteral("Down"), QStringLiteral("Down"), QStringLiteral("Down"), QStringLiteral("Return")});
    EXPECT_TRUE(waitPaced([&] {
        const QJsonObject byId = loggedBody(log, "sim1", "AI_getAddedFacesById");
        const QJsonObject extra = loggedBody(log, "sim1", "AI_getExtraFaces");
        return byId.value("data").toObject().value("FacesId").toArray().at(0).toInt() == 1001
               && extra.value("data").toObject().value("FaceId").toInt() == 1001;
    }, kWaitMs)) << describe(x, QStringLiteral("actions-no-details"));
    ASSERT_TRUE(x.waitFor([&](const QList<XServer::Window>& ws) {
        for (const XServer::Window& w : ws)
            if (w.geometry.width() >= 1000 && w.geometry.width() < main.geometry.width() + 200 && w.geometry.height() >= 500)
                return true;
        return false;
    }, kWaitMs)) << describe(x, QStringLiteral("actions-no-details-window"));
    QTest::qWait(1500);
    x.grab().save(outputDir() + QStringLiteral("/face-actions-details.png"));
    keys(x, {QStringLiteral("Escape")});
    ASSERT_TRUE(x.waitFor([&](const QList<XServer::Window>& ws) {
        for (const XServer::Window& w : ws)
            if (w.geometry != main.geometry && w.geometry.width() >= 1000 && w.geometry.height() >= 500)
                return false;
        return true;
    }, kWaitMs)) << describe(x, QStringLiteral("actions-details-stays"));

    // A matched face snapped inside yesterday's 08:00 recording (the
    // device's numbers: its wall clock written as UTC); its card's Playback
    // plays that recording: the video area changes between grabs.
    const QDateTime yesterday(QDateTime::currentDateTimeUtc().date().addDays(-1), QTime(8, 0, 20), Qt::UTC);
    sim.command(QStringLiteral("faces 1 0 1 %1").arg(yesterday.toSecsSinceEpoch()));
    ASSERT_TRUE(QTest::qWaitFor([&] { return sim.log().contains(QStringLiteral("ok faces 1 0 1 ")); }, kWaitMs))
        << sim.log().right(2000).toStdString();
    // Shown once the face-picture folder is empty again; the newest card is
    // the list's first row: scrolled to the top, its title is the top one.
    const QDir folder(f.home() + QStringLiteral("/zentor/facePicChche"));
    QTest::qWait(1000);
    ASSERT_TRUE(waitPaced([&] { return folder.entryList({QStringLiteral("*.face")}, QDir::Files).isEmpty(); }, 30000));
    QTest::qWait(1000);
    wheelUp(x, strip.center(), 10);
    QPoint replayed;
    ASSERT_TRUE(waitPaced([&] {
        const QList<int> tops = cardTitles(x.grab(), strip, green);
        if (tops.isEmpty() || tops.first() > strip.top() + 80)
            return false;
        replayed = QPoint(strip.center().x(), tops.first());
        return true;
    }, 60000)) << describe(x, QStringLiteral("actions-no-replay-card")) << sim.log().right(2000).toStdString();
    QTest::qWait(500);
    rightClick(x, replayed + QPoint(-40, 90));
    QTest::qWait(600);
    keys(x, {QStringLiteral("Down"), QStringLiteral("Return")});
    QRect player;
    ASSERT_TRUE(x.waitFor([&](const QList<XServer::Window>& ws) {
        for (const XServer::Window& w : ws)
            if (w.geometry.width() >= 1027 && w.geometry.height() >= 768 && w.geometry != main.geometry) {
                player = w.geometry;
                return true;
            }
        return false;
    }, kWaitMs)) << describe(x, QStringLiteral("actions-no-player")) << sim.log().right(2000).toStdString();
    // The one video window fills the player's top; the time line is below it.
    const QRect video(player.left() + player.width() / 8, player.top() + player.height() / 6, player.width() * 3 / 4,
                      player.height() / 3);
    QImage first;
    bool moved = false;
    EXPECT_TRUE(waitPaced([&] {
        const QImage now = x.grab().copy(video);
        if (pixelsNear(now, now.rect(), now.pixelColor(0, 0)) > now.width() * now.height() * 95 / 100)
            return false; // nothing drawn yet
        if (first.isNull()) {
            first = now;
            return false;
        }
        moved = now != first;
        return moved;
    }, 60000)) << describe(x, QStringLiteral("actions-no-video")) << sim.log().right(2000).toStdString();
    x.grab().save(outputDir() + QStringLiteral("/face-actions-playback.png"));
    EXPECT_TRUE(moved);
    keys(x, {QStringLiteral("Escape")});
}
