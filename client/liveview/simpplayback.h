// The compact instant-replay player of a live window: plays the last
// minutes of a channel's recording in the window's place. The remote
// playback pages provide it; until they do, no maker is installed and the
// live windows offer no instant replay.
#pragma once

#include <QDateTime>
#include <QWidget>

class PreviewVideoFrame;
class ztChannelData;

class simpPlayback : public QWidget
{
    Q_OBJECT
public:
    using QWidget::QWidget;

    virtual void startSearch(PreviewVideoFrame* frame, ztChannelData* channel, const QDateTime& begin,
                             const QDateTime& end) = 0;
    virtual void stopPlayback() = 0;
    virtual bool isPlaying() const = 0;

    // Makes the player for a frame; null while no playback page provides one.
    static simpPlayback* (*s_make)(QWidget* parent);

signals:
    // The user ends the replay: the window returns to live video.
    void restorePreviewSig();
};
