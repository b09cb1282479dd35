// The live grid with video, against the device simulator through the real
// backends, on an X server of its own with two screens (overlapping heads): a
// channel bound to a second tile of a grid leaves the first, another grid
// keeps it; maximising asks for the main stream and restoring for the sub
// stream; a real drag swaps two tiles without opening anything; full screen
// covers the screen that showed the grid (heads of different sizes) and plays
// there, the main window hidden meanwhile; Escape on the close confirmation
// logs nobody out; a tour steps the live page from view to view (dwell
// time-scaled), closing and opening the simulator's streams, and stop all
// ends it.
#include "stream_label.h"
#include "tile_rig.h"

#include "cxmllanguage.h"
#include "deviceiteminfo.h"
#include "dialog_base.h"
#include "inprocess_test.h"
#include "previewvideo.h"
#include "previewvideoframe.h"
#include "x_server.h"
#include "zt_devsim/devsim.h"
#include "fresh_cruise_plans.h"
#include "ztchanneldata.h"
#include "ztcruiseplan.h"
#include "ztcruiseplans.h"
#include "ztpreview.h"
#include "ztview.h"
#include "ztsdkguard.h"
#include "ztvideoscreen.h"
#include "ztvideoscreen_tile.h"
#include "ztvideoscreenlayout.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QComboBox>
#include <QDir>
#include <QGuiApplication>
#include <QProcess>
#include <QScreen>
#include <QStackedWidget>
#include <QTest>
#include <QVBoxLayout>
#include <QWindow>

#include <functional>
#include <map>
#include <set>
#include <string>

#include "x_window.h"

using namespace std::chrono_literals;

