// Channel names between the client and a device: the channel-name page of
// the private protocol or the on-screen settings of the HTTP API read into
// the channel nodes, or the client's names written into them.
#include "deviceiteminfo.h"
#include "ztdebuglog.h"

#include "deviceitem_internal.h"
#include "deviceobjecthost.h"
#include "httpobj.h"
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

constexpr int kOsdGetIndex = 69;
constexpr int kOsdSetIndex = 70;
constexpr int kOsdTimeoutSeconds = 20;

} // namespace

void DeviceIteminfo::collectNameChannels()
{
    m_ChNameChannels.clear();
    if (deviceLoginMode())
        m_ChNameChannels = m_Channels;
    else if (s_host)
        s_host->getChsForDev(quint64(m_ID), m_ChNameChannels, -1);
}

void DeviceIteminfo::channelNamesTaken(bool changed)
{
    if (!s_host)
        return;
    if (deviceLoginMode())
        s_host->setListViewChannelName(m_ChNameChannels);
    else if (changed)
        s_host->modChannels(m_ChNameChannels, this);
}

void DeviceIteminfo::updateChNameByDev()
{
    collectNameChannels();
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
    channelNamesTaken(changed);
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

// --- on-screen names over the HTTP API ---------------------------------------

void DeviceIteminfo::querydevchinfo(QJsonObject body, bool forSettings)
{
    if (!m_pHttp)
        return;
    m_OsdForSettings = forSettings;
    // The names' synchronisation at login asks once; the settings page asks
    // again while it is open.
    if (forSettings)
        m_pHttp->postAPI(QStringLiteral("/API/ChannelConfig/OSD/Get"), body, kOsdGetIndex, kOsdTimeoutSeconds);
    else
        m_pHttp->postAPIOnce(QStringLiteral("/API/ChannelConfig/OSD/Get"), body, kOsdGetIndex, kOsdTimeoutSeconds);
}

void DeviceIteminfo::SetDevChInfo(QJsonObject body)
{
    if (!m_pHttp)
        return;
    m_OsdForSettings = true;
    m_pHttp->postAPI(QStringLiteral("/API/ChannelConfig/OSD/Set"), body, kOsdSetIndex, kOsdTimeoutSeconds);
}

QMap<QString, QString> DeviceIteminfo::osdNames(const QJsonObject& reply, int n)
{
    m_OsdChannelInfo = reply.value(QStringLiteral("data")).toObject().value(QStringLiteral("channel_info")).toObject();
    const QStringList keys = m_OsdChannelInfo.keys();
    QMap<QString, QString> names;
    for (int i = 0; i < qMin(n, keys.size()); ++i) {
        const QJsonObject name = m_OsdChannelInfo.value(keys.at(i)).toObject().value(QStringLiteral("name")).toObject();
        const QJsonValue text = name.value(QStringLiteral("text"));
        // A device answer without a usable name never blanks the client's.
        if (!name.isEmpty() && text.isString() && !text.toString().isEmpty())
            names.insert(keys.at(i), text.toString());
    }
    return names;
}

void DeviceIteminfo::analyzeChnNameInfo(const QJsonObject& reply, int result)
{
    qCDebug(ztDebugLog) << __FUNCTION__ << __LINE__ << "ChnNameInfo:" << reply;
    if (result != 0 || reply.isEmpty())
        return;
    collectNameChannels();
    const QMap<QString, QString> names = osdNames(reply, m_ChNameChannels.size());
    bool changed = false;
    for (int i = 0; i < qMin(m_ChNameChannels.size(), m_OsdChannelInfo.size()); ++i) {
        ztChannelData* node = m_ChNameChannels.at(i);
        const auto it = names.constFind(getBoardChName(int(node->m_chNo)));
        if (it == names.constEnd() || it.value() == node->m_name)
            continue;
        node->m_name = it.value();
        changed = true;
    }
    channelNamesTaken(changed);
}

void DeviceIteminfo::SetChnNameInfo(QJsonObject reply, int result)
{
    qCDebug(ztDebugLog) << __FUNCTION__ << __LINE__ << "ChnNameInfo:" << reply;
    if (result != 0 || reply.isEmpty())
        return;
    collectNameChannels();
    QMap<QString, QString> names = osdNames(reply, m_ChNameChannels.size());
    bool changed = false;
    for (const ztChannelData* node : qAsConst(m_ChNameChannels)) {
        const auto it = names.find(getBoardChName(int(node->m_chNo)));
        if (it == names.end() || it.value() == node->m_name)
            continue;
        it.value() = node->m_name;
        changed = true;
    }
    if (!changed)
        return;
    QJsonObject data = reply.value(QStringLiteral("data")).toObject();
    QJsonObject info = data.value(QStringLiteral("channel_info")).toObject();
    for (auto member = info.begin(); member != info.end(); ++member) {
        QJsonObject channel = member.value().toObject();
        QJsonObject name = channel.value(QStringLiteral("name")).toObject();
        if (name.isEmpty() || !names.contains(member.key()))
            continue;
        name.insert(QStringLiteral("text"), names.value(member.key()));
        channel.insert(QStringLiteral("name"), name);
        member.value() = channel;
    }
    data.insert(QStringLiteral("channel_info"), info);
    reply.insert(QStringLiteral("data"), data);
    SetDevChInfo(reply);
}
