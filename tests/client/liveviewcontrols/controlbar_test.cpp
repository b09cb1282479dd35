// The button strip's fit and overflow, and which buttons the live control
// bar offers on a window by rights, capabilities, window state and login
// mode.
#include "controls_env.h"
#include "grid_env.h"

#include "deviceiteminfo.h"
#include "fake_devlogin_device.h"
#include "simpplayback.h"
#include "fake_tile_tools.h"
#include "fake_video_tools.h"
#include "model_servicelocator.h"
#include "previewvideo.h"
#include "previewvideoframe.h"
#include "sstoolbutton.h"
#include "videocontrolbarmanager.h"
#include "widget_video_controlbar.h"
#include "ztappsettings.h"
#include "ztchanneldata.h"
#include "ztdevparamwrap.h"
#include "ztpreview.h"
#include "ztvideoscreen.h"

#include <QCursor>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>

#include <functional>
#include <memory>

using controlstest::ControlsTest;

namespace {

// A strip of n buttons in a shown parent, at the given width. Its owner
// offers every button unless told otherwise.
struct Strip {
    using Owner = std::function<void(Widget_Video_Controlbar*, QList<SSToolButton*>&)>;
    // Each of the n buttons starts without a parent, and the bar is handed the list. The owner
    // stands in for the code that normally decides button visibility. A null owner is allowed and
    // leaves the status signal unconnected.
    Strip(int n, int width, Owner owner = offerAll)
    {
        parent.resize(width + 20, 60);
        for (int i = 0; i < n; ++i)
            buttons << new SSToolButton(nullptr, false);
        bar = new Widget_Video_Controlbar(&parent, buttons, true);
        // Connected before the width is set and the parent is shown, so a status request raised by
        // either step reaches the owner. The lambda keeps a pointer to this Strip, so the object
        // must stay where it was built.
        if (owner)
            QObject::connect(bar, &Widget_Video_Controlbar::updateBtnStatus, [this, owner] { owner(bar, buttons); });
        bar->setFixedWidth(width);
        parent.show();
        // A plain EXPECT, because gtest's fatal assertions cannot be used in a constructor.
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&parent));
    }
    // Indexes of the buttons that sit in the strip itself. The parent check leaves out buttons
    // held elsewhere, such as in the pop-up. isHidden() reads a button's own flag, so the answer
    // does not depend on whether the bar is on screen.
    QList<int> inStrip() const
    {
        QList<int> out;
        for (int i = 0; i < buttons.size(); ++i)
            if (buttons.at(i)->parentWidget() == bar && !buttons.at(i)->isHidden())
                out << i;
        return out;
    }

    static void offerAll(Widget_Video_Controlbar*, QList<SSToolButton*>& buttons)
    {
        for (SSToolButton* b : buttons)
            b->show();
    }

    // The bar is a child of this widget and is deleted with it, so nothing here deletes it.
    QWidget parent;
    QList<SSToolButton*> buttons;
    Widget_Video_Controlbar* bar = nullptr;
};

} // namespace

