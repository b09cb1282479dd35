// The live page's saved views and tours: opening a saved view, saving the
// grid as one, the tour selector following the plan collection, starting,
// stepping and stopping a tour.
#include "ztpreview.h"

#include "cxmllanguage.h"
#include "dialog_base.h"
#include "model_msghelper.h"
#include "model_servicelocator.h"
#include "previewtreelist.h"
#include "resfun.h"
#include "sstoolbutton.h"
#include "widget_confirmbox.h"
#include "ztchanneldata.h"
#include "ztcruiseplan.h"
#include "ztcruiseplans.h"
#include "zttreeitem.h"
#include "zttreemodel.h"
#include "ztvideoscreen.h"
#include "ztview.h"
#include "zttimescale.h"
#include "ztxpcombobox.h"

#include <QRadioButton>
#include <QStackedWidget>

#include <QTimer>

QMap<ztChannelData*, qint64> ZTPreview::viewChannels(const QMap<qint64, ViewChInfo>& entries) const
{
    ztTreeModel* tree = Model_ServiceLocator::getGroupModel();
    QMap<ztChannelData*, qint64> map;
    for (auto it = entries.constBegin(); it != entries.constEnd(); ++it) {
        ztChannelData* channel = tree ? tree->getChForID(it.value().ChID) : nullptr;
        if (!channel)
            continue;
        channel->m_streamType = qint64(it.value().ViewChStream);
        map[channel] = it.key();
    }
    return map;
}

void ZTPreview::OnSwitchScreenViewRsp(ZTView* view)
{
    m_pVideoScreen->stopAllPreview();
    setSoundButtonOff();
    m_pCurView = view;
    if (!view)
        return;
    const QMap<ztChannelData*, qint64> map = viewChannels(view->Channels);
    switchScreenLayout(view->ScreenIndex);
    m_pVideoScreen->openChannelsForView(map);
}

void ZTPreview::openViewDbClick(ztTreeItem* item)
{
    m_pVideoScreen->stopAllPreview();
    setSoundButtonOff();
    m_pOpenedView = item;
    if (!item)
        return;
    const QMap<ztChannelData*, qint64> map = viewChannels(item->Channels);
    switchScreenLayout(item->ScreenIndex);
    m_pVideoScreen->openChannelsForView(map);
}

void ZTPreview::OnAddViewClicked()
{
    // The tree keeps a node of its own.
    ztTreeItem item;
    item.ScreenIndex = m_nCurLayout;
    QMap<qint64, ViewChInfo> open;
    m_pVideoScreen->getOpenChAndVideoIndex(open);
    item.Channels = open;
    // The view goes into the group chosen in the view list, else into the
    // top-level group: the list comes into sight, so the operator sees
    // where it lands.
    if (!m_pListView->groupChosen()) {
        if (m_pLeftWidget->isHidden())
            OnBtnShowOrHide();
        m_pBtnView->setChecked(true);
        m_pStackLeft->setCurrentWidget(m_pWidgetView);
    }
    m_pListView->addoralter(&item, 2);
}

void ZTPreview::fillTourBox()
{
    m_pComSwitch->clear();
    // Another page may run any of these plans: their marks stay.
    if (ZTCruisePlans* plans = Model_ServiceLocator::getCruisePlans())
        for (ZTCruisePlan* plan : plans->m_CruisePlans) {
            m_pComSwitch->addItem(plan->Name, plan->ID);
            if (!m_allCruiseStrategy.contains(plan->ID))
                m_allCruiseStrategy.insert(plan->ID, 0);
        }
    if (m_pComSwitch->count() == 0)
        m_pComSwitch->addItem(LoadStringFromID(158), qint64(-1));
}

