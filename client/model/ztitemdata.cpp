#include "ztitemdata.h"

ztItemData::ztItemData(QObject* parent)
    : QObject(parent)
{
}

ztItemData::~ztItemData() = default;

QString ztItemData::itemName() const
{
    return m_name;
}
