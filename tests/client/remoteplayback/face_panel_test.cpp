// The face event playback panel against the device simulator through the
// real backends, in native windows: its window widened to 30 s, Play
// searching and playing the recording (moving video), pause and resume,
// single frame, the speed steps, stop back to the picture, no record, no
// right, the file's end, the device's logout (not another's), the relay
// limit only for a relayed device of that id family and never after a stop.
#include "playback_rig.h"

#include "cxmllanguage.h"
#include "deviceiteminfo.h"
#include "sstoolbutton.h"
#include "widget_video.h"
#include "ztchanneldata.h"
#include "ztfacepicwidget.h"
#include "ztfaceplaybackwidget.h"
#include "ztvolumewidget.h"

#include "zt_devsim/devsim.h"
#include "zt_devsim/media_sessions.h"
#include "zt_devsim/recordings.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QBuffer>
#include <QImage>
#include <QLabel>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

#include <memory>

namespace {

QDateTime panelUtc(const char* text)
{
    QDateTime t = QDateTime::fromString(QLatin1String(text), QStringLiteral("yyyy-MM-dd hh:mm:ss"));
    t.setTimeSpec(Qt::UTC);
    return t;
}

uint64_t panelUs(const char* text)
{
    return uint64_t(panelUtc(text).toSecsSinceEpoch()) * 1000000ull;
}

QByteArray panelScene()
{
    QImage img(160, 90, QImage::Format_RGB32);
    img.fill(QColor(40, 120, 200));
    QByteArray bytes;
    QBuffer buf(&bytes);
    buf.open(QIODevice::WriteOnly);
    img.save(&buf, "JPG");
    return bytes;
}

class FacePanel : public ::testing::Test
{
protected:
    void SetUp() override
    {
        zt_devsim::DeviceConfig cfg;
        cfg.channels = 2;
        cfg.media = zt_devsim::MediaKind::H264;
        cfg.record_frames = 100000;
        cfg.playback_real_time = true;
        sim = std::make_unique<zt_devsim::Device>(cfg);
        // Two minutes at 25 frames a second.
        sim->recordings().make_segments(0, {{panelUs("2026-03-05 12:30:00"), 3000, 1}});
        r = rig.recorder(1, 2, sim->port());
        ASSERT_TRUE(rig.online(r.device));
        rig.user.setRights(r.channels[0], zt_fake::CurrentUser::ChannelRights());
        panel = std::make_unique<ZTFacePlaybackWidget>(nullptr);
        panel->resize(480, 320);
        panel->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(panel.get()));
    }
    template <class T> T* child(const char* name) { return panel->findChild<T*>(QLatin1String(name)); }
    SSToolButton* button(const char* name) { return child<SSToolButton>(name); }
    bool startPlaying()
    {
        button("m_pBtnPlay")->click();
        return clienttest::waitFor([&] { return panel->isPlaying(); }, 20000);
    }

    std::unique_ptr<zt_devsim::Device> sim;
    pbtest::Rig rig{false}; // a sub user: rights per channel
    pbtest::Recorder r;
    std::unique_ptr<ZTFacePlaybackWidget> panel;
};

} // namespace

