// Parameter query and set against the simulator's parameter store, in every
// login mode: versioned records, lists, malformed replies, refusals and
// time-outs, the temporary query and the JSON calls.
#include "feature_fixture.h"

#include <atomic>
#include <thread>

using namespace feattest;

namespace {

::testing::Environment* const env = ::testing::AddGlobalTestEnvironment(new Env);

// What the callbacks of one query saw.
struct Seen {
    std::vector<Bytes> structs;
    std::vector<uint32_t> struct_sizes;
    std::vector<Bytes> items;
    uint32_t item_size = 0;
    static void on_struct(void* rec, void* user, uint32_t size)
    {
        auto* s = static_cast<Seen*>(user);
        const uint8_t* p = static_cast<const uint8_t*>(rec);
        s->structs.emplace_back(p, p + size);
        s->struct_sizes.push_back(size);
    }
    static void on_item(void* item, void* user)
    {
        auto* s = static_cast<Seen*>(user);
        const uint8_t* p = static_cast<const uint8_t*>(item);
        s->items.emplace_back(p, p + s->item_size);
    }
};

// A query reply body: u32 T, the record, then u32 B and {u32 E, item} with
// E = item length + pad.
Bytes reply_body(const Bytes& rec, const std::vector<Bytes>& items, uint32_t pad = 0)
{
    Bytes b;
    put32(b, 0);
    b.insert(b.end(), rec.begin(), rec.end());
    if (!items.empty()) {
        Bytes list;
        for (const Bytes& it : items) {
            put32(list, uint32_t(it.size() + pad));
            list.insert(list.end(), it.begin(), it.end());
            list.insert(list.end(), pad, 0xEE);
        }
        put32(b, uint32_t(list.size()));
        b.insert(b.end(), list.begin(), list.end());
    }
    uint32_t T = uint32_t(b.size() - 4);
    std::memcpy(b.data(), &T, 4);
    return b;
}

int32_t query(void* conn, uint32_t type, Seen& seen, uint32_t struct_size, uint32_t list_size, uint32_t timeout = 0)
{
    ZTNetQueryParamParam q{};
    q.type = type;
    q.struct_size = struct_size;
    q.struct_callback = &Seen::on_struct;
    q.list_size = list_size;
    q.list_callback = list_size ? &Seen::on_item : nullptr;
    q.user = &seen;
    q.timeout_ms = timeout;
    seen.item_size = list_size;
    return ZTNetQueryParam(conn, &q);
}

class ParamModes : public ::testing::TestWithParam<LoginMode> {};

// Device records shorter, equal and longer than ours, and list items the
// same, in one table; type 524 keeps the device's length in a widened copy.
TEST_P(ParamModes, RecordsAndItemsTakeTheCallersVersion)
{
    Logged d(GetParam());
    ASSERT_TRUE(d.up());
    struct Case {
        uint32_t type, device_len, ours, item_len, item_ours;
    } cases[] = {
        {516, 56, 64, 20, 24}, // shorter: zero-widened
        {517, 64, 64, 20, 20}, // equal
        {518, 72, 64, 28, 20}, // longer: cut
        {524, 56, 64, 20, 24}, // shorter, the device's length kept
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("type " + std::to_string(c.type));
        Bytes rec = record(c.device_len, 0xA5);
        std::vector<Bytes> items = {record(c.item_len, 1), record(c.item_len, 2), record(c.item_len, 3)};
        d.f().set_param(c.type, reply_body(rec, items, 4));
        Seen s;
        ASSERT_EQ(query(d.conn, c.type, s, c.ours, c.item_ours), 1);
        ASSERT_EQ(s.structs.size(), 1u);
        EXPECT_EQ(s.struct_sizes[0], c.ours);
        const Bytes& got = s.structs[0];
        const uint32_t want_len = c.type == 524 && c.device_len < c.ours ? c.device_len : c.ours;
        EXPECT_EQ(get32(got.data()), want_len);
        for (uint32_t i = 4; i < c.ours; ++i)
            ASSERT_EQ(got[i], i < c.device_len ? 0xA5 : 0) << "byte " << i;
        ASSERT_EQ(s.items.size(), 3u);
        for (size_t k = 0; k < 3; ++k) {
            EXPECT_EQ(get32(s.items[k].data()), c.type == 524 && c.item_len < c.item_ours ? c.item_len : c.item_ours);
            for (uint32_t i = 4; i < c.item_ours; ++i)
                ASSERT_EQ(s.items[k][i], i < c.item_len ? uint8_t(k + 1) : 0);
        }
        // The request named the type as its sub type, with no input.
        zt_devsim::Message m = d.last(211);
        EXPECT_EQ(m.sub, c.type);
        EXPECT_EQ(m.size, 0u);
    }
}

// The Ex query fills the caller's buffers; a list longer than the capacity
// leaves the slots behind it untouched.
TEST_P(ParamModes, ExQueryFillsBoundedBuffers)
{
    Logged d(GetParam());
    ASSERT_TRUE(d.up());
    d.f().set_param(520, reply_body(record(40, 7), {record(16, 1), record(16, 2), record(16, 3)}));
    uint8_t st[48];
    std::memset(st, 0xCC, sizeof st);
    uint8_t list[3 * 16];
    std::memset(list, 0xCC, sizeof list);
    ZTNetQueryParamParamEx q{};
    q.type = 520;
    q.struct_buffer = st;
    q.struct_size = 40;
    q.list_buffer = list;
    q.list_item_size = 16;
    q.list_capacity = 2;
    ASSERT_EQ(ZTNetQueryParamEx(d.conn, &q), 1);
    EXPECT_EQ(get32(st), 40u);
    EXPECT_EQ(st[39], 7);
    EXPECT_EQ(st[40], 0xCC);
    EXPECT_EQ(list[4], 1);
    EXPECT_EQ(list[16 + 4], 2);
    for (size_t i = 32; i < sizeof list; ++i)
        ASSERT_EQ(list[i], 0xCC);
}

// A set stores exactly the packing; the query gives it back.
TEST_P(ParamModes, SetStoresThePackingAndQueryReturnsIt)
{
    Logged d(GetParam());
    ASSERT_TRUE(d.up());
    Bytes rec = record(36, 0x11);
    Bytes items;
    for (uint8_t k = 1; k <= 3; ++k) {
        Bytes it = record(12, k);
        items.insert(items.end(), it.begin(), it.end());
    }
    ZTNetSetParamParam s{};
    s.type = 530;
    s.record = rec.data();
    s.list = items.data();
    s.list_count = 3;
    ASSERT_EQ(ZTNetSetParam(d.conn, &s), 1);
    Bytes want;
    put32(want, 36 + 3 * 16 + 4);
    want.insert(want.end(), rec.begin(), rec.end());
    put32(want, 3 * 16);
    for (uint8_t k = 0; k < 3; ++k) {
        put32(want, 12);
        want.insert(want.end(), items.begin() + k * 12, items.begin() + (k + 1) * 12);
    }
    EXPECT_EQ(read_all(d.f().param_file(530)), want);
    Seen seen;
    ASSERT_EQ(query(d.conn, 530, seen, 36, 12), 1);
    ASSERT_EQ(seen.items.size(), 3u);
    EXPECT_EQ(seen.structs[0], rec);
    EXPECT_EQ(seen.items[2], record(12, 3));

    // A list without main record goes behind the empty record {4}; a record
    // without list is u32 S and the record.
    s.type = 531;
    s.record = nullptr;
    ASSERT_EQ(ZTNetSetParam(d.conn, &s), 1);
    Bytes got = read_all(d.f().param_file(531));
    ASSERT_EQ(got.size(), 4u + 4 + 4 + 3 * 16);
    EXPECT_EQ(get32(got.data()), 4u + 3 * 16 + 4);
    EXPECT_EQ(get32(got.data() + 4), 4u);
    EXPECT_EQ(get32(got.data() + 8), 3u * 16);
    s.type = 532;
    s.record = rec.data();
    s.list = nullptr;
    s.list_count = 0;
    ASSERT_EQ(ZTNetSetParam(d.conn, &s), 1);
    Bytes only;
    put32(only, 36);
    only.insert(only.end(), rec.begin(), rec.end());
    EXPECT_EQ(read_all(d.f().param_file(532)), only);
}

INSTANTIATE_TEST_SUITE_P(Modes, ParamModes, ::testing::ValuesIn(kModes),
                         [](const auto& i) { return mode_name(i.param) == "srp-ofb" ? std::string("SrpOfb")
                                                    : mode_name(i.param) == "srp-gcm" ? std::string("SrpGcm")
                                                    : mode_name(i.param) == "plain" ? std::string("Plain")
                                                                                    : std::string("Scrambled"); });

// Replies whose lengths do not add up: 0, after the callbacks already made,
// nothing read outside the reply (ASan watches the copy).
TEST(Params, MalformedLengthsFailAfterTheCallbacksMade)
{
    Logged d(LoginMode::Plain);
    ASSERT_TRUE(d.up());
    const Bytes rec = record(24, 9);
    auto with_T = [](Bytes b, uint32_t T) {
        std::memcpy(b.data(), &T, 4);
        return b;
    };
    Bytes good = reply_body(rec, {record(16, 1), record(16, 2)});
    struct Case {
        const char* name;
        Bytes body;
        size_t structs, items;
    };
    std::vector<Case> cases;
    cases.push_back({"T zero", with_T(good, 0), 0, 0});
    cases.push_back({"T beyond", with_T(good, uint32_t(good.size())), 0, 0});
    {
        Bytes b = reply_body(rec, {});
        uint32_t R = 400;
        std::memcpy(b.data() + 4, &R, 4);
        cases.push_back({"R beyond", b, 0, 0});
    }
    {
        Bytes b = reply_body(record(0 + 4, 0), {});
        uint32_t R = 0;
        std::memcpy(b.data() + 4, &R, 4);
        cases.push_back({"R zero", b, 0, 0});
    }
    {
        Bytes b = good;
        uint32_t B = 4000;
        std::memcpy(b.data() + 4 + 24, &B, 4);
        cases.push_back({"B beyond", b, 1, 0});
    }
    {
        Bytes b = good; // second element: E below M
        uint32_t E = 8;
        std::memcpy(b.data() + 4 + 24 + 4 + 20, &E, 4);
        cases.push_back({"E below M", b, 1, 1});
    }
    {
        Bytes b = good; // second item: M zero
        uint32_t M = 0;
        std::memcpy(b.data() + 4 + 24 + 4 + 20 + 4, &M, 4);
        cases.push_back({"M zero", b, 1, 1});
    }
    {
        Bytes b = good; // second item: M beyond the list
        uint32_t M = 400;
        std::memcpy(b.data() + 4 + 24 + 4 + 20 + 4, &M, 4);
        cases.push_back({"M beyond", b, 1, 1});
    }
    {
        Bytes b = good; // a list end that cuts the second element's length word
        uint32_t B = 22;
        std::memcpy(b.data() + 4 + 24, &B, 4);
        cases.push_back({"element cut", b, 1, 1});
    }
    uint32_t type = 600;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        d.f().set_param(type, c.body);
        Seen s;
        EXPECT_EQ(query(d.conn, type, s, 24, 16), 0);
        EXPECT_EQ(s.structs.size(), c.structs);
        EXPECT_EQ(s.items.size(), c.items);
        ++type;
    }
    // A good reply still reads after all of them.
    d.f().set_param(type, good);
    Seen s;
    EXPECT_EQ(query(d.conn, type, s, 24, 16), 1);
    EXPECT_EQ(s.items.size(), 2u);
}

