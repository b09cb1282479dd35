// The channel table's header: the titles, and all channels' own counting
// on or off from the switch column's arrow.
#pragma once

#include "ztscenearrowheader.h"

class sceneChannelHeaderView : public ztSceneArrowHeader
{
    Q_OBJECT
public:
    sceneChannelHeaderView(Qt::Orientation orientation, QWidget* parent);

    ztPopMenuWidget* enableMenu = nullptr;
    QAction* enableAction = nullptr;
    QAction* disableAction = nullptr;

signals:
    void changeEnableStateSig(bool on);
};
