// The SDK's readers of device input, one by one: message sizes, frame
// assembly from packs, versioned record lists, the remote-test joiner, and
// the byte helpers of the handshake and envelopes.
#include "ZTNet.h"
#include "zt_net_log.h"
#include "conn/dev_connection.h"
#include "conn/http_api_json.h"
#include "crypto/zt_crypto.h"
#include "private_proto/frame_assembler.h"
#include "private_proto/zt_sync_socket_wrapper.h"
#include "conn/status_names.h"
#include "util/net_log.h"
#include "util/net_task.h"
#include "Base/sl_task.h"
#include "zt_test_env.h"
#include "HttpAPI/Net/src/zt_time_scale.h"

#include <gtest/gtest.h>

#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <functional>
#include <sstream>
#include <map>
#include <memory>
#include <vector>
#include <thread>
#include <atomic>
#include <chrono>

using Bytes = std::vector<uint8_t>;

namespace {

// Builds the wire form, a 16-byte head followed by the payload. The size written in the head is a
// separate argument from the payload's real length, so a test can announce more than it sends.
Bytes message(uint16_t type, uint16_t sub, uint32_t size, uint32_t seq, const Bytes& payload, uint8_t flags = 0)
{
    MsgHeadWrap h{};
    h.flags = flags;
    h.MsgType = type;
    h.MsgSubType = sub;
    h.MsgSize = size;
    h.Seq = seq;
    Bytes b(16 + payload.size());
    memcpy(b.data(), &h, 16);
    std::copy(payload.begin(), payload.end(), b.begin() + 16);
    return b;
}

// Writes in the host's byte order, and through memcpy because the offsets used here need not be
// aligned for a uint32_t.
void put32(uint8_t* p, uint32_t v) { memcpy(p, &v, 4); }

// A media frame: 40-byte head ("ZTFm", kind) and payload.
Bytes frame(char kind, uint32_t payload_len, uint8_t fill)
{
    // The fill covers the head as well, and only the magic, the kind and the length at byte 12 are
    // then written over it. The number at byte 8 is left to the caller, so until it is set that
    // field holds fill bytes.
    Bytes f(40 + payload_len, fill);
    memcpy(f.data(), "ZTFm", 4);
    f[4] = uint8_t(kind);
    put32(f.data() + 12, payload_len);
    return f;
}

// Makes one received pack: num is the frame's pack count and no the index of this one, counted
// from 0. PackType stays 0 and is changed by the caller where a row needs another type. data may
// be null when size is 0.
std::unique_ptr<PackBuf> pack(uint32_t frame_no, uint16_t num, uint16_t no, const uint8_t* data, uint16_t size,
                              uint8_t flags = 0)
{
    auto p = std::make_unique<PackBuf>();
    memset(&p->head, 0, sizeof p->head);
    p->head.flags = flags;
    p->head.PackNum = num;
    p->head.FrameNo = frame_no;
    p->head.PackNo = no;
    p->head.PackSize = size;
    if (size)
        memcpy(p->data(), data, size);
    return p;
}

} // namespace

// The sizes sit on both sides of two limits. Up to 102400 bytes the payload stays in the buffer's
// own storage and 102401 moves it to the heap; 16777216, which is 16 MiB, is the last size
// accepted and one byte more is refused.
TEST(NetUnits, MessageSizesInlineHeapAndCap)
{
    struct Case {
        uint32_t size;
        bool ok;
        bool heap;
    } cases[] = {{0, true, false}, {102400, true, false}, {102401, true, true}, {16777216, true, true}, {16777217, false, false}};
    ZTSyncSocketWrapper s;
    s.mode = 0;
    auto buf = std::make_unique<MsgBuf>();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.size);
        // The oversized one is refused from its head alone.
        Bytes payload(c.ok ? c.size : 64, 0x5C);
        if (!payload.empty())
            payload.back() = 0xA7;
        // The last payload byte differs from the fill, so a copy that stops one byte short is
        // noticed by the check at index size - 1.
        Bytes m = message(77, 1, c.size, 9, payload);
        bool ok = s.ParseMsg(m.data(), m.size(), *buf, nullptr);
        EXPECT_EQ(ok, c.ok);
        if (ok) {
            EXPECT_EQ(buf->payload_len(), c.size);
            EXPECT_EQ(buf->heap != nullptr, c.heap);
            if (c.size) {
                EXPECT_EQ(buf->payload()[c.size - 1], 0xA7);
            }
        }
        // One buffer serves all the cases, and clearing it keeps a heap block from one case from
        // being counted in the next.
        buf->clear();
    }
    // A head announcing more than follows fails; so does an extension with nothing behind it.
    Bytes trunc = message(77, 1, 100, 9, Bytes(50, 1));
    EXPECT_FALSE(s.ParseMsg(trunc.data(), trunc.size(), *buf, nullptr));
    // The flags 0xFC call for an extension after the head, yet the message ends with its 16th
    // byte.
    Bytes ext = message(77, 1, 0, 9, {}, 0xFC);
    EXPECT_FALSE(s.ParseMsg(ext.data(), ext.size(), *buf, nullptr));
    // An envelope on a socket in a clear mode reaches the caller unopened.
    Bytes env = message(10003, 0, 8, 1, Bytes(8, 3));
    ASSERT_TRUE(s.ParseMsg(env.data(), env.size(), *buf, nullptr));
    EXPECT_EQ(buf->head.MsgType, 10003);
    EXPECT_EQ(buf->payload_len(), 8u);
}

TEST(NetUnits, ScrambledMessageParsesBack)
{
    Bytes payload(300);
    // The pattern changes with the position, so shifted or swapped bytes would show. It wraps at
    // 256: index 37 gives 259, stored as 3.
    for (size_t i = 0; i < payload.size(); ++i)
        payload[i] = uint8_t(i * 7);
    Bytes m = message(890, 191, uint32_t(payload.size()), 42, payload, 2);
    // The first two bytes of the head stay readable, because the flags at byte 0 tell the parser
    // that the rest is scrambled. The other 14 head bytes and the payload are scrambled by
    // separate calls, each starting afresh, and the parser has to undo them in the same two parts.
    zt_scramble(m.data() + 2, 14);
    zt_scramble(m.data() + 16, payload.size());
    ZTSyncSocketWrapper s;
    auto buf = std::make_unique<MsgBuf>();
    ASSERT_TRUE(s.ParseMsg(m.data(), m.size(), *buf, nullptr));
    EXPECT_EQ(buf->head.MsgType, 890);
    EXPECT_EQ(buf->head.MsgSubType, 191);
    EXPECT_EQ(buf->head.Seq, 42u);
    EXPECT_EQ(Bytes(buf->payload(), buf->payload() + buf->payload_len()), payload);
}

