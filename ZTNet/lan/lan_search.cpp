// LAN device search: one broadcast, or unicast over an address range in
// blocks of ten addresses, each block a task of the SDK pool. The tasks share
// one wrapper; the task that lets go of it last reports the devices.
#include "ZTNet.h"

#include "HttpAPI/Net/src/zt_time_scale.h"
#include "lan/lan_found.h"
#include "lan/lan_socket.h"
#include "util/net_log.h"
#include "util/net_task.h"
#include "zt_wire_constants.h"

#include <arpa/inet.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <memory>
#include <mutex>
#include <new>
#include <string>
#include <vector>

namespace ztnet {

uint16_t lan_search_type(int8_t variant)
{
    switch (variant) {
    case -1: return 631;
    case 1: return 618;
    case 3: return 620;
    case 4: return 623;
    case 6: return 625;
    case 7: return 628;
    case 8: return 630;
    default: return ZT_LAN_MSG_SEARCH;
    }
}

void lan_bound_texts(SearchDevRsp& r)
{
    // Every text ends within its field, whatever the device sent.
    static const struct { size_t offset, width; } kTexts[] = {
        {0, 52}, {52, 16}, {68, 16}, {84, 16}, {100, 16}, {128, 28}, {164, 40}, {204, 36}, {240, 36}, {282, 72}};
    auto* p = reinterpret_cast<unsigned char*>(&r);
    for (const auto& t : kTexts)
        p[t.offset + t.width - 1] = 0;
}

std::vector<const SearchDevRsp*> lan_unique_by_mac(const std::vector<std::unique_ptr<SearchDevRsp>>& found)
{
    std::vector<const SearchDevRsp*> out;
    for (const auto& r : found) {
        bool seen = false;
        for (const SearchDevRsp* k : out)
            if (strncmp(k->mac, r->mac, sizeof r->mac) == 0) {
                seen = true;
                break;
            }
        if (!seen)
            out.push_back(r.get());
    }
    return out;
}

namespace {

constexpr int kSendMs = 1000;
constexpr int kQuietMs = 250;
constexpr long long kLateMs = 5000;

struct SearchWrapper {
    ZTNetSearchDevCallback callback = nullptr;
    void* user = nullptr;
    int8_t variant = 0;
    std::mutex mutex;
    std::vector<std::unique_ptr<SearchDevRsp>> found;
    std::atomic<int> refs{1};
};

struct SearchTask {
    SearchWrapper* wrapper;
    std::string local, first, last;
    int count;
    bool broadcast;
};

void finish(SearchWrapper* w)
{
    if (w->callback) {
        for (const SearchDevRsp* r : lan_unique_by_mac(w->found))
            w->callback(const_cast<SearchDevRsp*>(r), w->user);
        w->callback(nullptr, w->user);
    }
    delete w;
}

void let_go(SearchWrapper* w)
{
    if (w->refs.fetch_sub(1) == 1)
        finish(w);
}

// Collects the replies to one request until 250 ms pass without one or a
// reply comes later than 5 s after the request.
void collect(LanSocket& s, const MsgHeadWrap& req, std::vector<std::unique_ptr<SearchDevRsp>>& kept)
{
    const auto sent = std::chrono::steady_clock::now();
    const auto late = std::chrono::milliseconds(zt::scaled_ms(kLateMs));
    std::vector<uint8_t> buf(16 + kMaxExt + 4096);
    for (;;) {
        MsgHeadWrap head{};
        size_t off = 0, len = 0;
        const LanSocket::Got got = s.receive(req, buf.data(), buf.size(), head, off, len);
        if (got == LanSocket::Got::TimedOut)
            return;
        if (std::chrono::steady_clock::now() - sent > late)
            return;
        if (got == LanSocket::Got::Other) {
            if (gEnableBroadcastStatus)
                net_log_printf("search dev ignore invalid msg\n");
            continue;
        }
        std::unique_ptr<SearchDevRsp> r(new (std::nothrow) SearchDevRsp);
        if (!r)
            continue;
        memset(r.get(), 0, sizeof *r);
        memcpy(r.get(), buf.data() + off, len < sizeof *r ? len : sizeof *r);
        lan_bound_texts(*r);
        kept.push_back(std::move(r));
    }
}

void run_task(void* arg)
{
    std::unique_ptr<SearchTask> t(static_cast<SearchTask*>(arg));
    std::vector<std::unique_ptr<SearchDevRsp>> kept;
    in_addr first{};
    if (inet_pton(AF_INET, t->first.c_str(), &first) == 1) {
        const uint32_t base = ntohl(first.s_addr);
        for (int i = 0; i < t->count; ++i) {
            const uint32_t a = base + uint32_t(i);
            const MsgHeadWrap head = make_head(lan_search_type(t->wrapper->variant), 0, 0);
            const uint32_t last_octet = a & 0xFF;
            if (!t->broadcast && (last_octet == 0 || last_octet == 1 || last_octet == 255))
                continue;
            in_addr ia{htonl(a)};
            char ip[INET_ADDRSTRLEN] = {};
            inet_ntop(AF_INET, &ia, ip, sizeof ip);
            LanSocket s("boardcast_search");
            if (!s.open(ip, t->local, t->broadcast, kSendMs, kQuietMs))
                continue;
            if (gEnableBroadcastStatus)
                net_log_printf("search dev begin ip=%s, port=%u\n", ip, unsigned(ZT_LAN_PORT));
            if (!s.send_datagram(&head, sizeof head))
                continue;
            collect(s, head, kept);
        }
    }
    if (gEnableBroadcastStatus)
        net_log_printf("%u dev searched\n", unsigned(kept.size()));
    SearchWrapper* w = t->wrapper;
    {
        std::lock_guard<std::mutex> lk(w->mutex);
        for (auto& r : kept)
            w->found.push_back(std::move(r));
    }
    let_go(w);
}

SearchWrapper* make_wrapper(const ZTNetSearchDevParam* p)
{
    auto* w = new (std::nothrow) SearchWrapper;
    if (w) {
        w->callback = p->callback;
        w->user = p->user;
        w->variant = p->oem_variant;
    }
    return w;
}

void add_task(SearchWrapper* w, const std::string& first, const std::string& last, int count, bool broadcast)
{
    auto* t = new (std::nothrow) SearchTask{w, "0.0.0.0", first, last, count, broadcast};
    if (!t)
        return;
    ++w->refs;
    if (task_add(&run_task, t) != 0) {
        delete t;
        --w->refs; // the creator still holds its own reference
    }
}

bool parse_field(const char* field, size_t width, uint32_t& out)
{
    std::string text(field, strnlen(field, width));
    in_addr a{};
    if (inet_pton(AF_INET, text.c_str(), &a) != 1)
        return false;
    out = ntohl(a.s_addr);
    return true;
}

} // namespace
} // namespace ztnet

