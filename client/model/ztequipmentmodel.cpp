#include "ztequipmentmodel.h"

#include "deviceiteminfo.h"

void ZTEquipmentModel::LogoutAllDevice()
{
    for (DeviceIteminfo* d : m_devices)
        d->logout();
}
