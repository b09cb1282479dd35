// The repeat visitors through the real program against a simulated face
// recorder whose snapped faces are scripted persons: the AI search tile,
// its repeat-visitor view, the recorder's channels checked, Search without
// groups: tiles with their visit counts; the simulator's log holds the
// chain in order; a minimum of visits hides tiles; a tile's click lists its
// visits in begin order; a row's play button shows video; closing the page
// sends the stop.
#include "program_support.h"

#include "app_folder.h"
#include "client_run.h"
#include "x_server.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QThread>

using namespace programtest;
using zt_fake::AppFolder;
using zt_fake::ClientRun;

namespace {

const QPoint kHomeTab(217, 28), kAiSearchTile(838, 235), kRepeatView(40, 214), kMagnifier(459, 86);
const QPoint kChannelIcon(174, 152), kRecorderBox(133, 134), kSearch(277, 740), kMinimum(895, 88);
const QPoint kFirstTile(540, 190), kPanelStop(949, 736), kPageTab(277, 28), kPageTabClose(297, 7);
const QRect kGrid(482, 102, 780, 385), kTableRows(482, 540, 388, 195), kVideo(874, 510, 388, 208);

// Pixels of an area that are neither greys nor white.
int colourfulPixels(const QImage& shot, const QRect& area)
{
    int n = 0;
    for (int y = area.top(); y <= area.bottom(); y += 3)
        for (int x = area.left(); x <= area.right(); x += 3)
            n += shot.pixelColor(x, y).saturation() > 80 ? 1 : 0;
    return n;
}

// Dark pixels (text) of an area.
int darkPixels(const QImage& shot, const QRect& area)
{
    int n = 0;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            n += shot.pixelColor(x, y).value() < 90 ? 1 : 0;
    return n;
}

QList<QJsonObject> faceLog(const QString& file)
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

QStringList typesOf(const QList<QJsonObject>& log)
{
    QStringList out;
    for (const QJsonObject& r : log)
        out << QJsonDocument::fromJson(r.value("body").toString().toUtf8()).object().value("msgType").toString();
    return out;
}

} // namespace

