// The grid's state for the status file and its delayed replay: what it
// saves, the wait for visibility, skipped entries, cancelling by a user
// opening, the restore setting, and saved indexes past the tile limit.
#include "grid_env.h"

#include "model_servicelocator.h"
#include "previewvideoframe.h"
#include "widget_status.h"
#include "ztappsettings.h"
#include "ztchanneldata.h"
#include "ztvideoscreen.h"

#include <gtest/gtest.h>

#include <QStringList>
#include <QTest>
#include <QTimer>

using gridtest::Channels;
using gridtest::Grid;

namespace {

// At file scope because a Qt message handler is a plain function and cannot carry a capture.
QStringList g_debug;

void keepDebug(QtMsgType type, const QMessageLogContext&, const QString& text)
{
    if (type == QtDebugMsg)
        g_debug << text;
}

void setRestore(bool on);

// The destructor undoes the two process-wide changes a test may make, the message handler and the
// restore setting. It does so even when an ASSERT leaves the test early, so the next test starts
// with restoring switched on.
class GridStatusTest : public ::testing::Test
{
protected:
    GridStatusTest() { g_debug.clear(); }
    ~GridStatusTest() override
    {
        qInstallMessageHandler(nullptr);
        setRestore(true);
    }
    zt_fake::ClientDatabases db{clienttest::appDir()};
    zt_fake::CurrentUser user{true};
    zt_fake::FakeDevices services;
    zt_fake::PopupSpy popups;
};

void setRestore(bool on)
{
    if (ZTAppSettings* s = Model_ServiceLocator::getSettings())
        ZTAppSettingItemBase::settings()->setValue(s->liveViewStatus.key(), on);
}

StreamStatus entry(qint64 id, int tile, int selected = 0)
{
    StreamStatus s;
    s.groupChannelID = id;
    s.videoIndex = tile;
    s.isCurSelected = selected;
    return s;
}

bool waitRestored(ZTVideoScreen* grid)
{
    // Processes events while waiting and gives false after 10 s, which the callers turn into a
    // failed ASSERT instead of a hang.
    return QTest::qWaitFor([grid] { return !grid->isRestorePending(); }, 10000);
}

} // namespace

TEST_F(GridStatusTest, SavedTilesComeBackInTheirPlacesOnTheSavedPage)
{
    Channels ch(1, 4);
    for (ztChannelData* c : ch.all)
        c->m_nPreviewStatus = 1;
    // Declared outside the block so that it outlives the first grid. That grid is destroyed before
    // the second one restores, so the channels found later were bound by the restore.
    MainViewStatus saved;
    {
        Grid g(10);
        g.tile(0)->setChannel(ch.all.at(0), false);
        g.tile(5)->setChannel(ch.all.at(1), false);
        g.grid()->setSelectedVideo(g.tile(5));
        g.grid()->getLastStatus(saved);
    }
    // Two of the 16 tiles hold a channel, so two entries are saved, in tile order: tile 0 first,
    // tile 5 second.
    ASSERT_EQ(saved.streams.size(), 2);
    EXPECT_EQ(saved.streams.at(1).groupChannelID, qint64(ch.all.at(1)->m_id));
    EXPECT_EQ(saved.streams.at(1).videoIndex, 5);
    EXPECT_EQ(saved.streams.at(0).isCurSelected, 0);
    EXPECT_EQ(saved.streams.at(1).isCurSelected, 1);
    EXPECT_EQ(saved.isScreenEnlarge, 0);

    // The selection moves to an added entry at tile 20. Layout 10 shows 16 tiles, so a begin index
    // of 16 means the second page, tiles 16 to 31, and tile 20 lies on it. A fresh grid has 16
    // tiles and must grow to at least 21.
    saved.streams[1].isCurSelected = 0;
    saved.streams << entry(qint64(ch.all.at(2)->m_id), 20, 1);
    saved.screenBeginIndex = 16;
    Grid g(10);
    g.grid()->restoreLayoutStatus(saved);
    ASSERT_TRUE(waitRestored(g.grid()));
    EXPECT_GE(g.grid()->videoList().size(), 21) << "tiles made up to the highest saved index";
    EXPECT_EQ(g.tileOf(ch.all.at(0)), 0);
    EXPECT_EQ(g.tileOf(ch.all.at(1)), 5);
    EXPECT_EQ(g.tileOf(ch.all.at(2)), 20);
    EXPECT_EQ(g.grid()->beginIndex(), 16) << "the saved page";
    EXPECT_TRUE(g.visible().contains(20));
    EXPECT_EQ(g.selected(), 20);
    // A saved selection off the saved page falls back to the first tile.
    saved.streams[2].isCurSelected = 0;
    // Now tile 5 carries the selection while the saved page still begins at 16, so the selected
    // tile would be out of sight.
    saved.streams[1].isCurSelected = 1;
    Grid h(10);
    h.grid()->restoreLayoutStatus(saved);
    ASSERT_TRUE(waitRestored(h.grid()));
    EXPECT_EQ(h.selected(), 0);
}

