// One configured device: its stored configuration (the columns of TDevice),
// its login status and session values, its facade and capability wrapper,
// and the handling of the connection statuses its facade posts. Everything
// around it (tree, device list, alarm distributor) is reached through the
// host the service registry installs.
#pragma once

#include "devremoterights.h"
#include "qt_vendor_type.h"
#include "ztupgrade.h"

#include <QList>
#include <QMap>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QObject>
#include <QString>
#include <QStringList>

class DeviceObjectHost;
class QTimer;
class httpObj;
class ZTDevParamWrap;
class devBase;
class ztChannelData;
class QDevDataEvent;
class QWidget;
class WaitingDialog;

// The login status of a device object; texts by getDevLoginStatus().
enum DevLoginStatus {
    DevLogin_Connecting = 0,
    DevLogin_Online = 1,
    DevLogin_Offline = 2,
    DevLogin_UnknownError = 3,
    DevLogin_UserLogined = 4,
    DevLogin_UserOrPassword = 5,
    DevLogin_NoRight = 6,
    DevLogin_IpFilter = 7,
    DevLogin_MaxUser = 8,
    DevLogin_UserDisabled = 9,
    DevLogin_ForceChangePassword = 10,
    DevLogin_ForceClose = 11,
    DevLogin_ForbiddenIp = 12,
    DevLogin_P2PMode = 13,
    DevLogin_RelayMode = 14,
    DevLogin_FirstLogin = 15,
    DevLogin_FailedOrBlocked = 16,
    DevLogin_IllegalParam = 17,
    DevLogin_LanMode = 18,
};

class DeviceIteminfo : public QObject
{
    Q_OBJECT
public:
    // With wire set the object also makes its connections (CreateConnection).
    // Constructible on a database worker thread.
    DeviceIteminfo(bool wire, QObject* parent);
    ~DeviceIteminfo() override;

    void CreateConnection();

    // The host of every device object (null: none, the object keeps only
    // its own state). Set once by the service registry.
    static DeviceObjectHost* s_host;

    // Starts the connection: builds the connect request, creates the facade
    // for the vendor and starts it; the result comes later as connection
    // status events. Nothing while a facade exists. forceHttpCheck asks the
    // maker's devices for the HTTP check whatever m_EnableHttpCheck says; a
    // non-empty id replaces the stored P2P id of a P2P login.
    void login(bool forceHttpCheck, bool queryInfo, const QString& id);
    // Ends the connection and destroys the facade (a virtual device keeps it).
    void logout();
    // The first password sent to a device still on its factory one: it
    // becomes the device's password when the device answers "success".
    void setPendingFirstPassword(const QString& password);
    // Asks the facade to re-establish its connection; nothing without one.
    void resetP2PNet();
    // The connect request login() hands to the facade (one compact JSON line).
    QByteArray connectRequest(bool forceHttpCheck, const QString& id) const;

