// A device's capabilities and channel status, from its login reply and its
// status reports. Refilled at every successful login (init, then
// initChnStatus for devices logged in over the HTTP API); channel records are
// kept by number across logins and never removed, so the last reported
// states survive until a report overwrites them.
#pragma once

#include <QJsonArray>
#include <QDateTime>
#include <QJsonObject>
#include <QList>
#include <QMap>
#include <QObject>
#include <QString>

#include <cstdint>

class QTimer;

// Report times are packed into 64 bits: year in bits 0-15, then month,
// day, hour, minute and second a byte each (the reports' 8-byte form). Plain
// uint64_t here: the SDK's header has a DateTime of its own.

// One alarm notice of the JSON reports.
struct DevAlarmInfo {
    int type = 0;    // alarm code
    int subType = 0;
    int status = 0;  // 1 on, 0 off
    QDateTime alarmTime;
    QDateTime reportTime;
};

// One channel's status record (zero-filled when created).
struct ChnStatusInfo {
    char remoteInfo[128];
    signed char chState;     // 0 not reported, 2 online, 3 connecting, 6 asleep, -1 offline or not configured
    signed char recordState; // 0 not recording
    char videoLoss;
    char autoConnect;
    char motionAlarm, ioAlarm, pirAlarm;
    char hddState;
    char smartAlarm;
    char smartPid, smartLcd, smartSod, smartPd, smartFd, smartCc;
    char statusByte;
    qint32 statusWord;
    quint32 abilityBits;
    quint32 abilityBits2;
    char extAbility[32];
    char lastAlarmTime[20];
    char batteryPowered;
    char alarmInNum;
    char abFisheye, abFaceAlarm, abMainstream, abSubstream, abMobilestream, abFloodlight, abSpeaker, abTalkHalf,
        abTalkFull, abAudioAlarm, abRedBlueLight, abNotAutoReconnect;
};

class ZTDevParamWrap : public QObject
{
    Q_OBJECT
public:
    explicit ZTDevParamWrap(QObject* parent = nullptr);
    ~ZTDevParamWrap() override;

    // On every successful login: the device kind, the stored login reply,
    // the vendor and whether the reply came through the HTTP API.
    void init(int devType, QJsonObject& loginRsp, int vendor, bool httpApi);
    // The "channel_info" object of an HTTP-API login.
    void initChnStatus(QJsonObject chnInfo);

    // A "ZTSDKChannelStatusEx" report: one element per channel with its
    // "online" state. Announces the states also when the text is no array.
    void setChStatus(const char* text);
    // A "ZTSDKAlarmStatus" report: the alarm and record bits per channel,
    // each active alarm announced, each end once.
    void setAlarmStatus(const char* text);
    // A named alarm array of another vendor ("MsgMotionAlarm", ...).
    void devAlaramProcess(const QString& name, const char* text);
    // The signals of one notice.
    void updateAlarm(int channel, DevAlarmInfo& info);
    // Ends the alarms of non-maker devices whose last report is 36 s old.
    void expireAlarms();
    const QMap<int, QMap<int, DevAlarmInfo>>& activeAlarms() const { return m_alarmMap; }

    // One binary report of the private protocol (kind = message sub type).
    void inputStrcut(int kind, const char* data, int len);
    // A report's values through the layouts' one decoder (empty: a kind
    // without a layout); `time`, if given, gets its time field packed.
    QJsonObject decodeReport(int kind, const char* data, int len, uint64_t* time = nullptr) const;
    // The finer code of an intelligent alarm (251) by its sub-type bits.
    static int refineAlarm(int code, unsigned bits);
    static QString getDataTime(uint64_t t);
    static uint64_t packDateTime(const QDateTime& t);
    static QDateTime unpackDateTime(uint64_t t);
    static void ipcStatusFill(char& out, unsigned value, unsigned enable) { out = enable ? char(value) : 0; }
    // A member of a login reply or report as an integer; a missing key or
    // another JSON type reads as 0.
    static qint64 jsonInt(const QJsonObject& o, const char* key);
    bool fillChAlaramStatus(int code, char value, int channel, unsigned bits);

