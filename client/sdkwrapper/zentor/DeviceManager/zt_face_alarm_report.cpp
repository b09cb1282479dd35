#include "zt_face_alarm_report.h"

#include "zt_connection.h"
#include "zt_device.h"
#include "zt_wrapper_log.h"

#include <QByteArray>

#include <json/json.h>

#include <cstring>
#include <ctime>
#include <vector>

using ztbackend::zt_wrapper_log;

namespace ztbackend {

std::string zt_base64_encode(const uint8_t* p, size_t n)
{
    return QByteArray::fromRawData(reinterpret_cast<const char*>(p), int(n)).toBase64().toStdString();
}

std::string face_session_status(int32_t state)
{
    if (state != 1 && state != 2)
        return std::string();
    Json::Value v(Json::objectValue);
    v["status"] = state == 1 ? "success" : "fail";
    return json_text(v);
}

} // namespace ztbackend

namespace {

uint32_t r32(const uint8_t* p) { uint32_t v; std::memcpy(&v, p, 4); return v; }
uint16_t r16(const uint8_t* p) { uint16_t v; std::memcpy(&v, p, 2); return v; }

// Calendar fields (year minus 2000) read as UTC.
Json::UInt seconds(const uint8_t* t)
{
    std::tm tm{};
    tm.tm_year = 2000 + r16(t) - 1900;
    tm.tm_mon = t[2] - 1;
    tm.tm_mday = t[3];
    tm.tm_hour = t[4];
    tm.tm_min = t[5];
    tm.tm_sec = t[6];
    return Json::UInt(uint32_t(timegm(&tm)));
}

int object_type(uint8_t kind, uint8_t sub)
{
    if (sub == 0)
        return kind;
    if (sub == 1)
        return kind == 3 ? 3 : kind == 4 ? 4 : 7;
    if (sub == 2)
        return kind == 3 ? 5 : kind == 4 ? 6 : 7;
    return 7;
}

struct Block {
    const uint8_t* p = nullptr;
    size_t n = 0;
};

} // namespace

bool human_face_alarm_report::convert_binary_report(const uint8_t* data, size_t length, Converted& out)
{
    if (!data || length < 12)
        return false;
    const uint32_t head = r32(data);
    const uint32_t count = r32(data + 4);
    const uint16_t version = r16(data + 8);
    const bool shared = data[10] != 0;
    if (head > length || head < 11 || version < 2)
        return false;
    uint32_t items = count;
    if (shared && items > 0)
        --items;
    size_t at = head;
    struct Item {
        uint8_t h[112];
        Block b[4];
    };
    std::vector<Item> all;
    // Reads one item head and its blocks; false when any of it passes the end.
    auto read_item = [&](Item& it, int blocks) {
        if (at + 4 > length)
            return false;
        const uint32_t hl = r32(data + at);
        if (hl < 4 || hl > length - at)
            return false;
        std::memset(it.h, 0, sizeof it.h);
        std::memcpy(it.h, data + at, std::min<size_t>(hl, sizeof it.h));
        at += hl;
        const int32_t len[4] = {int32_t(r32(it.h + 8)), int32_t(r32(it.h + 12)),
                                version >= 3 ? int32_t(r32(it.h + 64)) : 0,
                                version >= 4 ? int32_t(r32(it.h + 68)) : 0};
        for (int k = 0; k < blocks; ++k) {
            it.b[k] = Block{};
            if (len[k] <= 0)
                continue;
            if (size_t(len[k]) > length - at)
                return false;
            it.b[k] = Block{data + at, size_t(len[k])};
            at += size_t(len[k]);
        }
        return true;
    };
    for (uint32_t i = 0; i < items; ++i) {
        // A count larger than what the report can hold ends at the first item that does not fit.
        Item it;
        if (!read_item(it, 4))
            return false;
        all.push_back(it);
    }
    Block background;
    if (shared) {
        Item it;
        if (!read_item(it, 1))
            return false;
        background = it.b[0];
    }
    out = Converted{};
    out.version = version;
    for (const Item& it : all) {
        const uint8_t kind = it.h[54];
        Json::Value o(Json::objectValue);
        o["SnapId"] = Json::UInt(r32(it.h + 16));
        o["Chn"] = Json::Int(int32_t(r32(it.h + 4)));
        o["StartTime"] = seconds(it.h + 36);
        o["EndTime"] = seconds(it.h + 44);
        auto put = [&](const char* key, const Block& b, size_t n) {
            if (b.p)
                o[key] = ztbackend::zt_base64_encode(b.p, n);
        };
        if (kind == 0) {
            o["Score"] = Json::Int(it.h[56]);
            put("Image2", it.b[0], it.b[0].n);
            put("Image3", it.b[1], it.b[1].n);
            put("Image4", it.b[3].p ? it.b[3] : background, it.b[3].p ? it.b[3].n : background.n);
            if (it.b[2].p && it.b[2].n / 4)
                put("Feature", it.b[2], it.b[2].n / 4 * 4);
            if (out.faces.isNull())
                out.faces = Json::Value(Json::arrayValue);
            out.faces.append(o);
        } else {
            o["Type"] = object_type(kind, it.h[57]);
            if (kind <= 6)
                put("ObjectImage", it.b[0], it.b[0].n);
            if (kind <= 6)
                put("Background", it.b[3].p ? it.b[3] : background, it.b[3].p ? it.b[3].n : background.n);
            else if (background.p)
                put("Background", background, background.n);
            if (out.objects.isNull())
                out.objects = Json::Value(Json::arrayValue);
            out.objects.append(o);
        }
    }
    return true;
}

