// The page's play control against the device simulator playing at the
// recording's pace: synchronous play of the windows that hold segments in
// one session, its speed ladders as every device session sees them, its
// failure when window 0 is empty, the mode switch refused while playing,
// the single-mode buttons; channels and groups opened into windows; the
// window tools (zoom, region snapshot, clip recording and its index row);
// the clip button's refusals and spans.
#include "playback_rig.h"

#include "cxmllanguage.h"
#include "deviceiteminfo.h"
#include "model_servicelocator.h"
#include "widget_playback.h"
#include "widget_playback_downloadrecord_cut.h"
#include "widget_playback_option.h"
#include "widget_playback_playcontrol.h"
#include "widget_playback_timectrl.h"
#include "widget_playback_video.h"
#include "widget_playback_videos.h"
#include "ztwidgetaction.h"
#include "widget_video.h"
#include "ztappsettings.h"
#include "ztcalendar.h"
#include "ztchanneldata.h"
#include "ztdevbase.h"
#include "ztgroupdata.h"
#include "ztlocalmanualrecordfileinfotable.h"
#include "recfile_info.h"

#include "zt_devsim/devsim.h"
#include "zt_devsim/media_sessions.h"
#include "zt_devsim/recordings.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QCheckBox>
#include <QDialog>
#include <QApplication>
#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <memory>

namespace {

uint64_t usOf(const char* text)
{
    QDateTime t = QDateTime::fromString(QLatin1String(text), QStringLiteral("yyyy-MM-dd hh:mm:ss"));
    t.setTimeSpec(Qt::UTC);
    return uint64_t(t.toSecsSinceEpoch()) * 1000000ull;
}

// The channel a playback session opened (byte 4 of its open request).
int channelOf(const zt_devsim::MediaSession& s)
{
    return s.open_payload.size() > 4 ? int(s.open_payload[4]) : -1;
}

int speedCode(const zt_devsim::MediaSession& s)
{
    int code = 0;
    for (const auto& m : s.messages)
        if (m.first == 124)
            code = m.second;
    return code;
}

// A recorder of four channels: 5 minutes at 12:00 on channels 1 and 2
// (key-frame speeds on the device), nothing on 3 and 4.
class SyncPlayRoad : public ::testing::Test
{
protected:
    void SetUp() override
    {
        zt_devsim::DeviceConfig cfg;
        cfg.channels = 4;
        cfg.media = zt_devsim::MediaKind::H264;
        cfg.record_frames = 100000;
        cfg.playback_real_time = true;
        shape(cfg);
        sim = std::make_unique<zt_devsim::Device>(cfg);
        for (int ch = 0; ch < 2; ++ch)
            sim->recordings().make_segments(ch, {{usOf("2026-03-05 12:00:00"), recordedFrames(), 1}});
        zt_devsim::Faults f;
        f.info_rewrite = [](zt_devsim::Bytes& b) { b[282] = 2; };
        sim->set_faults(f);
        r = rig.recorder(1, 4, sim->port());
        ASSERT_TRUE(rig.online(r.device));
        page = rig.page();
        page->calendar()->setSelectDate(QDate(2026, 3, 10));
    }
    // The recording's length (25 frames a second) and the device's pictures.
    virtual int recordedFrames() const { return 7500; }
    virtual void shape(zt_devsim::DeviceConfig&) const {}
    // Checks the channels and searches the day into windows 0.. in order.
    void searchDay(int channels)
    {
        for (int i = 0; i < channels; ++i)
            ASSERT_TRUE(rig.check(r.channels[i], true));
        ASSERT_TRUE(clienttest::waitFor([&] { return !page->monthDays().isEmpty(); }, 20000));
        ASSERT_TRUE(clienttest::waitFor([&] { return !page->waitDialog(); }, 40000));
        page->calendar()->setSelectDate(QDate(2026, 3, 5));
        ASSERT_EQ(page->timeLine()->getAllRecFilesCount(0), 1);
        ASSERT_EQ(page->timeLine()->getAllRecFilesCount(1), 1);
    }
    std::vector<zt_devsim::MediaSession> playbacks() const
    {
        std::vector<zt_devsim::MediaSession> out;
        for (const zt_devsim::MediaSession& s : sim->media_sessions().sessions())
            if (s.open_type == 121)
                out.push_back(s);
        return out;
    }
    // The newest session of each channel asks the device for this code.
    // Newest by connection number, the order the device accepted them in:
    // each connection's open is read on a thread of its own, so a session
    // the client left at once (a seek followed by a speed change) can be
    // listed after the one that replaced it.
    bool everyChannelAsks(int code, int channels = 2) const
    {
        const auto all = playbacks();
        for (int ch = 0; ch < channels; ++ch) {
            const zt_devsim::MediaSession* last = nullptr;
            for (const auto& s : all)
                if (channelOf(s) == ch && (!last || s.connection > last->connection))
                    last = &s;
            if (!last || speedCode(*last) != code)
                return false;
        }
        return true;
    }
    QAbstractButton* button(const char* name) const
    {
        return page->findChild<QAbstractButton*>(QLatin1String(name));
    }
    QTime timeOf(int window) const
    {
        return QTime::fromString(page->windows()[window]->dateLabel()->text().mid(11), QStringLiteral("hh:mm:ss"));
    }
    // Windows 0 and 1 move on by `seconds` of the recording, never more
    // than a second apart on the way for longer than a second. Each window's
    // time is painted as its own frames come, so on a busy machine one may
    // show a fast speed's next seconds a moment before the other; windows
    // out of step stay apart.
    ::testing::AssertionResult keepPaceInStep(int seconds) const
    {
        const QTime from = timeOf(0);
        QString apart;
        QElapsedTimer apartFor;
        const bool moved = clienttest::waitFor(
            [&] {
                const QTime a = timeOf(0), b = timeOf(1);
                if (a.isValid() && b.isValid() && qAbs(a.secsTo(b)) > 1) {
                    if (!apartFor.isValid())
                        apartFor.start();
                    else if (apartFor.elapsed() >= 1000 && apart.isEmpty())
                        apart = a.toString() + QStringLiteral(" and ") + b.toString();
                } else {
                    apartFor.invalidate();
                }
                return !apart.isEmpty() || (from.isValid() && a.isValid() && from.secsTo(a) >= seconds);
            },
            30000);
        if (!apart.isEmpty())
            return ::testing::AssertionFailure() << "apart: " << apart.toStdString();
        if (!moved)
            return ::testing::AssertionFailure() << "from " << from.toString().toStdString() << " only to "
                                                 << timeOf(0).toString().toStdString();
        return ::testing::AssertionSuccess();
    }
    bool titlesPlay() const
    {
        for (int i = 0; i < 2; ++i)
            if (!page->windows()[i]->dateLabel()->text().startsWith(QLatin1String("2026-03-05 12:")))
                return false;
        return true;
    }