TEST(ControlStrip, FitAndOverflow)
{
    struct Row {
        const char* what;
        int width;
        // When set, the owner first offers all buttons and then hides those the bar has put in its
        // overflow.
        bool ownerHidesOverflow;
        QList<int> strip;
        // Counts the buttons without a place in the strip, whether or not the owner lets them be
        // seen.
        int overflow;
        bool menuButton;
    };
    // The fit is (width - 10) / 28, rounded down. At 206 that is 196 / 28 = 7, so all seven fit
    // and no place is lost to the menu button. At 200 it is 6, which leaves five buttons beside
    // the menu button and two in overflow. At 37 it is 27 / 28 = 0, so all seven overflow.
    const Row rows[] = {
        {"200 wide: 190 / 28 = 6 places, one for the menu button", 200, false, {0, 1, 2, 3, 4}, 2, true},
        {"the owner hides both overflow buttons", 200, true, {0, 1, 2, 3, 4}, 2, false},
        {"wide enough for all seven", 206, false, {0, 1, 2, 3, 4, 5, 6}, 0, false},
        {"narrower than 38: nothing fits", 37, false, {}, 7, true},
    };
    for (const Row& r : rows) {
        // The handler reads overflow(), so the second row relies on the bar having split its
        // buttons by the time it asks for their status. Capturing the row by reference is fine
        // because the table outlives the Strip.
        Strip s(7, r.width, [&r](Widget_Video_Controlbar* bar, QList<SSToolButton*>& buttons) {
            Strip::offerAll(bar, buttons);
            if (r.ownerHidesOverflow)
                for (SSToolButton* b : bar->overflow())
                    b->hide();
        });
        EXPECT_EQ(s.inStrip(), r.strip) << r.what;
        // Hiding the overflow buttons does not take them out of this list: the second row still
        // expects 2, and just the menu button goes.
        EXPECT_EQ(s.bar->overflow().size(), r.overflow) << r.what;
        EXPECT_EQ(!s.bar->menuButton()->isHidden(), r.menuButton) << r.what;
        // Overflow buttons are checked as well. Each takes 24 of the 28 pixels counted for a
        // place, so 4 are left for spacing.
        for (SSToolButton* b : s.buttons)
            EXPECT_EQ(b->width(), 24) << r.what;
        // The pop-up holds the overflow only when one of it is visible.
        const bool filled = r.overflow > 0 && !r.ownerHidesOverflow;
        EXPECT_EQ(s.bar->popup()->firstRow(), filled ? s.bar->overflow() : QList<SSToolButton*>()) << r.what;
        if (filled) {
            // Two overflow buttons give 10 + 2 * 28 = 66 pixels, and seven give 206.
            EXPECT_EQ(s.bar->popup()->width(), 10 + r.overflow * 28) << r.what;
        }
    }
}

TEST(ControlStrip, PopupSizeAndOpeningUnderTheMenuButton)
{
    // Width 200 has six places, one of them for the menu button, so five of the nine buttons stay
    // and four overflow.
    Strip s(9, 200);
    ASSERT_EQ(s.bar->overflow().size(), 4);
    Widget_Video_Controlbar_Menu menu(nullptr, {}, {});
    EXPECT_EQ(menu.height(), 0);
    // Three buttons in the first row and none in the second make one row, 10 + 3 * 28 = 94 wide
    // and 30 high.
    menu.setBtns(s.bar->overflow().mid(0, 3), {});
    EXPECT_EQ(menu.size(), QSize(94, 30));

    s.bar->showMenu();
    ASSERT_TRUE(s.bar->isShowMenu());
    const QPoint btn = s.bar->menuButton()->mapToGlobal(QPoint(0, 0));
    // QRect::right() is the last column inside the rectangle, hence the + 1. The pop-up is aligned
    // to the right edge of the menu button and starts directly below it.
    EXPECT_EQ(s.bar->menuRect().right() + 1, btn.x() + s.bar->menuButton()->width());
    EXPECT_EQ(s.bar->menuRect().top(), btn.y() + s.bar->menuButton()->height());
    EXPECT_EQ(s.bar->menuRect().width(), 10 + 4 * 28);
}

TEST(ControlStrip, ClosingThePopupClosesTheStripOnce)
{
    Strip s(9, 200);
    // Counts how often the strip reports that it was hidden. The pop-up and the strip both go away
    // on one close, yet that must give a single report.
    QSignalSpy gone(s.bar, &Widget_Video_Controlbar::controlBarWasHiden);
    s.bar->showMenu();
    ASSERT_TRUE(s.bar->isShowMenu());
    s.bar->popup()->close();
    EXPECT_FALSE(s.bar->isShowMenu());
    EXPECT_FALSE(s.bar->isVisible());
    EXPECT_EQ(gone.size(), 1);
    EXPECT_NE(s.bar->popup(), nullptr) << "a close only hides the pop-up";

    // With the strip hidden, the pop-up's hide tells nobody.
    s.bar->showMenu();
    // The strip is already hidden, so the count has to stay at 1.
    s.bar->popup()->hide();
    EXPECT_EQ(gone.size(), 1);
}

