// Real drags from the e-map tree with the X pointer (xdotool), on an X server
// of its own: the drag value is exactly one 64-bit node identity that the
// tree turns back into its channel; no drag for a channel already on the
// current map, a group node, or a move below the start distance; the drag
// picture follows the camera kind.
#include "emap_env.h"

#include "alarm_modelitem.h"
#include "alarm_tablemodel.h"
#include "dialog_base.h"
#include "inprocess_test.h"
#include "popup_spy.h"
#include "sstoolbutton.h"
#include "widget_confirmbox.h"
#include "widget_emap_object.h"
#include "widget_emap_thumbnails_preview.h"
#include "ztconfigemapwidget.h"
#include "zteditemapwidget.h"
#include "ztemap.h"
#include "ztemapobject.h"
#include "ztemappage.h"
#include "ztselmapwidget.h"
#include "ztlabelforalarm.h"
#include "model_servicelocator.h"
#include "model_test_env.h"
#include "resfun.h"
#include "x_child.h"
#include "x_pointer.h"
#include "ztchanneldata.h"
#include "ztemapsmodel.h"
#include "ztemaptreeview.h"
#include "ztgroupdata.h"
#include "zttreemodel.h"
#include "zttreemodelproxy.h"

#include <QApplication>
#include <QDrag>
#include <QDragEnterEvent>
#include <QGuiApplication>
#include <QMimeData>
#include <QPointer>
#include <QScreen>
#include <QPushButton>
#include <QStackedWidget>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <memory>

