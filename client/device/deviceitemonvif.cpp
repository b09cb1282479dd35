// The maker's cameras added as ONVIF devices have no ONVIF calls for their
// abilities and deterrence lights: those go over the network SDK's plain
// HTTP client. Also the push subscription and the raw face parameters.
#include "deviceiteminfo.h"
#include "ztdebuglog.h"

#include "qt_sdk_wrapper.h"
#include "ztdevbase.h"
#include "ztdevparamwrap.h"

#include <QDebug>
#include <QJsonArray>
#include <QJsonDocument>

namespace {

QString deviceUrl(const QString& address, quint16 port, const char* path)
{
    return QStringLiteral("http://%1:%2%3").arg(address).arg(port).arg(QLatin1String(path));
}

} // namespace

void DeviceIteminfo::startHttpClient(const QJsonObject& request, void (*callback)(const char*, void*), void* user)
{
    releaseHttpClient();
    const QByteArray json = QJsonDocument(request).toJson(QJsonDocument::Compact);
    http_client_param param{};
    param.json = json.constData();
    param.callback = callback;
    param.user = user;
    m_pHttpClient = qt_start_http_client(VendorType_ZT, &param);
}

void DeviceIteminfo::releaseHttpClient()
{
    m_AbilityQueryHeld = false;
    if (void* h = m_pHttpClient) {
        m_pHttpClient = nullptr;
        qt_stop_http_client(VendorType_ZT, h);
    }
}

void DeviceIteminfo::getOnvifLoginparam()
{
    startHttpClient({{QStringLiteral("http_method"), QStringLiteral("get")},
                     {QStringLiteral("url"), deviceUrl(m_Address, m_Port, "/API/ChannelConfig/AbilitySetting/Get")}},
                    &DeviceIteminfo::HttpCallBackOnvifAbilities, this);
    m_AbilityQueryHeld = m_pHttpClient != nullptr;
}

void DeviceIteminfo::HttpCallBackOnvifAbilities(const char* text, void* user)
{
    auto* device = static_cast<DeviceIteminfo*>(user);
    if (!device || !text)
        return;
    qCDebug(ztDebugLog) << "HttpCallBackOnvifAbilities" << text;
    const QJsonDocument doc = QJsonDocument::fromJson(QByteArray(text));
    if (!doc.isObject() || doc.object().value(QStringLiteral("status")).toString() != QLatin1String("success"))
        return;
    emit device->stopHttpClientOnvifParam(doc.object());
}

void DeviceIteminfo::recvStopHttpClientOnvifParam(QJsonObject result)
{
    // A light request replaced the ability query meanwhile: its answer is old.
    if (!m_AbilityQueryHeld)
        return;
    const QJsonDocument body = QJsonDocument::fromJson(result.value(QStringLiteral("http_body")).toString().toUtf8());
    if (!body.isObject())
        return;
    const QJsonArray channels = body.object().value(QStringLiteral("channel_info")).toArray();
    m_OnvifAbility = channels.first().toObject().value(QStringLiteral("ability")).toArray();
    if (m_pParamWrap)
        m_pParamWrap->m_onvifAbility = m_OnvifAbility;
    releaseHttpClient();
}

void DeviceIteminfo::queryOnvifLightConfig(void (*callback)(const char*, void*), void* user)
{
    startHttpClient({{QStringLiteral("http_method"), QStringLiteral("post")},
                     {QStringLiteral("url"), deviceUrl(m_Address, m_Port, "/API/ChannelConfig/Deterrence/Control/Get")}},
                    callback, user);
}

void DeviceIteminfo::setOnvifLightParam(QJsonObject channelSettings, void (*callback)(const char*, void*), void* user)
{
    const QJsonObject body{{QStringLiteral("version"), QStringLiteral("1.0")},
                           {QStringLiteral("channel_info"), QJsonArray{channelSettings}}};
    const QString postData = QString::fromUtf8(QJsonDocument(body).toJson(QJsonDocument::Indented));
    qCDebug(ztDebugLog) << "setOnvifLightParam" << postData;
    startHttpClient({{QStringLiteral("http_method"), QStringLiteral("post")},
                     {QStringLiteral("url"), deviceUrl(m_Address, m_Port, "/API/ChannelConfig/Deterrence/Control/Set")},
                     {QStringLiteral("post_data"), postData}},
                    callback, user);
}

void DeviceIteminfo::getNorloPush()
{
    if (m_IsHttps != 2 || !m_pDev)
        return;
    const QByteArray json = QJsonDocument(QJsonObject{{QStringLiteral("msgType"), QStringLiteral("getPushSubscribe")},
                                                      {QStringLiteral("data"), QJsonObject()}})
                                .toJson(QJsonDocument::Indented);
    async_query_json_param param{};
    param.json = json.constData();
    param.length = int32_t(json.size());
    param.callback = &DeviceIteminfo::UsbQueryCallBack;
    param.user = this;
    m_pDev->startAsyncQueryJson(&param);
}

bool DeviceIteminfo::setNorloPush(const QJsonObject& subscription)
{
    if (m_IsHttps != 2 || !m_pDev)
        return false;
    const QByteArray json = QJsonDocument(QJsonObject{{QStringLiteral("msgType"), QStringLiteral("setPushSubscribe")},
                                                      {QStringLiteral("data"), subscription}})
                                .toJson(QJsonDocument::Indented);
    async_set_json_param param{};
    param.json = json.constData();
    param.length = int32_t(json.size());
    param.callback = &DeviceIteminfo::UsbSetCallBack;
    param.user = this;
    m_pDev->startAsyncSetJson(&param);
    return true;
}

bool DeviceIteminfo::sendFaceParam(const char* data, int length)
{
    if (!m_pDev || !m_pFaceParamSession)
        return false;
    return m_pDev->sendHumanFaceParam(m_pFaceParamSession, data, length) == 0;
}
