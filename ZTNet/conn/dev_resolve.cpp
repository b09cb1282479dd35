// Turning a device id or DDNS name into an address and port.
#include "conn/dev_connection.h"

#include "conn/peer_lookup.h"
#include "util/net_log.h"

#include <cstring>
#include <string>

using namespace ztnet;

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
    PeerLookup found;
    if (!lookup_id_server(main_socket_, p2p_type_, p2p_id_, id_server_, found))
        return false;
    // An answer without the fields leaves them empty: the connect fails.
    std::lock_guard<std::mutex> lk(addr_mutex_);
    address_ = found.address;
    port_ = uint16_t(found.port);
    if (found.has_lan)
        lan_address_ = found.lan_address;
    return true;
}

bool DevConnection::ResolveDirServer()
{
    PeerLookup found;
    if (!lookup_directory(main_socket_, p2p_id_, id_server_, found))
        return false;
    std::lock_guard<std::mutex> lk(addr_mutex_);
    address_ = found.address;
    port_ = uint16_t(found.port);
    return true;
}

bool DevConnection::ResolveDdns()
{
    PeerLookup found;
    if (!lookup_ddns(main_socket_, id_server_, found))
        return false;
    std::lock_guard<std::mutex> lk(addr_mutex_);
    address_ = found.address;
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
