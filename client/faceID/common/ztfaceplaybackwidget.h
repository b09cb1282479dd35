// The small player of one face, attendance or visit event: the host gives a
// channel and a time window (and the event's picture); Play asks the device
// for the window's recordings and plays them in the panel's own video
// widget, with pause, single frame, speed steps, sound and volume, stop and
// a full-screen request the host answers with its own player. It stops
// itself at the file's end, when the device logs out and after the relay's
// time limit. Device results arrive as posted events on the GUI thread.
#pragma once

#include <QDateTime>
#include <QPointer>
#include <QWidget>

#include "ztchanneldata.h" // channel() converts its guarded pointer inline

#include <memory>
#include <vector>

class DeviceIteminfo;
class QFrame;
class QLabel;
class QTimer;
class SSToolButton;
class Widget_Video;
class ZTFacePicWidget;
class ZtVolumeWidget;
class devBase;
class ztChannelData;

class ZTFacePlaybackWidget : public QWidget
{
    Q_OBJECT
public:
    explicit ZTFacePlaybackWidget(QWidget* parent = nullptr);
    ~ZTFacePlaybackWidget() override;

    void setPlaybackParam(ztChannelData* channel, QDateTime begin, QDateTime end, QByteArray picture);
    void setAttendancePlaybackParam(ztChannelData* channel, QDateTime begin, QDateTime end, bool attendance);
    bool isPlaying() const { return m_bPlaying; }
    ztChannelData* channel() const { return m_pChannel; }
    QDateTime begin() const { return m_startTime; }
    QDateTime end() const { return m_endTime; }
    ZTFacePicWidget* picture() const { return m_pWidgetPic; }
    Widget_Video* video() const { return m_pWidgetVideo; }
    ZtVolumeWidget* volume() const { return m_volWid; }
    QLabel* speedLabel() const { return m_pLabSpeed; }
    QTimer* relayTimer() const { return m_pRelayTimer; }
    unsigned speed() const { return m_nSpeed; }
    bool paused() const { return m_bPause; }
    bool singleFrame() const { return m_bSingleFrame; }
    bool soundOn() const { return m_bSoundOn; }

    void openSound();
    void closeSound();
    void setSound(int volume);

    QDateTime m_attendStart;
    QDateTime m_attendEnd;
    void* m_pPlayHandle = nullptr;
    devBase* m_pDev = nullptr;
    bool m_bPlaying = false;

public slots:
    void setVolumeResp(int volume);
    void setSoundResp(bool on);
    void OnSlowBtnClick();
    void OnPlayBtnClick();
    void searchRecFile();
    void OnPauseBtnClick();
    void OnStopBtnClick();
    void OnFastBtnClick();
    void OnSingleBtnClick();
    void OnSoundBtnClick();
    void stopPlayBackStream(qint64 deviceId, qint64 channel);

signals:
    void OnFullScreenReq();
    void openOrCloseSoundSig();

protected:
    void customEvent(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void isAttendancePlayback();
    void pause(const QString& operation);
    void sendSoundState();
    void sendVolume(int volume);
    int setSpeedOrder(unsigned step);
    int sendPlayMode(const QString& operation);
    void speedStep(bool faster);
    void setPlayingLook();
    void setIdleLook();
    void setChannelWindow(ztChannelData* channel, const QDateTime& begin, const QDateTime& end);
    void startRelayLimit();
    void onRelayLimit();
    QByteArray playJson(const QDateTime& begin, const QDateTime& end) const;
    DeviceIteminfo* device() const;

    bool m_bAttendance = false;
    bool m_bRecFound = false;
    unsigned m_nSpeed = 5;
    bool m_bPause = false;
    bool m_bSingleFrame = false;
    bool m_bSoundOn = false;

    ZTFacePicWidget* m_pWidgetPic = nullptr;
    Widget_Video* m_pWidgetVideo = nullptr;
    QFrame* m_pFrameCtrFacePB = nullptr;
    SSToolButton *m_pBtnSlow = nullptr, *m_pBtnPlay = nullptr, *m_pBtnPause = nullptr, *m_pBtnStop = nullptr,
                 *m_pBtnFast = nullptr, *m_pBtnSingle = nullptr, *m_pBtnSound = nullptr, *m_pBtnFullScreen = nullptr;
    QLabel* m_pLabSpeed = nullptr;
    ZtVolumeWidget* m_volWid = nullptr;

    QPointer<ztChannelData> m_pChannel;
    QDateTime m_startTime;
    QDateTime m_endTime;
    QTimer* m_pRelayTimer = nullptr;
    // What a record search carries back to its receiver.
    struct SearchRecord {
        ZTFacePlaybackWidget* panel;
        int kind;
    };
    std::vector<std::unique_ptr<SearchRecord>> m_searchRecords;
    // Devices whose logout is already connected.
    QList<QPointer<DeviceIteminfo>> m_logoutConnected;
};
