// One configured device. This is the part the device table reads and writes
// (the columns of TDevice, with their defaults), what the main window reads
// of the device object and what the rights read of a logged-in device;
// login, status, channels and capabilities are added by the device object
// itself.
#pragma once

#include "devremoterights.h"
#include "qt_sdk_wrapper.h"

#include <QJsonObject>
#include <QObject>
#include <QString>
#include <QStringList>

class ZTDevParamWrap;
class devBase;

class DeviceIteminfo : public QObject
{
    Q_OBJECT
public:
    // With wire set the object also makes its connections (CreateConnection).
    // Constructible on a database worker thread.
    DeviceIteminfo(bool wire, QObject* parent);
    ~DeviceIteminfo() override;

    void CreateConnection();

    // Starts the connection: builds the connect request, creates the facade
    // for the vendor and starts it; the result comes later as connection
    // status events. Nothing while a facade exists. forceHttpCheck asks the
    // maker's devices for the HTTP check whatever m_EnableHttpCheck says; a
    // non-empty id replaces the stored P2P id of a P2P login.
    void login(bool forceHttpCheck, bool queryInfo, const QString& id);
    // Ends the connection and destroys the facade (a virtual device keeps it).
    void logout();
    // Asks the facade to re-establish its connection; nothing without one.
    void resetP2PNet();
    // The connect request login() hands to the facade (one compact JSON line).
    QByteArray connectRequest(bool forceHttpCheck, const QString& id) const;

    // "DVR", "NVR", "IPC", "SWITCH" or "Unknown" from m_DevType.
    QString getDeviceType() const;
    // The UI text of the login status.
    QString getDevLoginStatus() const;
    // Online, P2P, relay or LAN mode.
    bool isOnlineDev() const;
    bool isP2pLogin() const { return m_LoginType >= 2 && m_LoginType <= 5; }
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
    int m_CheckState = 0;                   // Qt::CheckState of the list's check box column
    bool m_OnlineReported = false;          // logged in (the list's online column)
    bool m_FirstLogin = false;              // waits for its first password
    int m_nConnStatus = 0;                  // DevLoginStatus
    int m_LoginLimitCount = 0;              // login-lock report: attempts allowed
    int m_LockSeconds = 0;                  // login-lock report: seconds left
    int m_UpgradeState = 0;                 // 0 none, 1 and 2 the upgrade button pictures
    int m_LinkState = 2;                    // 2 at first and after a failed login, 0 logged in, 1 logged out
    bool m_NeedQueryInfo = true;

    // What the login gives (least form until the device object logs in):
    int m_IsHttps = 2;       // 0 HTTP API over HTTP, 1 over HTTPS, 2 no HTTP API
    QJsonObject m_DevRsp;    // the device information of the login
    ZTDevParamWrap* m_pParamWrap = nullptr; // none until the device has logged in
    // The rights of the logged-in device account, from its login reply.
    DevRemoteRights getDevRemoteRights() const { return DevRemoteRights::fromLoginReply(m_DevRsp); }

signals:
    // A login reply changed the channel count or the device kind; save asks
    // to store the device row.
    void updateChannelNumAndDevType(DeviceIteminfo* device, bool save);
    // Windows showing the device's channel (-1: all) stop their streams.
    void DevLogout(qint64 deviceId, qint64 channel);

public slots:
    void ResetLoginDev() {}

private:
    devBase* m_pDev = nullptr;              // the facade, from login to logout
};
