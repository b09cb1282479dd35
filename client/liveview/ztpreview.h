// The live view page: the side panel (channel tree or, when logged in to one
// device, its channel list; saved views; PTZ), the window grid with its
// layout picker, the tool bar under the grid and the three volume panels.
// The page turns the operator's commands into work on its grid and keeps its
// buttons in step with the selected window. Everything runs on the GUI
// thread.
#pragma once

#include "ztlivestate.h"

#include <QFrame>
#include <QJsonObject>
#include <QList>
#include <QMap>
#include <QModelIndex>
#include <QPointer>
#include <QVector>

class PTZControlWidget;
class PreviewDevList;
class PreviewTree;
class PreviewVideo;
class PreviewVideoFrame;
class QButtonGroup;
class QAction;
class QLabel;
class QLineEdit;
class QListWidgetItem;
class QRadioButton;
class QStackedWidget;
class QTimer;
class QToolButton;
class SSToolButton;
class ZTView;
class previewPTZ;
class previewtreelist;
class ztTreeItem;
struct ViewChInfo;
class ZTVideoScreen;
class ZTVideoScreenLayoutMenu;
class ZTXPComboBox;
class ZtVolumeWidget;
class DeviceIteminfo;
class ztChannelData;
class ztTreeModelProxy;
struct MainViewStatus;

class ZTPreview : public QFrame
{
    Q_OBJECT
public:
    explicit ZTPreview(QWidget* parent);
    ~ZTPreview() override;

    // Stream type chosen on the page (0 main, 1 sub, 2 mobile), read by the
    // grid when it opens channels; whether a whole-device talk is open; on
    // how many live pages each tour plan runs (the tour page locks a plan's
    // steps while any page steps through them).
    static inline int s_streamType = 1;
    static inline bool& s_bOpenDevTalk = ZTLiveState::deviceTalk;
    static inline QMap<qint64, int>& m_allCruiseStrategy = ZTLiveState::tourPages;

    // The window count of every layout index of the page.
    static QVector<int> layoutWindowCounts(bool devLogin, bool variantEdition);

    // --- for the main window ---
    void setWindStick(bool stick);
    bool windStick() const { return m_bWindStick; }
    void closeScreen();
    void doStopAllClicked();
    void openOrCloseSoundForPageChange(bool hidden);
    void openOrClosePreviewForPageChange(bool hidden);
    // Whether the main window has left the page (the last page-change call).
    bool isPageHidden() const { return m_bPageHidden; }
    int getFaceWidgetXPos() const;
    void updataListChnName(const QList<ztChannelData*>& channels);
    void getLastStatus(MainViewStatus& status);
    void restoreLastStatus(MainViewStatus& status);

    // --- reading, for the frame and tests ---
    ZTVideoScreen* videoScreen() const { return m_pVideoScreen; }
    ZTVideoScreenLayoutMenu* layoutMenu() const { return m_pLayoutMenu; }
    QToolButton* layoutButton() const;
    int curLayoutIndex() const { return m_nCurLayout; }
    const QVector<int>& layoutCounts() const { return m_layoutCounts; }
    ztTreeModelProxy* treeProxy() const { return m_pProxy; }
    ztChannelData* selectedChannel() const { return m_pSelectedChannel; }
    bool tourRunning() const { return m_bTourRunning; }
    bool recordLogosHidden() const { return m_bHideRecordLogo; }
    ztTreeItem* openedViewItem() const { return m_pOpenedView; }
    const QJsonObject& lightRecord() const { return m_lightRecord; }
    const QString& usbValue() const { return m_usbValue; }
    bool lightApplyPending() const { return m_bLightRequested || m_bAlarmRequested; }