namespace {

// One pack as a row of the recovery table describes it, before pack() turns it into a PackBuf.
// Rows leave out flags and type when they are 0.
struct Pack {
    uint32_t frame_no;
    uint16_t num, no;
    Bytes data;
    uint8_t flags = 0;
    uint8_t type = 0;
};

// A frame cut into packs of `unit` bytes.
std::vector<Pack> cut(uint32_t no, const Bytes& f, size_t unit = 1400)
{
    std::vector<Pack> out;
    // Rounds up, so a short rest gets its own pack. A frame of 5040 bytes in units of 1400 gives
    // (5040 + 1399) / 1400 = 4 packs, the last one holding 840 bytes.
    const uint16_t num = uint16_t((f.size() + unit - 1) / unit);
    for (uint16_t i = 0; i < num; ++i) {
        size_t off = size_t(i) * unit;
        Bytes d(f.begin() + long(off), f.begin() + long(std::min(f.size(), off + unit)));
        // Flag 1 marks packs cut at the wider unit. The assembler needs it to place a pack, as an
        // index stands for a different byte offset under each unit.
        out.push_back({no, num, i, d, uint8_t(unit == 1400 ? 0 : 1)});
    }
    return out;
}

} // namespace

// Pack recovery over one stream (I1 P2 P3 P4 I5 P6), one fault per row,
// against the frames the recovery rule delivers: a lost 'P' frame costs that
// frame alone; only a lost key frame (for one whose head never came, the
// kind last seen decides), a frame shorter than its head, or a pack of
// another type waits for the next key frame. Packs that cannot be placed (an index past the frame's count, a
// repeat, a slot outside the buffer) are ignored without costing their
// frame, and a frame above the message cap is lost without being allocated.
TEST(NetUnits, FrameAssemblyRecoveryTable)
{
    const char kinds[] = {'I', 'P', 'P', 'P', 'I', 'P'};
    std::map<uint32_t, Bytes> frames;
    for (uint32_t n = 1; n <= 6; ++n) {
        // Frame 3 is 5040 bytes long and makes four packs, while the others are between 3140 and
        // 3640 bytes and make three. Each frame has its own fill value, so bytes left over from
        // another frame would show in the comparison.
        frames[n] = frame(kinds[n - 1], n == 3 ? 5000 : 3000 + 100 * n, uint8_t(0x10 * n));
        // The number stored inside the frame lets the loop below tell which frame was delivered
        // from its content, independently of the pack heads.
        put32(frames[n].data() + 8, n);
    }
    using Seq = std::vector<Pack>;
    // Cuts all six frames and passes each list of packs to the row's function, which drops, adds
    // or changes packs in place. The packs are copies, so the frames used as the expected result
    // stay intact.
    auto stream = [&](const std::function<void(uint32_t, Seq&)>& per_frame) {
        Seq all;
        for (uint32_t n = 1; n <= 6; ++n) {
            Seq f = cut(n, frames[n]);
            per_frame(n, f);
            all.insert(all.end(), f.begin(), f.end());
        }
        return all;
    };
    uint8_t junk[8192];
    // 0x99 is not the fill of any frame here, so a rogue pack that gets written into a buffer
    // cannot go unnoticed.
    memset(junk, 0x99, sizeof junk);
    // A frame of the largest pack size at its last index, in place of P4.
    Bytes big = frame('P', 8192 - 40 + 1400, 0x44);
    // The frame is 40 + 8192 - 40 + 1400 = 9592 bytes. Pack 0 carries 1400 and pack 1 carries 8192
    // from offset 1400 on, so the buffer must leave room for a full-size last pack and not just
    // for two units.
    put32(big.data() + 8, 4);
    // delivered lists the frame numbers in the order they must come out. big_p4 tells the
    // comparison that number 4 is the large frame of this row and not the usual one.
    struct Row {
        const char* name;
        Seq packs;
        std::vector<uint32_t> delivered;
        bool big_p4 = false;
    } rows[] = {
        {"clean", stream([](uint32_t, Seq&) {}), {1, 2, 3, 4, 5, 6}},
        {"P frame loses its last pack", stream([](uint32_t n, Seq& f) { if (n == 3) f.pop_back(); }), {1, 2, 4, 5, 6}},
        // Without its head the kind last seen stands in: P2's.
        {"P frame loses its head", stream([](uint32_t n, Seq& f) { if (n == 3) f.erase(f.begin()); }),
         {1, 2, 4, 5, 6}},
        {"I frame loses its head after a P frame", stream([](uint32_t n, Seq& f) { if (n == 5) f.erase(f.begin()); }),
         {1, 2, 3, 4, 6}},
        {"a pack claiming a completed frame's number with another count",
         stream([&](uint32_t n, Seq& f) {
             // Frame 2 is already delivered when this pack comes with index 41 of 60. It must not
             // open a second frame 2 or disturb frame 3, which follows directly.
             if (n == 2)
                 f.push_back(Pack{2, 60, 41, Bytes(junk, junk + 1400), 0});
         }),
         {1, 2, 3, 4, 5, 6}},
        {"I frame loses a pack", stream([](uint32_t n, Seq& f) { if (n == 1) f.pop_back(); }), {5, 6}},
        {"repeated pack inside a P frame",
         stream([](uint32_t n, Seq& f) { if (n == 3) f.insert(f.begin() + 2, f[1]); }), {1, 2, 3, 4, 5, 6}},
        {"late repeat of a completed frame",
         stream([](uint32_t n, Seq& f) { if (n == 2) f.push_back(f[0]); }), {1, 2, 3, 4, 5, 6}},
        {"frame sent as one pack above the unit",
         stream([&](uint32_t n, Seq& f) {
             // All 5040 bytes come in one pack although its flag names the 1400-byte unit, so the
             // frame's length has to follow the pack's own size.
             if (n == 3)
                 f = {{3, 1, 0, frames[3], 0}};
         }),
         {1, 2, 3, 4, 5, 6}},
        {"largest pack at the last index",
         stream([&](uint32_t n, Seq& f) {
             if (n == 4)
                 f = {{4, 2, 0, Bytes(big.begin(), big.begin() + 1400), 0},
                      {4, 2, 1, Bytes(big.begin() + 1400, big.end()), 0}};
         }),
         {1, 2, 3, 4, 5, 6}, true},
        {"pack count of 65535 on a P frame",
         stream([&](uint32_t n, Seq& f) {
             // 65535 packs of 1400 bytes would make 91749000 bytes, far above the 16777216 cap.
             // The kind is still known to be 'P', so the loss ends with this frame.
             if (n == 3)
                 for (auto& p : f)
                     p.num = 65535;
         }),
         {1, 2, 4, 5, 6}},
        {"rogue pack past the frame's count",
         stream([&](uint32_t n, Seq& f) {
             // Frame 3 has four packs, so index 50 has no place in it even though this pack claims
             // a count of 60. It comes right after the head pack, while the frame is still being
             // collected.
             if (n == 3)
                 f.insert(f.begin() + 1, Pack{3, 60, 50, Bytes(junk, junk + 8192), 0});
         }),
         {1, 2, 3, 4, 5, 6}},
        {"rogue pack of the wider unit",
         stream([&](uint32_t n, Seq& f) {
             // Count and index both agree with the frame; only the unit differs. Index 3 at 8192
             // bytes would start at byte 24576, past the four 1400-byte slots. Were it counted as
             // received, the true last pack would be taken for a repeat and the frame would be
             // spoiled.
             if (n == 3)
                 f.insert(f.begin() + 1, Pack{3, uint16_t(f.size()), uint16_t(f.size() - 1), Bytes(junk, junk + 8192), 1});
         }),
         {1, 2, 3, 4, 5, 6}},
        {"key frame shorter than its head",
         stream([&](uint32_t n, Seq& f) {
             // The head now promises 100000 payload bytes while the packs bring 3500. All of them
             // arrive, so the mismatch is found at completion. As this is a key frame, P6 is held
             // back too, and no later key frame follows in the stream.
             if (n == 5)
                 put32(f[0].data.data() + 12, 100000);
         }),
         {1, 2, 3, 4}},
        {"pack of another type",
         stream([&](uint32_t n, Seq& f) {
             // The stranger comes just before frame 4, which is then complete but still withheld.
             // I5 is the next key frame, and delivery goes on from there.
             if (n == 4)
                 f.insert(f.begin(), Pack{99, 1, 0, Bytes(10, 1), 0, 6});
         }),
         {1, 2, 3, 5, 6}},
        {"packs of 8192 bytes", [&] {
             Seq all;
             for (uint32_t n = 1; n <= 6; ++n) {
                 // Even the largest frame, 5040 bytes, fits into a single pack of this unit, so
                 // this row sends each frame as one pack with flag 1.
                 Seq f = cut(n, frames[n], 8192);
                 all.insert(all.end(), f.begin(), f.end());
             }
             return all;
         }(),
         {1, 2, 3, 4, 5, 6}},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        // A new assembler per row keeps the last kind seen, the wait for a key frame and any
        // half-built frame from leaking into the next row.
        FrameAssembler fa;
        std::vector<uint32_t> got;
        for (const Pack& p : r.packs) {
            auto pb = pack(p.frame_no, p.num, p.no, p.data.data(), uint16_t(p.data.size()), p.flags);
            pb->head.PackType = p.type;
            // add() returns true on the pack that completes a deliverable frame. The frame is read
            // at once, before the next pack can reuse the buffer. A frame delivered twice would
            // put its number into the list twice and fail the row.
            if (fa.add(*pb, true)) {
                const uint32_t no = ztnet::rd32(fa.frame() + 8);
                got.push_back(no);
                // A number that belongs to no frame makes the map create an empty entry, which
                // then fails the comparison instead of passing unseen.
                const Bytes& want = r.big_p4 && no == 4 ? big : frames[no];
                EXPECT_EQ(Bytes(fa.frame(), fa.frame() + fa.frame_len()), want) << "frame " << no;
            }
        }
        EXPECT_EQ(got, r.delivered);
    }
    // A frame head alone, or nothing behind the head, is never a frame.
    FrameAssembler fa;
    // With no payload this is just the 40 bytes of the head. Its single pack arrives in full, so
    // the refusal comes from the length and not from a missing pack.
    Bytes head_only = frame('I', 0, 1);
    EXPECT_FALSE(fa.add(*pack(1, 1, 0, head_only.data(), 40), true));
    EXPECT_FALSE(fa.add(*pack(2, 0, 0, head_only.data(), 40), true)) << "no packs at all";
}

