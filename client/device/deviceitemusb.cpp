// The device's USB state over an asynchronous JSON message.
#include "deviceiteminfo.h"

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
    if (type == QLatin1String("getMobileDevInfo")) {
        const QJsonObject data = reply.value(QStringLiteral("data")).toObject();
        if (data.isEmpty())
            return;
        const QJsonValue v = data.value(QStringLiteral("MobileDevEnable"));
        const QString on = v.isString() ? v.toString() : QString::number(v.toInt());
        emit device->ParseUsbJsonData(on == QLatin1String("1"));
    }
}

void DeviceIteminfo::UsbSetCallBack(bool ok, const char* text, int length, void* user)
{
    auto* device = static_cast<DeviceIteminfo*>(user);
    if (!device)
        return;
    // A device that answers names its outcome; no text counts as the flag.
    bool success = ok;
    if (text && length > 0) {
        const QJsonObject data =
            QJsonDocument::fromJson(QByteArray(text, length)).object().value(QStringLiteral("data")).toObject();
        if (data.contains(QStringLiteral("result")))
            success = data.value(QStringLiteral("result")).toString() == QLatin1String("success");
    }
    emit device->SetUsbJsonData(success);
}
