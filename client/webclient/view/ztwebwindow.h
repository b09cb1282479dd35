// The web client's body of the remote settings window: the built-in client
// (device without the HTTP API) or the device's own page, the start data,
// the waiting box with its time-out, the cookies and the size reports.
#pragma once

#include "ztwebpage.h"

#include <QList>
#include <QMetaObject>
#include <QPixmap>
#include <QNetworkCookie>
#include <QPointer>
#include <QVector>

#include <json/json.h>

#include <functional>
#include <mutex>

class QDevDataEvent;
struct PICTURE_RENDER_INFO;
class QGridLayout;
class devBase;
class QTimer;
class QWebChannel;
class QWebEngineCookieStore;
class QWebEnginePage;
class QWebEngineView;
class WaitingDialog;
class webWriteFile;
class ztWebServer;
class ztWebView;

class ztWebWindow : public ztWebBody
{
    Q_OBJECT
public:
    ztWebWindow(QWidget* window, QWidget* host);
    ~ztWebWindow() override;

    void setDev(DeviceIteminfo* device) override;
    void startPage(int vendor, const QString& clientName, const QString& language, int clientType) override;
    static int getClientType(const QString& clientName);

    void startWaitting();
    void stopWaitting();
    void setCookKeyValue(const QString& host, const QByteArray& name, const QString& value, int kind);
    bool containsCookie(const QNetworkCookie& cookie) const;
    // The cookie text "name=value" split at every "=", empty parts kept.
    static QStringList splitCookie(const QString& text) { return text.split(QLatin1Char('=')); }
    // The view's URL for a UI type: below 4 means 40.
    static QString clientUrl(int uiType);
    // Appends " --disable-gpu" to QTWEBENGINE_CHROMIUM_FLAGS unless it holds the flag.
    static void fixChromiumFlags();

    // Live pictures (ztwebwindow_live.cpp). The main window pauses the
    // stream while another page tab shows; the own-page window has none.
    void startOrstopStream(bool stop) override;
    bool isApiDev() const;
    void readImage();
    bool streaming() const { return m_pPreview != nullptr; }
    int streamChannel() const { return m_streamCh; }
    int streamKind() const { return m_streamKind; }
    bool streamPaused() const { return m_bStreamPaused; }
    const QPixmap& blackPicture() const { return m_black; }
    QTimer* pictureTimer() const { return m_pPicTimer; }
    // The picture timer's tick: a silent stream's last picture again.
    void resendPicture();
    int resends() const { return m_nResends; }
    // The stream request sent for a channel and kind (compact JSON).
    static QByteArray streamRequest(int channel, int kind);
    // The monotonic clock of the picture rate and the silence (ms); tests
    // may drive it. Null: the steady clock.
    using Clock = qint64 (*)();
    static void setClock(Clock clock);
    static qint64 nowMs();
    // Pictures the callbacks of all windows posted (the rate is shared).
    static int postedPictures();

    // Maintenance steps (ztwebwindow_upgrade.cpp): the answer, sent as
    // MainType 6 with the request's sub type.
    Json::Value OnMsgRemoteUpgrade(const Json::Value& request, int subType);
    // The file chooser: 0 and the chosen path, or -1 and "-1".
    int GetUpgradeFile(QString& path, const QString& filter);
    static QString getUpgradeFileType(long number);
    // The selected channels of the two masks ("0 2 32"); "0" when none.
    static QString upgradeChannels(const Json::Value& mask, const Json::Value& extra);
    // The channels a mask and its extension words name, in order (none: empty).
    static QStringList upgradeChannelList(const Json::Value& mask, const Json::Value& extra);
    // Firmware is read whole by the network library: a stated bound.
    static constexpr qint64 kMaxFirmwareBytes = 256LL * 1024 * 1024;
    bool upgradePending() const { return m_pUpgrade != nullptr; }
    // Certificate records still waiting for their command (all windows).
    static int pendingCertificates();

    // Exports and the other small services (ztwebwindow_export.cpp).
    // Folder (55) or file (56) chosen in this window's own dialog.
    Json::Value OnMsgParamBackup(int subType);
    void OnMsgExportExcel(const Json::Value& data, int subType);
    // A configuration export query asks the operator for its file: false
    // when it may not go (cancelled, unreadable); the replacement request.
    bool exportDVRparam(int page, Json::Value& request, QString& replacement);
    void OnMsgImExportParam(Json::Value& data, int subType);
    void OnMsgJsonAsync(const Json::Value& data);
    void OnMsgSimpleCmd(const Json::Value& data);
    int closeJsonHandle() override;
    // Asks in a message box ("leaveQuestion") when a page of the client holds unsaved edits.
    void askLeave(std::function<void(bool)> done) override;
    bool jsonPending() const { return m_pJson != nullptr; }
    static void ansy_json_callback(const char* data, int length, void* user);
    webWriteFile* fileWriter() const { return m_pWriter; }

