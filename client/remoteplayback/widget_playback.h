// The remote playback page: the operator checks channels, the calendar marks
// the days their devices hold recordings, a day search lays the segments on
// the time line (one row per window) and the windows of the grid play them.
// Searches run in batches under the page's one wait dialog. GUI thread only.
#pragma once

#include "ztindexobject.h"
#include "widget_playback_downloadrecord_cut.h"

#include <QFrame>
#include <QHash>
#include <QList>
#include <QStringList>
#include <QJsonArray>
#include <QJsonObject>
#include <QModelIndex>
#include <QPair>
#include <QPointer>
#include <QTime>
#include <QVector>

#include <bitset>

class QAction;
class QCheckBox;
class QLabel;
class QLineEdit;
class QRadioButton;
class QStackedWidget;
class QTableView;
class QTimer;
class QToolButton;
class QVBoxLayout;
class devBase;
class SSToolButton;
class WaitingDialog;
class Widget_Playback_Controlbar;
class Widget_Playback_Fisheye;
class ZTTagPlayBackWidget;
class ZTPicPlayBackWidget;
class DeviceIteminfo;
class tagInfoModel;
class Widget_Playback_PlayControl;
class Widget_Playback_SearchConfig;
class Widget_Playback_TimeCtrl;
class Widget_Playback_Video;
class Widget_Playback_Videos;
class Widget_SearchBox;
class ZTVideoScreenLayoutManager;
class ZTVideoScreenLayoutMenu;
class ZtCalendar;
class ZtDateTimeEdit;
class ZTTagdelegate;
class ZtTreeView;
class ZtVolumeWidget;
class ztChannelData;
class ztGroupData;
class ztItemData;
class ztTreeModelProxy;
class QJsonObject;
struct _recfile_info_t;
struct tagDevInfo_;
struct ZTDownload_Cut;

// The user pointer of one record search: it comes back with every answer.
struct PlaybackSearchRecord {
    QObject* page = nullptr;
    qint64 window = -1; // -1: a month search (no window)
    quint64 channel = 0;
    bool ended = false; // its end notice arrived (at most one counts)
    QString name;       // the channel's name, for messages
    QString failure;    // why the search failed; empty: it did not
    QDate month{};      // a month search's month (its first day)
};

class Widget_Playback : public QFrame, public ZtIndexObject
{
    Q_OBJECT
public:
    explicit Widget_Playback(QWidget* parent);
    ~Widget_Playback() override;

    // --- what the main window calls
    void closeVideos();
    void openOrCloseSoundForPageChange(bool stop);
    void stopAllPlayBack(bool clearRows);
    // Stops a smart-search playback (the shell shows another page).
    void updateSmartWidgetSate();
    // Opens a group's channels into free windows (the live tree's playback
    // entry, a group dropped on a window); every group handed is kept in
    // m_openedGroups, in order.
    void openDragDevResp(ztItemData* group);
    QList<ztItemData*> m_openedGroups;
    void openCurDevChannels(const QList<ztChannelData*>& channels);
    // Every stopAllPlayBack call's argument and every channel handed to
    // searchRecFilesByMonth, in order (the shell's and the device object's
    // tests read them).
    QList<bool> m_stopCalls;
    QList<ztChannelData*> m_monthSearches;
    // True while the page's smart search is on (the shell reads it).
    bool m_bSmartSearch = false;

    // --- searches
    bool search(ztChannelData* channel, int windowIndex, bool wholePicture);
    // True when a month search of the channel was started (its end will
    // come); false when it was refused or the channel was unchecked.
    bool searchRecFilesByMonth(ztChannelData* channel);
    void StartWaitForDialg();
    void StopWaitForDialg();
    void notifyForNoAuthority();
    bool compareTheRecFileTime(_recfile_info_t& segment) const;
    static QColor getRecordFileFillColor(quint64 type);
    QList<ztChannelData*> getDevLoginCkChannel() const;
    ztChannelData* getVideoChannel(int windowIndex) const;
    QString getChannelstream(int windowIndex) const;
    QList<ztChannelData*> checkedChannels() const;

