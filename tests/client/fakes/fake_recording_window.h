// A remote playback window whose playing state a test sets by hand: the
// control bar's tools only note that they were asked (the real ones need a
// playback stream), and the strip's reports are kept.
#pragma once

#include "widget_playback_video.h"

#include <QStringList>

namespace zt_fake {

class FakeRecordingWindow : public Widget_Playback_Video
{
public:
    explicit FakeRecordingWindow(QWidget* parent = nullptr) : Widget_Playback_Video(parent, nullptr) {}

    void capture() override { calls << QStringLiteral("capture"); }
    void record() override
    {
        calls << QStringLiteral("record");
        m_bRecording = !m_bRecording;
    }
    void videoZoom() override
    {
        calls << QStringLiteral("zoom");
        m_bZoomMode = !m_bZoomMode;
        if (m_bZoomMode)
            m_bScreenShotMode = false;
    }
    void videoScreenShot() override
    {
        calls << QStringLiteral("region");
        m_bScreenShotMode = !m_bScreenShotMode;
        if (m_bScreenShotMode)
            m_bZoomMode = false;
    }
    void AddTagPlayRecord(bool quick) override { calls << (quick ? QStringLiteral("quick tag") : QStringLiteral("named tag")); }
    void controlBarEnter(bool shown, int height) override
    {
        enters << qMakePair(shown, height);
        Widget_Playback_Video::controlBarEnter(shown, height);
    }

    QStringList calls;
    QList<QPair<bool, int>> enters;
};

} // namespace zt_fake
