// The small widgets of the playback pages: the smart-search overlay with its
// tree drops, the check-box delegate of the playback trees, the screenshot
// preview and the record-type swatch.
#include "cxmllanguage.h"
#include "dialog_base.h"
#include "fake_check_tree_model.h"
#include "fake_devices.h"
#include "fake_playback_video.h"
#include "inprocess_test.h"
#include "widget_playback_smartrect.h"
#include "widget_playback_timectrl.h"
#include "widget_record_color.h"
#include "ztchanneldata.h"
#include "ztgroupdata.h"
#include "ztplaybackmodeldelege.h"
#include "ztplaybackscreenshotpic.h"
#include "zttreeview.h"
#include "x_child.h"
#include "x_pointer.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDrag>
#include <QLabel>
#include <QMimeData>
#include <QMouseEvent>
#include <QProcess>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <memory>

namespace {

// Both ends are inclusive and bit c stands for column c, so bits(0, 2) is 7. A `from` above `to`
// gives 0, and `to` must stay below 32 because the shift is undefined beyond that.
quint32 bits(int from, int to)
{
    quint32 v = 0;
    for (int c = from; c <= to; ++c)
        v |= 1u << c;
    return v;
}

// The launching test skips when this variable is set and the drop cases skip when it is not, so
// one test binary serves as both parent and child.
const char kDropChildVar[] = "ZT_PLAYBACK_DROP_CHILD";

// A drag source that is no device tree: it drags a channel's payload all the same.
class ForeignSource : public QWidget
{
public:
    // Address of the dragged channel node as an integer. The node has to stay alive for as long as
    // drags are made.
    qint64 node = 0;

protected:
    void mouseMoveEvent(QMouseEvent* e) override
    {
        // A plain hover also arrives here when the widget tracks the mouse, so a move without the
        // held left button must not begin a drag.
        if (!(e->buttons() & Qt::LeftButton))
            return;
        // The drag takes ownership of the mime data. The payload comes from the same dragPayload()
        // helper the tree class offers, which leaves the source widget as the thing that differs
        // from a real tree drag.
        auto* data = new QMimeData;
        data->setData(QStringLiteral("DragedIndex"), ZtTreeView::dragPayload(3, node));
        auto* drag = new QDrag(this);
        drag->setMimeData(data);
        // exec() runs its own event loop and returns only when the drag has ended.
        drag->exec(Qt::MoveAction);
    }
};

} // namespace

