// Real drags from the e-map tree with the X pointer (xdotool), on an X server
// of its own: the drag value is exactly one 64-bit node identity that the
// tree turns back into its channel; no drag for a channel already on the
// current map, a group node, or a move below the start distance; the drag
// picture follows the camera kind.
#include "emap_env.h"

#include "inprocess_test.h"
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
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

namespace {

const char kChildVar[] = "ZT_EMAP_DRAG_CHILD";

// Takes drags of the e-map format and keeps what it saw (the tree's own
// drag of its nodes is refused, as the map view refuses it).
class DropTarget : public QWidget
{
public:
    int enters = 0;
    QStringList formats;
    QByteArray value;
    QImage pixmap;
    QPointer<ZTEmapTreeView> tree;
    ztChannelData* dropped = nullptr;

protected:
    void dragEnterEvent(QDragEnterEvent* e) override
    {
        if (!e->mimeData()->hasFormat(QLatin1String(ZTEmapTreeView::kDragFormat))) {
            e->ignore();
            return;
        }
        ++enters;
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
        formats = e->mimeData()->formats();
        value = e->mimeData()->data(QLatin1String(ZTEmapTreeView::kDragFormat));
        dropped = ZTEmapTreeView::channelFromDrag(e->mimeData());
        e->setDropAction(Qt::MoveAction);
        e->accept();
    }
};

QImage dragPicture(const char* name)
{
    return QPixmap(ResFun::GetPngResUrlByName(QLatin1String(name), true))
        .scaled(44, 44, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
        .toImage();
}

} // namespace

TEST(EmapOnScreen, DragsRunOnAnXServerOfTheirOwn)
{
    if (qEnvironmentVariableIsSet(kChildVar))
        GTEST_SKIP() << "the child runs the drag tests";
    const zt_fake::XChildRun run = zt_fake::runOnOwnXServer(kChildVar, QStringLiteral("EmapX.*"));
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
    tree.setGeometry(0, 0, 300, 500);
    tree.show();
    tree.expandAll();
    DropTarget target;
    target.tree = &tree;
    target.setAcceptDrops(true);
    target.setGeometry(500, 100, 400, 400);
    target.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&tree));
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&target));
    tree.move(0, 0);
    QTest::qWait(200);
    auto rowOf = [&](ztItemData* node) {
        const QRect row = tree.visualRect(proxy.mapFromSource(model->indexFromObject(node)));
        return tree.viewport()->mapToGlobal(QPoint(row.x() + 30, row.center().y()));
    };
    const QPoint drop = target.mapToGlobal(target.rect().center());

    // Channel 0: one format, one 64-bit value naming the node; the camera
    // picture.
    ASSERT_TRUE(zt_fake::xdrag(rowOf(channels[0]), drop));
    ASSERT_TRUE(QTest::qWaitFor([&] { return target.dropped; }, 5000))
        << target.enters << " " << qPrintable(target.formats.join(",")) << " " << target.value.size() << " at "
        << rowOf(channels[0]).x() << "," << rowOf(channels[0]).y();
    EXPECT_EQ(target.formats, QStringList{QLatin1String(ZTEmapTreeView::kDragFormat)});
    EXPECT_EQ(target.value.size(), 8);
    EXPECT_EQ(target.dropped, channels[0]);
    EXPECT_EQ(target.pixmap, dragPicture("emap/emap-hotspot"));
    QGuiApplication::primaryScreen()->grabWindow(0).save(clienttest::outputDir() + "/emap_drag.png");

    // A dome camera drags the dome picture.
    channels[1]->m_nShape = 1;
    target.dropped = nullptr;
    ASSERT_TRUE(zt_fake::xdrag(rowOf(channels[1]), drop));
    ASSERT_TRUE(QTest::qWaitFor([&] { return target.dropped; }, 5000));
    EXPECT_EQ(target.dropped, channels[1]);
    EXPECT_EQ(target.pixmap, dragPicture("emap/emap-hotspot_ball"));

    // No drag: a channel already on the current map, a group, a short move.
    maps->addChannelInEmapPair(int(channels[2]->m_id), 5);
    maps->m_curEmapID = 5;
    const int enters = target.enters;
    ASSERT_TRUE(zt_fake::xdrag(rowOf(channels[2]), drop));
    ASSERT_TRUE(zt_fake::xdrag(rowOf(model->getRoot()), drop));
    const QPoint from = rowOf(channels[0]);
    const int near = QApplication::startDragDistance() - 2;
    ASSERT_TRUE(zt_fake::xdotool({"mousemove", QString::number(from.x()), QString::number(from.y()), "mousedown",
                                  "1", "sleep", "0.1", "mousemove", QString::number(from.x() + near / 2),
                                  QString::number(from.y() + near / 2), "sleep", "0.2", "mouseup", "1"}));
    QTest::qWait(300);
    EXPECT_EQ(target.enters, enters);
    // Still on another map: it drags again.
    maps->m_curEmapID = 6;
    target.dropped = nullptr;
    ASSERT_TRUE(zt_fake::xdrag(rowOf(channels[2]), drop));
    EXPECT_TRUE(QTest::qWaitFor([&] { return target.dropped == channels[2]; }, 5000));
}
