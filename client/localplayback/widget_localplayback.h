// The local playback page: the operator checks channels in the channel tree,
// the calendar marks the days with local recordings, a day search gives each
// checked channel a window of the grid and fills it with the channel's index
// rows of that day, and the windows play their files one at a time or all
// together on a common clock. GUI thread only.
#pragma once

#include "ztlocalindexobject.h"
#include "ztlocalrecordfileinfo.h"

#include <QFrame>
#include <QList>
#include <QMap>
#include <QSet>
#include <QModelIndex>
#include <QTime>
#include <QVector>

class QAction;
class QLabel;
class QLineEdit;
class QStackedWidget;
class QTabWidget;
class QTimer;
class QVBoxLayout;
class SSToolButton;
class WaitingDialog;
class Widget_LocalPlayback_Controlbar;
class Widget_LocalPlayback_Fisheye;
class Widget_LocalPlayback_Option;
class Widget_LocalPlayback_TimeCtrl;
class Widget_LocalPlayback_Video;
class Widget_LocalPlayback_Videos;
class Widget_Playback_PlayControl;
class ZTVideoScreenLayoutManager;
class ZTVideoScreenLayoutMenu;
class ZtCalendar;
class ZtTreeView;
class ZTDelTreeView;
class ZtVolumeWidget;
class ztChannelData;
class ztGroupData;
class ztTreeModelProxy;

class Widget_LocalPlayback : public QFrame, public ZtLocalIndexObject
{
    Q_OBJECT
public:
    explicit Widget_LocalPlayback(QWidget* parent);
    ~Widget_LocalPlayback() override;

    // --- what the main window calls
    void openOrCloseVideoForPageChange(bool stop);
    void stopAllPlayBack(bool clearFiles);
    void closeVideos();

    // --- buttons and windows
    void setControlBtnEnable(bool enable);
    void applySound(Widget_LocalPlayback_Video* window);
    Widget_LocalPlayback_Video* currentWindow() const { return m_pCurVideo; }
    Widget_LocalPlayback_Video* getPlaybackWndByIndex(int wndIndex) const;
    const QVector<Widget_LocalPlayback_Video*>& windows() const { return m_windows; }
    bool anyWindowPlaying() const;
    unsigned playState() const { return m_nPlayState; }
    bool syncMode() const { return m_bSyncMode; }
    void* syncSession() const { return m_syncSession; }
    const QVector<void*>& syncSessions() const { return m_syncSessions; }
    int nextFasterStep() const { return m_nFastStep; }
    int nextSlowerStep() const { return m_nSlowStep; }
    void syncPlayBackGroupTree(Widget_LocalPlayback_Video* window);

    // --- layouts
    void SetScreenLayout(int layout);
    void setDragVideoLayout(int position);
    int currentLayout() const { return m_nCurLayout; }
    int windowCount() const { return m_nWndCount; }
    const QVector<int>& layoutCounts() const { return m_layoutCounts; }
    static int lastSelectable(int layout);

    // --- searches
    void searchFileByDay();
    void stopSearchFileByDay();
    void displayNoPermissionChInfo();
    void localPbMonthSearchRespone(ztChannelData* channel, bool checked);
    void setRecordFlags(quint64 mask);
    void StartWaitForDialg();
    QList<ztChannelData*> checkedChannels() const;
    const QMap<quint64, quint64>& dayMasks() const { return m_dayMasks; }
    // One day-search job's rows arrived (on its own list, now on the main thread).
    void dayJobDone(Widget_LocalPlayback_Video* window, QList<ZTLocalRecordFileInfo*>& rows);
    WaitingDialog* waitDialog() const { return m_pWaitDlg; }
    int pendingSearches() const { return m_nSearchPending; }

    // --- widgets the tests and the other parts reach
    ZtCalendar* calendar() const { return m_pCalendar; }
    Widget_LocalPlayback_TimeCtrl* timeLine() const { return m_pTimeCtrl; }
    Widget_LocalPlayback_Videos* grid() const { return m_pVideos; }
    ZtTreeView* channelTree() const { return m_pTreeView; }
    ZTDelTreeView* deletedTree() const { return m_pDelTree; }
    QTabWidget* treeTabs() const { return m_pTab; }
    ztTreeModelProxy* treeProxy() const { return m_pProxy; }
    Widget_LocalPlayback_Option* optionPanel() const { return m_pOption; }
    Widget_Playback_PlayControl* speedBar() const { return m_pPlayCtrl; }
    ZtVolumeWidget* volumeWidget() const { return m_volWid; }
    ZTVideoScreenLayoutMenu* layoutMenu() const { return m_pLayoutMenu; }
    Widget_LocalPlayback_Controlbar* fullScreenBar() const { return m_pCtrlBar; }
    QString speedIcon() const { return m_speedIcon; }
    Widget_LocalPlayback_Fisheye* fisheyeWindow() const { return m_pFisheye; }
    Widget_LocalPlayback_Video* fisheyeSource() const { return m_pFisheyeSource; }

