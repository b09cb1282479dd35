// Record search over the private protocol: month outlines and file lists,
// synchronous on the caller's thread or as pending requests of the
// connection whose replies reach the callbacks on its task.
#include "ZTNet.h"

#include "HttpAPI/Net/src/zt_time_scale.h"
#include "conn/net_call.h"
#include "param/param_request.h"
#include "private_proto/msg_types.h"
#include "record/record_search.h"
#include "util/net_log.h"

#include <cstring>
#include <vector>

using namespace ztnet;

namespace ztnet {

void read_record_entries(const uint8_t* p, uint32_t n, uint32_t size, void (*cb)(const void*, void*), void* user)
{
    if (!cb || !user)
        return;
    if (p && n >= 4) {
        const uint32_t D = rd32(p);
        if (D >= 4 && D <= n) {
            std::vector<uint8_t> rec(size > D ? size : D);
            for (uint32_t i = 0; i < n / D; ++i) {
                memset(rec.data(), 0, rec.size());
                memcpy(rec.data(), p + size_t(i) * D, D);
                wr32(rec.data(), size);
                cb(rec.data(), user);
            }
        }
    }
    cb(nullptr, user);
}

QueryRecordReq month_condition(const ZTNetQueryRecordFileByMonthParam& p)
{
    QueryRecordReq q{};
    q.channel = p.channel_mask[0];
    memcpy(q.channel_mask_ext, p.channel_mask + 1, sizeof q.channel_mask_ext);
    q.begin = p.begin;
    q.end = p.end;
    q.record_type = p.record_type;
    q.stream_type = p.stream_type;
    q.smart = p.smart;
    memcpy(q.region, p.region, sizeof q.region);
    q.extra = p.extra;
    return q;
}

uint32_t async_search(DevConnection& c, uint16_t type, uint16_t sub, const QueryRecordReq& q, uint32_t kind,
                      void* cb, void* user, QueryStatusCallback status)
{
    ZTNetAsyncRequest r{};
    r.head = make_head(type, sub, sizeof q, c.message_mode());
    r.reply_kind = kind;
    r.reply_callback = cb;
    r.user = user;
    r.status_callback = status;
    if (!c.AddAsyncRequest(r))
        return 0;
    if (!c.SendMsg(r.head, &q)) {
        c.RemoveAsyncRequest(r.head.Seq, true);
        return 0;
    }
    return r.head.Seq;
}

QueryRecordReq day_condition(const ZTNetQueryRecordFileByDayParam& p)
{
    QueryRecordReq q{};
    q.channel = p.channel;
    q.begin = p.begin;
    q.end = p.end;
    q.record_type = p.record_type;
    q.stream_type = p.stream_type;
    q.smart = p.smart;
    q.count = p.count;
    memcpy(q.region, p.region, sizeof q.region);
    q.extra = p.extra;
    return q;
}

} // namespace ztnet

namespace {

constexpr uint32_t kSearchWaitMs = 20000;
typedef void (*EntryCb)(const void*, void*);

// One synchronous search: 1 done (entries handed), 2 refused for lack of
// rights, 0 otherwise. size 0: exchange only.
int32_t sync_search(DevConnection& c, uint16_t type, uint16_t sub, const QueryRecordReq& q, uint32_t size,
                    EntryCb cb, void* user)
{
    auto reply = request_reply(c, type, sub, &q, sizeof q, uint32_t(zt::scaled_ms(kSearchWaitMs)));
    if (!reply)
        return 0;
    if (reply->head.AckFlag != 0)
        return reply->head.AckFlag == 50 ? 2 : 0;
    if (!size)
        return 0;
    read_record_entries(reply->payload(), reply->payload_len(), size, cb, user);
    return 1;
}

struct Logged {
    const char* name;
    explicit Logged(const char* n) : name(n)
    {
        if (gEnableRecordPlayStatus)
            net_log_printf("%s begin\n", name);
    }
    ~Logged()
    {
        if (gEnableRecordPlayStatus)
            net_log_printf("%s end\n", name);
    }
};

int32_t query_record(DevConnection& c, uint16_t type, uint32_t query_type, const QueryRecordReq& q,
                     ZTNetRecordDetailCallback file_cb, ZTNetRecordOutlineCallback outline_cb, void* user)
{
    const uint16_t sub = uint16_t(query_type);
    if (query_type == msg::kSearchFiles)
        return sync_search(c, type, sub, q, type == msg::kRecordSearchNew ? 48 : 28, reinterpret_cast<EntryCb>(file_cb), user);
    if (query_type == msg::kSearchDays)
        return sync_search(c, type, sub, q, 12, reinterpret_cast<EntryCb>(outline_cb), user);
    sync_search(c, type, sub, q, 0, nullptr, nullptr);
    return 0;
}

QueryRecordReq ex_condition(const ZTNetQueryRecordParamEx& p)
{
    QueryRecordReq q = p.condition;
    q.stream_type = p.stream_type;
    q.extra = p.extra;
    return q;
}

uint16_t day_sub(const ZTNetQueryRecordFileByDayParam& p) { return p.count ? msg::kSearchFilesCounted : msg::kSearchFiles; }

} // namespace