    // -1 for a negative channel or one without a record.
    int getChState(int channel) const;
    int getRecordState(int channel) const;
    int channelRecords() const { return m_chnStatus.size(); }
    // The record of a channel, or null.
    const ChnStatusInfo* channelStatus(int channel) const;

    int getDevUIType() const { return m_nUiType; }
    bool isWirelessDev() const { return m_bWireless; }
    bool isWirelessBattery() const { return m_bWirelessBattery; }
    bool isNormalWireless() const { return m_bNormalWireless; }
    bool isSupport4KType() const { return m_bSupport4KType; }
    bool isSupportSubstreamType() const { return m_bSupportSubstreamType; }
    bool isIPCDevice() const { return m_nDevType == 4; }

    // Capability questions: answered at once from the stored login reply,
    // the channel records and the flags (nothing cached, nothing asked of
    // the device). An HTTP-API login reads the lower-case keys and the
    // channel abilities, any other login the capability words and the
    // records' ability bits. A question about a channel without a record
    // answers false.
    bool isSupportDevTalk() const;
    bool isSupportChannelTalk(int ch) const;
    // The talk mode text of the talk session ("old mode", "analogue audio",
    // "half duplex", "full duplex" or empty), mode as the session wants it.
    QString getDevTalkMode(int& mode, qint64 ch) const;
    bool isSupportFisheye(quint64 ch) const;
    bool isSupportFaceAlarm() const;
    bool isSupportFaceOperator() const;
    bool isSupportMainStream(quint64 ch) const;
    bool isSupportSubStream(quint64 ch) const;
    bool isSupportMobileStream(quint64 ch) const;
    bool isDigtalChannel(int ch) const;
    bool isSupportAutoConnect(quint64 ch) const;
    bool isSupportLightSetting(quint64 ch) const;
    bool isSupportSpeakerSetting(quint64 ch) const;
    bool isSupportHttpUpgrade() const;
    bool isSupportFtpUpgrade() const;
    bool isSupportPir() const;
    bool isLoadImage(quint64 ch) const;
    bool LostIoAlarm() const;
    // How many main streams the device delivers at once (limit); true when
    // the device states a preview limit.
    bool isLimitPreviewMainStream(int& limit) const;
    // Bit of capability word 0 "ControlBit", 1 "ControlBit2", 2
    // "PageControl", 3 "PageControl2" or 4 "ControlBitArray".
    bool isContentedControlBit(quint64 word, quint64 bit) const;
    bool isSupportIOAlarm() const;
    bool isChSupportIOAlarm(int ch) const;
    bool isSupportIntelligent(int ch) const;
    bool isSupportRemoteLogOP() const;
    bool isSupportAudio() const;
    bool isSupportJsonQueryRemoteLog() const;
    bool isSupportIntelAnalysis() const;
    // The device enforces its account's channel rights itself.
    bool isSupportDevConfirmPermission() const;
    bool isSupportPTZCtr() const;
    bool isSupportPTZCtrForCh(quint64 ch) const;
    bool isSupportRemotePlaybackReverse() const;
    bool isNewRecordSearch() const;
    bool isNewRecordDownload() const;
    // Stream menus label the streams HD and SD.
    bool isUseHDAndSD() const;
    bool isIPCSupportSDCard() const;
    bool is5MPIPC() const;
    bool isSupportPicPlayBack() const;
    bool isBatterypowered(quint64 ch) const;
    bool isSupportSmartSearch() const;
    int isNewOrOldPTZVersion() const;
    bool isSupportPerson() const;
    bool isSupportRedBlueLight(quint64 ch) const;
    bool isSupportLoudSpeaker(quint64 ch) const;
    // Whether the channel's alarm of the code (187 PIR, 191 motion, 192
    // alarm input, 194 smart, 213 disk) is set.
    bool getRecFlag(int ch, int code) const;