// Refusals, silence and a late reply; a query's input goes out with its own
// length in front.
TEST(Params, RefusalsSilenceAndLateReplies)
{
    Logged d(LoginMode::SrpGcm);
    ASSERT_TRUE(d.up());
    d.f().set_param(516, reply_body(record(16, 1), {}));
    Seen s;
    zt_devsim::Script refuse;
    refuse.ack = 50;
    d.f().script(211, refuse);
    EXPECT_EQ(query(d.conn, 516, s, 16, 0), 2);
    refuse.ack = 7;
    d.f().script(211, refuse);
    EXPECT_EQ(query(d.conn, 516, s, 16, 0), 0);
    zt_devsim::Script set_refuse;
    set_refuse.ack = 50;
    d.f().script(216, set_refuse);
    Bytes rec = record(16, 2);
    ZTNetSetParamParam sp{};
    sp.type = 516;
    sp.record = rec.data();
    EXPECT_EQ(ZTNetSetParam(d.conn, &sp), 2);
    EXPECT_EQ(read_all(d.f().param_file(516)), reply_body(record(16, 1), {})) << "a refused set stores nothing";
    d.f().clear_scripts();

    // Silence: the record's own time-out as given, then the default (scaled).
    zt_devsim::Script silent;
    silent.silent = true;
    d.f().script(211, silent);
    auto t0 = std::chrono::steady_clock::now();
    EXPECT_EQ(query(d.conn, 516, s, 16, 0, 300), 0);
    auto waited = std::chrono::steady_clock::now() - t0;
    EXPECT_GE(waited, 290ms);
    EXPECT_LT(waited, 1200ms);
    t0 = std::chrono::steady_clock::now();
    EXPECT_EQ(query(d.conn, 516, s, 16, 0), 0);
    EXPECT_GE(std::chrono::steady_clock::now() - t0, 1000ms) << "25 s scaled by 0.05";

    // A reply after the time-out is dropped; the next query gets its own.
    zt_devsim::Script late;
    late.delay_ms = 400;
    d.f().script(211, late);
    Seen late_seen;
    EXPECT_EQ(query(d.conn, 516, late_seen, 16, 0, 150), 0);
    d.f().clear_scripts();
    std::this_thread::sleep_for(400ms);
    Seen ok;
    EXPECT_EQ(query(d.conn, 516, ok, 16, 0), 1);
    EXPECT_TRUE(late_seen.structs.empty());

    // An input travels as u32 L and its L bytes.
    Bytes input = record(12, 0x42);
    ZTNetQueryParamParam q{};
    q.type = 516;
    q.input = input.data();
    ASSERT_EQ(ZTNetQueryParam(d.conn, &q), 1);
    zt_devsim::Message m = d.last(211);
    ASSERT_EQ(m.payload.size(), 16u);
    EXPECT_EQ(get32(m.payload.data()), 12u);
    EXPECT_EQ(Bytes(m.payload.begin() + 4, m.payload.end()), input);
}

