// The scene video grid over a logged-in recorder of the recording backend:
// paging as a table (streams neither opened nor closed by it), a changed
// channel set of equal length, logout and return, selection by click, and
// the tile's count bar.
#include "loaded_devices.h"

#include "deviceiteminfo.h"
#include "model_servicelocator.h"
#include "recording_backend.h"
#include "ztaiscenescreen.h"
#include "ztchanneldata.h"
#include "ztdisplaynumbar.h"
#include "ztequipmentmodel.h"
#include "ztscenepreview.h"
#include "zttreemodel.h"
#include "ztvideoscreenlayout.h"

#include <QLabel>
#include <QSignalSpy>
#include <QToolButton>
#include <QTest>

#include <gtest/gtest.h>

namespace {

namespace rb = recording_backend;

// Holds one loaded device and the channel pointers found under its ID. The constructor checks with
// EXPECT because a constructor cannot use ASSERT, so after a failed login the test still runs on,
// with whatever channels were found. The pointers are borrowed: the struct deletes none of them.
struct SceneGridRecorder {
    devicetest::Loaded l{1};
    DeviceIteminfo* d = nullptr;
    QList<ztChannelData*> channels;
    SceneGridRecorder()
    {
        d = l.device(1);
        EXPECT_TRUE(l.ok && devicetest::fire(d, R"({"status":"success","info":{}})"));
        channels = Model_ServiceLocator::getGroupModel()->getChannelbyDevID(quint64(d->m_ID));
    }
};

// Index 0 is the layout with one window a page and index 1 the one with four; the page counts
// expected below depend on that.
ZTVideoScreenLayout& sceneLayout(int i)
{
    return *ZTVideoScreenLayoutManager::instance()->getLayout(i);
}

} // namespace

TEST(SceneGrid, PagingWrapsAndNeverTouchesTheStreams)
{
    SceneGridRecorder rec;
    ASSERT_EQ(rec.channels.size(), 4);
    ztAISceneScreen grid(nullptr);
    grid.resize(800, 600);
    grid.show();
    // The spy is connected before the first layout is set, so page reports sent from there on are
    // recorded and pages.last() has something to read.
    QSignalSpy pages(&grid, &ztAISceneScreen::updatePageInfoRequest);
    grid.setLayout(sceneLayout(1));
    // No channels: one page, both directions stay on it.
    grid.setChannelVideo({});
    grid.nextScreenPage();
    grid.lastScreenPage();
    // The signal carries the zero-based page and the number of pages, so an empty grid reports
    // page 0 of 1, not 0 of 0.
    EXPECT_EQ(pages.last(), (QList<QVariant>{0, 1}));
    const size_t opened = rb::count("zt_start_preview");
    grid.setChannelVideo(rec.channels);
    EXPECT_EQ(rb::count("zt_start_preview"), opened + 4);
    for (ztScenePreview* t : grid.tiles())
        EXPECT_TRUE(t->isStreaming());
    grid.setLayout(sceneLayout(0)); // one window a page
    // The baselines are taken after the switch to one window, so the comparisons after the loop
    // cover the page turns alone.
    const size_t started = rb::count("zt_start_preview"), stopped = rb::count("zt_stop_preview");
    struct Step {
        const char* what;
        int page; // -1 next, -2 previous, else turnToPage(page)
        int shown;
    };
    // The steps build on each other, so their order matters. Four channels at one window a page
    // give pages 0 to 3: three steps forward reach 3, the fourth wraps to 0, one back wraps to 3,
    // the next gives 2, and a request for page 9 is held at 3.
    const Step steps[] = {{"next", -1, 1}, {"next", -1, 2}, {"next", -1, 3}, {"wrap forward", -1, 0},
                          {"wrap back", -2, 3}, {"previous", -2, 2}, {"past the last", 9, 3}};
    for (const Step& s : steps) {
        SCOPED_TRACE(s.what);
        if (s.page == -1)
            grid.nextScreenPage();
        else if (s.page == -2)
            grid.lastScreenPage();
        else
            grid.turnToPage(s.page);
        // With one window a page, the first tile's index, the page number and the only visible
        // tile's index are the same figure, so s.shown serves all three checks.
        EXPECT_EQ(grid.pageStart(), s.shown);
        EXPECT_EQ(pages.last(), (QList<QVariant>{s.shown, 4}));
        for (int i = 0; i < grid.tiles().size(); ++i)
            EXPECT_EQ(grid.tiles().at(i)->isVisible(), i == s.shown) << i;
    }
    EXPECT_EQ(grid.getCurFrame(), grid.tiles().at(3)) << "past the last page selects the last channel";
    // Tiles on hidden pages keep their streams through all seven steps; a grid that closed them on
    // leaving a page would raise both counts.
    EXPECT_EQ(rb::count("zt_start_preview"), started);
    EXPECT_EQ(rb::count("zt_stop_preview"), stopped);
    // Five windows on the four-window layout: two pages, the second with three empty tiles.
    grid.setLayout(sceneLayout(1));
    grid.nextScreenPage();
    EXPECT_EQ(grid.pageStart(), 0) << "four channels fill the one page";
}

