// The connection context of the maker's devices on its own, its SDK calls
// given as hooks: whole copies for readers while reconnections rewrite the
// login reply and reports replace the remote channel status, and rules the
// simulator cannot easily provoke.
#include "ztbackend_util.h"

#include "zt_connection.h"
#include "zt_report_layouts.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <thread>

using zttest::parse;
using zttest::Recorder;

namespace {

struct Context {
    ztbackend::connection c;
    Recorder rec;
    uint8_t block[ztbackend::kDevInfoSize] = {};
    std::vector<uint32_t> commands;
    Context(uint8_t kind, uint8_t channels, uint8_t analog = 0)
    {
        block[5] = kind;
        block[166] = channels;
        block[245] = analog;
        c.hooks.get_dev_info = [this](void* b, int n) {
            std::memcpy(b, block, std::min<size_t>(size_t(n), sizeof block));
            return true;
        };
        c.hooks.get_http_dev_info = [](void*, int) { return false; };
        c.hooks.simple_cmd = [this](uint32_t, uint32_t sub) { commands.push_back(sub); };
        c.status_callback = &Recorder::on_status;
        c.json_report_callback = &Recorder::on_report;
        c.binary_report_callback = &Recorder::on_binary;
        c.user = &rec;
        c.logged_in = true;
    }
};

} // namespace

// Reconnections rewrite the login reply and reports replace the remote
// channel status while other threads read: every copy is whole.
TEST(ZtBackendState, ReadersGetWholeCopies)
{
    Context x(3, 8);
    std::atomic<bool> stop{false};
    std::atomic<int> torn{0}, copies{0};
    std::thread reader([&] {
        while (!stop) {
            uint8_t b[ztbackend::kDevInfoSize];
            x.c.copy_dev_info(b);
            // Bytes 0 to 4 and 6 on are one fill value per block; byte 5 is the kind.
            for (size_t i = 600; i < sizeof b; ++i)
                if (b[i] != b[600])
                    ++torn;
            ztbackend::RemoteChnStatusRpt r;
            x.c.copy_channel_status(3, r);
            for (size_t i = 0; i < sizeof r.bytes; ++i)
                if (r.bytes[i] != r.bytes[0])
                    ++torn;
            ++copies;
        }
    });
    for (int round = 0; round < 400; ++round) {
        const uint8_t fill = round % 2 ? 0x55 : 0xAA;
        std::memset(x.block + 600, fill, sizeof x.block - 600);
        x.c.on_status(101, nullptr, nullptr, nullptr);
        std::vector<uint8_t> rpt(4 + 8 * 312, fill);
        const uint32_t size = 312;
        std::memcpy(rpt.data(), &size, 4);
        x.c.on_report(611, rpt.data(), uint32_t(rpt.size()));
    }
    stop = true;
    reader.join();
    EXPECT_EQ(torn.load(), 0);
    EXPECT_GT(copies.load(), 0);
}

TEST(ZtBackendState, StatusesWithoutWordsAndIgnoredStates)
{
    Context x(4, 2);
    for (uint32_t id : {1u, 5u, 100u, 105u, 109u, 123u, 150u, 158u, 200u})
        x.c.on_status(id, nullptr, nullptr, nullptr);
    EXPECT_TRUE(x.rec.status_words().empty());
    // Not logged in: nothing at all, no refresh.
    x.c.logged_in = false;
    x.c.on_status(101, nullptr, nullptr, nullptr);
    x.c.on_report(187, nullptr, 0);
    EXPECT_TRUE(x.rec.status_words().empty());
    EXPECT_TRUE(x.rec.binary_kinds.empty());
    EXPECT_TRUE(x.commands.empty());
    // A P2P id with vid, pid and gid all 0: the mode message has the status only.
    x.c.logged_in = true;
    uint8_t info[136] = {};
    x.c.on_status(121, info, nullptr, nullptr);
    x.c.on_status(101, nullptr, nullptr, nullptr);
    std::lock_guard<std::mutex> lk(x.rec.mu);
    ASSERT_EQ(x.rec.statuses.size(), 2u);
    EXPECT_EQ(x.rec.statuses[1], parse(R"({"status":"p2p mode"})"));
}

