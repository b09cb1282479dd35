// One remote playback window: plays one channel's recording over the span a
// day search found, under a title bar with its number, play time and speed.
// It reaches the device only through the facade of the channel's device and
// gets the session's status as posted events. GUI thread only.
#pragma once

#include <QFrame>
#include <QPointer>
#include <QString>
#include <QDateTime>
#include <QTime>
#include <QRect>
#include <QRectF>

#include <mutex>

#include "ZTPlay.h" // ztFISHEYE_COMB_TYPE_E
#include "widget_playback_smartrect.h"
#include "widget_playback_window.h"
#include "ztvideodrawstate.h"

#include <array>

class QLabel;
class QRubberBand;
class QTimer;
class Widget_Playback_Controlbar;
class Widget_Playback_TimeCtrl;
class ZtIndexObject;
class ZTLocalRecordFileInfo;
class devBase;
class ztChannelData;
class ztGroupData;

class Widget_Playback_Video : public Widget_Playback_Window, public SmartRectHost
{
    Q_OBJECT
public:
    Widget_Playback_Video(QWidget* parent, ZtIndexObject* holder);
    ~Widget_Playback_Video() override;

    // --- binding and setup
    void setChannel(ztChannelData* channel);
    ztChannelData* getChannel() const override;
    bool holdsRecords() const override { return m_bRecordsShown; }
    bool pausesRecording() const override { return m_bPaused; }
    void playFromMenu() override { play(); }
    void clearChannel();
    void showVideoCtrlBar(bool shown) { m_bRecordsShown = shown; }
    void setTimeControl(Widget_Playback_TimeCtrl* timeLine);
    void setStartRecoedInfo(const QString& begin, const QString& end, const QString& streamType, quint64 recordType);
    void hideTitleBar();
    // The window's mouse then steers the dewarped view (zoom off); stop()
    // clears the mark.
    void openFisheyeMode();
    // Applies a fisheye display layout to the playing stream.
    void setFisheyeModeRsp(ztFISHEYE_COMB_TYPE_E mode);
    virtual void controlBarEnter(bool shown, int height)
    {
        m_bControlBarShown = shown;
        m_nControlBarHeight = height;
    }
    bool controlBarShown() const { return m_bControlBarShown; }
    Widget_Playback_Controlbar* controlBar() const { return m_pCtrlBar; }
    void changeBtnStatus(int, bool) {}

    // --- selection
    bool isSelectWnd() const;

    // --- playback
    bool play();
    void stop() override;
    void stopTimer();
    void restorePlay();
    void changeVideoPlayTime(QTime t);
    QDateTime getCurRemoteTime() const;
    // The title clock from the session's play time (its own timer does it
    // too; the page's synchronous clock calls it).
    void refreshTitleTime() { SetTitelTime(); }
    QString StringToInt() const;
    void closeWnd();

    // --- play modes
    int normalPlay();
    void pause(const QString& operation);
    int slower();
    int faster();
    int setSpeedOrderEx(bool faster);
    int setSpeedOrder();
    void setVideoSpeed(unsigned char step);
    int single();
    int reverse();

    // --- the control bar's tools
    // A snapshot of the played picture into the capture folder.
    virtual void capture();
    // Starts or stops saving the played stream into a local clip file.
    virtual void record();
    // Digital zoom and region snapshot exclude each other; both need play.
    virtual void videoZoom();
    virtual void videoScreenShot();
    // A tag at the play time: "Tag" at once, or named in the add-tag dialog.
    virtual void AddTagPlayRecord(bool quick);
    // The part of the picture shown while zoomed (fractions; whole: 0,0,1,1).
    QRectF viewArea() const { return m_view; }
    // The zoom area in pixels of the unzoomed picture (null: no zoom).
    QRect zoomArea() const { return m_zoomArea; }
    // The file the last region snapshot was saved to, the size of its grab.
    QString lastRegionShot() const { return m_strRegionShot; }
    QSize lastGrabSize() const { return m_lastGrabSize; }
    QString lastCapture() const { return m_strCapture; }
    QString clipFile() const { return m_strClipFile; }
    QString clipPicture() const { return m_strClipPicture; }
    QTimer* screenShotTimer() const { return m_pShotTimer; }
    // What the player's drawing reads: one snapshot, written on the GUI
    // thread under the lock.
    using DrawState = ZtVideoDrawState::Snapshot;
    DrawState drawState() const { return m_drawState.snapshot(); }
    static void drawCallback(void* context, void* user);
    // Whether the strip may show over the window (records, play, mode).
    bool controlBarWanted() const;

    // --- sound
    void openSound();
    void closeSound();
    void setVolume(int volume);
    int getRemoteVolume() const;

    // The speed label text of a step (empty for normal speed).
    static QString speedText(int step) { return stepLabel(step); }
    // "normal" outside the ladder.
    static QString operationOf(int step)
    {
        const QString op = stepOperation(step);
        return op.isEmpty() ? QStringLiteral("normal") : op;
    }