TEST(ProgramRepeatVisitors, SearchTilesVisitsPlayAndStop)
{
    if (!simulatorBuilt())
        GTEST_SKIP() << "the simulator programs are not built";
    AppFolder f(QStringLiteral("repeatvisitors"));
    ASSERT_TRUE(f.ok());
    const QString log = f.home() + QStringLiteral("/face-requests.jsonl");
    SimRun sim(QStringLiteral("123456"), 1,
               {QStringLiteral("--face-api"), QStringLiteral("1"), QStringLiteral("--face-library"), QStringLiteral("4"),
                QStringLiteral("--repeat-visitors"), QStringLiteral("1:120:12"), QStringLiteral("--recorded-days"), QStringLiteral("1"),
                QStringLiteral("--media"), QStringLiteral("h264"), QStringLiteral("--playback-real-time"),
                QStringLiteral("--face-log"), log});
    ASSERT_TRUE(sim.listening()) << sim.log().toStdString();
    ASSERT_TRUE(addDemoRecorders(f, sim.port(), {}));
    XServer x;
    ClientRun run(f, &x);
    ASSERT_NO_FATAL_FAILURE(startAndRegister(x, run));
    QThread::msleep(3000);
    x.click(kHomeTab);
    QThread::msleep(1500);
    x.click(kAiSearchTile);
    QThread::msleep(3000);
    x.grab().save(outputDir() + QStringLiteral("/repeat-host.png"));
    x.click(kRepeatView);
    QThread::msleep(2000);
    x.grab().save(outputDir() + QStringLiteral("/repeat-page.png"));
    x.click(kMagnifier);
    QThread::msleep(1500);
    x.grab().save(outputDir() + QStringLiteral("/repeat-tree.png"));
    auto green = [](const QColor& c) { return c.green() > 150 && c.red() < 120; };
    ASSERT_TRUE(x.waitFor([&](const QList<XServer::Window>&) {
        x.click(kMagnifier);
        QThread::msleep(700);
        return green(x.grab().pixelColor(kChannelIcon));
    }, 90000)) << describe(x, QStringLiteral("repeat-offline"));
    x.click(kRecorderBox);
    QThread::msleep(800);
    x.click(kSearch);
    // Tiles with their visit counts.
    ASSERT_TRUE(x.waitFor([&](const QList<XServer::Window>&) { return colourfulPixels(x.grab(), kGrid) > 300; }, 60000))
        << describe(x, QStringLiteral("repeat-no-tiles"));
    ASSERT_TRUE(x.waitFor([&](const QList<XServer::Window>&) {
        return typesOf(faceLog(log)).contains(QStringLiteral("AI_getAddedFacesById"));
    }, 60000)) << typesOf(faceLog(log)).join(' ').toStdString();
    QThread::msleep(1500);
    const QImage tiles = x.grab();
    tiles.save(outputDir() + QStringLiteral("/repeat-tiles.png"));
    // The chain in order: search, feature ids, one filter and one details request per person, the match, the library.
    QStringList types = typesOf(faceLog(log));
    types.removeAll(QStringLiteral("AI_getGroupConfig"));
    types.removeAll(QString());
    QStringList expected{QStringLiteral("AI_searchSnapedFaces"), QStringLiteral("AI_getSnapedFeaturesId")};
    for (int i = 0; i < 12; ++i)
        expected << QStringLiteral("AI_filterSnapedFaces") << QStringLiteral("AI_getSnapedFacesById");
    expected << QStringLiteral("AI_matchAddedFaces") << QStringLiteral("AI_getAddedFacesById");
    EXPECT_EQ(types, expected) << types.join(' ').toStdString();

    // A minimum of 11 visits hides every tile (ten each); 1 shows them again.
    doubleClick(x, kMinimum.x(), kMinimum.y());
    x.type(QStringLiteral("11"));
    QThread::msleep(1500);
    x.grab().save(outputDir() + QStringLiteral("/repeat-minimum.png"));
    EXPECT_LT(colourfulPixels(x.grab(), kGrid), 50) << describe(x, QStringLiteral("repeat-minimum-shown"));
    doubleClick(x, kMinimum.x(), kMinimum.y());
    x.type(QStringLiteral("1"));
    ASSERT_TRUE(x.waitFor([&](const QList<XServer::Window>&) { return colourfulPixels(x.grab(), kGrid) > 300; }, kWaitMs));

    // A tile's click lists its visits.
    x.click(kFirstTile);
    ASSERT_TRUE(x.waitFor([&](const QList<XServer::Window>&) { return darkPixels(x.grab(), kTableRows) > 200; }, kWaitMs))
        << describe(x, QStringLiteral("repeat-no-visits"));
    x.grab().save(outputDir() + QStringLiteral("/repeat-visits.png"));

    // Its pictures (double click), one of them played beside the table.
    doubleClick(x, kFirstTile.x(), kFirstTile.y());
    QThread::msleep(3000);
    x.grab().save(outputDir() + QStringLiteral("/repeat-detail.png"));
    x.click(kFirstTile);
    QImage was;
    ASSERT_TRUE(x.waitFor([&](const QList<XServer::Window>&) {
        const QImage now = x.grab().copy(kVideo);
        const bool moved = !was.isNull() && now != was && colourfulPixels(x.grab(), kVideo) > 50;
        was = now;
        QThread::msleep(300);
        return moved;
    }, kWaitMs)) << describe(x, QStringLiteral("repeat-no-video"));
    x.grab().save(outputDir() + QStringLiteral("/repeat-playing.png"));
    x.click(kPanelStop);
    QThread::msleep(1000);

    // Closing the page (the AI search tab's close button) sends the stop.
    x.move(kPageTab);
    QThread::msleep(500);
    x.click(kPageTabClose);
    EXPECT_TRUE(waitPaced([&] { return typesOf(faceLog(log)).contains(QStringLiteral("AI_stopSearchSnapedFaces")); }, kWaitMs))
        << typesOf(faceLog(log)).join(' ').toStdString();
}
