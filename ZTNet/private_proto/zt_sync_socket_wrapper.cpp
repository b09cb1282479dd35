/*
 * Builds and reads length-prefixed messages, frame packs and whole frames on top of the socket's
 * exact-count reads and sends. The member mode picks the wire form: 0 plain, 1 scrambled, 2 a
 * SHA-1 digest under AES-128 OFB, 4 AES-256-GCM, the last two inside an envelope. SendAndRecvMsg
 * runs Handshake where one is needed; that fills srp with the keys and then sets mode, after which
 * SendMsg wraps and finish_msg unwraps. Messages from TCP, a datagram or memory share read_msg.
 * nothing_sent and nothing_received mark a connection's first exchange, which settles mode and
 * carries the relay prefix, and ConnectWithTimeout sets them again.
 */
#include "private_proto/zt_sync_socket_wrapper.h"
#include "private_proto/msg_types.h"

#include "crypto/zt_crypto.h"
#include "util/net_log.h"

#include <cerrno>
#include <cstdarg>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <functional>
#include <sys/socket.h>
#include <thread>

using namespace ztnet;

namespace {

constexpr size_t kRoom = 80;          // room in front of a message for envelope head and relay prefix
constexpr uint32_t kTrailerLen = 272;
constexpr uint32_t kMode2Block = 400;
constexpr uint32_t kV1Block = 272;

// The types that SendAndRecvMsg first sends as a probe with the account blanked.
bool is_login_type(uint16_t t)
{
    return t == msg::kLogin || t == msg::kLoginVariant1 || t == msg::kLoginVariant3 || t == msg::kLoginVariant4 ||
           t == msg::kLoginVariant6 || t == msg::kLoginVariant7 || t == msg::kLoginVariant8;
}

void put_trailer(uint8_t* p)
{
    memset(p, 0, kTrailerLen);
    wr32(p, kTrailerLen);
    memcpy(p + 4, "TEDD", 4);
    wr32(p + 8, 7);
}

// Fills the readable block in front of the inner message. enc_len counts the cipher text with the
// 28 bytes GCM adds; 0 tells RecvFrameV1 that the inner message follows unencrypted.
void put_v1_block(uint8_t* p, uint32_t seq, uint32_t enc_len, uint32_t mode)
{
    memset(p, 0, kV1Block);
    wr32(p, kV1Block);
    wr32(p + 4, seq);
    wr32(p + 8, enc_len);
    memcpy(p + 16, "TEDDV1  ", 8);
    wr32(p + 24, mode);
}

// Malformed device input: a line in the SDK log (socket error switch), never
// on the application's standard output.
__attribute__((format(printf, 1, 2))) void msg_fault(const char* fmt, ...)
{
    if (!gEnableNetErr)
        return;
    char line[512];
    va_list ap;
    va_start(ap, fmt);
    vsnprintf(line, sizeof line, fmt, ap);
    va_end(ap);
    // Passed through "%s" so that a percent sign in the finished line is not read as a format
    // again.
    net_log_printf("%s", line);
}

// Reads exactly n bytes from wherever the message comes from.
using ReadFn = std::function<bool(void*, size_t)>;

} // namespace

ZTSyncSocketWrapper::ZTSyncSocketWrapper(SocketOwner* owner, const char* name) : owner_(owner)
{
    char t[80];
    snprintf(t, sizeof t, "[%s]", (name && *name) ? name : "empty");
    name_ = t;
    sendbuf_.reserve(1104);
}

ZTSyncSocketWrapper::~ZTSyncSocketWrapper()
{
    // Wipes the capacity rather than the size, because a short message leaves bytes of an earlier,
    // longer one behind it.
    secure_wipe(sendbuf_.data(), sendbuf_.capacity());
}

