// The live grid without video: tiles made by layouts, pages and their wrap,
// selection, maximising, opening one channel, many channels, groups, the
// tile limit, the saved view's paced bindings, stopping all, and record-logo
// removal.
#include "grid_env.h"

#include "deviceiteminfo.h"
#include "fake_tile_tools.h"
#include "previewvideo.h"
#include "ztdevparamwrap.h"
#include "ztpopmenuwidget.h"
#include "ztpreview.h"
#include "ztwidgetaction.h"

#include "cxmllanguage.h"
#include "model_servicelocator.h"
#include "previewvideoframe.h"
#include "ztchanneldata.h"
#include "ztgroupdata.h"
#include "zttreemodel.h"
#include "ztvideoscreen.h"
#include "ztvideoscreen_tile.h"
#include "ztvideoscreenlayout.h"
#include "ztview.h"

#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

#include <cstring>
#include <memory>

using gridtest::Channels;
using gridtest::Grid;

namespace {

// Members are built in declaration order and destroyed in reverse, so the databases and the user
// exist before the services start and outlast them. Keep that order when adding a member.
class GridTest : public ::testing::Test
{
protected:
    zt_fake::ClientDatabases db{clienttest::appDir()};
    zt_fake::CurrentUser user{true};
    // The registry's services (and their pop-up service) before the spy.
    zt_fake::FakeDevices services;
    zt_fake::PopupSpy popups;
};

// Pairs the two lists by position. Channels may be the longer list, the rest being ignored, but
// not the shorter one, and the tiles must already exist in the grid.
void bind(Grid& g, const QList<int>& tiles, const QList<ztChannelData*>& channels)
{
    for (int i = 0; i < tiles.size(); ++i)
        g.tile(tiles.at(i))->setChannel(channels.at(i), false);
}

// Both ends are included: range(4, 7) is 4, 5, 6, 7. A "to" below "from" gives an empty list.
QList<int> range(int from, int to)
{
    QList<int> out;
    for (int i = from; i <= to; ++i)
        out << i;
    return out;
}

} // namespace

TEST_F(GridTest, LayoutsMakeTilesThatStay)
{
    struct Row {
        QList<int> layouts;
        int tiles;
        QList<int> visible;
    };
    // Each row applies its layouts in turn and gives the tiles that then exist and those that
    // show. After {10, 1} the 16 tiles of the first layout remain and four are visible; {1, 2}
    // grows from four tiles to six.
    const Row table[] = {
        {{10}, 16, range(0, 15)},
        {{10, 1}, 16, range(0, 3)},
        {{1, 2}, 6, range(0, 5)},
        {{0}, 1, {0}},
        {{17, 0}, 64, {0}},
    };
    for (const Row& r : table) {
        // The first layout is applied by the constructor and again by the loop, so a repeated
        // layout must not add tiles either.
        Grid g(r.layouts.first());
        for (int l : r.layouts)
            g.setLayout(l);
        EXPECT_EQ(g.grid()->videoList().size(), r.tiles);
        EXPECT_EQ(g.visible(), r.visible);
    }
}

TEST_F(GridTest, AUserLayoutPlacesEachTileOnceWithItsSpans)
{
    // 3 x 3 whose top-left 2 x 2 is one window, and a 1 x 2 window below it.
    QVector<ztCustomScreen::ScreenInfo> cells(9);
    // Cells are numbered row by row. The 2 x 2 window at cell 0 covers cells 1, 3 and 4, and the
    // wide window at cell 6 covers cell 7; a covered cell gets value 0. Cells 0, 2, 5, 6 and 8 are
    // left as windows, in that order tiles 0 to 4.
    cells[0].rowSpan = cells[0].columnSpan = 2;
    cells[1].value = cells[3].value = cells[4].value = 0;
    cells[6].columnSpan = 2;
    cells[7].value = 0;
    ZTVideoScreenLayout custom(3, 3);
    custom.SetScreens(cells, 3, 3);
    Grid g(1, QSize(600, 600));
    g.grid()->setLayout(custom);
    ASSERT_EQ(g.visible(), range(0, 4));
    // Lets the pending layout events run; the geometry read below would otherwise be that of the
    // previous layout.
    QTest::qWait(50);
    const QRect big = g.tile(0)->geometry();
    const QRect small = g.tile(1)->geometry();
    const QRect wide = g.tile(3)->geometry();
    // The 3 pixels absorb rounding and the gaps between cells, since a spanning window need not be
    // exactly twice a single one.
    EXPECT_NEAR(big.width(), 2 * small.width(), 3);
    EXPECT_NEAR(big.height(), 2 * small.height(), 3);
    EXPECT_NEAR(wide.width(), 2 * small.width(), 3);
    EXPECT_NEAR(wide.height(), small.height(), 3);
    EXPECT_LT(big.right(), small.left() + 1) << "tile 1 is the top right cell";
    EXPECT_GT(wide.top(), big.bottom() - 1) << "tile 3 lies below the big window";
}

