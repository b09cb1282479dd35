// LAN search and network-settings change of the maker's devices: the JSON
// texts of the client in and out, the network SDK's records in between.
#include "zt_device.h"

#include "zt_wrapper_log.h"

#include "ZTNet.h"

#include <json/json.h>
#include <openssl/crypto.h>

#include <arpa/inet.h>

#include <algorithm>
#include <condition_variable>
#include <cstring>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>
#include <new>
#include <string>

using ztbackend::zt_wrapper_log;

namespace {

bool parse_request(const char* request, Json::Value& out)
{
    if (!request)
        return false;
    Json::CharReaderBuilder b;
    std::unique_ptr<Json::CharReader> r(b.newCharReader());
    std::string errors;
    return r->parse(request, request + std::strlen(request), &out, &errors) && out.isObject();
}

std::string text_of(const Json::Value& v, const char* key)
{
    const Json::Value& m = v[key];
    return m.isString() ? m.asString() : std::string();
}

int64_t int_of(const Json::Value& v, const char* key)
{
    const Json::Value& m = v[key];
    if (m.isInt64())
        return m.asInt64();
    if (m.isUInt64())
        return int64_t(m.asUInt64());
    return 0;
}

uint64_t uint64_of(const Json::Value& v, const char* key)
{
    const Json::Value& m = v[key];
    if (m.isUInt64())
        return m.asUInt64();
    if (m.isInt64())
        return uint64_t(m.asInt64());
    return 0;
}

// A text of the found record, read no further than its field.
std::string field(const void* record, size_t offset, size_t width)
{
    const char* p = static_cast<const char*>(record) + offset;
    return std::string(p, strnlen(p, width));
}

template <class T> T value_at(const void* record, size_t offset)
{
    T v;
    std::memcpy(&v, static_cast<const char*>(record) + offset, sizeof v);
    return v;
}

bool dotted_ipv4(const std::string& text, uint8_t out[4])
{
    in_addr a{};
    if (text.find_first_not_of("0123456789.") != std::string::npos || inet_pton(AF_INET, text.c_str(), &a) != 1)
        return false;
    std::memcpy(out, &a, 4);
    return true;
}

void wipe(std::string& s)
{
    if (!s.empty())
        OPENSSL_cleanse(&s[0], s.size());
}

// The parsed request keeps its own copy of the password.
void wipe_member(Json::Value& v, const char* key)
{
    const char* b = nullptr;
    const char* e = nullptr;
    if (v[key].isString() && v[key].getString(&b, &e) && e > b)
        OPENSSL_cleanse(const_cast<char*>(b), size_t(e - b));
}

} // namespace

// The context of one search: owned by the SDK search until its end call.
struct search_modify {
    qt_status_callback callback = nullptr;
    void* user = nullptr;
    uint8_t reserved[64] = {};

    static int ZTNetSearchDevCallbackFun(const SearchDevRsp* found, void* context);
    static void from_sdk(SearchDevRsp* found, void* context) { ZTNetSearchDevCallbackFun(found, context); }
};

