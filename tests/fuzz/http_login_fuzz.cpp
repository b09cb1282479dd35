// A device on the HTTP API as the SDK's connection meets it: the replies to
// the login range, the Digest login, the channel and device information,
// the long-polled event check and, for a live preview started once logged
// in, the key service ("/API/Web/Get_Private_Key") and the stream it names.
// Each input is a list of replies: its first byte picks the status (and
// whether the login's cookie and token come along), the rest is the body.
// Requests take replies in order; the key service takes the replies marked
// for it and the stream connection the ones marked as raw stream bytes. A
// loopback peer in a network namespace of the process's own answers.
#include "ZTNet.h"
#include "fuzz_support.h"

#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

enum : uint8_t { kForKeys = 0x80, kForStream = 0x40, kNoSession = 0x08 };

struct Script {
    std::mutex m;
    std::vector<std::string> replies;
    std::vector<bool> used;
    bool exhausted = false;

    // The first unused reply of that kind; false when none is left.
    bool take(uint8_t kind, std::string& out)
    {
        std::lock_guard<std::mutex> lock(m);
        for (size_t i = 0; i < replies.size(); ++i) {
            if (used[i] || replies[i].empty())
                continue;
            uint8_t k = uint8_t(replies[i][0]) & (kForKeys | kForStream);
            if ((kind == 0 && k == 0) || (kind != 0 && (k & kind))) {
                used[i] = true;
                out = replies[i];
                return true;
            }
        }
        if (kind == 0)
            exhausted = true;
        return false;
    }
    bool done()
    {
        std::lock_guard<std::mutex> lock(m);
        return exhausted;
    }
};

std::string http_reply(const std::string& section)
{
    static const unsigned kStatus[8] = {200, 200, 200, 200, 400, 401, 404, 500};
    const uint8_t sel = uint8_t(section[0]);
    const unsigned status = kStatus[sel & 7];
    const std::string body = section.substr(1);
    std::string r = "HTTP/1.1 " + std::to_string(status) + " X\r\nContent-Type: application/json\r\n";
    if (status == 200 && !(sel & kNoSession))
        r += "Set-Cookie: session=fuzz; path=/\r\nX-csrftoken: fuzztoken\r\n";
    if (status == 401)
        r += "WWW-Authenticate: Digest realm=\"fuzz\", nonce=\"4a1b\", qop=\"auth\"\r\n";
    r += "Content-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body;
    return r;
}

zt_fuzz::Peer& peer()
{
    static zt_fuzz::Peer* p = new zt_fuzz::Peer();
    return *p;
}

// The preview is started from the login callback (on the connection's
// thread) and stopped by the input's end; the mutex keeps the two apart.
std::mutex g_preview_mutex;
void* g_conn = nullptr;
void* g_preview = nullptr;
bool g_want_preview = false;

void on_frame(void* frame, uint32_t length, void*) { zt_fuzz::touch(frame, length); }
void on_preview_status(uint32_t, void*) {}
void on_status(uint32_t, void*, void*) {}
void on_alarm(uint16_t, void* data, uint32_t length, void*) { zt_fuzz::touch(data, length); }

void on_http(uint32_t status, const char* dev, const char* ch, void*)
{
    zt_fuzz::touch(dev, dev ? std::strlen(dev) : 0);
    zt_fuzz::touch(ch, ch ? std::strlen(ch) : 0);
    std::lock_guard<std::mutex> lock(g_preview_mutex);
    if (!g_conn || !g_want_preview || (status != ZTNetMsgHttpLoginSuccess && status != ZTNetMsgHttpsLoginSuccess))
        return;
    g_want_preview = false;
    ZTNetPreviewParamOld p{};
    p.channel = 0;
    p.data_callback = on_frame;
    p.status_callback = on_preview_status;
    g_preview = ZTNetStartPreview(g_conn, &p);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static int init = (zt_fuzz::require_netns(), ZTNetInit());
    (void)init;
    if (size < 1 || size > 65536)
        return 0;
    const uint8_t flags = data[0];
    auto script = std::make_shared<Script>();
    script->replies = zt_fuzz::split(data + 1, size - 1);
    script->used.assign(script->replies.size(), false);

    peer().set_handler([script](zt_fuzz::PeerConn& c) {
        std::string first;
        if (!c.read_some(first, 300))
            return;
        c.pending() = first;
        if (first.compare(0, 4, "MPTg") == 0 || first.compare(0, 8, "ZTP2PMSG") == 0) {
            std::string bytes;
            if (script->take(kForStream, bytes))
                c.write(bytes.substr(1));
            return;
        }
        if (first.compare(0, 5, "POST ") != 0 && first.compare(0, 4, "GET ") != 0)
            return; // the private protocol after a 404: no such device here
        std::string head, body, section;
        while (c.read_request(head, body, 300)) {
            const bool keys = zt_fuzz::PeerConn::target_of(head) == "/API/Web/Get_Private_Key";
            if (!script->take(keys ? kForKeys : 0, section))
                return;
            c.write(http_reply(section));
        }
    });

    ZTNetConnectionParam p;
    std::memset(&p, 0, sizeof p);
    p.address = "127.0.0.1";
    p.port = peer().port();
    p.user = "admin";
    p.password = "123456";
    p.protocol_mask = 2;
    p.customer_type = uint8_t((flags >> 4) % 9);
    p.alarm_callback = on_alarm;
    p.http_callback = on_http;
    p.status_callback = on_status;
    void* conn;
    {
        std::lock_guard<std::mutex> lock(g_preview_mutex);
        conn = g_conn = ZTNetConnectionStartV1(&p);
        g_want_preview = flags & 1;
    }

    // Until the device's replies ran out, or nothing happened for a while.
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    int seen = -1;
    while (!script->done() && std::chrono::steady_clock::now() < until) {
        int now = peer().connections();
        if (peer().wait_idle(0) && now == seen)
            break;
        seen = now;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    void* preview;
    {
        std::lock_guard<std::mutex> lock(g_preview_mutex);
        g_conn = nullptr;
        preview = g_preview;
        g_preview = nullptr;
    }
    if (preview)
        ZTNetStopPreview(conn, &preview);
    ZTNetConnectionStop(&conn);
    peer().wait_idle(2000);
    return 0;
}