TEST_F(GridTest, PagesWalkUpToTheLastUsedTileAndWrap)
{
    enum Op { Next, Last, Turn2, EmptyAfter3, PageInfo };
    struct Row {
        const char* what;
        QList<int> busy;
        QList<Op> ops;
        int begin;
        int selected;
        int pageCount;
    };
    // Pages hold four tiles, and the page count follows the highest busy tile: with tiles 0 to 5
    // busy, tile 5 is on the second page, so there are two. Walking to a page selects its first
    // tile. Being pulled back selects the last busy tile instead, 2 and 3 in the last two rows.
    const Row table[] = {
        {"next shows tiles 4..7", range(0, 5), {Next}, 4, 4, 2},
        {"next again wraps to page 0", range(0, 5), {Next, Next}, 0, 0, 2},
        {"previous from page 0 wraps to the last used page", range(0, 5), {Last}, 4, 4, 2},
        {"nothing busy: next stays on page 0", {}, {Next}, 0, 0, 1},
        {"a page beyond the last used tile is pulled back", range(0, 2), {Turn2}, 0, 2, 1},
        {"tiles stopped behind the shown page pull it back", range(0, 9), {Turn2, EmptyAfter3, PageInfo}, 0, 3, 1},
    };
    Channels ch(1, 16);
    for (const Row& r : table) {
        SCOPED_TRACE(r.what);
        Grid g(10);
        // Layout 10 has made 16 tiles, so layout 1 has four pages to turn through although at most
        // three of them hold channels.
        g.setLayout(1);
        bind(g, r.busy, ch.all);
        g.grid()->setSelectedVideo(g.tile(0));
        QSignalSpy pages(g.grid(), &ZTVideoScreen::updatePageInfoRequest);
        for (Op op : r.ops) {
            switch (op) {
            case Next: g.grid()->nextScreenPage(); break;
            case Last: g.grid()->lastScreenPage(); break;
            case Turn2: g.grid()->turnToPage(2); break;
            case EmptyAfter3:
                // Frees tiles 4 to 15 directly on the tiles while the grid shows 8 to 11. The
                // PageInfo step that follows in the table then has to bring the grid back to page
                // 0.
                for (int i = 4; i < 16; ++i)
                    g.tile(i)->setChannel(nullptr, false);
                break;
            case PageInfo: g.grid()->updatePageInfo(); break;
            }
        }
        EXPECT_EQ(g.grid()->beginIndex(), r.begin);
        EXPECT_EQ(g.selected(), r.selected);
        EXPECT_EQ(g.visible(), range(r.begin, r.begin + 3));
        ASSERT_FALSE(pages.isEmpty());
        // The signal carries the page index and the page count. A begin index of 4 with four
        // windows a page is page 1.
        EXPECT_EQ(pages.last().at(0).toInt(), r.begin / 4);
        EXPECT_EQ(pages.last().at(1).toInt(), r.pageCount);
    }
}

TEST_F(GridTest, SelectionMarksOneTileAndReannouncesItself)
{
    Channels ch(1, 4);
    Grid g(1);
    QSignalSpy changed(g.grid(), &ZTVideoScreen::curVideoStatusChanged);
    g.grid()->setSelectedVideo(g.tile(1));
    // The colour in the style sheet marks the selected tile, so its absence from tile 1 below
    // shows that the mark moved and was not merely added to a second tile.
    EXPECT_TRUE(g.tile(1)->styleSheet().contains(QLatin1String("#ffd237")));
    g.grid()->setSelectedVideo(g.tile(2));
    EXPECT_FALSE(g.tile(1)->styleSheet().contains(QLatin1String("#ffd237")));
    const QString style = g.tile(2)->styleSheet();
    const int before = changed.size();
    g.grid()->setSelectedVideo(g.tile(2));
    EXPECT_EQ(changed.size(), before + 1) << "selecting the selected tile announces it again";
    EXPECT_EQ(g.tile(2)->styleSheet(), style);
    g.grid()->setSelectedVideo(nullptr);
    EXPECT_EQ(g.grid()->curVideo(), nullptr);
    // Clearing the selection is announced as well, with a null tile, so whoever listens to this
    // signal has to accept null.
    EXPECT_EQ(changed.last().at(0).value<PreviewVideoFrame*>(), nullptr);
    EXPECT_TRUE(g.tile(2)->styleSheet().contains(QLatin1String("2px")));
}

