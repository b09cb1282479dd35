#include "p2p/zt_p2p_tunnel.h"

#include "HttpAPI/Net/src/zt_time_scale.h"
#include "conn/peer_lookup.h"
#include "util/net_log.h"

#include <cstdio>
#include <cstring>

using namespace ztnet;

namespace {

constexpr int kRetryWaitMs = 5000;
constexpr int kP2PWaitMs = 15000;

const char* protocol_text(int p)
{
    switch (p) {
    case 1: return "https";
    case 2: return "http";
    case 3: return "media";
    default: return "";
    }
}

} // namespace

ZTP2PTunnel::ZTP2PTunnel(const ZTNetP2PTunnelParam& p)
    : callback_(p.callback), user_(p.user), port_(p.port), type_(p.type), result_port_(p.port)
{
    const std::string id = p.id ? p.id : "";
    const std::string server = p.server ? p.server : "";
    switch (type_) {
    case 0:
        address_ = id;
        break;
    case 1:
    case 10:
    case 11:
        id_ = id;
        server_ = server;
        break;
    case 23:
        id_ = server_ = id;
        break;
    default:
        id_ = id;
        break;
    }
    snprintf(tag_, sizeof tag_, "[%s:%d alone_p2p]", id_.empty() ? address_.c_str() : id_.c_str(), int(port_));
}

bool ZTP2PTunnel::Start()
{
    stop_event_.reset();
    done_.reset();
    callback_event_.reset();
    running_ = true;
    if (task_add(&ZTP2PTunnel::P2PTunnelFunction, this) != 0) {
        running_ = false;
        done_.set();
        return false;
    }
    return true;
}

void ZTP2PTunnel::P2PTunnelFunction(void* self) { static_cast<ZTP2PTunnel*>(self)->Run(); }

void ZTP2PTunnel::Report(int32_t state)
{
    ZTNetP2PReport r;
    memset(&r, 0, sizeof r);
    r.state = state;
    r.user = user_;
    {
        std::lock_guard<std::mutex> lk(info_mutex_);
        if (state == 101) {
            r.port = result_port_;
            r.p2p_mode = is_p2p_server_type(type_) ? p2p_mode_ : 0;
        }
        r.vid = vid_;
        r.pid = pid_;
        r.gid = gid_;
        snprintf(r.protocol, sizeof r.protocol, "%s", protocol_text(protocol_));
    }
    callback_(&r);
}

void ZTP2PTunnel::Run()
{
    do {
        Report(0);
        --attempts_;
        if (Attempt()) {
            Report(101);
            break;
        }
        Report(2);
        if (attempts_ <= 0)
            break;
        stop_event_.wait(uint32_t(zt::scaled_ms(kRetryWaitMs)));
    } while (running_ && attempts_ > 0);
    done_.set();
}

bool ZTP2PTunnel::Attempt()
{
    if (!running_)
        return false;
    PeerLookup found;
    switch (type_) {
    case 0:
        return true;
    case 1:
    case 11: {
        if (type_ == 1)
            zt_net_log_sink().print(zt::kLogInfo, "LOGIN_TYPE_ID, start get ID:%s", id_.c_str());
        bool ok = lookup_id_server(sock_, type_, id_, server_, found);
        // An answer that names no usable address and port is no result.
        ok = ok && found.has_address && !found.address.empty() && found.has_port && found.port != 0;
        zt_net_log_sink().print(zt::kLogInfo, "LOGIN_TYPE_ID, stop get ID:%s, result:%d", id_.c_str(), ok ? 1 : 0);
        if (!ok)
            return false;
        break;
    }
    case 10:
        if (!lookup_directory(sock_, id_, server_, found))
            return false;
        break;
    case 23:
        if (!lookup_ddns(sock_, server_, found))
            return false;
        found.port = port_;
        break;
    default:
        return is_p2p_server_type(type_) && AttemptP2P();
    }
    std::lock_guard<std::mutex> lk(info_mutex_);
    address_ = found.address;
    result_port_ = uint16_t(found.port);
    return true;
}

bool ZTP2PTunnel::AttemptP2P()
{
    P2PServerReq req{};
    snprintf(req.id, sizeof req.id, "%s", id_.c_str());
    req.port = port_;
    req.p2p_type = int8_t(type_);
    req.p2p_alone = 1;
    req.user = this;
    req.callback = &ZTP2PTunnel::P2PTunnelCallbackFunc;
    req.protocol = 0;
    {
        std::lock_guard<std::mutex> lk(info_mutex_);
        result_port_ = port_;
    }
    {
        std::lock_guard<std::mutex> lk(p2p_mutex_);
        if (!running_)
            return false;
        waiting_ = true;
        if (request_id_) {
            p2p_stop_mapping(request_id_);
            request_id_ = 0;
        }
        callback_event_.reset();
        request_id_ = p2p_start_mapping(req);
        if (!request_id_) {
            waiting_ = false;
            return false;
        }
    }
    if (gEnableP2PStatus)
        net_log_printf("%s begin_wait_for_p2p_callback\n", tag_);
    const int got = callback_event_.wait(uint32_t(zt::scaled_ms(kP2PWaitMs)));
    waiting_ = false;
    int port;
    {
        std::lock_guard<std::mutex> lk(info_mutex_);
        // The same port as given: no answer came.
        if (result_port_ == port_)
            result_port_ = 0;
        port = result_port_;
    }
    if (gEnableP2PStatus)
        net_log_printf("%s end_wait_for_p2p_callback: port:%d, timeout:%d\n", tag_, port, got ? 0 : 1);
    if (port == 0 || !running_) {
        std::lock_guard<std::mutex> lk(p2p_mutex_);
        if (request_id_)
            p2p_stop_mapping(request_id_);
        request_id_ = 0;
        return false;
    }
    return true;
}

void ZTP2PTunnel::P2PTunnelCallbackFunc(uint16_t port, _P2P_INFO_* info)
{
    if (!info || !info->user)
        return;
    ZTP2PTunnel* t = static_cast<ZTP2PTunnel*>(info->user);
    std::lock_guard<std::mutex> lk(t->info_mutex_);
    if (gEnableP2PStatus)
        net_log_printf("%s set_event_for_p2p_callback: port:%d, protocol:%d, wait:%d\n", t->tag_,
                       int(t->result_port_), int(info->protocol), int(t->waiting_.load()));
    t->result_port_ = port;
    t->p2p_mode_ = info->p2p_mode;
    t->vid_ = info->vid;
    t->pid_ = info->pid;
    t->gid_ = info->gid;
    if (info->protocol & 8)
        t->protocol_ = 1;
    else if (info->protocol & 2)
        t->protocol_ = 2;
    else if (info->protocol & 64)
        t->protocol_ = 3;
    if (t->waiting_)
        t->callback_event_.set();
}

void ZTP2PTunnel::Stop()
{
    if (!running_)
        return;
    attempts_ = 0;
    running_ = false;
    waiting_ = false;
    callback_event_.set();
    stop_event_.set();
    {
        std::lock_guard<std::mutex> lk(p2p_mutex_);
        if (request_id_)
            p2p_stop_mapping(request_id_);
        request_id_ = 0;
    }
    // Again: the task may have cleared it while starting a request.
    callback_event_.set();
    // A lookup may open its socket just after a shutdown: shut it down
    // again until the task has seen the stop.
    do
        sock_.KillSocket(430);
    while (!done_.wait(50));
    Report(4);
}
