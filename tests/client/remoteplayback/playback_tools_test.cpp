// The speed bar and the control bar of the remote playback windows: the
// speed bar's exclusive steps, set without a signal, and the page applying
// a picked step; the control bar on a recording window stand-in (buttons by
// right, play state, device and login mode; its place on the window's bottom
// edge; its clicks) and on the page's own windows.
#include "playback_rig.h"

#include "deviceiteminfo.h"
#include "fake_recording_window.h"
#include "model_servicelocator.h"
#include "sstoolbutton.h"
#include "widget_playback.h"
#include "widget_playback_controlbar.h"
#include "widget_playback_playcontrol.h"
#include "widget_playback_video.h"
#include "widget_video_controlbar.h"
#include "ztchanneldata.h"

#include <gtest/gtest.h>

#include <QCloseEvent>
#include <QSignalSpy>
#include <QTest>

#include <functional>
#include <memory>

// Steps run from 1 to 9 with 5, the normal speed, in the middle. Clicks must emit the step, while
// SetCurPlaySpeed must move the check mark silently, or a speed reported by a window would come
// back as a new pick.
TEST(SpeedBar, StepsAreExclusiveAndSetWithoutASignal)
{
    Widget_Playback_PlayControl bar;
    EXPECT_EQ(bar.size(), QSize(286, 38));
    EXPECT_TRUE(bar.windowFlags() & Qt::Tool);
    EXPECT_TRUE(bar.windowFlags() & Qt::FramelessWindowHint);
    EXPECT_TRUE(bar.windowFlags() & Qt::WindowStaysOnTopHint);
    EXPECT_EQ(bar.checkedStep(), 5);
    QSignalSpy picked(&bar, &Widget_Playback_PlayControl::updatePlaySpeed);
    // The order carries the meaning: the name at index step - 1 belongs to that step, so
    // m_pBtnNormal at index 4 is step 5.
    const char* names[] = {"m_pBtnSlower_16", "m_pBtnSlower_8", "m_pBtnSlower_4", "m_pBtnSlower_2", "m_pBtnNormal",
                           "m_pBtnFaster_2",  "m_pBtnFaster_4", "m_pBtnFaster_8", "m_pBtnFaster_16"};
    for (int step = 1; step <= 9; ++step) {
        auto* b = bar.findChild<SSToolButton*>(QLatin1String(names[step - 1]));
        ASSERT_TRUE(b) << names[step - 1];
        b->click();
        ASSERT_EQ(picked.size(), 1);
        // Taking the signal out empties the spy, which is why the count is 1 again on the next
        // round.
        EXPECT_EQ(picked.takeFirst().at(0).value<unsigned char>(), step);
        EXPECT_EQ(bar.checkedStep(), step);
        int checked = 0;
        for (int s = 1; s <= 9; ++s)
            checked += bar.stepButton(s)->isChecked() ? 1 : 0;
        // Counting over all nine buttons catches an old step left checked, which checkedStep()
        // alone might not show.
        EXPECT_EQ(checked, 1);
    }
    // The checked button clicked again tells its step once more.
    bar.stepButton(9)->click();
    ASSERT_EQ(picked.size(), 1);
    EXPECT_EQ(picked.takeFirst().at(0).value<unsigned char>(), 9);

    const struct {
        // Values outside 1 to 9 fall back to 5. The row for 0 follows the one for 7, so the
        // fallback has to move the check mark and can't pass by leaving it alone.
        int set;
        int shown;
    } table[] = {{3, 3}, {7, 7}, {0, 5}, {10, 5}, {255, 5}, {1, 1}, {5, 5}};
    for (const auto& c : table) {
        bar.SetCurPlaySpeed(static_cast<unsigned char>(c.set));
        EXPECT_EQ(bar.checkedStep(), c.shown) << c.set;
    }
    EXPECT_EQ(picked.size(), 0) << "setting sends nothing";

    bar.show();
    QCloseEvent close;
    // The event goes straight to the bar. It must come back ignored with the bar hidden, so
    // closing puts the bar away and the same object can be shown again.
    QCoreApplication::sendEvent(&bar, &close);
    EXPECT_FALSE(close.isAccepted());
    EXPECT_TRUE(bar.isHidden());
}

