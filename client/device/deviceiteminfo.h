// One configured device (least form until the device object is built: what
// start-up, shutdown and the rights read of it).
#pragma once

#include "devremoterights.h"

#include <QJsonObject>
#include <QObject>
#include <QString>

class ZTDevParamWrap;

class DeviceIteminfo : public QObject
{
    Q_OBJECT
public:
    explicit DeviceIteminfo(QObject* parent = nullptr) : QObject(parent) {}
    void logout() {}
    void resetP2PNet() {}

    // The rights of the logged-in device account, from its login reply.
    DevRemoteRights getDevRemoteRights() const { return DevRemoteRights::fromLoginReply(m_DevRsp); }

    qint64 m_ID = 0;         // 0 until stored
    quint64 m_GroupID = 0;   // the device's own group
    QString m_Name;
    int m_FactoryType = 0;   // VendorType: 0 the maker's devices, 1, 2 other makers, 3 ONVIF
    int m_IsHttps = 2;       // 0 HTTP API over HTTP, 1 over HTTPS, 2 no HTTP API
    QJsonObject m_DevRsp;    // the device information of the login
    ZTDevParamWrap* m_pParamWrap = nullptr; // none until the device has logged in

public slots:
    void ResetLoginDev() {}
};
