// The group table's header: the titles, all groups on or off from the switch
// column's arrow, and all groups' counted type from the type column's arrow.
#pragma once

#include "ztscenearrowheader.h"

class sceneGroupHeaderView : public ztSceneArrowHeader
{
    Q_OBJECT
public:
    sceneGroupHeaderView(Qt::Orientation orientation, QWidget* parent);

    ztPopMenuWidget* enableMenu = nullptr;
    ztPopMenuWidget* typeMenu = nullptr;
    QAction* enableAction = nullptr;
    QAction* disableAction = nullptr;
    QAction* personAction = nullptr;
    QAction* vehicleAction = nullptr;

signals:
    void changeEnableStateSig(bool on);
    void changeTypeSig(QString type);
};