// Calls the overlay's mouse methods directly, without Qt events, and compares region() afterwards:
// one word per row, one bit per column.
TEST(SmartRect, DragsMarkCellsOfTheGrid)
{
    struct Row {
        const char* what;
        QPoint from, to;
        int c0, c1, r0, r1;
    };
    // On 400x300 a cell is 18x20, so (40, 45) falls in column 40/18 = 2 and row 45/20 = 2. Points
    // outside are held to the grid: x 900 ends in column 21, (-50, -40) in cell 0,0, and (400,
    // 300), which would divide to column 22 and row 15, in 21 and 14.
    const Row rows[] = {
        {"a drag inside", {5, 5}, {40, 45}, 0, 2, 0, 2},
        {"reversed", {40, 45}, {5, 5}, 0, 2, 0, 2},
        {"the bottom right corner cell", {395, 295}, {399, 299}, 21, 21, 14, 14},
        {"out over the right edge", {380, 100}, {900, 110}, 21, 21, 5, 5},
        {"out over the top left", {30, 30}, {-50, -40}, 0, 1, 0, 1},
        {"across the whole overlay", {2, 2}, {400, 300}, 0, 21, 0, 14},
    };
    zt_fake::FakePlaybackVideo window;
    widget_playback_SmartRect overlay(&window);
    overlay.resize(QSize(400, 300));
    EXPECT_EQ(overlay.cellSize(), QSize(18, 20));
    // 21 columns of 18 pixels take 378 of 400 and leave 22, of which the last cell gets 20. 14
    // rows of 20 take 280 of 300 and leave 20, of which it gets 18.
    EXPECT_EQ(overlay.cellRect(0, 21).width(), 20) << "the last column is wider";
    EXPECT_EQ(overlay.cellRect(14, 0).height(), 18) << "the last row lower";
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        // Marks pile up from drag to drag, so each case has to start from an empty region.
        overlay.clearRect();
        overlay.mousePress(r.from);
        overlay.mouseMove((r.from + r.to) / 2);
        overlay.mouseMove(r.to);
        overlay.mouseRelease();
        // The region has 18 words but this grid reaches only row 14, so words 15 to 17 must stay
        // zero even for the drag across everything.
        for (int w = 0; w < 18; ++w)
            EXPECT_EQ(overlay.region()[size_t(w)], w >= r.r0 && w <= r.r1 ? bits(r.c0, r.c1) : 0u) << "word " << w;
    }
    // Marking only adds: a second drag over marked cells keeps them.
    overlay.clearRect();
    overlay.mousePress({5, 5});
    overlay.mouseMove({40, 45});
    overlay.mouseRelease();
    // This drag runs from column 30/18 = 1 to 80/18 = 4 within row 30/20 = 1. Joined with columns
    // 0 to 2 of the first drag, row 1 holds 0 to 4 while rows 0 and 2 are unchanged.
    overlay.mousePress({30, 30});
    overlay.mouseMove({80, 30});
    overlay.mouseRelease();
    EXPECT_EQ(overlay.region()[0], bits(0, 2));
    EXPECT_EQ(overlay.region()[1], bits(0, 4));
    EXPECT_EQ(overlay.region()[2], bits(0, 2));

    // The marked cells are outlined red where a person looks.
    overlay.setAttribute(Qt::WA_TranslucentBackground, false);
    const QImage shot = overlay.grab(QRect(0, 0, 400, 300)).toImage();
    shot.save(clienttest::outputDir() + QStringLiteral("/smartrect_marked.png"));
    // cellRect() takes the row first, then the column. Cell 1,4 was marked by the second drag and
    // 5,10 by neither; the mask drops the alpha byte before comparing.
    EXPECT_EQ(shot.pixel(overlay.cellRect(1, 4).left(), overlay.cellRect(1, 4).center().y()) & 0xFFFFFF, 0xff0000u);
    EXPECT_NE(shot.pixel(overlay.cellRect(5, 10).left(), overlay.cellRect(5, 10).center().y()) & 0xFFFFFF, 0xff0000u);

    // Filling sets all 32 bits of every word, including those beyond the 22 columns and 15 rows
    // that can be seen, so the region cannot be read as a count of visible cells.
    overlay.fullRect();
    for (quint32 w : overlay.region())
        EXPECT_EQ(w, 0xFFFFFFFFu);
    overlay.clearRect();
    for (quint32 w : overlay.region())
        EXPECT_EQ(w, 0u);

    // A press and release in one place selects the window and marks nothing.
    QSignalSpy systree(&overlay, &widget_playback_SmartRect::systree);
    // One pixel of travel inside cell 5,5 still counts as a click: the signal comes once and not
    // even the pressed cell is marked.
    overlay.mousePress({100, 100});
    overlay.mouseMove({101, 100});
    overlay.mouseRelease();
    EXPECT_EQ(systree.size(), 1);
    for (quint32 w : overlay.region())
        EXPECT_EQ(w, 0u);

    // Too small for a cell: a drag marks nothing.
    overlay.resize(QSize(20, 10));
    // 20 pixels for 22 columns and 10 for 15 rows leave less than one whole pixel per cell, so
    // turning a point into a cell has no valid divisor here.
    overlay.mousePress({2, 2});
    overlay.mouseMove({15, 8});
    overlay.mouseRelease();
    for (quint32 w : overlay.region())
        EXPECT_EQ(w, 0u);
}

