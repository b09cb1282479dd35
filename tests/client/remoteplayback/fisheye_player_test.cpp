// The one-window player against the device simulator through the real
// backends: its own search over a span (clipped, across midnight, empty,
// unended, replaced), playing what it found, its buttons per mode, and the
// remote playback page handing its playing window over and back.
#include "playback_rig.h"

#include "cxmllanguage.h"
#include "model_msghelper.h"
#include "recfile_info.h"
#include "sstoolbutton.h"
#include "widget_playback.h"
#include "widget_playback_fisheye.h"
#include "widget_playback_timectrl.h"
#include "widget_playback_video.h"
#include "widget_playback_videos.h"
#include "widget_video.h"
#include "ztcalendar.h"
#include "ztchanneldata.h"
#include "ztfisheyemodewidget.h"
#include "ztplaybackscreenshotpic.h"
#include "dialog_base.h"

#include "zt_devsim/devsim.h"
#include "zt_devsim/features.h"
#include "zt_devsim/recordings.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QMouseEvent>
#include <QPushButton>
#include <QSignalSpy>
#include <QStackedWidget>
#include <QTest>
#include <QTimer>

#include <memory>

namespace {

const char kFormat[] = "yyyy-MM-dd hh:mm:ss";

QDateTime at(const char* text)
{
    return QDateTime::fromString(QLatin1String(text), QLatin1String(kFormat));
}

uint64_t usOf(const char* text)
{
    QDateTime t = at(text);
    t.setTimeSpec(Qt::UTC);
    return uint64_t(t.toSecsSinceEpoch()) * 1000000ull;
}

QString text(DateTime v)
{
    return QString::asprintf("%04d-%02d-%02d %02d:%02d:%02d", int(v & 0xFFFF), int((v >> 16) & 0xFF),
                             int((v >> 24) & 0xFF), recHour(v), recMinute(v), recSecond(v));
}

QStringList bars(Widget_Playback_TimeCtrl* line, int window = 0)
{
    QStringList out;
    for (const _recfile_info_t& r : line->getAllRecFiles(window))
        out << text(r.begin) + QStringLiteral(" - ") + text(r.end);
    return out;
}

class FisheyePlayer : public ::testing::Test
{
protected:
    void SetUp() override
    {
        zt_devsim::DeviceConfig cfg;
        cfg.channels = 2;
        cfg.media = zt_devsim::MediaKind::H264;
        cfg.record_frames = 100000;
        cfg.playback_real_time = paced;
        sim = std::make_unique<zt_devsim::Device>(cfg);
        // 25 frames a second: 1500 frames are a minute.
        sim->recordings().make_segments(0, {{usOf("2026-03-05 12:30:00"), 1500, 2},
                                            {usOf("2026-03-05 23:59:58"), 125, 1}});
        r = rig.recorder(1, 2, sim->port());
        ASSERT_TRUE(rig.online(r.device));
    }
    // Searches and waits for the one answer of the host's signal.
    bool search(Widget_Playback_Fisheye& p, const char* begin, const char* end, QList<bool>* found)
    {
        QSignalSpy spy(&p, &Widget_Playback_Fisheye::getRecSuccess);
        p.searchRecFile(r.channels[0], 0, at(begin), at(end));
        if (!clienttest::waitFor([&] { return spy.count() > 0; }, 30000))
            return false;
        QTest::qWait(50);
        for (const auto& args : spy)
            found->append(args.at(0).toBool());
        return true;
    }

    std::unique_ptr<zt_devsim::Device> sim;
    bool paced = false; // the recording sent at its own pace
    pbtest::Rig rig;
    pbtest::Recorder r;
};

} // namespace