    // Lights and siren of the selected channel.
    void queryLightParam();
    void analyseLightInfo(QJsonObject reply, int status);
    void setChnHttpInfo(ztChannelData* channel, int index, QJsonObject body);
    void getChnHttpInfo(ztChannelData* channel, int index);
    QJsonObject getCurChninfoObj(ztChannelData* channel);
    void setLightParam(QJsonObject page);

public slots:
    // Grid commands.
    void switchScreenLayout(int index);
    void showLayoutMenu();
    void OnBtnShowOrHide();
    void OnLeftCurWidgetChange();
    void setSoundButtonOff();
    void doOpenAllClicked();
    void doSoundButtonClicked();
    void OnSwitchScaleChange(int index);
    void OnSwitchScreenViewRsp(ZTView* view);
    void syncCurrentVideo(const QModelIndex& index);
    void doCurVideoStatusChanged(PreviewVideoFrame* tile);
    void mainStream(ztChannelData* channel = nullptr);
    void subStream(ztChannelData* channel = nullptr);
    void mobileStream(ztChannelData* channel = nullptr);
    void mainStreamAll();
    void subStreamAll();
    void openAllChannel();
    void closeAllChannel();
    void OnPlayback();
    void OnSwitchBtnClick();
    void OnTimeOut();
    void OnPlanOPRsp(qint64 id, QString name, int op);
    void openViewDbClick(ztTreeItem* item);
    void OnAddViewClicked();

    // HTTP replies of the selected device, its alarm reports, lights and siren.
    void recHttpResp(int index, QJsonObject reply, int status);
    void analysisHttpAlaram(QJsonObject report);
    void onBtnRBLightClicked();
    void OnLightOrBuzzerBtnClick();
    void setLightValueResp(int value);
    void setLightResp(bool on);
    void setAudioAlarmValueResp(int value);
    void setAudioAlarmResp(bool on);
    void OnUpdateFloodLightBtnStaus(QJsonObject report);

    // Device talk, USB port and channel names of a device.
    void openDevTalkForDev(DeviceIteminfo* device);
    void devUSBControl();
    void setUsbJsonRes(bool ok);
    void refreshChannelNames();
    void onTreeDevTalk();
    void onPTZJsonData(QJsonObject reply);
    // The lens panel's answers over the HTTP API and its progress poll.
    void RefreshRespone(QJsonObject reply, int status);
    void AddMinusRespone(QJsonObject reply, int status);
    void KeepFocusRespone(QJsonObject reply, int status);
    void delWithPtzStat(QString tag);
    // The panels' PTZ commands for the selected window's channel.
    void ptzNormalRes(int code, bool start, int speed, QString command);
    void ptzPresetRes(int row, int operation, int dwell, int speed);
    void ptzCruiseRes(int dwell, bool start, int speed);
    void ptzUtcProtocol(int code, QString protocol);
    // The panels' lens-mode changes, through the selected window.
    void setPTZconSlot(QString data);
    void setPTZJsonSlot(int focusMode, int powerMode, int tdnaf);

    // Opening from the panes.
    void OnTreeItemDbClick(const QModelIndex& index);
    void OnChListItemClick(QListWidgetItem* item);
    void OnChListItemDbClick(QListWidgetItem* item);
    void SearchFilter();
    void onChangeScreenLayoutRequest(int windows);
    void onSyncGroupTreeRequest(const QModelIndex& sourceIndex);
    void onSyncChannelReq(int row);
    void onOpenPreviewForDevLogin(int value);

