// What the live sessions need of their connection: where the device is, the
// session word of the login, the HTTP-API session and the status relay.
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

bool DevConnection::GetHttpApiInfo(std::string& cookie, std::string& csrf_token, std::string& address, int& port,
                                   bool& https, bool& encrypt, int& p2p_type)
{
    {
        std::lock_guard<std::mutex> lk(state_mutex_);
        cookie = http_cookie_;
        csrf_token = http_csrf_;
        https = http_state_ == 1;
        encrypt = http_encrypt_;
    }
    PeerAddress(address, port);
    p2p_type = p2p_type_;
    return !cookie.empty() && !csrf_token.empty() && !address.empty();
}

void DevConnection::SetHttpApiSession(const std::string& cookie, const std::string& csrf_token, bool encrypt)
{
    std::lock_guard<std::mutex> lk(state_mutex_);
    http_cookie_ = cookie;
    http_csrf_ = csrf_token;
    http_encrypt_ = encrypt;
}