human_face_alarm_report::human_face_alarm_report(CZTDevice* device, void* connection, const char* ip_or_id)
    : base_instance(device, 2, "human_face_alarm_report", ip_or_id)
{
    connection_ = connection;
}

human_face_alarm_report::~human_face_alarm_report()
{
    stop();
}

int human_face_alarm_report::stop()
{
    if (!running_.load() && !net_handle_.load())
        return 0;
    running_.store(false);
    if (void* h = net_handle_.exchange(nullptr))
        ZTNetStopAlarmRequestInfo(&h);
    user_.store(nullptr);
    data_callback_.store(nullptr);
    status_callback_.store(nullptr);
    zt_wrapper_log("[%s] call <human_face_alarm_report stop> result:success\n", ip_or_id_.c_str());
    return 0;
}

void human_face_alarm_report::ZTNetAlarmRequestInfoDataCallbackFun(const char* data, int32_t length,
                                                                   const ZTReportHeadOut* head, void* user)
{
    auto* s = static_cast<human_face_alarm_report*>(user);
    if (!s || !s->running_.load() || length <= 0 || !data || !head)
        return;
    qt_face_alarm_data_callback cb = s->data_callback_.load();
    if (!cb)
        return;
    auto head_text = [](int type, int version) {
        Json::Value h(Json::objectValue);
        h["report type"] = type;
        h["version"] = version;
        return ztbackend::json_text(h);
    };
    const int type = head->report_type;
    if (type == 1 || type == 2 || type == 6) {
        cb(data, length, head_text(type, head->version).c_str(), s->user_.load());
        return;
    }
    if (type != 0)
        return;
    Converted c;
    if (!convert_binary_report(reinterpret_cast<const uint8_t*>(data), size_t(length), c))
        return;
    auto send = [&](const char* key, const Json::Value& list, int report_type) {
        Json::Value v(Json::objectValue);
        v[key] = list;
        const std::string text = ztbackend::json_text(v);
        cb(text.c_str(), int(text.size()), head_text(report_type, c.version).c_str(), s->user_.load());
    };
    if (!c.faces.isNull())
        send("FaceInfo", c.faces, 1);
    if (!c.objects.isNull())
        send("SnapedObjInfo", c.objects, 2);
}

void human_face_alarm_report::ZTNetAlarmRequestStatusCallbackFun(int32_t state, void* user)
{
    auto* s = static_cast<human_face_alarm_report*>(user);
    if (!s || !s->running_.load())
        return;
    const std::string text = ztbackend::face_session_status(state);
    qt_status_callback cb = s->status_callback_.load();
    if (!text.empty() && cb)
        cb(text.c_str(), s->user_.load());
}

// --------------------------------------------------------------------------- the device's side

void* CZTDevice::start_human_face_alarm_report(const human_face_alarm_report_param* param)
{
    {
        std::lock_guard<std::mutex> lk(mutex_);
        for (base_instance* s : sessions_)
            if (s->kind_ == 2)
                return nullptr;
    }
    auto* s = new human_face_alarm_report(this, connection_handle(), conn_.log_name.c_str());
    s->stop();
    s->data_callback_.store(param->data_callback);
    s->status_callback_.store(param->status_callback);
    s->user_.store(param->user);
    ZTNetAlarmInfoParam rec;
    std::memset(&rec, 0, sizeof rec);
    rec.data_callback.info = human_face_alarm_report::ZTNetAlarmRequestInfoDataCallbackFun;
    rec.status_callback = human_face_alarm_report::ZTNetAlarmRequestStatusCallbackFun;
    rec.user = s;
    s->running_.store(true);
    void* h = s->connection_ ? ZTNetStartAlarmRequestInfo(s->connection_, &rec) : nullptr;
    s->net_handle_.store(h);
    s->running_.store(h != nullptr);
    zt_wrapper_log("[%s] call <human_face_alarm_report start> result:%s\n", conn_.log_name.c_str(),
                   h ? "success" : "fail");
    if (!h) {
        delete s;
        return nullptr;
    }
    add_session(s);
    return s;
}

int CZTDevice::stop_human_face_alarm_report(void* handle)
{
    stop_session(handle);
    return 0;
}