void ZTPreview::OnPlanOPRsp(qint64 id, QString name, int op)
{
    const int at = m_pComSwitch->findData(id);
    if (op == 0) {
        if (m_pComSwitch->count() == 1 && m_pComSwitch->itemData(0).toLongLong() == -1)
            m_pComSwitch->removeItem(0);
        m_pComSwitch->addItem(name, id);
        if (!m_allCruiseStrategy.contains(id))
            m_allCruiseStrategy.insert(id, 0);
    } else if (op == 1) {
        if (at >= 0)
            m_pComSwitch->setItemText(at, name);
    } else {
        if (at >= 0)
            m_pComSwitch->removeItem(at);
        if (m_pComSwitch->count() == 0)
            m_pComSwitch->addItem(LoadStringFromID(158), qint64(-1));
    }
}

void ZTPreview::stopTour()
{
    m_bTourRunning = false;
    ++m_tourRun;
    m_pVideoScreen->SetCuriseStatus(false);
    m_pComSwitch->setEnabled(true);
    m_pViewTimer->stop();
    setStrip(m_pBtnAutoSwitchScreen, QStringLiteral("preview/auto-switch-screen"));
    // Only the mark this page set: another page may run the same plan.
    if (m_tourPlanId != -1) {
        auto it = m_allCruiseStrategy.find(m_tourPlanId);
        if (it != m_allCruiseStrategy.end() && it.value() > 0)
            --it.value();
        m_tourPlanId = -1;
    }
}

QList<ZTView*> ZTPreview::tourSteps() const
{
    ZTCruisePlan* plan = nullptr;
    if (ZTCruisePlans* plans = Model_ServiceLocator::getCruisePlans())
        for (ZTCruisePlan* p : plans->m_CruisePlans)
            if (p->ID == m_tourPlanId)
                plan = p; // the last one of that id
    return plan ? plan->Views : QList<ZTView*>();
}

void ZTPreview::showTourStep(ZTView* step)
{
    // Taken before the grid changes: stopping its tiles runs the event loop,
    // where a stop click ends this run (and frees the plan's steps).
    const int dwell = qMax(1, step->Time);
    const quint64 run = m_tourRun;
    OnSwitchScreenViewRsp(step);
    if (!m_bTourRunning || run != m_tourRun)
        return;
    m_pViewTimer->start(int(ZtTimeScale::ms(dwell * 1000)));
}

void ZTPreview::OnSwitchBtnClick()
{
    if (m_bTourRunning) {
        stopTour();
        return;
    }
    if (m_pVideoScreen->getCurPreviewFastStatus()) {
        Msg().warning(LoadStringFromID(1298));
        return;
    }
    m_bTourRunning = true;
    ++m_tourRun;
    m_pVideoScreen->SetCuriseStatus(true);
    m_pComSwitch->setEnabled(false);
    setStrip(m_pBtnAutoSwitchScreen, QStringLiteral("preview/TourStop"));
    const qint64 planId = m_pComSwitch->currentData().toLongLong();
    if (planId == -1) {
        auto* box = new Widget_ConfirmBox(LoadStringFromID(887), nullptr, false, QString());
        box->hideCancelBtn();
        Dialog_Base dialog(box, LoadStringFromID(312), this, true, 0);
        dialog.exec();
        stopTour();
        return;
    }
    m_tourPlanId = planId;
    ++m_allCruiseStrategy[planId];
    const QList<ZTView*> steps = tourSteps();
    if (steps.isEmpty()) {
        stopTour();
        return;
    }
    m_nTourStep = 0;
    showTourStep(steps.first());
}

void ZTPreview::OnTimeOut()
{
    m_pViewTimer->stop();
    if (!m_bTourRunning)
        return;
    // Read anew at every step: the plan's list is the one the tour page keeps.
    const QList<ZTView*> steps = tourSteps();
    if (steps.isEmpty()) {
        stopTour();
        return;
    }
    ++m_nTourStep;
    if (m_nTourStep >= steps.size())
        m_nTourStep = 0;
    showTourStep(steps.at(m_nTourStep));
}
