// The control bar and the channel tree with the real pointer, on an X
// server of its own: the bar follows the pointer from window to window,
// stays while the pointer is on it, goes when the pointer leaves through an
// edge or after pinning; dragging a channel and a group from the tree onto
// the grid opens them; the view step dialog takes drags from its tree and
// between its frames.
#include "controls_env.h"
#include "grid_env.h"

#include "addcruisetaskdialog.h"
#include "cruisetasktree.h"
#include "fake_video_tools.h"
#include "model_servicelocator.h"
#include "previewtree.h"
#include "previewvideo.h"
#include "previewvideoframe.h"
#include "videocontrolbarmanager.h"
#include "widget_video_controlbar.h"
#include "x_pointer.h"
#include "x_child.h"
#include "ztchanneldata.h"
#include "ztgroupdata.h"
#include "zttreemodel.h"
#include "zttreemodelproxy.h"
#include "ztvideoscreen.h"
#include "ztview.h"
#include "ztviewscreen.h"

#include <QCoreApplication>
#include <QCursor>
#include <QGuiApplication>
#include <QScreen>
#include <QSortFilterProxyModel>
#include <QTest>

#include <memory>

using controlstest::ControlsTest;

namespace {

// Tells the two processes apart: where it is set the launching test skips itself and the ControlsX
// cases run, elsewhere it is the other way round.
const char kChildVar[] = "ZT_LVC_POINTER_CHILD";

// Grabs the whole screen, not one widget, so the callers look pixels up by global position. This
// relies on the screen starting at (0, 0) with a pixel ratio of 1.
QImage screenshot(const QString& name)
{
    const QImage img = QGuiApplication::primaryScreen()->grabWindow(0).toImage();
    img.save(clienttest::outputDir() + QLatin1Char('/') + name + QStringLiteral(".png"));
    return img;
}

} // namespace

TEST(ControlsOnScreen, RunsOnAnXServerOfItsOwn)
{
    if (qEnvironmentVariableIsSet(kChildVar))
        GTEST_SKIP() << "the child runs the pointer tests";
    // The filter picks the ControlsX cases only. In an ordinary run they skip themselves, so their
    // results reach the caller through this test's exit code.
    const zt_fake::XChildRun run = zt_fake::runOnOwnXServer(kChildVar, QStringLiteral("ControlsX.*"));
    ASSERT_TRUE(run.started);
    ASSERT_TRUE(run.finished);
    // Checked after the two asserts, since the exit state says nothing about a child that did not
    // start or finish.
    EXPECT_TRUE(run.normalExit);
    EXPECT_EQ(run.exitCode, 0) << "the pointer tests failed (their output is above)";
}

namespace {

// A 2 x 2 grid at (400, 0) and the channel tree at the left edge.
class ControlsX : public ControlsTest
{
protected:
    void SetUp() override
    {
        // A skip here returns before anything is built, but TearDown still runs, so it has to cope
        // with empty pointers.
        if (!qEnvironmentVariableIsSet(kChildVar))
            GTEST_SKIP() << "runs in the child of ControlsOnScreen";
        // Two groups of four: the drag cases count on all[4] to all[7] being the channels of
        // groups[1].
        channels = std::make_unique<gridtest::Channels>(2, 4);
        for (ztChannelData* c : channels->all)
            c->m_bOnline = true;
        // Brings the groups' offline counts in line with the channels just marked online.
        for (ztGroupData* g : channels->groups)
            g->m_nOffline = 0;
        grid = std::make_unique<gridtest::Grid>(1, QSize(800, 600));
        grid->stack()->move(400, 0);
        QTest::qWait(100);
    }
    void TearDown() override
    {
        // Empty after a skipped SetUp and after the step dialog case, which drops the grid itself.
        // The playing flags were set by hand in play(), so they are cleared by hand before the
        // frames go.
        if (grid)
            for (PreviewVideoFrame* f : grid->grid()->videoList())
                if (f->video())
                    f->video()->m_bPlaying = false;
        // The view goes before the proxy it shows. The channels are left to the fixture's
        // destructor, so they outlive the grid and tree that refer to them.
        tree.reset();
        proxy.reset();
        grid.reset();
        ControlsTest::TearDown();
    }
    // Marks the tile as playing without starting a stream, to give the bar a window to appear
    // over. The tile's video() must not be null once the channel is set.
    PreviewVideoFrame* play(int tile, ztChannelData* ch)
    {
        PreviewVideoFrame* f = grid->tile(tile);
        f->setChannel(ch, false);
        f->video()->m_bPlaying = true;
        return f;
    }
    QPoint global(QWidget* w, const QPoint& at) const { return w->mapToGlobal(at); }
    VideoControlBarManager* bar() const { return grid->grid()->controlBarManager(); }
    bool barOver(PreviewVideoFrame* f) const
    {
        // Visibility alone would not tell which window has the bar: it is a single widget, and its
        // parent is the frame it currently serves.
        return bar()->controlBar()->isVisible() && bar()->controlBar()->parentWidget() == f;
    }