TEST(SceneGrid, EqualLengthOtherChannelsReplaceTheTilesAndTheSameListKeepsThem)
{
    SceneGridRecorder rec;
    ztAISceneScreen grid(nullptr);
    grid.resize(800, 600);
    grid.setLayout(sceneLayout(1));
    // Both lists hold two channels of the same recorder, so neither the length nor the device
    // tells them apart; only comparing the channels themselves does.
    const QList<ztChannelData*> first{rec.channels.at(0), rec.channels.at(1)};
    const QList<ztChannelData*> second{rec.channels.at(2), rec.channels.at(3)};
    grid.setChannelVideo(first);
    const size_t started = rb::count("zt_start_preview"), stopped = rb::count("zt_stop_preview");
    grid.setChannelVideo(first);
    EXPECT_EQ(rb::count("zt_start_preview"), started);
    // Same length, same device: still other channels.
    grid.setChannelVideo(second);
    EXPECT_EQ(rb::count("zt_start_preview"), started + 2);
    // The baseline dates from before the repeated list, so exactly two stops also show that
    // setting the same list again closed nothing.
    EXPECT_EQ(rb::count("zt_stop_preview"), stopped + 2);
    EXPECT_EQ(grid.tiles().at(0)->getCurChannel(), rec.channels.at(2));
}

TEST(SceneGrid, LogoutClosesTheDevicesTilesAndItsReturnReopensThem)
{
    SceneGridRecorder rec;
    ztAISceneScreen grid(nullptr);
    grid.resize(800, 600);
    grid.setLayout(sceneLayout(1));
    grid.setChannelVideo(rec.channels);
    const size_t stopped = rb::count("zt_stop_preview");
    emit rec.d->DevLogout(rec.d->m_ID, 2); // one channel named: all of the device's tiles stop
    EXPECT_EQ(rb::count("zt_stop_preview"), stopped + 4);
    for (ztScenePreview* t : grid.tiles()) {
        EXPECT_FALSE(t->isStreaming());
        // The grid is never shown in this test, so isVisible() would be false for every child;
        // isVisibleTo() asks whether the button would appear if its tile did.
        EXPECT_TRUE(t->setupButton()->isVisibleTo(t));
    }
    const size_t started = rb::count("zt_start_preview");
    // The status is set before the signal, so that a slot run during the emit already finds the
    // device logged in. The count is checked with no event loop in between, so the streams have to
    // reopen inside the emit.
    rec.d->m_LoginStatus = 1;
    emit Model_ServiceLocator::getDevicesModel()->devConnectStatusChange(quint64(rec.d->m_ID));
    EXPECT_EQ(rb::count("zt_start_preview"), started + 4);
    for (ztScenePreview* t : grid.tiles())
        EXPECT_TRUE(t->isStreaming());
}