    // "DVR", "NVR", "IPC", "SWITCH" or "Unknown" from m_DevType.
    QString getDeviceType() const;
    // The UI text of the login status (the lock status counts its seconds).
    QString getDevLoginStatus() const;
    // Online, P2P, relay or LAN mode.
    bool isOnlineDev() const;
    bool isIPCDevice() const { return m_DevType == 4; }
    // The statuses after which the device logs itself out and the staggered
    // login gives up.
    bool isNeedCloseAutoLogin() const;
    // The TUTK P2P products the live view treats specially.
    bool isZTVTutkP2P() const;
    // The stored password is the edition's factory password.
    bool IsDefaultPwd() const;
    // The relay notice of the edition applies (and the device has logged in once).
    bool relayNoticeOn() const;
    // "http(s)://ip:port" of the HTTP session; empty without one.
    QString getUrl() const;
    // The "custom" number of the device's media-port page into m_CustomerNo.
    void getCustomerName();
    // The HTTP API client, made on first use (child of this object).
    httpObj* httpClient();
    httpObj* m_pHttp = nullptr;
    // A channel's connection state: an IPC follows its login, other devices
    // the capability wrapper (2 online, 3 connecting, 6 asleep, 0 not
    // reported, -1 offline or unknown).
    int getChState(int channel) const;
    // The channels of the device-login mode (channel -1: all) appended to out.
    void getChsForDev(QList<ztChannelData*>& out, int channel) const;
    // The index-th channel of the device-login mode, or null.
    ztChannelData* getDevRemoteChannel(int index) const;
    // Device-login mode: pushes the link state (fromWrapper false) or each
    // channel's own state into the channel nodes; statusOnly leaves the live
    // views alone.
    void updateChannelsStates(int channel, int statusOnly, bool fromWrapper);
    // A new channel count of the login: channel records, names and rows.
    void updateGroupChannels(int channelCount, int analogCount);
    // The display name of channel n (from 0) by the analog count.
    QString channelDisplayName(int n) const;
    // An extended alarm report: a disk change for the operator.
    void HttpAlarmInfo(const char* reportText);
    // The login-lock countdown of the forbidden-ip status, one step a second.
    void startDevLockTimedown();
    void stopDevLockTimedown();
    bool isP2pLogin() const { return m_LoginType >= 2 && m_LoginType <= 5; }
    // The device lets the sub stream be chosen for playback.
    bool isSupportSubType() const;
    bool isSupportVideoZoom() const { return m_FactoryType == VendorType_ZT || m_FactoryType == VendorType_ONVIF; }
    // With hasStream false on entry: sets it when a live or playback session
    // of the device is open. With it true: tells the windows that show the
    // channel to stop. Nothing without a facade.
    void delChannel(qint64 channel, bool& hasStream);
    devBase* facade() const { return m_pDev; }

    // The device list's order: the column in Sortline (2 name, 3 address, 4
    // type text, 5 protocol text, 6 online flag then name). Strict: equal keys
    // do not go before each other.
    static int Sortline;
    static bool AscendingtoData(const DeviceIteminfo* a, const DeviceIteminfo* b);
    static bool DescendingtoData(const DeviceIteminfo* a, const DeviceIteminfo* b);

    // The P2P type words by login type and the OEM words of the connect request.
    static QStringList s_devtype;
    static QStringList s_vendertype;

    int m_LoginType = 0;                    // 0 by address, others by P2P id
    VendorType m_FactoryType = VendorType_ZT;
    quint32 m_IDType = 0;
    bool m_HasP2PID = false;                // set when the device has a P2P id
    bool m_encode = true;
    bool m_IsVirtualDevice = false;
    bool m_SupportFaceOP = false;
    bool m_PicPlayBack = false;             // the device offers picture playback
    // The device's face groups by their id ("Name", "Id", ...), replaced as a
    // whole by the face request hub from each group reply; the flag is set
    // once such a reply was stored (an empty table is then a known one).
    QMap<qint64, QJsonObject> m_FaceGroups;
    bool m_bFaceGroupsKnown = false;
    bool m_bFaceOpOpen = false;             // a face page works on the device
    quint32 m_AddKey = 0;                   // key of the add action that prepared it
    qint64 m_ID = 0;                        // 0 until stored
    quint64 m_GroupID = 0;                  // the device's own group
    int m_ChannelNum = 0;
    int m_AnalogNum = 0;
    quint16 m_Port = 0;
    quint16 m_WebPort = 80;
    quint16 m_MediaPort = 9000;
    QString m_Name;
    QString m_Address;
    QString m_EquipmentType;                // as the device reported it
    QString m_AgreementType;                // protocol label of the vendor
    QString m_User;                         // in clear; stored encrypted
    QString m_Password;                     // in clear; stored encrypted
    QString m_DeviceID;
    QString m_P2PID;                        // empty when none
    bool m_EnableHttpCheck = true;
    int m_DevType = 0;                      // type code (0 DVR, 3 NVR, 4 IPC, ...)
    QString m_LastLoginTime;                // "yyyy-MM-dd hh:mm:ss" of the last login
    int m_nWebClientType = -1;              // built-in web client's page set; -1: by company
    QString m_DdnsServer;                   // DDNS server of a P2P login; empty when none
    int m_OemType = 0;                      // index into s_vendertype

