// The grid of the local playback page's windows: the shared playback grid
// with the local windows' snapshot and record; the close passes on.
#pragma once

#include "widget_playback_windowgrid.h"

class Widget_LocalPlayback_Videos : public Widget_Playback_WindowGrid
{
    Q_OBJECT
public:
    explicit Widget_LocalPlayback_Videos(QWidget* parent = nullptr);

    void updateAllBtnState(bool playing) { setPlayEntries(playing, false); }

protected:
    void snapshotSelected() override;
    void recordSelected() override;
};