// Sends real Qt events through the overlay's handlers, which ignore them until setDrawMode(true).
// The mousePress() family used in the grid test works without that mode.
TEST(SmartRect, OwnMouseEventsOnlyInDrawMode)
{
    zt_fake::FakePlaybackVideo window;
    widget_playback_SmartRect overlay(&window);
    overlay.resize(QSize(400, 300));
    overlay.show();
    // `b` is the button that caused the event and `held` the buttons down after it. A move
    // therefore has no causing button but a held left one, and a release has the reverse.
    const auto send = [&](QEvent::Type t, QPoint p, Qt::MouseButton b, Qt::MouseButtons held) {
        QMouseEvent e(t, QPointF(p), QPointF(overlay.mapToGlobal(p)), b, held, Qt::NoModifier);
        QApplication::sendEvent(&overlay, &e);
    };
    const auto drag = [&] {
        send(QEvent::MouseButtonPress, {5, 5}, Qt::LeftButton, Qt::LeftButton);
        send(QEvent::MouseMove, {40, 45}, Qt::NoButton, Qt::LeftButton);
        send(QEvent::MouseButtonRelease, {40, 45}, Qt::LeftButton, Qt::NoButton);
    };
    drag();
    EXPECT_EQ(overlay.region()[0], 0u) << "not in draw mode";
    overlay.setDrawMode(true);
    drag();
    EXPECT_EQ(overlay.region()[0], bits(0, 2));
}

// Drops need a real drag: in a child on an X server of its own, with the
// real pointer.
TEST(SmartRect, TreeDropsOnAnXServerOfItsOwn)
{
    // Keeps the child from starting a further child of its own.
    if (qEnvironmentVariableIsSet(kDropChildVar))
        GTEST_SKIP() << "the child runs the drop cases";
    const zt_fake::XChildRun run = zt_fake::runOnOwnXServer(kDropChildVar, QStringLiteral("SmartRectX.*"));
    // The exit code means something only for a child that started and ran to its end, so this has
    // to hold before it is compared.
    ASSERT_TRUE(run.started && run.finished);
    EXPECT_EQ(run.exitCode, 0) << "the drop cases failed (their output is above)";
}

