// The view editor screen, the view step dialog and its channel tree: drops
// of channels and groups with the refusals by right, frame swaps, unbinding
// and streams, the layout a group drop asks for, saving in both modes, the
// unchanged check, and drops that must change nothing.
#include "controls_env.h"
#include "grid_env.h"

#include "addcruisetaskdialog.h"
#include "cruisetasktree.h"
#include "cxmllanguage.h"
#include "dialog_base.h"
#include "model_servicelocator.h"
#include "previewtree.h"
#include "widget_confirmbox.h"
#include "ztchanneldata.h"
#include "ztgroupdata.h"
#include "ztpopmenuwidget.h"
#include "zttreeitem.h"
#include "zttreemodel.h"
#include "zttreemodelproxy.h"
#include "ztvideoscreenlayout.h"
#include "ztview.h"
#include "ztviewscreen.h"
#include "ztvideoscreen.h"

#include <QAction>
#include <QDrag>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <QWindow>

#include <cstring>
#include <memory>

using controlstest::ControlsTest;
using gridtest::Channels;

namespace {

// "window:channel-id/stream ..." of the placement the screen reports.
QString placement(const ZTViewScreen* screen)
{
    // The map is sorted by window number, so the text has a fixed order whatever the order of the
    // drops. Windows without a channel are not in it, and an empty screen gives an empty string.
    QMap<long long, ViewChInfo> m;
    screen->getChInfos(m);
    QStringList out;
    for (auto it = m.cbegin(); it != m.cend(); ++it)
        out << QStringLiteral("%1:%2/%3").arg(it.key()).arg(it.value().ChID).arg(it.value().ViewChStream);
    return out.join(' ');
}

// Fixture around one view step. SetUp prepares the channels and the view but opens nothing: a test
// first changes `view` as it needs and then calls open(), because the dialog takes its starting
// state from the view.
class EditorTest : public ControlsTest
{
protected:
    void SetUp() override
    {
        // Two groups of four channels. Their ids start at 1000 in the first group and at 2000 in
        // the second.
        channels = std::make_unique<Channels>(2, 4);
        // A group marked offline gets no stream menu in the channel tree, so the mark is cleared
        // for a known start.
        for (ztGroupData* g : channels->groups)
            g->m_nOffline = 0;
        view.Name.clear();
        view.Time = 10;
        view.ScreenIndex = 1; // four windows
    }
    void open()
    {
        // The dialog works on the fixture's view by pointer and writes to it on saving. The view
        // is declared before the dialog and so outlives it.
        dialog = std::make_unique<AddCruiseTaskDialog>(&view);
        dialog->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(dialog.get()));
        // Belongs to the dialog and is valid as long as that lives; a later open() replaces it.
        screen = dialog->screen();
    }
    void TearDown() override
    {
        dialog.reset();
        channels.reset();
        ControlsTest::TearDown();
    }
    // Counts four channels to a group: ch(1, 0) is all.at(4). It does not fit a Channels object of
    // another shape.
    ztChannelData* ch(int device, int n) const { return channels->all.at(device * 4 + n); }
    // Looks the frame up at each call, since a change of layout changes the screen's list of
    // frames.
    ZTViewFrame* frame(int i) const { return screen->frames().at(i); }

    std::unique_ptr<Channels> channels;
    ZTView view;
    std::unique_ptr<AddCruiseTaskDialog> dialog;
    ZTViewScreen* screen = nullptr;
};

} // namespace

