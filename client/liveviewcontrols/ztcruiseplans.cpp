/*
 * Holds the tours in memory and writes each addition, renaming and deletion to the tables before
 * announcing it through planOPReq. The collection owns the plans and their steps, and deleted
 * plans are kept so that pointers held elsewhere stay valid.
 */
#include "ztcruiseplans.h"

#include "cxmllanguage.h"
#include "ztcruiseplan.h"
#include "ztcruiseplantable.h"
#include "ztview.h"
#include "ztviewtable.h"

// Appends without clearing Views, so a second call on the same plan would list every step twice.
void ZTCruisePlan::getViewsForID()
{
    ZTViewTable table;
    QList<ZTView*> rows;
    table.getViewsEx(rows, ID);
    for (ZTView* row : rows) {
        auto* view = new ZTView(*row);
        table.getViewChs(view->Channels, view->ID);
        Views.append(view);
        delete row;
    }
}

ZTCruisePlans::ZTCruisePlans(QObject* parent)
    : QObject(parent)
{
    ZTCruisePlanTable table;
    QList<ZTCruisePlan*> loaded;
    table.getCruisePlans(loaded);
    if (loaded.isEmpty()) {
        auto* plan = new ZTCruisePlan;
        plan->bDefault = true;
        plan->Name = LoadStringFromID(274) + QLatin1Char('0');
        if (!addPlan(plan))
            delete plan;
        return;
    }
    for (ZTCruisePlan* row : loaded) {
        auto* plan = new ZTCruisePlan(*row);
        plan->getViewsForID();
        // Listed directly, not through addPlan, which would store the plan again and announce it.
        m_CruisePlans.append(plan);
        delete row;
    }
}

ZTCruisePlans::~ZTCruisePlans()
{
    // A plan's steps belong to the plan's one listed object.
    for (ZTCruisePlan* plan : m_CruisePlans + m_deleted) {
        qDeleteAll(plan->Views);
        delete plan;
    }
}

bool ZTCruisePlans::addPlan(ZTCruisePlan* plan)
{
    if (!plan)
        return false;
    ZTCruisePlanTable table;
    // An ID of 0 means not stored, so success also requires that the insert set a positive one.
    if (!table.addCruisePlan(*plan) || plan->ID <= 0)
        return false;
    m_CruisePlans.append(plan);
    emit planOPReq(plan->ID, plan->Name, 0);
    return true;
}

bool ZTCruisePlans::modPlan(ZTCruisePlan* plan)
{
    if (!plan)
        return false;
    ZTCruisePlanTable table;
    const bool ok = table.modCruisePlan(*plan);
    emit planOPReq(plan->ID, plan->Name, 1);
    return ok;
}

void ZTCruisePlans::delPlan(qint64 id)
{
    ZTCruisePlanTable plans;
    plans.delCruisePlan(id);
    ZTViewTable views;
    views.delViewEx(id);
    // Announced while the plan is still listed, so a directly connected slot can look it up by its
    // ID.
    emit planOPReq(id, QString(), 2);
    // Runs backwards so that takeAt() does not shift entries still to be visited.
    for (int i = m_CruisePlans.size() - 1; i >= 0; --i)
        if (m_CruisePlans.at(i)->ID == id)
            m_deleted.append(m_CruisePlans.takeAt(i));
}
