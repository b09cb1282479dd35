// The stream protocol's packet reader as a device feeds it: prefixes, clear
// heads, AES-256-GCM bodies and payloads, the flat JSON fast path and the
// jsoncpp one, media frames with the resume logic of recorded streams,
// flow control and status reports.
//
// Raw inputs go to the reader as they are (a clear session, so the JSON is
// reached). Built inputs describe packets that the target encrypts with the
// session key as a device would, so the fuzzer gets past the tags: head
// text, body text, payload, how much of the payload is encrypted, and how
// the bytes arrive (in pieces).
#include "HttpAPI/Net/src/stream_client.h"
#include "crypto/zt_crypto.h"
#include "HttpAPI/Net/src/zt_net_stream.h"
#include "fuzz_support.h"
#include "zt_frame.h"

#include <fuzzer/FuzzedDataProvider.h>

#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

const unsigned char kKey[32] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16,
                                17, 18, 19, 20, 21, 22, 23, 24, 25, 26, 27, 28, 29, 30, 31, 32};

class ReaderClient : public zt::live_client {
public:
    explicit ReaderClient(zt::base_client_wrapper* w) : live_client(w) {}
    zt::net_error_code feed(zt::buffer& in) { return unpacker(in); }
    void as_kind(int kind) { client_kind_ = kind; }
};

class Wrapper : public zt::base_client_wrapper {
public:
    int net_update_session_info(const char*) override { return -1; }
    int stop(const char*) override { return -1; }
};

bool on_data(const char* data, int length, void*)
{
    if (data && length > 0)
        zt_fuzz::touch(data, size_t(length));
    else if (data)
        zt_fuzz::touch(data, ZT_FRAME_HEAD_LEN);
    return length % 3 != 0; // now and then the consumer pauses
}

void on_status(const char* json, void*) { zt_fuzz::touch(json, std::strlen(json)); }

void put32(std::string& s, uint32_t v)
{
    char b[4];
    std::memcpy(b, &v, 4);
    s.append(b, 4);
}

std::string gcm(const std::string& plain, const std::string& aad)
{
    if (plain.empty())
        return plain;
    std::string out(plain.size() + 28, '\0');
    zt_aad_piece piece{aad.data(), aad.size()};
    size_t n = zt_aes256gcm_encrypt(kKey, sizeof kKey, reinterpret_cast<const unsigned char*>(plain.data()),
                                    plain.size(), reinterpret_cast<unsigned char*>(&out[0]), out.size(), &piece, 1);
    out.resize(n);
    return out;
}

// A 40-byte frame head and payload, mostly well formed.
std::string media_frame(FuzzedDataProvider& in)
{
    std::string f(ZT_FRAME_HEAD_LEN, '\0');
    auto* h = reinterpret_cast<__ZT_FRAME_S__*>(&f[0]);
    std::memcpy(h->Magic, ZT_FRAME_MAGIC, 4);
    const char kinds[] = {'I', 'P', 'V', 'A', 'x'};
    h->FrameType = uint8_t(kinds[in.ConsumeIntegralInRange<int>(0, 4)]);
    h->Codec = in.ConsumeIntegral<uint8_t>();
    h->FrameNo = in.ConsumeIntegralInRange<int32_t>(-2, 40);
    h->Time = in.ConsumeIntegralInRange<uint64_t>(0, 4000000);
    std::string data = in.ConsumeRandomLengthString(512);
    h->FrameSize = in.ConsumeBool() ? uint32_t(data.size()) : in.ConsumeIntegral<uint32_t>();
    return f + data;
}

// One packet as a device builds it.
std::string built_packet(FuzzedDataProvider& in, bool encrypted)
{
    const uint8_t shape = in.ConsumeIntegral<uint8_t>();
    std::string head, body, payload;
    if (shape & 1) {
        head = in.ConsumeRandomLengthString(128);
    } else {
        const int types[] = {4, 6, 7, 8, 9, 10, 11, 1, 0, -1};
        head = "{\"msg_type\":" + std::to_string(types[in.ConsumeIntegralInRange<int>(0, 9)]) +
               ",\"session_id\":\"s1\"}";
    }
    if (shape & 2) {
        body = in.ConsumeRandomLengthString(256);
    } else {
        const int results[] = {200, 401, 404, 405, 406, 407, 414, 500};
        body = "{\"seq\":1,\"result\":" + std::to_string(results[in.ConsumeIntegralInRange<int>(0, 7)]);
        if (shape & 4)
            body += ",\"check_id\":\"c\",\"session_id\":\"s\"";
        body += "}";
    }
    uint32_t encrypt_length = 0;
    if (shape & 8) {
        payload = media_frame(in);
        if (encrypted && (shape & 16)) {
            // The front of the payload is one more encrypted block.
            size_t front = in.ConsumeIntegralInRange<size_t>(1, payload.size());
            std::string block = gcm(payload.substr(0, front), head);
            payload = block + payload.substr(front);
            encrypt_length = uint32_t(block.size());
        }
        if (shape & 32)
            encrypt_length = in.ConsumeIntegral<uint32_t>();
        // Media packets carry the payload's encryption in the body.
        if (!(shape & 2))
            body = "{\"encrypt_length\":" + std::to_string(encrypt_length) + (shape & 64 ? ",\"result\":200}" : "}");
    }
    if (encrypted && !(shape & 128))
        body = gcm(body, head);
    std::string p = "MPTg";
    put32(p, uint32_t(head.size()));
    put32(p, uint32_t(body.size()));
    put32(p, uint32_t(head.size() + body.size() + payload.size()));
    return p + head + body + payload;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static int init = zt_net_init(nullptr);
    (void)init;
    FuzzedDataProvider in(data, size);
    const uint8_t mode = in.ConsumeIntegral<uint8_t>();
    Wrapper w;
    w.data_callback = on_data;
    w.status_callback = on_status;
    w.params.session_index = mode & 0x40 ? 3 : 0;
    const bool built = mode & 1;
    const bool encrypted = built && (mode & 2);
    w.params.version_v1 = encrypted ? 0 : 1;
    w.params.session_key.assign(kKey, kKey + sizeof kKey);
    auto client = std::make_shared<ReaderClient>(&w);
    // Recorded streams resume after a reconnect by skipping what came before.
    const int kinds[] = {2, 3, 5, 6};
    client->as_kind(kinds[(mode >> 2) & 3]);
    if (mode & 0x10) {
        w.synced = false;
        w.last_frame_no = 5;
        w.last_frame_time = w.last_key_time = 1000000;
        w.speed_control = mode & 0x20 ? -1 : 1;
    }
    if (mode & 0x80)
        w.first_frame_flag_a = w.first_frame_flag_b = true;

    std::string bytes;
    if (built) {
        for (int i = 0; i < 8 && in.remaining_bytes() > 0; ++i)
            bytes += built_packet(in, encrypted);
    } else {
        bytes = in.ConsumeRemainingBytesAsString();
    }
    // The bytes arrive in pieces; the reader keeps what it cannot use yet.
    zt::buffer buf;
    size_t at = 0;
    while (at < bytes.size()) {
        size_t piece = built ? bytes.size() - at : std::min<size_t>(bytes.size() - at, 1 + (bytes[at] & 0x3F) * 16);
        buf.append(bytes.data() + at, piece);
        at += piece;
        if (client->feed(buf) != zt::NET_SUCCESS)
            break;
    }
    return 0;
}
