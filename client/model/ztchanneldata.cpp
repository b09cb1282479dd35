/*
 * Gives a channel node its icon, name, colour and filter answer for the tree, and runs the delay
 * before video loss is reported. Icons and the view rule come through static function pointers
 * that are null until set, so each use tests them first. The delay runs from startLossDelay
 * through the timer to onLossDelay, which emits videoState.
 */
#include "ztchanneldata.h"
#include "ztdebuglog.h"

#include <QDebug>

QIcon (*ztChannelData::s_iconForStatus)(int status, int shape) = nullptr;
QIcon (*ztChannelData::s_onlineIcon)(bool online, int shape) = nullptr;

ztChannelData::ztChannelData(QObject* parent)
    : ztItemData(parent)
    , m_icon(startIcon())
{
    m_nTreeItemType = 3;
    m_timer.setSingleShot(true);
    m_timer.setInterval(1000);
    connect(&m_timer, &QTimer::timeout, this, &ztChannelData::onLossDelay);
}

ztChannelData::~ztChannelData() = default;

QIcon ztChannelData::icon(int role)
{
    // Nodes of type 4 are drawn without an icon; the constructor sets 3.
    if (m_nTreeItemType == 4)
        return QIcon();
    const int shape = m_nShape;
    // Role 368 shows map placement (9 online, 10 offline) and role 367 a record strategy (7
    // online, 8 offline); both fall back to the live-view status when the channel has none, with
    // -1 meaning no strategy. Roles other than these and 360 get the plain online or offline icon.
    if (role == 368 && s_iconForStatus)
        m_icon = s_iconForStatus(m_bOnEmap ? (m_bOnline ? 9 : 10) : m_nPreviewStatus, shape);
    else if (role == 367 && s_iconForStatus)
        m_icon = s_iconForStatus(m_nRecordStrategyId == -1 ? m_nPreviewStatus : (m_bOnline ? 7 : 8), shape);
    else if (role == 360 && s_iconForStatus)
        m_icon = s_iconForStatus(m_nPreviewStatus, shape);
    else if (role != 360 && role != 367 && role != 368 && s_onlineIcon)
        m_icon = s_onlineIcon(m_bOnline, shape);
    return m_icon;
}

QColor ztChannelData::color() const
{
    return QColor(s_lightTreeText ? "#FFFFFF" : "#000000");
}

QString ztChannelData::itemName() const
{
    return m_name;
}

bool (*ztChannelData::s_viewRule)(const ztChannelData*, int) = nullptr;

// Kinds 1 and 7 filter by name alone, 2 admits no channel, and 3 and 6 admit every one. Kinds 4
// and 5 need the rule as well as the name, so they admit nothing while s_viewRule is null.
bool ztChannelData::compare(const QRegExp& pattern, int rexType) const
{
    switch (rexType) {
    case 1:
    case 7:
        return nameMatches(pattern);
    case 2:
        return false;
    case 3:
    case 6:
        return true;
    case 4:
    case 5:
        return s_viewRule && s_viewRule(this, rexType) && nameMatches(pattern);
    default:
        return ztItemData::compare(pattern, rexType);
    }
}

// Copies only the ids and names; channel number, stream type and status stay as they were.
void ztChannelData::setLocalPbChannelData(const ztChannelData* node)
{
    if (!node)
        return;
    m_id = node->m_id;
    m_groupId = node->m_groupId;
    m_deviceId = node->m_deviceId;
    m_groupName = node->m_groupName;
    m_name = node->m_name;
    m_deviceName = node->m_deviceName;
}

// Alarms of one type are counted by repetition: raised twice, a type stays listed until it has
// been cleared twice.
void ztChannelData::updateAlarmList(int alarmType, bool active)
{
    if (active)
        m_alarmList.append(alarmType);
    else
        m_alarmList.removeOne(alarmType);
}

void ztChannelData::startLossDelay()
{
    // A running delay is not restarted, so repeated calls cannot push the report back.
    if (!m_timer.isActive())
        m_timer.start();
}

void ztChannelData::onLossDelay()
{
    // The status is read again when the second is over: a channel that has left 3 (offline with a
    // live window) and 6 (asleep) by then reports no loss.
    if (m_nPreviewStatus == 3 || m_nPreviewStatus == 6)
        emit videoState(true);
    qCDebug(ztDebugLog) << "timeout stop:" << "ch:" << m_name;
    m_timer.stop();
}
