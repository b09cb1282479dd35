// The alarm video window: the grid's growth steps and sizes, selection,
// maximise and restore, tooltips, the control bar under rights, closing a
// channel with and without its window, a reused tile; and the pop-up of a
// linked alarm with its switches (open dialogs, the pop-up switch) and its
// timer.
#include "alarm_test_util.h"

#include "alarmvideoscreen.h"
#include "dialog_base.h"
#include "dialog_titlebar.h"
#include "previewvideo.h"
#include "ztchannelalarm.h"
#include "ztchanneldata.h"
#include "ztpreviewvideoforemap.h"
#include "ztvideocontrolbar.h"
#include "ztvideoscreenlayout.h"
#include "popup_spy.h"

#include <QAbstractButton>
#include <QLabel>
#include <QMouseEvent>
#include <QSignalSpy>
#include <QTest>

using alarmtest::AlarmTest;

namespace {

// Adds 17 channels to the recorder, one more than the largest grid of 16 tiles can show, and a
// fresh screen for each case.
class AlarmVideo : public AlarmTest
{
protected:
    void SetUp() override
    {
        AlarmTest::SetUp();
        // Channel numbers run from 10 to 26, clear of 0 and 1, which the door and the yard already
        // use on this recorder.
        for (int i = 0; i < 17; ++i)
            chs << world.addChannel(7800 + i, nvr, 10 + i, 310, QStringLiteral("Cam %1").arg(i));
        screen = new AlarmVideoScreen(nullptr);
        screen->setLayout(*ZTVideoScreenLayoutManager::instance()->getLayout(1));
    }
    void TearDown() override
    {
        // The screen goes first, so its tiles no longer exist when the base class removes the
        // devices whose channels they show.
        delete screen;
        AlarmTest::TearDown();
    }
    // An alarm item of a channel, as the table makes it.
    AlarmItemPtr alarm(int type, ztChannelData* c)
    {
        // The channel number comes from the channel itself, and the fixed second 7 is what the
        // tooltip case expects as 10:11:07.
        AlarmCache r = alarmtest::report(type, quint64(c->m_chNo), 1, 7);
        return makeAlarmItem(nvr, r);
    }
    int shown() const
    {
        // Counts tiles that hold a channel, whether or not they are visible, so it also works on a
        // screen that was never shown.
        int n = 0;
        for (ZTPreviewVideoForEmap* t : screen->tiles())
            n += t->channel() ? 1 : 0;
        return n;
    }
    static void dblclick(ZTPreviewVideoForEmap* t) { QTest::mouseDClick(t, Qt::LeftButton, {}, QPoint(5, 5)); }

    QList<ztChannelData*> chs;
    AlarmVideoScreen* screen = nullptr;
};

} // namespace

