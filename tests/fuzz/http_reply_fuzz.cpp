// HTTP replies as a device writes them, read by the SDK's HTTP client:
// status lines, header fields, bodies (Content-Length, chunked, up to the
// close), a 401 with its challenge answered on the kept connection,
// keep-alive and "Connection: close". Each request the client makes gets
// the next reply of the input; a loopback peer in a network namespace of
// the process's own writes them.
#include "HttpAPI/zt_http_client/zt_http_client.h"
#include "HttpAPI/Net/src/zt_net_stream.h"
#include "fuzz_support.h"

#include <fuzzer/FuzzedDataProvider.h>

#include <cstdint>
#include <future>
#include <memory>
#include <string>
#include <vector>

namespace {

struct Script {
    std::mutex m;
    std::vector<std::string> replies;
    size_t next = 0;
    bool take(std::string& r)
    {
        std::lock_guard<std::mutex> lock(m);
        if (next >= replies.size())
            return false;
        r = replies[next++];
        return true;
    }
};

zt_fuzz::Peer& peer()
{
    static zt_fuzz::Peer* p = new zt_fuzz::Peer();
    return *p;
}

void request(const std::shared_ptr<zt::http_client>& client, bool get, const char* target)
{
    zt::client_info info;
    info.target = target;
    info.body = "{\"version\":\"1.0\",\"data\":{}}";
    info.connect_timeout = 1;
    info.read_timeout = 1;
    auto done = std::make_shared<std::promise<void>>();
    auto cb = [done](const boost::system::error_code&, const boost::system::error_code&, const zt::http_reply& r) {
        zt_fuzz::touch(r.body.data(), r.body.size());
        for (const auto& f : r.fields) {
            zt_fuzz::touch(f.first.data(), f.first.size());
            zt_fuzz::touch(f.second.data(), f.second.size());
        }
        done->set_value();
    };
    if (get)
        client->async_get(std::move(info), cb);
    else
        client->async_post(std::move(info), cb);
    done->get_future().wait();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static int init = (zt_fuzz::require_netns(), zt_net_init(nullptr));
    (void)init;
    if (size > 65536)
        return 0;
    FuzzedDataProvider in(data, size);
    const uint8_t flags = in.ConsumeIntegral<uint8_t>();
    std::vector<uint8_t> rest = in.ConsumeRemainingBytes<uint8_t>();
    std::vector<std::string> replies = zt_fuzz::split(rest.data(), rest.size());
    if (replies.size() > 4)
        replies.resize(4);

    auto script = std::make_shared<Script>();
    script->replies = replies;
    peer().set_handler([script](zt_fuzz::PeerConn& c) {
        std::string head, body, reply;
        // A reply for each request; a connection without another request
        // soon, or after the last reply, is closed.
        int wait_ms = 300;
        while (c.read_request(head, body, wait_ms) && script->take(reply)) {
            wait_ms = 30; // a client that answers a reply does so at once
            c.write(reply);
            if (script->next >= script->replies.size())
                break;
        }
        c.close();
    });

    std::shared_ptr<zt::http_client> client =
        flags & 1 ? zt::zt_http_client_create_empty_body() : zt::zt_http_client_create();
    zt::login_param lp;
    lp.address = "127.0.0.1";
    lp.port = peer().port();
    if (flags & 2) {
        lp.user = "admin";
        lp.password = "123456";
    }
    lp.extension[0] = flags & 4 ? 1 : 0; // relay prefix in front
    client->set_login_param(std::move(lp));
    if (flags & 8) {
        client->cookie = "session=1";
        client->csrf_token = "token";
    }
    request(client, flags & 1, "/API/Login/Range");
    if (flags & 16)
        request(client, flags & 1, "/API/Login/DeviceInfo/Get"); // on the kept connection, if any
    client->stop();
    peer().wait_idle(2000);
    return 0;
}