    // --- buttons and windows
    void setControlBtnEnable(bool enable);
    void syncPlayBackGroupTree(Widget_Playback_Video* window);
    void devChStateChange(QCheckBox* box);
    Widget_Playback_Video* currentWindow() const;
    const QList<Widget_Playback_Video*>& windows() const { return m_windows; }
    bool anyWindowPlaying() const;
    void setPlayOrPauseState(bool showPause, unsigned state);
    unsigned playState() const { return m_nPlayState; }
    // --- synchronous play
    bool syncMode() const { return m_bSyncPlay; }
    void* syncSession() const { return m_pSyncSession; }
    QTimer* syncClock() const { return m_pSyncTimer; }
    int nextFasterStep() const { return m_nNextFaster; }
    int nextSlowerStep() const { return m_nNextSlower; }
    // The image name the speed button shows now.
    QString speedIconName() const { return m_strSpeedIcon; }
    bool clipMode() const { return m_bClipMode; }
    // The spans the last clip handed to the download by time.
    const QVector<ZTDownload_Cut>& lastCuts() const { return m_lastCuts; }

    // --- layouts
    int currentLayout() const { return m_nCurLayout; }
    int windowLimit() const { return m_nWndLimit; }
    bool isFullScreen_() const { return m_bFullScreen; }

    // Widgets the tests and the other parts reach.
    ZtCalendar* calendar() const { return m_pCalendar; }
    Widget_Playback_TimeCtrl* timeLine() const { return m_pTimeCtrl; }
    Widget_Playback_Videos* grid() const { return m_pVideos; }
    ZtTreeView* recordTree() const { return m_pTreeView; }
    ztTreeModelProxy* recordProxy() const { return m_pProxy; }
    Widget_Playback_SearchConfig* optionPanel() const { return m_pOption; }
    QWidget* optionButton() const;
    Widget_Playback_PlayControl* speedBar() const { return m_pPlayCtrl; }
    Widget_Playback_Fisheye* fisheyePlayer() const { return m_pFisheyePlayer; }
    // --- tags: the device's tag list and the tag playback panel over it
    tagInfoModel* tagModel() const { return m_pTagModel; }
    // Plays the tag of the list's row in the panel, shown once found.
    void openTagPlayback(int row, DeviceIteminfo* device);
    ZTTagPlayBackWidget* tagPanel() const;
    // Keeps a panel's rename or delete, applied to the list when the device
    // reports its success.
    void hostTagChanges(ZTTagPlayBackWidget* panel, DeviceIteminfo* device);
    // The tag page: its tree, span, keyword and table; the device of the
    // last tag search; the renames and deletes still waiting for an answer.
    ZtTreeView* tagTree() const { return m_pTagTreeView; }
    ZtDateTimeEdit* tagStart() const { return m_pDateStart; }
    ZtDateTimeEdit* tagEnd() const { return m_pDateEnd; }
    QLineEdit* tagKeyword() const { return m_pLinekeyword; }
    QTableView* tagTable() const { return m_pTagTable; }
    ZTTagdelegate* tagDelegate() const { return m_pTagDelegate; }
    QRadioButton* tagRadio() const { return m_pRadioTag; }
    int pageMode() const { return m_nPageMode; }
    int pendingTagChanges() const { return m_tagRequests.size(); }
    // --- pictures: the picture tree and calendar, the tile page, the pager
    ZtTreeView* pictureTree() const { return m_pPicTreeView; }
    ZtCalendar* pictureCalendar() const { return m_pPicCalendar; }
    QRadioButton* pictureRadio() const { return m_pRadioImage; }
    ZTPicPlayBackWidget* picturePage() const { return m_pSearchPlayBackPic; }
    QWidget* picturePager() const { return m_pPicPager; }
    QCheckBox* pictureSelectAll() const { return m_SelCheckAll; }
    QLineEdit* picturePageField() const { return m_pEditPage; }
    QLabel* picturePageCount() const { return m_pLabPage; }
    int pictureCurrentPage() const { return m_nPicCurPage; }
    int picturePages() const { return m_nPicPageCount; }
    Widget_Playback_Controlbar* pageControlBar() const { return m_pPageCtrlBar; }
    QTimer* searchTimer() const { return m_pSearchTimer; }
    WaitingDialog* waitDialog() const { return m_pWaitDlg; }
    const QList<QCheckBox*>& channelBoxes() const { return m_chBoxes; }
    ZTVideoScreenLayoutMenu* layoutMenu() const { return m_pLayoutMenu; }
    // --- smart search
    QToolButton* smartSearchTool() const { return smarttoolbtn; }
    SSToolButton* smartClearTool() const { return ClearToolbtn; }
    int savedLayout() const { return m_nSavedLayout; }
    // The month days (channel key, day) of the last month searches.
    const QVector<QPair<quint64, quint32>>& monthDays() const { return m_monthDays; }

public slots:
    void windowBaseMoveRes();
    void searchRecFilesByDay();
    void searchCalendarRecFilesByMonth();
    void searchTimeOut();
    void searchResponseByDrag(ztChannelData* channel, QWidget* window, bool wholePicture);