    QWebEngineView* webView() const { return m_pWebView; }
    ztWebView* page() const { return m_pPage; }
    QWebEnginePage* devicePage() const { return m_pDevicePage; }
    ztWebServer* pictureServer() const { return m_pServer; }
    bool started() const { return m_bStarted; }
    int clientType() const { return m_clientType; }
    int lastConnectStatus() const { return m_connectStatus; }
    bool waiting() const { return m_pWaiting != nullptr; }
    const QVector<QNetworkCookie>& cookiesSeen() const { return m_cookies; }
    void sendMsgToWeb(Json::Value& value);
    // One answer: the envelope by the main type; unknown main types send nothing.
    void sendMsgToWeb(unsigned subType, unsigned mainType, const Json::Value& data, unsigned page);
    // "err" for a failed query; a non-zero `code` (the device's result, -18
    // no right) goes with it so the client tells a refusal from a failure.
    void sendErrno(int subType, int page, int code = 0);
    bool getLoginRsp();
    bool loginRspSent() const { return m_bLoginRspSent; }

    // 768 high; the available width less 300 when it exceeds 1324, else 1024 wide.
    QSize getWebViewSize() const;
    // The bound device's facade while it is online.
    devBase* getConn() const;

signals:
    void sendSyncJson(QDevDataEvent* event);

public slots:
    void SendChangeSize(int width, int height) override;
    void pageLoadStart();
    void pageLoadFinished(bool ok);
    void recvFromWeb(const QString& text);
    void connectStatus(int status);
    void startStream(int channel, int stream);
    void stopStream();
    void remoteTest(QJsonObject message);
    void faceWebReq(QJsonObject message);
    void LoginRspToWeb(bool byClient);
    void AlarmRpt(quint16 kind, void* data, uint length);
    void reqOpenNewUrl(QString url);
    void faceLinkStatusRsp(QJsonObject status);
    void upgradeWebRsp();
    void writeFileSlot(int result, Json::Value value);
    void faceWebParamRsp(QDevDataEvent* event);
    void sendSyncJsonRsp(QDevDataEvent* event);
    void handleCookieAdded(const QNetworkCookie& cookie);

protected:
    void customEvent(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void startBuiltIn();
    void startDevicePage();
    void startTimeout();
    void onPicture(const char* data, int length, quint64 timestamp);
    void sendTimestamp(quint64 timestamp);
    static void pictureCb(const PICTURE_RENDER_INFO* info, void* user);
    // The client's commands (ztwebwindow_commands.cpp).
    void startRemoteTest(int subType, const QJsonObject& message);
    void stopRemoteTest();
    void stopUpgrade();
    bool checkFirmware(const QString& path, QString& canonical) const;
    // A certificate save (823, 827) whose file paths are empty or chosen here.
    bool certificateFilesChosen(const QString& saveText) const;
    bool configImportAllowed(const QString& data) const;

    QWidget* m_pWindow = nullptr;
    QWidget* m_pHost = nullptr;
    QGridLayout* m_pGrid = nullptr;
    QWebEngineView* m_pWebView = nullptr;
    ztWebView* m_pPage = nullptr;
    QWebEnginePage* m_pDevicePage = nullptr;
    QWebChannel* m_pChannel = nullptr;
    ztWebServer* m_pServer = nullptr;
    webWriteFile* m_pWriter = nullptr;
    QTimer* m_pStartTimer = nullptr;
    WaitingDialog* m_pWaiting = nullptr;
    QPointer<DeviceIteminfo> m_pDevice;
    QList<QMetaObject::Connection> m_devConns;
    QWebEngineCookieStore* m_pCookieStore = nullptr;
    QVector<QNetworkCookie> m_cookies;
    bool m_bStarted = false;
    bool m_bLoginRspSent = false;
    int m_nChannels = 0;
    int m_nAnalog = 0;
    int m_devType = 0;
    bool m_bAlarmChns = false;
    Json::Value m_loginRsp;
    int m_connectStatus = -1; // the bound device's last web connection state
    int m_vendor = 0;
    int m_clientType = 0;
    QString m_language;
    devBase* m_pConn = nullptr;       // the facade of the last command
    void* m_pRemoteTest = nullptr;    // the pending remote test (on m_pConn)
    void* m_pUpgrade = nullptr;       // the pending upgrade (on m_pUpgradeConn)
    devBase* m_pUpgradeConn = nullptr;
    quint64 m_upgradeSerial = 0;      // m_pUpgradeConn's serial
    void* m_pPreview = nullptr;       // the live preview (on m_pPreviewConn)
    devBase* m_pPreviewConn = nullptr;
    quint64 m_previewSerial = 0;      // m_pPreviewConn's serial: a new facade may take its address
    int m_streamCh = 0;
    int m_streamKind = 0;
    bool m_bStreamPaused = false;
    QPixmap m_black;
    qint64 m_lastPicMs = 0; // the last live picture passed on (nowMs)
    QTimer* m_pPicTimer = nullptr;
    int m_nResends = 0;
    // The asynchronous JSON query (on m_pJsonConn); its replies carry the
    // number of their query so that a replaced query's late ones drop.
    void* m_pJson = nullptr;
    devBase* m_pJsonConn = nullptr;
    std::function<void(const char*, int)> m_jsonHandler;
    std::mutex m_jsonMutex;
    quintptr m_jsonQuery = 0;
    qint64 m_jsonStartMs = 0;
};