    std::unique_ptr<zt_devsim::Device> sim;
    pbtest::Rig rig;
    pbtest::Recorder r;
    Widget_Playback* page = nullptr;
};

// The speed ladder plays the recording at up to ten times its pace while
// the test waits on every device session, twenty seconds at most per step:
// on a loaded machine five minutes ran out at 16x, and the end of the
// recording rightly ends the sync play under the presses still to come. An
// hour of small pictures outlasts every step's deadline.
class SyncPlaySpeedRoad : public SyncPlayRoad
{
protected:
    int recordedFrames() const override { return 3600 * 25; }
    void shape(zt_devsim::DeviceConfig& cfg) const override
    {
        cfg.width = 160;
        cfg.height = 120;
    }
};

} // namespace

// Four windows, two with segments: those two join one session on the
// device of window 0; each press of faster or slower reaches every device
// session (its speed request) and every window's label; normal play
// restarts the ladders; a panel choice is sent again by the next press;
// stop ends every window and the session.
TEST_F(SyncPlaySpeedRoad, TheWindowsWithSegmentsPlayInStepAndEverySpeedReachesEverySession)
{
    ASSERT_NO_FATAL_FAILURE(searchDay(4));
    EXPECT_EQ(page->windows()[2]->getChannel(), r.channels[2]);
    button("m_pBtnPlaySmart")->click();
    ASSERT_TRUE(page->syncMode());
    EXPECT_FALSE(button("m_pBtnPlayAll")->isEnabled()) << "single mode only";
    page->windows()[0]->setSelected(true);
    page->playOrPause();
    ASSERT_TRUE(page->syncSession());
    EXPECT_TRUE(page->windows()[0]->m_bPlaying && page->windows()[1]->m_bPlaying);
    EXPECT_FALSE(page->windows()[2]->m_bPlaying) << "no segments, no play";
    EXPECT_TRUE(page->syncClock()->isActive());
    EXPECT_EQ(page->playState(), 2u);
    ASSERT_TRUE(clienttest::waitFor([&] { return playbacks().size() >= 2 && titlesPlay(); }, 20000));
    EXPECT_TRUE(clienttest::waitFor(
        [&] {
            const QTime a = QTime::fromString(page->windows()[0]->dateLabel()->text().mid(11), QStringLiteral("hh:mm:ss"));
            const QTime b = QTime::fromString(page->windows()[1]->dateLabel()->text().mid(11), QStringLiteral("hh:mm:ss"));
            return a.isValid() && b.isValid() && qAbs(a.secsTo(b)) <= 1;
        },
        20000))
        << "in step";
    EXPECT_TRUE(keepPaceInStep(3)) << "at normal speed";

    // The switch is refused while windows play.
    rig.popups.clear();
    button("m_pBtnPlaySmart")->click();
    EXPECT_TRUE(rig.popups.showedText(823));
    EXPECT_TRUE(page->syncMode());
    EXPECT_TRUE(button("m_pBtnPlaySmart")->isChecked());

    struct Press {
        const char* name;
        std::function<void()> act;
        const char* label; // on every playing window
        int code;          // every channel's newest session (key-frame speeds)
        int nextFaster, nextSlower;
        int inStepFor = 0; // seconds of the recording both windows then play in step
    } presses[] = {
        {"2x", [&] { page->fasterVideo(); }, ">>2x", 0, 7, 4, 4},
        {"4x", [&] { page->fasterVideo(); }, ">>4x", 2, 8, 4, 8},
        {"8x", [&] { page->fasterVideo(); }, ">>8x", 4, 9, 4},
        {"16x", [&] { page->fasterVideo(); }, ">>16x", 5, 6, 4},
        {"back to 2x", [&] { page->fasterVideo(); }, ">>2x", 0, 7, 4},
        {"normal", [&] { page->normalPlayVideo(); }, "", 0, 7, 4},
        {"1/2 first after normal", [&] { page->slowerVideo(); }, ">>1/2", 0, 6, 3},
        {"1/4", [&] { page->slowerVideo(); }, ">>1/4", 0, 6, 2},
        {"8x chosen on the panel", [&] { page->setVideoWndSpeed(8); }, ">>8x", 4, 8, 2},
        {"faster sends the chosen 8x again", [&] { page->fasterVideo(); }, ">>8x", 4, 9, 4},
        {"then 16x", [&] { page->fasterVideo(); }, ">>16x", 5, 6, 4},
    };
    for (const Press& p : presses) {
        SCOPED_TRACE(p.name);
        p.act();
        for (int i = 0; i < 2; ++i)
            EXPECT_EQ(page->windows()[i]->speedLabel()->text(), QLatin1String(p.label));
        EXPECT_EQ(page->nextFasterStep(), p.nextFaster);
        EXPECT_EQ(page->nextSlowerStep(), p.nextSlower);
        EXPECT_EQ(page->playState(), *p.label ? 1u : 2u)
            << "sync session " << (page->syncSession() ? "on" : "ended") << ", window 0 at "
            << page->windows()[0]->dateLabel()->text().toStdString();
        EXPECT_TRUE(clienttest::waitFor([&] { return everyChannelAsks(p.code); }, 20000))
            << "sessions " << playbacks().size();
        if (p.inStepFor) {
            EXPECT_TRUE(keepPaceInStep(p.inStepFor));
        }
    }
    EXPECT_EQ(page->speedIconName(), QStringLiteral("playback/faster_8")) << "the panel's choice shows";

    // A seek: every member reopens at the time.
    page->normalPlayVideo();
    const size_t before = playbacks().size();
    page->changePlayPos(QTime(12, 2, 0), 0);
    auto reopenedAt = [&](int ch) {
        const auto all = playbacks();
        for (size_t i = before; i < all.size(); ++i)
            if (channelOf(all[i]) == ch && all[i].open_payload.size() >= 20 && all[i].open_payload[16] == 12
                && all[i].open_payload[17] == 2)
                return true;
        return false;
    };
    EXPECT_TRUE(clienttest::waitFor([&] { return reopenedAt(0) && reopenedAt(1); }, 20000));

    // Pause: every window marked paused; play resumes normal speed.
    page->pauseVideo();
    EXPECT_EQ(page->playState(), 1u);
    EXPECT_TRUE(page->windows()[0]->m_bPaused && page->windows()[1]->m_bPaused);
    page->playOrPause();
    EXPECT_EQ(page->playState(), 2u);
    EXPECT_FALSE(page->windows()[0]->m_bPaused);

    page->stopVideo();
    EXPECT_FALSE(page->syncSession());
    EXPECT_FALSE(page->syncClock()->isActive());
    for (Widget_Playback_Video* w : page->windows())
        EXPECT_FALSE(w->m_bPlaying);
    EXPECT_EQ(page->nextFasterStep(), 6);
    EXPECT_EQ(page->nextSlowerStep(), 4);
    EXPECT_TRUE(page->calendar()->isEnabled());
    // Sync play stopped: the switch works again.
    button("m_pBtnPlaySmart")->click();
    EXPECT_FALSE(page->syncMode());
}

