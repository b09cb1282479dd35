#include "ztfirstpasswordsender.h"

#include "deviceiteminfo.h"
#include "httpobj.h"
#include "widget_changepwd.h"
#include "ztdebuglog.h"

#include <QJsonArray>

ztFirstPasswordSender::ztFirstPasswordSender(DeviceIteminfo* device, widget_ChangePwd* content, QObject* parent)
    : QObject(parent), m_device(device), m_content(content)
{
}

void ztFirstPasswordSender::prepare()
{
    DeviceIteminfo* device = m_device;
    const bool sealed = device && device->m_PasswordEnc != 0;
    if (m_content)
        m_content->setRulesRequired(sealed);
    if (!sealed || !device->m_pHttp)
        return;
    m_replies = 0;
    connect(device, &DeviceIteminfo::sendGetPasswordRuleRes, this, &ztFirstPasswordSender::onRules,
            Qt::UniqueConnection);
    connect(device, &DeviceIteminfo::sendGetPublicKeyRes, this, &ztFirstPasswordSender::onKey, Qt::UniqueConnection);
    device->m_pHttp->postAPI(QStringLiteral("/API/AccountRules/Get"), QJsonObject{{"version", "1.0"}}, 142, 20, -1);
    const QJsonObject body{{"version", "1.0"},
                           {"data", QJsonObject{{"type", QJsonArray{QStringLiteral("base_x_public")}}}}};
    device->m_pHttp->postAPI(QStringLiteral("/API/Login/TransKey/Get"), body, 143, 20, -1);
}

void ztFirstPasswordSender::onRules(int index, QJsonObject reply, int status)
{
    if (m_device)
        disconnect(m_device, &DeviceIteminfo::sendGetPasswordRuleRes, this, &ztFirstPasswordSender::onRules);
    if (status || reply.isEmpty())
        qCDebug(ztDebugLog) << "first password rules" << "index:" << index << "not read";
    else
        m_policy.setPswObj(reply.value("data").toObject().value("password").toObject());
    if (++m_replies >= 2 && m_content)
        m_content->setVinfo(&m_policy);
}

void ztFirstPasswordSender::onKey(int index, QJsonObject reply, int status)
{
    if (m_device)
        disconnect(m_device, &DeviceIteminfo::sendGetPublicKeyRes, this, &ztFirstPasswordSender::onKey);
    if (status || reply.isEmpty()) {
        qCDebug(ztDebugLog) << "first password key" << "index:" << index << "not read";
    } else {
        const QJsonObject key = reply.value("data").toObject().value("Key_lists").toArray().first().toObject();
        m_policy.setPublicKeyAndSeq(key.value("key").toString().toUtf8(), key.value("seq").toInt());
    }
    if (++m_replies >= 2 && m_content)
        m_content->setVinfo(&m_policy);
}

bool ztFirstPasswordSender::send(const QString& password, const QString& cipher)
{
    DeviceIteminfo* device = m_device;
    if (!device || !device->m_pHttp || password.isEmpty())
        return false;
    QJsonObject data;
    if (!cipher.isEmpty() && m_content) {
        const PSW_Vertify_info& policy = m_content->policy();
        data.insert(QStringLiteral("base_enc_password"),
                    QJsonObject{{"cipher", cipher},
                                {"seq", int(policy.seq)},
                                {"peer_key", QString::fromUtf8(policy.getMypbk())}});
    } else {
        data.insert(QStringLiteral("password"), password);
        data.insert(QStringLiteral("confirm_password"), password);
    }
    device->setPendingFirstPassword(password);
    connect(device, &DeviceIteminfo::SetEncyPwdSuccess, this, &ztFirstPasswordSender::onSet, Qt::UniqueConnection);
    device->m_pHttp->postAPI(QStringLiteral("/API/FirstLogin/Password/Set"),
                             QJsonObject{{"version", "1.0"}, {"data", data}}, 119, 20, -1);
    return true;
}

void ztFirstPasswordSender::onSet(int, QJsonObject reply, int status)
{
    if (m_device)
        disconnect(m_device, &DeviceIteminfo::SetEncyPwdSuccess, this, &ztFirstPasswordSender::onSet);
    const bool ok = status == 0 && reply.value(QStringLiteral("result")).toString() == QLatin1String("success");
    emit answered(ok, reply.value(QStringLiteral("error_code")).toString());
}
