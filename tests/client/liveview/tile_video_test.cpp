// The live tile against the simulator through the real backends and
// player, into the render child's native X window (run under xvfb-run -a):
// each tile shows its own channel's labelled pattern, the simulator saw one
// open of the tile's request, the record and alarm icons land in the
// corner, a playing tile moved into another top-level window goes on
// playing there without a new open, and what the device does on its side
// (a channel offline and back, an undecodable stream, a 4K picture, a
// relayed session at its limit) gives the tile's reaction; and the live
// page, left and shown again, pauses and reopens exactly its playing tiles.
#include "stream_label.h"
#include "tile_rig.h"

#include "deviceiteminfo.h"
#include "inprocess_test.h"
#include "previewvideo.h"
#include "previewvideoframe.h"
#include "grid_env.h"
#include "httpobj.h"
#include "local_database.h"
#include "previewptz.h"
#include "ptzcontrolwidget.h"
#include "ptzpushbutton.h"
#include "relay_server.h"
#include "ztchanneldata.h"
#include "ztdevbase.h"
#include "ztdevparamwrap.h"
#include "ztpreview.h"
#include "ztsdkguard.h"
#include "ztvideoscreen.h"
#include "ztaiscenescreen.h"
#include "ztscenepreview.h"
#include "ztvideoscreenlayout.h"
#include "model_servicelocator.h"
#include "previewvideotools.h"
#include "videocontrolbarmanager.h"
#include "ztappsettings.h"
#include "ztlocalmanualrecordfileinfotable.h"
#include "ztlocalrecordfileinfo.h"
#include "ztwindbase.h"
#include "deviceobjecthost.h"

#include "zt_devsim/devsim.h"
#include "zt_devsim/features.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QPushButton>
#include <QSlider>
#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QMouseEvent>
#include <QProcess>
#include <QImage>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSignalSpy>
#include <QTest>
#include <QWidget>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>


#include "x_window.h"

DeviceObjectHost* registryDeviceHost(); // the program's host of the device objects

namespace {

// The in-process main starts Qt on the X server the test runs on when its
// ctest entry asks for it (ZT_TEST_QPA=xcb, QT_XCB_GL_INTEGRATION=none: widgets
// only, no GL integration of Qt's own).
const bool g_onX = !qEnvironmentVariableIsEmpty("DISPLAY") && qEnvironmentVariable("ZT_TEST_QPA") == QLatin1String("xcb");

struct Rgb {
    int r = 0, g = 0, b = 0;
};

class TileVideo : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (!g_onX)
            GTEST_SKIP() << "needs an X display and ZT_TEST_QPA=xcb (run under xvfb-run -a)";
        zt_test::pin_gl_drivers();
        static bool once = [] {
            ZtSdkGuard::initAll();
            return true;
        }();
        (void)once;
        dpy = XOpenDisplay(nullptr);
        ASSERT_NE(dpy, nullptr);
        zt_devsim::DeviceConfig cfg;
        cfg.media = zt_devsim::MediaKind::H264;
        cfg.width = 640;
        cfg.height = 360;
        cfg.labelled_streams = true;
        sim = std::make_unique<zt_devsim::Device>(cfg);
        rig = std::make_unique<tiletest::Rig>();
        device = rig->device(1, 4, QStringLiteral("127.0.0.1"), sim->port());
        ASSERT_TRUE(rig->online(device, 30000));
        for (int i = 0; i < 4; ++i)
            rig->setCaps(device, i, {});
    }
    void TearDown() override
    {
        rig.reset();
        sim.reset();
        if (dpy)
            XCloseDisplay(dpy);
    }
    // The player's picture in the tile's native window.
    QImage picture(PreviewVideo* tile) { return picture(tile->videoScreen()->winId()); }
    // The player's picture in a native window's render child.
    QImage picture(WId window)
    {
        std::vector<uint32_t> px;
        int w = 0, h = 0;
        if (!zt_test::read_child(dpy, Window(window), px, w, h))
            return QImage();
        return tiletest::imageOf(px, w, h);
    }
    // Reads the picture back until check holds, for a while; saves it.
    bool shows(PreviewVideo* tile, const std::function<bool(const QImage&)>& check, const QString& name)
    {
        return shows([&] { return picture(tile); }, check, name);
    }
    bool shows(const std::function<QImage()>& grab, const std::function<bool(const QImage&)>& check,
               const QString& name)
    {
        QImage last;
        const bool ok = clienttest::waitFor(
            [&] {
                last = grab();
                return !last.isNull() && check(last);
            },
            20000);
        if (!last.isNull())
            last.save(clienttest::outputDir() + "/" + name + ".png");
        return ok;
    }
    // The tile's render child as it shows on the screen: the player's
    // picture while it draws, the surface's own fill otherwise.
    bool surfaceShows(PreviewVideo* tile, const std::function<bool(const QImage&)>& check, const QString& name)
    {
        QImage last;
        const bool ok = clienttest::waitFor(
            [&] {
                std::vector<uint32_t> px;
                int w = 0, h = 0;
                if (!zt_test::read_window(dpy, Window(tile->videoScreen()->winId()), px, w, h))
                    return false;
                last = tiletest::imageOf(px, w, h);
                return check(last);
            },
            20000);
        if (!last.isNull())
            last.save(clienttest::outputDir() + "/" + name + ".png");
        return ok;
    }
    // The idle fill over the whole surface.
    static bool idle(const QImage& i)
    {
        for (int y = 1; y < 8; ++y)
            for (int x = 1; x < 8; ++x)
                if (i.pixel(x * i.width() / 8, y * i.height() / 8) != qRgb(18, 27, 35))
                    return false;
        return true;
    }
    static bool is(QRgb c, bool r, bool g, bool b)
    {
        auto on = [](int v, bool want) { return want ? v > 170 : v < 90; };
        return on(qRed(c), r) && on(qGreen(c), g) && on(qBlue(c), b);
    }
    static bool pattern(const QImage& i)
    {
        const int w = i.width(), h = i.height();
        return is(i.pixel(w / 5, h / 5), true, false, false) && is(i.pixel(4 * w / 5, h / 5), false, true, false) &&
               is(i.pixel(w / 5, 4 * h / 5), false, false, true) && is(i.pixel(4 * w / 5, 4 * h / 5), true, true, true);
    }
    static bool reddish(QRgb c) { return qRed(c) > 150 && qGreen(c) < 110; }
    // The pattern labelled with channel and stream type.
    static std::function<bool(const QImage&)> labelled(int channel, int type)
    {
        return [=](const QImage& i) {
            return pattern(i) && tiletest::readStreamLabel(i) == tiletest::StreamLabel{channel, type};
        };
    }
    PreviewVideoFrame* open(QWidget* top, const QRect& where, int channel, int type)
    {
        PreviewVideoFrame* f = new PreviewVideoFrame(top, false);
        f->setGeometry(where);
        f->show();
        ztChannelData* ch = rig->channel(device, channel);
        ch->m_streamType = type;
        f->setChannel(ch, true);
        return f;
    }
    size_t logged(const std::string& prefix) const
    {
        const auto log = sim->live_log();
        return size_t(std::count_if(log.begin(), log.end(), [&](const std::string& l) { return l.rfind(prefix, 0) == 0; }));
    }

    Display* dpy = nullptr;
    std::unique_ptr<zt_devsim::Device> sim;
    std::unique_ptr<tiletest::Rig> rig;
    DeviceIteminfo* device = nullptr;
};

} // namespace

TEST_F(TileVideo, ShowsTheChannelsPatternWithOneOpen)
{
    QWidget top;
    top.resize(642, 362);
    PreviewVideoFrame* f = new PreviewVideoFrame(&top, false);
    f->setGeometry(0, 0, 642, 362);
    top.show();
    ztChannelData* ch = rig->channel(device, 2);
    ch->m_streamType = 1;
    f->setChannel(ch, true);
    PreviewVideo* tile = f->video();
    ASSERT_TRUE(tile->isPlaying());
    EXPECT_TRUE(tile->videoScreen()->m_bNativeVideo);
    EXPECT_EQ(tile->videoScreen()->paintEngine(), nullptr);
    EXPECT_TRUE(shows(tile, labelled(2, 1), "tile_pattern"));
    const auto opens = sim->live_opens();
    ASSERT_EQ(opens.size(), 1u);
    EXPECT_EQ(opens[0].channel, 2);
    EXPECT_EQ(opens[0].stream_type, 1);
    EXPECT_NE(opens[0].stream, 0);
    // "network frame arrieved" came back through the facade.
    EXPECT_TRUE(clienttest::waitFor([&] { return tile->m_bFirstFrame; }, 10000));

    // A stop: the idle surface again, the simulator's stream ends.
    f->stopPreview(true);
    EXPECT_FALSE(tile->videoScreen()->m_bNativeVideo);
    EXPECT_TRUE(sim->wait([&] { return sim->live_streams_running() == 0; }, std::chrono::seconds(10)));
}