// Lays the message out in sendbuf_ as 80 free bytes, the mode's block, a 16-byte head, payload,
// trailer and, in mode 4, 28 spare bytes. The envelope head and relay prefix are then written
// backwards into the free bytes, so nothing has to be moved.
bool ZTSyncSocketWrapper::SendMsg(const MsgHeadWrap& head_in, const void* payload, bool trailer, int chunk_size,
                                  int delay_ms, bool relay, const char* relay_tag)
{
    // Read now because send_all clears the flag; the trailer, the mode and the relay prefix all
    // depend on it.
    const bool first = nothing_sent;
    MsgHeadWrap head = head_in;
    head.flags &= 3; // heads we send carry no extension
    const bool add_trailer = first && trailer;
    if (add_trailer)
        head.MsgSize += kTrailerLen;
    // Replaces a 2 or 4 left from an earlier connection, so a connection's first message goes out
    // without an envelope.
    if (first)
        mode = head.mode_bits() ? 1 : 0;
    if (mode == 2 || mode == 4)
        head.flags &= ~3u;
    ++envelope_counter;
    const uint32_t seq = envelope_counter;

    const size_t block = mode == 2 ? kMode2Block : mode == 4 ? kV1Block : 0;
    // Uses the caller's size because head.MsgSize may already include the trailer. In mode 4 a
    // 100-byte payload without trailer gives inner 116, and the buffer is 80 + 272 + 116 + 28 =
    // 496 bytes.
    const size_t inner = 16 + size_t(head_in.MsgSize) + (add_trailer ? kTrailerLen : 0);
    sendbuf_.assign(kRoom + block + inner + (mode == 4 ? 28 : 0), 0);
    uint8_t* start = sendbuf_.data() + kRoom;
    uint8_t* in = start + block;
    memcpy(in, &head, 16);
    // Without a payload pointer the announced bytes go out as the zeros written by assign.
    if (head_in.MsgSize && payload)
        memcpy(in + 16, payload, head_in.MsgSize);
    if (add_trailer)
        put_trailer(in + 16 + head_in.MsgSize);

    // front and total describe what will be sent; each step that puts something before the message
    // must update both.
    uint8_t* front = start;
    size_t total = block + inner;
    if (mode == 4) {
        put_v1_block(start, seq, uint32_t(inner + 28), 4);
        MsgHeadWrap env = make_head(msg::kEnvelope, 0, uint32_t(kV1Block + inner + 28), 0, false);
        env.Seq = seq;
        front = start - 16;
        memcpy(front, &env, 16);
        string_piece key;
        srp.get_key(key);
        // The envelope head and the block stay readable but are authenticated, so both must be
        // final before this call. A later change to either would make the receiver's decryption
        // fail.
        zt_aad_piece aad[2] = {{front, 16}, {start, kV1Block}};
        if (zt_aes256gcm_encrypt(reinterpret_cast<const uint8_t*>(key.data), key.len, in, inner, in, inner + 28, aad, 2) !=
            inner + 28)
            return false;
        total = 16 + kV1Block + inner + 28;
    } else if (mode == 2) {
        wr32(start, kMode2Block);
        wr32(start + 4, seq);
        // The digest covers the first 8 bytes, the block from 144 on and the inner message. Bytes
        // 8 to 143 are left out because the digest itself is stored there. It must be written
        // before the encryption, which covers the whole block.
        zt_aad_piece parts[3] = {{start, 8}, {start + 144, kMode2Block - 144}, {in, inner}};
        std::string dig = sha1_hex_upper(parts, 3);
        memcpy(start + 8, dig.c_str(), dig.size() + 1);
        if (!aes128_ofb(srp.key_area(), srp.iv_area(), start, block + inner))
            return false;
        MsgHeadWrap env = make_head(msg::kEnvelope, 0, uint32_t(block + inner), 0, false);
        env.Seq = seq;
        front = start - 16;
        memcpy(front, &env, 16);
        total = 16 + block + inner;
    } else if (mode == 1) {
        // The first two head bytes stay readable, since read_msg takes the mode bits and extension
        // length from the head before unscrambling. Head and payload are scrambled as two separate
        // runs, and the receiver undoes them the same way.
        uint8_t* h = in;
        zt_scramble(h + 2, 14); // no extension on heads we send
        zt_scramble(h + 16, inner - 16);
    }

    // On a first message all 80 bytes before front are free, so the tag with its zero may take up
    // to 68. The tag "AB12" has tl 5 and makes a prefix of 17 bytes.
    if (first && relay && relay_tag && *relay_tag) {
        size_t tl = strlen(relay_tag) + 1;
        size_t room = size_t(front - sendbuf_.data());
        // "ZTP2PMSG", the u32 length and the tag with its zero.
        if (room >= tl + 12) {
            front -= tl + 12;
            memcpy(front, "ZTP2PMSG", 8);
            wr32(front + 8, uint32_t(tl));
            memcpy(front + 12, relay_tag, tl);
            total += tl + 12;
        }
    }

    // Paced sending needs both values positive. 1000 bytes in chunks of 400 go as 400, 400 and
    // 200; the strict comparison keeps the last send from being empty, so 800 go as 400 and 400.
    if (chunk_size > 0 && delay_ms > 0) {
        size_t off = 0;
        while (total - off > size_t(chunk_size)) {
            if (!send_all(front + off, size_t(chunk_size), 201))
                return false;
            off += size_t(chunk_size);
            std::this_thread::sleep_for(std::chrono::milliseconds(delay_ms));
        }
        return send_all(front + off, total - off, 202);
    }
    return send_all(front, total, 203);
}

// Picks the storage by size: up to kMsgInline the payload stays inside buf, up to kMsgMax it gets
// a heap block. Above that, refused_size lets the caller tell a refusal from a lost connection.
// buf.heap is overwritten, so an old block must be freed first.
bool ZTSyncSocketWrapper::place_payload(MsgBuf& buf, uint32_t size)
{
    if (size > kMsgMax) {
        refused_size = size;
        msg_fault("**************Msgbuf is not big enough, and data is too big(%d), type:%d, sub type:%d, size:%d, seq:%d\n",
               int(size), buf.head.MsgType, buf.head.MsgSubType, int(buf.head.MsgSize), int(buf.head.Seq));
        return false;
    }
    if (size > kMsgInline) {
        buf.heap = static_cast<uint8_t*>(calloc(1, size));
        if (!buf.heap)
            return false;
        buf.heap_size = size;
    }
    return true;
}