namespace {

using Button = VideoControlBarManager::Button;

// A grid with one window bound to a channel of an NVR, the window playing,
// and the bar placed over it.
class ControlBarTest : public ControlsTest
{
protected:
    void SetUp() override
    {
        channels = std::make_unique<gridtest::Channels>(1, 4);
        grid = std::make_unique<gridtest::Grid>(1);
        device = channels->devices.at(0);
        device->m_DevType = 3;
        channel = channels->all.at(0);
    }
    void TearDown() override
    {
        // bind() sets the playing flag by hand, with no stream behind it. It is cleared while the
        // grid still exists, so the windows are not destroyed while marked as playing. A frame may
        // have no video, hence the check.
        for (PreviewVideoFrame* f : grid->grid()->videoList())
            if (f->video())
                f->video()->m_bPlaying = false;
        // The settings outlive the test. A failed ASSERT in the table test leaves before the row's
        // own reset, so the value is put back here too.
        Model_ServiceLocator::getSettings()->editionRelayStreamLimit = false;
        ControlsTest::TearDown();
    }
    // Setting the playing flag directly makes the window count as showing video without a
    // connection. Without it the bar refuses the window.
    PreviewVideoFrame* bind(int tile, ztChannelData* ch)
    {
        PreviewVideoFrame* f = grid->tile(tile);
        f->setChannel(ch, false);
        f->video()->m_bPlaying = true;
        return f;
    }
    // Brings the bar over the window as the pointer would.
    void enter(PreviewVideoFrame* f)
    {
        // The real cursor is moved as well as the event sent, so code that asks for the pointer
        // position agrees with the event. sendEvent() delivers at once, so callers can check the
        // bar right after this returns.
        QCursor::setPos(f->mapToGlobal(f->rect().center()));
        QEnterEvent e(f->rect().center(), f->rect().center(), f->mapToGlobal(f->rect().center()));
        QCoreApplication::sendEvent(f, &e);
    }
    VideoControlBarManager* bar() const { return grid->grid()->controlBarManager(); }
    // (visible, enabled) of every button.
    QString state() const
    {
        // Indexed by the Button value, so the order and number of names must match that enum.
        static const char* names[] = {"snap", "record", "zoom", "talk", "tag", "fisheye", "playback"};
        QStringList out;
        for (int b = 0; b < VideoControlBarManager::ButtonCount; ++b) {
            SSToolButton* btn = bar()->button(Button(b));
            // isHidden() is used because it reads each button's own flag. An empty result
            // therefore means that every button was withdrawn, not merely that the bar is off
            // screen. A disabled button reads "talk(off)" and a checked one "talk(on)".
            if (!btn->isHidden())
                out << QString::fromLatin1(names[b]) + (btn->isEnabled() ? "" : "(off)") + (btn->isChecked() ? "(on)" : "");
        }
        return out.join(' ');
    }

public:
    // Read by the table's set-up steps.
    std::unique_ptr<zt_fake::CurrentUser> rowUser;
    // The grid (and its windows) go before the channels they show.
    std::unique_ptr<gridtest::Channels> channels;
    std::unique_ptr<gridtest::Grid> grid;
    // A plain pointer into the channels object, valid while that lives. These members are public
    // because the set-up lambdas reach them through a ControlBarTest pointer, which protected
    // access would refuse to the derived test classes.
    DeviceIteminfo* device = nullptr;
    ztChannelData* channel = nullptr;
};

} // namespace

