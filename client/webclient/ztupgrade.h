// The firmware check and upgrade requests a device object holds (least form
// until the upgrade is built: the check, the session's close and the
// notice of an FTP upgrade query).
#pragma once

#include <QJsonObject>
#include <QString>

class DeviceIteminfo;
class devBase;

class ztUpgrade
{
public:
    // The background check of a fresh login: HTTP upgrades are asked with a
    // simple command, FTP upgrades with a remote-test session (its handle is
    // returned); null otherwise or without a capability wrapper.
    void* autoCheckFtpUpgrade(DeviceIteminfo* device);
    // Closes an open upgrade session and clears the handle.
    void closeSession(devBase* facade, void** session);
    // The notice {"msgType":"getFtpUpgradeInfo","data":{"NewFtpUpgradeFile":status}}
    // of a remote-test reply (status 0 when missing or unreadable).
    static QJsonObject createData(const QString& reportText);
    // "data"."NewFtpUpgradeFile" of a "getFtpUpgradeInfo" notice, else -1.
    static int analysisData(const QJsonObject& notice);

    bool m_bBackground = false;
    bool m_bFtp = false;
    QJsonObject m_PendingReport;
};