// The spec's clipping cases and the span across midnight.
TEST(FisheyePlayerClip, RecordsAreCutToTheSpanOnEachOfItsDays)
{
    struct Case {
        const char *spanBegin, *spanEnd, *recBegin, *recEnd;
        QStringList parts; // empty: dropped
    } cases[] = {
        {"2026-03-05 10:00:00", "2026-03-05 10:10:00", "2026-03-05 09:50:00", "2026-03-05 10:20:00",
         {"2026-03-05 10:00:00 - 2026-03-05 10:10:00"}},
        {"2026-03-05 00:00:00", "2026-03-05 00:30:00", "2026-03-04 23:00:00", "2026-03-05 00:05:00",
         {"2026-03-05 00:00:00 - 2026-03-05 00:05:00"}},
        {"2026-03-05 00:00:00", "2026-03-05 00:30:00", "2026-03-04 23:00:00", "2026-03-04 23:30:00", {}},
        // Across midnight both days keep their parts.
        {"2026-03-05 23:50:00", "2026-03-06 00:10:00", "2026-03-05 23:40:00", "2026-03-05 23:55:00",
         {"2026-03-05 23:50:00 - 2026-03-05 23:55:00"}},
        {"2026-03-05 23:50:00", "2026-03-06 00:10:00", "2026-03-06 00:02:00", "2026-03-06 00:20:00",
         {"2026-03-06 00:02:00 - 2026-03-06 00:10:00"}},
        {"2026-03-05 23:50:00", "2026-03-06 00:10:00", "2026-03-05 23:58:00", "2026-03-06 00:03:00",
         {"2026-03-05 23:58:00 - 2026-03-05 23:59:59", "2026-03-06 00:00:00 - 2026-03-06 00:03:00"}},
        {"2026-03-05 23:50:00", "2026-03-06 00:10:00", "2026-03-06 00:11:00", "2026-03-06 00:20:00", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.recBegin) + " " + c.recEnd);
        QList<QPair<QDateTime, QDateTime>> parts;
        const bool kept = Widget_Playback_Fisheye::clipToSpan(at(c.spanBegin), at(c.spanEnd), at(c.recBegin),
                                                              at(c.recEnd), parts);
        QStringList shown;
        for (const auto& p : parts)
            shown << p.first.toString(QLatin1String(kFormat)) + QStringLiteral(" - ") +
                         p.second.toString(QLatin1String(kFormat));
        EXPECT_EQ(kept, !c.parts.isEmpty());
        EXPECT_EQ(shown, c.parts);
    }
    // The player's own colours: no edition swap.
    struct Colour {
        unsigned type;
        QRgb rgb;
    } colours[] = {{8, 0xff0081c7}, {2, 0xffff0000}, {26374768, 0xff0066b2}, {3, 0xff00ff00}};
    for (const Colour& c : colours)
        EXPECT_EQ(Widget_Playback_Fisheye::recordColor(c.type).rgba(), c.rgb) << c.type;
    EXPECT_EQ(Widget_Playback_Fisheye::speedImage(4), QStringLiteral("playback/slower_2"));
    EXPECT_EQ(Widget_Playback_Fisheye::speedImage(6), QStringLiteral("playback/faster_2"));
    EXPECT_EQ(Widget_Playback_Fisheye::speedImage(10), QStringLiteral("playback/SingleShow"));
    EXPECT_EQ(Widget_Playback_Fisheye::speedImage(0), QStringLiteral("playback/faster_nor"));
}

TEST(FisheyePlayerButtons, EachModeShowsItsButtons)
{
    pbtest::Rig rig;
    const char* names[] = {"m_pBtnPlayControl", "zoomBtn", "downloadBtn", "clipVideoBtn", "pauseBtn",
                           "playBtn", "captureBtn"};
    struct Case {
        long long mode;
        std::vector<bool> visible;
        int fisheyeTip;
    } cases[] = {{0, {false, false, false, false, false, true, true}, 222},
                 {1, {true, true, false, false, false, true, true}, 88}};
    for (const Case& c : cases) {
        Widget_Playback_Fisheye p(nullptr, c.mode);
        p.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&p));
        for (size_t i = 0; i < std::size(names); ++i)
            EXPECT_EQ(p.findChild<QWidget*>(QLatin1String(names[i]))->isVisible(), c.visible[i])
                << c.mode << " " << names[i];
        EXPECT_EQ(p.findChild<QWidget*>(QStringLiteral("fisheyeBtn"))->toolTip(), LoadStringFromID(c.fisheyeTip));
        EXPECT_FALSE(p.findChild<QWidget*>(QStringLiteral("titlebar"))->isVisible());
        // The sound button opens no volume widget while nothing plays.
        p.findChild<QAbstractButton*>(QStringLiteral("soundBtn"))->click();
        EXPECT_FALSE(p.findChild<QWidget*>(QStringLiteral("m_volWid"))->isVisible());
    }
}

