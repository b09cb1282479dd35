// The connection as its sessions' host: where the device is, the session
// word of the login and the status relay.
#include "conn/dev_connection.h"

#include <cstdint>

using namespace ztnet;

void DevConnection::PeerAddress(std::string& address, int& port)
{
    std::lock_guard<std::mutex> lk(addr_mutex_);
    address = address_;
    port = port_;
}

uint32_t DevConnection::SessionWord()
{
    std::lock_guard<std::mutex> lk(devinfo_mutex_);
    return rd32(devinfo_ + 160);
}

void DevConnection::ReportSessionStatus(uint32_t id, uint32_t extra, void* user)
{
    if (stop_event_.is_set())
        return;
    if (status_cb_)
        status_cb_(id, reinterpret_cast<void*>(uintptr_t(extra)), user);
    else if (status_cb_old_)
        status_cb_old_(id, user);
}