TEST_F(EditorTest, ChannelsAndGroupsFillTheFramesAndDropsOfNoKnownSourceChangeNothing)
{
    open();
    ASSERT_EQ(screen->frames().size(), 4);
    // A channel goes to the selected frame, else to the first free one.
    screen->setSelectedFrame(frame(2));
    // Window 2 is selected, so the channel goes there although windows 0 and 1 are free.
    screen->openChannel(ch(0, 1));
    EXPECT_EQ(placement(screen), QStringLiteral("2:%1/0").arg(ch(0, 1)->m_id));
    screen->setSelectedFrame(nullptr);
    screen->openChannel(ch(0, 2));
    // Without a selection the first free window, 0, takes the channel and becomes the selected
    // one. The unbind below acts on the selection and so empties window 0 again.
    EXPECT_EQ(screen->selectedFrame(), frame(0));
    screen->OnUnbindClick();
    // A group fills the free frames in order and asks for a layout.
    screen->setSelectedFrame(nullptr);
    screen->openGroupRequest(channels->groups.at(1));
    // One channel was bound and the group brings four: five windows are needed, and the
    // four-window layout is too small.
    EXPECT_EQ(dialog->currentLayout(), 2) << "five bound frames take the six-window layout";
    ASSERT_EQ(screen->frames().size(), 6);
    QStringList ids;
    for (ZTViewFrame* f : screen->frames())
        ids << (f->channel() ? QString::number(f->channel()->m_id) : "-");
    // The group takes windows 0 and 1, steps over window 2, where 1001 already sits, and goes on
    // in 3 and 4. Window 5 stays free.
    EXPECT_EQ(ids, (QStringList{"2000", "2001", "1001", "2002", "2003", "-"}));

    // The drag payloads name objects by address: a drop whose source is no
    // widget of this process, a payload of another model or of a node that
    // is not in the tree, and frame bytes of no frame here change nothing.
    const QString before = placement(screen);
    QMimeData unsourced;
    // The payload itself is a good one, taken from the real tree. What is wrong is the event:
    // built by hand, it has no source widget.
    unsourced.setData("grouptree-drag", PreviewTree::dragPayload(
                                            Model_ServiceLocator::getGroupModel()->indexFromObject(ch(0, 3))));
    // Aimed at window 5, the free one, so that a drop taken by mistake would show in the
    // placement.
    QDropEvent drop(frame(5)->geometry().center(), Qt::MoveAction, &unsourced, Qt::LeftButton, {});
    QCoreApplication::sendEvent(screen, &drop);
    QMimeData frameBytes;
    frameBytes.setData("view-ch", frame(0)->identity());
    // This event goes to the frame and not to the screen, so the position is in the frame's own
    // coordinates: rect() here, geometry() above.
    QDropEvent frameDrop(frame(5)->rect().center(), Qt::MoveAction, &frameBytes, Qt::LeftButton, {});
    QCoreApplication::sendEvent(frame(5), &frameDrop);
    EXPECT_EQ(placement(screen), before);
    // Copies the payload and changes one field in each copy. The eight bytes from offset 16 name
    // the model, those from offset 8 the tree node, both as addresses.
    QByteArray otherModel = unsourced.data("grouptree-drag");
    const quint64 other = 0x1234;
    std::memcpy(otherModel.data() + 16, &other, 8);
    QByteArray staleNode = unsourced.data("grouptree-drag");
    // The address of a living object that is no tree node, so the lookup cannot pass merely
    // because something is there.
    const quint64 gone = quint64(quintptr(&view));
    std::memcpy(staleNode.data() + 8, &gone, 8);
    for (const QByteArray& bytes : {otherModel, staleNode}) {
        QMimeData m;
        m.setData("grouptree-drag", bytes);
        // Either bad address has to end in an invalid index, the sign for the caller that there is
        // nothing to drop.
        EXPECT_FALSE(ZTVideoScreen::readTreeDragIndex(&m, "grouptree-drag").isValid());
    }
    // Eight bytes that match no frame give null, while the bytes a frame hands out lead back to
    // that same frame.
    EXPECT_EQ(screen->frameByIdentity(QByteArray(8, '\x7f')), nullptr);
    EXPECT_EQ(screen->frameByIdentity(frame(4)->identity()), frame(4));

    // Frame onto frame swaps, also with an empty one; onto itself nothing.
    screen->doSwitchViewFrame(frame(0), frame(5));
    // Channel 2000, the first of the second group, moves from window 0 to 5. Window 0 gets the
    // emptiness in return, along with the caption of a free window.
    EXPECT_EQ(frame(5)->channel(), channels->all.at(4));
    EXPECT_EQ(frame(0)->channel(), nullptr);
    EXPECT_EQ(frame(0)->caption()->text(), LoadStringFromID(1134));
    // Source and target are the same here. A swap that cleared one side first would lose the
    // channel.
    screen->doSwitchViewFrame(frame(5), frame(5));
    EXPECT_EQ(frame(5)->channel(), channels->all.at(4));
}