// Event mode: the span's records are drawn cut to it and played; a short
// span is widened to 30 s; an empty span says so.
TEST_F(FisheyePlayer, EventModeDrawsThePlaysAndReportsEmptySpans)
{
    Widget_Playback_Fisheye p(nullptr, 1);
    p.resize(861, 606);
    p.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&p));
    QList<bool> found;
    ASSERT_TRUE(search(p, "2026-03-05 12:29:50", "2026-03-05 12:29:55", &found));
    EXPECT_EQ(p.spanEnd(), at("2026-03-05 12:30:20")) << "at least 30 s";
    EXPECT_EQ(found, QList<bool>{true});
    EXPECT_EQ(bars(p.timeLine()), QStringList{"2026-03-05 12:30:00 - 2026-03-05 12:30:20"});
    EXPECT_EQ(p.timeLine()->getAllRecFiles(0).value(0).fillColor, QColor(0xffff0000u)) << "motion";
    EXPECT_TRUE(p.video()->m_bPlaying);
    EXPECT_EQ(p.playButtonImage(), QStringLiteral("playback/Pause"));
    EXPECT_EQ(p.pendingSearches(), 0) << "the ended search's context is freed";
    // The picture shows: not the dark idle window.
    bool lit = false;
    clienttest::waitFor(
        [&] {
            const QImage shot = pbtest::screenShot(p.video()->renderWidget());
            if (shot.isNull())
                return false;
            int bright = 0;
            for (int y = shot.height() / 4; y < shot.height() * 3 / 4; y += 8)
                for (int x = shot.width() / 4; x < shot.width() * 3 / 4; x += 8)
                    if (qGray(shot.pixel(x, y)) > 40)
                        ++bright;
            lit = bright > 10;
            if (lit)
                shot.save(clienttest::outputDir() + QStringLiteral("/fisheye_player_event.png"));
            return lit;
        },
        20000);
    EXPECT_TRUE(lit) << "the played picture is not dark";

    // Pause and play again: the looks follow the window.
    p.playOrPause();
    if (p.video()->m_bPlaying && p.video()->m_bPaused) {
        EXPECT_EQ(p.playButtonImage(), QStringLiteral("playback/Play"));
        p.playOrPause();
        EXPECT_EQ(p.speedIndicatorImage(), QStringLiteral("playback/faster_nor"));
    }

    p.ResetAllRocord();
    EXPECT_FALSE(p.video()->m_bPlaying);
    EXPECT_TRUE(bars(p.timeLine()).isEmpty());
    rig.popups.clear();
    found.clear();
    ASSERT_TRUE(search(p, "2026-03-04 10:00:00", "2026-03-04 10:10:00", &found));
    EXPECT_EQ(found, QList<bool>{false});
    EXPECT_TRUE(rig.popups.showedText(154));
    EXPECT_FALSE(p.video()->m_bPlaying);
}

// The span across midnight keeps the records of both days.
TEST_F(FisheyePlayer, ASpanAcrossMidnightKeepsBothDays)
{
    Widget_Playback_Fisheye p(nullptr, 1);
    p.show();
    QList<bool> found;
    ASSERT_TRUE(search(p, "2026-03-05 23:59:50", "2026-03-06 00:00:30", &found));
    EXPECT_EQ(found, QList<bool>{true});
    EXPECT_EQ(bars(p.timeLine()), (QStringList{"2026-03-05 23:59:58 - 2026-03-05 23:59:59",
                                              "2026-03-06 00:00:00 - 2026-03-06 00:00:02"}));
}