    // play control (single and synchronous mode)
    void playOrPause();
    void playVideo();
    void pauseVideo(const QString& operation = QStringLiteral("pause"));
    void normalPlayVideo();
    void stopVideo();
    void stopAll();
    void playAll();
    void changePlayPos(QTime time, int window);
    void updateSpeed(unsigned int step);
    void updateSpeedIcon(unsigned char step);
    void showSpeedBar();
    void setVideoWndSpeed(unsigned char step);
    void applySpeedStep(unsigned char step) { setVideoWndSpeed(step); }
    void fasterVideo();
    void slowerVideo();
    int setSyncSpeedOrder(bool faster);
    void onBtnPlaySingleClicked();
    void reverseVideo();
    void onPlaySmartClicked(bool on);
    // smart search
    void OnSmartSearch();
    void SmartSearchOperation();
    void emitSmartPlaySig(bool running) { emit smartPlayBackSig(running); }
    void syncClockTick();
    void openDownloadByFile();
    void clipVideo();
    void resetVideoClipRespone();
    void downloadRecordByTime(QVector<ZTDownload_Cut>& cuts);
    void onBtnSoundClicked();
    // Hands the selected playing window to the one-window player and back.
    void openFisheyePlayer();
    void restoreFromFisheye();
    void setSoundResp(bool on);
    void setVolumeResp(int volume);
    void setSoundButtonOff();

    // layouts
    void SetScreenLayout(int layout);
    void layout1Response() { SetScreenLayout(0); }
    void layoutMenuResponse(int layout);
    void showLayoutMenu();
    void mouseDoubleRes();
    void changeFramPositionRsp(Widget_Playback_Video* dragged, Widget_Playback_Video* target);
    void setDragVideoLayout(int position);
    void FullScreen();
    void curIndexChangedRes(int wndIndex);

    // page behaviour
    void OnBtnShowOrHide();
    void openSearchConfig();
    void FilterOrg();
    void onTreeViewDoubleClicked(const QModelIndex& index);
    void syncCurrentPlaybackVideo(const QModelIndex& index);

    // tags
    void AnalyseTagBackInfo(int index, QJsonObject reply, int status);
    void OperateRes(int row, int operation);
    void AnalyModify(int index, QJsonObject reply, int status) { Q_UNUSED(index) tagAnswered(true, reply, status); }
    void AnalyDelTag(int index, QJsonObject reply, int status) { Q_UNUSED(index) tagAnswered(false, reply, status); }

