// Turning a device id or DDNS name into an address and port.
#include "conn/dev_connection.h"

#include "util/net_config.h"
#include "util/net_log.h"

#include <algorithm>
#include <cstring>
#include <string>

using namespace ztnet;

namespace {

constexpr int kIdServerPort = 80;
constexpr int kDirServerPort = 7026;
constexpr int kDdnsPort = 80;

// Text between the '>' after open and the '<' before close.
bool tag_value(const std::string& s, const char* open, const char* close, std::string& out)
{
    size_t a = s.find(open);
    if (a == std::string::npos)
        return false;
    a = s.find('>', a);
    if (a == std::string::npos)
        return false;
    size_t c = s.find(close, a);
    if (c == std::string::npos)
        return false;
    size_t b = s.rfind('<', c);
    if (b == std::string::npos || b <= a)
        return false;
    out = s.substr(a + 1, b - a - 1);
    return true;
}

bool line_value(const std::string& s, const char* key, std::string& out)
{
    size_t a = s.find(key);
    if (a == std::string::npos)
        return false;
    a += strlen(key);
    size_t e = s.find("\r\n", a);
    if (e == std::string::npos)
        return false;
    out = s.substr(a, e - a);
    return true;
}

int to_port(const std::string& s)
{
    char* end = nullptr;
    long v = strtol(s.c_str(), &end, 10);
    return (v >= 0 && v <= 65535) ? int(v) : 0;
}

// A line break in a text we put into a request line would start a header of
// its own; such an id or name is refused before anything is sent.
bool fits_request(const std::string& s)
{
    return s.find_first_of("\r\n") == std::string::npos;
}

bool is_p2p_server_type(int t)
{
    switch (t) {
    case 2: case 4: case 5: case 7: case 9: case 12: case 13: case 14: case 24:
        return true;
    default:
        return false;
    }
}

} // namespace

bool DevConnection::ResolvePeer()
{
    if (!fits_request(p2p_id_) || !fits_request(id_server_))
        return false;
    switch (p2p_type_) {
    case 0:
        return true;
    case 1:
    case 11:
        return ResolveIdServer();
    case 10:
        return ResolveDirServer();
    case 23:
        return ResolveDdns();
    default:
        return is_p2p_server_type(p2p_type_) && ResolveP2P();
    }
}

bool DevConnection::ResolveIdServer()
{
    std::string req = p2p_type_ == 1 ? "GET /queryinfo.php?DevID=" + p2p_id_ + "? HTTP/1.1\r\n"
                                     : "GET /get_info?dev_id=" + p2p_id_ + " HTTP/1.1\r\n";
    req += "Accept: */*\r\nAccept-Language: zh-cn\r\nHost: " + id_server_ + "\r\n\r\n";
    std::vector<char> buf(8192 + 1, 0);
    size_t got = 0;
    bool ok = main_socket_.Socket(id_server_.c_str(), kIdServerPort, "[normal id]", true);
    if (ok) {
        main_socket_.set_timeouts(5000, 15000);
        ok = main_socket_.ConnectWithTimeout(5000) && main_socket_.SendRaw(nullptr, 0, req.data(), req.size()) &&
             main_socket_.RecvUntil(buf.data(), 8192, "</response>", &got);
    }
    main_socket_.Close(420);
    if (!ok)
        return false;
    std::string ans(buf.data(), got);
    size_t r = ans.find("<response");
    if (r != std::string::npos)
        ans = ans.substr(r);
    std::string ip, port, lan;
    tag_value(ans, "RemoteIP", "/RemoteIP", ip);
    tag_value(ans, "MediaPort", "/MediaPort", port);
    std::lock_guard<std::mutex> lk(addr_mutex_);
    address_ = ip;
    port_ = uint16_t(to_port(port));
    if (ans.find("LocalIP") != std::string::npos && tag_value(ans, "LocalIP", "/LocalIP", lan))
        lan_address_ = lan;
    return true;
}

bool DevConnection::ResolveDirServer()
{
    std::vector<std::string> allowed = allowed_dir_servers();
    if (id_server_.empty() || std::find(allowed.begin(), allowed.end(), id_server_) == allowed.end())
        return false;
    std::string req = "DIRGETSVRINFO BMSP/0.3\r\nID:" + p2p_id_ + "\r\n\r\n\r\n";
    std::vector<char> buf(8192 + 1, 0);
    size_t got = 0;
    bool ok = main_socket_.Socket(id_server_.c_str(), kDirServerPort, "[normal id]", true);
    if (ok) {
        main_socket_.set_timeouts(5000, 15000);
        ok = main_socket_.ConnectWithTimeout(5000) && main_socket_.SendRaw(nullptr, 0, req.data(), req.size()) &&
             main_socket_.RecvAtLeast(buf.data(), 8192, 8, &got);
    }
    main_socket_.Close(421);
    if (!ok)
        return false;
    std::string ans(buf.data(), got);
    std::string ip, port;
    if (!line_value(ans, "IP: ", ip) || !line_value(ans, "STREAM_PORT: ", port))
        return false;
    std::lock_guard<std::mutex> lk(addr_mutex_);
    address_ = ip;
    port_ = uint16_t(to_port(port));
    return true;
}

