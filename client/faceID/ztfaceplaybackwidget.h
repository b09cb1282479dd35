// The event playback panel of the face search page (least form until the
// picture actions are built: it shows the still picture of the event and
// never plays; its buttons stay disabled).
#pragma once

#include <QDateTime>
#include <QPointer>
#include <QWidget>

class DeviceIteminfo;
class QPushButton;
class ZTFacePicWidget;
class ztChannelData;

class ZTFacePlaybackWidget : public QWidget
{
    Q_OBJECT
public:
    explicit ZTFacePlaybackWidget(QWidget* parent = nullptr);

    void setPlaybackParam(ztChannelData* channel, QDateTime begin, QDateTime end, QByteArray picture);
    bool isPlaying() const { return m_bPlaying; }
    ztChannelData* channel() const { return m_pChannel; }
    QDateTime begin() const { return m_begin; }
    QDateTime end() const { return m_end; }
    ZTFacePicWidget* picture() const { return m_pPic; }

    // Set from a successful start of the panel's playback until it stops.
    bool m_bPlaying = false;

public slots:
    void OnStopBtnClick();

signals:
    void OnFullScreenReq();

private:
    ZTFacePicWidget* m_pPic = nullptr;
    QPushButton* m_pBtnPlay = nullptr;
    QPushButton* m_pBtnFull = nullptr;
    ztChannelData* m_pChannel = nullptr;
    QDateTime m_begin, m_end;
};