TEST_F(GridTest, DoubleClickMaximisesABusyTileAndRestoresItsPage)
{
    Channels ch(1, 8);
    struct Row {
        const char* what;
        int layout;
        int clicked;
        int clicks;
        bool maximised;
        QList<int> visible;
        int begin;
    };
    // Maximising makes the clicked tile the begin index, here 5. Restoring goes back to the start
    // of the page holding it: 5 / 4 is page 1, which begins at 4.
    const Row table[] = {
        {"an empty tile stays", 1, 7, 1, false, range(4, 7), 4},
        {"a busy tile fills the grid", 1, 5, 1, true, {5}, 5},
        {"a second double click restores the page that holds it", 1, 5, 2, false, range(4, 7), 4},
        {"the one-window layout has nothing to maximise", 0, 0, 1, false, {0}, 0},
    };
    for (const Row& r : table) {
        SCOPED_TRACE(r.what);
        Grid g(r.layout);
        // The detour through layout 10 makes 16 tiles. Without it layout 1 would have four tiles
        // and neither tiles 4 and 5 nor a second page to turn to.
        g.setLayout(10);
        g.setLayout(r.layout);
        bind(g, range(0, 5), ch.all);
        if (r.layout == 1)
            g.grid()->turnToPage(1);
        // Attached after the page turn, so it records just what the clicks cause.
        QSignalSpy streamBtn(g.grid(), &ZTVideoScreen::updateStreamBtnStatusReq);
        for (int i = 0; i < r.clicks; ++i) {
            // A real double click presses first, which selects the tile.
            QTest::mouseClick(g.tile(r.clicked), Qt::LeftButton, Qt::NoModifier, QPoint(20, 20));
            QTest::mouseDClick(g.tile(r.clicked), Qt::LeftButton, Qt::NoModifier, QPoint(20, 20));
        }
        EXPECT_EQ(g.grid()->isMaximised(), r.maximised);
        EXPECT_EQ(g.visible(), r.visible);
        EXPECT_EQ(g.grid()->beginIndex(), r.begin);
        // Maximising leaves the chosen layout alone; the grid needs it to restore the page
        // afterwards.
        EXPECT_EQ(g.grid()->chosenLayout(), ZTVideoScreenLayoutManager::instance()->getLayout(r.layout));
        // A row may cause no signal at all. Where there is one, the last must agree with the final
        // state.
        if (!streamBtn.isEmpty()) {
            EXPECT_EQ(streamBtn.last().at(0).toBool(), r.maximised);
        }
    }
}

TEST_F(GridTest, OneChannelGoesToTheSelectedTileOrTheFirstFreeOne)
{
    Channels ch(1, 10);
    {
        // Without a selection, with tiles 0..3 of a 4-window grid of 8 busy.
        Grid g(3);
        // Layout 3 has made more tiles than the four now shown, so the first free tile, 4, lies
        // behind the visible page and already exists.
        g.setLayout(1);
        bind(g, range(0, 3), ch.all);
        g.grid()->openChannel(ch.all.at(9));
        EXPECT_EQ(g.tileOf(ch.all.at(9)), 4);
        EXPECT_EQ(g.selected(), 4);
    }
    {
        Grid g(1);
        // Tiles 0, 1 and 3 are free, yet the selected tile is used: a selection takes precedence
        // over free tiles, even when it is busy.
        bind(g, {2}, {ch.all.at(0)});
        g.grid()->setSelectedVideo(g.tile(2));
        g.grid()->openChannel(ch.all.at(1));
        EXPECT_EQ(g.tileOf(ch.all.at(1)), 2) << "replaces the selected tile's channel";
        EXPECT_EQ(g.tileOf(ch.all.at(0)), -1);
        EXPECT_EQ(g.selected(), 2);
    }
}

TEST_F(GridTest, TheRightIsAskedBeforeTheChannelsState)
{
    struct Row {
        bool mayView;
        int status;
        int message; // 0: opened
    };
    // Status 1 opens; 0 and 3 are refused with text 164. Without the viewing right the answer is
    // 183 for every status, so a user without the right learns nothing about the channel's state.
    const Row table[] = {{true, 1, 0}, {true, 0, 164}, {true, 3, 164}, {false, 1, 183}, {false, 0, 183}, {false, 3, 183}};
    Channels ch(1, 1);
    for (const Row& r : table) {
        SCOPED_TRACE(r.status);
        zt_fake::CurrentUser sub(false);
        sub.setRights(ch.all.at(0), {r.mayView, true, true, true});
        ch.all.at(0)->m_nPreviewStatus = r.status;
        // The spy lasts for the whole test, so it is emptied before each row to make the count
        // belong to that row.
        popups.clear();
        Grid g(1);
        g.grid()->openChannel(ch.all.at(0));
        if (r.message) {
            EXPECT_EQ(popups.count(), 1);
            EXPECT_TRUE(popups.showedText(r.message));
            EXPECT_EQ(g.tileOf(ch.all.at(0)), -1);
        } else {
            EXPECT_EQ(popups.count(), 0);
            EXPECT_EQ(g.tileOf(ch.all.at(0)), 0);
        }
    }
    zt_fake::CurrentUser back(true);
}