namespace {

const char kChildVar[] = "ZT_LV_GRID_CHILD";

bool xdotool(const QStringList& args)
{
    QProcess p;
    p.start(QStringLiteral("xdotool"), args);
    if (!p.waitForStarted(5000))
        return false;
    (void)QTest::qWaitFor([&] { return p.state() == QProcess::NotRunning; }, 20000);
    return p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}

// A press, a slow move and a release with the real pointer, in one xdotool
// run: the drag's own event loop runs while the pointer moves on.
bool drag(const QPoint& from, const QPoint& to)
{
    auto xy = [](const QPoint& p) { return QStringList{QString::number(p.x()), QString::number(p.y())}; };
    QStringList args = QStringList{"mousemove"} + xy(from) + QStringList{"mousedown", "1"};
    for (int i = 1; i <= 10; ++i)
        args += QStringList{"sleep", "0.05", "mousemove"} + xy(from + (to - from) * i / 10);
    args += QStringList{"sleep", "0.2", "mouseup", "1"};
    return xdotool(args);
}

QImage screenshot(const QString& name, QScreen* s = QGuiApplication::primaryScreen())
{
    const QImage img = s->grabWindow(0).toImage();
    img.save(clienttest::outputDir() + QLatin1Char('/') + name + QStringLiteral(".png"));
    return img;
}

// The display and the native window of a tile's player; false without them.
struct TileWindow {
    Display* dpy = nullptr;
    Window window = 0;
    explicit TileWindow(PreviewVideoFrame* tile)
    {
        PreviewVideo* video = ztgrid::video(tile);
        if (!video || !video->videoScreen())
            return;
        window = Window(video->videoScreen()->winId());
        dpy = XOpenDisplay(nullptr);
    }
    ~TileWindow()
    {
        if (dpy)
            XCloseDisplay(dpy);
    }
    explicit operator bool() const { return dpy && window; }
};

// Whether the tile's player shows the simulator's test pattern, read back
// from its native window.
bool plays(PreviewVideoFrame* tile)
{
    TileWindow w(tile);
    if (!w)
        return false;
    std::string seen;
    const bool shown = zt_test::test_pattern_shown(w.dpy, w.window, seen);
    if (!shown)
        ADD_FAILURE() << seen;
    return shown;
}

// Where the X server has a window, in root coordinates, and whether it is
// shown; an empty rectangle when the window is gone.
struct XPlace {
    QRect rect;
    bool viewable = false;
};
XPlace xPlace(WId id)
{
    XPlace out;
    Display* dpy = XOpenDisplay(nullptr);
    if (!dpy)
        return out;
    XWindowAttributes a;
    Window child = 0;
    int x = 0, y = 0;
    if (XGetWindowAttributes(dpy, Window(id), &a) &&
        XTranslateCoordinates(dpy, Window(id), DefaultRootWindow(dpy), 0, 0, &x, &y, &child)) {
        out.rect = QRect(x, y, a.width, a.height);
        out.viewable = a.map_state == IsViewable;
    }
    XCloseDisplay(dpy);
    return out;
}

// Reads pictures with read (null image: none yet) until one carries the
// label of that channel and stream type, for a while; the last one is saved
// under name.
bool labelReadBack(const std::function<QImage()>& read, int channel, int type, const QString& name)
{
    QImage last;
    tiletest::StreamLabel seen;
    const bool ok = QTest::qWaitFor(
        [&] {
            const QImage img = read();
            if (img.isNull())
                return false;
            last = img;
            seen = tiletest::readStreamLabel(last);
            return seen == tiletest::StreamLabel{channel, type};
        },
        20000);
    if (!last.isNull())
        last.save(clienttest::outputDir() + QLatin1Char('/') + name + QStringLiteral(".png"));
    if (!ok)
        ADD_FAILURE() << name.toStdString() << ": label ch " << seen.channel << " type " << seen.streamType
                      << ", not ch " << channel << " type " << type;
    return ok;
}

// Whether the tile's player shows the labelled picture of that channel and
// stream type, read back from its native window.
bool showsLabel(PreviewVideoFrame* tile, int channel, int type, const QString& name)
{
    TileWindow win(tile);
    if (!win)
        return false;
    return labelReadBack(
        [&] {
            std::vector<uint32_t> px;
            int w = 0, h = 0;
            return zt_test::read_child(win.dpy, win.window, px, w, h) ? tiletest::imageOf(px, w, h) : QImage();
        },
        channel, type, name);
}

// The same where the tile's player draws, read from the root window: what
// the heads show, not what the window holds.
bool screenShowsLabel(PreviewVideoFrame* tile, int channel, int type, const QString& name)
{
    TileWindow win(tile);
    if (!win)
        return false;
    return labelReadBack(
        [&] {
            const QRect r = xPlace(win.window).rect;
            if (r.width() <= 0 || r.height() <= 0)
                return QImage();
            XImage* img = XGetImage(win.dpy, DefaultRootWindow(win.dpy), r.x(), r.y(), unsigned(r.width()),
                                    unsigned(r.height()), AllPlanes, ZPixmap);
            if (!img)
                return QImage();
            std::vector<uint32_t> px(size_t(r.width()) * size_t(r.height()));
            for (int y = 0; y < r.height(); ++y)
                for (int x = 0; x < r.width(); ++x)
                    px[size_t(y) * size_t(r.width()) + size_t(x)] = uint32_t(XGetPixel(img, x, y) & 0xFFFFFF);
            XDestroyImage(img);
            return tiletest::imageOf(px, r.width(), r.height());
        },
        channel, type, name);
}

// Waits until the simulator runs n live streams; its log when it does not.
bool running(zt_devsim::Device& sim, int n)
{
    if (sim.wait([&] { return sim.live_streams_running() == n; }, std::chrono::seconds(20)))
        return true;
    std::string log;
    for (const std::string& line : sim.live_log())
        log += line + "\n";
    ADD_FAILURE() << sim.live_streams_running() << " streams running, not " << n << "\n" << log;
    return false;
}

// Whether the simulator, after its log line from, was asked for the stream
// type of channel ch: an open of it, or a switch to it.
bool asked(zt_devsim::Device& sim, size_t from, int ch, int type)
{
    const std::string open = "live open ch=" + std::to_string(ch) + " ";
    const std::string openType = " type=" + std::to_string(type) + " ";
    const std::string sw = "live switch ch=" + std::to_string(ch) + " type=";
    const std::string swTo = "->" + std::to_string(type);
    std::string log;
    const bool seen = sim.wait(
        [&] {
            const std::vector<std::string> lines = sim.live_log();
            log.clear();
            for (size_t i = from; i < lines.size(); ++i) {
                const std::string& l = lines[i];
                log += l + "\n";
                if (l.rfind(open, 0) == 0 && l.find(openType) != std::string::npos)
                    return true;
                if (l.rfind(sw, 0) == 0 && l.size() >= swTo.size() &&
                    l.compare(l.size() - swTo.size(), swTo.size(), swTo) == 0)
                    return true;
            }
            return false;
        },
        std::chrono::seconds(20));
    if (!seen)
        ADD_FAILURE() << "no ask for type " << type << " of channel " << ch << " in:\n" << log;
    return seen;
}

QRect onScreen(QWidget* w)
{
    return QRect(w->mapToGlobal(QPoint(0, 0)), w->size());
}

// A page's stack holding a grid, inside a window standing in for the main
// window.
struct Page {
    QWidget window;
    QStackedWidget* stack = nullptr;
    ZTVideoScreen* grid = nullptr;
    explicit Page(const QRect& where, QScreen* on = nullptr)
    {
        auto* box = new QVBoxLayout(&window);
        stack = new QStackedWidget(&window);
        box->addWidget(stack);
        grid = new ZTVideoScreen(stack);
        stack->addWidget(grid);
        grid->setLayout(*ZTVideoScreenLayoutManager::instance()->getLayout(1));
        window.setGeometry(where);
        if (on) {
            window.winId();
            window.windowHandle()->setScreen(on);
            window.setGeometry(where);
        }
        window.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&window));
    }
    PreviewVideoFrame* tile(int i) const { return grid->videoList().value(i); }
    int tileOf(ztChannelData* c) const
    {
        for (int i = 0; i < grid->videoList().size(); ++i)
            if (ztgrid::channel(grid->videoList().at(i)) == c)
                return i;
        return -1;
    }
};

} // namespace