namespace {
// Shared by socket receives and parsing from memory.
bool read_msg(ZTSyncSocketWrapper& w, MsgBuf& buf, const ReadFn& read, bool (*place)(ZTSyncSocketWrapper&, MsgBuf&, uint32_t))
{
    buf.clear();
    if (!read(&buf.head, 16))
        return false;
    // The size is needed before the rest is read, so a copy is unscrambled. buf.head keeps the raw
    // bytes: a time-out may have to give them back, and the final pass needs them together with
    // the extension.
    MsgHeadWrap plain = buf.head;
    const bool scrambled = buf.head.mode_bits() == 2;
    if (scrambled) {
        // The full 3-byte groups that hold MsgSize do not depend on what follows.
        zt_unscramble(reinterpret_cast<uint8_t*>(&plain) + 2, 14);
    }
    const unsigned ext = buf.head.ext_len();
    if (ext && !read(buf.inline_area, ext))
        return false;
    const uint32_t size = plain.MsgSize;
    if (!place(w, buf, size))
        return false;
    // An inline payload follows the extension in the same area; a heap payload starts at the
    // beginning of its block.
    uint8_t* pay = buf.heap ? buf.heap : buf.inline_area + ext;
    if (size && !read(pay, size))
        return false;
    if (scrambled) {
        // The last 14 head bytes and the extension form one scrambled run, so they are joined
        // before unscrambling: a 4-byte extension makes it 18 bytes. The payload is a run of its
        // own.
        uint8_t tmp[14 + kMaxExt];
        memcpy(tmp, reinterpret_cast<uint8_t*>(&buf.head) + 2, 14);
        memcpy(tmp + 14, buf.inline_area, ext);
        zt_unscramble(tmp, 14 + ext);
        memcpy(reinterpret_cast<uint8_t*>(&buf.head) + 2, tmp, 14);
        memcpy(buf.inline_area, tmp + 14, ext);
        zt_unscramble(pay, size);
    }
    // The size that was used to read must stay the size the caller sees.
    buf.head.MsgSize = size;
    return true;
}
} // namespace

// An envelope that arrives in another mode is handed on as it is, and flag_out is then left
// untouched.
bool ZTSyncSocketWrapper::finish_msg(MsgBuf& buf, bool* flag_out)
{
    if (buf.head.MsgType == msg::kEnvelope && (mode == 2 || mode == 4))
        return OpenEnvelope(buf, flag_out);
    return true;
}

// On TCP the parts are read one after another. A datagram must be taken in one call, since the
// kernel drops what does not fit, and is then parsed from memory.
bool ZTSyncSocketWrapper::RecvMsg(MsgBuf& buf, bool* flag_out)
{
    refused_size = 0;
    // Captures nothing, so it converts to the plain function pointer read_msg takes.
    auto place = [](ZTSyncSocketWrapper& w, MsgBuf& b, uint32_t size) { return w.place_payload(b, size); };
    if (tcp_) {
        // One hold over all reads, so head, extension and payload share a single deadline and a
        // time-out restores the message from its head.
        MessageDeadline whole(*this);
        ReadFn rd = [this](void* p, size_t n) { return Recv(p, n); };
        if (!read_msg(*this, buf, rd, place))
            return false;
        return finish_msg(buf, flag_out);
    }
    // One datagram holds the whole message.
    std::vector<uint8_t> dg(16 + kMaxExt + kMsgInline);
    nothing_received = false;
    ssize_t r;
    do {
        r = ::recvfrom(fd_, dg.data(), dg.size(), 0, nullptr, nullptr);
    } while (r < 0 && errno == EINTR);
    if (r <= 0) {
        if (gEnableNetErr)
            net_log_printf("%s %s sock:%d, err:%d, fun:%s, line:%d, recv_from_ret:%d\n", tag_.c_str(), name_.c_str(), fd_,
                           errno, "RecvFrom", 301, int(r));
        return false;
    }
    size_t pos = 0, have = size_t(r);
    ReadFn rd = [&](void* p, size_t n) {
        // pos never passes have, so the subtraction cannot wrap; a message that announces more
        // than the datagram holds fails here.
        if (have - pos < n)
            return false;
        memcpy(p, dg.data() + pos, n);
        pos += n;
        return true;
    };
    if (!read_msg(*this, buf, rd, place))
        return false;
    return finish_msg(buf, flag_out);
}

// Takes the same path as a received message, including decryption in the current mode. The input
// is copied and stays unchanged, and bytes after the first message are ignored.
bool ZTSyncSocketWrapper::ParseMsg(const uint8_t* data, size_t len, MsgBuf& buf, bool* flag_out)
{
    size_t pos = 0;
    auto place = [](ZTSyncSocketWrapper& w, MsgBuf& b, uint32_t size) { return w.place_payload(b, size); };
    ReadFn rd = [&](void* p, size_t n) {
        if (len - pos < n)
            return false;
        memcpy(p, data + pos, n);
        pos += n;
        return true;
    };
    if (!read_msg(*this, buf, rd, place))
        return false;
    return finish_msg(buf, flag_out);
}

