#include "ztpicoperateobj.h"

#include "deviceiteminfo.h"
#include "ztdevevents.h"

#include <QJsonDocument>

void ZTPicOperateObj::SetPicPlayBackParam(const QString& startTime, const QString& endTime,
                                          const QJsonArray& channels, unsigned long long typeBits,
                                          DeviceIteminfo* device)
{
    m_strStart = startTime;
    m_strEnd = endTime;
    m_channels = channels;
    m_typeBits = typeBits;
    m_pDevice = device;
}

QByteArray ZTPicOperateObj::pageRequest(int page) const
{
    const QJsonObject data{{QStringLiteral("MsgId"), QStringLiteral("PicPlayBack")},
                           {QStringLiteral("StartTime"), m_strStart},
                           {QStringLiteral("EndTime"), m_strEnd},
                           {QStringLiteral("Channel"), m_channels},
                           {QStringLiteral("TypeBits"), double(m_typeBits)},
                           {QStringLiteral("PicStartIndex"), kPageSize * page},
                           {QStringLiteral("PicEndIndex"), kPageSize * page + kPageSize}};
    const QJsonObject o{{QStringLiteral("msgType"), QStringLiteral("PIC_getPicture")}, {QStringLiteral("data"), data}};
    return QJsonDocument(o).toJson(QJsonDocument::Compact);
}

bool ZTPicOperateObj::getPlayBackPicForPage(int page)
{
    // Without a session the page's search time-out ends the wait.
    if (!m_pDevice || !m_pDevice->facade() || !m_pDevice->m_pFaceParamSession)
        return false;
    const QByteArray text = pageRequest(page);
    // The device reads the text up to its terminating zero.
    return m_pDevice->sendFaceParam(text.constData(), text.size() + 1);
}

void ZTPicOperateObj::ParseJsonData(const char* text, int length, DeviceIteminfo* device)
{
    Q_UNUSED(length)
    Q_UNUSED(device)
    QJsonParseError error{};
    const QJsonDocument doc = QJsonDocument::fromJson(QByteArray(text ? text : ""), &error);
    if (error.error != QJsonParseError::NoError || !doc.isObject())
        return;
    m_results.clear();
    const QJsonObject o = doc.object();
    const QJsonObject data = o.value(QStringLiteral("data")).toObject();
    if (o.value(QStringLiteral("msgType")).toString() != QLatin1String("PIC_getPicture") ||
        !data.contains(QStringLiteral("Result")) || data.value(QStringLiteral("Result")).toInt(-1) != 0)
        return;
    m_nTotal = data.value(QStringLiteral("Count")).toInt();
    emit updatePicPageCountReq(m_nTotal);
    for (const QJsonValue& v : data.value(QStringLiteral("Picture")).toArray())
        if (v.isObject())
            m_results.append(v.toObject());
    emit updatePlayBackPicForPageReq();
}

void ZTPicOperateObj::customEvent(QEvent* event)
{
    if (int(event->type()) != DevEvent_FaceParam)
        return;
    auto* e = static_cast<QDevDataEvent*>(event);
    ParseJsonData(e->GetData(), 0, nullptr);
}