TEST_F(GridStatusTest, EntriesThatCannotOpenAreSkippedOneByOne)
{
    Channels ch(1, 4);
    for (ztChannelData* c : ch.all)
        c->m_nPreviewStatus = 1;
    ch.all.at(1)->m_nPreviewStatus = 0; // unavailable
    ch.all.at(2)->m_nPreviewStatus = 6;
    qInstallMessageHandler(keepDebug);
    MainViewStatus s;
    // One bad entry of each kind surrounds a good one: an unknown id, two channels with statuses
    // that do not open, a far too large index and a negative one. Channel 0 is openable and fails
    // on its two indexes alone, so finding it nowhere shows that the index was refused. Just tile
    // 3 may end up busy.
    s.streams = {entry(999999, 0), entry(qint64(ch.all.at(1)->m_id), 1), entry(qint64(ch.all.at(2)->m_id), 2),
                 entry(qint64(ch.all.at(3)->m_id), 3, 1), entry(qint64(ch.all.at(0)->m_id), 1000000),
                 entry(qint64(ch.all.at(0)->m_id), -4)};
    Grid g(1);
    g.grid()->restoreLayoutStatus(s);
    ASSERT_TRUE(waitRestored(g.grid()));
    qInstallMessageHandler(nullptr);
    EXPECT_TRUE(g_debug.contains(QStringLiteral("ZTVideoScreen:openChannelInVideo: ch == NULL")));
    EXPECT_EQ(g.busy(), QList<int>{3});
    EXPECT_EQ(g.selected(), 3);
    EXPECT_LE(g.grid()->videoList().size(), ZTVideoScreen::tileLimit()) << "a huge saved index makes no tiles";
    EXPECT_EQ(g.tileOf(ch.all.at(0)), -1);
}

TEST_F(GridStatusTest, TheRestoreWaitsForTheGridAndAUserOpeningCancelsIt)
{
    Channels ch(1, 3);
    for (ztChannelData* c : ch.all)
        c->m_nPreviewStatus = 1;
    MainViewStatus s;
    s.streams = {entry(qint64(ch.all.at(0)->m_id), 0), entry(qint64(ch.all.at(1)->m_id), 1)};
    {
        Grid g(1);
        g.stack()->hide();
        g.grid()->restoreLayoutStatus(s);
        // The wait runs the event loop, so a restore that ignored visibility would have had 1.5 s
        // to bind its channels.
        QTest::qWait(1500);
        EXPECT_TRUE(g.grid()->isRestorePending()) << "a hidden grid keeps waiting";
        EXPECT_TRUE(g.busy().isEmpty());
        g.grid()->openChannel(ch.all.at(2));
        EXPECT_FALSE(g.grid()->isRestorePending()) << "the user's opening cancels the restore";
        g.stack()->show();
        // Leaves time for a restore that survived the cancelling to act on the grid now visible.
        // It would bind channel 0 to tile 0, which is why the checks ask for the user's channel
        // there and for no second busy tile.
        QTest::qWait(1300);
        EXPECT_EQ(g.busy(), QList<int>{0});
        EXPECT_EQ(g.tileOf(ch.all.at(2)), 0);
    }
    {
        // Switched off before the restore is requested; the fixture's destructor switches it on
        // again.
        setRestore(false);
        Grid g(1);
        g.grid()->restoreLayoutStatus(s);
        EXPECT_FALSE(g.grid()->isRestorePending()) << "the restore setting is off";
        QTest::qWait(800);
        EXPECT_TRUE(g.busy().isEmpty());
    }
}

TEST_F(GridStatusTest, AMaximisedTileAndFullScreenComeBackAfterTheChannels)
{
    Channels ch(1, 2);
    for (ztChannelData* c : ch.all)
        c->m_nPreviewStatus = 1;
    MainViewStatus saved;
    {
        Grid g(1);
        g.tile(0)->setChannel(ch.all.at(0), false);
        g.tile(2)->setChannel(ch.all.at(1), false);
        g.grid()->setSelectedVideo(g.tile(2));
        // With tile 2 maximised the begin index is that tile itself, 2, and not 0, the start of
        // its page of four. The saved state therefore holds both the enlarged flag and the tile to
        // enlarge.
        g.grid()->maxmizeOrRestoreVideo();
        g.grid()->getLastStatus(saved);
    }
    EXPECT_EQ(saved.isScreenEnlarge, 1);
    EXPECT_EQ(saved.screenBeginIndex, 2);
    Grid g(1);
    g.grid()->restoreLayoutStatus(saved);
    ASSERT_TRUE(waitRestored(g.grid()));
    EXPECT_TRUE(g.grid()->isMaximised());
    EXPECT_EQ(g.selected(), 2);
    // Both channels are bound again, yet just the maximised tile is visible.
    EXPECT_EQ(g.visible(), QList<int>{2});
}
