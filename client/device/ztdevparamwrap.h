// A device's capabilities and channel status, from its login reply and its
// status reports. Refilled at every successful login (init, then
// initChnStatus for devices logged in over the HTTP API); channel records are
// kept by number across logins and never removed, so the last reported
// states survive until a report overwrites them.
#pragma once

#include <QJsonObject>
#include <QList>
#include <QObject>
#include <QString>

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

    // Least forms of capability questions the main window and the rights
    // ask; set from outside until the capability queries are built.
    bool isIPCSupportSDCard() const { return m_bSDCard; }
    bool isSupportIOAlarm() const { return m_bIOAlarm; }
    bool isSupportPir() const { return m_bPir; }
    // The device enforces its account's channel rights itself.
    bool isSupportDevConfirmPermission() const { return m_bConfirmPermission; }
    // Talk to one channel and a fisheye lens, from the channel's record.
    bool isSupportChannelTalk(int channel) const
    {
        const ChnStatusInfo* s = channelStatus(channel);
        return s && (s->abTalkHalf || s->abTalkFull);
    }
    bool isSupportFisheye(int channel) const
    {
        const ChnStatusInfo* s = channelStatus(channel);
        return s && s->abFisheye;
    }
    bool isSupportAudio() const { return m_bAudio; }
    bool m_bAudio = true;

    bool m_bSDCard = false;
    bool m_bIOAlarm = false;
    bool m_bPir = false;
    bool m_bConfirmPermission = false;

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

signals:
    // channel -1: all; kind 0 connection states, 1 record and alarm states.
    void updateChState(int channel, int kind);
    void updateLoginForbidIP(QJsonObject report);

private:
    ChnStatusInfo* record(int channel) const;
};