TEST(SceneGrid, AHeldGridOpensNothingUntilWantedAndClosesWhenHeldAgain)
{
    SceneGridRecorder rec;
    ztAISceneScreen grid(nullptr);
    grid.resize(800, 600);
    grid.setLayout(sceneLayout(1));
    // The hold has to come before the channels, otherwise setChannelVideo would open the four
    // streams at once.
    grid.setHold(true);
    const size_t started = rb::count("zt_start_preview"), stopped = rb::count("zt_stop_preview");
    grid.setChannelVideo(rec.channels);
    EXPECT_EQ(rb::count("zt_start_preview"), started) << "held: the tiles keep their channels, no stream";
    for (ztScenePreview* t : grid.tiles())
        EXPECT_TRUE(t->getCurChannel() && !t->isStreaming());
    // A logout and return while held open nothing either.
    emit rec.d->DevLogout(rec.d->m_ID, 0);
    rec.d->m_LoginStatus = 1;
    emit Model_ServiceLocator::getDevicesModel()->devConnectStatusChange(quint64(rec.d->m_ID));
    EXPECT_EQ(rb::count("zt_start_preview"), started);
    grid.setHold(false);
    EXPECT_EQ(rb::count("zt_start_preview"), started + 4);
    for (ztScenePreview* t : grid.tiles())
        EXPECT_TRUE(t->isStreaming());
    grid.setHold(true);
    // The baseline dates from before the channels were set, so these four stops belong to this
    // second hold; the logout while held had no stream to close.
    EXPECT_EQ(rb::count("zt_stop_preview"), stopped + 4);
    for (ztScenePreview* t : grid.tiles())
        EXPECT_FALSE(t->isStreaming());
}

TEST(SceneGrid, ClickSelectsAndReportsTheBarReportsWithoutSelecting)
{
    SceneGridRecorder rec;
    ztAISceneScreen grid(nullptr);
    grid.resize(800, 600);
    grid.show();
    grid.setLayout(sceneLayout(1));
    grid.setChannelVideo(rec.channels);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&grid));
    // Records find their tile by channel number, not by their place in the list: this one belongs
    // to the second tile, while number 9 matches none of the four channels.
    displayNumbar r;
    r.ChnId = 1;
    r.EnterCnt = 7;
    r.AvailableCnt = -2;
    displayNumbar unknown;
    unknown.ChnId = 9;
    grid.setnumber({&r, &unknown});
    QList<displayNumbar> reports;
    // The record is copied inside the slot, so the checks below do not depend on how long the
    // pointer stays valid.
    QObject::connect(&grid, &ztAISceneScreen::sendnumberSig, [&](displayNumbar* n) { reports.append(*n); });
    ztScenePreview* tile = grid.tiles().at(1);
    QTest::mouseClick(tile, Qt::LeftButton, {}, QPoint(20, 20));
    EXPECT_EQ(grid.getCurFrame(), tile);
    EXPECT_EQ(tile->styleSheet(), QStringLiteral("border:2px solid #ffd237;"));
    ASSERT_EQ(reports.size(), 1);
    EXPECT_EQ(reports.last().EnterCnt, 7);
    // A negative available count is shown as it is, not raised to zero.
    EXPECT_EQ(tile->countBar()->label(0)->text(), QStringLiteral("-2"));
    // The bar of another tile: reported, not selected.
    ztScenePreview* other = grid.tiles().at(2);
    QTest::qWait(150);
    ASSERT_TRUE(other->countBar()->isVisible());
    // The click goes straight to the bar. If the bar passed it on to its tile, the selection would
    // move and the next check would fail.
    QTest::mouseClick(other->countBar(), Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_EQ(reports.size(), 2);
    EXPECT_EQ(grid.getCurFrame(), tile);
    // A right click on a tile selects it and reports nothing.
    QTest::mouseClick(other, Qt::RightButton, {}, QPoint(20, 20));
    EXPECT_EQ(grid.getCurFrame(), other);
    EXPECT_EQ(reports.size(), 2);
    EXPECT_EQ(grid.tiles().at(0)->countBar()->getNumber()->EnterCnt, 0) << "a channel without a record keeps zeros";
}