namespace {

// Splits one test binary into two kinds of run. Unset, only EmapOnScreen works: it passes this
// name to runOnOwnXServer and the EmapX tests skip. Set, as in the child, it is the other way
// round.
const char kChildVar[] = "ZT_EMAP_DRAG_CHILD";

// Takes drags of the e-map format and keeps what it saw (the tree's own
// drag of its nodes is refused, as the map view refuses it).
class DropTarget : public QWidget
{
public:
    // Counts drags of the e-map format that reach the widget, dropped or not, so an unchanged
    // count shows that no such drag came in.
    int enters = 0;
    QStringList formats;
    QByteArray value;
    QImage pixmap;
    // A QPointer turns null by itself when the tree is deleted, which the check in dragEnterEvent
    // relies on.
    QPointer<ZTEmapTreeView> tree;
    // Written by dropEvent and set back to null by the test before each further drag it waits for.
    ztChannelData* dropped = nullptr;

protected:
    void dragEnterEvent(QDragEnterEvent* e) override
    {
        // Refused before the count goes up, so other formats never show in enters.
        if (!e->mimeData()->hasFormat(QLatin1String(ZTEmapTreeView::kDragFormat))) {
            e->ignore();
            return;
        }
        ++enters;
        // A QDrag is a child of the widget that started it and lives only as long as the drag, so
        // its picture has to be copied now. With no tree or no drag found, pixmap keeps what an
        // earlier drag left.
        if (tree)
            if (QDrag* drag = tree->findChild<QDrag*>())
                pixmap = drag->pixmap().toImage();
        e->setDropAction(Qt::MoveAction);
        e->accept();
    }
    void dragMoveEvent(QDragMoveEvent* e) override
    {
        e->setDropAction(Qt::MoveAction);
        e->accept();
    }
    void dropEvent(QDropEvent* e) override
    {
        // The mime data goes away with the drag, so formats and value are copies. They are filled
        // in the same event as dropped, so a test that has waited for dropped can read all three
        // as one drop.
        formats = e->mimeData()->formats();
        value = e->mimeData()->data(QLatin1String(ZTEmapTreeView::kDragFormat));
        dropped = ZTEmapTreeView::channelFromDrag(e->mimeData());
        e->setDropAction(Qt::MoveAction);
        e->accept();
    }
};

// The expected drag picture, built from the named resource. QImage compares pixel by pixel, so the
// size of 44 x 44 and the smooth scaling are part of what the test expects.
QImage dragPicture(const char* name)
{
    return QPixmap(ResFun::GetPngResUrlByName(QLatin1String(name), true))
        .scaled(44, 44, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
        .toImage();
}

} // namespace

TEST(EmapOnScreen, DragsRunOnAnXServerOfTheirOwn)
{
    // The pattern EmapX.* already leaves this test out of the child; the guard also stops a child
    // from starting a child of its own if it is run with another filter.
    if (qEnvironmentVariableIsSet(kChildVar))
        GTEST_SKIP() << "the child runs the drag tests";
    const zt_fake::XChildRun run = zt_fake::runOnOwnXServer(kChildVar, QStringLiteral("EmapX.*"));
    // The exit values mean something only for a process that started and ended, so these two
    // checks come first and stop the test. A crash is then told apart from failed tests by
    // normalExit.
    ASSERT_TRUE(run.started);
    ASSERT_TRUE(run.finished);
    EXPECT_TRUE(run.normalExit);
    EXPECT_EQ(run.exitCode, 0) << "the drag tests failed (their output is above)";
}

TEST(EmapX, TheTreeDragsOnlyChannelsOffTheCurrentMap)
{
    if (!qEnvironmentVariableIsSet(kChildVar))
        GTEST_SKIP() << "runs in the child of EmapOnScreen";
    modeltest::mainWindow();
    modeltest::Registry r;
    ASSERT_TRUE(r.ok());
    zt_fake::DeviceFixtureSpec spec;
    // Three channels give one for each role below: 0 keeps its default camera shape, 1 becomes a
    // dome, 2 is put on a map.
    spec.devices = 1;
    spec.channelsPerDevice = 3;
    ASSERT_TRUE(r.write(spec));
    ASSERT_TRUE(r.load());
    ztTreeModel* model = Model_ServiceLocator::getGroupModel();
    ZTEMapsModel* maps = Model_ServiceLocator::getEmapmodel();
    ASSERT_NE(maps, nullptr);
    const QList<ztChannelData*> channels = model->getmChannel().values();
    ASSERT_EQ(channels.size(), 3);

    ztTreeModelProxy proxy(true);
    proxy.setRexType(1);
    proxy.setSourceModel(model);
    proxy.update();
    ZTEmapTreeView tree;
    tree.setModel(&proxy);
    tree.setProxyModel(&proxy);
    tree.setDragEnabled(true);
    // The tree spans x 0 to 299 and the target x 500 to 899, so they don't overlap and a release
    // at the target's centre, near (700, 300), can't land on the tree.
    tree.setGeometry(0, 0, 300, 500);
    tree.show();
    // A channel under a collapsed group has an empty visualRect, and rowOf would then point at no
    // row.
    tree.expandAll();
    DropTarget target;
    target.tree = &tree;
    target.setAcceptDrops(true);
    target.setGeometry(500, 100, 400, 400);
    target.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&tree));
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&target));
    // The pointer goes to screen coordinates, so the tree is put in place again once it is on
    // screen, and the event loop gets 200 ms to settle before mapToGlobal is used.
    tree.move(0, 0);
    QTest::qWait(200);
    // Goes from the node to its index in the source model, then to the proxy's index, since the
    // view knows only the proxy's. The point is 30 pixels in from the row's left edge, at mid
    // height. It is worked out anew for each call.
    auto rowOf = [&](ztItemData* node) {
        const QRect row = tree.visualRect(proxy.mapFromSource(model->indexFromObject(node)));
        return tree.viewport()->mapToGlobal(QPoint(row.x() + 30, row.center().y()));
    };
    const QPoint drop = target.mapToGlobal(target.rect().center());

    // Channel 0: one format, one 64-bit value naming the node; the camera
    // picture.
    ASSERT_TRUE(zt_fake::xdrag(rowOf(channels[0]), drop));
    // The drop arrives as events, so the wait runs the event loop until dropEvent has set dropped.
    // On a timeout the printed enters tells a drag that never arrived (0) from one that arrived
    // but wasn't dropped.
    ASSERT_TRUE(QTest::qWaitFor([&] { return target.dropped; }, 5000))
        << target.enters << " " << qPrintable(target.formats.join(",")) << " " << target.value.size() << " at "
        << rowOf(channels[0]).x() << "," << rowOf(channels[0]).y();
    EXPECT_EQ(target.formats, QStringList{QLatin1String(ZTEmapTreeView::kDragFormat)});
    // Eight bytes are exactly 64 bits, so there is no room for a second identity or a header.
    EXPECT_EQ(target.value.size(), 8);
    EXPECT_EQ(target.dropped, channels[0]);
    EXPECT_EQ(target.pixmap, dragPicture("emap/emap-hotspot"));
    QGuiApplication::primaryScreen()->grabWindow(0).save(clienttest::outputDir() + "/emap_drag.png");

    // A dome camera drags the dome picture.
    channels[1]->m_nShape = 1;
    // Without this reset dropped would still hold channel 0, and the wait below would end at once
    // on the old drop.
    target.dropped = nullptr;
    ASSERT_TRUE(zt_fake::xdrag(rowOf(channels[1]), drop));
    ASSERT_TRUE(QTest::qWaitFor([&] { return target.dropped; }, 5000));
    EXPECT_EQ(target.dropped, channels[1]);
    EXPECT_EQ(target.pixmap, dragPicture("emap/emap-hotspot_ball"));

    // No drag: a channel already on the current map, a group, a short move.
    maps->addChannelInEmapPair(int(channels[2]->m_id), 5);
    // Map 5 is now both in the channel's pair and the current map. Both are needed to stop the
    // drag: the last step changes only this value to 6 and the same row drags again.
    maps->m_curEmapID = 5;
    // Earlier drags have already raised the counter, so the three attempts are measured against
    // its present value.
    const int enters = target.enters;
    ASSERT_TRUE(zt_fake::xdrag(rowOf(channels[2]), drop));
    ASSERT_TRUE(zt_fake::xdrag(rowOf(model->getRoot()), drop));
    const QPoint from = rowOf(channels[0]);
    // With a start distance of 10, near is 8: the pointer moves 4 right and 4 down, a Manhattan
    // length of 8, which stays below 10.
    const int near = QApplication::startDragDistance() - 2;
    ASSERT_TRUE(zt_fake::xdotool({"mousemove", QString::number(from.x()), QString::number(from.y()), "mousedown",
                                  "1", "sleep", "0.1", "mousemove", QString::number(from.x() + near / 2),
                                  QString::number(from.y() + near / 2), "sleep", "0.2", "mouseup", "1"}));
    // A drag that doesn't happen gives no event to wait for, so a fixed pause lets a late enter be
    // counted before the check, which covers all three attempts.
    QTest::qWait(300);
    EXPECT_EQ(target.enters, enters);
    // Still on another map: it drags again.
    maps->m_curEmapID = 6;
    target.dropped = nullptr;
    ASSERT_TRUE(zt_fake::xdrag(rowOf(channels[2]), drop));
    EXPECT_TRUE(QTest::qWaitFor([&] { return target.dropped == channels[2]; }, 5000));
}

