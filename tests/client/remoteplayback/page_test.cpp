// The remote playback page without a device: the plain video widget, the
// page frame as it starts, the window grid's layouts, selection bounds, drag
// swap, maximise and full screen, its window menu and close question, the
// tree filter and the tree-window link, and the button-state rule.
#include "playback_rig.h"

#include "cxmllanguage.h"
#include "deviceiteminfo.h"
#include "dialog_base.h"
#include "model_servicelocator.h"
#include "recfile_info.h"
#include "widget_confirmbox.h"
#include "widget_playback.h"
#include "widget_playback_playcontrol.h"
#include "widget_playback_timectrl.h"
#include "widget_playback_video.h"
#include "widget_playback_videos.h"
#include "widget_video.h"
#include "ztcalendar.h"
#include "ztchanneldata.h"
#include "ztgroupdata.h"
#include "ztpopmenuwidget.h"
#include "zttreemodel.h"
#include "zttreemodelproxy.h"
#include "zttreeview.h"
#include "ztwidgetaction.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QDataStream>
#include <QDir>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QRadioButton>
#include <QScreen>
#include <QSignalSpy>
#include <QStackedWidget>
#include <QTableView>
#include <QTest>
#include <QToolButton>
#include <QWindow>

namespace {

// isVisible() is true only when every ancestor is shown too, so a count from here also depends on
// the page being on screen. The result keeps the order of page->windows(), which lets the swap
// test read the first grid place with value(0).
QList<Widget_Playback_Video*> visibleWindows(Widget_Playback* page)
{
    QList<Widget_Playback_Video*> out;
    for (Widget_Playback_Video* w : page->windows())
        if (w->isVisible())
            out << w;
    return out;
}

// Gives a place in the grid, not the window's own getWndIndex(): after a drag swap the two differ.
// A current window that is not in the list gives -1.
int selectedPosition(Widget_Playback* page)
{
    return page->windows().indexOf(page->currentWindow());
}

// Creates the output directory on each call, since saving a pixmap does not create missing
// directories and a test may run on its own.
QString outFile(const QString& name)
{
    QDir().mkpath(clienttest::outputDir());
    return clienttest::outputDir() + QLatin1Char('/') + name;
}

} // namespace

TEST(PlaybackVideoWidget, IdleColourAndPlayerDrawnMode)
{
    Widget_Video w;
    w.resize(160, 90);
    w.show();
    // The grab and the later attribute checks need a window that is really up, so a window that
    // never gets exposed ends the test here.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
    const QImage idle = w.grab().toImage();
    EXPECT_EQ(QColor(idle.pixel(80, 45)), QColor(18, 27, 35)) << "the idle fill";
    w.setRender(true);
    // A null paint engine is how a widget tells Qt that something else draws on its surface; the
    // two attributes below keep Qt from buffering it or filling its background.
    EXPECT_EQ(w.paintEngine(), nullptr) << "no Qt painting while the player draws";
    EXPECT_TRUE(w.testAttribute(Qt::WA_PaintOnScreen));
    EXPECT_TRUE(w.testAttribute(Qt::WA_NoSystemBackground));
    // Resized while the player draws: Qt still paints nothing.
    w.resize(320, 180);
    // The resize posts its paint and layout events; running them here lets a paint in player mode
    // happen before the engine is checked again.
    QCoreApplication::processEvents();
    EXPECT_EQ(w.paintEngine(), nullptr);
    w.setRender(false);
    // Leaving player mode has to undo both attributes. One left behind would keep Qt's own idle
    // fill from working as before.
    EXPECT_FALSE(w.testAttribute(Qt::WA_NoSystemBackground));
    EXPECT_FALSE(w.testAttribute(Qt::WA_PaintOnScreen));
    // The point (200, 100) lies outside the first 160 x 90 and inside the later 320 x 180, so this
    // also proves that the area added while the player drew gets the idle fill.
    EXPECT_EQ(QColor(w.grab().toImage().pixel(200, 100)), QColor(18, 27, 35)) << "the idle fill returns";
}

