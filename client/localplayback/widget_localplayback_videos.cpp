/*
 * Passes the grid's snapshot and record requests to the window in m_pSelected; the qobject_cast
 * leaves a null or foreign selection alone, and m_bRecording is read after record() so the entry
 * shows the resulting state.
 */
#include "widget_localplayback_videos.h"

#include "widget_localplayback_video.h"
#include "ztpopmenuwidget.h"

Widget_LocalPlayback_Videos::Widget_LocalPlayback_Videos(QWidget* parent)
    : Widget_Playback_WindowGrid({"Widget_LocalPlayback_Videos", true, false, false}, parent)
{
}

void Widget_LocalPlayback_Videos::snapshotSelected()
{
    if (auto* w = qobject_cast<Widget_LocalPlayback_Video*>(m_pSelected))
        w->capture();
}

void Widget_LocalPlayback_Videos::recordSelected()
{
    menu()->hide();
    auto* w = qobject_cast<Widget_LocalPlayback_Video*>(m_pSelected);
    if (!w)
        return;
    w->record();
    showRecordEntry(w->m_bRecording);
}