// Decrypts in place, checks the inner message's bounds, then puts it where the envelope was. Until
// that last step buf.head is still the envelope's, though the payload may already be overwritten
// after a failure.
bool ZTSyncSocketWrapper::OpenEnvelope(MsgBuf& buf, bool* flag_out)
{
    const uint32_t n = buf.head.MsgSize;
    uint8_t* p = buf.payload();
    const MsgHeadWrap env = buf.head;
    size_t inner_off = 0;
    if (mode == 2) {
        // OFB combines the data with a key stream, so the call that encrypts also decrypts.
        if (!aes128_ofb(srp.key_area(), srp.iv_area(), p, n))
            return false;
        uint32_t L = n >= 4 ? rd32(p) : 0;
        // L is the block's length and so the offset of the inner head. The order of the tests
        // matters: n - L would wrap if L were larger than n. With n 516 and L 400, the 116 bytes
        // left hold a 16-byte head and 100 of payload.
        bool ok = n >= 4 && L >= 144 && L <= n && n - L >= 16;
        if (ok) {
            MsgHeadWrap ih;
            memcpy(&ih, p + L, 16);
            ok = uint64_t(L) + 16 + ih.ext_len() + ih.MsgSize <= n;
        }
        if (!ok) {
            msg_fault("===vorn srp error:size:%d, main:%d, sub:%d, seq:%d\n", int(L), env.MsgType, env.MsgSubType, int(env.Seq));
            return false;
        }
        MsgHeadWrap ih;
        memcpy(&ih, p + L, 16);
        // The same three ranges as in SendMsg, but with the block length taken from the message. L
        // is at least 144, so the second length cannot wrap.
        zt_aad_piece parts[3] = {{p, 8}, {p + 144, L - 144}, {p + L, size_t(16) + ih.ext_len() + ih.MsgSize}};
        std::string dig = sha1_hex_upper(parts, 3);
        char got[130];
        // The checks above leave at least 160 bytes, so this copy stays inside. The added zero
        // ends the text for the comparison, and an empty digest is refused because it would match
        // an empty field.
        memcpy(got, p + 8, 129);
        got[129] = 0;
        if (dig.empty() || strncmp(dig.c_str(), got, 129) != 0)
            return false;
        inner_off = L;
    } else {
        if (n < kV1Block) {
            return false;
        }
        const uint32_t L = rd32(p);
        const uint32_t enc = rd32(p + 8);
        // More than 28 means at least one byte of plain text, and the 64-bit sum keeps a huge enc
        // from wrapping. With L 272 and enc 144, n must be at least 416.
        bool ok = L >= kV1Block && L < n && enc > 28 && uint64_t(L) + enc <= n;
        if (ok) {
            string_piece key;
            srp.get_key(key);
            // Must repeat the bytes the sender authenticated. A head without extension makes the
            // middle piece empty, which matches the two pieces SendMsg passes.
            zt_aad_piece aad[3] = {{&env, 16}, {buf.inline_area, env.ext_len()}, {p, kV1Block}};
            size_t plain = zt_aes256gcm_decrypt(reinterpret_cast<const uint8_t*>(key.data), key.len, p + L, enc, p + L,
                                                enc, aad, 3);
            ok = plain == size_t(enc) - 28;
            if (!ok)
                msg_fault("======aes256 msg decrypt failed\n");
        }
        if (flag_out)
            *flag_out = p[28] != 0;
        if (!ok)
            return false;
        MsgHeadWrap ih;
        if (enc - 28 < 16)
            return false;
        memcpy(&ih, p + L, 16);
        if (uint64_t(16) + ih.ext_len() + ih.MsgSize > enc - 28) {
            msg_fault("======srp receive device msghead error\n");
            return false;
        }
        inner_off = L;
    }
    // Unwrap: the inner message takes the place of the envelope.
    MsgHeadWrap ih;
    memcpy(&ih, p + inner_off, 16);
    const size_t inner_total = size_t(16) + ih.ext_len() + ih.MsgSize;
    const size_t cap = buf.heap ? size_t(buf.heap_size) + 16 : size_t(kMsgInline) + 16;
    if (inner_total > cap || ih.MsgSize > kMsgMax) {
        msg_fault("======srp receive device msghead error\n");
        return false;
    }
    // The inner message lies in buf's own storage, which the next lines free or overwrite, so it
    // is copied out first.
    std::vector<uint8_t> tmp(p + inner_off + 16, p + inner_off + inner_total);
    buf.free_heap();
    buf.head = ih;
    if (ih.ext_len())
        memcpy(buf.inline_area, tmp.data(), ih.ext_len());
    // Storage is chosen anew for the inner size: an envelope that needed the heap may hold a
    // message that fits inline.
    if (!place_payload(buf, ih.MsgSize))
        return false;
    if (ih.MsgSize)
        memcpy(buf.payload(), tmp.data() + ih.ext_len(), ih.MsgSize);
    secure_wipe(tmp.data(), tmp.size());
    return true;
}

