// The real program with the demo's seeded e-map: the first start reads the
// maps and their objects between the channels and the live page, and the
// home tile "E-map" opens the page with the channel tree and the floor plan
// in the map list; a double click on its tile opens it, drawn with its
// hotspots and the overview's view rectangle.
#include "program_support.h"

#include <QCoreApplication>
#include <QFile>
#include <QSet>
#include <QThread>

using namespace programtest;

namespace {

// The program's 1280 x 800 screen: the home tab and its E-map tile; the
// page's stack right of the tree with the map list's first map tile after
// the add tile; the opened map's view above its control strip, the overview
// in the view's bottom-right corner.
const QPoint kHomeTab(217, 28), kEmapTile(homeTileX(13), 490), kFirstMapTile(660, 170);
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
    ASSERT_TRUE(simulatorBuilt()) << simulatorMissing();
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
    // Nothing on the console the operator could act on.
    for (const char* line : {"QFSFileEngine::open", "BadMatch"})
        EXPECT_FALSE(run.output().contains(QLatin1String(line))) << line << ":\n" << run.output().toStdString();
}

namespace {

// The added plan's flat colour (ffmpeg's colour source) and the tree's
// rows of the recorder's third and fourth channels, off every map at the
// start; the map list's band; the strip's Preview button.
const QColor kPlanColour(40, 110, 200);
const QPoint kThirdChannelRow(155, 185), kFourthChannelRow(155, 207), kPreview(1190, 723);
const QRect kListArea(262, 60, 1018, 610);

QString sqlcipher(const QString& db, const QString& statements)
{
    return runTool(QStringLiteral("sqlcipher"), {QStringLiteral("-cmd"), QStringLiteral(".timeout 10000"), db,
                                                 QStringLiteral("PRAGMA key='%1'; %2").arg(sqlKey(), statements)})
        .trimmed();
}

// The middle of the pixels near a colour in an area; null when fewer than min.
QPoint middleOf(const QImage& shot, const QRect& area, QColor c, int min)
{
    qint64 sx = 0, sy = 0, n = 0;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x) {
            const QColor p = shot.pixelColor(x, y);
            if (qAbs(p.red() - c.red()) < 12 && qAbs(p.green() - c.green()) < 12 && qAbs(p.blue() - c.blue()) < 12) {
                sx += x;
                sy += y;
                ++n;
            }
        }
    return n < min ? QPoint() : QPoint(int(sx / n), int(sy / n));
}

// Different colours on a grid of the area: moving video has many, a dark
// fill one or two.
int colourCount(const QImage& shot, const QRect& area)
{
    QSet<QRgb> seen;
    for (int y = area.top(); y <= area.bottom(); y += 4)
        for (int x = area.left(); x <= area.right(); x += 4)
            seen.insert(shot.pixel(x, y) & 0xf0f0f0);
    return seen.size();
}

// The middle of the strip's dark grey icon between two columns (the plan's
// blue and the light strip left out); null when none is there.
QPoint stripIcon(const QImage& shot, int left, int right)
{
    qint64 sx = 0, sy = 0, n = 0;
    for (int y = 655; y <= 765; ++y)
        for (int x = left; x <= right; ++x) {
            const QColor p = shot.pixelColor(x, y);
            if (qMax(p.red(), qMax(p.green(), p.blue())) < 150 && qAbs(p.red() - p.blue()) < 40
                && qAbs(p.green() - p.blue()) < 40) {
                sx += x;
                sy += y;
                ++n;
            }
        }
    return n < 15 ? QPoint() : QPoint(int(sx / n), int(sy / n));
}

void xdragOn(const XServer& x, const QPoint& from, const QPoint& to)
{
    QStringList args{QStringLiteral("mousemove"), QString::number(from.x()), QString::number(from.y()),
                     QStringLiteral("mousedown"), QStringLiteral("1")};
    for (int i = 1; i <= 10; ++i) {
        const QPoint p = from + (to - from) * i / 10;
        args += QStringList{QStringLiteral("sleep"), QStringLiteral("0.05"), QStringLiteral("mousemove"),
                            QString::number(p.x()), QString::number(p.y())};
    }
    args += QStringList{QStringLiteral("sleep"), QStringLiteral("0.3"), QStringLiteral("mouseup"), QStringLiteral("1")};
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("DISPLAY"), x.name());
    p.setProcessEnvironment(env);
    p.start(QStringLiteral("xdotool"), args);
    p.waitForFinished(20000);
}

} // namespace

