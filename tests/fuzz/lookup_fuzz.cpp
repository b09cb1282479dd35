// Answers of the lookup servers that turn a device id or name into an
// address: the HTTP id server (both request forms, port 80), the directory
// server (port 7026) and a DDNS redirect (port 80). The connection only
// probes (no account), so each input ends with the resolved port or a
// failed lookup. The process sits in a network namespace of its own: the
// fixed ports are free and no address an answer names is ever reached.
#include "ZTNet.h"
#include "fuzz_support.h"
#include "util/net_config.h"
#include "util/net_log.h"

#include <condition_variable>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>

namespace {

struct Answers {
    std::mutex m;
    std::vector<std::string> list;
    size_t next = 0;
    std::string take()
    {
        std::lock_guard<std::mutex> lock(m);
        if (list.empty())
            return "";
        return list[std::min(next++, list.size() - 1)];
    }
};

std::shared_ptr<Answers> g_answers;
std::mutex g_answers_mutex;
zt_fuzz::Peer* g_http = nullptr; // id server and DDNS, port 80
zt_fuzz::Peer* g_dir = nullptr;  // directory server, port 7026

void serve(zt_fuzz::PeerConn& c)
{
    std::string request;
    while (request.find("\r\n\r\n") == std::string::npos)
        if (!c.read_some(request, 300))
            return;
    std::shared_ptr<Answers> a;
    {
        std::lock_guard<std::mutex> lock(g_answers_mutex);
        a = g_answers;
    }
    if (a)
        c.write(a->take());
}

struct Outcome {
    std::mutex m;
    std::condition_variable cv;
    int failures = 0;
    bool resolved = false;
};

void on_status(uint32_t status, void*, void* user)
{
    auto* o = static_cast<Outcome*>(user);
    std::lock_guard<std::mutex> lock(o->m);
    if (status == ZTNetMsgConnectFail)
        ++o->failures;
    o->cv.notify_all();
}

void on_alarm(uint16_t kind, void* data, uint32_t length, void* user)
{
    zt_fuzz::touch(data, length);
    auto* o = static_cast<Outcome*>(user);
    std::lock_guard<std::mutex> lock(o->m);
    if (kind == ZTNetRptResolvedPort)
        o->resolved = true;
    o->cv.notify_all();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static int init = [] {
        zt_fuzz::require_netns();
        ZTNetInit();
        ztnet::set_allowed_dir_servers({"127.0.0.1"});
        g_http = new zt_fuzz::Peer(80);
        g_dir = new zt_fuzz::Peer(7026);
        g_http->set_handler(serve);
        g_dir->set_handler(serve);
        return 0;
    }();
    (void)init;
    if (size < 1 || size > 16384)
        return 0;
    static const int kTypes[4] = {1, 11, 10, 23};
    const int type = kTypes[data[0] & 3];
    auto answers = std::make_shared<Answers>();
    answers->list = zt_fuzz::split(data + 1, size - 1);
    {
        std::lock_guard<std::mutex> lock(g_answers_mutex);
        g_answers = answers;
    }

    Outcome o;
    ZTNetConnectionParam p;
    std::memset(&p, 0, sizeof p);
    p.address = data[0] & 4 ? "DEV0000000001" : "fuzz.example";
    p.port = 9000;
    p.user = ""; // probe only: the round ends with the resolved port
    p.password = "";
    p.p2p_type = type;
    p.id_server = "127.0.0.1";
    p.protocol_mask = 1;
    p.user_data = &o;
    p.status_callback = on_status;
    p.alarm_callback = on_alarm;
    void* conn = ZTNetConnectionStartV1(&p);
    {
        std::unique_lock<std::mutex> lock(o.m);
        o.cv.wait_for(lock, std::chrono::seconds(3), [&] { return o.resolved || o.failures >= 2; });
    }
    ZTNetConnectionStop(&conn);
    // Nothing of this input may still be in use when the next one starts.
    g_http->wait_idle(2000);
    g_dir->wait_idle(2000);
    return 0;
}