    // State of the device list and the login.
    int m_DevMark = 0;                      // 2: in use (the list's check); not read here
    int m_CheckState = 0;                   // Qt::CheckState of the list's check box column
    bool m_OnlineReported = false;          // a login was handled and not undone by a failure
    bool m_FirstLogin = false;              // waits for its first password
    int m_LoginStatus = 0;                  // DevLoginStatus
    QString m_LoginLimitCount = QStringLiteral("5"); // login-lock report: attempts allowed
    QString m_LockSeconds = QStringLiteral("30");    // login-lock report: seconds left
    int m_UpgradeState = 0;                 // 0 never checked, 1 a new version waits, 2 checked
    int m_LinkState = 2;                    // 0 logged in, 1 logged out by logout(), 2 not connected
    bool m_NeedQueryInfo = false;
    bool m_LoginDone = false;               // set by the first successful login, never cleared
    bool m_OfflineReported = true;          // channels marked offline since the last login
    bool m_OfflineAlarmArmed = false;       // an offline alarm is due when the connection fails
    bool m_LimitMainStream = false;
    int m_MainStreamLimit = 0;
    int m_CloseCount = 0;                   // "close" reports in a row
    int m_RelayMode = 0;                    // 1 while reached in relay mode
    QString m_vpg;                          // "vid_pid_gid" in lower-case hexadecimal
    int m_CustomerNo = -1;

    // The HTTP session of the login (HTTP-API devices); the token and the
    // cookie are never written to the log.
    QString m_RealIporId;
    QString m_HttpIp;
    int m_HttpPort = 0;
    QString m_Httptoken;
    QString m_Cookie;
    int m_PasswordEnc = 0;
    bool m_SupportAiCC = false, m_SupportHeatMap = false, m_SupportFaceConfig = false,
         m_SupportHumanVehicleSearch = false, m_SupportFaceAttribute = false, m_SupportAiPidLcd = false,
         m_SupportFaceAttendance = false, m_SupportCcScenario = false, m_SupportRecordTag = false;

    // Channel nodes of the device-login mode (children of this object).
    QList<ztChannelData*> m_Channels;
    // New channels of the normal mode on their way into the table and tree;
    // existing ones while they take new names.
    QList<ztChannelData*> m_NewChannels;
    QList<ztChannelData*> m_GroupChannels;
    // Set when any device that logged in supports face alarms.
    static bool b_supportFaceAlarm;

    // What the login gives:
    int m_IsHttps = 2;       // 0 HTTP API over HTTP, 1 over HTTPS, 2 no HTTP API
    QJsonObject m_DevRsp;    // the device information of the login
    ZTDevParamWrap* m_pParamWrap = nullptr; // none until the device has logged in

    // The device's own face request hub (a child), made at the first
    // successful login; the last face-session status; the facade's face
    // alarm and face parameter sessions.
    QObject* m_pFaceObj = nullptr;
    QJsonObject m_FaceLinkStatus;
    void* m_pFaceAlarmSession = nullptr;
    void* m_pFaceParamSession = nullptr;
    // The facade's upgrade session and the upgrade requests.
    void* m_pUpgradeSession = nullptr;
    ztUpgrade m_Upgrade{this};
    // The device's channel names as its last page-573 reply gave them.
    QJsonDocument m_ChNameDoc;
    // The running channel-name synchronisation takes the device's names
    // (true) or writes the client's names onto the device (false).
    bool m_ChNameFromDev = false;
    // The channels whose client names go onto the device; the channel
    // nodes the last synchronisation compared.
    QList<ztChannelData*> m_RenameChannels;
    QList<ztChannelData*> m_ChNameChannels;
    // Starts a channel-name synchronisation: the channel-name page over the
    // private protocol, the on-screen settings over the HTTP API.
    void queryChName(bool fromDevice);
    // The names of the last page-573 reply into the channel nodes.
    void updateChNameByDev();
    // The client's names of those channels onto the device (page 573).
    void setChname(const QList<ztChannelData*>& channels);
    // The on-screen settings of an HTTP-API device: read (its answer goes to
    // the settings dialog when forSettings, else to the running
    // synchronisation) and written. Nothing without an HTTP client.
    void querydevchinfo(QJsonObject body, bool forSettings);
    void SetDevChInfo(QJsonObject body);
    // An on-screen settings answer: the device's names into the channel
    // nodes, or the client's names written back to the device.
    void analyzeChnNameInfo(const QJsonObject& reply, int result);
    void SetChnNameInfo(QJsonObject reply, int result);
    // The next on-screen settings answer belongs to the settings dialog.
    bool m_OsdForSettings = false;
    // The "channel_info" object of the last on-screen settings answer.
    QJsonObject m_OsdChannelInfo;