    // Stream, sound, face-strip and record-logo buttons.
    void onStreamButtonClicked(int type);
    void UpdateStreamBtnStatusRsp(bool maximised);
    void onRelayModeStream(bool relay);
    void onUpdata4kStreamType();
    void setVolumeResp(int value);
    void setSoundResp(bool on);
    void onShowFaceClicked();
    void onUpdataStrip(bool hidden);
    void onFaceAlarmShown();
    void onEasyModeClicked();
    void onHideFinished();
    void onStopAllClicked();

public:
    // The lens-mode query's answer, on a network-SDK thread; user is the page.
    static void PTZQueryCallBack(const char* text, int length, void* user);
    // The lens-mode set's answer, on a network-SDK thread; user is the page.
    static void PTZSetCallBack(bool ok, const char* text, int length, void* user);
    // The facade's "operation" text of a PTZ command code, the coaxial menu
    // text of a disc code (empty: none).
    static QString ptzOperationText(int code);
    static QString utcCommandText(int code);
    // Facade PTZ calls posted and not finished yet.
    int ptzPendingCalls() const;
    // The presets set or cleared from this client on a channel.
    struct PresetBook {
        int count = 0;
        QList<int> list;     // preset numbers in the order they were set
        QMap<int, int> dwell; // preset number to dwell seconds
    };
    PresetBook presetBook(qint64 channelId) const { return m_presetBooks.value(channelId); }

signals:
    void ParsePTZJsonData(QJsonObject reply);
    void sendPTZJSonDataRes(bool ok);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void customEvent(QEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void CreateWidget();
    void CreateConnection();
    void CreateLayout();
    void SetStyle();
    void translateLanguage();
    void Init();
    void applyLoginMode();
    void chooseStartStream();
    void stopTour();
    void fillTourBox();
    // The steps of the running plan as the collection holds them now.
    QList<ZTView*> tourSteps() const;
    // Shows the step and waits its dwell time, unless the tour stopped
    // while the grid changed.
    void showTourStep(ZTView* step);
    // The view's channels that still exist, with their stream types taken
    // over, to the window index each goes to.
    QMap<ztChannelData*, qint64> viewChannels(const QMap<qint64, ViewChInfo>& entries) const;
    // The PTZ panels follow the selected channel.
    void configurePtz(PreviewVideo* video, ztChannelData* channel);
    void analyseRange(QJsonObject reply, int status);
    // The selected window's channel when it has a device (and, asked for,
    // the user's PTZ right on it: message 183 otherwise), or null.
    ztChannelData* ptzChannel(bool checkRight);
    void postPtzFacade(DeviceIteminfo* device, ztChannelData* channel, const QJsonObject& request, bool start,
                       bool reportRefusal);
    void holdPtzStop(class httpObj* http, const QString& path, const QJsonObject& body, int index);
    // The device owning the tree's current group node, or null.
    DeviceIteminfo* deviceOfCurrentGroup() const;
    // The channel of the grid's selected tile, or null.
    ztChannelData* selectedTileChannel() const;
    // Asks the operator to confirm switching the siren on.
    bool confirmSiren();
    // Ends the device's whole-device talk.
    void closeDevTalk(DeviceIteminfo* device);
    void postLightData(const QJsonObject& data);
    // One channel's stream type: 0 main, 1 sub, 2 mobile.
    void setChannelStream(ztChannelData* channel, int type, bool checkLimit);
    // The channel of the current tree node (through the proxy), or of the
    // device-login channel list's current row.
    ztChannelData* currentChannel() const;
    class ztItemData* currentGroup() const;
    ztChannelData* listChannel(int row) const;
    void selectShowing(ztChannelData* channel);
    void openOrMaximise(ztChannelData* channel, bool anyGrid);
    void setStrip(SSToolButton* button, const QString& image, int kind = 6);
    bool devLogin() const;
    bool variantEdition() const;
    // Model A / model B of the variant edition (by the capability wrapper's model).
    bool isExemptModel(const DeviceIteminfo* device, int which) const;
    bool isRelayed(const DeviceIteminfo* device) const;

    // Side panel.
    QWidget* m_pLeftWidget = nullptr;
    QRadioButton* m_pBtnGroup = nullptr;
    QRadioButton* m_pBtnView = nullptr;
    QRadioButton* m_pBtnPTZ = nullptr;
    QStackedWidget* m_pStackLeft = nullptr;
    QWidget* m_pWidgetGroup = nullptr;
    PreviewDevList* m_pListCh = nullptr;
    QLineEdit* m_FilterEdit = nullptr;
    PreviewTree* m_pGroupTree = nullptr;
    QWidget* m_pWidgetView = nullptr;
    previewtreelist* m_pListView = nullptr;
    QWidget* m_pWidgetPTZ = nullptr;
    PTZControlWidget* m_pPtzControl = nullptr;
    previewPTZ* m_pPtzNewIPCControl = nullptr;
    QToolButton* m_pBtnShow = nullptr;
    // Stream row and grid.
    QFrame* m_pStreamFrame = nullptr;
    QToolButton* m_pBtnMainStream = nullptr;
    QToolButton* m_pBtnSubStream = nullptr;
    QToolButton* m_pBtnMobileStream = nullptr;
    QButtonGroup* m_pStreamGroup = nullptr;
    QStackedWidget* m_pStackRight = nullptr;
    // Tool bar.
    QFrame* m_pControlBar = nullptr;
    SSToolButton* m_pBtnVolume = nullptr;
    SSToolButton* m_pBtnOpenAll = nullptr;
    SSToolButton* m_pBtnStopAll = nullptr;
    SSToolButton* m_pBtnRBLight = nullptr;
    SSToolButton* m_pBtnLight = nullptr;
    SSToolButton* m_pBtnBuzzer = nullptr;
    SSToolButton* m_pBtnDevTalk = nullptr;
    ZTXPComboBox* m_pComSwitch = nullptr;
    SSToolButton* m_pBtnAutoSwitchScreen = nullptr;
    SSToolButton* m_pBtnPrve = nullptr;
    QLineEdit* m_pEditPage = nullptr;
    QLabel* m_pLabPage = nullptr;
    SSToolButton* m_pBtnNext = nullptr;
    SSToolButton* m_peasyMode = nullptr;
    ZTXPComboBox* m_pComSwitchScale = nullptr;
    SSToolButton* m_pBtnLayout = nullptr;
    SSToolButton* m_pBtnSaveView = nullptr;
    SSToolButton* m_pBtnFullScreen = nullptr;
    QFrame* m_pvolControl = nullptr;
    ZtVolumeWidget* m_volWid = nullptr;
    ZtVolumeWidget* m_LightWid = nullptr;
    ZtVolumeWidget* m_AudioAlarmWid = nullptr;
    QToolButton* m_pShowFace = nullptr;
    QAction* m_pSearchAction = nullptr;

    ZTVideoScreen* m_pVideoScreen = nullptr;
    ZTVideoScreenLayoutMenu* m_pLayoutMenu = nullptr;
    ztTreeModelProxy* m_pProxy = nullptr;
    QTimer* m_pViewTimer = nullptr;

    int m_nCurLayout = 1;
    QVector<int> m_layoutCounts;
    int m_nTourStep = 0;
    bool m_bTourRunning = false;
    // The plan this page's tour runs (-1: none), and a count of its starts
    // and stops: a step that ran the event loop re-arms only its own run.
    qint64 m_tourPlanId = -1;
    quint64 m_tourRun = 0;
    ZTView* m_pCurView = nullptr;
    bool m_bLoginChannelsOpened = false;
    // The device of a device login came online before this page was shown
    // or made: its channels open when it shows.
    bool m_bLoginOpenPending = false;
    bool m_bLightRequested = false;
    bool m_bAlarmRequested = false;
    ztChannelData* m_pSelectedChannel = nullptr;
    PreviewVideo* m_pSelectedVideo = nullptr;
    bool m_bHideRecordLogo = false;
    bool m_bWindStick = false;
    bool m_bPageHidden = false;
    // The volume panel's open mark (shown by the sound button).
    bool m_bVolOpen = false;
    ztTreeItem* m_pOpenedView = nullptr;
    // The device whose HTTP replies and alarm reports the page receives.
    QPointer<DeviceIteminfo> m_pPtzDevice;
    // The last light-state reply of the selected channel, whole.
    QJsonObject m_lightRecord;
    bool m_bLightValue = false;
    bool m_bAlarmValue = false;
    QString m_boardChName;
    // Per channel id (the PTZ commands keep them).
    QMap<qint64, PresetBook> m_presetBooks;
    class PtzRequestQueue* m_pPtzQueue = nullptr;
    // The stops held back while a lens request is outstanding: one per
    // camera, channel and action, the latest of each.
    struct HeldStop {
        QPointer<class httpObj> http;
        QString path;
        QJsonObject body;
        int index = 0;
    };
    QMap<QString, HeldStop> m_heldStops;
    QMap<class httpObj*, QMetaObject::Connection> m_heldStopConnections;
    // "0" or "1": the value of the last USB switch request.
    QString m_usbValue;
};