TEST(GridOnScreen, RunsOnTwoScreensOfItsOwn)
{
    if (qEnvironmentVariableIsSet(kChildVar))
        GTEST_SKIP() << "the child runs the video tests";
    // Heads of different sizes: what covers one tells which by its size,
    // and the larger second head alone shows the band past the first.
    zt_fake::XServer x({QSize(1024, 768), QSize(1280, 800)});
    ASSERT_TRUE(x.ok());
    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QString::fromLatin1(kChildVar), QStringLiteral("1"));
    env.insert(QStringLiteral("DISPLAY"), x.name());
    env.insert(QStringLiteral("ZT_TEST_QPA"), QStringLiteral("xcb"));
    env.insert(QStringLiteral("QT_XCB_GL_INTEGRATION"), QStringLiteral("none"));
    child.setProcessEnvironment(env);
    child.setProcessChannelMode(QProcess::ForwardedChannels);
    // The 64-stream check runs only when asked (ZT_TEST_GRID_64=1): under a
    // whole parallel suite the simulator's streams fall behind.
    const QString filter = qEnvironmentVariableIsSet("ZT_TEST_GRID_64")
                               ? QStringLiteral("--gtest_filter=GridVideo.*")
                               : QStringLiteral("--gtest_filter=GridVideo.*:-GridVideo.SixtyFourSubStreamsInOneGrid");
    child.start(QCoreApplication::applicationFilePath(), {filter});
    ASSERT_TRUE(child.waitForStarted());
    ASSERT_TRUE(child.waitForFinished(840000));
    EXPECT_EQ(child.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(child.exitCode(), 0) << "the video tests failed (their output is above)";
}

