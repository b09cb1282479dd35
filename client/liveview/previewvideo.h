// One live video window ("tile"): binds a channel, opens its live stream
// through the device facade with the process-wide main-stream accounting,
// reacts to the stream's status, pauses and resumes with the channel, and
// marks the video with alarm and record icons that the player draws.
//
// The video goes into the render child's native window. The overlay
// callback runs on the player's render thread: it reads only the drawing
// state the GUI thread published (OverlayState, under m_overlayMutex) and
// never touches a widget.
#pragma once

#include "btnstatus.h"
#include "ztlivestate.h"

#include <QPointer>

#include <QDateTime>
#include <QJsonObject>
#include <QList>
#include <QMultiMap>
#include <QPoint>
#include <QRect>
#include <QSize>
#include <QString>
#include <QTime>
#include <QWidget>

#include <mutex>

class DeviceIteminfo;
class PreviewVideoFrame;
class ZTPreview;
class QPixmap;
class QTimer;
class ZTDevParamWrap;
class ZTVideoScreen;
class devBase;
class ztChannelData;

// The render child: the player draws into its native window; Qt paints it
// only while the player does not.
class VideoScreen : public QWidget
{
public:
    explicit VideoScreen(QWidget* parent);
    ~VideoScreen() override;

    QPaintEngine* paintEngine() const override;
    // On: the player paints (no paint engine, WA_PaintOnScreen). Off: the
    // idle fill (and the customer logo until the first stream).
    void setNativeVideo(bool on);
    // The fill colour of the idle surface.
    static QColor idleColour();
    // The native window the player draws into. Its native ancestors (the
    // top-level window first) are created before it, so it is made inside
    // the window that holds it, never as a window of its own on the screen.
    WId nativeView();

    // What an idle tile shows, centred over its fill ("Offline", "No
    // video"); empty for a tile without a channel.
    void setStateText(const QString& text);
    QString stateText() const { return m_stateText; }

    bool m_bNativeVideo = false;
    bool m_bLogoHidden = false;
    bool m_bHasLogo = false;
    QPixmap* m_pLogo = nullptr;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString m_stateText;
};

class PreviewVideo : public QWidget
{
    Q_OBJECT
public:
    PreviewVideo(PreviewVideoFrame* frame, QWidget* parent = nullptr);
    ~PreviewVideo() override;

    void setPreviewChannel(ztChannelData* channel);
    void setPreviewChannelForEMap(ztChannelData* channel);
    void startPreview();
    void stopVideo(bool pause);
    void pausePlayer() { stopVideo(true); }
    void setStreamType(int type);
    void setChStateForStop(bool pause);
    void startPreviewForMap();
    void StopForMap();

    // Overlays.
    void updatePreviewPic(int code, int on);
    void ShowAlarmIConByField();
    void setShowOrHideLogo(bool hide);
    void deleteRecordLogo();
    void close_Volume() { m_bSoundOn = false; }
    // The tools of the tile (the bar, the tile menu and the frame reach them
    // through PreviewVideoTools and the grid's hooks).
    // Manual local recording: starts, or stops when running.
    void record();
    // Local snapshot of the playing picture.
    void capture();
    // Two-way talk with the channel or its device: opens, or closes.
    void openTalk();
    // The fisheye dialog for the channel, modal; this tile pauses meanwhile.
    void openFisheye();
    // The channel video settings dialog (colour, on-screen text, lights),
    // modal.
    void openLightAndRGBSetting();
    // The channel's colour values of page 508, read on the request worker;
    // the answer fills m_colour and emits rgbInfoKnown.
    void queryRgbInfo();
    // The last values read (asking again for the next call); the result is
    // the sharpness.
    int getRgbInfo(uchar& chroma, uchar& brightness, uchar& contrast, uchar& saturation, uchar& sharpness,
                   uchar& colourMode);
    void setRgbInfo() {}
    struct RgbInfo {
        uchar chroma = 0, brightness = 0, contrast = 0, saturation = 0, sharpness = 0, gamma = 0, colourMode = 0,
              displayRule = 0, showDefault = 0;
    } m_colour;
    // Digital zoom by dragging over the picture: enters or leaves.
    void Zoom();
    void drawRectForZoom();
    // 0 full window, 1 picture proportion, 2 4:3, 3 16:9.
    void swtichDisplayScale(int kind);
    // Asks the bound channel's camera for its lens modes; the answer goes
    // to the page. Cancelled by stopgetPTZ.
    void getPTZ(ZTPreview* page);
    // Cancels the running asynchronous lens-mode query.
    void stopgetPTZ();
    // The lens modes of the bound channel: a lens page text of the lens
    // panel, or the three modes set asynchronously (the answer goes to the
    // page's PTZSetCallBack).
    void sendPTZ(const QString& data);
    // A user tag on the device's recording at its current time: asks the
    // device's time, then the tag's name, then posts the tag.
    void AddCustomizedTag();
    void GetCurPreViewTime();
    void ParsePreviewTimeRes(int index, QJsonObject reply, int error, qint64 tag);
    void setPTZ(ZTPreview* page, int focusMode, int powerMode, int tdnaf);