// Null handles and records, and a connection that is not logged in.
TEST(Params, NullArgumentsAndNoLogin)
{
    ZTNetQueryParamParam q{};
    ZTNetQueryParamParamEx qx{};
    ZTNetSetParamParam s{};
    ZTNetSetParamParamEx sx{};
    ZTNetQueryTemporaryParamParam t{};
    ZTNetParamJsonParam j{};
    int fake = 0;
    EXPECT_EQ(ZTNetQueryParam(nullptr, &q), 0);
    EXPECT_EQ(ZTNetQueryParam(&fake, nullptr), 0);
    EXPECT_EQ(ZTNetQueryParamEx(nullptr, &qx), 0);
    EXPECT_EQ(ZTNetQueryDefaultParam(nullptr, &q, 217), 0);
    EXPECT_EQ(ZTNetQueryDefaultParamEx(nullptr, &qx, 217), 0);
    EXPECT_EQ(ZTNetQueryTemporaryParam(nullptr, &t), 0);
    EXPECT_EQ(ZTNetSetParam(nullptr, &s), 0);
    EXPECT_EQ(ZTNetSetParamEx(nullptr, &sx), 0);
    EXPECT_EQ(ZTNetQueryParamJson(nullptr, &j), 0);
    EXPECT_EQ(ZTNetSetParamJson(nullptr, &j), 0);
    EXPECT_EQ(ZTNetAsyncStartQueryParamJson(nullptr, &j), 0u);
    EXPECT_EQ(ZTNetAsyncStartSetParamJson(nullptr, &j), 0u);
    ZTNetAsyncStopQueryParamJson(nullptr, 5);
    ZTNetAsyncStopSetParamJson(nullptr, 5);

    // Wrong password: never logged in, every call fails without waiting.
    zt_devsim::DeviceConfig cfg;
    cfg.password = "other";
    Logged d(LoginMode::Plain, cfg);
    ASSERT_TRUE(d.status.wait(ZTNetMsgLoginPasswordError, 10s));
    auto t0 = std::chrono::steady_clock::now();
    EXPECT_EQ(ZTNetQueryParam(d.conn, &q), 0);
    EXPECT_EQ(ZTNetSetParam(d.conn, &s), 0);
    EXPECT_LT(std::chrono::steady_clock::now() - t0, 500ms);
    EXPECT_EQ(d.count(211) + d.count(216), 0);
}