    // Members are destroyed in reverse order, so the channels, declared first, go last.
    std::unique_ptr<gridtest::Channels> channels;
    std::unique_ptr<gridtest::Grid> grid;
    std::unique_ptr<ztTreeModelProxy> proxy;
    std::unique_ptr<PreviewTree> tree;
};

} // namespace

TEST_F(ControlsX, TheBarFollowsThePointer)
{
    zt_fake::FakeVideoTools tools;
    PreviewVideoFrame* a = play(0, channels->all.at(0));
    PreviewVideoFrame* b = play(1, channels->all.at(1));
    // Never given a channel: it stands for the window over which no bar may appear.
    PreviewVideoFrame* idle = grid->tile(2);

    ASSERT_TRUE(zt_fake::xmove(global(a, a->rect().center())));
    ASSERT_TRUE(QTest::qWaitFor([&] { return barOver(a); }, 5000)) << "the bar comes with the pointer";
    EXPECT_TRUE(a->m_bControlBarHover);
    // On screen the bar covers the bottom of the window, above its video.
    QTest::qWait(300);
    const QImage shot = screenshot(QStringLiteral("bar_over_window"));
    // 16 pixels above the bottom lies in the bar's strip, half the height in the video. Both
    // points keep 4 pixels from the left edge, clear of the bar's buttons.
    const QPoint stripEdge = global(a, QPoint(4, a->height() - 16));
    const QPoint videoArea = global(a, QPoint(4, a->height() / 2));
    EXPECT_EQ(shot.pixelColor(stripEdge), QColor(43, 44, 46)) << "the strip's own colour at its left end";
    EXPECT_NE(shot.pixelColor(videoArea), QColor(43, 44, 46));

    // Onto the bar at the bottom of the window: it stays past hide checks.
    const QPoint onBar = global(a, QPoint(a->width() / 3, a->height() - 12));
    ASSERT_TRUE(zt_fake::xmove(onBar));
    // A fixed wait, not qWaitFor, because the point is that nothing changes during this second.
    QTest::qWait(1000);
    EXPECT_TRUE(barOver(a));
    EXPECT_EQ(bar()->currentWindow(), a);

    // Out through the window's left edge (the grid's edge): gone.
    ASSERT_TRUE(zt_fake::xmove(global(a, QPoint(-30, a->height() / 2))));
    EXPECT_TRUE(QTest::qWaitFor([&] { return !bar()->controlBar()->isVisible(); }, 3000));
    EXPECT_FALSE(a->m_bControlBarHover);

    // Into the next window, then a window that shows nothing.
    ASSERT_TRUE(zt_fake::xmove(global(b, b->rect().center())));
    ASSERT_TRUE(QTest::qWaitFor([&] { return barOver(b); }, 5000));
    EXPECT_EQ(bar()->currentWindow(), b);
    ASSERT_TRUE(zt_fake::xmove(global(idle, idle->rect().center())));
    EXPECT_TRUE(QTest::qWaitFor([&] { return !bar()->controlBar()->isVisible(); }, 3000));

    // Pinning: the bar goes and stays away until the pointer enters again.
    ASSERT_TRUE(zt_fake::xmove(global(b, b->rect().center())));
    ASSERT_TRUE(QTest::qWaitFor([&] { return barOver(b); }, 5000));
    bar()->VideoControlbarUp(true);
    EXPECT_TRUE(QTest::qWaitFor([&] { return !bar()->controlBar()->isVisible(); }, 2000));
    // The pointer is already inside this window, so five more pixels produce a move but no enter
    // event.
    ASSERT_TRUE(zt_fake::xmove(global(b, b->rect().center() + QPoint(5, 5))));
    QTest::qWait(700);
    EXPECT_FALSE(bar()->controlBar()->isVisible()) << "moving inside the window is no new enter";
    ASSERT_TRUE(zt_fake::xmove(global(a, a->rect().center())));
    EXPECT_TRUE(QTest::qWaitFor([&] { return barOver(a); }, 5000));
    // Entering another window has ended the pinned state as well as brought the bar back.
    EXPECT_FALSE(bar()->pinTimerRunning());
}