TEST(SceneGrid, CountsPushedWhileATileIsOnAHiddenPageShowOnItsBarWhenTurnedTo)
{
    SceneGridRecorder rec;
    ztAISceneScreen grid(nullptr);
    grid.resize(800, 600);
    grid.show();
    grid.setChannelVideo(rec.channels);
    grid.setLayout(sceneLayout(0)); // one window a page
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&grid));
    // Each channel gets its own entry count, base plus channel number, so a bar showing another
    // channel's record is noticed. The records die when the lambda returns, so the grid must have
    // taken over the values by then.
    auto push = [&](int base) {
        QList<displayNumbar> records;
        for (ztChannelData* c : rec.channels) {
            displayNumbar r;
            r.ChnId = quint64(c->m_chNo);
            r.EnterCnt = base + int(c->m_chNo);
            r.ExitCnt = 2 * base;
            records.append(r);
        }
        // The pointers are collected only once the list is full, since an append may move the
        // records and leave earlier pointers dangling.
        QList<displayNumbar*> pointers;
        for (displayNumbar& r : records)
            pointers.append(&r);
        grid.setnumber(pointers);
    };
    // The labels as drawn, not through the bar's own accessor.
    auto shown = [](ztScenePreview* t, const char* name) {
        // The name has to match the label's object name, because findChild returns null otherwise.
        return t->countBar()->findChild<QLabel*>(QLatin1String(name))->text();
    };
    push(10);
    // The second push must win: base 20 gives an exit count of 40, where a bar stuck at the first
    // push would show 20.
    push(20);
    for (int page = 0; page < 2; ++page) {
        SCOPED_TRACE(page);
        if (page)
            grid.nextScreenPage();
        ztScenePreview* t = grid.tiles().at(page);
        ASSERT_TRUE(QTest::qWaitFor([&] { return t->countBar()->isVisible(); }, 2000));
        EXPECT_EQ(shown(t, "m_IntEnterCnt"), QString::number(20 + t->getCurChannel()->m_chNo)) << "the last push";
        EXPECT_EQ(shown(t, "m_IntExitCnt"), QStringLiteral("40"));
        push(30); // the shown bar follows at once
        EXPECT_EQ(shown(t, "m_IntEnterCnt"), QString::number(30 + t->getCurChannel()->m_chNo));
        // Back to base 20, so the next round's tile, hidden during all these pushes, is expected
        // to show the last one and not the 30 in between.
        push(20);
    }
}

TEST(SceneGrid, OverlaysOnlyOnAPlacedTileWithAChannelNarrowCompactAndAttendance)
{
    SceneGridRecorder rec;
    ztAISceneScreen grid(nullptr);
    grid.resize(1400, 900);
    grid.show();
    grid.setLayout(sceneLayout(1));
    // One channel in four windows leaves the second tile placed but empty, the counterpart for
    // each overlay check.
    grid.setChannelVideo({rec.channels.at(0)});
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&grid));
    QTest::qWait(150);
    ztScenePreview* withChannel = grid.tiles().at(0);
    ztScenePreview* empty = grid.tiles().at(1);
    EXPECT_TRUE(withChannel->countBar()->isVisible());
    EXPECT_EQ(withChannel->channelLabel()->text(), QStringLiteral("CH1"));
    EXPECT_EQ(withChannel->countBar()->layoutKind(), 0) << "wide tile: four columns";
    EXPECT_FALSE(empty->countBar()->isVisible());
    EXPECT_FALSE(empty->channelLabel()->isVisible());
    EXPECT_TRUE(empty->setupButton()->isVisible());
    grid.resize(500, 400); // frames of at most 300 pixels: two columns
    QTest::qWait(200);
    EXPECT_EQ(withChannel->countBar()->layoutKind(), 1);
    grid.setdisplaybar(false);
    EXPECT_FALSE(withChannel->countBar()->isVisible());
    grid.setdisplaybar(true);
    grid.setIsAtten(true);
    // The bar was switched on again before attendance mode, so its absence here comes from that
    // mode and not from the display switch. The overlays are checked after setpoint() on this
    // tile.
    withChannel->setpoint();
    EXPECT_FALSE(withChannel->countBar()->isVisible());
    EXPECT_TRUE(withChannel->channelLabel()->isVisible());
    EXPECT_FALSE(empty->setupButton()->isVisible());
}