TEST(GridVideo, BindingMaximisingSwappingAndFullScreen)
{
    if (!qEnvironmentVariableIsSet(kChildVar))
        GTEST_SKIP() << "runs in the child of GridOnScreen";
    ASSERT_EQ(QGuiApplication::screens().size(), 2);
    zt_test::pin_gl_drivers();
    ZtSdkGuard::initAll();
    zt_devsim::DeviceConfig cfg;
    cfg.channels = 8;
    cfg.media = zt_devsim::MediaKind::H264;
    cfg.labelled_streams = true;
    zt_devsim::Device sim(cfg);
    tiletest::Rig rig;
    ASSERT_TRUE(rig.ok());
    DeviceIteminfo* d = rig.device(1, 8, QStringLiteral("127.0.0.1"), sim.port());
    ASSERT_TRUE(rig.online(d));
    for (int i = 0; i < 8; ++i)
        rig.setCaps(d, i, {});
    QList<ztChannelData*> ch;
    for (int i = 0; i < 8; ++i)
        ch << rig.channel(d, i);

    QScreen* secondScreen = QGuiApplication::screens().at(1);
    const QRect second = secondScreen->geometry();
    Page a(QRect(second.topLeft() + QPoint(40, 40), QSize(1000, 700)), secondScreen);
    ASSERT_EQ(a.window.windowHandle()->screen(), secondScreen);
    a.grid->openChannels(ch.mid(0, 3), -1, false);
    ASSERT_TRUE(running(sim, 3));
    ASSERT_TRUE(plays(a.tile(0))) << "tile 0 shows the test pattern";
    // Each tile shows its channel in the stream type the device was asked for.
    for (int i = 0; i < 3; ++i) {
        int type = -1;
        for (const zt_devsim::LiveOpen& o : sim.live_opens())
            if (o.channel == i)
                type = o.stream_type;
        EXPECT_TRUE(showsLabel(a.tile(a.tileOf(ch.at(i))), i, type, QStringLiteral("grid-tile-%1").arg(i)));
    }
    screenshot("grid-three");

    // Channel 0 bound to tile 3 of the same grid leaves tile 0.
    a.grid->setSelectedVideo(a.tile(3));
    a.grid->openChannel(ch.at(0));
    EXPECT_EQ(a.tileOf(ch.at(0)), 3);
    EXPECT_EQ(ztgrid::channel(a.tile(0)), nullptr);
    ASSERT_TRUE(running(sim, 3));
    // Double click maximises on the main stream, again restores the sub stream.
    size_t mark = sim.live_log().size();
    QTest::mouseClick(a.tile(3), Qt::LeftButton, Qt::NoModifier, QPoint(30, 30));
    QTest::mouseDClick(a.tile(3), Qt::LeftButton, Qt::NoModifier, QPoint(30, 30));
    EXPECT_TRUE(a.grid->isMaximised());
    EXPECT_TRUE(asked(sim, mark, 0, 0)) << "main stream";
    EXPECT_TRUE(showsLabel(a.tile(3), 0, 0, QStringLiteral("grid-maximised-main")));
    mark = sim.live_log().size();
    QTest::mouseClick(a.tile(3), Qt::LeftButton, Qt::NoModifier, QPoint(30, 30));
    QTest::mouseDClick(a.tile(3), Qt::LeftButton, Qt::NoModifier, QPoint(30, 30));
    EXPECT_FALSE(a.grid->isMaximised());
    EXPECT_TRUE(asked(sim, mark, 0, 1)) << "sub stream";
    EXPECT_TRUE(plays(a.tile(3)));
    EXPECT_TRUE(showsLabel(a.tile(3), 0, 1, QStringLiteral("grid-restored-sub")));

    // A real drag of tile 1 onto tile 2 swaps them and opens nothing.
    QTest::qWait(500);
    const size_t beforeDrag = sim.live_opens().size();
    PreviewVideoFrame* one = a.tile(1);
    PreviewVideoFrame* two = a.tile(2);
    ASSERT_TRUE(drag(onScreen(one).center(), onScreen(two).center()));
    ASSERT_TRUE(QTest::qWaitFor([&] { return a.tile(1) == two && a.tile(2) == one; }, 10000));
    QTest::qWait(500);
    EXPECT_EQ(sim.live_opens().size(), beforeDrag);
    EXPECT_EQ(sim.live_streams_running(), 3);

    // Another grid opening it keeps both playing (the process shares the
    // device's stream between the two views).
    // Clear of tile 3 of the first grid, whose picture is read again later.
    Page b(QRect(20, 20, 400, 300));
    b.grid->openChannels({ch.at(0)}, -1, false);
    EXPECT_EQ(b.tileOf(ch.at(0)), 0);
    EXPECT_EQ(a.tileOf(ch.at(0)), 3);
    EXPECT_TRUE(plays(b.tile(0)));
    EXPECT_TRUE(plays(a.tile(3)));
    ASSERT_TRUE(running(sim, 3));

    // Escape: full screen on the second screen, the window hidden meanwhile.
    const QRect first = QGuiApplication::screens().at(0)->geometry();
    ASSERT_NE(first.size(), second.size());
    const WId mainWindow = a.window.winId();
    EXPECT_TRUE(xPlace(mainWindow).viewable);
    a.grid->setFocus();
    a.grid->activateWindow();
    QTest::keyClick(a.grid, Qt::Key_Escape);
    ASSERT_TRUE(QTest::qWaitFor([&] { return a.grid->isFullScreenGrid() && a.grid->isVisible(); }, 10000));
    EXPECT_FALSE(a.window.isVisible());
    EXPECT_TRUE(QTest::qWaitFor([&] { return !xPlace(mainWindow).viewable; }, 5000))
        << "the X server no longer shows the main window";
    // The second head's size, not the first's or the primary's: the screen
    // that showed the grid is the one covered.
    EXPECT_TRUE(QTest::qWaitFor([&] { return a.grid->geometry() == second; }, 5000))
        << "covers the screen that showed the grid";
    EXPECT_EQ(a.grid->windowHandle()->screen(), secondScreen);
    EXPECT_TRUE(QTest::qWaitFor(
        [&] {
            const XPlace p = xPlace(a.grid->winId());
            return p.viewable && p.rect == second;
        },
        5000))
        << "the X server has the grid's window over the whole second head";
    // Video plays there: the tile's picture read back from the screen, in a
    // place only the second head shows.
    ASSERT_TRUE(plays(a.tile(3))) << "video plays full screen";
    EXPECT_TRUE(screenShowsLabel(a.tile(3), 0, 1, QStringLiteral("grid-full-screen-tile")));
    const QRect tileOnScreen = xPlace(ztgrid::video(a.tile(3))->videoScreen()->winId()).rect;
    EXPECT_TRUE(second.contains(tileOnScreen));
    EXPECT_FALSE(first.contains(tileOnScreen)) << "the tile reaches past the first head";
    const QImage full = screenshot("grid-full-screen", secondScreen);
    EXPECT_EQ(full.size(), second.size());

    // Escape on the close confirmation: nobody is logged out.
    clienttest::ModalAnswerer cancel([](Dialog_Base* frame, QWidget*) { QTest::keyClick(frame, Qt::Key_Escape); });
    a.grid->close();
    EXPECT_EQ(cancel.seen(), 1);
    EXPECT_EQ(cancel.titles().value(0), LoadStringFromID(108));
    EXPECT_TRUE(d->isOnlineDev());
    EXPECT_TRUE(a.grid->isVisible());

    QTest::keyClick(a.grid, Qt::Key_Escape);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !a.grid->isFullScreenGrid() && a.window.isVisible(); }, 10000));
    EXPECT_EQ(a.stack->currentWidget(), a.grid);
    EXPECT_TRUE(QTest::qWaitFor([&] { return xPlace(mainWindow).viewable; }, 5000));
    EXPECT_TRUE(showsLabel(a.tile(3), 0, 1, QStringLiteral("grid-full-screen-back")));
    EXPECT_EQ(sim.live_streams_running(), 3);
}