TEST_F(ControlsX, DraggingAChannelAndAGroupOntoTheGridOpensThem)
{
    proxy = std::make_unique<ztTreeModelProxy>(true);
    proxy->setRexType(1);
    proxy->setSourceModel(Model_ServiceLocator::getGroupModel());
    tree = std::make_unique<PreviewTree>();
    tree->setProxyModel(proxy.get());
    tree->setGeometry(0, 0, 300, 600);
    tree->show();
    tree->expandAll();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(tree.get()));
    tree->move(0, 0);
    // rowOf works from the tree's position on screen, so the tree must be expanded and settled in
    // its final place before the first drag.
    QTest::qWait(200);
    ztTreeModel* model = Model_ServiceLocator::getGroupModel();
    // Goes from node to source index to proxy index to the row's rectangle, then to the screen. A
    // node that is filtered out or under a collapsed parent has an empty rectangle, and the drag
    // would then miss its row.
    auto rowOf = [&](ztItemData* node) {
        const QRect r = tree->visualRect(proxy->mapFromSource(model->indexFromObject(node)));
        return tree->viewport()->mapToGlobal(r.center());
    };

    ztChannelData* channel = channels->all.at(2);
    PreviewVideoFrame* target = grid->tile(3);
    ASSERT_TRUE(zt_fake::xdrag(rowOf(channel), global(target, target->rect().center())));
    // Any tile counts as success here; a negative result means that the channel is not in the
    // grid.
    ASSERT_TRUE(QTest::qWaitFor([&] { return grid->tileOf(channel) >= 0; }, 5000))
        << "the dropped channel opens in the grid";
    screenshot(QStringLiteral("channel_dropped"));

    ztGroupData* group = channels->groups.at(1);
    ASSERT_TRUE(zt_fake::xdrag(rowOf(group), global(grid->tile(0), grid->tile(0)->rect().center())));
    EXPECT_TRUE(QTest::qWaitFor(
        [&] {
            // All four are looked up again at each poll, so channels that open one after another
            // are allowed for.
            for (int i = 4; i < 8; ++i)
                if (grid->tileOf(channels->all.at(i)) < 0)
                    return false;
            return true;
        },
        5000))
        << "every channel of the dropped group opens";
}

TEST_F(ControlsX, TheStepDialogTakesDragsFromItsTreeAndBetweenItsFrames)
{
    // The dialog takes the screen from (0, 0) to 1024 x 768 and would overlap the grid, which
    // starts at x 400.
    grid.reset();
    // Declared before the dialog, which is given its address, so that it is destroyed after it.
    ZTView view;
    view.Time = 10;
    view.ScreenIndex = 1;
    auto dialog = std::make_unique<AddCruiseTaskDialog>(&view);
    dialog->setGeometry(0, 0, 1024, 768);
    dialog->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(dialog.get()));
    dialog->move(0, 0);
    QTest::qWait(200);
    CruiseTaskTree* tree = dialog->tree();
    tree->expandAll();
    ZTViewScreen* screen = dialog->screen();
    auto* proxy = qobject_cast<QSortFilterProxyModel*>(tree->model());
    ztTreeModel* model = Model_ServiceLocator::getGroupModel();
    auto rowOf = [&](ztItemData* node) {
        const QRect r = tree->visualRect(proxy->mapFromSource(model->indexFromObject(node)));
        return tree->viewport()->mapToGlobal(r.center());
    };
    // Looks the frame up again on each call instead of keeping pointers across the layout change
    // below.
    auto frame = [&](int i) { return screen->frames().at(i); };

    ztChannelData* channel = channels->all.at(1);
    ASSERT_TRUE(zt_fake::xdrag(rowOf(channel), global(frame(2), frame(2)->rect().center())));
    ASSERT_TRUE(QTest::qWaitFor([&] { return frame(2)->channel() == channel; }, 5000))
        << "the dropped channel goes to the frame under the pointer";
    EXPECT_EQ(screen->selectedFrame(), frame(2));

    ASSERT_TRUE(zt_fake::xdrag(rowOf(channels->groups.at(1)), global(frame(0), frame(0)->rect().center())));
    // Four channels join the one already in frame 2, which makes five. That all[7] ends up in
    // frame 4 fits a fill of frames 0, 1, 3 and 4 around the taken one.
    ASSERT_TRUE(QTest::qWaitFor([&] { return dialog->currentLayout() == 2; }, 5000))
        << "five bound frames take the six-window layout";
    EXPECT_EQ(frame(4)->channel(), channels->all.at(7));

    // Frame 0 onto the empty frame 5 moves its channel there.
    QTest::qWait(300);
    // Read before the drag, because the move empties frame 0.
    ztChannelData* moved = frame(0)->channel();
    ASSERT_TRUE(zt_fake::xdrag(global(frame(0), frame(0)->rect().center()), global(frame(5), frame(5)->rect().center())));
    ASSERT_TRUE(QTest::qWaitFor([&] { return frame(5)->channel() == moved; }, 5000));
    EXPECT_EQ(frame(0)->channel(), nullptr);
    // Gives the frames time to repaint before their pixels are read.
    QTest::qWait(300);
    const QImage shot = screenshot(QStringLiteral("step_dialog"));
    // The screen's own colour between the frames' captions, and the
    // selected frame's yellow border.
    EXPECT_EQ(shot.pixelColor(frame(5)->mapToGlobal(QPoint(frame(5)->width() / 2, 3))), QColor(18, 27, 35));
    ZTViewFrame* selected = screen->selectedFrame();
    ASSERT_TRUE(selected);
    // Row 0 is the frame's topmost pixel line, so the border has to be drawn right at its edge.
    EXPECT_EQ(shot.pixelColor(selected->mapToGlobal(QPoint(selected->width() / 2, 0))), QColor(255, 210, 55));
}