// With srp_flag and an owner, a login is probed first, and other messages go through Handshake if
// the owner has already agreed on mode 2 or 4. Everything else is one plain exchange. Check
// reply.head.AckFlag even after true, since a refusal by the device is also a completed exchange.
bool ZTSyncSocketWrapper::SendAndRecvMsg(const MsgHeadWrap& head, const void* payload, MsgBuf& reply, bool srp_flag,
                                         bool relay, const char* relay_tag, bool* flag_out)
{
    if (srp_flag && owner_) {
        if (is_login_type(head.MsgType)) {
            // Probe: the login record without the account, to learn whether
            // the device wants the handshake.
            std::vector<uint8_t> probe(head.MsgSize);
            if (head.MsgSize && payload)
                memcpy(probe.data(), payload, head.MsgSize);
            // Limited to the record's size: of 200 bytes the first 72 are cleared, of 40 bytes
            // all.
            size_t blank = head.MsgSubType == msg::kLoginDigestSub ? 512 : 72;
            memset(probe.data(), 0, blank < probe.size() ? blank : probe.size());
            // Saved before RecvMsg clears it: the first answer on a connection decides whether
            // later messages are scrambled.
            const bool first_recv = nothing_received;
            if (!SendMsg(head, probe.data(), true, 0, 0, relay, relay_tag))
                return false;
            if (!RecvMsg(reply, nullptr))
                return false;
            if (reply.head.AckFlag != msg::kSrp) { // no handshake wanted: this is the answer
                if (first_recv)
                    mode = reply.head.mode_bits() ? 1 : 0;
                return true;
            }
            // The handshake's own messages must go without an envelope, because the keys do not
            // exist yet.
            mode = 0;
            // The wanted mode is the second 32-bit word of the reply; a payload under 8 bytes
            // yields 0.
            int requested = reply.payload_len() >= 8 ? int(rd32(reply.payload() + 4)) : 0;
            return Handshake(head, payload, reply, relay, relay_tag, flag_out, requested);
        }
        int nm = owner_->negotiated_mode();
        if (nm == 2 || nm == 4)
            return Handshake(head, payload, reply, relay, relay_tag, flag_out, nm);
    }
    const bool first_recv = nothing_received;
    // A relayed socket needs its prefix on the first message whatever the login form.
    if (!SendMsg(head, payload, false, 0, 0, relay, relay_tag))
        return false;
    if (!RecvMsg(reply, flag_out))
        return false;
    if (first_recv)
        mode = reply.head.mode_bits() ? 1 : 0;
    return true;
}

