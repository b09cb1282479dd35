// The e-map view on an 8192 x 8192 floor plan: opening a map (picture decoded,
// geometry, 500 hotspot widgets) to its first painted picture, against
// ImageMagick's `convert plan.png null:` decoding the same file, runs
// interleaved, best of each; then zoom and pan steps (slider, arrows), each
// painted at once, on the map with 500 hotspots against the same steps on the
// same plan without hotspots, in interleaved blocks. Goals: open <= 1.5 x the
// reference; a step with 500 hotspots <= 2 x a step without. Last line: one
// JSON object.
#include "../bench_client.h"
#include "widget_emap_movepanel.h"
#include "zteditemapwidget.h"
#include "ztemap.h"
#include "ztemapobject.h"
#include "ztemapobjecttable.h"
#include "ztemappicture.h"
#include "ztemaptable.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QProcess>
#include <QSlider>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <memory>

namespace {

constexpr int kSide = 8192;
constexpr int kHotspots = 500;
constexpr int kOpenRuns = 3;
constexpr int kStepBlocks = 6;
constexpr int kStepsPerBlock = 40;

QString writePlan(const QString& path)
{
    QImage plan(kSide, kSide, QImage::Format_RGB32);
    plan.fill(QColor(247, 245, 238));
    QPainter p(&plan);
    p.setPen(QPen(QColor(60, 66, 72), 12));
    for (int i = 0; i <= kSide; i += 512) {
        p.drawLine(i, 0, i, kSide);
        p.drawLine(0, i, kSide, i);
    }
    for (int y = 0; y < kSide; y += 1024)
        for (int x = 0; x < kSide; x += 1024)
            p.fillRect(QRect(x + 40, y + 40, 400, 300), QColor(200 + (x / 1024) * 6, 220, 200 + (y / 1024) * 6));
    p.end();
    return plan.save(path, "PNG", 9) ? path : QString();
}

double loadAverage()
{
    QFile f("/proc/loadavg");
    return f.open(QIODevice::ReadOnly) ? f.readAll().split(' ').value(0).toDouble() : -1;
}

// Milliseconds from a new view to its first painted picture, or -1.
double openOnce(ZTEmap& map, int* objects)
{
    QElapsedTimer t;
    t.start();
    auto view = std::make_unique<ZTEditEmapWidget>();
    view->resize(1280, 800);
    view->show();
    view->init(&map, 1280, 800);
    if (!waitFor([&] { return view->picture()->isReady() || view->picture()->isFailed(); }, 120000, 1))
        return -1;
    view->repaint();
    const double ms = t.nsecsElapsed() / 1e6;
    *objects = int(view->objects().size());
    return view->picture()->isReady() ? ms : -1;
}

double convertOnce(const QString& path)
{
    QElapsedTimer t;
    t.start();
    QProcess p;
    p.start("convert", {path, "null:"});
    if (!p.waitForFinished(300000) || p.exitCode() != 0)
        return -1;
    return t.nsecsElapsed() / 1e6;
}

// Milliseconds per step over one block: slider zooms and arrow pans, each
// painted at once.
double stepBlock(ZTEditEmapWidget* view)
{
    QSlider* s = view->movePanel()->getSlider();
    QElapsedTimer t;
    t.start();
    for (int i = 0; i < kStepsPerBlock; ++i) {
        switch (i % 4) {
        case 0: s->setValue(33 + (i % 20) * 5); break;
        case 1: view->forwordToRight(); break;
        case 2: view->forwordToDown(); break;
        default: s->setValue(s->value() + 7); break;
        }
        view->repaint();
    }
    return t.nsecsElapsed() / 1e6 / kStepsPerBlock;
}

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") && qEnvironmentVariableIsEmpty("DISPLAY"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    qInstallMessageHandler(quietMessages);
    QTemporaryDir root;
    if (!root.isValid() || !startClientIn(root))
        return 1;
    if (QStandardPaths::findExecutable("convert").isEmpty()) {
        std::fprintf(stderr, "needs ImageMagick's convert\n");
        return 1;
    }
    const QString base = root.filePath("base.db");
    if (!copyTemplate("base.db", base))
        return 1;
    DataBaseWrap* db = DataBaseWrap::getSqlDB("base");
    db->setPwdExist(true);
    db->setDBpath(base);
    if (!db->isDBOpen())
        return 1;
    Model_ServiceLocator::repairDB();

    const QString path = writePlan(root.filePath("plan.png"));
    if (path.isEmpty())
        return 1;
    ZTEmap busy(QStringLiteral("Busy"), path), empty(QStringLiteral("Empty"), path);
    ZTEmapTable().addEmapForPath(&busy);
    ZTEmapTable().addEmapForPath(&empty);
    for (int i = 0; i < kHotspots; ++i) {
        ZTEmapObject o;
        o.Type = 0;
        o.EmapID = busy.ID;
        o.ChannelID = quint64(i + 1);
        o.Name = QStringLiteral("Camera %1").arg(i + 1);
        o.CoordinateX = 5 + (i % 25) * 8;
        o.CoordinateY = 5 + (i / 25) * 8.5;
        o.picType = quint8(i % 2);
        ZTEmapObjectTable().addEmapObject(&o);
    }

    double open = 1e18, reference = 1e18;
    int objects = 0;
    for (int r = 0; r < kOpenRuns; ++r) {
        const double c = convertOnce(path);
        const double o = openOnce(busy, &objects);
        if (c < 0 || o < 0) {
            std::fprintf(stderr, "a run failed: convert %.1f, open %.1f\n", c, o);
            return 1;
        }
        reference = std::min(reference, c);
        open = std::min(open, o);
    }

    // Both views open at zoom 1 on the same plan; blocks alternate.
    auto withObjects = std::make_unique<ZTEditEmapWidget>();
    auto without = std::make_unique<ZTEditEmapWidget>();
    for (auto* v : {withObjects.get(), without.get()}) {
        v->resize(1280, 800);
        v->show();
    }
    withObjects->init(&busy, 1280, 800);
    without->init(&empty, 1280, 800);
    waitFor([&] { return withObjects->picture()->isReady() && without->picture()->isReady(); }, 120000, 1);
    double stepWith = 1e18, stepWithout = 1e18;
    for (int b = 0; b < kStepBlocks; ++b) {
        stepWith = std::min(stepWith, stepBlock(withObjects.get()));
        stepWithout = std::min(stepWithout, stepBlock(without.get()));
    }
    const double openRatio = open / reference;
    const double stepRatio = stepWith / stepWithout;
    const bool met = openRatio <= 1.5 && stepRatio <= 2.0;
    std::printf("{\"bench\":\"emap\",\"plan\":\"%dx%d\",\"hotspots\":%d,\"hotspots_shown\":%d,\"open_ms\":%.1f,"
                "\"convert_ms\":%.1f,\"open_ratio\":%.3f,\"step_ms_hotspots\":%.3f,\"step_ms_none\":%.3f,"
                "\"step_ratio\":%.3f,\"load_average\":%.2f,\"goal_met\":%s}\n",
                kSide, kSide, kHotspots, objects, open, reference, openRatio, stepWith, stepWithout, stepRatio,
                loadAverage(), met ? "true" : "false");
    withObjects.reset();
    without.reset();
    DataBaseWrap::releaseDB("base");
    return met ? 0 : 2;
}