TEST_F(GridTest, ManyChannelsGoToFreeTilesOnce)
{
    Channels ch(1, 8);
    QList<ztChannelData*> c = ch.all;
    // Tiles 0 and 2 busy, the second channel already shown here.
    Grid g(1);
    // Free tiles are 1 and 3. The first channel takes 1, the second stays in 2, and the third
    // takes 3 because a channel already shown uses up no tile.
    bind(g, {0, 2}, {c.at(5), c.at(1)});
    g.grid()->openChannels({c.at(0), c.at(1), c.at(2)}, -1, false);
    EXPECT_EQ(g.tileOf(c.at(0)), 1);
    EXPECT_EQ(g.tileOf(c.at(1)), 2) << "not opened twice";
    EXPECT_EQ(g.tileOf(c.at(2)), 3);

    // Shown only in another grid: opened here too, and the other keeps it.
    Grid other(1);
    // The check for a channel already shown is per grid. All four tiles of g are busy by now, so
    // it has to make a fifth although its layout shows four.
    bind(other, {0}, {c.at(6)});
    g.grid()->openChannels({c.at(6)}, -1, false);
    EXPECT_EQ(g.tileOf(c.at(6)), 4) << "a new tile after the four busy ones";
    EXPECT_EQ(other.tileOf(c.at(6)), 0);
}

TEST_F(GridTest, TheLayoutWishFollowsTheLayoutNumberOrTheBusyTiles)
{
    struct Row {
        int layout;
        bool ask;
        int channels;
        int wish; // -1: none
    };
    // Layouts 5 and 0 give wishes 10 and 1 whatever the number of channels. With -1 or 26 the wish
    // is the number of busy tiles, 3 and 2 here. Without asking there is no signal.
    const Row table[] = {{5, true, 3, 10}, {-1, true, 3, 3}, {-1, false, 3, -1}, {26, true, 2, 2}, {0, true, 6, 1}};
    Channels ch(1, 8);
    for (const Row& r : table) {
        SCOPED_TRACE(r.layout);
        // A fresh grid for every row, since channels left over from the row before would count as
        // busy tiles.
        Grid g(1);
        QSignalSpy wish(g.grid(), &ZTVideoScreen::ChangeScreenLayoutRequest);
        g.grid()->openChannels(ch.all.mid(0, r.channels), r.layout, r.ask);
        if (r.wish < 0) {
            EXPECT_TRUE(wish.isEmpty());
        } else {
            ASSERT_EQ(wish.size(), 1);
            EXPECT_EQ(wish.at(0).at(0).toInt(), r.wish);
        }
    }
}

TEST_F(GridTest, TheTileLimitEndsOpeningSilently)
{
    // 2 x 65 makes 130 channels, two more than the limit, so those at indexes 128 and 129 find no
    // tile.
    Channels ch(2, 65);
    Grid g(10);
    popups.clear();
    g.grid()->openChannels(ch.all, -1, false);
    EXPECT_EQ(g.grid()->videoList().size(), 128);
    EXPECT_EQ(g.busy().size(), 128);
    EXPECT_EQ(g.tileOf(ch.all.at(128)), -1);
    EXPECT_EQ(g.tileOf(ch.all.at(129)), -1);
    EXPECT_EQ(popups.count(), 0);
    // The limit bounds the device-login opening as well.
    EXPECT_EQ(ZTVideoScreen::tileLimit(), 128);
}