// A search the device never ends ends at the scaled time-out as empty; a
// replaced search's late answers are not drawn.
TEST_F(FisheyePlayer, UnendedAndReplacedSearches)
{
    Widget_Playback_Fisheye p(nullptr, 1);
    p.show();
    EXPECT_EQ(p.searchTimer()->interval(), 9000) << "90 s scaled by ten";
    sim->features().script(111, zt_devsim::Script{0, 0, true, false, {}});
    sim->features().script(112, zt_devsim::Script{0, 0, true, false, {}});
    rig.popups.clear();
    QElapsedTimer t;
    t.start();
    QList<bool> found;
    ASSERT_TRUE(search(p, "2026-03-05 12:29:50", "2026-03-05 12:30:20", &found));
    EXPECT_GE(t.elapsed(), 8000);
    EXPECT_EQ(found, QList<bool>{false});
    EXPECT_TRUE(rig.popups.showedText(154));
    EXPECT_EQ(r.channels[0]->m_recordDayId, nullptr) << "the unended search was stopped";
    EXPECT_EQ(p.pendingSearches(), 0);
    sim->features().clear_scripts();

    // A second search at once replaces the first: one answer, its records only.
    QSignalSpy spy(&p, &Widget_Playback_Fisheye::getRecSuccess);
    p.ResetAllRocord();
    p.searchRecFile(r.channels[0], 0, at("2026-03-05 23:59:50"), at("2026-03-06 00:00:30"));
    p.searchRecFile(r.channels[0], 0, at("2026-03-05 12:30:10"), at("2026-03-05 12:30:40"));
    ASSERT_TRUE(clienttest::waitFor([&] { return spy.count() > 0; }, 30000));
    QTest::qWait(1000);
    EXPECT_EQ(spy.count(), 1);
    EXPECT_EQ(bars(p.timeLine()), QStringList{"2026-03-05 12:30:10 - 2026-03-05 12:30:40"});
}

// The page hands its playing window to the player and takes it back at the
// saved play time.
TEST_F(FisheyePlayer, ThePageHandsItsPlayingWindowOverAndBack)
{
    Widget_Playback* page = rig.page();
    ASSERT_TRUE(rig.check(r.channels[0], true));
    page->calendar()->setSelectDate(QDate(2026, 3, 5));
    bool drawn = false;
    for (int attempt = 0; attempt < 6 && !drawn; ++attempt) {
        page->searchRecFilesByDay();
        drawn = clienttest::waitFor([&] { return page->timeLine()->getAllRecFilesCount(0) > 0; }, 20000);
    }
    ASSERT_TRUE(drawn);
    Widget_Playback_Video* w = page->windows()[0];
    w->setSelected(true);
    page->playOrPause();
    ASSERT_TRUE(w->m_bPlaying);
    auto* button = page->findChild<QAbstractButton*>(QStringLiteral("m_pBtnFisheye"));
    ASSERT_TRUE(button);
    EXPECT_TRUE(button->isVisible());
    ASSERT_TRUE(button->isEnabled());
    button->click();
    Widget_Playback_Fisheye* player = page->fisheyePlayer();
    ASSERT_TRUE(player);
    EXPECT_FALSE(w->m_bPlaying) << "the page's windows stop";
    auto* stack = page->findChild<QStackedWidget*>(QStringLiteral("m_pVideosStackedWidget"));
    EXPECT_EQ(stack->currentWidget(), player);
    EXPECT_TRUE(player->video()->m_bPlaying);
    EXPECT_TRUE(player->video()->m_bFisheyeMode);
    EXPECT_EQ(player->video()->getChannel(), r.channels[0]);
    EXPECT_EQ(bars(player->timeLine()), bars(page->timeLine()));
    EXPECT_TRUE(player->findChild<QWidget*>(QStringLiteral("fisheyeWidget"))->isVisible());
    // A display mode picked on the side panel goes to the stream (no crash
    // without a fisheye picture) and the frame kind change re-applies it.
    emit player->fisheyePanel()->setFisheyeModeReq(ztFISHEYE_COMB_TYPE_E(1));
    page->grab().save(clienttest::outputDir() + QStringLiteral("/fisheye_player_page.png"));

    QSignalSpy restore(player, &Widget_Playback_Fisheye::restoreRequest);
    player->findChild<QAbstractButton*>(QStringLiteral("fisheyeBtn"))->click();
    EXPECT_EQ(restore.count(), 1);
    EXPECT_FALSE(page->fisheyePlayer());
    EXPECT_EQ(stack->currentWidget(), static_cast<QWidget*>(page->grid()));
    EXPECT_TRUE(w->m_bPlaying) << "the page's window plays again";
    // The page goes while its window plays: the session ends with it.
}

namespace {
void mouse(QWidget* w, QEvent::Type type, QPoint at, Qt::MouseButtons buttons)
{
    QMouseEvent e(type, at, w->mapToGlobal(at), Qt::LeftButton, buttons, Qt::NoModifier);
    QApplication::sendEvent(w, &e);
}

void drag(QWidget* w, QPoint from, QPoint to)
{
    mouse(w, QEvent::MouseButtonPress, from, Qt::LeftButton);
    mouse(w, QEvent::MouseMove, (from + to) / 2, Qt::LeftButton);
    mouse(w, QEvent::MouseMove, to, Qt::LeftButton);
    mouse(w, QEvent::MouseButtonRelease, to, Qt::NoButton);
}
} // namespace