TEST_F(FacePanel, PlaysTheEventsRecordingAndItsButtonsFollowWhatTheDeviceAccepted)
{
    // Empty: nothing enabled, a press on the empty picture asks for nothing.
    QSignalSpy full(panel.get(), &ZTFacePlaybackWidget::OnFullScreenReq);
    EXPECT_FALSE(button("m_pBtnPlay")->isEnabled());
    QTest::mouseClick(panel->picture(), Qt::LeftButton);
    EXPECT_EQ(full.count(), 0);

    // A 29 s event is played as 30 s from its begin; 30 s stays.
    const QDateTime begin = panelUtc("2026-03-05 12:30:10");
    panel->setPlaybackParam(r.channels[0], begin, begin.addSecs(29), panelScene());
    EXPECT_EQ(panel->end(), begin.addSecs(30));
    panel->setPlaybackParam(r.channels[0], begin, begin.addSecs(45), panelScene());
    EXPECT_EQ(panel->end(), begin.addSecs(45));
    EXPECT_TRUE(button("m_pBtnPlay")->isEnabled());
    EXPECT_TRUE(button("m_pBtnFullScreen")->isEnabled());
    QTest::mouseClick(panel->picture(), Qt::LeftButton);
    EXPECT_EQ(full.count(), 1) << "a press on the picture asks for full screen";

    // Stop while idle resets and writes nothing.
    button("m_pBtnStop")->setEnabled(true);
    panel->OnStopBtnClick();
    EXPECT_TRUE(button("m_pBtnPlay")->isEnabled());

    ASSERT_TRUE(startPlaying()) << rig.popups.lastText().toStdString();
    EXPECT_TRUE(panel->video()->isVisible());
    EXPECT_FALSE(panel->picture()->isVisible());
    EXPECT_FALSE(button("m_pBtnPlay")->isEnabled());
    EXPECT_TRUE(button("m_pBtnPause")->isEnabled());
    EXPECT_EQ(panel->speed(), 5u);
    // Moving video: two pictures of the video area differ.
    QImage first, second;
    ASSERT_TRUE(clienttest::waitFor([&] {
        first = pbtest::screenShot(panel->video());
        QTest::qWait(400);
        second = pbtest::screenShot(panel->video());
        return !first.isNull() && first != second;
    }, 20000));

    // Pause, then Play resumes with "normal".
    button("m_pBtnPause")->click();
    EXPECT_TRUE(panel->paused());
    EXPECT_TRUE(button("m_pBtnPlay")->isEnabled());
    EXPECT_FALSE(button("m_pBtnPause")->isEnabled());
    button("m_pBtnPlay")->click();
    ASSERT_TRUE(clienttest::waitFor([&] { return !panel->paused(); }, 20000));
    EXPECT_TRUE(panel->isPlaying());

    // Single frame shows its text; the speed steps from there go to 4x and come back.
    button("m_pBtnSingle")->click();
    EXPECT_TRUE(panel->singleFrame());
    EXPECT_EQ(panel->speedLabel()->text(), LoadStringFromID(247));
    panel->OnFastBtnClick();
    EXPECT_FALSE(panel->singleFrame());
    EXPECT_EQ(panel->speed(), 7u);
    EXPECT_EQ(panel->speedLabel()->text(), "4");
    panel->OnSlowBtnClick();
    panel->OnSlowBtnClick();
    EXPECT_EQ(panel->speed(), 5u);
    EXPECT_TRUE(panel->speedLabel()->text().isEmpty()) << "normal speed clears the label";
    EXPECT_FALSE(button("m_pBtnPlay")->isEnabled());
    for (int i = 0; i < 6; ++i)
        panel->OnFastBtnClick();
    EXPECT_EQ(panel->speed(), 9u) << "no step past 16x";
    EXPECT_EQ(panel->speedLabel()->text(), "16");

    // Stop: the picture again, Play ready; no relay limit was started.
    EXPECT_FALSE(panel->relayTimer()->isActive());
    button("m_pBtnStop")->click();
    EXPECT_FALSE(panel->isPlaying());
    EXPECT_EQ(panel->m_pPlayHandle, nullptr);
    EXPECT_TRUE(panel->picture()->isVisible());
    EXPECT_TRUE(button("m_pBtnPlay")->isEnabled());
    EXPECT_FALSE(button("m_pBtnPause")->isEnabled());
    EXPECT_EQ(panel->speed(), 5u);

    // The file's end stops it (once the recorder sends the file: an end
    // asked before its playback began would not reach it).
    auto sending = [&] {
        size_t n = 0;
        for (const zt_devsim::MediaSession& m : sim->media_sessions().sessions())
            n += (m.open_type == 121 || m.open_type == 404) && !m.sent.empty();
        return n;
    };
    const size_t sentBefore = sending();
    ASSERT_TRUE(startPlaying());
    ASSERT_TRUE(clienttest::waitFor([&] { return sending() > sentBefore; }, 20000));
    sim->media_sessions().end_playbacks();
    EXPECT_TRUE(clienttest::waitFor([&] { return !panel->isPlaying(); }, 20000));
    EXPECT_TRUE(button("m_pBtnPlay")->isEnabled());

    // Another device's logout is ignored; its own (any channel) stops it.
    ASSERT_TRUE(startPlaying());
    emit r.device->DevLogout(qint64(r.device->m_ID) + 1000, -1);
    EXPECT_TRUE(panel->isPlaying());
    emit r.device->DevLogout(qint64(r.device->m_ID), 1);
    EXPECT_TRUE(panel->isPlaying()) << "another channel removed";
    emit r.device->DevLogout(qint64(r.device->m_ID), -1);
    EXPECT_FALSE(panel->isPlaying());
}