TEST_F(GridTest, OpeningAGroupShowsOneSummaryOfTheRefusals)
{
    struct Row {
        const char* what;
        QList<int> offline;
        QList<int> noRight;
        QString message; // empty: none
        int opened;
    };
    Channels ch(1, 10);
    const QString name = ch.all.at(3)->itemName();
    // One refused channel is named in the message, with the reason after it. Two or more get a
    // text without names, and mixed reasons get one of their own, 182. The channels that are not
    // refused open in every case.
    const Row table[] = {
        {"none refused", {}, {}, QString(), 10},
        {"one offline, one not viewable", {3}, {4}, LoadStringFromID(254) + LoadStringFromID(182), 8},
        {"one offline", {3}, {}, LoadStringFromID(282) + name + QLatin1Char(' ') + LoadStringFromID(37), 9},
        {"one not viewable", {}, {3}, LoadStringFromID(282) + name + QLatin1Char(' ') + LoadStringFromID(183), 9},
        {"two offline", {3, 5}, {}, LoadStringFromID(254) + LoadStringFromID(37), 8},
        {"two not viewable", {}, {3, 5}, LoadStringFromID(254) + LoadStringFromID(183), 8},
    };
    for (const Row& r : table) {
        SCOPED_TRACE(r.what);
        zt_fake::CurrentUser sub(false);
        // The channels are shared by the rows, so status and rights are set for all ten every
        // time; otherwise the refusals of one row would carry over to the next.
        for (int i = 0; i < ch.all.size(); ++i) {
            ch.all.at(i)->m_nPreviewStatus = r.offline.contains(i) ? 0 : 1;
            sub.setRights(ch.all.at(i), {!r.noRight.contains(i), true, true, true});
        }
        popups.clear();
        // Layout 10 has room for all ten channels, so a missing one was refused and not short of a
        // tile.
        Grid g(10);
        g.grid()->openGroupRequest(ch.groups.at(0));
        if (r.message.isEmpty()) {
            EXPECT_EQ(popups.count(), 0);
        } else {
            ASSERT_EQ(popups.count(), 1);
            EXPECT_EQ(popups.lastText(), r.message);
        }
        EXPECT_EQ(g.busy().size(), r.opened);
    }
    for (ztChannelData* c : ch.all)
        c->m_nPreviewStatus = 1;
    zt_fake::CurrentUser back(true);
}

TEST_F(GridTest, OpeningTheRootOpensEveryGroupInOrder)
{
    Channels ch(3, 2);
    Grid g(1);
    // The list runs device by device, so index i is also the expected tile: device 2's first
    // channel is index 2 and goes to tile 2. Six channels exceed the four windows and add two
    // tiles.
    g.grid()->openRootRequest(ch.top);
    for (int i = 0; i < ch.all.size(); ++i)
        EXPECT_EQ(g.tileOf(ch.all.at(i)), i);
    EXPECT_FALSE(g.grid()->isAllPreviewStop());
    g.grid()->stopAllPreview();
    EXPECT_TRUE(g.grid()->isAllPreviewStop()) << "device-list mode empties the tiles";
}

TEST_F(GridTest, ASavedViewBindsInOrderAndPausesWithoutBlocking)
{
    Channels ch(1, 18);
    Grid g(14);
    // Keyed by pointer, so the map iterates by address and not by window. The checks therefore
    // count bindings while the view opens and compare windows once it is complete.
    QMap<ztChannelData*, qint64> view;
    for (int i = 0; i < 17; ++i)
        view.insert(ch.all.at(i), i + 3);
    view.insert(ch.all.at(17), 40); // no such tile: ignored
    int ticks = 0;
    QTimer probe;
    probe.setInterval(10);
    // Ticks arrive just while events are processed; a pause that slept in this thread would hold
    // them back.
    QObject::connect(&probe, &QTimer::timeout, [&] { ++ticks; });
    probe.start();

    g.grid()->openChannelsForView(view);
    // The first seven bindings at once, then a pause before the 8th.
    EXPECT_EQ(g.busy().size(), 7);
    EXPECT_TRUE(g.grid()->isViewOpening());
    QList<int> counts;
    ASSERT_TRUE(clienttest::waitFor([&] {
        // Samples the count when it changes, before testing for the end, so the final value is
        // recorded even in the poll that ends the wait. The steps are 7, then 8 more to 15, then
        // the remaining 2 to 17.
        if (counts.isEmpty() || counts.last() != g.busy().size())
            counts << g.busy().size();
        return !g.grid()->isViewOpening();
    }, 20000));
    EXPECT_EQ(counts, QList<int>({7, 15, 17})) << "pauses before the 8th and the 16th binding";
    EXPECT_GT(ticks, 5) << "the event loop ran during the pauses";
    EXPECT_EQ(g.tileOf(ch.all.at(17)), -1);
    for (int i = 0; i < 17; ++i)
        EXPECT_EQ(g.tileOf(ch.all.at(i)), i + 3);

    QMap<qint64, ViewChInfo> saved;
    // Keyed by window index: window 3 holds the first channel, because the view was shifted by
    // three. Empty windows get no entry, hence 17.
    g.grid()->getOpenChAndVideoIndex(saved);
    EXPECT_EQ(saved.size(), 17) << "windows 3..19 of the first page of 25";
    EXPECT_EQ(saved.value(3).ChID, ch.all.at(0)->m_id);
    EXPECT_EQ(saved.value(3).ViewChStream, quint64(ch.all.at(0)->m_streamType));
}

