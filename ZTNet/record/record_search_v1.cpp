// The search handle of both device kinds: the private protocol's
// asynchronous month and day search, or the same search as a request of the
// device HTTP API on a thread of its own, its JSON answer turned into the
// same entries and callbacks.
#include "ZTNet.h"

#include "HttpAPI/zt_http_client/zt_http_client.h"
#include "conn/net_call.h"
#include "record/record_search.h"
#include "util/json.h"

#include <json/json.h>

#include <cstdio>
#include <cstring>
#include <future>
#include <mutex>
#include <new>
#include <string>
#include <vector>

namespace {

// A text as a JSON string, quotes and control characters escaped.
std::string quoted(const std::string& s) { return Json::valueToQuotedString(s.c_str()); }

std::string date_text(const DateTime& t)
{
    char b[32];
    snprintf(b, sizeof b, "%02d/%02d/%04d", t.month, t.day, t.year);
    return b;
}

std::string time_text(const DateTime& t)
{
    char b[32];
    snprintf(b, sizeof b, "%02d:%02d:%02d", t.hour, t.minute, t.second);
    return b;
}

const char* stream_text(uint8_t s) { return s == 0 ? "Mainstream" : s == 1 ? "Substream" : nullptr; }

bool read_stamp(const Json::Value& date, const Json::Value& time, DateTime& out)
{
    if (!date.isString() || !time.isString())
        return false;
    int mon, day, year, h, m, s;
    if (sscanf(date.asCString(), "%d/%d/%d", &mon, &day, &year) != 3 ||
        sscanf(time.asCString(), "%d:%d:%d", &h, &m, &s) != 3)
        return false;
    out = DateTime{uint16_t(year), uint8_t(mon), uint8_t(day), uint8_t(h), uint8_t(m), uint8_t(s), 0};
    return true;
}

uint32_t json_u32(const Json::Value& v)
{
    if (v.isUInt())
        return v.asUInt();
    if (v.isUInt64())
        return uint32_t(v.asUInt64());
    if (v.isString())
        return uint32_t(strtoul(v.asCString(), nullptr, 10));
    return 0;
}

// A day flag as devices send it: a number, a boolean or a decimal text;
// anything else (arrays, objects) is no recording.
bool day_flag(const Json::Value& v)
{
    if (v.isBool())
        return v.asBool();
    if (v.isNumeric() || v.isString())
        return json_u32(v) != 0;
    return false;
}

int days_in_month(int year, int month)
{
    static const int d[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (month < 1 || month > 12)
        return 0;
    const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    return month == 2 && leap ? 29 : d[month - 1];
}

// Says why a search failed before its end mark: a failed search never reads
// as a day without recordings.
void report(QueryStatusCallback cb, void* user, uint8_t failed, uint32_t result = 0, bool no_right = false,
            const std::string& error_code = std::string())
{
    if (!cb || !user)
        return;
    QueryStatusCallbackInfo s{};
    s.no_right = no_right ? 1 : 0;
    s.failed = no_right ? 0 : failed;
    s.result = result;
    snprintf(s.error_code, sizeof s.error_code, "%s", error_code.c_str());
    cb(&s, user);
}

// The status of a device's HTTP answer that is no search result: true when
// it was one (reported), the rights refusal among them.
bool report_http_refusal(QueryStatusCallback cb, void* user, unsigned status, const Json::Value& v)
{
    if (status == 200)
        return false;
    const std::string code = v.isObject() && v["error_code"].isString() ? v["error_code"].asString() : std::string();
    report(cb, user, ZTNetSearchRefused, status, status == 400 && code == "no_permission", code);
    return true;
}

} // namespace

class ZTRecordSearchV1Handle {
public:
    explicit ZTRecordSearchV1Handle(DevConnection& c)
        : conn(&c), client(zt::zt_http_client_create()), priv(c.IsPrivateProtocol())
    {
    }

