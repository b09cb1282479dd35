// Fuzz entry point for everything that reads lengths from a device: the
// message parser with its scrambling and envelopes, packs and frame
// assembly, V1 frames, the reply dispatch with its record readers, and the
// stream units of the media sessions (download, record play, pictures)
// with the AI alarm information frames.
// Built for libFuzzer under clang, and run by fuzz_driver.cpp otherwise.
#include "conn/dev_connection.h"
#include "media/unit_reader.h"
#include "private_proto/frame_assembler.h"
#include "private_proto/zt_sync_socket_wrapper.h"

#include <cstdint>
#include <cstring>
#include <fcntl.h>
#include <memory>
#include <sys/socket.h>
#include <unistd.h>

namespace {

volatile uint8_t g_sink;

void touch(const void* p, size_t n)
{
    const uint8_t* b = static_cast<const uint8_t*>(p);
    uint8_t x = 0;
    for (size_t i = 0; i < n; ++i)
        x ^= b[i];
    g_sink = x;
}

// A wrapper that reads from a socket pair fed with the input.
struct FeedSocket : ZTSyncSocketWrapper {
    bool feed(const uint8_t* data, size_t size)
    {
        int sv[2];
        if (socketpair(AF_UNIX, SOCK_STREAM, 0, sv) != 0)
            return false;
        int big = 1 << 20;
        setsockopt(sv[0], SOL_SOCKET, SO_SNDBUF, &big, sizeof big);
        fcntl(sv[0], F_SETFL, O_NONBLOCK);
        size_t off = 0;
        while (off < size) {
            ssize_t w = ::write(sv[0], data + off, size - off);
            if (w <= 0)
                break;
            off += size_t(w);
        }
        ::close(sv[0]); // the reader sees the end after the input
        fd_ = sv[1];
        tcp_ = true;
        return true;
    }
};

void record_cb(const void* rec, void* user)
{
    if (rec)
        touch(rec, *static_cast<size_t*>(user));
}
void array_cb(void* recs, int count, void* user)
{
    if (recs && count > 0)
        touch(recs, size_t(count) * ztnet::rd32(recs));
}
void code_cb(uint16_t, const void*) {}
void json_cb(int, const void* p, uint32_t n, void*) { if (p) touch(p, n); }
void raw_cb(const void* p, uint32_t n, void*, int) { if (p) touch(p, n); }
void typed_cb(uint32_t, const void* p, uint32_t n, void*) { if (p) touch(p, n); }
void status_cb(const QueryStatusCallbackInfo* i, void*) { touch(i, sizeof *i); }

void dispatch(DevConnection& conn, MsgBuf& msg, uint8_t kind_sel)
{
    static size_t record_size = 48;
    ZTNetAsyncRequest r{};
    r.head = msg.head;
    r.reply_kind = kind_sel % 10;
    r.user = &record_size;
    r.single_reply = kind_sel & 0x80 ? 1 : 0;
    r.status_callback = status_cb;
    const uint16_t sub = msg.head.MsgSubType;
    if (sub >= 101 && sub <= 106 && sub != 103 && sub != 105) {
        // What the list and array readers hand over depends on the kind.
        bool array = r.reply_kind == 5 || r.reply_kind == 6 || r.reply_kind == 7;
        r.reply_callback = array ? reinterpret_cast<void*>(&array_cb) : reinterpret_cast<void*>(&record_cb);
        record_size = r.reply_kind == 2 ? 12 : r.reply_kind == 1 ? 28 : 48;
    } else if (sub == 105) {
        r.reply_callback = reinterpret_cast<void*>(&code_cb);
    } else if (msg.head.MsgType == 429) {
        r.reply_callback = r.reply_kind == 9 ? reinterpret_cast<void*>(&json_cb) : reinterpret_cast<void*>(&raw_cb);
    } else {
        r.reply_callback = reinterpret_cast<void*>(&typed_cb);
    }
    conn.AddAsyncRequest(r);
    conn.Dispatch(msg);
    conn.RemoveAsyncRequest(msg.head.Seq, true);
}

void parse_messages(const uint8_t* data, size_t size, uint8_t sel)
{
    static const int modes[4] = {0, 1, 2, 4};
    static DevConnection conn;
    static auto buf = std::make_unique<MsgBuf>();
    ZTSyncSocketWrapper s(nullptr, "fuzz");
    s.mode = modes[(sel >> 2) & 3];
    s.srp.mode = s.mode;
    bool flag = false;
    if (s.ParseMsg(data, size, *buf, &flag)) {
        touch(buf->payload(), buf->payload_len());
        touch(buf->ext(), buf->head.ext_len());
        dispatch(conn, *buf, sel);
    }
    buf->clear();
}

void parse_packs(const uint8_t* data, size_t size, uint8_t sel)
{
    FeedSocket s;
    if (!s.feed(data, size))
        return;
    static FrameAssembler fa;
    auto pack = std::make_unique<PackBuf>();
    for (int i = 0; i < 64 && s.RecvPack(*pack); ++i)
        if (fa.add(*pack, sel & 4))
            touch(fa.frame(), fa.frame_len());
}

void parse_v1_frames(const uint8_t* data, size_t size, uint8_t sel)
{
    FeedSocket s;
    if (!s.feed(data, size))
        return;
    s.mode = sel & 4 ? 4 : 1;
    s.srp.mode = s.mode;
    FrameBuf fb;
    MsgHeadWrap h{};
    for (int i = 0; i < 16 && s.RecvFrameV1(fb, &h); ++i)
        touch(fb.frame(), fb.frame_len);
}

// The units a media session reads (packs into frames, or V1 frames), and
// what the AI alarm information session takes from a frame: the report
// head in the frame head's last 8 bytes, the text behind the head.
void parse_units(const uint8_t* data, size_t size, uint8_t sel)
{
    FeedSocket s;
    if (!s.feed(data, size))
        return;
    const bool v1 = sel & 0x80;
    if (v1) {
        s.mode = sel & 4 ? 4 : 1;
        s.srp.mode = s.mode;
    }
    ztnet::UnitReader reader(s, v1);
    unsigned kind = 0;
    const uint8_t* frame = nullptr;
    size_t len = 0;
    for (int i = 0; i < 64 && reader.next(kind, frame, len); ++i) {
        if (kind != 0 || !frame)
            continue;
        touch(frame, len);
        if (len > 40 && frame[4] == 'I') {
            ZTReportHeadOut head;
            memcpy(&head, frame + 32, sizeof head);
            touch(&head, sizeof head);
            touch(frame + 40, len - 40);
        }
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1 || size > (1u << 20))
        return 0;
    const uint8_t sel = data[0];
    ++data;
    --size;
    switch (sel & 3) {
    case 0: parse_messages(data, size, sel); break;
    case 3:
        if (sel & 0x40)
            parse_units(data, size, sel);
        else
            parse_messages(data, size, sel);
        break;
    case 1: parse_packs(data, size, sel); break;
    case 2: parse_v1_frames(data, size, sel); break;
    }
    return 0;
}
