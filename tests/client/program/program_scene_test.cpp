// The people-counting page through the real program against the simulator
// program: the AI recorder counts on its channels and two groups; the home
// tile opens the page, a click on the recorder streams its channels into
// tiles with count bars, the panel and today's hourly table follow its
// numbers, pushes change the panel between polls, the group page lists the
// groups, and the panel's full screen covers the screen until Escape.
#include "program_support.h"

#include "app_folder.h"
#include "client_run.h"
#include "x_server.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTest>
#include <QThread>

using namespace programtest;
using zt_fake::AppFolder;
using zt_fake::ClientRun;

namespace {

// The program's 1280 x 800 screen: the home tab, the people-counting tile,
// the page's first list entry, its full-screen and group buttons, and the
// group list box.
const QPoint kHomeTab(217, 28), kSceneTile(homeTileX(20), 235), kRecorder(80, 85), kFullScreen(1217, 151),
    kGroupButton(383, 79);
const QRect kGroupBox(325, 110, 60, 20);

// The waits take the events meanwhile: they read the program's output,
// which would otherwise fill its pipe and hold the program up.

// The scene requests the recorder answered, in order, with their bodies.
QList<QPair<QString, QJsonObject>> sceneRequests(const QString& file)
{
    QList<QPair<QString, QJsonObject>> out;
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly))
        return out;
    for (const QByteArray& line : f.readAll().split('\n')) {
        const QJsonObject r = QJsonDocument::fromJson(line).object();
        const QString path = r.value("path").toString();
        if (path.startsWith(QLatin1String("/API/AI/Scenario/CC/")))
            out.append({path.mid(20), QJsonDocument::fromJson(r.value("body").toString().toUtf8()).object()});
    }
    return out;
}

QStringList scenePaths(const QString& file)
{
    QStringList out;
    for (const auto& r : sceneRequests(file))
        out << r.first;
    return out;
}

} // namespace