TEST_F(TileVideo, RecordAndAlarmIconsInTheCorner)
{
    QWidget top;
    top.resize(642, 362);
    PreviewVideoFrame* f = new PreviewVideoFrame(&top, false);
    f->setGeometry(0, 0, 642, 362);
    top.show();
    ztChannelData* ch = rig->channel(device, 0);
    ch->m_streamType = 1;
    f->setChannel(ch, true);
    PreviewVideo* tile = f->video();
    ASSERT_TRUE(tile->isPlaying());
    ASSERT_TRUE(shows(tile, pattern, "tile_icons_before"));
    // The top right of the picture is the green quadrant: no icon there yet.
    const QRect alarm = PreviewVideo::alarmIconRect(tile->width(), tile->height());
    const QRect record = PreviewVideo::recordIconRect(tile->width(), tile->height(), alarm);
    const QImage before = picture(tile);
    EXPECT_FALSE(reddish(before.pixel(alarm.left() + 3, alarm.center().y())));
    EXPECT_FALSE(reddish(before.pixel(record.left() + 3, record.center().y())));

    // The device records the channel and a motion alarm starts on the tile.
    ch->m_nRecordState = 1;
    tile->updatePreviewPic(191, 1);
    tile->setShowOrHideLogo(false);
    // The icons' fill beside their white letters; the alarm icon lasts 60 s
    // over the time scale, so the alarm goes on starting while we look.
    const QPoint alarmFill(alarm.left() + 3, alarm.center().y());
    const QPoint recordFill(record.left() + 3, record.center().y());
    EXPECT_TRUE(shows(
        tile,
        [&](const QImage& i) {
            tile->updatePreviewPic(191, 1);
            return reddish(i.pixel(alarmFill)) && reddish(i.pixel(recordFill));
        },
        "tile_icons"));
    // The rest of the picture is the video's.
    EXPECT_TRUE(pattern(picture(tile)));
}

TEST_F(TileVideo, MovedIntoAnotherWindowItPlaysOnWithoutANewOpen)
{
    auto* first = new QWidget;
    first->resize(482, 272);
    PreviewVideoFrame* f = new PreviewVideoFrame(first, false);
    f->setGeometry(0, 0, 482, 272);
    first->show();
    ztChannelData* ch = rig->channel(device, 1);
    ch->m_streamType = 1;
    f->setChannel(ch, true);
    PreviewVideo* tile = f->video();
    ASSERT_TRUE(shows(tile, pattern, "tile_before_move"));
    const size_t opens = sim->live_opens().size();
    const WId before = tile->videoScreen()->winId();

    // A detached page window: the frame goes into another top-level window
    // and the first one closes.
    QWidget second;
    second.resize(642, 362);
    // Wholly on the screen: X reads back only what is on it.
    second.move(0, 0);
    f->setParent(&second);
    f->setGeometry(0, 0, 642, 362);
    second.show();
    f->show();
    delete first;
    EXPECT_TRUE(tile->isPlaying());
    const bool moved = shows(tile, [&](const QImage& i) { return i.width() >= 600 && pattern(i); }, "tile_after_move");
    const QImage seen = picture(tile);
    EXPECT_TRUE(moved) << "window " << before << " -> " << tile->videoScreen()->winId() << ", picture "
                       << seen.width() << "x" << seen.height();
    EXPECT_EQ(sim->live_opens().size(), opens);
    RecordProperty("window_id_changed", tile->videoScreen()->winId() != before ? "yes" : "no");
    f->stopPreview(true);
}

namespace {
// The X window's ancestor that is a child of the root, and whether that one
// is mapped.
Window topOf(Display* d, Window w, bool* mapped)
{
    Window root = 0, parent = 0, *kids = nullptr;
    unsigned int n = 0;
    Window cur = w;
    while (XQueryTree(d, cur, &root, &parent, &kids, &n)) {
        if (kids)
            XFree(kids);
        if (parent == root || !parent)
            break;
        cur = parent;
    }
    XWindowAttributes a;
    *mapped = XGetWindowAttributes(d, cur, &a) && a.map_state != IsUnmapped;
    return cur;
}
} // namespace

TEST_F(TileVideo, BeforeItsWindowIsShownTheVideoWindowStaysInsideItUnseen)
{
    // A page of a window not shown yet (the main window behind the start
    // splash): its tile starts its stream.
    QWidget window;
    window.resize(642, 362);
    PreviewVideoFrame* f = new PreviewVideoFrame(&window, false);
    f->setGeometry(0, 0, 642, 362);
    ztChannelData* ch = rig->channel(device, 3);
    ch->m_streamType = 1;
    f->setChannel(ch, true);
    PreviewVideo* tile = f->video();
    ASSERT_TRUE(tile->isPlaying());
    ASSERT_TRUE(clienttest::waitFor([&] { return tile->m_bFirstFrame; }, 20000));
    XSync(dpy, False);
    bool mapped = true;
    const Window top = topOf(dpy, Window(tile->videoScreen()->winId()), &mapped);
    EXPECT_EQ(top, Window(window.winId())) << "the video window is made inside its own window";
    EXPECT_FALSE(mapped) << "nothing of it is on the screen";
    // Shown, the window shows the picture the stream already brings.
    window.show();
    EXPECT_TRUE(shows(tile, labelled(3, 1), "tile_shown_late"));
    f->stopPreview(true);
}

TEST_F(TileVideo, APageThatPlaysBeforeItJoinsAWindowShowsNoVideoOnTheScreen)
{
    // The layout restore at start builds the live page and starts its tiles
    // before the page is put into the main window, which is not shown yet.
    auto* page = new QWidget;
    ZTWindBase::makeNativePage(page);
    page->resize(642, 362);
    PreviewVideoFrame* f = new PreviewVideoFrame(page, false);
    f->setGeometry(0, 0, 642, 362);
    f->show();
    ztChannelData* ch = rig->channel(device, 2);
    ch->m_streamType = 1;
    f->setChannel(ch, true);
    PreviewVideo* tile = f->video();
    ASSERT_TRUE(clienttest::waitFor([&] { return tile->m_bFirstFrame; }, 20000));
    QWidget window;
    window.resize(642, 362);
    page->setParent(&window);
    QCoreApplication::processEvents();
    XSync(dpy, False);
    bool mapped = true;
    const Window top = topOf(dpy, Window(tile->videoScreen()->winId()), &mapped);
    EXPECT_EQ(top, Window(window.winId())) << "the video window went into the page's new window";
    EXPECT_FALSE(mapped) << "the video is not on the bare screen";
    window.show();
    page->show();
    EXPECT_TRUE(shows(tile, labelled(2, 1), "tile_page_joined_window"));
    f->stopPreview(true);
}

