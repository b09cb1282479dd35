#include "http_session.h"

#include <new>
#include "zt_http_client.h"

#include <boost/url/parse.hpp>
#include <boost/url/src.hpp>
#include <json/json.h>

#include <atomic>
#include <cstring>
#include <mutex>
#include <thread>

// Shared with the completion callback, which may run after Stop on the I/O
// thread; it must then find running false and report nothing. The callback
// runs under mu, so a stop from another thread waits for one in progress.
struct CHttpClient::state {
    std::mutex mu;
    bool running = false;
    std::atomic<std::thread::id> reporting{};
    ZTNetHttpClientCallback callback = nullptr;
    void* user = nullptr;
};

namespace {

void report(const std::shared_ptr<CHttpClient::state>& st, const boost::system::error_code& result,
            const zt::http_reply& reply)
{
    std::lock_guard<std::mutex> lk(st->mu);
    if (!st->running || !st->callback)
        return;
    Json::Value v;
    std::string status = "unknown error";
    int code = static_cast<int>(reply.status);
    std::string body, token, cookie;
    if (result != zt::make_error(zt::http_err::operation_success)) {
        status = result.message();
        code = 0;
    } else if (reply.status == 200) {
        cookie = reply.header("Set-Cookie");
        token = reply.header("X-csrftoken");
        if (!reply.body.empty()) {
            status = "success";
            body = reply.body;
        }
    } else {
        status = "fail";
    }
    v["status"] = status;
    v["http_code"] = code;
    v["http_body"] = body;
    if (!token.empty() && !cookie.empty()) {
        v["token"] = token;
        v["cookie"] = cookie;
    }
    Json::StreamWriterBuilder w;
    std::string text = Json::writeString(w, v);
    ZTNetHttpClientInfoReport r;
    std::memset(&r, 0, sizeof r);
    r.text = text.c_str();
    r.user = st->user;
    st->reporting = std::this_thread::get_id();
    st->callback(&r);
    st->reporting = std::thread::id();
}

} // namespace

CHttpClient::~CHttpClient()
{
    Stop();
    get_client_.reset();
    post_client_.reset();
}

bool CHttpClient::Start(const ZTNetHttpClientInfo* info)
{
    if (!info || !info->url || !info->callback)
        return false;
    auto parsed = boost::urls::parse_uri(info->url);
    if (!parsed)
        return false;
    const boost::urls::url_view& u = *parsed;
    const bool https = u.scheme() != "http";
    uint32_t port = https ? 443 : 80;
    if (u.has_port()) {
        std::string p(u.port());
        if (p.empty() || p.size() > 5 || p.find_first_not_of("0123456789") != std::string::npos)
            return false;
        port = static_cast<uint32_t>(std::stoul(p));
        if (port == 0 || port > 65535)
            return false;
    }
    std::string host = u.host_address();
    if (host.empty())
        return false;
    zt::client_info req;
    req.target = std::string(u.encoded_path());
    if (req.target.empty())
        req.target = "/";
    if (u.has_query())
        req.target += "?" + std::string(u.encoded_query());
    const bool post = info->post == 1;
    if (post && info->body)
        req.body = info->body;
    req.https = https ? 1 : 0;
    req.verify_peer = info->verify_peer == 1 ? 1 : 0;
    req.connect_timeout = 15;
    req.read_timeout = 15;

    state_ = std::make_shared<state>();
    state_->callback = info->callback;
    state_->user = info->user;
    std::shared_ptr<zt::http_client> client;
    try {
        client = post ? zt::zt_http_client_create() : zt::zt_http_client_create_empty_body();
    } catch (const std::exception&) {
        return false;
    }
    (post ? post_client_ : get_client_) = client;
    running_ = true;
    {
        std::lock_guard<std::mutex> lk(state_->mu);
        state_->running = true;
    }

    zt::login_param lp;
    lp.address = host;
    lp.port = port;
    const bool session = info->cookie && *info->cookie && info->csrf_token && *info->csrf_token;
    if (!session && info->user_name && *info->user_name && info->password && *info->password) {
        lp.user = info->user_name;
        lp.password = info->password;
    }
    client->set_login_param(std::move(lp));
    if (session) {
        client->cookie = info->cookie;
        client->csrf_token = info->csrf_token;
    }
    auto st = state_;
    auto done = [st](const boost::system::error_code& result, const boost::system::error_code&,
                     const zt::http_reply& reply) { report(st, result, reply); };
    if (post)
        client->async_post(std::move(req), done);
    else
        client->async_get(std::move(req), done);
    return true;
}

bool CHttpClient::Stop()
{
    running_ = false;
    if (state_) {
        if (state_->reporting == std::this_thread::get_id()) {
            state_->running = false; // from inside the callback: mu is ours already
        } else {
            std::lock_guard<std::mutex> lk(state_->mu);
            state_->running = false;
        }
    }
    if (get_client_)
        get_client_->stop();
    if (post_client_)
        post_client_->stop();
    return true;
}

extern "C" void* ZTNetStartHttpClient(const ZTNetHttpClientInfo* info)
{
    if (!info)
        return nullptr;
    auto* s = new (std::nothrow) CHttpClient;
    if (!s)
        return nullptr;
    if (!s->Start(info)) {
        delete s;
        return nullptr;
    }
    return s;
}

extern "C" void ZTNetStopHttpClient(void** handle)
{
    if (!handle || !*handle)
        return;
    auto* s = static_cast<CHttpClient*>(*handle);
    s->Stop();
    delete s;
    *handle = nullptr;
}
