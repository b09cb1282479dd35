// The real program with the demo's seeded e-map: the first start reads the
// maps and their objects between the channels and the live page, and the
// home tile "E-map" opens the page with the channel tree and the floor plan
// in the map list; a double click on its tile opens it, drawn with its
// hotspots and the overview's view rectangle.
#include "program_support.h"

#include <QThread>

using namespace programtest;

namespace {

// The program's 1280 x 800 screen: the home tab and its E-map tile; the
// page's stack right of the tree with the map list's first map tile after
// the add tile; the opened map's view above its control strip, the overview
// in the view's bottom-right corner.
const QPoint kHomeTab(217, 28), kEmapTile(1035, 490), kFirstMapTile(660, 170);
const QRect kMapView(270, 70, 1000, 600), kOverview(1060, 440, 205, 260);

// Pixels of the area whose colour leans to the overview's violet tint.
int violet(const QImage& shot, const QRect& area)
{
    int n = 0;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x) {
            const QColor p = shot.pixelColor(x, y);
            n += p.blue() > p.green() + 30 && p.red() > p.green() + 10;
        }
    return n;
}

} // namespace

TEST(ProgramEmap, TheHomeTileListsTheSeededFloorPlanAndADoubleClickOpensItWithItsHotspots)
{
    if (!simulatorBuilt())
        GTEST_SKIP() << "the simulator programs are not built";
    AppFolder f(QStringLiteral("emap"));
    ASSERT_TRUE(f.ok());
    SimRun sim(QStringLiteral("123456"), 1, {});
    ASSERT_TRUE(sim.listening()) << sim.log().toStdString();
    QDir().mkpath(f.appDir() + QStringLiteral("/sqldatabase"));
    const QString demo = runTool(qEnvironmentVariable("ZT_APP_DIR") + QStringLiteral("/zt_demo_devices"),
                                 {f.appDir() + QStringLiteral("/zentor.ini"),
                                  f.appDir() + QStringLiteral("/sqldatabase/base.db"),
                                  f.appDir() + QStringLiteral("/base.db"), QString::number(sim.port()),
                                  QStringLiteral("1"), QStringLiteral("admin"), QStringLiteral("123456"),
                                  QStringLiteral("0"), f.appDir() + QStringLiteral("/sqldatabase/Local.db"),
                                  f.appDir() + QStringLiteral("/Local.db"), f.dataDir() + QStringLiteral("/localRecordFile")});
    ASSERT_TRUE(demo.contains(QStringLiteral("e-map \"Ground floor\" with 2 hotspot(s)"))) << demo.toStdString();
    XServer x;
    ClientRun run(f, &x);
    ASSERT_NO_FATAL_FAILURE(startAndRegister(x, run));
    ASSERT_TRUE(x.waitFor([&](const QList<XServer::Window>&) {
        x.click(kHomeTab);
        QThread::msleep(500);
        const QColor c = x.grab().pixelColor(kEmapTile + QPoint(0, 40));
        return c.green() > 140 && c.red() < 80;
    }, kWaitMs)) << describe(x, QStringLiteral("emap-home"));
    x.click(kEmapTile);
    // The map list: the seeded plan's tile (its corridor's grey).
    ASSERT_TRUE(x.waitFor([&](const QList<XServer::Window>&) {
        return pixelsNear(x.grab(), QRect(kFirstMapTile - QPoint(100, 80), QSize(200, 150)), QColor(232, 232, 226))
               > 500;
    }, kWaitMs)) << describe(x, QStringLiteral("emap-list"));
    doubleClick(x, kFirstMapTile.x(), kFirstMapTile.y());
    // The floor plan (its corridor's grey), the two hotspots' green camera
    // pictures and the overview with the violet view rectangle.
    QImage shot;
    const bool shown = x.waitFor([&](const QList<XServer::Window>&) {
        shot = x.grab();
        return pixelsNear(shot, kMapView, QColor(232, 232, 226)) > 5000
               && pixelsNear(shot, kMapView, QColor(0, 180, 80)) > 100 && violet(shot, kOverview) > 1000;
    }, kWaitMs);
    shot.save(outputDir() + QStringLiteral("/emap-page.png"));
    ASSERT_TRUE(shown) << pixelsNear(shot, kMapView, QColor(232, 232, 226)) << " "
                       << pixelsNear(shot, kMapView, QColor(0, 180, 80)) << " " << violet(shot, kOverview) << "; "
                       << run.output().toStdString();
}