extern "C" {

int32_t ZTNetQueryRecord(void* connection, const ZTNetQueryRecordParam* param)
{
    DevConnection* c = connection_of(connection);
    if (!c || !param)
        return 0;
    Logged l("QueryRecord");
    return query_record(*c, msg::kRecordSearch, param->query_type, param->condition, param->file_callback, param->outline_callback,
                        param->user);
}

int32_t ZTNetQueryRecordEx(void* connection, const ZTNetQueryRecordParamEx* param)
{
    DevConnection* c = connection_of(connection);
    if (!c || !param)
        return 0;
    Logged l("QueryRecordEx");
    return query_record(*c, msg::kRecordSearch, param->query_type, ex_condition(*param), param->file_callback,
                        param->outline_callback, param->user);
}

int32_t ZTNetNewQueryRecordEx(void* connection, const ZTNetQueryRecordParamEx* param)
{
    DevConnection* c = connection_of(connection);
    if (!c || !param)
        return 0;
    Logged l("NewQueryRecordEx");
    return query_record(*c, msg::kRecordSearchNew, param->query_type, ex_condition(*param), param->file_callback,
                        param->outline_callback, param->user) == 1
               ? 1
               : 0;
}

uint32_t ZTNetAsyncQueryRecord(void* connection, const ZTNetQueryRecordParam* param)
{
    DevConnection* c = connection_of(connection);
    if (!c || !param)
        return 0;
    const uint32_t kind = param->query_type == msg::kSearchFiles ? 1 : param->query_type == msg::kSearchDays ? 2 : 0;
    // Other query types are sent but deliver nothing: no callback to call.
    void* cb = kind == 2   ? reinterpret_cast<void*>(param->outline_callback)
               : kind == 1 ? reinterpret_cast<void*>(param->file_callback)
                           : nullptr;
    return async_search(*c, msg::kRecordSearch, uint16_t(param->query_type), param->condition, kind, cb, param->user, nullptr);
}

uint32_t ZTNetAsyncQueryRecordEx(void* connection, const ZTNetQueryRecordParamEx* param)
{
    DevConnection* c = connection_of(connection);
    if (!c || !param)
        return 0;
    const uint32_t kind = param->query_type == msg::kSearchFiles ? 1 : param->query_type == msg::kSearchDays ? 2 : 0;
    // Other query types are sent but deliver nothing: no callback to call.
    void* cb = kind == 2   ? reinterpret_cast<void*>(param->outline_callback)
               : kind == 1 ? reinterpret_cast<void*>(param->file_callback)
                           : nullptr;
    return async_search(*c, msg::kRecordSearch, uint16_t(param->query_type), ex_condition(*param), kind, cb, param->user,
                        param->status_callback);
}

void ZTNetAsyncQueryRecordStop(void* connection, uint32_t id)
{
    DevConnection* c = connection_of(connection);
    if (c && id)
        c->RemoveAsyncRequest(id, true);
}

int32_t ZTNetSyncQueryRecordFileByMonth(void* connection, const ZTNetQueryRecordFileByMonthParam* param)
{
    DevConnection* c = connection_of(connection);
    if (!c || !param)
        return 0;
    return sync_search(*c, msg::kRecordSearch, msg::kSearchDays, month_condition(*param), 12, reinterpret_cast<EntryCb>(param->outline_callback),
                       param->user);
}

int32_t ZTNetSyncQueryRecordFileByDay(void* connection, const ZTNetQueryRecordFileByDayParam* param)
{
    DevConnection* c = connection_of(connection);
    if (!c || !param || (param->form != ZTNetRecordDayDetail && param->form != ZTNetRecordDayNewDetail))
        return 0;
    const bool wide = param->form == ZTNetRecordDayNewDetail;
    return sync_search(*c, wide ? msg::kRecordSearchNew : msg::kRecordSearch, day_sub(*param), day_condition(*param), wide ? 48 : 28,
                       reinterpret_cast<EntryCb>(param->callback.detail), param->user);
}

uint32_t ZTNetAsyncQueryRecordFileByMonth(void* connection, const ZTNetQueryRecordFileByMonthParam* param)
{
    DevConnection* c = connection_of(connection);
    if (!c || !param)
        return 0;
    if (param->outline_callback)
        return async_search(*c, msg::kRecordSearch, msg::kSearchDays, month_condition(*param), 2, reinterpret_cast<void*>(param->outline_callback),
                            param->user, param->status_callback);
    if (param->array_callback)
        return async_search(*c, msg::kRecordSearch, msg::kSearchDays, month_condition(*param), 6, reinterpret_cast<void*>(param->array_callback),
                            param->user, param->status_callback);
    return 0;
}

uint32_t ZTNetAsyncQueryRecordFileByDay(void* connection, const ZTNetQueryRecordFileByDayParam* param)
{
    DevConnection* c = connection_of(connection);
    if (!c || !param)
        return 0;
    static const struct {
        uint16_t type;
        uint32_t kind;
    } kForms[] = {{msg::kRecordSearch, 1}, {msg::kRecordSearchNew, 4}, {msg::kRecordSearch, 5}, {msg::kRecordSearchNew, 7}};
    if (param->form < 1 || param->form > 4)
        return 0;
    const auto& f = kForms[param->form - 1];
    return async_search(*c, f.type, day_sub(*param), day_condition(*param), f.kind,
                        reinterpret_cast<void*>(param->callback.detail), param->user, param->status_callback);
}

void ZTNetAsyncQueryRecordFileStop(void* connection, uint32_t id)
{
    DevConnection* c = connection_of(connection);
    if (c && id)
        c->RemoveAsyncRequest(id, true);
}

} // extern "C"