    // Ability words of a non-maker device's first channel ("FloodLight",
    // "RedBlueLight", "Speaker"), written by the device object.
    QJsonArray m_onvifAbility;

    bool m_bAlarmIn = true;
    bool m_bWireless = false;
    bool m_bKit02120105 = false;
    bool m_bKit02120901 = false;
    bool m_bKit03120101 = false;
    bool m_bKit00120105 = false;
    bool m_bKit02120902 = false;
    bool m_bKit02120900 = false;
    bool m_bWirelessBattery = false;
    bool m_bKit07220100 = false;
    bool m_bKit07220200 = false;
    bool m_bKit071E0100 = false;
    bool m_bKit071C0200 = false;
    bool m_bNormalWireless = false;
    bool m_bFaceUnsupported = false;
    bool m_bFirstAllStatus = false;
    bool m_bSupport4KType = false;
    QList<ChnStatusInfo*> m_chnStatus;
    QString m_DeviceNameType;
    QJsonObject m_LoginRsp;
    int m_nUiType = 3;
    int m_nDevType = 0;
    int m_nVendor = 0;
    bool m_bSupportSubstreamType = true;
    bool m_bHttpApi = false;
    // Set on a login that offers the choice of the playback stream kind;
    // never cleared (the playback search options read it).
    static bool s_playbackStreamChoice;
    // The login mode of the process (0 account login, 1 device login), as
    // the device object last saw it.
    static int s_loginType;
    // Set by a firmware-upgrade notice in the device-login mode.
    static bool s_bztHttpUpgrade;

signals:
    // channel -1: all; kind 0 connection states, 1 record and alarm states.
    void updateChState(int channel, int kind);
    void updateLoginForbidIP(QJsonObject report);
    // One channel alarm start (state 1) or end (0), time packed.
    void updateChAlaram(quint64 channel, int alarmCode, int state, uint64_t time);
    void updatePreviewAlarmPic(quint64 channel, int alarmCode, int state, uint64_t time);
    void updateHddStatus(QJsonObject report);
    void updateHddAlarm(int code, int state, uint64_t time);
    // Worst disk state of an all-status report.
    void hddAlaramSig(int state);
    void hddAlarmDevice();
    // The data is valid only during the emission.
    void updateJsonAlarmData(char* text, int length);
    void videoLossReq(bool lost, int channel);
    void httpUgradeInfo(QJsonObject& info);
    void httpAlarmInfo(QJsonObject report);
    void updateUpgradeStatus(QJsonObject report);
    void updateFishEyeIpcStatus(QJsonObject report);
    void updatePTZIpcStat(QJsonObject report);
    void GroupParamChanged(QJsonObject report);
    void updateFloodLight(QJsonObject report);
    void updateClientAutoLogoutTime(QJsonObject report);
    void updateDevLastRecord(QJsonObject report);
    // A channel came online: the device object asks for the full status.
    void queryDevStatus();
    // The device's own failure text of a JSON status reply.
    void showReason(QString reason);

private:
    ChnStatusInfo* record(int channel) const;
    bool channelAbility(int ch, int abilityBit) const;
    bool alarmChannelsLayout() const;
    // An HTTP-API device of the edition's one-stream model (no I/O alarms,
    // no stream choice for playback).
    bool isEditionOneStreamModel() const;
    void alarmReport(int kind, const QByteArray& r);
    void devStatReport(const QByteArray& r, bool newLayout);
    void remoteChannelStatus(const char* data, int len);
    void allStatusReport(const QByteArray& r);
    void jsonStatusText(const char* data, int len);
    // Applies one notice to the working copy of a channel's active alarms.
    void applyNotice(int channel, DevAlarmInfo& info, QMap<int, DevAlarmInfo>& active);

    // The expiry sweep runs for devices of other vendors only.
    void startAlarmSweep();

    QMap<int, QMap<int, DevAlarmInfo>> m_alarmMap;
    QTimer* m_alarmTimer = nullptr;
};