// Runs the SRP exchange and then sends the caller's message: A and identity out, B and salt back,
// M1 out, M2 back. owner_ must be set. False means the exchange broke off; true with a nonzero
// AckFlag means the device refused, and reply holds that refusal.
bool ZTSyncSocketWrapper::Handshake(const MsgHeadWrap& head, const void* payload, MsgBuf& reply, bool relay,
                                    const char* relay_tag, bool* flag_out, int requested_mode)
{
    // From here on, the classic refusals read as the handshake's own codes.
    auto fix_codes = [&reply](bool r) {
        if (reply.head.AckFlag == 11)
            reply.head.AckFlag = 10004;
        else if (reply.head.AckFlag == 12)
            reply.head.AckFlag = 10005;
        return r;
    };
    std::string user, password, digest_lower;
    owner_->srp_account(user, password);
    uint8_t digest[32];
    {
        // The identity is the user name's SHA-256 as 64 hex characters, so the name itself does
        // not go over the wire here.
        ztnet::Digest h(ztnet::Digest::sha256);
        h.add(user.data(), user.size());
        if (!h.done(digest))
            memset(digest, 0, sizeof digest);
    }
    char identity[65];
    zt_hex_to_string(digest, 32, identity, sizeof identity);
    bool ok = srp.init_user_password(string_piece(identity, 64), string_piece(password), "1024");
    // Wiped before the result is looked at, so the failure path leaves no copy in these strings
    // either.
    secure_wipe(password);
    secure_wipe(user);
    std::string A;
    if (!ok || !srp.get_A(A))
        return fix_codes(false);

    // 10001: A and the identity.
    std::vector<uint8_t> p1(4 + 4 + A.size() + 1 + 4 + 64 + 1, 0);
    // Both text lengths count the closing zero. For an A of 256 characters the record is 334
    // bytes: A at 8, the identity's length at 265 and the identity at 269.
    wr32(p1.data(), uint32_t(p1.size()));
    wr32(p1.data() + 4, uint32_t(A.size() + 1));
    memcpy(p1.data() + 8, A.c_str(), A.size() + 1);
    wr32(p1.data() + 8 + A.size() + 1, 65);
    memcpy(p1.data() + 12 + A.size() + 1, identity, 65);
    MsgHeadWrap h1 = make_head(msg::kSrp, msg::kSrpSubA, uint32_t(p1.size()), 0, false);
    // A relay routes the socket by its first bytes: when the handshake opens
    // the socket, its 10001 carries the prefix (SendMsg adds it once).
    if (!SendMsg(h1, p1.data(), false, 0, 0, relay, relay_tag) || !RecvMsg(reply, nullptr))
        return fix_codes(false);
    if (reply.head.AckFlag != 0)
        return fix_codes(true);

    // B and the salt, each a zero-terminated text inside the payload.
    const uint8_t* rp = reply.payload();
    const uint32_t rn = reply.payload_len();
    if (rn < 8)
        return fix_codes(false);
    // rn is at least 8 here, so rn - 8 cannot wrap. strnlen keeps a text without its zero from
    // being read past the announced length.
    uint32_t blen = rd32(rp + 4);
    if (blen == 0 || blen > rn - 8)
        return fix_codes(false);
    std::string B(reinterpret_cast<const char*>(rp + 8), strnlen(reinterpret_cast<const char*>(rp + 8), blen));
    // Skips B and the 4-byte field after it: blen 257 puts the salt at 269. That field is not
    // read; the salt ends at its zero or at the payload's end.
    size_t soff = 8 + size_t(blen) + 4;
    if (soff >= rn)
        return fix_codes(false);
    std::string salt(reinterpret_cast<const char*>(rp + soff), strnlen(reinterpret_cast<const char*>(rp + soff), rn - soff));
    std::string M1;
    if (!srp.get_M1(B, salt, M1))
        return fix_codes(false);

    // 10002: M1.
    std::vector<uint8_t> p2(8 + M1.size() + 1, 0);
    wr32(p2.data(), uint32_t(p2.size()));
    wr32(p2.data() + 4, uint32_t(M1.size() + 1));
    memcpy(p2.data() + 8, M1.c_str(), M1.size() + 1);
    MsgHeadWrap h2 = make_head(msg::kSrp, msg::kSrpSubM1, uint32_t(p2.size()), 0, false);
    bool sent = SendMsg(h2, p2.data(), false, 0, 0, relay, relay_tag);
    secure_wipe(M1);
    if (!sent || !RecvMsg(reply, nullptr))
        return fix_codes(false);
    if (reply.head.AckFlag != 0)
        return fix_codes(true);
    const uint8_t* mp = reply.payload();
    const uint32_t mn = reply.payload_len();
    std::string M2 = mn > 8 ? std::string(reinterpret_cast<const char*>(mp + 8), strnlen(reinterpret_cast<const char*>(mp + 8), mn - 8))
                            : std::string();
    if (!srp.authenticated(M2)) {
        // The device could not prove it knows the account: never go on.
        reply.head.AckFlag = 10002;
        return fix_codes(false);
    }
    // Switched only after M2 is accepted, so the caller's message is the first to travel in the
    // new mode. nothing_sent is false by now, so SendMsg leaves mode alone.
    mode = requested_mode;
    srp.mode = requested_mode;
    bool r = SendMsg(head, payload, false, 0, 0, relay, relay_tag) && RecvMsg(reply, flag_out);
    return fix_codes(r);
}

// The frame is a 40-byte head, with the payload length at offset 12, and the payload. It goes out
// in pieces of kSendPack bytes, each behind a 12-byte pack head; input past the announced length
// is not sent.
bool ZTSyncSocketWrapper::SendFrame(const void* frame, size_t len)
{
    if (len < 40)
        return false;
    const uint8_t* f = static_cast<const uint8_t*>(frame);
    const uint32_t payload = rd32(f + 12);
    const size_t total = size_t(40) + payload;
    if (total > len)
        return false;
    // Rounds up: a frame one byte longer than two packs needs three, the last with a single byte.
    // The count must fit the 16-bit PackNum.
    const uint32_t num = uint32_t((total + kSendPack - 1) / kSendPack);
    if (num > 0xFFFF)
        return false;
    // Head and data share one buffer and one send, so over UDP each datagram is a complete pack.
    uint8_t pk[12 + kSendPack];
    for (uint32_t i = 0; i < num; ++i) {
        size_t off = size_t(i) * kSendPack;
        size_t n = total - off < kSendPack ? total - off : kSendPack;
        PackHead ph{};
        ph.PackNum = uint16_t(num);
        // The frame number is the same in every pack of the frame; PackNo gives the piece's place,
        // counted from 0.
        ph.FrameNo = rd32(f + 8);
        ph.PackNo = uint16_t(i);
        ph.PackSize = uint16_t(n);
        memcpy(pk, &ph, 12);
        memcpy(pk + 12, f + off, n);
        if (!send_all(pk, 12 + n, 210))
            return false;
    }
    return true;
}

