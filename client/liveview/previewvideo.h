// One live video window (least form until the live view is built: its
// frame and bound channel).
#pragma once

#include <QObject>

class PreviewVideoFrame;
class ztChannelData;

class PreviewVideo : public QObject
{
    Q_OBJECT
public:
    PreviewVideo(PreviewVideoFrame* frame, QObject* parent = nullptr) : QObject(parent), m_pFrame(frame) {}

    PreviewVideoFrame* frame() const { return m_pFrame; }
    ztChannelData* channel() const;

private:
    PreviewVideoFrame* m_pFrame = nullptr;
};