// The default query names its main type; the Ex set sends raw or packed.
TEST(Params, DefaultQueryAndExSet)
{
    Logged d(LoginMode::Scrambled);
    ASSERT_TRUE(d.up());
    d.f().set_param(540, reply_body(record(20, 3), {}));
    Seen s;
    ZTNetQueryParamParam q{};
    q.type = 540;
    q.struct_size = 20;
    q.struct_callback = &Seen::on_struct;
    q.user = &s;
    ASSERT_EQ(ZTNetQueryDefaultParam(d.conn, &q, 217), 1);
    EXPECT_EQ(d.last(217).sub, 540);
    ASSERT_EQ(s.structs.size(), 1u);

    Bytes raw = {1, 2, 3, 4, 5};
    ZTNetSetParamParamEx x{};
    x.main_type = 216;
    x.sub_type = 541;
    x.data = raw.data();
    x.data_length = uint32_t(raw.size());
    ASSERT_EQ(ZTNetSetParamEx(d.conn, &x), 1);
    EXPECT_EQ(read_all(d.f().param_file(541)), raw);
    Bytes rec = record(8, 6);
    x.sub_type = 542;
    x.data = rec.data();
    x.pack = 1;
    ASSERT_EQ(ZTNetSetParamEx(d.conn, &x), 1);
    Bytes want;
    put32(want, 8);
    want.insert(want.end(), rec.begin(), rec.end());
    EXPECT_EQ(read_all(d.f().param_file(542)), want);
}