TEST(ZtBackendState, ReportRules)
{
    // "ZTSDKAlarmStatus" of a private-protocol device: channel 0's disk state everywhere.
    {
        Context x(4, 3);
        x.c.on_status(101, nullptr, nullptr, nullptr);
        x.rec.clear();
        uint8_t hdd[44] = {0};
        x.c.on_report(213, hdd, sizeof hdd);
        const auto alarms = x.rec.reports_named("ZTSDKAlarmStatus");
        ASSERT_EQ(alarms.size(), 1u);
        for (const Json::Value& row : alarms[0])
            EXPECT_EQ(row["hdd"].asInt(), 2);
    }
    // HTTP channel information with three items on a device of four channels.
    {
        Context x(4, 4);
        x.c.on_status(101, nullptr, nullptr, nullptr);
        x.rec.clear();
        const std::string first =
            R"({"data":{"channel_param":{"items":[{"channel":"CH1","connect_status":"Online"},{"channel":"CH2","connect_status":"Online"},{"channel":"CH3","connect_status":"Online"},{"channel":"CH4","connect_status":"Sleep"}]}}})";
        x.c.on_report(65501, first.data(), uint32_t(first.size()));
        const std::string three =
            R"({"data":{"channel_param":{"items":[{"channel":"CH1","connect_status":"Offline"},{"channel":"CH2","connect_status":"Connect"},{"channel":"CH3","connect_status":"NotConfigured"}]}}})";
        x.c.on_report(65501, three.data(), uint32_t(three.size()));
        const auto ex = x.rec.reports_named("ZTSDKChannelStatusEx");
        ASSERT_EQ(ex.size(), 2u);
        EXPECT_EQ(ex[1], parse(R"([{"online":0},{"online":4},{"online":-1},{"online":3}])"));
        // Not JSON: nothing.
        x.c.on_report(65502, "{", 1);
        EXPECT_EQ(x.rec.reports.size(), 2u);
    }
    // The JSON alarm text: nothing for an empty payload; the binary form always.
    {
        Context x(3, 1);
        x.c.on_status(101, nullptr, nullptr, nullptr);
        x.rec.clear();
        x.c.on_report(287, nullptr, 0);
        x.c.on_report(275, "abc", 3);
        EXPECT_TRUE(x.rec.reports.empty());
        EXPECT_EQ(x.rec.binary_kinds, (std::vector<int>{287, 275}));
    }
    // A remote channel status shorter than its records: the missing ones zero.
    {
        Context x(3, 4);
        x.c.on_status(101, nullptr, nullptr, nullptr);
        std::vector<uint8_t> rpt(312 + 100, 0x22);
        const uint32_t size = 312;
        std::memcpy(rpt.data(), &size, 4);
        x.c.on_report(611, rpt.data(), uint32_t(rpt.size()));
        ztbackend::RemoteChnStatusRpt r;
        x.c.copy_channel_status(1, r);
        EXPECT_EQ(r.bytes[99], 0x22);
        EXPECT_EQ(r.bytes[100], 0);
        x.c.copy_channel_status(2, r);
        EXPECT_EQ(r.bytes[0], 0);
        x.c.copy_channel_status(4, r); // beyond the channels
        EXPECT_EQ(r.bytes[0], 0);
    }
}

// The per-channel tables hold the channels of the device's count: each
// login (a channel count change comes with one) starts them anew, and the
// reports list exactly the device's channels, the unwritten ones as zero.
TEST(ZtBackendState, ChannelTablesFollowTheChannelCount)
{
    Context x(4, 4);
    const struct Step {
        uint8_t channels;
    } steps[] = {{4}, {64}, {2}, {255}, {1}};
    for (const Step& s : steps) {
        SCOPED_TRACE(int(s.channels));
        x.block[166] = s.channels;
        x.rec.clear();
        x.c.on_status(101, nullptr, nullptr, nullptr);
        const auto online = x.rec.reports_named("ZTSDKChannelStatus");
        ASSERT_EQ(online.size(), 1u);
        ASSERT_EQ(online[0].size(), s.channels);
        for (const Json::Value& row : online[0])
            EXPECT_TRUE(row["online"].asBool());
        // A disk report: channel 0's disk state in every row, nothing else set.
        uint8_t hdd[44] = {0};
        x.c.on_report(213, hdd, sizeof hdd);
        const auto alarms = x.rec.reports_named("ZTSDKAlarmStatus");
        ASSERT_EQ(alarms.size(), 1u);
        ASSERT_EQ(alarms[0].size(), s.channels);
        for (const Json::Value& row : alarms[0])
            for (const std::string& key : row.getMemberNames())
                EXPECT_EQ(row[key].asInt(), key == "hdd" ? 2 : 0) << key;
        // A channel status for a channel the device does not have is refused.
        const std::string beyond = R"({"Channel":)" + std::to_string(int(s.channels)) + R"(,"Status":2})";
        x.rec.clear();
        x.c.on_report(190, beyond.data(), uint32_t(beyond.size()));
        EXPECT_TRUE(x.rec.reports_named("ZTSDKChannelStatusEx").empty());
        EXPECT_LE(x.c.channel_table_size(), size_t(s.channels));
    }
}