TEST_F(ControlBarTest, ButtonsByRightsCapabilitiesWindowStateAndLoginMode)
{
    struct Row {
        const char* what;
        bool tools;  // the fake tools are installed (else the tile's own)
        // Runs after the defaults are restored and before the pointer enters. An empty function
        // means the row keeps the defaults.
        std::function<void(ControlBarTest*, PreviewVideoFrame*)> setup;
        // Written in the format of state(). An empty string also means that the bar itself must
        // not be visible.
        const char* expected;
        bool subUser = false;
    };
    // Talk needs both settings: the row "talk without audio" sets the ability alone and gets no
    // talk button.
    auto talkCaps = [](ControlBarTest* t, PreviewVideoFrame*) {
        controlstest::setAbility(t->device, 0, 28);
        controlstest::setLoginBit(t->device, "UserSetRight", 9);
    };
    const Row rows[] = {
        {"the tile's own tools and instant playback", false, {}, "snap record zoom playback"},
        {"nothing usable: no bar over the video", false,
         [](ControlBarTest* t, PreviewVideoFrame*) {
             // The withdrawn rights and the vendor type together leave no button at all, which is
             // the case where the bar stays away from a playing window.
             zt_fake::CurrentUser::ChannelRights rights;
             rights.capture = false;
             rights.record = false;
             rights.playback = false;
             t->rowUser->setRights(t->channel, rights);
             t->device->m_FactoryType = VendorType_HIK;
         },
         "", true},
        {"all tools, the super user on a recorder channel", true, {}, "snap record zoom playback"},
        {"a sub user without capture and playback rights", true,
         [](ControlBarTest* t, PreviewVideoFrame*) {
             zt_fake::CurrentUser::ChannelRights rights;
             rights.capture = false;
             rights.playback = false;
             t->rowUser->setRights(t->channel, rights);
         },
         "record zoom", true},
        {"talk on the channel and audio allowed", true, talkCaps, "snap record zoom talk playback"},
        {"another window talks", true,
         [&](ControlBarTest* t, PreviewVideoFrame* f) {
             talkCaps(t, f);
             // The open talk is counted, but this window's own flag is false, so the talk belongs
             // to another window. The button stays visible and is disabled.
             PreviewVideo::m_nOpenTalk = 1;
         },
         "snap record zoom talk(off) playback"},
        {"a device talk is open", true,
         [&](ControlBarTest* t, PreviewVideoFrame* f) {
             talkCaps(t, f);
             ZTPreview::s_bOpenDevTalk = true;
         },
         "snap record zoom talk(off) playback"},
        {"this window talks", true,
         [&](ControlBarTest* t, PreviewVideoFrame* f) {
             talkCaps(t, f);
             PreviewVideo::m_nOpenTalk = 1;
             // With the same count, the window's own flag makes the difference: the button stays
             // enabled and is checked.
             f->video()->m_bTalk = true;
         },
         "snap record zoom talk(on) playback"},
        {"the relay-limited edition offers no talk", true,
         [&](ControlBarTest* t, PreviewVideoFrame* f) {
             talkCaps(t, f);
             // The ability and the login bit are both present, so the setting alone removes the
             // button, rather than disabling it as an open talk does.
             Model_ServiceLocator::getSettings()->editionRelayStreamLimit = true;
         },
         "snap record zoom playback"},
        {"talk without audio", true,
         [](ControlBarTest* t, PreviewVideoFrame*) { controlstest::setAbility(t->device, 0, 28); },
         "snap record zoom playback"},
        {"a fisheye channel", true,
         [](ControlBarTest* t, PreviewVideoFrame*) { controlstest::setAbility(t->device, 0, 19); },
         "snap record zoom fisheye playback"},
        {"the window zooms", true, [](ControlBarTest*, PreviewVideoFrame* f) { f->video()->m_bZoom = true; },
         "snap record zoom(on) playback"},
        {"an ONVIF camera: zoom but no instant playback", true,
         [](ControlBarTest* t, PreviewVideoFrame*) { t->device->m_FactoryType = VendorType_ONVIF; },
         "snap record zoom"},
        {"an HTTP device with record tags", true,
         [](ControlBarTest* t, PreviewVideoFrame*) {
             // The next row makes the same change without the tag support and gets no tag button,
             // so the support flag is needed as well.
             t->device->m_IsHttps = 0;
             t->device->m_SupportRecordTag = true;
         },
         "snap record zoom tag playback"},
        {"an HTTP device without record tags", true,
         [](ControlBarTest* t, PreviewVideoFrame*) { t->device->m_IsHttps = 0; }, "snap record zoom playback"},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        std::unique_ptr<zt_fake::FakeVideoTools> tools;
        std::unique_ptr<zt_fake::FakeTileTools> tileTools;
        // The pointers are declared outside this block so that the fakes last for the whole row,
        // and they are gone before the next row chooses its own.
        if (r.tools) {
            tools = std::make_unique<zt_fake::FakeVideoTools>();
            tileTools = std::make_unique<zt_fake::FakeTileTools>();
        }
        // All rows share one device, so each starts by undoing what an earlier row may have set:
        // abilities, the talk login entry, vendor, protocol and tag support.
        controlstest::clearCaps(device);
        device->m_pParamWrap->m_LoginRsp.remove(QStringLiteral("UserSetRight"));
        device->m_FactoryType = VendorType_ZT;
        device->m_IsHttps = 2;
        device->m_SupportRecordTag = false;
        // Created before the set-up step, because some steps change this user's rights through
        // rowUser.
        rowUser = std::make_unique<zt_fake::CurrentUser>(!r.subUser);
        PreviewVideoFrame* f = bind(0, channel);
        f->video()->m_bTalk = false;
        f->video()->m_bZoom = false;
        if (r.setup)
            r.setup(this, f);
        enter(f);
        // Holds for the row without usable buttons too: the bar takes the window as current even
        // though it stays invisible. A window that is not playing is never taken.
        ASSERT_EQ(bar()->currentWindow(), f);
        EXPECT_EQ(bar()->controlBar()->isVisible(), *r.expected != 0);
        EXPECT_EQ(state(), QString::fromLatin1(r.expected));
        bar()->hideControlBar();
        // Shared by all windows, so a leftover value would disable talk in the rows that follow.
        PreviewVideo::m_nOpenTalk = 0;
        ZTPreview::s_bOpenDevTalk = false;
        Model_ServiceLocator::getSettings()->editionRelayStreamLimit = false;
        // Assigning a new user in the next row would construct it before the old one is destroyed.
        // The reset makes the old one go first.
        rowUser.reset();
    }
}