extern "C" {

void ZTNetSearchDev(const void* search)
{
    if (!search)
        return;
    ztnet::SearchWrapper* w = ztnet::make_wrapper(static_cast<const ZTNetSearchDevParam*>(search));
    if (!w)
        return;
    ztnet::add_task(w, "255.255.255.255", "255.255.255.255", 1, true);
    ztnet::let_go(w);
}

void ZTNetSearchDevPoint2Point(const void* search)
{
    if (!search)
        return;
    const auto* p = static_cast<const ZTNetSearchDevParam*>(search);
    ztnet::SearchWrapper* w = ztnet::make_wrapper(p);
    if (!w)
        return;
    uint32_t b = 0, e = 0;
    // An address that does not parse makes an empty range.
    if (ztnet::parse_field(p->first_ip, sizeof p->first_ip, b) && ztnet::parse_field(p->last_ip, sizeof p->last_ip, e) &&
        e >= b) {
        const uint64_t n = uint64_t(e) - b + 1;
        for (uint64_t i = 0; i * 10 < n; ++i) {
            const uint32_t from = b + uint32_t(i * 10);
            const int count = int(n - i * 10 < 10 ? n - i * 10 : 10);
            in_addr fa{htonl(from)}, la{htonl(from + uint32_t(count - 1))};
            char ft[INET_ADDRSTRLEN] = {}, lt[INET_ADDRSTRLEN] = {};
            inet_ntop(AF_INET, &fa, ft, sizeof ft);
            inet_ntop(AF_INET, &la, lt, sizeof lt);
            ztnet::add_task(w, ft, lt, count, false);
        }
    }
    ztnet::let_go(w);
}

int32_t ZTNetSetDevInfo(void)
{
    return 0;
}

} // extern "C"
