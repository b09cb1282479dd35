#include "ztgroupdata.h"

ztGroupData::ztGroupData(QObject* parent)
    : ztItemData(parent)
{
    m_nTreeItemType = 2;
}

ztGroupData::~ztGroupData() = default;

QString ztGroupData::itemName() const
{
    return m_name;
}
