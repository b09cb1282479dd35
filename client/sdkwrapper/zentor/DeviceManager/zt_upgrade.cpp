#include "zt_upgrade.h"

#include "zt_connection.h"
#include "zt_device.h"
#include "zt_wrapper_log.h"

#include "ZTNet.h"

#include <json/json.h>

#include <cstring>

using ztbackend::zt_wrapper_log;

upgrade::upgrade(CZTDevice* device, void* connection, const char* ip_or_id)
    : base_instance(device, 11, "upgrade", ip_or_id)
{
    connection_ = connection;
}

upgrade::~upgrade()
{
    stop();
}

int upgrade::kind_of(const std::string& t)
{
    static const struct { const char* word; int kind; } table[] = {
        {"normal", 3}, {"caldor ipc", 4}, {"zentor ipc", 5}, {"98c", 6}, {"srp6", 7}};
    for (const auto& e : table)
        if (t == e.word)
            return e.kind;
    return -1;
}

bool upgrade::channel_masks(const std::string& list, uint32_t& mask0, uint32_t ext[8])
{
    mask0 = 0;
    std::memset(ext, 0, 8 * sizeof(uint32_t));
    bool any = false;
    size_t at = 0;
    while (at <= list.size()) {
        size_t end = list.find(' ', at);
        if (end == std::string::npos)
            end = list.size();
        const std::string piece = list.substr(at, end - at);
        at = end + 1;
        // An empty piece (a double blank) or a word is no channel: reading it
        // as 0 would upgrade a camera nobody chose.
        if (piece.empty() || piece.size() > 3 || piece.find_first_not_of("0123456789") != std::string::npos)
            continue;
        const unsigned n = unsigned(std::stoul(piece));
        if (n < 32)
            mask0 |= 1u << n;
        else if (n < 256)
            ext[n / 32 - 1] |= 1u << (n % 32);
        else
            continue;
        any = true;
    }
    return any;
}

Json::Value upgrade::progress(uint32_t status, uint64_t data)
{
    Json::Value v(Json::objectValue);
    const char* text = "unknown error";
    switch (status) {
    case 390: text = "upgrade close"; break;
    case 391: text = "upgrade ok"; break;
    case 392: text = "read file error"; break;
    case 393: text = "invalid file"; break;
    case 394:
        text = "percent";
        v["percent"] = Json::Int(int32_t(uint32_t(data)));
        break;
    case 395: text = "version error"; break;
    case 396: text = "upgrading"; break;
    case 397: text = "version same"; break;
    case 398: text = "language error"; break;
    case 399: text = "user interface"; break;
    case 764: text = "write flash progress"; break;
    case 402: {
        const auto* rec = reinterpret_cast<const uint8_t*>(uintptr_t(data));
        uint32_t channel = 0, length = 0;
        uint8_t result = 0;
        int8_t percent = 0;
        if (rec) {
            std::memcpy(&length, rec, 4);
            if (length >= 10) {
                std::memcpy(&channel, rec + 4, 4);
                result = rec[8];
                percent = int8_t(rec[9]);
            }
        }
        v["channel"] = channel;
        switch (result) {
        case 0:
            text = "ipc upgrade percent";
            v["percent"] = percent;
            break;
        case 1: text = "ipc upgrade success"; break;
        case 254: text = "ipc upgrade error"; break;
        case 255: text = "ipc upgrade fail"; break;
        default: text = "ipc upgrade unknown error"; break;
        }
        break;
    }
    default: break;
    }
    v["status"] = text;
    return v;
}

void upgrade::ZTNetRemoteUpgradeCallbackFun(uint32_t status, uint64_t data, void* user)
{
    auto* s = static_cast<upgrade*>(user);
    if (!s || !s->running_.load())
        return;
    qt_upgrade_callback cb = s->callback_.load();
    if (cb)
        cb(ztbackend::json_text(progress(status, data)).c_str(), nullptr, s->user_.load());
}

int upgrade::stop()
{
    if (!running_.load() && !net_handle_.load())
        return 0;
    running_.store(false);
    if (void* h = net_handle_.exchange(nullptr))
        ZTNetStopRemoteUpgrade(&h);
    callback_.store(nullptr);
    user_.store(nullptr);
    zt_wrapper_log("[%s] call <upgrade stop> result:success\n", ip_or_id_.c_str());
    return 0;
}

// --------------------------------------------------------------------------- the device's side

void* CZTDevice::start_upgrade(const char* request, qt_upgrade_callback callback, void* user)
{
    auto* s = new upgrade(this, connection_handle(), conn_.log_name.c_str());
    s->stop();
    const char* name = conn_.log_name.c_str();
    Json::Value req;
    int result = 0;
    if (!ztbackend::json_parse(request, req) || !req.isObject()) {
        zt_wrapper_log("[%s] call <upgrade start> error:zt_parse_json_error\n", name);
        result = -3;
    }
    std::string file;
    ZTNetRemoteUpgradeParamEx rec;
    std::memset(&rec, 0, sizeof rec);
    if (result == 0) {
        s->callback_.store(callback);
        s->user_.store(user);
        file = req["file name"].isString() ? req["file name"].asString() : std::string();
        const int kind = upgrade::kind_of(req["file type"].isString() ? req["file type"].asString() : "");
        if (file.empty() || kind < 0)
            result = -1;
        else if (kind == 4 || kind == 5) {
            const std::string list = req["channel"].isString() ? req["channel"].asString() : std::string();
            if (list.empty() || list == "all" || !upgrade::channel_masks(list, rec.channel_mask0, rec.channel_mask))
                result = -14;
        }
        rec.kind = uint32_t(kind);
    }
    if (result == 0) {
        rec.path = file.c_str();
        rec.callback = upgrade::ZTNetRemoteUpgradeCallbackFun;
        rec.user = s;
        rec.pause_ms = req["sleep time"].isUInt() ? req["sleep time"].asUInt() : 0;
        // Running before the start: the SDK may report before it returns.
        s->running_.store(true);
        void* h = s->connection_ ? ZTNetStartRemoteUpgradeEx(s->connection_, &rec) : nullptr;
        s->net_handle_.store(h);
        if (!h) {
            s->running_.store(false);
            result = -1;
        }
        zt_wrapper_log("[%s] call <upgrade start> result:%s\n", name, h ? "success" : "fail");
    }
    if (result != 0) {
        delete s;
        return nullptr;
    }
    add_session(s);
    return s;
}

int CZTDevice::stop_upgrade(void* handle)
{
    stop_session(handle);
    return 0;
}
