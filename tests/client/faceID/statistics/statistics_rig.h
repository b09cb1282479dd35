// An AI recorder of the simulator on loopback in the channel tree (an
// AI-analysis device group with two channels under the top group), and
// clicks in a statistics tab's own tree at the check box its delegate draws.
#pragma once

#include "face_sim_device.h"
#include "fake_devices.h"
#include "inprocess_test.h"
#include "model_test_env.h"
#include "popup_spy.h"

#include "deviceiteminfo.h"
#include "model_servicelocator.h"
#include "ztchanneldata.h"
#include "ztgroupdata.h"
#include "zttreemodel.h"
#include "zttreeview.h"

#include "zt_devsim/devsim.h"
#include "zt_devsim/face_api.h"

#include <QAbstractProxyModel>
#include <QJsonDocument>
#include <QStyle>
#include <QStyleOptionViewItem>
#include <QTest>

#include <gtest/gtest.h>

namespace stattest {

struct Recorder {
    modeltest::Registry r;
    zt_fake::FakeDevices devices;
    zt_fake::FaceSimDevice rec{devices, 95, QStringLiteral("AI recorder")};
    zt_fake::PopupSpy popups;
    ztGroupData* top = nullptr;
    ztGroupData* group = nullptr;
    ztChannelData* ch[2] = {};

    Recorder()
    {
        ztTreeModel* tree = Model_ServiceLocator::getGroupModel();
        top = devices.addGroup(9500, QStringLiteral("All"));
        top->setTreeItemType(1);
        devices.attach(tree->getRoot(), top);
        group = devices.addGroup(9595, QStringLiteral("AI recorder"));
        group->setTreeItemType(2);
        group->m_bAIAnalysis = true;
        group->m_nOffline = 0; // the recorder is online
        devices.attach(top, group);
        rec.device->m_GroupID = 9595;
        // What the recorder's login information reports.
        rec.device->m_SupportAiCC = true;
        rec.device->m_SupportHeatMap = true;
        rec.device->m_SupportFaceConfig = true;
        rec.device->m_SupportHumanVehicleSearch = true;
        for (int i = 0; i < 2; ++i) {
            ch[i] = devices.addChannel(quint64(9501 + i), rec.device, i, 9595, QStringLiteral("AI camera %1").arg(i + 1));
            ch[i]->setTreeItemType(3);
            devices.attach(group, ch[i]);
        }
    }

    // The requests the recorder logged under a path prefix, with their bodies.
    QList<QPair<QString, QJsonObject>> requests(const std::string& prefix) const
    {
        QList<QPair<QString, QJsonObject>> out;
        for (const zt_devsim::FaceRequest& q : rec.sim->face_api().requests())
            if (q.path.rfind(prefix, 0) == 0)
                out.append({QString::fromStdString(q.path),
                            QJsonDocument::fromJson(QByteArray::fromStdString(q.body)).object()});
        return out;
    }
};

// The view row of a tree node in a tab's tree (through its proxy).
inline QModelIndex viewIndex(ZtTreeView* view, ztItemData* node)
{
    view->expandAll();
    const QModelIndex source = Model_ServiceLocator::getGroupModel()->getModelIndex(node);
    auto* proxy = qobject_cast<QAbstractProxyModel*>(view->model());
    return proxy ? proxy->mapFromSource(source) : source;
}

// Where the style draws the row's check box.
inline QPoint boxCentre(ZtTreeView* view, const QModelIndex& index)
{
    QStyleOptionViewItem opt;
    opt.initFrom(view);
    opt.widget = view;
    opt.rect = view->visualRect(index);
    opt.state |= QStyle::State_Enabled;
    opt.index = index;
    opt.features |= QStyleOptionViewItem::HasCheckIndicator | QStyleOptionViewItem::HasDisplay;
    opt.text = index.data().toString();
    return view->style()->subElementRect(QStyle::SE_ItemViewItemCheckIndicator, &opt, view).center();
}

// A left click in the node's check box of the tab's tree.
inline void clickBox(ZtTreeView* view, ztItemData* node)
{
    const QModelIndex index = viewIndex(view, node);
    ASSERT_TRUE(index.isValid()) << "the node is not shown in the tab's tree";
    view->scrollTo(index);
    QTest::mouseClick(view->viewport(), Qt::LeftButton, Qt::NoModifier, boxCentre(view, index));
}

} // namespace stattest
