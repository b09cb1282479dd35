#include "widget_localplayback_videos.h"

#include "widget_localplayback_video.h"
#include "ztpopmenuwidget.h"

Widget_LocalPlayback_Videos::Widget_LocalPlayback_Videos(QWidget* parent)
    : Widget_Playback_WindowGrid({"Widget_LocalPlayback_Videos", false, false}, parent)
{
}

Widget_Playback_WindowGrid::Selection Widget_LocalPlayback_Videos::selection() const
{
    Selection s;
    Widget_LocalPlayback_Video* w = m_pSelected;
    if (!w)
        return s;
    s.present = true;
    s.channel = w->getChannel();
    s.usable = s.channel && w->m_bHasFiles;
    s.playing = w->m_bPlaying;
    s.recording = w->m_bRecording;
    return s;
}

void Widget_LocalPlayback_Videos::playSelected(bool play)
{
    if (!m_pSelected)
        return;
    if (play)
        m_pSelected->play(false);
    else
        m_pSelected->stop();
    menu()->hide();
    updateAllBtnState(m_pSelected->m_bPlaying);
    emit onVideoPlayStateChange(play);
}

void Widget_LocalPlayback_Videos::snapshotSelected()
{
    if (m_pSelected)
        m_pSelected->capture();
}

void Widget_LocalPlayback_Videos::recordSelected()
{
    menu()->hide();
    if (!m_pSelected)
        return;
    m_pSelected->record();
    showRecordEntry(m_pSelected->m_bRecording);
}
