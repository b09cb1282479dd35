// The firmware check and upgrade requests a device object holds: the
// background check after a login, the operator's check, the upgrade
// session's close and the notice of an FTP upgrade query.
#pragma once

#include <QJsonObject>
#include <QString>

class DeviceIteminfo;
class devBase;

class ztUpgrade
{
public:
    // owner: the device object holding this one.
    explicit ztUpgrade(DeviceIteminfo* owner = nullptr) : m_pOwner(owner) {}

    // The background check of a fresh login: HTTP upgrades are asked with a
    // simple command, FTP upgrades with a remote-test session (its handle is
    // returned); null otherwise or without a capability wrapper.
    void* autoCheckFtpUpgrade(DeviceIteminfo* device);
    // The operator's check: HTTP API devices ask over it; otherwise a simple
    // command (online upgrades) or a new remote-test session (FTP upgrades,
    // its handle replaces the one in session).
    void upgradeDev(devBase* facade, void** session);
    // Closes an open upgrade session and clears the handle.
    void closeSession(devBase* facade, void** session);
    // The notice {"msgType":"getFtpUpgradeInfo","data":{"NewFtpUpgradeFile":status}}
    // of a remote-test reply (status 0 when missing or unreadable).
    static QJsonObject createData(const QString& reportText);
    // "data"."NewFtpUpgradeFile" of a "getFtpUpgradeInfo" notice (0 when
    // absent), else -1.
    static int analysisData(const QJsonObject& notice);

    bool m_bBackground = false;
    bool m_bFtp = false;
    QJsonObject m_PendingReport;

private:
    DeviceIteminfo* m_pOwner = nullptr;
};
