#include "scenechannelheaderview.h"

#include "cxmllanguage.h"
#include "ztpopmenuwidget.h"

#include <QAction>

sceneChannelHeaderView::sceneChannelHeaderView(Qt::Orientation orientation, QWidget* parent)
    : ztSceneArrowHeader(orientation, parent, {1668, 1670, 1672, 1646, 1673})
{
    enableMenu = new ztPopMenuWidget(this);
    enableAction = new QAction(LoadStringFromID(1670), enableMenu);
    disableAction = new QAction(LoadStringFromID(1671), enableMenu);
    addArrow(1, enableMenu, enableAction, disableAction, [this](int entry) { emit changeEnableStateSig(entry == 0); });
}