struct TempSeen {
    std::vector<Bytes> recs, items;
    uint32_t size = 0, item_size = 0;
    static void on_rec(void* r, void* u)
    {
        auto* s = static_cast<TempSeen*>(u);
        s->recs.emplace_back(static_cast<uint8_t*>(r), static_cast<uint8_t*>(r) + s->size);
    }
    static void on_item(void* r, void* u)
    {
        auto* s = static_cast<TempSeen*>(u);
        s->items.emplace_back(static_cast<uint8_t*>(r), static_cast<uint8_t*>(r) + s->item_size);
    }
};

// The temporary query: caller's types, raw input, the sub-type-0 reader
// with its extra data kept inside the reply and a zero-length list record.
TEST(Params, TemporaryQuery)
{
    Logged d(LoginMode::SrpOfb);
    ASSERT_TRUE(d.up());
    Bytes answer;
    d.dev->set_request_handler([&answer](const zt_devsim::Message& m) -> std::optional<zt_devsim::Reply> {
        if (m.type != 650)
            return std::nullopt;
        return zt_devsim::Reply{0, answer};
    });
    ZTNetQueryTemporaryParamParam t{};
    t.main_type = 650;
    t.sub_type = 3;
    Bytes input = {9, 8, 7};
    t.input = input.data();
    t.input_length = 3;
    TempSeen s;
    t.struct_callback = &TempSeen::on_rec;
    t.user = &s;
    // Sub type not 0, empty reply: 1 and no call.
    answer.clear();
    EXPECT_EQ(ZTNetQueryTemporaryParam(d.conn, &t), 1);
    EXPECT_TRUE(s.recs.empty());
    EXPECT_EQ(d.last(650).payload, input);
    // Sub type not 0: at most struct size bytes.
    answer = Bytes(30, 0x33);
    t.struct_size = 10;
    s.size = 10;
    EXPECT_EQ(ZTNetQueryTemporaryParam(d.conn, &t), 1);
    ASSERT_EQ(s.recs.size(), 1u);
    // A 2-byte reply: the callback reads the caller's record size (or the
    // leading length word without one) inside what it is handed, zeros
    // behind the reply's bytes (under AddressSanitizer a read past the
    // copy fails here).
    for (uint32_t size : {10u, 0u}) {
        SCOPED_TRACE(size);
        answer = {0x21, 0x22};
        t.struct_size = size;
        s = TempSeen();
        s.size = size ? size : 4;
        EXPECT_EQ(ZTNetQueryTemporaryParam(d.conn, &t), 1);
        ASSERT_EQ(s.recs.size(), 1u);
        Bytes want(s.size, 0);
        want[0] = 0x21;
        want[1] = 0x22;
        EXPECT_EQ(s.recs[0], want);
    }

    // Sub type 0 into a destination: a 16-byte record of ours, the device's
    // record of 8 bytes and 6 bytes behind it. The extra data starts 16
    // bytes into the record, beyond the reply: nothing of it may be taken
    // from outside the reply.
    t.sub_type = 0;
    t.input = nullptr;
    t.input_length = 0;
    t.struct_callback = nullptr;
    t.struct_size = 16;
    answer.clear();
    put32(answer, 8);
    Bytes rec = record(8, 0x44);
    answer.insert(answer.end(), rec.begin(), rec.end());
    answer.insert(answer.end(), 6, 0x55);
    uint8_t dest[16 + 4 + 64];
    std::memset(dest, 0xCC, sizeof dest);
    uint32_t cap = 64;
    std::memcpy(dest + 16, &cap, 4);
    t.destination = dest;
    EXPECT_EQ(ZTNetQueryTemporaryParam(d.conn, &t), 1);
    EXPECT_EQ(get32(dest), 16u);
    EXPECT_EQ(dest[4], 0x44);
    EXPECT_EQ(dest[12], 0) << "widened with zeros";
    for (size_t i = 20; i < sizeof dest; ++i)
        ASSERT_EQ(dest[i], 0xCC) << "byte " << i << " copied from beyond the reply";
    // Our record as long as the device's: the 6 bytes behind it land after
    // the capacity word.
    t.struct_size = 8;
    std::memset(dest, 0xCC, sizeof dest);
    std::memcpy(dest + 8, &cap, 4);
    EXPECT_EQ(ZTNetQueryTemporaryParam(d.conn, &t), 1);
    EXPECT_EQ(Bytes(dest + 12, dest + 18), Bytes(6, 0x55));
    EXPECT_EQ(dest[18], 0xCC);

    // Without destination: records of F bytes, a list walk; a record of
    // length 0 ends the walk as a failure instead of looping.
    t.destination = nullptr;
    t.struct_callback = &TempSeen::on_rec;
    t.list_callback = &TempSeen::on_item;
    t.list_size = 12;
    t.struct_size = 16;
    s = TempSeen();
    s.size = 16;
    s.item_size = 12;
    answer.clear();
    for (uint8_t k = 0; k < 3; ++k) {
        Bytes r = record(8, k);
        answer.insert(answer.end(), r.begin(), r.end());
    }
    EXPECT_EQ(ZTNetQueryTemporaryParam(d.conn, &t), 1);
    EXPECT_EQ(s.recs.size(), 1u);
    EXPECT_EQ(s.items.size(), 3u);
    std::memset(answer.data() + 8, 0, 4); // second record: length 0
    s.recs.clear();
    s.items.clear();
    EXPECT_EQ(ZTNetQueryTemporaryParam(d.conn, &t), 0);
    EXPECT_EQ(s.items.size(), 1u);
}