TEST(ProgramScene, TheRecordersCountsStreamIntoTilesPanelAndHourlyTable)
{
    ASSERT_TRUE(simulatorBuilt()) << simulatorMissing();
    AppFolder f(QStringLiteral("scene"));
    ASSERT_TRUE(f.ok());
    const QString log = f.home() + QStringLiteral("/face-requests.jsonl");
    SimRun sim(QStringLiteral("123456"), 2,
               {QStringLiteral("--ai-recorder"), QStringLiteral("2"), QStringLiteral("--face-log"), log});
    ASSERT_TRUE(sim.listening()) << sim.log().toStdString();
    ASSERT_TRUE(addDemoRecorders(f, sim.port(),
                                 {{QStringLiteral("ZT_DEMO_HTTPS_RECORDER"), QStringLiteral("2")}}));

    XServer x;
    ClientRun run(f, &x);
    ASSERT_NO_FATAL_FAILURE(startAndRegister(x, run));

    // The home tile opens the page with the AI recorder in its list.
    const QRect list(12, 70, 250, 680);
    ASSERT_TRUE(openFromHome(x, kHomeTab, kSceneTile, list, QStringLiteral("scene-no-page"), 100000));
    // A click on the recorder picks it once it is logged in.
    ASSERT_TRUE(waitPaced([&] {
        if (!scenePaths(log).contains(QLatin1String("RealTime/Get"))) {
            x.click(kRecorder);
            QThread::msleep(1000);
        }
        return scenePaths(log).contains(QLatin1String("Statistics/Set"));
    }, 90000)) << describe(x, QStringLiteral("scene-no-pick")) << sim.log().right(2000).toStdString();

    // Tiles: every tile streams (its picture moves between two looks).
    const QRect tiles[] = {{290, 130, 310, 210}, {615, 130, 310, 210}, {290, 425, 310, 210}, {615, 425, 310, 210}};
    QImage first;
    ASSERT_TRUE(waitPaced([&] {
        first = x.grab();
        for (const QRect& t : tiles)
            if (pixelsNear(first, t, QColor(0, 0, 0)) > t.width() * t.height() / 2)
                return false;
        return true;
    }, kWaitMs)) << describe(x, QStringLiteral("scene-no-video"));
    first.save(outputDir() + QStringLiteral("/scene-tiles.png"));
    QImage second;
    ASSERT_TRUE(waitPaced([&] {
        second = x.grab();
        for (const QRect& t : tiles)
            if (second.copy(t) == first.copy(t))
                return false;
        return true;
    }, kWaitMs)) << describe(x, QStringLiteral("scene-still-video"));
    // Each tile's count bar (dark, with white figures) under its picture.
    for (const QRect& t : tiles) {
        const QRect bar(t.left(), t.bottom() + 15, t.width(), 40);
        EXPECT_GT(pixelsNear(second, bar, QColor(43, 44, 46)), bar.width() * bar.height() / 3)
            << t.x() << "," << t.y() << " " << describe(x, QStringLiteral("scene-no-bar"));
    }
    // The hourly table: a shaded caption block per channel.
    const QRect table(948, 540, 118, 185);
    EXPECT_GT(pixelsNear(second, table, QColor(151, 183, 196)), 5000) << describe(x, QStringLiteral("scene-no-hours"));

    // The requests: the setup chain in order (a slow first answer is asked
    // again by a poll), the counts again after the scaled poll, the day's
    // statistics after each naming the channels and groups.
    ASSERT_TRUE(waitPaced([&] {
        const QStringList p = scenePaths(log);
        return p.count(QLatin1String("RealTime/Get")) >= 3 && p.contains(QLatin1String("Config/Get"));
    }, kWaitMs)) << scenePaths(log).join(',').toStdString();
    const QStringList p = scenePaths(log);
    EXPECT_LT(p.indexOf("Config/Range"), p.indexOf("Config/Get"));
    for (int i = 0; i < p.size(); ++i)
        if (p.at(i) == QLatin1String("Statistics/Set")) {
            EXPECT_NE(p.mid(0, i).lastIndexOf("RealTime/Get"), -1);
        }
    QJsonObject day;
    for (const auto& q : sceneRequests(log))
        if (q.first == QLatin1String("Statistics/Set"))
            day = q.second.value("data").toObject();
    EXPECT_EQ(day.value("Channels").toArray(), (QJsonArray{0, 1, 2, 3}));
    EXPECT_EQ(day.value("Groups").toArray(), (QJsonArray{0, 1}));
    EXPECT_EQ(day.value("ReportType").toString(), QStringLiteral("Day"));

    // The panel follows the device: someone enters or leaves every 3 s.
    const QRect numbers(1000, 300, 200, 100);
    const QImage before = x.grab().copy(numbers);
    EXPECT_TRUE(waitPaced([&] { return x.grab().copy(numbers) != before; }, kWaitMs))
        << describe(x, QStringLiteral("scene-panel-still"));

    // Full screen: the panel covers the whole screen, Escape brings the page back.
    const QRect header(0, 0, 1280, 56);
    const QColor headerColour(x.grab().pixel(150, 30));
    x.click(kFullScreen);
    QImage full;
    ASSERT_TRUE(waitPaced([&] {
        full = x.grab();
        return pixelsNear(full, header, headerColour) < 100 && pixelsNear(full, list, QColor(255, 255, 255)) < 1000;
    }, kWaitMs)) << describe(x, QStringLiteral("scene-not-full"));
    full.save(outputDir() + QStringLiteral("/scene-full.png"));
    // The full-screen panel has the keyboard.
    const XServer::Window panel = x.windowOfSize(QSize(1280, 800));
    EXPECT_TRUE(waitPaced([&] { return x.waitForFocus(panel.id, 100); }, kWaitMs))
        << describe(x, QStringLiteral("scene-full-no-focus"));
    x.key("Escape");
    ASSERT_TRUE(waitPaced([&] {
        return pixelsNear(x.grab(), header, headerColour) > 10000;
    }, kWaitMs)) << describe(x, QStringLiteral("scene-full-stays"));

    // The group page: its header row (group list, mode buttons) over the
    // first group's member tiles, which stream; the list names that group.
    const QRect groupHeader(410, 110, 130, 18);
    const QRect groupTile(290, 150, 310, 200);
    QImage g;
    ASSERT_TRUE(waitPaced([&] {
        x.click(kGroupButton);
        QTest::qWait(700);
        g = x.grab();
        return pixelsNear(g, groupHeader, QColor(214, 226, 236)) > groupHeader.width() * groupHeader.height() * 3 / 4 &&
               pixelsNear(g, groupTile, QColor(0, 0, 0)) < groupTile.width() * groupTile.height() / 2 &&
               pixelsNear(g, kGroupBox, QColor(0, 0, 0)) > 10;
    }, kWaitMs)) << describe(x, QStringLiteral("scene-no-group"));
    g.save(outputDir() + QStringLiteral("/scene-group.png"));
}