TEST_F(TileVideo, DeviceRefusalsGiveTheirReactions)
{
    // Refusals of the simulator's channels, as its firmware words them.
    zt_devsim::Faults faults = sim->faults();
    faults.channel_open_results = {{0, 65}, {1, 68}, {2, 50}, {3, 99}};
    sim->set_faults(faults);
    struct Case {
        int channel;
        int message;  // pop-up text, 0 none
        bool stopped; // the frame stopped the tile and forgot its channel
        bool paused;  // stopped as video loss, still bound
    } cases[] = {
        {0, 135, true, false},
        {1, 220, true, false},
        {2, 184, true, false},
        {3, 0, false, true},
    };
    QWidget top;
    top.resize(1280, 360);
    top.show();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.channel);
        rig->popups().clear();
        PreviewVideoFrame* f = new PreviewVideoFrame(&top, false);
        f->setGeometry(320 * c.channel, 0, 320, 240);
        f->show();
        ztChannelData* ch = rig->channel(device, c.channel);
        ch->m_streamType = 1;
        f->setChannel(ch, true);
        PreviewVideo* tile = f->video();
        ASSERT_TRUE(clienttest::waitFor([&] { return !tile->isPlaying(); }, 20000));
        if (c.message) {
            EXPECT_TRUE(clienttest::waitFor([&] { return rig->popups().showedText(c.message); }, 5000));
        }
        EXPECT_EQ(f->m_pChannel == nullptr, c.stopped);
        EXPECT_EQ(tile->channel() == ch, c.paused);
        EXPECT_EQ(PreviewVideo::s_mainStreamNum, 0);
        const auto log = sim->live_log();
        const std::string want = "live open ch=" + std::to_string(c.channel) + " stream=0 type=1";
        EXPECT_TRUE(std::any_of(log.begin(), log.end(), [&](const std::string& l) { return l.rfind(want, 0) == 0; }))
            << want;
        f->stopPreview(true);
    }
}

TEST_F(TileVideo, SimulatorLogsOpenSwitchAndClose)
{
    QWidget top;
    top.resize(482, 272);
    PreviewVideoFrame* f = new PreviewVideoFrame(&top, false);
    f->setGeometry(0, 0, 482, 272);
    top.show();
    ztChannelData* ch = rig->channel(device, 1);
    ch->m_streamType = 1;
    f->setChannel(ch, true);
    PreviewVideo* tile = f->video();
    ASSERT_TRUE(shows(tile, pattern, "tile_before_switch"));
    tile->setStreamType(0);
    EXPECT_EQ(PreviewVideo::s_mainStreamNum, 1);
    EXPECT_EQ(ch->m_streamType, 0);
    auto logged = [&](const std::string& prefix) {
        const auto log = sim->live_log();
        return std::count_if(log.begin(), log.end(), [&](const std::string& l) { return l.rfind(prefix, 0) == 0; });
    };
    EXPECT_TRUE(sim->wait([&] { return logged("live open ch=1 stream=2 type=0") == 1; }, std::chrono::seconds(15)));
    EXPECT_EQ(logged("live switch ch=1 type=1->0"), 1);
    EXPECT_TRUE(shows(tile, pattern, "tile_after_switch"));
    f->stopPreview(true);
    EXPECT_EQ(PreviewVideo::s_mainStreamNum, 0);
    EXPECT_TRUE(sim->wait([&] { return logged("live close stream=2 ch=1") == 1; }, std::chrono::seconds(15)));
    EXPECT_EQ(logged("live close stream=1 ch=1"), 1);
    EXPECT_EQ(logged("live open"), 2);
}

TEST_F(TileVideo, ARunningSessionTakesANewViewWithoutReopening)
{
    // What a tile does when its native window is made again: the player of
    // the running session draws into the new window, the stream goes on.
    QWidget top;
    top.resize(482, 272);
    PreviewVideoFrame* f = new PreviewVideoFrame(&top, false);
    f->setGeometry(0, 0, 482, 272);
    top.show();
    ztChannelData* ch = rig->channel(device, 3);
    ch->m_streamType = 1;
    f->setChannel(ch, true);
    PreviewVideo* tile = f->video();
    ASSERT_TRUE(shows(tile, pattern, "tile_before_new_view"));
    const size_t opens = sim->live_opens().size();
    const Window other = zt_test::open_test_window(dpy, 400, 240);
    ASSERT_EQ(tile->m_pDev->setPreviewView(tile->session(), reinterpret_cast<void*>(other)), 0);
    std::string seen;
    EXPECT_TRUE(zt_test::test_pattern_shown(dpy, other, seen)) << seen;
    EXPECT_EQ(sim->live_opens().size(), opens);
    EXPECT_TRUE(tile->isPlaying());
    // A session that is gone, or no view: nothing happens.
    EXPECT_EQ(tile->m_pDev->setPreviewView(nullptr, reinterpret_cast<void*>(other)), 0);
    f->stopPreview(true);
    XDestroyWindow(dpy, other);
    XSync(dpy, False);
}

TEST_F(TileVideo, EachTileShowsItsOwnChannelAndStream)
{
    QWidget top;
    top.resize(1284, 362);
    top.show();
    struct Case {
        int channel, type;
        QRect where;
    } cases[] = {
        {0, 0, QRect(0, 0, 642, 362)},
        {1, 1, QRect(642, 0, 320, 180)},
        {3, 1, QRect(962, 0, 320, 180)},
    };
    QList<PreviewVideoFrame*> frames;
    for (const Case& c : cases)
        frames << open(&top, c.where, c.channel, c.type);
    for (int i = 0; i < int(std::size(cases)); ++i) {
        SCOPED_TRACE(cases[i].channel);
        const QString name = QStringLiteral("tile_label_ch%1").arg(cases[i].channel);
        EXPECT_TRUE(shows(frames[i]->video(), labelled(cases[i].channel, cases[i].type), name));
    }
    EXPECT_EQ(sim->live_opens().size(), std::size(cases));
    for (PreviewVideoFrame* f : frames)
        f->stopPreview(true);
}

TEST_F(TileVideo, ChannelOfflineOnTheDevicePausesAndOnlineResumes)
{
    QWidget top;
    top.resize(482, 272);
    top.show();
    PreviewVideoFrame* f = open(&top, QRect(0, 0, 482, 272), 1, 1);
    PreviewVideo* tile = f->video();
    ztChannelData* ch = rig->channel(device, 1);
    ASSERT_TRUE(shows(tile, labelled(1, 1), "tile_before_offline"));

    // The device's status report: the camera of channel 1 is gone.
    ASSERT_EQ(sim->set_channel_online(1, false), 1);
    // Video loss after the channel's short delay: paused, still bound, the
    // stream closed on the device, the plain surface where the video was.
    EXPECT_TRUE(clienttest::waitFor([&] { return !tile->isPlaying(); }, 20000));
    EXPECT_EQ(tile->channel(), ch);
    EXPECT_EQ(f->m_pChannel, ch);
    EXPECT_EQ(ch->m_nPreviewStatus, 3);
    EXPECT_TRUE(sim->wait([&] { return sim->live_streams_running() == 0; }, std::chrono::seconds(15)));
    EXPECT_TRUE(surfaceShows(tile, idle, "tile_offline"));

    // Back: the tile opens the stream again by itself.
    ASSERT_EQ(sim->set_channel_online(1, true), 1);
    EXPECT_TRUE(clienttest::waitFor([&] { return tile->isPlaying(); }, 20000));
    EXPECT_TRUE(shows(tile, labelled(1, 1), "tile_back_online"));
    EXPECT_TRUE(surfaceShows(tile, labelled(1, 1), "tile_back_online_surface"));
    EXPECT_EQ(logged("live open ch=1 "), 2u);
    EXPECT_EQ(ch->m_nPreviewStatus, 2);
    f->stopPreview(true);
}

TEST_F(TileVideo, UndecodableStreamShowsNoPictureAndLeavesOthersPlaying)
{
    zt_devsim::Faults faults = sim->faults();
    faults.undecodable_channels = {2};
    sim->set_faults(faults);
    QWidget top;
    top.resize(964, 272);
    top.show();
    PreviewVideoFrame* bad = open(&top, QRect(0, 0, 482, 272), 2, 1);
    PreviewVideoFrame* good = open(&top, QRect(482, 0, 482, 272), 0, 1);
    EXPECT_TRUE(shows(good->video(), labelled(0, 1), "tile_next_to_undecodable"));
    // Two seconds of the bad stream's frames reached the player.
    int badStream = 0;
    for (const auto& o : sim->live_opens())
        if (o.channel == 2)
            badStream = o.stream;
    ASSERT_NE(badStream, 0);
    EXPECT_TRUE(sim->wait([&] { return sim->sent_frames(badStream).size() >= 50; }, std::chrono::seconds(20)));
    EXPECT_TRUE(bad->video()->isPlaying());
    EXPECT_EQ(bad->video()->channel(), rig->channel(device, 2));
    EXPECT_FALSE(pattern(picture(bad->video())));
    EXPECT_EQ(rig->popups().count(), 0);
    // Read back for a while, as above: a single grab failed on a loaded
    // machine.
    EXPECT_TRUE(shows(good->video(), pattern, "tile_still_next_to_undecodable"));
    EXPECT_TRUE(good->video()->isPlaying());
    bad->stopPreview(true);
    good->stopPreview(true);
}

