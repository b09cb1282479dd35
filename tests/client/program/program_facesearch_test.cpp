// The AI search through the real program against simulated face recorders.
// Two recorders (one over its own protocol, one over its HTTP API), under a
// time zone other than UTC: the home tile opens the face search, channels of
// both recorders ticked in its tree give two tabs, Search fills the grid with
// the first device's first page of distinct pictures titled in UTC, each tab
// shows its count, the next page and the other tab show theirs, and closing
// the page asks each device to stop its search. One recorder with a face
// library: a picked group is compared with and a result's recording plays.
#include "program_support.h"

#include "app_folder.h"
#include "client_run.h"
#include "x_server.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QSet>
#include <QJsonObject>
#include <QTest>
#include <QThread>

using namespace programtest;
using zt_fake::AppFolder;
using zt_fake::ClientRun;

namespace {

const QPoint kHomeTab(217, 28), kAiSearchTile(homeTileX(15), 235), kMagnifier(393, 85), kSearch(243, 741);
// Rows of the expanded tree: Recorder 1's channels 1 and 2, the HTTPS recorder's channel 1.
const int kR1Ch0 = 199, kR1Ch1 = 181, kHttpCh0 = 289;
QPoint kBox(int row) { return QPoint(150, row); }
QPoint kChannelIcon(int row) { return QPoint(171, row); }
const QPoint kNextPage(891, 489), kSecondTab(654, 88), kPageTab(277, 28), kPageTabClose(297, 7);
const QRect kGrid(420, 115, 840, 350);
const QPoint kGroupButton(368, 415), kAllowList(477, 411), kPickerOk(539, 527);
const QRect kStrip(82, 490, 324, 184), kVideo(850, 515, 415, 205), kFacePicture(640, 580, 180, 150);
const QPoint kFirstTile(502, 217), kPanelPlay(858, 739), kPanelStop(920, 739), kPanelFull(1256, 739);

// Pixels of an area that are neither the page's greys nor white.
int colourfulPixels(const QImage& shot, const QRect& area)
{
    int n = 0;
    for (int y = area.top(); y <= area.bottom(); y += 3)
        for (int x = area.left(); x <= area.right(); x += 3)
            n += shot.pixelColor(x, y).saturation() > 80 ? 1 : 0;
    return n;
}

// The colours at the picture centres of a grid row's five tiles (grey and white left out).
QSet<QRgb> tileColours(const QImage& shot, int row = 0)
{
    QSet<QRgb> out;
    for (int k = 0; k < 5; ++k) {
        const QColor c = shot.pixelColor(502 + 160 * k, 217 + 200 * row);
        if (c.saturation() > 80)
            out.insert(c.rgb());
    }
    return out;
}

// The "data" of each request of a device with that msgType.
QList<QJsonObject> bodies(const QList<QJsonObject>& log, const char* device, const char* type)
{
    QList<QJsonObject> out;
    for (const QJsonObject& r : log) {
        const QJsonObject body = QJsonDocument::fromJson(r.value("body").toString().toUtf8()).object();
        if (r.value("device").toString() == QLatin1String(device) && body.value("msgType").toString() == QLatin1String(type))
            out << body.value("data").toObject();
    }
    return out;
}

} // namespace