// The remote channel status is a run of records from offset 0, the first
// word being the first record's own length: each channel's state is byte 36
// of its record. Read after a leading size word instead, every state would
// come from byte 40, which holds the opposite here.
TEST(ZtBackendState, RemoteChannelRecordsStartAtTheFirstWord)
{
    Context x(3, 4);
    x.c.on_status(101, nullptr, nullptr, nullptr);
    x.rec.clear();
    const int states[] = {2, 0, 2, 0};
    std::vector<uint8_t> rpt;
    for (int c = 0; c < 4; ++c) {
        std::vector<uint8_t> r(312, 0);
        const uint32_t size = 312;
        std::memcpy(r.data(), &size, 4);
        r[36] = uint8_t(states[c]);
        r[40] = uint8_t(2 - states[c]);
        r[56] = uint8_t('A' + c); // the channel block's first byte
        rpt.insert(rpt.end(), r.begin(), r.end());
    }
    x.c.on_report(611, rpt.data(), uint32_t(rpt.size()));
    const auto named = x.rec.reports_named("MsgRemoteCHStatusReq");
    ASSERT_EQ(named.size(), 1u);
    ASSERT_EQ(named[0].size(), 4u);
    const auto online = x.rec.reports_named("ZTSDKChannelStatus");
    ASSERT_EQ(online.size(), 1u);
    ASSERT_EQ(online[0].size(), 4u);
    for (int c = 0; c < 4; ++c) {
        SCOPED_TRACE(c);
        EXPECT_EQ(named[0][c]["CurChnState"].asInt(), states[c]);
        EXPECT_EQ(named[0][c]["chnName_EX"].asString(), std::string(1, char('A' + c)));
        EXPECT_EQ(online[0][c]["online"].asBool(), states[c] == 2);
        ztbackend::RemoteChnStatusRpt r;
        x.c.copy_channel_status(c, r);
        EXPECT_EQ(r.bytes[36], states[c]);
        uint32_t size = 0;
        std::memcpy(&size, r.bytes, 4);
        EXPECT_EQ(size, 312u);
    }
}

namespace {

using ztbackend::Field;
using ztbackend::FieldKind;
using ztbackend::Layout;
using ztbackend::Shape;

// Writes a value of its own into every field of a layout and gives the JSON
// the walk must read back. A field overlapping another is a fault of the
// table, unless it names the very same bytes (one value under two keys).
struct Encoder {
    std::vector<uint8_t> b;
    std::vector<uint8_t> used; // one bit per payload bit
    std::vector<std::pair<std::string, Json::Value>> written;
    uint32_t next = 1;
    int channels = 0;
    int dev_kind = 0;
    std::vector<std::string> faults;

    explicit Encoder(size_t size, int channels, int dev_kind)
        : b(size, 0), used(size * 8, 0), channels(channels), dev_kind(dev_kind)
    {
    }

    // Claims bits [from, from + n) of the payload; false when one is taken.
    bool claim(size_t from, size_t n, const std::string& key, size_t base, const Field& f)
    {
        if (from + n > used.size()) {
            faults.push_back(key + " lies beyond the record");
            return false;
        }
        const std::string same = std::to_string(base + f.offset) + "/" + std::to_string(f.width) + "/" +
                                 std::to_string(int(f.kind)) + "/" + std::to_string(f.shift);
        for (size_t i = from; i < from + n; ++i)
            if (used[i]) {
                for (const auto& w : written)
                    if (w.first == same)
                        return false;
                faults.push_back(key + " overlaps another field");
                return false;
            }
        std::fill(used.begin() + long(from), used.begin() + long(from + n), 1);
        return true;
    }

    void put(size_t o, uint64_t v, size_t n)
    {
        for (size_t i = 0; i < n; ++i)
            b[o + i] = uint8_t(v >> (8 * i));
    }

