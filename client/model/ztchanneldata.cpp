#include "ztchanneldata.h"

#include "model_servicelocator.h"
#include "ztequipmentmodel.h"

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

DeviceIteminfo* ztChannelData::getDevice() const
{
    if (Model_ServiceLocator::zt_nLoginType != 0)
        return Model_ServiceLocator::getDevForDevLogin();
    ZTEquipmentModel* devices = Model_ServiceLocator::getDevicesModel();
    return devices ? devices->getDevItemByID(qint64(m_deviceId)) : nullptr;
}