struct JsonSeen {
    std::mutex m;
    std::condition_variable cv;
    std::vector<std::string> bodies;
    std::vector<int> oks;
    std::vector<int> types;
    void add(const void* body, uint32_t len, int ok, int type)
    {
        {
            std::lock_guard<std::mutex> lk(m);
            bodies.emplace_back(body ? std::string(static_cast<const char*>(body), len) : std::string("<none>"));
            oks.push_back(ok);
            types.push_back(type);
        }
        cv.notify_all();
    }
    static void sync(const void* b, uint32_t n, void* u) { static_cast<JsonSeen*>(u)->add(b, n, 1, 0); }
    static void query(const void* b, uint32_t n, void* u, int32_t type) { static_cast<JsonSeen*>(u)->add(b, n, 1, type); }
    static void set(int32_t ok, const void* b, uint32_t n, void* u) { static_cast<JsonSeen*>(u)->add(b, n, ok, 429); }
    size_t wait(size_t n, std::chrono::milliseconds t)
    {
        std::unique_lock<std::mutex> lk(m);
        cv.wait_for(lk, t, [&] { return bodies.size() >= n; });
        return bodies.size();
    }
};

TEST(Params, JsonCalls)
{
    Logged d(LoginMode::SrpGcm);
    ASSERT_TRUE(d.up());
    const std::string req = "{\"version\":\"1.0\",\"data\":{\"page\":\"x\"}}";
    ZTNetParamJsonParam j{};
    j.type = 429;
    j.text = req.c_str();
    j.text_length = uint32_t(req.size());
    JsonSeen s;
    j.user = &s;
    j.callback = reinterpret_cast<void*>(&JsonSeen::sync);
    d.f().set_json_replies({"{\"a\":1}"});
    ASSERT_EQ(ZTNetQueryParamJson(d.conn, &j), 1);
    ASSERT_EQ(s.bodies.size(), 1u);
    EXPECT_EQ(s.bodies[0], "{\"a\":1}");
    zt_devsim::Message m = d.last(429);
    EXPECT_EQ(m.sub, 0);
    EXPECT_EQ(std::string(m.payload.begin(), m.payload.end()), req);
    EXPECT_EQ(ZTNetSetParamJson(d.conn, &j), 1);
    zt_devsim::Script refuse;
    refuse.ack = 3;
    d.f().script(429, refuse);
    EXPECT_EQ(ZTNetSetParamJson(d.conn, &j), 0);
    d.f().clear_scripts();

    // Asynchronous query without the single-reply flag: every reply.
    d.f().set_json_replies({"{\"n\":1}", "{\"n\":2}", "{\"n\":3}"});
    JsonSeen a;
    j.user = &a;
    j.callback = nullptr;
    EXPECT_EQ(ZTNetAsyncStartQueryParamJson(d.conn, &j), 0u) << "a query needs its callback";
    j.callback = reinterpret_cast<void*>(&JsonSeen::query);
    uint32_t id = ZTNetAsyncStartQueryParamJson(d.conn, &j);
    ASSERT_NE(id, 0u);
    EXPECT_EQ(a.wait(3, 5s), 3u);
    EXPECT_EQ(a.types, (std::vector<int>{429, 429, 429}));
    EXPECT_EQ(d.last(429).seq, id);
    ZTNetAsyncStopQueryParamJson(d.conn, id);
    // With the flag: the first reply only.
    JsonSeen one;
    j.user = &one;
    j.single_reply = 1;
    id = ZTNetAsyncStartQueryParamJson(d.conn, &j);
    ASSERT_NE(id, 0u);
    EXPECT_EQ(one.wait(1, 5s), 1u);
    std::this_thread::sleep_for(200ms);
    EXPECT_EQ(one.bodies.size(), 1u);
    // An asynchronous set with the flag: (1, body).
    JsonSeen set;
    j.user = &set;
    j.callback = reinterpret_cast<void*>(&JsonSeen::set);
    id = ZTNetAsyncStartSetParamJson(d.conn, &j);
    ASSERT_NE(id, 0u);
    ASSERT_EQ(set.wait(1, 5s), 1u);
    EXPECT_EQ(set.oks[0], 1);
    EXPECT_EQ(set.bodies[0], "{\"n\":1}");

    // Pending when the device drops the connection: completed as failed.
    zt_devsim::Script silent;
    silent.silent = true;
    d.f().script(429, silent);
    JsonSeen lost_set, lost_query;
    j.user = &lost_set;
    ASSERT_NE(ZTNetAsyncStartSetParamJson(d.conn, &j), 0u);
    j.user = &lost_query;
    j.single_reply = 0;
    j.callback = reinterpret_cast<void*>(&JsonSeen::query);
    ASSERT_NE(ZTNetAsyncStartQueryParamJson(d.conn, &j), 0u);
    ASSERT_TRUE(d.dev->wait_for_message(429, 2s, int(d.count(429))));
    d.dev->drop_connections();
    ASSERT_EQ(lost_set.wait(1, 5s), 1u);
    EXPECT_EQ(lost_set.oks[0], 0);
    EXPECT_EQ(lost_set.bodies[0], "<none>");
    ASSERT_EQ(lost_query.wait(1, 5s), 1u);
    EXPECT_EQ(lost_query.bodies[0], "<none>");
}

} // namespace