namespace {

// One found device as the client's result JSON; false for an answer without
// a plain dotted IPv4 address (not a device the client can use).
bool found_json(const SearchDevRsp* found, std::string& out)
{
    const std::string ip = field(found, 0, 52);
    uint8_t octets[4];
    if (!dotted_ipv4(ip, octets))
        return false;
    Json::Value r(Json::objectValue);
    r["ip"] = ip;
    r["netmask"] = field(found, 52, 16);
    r["gateway"] = field(found, 68, 16);
    r["dns1"] = field(found, 84, 16);
    r["dns2"] = field(found, 100, 16);
    r["media port"] = Json::UInt(value_at<uint32_t>(found, 116));
    r["web port"] = Json::UInt(value_at<uint32_t>(found, 120));
    static const char* const kModes[] = {"dhcp", "pppoe", "static"};
    const int32_t mode = value_at<int32_t>(found, 124);
    r["network mode"] = mode >= 0 && mode <= 2 ? kModes[mode] : "unknown";
    r["device type"] = field(found, 128, 28);
    r["device type ull"] = Json::UInt64(value_at<uint64_t>(found, 156));
    r["device version"] = field(found, 164, 40);
    r["device name"] = field(found, 204, 36);
    r["mac addr"] = field(found, 240, 36);
    r["channel number"] = Json::UInt(value_at<uint32_t>(found, 276));
    r["analogy channel number"] = int(value_at<int8_t>(found, 354));
    const unsigned char first = value_at<unsigned char>(found, 282);
    const bool p2p = (first >= '0' && first <= '9') || (first >= 'A' && first <= 'Z') || (first >= 'a' && first <= 'z');
    r["p2p id"] = p2p ? field(found, 282, 72) : std::string();
    out = Json::writeString(Json::StreamWriterBuilder(), r);
    return true;
}

// A range search: the network SDK asks each block of addresses on a thread
// and a socket of its own, so blocks are handed to it from a feeder thread,
// at most kRangeInFlight at a time; a stop hands on no further block.
constexpr uint32_t kRangeBlock = 10;
constexpr int kRangeInFlight = 32;

struct RangeSearch {
    qt_status_callback callback = nullptr;
    void* user = nullptr;
    uint32_t first = 0, last = 0;
    std::mutex mutex;
    std::condition_variable changed;
    int inFlight = 0;
    bool stopped = false;
};

std::mutex g_rangesMutex;
std::vector<std::shared_ptr<RangeSearch>> g_ranges; // running, for the stop

struct RangeBlock {
    std::shared_ptr<RangeSearch> search;
    static void from_sdk(SearchDevRsp* found, void* context);
};

void RangeBlock::from_sdk(SearchDevRsp* found, void* context)
{
    auto* block = static_cast<RangeBlock*>(context);
    RangeSearch& r = *block->search;
    if (!found) {
        {
            std::lock_guard<std::mutex> l(r.mutex);
            --r.inFlight;
        }
        r.changed.notify_all();
        delete block;
        return;
    }
    {
        std::lock_guard<std::mutex> l(r.mutex);
        if (r.stopped)
            return;
    }
    std::string text;
    if (r.callback && found_json(found, text))
        r.callback(text.c_str(), r.user);
}

void feed_range(std::shared_ptr<RangeSearch> r)
{
    for (uint64_t from = r->first; from <= r->last; from += kRangeBlock) {
        {
            std::unique_lock<std::mutex> l(r->mutex);
            r->changed.wait(l, [&] { return r->stopped || r->inFlight < kRangeInFlight; });
            if (r->stopped)
                break;
            ++r->inFlight;
        }
        const uint64_t to = std::min<uint64_t>(from + kRangeBlock - 1, r->last);
        in_addr fa{htonl(uint32_t(from))}, ta{htonl(uint32_t(to))};
        ZTNetSearchDevParam p;
        std::memset(&p, 0, sizeof p);
        p.callback = &RangeBlock::from_sdk;
        p.user = new RangeBlock{r};
        inet_ntop(AF_INET, &fa, p.first_ip, sizeof p.first_ip);
        inet_ntop(AF_INET, &ta, p.last_ip, sizeof p.last_ip);
        ZTNetSearchDevPoint2Point(&p);
    }
    {
        std::unique_lock<std::mutex> l(r->mutex);
        r->changed.wait(l, [&] { return r->inFlight == 0; });
    }
    {
        std::lock_guard<std::mutex> l(g_rangesMutex);
        g_ranges.erase(std::remove(g_ranges.begin(), g_ranges.end(), r), g_ranges.end());
    }
    if (r->callback)
        r->callback(nullptr, r->user);
    zt_wrapper_log("[:] <searh_device udp_point_to_point> ended\n");
}

bool range_of(const std::string& start, const std::string& stop, uint32_t& first, uint32_t& last)
{
    in_addr a{}, b{};
    if (inet_pton(AF_INET, start.c_str(), &a) != 1 || inet_pton(AF_INET, stop.c_str(), &b) != 1)
        return false;
    first = ntohl(a.s_addr);
    last = ntohl(b.s_addr);
    // An empty range (the end below the start) ends at once, as the SDK's does.
    return last < first || uint64_t(last) - first + 1 <= uint64_t(CZTDevice::kRangeSearchMax);
}

} // namespace

int search_modify::ZTNetSearchDevCallbackFun(const SearchDevRsp* found, void* context)
{
    auto* ctx = static_cast<search_modify*>(context);
    if (!ctx)
        return 1;
    if (!found) {
        // The end frees the context even without a client callback: nobody
        // else ever would.
        if (ctx->callback)
            ctx->callback(nullptr, ctx->user);
        delete ctx;
        return 1;
    }
    if (!ctx->callback)
        return 1;
    std::string text;
    if (found_json(found, text))
        ctx->callback(text.c_str(), ctx->user);
    return 1;
}

int CZTDevice::search_device_stop()
{
    std::lock_guard<std::mutex> l(g_rangesMutex);
    for (const std::shared_ptr<RangeSearch>& r : g_ranges) {
        {
            std::lock_guard<std::mutex> rl(r->mutex);
            r->stopped = true;
        }
        r->changed.notify_all();
    }
    return 0;
}