namespace {

// S is the size of one record as the SDK hands it out, whatever size the device used; record_cb
// copies that many bytes.
struct ListLog {
    std::vector<Bytes> records;
    int end_marks = 0;
    size_t S = 28;
};
// A null record is the mark that the list has ended. Any other pointer must lead to S readable
// bytes, which is why short device records have to be widened before they get here.
void record_cb(void* rec, void* user)
{
    auto* l = static_cast<ListLog*>(user);
    if (!rec)
        ++l->end_marks;
    else
        l->records.emplace_back(static_cast<uint8_t*>(rec), static_cast<uint8_t*>(rec) + l->S);
}
struct TypedLog {
    std::vector<Bytes> calls;
};
// A call without data is stored as an empty entry, so the test can tell a callback that was called
// with nothing from one that was not called at all.
void typed_cb(uint32_t type, const void* p, uint32_t n, void* user)
{
    const uint8_t* b = static_cast<const uint8_t*>(p);
    static_cast<TypedLog*>(user)->calls.emplace_back(b ? Bytes(b, b + n) : Bytes());
}

// Sends a reply through the real path: built as wire bytes, parsed by a wrapper in a clear mode,
// then given to the connection, which finds the waiting request. The callback has run by the time
// this returns, since the callers look at their logs straight away.
void dispatch(DevConnection& c, uint16_t type, uint16_t sub, uint32_t seq, const Bytes& payload)
{
    Bytes m = message(type, sub, uint32_t(payload.size()), seq, payload);
    ZTSyncSocketWrapper s;
    s.mode = 0;
    auto buf = std::make_unique<MsgBuf>();
    ASSERT_TRUE(s.ParseMsg(m.data(), m.size(), *buf, nullptr));
    c.Dispatch(*buf);
}

} // namespace