    Json::Value value(const Field& f, size_t base, int c)
    {
        const size_t o = base + f.offset;
        const std::string same = std::to_string(o) + "/" + std::to_string(f.width) + "/" +
                                 std::to_string(int(f.kind)) + "/" + std::to_string(f.shift);
        for (const auto& w : written)
            if (w.first == same && f.kind != FieldKind::Channel && f.kind != FieldKind::StateBit &&
                f.kind != FieldKind::ChannelU8 && f.kind != FieldKind::Object && f.kind != FieldKind::True)
                return w.second;
        const uint32_t v = next++;
        Json::Value out;
        switch (f.kind) {
        case FieldKind::U32:
            if (claim(8 * o, 32, f.key, base, f)) put(o, 0x01000000u + v, 4);
            out = Json::UInt(0x01000000u + v);
            break;
        case FieldKind::S32:
            if (claim(8 * o, 32, f.key, base, f)) put(o, uint32_t(-int32_t(v)), 4);
            out = Json::Int(-int32_t(v));
            break;
        case FieldKind::U16:
            if (claim(8 * o, 16, f.key, base, f)) put(o, 1000 + v, 2);
            out = Json::UInt(1000 + v);
            break;
        case FieldKind::U8:
            if (claim(8 * o, 8, f.key, base, f)) put(o, 100 + v % 100, 1);
            out = Json::UInt(100 + v % 100);
            break;
        case FieldKind::S8:
            if (claim(8 * o, 8, f.key, base, f)) put(o, uint8_t(-int8_t(1 + v % 100)), 1);
            out = Json::Int(-int(1 + v % 100));
            break;
        case FieldKind::Bits: {
            const uint32_t mask = (1u << f.bits) - 1u;
            const uint32_t x = mask == 1 ? 1 : 1 + v % mask;
            if (claim(8 * o + f.shift, f.bits, f.key, base, f))
                for (size_t i = 0; i < f.width; ++i)
                    b[o + i] |= uint8_t((x << f.shift) >> (8 * i));
            out = Json::UInt(x);
            break;
        }
        case FieldKind::Text: {
            const std::string t = "t" + std::to_string(v);
            if (claim(8 * o, 8 * size_t(f.width), f.key, base, f))
                std::memcpy(b.data() + o, t.data(), std::min<size_t>(t.size(), f.width));
            out = t.substr(0, f.width);
            break;
        }
        case FieldKind::Time: {
            if (claim(8 * o, 56, f.key, base, f)) {
                put(o, 2000 + v % 50, 2);
                b[o + 2] = 1 + v % 12; b[o + 3] = 1 + v % 28; b[o + 4] = v % 24; b[o + 5] = v % 60; b[o + 6] = 59 - v % 60;
            }
            char t[40];
            std::snprintf(t, sizeof t, "%04d-%02d-%02d-%02d-%02d-%02d", int(2000 + v % 50), int(1 + v % 12),
                          int(1 + v % 28), int(v % 24), int(v % 60), int(59 - v % 60));
            out = std::string(t);
            break;
        }
        case FieldKind::Words:
            out = Json::Value(Json::arrayValue);
            claim(8 * o, 8 * size_t(f.width), f.key, base, f);
            for (size_t i = 0; i < f.width / 4u; ++i) {
                put(o + 4 * i, 0x02000000u + v * 16 + i, 4);
                out.append(Json::UInt(0x02000000u + v * 16 + i));
            }
            break;
        case FieldKind::Bytes:
            out = Json::Value(Json::arrayValue);
            claim(8 * o, 8 * size_t(f.width), f.key, base, f);
            for (size_t i = 0; i < std::max<size_t>(f.width, f.count); ++i) {
                const uint8_t x = i < f.width ? uint8_t(1 + (v + i) % 250) : 0;
                if (i < f.width)
                    b[o + i] = x;
                out.append(Json::UInt(x));
            }
            break;
        case FieldKind::ByteRows:
            out = Json::Value(Json::arrayValue);
            claim(8 * o, 8 * size_t(f.width), f.key, base, f);
            for (size_t r = 0; r < f.count; ++r) {
                Json::Value row(Json::arrayValue);
                for (size_t i = 0; i < f.width / f.count; ++i) {
                    const uint8_t x = uint8_t(1 + (v + r * 7 + i) % 250);
                    b[o + r * (f.width / f.count) + i] = x;
                    row.append(Json::UInt(x));
                }
                out.append(row);
            }
            break;
        case FieldKind::Channel: out = c; break;
        case FieldKind::StateBit:
            // Odd channels on (channels 0 to 31: the word at 4).
            if (c % 2)
                b[4 + size_t(c) / 8] |= uint8_t(1u << (c % 8));
            out = c % 2;
            break;
        case FieldKind::ChannelU8:
            b[o + size_t(c)] = uint8_t(10 + c);
            out = Json::UInt(10 + c);
            break;
        case FieldKind::True: out = true; break;
        case FieldKind::Object: out = walk(*f.sub, base); break;
        }
        written.emplace_back(same, out);
        return out;
    }