    // --- firmware upgrade
    // The operator asks for an upgrade: a check with the busy dialog, or the
    // pending report of the background check at once (true).
    bool ishasUpgrade();
    void upgradeDev(bool unused);
    // The device's upgrade check and start over the HTTP API (nothing
    // without one).
    void checkUpgradeDevice();
    void ApiHttpUpgradeDevice();
    // The operator confirmed the upgrade dialog.
    void upgradeDevice(bool ftpUpgrade);
    // A new-version report (background or asked for).
    void recvUpgradeInfo(QJsonObject report);
    // The replies of the upgrade check and start over the HTTP API.
    void analyzehttpUpgrade(int index, const QJsonObject& reply, int result);
    // The base information after a login (request 0): P2P id, and open
    // configuration pages reload.
    void analyzeinformation(const QJsonObject& reply, int result);
    // The first password's answer (request 119): success logs in again.
    void analyzeSetPasswordRes(const QJsonObject& reply, int result);
    // The rights of the logged-in device account, from its login reply.
    DevRemoteRights getDevRemoteRights() const { return DevRemoteRights::fromLoginReply(m_DevRsp); }

    // The whole-device talk the live page runs (null while none).
    void* m_pDevTalk = nullptr;
    // Asks the logged-in device whether its USB port is enabled; the answer
    // comes as ParseUsbJsonData (queued to the receivers' threads).
    void queryUsbState();
    // Asynchronous JSON answers of the USB query (SDK thread).
    static void UsbQueryCallBack(const char* text, int length, void* user);
    // The answer of the USB switch (SDK thread): SetUsbJsonData with the outcome.
    static void UsbSetCallBack(bool ok, const char* text, int length, void* user);
    // The channel's key in the HTTP API: "CH%1" or "IP_CH%1", counted from 1.
    QString getBoardChName(int channel) const;

