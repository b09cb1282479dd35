// Channel names between the client and a device reached over the private
// protocol: the device's channel-name page read into the channel nodes, or
// the client's names written into it.
#include "deviceiteminfo.h"

#include "deviceitem_internal.h"
#include "deviceobjecthost.h"
#include "ztchanneldata.h"
#include "ztdevbase.h"

#include <QDebug>
#include <QJsonArray>

namespace {

// Elements flagged so keep their name in "NewChName" (longer names).
constexpr int kNewNameFlag = 165;

QString nameKey(const QJsonObject& element)
{
    return element.value(QStringLiteral("NewNameFlag")).toInt() == kNewNameFlag ? QStringLiteral("NewChName")
                                                                                : QStringLiteral("ChnName");
}

QString channelPageRequest(int type, const QString& data)
{
    const QJsonObject request{{"message", kChannelNamesPage}, {"type", type}, {"data", data}};
    return QString::fromUtf8(QJsonDocument(request).toJson(QJsonDocument::Indented));
}

} // namespace

void DeviceIteminfo::updateChNameByDev()
{
    m_ChNameChannels.clear();
    if (deviceLoginMode())
        m_ChNameChannels = m_Channels;
    else if (s_host)
        s_host->getChsForDev(quint64(m_ID), m_ChNameChannels, -1);
    const QJsonArray names = m_ChNameDoc.array();
    const int n = qMin(names.size(), m_ChNameChannels.size());
    bool changed = false;
    for (int i = 0; i < n; ++i) {
        const QJsonObject element = names.at(i).toObject();
        const QString name = element.value(nameKey(element)).toString();
        // A device without a name for a channel keeps the client's.
        if (name.isEmpty())
            continue;
        ztChannelData* node = m_ChNameChannels.at(i);
        if (node->m_name == name)
            continue;
        node->m_name = name;
        changed = true;
    }
    if (!s_host)
        return;
    if (deviceLoginMode())
        s_host->setListViewChannelName(m_ChNameChannels);
    else if (changed)
        s_host->modChannels(m_ChNameChannels, this);
}

void DeviceIteminfo::setChname(const QList<ztChannelData*>& channels)
{
    QJsonArray names = m_ChNameDoc.array();
    if (!m_pDev || names.isEmpty())
        return;
    for (const ztChannelData* node : channels) {
        if (node->m_deviceId != quint64(m_ID))
            continue;
        const qint64 l = qint64(node->m_chNo);
        if (l < 0 || l >= names.size())
            continue;
        QJsonObject element = names.at(int(l)).toObject();
        element.insert(nameKey(element), node->m_name);
        names.replace(int(l), element);
    }
    m_ChNameDoc = QJsonDocument(names);
    m_pDev->setParam(channelPageRequest(2000, QString()),
                     QString::fromUtf8(m_ChNameDoc.toJson(QJsonDocument::Indented)), kChannelNamesPage, this);
}
