// The grid of the local playback page's windows: the shared playback grid
// with the local windows' play, snapshot and record; the close passes on.
#pragma once

#include "widget_playback_windowgrid.h"

#include <QPointer>

class Widget_LocalPlayback_Video;

class Widget_LocalPlayback_Videos : public Widget_Playback_WindowGrid
{
    Q_OBJECT
public:
    explicit Widget_LocalPlayback_Videos(QWidget* parent = nullptr);

    void updateAllBtnState(bool playing) { setPlayEntries(playing, playing); }
    void setCurSelWnd(Widget_LocalPlayback_Video* window) { m_pSelected = window; }

protected:
    Selection selection() const override;
    void playSelected(bool play) override;
    void snapshotSelected() override;
    void recordSelected() override;

private:
    QPointer<Widget_LocalPlayback_Video> m_pSelected;
};