    // One exchange on the handle's client: true when it completed and the
    // body is not empty; the status through `status` (0: no reply came).
    bool HttpAPIRequest(zt::client_info&& info, std::string& body, unsigned& status)
    {
        HttpApiInfo api;
        conn->GetHttpApiInfo(api);
        if (api.cookie.empty() || api.token.empty() || api.address.empty())
            return false;
        info.https = api.https ? 1 : 0;
        info.get_with_body = 1;
        snprintf(info.debug, sizeof info.debug, "%s", api.log_tag.c_str());
        std::promise<void> done;
        bool ok = false;
        {
            std::lock_guard<std::mutex> lk(m_);
            if (stopping_)
                return false;
            zt::login_param lp;
            lp.address = api.address;
            lp.port = api.port;
            lp.display_address = api.log_tag;
            lp.extension[0] = api.p2p_type == 24 ? 1 : 0;
            client->set_login_param(std::move(lp));
            client->cookie = api.cookie;
            client->csrf_token = api.token;
            client->async_post(std::move(info), [&](const boost::system::error_code& result,
                                                    const boost::system::error_code&, const zt::http_reply& r) {
                if (!result) {
                    status = r.status;
                    if (!r.body.empty()) {
                        body = r.body;
                        ok = true;
                    }
                }
                done.set_value();
            });
        }
        done.get_future().wait();
        client->stop();
        return ok;
    }

    void search_month(ZTNetQueryRecordFileByMonthParam p)
    {
        auto end = [&] {
            if (!p.user)
                return;
            if (p.outline_callback)
                p.outline_callback(nullptr, p.user);
            else if (p.array_callback)
                p.array_callback(nullptr, 0, p.user);
        };
        bool all = true;
        for (uint32_t w : p.channel_mask)
            all = all && w == 0xFFFFFFFFu;
        std::string channels;
        if (all) {
            channels = "\"\"";
        } else {
            for (int n = 0; n < 256; ++n) {
                if (!(p.channel_mask[n / 32] & (1u << (n % 32))))
                    continue;
                const std::string id = conn->HttpChannelId(size_t(n));
                if (id.empty())
                    return end();
                channels += (channels.empty() ? "" : ",") + quoted(id);
            }
        }
        const char* stream = stream_text(p.stream_type);
        if (!stream)
            return end();
        zt::client_info info;
        info.target = "/API/Playback/SearchMonth/Get";
        info.body = "{\"version\":\"1.0\",\"data\":{\"channel\":[" + channels + "],\"start_date\":" +
                    quoted(date_text(p.begin)) + ",\"stream_type\":" + quoted(stream) +
                    ",\"search_type\":\"Record\"}}";
        std::string body;
        unsigned status = 0;
        Json::Value v;
        auto failed = [&](uint8_t why, uint32_t result = 0) {
            report(p.status_callback, p.user, why, result);
            end();
        };
        if (!HttpAPIRequest(std::move(info), body, status))
            return stopped() ? end() : failed(status ? ZTNetSearchUnreadable : ZTNetSearchConnectionLost);
        const bool readable = parse(body, v);
        if (report_http_refusal(p.status_callback, p.user, status, v))
            return end();
        if (!readable || !v.isObject())
            return failed(ZTNetSearchUnreadable);
        const Json::Value& d = v["data"];
        if (!d.isObject() || !d["is_has_rec"].isArray() || !d["record_type"].isArray() ||
            d["is_has_rec"].size() != d["record_type"].size() || d["is_has_rec"].empty())
            return failed(ZTNetSearchUnreadable);
        std::vector<RecordDayOutlineRsp> days;
        // Only the month's own days, whatever the device lists.
        const Json::ArrayIndex month_days = Json::ArrayIndex(days_in_month(p.begin.year, p.begin.month));
        for (Json::ArrayIndex j = 0; j < d["is_has_rec"].size() && j < month_days; ++j) {
            if (!day_flag(d["is_has_rec"][j]))
                continue;
            RecordDayOutlineRsp e{};
            e.size = sizeof e;
            e.year = p.begin.year;
            e.month = p.begin.month;
            e.day = uint8_t(j + 1);
            e.record_type = uint8_t(json_u32(d["record_type"][j]));
            days.push_back(e);
        }
        if (!p.user)
            return;
        if (p.outline_callback) {
            for (const auto& e : days)
                p.outline_callback(&e, p.user);
            p.outline_callback(nullptr, p.user);
        } else if (p.array_callback) {
            p.array_callback(days.empty() ? nullptr : days.data(), int32_t(days.size()), p.user);
        }
    }

