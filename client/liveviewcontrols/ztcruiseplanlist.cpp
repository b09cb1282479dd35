/*
 * Shows the tours as rows and carries the user's edits to the tour collection. m_plans ties each
 * row widget to its plan, and clicks, renaming and deletion all look the plan up there. Rows raise
 * signals and the list acts on them, while its event filter on the rows handles selection, double
 * clicks and the edit button. Renaming checks for a running tour itself; delSelItem does not, so
 * isCruisePreview has to be asked first.
 */
#include "ztcruiseplanlist.h"

#include "cxmllanguage.h"
#include "dialog_base.h"
#include "model_msghelper.h"
#include "model_servicelocator.h"
#include "resfun.h"
#include "sstoolbutton.h"
#include "ztcruiseplan.h"
#include "ztcruiseplans.h"
#include "ztlivestate.h"
#include "ztmodifynamedialog.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>

bool isTourRunning(qint64 planId)
{
    // A plan id without an entry counts as 0, so as not running.
    return ZTLiveState::tourPages.value(planId, 0) > 0;
}

namespace {

// Runs the name dialog; the accepted name, or a null text when cancelled.
QString askPlanName(const QList<QString>& names, const QString& current, int title)
{
    auto* content = new ZTModifyNameDialog(nullptr);
    content->setNameList(names, current);
    Dialog_Base dialog(content, LoadStringFromID(title), nullptr, true, 0);
    dialog.activateWindow();
    dialog.raise();
    // Callers test isNull(), which keeps a cancelled dialog apart from an accepted text.
    if (dialog.exec() != ResultType_Done)
        return QString();
    // Read while the dialog still exists; it is destroyed only after the return value has been
    // made.
    return content->getName();
}

} // namespace

ZTCruisePlanListItem::ZTCruisePlanListItem(const QString& name, QListWidgetItem* item, QWidget* parent, bool isDefault)
    : QWidget(parent)
    , m_pItem(item)
    , m_bDefault(isDefault)
{
    setObjectName(QStringLiteral("ZTCruisePlanListItem"));
    resize(190, 30);
    m_pChkSel = new QCheckBox(this);
    m_pChkSel->setObjectName(QStringLiteral("m_pChkSel"));
    m_pLabSpace = new QLabel(this);
    m_pLabSpace->setObjectName(QStringLiteral("label"));
    m_pLabSpace->setMaximumSize(13, 13);
    m_pLabSpace->setMinimumSize(13, 13);
    m_pLabName = new QLabel(name, this);
    m_pLabName->setObjectName(QStringLiteral("m_pLabName"));
    m_pBtnModify = new SSToolButton(this, false);
    m_pBtnModify->setObjectName(QStringLiteral("m_pBtnModify"));
    m_pBtnModify->setIconSize(QSize(20, 20));
    m_pBtnModify->setBorderImage(ResFun::GetPngResUrlByName(QStringLiteral("Equipmentmanagement/Edit"), true), 3, 20, 6, 0);
    auto* row = new QHBoxLayout(this);
    row->setSpacing(8);
    row->setContentsMargins(12, 0, 8, 0);
    row->addWidget(m_pChkSel);
    row->addWidget(m_pLabSpace);
    row->addWidget(m_pLabName, 1);
    row->addWidget(m_pBtnModify);
    m_pBtnModify->hide();
    // The default tour gets the blank label in place of the check box, so its name is still
    // indented.
    m_pChkSel->setVisible(!isDefault);
    m_pLabSpace->setVisible(isDefault);
    // Sends null instead of the row; ModifyItemRsp then finds the row through sender().
    connect(m_pBtnModify, &QToolButton::clicked, this, [this] { emit modifyItemReq(nullptr); });
    connect(m_pChkSel, &QCheckBox::stateChanged, this, &ZTCruisePlanListItem::stateChangeReq);
}

void ZTCruisePlanListItem::ShowOrHideOpBtn(bool show)
{
    m_pBtnModify->setVisible(show);
}

void ZTCruisePlanListItem::setCheckBoxState(bool checked)
{
    if (!m_bDefault)
        m_pChkSel->setChecked(checked);
}

bool ZTCruisePlanListItem::getCheckBoxState() const
{
    // The default tour never reports as checked, so delSelItem cannot pick it.
    return !m_bDefault && m_pChkSel->isChecked();
}

void ZTCruisePlanListItem::setPlanName(const QString& name)
{
    m_pLabName->setText(name);
}

ZTCruisePlanList::ZTCruisePlanList(QWidget* parent)
    : QListWidget(parent)
{
    setStyleSheet(QStringLiteral("QListWidget{background:#f5f7f8;border:none;}"));
    if (ZTCruisePlans* plans = Model_ServiceLocator::getCruisePlans())
        for (ZTCruisePlan* plan : plans->m_CruisePlans)
            m_plans.insert(addCruisePlanItemSub(plan->Name, plan->bDefault), plan);
}