TEST(PlaybackPage, StartsWithItsWindowsAndItsButtonsOff)
{
    pbtest::Rig rig;
    Widget_Playback* page = rig.page();
    // Fatal on purpose: the loop below indexes the list up to 15.
    ASSERT_EQ(page->windows().size(), 16);
    for (int i = 0; i < 16; ++i) {
        // The index counts from 0 and the label from 1: window 0 shows string 313 followed by 1,
        // window 15 the same string followed by 16.
        EXPECT_EQ(page->windows()[i]->getWndIndex(), i);
        EXPECT_EQ(page->windows()[i]->findChild<QLabel*>(QStringLiteral("window"))->text(),
                  QStringLiteral("%1 %2").arg(LoadStringFromID(313)).arg(i + 1));
    }
    EXPECT_EQ(page->currentLayout(), 1);
    EXPECT_EQ(visibleWindows(page).size(), 4);
    EXPECT_NE(page->layoutMenu(), nullptr);
    EXPECT_TRUE(page->findChild<QToolButton*>(QStringLiteral("m_pBtnLayoutMenu"))->isVisible());
    EXPECT_TRUE(page->findChild<QAbstractButton*>(QStringLiteral("m_pRadioVideo"))->isChecked());
    // The buttons that act on the selected window start disabled because it has no channel yet,
    // while the stop-all button does not depend on the selection and starts enabled.
    for (const char* name : {"m_pBtnPlay", "m_pBtnStop", "m_pBtnSound"})
        EXPECT_FALSE(page->findChild<QWidget*>(QLatin1String(name))->isEnabled()) << name;
    EXPECT_TRUE(page->findChild<QWidget*>(QStringLiteral("m_pBtnStopAll"))->isEnabled());
    ztTreeModel* tree = Model_ServiceLocator::getGroupModel();
    EXPECT_TRUE(tree->getPlaybackCheckLs().isEmpty());
    // The idle window shows the idle colour.
    const QImage shot = page->windows()[0]->renderWidget()->grab().toImage();
    EXPECT_EQ(QColor(shot.pixel(shot.width() / 2, shot.height() / 2)), QColor(18, 27, 35));
}

TEST(PlaybackGrid, EachLayoutShowsItsWindowsAndBoundsTheSelection)
{
    pbtest::Rig rig;
    Widget_Playback* page = rig.page();
    // The position in this list is the layout number and the value is how many windows it shows.
    // Layouts 5 and 6 both show 10 and layouts 7 and 8 both show 13, so a count alone does not
    // identify a layout.
    const QList<int> counts = {1, 4, 6, 8, 9, 10, 10, 13, 13, 14, 16};
    for (int layout = 0; layout < counts.size(); ++layout) {
        SCOPED_TRACE(layout);
        page->SetScreenLayout(layout);
        QCoreApplication::processEvents();
        EXPECT_EQ(visibleWindows(page).size(), counts[layout]);
        // The picture is for a person to look at. The result of save() is not checked, so a failed
        // write does not fail the test.
        page->grid()->grab().save(outFile(QStringLiteral("playback_layout_%1.png").arg(layout)));
    }
    struct Case {
        // Each row starts from layout 10, where all 16 positions are visible and so can be
        // selected. A position the new layout hides falls back to 0: layout 9 shows positions 0 to
        // 13, so 13 is kept and 15 becomes 0.
        int from, position, to, expect;
    } cases[] = {
        {10, 5, 7, 5},  // 13 windows: position 5 stays selected
        {10, 5, 8, 0},  // the second 13-window form keeps only the first four
        {10, 7, 1, 0},  // 2 x 2: a selection beyond it gives way
        {10, 3, 1, 3},
        {10, 15, 9, 0}, // 14 windows
        {10, 13, 9, 13},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(QStringLiteral("%1 -> %2 at %3").arg(c.from).arg(c.to).arg(c.position).toStdString());
        // The starting layout is applied before the selection, because the row before left a
        // smaller layout in which this position may be hidden.
        page->SetScreenLayout(c.from);
        page->windows()[c.position]->setSelected(true);
        page->SetScreenLayout(c.to);
        EXPECT_EQ(selectedPosition(page), c.expect);
    }
    // Applying the current layout again changes nothing; hidden windows keep their channel.
    page->SetScreenLayout(10);
    // The channel is given while window 12 is visible in layout 10. Layout 1 then hides it, and
    // comparing the pointer shows that hiding does not clear the channel.
    ztChannelData* ch = rig.recorder(1, 1).channels[0];
    page->windows()[12]->setChannel(ch);
    page->SetScreenLayout(1);
    EXPECT_FALSE(page->windows()[12]->isVisible());
    EXPECT_EQ(page->windows()[12]->getChannel(), ch);
}

