// The SRP-6 handshake: A and the identity, then M1; the session keys switch
// the connection to its encrypted mode.
#include "private_handlers.h"

namespace zt_devsim {
namespace {

// Runs in two messages that share r.conn: the first stores the SrpServer, A and the identity, the
// second needs them to check M1. A refusal returns After::next, so the client may try again on the
// same connection.
After srp(PrivateRequest& r)
{
    if (!r.srp_device) {
        r.reply(1, {});
        return After::next;
    }
    if (r.head.sub == kSrpSubA) {
        // u32 total; u32 len(A)+1; A; u32 len(I)+1; I
        bool ok = r.payload.size() >= 8;
        uint32_t la = ok ? get_u32(r.payload.data() + 4) : 0;
        // The size test before it keeps the subtraction from wrapping. In a 20-byte payload la may
        // be 1 to 12.
        ok = ok && la >= 1 && la <= r.payload.size() - 8;
        std::string A = ok ? text_field(r.payload, 8, la) : "";
        size_t off = 8 + la;
        // off means something only while ok holds, so the short circuit has to stay in front of
        // it.
        ok = ok && r.payload.size() >= off + 4;
        uint32_t li = ok ? get_u32(r.payload.data() + off) : 0;
        ok = ok && li >= 1 && li <= r.payload.size() - off - 4;
        std::string I = ok ? text_field(r.payload, off + 4, li) : "";
        // Upper-case hex, unlike the digest login's lower case; the comparison is exact, so the
        // case matters.
        std::string want = hex_upper(sha256(r.dev.cfg.user.data(), r.dev.cfg.user.size()).data(), 32);
        if (!ok || A.empty()) {
            r.reply(1, {});
            return After::next;
        }
        if (I != want) {
            r.reply(11, {});
            return After::next;
        }
        // A repeated first step replaces the earlier exchange, and M1 is then checked against the
        // newest A.
        r.conn.srp = std::make_unique<SrpServer>();
        r.conn.srp_A = A;
        r.conn.srp_identity = I;
        if (!r.conn.srp->start(I, r.dev.password_now())) {
            r.reply(1, {});
            return After::next;
        }
        // The first four bytes are held for the total, which counts itself and is filled in last.
        // With a B of 4 characters and a salt of 2 it is 4 + 4 + 5 + 4 + 3 = 20.
        Bytes body(4, 0);
        append_u32(body, uint32_t(r.conn.srp->B_hex().size() + 1));
        append_str0(body, r.conn.srp->B_hex());
        append_u32(body, uint32_t(r.conn.srp->salt_hex().size() + 1));
        append_str0(body, r.conn.srp->salt_hex());
        put_u32(body.data(), uint32_t(body.size()));
        r.reply(0, body);
    } else if (r.head.sub == kSrpSubM1) {
        bool ok = r.conn.srp && r.payload.size() >= 8;
        uint32_t lm = ok ? get_u32(r.payload.data() + 4) : 0;
        ok = ok && lm >= 1 && lm <= r.payload.size() - 8;
        std::string M1 = ok ? text_field(r.payload, 8, lm) : "";
        if (!ok) {
            r.reply(1, {});
            return After::next;
        }
        if (!r.conn.srp->verify(r.conn.srp_A, M1)) {
            r.reply(12, {});
            return After::next;
        }
        Bytes body(4, 0);
        std::string M2 = r.conn.srp->M2_hex();
        // Changes just the copy that is sent, to a digit sure to differ; the session recorded
        // below keeps the real M2.
        if (r.faults.srp_bad_m2)
            M2[0] = M2[0] == '1' ? '2' : '1';
        append_u32(body, uint32_t(M2.size() + 1));
        append_str0(body, M2);
        put_u32(body.data(), uint32_t(body.size()));
        // The answer goes out before key, iv and mode change, so the client gets M2 in the mode it
        // is still using.
        r.reply(0, body);
        r.conn.key = r.conn.srp->key();
        r.conn.iv = r.conn.srp->iv();
        // Short values are padded with zeros. A longer key keeps its length, except in mode 4,
        // which cuts it to exactly 32 bytes.
        r.conn.key.resize(std::max<size_t>(r.conn.key.size(), 32), 0);
        r.conn.iv.resize(std::max<size_t>(r.conn.iv.size(), 16), 0);
        if (r.device_mode == 4)
            r.conn.key.resize(32);
        r.conn.mode = r.device_mode;
        // login() tests this flag before it accepts credentials on an SRP-6 device.
        r.conn.srp_done = true;
        SrpSession ss;
        ss.connection = r.conn.id;
        ss.identity = r.conn.srp_identity;
        ss.A = r.conn.srp_A;
        ss.B = r.conn.srp->B_hex();
        ss.salt = r.conn.srp->salt_hex();
        ss.M1 = M1;
        ss.M2 = r.conn.srp->M2_hex();
        ss.S = r.conn.srp->S_hex();
        ss.key = r.conn.srp->key();
        ss.iv = r.conn.srp->iv();
        ss.mode = r.device_mode;
        r.dev.record([&] { r.dev.srp_sessions.push_back(std::move(ss)); });
    } else {
        r.reply(1, {});
    }
    return After::next;
}

} // namespace

void add_srp_handlers(PrivateHandlers& t) { t[msg::kSrp] = &srp; }

} // namespace zt_devsim