// Versioned records are widened or cut to our own size; sizes below 4 bytes
// or above the payload yield no records, only the end mark.
TEST(NetUnits, RecordListsAndRemoteTestReplies)
{
    // One connection serves all the cases, so each request gets a sequence number of its own and a
    // reply cannot reach the request of an earlier case.
    DevConnection conn;
    struct Case {
        const char* name;
        uint32_t device_size;
        size_t payload;
        size_t records;
    } cases[] = {{"older, shorter records", 20, 60, 3}, {"same size", 28, 56, 2}, {"newer, longer records", 40, 120, 3},
                 {"size 0", 0, 56, 0},                 {"size 3", 3, 30, 0},  {"size above payload", 100, 56, 0},
                 {"empty payload", 28, 0, 0}};
    uint32_t seq = 1000;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ListLog log;
        ZTNetAsyncRequest r{};
        r.head = ztnet::make_head(111, 101, 0);
        r.head.Seq = ++seq;
        // reply_kind 1 goes with a callback of record_cb's form; the remote test below leaves it
        // at 0 and uses typed_cb's. The cast to void* drops the type, so kind and signature have
        // to be kept in step by hand.
        r.reply_kind = 1;
        r.reply_callback = reinterpret_cast<void*>(&record_cb);
        r.user = &log;
        ASSERT_TRUE(conn.AddAsyncRequest(r));
        Bytes p(c.payload, 0);
        // Each record starts with its own size, followed by bytes that depend on their position.
        // The test for at least 4 is needed here: a size of 0 would keep i where it is and the
        // loop would not end. The inner bound covers the case of a 100-byte record in 56 bytes.
        for (size_t i = 0; i + 4 <= p.size() && c.device_size >= 4; i += c.device_size) {
            put32(p.data() + i, c.device_size);
            for (size_t k = 4; k < c.device_size && i + k < p.size(); ++k)
                p[i + k] = uint8_t(0x40 + k);
        }
        // For sizes 0 and 3 just the leading size field is written, as that is what the reader
        // looks at to find the length of a record.
        if (c.device_size < 4 && p.size() >= 4)
            put32(p.data(), c.device_size);
        dispatch(conn, 111, 101, seq, p);
        EXPECT_EQ(log.end_marks, 1);
        ASSERT_EQ(log.records.size(), c.records);
        for (const Bytes& rec : log.records) {
            uint32_t own;
            memcpy(&own, rec.data(), 4);
            // The size field is rewritten to the SDK's own 28 and does not keep the device's
            // value.
            EXPECT_EQ(own, 28u);
            // A 20-byte record must have zeros in bytes 20 to 27, and a 40-byte record loses bytes
            // 28 to 39. The values also show that the reader stepped by the device's size: a step
            // of 28 would break the pattern from the second record on.
            for (size_t k = 4; k < 28; ++k)
                EXPECT_EQ(rec[k], k < c.device_size ? uint8_t(0x40 + k) : 0) << k;
        }
    }

    // Remote test: items joined; a length pointing past the payload yields nothing.
    auto remote = [&](const Bytes& p) {
        // The log lives in this call, and the copy returned holds what arrived during the
        // dispatch. No entry means that the callback was not called.
        TypedLog log;
        ZTNetAsyncRequest r{};
        r.head = ztnet::make_head(211, 723, 0);
        r.head.Seq = ++seq;
        r.reply_callback = reinterpret_cast<void*>(&typed_cb);
        r.user = &log;
        EXPECT_TRUE(conn.AddAsyncRequest(r));
        dispatch(conn, 211, 723, seq, p);
        return log.calls;
    };
    Bytes p(8 + 4, 0);
    put32(p.data() + 4, 4);  // L: the total sits at 8
    Bytes items;
    // Each item has 16 bytes: the length 12, counting what follows it, then m, then eight bytes of
    // value m. Two items make a total of 32, which is stored at byte 8 in front of them.
    for (uint32_t m : {6u, 9u}) {
        Bytes item(4 + 12, 0);
        put32(item.data(), 12);
        put32(item.data() + 4, m);
        for (size_t k = 8; k < item.size(); ++k)
            item[k] = uint8_t(m);
        items.insert(items.end(), item.begin(), item.end());
    }
    put32(p.data() + 8, uint32_t(items.size()));
    p.insert(p.end(), items.begin(), items.end());
    auto calls = remote(p);
    ASSERT_EQ(calls.size(), 1u);
    // The items contribute 6 and 9 bytes, 15 in all. The second one's share begins at index 6, so
    // index 4 lies in the first and index 10 in the second.
    ASSERT_EQ(calls[0].size(), 15u);
    EXPECT_EQ(calls[0][4], 6);
    EXPECT_EQ(calls[0][10], 9);
    Bytes bad = p;
    // Byte 4 says how far on the total is to be found; this value points about 2 GiB past the end.
    put32(bad.data() + 4, 0x7FFFFFF0u);
    EXPECT_TRUE(remote(bad).empty());
    Bytes huge_item = p;
    // Byte 12 is the length field of the first item. Whether the joiner then gives nothing or a
    // shorter result is left open; what counts is that it hands out no more than the message held.
    put32(huge_item.data() + 12, 0xFFFFFFF0u);
    calls = remote(huge_item);
    EXPECT_TRUE(calls.empty() || calls[0].size() <= huge_item.size());
    // An empty reply still gets its one call, with no data, so the requester learns that the
    // answer came. The malformed one above gets none.
    calls = remote({});
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_TRUE(calls[0].empty());
}

