// The grid of the remote playback page's windows: the shared playback grid
// with the remote windows' play, snapshot and record, the smart mode, and
// the close question (a confirmed close logs the devices out).
#pragma once

#include "widget_playback_windowgrid.h"

#include <QPointer>

class Widget_Playback_Video;

class Widget_Playback_Videos : public Widget_Playback_WindowGrid
{
    Q_OBJECT
public:
    explicit Widget_Playback_Videos(QWidget* parent = nullptr);

    void updateAllBtnState(bool playing, bool paused) { setPlayEntries(playing, !paused); }
    void updateFisheyeState(bool enable);
    void setCurSmartMode(bool smart) { m_bSmartMode = smart; }
    void setCurSelWnd(Widget_Playback_Video* window) { m_pSelected = window; }

protected:
    Selection selection() const override;
    void playSelected(bool play) override;
    void snapshotSelected() override;
    void recordSelected() override;
    void closeEvent(QCloseEvent* event) override;

private:
    QPointer<Widget_Playback_Video> m_pSelected;
};