TEST_F(FacePanel, NoRecordNoRightAndTheRelayLimit)
{
    // Nothing recorded in the window: its message, nothing starts.
    const QDateTime empty = panelUtc("2026-03-05 08:00:00");
    panel->setPlaybackParam(r.channels[0], empty, empty.addSecs(10), panelScene());
    button("m_pBtnPlay")->click();
    ASSERT_TRUE(clienttest::waitFor([&] { return rig.popups.showedText(154); }, 20000));
    EXPECT_FALSE(panel->isPlaying());
    EXPECT_TRUE(panel->picture()->isVisible());

    // No playback right on the channel: its message, nothing starts.
    const QDateTime begin = panelUtc("2026-03-05 12:30:10");
    panel->setPlaybackParam(r.channels[0], begin, begin.addSecs(30), panelScene());
    zt_fake::CurrentUser::ChannelRights none;
    none.playback = false;
    rig.user.setRights(r.channels[0], none);
    rig.popups.clear();
    button("m_pBtnPlay")->click();
    ASSERT_TRUE(clienttest::waitFor([&] { return rig.popups.showedText(255); }, 20000));
    EXPECT_FALSE(panel->isPlaying());
    rig.user.setRights(r.channels[0], zt_fake::CurrentUser::ChannelRights());

    // The relay limit: an id of the family, at most 19 characters, relayed.
    struct Case {
        const char* id;
        int relay;
        bool limited;
    } const cases[] = {{"ztv0000000000000001", 1, true}, {"ZTV00000000000000001", 1, false},
                       {"ZTV0000000000000001", 0, false}, {"ABC0000000000000001", 1, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        r.device->m_P2PID = QLatin1String(c.id);
        r.device->m_RelayMode = c.relay;
        ASSERT_TRUE(startPlaying());
        EXPECT_EQ(panel->relayTimer()->isActive(), c.limited);
        button("m_pBtnStop")->click();
        EXPECT_FALSE(panel->relayTimer()->isActive()) << "a stop ends the limit";
    }
    // A limited playback ends at its limit (a tenth of 300 s here) with its notice.
    r.device->m_P2PID = QStringLiteral("ZTV0000000000000001");
    r.device->m_RelayMode = 1;
    ASSERT_TRUE(startPlaying());
    rig.popups.clear();
    EXPECT_TRUE(clienttest::waitFor([&] { return !panel->isPlaying(); }, 60000));
    EXPECT_TRUE(rig.popups.showedText(996));
    r.device->m_P2PID.clear();
    r.device->m_RelayMode = 0;
}

TEST_F(FacePanel, SoundVolumeAndTheAttendanceWindow)
{
    const QDateTime begin = panelUtc("2026-03-05 12:30:10");
    panel->setPlaybackParam(r.channels[0], begin, begin.addSecs(30), panelScene());
    // The sound button opens the volume slider only while a playback runs.
    button("m_pBtnSound")->setEnabled(true);
    button("m_pBtnSound")->click();
    EXPECT_FALSE(panel->volume()->isVisible());
    ASSERT_TRUE(startPlaying());
    button("m_pBtnSound")->click();
    EXPECT_TRUE(panel->volume()->isVisible());
    // The slider's sound switch turns the device's sound on; Stop turns it off while the playback is still open.
    auto* soundSwitch = panel->volume()->findChild<QAbstractButton*>(QStringLiteral("m_btnSound"));
    ASSERT_NE(soundSwitch, nullptr);
    soundSwitch->click();
    EXPECT_TRUE(panel->volume()->isOn());
    EXPECT_TRUE(panel->soundOn());
    button("m_pBtnStop")->click();
    EXPECT_FALSE(panel->volume()->isOn());
    EXPECT_FALSE(panel->soundOn());
    EXPECT_FALSE(panel->volume()->isVisible());
    // Opened again on the next playback, as it was left.
    ASSERT_TRUE(startPlaying());
    EXPECT_TRUE(panel->volume()->isVisible());
    button("m_pBtnStop")->click();

    // Attendance: the search window widened to 30 s, the playback's own to 10 s; after Stop nothing is enabled.
    panel->setAttendancePlaybackParam(r.channels[0], begin, begin.addSecs(5), true);
    panel->m_attendStart = begin;
    panel->m_attendEnd = begin.addSecs(5);
    EXPECT_EQ(panel->end(), begin.addSecs(30));
    ASSERT_TRUE(startPlaying());
    EXPECT_EQ(panel->m_attendEnd, begin.addSecs(10));
    EXPECT_FALSE(panel->relayTimer()->isActive());
    button("m_pBtnStop")->click();
    EXPECT_FALSE(button("m_pBtnPlay")->isEnabled());
    EXPECT_FALSE(button("m_pBtnFullScreen")->isEnabled());
    // A 10 s window stays as it is.
    panel->setAttendancePlaybackParam(r.channels[0], begin, begin.addSecs(10), false);
    panel->m_attendEnd = begin.addSecs(10);
    panel->OnPlayBtnClick();
    ASSERT_TRUE(clienttest::waitFor([&] { return panel->isPlaying(); }, 20000));
    EXPECT_EQ(panel->m_attendEnd, begin.addSecs(10));
    panel->OnStopBtnClick();
}