    void search_day(ZTNetQueryRecordFileByDayParam p)
    {
        const bool array = p.form == ZTNetRecordDayDetailArray || p.form == ZTNetRecordDayNewDetailArray;
        const bool wide = p.form == ZTNetRecordDayNewDetail || p.form == ZTNetRecordDayNewDetailArray;
        void* cb = reinterpret_cast<void*>(p.callback.detail);
        auto end = [&] {
            if (!cb || !p.user)
                return;
            if (array)
                p.callback.detail_array(nullptr, 0, p.user);
            else
                p.callback.detail(nullptr, p.user);
        };
        if (p.form < 1 || p.form > 4)
            return;
        const std::string id = p.channel <= 255 ? conn->HttpChannelId(p.channel) : std::string();
        const char* stream = stream_text(p.stream_type);
        if (id.empty() || !stream)
            return end();
        std::string body = "{\"version\":\"1.0\",\"data\":{\"channel\":[" + quoted(id) +
                           "],\"start_date\":" + quoted(date_text(p.begin)) + ",\"end_date\":" +
                           quoted(date_text(p.end)) + ",\"start_time\":" + quoted(time_text(p.begin)) +
                           ",\"end_time\":" + quoted(time_text(p.end)) +
                           ",\"record_type\":" + std::to_string(p.record_type) + ",\"stream_mode\":" + quoted(stream);
        if (p.smart) {
            body += ",\"smart_region\":[";
            for (int i = 0; i < 18; ++i)
                body += (i ? "," : "") + std::to_string(p.region[i]);
            body += "]";
        }
        body += "}}";
        zt::client_info info;
        info.target = "/API/Playback/SearchRecord/Search";
        info.body = body;
        std::string reply;
        unsigned status = 0;
        Json::Value v;
        auto failed = [&](uint8_t why, uint32_t result = 0) {
            report(p.status_callback, p.user, why, result);
            end();
        };
        if (!HttpAPIRequest(std::move(info), reply, status))
            return stopped() ? end() : failed(status ? ZTNetSearchUnreadable : ZTNetSearchConnectionLost);
        const bool readable = parse(reply, v);
        if (report_http_refusal(p.status_callback, p.user, status, v))
            return end();
        if (!readable || !v.isObject() || !v["data"].isObject() || !v["data"]["record"].isArray())
            return failed(ZTNetSearchUnreadable);
        const Json::Value* list = nullptr;
        for (const Json::Value& l : v["data"]["record"])
            if (l.isArray() && !l.empty()) {
                list = &l;
                break;
            }
        if (!cb || !p.user || !list)
            return end();
        std::vector<NewRecordDetailRsp> entries;
        for (const Json::Value& e : *list) {
            if (!e.isObject())
                continue;
            NewRecordDetailRsp r{};
            // Elements without their dates and times are no entries.
            if (!read_stamp(e["start_date"], e["start_time"], r.begin) || !read_stamp(e["end_date"], e["end_time"], r.end))
                continue;
            r.size = wide ? sizeof(NewRecordDetailRsp) : sizeof(RecordDetailRsp);
            r.record_type = json_u32(e["record_type"]);
            r.file_size = json_u32(e["size"]);
            if (wide) {
                r.record_id = json_u32(e["record_id"]);
                r.disk_event_id = json_u32(e["disk_event_id"]);
            }
            entries.push_back(r);
        }
        if (wide) {
            if (array) {
                p.callback.new_detail_array(entries.empty() ? nullptr : entries.data(), int32_t(entries.size()), p.user);
            } else {
                for (const auto& e : entries)
                    p.callback.new_detail(&e, p.user);
                p.callback.new_detail(nullptr, p.user);
            }
            return;
        }
        std::vector<RecordDetailRsp> narrow(entries.size());
        for (size_t i = 0; i < entries.size(); ++i)
            memcpy(&narrow[i], &entries[i], sizeof(RecordDetailRsp));
        if (array) {
            p.callback.detail_array(narrow.empty() ? nullptr : narrow.data(), int32_t(narrow.size()), p.user);
        } else {
            for (const auto& e : narrow)
                p.callback.detail(&e, p.user);
            p.callback.detail(nullptr, p.user);
        }
    }

