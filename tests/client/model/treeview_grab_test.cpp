// The tree in a QTreeView: the channels of an online and of an offline
// device show different icons; the grab is kept in the test's output folder.
#include "model_test_env.h"

#include "deviceiteminfo.h"
#include "inprocess_test.h"
#include "model_servicelocator.h"
#include "ztchanneldata.h"
#include "ztequipmentmodel.h"
#include "zttreemodel.h"

#include <QApplication>
#include <QTreeView>

#include <gtest/gtest.h>

using modeltest::Registry;

namespace {

// The mean colour of the icon at the left of a row.
QColor iconColour(const QImage& grab, const QRect& row)
{
    const QRect icon(row.left() + 2, row.top() + 1, 16, row.height() - 2);
    qint64 red = 0, green = 0, blue = 0, n = 0;
    for (int y = icon.top(); y <= icon.bottom(); ++y)
        for (int x = icon.left(); x <= icon.right(); ++x) {
            const QColor c = grab.pixelColor(x, y);
            red += c.red();
            green += c.green();
            blue += c.blue();
            ++n;
        }
    return n ? QColor(int(red / n), int(green / n), int(blue / n)) : QColor();
}

} // namespace

TEST(TreeView, OnlineAndOfflineChannelsLookDifferent)
{
    modeltest::mainWindow();
    Registry r;
    ASSERT_TRUE(r.ok());
    zt_fake::DeviceFixtureSpec spec;
    spec.devices = 2;
    spec.channelsPerDevice = 2;
    ASSERT_TRUE(r.write(spec));
    ASSERT_TRUE(r.load());
    ZTEquipmentModel* devices = Model_ServiceLocator::getDevicesModel();
    ztTreeModel* tree = Model_ServiceLocator::getGroupModel();
    devices->getDevItemByID(1)->m_OnlineReported = true;
    for (ztChannelData* c : tree->getmChannel())
        c->synChnAndRecordStatus(c->m_deviceId == 1 ? 0 : 1, 0);

    QTreeView view;
    view.setModel(tree);
    view.resize(320, 240);
    view.setHeaderHidden(true);
    view.expandAll();
    view.show();
    QApplication::processEvents();
    const QImage grab = view.viewport()->grab().toImage();
    ASSERT_TRUE(grab.save(clienttest::outputDir() + QStringLiteral("/tree-online-offline.png")));

    const QModelIndex top = tree->index(0, 0);
    ASSERT_EQ(tree->rowCount(top), 2);
    QColor online, offline;
    for (int g = 0; g < 2; ++g) {
        const QModelIndex group = tree->index(g, 0, top);
        const QModelIndex channel = tree->index(0, 0, group);
        auto* node = static_cast<ztChannelData*>(tree->objectPointFromIndex(channel));
        QRect row = view.visualRect(channel);
        ASSERT_TRUE(row.isValid());
        (node->m_deviceId == 1 ? online : offline) = iconColour(grab, row);
    }
    EXPECT_NE(online, offline);
    // The online camera is drawn green, the offline one grey.
    EXPECT_GT(online.green(), online.red() + 20) << online.name().toStdString();
    EXPECT_LT(qAbs(offline.green() - offline.red()), 25) << offline.name().toStdString();
}
