/*
 * Builds tickets and holds on devBase's registry of facades: a ticket remembers a facade pointer
 * with its serial, and a true hold stands for one beginParamCall, which release() pairs with one
 * endParamCall.
 */
#include "ztdevicejob.h"

#include "deviceiteminfo.h"
#include "ztdevbase.h"

#include <map>
#include <mutex>
#include <vector>

DeviceHold& DeviceHold::operator=(DeviceHold&& other) noexcept
{
    if (this != &other) {
        // Ends the hold already owned before taking the other's. Without the self check, a
        // self-move would end the hold and leave the object empty.
        release();
        m_dev = std::exchange(other.m_dev, nullptr);
    }
    return *this;
}

void* DeviceHold::handle() const
{
    return m_dev ? m_dev->deviceHandle() : nullptr;
}

void DeviceHold::release()
{
    if (devBase* dev = std::exchange(m_dev, nullptr))
        devBase::endParamCall(dev);
}

DeviceTicket::DeviceTicket(devBase* facade)
{
    if (!facade)
        return;
    // Only a registered facade has a serial worth keeping.
    if (devBase::beginParamCall(facade)) {
        m_dev = facade;
        // The short call keeps the facade valid while its serial is read. If the facade is not
        // registered, the ticket stays null.
        m_serial = facade->serial();
        devBase::endParamCall(facade);
    }
}

DeviceTicket DeviceTicket::of(const DeviceIteminfo* device)
{
    return DeviceTicket(device ? device->facade() : nullptr);
}

DeviceTicket DeviceTicket::ofHandle(void* deviceHandle)
{
    DeviceTicket t;
    quint64 serial = 0;
    if (devBase* dev = devBase::facadeOfHandle(deviceHandle, &serial)) {
        t.m_dev = dev;
        t.m_serial = serial;
    }
    return t;
}

bool DeviceTicket::alive() const
{
    DeviceHold h = hold();
    return bool(h);
}

DeviceHold DeviceTicket::hold() const
{
    if (m_dev && devBase::beginParamCall(m_dev, m_serial))
        return DeviceHold(m_dev);
    return DeviceHold();
}