namespace {

// The row of the channel in the page's tree, in global coordinates.
QPoint pageRow(ZTEmapPage& page, ztItemData* node)
{
    // The same steps as rowOf in the test above, but with the page's own tree and proxy. Call it
    // right before each drag: a row's place holds only for the present layout and scroll position.
    ztTreeModel* model = Model_ServiceLocator::getGroupModel();
    ZTEmapTreeView* tree = page.treeView();
    const QRect row = tree->visualRect(page.proxy()->mapFromSource(model->indexFromObject(node)));
    return tree->viewport()->mapToGlobal(QPoint(row.x() + 30, row.center().y()));
}

} // namespace

TEST(EmapX, DropsPlaceHotspotsOnlyInEditModeAndDeleteTakesTheRow)
{
    if (!qEnvironmentVariableIsSet(kChildVar))
        GTEST_SKIP() << "runs in the child of EmapOnScreen";
    modeltest::mainWindow();
    modeltest::Registry r;
    ASSERT_TRUE(r.ok());
    zt_fake::DeviceFixtureSpec spec;
    spec.devices = 1;
    spec.channelsPerDevice = 2;
    ASSERT_TRUE(r.write(spec));
    // The picture and its TEmap row must be there before r.load(), since the maps are read while
    // loading; without the row openFirstMap would find no tile to click.
    const QString plan = emaptest::writePlan(QStringLiteral("drop_plan.png"), 1600, 1200);
    r.dbs().sqlcipher(QStringLiteral("INSERT INTO TEmap (Name, Path) VALUES ('Drop', '%1');").arg(plan));
    ASSERT_TRUE(r.load());
    ztTreeModel* model = Model_ServiceLocator::getGroupModel();
    ZTEMapsModel* maps = Model_ServiceLocator::getEmapmodel();
    ASSERT_NE(maps, nullptr);
    const QList<ztChannelData*> channels = model->getmChannel().values();
    ASSERT_EQ(channels.size(), 2);

    ZTEmapPage page(nullptr);
    page.setGeometry(0, 0, 1200, 800);
    page.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&page));
    page.move(0, 0);
    QTest::qWait(200);
    ZTEditEmapWidget* view = emaptest::openFirstMap(page);
    ASSERT_NE(view, nullptr);
    auto* host = qobject_cast<ZTConfigEmapWidget*>(page.stack()->currentWidget());
    ASSERT_NE(host, nullptr);
    QTest::qWait(200);
    // outRect is where the map is drawn inside the view. If it were (0, 0, 900, 675), local would
    // be (450, 225). local is kept because the hotspot's position and the stored coordinates are
    // both checked against it.
    const QRectF out = view->outRect();
    const QPoint local(int(out.x() + out.width() / 2), int(out.y() + out.height() / 3));
    const QPoint drop = view->mapToGlobal(local);

    // Preview mode refuses the drop with its message.
    host->previewButton()->click();
    {
        // The spy has to exist before the drag to see the message, and each block has its own, so
        // a message from one step can't satisfy the next.
        zt_fake::PopupSpy popups;
        ASSERT_TRUE(zt_fake::xdrag(pageRow(page, channels[0]), drop));
        QTest::qWait(300);
        EXPECT_TRUE(popups.showedText(1182));
        EXPECT_TRUE(view->preview()->m_objects.isEmpty());
        EXPECT_FALSE(channels[0]->m_bOnEmap);
    }
    // The same button leads back to edit mode, which the remaining drops need.
    host->previewButton()->click();

    // A row the database refuses leaves neither hotspot nor mark, so the
    // channel can still be dropped once the database takes rows again.
    r.dbs().sqlcipher(QStringLiteral("CREATE TRIGGER refuse_objects BEFORE INSERT ON TEmapObject "
                                     "BEGIN SELECT RAISE(ABORT, 'refused'); END;"));
    {
        zt_fake::PopupSpy popups;
        ASSERT_TRUE(zt_fake::xdrag(pageRow(page, channels[0]), drop));
        // The trigger makes each insert into TEmapObject fail while the table can still be read.
        // The message is what shows that the attempt is over; only then do the empty view, the
        // missing mark and the missing pair mean anything.
        ASSERT_TRUE(QTest::qWaitFor([&] { return popups.showedText(1183); }, 5000));
        EXPECT_TRUE(view->preview()->m_objects.isEmpty());
        EXPECT_FALSE(channels[0]->m_bOnEmap);
        EXPECT_FALSE(maps->isExistCurChannel(int(channels[0]->m_id)));
    }
    // Has to go before the next drop, whose insert it would refuse as well. That drop uses channel
    // 0 again, so it also shows that the failed attempt left nothing behind to block the drag.
    r.dbs().sqlcipher(QStringLiteral("DROP TRIGGER refuse_objects;"));

    // Edit mode: a hotspot at the drop, its row in frame units, the tree mark.
    ASSERT_TRUE(zt_fake::xdrag(pageRow(page, channels[0]), drop));
    ASSERT_TRUE(QTest::qWaitFor([&] { return view->preview()->m_objects.size() == 1; }, 5000));
    Widget_emap_Object* hotspot = view->preview()->m_objects.first();
    EXPECT_EQ(hotspot->getEmapObject()->ChannelID, channels[0]->m_id);
    // The drop point lies 20 pixels right of and below the hotspot's top left corner: a drop at
    // (450, 225) puts the corner at (430, 205).
    EXPECT_EQ(hotspot->pos(), local - QPoint(20, 20));
    EXPECT_TRUE(channels[0]->m_bOnEmap);
    EXPECT_TRUE(maps->isExistCurChannel(int(channels[0]->m_id)));
    // Turns the drop point from view pixels into the units of viewRect: take the offset inside
    // outRect, scale it by the ratio of the sizes, add the origin of R. With out (0, 0, 900, 675)
    // and R (0, 0, 1600, 1200), (450, 225) becomes fx = 450 * 1600 / 900 = 800 and fy = 225 * 1200
    // / 675 = 400.
    const QRectF R = view->preview()->viewRect();
    const double fx = (local.x() - out.x()) * R.width() / out.width() + R.x();
    const double fy = (local.y() - out.y()) * R.height() / out.height() + R.y();
    // The table is read from outside the program, so the row is polled for; the coordinates are
    // read only once it is there.
    ASSERT_TRUE(QTest::qWaitFor([&] {
        return emaptest::sql(r.dbs(), QStringLiteral("SELECT count(*) FROM TEmapObject WHERE EmapID = %1;")
                                          .arg(view->map()->ID))
               == QStringLiteral("1");
    }, 5000));
    // The tool separates columns with a bar. No WHERE is needed while the table holds one row, and
    // the size check guards stored[1], since empty output would split into a single part.
    const QStringList stored =
        emaptest::sql(r.dbs(), QStringLiteral("SELECT CoordinateX, CoordinateY FROM TEmapObject;")).split('|');
    ASSERT_EQ(stored.size(), 2);
    EXPECT_NEAR(stored[0].toDouble(), fx, 1e-6);
    EXPECT_NEAR(stored[1].toDouble(), fy, 1e-6);
    QGuiApplication::primaryScreen()->grabWindow(0).save(clienttest::outputDir() + "/emap_dropped.png");

    // An alarm on the channel lights its hotspot; clear-alarm ends it.
    auto item = std::make_unique<alarm_modelitem>(nullptr, AlarmCache{});
    item->type = 1;
    item->begun = 1;
    // There is no wait between the signal and the check, so the hotspot has to light up within
    // this call. The unique_ptr keeps ownership of the item until the test ends; receivers get a
    // bare pointer.
    emit alarm_tablemodel::getATModel()->sendAlarmInfoForEmap(item.get(), channels[0]->m_id);
    // Looks for a visible label, not just an existing one, so a label that is merely hidden counts
    // as unlit.
    const auto lit = [&] {
        for (ZTLabelForAlarm* l : hotspot->findChildren<ZTLabelForAlarm*>())
            if (l->isVisible())
                return true;
        return false;
    };
    EXPECT_TRUE(lit());
    view->clearAllAlarm();
    EXPECT_FALSE(lit());

    // Selecting it by a press, the delete button, a cancelled then a confirmed box.
    QTest::mouseClick(hotspot, Qt::LeftButton, Qt::NoModifier, QPoint(20, 20));
    SSToolButton* del = host->findChild<SSToolButton*>(QStringLiteral("m_pBtnDelCh"));
    ASSERT_NE(del, nullptr);
    EXPECT_TRUE(del->isVisible());
    // Call this before the click that opens the box. The click returns only when the box is
    // answered, so the timer has to be waiting already and fires inside the box's own event loop.
    // yes is captured by value because the timer runs after answer has returned.
    const auto answer = [](bool yes) {
        QTimer::singleShot(0, [yes] {
            QWidget* modal = nullptr;
            (void)QTest::qWaitFor([&] { return (modal = QApplication::activeModalWidget()) != nullptr; }, 5000);
            // The modal window is a frame around the confirm box, so the box is reached through
            // getMainWidget.
            auto* frame = qobject_cast<Dialog_Base*>(modal);
            ASSERT_NE(frame, nullptr);
            auto* box = qobject_cast<Widget_ConfirmBox*>(frame->getMainWidget());
            ASSERT_NE(box, nullptr);
            (yes ? box->yesButton() : box->cancelButton())->click();
        });
    };
    answer(false);
    del->click();
    EXPECT_EQ(view->preview()->m_objects.size(), 1);
    answer(true);
    del->click();
    EXPECT_TRUE(view->preview()->m_objects.isEmpty());
    EXPECT_FALSE(channels[0]->m_bOnEmap);
    EXPECT_FALSE(maps->isExistCurChannel(int(channels[0]->m_id)));
    // View, mark and pair are checked straight after the click, while the row in the database is
    // given up to 5 seconds to go.
    EXPECT_TRUE(QTest::qWaitFor([&] {
        return emaptest::sql(r.dbs(), QStringLiteral("SELECT count(*) FROM TEmapObject;")) == QStringLiteral("0");
    }, 5000));
}

