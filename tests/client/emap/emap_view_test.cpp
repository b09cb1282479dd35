// The map view's geometry: the output rectangle, R and the source rectangle
// for every case, the zoom controls, pan, resize, the saved view, the
// objects of a map never saved, and the refusal of unsafe pictures; the
// least-form page opening the first map.
#include "emap_env.h"

#include "client_databases.h"
#include "alarm_modelitem.h"
#include "databasework.h"
#include "inprocess_test.h"
#include "model_servicelocator.h"
#include "model_test_env.h"
#include "popup_spy.h"
#include "sstoolbutton.h"
#include "widget_emap_movepanel.h"
#include "widget_emap_object.h"
#include "widget_emap_thumbnails_preview.h"
#include "zteditemapwidget.h"
#include "ztemap.h"
#include "ztemapobject.h"
#include "ztemapobjecttable.h"
#include "ztemappage.h"
#include "ztemappicture.h"
#include "ztemapsmodel.h"
#include "ztemaptable.h"
#include "ztemaptreeview.h"
#include "ztlabelforalarm.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QPainter>
#include <QSlider>
#include <QTest>
#include <QThreadPool>
#include <QWheelEvent>
#include <QtEndian>

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

namespace {

struct View : ::testing::Test {
    void SetUp() override
    {
        dbs.reset(new zt_fake::ClientDatabases(clienttest::appDir()));
        ASSERT_TRUE(dbs->ok());
    }
    // A view of w x h showing a fresh map of the plan.
    std::unique_ptr<ZTEditEmapWidget> open(ZTEmap& map, int w = 800, int h = 600)
    {
        auto v = std::make_unique<ZTEditEmapWidget>();
        v->resize(w, h);
        v->show();
        // The window gets its size before init, and init is told the same size, so the first
        // layout already works with the final rectangle.
        v->init(&map, w, h);
        return v;
    }
    // The file name carries the size, so plans of different sizes do not overwrite each other. The
    // check is an EXPECT because a function that returns a value cannot use ASSERT.
    ZTEmap plan(int pw, int ph)
    {
        ZTEmap m(QStringLiteral("Plan"), emaptest::writePlan(QStringLiteral("plan_%1x%2.png").arg(pw).arg(ph), pw, ph));
        EXPECT_TRUE(ZTEmapTable().addEmapForPath(&m));
        return m;
    }
    // A delta of 120 is one notch of a usual wheel, and its sign gives the direction. sendEvent
    // delivers at once, so the new zoom can be checked right after the call.
    void wheel(QWidget* w, int delta)
    {
        QWheelEvent e(QPointF(100, 100), w->mapToGlobal(QPoint(100, 100)), QPoint(), QPoint(0, delta), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
        QCoreApplication::sendEvent(w, &e);
    }
    std::unique_ptr<zt_fake::ClientDatabases> dbs;
};

// Scaling by ratios such as 2000 / 210 leaves tiny differences in the last digits; three decimals
// are enough to compare positions.
QRectF round3(const QRectF& r)
{
    auto f = [](double v) { return std::round(v * 1000) / 1000; };
    return QRectF(f(r.x()), f(r.y()), f(r.width()), f(r.height()));
}

} // namespace

TEST_F(View, OutputRectangleViewRectangleAndSourceForEachCase)
{
    // R lives in the overview's 210 x 180 frame and covers the share of the picture that the view
    // shows. For 2000 x 1000 in 800 x 600 that is 210 * 800 / 2000 = 84 by 180 * 600 / 1000 = 108.
    // A side that fits takes the whole frame side, and the picture is centred along it: 400 wide
    // starts at (800 - 400) / 2 = 200.
    struct Case {
        const char* what;
        int pw, ph;
        QRectF out, R, src;
    } cases[] = {
        {"B: larger both ways", 2000, 1000, {0, 0, 800, 600}, {0, 0, 84, 108}, {0, 0, 800, 600}},
        {"A: fits", 400, 300, {200, 150, 400, 300}, {0, 0, 210, 180}, {0, 0, 400, 300}},
        {"C: narrower, taller", 400, 2000, {200, 0, 400, 600}, {0, 0, 210, 54}, {0, 0, 400, 600}},
        {"D: wider, lower", 2000, 400, {0, 100, 800, 400}, {0, 0, 84, 180}, {0, 0, 800, 400}},
        {"E: one side equal", 800, 1000, {0, 0, 0, 0}, {0, 0, 210, 108}, {0, 0, 800, 600}},
    };
    for (const Case& c : cases) {
        ZTEmap m = plan(c.pw, c.ph);
        auto v = open(m);
        EXPECT_DOUBLE_EQ(v->zoomRate(), 1.0) << c.what;
        // A zero width in the table marks the case whose output rectangle is not compared; its R
        // and source still are.
        if (c.out.width() > 0) {
            EXPECT_EQ(round3(v->outRect()), c.out) << c.what;
        }
        EXPECT_EQ(round3(v->preview()->viewRect()), c.R) << c.what;
        EXPECT_EQ(round3(v->srcRect()), c.src) << c.what;
        // The overview sits in the bottom right corner, here at (570, 420), whatever the picture's
        // size.
        EXPECT_EQ(v->preview()->pos(), QPoint(800 - 230, 600 - 180)) << c.what;
        EXPECT_EQ(v->movePanel()->pos(), QPoint(10, 10));
        EXPECT_EQ(v->objectName(), "Emap_edit");
    }
}

TEST_F(View, ZoomControlsFromSeveralZooms)
{
    ZTEmap m = plan(2000, 1000);
    auto v = open(m);
    QSlider* s = v->movePanel()->getSlider();
    // The fit rate is the smaller of the two ratios: 800 / 2000 = 0.4 against 600 / 1000 = 0.6.
    EXPECT_DOUBLE_EQ(v->fitRate(), 0.4);
    // The buttons change the zoom by 7 percent and the wheel by 10. From 150 the button gives
    // 160.5, which the slider holds as 160. At the ends, 330 and 33, a further step changes
    // nothing. Full screen from 200 lands on 40, the fit rate in percent.
    struct Case {
        int from;
        std::function<void()> control;
        int slider;
    } cases[] = {
        {100, [&] { v->largerres(); }, 107},
        {100, [&] { v->smaller(); }, 93},
        {100, [&] { wheel(v.get(), 120); }, 110},
        {100, [&] { wheel(v.get(), -120); }, 90},
        {150, [&] { v->largerres(); }, 160},
        {150, [&] { wheel(v.get(), 120); }, 165},
        {330, [&] { v->largerres(); }, 330},
        {33, [&] { v->smaller(); }, 33},
        {33, [&] { wheel(v.get(), -120); }, 33},
        {200, [&] { v->fullScreen(); }, 40},
        // Through the panel's own buttons.
        {100, [&] { QTest::mouseClick(v->movePanel()->buttons()[5], Qt::LeftButton); }, 107},
        {100, [&] { QTest::mouseClick(v->movePanel()->buttons()[6], Qt::LeftButton); }, 93},
        {100, [&] { QTest::mouseClick(v->movePanel()->buttons()[2], Qt::LeftButton); }, 40},
    };
    for (const Case& c : cases) {
        // Every case sets its own start, so none depends on where the one before it stopped.
        s->setValue(c.from);
        EXPECT_DOUBLE_EQ(v->zoomRate(), c.from / 100.0);
        c.control();
        EXPECT_EQ(s->value(), c.slider) << c.from << " -> " << c.slider;
        EXPECT_DOUBLE_EQ(v->zoomRate(), c.slider / 100.0) << c.from;
    }
    // At the fit rate the picture fits: case A, R the whole frame.
    v->fullScreen();
    // At 0.4 the picture measures 800 x 400, which leaves (600 - 400) / 2 = 100 above it.
    EXPECT_EQ(round3(v->outRect()), QRectF(0, 100, 800, 400));
    EXPECT_EQ(v->preview()->viewRect(), QRectF(0, 0, 210, 180));
    // Zooming keeps R's corner where the frame allows.
    s->setValue(100);
    v->forwordToRight();
    v->forwordToDown();
    // One arrow step moves R by 3 units of the frame, not by 3 pixels of the picture.
    EXPECT_EQ(v->preview()->viewRect(), QRectF(3, 3, 84, 108));
    s->setValue(200);
    // Doubling the zoom halves R from 84 x 108 to 42 x 54, while its corner stays at (3, 3).
    EXPECT_EQ(v->preview()->viewRect(), QRectF(3, 3, 42, 54));
}

TEST_F(View, AStoredZoomBelowTheSliderKeepsItsZoom)
{
    ZTEmap m = plan(2000, 1000);
    // At this rate the picture is 200 x 100 and fits the view, so the stored R is the whole 210 x
    // 180 frame.
    m.ZoomRate = 0.1;
    m.Width = 210;
    m.Height = 180;
    auto v = open(m);
    EXPECT_DOUBLE_EQ(v->zoomRate(), 0.1);
    // The slider cannot go below 33 and rests there. Its position must not flow back into the
    // zoom, or merely opening the map would change the saved view.
    EXPECT_EQ(v->movePanel()->getSlider()->value(), 33);
    for (auto control : {&ZTEditEmapWidget::largerres, &ZTEditEmapWidget::smaller}) {
        (v.get()->*control)();
        EXPECT_DOUBLE_EQ(v->zoomRate(), 0.1);
    }
    wheel(v.get(), 120);
    EXPECT_DOUBLE_EQ(v->zoomRate(), 0.1);
    // Moving the slider itself is what ends this state: from then on the zoom follows it again.
    v->movePanel()->getSlider()->setValue(50);
    EXPECT_DOUBLE_EQ(v->zoomRate(), 0.5);
}

TEST_F(View, PanByArrowsAndPictureDragAndResize)
{
    ZTEmap m = plan(2000, 1000);
    auto v = open(m);
    widget_emap_thumbnails_preview* o = v->preview();
    // R already touches the left edge, so the step is swallowed instead of giving a negative x.
    v->forwordToLeft();
    EXPECT_EQ(o->viewRect(), QRectF(0, 0, 84, 108));
    v->forwordToRight();
    v->forwordToRight();
    v->forwordToDown();
    EXPECT_EQ(o->viewRect(), QRectF(6, 3, 84, 108));
    v->forwordToUp();
    v->forwordToUp();
    // The first step up takes y from 3 to 0 and the second one stops at the edge.
    EXPECT_EQ(o->viewRect(), QRectF(6, 0, 84, 108));
    // The source follows R.
    EXPECT_EQ(round3(v->srcRect()), round3(QRectF(6 * 2000 / 210.0, 0, 800, 600)));

    // Dragging the picture: R moves against the mouse.
    QTest::mousePress(v.get(), Qt::LeftButton, {}, QPoint(400, 300));
    emaptest::dragMove(v.get(), QPoint(300, 250));
    // The mouse goes 100 left and 50 up. In frame units this is 100 * 84 / 800 = 10.5 and 50 * 108
    // / 600 = 9, so R moves from (6, 0) to (16.5, 9).
    EXPECT_EQ(round3(o->viewRect()), round3(QRectF(6 + 100 * 84 / 800.0, 50 * 108 / 600.0, 84, 108)));
    QTest::mouseRelease(v.get(), Qt::LeftButton, {}, QPoint(300, 250));
    // A press on the overview corner starts no drag.
    const QRectF before = o->viewRect();
    // The point lies inside the overview, which begins at (570, 420), though the press is sent to
    // the view itself.
    QTest::mousePress(v.get(), Qt::LeftButton, {}, QPoint(790, 590));
    emaptest::dragMove(v.get(), QPoint(500, 300));
    EXPECT_EQ(o->viewRect(), before);
    QTest::mouseRelease(v.get(), Qt::LeftButton, {}, QPoint(500, 300));

    // The overview's rectangle pans the view too.
    QWidget* frame = o->getFullWidgetWidget();
    // The press has to land inside R, given in the frame's own coordinates, for the drag to take
    // hold of the rectangle.
    const QPoint inR = o->viewRect().center().toPoint();
    QTest::mousePress(frame, Qt::LeftButton, {}, inR);
    emaptest::dragMove(frame, inR + QPoint(5, 4));
    // Here R moves with the mouse and one to one, from (16.5, 9) to (21.5, 13), unlike the drag on
    // the picture.
    EXPECT_EQ(round3(o->viewRect()), round3(before.translated(5, 4)));
    EXPECT_EQ(round3(v->srcRect()), round3(QRectF((before.x() + 5) * 2000 / 210.0, (before.y() + 4) * 1000 / 180.0,
                                                  800, 600)));

    // A resize keeps the zoom and moves the overview to the new corner.
    v->movePanel()->getSlider()->setValue(150);
    v->resize(1000, 700);
    QCoreApplication::processEvents();
    EXPECT_DOUBLE_EQ(v->zoomRate(), 1.5);
    EXPECT_EQ(o->pos(), QPoint(1000 - 230, 700 - 180));
    // The fit rate follows the new size, 1000 / 2000 = 0.5 against 700 / 1000 = 0.7, while the
    // zoom in use stays at 1.5.
    EXPECT_DOUBLE_EQ(v->fitRate(), 0.5);

    // When the zoomed picture fits the view, dragging does nothing.
    v->fullScreen();
    // R now fills the frame, so it has no room to move in either direction.
    const QRectF whole = o->viewRect();
    QTest::mousePress(v.get(), Qt::LeftButton, {}, QPoint(400, 300));
    emaptest::dragMove(v.get(), QPoint(200, 100));
    EXPECT_EQ(o->viewRect(), whole);
}

TEST_F(View, ReopeningASavedMapGivesTheSameViewAndANeverSavedMapShowsItsObjects)
{
    ZTEmap m = plan(2000, 1000);
    // The objects stand at (20, 40), (50, 50) and (80, 60) in frame units, the same units as R.
    for (int i = 0; i < 3; ++i) {
        ZTEmapObject o;
        o.Type = 0;
        o.EmapID = m.ID;
        o.ChannelID = 10 + i;
        o.Name = QStringLiteral("Cam %1").arg(i);
        o.CoordinateX = 20 + 30 * i;
        o.CoordinateY = 40 + 10 * i;
        ASSERT_TRUE(ZTEmapObjectTable().addEmapObject(&o));
    }
    QImage first;
    QRectF R;
    {
        // Never saved: the zoom of a new view, and its objects all the same.
        auto v = open(m);
        ASSERT_EQ(v->preview()->m_objects.size(), 3);
        Widget_emap_Object* w = v->preview()->m_objects[1];
        EXPECT_TRUE(w->isVisible());
        // Object 1 is at (50, 50) and R starts at (0, 0). Its point in the view is 50 * 800 / 84 =
        // 476.19 by 50 * 600 / 108 = 277.78. The widget's corner lies 20 pixels before that and
        // the fraction is cut, which gives (456, 257).
        EXPECT_EQ(w->pos(), QPoint(int((50 - 0) * 800 / 84.0 - 20), int(50 * 600 / 108.0 - 20)));
        v->movePanel()->getSlider()->setValue(120);
        v->forwordToRight();
        v->forwordToDown();
        // At 1.2 R measures 70 x 90 and one step each way puts it at (3, 3). It is kept here
        // because the view is gone by the time of the comparison.
        R = v->preview()->viewRect();
        v->saveStateToDB();
        first = v->grab().toImage();
        first.save(QDir(clienttest::outputDir()).filePath("emap_view_saved.png"));
    }
    QList<ZTEmap*> maps;
    ZTEmapTable().getEmaps(maps, nullptr);
    // getEmaps was given no receiver, so no event tells when the list is full. The empty job waits
    // for the load queued before it.
    DataBaseWrap::getSqlDB(QStringLiteral("base"))->sendSqlexec([](ztDataBase*) {});
    ASSERT_EQ(maps.size(), 1);
    EXPECT_DOUBLE_EQ(maps[0]->ZoomRate, 1.2);
    auto v = open(*maps[0]);
    EXPECT_DOUBLE_EQ(v->zoomRate(), 1.2);
    EXPECT_EQ(v->preview()->viewRect(), R);
    EXPECT_EQ(v->preview()->m_objects.size(), 3);
    QImage again = v->grab().toImage();
    // The slider's own look (hover, focus) is no part of the view.
    for (QImage* i : {&first, &again}) {
        // The painter ends with each pass of the loop, so both images are finished before they are
        // saved and compared.
        QPainter p(i);
        p.fillRect(v->movePanel()->geometry(), Qt::black);
    }
    again.save(QDir(clienttest::outputDir()).filePath("emap_view_reopened.png"));
    EXPECT_EQ(again, first);
    qDeleteAll(maps);
}

namespace {

// The CRC-32 that PNG chunks carry, computed bit by bit. The subtraction turns the lowest bit into
// a mask of all ones or all zeros, so the polynomial is applied only when that bit is set. The
// register starts inverted and is inverted again at the end, as the format requires.
quint32 pngCrc(const char* data, int size)
{
    quint32 c = 0xffffffffu;
    for (int i = 0; i < size; ++i) {
        c ^= quint8(data[i]);
        for (int k = 0; k < 8; ++k)
            c = (c >> 1) ^ (0xedb88320u & (0u - (c & 1u)));
    }
    return c ^ 0xffffffffu;
}

// A valid PNG whose header declares w x h (CRC fixed), the rest of a tiny
// picture's bytes after it.
QByteArray pngDeclaring(quint32 w, quint32 h)
{
    QImage tiny(4, 4, QImage::Format_RGB32);
    tiny.fill(Qt::red);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    tiny.save(&buffer, "PNG");
    // IHDR data starts at 16: width, height, then its CRC at 29 over
    // "IHDR" and the 13 data bytes.
    const auto put = [&bytes](int at, quint32 v) {
        // PNG stores its numbers with the high byte first, so the value is turned before its bytes
        // are copied in. Four bytes replace four, which keeps all later offsets valid.
        v = qToBigEndian(v);
        bytes.replace(at, 4, reinterpret_cast<const char*>(&v), 4);
    };
    put(16, w);
    put(20, h);
    // This has to come after both sizes, since it covers them. Offset 12 skips the 8 signature
    // bytes and the 4 length bytes; 17 is the 4 of the chunk name and the 13 of data.
    put(29, pngCrc(bytes.constData() + 12, 17));
    return bytes;
}

// Linux reports here the highest resident memory the process ever had, in KiB. It never falls, so
// even a large buffer freed at once would show in a later reading. The result is -1 when the line
// is not found.
long peakKiB()
{
    QFile f(QStringLiteral("/proc/self/status"));
    f.open(QIODevice::ReadOnly);
    for (const QByteArray& line : f.readAll().split('\n'))
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').first().toLong();
    return -1;
}

} // namespace

// The view tells its objects whether it edits as it is when they are
// pressed: a press in view mode clears the object's alarms, in edit mode not.
TEST_F(View, APressedObjectAsksTheViewWhetherItEdits)
{
    ZTEmap m = plan(800, 600);
    ZTEmapObject o;
    o.Type = 0;
    o.EmapID = m.ID;
    o.ChannelID = 10;
    o.Name = QStringLiteral("Door");
    o.CoordinateX = 50;
    o.CoordinateY = 50;
    ASSERT_TRUE(ZTEmapObjectTable().addEmapObject(&o));
    auto v = open(m);
    ASSERT_EQ(v->preview()->m_objects.size(), 1);
    Widget_emap_Object* w = v->preview()->m_objects[0];
    auto* motion = w->findChild<ZTLabelForAlarm*>(QStringLiteral("m_motion"));
    ASSERT_NE(motion, nullptr);
    // Going back to edit mode in the third round shows that the answer is asked for at each press
    // and not remembered from an earlier one.
    for (bool edit : {true, false, true}) {
        v->setEditMode(edit);
        alarm_modelitem item(nullptr, AlarmCache{});
        item.type = 0;
        item.begun = 1;
        w->setHotSpotWithLight(&item);
        // The label must flash before the click, or a label that never lit would pass for a
        // cleared one.
        ASSERT_TRUE(motion->isFlashing());
        QTest::mouseClick(w, Qt::LeftButton, {}, QPoint(100, 60));
        EXPECT_EQ(motion->isFlashing(), edit) << edit;
        // After a round in edit mode the alarm is still lit; clearing it lets the next round start
        // from the same state.
        w->clearAlarmLight();
    }
}

TEST_F(View, UnsafePicturesTakeTheEmptyCaseWithAMessage)
{
    const QString dir = clienttest::outputDir();
    // The four are refused for different reasons: a declared size beyond the bound, far or near,
    // bytes that are no image, and a sound image of another format. The name ends in .png each
    // time, so the contents must decide.
    struct Case {
        const char* what;
        QByteArray bytes;
    } cases[] = {
        {"a header declaring 100000 x 100000", pngDeclaring(100000, 100000)},
        {"a header declaring 9000 x 9000", pngDeclaring(9000, 9000)},
        {"not a picture", QByteArray("GIF89a this is not what the map takes")},
        {"a BMP", [] {
             QImage i(8, 8, QImage::Format_RGB32);
             i.fill(Qt::blue);
             QByteArray b;
             QBuffer buf(&b);
             buf.open(QIODevice::WriteOnly);
             i.save(&buf, "BMP");
             return b;
         }()},
    };
    // Even the smaller refused size would need 9000 * 9000 * 4 bytes, about 309 MiB, which is more
    // than the 200 MiB of growth allowed below.
    const long peakBefore = peakKiB();
    for (const Case& c : cases) {
        const QString path = QDir(dir).filePath(QStringLiteral("refused.png"));
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(c.bytes);
        // Closing writes out what is still buffered, so the view reads the complete file.
        f.close();
        ZTEmap m(QStringLiteral("Bad"), path);
        ASSERT_TRUE(ZTEmapTable().addEmapForPath(&m));
        // The spy exists before the view opens, because the message may come while the view is
        // being set up.
        zt_fake::PopupSpy popups;
        auto v = open(m);
        EXPECT_TRUE(popups.showedText(9000)) << c.what;
        EXPECT_FALSE(v->picture()->isReady()) << c.what;
        // The empty case: a point at the view's centre, nothing drawn.
        EXPECT_EQ(v->outRect(), QRectF(400, 300, 0, 0)) << c.what;
        EXPECT_EQ(v->preview()->viewRect(), QRectF(0, 0, 210, 180)) << c.what;
    }
    // Nothing near the declared size was ever taken.
    EXPECT_LT(peakKiB() - peakBefore, 200 * 1024);

    // A file cut short shows the empty case once its decoding fails, both
    // decoded in line and on the pool.
    for (int side : {600, 2400}) {
        const QString good = emaptest::writePlan(QStringLiteral("cut_%1.png").arg(side), side, side);
        QFile f(good);
        ASSERT_TRUE(f.open(QIODevice::ReadWrite));
        // The first third keeps the header, so the declared size is accepted and the fault shows
        // only when the pixels are read.
        f.resize(f.size() / 3);
        f.close();
        ZTEmap m(QStringLiteral("Cut"), good);
        ASSERT_TRUE(ZTEmapTable().addEmapForPath(&m));
        zt_fake::PopupSpy popups;
        auto v = open(m);
        // Failure may be known at once or only after the pool is done; waiting covers both.
        ASSERT_TRUE(clienttest::waitFor([&] { return v->picture()->isFailed(); })) << side;
        EXPECT_TRUE(popups.showedText(9000)) << side;
        EXPECT_EQ(v->outRect(), QRectF(400, 300, 0, 0)) << side;
    }

    // An 8192 x 8192 plan is within the bound: its size is known at once and
    // it is painted once decoded.
    const QString big = emaptest::writePlan(QStringLiteral("plan_8k.png"), 8192, 8192);
    ZTEmap m(QStringLiteral("Big"), big);
    ASSERT_TRUE(ZTEmapTable().addEmapForPath(&m));
    zt_fake::PopupSpy popups;
    auto v = open(m);
    EXPECT_EQ(v->picture()->size(), QSize(8192, 8192));
    // The layout needs only the size from the header, so it is already right while the pixels are
    // still being decoded.
    EXPECT_EQ(round3(v->outRect()), QRectF(0, 0, 800, 600));
    // Decoding 8192 x 8192 pixels takes time, hence a limit of a minute.
    ASSERT_TRUE(clienttest::waitFor([&] { return v->picture()->isReady(); }, 60000));
    EXPECT_EQ(popups.count(), 0);
}

TEST(EmapPage, OpensTheFirstMapWithoutEditingAndKeepsItsView)
{
    modeltest::mainWindow();
    modeltest::Registry r;
    ASSERT_TRUE(r.ok());
    zt_fake::DeviceFixtureSpec spec;
    spec.devices = 1;
    spec.channelsPerDevice = 4;
    ASSERT_TRUE(r.write(spec));
    const QString path = emaptest::writePlan(QStringLiteral("page_plan.png"), 1600, 1200);
    // The map is the first row of its table, so the objects can name it as 1. One object is made
    // per stored channel, which gives the four counted below, spaced 20 units apart and with
    // picType alternating between 0 and 1.
    r.dbs().sqlcipher(QStringLiteral("INSERT INTO TEmap (Name, Path) VALUES ('Ground', '%1');"
                                     "INSERT INTO TEmapObject (Type, EmapID, ChannelID, Name, CoordinateX, "
                                     "CoordinateY, picType) SELECT 0, 1, ID, Name, 30 + 20 * NO, 50, NO % 2 FROM "
                                     "TGroupChannel;")
                          .arg(path));
    // Loading comes after the inserts, since the models are filled from what the database holds at
    // that moment.
    ASSERT_TRUE(r.load());
    ASSERT_NE(Model_ServiceLocator::getEmapmodel(), nullptr);
    ASSERT_EQ(Model_ServiceLocator::getEmapmodel()->toList().size(), 1);
    QRectF R;
    {
        ZTEmapPage page(nullptr);
        page.resize(1200, 800);
        page.show();
        QCoreApplication::processEvents();
        ZTEditEmapWidget* v = emaptest::openFirstMap(page);
        ASSERT_NE(v, nullptr);
        ASSERT_TRUE(v->isVisible());
        EXPECT_TRUE(v->isEditMode());
        EXPECT_EQ(v->preview()->m_objects.size(), 4);
        EXPECT_TRUE(v->preview()->isVisible());
        v->movePanel()->getSlider()->setValue(140);
        v->forwordToRight();
        // Taken after the zoom and the pan, so it is a view that a freshly opened map would not
        // show by itself.
        R = v->preview()->viewRect();
        const QImage shot = page.grab().toImage();
        shot.save(QDir(clienttest::outputDir()).filePath("emap_page.png"));
        // The overview's rectangle is drawn in its colour over the picture.
        const QPoint c = v->preview()->getFullWidgetWidget()->mapTo(&page, (R.bottomRight() - QPointF(8, 8)).toPoint());
        // The sample lies 8 units in from R's bottom right corner, mapped to the page, so it shows
        // the fill and not the border.
        const QColor inR = shot.pixelColor(c);
        EXPECT_GT(inR.blue(), inR.green()) << "the violet tint of R";
        // The view is saved before the scope ends and takes the page with it; what the second page
        // shows can then come only from the saved state.
        page.savedata();
    }
    ZTEMapsModel* maps = Model_ServiceLocator::getEmapmodel();
    // The model was not loaded again, so saving must have updated its map as well.
    EXPECT_DOUBLE_EQ(maps->toList()[0]->ZoomRate, 1.4);
    ZTEmapPage again(nullptr);
    again.resize(1200, 800);
    again.show();
    QCoreApplication::processEvents();
    ZTEditEmapWidget* reopened = emaptest::openFirstMap(again);
    ASSERT_NE(reopened, nullptr);
    EXPECT_EQ(reopened->preview()->viewRect(), R);
    EXPECT_DOUBLE_EQ(reopened->zoomRate(), 1.4);
}

TEST_F(View, AViewClosedWhileItsPlanDecodesDropsThePixels)
{
    ZTEmap m = plan(2400, 2400);
    {
        auto v = open(m);
        EXPECT_EQ(v->picture()->size(), QSize(2400, 2400));
        // Guards the premise of the test: were the plan ready at once, the view would not be
        // closing during a decode.
        EXPECT_FALSE(v->picture()->isReady()) << "a plan of this size decodes on the pool";
    }
    // The view is gone while the pool may still work on its picture. Waiting lets that job end,
    // and handling the events then delivers whatever it posted to this thread, so a result meant
    // for the dead view would do its harm here.
    QThreadPool::globalInstance()->waitForDone();
    QCoreApplication::processEvents();
    // Reopened, it is painted once decoded.
    auto v = open(m);
    ASSERT_TRUE(clienttest::waitFor([&] { return v->picture()->isReady(); }));
    // The thumbnail fills the overview's frame exactly, even though the plan is square.
    EXPECT_EQ(v->picture()->thumbnail().size(), QSize(210, 180));
}