int CZTDevice::search_device(const char* request, qt_status_callback callback, void* user)
{
    Json::Value req;
    if (!parse_request(request, req)) {
        zt_wrapper_log("[:] call <searh_device> error:zt_parse_json_error\n");
        return -3;
    }
    int customer = ztbackend::customer_number(text_of(req, "oem type"));
    if (customer == 5)
        customer = 0;
    const std::string start = text_of(req, "start ip");
    const std::string stop = text_of(req, "stop ip");

    if (!start.empty() && !stop.empty()) {
        auto r = std::make_shared<RangeSearch>();
        if (!range_of(start, stop, r->first, r->last)) {
            zt_wrapper_log("[:] call <searh_device udp_point_to_point> error:zt_invalid_range\n");
            return -3;
        }
        r->callback = callback;
        r->user = user;
        {
            std::lock_guard<std::mutex> l(g_rangesMutex);
            g_ranges.push_back(r);
        }
        std::thread(feed_range, r).detach();
        zt_wrapper_log("[:] call <searh_device udp_point_to_point> result:success\n");
        return 0;
    }

    auto* ctx = new (std::nothrow) search_modify;
    if (!ctx)
        return -1;
    ctx->callback = callback;
    ctx->user = user;

    ZTNetSearchDevParam p;
    std::memset(&p, 0, sizeof p);
    p.callback = &search_modify::from_sdk;
    p.user = ctx;
    p.oem_variant = int8_t(customer);
    {
        ZTNetSearchDev(&p);
        zt_wrapper_log("[:] call <searh_device normal> result:success\n");
    }
    return 0;
}

int CZTDevice::modify_device(const char* request)
{
    Json::Value req;
    if (!parse_request(request, req)) {
        zt_wrapper_log("[:] call <modify_device> error:zt_parse_json_error\n");
        return -3;
    }
    ZTNetNewDevInfoEx rec;
    std::memset(&rec, 0, sizeof rec);
    rec.reply_key[0] = 0x31;
    rec.reply_key[1] = 0x32;

    // A device takes what it is sent: an address that does not convert or a
    // mode it does not name would take it off the network, so such a
    // request is refused before anything goes out. Only the gateway and the
    // DNS servers may be left empty (sent as 0.0.0.0).
    struct Address {
        const char* key;
        uint8_t* out;
        bool optional;
    };
    const Address addresses[] = {{"original ip", rec.current_ip, false}, {"change ip", rec.new_ip, false},
                                 {"netmask", rec.netmask, false},        {"gateway", rec.gateway, true},
                                 {"dns1", rec.dns1, true},               {"dns2", rec.dns2, true}};
    bool valid = true;
    for (const Address& a : addresses) {
        const std::string t = text_of(req, a.key);
        if (!(a.optional && t.empty()) && !dotted_ipv4(t, a.out))
            valid = false;
    }
    const std::string mode = text_of(req, "network mode");
    static const char* const kModes[] = {"dhcp", "pppoe", "static"};
    int mode_number = -1;
    for (int i = 0; i < 3; ++i)
        if (mode == kModes[i])
            mode_number = i;
    if (!valid || mode_number < 0) {
        wipe_member(req, "password");
        zt_wrapper_log("[:] call <modify_device> error:zt_invalid_address_or_mode\n");
        return -3;
    }

    std::string user = text_of(req, "user");
    std::string password = text_of(req, "password");
    wipe_member(req, "password");
    std::memcpy(rec.user, user.data(), std::min(user.size(), sizeof rec.user));
    std::memcpy(rec.password, password.data(), std::min(password.size(), sizeof rec.password));
    wipe(password);
    const std::string mac = text_of(req, "mac addr");
    std::memcpy(rec.mac, mac.data(), std::min(mac.size(), sizeof rec.mac));
    rec.device_type_number = uint64_of(req, "device type ull");
    rec.media_port = uint32_t(int_of(req, "media port"));
    rec.web_port = uint32_t(int_of(req, "web port"));
    rec.addressing_mode = uint8_t(mode_number);
    rec.marker1 = 1;
    const Json::Value& p2p = req["point to point"];
    rec.point_to_point = p2p.isBool() && p2p.asBool() ? 1 : 0;

    const bool ok = ZTNetSetNewDevInfoEx(&rec) != 0;
    OPENSSL_cleanse(&rec, sizeof rec);
    if (ok) {
        zt_wrapper_log("[:] call <modify_device> result:success\n");
        return 0;
    }
    zt_wrapper_log("[:] call <modify_device> result:fail\n");
    return -1;
}