// Drags with the real pointer from three source windows on the left onto one overlay on the right.
// Only a channel that comes from a tree and is known to the registry may change the window, the
// marks or the signal list.
TEST(SmartRectX, ChannelDroppedFromTheTreeIsMarkedAndSignalled)
{
    // The case moves the pointer to fixed screen positions, so a plain run of the test binary must
    // not enter it.
    if (!qEnvironmentVariableIsSet(kDropChildVar))
        GTEST_SKIP() << "runs in the child of SmartRect.TreeDropsOnAnXServerOfItsOwn";
    zt_fake::FakeDevices devices;
    DeviceIteminfo* nvr = devices.addDevice({});
    ztGroupData* top = devices.addGroup(900, QStringLiteral("All"));
    ztGroupData* group = devices.addGroup(901, QStringLiteral("Lobby"));
    ztGroupData* device = devices.addGroup(902, QStringLiteral("NVR"));
    // Groups and devices share one node class; the type value 2 makes this node the device row.
    device->m_nTreeItemType = 2;
    ztChannelData* ch1 = devices.addChannel(911, nvr, 1, 902, QStringLiteral("Door"));
    ztChannelData* ch2 = devices.addChannel(912, nvr, 2, 902, QStringLiteral("Hall"));
    devices.attach(top, group);
    devices.attach(group, device);
    devices.attach(device, ch1);
    devices.attach(device, ch2);
    zt_fake::CheckTreeModel model(top);
    ZtTreeView tree;
    tree.setWindowFlags(Qt::FramelessWindowHint);
    tree.setModel(&model);
    // All three kinds can be dragged, so the group and device rows below do start a drag and it is
    // left to the overlay to refuse the drop.
    tree.setGroupDragEnabled(true);
    tree.setDeviceDragEnabled(true);
    tree.setChannelDragEnabled(true);
    tree.expandAll();
    tree.setGeometry(0, 0, 250, 300);
    tree.show();

    // Nodes the registry does not hold, in a tree of their own.
    ztGroupData strayTop;
    // These nodes are built by hand and not through `devices`, which is what keeps them out of the
    // registry. The root is declared before the model and view that use it, so it is destroyed
    // after them.
    auto* strayGroup = new ztGroupData(&strayTop);
    auto* strayDevice = new ztGroupData(strayGroup);
    auto* stray = new ztChannelData(strayDevice);
    strayTop.appendChild(strayGroup);
    strayGroup->appendChild(strayDevice);
    strayDevice->appendChild(stray);
    stray->m_name = QStringLiteral("Gone");
    zt_fake::CheckTreeModel strayModel(&strayTop);
    ZtTreeView strays;
    strays.setWindowFlags(Qt::FramelessWindowHint);
    strays.setModel(&strayModel);
    strays.setChannelDragEnabled(true);
    strays.expandAll();
    strays.setGeometry(0, 320, 250, 200);
    strays.show();

    ForeignSource foreign;
    // The same node the last row drops successfully from the tree, so a refusal here can only come
    // from the source widget.
    foreign.node = qint64(reinterpret_cast<quintptr>(ch2));
    foreign.setWindowFlags(Qt::FramelessWindowHint);
    foreign.setGeometry(0, 540, 250, 100);
    foreign.show();

    zt_fake::FakePlaybackVideo window;
    // The window starts out showing ch1 with its mark set, which gives the accepted drop an old
    // mark to clear.
    window.setChannel(ch1);
    ch1->m_nPlaybackCheck = 2;
    widget_playback_SmartRect overlay(&window);
    overlay.setGeometry(400, 100, 400, 300);
    overlay.show();
    // The X server places windows asynchronously. The screen points below are computed once, so
    // they would miss if the overlay had not yet reached its position.
    ASSERT_TRUE(clienttest::waitFor([&] {
        return overlay.isVisible() && tree.isVisible() && overlay.mapToGlobal(QPoint()) == QPoint(400, 100);
    }));
    QTest::qWait(300);
    QList<ztChannelData*> search;
    QObject::connect(&overlay, &widget_playback_SmartRect::SendSearchVideoSig, &overlay,
                     [&](ztChannelData* c) { search.append(c); });
    // visualRect() is relative to the viewport and empty for a row under a collapsed parent, hence
    // the expandAll() calls above and the mapping to screen coordinates here.
    const auto rowOf = [](ZtTreeView& v, zt_fake::CheckTreeModel& m, ztItemData* node) {
        return v.viewport()->mapToGlobal(v.visualRect(m.getModelIndex(node)).center());
    };
    const QPoint onOverlay = overlay.mapToGlobal(QPoint(200, 150));

    struct Row {
        const char* what;
        QPoint from;
        bool acted;
    };
    // The accepted drop must come last: it sets ch2's mark to 2, while every refused row expects
    // that mark to be 0.
    const Row rows[] = {
        {"a group", rowOf(tree, model, group), false},
        {"a device", rowOf(tree, model, device), false},
        {"a channel from a source that is no tree", foreign.mapToGlobal(foreign.rect().center()), false},
        {"a channel node the registry does not hold", rowOf(strays, strayModel, stray), false},
        {"a channel", rowOf(tree, model, ch2), true},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        search.clear();
        model.writes.clear();
        window.setSelected(false);
        ASSERT_TRUE(zt_fake::xdrag(r.from, onOverlay));
        if (r.acted) {
            // The drop reaches the overlay through the event loop, so the signal is waited for
            // rather than expected as soon as xdrag() returns.
            ASSERT_TRUE(clienttest::waitFor([&] { return !search.isEmpty(); }, 5000));
            EXPECT_EQ(search.value(0), ch2);
            EXPECT_TRUE(window.selected());
            // Each write is recorded as role and value without its node. The order shows clearing
            // before setting, and the two mark checks that follow tell which channel got which.
            EXPECT_EQ((model.writes), (QList<QPair<int, int>>{{373, 0}, {373, 2}})) << "the old channel loses its mark";
            EXPECT_EQ(ch1->m_nPlaybackCheck, 0);
            EXPECT_EQ(ch2->m_nPlaybackCheck, 2);
        } else {
            // A refused drop gives no signal to wait for, so the test allows a fixed time for a
            // wrong one to appear.
            QTest::qWait(300);
            EXPECT_TRUE(search.isEmpty());
            EXPECT_FALSE(window.selected());
            EXPECT_TRUE(model.writes.isEmpty());
            EXPECT_EQ(ch2->m_nPlaybackCheck, 0);
        }
    }
}

