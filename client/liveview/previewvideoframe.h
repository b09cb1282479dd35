// The frame of one live window (least form until the live view is built:
// the channel it shows and stopping it).
#pragma once

#include <QObject>

class ztChannelData;

class PreviewVideoFrame : public QObject
{
    Q_OBJECT
public:
    explicit PreviewVideoFrame(QObject* parent = nullptr) : QObject(parent) {}

    // Stops the live video and writes the operation log of a stopped live
    // view; with forget the frame also forgets its channel.
    void stopPreview(bool forget);
    bool isPreviewing() const { return m_bPreviewing; }

    ztChannelData* m_pChannel = nullptr;
    bool m_bPreviewing = false;
};