TEST_F(ControlBarTest, DeviceLoginModeOffersNeitherInstantPlaybackNorTags)
{
    zt_fake::FakeVideoTools tools;
    DeviceIteminfo* dev = zt_fake::installDevLoginDevice({});
    // The login device gets the same two settings that earn the tag button in the table above, so
    // its absence is not for want of support.
    dev->m_IsHttps = 0;
    dev->m_SupportRecordTag = true;
    Model_ServiceLocator::zt_nLoginType = 1;
    PreviewVideoFrame* f = bind(0, channel);
    enter(f);
    EXPECT_EQ(state(), QStringLiteral("snap record zoom"));
    // Entering the same window again works the buttons out afresh, without hiding the bar first.
    // The tag button stays away, since the window's channel belongs to the fixture's device, which
    // was not given the tag settings.
    Model_ServiceLocator::zt_nLoginType = 0;
    enter(f);
    EXPECT_EQ(state(), QStringLiteral("snap record zoom playback"));
}

TEST_F(ControlBarTest, AReplayInAnyWindowHidesInstantPlaybackEverywhere)
{
    zt_fake::FakeVideoTools tools;
    PreviewVideoFrame* a = bind(0, channel);
    PreviewVideoFrame* b = bind(1, channels->all.at(1));
    b->startPlayback();
    // Window a replays nothing itself. Called with false, isPlayback() also answers for a replay
    // in another window.
    ASSERT_TRUE(a->isPlayback(false));
    enter(a);
    EXPECT_EQ(state(), QStringLiteral("snap record zoom"));
    // The replaying window itself is left alone.
    bar()->hideControlBar();
    enter(b);
    // Hiding the bar does not clear the current window, so a still being current shows that
    // entering b had no effect.
    EXPECT_EQ(bar()->currentWindow(), a);
    // The replay object is static and shared by all windows, so the replay is ended before the
    // test leaves.
    PreviewVideoFrame::m_simpePlayback->stopPlayback();
}