TEST(NetUnits, HexShaAndGcmHelpers)
{
    uint8_t bytes[64];
    for (int i = 0; i < 64; ++i)
        bytes[i] = uint8_t(i * 5);
    char text[129];
    // 64 bytes need 128 digits and a terminator, so 129 is the smallest buffer that works. The
    // refusal of 128 below checks that the terminator is counted.
    EXPECT_TRUE(zt_hex_to_string(bytes, 64, text, 129));
    EXPECT_EQ(strlen(text), 128u);
    EXPECT_EQ(std::string(text, 4), "0005");
    char small[128];
    EXPECT_FALSE(zt_hex_to_string(bytes, 64, small, 128));
    uint8_t back[64] = {};
    zt_string_to_hex(text, 128, back, 64);
    EXPECT_EQ(memcmp(back, bytes, 64), 0);
    uint8_t odd[4] = {1, 2, 3, 4};
    // An odd number of digits converts nothing, not even the full pair in front, so the first byte
    // keeps its old value of 1.
    zt_string_to_hex("abc", 3, odd, 4);
    EXPECT_EQ(odd[0], 1);
    zt_string_to_hex("aBcD", 4, odd, 4);
    EXPECT_EQ(odd[0], 0xAB);
    EXPECT_EQ(odd[1], 0xCD);

    std::string d;
    zt::sha256("abc", d);
    EXPECT_EQ(d, "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
    zt::sha256("", d);
    EXPECT_EQ(d, "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855");
    // A million bytes span many hash blocks, while the two texts before fit into one, so this also
    // covers the carrying of state from block to block.
    std::string million(1000000, 'a');
    zt::sha256(million, d);
    EXPECT_EQ(d, "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0");

    uint8_t key[32];
    for (int i = 0; i < 32; ++i)
        key[i] = uint8_t(i);
    // The output is the text followed by a 12-byte IV and a 16-byte tag: 100 + 12 + 16 = 128. The
    // IV thus sits at 100 to 111 and the tag at 112 to 127, which the slices and the flipped bytes
    // below rely on.
    Bytes plain(100, 0x42), out1(128), out2(128);
    uint8_t aad[16] = {9};
    // The piece points at aad and holds no copy, so changing aad[0] later changes what the next
    // call authenticates.
    zt_aad_piece a{aad, sizeof aad};
    ASSERT_EQ(zt_aes256gcm_encrypt(key, 32, plain.data(), plain.size(), out1.data(), out1.size(), &a, 1), 128u);
    ASSERT_EQ(zt_aes256gcm_encrypt(key, 32, plain.data(), plain.size(), out2.data(), out2.size(), &a, 1), 128u);
    EXPECT_NE(Bytes(out1.begin() + 100, out1.begin() + 112), Bytes(out2.begin() + 100, out2.begin() + 112))
        << "a fresh IV each time";
    Bytes dec(100);
    EXPECT_EQ(zt_aes256gcm_decrypt(key, 32, out1.data(), 128, dec.data(), dec.size(), &a, 1), 100u);
    EXPECT_EQ(dec, plain);
    // A bad tag or additional data: the text was decrypted before the tag
    // was checked, and none of it may be left in the output.
    out1[127] ^= 1;
    EXPECT_EQ(zt_aes256gcm_decrypt(key, 32, out1.data(), 128, dec.data(), dec.size(), &a, 1), 0u);
    EXPECT_EQ(dec, Bytes(100, 0));
    // The tag is put right again, so from here on the changed additional data alone is the reason
    // for a refusal.
    out1[127] ^= 1;
    aad[0] ^= 1;
    // The output is filled with the plain text again; otherwise the zeros left by the previous
    // refusal would let this check pass on their own.
    dec = plain;
    EXPECT_EQ(zt_aes256gcm_decrypt(key, 32, out1.data(), 128, dec.data(), dec.size(), &a, 1), 0u);
    EXPECT_EQ(dec, Bytes(100, 0));
    Bytes in_place = out1;
    // Input and output share one buffer here, so wiping the text also destroys the encrypted
    // bytes. That is accepted, as leaving unverified text behind would be worse.
    EXPECT_EQ(zt_aes256gcm_decrypt(key, 32, in_place.data(), 128, in_place.data(), 100, &a, 1), 0u);
    EXPECT_EQ(Bytes(in_place.begin(), in_place.begin() + 100), Bytes(100, 0));
    // The function takes a 32-byte key; 16 bytes are refused with a length of 0 instead of falling
    // back to a shorter cipher.
    EXPECT_EQ(zt_aes256gcm_encrypt(key, 16, plain.data(), plain.size(), out1.data(), out1.size(), &a, 1), 0u);
    // 28 bytes are just an IV and a tag, 12 + 16, with no text in between.
    EXPECT_EQ(zt_aes256gcm_decrypt(key, 32, out2.data(), 28, dec.data(), dec.size(), &a, 1), 0u);
}

namespace {

// A wrapper reading what was written into a socket pair beforehand.
struct FedSocket : ZTSyncSocketWrapper {
    // Writing and reading happen on one thread, so all the data must fit into the socket before
    // anything is read. The writing end is then closed, so a reader that wants more than was sent
    // meets the end of the stream instead of waiting. The reading end passes to the wrapper.
    explicit FedSocket(const Bytes& data)
    {
        int sv[2];
        if (socketpair(AF_UNIX, SOCK_STREAM, 0, sv) != 0)
            return;
        // Asks for 4 MiB of send buffer so that the write loop does not block with nobody reading
        // yet.
        int big = 4 << 20;
        setsockopt(sv[0], SOL_SOCKET, SO_SNDBUF, &big, sizeof big);
        size_t off = 0;
        while (off < data.size()) {
            ssize_t w = ::write(sv[0], data.data() + off, data.size() - off);
            if (w <= 0)
                break;
            off += size_t(w);
        }
        ::close(sv[0]);
        fd_ = sv[1];
        tcp_ = true;
    }
};

// A 12-byte pack head with up to 9000 data bytes behind it. The largest size used, 8193, still
// gets all its data, so its refusal cannot be put down to a truncated stream.
Bytes pack_bytes(uint8_t type, uint16_t num, uint16_t no, uint16_t size)
{
    PackHead h{};
    h.PackType = type;
    h.PackNum = num;
    h.PackNo = no;
    h.PackSize = size;
    Bytes b(12);
    memcpy(b.data(), &h, 12);
    b.resize(12 + std::min<size_t>(size, 9000), 0x31);
    return b;
}

// An envelope of type 10003. Behind the 16-byte head come a 272-byte block, an inner 16-byte
// message head and the frame, which so begins at byte 304. msg_size is what the head announces and
// actual is what is really there; the two can disagree.
Bytes v1_message(uint32_t msg_size, uint32_t frame_payload, size_t actual)
{
    MsgHeadWrap env{};
    env.MsgType = 10003;
    env.MsgSize = msg_size;
    Bytes m(16 + actual, 0);
    memcpy(m.data(), &env, 16);
    if (actual >= 272)
        put32(m.data() + 16, 272);
    // The frame head is written when there is room for all its 40 bytes. Shorter messages stay
    // zero behind the block.
    if (actual >= 272 + 16 + 40) {
        memcpy(m.data() + 16 + 272 + 16, "ZTFmI", 5);
        put32(m.data() + 16 + 272 + 16 + 12, frame_payload);
    }
    return m;
}

} // namespace

TEST(NetUnits, PacksAndV1FramesAreBoundedBySize)
{
    // Two rules are tested at their edges: at most 8192 data bytes, and for type 0 an index below
    // the count. Type 3 passes with index 5 of 2, so the index rule does not reach it.
    struct PackCase {
        const char* name;
        Bytes wire;
        bool ok;
    } packs[] = {
        {"largest data", pack_bytes(0, 1, 0, 8192), true},
        {"8193 data bytes", pack_bytes(0, 1, 0, 8193), false},
        {"index beyond count", pack_bytes(0, 2, 2, 10), false},
        {"other pack type, unchecked index", pack_bytes(3, 2, 5, 10), true},
        {"truncated", [] { Bytes b = pack_bytes(0, 1, 0, 100); b.resize(50); return b; }(), false},
    };
    for (const PackCase& c : packs) {
        SCOPED_TRACE(c.name);
        FedSocket s(c.wire);
        auto p = std::make_unique<PackBuf>();
        EXPECT_EQ(s.RecvPack(*p), c.ok);
    }

    // The plain message has 272 + 16 + 40 + 8 = 336 bytes and leaves 8 for the frame's payload; a
    // frame claiming 9 is one too long. In the wrapping case 0xFFFFFFF0 + 40 is 24 in 32 bits,
    // which would look as if it fitted, so the length must be checked without that sum
    // overflowing.
    struct V1Case {
        const char* name;
        Bytes wire;
        bool ok;
    } frames[] = {
        {"a plain frame", v1_message(272 + 16 + 40 + 8, 8, 272 + 16 + 40 + 8), true},
        {"frame longer than the message", v1_message(272 + 16 + 40 + 8, 9, 272 + 16 + 40 + 8), false},
        {"frame length wrapping", v1_message(272 + 16 + 40 + 8, 0xFFFFFFF0u, 272 + 16 + 40 + 8), false},
        {"nothing behind the block", v1_message(272, 0, 272), false},
        {"above the 16 MiB cap", v1_message(16777217, 8, 400), false},
    };
    for (const V1Case& c : frames) {
        SCOPED_TRACE(c.name);
        FedSocket s(c.wire);
        FrameBuf fb;
        bool ok = s.RecvFrameV1(fb, nullptr);
        EXPECT_EQ(ok, c.ok);
        if (ok) {
            // 40 bytes of frame head and 8 of payload. frame() must point at the magic, past the
            // block and the inner head.
            EXPECT_EQ(fb.frame_len, 48u);
            EXPECT_EQ(memcmp(fb.frame(), "ZTFmI", 5), 0);
        }
        // Checked after refusals as well, since a length believed too early would leave its
        // allocation behind.
        EXPECT_LE(fb.block.size(), 16777216u) << "no allocation beyond the cap";
    }
    // Not an envelope: refused from the head.
    Bytes plain = message(31, 0, 0, 1, {});
    FedSocket s(plain);
    FrameBuf fb;
    EXPECT_FALSE(s.RecvFrameV1(fb, nullptr));
}

// Malformed device messages are noted in the SDK log (socket error switch),
// never printed on the application's standard output.
// A receive that waits for its message: the deadline ends the wait whether
// the socket's own time-out or the poll between parts ends it, a message cut
// by it is read whole once the rest comes, and a descriptor made after the
// time-outs were set (without the socket option) still times out.
TEST(NetUnits, ReceiveDeadlineEndsTheWaitAndKeepsTheMessage)
{
    using Clock = std::chrono::steady_clock;
    // Unlike FedSocket this keeps the other end open, so a receive with nothing to read really
    // waits instead of meeting the end of the stream. The destructor closes the peer; the wrapper
    // holds the other descriptor.
    struct PairSocket : ZTSyncSocketWrapper {
        int peer = -1;
        bool open(bool timeouts_first)
        {
            int sv[2];
            if (socketpair(AF_UNIX, SOCK_STREAM, 0, sv) != 0)
                return false;
            // Here the socket option has nothing to act on, so the wrapper must remember the value
            // and enforce it by itself.
            if (timeouts_first)
                set_timeouts(1000, 300); // no descriptor yet
            fd_ = sv[1];
            tcp_ = true;
            peer = sv[0];
            if (!timeouts_first)
                set_timeouts(1000, 300);
            return true;
        }
        ~PairSocket() override
        {
            if (peer >= 0)
                ::close(peer);
        }
    };
    // set_timeouts is given 300 and the wait is measured against the scaled value, so the bounds
    // stretch with the time scale of the test run.
    const auto limit = std::chrono::milliseconds(zt::scaled_ms(300));
    // Four combinations: time-outs set before or after the descriptor exists, each with and
    // without read-ahead. A part that has arrived may be kept in a different place when reading
    // ahead.
    for (bool timeouts_first : {false, true})
        for (size_t ahead : {size_t(0), size_t(65536)}) {
            SCOPED_TRACE(testing::Message() << "timeouts first " << timeouts_first << ", read ahead " << ahead);
            PairSocket s;
            ASSERT_TRUE(s.open(timeouts_first));
            s.SetRecvBuffer(ahead);
            // Should the wait never end, the peer's end closes after a while
            // and the receive fails at once, too late for the check below.
            std::atomic<bool> done{false};
            std::thread guard([&] {
                // With a limit of 300 ms the guard acts after 5 seconds, while the checks allow
                // 2.5. A wait that had to be ended by the guard is therefore counted as a failure,
                // but the test still finishes.
                const auto until = Clock::now() + 10 * limit + std::chrono::seconds(2);
                while (!done && Clock::now() < until)
                    std::this_thread::sleep_for(std::chrono::milliseconds(10));
                if (!done)
                    ::shutdown(s.peer, SHUT_RDWR);
            });
            uint8_t got[12] = {};
            auto t0 = Clock::now();
            EXPECT_FALSE(s.Recv(got, sizeof got)) << "nothing sent";
            auto took = Clock::now() - t0;
            // The lower bound shows that the receive did wait and did not give up at once; 20 ms
            // are allowed for timer rounding.
            EXPECT_GE(took, limit - std::chrono::milliseconds(20));
            EXPECT_LT(took, 5 * limit + std::chrono::seconds(1));

            const uint8_t msg[12] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};
            // Five of twelve bytes arrive. The receive must still time out, and it must not lose
            // those five, since the peer will not send them again.
            ASSERT_EQ(::write(s.peer, msg, 5), 5);
            t0 = Clock::now();
            EXPECT_FALSE(s.Recv(got, sizeof got)) << "only part sent";
            took = Clock::now() - t0;
            EXPECT_GE(took, limit - std::chrono::milliseconds(20));
            EXPECT_LT(took, 5 * limit + std::chrono::seconds(1));

            ASSERT_EQ(::write(s.peer, msg + 5, 7), 7);
            // The caller asks for all twelve bytes again, not for the missing seven, and gets the
            // message from its start. If the first five had been dropped, this call would time
            // out.
            EXPECT_TRUE(s.Recv(got, sizeof got));
            EXPECT_EQ(0, memcmp(got, msg, sizeof msg));
            // Set before the join, so the guard leaves its loop within about 10 ms and does not
            // shut the socket down. It has to be joined before s goes away, because it uses
            // s.peer.
            done = true;
            guard.join();
        }
}

