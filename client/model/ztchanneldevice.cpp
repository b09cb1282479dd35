// ztChannelData::getDevice, with the registry it asks: the node library
// itself does not depend on the registry (see ztchanneldata.h).
#include "ztchanneldata.h"

#include "model_servicelocator.h"
#include "ztequipmentmodel.h"

DeviceIteminfo* ztChannelData::getDevice() const
{
    if (Model_ServiceLocator::zt_nLoginType != 0)
        return Model_ServiceLocator::getDevForDevLogin();
    ZTEquipmentModel* devices = Model_ServiceLocator::getDevicesModel();
    return devices ? devices->getDevItemByID(qint64(m_deviceId)) : nullptr;
}
