// The remote playback window under its smart-search overlay, until it is
// built: it keeps its channel and whether it is selected.
#pragma once

#include "widget_playback_smartrect.h"

#include <QWidget>

namespace zt_fake {

class FakePlaybackVideo : public QWidget, public SmartRectHost
{
public:
    explicit FakePlaybackVideo(QWidget* parent = nullptr) : QWidget(parent) {}

    void setSelected(bool selected) override { m_selected = selected; }
    ztChannelData* channelOfWindow() const override { return m_channel; }

    bool selected() const { return m_selected; }
    void setChannel(ztChannelData* channel) { m_channel = channel; }

private:
    bool m_selected = false;
    ztChannelData* m_channel = nullptr;
};

} // namespace zt_fake