    // Audio of the tile: one tile at a time holds it; opening asks the
    // others to give it up (they keep their wish and take it back later).
    void openSound();
    void closeSound();
    void openOrCloseSound();
    void setSound(bool on);
    void setVolumeResp(int volume);
    int getRemoteVolume() const;
    // The tile wants sound (m_bSound) and holds the audio now (m_bSoundOn).
    bool soundWanted() const { return m_bSound; }
    bool soundHeld() const { return m_bSoundOn; }

    static bool bNormal(int c);
    static bool bRedMotion(int c);
    static bool bRedIo(int c);
    static bool bRedPir(int c);
    static bool bRedSmart(int c);
    // Icon rectangles in tile pixels for a tile of w x h.
    static QRect alarmIconRect(int w, int h);
    // alarm: where the alarm icon went (null when it was not drawn).
    static QRect recordIconRect(int w, int h, const QRect& alarm);
    static QRect vanticIconRect(int slot, int w, int h);
    // The picture index of a Vantic slot and kind (-1: nothing drawn).
    static int vanticPictureIndex(int slot, int kind);
    // The icon index of an alarm code in the general list; -1 for others.
    static int alarmIconIndex(int code);

    // The window grid the tile belongs to (set by the grid), its frame.
    ZTVideoScreen* m_pVideoScreenGrid = nullptr;
    PreviewVideoFrame* frame() const { return m_pFrame; }
    ztChannelData* channel() const { return m_pChannel; }
    VideoScreen* videoScreen() const { return m_pVideoScreen; }
    void* session() const { return m_hPreview; }
    bool isPlaying() const { return m_bPlaying; }
    int streamType() const { return m_nStreamType; }

    // Main streams open in all tiles of the process.
    static int s_mainStreamNum;
    static inline int& m_nOpenTalk = ZTLiveState::tileTalks;
    // Every tile that exists (drops name tiles by address: only these count).
    static const QList<PreviewVideo*>& liveTiles();
    // The two device models of the Vantic edition that always get the main
    // stream (edition data).
    static const char* const kVanticMainModels[2];
    // The model name those are told by (product name, else the name type).
    static QString deviceModel(const ZTDevParamWrap* wrap);

