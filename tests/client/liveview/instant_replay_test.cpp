// A live tile's instant replay against the simulator through the real
// backends: the compact player searches the span before the tile's last
// picture, plays the recordings inside it with the slider following the
// play time, pauses and resumes, switches sound, and at the file's end, or
// when nothing is found, the tile goes back to live video.
#include "tile_rig.h"

#include "deviceiteminfo.h"
#include "inprocess_test.h"
#include "previewvideo.h"
#include "previewvideoframe.h"
#include "simpplayback.h"
#include "sspushbutton.h"
#include "sstoolbutton.h"
#include "widget_video.h"
#include "ztchanneldata.h"
#include "ztdevbase.h"
#include "ztsdkguard.h"
#include "ztslider.h"
#include "zttimescale.h"

#include "zt_devsim/devsim.h"
#include "zt_devsim/features.h"
#include "zt_devsim/media_sessions.h"
#include "zt_devsim/recordings.h"

#include <QDateTime>
#include <QElapsedTimer>
#include <QTest>
#include <QWidget>

#include <gtest/gtest.h>

#include <algorithm>

namespace {

const bool g_onX = !qEnvironmentVariableIsEmpty("DISPLAY") && qEnvironmentVariable("ZT_TEST_QPA") == QLatin1String("xcb");

uint64_t usOf(const char* text)
{
    QDateTime t = QDateTime::fromString(QLatin1String(text), QStringLiteral("yyyy-MM-dd hh:mm:ss"));
    t.setTimeSpec(Qt::UTC);
    return uint64_t(t.toSecsSinceEpoch()) * 1000000ull;
}

class InstantReplay : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (!g_onX)
            GTEST_SKIP() << "needs an X display and ZT_TEST_QPA=xcb (run under xvfb-run -a)";
        static bool once = [] {
            ZtSdkGuard::initAll();
            return true;
        }();
        (void)once;
        zt_devsim::DeviceConfig cfg;
        cfg.channels = 2;
        cfg.media = zt_devsim::MediaKind::H264;
        cfg.record_frames = 100000;
        cfg.playback_real_time = true;
        sim = std::make_unique<zt_devsim::Device>(cfg);
        // A file of the day outside the replay's span (the device does not
        // answer it), one before it (clipped to its begin), two inside it.
        sim->recordings().make_segments(0, {{usOf("2026-03-05 10:30:00"), 125, 1},
                                            {usOf("2026-03-05 11:59:50"), 500, 1},
                                            {usOf("2026-03-05 12:02:00"), 500, 2},
                                            {usOf("2026-03-05 12:05:00"), 250, 1}});
        rig = std::make_unique<tiletest::Rig>();
        device = rig->device(1, 2, QStringLiteral("127.0.0.1"), sim->port());
        ASSERT_TRUE(rig->online(device, 30000));
        for (int i = 0; i < 2; ++i)
            rig->setCaps(device, i, {});
        top = std::make_unique<QWidget>();
        top->resize(640, 400);
        top->show();
        frame = new PreviewVideoFrame(top.get(), false);
        frame->setGeometry(0, 0, 640, 400);
        frame->show();
        frame->setChannel(rig->channel(device, 0), true);
        ASSERT_TRUE(frame->video()->isPlaying());
    }
    void TearDown() override
    {
        top.reset();
        rig.reset();
        sim.reset();
    }
    std::vector<zt_devsim::MediaSession> playbacks() const
    {
        std::vector<zt_devsim::MediaSession> out;
        for (const zt_devsim::MediaSession& s : sim->media_sessions().sessions())
            if (s.open_type == 121)
                out.push_back(s);
        return out;
    }
    QString playTime(simpPlayback* p) const
    {
        char buffer[64] = {};
        if (!p->playHandle() || device->facade()->getRemotePlayTime(p->playHandle(), buffer, 64) < 0)
            return QString();
        return QString::fromLatin1(buffer);
    }

    std::unique_ptr<zt_devsim::Device> sim;
    std::unique_ptr<tiletest::Rig> rig;
    std::unique_ptr<QWidget> top;
    DeviceIteminfo* device = nullptr;
    PreviewVideoFrame* frame = nullptr;
};

} // namespace

