// One pane of the local playback grid: plays the local record files of one
// channel as one local playback session of the device facade, shows the
// window number, play time and speed in its title bar, draws its files'
// spans on its row of the time line, and offers pause, speed steps, single
// frame, seeking, sound, clips, snapshots, digital zoom and drag and drop.
// GUI thread only, except the player's draw and status callbacks.
#pragma once

#include "widget_playback_window.h"
#include "ztchanneldata.h"
#include "ztgroupdata.h"
#include "ztlocalrecordfileinfo.h"

#include <QDateTime>
#include <QList>
#include <QPoint>
#include <QRect>

#include <mutex>

#include "ZTPlay.h"

class QLabel;
class QTimer;
class Widget_LocalPlayback_Controlbar;
class Widget_LocalPlayback_TimeCtrl;
class ZtLocalIndexObject;
class repairRecFile;

class Widget_LocalPlayback_Video : public Widget_Playback_Window
{
    Q_OBJECT
public:
    Widget_LocalPlayback_Video(QWidget* parent, ZtLocalIndexObject* index);
    ~Widget_LocalPlayback_Video() override;

    void InitWindows();
    void setTimeControl(Widget_LocalPlayback_TimeCtrl* timeLine) { m_pTimeCtrl = timeLine; }
    ztChannelData* getChannel() const override { return m_pChannel; }
    bool holdsRecords() const override { return m_bHasFiles; }
    void playFromMenu() override { play(false); }
    int getRecFileCount() const { return m_nRecFileCount; }
    QList<ZTLocalRecordFileInfo*> getRecordFileLs() const { return m_recFiles; }
    // The search fills this list (on the main thread, on its 1047).
    QList<ZTLocalRecordFileInfo*>& fileList() { return m_recFiles; }
    void setCurChannel(ztChannelData* channel);
    void setSearchTimeInterval(QDateTime begin, QDateTime end);
    // The day the time line shows this window's parts on.
    QDate searchDay() const { return m_searchBegin.date(); }
    QDateTime searchBegin() const { return m_searchBegin; }
    QDateTime searchEnd() const { return m_searchEnd; }
    void resetRecordFileLs();

    // --- playback
    void play(bool sync);
    void stop() override;
    void stopOpert();
    void clearData();
    int normalPlay();
    void pause(const QString& operation);
    void single();
    int setSpeedOrderEx(bool faster);
    int slower();
    int faster();
    void changeVideoPlayTime(QTime time);
    bool isVaildSeekTime(QTime time) const;
    QDateTime getDevLocalTime() const;
    void* playHandle() const { return m_playHandle; }
    unsigned vendorType() const { return m_devType; }
    static QString speedLabel(int step) { return stepLabel(step); }
    static QString speedOperation(int step) { return stepOperation(step); }
    QString speedText() const;
    QString titleTime() const;

    // --- sound
    void openSound();
    void closeSound();
    int setVolume(int volume);

    // --- clips, snapshots, zoom
    void record();
    void capture();
    void zoom();
    bool zoomMode() const { return m_bZoom; }
    QRect zoomRect() const { return m_zoomRect; }
    QRect selectRect() const { return m_selectRect; }

    // --- selection
    void setSelected(bool select);
    bool isCurrent() const;

    // --- fisheye hand-over
    void openFisheyeMode();
    void setFisheyeModeRecInfo(const QList<ZTLocalRecordFileInfo*>& files);
    void restorePlay();
    int setFisheyeModeRsp(ztFISHEYE_COMB_TYPE_E mode);
    void setFisheyeView(bool on) { m_bFisheyeView = on; }

    Widget_LocalPlayback_Controlbar* controlBar() const { return m_pControlBar; }
    Widget_Video* video() const { return m_pVideo; }

    // The draw callback's look at the zoom state, taken under m_zoomMutex.
    struct ZoomState {
        bool zoom = false;
        QRect select;
        QSize size;
    };
    ZoomState zoomState() const;

    // --- shared with the page and the fisheye window
    int m_slowSpeed = 5;
    int m_fastSpeed = 5;
    int m_playState = 0;
    bool m_bRestartSpeed = false;
    bool m_bPause = false;
    bool m_bHasFiles = false;
    bool m_bFisheyeMouse = false;
    bool m_bSingleFrame = false;
    bool m_bDragSearch = false;
    bool m_bRestoreSound = false;
    QString m_strResumeTime;
    QString m_strSeekTime;

public slots:
    void resetTimeCtrlBarRespone();
    void repairToUISlot();
    void setSyncPlaySpeed(QString label);
    void stopLocalPlayBackStream(quint64 deviceId, qint32 channelNo);
    void SetTitelTime();

signals:
    void openDragDev(ztGroupData* group);
    void curIndexChanged(int wndIndex);
    void updateVideoSound(bool on);
    void updateVideoSpeed(quint8 step);
    void mouseDoubleClickSignal();
    void updateVideoRecord(bool recording);
    void curWndPlayFileEnd();
    void doDragSearchPlay(int wndIndex);
    void dragSearhRequest(ztChannelData* channel, int wndIndex);
    void repairFileFinish();
    void changeFramPosition(Widget_LocalPlayback_Video* moved, Widget_LocalPlayback_Video* target);

protected:
    void customEvent(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    Widget_Playback_Window* liveWindowOf(quintptr address) const override;
    void windowDropped(Widget_Playback_Window* dragged) override;
    void dropEvent(QDropEvent* event) override;
    void enterEvent(QEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    static void drawCallback(void* context, void* user);
    int sendPlayMode(const QString& operation);
    void zoomEvent(QEvent* event);
    void fisheyeEvent(QEvent* event);
    void setZoomRegion(const QRect& region);
    void publishZoom();

    int m_nRecFileCount = 0;
    unsigned m_devType = 0;
    bool m_bZoomDrag = false;
    bool m_bZoom = false;
    bool m_bFisheyeView = false;
    bool m_bRestorePlay = false;
    void* m_playHandle = nullptr;
    QRect m_selectRect;
    QRect m_zoomRect;
    QPoint m_pressPos;
    QPoint m_curPos;
    QString m_strCurTime;
    QString m_strClipPicture;
    QString m_strClipFile;
    QDateTime m_searchEnd;
    QDateTime m_searchBegin;
    QList<ZTLocalRecordFileInfo*> m_recFiles;
    ztChannelData* m_pChannel = nullptr;
    // The manual index row of the running clip (handed to the table at start).
    ZTLocalRecordFileInfo* m_pClipRow = nullptr;
    QPoint m_dragStartPos;
    QTimer* m_pTitleTimer = nullptr;
    ZtLocalIndexObject* m_pIndexObject = nullptr;
    Widget_LocalPlayback_TimeCtrl* m_pTimeCtrl = nullptr;
    repairRecFile* m_pRepair = nullptr;
    Widget_LocalPlayback_Controlbar* m_pControlBar = nullptr;

    mutable std::mutex m_zoomMutex;
    ZoomState m_zoomShared;
};