TEST_F(GridTest, ADeviceDeletedDuringAPacedOpenLeavesTheRestOpening)
{
    Channels ch(2, 12);
    Grid g(14); // 25 windows
    QMap<ztChannelData*, qint64> view;
    for (int i = 0; i < 24; ++i)
        view.insert(ch.all.at(i), i);
    // Indexes 12 to 23 are the second device's channels, as the list is filled device by device.
    QList<ztChannelData*> second = ch.all.mid(12);
    for (ztChannelData* c : second)
        ch.fakes.handOver(c); // the tree frees them
    g.grid()->openChannelsForView(view);
    // The deletion has to fall within the opening. Were it finished already, the rest of the test
    // would pass without exercising anything.
    ASSERT_TRUE(g.grid()->isViewOpening());
    // The second recorder is deleted during the first pause: its windows
    // stop, its channel nodes are freed.
    for (PreviewVideoFrame* tile : g.grid()->videoList())
        if (tile->channel() && tile->channel()->m_deviceId == 2)
            tile->stopPreview(true);
    QList<quint64> ids;
    Model_ServiceLocator::getGroupModel()->delChnByDevID(2, ids);
    EXPECT_EQ(ids.size(), 12);
    // Carries out pending deleteLater calls now rather than at some later turn of the event loop.
    // From here on the last twelve pointers in view, second and ch.all are dangling, so the loops
    // below use just the first twelve or what the tiles hold.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ASSERT_TRUE(clienttest::waitFor([&] { return !g.grid()->isViewOpening(); }, 20000));
    for (int i = 0; i < 12; ++i)
        EXPECT_EQ(g.tileOf(ch.all.at(i)), i) << "the first recorder's channels all open";
    for (PreviewVideoFrame* tile : g.grid()->videoList())
        if (tile->channel()) {
            EXPECT_EQ(tile->channel()->m_deviceId, 1u);
        }
}

TEST_F(GridTest, RecordLogosGoOneTileAPeriod)
{
    Grid g(1);
    QSignalSpy done(g.grid(), &ZTVideoScreen::sendHideFinished);
    QElapsedTimer t;
    t.start();
    g.grid()->setHideOrShowRecordLogo(true);
    ASSERT_TRUE(done.wait(10000));
    // Four tiles at 500 ms make 2000 ms; 50 ms are allowed for timer inaccuracy.
    EXPECT_GE(t.elapsed(), 4 * 500 - 50) << "one step of 500 ms per tile";
    // Longer than one more period, so a timer still running after the last tile would show itself
    // as a second signal.
    QTest::qWait(700);
    EXPECT_EQ(done.size(), 1);
}

namespace {

// The channel's capability record on its device.
ChnStatusInfo* capsOf(DeviceIteminfo* d, int number)
{
    ZTDevParamWrap* w = d->m_pParamWrap;
    // Extends the list up to the wanted number and leaves existing records alone, so a second call
    // returns the same record. New ones start zeroed, which means every capability flag is off
    // until the test sets it.
    while (w->m_chnStatus.size() <= number) {
        auto* r = new ChnStatusInfo;
        std::memset(r, 0, sizeof *r);
        r->chState = 2;
        w->m_chnStatus << r;
    }
    return w->m_chnStatus[number];
}

// Holds copies, since the menu is hidden again before the caller looks at the result.
struct MenuState {
    bool shown = false;
    QMap<int, QPair<bool, bool>> entries; // entry -> (visible, enabled)
    QString recordText, talkText, fullText;
};

// Right-clicks the grid over the tile and reads the menu while it is open.
MenuState rightClick(Grid& g, int tile)
{
    MenuState m;
    // Queued before the click, so it fires whether the menu runs its own event loop inside the
    // click or returns at once and leaves it to processEvents below. Hiding the menu ends such an
    // inner loop. The lambda writes to m by reference and so must have run before this function
    // returns.
    QTimer::singleShot(0, [&] {
        ztPopMenuWidget* menu = g.grid()->popMenu();
        m.shown = menu->isVisible();
        const auto actions = g.grid()->menuActions();
        for (int i = 0; i < actions.size(); ++i)
            m.entries[i] = qMakePair(actions.at(i)->isVisible(), actions.at(i)->isEnabled());
        m.recordText = actions.at(2)->text();
        m.talkText = actions.at(3)->text();
        m.fullText = actions.at(8)->text();
        menu->hide();
    });
    const QPoint at = g.tile(tile)->geometry().center();
    // Sent to the grid and not to the tile, so the grid has to find out from the position which
    // tile lies under the click.
    QTest::mouseRelease(g.grid(), Qt::RightButton, Qt::NoModifier, at);
    QCoreApplication::processEvents();
    return m;
}

} // namespace

