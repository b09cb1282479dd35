// One live tile of the alarm video window (alarm mode: a title above the
// video) or of an e-map pop-up: a live window on a channel's sub stream
// with a floating control bar that shows while the mouse is over a tile
// that shows a channel.
#pragma once

#include <QFrame>
#include <QPointer>

class PreviewVideo;
class QLabel;
class QVBoxLayout;
class ZTVideoControlBar;
class alarm_modelitem;
class ztChannelData;

class ZTPreviewVideoForEmap : public QFrame
{
    Q_OBJECT
public:
    ZTPreviewVideoForEmap(ztChannelData* channel, QWidget* parent, bool small, bool alarmMode);
    ~ZTPreviewVideoForEmap() override;

    // Shows the channel (a tile whose window was deleted makes a new one);
    // null only stops the window's stream.
    void setChannel(ztChannelData* channel);
    // Stops the stream and forgets the channel.
    void stopPreview();
    void setAlarmToolTip(alarm_modelitem* alarm);
    // The tooltip text of an alarm.
    static QString alarmToolTip(const alarm_modelitem* alarm);

    ztChannelData* channel() const { return m_channel; }
    PreviewVideo* video() const { return m_video; }
    ZTVideoControlBar* controlBar() const { return m_controlBar; }
    QLabel* title() const { return m_title; }

public slots:
    // The channel's device went away (keepVideo false: the window goes too)
    // or changed.
    void closeChannel(ztChannelData* channel, bool keepVideo = false);

protected:
    void enterEvent(QEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void makeVideo();

    QPointer<ztChannelData> m_channel;
    PreviewVideo* m_video = nullptr;
    QLabel* m_title = nullptr;
    ZTVideoControlBar* m_controlBar = nullptr;
    QVBoxLayout* m_layout = nullptr;
    bool m_bSmall = false;
    bool m_bAlarmMode = false;
};