// A map added from a picture file through the add tile's dialog and the
// file dialog, a channel dragged onto it from the tree with the real
// pointer, the simulator's motion on that channel flashing the hotspot in
// preview until clear-alarm, a double click showing its live video in a
// pop-up, and the view and position read back from the file at the end.
TEST(ProgramEmap, AnAddedMapTakesADraggedChannelWhoseMotionFlashesAndWhosePopUpPlays)
{
    ASSERT_TRUE(simulatorBuilt()) << simulatorMissing();
    AppFolder f(QStringLiteral("emap-add"));
    ASSERT_TRUE(f.ok());
    SimRun sim(QStringLiteral("123456"), 1, {QStringLiteral("--alarm-demo"), QStringLiteral("2")});
    ASSERT_TRUE(sim.listening()) << sim.log().toStdString();
    QDir().mkpath(f.appDir() + QStringLiteral("/sqldatabase"));
    const QString base = f.appDir() + QStringLiteral("/sqldatabase/base.db");
    const QString demo = runTool(qEnvironmentVariable("ZT_APP_DIR") + QStringLiteral("/zt_demo_devices"),
                                 {f.appDir() + QStringLiteral("/zentor.ini"), base,
                                  f.appDir() + QStringLiteral("/base.db"), QString::number(sim.port()),
                                  QStringLiteral("1"), QStringLiteral("admin"), QStringLiteral("123456"),
                                  QStringLiteral("0"), f.appDir() + QStringLiteral("/sqldatabase/Local.db"),
                                  f.appDir() + QStringLiteral("/Local.db"), f.dataDir() + QStringLiteral("/localRecordFile")});
    ASSERT_TRUE(demo.contains(QStringLiteral("1 device(s) added"))) << demo.toStdString();
    const QString plan = f.dataDir() + QStringLiteral("/hall.png");
    int rc = -1;
    const QString made = runTool(QStringLiteral("ffmpeg"),
                                 {QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-y"), QStringLiteral("-f"),
                                  QStringLiteral("lavfi"), QStringLiteral("-i"),
                                  QStringLiteral("color=c=0x%1%2%3:s=800x600")
                                      .arg(kPlanColour.red(), 2, 16, QLatin1Char('0'))
                                      .arg(kPlanColour.green(), 2, 16, QLatin1Char('0'))
                                      .arg(kPlanColour.blue(), 2, 16, QLatin1Char('0')),
                                  QStringLiteral("-frames:v"), QStringLiteral("1"), plan},
                                 &rc);
    ASSERT_EQ(rc, 0) << made.toStdString();

    XServer x;
    ClientRun run(f, &x);
    run.setEnv(QStringLiteral("ZT_TIME_SCALE"), QStringLiteral("2"));
    ASSERT_NO_FATAL_FAILURE(startAndRegister(x, run));
    ASSERT_TRUE(x.waitFor([&](const QList<XServer::Window>&) {
        x.click(kHomeTab);
        QThread::msleep(500);
        const QColor c = x.grab().pixelColor(kEmapTile + QPoint(0, 40));
        return c.green() > 140 && c.red() < 80;
    }, kWaitMs)) << describe(x, QStringLiteral("emap-add-home"));
    x.click(kEmapTile);
    ASSERT_TRUE(x.waitFor([&](const QList<XServer::Window>&) {
        return pixelsNear(x.grab(), QRect(kFirstMapTile - QPoint(100, 80), QSize(200, 150)), QColor(232, 232, 226))
               > 500;
    }, kWaitMs)) << describe(x, QStringLiteral("emap-add-list"));
    x.grab().save(outputDir() + QStringLiteral("/emap-add-list.png"));

    // 1. The add tile's dialog: the name, the file dialog (the path typed
    // into its name field), confirm; the new tile shows the plan.
    const XServer::Window dialog = clickForWindowAt(x, kFirstMapTile - QPoint(272, 0), QPoint(640, 400));
    ASSERT_NE(dialog.id, 0u) << describe(x, QStringLiteral("emap-add-dialog"));
    ASSERT_TRUE(x.waitForFocus(dialog.id, kWaitMs));
    QThread::msleep(300);
    x.grab().save(outputDir() + QStringLiteral("/emap-add-dialog.png"));
    x.type(QStringLiteral("Hall"));
    x.key("Tab");
    x.key("Tab");
    const QList<unsigned long> before = windowIds(x);
    x.key("space");
    XServer::Window files;
    ASSERT_TRUE(x.waitFor([&](const QList<XServer::Window>& ws) {
        for (const auto& w : ws)
            if (!before.contains(w.id))
                files = w;
        return files.id != 0;
    }, kWaitMs)) << describe(x, QStringLiteral("emap-add-files"));
    ASSERT_TRUE(x.waitForFocus(files.id, kWaitMs));
    QThread::msleep(500);
    x.type(plan);
    x.key("Return");
    ASSERT_TRUE(x.waitFor([&](const QList<XServer::Window>& ws) {
        for (const auto& w : ws)
            if (w.id == files.id)
                return false;
        return true;
    }, kWaitMs)) << describe(x, QStringLiteral("emap-add-files-stay"));
    QThread::msleep(300);
    x.grab().save(outputDir() + QStringLiteral("/emap-add-dialog-filled.png"));
    // Yes, right of the dialog's middle on its button row.
    x.click(dialog.geometry.topLeft() + QPoint(138, 107));
    // Gone first: its Yes and Cancel buttons are of the plan's blue, and on a
    // loaded machine they were taken for the new tile.
    ASSERT_TRUE(x.waitFor([&](const QList<XServer::Window>& ws) {
        for (const auto& w : ws)
            if (w.id == dialog.id)
                return false;
        return true;
    }, kWaitMs)) << describe(x, QStringLiteral("emap-add-dialog-stays"));
    QPoint tile;
    ASSERT_TRUE(x.waitFor([&](const QList<XServer::Window>&) {
        // A tile's picture, not a button's worth of the colour.
        tile = middleOf(x.grab(), kListArea, kPlanColour, 20000);
        return !tile.isNull();
    }, kWaitMs)) << describe(x, QStringLiteral("emap-add-tile")) << run.output().right(2000).toStdString();
    EXPECT_TRUE(QFile::exists(f.appDir() + QStringLiteral("/E-Map/Hall.png")))
        << filesUnder(f.appDir(), QStringLiteral("*.png")).join(QLatin1Char(' ')).toStdString();
    // The alarm bar of the demo's motion can come up between the two clicks
    // and lay the list out again, which loses that double click: a person
    // double-clicks once more, and so does the test.
    bool opened = false;
    for (int attempt = 0; attempt < 3 && !opened; ++attempt) {
        doubleClick(x, tile.x(), tile.y());
        opened = x.waitFor([&](const QList<XServer::Window>&) {
            return pixelsNear(x.grab(), kMapView, kPlanColour) > 100000;
        }, attempt < 2 ? kWaitMs / 3 : kWaitMs);
    }
    ASSERT_TRUE(opened) << describe(x, QStringLiteral("emap-add-open")) << " double-clicked at " << tile.x() << ","
                        << tile.y() << "; " << run.output().right(3000).toStdString();

    // 2. The third channel dragged onto the plan: its hotspot (the green
    // camera) at the drop, the tree row's "+map" mark (its icon now differs
    // from the fourth channel's).
    const QPoint drop(700, 350);
    const QRect spot(drop - QPoint(60, 60), QSize(120, 120));
    auto icon = [&](const QImage& shot, const QPoint& row) { return shot.copy(QRect(row.x() - 95, row.y() - 10, 30, 20)); };
    ASSERT_EQ(icon(x.grab(), kThirdChannelRow), icon(x.grab(), kFourthChannelRow))
        << describe(x, QStringLiteral("emap-add-tree"));
    xdragOn(x, kThirdChannelRow, drop);
    QImage shot;
    const bool placed = x.waitFor([&](const QList<XServer::Window>&) {
        shot = x.grab();
        return pixelsNear(shot, spot, QColor(0, 180, 80)) > 100
               && icon(shot, kThirdChannelRow) != icon(shot, kFourthChannelRow);
    }, kWaitMs);
    shot.save(outputDir() + QStringLiteral("/emap-add-dropped.png"));
    ASSERT_TRUE(placed) << pixelsNear(shot, spot, QColor(0, 180, 80)) << "; " << run.output().right(2000).toStdString();

    // 3. Preview: the simulator's motion on that channel flashes the
    // hotspot (two pictures half a period apart differ); clear-alarm ends it.
    // The strip's buttons share its middle row, which the alarm bar, when
    // shown, lifts: it is the edit mode's back icon's.
    const QPoint back = stripIcon(x.grab(), 295, 340);
    ASSERT_FALSE(back.isNull()) << describe(x, QStringLiteral("emap-add-strip"));
    x.click(QPoint(kPreview.x(), back.y()));
    QThread::msleep(500);
    x.grab().save(outputDir() + QStringLiteral("/emap-add-preview.png"));
    QImage lit, dark;
    const bool flashing = waitPaced([&] {
        lit = x.grab();
        QThread::msleep(250);
        dark = x.grab();
        return lit.copy(spot) != dark.copy(spot);
    }, 120000);
    lit.save(outputDir() + QStringLiteral("/emap-add-flash-1.png"));
    dark.save(outputDir() + QStringLiteral("/emap-add-flash-2.png"));
    ASSERT_TRUE(flashing) << sim.log().right(2000).toStdString();
    // The demo raises the channel's motion again every eight seconds, which
    // rightly flashes it again: a look that a new alarm of the channel
    // overlapped (slow on a loaded machine) says nothing, and is made again
    // after another clear.
    const auto raised = [&] {
        QCoreApplication::processEvents(); // the simulator's lines so far
        return sim.log().count(QStringLiteral(" on channel 2 ("));
    };
    bool decided = false, still = false;
    for (int look = 0; look < 3 && !decided; ++look) {
        const QPoint clearAlarm = stripIcon(x.grab(), 685, 740);
        ASSERT_FALSE(clearAlarm.isNull()) << describe(x, QStringLiteral("emap-add-bell"));
        const int before = raised();
        x.click(clearAlarm);
        QThread::msleep(300);
        still = true;
        for (int i = 0; i < 6 && still; ++i) {
            lit = x.grab();
            QThread::msleep(250);
            dark = x.grab();
            still = lit.copy(spot) == dark.copy(spot);
        }
        decided = raised() == before;
    }
    dark.save(outputDir() + QStringLiteral("/emap-add-cleared.png"));
    EXPECT_TRUE(decided) << "each look overlapped a new alarm of the channel";
    EXPECT_TRUE(still) << sim.log().right(1500).toStdString();

    // 4. A double click on the hotspot: its pop-up shows the channel's
    // moving video, not the dark fill.
    const QPoint hotspot = middleOf(x.grab(), kMapView, QColor(0, 180, 80), 30);
    ASSERT_FALSE(hotspot.isNull()) << describe(x, QStringLiteral("emap-add-hotspot"));
    const QList<unsigned long> beforePopUp = windowIds(x);
    doubleClick(x, hotspot.x(), hotspot.y());
    XServer::Window popUp;
    ASSERT_TRUE(x.waitFor([&](const QList<XServer::Window>& ws) {
        for (const auto& w : ws)
            if (!beforePopUp.contains(w.id) && w.geometry.width() > 200)
                popUp = w;
        return popUp.id != 0;
    }, kWaitMs)) << describe(x, QStringLiteral("emap-add-popup"));
    const QRect video = popUp.geometry.adjusted(10, 40, -10, -40);
    QImage first, moving;
    const bool plays = x.waitFor([&](const QList<XServer::Window>&) {
        moving = x.grab();
        if (colourCount(moving, video) < 40)
            return false;
        if (first.isNull()) {
            first = moving.copy(video);
            return false;
        }
        return moving.copy(video) != first;
    }, 60000);
    moving.save(outputDir() + QStringLiteral("/emap-add-popup.png"));
    EXPECT_TRUE(plays) << colourCount(moving, video) << " colours in " << popUp.title.toStdString() << "; "
                       << sim.log().right(2000).toStdString();

    // 5. Closing the program saves the view: the map's row holds it, the
    // hotspot's row the drop's place in the overview's frame units.
    x.close(mainWindow(x).id);
    pressInFrame(x, kConfirmFrame, "Return");
    ASSERT_TRUE(run.waitFinished(kWaitMs)) << run.output().right(2000).toStdString();
    const QString view = sqlcipher(base, QStringLiteral("SELECT ZoomRate || '|' || CoordinateX || '|' || CoordinateY || "
                                                        "'|' || Width || '|' || Height FROM TEmap WHERE Name = 'Hall';"));
    const QString object = sqlcipher(base, QStringLiteral("SELECT o.CoordinateX || '|' || o.CoordinateY FROM TEmapObject o "
                                                          "JOIN TEmap m ON m.ID = o.EmapID WHERE m.Name = 'Hall' "
                                                          "AND o.Type = 0;"));
    // The plan fits the view at zoom 1 from its top left, the whole frame's
    // width in view; the drop lay 330 x 280 plan pixels in, 0.2625 frame
    // units a pixel (800 pixels to 210 units), the plan drawn a little below
    // the frame's top.
    const QStringList v = view.split(QLatin1Char('|'));
    ASSERT_EQ(v.size(), 5) << view.toStdString();
    EXPECT_DOUBLE_EQ(v[0].toDouble(), 1.0) << view.toStdString();
    EXPECT_DOUBLE_EQ(v[1].toDouble(), 0.0) << view.toStdString();
    EXPECT_DOUBLE_EQ(v[2].toDouble(), 0.0) << view.toStdString();
    EXPECT_DOUBLE_EQ(v[3].toDouble(), 210.0) << view.toStdString();
    EXPECT_GT(v[4].toDouble(), 150.0) << view.toStdString();
    const QStringList o = object.split(QLatin1Char('|'));
    ASSERT_EQ(o.size(), 2) << object.toStdString();
    EXPECT_NEAR(o[0].toDouble(), 330 * 0.2625, 1.5) << object.toStdString();
    EXPECT_GE(o[1].toDouble(), 280 * 0.2625) << object.toStdString();
    EXPECT_LE(o[1].toDouble(), 280 * 0.2625 + (180 - 600 * 0.2625)) << object.toStdString();
}
