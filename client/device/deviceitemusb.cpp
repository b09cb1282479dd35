// The device's USB state over an asynchronous JSON message.
#include "deviceiteminfo.h"
#include "ztdebuglog.h"

#include "ztdevbase.h"

#include <QByteArray>
#include <QDebug>
#include <QJsonDocument>
#include <QJsonObject>

namespace {
const char kQuery[] = "{\"msgType\":\"getMobileDevInfo\"}";
} // namespace

void DeviceIteminfo::queryUsbState()
{
    if (!m_pDev)
        return;
    async_query_json_param param{};
    param.json = kQuery;
    param.length = int32_t(sizeof(kQuery) - 1);
    param.callback = &DeviceIteminfo::UsbQueryCallBack;
    param.user = this;
    m_pDev->startAsyncQueryJson(&param);
}

void DeviceIteminfo::UsbQueryCallBack(const char* text, int length, void* user)
{
    auto* device = static_cast<DeviceIteminfo*>(user);
    if (!device || !text || length <= 0)
        return;
    const QJsonObject reply = QJsonDocument::fromJson(QByteArray(text, length)).object();
    const QString type = reply.value(QStringLiteral("msgType")).toString();
    const QJsonObject data = reply.value(QStringLiteral("data")).toObject();
    if (type == QLatin1String("getMobileDevInfo")) {
        if (data.isEmpty())
            return;
        // Only the text "1" is on; the number 1 is not the device's answer.
        emit device->ParseUsbJsonData(data.value(QStringLiteral("MobileDevEnable")).toString() == QLatin1String("1"));
    } else if (type == QLatin1String("getPushSubscribe")) {
        qCDebug(ztDebugLog) << "UsbQueryCallBack" << QJsonDocument(data).toJson(QJsonDocument::Compact);
        // Stored on the object's own thread; dropped if it is gone by then.
        QMetaObject::invokeMethod(device, [device, data] { device->m_PushSubscribe = data; }, Qt::QueuedConnection);
    }
}

void DeviceIteminfo::UsbSetCallBack(bool ok, const char* text, int length, void* user)
{
    auto* device = static_cast<DeviceIteminfo*>(user);
    if (!device)
        return;
    // No answer at all from a failed request still tells the operator it failed.
    if (!text || length <= 0) {
        if (!ok)
            emit device->SetUsbJsonData(false);
        return;
    }
    const QJsonObject reply = QJsonDocument::fromJson(QByteArray(text, length)).object();
    if (reply.value(QStringLiteral("msgType")).toString() != QLatin1String("setMobileDevInfo"))
        return;
    const QJsonObject data = reply.value(QStringLiteral("data")).toObject();
    if (data.isEmpty())
        return;
    emit device->SetUsbJsonData(data.value(QStringLiteral("result")).toString() == QLatin1String("success"));
}