TEST_F(GridTest, TheTileMenuOffersWhatTheChannelAndTheUserAllow)
{
    // The values are the positions in menuActions(), so a new menu entry placed among them shifts
    // these and the indexes read in rightClick. Stop has no expectation in the table because it is
    // visible and enabled in every row.
    enum { Stop, Snap, Record, Talk, Fisheye, Light };
    // The defaults describe a channel where everything is allowed. A row changes one condition, so
    // a failure points at the rule for that condition.
    struct Row {
        const char* what;
        int vendor = 0;
        int status = 2;
        bool capture = true, record = true;
        bool talkCap = true, fisheyeCap = true, wireless = false, audio = true;
        bool recording = false, talking = false, otherTalk = false, devTalk = false;
        bool tools = true;
        // Expected (visible, enabled) of snapshot, record, talk, fisheye, light.
        QList<QPair<bool, bool>> expect;
        int recordText = 263, talkText = 266;
    };
    using P = QPair<bool, bool>;
    // Hidden and hiddenOn differ in the enabled state alone, which is not compared for hidden
    // entries; they note the state without testing it.
    const P on(true, true), off(true, false), hidden(false, false), hiddenOn(false, true);
    QList<Row> table;
    // The reference points into the table and may become invalid with the next append. The braces
    // around each row below keep it from being used that long.
    auto row = [&](const char* what) -> Row& {
        table.append(Row());
        table.last().what = what;
        return table.last();
    };
    row("all allowed").expect = {on, on, on, on, on};
    { Row& r = row("no capture right"); r.capture = false; r.expect = {off, on, on, on, on}; }
    { Row& r = row("no record right"); r.record = false; r.expect = {on, off, on, on, on}; }
    { Row& r = row("not live: offline channel"); r.status = 1; r.expect = {off, off, on, on, on}; }
    { Row& r = row("recording"); r.recording = true; r.recordText = 272; r.expect = {on, on, on, on, on}; }
    { Row& r = row("talking here"); r.talking = true; r.talkText = 273; r.expect = {on, on, on, on, on}; }
    { Row& r = row("another tile talks"); r.otherTalk = true; r.expect = {on, on, off, on, on}; }
    { Row& r = row("a device talk runs"); r.devTalk = true; r.expect = {on, on, off, on, on}; }
    { Row& r = row("no talk capability"); r.talkCap = false; r.expect = {on, on, hiddenOn, on, on}; }
    { Row& r = row("wireless kit"); r.wireless = true; r.expect = {on, on, hiddenOn, on, on}; }
    { Row& r = row("no audio"); r.audio = false; r.expect = {on, on, hiddenOn, on, on}; }
    { Row& r = row("no fisheye lens"); r.fisheyeCap = false; r.expect = {on, on, on, hidden, on}; }
    { Row& r = row("ONVIF camera"); r.vendor = 3; r.expect = {on, on, off, off, on}; }
    { Row& r = row("vendor 1"); r.vendor = 1; r.expect = {on, on, off, off, off}; }
    { Row& r = row("vendor 2"); r.vendor = 2; r.expect = {on, on, off, off, off}; }
    { Row& r = row("the tile's own tools: talk, fisheye and settings"); r.tools = false; r.expect = {on, on, on, on, on}; }

    for (const Row& r : table) {
        SCOPED_TRACE(r.what);
        // Built anew for each row because the vendor is fixed when the device is made, and so that
        // changed capabilities do not reach the next row.
        Channels ch(1, 1, r.vendor);
        ztChannelData* c = ch.all.at(0);
        DeviceIteminfo* d = ch.devices.at(0);
        ChnStatusInfo* caps = capsOf(d, 0);
        caps->abTalkHalf = r.talkCap;
        caps->abFisheye = r.fisheyeCap;
        d->m_pParamWrap->m_bWireless = r.wireless;
        // Capabilities as an HTTP-API device reports them: talk and lens in
        // the channel record, sound in the login reply.
        d->m_pParamWrap->m_bHttpApi = true;
        d->m_pParamWrap->m_LoginRsp.insert(QStringLiteral("sound"), r.audio ? 1 : 0);
        zt_fake::CurrentUser sub(false);
        sub.setRights(c, {true, r.capture, r.record, true});
        std::unique_ptr<zt_fake::FakeTileTools> tools;
        if (r.tools)
            tools = std::make_unique<zt_fake::FakeTileTools>();

        Grid g(1);
        g.grid()->openChannel(c);
        ASSERT_EQ(g.tileOf(c), 0);
        // Set after the opening, so that the row's status affects the menu and cannot make the
        // opening itself fail.
        c->m_nPreviewStatus = r.status;
        PreviewVideo* v = ztgrid::video(g.tile(0));
        v->m_bRecording = r.recording;
        v->m_bTalk = r.talking;
        // A static counter of open talks. At 1 while this tile's own flag is off, it means that
        // another tile is talking.
        PreviewVideo::m_nOpenTalk = r.otherTalk ? 1 : 0;
        ZTPreview::s_bOpenDevTalk = r.devTalk;

        const MenuState m = rightClick(g, 0);
        // The statics outlive the grid, so they are reset before the first ASSERT that could leave
        // the test; otherwise a failing row would disturb later tests. The menu state has been
        // copied by then.
        PreviewVideo::m_nOpenTalk = 0;
        ZTPreview::s_bOpenDevTalk = false;
        v->m_bRecording = v->m_bTalk = false;
        ASSERT_TRUE(m.shown);
        EXPECT_EQ(m.entries.value(Stop), on);
        for (int e = Snap; e <= Light; ++e) {
            SCOPED_TRACE(e);
            // The table leaves Stop out, so entry e is at e - 1: the snapshot, 1, is at 0 and the
            // light, 5, at 4.
            const P want = r.expect.at(e - 1);
            // A hidden entry's enabled state is not seen by the user.
            EXPECT_EQ(m.entries.value(e).first, want.first);
            if (want.first) {
                EXPECT_EQ(m.entries.value(e).second, want.second);
            }
        }
        EXPECT_EQ(m.recordText, LoadStringFromID(r.recordText));
        EXPECT_EQ(m.talkText, LoadStringFromID(r.talkText));
        EXPECT_EQ(m.fullText, LoadStringFromID(99));
    }
    zt_fake::CurrentUser back(true);
}

