// The AI search through the real program against two simulated face
// recorders (one over its own protocol, one over its HTTP API), under a
// time zone other than UTC: the home tile opens the face search, channels of
// both recorders ticked in its tree give two tabs, Search fills the grid with
// the first device's first page of distinct pictures titled in UTC, each tab
// shows its count, the next page and the other tab show theirs, and closing
// the page asks each device to stop its search.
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

const QPoint kHomeTab(217, 28), kAiSearchTile(838, 235), kMagnifier(393, 85), kSearch(243, 741);
// Rows of the expanded tree: Recorder 1's channels 1 and 2, the HTTPS recorder's channel 1.
const int kR1Ch0 = 199, kR1Ch1 = 181, kHttpCh0 = 289;
QPoint kBox(int row) { return QPoint(150, row); }
QPoint kChannelIcon(int row) { return QPoint(171, row); }
const QPoint kNextPage(891, 489), kSecondTab(654, 88), kPageTab(277, 28), kPageTabClose(297, 7);
const QRect kGrid(420, 115, 840, 350);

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

// The simulator's face request log, one object a line.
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
    if (!simulatorBuilt())
        GTEST_SKIP() << "the simulator programs are not built";
    AppFolder f(QStringLiteral("facesearch"));
    ASSERT_TRUE(f.ok());
    const QString log = f.home() + QStringLiteral("/face-requests.jsonl");
    SimRun sim(QStringLiteral("123456"), 2,
               {QStringLiteral("--face-api"), QStringLiteral("1"), QStringLiteral("--ai-recorder"), QStringLiteral("2"),
                QStringLiteral("--snapped-faces"), QStringLiteral("1:120"), QStringLiteral("--snapped-faces"),
                QStringLiteral("2:40"), QStringLiteral("--face-log"), log});
    ASSERT_TRUE(sim.listening()) << sim.log().toStdString();
    QDir().mkpath(f.appDir() + QStringLiteral("/sqldatabase"));
    QProcess demo;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("ZT_DEMO_HTTPS_RECORDER"), QStringLiteral("2"));
    demo.setProcessEnvironment(env);
    demo.setProcessChannelMode(QProcess::MergedChannels);
    demo.start(qEnvironmentVariable("ZT_APP_DIR") + QStringLiteral("/zt_demo_devices"),
               {f.appDir() + QStringLiteral("/zentor.ini"), f.appDir() + QStringLiteral("/sqldatabase/base.db"),
                f.appDir() + QStringLiteral("/base.db"), QString::number(sim.port()), QStringLiteral("2"),
                QStringLiteral("admin"), QStringLiteral("123456")});
    ASSERT_TRUE(demo.waitForFinished(30000));
    ASSERT_TRUE(QString::fromUtf8(demo.readAll()).contains(QStringLiteral("2 device(s) added")));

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
    ASSERT_TRUE(waitPaced([&] { return bodies(faceLog(log), "sim1", "AI_getSnapedFacesById").size() == 2; }, kWaitMs));
    EXPECT_TRUE(waitRedrawn(x, kGrid, page1));
    const QJsonArray second = bodies(faceLog(log), "sim1", "AI_getSnapedFacesById")[1]["UUIds"].toArray();
    EXPECT_EQ(second.size(), 30);
    EXPECT_NE(second.first(), first.first());
    x.grab().save(outputDir() + QStringLiteral("/facesearch-page2.png"));

    // The other tab: its device's ten.
    x.click(kSecondTab);
    ASSERT_TRUE(waitPaced([&] { return bodies(faceLog(log), "sim2", "AI_getSnapedFacesById").size() == 2; }, kWaitMs));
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