// The session cannot start on an empty window 0: the windows that were
// asked to play are stopped and their sessions closed (no session at the
// device or in the access layer), with a message; Stop all after it has
// nothing left to reach.
TEST_F(SyncPlayRoad, AnEmptyFirstWindowLeavesNoSessionBehind)
{
    ASSERT_NO_FATAL_FAILURE(searchDay(2));
    // Window 0 empty: the channels move to windows 1 and 2.
    page->windows()[0]->showVideoCtrlBar(false);
    page->windows()[0]->clearChannel();
    page->timeLine()->ClearWndRecFile(0);
    ASSERT_EQ(page->windows()[0]->getChannel(), nullptr);
    ASSERT_TRUE(page->timeLine()->getAllRecFilesCount(1) > 0);
    button("m_pBtnPlaySmart")->click();
    ASSERT_TRUE(page->syncMode());
    Widget_Playback_Video* w1 = page->windows()[1];
    devBase* facade = r.device->facade();
    ASSERT_TRUE(facade);
    rig.popups.clear();
    page->playVideo();
    EXPECT_FALSE(page->syncSession());
    EXPECT_TRUE(rig.popups.showedText(7350)) << rig.popups.lastText().toStdString();
    EXPECT_FALSE(w1->m_bPlaying);
    EXPECT_EQ(w1->playHandle(), nullptr);
    EXPECT_EQ(page->playState(), 0u);
    EXPECT_TRUE(page->calendar()->isEnabled());
    // The page left sync mode: its button and the panel's switch are off,
    // the single-mode buttons back.
    EXPECT_FALSE(page->syncMode());
    EXPECT_FALSE(button("m_pBtnPlaySmart")->isChecked());
    auto* panel = qobject_cast<Widget_Playback_Option*>(page->optionPanel());
    ASSERT_TRUE(panel);
    EXPECT_FALSE(panel->remotePlayWay());
    EXPECT_TRUE(button("m_pBtnPlayAll")->isEnabled());
    QTest::qWait(500);
    EXPECT_TRUE(playbacks().empty()) << "the device opened nothing";
    // A second try behaves the same, and no handle was left to the backend.
    button("m_pBtnPlaySmart")->click();
    ASSERT_TRUE(page->syncMode());
    page->playVideo();
    EXPECT_FALSE(page->syncSession());
    EXPECT_FALSE(w1->m_bPlaying);
    EXPECT_FALSE(page->syncMode());
    page->stopAll();
    EXPECT_TRUE(playbacks().empty());
}

