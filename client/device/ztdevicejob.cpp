#include "ztdevicejob.h"

#include "deviceiteminfo.h"
#include "ztdevbase.h"

#include <map>
#include <mutex>
#include <vector>

DeviceHold& DeviceHold::operator=(DeviceHold&& other) noexcept
{
    if (this != &other) {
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

namespace {

std::mutex s_listenersLock;
std::map<int, DeviceDepartures::Listener> s_listeners;
int s_nextListener = 1;

} // namespace

int DeviceDepartures::listen(Listener listener)
{
    std::lock_guard<std::mutex> lock(s_listenersLock);
    const int id = s_nextListener++;
    s_listeners.emplace(id, std::move(listener));
    return id;
}

void DeviceDepartures::unlisten(int id)
{
    std::lock_guard<std::mutex> lock(s_listenersLock);
    s_listeners.erase(id);
}

void DeviceDepartures::left(const void* ticketId)
{
    // Called outside the lock: a listener ends jobs, whose endings may post.
    std::vector<Listener> listeners;
    {
        std::lock_guard<std::mutex> lock(s_listenersLock);
        for (const auto& entry : s_listeners)
            listeners.push_back(entry.second);
    }
    for (const Listener& l : listeners)
        l(ticketId);
}
