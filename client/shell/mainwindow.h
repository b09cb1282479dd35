// The one top-level window of the client: a page window (ZTWindBase) that
// also holds the alarm dock along its bottom edge, the start page of its
// login mode (the home page, or the fixed pages of the one device of device
// login), the page factory, the local record player, the two pictures live
// windows show while a stream loads, and the wait for the services behind
// the start splash.
//
// Closing asks for confirmation in account-login mode and then shuts
// everything down in order behind the close screen; in device-login mode it
// closes at once. The destructor releases the SDKs and starts the two exit
// scripts.
#pragma once

#include "ztwindbase.h"

#include <QBuffer>
#include <QDateTime>
#include <QElapsedTimer>
#include <QList>
#include <QMap>
#include <QPointer>

#include "ztcloseflash.h"

class Dialog_Base;
class DeviceIteminfo;
class QBuffer;
class QEventLoop;
class Widget_Config;
class Widget_Playback;
class Widget_StatusBar;
class ZTHomepage;
class ZTPreview;
class ZtDockWidget;
class alarm_widget;
class repairRecFile;
class ztChannelData;
class ztWebPage;

class MainWindow : public ZTWindBase
{
    Q_OBJECT
public:
    explicit MainWindow(QWidget* parent = nullptr);
    ~MainWindow() override;

    // --- page factory ---
    // The first open page with that object name: this window's stack first,
    // then every page the factory opened; null when none.
    QWidget* isPageExist(const QString& name);
    // Names the page and adds it as a tab of the window that is its parent.
    static void openPage(QWidget* page, const QString& name, const QString& icon, const QString& iconOn,
                         const QString& title);
    const QMap<int, QString>& pageNames() const { return m_pageNames; }

    // Runs the event loop until the services are ready and more than 4000 ms
    // have passed, or until 600000 ms have passed (both shortened by
    // ZT_TIME_SCALE).
    void WaitForSplashsreen();
    bool getServiceState() const { return m_bServicesReady; }
    void setServiceState(bool ready) { m_bServicesReady = ready; }
    void onShowctrl();
    void showMaxReq();
    void SetListViewChannelName(const QList<ztChannelData*>& channels);
    // The BMP a live window hands the player while its stream loads.
    QBuffer* getImage(int which);
    static void openVideo(const QString& file);
    static void OpenLocalPlayer();

    // The live pages' windows and grids, kept in the status file across
    // runs (account-login mode only).
    void restoreWindowsStatus();
    void saveWindowsStatus();
    // Where a detached window saved at that rectangle comes back, and
    // whether it comes back maximised.
    static QRect restoredGeometry(const QRect& saved, const QList<QRect>& screens, const QRect& defaultScreen,
                                  bool fullScreen, bool* maximise);

    void selPage(QWidget* page, int index) override;
    bool isCtrBarShow(int top, int x, int height) override;
    void InitWindows() override;
    void CreateWidget() override;
    void CreateConnection() override;
    void CreateLayout() override;
    void SetStyle() override {}
    void translateLanguage(bool) override {}

    ZtCloseFlash* closeFlash() const { return m_pCloseFlash; }
    ZTHomepage* homePage() const { return m_pHomePage; }
    ZtDockWidget* alarmDock() const { return m_pDock; }
    Widget_StatusBar* statusBar() const { return m_pStatusBar; }
    alarm_widget* alarmPanel() const { return m_pAlarmWidget; }
    ZTPreview* livePage() const { return m_pPreview; }
    Widget_Playback* playbackPage() const { return m_pPlayback; }
    Widget_Config* settingsPage() const { return m_pConfig; }
    ztWebPage* webPage() const { return m_pWebPage; }
    repairRecFile* recordRepairer() const { return m_pRepair; }
    bool isScreenLocked() const { return m_bLocked; }
    QSize webPageSize() const { return QSize(m_nWebWidth, m_nWebHeight); }
    QString lastP2PStatus() const { return m_lastP2PStatus; }

    static Dialog_Base* m_LocalVideoPlay;
    static bool s_bOpenPreview;

signals:
    void HideIoAlarm();
    void HidePirAlarm();
    void WebPageSizeChange(int width, int height);

public slots:
    void openSubWindow(int kind, bool preferMain);
    void openSubWindow(int kind);
    void quickOpenAISearch(DeviceIteminfo* device);
    void quickOpenAIConfig(DeviceIteminfo* device);
    void btnAlarmClicked();
    void setAlarmPos();
    void btnHideClicked(bool collapse);
    void btnMaxClicked();
    void btnClearClicked();
    void btnAlarmSoundClicked(bool on);
    void btnAlarmPopupClicked(bool on);
    void LockResponse();
    void UnlockResponse();
    // Carries out hot-key function 0 to 10 (nothing after a device login).
    void SwitchFunc(int function);
    // The disk of that path is full: one notice at most every 12 s.
    void diskFullNotice(const QString& path);
    // A status text of the P2P server process.
    void P2PServerStatus(const QString& text);

    void closeWindowRespone();
    // A termination signal: the shutdown starts at once, without the
    // question and only once, however often it comes.
    void closeOnTermination();
    void quitMain();
    void OnStopWait();

protected:
    void closeEvent(QCloseEvent* event) override;
    void customEvent(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    // The hot keys, read afresh from the settings at every press.
    void keyPressEvent(QKeyEvent* event) override;

private:
    // Key index to function number from the stored bindings; a later
    // function wins a key two share.
    void InitHotKeyBindValue(QMap<int, int>& bindings);
    void finalClose();
    void placeDock();
    // The content frame's height: the window less the status bar and the
    // alarm strip while it shows.
    void fitContent();
    // The alarm dock and the alarm pop-up are native windows stacked above
    // the pages' native windows (the video): raised again whenever a page
    // or they themselves are shown.
    void raiseOverlays();
    void bringToFront(QWidget* page);
    void emitMissingAlarmKinds();
    void markServicesReady();

    ZtDockWidget* m_pDock = nullptr;
    // This window's alarm pop-up (the shared pointer may outlive it).
    QPointer<Dialog_Alarm> m_pAlarmPopup;
    ZTHomepage* m_pHomePage = nullptr;
    ZTPreview* m_pPreview = nullptr;
    Widget_Playback* m_pPlayback = nullptr;
    Widget_Config* m_pConfig = nullptr;
    ztWebPage* m_pWebPage = nullptr;
    alarm_widget* m_pAlarmWidget = nullptr;
    Widget_StatusBar* m_pStatusBar = nullptr;
    repairRecFile* m_pRepair = nullptr;
    bool m_bStatusAutoHide = false;
    bool m_bStatusCollapsed = true;
    bool m_bServicesReady = false;
    // The second half of the shutdown ran (it runs once).
    bool m_bQuitDone = false;
    // The splash wait's loop while it runs; ready wakes it after the minimum.
    QEventLoop* m_pSplashWait = nullptr;
    QElapsedTimer m_splashWaitStarted;
    qint64 m_splashWaitMinimum = 0;
    qint64 m_splashWaitLimit = 0;
    bool m_bWidgetsBuilt = false;
    bool m_bLocked = false;
    QMap<int, QString> m_pageNames;
    QBuffer m_loading1;
    QBuffer m_loading2;
    QString m_lastP2PStatus;
    QDateTime m_lastDiskFull;
    int m_nWebWidth = 0;
    int m_nWebHeight = 0;

    bool m_bClosePending = true;
    QPointer<ZtCloseFlash> m_pCloseFlash;
};