TEST_F(EditorTest, RightsRefuseChannelsAndAGroupReportsItsDeniedOnesOnce)
{
    // Replaces the user for this test with one whose rights are set channel by channel.
    zt_fake::CurrentUser guard(false);
    for (ztChannelData* c : channels->all)
        guard.setRights(c, {});
    // Three channels are denied: 1002 in the first group, 2000 and 2001 in the second. The rest
    // keep what the loop above gave them and can be opened.
    guard.setRights(ch(0, 2), {false});
    guard.setRights(ch(1, 0), {false});
    guard.setRights(ch(1, 1), {false});
    open();
    screen->openChannel(ch(0, 2));
    EXPECT_TRUE(popups.showedText(183));
    EXPECT_EQ(placement(screen), "");

    popups.clear();
    screen->openGroupRequest(channels->groups.at(0));
    ASSERT_EQ(popups.count(), 1);
    // One denied channel in a group is named in the message, between the texts 282 and 183.
    EXPECT_EQ(popups.lastText(), LoadStringFromID(282) + ch(0, 2)->itemName() + " " + LoadStringFromID(183));
    // The denied channel leaves no gap: the other three close up in windows 0, 1 and 2.
    EXPECT_EQ(placement(screen), QStringLiteral("0:%1/0 1:%2/0 2:%3/0").arg(ch(0, 0)->m_id).arg(ch(0, 1)->m_id)
                                     .arg(ch(0, 3)->m_id));
    popups.clear();
    screen->openGroupRequest(channels->groups.at(1));
    // Two channels are denied here, yet there is one message, and it uses the general text 254 in
    // place of a name.
    ASSERT_EQ(popups.count(), 1);
    EXPECT_EQ(popups.lastText(), LoadStringFromID(254) + LoadStringFromID(183));
}

TEST_F(EditorTest, AGroupDropTakesALayoutThatShowsEveryBoundWindow)
{
    // A number of windows to show and the index of the layout expected for it. The index is a
    // position in the list of layouts, not a window count.
    struct Case {
        int windows;
        int layout;
    };
    // 40 fit the 48-window layout; 50 used to get it too and lost two; 70
    // used to get 64.
    const Case cases[] = {{1, 0}, {3, 1}, {4, 1}, {5, 2}, {16, 10}, {33, 16}, {40, 16}, {48, 16}, {50, 17},
                          {64, 17}, {70, 18}, {128, 18}};
    for (const Case& c : cases) {
        // Gives the index of a layout with enough windows, for example 5 to index 2 with six
        // windows, or 50 to index 17, which also serves 64.
        const int index = AddCruiseTaskDialog::layoutForWindows(c.windows);
        EXPECT_EQ(index, c.layout) << c.windows;
        // The expected index alone could be wrong in the table above, so the layout's real window
        // count is compared as well.
        EXPECT_GE(ZTVideoScreenLayoutManager::instance()->getLayout(index)->count(), c.windows) << c.windows;
    }
    // A group of 50 on an empty screen: every channel is saved.
    channels.reset();
    // Ten groups of five channels, 50 in all, under one top node that can be dropped as a whole.
    Channels big(10, 5);
    view.ScreenIndex = 10;
    open();
    screen->openGroupRequest(big.top);
    // The 16 windows open at the start are too few for 50 channels. The screen asks for a larger
    // layout, and the dialog switches to it before the placement is read.
    EXPECT_EQ(dialog->currentLayout(), 17);
    QMap<long long, ViewChInfo> saved;
    screen->getChInfos(saved);
    EXPECT_EQ(saved.size(), 50);
    // Dropping the same group again places nothing and asks for the bound
    // count; three bound windows on a 16-window layout go back to four.
    screen->OnUnbindAllClick();
    // Clearing the selection before each channel sends it to the next free window; otherwise each
    // would land in the selected one and push out the last.
    for (int i = 0; i < 3; ++i) {
        screen->setSelectedFrame(nullptr);
        screen->openChannel(big.all.at(i));
    }
    dialog->switchScreenLayout(10);
    // Set up after the first group drop, so it records just the request made by the drop below.
    QSignalSpy asked(screen, &ZTViewScreen::ChangeScreenLayoutRequest);
    screen->openChannels({big.all.at(0), big.all.at(1)}, -1, true);
    ASSERT_EQ(asked.size(), 1);
    // Both channels are already on the screen. The request carries the three bound windows, not
    // the two dropped channels, and layoutForWindows(3) is index 1.
    EXPECT_EQ(asked.at(0).at(0).toInt(), 3);
    EXPECT_EQ(dialog->currentLayout(), 1);
}

