// Stands in for the login dialog's first-password dialog (not built yet):
// over the device object's HTTP API client it reads the password rules
// (request 142) and the transfer key (143), checks the new password against
// the rules and sends it encrypted (119), as that dialog will. The device
// object then logs in again with the new password.
#pragma once

#include "psw_vertify_info.h"

#include <QJsonObject>
#include <QObject>
#include <QString>

class DeviceIteminfo;

class FirstPasswordFlow : public QObject
{
public:
    explicit FirstPasswordFlow(DeviceIteminfo* device);

    // Starts with the rules; the transfer key and the set follow.
    void start(const QString& newPassword);

    PSW_Vertify_info info;
    bool rulesRead = false;
    bool keyRead = false;
    bool sent = false;
    QString refusal;        // the rules' reason when the password was not sent
    QJsonObject sentBody;   // "data" of the set request
    QJsonObject setReply;   // the device's answer to the set (SetEncyPwdSuccess)
    int setResult = -1;

private:
    void onRules(int index, QJsonObject reply, int result);
    void onKey(int index, QJsonObject reply, int result);
    void onSet(int index, QJsonObject reply, int result);

    DeviceIteminfo* m_device;
    QString m_newPassword;
    QString m_oldPassword;
};