bool DevConnection::ResolveDdns()
{
    std::string req = "GET / HTTP/1.1\r\nAccept: */*\r\nAccept-Language: zh-cn\r\nHost: " + id_server_ + "\r\n\r\n";
    std::vector<char> buf(8192 + 1, 0);
    size_t got = 0;
    bool ok = main_socket_.Socket(id_server_.c_str(), kDdnsPort, "[normal id]", true);
    if (ok) {
        main_socket_.set_timeouts(5000, 15000);
        ok = main_socket_.ConnectWithTimeout(5000) && main_socket_.SendRaw(nullptr, 0, req.data(), req.size()) &&
             main_socket_.RecvAtLeast(buf.data(), 8192, 128, &got);
    }
    main_socket_.Close(422);
    if (!ok)
        return false;
    std::string ans(buf.data(), got);
    std::string loc;
    if (!line_value(ans, "Location:", loc) && !line_value(ans, "location:", loc))
        return false;
    size_t h = loc.find("http://");
    if (h == std::string::npos)
        return false;
    std::string rest = loc.substr(h + 7);
    // The host ends at its port or its path, whichever comes first.
    std::string host = rest.substr(0, rest.find_first_of(":/"));
    if (host.empty())
        return false;
    std::lock_guard<std::mutex> lk(addr_mutex_);
    address_ = host;
    return true;
}

bool DevConnection::ResolveP2P()
{
    {
        std::lock_guard<std::mutex> lk(addr_mutex_);
        memset(p2p_ids_, 0, sizeof p2p_ids_);
        port_ = config_port_;
    }
    P2PServerReq req{};
    snprintf(req.id, sizeof req.id, "%s", p2p_id_.c_str());
    req.port = config_port_;
    req.p2p_type = int8_t(p2p_type_);
    req.user = this;
    req.callback = &DevConnection::P2PTunnelCallbackFunc;
    const uint8_t mask = protocol_mask_;
    req.protocol = ((mask & 2) ? 2u : 0u) | ((mask & 4) ? 8u : 0u) | ((mask & 1) ? 64u : 0u);
    {
        // Under the lock Stop() takes, so a stop never misses a mapping.
        std::lock_guard<std::mutex> lk(p2p_mutex_);
        if (stop_flag_)
            return false;
        waiting_p2p_ = true;
        if (p2p_handle_) {
            p2p_stop_mapping(p2p_handle_);
            p2p_handle_ = 0;
        }
        p2p_event_.reset();
        p2p_handle_ = p2p_start_mapping(req);
        if (!p2p_handle_) {
            waiting_p2p_ = false;
            return false;
        }
    }
    if (gEnableP2PStatus)
        net_log_printf("%s begin_wait_for_p2p_callback\n", log_tag_);
    int got = p2p_event_.wait(15000);
    waiting_p2p_ = false;
    int port;
    {
        std::lock_guard<std::mutex> lk(addr_mutex_);
        if (port_ == config_port_)
            port_ = 0;
        port = port_;
    }
    if (gEnableP2PStatus)
        net_log_printf("%s end_wait_for_p2p_callback: port:%d, timeout:%d\n", log_tag_, port, got ? 0 : 1);
    if (port == 0 || stop_flag_) {
        std::lock_guard<std::mutex> lk(p2p_mutex_);
        if (p2p_handle_)
            p2p_stop_mapping(p2p_handle_);
        p2p_handle_ = 0;
        return false;
    }
    return true;
}

void DevConnection::P2PTunnelCallbackFunc(uint16_t port, _P2P_INFO_* p)
{
    if (!p || !p->user)
        return;
    const _P2P_INFO_& info = *p;
    DevConnection* c = static_cast<DevConnection*>(info.user);
    if (gEnableP2PStatus)
        net_log_printf("%s set_event_for_p2p_callback: port:%d, protocol:%d, wait:%d\n", c->log_tag_, port,
                       int(info.protocol), int(c->waiting_p2p_.load()));
    {
        std::lock_guard<std::mutex> lk(c->addr_mutex_);
        c->port_ = port;
        c->p2p_mode_ = info.p2p_mode;
        c->p2p_ids_[0] = info.vid;
        c->p2p_ids_[1] = info.pid;
        c->p2p_ids_[2] = info.gid;
    }
    {
        std::lock_guard<std::mutex> lk(c->state_mutex_);
        if (info.protocol & 8) {
            c->http_state_ = 1;
            c->protocol_mask_ = 4;
        } else if (info.protocol & 2) {
            c->http_state_ = 2;
            c->protocol_mask_ = 2;
        } else if (info.protocol & 64) {
            c->http_state_ = 3;
            c->protocol_mask_ = 1;
        }
    }
    if (c->waiting_p2p_)
        c->p2p_event_.set();
}
