// One device found by a device search.
#pragma once

#include <QString>

struct DevinceInfo {
    QString m_Address;
    QString m_OriginalAddress; // the address when the network settings dialog opened
    QString m_P2PID;
    QString m_MacAddr;
    QString m_Dns1;
    QString m_Dns2;
    QString m_DevVersion;
    QString m_DevName;
    QString m_Netmask;
    QString m_Gateway;
    QString m_User;            // of the network settings change
    QString m_Password;
    QString m_NetMode;
    quint16 m_MediaPort = 0;
    quint16 m_WebPort = 0;
    quint16 m_Vendor = 0;
    qint32 m_ChannelNum = 0;
    qint32 m_AnalogNum = 0;
    quint64 m_DevType = 0;
    bool m_bHttpAnswered = false; // the address-range probe answered with success
};