TEST_F(ControlBarTest, AWindowWithoutVideoNeverShowsTheBar)
{
    zt_fake::FakeVideoTools tools;
    PreviewVideoFrame* f = bind(0, channel);
    // Undoes the flag set by bind(): the window keeps its channel but counts as showing no video.
    f->video()->m_bPlaying = false;
    enter(f);
    EXPECT_FALSE(bar()->controlBar()->isVisible());
    EXPECT_EQ(bar()->currentWindow(), nullptr);
}

TEST_F(ControlBarTest, ClicksReachTheWindow)
{
    zt_fake::FakeVideoTools tools;
    zt_fake::FakeTileTools tileTools;
    // These make the talk and fisheye buttons available. Qt ignores click() on a disabled button,
    // so without them the later clicks would reach nothing.
    controlstest::setAbility(device, 0, 28);
    controlstest::setAbility(device, 0, 19);
    controlstest::setLoginBit(device, "UserSetRight", 9);
    PreviewVideoFrame* f = bind(0, channel);
    enter(f);
    QSignalSpy select(bar(), &VideoControlBarManager::setVideoSelRequest);
    SSToolButton* record = bar()->button(VideoControlBarManager::Record);
    EXPECT_TRUE(record->imagePath().endsWith(QStringLiteral("playback/Controlbar_record.png")));

    bar()->button(VideoControlBarManager::Snapshot)->click();
    record->click();
    EXPECT_TRUE(record->imagePath().endsWith(QStringLiteral("playback/Controlbar_recording.png")))
        << "the record image follows the window's recording";
    bar()->button(VideoControlBarManager::Zoom)->click();
    EXPECT_TRUE(bar()->button(VideoControlBarManager::Zoom)->isChecked());
    bar()->button(VideoControlBarManager::Talk)->click();
    bar()->button(VideoControlBarManager::Fisheye)->click();
    // Five buttons were clicked, but zoom, talk and fisheye do not ask for the window to be
    // selected.
    EXPECT_EQ(select.size(), 2) << "snapshot and record select the window";

    QStringList calls;
    // The two fakes keep separate lists that are joined one after the other, so the result shows
    // the order of clicks within a list but not between them. Each call must also carry the video
    // of the window under the bar.
    for (const auto& c : zt_fake::FakeVideoTools::s_calls) {
        EXPECT_EQ(c.second, f->video());
        calls << c.first;
    }
    for (const auto& c : zt_fake::FakeTileTools::s_calls) {
        EXPECT_EQ(c.second, f->video());
        calls << c.first;
    }
    EXPECT_EQ(calls, QStringList({"capture", "record", "zoom", "talk", "fisheye"}));

    // While a tour runs instant playback only says why not.
    bar()->SetCuriseStatus(true);
    // The button stays enabled during a tour. The refusal comes from the click, which shows a
    // message and creates no replay object.
    ASSERT_TRUE(bar()->button(VideoControlBarManager::Playback)->isEnabled()) << state().toStdString();
    bar()->button(VideoControlBarManager::Playback)->click();
    EXPECT_TRUE(popups.showedText(1297));
    EXPECT_EQ(PreviewVideoFrame::m_simpePlayback, nullptr);
    bar()->SetCuriseStatus(false);
    bar()->button(VideoControlBarManager::Playback)->click();
    ASSERT_NE(PreviewVideoFrame::m_simpePlayback, nullptr);
    EXPECT_TRUE(PreviewVideoFrame::m_simpePlayback->isPlaying(f));
    EXPECT_FALSE(bar()->controlBar()->isVisible()) << "the replay hides the bar";
    PreviewVideoFrame::m_simpePlayback->stopPlayback();
}