TEST(PlaybackGrid, DragSwapMaximiseAndFullScreen)
{
    pbtest::Rig rig;
    pbtest::Recorder r = rig.recorder(1, 4);
    Widget_Playback* page = rig.page();
    // Four different channels, one per visible window, make it possible to tell after the swap
    // whether the channel moved with its window.
    for (int i = 0; i < 4; ++i)
        page->windows()[i]->setChannel(r.channels[i]);
    Widget_Playback_Video* w0 = page->windows()[0];
    Widget_Playback_Video* w2 = page->windows()[2];
    w0->setSelected(true);
    // Window 2 dropped on window 0: it takes the first place and the selection.
    emit w0->changeFramPosition(w2, w0);
    // The swap exchanges the entries in windows() and leaves the window objects as they are.
    // Position 0 now holds the window whose getWndIndex() is still 2, so code that needs the row
    // on the time line must ask the window and not use its position.
    EXPECT_EQ(page->windows()[0], w2);
    EXPECT_EQ(page->windows()[2], w0);
    EXPECT_EQ(page->currentWindow(), w2);
    EXPECT_EQ(w2->getChannel(), r.channels[2]) << "a window keeps its channel";
    EXPECT_EQ(w2->getWndIndex(), 2) << "and its row";
    EXPECT_EQ(page->currentLayout(), 1);
    EXPECT_EQ(visibleWindows(page).size(), 4) << "after the swap";
    // Checks the visible list as well as windows(), so that the new first window is also one that
    // is shown.
    EXPECT_EQ(visibleWindows(page).value(0), w2);

    // Double click: the selected window alone, then the layout before.
    QTest::mouseDClick(w2, Qt::LeftButton);
    EXPECT_EQ(page->currentLayout(), 0);
    // Compares the list itself and not just its size: the one window left must be the one that was
    // double-clicked, not whichever window a one-window layout would show by default.
    EXPECT_EQ(visibleWindows(page), QList<Widget_Playback_Video*>{w2});
    QTest::mouseDClick(w2, Qt::LeftButton);
    // The second double click has to return to layout 1, the layout in use before, so the page
    // must remember it across the change to layout 0.
    EXPECT_EQ(page->currentLayout(), 1);
    EXPECT_EQ(visibleWindows(page).size(), 4);

    // Full screen covers the screen; Esc leaves it.
    auto* stack = qobject_cast<QStackedWidget*>(page->grid()->parentWidget());
    // The stack is fetched before full screen, because the grid becomes a window of its own and no
    // longer has this parent. The pointer is needed later to check that the grid comes back to it.
    ASSERT_NE(stack, nullptr);
    page->FullScreen();
    QCoreApplication::processEvents();
    EXPECT_TRUE(page->grid()->isWindow());
    EXPECT_TRUE(page->isFullScreen_());
    const QRect screen = page->grid()->screen()->availableGeometry();
    // The window system applies the new size after FullScreen() has returned, so the size is
    // polled for up to five seconds. It is compared with the available geometry, which leaves out
    // space reserved for panels.
    EXPECT_TRUE(clienttest::waitFor([&] { return page->grid()->geometry().size() == screen.size(); }, 5000))
        << page->grid()->geometry().width() << "x" << page->grid()->geometry().height();
    QTest::keyClick(page->grid(), Qt::Key_Escape);
    EXPECT_FALSE(page->grid()->isWindow());
    EXPECT_EQ(page->grid()->parentWidget(), stack);
    // Taking a widget out of a QStackedWidget makes another page current, or none. Having the
    // right parent again is therefore not enough; the grid must also be the current page.
    EXPECT_EQ(stack->currentWidget(), page->grid());
    EXPECT_FALSE(page->isFullScreen_());
}