    // --- the maker's cameras added as ONVIF devices: abilities and deterrence
    // lights over the network SDK's plain HTTP client (one request held at a
    // time; a new one stops the held one)
    void* m_pHttpClient = nullptr;
    QJsonArray m_OnvifAbility;
    // After the login of such a camera: its channel abilities.
    void getOnvifLoginparam();
    // The ability reply (SDK thread): only hands the result to the main thread.
    static void HttpCallBackOnvifAbilities(const char* text, void* user);
    // The deterrence lights, answered at the caller's callback (SDK thread);
    // the caller stops the request with releaseHttpClient once answered.
    void queryOnvifLightConfig(void (*callback)(const char*, void*), void* user);
    void setOnvifLightParam(QJsonObject channelSettings, void (*callback)(const char*, void*), void* user);
    void releaseHttpClient();
    // A recorder's push subscription ("getPushSubscribe"; nothing for
    // HTTP-API devices or without a facade); the last answer's data.
    void getNorloPush();
    // Sends {"msgType": "setPushSubscribe", "data": subscription} (the same
    // devices only); the answer is not looked at. False when not sent.
    bool setNorloPush(const QJsonObject& subscription);
    QJsonObject m_PushSubscribe;
    // Raw face parameters of the embedded web client; false without a facade
    // or an open face parameter session.
    bool sendFaceParam(const char* data, int length);

signals:
    void ParseUsbJsonData(bool enabled);
    // A login reply changed the channel count or the device kind; save asks
    // to store the device row.
    void updateChannelNumAndDevType(DeviceIteminfo* device, bool save);
    void sendConnectStatus(int status, bool loginDone, int loginType);
    void webConnectstatus(int status);
    // Windows showing the device's channel (-1: all) stop their streams.
    void DevLogout(qint64 deviceId, qint64 channel);
    void devLoginCancel(void* dev);
    void supportFaceAlarm();
    void setRelayModeStream(bool on);
    void encInitPasswordApi(int passwordEnc);
    void upgradeOnline();
    void openPreviewForDevLogin(int channel);
    // HTTP replies of the live page's requests (indexes 71 to 104).
    void sendHttpObjSigPreviewPTZ(int index, QJsonObject reply, int status);
    // Replies of the HTTP API by request index (recHttpResp's table).
    void sendHttpObjSigConfig(int index, QJsonObject reply, int status);
    void sendHttpObjSigAlarmWidget(int index, QJsonObject reply, int status);
    void sendHttpObjSigSetupWidget(int index, QJsonObject reply, int status);
    void sendHttpObjSigSceneCountWidget(int index, QJsonObject reply, int status);
    void sendHttpObjSigCognition(int index, QJsonObject reply, int status);
    void sendHttpObjSigChangeGroup(int index, QJsonObject reply, int status);
    void sendHttpObjSigAISceneCC(int index, QJsonObject reply, int status);
    void sendHttpObjSigVideoSetting(int index, QJsonObject reply, int status);
    void sendPlayBackPic(int index, QJsonObject reply, int status);
    void sendPicimage(int index, QJsonObject reply, int status);
    void sendRemoteLog(int index, QJsonObject reply, int status);
    void sendSearchTagPlayBack(int index, QJsonObject reply, int status);
    void sendAddTagName(int index, QJsonObject reply, int status);
    void sendModifyTagName(int index, QJsonObject reply, int status);
    void sendDelTagPlayBack(int index, QJsonObject reply, int status);
    void sendGetPicRecordByMonth(int index, QJsonObject reply, int status);
    void SetEncyPwdSuccess(int index, QJsonObject reply, int status);
    void sendGetRangeRes(int index, QJsonObject reply, int status);
    void sendGetPasswordRuleRes(int index, QJsonObject reply, int status);
    void sendGetPublicKeyRes(int index, QJsonObject reply, int status);
    void sendGetPreviewTimeSeq(int index, QJsonObject reply, int status);
    void sendGetPreviewTime(int index, QJsonObject reply, int status, qint64 param);
    void sendGetReordDevTime(int index, QJsonObject reply, int status, qint64 param);
    // A light state report for the live page's light buttons.
    void updateFloodLightBtnStatus(QJsonObject report);
    // The outcome of a USB switch request.
    void SetUsbJsonData(bool ok);
    // The ability reply of an ONVIF-added camera, queued to the main thread.
    void stopHttpClientOnvifParam(QJsonObject result);
    // A binary report of the device, for the embedded web client (the data
    // is valid only during the emission).
    void AlarmRptSgl(quint16 kind, void* data, uint length);
    // An FTP upgrade query's result ({"msgType":"getFtpUpgradeInfo",...}).
    void FtpUpgradeData(QJsonObject notice);
    // A face-session status reply, and face-session data for the embedded
    // web client (the event is valid only during the emission).
    void faceLinkStatus(QJsonObject status);
    void faceWebParam(QDevDataEvent* event);
    void AttendanceSearchFail();
    // A new-version report for the title bar (device-login mode).
    void upgradeByDevLogin(QJsonObject report);
    // The wrapper's upgrade progress ("UpgradeStatus", "UpgradeProcess").
    void updateProcessBar(QJsonObject progress);
    // The upgrade dialog for the operator: FTP or online form, its four
    // lines (labels) or its information text, and whether it offers the
    // upgrade (its confirmation calls upgradeDevice(ftpMode)). The dialog
    // is run modally by the receiver; it closes on upgradeOnline.
    void upgradeDialogRequested(bool ftpMode, QStringList labels, QString info, bool offersUpgrade);
    // The on-screen settings answers of the settings dialog's requests.
    void SendOSDChannelInfo(QJsonObject reply, int result);
    void SendOSDChannelRes(QJsonObject reply, int result);

public slots:
    // The router of the device's HTTP answers by request index.
    void recHttpResp(int index, QJsonObject reply, int status);
    void recHttpRespWithParam(int index, QJsonObject reply, int status, qint64 param);
    // A parameter-change report: page 73 refreshes the face groups.
    void updateGroupParamReq(QJsonObject change);
    // Asks the device's face groups (login, a face link up, the device
    // saying its groups changed). While asks go unanswered they are spaced
    // by a pause that doubles each time (up to five minutes), and the
    // operator is told once; an answer ends the pause.
    void askFaceGroups();
    // The answer to the face groups' ask came (readable or not).
    void faceGroupsAnswered();
    // A P2P device logs out and in again (after the P2P server restarted).
    void ResetLoginDev();
    // A login-lock report: the forbidden-ip status with its countdown.
    void updateDevLoginStatus(QJsonObject report);
    // One channel alarm of the capability wrapper, to the alarm distributor.
    void addChAlaram(quint64 channel, int alarmType, int state, quint64 time);
    // The follow-up requests of a fresh login (once per login that asked).
    void queryDevInfo(bool& changed);
    // A hard-disk status report for the operator.
    void addHddAlarm(QJsonObject report);
    // A channel came online: one full status query after 3 s, however many
    // ask within them.
    void queryDevStatusReq();
    // The busy dialog of an upgrade or remote test: shown modally until the
    // first answer, or for 30 s at most. Nothing while one is shown.
    void startWaitForDialg(QWidget* parent = nullptr);
    void stopWaitForDialg();
    void recvFtpUpgradeInfo(QJsonObject report);
    void recvStopHttpClientOnvifParam(QJsonObject result);

protected:
    void customEvent(QEvent* event) override;

private:
    QString m_pendingFirstPassword;
    bool m_groupAskPending = false; // asked, no answer yet
    int m_groupAskFailures = 0;     // asks in a row that got no answer
    qint64 m_groupAskPauseMs = 0;
    qint64 m_groupAskedAtMs = -1;   // monotonic ms of the last ask
    bool m_groupFailureSaid = false;
    QTimer* m_groupAskRetry = nullptr;
    // Starts one HTTP client request, stopping a held one first.
    void startHttpClient(const QJsonObject& request, void (*callback)(const char*, void*), void* user);
    bool m_AbilityQueryHeld = false; // m_pHttpClient is the ability query
    void onConnectStatus(const QByteArray& text);
    void onQueryReply(int page, const QByteArray& text);
    void onFaceSession(QDevDataEvent* event);
    // A P2P id another configured device already has: that device is named
    // to the operator; otherwise this device takes it.
    void isConflict(const QString& p2pId, bool& changed);
    void loginSucceeded(bool httpDevice, const QJsonObject& deviceInfo, const QJsonObject& channelInfo);
    void markChannelsOffline();
    void lockCountdownStep();
    // After a login: the maker's devices are asked for their base
    // information over the HTTP API (and their media-port page without one).
    void askDeviceIdentity();
    void hddAlarmPopup(int state);
    void newChannelsStored();
    int newChannelStream(int channel) const;
    // The channel nodes a name synchronisation compares (into m_ChNameChannels).
    void collectNameChannels();
    // The names the nodes took: the list view of the device-login mode, or
    // the table when any changed.
    void channelNamesTaken(bool changed);
    // Name by channel key of the first n members of an on-screen answer's
    // "channel_info" (cached in m_OsdChannelInfo).
    QMap<QString, QString> osdNames(const QJsonObject& reply, int n);

    devBase* m_pDev = nullptr;              // the facade, from login to logout
    QTimer* m_pLockTimer = nullptr;
    QTimer* m_pStatusTimer = nullptr;
    WaitingDialog* m_pWaitDlg = nullptr;   // made and run by the host (a widget)
    QTimer* m_pWaitTimer = nullptr;
};