// Drag after drag on the page, with the X pointer: a second channel onto
// the same map, a third after the first hotspot was moved by the pointer,
// then two onto a second map (a channel may be on both). Each drop leaves
// its hotspot where it fell, its row and its mark.
TEST(EmapX, EveryDragPlacesItsHotspotAlsoAfterAMoveAndOnASecondMap)
{
    if (!qEnvironmentVariableIsSet(kChildVar))
        GTEST_SKIP() << "runs in the child of EmapOnScreen";
    modeltest::mainWindow();
    modeltest::Registry r;
    ASSERT_TRUE(r.ok());
    zt_fake::DeviceFixtureSpec spec;
    spec.devices = 1;
    spec.channelsPerDevice = 3;
    ASSERT_TRUE(r.write(spec));
    for (const char* name : {"First", "Second"}) {
        const QString plan = emaptest::writePlan(QStringLiteral("again_%1.png").arg(QLatin1String(name)), 1600, 1200);
        r.dbs().sqlcipher(
            QStringLiteral("INSERT INTO TEmap (Name, Path) VALUES ('%1', '%2');").arg(QLatin1String(name), plan));
    }
    ASSERT_TRUE(r.load());
    ztTreeModel* model = Model_ServiceLocator::getGroupModel();
    const QList<ztChannelData*> channels = model->getmChannel().values();
    ASSERT_EQ(channels.size(), 3);

    ZTEmapPage page(nullptr);
    page.setGeometry(0, 0, 1200, 800);
    page.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&page));
    page.move(0, 0);
    QTest::qWait(200);
    // Does what openFirstMap does, for any index. Tiles are sorted top to bottom, then left to
    // right, so the index follows what is seen and not the order of the list. Gives null if there
    // are too few tiles or the double click didn't bring up a map host.
    auto openMap = [&page](int index) -> ZTEditEmapWidget* {
        QList<QWidget*> tiles = page.selMapWidget()->tiles();
        std::sort(tiles.begin(), tiles.end(), [](QWidget* a, QWidget* b) {
            return a->y() != b->y() ? a->y() < b->y() : a->x() < b->x();
        });
        if (tiles.size() <= index)
            return nullptr;
        QTest::mouseDClick(tiles.at(index), Qt::LeftButton, Qt::NoModifier, QPoint(40, 40));
        QCoreApplication::processEvents();
        auto* host = qobject_cast<ZTConfigEmapWidget*>(page.stack()->currentWidget());
        return host ? host->mapView() : nullptr;
    };
    // The channels of the map's rows in ID order. Skipping empty parts makes a map without rows an
    // empty list instead of a list with one empty string, so size() is the number of rows.
    auto stored = [&r](qint64 map) {
        return emaptest::sql(r.dbs(), QStringLiteral("SELECT ChannelID FROM TEmapObject WHERE EmapID = %1 ORDER BY ID;")
                                          .arg(map))
            .split('\n', Qt::SkipEmptyParts);
    };
    auto hotspotOf = [](ZTEditEmapWidget* view, ztChannelData* ch) -> Widget_emap_Object* {
        for (Widget_emap_Object* o : view->preview()->m_objects)
            if (o->getEmapObject()->ChannelID == ch->m_id)
                return o;
        return nullptr;
    };
    // Drops at a third of the map's width and height apart, the next one
    // where the previous hotspot was dragged away from.
    auto at = [](ZTEditEmapWidget* view, double fx, double fy) {
        // fx and fy are fractions of the drawn map, cut to whole pixels: 0.5 and 0.3 in an outRect
        // of (0, 0, 900, 675) give (450, 202).
        const QRectF out = view->outRect();
        return QPoint(int(out.x() + out.width() * fx), int(out.y() + out.height() * fy));
    };
    // count is the number of hotspots on the map after this drop, not the number added, so callers
    // pass 1, 2, 3 in turn. The trace puts the channel's name on failures, since all drops share
    // these lines.
    auto dropOn = [&](ZTEditEmapWidget* view, ztChannelData* ch, const QPoint& local, int count) {
        SCOPED_TRACE(ch->itemName().toStdString());
        ASSERT_TRUE(zt_fake::xdrag(pageRow(page, ch), view->mapToGlobal(local)));
        ASSERT_TRUE(QTest::qWaitFor([&] { return view->preview()->m_objects.size() == count; }, 5000))
            << "placed " << view->preview()->m_objects.size() << " of " << count;
        // Looked up by channel, so nothing depends on where the new hotspot stands in m_objects.
        Widget_emap_Object* hotspot = hotspotOf(view, ch);
        ASSERT_NE(hotspot, nullptr);
        EXPECT_EQ(hotspot->pos(), local - QPoint(20, 20));
        EXPECT_TRUE(hotspot->isVisible());
        EXPECT_TRUE(ch->m_bOnEmap);
        // Where a person looks: the screen shows the hotspot's caption
        // strip under its picture (not the plan's colours), once drawn.
        const QPoint strip = hotspot->mapToGlobal(QPoint(30, 56));
        // The grab starts 2 pixels left of and above strip, so pixel (2, 2) of the 5 x 5 piece is
        // strip itself. The plan's background is (240, 240, 230), below 250 in each colour, so
        // bare map can't pass for the strip. Painting comes after the drop, hence the polling.
        EXPECT_TRUE(QTest::qWaitFor([&] {
            const QColor c = QGuiApplication::primaryScreen()->grabWindow(0, strip.x() - 2, strip.y() - 2, 5, 5)
                                 .toImage()
                                 .pixelColor(2, 2);
            return c.red() >= 250 && c.green() >= 250 && c.blue() >= 250; // the strip's white
        }, 3000)) << "no caption on screen under the hotspot";
    };

    ZTEditEmapWidget* first = openMap(0);
    ASSERT_NE(first, nullptr);
    QTest::qWait(200);
    const qint64 firstId = first->map()->ID;
    dropOn(first, channels[0], at(first, 0.5, 0.3), 1);
    dropOn(first, channels[1], at(first, 0.3, 0.6), 2);
    // The first hotspot moved by the pointer, then a third drag onto where
    // it stood.
    Widget_emap_Object* moved = hotspotOf(first, channels[0]);
    ASSERT_NE(moved, nullptr);
    // The same point of the hotspot that a drop puts under the pointer, so after the move its
    // corner must again be 20 pixels left of and above the pointer.
    const QPoint grab = moved->mapToGlobal(QPoint(20, 20));
    const QPoint movedTo = first->mapToGlobal(at(first, 0.7, 0.7));
    // Press, a stop halfway, then the goal, so the hotspot follows several moves and not one jump.
    // With a drawn map of 900 x 675 at the view's origin, the pointer goes from (450, 202) over
    // (540, 337) to (630, 472).
    ASSERT_TRUE(zt_fake::xdotool({"mousemove", QString::number(grab.x()), QString::number(grab.y()), "mousedown", "1",
                                  "sleep", "0.1", "mousemove", QString::number((grab.x() + movedTo.x()) / 2),
                                  QString::number((grab.y() + movedTo.y()) / 2), "sleep", "0.1", "mousemove",
                                  QString::number(movedTo.x()), QString::number(movedTo.y()), "sleep", "0.1",
                                  "mouseup", "1"}));
    ASSERT_TRUE(QTest::qWaitFor([&] { return moved->pos() == first->mapFromGlobal(movedTo) - QPoint(20, 20); }, 5000))
        << moved->pos().x() << "," << moved->pos().y();
    dropOn(first, channels[2], at(first, 0.5, 0.3), 3);
    ASSERT_TRUE(QTest::qWaitFor([&] { return stored(firstId).size() == 3; }, 5000));
    // ID order is the order of the drops. It also shows that the move kept channel 0's row: a row
    // written anew for it would come after channel 1's.
    EXPECT_EQ(stored(firstId), (QStringList{QString::number(channels[0]->m_id), QString::number(channels[1]->m_id),
                                            QString::number(channels[2]->m_id)}));
    QGuiApplication::primaryScreen()->grabWindow(0).save(clienttest::outputDir() + "/emap_drag_again.png");

    // Back to the list, into the second map: two more drags.
    auto* host = qobject_cast<ZTConfigEmapWidget*>(page.stack()->currentWidget());
    ASSERT_NE(host, nullptr);
    host->backButton()->click();
    // openMap reads the tiles and then looks at the stack's current page, so the list has to be
    // showing again first.
    ASSERT_TRUE(QTest::qWaitFor([&] { return page.stack()->currentWidget() == page.selMapPage(); }, 5000));
    ZTEditEmapWidget* second = openMap(1);
    ASSERT_NE(second, nullptr);
    QTest::qWait(200);
    const qint64 secondId = second->map()->ID;
    // If both tiles led to the same map, the row counts below would be reading the same rows.
    ASSERT_NE(secondId, firstId);
    EXPECT_TRUE(second->preview()->m_objects.isEmpty());
    // Channel 0 is marked as on a map by now, yet it drags again, because only its being on the
    // current map stops a drag.
    dropOn(second, channels[0], at(second, 0.4, 0.4), 1);
    dropOn(second, channels[1], at(second, 0.6, 0.6), 2);
    ASSERT_TRUE(QTest::qWaitFor([&] { return stored(secondId).size() == 2; }, 5000));
    EXPECT_EQ(stored(firstId).size(), 3) << "the first map keeps its hotspots";
    QGuiApplication::primaryScreen()->grabWindow(0).save(clienttest::outputDir() + "/emap_drag_second_map.png");
}