    void Stop()
    {
        if (priv) {
            if (id)
                conn->RemoveAsyncRequest(id, true);
            return;
        }
        {
            std::lock_guard<std::mutex> lk(m_);
            stopping_ = true;
            client->stop();
        }
        if (task.valid())
            task.wait();
    }

    DevConnection* conn;
    std::shared_ptr<zt::http_client> client;
    const bool priv;
    uint32_t id = 0;
    std::future<void> task;

private:
    static bool parse(const std::string& text, Json::Value& v) { return ztnet::json_parse(text, v, true); }
    bool stopped()
    {
        std::lock_guard<std::mutex> lk(m_);
        return stopping_;
    }

    std::mutex m_;
    bool stopping_ = false;
};

extern "C" {

void* ZTNetAsyncQueryRecordFileByMonthV1(void* connection, const ZTNetQueryRecordFileByMonthParam* param)
{
    DevConnection* c = connection_of(connection);
    // Nothing to report to: on either kind the search would never end.
    if (!c || !param || (!param->outline_callback && !param->array_callback))
        return nullptr;
    auto* h = new (std::nothrow) ZTRecordSearchV1Handle(*c);
    if (!h)
        return nullptr;
    if (h->priv) {
        h->id = ZTNetAsyncQueryRecordFileByMonth(connection, param);
        if (h->id == 0) {
            // Not sent: no answer and no end will ever come for it.
            delete h;
            return nullptr;
        }
        return h;
    }
    const ZTNetQueryRecordFileByMonthParam copy = *param;
    try {
        h->task = std::async(std::launch::async, [h, copy] { h->search_month(copy); });
    } catch (...) {
        delete h;
        return nullptr;
    }
    return h;
}

void* ZTNetAsyncQueryRecordFileByDayV1(void* connection, const ZTNetQueryRecordFileByDayParam* param)
{
    DevConnection* c = connection_of(connection);
    if (!c || !param || param->form < 1 || param->form > 4 || !param->callback.detail)
        return nullptr;
    auto* h = new (std::nothrow) ZTRecordSearchV1Handle(*c);
    if (!h)
        return nullptr;
    if (h->priv) {
        h->id = ZTNetAsyncQueryRecordFileByDay(connection, param);
        if (h->id == 0) {
            // Not sent: no answer and no end will ever come for it.
            delete h;
            return nullptr;
        }
        return h;
    }
    const ZTNetQueryRecordFileByDayParam copy = *param;
    try {
        h->task = std::async(std::launch::async, [h, copy] { h->search_day(copy); });
    } catch (...) {
        delete h;
        return nullptr;
    }
    return h;
}

void ZTNetAsyncQueryRecordFileStopV1(void* connection, void* handle)
{
    if (!connection || !handle)
        return;
    auto* h = static_cast<ZTRecordSearchV1Handle*>(handle);
    h->Stop();
    delete h;
}

} // extern "C"