TEST(PlaybackGrid, WindowMenuEntriesFollowTheSelectedWindow)
{
    pbtest::Rig rig;
    pbtest::Recorder r = rig.recorder(1, 1);
    Widget_Playback* page = rig.page();
    Widget_Playback_Videos* grid = page->grid();
    using E = Widget_Playback_Videos::Entry;
    // The order of the entries here has to match the order of the expect lists below, since the
    // two lists are compared position by position.
    auto states = [&] {
        QList<bool> s;
        for (E e : {E::Play, E::Stop, E::Snapshot, E::Record, E::FullScreen})
            s << grid->action(e)->isEnabled();
        return s;
    };
    struct Case {
        // Play and stop exclude each other here, snapshot and record need a playing window, and
        // full screen is enabled in every row because it does not depend on a channel.
        const char* name;
        bool channel, records, playing;
        QList<bool> expect; // play, stop, snapshot, record, full screen
    } cases[] = {
        {"no channel", false, false, false, {false, false, false, false, true}},
        {"channel without records", true, false, false, {false, false, false, false, true}},
        {"records, stopped", true, true, false, {true, false, false, false, true}},
        {"records, playing", true, true, true, {false, true, true, true, true}},
    };
    Widget_Playback_Video* w = page->windows()[0];
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The window is reused from row to row, so a row without a channel also hides the control
        // bar and clears the window, to leave nothing of an earlier row.
        w->setChannel(c.channel ? r.channels[0] : nullptr);
        if (!c.channel)
            w->showVideoCtrlBar(false), w->clearChannel();
        w->showVideoCtrlBar(c.records);
        // The flag is set by hand, so the playing row needs no session with a device. It must be
        // set before refreshMenu(), which works out the entries from the window's present state.
        w->m_bPlaying = c.playing;
        w->setSelected(true);
        grid->refreshMenu();
        EXPECT_EQ(states(), c.expect);
        EXPECT_EQ(grid->action(E::FullScreen)->text(), LoadStringFromID(99));
    }
    // No session stands behind the flag, so it is put back before the close question and before
    // the rig goes.
    w->m_bPlaying = false;

    // Close asks first: cancelled, the grid stays and the devices stay in.
    clienttest::ModalAnswerer no([](Dialog_Base*, QWidget* content) { clienttest::answerConfirm(content, false); });
    // A QCloseEvent starts out accepted, so finding it not accepted below proves that the grid
    // ignored it after the answer was no. The answerer above must already exist, because the modal
    // dialog runs inside sendEvent().
    QCloseEvent e;
    QCoreApplication::sendEvent(grid, &e);
    EXPECT_FALSE(e.isAccepted());
    EXPECT_EQ(no.seen(), 1);
    EXPECT_EQ(no.titles(), QStringList{LoadStringFromID(108)});
}

