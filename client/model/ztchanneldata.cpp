#include "ztchanneldata.h"

ztChannelData::ztChannelData(QObject* parent)
    : ztItemData(parent)
{
    m_nTreeItemType = 3;
}

ztChannelData::~ztChannelData() = default;

QString ztChannelData::itemName() const
{
    return m_name;
}