TEST_F(AlarmVideo, TheGridGrowsByStepsAndResizes)
{
    EXPECT_EQ(screen->size(), QSize(704, 576));
    // The grid grows only when a new channel finds it full: the fifth takes it from 4 to 9 tiles,
    // the tenth from 9 to 16. The seventeenth changes neither count nor size.
    const struct {
        int channels; // distinct channels placed so far
        int count;
        QSize size;
    } steps[] = {{1, 4, {704, 576}}, {4, 4, {704, 576}}, {5, 9, {750, 614}}, {9, 9, {750, 614}},
                 {10, 16, {800, 655}}, {16, 16, {800, 655}}, {17, 16, {800, 655}}};
    // Carried over from row to row, so a row places only the difference: the row for 4 channels
    // adds three, the row for 5 adds one.
    int placed = 0;
    // The screen is given raw pointers; this list keeps the items alive until the end of the case.
    QList<AlarmItemPtr> items;
    for (const auto& s : steps) {
        for (; placed < s.channels; ++placed) {
            items << alarm(0, chs.at(placed));
            screen->setChannlePreview(chs.at(placed), items.last().data());
        }
        EXPECT_EQ(screen->currentCount(), s.count) << s.channels;
        EXPECT_EQ(screen->size(), s.size) << s.channels;
    }
    EXPECT_EQ(shown(), 16) << "the 17th channel finds no tile";
    EXPECT_EQ(screen->tileOf(chs.at(4)), screen->tiles().at(4)) << "the fifth lands in tile 4";
    EXPECT_EQ(screen->tileOf(chs.at(9)), screen->tiles().at(9));
    EXPECT_EQ(screen->tileOf(chs.at(16)), nullptr);

    // A repeat only renews the tooltip.
    const AlarmItemPtr pir = alarm(8, chs.at(0));
    // Channel 0 already has a tile, so the full grid does not matter here and the count stays at
    // 16.
    screen->setChannlePreview(chs.at(0), pir.data());
    EXPECT_EQ(shown(), 16);
    EXPECT_TRUE(screen->tileOf(chs.at(0))->toolTip().contains(LoadStringFromID(190)));

    QSignalSpy stopped(screen, &AlarmVideoScreen::allPreviewStop);
    // Stops channels 0 to 14, which leaves channel 15 as the last one shown, so the signal must
    // not have come yet.
    for (int i = 0; i < 15; ++i)
        screen->stopChPreview(chs.at(i));
    EXPECT_EQ(stopped.count(), 0);
    screen->stopChPreview(chs.at(15));
    EXPECT_EQ(stopped.count(), 1) << "the last stop empties the window";
    EXPECT_EQ(screen->tiles().size(), 16) << "tiles are never removed";
}

TEST_F(AlarmVideo, TooltipsByAlarmType)
{
    const QString head = LoadStringFromID(7500) + QStringLiteral(":\n") + LoadStringFromID(12) + QLatin1Char(':');
    const QString tail = QLatin1Char('\n') + LoadStringFromID(11) + QStringLiteral(":2026-05-06 10:11:07");
    // Types 4, 6 and 12 share one text. For 2, 3 and 16 the type name is empty, so the tail
    // follows the head directly.
    const struct {
        int type;
        int text; // 0: empty
    } cases[] = {{0, 148}, {1, 733}, {2, 0}, {3, 0}, {4, 111}, {6, 111}, {12, 111}, {8, 190}, {9, 309}, {16, 0}};
    for (const auto& c : cases) {
        const AlarmItemPtr a = alarm(c.type, chs.at(0));
        // Set again on the finished item, so the tooltip is checked for exactly this number
        // whatever makeAlarmItem stored.
        a->type = c.type;
        EXPECT_EQ(ZTPreviewVideoForEmap::alarmToolTip(a.data()),
                  head + (c.text ? LoadStringFromID(c.text) : QString()) + tail)
            << c.type;
    }
}

