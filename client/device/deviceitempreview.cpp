// What the live page asks of the device object: the channel keys of the
// HTTP API, the routing of the page's HTTP answers and a fresh read of the
// channel names.
#include "deviceiteminfo.h"

#include "deviceitem_internal.h"
#include "deviceobjecthost.h"
#include "ztdevbase.h"

#include <QDebug>
#include <QJsonDocument>
#include <QJsonObject>

QString DeviceIteminfo::getBoardChName(int channel) const
{
    const QString analog = QStringLiteral("CH%1"), ip = QStringLiteral("IP_CH%1");
    if ((s_host && s_host->editionSwitches().channelKeys) || m_DevType == 0 || m_DevType == 3)
        return analog.arg(channel + 1);
    if (m_AnalogNum == 0)
        return (m_ChannelNum == 1 ? analog : ip).arg(channel + 1);
    if (channel < m_AnalogNum)
        return analog.arg(channel + 1);
    return ip.arg(channel - m_AnalogNum + 1);
}

void DeviceIteminfo::queryChName(bool fromDevice)
{
    if (m_IsHttps == 2) {
        if (!m_pDev)
            return;
        m_ChNameFromDev = fromDevice;
        const QJsonObject request{{QStringLiteral("message"), kChannelNamesPage}, {QStringLiteral("type"), 1000},
                                  {QStringLiteral("data"), QString()}};
        m_pDev->queryParam(QString::fromUtf8(QJsonDocument(request).toJson(QJsonDocument::Indented)),
                           kChannelNamesPage, this);
        return;
    }
    m_ChNameFromDev = fromDevice;
    querydevchinfo(QJsonObject(), false);
}