TEST_F(EditorTest, LayoutsHideWindowsWithTheirChannelsAndTheMenuActsOnTheSelection)
{
    view.ScreenIndex = 10; // 16 windows
    open();
    for (int i = 0; i < 8; ++i) {
        screen->setSelectedFrame(nullptr); // else the selected frame takes each
        screen->openChannel(channels->all.at(i));
    }
    screen->setSelectedFrame(nullptr);
    dialog->switchScreenLayout(1);
    // Layout 1 has four windows, so four of the eight channels remain in the report.
    EXPECT_EQ(placement(screen).split(' ').size(), 4) << "hidden windows are not reported";
    dialog->switchScreenLayout(10);
    EXPECT_EQ(placement(screen).split(' ').size(), 8) << "and come back with their channels";

    // Stream entries follow the selected frame's channel.
    screen->prepareMenu();
    // With nothing selected there is no channel to set a stream for, so the three stream entries
    // are disabled.
    EXPECT_FALSE(screen->m_pActMain->isEnabled() || screen->m_pActSub->isEnabled() || screen->m_pActMobile->isEnabled());
    QTest::mouseClick(frame(1), Qt::LeftButton);
    EXPECT_EQ(screen->selectedFrame(), frame(1));
    // Stream 0 is main, 1 is sub and 2 is mobile. The entry of the stream in use is disabled, and
    // the other two can be chosen.
    frame(1)->channel()->m_streamType = 1;
    screen->prepareMenu();
    EXPECT_TRUE(screen->m_pActMain->isEnabled());
    EXPECT_FALSE(screen->m_pActSub->isEnabled());
    EXPECT_TRUE(screen->m_pActMobile->isEnabled());
    screen->m_pActMobile->trigger();
    EXPECT_EQ(channels->all.at(1)->m_streamType, 2) << "the stream is the channel node's";
    // Text 563 is a pattern for the channel name and the stream name, and 566 is the name of the
    // mobile stream. The caption has to follow the change at once.
    EXPECT_EQ(frame(1)->caption()->text(), LoadStringFromID(563).arg(channels->all.at(1)->itemName(),
                                                                     LoadStringFromID(566)));
    // Unbinding acts on the selected frame, which is still window 1.
    screen->m_pActUnbind->trigger();
    EXPECT_EQ(frame(1)->channel(), nullptr);
    // A dropped channel shown elsewhere moves to the selected frame.
    screen->setSelectedFrame(frame(1));
    // Channel 5 is already in window 5. It moves to the selected window and leaves its old one
    // empty, so a channel is not shown twice.
    screen->openChannel(channels->all.at(5));
    EXPECT_EQ(frame(1)->channel(), channels->all.at(5));
    EXPECT_EQ(frame(5)->channel(), nullptr);
    screen->doSwitchViewFrame(frame(1), frame(1));
    EXPECT_EQ(frame(1)->channel(), channels->all.at(5));
    screen->m_pActUnbindAll->trigger();
    EXPECT_EQ(placement(screen), "");
    // The selected border is the yellow one.
    EXPECT_TRUE(frame(1)->styleSheet().contains("255,210,55"));
}