    static void callback(const char* status, void* page);

public slots:
    void playVideo();
    void stopVideo();
    void playOrPause();
    void pauseVideo(const QString& operation);
    void playAllVideo();
    void stopAllVideo();
    void normalPlayVideo();
    void onBtnPlaySingleClicked();
    void fasterVideo();
    void slowerVideo();
    int setSyncSpeedOrder(bool faster);
    void updateSpeed(quint8 step);
    void updateSpeedIcon(quint8 step);
    void onBtnSoundClicked();
    void setSoundResp(bool on);
    void setVolumeResp(int volume);
    void setSoundButtonOff();
    void setPlayOrPauseState(bool playing, unsigned state);
    void onBtnDownloadClicked();
    void openSearchConfig();
    void SearchFilter();
    void syncCurrentPlaybackVideo(const QModelIndex& index);
    void onBtnSearchClicked();
    void searchCalendarRecFilesByMonth();
    void localPbMonthSearchReqslot(ztChannelData* channel, bool checked);
    void openDragDevResp(ztGroupData* group);
    void playDragVideo(int wndIndex);
    void dragSearhRespone(ztChannelData* channel, int wndIndex);
    void FullScreen();
    void mouseDoubleRes();
    void showLayoutMenu();
    void layoutMenuResponse(int layout);
    void curIndexChangedRes(int wndIndex);
    void changeFramPositionRsp(Widget_LocalPlayback_Video* moved, Widget_LocalPlayback_Video* target);
    void changePlayPos(QTime time, int wndIndex);
    void mySlot();
    void switchSyncMode();
    void onBtnFisheyeClicked();
    void quitFisheyeMode();
    void syncClock();

signals:
    void updateSyncSpeed(QString label);
    void resetTimeCtrlBarRequest();
    void mySignal();

protected:
    void customEvent(QEvent* event) override;

private:
    void CreateForm();
    void CreateWidget();
    void CreateLayout();
    void InitWindows();
    void CreateConnection();
    void placeWindows(int layout, int start, int margins);
    void stopWaitDialog();
    int startDaySearches(Widget_LocalPlayback_Video* window, ztChannelData* channel, const QDateTime& from,
                         const QDateTime& to);
    void repairDone();
    void setLocalCheck(ztChannelData* channel, bool on);

    int m_nWndCount = 16;
    int m_nCurLayout = -1;
    int m_nPrevLayout = 0;
    int m_nSearchPending = 0;
    int m_nReplies = 0;
    // The windows whose repair report the day search still awaits.
    QSet<QObject*> m_repairWaiting;
    int m_nFastStep = 6;
    int m_nSlowStep = 4;
    unsigned m_nPlayState = 0;
    bool m_bNormalSpeed = false;
    bool m_bSyncMode = false;
    bool m_bSyncPause = false;
    bool m_bOptionShown = false;
    bool m_bFullScreen = false;
    bool m_bDaySearch = false;
    QString m_strNoRight;
    QVector<int> m_layoutCounts;
    QVector<void*> m_syncSessions;
    void* m_syncSession = nullptr;
    QTimer* m_pClock = nullptr;
    ztTreeModelProxy* m_pProxy = nullptr;
    QList<ZTLocalRecordFileInfo*> m_monthManual;
    QVector<Widget_LocalPlayback_Video*> m_windows;
    QMap<quint64, quint64> m_dayMasks;
    QString m_speedIcon;

    // form
    QFrame* m_pLayoutLeft = nullptr;
    QLineEdit* m_FilterEdit = nullptr;
    QAction* m_pFilterAction = nullptr;
    QFrame* m_pLeftFrame = nullptr;
    QLabel* m_pSearchConfigLab = nullptr;
    QWidget* m_pBtnSearchConfig = nullptr;
    QWidget* m_pBtnSearch = nullptr;
    QVBoxLayout* m_pLayoutRight = nullptr;
    QStackedWidget* m_pVideosStackedWidget = nullptr;
    QFrame* m_pControlBar = nullptr;
    SSToolButton* m_pBtnDownload = nullptr;
    SSToolButton* m_pMode = nullptr;
    SSToolButton* m_pBtnPlay = nullptr;
    SSToolButton* m_pBtnStop = nullptr;
    SSToolButton* m_pBtnPlayControl = nullptr;
    SSToolButton* m_pBtnSlower = nullptr;
    SSToolButton* m_pBtnFaster = nullptr;
    SSToolButton* m_pBtnPlaySingle = nullptr;
    SSToolButton* m_pBtnSound = nullptr;
    SSToolButton* m_pBtnPlayAll = nullptr;
    SSToolButton* m_pBtnStopAll = nullptr;
    SSToolButton* m_pBtnFisheye = nullptr;
    SSToolButton* m_pBtnLayoutMenu = nullptr;
    SSToolButton* m_pBtnFullScreen = nullptr;

    QTabWidget* m_pTab = nullptr;
    ZtCalendar* m_pCalendar = nullptr;
    ZtTreeView* m_pTreeView = nullptr;
    ZTDelTreeView* m_pDelTree = nullptr;
    WaitingDialog* m_pWaitDlg = nullptr;
    ZTVideoScreenLayoutMenu* m_pLayoutMenu = nullptr;
    Widget_LocalPlayback_Videos* m_pVideos = nullptr;
    ZTVideoScreenLayoutManager* m_pLayoutManager = nullptr;
    Widget_LocalPlayback_TimeCtrl* m_pTimeCtrl = nullptr;
    Widget_LocalPlayback_Controlbar* m_pCtrlBar = nullptr;
    Widget_Playback_PlayControl* m_pPlayCtrl = nullptr;
    ZtVolumeWidget* m_volWid = nullptr;
    Widget_LocalPlayback_Option* m_pOption = nullptr;
    Widget_LocalPlayback_Fisheye* m_pFisheye = nullptr;
    Widget_LocalPlayback_Video* m_pFisheyeSource = nullptr;
};
