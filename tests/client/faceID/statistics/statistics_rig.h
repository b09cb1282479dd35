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

#include "zt_devsim/answer_form.h"
#include "zt_devsim/devsim.h"
#include "zt_devsim/face_api.h"

#include "cxmllanguage.h"
#include "zttimescale.h"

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

// The room's table: one column per form a device answers in, and what a
// road of the statistics tabs must then tell the operator.
struct AnswerColumn {
    zt_devsim::AnswerFormSpec spec;
    const char* name;
};

inline std::vector<AnswerColumn> answerColumns()
{
    std::vector<AnswerColumn> out;
    for (zt_devsim::AnswerForm f : zt_devsim::all_answer_forms()) {
        zt_devsim::AnswerFormSpec spec;
        spec.form = f;
        // Past the HTTP client's time-out of 20 s (scaled, at least 5 s).
        if (f == zt_devsim::AnswerForm::Held)
            spec.hold_ms = int(qMax<qint64>(ZtTimeScale::ms(21000), 5000)) + 2000;
        // Past the device reader's 8 MB.
        if (f == zt_devsim::AnswerForm::Sized)
            spec.bytes = 9u * 1024 * 1024;
        out.push_back({spec, zt_devsim::answer_form_name(f)});
    }
    return out;
}

// Whether the device's answers on path carry a "Result" (the face and the
// human-and-vehicle statistics); the cross-counting and heat-map answers
// say "result" alone.
inline bool answersCarryResult(const std::string& path)
{
    return path.rfind("/API/AI/FaceStatistics/", 0) == 0 || path == "/API/AI/ObjectStatistics/Get";
}

// The text a road says for a form: its refusal text for each refusal (no
// "Result" is the device's success where its answers carry none), the HTTP
// error, the broken-off reply, the time-out, the oversized reply; 0 where
// the device's data is shown.
inline int expectedText(zt_devsim::AnswerForm form, int refusalText, bool carriesResult)
{
    switch (form) {
    case zt_devsim::AnswerForm::NoResult:
        return carriesResult ? refusalText : 0;
    case zt_devsim::AnswerForm::Failed:
    case zt_devsim::AnswerForm::ScalarResult:
    case zt_devsim::AnswerForm::ArrayResult:
        return refusalText;
    case zt_devsim::AnswerForm::Http500:
        return 10555;
    case zt_devsim::AnswerForm::Cut:
        return 1515;
    case zt_devsim::AnswerForm::Held:
        return 1517;
    case zt_devsim::AnswerForm::Sized:
        return 10275;
    default:
        return 0;
    }
}

// Plays one road of a tab against every form: `path` answered in the
// column's form, `start` sets the road going by the tab's own controls,
// `waits`/`stops` count the tab's busy-wait signals, `shown` says whether
// the tab shows a report (and offers its export). Each cell checks the text
// said (and nothing else), what is shown, and that the wait ended.
template <class Start, class Shown>
void playRoad(Recorder& w, const char* road, const std::string& path, int refusalText, const int& waits, const int& stops, Start start, Shown shown)
{
    for (const AnswerColumn& c : answerColumns()) {
        SCOPED_TRACE(std::string(road) + " x " + c.name);
        w.rec.sim->face_api().set_answer_form(path, c.spec);
        w.popups.clear();
        const int waits0 = waits, stops0 = stops;
        start();
        const int text = expectedText(c.spec.form, refusalText, answersCarryResult(path));
        // The texts that name the status or the device, as said.
        QString said = LoadStringFromID(text);
        if (text == 10555)
            said = said.arg(500);
        else if (text == 10275)
            said = said.arg(w.rec.device->m_Name);
        const bool ended = clienttest::waitFor(
            [&] {
                return waits > waits0 && stops - stops0 >= waits - waits0 && (text == 0 ? shown() : w.popups.count() > 0);
            },
            int(qMax<qint64>(ZtTimeScale::ms(21000), 5000)) + 30000);
        EXPECT_TRUE(ended) << "the busy wait did not end (" << waits - waits0 << " started, " << stops - stops0
                           << " ended) or nothing was said";
        // A second copy or a late reply would say more.
        QTest::qWait(300);
        if (text) {
            EXPECT_EQ(w.popups.lastText().toStdString(), said.toStdString());
            EXPECT_EQ(w.popups.count(), 1) << "said: " << w.popups.lastText().toStdString();
            EXPECT_FALSE(shown()) << "a report is shown after the failure";
        } else {
            EXPECT_EQ(w.popups.count(), 0) << "said: " << w.popups.lastText().toStdString();
            EXPECT_TRUE(shown());
        }
        EXPECT_GE(stops - stops0, waits - waits0);
    }
    w.rec.sim->face_api().set_answer_form(path, zt_devsim::AnswerFormSpec());
}

} // namespace stattest