TEST_F(EditorTest, SavingRefusesBadInputAndWritesTheView)
{
    view.Channels[0] = ViewChInfo{quint64(ch(0, 0)->m_id), 1};
    view.Channels[2] = ViewChInfo{987654, 0}; // deleted meanwhile: left out
    view.Name = "Old";
    view.Time = 10;
    open();
    // The names of the plan's other steps, which the dialog refuses for this one.
    dialog->setTaskNames(QStringList{"Taken"});
    QSignalSpy done(dialog.get(), &Widget_DialogBase::doneRequest);
    struct Case {
        const char* name;
        const char* time;
        int message;
    };
    // An empty name gives 550, a taken one 286, an empty time 551 and a time of zero 1385. One
    // field is bad in each case, so the message can be traced to it.
    const Case refusals[] = {{"", "10", 550}, {"Taken", "10", 286}, {"New", "", 551}, {"New", "0", 1385}};
    for (const Case& c : refusals) {
        // Without this a message from an earlier case could satisfy the check.
        popups.clear();
        dialog->nameEdit()->setText(c.name);
        dialog->timeEdit()->setText(c.time);
        dialog->saveButton()->click();
        EXPECT_TRUE(popups.showedText(c.message)) << c.name << "/" << c.time;
    }
    // None of the refused saves may have closed the dialog.
    EXPECT_EQ(done.size(), 0);
    // A minus sign cannot be typed; 1 to 4 stand while editing.
    dialog->timeEdit()->clear();
    // Typed with real key events, because setText passes by a line edit's input validator. The
    // minus is dropped and the 3 stays; the save below takes it as the time.
    QTest::keyClicks(dialog->timeEdit(), "-3");
    EXPECT_EQ(dialog->timeEdit()->text(), "3");
    dialog->nameEdit()->setText("Night");
    dialog->switchScreenLayout(2);
    dialog->saveButton()->click();
    ASSERT_EQ(done.size(), 1);
    EXPECT_EQ(view.Name, "Night");
    EXPECT_EQ(view.Time, 3);
    EXPECT_EQ(view.ScreenIndex, 2);
    // Window 2 held the id without a channel and is gone from the saved view. Window 0 keeps its
    // channel and its stream 1.
    EXPECT_EQ(view.Channels.keys(), QList<qint64>{0});
    EXPECT_EQ(view.Channels.value(0).ViewChStream, 1u);
}

TEST_F(EditorTest, ViewModeReportsNewAndChangedViewsAndKeepsItsOwnName)
{
    struct Case {
        const char* had;
        const char* typed;
        int op; // 0: refused with 1373
    };
    // A view without a name is new and reported with 1, one that had a name with 3. "Front" may
    // keep its name although it is in the list of names in use; "Side" belongs to another view and
    // is refused in both cases.
    const Case cases[] = {{"", "Yard", 1}, {"", "Side", 0}, {"Front", "Front", 3}, {"Front", "Back", 3}, {"Front", "Side", 0}};
    for (const Case& c : cases) {
        // Adds the typed name to a failure message, so the failing round can be told.
        SCOPED_TRACE(c.typed);
        view.Name = c.had;
        view.NamesInUse = QStringList{"Front", "Side"};
        open();
        // Switches the dialog from tour step to plain view: the time field is hidden and the
        // result goes out through sigInform.
        dialog->setisCruiset();
        EXPECT_FALSE(dialog->timeEdit()->isVisible());
        screen->openChannel(ch(1, 3));
        QList<int> ops;
        QString sentName;
        // The item is looked at inside the handler and its name copied out, so nothing depends on
        // the pointer after the signal.
        QObject::connect(dialog.get(), &AddCruiseTaskDialog::sigInform, [&](ztTreeItem* item, int op) {
            ops << op;
            sentName = item->Name;
            EXPECT_EQ(item->Channels.value(0).ChID, quint64(ch(1, 3)->m_id));
        });
        popups.clear();
        dialog->nameEdit()->setText(c.typed);
        dialog->saveButton()->click();
        if (c.op == 0) {
            EXPECT_TRUE(ops.isEmpty());
            EXPECT_TRUE(popups.showedText(1373));
        } else {
            EXPECT_EQ(ops, QList<int>{c.op});
            EXPECT_EQ(sentName, c.typed);
            EXPECT_EQ(view.Time, 10) << "the hidden dwell time stays";
        }
        // Ends the dialog while `ops` and `sentName` still exist, as its handler refers to them.
        // The next round then opens from the view as it stands.
        dialog.reset();
    }
}