TEST_F(TileVideo, AFourKPictureAsksTheFrameForTheFourKRule)
{
    zt_devsim::DeviceConfig cfg;
    cfg.media = zt_devsim::MediaKind::H264;
    cfg.channels = 2;
    cfg.uhd_channel = 1;
    // Few 4K pictures a second: the encoder makes them once, the decoder
    // keeps up on a loaded machine.
    cfg.fps = 5;
    cfg.gop = 5;
    zt_devsim::Device uhd(cfg);
    DeviceIteminfo* d = rig->device(2, 2, QStringLiteral("127.0.0.1"), uhd.port());
    ASSERT_TRUE(rig->online(d, 30000));
    for (int i = 0; i < 2; ++i)
        rig->setCaps(d, i, {});
    QWidget top;
    top.resize(964, 272);
    top.show();
    struct Case {
        int channel;
        bool asks;
    } cases[] = {{0, false}, {1, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.channel);
        PreviewVideoFrame* f = new PreviewVideoFrame(&top, false);
        f->setGeometry(482 * c.channel, 0, 482, 272);
        f->show();
        QSignalSpy asked(f, &PreviewVideoFrame::switchCh4kResolutionreq);
        ztChannelData* ch = rig->channel(d, c.channel);
        ch->m_streamType = 1;
        f->setChannel(ch, true);
        EXPECT_TRUE(clienttest::waitFor([&] { return f->video()->m_bFirstFrame; }, 30000));
        if (c.asks)
            EXPECT_TRUE(clienttest::waitFor([&] { return asked.count() >= 1; }, 20000));
        else
            EXPECT_FALSE(clienttest::waitFor([&] { return asked.count() > 0; }, 1500));
        EXPECT_TRUE(f->video()->isPlaying());
        f->stopPreview(true);
    }
}


TEST_F(TileVideo, RelayedSessionEndsAtTheRelayLimitADirectOneRunsOn)
{
    zt_fake::RelayServer relay(QStringLiteral("ZTV1234567890"), sim->port());
    ASSERT_TRUE(relay.listening());
    DeviceIteminfo* relayed = rig->p2pDevice(2, 4, QStringLiteral("ZTV1234567890"));
    ASSERT_TRUE(rig->online(relayed, 30000));
    EXPECT_EQ(relayed->m_RelayMode, 1) << "the server reported relay mode";
    rig->setCaps(relayed, 0, {});

    QWidget top;
    top.resize(964, 272);
    top.show();
    PreviewVideoFrame* fr = new PreviewVideoFrame(&top, false);
    fr->setGeometry(0, 0, 482, 272);
    fr->show();
    ztChannelData* ch = rig->channel(relayed, 0);
    ch->m_streamType = 1;
    fr->setChannel(ch, true);
    PreviewVideoFrame* fd = open(&top, QRect(482, 0, 482, 272), 1, 1);
    ASSERT_TRUE(fr->video()->isPlaying() && fd->video()->isPlaying());
    EXPECT_TRUE(fr->video()->m_relayTimer->isActive());
    EXPECT_FALSE(fd->video()->m_relayTimer->isActive());
    EXPECT_TRUE(shows(fr->video(), labelled(0, 1), "tile_relayed"));
    EXPECT_TRUE(shows(fd->video(), labelled(1, 1), "tile_direct"));
    // The relay limit over the test's time scale.
    ASSERT_TRUE(clienttest::waitFor([&] { return !fr->video()->isPlaying(); }, 90000));
    EXPECT_TRUE(rig->popups().showedText(996));
    EXPECT_EQ(fr->m_pChannel, nullptr);
    EXPECT_TRUE(sim->wait([&] { return logged("live close") == 1; }, std::chrono::seconds(15)));
    EXPECT_TRUE(fd->video()->isPlaying());
    EXPECT_TRUE(shows(fd->video(), labelled(1, 1), "tile_direct_after_limit"));
    EXPECT_EQ(sim->live_streams_running(), 1);
    fd->stopPreview(true);
}

// Leaving the live tab pauses the tiles that play (the device sees their
// streams close) and leaves a tile already paused alone; coming back reopens
// exactly the paused ones.
// A people-counting tile on a page turned away decodes nothing; turned to
// again it shows its channel's present picture, not the one it had when the
// page was left (nor black for good: its next key frame is not waited for).
TEST_F(TileVideo, ASceneTileTurnedToAgainShowsItsChannelsPresentPicture)
{
    ztAISceneScreen grid(nullptr);
    grid.resize(480, 320);
    grid.show();
    grid.setChannelVideo({rig->channel(device, 0), rig->channel(device, 1)});
    // One tile a page (a layout change opens and closes no stream).
    ZTVideoScreenLayoutManager* layouts = ZTVideoScreenLayoutManager::instance();
    grid.setLayout(*layouts->getLayout(layouts->indexForWindows(1)));
    ASSERT_GE(grid.tiles().size(), 2);
    ztScenePreview* first = grid.tiles().at(0);
    ASSERT_TRUE(first->isStreaming());
    // The picture in the tile, without the black bands of its aspect.
    auto shot = [&](ztScenePreview* tile) {
        const QImage all = picture(tile->videoArea()->winId());
        auto blackRow = [&](int y) {
            for (int x = 0; x < all.width(); x += 4)
                if ((all.pixel(x, y) & 0xFFFFFF) > 0x101010)
                    return false;
            return true;
        };
        int top = 0, bottom = all.height();
        while (top < bottom && blackRow(top))
            ++top;
        while (bottom > top && blackRow(bottom - 1))
            --bottom;
        return all.isNull() ? all : all.copy(0, top, all.width(), bottom - top);
    };
    auto showsUntil = [&](ztScenePreview* tile, const std::function<bool(const QImage&)>& check, const QString& name) {
        return shows([&] { return shot(tile); }, check, name);
    };
    // A channel's sub stream: its pattern, and its label but for the first
    // cell, where the tile's channel name stands over the picture.
    auto subStreamOf = [](int channel) {
        return [channel](const QImage& i) {
            if (!pattern(i))
                return false;
            unsigned bits = 0;
            for (int k = 1; k < 12; ++k) {
                const QRgb c = i.pixel((2 * k + 1) * i.width() / 24, i.height() / 16);
                const int lum = (qRed(c) + qGreen(c) + qBlue(c)) / 3;
                if (lum > 90 && lum < 170)
                    return false;
                bits = (bits << 1) | (lum >= 170 ? 1u : 0u);
            }
            return bits == ((unsigned(channel) << 2 | 1u) << 1); // channel, type 1, the black marker
        };
    };
    const auto channel0 = subStreamOf(0);
    ASSERT_TRUE(showsUntil(first, channel0, QStringLiteral("scene_tile_before")));
    const QImage before = shot(first);

    grid.nextScreenPage();
    ASSERT_FALSE(first->isVisible());
    ASSERT_TRUE(grid.tiles().at(1)->isVisible());
    ASSERT_TRUE(showsUntil(grid.tiles().at(1), subStreamOf(1), QStringLiteral("scene_tile_other_page")));
    // Long enough for the simulator's next key frame: the kept frames start there.
    QTest::qWait(2500);
    EXPECT_TRUE(first->isStreaming()) << "turning pages closes no stream";

    grid.lastScreenPage();
    ASSERT_TRUE(first->isVisible());
    EXPECT_TRUE(showsUntil(first, [&](const QImage& i) { return channel0(i) && i != before; },
                           QStringLiteral("scene_tile_turned_to")));
}