TEST(GridVideo, SixtyFourSubStreamsInOneGrid)
{
    if (!qEnvironmentVariableIsSet(kChildVar))
        GTEST_SKIP() << "runs in the child of GridOnScreen";
    zt_test::pin_gl_drivers();
    ZtSdkGuard::initAll();
    constexpr int kChannels = 64, kFps = 10;
    zt_devsim::DeviceConfig cfg;
    cfg.channels = kChannels;
    cfg.media = zt_devsim::MediaKind::H264;
    cfg.labelled_streams = true;
    // Small pictures and a low rate: 64 decoders share a loaded machine.
    cfg.width = cfg.sub_width = 192;
    cfg.height = cfg.sub_height = 108;
    cfg.fps = kFps;
    cfg.gop = kFps;
    zt_devsim::Device sim(cfg);
    tiletest::Rig rig;
    ASSERT_TRUE(rig.ok());
    DeviceIteminfo* d = rig.device(1, kChannels, QStringLiteral("127.0.0.1"), sim.port());
    ASSERT_TRUE(rig.online(d));
    QList<ztChannelData*> ch;
    for (int i = 0; i < kChannels; ++i) {
        rig.setCaps(d, i, {});
        ch << rig.channel(d, i);
        ch.last()->m_streamType = 1;
    }
    Page a(QRect(20, 20, 1240, 760));
    const int layout = ZTVideoScreenLayoutManager::instance()->indexForWindows(kChannels);
    ASSERT_GE(layout, 0);
    // The grid asks for the layout of 64 windows; the page answers as the
    // live page does. All 64 tiles show at once.
    QObject::connect(a.grid, &ZTVideoScreen::ChangeScreenLayoutRequest, a.grid, [&](int windows) {
        ZTVideoScreenLayoutManager* m = ZTVideoScreenLayoutManager::instance();
        a.grid->setLayout(*m->getLayout(m->indexForWindows(windows)));
    });
    a.grid->openChannels(ch, layout, true);
    ASSERT_EQ(a.grid->videoList().size(), kChannels);
    for (PreviewVideoFrame* tile : a.grid->videoList())
        EXPECT_TRUE(tile->isVisible());
    ASSERT_TRUE(sim.wait([&] { return sim.live_streams_running() == kChannels; }, std::chrono::seconds(120)))
        << sim.live_streams_running() << " of " << kChannels << " streams";
    for (const zt_devsim::LiveOpen& o : sim.live_opens())
        EXPECT_EQ(o.stream_type, 1) << "channel " << o.channel;
    // Every tile plays its own channel.
    for (int i = 0; i < kChannels; ++i) {
        SCOPED_TRACE(i);
        const int t = a.tileOf(ch.at(i));
        ASSERT_GE(t, 0);
        EXPECT_TRUE(ztgrid::video(a.tile(t))->isPlaying());
    }
    // Each tile's picture carries its own channel's label in the sub stream,
    // read back from the tile's window; every tile is read again until all
    // have shown theirs.
    {
        Display* dpy = XOpenDisplay(nullptr);
        ASSERT_NE(dpy, nullptr);
        std::map<int, tiletest::StreamLabel> last;
        std::set<int> left;
        for (int i = 0; i < kChannels; ++i)
            left.insert(i);
        (void)QTest::qWaitFor(
            [&] {
                for (auto it = left.begin(); it != left.end();) {
                    const int i = *it;
                    std::vector<uint32_t> px;
                    int w = 0, h = 0;
                    PreviewVideo* v = ztgrid::video(a.tile(a.tileOf(ch.at(i))));
                    if (zt_test::read_child(dpy, Window(v->videoScreen()->winId()), px, w, h))
                        last[i] = tiletest::readStreamLabel(tiletest::imageOf(px, w, h));
                    it = last[i] == tiletest::StreamLabel{i, 1} ? left.erase(it) : std::next(it);
                }
                return left.empty();
            },
            60000);
        for (int i : left)
            ADD_FAILURE() << "tile of channel " << i << " shows label ch " << last[i].channel << " type "
                          << last[i].streamType;
        XCloseDisplay(dpy);
    }
    screenshot("grid-sixty-four");

    // The simulator's count: over a few seconds every stream kept its pace
    // (a reader that falls behind stalls the device's sends) with no gap.
    std::map<int, size_t> before;
    for (const zt_devsim::LiveOpen& o : sim.live_opens())
        before[o.stream] = sim.sent_frames(o.stream).size();
    const auto start = std::chrono::steady_clock::now();
    QTest::qWait(5000);
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    for (const zt_devsim::LiveOpen& o : sim.live_opens()) {
        SCOPED_TRACE(o.channel);
        const std::vector<zt_devsim::SentFrame> sent = sim.sent_frames(o.stream);
        const double got = double(sent.size() - before[o.stream]);
        EXPECT_GE(got, 0.8 * kFps * seconds) << "frames sent in " << seconds << " s";
        for (size_t k = 1; k < sent.size(); ++k)
            ASSERT_EQ(sent[k].number, sent[k - 1].number + 1);
    }
    EXPECT_EQ(sim.live_streams_running(), kChannels);
    EXPECT_EQ(sim.live_opens().size(), size_t(kChannels)) << "no stream reopened";
}

