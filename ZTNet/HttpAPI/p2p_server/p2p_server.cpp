#include "p2p_server.h"
#include "session_http.h"

#include "HttpAPI/Net/src/io_service_pool.h"

#include <json/json.h>

#include <cstring>

uint16_t CP2PServer::server_port()
{
    const char* v = std::getenv("ZT_P2P_SERVER_PORT");
    if (v && *v) {
        long p = std::strtol(v, nullptr, 10);
        if (p > 0 && p <= 65535)
            return static_cast<uint16_t>(p);
    }
    return 59528;
}

std::string CP2PServer::type_text(int code)
{
    switch (code) {
    case 2: return "tutk";
    case 5: return "norlo";
    case 7: return "ztnorlo";
    case 24: return "zt";
    default: return "";
    }
}

static zt::io_service* next_service()
{
    return zt::io_service_pool::instance(zt::io_service_pool::default_size()).zt_io_context_pool_next();
}

int64_t CP2PServer::StartGetIPAndPort(const P2PServerReq& req)
{
    const int64_t id = ++counter_;
    const std::string type = type_text(req.p2p_type);
    Json::Value v;
    v["ip or id"] = std::string(req.id, strnlen(req.id, sizeof req.id));
    v["web port"] = req.port;
    v["p2p alone"] = req.p2p_alone;
    v["p2p type"] = type;
    v["protocol"] = (req.protocol & 8) ? "https" : (req.protocol & 2) ? "http" : (req.protocol & 64) ? "media" : "auto";
    const std::string body = Json::writeString(Json::StreamWriterBuilder(), v);

    std::shared_ptr<ztnet::session_http> s;
    try {
        s = ztnet::session_http::create(next_service(), id, type);
    } catch (const std::exception&) {
        return id;
    }
    {
        std::lock_guard<std::mutex> lk(mu_);
        pending& p = pending_[id];
        p.session = s;
        p.p2p_type = type;
        p.callback = req.callback;
        p.user = req.user;
    }
    s->start_request("127.0.0.1", server_port(), "/StartP2P", body, 11);
    return id;
}

void CP2PServer::status_callback(const ztnet::res_info& info)
{
    int32_t release_seq = 0;
    std::string release_type;
    {
        std::lock_guard<std::mutex> lk(mu_);
        auto it = pending_.find(info.request_id);
        if (it != pending_.end() && it->second.callback) {
            if (info.status == 200 && info.p2p_seq != 0)
                it->second.p2p_seq = info.p2p_seq;
            _P2P_INFO_ p2p;
            std::memset(&p2p, 0, sizeof p2p);
            p2p.user = it->second.user;
            p2p.p2p_mode = info.p2p_mode;
            p2p.vid = info.vid;
            p2p.pid = info.pid;
            p2p.gid = info.gid;
            p2p.protocol = static_cast<uint32_t>(info.protocol);
            it->second.callback(info.port, &p2p);
        } else if (it != pending_.end() || (info.status == 200 && info.p2p_seq != 0)) {
            release_seq = info.p2p_seq;
            release_type = info.p2p_type;
        }
    }
    stop_p2p(release_seq, release_type);
}

int CP2PServer::StopGetIPAndPort(int64_t id)
{
    int32_t seq = 0;
    std::string type;
    {
        std::lock_guard<std::mutex> lk(mu_);
        auto it = pending_.find(id);
        if (it != pending_.end()) {
            if (auto s = it->second.session.lock())
                s->cancel();
            seq = it->second.p2p_seq;
            type = it->second.p2p_type;
            pending_.erase(it);
        }
    }
    stop_p2p(seq, type);
    return 1;
}

void CP2PServer::stop_p2p(int32_t seq, const std::string& type)
{
    if (seq == 0 || type.empty())
        return;
    Json::Value v;
    v["p2p_seq"] = seq;
    v["p2p_type"] = type;
    const std::string body = Json::writeString(Json::StreamWriterBuilder(), v);
    try {
        ztnet::session_http::create(next_service(), 0, "")->start_request("127.0.0.1", server_port(), "/StopP2P", body, 11);
    } catch (const std::exception&) {
    }
}