TEST_F(TileVideo, LeavingTheLivePagePausesThePlayingTilesAndComingBackReopensThem)
{
    ZTPreview page(nullptr);
    page.resize(1280, 720);
    page.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&page));
    const QList<PreviewVideoFrame*>& tiles = page.videoScreen()->videoList();
    auto closes = [&](int ch) {
        const std::string field = " ch=" + std::to_string(ch) + " ";
        size_t n = 0;
        for (const std::string& l : sim->live_log())
            n += l.rfind("live close ", 0) == 0 && (l + " ").find(field) != std::string::npos;
        return n;
    };
    ASSERT_GE(tiles.size(), 3);
    for (int i = 0; i < 3; ++i) {
        ztChannelData* ch = rig->channel(device, i);
        ch->m_streamType = 1;
        tiles.at(i)->setChannel(ch, true);
    }
    auto playing = [&] {
        QList<int> out;
        for (int i = 0; i < tiles.size(); ++i)
            if (tiles.at(i)->video() && tiles.at(i)->video()->isPlaying())
                out << i;
        return out;
    };
    ASSERT_TRUE(clienttest::waitFor([&] { return playing() == QList<int>({0, 1, 2}); }, 30000));
    ASSERT_TRUE(sim->wait([&] { return sim->live_streams_running() == 3; }, std::chrono::seconds(30)));
    // Tile 2 stops as on a video loss: bound, not playing.
    tiles.at(2)->video()->pausePlayer();
    auto simLog = [&] {
        std::string text;
        for (const std::string& l : sim->live_log())
            text += l + "\n";
        return text;
    };
    ASSERT_TRUE(sim->wait([&] { return closes(2) == 1; }, std::chrono::seconds(20))) << simLog();
    ASSERT_TRUE(sim->wait([&] { return sim->live_streams_running() == 2; }, std::chrono::seconds(20)));
    const size_t opensBefore = logged("live open");

    page.openOrClosePreviewForPageChange(true);
    EXPECT_TRUE(sim->wait([&] { return sim->live_streams_running() == 0; }, std::chrono::seconds(20)));
    EXPECT_EQ(closes(0), 1u);
    EXPECT_EQ(closes(1), 1u);
    EXPECT_EQ(closes(2), 1u) << "the paused tile is not closed again";
    EXPECT_TRUE(playing().isEmpty());
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(tiles.at(i)->channel(), rig->channel(device, i)) << "tile " << i << " keeps its channel";

    page.openOrClosePreviewForPageChange(false);
    EXPECT_TRUE(clienttest::waitFor([&] { return playing() == QList<int>({0, 1}); }, 30000));
    EXPECT_TRUE(sim->wait([&] { return sim->live_streams_running() == 2; }, std::chrono::seconds(20)));
    EXPECT_TRUE(sim->wait([&] { return logged("live open") == opensBefore + 2; }, std::chrono::seconds(20)));
    EXPECT_EQ(logged("live open ch=0 "), 2u);
    EXPECT_EQ(logged("live open ch=1 "), 2u);
    EXPECT_EQ(logged("live open ch=2 "), 1u) << "the tile paused before stays paused";
    EXPECT_TRUE(shows(tiles.at(0)->video(), labelled(0, 1), "live_page_back_tile0"));
    page.grab().save(clienttest::outputDir() + "/live_page_back.png");
}

namespace {

QString probeVideo(const QString& file)
{
    QProcess probe;
    probe.start("ffprobe", {"-v", "error", "-select_streams", "v:0", "-show_entries", "stream=codec_name,width,height",
                            "-of", "csv=p=0", file});
    if (!probe.waitForFinished(30000))
        return QString();
    return QString::fromUtf8(probe.readAllStandardOutput()).trimmed();
}

QStringList filesBelow(const QString& root, const QString& pattern)
{
    QStringList out;
    QDirIterator it(root, {pattern}, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext())
        out << it.next();
    return out;
}

} // namespace

TEST_F(TileVideo, TheTilesSnapshotAndRecordingAreRealFilesWithTheirIndexRow)
{
    QWidget top;
    top.resize(642, 362);
    PreviewVideoFrame* f = new PreviewVideoFrame(&top, false);
    f->setGeometry(0, 0, 642, 362);
    top.show();
    ztChannelData* ch = rig->channel(device, 1);
    ch->m_streamType = 0;
    f->setChannel(ch, true);
    PreviewVideo* tile = f->video();
    ASSERT_TRUE(tile->isPlaying());
    ASSERT_TRUE(shows(tile, labelled(1, 0), "tile_tools_playing"));
    ASSERT_TRUE(PreviewVideoTools::s_tools);
    ZTAppSettings* settings = Model_ServiceLocator::getSettings();
    ASSERT_TRUE(settings);

    // The snapshot: a PNG of the stream's size in the live snapshot folder.
    const QString captures = settings->getCapturePath();
    const int before = filesBelow(captures, "*.png").size();
    PreviewVideoTools::s_tools->capture(tile);
    ASSERT_TRUE(clienttest::waitFor([&] { return filesBelow(captures, "*.png").size() > before; }, 20000));
    QString shot;
    for (const QString& file : filesBelow(captures, "*.png"))
        if (file.contains("/Manual Capture/") && QFileInfo(file).fileName().startsWith(QString::number(ch->m_id) + "_0_"))
            shot = file;
    ASSERT_FALSE(shot.isEmpty());
    ASSERT_TRUE(clienttest::waitFor([&] { return QFileInfo(shot).size() > 0; }, 20000));
    EXPECT_EQ(probeVideo(shot), "png,640,360");
    QFile::copy(shot, clienttest::outputDir() + "/tile_snapshot.png");

    // A short recording: the file plays, its index row holds the times.
    zt_fake::LocalDatabase local(clienttest::appDir());
    ASSERT_TRUE(local.ok());
    ZTLocalManualRecordFileInfoTable* table = Model_ServiceLocator::getManualRecordFile();
    ASSERT_TRUE(table);
    const QDateTime started = QDateTime::currentDateTime().addSecs(-2);
    PreviewVideoTools::s_tools->record(tile);
    ASSERT_TRUE(tile->m_bRecording);
    const QString file = tile->m_strRecordFile;
    EXPECT_TRUE(file.contains("/Manual Record/")) << file.toStdString();
    EXPECT_TRUE(file.endsWith(".mp4")) << file.toStdString();
    ASSERT_TRUE(clienttest::waitFor([&] { return QFileInfo(file).size() > 20000; }, 30000));
    QTest::qWait(1500);
    PreviewVideoTools::s_tools->record(tile);
    EXPECT_FALSE(tile->m_bRecording);
    EXPECT_FALSE(table->pendingRecords.contains(quint64(ch->m_id))) << "written as it stops";
    EXPECT_EQ(probeVideo(file), "h264,640,360");
    // The row as the index keeps it, read by the database tool.
    QString row;
    ASSERT_TRUE(clienttest::waitFor(
        [&] {
            row = local.sqlite3(QStringLiteral("SELECT filePath, StartTime, EndTime FROM TLocalManualRecordFileInfo "
                                               "WHERE ChannelId = %1;")
                                    .arg(ch->m_id))
                      .trimmed();
            return !row.isEmpty();
        },
        20000));
    const QStringList columns = row.split('|');
    ASSERT_EQ(columns.size(), 3) << row.toStdString();
    EXPECT_EQ(columns.at(0), file);
    const QDateTime start = ZTLocalRecordFileInfo::timeFromText(columns.at(1));
    const QDateTime end = ZTLocalRecordFileInfo::timeFromText(columns.at(2));
    ASSERT_TRUE(start.isValid() && end.isValid()) << row.toStdString();
    EXPECT_GE(start, started);
    EXPECT_GE(end, start.addSecs(1));
}

