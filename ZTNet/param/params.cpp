// Parameter query and set over the main socket: binary records with their
// versioned reading, the temporary query with the caller's message types,
// and the JSON calls.
#include "ZTNet.h"

#include "conn/net_call.h"
#include "param/param_request.h"
#include "private_proto/msg_types.h"
#include "param/params.h"
#include "HttpAPI/Net/src/zt_time_scale.h"
#include "util/net_log.h"

#include <algorithm>
#include <cstring>

using namespace ztnet;

namespace ztnet {

namespace {

constexpr uint32_t kParamWaitMs = 25000;
constexpr uint32_t kTemporaryWaitMs = 30000;
constexpr uint32_t kJsonQueryWaitMs = 30000;
constexpr uint32_t kJsonSetWaitMs = 25000;
constexpr uint16_t kTypeKeepsDeviceSize = 524;

// Buffer callbacks of the Ex query.
struct ExTarget {
    const ZTNetQueryParamParamEx* p;
    uint32_t items = 0;
};

void ex_struct(void* record, void* user, uint32_t size)
{
    ExTarget* t = static_cast<ExTarget*>(user);
    memcpy(t->p->struct_buffer, record, size);
}

void ex_list(void* item, void* user)
{
    ExTarget* t = static_cast<ExTarget*>(user);
    if (t->items < t->p->list_capacity)
        memcpy(static_cast<uint8_t*>(t->p->list_buffer) + size_t(t->items) * t->p->list_item_size, item,
               t->p->list_item_size);
    ++t->items;
}

} // namespace

bool ParseParamReply(const uint8_t* body, uint32_t length, uint32_t struct_size, ZTNetParamStructCallback struct_cb,
                     uint32_t list_size, ZTNetParamListCallback list_cb, void* user, uint32_t type)
{
    const bool keep = type == kTypeKeepsDeviceSize;
    if (!body || length < 8)
        return false;
    const uint32_t T = rd32(body);
    if (T == 0 || uint64_t(T) + 4 != length)
        return false;
    if (gEnableFrameData)
        net_log_printf("---get paramters paramSize=%d listParamSize=%d\n", int(struct_size), int(list_size));
    const uint32_t R = rd32(body + 4);
    // A record holds at least its own length.
    if (R < 4 || uint64_t(4) + R > length)
        return false;
    std::vector<uint8_t> copy;
    if (struct_cb) {
        if (struct_size < 4)
            return false;
        versioned_copy(body + 4, R, struct_size, keep, copy);
        struct_cb(copy.data(), user, struct_size);
    }
    uint64_t pos = 4 + uint64_t(R);
    if (!list_cb || pos == length) {
        if (gEnableFrameData)
            net_log_printf("---get paramters true\n");
        return true;
    }
    if (list_size < 4 || pos + 4 > length)
        return false;
    const uint32_t B = rd32(body + pos);
    pos += 4;
    const uint64_t list_end = pos + B;
    if (list_end > length)
        return false;
    if (gEnableFrameData)
        net_log_printf("---get paramters pos=%d posEnd=%d\n", int(pos), int(list_end));
    int count = 0;
    while (pos < list_end) {
        if (pos + 4 > list_end)
            return false;
        const uint32_t E = rd32(body + pos);
        const uint64_t item = pos + 4;
        if (item + 4 > list_end)
            return false;
        const uint32_t M = rd32(body + item);
        if (M < 4 || item + M > list_end || E < M)
            return false;
        if (gEnableFrameData)
            net_log_printf("---get paramters count=%d rspListElementSize=%d rspListParamSize=%d\n", count, int(E),
                           int(M));
        versioned_copy(body + item, M, list_size, keep, copy);
        list_cb(copy.data(), user);
        ++count;
        pos = item + E;
    }
    if (gEnableFrameData)
        net_log_printf("*****get paramters true\n");
    return true;
}

bool ParseTemporaryParamReply(const uint8_t* body, uint32_t length, void* destination, uint32_t struct_size,
                              ZTNetTemporaryParamCallback struct_cb, uint32_t list_size,
                              ZTNetParamListCallback list_cb, void* user)
{
    if (!body || length == 0)
        return true;
    if (length < 4)
        return false;
    const uint32_t F = rd32(body);
    uint32_t start;
    if (destination) {
        if (F == 0 || F > struct_size)
            return false;
        start = 4;
    } else {
        if (F == 0 || length % F != 0)
            return false;
        start = 0;
    }
    if (start + 4 > length)
        return false;
    if (gEnableFrameData)
        net_log_printf("---get paramters paramSize=%d\n", int(struct_size));
    std::vector<uint8_t> copy;
    if (destination || struct_cb) {
        if (struct_size < 4)
            return false;
        uint32_t R = rd32(body + start);
        if (R > length - start)
            R = length - start;
        versioned_copy(body + start, R, struct_size, false, copy);
        if (destination) {
            memcpy(destination, copy.data(), struct_size);
            if (uint64_t(F) + 4 != length) {
                // Extra data behind the record: into the caller's area right
                // behind its record (a u32 capacity, then room), never more
                // than the reply holds from struct-size bytes into the record.
                uint8_t* area = static_cast<uint8_t*>(destination) + struct_size;
                const uint32_t capacity = rd32(area);
                const uint64_t src = uint64_t(start) + struct_size;
                const int64_t by_record = int64_t(length) - int64_t(R) - 4;
                const int64_t in_body = src < length ? int64_t(length - src) : 0;
                int64_t n = capacity;
                if (by_record < n)
                    n = by_record;
                if (in_body < n)
                    n = in_body;
                if (n > 0)
                    memcpy(area + 4, body + src, size_t(n));
            }
        } else {
            struct_cb(copy.data(), user);
        }
    }
    if (list_cb) {
        if (list_size < 4)
            return false;
        uint64_t pos = start;
        while (pos < length) {
            if (pos + 4 > length)
                return false;
            const uint32_t n = rd32(body + pos);
            // A record of length 0 would never move the walk on.
            if (n < 4 || pos + n > length)
                return false;
            versioned_copy(body + pos, n, list_size, false, copy);
            list_cb(copy.data(), user);
            pos += n;
        }
    }
    if (gEnableFrameData)
        net_log_printf("---get paramters pos=%d posEnd=%d\n", int(start), int(length));
    return true;
}

bool MakeReqData(const void* record, const void* list, uint32_t count, std::vector<uint8_t>& out)
{
    out.clear();
    static const uint32_t cEmptyStruct = 4;
    const bool has_list = list && count;
    if (!record && !has_list)
        return true;
    const uint8_t* rec = static_cast<const uint8_t*>(record ? record : &cEmptyStruct);
    const uint32_t S = rd32(rec);
    if (S < 4)
        return false;
    if (!has_list) {
        if (S > kMsgMax - 4)
            return false;
        out.resize(size_t(S) + 4);
        wr32(out.data(), S);
        memcpy(out.data() + 4, rec, S);
        return true;
    }
    const uint8_t* items = static_cast<const uint8_t*>(list);
    const uint32_t I = rd32(items);
    if (I < 4)
        return false;
    const uint64_t list_bytes = uint64_t(count) * (uint64_t(I) + 4);
    const uint64_t total = uint64_t(S) + list_bytes + 8;
    if (total > kMsgMax)
        return false;
    out.resize(size_t(total));
    uint8_t* p = out.data();
    wr32(p, uint32_t(total - 4));
    memcpy(p + 4, rec, S);
    p += 4 + S;
    wr32(p, uint32_t(list_bytes));
    p += 4;
    for (uint32_t k = 0; k < count; ++k) {
        wr32(p, I);
        memcpy(p + 4, items + size_t(k) * I, I);
        p += 4 + size_t(I);
    }
    return true;
}

namespace {

int32_t query(DevConnection& c, const ZTNetQueryParamParam& p, uint16_t main_type)
{
    if (gEnableLoginStatus)
        net_log_printf("type=%u size=%u listsize=%u\n", p.type, p.struct_size, p.list_size);
    std::vector<uint8_t> payload;
    if (!length_led_payload(p.input, payload))
        return 0;
    auto reply = request_reply(c, main_type, uint16_t(p.type), payload.data(), uint32_t(payload.size()),
                               default_wait_ms(p.timeout_ms, kParamWaitMs));
    if (!reply)
        return 0;
    if (reply->head.AckFlag != 0)
        return ack_result(reply->head.AckFlag);
    return ParseParamReply(reply->payload(), reply->payload_len(), p.struct_size, p.struct_callback, p.list_size,
                           p.list_callback, p.user, p.type)
               ? 1
               : 0;
}

int32_t query_ex(DevConnection& c, const ZTNetQueryParamParamEx& e, uint16_t main_type)
{
    ExTarget t{&e};
    ZTNetQueryParamParam p{};
    p.type = e.type;
    p.input = e.input;
    p.timeout_ms = e.timeout_ms;
    p.user = &t;
    if (e.struct_buffer && e.struct_size) {
        p.struct_size = e.struct_size;
        p.struct_callback = ex_struct;
    }
    if (e.list_buffer && e.list_item_size) {
        p.list_size = e.list_item_size;
        p.list_callback = ex_list;
    }
    return query(c, p, main_type);
}

int32_t set(DevConnection& c, uint16_t type, uint16_t sub, const void* payload, uint32_t size, uint32_t wait)
{
    auto reply = request_reply(c, type, sub, payload, size, wait);
    return reply ? ack_result(reply->head.AckFlag) : 0;
}

uint32_t json_async(DevConnection& c, const ZTNetParamJsonParam& p, uint32_t kind)
{
    if (!p.text && p.text_length)
        return 0;
    MsgHeadWrap h = make_head(uint16_t(p.type), 0, p.text_length, c.message_mode());
    ZTNetAsyncRequest r{};
    r.head = h;
    r.reply_kind = kind;
    r.reply_callback = p.callback;
    r.user = p.user;
    r.single_reply = p.single_reply;
    // Registered first: an instant reply finds its request.
    if (!c.AddAsyncRequest(r))
        return 0;
    if (!c.SendMsg(h, p.text_length ? p.text : nullptr)) {
        c.RemoveAsyncRequest(h.Seq, true);
        return 0;
    }
    return h.Seq;
}

} // namespace
} // namespace ztnet