TEST_F(ControlBarTest, TheBarSitsOnTheBottomEdgeAndHidingAWindowHidesIt)
{
    zt_fake::FakeVideoTools tools;
    PreviewVideoFrame* f = bind(0, channel);
    enter(f);
    Widget_Video_Controlbar* b = bar()->controlBar();
    EXPECT_EQ(b->parentWidget(), f);
    EXPECT_EQ(b->objectName(), QStringLiteral("previewControlBar"));
    // The bar leaves one pixel free at the left, right and bottom. In a window of 400 by 300 it
    // would be at (1, 269), 398 wide and 30 high, ending at row 298 with row 299 free.
    EXPECT_EQ(b->geometry(), QRect(1, f->height() - 30 - 1, f->width() - 2, 30));
    EXPECT_TRUE(f->m_bControlBarHover);
    EXPECT_EQ(f->m_nControlBarIndex, 30);
    for (int i = 0; i < VideoControlBarManager::ButtonCount; ++i)
        EXPECT_EQ(bar()->button(Button(i))->iconSize(), QSize(24, 24));

    // A window other than the one that carries the bar.
    grid->tile(1)->hide();
    EXPECT_FALSE(b->isVisible()) << "any watched window's hide hides the bar";
    bar()->hideControlBar();
    EXPECT_FALSE(f->m_bControlBarHover);
}

// A window resized under the bar (the page's stack resized, a layout
// change): the bar comes back along the new bottom edge with its buttons
// laid out for the new width, whether it was showing or not.
TEST_F(ControlBarTest, AfterAResizeTheBarComesBackWithItsButtons)
{
    zt_fake::FakeVideoTools tools;
    PreviewVideoFrame* f = bind(0, channel);
    enter(f);
    Widget_Video_Controlbar* b = bar()->controlBar();
    ASSERT_TRUE(b->isVisible());
    // The buttons the bar shows in its strip, and that they lie inside it.
    auto strip = [&] {
        QStringList out;
        for (int i = 0; i < VideoControlBarManager::ButtonCount; ++i) {
            SSToolButton* btn = bar()->button(Button(i));
            // A button's geometry is relative to its parent, so comparing it with the bar's
            // rectangle makes sense only after the parent check.
            if (btn->parentWidget() == b && btn->isVisible() && b->rect().contains(btn->geometry()))
                out << QString::number(i);
        }
        return out;
    };
    QStringList before;
    // Polls for up to five seconds, since the layout may settle later. An empty list must not
    // become the reference, or the comparison after the resize would prove nothing.
    ASSERT_TRUE(clienttest::waitFor([&] {
        before = strip();
        return !before.isEmpty();
    }, 5000)) << state().toStdString();
    for (const bool shownBefore : {true, false}) {
        SCOPED_TRACE(shownBefore ? "bar showing" : "bar hidden");
        if (!shownBefore)
            bar()->hideControlBar();
        // As a layout change does: the window passes through a size too
        // small for any button before it gets its own.
        const QSize old = grid->stack()->size();
        grid->stack()->resize(40, old.height());
        // Events are run between the two sizes, so posted layout work is done at the narrow width
        // and not just at the final one.
        QCoreApplication::processEvents();
        grid->stack()->resize(old.width() - 137, old.height() - 71);
        QCoreApplication::processEvents();
        // The condition is the same in both passes, so a bar hidden beforehand has to return by
        // itself, with no new enter event.
        ASSERT_TRUE(clienttest::waitFor([&] { return b->isVisible() && !strip().isEmpty(); }, 5000))
            << "an empty strip: " << state().toStdString();
        EXPECT_EQ(b->parentWidget(), f);
        EXPECT_EQ(b->geometry(), QRect(1, f->height() - b->height() - 1, f->width() - 2, b->height()));
        EXPECT_EQ(strip(), before);
        // Leaves one picture per pass for inspection; the flag becomes 1 or 0 in the file name.
        b->grab().save(clienttest::outputDir() + QStringLiteral("/controlbar_after_resize_%1.png").arg(shownBefore));
        // Puts the first size back, so the second pass starts from the size at which the reference
        // list was taken.
        grid->stack()->resize(old);
        QCoreApplication::processEvents();
    }
}