namespace {

// Puts a control bar on a fake recording window whose flags the tests set directly. The recorder
// has no port, so nothing logs in, and device fields can be changed freely between checks.
class ControlBarOnStandIn : public ::testing::Test
{
protected:
    void SetUp() override
    {
        r = rig.recorder(1, 1);
        channel = r.channels[0];
        w = std::make_unique<zt_fake::FakeRecordingWindow>();
        w->resize(640, 360);
        w->setChannel(channel);
        rig.user.setRights(channel, {});
        w->show();
        // A fatal failure here makes googletest skip the test body, so no test works on a window
        // that never appeared.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(w.get()));
    }
    void TearDown() override
    {
        // The window goes first because it refers to a channel owned by the rig. The login type is
        // static and would otherwise carry over into later tests.
        w.reset();
        Model_ServiceLocator::zt_nLoginType = 0;
    }
    Widget_Playback_Controlbar* bar() const { return w->controlBar(); }
    void open()
    {
        // The bar is placed against the window before it is shown; false means show.
        bar()->locateControlBar(w.get());
        bar()->hideControlbar(false);
    }
    // The shown buttons, "(off)" when disabled, "(on)" when checked.
    QString state() const
    {
        // Indexed by the Button enum, so the names must keep its order.
        static const char* names[] = {"snap", "record", "zoom", "quick", "named", "region"};
        QStringList out;
        for (int b = 0; b < Widget_Playback_Controlbar::ButtonCount; ++b) {
            SSToolButton* btn = bar()->button(Widget_Playback_Controlbar::Button(b));
            // isHidden() asks about the button itself and not its parents. A hidden button is left
            // out of the text altogether, while a disabled one stays, as in "snap(off) record zoom
            // region".
            if (!btn->isHidden())
                out << QString::fromLatin1(names[b]) + (btn->isEnabled() ? "" : "(off)") + (btn->isChecked() ? "(on)" : "");
        }
        return out.join(' ');
    }

public:
    // A sub user, so that taking away a single right in a test has an effect on the buttons.
    pbtest::Rig rig{false};
    pbtest::Recorder r;
    ztChannelData* channel = nullptr;
    // Declared after the rig, so it would be destroyed before it even without TearDown.
    std::unique_ptr<zt_fake::FakeRecordingWindow> w;
};

} // namespace

