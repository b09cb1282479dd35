/*
 * Runs a chain of three requests, each of the last two sent from the handler of the reply before
 * it: rules, key, set. A non-zero result for the rules or the key ends the chain, and the public
 * flags show how far it came. `info` gathers the rules, the key and the new password between the
 * steps.
 */
#include "first_password_flow.h"

#include "deviceiteminfo.h"
#include "httpobj.h"

#include <QJsonArray>

FirstPasswordFlow::FirstPasswordFlow(DeviceIteminfo* device) : m_device(device)
{
    connect(device, &DeviceIteminfo::sendGetPasswordRuleRes, this,
            [this](int i, QJsonObject r, int s) { onRules(i, r, s); });
    connect(device, &DeviceIteminfo::sendGetPublicKeyRes, this, [this](int i, QJsonObject r, int s) { onKey(i, r, s); });
    connect(device, &DeviceIteminfo::SetEncyPwdSuccess, this, [this](int i, QJsonObject r, int s) { onSet(i, r, s); });
}

void FirstPasswordFlow::start(const QString& newPassword)
{
    m_newPassword = newPassword;
    info.setDefaultUsrnameAndMaxlen(m_device->m_User, 0);
    m_device->httpClient()->postAPI(QStringLiteral("/API/AccountRules/Get"),
                                    QJsonObject{{QStringLiteral("version"), QStringLiteral("1.0")}}, 142);
}

void FirstPasswordFlow::onRules(int, QJsonObject reply, int result)
{
    if (result != 0)
        return;
    // A reply without these objects hands on an empty one, and the chain still goes on to the key.
    info.setPswObj(reply.value(QStringLiteral("data")).toObject().value(QStringLiteral("password")).toObject());
    rulesRead = true;
    const QJsonObject body{{QStringLiteral("version"), QStringLiteral("1.0")},
                           {QStringLiteral("data"), QJsonObject{{QStringLiteral("type"), QStringLiteral("base_x_public")}}}};
    m_device->httpClient()->postAPI(QStringLiteral("/API/Login/TransKey/Get"), body, 143);
}

void FirstPasswordFlow::onKey(int, QJsonObject reply, int result)
{
    if (result != 0)
        return;
    // Only the first listed key is used; an empty list yields an empty key and sequence 0.
    const QJsonObject key = reply.value(QStringLiteral("data")).toObject().value(QStringLiteral("Key_lists")).toArray().at(0).toObject();
    info.setPublicKeyAndSeq(key.value(QStringLiteral("key")).toString().toLatin1(), key.value(QStringLiteral("seq")).toInt());
    keyRead = true;
    info.setPassWord(m_newPassword);
    // On a refusal `sent` stays false and the device keeps its old password.
    if (!info.isPassWordOk(refusal))
        return;
    // The body is built while `info` still holds the password, which is cleared once the request
    // is posted.
    sentBody = info.passwordSetData();
    // The login after a successful set takes the new password.
    m_oldPassword = m_device->m_Password;
    m_device->m_Password = m_newPassword;
    m_device->httpClient()->postAPI(QStringLiteral("/API/FirstLogin/Password/Set"),
                                    QJsonObject{{QStringLiteral("version"), QStringLiteral("1.0")},
                                                {QStringLiteral("data"), sentBody}},
                                    119);
    info.clearPassword();
    sent = true;
}

void FirstPasswordFlow::onSet(int, QJsonObject reply, int result)
{
    setReply = reply;
    setResult = result;
    // Result 0 alone is not enough: if the reply's own "result" text is not "success", the old
    // password is put back too.
    if (result != 0 || reply.value(QStringLiteral("result")).toString() != QLatin1String("success"))
        m_device->m_Password = m_oldPassword;
}