// Single mode through the page's buttons: the faster ladder on the window,
// play after a speed change returns to normal speed instead of pausing,
// single frame shows the normal icon (step 10), reverse, play all and
// stop all, the volume pop-up only while playing.
TEST_F(SyncPlayRoad, SingleModeButtons)
{
    ASSERT_NO_FATAL_FAILURE(searchDay(2));
    Widget_Playback_Video* w = page->windows()[0];
    w->setSelected(true);
    rig.popups.clear();
    button("m_pBtnSound")->setEnabled(true);
    page->onBtnSoundClicked();
    EXPECT_TRUE(page->findChild<QWidget*>(QStringLiteral("m_volWid"))->isHidden()) << "stopped: no volume pop-up";
    button("m_pBtnPlay")->click();
    ASSERT_TRUE(w->m_bPlaying);
    ASSERT_TRUE(clienttest::waitFor([&] { return w->dateLabel()->text().startsWith(QLatin1String("2026-03-05 12:")); },
                                    20000));
    page->onBtnSoundClicked();
    EXPECT_FALSE(page->findChild<QWidget*>(QStringLiteral("m_volWid"))->isHidden());
    page->setSoundResp(true);
    EXPECT_TRUE(w->m_bSoundOn);
    page->setSoundResp(false);
    EXPECT_FALSE(w->m_bSoundOn);

    button("m_pBtnFaster")->click();
    button("m_pBtnFaster")->click();
    EXPECT_EQ(w->speedLabel()->text(), QStringLiteral(">>4x"));
    EXPECT_EQ(page->speedIconName(), QStringLiteral("playback/faster_4"));
    EXPECT_TRUE(clienttest::waitFor([&] { return everyChannelAsks(2, 1); }, 20000));
    EXPECT_EQ(page->playState(), 1u);
    button("m_pBtnPlay")->click();
    EXPECT_EQ(page->playState(), 2u) << "back to normal, not paused";
    EXPECT_FALSE(w->m_bPaused);
    EXPECT_TRUE(w->speedLabel()->text().isEmpty());
    button("m_pBtnFaster")->click();
    EXPECT_EQ(w->speedLabel()->text(), QStringLiteral(">>2x")) << "the ladder restarts after normal";

    button("m_pBtnPlaySingle")->click();
    EXPECT_EQ(page->speedIconName(), QStringLiteral("playback/faster_nor"));
    EXPECT_EQ(page->playState(), 1u);
    page->normalPlayVideo();
    w->changeVideoPlayTime(QTime(12, 3, 0));
    button("m_pBtnReverse")->click();
    EXPECT_EQ(w->speedLabel()->text(), QStringLiteral("<<2x"));
    EXPECT_TRUE(clienttest::waitFor([&] { return everyChannelAsks(20, 1); }, 20000));
    page->normalPlayVideo();

    button("m_pBtnPlayAll")->click();
    EXPECT_TRUE(page->windows()[1]->m_bPlaying);
    EXPECT_FALSE(page->windows()[2]->m_bPlaying);
    EXPECT_FALSE(page->calendar()->isEnabled());
    button("m_pBtnStopAll")->click();
    for (Widget_Playback_Video* v : page->windows())
        EXPECT_FALSE(v->m_bPlaying);
    EXPECT_TRUE(page->calendar()->isEnabled());
}

