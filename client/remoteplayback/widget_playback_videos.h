// The grid of the remote playback page's windows: the shared playback grid
// with the remote windows' snapshot and record, the smart mode, and
// the close question (a confirmed close logs the devices out).
#pragma once

#include "widget_playback_windowgrid.h"

class Widget_Playback_Videos : public Widget_Playback_WindowGrid
{
    Q_OBJECT
public:
    explicit Widget_Playback_Videos(QWidget* parent = nullptr);

    void updateAllBtnState(bool playing, bool paused) { setPlayEntries(playing, paused); }
    void updateFisheyeState(bool enable);
    void setCurSmartMode(bool smart) { m_bSmartMode = smart; }

protected:
    void snapshotSelected() override;
    void recordSelected() override;
    void closeEvent(QCloseEvent* event) override;
};