TEST_F(InstantReplay, PlaysTheSpanWithTheSliderPausesSwitchesSoundAndReturnsAtTheEnd)
{
    frame->video()->m_strLastPreviewTime = QStringLiteral("2026-03-05 12:10:00");
    const size_t livesBefore = sim->live_opens().size();
    frame->startPlayback();
    simpPlayback* p = PreviewVideoFrame::m_simpePlayback;
    ASSERT_NE(p, nullptr);
    EXPECT_TRUE(frame->isPlayback(true));
    EXPECT_FALSE(frame->video()->isPlaying()) << "the live video stopped for the replay";
    EXPECT_EQ(p->page(), 0) << "loading while the search runs";
    EXPECT_FALSE(p->playButton()->isVisible());
    EXPECT_TRUE(p->returnButton()->isVisible());

    // The search's answers wait for the first tick of the search timer.
    ASSERT_TRUE(clienttest::waitFor([&] { return p->playHandle() != nullptr; }, 15000));
    EXPECT_EQ(p->page(), 1);
    EXPECT_TRUE(p->playButton()->isVisible());
    EXPECT_TRUE(p->slider()->isVisible());
    struct Part {
        const char* begin;
        const char* end;
        quint32 inSpan;
        qint64 seconds;
    } want[] = {{"2026-03-05 12:00:00", "2026-03-05 12:00:09", 1, 9},
                {"2026-03-05 12:02:00", "2026-03-05 12:02:19", 1, 19},
                {"2026-03-05 12:05:00", "2026-03-05 12:05:09", 1, 9}};
    ASSERT_EQ(p->segments().size(), int(std::size(want)));
    for (int i = 0; i < p->segments().size(); ++i) {
        SCOPED_TRACE(i);
        const simpPlayback::Segment& s = p->segments().at(i);
        EXPECT_EQ(s.begin.toString("yyyy-MM-dd hh:mm:ss"), QLatin1String(want[i].begin));
        EXPECT_EQ(s.end.toString("yyyy-MM-dd hh:mm:ss"), QLatin1String(want[i].end));
        EXPECT_EQ(s.inSpan, want[i].inSpan);
        EXPECT_EQ(s.seconds, want[i].seconds);
    }
    EXPECT_EQ(p->total(), 37);
    ASSERT_FALSE(playbacks().empty());
    EXPECT_NE(playbacks().back().open_payload.size(), 0u);

    // The slider follows the play time (paced by the recording itself).
    ASSERT_TRUE(clienttest::waitFor([&] { return p->slider()->value() >= 8; }, 20000)) << p->slider()->value();
    const QString shown = playTime(p);
    EXPECT_TRUE(shown.startsWith(QLatin1String("2026-03-05 12:00:0"))) << shown.toStdString();

    // Pause holds the play time; play again moves it on.
    QTest::mouseClick(p->playButton(), Qt::LeftButton);
    EXPECT_EQ(p->playState(), 2u);
    QTest::qWait(600);
    const QString held = playTime(p);
    QTest::qWait(1500);
    EXPECT_EQ(playTime(p), held) << "paused";
    QTest::mouseClick(p->playButton(), Qt::LeftButton);
    EXPECT_EQ(p->playState(), 0u);
    EXPECT_NE(p->playHandle(), nullptr) << "resumed in the same session, not a new start";
    ASSERT_TRUE(clienttest::waitFor([&] { return playTime(p) > held; }, 10000)) << held.toStdString();

    // Sound on and off in the session.
    QTest::mouseClick(p->voiceButton(), Qt::LeftButton);
    EXPECT_TRUE(p->soundOn());
    EXPECT_TRUE(p->voiceButton()->styleSheet().contains(QLatin1String("Controlbar_volume")));
    QTest::mouseClick(p->voiceButton(), Qt::LeftButton);
    EXPECT_FALSE(p->soundOn());
    EXPECT_TRUE(p->voiceButton()->styleSheet().contains(QLatin1String("Controlbar_mute")));

    // A click on the groove's middle seeks into the second file.
    p->Onclicked(50);
    ASSERT_TRUE(clienttest::waitFor([&] { return playTime(p).startsWith(QLatin1String("2026-03-05 12:02:")); }, 15000))
        << playTime(p).toStdString();

    // The end of the file: the tile plays live again.
    sim->media_sessions().end_playbacks();
    ASSERT_TRUE(clienttest::waitFor([&] { return frame->video()->isPlaying(); }, 15000));
    EXPECT_FALSE(frame->isPlayback(false));
    EXPECT_TRUE(p->isHidden());
    EXPECT_EQ(p->playHandle(), nullptr);
    EXPECT_GT(sim->live_opens().size(), livesBefore);
    EXPECT_TRUE(rig->popups().lastText().isEmpty()) << rig->popups().lastText().toStdString();
}

TEST_F(InstantReplay, NothingFoundOrASearchNeverAnsweredReturnsToLiveWithItsMessage)
{
    struct Case {
        const char* what;
        bool withhold;
    } cases[] = {{"a span without recordings", false}, {"the device never answers", true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        rig->popups().clear();
        sim->features().clear_scripts();
        if (c.withhold) {
            zt_devsim::Script withhold;
            withhold.silent = true;
            sim->features().script_search_channel(0, withhold);
        }
        frame->video()->m_strLastPreviewTime = QStringLiteral("2026-03-04 12:10:00");
        QElapsedTimer t;
        t.start();
        frame->startPlayback();
        ASSERT_TRUE(frame->isPlayback(true));
        ASSERT_TRUE(clienttest::waitFor([&] { return frame->video()->isPlaying(); }, 20000));
        EXPECT_TRUE(rig->popups().showedText(155)) << rig->popups().lastText().toStdString();
        // An answer without recordings says so when it comes, not at the
        // search's time limit (30 s, scaled).
        if (!c.withhold) {
            EXPECT_LT(t.elapsed(), ZtTimeScale::ms(30000)) << "back to live at the answer";
        }
        EXPECT_FALSE(frame->isPlayback(false));
        EXPECT_TRUE(playbacks().empty()) << "nothing was played";
    }
}