TEST(ProgramFaceSearch, TwoRecordersTabsPagesAndStops)
{
    ASSERT_TRUE(simulatorBuilt()) << simulatorMissing();
    AppFolder f(QStringLiteral("facesearch"));
    ASSERT_TRUE(f.ok());
    const QString log = f.home() + QStringLiteral("/face-requests.jsonl");
    // The recorders keep the client's zone, as at a site: their today, which
    // their snapped faces are of, is the day the page searches by default
    // (in UTC the two days differ for nine hours a day).
    const QByteArray zone = qgetenv("TZ");
    const bool hadZone = qEnvironmentVariableIsSet("TZ");
    qputenv("TZ", "Asia/Tokyo");
    SimRun sim(QStringLiteral("123456"), 2,
               {QStringLiteral("--face-api"), QStringLiteral("1"), QStringLiteral("--ai-recorder"), QStringLiteral("2"),
                QStringLiteral("--snapped-faces"), QStringLiteral("1:120"), QStringLiteral("--snapped-faces"),
                QStringLiteral("2:40"), QStringLiteral("--face-log"), log});
    if (hadZone)
        qputenv("TZ", zone);
    else
        qunsetenv("TZ");
    ASSERT_TRUE(sim.listening()) << sim.log().toStdString();
    ASSERT_TRUE(addDemoRecorders(f, sim.port(),
                                 {{QStringLiteral("ZT_DEMO_HTTPS_RECORDER"), QStringLiteral("2")}}));

    XServer x;
    ClientRun run(f, &x);
    run.setEnv(QStringLiteral("TZ"), QStringLiteral("Asia/Tokyo")); // times still show as the devices number them
    ASSERT_NO_FATAL_FAILURE(startAndRegister(x, run));
    QThread::msleep(3000);
    x.click(kHomeTab);
    QThread::msleep(1500);
    x.grab().save(outputDir() + QStringLiteral("/facesearch-home.png"));
    x.click(kAiSearchTile);
    QThread::msleep(3000);
    x.grab().save(outputDir() + QStringLiteral("/facesearch-page.png"));
    x.click(kMagnifier); // the filter, empty: every node shown and expanded
    QThread::msleep(1500);
    x.grab().save(outputDir() + QStringLiteral("/facesearch-tree.png"));
    // Both recorders online: their channels' icons turn green.
    auto green = [](const QColor& c) { return c.green() > 150 && c.red() < 120; };
    ASSERT_TRUE(x.waitFor([&](const QList<XServer::Window>&) {
        // The tree shows the face devices known when the filter last ran.
        x.click(kMagnifier);
        QThread::msleep(700);
        const QImage shot = x.grab();
        return green(shot.pixelColor(kChannelIcon(kR1Ch0))) && green(shot.pixelColor(kChannelIcon(kHttpCh0)));
    }, 90000)) << describe(x, QStringLiteral("facesearch-offline"));
    x.click(kBox(kR1Ch0));
    QThread::msleep(300);
    x.click(kBox(kR1Ch1));
    QThread::msleep(300);
    x.click(kBox(kHttpCh0));
    QThread::msleep(1000);
    x.grab().save(outputDir() + QStringLiteral("/facesearch-tabs.png"));
    x.click(kSearch);
    // The first device's first page: thirty tiles of distinct colours (the first row sampled).
    QSet<QRgb> colours;
    ASSERT_TRUE(x.waitFor([&](const QList<XServer::Window>&) {
        colours = tileColours(x.grab());
        return colours.size() == 5;
    }, kWaitMs)) << describe(x, QStringLiteral("facesearch-no-tiles"));
    x.grab().save(outputDir() + QStringLiteral("/facesearch-grid.png"));
    // Each device was asked for its own channels, listed in short form and fetched by id.
    QList<QJsonObject> l;
    ASSERT_TRUE(waitPaced([&] {
        l = faceLog(log);
        return bodies(l, "sim2", "AI_getSnapedFacesById").size() == 1;
    }, kWaitMs));
    ASSERT_EQ(bodies(l, "sim1", "AI_searchSnapedFaces").size(), 1);
    EXPECT_EQ(bodies(l, "sim1", "AI_searchSnapedFaces")[0]["Chn"].toArray(), (QJsonArray{0, 1}));
    EXPECT_EQ(bodies(l, "sim2", "AI_searchSnapedFaces")[0]["Chn"].toArray(), QJsonArray{0});
    EXPECT_EQ(bodies(l, "sim1", "AI_getSnapedFaces")[0]["Count"].toInt(), 60);
    EXPECT_EQ(bodies(l, "sim2", "AI_getSnapedFaces")[0]["Count"].toInt(), 10);
    const QJsonArray first = bodies(l, "sim1", "AI_getSnapedFacesById")[0]["UUIds"].toArray();
    EXPECT_EQ(first.size(), 30);
    // The HTTPS recorder over its HTTP API, Recorder 1 over its face session.
    for (const QJsonObject& r : l)
        EXPECT_EQ(r["transport"].toString(), r["device"].toString() == "sim1" ? "session" : "http");

    // The next page: thirty others.
    const QImage page1 = x.grab();
    x.click(kNextPage);
    ASSERT_TRUE(waitPaced([&] { return bodies(faceLog(log), "sim1", "AI_getSnapedFacesById").size() == 2; }, kWaitMs))
        << "the second page's faces asked of Recorder 1 " << describe(x, QStringLiteral("facesearch-no-next-page"));
    EXPECT_TRUE(waitRedrawn(x, kGrid, page1));
    const QJsonArray second = bodies(faceLog(log), "sim1", "AI_getSnapedFacesById")[1]["UUIds"].toArray();
    EXPECT_EQ(second.size(), 30);
    EXPECT_NE(second.first(), first.first());
    x.grab().save(outputDir() + QStringLiteral("/facesearch-page2.png"));

    // The other tab: its device's ten.
    x.click(kSecondTab);
    ASSERT_TRUE(waitPaced([&] { return bodies(faceLog(log), "sim2", "AI_getSnapedFacesById").size() == 2; }, kWaitMs))
        << "the faces of the other tab's first page asked again " << describe(x, QStringLiteral("facesearch-no-tab-page"));
    ASSERT_TRUE(x.waitFor([&](const QList<XServer::Window>&) {
        const QImage shot = x.grab();
        // Two rows of five: the third row's place stays empty.
        return tileColours(shot).size() == 5 && tileColours(shot, 1).size() == 5;
    }, kWaitMs)) << describe(x, QStringLiteral("facesearch-other-tab"));
    x.grab().save(outputDir() + QStringLiteral("/facesearch-other-tab.png"));

    // Closing the page (its tab's close button) asks both devices to stop.
    x.move(kPageTab);
    QThread::msleep(500);
    x.click(kPageTabClose);
    EXPECT_TRUE(waitPaced([&] {
        const QList<QJsonObject> now = faceLog(log);
        return bodies(now, "sim1", "AI_stopSearchSnapedFaces").size() == 1 &&
               bodies(now, "sim2", "AI_stopSearchSnapedFaces").size() == 1;
    }, kWaitMs)) << describe(x, QStringLiteral("facesearch-no-stop"));
}