TEST(NetUnits, MalformedInputGoesToSdkLogOnly)
{
    const std::string log = zt_test::binary_dir() + "/netsdk_units_malformed.log";
    // Removes the log of an earlier run, whose lines could otherwise satisfy the searches below.
    std::remove(log.c_str());
    ASSERT_TRUE(ztnet::open_log_file(log.c_str()));
    // The switch is global to the process, so its old value is kept and put back for the tests
    // that follow.
    const bool net_err = gEnableNetErr;
    gEnableNetErr = true;
    zt_test::capture_net_log();
    {
        ZTSyncSocketWrapper s;
        s.mode = 0;
        auto buf = std::make_unique<MsgBuf>();
        // One byte above the 16 MiB cap; the same number has to appear in the log line searched
        // for below.
        Bytes m = message(77, 1, 16777217, 9, Bytes(64, 0));
        EXPECT_FALSE(s.ParseMsg(m.data(), m.size(), *buf, nullptr));
        FedSocket f(pack_bytes(0, 2, 2, 10));
        auto p = std::make_unique<PackBuf>();
        EXPECT_FALSE(f.RecvPack(*p));
    }
    // Anything still held in the stdio buffer has to reach the capture first, or a stray print
    // could be missed.
    std::fflush(stdout);
    std::string printed = zt_test::captured_net_log();
    gEnableNetErr = net_err;
    // The file is closed before it is read back, so that all lines are on disk.
    ztnet::close_log_file();
    std::stringstream logged;
    logged << std::ifstream(log).rdbuf();
    EXPECT_EQ(printed, "");
    EXPECT_NE(logged.str().find("Msgbuf is not big enough, and data is too big(16777217), type:77"), std::string::npos)
        << logged.str();
    EXPECT_NE(logged.str().find("***Invalid pack PackType:0, PackNum:2, PackNo:2, PackSize:10***"), std::string::npos)
        << logged.str();
}