    // --- smart search: the grid overlay over the picture
    void setSmartSearchEnable(bool on);
    // Lays the overlay over the picture (it is a window of its own).
    void moveSmartWidget();
    // A smart-mode window that plays stops (the page is left).
    void updateSmartWndState();
    // Records on the row and a session: otherwise says why (1389, 1390).
    bool isCanOperateSmartSearch();
    const std::array<quint32, 18>* getSmartRegion() const;
    // 1: the drawn region is cleared.
    void updateSmartWndRect(int kind);
    // A point of the window in the overlay's coordinates.
    void setPaintPos(QPoint& p) const;
    widget_playback_SmartRect* smartOverlay() const { return m_pSmartRect; }
    ztChannelData* channelOfWindow() const override;

    Widget_Video* renderWidget() const { return m_pVideo; }
    QLabel* dateLabel() const { return m_pTimeLabel; }
    QLabel* speedLabel() const { return m_pSpeedLabel; }
    QString beginTime() const { return m_strBegin; }
    QString endTime() const { return m_strEnd; }
    QString streamType() const { return m_strStreamType; }
    quint64 recordType() const { return m_nRecordType; }
    void* playHandle() const { return m_pHandle; }
    QTimer* relayTimer() const { return m_pRelayTimer; }
    bool recordsShown() const { return m_bRecordsShown; }

    // Read by the page and the control bar.
    devBase* m_pDevBase = nullptr;
    int m_nSpeedStep = 5;
    int m_nSlowStep = 5;
    int m_nFastStep = 5;
    int m_nReverseStep = 1;
    int m_nPlayState = 0;
    bool m_bPaused = false;
    bool m_bZoomMode = false;
    bool m_bScreenShotMode = false;
    bool m_bFisheyeMode = false;
    bool m_bSingleMode = false;
    bool m_bAfterNormal = false;
    bool m_bHosted = false;
    bool m_bSoundOnRestore = false;
    bool m_bStoppedWhilePlaying = false;
    bool m_bSmartMode = false;
    QTime m_resumeTime;

public slots:
    void setSelected(bool select = true) override;
    void setSyncPlaySpeed(const QString& text);
    void stopPlayBackStream(qint64 deviceId, qint64 channel);

signals:
    void curIndexChanged(int window);
    void updateVideoSpeed(unsigned int step);
    void updateFisheyeWidgetSpeed(unsigned char step);
    void updateVideoSound(bool on);
    void updateVideoRecord(bool recording);
    void updatePbPlayState();
    void otherClientPbNow();
    void stopRepeatVistorPlaybackSig();
    void mouseDoubleClickSignal();
    void searhRequest(ztChannelData* channel, QWidget* window, bool wholePicture);
    void openDragDev(ztGroupData* group);
    void changeFramPosition(Widget_Playback_Video* dragged, Widget_Playback_Video* target);
    void SendChangeSmartRecordPos(QTime time, int window);
    void SmartPlaySig(bool on);
    void pauseOrStartPreview(bool play);
    void AddTagSig();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void enterEvent(QEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void customEvent(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    Widget_Playback_Window* liveWindowOf(quintptr address) const override;
    void windowDropped(Widget_Playback_Window* dragged) override;
    void moveEvent(QMoveEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private slots:
    void SetTitelTime();
    void relayLimitReached();

private:
    bool reviseSmartRecordPlay(const QDateTime& current, QDateTime& next) const;
    static QDateTime constructRecordFileTime(quint64 packed);
    int sendPlayMode(const QString& operation);
    void announceSpeed(int step);
    void startRelayLimit();

    ZtIndexObject* m_pHolder = nullptr;
    QPointer<ztChannelData> m_pChannel;
    void* m_pHandle = nullptr;
    QString m_strBegin, m_strEnd, m_strStreamType;
    quint64 m_nRecordType = 0;
    bool m_bRecordsShown = false;
    bool m_bTitleShown = true;
    bool m_bMousePressed = false;
    QPoint m_pressPoint;
    bool m_bControlBarShown = false;
    int m_nControlBarHeight = 30;
    QTimer* m_pTitleTimer = nullptr;
    QTimer* m_pRelayTimer = nullptr;
    QPointer<Widget_Playback_TimeCtrl> m_pTimeCtrl;
    Widget_Playback_Controlbar* m_pCtrlBar = nullptr;
    widget_playback_SmartRect* m_pSmartRect = nullptr;
    QString m_strClipFile;

    bool steerFisheye(QEvent* event);
    // Zoom-area and region-snapshot drags over the picture.
    bool zoomEvent(QEvent* event);
    bool ScreenshotEvent(QEvent* event);
    void grabScreenShot();
    void leaveZoom();
    void leaveScreenShot();
    void publishDrawState();
    QDateTime shownPlayTime() const;
    QRectF m_view{0, 0, 1, 1};
    QRect m_drawnRect, m_zoomArea, m_shotRect, m_shotPending;
    QPoint m_zoomPress, m_zoomCurrent, m_shotPress, m_shotCurrent;
    bool m_bShotPressed = false;
    QTimer* m_pShotTimer = nullptr;
    QSize m_lastGrabSize;
    QString m_strRegionShot;
    QString m_strCapture;
    QString m_strClipPicture;
    ZTLocalRecordFileInfo* m_pClipRow = nullptr;
    QPoint m_fisheyePos;
    ZtVideoDrawState m_drawState;

    void pointerEntered();
    void pointerLeft();
    // In smart mode with the overlay shown the mouse draws the region.
    bool smartDrawing() const;
    void placeSmartOverlay();
};