// Groups and channels opened into windows: the layout by the count of
// windows shown, channels without the playback right named, a channel
// already shown not placed twice, and a group refused while a window plays
// one of its channels.
TEST(PlaybackOpening, GroupsAndDroppedChannelsFillFreeWindows)
{
    zt_devsim::DeviceConfig cfg;
    cfg.channels = 8;
    cfg.media = zt_devsim::MediaKind::H264;
    cfg.record_frames = 100000;
    cfg.playback_real_time = true;
    zt_devsim::Device sim(cfg);
    for (int ch = 0; ch < 8; ++ch)
        sim.recordings().make_segments(ch, {{usOf("2026-03-05 12:00:00"), 7500, 1}});
    pbtest::Rig rig(false);
    pbtest::Recorder two = rig.recorder(1, 2, sim.port());
    pbtest::Recorder many = rig.recorder(2, 8, sim.port());
    pbtest::Recorder small = rig.recorder(3, 1, sim.port());
    ASSERT_TRUE(rig.online(two.device) && rig.online(many.device) && rig.online(small.device));
    for (pbtest::Recorder* g : {&two, &many, &small})
        for (ztChannelData* c : g->channels)
            rig.user.setRights(c, zt_fake::CurrentUser::ChannelRights());
    zt_fake::CurrentUser::ChannelRights none;
    none.playback = false;
    rig.user.setRights(many.channels[7], none);
    Widget_Playback* page = rig.page();
    page->calendar()->setSelectDate(QDate(2026, 3, 5));
    struct Case {
        const char* name;
        pbtest::Recorder* group;
        int layout;   // the layout chosen by the windows shown
        int shown;    // windows with a channel
        int playing;  // windows that play
        int message;  // 0: none
    } cases[] = {
        {"a group of two: the 2 x 2 layout", &two, 1, 2, 2, 0},
        // Seven allowed, one refused and named: windows 2..8 after the two.
        {"eight channels, one without the right", &many, 4, 9, 9, 282},
        {"a group playing already is refused", &two, 4, 9, 9, 1299},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        rig.popups.clear();
        page->openDragDevResp(c.group->group);
        int shown = 0, playing = 0;
        for (Widget_Playback_Video* w : page->windows()) {
            shown += w->getChannel() != nullptr;
            playing += w->m_bPlaying;
        }
        EXPECT_EQ(page->currentLayout(), c.layout);
        EXPECT_EQ(shown, c.shown);
        EXPECT_EQ(playing, c.playing);
        if (c.message) {
            EXPECT_TRUE(rig.popups.lastText().startsWith(LoadStringFromID(c.message)))
                << rig.popups.lastText().toStdString();
        }
    }
    EXPECT_TRUE(rig.popups.lastText().startsWith(LoadStringFromID(1299)));
    EXPECT_FALSE(page->calendar()->isEnabled()) << "windows play";

    // A channel dropped on a free window opens there; the same channel on
    // another window is only searched for its month.
    Widget_Playback_Video* free = page->windows()[10];
    page->searchResponseByDrag(small.channels[0], free, false);
    EXPECT_EQ(free->getChannel(), small.channels[0]);
    EXPECT_TRUE(free->m_bPlaying);
    page->searchResponseByDrag(small.channels[0], page->windows()[11], false);
    EXPECT_EQ(page->windows()[11]->getChannel(), nullptr);
    page->stopAll();
}