// The recorder stops answering parameter queries and is logged out right
// after a recording stops: the client wrote the file, so the row has both
// ends from the computer's clock at once, asks the device nothing and the
// logout returns at once (ASan).
TEST_F(TileVideo, ARecordingsRowIsDatedByTheComputerAndOutlivesTheLogout)
{
    QWidget top;
    top.resize(642, 362);
    PreviewVideoFrame* f = new PreviewVideoFrame(&top, false);
    f->setGeometry(0, 0, 642, 362);
    top.show();
    ztChannelData* ch = rig->channel(device, 1);
    ch->m_streamType = 0;
    f->setChannel(ch, true);
    PreviewVideo* tile = f->video();
    ASSERT_TRUE(tile->isPlaying());
    ASSERT_TRUE(PreviewVideoTools::s_tools);
    zt_fake::LocalDatabase local(clienttest::appDir());
    ASSERT_TRUE(local.ok());
    ZTLocalManualRecordFileInfoTable* table = Model_ServiceLocator::getManualRecordFile();
    ASSERT_TRUE(table);
    const QDateTime before = QDateTime::currentDateTime().addSecs(-1);
    QElapsedTimer recording;
    recording.start();
    PreviewVideoTools::s_tools->record(tile);
    ASSERT_TRUE(tile->m_bRecording);
    const QString file = tile->m_strRecordFile;
    // Rows keep whole seconds: past one, its end is a later second than its
    // start (the first key frame alone can fill the file within a second).
    ASSERT_TRUE(clienttest::waitFor([&] { return QFileInfo(file).size() > 20000 && recording.elapsed() > 1100; },
                                    30000));
    zt_devsim::Faults faults = sim->faults();
    faults.params_silent = true;
    sim->set_faults(faults);
    PreviewVideoTools::s_tools->record(tile);
    EXPECT_FALSE(tile->m_bRecording);
    const QDateTime after = QDateTime::currentDateTime().addSecs(1);
    EXPECT_FALSE(table->pendingRecords.contains(quint64(ch->m_id))) << "nothing waits for the device";
    QElapsedTimer clock;
    clock.start();
    device->logout();
    EXPECT_LT(clock.elapsed(), 3000) << "the logout waited";
    ASSERT_TRUE(clienttest::waitFor([] { return devBase::heldAfterDestroy() == 0; }, 20000));
    const QStringList row = local.sqlite3(QStringLiteral("SELECT filePath, StartTime, EndTime FROM "
                                                         "TLocalManualRecordFileInfo WHERE ChannelId = %1;")
                                              .arg(ch->m_id))
                                .trimmed()
                                .split('|');
    ASSERT_EQ(row.size(), 3) << row.join('|').toStdString();
    EXPECT_EQ(row.at(0), file);
    const QDateTime start = ZTLocalRecordFileInfo::timeFromText(row.at(1));
    const QDateTime end = ZTLocalRecordFileInfo::timeFromText(row.at(2));
    EXPECT_GE(start, before) << row.join('|').toStdString();
    EXPECT_LE(end, after) << row.join('|').toStdString();
    EXPECT_LT(start, end);
}