// The drags wait a second for each region: the recording must last.
struct PlaybackWindowDrags : FisheyePlayer {
    PlaybackWindowDrags() { paced = true; }
};

// Zoom-area drags zoom into what the picture shows, a click shows it whole;
// a region-snapshot drag shows the region and saves it on Save.
TEST_F(PlaybackWindowDrags, ZoomAreasAndRegionSnapshots)
{
    Widget_Playback* page = rig.page();
    ASSERT_TRUE(rig.check(r.channels[0], true));
    page->calendar()->setSelectDate(QDate(2026, 3, 5));
    bool drawn = false;
    for (int attempt = 0; attempt < 6 && !drawn; ++attempt) {
        page->searchRecFilesByDay();
        drawn = clienttest::waitFor([&] { return page->timeLine()->getAllRecFilesCount(0) > 0; }, 20000);
    }
    ASSERT_TRUE(drawn);
    Widget_Playback_Video* w = page->windows()[0];
    w->setSelected(true);
    page->playOrPause();
    ASSERT_TRUE(w->m_bPlaying);
    QWidget* picture = w->renderWidget();
    const double W = picture->width(), H = picture->height();
    w->videoZoom();
    ASSERT_TRUE(w->m_bZoomMode);
    drag(picture, QPoint(10, 20), QPoint(110, 70));
    // 100 x 50 pixels from (10, 20): its last pixel is (109, 69).
    const QRectF first(10 / W, 20 / H, 99 / W, 49 / H);
    EXPECT_NEAR(w->viewArea().x(), first.x(), 1e-6);
    EXPECT_NEAR(w->viewArea().height(), first.height(), 1e-6);
    // Inside the zoomed picture: the half on the right of what is shown.
    drag(picture, QPoint(int(W / 2), 0), QPoint(int(W) - 1, int(H) - 1));
    EXPECT_NEAR(w->viewArea().x(), first.x() + 0.5 * 100 / W, 0.01);
    EXPECT_NEAR(w->viewArea().width(), first.width() / 2, 0.01);
    mouse(picture, QEvent::MouseButtonPress, QPoint(30, 30), Qt::LeftButton);
    mouse(picture, QEvent::MouseButtonRelease, QPoint(30, 30), Qt::NoButton);
    EXPECT_EQ(w->viewArea(), QRectF(0, 0, 1, 1)) << "a click shows the whole picture";
    drag(picture, QPoint(10, 20), QPoint(110, 70));
    w->videoZoom();
    EXPECT_EQ(w->viewArea(), QRectF(0, 0, 1, 1)) << "leaving the mode too";

    // Region snapshot: Exit discards, Save keeps the region's picture.
    w->videoScreenShot();
    ASSERT_TRUE(w->m_bScreenShotMode);
    for (bool save : {false, true}) {
        SCOPED_TRACE(save ? "save" : "exit");
        bool shown = false;
        clienttest::ModalAnswerer answer([&](Dialog_Base* frame, QWidget* content) {
            if (!qobject_cast<ZtPlayBackScreenShotPic*>(content))
                return;
            shown = true;
            for (QPushButton* b : content->findChildren<QPushButton*>())
                if (b->text() == LoadStringFromID(save ? 5901 : 5902))
                    return b->click();
            frame->closeDialog(-1);
        });
        drag(picture, QPoint(20, 20), QPoint(120, 80));
        // The grab waits for the band to leave the picture, on a timer.
        EXPECT_TRUE(clienttest::waitFor([&] { return shown && !w->screenShotTimer()->isActive(); }, 10000));
        if (save) {
            ASSERT_TRUE(clienttest::waitFor([&] { return !w->lastRegionShot().isEmpty(); }, 10000));
            const QImage saved(w->lastRegionShot());
            ASSERT_FALSE(saved.isNull()) << w->lastRegionShot().toStdString();
            // Inside the band: two pixels off each side.
            EXPECT_EQ(saved.size(), QSize(96, 56));
        } else {
            QTest::qWait(300);
            EXPECT_TRUE(w->lastRegionShot().isEmpty());
        }
    }
    page->stopVideo();
    EXPECT_FALSE(w->m_bScreenShotMode);
}
