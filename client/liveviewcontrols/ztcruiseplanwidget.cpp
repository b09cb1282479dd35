/*
 * Shows the selected tour's steps as tiles, with one more tile for adding a step. m_tiles links
 * each step tile to its step, and OnSelPlanChanged rebuilds them all for another plan. Adding,
 * changing and deleting follow one pattern: refuse while the tour runs, ask in a modal dialog, and
 * write to the table only after consent. The steps belong to the plan; a step deleted here leaves
 * the plan's list before it is freed.
 */
#include "ztcruiseplanwidget.h"

#include "addcruisetaskdialog.h"
#include "cxmllanguage.h"
#include "dialog_base.h"
#include "model_msghelper.h"
#include "model_servicelocator.h"
#include "resfun.h"
#include "widget_confirmbox.h"
#include "ztappsettings.h"
#include "ztcruiseplan.h"
#include "ztcruiseplanlist.h"
#include "ztcruisetaskwidget.h"
#include "ztflowlayout.h"
#include "ztview.h"
#include "ztviewtable.h"

#include <QMouseEvent>

ZTCruisePlanWidget::ZTCruisePlanWidget(QWidget* parent)
    : QFrame(parent)
{
    setObjectName(QStringLiteral("m_pWidgetTask"));
    setFrameShape(QFrame::StyledPanel);
    setFrameShadow(QFrame::Raised);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    m_pFlow = new ZTFlowlayout(this, 22, 18, 18);
    m_pAddTile = new ZTCruiseTaskWidget(ResFun::GetPngResUrlByName(QStringLiteral("cruise/AddPlan"), true), false, this);
    m_pAddTile->setObjectName(QStringLiteral("addTaskTile"));
    m_pAddTile->setWidgetSize(QSize(165, 127), false);
    m_pAddTile->installEventFilter(this);
    m_pFlow->addWidget(m_pAddTile);
    // The tile goes after the click on its own button has been handled.
    connect(this, &ZTCruisePlanWidget::removeTaskWidget, this,
            [](QWidget* tile) {
                tile->setParent(nullptr);
                delete tile;
            },
            Qt::QueuedConnection);
}

int ZTCruisePlanWidget::stepLimit()
{
    ZTAppSettings* s = Model_ServiceLocator::getSettings();
    // Without settings the lower limit applies.
    return s && s->isVanticEdition() ? 64 : 16;
}

QList<ZTCruiseTaskWidget*> ZTCruisePlanWidget::stepTiles() const
{
    QList<ZTCruiseTaskWidget*> out;
    // Walks the layout because it holds the display order. The m_tiles test leaves out the add
    // tile, which has the same type.
    for (int i = 0; i < m_pFlow->count(); ++i)
        if (auto* tile = qobject_cast<ZTCruiseTaskWidget*>(m_pFlow->itemAt(i)->widget()))
            if (m_tiles.contains(tile))
                out << tile;
    return out;
}

void ZTCruisePlanWidget::setAddBtnVisble(bool visible)
{
    m_pAddTile->setVisible(visible);
}

// Adds the tile only and leaves the plan's Views to the caller, since OnSelPlanChanged calls this
// while looping over that list.
ZTCruiseTaskWidget* ZTCruisePlanWidget::appendTile(ZTView* step)
{
    auto* tile = new ZTCruiseTaskWidget(Model_ServiceLocator::getViewPicPathEx(step->ScreenIndex), true, this);
    connect(tile, &ZTCruiseTaskWidget::ModifyOrDelReq, this, &ZTCruisePlanWidget::ModifyOrDelRsp);
    tile->setNameText(step->Name);
    // As large as the add tile.
    tile->setWidgetSize(QSize(165, 127), true);
    tile->installEventFilter(this);
    m_pFlow->addWidget(tile);
    m_tiles.insert(tile, step);
    return tile;
}

void ZTCruisePlanWidget::OnSelPlanChanged(ZTCruisePlan* plan)
{
    // These tiles are deleted at once, not queued as in deleteStep, so this must not run from a
    // tile's own signal.
    for (ZTCruiseTaskWidget* tile : m_tiles.keys()) {
        m_pFlow->removeWidget(tile);
        tile->setParent(nullptr);
        delete tile;
    }
    m_tiles.clear();
    m_pPlan = plan;
    // With no plan selected there is nothing to add a step to, so the add tile goes too.
    if (!plan) {
        m_pAddTile->hide();
        return;
    }
    m_pAddTile->show();
    for (ZTView* step : plan->Views)
        appendTile(step);
}

QStringList ZTCruisePlanWidget::stepNames(ZTCruiseTaskWidget* except) const
{
    QStringList names;
    for (auto it = m_tiles.cbegin(); it != m_tiles.cend(); ++it)
        if (it.key() != except)
            names << it.value()->Name;
    return names;
}