// The readers of the HTTP API's JSON replies, over every key they read, with
// values of the wrong type or out of range: nothing throws, a bad value
// leaves its field as it was, the good values beside it are taken.
TEST(NetUnits, HttpApiJsonWrongTypesAndRanges)
{
    // None of these is an integer from 0 to 255. Some are of the wrong type, 256 is just past a
    // byte, and the long numbers are the largest unsigned and the smallest signed 64-bit values,
    // where a careless conversion would wrap or throw.
    const std::vector<std::string> junk = {"-1", "256", "1.5", "\"7\"", "true", "null", "[]", "{}",
                                           "18446744073709551615", "-9223372036854775808", "1e300"};
    // The bad value with a good one beside it.
    auto with = [](const std::string& key, const std::string& v) {
        // The neighbour must be a different key from the one under test, so mac_addr gets
        // channel_num beside it and the others get mac_addr. It shows that a bad value does not
        // end the reading of the rest.
        const char* good = key == "mac_addr" ? "\"channel_num\":9" : "\"mac_addr\":\"AA:BB\"";
        return "{\"data\":{\"" + key + "\":" + v + "," + good + "}}";
    };
    // Device information: each field and what a good value writes.
    const char* fields[] = {"dev_type", "channel_num", "analog_channel_num", "dev_play_backcap",
                            "support_backward_play", "enable_encryption", "mac_addr"};
    for (const char* f : fields)
        for (const auto& v : junk) {
            SCOPED_TRACE(std::string(f) + "=" + v);
            // 0xEC is a background that none of the good values writes, so an untouched byte can
            // be recognised. The flag in byte 500 turns it into 0xEC | 0x02 = 0xEE.
            Bytes info(1232, 0xEC); // bit 1 of byte 500 clear
            uint8_t enc = 7;
            EXPECT_NO_THROW(ztnet::http_parse_device_info(with(f, v), info.data(), enc));
            const std::string k = f;
            uint64_t t;
            // The type is a 64-bit field, so 256 and the largest unsigned value are valid for it
            // although they are junk for the one-byte fields.
            memcpy(&t, info.data(), 8);
            if (k == "dev_type" && v == "256")
                EXPECT_EQ(t, 256u);
            else if (k == "dev_type" && v == "18446744073709551615")
                EXPECT_EQ(t, UINT64_MAX);
            else
                EXPECT_EQ(t, 0xECECECECECECECECull) << "a negative, fractional or non-number type word is no type";
            // None of the junk is a byte of 0..255.
            EXPECT_EQ(info[166], k == "mac_addr" ? 9 : 0xEC);
            EXPECT_EQ(info[245], 0xEC);
            EXPECT_EQ(info[282], 0xEC);
            // Only a JSON true sets this bit; numbers are not taken as truth values here, unlike
            // in the login flags further down.
            EXPECT_EQ(info[500], k == "support_backward_play" && v == "true" ? 0xEE : 0xEC);
            EXPECT_EQ(enc, k == "enable_encryption" && v == "true" ? 1 : 7);
            // The junk value "7" is a proper string and therefore a valid address text, the one
            // entry of the list that this field accepts.
            if (k == "mac_addr")
                EXPECT_EQ(info[80], v == "\"7\"" ? '7' : 0xEC);
            else
                EXPECT_EQ(std::string(reinterpret_cast<char*>(info.data() + 80), 5), "AA:BB");
        }
    // Good values land where they belong.
    Bytes info(1232, 0);
    uint8_t enc = 1;
    // 4660 is 0x1234, stored low byte first as 0x34, 0x12. 255 is the largest channel count a byte
    // can hold. enc starts at 1, so the 0 found afterwards was written by the false.
    ztnet::http_parse_device_info("{\"data\":{\"dev_type\":4660,\"channel_num\":255,\"analog_channel_num\":0,"
                                  "\"dev_play_backcap\":3,\"support_backward_play\":true,\"enable_encryption\":false}}",
                                  info.data(), enc);
    EXPECT_EQ(info[0], 0x34);
    EXPECT_EQ(info[1], 0x12);
    EXPECT_EQ(info[166], 255);
    EXPECT_EQ(info[282], 3);
    EXPECT_EQ(info[500], 0x02);
    EXPECT_EQ(enc, 0);

    // Whole replies of the wrong shape.
    const std::vector<std::string> shapes = {"", "5", "[]", "\"x\"", "{\"data\":5}", "{\"data\":[]}",
                                             "{\"data\":\"x\"}", "{\"data\":null}", "{\"data\":{\"channel_param\":5}}",
                                             "{\"data\":{\"channel_param\":{\"items\":5}}}",
                                             "{\"data\":{\"channel_param\":[]}}", "{\"error_code\":5}",
                                             "{\"id_keys\":5}", "{\"id_keys\":[5]}", "{\"id_keys\":[{\"id\":1,\"key\":2}]}",
                                             "{\"id_keys\":{\"id\":\"a\"}}", "{\"reader_id\":1}", "not json"};
    for (const auto& s : shapes) {
        SCOPED_TRACE(s);
        Bytes buf(1232, 0xEC);
        uint8_t e = 7;
        EXPECT_NO_THROW(ztnet::http_parse_device_info(s, buf.data(), e));
        // The whole buffer is compared, so a stray write outside the fields checked above would be
        // caught as well.
        EXPECT_EQ(buf, Bytes(1232, 0xEC));
        EXPECT_EQ(e, 7);
        ztnet::HttpRangeInfo range;
        bool got = true;
        EXPECT_NO_THROW(got = ztnet::http_parse_range(s, range));
        // rfind with position 0 is a prefix test. A data object is enough for success even when it
        // has none of the expected keys, because each of them is optional.
        EXPECT_EQ(got, s.rfind("{\"data\":{", 0) == 0) << "read only from a data object";
        // The list starts with an entry, which shows that a refused reply neither clears it nor
        // adds to it.
        std::vector<std::string> ids = {"kept"};
        EXPECT_NO_THROW(got = ztnet::http_parse_channel_ids(s, 256, ids));
        EXPECT_FALSE(got);
        EXPECT_EQ(ids, std::vector<std::string>{"kept"});
        // Starts as a non-empty text, so the empty result checked below must have come from the
        // call.
        std::string code = "x";
        EXPECT_NO_THROW(code = ztnet::http_parse_login_error(s));
        EXPECT_EQ(code, "");
        std::string id, key, next;
        EXPECT_NO_THROW(got = ztnet::http_parse_private_key(s, id, key));
        EXPECT_FALSE(got);
        EXPECT_NO_THROW(got = ztnet::http_event_next_body(s, next));
        EXPECT_FALSE(got);
    }

    // Login range flags: a truth value or any integer; others read as 0.
    for (const auto& v : junk) {
        SCOPED_TRACE(v);
        ztnet::HttpRangeInfo r;
        const std::string body = "{\"data\":{\"first_login_flag\":" + v + ",\"password_enc\":" + v +
                                 ",\"support_recover_password\":" + v + ",\"use_recover_password\":" + v +
                                 ",\"default_username\":" + v + "}}";
        bool ok = false;
        EXPECT_NO_THROW(ok = ztnet::http_parse_range(body, r));
        EXPECT_TRUE(ok);
        // Integers other than zero count as true whatever their sign or size. 1.5 and 1e300 are
        // numbers but not integers and read as 0, as do the string, null and the containers.
        const bool on = v == "true" || v == "-1" || v == "256" || v == "18446744073709551615" ||
                        v == "-9223372036854775808";
        EXPECT_EQ(r.first_login, on);
        // The flag is reduced to 0 or 1: a value of 256 gives 1, where a cut to one byte would
        // have given 0.
        EXPECT_EQ(r.password_enc, on ? 1 : 0);
        EXPECT_EQ(r.default_user, v == "\"7\"" ? "7" : "");
    }
    // Channel items: a bad item gives an empty id, the others are kept.
    std::vector<std::string> ids;
    // A channel's place in the list matters, so bad items are not skipped: three of them give
    // three empty ids, and "CH5" stays at index 4.
    ASSERT_TRUE(ztnet::http_parse_channel_ids(
        "{\"data\":{\"channel_param\":{\"items\":[{\"channel\":\"CH1\"},5,{\"channel\":7},{},{\"channel\":\"CH5\"}]}}}", 256,
        ids));
    EXPECT_EQ(ids, (std::vector<std::string>{"CH1", "", "", "", "CH5"}));
    // The event reader's position carries over whatever its values are.
    std::string next;
    // The three position values go back to the device as they came, whether array, object or null;
    // the reader does not interpret them.
    ASSERT_TRUE(ztnet::http_event_next_body("{\"data\":{\"reader_id\":[1],\"sequence\":{},\"lap_number\":null}}", next));
    EXPECT_NE(next.find("\"reader_id\":[1]"), std::string::npos) << next;
}