TEST(PlaybackPage, TreeFilterDoubleClickAndTheTreeWindowLink)
{
    pbtest::Rig rig;
    pbtest::Recorder a = rig.recorder(1, 3);
    pbtest::Recorder b = rig.recorder(2, 2);
    Widget_Playback* page = rig.page();
    ZtTreeView* tree = page->recordTree();
    ztTreeModelProxy* proxy = page->recordProxy();
    ztTreeModel* model = Model_ServiceLocator::getGroupModel();
    // A row that the filter hides has no place in the proxy, so mapFromSource() gives an invalid
    // index for it.
    auto shown = [&](ztChannelData* c) { return proxy->mapFromSource(model->indexFromObject(c)).isValid(); };
    auto* edit = page->findChild<QLineEdit*>(QStringLiteral("m_fiterChannel"));
    // Setting the text alone must not filter. The action applies it, so each change of text below
    // is followed by a trigger, the clearing at the end included.
    edit->setText(QStringLiteral("r2 C1"));
    EXPECT_TRUE(shown(a.channels[0])) << "nothing filters before the action";
    page->findChild<QAction*>(QStringLiteral("recordFilterAction"))->trigger();
    EXPECT_FALSE(shown(a.channels[0]));
    EXPECT_TRUE(shown(b.channels[0])) << "any case";
    EXPECT_FALSE(shown(b.channels[1]));
    // As a regular expression this text would be an unclosed bracket. As a fixed string it is just
    // two characters that no name contains, so the row goes away.
    edit->setText(QStringLiteral("[r"));
    page->findChild<QAction*>(QStringLiteral("recordFilterAction"))->trigger();
    EXPECT_FALSE(shown(b.channels[0])) << "a fixed string, not a pattern";
    edit->clear();
    page->findChild<QAction*>(QStringLiteral("recordFilterAction"))->trigger();
    EXPECT_TRUE(shown(a.channels[2]));

    // A group toggles once per double click; a channel row keeps its state.
    const QModelIndex group = proxy->mapFromSource(model->indexFromObject(a.group));
    // Proxy indexes do not stay usable through a filter change, so this one is taken after the
    // last trigger; the cleared filter is also what makes the row present.
    ASSERT_TRUE(group.isValid());
    const bool before = tree->isExpanded(group);
    // The slot is called directly and the result compared with the state before, so the test does
    // not rely on whether groups start open. A slot that toggled twice would leave the state as it
    // was and fail here.
    page->onTreeViewDoubleClicked(group);
    EXPECT_NE(tree->isExpanded(group), before);
    page->onTreeViewDoubleClicked(group);
    EXPECT_EQ(tree->isExpanded(group), before);
    const QModelIndex ch = proxy->mapFromSource(model->indexFromObject(a.channels[1]));
    const bool chBefore = tree->isExpanded(ch);
    page->onTreeViewDoubleClicked(ch);
    EXPECT_EQ(tree->isExpanded(ch), chBefore);

    // The window follows a click on its channel; the tree follows the window.
    page->windows()[0]->setChannel(a.channels[0]);
    page->windows()[3]->setChannel(b.channels[1]);
    page->windows()[0]->setSelected(true);
    // The page is given only the tree row and has to find the window by its channel: window 3
    // holds this channel, window 0 is selected at the time.
    page->syncCurrentPlaybackVideo(proxy->mapFromSource(model->indexFromObject(b.channels[1])));
    EXPECT_EQ(page->currentWindow(), page->windows()[3]);
    page->windows()[0]->setSelected(true);
    // The view works with proxy indexes and the model with source indexes, so the current row is
    // mapped back before the two are compared.
    EXPECT_EQ(proxy->mapToSource(tree->currentIndex()), model->indexFromObject(a.channels[0]));
}

