#include "scenegroupheaderview.h"

#include "cxmllanguage.h"
#include "ztpopmenuwidget.h"

#include <QAction>

sceneGroupHeaderView::sceneGroupHeaderView(Qt::Orientation orientation, QWidget* parent)
    : ztSceneArrowHeader(orientation, parent, {1648, 1674, 1670, 1672, 267, 77, 1629, 1673})
{
    enableMenu = new ztPopMenuWidget(this);
    typeMenu = new ztPopMenuWidget(this);
    enableAction = new QAction(LoadStringFromID(1670), enableMenu);
    disableAction = new QAction(LoadStringFromID(1671), enableMenu);
    personAction = new QAction(LoadStringFromID(1661), typeMenu);
    vehicleAction = new QAction(LoadStringFromID(1007), typeMenu);
    addArrow(2, enableMenu, enableAction, disableAction, [this](int entry) { emit changeEnableStateSig(entry == 0); });
    addArrow(6, typeMenu, personAction, vehicleAction,
             [this](int entry) { emit changeTypeSig(entry == 0 ? QStringLiteral("Person") : QStringLiteral("Vehicle")); });
}