TEST_F(TileVideo, DigitalZoomNarrowsTheAreaOfThePicture)
{
    QWidget top;
    top.resize(642, 362);
    PreviewVideoFrame* f = new PreviewVideoFrame(&top, false);
    f->setGeometry(0, 0, 642, 362);
    top.show();
    ztChannelData* ch = rig->channel(device, 0);
    ch->m_streamType = 0;
    f->setChannel(ch, true);
    PreviewVideo* tile = f->video();
    ASSERT_TRUE(shows(tile, pattern, "tile_zoom_before"));
    VideoScreen* screen = tile->videoScreen();
    const int W = screen->width(), H = screen->height();
    ASSERT_TRUE(VideoControlBarManager::s_zoom);
    VideoControlBarManager::s_zoom(tile);
    ASSERT_TRUE(tile->m_bZoom);
    auto mouse = [screen](QEvent::Type type, QPoint at) {
        QMouseEvent e(type, at, type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton,
                      type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(screen, &e);
    };
    auto drag = [&](QPoint from, QPoint to) {
        mouse(QEvent::MouseButtonPress, from);
        mouse(QEvent::MouseMove, to);
        mouse(QEvent::MouseButtonRelease, to);
        QTest::qWait(350); // not taken for a double click
    };
    // The lower right quarter: the white quadrant fills the tile.
    drag(QPoint(W / 2 + 2, H / 2 + 2), QPoint(W - 2, H - 2));
    EXPECT_EQ(tile->m_RectLastZoom, QRect(QPoint(W / 2 + 2, H / 2 + 2), QPoint(W - 3, H - 3)));
    // (the picture as the player shows the area, for a person to look at)
    QTest::qWait(500);
    picture(tile).save(clienttest::outputDir() + "/tile_zoomed.png");
    // A drag inside the zoomed picture narrows the current area.
    const QRect first = tile->m_RectLastZoom;
    drag(QPoint(0, 0), QPoint(W / 2, H / 2));
    EXPECT_EQ(tile->m_RectLastZoom.topLeft(), first.topLeft());
    EXPECT_NEAR(tile->m_RectLastZoom.width(), first.width() / 2, 2);
    // Too small: the area stays.
    const QRect second = tile->m_RectLastZoom;
    drag(QPoint(10, 10), QPoint(16, 16));
    EXPECT_EQ(tile->m_RectLastZoom, second);
    // A click resets to the whole picture.
    mouse(QEvent::MouseButtonPress, QPoint(50, 50));
    mouse(QEvent::MouseButtonRelease, QPoint(50, 50));
    EXPECT_TRUE(tile->m_RectLastZoom.isNull());
    EXPECT_TRUE(shows(tile, pattern, "tile_zoom_reset"));
    VideoControlBarManager::s_zoom(tile);
    EXPECT_FALSE(tile->m_bZoom);
}

TEST_F(TileVideo, TheDiscOfTheLivePageSteersTheSimulatorsCamera)
{
    // Channel 1 of the recorder has PTZ (ability bit 10).
    ASSERT_TRUE(device->m_pParamWrap && device->m_pParamWrap->m_chnStatus.size() > 1);
    device->m_pParamWrap->m_chnStatus.at(1)->abilityBits |= 1u << 10;
    gridtest::Page p;
    PreviewVideoFrame* tile = p.grid()->videoList().at(0);
    ztChannelData* ch = rig->channel(device, 1);
    ch->m_streamType = 1;
    tile->setChannel(ch, true);
    p.grid()->setSelectedVideo(tile);
    // The side panel's PTZ tab, as the operator opens it.
    p.find<QAbstractButton>("m_pBtnPTZ")->click();
    auto* full = p.find<PTZControlWidget>("m_pPtzControl");
    ASSERT_TRUE(full);
    auto* disc = qobject_cast<PTZPushButton*>(full->formWidget("PtzDisc"));
    ASSERT_TRUE(disc);
    ASSERT_TRUE(clienttest::waitFor([&] { return disc->isVisible(); }, 5000));
    ASSERT_TRUE(disc->isEnabled());
    ASSERT_EQ(p.grid()->curVideo(), tile);
    QSignalSpy commands(full, &PTZControlWidget::ptzNormalCtrl);
    const QPoint up(72, 12); // 60 pixels above the centre
    // Held and released on "up", then released outside the ring.
    auto mouse = [disc](QEvent::Type type, QPoint at) {
        QMouseEvent e(type, at, Qt::LeftButton, type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton,
                      Qt::NoModifier);
        QCoreApplication::sendEvent(disc, &e);
    };
    for (const QPoint release : {up, QPoint(2, 2)}) {
        mouse(QEvent::MouseButtonPress, up);
        mouse(QEvent::MouseButtonRelease, release);
    }
    ASSERT_EQ(commands.size(), 4);
    ASSERT_TRUE(clienttest::waitFor([&] { return sim->features().ptz_commands().size() >= 4; }, 20000))
        << p.page->ptzPendingCalls() << " calls pending";
    const auto received = sim->features().ptz_commands();
    ASSERT_EQ(received.size(), 4u);
    for (size_t i = 0; i < received.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(received[i].code, 1) << "up";
        EXPECT_EQ(received[i].channel, 1u);
        EXPECT_EQ(received[i].arg1 != 0, i % 2 == 1) << "start, stop, start, stop";
    }
    // A click through the window system: one start, one stop.
    QTest::mousePress(disc, Qt::LeftButton, Qt::NoModifier, up);
    QTest::qWait(200);
    QTest::mouseRelease(disc, Qt::LeftButton, Qt::NoModifier, up);
    ASSERT_TRUE(clienttest::waitFor([&] { return sim->features().ptz_commands().size() >= 6; }, 20000));
    QTest::qWait(500);
    EXPECT_EQ(commands.size(), 6);
    EXPECT_EQ(sim->features().ptz_commands().size(), 6u);
    full->grab().save(clienttest::outputDir() + "/ptz_panel.png");
    tile->stopPreview(true);
}

TEST_F(TileVideo, ARecordChangeTurnsTheIconAndADiskAlarmReachesTheTile)
{
    QWidget top;
    top.resize(642, 362);
    PreviewVideoFrame* f = new PreviewVideoFrame(&top, false);
    f->setGeometry(0, 0, 642, 362);
    top.show();
    ztChannelData* ch = rig->channel(device, 0);
    ch->m_streamType = 1;
    f->setChannel(ch, true);
    PreviewVideo* tile = f->video();
    ASSERT_TRUE(shows(tile, pattern, "tile_record_change_before"));
    const QRect record = PreviewVideo::recordIconRect(tile->width(), tile->height(), QRect());
    const QPoint recordFill(record.left() + 3, record.center().y());
    EXPECT_FALSE(reddish(picture(tile).pixel(recordFill)));
    // The recorder starts recording the channel and tells its clients in
    // its all-status report; the test calls none of the tile's drawing.
    // The registry's host carries the report from the device to its channels.
    struct Host {
        DeviceObjectHost* before = DeviceIteminfo::s_host;
        Host() { DeviceIteminfo::s_host = registryDeviceHost(); }
        ~Host() { DeviceIteminfo::s_host = before; }
    } host;
    ASSERT_GE(sim->set_record_state(0, 1), 1);
    EXPECT_TRUE(shows(tile, [&](const QImage& i) { return reddish(i.pixel(recordFill)); }, "tile_record_change"));
    EXPECT_EQ(ch->m_nRecordState, 1);
    // Stopped again: the icon goes.
    ASSERT_GE(sim->set_record_state(0, 0), 1);
    EXPECT_TRUE(shows(tile, [&](const QImage& i) { return !reddish(i.pixel(recordFill)); }, "tile_record_stop"));
    // A disk fault of the recorder reaches the first channel's tile.
    ASSERT_GE(sim->set_disk_state(2), 1);
    EXPECT_TRUE(clienttest::waitFor([&] { return tile->m_nHddStatus == 2; }, 20000));
    f->stopPreview(true);
}

// The lens panel of a camera reached over the HTTP API, against the
// simulator's lens: restore polls at the panel's interval until the lens
// stands, a step moves the slider by the step shown and the lens by the
// step sent, a position goes to the lens; the panel ends with the lens's
// own position each time.
TEST_F(TileVideo, TheLensPanelSteersAndPollsTheSimulatorsLens)
{
    sim->features().set_http_ptz_channels({3}); // channel 0 has a lens only
    sim->features().set_lens_move_ms(1500);
    ZTDevParamWrap* w = device->m_pParamWrap;
    ASSERT_TRUE(w);
    device->m_IsHttps = 1;
    device->m_HttpIp = QStringLiteral("127.0.0.1");
    device->m_HttpPort = sim->port();
    device->m_User = QString::fromStdString(sim->config().user);
    device->m_Password = QString::fromStdString(sim->config().password);
    w->m_bHttpApi = true;
    device->httpClient();
    struct Restore {
        DeviceIteminfo* d;
        ~Restore()
        {
            d->m_IsHttps = 2;
            if (d->m_pParamWrap)
                d->m_pParamWrap->m_bHttpApi = false;
        }
    } restore{device};

    gridtest::Page p;
    PreviewVideoFrame* tile = p.grid()->videoList().at(0);
    ztChannelData* ch = rig->channel(device, 0);
    tile->setChannel(ch, false);
    p.grid()->setSelectedVideo(tile);
    p.find<QAbstractButton>("m_pBtnPTZ")->click();
    p.page->doCurVideoStatusChanged(tile);
    auto* lens = p.find<previewPTZ>("m_pPtzNewIPCControl");
    ASSERT_TRUE(lens);
    ASSERT_TRUE(clienttest::waitFor([&] { return !lens->isHidden(); }, 20000)) << "the range names no direction control";
    auto* zoom = lens->findChild<QSlider*>("m_HSZoStep");
    auto* steps = lens->findChild<QComboBox*>("m_CBxZoStepNum");
    auto button = [lens](const char* name) {
        for (QPushButton* b : lens->findChildren<QPushButton*>())
            if (b->property("formName").toString() == QLatin1String(name))
                return b;
        return static_cast<QPushButton*>(nullptr);
    };
    QPushButton* restoreButton = button("m_pBtnRestore");
    QPushButton* plus = button("m_pBtnZoStepAdd");
    ASSERT_TRUE(zoom && steps && restoreButton && plus);
    ASSERT_TRUE(clienttest::waitFor([&] { return steps->count() == 3 && restoreButton->isVisibleTo(lens); }, 20000));
    const std::string key = device->getBoardChName(0).toStdString();
    // Commands other than stops wait for no lens request to be outstanding.
    auto lensIdle = [&] {
        return clienttest::waitFor([&] { return device->m_pHttp && device->m_pHttp->ptzIdle; }, 20000);
    };
    auto received = [&](const std::string& cmd, const std::string& state) {
        return clienttest::waitFor([&] {
            for (const auto& c : sim->features().http_ptz_commands())
                if (c.cmd == cmd && c.state == state)
                    return true;
            return false;
        }, 20000);
    };
    // The lens stands again and the panel shows where.
    auto settles = [&](const char* what) {
        SCOPED_TRACE(what);
        EXPECT_TRUE(clienttest::waitFor([&] { return !sim->features().lens(key).busy; }, 20000));
        EXPECT_TRUE(clienttest::waitFor([&] { return !lens->polling() && zoom->isEnabled(); }, 20000));
        EXPECT_EQ(zoom->value(), sim->features().lens(key).zoom);
    };

    // Restore: polls at the interval (time-scaled) while the lens moves.
    ASSERT_TRUE(lensIdle()) << "the panel's first read is answered";
    const size_t before = sim->features().lens_progress_polls().size();
    restoreButton->click();
    EXPECT_TRUE(lens->polling());
    EXPECT_FALSE(zoom->isEnabled());
    ASSERT_TRUE(received("Ptz_Btn_Default", "Start"));
    settles("restore");
    const auto polls = sim->features().lens_progress_polls();
    ASSERT_GT(polls.size(), before);
    EXPECT_FALSE(polls.back()) << "the last poll found the lens standing";
    EXPECT_LE(polls.size() - before, size_t(1500 / previewPTZ::pollIntervalMs() + 3)) << "polls at the interval, no loop";
    EXPECT_EQ(sim->features().lens(key).zoom, 50);

    // A step of 5: the slider moves by 5 on press and release, the lens by
    // the step sent with the stop.
    ASSERT_TRUE(lensIdle());
    steps->setCurrentIndex(1);
    auto mouse = [](QWidget* target, QEvent::Type type, QPoint at) {
        QMouseEvent e(type, at, Qt::LeftButton, type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton,
                      Qt::NoModifier);
        QCoreApplication::sendEvent(target, &e);
    };
    mouse(plus, QEvent::MouseButtonPress, QPoint(4, 4));
    EXPECT_EQ(zoom->value(), 55);
    mouse(plus, QEvent::MouseButtonRelease, QPoint(4, 4));
    EXPECT_EQ(zoom->value(), 60);
    EXPECT_TRUE(clienttest::waitFor([&] { return sim->features().lens(key).zoom == 55; }, 20000));
    settles("step");

    // A position: released at 70 % of the slider.
    ASSERT_TRUE(lensIdle());
    const QPoint at(int(zoom->width() * 0.7), zoom->height() / 2);
    mouse(zoom, QEvent::MouseButtonPress, at);
    mouse(zoom, QEvent::MouseButtonRelease, at);
    ASSERT_TRUE(received("Ptz_Zoom_Position", "Stop"));
    EXPECT_TRUE(clienttest::waitFor([&] { return std::abs(sim->features().lens(key).zoom - 70) <= 1; }, 20000));
    settles("position");
    lens->grab().save(clienttest::outputDir() + "/lens_panel.png");

    // Every lens command reached the camera's PTZ log with its state.
    std::vector<std::string> cmds;
    for (const auto& c : sim->features().http_ptz_commands())
        cmds.push_back(c.cmd + " " + c.state);
    EXPECT_NE(std::find(cmds.begin(), cmds.end(), "Ptz_Btn_Default Start"), cmds.end());
    EXPECT_NE(std::find(cmds.begin(), cmds.end(), "Ptz_Cmd_ZoomAdd Start"), cmds.end());
    EXPECT_NE(std::find(cmds.begin(), cmds.end(), "Ptz_Cmd_ZoomAdd Stop"), cmds.end());
    EXPECT_NE(std::find(cmds.begin(), cmds.end(), "Ptz_Zoom_Position Stop"), cmds.end());
}

// The full PTZ panel of a camera reached over the HTTP API, against the
// simulator's PTZ camera: a zoom button held down with the pointer
// trembling on it sends one start and one stop, released or left; stops
// held back while a lens request is outstanding go out once per action.
TEST_F(TileVideo, AHeldZoomSendsOneStartAndOneStopAndHeldStopsFold)
{
    sim->features().set_http_ptz_channels({3}); // channel 3 has the full panel
    ZTDevParamWrap* w = device->m_pParamWrap;
    ASSERT_TRUE(w);
    device->m_IsHttps = 1;
    device->m_HttpIp = QStringLiteral("127.0.0.1");
    device->m_HttpPort = sim->port();
    device->m_User = QString::fromStdString(sim->config().user);
    device->m_Password = QString::fromStdString(sim->config().password);
    w->m_bHttpApi = true;
    device->httpClient();
    struct Restore {
        DeviceIteminfo* d;
        ~Restore()
        {
            d->m_IsHttps = 2;
            if (d->m_pParamWrap)
                d->m_pParamWrap->m_bHttpApi = false;
        }
    } restore{device};

    gridtest::Page p;
    PreviewVideoFrame* tile = p.grid()->videoList().at(0);
    tile->setChannel(rig->channel(device, 3), false);
    p.grid()->setSelectedVideo(tile);
    p.find<QAbstractButton>("m_pBtnPTZ")->click();
    p.page->doCurVideoStatusChanged(tile);
    auto* full = p.find<PTZControlWidget>("m_pPtzControl");
    ASSERT_TRUE(full);
    auto* zoomIn = qobject_cast<QPushButton*>(full->formWidget("PTZZoomIn"));
    ASSERT_TRUE(zoomIn);
    ASSERT_TRUE(clienttest::waitFor([&] { return zoomIn->isVisible() && full->m_bPtzEnable; }, 20000))
        << "the camera's range names the zoom";
    ASSERT_TRUE(clienttest::waitFor([&] { return device->m_pHttp && device->m_pHttp->ptzIdle; }, 20000));
    // What the camera took (a request refused for its missing digest is
    // asked again; that answer is not a command).
    auto taken = [&](const char* cmd, const char* state) {
        int n = 0;
        for (const auto& r : sim->http_requests()) {
            if (r.status == 401 || r.target.rfind("/API/PreviewChannel/PTZ/Control", 0) != 0 ||
                r.target.rfind("/API/PreviewChannel/PTZ/Control/", 0) == 0)
                continue;
            const QJsonObject data =
                QJsonDocument::fromJson(QByteArray::fromStdString(r.body)).object().value("data").toObject();
            n += data.value("cmd").toString() == QLatin1String(cmd) && data.value("state").toString() == QLatin1String(state);
        }
        return n;
    };
    auto zooms = [&](const char* state) { return taken("Ptz_Cmd_ZoomAdd", state); };
    auto mouse = [](QWidget* target, QEvent::Type type, QPoint at, Qt::MouseButtons held) {
        QMouseEvent e(type, at, type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton, held, Qt::NoModifier);
        QCoreApplication::sendEvent(target, &e);
    };
    const QPoint centre = zoomIn->rect().center();
    // The camera's last start and stop of the zoom, in the order it took
    // them (-1: none).
    auto lastZoom = [&](const char* state) {
        const auto log = sim->features().http_ptz_commands();
        for (int i = int(log.size()) - 1; i >= 0; --i)
            if (log[size_t(i)].cmd == "Ptz_Cmd_ZoomAdd" && log[size_t(i)].state == state)
                return i;
        return -1;
    };
    struct Hold {
        const char* how;
        bool leave;       // the pointer leaves the button before the release
        int startDelayMs; // the camera takes each start this late
    };
    for (const Hold& h : {Hold{"released on the button", false, 0}, Hold{"left, released elsewhere", true, 0},
                          Hold{"released while the camera is slow to take the start", false, 1500}}) {
        SCOPED_TRACE(h.how);
        sim->features().set_http_ptz_start_delay_ms(h.startDelayMs);
        const int starts = zooms("Start"), stops = zooms("Stop");
        mouse(zoomIn, QEvent::MouseButtonPress, centre, Qt::LeftButton);
        // A hand never holds still: forty moves of a pixel or two.
        for (int i = 0; i < 40; ++i)
            mouse(zoomIn, QEvent::MouseMove, centre + QPoint(i % 3 - 1, (i / 3) % 3 - 1), Qt::LeftButton);
        if (h.leave) {
            mouse(zoomIn, QEvent::MouseMove, QPoint(-20, centre.y()), Qt::LeftButton);
            QEvent leave(QEvent::Leave);
            QCoreApplication::sendEvent(zoomIn, &leave);
            mouse(zoomIn, QEvent::MouseButtonRelease, QPoint(-20, centre.y()), Qt::NoButton);
        } else {
            mouse(zoomIn, QEvent::MouseButtonRelease, centre, Qt::NoButton);
        }
        ASSERT_TRUE(clienttest::waitFor([&] { return zooms("Start") > starts && zooms("Stop") > stops; }, 20000));
        QTest::qWait(500);
        EXPECT_EQ(zooms("Start"), starts + 1) << "one start in the camera's log";
        EXPECT_EQ(zooms("Stop"), stops + 1) << "one stop in the camera's log";
        EXPECT_LT(lastZoom("Start"), lastZoom("Stop")) << "the camera took the stop before the start: still moving";
    }
    sim->features().set_http_ptz_start_delay_ms(0);

    // A click on the disc's up sector and on the zoom button, through the
    // window system: each press starts once and its release stops once.
    struct Press {
        QWidget* target;
        QPoint at;
        const char* cmd;
    };
    QWidget* disc = full->formWidget("PtzDisc");
    ASSERT_TRUE(disc);
    for (const Press& c : {Press{disc, QPoint(disc->width() / 2, 15), "Ptz_Cmd_Up"},
                           Press{zoomIn, centre, "Ptz_Cmd_ZoomAdd"}}) {
        SCOPED_TRACE(c.cmd);
        ASSERT_TRUE(clienttest::waitFor([&] { return device->m_pHttp->ptzIdle; }, 20000));
        const int starts = taken(c.cmd, "Start"), stops = taken(c.cmd, "Stop");
        QTest::mousePress(c.target, Qt::LeftButton, Qt::NoModifier, c.at);
        ASSERT_TRUE(clienttest::waitFor([&] { return taken(c.cmd, "Start") > starts; }, 20000));
        QTest::qWait(300);
        QTest::mouseRelease(c.target, Qt::LeftButton, Qt::NoModifier, c.at);
        ASSERT_TRUE(clienttest::waitFor([&] { return taken(c.cmd, "Stop") > stops; }, 20000));
        QTest::qWait(500);
        EXPECT_EQ(taken(c.cmd, "Start"), starts + 1) << "one start in the camera's log";
        EXPECT_EQ(taken(c.cmd, "Stop"), stops + 1) << "one stop in the camera's log";
    }

    // A hundred stops of the zoom and one of the focus while a lens read is
    // outstanding: held, and each action's stop goes once the read ended.
    const int zoomStops = zooms("Stop");
    auto focusStops = [&] { return taken("Ptz_Cmd_FocusAdd", "Stop"); };
    const int focusBefore = focusStops();
    device->m_pHttp->postAPI(QStringLiteral("/API/PreviewChannel/PTZ/Get"),
                             QJsonObject{{"version", "1.0"}, {"data", QJsonObject{{"channel", device->getBoardChName(3)}}}},
                             100, 20);
    ASSERT_FALSE(device->m_pHttp->ptzIdle);
    for (int i = 0; i < 100; ++i)
        emit full->ptzNormalCtrl(10, false, 5, QStringLiteral("Ptz_Cmd_ZoomAdd"));
    emit full->ptzNormalCtrl(13, false, 5, QStringLiteral("Ptz_Cmd_FocusAdd"));
    ASSERT_TRUE(clienttest::waitFor([&] { return zooms("Stop") > zoomStops && focusStops() > focusBefore; }, 20000));
    QTest::qWait(500);
    EXPECT_EQ(zooms("Stop"), zoomStops + 1) << "a hundred held stops of the zoom went out once";
    EXPECT_EQ(focusStops(), focusBefore + 1) << "the focus kept its own stop";
    full->grab().save(clienttest::outputDir() + "/ptz_panel_http.png");
}