bool ZTSyncSocketWrapper::RecvPack(PackBuf& pack)
{
    if (tcp_) {
        MessageDeadline whole(*this);
        if (!Recv(&pack.head, 12))
            return false;
        if (pack.head.ext_len() && !Recv(pack.rest, pack.head.ext_len()))
            return false;
        // Checked before the read, since the size comes from the peer and pack.data() has limited
        // room.
        if (pack.head.PackSize > kPackData)
            return false;
        if (!Recv(pack.data(), pack.head.PackSize))
            return false;
    } else {
        uint8_t dg[12 + kMaxExt + kPackData];
        nothing_received = false;
        ssize_t r;
        do {
            r = ::recvfrom(fd_, dg, sizeof dg, 0, nullptr, nullptr);
        } while (r < 0 && errno == EINTR);
        if (r < 12)
            return false;
        memcpy(&pack.head, dg, 12);
        // The datagram must be exactly head, extension and data, so a cut or padded one is
        // refused: with no extension, PackSize 500 needs 512 bytes. This also bounds the copy
        // below.
        if (12 + pack.head.ext_len() + size_t(pack.head.PackSize) != size_t(r) || pack.head.PackSize > kPackData)
            return false;
        memcpy(pack.rest, dg + 12, size_t(r) - 12);
    }
    // For packs of type 0, PackNo counts from 0: with PackNum 3 the valid numbers are 0 to 2, and
    // PackNum 0 allows none.
    if (pack.head.PackType == 0 && (pack.head.PackNo >= pack.head.PackNum || pack.head.PackSize > kPackData)) {
        msg_fault("***Invalid pack PackType:%d, PackNum:%d, PackNo:%d, PackSize:%d***\n", 0, pack.head.PackNum,
               pack.head.PackNo, pack.head.PackSize);
        return false;
    }
    return true;
}

// Sends a whole frame in a single envelope. A 1040-byte frame makes 16 + 272 + 16 + 1040 = 1344
// bytes, or 1372 with encryption. Without it the block's length field stays 0.
bool ZTSyncSocketWrapper::SendFrameV1(const void* frame, size_t len, bool encrypt)
{
    if (len < 40)
        return false;
    const uint8_t* f = static_cast<const uint8_t*>(frame);
    const size_t flen = size_t(40) + rd32(f + 12);
    if (flen > len || flen + 16 > kMsgMax)
        return false;
    MsgHeadWrap ih{};
    ih.MsgSize = uint32_t(flen);
    ih.Seq = next_frame_seq();
    ++envelope_counter;
    const uint32_t seq = envelope_counter;
    const size_t inner = 16 + flen;
    std::vector<uint8_t> b(16 + kV1Block + inner + (encrypt ? 28 : 0));
    uint8_t* blk = b.data() + 16;
    put_v1_block(blk, seq, 0, uint32_t(mode));
    memcpy(blk + kV1Block, &ih, 16);
    memcpy(blk + kV1Block + 16, f, flen);
    MsgHeadWrap env = make_head(msg::kEnvelope, 0, uint32_t(b.size() - 16), 0, false);
    env.Seq = seq;
    memcpy(b.data(), &env, 16);
    if (encrypt) {
        // Must be set before encrypting, because the block is part of the authenticated data.
        wr32(blk + 8, uint32_t(inner + 28));
        string_piece key;
        srp.get_key(key);
        zt_aad_piece aad[2] = {{b.data(), 16}, {blk, kV1Block}};
        uint8_t* in = blk + kV1Block;
        if (zt_aes256gcm_encrypt(reinterpret_cast<const uint8_t*>(key.data), key.len, in, inner, in, inner + 28, aad, 2) !=
            inner + 28)
            return false;
    }
    return send_all(b.data(), b.size(), 220);
}

// Leaves the frame in buf.block and returns its offset and length instead of a copy. True with
// frame_len 0 means a mark without a frame. In head_out just the MsgType is written.
bool ZTSyncSocketWrapper::RecvFrameV1(FrameBuf& buf, MsgHeadWrap* head_out)
{
    MessageDeadline whole(*this);
    MsgHeadWrap h;
    if (!Recv(&h, 16))
        return false;
    if (h.MsgType != msg::kEnvelope)
        return false;
    // The same cap as every other message: one head cannot make us allocate more.
    if (h.MsgSize > kMsgMax || h.MsgSize <= kV1Block)
        return false;
    if (h.ext_len()) {
        uint8_t skip[kMaxExt];
        if (!Recv(skip, h.ext_len()))
            return false;
    }
    if (buf.block.size() < h.MsgSize) {
        try {
            // Frees the old block before the larger one is allocated, so the two never exist
            // together and stale bytes are not copied. A block that is big enough is reused.
            std::vector<uint8_t>().swap(buf.block);
            buf.block.resize(h.MsgSize);
        } catch (...) {
            return false;
        }
    }
    uint8_t* p = buf.block.data();
    if (!Recv(p, h.MsgSize))
        return false;
    const uint32_t n = h.MsgSize;
    const uint32_t L = rd32(p);
    const uint32_t enc = rd32(p + 8);
    // L is where the inner message starts; at least one byte must follow the block.
    if (L < kV1Block || L >= n)
        return false;
    size_t inner_off = L;
    size_t end = n;
    if (enc) {
        bool ok = enc > 28 && uint64_t(L) + enc <= n;
        if (ok) {
            string_piece key;
            srp.get_key(key);
            zt_aad_piece aad[2] = {{&h, 16}, {p, kV1Block}};
            ok = zt_aes256gcm_decrypt(reinterpret_cast<const uint8_t*>(key.data), key.len, p + L, enc, p + L, enc, aad, 2) ==
                 size_t(enc) - 28;
        }
        if (!ok) {
            msg_fault("======aes256 frame decrypt failed\n");
            if (head_out && n - L >= 16) {
                MsgHeadWrap ih;
                memcpy(&ih, p + L, 16);
                head_out->MsgType = ih.MsgType;
            }
            return false;
        }
        // Move the plain text so it ends where the cipher text ended.
        memmove(p + L + 28, p + L, enc - 28);
        // With L 272 and enc 1084, the 1056 plain bytes now lie from 300 to 1356, so end is the
        // same position as before the decryption.
        inner_off = L + 28;
        end = size_t(L) + enc;
    }
    if (end - inner_off < 16)
        return false;
    MsgHeadWrap ih;
    memcpy(&ih, p + inner_off, 16);
    if (head_out)
        head_out->MsgType = ih.MsgType;
    const size_t fo = inner_off + 16;
    // Counts everything after the inner head, which may be more than the frame itself.
    buf.unit_len = end - fo;
    if (ih.MsgType != 0 && end - fo < 40) {
        // A mark of a recorded stream (end, no data, acknowledgement): its
        // type is all it says.
        buf.frame_offset = fo;
        buf.frame_len = 0;
        return true;
    }
    if (end - fo < 40)
        return false;
    // At least 40 bytes are present here, so the length field at offset 12 can be read.
    const size_t flen = size_t(40) + rd32(p + fo + 12);
    // The frame must lie inside what was received; a mark whose data is no
    // frame (picture information) is handed on as a mark.
    if (flen > end - fo && ih.MsgType != 0) {
        buf.frame_offset = fo;
        buf.frame_len = 0;
        return true;
    }
    if (flen > end - fo)
        return false;
    buf.frame_offset = fo;
    buf.frame_len = flen;
    return true;
}