extern "C" {

int32_t ZTNetQueryParam(void* connection, const ZTNetQueryParamParam* param)
{
    DevConnection* c = connection_of(connection);
    return c && param ? query(*c, *param, msg::kParamQuery) : 0;
}

int32_t ZTNetQueryParamEx(void* connection, const ZTNetQueryParamParamEx* param)
{
    DevConnection* c = connection_of(connection);
    return c && param ? query_ex(*c, *param, msg::kParamQuery) : 0;
}

int32_t ZTNetQueryDefaultParam(void* connection, const ZTNetQueryParamParam* param, int32_t main_type)
{
    DevConnection* c = connection_of(connection);
    return c && param ? query(*c, *param, uint16_t(main_type)) : 0;
}

int32_t ZTNetQueryDefaultParamEx(void* connection, const ZTNetQueryParamParamEx* param, int32_t main_type)
{
    DevConnection* c = connection_of(connection);
    return c && param ? query_ex(*c, *param, uint16_t(main_type)) : 0;
}

int32_t ZTNetQueryTemporaryParam(void* connection, const ZTNetQueryTemporaryParamParam* param)
{
    DevConnection* c = connection_of(connection);
    if (!c || !param)
        return 0;
    const ZTNetQueryTemporaryParamParam& p = *param;
    if (gEnableLoginStatus)
        net_log_printf("Maintype=%u Subtype=%u size=%u listsize=%u\n", p.main_type, p.sub_type, p.struct_size,
                       p.list_size);
    const uint32_t size = p.input ? p.input_length : 0;
    auto reply = request_reply(*c, uint16_t(p.main_type), uint16_t(p.sub_type), p.input, size,
                               uint32_t(zt::scaled_ms(kTemporaryWaitMs)));
    if (!reply)
        return 0;
    if (reply->head.AckFlag != 0)
        return ack_result(reply->head.AckFlag);
    const uint8_t* body = reply->payload();
    const uint32_t n = reply->payload_len();
    if (uint16_t(p.sub_type) != 0) {
        if (n == 0)
            return 1;
        if (!p.destination && !p.struct_callback)
            return 0;
        const uint32_t take = p.struct_size && p.struct_size < n ? p.struct_size : n;
        if (gEnableFrameData) {
            net_log_printf("---get paramters paramSize=%d\n", int(p.struct_size));
            net_log_printf("---get paramters pos=%d posEnd=%d\n", 0, int(take));
        }
        if (p.destination) {
            memcpy(p.destination, body, take);
        } else {
            // The callback gets no length: it reads the caller's record size,
            // or at least the leading length word, so a shorter reply is
            // widened with zeros instead of being read past its end.
            std::vector<uint8_t> copy(std::max<size_t>({take, p.struct_size, 4}), 0);
            memcpy(copy.data(), body, take);
            p.struct_callback(copy.data(), p.user);
        }
        return 1;
    }
    return ParseTemporaryParamReply(body, n, p.destination, p.struct_size, p.struct_callback, p.list_size,
                                    p.list_callback, p.user)
               ? 1
               : 0;
}

int32_t ZTNetSetParam(void* connection, const ZTNetSetParamParam* param)
{
    DevConnection* c = connection_of(connection);
    if (!c || !param)
        return 0;
    std::vector<uint8_t> payload;
    if (!MakeReqData(param->record, param->list, param->list_count, payload))
        return 0;
    return set(*c, msg::kParamSet, uint16_t(param->type), payload.data(), uint32_t(payload.size()),
               default_wait_ms(param->timeout_ms, kParamWaitMs));
}

int32_t ZTNetSetParamEx(void* connection, const ZTNetSetParamParamEx* param)
{
    DevConnection* c = connection_of(connection);
    if (!c || !param)
        return 0;
    const uint32_t wait = uint32_t(zt::scaled_ms(kParamWaitMs));
    if (!param->pack)
        return set(*c, uint16_t(param->main_type), uint16_t(param->sub_type), param->data,
                   param->data ? param->data_length : 0, wait);
    std::vector<uint8_t> payload;
    if (!MakeReqData(param->data, param->list, param->list_count, payload))
        return 0;
    return set(*c, uint16_t(param->main_type), uint16_t(param->sub_type), payload.data(), uint32_t(payload.size()),
               wait);
}

int32_t ZTNetQueryParamJson(void* connection, const ZTNetParamJsonParam* param)
{
    DevConnection* c = connection_of(connection);
    if (!c || !param || !param->callback || (!param->text && param->text_length))
        return 0;
    auto reply = request_reply(*c, uint16_t(param->type), 0, param->text, param->text_length,
                               uint32_t(zt::scaled_ms(kJsonQueryWaitMs)));
    if (!reply || reply->head.AckFlag != 0)
        return 0;
    reinterpret_cast<ZTNetParamJsonCallback>(param->callback)(reply->payload(), reply->payload_len(), param->user);
    return 1;
}

int32_t ZTNetSetParamJson(void* connection, const ZTNetParamJsonParam* param)
{
    DevConnection* c = connection_of(connection);
    if (!c || !param || (!param->text && param->text_length))
        return 0;
    auto reply = request_reply(*c, uint16_t(param->type), 0, param->text, param->text_length,
                               uint32_t(zt::scaled_ms(kJsonSetWaitMs)));
    return reply && reply->head.AckFlag == 0 ? 1 : 0;
}

uint32_t ZTNetAsyncStartQueryParamJson(void* connection, const ZTNetParamJsonParam* param)
{
    DevConnection* c = connection_of(connection);
    if (!c || !param || !param->callback)
        return 0;
    return json_async(*c, *param, 0);
}

void ZTNetAsyncStopQueryParamJson(void* connection, uint32_t id)
{
    DevConnection* c = connection_of(connection);
    if (c && id)
        c->RemoveAsyncRequest(id, true);
}

uint32_t ZTNetAsyncStartSetParamJson(void* connection, const ZTNetParamJsonParam* param)
{
    DevConnection* c = connection_of(connection);
    if (!c || !param)
        return 0;
    return json_async(*c, *param, 9);
}

void ZTNetAsyncStopSetParamJson(void* connection, uint32_t id)
{
    DevConnection* c = connection_of(connection);
    if (c && id)
        c->RemoveAsyncRequest(id, true);
}

} // extern "C"