TEST_F(EditorTest, CancelAsksOnlyWhenSomethingChanged)
{
    view.Name = "Step";
    // Stored with stream 1; the comparison below is made against this value.
    view.Channels[0] = ViewChInfo{quint64(ch(0, 0)->m_id), 1};
    open();
    int asked = 0;
    // Answers "no" and counts the questions. It stays in place for both cancels, so a question too
    // many would raise the count.
    clienttest::ModalAnswerer answerer([&](Dialog_Base*, QWidget* content) {
        ++asked;
        clienttest::answerConfirm(content, false);
    });
    QSignalSpy done(dialog.get(), &Widget_DialogBase::doneRequest);
    // Moving the channel to another window is no change.
    screen->doSwitchViewFrame(frame(0), frame(3));
    EXPECT_FALSE(dialog->isChanged());
    frame(3)->channel()->m_streamType = 0;
    EXPECT_TRUE(dialog->isChanged()) << "its stream is";
    dialog->cancelButton()->click();
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(done.size(), 0) << "no keeps the dialog open";
    // Back to the stored stream, so there is nothing to lose: the second cancel closes without a
    // question and the count stays at 1.
    frame(3)->channel()->m_streamType = 1;
    dialog->cancelButton()->click();
    EXPECT_EQ(asked, 1);
    ASSERT_EQ(done.size(), 1);
    EXPECT_EQ(done.at(0).at(0).value<ResultType>(), ResultType_Cancel);
}

TEST_F(EditorTest, TheChannelTreeDragsPastTheDistanceAndSetsAGroupsStream)
{
    open();
    CruiseTaskTree* tree = dialog->tree();
    tree->resize(300, 500);
    // A row in a closed group has no rectangle, and the drag below needs one to start from.
    tree->expandAll();
    // The tree shows the shared group model through a proxy. Indexes from the model must be mapped
    // before the tree can use them.
    auto* proxy = qobject_cast<QSortFilterProxyModel*>(tree->model());
    ASSERT_TRUE(proxy);
    ztTreeModel* model = Model_ServiceLocator::getGroupModel();
    const QModelIndex chView = proxy->mapFromSource(model->indexFromObject(ch(0, 2)));
    ASSERT_TRUE(chView.isValid());
    const QRect row = tree->visualRect(chView);
    const int d = QApplication::startDragDistance();
    // The limit is tried from both sides: one pixel short of the system's drag distance starts
    // nothing, the exact distance starts a drag.
    EXPECT_FALSE(controlstest::dragFrom(tree, row, d - 1).started);
    const controlstest::DragSeen seen = controlstest::dragFrom(tree, row, d);
    ASSERT_TRUE(seen.started);
    EXPECT_EQ(seen.payload, PreviewTree::dragPayload(model->indexFromObject(ch(0, 2))))
        << "the tree model's index, not the proxy's";
    EXPECT_EQ(seen.pictureWidth, 30);

    // The group menu: all main disables main; then the action sets every channel.
    const QModelIndex grpView = proxy->mapFromSource(model->indexFromObject(channels->groups.at(0)));
    for (int i = 0; i < 4; ++i)
        ch(0, i)->m_streamType = 0;
    // Returns whether there is a menu to show and sets its entries on the way, so the actions can
    // be checked without opening a popup.
    ASSERT_TRUE(tree->prepareMenu(grpView));
    EXPECT_FALSE(tree->m_pActionMain->isEnabled());
    EXPECT_TRUE(tree->m_pActionSub->isEnabled());
    EXPECT_FALSE(tree->prepareMenu(chView)) << "channels get no menu";
    channels->groups.at(1)->m_nOffline = 1;
    EXPECT_FALSE(tree->prepareMenu(proxy->mapFromSource(model->indexFromObject(channels->groups.at(1)))));
    // Put on the screen first, so that the change made in the tree can be seen in a frame's
    // caption.
    screen->openChannel(ch(0, 1));
    // The action works on the tree's current row, not on the index given to prepareMenu.
    tree->setCurrentIndex(grpView);
    tree->m_pActionSub->trigger();
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(ch(0, i)->m_streamType, 1) << i;
    // The stream belongs to the channel node, so a change from the tree must reach the frame that
    // shows the channel. Text 565 names the sub stream.
    EXPECT_EQ(frame(0)->caption()->text(), LoadStringFromID(563).arg(ch(0, 1)->itemName(), LoadStringFromID(565)));
    // All four channels now use the sub stream, so the two entries have changed places.
    ASSERT_TRUE(tree->prepareMenu(grpView));
    EXPECT_TRUE(tree->m_pActionMain->isEnabled());
    EXPECT_FALSE(tree->m_pActionSub->isEnabled());
}