void ZTCruisePlanWidget::addStep()
{
    if (!m_pPlan)
        return;
    // count() includes the add tile. With a limit of 16, fifteen steps make 16 and one more is
    // allowed; sixteen steps make 17 and the next is refused.
    if (m_pFlow->count() > stepLimit()) {
        Msg().warning(LoadStringFromID(554));
        return;
    }
    if (isTourRunning(m_pPlan->ID)) {
        Msg().warning(LoadStringFromID(1305));
        return;
    }
    auto* view = new ZTView;
    view->Time = 10;
    view->ScreenIndex = 1;
    auto* editor = new AddCruiseTaskDialog(view, nullptr);
    editor->setTaskNames(stepNames(nullptr));
    int result = ResultType_Cancel;
    {
        // The block ends the dialog's life before the step given to its editor is stored or
        // deleted; only the result code is kept.
        Dialog_Base dialog(editor, LoadStringFromID(555), nullptr, true, 0);
        dialog.activateWindow();
        dialog.raise();
        result = dialog.exec();
    }
    if (result != ResultType_Done) {
        delete view;
        return;
    }
    // Set before addView, so that the stored row carries its tour's ID.
    view->CruisePlanID = m_pPlan->ID;
    ZTViewTable table;
    if (!table.addView(*view)) {
        delete view;
        return;
    }
    if (!table.addViewChs(*view)) {
        // Takes the step's row out again, so that no step stays stored when its channels could not
        // be.
        table.delView(view->ID);
        delete view;
        return;
    }
    // From here on the step belongs to the plan; on each earlier exit it was deleted.
    appendTile(view);
    m_pPlan->Views.append(view);
}

void ZTCruisePlanWidget::modifyStep(ZTCruiseTaskWidget* tile)
{
    ZTView* step = m_tiles.value(tile);
    if (!m_pPlan || !step)
        return;
    if (isTourRunning(m_pPlan->ID)) {
        Msg().warning(LoadStringFromID(1305));
        return;
    }
    auto* editor = new AddCruiseTaskDialog(step, nullptr);
    // The step's own name is left out, so keeping it is no clash.
    editor->setTaskNames(stepNames(tile));
    int result = ResultType_Cancel;
    {
        Dialog_Base dialog(editor, LoadStringFromID(556), nullptr, true, 0);
        dialog.activateWindow();
        dialog.raise();
        result = dialog.exec();
    }
    if (result != ResultType_Done)
        return;
    ZTViewTable table;
    // The channels are written only if the step's row was. If either write fails, the tile keeps
    // its old picture and name.
    if (!table.modView(*step) || !table.modViewChs(*step))
        return;
    tile->setLabDrawPic(Model_ServiceLocator::getViewPicPathEx(step->ScreenIndex));
    tile->setNameText(step->Name);
}

void ZTCruisePlanWidget::deleteStep(ZTCruiseTaskWidget* tile)
{
    ZTView* step = m_tiles.value(tile);
    if (!m_pPlan || !step)
        return;
    if (isTourRunning(m_pPlan->ID)) {
        Msg().warning(LoadStringFromID(1305));
        return;
    }
    auto* box = new Widget_ConfirmBox(LoadStringFromID(557), nullptr, false, QString());
    int result = ResultType_Cancel;
    {
        Dialog_Base dialog(box, LoadStringFromID(312), nullptr, true, 0);
        dialog.activateWindow();
        result = dialog.exec();
    }
    if (result != ResultType_Confirm)
        return;
    // The plan must drop its pointer before the step is freed at the end. Running backwards keeps
    // the indexes still to be visited valid after a removal.
    for (int i = m_pPlan->Views.size() - 1; i >= 0; --i)
        if (m_pPlan->Views.at(i)->ID == step->ID)
            m_pPlan->Views.removeAt(i);
    ZTViewTable table;
    table.delView(step->ID);
    // Without its entry the tile no longer leads to the step, which is freed before the tile
    // itself.
    m_tiles.remove(tile);
    m_pFlow->removeWidget(tile);
    tile->hide();
    // The request usually comes from this tile's own signal, so the tile is only hidden now and is
    // deleted later from the event loop.
    emit removeTaskWidget(tile);
    delete step;
}

void ZTCruisePlanWidget::ModifyOrDelRsp(bool modify)
{
    // sender() names the tile only while its signal is being delivered, so a plain call to this
    // slot does nothing.
    auto* tile = qobject_cast<ZTCruiseTaskWidget*>(sender());
    if (!tile)
        return;
    if (modify)
        modifyStep(tile);
    else
        deleteStep(tile);
}

bool ZTCruisePlanWidget::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::MouseButtonPress || event->type() == QEvent::MouseButtonDblClick) {
        auto* e = static_cast<QMouseEvent*>(event);
        if (e->button() == Qt::LeftButton) {
            // The add tile reacts to a single press, a step tile to a double click. A double click
            // on the add tile gets past the cast but is not in m_tiles, so it edits nothing.
            if (watched == m_pAddTile && event->type() == QEvent::MouseButtonPress)
                addStep();
            else if (event->type() == QEvent::MouseButtonDblClick)
                if (auto* tile = qobject_cast<ZTCruiseTaskWidget*>(watched))
                    if (m_tiles.contains(tile))
                        modifyStep(tile);
        }
    }
    return QFrame::eventFilter(watched, event);
}