TEST(GridVideo, ATourStepsTheLivePageThroughItsViewsAndStopAllEndsIt)
{
    if (!qEnvironmentVariableIsSet(kChildVar))
        GTEST_SKIP() << "runs in the child of GridOnScreen";
    zt_test::pin_gl_drivers();
    ZtSdkGuard::initAll();
    zt_devsim::DeviceConfig cfg;
    cfg.channels = 4;
    cfg.media = zt_devsim::MediaKind::H264;
    zt_devsim::Device sim(cfg);
    tiletest::Rig rig;
    ASSERT_TRUE(rig.ok());
    DeviceIteminfo* d = rig.device(1, 4, QStringLiteral("127.0.0.1"), sim.port());
    ASSERT_TRUE(rig.online(d));
    for (int i = 0; i < 4; ++i)
        rig.setCaps(d, i, {});
    zt_fake::FreshCruisePlans plans;
    auto* plan = new ZTCruisePlan;
    plan->Name = QStringLiteral("Round");
    ASSERT_TRUE(plans->addPlan(plan));
    // Two steps of a minute each (time-scaled): two channels, then one.
    const QList<QList<int>> steps{{0, 1}, {2}};
    for (int s = 0; s < steps.size(); ++s) {
        auto* view = new ZTView;
        view->ScreenIndex = s == 0 ? 1 : 0;
        view->Time = 60;
        for (int w = 0; w < steps.at(s).size(); ++w)
            view->Channels[w] = ViewChInfo{quint64(rig.channel(d, steps.at(s).at(w))->m_id), 1};
        plan->Views << view;
    }
    auto opensOf = [&](int ch) {
        int n = 0;
        for (const zt_devsim::LiveOpen& o : sim.live_opens())
            n += o.channel == ch;
        return n;
    };
    ZTPreview page(nullptr);
    page.resize(1280, 800);
    page.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&page));
    auto* box = page.findChild<QComboBox*>(QStringLiteral("m_pComSwitch"));
    ASSERT_TRUE(box);
    box->setCurrentIndex(box->findData(plan->ID));
    page.findChild<QAbstractButton*>(QStringLiteral("m_pBtnAutoSwitchScreen"))->click();
    ASSERT_TRUE(page.tourRunning());
    ASSERT_TRUE(running(sim, 2)) << "the first step opens its two channels";
    EXPECT_EQ(opensOf(2), 0);
    // The second step closes them and opens its own; then the tour wraps.
    EXPECT_TRUE(QTest::qWaitFor([&] { return opensOf(2) == 1 && sim.live_streams_running() == 1; }, 30000));
    EXPECT_EQ(page.curLayoutIndex(), 0);
    EXPECT_TRUE(QTest::qWaitFor([&] { return opensOf(0) == 2 && opensOf(1) == 2; }, 30000)) << "back to the first";
    ASSERT_TRUE(running(sim, 2));
    page.findChild<QAbstractButton*>(QStringLiteral("m_pBtnStopAll"))->click();
    EXPECT_FALSE(page.tourRunning());
    EXPECT_TRUE(running(sim, 0)) << "stop all closes every stream";
}