TEST_F(GridTest, TheMenuIsOnlyForABusySelectedTileUnderTheClick)
{
    Channels ch(1, 2);
    Grid g(1);
    bool shown = false;
    // Queued before each click, as in rightClick. It overwrites shown every time, so each EXPECT
    // speaks of its own click, and hides a menu that did appear so that the test cannot hang in
    // it.
    auto probe = [&] {
        QTimer::singleShot(0, [&] {
            shown = g.grid()->popMenu()->isVisible();
            g.grid()->popMenu()->hide();
        });
    };
    // No selection.
    probe();
    QTest::mouseRelease(g.grid(), Qt::RightButton, Qt::NoModifier, g.tile(0)->geometry().center());
    QCoreApplication::processEvents();
    EXPECT_FALSE(shown);
    // A selected empty tile.
    g.grid()->setSelectedVideo(g.tile(1));
    probe();
    QTest::mouseRelease(g.grid(), Qt::RightButton, Qt::NoModifier, g.tile(1)->geometry().center());
    QCoreApplication::processEvents();
    EXPECT_FALSE(shown);
    // A busy selected tile, but the click lies on another tile.
    g.grid()->setSelectedVideo(nullptr);
    // With the selection cleared the channel goes to the first free tile, 0, which becomes the
    // selected one. The click below hits tile 3, so a busy selection alone is not enough for a
    // menu.
    g.grid()->openChannel(ch.all.at(0));
    probe();
    QTest::mouseRelease(g.grid(), Qt::RightButton, Qt::NoModifier, g.tile(3)->geometry().center());
    QCoreApplication::processEvents();
    EXPECT_FALSE(shown);
    QCoreApplication::processEvents();

    // The tools act on the selected tile's video; stop empties it after the menu.
    zt_fake::FakeTileTools tools;
    g.grid()->OpenOrCloseTalk();
    g.grid()->OpenFisheyeMode();
    g.grid()->lightAndRGBSetting();
    ASSERT_EQ(tools.s_calls.size(), 3);
    // The second part of each recorded call is the video it was made for. Tile 0 is still the
    // selected one, as the right click on tile 3 did not move the selection.
    for (const auto& call : tools.s_calls)
        EXPECT_EQ(call.second, ztgrid::video(g.tile(0)));
    // Triggered directly, without an open menu. The channel is still there right after the trigger
    // and is gone once events have run.
    g.grid()->menuActions().at(0)->trigger();
    EXPECT_EQ(g.tileOf(ch.all.at(0)), 0) << "queued: the stop comes after the menu closed";
    QCoreApplication::processEvents();
    EXPECT_EQ(g.tileOf(ch.all.at(0)), -1);
}