    ztChannelData* m_pChannel = nullptr;
    ztChannelData* m_pLastChannel = nullptr;
    int m_nChannel = 0;
    int m_nFactory = 4;
    int m_nStreamType = 0;
    DeviceIteminfo* m_pDevice = nullptr;
    devBase* m_pDev = nullptr;
    void* m_hPreview = nullptr;
    void* m_hTalk = nullptr;
    void* m_hPtzQuery = nullptr;
    QList<void*> m_picList, m_vanticPicList;
    void* m_curAlarmPic = nullptr;
    QMultiMap<int, qint64> m_alarmMap;
    bool m_bPlaying = false;
    bool m_bSound = false, m_bSoundOn = false, m_bRecording = false, m_bTalk = false, m_bZoom = false,
         m_bDragging = false;
    bool m_bAlarmExpired = false, m_bHideLogo = false, m_bFirstFrame = false;
    // Paused because the main window left the live page; restarted on return.
    bool m_bPausedByPage = false;
    int m_nHddStatus = 0;
    QRect m_RectLastZoom, m_rectZoom, m_rectAlarmPic;
    QPoint m_dragStart, m_dragCur;
    QTime m_lastRelease;
    QString m_strRecordFile, m_strLastPreviewTime;
    QTimer* m_relayTimer = nullptr;
    // The fisheye dialog's buttons, restored at its next opening.
    btnStatus_s m_btnStatus;
    QTimer* m_alarmIconTimer = nullptr;
    QTimer* m_alarmSoundTimer = nullptr;
    // Plays a sound file; tests watch what is played through it.
    static void (*s_playSound)(const QString& file);

signals:
    void videoStatusChanged();
    void rgbInfoKnown();
    void ChNStalkStatusChanged();
    void sendPersonAlarmSound();
    void stopAllPreview();
    void SendActivatePreviewSig();

public slots:
    void stopPreview() { stopVideo(false); }
    void stopStream(qint64 devId, qint64 channel);
    void stopPopStream(qint64 devId, qint64 channel);
    void openSoundSwitchVideo();
    void closeSoundSwitchVideo();
    void videoLostForVideoScreen(bool lost);
    void hddAlaramSlot(int) {}
    void drawHddAlarmPic(int status);
    void resetAlarmTimer();

protected:
    void customEvent(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void closeTalk();
    // Mouse handling of the digital zoom on the render child: true when the
    // event is consumed.
    bool zoomFilter(QEvent* event);
    // What the render thread may read, published by the GUI thread.
    struct OverlayState {
        devBase* dev = nullptr;
        void* session = nullptr;
        bool channel = false;
        bool vantic = false;
        bool zoom = false;
        QRect rectZoom;
        QSize screen, tile;
        QList<void*> pics, vanticPics;
        void* alarmPic = nullptr;
        bool alarmExpired = false, hideLogo = false, firstFrame = false;
        int recordType = 0;
        bool hasStatus = false;
        int motion = 0, smart = 0, recordState = 0, firstDisk = 1;
        bool ioArmed = false, pirArmed = false;
        bool firstVanticModel = false;
        int hddStatus = 0;
    };
    static void overlayCallback(void* context, void* user);
    void drawOverlays();
    void publishOverlay();
    bool mainStreamGranted();
    // Switches the session's audio on through the distributor and listens
    // for the next tile's request to give it up.
    void takeAudio();
    void relayTimeout();
    void alarmIconTimeout();
    void personAlarmSound();
    void playPersonAlarmSound();
    void uploadPictures(bool vantic);
    void connectChannel(ztChannelData* channel, DeviceIteminfo* device);
    void disconnectChannel();
    void failedStart(bool mainGranted);
    // The idle tile's text for its channel's state (none while playing).
    void showIdleState();
    ZTDevParamWrap* wrap() const;
    bool isVanticMainModel() const;
    bool isRelayed() const;
    // A device logout (channel -1: all) that concerns the bound channel.
    bool isLogoutOfMine(qint64 devId, qint64 channel) const;

    PreviewVideoFrame* m_pFrame = nullptr;
    VideoScreen* m_pVideoScreen = nullptr;
    // Guarded: a deleted device takes its channels and capability object
    // with it while a tile may still be bound to them.
    QPointer<ztChannelData> m_pConnectedChannel;
    QPointer<DeviceIteminfo> m_pConnectedDevice;
    QPointer<ZTDevParamWrap> m_pConnectedWrap;
    DeviceIteminfo* m_pPopDevice = nullptr;
    WId m_lastView = 0;
    std::mutex m_overlayMutex;
    OverlayState m_overlay;
};