// Joins both parts into one send and adds no head or encryption. It also clears nothing_sent, so a
// SendMsg after it no longer counts as the first message.
bool ZTSyncSocketWrapper::SendRaw(const void* prefix, size_t prefix_len, const void* data, size_t len)
{
    sendbuf_.assign(prefix_len + len, 0);
    if (prefix_len)
        memcpy(sendbuf_.data(), prefix, prefix_len);
    if (len)
        memcpy(sendbuf_.data() + prefix_len, data, len);
    return send_all(sendbuf_.data(), sendbuf_.size(), 230);
}

// Each receive may fill up to capacity, so more than minimum can arrive; got_out tells how much,
// also after a failure. It reads the descriptor directly and does not see bytes that Recv has read
// ahead.
bool ZTSyncSocketWrapper::RecvAtLeast(void* buf, size_t capacity, long minimum, size_t* got_out)
{
    if (got_out)
        *got_out = 0;
    if (minimum <= 0)
        return true;
    nothing_received = false;
    MessageDeadline whole(*this);
    size_t got = 0;
    uint8_t* p = static_cast<uint8_t*>(buf);
    while (got < size_t(minimum)) {
        if (got >= capacity)
            return false;
        if (!wait_readable("Recv", 241))
            return false;
        ssize_t r = ::recv(fd_, p + got, capacity - got, 0);
        if (r < 0 && errno == EINTR)
            continue;
        if (r <= 0) {
            log_err("Recv", 240, "recv_ret:%ld, req:%ld, res:%ld", long(r), long(capacity), long(got));
            return false;
        }
        got += size_t(r);
        if (got_out)
            *got_out = got;
    }
    return true;
}

// Also reads the descriptor directly. Bytes after the marker may already be in buf, and got_out
// counts them. False when the buffer fills up without the marker.
bool ZTSyncSocketWrapper::RecvUntil(void* buf, size_t capacity, const char* marker, size_t* got_out)
{
    if (got_out)
        *got_out = 0;
    nothing_received = false;
    const size_t ml = strlen(marker);
    MessageDeadline whole(*this);
    size_t got = 0;
    char* p = static_cast<char*>(buf);
    while (got < capacity) {
        if (!wait_readable("Recv", 251))
            return false;
        ssize_t r = ::recv(fd_, p + got, capacity - got, 0);
        if (r < 0 && errno == EINTR)
            continue;
        if (r <= 0) {
            log_err("Recv", 250, "recv_ret:%ld, req:%ld, res:%ld", long(r), long(capacity), long(got));
            return false;
        }
        got += size_t(r);
        if (got_out)
            *got_out = got;
        // Searches from the start each time, so a marker split between two receives is still
        // found. The view needs no closing zero, and buf gets none.
        std::string_view hay(p, got);
        if (hay.find(std::string_view(marker, ml)) != std::string_view::npos)
            return true;
    }
    return false;
}

// Connects without blocking so that ms can bound the wait. Both flags are set again because the
// next message is the first of a new connection.
bool ZTSyncSocketWrapper::ConnectWithTimeout(int ms)
{
    nothing_sent = true;
    nothing_received = true;
    if (!SetNonBlocking(true))
        return false;
    if (!Connect_())
        return false;
    if (!Select(true, ms, nullptr))
        return false;
    // Back to blocking, because sends and receives expect the call itself to wait.
    return SetNonBlocking(false);
}
