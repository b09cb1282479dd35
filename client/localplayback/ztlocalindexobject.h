// The local playback page's slot for its current window: the page hands its
// address to every window, and a window that becomes selected writes itself
// into it.
#pragma once

class Widget_LocalPlayback_Video;

class ZtLocalIndexObject
{
public:
    Widget_LocalPlayback_Video* m_pCurVideo = nullptr;
};