    Json::Value object(const Layout& l, size_t base, int c)
    {
        Json::Value o(Json::objectValue);
        for (size_t i = 0; i < l.count; ++i)
            if (!l.fields[i].only_kind || l.fields[i].only_kind == dev_kind)
                o[l.fields[i].key] = value(l.fields[i], base, c);
        return o;
    }

    Json::Value walk(const Layout& l, size_t base)
    {
        Json::Value a(Json::arrayValue);
        switch (l.shape) {
        case Shape::Object: return object(l, base, -1);
        case Shape::Channels:
            for (int c = 0; c < channels; ++c)
                a.append(object(l, base, c));
            return a;
        case Shape::MaskedChannels:
            b[0] |= 0x0A; // channels 1 and 3
            for (int c : {1, 3})
                a.append(object(l, base, c));
            return a;
        case Shape::Repeat:
            for (size_t i = 0; i < l.repeat; ++i)
                a.append(object(l, base + l.stride * i, -1));
            return a;
        }
        return a;
    }
};

} // namespace

// Every row of the report table, on every device it serves, and the login
// reply: values written where the layout says come back under its keys.
TEST(ZtBackendState, EveryReportLayoutRoundTrips)
{
    using ztbackend::layouts::kReportRows;
    size_t tried = 0;
    for (const ztbackend::ReportRow& row : kReportRows) {
        if (row.layout.count == 0)
            continue;
        bool served = false;
        for (int dev_kind : {0, 3, 4, 6})
            for (bool alarm_chns : {false, true}) {
                const ztbackend::ReportRow* first = nullptr;
                for (const ztbackend::ReportRow& r : kReportRows)
                    if (ztbackend::serves(r, row.kind, dev_kind, alarm_chns)) {
                        first = &r;
                        break;
                    }
                if (first != &row)
                    continue;
                served = true;
                SCOPED_TRACE(std::to_string(row.kind) + " on kind " + std::to_string(dev_kind) +
                             (alarm_chns ? " with" : " without") + " alarm channels");
                // A recorder's 616 bytes leave room for its masks; five channels.
                Context x(uint8_t(dev_kind), 5);
                x.block[247] = alarm_chns ? 4 : 0;
                x.c.on_status(101, nullptr, nullptr, nullptr);
                x.rec.clear();
                Encoder e(row.size, 5, dev_kind);
                Json::Value want = e.walk(row.layout, 0);
                EXPECT_TRUE(e.faults.empty()) << e.faults.front();
                std::vector<uint8_t> payload = e.b;
                if (row.kind == 611) {
                    // One record per channel, each starting with its length.
                    const uint32_t size = row.size;
                    std::memcpy(payload.data(), &size, 4);
                    Json::Value all(Json::arrayValue);
                    std::vector<uint8_t> run;
                    for (int c = 0; c < 5; ++c) {
                        run.insert(run.end(), payload.begin(), payload.end());
                        all.append(want);
                    }
                    payload = run;
                    want = all;
                }
                x.c.on_report(row.kind, payload.data(), uint32_t(payload.size()));
                const auto got = x.rec.reports_named(row.name);
                ASSERT_EQ(got.size(), 1u);
                EXPECT_EQ(got[0], parse(ztbackend::json_text(want)));
                ++tried;
            }
        EXPECT_TRUE(served) << "no device reaches the row of kind " << row.kind << " (" << row.name << ")";
    }
    EXPECT_GE(tried, std::size(kReportRows) - 2);

    Encoder e(ztbackend::kDevInfoSize, 0, 0);
    Json::Value want = e.walk(ztbackend::kLoginReplyLayout, 0);
    EXPECT_TRUE(e.faults.empty()) << e.faults.front();
    Json::Value got = ztbackend::connection::login_reply(e.b.data());
    for (const char* rule : {"UiType", "UI52Type", "p2pId"})
        got.removeMember(rule);
    EXPECT_EQ(got, want);
}