    // pictures
    void searchImagePlayBackbyMonth();
    void AnalysePicMonth(int index, QJsonObject reply, int status);
    void AnalysePlayBackInfo(int index, QJsonObject reply, int status);
    void AnalyseImageInfo(int index, QJsonObject reply, int status);
    void updatePicPageCountRsp(int total);
    void updatePlayBackPicForPageRsp();
    void OnPicPageBtnClick();
    void exportCheckedPictures();

signals:
    void smartPlayBackSig(bool on);
    void updateSyncSpeed(const QString& text);

protected:
    void customEvent(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void CreateWidget();
    void CreateLayout();
    void InitWindows();
    void CreateConnection();
    // Tag table: fixed widths for the first five columns, the rest shared.
    void applyTagColumnWidths();
    // A press anywhere on the page but on the speed bar's own button hides the bar.
    void closeSpeedBarOnPress(QObject* watched);
    void onDayAnswer(PlaybackSearchRecord* record, const char* data);
    void onMonthAnswer(PlaybackSearchRecord* record, const char* data);
    void freeSearchRecords();
    static QString searchFailureText(const QJsonObject& status);
    bool reportSearchFailures();
    // The clip spans the second clip press downloads; false after a refusal
    // that keeps clip mode on.
    bool clipSpans(QVector<ZTDownload_Cut>& spans);
    bool startMonthSearch(ztChannelData* channel, devBase* facade);
    // Marks the calendar's days that the month searches reported.
    void markMonthDays();
    bool knownRecord(PlaybackSearchRecord* record) const;
    quint64 channelKey(ztChannelData* channel) const;
    void placeLayout(int layout, int startPos);
    void allStoppedCheck();
    void calendarLock(bool playing);
    // Ends the synchronous session (clock, pointer, device session, ladders).
    void endSyncSession();
    // Starts one synchronous session over the handles on window 0's device;
    // a failure stops those windows and closes their sessions.
    bool startSyncSession(const QList<Widget_Playback_Video*>& started);
    void leaveScreenShotModes(bool all);
    void onSyncStatus(const char* data);
    void modeSwitch(int mode);
    void tagAnswered(bool rename, const QJsonObject& reply, int status);
    void createModePages();
    void createPicturePages();
    void InitImageWindows();
    void searchPictures();
    void getPicSearchByAPI(const QString& date, const QString& startTime, const QString& endTime,
                           const QList<int>& channels, long long typeBits, DeviceIteminfo* device);
    void getPlaybackPicImage(int page);
    void fetchPicPage();
    void picPageEntered();
    void InitTagWindows();
    void searchTags();
    void connectTagDevice(DeviceIteminfo* device);
    // Posts a rename (name given) or delete of the tag and keeps the tag
    // with its request.
    void postTagChange(const tagDevInfo_& tag, const QString* newName);
    // The 18 row words a smart day search sends: the selected window's
    // drawing, or the whole picture (also when nothing is drawn).
    QJsonArray smartRegionOfSearch(bool wholePicture) const;

    // members (Part of the page frame)
    int m_nWndLimit = 16;
    QList<Widget_Playback_Video*> m_windows;
    QList<int> m_layoutCounts;
    int m_nPageMode = 0;
    bool m_bSyncPlay = false;
    bool m_bFullScreen = false;
    bool m_bOptionShown = false;
    bool m_bDevLoginLayout = false;
    bool m_bEmbeddedOption = false;
    unsigned m_nPlayState = 0;
    int m_nCurLayout = -1;
    int m_nSavedLayout = 0;
    int m_nSelPos = -1;

    // searches
    int m_nSearchMode = 1;
    int m_nWndCursor = 0;
    int m_nMonthStarted = 0;
    int m_nSearchFinished = 0;
    QList<PlaybackSearchRecord*> m_searchRecords;
    // Records of ended batches: answers may still come for them.
    QList<PlaybackSearchRecord*> m_retiredRecords;
    QVector<QPair<quint64, quint32>> m_monthDays;
    std::bitset<256> m_noRight;
    bool m_bAnyNoRight = false;
    QString m_strSearchStart = QStringLiteral("00:00:00");
    QString m_strSearchEnd = QStringLiteral("23:59:59");
    WaitingDialog* m_pWaitDlg = nullptr;
    QTimer* m_pSearchTimer = nullptr;
    QTimer* m_pSyncTimer = nullptr;
    void* m_pSyncSession = nullptr;
    devBase* m_pSyncDev = nullptr;
    QList<void*> m_syncHandles;
    // The members' own sessions, closed with the synchronous one.
    QList<QPair<devBase*, void*>> m_syncMembers;
    int m_nNextFaster = 6;
    int m_nNextSlower = 4;
    bool m_bSpeedRestart = false;
    bool m_bClipMode = false;
    QVector<ZTDownload_Cut> m_lastCuts;
    QString m_strSpeedIcon = QStringLiteral("playback/faster_nor");

    // widgets
    QWidget* m_pLayoutLeft = nullptr;
    QRadioButton* m_pRadioVideo = nullptr;
    QRadioButton* m_pRadioImage = nullptr;
    QRadioButton* m_pRadioTag = nullptr;
    QStackedWidget* m_ptreestackedwidget = nullptr;
    QLineEdit* m_fiterChannel = nullptr;
    QAction* m_pFilterAction = nullptr;
    QWidget* m_pLeftFrame = nullptr;
    QVBoxLayout* m_pLeftLayout = nullptr;
    QLabel* m_pSearchConfigLab = nullptr;
    SSToolButton* m_pBtnSearchConfig = nullptr;
    SSToolButton* m_pBtnSearch = nullptr;
    QStackedWidget* m_pshowstackedwidget = nullptr;
    QWidget* m_pVideoWidget = nullptr;
    SSToolButton* m_pBtnShow = nullptr;
    QVBoxLayout* m_pLayoutRight = nullptr;
    QStackedWidget* m_pVideosStackedWidget = nullptr;
    QFrame* m_pControlBar = nullptr;
    SSToolButton* m_pBtnDownload = nullptr;
    SSToolButton* m_pBtnPlaySmart = nullptr;
    SSToolButton* m_pBtnClipVideo = nullptr;
    SSToolButton* m_pBtnPlay = nullptr;
    SSToolButton* m_pBtnStop = nullptr;
    SSToolButton* m_pBtnPlayControl = nullptr;
    SSToolButton* m_pBtnReverse = nullptr;
    SSToolButton* m_pBtnSlower = nullptr;
    SSToolButton* m_pBtnFaster = nullptr;
    SSToolButton* m_pBtnPlaySingle = nullptr;
    SSToolButton* m_pBtnSound = nullptr;
    ZtVolumeWidget* m_volWid = nullptr;
    SSToolButton* m_pBtnSmartSearch = nullptr;
    SSToolButton* m_pBtnPlayAll = nullptr;
    SSToolButton* m_pBtnStopAll = nullptr;
    SSToolButton* m_pBtnFisheye = nullptr;
    SSToolButton* m_pBtnLayoutMenu = nullptr;
    SSToolButton* m_pBtnFullScreen = nullptr;
    QToolButton* smarttoolbtn = nullptr;
    SSToolButton* ClearToolbtn = nullptr;
    // The buttons smart-search mode hid, shown again when it ends.
    QList<QWidget*> m_smartHidden;

    ZtTreeView* m_pTreeView = nullptr;
    ztTreeModelProxy* m_pProxy = nullptr;
    Widget_SearchBox* m_pSearchBox = nullptr;
    ZtCalendar* m_pCalendar = nullptr;
    Widget_Playback_Videos* m_pVideos = nullptr;
    Widget_Playback_TimeCtrl* m_pTimeCtrl = nullptr;
    ZTVideoScreenLayoutManager* m_pLayoutManager = nullptr;
    ZTVideoScreenLayoutMenu* m_pLayoutMenu = nullptr;
    Widget_Playback_SearchConfig* m_pOption = nullptr;
    Widget_Playback_PlayControl* m_pPlayCtrl = nullptr;
    // Never bound to a window: it follows the page's sync switch and hides.
    Widget_Playback_Controlbar* m_pPageCtrlBar = nullptr;
    QList<QCheckBox*> m_chBoxes;
    Widget_Playback_Fisheye* m_pFisheyePlayer = nullptr;
    int m_nFisheyeWindow = -1;
    tagInfoModel* m_pTagModel = nullptr;
    QPointer<ZTTagPlayBackWidget> m_pTagPanel;
    QString m_strTagName;
    int m_nTagIndex = -1;
    // A rename or delete on its way: the tag it names and the new name.
    struct PendingTagChange {
        bool rename = false;
        quint64 devId = 0;
        QString channel;
        int label = 0, record = 0, position = -1;
        QString name;
        bool own = false; // posted by the page (else by a tag panel)
    };
    QHash<qint64, PendingTagChange> m_tagRequests;
    QPointer<DeviceIteminfo> m_pTagDev;
    QWidget* m_pTagBack = nullptr;
    QWidget* m_pTagWidget = nullptr;
    QLineEdit* m_TagFilter = nullptr;
    ZtTreeView* m_pTagTreeView = nullptr;
    ztTreeModelProxy* m_pTagProxy = nullptr;
    ZtDateTimeEdit* m_pDateStart = nullptr;
    ZtDateTimeEdit* m_pDateEnd = nullptr;
    QLineEdit* m_pLinekeyword = nullptr;
    QTableView* m_pTagTable = nullptr;
    ZTTagdelegate* m_pTagDelegate = nullptr;

    // picture mode
    QLineEdit* m_PicFilter = nullptr;
    ZtTreeView* m_pPicTreeView = nullptr;
    ztTreeModelProxy* m_pPicProxy = nullptr;
    ZtCalendar* m_pPicCalendar = nullptr;
    QWidget* m_pPicWidget = nullptr;
    ZTPicPlayBackWidget* m_pSearchPlayBackPic = nullptr;
    QWidget* m_pPicPager = nullptr;
    QCheckBox* m_SelCheckAll = nullptr;
    SSToolButton* m_pBtnBackup = nullptr;
    SSToolButton* m_pBtnFirst = nullptr;
    SSToolButton* m_pBtnPrev = nullptr;
    SSToolButton* m_pBtnNext = nullptr;
    SSToolButton* m_pBtnLast = nullptr;
    QLineEdit* m_pEditPage = nullptr;
    QLabel* m_pLabPage = nullptr;
    QPointer<DeviceIteminfo> m_pPicMonthDev;
    QPointer<DeviceIteminfo> m_pPicDev;
    QStringList m_picIds;
    QList<QJsonObject> m_picPageResults;
    int m_nPicExpected = 0;
    int m_nPicPageCount = 0;
    int m_nPicCurPage = 0;
    bool m_bPicCountPending = false;
};
