/*
 * Posts face-group requests over HTTP and stores whatever comes back, with one list each for
 * requests, replies, alarms and session events. Nothing here trims or reads those lists.
 */
#include "faceoperateobj.h"

#include "deviceiteminfo.h"
#include "httpobj.h"
#include "ztdevevents.h"
#include "ztdebuglog.h"

#include <QDebug>
#include <QJsonDocument>

void FaceOperateObj::getGroupInfo(DeviceIteminfo* device, const QString& msgId, int index)
{
    if (!device)
        return;
    const bool direct = device->m_IsHttps != 2;
    // Logged before the transport check, so a device whose m_IsHttps is 2 leaves an entry with
    // posted false.
    m_groupRequests.append(GroupRequest{device->m_ID, msgId, index, direct});
    if (!direct)
        return;
    QJsonObject body;
    body.insert(QStringLiteral("MsgId"), msgId);
    device->httpClient()->postAPI(QStringLiteral("/API/AI/FDGroup/Get"), body, index, 20, -1);
}

void FaceOperateObj::analyseMsgid(const QJsonObject& reply, DeviceIteminfo*, int, bool)
{
    m_replies.append(reply);
}

void FaceOperateObj::ParseFaceAlarmData(const char* text, const QString& name, DeviceIteminfo* device)
{
    QJsonParseError error{};
    // A null text becomes an empty one, which fails to parse and is logged, not kept.
    const QJsonDocument doc = QJsonDocument::fromJson(QByteArray(text ? text : ""), &error);
    if (error.error != QJsonParseError::NoError || !doc.isObject()) {
        qCDebug(ztDebugLog) << "face alarm not parsed:" << error.errorString();
        return;
    }
    m_faceAlarms.append(FaceAlarm{device ? device->m_ID : 0, name, doc.object()});
}

void FaceOperateObj::customEvent(QEvent* event)
{
    if (int(event->type()) != DevEvent_FaceParam)
        return;
    auto* e = static_cast<QDevDataEvent*>(event);
    // The bytes are copied, so the text outlives the event.
    m_sessionEvents.append(QByteArray(e->GetData() ? e->GetData() : ""));
}