// The caller must enter the returned row in m_plans. Without an entry the event filter ignores the
// row and ModifyItemRsp finds no plan for it.
ZTCruisePlanListItem* ZTCruisePlanList::addCruisePlanItemSub(const QString& name, bool isDefault)
{
    auto* item = new QListWidgetItem(this);
    // The list takes a row's height from the item's hint, not from the widget set on it.
    item->setSizeHint(QSize(0, 30));
    auto* row = new ZTCruisePlanListItem(name, item, this, isDefault);
    connect(row, &ZTCruisePlanListItem::modifyItemReq, this, &ZTCruisePlanList::ModifyItemRsp);
    connect(row, &ZTCruisePlanListItem::stateChangeReq, this, &ZTCruisePlanList::StateChangeReq);
    row->installEventFilter(this);
    setItemWidget(item, row);
    return row;
}

ZTCruisePlanListItem* ZTCruisePlanList::rowWidget(int r) const
{
    QListWidgetItem* it = item(r);
    return it ? qobject_cast<ZTCruisePlanListItem*>(itemWidget(it)) : nullptr;
}

void ZTCruisePlanList::addCruisePlanItem()
{
    ZTCruisePlans* plans = Model_ServiceLocator::getCruisePlans();
    if (!plans)
        return;
    QList<QString> names;
    for (ZTCruisePlan* p : m_plans)
        names << p->Name;
    const QString name = askPlanName(names, QString(), 553);
    if (name.isNull())
        return;
    auto* plan = new ZTCruisePlan;
    plan->Name = name;
    // The row is added only after the plan is stored, so a failed insert leaves neither a row nor
    // a plan behind. After success the collection owns the plan.
    if (!plans->addPlan(plan)) {
        delete plan;
        return;
    }
    m_plans.insert(addCruisePlanItemSub(name, false), plan);
}

void ZTCruisePlanList::ModifyItemRsp(ZTCruisePlanListItem* row)
{
    // Null when the edit button was clicked; a double click passes the row itself.
    if (!row)
        row = qobject_cast<ZTCruisePlanListItem*>(sender());
    ZTCruisePlan* plan = m_plans.value(row);
    if (!plan)
        return;
    if (isTourRunning(plan->ID)) {
        Msg().warning(LoadStringFromID(1305));
        return;
    }
    QList<QString> names;
    // The tour's own name is left out of the taken names and given to the dialog separately as the
    // current one.
    for (auto it = m_plans.cbegin(); it != m_plans.cend(); ++it)
        if (it.key() != row)
            names << it.value()->Name;
    const QString name = askPlanName(names, plan->Name, 144);
    if (name.isNull() || name == plan->Name)
        return;
    // Set before modPlan, which takes the new name from the plan object.
    plan->Name = name;
    row->setPlanName(name);
    if (ZTCruisePlans* plans = Model_ServiceLocator::getCruisePlans())
        plans->modPlan(plan);
}

void ZTCruisePlanList::selAllPlan(bool checked)
{
    for (ZTCruisePlanListItem* row : m_plans.keys())
        row->setCheckBoxState(checked);
}

bool ZTCruisePlanList::isCruisePreview()
{
    // True means that no checked tour is running, which also holds when none is checked. The first
    // hit ends the search, so the message appears once.
    for (auto it = m_plans.cbegin(); it != m_plans.cend(); ++it)
        if (it.key()->getCheckBoxState() && isTourRunning(it.value()->ID)) {
            Msg().warning(LoadStringFromID(1305));
            return false;
        }
    return true;
}

void ZTCruisePlanList::delSelItem()
{
    ZTCruisePlans* plans = Model_ServiceLocator::getCruisePlans();
    // keys() returns a copy, so entries can be taken out of the map during the loop.
    for (ZTCruisePlanListItem* row : m_plans.keys()) {
        if (!row->getCheckBoxState())
            continue;
        // Once out of the map, the row gets no more handling from the event filter. The plan
        // object outlives delPlan, which moves it to the collection's deleted list.
        ZTCruisePlan* plan = m_plans.take(row);
        if (plans)
            plans->delPlan(plan->ID);
        // takeItem() hands the item over to the caller, which has to delete it.
        delete takeItem(indexFromItem(row->listItem()).row());
    }
}

ZTCruisePlan* ZTCruisePlanList::getPlanForItem() const
{
    QListWidgetItem* it = currentItem();
    auto* row = it ? qobject_cast<ZTCruisePlanListItem*>(itemWidget(it)) : nullptr;
    // Without a current item the row is null, has no entry, and the result is null.
    return m_plans.value(row);
}

bool ZTCruisePlanList::eventFilter(QObject* watched, QEvent* event)
{
    auto* row = qobject_cast<ZTCruisePlanListItem*>(watched);
    if (row && m_plans.contains(row)) {
        switch (event->type()) {
        case QEvent::MouseButtonPress: {
            auto* e = static_cast<QMouseEvent*>(event);
            if (e->button() == Qt::LeftButton) {
                // itemAt() expects viewport coordinates, hence the way through the global
                // position. The current item is set before the signal, so a receiver that calls
                // getPlanForItem() gets the pressed tour.
                setCurrentItem(itemAt(viewport()->mapFromGlobal(e->globalPos())));
                emit switchCruisePlan(m_plans.value(row));
            }
            break;
        }
        case QEvent::MouseButtonDblClick:
            // The first press of a double click has already selected the tour and announced it.
            if (static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton)
                ModifyItemRsp(row);
            break;
        case QEvent::Enter: row->ShowOrHideOpBtn(true); break;
        case QEvent::Leave: row->ShowOrHideOpBtn(false); break;
        default: break;
        }
    }
    return QListWidget::eventFilter(watched, event);
}