TEST_F(AlarmVideo, SelectionMaximiseAndRestore)
{
    // A child widget reports isVisible only when its parents are shown too, so the visibility
    // checks below need a shown screen.
    screen->show();
    // Six channels push the grid to 9 tiles: tiles 0 to 5 are taken, and 6 to 8 stay free for the
    // checks on a tile without channel.
    for (int i = 0; i < 6; ++i) {
        const AlarmItemPtr a = alarm(0, chs.at(i));
        screen->setChannlePreview(chs.at(i), a.data());
    }
    ASSERT_EQ(screen->normalCount(), 9);
    ZTPreviewVideoForEmap* t5 = screen->tiles().at(5);
    ZTPreviewVideoForEmap* free7 = screen->tiles().at(7);
    QTest::mouseClick(t5, Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_EQ(screen->selected(), t5);
    EXPECT_TRUE(t5->styleSheet().contains(QStringLiteral("rgb(255,255,0)")));
    // A free tile can be clicked as well, and that is enough to take the yellow border off tile 5.
    QTest::mouseClick(free7, Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_TRUE(t5->styleSheet().contains(QStringLiteral("rgb(0, 0, 0)"))) << "the earlier one loses its border";

    dblclick(free7);
    EXPECT_FALSE(screen->isMaximized()) << "a tile without channel is not maximised";
    dblclick(t5);
    ASSERT_TRUE(screen->isMaximized());
    EXPECT_TRUE(t5->isVisible());
    EXPECT_FALSE(screen->tiles().at(0)->isVisible()) << "only the maximised tile shows";
    EXPECT_EQ(screen->size(), QSize(750, 614)) << "the screen keeps its size";

    // While maximised nothing grows: a new channel may only take tile 0.
    const AlarmItemPtr a6 = alarm(0, chs.at(6));
    screen->setChannlePreview(chs.at(6), a6.data());
    // Tile 0 already holds channel 0, so the seventh channel is turned away although tiles 6 to 8
    // are free in the hidden grid.
    EXPECT_EQ(screen->tileOf(chs.at(6)), nullptr);
    // While maximised the current count is 1; the 9 of the normal layout comes back with the
    // restore below.
    EXPECT_EQ(screen->currentCount(), 1);

    dblclick(t5);
    EXPECT_FALSE(screen->isMaximized());
    EXPECT_TRUE(screen->tiles().at(0)->isVisible()) << "the page that holds it returns";
    EXPECT_EQ(screen->currentCount(), 9);

    // Stopping a channel while maximised brings the normal layout back.
    dblclick(t5);
    ASSERT_TRUE(screen->isMaximized());
    // Channel 0 is not the maximised one, which is tile 5; stopping any other shown channel is
    // enough to leave the maximised state.
    screen->stopChPreview(chs.at(0));
    EXPECT_FALSE(screen->isMaximized());
}

TEST_F(AlarmVideo, ClosingAChannelWithAndWithoutItsWindowAndATileReused)
{
    const AlarmItemPtr a = alarm(0, chs.at(0));
    const AlarmItemPtr b = alarm(0, chs.at(1));
    screen->setChannlePreview(chs.at(0), a.data());
    screen->setChannlePreview(chs.at(1), b.data());
    ZTPreviewVideoForEmap* t0 = screen->tiles().at(0);
    ZTPreviewVideoForEmap* t1 = screen->tiles().at(1);
    EXPECT_EQ(t0->title()->text(), QStringLiteral("Cam 0"));
    EXPECT_FALSE(t0->toolTip().isEmpty());

    // The signal is emitted directly, without a real device change. Its second argument decides
    // whether the tile keeps its video window; the channel, title and tooltip are cleared either
    // way.
    emit screen->longOutClosedChannel(chs.at(0), true); // the device changed
    EXPECT_EQ(t0->channel(), nullptr);
    EXPECT_NE(t0->video(), nullptr) << "keepVideo keeps the window";
    EXPECT_TRUE(t0->title()->text().isEmpty());
    EXPECT_TRUE(t0->toolTip().isEmpty());
    EXPECT_EQ(t1->channel(), chs.at(1)) << "other channels stay";

    emit screen->longOutClosedChannel(chs.at(1), false); // the device was deleted
    EXPECT_EQ(t1->channel(), nullptr);
    EXPECT_EQ(t1->video(), nullptr);
    // The bar must let go of the window along with the tile, or it would still point at one that
    // is gone.
    EXPECT_EQ(t1->controlBar()->video(), nullptr);

    // Both tiles are free again; the one that lost its window gets a new one.
    const AlarmItemPtr c = alarm(0, chs.at(2));
    const AlarmItemPtr d = alarm(0, chs.at(3));
    // Free tiles are filled from the front: channel 2 takes tile 0, which kept its window, and
    // channel 3 takes tile 1, which needs a new one.
    screen->setChannlePreview(chs.at(2), c.data());
    screen->setChannlePreview(chs.at(3), d.data());
    EXPECT_EQ(t0->channel(), chs.at(2));
    EXPECT_EQ(t1->channel(), chs.at(3));
    ASSERT_NE(t1->video(), nullptr);
    EXPECT_EQ(t1->video()->channel(), chs.at(3));
    // A new window alone is not enough; the bar has to be attached to it again, or its buttons
    // would have no video to act on.
    EXPECT_EQ(t1->controlBar()->video(), t1->video());
}

TEST_F(AlarmVideo, TheControlBarFollowsRights)
{
    const AlarmItemPtr a = alarm(0, chs.at(0));
    screen->setChannlePreview(chs.at(0), a.data());
    ZTPreviewVideoForEmap* t0 = screen->tiles().at(0);
    ZTVideoControlBar* bar = t0->controlBar();
    EXPECT_EQ(bar->objectName(), QStringLiteral("EMappreviewBar"));
    const QList<QAbstractButton*> buttons = bar->findChildren<QAbstractButton*>(QStringLiteral("previewCtrBtn"));
    ASSERT_EQ(buttons.size(), 3);
    QStringList tips;
    for (QAbstractButton* b : buttons)
        tips << b->toolTip();
    // Comparing the tooltips in order also fixes which button each index means, and the checks
    // below rely on that.
    EXPECT_EQ(tips, (QStringList{LoadStringFromID(30), LoadStringFromID(207), LoadStringFromID(318)}));
    bar->updateButtonStatus();
    EXPECT_TRUE(buttons.at(0)->isEnabled()) << "the administrator may";
    EXPECT_TRUE(buttons.at(1)->isEnabled());

    logtest::addAccount("guest", 1);
    logtest::become("guest");
    zt_fake::PopupSpy popups;
    // Changing the account does not by itself show on the buttons here; the bar is told to read
    // the rights again.
    bar->updateButtonStatus();
    EXPECT_FALSE(buttons.at(0)->isEnabled()) << "a user without the channel's rights may not";
    EXPECT_FALSE(buttons.at(1)->isEnabled());
    // Called directly, past the disabled buttons: the methods must refuse on their own. Each call
    // brings one message, hence the count of 2.
    bar->doStartCapture();
    bar->doStartOrStopRecord();
    EXPECT_EQ(popups.count(), 2);
    EXPECT_TRUE(popups.showedText(183));
    logtest::become("admin");

    // The bar shows only while the mouse is over a tile that shows a channel.
    screen->show();
    QEvent enter(QEvent::Enter), leave(QEvent::Leave);
    // sendEvent does not take ownership, so one event on the stack can serve two tiles. Tile 1
    // holds no channel, and its bar must stay hidden on the same event.
    QCoreApplication::sendEvent(t0, &enter);
    EXPECT_TRUE(bar->isVisible());
    QCoreApplication::sendEvent(t0, &leave);
    EXPECT_FALSE(bar->isVisible());
    QCoreApplication::sendEvent(screen->tiles().at(1), &enter);
    EXPECT_FALSE(screen->tiles().at(1)->controlBar()->isVisible());
}

// The pop-up of a linked alarm, with its switches.
TEST_F(AlarmTest, PopupVideoOfALinkedAlarmAndItsSwitches)
{
    ztChannelAlarm::clearAlarmConfig();
    // Linked to the door for alarm type 0, the type that motion() reports below.
    auto* entry = new ZTChannelAlarmConfig(door->m_id, 0);
    entry->TriggerPopup = true;
    ztChannelAlarm().addAlarmConfigs(entry);
    DevMsgDistributor* distributor = Model_ServiceLocator::getMsgDistributor();
    ASSERT_TRUE(distributor);
    // The registry takes one main window for the process.
    static QWidget* host = [] {
        // An existing main window is kept, and the static runs this once only; the test never
        // deletes the widget.
        if (!Model_ServiceLocator::getMainWnd())
            Model_ServiceLocator::setMainWnd(new QWidget);
        return Model_ServiceLocator::getMainWnd();
    }();
    ASSERT_TRUE(host);
    // The destructor also runs when an ASSERT leaves the case early, so neither the pop-up switch
    // nor the linked entry carries over to the next case.
    struct Restore {
        ~Restore()
        {
            if (DevMsgDistributor* d = Model_ServiceLocator::getMsgDistributor())
                d->alarmPopupControl(false);
            ztChannelAlarm::clearAlarmConfig();
        }
    } restore;
    int second = 0;
    // Channel number 0 on the recorder is the door. Each report is one second later than the last:
    // the first start is at 10:11:01, its end at 10:11:02.
    auto motion = [&](int status) { return add(nvr, alarmtest::report(0, 0, status, ++second)); };
    auto shownNow = [&] {
        // The screen may still be null before the first pop-up, so it is tested before its tiles
        // are asked for.
        AlarmVideoScreen* s = table->popupScreen();
        return s && s->tileOf(door) && table->popupFrame()->isVisible();
    };

    distributor->alarmPopupControl(false);
    const int rows0 = table->model()->rowCount();
    motion(1);
    EXPECT_FALSE(shownNow()) << "switch off";
    EXPECT_EQ(table->model()->rowCount(), rows0 + 1);
    // Ends the alarm, so that the next motion(1) is a new start and not a repeat.
    motion(0);

    distributor->alarmPopupControl(true);
    {
        // Only its existence matters: it holds the pop-up back until the closing brace destroys
        // it, before the next start is reported.
        Dialog_Base counted(new QWidget, QStringLiteral("x"), nullptr, true, 0);
        motion(1);
        EXPECT_FALSE(shownNow()) << "a dialog is open";
        // Three rows since rows0: the first start, its end, and this start. Ends are listed too.
        EXPECT_EQ(table->model()->rowCount(), rows0 + 3) << "the row is added all the same";
        motion(0);
    }

    motion(1);
    ASSERT_TRUE(shownNow());
    EXPECT_EQ(table->popupFrame()->pos(), QPoint(200, 100));
    EXPECT_EQ(table->popupScreen()->currentCount(), 4);
    // The operator drags it by its title bar.
    auto* frame = static_cast<Dialog_Base*>(table->popupFrame());
    QWidget* bar = frame->getDialogTitle();
    const QPoint grip(40, bar->height() / 2);
    auto mouse = [&](QEvent::Type type, QPoint local, Qt::MouseButtons held) {
        // The global position is worked out from where the bar is at that moment, which matters
        // once the drag has moved it.
        QMouseEvent e(type, local, bar->mapToGlobal(local), Qt::LeftButton, held, Qt::NoModifier);
        QCoreApplication::sendEvent(bar, &e);
    };
    mouse(QEvent::MouseButtonPress, grip, Qt::LeftButton);
    mouse(QEvent::MouseMove, grip + QPoint(75, 40), Qt::LeftButton);
    // The bar has moved by (75, 40) under the pointer, so the same local grip is now the global
    // point the move ended at. The frame goes from (200, 100) to (275, 140) and the release adds
    // nothing.
    mouse(QEvent::MouseButtonRelease, grip, Qt::NoButton);
    const QPoint put = frame->pos();
    ASSERT_EQ(put, QPoint(275, 140));
    // The pop-up ends after its (scaled) length and the window hides.
    ASSERT_TRUE(clienttest::waitFor([&] { return !table->popupFrame()->isVisible(); }, 10000));
    // No end of the alarm was reported, so it is the timer that frees the tile as well as hiding
    // the window.
    EXPECT_EQ(table->popupScreen()->tileOf(door), nullptr);
    // The next alarm opens it where the operator put it.
    motion(0);
    motion(1);
    ASSERT_TRUE(shownNow());
    EXPECT_EQ(frame->pos(), put);
    // Waits for the timer once more, so the pop-up is closed before the case is torn down.
    ASSERT_TRUE(clienttest::waitFor([&] { return !table->popupFrame()->isVisible(); }, 10000));
}
