/*
 * Gives a tree group its icon, colour, name and view filter. The icon and the notice of
 * destruction go through two static function pointers, both null until set, so this code needs no
 * knowledge of the tree behind them. Filtering has two steps: admits() judges kind and flags, and
 * compare() adds the name pattern.
 */
#include "ztgroupdata.h"

QIcon (*ztGroupData::s_groupIcon)(int offline) = nullptr;
void (*ztGroupData::s_groupDestroyed)(ztGroupData* group) = nullptr;

ztGroupData::ztGroupData(QObject* parent)
    : ztItemData(parent)
    , m_icon(startIcon())
{
    m_nTreeItemType = 2;
}

ztGroupData::~ztGroupData()
{
    // Kind 1, 5 and 7 groups go without notice; the receiver gets an object already in destruction
    // and may use it only during the call.
    if (m_nTreeItemType == 2 && s_groupDestroyed)
        s_groupDestroyed(this);
}

QIcon ztGroupData::icon(int role)
{
    if (s_groupIcon)
        m_icon = s_groupIcon(role == 364 ? 0 : m_nOffline);
    return m_icon;
}

QColor ztGroupData::color() const
{
    return QColor(s_lightTreeText ? "#FFFFFF" : "#000000");
}

QString ztGroupData::itemName() const
{
    return m_name;
}

bool ztGroupData::admits(int rexType) const
{
    const bool top = m_nTreeItemType == 1;
    switch (rexType) {
    case 3:
        return !top;
    case 5:
        return top || (m_nTreeItemType != 5 && m_bFaceSupport);
    case 6:
        // Unlike views 5 and 7, view 6 turns the top group away and also requires the group to be
        // online.
        return !top && m_bFaceSupport && m_nOffline == 0;
    case 7:
        return top || (!m_bSingleChannel && m_bAIAnalysis);
    default:
        return true;
    }
}

bool ztGroupData::compare(const QRegExp& pattern, int rexType) const
{
    const bool top = m_nTreeItemType == 1;
    switch (rexType) {
    case 1:
    case 2:
    case 4:
        return top || (m_nTreeItemType != 7 && nameMatches(pattern));
    case 3:
        return !top;
    case 5:
    case 7:
        return admits(rexType) && (top || nameMatches(pattern));
    case 6:
        return admits(rexType) && nameMatches(pattern);
    default:
        return ztItemData::compare(pattern, rexType);
    }
}

void ztGroupData::setLocalPbGropData(const ztGroupData* group)
{
    if (!group)
        return;
    m_id = group->m_id;
    m_groupName = group->m_groupName;
    m_name = group->m_name;
    m_deviceName = group->m_deviceName;
    m_nOffline = 0;
}