// The USB port's state asked with the JSON message "getMobileDevInfo".
TEST(Params, MobileDevInfoAnswersTheUsbState)
{
    for (bool enabled : {false, true}) {
        zt_devsim::DeviceConfig cfg;
        cfg.usb_enabled = enabled;
        Logged d(LoginMode::SrpGcm, cfg);
        ASSERT_TRUE(d.up());
        // Other JSON requests keep their scripted answers.
        d.f().set_json_replies({"{\"other\":1}"});
        const std::string req = "{\"msgType\":\"getMobileDevInfo\"}";
        ZTNetParamJsonParam j{};
        j.type = 429;
        j.text = req.c_str();
        j.text_length = uint32_t(req.size());
        j.single_reply = 1;
        JsonSeen s;
        j.user = &s;
        j.callback = reinterpret_cast<void*>(&JsonSeen::query);
        const uint32_t id = ZTNetAsyncStartQueryParamJson(d.conn, &j);
        ASSERT_NE(id, 0u);
        ASSERT_EQ(s.wait(1, 5s), 1u);
        EXPECT_EQ(s.bodies[0], std::string("{\"msgType\":\"getMobileDevInfo\",\"data\":{\"MobileDevEnable\":\"") +
                                   (enabled ? "1" : "0") + "\"}}");
        ZTNetAsyncStopQueryParamJson(d.conn, id);
    }
}