// The comparison and the event playback panel through the real program: a
// picked face group fills the compare strip, Search compares the checked
// faces and shows matched tiles with similarities, a click on one fills the
// details, Play shows moving video in the panel, full screen opens the large
// player, and Stop writes the start and stop rows of the operation log.
TEST(ProgramFaceSearch, APickedGroupComparesAndAResultPlaysInThePanel)
{
    ASSERT_TRUE(simulatorBuilt()) << simulatorMissing();
    AppFolder f(QStringLiteral("facecompare"));
    ASSERT_TRUE(f.ok());
    const QString log = f.home() + QStringLiteral("/face-requests.jsonl");
    SimRun sim(QStringLiteral("123456"), 1,
               {QStringLiteral("--face-api"), QStringLiteral("1"), QStringLiteral("--snapped-faces"), QStringLiteral("1:120"),
                QStringLiteral("--face-library"), QStringLiteral("4"), QStringLiteral("--recorded-days"), QStringLiteral("1"),
                QStringLiteral("--media"), QStringLiteral("h264"), QStringLiteral("--playback-real-time"),
                QStringLiteral("--face-log"), log});
    ASSERT_TRUE(sim.listening()) << sim.log().toStdString();
    QDir().mkpath(f.appDir() + QStringLiteral("/sqldatabase"));
    QProcess demo;
    demo.setProcessChannelMode(QProcess::MergedChannels);
    demo.start(qEnvironmentVariable("ZT_APP_DIR") + QStringLiteral("/zt_demo_devices"),
               {f.appDir() + QStringLiteral("/zentor.ini"), f.appDir() + QStringLiteral("/sqldatabase/base.db"),
                f.appDir() + QStringLiteral("/base.db"), QString::number(sim.port()), QStringLiteral("1"),
                QStringLiteral("admin"), QStringLiteral("123456")});
    ASSERT_TRUE(demo.waitForFinished(30000));

    XServer x;
    ClientRun run(f, &x);
    ASSERT_NO_FATAL_FAILURE(startAndRegister(x, run));
    QThread::msleep(3000);
    x.click(kHomeTab);
    QThread::msleep(1500);
    x.click(kAiSearchTile);
    QThread::msleep(3000);
    auto green = [](const QColor& c) { return c.green() > 150 && c.red() < 120; };
    ASSERT_TRUE(x.waitFor([&](const QList<XServer::Window>&) {
        x.click(kMagnifier);
        QThread::msleep(700);
        return green(x.grab().pixelColor(kChannelIcon(kR1Ch0)));
    }, 90000)) << describe(x, QStringLiteral("facecompare-offline"));
    x.click(kBox(kR1Ch0));
    QThread::msleep(300);
    x.click(kBox(kR1Ch1));
    QThread::msleep(1000);
    x.grab().save(outputDir() + QStringLiteral("/facecompare-checked.png"));

    // What the recorder was asked and what the program said, for a failure.
    auto story = [&] {
        QFile l(log);
        l.open(QIODevice::ReadOnly);
        return ("\nface requests:\n" + QString::fromUtf8(l.readAll()).right(4000) + "\nprogram:\n" +
                run.output().right(6000))
            .toStdString();
    };
    // The group button opens the picker once the recorder's groups are in
    // (asked at its login); the allow list is picked.
    const XServer::Window picker = clickForWindowAt(x, kGroupButton, QPoint(640, 400), kWaitMs);
    x.grab().save(outputDir() + QStringLiteral("/facecompare-picker.png"));
    ASSERT_NE(picker.id, 0ul) << describe(x, QStringLiteral("facecompare-no-picker")) << story();
    // The picker fills its boxes once the device's groups are in: a click
    // before that is lost, so the box is clicked until it shows its tick.
    auto allowTicked = [&] {
        const QImage shot = x.grab();
        int dark = 0;
        for (int y = kAllowList.y() - 5; y <= kAllowList.y() + 5; ++y)
            for (int xx = kAllowList.x() - 5; xx <= kAllowList.x() + 5; ++xx)
                dark += qGray(shot.pixel(xx, y)) < 80;
        return dark >= 5;
    };
    ASSERT_TRUE(waitPaced([&] {
        if (!allowTicked())
            x.click(kAllowList);
        QThread::msleep(1000);
        return allowTicked();
    }, kWaitMs)) << describe(x, QStringLiteral("facecompare-allow-unticked")) << story();
    x.click(kPickerOk);
    // The allow list's four faces in the strip, their pictures fetched from the device.
    ASSERT_TRUE(x.waitFor([&](const QList<XServer::Window>&) { return colourfulPixels(x.grab(), kStrip) > 200; }, kWaitMs))
        << describe(x, QStringLiteral("facecompare-empty-strip")) << story();
    x.grab().save(outputDir() + QStringLiteral("/facecompare-strip.png"));
    QList<QJsonObject> l = faceLog(log);
    ASSERT_EQ(bodies(l, "sim1", "AI_getAddedFacesId").size(), 1);
    EXPECT_EQ(bodies(l, "sim1", "AI_getAddedFacesId")[0]["GrpId"].toArray(), QJsonArray{2});

    // Search compares the checked strip faces: matched tiles, pages asked as matched faces.
    x.click(kSearch);
    ASSERT_TRUE(x.waitFor([&](const QList<XServer::Window>&) { return !tileColours(x.grab()).isEmpty(); }, kWaitMs))
        << describe(x, QStringLiteral("facecompare-no-match"));
    x.grab().save(outputDir() + QStringLiteral("/facecompare-matched.png"));
    ASSERT_TRUE(waitPaced([&] {
        l = faceLog(log);
        return !bodies(l, "sim1", "AI_getSnapedFacesById").isEmpty();
    }, kWaitMs));
    const QJsonObject compare = bodies(l, "sim1", "AI_searchSnapedFaces").last();
    // Each search carries its request's number after its tag.
    EXPECT_TRUE(compare["MsgId"].toString().startsWith("FaceID_SnapedFacesCompare_VMS")) << compare["MsgId"].toString().toStdString();
    EXPECT_EQ(compare["count"].toInt(), 4);
    EXPECT_EQ(compare["Similarity"].toInt(), 70);
    EXPECT_EQ(bodies(l, "sim1", "AI_getSnapedFaces").last()["MatchedFaces"].toInt(), 1);

    // A click on the first match fills the details with its face.
    x.click(kFirstTile);
    ASSERT_TRUE(x.waitFor([&](const QList<XServer::Window>&) { return colourfulPixels(x.grab(), kFacePicture) > 100; },
                          kWaitMs))
        << describe(x, QStringLiteral("facecompare-no-details"));
    x.grab().save(outputDir() + QStringLiteral("/facecompare-details.png"));

    // Play: moving video in the panel.
    x.click(kPanelPlay);
    QImage was;
    ASSERT_TRUE(x.waitFor([&](const QList<XServer::Window>&) {
        const QImage now = x.grab().copy(kVideo);
        const bool moved = !was.isNull() && now != was && colourfulPixels(x.grab(), kVideo) > 50;
        was = now;
        QThread::msleep(300);
        return moved;
    }, kWaitMs)) << describe(x, QStringLiteral("facecompare-no-video"));
    x.grab().save(outputDir() + QStringLiteral("/facecompare-playing.png"));
    QThread::msleep(1500);
    x.grab().save(outputDir() + QStringLiteral("/facecompare-playing2.png"));

    // Full screen: the large player opens (the panel stops first), and closes again.
    const QList<unsigned long> open = windowIds(x);
    x.click(kPanelFull);
    XServer::Window large;
    ASSERT_TRUE(x.waitFor([&](const QList<XServer::Window>& ws) {
        for (const auto& w : ws)
            if (!open.contains(w.id) && w.geometry.width() >= 1000)
                large = w;
        return large.id != 0;
    }, kWaitMs)) << describe(x, QStringLiteral("facecompare-no-full-screen"));
    QThread::msleep(3000);
    x.grab().save(outputDir() + QStringLiteral("/facecompare-full-screen.png"));
    x.close(large.id);
    QThread::msleep(1500);

    // Play again and Stop: the operation log holds starts and stops of the channel.
    x.click(kPanelPlay);
    QThread::msleep(4000);
    x.click(kPanelStop);
    const QString db = f.appDir() + QStringLiteral("/sqldatabase/Alarm.db");
    QStringList rows;
    EXPECT_TRUE(waitPaced([&] {
        rows = runTool(QStringLiteral("sqlite3"),
                       {QStringLiteral("-cmd"), QStringLiteral(".timeout 10000"), db,
                        QStringLiteral("SELECT Content || '|' || ChannelName FROM TOperationLog WHERE LogType = 8 ORDER BY ID;")})
                   .split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        return rows.size() >= 4;
    }, kWaitMs)) << rows.join(QLatin1Char(' ')).toStdString();
    ASSERT_GE(rows.size(), 2);
    EXPECT_TRUE(rows.at(0).startsWith(QLatin1String("3|"))) << rows.at(0).toStdString();
    EXPECT_EQ(rows.at(1), QStringLiteral("4|") + rows.at(0).mid(2));
}