// The window's tools on a playing recording: zoom as a table of drags
// (nested zoom maps through the first area, one too small is refused, a
// click shows the whole picture), the region snapshot's grab after its
// timer (the GUI runs meanwhile), and the player's draw callback reading
// the window's state while the GUI changes modes.
TEST_F(SyncPlayRoad, ZoomRegionSnapshotAndTheDrawCallback)
{
    ASSERT_NO_FATAL_FAILURE(searchDay(2));
    page->SetScreenLayout(0);
    Widget_Playback_Video* w = page->windows()[0];
    w->setSelected(true);
    ASSERT_TRUE(w->play());
    Widget_Video* v = w->renderWidget();
    QTest::qWait(200);
    const int W = v->width(), H = v->height();
    ASSERT_GT(W, 200);
    auto drag = [&](QPoint a, QPoint b) {
        QMouseEvent press(QEvent::MouseButtonPress, a, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(v, &press);
        QMouseEvent move(QEvent::MouseMove, b, Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(v, &move);
        QMouseEvent release(QEvent::MouseButtonRelease, b, Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(v, &release);
    };
    w->videoZoom();
    ASSERT_TRUE(w->m_bZoomMode);
    struct Step {
        const char* name;
        QPoint from, to;
        QRect area; // null: no zoom
    } steps[] = {
        {"the left half", {0, 0}, {W / 2, H}, QRect(0, 0, W / 2, H)},
        {"its left half: the left quarter", {0, 0}, {W / 2, H}, QRect(0, 0, W / 4, H)},
        {"nine pixels wide inside: refused", {0, 0}, {36, H}, QRect(0, 0, W / 4, H)},
        {"a click: the whole picture", {40, 40}, {40, 40}, QRect()},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.name);
        drag(s.from, s.to);
        const QRect got = w->zoomArea();
        if (s.area.isNull()) {
            EXPECT_TRUE(got.isNull());
            EXPECT_EQ(w->viewArea(), QRectF(0, 0, 1, 1));
        } else {
            EXPECT_NEAR(got.width(), s.area.width(), 1);
            EXPECT_EQ(got.left(), s.area.left());
            EXPECT_NEAR(w->viewArea().right(), double(got.right()) / W, 0.01);
        }
    }
    // Zoom is left by the screenshot mode, which pauses and resumes.
    w->videoScreenShot();
    EXPECT_TRUE(w->m_bScreenShotMode);
    EXPECT_FALSE(w->m_bZoomMode);
    EXPECT_EQ(page->playState(), 1u) << "the page paused for the region";
    // A region too small grabs nothing; one of 100 x 50 grabs 96 x 46 after
    // the timer, while the GUI goes on.
    drag({10, 10}, {19, 60});
    EXPECT_FALSE(w->screenShotTimer()->isActive());
    int ticks = 0;
    QTimer tick;
    QObject::connect(&tick, &QTimer::timeout, [&] {
        ++ticks;
        // The preview: its Exit saves nothing.
        for (QWidget* t : QApplication::topLevelWidgets())
            if (t->objectName() == QLatin1String("playbackScreenShotDialog") && t->isVisible())
                if (auto* d = qobject_cast<QDialog*>(t))
                    d->reject();
    });
    tick.start(50);
    drag({20, 20}, {120, 70});
    EXPECT_TRUE(w->screenShotTimer()->isActive());
    ASSERT_TRUE(clienttest::waitFor([&] { return !w->lastGrabSize().isEmpty(); }, 10000));
    EXPECT_GE(ticks, 10) << "the GUI ran during the wait";
    EXPECT_EQ(w->lastGrabSize(), QSize(96, 46));
    EXPECT_TRUE(w->lastRegionShot().isEmpty()) << "exit saves nothing";
    EXPECT_TRUE(w->m_bScreenShotMode) << "the mode stays on";

    tick.stop();
    // The player's drawing reads the window's state on its own thread while
    // the GUI changes the modes, drags, resizes the picture and closes and
    // reopens the session.
    for (int i = 0; i < 40; ++i) {
        SCOPED_TRACE(i);
        page->resize(900 + 4 * (i % 10), 700 + 2 * (i % 7));
        QCoreApplication::processEvents();
        w->videoZoom();
        drag({5, 5}, {5 + i * 3 + 20, 60});
        Widget_Playback_Video::DrawState s = w->drawState();
        EXPECT_EQ(s.area, v->size());
        EXPECT_EQ(s.handle, w->playHandle());
        w->videoScreenShot();
        QTest::qWait(5);
        w->videoScreenShot();
        if (i % 10 == 9) {
            w->stop();
            s = w->drawState();
            EXPECT_EQ(s.handle, nullptr);
            EXPECT_FALSE(s.zoom || s.shot);
            ASSERT_TRUE(w->play());
            EXPECT_EQ(w->drawState().handle, w->playHandle());
        }
    }
    w->stop();
    const Widget_Playback_Video::DrawState s = w->drawState();
    EXPECT_EQ(s.handle, nullptr);
    EXPECT_FALSE(s.zoom || s.shot);
}

// Clip recording of the played stream: a file ffprobe reads with about the
// recorded length, named by the play time, the index row at its end, and
// the picture of its first key frame beside it; a start refused (the record
// folder cannot be made) leaves no row.
TEST_F(SyncPlayRoad, AClipRecordingAndARefusedOne)
{
    ASSERT_NO_FATAL_FAILURE(searchDay(2));
    ZTLocalManualRecordFileInfoTable* manual = Model_ServiceLocator::getManualRecordFile();
    ASSERT_TRUE(manual);
    Widget_Playback_Video* w = page->windows()[0];
    w->setSelected(true);
    ASSERT_TRUE(w->play());
    ASSERT_TRUE(clienttest::waitFor([&] { return w->dateLabel()->text().startsWith(QLatin1String("2026-03-05 12:")); },
                                    20000));
    ZTAppSettings* settings = Model_ServiceLocator::getSettings();
    const QString keep = settings->getRecordPath();
    auto setRecordPath = [&](const QString& path) {
        ZTAppSettingItemBase::settings()->setValue(settings->videoPath.key(), path);
    };
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString blocked = dir.path() + QStringLiteral("/blocked");
    QFile(blocked).open(QIODevice::WriteOnly); // a file where the folder should be
    setRecordPath(blocked);
    rig.popups.clear();
    w->record();
    EXPECT_TRUE(rig.popups.showedText(264));
    EXPECT_FALSE(w->m_bRecording);
    EXPECT_FALSE(manual->pendingRecords.contains(r.channels[0]->m_id)) << "no row for a clip never made";

    setRecordPath(dir.path() + QStringLiteral("/records"));
    w->record();
    ASSERT_TRUE(w->m_bRecording) << rig.popups.lastText().toStdString();
    EXPECT_TRUE(rig.popups.showedText(265));
    EXPECT_TRUE(manual->pendingRecords.contains(r.channels[0]->m_id));
    EXPECT_TRUE(w->clipFile().contains(QLatin1String("20260305"))) << "named by the play time";
    EXPECT_EQ(w->clipPicture(), w->clipFile().left(w->clipFile().lastIndexOf(QLatin1Char('.'))) + QStringLiteral(".png"));
    QTest::qWait(4000);
    w->record();
    EXPECT_FALSE(w->m_bRecording);
    EXPECT_FALSE(manual->pendingRecords.contains(r.channels[0]->m_id)) << "the row went to the index";
    w->stop();
    QProcess probe;
    probe.start(QStringLiteral("ffprobe"), {QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-show_entries"),
                                            QStringLiteral("format=duration"), QStringLiteral("-of"),
                                            QStringLiteral("csv=p=0"), w->clipFile()});
    ASSERT_TRUE(probe.waitForFinished(30000));
    const double seconds = probe.readAllStandardOutput().trimmed().toDouble();
    EXPECT_GT(seconds, 2.0) << w->clipFile().toStdString();
    EXPECT_LT(seconds, 8.0);
    // The picture beside it: the clip's first key frame.
    QProcess picture;
    picture.start(QStringLiteral("ffprobe"), {QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-show_entries"),
                                              QStringLiteral("stream=width,height"), QStringLiteral("-of"),
                                              QStringLiteral("csv=p=0"), w->clipPicture()});
    ASSERT_TRUE(picture.waitForFinished(30000));
    EXPECT_EQ(picture.readAllStandardOutput().trimmed().toStdString(), "640,360") << w->clipPicture().toStdString();
    setRecordPath(keep);
}

// The window grid's menu runs the playing window's own tools: its snapshot
// entry saves a picture, its record entry starts a clip and, reading "Stop
// recording" then, ends it; both files are read back by ffprobe. Each entry
// is opened by a right click and chosen by a click on it.
TEST_F(SyncPlayRoad, TheGridMenusSnapshotAndRecordMakeTheirFiles)
{
    ASSERT_NO_FATAL_FAILURE(searchDay(2));
    Widget_Playback_Video* w = page->windows()[0];
    w->setSelected(true);
    ASSERT_TRUE(w->play());
    ASSERT_TRUE(clienttest::waitFor([&] { return w->dateLabel()->text().startsWith(QLatin1String("2026-03-05 12:")); },
                                    20000));
    ZTAppSettings* settings = Model_ServiceLocator::getSettings();
    const QString keep = settings->getRecordPath();
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    ZTAppSettingItemBase::settings()->setValue(settings->videoPath.key(), dir.path() + QStringLiteral("/records"));
    Widget_Playback_Videos* grid = page->grid();
    using E = Widget_Playback_Videos::Entry;
    auto choose = [&](E entry) {
        QTest::mouseRelease(grid, Qt::RightButton, Qt::NoModifier, QPoint(20, 20));
        QWidget* menu = grid->action(entry)->actionWidget()->window();
        EXPECT_TRUE(clienttest::waitFor([&] { return menu->isVisible(); }, 5000));
        EXPECT_TRUE(grid->action(entry)->isEnabled());
        QTest::mouseClick(grid->action(entry)->actionWidget()->iconButton(), Qt::LeftButton);
        EXPECT_TRUE(clienttest::waitFor([&] { return !menu->isVisible(); }, 5000)) << "the menu closes";
    };
    auto probe = [](const QString& file, const QString& entries) {
        QProcess p;
        p.start(QStringLiteral("ffprobe"), {QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-show_entries"),
                                            entries, QStringLiteral("-of"), QStringLiteral("csv=p=0"), file});
        p.waitForFinished(30000);
        return QString::fromUtf8(p.readAllStandardOutput()).trimmed();
    };

    ASSERT_NO_FATAL_FAILURE(choose(E::Snapshot));
    ASSERT_TRUE(clienttest::waitFor([&] { return !w->lastCapture().isEmpty() && QFileInfo(w->lastCapture()).size() > 0; },
                                    10000));
    EXPECT_EQ(probe(w->lastCapture(), QStringLiteral("stream=width,height")), QStringLiteral("640,360"))
        << w->lastCapture().toStdString();

    ASSERT_NO_FATAL_FAILURE(choose(E::Record));
    ASSERT_TRUE(w->m_bRecording) << rig.popups.lastText().toStdString();
    grid->refreshMenu();
    EXPECT_EQ(grid->action(E::Record)->text(), LoadStringFromID(272));
    QTest::qWait(4000);
    ASSERT_NO_FATAL_FAILURE(choose(E::Record));
    EXPECT_FALSE(w->m_bRecording);
    w->stop();
    const double seconds = probe(w->clipFile(), QStringLiteral("format=duration")).toDouble();
    EXPECT_GT(seconds, 2.0) << w->clipFile().toStdString();
    EXPECT_TRUE(w->clipFile().startsWith(dir.path())) << w->clipFile().toStdString();
    ZTAppSettingItemBase::settings()->setValue(settings->videoPath.key(), keep);
}

// The clip button: the first press opens clip mode with its proposal; in
// the four-row time line the ticked rows' spans reach the download by time
// with their begin, end (ordered) and stream; a channel without the
// download right is named and left out; equal markers leave no span; in
// one row equal markers are refused with clip mode kept on.
TEST_F(SyncPlayRoad, TheClipButtonsSpansAndRefusals)
{
    ASSERT_NO_FATAL_FAILURE(searchDay(2));
    page->windows()[0]->setSelected(true);
    QAbstractButton* clip = button("m_pBtnClipVideo");
    ASSERT_TRUE(clip->isVisible());
    clip->click();
    ASSERT_TRUE(page->clipMode());
    EXPECT_TRUE(page->timeLine()->videoClipModel());
    EXPECT_EQ(clip->toolTip(), LoadStringFromID(224));
    // The markers dragged so that the start lies after the end.
    page->timeLine()->setCutTimes(QTime(12, 3, 0), QTime(12, 1, 0));
    ASSERT_GE(page->timeLine()->clipBoxes().size(), 2);
    page->timeLine()->clipBoxes()[0]->click();
    page->timeLine()->clipBoxes()[1]->click();
    ASSERT_EQ(page->timeLine()->GetCutCheckCount(), 3);
    // Close the dialog as soon as it shows.
    QTimer::singleShot(300, [] {
        for (QWidget* t : QApplication::topLevelWidgets())
            if (t->objectName() == QLatin1String("downloadByTimeDialog") && t->isVisible())
                t->close();
    });
    clip->click();
    ASSERT_EQ(page->lastCuts().size(), 2);
    for (int i = 0; i < 2; ++i) {
        const ZTDownload_Cut& c = page->lastCuts()[i];
        EXPECT_EQ(c.wndIndex, i);
        EXPECT_EQ(c.channel, r.channels[i]);
        EXPECT_EQ(recHour(c.begin) * 60 + recMinute(c.begin), 12 * 60 + 1);
        EXPECT_EQ(recHour(c.end) * 60 + recMinute(c.end), 12 * 60 + 3);
        EXPECT_EQ(c.streamType, 0);
    }
    EXPECT_FALSE(page->clipMode());
    EXPECT_EQ(clip->toolTip(), LoadStringFromID(41));

    // One row (one window shown): equal markers refused, clip mode stays.
    page->SetScreenLayout(0);
    clip->click();
    ASSERT_TRUE(page->clipMode());
    page->timeLine()->setCutTimes(QTime(12, 2, 0), QTime(12, 2, 0));
    rig.popups.clear();
    clip->click();
    EXPECT_TRUE(rig.popups.showedText(1179));
    EXPECT_TRUE(page->clipMode());
    // One row of a window that plays the sub stream: the clip is of the sub
    // stream too.
    Widget_Playback_Video* w0 = page->windows()[0];
    w0->setStartRecoedInfo(w0->beginTime(), w0->endTime(), QStringLiteral("sub stream"), w0->recordType());
    page->timeLine()->setCutTimes(QTime(12, 1, 0), QTime(12, 3, 0));
    QTimer::singleShot(300, [] {
        for (QWidget* t : QApplication::topLevelWidgets())
            if (t->objectName() == QLatin1String("downloadByTimeDialog") && t->isVisible())
                t->close();
    });
    clip->click();
    ASSERT_EQ(page->lastCuts().size(), 1);
    EXPECT_EQ(page->lastCuts()[0].wndIndex, 0);
    EXPECT_EQ(page->lastCuts()[0].streamType, 1);
    EXPECT_FALSE(page->clipMode());
}
