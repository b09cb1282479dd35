// The first password of a device still on its factory one, set over the
// device's HTTP API from the device list (the add dialog, before any login,
// sends only the clear form itself): the device's
// password rules and transfer key are read first where the device takes its
// password only sealed, then the change-password content's result goes out
// as request 119. The device object takes the new password, and logs in
// again with it, only once the device said "success".
#pragma once

#include "psw_vertify_info.h"

#include <QJsonObject>
#include <QObject>
#include <QPointer>
#include <QString>

class DeviceIteminfo;
class widget_ChangePwd;

class ztFirstPasswordSender : public QObject
{
    Q_OBJECT
public:
    ztFirstPasswordSender(DeviceIteminfo* device, widget_ChangePwd* content, QObject* parent = nullptr);

    // Readies the content for this device: without the rules of a device
    // that wants them, OK refuses and sends nothing.
    void prepare();
    // Sends the password the content accepted (the cipher text when sealed,
    // else empty); false when the device or its HTTP client is gone.
    bool send(const QString& password, const QString& cipher);

signals:
    // The device's answer to the set: ok on "success"; its error code else.
    void answered(bool ok, const QString& errorCode);

private:
    void onRules(int index, QJsonObject reply, int status);
    void onKey(int index, QJsonObject reply, int status);
    void onSet(int index, QJsonObject reply, int status);

    QPointer<DeviceIteminfo> m_device;
    QPointer<widget_ChangePwd> m_content;
    PSW_Vertify_info m_policy;
    int m_replies = 0;
};