TEST(PlaybackPage, ButtonStateRuleByPageState)
{
    pbtest::Rig rig;
    pbtest::Recorder r = rig.recorder(1, 1);
    Widget_Playback* page = rig.page();
    auto enabled = [&](const char* name) { return page->findChild<QWidget*>(QLatin1String(name))->isEnabled(); };
    Widget_Playback_Video* w = page->windows()[0];
    w->setChannel(r.channels[0]);
    w->setSelected(true);
    struct Case {
        const char* name;
        // The enable argument wins over the playing flag: with it off everything is off. With it
        // on, play and stop are enabled whether or not the window plays, while sound and single
        // need a playing window. The grid's menu differs, as it disables stop for a stopped
        // window.
        bool enable, playing;
        bool play, stop, sound, single;
    } cases[] = {
        {"off", false, false, false, false, false, false},
        {"records, stopped", true, false, true, true, false, false},
        {"records, playing", true, true, true, true, true, true},
        {"off while playing", false, true, false, false, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The flag goes first, because setControlBtnEnable() combines it with its argument at the
        // time of the call.
        w->m_bPlaying = c.playing;
        page->setControlBtnEnable(c.enable);
        EXPECT_EQ(enabled("m_pBtnPlay"), c.play);
        EXPECT_EQ(enabled("m_pBtnStop"), c.stop);
        EXPECT_EQ(enabled("m_pBtnSound"), c.sound);
        EXPECT_EQ(enabled("m_pBtnPlaySingle"), c.single);
    }
    w->m_bPlaying = false;
}

// Drops name windows and tree nodes by their address: a drop that does not
// come from a window or tree view of this process changes nothing, whatever
// address it carries.
TEST(PlaybackWindowDrop, ForeignDropsCarryingAddressesChangeNothing)
{
    pbtest::Rig rig;
    pbtest::Recorder r = rig.recorder(1, 1);
    Widget_Playback* page = rig.page();
    Widget_Playback_Video* target = page->windows()[0];
    Widget_Playback_Video* other = page->windows()[1];
    // The spies are attached before the first drop. Their counts are read once after all rows, so
    // a single signal from any row is enough to fail.
    QSignalSpy swaps(target, &Widget_Playback_Video::changeFramPosition);
    QSignalSpy searches(target, &Widget_Playback_Video::searhRequest);
    QSignalSpy groups(target, &Widget_Playback_Video::openDragDev);
    struct Case {
        const char* name;
        QString format;
        QByteArray data;
    } cases[] = {
        {"a window's address", QStringLiteral("plaback-video-drag"),
         [&] {
             QByteArray b;
             QDataStream s(&b, QIODevice::WriteOnly);
             // This is the real address of a live window of this page. A refusal therefore cannot
             // come from the address being wrong, only from where the drop came from.
             s << quint64(reinterpret_cast<quintptr>(other));
             return b;
         }()},
        {"a channel node", QStringLiteral("DragedIndex"),
         ZtTreeView::dragPayload(3, qint64(reinterpret_cast<quintptr>(r.channels[0])))},
        {"a group node", QStringLiteral("DragedIndex"),
         ZtTreeView::dragPayload(1, qint64(reinterpret_cast<quintptr>(r.group)))},
        {"a forged address", QStringLiteral("DragedIndex"), ZtTreeView::dragPayload(3, 0x1234)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QMimeData data;
        data.setData(c.format, c.data);
        // The event is built by hand with no QDrag running, so it has no source widget in this
        // process, just like a drop from another program.
        QDropEvent drop(QPointF(10, 10), Qt::MoveAction, &data, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(target, &drop);
        EXPECT_FALSE(drop.isAccepted());
    }
    EXPECT_EQ(swaps.count(), 0);
    EXPECT_EQ(searches.count(), 0);
    EXPECT_EQ(groups.count(), 0);
    // The window order is checked besides the signals, so a swap made without emitting anything
    // would be noticed too.
    EXPECT_EQ(page->windows()[1], other);
    EXPECT_TRUE(Model_ServiceLocator::getGroupModel()->getPlaybackCheckLs().isEmpty());
}

// A channel the user may not play back: the window refuses with its message
// and opens no session.
TEST(PlaybackWindowPlay, ChannelWithoutThePlaybackRightIsRefused)
{
    pbtest::Rig rig(false);
    pbtest::Recorder r = rig.recorder(1, 1);
    zt_fake::CurrentUser::ChannelRights rights;
    // Just the playback right is taken away. The other rights keep their defaults, so the refusal
    // at the end can be put down to this one.
    rights.playback = false;
    rig.user.setRights(r.channels[0], rights);
    Widget_Playback* page = rig.page();
    Widget_Playback_Video* w = page->windows()[0];
    // The three calls to play() go through the refusals in turn: no channel, no record, no right.
    // Only the last shows a message, so the window has to have a channel and a record before the
    // right is what stops it.
    EXPECT_FALSE(w->play()) << "no channel, no play";
    w->setChannel(r.channels[0]);
    EXPECT_FALSE(w->play()) << "no record in its row";
    EXPECT_EQ(rig.popups.count(), 0) << "both silently";
    _recfile_info_t seg;
    const QDate d = QDate::currentDate();
    seg.begin = makeRecDateTime(d.year(), d.month(), d.day(), 8, 0, 0);
    seg.end = makeRecDateTime(d.year(), d.month(), d.day(), 9, 0, 0);
    // Row 0 is the row of window 0, and the segment covers 08:00 to 09:00 today. Without it the
    // last play() would stop at the missing record and never reach the right.
    page->timeLine()->AddWndRecTime(0, seg, 1);
    EXPECT_FALSE(w->play());
    EXPECT_TRUE(rig.popups.showedText(255));
    // A null handle and a cleared flag together show that the refusal came before a session was
    // opened and left no half-started state.
    EXPECT_EQ(w->playHandle(), nullptr);
    EXPECT_FALSE(w->m_bPlaying);
}

// The page's resize rule for the tag table: five fixed widths, the rest of
// the table's width shared by the further columns, on whichever platform.
TEST(PlaybackPage, TagTableColumnsFollowThePageSize)
{
    pbtest::Rig rig;
    Widget_Playback* page = rig.page();
    QTest::mouseClick(page->tagRadio(), Qt::LeftButton);
    QTableView* table = page->tagTable();
    ASSERT_TRUE(table);
    // The table becomes visible some time after the click, and column widths are of use only once
    // it has been laid out.
    QTRY_VERIFY_WITH_TIMEOUT(table->isVisible(), 5000);
    QHeaderView* header = table->horizontalHeader();
    ASSERT_EQ(table->model()->columnCount(), 8);
    // The widths go up and then below the first one, so the rule is tested for a growing page and
    // for a shrinking one.
    for (int width : {1400, 1700, 1250}) {
        SCOPED_TRACE(width);
        page->resize(width, 860);
        // The table gets its new width once the layout has run.
        int previous = -1;
        QTRY_VERIFY_WITH_TIMEOUT(
            [&] {
                // The width counts as settled when two polls in a row read the same value.
                // Starting from -1 makes the first poll fail in any case, so the event loop runs
                // at least once before the columns are measured.
                const bool settled = table->width() == previous;
                previous = table->width();
                return settled;
            }(),
            5000);
        // Each fixed width, or the style's minimum section size where that
        // is wider (the offscreen platform's style makes the first 36).
        const int fixed[5] = {30, 200, 100, 150, 150};
        int taken = 0;
        for (int c = 0; c < 5; ++c) {
            EXPECT_EQ(header->sectionSize(c), qMax(fixed[c], header->minimumSectionSize())) << "column " << c;
            taken += header->sectionSize(c);
        }
        // With a minimum section of 36 the fixed columns take 36 + 200 + 100 + 150 + 150 = 636. A
        // table 1236 wide leaves 600, so columns 5 and 6 get 600 / 4 = 150 each and the last one
        // stretches over about two shares.
        const int rest = qMax(header->minimumSectionSize(), (table->width() - taken) / 4);
        EXPECT_EQ(header->sectionSize(5), rest);
        EXPECT_EQ(header->sectionSize(6), rest);
        EXPECT_GE(header->sectionSize(7), rest) << "the last one stretches";
    }
}

// The speed bar floats over the page; a press anywhere else on the page
// closes it, a press on the bar keeps it, its own button toggles it.
TEST(PlaybackPage, APressElsewhereOnThePageClosesTheSpeedBar)
{
    // The login type is a static shared by the whole test program. The guard puts it back even
    // when a fatal assertion leaves the test early. Being declared before the rig, it is destroyed
    // after it, so the page lives under one login type throughout.
    const int loginType = Model_ServiceLocator::zt_nLoginType;
    Model_ServiceLocator::zt_nLoginType = 1;  // the speed bar's button is there in device login
    struct Restore {
        int v;
        ~Restore() { Model_ServiceLocator::zt_nLoginType = v; }
    } restore{loginType};
    pbtest::Rig rig;
    Widget_Playback* page = rig.page();
    Widget_Playback_Video* w = page->windows()[0];
    w->setSelected(true);
    // The speed button needs a window that plays as well as enabled controls. The flag stands in
    // for a real session, and setControlBtnEnable() then works out the buttons.
    w->m_bPlaying = true;
    page->setControlBtnEnable(true);
    auto* speedButton = page->findChild<QAbstractButton*>(QStringLiteral("m_pBtnPlayControl"));
    ASSERT_TRUE(speedButton);
    ASSERT_TRUE(speedButton->isVisible());
    ASSERT_TRUE(speedButton->isEnabled());
    QWidget* bar = page->speedBar();
    QWindow* window = page->windowHandle();
    ASSERT_TRUE(window);
    // The click goes to the native window, so Qt finds the widget under the point and delivers the
    // press as it would a real one. The coordinates fit because the page is itself the top-level
    // window, and mapTo() needs each target to be a descendant of it.
    const auto pressAt = [&](QWidget* target) {
        const QPoint p = target->mapTo(page, target->rect().center());
        QTest::mouseClick(window, Qt::LeftButton, Qt::NoModifier, p);
    };
    const auto open = [&] {
        // A press on a window selects it, which sets the buttons again.
        w->setSelected(true);
        page->setControlBtnEnable(true);
        pressAt(speedButton);
        // Returns whether the bar came up, so the caller's assertion fails in the row that could
        // not open it.
        return QTest::qWaitFor([&] { return bar->isVisible(); }, 5000);
    };

    struct Row {
        const char* what;
        QWidget* target;
    };
    const Row rows[] = {
        {"a playback window", w},
        {"another playback window", page->windows()[1]},
        {"the time line", page->timeLine()},
        {"the calendar", page->calendar()},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        // The press of the row before closed the bar, so each row opens it afresh; otherwise a bar
        // that was already hidden would pass.
        ASSERT_TRUE(open());
        pressAt(r.target);
        QTRY_VERIFY_WITH_TIMEOUT(!bar->isVisible(), 5000);
    }

    // A press on one of the bar's own speed buttons picks a speed and keeps it.
    ASSERT_TRUE(open());
    auto* normal = bar->findChild<QAbstractButton*>(QStringLiteral("m_pBtnNormal"));
    ASSERT_TRUE(normal);
    // The click is sent to the button widget itself, which needs no page coordinates for a bar
    // that floats over the page.
    QTest::mouseClick(normal, Qt::LeftButton);
    // Gives a delayed close the chance to happen before the bar is checked to be still visible.
    QCoreApplication::processEvents();
    EXPECT_TRUE(bar->isVisible());
    // Its own button closes it, as it opened it.
    pressAt(speedButton);
    QTRY_VERIFY_WITH_TIMEOUT(!bar->isVisible(), 5000);
    w->m_bPlaying = false;
}