// The names the log lines carry: the first name of an id, the preview's
// meaning of the one id with two, and the id logged without an enumerator.
TEST(NetUnits, StatusNamesFromTheEnum)
{
    // 309 belongs to two enumerators, so its name depends on where it is logged. For an id without
    // a name, 5 here, the two functions differ: status_name gives an empty text and
    // preview_status_name a null pointer.
    const struct {
        uint32_t id;
        const char* logged;
        const char* on_preview;
    } cases[] = {
        {ZTNetMsgConnectStart, "ZTNetMsgConnectStart", "ZTNetMsgConnectStart"},
        {ZTNetMsgLoginForbidIP, "ZTNetMsgLoginForbidIP", "ZTNetMsgLoginForbidIP"},
        {309, "ZTNetMsgRecordPlayIFrameEnd", "ZTNetMsgNoPreviewAuth"},
        {ZTMetMsgPreviewActivateFaile, "ZTMetMsgPreviewActivateFaile", "ZTMetMsgPreviewActivateFaile"},
        {764, "MsgRemoteUpgradeWriteFlashInProgress", "MsgRemoteUpgradeWriteFlashInProgress"},
        {5, "", nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.id);
        EXPECT_STREQ(ztnet::status_name(c.id), c.logged);
        if (c.on_preview)
            EXPECT_STREQ(ztnet::preview_status_name(c.id), c.on_preview);
        else
            EXPECT_EQ(ztnet::preview_status_name(c.id), nullptr);
    }
    size_t n = 0;
    ztnet::status_names(&n);
    // Pins the size of the table, so an enumerator added without a look at this table makes the
    // test fail.
    EXPECT_EQ(n, 75u); // 74 enumerators and 764
}

TEST(NetUnits, TasksRunOnThePlayersPool)
{
    // One pool for both SDKs: a task after a finished one reuses its idle
    // worker instead of starting a thread of its own.
    struct Probe {
        // The first argument makes the event stay set after a wait and the second is its starting
        // state, here unset. The probes live on the stack, so the test waits for each task before
        // it can leave.
        ztnet::Event done{true, false};
        static void run(void* p) { static_cast<Probe*>(p)->done.set(); }
    };
    Probe a;
    ASSERT_EQ(ztnet::task_add(&Probe::run, &a), 0);
    ASSERT_EQ(a.done.wait(5000), 1);
    // The task sets its event while the worker is still running it, so the worker may not be idle
    // yet when the wait returns. This polls for up to 200 times 5 ms, about one second.
    for (int i = 0; i < 200 && sl_task_debug::threads_idle() == 0; ++i)
        usleep(5000);
    ASSERT_GT(sl_task_debug::threads_idle(), 0u) << "the worker went back to the pool";
    // Read once the worker is known to be idle; an unchanged count after the second task then
    // proves that the worker was reused.
    const unsigned long started = sl_task_debug::threads_started();
    Probe b;
    ASSERT_EQ(ztnet::task_add(&Probe::run, &b), 0);
    ASSERT_EQ(b.done.wait(5000), 1);
    EXPECT_EQ(sl_task_debug::threads_started(), started);

    // The events keep their reset kinds.
    ztnet::Event manual(true, false), automatic(false, true);
    EXPECT_EQ(manual.wait(0), 0);
    manual.set();
    EXPECT_EQ(manual.wait(0), 1);
    EXPECT_TRUE(manual.is_set()) << "a manual event stays set";
    // This event starts out set, so the first wait succeeds at once and uses it up. The second
    // finds it cleared and returns 0 after its 10 ms.
    EXPECT_EQ(automatic.wait(10), 1);
    EXPECT_FALSE(automatic.is_set()) << "an automatic event is cleared by its wait";
    EXPECT_EQ(automatic.wait(10), 0);
}
