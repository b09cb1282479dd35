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

class ZTDevParamWrap;

class DeviceIteminfo : public QObject
{
    Q_OBJECT
public:
    // With wire set the object also makes its connections (CreateConnection).
    // Constructible on a database worker thread.
    DeviceIteminfo(bool wire, QObject* parent);
    ~DeviceIteminfo() override;

    void CreateConnection();
    // Least forms until the device object is built: nothing to log out or
    // reconnect yet.
    void logout() {}
    void resetP2PNet() {}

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

    // What the login gives (least form until the device object logs in):
    int m_IsHttps = 2;       // 0 HTTP API over HTTP, 1 over HTTPS, 2 no HTTP API
    QJsonObject m_DevRsp;    // the device information of the login
    ZTDevParamWrap* m_pParamWrap = nullptr; // none until the device has logged in
    // The rights of the logged-in device account, from its login reply.
    DevRemoteRights getDevRemoteRights() const { return DevRemoteRights::fromLoginReply(m_DevRsp); }

public slots:
    void ResetLoginDev() {}
};