TEST_F(ControlBarOnStandIn, ButtonsByRightPlayStateDeviceAndLoginMode)
{
    DeviceIteminfo* d = r.device;
    struct Row {
        const char* what;
        std::function<void(ControlBarOnStandIn*)> setup;
        const char* expected;
    };
    // Each row names its departure from the base state set in the loop below, and the buttons
    // expected then. An empty setup means the base state itself.
    const Row rows[] = {
        {"playing, every right", {}, "snap record zoom region"},
        {"paused: no clip recording", [](ControlBarOnStandIn* t) { t->w->m_bPaused = true; },
         "snap record(off) zoom region"},
        {"not playing", [](ControlBarOnStandIn* t) { t->w->m_bPlaying = false; },
         "snap(off) record(off) zoom(off) region"},
        {"no capture right",
         [](ControlBarOnStandIn* t) {
             // Starts from the default rights and clears one, so the other buttons must stay
             // enabled.
             zt_fake::CurrentUser::ChannelRights rights;
             rights.capture = false;
             t->rig.user.setRights(t->channel, rights);
         },
         "snap(off) record zoom region"},
        {"no record right",
         [](ControlBarOnStandIn* t) {
             zt_fake::CurrentUser::ChannelRights rights;
             rights.record = false;
             t->rig.user.setRights(t->channel, rights);
         },
         "snap record(off) zoom region"},
        {"zoom on", [](ControlBarOnStandIn* t) { t->w->m_bZoomMode = true; }, "snap record zoom(on) region"},
        {"region snapshot on", [](ControlBarOnStandIn* t) { t->w->m_bScreenShotMode = true; },
         "snap record zoom region(on)"},
        {"an HTTP device with record tags",
         [](ControlBarOnStandIn* t) {
             t->r.device->m_IsHttps = 0;
             t->r.device->m_SupportRecordTag = true;
         },
         "snap record zoom quick named region"},
        {"an HTTPS device with record tags",
         [](ControlBarOnStandIn* t) {
             t->r.device->m_IsHttps = 1;
             t->r.device->m_SupportRecordTag = true;
         },
         "snap record zoom quick named region"},
        {"an HTTP device without record tags", [](ControlBarOnStandIn* t) { t->r.device->m_IsHttps = 0; },
         "snap record zoom region"},
        {"record tags but no HTTP key", [](ControlBarOnStandIn* t) { t->r.device->m_SupportRecordTag = true; },
         "snap record zoom region"},
        {"device-login mode never tags",
         [](ControlBarOnStandIn* t) {
             // This device would qualify for both tag buttons, so their absence comes from the
             // login mode alone.
             t->r.device->m_IsHttps = 0;
             t->r.device->m_SupportRecordTag = true;
             Model_ServiceLocator::zt_nLoginType = 1;
         },
         "snap record zoom region"},
        {"a device of another vendor: no zoom", [](ControlBarOnStandIn* t) { t->r.device->m_FactoryType = VendorType_HIK; },
         "snap record region"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        // Everything a row may change is put back first, so rows don't depend on their order. The
        // value 2 counts as neither HTTP (0) nor HTTPS (1): with it the tag buttons stay hidden
        // even when m_SupportRecordTag is set.
        d->m_IsHttps = 2;
        d->m_SupportRecordTag = false;
        d->m_FactoryType = VendorType_ZT;
        rig.user.setRights(channel, {});
        Model_ServiceLocator::zt_nLoginType = 0;
        w->m_bPlaying = true;
        w->m_bPaused = w->m_bZoomMode = w->m_bScreenShotMode = false;
        if (row.setup)
            row.setup(this);
        // Opened after the setup so that the bar shows the row's state; it is hidden again at the
        // end of the row, so the next one goes through showing it afresh.
        open();
        EXPECT_TRUE(bar()->getVideoControlbar()->isVisible());
        EXPECT_EQ(state(), QString::fromLatin1(row.expected));
        bar()->hideControlbar(true);
    }
}

TEST_F(ControlBarOnStandIn, TheStripLiesOnTheBottomEdgeAndTellsTheWindow)
{
    w->m_bPlaying = true;
    open();
    Widget_Video_Controlbar* strip = bar()->getVideoControlbar();
    EXPECT_EQ(strip->parentWidget(), w.get());
    EXPECT_EQ(strip->width(), 638);
    // The strip keeps one pixel free on the left, right and bottom: 640 - 2 gives the width 638,
    // and with a height of 30 its top lies at 360 - 30 - 1 = 329.
    EXPECT_EQ(strip->geometry().topLeft(), QPoint(1, 360 - strip->height() - 1));
    EXPECT_EQ(strip->height(), 30);
    ASSERT_FALSE(w->enters.isEmpty());
    // The window is told that the bar is shown and how high it is.
    EXPECT_EQ(w->enters.last(), qMakePair(true, 30));
    // Painted by the next pass of the event loop, which a loaded machine can
    // hold back well past a fixed pause.
    QImage shot;
    // The result is not checked here. The last picture stays in shot even after a timeout, so it
    // is still saved and the colour checks below report the failure.
    clienttest::waitFor(
        [&] {
            shot = pbtest::screenShot(w.get());
            return QColor(shot.pixel(320, 360 - 15)) == QColor(43, 44, 46);
        },
        10000);
    shot.save(clienttest::outputDir() + QStringLiteral("/playback_controlbar.png"));
    // The strip's own dark paint lies over the bottom of the video.
    EXPECT_EQ(QColor(shot.pixel(320, 360 - 15)), QColor(43, 44, 46));
    // Row 345 lies inside the strip, which covers 329 to 358, and row 300 lies above it. The
    // second check rules out a window that is dark all over.
    EXPECT_NE(QColor(shot.pixel(320, 360 - 60)), QColor(43, 44, 46));

    // Hiding twice tells the window once.
    const int told = w->enters.size();
    bar()->hideControlbar(true);
    bar()->hideControlbar(true);
    EXPECT_EQ(w->enters.size(), told + 1);
    EXPECT_EQ(w->enters.last().first, false);
    EXPECT_FALSE(w->controlBarShown());
}

TEST_F(ControlBarOnStandIn, ClicksReachTheWindowAndTheButtonsFollowIt)
{
    // With these two fields set the tag buttons are shown, so all six buttons can be clicked in
    // one run.
    r.device->m_IsHttps = 0;
    r.device->m_SupportRecordTag = true;
    w->m_bPlaying = true;
    open();
    bar()->button(Widget_Playback_Controlbar::Snapshot)->click();
    bar()->button(Widget_Playback_Controlbar::ClipRecord)->click();
    EXPECT_TRUE(w->m_bRecording);
    // Recording is marked by a changed style sheet, not by the check mark.
    EXPECT_TRUE(bar()->button(Widget_Playback_Controlbar::ClipRecord)->styleSheet().contains(QLatin1String("Controlbar_recording")));
    bar()->button(Widget_Playback_Controlbar::Zoom)->click();
    EXPECT_TRUE(bar()->button(Widget_Playback_Controlbar::Zoom)->isChecked());
    // Region snapshot ends zoom: after the next update only it is checked.
    bar()->button(Widget_Playback_Controlbar::RegionShot)->click();
    // Takes the check marks from the window's modes again; zoom has ended there, so its button
    // must follow.
    bar()->updateButtonStatus();
    EXPECT_FALSE(bar()->button(Widget_Playback_Controlbar::Zoom)->isChecked());
    EXPECT_TRUE(bar()->button(Widget_Playback_Controlbar::RegionShot)->isChecked());
    bar()->button(Widget_Playback_Controlbar::QuickTag)->click();
    bar()->button(Widget_Playback_Controlbar::NamedTag)->click();
    // Comparing the whole list proves the order and also that no click reached the window twice.
    EXPECT_EQ(w->calls, (QStringList{QStringLiteral("capture"), QStringLiteral("record"), QStringLiteral("zoom"),
                                     QStringLiteral("region"), QStringLiteral("quick tag"), QStringLiteral("named tag")}));
    // A bar without a window does nothing on a click.
    Widget_Playback_Controlbar lone(nullptr);
    lone.button(Widget_Playback_Controlbar::Snapshot)->click();
    // Asking it to show has no effect either, as there is no window to lie on.
    lone.hideControlbar(false);
    EXPECT_FALSE(lone.getVideoControlbar()->isVisible());
}

// Checks the same bar as part of the page: where it opens, how a reported speed reaches it, and
// how the page's windows are paired with their control bars.
TEST(PlaybackPageTools, TheSpeedButtonTogglesTheBarUnderIt)
{
    pbtest::Rig rig;
    rig.recorder(1, 1);
    Widget_Playback* page = rig.page();
    Widget_Playback_PlayControl* bar = page->speedBar();
    ASSERT_TRUE(bar);
    EXPECT_TRUE(bar->isHidden());
    page->showSpeedBar();
    EXPECT_TRUE(bar->isVisible());
    auto* button = page->findChild<QWidget*>(QStringLiteral("m_pBtnPlayControl"));
    // The bar's top left corner belongs 5 pixels below the button's bottom left corner, in screen
    // coordinates because the bar is a window of its own.
    const QPoint at = button->mapToGlobal(QPoint(0, button->height() + 5));
    EXPECT_EQ(bar->pos(), at);
    page->showSpeedBar();
    EXPECT_TRUE(bar->isHidden());
    // A window's reported step checks that button, without a pick.
    QSignalSpy picked(bar, &Widget_Playback_PlayControl::updatePlaySpeed);
    page->updateSpeed(7);
    EXPECT_EQ(bar->checkedStep(), 7);
    // 12 is out of range and falls back to 5. The 7 set before makes that change visible.
    page->updateSpeed(12);
    EXPECT_EQ(bar->checkedStep(), 5);
    EXPECT_EQ(picked.size(), 0);
    // Every window has its own bar, bound to it, hidden at first.
    for (Widget_Playback_Video* w : page->windows()) {
        // Fatal on purpose, since the next lines go through this pointer.
        ASSERT_TRUE(w->controlBar());
        EXPECT_EQ(w->controlBar()->curVideoWidget(), w);
        EXPECT_FALSE(w->controlBar()->getVideoControlbar()->isVisible());
    }
    ASSERT_TRUE(page->pageControlBar());
    // The page's own bar starts without a window, unlike those checked in the loop.
    EXPECT_EQ(page->pageControlBar()->curVideoWidget(), nullptr);
}