// Feeds mouse events to two trees whose delegates differ only in their kind number and reads the
// model's write log. Kind 1 writes role 359 and kind 0 writes role 369, on the same channel node.
TEST(PlaybackTreeDelegate, PressTogglesOnlyItsFeatureAndReleaseWritesNothing)
{
    zt_fake::FakeDevices devices;
    DeviceIteminfo* nvr = devices.addDevice({});
    ztGroupData* top = devices.addGroup(900, QStringLiteral("All"));
    ztGroupData* group = devices.addGroup(901, QStringLiteral("Lobby"));
    ztChannelData* ch = devices.addChannel(911, nvr, 1, 901, QStringLiteral("Door"));
    devices.attach(top, group);
    devices.attach(group, ch);
    zt_fake::CheckTreeModel model(top);

    // Two trees on one model: remote playback and picture playback.
    ZtTreeView remote;
    ZtTreeView pictures;
    ZTPlayBackModelDelege remoteMarks(1);
    ZTPlayBackModelDelege pictureMarks(0);
    // A view does not take ownership of its delegate, so these can live on the stack.
    remote.setItemDelegate(&remoteMarks);
    pictures.setItemDelegate(&pictureMarks);
    for (ZtTreeView* v : {&remote, &pictures}) {
        v->setModel(&model);
        v->expandAll();
        v->resize(250, 200);
        v->show();
    }
    const QModelIndex chIndex = model.getModelIndex(ch);
    const QModelIndex groupIndex = model.getModelIndex(group);

    // Asks the style where it puts the box, as the position depends on the style in use. Without
    // HasCheckIndicator the style would lay out no box; with it even a group row yields a
    // rectangle, which is used further down.
    const auto checkBox = [](ZtTreeView& v, const QModelIndex& i) {
        QStyleOptionViewItem o;
        o.initFrom(v.viewport());
        o.rect = v.visualRect(i);
        o.widget = &v;
        o.features |= QStyleOptionViewItem::HasCheckIndicator;
        return v.style()->subElementRect(QStyle::SE_ItemViewItemCheckIndicator, &o, &v);
    };
    const auto send = [](ZtTreeView& v, QEvent::Type t, QPoint p) {
        QMouseEvent e(t, QPointF(p), QPointF(v.viewport()->mapToGlobal(p)), Qt::LeftButton,
                      t == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(v.viewport(), &e);
    };
    const QPoint box = checkBox(remote, chIndex).center();
    send(remote, QEvent::MouseButtonPress, box);
    EXPECT_EQ((model.writes), (QList<QPair<int, int>>{{359, 2}})) << "a press checks the remote playback mark";
    send(remote, QEvent::MouseButtonRelease, box);
    EXPECT_EQ(model.writes.size(), 1) << "the release writes nothing";
    EXPECT_EQ(ch->m_nPlaybackCheck, 2);
    EXPECT_EQ(ch->m_nPicPlaybackCheck, 0) << "the other tree's feature keeps its mark";

    // The picture tree shows its own state and toggles its own role.
    const QImage before = pictures.viewport()->grab().toImage();
    send(pictures, QEvent::MouseButtonPress, checkBox(pictures, chIndex).center());
    EXPECT_EQ(model.writes.last(), qMakePair(369, 2));
    send(pictures, QEvent::MouseButtonRelease, checkBox(pictures, chIndex).center());
    const QImage after = pictures.viewport()->grab().toImage();
    before.save(clienttest::outputDir() + QStringLiteral("/delegate_before.png"));
    after.save(clienttest::outputDir() + QStringLiteral("/delegate_after.png"));
    // Only pixels inside the box are compared, so a change in the row's text alone would not pass.
    const QRect boxRect = checkBox(pictures, chIndex);
    bool changed = false;
    for (int y = boxRect.top(); y <= boxRect.bottom(); ++y)
        for (int x = boxRect.left(); x <= boxRect.right(); ++x)
            changed = changed || before.pixel(x, y) != after.pixel(x, y);
    EXPECT_TRUE(changed) << "the check box is drawn checked";

    // A press on the text, a press on a group (no check box), a key: nothing written.
    const int writes = model.writes.size();
    // 40 pixels right of the row's centre is well away from the box. The group press lands where a
    // box would be, and Space is a key that Qt's own styled delegate takes as a toggle.
    send(remote, QEvent::MouseButtonPress, remote.visualRect(chIndex).center() + QPoint(40, 0));
    send(remote, QEvent::MouseButtonRelease, remote.visualRect(chIndex).center() + QPoint(40, 0));
    send(remote, QEvent::MouseButtonPress, checkBox(remote, groupIndex).center());
    QKeyEvent key(QEvent::KeyPress, Qt::Key_Space, Qt::NoModifier);
    QApplication::sendEvent(remote.viewport(), &key);
    EXPECT_EQ(model.writes.size(), writes);

    // A double click toggles twice: back where it began.
    send(remote, QEvent::MouseButtonPress, box);
    send(remote, QEvent::MouseButtonRelease, box);
    send(remote, QEvent::MouseButtonDblClick, box);
    send(remote, QEvent::MouseButtonRelease, box);
    EXPECT_EQ(ch->m_nPlaybackCheck, 2);

    // Another kind shows and changes nothing.
    ZTPlayBackModelDelege none(7);
    QStyleOptionViewItem o;
    QMouseEvent e(QEvent::MouseButtonPress, QPointF(box), QPointF(box), Qt::LeftButton, Qt::LeftButton,
                  Qt::NoModifier);
    EXPECT_FALSE(none.editorEvent(&e, &model, o, chIndex));
}

// Shows a picture that is red on its left half and blue on its right, then closes the dialog once
// with each button. Seeing both colours at the label's ends proves the whole picture was scaled
// and not cropped.
TEST(ScreenShotPreview, StretchesThePictureAndSaveConfirms)
{
    QImage picture(160, 90, QImage::Format_RGB32);
    picture.fill(QColor(255, 0, 0));
    for (int y = 0; y < 90; ++y)
        for (int x = 80; x < 160; ++x)
            picture.setPixel(x, y, qRgb(0, 0, 255));
    QTemporaryDir dir;
    const QString saved = dir.filePath("shot.png");
    // Save runs first, and its file is renamed at the end of the pass, so the check that Exit
    // leaves no file starts without one.
    for (bool save : {true, false}) {
        SCOPED_TRACE(save ? "Save" : "Exit");
        auto* content = new ZtPlayBackScreenShotPic;
        content->showshotPic(QPixmap::fromImage(picture));
        QLabel* label = content->findChild<QLabel*>("m_pshotimage");
        ASSERT_TRUE(label);
        const QPixmap shown = label->pixmap(Qt::ReturnByValue);
        EXPECT_EQ(shown.size(), label->size()) << "stretched to the label, aspect ratio ignored";
        const QImage s = shown.toImage();
        EXPECT_EQ(s.pixel(2, s.height() / 2) & 0xFFFFFF, 0xff0000u);
        EXPECT_EQ(s.pixel(s.width() - 3, s.height() / 2) & 0xFFFFFF, 0x0000ffu);
        Dialog_Base frame(content, QString(), nullptr, true, 0);
        // exec() blocks, so whatever clicks the button has to be in place beforehand. The button
        // is found by its text, taken from the same string table as the label.
        clienttest::ModalAnswerer answer([save](Dialog_Base*, QWidget* c) {
            for (QPushButton* b : c->findChildren<QPushButton*>())
                if (b->text() == LoadStringFromID(save ? 5901 : 5902))
                    b->click();
        });
        // The playback window saves the picture when the user confirms.
        if (frame.exec() == ResultType_Confirm)
            picture.save(saved, "PNG");
        EXPECT_EQ(answer.seen(), 1);
        if (!save) {
            EXPECT_FALSE(QFile::exists(saved)) << "Exit writes nothing";
            continue;
        }
        QProcess probe;
        // ffprobe must be installed; if it cannot start, the wait returns false and the test
        // stops. It prints fields in its own order, which puts the codec before the size.
        probe.start("ffprobe", {"-v", "error", "-show_entries", "stream=width,height,codec_name", "-of", "csv=p=0",
                                saved});
        ASSERT_TRUE(probe.waitForFinished(30000));
        EXPECT_EQ(QString::fromUtf8(probe.readAllStandardOutput()).trimmed(), "png,160,90");
        QFile::rename(saved, saved + ".kept");
    }
    EXPECT_EQ(QStringList({LoadStringFromID(5901), LoadStringFromID(5902)}), QStringList({"Save", "Exit"}));
}

// The sampled points assume 30x16: (15, 8) is the middle, while x 29 and y 15 are the last column
// and row, where the outline lies.
TEST(RecordTypeSwatch, ShowsItsColourInsideABlackOutline)
{
    QWidget legend;
    Widget_Record_color swatch(&legend);
    EXPECT_EQ(swatch.size(), QSize(400, 250));
    swatch.setMaximumSize(30, 16);
    swatch.setMinimumSize(30, 16);
    swatch.resize(30, 16);
    legend.show();
    ASSERT_TRUE(clienttest::waitFor([&] { return swatch.isVisible(); }));
    for (unsigned type : {1u, 2u, 8u, 256u}) {
        swatch.setBackground(Widget_Playback_TimeCtrl::recordTypeColor(type, false));
        const QImage s = swatch.grab().toImage();
        s.save(clienttest::outputDir() + QStringLiteral("/swatch_%1.png").arg(type));
        EXPECT_EQ(s.pixel(15, 8), Widget_Playback_TimeCtrl::recordTypeColor(type, false).rgba()) << type;
        EXPECT_EQ(s.pixel(0, 0) & 0xFFFFFF, 0u) << "outlined";
        EXPECT_EQ(s.pixel(29, 0) & 0xFFFFFF, 0u);
        EXPECT_EQ(s.pixel(0, 15) & 0xFFFFFF, 0u);
    }
    // The edition that swaps types 2 and 8.
    EXPECT_EQ(Widget_Playback_TimeCtrl::recordTypeColor(2, true).rgba(), 0xff0081c7u);
    // With the flag set, type 8 is opaque red and type 2 the blue 0081c7. A number such as 12345
    // still gives a visible colour, opaque green, and not a transparent one.
    EXPECT_EQ(Widget_Playback_TimeCtrl::recordTypeColor(8, true).rgba(), 0xffff0000u);
    EXPECT_EQ(Widget_Playback_TimeCtrl::recordTypeColor(12345, false).rgba(), 0xff00ff00u);
}
